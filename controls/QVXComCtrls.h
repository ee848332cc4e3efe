#pragma once

// The spin edit, the tree and list views, and the page and tab controls with
// close buttons on their tabs.

#include "controls/QVXExtCtrls.h"

#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeWidget>

#include <functional>
#include <vector>

class TQVXSpinEdit : public TQVXBoundControl<QSpinBox, bcColor> {
    Q_OBJECT
    QVX_BOUND_PROPERTIES
    Q_PROPERTY(bool IsEmpty READ IsEmpty)
    Q_PROPERTY(int OriginalColor READ OriginalColor WRITE SetOriginalColor)
    Q_PROPERTY(int Value READ value WRITE setValue)
    Q_PROPERTY(int MinValue READ minimum WRITE setMinimum)
    Q_PROPERTY(int MaxValue READ maximum WRITE setMaximum)
    Q_PROPERTY(int Increment READ singleStep WRITE setSingleStep)
    Q_PROPERTY(int BevelInner READ BevelInner WRITE SetBevelInner)
    Q_PROPERTY(int BevelOuter READ BevelOuter WRITE SetBevelOuter)
    Q_PROPERTY(int BevelEdges READ BevelEdges WRITE SetBevelEdges)
    Q_PROPERTY(int BevelKind READ BevelKind WRITE SetBevelKind)
    Q_PROPERTY(int BorderStyle READ BorderStyle WRITE SetBorderStyle)

public:
    explicit TQVXSpinEdit(QWidget* parent = nullptr);

    bool IsEmpty() const { return lineEdit()->text().isEmpty(); }

    int BevelInner() const { return FBevelInner; }
    void SetBevelInner(int value) { FBevelInner = value; }
    int BevelOuter() const { return FBevelOuter; }
    void SetBevelOuter(int value) { FBevelOuter = value; }
    int BevelEdges() const { return FBevelEdges; }
    void SetBevelEdges(int value) { FBevelEdges = value; }
    int BevelKind() const { return FBevelKind; }
    void SetBevelKind(int value) { FBevelKind = value; }
    int BorderStyle() const { return hasFrame() ? bsSingle : bsNone; }
    void SetBorderStyle(int value) { setFrame(value == bsSingle); }

private:
    int FBevelInner = bvRaised;
    int FBevelOuter = bvLowered;
    int FBevelEdges = 0x0F;
    int FBevelKind = 0;
};

// ---------------------------------------------------------------------------

// Tree and list views share the border and bevel rules of the library.
#define QVX_VIEW_BEVEL_PROPERTIES                                                                  \
    Q_PROPERTY(int BevelInner READ BevelInner WRITE SetBevelInner)                                 \
    Q_PROPERTY(int BevelOuter READ BevelOuter WRITE SetBevelOuter)                                 \
    Q_PROPERTY(int BorderStyle READ BorderStyle WRITE SetBorderStyle)

class TQVXTreeView : public QTreeWidget {
    Q_OBJECT
    QVX_VIEW_BEVEL_PROPERTIES

public:
    explicit TQVXTreeView(QWidget* parent = nullptr);

    int BevelInner() const { return FBevelInner; }
    void SetBevelInner(int value);
    int BevelOuter() const { return FBevelOuter; }
    void SetBevelOuter(int value);
    int BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(int value);

private:
    TBevelCut FBevelInner = bvNone;
    TBevelCut FBevelOuter = bvRaised;
    TBorderStyle FBorderStyle = bsNone;
};

// A list view in report form (items with sub-items in columns).
class TQVXListView : public QTreeWidget {
    Q_OBJECT
    QVX_VIEW_BEVEL_PROPERTIES
    Q_PROPERTY(int BevelEdges READ BevelEdges WRITE SetBevelEdges)

public:
    explicit TQVXListView(QWidget* parent = nullptr);

    int BevelInner() const { return FBevelInner; }
    void SetBevelInner(int value);
    int BevelOuter() const { return FBevelOuter; }
    void SetBevelOuter(int value);
    int BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(int value);
    int BevelEdges() const { return FBevelEdges; }
    void SetBevelEdges(int value) { FBevelEdges = value; }

protected:
    // A left click or double click where there is no item keeps the selection.
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    TBevelCut FBevelInner = bvNone;
    TBevelCut FBevelOuter = bvRaised;
    TBorderStyle FBorderStyle = bsNone;
    int FBevelEdges = 0x0F;

    bool OnEmptySpace(QMouseEvent* event) const;
};

// ---------------------------------------------------------------------------
// Tabs with close buttons

// A tab bar that can draw a close button at the right end of each tab. The
// button rectangles are remembered as the tabs are painted; a left-button
// release on one closes its tab through CloseTab.
class TQVXCloseTabBar : public QTabBar {
    Q_OBJECT
    Q_PROPERTY(bool ShowCloseButton READ ShowCloseButton WRITE SetShowCloseButton)

public:
    explicit TQVXCloseTabBar(QWidget* parent = nullptr);

    bool ShowCloseButton() const { return FShowCloseButton; }
    void SetShowCloseButton(bool value);

    // One rectangle per tab, empty until the tabs have been painted.
    const std::vector<QRect>& CloseButtonRects() const { return FCloseRects; }
    // The tab whose close button is under the mouse, -1 for none.
    int HotIndex() const { return FHotIndex; }

    // The close button of a tab at rect: 14 x 14 pixels, 5 from its right end,
    // 4 (active tab) or 3 below its top.
    static QRect CloseButtonRect(const QRect& tabRect, bool active);
    // The first remembered button holding the point, or -1.
    int CloseButtonAt(const QPoint& point) const;

    // Closes the tab of index; the bar alone hands the request on.
    virtual void CloseTab(int index);
    std::function<void(int)> OnCloseRequest;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void tabInserted(int index) override;
    void tabRemoved(int index) override;

private:
    bool FShowCloseButton = false;
    std::vector<QRect> FCloseRects;
    int FHotIndex = -1;

    void UpdateTexts();
};

class TQVXTabControl;
using TCloseTabEvent = std::function<void(QObject* sender, int itemIndex)>;

class TQVXTabControl : public TQVXCloseTabBar {
    Q_OBJECT
    Q_PROPERTY(QStringList Tabs READ Tabs WRITE SetTabs)
    Q_PROPERTY(int TabIndex READ currentIndex WRITE setCurrentIndex)

public:
    explicit TQVXTabControl(QWidget* parent = nullptr);

    QStringList Tabs() const;
    void SetTabs(const QStringList& value);

    // Deletes the tab of index, then fires OnCloseButtonClick with it.
    void CloseTab(int index) override;
    TCloseTabEvent OnCloseButtonClick;
};

class TQVXPageControl : public QTabWidget {
    Q_OBJECT
    Q_PROPERTY(bool ShowCloseButton READ ShowCloseButton WRITE SetShowCloseButton)
    Q_PROPERTY(int ActivePageIndex READ currentIndex WRITE setCurrentIndex)

public:
    explicit TQVXPageControl(QWidget* parent = nullptr);

    bool ShowCloseButton() const { return FTabBar->ShowCloseButton(); }
    void SetShowCloseButton(bool value);
    TQVXCloseTabBar* CloseTabBar() const { return FTabBar; }
    int PageCount() const { return count(); }

    // Takes the page of index out, frees it, then fires OnCloseButtonClick.
    virtual void CloseTab(int index);
    TCloseTabEvent OnCloseButtonClick;

    // Brings the tabs' texts and close buttons up to date.
    void UpdateCloseButtons();

private:
    TQVXCloseTabBar* FTabBar;
};
