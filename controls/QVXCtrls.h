#pragma once

// The library's wrappers of the standard controls: the bound-label family (one
// template over any widget base, so that every member keeps its caption the
// same way), the edit, combo and list boxes, and the label, check box, group box
// and button that follow the library's look.

#include "controls/QVXTypes.h"

#include "platform/ui/StdCtrls.h"

#include <QFocusEvent>
#include <QPointer>
#include <QStyle>

#include <functional>
#include <optional>

// ---------------------------------------------------------------------------
// Bound-label family

// What sets one member of the family apart from another.
enum TBoundControlFlag : unsigned {
    bcRoom = 1, // makes room for its label when it fills its parent
    bcFont = 2, // a font change sets the bounds again, so the label is placed anew
};

// The family: a named control that owns a TQVXBoundLabel and keeps it beside
// itself through bounds, parent, visibility and font changes (also when a Qt
// layout or the parent's alignment moves it), and colours its background while
// it has the focus. Concrete members declare Q_OBJECT with
// QVX_BOUND_PROPERTIES and end their constructor with InitBoundControl().
template <class TBase, unsigned Flags> class TQVXBoundControl : public TBase {
public:
    explicit TQVXBoundControl(QWidget* parent = nullptr) : TBase(parent) {
        FBoundLabel = new TQVXBoundLabel(this);
    }

    TQVXBoundLabel* BoundLabel() const { return FBoundLabel; }

    QString BoundCaption() const { return FBoundCaption; }
    virtual void SetBoundCaption(const QString& value) {
        SetBoundLabelCaption(value, FBoundLabel, this);
        FBoundCaption = value;
    }

    TColor OriginalColor() const { return FOriginalColor; }
    void SetOriginalColor(TColor value) { FOriginalColor = value; }

    // Makes room for the label (members marked for it), applies the bounds and
    // places the label.
    void SetBounds(int left, int top, int width, int height) override {
        if constexpr ((Flags & bcRoom) != 0)
            AdjustBoundsForLabel(left, top, width, height, this, FBoundLabel);
        TBase::SetBounds(left, top, width, height);
        PlaceBoundLabel(FBoundLabel, this);
    }

    // Every show and hide, also those Qt makes on its own (a control moved to
    // another parent).
    void setVisible(bool visible) override {
        TBase::setVisible(visible);
        if (FBoundLabel && this->parentWidget())
            FBoundLabel->setVisible(visible);
    }

protected:
    // The label asks the control's class for its font, which is known only once
    // the most-derived constructor runs: hence this last step of each member.
    void InitBoundControl() {
        FConstructed = true;
        FOriginalColor = this->Color();
        if (this->parentWidget())
            ParentChanged();
    }

    void BoundsChanged() override {
        TBase::BoundsChanged();
        PlaceBoundLabel(FBoundLabel, this);
    }
    void ParentChanged() override {
        TBase::ParentChanged();
        if (!FConstructed)
            return;
        AttachBoundLabel(FBoundLabel, this->parentWidget(), this);
        PlaceBoundLabel(FBoundLabel, this);
    }
    void FontChanged() override {
        TBase::FontChanged();
        if (!FConstructed)
            return;
        if (FBoundLabel && this->parentWidget())
            FBoundLabel->setFont(GetEditControlFont(this));
        if constexpr ((Flags & bcFont) != 0)
            SetBounds(this->x(), this->y(), this->width(), this->height());
        else
            PlaceBoundLabel(FBoundLabel, this);
    }

    void focusInEvent(QFocusEvent* event) override {
        TBase::focusInEvent(event);
        BoundControlEnter(this, FBoundLabel);
        FollowFocusColor(true);
    }
    void focusOutEvent(QFocusEvent* event) override {
        TBase::focusOutEvent(event);
        FollowFocusColor(false);
        BoundControlExit(this, FBoundLabel);
    }

private:
    // While the control holds the focus colour, a new theme gives it the new
    // theme's focus colour (a colour the program set meanwhile stays).
    void FollowFocusColor(bool focused) {
        QObject::disconnect(FFocusColorFollow);
        FFocusColor.reset();
        if (!focused || !IsFocusColoredControl(this))
            return;
        FFocusColor = this->Color();
        FFocusColorFollow = QObject::connect(&TStyleNotifier::Instance(),
                                             &TStyleNotifier::StyleChanged, this, [this] {
                                                 if (!FFocusColor || this->Color() != *FFocusColor)
                                                     return;
                                                 FFocusColor = StyledColor(clInfoBk);
                                                 this->SetColor(*FFocusColor);
                                             });
    }

    QPointer<TQVXBoundLabel> FBoundLabel;
    std::optional<TColor> FFocusColor;
    QMetaObject::Connection FFocusColorFollow;
    QString FBoundCaption;
    TColor FOriginalColor = clWindow;
    bool FConstructed = false;
};

// The Q_PROPERTYs every member of the family publishes.
#define QVX_BOUND_PROPERTIES                                                                       \
    Q_PROPERTY(TQVXBoundLabel* BoundLabel READ BoundLabel)                                         \
    Q_PROPERTY(QString BoundCaption READ BoundCaption WRITE SetBoundCaption)

class TQVXEdit : public TQVXBoundControl<TEdit, bcRoom> {
    Q_OBJECT
    QVX_BOUND_PROPERTIES
    Q_PROPERTY(bool IsEmpty READ IsEmpty)
    Q_PROPERTY(int OriginalColor READ OriginalColor WRITE SetOriginalColor)

public:
    explicit TQVXEdit(QWidget* parent = nullptr);
    virtual bool GetIsEmpty() const { return Text().isEmpty(); }
    bool IsEmpty() const { return GetIsEmpty(); }
};

class TQVXComboBox : public TQVXBoundControl<TComboBox, bcRoom | bcFont> {
    Q_OBJECT
    QVX_BOUND_PROPERTIES
    Q_PROPERTY(bool IsEmpty READ IsEmpty)

public:
    explicit TQVXComboBox(QWidget* parent = nullptr);
    bool IsEmpty() const { return Text().isEmpty(); }
};

class TQVXListBox : public TQVXBoundControl<TListBox, bcRoom | bcFont> {
    Q_OBJECT
    QVX_BOUND_PROPERTIES
    Q_PROPERTY(bool IsEmpty READ IsEmpty)
    Q_PROPERTY(QString TextDelimited READ TextDelimited WRITE SetTextDelimited)

public:
    explicit TQVXListBox(QWidget* parent = nullptr);

    // The list box's own text, which its items do not fill.
    bool IsEmpty() const { return Text().isEmpty(); }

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

// A label that lets its parent show through (Transparent, default true).
class TQVXLabel : public TLabel {
    Q_OBJECT

public:
    explicit TQVXLabel(QWidget* parent = nullptr);
};

class TQVXCheckBox : public TCheckBox {
    Q_OBJECT
    CN_CAPTION_PROPERTY
    Q_PROPERTY(bool AutoSize READ AutoSize WRITE SetAutoSize)
    Q_PROPERTY(bool Transparent READ Transparent WRITE SetTransparent)
    Q_PROPERTY(int Alignment READ Alignment WRITE SetAlignment)

public:
    explicit TQVXCheckBox(QWidget* parent = nullptr);

    void SetCaption(const QString& value);
    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool value);
    // While transparent the box paints no background of its own.
    bool Transparent() const { return !autoFillBackground(); }
    void SetTransparent(bool value) { setAutoFillBackground(!value); }
    // taLeftJustify puts the text left of the box; taRightJustify (default) right.
    int Alignment() const { return FAlignment; }
    void SetAlignment(int value);

    // Sizes the box to its caption (only with a parent and AutoSize on).
    void AdjustBounds();

protected:
    void FontChanged() override;
    void ParentChanged() override;
    void Loaded() override;

private:
    bool FAutoSize = true;
    int FAlignment = taRightJustify;
    bool FAdjusting = false;
};

// The check-box auto-size rule on plain numbers: the new bounds of a box at
// oldLeft/oldWidth whose caption measures textRight x textBottom in a font of
// fontHeight pixels (negative for point sizes, as fonts store it).
QRect CheckBoxAutoSizeBounds(int oldLeft, int top, int oldWidth, int textRight, int textBottom,
                             int fontHeight, bool textOnTheLeft);

class TQVXGroupBox : public TGroupBox {
    Q_OBJECT
    Q_PROPERTY(bool ParentBackground READ ParentBackground WRITE SetParentBackground)

public:
    explicit TQVXGroupBox(QWidget* parent = nullptr);
    bool ParentBackground() const { return !autoFillBackground(); }
    void SetParentBackground(bool value) { setAutoFillBackground(!value); }

    std::function<void(TQVXGroupBox*)> OnResize;

protected:
    void BoundsChanged() override;
};

// The look of a button of the styled-buttons kind.
struct TStyledLook {
    QString Family, Class, Appearance;
};

// The look CreateStyled gives: the registered default in place of exactly
// "Classic", "Windows", "Normal" (usingDefault set), else the look asked for.
TStyledLook ChooseStyledLook(const std::optional<TStyledLook>& registered, const QString& family,
                             const QString& styleClass, const QString& appearance,
                             bool& usingDefault);

// A button of the styled-buttons kind: family, class and appearance name its
// look. Forms create it through CreateStyled, which swaps the plain defaults
// for a registered default appearance.
class TQVXButton : public TButton {
    Q_OBJECT
    Q_PROPERTY(QString StyleFamily READ StyleFamily WRITE SetStyleFamily)
    Q_PROPERTY(QString StyleClass READ StyleClass WRITE SetStyleClass)
    Q_PROPERTY(QString StyleAppearance READ StyleAppearance WRITE SetStyleAppearance)

public:
    explicit TQVXButton(QWidget* owner = nullptr);

    // A button owned by owner with the given look, or with the registered default
    // when the look asked for is exactly "Classic", "Windows", "Normal".
    static TQVXButton* CreateStyled(QWidget* owner, const QString& family,
                                    const QString& styleClass, const QString& appearance);
    // Class-wide: the look CreateStyled gives in place of the plain one.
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
