#pragma once

// The spin edit, the tree and list views, and the page and tab controls with
// close buttons on their tabs.

#include "controls/QVXExtCtrls.h"

#include "platform/ui/ComCtrls.h"
#include "platform/ui/WinXCtrls.h"

#include <QPointer>

#include <functional>
#include <memory>
#include <vector>

class QTabBar;

class TQVXSpinEdit : public TQVXBoundControl<TSpinEdit, 0> {
    Q_OBJECT
    QVX_BOUND_PROPERTIES
    Q_PROPERTY(bool IsEmpty READ IsEmpty)
    Q_PROPERTY(int OriginalColor READ OriginalColor WRITE SetOriginalColor)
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
    int FBevelEdges = 0x0F; // all four edges
    int FBevelKind = 0;
};

// ---------------------------------------------------------------------------

// Tree and list views share the border and bevel rules of the library.
#define QVX_VIEW_BEVEL_PROPERTIES                                                                  \
    Q_PROPERTY(int BevelInner READ BevelInner WRITE SetBevelInner)                                 \
    Q_PROPERTY(int BevelOuter READ BevelOuter WRITE SetBevelOuter)                                 \
    Q_PROPERTY(int BorderStyle READ BorderStyle WRITE SetBorderStyle)

// The bevel state of a view: no border, outer bevel raised unless flat.
class TQVXViewBevels {
public:
    explicit TQVXViewBevels(QFrame* frame);
    int Inner() const { return FInner; }
    void SetInner(int value);
    int Outer() const { return FOuter; }
    void SetOuter(int value);
    int Border() const { return FBorder; }
    void SetBorder(int value);

private:
    QFrame* FFrame;
    int FInner = bvNone;
    int FOuter = bvRaised;
    int FBorder = bsNone;
    void Apply();
};

class TQVXTreeView : public TTreeView {
    Q_OBJECT
    QVX_VIEW_BEVEL_PROPERTIES

public:
    explicit TQVXTreeView(QWidget* parent = nullptr);

    int BevelInner() const { return FBevels.Inner(); }
    void SetBevelInner(int value) { FBevels.SetInner(value); }
    int BevelOuter() const { return FBevels.Outer(); }
    void SetBevelOuter(int value) { FBevels.SetOuter(value); }
    int BorderStyle() const { return FBevels.Border(); }
    void SetBorderStyle(int value) { FBevels.SetBorder(value); }

private:
    TQVXViewBevels FBevels;
};

class TQVXListView : public TListView {
    Q_OBJECT
    QVX_VIEW_BEVEL_PROPERTIES
    Q_PROPERTY(int BevelEdges READ BevelEdges WRITE SetBevelEdges)

public:
    explicit TQVXListView(QWidget* parent = nullptr);

    int BevelInner() const { return FBevels.Inner(); }
    void SetBevelInner(int value) { FBevels.SetInner(value); }
    int BevelOuter() const { return FBevels.Outer(); }
    void SetBevelOuter(int value) { FBevels.SetOuter(value); }
    int BorderStyle() const { return FBevels.Border(); }
    void SetBorderStyle(int value) { FBevels.SetBorder(value); }
    int BevelEdges() const { return FBevelEdges; }
    void SetBevelEdges(int value) { FBevelEdges = value; }

protected:
    // A left click or double click where there is no item keeps the selection.
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    TQVXViewBevels FBevels;
    int FBevelEdges = 0x0F;
};

// ---------------------------------------------------------------------------
// Tabs with close buttons

// Close buttons drawn at the right end of each tab of a tab bar. The button
// rectangles are remembered as the tabs are painted; a left-button release on
// one hands its index to OnClose.
class TQVXTabCloseButtons : public QObject {
    Q_OBJECT

public:
    TQVXTabCloseButtons(QTabBar* bar, std::function<void(int)> onClose);
    ~TQVXTabCloseButtons() override;

    bool Shown() const { return FShown; }
    // Sizes the rectangles to the tabs (new ones empty) or, off, forgets them.
    void SetShown(bool value);

    // One rectangle per tab, empty until the tabs have been painted.
    const std::vector<QRect>& Rects() const { return FRects; }
    // The tab whose close button is under the mouse, -1 for none.
    int HotIndex() const { return FHotIndex; }
    // The first remembered button holding the point, or -1.
    int IndexAt(const QPoint& point) const;

    // The close button of a tab at rect: 14 x 14 pixels, 5 from its right end,
    // 4 (active tab) or 3 below its top.
    static QRect ButtonRect(const QRect& tabRect, bool active);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class TOverlay;
    QTabBar* FBar;
    TOverlay* FOverlay;
    std::function<void(int)> FOnClose;
    bool FShown = false;
    bool FForwarding = false;
    std::vector<QRect> FRects;
    int FHotIndex = -1;

    void PaintButtons(QPainter& painter);
    void SetHot(int index);
};

using TCloseTabEvent = std::function<void(QObject* sender, int itemIndex)>;

class TQVXPageControl : public TPageControl {
    Q_OBJECT
    Q_PROPERTY(bool ShowCloseButton READ ShowCloseButton WRITE SetShowCloseButton)

public:
    explicit TQVXPageControl(QWidget* parent = nullptr);
    ~TQVXPageControl() override;

    bool ShowCloseButton() const { return FCloseButtons->Shown(); }
    void SetShowCloseButton(bool value);
    const TQVXTabCloseButtons* CloseButtons() const { return FCloseButtons.get(); }

    // Takes the page of the tab out, frees it, then fires OnCloseButtonClick.
    virtual void CloseTab(int index);
    TCloseTabEvent OnCloseButtonClick;

    // Brings the pages' captions and the close buttons up to date.
    void UpdateCloseButtons();

protected:
    void tabInserted(int index) override;

private:
    std::unique_ptr<TQVXTabCloseButtons> FCloseButtons;
};

class TQVXTabControl : public TTabControl {
    Q_OBJECT
    Q_PROPERTY(bool ShowCloseButton READ ShowCloseButton WRITE SetShowCloseButton)
    Q_PROPERTY(QStringList Tabs READ Tabs WRITE SetTabs)

public:
    explicit TQVXTabControl(QWidget* parent = nullptr);
    ~TQVXTabControl() override;

    bool ShowCloseButton() const { return FCloseButtons->Shown(); }
    void SetShowCloseButton(bool value);
    const TQVXTabCloseButtons* CloseButtons() const { return FCloseButtons.get(); }

    void SetTabs(const QStringList& value);
    void AddTab(const QString& text);

    // Deletes the tab of index, then fires OnCloseButtonClick with it.
    virtual void CloseTab(int index);
    TCloseTabEvent OnCloseButtonClick;

private:
    std::unique_ptr<TQVXTabCloseButtons> FCloseButtons;
    void UpdateTexts();
};

// ---------------------------------------------------------------------------
// Split view and progress bar

// The split view of the program's side panes.
class TQVXSplitView : public TSplitView {
    Q_OBJECT

public:
    explicit TQVXSplitView(QWidget* parent = nullptr);
};

// A progress bar that can run a marquee (a busy bar without a position) in
// place of its range, for operations whose length nobody knows.
class TQVExProgressBar : public TProgressBar {
    Q_OBJECT
    Q_PROPERTY(int MarqueeDelay READ MarqueeDelay WRITE SetMarqueeDelay)
    Q_PROPERTY(bool CanMarquee READ CanMarquee WRITE SetCanMarquee)
    Q_PROPERTY(bool Marquee READ Marquee WRITE SetMarquee)

public:
    explicit TQVExProgressBar(QWidget* parent = nullptr);

    // Milliseconds between the marquee's moves; values not above 0 are ignored.
    // Qt's busy bar moves at the look's own pace, so it is kept for the form.
    int MarqueeDelay() const { return FMarqueeDelay; }
    void SetMarqueeDelay(int value);
    bool CanMarquee() const { return FCanMarquee; }
    // Off also stops a running marquee.
    void SetCanMarquee(bool value);
    // On: a busy bar (the range 0..0); off: the range and position again.
    bool Marquee() const { return FMarquee; }
    void SetMarquee(bool value);

    // The bar's colour and its background.
    void SetColor(TColor value);
    void SetBackgroundColor(TColor value);

protected:
    void ApplyRange() override;

private:
    int FMarqueeDelay = 50;
    bool FCanMarquee = false;
    bool FMarquee = false;
};
