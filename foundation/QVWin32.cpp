/*
 * Maps path macros such as "{app}" to folders and back, explains why a file cannot be replaced,
 * starts programs, and opens files through a list of openers. Macro numbers index MacroTable:
 * PathMacro gives a macro's text and MacroFolder its folder, and both ExpandPathMacros and
 * ReplacePathWithMacros work through these. The openers live in one list, built on first use with
 * the shell-execute opener, which OpenFileByOpeners tries in order until one succeeds.
 */
#include "foundation/QVWin32.h"

#include "foundation/QVLibMessages.h"
#include "platform/os/FileOps.h"
#include "platform/os/Folders.h"
#include "platform/os/ShellOpen.h"
#include "platform/rtl/SysUtils.h"

#include <QDir>
#include <QFileInfo>

#include <array>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

enum class TMacroSource { App, Empty, UserTemp, Shell };

struct TMacroEntry {
    const char* Macro;
    TMacroSource Source;
    int Csidl;
};

// An entry's position is its macro number. Shell entries pass their Csidl to SpecialFolder; the
// other sources are resolved in MacroFolder, and Empty entries stand for no folder here.
constexpr std::array<TMacroEntry, PathMacroCount> MacroTable{{
    {"{app}", TMacroSource::App, -1},
    {"{Dictionary}", TMacroSource::Empty, -1},
    {"{DictionaryPath}", TMacroSource::Empty, -1},
    {"{UserTemp}", TMacroSource::UserTemp, -1},
    {"{StoragePath}", TMacroSource::Empty, -1},
    {"{userdesktop}", TMacroSource::Shell, 0},
    {"{internet}", TMacroSource::Shell, 1},
    {"{userprograms}", TMacroSource::Shell, 2},
    {"{controls}", TMacroSource::Shell, 3},
    {"{printers}", TMacroSource::Shell, 4},
    {"{userdocs}", TMacroSource::Shell, 5},
    {"{userfavorites}", TMacroSource::Shell, 6},
    {"{userstartup}", TMacroSource::Shell, 7},
    {"{userrecent}", TMacroSource::Shell, 8},
    {"{usersendto}", TMacroSource::Shell, 9},
    {"{bitbucket}", TMacroSource::Shell, 10},
    {"{userstartmenu}", TMacroSource::Shell, 11},
    {"{desktopdir}", TMacroSource::Shell, 16},
    {"{drives}", TMacroSource::Shell, 17},
    {"{network}", TMacroSource::Shell, 18},
    {"{nethood}", TMacroSource::Shell, 19},
    {"{fonts}", TMacroSource::Shell, 20},
    {"{templates}", TMacroSource::Shell, 21},
    {"{commonstartmenu}", TMacroSource::Shell, 22},
    {"{commonprograms}", TMacroSource::Shell, 23},
    {"{commonstartup}", TMacroSource::Shell, 24},
    {"{commondesktop}", TMacroSource::Shell, 25},
    {"{commondocs}", TMacroSource::Shell, 46},
    {"{userappdata}", TMacroSource::Shell, 26},
    {"{localappdata}", TMacroSource::Shell, 28},
    {"{printhood}", TMacroSource::Shell, 27},
    {"{altstartup}", TMacroSource::Shell, 29},
    {"{commonaltstartup}", TMacroSource::Shell, 30},
    {"{commonfavorites}", TMacroSource::Shell, 31},
    {"{internalcache}", TMacroSource::Shell, 32},
    {"{cookies}", TMacroSource::Shell, 33},
    {"{history}", TMacroSource::Shell, 34},
    {"{programfiles}", TMacroSource::Shell, 38},
    {"{commonprogramfiles}", TMacroSource::Shell, 43},
    {"{system}", TMacroSource::Shell, 37},
}};

// Macros match without regard to letter case, ASCII letters only, so that the
// position found is a position in the path itself.
QChar AsciiUpper(QChar c) {
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ? QChar(c.unicode() - 32) : c;
}

// When the path is shorter than the macro, last is negative, the loop is skipped and the result is
// -1; for example, "{APP}/x" finds "{app}" at 0.
qsizetype IndexOfMacro(const QString& path, const QString& macro) {
    const qsizetype last = path.size() - macro.size();
    for (qsizetype i = 0; i <= last; ++i) {
        qsizetype k = 0;
        while (k < macro.size() && AsciiUpper(path[i + k]) == AsciiUpper(macro[k]))
            ++k;
        if (k == macro.size())
            return i;
    }
    return -1;
}

bool EndsWithSeparator(const QString& s) {
    return s.endsWith(QLatin1Char('/')) || s.endsWith(QLatin1Char('\\'));
}

// The folder a macro stands for, without a trailing separator; empty when it
// stands for nothing here.
QString MacroFolder(QWidget* ownerWindow, int macroNumber) {
    QString folder;
    switch (MacroTable[macroNumber].Source) {
    case TMacroSource::App:
        folder = ProgramFolder();
        break;
    case TMacroSource::Empty:
        break;
    // The temporary folder's last character is dropped here, and a separator still left at the end
    // is dropped below.
    case TMacroSource::UserTemp:
        folder = GetTempDir();
        folder.chop(1);
        break;
    case TMacroSource::Shell:
        // Shell entries are looked up by macro number; when no folder is found, the result stays
        // empty.
        GetSpecialFolderPath(ownerWindow, macroNumber, folder);
        break;
    }
    if (EndsWithSeparator(folder))
        folder.chop(1);
    return folder;
}

std::vector<std::shared_ptr<IFileOpener>> StartOpeners() {
    return {std::make_shared<TFileOpenerByShellExecute>()};
}

std::vector<std::shared_ptr<IFileOpener>>& FileOpeners() {
    // The list is built on first use and lasts for the rest of the program's run; the open,
    // register and reset functions all share it.
    static std::vector<std::shared_ptr<IFileOpener>> openers = StartOpeners();
    return openers;
}

} // namespace

QString PathMacro(int macroNumber) {
    // A number out of range gives an empty string.
    if (macroNumber < 0 || macroNumber >= PathMacroCount)
        return {};
    return QLatin1String(MacroTable[macroNumber].Macro);
}

QString ExpandPathMacros(QWidget* ownerWindow, const QString& path) {
    QString result = path;
    // Only the first macro in table order that occurs anywhere in the path is expanded; any other
    // macro text stays as written.
    for (int i = 0; i < PathMacroCount; ++i) {
        const QString macro = QLatin1String(MacroTable[i].Macro);
        const qsizetype at = IndexOfMacro(path, macro);
        if (at < 0)
            continue;
        result = path.left(at) + MacroFolder(ownerWindow, i) + path.mid(at + macro.size());
        break;
    }
    // Stored values were written on Windows with "\".
    result.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // Example: "{APP}\data\..\x" with program folder "/opt/q" becomes "/opt/q/data/../x" and then
    // "/opt/q/x". The path is made absolute against the current folder and cleaned; cleanPath
    // drops a trailing "/", so it is put back.
    if (result.contains(QLatin1String(".."))) {
        const bool trailing = result.endsWith(QLatin1Char('/'));
        result = QDir::cleanPath(QDir::current().absoluteFilePath(result));
        if (trailing && !result.endsWith(QLatin1Char('/')))
            result += QLatin1Char('/');
    }
    return result;
}

void ReplacePathWithMacros(QWidget* ownerWindow, QString& path) {
    // Backslashes become "/" only for matching; a path that matches no folder is left exactly as
    // it was passed.
    QString normal = path;
    normal.replace(QLatin1Char('\\'), QLatin1Char('/'));
    QStringList parts = normal.split(QLatin1Char('/'));
    if (parts.size() > 1 && parts.last().isEmpty())
        parts.removeLast(); // the trailing separator of a folder path

    // The folders are computed once: each is asked for at every level.
    std::array<QString, PathMacroCount> folders;
    for (int i = 0; i < PathMacroCount; ++i)
        folders[i] = MacroFolder(ownerWindow, i);

    QString rebuilt;
    bool matched = false;
    // The path is rebuilt one part at a time. The shortest prefix equal to some macro's folder is
    // replaced, with table order breaking ties, and later parts are appended unchanged; for
    // example, "/opt/q/data/" with "{app}" at "/opt/q" becomes "{app}/data/".
    for (const QString& part : parts) {
        rebuilt += part + QLatin1Char('/');
        if (matched)
            continue;
        for (int i = 0; i < PathMacroCount; ++i) {
            // A macro that stands for no folder would match the root of every
            // absolute path; it is never written back.
            if (folders[i].isEmpty())
                continue;
            // The macro with a separator expands to its folder with one.
            // Folder names differ by letter case here, so they compare exactly.
            if (rebuilt == folders[i] + QLatin1Char('/')) {
                rebuilt = PathMacro(i) + QLatin1Char('/');
                matched = true;
                break;
            }
        }
    }
    // Only a path that matched is rewritten, and it uses "/" separators.
    if (matched)
        path = rebuilt;
}

// Leaves path as it was for a number out of range, for a non-Shell entry, or when SpecialFolder
// gives nothing, so callers pass in their fallback value.
void GetSpecialFolderPath(QWidget* /*ownerWindow*/, int macroNumber, QString& path) {
    if (macroNumber < 0 || macroNumber >= PathMacroCount)
        return;
    const TMacroEntry& entry = MacroTable[macroNumber];
    if (entry.Source != TMacroSource::Shell)
        return;
    const QString folder = SpecialFolder(entry.Csidl);
    if (!folder.isEmpty())
        path = folder;
}

QString GetTempDir() {
    return TempFolder();
}

bool FileCopy(const QString& source, const QString& target, bool overwrite) {
    return CopyFileTo(source, target, overwrite);
}

namespace {

// Why the folder will not let a file in it be replaced, as the system says it
// (a folder marked immutable, no write permission, a read-only file system);
// a sticky folder another user owns, or a folder without any write bit, as
// no permission. Empty when nothing there stands in the way.
QString FolderRefusal(const QString& fileName) {
    const QFileInfo info(fileName);
    const QByteArray folder = QFile::encodeName(info.absolutePath());
    // errno is read right after the failing call, before anything else can change it.
    if (::access(folder.constData(), W_OK | X_OK) != 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    struct stat dir, target;
    if (::stat(folder.constData(), &dir) != 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    // A folder that passes the access check but still refuses new files is reported as lacking
    // permission.
    if (!FolderTakesNewFiles(info.absolutePath()))
        return QString::fromLocal8Bit(std::strerror(EACCES));
    const uid_t me = ::geteuid();
    // The sticky-bit rule: for a non-root user, in a sticky folder owned by someone else, an
    // existing file owned by someone else cannot be replaced. lstat judges the link itself, not
    // its target.
    if ((dir.st_mode & S_ISVTX) && me != 0 && dir.st_uid != me &&
        ::lstat(QFile::encodeName(info.absoluteFilePath()).constData(), &target) == 0 &&
        target.st_uid != me)
        return QString::fromLocal8Bit(std::strerror(EPERM));
    return QString();
}

} // namespace

// Returns quietly when CanReplaceFile agrees; otherwise it always throws. It picks the message by
// checking, in order, for a folder at the name, a read-only file and a refusal by the folder, and
// falls back to a plain cannot-delete message.
void CheckReplaceableFile(const QString& fileName) {
    if (CanReplaceFile(fileName))
        return;
    const QByteArray path = QFile::encodeName(QFileInfo(fileName).absoluteFilePath());
    struct stat target;
    // lstat does not follow links, so a link to a folder is not reported as a folder.
    if (::lstat(path.constData(), &target) == 0 && S_ISDIR(target.st_mode))
        throw Exception(Format(FOLDER_AT_FILE_NAME(), {fileName}));
    if (IsReadOnlyFile(fileName))
        throw Exception(Format(FILE_READ_ONLY(), {fileName}));
    const QString refusal = FolderRefusal(fileName);
    if (!refusal.isEmpty())
        throw Exception(Format(FOLDER_REFUSES_CHANGES(),
                               {fileName, QFileInfo(fileName).absolutePath(), refusal}));
    throw Exception(Format(CANNOT_DELETE_FILE(), {fileName}));
}

int ExecAndWait(const QString& program, const QStringList& arguments, int showWindow, bool wait,
                bool returnHandle, std::unique_ptr<TProcessHandle>& processHandle,
                const QString& workingFolder) {
    // The handle is cleared first, so it is empty in every case except a process started with
    // returnHandle.
    processHandle.reset();
    TProcessStart start;
    start.Program = program;
    start.Arguments = arguments;
    start.WorkingFolder = workingFolder;
    // Only SW_HIDE discards the child's output; any other value forwards it.
    start.Output = showWindow == SW_HIDE ? TProcessOutput::Discard : TProcessOutput::Forward;
    // returnHandle takes precedence over wait, and with both false the process is started
    // detached. A process that fails to start gives EXEC_NOT_STARTED, while the waited case
    // returns RunProcess's result.
    if (returnHandle) {
        processHandle = StartProcess(start);
        return processHandle ? 0 : EXEC_NOT_STARTED;
    }
    if (wait)
        return RunProcess(start);
    return StartDetachedProcess(start) ? 0 : EXEC_NOT_STARTED;
}

bool TFileOpenerByShellExecute::OpenFile(QWidget* /*sender*/, QWidget* /*window*/,
                                         const QString& fileName, QObject* /*context*/,
                                         const QString& dataFolder) {
    // Macros are expanded with no owner window, then the name is resolved inside dataFolder when
    // one is given; only an existing regular file is handed to the shell.
    QString name = ExpandPathMacros(nullptr, fileName);
    if (!dataFolder.isEmpty())
        name = ResolveInsideFolder(name, dataFolder);
    if (name.isEmpty() || !QFileInfo(name).isFile())
        return false;
    return ShellOpenFile(name);
}

bool OpenFileByOpeners(QWidget* sender, QWidget* window, const QString& fileName, QObject* context,
                       const QString& dataFolder) {
    // A copy: an opener may register another one while it runs.
    const std::vector<std::shared_ptr<IFileOpener>> openers = FileOpeners();
    // The first opener that returns true ends the search.
    for (const auto& opener : openers) {
        if (opener->OpenFile(sender, window, fileName, context, dataFolder))
            return true;
    }
    return false;
}

void RegisterFileOpener(std::shared_ptr<IFileOpener> opener, bool atEnd) {
    if (!opener)
        return;
    auto& openers = FileOpeners();
    // Without atEnd, the new opener goes before the last one, which stays the fallback. After
    // ResetFileOpeners that last one is the shell-execute opener, unless an opener has since been
    // added at the end.
    if (atEnd || openers.empty())
        openers.push_back(std::move(opener));
    else
        openers.insert(openers.end() - 1, std::move(opener));
}

void ResetFileOpeners() {
    // Drops every registered opener, leaving only the shell-execute one.
    FileOpeners() = StartOpeners();
}

// Both default folders are empty strings here.
QString GetDefaultDocumentsDir() {
    return {};
}

QString GetDefaultImagesDir() {
    return {};
}
