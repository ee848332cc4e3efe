#pragma once

// Further named controls: panels, images, splitters, radio groups, colour
// boxes, scroll boxes, the mask and spin edits, and the timer component.

#include "platform/ui/Controls.h"

#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QPixmap>
#include <QScrollArea>
#include <QSpinBox>
#include <QStringList>
#include <QTimer>

#include <functional>

class QRadioButton;

enum TBevelCut { bvNone, bvLowered, bvRaised, bvSpace };
enum TBorderStyle { bsNone, bsSingle };

// A container with a caption in its middle and an outer and inner bevel.
class TPanel : public TControlMixin<QFrame> {
    Q_OBJECT
    CN_CONTROL_PROPERTIES
    CN_CAPTION_PROPERTY
    Q_PROPERTY(int BevelInner READ BevelInner WRITE SetBevelInner)
    Q_PROPERTY(int BevelOuter READ BevelOuter WRITE SetBevelOuter)
    Q_PROPERTY(int BevelWidth READ BevelWidth WRITE SetBevelWidth)
    Q_PROPERTY(int BorderStyle READ BorderStyle WRITE SetBorderStyle)
    Q_PROPERTY(bool ParentBackground READ ParentBackground WRITE SetParentBackground)
public:
    explicit TPanel(QWidget* parent = nullptr);

    QString Caption() const { return FCaption; }
    void SetCaption(const QString& value);
    int BevelInner() const { return FBevelInner; }
    virtual void SetBevelInner(int value);
    int BevelOuter() const { return FBevelOuter; }
    virtual void SetBevelOuter(int value);
    int BevelWidth() const { return FBevelWidth; }
    void SetBevelWidth(int value);
    int BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(int value);
    bool ParentBackground() const { return !autoFillBackground(); }
    void SetParentBackground(bool value) { setAutoFillBackground(!value); }

    // The client rectangle less the bevels and border.
    QRect AlignClientRect() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString FCaption;
    int FBevelInner = bvNone;
    int FBevelOuter = bvRaised;
    int FBevelWidth = 1;
    int FBorderStyle = bsNone;
    int BorderWidth() const;
    void UpdateFrame();
};

// A picture, drawn at the top left, centred, or stretched (proportionally or not).
class TImage : public TControlMixin<QLabel> {
    Q_OBJECT
    CN_CONTROL_PROPERTIES
    Q_PROPERTY(QPixmap Picture READ Picture WRITE SetPicture)
    Q_PROPERTY(bool Stretch READ Stretch WRITE SetStretch)
    Q_PROPERTY(bool Center READ Center WRITE SetCenter)
    Q_PROPERTY(bool Proportional READ Proportional WRITE SetProportional)
    Q_PROPERTY(bool Transparent READ Transparent WRITE SetTransparent)
public:
    explicit TImage(QWidget* parent = nullptr);

    const QPixmap& Picture() const { return FPicture; }
    void SetPicture(const QPixmap& value);
    bool Stretch() const { return FStretch; }
    void SetStretch(bool value);
    bool Center() const { return FCenter; }
    void SetCenter(bool value);
    bool Proportional() const { return FProportional; }
    void SetProportional(bool value);
    bool Transparent() const { return !autoFillBackground(); }
    void SetTransparent(bool value) { setAutoFillBackground(!value); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap FPicture;
    bool FStretch = false;
    bool FCenter = false;
    bool FProportional = false;
};

// A bar between aligned controls: dragging it resizes the control it is
// aligned against (the neighbour on its aligned side), never below MinSize.
class TSplitter : public TControlMixin<QFrame> {
    Q_OBJECT
    CN_CONTROL_PROPERTIES
    Q_PROPERTY(int MinSize READ MinSize WRITE SetMinSize)
    Q_PROPERTY(bool AutoSnap READ AutoSnap WRITE SetAutoSnap)
public:
    explicit TSplitter(QWidget* parent = nullptr);

    int MinSize() const { return FMinSize; }
    void SetMinSize(int value) { FMinSize = value; }
    bool AutoSnap() const { return FAutoSnap; }
    void SetAutoSnap(bool value) { FAutoSnap = value; }

    // The control resized by dragging: the nearest visible sibling with the
    // same alignment placed just before the splitter on its side.
    QWidget* ResizeControl() const;
    // Asks for a new size of the resized control; returns whether it is
    // taken. AutoSnap closes it (size 0) below MinSize; otherwise a size
    // below MinSize is refused.
    virtual bool CanResize(int& newSize);
    // Applies a new size of the resized control (when CanResize agrees).
    void ResizeTo(int newSize);

    std::function<void(TSplitter*)> OnMoved;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void BoundsChanged() override;

private:
    int FMinSize = 30;
    bool FAutoSnap = true;
    QPoint FDownPos;
    int FDownSize = -1;
    int ControlSize(QWidget* control) const;
    void UpdateCursor();
};

// A group box of radio buttons made from Items, in Columns columns.
class TRadioGroup : public TControlMixin<QGroupBox> {
    Q_OBJECT
    CN_CONTROL_PROPERTIES
    CN_CAPTION_PROPERTY
    Q_PROPERTY(QStringList Items READ Items WRITE SetItems)
    Q_PROPERTY(int ItemIndex READ ItemIndex WRITE SetItemIndex)
    Q_PROPERTY(int Columns READ Columns WRITE SetColumns)
public:
    explicit TRadioGroup(QWidget* parent = nullptr);

    QString Caption() const { return title(); }
    void SetCaption(const QString& value) { setTitle(value); }
    QStringList Items() const { return FItems; }
    void SetItems(const QStringList& value);
    // -1: none chosen.
    int ItemIndex() const { return FItemIndex; }
    void SetItemIndex(int value);
    int Columns() const { return FColumns; }
    void SetColumns(int value);
    QRadioButton* Button(int index) const;

    std::function<void(TRadioGroup*)> OnClick;

protected:
    void BoundsChanged() override;

private:
    QStringList FItems;
    QList<QRadioButton*> FButtons;
    int FItemIndex = -1;
    int FColumns = 1;
    void ArrangeButtons();
};

// A list of colours with their names; Selected is the chosen colour.
class TColorBox : public TControlMixin<QComboBox> {
    Q_OBJECT
    CN_CONTROL_PROPERTIES
    Q_PROPERTY(int Selected READ Selected WRITE SetSelected)
public:
    explicit TColorBox(QWidget* parent = nullptr);

    void AddColor(TColor color, const QString& name);
    TColor ColorAt(int index) const;
    int Count() const { return count(); }
    // clBlack when nothing is chosen; a colour not in the list is added with its hex name.
    TColor Selected() const;
    void SetSelected(TColor value);

protected:
    TColor DefaultColor() const override { return clWindow; }
    QPalette::ColorRole ColorRole() const override { return QPalette::Base; }
};

// A scrolling container: controls go on Content().
class TScrollBox : public TControlMixin<QScrollArea> {
    Q_OBJECT
    CN_CONTROL_PROPERTIES
public:
    explicit TScrollBox(QWidget* parent = nullptr);
    QWidget* Content() const { return widget(); }
};

// A single-line edit under an edit mask of the designed syntax.
class TMaskEdit : public TControlMixin<QLineEdit> {
    Q_OBJECT
    CN_CONTROL_PROPERTIES
    Q_PROPERTY(QString EditMask READ EditMask WRITE SetEditMask)
    Q_PROPERTY(QString Text READ Text WRITE SetText)
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
public:
    explicit TMaskEdit(QWidget* parent = nullptr);

    const QString& EditMask() const { return FEditMask; }
    void SetEditMask(const QString& value);
    // The value: with the mask's literals when the mask keeps them, without otherwise.
    QString Text() const;
    void SetText(const QString& value);
    // What the edit shows, literals and blanks included.
    QString EditText() const { return displayText(); }
    bool ReadOnly() const { return isReadOnly(); }
    void SetReadOnly(bool value) { setReadOnly(value); }

protected:
    TColor DefaultColor() const override { return clWindow; }
    QPalette::ColorRole ColorRole() const override { return QPalette::Base; }

private:
    QString FEditMask;
};

// The characters typed into a Qt input mask's display text, literals and
// blanks left out.
QString MaskedInputCharacters(const QString& qtInputMask, const QString& displayText);

class TSpinEdit : public TControlMixin<QSpinBox> {
    Q_OBJECT
    CN_CONTROL_PROPERTIES
    Q_PROPERTY(int Value READ Value WRITE SetValue)
    Q_PROPERTY(int MinValue READ MinValue WRITE SetMinValue)
    Q_PROPERTY(int MaxValue READ MaxValue WRITE SetMaxValue)
    Q_PROPERTY(int Increment READ Increment WRITE SetIncrement)
    Q_PROPERTY(QString Text READ Text)
public:
    explicit TSpinEdit(QWidget* parent = nullptr);

    int Value() const { return value(); }
    void SetValue(int v) { setValue(v); }
    // Both 0: no limits.
    int MinValue() const { return FMinValue; }
    void SetMinValue(int v);
    int MaxValue() const { return FMaxValue; }
    void SetMaxValue(int v);
    int Increment() const { return singleStep(); }
    void SetIncrement(int v) { setSingleStep(v); }
    QString Text() const { return text(); }

protected:
    TColor DefaultColor() const override { return clWindow; }
    QPalette::ColorRole ColorRole() const override { return QPalette::Base; }

private:
    int FMinValue = 0;
    int FMaxValue = 0;
    void ApplyRange();
};

// The timer component: OnTimer every Interval milliseconds while Enabled.
class TTimer : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)
    Q_PROPERTY(int Interval READ Interval WRITE SetInterval)
public:
    explicit TTimer(QObject* owner = nullptr);

    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool value);
    int Interval() const { return FInterval; }
    void SetInterval(int value);
    // Milliseconds to the next tick while it runs, -1 when it does not.
    int RemainingTime() const { return FTimer.remainingTime(); }

    // The timer runs only with a handler, as designed.
    const std::function<void(TTimer*)>& OnTimer() const { return FOnTimer; }
    void SetOnTimer(std::function<void(TTimer*)> handler);

private:
    std::function<void(TTimer*)> FOnTimer;
    QTimer FTimer;
    bool FEnabled = true;
    int FInterval = 1000;
    void Update();
};
