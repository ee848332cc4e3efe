/*
 * Tests the path and process helpers: expanding brace macros such as {app} and {userdocs} into
 * folders and writing folders back as macros, copying files, checking that an output file can be
 * replaced, running programs through ExecAndWait, and the chain of file openers that ends with the
 * desktop shell. The PathMacros fixture builds a private home with XDG variables and a user-dirs
 * file, so every folder lookup has a known answer; it sets the program folder in SetUp and clears
 * it in TearDown. Process tests run /bin/sh with scripts that report exactly what the child
 * received. The shell opener and the opener list are program-wide, so the opener test replaces the
 * first with a recording function and resets the second on scope exit.
 */
#include "foundation/QVWin32.h"

#include "platform/os/Folders.h"
#include "platform/os/ShellOpen.h"
#include "platform/rtl/Guards.h"
#include "platform/rtl/SysUtils.h"
#include "support/ImmutableFolder.h"
#include "support/ProcessGuards.h"
#include "support/TimeLimits.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include <ostream>
#include <vector>

// Texts in failure messages as text.
static void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace {

// ASSERT_TRUE in a void helper only returns from the helper; the calling test continues with the
// failure recorded.
void WriteFile(const QString& name, const QByteArray& bytes) {
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A missing or unreadable file reads as empty, which the polling loop below treats as "not written
// yet".
QByteArray ReadFile(const QString& name) {
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// A machine of our own: the program in <root>/bin, HOME and the XDG folders in
// a temporary folder, Documents moved and Desktop disabled by xdg-user-dirs.
class PathMacros : public ::testing::Test {
protected:
    void SetUp() override {
        // canonicalPath resolves symbolic links in the temporary path, so expected paths match
        // those the helpers derive from real folders.
        home = QDir(dir.path()).canonicalPath();
        env.Set("HOME", home);
        env.Set("XDG_CONFIG_HOME", home + "/cfg");
        env.Set("XDG_DATA_HOME", home + "/data");
        env.Set("XDG_CACHE_HOME", home + "/cache");
        // A fixed system config list gives WriteBackTable a known folder for its {commonstartup}
        // case.
        env.Set("XDG_CONFIG_DIRS", QByteArray("/etc/xdg"));
        // The temporary folder apart from home, so that neither holds the other.
        QDir(home).mkpath("tmp");
        // QDir::tempPath reads TMPDIR, so temp below becomes home/tmp.
        env.Set("TMPDIR", home + "/tmp");
        QDir(home).mkpath("cfg");
        QDir(home).mkpath("root/bin");
        // Documents moves to "My Docs", with a space; a desktop equal to the home folder counts as
        // disabled, so {userdesktop} expands to nothing.
        WriteFile(home + "/cfg/user-dirs.dirs",
                  "XDG_DOCUMENTS_DIR=\"$HOME/My Docs\"\nXDG_DESKTOP_DIR=\"$HOME/\"\n");
        docs = home + "/My Docs";
        root = home + "/root";
        // With the program in root/bin, "{app}\.." reaches root.
        SetProgramFolder(root + "/bin");
        temp = QDir::tempPath();
    }
    // Clearing the program folder keeps later tests from seeing one inside a removed folder.
    void TearDown() override { SetProgramFolder({}); }

    // Declared before env, so that, with members destroyed in reverse order, the folder outlives
    // env.
    QTemporaryDir dir;
    // Put back before the folder it points into goes.
    TEnvGuard env;
    QString home, docs, root, temp;
};

} // namespace

// Macros match in any letter case and anywhere in the path, backslashes become slashes and ".."
// collapses. Only the macro first in table order is replaced, and only once. A macro with no
// folder here expands to nothing, leaving the rest, so "{userdesktop}\x" becomes "/x". A relative
// path without a macro becomes absolute against the current folder.
TEST_F(PathMacros, ExpandTable) {
    const QString cwd = QDir::currentPath();
    struct Case {
        QString path;
        QString expanded;
    };
    const std::vector<Case> cases{
        {"{app}\\Courtnote.ini", root + "/bin/Courtnote.ini"},
        {"{APP}\\x", root + "/bin/x"},
        {"before {aPp} after", "before " + root + "/bin after"},
        {"{app}\\..\\Templates\\USA", root + "/Templates/USA"},
        {"{app}\\..\\Images\\", root + "/Images/"},
        {"{UserDocs}\\Courtnote\\", docs + "/Courtnote/"},
        {"{userdocs}/Season 2024/game.xml", docs + "/Season 2024/game.xml"},
        {"{UserTemp}\\blob.pdf", temp + "/blob.pdf"},
        // "{app}" comes first in the table; "{userdocs}" stays as it is.
        {"{userdocs}\\x\\{app}\\y", "{userdocs}/x/" + root + "/bin/y"},
        // Only the first occurrence.
        {"{app}\\a;{app}\\b", root + "/bin/a;{app}/b"},
        // Macros that stand for no folder here.
        {"{StoragePath}\\Folder", "/Folder"},
        {"{Dictionary}", ""},
        {"{DictionaryPath}x", "x"},
        {"{userdesktop}\\x", "/x"}, // disabled by xdg-user-dirs
        {"{printers}\\x", "/x"},    // virtual
        {"{localappdata}\\Courtnote", home + "/data/Courtnote"},
        {"{internalcache}", home + "/cache"},
        // No macro.
        {"/home/someone/games/final.xml", "/home/someone/games/final.xml"},
        {"plain\\windows\\path", "plain/windows/path"},
        {"{unknown}\\x", "{unknown}/x"},
        {"relative/../games/x.xml", cwd + "/games/x.xml"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExpandPathMacros(nullptr, c.path), c.expanded) << c.path.toStdString();
}

// A path under a macro's folder becomes the macro plus the rest, always ending in a slash.
// Matching is case-sensitive and by whole folder names, so "My Docs2" is not under "My Docs".
// Paths under no macro folder, relative ones and the empty path stay as given, with no slash
// added.
TEST_F(PathMacros, WriteBackTable) {
    struct Case {
        QString path;
        QString written;
    };
    // root/bin/../Templates is matched as written: the ".." stays after {app} rather than being
    // resolved first.
    const std::vector<Case> cases{
        {docs + "/Season 2024/", "{userdocs}/Season 2024/"},
        {docs + "/Season 2024", "{userdocs}/Season 2024/"},
        {docs, "{userdocs}/"},
        {docs + "/", "{userdocs}/"},
        {docs + "\\Season\\", "{userdocs}/Season/"},
        {root + "/bin/../Templates", "{app}/../Templates/"},
        {temp + "/sub", "{UserTemp}/sub/"},
        // The shortest leading folder wins: data/ before data/applications/.
        {home + "/data/applications/x", "{localappdata}/applications/x/"},
        // Two macros for one folder: the first in table order.
        {"/etc/xdg/autostart/x", "{commonstartup}/x/"},
        // Under no macro folder: unchanged, never "{Dictionary}/..." or the like.
        {"/srv/games/final", "/srv/games/final"},
        {"/", "/"},
        {"", ""},
        {"relative/folder", "relative/folder"},
        // Folder names differ by letter case on this system.
        {home + "/my docs/x", home + "/my docs/x"},
        {home + "/My Docs2/x", home + "/My Docs2/x"},
    };
    for (const Case& c : cases) {
        QString path = c.path;
        // The path is changed in place, through its reference.
        ReplacePathWithMacros(nullptr, path);
        EXPECT_EQ(path, c.written) << c.path.toStdString();
    }
}

// The round trip: a folder written back begins with a macro and expands to the very same path,
// trailing slash included.
TEST_F(PathMacros, WrittenBackPathsExpandToTheSameFolder) {
    for (const QString& folder : {docs + "/a/b/", root + "/bin/", temp + "/x/", home + "/cfg/"}) {
        QString path = folder;
        ReplacePathWithMacros(nullptr, path);
        EXPECT_TRUE(path.startsWith('{')) << path.toStdString();
        EXPECT_EQ(ExpandPathMacros(nullptr, path), folder);
    }
}

// The string is written only when the number names a real folder here; the program's own macros,
// such as 0 for {app}, virtual folders and numbers outside 0 to 39 leave it untouched.
TEST_F(PathMacros, SpecialFolderPathAndTempDir) {
    QString path = "unchanged";
    GetSpecialFolderPath(nullptr, 10, path); // {userdocs}
    EXPECT_EQ(path, docs);
    for (int number : {0, 3, 5, 6, 9, 18, 19, 40, -1}) { // own macros, virtual, out of range
        path = "unchanged";
        GetSpecialFolderPath(nullptr, number, path);
        EXPECT_EQ(path, "unchanged") << number;
    }
    EXPECT_EQ(PathMacroCount, 40);
    EXPECT_EQ(PathMacro(0), "{app}");
    EXPECT_EQ(PathMacro(10), "{userdocs}");
    EXPECT_EQ(PathMacro(39), "{system}");
    // One past the last macro gives an empty text, not an error.
    EXPECT_EQ(PathMacro(40), "");
    // The temporary folder comes back with a trailing slash.
    EXPECT_EQ(GetTempDir(), temp + "/");
    EXPECT_EQ(GetDefaultDocumentsDir(), "");
    EXPECT_EQ(GetDefaultImagesDir(), "");
}

// Without overwrite, copying onto an existing file fails and leaves that file as it was; with
// overwrite it is replaced. A missing source fails even with overwrite.
TEST(QVWin32FileCopy, OverwriteFlag) {
    QTemporaryDir dir;
    const QString a = dir.filePath("a.txt"), b = dir.filePath("b.txt");
    WriteFile(a, "one");
    EXPECT_TRUE(FileCopy(a, b, false));
    WriteFile(a, "two");
    EXPECT_FALSE(FileCopy(a, b, false));
    EXPECT_EQ(ReadFile(b), "one");
    EXPECT_TRUE(FileCopy(a, b, true));
    EXPECT_EQ(ReadFile(b), "two");
    EXPECT_FALSE(FileCopy(dir.filePath("none.txt"), b, true));
}

// An output that cannot be replaced says what is in the way.
TEST(QVWin32CheckReplaceableFile, SaysWhyAnOutputCannotBeReplaced) {
    QTemporaryDir dir;
    WriteFile(dir.filePath("free.txt"), "x");
    WriteFile(dir.filePath("locked.txt"), "x");
    // Read permission for the owner alone makes locked.txt read-only, while folder.txt is a folder
    // standing where the file would go. A missing file counts as replaceable.
    ASSERT_TRUE(QFile::setPermissions(dir.filePath("locked.txt"), QFile::ReadOwner));
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder.txt"));
    const struct {
        const char* Name;
        QString Error; // empty: replaceable
    } cases[] = {
        {"missing.txt", ""},
        {"free.txt", ""},
        {"locked.txt", "Cannot replace file \"%1\": it is read-only"},
        {"folder.txt", "Cannot replace file \"%1\": a folder of that name is in its place"},
    };
    for (const auto& c : cases) {
        const QString file = dir.filePath(c.Name);
        QString error;
        try {
            CheckReplaceableFile(file);
        } catch (const Exception& e) {
            error = e.Message();
        }
        // error stays a null QString when nothing is raised, matching the empty cases; otherwise
        // %1 in the expected text takes the full path.
        EXPECT_EQ(error, c.Error.isEmpty() ? QString() : c.Error.arg(file)) << c.Name;
    }
    QFile::setPermissions(dir.filePath("locked.txt"), QFile::ReadOwner | QFile::WriteOwner);
}

// A folder that refuses changes is named, with the system's reason: the old
// file in it cannot go.
TEST(QVWin32CheckReplaceableFile, SaysWhichFolderRefusesAndWhy) {
    QTemporaryDir dir;
    // One folder refuses changes through its permissions, the other through an immutable mark that
    // some file systems cannot take.
    const QString readOnly = dir.filePath("read-only"), immutable = dir.filePath("immutable");
    ASSERT_TRUE(QDir(dir.path()).mkdir("read-only"));
    ASSERT_TRUE(QDir(dir.path()).mkdir("immutable"));
    WriteFile(readOnly + "/game.htm", "x");
    WriteFile(immutable + "/game.htm", "x");
    // Read and execute only: the file inside can still be reached but not removed or replaced, so
    // the system's reason is "Permission denied".
    ASSERT_TRUE(QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::ExeOwner));
    // Write permission comes back on scope exit, even after a failed assertion, so the temporary
    // folder and its file can be removed.
    const TScopeExit back([&] {
        QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    });
    // Marked reports whether the mark took; if not, the immutable case is skipped below.
    const TImmutableFolder mark(immutable);
    const bool marked = mark.Marked();
    const struct {
        QString Folder;
        const char* Reason;
    } cases[] = {{readOnly, "Permission denied"}, {immutable, "Operation not permitted"}};
    for (const auto& c : cases) {
        if (c.Folder == immutable && !marked)
            continue; // the file system has no such mark
        const QString file = c.Folder + "/game.htm";
        QString error;
        try {
            CheckReplaceableFile(file);
        } catch (const Exception& e) {
            error = e.Message();
        }
        EXPECT_EQ(error,
                  QString("Cannot replace file \"%1\": the folder \"%2\" refuses changes. %3")
                      .arg(file, c.Folder, c.Reason));
    }
    // The skip comes last, so the read-only case has already run before the test is marked
    // skipped.
    if (!marked)
        GTEST_SKIP() << "no folder could be marked immutable here";
}

// sh -c takes the script, then out as $0, then the rest as "$@", printed one per line. Quotes,
// backslashes, ";" and "$(...)" must arrive as literal text, so the "injected" file never appears,
// and the 600-character name must arrive whole.
TEST(QVWin32ExecAndWait, ArgumentsArePassedWithoutAShell) {
    QTemporaryDir dir;
    const QString out = dir.filePath("args.txt");
    const QString longName = "long " + QString(600, 'x') + ".xml"; // past the old 512 limit
    const QStringList args{"-c",
                           "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$0\"",
                           out,
                           "C:\\Games\\My Team.xml",
                           "say \"hi\" 'there'",
                           "a.pdf; touch " + dir.filePath("injected"),
                           "$(touch " + dir.filePath("injected") + ")",
                           longName};
    std::unique_ptr<TProcessHandle> handle;
    // The flags are: wait true, handle false, no working folder; when the call waits, the handle
    // stays empty and the result is the exit code.
    EXPECT_EQ(ExecAndWait("/bin/sh", args, SW_HIDE, true, false, handle, {}), 0);
    EXPECT_FALSE(handle);
    EXPECT_EQ(QString::fromUtf8(ReadFile(out)),
              "C:\\Games\\My Team.xml\nsay \"hi\" 'there'\na.pdf; touch " +
                  dir.filePath("injected") + "\n$(touch " + dir.filePath("injected") + ")\n" +
                  longName + "\n");
    EXPECT_FALSE(QFile::exists(dir.filePath("injected")));
}

// Exit codes come back unchanged. EXEC_NOT_STARTED is returned for a missing program or a missing
// working folder, whether or not the call waits or wants a handle, and leaves the handle empty. A
// child killed by a signal gives EXEC_CRASHED.
TEST(QVWin32ExecAndWait, ExitCodesAndStartFailures) {
    QTemporaryDir dir;
    std::unique_ptr<TProcessHandle> handle;
    for (int code : {0, 1, 42}) {
        EXPECT_EQ(ExecAndWait("/bin/sh", {"-c", QString("exit %1").arg(code)}, SW_SHOWNORMAL, true,
                              false, handle),
                  code);
    }
    // The working folder is the one given.
    EXPECT_EQ(ExecAndWait("/bin/sh",
                          {"-c", "test \"$(pwd -P)\" = \"$0\"", QDir(dir.path()).canonicalPath()},
                          SW_HIDE, true, false, handle, dir.path()),
              0);

    // A program that cannot start is told apart from every exit code.
    EXPECT_EQ(ExecAndWait(dir.filePath("missing-program"), {}, SW_HIDE, true, false, handle),
              EXEC_NOT_STARTED);
    EXPECT_FALSE(handle);
    // Kept apart from 1, the usual failure code, so a caller can tell a program that failed from
    // one that never ran.
    EXPECT_NE(EXEC_NOT_STARTED, 1);
    EXPECT_EQ(ExecAndWait("/bin/sh", {"-c", "exit 0"}, SW_HIDE, true, false, handle,
                          dir.filePath("no-such-folder")),
              EXEC_NOT_STARTED);
    EXPECT_EQ(ExecAndWait(dir.filePath("missing-program"), {}, SW_HIDE, false, false, handle),
              EXEC_NOT_STARTED);
    EXPECT_EQ(ExecAndWait(dir.filePath("missing-program"), {}, SW_HIDE, true, true, handle),
              EXEC_NOT_STARTED);
    EXPECT_FALSE(handle);
    // The shell kills itself with SIGKILL, so it ends with no exit code at all.
    EXPECT_EQ(ExecAndWait("/bin/sh", {"-c", "kill -KILL $$"}, SW_HIDE, true, false, handle),
              EXEC_CRASHED);
}

// Asking for a handle makes the call return 0 at once; the handle's WaitForExit then gives the
// real exit code. Without waiting and without a handle the call also returns 0 and the program
// runs on its own.
TEST(QVWin32ExecAndWait, WithoutWaitingAndWithAHandle) {
    QTemporaryDir dir;
    std::unique_ptr<TProcessHandle> handle;
    // With a handle: 0 at once, and the caller waits on the handle.
    EXPECT_EQ(ExecAndWait("/bin/sh", {"-c", "exit 42"}, SW_HIDE, true, true, handle), 0);
    ASSERT_TRUE(handle);
    EXPECT_EQ(handle->WaitForExit(), 42);

    // Without waiting: 0, and the program runs on its own.
    const QString mark = dir.filePath("mark.txt");
    EXPECT_EQ(ExecAndWait("/bin/sh", {"-c", "echo ran > \"$0\"; exit 5", mark}, SW_HIDE, false,
                          false, handle),
              0);
    EXPECT_FALSE(handle);
    // Polls until the mark appears or the limit passes; each round runs "sleep 0.01" through
    // ExecAndWait as a short pause.
    for (const QDeadlineTimer limit(HangLimitMs(5000));
         !limit.hasExpired() && ReadFile(mark).isEmpty();)
        ExecAndWait("/bin/sleep", {"0.01"}, SW_HIDE, true, false, handle);
    EXPECT_EQ(ReadFile(mark), "ran\n");
}

namespace {

// Records what it was offered.
struct RecordingOpener : IFileOpener {
    explicit RecordingOpener(std::vector<QString>* log, QString name, bool handles)
        : Log(log), Name(std::move(name)), Handles(handles) {}
    // With no log the opener declines without recording; otherwise it records "name:file" and
    // answers Handles.
    bool OpenFile(QWidget*, QWidget*, const QString& fileName, QObject*, const QString&) override {
        if (!Log)
            return false;
        Log->push_back(Name + ":" + fileName);
        return Handles;
    }
    std::vector<QString>* Log;
    QString Name;
    bool Handles;
};

} // namespace

// The desktop call is replaced by a recording function that returns shellResult, so both a desktop
// success and a desktop failure can be seen; the previous function is restored at the end.
TEST(QVWin32Openers, ShellOpenerOrderAndTruthfulResults) {
    QTemporaryDir dir;
    // The canonical path makes the shell's local file compare equal to pdf.
    const QString base = QDir(dir.path()).canonicalPath();
    std::vector<QUrl> shellOpened;
    bool shellResult = true;
    TShellOpener previous = SetShellOpener([&](const QUrl& url) {
        shellOpened.push_back(url);
        return shellResult;
    });

    QDir(base).mkpath("games/team");
    const QString pdf = base + "/games/team/roster.pdf";
    WriteFile(pdf, "%PDF-1.4");
    WriteFile(base + "/games/run.sh", "#!/bin/sh\n");
    WriteFile(base + "/secret.txt", "x");

    TFileOpenerByShellExecute shell;
    // An existing file is opened, and the opener says so.
    EXPECT_TRUE(shell.OpenFile(nullptr, nullptr, pdf, nullptr, {}));
    ASSERT_EQ(shellOpened.size(), 1u);
    EXPECT_EQ(shellOpened[0].toLocalFile(), pdf);
    // The desktop's failure is reported.
    shellResult = false;
    EXPECT_FALSE(shell.OpenFile(nullptr, nullptr, pdf, nullptr, {}));
    shellResult = true;
    // Missing files and scripts are not opened.
    EXPECT_FALSE(shell.OpenFile(nullptr, nullptr, base + "/missing.pdf", nullptr, {}));
    EXPECT_FALSE(shell.OpenFile(nullptr, nullptr, base + "/games/run.sh", nullptr, {}));
    // Only the two calls on the existing PDF reached the desktop; the missing file and the script
    // were refused before it.
    EXPECT_EQ(shellOpened.size(), 2u);

    // Names read from a data file are resolved inside its folder.
    const QString games = base + "/games";
    shellOpened.clear();
    // A relative name with backslashes is resolved against the given folder, here games.
    EXPECT_TRUE(shell.OpenFile(nullptr, nullptr, "team\\roster.pdf", nullptr, games));
    ASSERT_EQ(shellOpened.size(), 1u);
    EXPECT_EQ(shellOpened[0].toLocalFile(), pdf);
    // Names leading out of that folder are refused, whether by ".." or absolute, and so is a
    // script inside it.
    EXPECT_FALSE(shell.OpenFile(nullptr, nullptr, "..\\secret.txt", nullptr, games));
    EXPECT_FALSE(shell.OpenFile(nullptr, nullptr, base + "/secret.txt", nullptr, games));
    EXPECT_FALSE(shell.OpenFile(nullptr, nullptr, "run.sh", nullptr, games));
    EXPECT_EQ(shellOpened.size(), 1u);

    // Names written with a macro.
    SetProgramFolder(games);
    shellOpened.clear();
    EXPECT_TRUE(shell.OpenFile(nullptr, nullptr, "{app}\\team\\roster.pdf", nullptr, {}));
    EXPECT_EQ(shellOpened.size(), 1u);
    SetProgramFolder({});

    // The list: one registered in front of the shell opener, one after it.
    std::vector<QString> log;
    // Shared ownership lets the test change first->Handles after registration and have the list
    // see it.
    auto first = std::make_shared<RecordingOpener>(&log, "first", false);
    auto last = std::make_shared<RecordingOpener>(&log, "last", false);
    // ResetFileOpeners runs on scope exit, even after a failed ASSERT, putting back the list the
    // program started with.
    const TScopeExit startOpeners([] { ResetFileOpeners(); });
    // false places the opener before the shell opener and true after it, as the log order below
    // shows.
    RegisterFileOpener(first, false);
    RegisterFileOpener(last, true);
    shellOpened.clear();
    // Both recorders decline and the shell opener refuses the missing file without calling the
    // desktop, so the result is false and the desktop log stays empty.
    EXPECT_FALSE(OpenFileByOpeners(nullptr, nullptr, base + "/missing.pdf", nullptr));
    EXPECT_EQ(log, (std::vector<QString>{"first:" + base + "/missing.pdf",
                                         "last:" + base + "/missing.pdf"}));
    EXPECT_TRUE(shellOpened.empty());

    // The shell opener handles an existing file, so the last one is not asked.
    log.clear();
    // The shell opener handles the existing file, so the search ends there and "last" is never
    // asked.
    EXPECT_TRUE(OpenFileByOpeners(nullptr, nullptr, pdf, nullptr));
    EXPECT_EQ(log, (std::vector<QString>{"first:" + pdf}));
    EXPECT_EQ(shellOpened.size(), 1u);

    // An opener in front that handles the file stops the search.
    first->Handles = true;
    log.clear();
    shellOpened.clear();
    EXPECT_TRUE(OpenFileByOpeners(nullptr, nullptr, pdf, nullptr));
    EXPECT_EQ(log, (std::vector<QString>{"first:" + pdf}));
    EXPECT_TRUE(shellOpened.empty());

    // Restores the desktop call that was in place before this test.
    SetShellOpener(previous);
}
