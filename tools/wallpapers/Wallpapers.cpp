// Draws the wallpapers of the main window's courts: a whole court seen from
// above for a game of one team ("court.bmp") and one half court for each side
// of a game of two teams ("imBackgroundLeft.bmp", "imBackgroundRight.bmp"),
// each facing its own basket. Muted colours: the player frames stand on them.
//
//   wallpapers IMAGES_FOLDER COUNTRY...   writes IMAGES_FOLDER/<country>/*.bmp

#include <QColor>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QString>
#include <algorithm>
#include <cmath>

#include <cstdio>

namespace {

// The picture's size; it is stretched over the court panel.
constexpr int Width = 480;
constexpr int Height = 360;

const QColor Surround(0x3c, 0x4a, 0x57);
const QColor Floor(0xb8, 0x8c, 0x58);
const QColor Plank(0xad, 0x83, 0x51);
const QColor Paint(0x7d, 0x3b, 0x2a);
const QColor Lines(0xee, 0xe8, 0xdc);

// The court of 28 x 15 m drawn into rect, one metre being scale pixels; only
// the half towards the basket at the left when half (mirrored for the right).
void DrawCourt(QPainter& p, const QRectF& court, double scale, bool wholeCourt) {
    p.fillRect(court, Floor);
    p.setPen(QPen(Plank, 1));
    for (double y = court.top() + scale * 0.75; y < court.bottom(); y += scale * 0.75)
        p.drawLine(QPointF(court.left(), y), QPointF(court.right(), y));

    const double midY = court.center().y();
    QPen line(Lines, std::max(2.0, scale * 0.08));
    p.setPen(line);
    p.setBrush(Qt::NoBrush);
    p.drawRect(court);

    auto basketEnd = [&](double x0, int dir) {
        // The restricted area: 4.9 wide, 5.8 deep; the free-throw circle r 1.8.
        const double laneDepth = 5.8 * scale;
        const QRectF lane(dir > 0 ? x0 : x0 - laneDepth, midY - 2.45 * scale, laneDepth,
                          4.9 * scale);
        p.fillRect(lane, Paint);
        p.drawRect(lane);
        const double ftX = x0 + dir * laneDepth;
        p.drawEllipse(QPointF(ftX, midY), 1.8 * scale, 1.8 * scale);
        // The three-point line: straight 0.9 from the side lines, then the arc of 6.75.
        const double basketX = x0 + dir * 1.575 * scale;
        const double r = 6.75 * scale;
        const double sideY = 6.6 * scale;
        const double straight = std::sqrt(r * r - sideY * sideY);
        QPainterPath arc;
        arc.moveTo(x0, midY - sideY);
        arc.lineTo(basketX + dir * straight, midY - sideY);
        const double angle = std::asin(sideY / r) * 180.0 / M_PI;
        const QRectF circle(basketX - r, midY - r, 2 * r, 2 * r);
        if (dir > 0)
            arc.arcTo(circle, angle, -2 * angle);
        else
            arc.arcTo(circle, 180 - angle, 2 * angle);
        arc.lineTo(x0, midY + sideY);
        p.drawPath(arc);
        // Backboard and ring.
        p.drawLine(QPointF(x0 + dir * 1.2 * scale, midY - 0.9 * scale),
                   QPointF(x0 + dir * 1.2 * scale, midY + 0.9 * scale));
        p.drawEllipse(QPointF(basketX, midY), 0.3 * scale, 0.3 * scale);
    };

    if (wholeCourt) {
        const double midX = court.center().x();
        p.drawLine(QPointF(midX, court.top()), QPointF(midX, court.bottom()));
        p.drawEllipse(QPointF(midX, midY), 1.8 * scale, 1.8 * scale);
        basketEnd(court.left(), +1);
        basketEnd(court.right(), -1);
    } else {
        p.drawEllipse(QPointF(court.right(), midY), 1.8 * scale, 1.8 * scale);
        basketEnd(court.left(), +1);
    }
}

QImage Wallpaper(bool wholeCourt, bool mirrored) {
    QImage image(Width, Height, QImage::Format_RGB32);
    image.fill(Surround);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const double courtMetres = wholeCourt ? 28.0 : 14.0;
    const double scale = std::min((Width - 40) / courtMetres, (Height - 40) / 15.0);
    const QSizeF size(courtMetres * scale, 15.0 * scale);
    const QRectF court(QPointF((Width - size.width()) / 2, (Height - size.height()) / 2), size);
    DrawCourt(p, court, scale, wholeCourt);
    p.end();
    if (mirrored)
        image = image.mirrored(true, false);
    // A palette of 256 colours keeps the files small; the picture is stretched anyway.
    return image.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither);
}

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: wallpapers IMAGES_FOLDER COUNTRY...\n");
        return 2;
    }
    const QString images = QString::fromLocal8Bit(argv[1]);
    const struct {
        const char* File;
        bool Whole, Mirrored;
    } pictures[] = {
        {"court.bmp", true, false},
        {"imBackgroundLeft.bmp", false, false},
        {"imBackgroundRight.bmp", false, true},
    };
    for (int i = 2; i < argc; ++i) {
        const QDir folder(images + QLatin1Char('/') + QString::fromLocal8Bit(argv[i]));
        if (!QDir().mkpath(folder.path())) {
            std::fprintf(stderr, "cannot create %s\n", qPrintable(folder.path()));
            return 1;
        }
        for (const auto& picture : pictures) {
            const QString file = folder.filePath(QString::fromLatin1(picture.File));
            if (!Wallpaper(picture.Whole, picture.Mirrored).save(file, "BMP")) {
                std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
                return 1;
            }
        }
    }
    return 0;
}
