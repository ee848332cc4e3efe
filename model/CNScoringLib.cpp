#include "model/CNScoringLib.h"

#include "foundation/QSPDFUtils.h"
#include "model/CNConfig.h"
#include "platform/gui/Themes.h"
#include "platform/os/Folders.h"
#include "platform/os/ShellOpen.h"
#include "platform/rtl/SysUtils.h"

#include <QFileInfo>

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

void InitializeCNScoringLib() {
    // PDF files are shown by the desktop's viewer unless a module registered first.
    RegisterPdfViewer([](const QString& fileName) { ShellOpenDocument(fileName); }, false);
}
