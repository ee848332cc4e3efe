#include "platform/os/StaleFiles.h"

#include "platform/rtl/SysUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString ErrorText(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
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

int RemoveStaleEntries(const QString& folder, const QString& pattern) {
    const QRegularExpression match(QRegularExpression::anchoredPattern(pattern));
    const QDir dir(folder);
    int removed = 0;
    const QStringList names =
        dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        const QRegularExpressionMatch found = match.match(name);
        if (!found.hasMatch() || IsProcessRunning(found.captured(1).toLongLong()))
            continue;
        const QString path = dir.filePath(name);
        const QFileInfo info(path);
        const bool gone = info.isDir() && !info.isSymLink() ? QDir(path).removeRecursively()
                                                            : QFile::remove(path);
        if (gone)
            ++removed;
    }
    return removed;
}
