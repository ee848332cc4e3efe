/*
 * Menu items keep their own tree of sub-items (FItems down, FParentItem up), mirrored into a QMenu
 * made at the first insert. Each destructor unlinks the item from its parent and children so
 * neither keeps a pointer to it. An item bound to a TAction copies the action's state on every
 * changed signal and runs the action when clicked, else OnClick. Pop-up and main menus hold a list
 * of top items that drops an item when it is destroyed, and the main menu can keep itself at its
 * size hint.
 */
#include "platform/ui/Menus.h"

#include <QActionEvent>

// ---------------------------------------------------------------------------
// TMenuItem

TMenuItem::TMenuItem(QObject* owner) : QAction(owner) {
    // triggered arrives after Qt flipped the state: clicking an unchecked item gives checked =
    // true, setChecked(false) restores it, and only a handler calling SetChecked changes it.
    connect(this, &QAction::triggered, this, [this](bool checked) {
        // Qt flips a checkable item itself; the designed item leaves Checked
        // to its handler.
        if (isCheckable())
            setChecked(!checked);
        Click();
    });
}

// Both links are cut so the parent's list and the children's parent pointers never point at a
// deleted item.
TMenuItem::~TMenuItem() {
    if (FParentItem)
        FParentItem->FItems.removeOne(this);
    for (TMenuItem* item : FItems)
        item->FParentItem = nullptr;
}

void TMenuItem::SetCaption(const QString& value) {
    setText(value);
    // Any other caption turns a separator back into a plain item.
    setSeparator(value == "-");
}

void TMenuItem::SetShortCut(TShortCut value) {
    FShortCut = value;
    setShortcut(ShortCutToKeySequence(value));
}

void TMenuItem::SetChecked(bool value) {
    if (value)
        setCheckable(true);
    setChecked(value);
    // Radio siblings are unchecked only under a parent; an item without one forms no group.
    if (!value || !FRadioItem || !FParentItem)
        return;
    // Siblings that are radio items with the same GroupIndex form the group; other items under the
    // parent keep their state.
    for (TMenuItem* sibling : FParentItem->FItems)
        if (sibling != this && sibling->FRadioItem && sibling->FGroupIndex == FGroupIndex)
            sibling->setChecked(false);
}

void TMenuItem::Add(TMenuItem* item) {
    Insert(int(FItems.size()), item);
}

// The item first leaves its old parent. The index is clamped, so Insert(10, x) under three items
// appends; before is the item now at that index, or null to append, so the sub-menu's order
// follows FItems.
void TMenuItem::Insert(int index, TMenuItem* item) {
    if (!item || item == this)
        return;
    if (item->FParentItem)
        item->FParentItem->Remove(item);
    if (!FSubMenu) {
        FSubMenu = std::make_unique<QMenu>();
        setMenu(FSubMenu.get());
    }
    index = std::clamp(index, 0, int(FItems.size()));
    QAction* before = index < FItems.size() ? FItems[index] : nullptr;
    FItems.insert(index, item);
    item->FParentItem = this;
    FSubMenu->insertAction(before, item);
}

void TMenuItem::Remove(TMenuItem* item) {
    if (!FItems.removeOne(item))
        return;
    item->FParentItem = nullptr;
    if (FSubMenu)
        FSubMenu->removeAction(item);
}

void TMenuItem::Clear() {
    // A copy, since Remove edits FItems during the loop.
    const QList<TMenuItem*> items = FItems;
    for (TMenuItem* item : items) {
        Remove(item);
        delete item;
    }
}

void TMenuItem::SetAction(TAction* action) {
    if (action == FAction)
        return;
    // The old action's connection is dropped before binding, so only the new action updates the
    // item; a null action leaves the copied state as it was.
    QObject::disconnect(FActionChanged);
    FAction = action;
    if (action) {
        FActionChanged = connect(action, &QAction::changed, this, &TMenuItem::CopyFromAction);
        CopyFromAction();
    }
}

// The item shows the action's shortcut; the action, on its window, handles the key.
void TMenuItem::CopyFromAction() {
    if (!FAction)
        return;
    setText(FAction->text());
    setToolTip(FAction->toolTip());
    setStatusTip(FAction->statusTip());
    setEnabled(FAction->isEnabled());
    setVisible(FAction->isVisible());
    setCheckable(FAction->isCheckable());
    setChecked(FAction->isChecked());
    setIcon(FAction->icon());
    FShortCut = FAction->ShortCut();
    setShortcut(FAction->shortcut());
    setShortcutContext(Qt::WidgetShortcut);
}

void TMenuItem::Click() {
    // A bound action takes the click and OnClick is not called.
    if (FAction) {
        FAction->Execute();
        return;
    }
    if (OnClick)
        OnClick(this);
}

// ---------------------------------------------------------------------------
// TPopupMenu and TMainMenu

TPopupMenu::TPopupMenu(QWidget* owner) : QMenu(owner) {}

// Items that are children of the menu go after this body: they must not reach
// the list any more.
TPopupMenu::~TPopupMenu() {
    for (TMenuItem* item : FItems)
        disconnect(item, nullptr, this, nullptr);
}

void TPopupMenu::Add(TMenuItem* item) {
    if (!item || FItems.contains(item))
        return;
    FItems << item;
    addAction(item);
    // The destroyed hook keeps a deleted item out of FItems.
    connect(item, &QObject::destroyed, this, [this, item] { FItems.removeOne(item); });
}

void TPopupMenu::Remove(TMenuItem* item) {
    if (FItems.removeOne(item))
        removeAction(item);
}

void TPopupMenu::Popup(int x, int y) {
    // OnPopup runs first, so it can change the items before the menu shows.
    if (OnPopup)
        OnPopup(this);
    popup(QPoint(x, y));
}

TMainMenu::TMainMenu(QWidget* owner) : QMenuBar(owner) {}

TMainMenu::~TMainMenu() {
    for (TMenuItem* item : FItems)
        disconnect(item, nullptr, this, nullptr);
}

void TMainMenu::SetAutoSize(bool value) {
    FAutoSize = value;
    FitToItems();
}

void TMainMenu::FitToItems() {
    // The resize raises resizeEvent, which calls back here; size then equals sizeHint, so the
    // recursion stops.
    if (FAutoSize && size() != sizeHint())
        resize(sizeHint());
}

void TMainMenu::actionEvent(QActionEvent* event) {
    QMenuBar::actionEvent(event);
    FitToItems();
}

void TMainMenu::resizeEvent(QResizeEvent* event) {
    QMenuBar::resizeEvent(event);
    FitToItems();
}

void TMainMenu::changeEvent(QEvent* event) {
    QMenuBar::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        FitToItems();
}

void TMainMenu::Add(TMenuItem* item) {
    if (!item || FItems.contains(item))
        return;
    FItems << item;
    addAction(item);
    connect(item, &QObject::destroyed, this, [this, item] { FItems.removeOne(item); });
}
