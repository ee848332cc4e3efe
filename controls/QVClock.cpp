/*
 * Draws an analog clock: a face picture with hours, minutes and seconds hands laid over it. Every
 * setter stores its value and calls update(), and paintEvent then copies the buffer built by
 * Render. Render fills the background, draws the face (colour-masked while Transparent is on) and
 * draws each visible hand through ClockHandPoints from the centre. The centre follows the widget
 * size on resize and on a new picture.
 */
#include "controls/QVClock.h"

#include "platform/gui/Themes.h"

#include <QBitmap>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>

#include <cmath>
#include <numbers>

TClockHandPoints ClockHandPoints(const QPoint& centre, double angle, int backOffset, int radius) {
    // Adding three quarters of a turn makes angle 0 point up: then c = 3π/2, cos c = 0 and sin c =
    // -1, so the tip lands radius pixels above the centre, since screen y grows downward.
    const double c = angle + 3 * std::numbers::pi / 2;
    return {QPoint(centre.x() - int(std::lround(std::cos(c) * backOffset)),
                   centre.y() - int(std::lround(std::sin(c) * backOffset))),
            QPoint(centre.x() + int(std::lround(std::cos(c) * radius)),
                   centre.y() + int(std::lround(std::sin(c) * radius)))};
}

double HoursHandAngle(int hour, int minutes) {
    // Example: 3:30 gives (0.5 + 3) × 2π / 12 = 7π/12, half-way between the 3 and the 4; hour 13
    // lands where hour 1 does.
    return (minutes / 60.0 + hour) * 2 * std::numbers::pi / 12;
}

double MinutesHandAngle(int minutes) {
    return minutes * 2 * std::numbers::pi / 60;
}

double SecondsHandAngle(int seconds) {
    return seconds * 2 * std::numbers::pi / 60;
}

QPixmap DefaultClockFace() {
    QImage face(TQVClock::ClockSize, TQVClock::ClockSize, QImage::Format_RGB32);
    // Magenta fills the corners outside the dial; it equals the default FTransparentColor, so
    // Render masks it out.
    face.fill(QColor(0xFF, 0x00, 0xFF));
    QPainter painter(&face);
    painter.setRenderHint(QPainter::Antialiasing, false);
    const QPointF centre(TQVClock::ClockSize / 2.0, TQVClock::ClockSize / 2.0);
    painter.setPen(QPen(QColor(0x60, 0x60, 0x60), 2));
    painter.setBrush(Qt::white);
    painter.drawEllipse(centre, 47, 47);
    for (int mark = 0; mark < 60; ++mark) {
        const double a = mark * 2 * std::numbers::pi / 60;
        const bool hour = mark % 5 == 0;
        // Every fifth mark is an hour mark, longer (from radius 37) and thicker than a minute mark
        // (from 41); all end at 44.
        const double outer = 44, inner = hour ? 37 : 41;
        painter.setPen(QPen(hour ? Qt::black : QColor(0x80, 0x80, 0x80), hour ? 2 : 1));
        painter.drawLine(
            QPointF(centre.x() + std::sin(a) * inner, centre.y() - std::cos(a) * inner),
            QPointF(centre.x() + std::sin(a) * outer, centre.y() - std::cos(a) * outer));
    }
    return QPixmap::fromImage(face);
}

TQVClock::TQVClock(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Clock"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFixedSize(ClockSize, ClockSize);
    FSeconds.SetBackOffset(10);
    FSeconds.SetColor(clRed);
    FSeconds.SetRadius(40);
    FSeconds.SetWidth(2);
    FMinutes.SetBackOffset(6);
    FMinutes.SetColor(clGray);
    // The minutes hand gets 90% and the hours hand 70% of the seconds hand's 40 pixels: 36 and 28.
    FMinutes.SetRadius(FSeconds.Radius() * 90 / 100);
    FMinutes.SetWidth(4);
    FHours.SetBackOffset(6);
    FHours.SetColor(clBlack);
    FHours.SetRadius(FSeconds.Radius() * 70 / 100);
    FHours.SetWidth(4);
    FPicture = DefaultClockFace();
}

void TQVClock::SetPicture(const QPixmap& value) {
    FPicture = value;
    if (FPicture.hasAlphaChannel())
        FTransparent = false;
    // The centre comes from the widget size, not from the picture, because the face is drawn from
    // the widget's origin.
    FCentreX = width() / 2;
    FCentreY = height() / 2;
    update();
}

void TQVClock::SetTransparent(bool value) {
    if (value && FPicture.hasAlphaChannel())
        return;
    FTransparent = value;
    update();
}

void TQVClock::SetTransparentColor(TColor value) {
    FTransparentColor = value;
    update();
}

void TQVClock::SetBackgroundColor(TColor value) {
    FBackgroundColor = value;
    update();
}

void TQVClock::SetHour(int value) {
    // EncodeTime checks all three parts before anything is stored; UpdateClock then decodes the
    // whole time back into the fields.
    UpdateClock(EncodeTime(value, FMinutes_, FSeconds_, 0));
}

void TQVClock::SetMinutes(int value) {
    UpdateClock(EncodeTime(FHour, value, FSeconds_, 0));
}

void TQVClock::SetSeconds(int value) {
    UpdateClock(EncodeTime(FHour, FMinutes_, value, 0));
}

void TQVClock::UpdateClock(TDateTime time) {
    int msec;
    DecodeTime(time, FHour, FMinutes_, FSeconds_, msec);
    update();
    if (OnTimeChanged)
        OnTimeChanged(this);
}

QPixmap TQVClock::Render() const {
    QPixmap buffer(size());
    buffer.fill(TColorToQColor(StyledColor(FBackgroundColor)));
    QPainter painter(&buffer);
    if (FTransparent && !FPicture.isNull()) {
        QPixmap face = FPicture;
        // Pixels of FTransparentColor become see-through and show the background fill; this branch
        // stretches the face to the widget, the other draws it at its own size.
        face.setMask(face.createMaskFromColor(TColorToQColor(FTransparentColor), Qt::MaskInColor));
        painter.drawPixmap(rect(), face);
    } else if (!FPicture.isNull()) {
        painter.drawPixmap(0, 0, FPicture);
    }
    painter.setRenderHint(QPainter::Antialiasing);
    const struct {
        const TClockIndicator& Hand;
        double Angle;
    } hands[] = {
        {FHours, HoursHandAngle(FHour, FMinutes_)},
        {FMinutes, MinutesHandAngle(FMinutes_)},
        {FSeconds, SecondsHandAngle(FSeconds_)},
    };
    for (const auto& [hand, angle] : hands) {
        if (!hand.Visible())
            continue;
        painter.setPen(
            QPen(TColorToQColor(hand.Color()), hand.Width(), Qt::SolidLine, Qt::RoundCap));
        const TClockHandPoints points =
            ClockHandPoints(Centre(), angle, hand.BackOffset(), hand.Radius());
        // Each hand is two round-capped segments from the centre: the short tail behind it and the
        // hand itself.
        painter.drawLine(Centre(), points.Tail);
        painter.drawLine(Centre(), points.Tip);
    }
    return buffer;
}

void TQVClock::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawPixmap(0, 0, Render());
}

void TQVClock::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    FCentreX = width() / 2;
    FCentreY = height() / 2;
}

void TQVClock::mouseReleaseEvent(QMouseEvent* event) {
    QWidget::mouseReleaseEvent(event);
    // A click counts only when the left button is released inside the widget, so dragging off
    // cancels it.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) &&
        OnClick)
        OnClick(this);
}
