#include "platform/os/Sandbox.h"

#include "platform/os/Process.h"

#include <QFile>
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

} // namespace

QStringList SandboxArguments(const TSandbox& sandbox, const QString& program,
                             const QStringList& arguments) {
    // A session of its own: nothing in it can type into the terminal the
    // program was started from. The launcher's end (the program's time limit,
    // the user's stop, the program's death) ends everything inside, as the
    // sandbox's first process goes with it and its process namespace with
    // that process.
    QStringList result = {QStringLiteral("--unshare-all"), QStringLiteral("--die-with-parent"),
                          QStringLiteral("--new-session")};
    for (const char* path : SystemPaths)
        result << Shown(path);
    result << QStringLiteral("--dev") << QStringLiteral("/dev") << QStringLiteral("--proc")
           << QStringLiteral("/proc") << QStringLiteral("--tmpfs") << QStringLiteral("/tmp");
    // Later mounts cover earlier ones: the writable folders come last, so that
    // a run folder inside a read-only one stays writable.
    for (const QString& folder : sandbox.ReadOnly)
        result << QStringLiteral("--ro-bind") << folder << folder;
    for (const QString& folder : sandbox.Writable)
        result << QStringLiteral("--bind") << folder << folder;
    QString working = sandbox.WorkingFolder;
    if (working.isEmpty())
        working = sandbox.Writable.isEmpty() ? QStringLiteral("/") : sandbox.Writable.first();
    result << QStringLiteral("--chdir") << working << QStringLiteral("--") << program << arguments;
    return result;
}

const QString& SandboxLauncher() {
    static const QString launcher = [] {
        const QString bwrap = QStandardPaths::findExecutable(QStringLiteral("bwrap"));
        const QString probe = QStandardPaths::findExecutable(QStringLiteral("true"));
        if (bwrap.isEmpty() || probe.isEmpty())
            return QString();
        TProcessStart start;
        start.Program = bwrap;
        start.Arguments = SandboxArguments({}, probe, {});
        start.Output = TProcessOutput::Discard;
        start.TimeoutMs = 10000;
        return RunProcess(start) == 0 ? bwrap : QString();
    }();
    return launcher;
}
