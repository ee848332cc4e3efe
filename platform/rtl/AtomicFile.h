#pragma once

// Every file the program writes goes through here: the bytes are written to a
// temporary file in the target's folder, flushed to disk, and renamed over the
// target, then the folder is synced. The old file survives any failure. A large
// replaced file is held open over the rename and let go of on a worker thread;
// no name of it is left in the folder once the write returns.
//
// The temporary file is named ".<target>.courtnote-<pid>-<letters>.tmp" (the
// target's name cut to fit the file systems' limit): one left by a writer
// that was killed is this user's, of a process that no longer runs, and the
// next write into the folder removes it. One of a running process stays.

#include <QByteArray>
#include <QString>

#include <functional>

// Raises EFCreateError (cannot create) or EWriteError (short or failed write),
// each naming the file; the target is untouched on failure.
void WriteFileAtomic(const QString& fileName, const QByteArray& data);

// count letters and digits drawn at random, for a hidden name nobody else
// guesses.
QString RandomNameLetters(int count);

// Makes the renames and removals in folder last: syncs the folder itself.
// Nothing is said when it cannot be opened (the renames are made all the same).
void SyncFolder(const QString& folder);

// Writes all of data to an open descriptor, again after an interrupted write;
// false on a failed or short write (errno says why).
bool WriteAllToDescriptor(int fd, const QByteArray& data);

// Tests simulate a full disk: the hook is asked how many bytes the device takes
// of a write to the given file; fewer than offered fails the write.
using TAtomicWriteFault = std::function<qint64(const QString& fileName, qint64 offered)>;
void SetAtomicWriteFaultForTests(TAtomicWriteFault fault);
// Waits until the worker has let go of every replaced file.
void WaitForReplacedFilesForTests();
