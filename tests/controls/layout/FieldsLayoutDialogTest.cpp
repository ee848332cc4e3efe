// "Change Fields layout": its logic without running it modally, and the run
// through the dialog service from the panel's menu command.

#include "controls/FQVXLayoutCampiVCL.h"
#include "controls/QVXCheckLst.h"
#include "controls/QVXLayoutControls.h"
#include "platform/db/DBClient.h"
#include "platform/rtl/SysUtils.h"
#include "ui/main/CNStartup.h"

#include "support/DialogsTesting.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QAction>

namespace {

// Five string fields and one record. The dialog is given the table directly as its source data
// set, without any panel. TearDown frees the dialog before the application state is reset.
class FieldsLayoutDialog : public ::testing::Test {
protected:
    void SetUp() override {
        TestApp();
        for (const char* name : {"Id", "Name", "PlayerName", "TeamId", "Notes"})
            Table.FieldDefs().Add(QString::fromLatin1(name), ftString, 20);
        Table.CreateDataSet();
        Table.AppendRecord({Variant("1"), Variant("A"), Variant("B"), Variant("T"), Variant("n")});
        Dialog = std::make_unique<TfmQVXLayoutCampi>();
        Dialog->FSourceDataSet = &Table;
    }
    void TearDown() override {
        Dialog.reset();
        ResetCourtnoteForTests();
    }

    TClientDataSet Table;
    std::unique_ptr<TfmQVXLayoutCampi> Dialog;
};

// Exclusion matches whole names, ignores case and trims spaces around list entries: "playername"
// excludes PlayerName, and " Id " matches "ID". "PlayerId" does not exclude "Id".
TEST_F(FieldsLayoutDialog, ExcludesWholeNamesOnly) {
    Dialog->FExcludedFields = "playername;TeamId";
    Dialog->FillList();
    // "Name" and "Id" stay although they occur inside the excluded names
    EXPECT_EQ(Dialog->ListedFields(), QStringList({"Id", "Name", "Notes"}));
    EXPECT_TRUE(IsExcludedFieldName(" Id ;x", "ID"));
    EXPECT_FALSE(IsExcludedFieldName("PlayerId", "Id"));
}

// Up is disabled with no row selected and on the first row, and Down is disabled on the last row.
// Changing the current row alone refreshes the actions. Moving row 4 up swaps it with row 3, and
// the selection follows it to row 3.
TEST_F(FieldsLayoutDialog, MovesAreEnabledForTheSelection) {
    Dialog->FillList();
    Dialog->clb->setCurrentRow(-1);
    Dialog->UpdateActions();
    EXPECT_FALSE(Dialog->acUp->isEnabled());
    EXPECT_FALSE(Dialog->acDown->isEnabled());
    Dialog->clb->setCurrentRow(0);
    EXPECT_FALSE(Dialog->acUp->isEnabled());
    EXPECT_TRUE(Dialog->acDown->isEnabled());
    Dialog->clb->setCurrentRow(4);
    EXPECT_TRUE(Dialog->acUp->isEnabled());
    EXPECT_FALSE(Dialog->acDown->isEnabled());
    Dialog->acUp->trigger();
    EXPECT_EQ(Dialog->ListedFields(), QStringList({"Id", "Name", "PlayerName", "Notes", "TeamId"}));
    EXPECT_EQ(Dialog->clb->currentRow(), 3);
}

// DropOnRow swaps the current row with the target row: 0 and 2 swap Id and PlayerName. A target of
// -1 swaps with the last row, so Name at 1 and Notes at 4 trade places.
TEST_F(FieldsLayoutDialog, ADropSwapsTwoItemsAndOnNoItemTheLast) {
    Dialog->FillList();
    Dialog->clb->setCurrentRow(0);
    Dialog->DropOnRow(2);
    EXPECT_EQ(Dialog->ListedFields(), QStringList({"PlayerName", "Name", "Id", "TeamId", "Notes"}));
    Dialog->clb->setCurrentRow(1);
    Dialog->DropOnRow(-1);
    EXPECT_EQ(Dialog->ListedFields(), QStringList({"PlayerName", "Notes", "Id", "TeamId", "Name"}));
    // the ticks travel with their items
    Dialog->clb->SetChecked(4, false);
    Dialog->clb->setCurrentRow(4);
    Dialog->DropOnRow(0);
    EXPECT_FALSE(Dialog->clb->Checked(0));
    EXPECT_TRUE(Dialog->clb->Checked(4));
}

// OK writes the list order into the field indexes and the ticks into Visible. The same TField
// objects stay in the data set, so pointers taken before OK remain valid. Notes moves from 4 to 0,
// and Id moves from 0 to 4 and is hidden.
TEST_F(FieldsLayoutDialog, OkOrdersAndHidesWithoutFreeingFields) {
    Dialog->FillList();
    TField* notes = Table.FieldByName("Notes");
    Dialog->clb->setCurrentRow(4);
    Dialog->DropOnRow(0);
    Dialog->clb->SetChecked(4, false); // "Id", now last
    Dialog->acOK->trigger();
    EXPECT_EQ(Dialog->ModalResult(), mrOk);
    EXPECT_EQ(notes->Index(), 0);
    EXPECT_EQ(Table.FieldByName("Notes"), notes);
    TField* id = Table.FindField("Id");
    ASSERT_TRUE(id) << "a hidden field stays in the data set";
    EXPECT_FALSE(id->Visible());
    EXPECT_EQ(id->Index(), 4);
    // a required hidden field does not block posting: it is still there
    EXPECT_EQ(Table.FieldCount(), 5);
    // listed again, the hidden field comes unticked
    Dialog->FillList();
    EXPECT_EQ(Dialog->ListedFields().last(), "Id");
    EXPECT_FALSE(Dialog->clb->Checked(4));
}

// Cancel leaves the table untouched, even after reordering and unticking in the list.
TEST_F(FieldsLayoutDialog, CancelChangesNothing) {
    Dialog->FillList();
    Dialog->clb->setCurrentRow(4);
    Dialog->DropOnRow(0);
    Dialog->clb->SetChecked(0, false);
    Dialog->acCancel->trigger();
    EXPECT_EQ(Dialog->ModalResult(), mrCancel);
    EXPECT_EQ(Table.FieldByName("Id")->Index(), 0);
    EXPECT_TRUE(Table.FieldByName("Notes")->Visible());
}

// The custom layout names only Id, Name and Notes, so the panel excludes PlayerName and TeamId and
// the dialog does not list them. The menu command posts the pending edit, keeping its value, runs
// the scripted dialog and fires AfterLayoutChanged once. The unticked Name then has no visible
// editor.
TEST_F(FieldsLayoutDialog, ThePanelsMenuCommandRunsItAndRebuilds) {
    TScriptedDialogsScope dialogs;
    TDataSource source;
    source.SetDataSet(&Table);
    QWidget window;
    auto* panel = new TQVXDBMultiEdit(&window);
    panel->SetCustomLayout("Id|-1|+0|15|-1\nName|-1|+0|15|-1\nNotes|-1|+0|15|-1");
    panel->SetDataSource(&source);
    ASSERT_EQ(panel->ExcludedFields(), "PlayerName;TeamId");
    int changed = 0;
    panel->AfterLayoutChanged = [&changed](QObject*) { ++changed; };
    Table.Edit();
    Table.FieldByName("Name")->SetAsStringValue("edited");
    dialogs->RunForm("fmQVXLayoutCampi", mrOk, [](QWidget* form) {
        auto* dialog = qobject_cast<TfmQVXLayoutCampi*>(form);
        // the excluded fields are not offered
        EXPECT_EQ(dialog->ListedFields(), QStringList({"Id", "Name", "Notes"}));
        dialog->clb->SetChecked(1, false);
        dialog->acOK->trigger();
    });
    ASSERT_EQ(panel->Fpm->Count(), 1);
    EXPECT_EQ(panel->Fpm->Items(0)->Caption(), "Change fields layout");
    panel->Fpm->Items(0)->Click();
    // A count of 0 shows the queued answer was used, so the dialog really ran through the service.
    EXPECT_EQ(dialogs->PendingFormAnswers(), 0);
    EXPECT_EQ(Table.State(), dsBrowse) << "the edit was posted first";
    EXPECT_EQ(Table.FieldByName("Name")->AsString(), "edited");
    EXPECT_EQ(changed, 1);
    EXPECT_FALSE(panel->GetEditControlByFieldName("Name")->isVisible());
    // The window is never shown, so Id is checked relative to the panel and not with isVisible.
    EXPECT_TRUE(panel->GetEditControlByFieldName("Id")->isVisibleTo(panel));
    delete panel;
}

} // namespace
