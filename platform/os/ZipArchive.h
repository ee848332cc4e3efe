#pragma once

// Zip archives unpacked into a folder, for archives the program ships or is
// given: no entry may leave the folder.

#include <QString>

// Extracts every entry of the archive into the folder (created when missing).
// Every entry is checked before anything is written: an absolute name, a ".."
// part, a drive letter, a backslash trick, a link, or a target outside the
// folder refuses the whole archive (EReadError naming the archive); nothing is
// written through a link already in the folder. Errors name the file.
void ExtractZipArchive(const QString& archiveName, const QString& folder);
