// The user's private temporary folder and the removal of what ended processes
// left in it: nothing of another user, and nothing through a link.

#include "platform/os/StaleFiles.h"
#include "platform/rtl/SysUtils.h"
#include "support/ProcessTesting.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <functional>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Points the temporary folder (TMPDIR) at a fresh folder while it lives.
class TTempRoot {
public:
    TTempRoot() : FSaved(qgetenv("TMPDIR")) { qputenv("TMPDIR", FDir.path().toUtf8()); }
    ~TTempRoot() {
        if (FSaved.isNull())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", FSaved);
    }
    TTempRoot(const TTempRoot&) = delete;
    TTempRoot& operator=(const TTempRoot&) = delete;
    QString Path() const { return FDir.path(); }
    QString Private() const {
        return FDir.path() + QStringLiteral("/courtnote-%1").arg(::geteuid());
    }

private:
    QTemporaryDir FDir;
    QByteArray FSaved;
};

// A user id that is not this process's.
uid_t OtherUid() {
    return ::geteuid() == 0 ? 65534 : 0;
}

bool GiveToOtherUser(const QString& path) {
    return ::lchown(QFile::encodeName(path).constData(), OtherUid(), gid_t(-1)) == 0;
}

bool MakeFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write("x", 1) == 1;
}

// Clears the walk's hook on every way out.
struct THookGuard {
    explicit THookGuard(TStaleWalkHook hook) { SetStaleWalkHookForTests(std::move(hook)); }
    ~THookGuard() { SetStaleWalkHookForTests({}); }
    THookGuard(const THookGuard&) = delete;
    THookGuard& operator=(const THookGuard&) = delete;
};

} // namespace

TEST(PrivateTempFolder, IsMadeForTheUserAloneAndReused) {
    const TTempRoot root;
    const QString folder = PrivateTempFolder();
    EXPECT_EQ(folder, root.Private());
    struct stat st;
    ASSERT_EQ(::lstat(QFile::encodeName(folder).constData(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(st.st_uid, ::geteuid());
    QFile kept(folder + QStringLiteral("/kept"));
    ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
    kept.close();
    EXPECT_EQ(PrivateTempFolder(), folder);
    EXPECT_TRUE(kept.exists());
}

TEST(PrivateTempFolder, RefusesWhatAnotherUserCouldReachOrPlace) {
    const struct {
        const char* Name;
        std::function<bool(const QString& path, const QString& root)> Make;
    } cases[] = {
        {"a folder of another owner",
         [](const QString& path, const QString&) {
             return QDir().mkdir(path) && ::chmod(QFile::encodeName(path).constData(), 0700) == 0 &&
                    ::chown(QFile::encodeName(path).constData(), OtherUid(), gid_t(-1)) == 0;
         }},
        {"a folder others may open",
         [](const QString& path, const QString&) {
             return QDir().mkdir(path) && ::chmod(QFile::encodeName(path).constData(), 0755) == 0;
         }},
        {"a link to a folder of the user",
         [](const QString& path, const QString& root) {
             const QString target = root + QStringLiteral("/target");
             return QDir().mkdir(target) &&
                    ::chmod(QFile::encodeName(target).constData(), 0700) == 0 &&
                    QFile::link(target, path);
         }},
        {"a file",
         [](const QString& path, const QString&) {
             QFile file(path);
             return file.open(QIODevice::WriteOnly);
         }},
    };
    for (const auto& c : cases) {
        const TTempRoot root;
        ASSERT_TRUE(c.Make(root.Private(), root.Path())) << c.Name;
        try {
            PrivateTempFolder();
            ADD_FAILURE() << c.Name << " was taken";
        } catch (const EInOutError& e) {
            EXPECT_TRUE(e.Message().contains(root.Private())) << c.Name;
        }
    }
}

TEST(StaleFiles, OnlyWhatThisUserOwnsGoes) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "giving files to another user needs the superuser";
    const qint64 ended = EndedPid();
    ASSERT_GT(ended, 0);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString pattern = QStringLiteral("x-(\\d+)-.*");
    const auto at = [&](const QString& name) { return dir.filePath(name.arg(ended)); };
    // Another user's folder and file of the pattern stay with all they hold.
    const QString othersFolder = at(QStringLiteral("x-%1-folder"));
    const QString othersFile = at(QStringLiteral("x-%1-file"));
    ASSERT_TRUE(QDir().mkpath(othersFolder + QStringLiteral("/inner")));
    ASSERT_TRUE(MakeFile(othersFolder + QStringLiteral("/inner/kept")));
    ASSERT_TRUE(MakeFile(othersFile));
    ASSERT_TRUE(GiveToOtherUser(othersFolder) && GiveToOtherUser(othersFile));
    // In a folder of this user, what another user owns stays, and with it the folder.
    const QString mixed = at(QStringLiteral("x-%1-mixed"));
    ASSERT_TRUE(QDir().mkpath(mixed + QStringLiteral("/others")));
    ASSERT_TRUE(MakeFile(mixed + QStringLiteral("/others/kept")));
    ASSERT_TRUE(MakeFile(mixed + QStringLiteral("/mine")));
    ASSERT_TRUE(MakeFile(mixed + QStringLiteral("/theirs")));
    ASSERT_TRUE(GiveToOtherUser(mixed + QStringLiteral("/others")) &&
                GiveToOtherUser(mixed + QStringLiteral("/theirs")));
    // This user's own folder goes whole.
    const QString mine = at(QStringLiteral("x-%1-mine"));
    ASSERT_TRUE(QDir().mkpath(mine + QStringLiteral("/a/b")));
    ASSERT_TRUE(MakeFile(mine + QStringLiteral("/a/b/c")));

    EXPECT_EQ(RemoveStaleEntries(dir.path(), pattern), 1);
    EXPECT_FALSE(QFile::exists(mine));
    EXPECT_TRUE(QFile::exists(othersFolder + QStringLiteral("/inner/kept")));
    EXPECT_TRUE(QFile::exists(othersFile));
    EXPECT_TRUE(QFile::exists(mixed + QStringLiteral("/others/kept")));
    EXPECT_TRUE(QFile::exists(mixed + QStringLiteral("/theirs")));
    EXPECT_FALSE(QFile::exists(mixed + QStringLiteral("/mine")));
}

TEST(StaleFiles, NothingIsFollowedThroughALink) {
    const qint64 ended = EndedPid();
    ASSERT_GT(ended, 0);
    QTemporaryDir dir, victim, aside;
    ASSERT_TRUE(dir.isValid() && victim.isValid() && aside.isValid());
    ASSERT_TRUE(QDir().mkpath(victim.filePath(QStringLiteral("deep"))));
    const QString victimFiles[] = {victim.filePath(QStringLiteral("file")),
                                   victim.filePath(QStringLiteral("deep/file"))};
    for (const QString& file : victimFiles)
        ASSERT_TRUE(MakeFile(file));
    const QString pattern = QStringLiteral("x-(\\d+)-.*");
    // A link of the pattern goes as itself.
    const QString link = dir.filePath(QStringLiteral("x-%1-link").arg(ended));
    ASSERT_TRUE(QFile::link(victim.path(), link));
    // A folder swapped for a link to the victim after it was seen as a folder
    // and before it is entered.
    const QString walked = dir.filePath(QStringLiteral("x-%1-walked").arg(ended));
    const QString sub = walked + QStringLiteral("/sub");
    ASSERT_TRUE(QDir().mkpath(sub));
    ASSERT_TRUE(MakeFile(sub + QStringLiteral("/own")));
    int swapped = 0;
    const THookGuard hook([&](const QString& folder) {
        if (folder != sub)
            return;
        ++swapped;
        ASSERT_TRUE(QDir().rename(sub, aside.filePath(QStringLiteral("sub"))));
        ASSERT_TRUE(QFile::link(victim.path(), sub));
    });

    RemoveStaleEntries(dir.path(), pattern);
    EXPECT_EQ(swapped, 1);
    EXPECT_FALSE(QFileInfo(link).isSymLink());
    for (const QString& file : victimFiles)
        EXPECT_TRUE(QFile::exists(file)) << file.toStdString();
    // The link swapped in is no folder to enter; the next start removes it.
    EXPECT_TRUE(QFileInfo(sub).isSymLink());
    EXPECT_EQ(RemoveStaleEntries(dir.path(), pattern), 1);
    EXPECT_FALSE(QFileInfo::exists(walked));
    for (const QString& file : victimFiles)
        EXPECT_TRUE(QFile::exists(file)) << file.toStdString();
}
