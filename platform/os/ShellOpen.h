#pragma once

// Opening documents with the desktop's default application. Never a shell
// command line: the file goes to the desktop's opener as a file URL, and files
// that would run code (programs, scripts, desktop entries) are refused.

#include <QString>
#include <QUrl>

#include <functional>

// The desktop's opener (QDesktopServices::openUrl); tests put their own in.
using TShellOpener = std::function<bool(const QUrl& url)>;
// Installs an opener and returns the previous one; an empty one restores the desktop's.
TShellOpener SetShellOpener(TShellOpener opener);

// True for a file that opening would run: a file with an execute permission,
// a native or Windows program, a script ("#!" or a script's extension), a
// desktop entry.
bool IsRunnableFile(const QString& fileName);

// Opens an existing file (following links) with the desktop's default
// application. False when there is no such file, it is runnable, or the opener
// reports failure.
bool ShellOpenFile(const QString& fileName);

// Opens a web address (http or https only) with the desktop's browser. False
// for any other scheme, an address without a host, or when the opener fails.
bool ShellOpenUrl(const QUrl& url);

// A file name read from a data file (a game, a team), resolved inside that
// file's folder: "\" becomes "/", a relative name is taken from the folder.
// Empty when the name is empty, absolute, or leads out of the folder (through
// ".." or a link).
QString ResolveInsideFolder(const QString& name, const QString& folder);
