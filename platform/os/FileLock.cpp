#include "platform/os/FileLock.h"

#include <QFile>
#include <QLockFile>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// A lock file that names no holder (empty or garbled: a crash or a full disk
// while it was written) counts only while a running program still holds it
// open with its lock: a live holder keeps that from the moment it creates the
// file. Nobody holding it, it goes, so that the file can be taken.
bool RemoveOrphanLockFile(const QString& lockFileName) {
    const QByteArray name = QFile::encodeName(lockFileName);
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    const bool removed = free && ::unlink(name.constData()) == 0;
    ::close(fd);
    return removed;
}

} // namespace

TFileLock::TFileLock(const QString& fileName)
    : FFileName(fileName), FLock(std::make_unique<QLockFile>(LockFileName(fileName))) {
    // Only a holder that is gone makes a lock stale, never its age: a game
    // stays open for hours.
    FLock->setStaleLockTime(0);
    bool locked = FLock->tryLock(0);
    if (!locked && FLock->error() == QLockFile::LockFailedError) {
        QString host;
        QString application;
        if (!FLock->getLockInfo(&FHolderPid, &host, &application)) {
            FHolderPid = 0;
            if (RemoveOrphanLockFile(LockFileName(fileName)))
                locked = FLock->tryLock(0);
        }
    }
    if (locked) {
        FState = TState::Held;
        FHolderPid = 0;
        return;
    }
    if (FLock->error() == QLockFile::LockFailedError) {
        FState = TState::Elsewhere;
        QString host;
        QString application;
        if (!FLock->getLockInfo(&FHolderPid, &host, &application))
            FHolderPid = 0;
    }
    // Otherwise no lock file could be made; the file itself may still be read.
    FLock.reset();
}

TFileLock::~TFileLock() = default;

QString TFileLock::LockFileName(const QString& fileName) {
    return fileName + QStringLiteral(".lock");
}
