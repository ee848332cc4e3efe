#include "platform/os/FileLock.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// The id of a process that has ended.
qint64 EndedProcessId() {
    QProcess process;
    process.start(QStringLiteral("true"), {});
    process.waitForFinished();
    return process.processId() ? process.processId() : 999999;
}

TEST(FileLock, HeldUntilLetGoAndRefusedMeanwhile) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath("game.cngame");
    const QString lock = dir.filePath("game.cngame.lock");
    EXPECT_EQ(TFileLock::LockFileName(file), lock);
    {
        TFileLock held(file);
        EXPECT_EQ(held.State(), TFileLock::TState::Held);
        EXPECT_TRUE(QFileInfo::exists(lock));
        // However old the lock file gets, a live holder keeps it.
        QFile(lock).setFileTime(QDateTime::currentDateTime().addDays(-2),
                                QFileDevice::FileModificationTime);
        TFileLock second(file);
        EXPECT_EQ(second.State(), TFileLock::TState::Elsewhere);
        EXPECT_EQ(second.HolderPid(), QCoreApplication::applicationPid());
    }
    EXPECT_FALSE(QFileInfo::exists(lock));
    EXPECT_EQ(TFileLock(file).State(), TFileLock::TState::Held);
}

// A holder that crashed (its process is gone) leaves a lock file that no longer counts.
TEST(FileLock, TheLockOfAnEndedProcessIsTakenOver) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath("game.cngame");
    {
        QFile lock(TFileLock::LockFileName(file));
        ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
        lock.write(QByteArray::number(EndedProcessId()) + '\n' +
                   QCoreApplication::applicationName().toUtf8() + '\n' +
                   QSysInfo::machineHostName().toUtf8() + '\n');
    }
    TFileLock lock(file);
    EXPECT_EQ(lock.State(), TFileLock::TState::Held);
    EXPECT_EQ(lock.HolderPid(), 0);
}

// A crash or a full disk while the lock file was written leaves it empty or
// garbled: it names no holder, and nobody holds it, so it is taken over. One
// a running program holds (its lock on the file) still counts.
TEST(FileLock, ALockFileNamingNoHolderCountsOnlyWhileHeld) {
    const struct {
        const char* name;
        QByteArray contents;
    } cases[] = {
        {"empty", QByteArray()},
        {"garbled", QByteArray("\xC1\xA4\xA0\x01\n\xFF")},
        {"cut short", QByteArray("12")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString file = dir.filePath("game.cngame");
        const QString lockName = TFileLock::LockFileName(file);
        {
            QFile lock(lockName);
            ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
            lock.write(c.contents);
        }
        {
            // Held open and locked, as a live holder that has not written its name yet.
            const int fd = ::open(QFile::encodeName(lockName).constData(), O_RDONLY);
            ASSERT_GE(fd, 0);
            ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
            TFileLock refused(file);
            EXPECT_EQ(refused.State(), TFileLock::TState::Elsewhere);
            EXPECT_TRUE(QFileInfo::exists(lockName));
            ::close(fd);
        }
        {
            TFileLock lock(file);
            EXPECT_EQ(lock.State(), TFileLock::TState::Held);
            EXPECT_EQ(lock.HolderPid(), 0);
            EXPECT_EQ(TFileLock(file).State(), TFileLock::TState::Elsewhere);
        }
        EXPECT_FALSE(QFileInfo::exists(lockName));
    }
}

TEST(FileLock, AFolderWithoutRoomForALockLocksNothing) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner);
    const QString probe = dir.filePath("probe");
    if (QFile(probe).open(QIODevice::WriteOnly)) {
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        GTEST_SKIP() << "this user writes into read-only folders";
    }
    TFileLock lock(dir.filePath("game.cngame"));
    EXPECT_EQ(lock.State(), TFileLock::TState::Unlocked);
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

} // namespace
