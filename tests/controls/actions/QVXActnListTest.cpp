// The library's actions on a small client data set of players: the hint rule,
// the search action with its dialog (scripted), the data-set actions' target,
// and the client-data-set actions that apply, cancel and save the change log.

#include "controls/QVXActnList.h"
#include "controls/FQVXRicercaVCL.h"
#include "platform/rtl/AtomicFile.h"
#include "support/DialogsTesting.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

namespace {

// Name, Notes (a memo: a blob), Score; a calculated and an internal
// calculated field after them.
class PlayersTest : public ::testing::Test {
protected:
    // Field defs come first so CreateDataSet builds the storage. The persistent fields then carry
    // labels that differ from their names, and the search dialog tests compare against those
    // labels. The three appended records differ only in Name, so any search or navigation result
    // shows in Current(). Binding the source last gives the actions a filled data set whose cursor
    // is on "Rossi".
    void SetUp() override {
        ds.setObjectName("cdsPlayers");
        ds.FieldDefs().Add("Name", ftString, 20);
        ds.FieldDefs().Add("Notes", ftMemo);
        ds.FieldDefs().Add("Score", ftInteger);
        AddField(new TStringField(&ds), "Name", fkData, "Player");
        AddField(new TMemoField(&ds), "Notes", fkData, "Notes");
        AddField(new TIntegerField(&ds), "Score", fkData, "Points");
        // "Shown" is calculated and "Key" is internal calculated. The search dialog is expected to
        // list the second but not the first.
        AddField(new TStringField(&ds), "Shown", fkCalculated, "Shown");
        AddField(new TStringField(&ds), "Key", fkInternalCalc, "Sort key");
        ds.CreateDataSet();
        for (const char* name : {"Rossi", "Bianchi", "Verdi"})
            ds.AppendRecord({Variant(name), Variant("note"), Variant(10)});
        ds.First();
        source.SetDataSet(&ds);
    }
    // Sets the name, kind and label, then attaches the field to ds, which CreateDataSet needs in
    // order to see it.
    void AddField(TField* field, const char* name, TFieldKind kind, const char* label) {
        field->SetFieldName(name);
        field->SetFieldKind(kind);
        field->SetDisplayLabel(label);
        field->SetDataSet(&ds);
    }
    // The name under the cursor, used to tell where navigation, insert or search left the data
    // set.
    QString Current() const { return ds.FieldByName("Name")->AsString(); }

    // Declared first, so it is built before ds and source, which take &owner as parent, and
    // destroyed after them. The actions are owned by it too, and the AllDataSets test looks for
    // client data sets among its children.
    TForm owner;
    TClientDataSet ds{&owner};
    TDataSource source{&owner};
};

// A data-aware control as the library's publish their data source.
class TDataAwareEdit : public TEdit {
    Q_OBJECT
    Q_PROPERTY(TDataSource* DataSource READ DataSource)
public:
    using TEdit::TEdit;
    // Published through Q_PROPERTY, so PublishedDataSource can reach it. A dynamic property of the
    // same name is not enough (see the plain TEdit below).
    TDataSource* DataSource() const { return FDataSource; }
    // Public so the test can wire the source directly without a setter.
    TDataSource* FDataSource = nullptr;
};

} // namespace

// A non-empty stored hint wins. Otherwise the hint is the caption, followed by a space and the
// description when there is one. For example, "Delete" with "records" gives "Delete records", and
// "Delete" with "" gives just "Delete".
TEST(QVAction, HintFollowsStoredHintElseCaptionAndDescription) {
    struct TCase {
        const char* Hint;
        const char* Description;
        const char* Expected;
    };
    const TCase cases[] = {
        {"", "records", "Delete records"},
        {"", "", "Delete"},
        {"Remove it", "records", "Remove it"},
    };
    for (const TCase& c : cases) {
        // A fresh action per case, so no hint set in an earlier case carries over.
        TQVAction action;
        action.SetCaption("Delete");
        action.SetDescription(c.Description);
        action.SetHint(c.Hint);
        // The three reads must agree: the accessor, the Qt property and the tool tip.
        EXPECT_EQ(action.Hint(), c.Expected) << c.Hint << "/" << c.Description;
        EXPECT_EQ(action.property("Hint").toString(), c.Expected);
        EXPECT_EQ(action.toolTip(), c.Expected);
    }
}

// Both manage flags start false. Changing the local options after SetAccessControlOptions must not
// reach the action, which shows that the setter copies them.
TEST(QVAction, AccessControlOptionsAreCopiedNotShared) {
    TQVAction action;
    EXPECT_FALSE(action.AccessControlOptions()->ManageVisible());
    EXPECT_FALSE(action.AccessControlOptions()->ManageEnabled());
    TQVActionAccessControlOptions options;
    options.SetManageEnabled(true);
    action.SetAccessControlOptions(options);
    options.SetManageEnabled(false);
    EXPECT_TRUE(action.AccessControlOptions()->ManageEnabled());
}

// With no source of its own and no focused control, Update finds no data set and disables the
// action.
TEST_F(PlayersTest, DataSetActionsActOnTheirSourceElseTheFocusedControls) {
    TQVDataSetLast last(&owner);
    last.Update();
    EXPECT_FALSE(last.Enabled()) << "no data source and nothing focused";

    auto* edit = new TDataAwareEdit(&owner);
    edit->FDataSource = &source;
    auto* plain = new TEdit(&owner);
    plain->setProperty("DataSource", QVariant::fromValue<QObject*>(&source));
    EXPECT_EQ(PublishedDataSource(plain), nullptr) << "a dynamic property is not published";
    // The window must be shown and active, and events processed, before focus really lands. The
    // ASSERT stops the test early if the platform refuses focus.
    owner.show();
    QApplication::setActiveWindow(&owner);
    edit->setFocus();
    QCoreApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), edit);
    // Update now takes the data set from the focused control's published source. The cursor is on
    // the first record, so Last is enabled, and running it moves the cursor to "Verdi".
    last.Update();
    EXPECT_TRUE(last.Enabled());
    EXPECT_TRUE(last.Execute());
    EXPECT_EQ(Current(), "Verdi");
    last.Update();
    EXPECT_FALSE(last.Enabled()) << "at the end already";

    // The action's own data source wins over the focused control's.
    TDataSource other(&owner);
    // The other source has no data set, so the action stays disabled and Execute returns false. It
    // ignores the focused edit even though that edit's source could move the cursor.
    TQVDataSetFirst first(&owner);
    first.SetDataSource(&other);
    first.Update();
    EXPECT_FALSE(first.Enabled());
    EXPECT_FALSE(first.Execute());
    EXPECT_EQ(Current(), "Verdi");
    owner.hide();
}

// BeforeExecute receives the action as sender and the data source as target. With AppendRecord
// set, the new record goes to the end even though the cursor is on the first one.
TEST_F(PlayersTest, InsertFiresBeforeExecuteAndAppendsWhenAsked) {
    TQVDataSetInsert insert(&owner);
    insert.SetDataSource(&source);
    QObject* seenTarget = nullptr;
    insert.BeforeExecute = [&](QObject* sender, QObject* target) {
        EXPECT_EQ(sender, &insert);
        seenTarget = target;
    };
    ds.First();
    insert.SetAppendRecord(true);
    insert.Execute();
    EXPECT_EQ(seenTarget, &source);
    EXPECT_EQ(ds.State(), dsInsert);
    ds.FieldByName("Name")->SetAsStringValue("Neri");
    ds.Post();
    ds.Last();
    EXPECT_EQ(Current(), "Neri") << "appended at the end";

    // Post has just returned the data set to browsing, so there is nothing for the post action to
    // post.
    TQVDataSetPost post(&owner);
    post.SetDataSource(&source);
    post.Update();
    EXPECT_FALSE(post.Enabled()) << "nothing being edited";
}

// ---------------------------------------------------------------------------
// Search

TEST_F(PlayersTest, SearchDialogListsDataAndInternalCalculatedFieldsWithoutBlobs) {
    // Name, Score and Key are listed by their labels. Notes (a blob) and Shown (calculated) are
    // skipped, so entry 1 maps back to the Score field.
    TfmRicerca form;
    form.SetSearchFields(&ds, form.cbFieldsMaster);
    EXPECT_EQ(form.cbFieldsMaster->Items(), QStringList({"Player", "Points", "Sort key"}));
    EXPECT_EQ(form.cbFieldsMaster->ItemIndex(), 0);
    EXPECT_EQ(TfmRicerca::FieldOfEntry(form.cbFieldsMaster, 1), ds.FieldByName("Score"));
    EXPECT_EQ(form.Caption(), "Search value");
    EXPECT_EQ(form.bbChiudi->Caption(), "Close");
}

// The dialog's ticks from the action's options, and the options from the ticks.
TEST_F(PlayersTest, SearchOptionsTravelBothWays) {
    // No loCaseInsensitive means the case box is ticked. No loPartialKey means the exact box is
    // ticked. So 0 ticks both, and both flags together tick neither.
    struct TCase {
        TLocateOptions Options;
        bool CaseSensitive;
        bool ExactMatch;
    };
    const TCase cases[] = {
        {loCaseInsensitive | loPartialKey, false, false},
        {loCaseInsensitive, false, true},
        {loPartialKey, true, false},
        {0, true, true},
    };
    for (const TCase& c : cases) {
        // A fresh scripted scope per case, so each case gets exactly one scripted form.
        TScriptedDialogsScope dialogs;
        TQVDataSetSearch search(&owner);
        search.SetDataSource(&source);
        search.SetOptions(c.Options);
        // The key field and value fill the dialog on open: the field combo shows "Points" and the
        // edit shows "Ver".
        search.SetKeyFields("Score");
        search.SetKeyValues(Variant("Ver"));
        bool shownCase = false, shownExact = false;
        QString shownValue, shownField;
        // The script records what the dialog shows, then switches the field to entry 0 (Player)
        // and presses search with the ticks untouched.
        dialogs->RunForm("fmRicerca", mrOk, [&](QWidget* widget) {
            auto* form = static_cast<TfmRicerca*>(widget);
            form->show();
            shownCase = form->cbCaseSensitive->Checked();
            shownExact = form->cbExactKey->Checked();
            shownValue = form->edRicercaMaster->Text();
            shownField = form->cbFieldsMaster->Text();
            // The user looks for a name instead; the ticks stay as shown.
            form->cbFieldsMaster->SetItemIndex(0);
            form->bbRicerca->Click();
        });
        // The search then runs on Name from the first record. A partial key finds "Verdi", even in
        // the case-sensitive case. An exact key matches no whole name and raises.
        ds.First();
        if (c.ExactMatch)
            EXPECT_THROW(search.Execute(), EDatabaseError) << "\"Ver\" is no whole name";
        else
            EXPECT_NO_THROW(search.Execute());
        EXPECT_EQ(shownCase, c.CaseSensitive) << c.Options;
        EXPECT_EQ(shownExact, c.ExactMatch) << c.Options;
        EXPECT_EQ(shownValue, "Ver");
        EXPECT_EQ(shownField, "Points");
        EXPECT_EQ(search.Options(), c.Options) << "unchanged ticks give the same options back";
        EXPECT_EQ(search.KeyFields(), "Name");
        EXPECT_EQ(search.Found(), (c.Options & loPartialKey) != 0);
    }
}

// Exact ticked and case unticked gives loCaseInsensitive without loPartialKey. So "verdi" matches
// "Verdi" only as a whole name compared without case.
TEST_F(PlayersTest, ExactMatchWithoutCaseLocatesIgnoringCaseOnly) {
    TScriptedDialogsScope dialogs;
    TQVDataSetSearch search(&owner);
    search.SetDataSource(&source);
    dialogs->RunForm("fmRicerca", mrOk, [](QWidget* widget) {
        auto* form = static_cast<TfmRicerca*>(widget);
        form->show();
        form->edRicercaMaster->SetText("verdi");
        form->cbExactKey->SetChecked(true);
        form->cbCaseSensitive->SetChecked(false);
        form->bbRicerca->Click();
    });
    search.Execute();
    EXPECT_EQ(search.Options(), TLocateOptions(loCaseInsensitive));
    EXPECT_TRUE(search.Found());
    EXPECT_EQ(Current(), "Verdi");
}

// A miss found through the dialog raises "Pattern not found!" and leaves Found false.
TEST_F(PlayersTest, DialogSearchFindingNothingRaisesTheSilentOneSetsFound) {
    TScriptedDialogsScope dialogs;
    TQVDataSetSearch search(&owner);
    search.SetDataSource(&source);
    dialogs->RunForm("fmRicerca", mrOk, [](QWidget* widget) {
        auto* form = static_cast<TfmRicerca*>(widget);
        form->show();
        form->edRicercaMaster->SetText("Nobody");
        form->bbRicerca->Click();
    });
    try {
        search.Execute();
        ADD_FAILURE() << "no error";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), "Pattern not found!");
    }
    EXPECT_FALSE(search.Found());

    // Cancel leaves everything as it was.
    dialogs->RunForm("fmRicerca", mrCancel);
    EXPECT_NO_THROW(search.Execute());
    EXPECT_EQ(search.KeyValues().AsString(), "Nobody");

    // Without the dialog no form is scripted. A hit moves the cursor, and a miss only clears Found
    // instead of raising.
    search.SetShowParamDialog(false);
    search.SetKeyValues(Variant("Bian"));
    EXPECT_NO_THROW(search.Execute());
    EXPECT_TRUE(search.Found());
    EXPECT_EQ(Current(), "Bianchi");
    search.SetKeyValues(Variant("Nobody"));
    EXPECT_NO_THROW(search.Execute());
    EXPECT_FALSE(search.Found());
    // Only the two dialog runs used a form. The silent runs consumed no scripted answer.
    EXPECT_TRUE(dialogs->AllAnswered());
    EXPECT_EQ(dialogs->FormsRun().size(), 2u);

    // In edit state Update disables the search.
    ds.Edit();
    search.Update();
    EXPECT_FALSE(search.Enabled()) << "only while browsing";
}

// ---------------------------------------------------------------------------
// Client-data-set actions

namespace {

class ChangeLogTest : public PlayersTest {
protected:
    // MergeChangeLog makes the three appended records base data before the first save. The file on
    // disk then holds "Rossi", and the single rename to "Rossini" is the only logged change
    // (ChangeCount 1).
    void SetUp() override {
        PlayersTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        ds.MergeChangeLog();
        ds.SetFileName(dir.filePath("players.xml"));
        ds.SaveToFile();
        ds.First();
        ds.Edit();
        ds.FieldByName("Name")->SetAsStringValue("Rossini");
        ds.Post();
    }
    // Clears any write fault a test installed, so later tests write normally.
    void TearDown() override { SetAtomicWriteFaultForTests({}); }
    // Yields empty bytes when the file cannot be opened, so the content checks fail instead of
    // throwing.
    QByteArray FileBytes() const {
        QFile file(ds.FileName());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    QTemporaryDir dir;
};

} // namespace

// The three scripted buttons are consumed in order, one per Execute. No and Cancel keep the log,
// and Yes reverts the rename so the first record reads "Rossi" again.
TEST_F(ChangeLogTest, CancelUpdatesOnlyOnYes) {
    TQVClientDataSetCancelUpdates cancel(&owner);
    cancel.SetDataSource(&source);
    cancel.Update();
    EXPECT_TRUE(cancel.Enabled());
    TScriptedDialogsScope dialogs;
    dialogs->PressButton(mbNo);
    dialogs->PressButton(mbCancel);
    dialogs->PressButton(mbYes);
    cancel.Execute();
    cancel.Execute();
    EXPECT_EQ(ds.ChangeCount(), 1) << "No and Cancel keep every change";
    cancel.Execute();
    EXPECT_EQ(ds.ChangeCount(), 0);
    ds.First();
    EXPECT_EQ(Current(), "Rossi");
    ASSERT_EQ(dialogs->Messages().size(), 3u);
    EXPECT_EQ(dialogs->Messages()[0].Text, "Confirm rollback changes?");
    EXPECT_EQ(dialogs->Messages()[0].Buttons, mbYesNoCancel);
    // With the log empty there is nothing to cancel, so the action is disabled.
    cancel.Update();
    EXPECT_FALSE(cancel.Enabled());
}

TEST_F(ChangeLogTest, ApplyUpdatesStoresTheFileAndMergesTheLog) {
    TQVClientDataSetApplyUpdates apply(&owner);
    apply.SetDataSource(&source);
    apply.Update();
    EXPECT_TRUE(apply.Enabled());
    apply.Execute();
    EXPECT_EQ(ds.ChangeCount(), 0);
    EXPECT_TRUE(FileBytes().contains("Rossini"));
    EXPECT_FALSE(FileBytes().contains("RowState")) << "the file holds the merged records";
    // The merge emptied the change log, which disables the action.
    apply.Update();
    EXPECT_FALSE(apply.Enabled());
}

// The fault hook lets each write store only half of what is offered, so the store fails. The
// action must raise an error naming the file, keep the logged change and leave the bytes saved in
// SetUp in place.
TEST_F(ChangeLogTest, FailingApplyRaisesAndKeepsTheChangeLog) {
    const QByteArray before = FileBytes();
    SetAtomicWriteFaultForTests([](const QString&, qint64 offered) { return offered / 2; });
    TQVClientDataSetApplyUpdates apply(&owner);
    apply.SetDataSource(&source);
    try {
        apply.Execute();
        ADD_FAILURE() << "a failed store reported as success";
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(e.Message().contains("players.xml")) << e.Message().toStdString();
    }
    EXPECT_EQ(ds.ChangeCount(), 1);
    EXPECT_EQ(ds.UpdateStatus(), usModified);
    EXPECT_EQ(FileBytes(), before);
}

// The second client data set is owned by the same form and has its own file name but was never
// saved. With AllDataSets set, applying merges its log as well and writes codes.xml.
TEST_F(ChangeLogTest, AllDataSetsActsOnEveryClientDataSetOfTheOwner) {
    TClientDataSet other(&owner);
    other.FieldDefs().Add("Code", ftInteger);
    other.CreateDataSet();
    other.AppendRecord({Variant(1)});
    other.SetFileName(dir.filePath("codes.xml"));
    TQVClientDataSetApplyUpdates apply(&owner);
    apply.SetDataSource(&source);
    apply.SetAllDataSets(true);
    apply.Execute();
    EXPECT_EQ(ds.ChangeCount(), 0);
    EXPECT_EQ(other.ChangeCount(), 0);
    EXPECT_TRUE(QFile::exists(dir.filePath("codes.xml")));
}

// Only a final ".xml" extension, compared without case, selects XML. A folder named with "xml", an
// extra ".cds" after ".xml" or no extension at all gives binary.
TEST(SaveToFileFormat, ByTheExtensionIgnoringCase) {
    struct TCase {
        const char* Name;
        TDataPacketFormat Format;
    };
    const TCase cases[] = {
        {"players.xml", dfXMLUTF8},  {"PLAYERS.XML", dfXMLUTF8},         {"a/b.Xml", dfXMLUTF8},
        {"xmldata/x.cds", dfBinary}, {"players.xml.cds", dfBinary},      {"players.cds", dfBinary},
        {"XMLfile", dfBinary},       {"/data/XML/teams.xml", dfXMLUTF8},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(SaveToFileFormat(c.Name), c.Format) << c.Name;
}

// BeforeExecute fires once per Execute. The written file is XML text holding the edited name.
TEST_F(ChangeLogTest, SaveToFileWritesXmlAndRefusesTheBinaryFormat) {
    TQVClientDataSetSaveToFile save(&owner);
    save.SetDataSource(&source);
    int before = 0;
    save.BeforeExecute = [&](QObject*, QObject*) { ++before; };
    save.Update();
    EXPECT_TRUE(save.Enabled());
    save.Execute();
    EXPECT_EQ(before, 1);
    EXPECT_TRUE(FileBytes().startsWith("<?xml"));
    EXPECT_TRUE(FileBytes().contains("Rossini"));

    // The folder is created first, so the failure below comes from the binary format refusal and
    // not from a missing directory. No file is left behind.
    ASSERT_TRUE(QDir(dir.path()).mkdir("xmldata"));
    const QString binary = dir.filePath("xmldata/x.cds");
    ds.SetFileName(binary);
    try {
        save.Execute();
        ADD_FAILURE() << "no error";
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(e.Message().contains(binary)) << e.Message().toStdString();
    }
    EXPECT_FALSE(QFile::exists(binary));

    // With an empty file name Update disables the action. Calling ExecuteTarget directly skips
    // that check and must raise.
    ds.SetFileName(QString());
    save.Update();
    EXPECT_FALSE(save.Enabled());
    try {
        save.ExecuteTarget(&source); // as a handler would, past the disabled state
        ADD_FAILURE() << "no error";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), "Cannot save data to file. File name not specified");
    }
}

#include "QVXActnListTest.moc"
