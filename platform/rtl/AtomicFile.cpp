#include "platform/rtl/AtomicFile.h"

#include "platform/rtl/SysUtils.h"

#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

TAtomicWriteFault& Fault() {
    static TAtomicWriteFault fault;
    return fault;
}

QString ErrorText(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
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

} // namespace

void SetAtomicWriteFaultForTests(TAtomicWriteFault fault) {
    Fault() = std::move(fault);
}

void WriteFileAtomic(const QString& fileName, const QByteArray& data) {
    const QFileInfo info(fileName);
    const QString folder = info.absolutePath();
    const QByteArray target = QFile::encodeName(info.absoluteFilePath());

    // The temporary file is created with the usual permissions (umask applies);
    // an existing target lends it its own mode.
    TTempFile temp;
    for (int attempt = 0; attempt < 100 && temp.fd < 0; ++attempt) {
        const QString name = QString(".%1.%2.tmp")
                                 .arg(info.fileName())
                                 .arg(QRandomGenerator::global()->generate(), 8, 16, QChar('0'));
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
    if (::rename(temp.path.constData(), target.constData()) != 0)
        throw EWriteError(
            QString("Cannot replace file \"%1\". %2").arg(fileName, ErrorText(errno)));
    temp.path.clear();

    // The rename itself lasts only once the folder is on disk.
    const int dirFd =
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
}
