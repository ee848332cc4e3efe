#include "platform/os/StaleFiles.h"

#include "platform/rtl/Guards.h"
#include "platform/rtl/SysUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <pwd.h>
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
    // user's own is emptied. One left without the rights to list or empty it
    // (a formatter may leave its run folder so) is given them first: a folder
    // of ours would otherwise stay for ever, with what it holds.
    const int held =
        ::openat(parent, name.constData(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (held < 0)
        return false;
    {
        const TScopeExit closeHeld([held] { ::close(held); });
        struct stat opened;
        if (::fstat(held, &opened) != 0 || opened.st_uid != ::geteuid())
            return false;
        if ((opened.st_mode & S_IRWXU) != S_IRWXU) {
            // The descriptor held is the folder checked; its mode is changed
            // through it, never through the name.
            const QByteArray self = "/proc/self/fd/" + QByteArray::number(held);
            ::chmod(self.constData(), (opened.st_mode & 07777) | S_IRWXU);
        }
        const int fd = ::openat(held, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            return false;
        const TScopeExit closeFd([fd] { ::close(fd); });
        RemoveOwnContents(fd, path);
    }
    return ::unlinkat(parent, name.constData(), AT_REMOVEDIR) == 0;
}

// "user <name> (uid <n>)", or "uid <n>" for an id without a name.
QString UserText(uid_t uid) {
    struct passwd entry;
    struct passwd* found = nullptr;
    std::vector<char> buffer(16384);
    if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found)
        return QStringLiteral("user %1 (uid %2)")
            .arg(QString::fromLocal8Bit(found->pw_name))
            .arg(uid);
    return QStringLiteral("uid %1").arg(uid);
}

// A folder, not a link, of this user that no other user may open.
bool IsPrivateFolder(const QByteArray& path) {
    struct stat st;
    return ::lstat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
           (st.st_mode & 077) == 0;
}

// "courtnote" in the user's runtime folder, made when missing; empty when
// $XDG_RUNTIME_DIR is unset, not absolute, or not a folder (a link is not
// followed) of this user with mode 0700 as the system makes it, or when what
// stands at the name inside it is no private folder of this user.
QString RuntimeFolder() {
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (!runtime.startsWith('/'))
        return {};
    struct stat st;
    if (::lstat(runtime.constData(), &st) != 0 || !S_ISDIR(st.st_mode) ||
        st.st_uid != ::geteuid() || (st.st_mode & 0777) != 0700)
        return {};
    const QByteArray path = runtime + "/courtnote";
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
        return {};
    return IsPrivateFolder(path) ? QFile::decodeName(path) : QString();
}

// The folders this process made in shared temporary folders, one for each
// (tests change TMPDIR), and the temporary folders already rid of what this
// user's dead processes left there. What was made goes at exit when empty.
class TOwnFolders {
public:
    static TOwnFolders& Instance() {
        static TOwnFolders instance;
        return instance;
    }
    ~TOwnFolders() {
        for (const QString& path : std::as_const(FMade))
            ::rmdir(QFile::encodeName(path).constData());
    }
    TOwnFolders(const TOwnFolders&) = delete;
    TOwnFolders& operator=(const TOwnFolders&) = delete;

    // Removes, once per temporary folder, the folders of this user's
    // processes that died, with what they hold.
    void RemoveDeadOnes(const QString& temp) {
        {
            const std::lock_guard lock(FMutex);
            if (FSwept.contains(temp))
                return;
            FSwept.insert(temp);
        }
        RemoveStaleEntries(temp,
                           QStringLiteral("courtnote-%1-(\\d+)-[A-Za-z0-9]{6}").arg(::geteuid()));
    }

    // This process's folder in temp, made fresh when it has none or what it
    // had is gone or changed.
    QString In(const QString& temp) {
        const std::lock_guard lock(FMutex);
        const QString known = FByTemp.value(temp);
        if (!known.isEmpty() && IsPrivateFolder(QFile::encodeName(known)))
            return known;
        QByteArray pattern = QFile::encodeName(
            temp + QStringLiteral("/courtnote-%1-%2-XXXXXX").arg(::geteuid()).arg(::getpid()));
        if (!::mkdtemp(pattern.data())) {
            const int error = errno;
            struct stat st;
            const QString owner = ::stat(QFile::encodeName(temp).constData(), &st) == 0
                                      ? QStringLiteral(" (owned by %1)").arg(UserText(st.st_uid))
                                      : QString();
            throw EInOutError(
                QStringLiteral("Cannot create a private temporary folder for %1 in \"%2\"%3. %4. "
                               "Make room there and let this user write in it, or set TMPDIR to "
                               "a folder of this user's own.")
                    .arg(UserText(::geteuid()), QDir::toNativeSeparators(temp), owner,
                         ErrorText(error)));
        }
        const QString made = QFile::decodeName(pattern);
        FByTemp.insert(temp, made);
        FMade.append(made);
        return made;
    }

private:
    TOwnFolders() = default;
    std::mutex FMutex;
    QHash<QString, QString> FByTemp;
    QStringList FMade;
    QSet<QString> FSwept;
};

} // namespace

QString PrivateTempFolder() {
    // Empty when TMPDIR names no folder (the path is made canonical).
    const QString temp = QDir::tempPath();
    TOwnFolders& own = TOwnFolders::Instance();
    // Whichever folder is used, what this user's dead processes left in the
    // shared one (when they had no runtime folder) is found there.
    if (!temp.isEmpty())
        own.RemoveDeadOnes(temp);
    const QString runtime = RuntimeFolder();
    if (!runtime.isEmpty())
        return runtime;
    if (temp.isEmpty()) {
        const QString named = qEnvironmentVariable("TMPDIR");
        throw EInOutError(QStringLiteral("Cannot create a private temporary folder for %1: the "
                                         "temporary folder \"%2\" does not exist. Set TMPDIR to "
                                         "a folder of this user's own.")
                              .arg(UserText(::geteuid()),
                                   QDir::toNativeSeparators(named.isEmpty() ? "/tmp" : named)));
    }
    return own.In(temp);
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

bool RemoveOwnTree(const QString& path) {
    const QFileInfo info(path);
    const int fd = ::open(QFile::encodeName(info.absolutePath()).constData(),
                          O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const TScopeExit closeFd([fd] { ::close(fd); });
    return RemoveOwnEntry(fd, QFile::encodeName(info.fileName()), info.absolutePath());
}
