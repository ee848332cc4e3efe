#include "ui/app/CNGameDocument.h"

#include "controls/FQVSelectOption.h"
#include "foundation/QVWin32.h"
#include "foundation/QVXMessage.h"
#include "model/CNConfig.h"
#include "model/CNConsts.h"
#include "model/CNFakeConnector.h"
#include "model/CNTimedThread.h"
#include "model/CNUtils.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Hourglass.h"
#include "platform/os/FileLock.h"
#include "platform/os/FileOps.h"
#include "platform/os/Folders.h"
#include "platform/rtl/Guards.h"
#include "platform/rtl/SysUtils.h"
#include "ui/app/CNFormActions.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <optional>
#include <utility>

namespace {

constexpr int CsidlPersonal = 5; // the user's documents folder

// What a file's first bytes say it is. A game file opens with its game:
// as the root element of an XML text, or as the class name (its length
// byte first) of a binary object stream.
enum class TGameFileForm { Unreadable, Xml, Binary, Other };

TGameFileForm GameFileForm(const QString& fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return TGameFileForm::Unreadable;
    const QByteArray head = file.read(1024);
    const QByteArray game = QByteArrayLiteral("TCNGame");
    if (head.startsWith(char(game.size()) + game))
        return TGameFileForm::Binary;
    // The first element after the declaration, comments and blanks.
    qsizetype at = head.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    while (at < head.size()) {
        at = head.indexOf('<', at);
        if (at < 0 || at + 1 >= head.size())
            break;
        const char next = head[at + 1];
        if (next == '?' || next == '!') {
            ++at;
            continue;
        }
        const QByteArray name = head.mid(at + 1, game.size() + 1);
        if (name == game + '>' || name == game + ' ' || name == game + '/')
            return TGameFileForm::Xml;
        break;
    }
    return TGameFileForm::Other;
}

// A file read into a game that holds no quarters cannot be scored. One not
// started yet gets its first quarter by the game's rules, as a new game does
// (not when those rules are broken: the readiness check names them); one
// already played is refused.
void EnsureQuarters(TCNGame* game, const QString& fileName) {
    if (game->QuartersCount() > 0)
        return;
    if (game->IsStarted() || game->EventsCount() > 0)
        throw Exception(Format(PARTITA_SENZA_TEMPI(), {QDir::toNativeSeparators(fileName)}));
    try {
        game->RebuildQuarters();
    } catch (const Exception&) {
        // A quarter length out of range; the editor mends it.
    }
}

} // namespace

TCNGameDocument::TCNGameDocument(QObject* parent) : QObject(parent) {}

TCNGameDocument::~TCNGameDocument() {
    StopSaveThread();
    FPartita.reset();
}

// ---------------------------------------------------------------------------
// The open game

QString TCNGameDocument::NomeFile() const {
    TCNConfig* config = GetCNConfig();
    return config ? config->NomeFile : QString();
}

void TCNGameDocument::SetNomeFile(const QString& value) {
    TCNConfig* config = GetCNConfig();
    if (!config || config->NomeFile == value)
        return;
    config->NomeFile = value;
    emit FileNameChanged(value);
}

bool TCNGameDocument::IsModified() const {
    return FPartita && FPartita->IsChanged();
}

void TCNGameDocument::AnnounceModified() {
    const bool modified = IsModified();
    if (modified == FModifiedAnnounced)
        return;
    FModifiedAnnounced = modified;
    emit ModifiedChanged(modified);
}

void TCNGameDocument::SetPartita(TInstantRef<TCNGame> game, const QString& fileName) {
    ClearPartita();
    FPartita = std::move(game);
    SetNomeFile(fileName);
    AnnounceModified();
}

void TCNGameDocument::ClearPartita() {
    DeleteAutoSaveCopy(NomeFile());
    // What shows the game lets go of it before it goes.
    emit GameClosing();
    SetNomeFile(QString());
    FPartita.reset();
    FGameLock.reset();
    emit GameClosed();
    AnnounceModified();
}

std::unique_ptr<TFileLock> TCNGameDocument::LockGameFile(const QString& fileName) {
    auto lock = std::make_unique<TFileLock>(fileName);
    const QString file = QDir::toNativeSeparators(fileName);
    switch (lock->State()) {
    case TFileLock::TState::Elsewhere:
        throw Exception(Format(PARTITA_APERTA_ALTROVE(), {file}));
    case TFileLock::TState::Obstructed:
        // Not ours to remove: the user is told what stands there.
        throw Exception(
            Format(lock->Obstacle() == TFileLock::TObstacle::Folder ? BLOCCO_CARTELLA()
                                                                    : BLOCCO_NON_FILE(),
                   {file, QDir::toNativeSeparators(TFileLock::LockFileName(fileName))}));
    case TFileLock::TState::Held:
    case TFileLock::TState::Unlocked:
        break;
    }
    return lock;
}

QString TCNGameDocument::AutoSaveFileName(const QString& fileName) {
    return fileName + QStringLiteral(".autosave");
}

void TCNGameDocument::DeleteAutoSaveCopy(const QString& fileName) {
    // Without a file there is no copy: ".autosave" alone would name a file
    // of the current folder that is none of ours.
    if (fileName.isEmpty())
        return;
    const QString copy = AutoSaveFileName(fileName);
    if (QFileInfo::exists(copy))
        QFile::remove(copy);
}

QString TCNGameDocument::WorkingFolder() const {
    const QString stored = GetCNRegistry()->DefaultWorkingPath();
    if (!stored.isEmpty() && QFileInfo(stored).isDir())
        return stored;
    const QString courtnote = ExpandPathMacros(nullptr, QStringLiteral("{UserDocs}\\Courtnote\\"));
    if (!courtnote.isEmpty() && QFileInfo(courtnote).isDir())
        return courtnote;
    return SpecialFolder(CsidlPersonal);
}

QString TCNGameDocument::SamplesFolder() {
    const QString documents = SpecialFolder(CsidlPersonal);
    return documents.isEmpty() ? QString() : documents + QStringLiteral("/Courtnote/Samples");
}

void TCNGameDocument::StopClock() {
    if (FPartita && FPartita->Timer_active())
        FPartita->SetTimer_active(false);
}

// ---------------------------------------------------------------------------
// New, open, load

void TCNGameDocument::NuovaPartita(const QFont* font) {
    ChiudiPartita();
    const int choice = SelectOption(OPZIONI_PARTITA(), font, TITOLO_OPZIONI_PARTITA(), 0, 0);
    if (choice < 0)
        return;
    FPartita = CreateCNObject<TCNGame>();
    try {
        FPartita->SetDoubleTeam(choice == 1);
        FPartita->Team()->SetNumber_Color(0xFFFFFF);
        FPartita->Opponents()->SetNumber_Color(0xFFFFFF);

        TFileDialogRequest request;
        request.Kind = TFileDialogKind::Save;
        request.Title = NUOVA_PARTITA();
        request.Filter = DIALOG_FILTER();
        request.DefaultExt = QStringLiteral("cngame");
        request.InitialDir = WorkingFolder();
        request.OverwritePrompt = true;
        const std::optional<QString> fileName = Dialogs().FileDialog(request);
        if (!fileName) {
            ClearPartita();
            return;
        }
        FGameLock = LockGameFile(*fileName);
        SetNomeFile(*fileName);
        SavePartita(FPartita.get(), NomeFile());
        GetCNRegistry()->SetDefaultWorkingPath(QFileInfo(*fileName).absolutePath() +
                                               QLatin1Char('/'));
        if (EditGame && !EditGame(FPartita.get(), NomeFile())) {
            // The file written above stays; no game is open.
            ClearPartita();
            return;
        }
    } catch (...) {
        // A write that failed (a full disk) or the editor that raised: the
        // copy beside the file stays, holding what the editor's ticks saved of
        // the new game, or an earlier session's changes to the file it was to
        // replace. Let go without the file's name, so that it is not removed.
        SetNomeFile(QString());
        ClearPartita();
        throw;
    }
    try {
        SavePartita(FPartita.get(), NomeFile());
    } catch (...) {
        // What the editor's OK took in is held by this game alone (the copy
        // may be older): it stays open under its name, unsaved, so that the
        // user can make room and save, or save it elsewhere.
        FPartita->SetIsChanged(true);
        AnnounceModified();
        emit GameOpened();
        throw;
    }
    emit GameOpened();
}

void TCNGameDocument::ApriPartita(const QString& fileName) {
    ChiudiPartita();
    CaricaPartita(fileName);
    TCNRegistry* registry = GetCNRegistry();
    registry->SetDefaultWorkingPath(QFileInfo(fileName).absolutePath() + QLatin1Char('/'));
    registry->AddHistoryFile(fileName, FMaxRecentGames);
    emit RecentGamesChanged();
}

void TCNGameDocument::LoadGameFile(TCNGame* game, const QString& fileName) {
    try {
        try {
            game->LoadFromFile(fileName);
        } catch (const Exception& xmlError) {
            // Not XML: an older binary game file. When that fails too, the
            // error of the form the file has is the one that explains.
            try {
                game->LoadFromBinaryFile(fileName);
            } catch (const Exception&) {
                switch (GameFileForm(fileName)) {
                case TGameFileForm::Binary:
                    throw;
                case TGameFileForm::Xml:
                case TGameFileForm::Unreadable:
                    throw Exception(xmlError.Message());
                case TGameFileForm::Other:
                    // What the readers make of foreign bytes explains nothing.
                    throw Exception(
                        Format(FILE_NON_PARTITA(), {QDir::toNativeSeparators(fileName)}));
                }
                throw;
            }
        }
        game->CreateEventTypes();
        game->CreateShootTypes();
    } catch (const Exception& e) {
        // The file named, whatever the reader said.
        if (e.Message().contains(QFileInfo(fileName).fileName()))
            throw;
        throw Exception(QDir::toNativeSeparators(fileName) + QStringLiteral(": ") + e.Message());
    }
}

void TCNGameDocument::CaricaPartita(const QString& fileName) {
    const THourglass cursor;
    if (FPartita)
        ClearPartita();
    try {
        // Before the copy is offered: another instance may be writing it.
        FGameLock = LockGameFile(fileName);
        FPartita = CreateCNObject<TCNGame>();
        const QString copy = AutoSaveFileName(fileName);
        if (QFileInfo::exists(copy) && ShowMessageDlg(RECUPERO_PARTITA_SALVATA_AUTO(), mtWarning,
                                                      mbYesNo, HelpContextRecovery) == mrYes) {
            LoadGameFile(FPartita.get(), copy);
            if (FPartita->Timer_active()) {
                try {
                    FPartita->SetTimer_active(false);
                } catch (const Exception&) {
                    SetTimerActiveRaw(FPartita.get(), false);
                }
            }
            // The copy stays until the next tick replaces it or the game is
            // closed: a second crash before then still finds what was rescued.
            FPartita->SetIsChanged(true);
        } else {
            LoadGameFile(FPartita.get(), fileName);
            // Saved with its clock running, the game opens with it stopped: no
            // second went by while it was closed. Only the state is cleared,
            // the file's events stay as they were.
            SetTimerActiveRaw(FPartita.get(), false);
            FPartita->Unchanged();
        }
        EnsureQuarters(FPartita.get(), fileName);
    } catch (...) {
        ClearPartita();
        throw;
    }
    SetNomeFile(fileName);
    AnnounceModified();
    // No lock file could be made beside it: no save will work there either.
    if (FGameLock->State() == TFileLock::TState::Unlocked)
        ShowMessageDlg(Format(CARTELLA_NON_SCRIVIBILE(), {QDir::toNativeSeparators(fileName)}),
                       mtWarning, TMsgDlgButtons{mbOK}, 0);
    // Marked read-only: Save will refuse it, so the user knows before scoring.
    else if (!CanReplaceFile(fileName))
        ShowMessageDlg(Format(PARTITA_SOLA_LETTURA(), {QDir::toNativeSeparators(fileName)}),
                       mtWarning, TMsgDlgButtons{mbOK}, 0);
    QString message;
    TContext context = cxGame;
    FPartita->CheckGameReady(message, context, true);
    // The user completes the game before it is shown, told what to mend.
    if (!message.isEmpty()) {
        ShowMessageDlg(message, mtWarning, TMsgDlgButtons{mbOK}, 0);
        if (EditGame)
            EditGame(FPartita.get(), NomeFile());
    }
    // Still without a quarter (its length could not be mended): nothing could be scored.
    if (FPartita->QuartersCount() == 0) {
        // Let go without its file's name: an auto-save copy beside it stays.
        SetNomeFile(QString());
        ClearPartita();
        throw Exception(Format(PARTITA_SENZA_TEMPI(), {QDir::toNativeSeparators(fileName)}));
    }
    emit GameOpened();
}

// ---------------------------------------------------------------------------
// Save and close

void TCNGameDocument::SavePartita(TCNGame* partita, const QString& fileName) {
    // A file with no write permission is kept, as the exports keep theirs:
    // the atomic write's rename would replace it all the same.
    if (QFileInfo(fileName).isFile() && !CanReplaceFile(fileName))
        throw Exception(Format(SALVA_SOLA_LETTURA(), {QDir::toNativeSeparators(fileName)}));
    partita->Team()->RecalcTotals();
    partita->Opponents()->RecalcTotals();
    partita->SaveToFile(fileName);
    if (!fileName.isEmpty() && fileName == NomeFile()) {
        partita->Unchanged();
        // The file now holds more than its copy: a crash must not offer the older game.
        DeleteAutoSaveCopy(fileName);
        AnnounceModified();
    }
}

void TCNGameDocument::Salva() {
    if (FPartita)
        SavePartita(FPartita.get(), NomeFile());
}

void TCNGameDocument::SalvaCome() {
    if (!FPartita)
        return;
    StopClock();
    TFileDialogRequest request;
    request.Kind = TFileDialogKind::Save;
    request.Filter = DIALOG_FILTER();
    request.DefaultExt = QStringLiteral("cngame");
    request.InitialDir =
        NomeFile().isEmpty() ? WorkingFolder() : QFileInfo(NomeFile()).absolutePath();
    request.FileName = QFileInfo(NomeFile()).fileName();
    request.OverwritePrompt = true;
    const std::optional<QString> fileName = Dialogs().FileDialog(request);
    if (!fileName)
        return;
    const TAutoSavePause pause = PauseAutoSave();
    const QString oldName = NomeFile();
    const QString oldId = FPartita->Id();
    // The new file is held before it is written; the old one once it is.
    std::unique_ptr<TFileLock> oldLock;
    if (*fileName != oldName)
        oldLock = std::exchange(FGameLock, LockGameFile(*fileName));
    // The new file carries the new Id; the game keeps its name and Id until
    // that file is written.
    FPartita->SetId(QFileInfo(*fileName).fileName());
    try {
        SavePartita(FPartita.get(), *fileName);
    } catch (...) {
        FPartita->SetId(oldId);
        FPartita->SetIsChanged(true);
        if (oldLock)
            FGameLock = std::move(oldLock);
        throw;
    }
    SetNomeFile(*fileName);
    FPartita->Unchanged();
    if (oldName != *fileName)
        DeleteAutoSaveCopy(oldName);
    DeleteAutoSaveCopy(*fileName);
    AnnounceModified();
}

bool TCNGameDocument::QuerySavePartita() {
    if (!FPartita || !FPartita->IsChanged())
        return true;
    // The clock runs on while the question is up: a cancel leaves the game as it was.
    switch (ShowMessageDlg(CONFERMA_SALVATAGGIO(), mtWarning, mbYesNoCancel, 0)) {
    case mrYes:
        StopClock();
        SavePartita(FPartita.get(), NomeFile());
        return true;
    case mrNo:
        StopClock();
        return true;
    default:
        return false;
    }
}

void TCNGameDocument::ChiudiPartita() {
    if (!FPartita)
        return;
    if (!QuerySavePartita())
        Abort();
    ClearPartita();
}

bool TCNGameDocument::CloseQuery() {
    StopSaveThread();
    // Kept open (a cancel, or a save that failed): auto-save goes on, or the
    // game would be unprotected until the next start.
    TScopeExit restart([this] { StartSaveThread(); });
    if (!QuerySavePartita())
        return false;
    restart.Dismiss();
    ClearPartita();
    return true;
}

bool TCNGameDocument::ResetPartita() {
    if (!FPartita)
        return false;
    if (ShowMessageDlg(CONFERMA_AZZERAMENTO(), mtWarning,
                       TMsgDlgButtons{mbYes, mbNo, mbCancel, mbHelp}, HelpContextReset) != mrYes)
        return false;
    FPartita->ResetGame();
    AnnounceModified();
    return true;
}

// ---------------------------------------------------------------------------
// Recent games

QStringList TCNGameDocument::RecentGames() const {
    return GetCNRegistry()->HistoryFiles().ToQStringList();
}

// ---------------------------------------------------------------------------
// Auto-save

TCNGameDocument::TAutoSavePause::TAutoSavePause(TCNTimedThread* thread) : FThread(thread) {
    if (FThread)
        FThread->Suspend();
}

TCNGameDocument::TAutoSavePause::~TAutoSavePause() {
    if (FThread)
        FThread->Resume();
}

TCNGameDocument::TEditingScope::TEditingScope(TCNGameDocument* document, TCNGame* game)
    : FDocument(document), FPrevious(document->FEditedGame) {
    FDocument->FEditedGame = game;
}

TCNGameDocument::TEditingScope::~TEditingScope() {
    FDocument->FEditedGame = FPrevious;
    try {
        FDocument->SettleEditedCopy(FAccepted);
    } catch (...) {
        // Nothing leaves a destructor; the next tick writes the copy again.
    }
}

void TCNGameDocument::SettleEditedCopy(bool accepted) {
    if (FEditedGame || !std::exchange(FCopyHoldsEditedGame, false))
        return;
    const QString fileName = NomeFile();
    if (fileName.isEmpty())
        return;
    const bool unsaved = FPartita && FPartita->IsChanged();
    if (unsaved && WriteAutoSaveCopy(FPartita.get()))
        return;
    // Not written again (a full disk): the copy holds the accepted edit, which
    // now sits unsaved in the open game; without it a crash would lose it.
    if (unsaved && accepted)
        return;
    DeleteAutoSaveCopy(fileName);
}

void TCNGameDocument::StartSaveThread() {
    if (FSaveThread || GetCNConfig()->AttivaSalvaAuto() == 0)
        return;
    // It frees itself when it ends; OnTerminate forgets it.
    auto* thread = new TCNTimedThread(GetCNConfig()->IntervalloSalvaAuto());
    thread->setObjectName(QStringLiteral("FSaveThread"));
    thread->OnTimer = [this](TCNTimedThread*) { SaveThreadTimer(); };
    thread->OnTerminate = [this](TCNTimedThread* sender) {
        if (FSaveThread == sender)
            FSaveThread = nullptr;
    };
    FSaveThread = thread;
    thread->Resume();
}

void TCNGameDocument::StopSaveThread() {
    if (!FSaveThread)
        return;
    FSaveThread->OnTimer = nullptr;
    FSaveThread->Terminate();
    while (FSaveThread) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        if (FSaveThread)
            QThread::msleep(2);
    }
}

void TCNGameDocument::SaveThreadTimer() {
    if (FAutoSaveInProgress)
        return;
    FAutoSaveInProgress = true;
    const TScopeExit done([this] {
        FAutoSaveInProgress = false;
        AnnounceModified();
    });
    const QString fileName = NomeFile();
    if (fileName.isEmpty())
        return;
    TCNGame* game = nullptr;
    if (FPartita && FPartita->IsChanged())
        game = FPartita.get();
    else if (FEditedGame && FEditedGame->IsChanged())
        game = FEditedGame;
    if (!game)
        return;
    if (WriteAutoSaveCopy(game))
        FCopyHoldsEditedGame = game != FPartita.get();
}

bool TCNGameDocument::WriteAutoSaveCopy(TCNGame* game) {
    // The copy never stands for the file: the game stays changed on every way out.
    const TScopeExit stillChanged([game] { game->SetIsChanged(true); });
    const QString copy = AutoSaveFileName(NomeFile());
    try {
        SavePartita(game, copy);
        FAutoSaveFailureReported = false;
        return true;
    } catch (const Exception& e) {
        // Once, not at every tick; the ticks go on trying.
        if (FAutoSaveFailureReported)
            return false;
        FAutoSaveFailureReported = true;
        const QString text =
            e.Message().contains(QFileInfo(copy).fileName())
                ? e.Message()
                : QDir::toNativeSeparators(copy) + QStringLiteral(": ") + e.Message();
        emit AutoSaveFailed(text);
        return false;
    }
}
