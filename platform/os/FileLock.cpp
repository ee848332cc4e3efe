#include "platform/os/FileLock.h"

#include <QLockFile>

TFileLock::TFileLock(const QString& fileName)
    : FFileName(fileName), FLock(std::make_unique<QLockFile>(LockFileName(fileName))) {
    // Only a holder that is gone makes a lock stale, never its age: a game
    // stays open for hours.
    FLock->setStaleLockTime(0);
    if (FLock->tryLock(0)) {
        FState = TState::Held;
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
    if (FState != TState::Held)
        FLock.reset();
}

TFileLock::~TFileLock() = default;

QString TFileLock::LockFileName(const QString& fileName) {
    return fileName + QStringLiteral(".lock");
}
