// The structure editor offscreen, its questions scripted: the tree and its
// lazily loaded nodes, the check list and the chosen fields, the template
// actions, the modal run through the dialog service and the prints' hook.

#include "../../model/scoring/ModelTestSupport.h"

#include "controls/QVXButtons.h"
#include "foundation/QVLibMessages.h"
#include "model/QVInstantPresentation.h"
#include "platform/db/DBClient.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/IconFont.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"
#include "reports/QVDocProducer.h"
#include "support/DialogsTesting.h"
#include "support/ImmutableFolder.h"
#include "support/TestSupport.h"
#include "ui/app/CNFormUtils.h"
#include "ui/main/CNStartup.h"
#include "ui/reports/FStructureEditorVCL.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QPointer>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>

#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <optional>

namespace {

// Fixture: each test gets a game made by MakeGame(5, 3), two exposers over that game and its team,
// a scripted dialog scope, and a template path inside a fresh temporary folder. TearDown fails the
// test if any scripted answer was never used.
class StructEditor : public ModelTest {
protected:
    // ModelTest::SetUp runs before MakeGame so the model exists first. TestApp() is called before
    // the dialog scope is emplaced and before any form is created.
    void SetUp() override {
        ModelTest::SetUp();
        TestApp();
        FDialogs.emplace();
        game = MakeGame(5, 3);
        // Both exposers get the same setup. They differ only in object name and class name, and
        // the class name is the root text the tree shows (TCNGame, TCNTeam). The thorough,
        // recursing field options give the nested and dotted fields that the tests below look for.
        for (auto [exposer, name, cls] :
             {std::tuple{&exGame, "exPartita", "TCNGame"}, {&exTeam, "exSquadra", "TCNTeam"}}) {
            exposer->setObjectName(name);
            exposer->SetObjectClassName(cls);
            exposer->SetFieldOptions(foThorough | foRecurseNesting);
            exposer->SetGetDictionaryAttributes(false);
        }
        // Only the subjects are set here. exGame stays inactive unless a test shows it with the
        // source data, as the root test checks.
        exGame.SetSubject(game.get());
        exTeam.SetSubject(game->Team());
        // The folder is checked before its path is used. The template file is not created here:
        // tests write it with WriteTemplate or leave it missing, and the update test relies on it
        // starting absent.
        ASSERT_TRUE(folder.isValid());
        templateFile = folder.filePath("GameStats.ott");
    }
    // The scope is dropped after the check and before ModelTest::TearDown, which is the reverse of
    // the order in SetUp.
    void TearDown() override {
        EXPECT_TRUE((*FDialogs)->AllAnswered());
        FDialogs.reset();
        ModelTest::TearDown();
    }

    // Unwraps twice, first the optional and then the scope. It is valid only between SetUp and
    // TearDown.
    TScriptedDialogs& Dialogs() { return **FDialogs; }

    // Builds an editor on source and shows it. useSourceData, details and chosen go straight to
    // the form's SetUp, along with the fixture's template path. Callers expect the tree to be
    // there when this returns.
    std::unique_ptr<TfmStructEditor> Shown(TDataSet* source, bool useSourceData = false,
                                           const QList<TDataSet*>& details = {},
                                           const QStringList& chosen = {}) {
        auto form = CreateForm<TfmStructEditor>();
        form->SetUp(source, useSourceData, templateFile, details, chosen);
        form->show();
        return form;
    }

    // Reads column 0 of each item, keeping their order, so comparisons also check the order. An
    // empty list gives an empty result.
    static QStringList Texts(const QList<QTreeWidgetItem*>& items) {
        QStringList texts;
        for (const QTreeWidgetItem* item : items)
            texts << item->text(0);
        return texts;
    }
    // Top-level texts in tree order: the master first, then any detail data sets in the order they
    // were passed.
    static QStringList TopTexts(const TTreeView* tv) {
        QList<QTreeWidgetItem*> items;
        for (int i = 0; i < tv->topLevelItemCount(); ++i)
            items << tv->topLevelItem(i);
        return Texts(items);
    }
    // Direct children only. A node that has not been opened yet gives {"dummy"}, the placeholder
    // that lets it show an expander.
    static QStringList ChildTexts(const QTreeWidgetItem* item) {
        QList<QTreeWidgetItem*> items;
        for (int i = 0; i < item->childCount(); ++i)
            items << item->child(i);
        return Texts(items);
    }
    // Exact, recursive search that returns the first match in the tree's order, or null if there
    // is none. Node texts are full paths such as "TCNGame.Team.Players", so a match names one
    // node.
    static QTreeWidgetItem* Find(const TTreeView* tv, const QString& text) {
        const QList<QTreeWidgetItem*> found =
            tv->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.first();
    }
    // Position in the check list as it stands for the current node, or -1 when the name is not
    // listed. The list changes whenever another node is selected.
    static int FieldIndex(const TfmStructEditor& form, const QString& name) {
        const QStringList items = form.lbFields->Items();
        return int(items.indexOf(name));
    }
    // Opens a node as a click on its expander does, and selects it.
    static QTreeWidgetItem* Open(TfmStructEditor& form, const QString& text) {
        QTreeWidgetItem* item = Find(form.tv, text);
        if (!item)
            return nullptr;
        item->setExpanded(true);
        form.tv->setCurrentItem(item);
        return item;
    }
    // The user clicks a field's box.
    static void Click(TfmStructEditor& form, const QString& field) {
        const int index = FieldIndex(form, field);
        ASSERT_GE(index, 0) << field.toStdString();
        // Setting the opposite state goes through the form's own handling of a tick, which is why
        // UserFields changes right after this call.
        form.lbFields->SetChecked(index, !form.lbFields->Checked(index));
    }

    // WriteOnly truncates any earlier content. The file is closed when the QFile goes out of scope
    // at the end of the method.
    void WriteTemplate(const QByteArray& bytes) {
        QFile file(templateFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // Gives an empty array when the file is missing or cannot be opened, so a comparison with "old
    // template" fails in either case.
    QByteArray TemplateBytes() const {
        QFile file(templateFile);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // FDialogs is optional so the scope can be created in SetUp after TestApp and destroyed in
    // TearDown. The exposers are fixture members, so they outlive every form a test body creates.
    std::optional<TScriptedDialogsScope> FDialogs;
    TInstantRef<TCNGame> game;
    TQVInstantExposer exGame;
    TQVInstantExposer exTeam;
    QTemporaryDir folder;
    QString templateFile;
};

// The editor's root without the source data is a new selector of the same class with no records,
// and the exposer passed in stays closed. With the source data, the root uses the exposer itself,
// detail fields included.
TEST_F(StructEditor, TheRootStandsAloneWithoutDetailsAndHoldsAnEmptyCopyOfTheClass) {
    auto form = Shown(&exGame);
    EXPECT_EQ(TopTexts(form->tv), QStringList{"TCNGame"});
    QTreeWidgetItem* root = form->tv->topLevelItem(0);
    // Its children are there at once, expanded and selected; theirs come later.
    EXPECT_TRUE(root->isExpanded());
    EXPECT_EQ(form->tv->currentItem(), root);
    const QStringList children = ChildTexts(root);
    EXPECT_TRUE(children.contains("TCNGame.Quarters"));
    EXPECT_TRUE(children.contains("TCNGame.Events"));
    // No detail fields in the copy: of the teams only Id and Description.
    EXPECT_FALSE(children.contains("TCNGame.Team.Players"));
    // Every child of the root, nested ones included, starts with just the placeholder.
    for (int i = 0; i < root->childCount(); ++i)
        EXPECT_EQ(ChildTexts(root->child(i)), QStringList{"dummy"}) << i;

    // Not the source: a selector of the class, with its fields and no record.
    auto* master = qobject_cast<TQVInstantSelector*>(form->MasterDataSet());
    // MasterDataSet is the root's data set: NodeDataSet of the root item returns the same object.
    ASSERT_NE(master, nullptr);
    EXPECT_EQ(master->QVClassName(), "TCNGame");
    EXPECT_TRUE(master->Active());
    EXPECT_EQ(master->RecordCount(), 0);
    EXPECT_TRUE(master->Command().isEmpty());
    EXPECT_FALSE(exGame.Active());
    EXPECT_EQ(TfmStructEditor::NodeDataSet(root), master);

    // With the source data, the root holds the source itself, as the prints
    // show the game's exposer with every detail field.
    exGame.IncludeFieldOptions()->SetAllDetailFields(true);
    // SetAllDetailFields is set before the editor opens the exposer, which is why Team.Players
    // appears. RecordCount is 1 because the exposer covers the single game.
    auto own = Shown(&exGame, true);
    EXPECT_EQ(own->MasterDataSet(), &exGame);
    EXPECT_EQ(TopTexts(own->tv), QStringList{"TCNGame"});
    EXPECT_EQ(exGame.RecordCount(), 1);
    EXPECT_TRUE(ChildTexts(own->tv->topLevelItem(0)).contains("TCNGame.Team.Players"));
    Open(*own, "TCNGame.Team.Players");
    Click(*own, "PlayerSurname");
    // Under the source root the alias carries the master's name, TCNGame.Team.Players, and it is
    // added to the chosen list before the field.
    EXPECT_EQ(own->UserFields(),
              (QStringList{"TCNGame.Team.Players", "TCNGame.Team.Players.PlayerSurname"}));
}

// The details come after the root in the order given. An exposer shows its class name (TCNTeam),
// while the client data set shows its object name (cdsNotes).
TEST_F(StructEditor, DetailDataSetsFollowTheRootUnderTheirAliasesWithAPlaceholder) {
    TClientDataSet cdsNotes;
    cdsNotes.setObjectName("cdsNotes");
    cdsNotes.FieldDefs().Add("Note", ftString, 40);
    cdsNotes.CreateDataSet();
    auto form = Shown(&exGame, false, {&exTeam, &cdsNotes});
    EXPECT_EQ(TopTexts(form->tv), (QStringList{"TCNGame", "TCNTeam", "cdsNotes"}));
    QTreeWidgetItem* notes = form->tv->topLevelItem(2);
    EXPECT_EQ(ChildTexts(notes), QStringList{"dummy"});
    EXPECT_FALSE(notes->isExpanded());
    // A detail with nothing nested has no children once opened, and shows its fields.
    Open(*form, "cdsNotes");
    // Opening removed the placeholder and added nothing in its place.
    EXPECT_EQ(notes->childCount(), 0);
    EXPECT_EQ(form->lbFields->Items(), QStringList{"Note"});
    // A detail's nested fields: their aliases start at the detail's field.
    Open(*form, "TCNTeam");
    ASSERT_NE(Find(form->tv, "TCNTeam.Players"), nullptr);
    Open(*form, "TCNTeam.Players");
    Click(*form, "Number");
    // The detail's alias is just "Players", with no top text in front of it, while the field path
    // still starts with TCNTeam. In the root test, by contrast, both start with TCNGame.
    EXPECT_EQ(form->UserFields(), (QStringList{"Players", "TCNTeam.Players.Number"}));
}

TEST_F(StructEditor, ATickUnderPlayersAddsTheNodesAliasAndTheFieldAndAnUntickKeepsTheAlias) {
    // The chosen list given to the editor fills the right-hand list as it is.
    auto form = Shown(&exTeam, false, {}, {"TCNTeam.Description"});
    EXPECT_EQ(form->lbUserFields->Items(), QStringList{"TCNTeam.Description"});
    // The master's own field starts ticked, from the list given.
    EXPECT_TRUE(form->lbFields->Checked(FieldIndex(*form, "Description")));

    QTreeWidgetItem* players = Open(*form, "TCNTeam.Players");
    ASSERT_NE(players, nullptr);
    // Once opened, the placeholder has been replaced by the real nested nodes.
    EXPECT_NE(ChildTexts(players), QStringList{"dummy"});
    EXPECT_EQ(form->AliasPath(players), "TCNTeam.Players");
    Click(*form, "PlayerSurname");
    // The chosen list keeps insertion order: the field already chosen, then the node's alias, then
    // the ticked field.
    const QStringList ticked{"TCNTeam.Description", "TCNTeam.Players",
                             "TCNTeam.Players.PlayerSurname"};
    EXPECT_EQ(form->UserFields(), ticked);
    EXPECT_EQ(form->lbUserFields->Items(), ticked);

    // Back on the root and again on the node: the boxes follow the list.
    form->tv->setCurrentItem(form->tv->topLevelItem(0));
    EXPECT_EQ(form->UserFields(), ticked);
    form->tv->setCurrentItem(players);
    EXPECT_TRUE(form->lbFields->Checked(FieldIndex(*form, "PlayerSurname")));
    EXPECT_FALSE(form->lbFields->Checked(FieldIndex(*form, "Number")));

    Click(*form, "PlayerSurname");
    // Unticking removes the field but keeps the alias, and the right-hand list is rebuilt to match
    // UserFields.
    EXPECT_EQ(form->UserFields(), (QStringList{"TCNTeam.Description", "TCNTeam.Players"}));
    EXPECT_EQ(form->lbUserFields->Items(), form->UserFields());
}

TEST_F(StructEditor, SelectAllAndDeselectAllActAsAClickOnEveryBox) {
    auto form = Shown(&exTeam);
    Open(*form, "TCNTeam.Players");
    const QStringList fields = form->lbFields->Items();
    // More than three fields guarantees that fields[1] exists and that select all has others to
    // add.
    ASSERT_GT(fields.size(), 3);
    // One box ticked by hand first: select all adds nothing twice.
    Click(*form, fields[1]);
    form->acCheckAll->Execute();
    // The hand-ticked field stays in second place and the rest follow in list order. This shows
    // that select all skips fields already chosen instead of adding them again.
    QStringList all{"TCNTeam.Players", "TCNTeam.Players." + fields[1]};
    for (const QString& field : fields)
        if (field != fields[1])
            all << "TCNTeam.Players." + field;
    EXPECT_EQ(form->UserFields(), all);
    for (int i = 0; i < form->lbFields->Count(); ++i)
        EXPECT_TRUE(form->lbFields->Checked(i)) << i;
    // Deselect all removes every field of the node and leaves its alias.
    form->acUncheckAll->Execute();
    EXPECT_EQ(form->UserFields(), QStringList{"TCNTeam.Players"});
}

TEST_F(StructEditor, FieldsWithADotInTheirNameStayOutOfTheCheckList) {
    auto form = Shown(&exGame);
    TDataSet* master = form->MasterDataSet();
    // The game's parts are expanded into dotted fields ...
    ASSERT_NE(master->FindField("Team.Description"), nullptr);
    // ... which the list leaves to the nodes below.
    const QStringList listed = form->lbFields->Items();
    EXPECT_TRUE(listed.contains("Description"));
    EXPECT_TRUE(listed.contains("Quarters"));
    for (const QString& name : listed)
        EXPECT_FALSE(name.contains('.')) << name.toStdString();
    // Counting the master's undotted fields and comparing with the list size shows that every
    // undotted field is listed, not only that the dotted ones are left out.
    int plain = 0;
    for (TField* field : master->Fields())
        plain += field->FieldName().contains('.') ? 0 : 1;
    EXPECT_EQ(listed.size(), plain);
}

TEST_F(StructEditor, ANodeOfAReferenceHoldsAnEmptySelectorThatGoesWithTheNode) {
    TClientDataSet cdsGames;
    cdsGames.setObjectName("cdsGames");
    cdsGames.FieldDefs().Add("Description", ftString, 40);
    cdsGames.FieldDefs().Add("Team.Id", ftString, 20);
    cdsGames.CreateDataSet();
    // Giving Team.Id the key fields TCNTeam is what makes it a reference. Its node is named
    // "cdsGames.Team", after the part of the field name before ".Id".
    cdsGames.FieldByName("Team.Id")->SetKeyFields("TCNTeam");

    auto form = Shown(&cdsGames);
    EXPECT_EQ(form->MasterDataSet(), &cdsGames);
    QTreeWidgetItem* team = Find(form->tv, "cdsGames.Team");
    ASSERT_NE(team, nullptr);
    EXPECT_EQ(ChildTexts(team), QStringList{"dummy"});
    // QPointer turns null when the selector is deleted, so the test can see it go with its node.
    const QPointer<TDataSet> selector = TfmStructEditor::NodeDataSet(team);
    auto* teams = qobject_cast<TQVInstantSelector*>(selector.data());
    ASSERT_NE(teams, nullptr);
    EXPECT_EQ(teams->QVClassName(), "TCNTeam");
    // The selector records the reference field it was made for as its content description.
    EXPECT_EQ(teams->ContentDescription(), "Team.Id");
    EXPECT_TRUE(teams->Active());
    // The selector is active with its fields but has no records, like the root's selector without
    // the source data.
    EXPECT_EQ(teams->RecordCount(), 0);
    // The root's list: the plain field only.
    EXPECT_EQ(form->lbFields->Items(), QStringList{"Description"});

    Open(*form, "cdsGames.Team");
    EXPECT_NE(Find(form->tv, "cdsGames.Team.Players"), nullptr);
    // Opening the reference lists the referenced class's fields, Coach among them.
    EXPECT_TRUE(form->lbFields->Items().contains("Coach"));
    // Under a reference the alias starts at the nested field, the master above it counting.
    Open(*form, "cdsGames.Team.Players");
    Click(*form, "Number");
    // The alias skips the reference's own name ("cdsGames.Players"), while the field path keeps
    // it.
    EXPECT_EQ(form->UserFields(),
              (QStringList{"cdsGames.Players", "cdsGames.Team.Players.Number"}));

    // Closing empties the tree, and the selector goes with its node.
    form->close();
    // After close, both the tree and the check list are empty.
    EXPECT_EQ(form->tv->topLevelItemCount(), 0);
    EXPECT_EQ(form->lbFields->Count(), 0);
    EXPECT_TRUE(selector.isNull());
    // Shown again, it is built anew; freeing the window frees the new one.
    form->show();
    const QPointer<TDataSet> again = TfmStructEditor::NodeDataSet(Find(form->tv, "cdsGames.Team"));
    ASSERT_FALSE(again.isNull());
    form.reset();
    // The node's selector belongs to the window: destroying the form deletes it.
    EXPECT_TRUE(again.isNull());
}

TEST_F(StructEditor, CreateAnsweredNoLeavesTheEditorOpenAndTheTemplateUntouched) {
    WriteTemplate("old template");
    auto form = Shown(&exTeam);
    // The single scripted answer is No, and TearDown checks that it was used.
    Dialogs().PressButton(mbNo);
    form->acCreateTemplate->Execute();
    // mrNone means the editor did not end its run.
    EXPECT_EQ(form->ModalResult(), mrNone);
    EXPECT_EQ(TemplateBytes(), "old template");
    ASSERT_EQ(Dialogs().Messages().size(), 1u);
    const TMessageDialogRequest& asked = Dialogs().Messages().front();
    // The question names the template's full path, as a warning with Yes and No buttons.
    EXPECT_EQ(asked.Text, Format(CONFIRM_OVERWRITE(), {templateFile}));
    EXPECT_EQ(asked.DlgType, mtWarning);
    EXPECT_EQ(asked.Buttons, mbYesNo);
}

// Yes used to delete the template before the new one was generated, so a
// generation that failed lost it: now the old one stays until the new one is
// stored over it.
TEST_F(StructEditor, CreateAnsweredYesKeepsTheOldTemplateForTheNewOneToReplace) {
    WriteTemplate("old template");
    auto form = Shown(&exTeam);
    Dialogs().PressButton(mbYes);
    form->acCreateTemplate->Execute();
    // Yes ends the run with mrOk, and the file is still the old one when the action returns.
    EXPECT_EQ(form->ModalResult(), mrOk);
    EXPECT_EQ(TemplateBytes(), "old template");

    // Without a template nothing is asked.
    ASSERT_TRUE(QFile::remove(templateFile));
    auto fresh = Shown(&exTeam);
    fresh->acCreateTemplate->Execute();
    EXPECT_EQ(fresh->ModalResult(), mrOk);
    EXPECT_EQ(Dialogs().Messages().size(), 1u);
}

TEST_F(StructEditor, CreateSaysAtOnceWhenTheTemplateCannotBeReplaced) {
    // A folder in the template's place can never be replaced by a file.
    ASSERT_TRUE(QDir(folder.path()).mkdir("GameStats.ott"));
    auto form = Shown(&exTeam);
    Dialogs().PressButton(mbYes);
    try {
        form->acCreateTemplate->Execute();
        // FAIL ends the test if Execute returned without an error.
        FAIL() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), Format(FOLDER_AT_FILE_NAME(), {templateFile}));
    }
    // After the error the run goes on, with no modal result.
    EXPECT_EQ(form->ModalResult(), mrNone);
    // The folder is removed so that WriteTemplate can create the file below.
    ASSERT_TRUE(QDir(folder.path()).rmdir("GameStats.ott"));

    // Nor a file in a folder that refuses changes, with the system's reason:
    // without write bits (root ignores them), or marked immutable.
    WriteTemplate("old template");
    // Each refused case needs one Yes answer. ADD_FAILURE records a missing error, and the lambda
    // still goes on to check the result and that the old bytes were kept.
    const auto refused = [&](const char* reason) {
        Dialogs().PressButton(mbYes);
        try {
            form->acCreateTemplate->Execute();
            ADD_FAILURE() << "no error";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(),
                      Format(FOLDER_REFUSES_CHANGES(), {templateFile, folder.path(), reason}));
        }
        EXPECT_EQ(form->ModalResult(), mrNone);
        EXPECT_EQ(TemplateBytes(), "old template");
    };
    // Skipped when running as root, since root is not stopped by missing write bits.
    if (::geteuid() != 0) {
        // 0500 leaves the owner read and search rights but no write. 0700 afterwards gives write
        // access back so that the temporary folder can be cleared.
        const QByteArray path = QFile::encodeName(folder.path());
        ::chmod(path.constData(), 0500);
        refused("Permission denied");
        ::chmod(path.constData(), 0700);
    }
    // This case runs only if the folder could be marked. When Marked() is false, nothing is
    // checked.
    const TImmutableFolder mark(folder.path());
    if (mark.Marked())
        refused("Operation not permitted");
}

TEST_F(StructEditor, UpdateIsEnabledOnlyWhileTheTemplateExists) {
    auto form = Shown(&exTeam);
    // Update() recomputes the enabled state, and the button follows its action.
    form->acUpdateTemplate->Update();
    EXPECT_FALSE(form->acUpdateTemplate->Enabled());
    EXPECT_FALSE(form->btUpdateTemplate->isEnabled());
    WriteTemplate("template");
    form->acUpdateTemplate->Update();
    EXPECT_TRUE(form->acUpdateTemplate->Enabled());
    EXPECT_TRUE(form->btUpdateTemplate->isEnabled());
    // Updating an existing template ends the run with mrOk.
    form->acUpdateTemplate->Execute();
    EXPECT_EQ(form->ModalResult(), mrOk);
    // A folder of that name is no template.
    ASSERT_TRUE(QFile::remove(templateFile));
    ASSERT_TRUE(QDir(folder.path()).mkdir("GameStats.ott"));
    // A directory with the template's name leaves the action disabled again.
    form->acUpdateTemplate->Update();
    EXPECT_FALSE(form->acUpdateTemplate->Enabled());
}

TEST_F(StructEditor, TheModalRunHandsBackTheChoiceOnlyWhenConfirmed) {
    const QStringList before{"TCNTeam.Description"};
    // The scripted form has to be shown before nodes can be opened. The right-hand list already
    // holds the fields passed in.
    const auto tickSurname = [](QWidget* widget) {
        auto* form = qobject_cast<TfmStructEditor*>(widget);
        ASSERT_NE(form, nullptr);
        form->show();
        EXPECT_EQ(form->lbUserFields->Items(), QStringList{"TCNTeam.Description"});
        Open(*form, "TCNTeam.Players");
        Click(*form, "PlayerSurname");
    };
    // Through the hook the start-up installed, as the prints call it.
    QStringList fields = before;
    // The first run goes through the hook that the start-up installed, and the second calls
    // SelectTemplateFields directly. Both reach the same scripted run.
    Dialogs().RunForm("fmStructEditor", mrOk, tickSurname);
    EXPECT_TRUE(RunSelectTemplateFieldsHook(&exTeam, false, templateFile, {}, fields));
    EXPECT_EQ(fields, (QStringList{"TCNTeam.Description", "TCNTeam.Players",
                                   "TCNTeam.Players.PlayerSurname"}));

    fields = before;
    Dialogs().RunForm("fmStructEditor", mrCancel, tickSurname);
    // Cancel returns false and leaves fields as they were before the call, even though a box was
    // ticked during the run.
    EXPECT_FALSE(SelectTemplateFields(&exTeam, false, templateFile, {}, fields));
    EXPECT_EQ(fields, before);
    // FormsRun records one entry per run, two here.
    EXPECT_EQ(Dialogs().FormsRun().size(), 2u);
}

// The real modal run, as the program shows it: a click on Create ends it with
// the choice; Esc ends it without.
TEST_F(StructEditor, TheRealModalRunEndsWithCreateOrEsc) {
    // With no dialog service the editor runs its real modal loop. The previous service is returned
    // here and put back at the end of the test.
    std::unique_ptr<TDialogService> scripted = SetDialogService(nullptr);
    // Looks among the top-level widgets for a visible editor, or gives null when none is showing.
    const auto editor = [] {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* form = qobject_cast<TfmStructEditor*>(widget); form && form->isVisible())
                return form;
        return static_cast<TfmStructEditor*>(nullptr);
    };
    QStringList fields;
    bool seen = false;
    // A zero-delay timer fires once the modal loop starts processing events, so the editor is
    // already visible by then.
    QTimer::singleShot(0, [&] {
        TfmStructEditor* form = editor();
        ASSERT_NE(form, nullptr);
        // seen records that the editor is modal and has one top node, since no details were
        // passed.
        seen = form->IsModal() && form->tv->topLevelItemCount() == 1;
        Open(*form, "TCNTeam.Players");
        Click(*form, "Number");
        form->btCreateTemplate->click();
    });
    // Clicking Create ends the run with the choice: true, with the alias and the field.
    EXPECT_TRUE(SelectTemplateFields(&exTeam, false, templateFile, {}, fields));
    EXPECT_TRUE(seen);
    EXPECT_EQ(fields, (QStringList{"TCNTeam.Players", "TCNTeam.Players.Number"}));

    QTimer::singleShot(0, [&] {
        TfmStructEditor* form = editor();
        ASSERT_NE(form, nullptr);
        Open(*form, "TCNTeam.Players");
        Click(*form, "Number");
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(form, &escape);
    });
    // Esc ends the run with false. fields keeps the value it had from the first run, and no editor
    // stays visible.
    EXPECT_FALSE(SelectTemplateFields(&exTeam, false, templateFile, {}, fields));
    EXPECT_EQ(fields, (QStringList{"TCNTeam.Players", "TCNTeam.Players.Number"}));
    EXPECT_EQ(editor(), nullptr);
    SetDialogService(std::move(scripted));
}

// The start-up's hook is process-wide state: a test that changes it gets it back.
TEST(StructEditorHook, TheStartUpInstallsTheEditorAsThePrintsFieldChooser) {
    // TestApp() runs the start-up, which installs the hook that this test inspects.
    TestApp();
    using TChooser =
        bool (*)(TDataSet*, bool, const QString&, const QList<TDataSet*>&, QStringList&);
    const auto installed = [] {
        const TSelectTemplateFieldsHook hook = GetSelectTemplateFieldsHook();
        // target returns null unless the hook holds exactly this function-pointer type.
        // installed() is therefore true only for a plain pointer to SelectTemplateFields.
        const TChooser* chooser = hook.target<TChooser>();
        return chooser && *chooser == &SelectTemplateFields;
    };
    EXPECT_TRUE(installed());
    SetSelectTemplateFieldsHook({});
    QStringList fields{"TCNGame.Description"};
    // With the hook cleared, running it returns false and does not touch fields.
    EXPECT_FALSE(RunSelectTemplateFieldsHook(nullptr, false, QString(), {}, fields));
    EXPECT_EQ(fields, QStringList{"TCNGame.Description"});
    // ResetCourtnoteForTests installs the editor's chooser again, so later tests see the
    // start-up's state.
    ResetCourtnoteForTests();
    EXPECT_TRUE(installed());
}

TEST_F(StructEditor, WindowFillsItsMonitorAndSharesItsWidthBetweenThePanes) {
    auto form = Shown(&exTeam);
    double dpi = 1, width = 1, ratio = 1;
    // Only the dpi value is used here: it is the scale passed to StructEditorBounds.
    GetMonitorScale(form.get(), dpi, width, ratio);
    // The window with its frame.
    EXPECT_EQ(form->frameGeometry(), StructEditorBounds(form->screen()->availableGeometry(), dpi));
    form->resize(1200, 700);
    // Both side panes get the same width, and the right pane takes what is left.
    EXPECT_EQ(form->paLeft->width(), 402);
    EXPECT_EQ(form->paFields->width(), 402);
    EXPECT_GT(form->paRight->width(), 300);
    // Each splitter stops at 200 and resizes the pane on its left.
    for (TSplitter* splitter : {form->Splitter1, form->Splitter2})
        EXPECT_EQ(splitter->MinSize(), 200);
    EXPECT_EQ(form->Splitter1->ResizeControl(), form->paLeft);
    EXPECT_EQ(form->Splitter2->ResizeControl(), form->paFields);
    EXPECT_EQ(form->tv->parentWidget(), form->paLeft);
    EXPECT_EQ(form->lbFields->parentWidget(), form->paFields);
    EXPECT_EQ(form->lbUserFields->parentWidget(), form->paRight);
}

TEST_F(StructEditor, TextsComeFromItsMessageSectionInItalianAndEnglish) {
    struct TText {
        // Each row pairs a function that reads one caption or hint with its expected Italian and
        // English text.
        QString (*Of)(const TfmStructEditor&);
        const char* Italian;
        const char* English;
    };
    const TText texts[] = {
        {[](const TfmStructEditor& f) { return f.paLeft->Caption(); }, "Struttura dati",
         "Data structure"},
        {[](const TfmStructEditor& f) { return f.paFields->Caption(); }, "Lista Campi disponibili",
         "Available fields"},
        {[](const TfmStructEditor& f) { return f.paRight->Caption(); }, "Lista Campi stampa",
         "Fields to print"},
        {[](const TfmStructEditor& f) { return f.miTemplate->Caption(); }, "Modello", "Template"},
        {[](const TfmStructEditor& f) { return f.miAvailableFields->Caption(); },
         "Campi Disponibili", "Available fields"},
        {[](const TfmStructEditor& f) { return f.acCreateTemplate->Caption(); }, "Crea modello",
         "Create template"},
        {[](const TfmStructEditor& f) { return f.acCreateTemplate->Hint(); },
         "Crea modello documento", "Create the document template"},
        {[](const TfmStructEditor& f) { return f.acUpdateTemplate->Caption(); }, "Aggiorna modello",
         "Update template"},
        {[](const TfmStructEditor& f) { return f.acWindowClose->Caption(); }, "Annulla/Esci",
         "Cancel/Exit"},
        {[](const TfmStructEditor& f) { return f.acWindowClose->Hint(); },
         "Annulla, esci dall'editor", "Cancel, leave the editor"},
        {[](const TfmStructEditor& f) { return f.acCheckAll->Caption(); }, "Seleziona tutti",
         "Select all"},
        {[](const TfmStructEditor& f) { return f.acUncheckAll->Hint(); },
         "Deseleziona tutti i campi", "Deselect all the fields"},
        {[](const TfmStructEditor& f) { return f.btCancel->Caption(); }, "Annulla/Esci",
         "Cancel/Exit"},
    };
    for (const TAppLanguage language : {mlItalian, mlEnglish}) {
        // The language is set before the form is created, so the form comes up with that
        // language's texts.
        SetTranslateLanguage(language);
        const auto form = CreateForm<TfmStructEditor>();
        for (const TText& text : texts)
            EXPECT_EQ(text.Of(*form),
                      QString::fromUtf8(language == mlItalian ? text.Italian : text.English));
        // The menus and the tool bar show the actions.
        ASSERT_EQ(form->MainMenu->Count(), 2);
        EXPECT_EQ(form->miTemplate->Count(), 3);
        EXPECT_EQ(form->miTemplate->Items(0)->Action(), form->acCreateTemplate);
        EXPECT_EQ(form->miAvailableFields->Items(1)->Action(), form->acUncheckAll);
        EXPECT_TRUE(form->ToolBar->actions().contains(form->acWindowClose));
        // The tool bar's icon size matches the size of the image list, 20.
        EXPECT_EQ(form->ToolBar->iconSize(), QSize(20, 20));
        EXPECT_EQ(form->Images->Size(), 20);
    }
}

} // namespace
