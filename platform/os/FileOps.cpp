#include "platform/os/FileOps.h"

#include "platform/rtl/AtomicFile.h"
#include "platform/rtl/SysUtils.h"

#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

bool CopyFileTo(const QString& source, const QString& target, bool overwrite) {
    const QFileInfo from(source);
    if (source.isEmpty() || target.isEmpty() || !from.isFile())
        return false;
    const QFileInfo to(target);
    if (to.isDir() || (!overwrite && to.exists()))
        return false;
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    const QByteArray data = in.readAll();
    if (in.error() != QFileDevice::NoError)
        return false;
    try {
        WriteFileAtomic(target, data);
    } catch (const Exception&) {
        return false;
    }
    return true;
}

bool IsReadOnlyFile(const QString& fileName) {
    struct stat target;
    const QByteArray path = QFile::encodeName(QFileInfo(fileName).absoluteFilePath());
    if (::lstat(path.constData(), &target) != 0 || !S_ISREG(target.st_mode))
        return false;
    // No write bit at all is read-only also to the superuser, whom access()
    // lets write anything.
    return ::access(path.constData(), W_OK) != 0 ||
           (target.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

bool FolderTakesNewFiles(const QString& folder) {
    const QByteArray path = QFile::encodeName(folder);
    struct stat info;
    return ::stat(path.constData(), &info) == 0 && S_ISDIR(info.st_mode) &&
           (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0 &&
           ::access(path.constData(), W_OK | X_OK) == 0;
}

bool CanReplaceFile(const QString& fileName) {
    const QFileInfo info(fileName);
    struct stat target;
    const QByteArray path = QFile::encodeName(info.absoluteFilePath());
    if (::lstat(path.constData(), &target) != 0)
        return true; // nothing to replace
    if (S_ISDIR(target.st_mode))
        return false;
    // A file the user marked read-only is kept as it is, as the desktop's file
    // managers and other platforms' programs keep it.
    if (IsReadOnlyFile(fileName))
        return false;
    if (!FolderTakesNewFiles(info.absolutePath()))
        return false;
    struct stat dir;
    if (::stat(QFile::encodeName(info.absolutePath()).constData(), &dir) != 0)
        return false;
    const uid_t me = ::geteuid();
    // In a sticky folder only the owners of the file or folder may remove it.
    return !(dir.st_mode & S_ISVTX) || me == 0 || target.st_uid == me || dir.st_uid == me;
}
