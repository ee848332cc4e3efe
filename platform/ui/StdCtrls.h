#pragma once

// The standard controls with their designed names: labels, edits, memos, lists,
// check boxes, radio buttons, group boxes and buttons. Each is the Qt widget
// of the same purpose with the control base of Controls.h and the designed
// properties the program reads and writes by name.

#include "platform/ui/ActnList.h"
#include "platform/ui/Controls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStringList>
#include <QToolButton>

#include <functional>

class TLabel : public TControlMixin<QLabel> {
    Q_OBJECT
    CN_CONTROL_PROPERTIES
    CN_CAPTION_PROPERTY
    Q_PROPERTY(bool AutoSize READ AutoSize WRITE SetAutoSize)
    Q_PROPERTY(bool WordWrap READ WordWrap WRITE SetWordWrap)
    Q_PROPERTY(bool Transparent READ Transparent WRITE SetTransparent)
public:
    explicit TLabel(QWidget* parent = nullptr);

    QString Caption() const { return text(); }
    void SetCaption(const QString& value);
    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool value);
    bool WordWrap() const { return wordWrap(); }
    void SetWordWrap(bool value);
    bool Transparent() const { return !autoFillBackground(); }
    void SetTransparent(bool value) { setAutoFillBackground(!value); }

protected:
    void FontChanged() override;

private:
    bool FAutoSize = true;
    void ApplyAutoSize();
};

class TEdit : public TControlMixin<QLineEdit> {
    Q_OBJECT
    CN_CONTROL_PROPERTIES
    Q_PROPERTY(QString Text READ Text WRITE SetText)
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
    Q_PROPERTY(int MaxLength READ MaxLength WRITE SetMaxLength)
public:
    explicit TEdit(QWidget* parent = nullptr);

    QString Text() const { return text(); }
    void SetText(const QString& value) { setText(value); }
    bool ReadOnly() const { return isReadOnly(); }
    void SetReadOnly(bool value) { setReadOnly(value); }
    // 0: no limit.
    int MaxLength() const { return FMaxLength; }
    void SetMaxLength(int value);

protected:
    TColor DefaultColor() const override { return clWindow; }
    QPalette::ColorRole ColorRole() const override { return QPalette::Base; }

private:
    int FMaxLength = 0;
};

// An edit with its own caption label above it.
class TLabeledEdit : public TEdit {
    Q_OBJECT
    Q_PROPERTY(TLabel* EditLabel READ EditLabel)
public:
    explicit TLabeledEdit(QWidget* parent = nullptr);
    TLabel* EditLabel() const { return FEditLabel; }

    void SetBounds(int left, int top, int width, int height) override;

protected:
    void BoundsChanged() override;
    void VisibleChanging(bool visible) override;
    void ParentChanged() override;

private:
    TLabel* FEditLabel;
    void PlaceLabel();
};

// A multi-line plain-text editor.
class TMemo : public TControlMixin<QPlainTextEdit> {
    Q_OBJECT
    CN_CONTROL_PROPERTIES
    Q_PROPERTY(QString Text READ Text WRITE SetText)
    Q_PROPERTY(QStringList Lines READ Lines WRITE SetLines)
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
    Q_PROPERTY(bool WordWrap READ WordWrap WRITE SetWordWrap)
public:
    explicit TMemo(QWidget* parent = nullptr);

    QString Text() const { return toPlainText(); }
    void SetText(const QString& value) { setPlainText(value); }
    QStringList Lines() const;
    void SetLines(const QStringList& value) { setPlainText(value.join('\n')); }
    bool ReadOnly() const { return isReadOnly(); }
    void SetReadOnly(bool value) { setReadOnly(value); }
    bool WordWrap() const { return lineWrapMode() != QPlainTextEdit::NoWrap; }
    void SetWordWrap(bool value);

protected:
    TColor DefaultColor() const override { return clWindow; }
    QPalette::ColorRole ColorRole() const override { return QPalette::Base; }
};

enum TComboBoxStyle { csDropDown, csSimple, csDropDownList };

class TComboBox : public TControlMixin<QComboBox> {
    Q_OBJECT
    CN_CONTROL_PROPERTIES
    Q_PROPERTY(QString Text READ Text WRITE SetText)
    Q_PROPERTY(QStringList Items READ Items WRITE SetItems)
    Q_PROPERTY(int ItemIndex READ ItemIndex WRITE SetItemIndex)
    Q_PROPERTY(int Style READ Style WRITE SetStyle)
public:
    explicit TComboBox(QWidget* parent = nullptr);

    QString Text() const { return currentText(); }
    void SetText(const QString& value);
    QStringList Items() const;
    void SetItems(const QStringList& value);
    // -1: none.
    int ItemIndex() const { return currentIndex(); }
    void SetItemIndex(int value) { setCurrentIndex(value); }
    // csDropDownList: choose only; the others let the user type.
    int Style() const { return FStyle; }
    void SetStyle(int value);

protected:
    TColor DefaultColor() const override { return clWindow; }
    // A drop-down list is drawn as a button: its colour is the button's.
    QPalette::ColorRole ColorRole() const override {
        return FStyle == csDropDownList ? QPalette::Button : QPalette::Base;
    }

private:
    int FStyle = csDropDown;
};

class TListBox : public TControlMixin<QListWidget> {
    Q_OBJECT
    CN_CONTROL_PROPERTIES
    Q_PROPERTY(QStringList Items READ Items WRITE SetItems)
    Q_PROPERTY(int ItemIndex READ ItemIndex WRITE SetItemIndex)
    Q_PROPERTY(bool Sorted READ Sorted WRITE SetSorted)
public:
    explicit TListBox(QWidget* parent = nullptr);

    QStringList Items() const;
    void SetItems(const QStringList& value);
    int Count() const { return count(); }
    int ItemIndex() const { return currentRow(); }
    void SetItemIndex(int value) { setCurrentRow(value); }
    bool Sorted() const { return isSortingEnabled(); }
    void SetSorted(bool value);
    // The window text, which the items do not fill (empty unless set).
    QString Text() const { return FText; }
    void SetText(const QString& value) { FText = value; }

protected:
    TColor DefaultColor() const override { return clWindow; }
    QPalette::ColorRole ColorRole() const override { return QPalette::Base; }
    // Shows whole rows only: a list taller than its rows fit leaves the
    // remainder blank below them rather than cutting the last row shown.
    void updateGeometries() override;

private:
    QString FText;
};

// A list box whose items carry check boxes.
class TCheckListBox : public TListBox {
    Q_OBJECT
public:
    explicit TCheckListBox(QWidget* parent = nullptr);

    bool Checked(int index) const;
    void SetChecked(int index, bool value);
    // New items come checkable.
    void AddItem(const QString& text);
};

enum TCheckBoxState { cbUnchecked, cbChecked, cbGrayed };

class TCheckBox : public TControlMixin<QCheckBox> {
    Q_OBJECT
    CN_CONTROL_PROPERTIES
    CN_CAPTION_PROPERTY
    Q_PROPERTY(bool Checked READ Checked WRITE SetChecked)
    Q_PROPERTY(int State READ State WRITE SetState)
    Q_PROPERTY(bool AllowGrayed READ AllowGrayed WRITE SetAllowGrayed)
public:
    explicit TCheckBox(QWidget* parent = nullptr);

    QString Caption() const { return text(); }
    void SetCaption(const QString& value) { setText(value); }
    bool Checked() const { return checkState() == Qt::Checked; }
    void SetChecked(bool value) { setCheckState(value ? Qt::Checked : Qt::Unchecked); }
    int State() const;
    void SetState(int value);
    bool AllowGrayed() const { return isTristate(); }
    void SetAllowGrayed(bool value) { setTristate(value); }
};

class TRadioButton : public TControlMixin<QRadioButton> {
    Q_OBJECT
    CN_CONTROL_PROPERTIES
    CN_CAPTION_PROPERTY
    Q_PROPERTY(bool Checked READ Checked WRITE SetChecked)
public:
    explicit TRadioButton(QWidget* parent = nullptr);

    QString Caption() const { return text(); }
    void SetCaption(const QString& value) { setText(value); }
    bool Checked() const { return isChecked(); }
    void SetChecked(bool value) { setChecked(value); }
};

class TGroupBox : public TControlMixin<QGroupBox> {
    Q_OBJECT
    CN_CONTROL_PROPERTIES
    CN_CAPTION_PROPERTY
public:
    explicit TGroupBox(QWidget* parent = nullptr);

    QString Caption() const { return title(); }
    void SetCaption(const QString& value) { setTitle(value); }
};

// A push button. A ModalResult other than mrNone closes its modal form with
// that result when clicked (the form publishes "ModalResult").
class TButton : public TControlMixin<QPushButton> {
    Q_OBJECT
    CN_CONTROL_PROPERTIES
    CN_CAPTION_PROPERTY
    Q_PROPERTY(int ModalResult READ ModalResult WRITE SetModalResult)
    Q_PROPERTY(bool Default READ Default WRITE SetDefault)
    Q_PROPERTY(bool Cancel READ Cancel WRITE SetCancel)
public:
    explicit TButton(QWidget* parent = nullptr);

    QString Caption() const { return text(); }
    void SetCaption(const QString& value) { setText(value); }
    int ModalResult() const { return FModalResult; }
    void SetModalResult(int value) { FModalResult = value; }
    bool Default() const { return isDefault(); }
    void SetDefault(bool value) { setDefault(value); }
    // Esc presses a Cancel button (the form asks Cancel()).
    bool Cancel() const { return FCancel; }
    void SetCancel(bool value) { FCancel = value; }

    // The click as the program runs it: the click signal, then the modal result.
    virtual void Click();

    // The action the button follows and executes (LinkAction); null for none.
    TAction* Action() const { return LinkedAction(this); }
    void SetAction(TAction* action) { LinkAction(this, action); }

private:
    int FModalResult = 0;
    bool FCancel = false;
};

// Where a button's glyph sits beside its caption.
enum TButtonLayout { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };

// A button with a glyph.
class TBitBtn : public TButton {
    Q_OBJECT
public:
    explicit TBitBtn(QWidget* parent = nullptr);
};

// A flat tool button; buttons of one GroupIndex (other than 0) act as a radio group.
class TSpeedButton : public TControlMixin<QToolButton> {
    Q_OBJECT
    CN_CONTROL_PROPERTIES
    CN_CAPTION_PROPERTY
    Q_PROPERTY(bool Flat READ Flat WRITE SetFlat)
    Q_PROPERTY(bool Down READ Down WRITE SetDown)
    Q_PROPERTY(int GroupIndex READ GroupIndex WRITE SetGroupIndex)
    Q_PROPERTY(bool AllowAllUp READ AllowAllUp WRITE SetAllowAllUp)
public:
    explicit TSpeedButton(QWidget* parent = nullptr);

    QString Caption() const { return text(); }
    void SetCaption(const QString& value) { setText(value); }
    bool Flat() const { return autoRaise(); }
    void SetFlat(bool value) { setAutoRaise(value); }
    bool Down() const { return isChecked(); }
    void SetDown(bool value);
    int GroupIndex() const { return FGroupIndex; }
    void SetGroupIndex(int value);
    bool AllowAllUp() const { return FAllowAllUp; }
    void SetAllowAllUp(bool value) { FAllowAllUp = value; }

    TAction* Action() const { return LinkedAction(this); }
    void SetAction(TAction* action) { LinkAction(this, action); }

protected:
    void nextCheckState() override;

private:
    int FGroupIndex = 0;
    bool FAllowAllUp = false;
};

// A label of its own window: the boxes of values in the program's frames, which
// take their text from the model by their names. It does not size itself, shows
// its text as plain text and centres it.
class TStaticText : public TLabel {
    Q_OBJECT
public:
    explicit TStaticText(QWidget* parent = nullptr);
};
