#pragma once

// The button edit: an edit with a small button at its right end (left end with
// right-to-left reading). What the button does depends on the edit's kind: it
// drops down a calendar or a clock under the edit, opens a file, folder or
// colour dialog and writes the choice back as text, or calls the program's own
// handler. TQVXButtonEdit edits plain text; TQVXDBButtonEdit a field.
//
// The button is a child widget that the edit keeps at its end, with the text
// margins leaving room for it; both classes share its behaviour through
// TQVXButtonEditBase.

#include "controls/QVXDBCtrls.h"
#include "controls/QVXForms.h"
#include "controls/QVXMask.h"

#include "platform/rtl/SysUtils.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/ImgList.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QStyle>

#include <functional>
#include <optional>
#include <variant>

namespace ButtonEditTypes {
Q_NAMESPACE
// Numbered as designed.
enum TButtonEditStyle {
    besEllipsis,
    besDate,
    besDateHHMM,
    besDateHHMMSS,
    besTime,
    besTimeHHMMSS,
    besFind,
    besCalc,
    besFolder,
    besFile,
    besColor
};
Q_ENUM_NS(TButtonEditStyle)
} // namespace ButtonEditTypes

using ButtonEditTypes::TButtonEditStyle;
using enum ButtonEditTypes::TButtonEditStyle;

// The kinds that drop down the calendar, and those that drop down the clock.
bool IsCalendarStyle(TButtonEditStyle style);
bool IsClockStyle(TButtonEditStyle style);
// The kinds whose text is normalised on leaving: the calendar kinds and besTime.
bool IsDateTimeInputStyle(TButtonEditStyle style);
// The mask a kind sets; none for the kinds that keep the edit's own.
std::optional<QString> ButtonEditStyleMask(TButtonEditStyle style);
// The text of a date-time kind written back in its normal form: the date, the
// date with hours and minutes, the date with the long time, or hours and
// minutes for besTime. Raises EConvertError for a text that is no date-time.
QString NormalizeDateTimeText(TButtonEditStyle style, const QString& text);
// The text without blanks and without the date, time, thousand and decimal
// separators is empty (an unfilled date mask counts as empty).
bool IsBlankDateTimeText(const QString& text);
// The kind a DB edit takes from its field's edit mask (the date-time masks
// with minutes or seconds); none for any other mask.
std::optional<TButtonEditStyle> StyleOfFieldMask(const QString& editMask);

// The four looks of the button.
enum class TEditButtonState { Normal, Hot, Pressed, Disabled };

// Called just before the file or the colour dialog opens, with its request.
using TBeforeDialogExecute =
    std::function<void(std::variant<TFileDialogRequest*, TColorDialogRequest*> dialog)>;

// What the embedded button asks of its edit.
class IButtonEditHost {
public:
    virtual ~IButtonEditHost();
    virtual void PaintButton(QPainter& painter, const QRect& rect) = 0;
    virtual void ButtonMouseDown() = 0;
    // pos in the edit's coordinates.
    virtual void ButtonMouseUp(const QPoint& pos) = 0;
    virtual void SetMouseOverButton(bool value) = 0;
};

// The embedded button: paints through its edit and reports the mouse to it.
class TQVXEditButton : public QWidget {
public:
    TQVXEditButton(QWidget* edit, IButtonEditHost* host);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    IButtonEditHost* FHost;
};

// Draws the button in its state: the background, then the glyph (the calendar
// for the date and time kinds, the search glyph of the state for the others).
void DrawEditButton(QPainter& painter, const QRect& rect, TButtonEditStyle style,
                    TEditButtonState state, const QPalette& palette, const TImageList& textImages,
                    const TImageList& calendarImages);
// Fills the lists: four search glyphs (normal, hot, pressed, disabled) and one
// calendar glyph, of 16 pixels scaled by M/D, in the palette's colours.
void LoadIndicatorImages(TImageList& textImages, TImageList& calendarImages, int M, int D,
                         const QPalette& palette);

// ---------------------------------------------------------------------------
// The shared part

template <class TBase> class TQVXButtonEditBase : public TBase, public IButtonEditHost {
public:
    explicit TQVXButtonEditBase(QWidget* parent) : TBase(parent) {
        FTextIndicatorImages = new TImageList(this);
        FCalendarIndicatorImages = new TImageList(this);
        FButton = new TQVXEditButton(this, this);
        ReloadImages();
        LayoutButton();
    }

    TButtonEditStyle ButtonEditStyle() const { return FButtonEditStyle; }
    virtual void SetButtonEditStyle(TButtonEditStyle value) {
        FButtonEditStyle = value;
        LayoutButton();
    }
    int ButtonWidth() const { return FButtonWidth; }
    void SetButtonWidth(int value) {
        FButtonWidth = std::max(0, value);
        LayoutButton();
        if (FCollapsed)
            this->SetWidth(GetCollapsedWidth());
    }
    TShortCut ShortCut() const { return FShortCut; }
    void SetShortCut(TShortCut value) { FShortCut = value; }
    bool Collapsed() const { return FCollapsed; }
    void SetCollapsed(bool value) {
        FCollapsed = value;
        if (value)
            this->SetWidth(GetCollapsedWidth());
    }
    // The button and its frame; 2 pixels less without the framed (3-D) look.
    int GetCollapsedWidth() const { return FButtonWidth + 4 - (this->hasFrame() ? 0 : 2); }

    // Replaces the built-in action of the button when set.
    std::function<void(QObject* sender)> OnButtonEditClick;
    TBeforeDialogExecute BeforeDialogExecute;

    QRect ButtonRect() const { return FButtonRect; }
    bool MouseOverButton() const { return FMouseOverButton; }
    bool ButtonDown() const { return FButtonDown; }
    TEditButtonState ButtonState() const {
        if (!this->isEnabled())
            return TEditButtonState::Disabled;
        if (FButtonDown)
            return TEditButtonState::Pressed;
        return FMouseOverButton ? TEditButtonState::Hot : TEditButtonState::Normal;
    }
    TImageList* TextIndicatorImages() const { return FTextIndicatorImages; }
    TImageList* CalendarIndicatorImages() const { return FCalendarIndicatorImages; }
    QWidget* Button() const { return FButton; }

    // Scales the button with the control.
    void ChangeScale(int M, int D) {
        if (D == 0)
            return;
        FButtonWidth = int(std::lround(double(FButtonWidth) * M / D));
        FScaleM = M;
        FScaleD = D;
        ReloadImages();
        LayoutButton();
    }

    // The button's action.
    virtual void ButtonClick() = 0;

    void SetBounds(int left, int top, int width, int height) override {
        TBase::SetBounds(left, top, FCollapsed ? GetCollapsedWidth() : width, height);
    }

    void PaintButton(QPainter& painter, const QRect& rect) override {
        DrawEditButton(painter, rect, FButtonEditStyle, ButtonState(), this->palette(),
                       *FTextIndicatorImages, *FCalendarIndicatorImages);
    }
    void ButtonMouseDown() override {
        if (!this->hasFocus())
            this->setFocus(Qt::MouseFocusReason);
        FButtonDown = true;
        FButton->update();
    }
    void ButtonMouseUp(const QPoint& pos) override {
        ReleaseButton();
        if (FButtonRect.contains(pos))
            ButtonClick();
    }
    void SetMouseOverButton(bool value) override {
        FMouseOverButton = value;
        FButton->update();
    }

protected:
    // Delete or Backspace in a collapsed edit.
    virtual void ClearCollapsedValue() = 0;

    void keyPressEvent(QKeyEvent* event) override {
        const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
        const int key = event->key();
        // Only the key is compared: F3 works whatever modifiers are held, and a
        // shortcut with modifiers of its own never matches.
        const bool shortCut =
            (FShortCut & ~0xFF) == 0 && FShortCut != 0 && VirtualKeyToQtKey(FShortCut) == key;
        if ((key == Qt::Key_Down && modifiers == Qt::AltModifier) || shortCut ||
            (FCollapsed && key == Qt::Key_Space)) {
            event->accept();
            ButtonClick();
            return;
        }
        if (FCollapsed && (key == Qt::Key_Delete || key == Qt::Key_Backspace)) {
            event->accept();
            ClearCollapsedValue();
            return;
        }
        TBase::keyPressEvent(event);
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && FButtonEditStyle == besEllipsis) {
            // Dropped: the form's default button is not pressed.
            event->accept();
            ButtonClick();
        }
    }
    void BoundsChanged() override {
        TBase::BoundsChanged();
        LayoutButton();
    }
    void focusOutEvent(QFocusEvent* event) override {
        TBase::focusOutEvent(event);
        ReleaseButton();
    }
    void changeEvent(QEvent* event) override {
        TBase::changeEvent(event);
        switch (event->type()) {
        case QEvent::EnabledChange:
            FButton->update();
            break;
        case QEvent::PaletteChange:
            ReloadImages();
            FButton->update();
            break;
        case QEvent::LayoutDirectionChange:
            LayoutButton();
            break;
        default:
            break;
        }
    }

    void ReleaseButton() {
        if (!FButtonDown)
            return;
        FButtonDown = false;
        FButton->update();
    }

private:
    // The button keeps ButtonWidth pixels at the end of the inner rectangle;
    // the text stays clear of it.
    void LayoutButton() {
        if (!FButton)
            return;
        const int frame = this->hasFrame() ? 1 : 0;
        const QRect inner = this->rect().adjusted(frame, frame, -frame, -frame);
        const int width = std::min(FButtonWidth, std::max(0, inner.width()));
        const bool rtl = this->layoutDirection() == Qt::RightToLeft;
        FButtonRect = QRect(rtl ? inner.left() : inner.right() + 1 - width, inner.top(), width,
                            inner.height());
        FButton->setGeometry(FButtonRect);
        QMargins margins = this->textMargins();
        margins.setLeft(rtl ? width : 0);
        margins.setRight(rtl ? 0 : width);
        this->setTextMargins(margins);
    }
    void ReloadImages() {
        LoadIndicatorImages(*FTextIndicatorImages, *FCalendarIndicatorImages, FScaleM, FScaleD,
                            this->palette());
    }

    TQVXEditButton* FButton = nullptr;
    TImageList* FTextIndicatorImages = nullptr;
    TImageList* FCalendarIndicatorImages = nullptr;
    TButtonEditStyle FButtonEditStyle = besEllipsis;
    int FButtonWidth = 20;
    TShortCut FShortCut = 114; // F3
    bool FCollapsed = false;
    QRect FButtonRect;
    bool FMouseOverButton = false;
    bool FButtonDown = false;
    int FScaleM = 1;
    int FScaleD = 1;
};

#define QVX_BUTTON_EDIT_PROPERTIES                                                                 \
    Q_PROPERTY(ButtonEditTypes::TButtonEditStyle ButtonEditStyle READ ButtonEditStyle WRITE        \
                   SetButtonEditStyle)                                                             \
    Q_PROPERTY(int ButtonWidth READ ButtonWidth WRITE SetButtonWidth)                              \
    Q_PROPERTY(int ShortCut READ ShortCut WRITE SetShortCut)                                       \
    Q_PROPERTY(bool Collapsed READ Collapsed WRITE SetCollapsed)                                   \
    Q_PROPERTY(double DateTimeValue READ DateTimeValue WRITE SetDateTimeValue)

// ---------------------------------------------------------------------------
// The two edits

class TQVXButtonEdit : public TQVXButtonEditBase<TQVXMaskEdit> {
    Q_OBJECT
    QVX_BUTTON_EDIT_PROPERTIES

public:
    explicit TQVXButtonEdit(QWidget* parent = nullptr);

    // Also sets the kind's mask.
    void SetButtonEditStyle(TButtonEditStyle value) override;
    void ApplyStyleMask();
    bool isDateTimeInput() const { return IsDateTimeInputStyle(ButtonEditStyle()); }
    bool isColorInput() const { return ButtonEditStyle() == besColor; }

    // Blank once the separators and blanks are left out.
    bool GetIsEmpty() const override;

    // The text as a date-time for the date and time kinds (0 when it cannot
    // be read); 0 for the others. Setting writes the locale's date-time text.
    TDateTime DateTimeValue() const;
    void SetDateTimeValue(TDateTime value);

    void ButtonClick() override;

protected:
    void ClearCollapsedValue() override { SetText(QString()); }
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
};

class TQVXDBButtonEdit : public TQVXButtonEditBase<TQVXDBEdit> {
    Q_OBJECT
    QVX_BUTTON_EDIT_PROPERTIES
    Q_PROPERTY(QString DataField READ DataField WRITE SetDataField)
    Q_PROPERTY(bool IsEmpty READ IsEmpty)

public:
    explicit TQVXDBButtonEdit(QWidget* parent = nullptr);

    // A field is attached and holds null.
    bool IsEmpty() const;
    // A date or date-time field makes the edit a besDate one.
    void SetDataField(const QString& value);
    // The data set edits or inserts, or its source edits by itself.
    bool CanChangeData() const;
    // Writes the value into the field (the data set put into edit mode first);
    // nothing when the data cannot change.
    void SetFieldValue(const Variant& value);

    // The field's value read as a date-time for the date and time kinds.
    TDateTime DateTimeValue() const;
    void SetDateTimeValue(TDateTime value);

    void ButtonClick() override;

protected:
    void ClearCollapsedValue() override;
};

// ---------------------------------------------------------------------------
// Dialog helpers: they act on the two button edits only, writing the choice
// into the text of a TQVXButtonEdit or the field of a TQVXDBButtonEdit.

// Offers the file the text names (folder in macro form) and stores the choice
// with its folder rewritten into macro form.
void SelectFileForEdit(QWidget* edit, const QString& title, const QString& filter,
                       const TBeforeDialogExecute& beforeExecute);
// Offers the folder the text names and stores the choice in macro form.
void SelectFolderForEdit(QWidget* edit);
// Offers the colour of the text (six hex digits, red first; 0 otherwise) and
// stores the choice as six hex digits (plain) or as the integer (DB).
void SelectColorForEdit(QWidget* edit, const TBeforeDialogExecute& beforeExecute);
