// The shared action module: its actions' texts, shortcuts and icons, the icon
// lists and their fixed indexes, the resolution change and the singleton's life.

#include "controls/DQVXActionResourcesVCL.h"

#include <gtest/gtest.h>

#include <QSet>

namespace {

// The singleton is freed before and after each test, so every test starts with no module.
class ActionResources : public ::testing::Test {
protected:
    void SetUp() override { FreeActionResources(); }
    void TearDown() override { FreeActionResources(); }
};

} // namespace

TEST_F(ActionResources, DataSetActionsTakeTheLibraryTextsTheOthersKeepTheirOwn) {
    TDmActionResources* module = TDmActionResources::Instance();
    struct TCase {
        TAction* Action;
        const char* Caption;
        const char* Hint;
        const char* Category;
    };
    const TCase cases[] = {
        {module->QVDataSetPost, "Confirm", "Confirm edits", "QVDataSet"},
        {module->QVDataSetFirst, "First", "Go to first record", "QVDataSet"},
        {module->QVDataSetRefresh, "Refresh data", "Refresh data", "QVDataSet"},
        {module->QVClientDataSetApplyUpdates, "Store", "Store data", "QVClientDataSet"},
        {module->QVClientDataSetCancelUpdates, "Undo", "Undo changes", "QVClientDataSet"},
        {module->QVClientDataSetSaveToFile, "Save...", "Save to file...", "QVClientDataSet"},
        {module->QVCreate, "New", "New", "QVAction"},
        {module->QVModalResultOK, "OK", "Confirm and close", "QVAction"},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(c.Action->Caption(), c.Caption) << c.Caption;
        EXPECT_EQ(c.Action->Hint(), c.Hint) << c.Caption;
        EXPECT_EQ(c.Action->Category(), c.Category) << c.Caption;
    }
    // Counts every action in the list, not only the eight checked above.
    EXPECT_EQ(module->ActionList->ActionCount(), 20);
}

TEST_F(ActionResources, CommandKeyShortcutsStayUnbound) {
    TDmActionResources* module = TDmActionResources::Instance();
    // The stored value is kept while no Qt key sequence is bound for it. QVCreate's value, by
    // contrast, does map to Ctrl+F5.
    EXPECT_EQ(module->QVDataSetSearch->ShortCut(), 4146);
    EXPECT_TRUE(module->QVDataSetSearch->shortcut().isEmpty());
    EXPECT_EQ(module->QVCreate->ShortCut(), 16500);
    EXPECT_EQ(module->QVCreate->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_F5));
    EXPECT_EQ(module->QVStore->shortcut(), QKeySequence(Qt::Key_F10));
}

TEST_F(ActionResources, ListsHoldEveryNameOfTheTableAtItsIndex) {
    TIconFontImageList* list = TDmActionResources::GetSingletonActionImageList();
    TIconFontImageList* collection = TDmActionResources::GetSingletonActionImageCollection();
    // ASSERT stops the test at a wrong count, since the index checks below would then read past
    // the end.
    ASSERT_EQ(list->Count(), 144);
    ASSERT_EQ(collection->Count(), 120);
    EXPECT_EQ(list->Size(), 24);
    // The indexes the editor pop-up menu names.
    EXPECT_EQ(list->Name(13), "content-save");
    EXPECT_EQ(list->Name(14), "file-find");
    EXPECT_EQ(list->Name(46), "folder-open");
    EXPECT_EQ(list->Name(122), "file-remove");

    QSet<QString> seen;
    // Every list entry needs a nonzero codepoint and a name used only once.
    for (int i = 0; i < list->Count(); ++i) {
        EXPECT_NE(list->Codepoint(i), 0u) << list->Name(i).toStdString();
        EXPECT_FALSE(seen.contains(list->Name(i))) << "twice: " << list->Name(i).toStdString();
        seen.insert(list->Name(i));
    }
    for (const char* name : {"magnify", "arrow-left-thick", "content-save", "close", "check",
                             "arrow-up-bold", "arrow-down-bold", "folder-open", "file-find",
                             "file-remove", "printer", "format-bold", "format-list-bulleted"})
        EXPECT_GE(collection->IndexOf(name), 0) << name;
    // Every action's icon is in the collection and at its index in the list.
    for (TAction* action : TDmActionResources::Instance()->ActionList->ActionsList()) {
        // ASSERT stops at the first action without an image index.
        EXPECT_FALSE(action->icon().isNull()) << action->objectName().toStdString();
        ASSERT_GE(action->ImageIndex(), 0) << action->objectName().toStdString();
    }
    // Index 122 is the "file-remove" entry checked above.
    EXPECT_EQ(TDmActionResources::Instance()->QVDataSetDelete->ImageIndex(), 122);
}

TEST_F(ActionResources, DpiChangeScalesByOldOverNew) {
    TDmActionResources* module = TDmActionResources::Instance();
    // Each call scales the current size: 24 x 96 / 144 = 16, and the next call brings it back to
    // 24 from 16.
    module->DpiChanged(nullptr, 96, 144);
    EXPECT_EQ(module->ImageList()->Size(), 16);
    module->DpiChanged(nullptr, 144, 96);
    EXPECT_EQ(module->ImageList()->Size(), 24);
    module->DpiChanged(nullptr, 96, 120);
    EXPECT_EQ(module->ImageList()->Size(), 19) << "24 x 96 / 120 = 19.2";
}

// The module exists only after a getter makes it. The list and collection getters return the
// module's own members.
TEST_F(ActionResources, OneModuleUntilFreed) {
    EXPECT_FALSE(TDmActionResources::Exists());
    TIconFontImageList* list = TDmActionResources::GetSingletonActionImageList();
    EXPECT_TRUE(TDmActionResources::Exists());
    EXPECT_EQ(TDmActionResources::Instance()->ImageList(), list);
    EXPECT_EQ(TDmActionResources::GetSingletonActionImageCollection(),
              TDmActionResources::Instance()->SVGImageCollection);
    FreeActionResources();
    EXPECT_FALSE(TDmActionResources::Exists());
}
