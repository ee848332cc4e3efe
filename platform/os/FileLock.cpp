#include "platform/os/FileLock.h"

#include "platform/os/FileOps.h"
#include "platform/os/StaleFiles.h"
#include "platform/rtl/AtomicFile.h"
#include "platform/rtl/SysUtils.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSysInfo>

#include <cerrno>
#include <ctime>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// How long an empty lock file nobody locks may still be one whose maker is
// about to lock it (made at its name, where there are no hard links).
constexpr time_t CreatingSeconds = 10;
// Rounds of looking and taking before the name, changing under the hands of
// others all along, is taken as held by one of them.
constexpr int Rounds = 32;

TFileLock::THook& Hook() {
    static TFileLock::THook hook;
    return hook;
}

int AtStep(TFileLock::TStep step) {
    return Hook() ? Hook()(step) : 0;
}

// A descriptor closed on every way out.
struct TFd {
    int Fd = -1;
    explicit TFd(int fd = -1) : Fd(fd) {}
    ~TFd() {
        if (Fd >= 0)
            ::close(Fd);
    }
    TFd(const TFd&) = delete;
    TFd& operator=(const TFd&) = delete;
    int Release() { return std::exchange(Fd, -1); }
};

// Whether the name still is the file open as fd.
bool NameIsFile(const QByteArray& name, int fd) {
    struct stat named;
    struct stat open;
    return ::lstat(name.constData(), &named) == 0 && ::fstat(fd, &open) == 0 &&
           named.st_dev == open.st_dev && named.st_ino == open.st_ino;
}

// The holder's process, program and machine, a line each, as Qt's lock files
// name theirs (so a program that reads them that way reads ours too).
QByteArray HolderInfo() {
    return QByteArray::number(QCoreApplication::applicationPid()) + '\n' +
           QCoreApplication::applicationName().toUtf8() + '\n' +
           QSysInfo::machineHostName().toUtf8() + '\n';
}

// The holder a lock file names: its process on the first line (0 when it
// names none), its machine on the third.
struct THolder {
    qint64 Pid = 0;
    QByteArray Host;
};

THolder HolderOf(int fd) {
    char buffer[1024];
    const ssize_t read = ::pread(fd, buffer, sizeof buffer, 0);
    if (read <= 0)
        return {};
    const QList<QByteArray> lines = QByteArray(buffer, read).split('\n');
    if (lines.size() < 2 || lines[0].isEmpty())
        return {};
    bool ok = false;
    const qint64 pid = lines[0].toLongLong(&ok);
    if (!ok || pid <= 0)
        return {};
    return {pid, lines.size() > 2 ? lines[2] : QByteArray()};
}

// Whether the lock file names a process of this machine that no longer runs,
// for when its lock cannot be asked (a file system that refuses it).
bool NamesEndedHolder(int fd) {
    const THolder holder = HolderOf(fd);
    return holder.Pid > 0 && holder.Host == QSysInfo::machineHostName().toUtf8() &&
           !IsProcessRunning(holder.Pid);
}

// The lock's files under passing names: a hidden ".courtnote-<pid>-lock-"
// file beside the lock file (a hard link needs the same file system), left
// only by a process that died between making it and linking it.
const QString PendingPattern = QStringLiteral("\\.courtnote-(\\d+)-lock-[0-9a-f]{8}");

bool Young(const struct stat& file) {
    const time_t age = std::time(nullptr) - file.st_mtime;
    return age < CreatingSeconds && age > -CreatingSeconds;
}

// The errors of link() on a file system that makes no hard links.
bool NoHardLinks(int error) {
    return error == EPERM || error == EOPNOTSUPP || error == ENOTSUP || error == ENOSYS;
}

} // namespace

struct TFileLock::TPending {
    TFd File;
    QByteArray Path;
    bool NoLinks = false;
    ~TPending() {
        if (File.Fd >= 0)
            ::unlink(Path.constData());
    }
};

void TFileLock::SetHookForTests(THook hook) {
    Hook() = std::move(hook);
}

TFileLock::TFileLock(const QString& fileName)
    : FFileName(fileName), FLockName(LockFileName(fileName)) {
    // What a lock attempt killed midway left here goes first.
    RemoveStaleEntries(QFileInfo(FLockName).absolutePath(), PendingPattern);
    const QByteArray name = QFile::encodeName(FLockName);
    TPending pending;
    for (int round = 0; round < Rounds; ++round) {
        struct stat found;
        TOutcome outcome;
        if (::lstat(name.constData(), &found) == 0)
            outcome = Inspect(found);
        else if (errno == ENOENT)
            outcome = pending.NoLinks ? CreateInPlace() : Publish(pending);
        else
            return; // the folder cannot even be searched: Unlocked
        if (outcome == TOutcome::Done)
            return;
    }
    FState = TState::Elsewhere;
}

TFileLock::~TFileLock() {
    if (FFd < 0)
        return;
    // Another's lock file at the name (ours was taken from us by hand) stays.
    const QByteArray name = QFile::encodeName(FLockName);
    if (NameIsFile(name, FFd))
        ::unlink(name.constData());
    ::close(FFd);
}

TFileLock::TOutcome TFileLock::Publish(TPending& pending) {
    if (pending.File.Fd < 0) {
        const QString folder = QFileInfo(FLockName).absolutePath();
        for (int attempt = 0; attempt < 100 && pending.File.Fd < 0; ++attempt) {
            const QByteArray path = QFile::encodeName(
                folder + QStringLiteral("/.%1lock-%2")
                             .arg(OwnTag())
                             .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0')));
            const int fd =
                ::open(path.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
            if (fd >= 0) {
                pending.File.Fd = fd;
                pending.Path = path;
            } else if (errno != EEXIST) {
                break;
            }
        }
        if (pending.File.Fd < 0 || ::flock(pending.File.Fd, LOCK_EX | LOCK_NB) != 0 ||
            !WriteAllToDescriptor(pending.File.Fd, HolderInfo())) {
            FState = TState::Unlocked;
            return TOutcome::Done;
        }
    }
    int error = AtStep(TStep::Publish);
    if (error == 0 &&
        ::link(pending.Path.constData(), QFile::encodeName(FLockName).constData()) != 0)
        error = errno;
    if (error == 0) {
        ::unlink(pending.Path.constData());
        FFd = pending.File.Release();
        FState = TState::Held;
        return TOutcome::Done;
    }
    if (error == EEXIST)
        return TOutcome::Retry;
    if (NoHardLinks(error)) {
        ::unlink(pending.Path.constData());
        ::close(pending.File.Release());
        pending.NoLinks = true;
        return CreateInPlace();
    }
    FState = TState::Unlocked;
    return TOutcome::Done;
}

TFileLock::TOutcome TFileLock::CreateInPlace() {
    const QByteArray name = QFile::encodeName(FLockName);
    TFd file(::open(name.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
    if (file.Fd < 0) {
        if (errno == EEXIST)
            return TOutcome::Retry;
        FState = TState::Unlocked;
        return TOutcome::Done;
    }
    int error = AtStep(TStep::Created);
    // Waits for one who looks at it meanwhile (briefly, to see it young and leave it).
    while (error == 0 && ::flock(file.Fd, LOCK_EX) != 0)
        if (errno != EINTR)
            error = errno;
    if (error != 0) {
        // No lock can be had here.
        if (NameIsFile(name, file.Fd))
            ::unlink(name.constData());
        FState = TState::Unlocked;
        return TOutcome::Done;
    }
    // Taken over as stale before it was locked: the name holds another's now.
    if (!NameIsFile(name, file.Fd))
        return TOutcome::Retry;
    if (!WriteAllToDescriptor(file.Fd, HolderInfo())) {
        ::unlink(name.constData());
        FState = TState::Unlocked;
        return TOutcome::Done;
    }
    FFd = file.Release();
    FState = TState::Held;
    return TOutcome::Done;
}

TFileLock::TOutcome TFileLock::Inspect(const struct stat& found) {
    if (!S_ISREG(found.st_mode)) {
        // Never followed, never removed: it is no lock file of ours.
        FState = TState::Obstructed;
        FObstacle = S_ISDIR(found.st_mode)   ? TObstacle::Folder
                    : S_ISLNK(found.st_mode) ? TObstacle::Link
                                             : TObstacle::Other;
        return TOutcome::Done;
    }
    const QByteArray name = QFile::encodeName(FLockName);
    // Open for writing where the user may: NFS grants an exclusive lock only
    // on a file open for writing.
    int fd = ::open(name.constData(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0 && (errno == EACCES || errno == EROFS))
        fd = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    const TFd file(fd);
    if (file.Fd < 0) {
        // Gone, or made something else meanwhile: look again.
        if (errno == ENOENT || errno == ELOOP)
            return TOutcome::Retry;
        // One this user may not read: not for this user to judge.
        FState = TState::Elsewhere;
        return TOutcome::Done;
    }
    int error = AtStep(TStep::Inspect);
    if (error == 0 && ::flock(file.Fd, LOCK_EX | LOCK_NB) != 0)
        error = errno;
    // A lock that cannot be asked for (no lock service, a file system that
    // refuses it) leaves the holder's line to tell: a process of this machine
    // that no longer runs holds nothing.
    if (error == EWOULDBLOCK || (error != 0 && !NamesEndedHolder(file.Fd))) {
        FState = TState::Elsewhere;
        FHolderPid = HolderOf(file.Fd).Pid;
        return TOutcome::Done;
    }
    const bool locked = error == 0;
    // Nobody holds it. While this process does, nobody else removes or
    // replaces it: a taker needs its lock, a maker finds the name taken.
    // (Without a lock, the name is checked to be the same file just before
    // it goes: another taker's new lock file is left alone.)
    struct stat open;
    if (!NameIsFile(name, file.Fd) || ::fstat(file.Fd, &open) != 0 || !S_ISREG(open.st_mode))
        return TOutcome::Retry;
    if (open.st_size == 0 && Young(open)) {
        FState = TState::Elsewhere;
        return TOutcome::Done;
    }
    error = AtStep(TStep::TakeOver);
    if (error == 0 && !locked && !NameIsFile(name, file.Fd))
        return TOutcome::Retry;
    if (error == 0 && ::unlink(name.constData()) != 0 && errno != ENOENT)
        error = errno;
    if (error != 0) {
        // A stale lock file this user may not remove: no lock can be had here.
        FState = TState::Unlocked;
        return TOutcome::Done;
    }
    return TOutcome::Retry;
}

QString TFileLock::LockFileName(const QString& fileName) {
    const QString suffix = QStringLiteral(".lock");
    const qsizetype slash = fileName.lastIndexOf(QLatin1Char('/'));
    const QString base = fileName.mid(slash + 1);
    if (QFile::encodeName(base + suffix).size() <= MaxFileNameBytes)
        return fileName + suffix;
    const QString mark =
        QLatin1Char('~') +
        QString::fromLatin1(
            QCryptographicHash::hash(base.toUtf8(), QCryptographicHash::Sha256).toHex().left(12));
    return fileName.left(slash + 1) +
           CutToUtf8Bytes(base, MaxFileNameBytes - int(mark.size() + suffix.size())) + mark +
           suffix;
}
