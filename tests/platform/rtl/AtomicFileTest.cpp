#include "platform/rtl/AtomicFile.h"
#include "platform/rtl/SysUtils.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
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
