#pragma once

// An exclusive hold on a file among the running programs of this machine: a
// lock file beside it ("<file>.lock", its name shortened when that would be
// too long) names the holder's process, and the holder keeps a lock (flock)
// on it for as long as it holds the file. A process that ends, even by a
// crash, loses that lock, and the next taker takes its lock file over; a live
// holder keeps it however long it holds the file.
//
// A lock file takes its name only once it is locked and names its holder (a
// hard link of a file made under a passing name), so whoever finds one at the
// name can tell a live holder from a stale file at once. Where the file
// system has no hard links it is made at its name and locked right after: an
// empty one nobody locks counts as held for a few seconds, as its maker may
// be about to lock it. Where the file system refuses the lock (NFS without
// its lock service), a lock file naming a process of this machine that no
// longer runs is taken over.
//
// The file under a passing name (".courtnote-<pid>-lock-…", beside the lock
// file, as the hard link needs the same file system) is left only by a
// process killed while it made it; the next lock attempt in that folder
// removes it once that process has ended.

#include <QString>

#include <functional>

#include <sys/stat.h>

class TFileLock {
public:
    enum class TState {
        Held,       // this process holds the file
        Elsewhere,  // another running process holds it
        Unlocked,   // no lock file can be made there (a read-only folder): nothing is held
        Obstructed, // something that is no lock file (a folder, a link) has the lock file's name
    };
    // What has the lock file's name when Obstructed.
    enum class TObstacle { None, Folder, Link, Other };

    // Tries once, without waiting.
    explicit TFileLock(const QString& fileName);
    // Gives the file back: the lock file goes, when it is still the one made here.
    ~TFileLock();
    TFileLock(const TFileLock&) = delete;
    TFileLock& operator=(const TFileLock&) = delete;

    const QString& FileName() const { return FFileName; }
    TState State() const { return FState; }
    // The process that holds the file elsewhere (0 when unknown or not elsewhere).
    qint64 HolderPid() const { return FHolderPid; }
    TObstacle Obstacle() const { return FObstacle; }

    // The lock file's name: the file's name with ".lock", or, when that would
    // pass the file systems' limit, the file's name cut and marked by a hash
    // of it (an unchanged name for every file whose lock name fits).
    static QString LockFileName(const QString& fileName);

    // The steps between which other processes may act, for tests to act there.
    enum class TStep {
        Publish,  // a lock file, locked and naming this process, is about to take the name
        Created,  // made at the name (no hard links there), not locked yet
        Inspect,  // a lock file found at the name is open, its lock not tried yet
        TakeOver, // a lock file nobody holds is about to be removed
    };
    // Called at each step; a non-zero errno makes the step fail with it
    // (Publish: as on a file system without hard links). Empty: none.
    using THook = std::function<int(TStep step)>;
    static void SetHookForTests(THook hook);

private:
    enum class TOutcome { Done, Retry };
    // The lock file being made under its passing name.
    struct TPending;

    QString FFileName;
    QString FLockName;
    int FFd = -1; // the lock file held, locked
    TState FState = TState::Unlocked;
    TObstacle FObstacle = TObstacle::None;
    qint64 FHolderPid = 0;

    TOutcome Publish(TPending& pending);
    TOutcome CreateInPlace();
    TOutcome Inspect(const struct stat& found);
};
