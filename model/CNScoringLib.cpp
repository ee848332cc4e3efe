#include "model/CNScoringLib.h"

#include "controls/QVXTypes.h"
#include "foundation/QSPDFUtils.h"
#include "model/CNConfig.h"
#include "platform/os/Folders.h"
#include "platform/os/ShellOpen.h"
#include "platform/rtl/SysUtils.h"

#include <QFileInfo>
#include <QLabel>
#include <QWidget>

namespace {

// PDF files are shown by the desktop's viewer unless a module registered first.
[[maybe_unused]] const bool PdfViewerRegistered =
    (RegisterPdfViewer([](const QString& fileName) { ShellOpenDocument(fileName); }, false), true);

} // namespace

TColor GetHighlightColor() {
    return StyledColor(clHighlight);
}

TColor GetBtnHighlightColor() {
    return StyledColor(clBtnHighlight);
}

void BeforeFileAction() {}

QString GetExePath() {
    return ProgramFolder() + QLatin1Char('/');
}

QString GetHelpFileName() {
    return GetCNConfig()->HelpPathDelim() + QStringLiteral("index.html");
}

void ShowHelpContext(int helpContext) {
    const QString page =
        GetCNConfig()->HelpPathDelim() + QString::number(helpContext) + QStringLiteral(".html");
    ShellOpenDocument(QFileInfo::exists(page) ? page : GetHelpFileName());
}

QString GetImagesPath() {
    return GetCNConfig()->ImagesPathDelim();
}

void ShellOpenDocument(const QString& fileName) {
    ShellOpenFile(fileName);
}

void SetWidgetColors(QWidget* widget, TColor background, TColor textColor) {
    if (!widget)
        return;
    if (widget->metaObject()->indexOfProperty("Color") >= 0) {
        widget->setProperty("Color", int(background));
    } else {
        QPalette p = widget->palette();
        p.setColor(QPalette::Window, TColorToQColor(background));
        widget->setPalette(p);
        widget->setAutoFillBackground(true);
    }
    QPalette p = widget->palette();
    p.setColor(QPalette::WindowText, TColorToQColor(textColor));
    p.setColor(QPalette::Text, TColorToQColor(textColor));
    widget->setPalette(p);
}

void StyleTitleText(QWidget* staticText) {
    if (!staticText)
        return;
    SetWidgetColors(staticText, GetHighlightColor(), StyledColor(clHighlightText));
    QFont font = staticText->font();
    if (font.pixelSize() > 0)
        font.setPixelSize(int(Round(font.pixelSize() * 1.3)));
    else
        font.setPointSizeF(double(Round(font.pointSizeF() * 1.3)));
    font.setBold(true);
    staticText->setFont(font);
}

void SetLabelsParentFont(QWidget* frame) {
    if (!frame)
        return;
    // An empty font sets nothing of its own: the widget takes its parent's.
    for (QLabel* label : frame->findChildren<QLabel*>())
        label->setFont(QFont());
    frame->setFont(QFont());
}
