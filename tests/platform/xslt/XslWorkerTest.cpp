// The worker process of a transformation ends with the program that started
// it, however the program ends, and holds nothing of the program's: the lock
// of a game the program had open goes with the program.

#include "platform/os/FileLock.h"
#include "platform/xslt/XslTransform.h"
#include "support/TimeLimits.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The processes whose parent is parent.
QList<pid_t> ChildrenOf(pid_t parent) {
    QList<pid_t> children;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString& entry : entries) {
        bool number = false;
        const pid_t pid = pid_t(entry.toInt(&number));
        if (!number)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // "pid (name) state ppid ...": the name may hold spaces, not ") ".
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(") ") + 2).split(' ');
        if (fields.size() > 1 && fields[1].toInt() == parent)
            children << pid;
    }
    return children;
}

// Whether the process has the file open (by any name).
bool HasOpen(pid_t pid, const QString& file) {
    struct stat target;
    if (::stat(QFile::encodeName(file).constData(), &target) != 0)
        return false;
    const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
    for (const QString& fd :
         fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        struct stat open;
        if (::stat(QFile::encodeName(fds.filePath(fd)).constData(), &open) == 0 &&
            open.st_dev == target.st_dev && open.st_ino == target.st_ino)
            return true;
    }
    return false;
}

// Polls condition until it holds or the (generous) deadline passes.
bool Eventually(const std::function<bool()>& condition) {
    const QDeadlineTimer deadline(HangLimitMs(30000));
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(10);
    }
    return true;
}

// A program holding the game open runs a transformation that takes minutes.
[[noreturn]] void RunProgram(const QString& game, int ready) {
    const TFileLock lock(game);
    if (lock.State() != TFileLock::TState::Held)
        ::_exit(2);
    // Over 10^15 steps: it runs until it is ended.
    const QString xsl = QStringLiteral(R"XSL(<xsl:stylesheet version="1.0"
    xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:template match="/">
    <xsl:for-each select="//n"><xsl:for-each select="//n"><xsl:for-each select="//n">
      <xsl:if test="false()">x</xsl:if>
    </xsl:for-each></xsl:for-each></xsl:for-each>
  </xsl:template>
</xsl:stylesheet>)XSL");
    const QString xml =
        QStringLiteral("<a>") + QStringLiteral("<n/>").repeated(1 << 17) + QStringLiteral("</a>");
    SetXslLimits({600 * 1000, 1024LL * 1024 * 1024});
    // Core dumps on, as a user may have them: the worker leaves none all the same.
    rlimit core{};
    ::getrlimit(RLIMIT_CORE, &core);
    core.rlim_cur = core.rlim_max;
    ::setrlimit(RLIMIT_CORE, &core);
    if (::write(ready, "R", 1) != 1)
        ::_exit(4);
    try {
        TransformXml(xml, xsl);
    } catch (...) {
    }
    ::_exit(0);
}

} // namespace

TEST(XslWorker, AProgramThatDiesTakesItsWorkerAndLeavesTheGameFree) {
    // What a dying program leaves is handed to this process, which waits for it.
    ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString game = dir.filePath(QStringLiteral("final.cngame"));
    {
        QFile file(game);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    for (const int signal : {SIGKILL, SIGTERM}) {
        SCOPED_TRACE(signal);
        int ready[2];
        ASSERT_EQ(::pipe2(ready, O_CLOEXEC), 0);
        const pid_t program = ::fork();
        ASSERT_GE(program, 0);
        if (program == 0) {
            ::close(ready[0]);
            RunProgram(game, ready[1]);
        }
        ::close(ready[1]);
        char sign = 0;
        const bool started = ::read(ready[0], &sign, 1) == 1;
        ::close(ready[0]);
        pid_t worker = 0;
        ASSERT_TRUE(started && Eventually([&] {
                        const QList<pid_t> children = ChildrenOf(program);
                        worker = children.isEmpty() ? 0 : children.front();
                        return worker != 0;
                    }));
        // While it runs: none of the program's files open (the game's lock
        // above all), a processor time bound of the transformation's, and no
        // core file of what it holds (the game's data) when that bound kills it.
        const QString lockFile = TFileLock::LockFileName(game);
        EXPECT_TRUE(Eventually([&] { return !HasOpen(worker, lockFile); }));
        QFile limits(QStringLiteral("/proc/%1/limits").arg(worker));
        ASSERT_TRUE(limits.open(QIODevice::ReadOnly));
        QByteArray cpu, core;
        for (const QByteArray& line : limits.readAll().split('\n')) {
            if (line.startsWith("Max cpu time"))
                cpu = line;
            if (line.startsWith("Max core file size"))
                core = line;
        }
        EXPECT_EQ(cpu.simplified(), "Max cpu time 600 601 seconds");
        EXPECT_EQ(core.simplified(), "Max core file size 0 0 bytes");

        ASSERT_EQ(::kill(program, signal), 0);
        int status = 0;
        ASSERT_EQ(::waitpid(program, &status, 0), program);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal);
        // The game opens at once, and the worker is gone.
        EXPECT_TRUE(Eventually([&] { return TFileLock(game).State() == TFileLock::TState::Held; }));
        const bool ended =
            Eventually([&] { return ::waitpid(worker, &status, WNOHANG) == worker; });
        EXPECT_TRUE(ended);
        if (!ended) {
            ::kill(worker, SIGKILL);
            ::waitpid(worker, &status, 0);
        }
    }
}
