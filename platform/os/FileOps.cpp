#include "platform/os/FileOps.h"

#include "platform/rtl/AtomicFile.h"
#include "platform/rtl/SysUtils.h"

#include <QFile>
#include <QFileInfo>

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
