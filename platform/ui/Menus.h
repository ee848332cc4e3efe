#pragma once

// Menus with their designed names: menu items (QActions that may hold a
// sub-menu of items), pop-up menus and main menus. A menu item bound to an
// action follows the action's state and executes it when clicked.

#include "platform/ui/ActnList.h"

#include <QAction>
#include <QList>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>

#include <functional>
#include <memory>

class TMenuItem : public QAction {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(QString Hint READ Hint WRITE SetHint)
    Q_PROPERTY(int ShortCut READ ShortCut WRITE SetShortCut)
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_PROPERTY(bool Checked READ Checked WRITE SetChecked)
    Q_PROPERTY(bool RadioItem READ RadioItem WRITE SetRadioItem)
    Q_PROPERTY(int GroupIndex READ GroupIndex WRITE SetGroupIndex)
    Q_PROPERTY(int ImageIndex READ ImageIndex WRITE SetImageIndex)
    Q_PROPERTY(int Tag READ Tag WRITE SetTag)
public:
    explicit TMenuItem(QObject* owner = nullptr);
    ~TMenuItem() override;

    QString Caption() const { return text(); }
    // "-" makes a separator, as designed.
    void SetCaption(const QString& value);
    QString Hint() const { return toolTip(); }
    void SetHint(const QString& value) { setToolTip(value); }
    TShortCut ShortCut() const { return FShortCut; }
    void SetShortCut(TShortCut value);
    bool Enabled() const { return isEnabled(); }
    void SetEnabled(bool value) { setEnabled(value); }
    bool Visible() const { return isVisible(); }
    void SetVisible(bool value) { setVisible(value); }
    bool Checked() const { return isChecked(); }
    void SetChecked(bool value);
    bool RadioItem() const { return FRadioItem; }
    void SetRadioItem(bool value) { FRadioItem = value; }
    int GroupIndex() const { return FGroupIndex; }
    void SetGroupIndex(int value) { FGroupIndex = value; }
    int ImageIndex() const { return FImageIndex; }
    void SetImageIndex(int value) { FImageIndex = value; }
    int Tag() const { return FTag; }
    void SetTag(int value) { FTag = value; }

    // Sub-items.
    int Count() const { return FItems.size(); }
    TMenuItem* Items(int index) const { return FItems.value(index); }
    void Add(TMenuItem* item);
    void Insert(int index, TMenuItem* item);
    void Remove(TMenuItem* item);
    // Removes and frees every sub-item.
    void Clear();
    int IndexOf(const TMenuItem* item) const { return int(FItems.indexOf(item)); }
    TMenuItem* Parent() const { return FParentItem; }

    // The action the item follows and executes; null for none.
    TAction* Action() const { return FAction; }
    void SetAction(TAction* action);

    // The click as the program runs it: the action's execute, else OnClick.
    virtual void Click();
    std::function<void(TMenuItem* sender)> OnClick;

    // The sub-menu the sub-items appear in (made with the first one).
    QMenu* SubMenu() const { return FSubMenu.get(); }

private:
    TShortCut FShortCut = scNone;
    bool FRadioItem = false;
    int FGroupIndex = 0;
    int FImageIndex = -1;
    int FTag = 0;
    QList<TMenuItem*> FItems;
    TMenuItem* FParentItem = nullptr;
    std::unique_ptr<QMenu> FSubMenu;
    QPointer<TAction> FAction;
    QMetaObject::Connection FActionChanged;
    void CopyFromAction();
};

// A menu shown at a point; its items are the root item's.
class TPopupMenu : public QMenu {
    Q_OBJECT
public:
    explicit TPopupMenu(QWidget* owner = nullptr);
    ~TPopupMenu() override;

    int Count() const { return FItems.size(); }
    TMenuItem* Items(int index) const { return FItems.value(index); }
    void Add(TMenuItem* item);
    void Remove(TMenuItem* item);

    TImageList* Images() const { return FImages; }
    void SetImages(TImageList* images) { FImages = images; }

    // Shows the menu at a screen point, after OnPopup.
    void Popup(int x, int y);
    std::function<void(TPopupMenu* sender)> OnPopup;

private:
    QList<TMenuItem*> FItems;
    QPointer<TImageList> FImages;
};

// A window's menu bar; each top item opens its sub-menu.
class TMainMenu : public QMenuBar {
    Q_OBJECT
public:
    explicit TMainMenu(QWidget* owner = nullptr);
    ~TMainMenu() override;

    int Count() const { return FItems.size(); }
    TMenuItem* Items(int index) const { return FItems.value(index); }
    void Add(TMenuItem* item);

    // A bar placed by hand rather than by a layout keeps the size of its items
    // (after every change of items, texts, font or style, and against a
    // resize from outside, a form's scaling), so that no item hides behind
    // the overflow button.
    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool value);

protected:
    void actionEvent(QActionEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QList<TMenuItem*> FItems;
    bool FAutoSize = false;
    void FitToItems();
};
