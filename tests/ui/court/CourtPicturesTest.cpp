/*
 * Checks the court pictures in the staged images folder for each court type. The two recording
 * pictures, for two and for three points, are sampled at chosen points of the court, and then
 * checked pixel by pixel against the zone the CourtPictures geometry gives for each pixel's
 * centre. The viewing picture is checked to hold neither reserved colour. A pixel counts as
 * reserved only on an exact colour match, so anti-aliased edges must stay clear of both colours.
 */
#include "CourtGeometry.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QString>

#include <cmath>

// The generated court pictures, read back from the staged images folder, at
// points of the court given in metres.

namespace {

using namespace CourtPictures;

// Valid is any colour other than the two reserved ones.
enum TSeen { Valid, Grey, Yellow };

// Exact match only: a grey of 131, 131, 131 is Valid, so a blend that misses the reserved value by
// one is not taken as reserved.
TSeen Seen(QRgb rgb) {
    if (qRed(rgb) == 132 && qGreen(rgb) == 132 && qBlue(rgb) == 132)
        return Grey;
    if (qRed(rgb) == 255 && qGreen(rgb) == 255 && qBlue(rgb) == 0)
        return Yellow;
    return Valid;
}

// Reads Images/<Folder>/<fileName>; a missing or unreadable file gives a null QImage, which each
// test checks before use.
QImage Picture(const TCourtType& court, const char* fileName) {
    return QImage(StagePath(QStringLiteral("Images/%1/%2").arg(court.Folder, fileName)));
}

// PictureX and PictureY map metres to picture coordinates and floor picks the pixel that holds the
// point; a point outside the picture is recorded as a failure with its metres.
TSeen At(const QImage& picture, double x, double y) {
    const QPoint pixel(static_cast<int>(std::floor(PictureX(x))),
                       static_cast<int>(std::floor(PictureY(y))));
    EXPECT_TRUE(picture.rect().contains(pixel)) << x << ", " << y;
    return Seen(picture.pixel(pixel));
}

// FromEndline is in metres from the endline; AcrossFromBasket is 0 on the basket's line and is
// added to half the width.
struct TPoint {
    const char* What;
    double AcrossFromBasket; // metres, from the basket's line across the court
    double FromEndline;
    TSeen ForTwo;
    TSeen ForThree;
};

class CourtPictures : public ::testing::TestWithParam<TCourtType> {};

TEST_P(CourtPictures, ReserveWhereTheValueCannotBeScoredAndOffTheCourt) {
    const TCourtType& court = GetParam();
    const QImage two = Picture(court, "Shooting_map_2.gif");
    const QImage three = Picture(court, "Shooting_map_3.gif");
    ASSERT_FALSE(two.isNull());
    ASSERT_FALSE(three.isNull());
    EXPECT_EQ(two.size(), QSize(PictureWidth(court), PictureHeight(court)));
    EXPECT_EQ(three.size(), two.size());

    const double basket = court.BasketFromEndline;
    const double half = court.Width / 2;
    // Points at 45 degrees use 6.0 / sqrt(2), about 4.24 m, both across and along, so they lie 6.0
    // m from the basket like the straight ones.
    const TPoint points[] = {
        {"6.0 m out from the basket", 0, basket + 6.0, Valid, Yellow},
        {"7.5 m out from the basket", 0, basket + 7.5, Yellow, Valid},
        {"6.0 m from the basket at 45 degrees", 6.0 / std::sqrt(2.0), basket + 6.0 / std::sqrt(2.0),
         Valid, Yellow},
        {"7.5 m from the basket at 45 degrees", 7.5 / std::sqrt(2.0), basket + 7.5 / std::sqrt(2.0),
         Yellow, Valid},
        {"under the basket", 0, basket, Valid, Yellow},
        {"corner, 0.5 m in from the sideline", half - 0.5, 1.0, Yellow, Valid},
        {"corner, 1.2 m in from the sideline", half - 1.2, 1.0, Valid, Yellow},
        {"beside the court", half + 0.5, 5.0, Grey, Grey},
        {"beyond the endline", 2.0, -0.5, Grey, Grey},
        {"centre of the court, near the centre line", 0, court.HalfLength - 0.2, Yellow, Valid},
    };
    for (const TPoint& p : points) {
        SCOPED_TRACE(p.What);
        // x counts from the sideline, so the basket's line lies at half the court's width.
        EXPECT_EQ(At(two, half + p.AcrossFromBasket, p.FromEndline), p.ForTwo);
        EXPECT_EQ(At(three, half + p.AcrossFromBasket, p.FromEndline), p.ForThree);
    }
}

TEST_P(CourtPictures, TheViewingPictureHoldsNeitherReservedColour) {
    const QImage view = Picture(GetParam(), "Shooting_map.gif");
    ASSERT_FALSE(view.isNull());
    int reserved = 0;
    for (int y = 0; y < view.height(); ++y)
        for (int x = 0; x < view.width(); ++x)
            reserved += Seen(view.pixel(x, y)) != Valid;
    EXPECT_EQ(reserved, 0);
}

TEST_P(CourtPictures, EveryPixelOfTheRecordingPicturesFollowsTheGeometry) {
    // no anti-aliasing reaches a reserved colour, and none leaks out of its area
    const TCourtType& court = GetParam();
    // The viewing picture has its own test; only the recording pictures follow the zones.
    for (const TPictureFile& file : PictureFiles) {
        if (file.Kind == TPictureKind::View)
            continue;
        SCOPED_TRACE(file.FileName);
        const QImage picture = Picture(court, file.FileName);
        ASSERT_FALSE(picture.isNull());
        int wrong = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x) {
                // Each pixel is judged at its centre: pixel 0 is taken at CourtX(0.5).
                const TZone zone = ZoneOf(court, file.Kind, CourtX(x + 0.5), CourtY(y + 0.5));
                const TSeen expected = zone == TZone::OffCourt  ? Grey
                                       : zone == TZone::NoScore ? Yellow
                                                                : Valid;
                wrong += Seen(picture.pixel(x, y)) != expected;
            }
        EXPECT_EQ(wrong, 0);
    }
}

// Tests are named after the court type's folder, one instance per entry of CourtTypes.
INSTANTIATE_TEST_SUITE_P(Types, CourtPictures, ::testing::ValuesIn(CourtTypes),
                         [](const ::testing::TestParamInfo<TCourtType>& param) {
                             return std::string(param.param.Folder);
                         });

} // namespace
