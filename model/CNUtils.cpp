/*
 * Holds the application's error dialog, which picks its buttons by the kind of exception and may
 * end the process at once. The other routines stand alone: derived output names, the setup folder
 * and its sample archive, the user's locale name, icon colours by style, and the scaling of points
 * between rectangles. Errors flow ObjError() -> ShowError(exception_ptr) -> ShowError(Exception)
 * -> ShowErrorText.
 */
#include "model/CNUtils.h"

#include "foundation/QVGraphicUtils.h"
#include "foundation/QVXMessage.h"
#include "model/CNConsts.h"
#include "model/CNScoringLib.h"
#include "platform/gui/Themes.h"
#include "platform/os/Folders.h"
#include "platform/os/ZipArchive.h"
#include "platform/rtl/SysUtils.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>

#include <cstdlib>
#include <memory>
#include <vector>

// ---------------------------------------------------------------------------
// TObjError

namespace {

// Ends the program at once: no close handlers run, so the auto-save copy of
// the open game stays where the next start finds it.
[[noreturn]] void TerminateWithoutClose() {
    std::_Exit(EXIT_FAILURE);
}

// Help is offered only for a nonzero help context, and Abort only for unexpected errors; OK stays
// the default button. The beep sounds before the dialog opens, and choosing Abort ends the process
// without returning here.
void ShowErrorText(const QString& text, bool unexpected, int helpContext) {
    TMsgDlgButtons buttons{mbOK};
    if (helpContext != 0)
        buttons.Include(mbHelp);
    if (unexpected)
        buttons.Include(mbAbort);
    Beep();
    const TModalResult result = ShowMessageDlgDefault(text, mtError, buttons, mbOK, helpContext);
    if (result == mrAbort)
        TerminateWithoutClose();
    if (result == -1)
        ShowHelpContext(helpContext);
}

QString UnexpectedErrorText(const QString& message) {
    // The text has no placeholder: the message only goes through the format.
    return Format(ERR_ACCES_VIOL_DESC(), {message});
}

} // namespace

void TObjError::ShowError(QObject*, const Exception& error) {
    if (dynamic_cast<const EAccessViolation*>(&error))
        ShowErrorText(UnexpectedErrorText(error.Message()), true, error.HelpContext());
    else
        ShowErrorText(error.Message(), false, error.HelpContext());
}

// A null pointer shows nothing. The exception is rethrown so it can be sorted by type. EAbort is
// dropped; an Exception goes to the other overload. A standard exception shows its what() text
// decoded from the local 8-bit encoding, and anything else gets the unexpected-error text with an
// empty message and Abort offered.
void TObjError::ShowError(QObject* sender, std::exception_ptr error) {
    if (!error)
        return;
    try {
        std::rethrow_exception(error);
    } catch (const EAbort&) {
        // the silent abort shows nothing
    } catch (const Exception& e) {
        ShowError(sender, e);
    } catch (const std::exception& e) {
        ShowErrorText(QString::fromLocal8Bit(e.what()), false, 0);
    } catch (...) {
        ShowErrorText(UnexpectedErrorText(QString()), true, 0);
    }
}

// A function-local static, made on the first call and kept until the program ends.
TObjError& ObjError() {
    static TObjError instance;
    return instance;
}

// ---------------------------------------------------------------------------
// Files and folders

QString MakeDerivedFileName(const QString& fileName, const QString& templateName,
                            const QString& extension) {
    // A fileName without '/', such as "Final.cngame", gives lastIndexOf -1, so the folder part is
    // empty and the result "Stats_Final.xlsx" is relative. completeBaseName drops only the last
    // suffix, so "g.v2.cngame" contributes "g.v2".
    const QFileInfo file(fileName);
    const QFileInfo tmpl(templateName);
    QString folder = fileName.left(fileName.lastIndexOf(QLatin1Char('/')) + 1);
    return folder + tmpl.completeBaseName() + QLatin1Char('_') + file.completeBaseName() +
           QLatin1Char('.') + extension;
}

QString GetSetupPath() {
    // GetExePath ends in "/", so "../Setup" climbs out of the program's folder. cleanPath removes
    // the ".." and the trailing "/" is added back: "/opt/app/bin/" gives "/opt/app/Setup/".
    return QDir::cleanPath(GetExePath() + QStringLiteral("../Setup")) + QLatin1Char('/');
}

void ExtractSamples(const QString& folder) {
    ExtractZipArchive(GetSetupPath() + QStringLiteral("Samples.zip"), folder);
}

void OpenWithShell(const QString& fileName) {
    ShellOpenDocument(fileName);
}

// A default-constructed QLocale reads the system's locale, and the C locale counts as none.
// QLocale::name() gives the form "it_IT", which is rewritten as "it-IT".
QString GetUserLocaleName() {
    const QLocale locale;
    if (locale.language() == QLocale::C)
        return QString();
    return locale.name().replace(QLatin1Char('_'), QLatin1Char('-'));
}

// ---------------------------------------------------------------------------
// Frames and colours

void GetIconColorsForStyle(const QString& styleName, TColor& fontColor, TColor& maskColor) {
    // Style names are compared with SameText. Only "Windows" and "Windows10" have their own
    // colours; every other style takes its own styled button colours.
    if (SameText(styleName, QStringLiteral("Windows"))) {
        fontColor = clHighlightText;
        maskColor = clHighlight;
    } else if (SameText(styleName, QStringLiteral("Windows10"))) {
        fontColor = RGB(0, 120, 215);
        maskColor = RGB(203, 204, 204);
    } else {
        fontColor = StyledColor(clBtnText);
        maskColor = StyledColor(clBtnFace);
    }
}

// A null list does nothing. The colours are written as int properties.
void UpdateIconColorsForStyle(QObject* imageList) {
    if (!imageList)
        return;
    TColor fontColor = clNone, maskColor = clNone;
    GetIconColorsForStyle(GetCNRegistry()->StyleName(), fontColor, maskColor);
    // Only properties the list has: a missing one is skipped, never created.
    const QMetaObject* meta = imageList->metaObject();
    if (meta->indexOfProperty("FontColor") >= 0)
        imageList->setProperty("FontColor", int(fontColor));
    if (meta->indexOfProperty("MaskColor") >= 0)
        imageList->setProperty("MaskColor", int(maskColor));
}

// ---------------------------------------------------------------------------
// Point mapping

namespace {

// The offset from the source start is scaled, rounded, then moved to the destination start.
// Example: value 50 in a source starting at 0 of size 100, mapped onto a destination starting at 0
// of size 10000, gives 50 * 10000 / 100 = 5000.
int MapCoordinate(int value, int sourceStart, int sourceSize, int destStart, int destSize) {
    if (sourceSize == 0)
        return destStart;
    const double scaled = double(value - sourceStart) * double(destSize) / double(sourceSize);
    return int(Round(scaled)) + destStart;
}

} // namespace

// X and Y are scaled independently, so a destination with another aspect ratio stretches the point
// rather than keeping its shape.
QPoint MapPointBetweenRects(const QPoint& p, const QRect& source, const QRect& destination) {
    return QPoint(MapCoordinate(p.x(), source.left(), source.width(), destination.left(),
                                destination.width()),
                  MapCoordinate(p.y(), source.top(), source.height(), destination.top(),
                                destination.height()));
}
