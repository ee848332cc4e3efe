/*
 * Decides whether a file or web address may go to the desktop's opener, and hands it on as a URL
 * through a replaceable opener kept in one static. ShellOpenFile refuses anything IsRunnableFile
 * flags; that check tries the extension, the execute bits, the first bytes and the MIME type in
 * turn. ShellOpenUrl lets through only http and https addresses that have a host.
 * ResolveInsideFolder keeps a name read from a data file inside its folder, checking first the
 * cleaned path and then the real path through links.
 */
#include "platform/os/ShellOpen.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QMimeType>

#include <array>

namespace {

// A function-local static, made on first use and empty until SetShellOpener installs one. While it
// is empty, QDesktopServices does the opening.
TShellOpener& CurrentOpener() {
    static TShellOpener opener;
    return opener;
}

// Extensions of files that run code when opened, in any letter case.
constexpr std::array RunnableExtensions{
    "sh",  "bash", "csh", "ksh", "zsh", "fish",    "py",  "pyw",      "pl",  "rb",
    "php", "js",   "jar", "exe", "com", "bat",     "cmd", "msi",      "vbs", "vbe",
    "wsf", "ps1",  "scr", "pif", "run", "desktop", "bin", "appimage", "lnk", "reg",
};

// MIME types (with their descendants) of files that run code.
constexpr std::array RunnableMimeTypes{
    "application/x-executable",
    "application/x-sharedlib",
    "application/x-pie-executable",
    "application/x-shellscript",
    "application/x-desktop",
    "application/x-ms-dos-executable",
    "application/x-msdownload",
    "application/x-msi",
    "application/x-java-archive",
    "application/x-executable-script",
    "text/x-python",
    "text/x-python3",
    "application/x-perl",
    "application/x-ruby",
    "application/x-php",
    "application/javascript",
};

bool HasRunnableExtension(const QFileInfo& info) {
    // QFileInfo::suffix is the part after the last dot: "run.SH" gives "sh" and matches,
    // "a.tar.gz" gives "gz", and a name without a dot gives an empty suffix that matches nothing.
    const QString suffix = info.suffix().toLower();
    for (const char* ext : RunnableExtensions) {
        if (suffix == QLatin1String(ext))
            return true;
    }
    return false;
}

bool HasRunnableContent(const QString& fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // Only the first 64 bytes are looked at. A file that cannot be read is not flagged here, which
    // leaves the decision to the type check.
    const QByteArray head = file.read(64);
    if (head.startsWith("#!") ||
        head.startsWith("\x7f"
                        "ELF") ||
        head.startsWith("MZ"))
        return true;
    // Leading whitespace is dropped first, so a desktop entry that starts with blank lines is
    // still caught.
    return head.trimmed().startsWith("[Desktop Entry]");
}

bool HasRunnableType(const QString& fileName) {
    const QMimeType type = QMimeDatabase().mimeTypeForFile(fileName);
    for (const char* name : RunnableMimeTypes) {
        if (type.inherits(QLatin1String(name)))
            return true;
    }
    return false;
}

bool IsInside(const QString& path, const QString& folder) {
    // The added slash keeps a sibling out: "/d/gx" is not inside "/d/g", while "/d/g/x" is. A
    // folder that already ends in "/", such as "/", is used as it is.
    return path == folder ||
           path.startsWith(folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/'));
}

} // namespace

TShellOpener SetShellOpener(TShellOpener opener) {
    // The current opener is moved out before the new one is moved in, so the caller gets it back
    // and can restore it later.
    TShellOpener previous = std::move(CurrentOpener());
    CurrentOpener() = std::move(opener);
    return previous;
}

bool IsRunnableFile(const QString& fileName) {
    const QFileInfo info(fileName);
    // The extension is checked before existence, so a name with a script's extension is refused
    // even when no file stands there.
    if (HasRunnableExtension(info))
        return true;
    if (!info.exists() || info.isDir())
        return false;
    if (info.permissions() & (QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther))
        return true;
    return HasRunnableContent(fileName) || HasRunnableType(fileName);
}

bool ShellOpenFile(const QString& fileName) {
    if (fileName.isEmpty())
        return false;
    const QFileInfo info(fileName);
    // isFile follows links, so a link to a regular file goes on to the runnable checks. A folder
    // or a missing file is refused here.
    if (!info.isFile() || IsRunnableFile(fileName))
        return false;
    const QUrl url = QUrl::fromLocalFile(info.absoluteFilePath());
    if (CurrentOpener())
        return CurrentOpener()(url);
    return QDesktopServices::openUrl(url);
}

bool ShellOpenUrl(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    // Only the web: an address from settings must not open local files or programs.
    if (!url.isValid() || url.host().isEmpty() ||
        (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return false;
    if (CurrentOpener())
        return CurrentOpener()(url);
    return QDesktopServices::openUrl(url);
}

QString ResolveInsideFolder(const QString& name, const QString& folder) {
    QString relative = name;
    relative.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (relative.isEmpty() || folder.isEmpty() || QDir::isAbsolutePath(relative))
        return {};
    const QString base = QDir::cleanPath(QDir(folder).absolutePath());
    const QString path = QDir::cleanPath(base + QLatin1Char('/') + relative);
    // With folder "/d/g": "a/../b" gives "/d/g/b" and passes, "../x" gives "/d/x" and is refused,
    // and "." gives the folder itself, which is also refused.
    if (path == base || !IsInside(path, base))
        return {};
    // A link inside the folder may still lead out of it.
    const QString realBase = QFileInfo(base).canonicalFilePath();
    const QString realPath = QFileInfo(path).canonicalFilePath();
    // canonicalFilePath is empty for a path that does not exist yet, so only what already stands
    // there is checked through links. A missing file is returned by its cleaned path.
    if (!realPath.isEmpty() && !realBase.isEmpty() && !IsInside(realPath, realBase))
        return {};
    return path;
}
