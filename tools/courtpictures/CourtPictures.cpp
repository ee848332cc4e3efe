// Draws the court pictures of the images folder: for each map type a half
// court to scale (CourtGeometry.h), once for viewing and once for recording a
// shot of 2 and of 3 points, written as GIF files.
//
//   courtpictures IMAGES_FOLDER      writes IMAGES_FOLDER/<type>/Shooting_map*.gif
//                                    and IMAGES_FOLDER/NoImage140X140.jpg
//
// The court is drawn smoothly; then every pixel whose centre lies where a
// recording picture's shot cannot be taken is set to its reserved colour,
// decided by geometry alone, so the edge of a reserved area is exact and no
// pixel outside it carries a reserved colour (the shot-map dialog judges a
// click by the colour of the pixel under it).

#include "CourtGeometry.h"

#include <gif_lib.h>

#include <QByteArray>
#include <QColor>
#include <QDir>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QSaveFile>
#include <QString>
#include <QVector>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <vector>

using namespace CourtPictures;

namespace {

// The looks of one map type.
struct TCourtLooks {
    QColor Lane;
};

QColor Rgb(const int (&c)[3]) {
    return QColor(c[0], c[1], c[2]);
}

const QColor Surround(0x4f, 0x5d, 0x6b);  // beyond the court on the viewing picture
const QColor Floor(0xcf, 0x9f, 0x62);     // the court beyond the three-point line
const QColor TwoPoints(0xc4, 0x92, 0x55); // inside the three-point line
const QColor Lines(Qt::white);
const QColor Backboard(0x26, 0x26, 0x26);
const QColor Ring(0xf0, 0x5a, 0x10);

TCourtLooks LooksOf(const TCourtType& court) {
    return QLatin1String(court.Folder) == QLatin1String("PRO")
               ? TCourtLooks{QColor(0x23, 0x50, 0x8a)}
               : TCourtLooks{QColor(0xa8, 0x46, 0x2b)};
}

// The three-point line moved inwards by inset (0: its outer edge): from the
// endline along the left straight part, round the arc, back to the endline.
QPainterPath ThreePointPath(const TCourtType& court, double inset) {
    const double cx = court.Width / 2;
    const double radius = court.ArcRadius - inset;
    const double corner = court.CornerFromBasket - inset;
    const double meet = court.BasketFromEndline + std::sqrt(radius * radius - corner * corner);
    QPainterPath path(QPointF(cx - corner, 0));
    path.lineTo(cx - corner, meet);
    // angle 0 points away from the endline; the arc runs from the left corner to the right
    const double half = std::asin(corner / radius);
    const int steps = 240;
    for (int i = 0; i <= steps; ++i) {
        const double a = -half + 2 * half * i / steps;
        path.lineTo(cx + radius * std::sin(a), court.BasketFromEndline + radius * std::cos(a));
    }
    path.lineTo(cx + corner, 0);
    return path;
}

QRectF CircleRect(QPointF centre, double radius) {
    return QRectF(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
}

// Qt's arc angles: 0 at three o'clock, counter-clockwise, in sixteenths of a degree.
constexpr int TowardsEndline = 0;
constexpr int AwayFromEndline = 180 * 16;
constexpr int HalfTurn = 180 * 16;

void DrawCourt(QImage& image, const TCourtType& court) {
    const TCourtLooks looks = LooksOf(court);
    const double lw = court.LineWidth;
    const double cx = court.Width / 2;
    const QPointF basket(cx, court.BasketFromEndline);
    image.fill(Surround);

    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // draw in court metres
    p.translate(PictureX(0), PictureY(0));
    p.scale(PixelsPerMetre, PixelsPerMetre);
    const double bottom = CourtY(image.height());

    p.fillRect(QRectF(0, 0, court.Width, bottom), Floor);
    QPainterPath inside = ThreePointPath(court, 0);
    inside.closeSubpath();
    p.fillPath(inside, TwoPoints);
    p.fillRect(QRectF(cx - court.LaneWidth / 2, 0, court.LaneWidth, court.LaneLength), looks.Lane);

    QPen pen(Lines, lw, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // boundary lines, outside the court
    p.drawLine(QPointF(-lw, -lw / 2), QPointF(court.Width + lw, -lw / 2));
    p.drawLine(QPointF(-lw / 2, -lw), QPointF(-lw / 2, bottom));
    p.drawLine(QPointF(court.Width + lw / 2, -lw), QPointF(court.Width + lw / 2, bottom));
    // centre line (reaching beyond the sidelines) and the half of the centre circle
    p.drawLine(QPointF(-0.15 - lw, court.HalfLength),
               QPointF(court.Width + 0.15 + lw, court.HalfLength));
    p.drawArc(CircleRect(QPointF(cx, court.HalfLength), court.CentreCircleRadius - lw / 2),
              TowardsEndline, HalfTurn);
    // lane, free-throw semicircle: solid outside the lane, dashed inside
    p.drawRect(QRectF(cx - court.LaneWidth / 2 + lw / 2, lw / 2, court.LaneWidth - lw,
                      court.LaneLength - lw));
    const QRectF freeThrow =
        CircleRect(QPointF(cx, court.LaneLength - lw / 2), court.FreeThrowRadius - lw / 2);
    p.drawArc(freeThrow, AwayFromEndline, HalfTurn);
    QPen dashed = pen;
    dashed.setDashPattern({6, 5});
    p.setPen(dashed);
    p.drawArc(freeThrow, TowardsEndline, HalfTurn);
    p.setPen(pen);
    // three-point line
    p.drawPath(ThreePointPath(court, lw / 2));
    // no-charge semicircle, its straight parts ending at the backboard's face
    const double noCharge = court.NoChargeRadius + lw / 2;
    p.drawArc(CircleRect(basket, noCharge), AwayFromEndline, HalfTurn);
    p.drawLine(QPointF(cx - noCharge, court.BackboardFromEndline),
               QPointF(cx - noCharge, basket.y()));
    p.drawLine(QPointF(cx + noCharge, court.BackboardFromEndline),
               QPointF(cx + noCharge, basket.y()));
    // backboard, the ring and its neck
    p.setPen(QPen(Backboard, 0.08, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(QPointF(cx - court.BackboardWidth / 2, court.BackboardFromEndline),
               QPointF(cx + court.BackboardWidth / 2, court.BackboardFromEndline));
    p.setPen(QPen(Ring, 0.04, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(QPointF(cx, court.BackboardFromEndline + 0.04),
               QPointF(cx, basket.y() - court.RingRadius));
    p.drawEllipse(CircleRect(basket, court.RingRadius + 0.02));
}

// Sets every reserved pixel to its colour, by where its centre lies.
void PaintReserved(QImage& image, const TCourtType& court, TPictureKind kind,
                   std::vector<bool>& reserved) {
    reserved.assign(static_cast<size_t>(image.width()) * image.height(), false);
    const QRgb grey = Rgb(OffCourtGrey).rgb();
    const QRgb yellow = Rgb(NoScoreYellow).rgb();
    for (int py = 0; py < image.height(); ++py) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(py));
        for (int px = 0; px < image.width(); ++px) {
            const TZone zone = ZoneOf(court, kind, CourtX(px + 0.5), CourtY(py + 0.5));
            if (zone == TZone::Valid)
                continue;
            line[px] = zone == TZone::OffCourt ? grey : yellow;
            reserved[static_cast<size_t>(py) * image.width() + px] = true;
        }
    }
}

struct TIndexed {
    std::vector<GifColorType> Palette; // 256 entries
    std::vector<GifPixelType> Pixels;
};

int Distance(QRgb a, QRgb b) {
    const int dr = qRed(a) - qRed(b), dg = qGreen(a) - qGreen(b), db = qBlue(a) - qBlue(b);
    return dr * dr + dg * dg + db * db;
}

// A palette of at most 256 colours: the reserved colours (recording pictures
// only), then the most frequent colours of the rest. A pixel outside the
// reserved areas never maps onto a reserved colour, even when its own colour
// happens to be one.
TIndexed Quantize(const QImage& image, const std::vector<bool>& reserved, bool recording) {
    QVector<QRgb> palette;
    const QRgb grey = Rgb(OffCourtGrey).rgb();
    const QRgb yellow = Rgb(NoScoreYellow).rgb();
    if (recording)
        palette = {grey, yellow};
    const int fixed = palette.size();

    QHash<QRgb, qint64> counts;
    for (int py = 0; py < image.height(); ++py) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(py));
        for (int px = 0; px < image.width(); ++px)
            if (!reserved[static_cast<size_t>(py) * image.width() + px])
                ++counts[line[px] | 0xff000000u];
    }
    counts.remove(grey);
    counts.remove(yellow);
    std::vector<std::pair<qint64, QRgb>> byCount;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        byCount.emplace_back(it.value(), it.key());
    std::sort(byCount.begin(), byCount.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first > b.first : a.second < b.second;
    });
    for (const auto& entry : byCount) {
        if (palette.size() == 256)
            break;
        palette.push_back(entry.second);
    }

    QHash<QRgb, int> nearest;
    auto indexOf = [&](QRgb colour) {
        const auto found = nearest.constFind(colour);
        if (found != nearest.cend())
            return found.value();
        int best = fixed;
        for (int i = fixed + 1; i < palette.size(); ++i)
            if (Distance(colour, palette[i]) < Distance(colour, palette[best]))
                best = i;
        nearest.insert(colour, best);
        return best;
    };

    TIndexed out;
    out.Pixels.resize(static_cast<size_t>(image.width()) * image.height());
    for (int py = 0; py < image.height(); ++py) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(py));
        for (int px = 0; px < image.width(); ++px) {
            const size_t at = static_cast<size_t>(py) * image.width() + px;
            const QRgb colour = line[px] | 0xff000000u;
            out.Pixels[at] = static_cast<GifPixelType>(reserved[at] ? (colour == grey ? 0 : 1)
                                                                    : indexOf(colour));
        }
    }
    out.Palette.resize(256, GifColorType{0, 0, 0});
    for (int i = 0; i < palette.size(); ++i)
        out.Palette[i] = GifColorType{static_cast<GifByteType>(qRed(palette[i])),
                                      static_cast<GifByteType>(qGreen(palette[i])),
                                      static_cast<GifByteType>(qBlue(palette[i]))};
    return out;
}

int AppendToBuffer(GifFileType* gif, const GifByteType* data, int length) {
    static_cast<QByteArray*>(gif->UserData)->append(reinterpret_cast<const char*>(data), length);
    return length;
}

void Check(int result, const char* what) {
    if (result != GIF_OK)
        throw std::runtime_error(what);
}

QByteArray EncodeGif(const TIndexed& picture, int width, int height) {
    QByteArray bytes;
    int error = 0;
    GifFileType* gif = EGifOpen(&bytes, AppendToBuffer, &error);
    if (!gif)
        throw std::runtime_error(GifErrorString(error));
    struct TCloser {
        void operator()(GifFileType* g) const { EGifCloseFile(g, nullptr); }
    };
    std::unique_ptr<GifFileType, TCloser> file(gif);
    struct TMapFree {
        void operator()(ColorMapObject* m) const { GifFreeMapObject(m); }
    };
    const std::unique_ptr<ColorMapObject, TMapFree> map(
        GifMakeMapObject(256, picture.Palette.data()));
    if (!map)
        throw std::runtime_error("out of memory");
    Check(EGifPutScreenDesc(gif, width, height, 8, 0, map.get()), "cannot write the screen");
    Check(EGifPutImageDesc(gif, 0, 0, width, height, false, nullptr), "cannot write the image");
    std::vector<GifPixelType> row(static_cast<size_t>(width));
    for (int y = 0; y < height; ++y) {
        std::copy_n(picture.Pixels.begin() + static_cast<std::ptrdiff_t>(y) * width, width,
                    row.begin());
        Check(EGifPutLine(gif, row.data(), width), "cannot write a line");
    }
    int closeError = 0;
    const int closed = EGifCloseFile(file.release(), &closeError);
    if (closed != GIF_OK)
        throw std::runtime_error(GifErrorString(closeError));
    return bytes;
}

void WritePicture(const QString& fileName, const TCourtType& court, TPictureKind kind) {
    QImage image(PictureWidth(court), PictureHeight(court), QImage::Format_RGB32);
    DrawCourt(image, court);
    std::vector<bool> reserved;
    PaintReserved(image, court, kind, reserved);
    const TIndexed indexed = Quantize(image, reserved, kind != TPictureKind::View);
    const QByteArray gif = EncodeGif(indexed, image.width(), image.height());
    // the old picture stays until the new one is complete
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(gif) != gif.size() || !file.commit())
        throw std::runtime_error(
            QStringLiteral("cannot write %1: %2").arg(fileName, file.errorString()).toStdString());
}

} // namespace

// The placeholder of a missing picture (a team's logo, a player's photo): a
// framed landscape, crossed out, in greys that sit on light and dark themes.
void WriteNoImagePlaceholder(const QString& fileName) {
    QImage image(140, 140, QImage::Format_RGB32);
    image.fill(QColor(0xdc, 0xdc, 0xdc));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor ink(0x8c, 0x8c, 0x8c);
    painter.setPen(QPen(ink, 4));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(26, 34, 88, 72), 6, 6);
    painter.setPen(Qt::NoPen);
    painter.setBrush(ink);
    painter.drawEllipse(QPointF(88, 56), 8, 8);
    QPainterPath hills;
    hills.moveTo(30, 102);
    hills.lineTo(58, 66);
    hills.lineTo(76, 88);
    hills.lineTo(88, 76);
    hills.lineTo(110, 102);
    hills.closeSubpath();
    painter.drawPath(hills);
    painter.setPen(QPen(QColor(0xb0, 0x40, 0x40), 6, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(20, 120), QPointF(120, 20));
    painter.end();
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || !image.save(&file, "JPG") || !file.commit())
        throw std::runtime_error(QStringLiteral("cannot write %1").arg(fileName).toStdString());
}

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: courtpictures IMAGES_FOLDER\n");
        return 2;
    }
    const QDir images(QString::fromLocal8Bit(argv[1]));
    try {
        for (const TCourtType& court : CourtTypes) {
            const QString folder = images.filePath(QLatin1String(court.Folder));
            if (!QDir().mkpath(folder))
                throw std::runtime_error(
                    QStringLiteral("cannot create %1").arg(folder).toStdString());
            for (const TPictureFile& picture : PictureFiles)
                WritePicture(QDir(folder).filePath(QLatin1String(picture.FileName)), court,
                             picture.Kind);
        }
        WriteNoImagePlaceholder(images.filePath(QStringLiteral("NoImage140X140.jpg")));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "courtpictures: %s\n", e.what());
        return 1;
    }
    return 0;
}
