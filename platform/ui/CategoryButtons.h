#pragma once

// Category buttons: a column of tool buttons grouped under category headings.
// A button usually stands for an action (it shows the action's caption, hint,
// picture and state, and runs it when clicked); a button without one shows its
// own caption and picture and becomes the selected one when clicked. Clicking
// a heading collapses or expands its category.
//
// The categories are a collection object (Categories) whose children are the
// categories in order, so that the form translator reaches their captions.

#include "platform/ui/ActnList.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Layout.h"

#include <QList>
#include <QPointer>
#include <QScrollArea>
#include <QString>
#include <QToolButton>

#include <functional>

class TButtonCategory;
class TCategoryButtons;

class TButtonItem : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(QString Hint READ Hint WRITE SetHint)
    Q_PROPERTY(int ImageIndex READ ImageIndex WRITE SetImageIndex)

public:
    explicit TButtonItem(TButtonCategory* category);

    // The action's while the item has one.
    QString Caption() const;
    void SetCaption(const QString& value);
    QString Hint() const;
    void SetHint(const QString& value);
    int ImageIndex() const { return FImageIndex; }
    void SetImageIndex(int value);
    TAction* Action() const { return FAction; }
    void SetAction(TAction* value);
    // The key of the item's action as a menu shows it ("Ctrl+N"); none without.
    QString KeyText() const;
    // The action's while the item has one.
    bool Enabled() const;
    void SetEnabled(bool value);

    TButtonCategory* Category() const;
    int Index() const;
    // The button showing the item; null while its category is collapsed.
    QToolButton* Button() const { return FButton; }

private:
    friend class TCategoryButtons;
    friend class TButtonCategory;
    QString FCaption;
    QString FHint;
    int FImageIndex = -1;
    bool FEnabled = true;
    QPointer<TAction> FAction;
    QPointer<QToolButton> FButton;
    void Changed();
};

class TButtonCategory : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(bool Collapsed READ Collapsed WRITE SetCollapsed)

public:
    explicit TButtonCategory(QObject* categories);

    QString Caption() const { return FCaption; }
    void SetCaption(const QString& value);
    bool Collapsed() const { return FCollapsed; }
    void SetCollapsed(bool value);

    int Count() const { return int(FItems.size()); }
    TButtonItem* Items(int index) const { return FItems.value(index); }
    // A new item at the end, for an action or with its own caption.
    TButtonItem* AddItem(TAction* action);
    TButtonItem* AddItem(const QString& caption);
    // Removes and frees the item.
    void DeleteItem(int index);
    int IndexOf(const TButtonItem* item) const { return int(FItems.indexOf(item)); }
    int Index() const;

    TCategoryButtons* CategoryButtons() const;

private:
    friend class TButtonItem;
    friend class TCategoryButtons;
    QString FCaption;
    bool FCollapsed = false;
    QList<TButtonItem*> FItems;
    void Changed();
};

// Button options.
constexpr int boFullSize = 0x1;          // buttons as wide as the column
constexpr int boShowCaptions = 0x2;      // captions beside the pictures
constexpr int boCaptionOnlyBorder = 0x4; // a border only under the mouse or when selected

enum TGradientDirection { gdNone, gdHorizontal, gdVertical };

class TCategoryButtons : public TControlMixin<QScrollArea>, public TScalable {
    Q_OBJECT
    CN_CONTROL_PROPERTIES
    Q_PROPERTY(QObject* Categories READ CategoriesObject)
    Q_PROPERTY(int ButtonHeight READ ButtonHeight WRITE SetButtonHeight)
    Q_PROPERTY(int ButtonWidth READ ButtonWidth WRITE SetButtonWidth)
    Q_PROPERTY(int ButtonOptions READ ButtonOptions WRITE SetButtonOptions)
    Q_PROPERTY(int BorderStyle READ BorderStyle WRITE SetBorderStyle)
    Q_PROPERTY(int BackgroundGradientDirection READ BackgroundGradientDirection WRITE
                   SetBackgroundGradientDirection)
    Q_PROPERTY(int RegularButtonColor READ RegularButtonColor WRITE SetRegularButtonColor)
    Q_PROPERTY(int SelectedButtonColor READ SelectedButtonColor WRITE SetSelectedButtonColor)

public:
    explicit TCategoryButtons(QWidget* parent = nullptr);

    QObject* CategoriesObject() const { return FCategories; }
    int CategoryCount() const;
    TButtonCategory* Categories(int index) const;
    TButtonCategory* AddCategory(const QString& caption);
    // Removes and frees every category.
    void ClearCategories();

    int ButtonHeight() const { return FButtonHeight; }
    void SetButtonHeight(int value);
    int ButtonWidth() const { return FButtonWidth; }
    void SetButtonWidth(int value);
    int ButtonOptions() const { return FButtonOptions; }
    void SetButtonOptions(int value);
    // 0: none (bsNone), 1: single (bsSingle).
    int BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(int value);
    int BackgroundGradientDirection() const { return FGradient; }
    void SetBackgroundGradientDirection(int value);
    // clNone: the look's own colour.
    TColor RegularButtonColor() const { return FRegularButtonColor; }
    void SetRegularButtonColor(TColor value);
    TColor SelectedButtonColor() const { return FSelectedButtonColor; }
    void SetSelectedButtonColor(TColor value);

    // Pictures of the items without an action, by ImageIndex.
    TImageList* Images() const { return FImages; }
    void SetImages(TImageList* value);

    TButtonItem* SelectedItem() const { return FSelectedItem; }
    void SetSelectedItem(TButtonItem* value);

    // Clicks an item as the user does: runs its action, or selects it.
    void ClickItem(TButtonItem* item);

    // After a button was clicked (its action run or the item selected).
    std::function<void(TCategoryButtons* sender, TButtonItem* item)> OnButtonClicked;
    // After the user collapsed a category by its heading.
    std::function<void(TCategoryButtons* sender, TButtonCategory* category)> OnCategoryCollapase;

    // Makes the headings and buttons again (after the categories changed).
    void Rebuild();

    // The buttons' size goes with the form's scale: they are made again at it
    // whenever the column is rebuilt.
    void ChangeScale(int M, int D) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    TColor DefaultColor() const override { return clBtnFace; }

private:
    friend class TButtonCategory;
    friend class TButtonItem;
    QObject* FCategories;
    int FButtonHeight = 24;
    int FButtonWidth = 24;
    int FButtonOptions = boFullSize | boShowCaptions;
    int FBorderStyle = 1;
    int FGradient = gdNone;
    TColor FRegularButtonColor = clNone;
    TColor FSelectedButtonColor = clNone;
    QPointer<TImageList> FImages;
    QPointer<TButtonItem> FSelectedItem;
    bool FRebuildPending = false;
    void StructureChanged();
    void UpdateButton(TButtonItem* item);
    void UpdateFrame();
};
