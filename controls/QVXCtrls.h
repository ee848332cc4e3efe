#pragma once

// The library's wrappers of the standard controls: the bound-label family (one
// template over any widget base, so that every member keeps its caption the
// same way), the edit, combo and list boxes, and the label, check box, group box
// and button that follow the library's look.

#include "controls/QVXTypes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QStyledItemDelegate>

#include <functional>
#include <optional>

// ---------------------------------------------------------------------------
// Bound-label family

// What sets one member of the family apart from another.
enum TBoundControlFlag : unsigned {
    bcRoom = 1,  // makes room for its label when it fills its parent
    bcFont = 2,  // a font change places the label anew
    bcColor = 4, // OriginalColor published: the background changes with the focus
};

// The alignment value that makes a control fill its parent.
constexpr int QVXAlignClient = 5;

// Background colour of a widget in the program's colour form. The palette role
// follows the colour; a system colour is resolved again when the theme changes.
void ApplyControlColor(QWidget* widget, QPalette::ColorRole role, TColor color);

// The family: an input control that owns a TQVXBoundLabel, keeps it beside
// itself through bounds, parent, visibility and font changes (also when a Qt
// layout moves it), and colours its background while it has the focus.
// Concrete members declare Q_OBJECT and the designed Q_PROPERTYs themselves.
template <class TBase, unsigned Flags> class TQVXBoundControl : public TBase {
public:
    // Every member ends its constructor with InitBoundControl(): the label asks
    // the control's class for its font, which is known only once the most-derived
    // constructor runs.
    explicit TQVXBoundControl(QWidget* parent = nullptr) : TBase(parent) {
        FBoundLabel = new TQVXBoundLabel(this);
    }

    TQVXBoundLabel* BoundLabel() const { return FBoundLabel; }

    QString BoundCaption() const { return FBoundCaption; }
    virtual void SetBoundCaption(const QString& value) {
        SetBoundLabelCaption(value, FBoundLabel, this);
        FBoundCaption = value;
    }

    TColor Color() const { return FColor; }
    void SetColor(TColor value) {
        FColor = value;
        ApplyControlColor(this, BackgroundRole(), value);
    }
    TColor OriginalColor() const { return FOriginalColor; }
    void SetOriginalColor(TColor value) { FOriginalColor = value; }

    int Align() const { return FAlign; }
    void SetAlign(int value) {
        FAlign = value;
        Realign();
    }

    // Makes room for the label (members marked for it), applies the bounds and
    // places the label.
    virtual void SetBounds(int left, int top, int width, int height) {
        if constexpr ((Flags & bcRoom) != 0)
            AdjustBoundsForLabel(left, top, width, height, this, FBoundLabel);
        this->setGeometry(left, top, width, height);
        PlaceBoundLabel(FBoundLabel, this);
    }

protected:
    void InitBoundControl() {
        FConstructed = true;
        if (this->parentWidget())
            Attach();
    }

    // The palette role that holds the control's background.
    virtual QPalette::ColorRole BackgroundRole() const { return QPalette::Base; }

    void focusInEvent(QFocusEvent* event) override {
        TBase::focusInEvent(event);
        BoundControlEnter(this, FBoundLabel);
    }
    void focusOutEvent(QFocusEvent* event) override {
        TBase::focusOutEvent(event);
        BoundControlExit(this, FBoundLabel);
    }

    bool event(QEvent* event) override {
        const bool result = TBase::event(event);
        switch (event->type()) {
        case QEvent::ParentChange:
            if (FConstructed)
                Attach();
            break;
        case QEvent::Move:
        case QEvent::Resize:
            if (!FPlacing)
                PlaceBoundLabel(FBoundLabel, this);
            break;
        case QEvent::ShowToParent:
        case QEvent::HideToParent:
            if (FBoundLabel && this->parentWidget())
                FBoundLabel->setVisible(event->type() == QEvent::ShowToParent);
            break;
        case QEvent::FontChange:
            if (FConstructed)
                FontChanged();
            break;
        case QEvent::PaletteChange:
            if (IsSystemColor(FColor) && !FApplyingColor) {
                FApplyingColor = true;
                ApplyControlColor(this, BackgroundRole(), FColor);
                FApplyingColor = false;
            }
            break;
        default:
            break;
        }
        return result;
    }

    // A parent that the control fills: follow its size.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == this->parentWidget() && event->type() == QEvent::Resize)
            Realign();
        return TBase::eventFilter(watched, event);
    }

private:
    QPointer<TQVXBoundLabel> FBoundLabel;
    QPointer<QWidget> FWatchedParent;
    QString FBoundCaption;
    TColor FColor = clWindow;
    TColor FOriginalColor = clWindow;
    int FAlign = 0;
    bool FConstructed = false;
    bool FPlacing = false;
    bool FApplyingColor = false;

    void Attach() {
        QWidget* parent = this->parentWidget();
        if (FWatchedParent)
            FWatchedParent->removeEventFilter(this);
        FWatchedParent = parent;
        if (parent)
            parent->installEventFilter(this);
        AttachBoundLabel(FBoundLabel, parent, this);
        PlaceBoundLabel(FBoundLabel, this);
        Realign();
    }

    void Realign() {
        QWidget* parent = this->parentWidget();
        if (FAlign != QVXAlignClient || !parent)
            return;
        const QRect r = parent->contentsRect();
        SetBounds(r.x(), r.y(), r.width(), r.height());
    }

    void FontChanged() {
        if (FBoundLabel && this->parentWidget())
            FBoundLabel->setFont(GetEditControlFont(this));
        if constexpr ((Flags & bcFont) != 0) {
            // The bounds are set again so that the room and the label follow.
            if (FAlign == QVXAlignClient && this->parentWidget())
                Realign();
            else
                SetBounds(this->x(), this->y(), this->width(), this->height());
        } else {
            PlaceBoundLabel(FBoundLabel, this);
        }
    }
};

// The Q_PROPERTYs every member of the family publishes.
#define QVX_BOUND_PROPERTIES                                                                       \
    Q_PROPERTY(TQVXBoundLabel* BoundLabel READ BoundLabel)                                         \
    Q_PROPERTY(QString BoundCaption READ BoundCaption WRITE SetBoundCaption)                       \
    Q_PROPERTY(int Color READ Color WRITE SetColor)                                                \
    Q_PROPERTY(int Align READ Align WRITE SetAlign)

class TQVXEdit : public TQVXBoundControl<QLineEdit, bcRoom | bcColor> {
    Q_OBJECT
    QVX_BOUND_PROPERTIES
    Q_PROPERTY(bool IsEmpty READ IsEmpty)
    Q_PROPERTY(int OriginalColor READ OriginalColor WRITE SetOriginalColor)
    Q_PROPERTY(QString Text READ text WRITE setText)

public:
    explicit TQVXEdit(QWidget* parent = nullptr);
    virtual bool GetIsEmpty() const { return text().isEmpty(); }
    bool IsEmpty() const { return GetIsEmpty(); }
};

class TQVXComboBox : public TQVXBoundControl<QComboBox, bcRoom | bcFont> {
    Q_OBJECT
    QVX_BOUND_PROPERTIES
    Q_PROPERTY(bool IsEmpty READ IsEmpty)
    Q_PROPERTY(QString Text READ currentText)

public:
    explicit TQVXComboBox(QWidget* parent = nullptr);
    bool IsEmpty() const { return currentText().isEmpty(); }

protected:
    QPalette::ColorRole BackgroundRole() const override { return QPalette::Button; }
};

class TQVXListBox : public TQVXBoundControl<QListWidget, bcRoom | bcFont> {
    Q_OBJECT
    QVX_BOUND_PROPERTIES
    Q_PROPERTY(bool IsEmpty READ IsEmpty)
    Q_PROPERTY(QString TextDelimited READ TextDelimited WRITE SetTextDelimited)

public:
    explicit TQVXListBox(QWidget* parent = nullptr);

    // A list box's own text is not filled by its items, so it is empty.
    bool IsEmpty() const { return windowTitle().isEmpty(); }

    // The items joined by ";" (an empty first item vanishes, later empty items
    // leave ";;"); setting cuts the text at each ";" (a trailing ";" adds none).
    QString TextDelimited() const;
    void SetTextDelimited(const QString& value);

    // An owner-draw handler: paints the item of index in rect, or leaves it to
    // DefaultDrawItem.
    using TDrawItemEvent =
        std::function<void(TQVXListBox*, QPainter*, int, const QRect&, QStyle::State)>;
    void SetOnDrawItem(TDrawItemEvent handler);
    const TDrawItemEvent& OnDrawItem() const { return FOnDrawItem; }
    // Draws the item the default way, the handler set aside for the call.
    void DefaultDrawItem(QPainter* painter, int index, const QRect& rect, QStyle::State state);

private:
    TDrawItemEvent FOnDrawItem;
    friend class TQVXListBoxDelegate;
};

// The items of text split at ";" as TQVXListBox.TextDelimited does.
QStringList SplitDelimitedItems(const QString& text);
// The items joined by ";" as TQVXListBox.TextDelimited does.
QString JoinDelimitedItems(const QStringList& items);

// ---------------------------------------------------------------------------
// Plain controls

class TQVXLabel : public QLabel {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ text WRITE setText)
    Q_PROPERTY(bool Transparent READ Transparent WRITE SetTransparent)

public:
    explicit TQVXLabel(QWidget* parent = nullptr);
    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool value);

private:
    bool FTransparent = true;
};

class TQVXCheckBox : public QCheckBox {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ text WRITE SetCaption)
    Q_PROPERTY(bool AutoSize READ AutoSize WRITE SetAutoSize)
    Q_PROPERTY(bool Transparent READ Transparent WRITE SetTransparent)
    Q_PROPERTY(int Alignment READ Alignment WRITE SetAlignment)

public:
    explicit TQVXCheckBox(QWidget* parent = nullptr);

    void SetCaption(const QString& value);
    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool value);
    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool value);
    // taLeftJustify puts the text left of the box; taRightJustify (default) right.
    int Alignment() const { return FAlignment; }
    void SetAlignment(int value);

    // Sizes the box to its caption (only with a parent and AutoSize on).
    void AdjustBounds();

protected:
    void changeEvent(QEvent* event) override;

private:
    bool FAutoSize = true;
    bool FTransparent = true;
    int FAlignment = taRightJustify;
    bool FAdjusting = false;
};

// The check-box auto-size rule on plain numbers: the new bounds of a box at
// oldLeft/oldWidth whose caption measures textRight x textBottom in a font of
// fontHeight pixels (negative for point sizes, as fonts store it).
QRect CheckBoxAutoSizeBounds(int oldLeft, int top, int oldWidth, int textRight, int textBottom,
                             int fontHeight, bool textOnTheLeft);

class TQVXGroupBox : public QGroupBox {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ title WRITE setTitle)
    Q_PROPERTY(bool ParentBackground READ ParentBackground WRITE SetParentBackground)

public:
    explicit TQVXGroupBox(QWidget* parent = nullptr);
    bool ParentBackground() const { return !autoFillBackground(); }
    void SetParentBackground(bool value) { setAutoFillBackground(!value); }

    std::function<void(TQVXGroupBox*)> OnResize;

protected:
    void resizeEvent(QResizeEvent* event) override;
};

// A button of the styled-buttons kind: family, class and appearance name its
// look. Forms create it through CreateStyled, which swaps the plain defaults
// for a registered default appearance.
class TQVXButton : public QPushButton {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ text WRITE setText)
    Q_PROPERTY(QString StyleFamily READ StyleFamily WRITE SetStyleFamily)
    Q_PROPERTY(QString StyleClass READ StyleClass WRITE SetStyleClass)
    Q_PROPERTY(QString StyleAppearance READ StyleAppearance WRITE SetStyleAppearance)

public:
    explicit TQVXButton(QWidget* owner = nullptr);

    // A button owned by owner with the given look, or with the registered default
    // when the look asked for is exactly "Classic", "Windows", "Normal".
    static TQVXButton* CreateStyled(QWidget* owner, const QString& family,
                                    const QString& styleClass, const QString& appearance);
    static void RegisterDefaultAppearance(const QString& family, const QString& styleClass,
                                          const QString& appearance);
    // Forgets the registered default (tests).
    static void ResetDefaultAppearance();

    QString StyleFamily() const { return FStyleFamily; }
    void SetStyleFamily(const QString& value) { FStyleFamily = value; }
    QString StyleClass() const { return FStyleClass; }
    void SetStyleClass(const QString& value) { FStyleClass = value; }
    QString StyleAppearance() const { return FStyleAppearance; }
    void SetStyleAppearance(const QString& value) { FStyleAppearance = value; }
    bool UsingDefaultAppearance() const { return FUsingDefaultAppearance; }

private:
    QString FStyleFamily = QStringLiteral("Classic");
    QString FStyleClass = QStringLiteral("Windows");
    QString FStyleAppearance = QStringLiteral("Normal");
    bool FUsingDefaultAppearance = false;
};
