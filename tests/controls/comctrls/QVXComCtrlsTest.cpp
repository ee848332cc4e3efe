/*
 * Tests for the extended common controls. A list view keeps its selection when empty space is
 * clicked, where a tree view clears it. Tab and page controls pad captions with trailing spaces
 * for close buttons, fire OnCloseButtonClick with the sender and index, and record button
 * rectangles only once painted. A progress bar's marquee maps to Qt's 0..0 busy range and restores
 * the range afterwards. A split view pane lays out docked or overlaid on the left or right and
 * reports opening, opened, closing and closed. Each test calls TestApp() first, builds its widgets
 * locally and drives the mouse through the Click and DoubleClick helpers.
 */
#include "controls/QVXComCtrls.h"

#include "support/MouseInput.h"
#include "support/TestSupport.h"
#include "support/TimeLimits.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QPointer>

namespace {} // namespace

TEST(QVXComCtrls, AClickOnEmptyListSpaceKeepsTheSelection) {
    TestApp();
    TQVXListView view;
    view.resize(300, 300);
    view.setHeaderLabels({"Player"});
    QTreeWidgetItem* first = view.AddItem("Rossi");
    QTreeWidgetItem* second = view.AddItem("Bianchi");
    view.show();
    view.setCurrentItem(second);
    ASSERT_TRUE(second->isSelected());

    // A point below both items, asserted to hit no item.
    const QPoint empty(50, 250);
    ASSERT_EQ(view.itemAt(empty), nullptr);
    Click(view.viewport(), empty);
    // A double click there must not clear the selection either.
    DoubleClick(view.viewport(), empty);
    EXPECT_TRUE(second->isSelected());
    EXPECT_EQ(view.currentItem(), second);

    // A click on an item still selects it.
    Click(view.viewport(), view.visualItemRect(first).center());
    EXPECT_TRUE(first->isSelected());
    EXPECT_FALSE(second->isSelected());

    // A plain tree view clears the selection as usual (the list view is the exception).
    TQVXTreeView tree;
    tree.resize(300, 300);
    // The tree takes ownership of the item it is given as parent.
    auto* only = new QTreeWidgetItem(&tree, QStringList{"Team"});
    tree.show();
    tree.setCurrentItem(only);
    // The same empty point on the plain tree clears its selection.
    Click(tree.viewport(), empty);
    EXPECT_FALSE(only->isSelected());
}

TEST(QVXComCtrls, CloseTabOfATabControl) {
    TestApp();
    TQVXTabControl tabs;
    tabs.SetTabs({"One", "Two", "Three"});
    std::vector<std::pair<QObject*, int>> fired;
    tabs.OnCloseButtonClick = [&](QObject* sender, int index) {
        fired.emplace_back(sender, index);
    };
    // Closing index 1 removes "Two" and calls the handler once, with the control as sender and the
    // closed index.
    tabs.CloseTab(1);
    EXPECT_EQ(tabs.Tabs(), QStringList({"One", "Three"}));
    ASSERT_EQ(fired.size(), 1u);
    EXPECT_EQ(fired[0], std::make_pair(static_cast<QObject*>(&tabs), 1));
    tabs.CloseTab(5); // no such tab: nothing happens
    EXPECT_EQ(fired.size(), 1u);

    // Shown, the tabs make room for the button; off again, the texts are plain.
    tabs.SetShowCloseButton(true);
    // With close buttons shown, each caption gets trailing spaces to make room for the button.
    EXPECT_EQ(tabs.Tabs(), QStringList({"One        ", "Three        "}));
    // Added captions are trimmed before padding, so " Four " ends like the others.
    tabs.AddTab(" Four ");
    EXPECT_EQ(tabs.Tabs().last(), "Four        ");
    tabs.SetShowCloseButton(false);
    EXPECT_EQ(tabs.Tabs(), QStringList({"One", "Three", "Four"}));
}

TEST(QVXComCtrls, CloseButtonsTakeTheirRectanglesWhenPaintedAndCloseOnRelease) {
    TestApp();
    // A 14x14 square near the tab's right edge; the flag moves it down one pixel (y 4 instead of
    // 3).
    EXPECT_EQ(TQVXTabCloseButtons::ButtonRect(QRect(10, 0, 100, 24), true), QRect(91, 4, 14, 14));
    EXPECT_EQ(TQVXTabCloseButtons::ButtonRect(QRect(10, 0, 100, 24), false), QRect(91, 3, 14, 14));

    TQVXPageControl pages;
    pages.resize(500, 300);
    // Pages join the control through SetPageControl; the QPointer on the second page shows later
    // that closing it frees it.
    auto addPage = [&](const QString& caption) {
        auto* sheet = new TTabSheet;
        sheet->SetCaption(caption);
        sheet->SetPageControl(&pages);
        return sheet;
    };
    addPage(" Game ");
    QPointer<TTabSheet> second = addPage("Shots");
    addPage("Chronology");
    int closed = -1;
    pages.OnCloseButtonClick = [&](QObject*, int index) { closed = index; };

    pages.SetShowCloseButton(true);
    const TQVXTabCloseButtons* buttons = pages.CloseButtons();
    ASSERT_EQ(buttons->Rects().size(), 3u);
    // Every tab has a slot, but the rectangles stay null until the bar is painted.
    EXPECT_TRUE(buttons->Rects()[1].isNull()) << "empty until painted";
    // The page caption and the tab text both carry the trimmed, padded form.
    EXPECT_EQ(pages.Pages(0)->Caption(), "Game        ");
    EXPECT_EQ(pages.tabText(0), "Game        ");

    pages.show();
    QTabBar* bar = pages.tabBar();
    (void)pages.grab(); // paints the tabs and their buttons
    const QRect r = buttons->Rects()[1];
    // The painted rectangle for tab 1 matches ButtonRect for that tab with the flag false.
    EXPECT_EQ(r, TQVXTabCloseButtons::ButtonRect(bar->tabRect(1), false));

    // A page added later gets its room too.
    addPage("Charts");
    EXPECT_EQ(pages.tabText(3), "Charts        ");

    // A click on the second tab's button: the press selects that tab, the
    // release closes it.
    Click(bar, r.center());
    // The release closes tab 1: one page fewer, and the next page moves into index 1.
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(pages.count(), 3);
    EXPECT_TRUE(second.isNull()) << "the closed page is freed";
    EXPECT_EQ(pages.tabText(1), "Chronology        ");

    // The mouse over a button makes it hot; leaving the bar cools it.
    (void)pages.grab();
    const QRect first = buttons->Rects()[0];
    // A hand-made move over the first button, with local and global positions that agree.
    QMouseEvent move(QEvent::MouseMove, QPointF(first.center()),
                     bar->mapToGlobal(QPointF(first.center())), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(bar, &move);
    EXPECT_EQ(buttons->HotIndex(), 0);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(bar, &leave);
    EXPECT_EQ(buttons->HotIndex(), -1);

    // Switched off: plain texts, no rectangles, clicks close nothing.
    pages.SetShowCloseButton(false);
    EXPECT_EQ(pages.tabText(0), "Game");
    EXPECT_TRUE(buttons->Rects().empty());
    closed = -1;
    Click(bar, first.center());
    EXPECT_EQ(closed, -1);
    EXPECT_EQ(pages.count(), 3);
}

// ---------------------------------------------------------------------------
// Progress bar with a marquee

TEST(QVExProgressBar, MarqueeIsABusyBarAndOffRestoresTheRange) {
    TestApp();
    TQVExProgressBar bar;
    // The default delay is 50; CanMarquee stays false until a marquee is turned on.
    EXPECT_EQ(bar.MarqueeDelay(), 50);
    EXPECT_FALSE(bar.CanMarquee());
    bar.SetMax(20);
    bar.SetPosition(5);

    bar.SetMarquee(true);
    EXPECT_TRUE(bar.CanMarquee());
    EXPECT_EQ(bar.minimum(), 0);
    // While the marquee runs, the range is 0..0.
    EXPECT_EQ(bar.maximum(), 0) << "Qt's busy bar";
    bar.StepIt();
    EXPECT_EQ(bar.maximum(), 0) << "steps do not stop the marquee";

    bar.SetMarquee(false);
    EXPECT_EQ(bar.maximum(), 20);
    // The range of 20 comes back, and the step taken during the marquee still counts: position 5
    // becomes 15.
    EXPECT_EQ(bar.value(), 15);

    bar.SetMarqueeDelay(0);
    bar.SetMarqueeDelay(-5);
    // Delays of zero or below are ignored and 50 stays.
    EXPECT_EQ(bar.MarqueeDelay(), 50);
    bar.SetMarqueeDelay(80);
    EXPECT_EQ(bar.MarqueeDelay(), 80);

    bar.SetMarquee(true);
    // Clearing CanMarquee also ends a running marquee and restores the range.
    bar.SetCanMarquee(false);
    EXPECT_FALSE(bar.Marquee()) << "no marquee without the marquee style";
    EXPECT_EQ(bar.maximum(), 20);

    bar.SetPosition(99);
    // A position past the maximum is clamped to 20.
    EXPECT_EQ(bar.Position(), 20) << "kept within the range";
}

// ---------------------------------------------------------------------------
// Split view

namespace {

// A 600x300 form with a split view (compact 45, open 200) docked on the given side and a content
// panel filling the rest. The four events are recorded by name in Events.
struct TPaneForm {
    TWinControl Form;
    TQVXSplitView* View;
    TQVXPanel* Content;
    QStringList Events;

    explicit TPaneForm(int displayMode, int placement = svpLeft) {
        Form.resize(600, 300);
        View = new TQVXSplitView(&Form);
        // Animation is off so Open and Close take effect at once for the geometry checks.
        View->SetUseAnimation(false);
        View->SetDisplayMode(displayMode);
        View->SetPlacement(placement);
        View->SetCloseStyle(svcCompact);
        View->SetCompactWidth(45);
        View->SetOpenedWidth(200);
        View->SetAlign(placement == svpLeft ? alLeft : alRight);
        Content = new TQVXPanel(&Form);
        Content->SetAlign(alClient);
        View->OnOpening = [this](TSplitView*) { Events << "opening"; };
        View->OnOpened = [this](TSplitView*) { Events << "opened"; };
        View->OnClosing = [this](TSplitView*) { Events << "closing"; };
        View->OnClosed = [this](TSplitView*) { Events << "closed"; };
    }
};

} // namespace

TEST(QVXSplitView, DockedPaneTakesRoomFromItsNeighbour) {
    TestApp();
    TPaneForm f(svmDocked);
    EXPECT_TRUE(f.View->Opened());
    EXPECT_EQ(f.View->geometry(), QRect(0, 0, 200, 300));
    // Docked and open, the pane takes 200 and the content gets the other 400.
    EXPECT_EQ(f.Content->geometry(), QRect(200, 0, 400, 300));

    f.View->Close();
    EXPECT_EQ(f.Events, (QStringList{"closing", "closed"}));
    EXPECT_EQ(f.View->width(), 45);
    // Closed in compact style, the pane keeps 45 pixels and the content grows to 555.
    EXPECT_EQ(f.Content->geometry(), QRect(45, 0, 555, 300));
    f.View->Close();
    EXPECT_EQ(f.Events.size(), 2) << "closing a closed pane does nothing";

    f.View->SetCloseStyle(svcCollapse);
    // Switching to collapse style on a closed pane takes it to 0, and the content fills the form.
    EXPECT_EQ(f.View->width(), 0);
    EXPECT_EQ(f.Content->geometry(), QRect(0, 0, 600, 300));
    f.View->SetOpened(true);
    EXPECT_EQ(f.Events, (QStringList{"closing", "closed", "opening", "opened"}));
    EXPECT_EQ(f.Content->geometry(), QRect(200, 0, 400, 300));
}

TEST(QVXSplitView, OverlaidPaneOpensOverItsNeighbour) {
    TestApp();
    for (int placement : {svpLeft, svpRight}) {
        SCOPED_TRACE(placement);
        TPaneForm f(svmOverlay, placement);
        const bool left = placement == svpLeft;
        // Overlaid, the content always leaves only the compact 45 pixels, whether the pane is open
        // or closed.
        EXPECT_EQ(f.Content->geometry(), QRect(left ? 45 : 0, 0, 555, 300))
            << "only the compact width is taken";
        // On the right, the open pane starts at 600 - 200 = 400; closed, it starts at 600 - 45 =
        // 555.
        EXPECT_EQ(f.View->geometry(), QRect(left ? 0 : 400, 0, 200, 300));
        // As the last child, the pane is stacked above the content panel.
        EXPECT_EQ(f.Form.children().last(), f.View) << "above the control placed after it";

        f.View->Close();
        EXPECT_EQ(f.View->geometry(), QRect(left ? 0 : 555, 0, 45, 300));
        EXPECT_EQ(f.Content->geometry(), QRect(left ? 45 : 0, 0, 555, 300));

        f.View->Open();
        f.Form.SetBounds(0, 0, 700, 300);
        // After the form widens to 700, a right pane moves to 500 and the content grows to 655.
        EXPECT_EQ(f.View->geometry(), QRect(left ? 0 : 500, 0, 200, 300));
        EXPECT_EQ(f.Content->geometry(), QRect(left ? 45 : 0, 0, 655, 300));
        EXPECT_EQ(f.Form.children().last(), f.View) << "the open pane is on top";
    }
}

TEST(QVXSplitView, SlidesOpenThenTellsItIsOpen) {
    TestApp();
    TPaneForm f(svmOverlay);
    f.View->Close();
    f.View->SetUseAnimation(true);
    // Steps of 50 every 5 ms; "opened" is expected only once the slide has finished.
    f.View->SetAnimationStep(50);
    f.View->SetAnimationDelay(5);
    f.Events.clear();
    f.View->Open();
    EXPECT_TRUE(f.View->IsAnimating());
    EXPECT_EQ(f.Events, QStringList{"opening"});
    QElapsedTimer waited;
    waited.start();
    // Processes events until the slide ends, giving up after a time limit so a stuck animation
    // cannot hang the test.
    while (f.View->IsAnimating() && waited.elapsed() < HangLimitMs(5000))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(f.Events, (QStringList{"opening", "opened"}));
    EXPECT_EQ(f.View->width(), 200);
}
