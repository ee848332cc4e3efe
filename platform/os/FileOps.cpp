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
    const QByteArray folder = QFile::encodeName(info.absolutePath());
    if (::access(folder.constData(), W_OK | X_OK) != 0)
        return false;
    struct stat dir;
    if (::stat(folder.constData(), &dir) != 0)
        return false;
    const uid_t me = ::geteuid();
    // In a sticky folder only the owners of the file or folder may remove it.
    return !(dir.st_mode & S_ISVTX) || me == 0 || target.st_uid == me || dir.st_uid == me;
}

QString CutToUtf8Bytes(const QString& text, int bytes) {
    int used = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        const bool pair = text[i].isHighSurrogate() && i + 1 < text.size();
        const int size = pair ? 4
                              : (text[i].unicode() < 0x80    ? 1
                                 : text[i].unicode() < 0x800 ? 2
                                                             : 3);
        if (used + size > bytes)
            break;
        used += size;
        i += pair ? 2 : 1;
    }
    return text.left(i);
}
