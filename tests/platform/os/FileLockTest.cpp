#include "platform/os/FileLock.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>

#include <functional>
#include <optional>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

using TState = TFileLock::TState;
using TStep = TFileLock::TStep;

// The id of a process that has ended.
qint64 EndedProcessId() {
    QProcess process;
    process.start(QStringLiteral("true"), {});
    process.waitForFinished();
    return process.processId() ? process.processId() : 999999;
}

void WriteFile(const QString& name, const QByteArray& contents) {
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(contents);
}

// Dates the file back far enough that no maker can still be busy with it.
void Age(const QString& name) {
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(-3600),
                                 QFileDevice::FileModificationTime));
}

// What a lock file of a process that crashed holds.
QByteArray StaleContents() {
    return QByteArray::number(EndedProcessId()) + '\n' +
           QCoreApplication::applicationName().toUtf8() + '\n' +
           QSysInfo::machineHostName().toUtf8() + '\n';
}

ino_t Inode(const QString& name) {
    struct stat st;
    return ::lstat(QFile::encodeName(name).constData(), &st) == 0 ? st.st_ino : 0;
}

// Runs what another process would do at one step of the lock being made,
// once (the other's own steps pass); a step's errno as the file system's.
class TStepScope {
public:
    TStepScope(TStep at, std::function<void()> other, int error = 0) {
        TFileLock::SetHookForTests([this, at, other = std::move(other), error](TStep step) {
            if (step == TStep::Publish && error)
                return error;
            if (step == at && !FDone) {
                FDone = true;
                other();
            }
            return 0;
        });
    }
    ~TStepScope() { TFileLock::SetHookForTests({}); }
    TStepScope(const TStepScope&) = delete;
    TStepScope& operator=(const TStepScope&) = delete;
    bool Done() const { return FDone; }

private:
    bool FDone = false;
};

TEST(FileLock, HeldUntilLetGoAndRefusedMeanwhile) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath("game.cngame");
    const QString lock = dir.filePath("game.cngame.lock");
    EXPECT_EQ(TFileLock::LockFileName(file), lock);
    {
        TFileLock held(file);
        EXPECT_EQ(held.State(), TState::Held);
        EXPECT_TRUE(QFileInfo::exists(lock));
        // However old the lock file gets, a live holder keeps it.
        Age(lock);
        TFileLock second(file);
        EXPECT_EQ(second.State(), TState::Elsewhere);
        EXPECT_EQ(second.HolderPid(), QCoreApplication::applicationPid());
    }
    EXPECT_FALSE(QFileInfo::exists(lock));
    // Nothing else is left in the folder.
    EXPECT_TRUE(QDir(dir.path())
                    .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)
                    .isEmpty());
    EXPECT_EQ(TFileLock(file).State(), TState::Held);
}

// A holder that crashed (its process is gone) leaves a lock file that no longer counts.
TEST(FileLock, TheLockOfAnEndedProcessIsTakenOver) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath("game.cngame");
    WriteFile(TFileLock::LockFileName(file), StaleContents());
    TFileLock lock(file);
    EXPECT_EQ(lock.State(), TState::Held);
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
        WriteFile(lockName, c.contents);
        Age(lockName);
        {
            // Held open and locked, as a live holder that has not written its name yet.
            const int fd = ::open(QFile::encodeName(lockName).constData(), O_RDONLY);
            ASSERT_GE(fd, 0);
            ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
            TFileLock refused(file);
            EXPECT_EQ(refused.State(), TState::Elsewhere);
            EXPECT_EQ(refused.HolderPid(), 0);
            EXPECT_TRUE(QFileInfo::exists(lockName));
            ::close(fd);
        }
        {
            TFileLock lock(file);
            EXPECT_EQ(lock.State(), TState::Held);
            EXPECT_EQ(lock.HolderPid(), 0);
            EXPECT_EQ(TFileLock(file).State(), TState::Elsewhere);
        }
        EXPECT_FALSE(QFileInfo::exists(lockName));
    }
}

// A program that makes its lock file at the name and locks it a moment later
// leaves it empty and unlocked in between: a second one arriving then leaves
// it alone instead of taking it from under its maker.
TEST(FileLock, AnEmptyLockFileJustMadeIsLeftToItsMaker) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath("game.cngame");
    const QString lockName = TFileLock::LockFileName(file);
    WriteFile(lockName, QByteArray());
    {
        TFileLock second(file);
        EXPECT_EQ(second.State(), TState::Elsewhere);
        EXPECT_EQ(second.HolderPid(), 0);
    }
    EXPECT_TRUE(QFileInfo::exists(lockName));
    EXPECT_EQ(QFileInfo(lockName).size(), 0);
}

// Two programs making the lock at once: whichever takes the name holds the
// file, the other is refused and, when it lets go, leaves the holder's lock
// file where it is. The steps of each are interleaved as the race has them.
TEST(FileLock, TwoMakersAtOnceGiveOneHolder) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath("game.cngame");
    const QString lockName = TFileLock::LockFileName(file);
    const struct {
        const char* name;
        TStep at;
        int error; // the file system's answer to a hard link
        bool aged; // the first one's file dated back while it is made
        bool firstHolds;
    } cases[] = {
        // The second comes while the first's lock file waits for its name.
        {"linked", TStep::Publish, 0, false, false},
        // No hard links: the first's file is at the name, empty, unlocked.
        {"in place", TStep::Created, EPERM, false, true},
        // The same, the file looking old (a clock set back): the second takes
        // it over and the first, finding another file at the name once it
        // has its lock, gives way.
        {"in place, aged", TStep::Created, EPERM, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<TFileLock> second;
        {
            std::optional<TFileLock> first;
            {
                const TStepScope race(
                    c.at,
                    [&] {
                        if (c.aged)
                            Age(lockName);
                        second.emplace(file);
                    },
                    c.error);
                first.emplace(file);
                ASSERT_TRUE(race.Done());
            }
            ASSERT_TRUE(second);
            EXPECT_EQ(first->State() == TState::Held, c.firstHolds);
            EXPECT_EQ(second->State() == TState::Held, !c.firstHolds);
            EXPECT_NE(first->State(), second->State());
            const TFileLock& refused = c.firstHolds ? *second : *first;
            EXPECT_EQ(refused.State(), TState::Elsewhere);
            if (!c.firstHolds) {
                EXPECT_EQ(first->HolderPid(), QCoreApplication::applicationPid());
                // The refused one lets go: the holder's lock file stays.
                first.reset();
                EXPECT_TRUE(QFileInfo::exists(lockName));
                EXPECT_EQ(TFileLock(file).State(), TState::Elsewhere);
            }
        }
        second.reset();
        EXPECT_FALSE(QFileInfo::exists(lockName));
        EXPECT_TRUE(QDir(dir.path())
                        .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)
                        .isEmpty());
    }
}

// Two programs finding a stale lock file at once: one takes it over, the
// other sees the file it looked at go and finds the new holder's.
TEST(FileLock, TwoTakersOfAStaleLockGiveOneHolder) {
    const struct {
        const char* name;
        TStep at;
    } cases[] = {
        // The second has the stale file open when the first takes it over.
        {"opened", TStep::Inspect},
        // The second comes while the first holds the stale file to remove it.
        {"removing", TStep::TakeOver},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString file = dir.filePath("game.cngame");
        const QString lockName = TFileLock::LockFileName(file);
        WriteFile(lockName, StaleContents());
        std::optional<TFileLock> other;
        std::optional<TFileLock> lock;
        {
            const TStepScope race(c.at, [&] { other.emplace(file); });
            lock.emplace(file);
            ASSERT_TRUE(race.Done());
        }
        ASSERT_TRUE(other);
        // At Inspect the other one came first and took the file; at TakeOver it came second.
        TFileLock& holder = c.at == TStep::Inspect ? *other : *lock;
        TFileLock& refused = c.at == TStep::Inspect ? *lock : *other;
        EXPECT_EQ(holder.State(), TState::Held);
        EXPECT_EQ(refused.State(), TState::Elsewhere);
        const ino_t held = Inode(lockName);
        (c.at == TStep::Inspect ? lock : other).reset();
        EXPECT_EQ(Inode(lockName), held);
        EXPECT_EQ(TFileLock(file).State(), TState::Elsewhere);
    }
}

// Letting go removes the lock file only while it is the one made here.
TEST(FileLock, LettingGoLeavesAnotherLockFileAtTheName) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath("game.cngame");
    const QString lockName = TFileLock::LockFileName(file);
    {
        TFileLock lock(file);
        ASSERT_EQ(lock.State(), TState::Held);
        ASSERT_TRUE(QFile::remove(lockName));
        WriteFile(lockName, "other\n");
    }
    EXPECT_TRUE(QFileInfo::exists(lockName));
}

// A game file name of up to 255 bytes gets a lock file name that fits the
// file systems' 255 bytes: the usual one while it fits, else the name cut and
// marked by its hash, which keeps two such names apart.
TEST(FileLock, LongFileNamesGetALockNameThatFits) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto named = [&dir](const QString& base) { return dir.filePath(base); };
    const struct {
        const char* name;
        QString base;
        bool usual;
    } cases[] = {
        {"250 bytes", QString(243, u'a') + ".cngame", true},
        {"251 bytes", QString(244, u'a') + ".cngame", false},
        {"255 bytes", QString(248, u'a') + ".cngame", false},
        // Two-byte letters, the cut falling inside one.
        {"two-byte letters", "bb" + QString(121, QChar(0xE8)) + ".cngame", false},
        {"four-byte letters",
         QString::fromUtf8(QByteArray("\xF0\x9F\x8F\x80").repeated(61)) + ".cngame", false},
    };
    QStringList locks;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = named(c.base);
        ASSERT_LE(QFile::encodeName(c.base).size(), 255);
        const QString lockName = TFileLock::LockFileName(file);
        const QString lockBase = QFileInfo(lockName).fileName();
        EXPECT_EQ(QFileInfo(lockName).absolutePath(), QFileInfo(file).absolutePath());
        EXPECT_LE(QFile::encodeName(lockBase).size(), 255);
        EXPECT_TRUE(lockBase.endsWith(".lock"));
        if (c.usual)
            EXPECT_EQ(lockName, file + ".lock");
        else
            EXPECT_NE(lockName, file + ".lock");
        // Whole letters only.
        EXPECT_EQ(QString::fromUtf8(QFile::encodeName(lockBase)), lockBase);
        EXPECT_FALSE(locks.contains(lockName));
        locks << lockName;
        {
            TFileLock lock(file);
            EXPECT_EQ(lock.State(), TState::Held);
            EXPECT_TRUE(QFileInfo::exists(lockName));
            EXPECT_EQ(TFileLock(file).State(), TState::Elsewhere);
        }
        EXPECT_FALSE(QFileInfo::exists(lockName));
    }
    // Two long names alike up to the cut.
    EXPECT_NE(TFileLock::LockFileName(named(QString(247, u'a') + "1.cngame")),
              TFileLock::LockFileName(named(QString(247, u'a') + "2.cngame")));
}

// Something that is no lock file at the lock file's name is never followed,
// taken or removed, and says what it is.
TEST(FileLock, AFolderOrALinkAtTheLockNameIsNamedNotTaken) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath("game.cngame");
    const QString lockName = TFileLock::LockFileName(file);
    const QString target = dir.filePath("target");
    const struct {
        const char* name;
        std::function<bool()> make;
        TFileLock::TObstacle obstacle;
    } cases[] = {
        {"folder", [&] { return QDir().mkdir(lockName); }, TFileLock::TObstacle::Folder},
        {"dangling link", [&] { return QFile::link(target, lockName); },
         TFileLock::TObstacle::Link},
        {"link to a file",
         [&] {
             WriteFile(target, "kept");
             return QFile::link(target, lockName);
         },
         TFileLock::TObstacle::Link},
        {"pipe", [&] { return ::mkfifo(QFile::encodeName(lockName).constData(), 0600) == 0; },
         TFileLock::TObstacle::Other},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.make());
        const bool targetThere = QFileInfo::exists(target);
        {
            TFileLock lock(file);
            EXPECT_EQ(lock.State(), TState::Obstructed);
            EXPECT_EQ(lock.Obstacle(), c.obstacle);
        }
        EXPECT_TRUE(QFileInfo(lockName).isSymLink() || QFileInfo::exists(lockName));
        EXPECT_EQ(QFileInfo::exists(target), targetThere);
        if (targetThere) {
            QFile kept(target);
            ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
            EXPECT_EQ(kept.readAll(), "kept");
        }
        if (QFileInfo(lockName).isDir())
            QDir().rmdir(lockName);
        else
            ::unlink(QFile::encodeName(lockName).constData());
        QFile::remove(target);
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
    EXPECT_EQ(lock.State(), TState::Unlocked);
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// The access mode (O_RDONLY, O_WRONLY, O_RDWR) this process has the file open
// with; -1 when it has it open nowhere.
int OpenAccessMode(const QString& name) {
    const QString target = QFileInfo(name).canonicalFilePath();
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QString& fd : fds.entryList(QDir::System | QDir::Files | QDir::NoDotAndDotDot)) {
        if (QFileInfo(fds.filePath(fd)).symLinkTarget() != target)
            continue;
        QFile info(QStringLiteral("/proc/self/fdinfo/") + fd);
        if (!info.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray& line : info.readAll().split('\n'))
            if (line.startsWith("flags:"))
                return int(line.mid(6).trimmed().toInt(nullptr, 8) & O_ACCMODE);
    }
    return -1;
}

// Where the lock cannot be asked for (NFS refuses an exclusive lock on a
// file open only for reading, or has no lock service), the holder's line
// decides: only a process of this machine that no longer runs loses the file.
TEST(FileLock, WhereTheLockIsRefusedTheHolderLineDecides) {
    const QByteArray host = QSysInfo::machineHostName().toUtf8();
    const QByteArray app = QCoreApplication::applicationName().toUtf8();
    const QByteArray ended = QByteArray::number(EndedProcessId());
    const QByteArray live = QByteArray::number(QCoreApplication::applicationPid());
    const struct {
        const char* name;
        QByteArray contents;
        int error; // the lock's answer
        bool takenOver;
    } cases[] = {
        {"ended here, no lock service", ended + '\n' + app + '\n' + host + '\n', ENOLCK, true},
        {"ended here, not open for writing", ended + '\n' + app + '\n' + host + '\n', EBADF, true},
        {"running here", live + '\n' + app + '\n' + host + '\n', ENOLCK, false},
        {"ended on another machine", ended + '\n' + app + "\nelsewhere.example\n", ENOLCK, false},
        {"naming no holder", QByteArray("garbled"), ENOLCK, false},
        {"ended here, but locked", ended + '\n' + app + '\n' + host + '\n', EWOULDBLOCK, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString file = dir.filePath("game.cngame");
        const QString lockName = TFileLock::LockFileName(file);
        WriteFile(lockName, c.contents);
        Age(lockName);
        int mode = -1;
        TFileLock::SetHookForTests([&](TStep step) {
            if (step != TStep::Inspect)
                return 0;
            mode = OpenAccessMode(lockName);
            return c.error;
        });
        const TFileLock lock(file);
        TFileLock::SetHookForTests({});
        // A lock file this user may write is open for writing when its lock is asked for.
        EXPECT_EQ(mode, O_RDWR);
        EXPECT_EQ(lock.State() == TState::Held, c.takenOver) << int(lock.State());
        if (!c.takenOver) {
            EXPECT_EQ(lock.State(), TState::Elsewhere);
        }
    }
}

// A lock attempt killed between making its file under a passing name and
// linking it leaves that file; the next attempt in the folder removes it
// once its maker has ended, and nothing of a running one or of another user.
TEST(FileLock, APassingFileOfAnEndedAttemptGoesAtTheNextAttempt) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath("game.cngame");
    const auto passing = [&](const QByteArray& pid) {
        return dir.filePath(QStringLiteral(".courtnote-%1-lock-0123abcd").arg(QString(pid)));
    };
    const QString stale = passing(QByteArray::number(EndedProcessId()));
    const QString running = passing(QByteArray::number(QCoreApplication::applicationPid()));
    WriteFile(stale, StaleContents());
    WriteFile(running, QByteArray());
    // The file made under a passing name carries this process's id.
    QStringList seen;
    TFileLock::SetHookForTests([&](TStep step) {
        if (step == TStep::Publish)
            seen = QDir(dir.path())
                       .entryList({QStringLiteral(".courtnote-%1-lock-*")
                                       .arg(QCoreApplication::applicationPid())},
                                  QDir::Files | QDir::Hidden);
        return 0;
    });
    {
        const TFileLock lock(file);
        TFileLock::SetHookForTests({});
        EXPECT_EQ(lock.State(), TState::Held);
    }
    EXPECT_EQ(seen.size(), 2) << seen.join(' ').toStdString(); // its own and the one kept
    EXPECT_FALSE(QFileInfo::exists(stale));
    EXPECT_TRUE(QFileInfo::exists(running));
    if (::geteuid() == 0) {
        WriteFile(stale, StaleContents());
        ASSERT_EQ(::chown(QFile::encodeName(stale).constData(), 65534, gid_t(-1)), 0);
        const TFileLock lock(file);
        EXPECT_TRUE(QFileInfo::exists(stale));
    }
}

} // namespace
