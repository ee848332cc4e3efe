#include "model/CNScoringLib.h"

#include "foundation/QSPDFUtils.h"
#include "foundation/QVXMessage.h"
#include "model/CNConfig.h"
#include "model/CNConsts.h"
#include "platform/gui/Themes.h"
#include "platform/os/Folders.h"
#include "platform/os/ShellOpen.h"
#include "platform/rtl/SysUtils.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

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

namespace {

// The help folders to look in, in order: the language's, then the English
// one beside it (the same folder when the language's is the English one).
QStringList HelpFolders() {
    const QString own = GetCNConfig()->HelpPathDelim();
    QDir english(own);
    QStringList folders{own};
    if (english.cdUp()) {
        const QString fallback = english.filePath(QStringLiteral("ENG")) + QLatin1Char('/');
        if (QFileInfo(fallback).canonicalFilePath() != QFileInfo(own).canonicalFilePath())
            folders << fallback;
    }
    return folders;
}

QString FirstPage(const QStringList& folders, const QString& name) {
    for (const QString& folder : folders)
        if (QFileInfo(folder + name).isFile())
            return folder + name;
    return {};
}

} // namespace

bool HelpInstalled() {
    return !FirstPage(HelpFolders(), QStringLiteral("index.html")).isEmpty();
}

QString HelpPageOf(int helpContext) {
    const QStringList folders = HelpFolders();
    // Pages without a start page are a broken install, not help.
    const QString start = FirstPage(folders, QStringLiteral("index.html"));
    if (start.isEmpty())
        return {};
    QString page;
    if (helpContext > 0)
        page = FirstPage(folders, QString::number(helpContext) + QStringLiteral(".html"));
    return page.isEmpty() ? start : page;
}

void ShowHelpContext(int helpContext) {
    const QString page = HelpPageOf(helpContext);
    if (page.isEmpty())
        ShowMessageDlg(CNConsts::HELP_NOT_INSTALLED(), mtInformation, {mbOK}, 0);
    else
        ShellOpenDocument(page);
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
