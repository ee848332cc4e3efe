#pragma once

// File copy for the program's own services, and the rules of file names and
// replacing files.

#include <QString>

// Copies source to target; with overwrite false an existing target makes the
// copy fail. The target is written atomically, so a failed copy leaves an
// existing target as it was. Returns false on any failure, never raises.
bool CopyFileTo(const QString& source, const QString& target, bool overwrite);

// Whether a new file could take the place of this one (the atomic write's
// rename) as the user means it to: true when nothing is there; false for a
// folder, a file the user marked read-only (no write permission), or when
// the folder's permissions (its write permission, a sticky bit) forbid it.
bool CanReplaceFile(const QString& fileName);
// Whether new files can be made in the folder as the user means it: a
// folder without any write bit is read-only also to the superuser.
bool FolderTakesNewFiles(const QString& folder);
// A regular file (not a link) that the user may not write.
bool IsReadOnlyFile(const QString& fileName);

// The longest file name the file systems take, in bytes.
constexpr int MaxFileNameBytes = 255;
