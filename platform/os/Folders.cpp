#include "platform/os/Folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

QString& ProgramFolderOverride() {
    static QString folder;
    return folder;
}

QString Clean(const QString& folder) {
    if (folder.isEmpty())
        return {};
    return QDir::cleanPath(folder);
}

// XDG user folders ("Desktop", "Documents", ...) read through QStandardPaths.
// xdg-user-dirs marks a folder the user does not want by pointing it at the
// home folder; such a folder stands for nothing.
QString UserFolder(QStandardPaths::StandardLocation location) {
    const QString folder = Clean(QStandardPaths::writableLocation(location));
    if (folder.isEmpty() || folder == Clean(QDir::homePath()))
        return {};
    return folder;
}

QString Writable(QStandardPaths::StandardLocation location) {
    return Clean(QStandardPaths::writableLocation(location));
}

// The last of the system-wide folders of a location (after the user's own),
// where the distribution keeps its files.
QString SystemWide(QStandardPaths::StandardLocation location) {
    const QStringList all = QStandardPaths::standardLocations(location);
    if (all.size() < 2)
        return {};
    return Clean(all.last());
}

QString FirstSystemWide(QStandardPaths::StandardLocation location) {
    const QStringList all = QStandardPaths::standardLocations(location);
    if (all.size() < 2)
        return {};
    return Clean(all.at(1));
}

QString Sub(const QString& folder, const char* name) {
    if (folder.isEmpty())
        return {};
    return folder + QLatin1Char('/') + QLatin1String(name);
}

} // namespace

QString ProgramFolder() {
    if (!ProgramFolderOverride().isEmpty())
        return ProgramFolderOverride();
    if (QCoreApplication::instance())
        return Clean(QCoreApplication::applicationDirPath());
    // No application object yet (tools, tests): the folder of the running file.
    const QFileInfo self(QStringLiteral("/proc/self/exe"));
    return Clean(QFileInfo(self.canonicalFilePath()).absolutePath());
}

void SetProgramFolder(const QString& folder) {
    ProgramFolderOverride() = Clean(folder);
}

QString TempFolder() {
    QString folder = Clean(QDir::tempPath());
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

QString SpecialFolder(int csidl) {
    using SP = QStandardPaths;
    switch (csidl) {
    case 0:  // desktop
    case 16: // desktop folder
        return UserFolder(SP::DesktopLocation);
    case 2:  // start-menu programs: the user's application entries
    case 11: // start menu
        return Writable(SP::ApplicationsLocation);
    case 5: // documents
        return UserFolder(SP::DocumentsLocation);
    case 7:  // start-up: XDG autostart
    case 29: // non-localised start-up
        return Sub(Writable(SP::GenericConfigLocation), "autostart");
    case 20: // fonts
        return Writable(SP::FontsLocation);
    case 21: // templates
        return UserFolder(SP::TemplatesLocation);
    case 22: // common start menu
    case 23: // common start-menu programs
        return SystemWide(SP::ApplicationsLocation);
    case 24: // common start-up
    case 30: // common non-localised start-up
        return Sub(FirstSystemWide(SP::GenericConfigLocation), "autostart");
    case 46: // common documents: the folder shared with other users
        return UserFolder(SP::PublicShareLocation);
    case 26: // roaming application data: settings follow the user
        return Writable(SP::GenericConfigLocation);
    case 28: // local application data
        return Writable(SP::GenericDataLocation);
    case 32: // Internet cache
        return Writable(SP::GenericCacheLocation);
    case 38: // program files: add-on program packages
        return QStringLiteral("/opt");
    case 43: // common program files: libraries shared by programs
        return QStringLiteral("/usr/lib");
    case 37: // system folder: the system's programs
        return QStringLiteral("/usr/bin");
    default:
        // 1 Internet, 3 control panel, 4 printers, 6 favourites, 8 recent items,
        // 9 send-to, 10 recycle bin, 17 computer, 18 network, 19 network
        // shortcuts, 25 common desktop, 27 printer shortcuts, 31 common
        // favourites, 33 cookies, 34 history: nothing here stands for them.
        return {};
    }
}
