#include "platform/os/FileOps.h"
#include "platform/os/Folders.h"
#include "platform/os/Process.h"
#include "platform/os/ShellOpen.h"
#include "platform/rtl/StopRequest.h"
#include "support/ProcessGuards.h"
#include "support/TimeLimits.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>

#include <cstdlib>
#include <ostream>
#include <vector>

#include <unistd.h>

// Texts in failure messages as text.
static void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace {

void WriteFile(const QString& name, const QByteArray& bytes,
               QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner) {
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    file.setPermissions(permissions);
}

QByteArray ReadFile(const QString& name) {
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// Points HOME and the XDG folders at a temporary folder, with a user-dirs
// file that moves Documents and disables Desktop, as xdg-user-dirs writes it.
class XdgHome {
public:
    XdgHome() {
        const QString home = dir.path();
        env.Set("HOME", home);
        env.Set("XDG_CONFIG_HOME", home + "/cfg");
        env.Set("XDG_DATA_HOME", home + "/data");
        env.Set("XDG_CACHE_HOME", home + "/cache");
        QDir(home).mkpath("cfg");
        WriteFile(home + "/cfg/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/My Docs\"\n"
                                                "XDG_DESKTOP_DIR=\"$HOME/\"\n"
                                                "XDG_TEMPLATES_DIR=\"$HOME/Vorlagen\"\n");
    }
    QString Home() const { return dir.path(); }

private:
    QTemporaryDir dir;
    TEnvGuard env;
};

TProcessStart Start(const QString& program, const QStringList& arguments,
                    const QString& folder = {}, TProcessOutput output = TProcessOutput::Forward) {
    TProcessStart start;
    start.Program = program;
    start.Arguments = arguments;
    start.WorkingFolder = folder;
    start.Output = output;
    return start;
}

} // namespace

TEST(OsFolders, SpecialFoldersFollowXdg) {
    XdgHome xdg;
    const QString home = xdg.Home();
    struct Case {
        int csidl;
        QString folder;
    };
    const std::vector<Case> cases{
        {5, home + "/My Docs"},           // documents
        {0, ""},                          // desktop disabled (set to home)
        {16, ""},                         // desktop folder, likewise
        {21, home + "/Vorlagen"},         // templates
        {2, home + "/data/applications"}, // start-menu programs
        {7, home + "/cfg/autostart"},     // start-up
        {26, home + "/cfg"},              // roaming application data
        {28, home + "/data"},             // local application data
        {32, home + "/cache"},            // Internet cache
        {20, home + "/data/fonts"},       // fonts
        {38, "/opt"},                     // program files
        {1, ""},                          // Internet (virtual)
        {4, ""},                          // printers (virtual)
        {10, ""},                         // recycle bin (virtual)
        {17, ""},                         // computer (virtual)
        {33, ""},                         // cookies
        {99, ""},                         // not a special folder
    };
    for (const Case& c : cases)
        EXPECT_EQ(SpecialFolder(c.csidl), c.folder) << "CSIDL " << c.csidl;
}

TEST(OsFolders, ProgramAndTemporaryFolders) {
    const QString running = ProgramFolder();
    EXPECT_FALSE(running.isEmpty());
    EXPECT_TRUE(QDir(running).exists());
    SetProgramFolder("/opt/courtnote/bin/");
    EXPECT_EQ(ProgramFolder(), "/opt/courtnote/bin");
    SetProgramFolder({});
    EXPECT_EQ(ProgramFolder(), running);

    const QString temp = TempFolder();
    EXPECT_TRUE(temp.endsWith('/'));
    EXPECT_TRUE(QDir(temp).exists());
}

TEST(OsFileOps, CopyHonoursOverwriteAndLeavesTargetOnFailure) {
    QTemporaryDir dir;
    const QString a = dir.filePath("a.bin"), b = dir.filePath("b.bin");
    WriteFile(a, QByteArray("\x00\x01 first", 8));
    EXPECT_TRUE(CopyFileTo(a, b, false));
    EXPECT_EQ(ReadFile(b), QByteArray("\x00\x01 first", 8));

    WriteFile(a, "second");
    EXPECT_FALSE(CopyFileTo(a, b, false)); // target exists
    EXPECT_EQ(ReadFile(b), QByteArray("\x00\x01 first", 8));
    EXPECT_TRUE(CopyFileTo(a, b, true));
    EXPECT_EQ(ReadFile(b), "second");

    EXPECT_FALSE(CopyFileTo(dir.filePath("missing"), dir.filePath("c"), true));
    EXPECT_FALSE(QFile::exists(dir.filePath("c")));
    EXPECT_FALSE(CopyFileTo(a, dir.filePath("no/such/folder/c"), true));
    EXPECT_FALSE(CopyFileTo(dir.path(), dir.filePath("d"), true)); // a folder is no file
}

// A folder without any write bit takes no new file and lets none be replaced,
// for the superuser too (whom access() lets write anything), the same rule
// for both questions.
TEST(OsFileOps, AFolderWithoutWriteBitsTakesAndReplacesNothing) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString open = dir.filePath("open"), closed = dir.filePath("closed");
    ASSERT_TRUE(QDir().mkdir(open) && QDir().mkdir(closed));
    WriteFile(open + "/game.pdf", "x");
    WriteFile(closed + "/game.pdf", "x");
    ASSERT_TRUE(QFile::setPermissions(closed, QFile::ReadOwner | QFile::ExeOwner));
    const struct {
        QString Folder;
        bool Takes;
    } cases[] = {
        {open, true},
        {closed, false},
        {dir.filePath("missing"), false},
        {open + "/game.pdf", false}, // a file is no folder
    };
    for (const auto& c : cases)
        EXPECT_EQ(FolderTakesNewFiles(c.Folder), c.Takes) << c.Folder.toStdString();
    EXPECT_TRUE(CanReplaceFile(open + "/game.pdf"));
    EXPECT_FALSE(CanReplaceFile(closed + "/game.pdf"));
    // Nothing to replace: a new file may take the name.
    EXPECT_TRUE(CanReplaceFile(open + "/new.pdf"));
    QFile::setPermissions(closed, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TEST(OsProcess, ArgumentsReachTheProgramUntouched) {
    QTemporaryDir dir;
    const QString out = dir.filePath("args.txt");
    // Each argument on its own line, exactly as received.
    const QStringList args{"-c",
                           "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$0\"",
                           out,
                           "two words",
                           "quote \" and ' mixed",
                           "semi; rm -rf /tmp/x",
                           "$(echo injected)",
                           "`id`",
                           "back\\slash",
                           ""};
    EXPECT_EQ(RunProcess(Start("/bin/sh", args, {}, TProcessOutput::Discard)), 0);
    EXPECT_EQ(QString::fromUtf8(ReadFile(out)),
              "two words\nquote \" and ' mixed\nsemi; rm -rf /tmp/x\n$(echo injected)\n`id`\n"
              "back\\slash\n\n");
}

TEST(OsProcess, ExitCodesCrashesAndMissingPrograms) {
    struct Case {
        TProcessStart start;
        int result;
    };
    const std::vector<Case> cases{
        {Start("/bin/sh", {"-c", "exit 0"}), 0},
        {Start("/bin/sh", {"-c", "exit 1"}), 1},
        {Start("/bin/sh", {"-c", "exit 42"}), 42},
        {Start("sh", {"-c", "exit 7"}), 7}, // found in PATH
        {Start("/bin/sh", {"-c", "kill -KILL $$"}), ProcessCrashed},
        {Start("/no/such/program", {}), ProcessNotStarted},
        {Start("no-such-program-courtnote", {}), ProcessNotStarted},
        {Start("", {}), ProcessNotStarted},
        {Start("/bin/sh", {"-c", "exit 0"}, "/no/such/folder"), ProcessNotStarted},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RunProcess(c.start), c.result)
            << c.start.Program.toStdString() << " " << c.start.Arguments.join(' ').toStdString();
}

TEST(OsProcess, BoundedWaitThenKill) {
    std::unique_ptr<TProcessHandle> handle = StartProcess(Start("/bin/sleep", {"30"}));
    ASSERT_TRUE(handle);
    EXPECT_TRUE(handle->IsRunning());
    EXPECT_FALSE(handle->WaitForExit(50));
    handle->Kill();
    EXPECT_FALSE(handle->IsRunning());
    EXPECT_EQ(handle->ExitCode(), ProcessCrashed);
    EXPECT_TRUE(handle->WaitForExit(0));

    handle = StartProcess(Start("/bin/sh", {"-c", "exit 81"}));
    ASSERT_TRUE(handle);
    EXPECT_TRUE(handle->WaitForExit(HangLimitMs(10000)));
    EXPECT_EQ(handle->ExitCode(), 81);
    handle->Kill(); // ended already: nothing to do
    EXPECT_EQ(handle->ExitCode(), 81);
}

namespace {

// Whether the process of that id has ended (gone, or a zombie left to be reaped).
bool Ended(qint64 pid) {
    for (const QDeadlineTimer limit(HangLimitMs(2000)); !limit.hasExpired();) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            return true;
        const QByteArray text = stat.readAll();
        const qsizetype close = text.lastIndexOf(')');
        if (close >= 0 && text.mid(close + 2, 1) == "Z")
            return true;
        QThread::msleep(10);
    }
    return false;
}

} // namespace

// A time limit ends the program and whatever it started; a program that ends
// in time leaves nothing running behind it either.
TEST(OsProcess, ATimeLimitEndsTheProgramAndWhatItStarted) {
    QTemporaryDir dir;
    const QString pidFile = dir.filePath("child.pid");
    const struct {
        const char* Script;
        int Result;
    } cases[] = {
        {"sleep 60 & echo $! > \"$0\"; wait", ProcessTimedOut},
        {"sleep 60 & echo $! > \"$0\"; exit 0", 0},
    };
    for (const auto& c : cases) {
        QFile::remove(pidFile);
        TProcessStart start =
            Start("/bin/sh", {"-c", c.Script, pidFile}, {}, TProcessOutput::Discard);
        start.TimeoutMs = 500;
        EXPECT_EQ(RunProcess(start), c.Result) << c.Script;
        const qint64 child = ReadFile(pidFile).trimmed().toLongLong();
        ASSERT_GT(child, 0) << c.Script;
        EXPECT_TRUE(Ended(child)) << c.Script;
    }
}

// A wait for a program that works for an operation ends with the program's
// end, the user's stop or its time limit; each time the program is ended with
// whatever it started.
TEST(OsProcess, AWaitTheUserMayStopEndsTheProgramAndWhatItStarted) {
    QTemporaryDir dir;
    const QString pidFile = dir.filePath("child.pid");
    const struct {
        const char* Script;
        bool Stop;
        int TimeoutMs;
        int Result;
    } cases[] = {
        {"sleep 60 & echo $! > \"$0\"; wait", true, 0, ProcessStopped},
        {"sleep 60 & echo $! > \"$0\"; wait", false, 2000, ProcessTimedOut},
        {"sleep 60 & echo $! > \"$0\"; exit 7", false, 0, 7},
        {"sleep 60 & echo $! > \"$0\"; kill -KILL $$", false, 0, ProcessCrashed},
    };
    for (const auto& c : cases) {
        QFile::remove(pidFile);
        TProcessStart start =
            Start("/bin/sh", {"-c", c.Script, pidFile}, {}, TProcessOutput::Discard);
        start.TimeoutMs = 600000; // a group of its own
        std::unique_ptr<TProcessHandle> handle = StartProcess(start);
        ASSERT_TRUE(handle) << c.Script;
        // Asked only once the child is there to be ended.
        const TStopRequestScope stop(
            [&] { return c.Stop && !ReadFile(pidFile).trimmed().isEmpty(); });
        EXPECT_EQ(handle->WaitForExitUnlessStopped(c.TimeoutMs), c.Result) << c.Script;
        EXPECT_FALSE(handle->IsRunning()) << c.Script;
        const qint64 child = ReadFile(pidFile).trimmed().toLongLong();
        ASSERT_GT(child, 0) << c.Script;
        EXPECT_TRUE(Ended(child)) << c.Script;
    }
}

// A program's error output read while it runs keeps its start: the program
// never waits to write the rest, which is dropped, and its end is seen
// though a process it left still holds that output.
TEST(OsProcess, TheErrorOutputKeptIsItsStart) {
    const struct {
        const char* Script;
        int Result;
        QByteArray Kept;
    } cases[] = {
        {"printf 'said first, ' >&2; head -c 16777216 /dev/zero | tr '\\0' x >&2; exit 3", 3,
         "said first, " + QByteArray(1000 - 12, 'x')},
        {"printf 'said first' >&2; sleep 60 >&2 & exit 4", 4, "said first"},
    };
    for (const auto& c : cases) {
        TProcessStart start = Start("/bin/sh", {"-c", c.Script}, {}, TProcessOutput::Discard);
        start.ErrorKeptBytes = 1000;
        start.TimeoutMs = 600000; // a group of its own: what it left ends with it
        std::unique_ptr<TProcessHandle> handle = StartProcess(start);
        ASSERT_TRUE(handle) << c.Script;
        EXPECT_EQ(handle->WaitForExitUnlessStopped(HangLimitMs(10000)), c.Result) << c.Script;
        EXPECT_EQ(handle->ErrorOutput().toStdString(), c.Kept.toStdString()) << c.Script;
    }
}

TEST(OsProcess, WorkingFolderAndHandles) {
    QTemporaryDir dir;
    TProcessStart start = Start("/bin/sh", {"-c", "pwd > where.txt; exit 3"}, dir.path());
    std::unique_ptr<TProcessHandle> handle = StartProcess(start);
    ASSERT_TRUE(handle);
    EXPECT_GT(handle->ProcessId(), 0);
    EXPECT_EQ(handle->WaitForExit(), 3);
    EXPECT_EQ(handle->WaitForExit(), 3); // asked again after the end
    EXPECT_EQ(ReadFile(dir.filePath("where.txt")).trimmed(),
              QDir(dir.path()).canonicalPath().toUtf8());

    EXPECT_FALSE(StartProcess(Start("/no/such/program", {})));
    EXPECT_FALSE(StartDetachedProcess(Start("/no/such/program", {})));

    // A detached program runs on and leaves its mark.
    const QString mark = dir.filePath("detached.txt");
    ASSERT_TRUE(StartDetachedProcess(Start("/bin/sh", {"-c", "echo done > \"$0\"", mark})));
    for (const QDeadlineTimer limit(HangLimitMs(5000));
         !limit.hasExpired() && ReadFile(mark).isEmpty();)
        RunProcess(Start("/bin/sleep", {"0.01"}));
    EXPECT_EQ(ReadFile(mark), "done\n");

    // Closing the handle of a running program does not stop it.
    const QString late = dir.filePath("late.txt");
    handle = StartProcess(Start("/bin/sh", {"-c", "sleep 0.2; echo late > \"$0\"", late}));
    ASSERT_TRUE(handle);
    handle.reset();
    for (const QDeadlineTimer limit(HangLimitMs(5000));
         !limit.hasExpired() && ReadFile(late).isEmpty();)
        RunProcess(Start("/bin/sleep", {"0.01"}));
    EXPECT_EQ(ReadFile(late), "late\n");
}

class OsShellOpen : public ::testing::Test {
protected:
    void SetUp() override {
        previous = SetShellOpener([this](const QUrl& url) {
            opened.push_back(url);
            return openerResult;
        });
    }
    void TearDown() override { SetShellOpener(previous); }

    TShellOpener previous;
    std::vector<QUrl> opened;
    bool openerResult = true;
    QTemporaryDir dir;
};

TEST_F(OsShellOpen, OpensDocumentsAndReportsTheOpenersAnswer) {
    const QString pdf = dir.filePath("report file.pdf");
    WriteFile(pdf, "%PDF-1.4\n");
    EXPECT_TRUE(ShellOpenFile(pdf));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], QUrl::fromLocalFile(pdf));
    EXPECT_EQ(opened[0].toLocalFile(), pdf);

    openerResult = false;
    EXPECT_FALSE(ShellOpenFile(pdf));
    EXPECT_FALSE(ShellOpenFile(dir.filePath("missing.pdf")));
    EXPECT_FALSE(ShellOpenFile(dir.path())); // a folder
    EXPECT_FALSE(ShellOpenFile({}));
    EXPECT_EQ(opened.size(), 2u);
}

TEST_F(OsShellOpen, RefusesProgramsScriptsAndDesktopEntries) {
    struct Case {
        const char* name;
        QByteArray content;
        bool executable;
        bool refused;
    };
    const std::vector<Case> cases{
        {"notes.txt", "plain text\n", false, false},
        {"photo.png", "\x89PNG\r\n\x1a\n", false, false},
        {"sheet.pdf", "%PDF-1.7\n", false, false},
        {"tool", "#!/bin/sh\necho hi\n", false, true}, // script without extension
        {"run.sh", "echo hi\n", false, true},          // script by extension
        {"RUN.SH", "echo hi\n", false, true},          // any letter case
        {"prog",
         "\x7f"
         "ELF\x02\x01\x01",
         false, true},                                // native program
        {"setup.exe", "MZ\x90\x00", false, true},     // Windows program
        {"disguised.pdf", "MZ\x90\x00", false, true}, // content wins over the name
        {"app.desktop", "[Desktop Entry]\nExec=x\n", false, true},
        {"entry.txt", "[Desktop Entry]\nType=Application\nExec=x\n", false, true},
        {"readme.txt", "plain text\n", true, true}, // execute permission
        {"script.py", "print(1)\n", false, true},
        {"game.jar", "PK\x03\x04", false, true},
    };
    for (const Case& c : cases) {
        const QString name = dir.filePath(c.name);
        QFile::Permissions perms = QFile::ReadOwner | QFile::WriteOwner;
        if (c.executable)
            perms |= QFile::ExeOwner;
        WriteFile(name, c.content, perms);
        EXPECT_EQ(IsRunnableFile(name), c.refused) << c.name;
        opened.clear();
        EXPECT_EQ(ShellOpenFile(name), !c.refused) << c.name;
        EXPECT_EQ(opened.size(), c.refused ? 0u : 1u) << c.name;
    }
}

TEST(OsResolveInsideFolder, NamesStayInsideTheDataFolder) {
    QTemporaryDir dir;
    const QString base = QDir(dir.path()).canonicalPath();
    QDir(base).mkpath("team/photos");
    QDir(base).mkpath("outside");
    WriteFile(base + "/outside/secret.txt", "x");
    ASSERT_TRUE(QFile::link(base + "/outside", base + "/team/link"));
    const QString team = base + "/team";
    struct Case {
        QString name;
        QString result;
    };
    const std::vector<Case> cases{
        {"logo.png", team + "/logo.png"},
        {"photos\\p1.jpg", team + "/photos/p1.jpg"},
        {"photos/../logo.png", team + "/logo.png"},
        {"./logo.png", team + "/logo.png"},
        {"../outside/secret.txt", ""},
        {"..\\outside\\secret.txt", ""},
        {"photos/../../outside/secret.txt", ""},
        {"/etc/passwd", ""},
        {"link/secret.txt", ""}, // a link that leads out
        {".", ""},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ResolveInsideFolder(c.name, team), c.result) << c.name.toStdString();
    EXPECT_EQ(ResolveInsideFolder("logo.png", ""), "");
}

// A formatter started to end with the program goes when the program dies,
// whatever way it dies: here a child of the test that starts it and exits at
// once.
TEST(OsProcessDeathTest, AProgramMarkedToEndWithTheParentEndsWhenItDies) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child runs this test again from its start: the file is named by the
    // parent's process id, which both know.
    const auto pidFile = [](qint64 testPid) {
        return QDir::temp().filePath(
            QStringLiteral("courtnote-end-with-parent-%1.pid").arg(testPid));
    };
    QFile::remove(pidFile(::getpid()));
    EXPECT_EXIT(
        {
            const QString file = pidFile(::getppid());
            TProcessStart start = Start("/bin/sh", {"-c", "echo $$ > \"$0\"; exec sleep 60", file},
                                        {}, TProcessOutput::Discard);
            start.EndWithParent = true;
            start.TimeoutMs = 60000;
            const std::unique_ptr<TProcessHandle> handle = StartProcess(start);
            for (const QDeadlineTimer limit(HangLimitMs(5000));
                 !limit.hasExpired() && ReadFile(file).trimmed().isEmpty();)
                QThread::msleep(10);
            std::_Exit(handle ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
    const qint64 program = ReadFile(pidFile(::getpid())).trimmed().toLongLong();
    QFile::remove(pidFile(::getpid()));
    ASSERT_GT(program, 0);
    EXPECT_TRUE(Ended(program));
}
