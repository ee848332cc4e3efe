#include "platform/rtl/AtomicFile.h"

#include "platform/rtl/Guards.h"
#include "platform/rtl/SysUtils.h"

#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <atomic>
#include <cerrno>
#include <climits>
#include <condition_variable>
#include <csignal>
#include <cstring>
#include <deque>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace {

TAtomicWriteFault& Fault() {
    static TAtomicWriteFault fault;
    return fault;
}

QString ErrorText(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// The longest file name the file systems take, in bytes.
constexpr int MaxNameBytes = 255;
constexpr int TempLetters = 6;

// The name of a temporary file of this module; the first capture is the id
// of the process that made it.
const QRegularExpression& TempFilePattern() {
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(
            QStringLiteral("\\..*\\.courtnote-(\\d+)-[A-Za-z0-9]{%1}\\.tmp").arg(TempLetters)),
        QRegularExpression::DotMatchesEverythingOption);
    return pattern;
}

// A process of another user counts as running too: its files are not ours
// to judge.
bool ProcessRuns(qint64 pid) {
    if (pid <= 0 || pid > INT_MAX)
        return false;
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

// What writers killed between making their temporary file and the rename
// left in the folder: this user's temporary files of processes that no longer
// run. A link goes as itself; a folder of such a name stays.
void RemoveDeadWritersFiles(const QByteArray& folder) {
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return;
    }
    const TScopeExit closeDir([dir] { ::closedir(dir); });
    while (const dirent* entry = ::readdir(dir)) {
        // Most names are passed over without reading them as text.
        if (entry->d_name[0] != '.' || !std::strstr(entry->d_name, ".courtnote-"))
            continue;
        const QRegularExpressionMatch found =
            TempFilePattern().match(QFile::decodeName(entry->d_name));
        struct stat st;
        if (found.hasMatch() && !ProcessRuns(found.captured(1).toLongLong()) &&
            ::fstatat(fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
            st.st_uid == ::geteuid() && !S_ISDIR(st.st_mode))
            ::unlinkat(fd, entry->d_name, 0);
    }
}

// Removes the temporary file on every way out unless the rename took it.
class TTempFile {
public:
    ~TTempFile() {
        if (fd >= 0)
            ::close(fd);
        if (!path.isEmpty())
            ::unlink(path.constData());
    }
    int fd = -1;
    QByteArray path;
};

// Set once the worker below has ended at program exit: a file written after
// that (from another module's finalisation) is replaced the plain way.
std::atomic<bool> ReplacedFilesClosed{false};

// Letting go of a large replaced file (its blocks and its cached pages) costs
// about as much as writing it. Such a file is held open over the rename, so
// the rename frees nothing, and this worker closes it afterwards: a caller on
// the main thread (the auto-save of a game) does not wait for it, and the
// folder holds no name of it once the write returns.
class TReplacedFiles {
public:
    static constexpr qint64 LargeSize = 256 * 1024;

    static TReplacedFiles& Instance() {
        static TReplacedFiles instance;
        return instance;
    }
    ~TReplacedFiles() {
        {
            std::lock_guard lock(FMutex);
            FStop = true;
        }
        FWake.notify_one();
        if (FWorker.joinable())
            FWorker.join();
        ReplacedFilesClosed = true;
    }
    void Release(int fd) {
        std::lock_guard lock(FMutex);
        FFiles.push_back(fd);
        if (!FWorker.joinable())
            FWorker = std::thread([this] { Run(); });
        FWake.notify_one();
    }
    void WaitUntilReleased() {
        std::unique_lock lock(FMutex);
        FIdle.wait(lock, [this] { return FFiles.empty() && !FBusy; });
    }

private:
    std::mutex FMutex;
    std::condition_variable FWake;
    std::condition_variable FIdle;
    std::deque<int> FFiles;
    bool FBusy = false;
    bool FStop = false;
    std::thread FWorker;

    // Runs until told to stop, and then only once nothing is left to close.
    void Run() {
        std::unique_lock lock(FMutex);
        for (;;) {
            FWake.wait(lock, [this] { return FStop || !FFiles.empty(); });
            if (FFiles.empty())
                return;
            const int fd = FFiles.front();
            FFiles.pop_front();
            FBusy = true;
            lock.unlock();
            ::close(fd); // the last reference: the file's storage goes now
            lock.lock();
            FBusy = false;
            FIdle.notify_all();
        }
    }
};

// A large target about to be replaced, held open (a path descriptor: it needs
// no read permission and never blocks) so that the rename does not free it.
// Nothing is held for a small, missing or otherwise linked target.
class TKeptFile {
public:
    explicit TKeptFile(const QByteArray& target) {
        if (ReplacedFilesClosed)
            return;
        FFd = ::open(target.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
        struct stat st;
        if (FFd >= 0 && (::fstat(FFd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1 ||
                         st.st_size < TReplacedFiles::LargeSize))
            Close();
    }
    ~TKeptFile() { Close(); }
    TKeptFile(const TKeptFile&) = delete;
    TKeptFile& operator=(const TKeptFile&) = delete;
    // Hands the file to the worker, which lets go of it.
    void Release() {
        if (FFd >= 0)
            TReplacedFiles::Instance().Release(std::exchange(FFd, -1));
    }

private:
    int FFd = -1;

    void Close() {
        if (FFd >= 0)
            ::close(std::exchange(FFd, -1));
    }
};

} // namespace

void WaitForReplacedFilesForTests() {
    TReplacedFiles::Instance().WaitUntilReleased();
}

void SetAtomicWriteFaultForTests(TAtomicWriteFault fault) {
    Fault() = std::move(fault);
}

QString RandomNameLetters(int count) {
    static const char Letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QString letters(count, Qt::Uninitialized);
    for (QChar& letter : letters)
        letter = QLatin1Char(Letters[QRandomGenerator::global()->bounded(int(sizeof Letters - 1))]);
    return letters;
}

void SyncFolder(const QString& folder) {
    const int fd =
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

void WriteFileAtomic(const QString& fileName, const QByteArray& data) {
    const QFileInfo info(fileName);
    const QString folder = info.absolutePath();
    const QByteArray target = QFile::encodeName(info.absoluteFilePath());
    RemoveDeadWritersFiles(QFile::encodeName(folder));

    // The temporary file is created with the usual permissions (umask applies);
    // an existing target lends it its own mode.
    TTempFile temp;
    // The temporary name holds the target's, cut when the whole would pass
    // the file systems' limit.
    const QString tag = QStringLiteral(".courtnote-%1-").arg(::getpid());
    const QString base = CutToUtf8Bytes(
        info.fileName(), MaxNameBytes - int(1 + tag.size() + TempLetters + 4)); // ".", ".tmp"
    for (int attempt = 0; attempt < 100 && temp.fd < 0; ++attempt) {
        const QString name =
            QLatin1Char('.') + base + tag + RandomNameLetters(TempLetters) + QStringLiteral(".tmp");
        const QByteArray path = QFile::encodeName(folder + '/' + name);
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            temp.fd = fd;
            temp.path = path;
        } else if (errno != EEXIST) {
            throw EFCreateError(
                QString("Cannot create file \"%1\". %2").arg(fileName, ErrorText(errno)));
        }
    }
    if (temp.fd < 0)
        throw EFCreateError(
            QString("Cannot create file \"%1\". %2").arg(fileName, ErrorText(EEXIST)));

    auto writeError = [&](int error) {
        return EWriteError(QString("Cannot write file \"%1\". %2").arg(fileName, ErrorText(error)));
    };

    struct stat st;
    if (::stat(target.constData(), &st) == 0 && S_ISREG(st.st_mode))
        ::fchmod(temp.fd, st.st_mode & 07777);

    const char* p = data.constData();
    qint64 left = data.size();
    while (left > 0) {
        qint64 offered = std::min<qint64>(left, 1 << 20);
        if (Fault()) {
            const qint64 taken = Fault()(fileName, offered);
            if (taken < offered) {
                // The device took only part: write that part, then fail as a full disk.
                if (taken > 0 && ::write(temp.fd, p, size_t(taken)) < 0)
                    throw writeError(errno);
                throw writeError(ENOSPC);
            }
        }
        const ssize_t written = ::write(temp.fd, p, size_t(offered));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            throw writeError(errno);
        }
        if (written == 0)
            throw writeError(ENOSPC);
        p += written;
        left -= written;
    }
    if (::fsync(temp.fd) != 0)
        throw writeError(errno);
    const int fd = temp.fd;
    temp.fd = -1;
    if (::close(fd) != 0)
        throw writeError(errno);
    TKeptFile kept(target);
    if (::rename(temp.path.constData(), target.constData()) != 0) {
        const int error = errno;
        throw EWriteError(
            QString("Cannot replace file \"%1\". %2").arg(fileName, ErrorText(error)));
    }
    temp.path.clear();

    // The rename itself lasts only once the folder is on disk.
    SyncFolder(folder);
    kept.Release();
}

bool WriteAllToDescriptor(int fd, const QByteArray& data) {
    qsizetype done = 0;
    while (done < data.size()) {
        const ssize_t written = ::write(fd, data.constData() + done, size_t(data.size() - done));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        done += written;
    }
    return true;
}
