#include "model/CNUtils.h"

#include "controls/QVXTypes.h"
#include "foundation/QVGraphicUtils.h"
#include "foundation/QVXMessage.h"
#include "model/CNConsts.h"
#include "model/CNScoringLib.h"
#include "platform/os/Folders.h"
#include "platform/rtl/SysUtils.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLocale>
#include <QSaveFile>
#include <QScreen>
#include <QWidget>

#include <zip.h>

#include <cstdlib>
#include <memory>
#include <sys/stat.h>
#include <vector>

// ---------------------------------------------------------------------------
// TObjError

namespace {

// Ends the program at once: no close handlers run, so the auto-save copy of
// the open game stays where the next start finds it.
[[noreturn]] void TerminateWithoutClose() {
    std::_Exit(EXIT_FAILURE);
}

void Beep() {
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        QApplication::beep();
}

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

TObjError& ObjError() {
    static TObjError instance;
    return instance;
}

// ---------------------------------------------------------------------------
// Files and folders

QString MakeDerivedFileName(const QString& fileName, const QString& templateName,
                            const QString& extension) {
    const QFileInfo file(fileName);
    const QFileInfo tmpl(templateName);
    QString folder = fileName.left(fileName.lastIndexOf(QLatin1Char('/')) + 1);
    return folder + tmpl.completeBaseName() + QLatin1Char('_') + file.completeBaseName() +
           QLatin1Char('.') + extension;
}

QString GetSetupPath() {
    return QDir::cleanPath(GetExePath() + QStringLiteral("../Setup")) + QLatin1Char('/');
}

namespace {

struct TZipCloser {
    void operator()(zip_t* z) const { zip_discard(z); }
};
struct TZipFileCloser {
    void operator()(zip_file_t* f) const { zip_fclose(f); }
};

// A name that stays inside the folder it is extracted to: relative, no ".."
// part, no drive, no backslash tricks.
bool IsSafeEntryName(const QString& name) {
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')) || name.startsWith(QLatin1Char('\\')) ||
        name.contains(QLatin1Char('\0')))
        return false;
    if (name.size() >= 2 && name.at(1) == QLatin1Char(':'))
        return false; // "C:..."
    const QStringList parts = QString(name)
                                  .replace(QLatin1Char('\\'), QLatin1Char('/'))
                                  .split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString& part : parts)
        if (part == QLatin1String(".."))
            return false;
    return true;
}

bool IsLinkEntry(zip_t* archive, zip_uint64_t index) {
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(archive, index, 0, &system, &attributes) != 0)
        return false;
    if (system != ZIP_OPSYS_UNIX)
        return false;
    const mode_t mode = mode_t(attributes >> 16);
    return S_ISLNK(mode);
}

struct TEntry {
    zip_uint64_t Index;
    QString Target; // full path inside the folder
    bool Folder;
};

} // namespace

void ExtractSamples(const QString& folder) {
    const QString archiveName = GetSetupPath() + QStringLiteral("Samples.zip");
    int error = 0;
    std::unique_ptr<zip_t, TZipCloser> archive(
        zip_open(QFile::encodeName(archiveName).constData(), ZIP_RDONLY, &error));
    if (!archive) {
        zip_error_t ze;
        zip_error_init_with_code(&ze, error);
        const QString reason = QString::fromLocal8Bit(zip_error_strerror(&ze));
        zip_error_fini(&ze);
        throw EFOpenError(Format("Cannot open file \"%s\". %s", {archiveName, reason}));
    }

    // Every entry is checked before anything is written: an archive with one
    // entry that would leave the folder writes nothing at all.
    const QString root = QDir::cleanPath(QDir(folder).absolutePath());
    std::vector<TEntry> entries;
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const zip_uint64_t index = zip_uint64_t(i);
        const char* raw = zip_get_name(archive.get(), index, 0);
        const QString name = raw ? QString::fromUtf8(raw) : QString();
        const QString target = QDir::cleanPath(
            root + QLatin1Char('/') + QString(name).replace(QLatin1Char('\\'), QLatin1Char('/')));
        if (!IsSafeEntryName(name) || IsLinkEntry(archive.get(), index) ||
            !target.startsWith(root + QLatin1Char('/')))
            throw EReadError(Format("Archive \"%s\" holds an entry outside its folder: \"%s\"",
                                    {archiveName, name}));
        entries.push_back({index, target, name.endsWith(QLatin1Char('/'))});
    }

    if (!QDir().mkpath(root))
        throw EFCreateError(Format("Cannot create folder \"%s\"", {root}));
    for (const TEntry& entry : entries) {
        const QString dir = entry.Folder ? entry.Target : QFileInfo(entry.Target).path();
        if (!QDir().mkpath(dir))
            throw EFCreateError(Format("Cannot create folder \"%s\"", {dir}));
        // A link already in the folder must not carry a file out of it.
        const QString realRoot = QFileInfo(root).canonicalFilePath();
        const QString realDir = QFileInfo(dir).canonicalFilePath();
        if (realDir != realRoot && !realDir.startsWith(realRoot + QLatin1Char('/')))
            throw EFCreateError(Format("Cannot create folder \"%s\"", {dir}));
        if (entry.Folder)
            continue;
        if (QFileInfo(entry.Target).isSymLink())
            throw EFCreateError(Format("Cannot create file \"%s\"", {entry.Target}));

        std::unique_ptr<zip_file_t, TZipFileCloser> in(
            zip_fopen_index(archive.get(), entry.Index, 0));
        if (!in)
            throw EReadError(Format(
                "Cannot read \"%s\" from archive \"%s\". %s",
                {entry.Target, archiveName, QString::fromLocal8Bit(zip_strerror(archive.get()))}));
        QSaveFile out(entry.Target);
        if (!out.open(QIODevice::WriteOnly))
            throw EFCreateError(
                Format("Cannot create file \"%s\". %s", {entry.Target, out.errorString()}));
        char buffer[65536];
        for (;;) {
            const zip_int64_t n = zip_fread(in.get(), buffer, sizeof buffer);
            if (n < 0)
                throw EReadError(Format("Cannot read \"%s\" from archive \"%s\". %s",
                                        {entry.Target, archiveName,
                                         QString::fromLocal8Bit(zip_file_strerror(in.get()))}));
            if (n == 0)
                break;
            if (out.write(buffer, n) != n)
                throw EWriteError(
                    Format("Cannot write file \"%s\". %s", {entry.Target, out.errorString()}));
        }
        if (!out.commit())
            throw EWriteError(
                Format("Cannot write file \"%s\". %s", {entry.Target, out.errorString()}));
    }
}

void OpenWithShell(const QString& fileName) {
    ShellOpenDocument(fileName);
}

QString GetUserLocaleName() {
    const QLocale locale;
    if (locale.language() == QLocale::C)
        return QString();
    return locale.name().replace(QLatin1Char('_'), QLatin1Char('-'));
}

// ---------------------------------------------------------------------------
// Frames and colours

void SetColorAttribute(QWidget* staticText, TColorAttribute colorAttribute) {
    if (!staticText)
        return;
    const TColor background = GetCNConfig()->GetColorByAttribute(colorAttribute);
    SetWidgetColors(staticText, background, GetContrastColor(background, true));
}

namespace {

// The designed font height: negative, the character height in pixels.
int FontHeightOf(const QFont& font) {
    if (font.pixelSize() > 0)
        return -font.pixelSize();
    return -int(Round(font.pointSizeF() * 96.0 / 72.0));
}

void SetFontHeight(QFont& font, int height) {
    font.setPixelSize(qMax(1, height < 0 ? -height : height));
}

QList<QWidget*> ChildControls(QWidget* panel, bool visibleOnly) {
    QList<QWidget*> result;
    for (QWidget* w : panel->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (w->isWindow())
            continue;
        if (visibleOnly && w->isHidden())
            continue;
        result << w;
    }
    return result;
}

void CenterControls(QWidget* panel, int margin, bool visibleOnly) {
    if (!panel)
        return;
    const QList<QWidget*> controls = ChildControls(panel, visibleOnly);
    if (controls.isEmpty())
        return;
    const QRect client = panel->contentsRect();
    const int w = (client.width() - 2 * margin) / int(controls.size());
    for (int i = 0; i < int(controls.size()); ++i) {
        QWidget* c = controls[i];
        const int top = (client.height() - c->height()) / 2;
        const int left = (w - c->width()) / 2 + w * i + margin;
        c->move(client.left() + left, client.top() + top);
    }
}

} // namespace

int ScaleFrameFont(QWidget* frame, bool exact, double factor) {
    if (!frame)
        return 0;
    SetLabelsParentFont(frame);
    QFont font = frame->font();
    const double scale = exact ? factor : factor * 1.5;
    const int height = int(Round(FontHeightOf(font) * scale));
    SetFontHeight(font, height);
    frame->setFont(font);
    return height;
}

void CenterControlsInPanel(QWidget* panel, int margin) {
    CenterControls(panel, margin, false);
}

void CenterVisibleControlsInPanel(QWidget* panel, int margin) {
    CenterControls(panel, margin, true);
}

void GetIconColorsForStyle(const QString& styleName, TColor& fontColor, TColor& maskColor) {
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

void GetMonitorScale(QWidget* form, double& dpiFactor, double& widthFactor, double& ratio) {
    QScreen* screen = form ? form->screen() : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen) {
        dpiFactor = widthFactor = ratio = 1.0;
        return;
    }
    const double pixelRatio = screen->devicePixelRatio();
    dpiFactor = screen->logicalDotsPerInch() * pixelRatio / 96.0;
    widthFactor = screen->geometry().width() * pixelRatio / 1920.0;
    ratio = dpiFactor != 0 ? widthFactor / dpiFactor : 1.0;
}

// ---------------------------------------------------------------------------
// Point mapping

namespace {

int MapCoordinate(int value, int sourceStart, int sourceSize, int destStart, int destSize) {
    if (sourceSize == 0)
        return destStart;
    const double scaled = double(value - sourceStart) * double(destSize) / double(sourceSize);
    return int(Round(scaled)) + destStart;
}

} // namespace

QPoint MapPointBetweenRects(const QPoint& p, const QRect& source, const QRect& destination) {
    return QPoint(MapCoordinate(p.x(), source.left(), source.width(), destination.left(),
                                destination.width()),
                  MapCoordinate(p.y(), source.top(), source.height(), destination.top(),
                                destination.height()));
}
