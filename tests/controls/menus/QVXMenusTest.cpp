// The recent-files menu: captions, hints, the number of items and the click.

#include "controls/QVXMenus.h"
#include "support/TestSupport.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace {

// Builds a name of exactly length characters: the given first character, then letters cycling by
// index from 'b' (i % 26 added to 'a'), so neighbouring characters differ and the left and right
// slices checked below cannot match by chance; for example, length 4 gives "/bcd". length must be
// at least 1 because name[0] is written.
QString NameOfLength(int length, QChar first = QLatin1Char('/')) {
    QString name(length, QLatin1Char('x'));
    name[0] = first;
    for (int i = 1; i < length; ++i)
        name[i] = QChar(QLatin1Char('a').unicode() + i % 26);
    return name;
}

} // namespace

// A shortened caption keeps 3 leading characters, "..." and 107 trailing ones, so 150 characters
// become 3 + 3 + 107 = 113.
TEST(HistoryItemCaption, ShortensOnlyNamesLongerThan110Characters) {
    const QString longName = NameOfLength(150);
    const QString caption = HistoryItemCaption(longName);
    EXPECT_EQ(caption.size(), 113);
    EXPECT_EQ(caption, longName.left(3) + QStringLiteral("...") + longName.right(107));

    for (int length : {105, 110}) {
        SCOPED_TRACE(length);
        const QString name = NameOfLength(length);
        EXPECT_EQ(HistoryItemCaption(name), name) << "no caption longer than the name";
    }
    // 111 is the first length that is shortened, and its caption is 113 characters, two more than
    // the name.
    const QString name111 = NameOfLength(111);
    EXPECT_EQ(HistoryItemCaption(name111),
              name111.left(3) + QStringLiteral("...") + name111.right(107));
}

TEST(QVXPopupMenu, ListsTheFirstFilesWithRawHintsAndNames) {
    TestApp();
    TQVXPopupMenu menu;
    // The default cap is 10.
    EXPECT_EQ(menu.MaxHistoryfiles(), 10);
    QStringList files;
    for (int i = 0; i < 10; ++i)
        files << QStringLiteral("/games/game%1.cngame").arg(i);
    files[1] = QStringLiteral("/games/Smith & Jones.cngame");
    QList<TMenuItem*> created;
    // Called once for each item the menu creates, with the menu as sender; the image index set
    // here is still on the item afterwards.
    menu.OnMenuItemCreate = [&](TQVXPopupMenu* sender, TMenuItem* item) {
        EXPECT_EQ(sender, &menu);
        item->SetImageIndex(29);
        created << item;
    };
    QStringList clicked;
    menu.OnHistoryItemClick = [&](TMenuItem*, const QString& fileName) { clicked << fileName; };

    // The cap is set before the list, so only files[0..2] become items.
    menu.SetMaxHistoryfiles(3);
    EXPECT_EQ(menu.Count(), 0);
    menu.SetHistoryfiles(files);
    ASSERT_EQ(menu.Count(), 3) << "3 of 10";
    EXPECT_EQ(created.size(), 3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // Tag is the item's position in the list, and Hint is the raw file name, unescaped.
        EXPECT_EQ(menu.Items(i)->Tag(), i);
        EXPECT_EQ(menu.Items(i)->Hint(), files[i]);
        EXPECT_EQ(menu.Items(i)->ImageIndex(), 29);
        EXPECT_NE(qobject_cast<TQVXMenuItem*>(menu.Items(i)), nullptr);
    }
    // Qt shows "&&" as one "&"; a single one would vanish as an accelerator.
    EXPECT_EQ(menu.Items(1)->Caption(), QStringLiteral("/games/Smith && Jones.cngame"));
    EXPECT_EQ(menu.Items(1)->Hint(), files[1]);
    // The click handler receives the raw name, as in the hint, not the escaped caption.
    menu.Items(1)->trigger();
    EXPECT_EQ(clicked, QStringList{files[1]});

    // Setting the list again rebuilds the items, so item 0 now holds what was files[1].
    files.removeFirst();
    menu.SetHistoryfiles(files);
    EXPECT_EQ(menu.Items(0)->Hint(), files[0]);
    // Raising the cap alone re-lists the 9 stored names without another SetHistoryfiles call.
    menu.SetMaxHistoryfiles(20);
    EXPECT_EQ(menu.Count(), 9);
    menu.SetHistoryfiles({});
    EXPECT_EQ(menu.Count(), 0);
}

TEST(QVXPopupMenu, AnItemMayRebuildTheMenuFromItsOwnClick) {
    TestApp();
    TQVXPopupMenu menu;
    const QStringList files = {QStringLiteral("/a.cngame"), QStringLiteral("/b.cngame")};
    menu.SetHistoryfiles(files);
    QString opened;
    // What the main window does: the opened game goes first in the history.
    menu.OnHistoryItemClick = [&](TMenuItem*, const QString& fileName) {
        opened = fileName;
        // Rebuilds the menu while the clicked item's signal is still running, so that item must
        // outlive the handler.
        menu.SetHistoryfiles({fileName, files[0]});
    };
    menu.Items(1)->trigger();
    // Flushes deferred deletes so the old items are really gone before counting.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(opened, files[1]);
    ASSERT_EQ(menu.Count(), 2);
    EXPECT_EQ(menu.Items(0)->Hint(), files[1]);
    // The QActions themselves drop to two, not just the visible items.
    EXPECT_EQ(menu.actions().size(), 2);
}
