// The user's private temporary folder and the removal of what ended processes
// left in it: nothing of another user, and nothing through a link.

#include "platform/os/StaleFiles.h"
#include "platform/rtl/SysUtils.h"
#include "support/ProcessTesting.h"
#include "support/WithoutRightsOverride.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <functional>
#include <iostream>
#include <optional>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Sets (or, without a value, unsets) an environment variable while it lives.
class TEnvVar {
public:
    TEnvVar(const char* name, const std::optional<QByteArray>& value)
        : FName(name), FWasSet(qEnvironmentVariableIsSet(name)), FSaved(qgetenv(name)) {
        if (value)
            qputenv(name, *value);
        else
            qunsetenv(name);
    }
    ~TEnvVar() {
        if (FWasSet)
            qputenv(FName, FSaved);
        else
            qunsetenv(FName);
    }
    TEnvVar(const TEnvVar&) = delete;
    TEnvVar& operator=(const TEnvVar&) = delete;

private:
    const char* FName;
    bool FWasSet;
    QByteArray FSaved;
};

// A fresh shared temporary folder (TMPDIR) and no runtime folder
// (XDG_RUNTIME_DIR) while it lives; both come back as they were.
class TTempRoot {
public:
    TTempRoot()
        : FPath(QDir(FDir.path()).canonicalPath()), FTemp("TMPDIR", FPath.toUtf8()),
          FRuntime("XDG_RUNTIME_DIR", std::nullopt) {}
    // As the program sees it: canonical.
    QString Path() const { return FPath; }
    // The name every user's folder once had, which anyone could take first.
    QString OldName() const { return FPath + QStringLiteral("/courtnote-%1").arg(::geteuid()); }
    // A folder made with the given mode (umask aside).
    QString Folder(const QString& name, mode_t mode) const {
        const QString path = FPath + QLatin1Char('/') + name;
        if (!QDir().mkpath(path) || ::chmod(QFile::encodeName(path).constData(), mode) != 0)
            return QString();
        return path;
    }

private:
    QTemporaryDir FDir;
    QString FPath;
    TEnvVar FTemp;
    TEnvVar FRuntime;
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

// What lstat says of a path, to see that nothing changed it.
struct TEntry {
    bool Exists = false;
    mode_t Mode = 0;
    uid_t Owner = 0;
    ino_t Inode = 0;
    QString Target;
    QStringList Names;
    bool operator==(const TEntry&) const = default;
};

TEntry EntryOf(const QString& path) {
    TEntry entry;
    struct stat st;
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return entry;
    entry.Exists = true;
    entry.Mode = st.st_mode;
    entry.Owner = st.st_uid;
    entry.Inode = st.st_ino;
    entry.Target = QFileInfo(path).symLinkTarget();
    if (S_ISDIR(st.st_mode))
        entry.Names = QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                           QDir::NoDotAndDotDot);
    return entry;
}

// A folder, not a link, of this user with mode 0700.
::testing::AssertionResult IsPrivate(const QString& path) {
    struct stat st;
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return ::testing::AssertionFailure() << path.toStdString() << " is missing";
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() || (st.st_mode & 0777) != 0700)
        return ::testing::AssertionFailure()
               << path.toStdString() << " has mode " << std::oct << st.st_mode << std::dec
               << " and owner " << st.st_uid;
    return ::testing::AssertionSuccess();
}

// The folder of this process in the shared temporary folder, and kept.
void ExpectOwnFreshFolder(const TTempRoot& root, const QString& folder) {
    const QRegularExpression fresh(QRegularExpression::anchoredPattern(
        QRegularExpression::escape(root.Path()) +
        QStringLiteral("/courtnote-%1-%2-[A-Za-z0-9]{6}").arg(::geteuid()).arg(::getpid())));
    EXPECT_TRUE(fresh.match(folder).hasMatch()) << folder.toStdString();
    EXPECT_TRUE(IsPrivate(folder));
    EXPECT_EQ(PrivateTempFolder(), folder);
}

// Clears the walk's hook on every way out.
struct THookGuard {
    explicit THookGuard(TStaleWalkHook hook) { SetStaleWalkHookForTests(std::move(hook)); }
    ~THookGuard() { SetStaleWalkHookForTests({}); }
    THookGuard(const THookGuard&) = delete;
    THookGuard& operator=(const THookGuard&) = delete;
};

} // namespace

TEST(PrivateTempFolder, IsInTheRuntimeFolderForTheUserAloneAndReused) {
    const TTempRoot root;
    const QString runtime = root.Folder("run", 0700);
    ASSERT_FALSE(runtime.isEmpty());
    const TEnvVar env("XDG_RUNTIME_DIR", runtime.toUtf8());
    const QString folder = PrivateTempFolder();
    EXPECT_EQ(folder, runtime + QStringLiteral("/courtnote"));
    EXPECT_TRUE(IsPrivate(folder));
    ASSERT_TRUE(MakeFile(folder + QStringLiteral("/kept")));
    EXPECT_EQ(PrivateTempFolder(), folder);
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/kept")));
    // Nothing in the shared folder.
    EXPECT_EQ(QDir(root.Path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList({"run"}));
}

// Without a runtime folder the system made for the user alone, the folder is
// one of this process, made fresh in the shared temporary folder; the
// runtime folder is left as it was.
TEST(PrivateTempFolder, WithoutAUsableRuntimeFolderIsAFreshOneOfTheProcess) {
    const struct {
        const char* Name;
        // The value of XDG_RUNTIME_DIR made in the root; none: unset.
        std::function<std::optional<QString>(const TTempRoot& root)> Make;
    } cases[] = {
        {"unset", [](const TTempRoot&) { return std::nullopt; }},
        {"empty", [](const TTempRoot&) { return QString(); }},
        {"relative", [](const TTempRoot&) { return QString("run"); }},
        {"missing", [](const TTempRoot& root) { return root.Path() + "/absent"; }},
        {"a file",
         [](const TTempRoot& root) {
             MakeFile(root.Path() + "/run");
             return root.Path() + "/run";
         }},
        {"open to others", [](const TTempRoot& root) { return root.Folder("run", 0755); }},
        {"a link to a folder of the user",
         [](const TTempRoot& root) {
             QFile::link(root.Folder("run", 0700), root.Path() + "/link");
             return root.Path() + "/link";
         }},
        {"its folder a link",
         [](const TTempRoot& root) {
             const QString run = root.Folder("run", 0700);
             QFile::link(root.Folder("elsewhere", 0700), run + "/courtnote");
             return run;
         }},
        {"its folder open to others",
         [](const TTempRoot& root) {
             root.Folder("run/courtnote", 0755);
             return root.Folder("run", 0700);
         }},
        {"its folder a file",
         [](const TTempRoot& root) {
             const QString run = root.Folder("run", 0700);
             MakeFile(run + "/courtnote");
             return run;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const TTempRoot root;
        const std::optional<QString> runtime = c.Make(root);
        const TEnvVar env("XDG_RUNTIME_DIR",
                          runtime ? std::optional<QByteArray>(runtime->toUtf8()) : std::nullopt);
        const QString run = root.Path() + "/run";
        const TEntry before = EntryOf(run), inside = EntryOf(run + "/courtnote");
        ExpectOwnFreshFolder(root, PrivateTempFolder());
        EXPECT_EQ(EntryOf(run), before);
        EXPECT_EQ(EntryOf(run + "/courtnote"), inside);
        EXPECT_FALSE(QFileInfo::exists(root.Path() + "/elsewhere/courtnote"));
    }
}

// Whatever stands first under the name every user's folder once had is left
// as it is, and takes nothing from the user: it is no longer looked at.
TEST(PrivateTempFolder, WhatStandsFirstUnderTheOldNameIsLeftAlone) {
    const struct {
        const char* Name;
        std::function<bool(const TTempRoot& root)> Make;
    } cases[] = {
        {"a folder others may open",
         [](const TTempRoot& root) {
             return !root.Folder(QFileInfo(root.OldName()).fileName(), 0777).isEmpty() &&
                    MakeFile(root.OldName() + "/planted");
         }},
        {"a link to a folder of the user",
         [](const TTempRoot& root) {
             return QFile::link(root.Folder("target", 0700), root.OldName());
         }},
        {"a link to nowhere",
         [](const TTempRoot& root) {
             return QFile::link(root.Path() + "/nowhere", root.OldName());
         }},
        {"a file", [](const TTempRoot& root) { return MakeFile(root.OldName()); }},
    };
    for (const bool withRuntime : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.Name) + (withRuntime ? ", with a runtime folder" : ""));
            const TTempRoot root;
            ASSERT_TRUE(c.Make(root));
            const QString runtime = withRuntime ? root.Folder("run", 0700) : QString();
            const TEnvVar env("XDG_RUNTIME_DIR", withRuntime
                                                     ? std::optional<QByteArray>(runtime.toUtf8())
                                                     : std::nullopt);
            const TEntry before = EntryOf(root.OldName());
            const TEntry target = EntryOf(root.Path() + "/target");
            QString folder;
            ASSERT_NO_THROW(folder = PrivateTempFolder());
            if (withRuntime)
                EXPECT_EQ(folder, runtime + "/courtnote");
            else
                ExpectOwnFreshFolder(root, folder);
            EXPECT_EQ(EntryOf(root.OldName()), before);
            EXPECT_EQ(EntryOf(root.Path() + "/target"), target);
        }
    }
}

// What only another user (or the superuser) could make: the folder under the
// old name, a link there, the runtime folder or the folder in it. Nothing of
// it is used or touched.
TEST(PrivateTempFolder, WhatAnotherUserMadeFirstIsLeftAlone) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "giving a file to another user needs the superuser";
    const struct {
        const char* Name;
        bool Runtime; // XDG_RUNTIME_DIR names root/run
        std::function<bool(const TTempRoot& root)> Make;
    } cases[] = {
        {"their folder under the old name", false,
         [](const TTempRoot& root) {
             return !root.Folder(QFileInfo(root.OldName()).fileName(), 0700).isEmpty() &&
                    GiveToOtherUser(root.OldName());
         }},
        {"their link under the old name to a folder of the user", false,
         [](const TTempRoot& root) {
             return QFile::link(root.Folder("target", 0700), root.OldName()) &&
                    GiveToOtherUser(root.OldName());
         }},
        {"their runtime folder", true,
         [](const TTempRoot& root) {
             return !root.Folder("run", 0700).isEmpty() && GiveToOtherUser(root.Path() + "/run");
         }},
        {"their folder in the runtime folder", true,
         [](const TTempRoot& root) {
             return !root.Folder("run/courtnote", 0700).isEmpty() &&
                    ::chmod(QFile::encodeName(root.Path() + "/run").constData(), 0700) == 0 &&
                    GiveToOtherUser(root.Path() + "/run/courtnote");
         }},
        {"their folder of the fresh name, of a process that ended", false,
         [](const TTempRoot& root) {
             const QString name =
                 QStringLiteral("courtnote-%1-%2-aB3dE5").arg(::geteuid()).arg(EndedPid());
             return !root.Folder(name, 0700).isEmpty() &&
                    MakeFile(root.Path() + "/" + name + "/x") &&
                    GiveToOtherUser(root.Path() + "/" + name + "/x") &&
                    GiveToOtherUser(root.Path() + "/" + name);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const TTempRoot root;
        ASSERT_TRUE(c.Make(root));
        const TEnvVar env("XDG_RUNTIME_DIR",
                          c.Runtime ? std::optional<QByteArray>((root.Path() + "/run").toUtf8())
                                    : std::nullopt);
        QStringList names =
            QDir(root.Path()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
        QHash<QString, TEntry> before;
        for (const QString& name : names)
            before.insert(name, EntryOf(root.Path() + "/" + name));
        const TEntry inside = EntryOf(root.Path() + "/run/courtnote");
        QString folder;
        ASSERT_NO_THROW(folder = PrivateTempFolder());
        ExpectOwnFreshFolder(root, folder);
        for (const QString& name : names)
            EXPECT_EQ(EntryOf(root.Path() + "/" + name), before.value(name)) << name.toStdString();
        EXPECT_EQ(EntryOf(root.Path() + "/run/courtnote"), inside);
    }
}

// The folder of a process of this user that died goes, with what it left;
// that of one still running, the old name and another user's name stay.
TEST(PrivateTempFolder, TheFoldersOfTheUsersDeadProcessesGo) {
    const qint64 ended = EndedPid();
    ASSERT_GT(ended, 0);
    for (const bool withRuntime : {false, true}) {
        SCOPED_TRACE(withRuntime ? "with a runtime folder" : "without a runtime folder");
        const TTempRoot root;
        const QString fresh = QStringLiteral("courtnote-%1-%2-aB3dE5");
        const QString dead = root.Folder(fresh.arg(::geteuid()).arg(ended), 0700);
        const QString live = root.Folder(fresh.arg(::geteuid()).arg(::getppid()), 0700);
        const QString others = root.Folder(fresh.arg(::geteuid() + 1).arg(ended), 0700);
        const QString old = root.Folder(QFileInfo(root.OldName()).fileName(), 0700);
        ASSERT_TRUE(!dead.isEmpty() && !live.isEmpty() && !others.isEmpty() && !old.isEmpty());
        ASSERT_TRUE(QDir().mkpath(dead + "/.game.xml.courtnote-1-aB3dE5.fo/deep"));
        ASSERT_TRUE(MakeFile(dead + "/.game.xml.courtnote-1-aB3dE5.fo/deep/game.fo"));
        for (const QString& folder : {live, others, old})
            ASSERT_TRUE(MakeFile(folder + "/kept"));
        const TEnvVar env("XDG_RUNTIME_DIR",
                          withRuntime ? std::optional<QByteArray>(root.Folder("run", 0700).toUtf8())
                                      : std::nullopt);
        PrivateTempFolder();
        EXPECT_FALSE(QFileInfo::exists(dead));
        for (const QString& folder : {live, others, old})
            EXPECT_TRUE(QFile::exists(folder + "/kept")) << folder.toStdString();
    }
}

// A shared temporary folder where nothing can be made: the message names it,
// whose it is, and what to do.
TEST(PrivateTempFolder, AFolderThatCannotBeMadeIsExplained) {
    const TTempRoot root;
    const struct {
        const char* Name;
        QString Temp;
        bool ForUserOnly; // the superuser writes in any folder
        const char* Says;
    } cases[] = {
        {"missing", root.Path() + "/absent", false, "does not exist"},
        {"a file", root.Path() + "/file", false, "owned by"},
        {"no write permission", root.Path() + "/closed", true, "owned by"},
    };
    ASSERT_TRUE(MakeFile(root.Path() + "/file"));
    ASSERT_FALSE(root.Folder("closed", 0500).isEmpty());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        if (c.ForUserOnly && ::geteuid() == 0) {
            std::cout << "[  SKIPPED ] row \"" << c.Name
                      << "\": the superuser writes in any folder\n";
            continue;
        }
        const TEnvVar env("TMPDIR", c.Temp.toUtf8());
        try {
            PrivateTempFolder();
            ADD_FAILURE() << "a folder was made";
        } catch (const EInOutError& e) {
            const std::string text = e.Message().toStdString();
            EXPECT_TRUE(e.Message().contains("\"" + c.Temp + "\"")) << text;
            EXPECT_TRUE(e.Message().contains(QStringLiteral("uid %1").arg(::geteuid()))) << text;
            EXPECT_TRUE(e.Message().contains(c.Says)) << text;
            EXPECT_TRUE(e.Message().contains("set TMPDIR", Qt::CaseInsensitive)) << text;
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

// A folder of this user's that a program left without rights (to list it,
// enter it or empty it) goes all the same, with what it holds, swept as a
// dead process's or removed whole; the superuser's thread is run as a
// user's, whose rights do not pass over the modes.
TEST(StaleFiles, AFolderLeftWithoutRightsGoesAllTheSame) {
    if (!TWithoutRightsOverride().RightsGone())
        GTEST_SKIP() << "this thread's rights over the files' modes cannot be dropped here";
    const qint64 ended = EndedPid();
    ASSERT_GT(ended, 0);
    for (const mode_t mode : {0000, 0100, 0300, 0500, 0600}) {
        SCOPED_TRACE(mode);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString swept = dir.filePath(QStringLiteral("x-%1-run").arg(ended));
        const QString removed = dir.filePath(QStringLiteral("run"));
        for (const QString& top : {swept, removed}) {
            ASSERT_TRUE(QDir().mkpath(top + QStringLiteral("/locked/inner")));
            ASSERT_TRUE(MakeFile(top + QStringLiteral("/locked/inner/data")));
            ASSERT_TRUE(MakeFile(top + QStringLiteral("/locked/data")));
            for (const char* folder : {"/locked/inner", "/locked", ""})
                ASSERT_EQ(::chmod(QFile::encodeName(top + QLatin1String(folder)).constData(), mode),
                          0);
        }
        {
            const TWithoutRightsOverride asUser;
            EXPECT_EQ(RemoveStaleEntries(dir.path(), QStringLiteral("x-(\\d+)-.*")), 1);
            EXPECT_TRUE(RemoveOwnTree(removed));
        }
        EXPECT_FALSE(QFileInfo::exists(swept));
        EXPECT_FALSE(QFileInfo::exists(removed));
    }
}
