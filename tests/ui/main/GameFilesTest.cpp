// The main window's game files: opening with recovery of the auto-save copy,
// the open dispatch, saving (atomic, with the copy's rules), Save as, closing,
// new games, recent games and the first action update.

#include "GameFilesFixture.h"

#include "controls/FQVSelectOption.h"
#include "controls/QVXMenus.h"
#include "platform/os/FileLock.h"
#include "platform/ui/Menus.h"
#include "ui/court/FTabellone.h"
#include "ui/court/FrameStack.h"
#include "ui/input/FInput.h"

#include <QDir>
#include <QElapsedTimer>
#include <QPointer>

#include <functional>

namespace {

TEST_F(GameFilesTest, RecoveryNoLoadsTheFileAndKeepsTheCopyYesLoadsTheCopy) {
    const int fileEvents = Load(GameFile)->EventsCount();
    const int copyEvents = PlantCopy(3);
    const QByteArray copyBytes = Bytes(Copy(GameFile));

    Dialogs().PressButton(mbNo);
    Form->ApriPartita(GameFile);
    ASSERT_EQ(Dialogs().Messages().size(), 1u);
    const TMessageDialogRequest& asked = Dialogs().Messages()[0];
    EXPECT_EQ(asked.Text, RECUPERO_PARTITA_SALVATA_AUTO());
    EXPECT_EQ(asked.DlgType, mtWarning);
    EXPECT_EQ(asked.Buttons, mbYesNo);
    EXPECT_EQ(asked.HelpContext, 2010);
    ASSERT_NE(Form->PartitaCorrente(), nullptr);
    EXPECT_EQ(Form->PartitaCorrente()->EventsCount(), fileEvents);
    EXPECT_FALSE(Form->PartitaCorrente()->IsChanged());
    EXPECT_EQ(Bytes(Copy(GameFile)), copyBytes);

    // Closed unchanged: the copy goes with it, so it is planted again.
    Form->ClearPartita();
    PlantCopy(3);
    {
        // The copy saved while the clock ran.
        auto game = Load(Copy(GameFile));
        SetTimerActiveRaw(game.get(), true);
        game->SaveToFile(Copy(GameFile));
    }
    Dialogs().PressButton(mbYes);
    Form->ApriPartita(GameFile);
    TCNGame* game = Form->PartitaCorrente();
    ASSERT_NE(game, nullptr);
    // The copy's events, and the clock's stop.
    EXPECT_GE(game->EventsCount(), copyEvents);
    EXPECT_FALSE(game->Timer_active());
    EXPECT_TRUE(game->IsChanged());
    EXPECT_EQ(Form->NomeFile(), GameFile);
    // Kept until the next tick replaces it: a second crash still finds it.
    EXPECT_TRUE(QFileInfo::exists(Copy(GameFile)));
    Form->SaveThreadTimer();
    EXPECT_EQ(Load(Copy(GameFile))->EventsCount(), game->EventsCount());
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

TEST_F(GameFilesTest, AFileThatIsNotXmlIsReadAsBinaryAndOneThatIsNeitherLeavesNoGame) {
    auto game = Load(GameFile);
    const QString binary = Path("binary.cngame");
    game->SaveToBinaryFile(binary);
    Form->ApriPartita(binary);
    ASSERT_NE(Form->PartitaCorrente(), nullptr);
    EXPECT_EQ(Form->PartitaCorrente()->EventsCount(), game->EventsCount());

    // Neither form: no game, the error at the handler, naming the file; a
    // ".autosave" of the current folder (no copy of ours) stays.
    const QString current = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(Path("")));
    const TScopeExit back([current] { QDir::setCurrent(current); });
    QFile stray(Path(".autosave"));
    ASSERT_TRUE(stray.open(QIODevice::WriteOnly));
    stray.close();
    const QString broken = Path("broken.cngame");
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("neither XML nor a binary stream");
    file.close();
    Dialogs().ChooseFile(broken);
    Run(Form->acApriPartita);
    EXPECT_EQ(Form->PartitaCorrente(), nullptr);
    EXPECT_EQ(Form->NomeFile(), "");
    ASSERT_EQ(Errors().size(), 1);
    EXPECT_TRUE(Errors()[0].contains("broken.cngame")) << Errors()[0].toStdString();
    EXPECT_TRUE(QFileInfo::exists(Path(".autosave")));
    // Nor does closing without a file touch it.
    Form->ClearPartita();
    EXPECT_TRUE(QFileInfo::exists(Path(".autosave")));
}

TEST_F(GameFilesTest, SaveMarksTheGameUnchangedAndDeletesItsStaleCopy) {
    OpenGame();
    TCNGame* game = Form->PartitaCorrente();
    Record(game, 2);
    Form->SaveThreadTimer();
    ASSERT_TRUE(QFileInfo::exists(Copy(GameFile)));
    Run(Form->acSalva);
    EXPECT_FALSE(game->IsChanged());
    EXPECT_FALSE(QFileInfo::exists(Copy(GameFile)));
    EXPECT_EQ(Load(GameFile)->EventsCount(), game->EventsCount());
}

TEST_F(GameFilesTest, SaveAsWritesTheNewFileThenMovesNameIdAndCopy) {
    OpenGame();
    TCNGame* game = Form->PartitaCorrente();
    Form->StartSaveThread();
    ASSERT_NE(Form->SaveThread(), nullptr);
    const QStringList history = GetCNRegistry()->HistoryFiles().ToQStringList();
    const QString oldId = game->Id();

    // Cancelled: nothing changes.
    Dialogs().CancelFile();
    Run(Form->acSalvaCome);
    EXPECT_EQ(Form->NomeFile(), GameFile);
    EXPECT_FALSE(Form->SaveThread()->Suspended());

    // Failing: the old name, Id and copy stay, the game changed, auto-save on.
    Record(game, 1);
    Form->SaveThreadTimer();
    ASSERT_TRUE(QFileInfo::exists(Copy(GameFile)));
    const QString failing = Path("failing.cngame");
    FailWritesTo(failing);
    Dialogs().ChooseFile(failing);
    Run(Form->acSalvaCome);
    EXPECT_EQ(Errors().size(), 1);
    EXPECT_FALSE(QFileInfo::exists(failing));
    EXPECT_EQ(Form->NomeFile(), GameFile);
    EXPECT_EQ(game->Id(), oldId);
    EXPECT_TRUE(game->IsChanged());
    EXPECT_TRUE(QFileInfo::exists(Copy(GameFile)));
    EXPECT_FALSE(Form->SaveThread()->Suspended());
    SetAtomicWriteFaultForTests({});

    // Done: the new file first, then the name, the Id and the old copy.
    const QString renamed = Path("Final.cngame");
    Dialogs().ChooseFile(renamed);
    Run(Form->acSalvaCome);
    const TFileDialogRequest& request = Dialogs().FileDialogs().back();
    EXPECT_EQ(request.Kind, TFileDialogKind::Save);
    EXPECT_TRUE(request.OverwritePrompt);
    EXPECT_EQ(request.DefaultExt, "cngame");
    EXPECT_EQ(Form->NomeFile(), renamed);
    EXPECT_EQ(game->Id(), "FINAL.CNGAME");
    EXPECT_EQ(Load(renamed)->Id(), "FINAL.CNGAME");
    EXPECT_FALSE(game->IsChanged());
    EXPECT_FALSE(QFileInfo::exists(Copy(GameFile)));
    EXPECT_EQ(GetCNRegistry()->HistoryFiles().ToQStringList(), history);
    EXPECT_FALSE(Form->SaveThread()->Suspended());
    EXPECT_EQ(Errors().size(), 1);
}

TEST_F(GameFilesTest, AFullDiskLeavesTheFileIntactTheGameChangedAndTheCloseAsking) {
    OpenGame();
    TCNGame* game = Form->PartitaCorrente();
    Record(game, 2);
    const QByteArray before = Bytes(GameFile);
    FailWritesTo(GameFile);
    Run(Form->acSalva);
    ASSERT_EQ(Errors().size(), 1);
    EXPECT_EQ(Bytes(GameFile), before);
    EXPECT_TRUE(game->IsChanged());

    // The close asks; a Yes that fails again keeps window, game and auto-save.
    Dialogs().PressButton(mbYes);
    EXPECT_FALSE(Form->CloseQuery());
    EXPECT_EQ(Dialogs().Messages().back().Text, CONFERMA_SALVATAGGIO());
    EXPECT_EQ(Form->PartitaCorrente(), game);
    EXPECT_TRUE(game->IsChanged());
    EXPECT_EQ(Bytes(GameFile), before);
    EXPECT_EQ(Errors().size(), 2);
    EXPECT_NE(Form->SaveThread(), nullptr);

    // The disk has room again: Yes saves and the window may close.
    SetAtomicWriteFaultForTests({});
    const int events = game->EventsCount();
    Dialogs().PressButton(mbYes);
    EXPECT_TRUE(Form->CloseQuery());
    EXPECT_EQ(Form->PartitaCorrente(), nullptr);
    EXPECT_EQ(Load(GameFile)->EventsCount(), events);
    EXPECT_NE(Bytes(GameFile), before);
}

TEST_F(GameFilesTest, AnUnchangedGameClosesSilentlyAndDeletesItsCopy) {
    OpenGame();
    QFile copy(Copy(GameFile));
    ASSERT_TRUE(copy.open(QIODevice::WriteOnly));
    copy.close();
    EXPECT_TRUE(Form->CloseQuery());
    EXPECT_TRUE(Dialogs().Messages().empty());
    EXPECT_EQ(Form->PartitaCorrente(), nullptr);
    EXPECT_FALSE(QFileInfo::exists(Copy(GameFile)));
}

TEST_F(GameFilesTest, ACancelledCloseKeepsTheGameAndAutoSaveTicksAgain) {
    OpenGame();
    TCNGame* game = Form->PartitaCorrente();
    Record(game, 1);
    Form->StartSaveThread();
    Dialogs().PressButton(mbCancel);
    EXPECT_FALSE(Form->CloseQuery());
    EXPECT_EQ(Form->PartitaCorrente(), game);
    ASSERT_NE(Form->SaveThread(), nullptr);
    // A real tick of the new thread writes the copy.
    const int seconds = GetCNConfig()->IntervalloSalvaAuto();
    QElapsedTimer waited;
    waited.start();
    while (!QFileInfo::exists(Copy(GameFile)) && waited.elapsed() < (seconds + 3) * 1000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_TRUE(QFileInfo::exists(Copy(GameFile)));
    EXPECT_TRUE(game->IsChanged());

    // The close action's cancel ends it silently, the game kept.
    Dialogs().PressButton(mbCancel);
    Run(Form->acChiudi);
    EXPECT_EQ(Form->PartitaCorrente(), game);
}

TEST_F(GameFilesTest, ANewGameGoesThroughTypeFileAndEditor) {
    const QString created = Path("new.cngame");
    auto chooseDouble = [](QWidget* widget) {
        auto* form = qobject_cast<TfmSelectOption*>(widget);
        ASSERT_NE(form, nullptr);
        form->gb->SetItemIndex(1);
    };
    // Cancelled in the editor: its file stays, no game.
    Dialogs().RunForm("fmSelectOption", mrOk, chooseDouble);
    Dialogs().ChooseFile(created);
    Dialogs().RunForm("fmInput", mrCancel);
    Run(Form->acNuovaPartita);
    EXPECT_TRUE(Dialogs().AllAnswered());
    EXPECT_TRUE(QFileInfo::exists(created));
    EXPECT_EQ(Form->PartitaCorrente(), nullptr);
    EXPECT_EQ(Form->NomeFile(), "");
    EXPECT_EQ(Form->InputForm(), nullptr);
    const TFileDialogRequest& request = Dialogs().FileDialogs().back();
    EXPECT_EQ(request.Title, NUOVA_PARTITA());
    EXPECT_EQ(request.Filter, DIALOG_FILTER());
    EXPECT_TRUE(request.OverwritePrompt);

    // The type cancelled: nothing at all; the file cancelled: no game.
    Dialogs().RunForm("fmSelectOption", mrCancel);
    Run(Form->acNuovaPartita);
    Dialogs().RunForm("fmSelectOption", mrOk);
    Dialogs().CancelFile();
    Run(Form->acNuovaPartita);
    EXPECT_EQ(Form->PartitaCorrente(), nullptr);
    EXPECT_TRUE(Dialogs().AllAnswered());

    // Confirmed: a double-team game with white numbers, saved and shown.
    Dialogs().RunForm("fmSelectOption", mrOk, chooseDouble);
    Dialogs().ChooseFile(created);
    Dialogs().RunForm("fmInput", mrOk, [](QWidget* widget) {
        qobject_cast<TfmInput*>(widget)->Partita()->Team()->SetDescription("Lions");
    });
    Run(Form->acNuovaPartita);
    TCNGame* game = Form->PartitaCorrente();
    ASSERT_NE(game, nullptr);
    EXPECT_TRUE(game->DoubleTeam());
    EXPECT_EQ(game->Team()->Number_Color(), 0xFFFFFF);
    EXPECT_EQ(game->Team()->Description(), "Lions");
    EXPECT_FALSE(game->IsChanged());
    EXPECT_EQ(Form->NomeFile(), created);
    EXPECT_EQ(Load(created)->Team()->Description(), "Lions");
    EXPECT_EQ(GetCNRegistry()->DefaultWorkingPath(), Path("") + "/");
    EXPECT_TRUE(Errors().isEmpty()) << Errors().join('\n').toStdString();
}

TEST_F(GameFilesTest, TheAutoSaveTick) {
    struct TCase {
        const char* Name;
        bool Named;
        bool Changed;
        bool Written;
    };
    const TCase cases[] = {
        {"changed and named", true, true, true},
        {"unchanged", true, false, false},
        {"changed, no file", false, true, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        QFile::remove(Copy(GameFile));
        auto game = Load(GameFile);
        if (c.Changed)
            Record(game.get(), 1);
        else
            game->Unchanged();
        Form->SetPartita(std::move(game), c.Named ? GameFile : QString());
        Form->SaveThreadTimer();
        EXPECT_EQ(QFileInfo::exists(Copy(GameFile)), c.Written);
        EXPECT_EQ(Form->PartitaCorrente()->IsChanged(), c.Changed);
        EXPECT_FALSE(QFileInfo::exists(".autosave"));
        Form->SetPartita({}, QString());
    }
    EXPECT_TRUE(Errors().isEmpty());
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

TEST_F(GameFilesTest, ATickWithinATickDoesNothing) {
    OpenGame();
    Record(Form->PartitaCorrente(), 1);
    int writes = 0;
    SetAtomicWriteFaultForTests([&](const QString&, qint64 offered) {
        ++writes;
        // A tick arriving while this one writes.
        Form->SaveThreadTimer();
        return offered;
    });
    Form->SaveThreadTimer();
    EXPECT_EQ(writes, 1);
    EXPECT_TRUE(QFileInfo::exists(Copy(GameFile)));
}

TEST_F(GameFilesTest, FailingTicksReportOnceUntilOneSucceeds) {
    OpenGame();
    TCNGame* game = Form->PartitaCorrente();
    Record(game, 1);
    FailWritesTo(Copy(GameFile));
    for (int i = 0; i < 3; ++i)
        Form->SaveThreadTimer();
    ASSERT_EQ(Errors().size(), 1);
    // Which copy, and why.
    EXPECT_TRUE(Errors()[0].contains("game.cngame.autosave")) << Errors()[0].toStdString();
    EXPECT_TRUE(Errors()[0].contains("No space left on device")) << Errors()[0].toStdString();
    EXPECT_TRUE(game->IsChanged());
    EXPECT_TRUE(Dialogs().Messages().empty());

    SetAtomicWriteFaultForTests({});
    Form->SaveThreadTimer();
    EXPECT_TRUE(QFileInfo::exists(Copy(GameFile)));
    EXPECT_EQ(Errors().size(), 1);
    // A success re-arms the report.
    FailWritesTo(Copy(GameFile));
    Form->SaveThreadTimer();
    Form->SaveThreadTimer();
    EXPECT_EQ(Errors().size(), 2);
    EXPECT_TRUE(game->IsChanged());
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
    // Each sample game opens ready to score (no editor asked for).
    for (const QString& name : QDir(samples).entryList({"*.cngame"})) {
        Form->ApriPartita(QDir(samples).filePath(name));
        ASSERT_NE(Form->PartitaCorrente(), nullptr) << name.toStdString();
        EXPECT_GT(Form->PartitaCorrente()->Team()->PlayersCount(), 0);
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

} // namespace
