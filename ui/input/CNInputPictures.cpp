/*
 * Paints pictures in code: a court diagram for a shooting-map type, and a grey "no picture"
 * placeholder. WritePlaceholderPictures saves the placeholder as JPEG files under fixed names and
 * sizes. Each function paints a fresh pixmap or image and returns it; nothing is shared between
 * calls.
 */
#include "ui/input/CNInputPictures.h"

#include "platform/rtl/SysUtils.h"

#include <QFileInfo>
#include <QPainter>
#include <QPainterPath>

QPixmap MapTypePicture(const QString& mapType, QSize size) {
    QPixmap pixmap(size);
    pixmap.fill(QColor(0xD9, 0xA4, 0x65)); // parquet
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::white, 2));
    // The court is inset 2 on each side. For a 100 by 80 picture it is 96 by 76, and the basket
    // lies 12 percent of that height above the bottom, at y = 78 - 9.12 = 68.88.
    const QRectF court(2, 2, size.width() - 4, size.height() - 4);
    painter.drawRect(court);
    // Basket at the bottom centre; the NBA arc lies further out than the standard one.
    const bool pro = mapType == QLatin1String("PRO");
    const QPointF basket(court.center().x(), court.bottom() - court.height() * 0.12);
    const double radius = court.height() * (pro ? 0.80 : 0.72);
    const double laneWidth = court.width() * (pro ? 0.33 : 0.30);
    painter.drawRect(QRectF(basket.x() - laneWidth / 2, court.bottom() - court.height() * 0.55,
                            laneWidth, court.height() * 0.55));
    const double corner = court.width() * (pro ? 0.06 : 0.04);
    QPainterPath arc;
    arc.moveTo(court.left() + corner, court.bottom());
    arc.lineTo(court.left() + corner, basket.y());
    arc.arcTo(QRectF(basket.x() - radius, basket.y() - radius, 2 * radius, 2 * radius), 180.0,
              -180.0);
    arc.lineTo(court.right() - corner, court.bottom());
    painter.drawPath(arc);
    // The brush is set only after the lines are drawn, so the court, lane and arc stay unfilled
    // and only the basket is solid.
    painter.setBrush(QColor(0xE0, 0x60, 0x20));
    painter.drawEllipse(basket, 3, 3);
    return pixmap;
}

QImage PlaceholderPicture(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(0xEE, 0xEE, 0xEE));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0xB0, 0xB0, 0xB0), 2));
    painter.drawRect(QRectF(1, 1, size.width() - 2, size.height() - 2));
    // A framed landscape: the sign of "no picture yet".
    const QRectF frame(size.width() * 0.25, size.height() * 0.28, size.width() * 0.5,
                       size.height() * 0.44);
    painter.drawRoundedRect(frame, 4, 4);
    QPainterPath hills;
    hills.moveTo(frame.left(), frame.bottom());
    hills.lineTo(frame.left() + frame.width() * 0.35, frame.top() + frame.height() * 0.45);
    hills.lineTo(frame.left() + frame.width() * 0.55, frame.top() + frame.height() * 0.7);
    hills.lineTo(frame.left() + frame.width() * 0.75, frame.top() + frame.height() * 0.5);
    hills.lineTo(frame.right(), frame.bottom());
    painter.drawPath(hills);
    painter.drawEllipse(
        QPointF(frame.left() + frame.width() * 0.75, frame.top() + frame.height() * 0.25),
        frame.height() * 0.09, frame.height() * 0.09);
    return image;
}

// An existing file is never overwritten. A failed save, such as into a missing folder, raises
// EWriteError naming the file; files written before it stay on disk.
void WritePlaceholderPictures(const QString& folder) {
    const struct {
        const char* Name;
        QSize Size;
    } pictures[] = {{"NoImage140X140.jpg", {140, 140}}, {"NoImage160X120.jpg", {160, 120}}};
    for (const auto& picture : pictures) {
        const QString fileName = folder + QLatin1Char('/') + QLatin1String(picture.Name);
        if (QFileInfo::exists(fileName))
            continue;
        if (!PlaceholderPicture(picture.Size).save(fileName, "JPG", 90))
            throw EWriteError(QStringLiteral("Cannot write \"%1\"").arg(fileName));
    }
}
