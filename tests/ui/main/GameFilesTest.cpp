// The main window's game files: the window following its document (whose own
// cases run without a window in tests/ui/app), the open dispatch, the editor's
// copy at the auto-save tick, reset and switch, recent games and the first
// action update.

#include "GameFilesFixture.h"

#include "controls/FQVSelectOption.h"
#include "controls/QVXMenus.h"
#include "platform/ui/Menus.h"
#include "ui/court/FPlayer.h"
#include "ui/input/FInput.h"

#include <QDir>
#include <QElapsedTimer>

namespace {

int FramesShown(TfmMain* form) {
    int shown = 0;
    for (TfmPlayer* frame : form->findChildren<TfmPlayer*>())
        shown += frame->isVisibleTo(form) ? 1 : 0;
    return shown;
}

TEST_F(GameFilesTest, TheWindowFollowsTheDocumentThroughOpenNewAndClose) {
    TCNGameDocument* document = Form->Document();

    // Opened by the document itself: the court shows it.
    document->ApriPartita(GameFile);
    TCNGame* game = Form->PartitaCorrente();
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(Form->SquadraLeft(), game->Team());
    EXPECT_TRUE(Form->stGiocInCampoLeft->Caption().contains(game->Team()->Description().toUpper()));
    EXPECT_GT(FramesShown(Form.get()), 0);
    EXPECT_EQ(Form->pmRecent->Historyfiles().value(0), GameFile);

    // Closed: no frames, no sides, the empty captions.
    document->ChiudiPartita();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(Form->PartitaCorrente(), nullptr);
    EXPECT_EQ(Form->SquadraLeft(), nullptr);
    EXPECT_EQ(FramesShown(Form.get()), 0);
    EXPECT_EQ(Form->stBenchLeft->Caption(), "");

    // A new game through the real editor, shown once it is confirmed.
    Dialogs().RunForm("fmSelectOption", mrOk);
    Dialogs().ChooseFile(Path("new.cngame"));
    Dialogs().RunForm("fmInput", mrOk, [](QWidget* widget) {
        qobject_cast<TfmInput*>(widget)->Partita()->Team()->SetDescription("Lions");
    });
    Run(Form->acNuovaPartita);
    EXPECT_TRUE(Dialogs().AllAnswered());
    ASSERT_NE(Form->PartitaCorrente(), nullptr);
    EXPECT_FALSE(Form->PartitaCorrente()->DoubleTeam());
    EXPECT_TRUE(Form->stGiocInCampoLeft->Caption().contains("LIONS"));
    EXPECT_EQ(Form->InputForm(), nullptr);

    // A close whose save fails: the handler hears it, window and game stay.
    Form->PartitaCorrente()->SetIsChanged(true);
    FailWritesTo(Path("new.cngame"));
    Dialogs().PressButton(mbYes);
    EXPECT_FALSE(Form->CloseQuery());
    EXPECT_EQ(Errors().size(), 1);
    EXPECT_NE(Form->PartitaCorrente(), nullptr);
    SetAtomicWriteFaultForTests({});
    Dialogs().PressButton(mbNo);
    EXPECT_TRUE(Form->CloseQuery());
    EXPECT_EQ(Form->PartitaCorrente(), nullptr);
    EXPECT_EQ(Form->stGiocInCampoLeft->Caption(), "");
}

TEST_F(GameFilesTest, TheOpenActionDispatchesOnTheExtensionInAnyCase) {
    auto team = Load(GameFile);
    team->Team()->SaveToFile(Path("team.cnteam"));
    QFile::copy(Path("team.cnteam"), Path("TEAM2.CNTEAM"));
    struct TCase {
        const char* Name;
        bool Game;
        bool Team;
    };
    const TCase cases[] = {
        {"lower.cngame", true, false}, {"UPPER.CNGAME", true, false}, {"Mixed.CnGame", true, false},
        {"team.cnteam", false, true},  {"TEAM2.CNTEAM", false, true}, {"notes.txt", false, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString name = Path(c.Name);
        if (c.Game)
            QFile::copy(GameFile, name);
        if (QString(c.Name).endsWith("txt"))
            QFile::copy(GameFile, name);
        Form->ClearPartita();
        Dialogs().ChooseFile(name);
        if (c.Team)
            Dialogs().RunForm("fmInput", mrCancel, [&](QWidget* widget) {
                auto* editor = qobject_cast<TfmInput*>(widget);
                ASSERT_NE(editor, nullptr);
                EXPECT_EQ(editor->TeamFile(), name);
                EXPECT_EQ(Form->InputForm(), editor);
            });
        Run(Form->acApriPartita);
        EXPECT_TRUE(Dialogs().AllAnswered());
        EXPECT_EQ(Form->PartitaCorrente() != nullptr, c.Game);
        EXPECT_EQ(Form->InputForm(), nullptr);
        if (c.Game) {
            EXPECT_EQ(GetCNRegistry()->HistoryFiles().ToQStringList().value(0), name);
            EXPECT_EQ(Form->pmRecent->Historyfiles().value(0), name);
        }
    }
    EXPECT_TRUE(Errors().isEmpty()) << Errors().join('\n').toStdString();
    ASSERT_FALSE(Dialogs().FileDialogs().empty());
    const TFileDialogRequest& open = Dialogs().FileDialogs()[0];
    EXPECT_EQ(open.Kind, TFileDialogKind::Open);
    EXPECT_EQ(open.Filter, DIALOG_FILTER() + "|" + SQUADRA_DIALOG_FILTER());
    EXPECT_EQ(open.DefaultExt, "cngame");
    // The first dialog starts in the documents folder (no working folder yet),
    // the next ones in the folder of the game opened.
    EXPECT_EQ(open.InitialDir + "/Courtnote/Samples", TfmMain::SamplesFolder());
    EXPECT_EQ(Dialogs().FileDialogs()[1].InitialDir, Path("") + "/");

    // The command line opens without touching the history.
    const QStringList history = GetCNRegistry()->HistoryFiles().ToQStringList();
    Form->OpenCommandLineGame({GameFile});
    EXPECT_EQ(Form->NomeFile(), GameFile);
    EXPECT_EQ(GetCNRegistry()->HistoryFiles().ToQStringList(), history);
}

TEST_F(GameFilesTest, TheTickSavesTheEditorsChangedCopyOfTheGame) {
    OpenGame();
    Dialogs().RunForm("fmInput", mrCancel, [this](QWidget* widget) {
        TCNGame* clone = qobject_cast<TfmInput*>(widget)->Partita();
        ASSERT_NE(clone, Form->PartitaCorrente());
        clone->Team()->SetCoach("Edited coach");
        Form->SaveThreadTimer();
        EXPECT_TRUE(clone->IsChanged());
    });
    Run(Form->acEditPartita);
    EXPECT_TRUE(Dialogs().AllAnswered());
    EXPECT_EQ(Load(Copy(GameFile))->Team()->Coach(), "Edited coach");
    // Cancelled: the game itself is as it was.
    EXPECT_NE(Form->PartitaCorrente()->Team()->Coach(), "Edited coach");
}

TEST_F(GameFilesTest, ResetAsksAndSwitchTurnsTheSides) {
    OpenGame();
    TCNGame* game = Form->PartitaCorrente();
    ASSERT_GT(game->EventsCount(), 0);
    const int events = game->EventsCount();
    Dialogs().PressButton(mbNo);
    Run(Form->acReset);
    EXPECT_EQ(game->EventsCount(), events);
    EXPECT_EQ(Dialogs().Messages().back().HelpContext, 1085);
    Dialogs().PressButton(mbYes);
    Run(Form->acReset);
    EXPECT_EQ(game->EventsCount(), 0);

    ASSERT_TRUE(game->DoubleTeam());
    Run(Form->actnInversioneCampo);
    EXPECT_EQ(Form->SquadraLeft(), game->Opponents());
    Run(Form->actnInversioneCampo);
    EXPECT_EQ(Form->SquadraLeft(), game->Team());
}

TEST_F(GameFilesTest, RecentGamesOpenFromTheMenu) {
    OpenGame();
    Form->ClearPartita();
    ASSERT_EQ(Form->pmRecent->Count(), 1);
    TMenuItem* item = Form->pmRecent->Items(0);
    EXPECT_EQ(item->ImageIndex(), 29);
    Form->MenuTimer->SetEnabled(false);
    item->Click();
    ASSERT_NE(Form->PartitaCorrente(), nullptr);
    EXPECT_EQ(Form->NomeFile(), GameFile);
    EXPECT_TRUE(Form->MenuTimer->Enabled());

    // A new window reads the history from the settings.
    auto other = CreateForm<TfmMain>();
    EXPECT_EQ(other->pmRecent->Historyfiles(), QStringList({GameFile}));
}

TEST_F(GameFilesTest, TheFirstActionUpdateOffersTheThemeAndExtractsTheSamples) {
    int themeRuns = 0;
    Form->ThemeAction = [&themeRuns] { ++themeRuns; };
    const QString samples = TfmMain::SamplesFolder();
    ASSERT_FALSE(samples.isEmpty());
    ASSERT_FALSE(QFileInfo(samples).isDir());
    Form->FirstActionUpdate();
    EXPECT_EQ(themeRuns, 1);
    EXPECT_TRUE(Errors().isEmpty()) << Errors().join('\n').toStdString();
    EXPECT_FALSE(QDir(samples).entryList({"*.cngame"}).isEmpty());
    EXPECT_FALSE(QDir(samples).entryList({"*.cnteam"}).isEmpty());
    // Each sample game opens ready to score (no editor asked for): unplayed,
    // nothing recorded, its line-ups complete so the clock can start.
    for (const QString& name : QDir(samples).entryList({"*.cngame"})) {
        SCOPED_TRACE(name.toStdString());
        Form->ApriPartita(QDir(samples).filePath(name));
        const TCNGame* game = Form->PartitaCorrente();
        ASSERT_NE(game, nullptr);
        EXPECT_GT(game->Team()->PlayersCount(), 0);
        EXPECT_EQ(game->StatusEnum(), spDaSvolgere);
        EXPECT_EQ(game->EventsCount(), 0);
        EXPECT_EQ(game->QuartersCount(), 1);
        EXPECT_EQ(game->GetCurrentQuarter()->Team_Fouls(), 0);
        EXPECT_EQ(game->GetCurrentQuarter()->Opponents_Fouls(), 0);
        EXPECT_TRUE(game->CanStartTimer());
    }
    EXPECT_TRUE(Dialogs().FormsRun().empty());
    // Once only.
    Form->FirstActionUpdate();
    EXPECT_EQ(themeRuns, 1);

    // With a stored style, no theme question.
    GetCNRegistry()->SetStyleName("Windows10");
    auto other = CreateForm<TfmMain>();
    other->ThemeAction = [&themeRuns] { ++themeRuns; };
    other->FirstActionUpdate();
    EXPECT_EQ(themeRuns, 1);
}

} // namespace
