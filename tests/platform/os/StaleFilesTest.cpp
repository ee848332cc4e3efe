// The user's private temporary folder and the removal of what ended processes
// left in it: nothing of another user, and nothing through a link.

#include "platform/os/StaleFiles.h"
#include "platform/rtl/SysUtils.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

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
