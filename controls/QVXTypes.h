#pragma once

// What every control of the library shares with the rest of the program: the
// theme table (light or dark, colours of required and read-only fields per
// style), StyledColor, the flat-bevel switch, the bound label that each input
// control keeps in one of twelve places beside itself, the focus colouring of
// the plain edits and two measuring helpers.

#include "foundation/QVClasses.h"
#include "platform/gui/Graphics.h"
#include "platform/gui/Themes.h"
#include "platform/rtl/Classes.h"

#include <QFont>
#include <QLabel>
#include <QPointer>
#include <QRect>
#include <QString>

#include <functional>

// ---------------------------------------------------------------------------
// Theme attributes

enum TQVThemeType { ttLight, ttDark };

class TQVThemeAttribute : public TObject {
public:
    QString StyleName;
    TQVThemeType ThemeType = ttLight;
    TColor EditRequiredColor = clInfoBk;
    TColor EditReadonlyColor = clBtnFace;
};

// Adds a style to the theme table, or overwrites the entry of the same name
// (ignoring case; the name takes the new spelling). Colours are stored as the
// active style maps them at the moment of the call.
void RegisterThemeAttributes(const QString& styleName, TQVThemeType themeType,
                             TColor editRequiredColor, TColor editReadonlyColor);
// Finds the entry of the style (ignoring case); attributes points into the table
// and is never freed by the caller. An unknown style sets attributes to none
// and raises an Exception; the result is never false.
bool GetThemeAttributes(const QString& styleName, TQVThemeAttribute*& attributes);
// Number of entries of the theme table.
int ThemeAttributesCount();

TColor GetDefaultHighlightColor();

// The module's start, made by the program's start-up before any style is
// chosen: builds the theme table under the style services as they are now and
// turns flat bevels off. Tests run it again to check both starts.
void InitializeQVXTypes();

// ---------------------------------------------------------------------------
// Measuring helpers

// Character width = the font's average character width + 2; edit height = its
// text height + 8 pixels of border with the 3-D look, 6 without.
void GetEditMetrics(const QFont& font, bool ctl3D, int& charWidth, int& editHeight);
// The rectangle "W" + text needs in font, from rect's top-left (tabs expanded,
// "&" shown as it is).
QRect CalcCaptionRect(const QRect& rect, const QString& text, const QFont& font);

// ---------------------------------------------------------------------------
// Bound label

// The caption label of an input control. Its place is always computed from the
// control's bounds, never set; its caption is the control's BoundCaption and
// its font the control's.
class TQVXBoundLabel : public QLabel {
    Q_OBJECT
    Q_PROPERTY(int Color READ Color WRITE SetColor)
    Q_PROPERTY(bool Transparent READ Transparent WRITE SetTransparent)
    Q_PROPERTY(bool ParentColor READ ParentColor WRITE SetParentColor)
    Q_PROPERTY(bool WordWrap READ WordWrap WRITE SetWordWrap)
    Q_PROPERTY(int Alignment READ Alignment WRITE SetAlignment)
    Q_PROPERTY(bool AutoSize READ AutoSize WRITE SetAutoSize)
    Q_PROPERTY(int Width READ Width WRITE SetWidth)
    Q_PROPERTY(int LabelPosition READ LabelPosition WRITE SetLabelPosition)
    Q_PROPERTY(int LabelSpacing READ LabelSpacing WRITE SetLabelSpacing)
    Q_PROPERTY(int Left READ Left)
    Q_PROPERTY(int Top READ Top)
    Q_PROPERTY(int Height READ Height)
    Q_PROPERTY(QString Hint READ Hint)

public:
    // The label belongs to control: it goes when the control goes.
    explicit TQVXBoundLabel(QWidget* control);
    ~TQVXBoundLabel() override;

    QWidget* Control() const { return FControl; }

    QString Caption() const { return text(); }
    void SetCaption(const QString& value);

    TColor Color() const { return FColor; }
    void SetColor(TColor value);
    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool value);
    bool ParentColor() const { return FParentColor; }
    void SetParentColor(bool value);
    bool WordWrap() const { return wordWrap(); }
    void SetWordWrap(bool value);
    int Alignment() const { return FAlignment; }
    void SetAlignment(int value);
    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool value);
    int Width() const { return width(); }
    void SetWidth(int value);
    bool IsWidthStored() const { return !text().isEmpty() && width() != 0; }

    TQVXLabelPosition LabelPositionValue() const { return FLabelPosition; }
    int LabelPosition() const { return int(FLabelPosition); }
    void SetLabelPosition(int value);
    int LabelSpacing() const { return FLabelSpacing; }
    void SetLabelSpacing(int value);

    int Left() const { return x(); }
    int Top() const { return y(); }
    int Height() const { return height(); }
    QString Hint() const { return toolTip(); }

    // Extra pixels added to the top in the three top places.
    int TopOffSet = 0;

    // The click of the label, before it hands the focus to its control.
    std::function<void(TQVXBoundLabel*)> OnClick;
    virtual void Click();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QPointer<QWidget> FControl;
    TColor FColor = clBtnFace;
    bool FTransparent = true;
    bool FParentColor = true;
    int FAlignment = taLeftJustify;
    bool FAutoSize = true;
    TQVXLabelPosition FLabelPosition = lpTopLeft;
    int FLabelSpacing = 1;

    void ApplyAutoSize();
    void ApplyColor();
};

// Computes and sets the label's bounds beside the control; nothing without a
// label, a control or the control's parent.
void PlaceBoundLabel(TQVXBoundLabel* label, QWidget* control);
// Makes room for the label in the proposed bounds when the control fills its
// parent (its "Align" property is client) and the label has a caption.
void AdjustBoundsForLabel(int& left, int& top, int& width, int& height, QWidget* control,
                          TQVXBoundLabel* label);
// Gives the label the control's new parent, visibility and font.
void AttachBoundLabel(TQVXBoundLabel* label, QWidget* newParent, QWidget* control);
// Sets the label's caption and re-places it when the text changes.
void SetBoundLabelCaption(const QString& text, TQVXBoundLabel* label, QWidget* control);
// The control's font, for the accepted control classes; raises otherwise.
QFont GetEditControlFont(QWidget* control);
// Whether the control is coloured while it has the focus: TQVXEdit and
// TQVXSpinEdit, descendants included.
bool IsFocusColoredControl(const QWidget* control);
// Focus colouring of TQVXEdit and TQVXSpinEdit (descendants included): the
// background becomes StyledColor(clInfoBk) on entering and is restored on leaving.
void BoundControlEnter(QWidget* control, TQVXBoundLabel* label);
void BoundControlExit(QWidget* control, TQVXBoundLabel* label);
