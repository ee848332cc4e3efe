#pragma once

// An exclusive hold on a file among the running programs of this machine: a
// lock file beside it ("<file>.lock") names the holder's process. A process
// that ends, even by a crash, leaves a lock file that no longer counts (the
// next taker sees its process gone and takes the file over); a live holder
// keeps it however long it holds the file.

#include <QString>

#include <memory>

class QLockFile;

class TFileLock {
public:
    enum class TState {
        Held,      // this process holds the file
        Elsewhere, // another running process holds it
        Unlocked,  // no lock file can be made there (a read-only folder): nothing is held
    };

    // Tries once, without waiting.
    explicit TFileLock(const QString& fileName);
    // Gives the file back (the lock file goes).
    ~TFileLock();
    TFileLock(const TFileLock&) = delete;
    TFileLock& operator=(const TFileLock&) = delete;

    const QString& FileName() const { return FFileName; }
    TState State() const { return FState; }
    // The process that holds the file elsewhere (0 when unknown or not elsewhere).
    qint64 HolderPid() const { return FHolderPid; }

    static QString LockFileName(const QString& fileName);

private:
    QString FFileName;
    std::unique_ptr<QLockFile> FLock;
    TState FState = TState::Unlocked;
    qint64 FHolderPid = 0;
};
