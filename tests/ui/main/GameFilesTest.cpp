// The main window's game files: the window following its document (whose own
// cases run without a window in tests/ui/app), the open dispatch, the editor's
// copy at the auto-save tick, reset and switch, recent games and the first
// action update.

#include "GameFilesFixture.h"

#include "controls/FQVSelectOption.h"
#include "controls/QVXButtons.h"
#include "controls/QVXMenus.h"
#include "foundation/QVMultiLanguage.h"
#include "platform/os/FileLock.h"
#include "platform/ui/Menus.h"
#include "ui/analysis/FCronologiaPartita.h"
#include "ui/court/FPlayer.h"
#include "ui/court/FTabellone.h"
#include "ui/court/FrameStack.h"
#include "ui/input/FInput.h"

#include <QDir>
#include <QElapsedTimer>
#include <QPointer>

#include <functional>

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

    // Closed: no frames, no sides, the captions of an empty court.
    document->ChiudiPartita();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(Form->PartitaCorrente(), nullptr);
    EXPECT_EQ(Form->SquadraLeft(), nullptr);
    EXPECT_EQ(FramesShown(Form.get()), 0);
    EXPECT_EQ(Form->stBenchLeft->Caption(), "Substitutes");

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
    EXPECT_EQ(Form->stGiocInCampoLeft->Caption(), "On court");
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
        EXPECT_EQ(Load(Copy(GameFile))->Team()->Coach(), "Edited coach");
    });
    Run(Form->acEditPartita);
    EXPECT_TRUE(Dialogs().AllAnswered());
    // Cancelled: the game itself is as it was, and with nothing unsaved it
    // has no copy that a crash could bring back.
    EXPECT_NE(Form->PartitaCorrente()->Team()->Coach(), "Edited coach");
    EXPECT_FALSE(QFileInfo::exists(Copy(GameFile)));
}

// The editor saved with nothing changed leaves the game unchanged: no
// auto-save copy, no question at Quit. A change made in it still comes back.
TEST_F(GameFilesTest, TheEditorSavedUnchangedLeavesTheGameUnchanged) {
    OpenGame();
    ASSERT_FALSE(Form->PartitaCorrente()->IsChanged());
    Dialogs().RunForm("fmInput", mrOk);
    Run(Form->acEditPartita);
    EXPECT_TRUE(Dialogs().AllAnswered());
    EXPECT_FALSE(Form->PartitaCorrente()->IsChanged());

    Dialogs().RunForm("fmInput", mrOk, [](QWidget* widget) {
        qobject_cast<TfmInput*>(widget)->Partita()->Team()->SetCoach("Edited coach");
    });
    Run(Form->acEditPartita);
    EXPECT_TRUE(Form->PartitaCorrente()->IsChanged());
    EXPECT_EQ(Form->PartitaCorrente()->Team()->Coach(), "Edited coach");
}

// The disk fills after the editor's last tick: its OK puts the change into
// the game, unsaved, and the copy that tick wrote, the change's only record on
// disk, stays for a start after a crash to offer.
TEST_F(GameFilesTest, AnEditAcceptedOnAFullDiskKeepsTheCopyThatHoldsIt) {
    OpenGame();
    Dialogs().RunForm("fmInput", mrOk, [this](QWidget* widget) {
        qobject_cast<TfmInput*>(widget)->Partita()->Opponents()->SetDescription("Harbour Visitors");
        Form->SaveThreadTimer();
        FailWritesTo(Copy(GameFile));
    });
    Run(Form->acEditPartita);
    EXPECT_TRUE(Dialogs().AllAnswered());
    ASSERT_EQ(Errors().size(), 1);
    EXPECT_TRUE(Errors()[0].endsWith("Cannot write file \"" + Copy(GameFile) +
                                     "\". No space left on device"))
        << Errors()[0].toStdString();
    EXPECT_TRUE(Form->PartitaCorrente()->IsChanged());
    EXPECT_EQ(Form->PartitaCorrente()->Opponents()->Description(), "Harbour Visitors");
    ASSERT_TRUE(QFileInfo::exists(Copy(GameFile)));
    EXPECT_EQ(Load(Copy(GameFile))->Opponents()->Description(), "Harbour Visitors");
}

// A new game whose file cannot be written after the editor's OK (the disk
// filled while it was open) is shown on the court under its name with the
// change, the error told; the copy of the last good tick stays, and Save
// writes the change once there is room.
TEST_F(GameFilesTest, ANewGameWhoseSaveAfterTheEditorFailsStaysOnTheCourtChanged) {
    const QString created = Path("fresh.cngame");
    Dialogs().RunForm("fmSelectOption", mrOk, [](QWidget* widget) {
        qobject_cast<TfmSelectOption*>(widget)->gb->SetItemIndex(1);
    });
    Dialogs().ChooseFile(created);
    Dialogs().RunForm("fmInput", mrOk, [this](QWidget* widget) {
        TCNGame* clone = qobject_cast<TfmInput*>(widget)->Partita();
        clone->Opponents()->SetDescription("Visitors");
        Form->SaveThreadTimer();
        SetAtomicWriteFaultForTests([](const QString&, qint64 offered) { return offered / 2; });
        clone->Opponents()->SetDescription("Harbour Visitors");
        Form->SaveThreadTimer();
    });
    Run(Form->acNuovaPartita);
    EXPECT_TRUE(Dialogs().AllAnswered());
    // The failed tick's report, then the save's.
    ASSERT_EQ(Errors().size(), 2);
    EXPECT_TRUE(
        Errors()[1].endsWith("Cannot write file \"" + created + "\". No space left on device"))
        << Errors()[1].toStdString();
    TCNGame* game = Form->PartitaCorrente();
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(Form->NomeFile(), created);
    EXPECT_TRUE(game->IsChanged());
    EXPECT_EQ(game->Opponents()->Description(), "Harbour Visitors");
    EXPECT_EQ(Form->SquadraRight(), game->Opponents());
    EXPECT_TRUE(Form->stGiocInCampoRight->Caption().contains("HARBOUR VISITORS"));
    EXPECT_EQ(Form->InputForm(), nullptr);
    ASSERT_TRUE(QFileInfo::exists(Copy(created)));
    EXPECT_EQ(Load(Copy(created))->Opponents()->Description(), "Visitors");

    SetAtomicWriteFaultForTests({});
    Run(Form->acSalva);
    EXPECT_EQ(Errors().size(), 2);
    EXPECT_FALSE(game->IsChanged());
    EXPECT_EQ(Load(created)->Opponents()->Description(), "Harbour Visitors");
    EXPECT_FALSE(QFileInfo::exists(Copy(created)));
}

// A team or rules file loaded in the editor of a game not yet started
// replaces what the game held once the editor is saved, and the game's file
// then holds it: reading a file must not pass for "nothing changed".
TEST_F(GameFilesTest, AFileLoadedInTheEditorReachesTheGameAndItsFile) {
    {
        auto game = Load(GameFile);
        game->ResetGame();
        // The rules file keeps the name the game has for it: only its content is new.
        game->Scoring_Rules()->SetNomeFile("club.cnscore");
        game->SaveToFile(GameFile);
        auto visitors = CreateCNObject<TCNTeam>();
        visitors->SetDescription("Visitors");
        visitors->SetLable("VIS");
        visitors->SetJersey_Color(0x00FF00);
        visitors->SetNumber_Color(0x000000);
        for (int i = 0; i < 3; ++i)
            AddTestPlayer(visitors.get(), QString::number(i + 1), "Name",
                          QString("Guest %1").arg(i), i + 4);
        visitors->SaveToFile(Path("visitors.cnteam"));
        auto rules = CreateCNObject<TCNScoring>();
        rules->SetDescription("Club rules");
        rules->SetNomeFile("club.cnscore"); // as the editor's Save as writes it
        rules->SaveToFile(Path("club.cnscore"));
    }
    OpenGame();
    const QString ownTeam = Form->PartitaCorrente()->Team()->Description();
    ASSERT_NE(Form->PartitaCorrente()->Opponents()->Description(), "Visitors");
    Dialogs().ChooseFile(Path("visitors.cnteam"));
    Dialogs().ChooseFile(Path("club.cnscore"));
    Dialogs().PressButton(mbYes); // the opponents' roster is short
    Dialogs().RunForm("fmInput", mrOk, [](QWidget* widget) {
        auto* editor = qobject_cast<TfmInput*>(widget);
        editor->SelectContext(cxOpponent);
        editor->acLoad->Execute();
        editor->SelectContext(cxScoring);
        editor->acLoad->Execute();
        // Loaded, the editor holds changes: Cancel would ask before dropping them.
        editor->UpdateActions();
        EXPECT_TRUE(editor->acAbbandona->isEnabled());
        editor->acConferma->Execute();
        EXPECT_EQ(editor->ModalResult(), mrOk);
    });
    Run(Form->acEditPartita);
    EXPECT_TRUE(Dialogs().AllAnswered());
    EXPECT_TRUE(Errors().isEmpty()) << Errors().join('\n').toStdString();
    TCNGame* game = Form->PartitaCorrente();
    EXPECT_TRUE(game->IsChanged());
    EXPECT_EQ(game->Opponents()->Description(), "Visitors");
    EXPECT_EQ(game->Opponents()->PlayersCount(), 3);
    EXPECT_EQ(game->Scoring_Rules()->Description(), "Club rules");
    EXPECT_EQ(game->Team()->Description(), ownTeam);

    Run(Form->acSalva);
    EXPECT_FALSE(Form->PartitaCorrente()->IsChanged());
    const auto saved = Load(GameFile);
    EXPECT_EQ(saved->Opponents()->Description(), "Visitors");
    ASSERT_EQ(saved->Opponents()->PlayersCount(), 3);
    EXPECT_EQ(saved->Opponents()->GetPlayers(2)->PlayerSurname(), "Guest 2");
    EXPECT_EQ(saved->Scoring_Rules()->NomeFile(), "club.cnscore");
    EXPECT_EQ(saved->Team()->Description(), ownTeam);
}

// Looking at a game changes nothing in it: the events history in another
// language than the one the game was saved in, and the team's shot map
// with its totals worked out again, leave no auto-save copy and no question
// at Quit.
TEST_F(GameFilesTest, LookingAtAGameLeavesItUnchanged) {
    const TAppLanguage language = GetTranslateLanguage();
    const TScopeExit restore([language] { SetTranslateLanguage(language); });
    SetTranslateLanguage(mlItalian);
    OpenGame();
    Dialogs().RunForm("", mrOk, [](QWidget* widget) {
        qobject_cast<TfmCronologiaPartita*>(widget)->FirstActionUpdate();
    });
    Run(Form->acCronologia);
    Dialogs().RunForm("fmSelectOption", mrOk); // the own team
    Dialogs().RunForm("", mrOk);
    Run(Form->actnRiepilogoMappe);
    EXPECT_TRUE(Dialogs().AllAnswered());
    EXPECT_TRUE(Errors().isEmpty()) << Errors().join('\n').toStdString();
    EXPECT_FALSE(Form->PartitaCorrente()->IsChanged());
    Form->SaveThreadTimer();
    EXPECT_FALSE(QFile::exists(Copy(GameFile)));
    EXPECT_TRUE(Form->CloseQuery()); // nothing scripted: a question would fail it
    EXPECT_TRUE(Dialogs().Messages().empty());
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

// ---------------------------------------------------------------------------
// Letting the open game go

// Every frame and the scoreboard of the open game, as the model refers to them.
QList<QPointer<QWidget>> GameFrames(TCNGame* game) {
    QList<QPointer<QWidget>> frames;
    for (TCNTeam* team : {game->Team(), game->Opponents()})
        for (int i = 0; i < team->PlayersCount(); ++i)
            for (QObject* frame :
                 {team->GetPlayers(i)->FrameInCampo(), team->GetPlayers(i)->FrameInBench()})
                if (frame)
                    frames << qobject_cast<QWidget*>(frame);
    frames << qobject_cast<QWidget*>(game->FrameTabellone());
    return frames;
}

// Replacing or closing the game frees it while its frames wait for the event
// loop: until then they are out of sight, deaf, and the idle pump leaves them
// alone (an update would read the freed game).
TEST_F(GameFilesTest, FramesOfAGameLetGoAreUnhookedBeforeTheGameGoes) {
    const QString other = Path("other.cngame");
    ASSERT_TRUE(QFile::copy(GameFile, other));
    const QString damaged = Path("damaged.cngame");
    {
        QFile file(damaged);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<?xml version=\"1.0\"?><TCNGame><broken");
    }
    const struct {
        const char* Name;
        std::function<void()> Act;
    } cases[] = {
        {"close", [&] { Run(Form->acChiudi); }},
        {"open another", [&] { Form->ApriPartita(other); }},
        {"open a damaged file",
         [&] {
             Dialogs().ChooseFile(damaged);
             Run(Form->acApriPartita);
         }},
        {"new, cancelled",
         [&] {
             Dialogs().RunForm("fmSelectOption", mrCancel);
             Run(Form->acNuovaPartita);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        OpenGame();
        const QList<QPointer<QWidget>> frames = GameFrames(Form->PartitaCorrente());
        ASSERT_GT(frames.size(), 10);
        c.Act();
        EXPECT_TRUE(Dialogs().AllAnswered());
        // The idle moment before the deferred deletions.
        TIdlePump::Instance().RunPass();
        for (const QPointer<QWidget>& frame : frames) {
            ASSERT_FALSE(frame.isNull());
            EXPECT_FALSE(frame->isVisible()) << frame->objectName().toStdString();
            EXPECT_FALSE(frame->isEnabled()) << frame->objectName().toStdString();
            for (TActionList* list : frame->findChildren<TActionList*>())
                EXPECT_FALSE(list->IsLive()) << frame->objectName().toStdString();
        }
        auto* board = qobject_cast<TfmTabellone*>(frames.last().data());
        ASSERT_NE(board, nullptr);
        EXPECT_EQ(board->Partita(), nullptr);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (const QPointer<QWidget>& frame : frames)
            EXPECT_TRUE(frame.isNull());
        Form->ClearPartita();
    }
}

// The editor's OK copies the game back, which makes its players anew: the
// frames made after it stand where a fresh open puts them, none left over.
TEST_F(GameFilesTest, FramesRebuiltAfterAnEditStandWhereAFreshOpenPutsThem) {
    OpenGame();
    const auto placed = [this] {
        QList<QRect> rects;
        for (TFrameStackBox* box :
             {Form->paCampoLeft, Form->paCampoRight, Form->sbBenchLeft, Form->sbBenchRight})
            for (QWidget* frame : box->VisibleFrames())
                rects << frame->geometry();
        return rects;
    };
    const QList<QRect> fresh = placed();
    ASSERT_FALSE(fresh.isEmpty());
    Dialogs().RunForm("fmInput", mrOk);
    Run(Form->acEditPartita);
    EXPECT_TRUE(Dialogs().AllAnswered());
    EXPECT_EQ(placed(), fresh);
    TIdlePump::Instance().RunPass();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(placed(), fresh);
}

// A game open in another running instance is refused before anything of it
// is read or offered; the lock goes with the game, and a dead holder's lock
// does not count.
TEST_F(GameFilesTest, AGameOpenElsewhereIsRefusedNamingTheFile) {
    PlantCopy(2);
    const QString lock = TFileLock::LockFileName(GameFile);
    {
        // Another holder: the lock file naming a live process of this program.
        TFileLock elsewhere(GameFile);
        ASSERT_EQ(elsewhere.State(), TFileLock::TState::Held);
        Dialogs().ChooseFile(GameFile);
        Run(Form->acApriPartita);
        EXPECT_EQ(Form->PartitaCorrente(), nullptr);
        // Not even asked about the copy.
        EXPECT_TRUE(Dialogs().Messages().empty());
        ASSERT_EQ(Errors().size(), 1);
        EXPECT_EQ(Errors()[0],
                  Format(PARTITA_APERTA_ALTROVE(), {QDir::toNativeSeparators(GameFile)}));
        EXPECT_TRUE(QFileInfo::exists(Copy(GameFile)));
    }
    EXPECT_FALSE(QFileInfo::exists(lock));
    Dialogs().PressButton(mbNo);
    Form->ApriPartita(GameFile);
    ASSERT_NE(Form->PartitaCorrente(), nullptr);
    EXPECT_TRUE(QFileInfo::exists(lock));
    EXPECT_EQ(TFileLock(GameFile).State(), TFileLock::TState::Elsewhere);
    Run(Form->acChiudi);
    EXPECT_FALSE(QFileInfo::exists(lock));

    // Save as moves the lock to the new file.
    OpenGame();
    const QString moved = Path("moved.cngame");
    Dialogs().ChooseFile(moved);
    Run(Form->acSalvaCome);
    EXPECT_FALSE(QFileInfo::exists(lock));
    EXPECT_TRUE(QFileInfo::exists(TFileLock::LockFileName(moved)));
    Form->ClearPartita();
    EXPECT_FALSE(QFileInfo::exists(TFileLock::LockFileName(moved)));
}

// A read-only game file opened from the menu: warned of once, Ctrl+S refused
// with the reason, Save as still there and saving elsewhere.
TEST_F(GameFilesTest, CtrlSOnAReadOnlyGameSaysWhyAndSaveAsStillSaves) {
    ASSERT_TRUE(
        QFile::setPermissions(GameFile, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    const QString file = QDir::toNativeSeparators(GameFile);
    Dialogs().ChooseFile(GameFile);
    Dialogs().PressButton(mbOK);
    Run(Form->acApriPartita);
    ASSERT_NE(Form->PartitaCorrente(), nullptr);
    ASSERT_EQ(Dialogs().Messages().size(), 1u);
    EXPECT_EQ(Dialogs().Messages()[0].Text, Format(PARTITA_SOLA_LETTURA(), {file}));

    Record(Form->PartitaCorrente(), 1);
    const QByteArray before = Bytes(GameFile);
    ASSERT_EQ(Form->acSalva->ShortCut(), scCtrl + 'S');
    Run(Form->acSalva);
    ASSERT_EQ(Errors().size(), 1);
    EXPECT_EQ(Errors()[0], Format(SALVA_SOLA_LETTURA(), {file}));
    EXPECT_EQ(Bytes(GameFile), before);
    EXPECT_TRUE(Form->PartitaCorrente()->IsChanged());

    TIdlePump::Instance().RunPass();
    EXPECT_TRUE(Form->acSalvaCome->Enabled());
    const QString moved = Path("moved.cngame");
    Dialogs().ChooseFile(moved);
    Run(Form->acSalvaCome);
    EXPECT_EQ(Errors().size(), 1);
    EXPECT_FALSE(Form->PartitaCorrente()->IsChanged());
    EXPECT_EQ(Load(moved)->EventsCount(), Form->PartitaCorrente()->EventsCount());
    EXPECT_EQ(Dialogs().Messages().size(), 1u);
}

// The title names the file of the game open now, through every step that
// gives or takes one.
TEST_F(GameFilesTest, TheTitleNamesTheOpenFileAfterOpenNewSaveAsAndClose) {
    const QString program = QCoreApplication::applicationName();
    const auto title = [&](const QString& file) {
        return file.isEmpty() ? program : program + " - " + file;
    };
    ASSERT_EQ(Form->lblTitle->Caption(), title(QString()));

    Dialogs().ChooseFile(GameFile);
    Run(Form->acApriPartita);
    EXPECT_EQ(Form->lblTitle->Caption(), title(GameFile));

    const QString moved = Path("moved.cngame");
    Dialogs().ChooseFile(moved);
    Run(Form->acSalvaCome);
    EXPECT_EQ(Form->lblTitle->Caption(), title(moved));

    Run(Form->acChiudi);
    EXPECT_EQ(Form->lblTitle->Caption(), title(QString()));

    const QString made = Path("made.cngame");
    Dialogs().RunForm("fmSelectOption", mrOk);
    Dialogs().ChooseFile(made);
    Dialogs().RunForm("fmInput", mrOk, [](QWidget* widget) {
        qobject_cast<TfmInput*>(widget)->Partita()->Team()->SetDescription("Lions");
    });
    Run(Form->acNuovaPartita);
    EXPECT_EQ(Form->lblTitle->Caption(), title(made));

    // A new game whose editor is cancelled leaves none open, and no name.
    Dialogs().RunForm("fmSelectOption", mrOk);
    Dialogs().ChooseFile(Path("dropped.cngame"));
    Dialogs().RunForm("fmInput", mrCancel);
    Run(Form->acNuovaPartita);
    EXPECT_TRUE(Dialogs().AllAnswered());
    EXPECT_EQ(Form->PartitaCorrente(), nullptr);
    EXPECT_EQ(Form->lblTitle->Caption(), title(QString()));

    // The recent games open one too.
    Form->pmRecent->Items(0)->Click();
    EXPECT_EQ(Form->lblTitle->Caption(), title(Form->NomeFile()));
    EXPECT_FALSE(Form->NomeFile().isEmpty());
    EXPECT_TRUE(Errors().isEmpty()) << Errors().join('\n').toStdString();
}

// Without history the entry is disabled and nothing pops up; names that
// differ by letter case are different files, each with its own entry.
TEST_F(GameFilesTest, RecentGamesWithoutHistoryAreDisabledAndNamesKeepTheirCase) {
    ASSERT_EQ(Form->pmRecent->Count(), 0);
    TButtonItem* entry = Form->RecentGamesItem;
    ASSERT_NE(entry->Button(), nullptr);
    EXPECT_FALSE(entry->Enabled());
    EXPECT_FALSE(entry->Button()->isEnabled());
    Form->catMenuItems->ClickItem(entry);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);

    const QString upper = Path("Game.cngame");
    ASSERT_TRUE(QFile::copy(GameFile, upper));
    for (const QString& file : {GameFile, upper, GameFile}) {
        Dialogs().ChooseFile(file);
        Run(Form->acApriPartita);
        ASSERT_EQ(Form->NomeFile(), file);
    }
    EXPECT_EQ(Form->pmRecent->Historyfiles(), QStringList({GameFile, upper}));
    EXPECT_TRUE(entry->Enabled());
    ASSERT_NE(entry->Button(), nullptr);
    EXPECT_TRUE(entry->Button()->isEnabled());
    EXPECT_TRUE(Errors().isEmpty()) << Errors().join('\n').toStdString();
}

// A recent game chosen while the clock runs: the save question's Cancel
// leaves the game as it was, its clock running and no event added.
TEST_F(GameFilesTest, ACancelledRecentOpenLeavesTheRunningClockAlone) {
    const QString other = Path("other.cngame");
    ASSERT_TRUE(QFile::copy(GameFile, other));
    Form->ApriPartita(other);
    OpenGame();
    TCNGame* game = Form->PartitaCorrente();
    game->SetStatusEnum(spInCorso);
    SetTimerActiveRaw(game, true);
    game->SetIsChanged(true);
    const int events = game->EventsCount();
    ASSERT_EQ(Form->pmRecent->Historyfiles().value(1), other);

    Dialogs().PressButton(mbCancel);
    try {
        Form->pmRecent->Items(1)->Click();
    } catch (const EAbort&) {
    }
    EXPECT_TRUE(Dialogs().AllAnswered());
    EXPECT_EQ(Dialogs().Messages().back().Text, CONFERMA_SALVATAGGIO());
    EXPECT_EQ(Form->PartitaCorrente(), game);
    EXPECT_TRUE(game->Timer_active());
    EXPECT_EQ(game->EventsCount(), events);
    EXPECT_EQ(Form->NomeFile(), GameFile);

    // No: the clock stops and the other game opens.
    Dialogs().PressButton(mbNo);
    Form->pmRecent->Items(1)->Click();
    ASSERT_NE(Form->PartitaCorrente(), nullptr);
    EXPECT_EQ(Form->NomeFile(), other);
    EXPECT_FALSE(Form->PartitaCorrente()->Timer_active());
}

} // namespace
