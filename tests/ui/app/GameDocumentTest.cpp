// The open game as a document, without any window: opening with recovery of
// the auto-save copy, saving (atomic, with the copy's rules), Save as,
// closing, new games, the auto-save tick and what the document announces.

#include "controls/FQVSelectOption.h"
#include "model/CNConfig.h"
#include "model/CNConsts.h"
#include "model/CNFakeConnector.h"
#include "model/QVInstantMessages.h"
#include "platform/os/FileLock.h"
#include "platform/os/Folders.h"
#include "platform/rtl/Guards.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Application.h"
#include "platform/ui/Forms.h"
#include "ui/app/CNGameDocument.h"
#include "ui/input/FInput.h"

#include "support/DialogsTesting.h"
#include "support/GameFiles.h"
#include "support/ProcessGuards.h"
#include "support/TestSupport.h"
#include "support/TimeLimits.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <optional>

namespace {

// The document on the staged program tree (its settings file), the user's
// settings in a temporary folder, the fixture game copied there and scripted
// dialogs. The auto-save thread runs only when a test starts it.
class GameDocumentTest : public ::testing::Test {
protected:
    void SetUp() override {
        TestApp();
        ASSERT_TRUE(FUser.isValid());
        ASSERT_TRUE(FDir.isValid());
        SetProgramFolder(StagePath("bin"));
        FSettingsPaths.Set(FUser.path());
        FreeCNSettings();
        FDialogs.emplace();
        GameFile = Path("game.cngame");
        ASSERT_TRUE(QFile::copy(FixturePath("model/fixture.cngame"), GameFile));
        QFile::setPermissions(GameFile, QFile::ReadOwner | QFile::WriteOwner);
        Document = std::make_unique<TCNGameDocument>();
        QObject::connect(Document.get(), &TCNGameDocument::AutoSaveFailed,
                         [this](const QString& text) { Failures << text; });
    }
    void TearDown() override {
        Document.reset();
        SetAtomicWriteFaultForTests({});
        FDialogs.reset();
        FreeCNSettings();
        SetProgramFolder(QString());
    }

    QString Path(const QString& name) const { return FDir.filePath(name); }
    TScriptedDialogs& Dialogs() { return **FDialogs; }

    // Opens the game file (no copy beside it).
    void OpenGame() {
        Document->ApriPartita(GameFile);
        ASSERT_NE(Document->Partita(), nullptr);
        ASSERT_FALSE(Document->Partita()->IsChanged());
    }

    QString GameFile;
    std::unique_ptr<TCNGameDocument> Document;
    QStringList Failures;

private:
    // The folders of the user's settings come back as they were.
    TSettingsPathGuard FSettingsPaths;
    QTemporaryDir FUser;
    QTemporaryDir FDir;
    std::optional<TScriptedDialogsScope> FDialogs;
};

TEST_F(GameDocumentTest, RecoveryNoLoadsTheFileAndKeepsTheCopyYesLoadsTheCopy) {
    const int fileEvents = Load(GameFile)->EventsCount();
    const int copyEvents = PlantCopy(GameFile, 3);
    const QByteArray copyBytes = Bytes(Copy(GameFile));

    Dialogs().PressButton(mbNo);
    Document->ApriPartita(GameFile);
    ASSERT_EQ(Dialogs().Messages().size(), 1u);
    const TMessageDialogRequest& asked = Dialogs().Messages()[0];
    EXPECT_EQ(asked.Text, RECUPERO_PARTITA_SALVATA_AUTO());
    EXPECT_EQ(asked.DlgType, mtWarning);
    EXPECT_EQ(asked.Buttons, mbYesNo);
    EXPECT_EQ(asked.HelpContext, 2010);
    ASSERT_NE(Document->Partita(), nullptr);
    EXPECT_EQ(Document->Partita()->EventsCount(), fileEvents);
    EXPECT_FALSE(Document->Partita()->IsChanged());
    EXPECT_EQ(Bytes(Copy(GameFile)), copyBytes);

    // Closed unchanged: the copy goes with it, so it is planted again.
    Document->ClearPartita();
    PlantCopy(GameFile, 3);
    {
        // The copy saved while the clock ran.
        auto game = Load(Copy(GameFile));
        SetTimerActiveRaw(game.get(), true);
        game->SaveToFile(Copy(GameFile));
    }
    Dialogs().PressButton(mbYes);
    Document->ApriPartita(GameFile);
    TCNGame* game = Document->Partita();
    ASSERT_NE(game, nullptr);
    // The copy's events, and the clock's stop.
    EXPECT_EQ(game->EventsCount(), copyEvents + 1);
    EXPECT_FALSE(game->Timer_active());
    EXPECT_TRUE(game->IsChanged());
    EXPECT_EQ(Document->NomeFile(), GameFile);
    // Kept until the next tick replaces it: a second crash still finds it.
    EXPECT_TRUE(QFileInfo::exists(Copy(GameFile)));
    Document->SaveThreadTimer();
    EXPECT_EQ(Load(Copy(GameFile))->EventsCount(), game->EventsCount());
}

// A game saved while its clock ran opens with the clock stopped; nothing else
// of it changes and no event is added.
TEST_F(GameDocumentTest, AGameSavedWithItsClockRunningOpensWithItStopped) {
    int events = 0;
    {
        auto game = Load(GameFile);
        SetTimerActiveRaw(game.get(), true);
        game->SaveToFile(GameFile);
        events = game->EventsCount();
    }
    const QByteArray saved = Bytes(GameFile);
    OpenGame();
    TCNGame* game = Document->Partita();
    EXPECT_FALSE(game->Timer_active());
    EXPECT_EQ(game->EventsCount(), events);
    EXPECT_EQ(Bytes(GameFile), saved);
}

TEST_F(GameDocumentTest, AFileThatIsNotXmlIsReadAsBinaryAndOneThatIsNeitherLeavesNoGame) {
    auto game = Load(GameFile);
    const QString binary = Path("binary.cngame");
    game->SaveToBinaryFile(binary);
    Document->ApriPartita(binary);
    ASSERT_NE(Document->Partita(), nullptr);
    EXPECT_EQ(Document->Partita()->EventsCount(), game->EventsCount());

    // Neither form: no game, an error naming the file; a ".autosave" of the
    // current folder (no copy of ours) stays.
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
    try {
        Document->ApriPartita(broken);
        ADD_FAILURE() << "a broken file opened";
    } catch (const Exception& e) {
        EXPECT_TRUE(e.Message().contains("broken.cngame")) << e.Message().toStdString();
    }
    EXPECT_EQ(Document->Partita(), nullptr);
    EXPECT_EQ(Document->NomeFile(), "");
    EXPECT_TRUE(QFileInfo::exists(Path(".autosave")));
    // Nor does closing without a file touch it.
    Document->ClearPartita();
    EXPECT_TRUE(QFileInfo::exists(Path(".autosave")));
}

TEST_F(GameDocumentTest, SaveMarksTheGameUnchangedAndDeletesItsStaleCopy) {
    OpenGame();
    TCNGame* game = Document->Partita();
    Record(game, 2);
    Document->SaveThreadTimer();
    ASSERT_TRUE(QFileInfo::exists(Copy(GameFile)));
    Document->Salva();
    EXPECT_FALSE(game->IsChanged());
    EXPECT_FALSE(QFileInfo::exists(Copy(GameFile)));
    EXPECT_EQ(Load(GameFile)->EventsCount(), game->EventsCount());
}

TEST_F(GameDocumentTest, SaveAsWritesTheNewFileThenMovesNameIdAndCopy) {
    OpenGame();
    TCNGame* game = Document->Partita();
    Document->StartSaveThread();
    ASSERT_NE(Document->SaveThread(), nullptr);
    const QStringList history = Document->RecentGames();
    const QString oldId = game->Id();

    // Cancelled: nothing changes.
    Dialogs().CancelFile();
    Document->SalvaCome();
    EXPECT_EQ(Document->NomeFile(), GameFile);
    EXPECT_FALSE(Document->SaveThread()->Suspended());

    // Failing: the old name, Id and copy stay, the game changed, auto-save on.
    Record(game, 1);
    Document->SaveThreadTimer();
    ASSERT_TRUE(QFileInfo::exists(Copy(GameFile)));
    const QString failing = Path("failing.cngame");
    FailWritesTo(failing);
    Dialogs().ChooseFile(failing);
    EXPECT_THROW(Document->SalvaCome(), Exception);
    EXPECT_FALSE(QFileInfo::exists(failing));
    EXPECT_EQ(Document->NomeFile(), GameFile);
    EXPECT_EQ(game->Id(), oldId);
    EXPECT_TRUE(game->IsChanged());
    EXPECT_TRUE(QFileInfo::exists(Copy(GameFile)));
    EXPECT_FALSE(Document->SaveThread()->Suspended());
    SetAtomicWriteFaultForTests({});

    // Done: the new file first, then the name, the Id and the old copy.
    const QString renamed = Path("Final.cngame");
    Dialogs().ChooseFile(renamed);
    Document->SalvaCome();
    const TFileDialogRequest& request = Dialogs().FileDialogs().back();
    EXPECT_EQ(request.Kind, TFileDialogKind::Save);
    EXPECT_TRUE(request.OverwritePrompt);
    EXPECT_EQ(request.DefaultExt, "cngame");
    EXPECT_EQ(Document->NomeFile(), renamed);
    EXPECT_EQ(game->Id(), "FINAL.CNGAME");
    EXPECT_EQ(Load(renamed)->Id(), "FINAL.CNGAME");
    EXPECT_FALSE(game->IsChanged());
    EXPECT_FALSE(QFileInfo::exists(Copy(GameFile)));
    EXPECT_EQ(Document->RecentGames(), history);
    EXPECT_FALSE(Document->SaveThread()->Suspended());
}

TEST_F(GameDocumentTest, AFullDiskLeavesTheFileIntactTheGameChangedAndTheCloseAsking) {
    OpenGame();
    TCNGame* game = Document->Partita();
    Document->StartSaveThread();
    Record(game, 2);
    const QByteArray before = Bytes(GameFile);
    FailWritesTo(GameFile);
    EXPECT_THROW(Document->Salva(), Exception);
    EXPECT_EQ(Bytes(GameFile), before);
    EXPECT_TRUE(game->IsChanged());

    // The close asks; a Yes that fails again keeps game and auto-save.
    Dialogs().PressButton(mbYes);
    EXPECT_THROW(Document->CloseQuery(), Exception);
    EXPECT_EQ(Dialogs().Messages().back().Text, CONFERMA_SALVATAGGIO());
    EXPECT_EQ(Document->Partita(), game);
    EXPECT_TRUE(game->IsChanged());
    EXPECT_EQ(Bytes(GameFile), before);
    EXPECT_NE(Document->SaveThread(), nullptr);

    // The disk has room again: Yes saves and the game goes.
    SetAtomicWriteFaultForTests({});
    const int events = game->EventsCount();
    Dialogs().PressButton(mbYes);
    EXPECT_TRUE(Document->CloseQuery());
    EXPECT_EQ(Document->Partita(), nullptr);
    EXPECT_EQ(Load(GameFile)->EventsCount(), events);
    EXPECT_NE(Bytes(GameFile), before);
}

TEST_F(GameDocumentTest, AnUnchangedGameClosesSilentlyAndDeletesItsCopy) {
    OpenGame();
    QFile copy(Copy(GameFile));
    ASSERT_TRUE(copy.open(QIODevice::WriteOnly));
    copy.close();
    EXPECT_TRUE(Document->CloseQuery());
    EXPECT_TRUE(Dialogs().Messages().empty());
    EXPECT_EQ(Document->Partita(), nullptr);
    EXPECT_FALSE(QFileInfo::exists(Copy(GameFile)));
}

TEST_F(GameDocumentTest, ACancelledCloseKeepsTheGameAndAutoSaveTicksAgain) {
    OpenGame();
    TCNGame* game = Document->Partita();
    Record(game, 1);
    Document->StartSaveThread();
    Dialogs().PressButton(mbCancel);
    EXPECT_FALSE(Document->CloseQuery());
    EXPECT_EQ(Document->Partita(), game);
    ASSERT_NE(Document->SaveThread(), nullptr);
    // A real tick of the new thread writes the copy.
    const int seconds = GetCNConfig()->IntervalloSalvaAuto();
    QElapsedTimer waited;
    waited.start();
    while (!QFileInfo::exists(Copy(GameFile)) &&
           waited.elapsed() < HangLimitMs((seconds + 3) * 1000))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_TRUE(QFileInfo::exists(Copy(GameFile)));
    EXPECT_TRUE(game->IsChanged());

    // Closing the game: a cancel ends the calling action silently, the game kept.
    Dialogs().PressButton(mbCancel);
    EXPECT_THROW(Document->ChiudiPartita(), EAbort);
    EXPECT_EQ(Document->Partita(), game);
}

TEST_F(GameDocumentTest, ANewGameGoesThroughTypeFileAndEditor) {
    const QString created = Path("new.cngame");
    auto chooseDouble = [](QWidget* widget) {
        auto* form = qobject_cast<TfmSelectOption*>(widget);
        ASSERT_NE(form, nullptr);
        form->gb->SetItemIndex(1);
    };
    bool editorAnswer = false;
    int edits = 0;
    Document->EditGame = [&](TCNGame* game, const QString& fileName) {
        ++edits;
        EXPECT_EQ(fileName, created);
        game->Team()->SetDescription("Lions");
        return editorAnswer;
    };
    int opened = 0;
    QObject::connect(Document.get(), &TCNGameDocument::GameOpened, [&] { ++opened; });

    // Cancelled in the editor: its file stays, no game.
    Dialogs().RunForm("fmSelectOption", mrOk, chooseDouble);
    Dialogs().ChooseFile(created);
    Document->NuovaPartita(nullptr);
    EXPECT_TRUE(Dialogs().AllAnswered());
    EXPECT_EQ(edits, 1);
    EXPECT_TRUE(QFileInfo::exists(created));
    EXPECT_EQ(Document->Partita(), nullptr);
    EXPECT_EQ(Document->NomeFile(), "");
    EXPECT_EQ(opened, 0);
    const TFileDialogRequest& request = Dialogs().FileDialogs().back();
    EXPECT_EQ(request.Title, NUOVA_PARTITA());
    EXPECT_EQ(request.Filter, DIALOG_FILTER());
    EXPECT_TRUE(request.OverwritePrompt);

    // The type cancelled: nothing at all; the file cancelled: no game.
    Dialogs().RunForm("fmSelectOption", mrCancel);
    Document->NuovaPartita(nullptr);
    Dialogs().RunForm("fmSelectOption", mrOk);
    Dialogs().CancelFile();
    Document->NuovaPartita(nullptr);
    EXPECT_EQ(Document->Partita(), nullptr);
    EXPECT_TRUE(Dialogs().AllAnswered());
    EXPECT_EQ(edits, 1);

    // Confirmed: a double-team game with white numbers, saved and announced.
    editorAnswer = true;
    Dialogs().RunForm("fmSelectOption", mrOk, chooseDouble);
    Dialogs().ChooseFile(created);
    Document->NuovaPartita(nullptr);
    TCNGame* game = Document->Partita();
    ASSERT_NE(game, nullptr);
    EXPECT_TRUE(game->DoubleTeam());
    EXPECT_EQ(game->Team()->Number_Color(), 0xFFFFFF);
    EXPECT_FALSE(game->IsChanged());
    EXPECT_EQ(Document->NomeFile(), created);
    EXPECT_EQ(Load(created)->Team()->Description(), "Lions");
    EXPECT_EQ(GetCNRegistry()->DefaultWorkingPath(), Path("") + "/");
    EXPECT_EQ(opened, 1);
}

TEST_F(GameDocumentTest, TheAutoSaveTick) {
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
        Document->SetPartita(std::move(game), c.Named ? GameFile : QString());
        Document->SaveThreadTimer();
        EXPECT_EQ(QFileInfo::exists(Copy(GameFile)), c.Written);
        EXPECT_EQ(Document->Partita()->IsChanged(), c.Changed);
        EXPECT_FALSE(QFileInfo::exists(".autosave"));
        Document->SetPartita({}, QString());
    }
    EXPECT_TRUE(Failures.isEmpty());
}

TEST_F(GameDocumentTest, TheTickSavesTheGameBeingEditedWhileTheOpenOneIsUnchanged) {
    OpenGame();
    auto edited = Load(GameFile);
    edited->Team()->SetCoach("Edited coach");
    {
        const auto editing = Document->Editing(edited.get());
        Document->SaveThreadTimer();
        EXPECT_TRUE(edited->IsChanged());
        EXPECT_EQ(Load(Copy(GameFile))->Team()->Coach(), "Edited coach");
    }
    // Out of the editor, its game is nobody's to save, and its copy went with it.
    EXPECT_FALSE(QFileInfo::exists(Copy(GameFile)));
    Document->SaveThreadTimer();
    EXPECT_FALSE(QFileInfo::exists(Copy(GameFile)));
}

// A team loaded in the game editor reaches the copy at the next tick. After
// Cancel the copy holds the open game as it stands (gone when that has no
// unsaved change), after Save the game with the team: a crash brings back
// nothing the editor discarded.
TEST_F(GameDocumentTest, AfterTheEditorTheCopyHoldsTheGameAsItStands) {
    {
        auto visitors = Load(GameFile);
        visitors->Opponents()->SetDescription("Visitors");
        visitors->Opponents()->SaveToFile(Path("visitors.cnteam"));
    }
    const struct {
        const char* Name;
        bool GameChanged;
        bool Save;
        const char* CopyOpponents; // none: no copy
    } cases[] = {
        {"cancel, nothing unsaved", false, false, nullptr},
        {"cancel, events unsaved", true, false, "own"},
        {"save", false, true, "Visitors"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        ASSERT_TRUE(QFile::remove(GameFile));
        ASSERT_TRUE(QFile::copy(FixturePath("model/fixture.cngame"), GameFile));
        QFile::setPermissions(GameFile, QFile::ReadOwner | QFile::WriteOwner);
        OpenGame();
        TCNGame* partita = Document->Partita();
        const QString own = partita->Opponents()->Description();
        ASSERT_NE(own, "Visitors");
        if (c.GameChanged)
            Record(partita, 1);
        const int events = partita->EventsCount();
        {
            // As the main window runs the editor: on a copy of the game, which
            // the ticks save while the open game has no change of its own.
            auto clone = TInstantRef<TCNGame>::Adopt(
                static_cast<TCNGame*>(partita->Clone(GetCNFakeConnector())));
            auto form = CreateForm<TfmInput>(PageSet(GamePageSet));
            auto editing = Document->Editing(clone.get());
            form->SetPartitaPath(QFileInfo(GameFile).absolutePath());
            form->SetPartita(clone.get());
            form->show();
            form->SelectContext(cxOpponent);
            Dialogs().ChooseFile(Path("visitors.cnteam"));
            form->acLoad->Execute();
            ASSERT_EQ(clone->Opponents()->Description(), "Visitors");
            // A changed game is saved before the one in the editor.
            Document->SaveThreadTimer();
            ASSERT_EQ(Load(Copy(GameFile))->Opponents()->Description(),
                      c.GameChanged ? own : QString("Visitors"));
            form->UpdateActions();
            if (c.Save) {
                form->acConferma->Execute();
                ASSERT_EQ(form->ModalResult(), mrOk);
                partita->Assign(*clone);
                partita->SetId(clone->Id());
                editing.Accept();
            } else {
                Dialogs().PressButton(mbYes);
                form->acAbbandona->Execute();
                ASSERT_EQ(form->ModalResult(), mrCancel);
            }
            form->hide();
        }
        if (!c.CopyOpponents) {
            EXPECT_FALSE(QFileInfo::exists(Copy(GameFile)));
        } else {
            auto copy = Load(Copy(GameFile));
            EXPECT_EQ(copy->Opponents()->Description(),
                      QString(c.CopyOpponents) == "own" ? own : QString(c.CopyOpponents));
            EXPECT_EQ(copy->EventsCount(), events);
        }
        EXPECT_EQ(Document->Partita()->IsChanged(), c.GameChanged || c.Save);
        Document->SetPartita({}, QString());
    }
    EXPECT_TRUE(Failures.isEmpty());
}

// The editor's copy cannot be written again when the editor ends (a full
// disk). Accepted into the open game and unsaved there, the edit stays in the
// copy, and a start after a crash offers it back; a dropped edit, or one that
// left the open game with nothing unsaved, goes with its copy.
TEST_F(GameDocumentTest, ACopyThatCannotBeWrittenAgainKeepsAnAcceptedEdit) {
    const struct {
        const char* Name;
        bool Accept;
        bool Assign;
        bool GameChangedMeanwhile;
        bool Kept;
    } cases[] = {
        {"accepted", true, true, false, true},
        {"accepted, nothing taken into the game", true, false, false, false},
        {"dropped, the open game changed meanwhile", false, false, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        QFile::remove(Copy(GameFile));
        OpenGame();
        TCNGame* partita = Document->Partita();
        const int events = partita->EventsCount();
        auto edited = Load(GameFile);
        edited->Team()->SetCoach("Edited coach");
        {
            auto editing = Document->Editing(edited.get());
            Document->SaveThreadTimer();
            ASSERT_EQ(Load(Copy(GameFile))->Team()->Coach(), "Edited coach");
            if (c.Assign)
                partita->Assign(*edited);
            if (c.GameChangedMeanwhile)
                Record(partita, 1);
            if (c.Accept)
                editing.Accept();
            FailWritesTo(Copy(GameFile));
        }
        EXPECT_EQ(Failures.size(), c.Assign || c.GameChangedMeanwhile ? 1 : 0);
        Failures.clear();
        SetAtomicWriteFaultForTests({});
        ASSERT_EQ(QFileInfo::exists(Copy(GameFile)), c.Kept);
        if (!c.Kept) {
            if (Document->Partita()->IsChanged())
                Dialogs().PressButton(mbNo);
            Document->ChiudiPartita();
            continue;
        }
        EXPECT_EQ(Load(Copy(GameFile))->Team()->Coach(), "Edited coach");
        // The program dies (nothing closes the game), then starts again.
        Document = std::make_unique<TCNGameDocument>();
        QObject::connect(Document.get(), &TCNGameDocument::AutoSaveFailed,
                         [this](const QString& text) { Failures << text; });
        Dialogs().PressButton(mbYes);
        Document->ApriPartita(GameFile);
        ASSERT_EQ(Dialogs().Messages().back().Text, RECUPERO_PARTITA_SALVATA_AUTO());
        ASSERT_NE(Document->Partita(), nullptr);
        EXPECT_EQ(Document->Partita()->Team()->Coach(), "Edited coach");
        EXPECT_EQ(Document->Partita()->EventsCount(), events);
        EXPECT_TRUE(Document->Partita()->IsChanged());
        Dialogs().PressButton(mbNo);
        Document->ChiudiPartita();
    }
    EXPECT_TRUE(Dialogs().AllAnswered());
}

// A new game whose file cannot be written after the editor's OK (a full disk)
// stays open under its name with what the editor took in, which no file holds:
// the last good tick's copy is older. Once there is room, Save writes it.
TEST_F(GameDocumentTest, ANewGameThatCannotBeSavedAfterTheEditorStaysOpenChanged) {
    const QString created = Path("new.cngame");
    const QString fullDisk = "Cannot write file \"" + created + "\". No space left on device";
    Document->EditGame = [&](TCNGame* game, const QString&) {
        auto clone =
            TInstantRef<TCNGame>::Adopt(static_cast<TCNGame*>(game->Clone(GetCNFakeConnector())));
        auto editing = Document->Editing(clone.get());
        clone->Team()->SetDescription("Lions");
        Document->SaveThreadTimer();
        // The disk fills: the rename reaches neither the copy nor the file.
        SetAtomicWriteFaultForTests([](const QString&, qint64 offered) { return offered / 2; });
        clone->Opponents()->SetDescription("Harbour Visitors");
        Document->SaveThreadTimer();
        game->Assign(*clone);
        game->SetId(clone->Id());
        editing.Accept();
        return true;
    };
    int opened = 0;
    QObject::connect(Document.get(), &TCNGameDocument::GameOpened, [&] { ++opened; });
    Dialogs().RunForm("fmSelectOption", mrOk);
    Dialogs().ChooseFile(created);
    try {
        Document->NuovaPartita(nullptr);
        ADD_FAILURE() << "saved on a full disk";
    } catch (const Exception& e) {
        EXPECT_TRUE(e.Message().endsWith(fullDisk)) << e.Message().toStdString();
    }
    ASSERT_EQ(Failures.size(), 1);
    EXPECT_TRUE(Failures[0].endsWith("Cannot write file \"" + Copy(created) +
                                     "\". No space left on device"))
        << Failures[0].toStdString();
    TCNGame* game = Document->Partita();
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(Document->NomeFile(), created);
    EXPECT_EQ(game->Team()->Description(), "Lions");
    EXPECT_EQ(game->Opponents()->Description(), "Harbour Visitors");
    EXPECT_TRUE(game->IsChanged());
    EXPECT_TRUE(Document->IsModified());
    // Held while open; the blank game's file and the tick's copy as they were.
    EXPECT_EQ(TFileLock(created).State(), TFileLock::TState::Elsewhere);
    EXPECT_NE(Load(created)->Team()->Description(), "Lions");
    EXPECT_EQ(Load(Copy(created))->Team()->Description(), "Lions");
    EXPECT_NE(Load(Copy(created))->Opponents()->Description(), "Harbour Visitors");

    SetAtomicWriteFaultForTests({});
    Document->Salva();
    EXPECT_FALSE(game->IsChanged());
    EXPECT_EQ(Load(created)->Opponents()->Description(), "Harbour Visitors");
    EXPECT_EQ(Load(created)->Team()->Description(), "Lions");
    EXPECT_FALSE(QFileInfo::exists(Copy(created)));
    Document->ChiudiPartita();
    EXPECT_EQ(TFileLock(created).State(), TFileLock::TState::Held);
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(Dialogs().AllAnswered());
}

// A new game whose first save fails, before the editor, is let go without
// holding its file; a copy beside the file it was to replace (an earlier
// session's, which crashed) stays, and so does the file.
TEST_F(GameDocumentTest, ANewGameThatCannotBeSavedBeforeTheEditorKeepsTheCopyItFound) {
    const int copyEvents = PlantCopy(GameFile, 2);
    const QByteArray file = Bytes(GameFile);
    const QByteArray copy = Bytes(Copy(GameFile));
    int edits = 0;
    Document->EditGame = [&](TCNGame*, const QString&) {
        ++edits;
        return true;
    };
    FailWritesTo(GameFile);
    Dialogs().RunForm("fmSelectOption", mrOk);
    Dialogs().ChooseFile(GameFile);
    EXPECT_THROW(Document->NuovaPartita(nullptr), Exception);
    SetAtomicWriteFaultForTests({});
    EXPECT_EQ(edits, 0);
    EXPECT_EQ(Document->Partita(), nullptr);
    EXPECT_EQ(Document->NomeFile(), "");
    EXPECT_EQ(TFileLock(GameFile).State(), TFileLock::TState::Held);
    EXPECT_EQ(Bytes(GameFile), file);
    EXPECT_EQ(Bytes(Copy(GameFile)), copy);
    EXPECT_EQ(Load(Copy(GameFile))->EventsCount(), copyEvents);
    EXPECT_TRUE(Dialogs().AllAnswered());
}

TEST_F(GameDocumentTest, ATickWithinATickDoesNothing) {
    OpenGame();
    Record(Document->Partita(), 1);
    int writes = 0;
    SetAtomicWriteFaultForTests([&](const QString&, qint64 offered) {
        ++writes;
        // A tick arriving while this one writes.
        Document->SaveThreadTimer();
        return offered;
    });
    Document->SaveThreadTimer();
    EXPECT_EQ(writes, 1);
    EXPECT_TRUE(QFileInfo::exists(Copy(GameFile)));
}

TEST_F(GameDocumentTest, FailingTicksReportOnceUntilOneSucceeds) {
    OpenGame();
    TCNGame* game = Document->Partita();
    Record(game, 1);
    FailWritesTo(Copy(GameFile));
    for (int i = 0; i < 3; ++i)
        Document->SaveThreadTimer();
    ASSERT_EQ(Failures.size(), 1);
    // Which copy, and why.
    EXPECT_TRUE(Failures[0].contains("game.cngame.autosave")) << Failures[0].toStdString();
    EXPECT_TRUE(Failures[0].contains("No space left on device")) << Failures[0].toStdString();
    EXPECT_TRUE(game->IsChanged());
    EXPECT_TRUE(Dialogs().Messages().empty());

    SetAtomicWriteFaultForTests({});
    Document->SaveThreadTimer();
    EXPECT_TRUE(QFileInfo::exists(Copy(GameFile)));
    EXPECT_EQ(Failures.size(), 1);
    // A success re-arms the report.
    FailWritesTo(Copy(GameFile));
    Document->SaveThreadTimer();
    Document->SaveThreadTimer();
    EXPECT_EQ(Failures.size(), 2);
    EXPECT_TRUE(game->IsChanged());
}

// What the document announces, in order, along a game's life.
TEST_F(GameDocumentTest, OpenSaveAndCloseAreAnnouncedInOrder) {
    QStringList heard;
    const auto listen = [&](auto signal, const QString& name) {
        QObject::connect(Document.get(), signal, [&heard, name] { heard << name; });
    };
    listen(&TCNGameDocument::GameOpened, "opened");
    listen(&TCNGameDocument::GameClosing, "closing");
    listen(&TCNGameDocument::GameClosed, "closed");
    listen(&TCNGameDocument::RecentGamesChanged, "recent");
    QObject::connect(Document.get(), &TCNGameDocument::FileNameChanged,
                     [&](const QString& name) { heard << "file " + QFileInfo(name).fileName(); });
    QObject::connect(Document.get(), &TCNGameDocument::ModifiedChanged,
                     [&](bool modified) { heard << (modified ? "modified" : "saved"); });
    // While the game is closing, it is still there for what shows it.
    QObject::connect(Document.get(), &TCNGameDocument::GameClosing,
                     [&] { EXPECT_NE(Document->Partita(), nullptr); });

    OpenGame();
    EXPECT_EQ(heard, QStringList({"file game.cngame", "opened", "recent"}));
    EXPECT_EQ(Document->RecentGames().value(0), GameFile);

    heard.clear();
    Record(Document->Partita(), 1);
    Document->SaveThreadTimer();
    Document->Salva();
    EXPECT_EQ(heard, QStringList({"modified", "saved"}));

    heard.clear();
    Document->ChiudiPartita();
    EXPECT_EQ(heard, QStringList({"closing", "file ", "closed"}));
    EXPECT_EQ(Document->Partita(), nullptr);
}

// The game file with its quarter list cut out, as a hand edit or an old
// writer leaves it.
QString WithoutQuarters(const QString& gameFile, const QString& to) {
    QString text = QString::fromUtf8(Bytes(gameFile));
    const qsizetype from = text.indexOf("<Quarters>");
    const QString end = "</Quarters>";
    const qsizetype until = text.indexOf(end);
    if (from < 0 || until < from)
        return QString();
    text.remove(from, until + end.size() - from);
    QFile file(to);
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    file.write(text.toUtf8());
    return to;
}

// A game file without quarters is made ready as a new game is, when it has
// not started; one played already, or one whose quarter length stays broken,
// is refused naming the file. Never a game open that cannot be scored.
TEST_F(GameDocumentTest, AGameFileWithoutQuartersIsMadeReadyOrRefused) {
    {
        auto game = Load(GameFile);
        game->ResetGame();
        game->SetRegular_Quarter_Duration(8);
        game->SaveToFile(Path("fresh-full.cngame"));
    }
    const QString fresh = WithoutQuarters(Path("fresh-full.cngame"), Path("fresh.cngame"));
    // A length no setter takes: only a hand edit leaves it.
    QFile broken(Path("broken-full.cngame"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write(
        Bytes(fresh).replace("<Regular_Quarter_Duration>8<", "<Regular_Quarter_Duration>0<"));
    broken.close();
    const QString brokenFile = Path("broken.cngame");
    ASSERT_TRUE(QFile::rename(broken.fileName(), brokenFile));
    const QString played = WithoutQuarters(GameFile, Path("played.cngame"));
    ASSERT_FALSE(fresh.isEmpty());
    ASSERT_FALSE(played.isEmpty());
    ASSERT_EQ(Load(fresh)->QuartersCount(), 0);

    Document->ApriPartita(fresh);
    TCNGame* game = Document->Partita();
    ASSERT_NE(game, nullptr);
    ASSERT_EQ(game->QuartersCount(), 1);
    EXPECT_EQ(game->GetCurrentQuarter()->Durata_minuti(), 8);
    EXPECT_NO_THROW(Record(game, 1));
    EXPECT_EQ(game->EventsCount(), 1);
    Dialogs().PressButton(mbNo); // not saved
    Document->ChiudiPartita();

    // The length is broken: the user is told, and the editor mends it or the game is refused.
    int edits = 0;
    bool mend = false;
    Document->EditGame = [&](TCNGame* edited, const QString&) {
        ++edits;
        if (mend)
            edited->SetRegular_Quarter_Duration(10);
        return mend;
    };
    const auto refusal = [](const QString& fileName) {
        return Format(PARTITA_SENZA_TEMPI(), {QDir::toNativeSeparators(fileName)});
    };
    Dialogs().PressButton(mbOK);
    try {
        Document->ApriPartita(brokenFile);
        ADD_FAILURE() << "a game without quarters opened";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), refusal(brokenFile));
    }
    EXPECT_EQ(edits, 1);
    EXPECT_EQ(Document->Partita(), nullptr);
    EXPECT_EQ(Document->NomeFile(), "");
    mend = true;
    Dialogs().PressButton(mbOK);
    Document->ApriPartita(brokenFile);
    ASSERT_NE(Document->Partita(), nullptr);
    EXPECT_EQ(Document->Partita()->QuartersCount(), 1);
    EXPECT_NO_THROW(Record(Document->Partita(), 1));
    Dialogs().PressButton(mbNo);
    Document->ChiudiPartita();

    // Played already: its events belong to quarters that are gone.
    try {
        Document->ApriPartita(played);
        ADD_FAILURE() << "a played game without quarters opened";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), refusal(played));
    }
    EXPECT_EQ(Document->Partita(), nullptr);
    EXPECT_TRUE(Dialogs().AllAnswered());
}

// A game that is not ready goes to the editor after the user is told what to mend.
TEST_F(GameDocumentTest, AGameThatIsNotReadySaysWhyBeforeTheEditor) {
    {
        auto game = Load(GameFile);
        game->SetNum_Players(-2);
        game->SaveToFile(GameFile);
    }
    QStringList seen;
    Document->EditGame = [&](TCNGame*, const QString&) {
        seen << "editor";
        return false;
    };
    Dialogs().AnswerMessage([&](const TMessageDialogRequest& request) {
        seen << "message";
        EXPECT_EQ(request.DlgType, mtWarning);
        EXPECT_EQ(request.Text, Format(ERR_DATI_PARTITA(),
                                       {Format(ERR_FIELD_ZERO(), {STR_NUM_GIOC_DISP()}) + "\r\n"}));
        return mrOk;
    });
    OpenGame();
    EXPECT_EQ(seen, QStringList({"message", "editor"}));
    // A ready game opens without either.
    Document->ClearPartita();
    {
        auto game = Load(GameFile);
        game->SetNum_Players(5);
        game->SaveToFile(GameFile);
    }
    seen.clear();
    OpenGame();
    EXPECT_TRUE(seen.isEmpty());
    EXPECT_TRUE(Dialogs().AllAnswered());
}

// A game in a folder where nothing can be written opens, with a warning
// naming it: no lock guards it and neither save nor auto-save will work.
TEST_F(GameDocumentTest, AGameInAFolderThatCannotBeWrittenSaysSoWhenItOpens) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath("readonly.cngame");
    ASSERT_TRUE(QFile::copy(GameFile, file));
    // Read-only; for a user who writes there all the same (root), immutable.
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner);
    const auto writable = [&dir] {
        QFile probe(dir.filePath("probe"));
        const bool opened = probe.open(QIODevice::WriteOnly);
        if (opened)
            probe.remove();
        return opened;
    };
    bool immutable = false;
    if (writable())
        immutable = QProcess::execute("chattr", {"+i", dir.path()}) == 0;
    const TScopeExit back([&dir, immutable] {
        if (immutable)
            QProcess::execute("chattr", {"-i", dir.path()});
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    });
    if (writable())
        GTEST_SKIP() << "this user writes into read-only folders";
    Dialogs().PressButton(mbOK);
    Document->ApriPartita(file);
    ASSERT_NE(Document->Partita(), nullptr);
    ASSERT_EQ(Dialogs().Messages().size(), 1u);
    EXPECT_EQ(Dialogs().Messages()[0].Text,
              Format(CARTELLA_NON_SCRIVIBILE(), {QDir::toNativeSeparators(file)}));
    EXPECT_EQ(Dialogs().Messages()[0].DlgType, mtWarning);
    // A folder that can be written says nothing.
    Document->ClearPartita();
    OpenGame();
    EXPECT_EQ(Dialogs().Messages().size(), 1u);
}

// Bytes that are no game file, in either form, say so in one line naming the
// file; a game file cut short keeps the reader's account of where it broke.
TEST_F(GameDocumentTest, AFileThatIsNoGameFileSaysSoInOneLine) {
    QByteArray random;
    for (int i = 0; i < 600; ++i)
        random += char((i * 193 + 71) % 256);
    const struct {
        const char* Name;
        QByteArray Bytes;
    } foreign[] = {
        {"random.cngame", random},
        {"empty.cngame", QByteArray()},
        {"class.cngame", QByteArray("\x05TNone\x00\x00", 8)},
        {"other.cngame", QByteArray("<?xml version=\"1.0\"?>\n<html><body/></html>\n")},
    };
    for (const auto& c : foreign) {
        SCOPED_TRACE(c.Name);
        const QString file = Path(c.Name);
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(c.Bytes);
        out.close();
        try {
            Document->ApriPartita(file);
            ADD_FAILURE() << "opened";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), Format(FILE_NON_PARTITA(), {QDir::toNativeSeparators(file)}));
        }
        EXPECT_EQ(Document->Partita(), nullptr);
    }
    // Game files of either form cut short: the reader says where, naming the file.
    auto game = Load(GameFile);
    game->SaveToBinaryFile(Path("binary.cngame"));
    for (const QString& whole : {GameFile, Path("binary.cngame")}) {
        const QString cut = whole + ".cut.cngame";
        QFile out(cut);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(Bytes(whole).left(400));
        out.close();
        try {
            Document->ApriPartita(cut);
            ADD_FAILURE() << "a cut file opened";
        } catch (const Exception& e) {
            EXPECT_TRUE(e.Message().contains(QFileInfo(cut).fileName()))
                << e.Message().toStdString();
            EXPECT_NE(e.Message(), Format(FILE_NON_PARTITA(), {QDir::toNativeSeparators(cut)}));
        }
    }
}

// A game file marked read-only (no write permission) is said so when it
// opens, and Save keeps it as it is, saying why; Save as and the auto-save
// copy, other files, still work.
TEST_F(GameDocumentTest, AReadOnlyGameFileIsSaidSoAndNotReplacedBySave) {
    ASSERT_TRUE(
        QFile::setPermissions(GameFile, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    const QString file = QDir::toNativeSeparators(GameFile);
    Dialogs().PressButton(mbOK);
    OpenGame();
    ASSERT_EQ(Dialogs().Messages().size(), 1u);
    EXPECT_EQ(Dialogs().Messages()[0].Text, Format(PARTITA_SOLA_LETTURA(), {file}));
    EXPECT_EQ(Dialogs().Messages()[0].DlgType, mtWarning);

    TCNGame* game = Document->Partita();
    Record(game, 2);
    const QByteArray before = Bytes(GameFile);
    const auto refused = [&](const std::function<void()>& save) {
        try {
            save();
            ADD_FAILURE() << "saved";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), Format(SALVA_SOLA_LETTURA(), {file}));
        }
        EXPECT_EQ(Bytes(GameFile), before);
        // Its mode as it was (the user's own bits aside: they say what this user may do).
        EXPECT_EQ(QFileInfo(GameFile).permissions() &
                      ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser),
                  QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
        EXPECT_TRUE(game->IsChanged());
        EXPECT_EQ(Document->Partita(), game);
    };
    refused([this] { Document->Salva(); });
    // The close's Yes is a Save too: the game stays open, nothing lost.
    Dialogs().PressButton(mbYes);
    refused([this] { Document->CloseQuery(); });

    Document->SaveThreadTimer();
    EXPECT_EQ(Load(Copy(GameFile))->EventsCount(), game->EventsCount());

    const QString other = Path("other.cngame");
    Dialogs().ChooseFile(other);
    Document->SalvaCome();
    EXPECT_EQ(Document->NomeFile(), other);
    EXPECT_FALSE(game->IsChanged());
    EXPECT_EQ(Load(other)->EventsCount(), game->EventsCount());
    EXPECT_EQ(Bytes(GameFile), before);
    Record(game, 1);
    Document->Salva();
    EXPECT_EQ(Load(other)->EventsCount(), game->EventsCount());
    EXPECT_EQ(Dialogs().Messages().size(), 2u);
}

// A game whose lock file cannot be made because something else has its name
// is refused, saying what stands there and where.
TEST_F(GameDocumentTest, SomethingAtTheLockNameIsNamedWhenTheGameOpens) {
    const QString lock = TFileLock::LockFileName(GameFile);
    const struct {
        const char* name;
        std::function<bool()> make;
        QString message;
    } cases[] = {
        {"folder", [&] { return QDir().mkdir(lock); }, BLOCCO_CARTELLA()},
        {"dangling link", [&] { return QFile::link(Path("nowhere"), lock); }, BLOCCO_NON_FILE()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.make());
        try {
            Document->ApriPartita(GameFile);
            ADD_FAILURE() << "opened";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), Format(c.message, {QDir::toNativeSeparators(GameFile),
                                                      QDir::toNativeSeparators(lock)}));
        }
        EXPECT_EQ(Document->Partita(), nullptr);
        EXPECT_FALSE(QFileInfo::exists(Path("nowhere")));
        if (!QDir().rmdir(lock)) {
            ASSERT_TRUE(QFile::remove(lock));
        }
    }
    OpenGame();
    EXPECT_TRUE(Dialogs().Messages().empty());
}

// A game file name as long as the file systems take is held like any other:
// no warning of a folder that cannot be written, and refused elsewhere.
TEST_F(GameDocumentTest, AGameFileOfTheLongestNameIsHeld) {
    const QString longName = Path(QString(248, u'g') + ".cngame");
    ASSERT_EQ(QFileInfo(longName).fileName().toUtf8().size(), 255);
    ASSERT_TRUE(QFile::copy(GameFile, longName));
    Document->ApriPartita(longName);
    ASSERT_NE(Document->Partita(), nullptr);
    EXPECT_TRUE(Dialogs().Messages().empty());
    EXPECT_EQ(TFileLock(longName).State(), TFileLock::TState::Elsewhere);
    Document->ClearPartita();
    EXPECT_EQ(TFileLock(longName).State(), TFileLock::TState::Held);
}

} // namespace
