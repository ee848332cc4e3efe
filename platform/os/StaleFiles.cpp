#include "platform/os/StaleFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <climits>
#include <csignal>
#include <unistd.h>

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
