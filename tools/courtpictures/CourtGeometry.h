#pragma once

// The half courts of the court pictures, to scale, one geometry per map type,
// and the zones a point of a picture lies in. The picture generator draws from
// these numbers and decides every reserved pixel by them; the tests check the
// generated pictures against them.
//
// A court point is given in metres: x across the court from the inner edge of
// the left sideline, y into the court from the inner edge of the endline. The
// basket is at the top of the picture.

#include <cmath>

namespace CourtPictures {

struct TCourtType {
    const char* Folder;          // the map type: the sub-folder of the images folder
    double Width;                // between the inner edges of the sidelines
    double HalfLength;           // endline to the axis of the centre line
    double BasketFromEndline;    // to the centre of the ring
    double ArcRadius;            // three-point arc, to the outer edge of its line
    double CornerFromBasket;     // straight parts of the three-point line, across
                                 // from the basket to their outer edge
    double LaneWidth;            // outer edges
    double LaneLength;           // endline to the outer edge of the free-throw line
    double FreeThrowRadius;      // free-throw semicircle, outer edge
    double NoChargeRadius;       // no-charge (restricted area) semicircle, inner edge
    double BackboardFromEndline; // face of the backboard
    double BackboardWidth;
    double RingRadius; // inner radius of the ring
    double CentreCircleRadius;
    double LineWidth;
};

// STD after the international rules, PRO after the professional league (whose
// feet are given here in metres).
inline constexpr TCourtType CourtTypes[] = {
    {"STD", 15.00, 14.00, 1.575, 6.75, 6.60, 4.90, 5.80, 1.80, 1.25, 1.20, 1.80, 0.225, 1.80, 0.05},
    {"PRO", 15.24, 14.325, 1.60, 7.24, 6.71, 4.88, 5.79, 1.83, 1.22, 1.22, 1.83, 0.229, 1.83,
     0.051},
};

// The picture shows the court with this much room beyond the endline and the
// sidelines; it ends at the centre line.
inline constexpr double MarginMetres = 1.0;
inline constexpr double PixelsPerMetre = 50.0;

// The three pictures of a map type: for viewing, and for recording a shot of
// 2 and of 3 points (the shot's value names its picture).
enum class TPictureKind { View, TwoPoints, ThreePoints };
struct TPictureFile {
    TPictureKind Kind;
    const char* FileName;
};
inline constexpr TPictureFile PictureFiles[] = {
    {TPictureKind::View, "Shooting_map.gif"},
    {TPictureKind::TwoPoints, "Shooting_map_2.gif"},
    {TPictureKind::ThreePoints, "Shooting_map_3.gif"},
};

// The reserved colours of the recording pictures: no shot of the picture's
// value can be taken on them. The viewing picture holds neither.
inline constexpr int OffCourtGrey[3] = {132, 132, 132};
inline constexpr int NoScoreYellow[3] = {255, 255, 0};

inline int PictureWidth(const TCourtType& court) {
    return static_cast<int>(std::lround((court.Width + 2 * MarginMetres) * PixelsPerMetre));
}

inline int PictureHeight(const TCourtType& court) {
    return static_cast<int>(
        std::lround((MarginMetres + court.HalfLength + court.LineWidth / 2) * PixelsPerMetre));
}

// Court metres of a picture position (pixel units, fractions allowed) and back.
inline double CourtX(double pictureX) {
    return pictureX / PixelsPerMetre - MarginMetres;
}
inline double CourtY(double pictureY) {
    return pictureY / PixelsPerMetre - MarginMetres;
}
inline double PictureX(double courtX) {
    return (courtX + MarginMetres) * PixelsPerMetre;
}
inline double PictureY(double courtY) {
    return (courtY + MarginMetres) * PixelsPerMetre;
}

// Where the straight parts of the three-point line meet the arc.
inline double ArcStartY(const TCourtType& court) {
    return court.BasketFromEndline + std::sqrt(court.ArcRadius * court.ArcRadius -
                                               court.CornerFromBasket * court.CornerFromBasket);
}

// Beyond the sidelines or the endline (the boundary lines are not part of the
// court). The picture ends at the centre line, so nothing is off the court below.
inline bool IsOffCourt(const TCourtType& court, double x, double y) {
    return x < 0 || x > court.Width || y < 0;
}

// Inside the three-point line, the line itself included: a shot from here scores 2.
inline bool IsTwoPointArea(const TCourtType& court, double x, double y) {
    const double across = x - court.Width / 2;
    if (y <= ArcStartY(court))
        return std::abs(across) <= court.CornerFromBasket;
    const double along = y - court.BasketFromEndline;
    return across * across + along * along <= court.ArcRadius * court.ArcRadius;
}

enum class TZone { Valid, OffCourt, NoScore };

// The zone of a court point on a picture: the recording pictures reserve off
// the court and where the picture's value cannot be scored; the viewing
// picture reserves nothing.
inline TZone ZoneOf(const TCourtType& court, TPictureKind kind, double x, double y) {
    if (kind == TPictureKind::View)
        return TZone::Valid;
    if (IsOffCourt(court, x, y))
        return TZone::OffCourt;
    const bool twoPoints = IsTwoPointArea(court, x, y);
    if (kind == TPictureKind::TwoPoints ? !twoPoints : twoPoints)
        return TZone::NoScore;
    return TZone::Valid;
}

} // namespace CourtPictures
