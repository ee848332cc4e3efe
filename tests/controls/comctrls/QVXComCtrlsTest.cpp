#include "controls/QVXComCtrls.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QPointer>

namespace {

void Send(QWidget* widget, QEvent::Type type, const QPoint& at) {
    QMouseEvent event(type, QPointF(at), widget->mapToGlobal(QPointF(at)), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// A left click, or a double click (press, release, double-click, release).
void Click(QWidget* widget, const QPoint& at, bool twice = false) {
    Send(widget, QEvent::MouseButtonPress, at);
    Send(widget, QEvent::MouseButtonRelease, at);
    if (twice) {
        Send(widget, QEvent::MouseButtonDblClick, at);
        Send(widget, QEvent::MouseButtonRelease, at);
    }
}

} // namespace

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

    const QPoint empty(50, 250);
    ASSERT_EQ(view.itemAt(empty), nullptr);
    Click(view.viewport(), empty);
    Click(view.viewport(), empty, true);
    EXPECT_TRUE(second->isSelected());
    EXPECT_EQ(view.currentItem(), second);

    // A click on an item still selects it.
    Click(view.viewport(), view.visualItemRect(first).center());
    EXPECT_TRUE(first->isSelected());
    EXPECT_FALSE(second->isSelected());

    // A plain tree view clears the selection as usual (the list view is the exception).
    TQVXTreeView tree;
    tree.resize(300, 300);
    auto* only = new QTreeWidgetItem(&tree, QStringList{"Team"});
    tree.show();
    tree.setCurrentItem(only);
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
    tabs.CloseTab(1);
    EXPECT_EQ(tabs.Tabs(), QStringList({"One", "Three"}));
    ASSERT_EQ(fired.size(), 1u);
    EXPECT_EQ(fired[0], std::make_pair(static_cast<QObject*>(&tabs), 1));
    tabs.CloseTab(5); // no such tab: nothing happens
    EXPECT_EQ(fired.size(), 1u);

    // Shown, the tabs make room for the button; off again, the texts are plain.
    tabs.SetShowCloseButton(true);
    EXPECT_EQ(tabs.Tabs(), QStringList({"One        ", "Three        "}));
    tabs.AddTab(" Four ");
    EXPECT_EQ(tabs.Tabs().last(), "Four        ");
    tabs.SetShowCloseButton(false);
    EXPECT_EQ(tabs.Tabs(), QStringList({"One", "Three", "Four"}));
}

TEST(QVXComCtrls, CloseButtonsTakeTheirRectanglesWhenPaintedAndCloseOnRelease) {
    TestApp();
    EXPECT_EQ(TQVXTabCloseButtons::ButtonRect(QRect(10, 0, 100, 24), true), QRect(91, 4, 14, 14));
    EXPECT_EQ(TQVXTabCloseButtons::ButtonRect(QRect(10, 0, 100, 24), false), QRect(91, 3, 14, 14));

    TQVXPageControl pages;
    pages.resize(500, 300);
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
    EXPECT_TRUE(buttons->Rects()[1].isNull()) << "empty until painted";
    EXPECT_EQ(pages.Pages(0)->Caption(), "Game        ");
    EXPECT_EQ(pages.tabText(0), "Game        ");

    pages.show();
    QTabBar* bar = pages.tabBar();
    (void)pages.grab(); // paints the tabs and their buttons
    const QRect r = buttons->Rects()[1];
    EXPECT_EQ(r, TQVXTabCloseButtons::ButtonRect(bar->tabRect(1), false));

    // A page added later gets its room too.
    addPage("Charts");
    EXPECT_EQ(pages.tabText(3), "Charts        ");

    // A click on the second tab's button: the press selects that tab, the
    // release closes it.
    Click(bar, r.center());
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(pages.count(), 3);
    EXPECT_TRUE(second.isNull()) << "the closed page is freed";
    EXPECT_EQ(pages.tabText(1), "Chronology        ");

    // The mouse over a button makes it hot; leaving the bar cools it.
    (void)pages.grab();
    const QRect first = buttons->Rects()[0];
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
