#pragma once

// Path macros in braces ("{app}", "{userdocs}", ...) that keep folders in
// settings and fields independent of the machine, expanded when a path is used
// and written back when the user picks a folder; and the program's small
// operating-system services: special folders, the temporary folder, file copy,
// starting programs, and the list of file openers through which controls open
// a file named in a field.

#include "platform/os/Process.h"

#include <QString>
#include <QStringList>

#include <memory>

class QObject;
class QWidget;

// Show-window states the callers pass to ExecAndWait. Here they only decide
// whether the started program's output is shown (on the program's own output)
// or dropped (SW_HIDE).
constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOW = 5;

// The macro table: 40 entries in a fixed order, numbered from 0.
constexpr int PathMacroCount = 40;
// The macro text of an entry, braces included ("{app}"); empty out of range.
QString PathMacro(int macroNumber);

// The path with its first macro (in table order) expanded at its first
// occurrence, "\" turned into "/", and a path holding ".." made absolute.
QString ExpandPathMacros(QWidget* ownerWindow, const QString& path);
// Rewrites the shortest leading folder of a folder path that equals a macro's
// folder as that macro; the result ends with "/". Unchanged when no macro fits.
void ReplacePathWithMacros(QWidget* ownerWindow, QString& path);
// The folder of a special-folder entry of the table; path unchanged when the
// entry has none here.
void GetSpecialFolderPath(QWidget* ownerWindow, int macroNumber, QString& path);
// The temporary folder, with a trailing "/".
QString GetTempDir();
// Copies a file; with overwrite false an existing target makes it fail.
bool FileCopy(const QString& source, const QString& target, bool overwrite);
// An output about to be replaced that cannot be (CanReplaceFile) raises,
// naming it and what is in the way: FOLDER_AT_FILE_NAME for a folder at its
// name, FILE_READ_ONLY for a file the user marked read-only,
// FOLDER_REFUSES_CHANGES with the system's reason for a folder that forbids
// it (marked immutable, no write permission, another user's file in a sticky
// folder), CANNOT_DELETE_FILE for anything else.
void CheckReplaceableFile(const QString& fileName);

// ExecAndWait results that no exit code takes.
constexpr int EXEC_NOT_STARTED = ProcessNotStarted;
constexpr int EXEC_CRASHED = ProcessCrashed;

// Starts program with its arguments (each handed over as it is, no shell).
// With wait and without returnHandle it waits for the end and returns the exit
// code; otherwise it returns 0 at once, and with returnHandle hands the running
// program back through processHandle. A program that cannot be started gives
// EXEC_NOT_STARTED, one ended by a signal EXEC_CRASHED. An empty working folder
// keeps the current one.
int ExecAndWait(const QString& program, const QStringList& arguments, int showWindow, bool wait,
                bool returnHandle, std::unique_ptr<TProcessHandle>& processHandle,
                const QString& workingFolder = {});

// Something that can open a file named in a field. dataFolder, when not empty,
// is the folder of the data file (a game, a team) the name was read from: the
// name is then resolved inside that folder.
class IFileOpener {
public:
    virtual ~IFileOpener() = default;
    // True when the opener has handled the file.
    virtual bool OpenFile(QWidget* sender, QWidget* window, const QString& fileName,
                          QObject* context, const QString& dataFolder) = 0;
};

// Opens an existing file with the desktop's default application; true when it
// did. Programs, scripts and desktop entries are never opened.
class TFileOpenerByShellExecute : public IFileOpener {
public:
    bool OpenFile(QWidget* sender, QWidget* window, const QString& fileName, QObject* context,
                  const QString& dataFolder) override;
};

// Offers the file to each registered opener in order until one handles it.
bool OpenFileByOpeners(QWidget* sender, QWidget* window, const QString& fileName, QObject* context,
                       const QString& dataFolder = {});
// atEnd true appends; false inserts before the last opener, so the shell opener
// registered at start stays the fallback.
void RegisterFileOpener(std::shared_ptr<IFileOpener> opener, bool atEnd);
// The shell opener alone again, as at start.
void ResetFileOpeners();

// Initial folders of the file dialogs: empty, the platform's default.
QString GetDefaultDocumentsDir();
QString GetDefaultImagesDir();
