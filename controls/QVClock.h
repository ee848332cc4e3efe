#pragma once

// The analog clock of the time pickers: a face picture and three hands, drawn
// through an off-screen buffer, always 100 x 100 pixels.

#include "platform/gui/Graphics.h"
#include "platform/rtl/SysUtils.h"

#include <QPixmap>
#include <QPoint>
#include <QWidget>

#include <functional>

class TQVClock;

// Where a hand is drawn: its tail from the centre back to Tail, the hand from
// the centre to Tip.
struct TClockHandPoints {
    QPoint Tail;
    QPoint Tip;
};
// angle in radians, clockwise from 12 o'clock.
TClockHandPoints ClockHandPoints(const QPoint& centre, double angle, int backOffset, int radius);
// The angles of the three hands (the hours hand moves on with the minutes).
double HoursHandAngle(int hour, int minutes);
double MinutesHandAngle(int minutes);
double SecondsHandAngle(int seconds);

// The clock face the library draws: a white dial with hour and minute marks on
// the transparent colour #FF00FF, without an alpha channel (a bitmap face).
QPixmap DefaultClockFace();

// One hand of the clock; every change repaints the clock.
class TClockIndicator {
public:
    explicit TClockIndicator(TQVClock* parent) : FParent(parent) {}

    int BackOffset() const { return FBackOffset; }
    void SetBackOffset(int value) { Set(FBackOffset, value); }
    TColor Color() const { return FColor; }
    void SetColor(TColor value) { Set(FColor, value); }
    int Radius() const { return FRadius; }
    void SetRadius(int value) { Set(FRadius, value); }
    int Width() const { return FWidth; }
    void SetWidth(int value) { Set(FWidth, value); }
    bool Visible() const { return FVisible; }
    void SetVisible(bool value) { Set(FVisible, value); }
    TQVClock* Parent() const { return FParent; }

private:
    template <class T> void Set(T& field, T value);

    TQVClock* FParent;
    int FBackOffset = 10;
    TColor FColor = clRed;
    int FRadius = 80;
    int FWidth = 4;
    bool FVisible = true;
};

class TQVClock : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int Hour READ Hour WRITE SetHour)
    Q_PROPERTY(int Minutes READ Minutes WRITE SetMinutes)
    Q_PROPERTY(int Seconds READ Seconds WRITE SetSeconds)
    Q_PROPERTY(bool Transparent READ Transparent WRITE SetTransparent)
    Q_PROPERTY(int TransparentColor READ TransparentColor WRITE SetTransparentColor)

public:
    static constexpr int ClockSize = 100;

    explicit TQVClock(QWidget* parent = nullptr);

    TClockIndicator& HoursIndicator() { return FHours; }
    TClockIndicator& MinutesIndicator() { return FMinutes; }
    TClockIndicator& SecondsIndicator() { return FSeconds; }

    const QPixmap& Picture() const { return FPicture; }
    // A picture with an alpha channel is not a bitmap: Transparent goes off.
    void SetPicture(const QPixmap& value);
    bool Transparent() const { return FTransparent; }
    // On only while the picture is a bitmap.
    void SetTransparent(bool value);
    TColor TransparentColor() const { return FTransparentColor; }
    void SetTransparentColor(TColor value);
    // The background behind the face.
    void SetBackgroundColor(TColor value);

    int Hour() const { return FHour; }
    int Minutes() const { return FMinutes_; }
    int Seconds() const { return FSeconds_; }
    // Each builds the time with the two other parts; out-of-range parts raise.
    void SetHour(int value);
    void SetMinutes(int value);
    void SetSeconds(int value);
    // Shows the time and fires OnTimeChanged.
    void UpdateClock(TDateTime time);

    QPoint Centre() const { return {FCentreX, FCentreY}; }
    // The clock as drawn (the off-screen buffer).
    QPixmap Render() const;

    std::function<void(TQVClock*)> OnTimeChanged;
    std::function<void(TQVClock*)> OnClick;

    QSize sizeHint() const override { return {ClockSize, ClockSize}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    TClockIndicator FHours{this};
    TClockIndicator FMinutes{this};
    TClockIndicator FSeconds{this};
    QPixmap FPicture;
    bool FTransparent = true;
    TColor FTransparentColor = 0xFF00FF;
    TColor FBackgroundColor = clWindow;
    int FHour = 0;
    int FMinutes_ = 0;
    int FSeconds_ = 0;
    int FCentreX = ClockSize / 2;
    int FCentreY = ClockSize / 2;
};

template <class T> void TClockIndicator::Set(T& field, T value) {
    if (field == value)
        return;
    field = value;
    if (FParent)
        FParent->update();
}
