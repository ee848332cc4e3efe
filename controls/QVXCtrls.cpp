/*
 * Implements the wrapped standard controls. The bound members' constructors end with
 * InitBoundControl. The list box turns its items into ";"-joined text and back, and sends item
 * painting through a delegate to an optional owner-draw handler. The check box sizes itself to its
 * caption after each caption, alignment, font, parent or load change. Buttons take their look from
 * one program-wide registered default. The rules are kept in plain functions over strings and
 * numbers (SplitDelimitedItems, CheckBoxAutoSizeBounds, ChooseStyledLook), which the widget
 * methods call.
 */
#include "controls/QVXCtrls.h"

#include <QFontInfo>
#include <QPainter>
#include <QScopedValueRollback>
#include <QStyledItemDelegate>

TQVXEdit::TQVXEdit(QWidget* parent) : TQVXBoundControl(parent) {
    InitBoundControl();
}

TQVXComboBox::TQVXComboBox(QWidget* parent) : TQVXBoundControl(parent) {
    InitBoundControl();
}

// ---------------------------------------------------------------------------

QStringList SplitDelimitedItems(const QString& text) {
    QStringList items;
    QString rest = text;
    // Each ";" closes an item, so "a;;b;" gives "a", "", "b". The text after the last ";" is added
    // only when not empty, and "" gives no items.
    for (qsizetype p = rest.indexOf(QLatin1Char(';')); p >= 0; p = rest.indexOf(QLatin1Char(';'))) {
        items << rest.left(p);
        rest = rest.mid(p + 1);
    }
    if (!rest.isEmpty())
        items << rest;
    return items;
}

QString JoinDelimitedItems(const QStringList& items) {
    QString result;
    for (const QString& item : items) {
        // The separator goes in only once the result holds text, so ["", "a"] joins to "a" while
        // ["a", "", "b"] joins to "a;;b".
        if (!result.isEmpty())
            result += QLatin1Char(';');
        result += item;
    }
    return result;
}

// Hands the painting of each item to the list box's OnDrawItem when one is set.
class TQVXListBoxDelegate : public QStyledItemDelegate {
public:
    explicit TQVXListBoxDelegate(TQVXListBox* list) : QStyledItemDelegate(list), FList(list) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        // The handler is looked up on every paint, so setting or clearing it takes effect without
        // a new delegate.
        if (FList->FOnDrawItem)
            FList->FOnDrawItem(FList, painter, index.row(), option.rect, option.state);
        else
            QStyledItemDelegate::paint(painter, option, index);
    }

private:
    TQVXListBox* FList;
};

TQVXListBox::TQVXListBox(QWidget* parent) : TQVXBoundControl(parent) {
    // The delegate is parented to the list box, which therefore owns and deletes it.
    setItemDelegate(new TQVXListBoxDelegate(this));
    InitBoundControl();
}

QString TQVXListBox::TextDelimited() const {
    return JoinDelimitedItems(Items());
}

void TQVXListBox::SetTextDelimited(const QString& value) {
    SetItems(SplitDelimitedItems(value));
}

void TQVXListBox::SetOnDrawItem(TDrawItemEvent handler) {
    FOnDrawItem = std::move(handler);
    // Repaints the visible items so the new handler shows at once.
    viewport()->update();
}

namespace {

// Sets a handler aside for a scope and puts it back on every way out.
class THandlerAside {
public:
    // Moves the handler into FSaved and empties the list box's member. The destructor moves it
    // back, also when painting throws.
    explicit THandlerAside(TQVXListBox::TDrawItemEvent& handler)
        : FHandler(handler), FSaved(std::move(handler)) {
        FHandler = nullptr;
    }
    ~THandlerAside() { FHandler = std::move(FSaved); }
    THandlerAside(const THandlerAside&) = delete;
    THandlerAside& operator=(const THandlerAside&) = delete;

private:
    TQVXListBox::TDrawItemEvent& FHandler;
    TQVXListBox::TDrawItemEvent FSaved;
};

} // namespace

void TQVXListBox::DefaultDrawItem(QPainter* painter, int index, const QRect& rect,
                                  QStyle::State state) {
    // A null painter or an index outside 0..count()-1 draws nothing.
    if (!painter || index < 0 || index >= count())
        return;
    // With the handler still set, the delegate would hand the item back to it, and a handler that
    // calls DefaultDrawItem would recurse without end.
    THandlerAside aside(FOnDrawItem);
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.rect = rect;
    option.state = state;
    itemDelegate()->paint(painter, option, model()->index(index, 0));
}

// ---------------------------------------------------------------------------

TQVXLabel::TQVXLabel(QWidget* parent) : TLabel(parent) {
    SetTransparent(true);
}

// ---------------------------------------------------------------------------

QRect CheckBoxAutoSizeBounds(int oldLeft, int top, int oldWidth, int textRight, int textBottom,
                             int fontHeight, bool textOnTheLeft) {
    // Worked case: fontHeight -13 gives extra 26, and textRight 60 gives width 86. With the text
    // on the left, oldLeft 100 and oldWidth 120 give left 134, so the right edge stays at 220.
    const int extra = 2 * (fontHeight < 0 ? -fontHeight : fontHeight);
    const int width = textRight + extra;
    // Text on the left: the box, on the right, stays where it was.
    const int left = textOnTheLeft ? oldLeft + oldWidth - width : oldLeft;
    return QRect(left, top, width, textBottom);
}

TQVXCheckBox::TQVXCheckBox(QWidget* parent) : TCheckBox(parent) {
    SetTransparent(true);
}

void TQVXCheckBox::SetCaption(const QString& value) {
    TCheckBox::SetCaption(value);
    AdjustBounds();
}

void TQVXCheckBox::SetAutoSize(bool value) {
    FAutoSize = value;
    AdjustBounds();
}

void TQVXCheckBox::SetAlignment(int value) {
    FAlignment = value;
    // Putting the text left of the box is done by mirroring the layout direction.
    setLayoutDirection(value == taLeftJustify ? Qt::RightToLeft : Qt::LeftToRight);
    AdjustBounds();
}

void TQVXCheckBox::AdjustBounds() {
    // A call made while SetBounds below is running returns at once. The rollback clears the flag
    // on every way out.
    if (!FAutoSize || !parentWidget() || FAdjusting)
        return;
    const QScopedValueRollback<bool> adjusting(FAdjusting, true);
    const QRect text = CalcCaptionRect(rect(), this->text(), font());
    // Fonts of the designed platform keep their pixel height negative.
    const int fontHeight = -QFontInfo(font()).pixelSize();
    const QRect r =
        CheckBoxAutoSizeBounds(Left(), Top(), Width(), text.x() + text.width(),
                               text.y() + text.height(), fontHeight, FAlignment == taLeftJustify);
    SetBounds(r.x(), r.y(), r.width(), r.height());
}

// The form's controls are final now (captions translated, fonts scaled).
void TQVXCheckBox::Loaded() {
    TCheckBox::Loaded();
    AdjustBounds();
}

void TQVXCheckBox::FontChanged() {
    TCheckBox::FontChanged();
    AdjustBounds();
}

void TQVXCheckBox::ParentChanged() {
    TCheckBox::ParentChanged();
    AdjustBounds();
}

// ---------------------------------------------------------------------------

TQVXGroupBox::TQVXGroupBox(QWidget* parent) : TGroupBox(parent) {
    SetParentBackground(false);
}

void TQVXGroupBox::BoundsChanged() {
    TGroupBox::BoundsChanged();
    // The handler runs only when one is set, and only after the base class has handled the change.
    if (OnResize)
        OnResize(this);
}

// ---------------------------------------------------------------------------

namespace {

// The default appearance that CreateStyled hands to plain buttons; none until
// the program registers one.
std::optional<TStyledLook>& DefaultAppearance() {
    // One value for the whole program, made on first use and shared by all buttons.
    static std::optional<TStyledLook> value;
    return value;
}

} // namespace

TStyledLook ChooseStyledLook(const std::optional<TStyledLook>& registered, const QString& family,
                             const QString& styleClass, const QString& appearance,
                             bool& usingDefault) {
    // All three strings must match exactly and a default must be registered. "Classic", "Windows",
    // "Flat" therefore keeps the look asked for.
    usingDefault = registered && family == QLatin1String("Classic") &&
                   styleClass == QLatin1String("Windows") && appearance == QLatin1String("Normal");
    return usingDefault ? *registered : TStyledLook{family, styleClass, appearance};
}

TQVXButton::TQVXButton(QWidget* owner) : TButton(owner) {}

TQVXButton* TQVXButton::CreateStyled(QWidget* owner, const QString& family,
                                     const QString& styleClass, const QString& appearance) {
    auto* button = new TQVXButton(owner);
    const TStyledLook look = ChooseStyledLook(DefaultAppearance(), family, styleClass, appearance,
                                              button->FUsingDefaultAppearance);
    button->FStyleFamily = look.Family;
    button->FStyleClass = look.Class;
    button->FStyleAppearance = look.Appearance;
    return button;
}

void TQVXButton::RegisterDefaultAppearance(const QString& family, const QString& styleClass,
                                           const QString& appearance) {
    // Only buttons created after this call get the new default. Existing buttons keep their
    // fields.
    DefaultAppearance() = TStyledLook{family, styleClass, appearance};
}

void TQVXButton::ResetDefaultAppearance() {
    DefaultAppearance().reset();
}
