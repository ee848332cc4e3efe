#include "platform/os/Sandbox.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <climits>

#include <sys/stat.h>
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
    // that process. No capability: started by the superuser, the program
    // would otherwise keep them all inside, and could remount a folder shown
    // read-only as writable.
    QStringList result = {QStringLiteral("--unshare-all"), QStringLiteral("--die-with-parent"),
                          QStringLiteral("--new-session"), QStringLiteral("--cap-drop"),
                          QStringLiteral("ALL")};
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
           << QStringLiteral("/proc") << QStringLiteral("--tmpfs") << QStringLiteral("/tmp");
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
