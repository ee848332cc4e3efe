#include "platform/os/StaleFiles.h"

#include "platform/rtl/Guards.h"
#include "platform/rtl/SysUtils.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

QString ErrorText(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

TStaleWalkHook& WalkHook() {
    static TStaleWalkHook hook;
    return hook;
}

// The names in the folder open at fd (its descriptor stays open and is not
// moved: the listing reads a descriptor of its own).
std::vector<QByteArray> EntryNames(int fd) {
    std::vector<QByteArray> names;
    const int own = ::openat(fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (own < 0)
        return names;
    DIR* dir = ::fdopendir(own);
    if (!dir) {
        ::close(own);
        return names;
    }
    const TScopeExit closeDir([dir] { ::closedir(dir); });
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            names.push_back(name);
    }
    return names;
}

bool RemoveOwnEntry(int parent, const QByteArray& name, const QString& parentPath);

// Empties the folder open at fd of what this user owns.
void RemoveOwnContents(int fd, const QString& path) {
    for (const QByteArray& name : EntryNames(fd))
        RemoveOwnEntry(fd, name, path);
}

// Removes the entry name of the folder open at parent when this user owns it;
// a folder with what it holds. A link goes as itself.
bool RemoveOwnEntry(int parent, const QByteArray& name, const QString& parentPath) {
    struct stat st;
    if (::fstatat(parent, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
        st.st_uid != ::geteuid())
        return false;
    if (!S_ISDIR(st.st_mode))
        return ::unlinkat(parent, name.constData(), 0) == 0;
    const QString path = parentPath + QLatin1Char('/') + QFile::decodeName(name);
    if (WalkHook())
        WalkHook()(path);
    // Whatever now has the name: no link is entered, and only a folder of this
    // user's own is emptied.
    const int fd =
        ::openat(parent, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    {
        const TScopeExit closeFd([fd] { ::close(fd); });
        struct stat opened;
        if (::fstat(fd, &opened) != 0 || opened.st_uid != ::geteuid())
            return false;
        RemoveOwnContents(fd, path);
    }
    return ::unlinkat(parent, name.constData(), AT_REMOVEDIR) == 0;
}

} // namespace

QString PrivateTempFolder() {
    const QString path = QDir::tempPath() + QStringLiteral("/courtnote-%1").arg(::geteuid());
    const QByteArray native = QFile::encodeName(path);
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        throw EInOutError(QString("Cannot create folder \"%1\". %2").arg(path, ErrorText(errno)));
    struct stat st;
    if (::lstat(native.constData(), &st) != 0)
        throw EInOutError(QString("Cannot open folder \"%1\". %2").arg(path, ErrorText(errno)));
    // The shared temporary folder is sticky: once the folder is ours and closed
    // to others, nobody else can rename, replace or fill it.
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() || (st.st_mode & 077) != 0)
        throw EInOutError(QString("The temporary folder \"%1\" is not a folder of this user's "
                                  "own that only this user may open.")
                              .arg(path));
    return path;
}

QString OwnTag() {
    return QStringLiteral("courtnote-%1-").arg(::getpid());
}

bool IsProcessRunning(qint64 pid) {
    if (pid <= 0 || pid > INT_MAX)
        return false;
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

void SetStaleWalkHookForTests(TStaleWalkHook hook) {
    WalkHook() = std::move(hook);
}

int RemoveStaleEntries(const QString& folder, const QString& pattern) {
    const QRegularExpression match(QRegularExpression::anchoredPattern(pattern));
    // The folder is the caller's choice (a game's folder may be a link); only
    // below it nothing is followed.
    const int fd =
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    const TScopeExit closeFd([fd] { ::close(fd); });
    int removed = 0;
    const std::vector<QByteArray> names = EntryNames(fd);
    for (const QByteArray& name : names) {
        const QRegularExpressionMatch found = match.match(QFile::decodeName(name));
        if (found.hasMatch() && !IsProcessRunning(found.captured(1).toLongLong()) &&
            RemoveOwnEntry(fd, name, folder))
            ++removed;
    }
    return removed;
}
