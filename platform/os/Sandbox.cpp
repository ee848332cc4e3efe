#include "platform/os/Sandbox.h"

#include "platform/rtl/SysUtils.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// The system's folders (with the fonts' cache, which the formatter's font
// lookup would otherwise build anew, and complain), and the top-level names
// a merged system keeps as links into /usr.
const char* const SystemPaths[] = {"/usr",   "/etc",   "/opt", "/var/cache/fontconfig",
                                   "/bin",   "/sbin",  "/lib", "/lib32",
                                   "/lib64", "/libx32"};

// The system's files of passwords, which the superuser reads without any
// capability, as their owner: shown empty.
const char* const HiddenFiles[] = {"/etc/shadow", "/etc/shadow-", "/etc/gshadow", "/etc/gshadow-"};

// The parts of /proc through which a process changes the whole machine (the
// kernel's settings, a request to the kernel, the interrupts, the buses):
// covered read-only by the launcher only where it finds them writable, and
// the kernel shows /proc/sys to it as read-only while its files stay
// writable to the superuser's program, which keeps uid 0 there. Shown from
// this machine's /proc (the launcher reads a source outside the sandbox):
// the same parts, as none of them names a process.
const char* const MachineWideProc[] = {"/proc/sys", "/proc/sysrq-trigger", "/proc/irq",
                                       "/proc/bus"};

// The arguments that show path in the sandbox as it is here: a link as the
// same link, a folder read-only; nothing for what is not there.
QStringList Shown(const char* path) {
    struct stat info;
    if (::lstat(path, &info) != 0)
        return {};
    const QString name = QString::fromLatin1(path);
    if (S_ISLNK(info.st_mode)) {
        char target[PATH_MAX];
        const ssize_t size = ::readlink(path, target, sizeof target);
        if (size <= 0 || size_t(size) >= sizeof target)
            return {};
        return {QStringLiteral("--symlink"), QFile::decodeName(QByteArray(target, size)), name};
    }
    if (!S_ISDIR(info.st_mode))
        return {};
    return {QStringLiteral("--ro-bind"), name, name};
}

// A folder below /tmp or /dev (a temporary folder in /dev/shm): shown in the
// sandbox's own, mounted first.
bool BelowOwnMount(const QString& folder) {
    return folder.startsWith(QLatin1String("/tmp/")) || folder.startsWith(QLatin1String("/dev/"));
}

// What the probe found: the launcher, or why there is none.
struct TProbe {
    QString Launcher;
    QString Reason;
};

const TProbe& Probe() {
    static const TProbe probe = [] {
        TProbe found;
        const QString bwrap = QStandardPaths::findExecutable(QStringLiteral("bwrap"));
        const QString program = QStandardPaths::findExecutable(QStringLiteral("true"));
        if (bwrap.isEmpty()) {
            found.Reason = QStringLiteral("bwrap is not installed");
            return found;
        }
        if (program.isEmpty()) {
            found.Reason = QStringLiteral("no program \"true\" to try it with");
            return found;
        }
        QProcess process;
        process.setStandardInputFile(QProcess::nullDevice());
        process.setStandardOutputFile(QProcess::nullDevice());
        process.start(bwrap, SandboxArguments({}, program, {}));
        const bool ended = process.waitForFinished(10000);
        if (ended && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0) {
            found.Launcher = bwrap;
            return found;
        }
        if (process.error() == QProcess::FailedToStart) {
            found.Reason =
                QStringLiteral("%1 cannot be started: %2").arg(bwrap, process.errorString());
            return found;
        }
        if (!ended)
            process.kill();
        // Its first line says why (user namespaces refused, most often).
        const QString said = QString::fromLocal8Bit(process.readAllStandardError())
                                 .section(QLatin1Char('\n'), 0, 0)
                                 .trimmed()
                                 .left(300);
        found.Reason = QStringLiteral("bwrap cannot start a sandbox here: %1")
                           .arg(!said.isEmpty() ? said
                                : ended ? QStringLiteral("exit code %1").arg(process.exitCode())
                                        : QStringLiteral("no answer in 10 s"));
        return found;
    }();
    return probe;
}

QString& RefusedForTests() {
    static QString reason;
    return reason;
}

} // namespace

QStringList SandboxArguments(const TSandbox& sandbox, const QString& program,
                             const QStringList& arguments) {
    // A session of its own: nothing in it can type into the terminal the
    // program was started from. The launcher's end (the program's time limit,
    // the user's stop, the program's death) ends everything inside, as the
    // sandbox's first process goes with it and its process namespace with
    // that process; the launcher's own end does not wait for them
    // (TSandboxStatus does). No capability: started by the superuser, the
    // program would otherwise keep them all inside, and could remount a
    // folder shown read-only as writable.
    QStringList result = {QStringLiteral("--unshare-all"), QStringLiteral("--die-with-parent"),
                          QStringLiteral("--new-session"), QStringLiteral("--cap-drop"),
                          QStringLiteral("ALL")};
    if (sandbox.StatusDescriptor >= 0)
        result << QStringLiteral("--json-status-fd") << QString::number(sandbox.StatusDescriptor);
    for (const char* path : SystemPaths)
        result << Shown(path);
    // Later mounts cover earlier ones. The folders given come before /dev,
    // /proc and /tmp, so that none of them (the root, say) shows the
    // machine's devices, processes or temporary files; those below /tmp or
    // /dev come after them, in the sandbox's own. Within each, the writable
    // folders come last, so that a run folder inside a read-only one stays
    // writable.
    const auto bind = [&](bool below) {
        for (const QString& folder : sandbox.ReadOnly)
            if (BelowOwnMount(folder) == below)
                result << QStringLiteral("--ro-bind") << folder << folder;
        for (const QString& folder : sandbox.Writable)
            if (BelowOwnMount(folder) == below)
                result << QStringLiteral("--bind") << folder << folder;
    };
    bind(false);
    result << QStringLiteral("--dev") << QStringLiteral("/dev") << QStringLiteral("--proc")
           << QStringLiteral("/proc");
    for (const char* path : MachineWideProc)
        result << QStringLiteral("--ro-bind-try") << QString::fromLatin1(path)
               << QString::fromLatin1(path);
    result << QStringLiteral("--tmpfs") << QStringLiteral("/tmp");
    bind(true);
    for (const char* path : HiddenFiles) {
        struct stat info;
        if (::lstat(path, &info) == 0 && S_ISREG(info.st_mode))
            result << QStringLiteral("--ro-bind") << QStringLiteral("/dev/null")
                   << QString::fromLatin1(path);
    }
    QString working = sandbox.WorkingFolder;
    if (working.isEmpty())
        working = sandbox.Writable.isEmpty() ? QStringLiteral("/") : sandbox.Writable.first();
    result << QStringLiteral("--chdir") << working << QStringLiteral("--") << program << arguments;
    return result;
}

const QString& SandboxLauncher() {
    static const QString none;
    return RefusedForTests().isEmpty() ? Probe().Launcher : none;
}

QString SandboxUnavailableReason() {
    return RefusedForTests().isEmpty() ? Probe().Reason : RefusedForTests();
}

void SetSandboxRefusedForTests(const QString& reason) {
    RefusedForTests() = reason;
}

namespace {

// Through the system call: the C library's header of this system declares
// them without C linkage, so that C++ cannot reach its functions.
int PidfdOpen(qint64 pid) {
    return int(::syscall(SYS_pidfd_open, pid_t(pid), 0U));
}

int PidfdSendSignal(int pidfd, int signal) {
    return int(::syscall(SYS_pidfd_send_signal, pidfd, signal, nullptr, 0U));
}

// The parent of the process of that id, 0 when it is gone.
qint64 ParentOf(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    // "pid (name) state ppid ...": the name may hold anything, ")" included.
    const QByteArray text = stat.readAll();
    const qsizetype close = text.lastIndexOf(')');
    return close < 0 ? 0 : text.mid(close + 2).split(' ').value(1).toLongLong();
}

} // namespace

TSandboxStatus::TSandboxStatus() {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0)
        throw EInOutError(QStringLiteral("Cannot make a pipe for the sandbox's launcher. %1")
                              .arg(QString::fromLocal8Bit(std::strerror(errno))));
    FRead = ends[0];
    FWrite = ends[1];
    ::fcntl(FRead, F_SETFL, O_NONBLOCK);
}

TSandboxStatus::~TSandboxStatus() {
    for (const int fd : {FRead, FWrite, FFirstProcess})
        if (fd >= 0)
            ::close(fd);
}

void TSandboxStatus::Launched(qint64 launcher) {
    FLauncher = launcher;
    // The pipe then ends with the launcher, which closes it in the sandbox.
    if (FWrite >= 0)
        ::close(std::exchange(FWrite, -1));
}

// A line a piece: the first process's id right after it is made, and the
// program's exit code at the end, only when the program was started.
void TSandboxStatus::Read() {
    char buffer[4096];
    ssize_t size;
    while ((size = ::read(FRead, buffer, sizeof buffer)) > 0)
        FSaid.append(buffer, size);
    for (qsizetype end; (end = FSaid.indexOf('\n')) >= 0; FSaid.remove(0, end + 1)) {
        const QJsonObject said = QJsonDocument::fromJson(FSaid.left(end)).object();
        if (said.contains(QLatin1String("child-pid")))
            Hold(said.value(QLatin1String("child-pid")).toInteger());
        if (said.contains(QLatin1String("exit-code")))
            FProgramStarted = true;
    }
}

// Held by a descriptor of its own, which stands for that process and no
// other; checked while held, so that a process still there after the check
// is the one checked. One that is no longer the launcher's child is not
// held: the launcher is gone, and the number may be another process's (the
// sandbox's own is then ended by the kernel, as it ends with the launcher).
void TSandboxStatus::Hold(qint64 pid) {
    if (pid <= 0 || FLauncher <= 0 || FFirstProcess >= 0)
        return;
    const int held = PidfdOpen(pid);
    if (held < 0)
        return; // gone already, and with it everything in the sandbox
    if (ParentOf(pid) == FLauncher && PidfdSendSignal(held, 0) == 0)
        FFirstProcess = held;
    else
        ::close(held);
}

void TSandboxStatus::End(int waitMs) {
    if (FFirstProcess < 0)
        return;
    PidfdSendSignal(FFirstProcess, SIGKILL);
    // Readable once the process has ended, which the sandbox's init does
    // only after everything in its namespace has.
    const QDeadlineTimer deadline(waitMs);
    pollfd gone{FFirstProcess, POLLIN, 0};
    while (::poll(&gone, 1, int(deadline.remainingTime())) < 0 && errno == EINTR) {
    }
    ::close(std::exchange(FFirstProcess, -1));
}
