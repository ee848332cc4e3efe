#pragma once

// A painted thumbnail of a window in a given style: caption with its buttons,
// frame, menu bar, three edits, four push buttons and a check box, drawn with
// the style primitives in that style's palette. The theme selector shows one
// per style while the plain "Windows" look is active, where live miniature
// forms would all look the same.

#include "platform/gui/Graphics.h"
#include "platform/ui/Controls.h"

#include <QIcon>
#include <QRect>
#include <QRegion>
#include <QString>
#include <QStringList>

#include <array>

// The window metrics a style gives its frame: caption height and the widths
// of the left, right and bottom frame.
struct TStylePreviewFrame {
    int Caption = 0;
    int Left = 0;
    int Right = 0;
    int Bottom = 0;
};

// Where each part of the thumbnail goes, in pixels of the control.
struct TStylePreviewGeometry {
    QRect CaptionBar;
    QRect LeftFrame; // empty when the frame has no height
    QRect RightFrame;
    QRect BottomFrame;
    QRect MenuBar;
    std::array<QPoint, 4> MenuItems; // top-left of each menu caption
    QRect TextEdit;
    QRect RequiredEdit;
    QRect ReadOnlyEdit;
    QRect NormalButton;
    QRect HotButton;
    QRect PressedButton;
    QRect DisabledButton;
    QRect CheckBox;      // the box itself
    QPoint CheckCaption; // left of the check box's caption, at the box's top
};

// x rounded to the nearest integer, halves to the even one.
int RoundHalfEven(double x);

// The thumbnail's geometry at scale for a control of size: a pure function
// of its inputs. menuCaptions gives the lengths that space the menu captions;
// windowsStyle moves the button rows 5 pixels down, as the plain look draws
// its buttons lower.
TStylePreviewGeometry StylePreviewGeometry(double scale, QSize size,
                                           const TStylePreviewFrame& frame,
                                           const QStringList& menuCaptions, bool windowsStyle);

class TQVVclStylesPreview : public TControlMixin<QWidget> {
    Q_OBJECT
    CN_CONTROL_PROPERTIES
public:
    explicit TQVVclStylesPreview(QWidget* owner = nullptr);
    ~TQVVclStylesPreview() override;

    // The style painted; empty paints nothing. An unknown name raises.
    QString CustomStyle() const { return FCustomStyle; }
    void SetCustomStyle(const QString& name);
    QString Caption() const { return FCaption; }
    void SetCaption(const QString& value);
    void SetIcon(const QIcon& icon);

    // Up to twelve lines: menus 1 to 4, text edit, normal, hot, pressed,
    // disabled, required, read-only, check. Missing lines keep theirs.
    void SetCaptions(const QString& captions);
    const QStringList& Captions() const { return FCaptions; }
    // clDefault leaves that edit out.
    void SetEditColors(TColor requiredColor, TColor readonlyColor);
    TColor EditRequiredColor() const { return FEditRequiredColor; }
    TColor EditReadonlyColor() const { return FEditReadonlyColor; }

    double Scale() const { return FScale; }
    // After the platform scaled the control by M/D: the thumbnail follows.
    void ChangeScale(int M, int D);

    // The frame metrics the style services give for a window.
    TStylePreviewFrame FrameMetrics() const;
    // The geometry painted now.
    TStylePreviewGeometry Geometry() const;
    // The outline the control takes: the caption's window shape.
    const QRegion& WindowRegion() const { return FRegion; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    double FScale = 1.0;
    QRegion FRegion;
    QString FCustomStyle;
    QString FCaption;
    QIcon FIcon;
    TColor FEditRequiredColor = clDefault;
    TColor FEditReadonlyColor = clDefault;
    QStringList FCaptions;

    void UpdateRegion();
    void PaintPreview(QPainter& painter) const;
};
