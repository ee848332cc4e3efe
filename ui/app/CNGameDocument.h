#pragma once

// The open game as a document: the game and its file (NomeFile, kept in the
// program settings), how a game is made, opened with the recovery of its
// auto-save copy, saved, saved under another name, closed with the save
// question and let go; the auto-save thread that keeps a copy of the changed
// game beside its file; the recent games. It is no window: it asks its
// questions through the dialog service and announces what changed, and the
// main window (and whatever else shows the game) follows.
//
// Every write is atomic: a failed save leaves the old file as it was and the
// game changed.

#include "model/CNTimedThread.h"
#include "model/MScoring.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QFont;

class TFileLock;

class TCNGameDocument : public QObject {
    Q_OBJECT
public:
    explicit TCNGameDocument(QObject* parent = nullptr);
    // Stops the auto-save thread and lets the game go, unannounced.
    ~TCNGameDocument() override;

    // The open game (none when no game is open).
    TCNGame* Partita() const { return FPartita.get(); }
    // The open game's file name, kept in the program settings.
    QString NomeFile() const;
    void SetNomeFile(const QString& value);
    // Whether the open game holds what its file does not.
    bool IsModified() const;

    // Takes a game made elsewhere as the open one, with its file; the old one
    // goes. Not announced as opened: the caller shows it.
    void SetPartita(TInstantRef<TCNGame> game, const QString& fileName);
    // Forgets the open game: its auto-save copy goes, then the game.
    void ClearPartita();

    // The game editor on a game and its file, true on OK (the main window
    // installs it); without one a new game is taken as made.
    std::function<bool(TCNGame* partita, const QString& fileName)> EditGame;

    // A new game: its type (the option dialog in font), its file, then the
    // game editor; nothing stays open when a step up to the editor is
    // cancelled or fails. A save after the editor's OK that fails raises with
    // the game open under its name, changed.
    void NuovaPartita(const QFont* font);
    // Closes the open game, then loads the file and remembers it in the
    // recent games and as the working folder.
    void ApriPartita(const QString& fileName);
    // Loads a game file as the open game, offering its auto-save copy first;
    // a game that is not ready goes to the editor. A file that loads in
    // neither form leaves no game and raises, naming it.
    void CaricaPartita(const QString& fileName);
    // Saves a game; a save to the open game's own file marks it unchanged and
    // deletes that file's auto-save copy, now older than the file.
    void SavePartita(TCNGame* partita, const QString& fileName);
    // The open game to its own file.
    void Salva();
    // The open game under a name the user chooses (a running clock stops
    // first); the new file is written before name, Id and copy move.
    void SalvaCome();
    // Asks to save a changed game; false only when the user cancels.
    bool QuerySavePartita();
    // Closes the open game after QuerySavePartita; a cancel aborts silently.
    void ChiudiPartita();
    // The program is closing: the game is saved or let go first; a cancel
    // (false) or a save that fails (raises) keeps the game and auto-save.
    bool CloseQuery();
    // Asks, then resets the open game; true when it was reset.
    bool ResetPartita();
    // Switches a running clock off.
    void StopClock();

    // The recent games, newest first, as the settings keep them.
    QStringList RecentGames() const;
    // How many the list keeps.
    int MaxRecentGames() const { return FMaxRecentGames; }
    void SetMaxRecentGames(int value) { FMaxRecentGames = value; }

    // The folder the file dialogs start in.
    QString WorkingFolder() const;
    // The folder the sample files are extracted into at the first start.
    static QString SamplesFolder();
    static QString AutoSaveFileName(const QString& fileName);
    // Reads a game file: XML, else binary; the error of the file's own form
    // names the file.
    static void LoadGameFile(TCNGame* game, const QString& fileName);

    // The auto-save protocol: one tick writes the changed game (or the game
    // being edited) to the copy; the thread runs while the setting is on.
    void SaveThreadTimer();
    void StartSaveThread();
    void StopSaveThread();
    TCNTimedThread* SaveThread() const { return FSaveThread.data(); }
    // Holds the auto-save ticks for its lifetime (while a dialog works on the
    // game); does nothing without a thread.
    class TAutoSavePause {
    public:
        explicit TAutoSavePause(TCNTimedThread* thread);
        ~TAutoSavePause();
        TAutoSavePause(const TAutoSavePause&) = delete;
        TAutoSavePause& operator=(const TAutoSavePause&) = delete;

    private:
        QPointer<TCNTimedThread> FThread;
    };
    [[nodiscard]] TAutoSavePause PauseAutoSave() { return TAutoSavePause(SaveThread()); }

    // The game in the editor, whose changes the tick saves while the open
    // game has none; for the lifetime of the scope. When the scope ends (the
    // editor saved into the open game, or its changes were dropped) a copy
    // the tick wrote of the edited game is written again from the open game,
    // or removed when that has no unsaved change: a crash must never bring
    // back what the editor discarded. A copy that cannot be written again
    // stays when the editor's changes were accepted into the open game and
    // are unsaved there: it is their only record on disk.
    class TEditingScope {
    public:
        TEditingScope(TCNGameDocument* document, TCNGame* game);
        ~TEditingScope();
        TEditingScope(const TEditingScope&) = delete;
        TEditingScope& operator=(const TEditingScope&) = delete;
        // The editor's changes went into the open game (its OK).
        void Accept() { FAccepted = true; }

    private:
        TCNGameDocument* FDocument;
        TCNGame* FPrevious;
        bool FAccepted = false;
    };
    [[nodiscard]] TEditingScope Editing(TCNGame* game) { return TEditingScope(this, game); }
    TCNGame* EditedGame() const { return FEditedGame; }

signals:
    // A game was made or opened and is ready to be shown.
    void GameOpened();
    // The open game is about to go: let go of what shows it.
    void GameClosing();
    // No game is open any more.
    void GameClosed();
    void FileNameChanged(const QString& fileName);
    // Announced after the document's own steps (open, save, close) and at
    // each auto-save tick, when it differs from what was last announced.
    void ModifiedChanged(bool modified);
    void RecentGamesChanged();
    // A tick could not write the copy: once, until a tick succeeds again.
    void AutoSaveFailed(const QString& message);

private:
    TInstantRef<TCNGame> FPartita;
    // The open game's file, held against other running instances.
    std::unique_ptr<TFileLock> FGameLock;
    QPointer<TCNTimedThread> FSaveThread;
    bool FAutoSaveInProgress = false;
    // An auto-save failure was reported; the next success re-arms the report.
    bool FAutoSaveFailureReported = false;
    TCNGame* FEditedGame = nullptr;
    int FMaxRecentGames = 10;
    bool FModifiedAnnounced = false;
    // The copy holds the edited game rather than the open one.
    bool FCopyHoldsEditedGame = false;

    void AnnounceModified();
    // Writes the game to the open game's copy; a failure is reported once
    // (AutoSaveFailed) and answered false.
    bool WriteAutoSaveCopy(TCNGame* game);
    // The copy as the open game now stands, after an edit ended; accepted:
    // the edit went into the open game.
    void SettleEditedCopy(bool accepted);
    static void DeleteAutoSaveCopy(const QString& fileName);
    // The hold on fileName; raises, naming it, when another running instance
    // holds it.
    static std::unique_ptr<TFileLock> LockGameFile(const QString& fileName);
};
