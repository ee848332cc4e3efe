// The game editor on a real game: rosters, the started-game locks, Save and
// the readiness check, team and rules files, pictures and the jersey preview.

#include "../../model/scoring/ModelTestSupport.h"

#include "controls/QVXComCtrls.h"
#include "controls/QVXDBCtrls.h"
#include "controls/QVXExtCtrls.h"
#include "controls/QVXLayoutControls.h"
#include "foundation/QVLibMessages.h"
#include "foundation/QVMultiLanguage.h"
#include "model/CNConsts.h"
#include "model/CNEventi.h"
#include "model/QVInstantMessages.h"
#include "model/QVInstantPresentation.h"
#include "platform/gui/Graphics.h"
#include "platform/gui/Themes.h"
#include "platform/rtl/AtomicFile.h"
#include "platform/rtl/Guards.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Layout.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"
#include "support/DialogsTesting.h"
#include "support/StyleGuard.h"
#include "support/TestSupport.h"
#include "ui/app/FBase.h"
#include "ui/app/MultiLanguageDefine.h"
#include "ui/input/FInput.h"
#include "ui/input/FMaglia.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <tuple>

namespace {

// Reads a whole file for byte comparisons. A file that cannot be opened gives an empty array, so a
// missing file compares equal to an empty one; the picture tests compare files that exist.
QByteArray Bytes(const QString& fileName) {
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Writes a 4 x 4 PNG of one colour. The 4 x 4 size is the mark the folder tests look for: a shown
// picture of exactly that size means a file outside the game folder was read. A failed save ends
// only this helper, through ASSERT_TRUE in a void function, and the test records the failure.
void WritePicture(const QString& fileName, QColor color) {
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(color);
    ASSERT_TRUE(image.save(fileName, "PNG")) << fileName.toStdString();
}

// Types text into a panel's editor as a user does: focus, select all, keys.
void Type(TQVXDBMultiEdit* panel, const char* field, const QString& text) {
    // The panel may return the line edit itself or a container around it, so the first QLineEdit
    // child is the fallback. The ASSERTs end only this helper; the calling test goes on with the
    // failure recorded.
    QWidget* editor = panel->GetEditControlByFieldName(QLatin1String(field));
    ASSERT_NE(editor, nullptr) << field;
    auto* edit = qobject_cast<QLineEdit*>(editor);
    if (!edit)
        edit = editor->findChild<QLineEdit*>();
    ASSERT_NE(edit, nullptr) << field;
    // Focus, then select all, so the first typed key replaces the old text instead of being
    // appended. Each key is sent with key code 0 and only its text, which a QLineEdit inserts as
    // typed. The final check passes only if no mask, validator or read-only state changed or
    // dropped a key.
    edit->setFocus();
    edit->selectAll();
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(edit, &press);
    }
    ASSERT_EQ(edit->text(), text) << field;
}

// Fixture that each test starts from: a game with 5 home and 3 away players, white jerseys with
// black numbers on both teams, and an editor opened on the game's full page set with a game folder
// inside a temporary directory.
class GameEditor : public ModelTest {
protected:
    // ModelTest::SetUp runs first. The roster limit of 6 leaves room for exactly one insert over
    // the 5 home players, which the insert tests rely on. The white jerseys give
    // ColourBoxesWriteTheTeamAndThePreviews a colour known to differ from red.
    void SetUp() override {
        ModelTest::SetUp();
        TestApp();
        ASSERT_TRUE(root.isValid());
        // The trailing slash lets tests build file paths by appending a bare name, as in
        // gameFolder + "home.cnteam".
        gameFolder = root.path() + "/Game/";
        QDir().mkpath(gameFolder);
        game = MakeGame(5, 3);
        game->SetNum_Players_Available(6);
        for (TCNTeam* team : {game->Team(), game->Opponents()}) {
            team->SetJersey_Color(int(clWhite));
            team->SetNumber_Color(int(clBlack));
        }
        Open(PageSet(GamePageSet));
    }
    // The editor is destroyed before the base fixture's teardown runs.
    void TearDown() override {
        form.reset();
        ModelTest::TearDown();
    }
    // The old editor is destroyed before a new one is made, so two editors never work on the same
    // game at once. Tests call this again after changing the game so the new editor starts from
    // the changed values. The folder given here is where picture and team file names are resolved
    // and where copied pictures land.
    void Open(TActiveContext pages) {
        form.reset();
        form = std::make_unique<TfmInput>(pages);
        form->SetPartita(game.get());
        form->SetPartitaPath(gameFolder);
    }
    // UpdateActions runs right after the switch so that the enabled state of Insert, Load, Save
    // and the rest already matches the newly shown page when a test reads it.
    void Page(TContext context) {
        form->SelectContext(context);
        form->UpdateActions();
    }
    // Exposer behind the roster grid. Its subject follows the selected roster page: Team on
    // cxOwnPlayers, Opponents on cxOppPlayers.
    TQVInstantExposer& Players() { return *form->exPlayers; }

    // Removed with its contents when the fixture ends, so the game folder and every file written
    // in a test go with it.
    QTemporaryDir root;
    QString gameFolder;
    TInstantRef<TCNGame> game;
    std::unique_ptr<TfmInput> form;
};

// GamePageSet gives 6 pages, listed both in the side list and in the View menu; TeamFilePageSet
// later gives 2.
TEST_F(GameEditor, PagesAndTheSideList) {
    EXPECT_EQ(form->IconView->topLevelItemCount(), 6);
    EXPECT_EQ(form->mnView->actions().size(), 6);
    EXPECT_EQ(form->CurrentContext(), cxGame);
    Page(cxOppPlayers);
    EXPECT_EQ(form->pcInput->ActivePage(), form->tsPlayers);
    EXPECT_EQ(Players().Subject(), game->Opponents());
    // The title counts the roster now shown: the 3 away players from MakeGame(5, 3). The trailing
    // space is part of the expected text.
    EXPECT_EQ(form->RosterTitle(), "Roster Away - N. players: 3 ");
    Page(cxOwnPlayers);
    EXPECT_EQ(Players().Subject(), game->Team());
    EXPECT_EQ(Players().RecordCount(), 5);
    // The roster grid: every column as designed, the averages under their short titles.
    ASSERT_EQ(form->dgPlayers->Columns().Count(), 27);
    // Only the two columns named here are checked for their short titles; the other 25 are covered
    // by the count alone.
    for (int i = 0; i < form->dgPlayers->Columns().Count(); ++i) {
        TColumn* column = form->dgPlayers->Columns()[i];
        if (column->FieldName() == "PER_T1") {
            EXPECT_EQ(column->Title().Caption(), "% FT");
        }
        if (column->FieldName() == "OK_T2") {
            EXPECT_EQ(column->Title().Caption(), "FGM");
        }
    }

    // The team file mode still shows the game's date field, with its fixed day/month/year
    // hour:minute mask.
    Open(PageSet(TeamFilePageSet));
    EXPECT_EQ(form->IconView->topLevelItemCount(), 2);
    EXPECT_EQ(form->exPartita->FieldByName("Date_Time")->EditMask(), "!99/99/9999 99:99;1; ");
}

// A game with no season opens in editing on the game page. While the record is edited, the side
// list is disabled so the page cannot change under it. Cancel puts the record back to browse
// before the window is hidden.
TEST_F(GameEditor, ANewGameOpensEditingOnTheGamePage) {
    ASSERT_TRUE(game->Season().isEmpty());
    form->show();
    EXPECT_EQ(form->CurrentContext(), cxGame);
    EXPECT_EQ(form->exPartita->State(), dsEdit);
    form->UpdateActions();
    EXPECT_TRUE(form->acDataSetPost->isEnabled());
    EXPECT_FALSE(form->IconView->isEnabled());
    form->exPartita->Cancel();
    form->hide();
}

// With the limit lowered to the 5 players already in the roster, Insert still looks enabled. The
// refusal comes only when it runs, as an EDatabaseError that names the limit, 5. After the
// refusal, no record was added and the exposer is back in browse.
TEST_F(GameEditor, InsertingAtTheMaximumFailsAndAddsNothing) {
    game->SetNum_Players_Available(5);
    Page(cxOwnPlayers);
    ASSERT_TRUE(form->acDataSetInsert->isEnabled());
    try {
        form->acDataSetInsert->Execute();
        FAIL() << "inserted a sixth player";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), Format(ERR_TROPPI_GIOCATORI(), {5}));
    }
    EXPECT_EQ(game->Team()->PlayersCount(), 5);
    EXPECT_EQ(Players().State(), dsBrowse);
    EXPECT_EQ(Players().RecordCount(), 5);
}

// A team sex of M or F is copied to the new player, and X leaves the player's sex empty. Each case
// cancels its insert, so the roster is back at 5 and the next case again expects Id "6", the one
// after Ids 1 to 5.
TEST_F(GameEditor, NewPlayerTakesTheNextIdTheBenchAndTheTeamsSex) {
    const struct {
        const char* TeamSex;
        const char* PlayerSex;
    } cases[] = {{"M", "M"}, {"F", "F"}, {"X", ""}};
    for (const auto& c : cases) {
        game->Team()->SetSex(c.TeamSex);
        Page(cxOwnPlayers);
        form->acDataSetInsert->Execute();
        EXPECT_EQ(Players().State(), dsInsert);
        EXPECT_EQ(Players().FieldByName("Id")->AsString(), "6") << c.TeamSex;
        EXPECT_EQ(Players().FieldByName("Status")->AsInteger(), int(sgInBench)) << c.TeamSex;
        EXPECT_EQ(Players().FieldByName("Sex")->AsString(), c.PlayerSex) << c.TeamSex;
        // While an insert is open, the record's own Confirm (bbPost) is the default button in
        // place of the editor's OK. Enter then posts the record and does not close the editor.
        form->UpdateActions();
        // The record is being edited: the side list, Insert and Save wait.
        EXPECT_FALSE(form->IconView->isEnabled());
        EXPECT_FALSE(form->acConferma->isEnabled());
        EXPECT_TRUE(form->bbPost->Default());
        EXPECT_FALSE(form->btOK->Default());
        form->acDataSetCancel->Execute();
        EXPECT_EQ(game->Team()->PlayersCount(), 5);
    }
}

// The cursor is put on the last player, then a player with number 1 is posted. Posting re-sorts
// the roster by number, so the new player (Id 6) becomes the team's first player. The cursor
// follows him to record 1 (RecNo counts from 1), not the row where he was inserted. The roster
// title updates to 6 players.
TEST_F(GameEditor, PostReSortsByNumberAndKeepsThePlayer) {
    Page(cxOwnPlayers);
    Players().Last();
    form->acDataSetInsert->Execute();
    Players().FieldByName("Number")->SetAsIntegerValue(1);
    Players().FieldByName("PlayerName")->SetAsStringValue("First");
    Players().FieldByName("PlayerSurname")->SetAsStringValue("Newcomer");
    form->UpdateActions();
    form->acDataSetPost->Execute();
    EXPECT_EQ(Players().State(), dsBrowse);
    EXPECT_EQ(game->Team()->PlayersCount(), 6);
    EXPECT_EQ(game->Team()->GetPlayers(0)->Id(), "6");
    EXPECT_EQ(Players().FieldByName("Id")->AsString(), "6");
    EXPECT_EQ(Players().RecNo(), 1);
    EXPECT_EQ(form->RosterTitle(), "Roster Home - N. players: 6 ");
}

// Players whose names are typed in one after another into the player panel,
// as a user does: each is described by his names (not left with the empty
// description of a new record), so the roster passes the readiness check.
TEST_F(GameEditor, TypedPlayersAreDescribedByTheirNames) {
    // The limit of 10 leaves room for both typed players. The editor is opened again so it starts
    // from these values, in browse, and not in editing as a game without a season would.
    game->SetSeason("2026/27"); // shown, a game without one would open editing
    game->SetNum_Players_Available(10);
    Open(PageSet(GamePageSet));
    form->show();
    Page(cxOwnPlayers);
    const struct {
        const char* Number;
        const char* Name;
        const char* Surname;
    } typed[] = {{"31", "Ada", "Marsh"}, {"32", "Ben", "Quill"}};
    for (const auto& t : typed) {
        SCOPED_TRACE(t.Surname);
        form->UpdateActions();
        form->acDataSetInsert->Execute();
        ASSERT_EQ(Players().State(), dsInsert);
        // The number is set on the field directly. The names go through key events into the
        // panel's editors, which is the path whose description handling is under test.
        Players().FieldByName("Number")->SetAsIntegerValue(QString(t.Number).toInt());
        for (const auto& [field, text] :
             {std::pair{"PlayerName", t.Name}, std::pair{"PlayerSurname", t.Surname}}) {
            // Unlike the Type helper, there is no fallback to a child line edit here, so these
            // editors must be QLineEdits themselves.
            auto* edit = qobject_cast<QLineEdit*>(form->mePlayer->GetEditControlByFieldName(field));
            ASSERT_NE(edit, nullptr) << field;
            edit->setFocus();
            for (const QChar c : QString::fromLatin1(text)) {
                QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
                QApplication::sendEvent(edit, &press);
            }
            ASSERT_EQ(edit->text().toStdString(), text) << field;
        }
        form->UpdateActions();
        form->acDataSetPost->Execute();
        ASSERT_EQ(Players().State(), dsBrowse);
    }
    // Players are found by surname, not by position, because each post re-sorts the roster by
    // number. If two players shared a surname, the last one found would be kept.
    for (const auto& t : typed) {
        const TCNPlayer* added = nullptr;
        for (int i = 0; i < game->Team()->PlayersCount(); ++i)
            if (game->Team()->GetPlayers(i)->PlayerSurname() == t.Surname)
                added = game->Team()->GetPlayers(i);
        ASSERT_NE(added, nullptr) << t.Surname;
        EXPECT_EQ(added->Number(), QString(t.Number).toInt());
        // The description is "name surname", e.g. "Ada Marsh", not the empty text of a freshly
        // inserted record.
        EXPECT_EQ(added->GetDescription().toStdString(),
                  QString("%1 %2").arg(t.Name, t.Surname).toStdString());
    }
    // Only errors must be empty; warnings from the check are collected and not asserted.
    TStringList errors, warnings;
    game->Team()->CheckPlayers(errors, warnings);
    EXPECT_EQ(errors.Text().toStdString(), "");
    form->hide();
}

// The game's Id and description follow the season, competition and turn typed
// into the editor and confirmed: a new game gets both, and a later turn typed
// over an existing game's replaces the old one in both, also in its file.
TEST_F(GameEditor, TypedSeasonCompetitionAndTurnGiveTheIdAndDescription) {
    // The game has no season, so the editor opens in editing and the fields can be typed at once.
    // The Type helper goes through the real line edits key by key.
    ASSERT_TRUE(game->Season().isEmpty());
    form->show();
    ASSERT_EQ(form->exPartita->State(), dsEdit);
    for (const auto& [field, text] :
         {std::pair{"Season", "2024 25"}, std::pair{"Competition", "Serie B"},
          std::pair{"Turn", "7"}, std::pair{"Place", "Arena"}})
        Type(form->mePartita, field, QString::fromUtf8(text));
    form->UpdateActions();
    form->acDataSetPost->Execute();
    ASSERT_EQ(form->exPartita->State(), dsBrowse);
    // As the expected values show, the Id is season, competition and turn joined by '-', with
    // spaces turned into '_' and letters made uppercase: "2024 25", "Serie B", "7" give
    // "2024_25-SERIE_B-7". The description keeps the typed text: "2024 25-Serie B-7". The
    // exposer's Id field shows the new Id at once.
    EXPECT_EQ(game->Id().toStdString(), "2024_25-SERIE_B-7");
    EXPECT_EQ(game->Description().toStdString(), "2024 25-Serie B-7");
    EXPECT_EQ(form->exPartita->FieldByName("Id")->AsString().toStdString(), "2024_25-SERIE_B-7");

    // Only the turn is retyped, on a game that already has an Id. Both the Id and the description
    // must drop the old turn 7 for 8, not keep it or add a second turn.
    Type(form->mePartita, "Turn", "8");
    form->UpdateActions();
    form->acDataSetPost->Execute();
    EXPECT_EQ(game->Id().toStdString(), "2024_25-SERIE_B-8");
    EXPECT_EQ(game->Description().toStdString(), "2024 25-Serie B-8");
    EXPECT_EQ(form->exPartita->FieldByName("Description")->AsString().toStdString(),
              "2024 25-Serie B-8");
    form->hide();

    // The round trip through a file shows the new Id is stored, and that the file-name form of the
    // Id (IdFileName) follows it too.
    game->SaveToFile(gameFolder + "game.cngame");
    auto read = CreateCNObject<TCNGame>();
    read->LoadFromFile(gameFolder + "game.cngame");
    EXPECT_EQ(read->Id().toStdString(), "2024_25-SERIE_B-8");
    EXPECT_EQ(read->Description().toStdString(), "2024 25-Serie B-8");
    EXPECT_EQ(read->IdFileName().toStdString(), "2024_25-SERIE_B-8");
}

// A player's Id must be unique in his roster: the Confirm of an inserted player
// or of an edited one with another player's Id is refused, and the record
// stays open for the user to mend.
TEST_F(GameEditor, ADuplicatePlayerIdIsRefusedWhenConfirmed) {
    // The limit of 10 leaves room for the insert at the end. The season keeps the editor from
    // opening in editing.
    game->SetSeason("2026/27"); // shown, a game without one would open editing
    game->SetNum_Players_Available(10);
    Open(PageSet(GamePageSet));
    form->show();
    Page(cxOwnPlayers);
    // The first home player's Id is the one reused. The expected message names both his Id and his
    // description.
    const TCNPlayer* taken = game->Team()->GetPlayers(0);
    const QString expected = Format(ERR_ID_ALREADY_EXIST(), {taken->Id(), taken->GetDescription()});
    // The same Id is tried on a new record and then on an existing one. In the edit case, the last
    // player is moved to, and typing into his Id starts editing, as TypingOnAnyPageStartsEditing
    // shows.
    for (const bool inserting : {true, false}) {
        SCOPED_TRACE(inserting ? "insert" : "edit");
        form->UpdateActions();
        if (inserting) {
            form->acDataSetInsert->Execute();
            Players().FieldByName("Number")->SetAsIntegerValue(44);
            Type(form->mePlayer, "PlayerName", "Ada");
            Type(form->mePlayer, "PlayerSurname", "Marsh");
        } else {
            Players().Last();
        }
        Type(form->mePlayer, "Id", taken->Id());
        form->UpdateActions();
        // The refusal is an EDatabaseError from the post. ADD_FAILURE, not FAIL, lets the checks
        // below still run if the post wrongly succeeds.
        try {
            form->acDataSetPost->Execute();
            ADD_FAILURE() << "a second player with Id " << taken->Id().toStdString();
        } catch (const EDatabaseError& e) {
            EXPECT_EQ(e.Message().toStdString(), expected.toStdString());
        }
        // After a refusal, the record stays in the state it was in, insert or edit, so what was
        // typed is still there to mend. Cancel then drops it.
        EXPECT_EQ(Players().State(), inserting ? dsInsert : dsEdit);
        form->acDataSetCancel->Execute();
        EXPECT_EQ(game->Team()->PlayersCount(), 5);
        // The Ids are compared in roster order: both the count and each player's Id must be as
        // before, "1,2,3,4,5".
        QStringList ids;
        for (int i = 0; i < game->Team()->PlayersCount(); ++i)
            ids << game->Team()->GetPlayers(i)->Id();
        EXPECT_EQ(ids.join(',').toStdString(), "1,2,3,4,5");
    }
    // A free Id passes.
    form->UpdateActions();
    // Without a typed Id, the new record keeps the free one it was given, so the same names and
    // number now post, and the roster grows to 6.
    form->acDataSetInsert->Execute();
    Players().FieldByName("Number")->SetAsIntegerValue(44);
    Type(form->mePlayer, "PlayerName", "Ada");
    Type(form->mePlayer, "PlayerSurname", "Marsh");
    form->UpdateActions();
    form->acDataSetPost->Execute();
    EXPECT_EQ(game->Team()->PlayersCount(), 6);
    form->hide();
}

// Each answer gets its own scripted dialog scope, which records exactly one confirmation message.
// No and Cancel may abort the action with EAbort, which is swallowed. Across the three answers,
// only Yes deletes: 5 players less one gives 4.
TEST_F(GameEditor, DeleteAsksAndOnlyYesDeletes) {
    Page(cxOwnPlayers);
    for (TMsgDlgBtn answer : {mbNo, mbCancel, mbYes}) {
        TScriptedDialogsScope dialogs;
        dialogs->PressButton(answer);
        try {
            form->acDataSetDelete->Execute();
        } catch (const EAbort&) {
        }
        ASSERT_EQ(dialogs->Messages().size(), 1u);
        EXPECT_EQ(dialogs->Messages()[0].Text, CONFERMA_CANCELLAZIONE());
    }
    EXPECT_EQ(game->Team()->PlayersCount(), 4);
}

// Before the game starts, the roster can be added to and reloaded, and the quarter panel can be
// edited.
TEST_F(GameEditor, StartedGameLocksRosterLoadAndSpecifics) {
    Page(cxOwnPlayers);
    EXPECT_TRUE(form->acDataSetInsert->isEnabled());
    EXPECT_TRUE(form->acLoad->isEnabled());
    EXPECT_FALSE(form->meQuarters->ReadOnly());

    // Setting the status alone is not checked. CheckControls is called so the editor applies the
    // started-game locks before the pages are visited.
    game->SetStatusEnum(spInCorso);
    form->CheckControls();
    // On each team and roster page, loading a file is off, because it would replace the players of
    // a game in progress, while saving one stays on.
    for (TContext page : {cxOwnTeam, cxOwnPlayers, cxOpponent, cxOppPlayers}) {
        Page(page);
        EXPECT_FALSE(form->acLoad->isEnabled()) << page;
        EXPECT_TRUE(form->acSave->isEnabled()) << page;
    }
    // These are read on the last page visited, the away roster: players can still be edited but
    // not added or removed.
    EXPECT_FALSE(form->acDataSetInsert->isEnabled());
    EXPECT_FALSE(form->acDataSetDelete->isEnabled());
    EXPECT_TRUE(form->acDataSetEdit->isEnabled());
    // Rules stay loadable: the scores are worked out again on OK.
    Page(cxScoring);
    EXPECT_TRUE(form->acLoad->isEnabled());
    // The quarter panel becomes read-only. The player panel's Id editor is also read-only,
    // although the scoring page is shown, since the panel is checked directly.
    EXPECT_TRUE(form->meQuarters->ReadOnly());
    QWidget* id = form->mePlayer->GetEditControlByFieldName("Id");
    ASSERT_NE(id, nullptr);
    auto* edit = qobject_cast<QLineEdit*>(id);
    if (!edit)
        edit = id->findChild<QLineEdit*>();
    ASSERT_NE(edit, nullptr);
    EXPECT_TRUE(edit->isReadOnly());
}

// Each case names its page, the panel (as a pointer to the editor member, chosen at run time with
// .*) and a field shown but never typed into.
TEST_F(GameEditor, ReadOnlyFieldsRefuseTyping) {
    const struct {
        TContext Page;
        TQVXDBMultiEdit* TfmInput::*Panel;
        const char* Field;
    } cases[] = {{cxOwnTeam, &TfmInput::meSquadra, "Points"},
                 {cxOwnTeam, &TfmInput::meSquadra, "Tot_Fouls"},
                 {cxOwnTeam, &TfmInput::meSquadra, "Logo"},
                 {cxOwnTeam, &TfmInput::meSquadra, "Background"},
                 {cxOwnPlayers, &TfmInput::mePlayer, "Total_Points"},
                 {cxOwnPlayers, &TfmInput::mePlayer, "Score"},
                 {cxOwnPlayers, &TfmInput::mePlayer, "StatusStr"},
                 {cxOwnPlayers, &TfmInput::mePlayer, "Picture"},
                 {cxOwnPlayers, &TfmInput::mePlayer, "Played_Time_str"}};
    form->show();
    for (const auto& c : cases) {
        Page(c.Page);
        TQVXDBMultiEdit* panel = (*form).*c.Panel;
        QWidget* editor = panel->GetEditControlByFieldName(c.Field);
        ASSERT_NE(editor, nullptr) << c.Field;
        auto* edit = qobject_cast<QLineEdit*>(editor);
        if (!edit)
            edit = editor->findChild<QLineEdit*>();
        ASSERT_NE(edit, nullptr) << c.Field;
        const QString before = edit->text();
        edit->setFocus();
        // The key code is worked out from the character: '9' gives Qt::Key_9, and '7' gives Key_9
        // - 2, which is Qt::Key_7, because Qt's digit key codes are consecutive.
        for (const char* key : {"9", "7"}) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_9 + (key[0] - '9'), Qt::NoModifier,
                            QLatin1String(key));
            QApplication::sendEvent(edit, &press);
        }
        // The text must not change on screen, and the dataset field must be read-only too, so a
        // value cannot be written through the field either.
        EXPECT_EQ(edit->text(), before) << c.Field;
        EXPECT_TRUE(panel->DataSource()->DataSet()->FieldByName(c.Field)->ReadOnly()) << c.Field;
    }
    // The Logo case leaves the stored logo name empty, as it started.
    EXPECT_EQ(game->Team()->Logo(), "");
    form->hide();
}

// Each editor of a page carries its field's name, so that a driver outside the
// program (the real-input runs) finds "meSquadra/Description" on the screen.
TEST_F(GameEditor, EveryEditorIsNamedAfterItsField) {
    // Each editor's object name must equal its DataField property, and that name must be unique
    // among the panel's children, so a lookup by name finds one widget.
    for (TQVXDBMultiEdit* panel : {form->mePartita, form->meQuarters, form->meSquadra,
                                   form->meOpponents, form->mePlayer, form->meScore}) {
        SCOPED_TRACE(panel->objectName().toStdString());
        ASSERT_GT(panel->EditControlCount(), 0);
        for (int i = 0; i < panel->EditControlCount(); ++i) {
            QWidget* editor = panel->GetEditControl(i);
            const QString field = editor->property("DataField").toString();
            ASSERT_FALSE(field.isEmpty()) << i;
            EXPECT_EQ(editor->objectName(), field);
            EXPECT_EQ(panel->findChildren<QWidget*>(field).size(), 1) << field.toStdString();
        }
    }
    // Built again for another layout, the editors are named again.
    form->meSquadra->RecreateLayout();
    ASSERT_NE(form->meSquadra->GetEditControlByFieldName("Lable"), nullptr);
    EXPECT_EQ(form->meSquadra->GetEditControlByFieldName("Lable")->objectName(), "Lable");
}

// Every page but the quarters' takes typing at once (the rosters without
// their Edit action first), also after a Confirm.
TEST_F(GameEditor, TypingOnAnyPageStartsEditing) {
    // The fixture game supplies existing values in every field, so each typed "Z" replaces real
    // text.
    game->LoadFromFile(FixturePath("model/fixture.cngame"));
    Open(PageSet(GamePageSet));
    // For the roster pages, the stored value is read from the exposer's current player, which on
    // cxOppPlayers is an away player, since both rosters share the mePlayer panel.
    const auto CurrentPlayer = [&] {
        return dynamic_cast<TCNPlayer*>(form->exPlayers->CurrentObject());
    };
    const auto CurrentSurname = [&] { return CurrentPlayer()->PlayerSurname(); };
    const struct {
        TContext Page;
        TQVXDBMultiEdit* TfmInput::*Panel;
        const char* Field;
        std::function<QString()> Stored;
    } cases[] = {
        {cxGame, &TfmInput::mePartita, "Place", [&] { return game->Place(); }},
        {cxOwnTeam, &TfmInput::meSquadra, "Description",
         [&] { return game->Team()->Description(); }},
        {cxOwnTeam, &TfmInput::meSquadra, "Coach", [&] { return game->Team()->Coach(); }},
        {cxOpponent, &TfmInput::meOpponents, "Lable", [&] { return game->Opponents()->Lable(); }},
        {cxOpponent, &TfmInput::meOpponents, "Description",
         [&] { return game->Opponents()->Description(); }},
        {cxOwnPlayers, &TfmInput::mePlayer, "PlayerSurname", [&] { return CurrentSurname(); }},
        {cxOppPlayers, &TfmInput::mePlayer, "PlayerNickname",
         [&] { return CurrentPlayer()->PlayerNickname(); }},
        // again, after the Confirm of the first case
        {cxGame, &TfmInput::mePartita, "Place", [&] { return game->Place(); }},
    };
    form->show();
    for (const auto& c : cases) {
        Page(c.Page);
        TQVXDBMultiEdit* panel = (*form).*c.Panel;
        // Each case must start in browse. The single key press is then what moves the dataset into
        // edit, with no Edit action run first.
        ASSERT_EQ(panel->DataSource()->DataSet()->State(), dsBrowse) << c.Field;
        auto* edit = qobject_cast<QLineEdit*>(panel->GetEditControlByFieldName(c.Field));
        ASSERT_NE(edit, nullptr) << c.Field;
        edit->setFocus();
        // Select all, so "Z" replaces the field's text and the field holds exactly "Z".
        edit->selectAll();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Z, Qt::NoModifier, QStringLiteral("Z"));
        QApplication::sendEvent(edit, &press);
        EXPECT_EQ(edit->text(), "Z") << c.Field;
        EXPECT_EQ(panel->DataSource()->DataSet()->State(), dsEdit) << c.Field;
        form->UpdateActions();
        ASSERT_TRUE(form->acDataSetPost->isEnabled()) << c.Field;
        // Post is run through its action. The Stored lambda then reads the model, not the editor,
        // so the check shows "Z" reached the game.
        form->acDataSetPost->Execute();
        EXPECT_EQ(c.Stored(), "Z") << c.Field;
    }
    form->hide();
}

// An empty label makes the away team incomplete. Every message is answered with Yes, so no
// question stops the Confirm.
TEST_F(GameEditor, SaveWithAnIncompleteOpponentSelectsItsPageAndStaysOpen) {
    game->LoadFromFile(FixturePath("model/fixture.cngame"));
    Open(PageSet(GamePageSet));
    game->Opponents()->SetLable("");
    TScriptedDialogsScope dialogs;
    dialogs->AnswerMessage([](const TMessageDialogRequest&) { return mrYes; });
    // Confirm fails with an EDatabaseError, switches to the opponent's page so the missing field
    // is in view, and does not set mrOk, so the editor stays open.
    EXPECT_THROW(form->acConferma->Execute(), EDatabaseError);
    EXPECT_EQ(form->CurrentContext(), cxOpponent);
    EXPECT_EQ(form->pcInput->ActivePage(), form->tsOpponents);
    EXPECT_NE(form->ModalResult(), mrOk);
}

// The home team's label is emptied before the editor opens. The game page starts in browse (the
// fixture game has its fields), so Post is off until Edit.
TEST_F(GameEditor, ConfirmOnTheGamePageMovesToAnUnnamedOwnTeam) {
    game->LoadFromFile(FixturePath("model/fixture.cngame"));
    game->Team()->SetLable("");
    Open(PageSet(GamePageSet));
    Page(cxGame);
    EXPECT_FALSE(form->acDataSetPost->isEnabled());
    form->exPartita->Edit();
    form->exPartita->FieldByName("Place")->SetAsStringValue("Arena");
    form->UpdateActions();
    form->acDataSetPost->Execute();
    EXPECT_EQ(game->Place(), "Arena");
    // Confirming the game record with the home team still unnamed moves the editor on to the home
    // team's page instead of staying on the game page.
    EXPECT_EQ(form->CurrentContext(), cxOwnTeam);
    EXPECT_EQ(form->pcInput->ActivePage(), form->tsSquadra);
}

// ---- team and rules files

TEST_F(GameEditor, SavedTeamHasResetStatisticsAndTheGameKeepsItsOwn) {
    // The counter (3 made field goals) is set on the game's player before saving, to tell the
    // file's copy from the game's.
    TCNPlayer* player = game->Team()->GetPlayers(0);
    player->SetCounter(scOK_T2, 3);
    Page(cxOwnTeam);
    TScriptedDialogsScope dialogs;
    dialogs->ChooseFile(gameFolder + "home.cnteam");
    form->acSave->Execute();
    // The one save dialog asked is checked: a save kind with an overwrite prompt, the team file
    // filter, and a proposed name taken from the team's description, "Home".
    const TFileDialogRequest& asked = dialogs->FileDialogs().at(0);
    EXPECT_EQ(asked.Kind, TFileDialogKind::Save);
    EXPECT_EQ(asked.Title, "Save as");
    EXPECT_EQ(asked.Filter, SQUADRA_DIALOG_FILTER());
    EXPECT_EQ(asked.FileName, "Home");
    EXPECT_TRUE(asked.OverwritePrompt);

    // The file holds all 5 players with their statistics back at 0, while the player in the game
    // keeps his 3.
    auto saved = CreateCNObject<TCNTeam>();
    saved->LoadFromFile(gameFolder + "home.cnteam");
    ASSERT_EQ(saved->PlayersCount(), 5);
    EXPECT_EQ(saved->GetPlayers(0)->Counter(scOK_T2), 0);
    EXPECT_EQ(player->Counter(scOK_T2), 3);
}

// "/game/" differs from the fixture's "/Game/" only in case, a separate folder on a case-sensitive
// file system. Saving there is refused as leaving the game folder.
TEST_F(GameEditor, FilesOfAFolderDifferingOnlyByCaseAreRefused) {
    const QString other = root.path() + "/game/";
    QDir().mkpath(other);
    Page(cxOwnTeam);
    TScriptedDialogsScope dialogs;
    dialogs->ChooseFile(other + "home.cnteam");
    // FAIL returns from the test if the save succeeds. The refusal is an EFilerError carrying the
    // no-change-folder message and help context 2000.
    try {
        form->acSave->Execute();
        FAIL() << "saved into another folder";
    } catch (const EFilerError& e) {
        EXPECT_EQ(e.Message(), ERR_NO_CHANGE_DIR());
        EXPECT_EQ(e.HelpContext(), 2000);
    }
    // The refusal comes before any write: no file appears in the other folder.
    EXPECT_FALSE(QFileInfo::exists(other + "home.cnteam"));
}

// A symbolic link to the game folder is taken as the game folder itself: the save through the link
// goes through, and the file is found at the real path.
TEST_F(GameEditor, ALinkToTheGameFolderIsTheSameFolder) {
    ASSERT_TRUE(QFile::link(gameFolder, root.path() + "/link"));
    Page(cxOpponent);
    TScriptedDialogsScope dialogs;
    dialogs->ChooseFile(root.path() + "/link/away.cnteam");
    form->acSave->Execute();
    EXPECT_TRUE(QFileInfo::exists(gameFolder + "away.cnteam"));
}

// The file is written in the binary format, and loading it still succeeds.
TEST_F(GameEditor, TeamLoadFallsBackToBinary) {
    auto other = CreateCNObject<TCNTeam>();
    other->SetDescription("Visitors");
    other->SetLable("VIS");
    AddPlayers(other.get(), 2);
    other->SaveToBinaryFile(gameFolder + "visitors.cnteam");
    Page(cxOpponent);
    TScriptedDialogsScope dialogs;
    dialogs->ChooseFile(gameFolder + "visitors.cnteam");
    form->acLoad->Execute();
    // Only the away team is replaced, by the file's description and its 2 players. The home team
    // keeps its "Home" description. The away team's exposer is still active and already shows the
    // loaded label.
    EXPECT_EQ(game->Opponents()->Description(), "Visitors");
    EXPECT_EQ(game->Opponents()->PlayersCount(), 2);
    EXPECT_EQ(game->Team()->Description(), "Home");
    EXPECT_TRUE(form->exOpponents->Active());
    EXPECT_EQ(form->exOpponents->FieldByName("Lable")->AsString(), "VIS");
}

// The file begins like a team file but cannot be read as one.
TEST_F(GameEditor, AnUnreadableTeamFileChangesNothing) {
    QFile broken(gameFolder + "broken.cnteam");
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("<TCNTeam>not a team");
    broken.close();
    Page(cxOwnPlayers);
    TScriptedDialogsScope dialogs;
    dialogs->ChooseFile(gameFolder + "broken.cnteam");
    // Loading throws, and the home team, its roster and both exposers are left as they were: 5
    // players, still active.
    EXPECT_THROW(form->acLoad->Execute(), Exception);
    EXPECT_EQ(game->Team()->Description(), "Home");
    EXPECT_EQ(game->Team()->PlayersCount(), 5);
    EXPECT_TRUE(form->exSquadra->Active());
    EXPECT_TRUE(Players().Active());
    EXPECT_EQ(Players().RecordCount(), 5);
}

// The description set here is what the file must hold when it is loaded back.
TEST_F(GameEditor, RulesFileTakesItsNameAndLoadsBack) {
    game->Scoring_Rules()->SetDescription("Club rules");
    Page(cxScoring);
    {
        TScriptedDialogsScope dialogs;
        dialogs->ChooseFile(gameFolder + "club.cnscore");
        form->acSave->Execute();
        // The save dialog offers the rules file filter, not the team one.
        EXPECT_EQ(dialogs->FileDialogs().at(0).Filter, SCORE_DIALOG_FILTER());
    }
    // After saving, the rules remember only the bare file name, not the folder path.
    EXPECT_EQ(game->Scoring_Rules()->NomeFile(), "club.cnscore");
    // The description is changed in memory, so the load can be seen to bring back the file's "Club
    // rules". The exposer's NomeFile field shows the name after the load.
    game->Scoring_Rules()->SetDescription("Changed");
    {
        TScriptedDialogsScope dialogs;
        dialogs->ChooseFile(gameFolder + "club.cnscore");
        form->acLoad->Execute();
    }
    EXPECT_EQ(game->Scoring_Rules()->Description(), "Club rules");
    EXPECT_EQ(form->exScoring->FieldByName("NomeFile")->AsString(), "club.cnscore");
}

// A team or rules file read in replaces what the game held: a change like
// any other, so Cancel is offered and Esc asks before dropping it.
TEST_F(GameEditor, ALoadedFileIsAChangeThatCancelAsksAbout) {
    auto team = CreateCNObject<TCNTeam>();
    team->SetDescription("Visitors");
    team->SetLable("VIS");
    team->SaveToFile(gameFolder + "visitors.cnteam");
    game->Scoring_Rules()->SaveToFile(gameFolder + "club.cnscore");
    // The season keeps each newly opened editor in browse, so the only change is the loaded file.
    game->SetSeason("2026/27"); // a game without one would open editing
    // The team file is loaded into the away team, then into the home team, and the rules file into
    // the scoring page, each with a newly opened editor. Each pass asserts the game reads as
    // unchanged before its load.
    for (const auto& [page, file] :
         {std::pair{cxOpponent, "visitors.cnteam"}, std::pair{cxOwnTeam, "visitors.cnteam"},
          std::pair{cxScoring, "club.cnscore"}}) {
        SCOPED_TRACE(file);
        Open(PageSet(GamePageSet));
        form->show();
        Page(page);
        ASSERT_FALSE(game->IsChanged());
        {
            TScriptedDialogsScope dialogs;
            dialogs->ChooseFile(gameFolder + file);
            form->acLoad->Execute();
        }
        EXPECT_TRUE(game->IsChanged());
        form->UpdateActions();
        EXPECT_TRUE(form->acAbbandona->isEnabled());
        TScriptedDialogsScope dialogs;
        dialogs->PressButton(mbNo);
        // Esc goes to the editor window, not to a field editor. With the load counted as a change,
        // it asks for confirmation once, and No leaves the modal result at mrNone, so the editor
        // stays open.
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(form.get(), &esc);
        ASSERT_EQ(dialogs->Messages().size(), 1u);
        EXPECT_EQ(dialogs->Messages().at(0).Text, CONFERMA_ABBANDONO());
        EXPECT_EQ(form->ModalResult(), mrNone);
        form->hide();
    }
}

TEST_F(GameEditor, TeamFileModeClosesOnlyAfterTheFileWasWritten) {
    // A team file with known old content is written first, so a failed save can be shown to leave
    // it untouched.
    const QString teamFile = gameFolder + "home.cnteam";
    QFile old(teamFile);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old team");
    old.close();
    Open(PageSet(TeamFilePageSet));
    form->SetTeamFile(teamFile);

    // The write hook makes every write report 0 bytes written. Confirm must then throw and leave
    // the modal result short of mrOk, so team file mode does not close on a file it failed to
    // write.
    SetAtomicWriteFaultForTests([](const QString&, qint64) { return qint64(0); });
    EXPECT_THROW(form->acConferma->Execute(), Exception);
    // The hook is cleared before the checks, so a failing check cannot leave it set for the
    // successful Confirm below or for later tests.
    SetAtomicWriteFaultForTests({});
    EXPECT_NE(form->ModalResult(), mrOk);
    // The old content is intact: a failed write does not leave a truncated or half-written team
    // file.
    EXPECT_EQ(Bytes(teamFile), "old team");

    // Without the fault, the same Confirm writes the file and only then sets mrOk. The file reads
    // back as the home team.
    form->acConferma->Execute();
    EXPECT_EQ(form->ModalResult(), mrOk);
    auto saved = CreateCNObject<TCNTeam>();
    saved->LoadFromFile(teamFile);
    EXPECT_EQ(saved->Description(), "Home");
}

// ---- pictures

TEST_F(GameEditor, PhotoFromElsewhereIsCopiedAndOnlyItsNameStored) {
    // A red photo.png lies outside the game folder, while the game folder holds a different, blue
    // photo.png under the same name. Its bytes are kept to show it is never overwritten.
    const QString elsewhere = root.path() + "/Elsewhere/";
    QDir().mkpath(elsewhere);
    WritePicture(elsewhere + "photo.png", Qt::red);
    WritePicture(gameFolder + "taken.png", Qt::blue);
    QFile::copy(gameFolder + "taken.png", gameFolder + "photo.png"); // a different photo.png
    const QByteArray untouched = Bytes(gameFolder + "photo.png");

    Page(cxOwnPlayers);
    // The photo panel is focused first. Load Photo acts on the focused picture panel, and it must
    // be enabled on a roster page.
    form->FocusPicture(form->pnlPhoto);
    ASSERT_TRUE(form->acLoadPhoto->isEnabled());
    TScriptedDialogsScope dialogs;
    dialogs->ChooseFile(elsewhere + "photo.png");
    form->acLoadPhoto->Execute();
    const QString stored = game->Team()->GetPlayers(0)->Picture();
    // The chosen name already exists in the game folder, so the copy is stored under a new name,
    // "photo (2).png". The player keeps only that bare name, and the copy's bytes are the outside
    // file's.
    EXPECT_EQ(stored, "photo (2).png");
    EXPECT_EQ(Bytes(gameFolder + stored), Bytes(elsewhere + "photo.png"));
    EXPECT_EQ(Bytes(gameFolder + "photo.png"), untouched);
    // After the picture is stored, the roster record is posted and back in browse.
    EXPECT_EQ(Players().State(), dsBrowse);
}

// Picture names from the game file are read and written inside its folder only:
// a name leading out of it shows the placeholder, and choosing a new picture
// starts in the game's folder and copies the file there.
TEST_F(GameEditor, PictureNamesLeadingOutOfTheGameFolderStayOutOfIt) {
    // x.png sits in the temporary root, one level above the game folder, as a 4 x 4 picture that
    // must never show.
    WritePicture(root.path() + "/x.png", Qt::red);
    const QString elsewhere = root.path() + "/Elsewhere/";
    QDir().mkpath(elsewhere);
    WritePicture(elsewhere + "new.png", Qt::green);
    // Three ways out of the folder are tried: a relative name going up, an absolute path to the
    // same file, and an absolute path elsewhere. Each is set as both the player's photo and the
    // team logo before a new editor opens.
    for (const QString& name :
         {QStringLiteral("../x.png"), root.path() + "/x.png", QStringLiteral("/etc/x")}) {
        SCOPED_TRACE(name.toStdString());
        game->Team()->GetPlayers(0)->SetPicture(name);
        game->Team()->SetLogo(name);
        Open(PageSet(GamePageSet));
        Page(cxOwnTeam);
        // The 4 x 4 picture outside the folder is never shown.
        EXPECT_NE(form->imgLogoOwn->Picture().size(), QSize(4, 4));
        Page(cxOwnPlayers);
        Players().First();
        EXPECT_NE(form->imgPhoto->Picture().size(), QSize(4, 4));

        // Choosing a picture still works from such a name. The dialog starts in the game folder,
        // cleanPath making the trailing slash irrelevant, not in the folder the stored name points
        // to.
        form->FocusPicture(form->pnlPhoto);
        TScriptedDialogsScope dialogs;
        dialogs->ChooseFile(elsewhere + "new.png");
        form->acLoadPhoto->Execute();
        EXPECT_EQ(QDir::cleanPath(dialogs->FileDialogs().at(0).InitialDir),
                  QDir::cleanPath(gameFolder));
        // The new picture is copied into the game folder under its bare name, never beside x.png
        // in the root.
        EXPECT_EQ(game->Team()->GetPlayers(0)->Picture(), "new.png");
        EXPECT_TRUE(QFileInfo::exists(gameFolder + "new.png"));
        EXPECT_FALSE(QFileInfo::exists(root.path() + "/new.png"));
        // The copy is removed so the next pass can store new.png under the same name instead of a
        // numbered one.
        QFile::remove(gameFolder + "new.png");
    }
}

// Distinct logo names for the two teams let the check show that clearing one leaves the other.
TEST_F(GameEditor, ClearingTheOpponentsLogoLeavesTheOwnTeams) {
    game->Team()->SetLogo("own.png");
    game->Opponents()->SetLogo("away.png");
    Open(PageSet(GamePageSet));
    Page(cxOpponent);
    form->FocusPicture(form->pnlLogoOpp);
    // Clearing works on the focused picture panel, here the away logo on the away team's page.
    ASSERT_TRUE(form->acAnnullaPicture->isEnabled());
    {
        // The answer No leaves the name in place, so the question must come before anything is
        // cleared.
        TScriptedDialogsScope dialogs;
        dialogs->PressButton(mbNo);
        form->acAnnullaPicture->Execute();
        EXPECT_EQ(dialogs->Messages().at(0).Text, CONFERMA_ANNULLA_IMG());
    }
    EXPECT_EQ(game->Opponents()->Logo(), "away.png");
    {
        TScriptedDialogsScope dialogs;
        dialogs->PressButton(mbYes);
        form->acAnnullaPicture->Execute();
    }
    EXPECT_EQ(game->Opponents()->Logo(), "");
    EXPECT_EQ(game->Team()->Logo(), "own.png");
    // The own logo's panel is not this page's: nothing to load or clear.
    form->FocusPicture(form->pnlLogoOwn);
    EXPECT_FALSE(form->acAnnullaPicture->isEnabled());
}

TEST_F(GameEditor, ColourBoxesWriteTheTeamAndThePreviews) {
    Page(cxOpponent);
    // Picking a colour puts the away team's record into edit. The colour is written to the team
    // only when the record is posted.
    form->cbJerseyOpp->SetSelected(clRed);
    EXPECT_EQ(form->exOpponents->State(), dsEdit);
    form->exOpponents->Post();
    // After the post, the away team and its jersey preview hold red. The home team keeps the white
    // set in SetUp.
    EXPECT_EQ(TColor(game->Opponents()->Jersey_Color()), clRed);
    EXPECT_EQ(form->fmMagliaOpp->Jersey_Color(), clRed);
    EXPECT_NE(TColor(game->Team()->Jersey_Color()), clRed);
}

// The preview is 111 x 95 with a bold Verdana number. A jersey colour leaves the font alone, and a
// number colour switches it to Arial while keeping the colour.
TEST(JerseyPreview, NumberColourSwitchesTheFontToArial) {
    TestApp();
    TfmMaglia preview;
    EXPECT_EQ(preview.size(), QSize(111, 95));
    EXPECT_EQ(preview.NumberFont().family(), "Verdana");
    EXPECT_TRUE(preview.NumberFont().bold());
    preview.SetJersey_Color(clBlue);
    EXPECT_EQ(preview.NumberFont().family(), "Verdana");
    preview.SetNumber_Color(clYellow);
    EXPECT_EQ(preview.NumberFont().family(), "Arial");
    EXPECT_EQ(preview.Number_Color(), clYellow);
}

// Scaled for a laptop screen, the side list is narrower than its column's
// default width: its captions stayed centred in the column, cut at the right.
TEST_F(GameEditor, SideListCaptionsStayInsideANarrowList) {
    // A width of 70 pixels is narrower than the list column's default. processEvents lets the
    // layout settle before the item rectangles are measured.
    form->IconView->setFixedWidth(70);
    form->show();
    QCoreApplication::processEvents();
    TQVXListView* list = form->IconView;
    ASSERT_GT(list->topLevelItemCount(), 0);
    // Each item's right edge must lie within the viewport, so no caption is cut at the right.
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        EXPECT_LE(list->visualItemRect(list->topLevelItem(i)).right(),
                  list->viewport()->rect().right())
            << list->topLevelItem(i)->text(0).toStdString();
}

// On a laptop screen the team page is short: the preview gives up height to
// the colour boxes under it (it lay under "Jersey color") and keeps its shape.
TEST(JerseyPreview, ShrinksInAShortColumnKeepingItsShape) {
    // The column is only 90 pixels high, less than the preview's designed 95 plus the caption
    // under it, so the preview has to shrink.
    TestApp();
    QWidget column;
    auto* layout = new QVBoxLayout(&column);
    auto* preview = new TfmMaglia(&column);
    layout->addWidget(preview, 0, Qt::AlignHCenter);
    auto* caption = new QLabel(QStringLiteral("Jersey color"), &column);
    layout->addWidget(caption);
    layout->addStretch();
    column.resize(200, 90);
    column.show();
    layout->activate();
    // The preview must end above the caption instead of overlapping it.
    EXPECT_LE(preview->geometry().bottom(), caption->geometry().top());
    // The jersey fills the shrunken height and keeps the designed 111 : 95 shape (about 1.17,
    // within 0.03), centred across the preview to within a pixel.
    const QRect jersey = preview->JerseyRect();
    EXPECT_EQ(jersey.height(), preview->height());
    EXPECT_NEAR(double(jersey.width()) / jersey.height(), 111.0 / 95.0, 0.03);
    EXPECT_NEAR(jersey.center().x(), preview->rect().center().x(), 1);
}

// Before anything changes, Cancel is disabled. One change to the home coach enables it.
TEST_F(GameEditor, CancelAsksBeforeChangesAreLost) {
    form->UpdateActions();
    EXPECT_FALSE(form->acAbbandona->isEnabled()); // nothing changed yet
    game->Team()->SetCoach("Someone else");
    form->UpdateActions();
    ASSERT_TRUE(form->acAbbandona->isEnabled());
    // No comes first: it leaves the modal result at mrNone and the editor open. Yes then closes it
    // with mrCancel. Each answer brings up the same question.
    for (const auto& [answer, result] : {std::pair{mbNo, mrNone}, std::pair{mbYes, mrCancel}}) {
        TScriptedDialogsScope dialogs;
        dialogs->PressButton(answer);
        form->acAbbandona->Execute();
        EXPECT_EQ(dialogs->Messages().at(0).Text, CONFERMA_ABBANDONO());
        EXPECT_EQ(form->ModalResult(), result);
    }
}

// Esc closes the editor as Cancel does: at once when nothing changed (Cancel
// itself is then off), after asking when something did; while a record is
// edited it discards the record (once the editor took back its own typing)
// and the editor stays.
TEST_F(GameEditor, EscClosesAsCancelDoes) {
    // The season keeps the editor out of editing at the start, so the first Esc meets an editor
    // with nothing changed.
    game->SetSeason("2026/27"); // a game without one would open editing
    Open(PageSet(GamePageSet));
    form->show();
    QWidget* place = form->mePartita->GetEditControlByFieldName("Place");
    ASSERT_NE(place, nullptr);
    // Esc is sent to the Place editor, not to the window, so it takes the path a user's key takes
    // from a focused field.
    const auto Esc = [&] {
        place->setFocus();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(place, &press);
    };
    form->UpdateActions();
    // With Cancel disabled because nothing changed, Esc closes with mrCancel without asking.
    ASSERT_FALSE(form->acAbbandona->isEnabled());
    Esc();
    EXPECT_EQ(form->ModalResult(), mrCancel);

    // The first Esc takes back what was typed in the editor, the second
    // discards the record.
    form->SetModalResult(mrNone);
    Type(form->mePartita, "Place", "Arena");
    form->UpdateActions();
    Esc();
    // The first Esc only empties the line edit.
    EXPECT_EQ(qobject_cast<QLineEdit*>(place)->text(), "");
    // The second Esc discards the record: back to browse, the editor still open with mrNone, and
    // the game's Place never set.
    Esc();
    EXPECT_EQ(form->exPartita->State(), dsBrowse);
    EXPECT_EQ(form->ModalResult(), mrNone);
    EXPECT_EQ(game->Place(), "");

    // With a real change to the game, Esc asks as Cancel does. No keeps the editor open, and Yes
    // closes it with mrCancel.
    game->Team()->SetCoach("Someone else");
    for (const auto& [answer, result] : {std::pair{mbNo, mrNone}, std::pair{mbYes, mrCancel}}) {
        TScriptedDialogsScope dialogs;
        dialogs->PressButton(answer);
        Esc();
        ASSERT_EQ(dialogs->Messages().size(), 1u);
        EXPECT_EQ(dialogs->Messages().at(0).Text, CONFERMA_ABBANDONO());
        EXPECT_EQ(form->ModalResult(), result);
    }
    form->hide();
}

// Opened on a game and saved with nothing typed, on whichever pages were
// looked at, the editor leaves the game unchanged: nothing asks to be saved.
TEST_F(GameEditor, SaveWithNothingTypedLeavesTheGameUnchanged) {
    // The fixture game gives every page real values to display.
    game->LoadFromFile(FixturePath("model/fixture.cngame"));
    Open(PageSet(GamePageSet));
    form->show();
    // Each page is visited, the game page twice, with nothing typed. Showing a page alone must not
    // mark the game changed.
    for (const TContext page :
         {cxGame, cxOwnTeam, cxOwnPlayers, cxOpponent, cxOppPlayers, cxScoring, cxGame})
        Page(page);
    form->UpdateActions();
    // Cancel stays disabled, since nothing changed. Confirm closes with mrOk, and the game still
    // reads as unchanged.
    EXPECT_FALSE(form->acAbbandona->isEnabled());
    form->acConferma->Execute();
    EXPECT_EQ(form->ModalResult(), mrOk);
    EXPECT_FALSE(game->IsChanged());
    form->hide();
}

// A player without a birth date shows none (not 30/12/1899) and keeps none
// when another of his fields is confirmed; a date typed is kept.
TEST_F(GameEditor, AnEmptyBirthDateShowsEmpty) {
    // The season keeps the editor in browse. The first home player has no birth date.
    game->SetSeason("2026/27");
    Open(PageSet(GamePageSet));
    form->show();
    Page(cxOwnPlayers);
    TCNPlayer* player = dynamic_cast<TCNPlayer*>(Players().CurrentObject());
    ASSERT_NE(player, nullptr);
    // A birth date of 0 is the empty date. The field reads it as null, shows empty text, and the
    // editor shows no 1899 date.
    ASSERT_EQ(player->BirthDate(), 0);
    QWidget* editor = form->mePlayer->GetEditControlByFieldName("BirthDate");
    ASSERT_NE(editor, nullptr);
    auto* edit = qobject_cast<QLineEdit*>(editor);
    if (!edit)
        edit = editor->findChild<QLineEdit*>();
    ASSERT_NE(edit, nullptr);
    EXPECT_FALSE(edit->text().contains("1899")) << edit->text().toStdString();
    EXPECT_TRUE(Players().FieldByName("BirthDate")->IsNull());
    EXPECT_EQ(Players().FieldByName("BirthDate")->DisplayText(), "");

    // Another field is typed and posted. The birth date must come back as 0, not as the date that
    // 0 would otherwise display as.
    Type(form->mePlayer, "PlayerNickname", "Ace");
    form->UpdateActions();
    form->acDataSetPost->Execute();
    EXPECT_EQ(player->PlayerNickname(), "Ace");
    EXPECT_EQ(player->BirthDate(), 0);
    EXPECT_EQ(Players().FieldByName("BirthDate")->DisplayText(), "");

    // A real date set through the field is kept and displayed day first: 1 February 2003 shows as
    // "01/02/2003".
    Players().Edit();
    Players().FieldByName("BirthDate")->SetAsDateTimeValue(EncodeDate(2003, 2, 1));
    form->acDataSetPost->Execute();
    EXPECT_EQ(player->BirthDate(), EncodeDate(2003, 2, 1));
    EXPECT_EQ(Players().FieldByName("BirthDate")->DisplayText(), "01/02/2003");
    form->hide();
}

// The editor's menu titles and its file dialogs' titles are shown in the
// program's language, as the shipped translations give them.
TEST_F(GameEditor, MenusAndFileDialogsSpeakTheProgramsLanguage) {
    // For each language, the expected top menu titles and the titles of the open and save file
    // dialogs.
    const struct {
        TAppLanguage Language;
        const char* Menus;
        const char* Open;
        const char* Save;
    } cases[] = {
        {mlEnglish, "File View Edit Picture Help", "Open from file", "Save as"},
        {mlItalian, "Archivio Visualizza Modifica Immagine Aiuto", "Apri da file",
         "Salva con nome"},
        {mlGerman, "Datei Ansicht Bearbeiten Bild Hilfe", "Aus Datei öffnen", "Speichern unter"},
        {mlSpanish, "Archivo Ver Edición Imagen Ayuda", "Abrir desde archivo", "Guardar como"},
        {mlFrench, "Fichier Affichage Édition Image Aide", "Ouvrir depuis un fichier",
         "Enregistrer sous"},
        {mlPortuguese, "Ficheiro Ver Editar Imagem Ajuda", "Abrir a partir de ficheiro",
         "Guardar como"},
    };
    // The translations are read from the source tree. The scope guard puts English back when the
    // test ends, even if an ASSERT ends it early.
    const QString shipped = QStringLiteral(COURTNOTE_SOURCE_DIR "/resources/TrxRepository/");
    const TScopeExit english([] { InitMultiLanguage(QString(), mlEnglish, false, mlEnglish); });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Menus);
        // The old editor is destroyed before the language changes. The new one is made only after
        // the language is set and the translatable classes are registered, so it is built with the
        // new texts.
        form.reset();
        InitMultiLanguage(shipped, c.Language, false, mlEnglish);
        RegisterTranslatableClasses();
        form = CreateForm<TfmInput>(PageSet(GamePageSet));
        form->SetPartita(game.get());
        form->SetPartitaPath(gameFolder);
        QStringList titles;
        // Top menu titles joined by single spaces, e.g. "File View Edit Picture Help" in English.
        for (const QAction* menu : form->findChild<TMainMenu*>("mmInput")->actions())
            titles << menu->text();
        EXPECT_EQ(titles.join(' ').toStdString(), c.Menus);
        Page(cxOwnTeam);
        TScriptedDialogsScope dialogs;
        // Both file dialogs, for Load and then for Save, are answered with Cancel. They are still
        // recorded, so their titles can be read without any file being touched.
        dialogs->CancelFile();
        dialogs->CancelFile();
        form->acLoad->Execute();
        form->acSave->Execute();
        ASSERT_EQ(dialogs->FileDialogs().size(), 2u);
        EXPECT_EQ(dialogs->FileDialogs()[0].Title.toStdString(), c.Open);
        EXPECT_EQ(dialogs->FileDialogs()[1].Title.toStdString(), c.Save);
    }
    // The editor is destroyed here, before the scope guard switches the language back.
    form.reset();
}

// Clearing a picture, discarding a record and cancelling the editor are three
// different buttons: no language gives two of them the same text.
TEST_F(GameEditor, ClearDiscardAndCancelReadDifferentlyInEveryLanguage) {
    // The translations are read from the source tree. The scope guard restores English when the
    // test ends.
    const QString shipped = QStringLiteral(COURTNOTE_SOURCE_DIR "/resources/TrxRepository/");
    const TScopeExit english([] { InitMultiLanguage(QString(), mlEnglish, false, mlEnglish); });
    for (const TAppLanguage language :
         {mlEnglish, mlItalian, mlGerman, mlSpanish, mlFrench, mlPortuguese}) {
        // Each language gets a newly made editor, as in the test above, so its texts come from
        // that language.
        form.reset();
        InitMultiLanguage(shipped, language, false, mlEnglish);
        RegisterTranslatableClasses();
        form = CreateForm<TfmInput>(PageSet(GamePageSet));
        // The picture's Clear, the record's Cancel and the editor's Cancel must all differ.
        // bbCancel and btCancel, two buttons of their own, must also differ from each other.
        const QStringList texts = {form->acAnnullaPicture->text(), form->acDataSetCancel->text(),
                                   form->acAbbandona->text(), form->bbCancel->text(),
                                   form->btCancel->text()};
        SCOPED_TRACE(texts.join(" / ").toStdString());
        EXPECT_NE(texts[0], texts[1]);
        EXPECT_NE(texts[0], texts[2]);
        EXPECT_NE(texts[1], texts[2]);
        EXPECT_NE(texts[3], texts[4]);
    }
    form.reset();
}

// The map-type group shows as soon as "Manage own shooting map" is ticked,
// before the page is confirmed, and goes when it is unticked or discarded.
TEST_F(GameEditor, MapTypeGroupFollowsTheShootingMapBoxAsItIsTicked) {
    // The map is turned off before the editor opens, so the group starts hidden.
    game->SetUseShootingMap(false);
    Open(PageSet(GamePageSet));
    form->show();
    Page(cxGame);
    auto* box = qobject_cast<QAbstractButton*>(
        form->meQuarters->GetEditControlByFieldName(QStringLiteral("UseShootingMap")));
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(form->gbMapType->isHidden());
    // One click puts the game record into edit and shows the group at once, while the game itself
    // still has no shooting map.
    box->click();
    EXPECT_EQ(form->exPartita->State(), dsEdit);
    EXPECT_FALSE(game->UseShootingMap()); // not confirmed yet
    EXPECT_FALSE(form->gbMapType->isHidden());
    // A refresh of the actions does not hide the group again while the tick is on.
    form->UpdateActions();
    EXPECT_FALSE(form->gbMapType->isHidden());
    // A second click, unticking, hides the group.
    box->click();
    EXPECT_TRUE(form->gbMapType->isHidden());
    // Ticked again, then discarded with Cancel: the group goes back to hidden and the game still
    // has no shooting map.
    box->click();
    form->UpdateActions();
    form->acDataSetCancel->Execute();
    form->UpdateActions();
    EXPECT_TRUE(form->gbMapType->isHidden());
    EXPECT_FALSE(game->UseShootingMap());
}

// A click on a map picture chooses the type: confirmed, the game holds it, and
// only the chosen panel shows the highlight.
TEST_F(GameEditor, AClickedMapTypeIsTheGamesAndTheOnlyOneHighlighted) {
    // The map is on with type STD, so the group is shown. The required game fields are filled so
    // each choice can be posted.
    game->SetUseShootingMap(true);
    game->SetShootingMapType("STD");
    // The game page posts only with its required fields filled.
    game->SetSeason("2026/27");
    game->SetCompetition("League");
    game->SetTurn("1");
    game->SetPlace("Arena");
    Open(PageSet(GamePageSet));
    form->show();
    Page(cxGame);
    ASSERT_FALSE(form->gbMapType->isHidden());
    // A panel counts as highlighted only when it fills its background and that background is the
    // style's highlight colour.
    const QColor highlight = TColorToQColor(StyledColor(clHighlight));
    const auto Highlighted = [&](const TPanel* panel) {
        return panel->autoFillBackground() && panel->palette().color(QPalette::Window) == highlight;
    };
    // PRO is chosen first, a change from the stored STD, then STD again. Each pass must leave the
    // chosen panel as the only highlighted one.
    for (const auto& [chosen, other, type] :
         {std::tuple{form->pnlMapPRO, form->pnlMapSTD, "PRO"},
          std::tuple{form->pnlMapSTD, form->pnlMapPRO, "STD"}}) {
        SCOPED_TRACE(type);
        // Press and release go straight to the panel at its centre, with global positions from
        // mapToGlobal, as one mouse click.
        const QPointF at = QRectF(chosen->rect()).center();
        QMouseEvent press(QEvent::MouseButtonPress, at, chosen->mapToGlobal(at), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, at, chosen->mapToGlobal(at), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(chosen, &press);
        QApplication::sendEvent(chosen, &release);
        // The click alone puts the game record into edit. The type reaches the game only with the
        // post.
        EXPECT_EQ(form->exPartita->State(), dsEdit);
        form->UpdateActions();
        form->acDataSetPost->Execute();
        EXPECT_EQ(form->exPartita->State(), dsBrowse);
        EXPECT_EQ(game->ShootingMapType(), type);
        form->UpdateActions();
        EXPECT_TRUE(Highlighted(chosen));
        EXPECT_FALSE(Highlighted(other));
    }
    form->hide();
}

// The scripted dialog service runs the form named "fmInput" and returns mrCancel. ShowModal must
// pass that result back, with exactly one form run through the service.
TEST_F(GameEditor, ShowModalRunsThroughTheDialogService) {
    TScriptedDialogsScope dialogs;
    dialogs->RunForm("fmInput", mrCancel);
    EXPECT_EQ(form->ShowModal(), mrCancel);
    EXPECT_EQ(dialogs->FormsRun().size(), 1u);
}

} // namespace

// At the font page's largest size, shrunk to a small screen and grown to a big
// one, every grid title shows whole and the captions keep their ink inside.
TEST_F(GameEditor, TitlesAndCaptionsFitAtTheLargestFontScaledEitherWay) {
    // The guard restores the application font afterwards. 16 pixels is the largest font tested
    // here.
    const TAppFontGuard fontGuard;
    QFont big = QApplication::font();
    big.setPixelSize(16);
    QApplication::setFont(big);
    // The map is on so that the map labels lbMapSTD and lbMapPRO are part of the layout measured
    // below.
    game->SetUseShootingMap(true);
    // Scaled by 4/5 to shrink and by 3/2 to grow, from the designed 1078 x 654 window.
    for (const auto& [m, d] : {std::pair{4, 5}, std::pair{3, 2}}) {
        SCOPED_TRACE(testing::Message() << "scaled by " << m << "/" << d);
        Open(PageSet(GamePageSet));
        // The window is given its designed size before it is shown and scaled. processEvents then
        // lets the scaled layout settle.
        form->resize(1078, 654);
        form->show();
        ScaleBy(form.get(), m, d);
        QCoreApplication::processEvents();
        for (const char* name : {"dgPlayers", "dgQuarters"}) {
            auto* grid = form->findChild<TDBGrid*>(QLatin1String(name));
            ASSERT_NE(grid, nullptr) << name;
            const QHeaderView* header = grid->horizontalHeader();
            // Each visible header section must hold its whole title plus the header margin on both
            // sides.
            const int margin =
                header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
            const QFontMetrics fm(header->font());
            for (int i = 0; i < header->count(); ++i) {
                const QString title = header->model()->headerData(i, Qt::Horizontal).toString();
                // A hidden column has no width to check and is skipped.
                if (header->isSectionHidden(i))
                    continue;
                EXPECT_GE(header->sectionSize(i) - 2 * margin, fm.horizontalAdvance(title))
                    << name << " " << title.toStdString();
            }
        }
        for (const char* name : {"lbJerseyOwn", "lbJerseyOpp", "lbMapSTD", "lbMapPRO"}) {
            auto* label = form->findChild<QLabel*>(QLatin1String(name));
            ASSERT_NE(label, nullptr) << name;
            const QFontMetrics fm(label->font());
            // The caption's ink must start no more than one pixel to the left of the label's
            // content.
            const QRect ink = fm.tightBoundingRect(label->text());
            EXPECT_GE(label->contentsRect().left() + ink.left(), -1) << name;
            // the width only where the label is laid out (its page shown)
            if (label->isVisibleTo(form.get())) {
                EXPECT_GE(label->contentsRect().right() + 1, ink.right()) << name;
            }
        }
    }
}

// The game page shows every field of its two data panels without scrolling, on
// the designed screen and scaled for a laptop's 1366 pixels, at the program's
// font and the largest one; the quarter grid below keeps a few rows. The window
// grows for that as far as the screen lets it (the tests' screen: 800 x 800,
// narrower than the designed window, whose lines at the largest font then
// scroll sideways).
TEST_F(GameEditor, TheGamePanelsShowEveryFieldAndTheGridKeepsAFewRows) {
    // The guard restores the application font after the four passes.
    const TAppFontGuard fontGuard;
    const QFont programFont = QApplication::font();
    game->SetUseShootingMap(true);
    // Two screen widths by two fonts: the program's own (0 means unchanged) and 16 pixels.
    for (const int screenWidth : {1920, 1366})
        for (const int fontSize : {0, 16}) {
            SCOPED_TRACE(testing::Message() << screenWidth << " wide, font " << fontSize);
            QFont font = programFont;
            if (fontSize > 0)
                font.setPixelSize(fontSize);
            QApplication::setFont(font);
            // The monitor scale is replaced by one that scales from a 1920 pixel design: for 1366,
            // both factors are 1366 / 1920, about 0.71. The previous source is put back when each
            // pass ends.
            TMonitorScaleSource previous = SetMonitorScaleSource(
                [screenWidth](QWidget*, double& dpi, double& widthFactor, double& ratio) {
                    dpi = 1;
                    widthFactor = ratio = screenWidth / 1920.0;
                });
            const TScopeExit back([&previous] { SetMonitorScaleSource(std::move(previous)); });
            Open(PageSet(GamePageSet));
            form->show();
            QCoreApplication::processEvents();
            const QRect screen = form->screen()->availableGeometry();
            // The window height is held to the designed 654 scaled to the screen width, or to the
            // available screen height if that is larger. For 1366, the integer arithmetic gives
            // 654 * 1366 / 1920 = 465.
            EXPECT_LE(form->height(), std::max(654 * screenWidth / 1920, screen.height()));
            for (TQVXDBMultiEdit* panel : {form->mePartita, form->meQuarters}) {
                const std::string name = panel->objectName().toStdString();
                const QRect view = panel->viewport()->rect();
                // The game panels must never scroll vertically. Only at the program's font must
                // they also not scroll sideways.
                EXPECT_EQ(panel->verticalScrollBar()->maximum(), 0) << name;
                if (fontSize == 0) {
                    EXPECT_EQ(panel->horizontalScrollBar()->maximum(), 0) << name;
                }
                for (const QPointer<QWidget>& editor : panel->ControlList()) {
                    // Editors already deleted, or hidden within the panel, take no room and are
                    // skipped.
                    if (!editor || !editor->isVisibleTo(panel))
                        continue;
                    const QRect place(editor->mapTo(panel->viewport(), QPoint(0, 0)),
                                      editor->size());
                    // Each editor must lie fully within the viewport height. Its top-left corner
                    // is mapped into viewport coordinates to place it.
                    EXPECT_TRUE(place.top() >= 0 && place.bottom() <= view.bottom())
                        << name << "/" << editor->objectName().toStdString() << " at "
                        << place.top() << ".." << place.bottom() << " in a view " << view.height()
                        << " high";
                    if (fontSize == 0) {
                        EXPECT_LE(place.right(), view.right())
                            << name << "/" << editor->objectName().toStdString();
                    }
                }
            }
            // The quarter grid below the panels must keep room for at least three rows of its
            // default height.
            const TDBGrid* grid = form->dgQuarters;
            const int row = grid->verticalHeader()->defaultSectionSize();
            EXPECT_GE(grid->viewport()->height(), 3 * row)
                << "a view " << grid->viewport()->height() << " high for rows of " << row;
            form->hide();
        }
}

// At every screen width the player panel's editors, Status the last of its
// row, end inside the panel: nothing to scroll sideways.
TEST_F(GameEditor, ThePlayerPanelKeepsItsFieldsInsideAtEveryWidth) {
    // Three widths, from the designed 1920 down to 1366. The scale source works as in the test
    // above and is restored after each pass.
    for (const int screenWidth : {1920, 1600, 1366}) {
        SCOPED_TRACE(testing::Message() << screenWidth << " wide");
        TMonitorScaleSource previous = SetMonitorScaleSource(
            [screenWidth](QWidget*, double& dpi, double& widthFactor, double& ratio) {
                dpi = 1;
                widthFactor = ratio = screenWidth / 1920.0;
            });
        const TScopeExit back([&previous] { SetMonitorScaleSource(std::move(previous)); });
        Open(PageSet(GamePageSet));
        // The home roster page is selected before the window is shown, so the player panel is the
        // one laid out.
        Page(cxOwnPlayers);
        form->show();
        QCoreApplication::processEvents();
        TQVXDBMultiEdit* panel = form->mePlayer;
        const QRect view = panel->viewport()->rect();
        // No sideways scrolling, and each visible editor ends inside the viewport. A failing
        // editor is named by its data field.
        EXPECT_EQ(panel->horizontalScrollBar()->maximum(), 0);
        for (const QPointer<QWidget>& editor : panel->ControlList()) {
            if (!editor || !editor->isVisibleTo(panel))
                continue;
            const QRect place(editor->mapTo(panel->viewport(), QPoint(0, 0)), editor->size());
            EXPECT_LE(place.right(), view.right())
                << GetDataField(editor).toStdString() << " ends at " << place.right()
                << " in a view " << view.width() << " wide";
        }
        form->hide();
    }
}

namespace {

// The two shooting-map ticks of the game page share their row: boxes of one
// size, at one height, their check marks of one size on one line.
TEST_F(GameEditor, BothShootingMapTicksLookAlikeInTheirRow) {
    form->show();
    Page(cxGame);
    QCoreApplication::processEvents();
    // The two ticks are found by field in the quarter panel.
    const auto tick = [this](const char* field) {
        return qobject_cast<QAbstractButton*>(
            form->meQuarters->GetEditControlByFieldName(QLatin1String(field)));
    };
    QAbstractButton* own = tick("UseShootingMap");
    QAbstractButton* opponents = tick("UseShootingMap_Opponents");
    // Same height and same top, with the home tick ending before the away one starts, so they
    // share a row without overlapping.
    ASSERT_TRUE(own && opponents);
    EXPECT_EQ(own->height(), opponents->height());
    EXPECT_EQ(own->y(), opponents->y());
    // Side by side, not over each other.
    EXPECT_LE(own->geometry().right(), opponents->x());
    // The style's own check box indicator rectangle is used, so the comparison covers the mark as
    // drawn, not only the widget bounds.
    const auto indicator = [](QAbstractButton* box) {
        QStyleOptionButton option;
        option.initFrom(box);
        option.rect = box->rect();
        return box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
    };
    EXPECT_EQ(indicator(own).size(), indicator(opponents).size());
    // The indicator centres are mapped into the parent, so their vertical positions are compared
    // on one line.
    EXPECT_EQ(own->mapToParent(indicator(own).center()).y(),
              opponents->mapToParent(indicator(opponents).center()).y());
    // The whole caption of each shows.
    for (QAbstractButton* box : {own, opponents})
        EXPECT_GE(box->width(), box->sizeHint().width()) << box->text().toStdString();
}

} // namespace
