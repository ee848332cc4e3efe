#include "platform/rtl/AtomicFile.h"
#include "platform/rtl/SysUtils.h"
#include "support/ProcessTesting.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

QByteArray ReadAll(const QString& name) {
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

class AtomicFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(FDir.isValid());
        FName = FDir.filePath("game.cng");
    }
    void TearDown() override { SetAtomicWriteFaultForTests({}); }

    // Only the target may be left in the folder: no temporary files and no
    // name of a replaced file.
    QStringList Entries() const {
        WaitForReplacedFilesForTests();
        return QDir(FDir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    }
    void WriteOld() {
        WriteFileAtomic(FName, FOld);
        ASSERT_EQ(ReadAll(FName), FOld);
    }

    QTemporaryDir FDir;
    QString FName;
    const QByteArray FOld = QByteArray("old game\r\n").repeated(100);
};

template <class E, class F> QString MessageOf(F f) {
    try {
        f();
    } catch (const E& e) {
        return e.Message();
    }
    return "no exception";
}

} // namespace

TEST_F(AtomicFileTest, WritesNewAndReplacesOldFiles) {
    WriteFileAtomic(FName, "first");
    EXPECT_EQ(ReadAll(FName), "first");
    ::chmod(QFile::encodeName(FName).constData(), 0640);
    const QByteArray big(3 * 1024 * 1024 + 7, 'x');
    WriteFileAtomic(FName, big);
    EXPECT_EQ(ReadAll(FName), big);
    WriteFileAtomic(FName, QByteArray());
    EXPECT_EQ(ReadAll(FName), QByteArray());
    EXPECT_EQ(Entries(), QStringList{"game.cng"});
    // The replaced file keeps its permissions.
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(FName).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST_F(AtomicFileTest, LargeReplacedFilesAreLetGoOfAfterTheWrite) {
    const QByteArray first(2 * 1024 * 1024, 'a');
    const QByteArray second(2 * 1024 * 1024, 'b');
    WriteFileAtomic(FName, first);
    // Someone else's link to the old file keeps it, as with any replaced file.
    const QString other = FDir.filePath("other-link.cng");
    ASSERT_EQ(::link(QFile::encodeName(FName).constData(), QFile::encodeName(other).constData()),
              0);
    WriteFileAtomic(FName, second);
    EXPECT_EQ(ReadAll(FName), second);
    WriteFileAtomic(FName, "small at last");
    EXPECT_EQ(ReadAll(FName), "small at last");
    EXPECT_EQ(Entries(), QStringList({"game.cng", "other-link.cng"}));
    EXPECT_EQ(ReadAll(other), first);
}

TEST_F(AtomicFileTest, FolderCanBeRemovedRightAfterALargeReplace) {
    // No wait for the worker here: the folder must hold only the target as
    // soon as the write returns, so that it can go at once.
    QTemporaryDir parent;
    ASSERT_TRUE(parent.isValid());
    const QString folder = parent.filePath("game");
    ASSERT_TRUE(QDir().mkdir(folder));
    const QString name = folder + "/game.cng";
    for (int round = 0; round < 3; ++round) {
        WriteFileAtomic(name, QByteArray(2 * 1024 * 1024, char('a' + round)));
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList{"game.cng"})
            << round;
    }
    EXPECT_EQ(ReadAll(name), QByteArray(2 * 1024 * 1024, 'c'));
    ASSERT_EQ(::unlink(QFile::encodeName(name).constData()), 0);
    EXPECT_EQ(::rmdir(QFile::encodeName(folder).constData()), 0) << std::strerror(errno);
    WaitForReplacedFilesForTests();
}

TEST_F(AtomicFileTest, FullDiskPartWayLeavesOldFileWhole) {
    WriteOld();
    const QByteArray data(3 * 1024 * 1024, 'n');
    // The device takes the first megabyte, then only half of the next write.
    int calls = 0;
    QString seen;
    SetAtomicWriteFaultForTests([&](const QString& file, qint64 offered) {
        seen = file;
        return ++calls == 1 ? offered : offered / 2;
    });
    const QString message = MessageOf<EWriteError>([&] { WriteFileAtomic(FName, data); });
    EXPECT_TRUE(message.contains(FName)) << message.toStdString();
    EXPECT_TRUE(message.contains("No space left on device")) << message.toStdString();
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(seen, FName);
    EXPECT_EQ(ReadAll(FName), FOld);
    EXPECT_EQ(Entries(), QStringList{"game.cng"});

    // A disk that takes nothing at all.
    SetAtomicWriteFaultForTests([](const QString&, qint64) { return qint64(0); });
    EXPECT_THROW(WriteFileAtomic(FName, "x"), EWriteError);
    EXPECT_EQ(ReadAll(FName), FOld);
    EXPECT_EQ(Entries(), QStringList{"game.cng"});

    // Once the disk has room again the write goes through.
    SetAtomicWriteFaultForTests({});
    WriteFileAtomic(FName, data);
    EXPECT_EQ(ReadAll(FName), data);
}

TEST_F(AtomicFileTest, UnwritableFolderRaisesNamingTheFile) {
    WriteOld();
    // A path under a regular file: no one, not even root, can create there.
    const QString underFile = FName + "/inner.cng";
    const QString message = MessageOf<EFCreateError>([&] { WriteFileAtomic(underFile, "x"); });
    EXPECT_TRUE(message.startsWith("Cannot create file \"" + underFile + "\"."))
        << message.toStdString();
    EXPECT_THROW(WriteFileAtomic(FDir.filePath("no/such/folder/x.cng"), "x"), EFCreateError);
    EXPECT_EQ(ReadAll(FName), FOld);
    EXPECT_EQ(Entries(), QStringList{"game.cng"});

    // A target that is a folder cannot be replaced; nothing is left behind.
    const QString folderTarget = FDir.filePath("sub");
    ASSERT_TRUE(QDir(FDir.path()).mkdir("sub"));
    EXPECT_THROW(WriteFileAtomic(folderTarget, "x"), EWriteError);
    EXPECT_EQ(Entries(), QStringList{"game.cng"});

    // A read-only folder (root ignores the mode, so only checked for users).
    if (::geteuid() != 0) {
        ::chmod(QFile::encodeName(FDir.path()).constData(), 0500);
        EXPECT_THROW(WriteFileAtomic(FName, "new"), EFCreateError);
        ::chmod(QFile::encodeName(FDir.path()).constData(), 0700);
        EXPECT_EQ(ReadAll(FName), FOld);
    }
}

// A writer killed before its rename leaves its temporary file, named after
// the target and the writer's process; the next write into the folder removes
// it.
TEST_F(AtomicFileTest, AKilledWritersTemporaryFileGoesWithTheNextWrite) {
    WriteOld();
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Killed part way: nothing of the writer's own clean-up runs.
        SetAtomicWriteFaultForTests([](const QString&, qint64) -> qint64 { ::_exit(0); });
        WriteFileAtomic(FName, QByteArray(1000, 'k'));
        ::_exit(1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const QStringList left = Entries();
    ASSERT_EQ(left.size(), 2) << left.join(' ').toStdString();
    EXPECT_TRUE(QRegularExpression(
                    QRegularExpression::anchoredPattern(
                        QString("\\.game\\.cng\\.courtnote-%1-[A-Za-z0-9]{6}\\.tmp").arg(child)))
                    .match(left[0])
                    .hasMatch())
        << left[0].toStdString();

    WriteFileAtomic(FName, "after");
    EXPECT_EQ(ReadAll(FName), "after");
    EXPECT_EQ(Entries(), QStringList{"game.cng"});
}

// Only this user's files of the module's names, of processes that no longer
// run, go: a running program's, other names, folders and other users' stay.
TEST_F(AtomicFileTest, OnlyEndedWritersTemporaryFilesGo) {
    const qint64 ended = EndedPid();
    ASSERT_GT(ended, 0);
    const auto temp = [&](const char* target, qint64 pid, const char* letters) {
        return QString(".%1.courtnote-%2-%3.tmp").arg(target).arg(pid).arg(letters);
    };
    const QString linked = FDir.filePath("linked.txt");
    const struct {
        QString Name;
        bool Gone;
    } cases[] = {
        {temp("game.cng", ended, "aB3dE9"), true},
        {temp("Other game.xlsx", ended, "zzzzzz"), true},             // another target
        {temp("..courtnote-1-abcdef.export", ended, "q1w2e3"), true}, // a staged picture's
        {temp("game.cng", ::getpid(), "aaaaaa"), false},              // this program, writing
        {temp("game.cng", ::getppid(), "bbbbbb"), false},             // a program that runs
        {temp("game.cng", 0, "cccccc"), true},                        // no process at all
        {".game.cng.1a2b3c4d.tmp", false},                            // names no process
        {temp("game.cng", ended, "aB3dE"), false},                    // not the module's name
        {temp("game.cng", ended, "aB3dE9") + ".bak", false},
        {temp("game.cng", ended, "aB3dE9").mid(1), false},
    };
    for (const auto& c : cases)
        ASSERT_TRUE(QFile(FDir.filePath(c.Name)).open(QIODevice::WriteOnly))
            << c.Name.toStdString();
    // A link of such a name goes as itself; what it points at stays.
    ASSERT_TRUE(QFile(linked).open(QIODevice::WriteOnly));
    const QString link = FDir.filePath(temp("game.cng", ended, "Link00"));
    ASSERT_EQ(::symlink(QFile::encodeName(linked).constData(), QFile::encodeName(link).constData()),
              0);
    // A folder of such a name is never the module's.
    const QString folder = temp("game.cng", ended, "Dir000");
    ASSERT_TRUE(QDir(FDir.path()).mkdir(folder));
    // Another user's file (only the superuser can make one here).
    const QString foreign = FDir.filePath(temp("game.cng", ended, "Other0"));
    const bool root = ::geteuid() == 0;
    if (root) {
        ASSERT_TRUE(QFile(foreign).open(QIODevice::WriteOnly));
        ASSERT_EQ(::chown(QFile::encodeName(foreign).constData(), 65534, 65534), 0);
    }

    WriteFileAtomic(FName, "new");
    EXPECT_EQ(ReadAll(FName), "new");
    for (const auto& c : cases)
        EXPECT_NE(QFile::exists(FDir.filePath(c.Name)), c.Gone) << c.Name.toStdString();
    EXPECT_FALSE(QFileInfo(link).isSymLink());
    EXPECT_TRUE(QFile::exists(linked));
    EXPECT_TRUE(QFileInfo(FDir.filePath(folder)).isDir());
    EXPECT_TRUE(!root || QFile::exists(foreign));
}

// The temporary name fits the file systems' limit for the longest target
// names, in any script.
TEST_F(AtomicFileTest, TheLongestNamesAreWrittenThroughANameThatFits) {
    const QString names[] = {
        QString(251, 'n') + ".cng",                                             // 255 bytes
        QString(84, QChar(0x00E8)) + QString(84, 'x') + ".x",                   // 2-byte letters
        QString(80, QChar(0x20AC)) + "..cng",                                   // 3-byte letters
        QString::fromUtf8(QByteArray("\xF0\x9F\x8F\x80").repeated(63)) + "a.c", // 4-byte pairs
    };
    for (const QString& name : names) {
        ASSERT_LE(QFile::encodeName(name).size(), 255);
        const QString file = FDir.filePath(name);
        WriteFileAtomic(file, "long");
        EXPECT_EQ(ReadAll(file), "long") << name.size();
        ASSERT_TRUE(QFile::remove(file));
    }
    EXPECT_TRUE(Entries().isEmpty());
}
