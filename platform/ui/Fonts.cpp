/*
 * Registers font files with Qt's application font database and switches the application's UI font
 * through family substitutions. AddFontFile and RemoveAddedFontsForTests share one cache that maps
 * each absolute path to its font id, so a file is added only once. UseUiFont always installs the
 * substitutions, but it only changes the application font once a GUI application exists.
 */
#include "platform/ui/Fonts.h"

#include "platform/os/Folders.h"
#include "platform/rtl/SysUtils.h"

#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHash>

namespace {

// Font files added so far, by their absolute path, with the database's id.
QHash<QString, int>& AddedFonts() {
    static QHash<QString, int> fonts;
    return fonts;
}

} // namespace

QString StagedImagesFolder() {
    // The path is ProgramFolder plus "/../Images", with cleanPath folding the "..". For example,
    // /opt/app/bin gives /opt/app/Images.
    return QDir::cleanPath(ProgramFolder() + QStringLiteral("/../Images"));
}

QStringList AddFontFile(const QString& fileName) {
    const QFileInfo info(fileName);
    const QString path = info.absoluteFilePath();
    auto& added = AddedFonts();
    // A cached path returns its families without checking the file again, even if the file has
    // since gone.
    if (const auto it = added.constFind(path); it != added.constEnd())
        return QFontDatabase::applicationFontFamilies(*it);
    if (!info.isFile())
        throw EFOpenError(QStringLiteral("Font file \"%1\" not found").arg(path));
    const int id = QFontDatabase::addApplicationFont(path);
    if (id < 0)
        throw EFOpenError(QStringLiteral("Font file \"%1\" cannot be read as a font").arg(path));
    added.insert(path, id);
    return QFontDatabase::applicationFontFamilies(id);
}

const QStringList& DesignedUiFamilies() {
    static const QStringList families = {QStringLiteral("Segoe UI"), QStringLiteral("Tahoma"),
                                         QStringLiteral("MS Sans Serif")};
    return families;
}

void UseUiFont() {
    for (const QString& family : DesignedUiFamilies())
        QFont::insertSubstitution(family, UiFontFamily);
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return; // no application font without a GUI application
    QFont font = QGuiApplication::font();
    font.setFamilies({UiFontFamily});
    QGuiApplication::setFont(font);
}

void RemoveAddedFontsForTests() {
    auto& added = AddedFonts();
    for (const int id : std::as_const(added))
        QFontDatabase::removeApplicationFont(id);
    added.clear();
}
