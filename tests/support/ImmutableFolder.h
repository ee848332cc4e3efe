#pragma once

// A folder marked immutable for the life of the scope: nothing in it can be
// made, renamed or removed, not even by the superuser. Where the file system
// or the user's rights allow no such mark, Marked() is false and the folder
// is left as it was.

#include <QFile>
#include <QString>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

class TImmutableFolder {
public:
    explicit TImmutableFolder(const QString& folder) : FFolder(folder) { FMarked = Mark(true); }
    ~TImmutableFolder() {
        if (FMarked)
            Mark(false);
    }
    TImmutableFolder(const TImmutableFolder&) = delete;
    TImmutableFolder& operator=(const TImmutableFolder&) = delete;
    bool Marked() const { return FMarked; }

private:
    QString FFolder;
    bool FMarked = false;

    bool Mark(bool on) const {
        const int fd =
            ::open(QFile::encodeName(FFolder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            return false;
        int flags = 0;
        bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        if (done) {
            flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
            done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        ::close(fd);
        return done;
    }
};
