/*
 * Keeps a model of categories, the children of the FCategories collection object, each holding
 * items, and builds a column of widgets from it. Structural changes (captions, collapsing, adding
 * or deleting, sizes, options, colours, images) all end in Rebuild through StructureChanged.
 * Rebuild discards the whole content widget and makes a heading for every category and a
 * TCategoryButton for every item of each open category, storing that button in the item's FButton.
 * Changes to one item only restyle its own button through UpdateButton. QPointer guards cover
 * items, categories or the control being freed by code their clicks run.
 */
#include "platform/ui/CategoryButtons.h"

#include <QAbstractButton>
#include <QLinearGradient>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QStylePainter>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace {

// A category's heading: its caption in bold, cut to the width, with a chevron
// that says whether the category is open.
class TCategoryHeading : public QAbstractButton {
public:
    // The height is the bold font's line height plus 10 pixels. The Ignored horizontal policy lets
    // the column decide the width, so a long caption is elided rather than widening the scroll
    // area.
    TCategoryHeading(const QString& caption, bool collapsed, QWidget* parent)
        : QAbstractButton(parent), FCollapsed(collapsed) {
        setText(caption);
        QFont bold = font();
        bold.setBold(true);
        setFont(bold);
        setFixedHeight(fontMetrics().height() + 10);
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
    }
    // The width reported is nominal; with the Ignored policy the layout gives the heading the
    // column's width anyway.
    QSize sizeHint() const override { return {40, height()}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const QPalette& p = palette();
        painter.fillRect(rect(), p.color(QPalette::Button));
        painter.setPen(p.color(QPalette::Mid));
        painter.drawLine(rect().bottomLeft(), rect().bottomRight());
        const int arrow = 9;
        QStyleOption option;
        option.initFrom(this);
        // The chevron is a 9-pixel square 4 pixels from the left, centred vertically: with a
        // height of 26 it starts at y = (26 - 9) / 2 = 8.
        option.rect = QRect(4, (height() - arrow) / 2, arrow, arrow);
        style()->drawPrimitive(FCollapsed ? QStyle::PE_IndicatorArrowRight
                                          : QStyle::PE_IndicatorArrowDown,
                               &option, &painter, this);
        // The caption starts 18 pixels in (the arrow plus 9) and stops 4 pixels before the right
        // edge.
        const QRect textRect = rect().adjusted(arrow + 9, 0, -4, 0);
        painter.setPen(p.color(QPalette::ButtonText));
        painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
                         fontMetrics().elidedText(text(), Qt::ElideRight, textRect.width()));
    }

private:
    // There is no setter: a category's collapse triggers a rebuild, which makes a new heading with
    // the new state.
    bool FCollapsed;
};

// A button of the column: with its caption shown, the key of its action
// stands at its right edge, as a menu shows it, and the caption gives way.
class TCategoryButton : public QToolButton {
public:
    TCategoryButton(TButtonItem* item, QWidget* parent) : QToolButton(parent), FItem(item) {}

protected:
    void paintEvent(QPaintEvent* event) override {
        const QString key = FItem ? FItem->KeyText() : QString();
        // With no key, or with captions hidden, the stock painting is enough.
        if (key.isEmpty() || toolButtonStyle() == Qt::ToolButtonIconOnly) {
            QToolButton::paintEvent(event);
            return;
        }
        QStylePainter painter(this);
        QStyleOptionToolButton option;
        initStyleOption(&option);
        const int margin = fontMetrics().averageCharWidth();
        const int keyWidth = fontMetrics().horizontalAdvance(key) + 2 * margin;
        // The room the style leaves the caption: the button less its picture and the key.
        const int captionRoom = width() - option.iconSize.width() - 4 - 2 * margin - keyWidth;
        option.text =
            fontMetrics().elidedText(option.text, Qt::ElideRight, std::max(0, captionRoom));
        painter.drawComplexControl(QStyle::CC_ToolButton, option);
        // The key is right-aligned in the last keyWidth pixels, ending one margin short of the
        // edge.
        const QRect keyRect = rect().adjusted(width() - keyWidth, 0, -margin, 0);
        // The colour comes from the Disabled group on a disabled button, so the key dims together
        // with the caption.
        painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled,
                                       QPalette::PlaceholderText));
        painter.drawText(keyRect, Qt::AlignVCenter | Qt::AlignRight, key);
    }

private:
    // A QPointer, so a button still alive after its item is freed sees null and paints plainly.
    QPointer<TButtonItem> FItem;
};

} // namespace

// ---------------------------------------------------------------------------
// TButtonItem

TButtonItem::TButtonItem(TButtonCategory* category) : QObject(category) {}

QString TButtonItem::Caption() const {
    // Caption, Hint and Enabled prefer the action. The setters store the item's own value even
    // then, but that value is shown only while the item has no action.
    return FAction ? FAction->Caption() : FCaption;
}

void TButtonItem::SetCaption(const QString& value) {
    FCaption = value;
    Changed();
}

QString TButtonItem::Hint() const {
    return FAction ? FAction->Hint() : FHint;
}

void TButtonItem::SetHint(const QString& value) {
    FHint = value;
    Changed();
}

void TButtonItem::SetImageIndex(int value) {
    FImageIndex = value;
    Changed();
}

QString TButtonItem::KeyText() const {
    return FAction ? FAction->shortcut().toString(QKeySequence::NativeText) : QString();
}

bool TButtonItem::Enabled() const {
    return FAction ? FAction->Enabled() : FEnabled;
}

void TButtonItem::SetEnabled(bool value) {
    FEnabled = value;
    Changed();
}

// UpdateButton never links actions, so an existing button is relinked here at once; Changed then
// restyles it.
void TButtonItem::SetAction(TAction* value) {
    if (value == FAction)
        return;
    FAction = value;
    if (FButton)
        LinkAction(FButton, value);
    Changed();
}

TButtonCategory* TButtonItem::Category() const {
    // Items are always created with their category as QObject parent, which this cast relies on.
    return static_cast<TButtonCategory*>(parent());
}

int TButtonItem::Index() const {
    return Category()->IndexOf(this);
}

// Only this item's button is restyled, with no rebuild. It does nothing while the category is not
// under a control.
void TButtonItem::Changed() {
    if (TCategoryButtons* owner = Category()->CategoryButtons())
        owner->UpdateButton(this);
}

// ---------------------------------------------------------------------------
// TButtonCategory

TButtonCategory::TButtonCategory(QObject* categories) : QObject(categories) {}

void TButtonCategory::SetCaption(const QString& value) {
    FCaption = value;
    Changed();
}

// Collapsing needs a rebuild because collapsed categories get no buttons at all.
void TButtonCategory::SetCollapsed(bool value) {
    if (value == FCollapsed)
        return;
    FCollapsed = value;
    Changed();
}

TButtonItem* TButtonCategory::AddItem(TAction* action) {
    auto* item = new TButtonItem(this);
    // FAction is set directly without linking: Changed rebuilds, and Rebuild links the action to
    // the new button.
    item->FAction = action;
    FItems << item;
    Changed();
    return item;
}

TButtonItem* TButtonCategory::AddItem(const QString& caption) {
    auto* item = new TButtonItem(this);
    item->FCaption = caption;
    FItems << item;
    Changed();
    return item;
}

void TButtonCategory::DeleteItem(int index) {
    if (index < 0 || index >= FItems.size())
        return;
    // Out-of-range indexes are ignored. The item is taken out of FItems before the rebuild, and
    // unique_ptr frees it when the method returns.
    std::unique_ptr<TButtonItem> item(FItems.takeAt(index));
    Changed();
}

int TButtonCategory::Index() const {
    // The position among the collection object's children, in creation order; -1 when the category
    // has no parent.
    return parent() ? int(parent()->children().indexOf(const_cast<TButtonCategory*>(this))) : -1;
}

TCategoryButtons* TButtonCategory::CategoryButtons() const {
    // The control is the collection object's parent, so this is null for a category not attached
    // to one.
    return parent() ? qobject_cast<TCategoryButtons*>(parent()->parent()) : nullptr;
}

void TButtonCategory::Changed() {
    if (TCategoryButtons* owner = CategoryButtons())
        owner->StructureChanged();
}

// ---------------------------------------------------------------------------
// TCategoryButtons

TCategoryButtons::TCategoryButtons(QWidget* parent)
    : TControlMixin<QScrollArea>(parent), FCategories(new QObject(this)) {
    FCategories->setObjectName(QStringLiteral("Categories"));
    // The content width follows the viewport, and the horizontal bar stays off, so the column
    // scrolls only vertically.
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
    UpdateFrame();
    // Installs the first, empty, content widget.
    Rebuild();
}

int TCategoryButtons::CategoryCount() const {
    return int(FCategories->children().size());
}

TButtonCategory* TCategoryButtons::Categories(int index) const {
    // value() gives null for an out-of-range index, and so does the cast for a child that is not a
    // category.
    return qobject_cast<TButtonCategory*>(FCategories->children().value(index));
}

TButtonCategory* TCategoryButtons::AddCategory(const QString& caption) {
    auto* category = new TButtonCategory(FCategories);
    // The caption is set directly, because SetCaption would trigger a second rebuild.
    category->FCaption = caption;
    StructureChanged();
    return category;
}

void TCategoryButtons::ClearCategories() {
    FSelectedItem = nullptr;
    // Deleting from the last child keeps each index valid. Each category frees its items as
    // QObject children, and the column is rebuilt once at the end.
    while (CategoryCount() > 0)
        std::unique_ptr<TButtonCategory>(Categories(CategoryCount() - 1)).reset();
    StructureChanged();
}

void TCategoryButtons::SetButtonHeight(int value) {
    // Sizes are kept at least 1 pixel.
    FButtonHeight = std::max(1, value);
    StructureChanged();
}

void TCategoryButtons::SetButtonWidth(int value) {
    FButtonWidth = std::max(1, value);
    StructureChanged();
}

void TCategoryButtons::ChangeScale(int M, int D) {
    // Scales both sizes by M/D through ScaleValue, keeps them at least 1, and rebuilds so every
    // button takes the new size.
    FButtonHeight = std::max(1, ScaleValue(FButtonHeight, M, D));
    FButtonWidth = std::max(1, ScaleValue(FButtonWidth, M, D));
    StructureChanged();
}

void TCategoryButtons::SetButtonOptions(int value) {
    FButtonOptions = value;
    StructureChanged();
}

void TCategoryButtons::SetBorderStyle(int value) {
    FBorderStyle = value;
    UpdateFrame();
}

void TCategoryButtons::SetBackgroundGradientDirection(int value) {
    FGradient = value;
    // The gradient only affects painting, so a repaint is enough here.
    viewport()->update();
}

void TCategoryButtons::SetRegularButtonColor(TColor value) {
    FRegularButtonColor = value;
    StructureChanged();
}

void TCategoryButtons::SetSelectedButtonColor(TColor value) {
    FSelectedButtonColor = value;
    StructureChanged();
}

void TCategoryButtons::SetImages(TImageList* value) {
    FImages = value;
    StructureChanged();
}

void TCategoryButtons::SetSelectedItem(TButtonItem* value) {
    // The old and new selections are both restyled, so their checked state and colour swap; either
    // may be null.
    TButtonItem* old = FSelectedItem;
    FSelectedItem = value;
    if (old)
        UpdateButton(old);
    if (value)
        UpdateButton(value);
}

void TCategoryButtons::ClickItem(TButtonItem* item) {
    if (!item)
        return;
    // Running the action or the selection may free this control or the item. OnButtonClicked fires
    // only if both still exist.
    QPointer<TCategoryButtons> self(this);
    QPointer<TButtonItem> guard(item);
    if (item->Action())
        item->Action()->Execute();
    else
        SetSelectedItem(item);
    if (self && guard && OnButtonClicked)
        OnButtonClicked(this, item);
}

void TCategoryButtons::UpdateFrame() {
    // 0 means no frame; any other value gives a styled panel.
    setFrameShape(FBorderStyle == 0 ? QFrame::NoFrame : QFrame::StyledPanel);
}

void TCategoryButtons::StructureChanged() {
    Rebuild();
}

void TCategoryButtons::UpdateButton(TButtonItem* item) {
    // Items in collapsed categories have no button and are skipped.
    QToolButton* button = item->FButton;
    if (!button)
        return;
    const bool showCaptions = (FButtonOptions & boShowCaptions) != 0;
    button->setToolButtonStyle(showCaptions ? Qt::ToolButtonTextBesideIcon
                                            : Qt::ToolButtonIconOnly);
    button->setAutoRaise((FButtonOptions & boCaptionOnlyBorder) != 0);
    const bool selected = item == FSelectedItem;
    // With an action, the text, hint, picture and enabled state come from the linked action. Only
    // items without one get them from here, are checkable, and are checked while selected.
    if (!item->Action()) {
        button->setText(item->FCaption);
        button->setToolTip(item->FHint);
        button->setIcon(FImages ? FImages->GetIcon(item->FImageIndex) : QIcon());
        button->setCheckable(true);
        button->setChecked(selected);
        button->setEnabled(item->FEnabled);
    }
    // The colour depends on the selection; clNone restores a default palette, dropping any earlier
    // colour.
    const TColor color = selected ? FSelectedButtonColor : FRegularButtonColor;
    button->setAutoFillBackground(color != clNone);
    if (color != clNone) {
        QPalette p = button->palette();
        p.setColor(QPalette::Button, TColorToQColor(color));
        p.setColor(QPalette::Window, TColorToQColor(color));
        button->setPalette(p);
    } else {
        button->setPalette(QPalette());
    }
}

// Every rebuild replaces all headings and buttons, so pointers to them from an earlier build do
// not stay valid.
void TCategoryButtons::Rebuild() {
    // A heading or button may be running its own click: the old ones go afterwards.
    if (QWidget* old = takeWidget()) {
        old->hide();
        // deleteLater lets a heading's or button's click handler finish on a widget that is still
        // alive.
        old->deleteLater();
    }
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("CategoryButtonsContent"));
    content->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    const bool fullSize = (FButtonOptions & boFullSize) != 0;
    for (int c = 0; c < CategoryCount(); ++c) {
        TButtonCategory* category = Categories(c);
        // Without the buttons' captions (a compact column) the heading shows
        // its chevron alone: a caption cut to nothing reads as "...".
        const bool showCaption = (FButtonOptions & boShowCaptions) != 0;
        auto* heading = new TCategoryHeading(showCaption ? category->Caption() : QString(),
                                             category->Collapsed(), content);
        heading->setObjectName(QStringLiteral("CategoryHeading"));
        if (!showCaption)
            heading->setToolTip(category->Caption());
        // The category may be freed before the click arrives, so the lambda checks the guard
        // first.
        QPointer<TButtonCategory> guard(category);
        connect(heading, &QAbstractButton::clicked, this, [this, guard] {
            if (!guard)
                return;
            const bool collapsing = !guard->Collapsed();
            // SetCollapsed rebuilds, so this heading is already scheduled for deletion. The guard
            // is checked again before the callback, which runs only on collapsing, never on
            // expanding.
            guard->SetCollapsed(collapsing);
            if (collapsing && guard && OnCategoryCollapase)
                OnCategoryCollapase(this, guard);
        });
        column->addWidget(heading);
        for (TButtonItem* item : category->FItems) {
            // Every item loses its old button first, so items of collapsed categories report a
            // null Button().
            item->FButton = nullptr;
            if (category->Collapsed())
                continue;
            auto* button = new TCategoryButton(item, content);
            button->setFixedHeight(FButtonHeight);
            if (fullSize)
                button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
            else
                button->setFixedWidth(FButtonWidth);
            // The icon takes two thirds of the button height: 24 gives 16.
            button->setIconSize(QSize(FButtonHeight * 2 / 3, FButtonHeight * 2 / 3));
            button->setFocusPolicy(Qt::NoFocus);
            item->FButton = button;
            if (item->Action())
                LinkAction(button, item->Action());
            QPointer<TButtonItem> itemGuard(item);
            // For an item with an action, the link has already run the action, so only the
            // callback is called. Items without an action go through ClickItem to be selected.
            connect(button, &QToolButton::clicked, this, [this, itemGuard] {
                if (itemGuard && !itemGuard->Action())
                    ClickItem(itemGuard);
                else if (itemGuard && OnButtonClicked)
                    OnButtonClicked(this, itemGuard); // the link ran the action
            });
            UpdateButton(item);
            // Without boFullSize, each fixed-width button sits at the left of the column.
            column->addWidget(button, 0, fullSize ? Qt::Alignment() : Qt::AlignLeft);
        }
    }
    // The stretch keeps the headings and buttons packed at the top.
    column->addStretch(1);
    setWidget(content);
}

void TCategoryButtons::paintEvent(QPaintEvent* event) {
    // The gradient runs from 10% lighter to 5% darker than the window colour: top to bottom for
    // gdVertical, otherwise left to right.
    if (FGradient == gdNone) {
        TControlMixin<QScrollArea>::paintEvent(event);
        return;
    }
    QPainter painter(viewport());
    const QRect area = viewport()->rect();
    const QColor base = palette().color(QPalette::Window);
    QLinearGradient gradient(area.topLeft(),
                             FGradient == gdVertical ? area.bottomLeft() : area.topRight());
    gradient.setColorAt(0, base.lighter(110));
    gradient.setColorAt(1, base.darker(105));
    painter.fillRect(area, gradient);
}
