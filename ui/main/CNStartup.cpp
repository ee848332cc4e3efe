#include "ui/main/CNStartup.h"

#include "controls/DQVXActionResourcesVCL.h"
#include "controls/FQVSelectOption.h"
#include "controls/FRichEditor.h"
#include "controls/FTextEditor.h"
#include "controls/QVDbBlob.h"
#include "controls/QVXButtons.h"
#include "controls/QVXCtrls.h"
#include "controls/QVXDBCtrls.h"
#include "controls/QVXLayoutControls.h"
#include "controls/QVXTypes.h"
#include "foundation/QSPDFUtils.h"
#include "foundation/QVFields.h"
#include "foundation/QVWin32.h"
#include "model/CNConfig.h"
#include "model/CNEventiMappa.h"
#include "model/CNScoringLib.h"
#include "model/CNUtils.h"
#include "model/MScoring.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Themes.h"
#include "platform/office/UnoOffice.h"
#include "platform/os/Sandbox.h"
#include "platform/os/ShellOpen.h"
#include "platform/os/StaleFiles.h"
#include "platform/rtl/AtomicFile.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/Application.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/GeometryDump.h"
#include "platform/ui/IconFont.h"
#include "platform/ui/QtDialogs.h"
#include "platform/ui/Styles.h"
#include "platform/ui/SystemPrinters.h"
#include "reports/DStampeOpenOffice.h"
#include "reports/QVDocProducer.h"
#include "reports/QVFopReport.h"
#include "reports/QVOOoDocProducer.h"
#include "reports/QVXXslUtils.h"
#include "ui/app/CNArtwork.h"
#include "ui/app/FAboutCNScoring.h"
#include "ui/app/FBase.h"
#include "ui/app/FProgress.h"
#include "ui/app/FSplash.h"
#include "ui/court/FMappaTiro.h"
#include "ui/main/CNEntry.h"
#include "ui/main/FMainModern.h"
#include "ui/reports/FStructureEditorVCL.h"

#include <QApplication>

#include <memory>

namespace {

// The process-wide state of the program, each with what puts it back as the
// start left it. State not listed is made once and never changed afterwards
// (the class registries of components, persistence and model; the picture
// class table; the translation engine, set up by the entry routine; the list
// of start-up data modules, filled by module initialisations).
struct TProcessWide {
    const char* What;
    const char* Where;
    void (*Reset)();
};

// The data-aware memo and rich edit open their content in the editor windows.
void InstallContentEditors() {
    SetContentEditors(
        [](QString& text, const TContentEditorRequest& request) {
            return EditTextInTextEditor(text, request.Font, request.Caption, request.SaveOptions,
                                        request.OpenOptions, request.Filter, request.ViewOnly);
        },
        [](QByteArray& rtf, const TContentEditorRequest& request) {
            return EditRichTextInRichEditor(rtf, request.Caption, request.Filter,
                                            request.SaveOptions, request.OpenOptions,
                                            request.ViewOnly);
        });
}

// The beep of the message boxes and refused keys: the desktop's.
void InstallBeep() {
    SetBeepHandler([] {
        if (qobject_cast<QApplication*>(QCoreApplication::instance()))
            QApplication::beep();
    });
}

const TProcessWide ProcessWide[] = {
    {"installed dialog service (tests script one)", "platform/gui/Dialogs",
     [] { SetDialogService(nullptr); }},
    {"beep: the desktop's", "platform/gui/Dialogs", [] { InstallBeep(); }},
    {"active style, style services on", "platform/gui/Themes + platform/ui/Styles",
     [] {
         TStyleManager::SetEnabled(true);
         TStyleManager::SetStyle(TStyleManager::WindowsStyleName());
     }},
    {"theme attributes table", "controls/QVXTypes", [] { InitializeQVXTypes(); }},
    {"field classes of every data set: the library's", "platform/db + foundation/QVFields",
     [] { InitializeQVFields(); }},
    {"defaults of the data-entry panels", "controls/QVXLayoutControls",
     [] { ResetLayoutControlsDefaults(); }},
    {"flat bevels (after the theme table, which turns them off)", "model/CNConfig",
     [] { InitializeCNConfig(); }},
    {"settings file, registry values, template catalogue", "model/CNConfig",
     [] { FreeCNSettings(); }},
    {"PDF viewer: the blob panel's (registered first), then the program's",
     "foundation/QSPDFUtils + controls/QVDbBlob + model/CNScoringLib",
     [] {
         RegisterPdfViewer({}, true);
         InitializeQVDbBlob();
         InitializeCNScoringLib();
     }},
    {"XSL renderer and XSL-FO component (fresh ones; the latter's PDF viewer after the blob "
     "panel's)",
     "reports/QVXXslUtils + reports/QVFopReport",
     [] {
         FinalizeQVXXslUtils();
         InitializeQVXXslUtils();
         FinalizeQVFopReport();
         InitializeQVFopReport();
     }},
    {"sandbox of the XSL-FO formatter: as probed, its absence not yet said",
     "platform/os/Sandbox + reports/QVFopReport",
     [] {
         SetSandboxRefusedForTests({});
         ResetFopSandboxNoteForTests();
     }},
    {"blob panel: viewer registries, and the folder of shown contents (removed)",
     "controls/QVDbBlob",
     [] {
         FinalizeQVDbBlob();
         InitializeQVDbBlob();
         RemoveBlobShowFolder();
     }},
    {"openers of files named in fields: the shell opener alone", "foundation/QVWin32",
     [] { ResetFileOpeners(); }},
    {"action updates when the event queue empties", "platform/ui/ActnList",
     [] { TIdlePump::Instance().Reset(); }},
    {"default look of styled buttons", "controls/QVXCtrls + controls/QVXButtons",
     [] {
         TQVXButton::ResetDefaultAppearance();
         TQVXBitBtn::ResetDefaultAppearance();
     }},
    {"icon colour rule of the icon lists: the program's", "platform/ui/IconFont + model/CNUtils",
     [] { TIconFontImageList::SetColorRule(GetIconColorsForStyle); }},
    {"clock of Now()", "platform/rtl/SysUtils", [] { SetClock({}); }},
    {"shell opener", "platform/os/ShellOpen", [] { SetShellOpener({}); }},
    {"shot locator: the shot-map dialog", "model/CNEventiMappa + ui/court/FMappaTiro",
     [] { InstallShotMapDialog(); }},
    {"simulated write fault", "platform/rtl/AtomicFile", [] { SetAtomicWriteFaultForTests({}); }},
    {"data grid's alternate-row colour and default row margin", "controls/QVXDBCtrls",
     [] { InitializeQVXDbGrid(); }},
    {"editor windows of the data-aware memo and rich edit", "controls/QVXDBCtrls",
     [] { InstallContentEditors(); }},
    {"monitor scale of the forms: the real monitor's", "ui/app/FBase",
     [] { SetMonitorScaleSource({}); }},
    {"version numbers (0 until the splash shows) and their reader", "ui/app/FSplash",
     [] { SetVersionReader({}); }},
    {"main window's restart launcher and help probe: the real ones", "ui/main/FMainModern",
     [] {
         TfmMain::SetRestartLauncher({});
         TfmMain::HelpInstalledSource() = {};
     }},
    {"progress window and progress hook", "ui/app/FProgress",
     [] {
         HideProgress();
         SetProgressHook({});
     }},
    {"window icon: the program's", "ui/app/CNArtwork",
     [] { QGuiApplication::setWindowIcon(ProgramIcon()); }},
    {"About form class: the program's", "controls/FQVXAboutVCL + ui/app/FAboutCNScoring",
     [] { InitializeAboutCNScoring(); }},
    {"application's exception handler (the entry routine installs the program's)",
     "platform/ui/Application",
     [] {
         if (TApplication* app = TApplication::Instance())
             app->SetExceptionHandler({});
     }},
    {"shared action module (made on first use, freed when the application ends)",
     "controls/DQVXActionResourcesVCL", [] { FreeActionResources(); }},
    // The player frame.
    {"player frame's read-only map of its player: the shot-map dialog (installed with the "
     "shot locator)",
     "ui/court/FPlayer + ui/court/FMappaTiro", [] { InstallShotMapDialog(); }},
    {"help pages of the select-option dialog: the program's", "controls/FQVSelectOption",
     [] { SetSelectOptionHelpHandler(ShowHelpContext); }},
    {"field chooser of generated templates: the structure editor",
     "reports/QVDocProducer + ui/reports/FStructureEditorVCL",
     [] { SetSelectTemplateFieldsHook(SelectTemplateFields); }},
    {"current printer: the system's default", "platform/gui/Printers + platform/ui/SystemPrinters",
     [] { InstallSystemPrinters(); }},
    {"office export: the office prints' data module's while one lives (none without)",
     "reports/DStampeOpenOffice", [] { SetGameOfficeExport({}); }},
};

void StartPlatform() {
    // Texts fit the boxes the design drew for its font.
    UseUiFont();
    // A designed icon name missing from the icon font stops a debug build here.
    CheckProgramIconNames();
    auto dialogs = std::make_unique<TQtDialogService>();
    // The messages' Help buttons open the program's help pages.
    dialogs->SetHelpHandler(ShowHelpContext);
    SetBuiltInDialogService(std::move(dialogs));
    InstallBeep();
    InitializeActions();
    // The office prints ask for the printer through a hook.
    InstallSystemPrinters();
    // Only when a test driver asks for it through the environment.
    StartGeometryDump();
    // What an office or a formatter of a Courtnote that died left behind, in
    // the user's private folder only: nothing in the shared one is touched.
    RemoveOfficeLeftovers();
    try {
        RemoveStaleFopFiles(PrivateTempFolder());
    } catch (const EInOutError&) {
        // No folder of the user's own: nothing of this user's is there.
    }
}

void StartControls() {
    InitializeQVFields();
    InitializeQVXTypes();
    InitializeQVXDbGrid();
    // Before the model's start: the blob panel's show-PDF routine is the one used.
    InitializeQVDbBlob();
    InstallContentEditors();
    InitializeQVXXslUtils();
    InitializeQVFopReport();
}

void StartModel() {
    RegisterMScoringClasses();
    // The icon lists take the program's colours whenever the theme changes.
    TIconFontImageList::SetColorRule(GetIconColorsForStyle);
    InitializeCNScoringLib();
    InitializeCNConfig();
    ObjError();
    RegisterOOoDocProducers();
}

void StartWindows() {
    // Title bars, the task bar and custom messages show the program's own icon.
    QGuiApplication::setWindowIcon(ProgramIcon());
    // The library's Help buttons open the program's help pages.
    SetSelectOptionHelpHandler(ShowHelpContext);
    SetProgressHook({});
    InitializeAboutCNScoring();
    InstallShotMapDialog();
    // The prints of reports/ choose a generated template's fields in the structure editor.
    SetSelectTemplateFieldsHook(SelectTemplateFields);
    // The office prints: made after the main window, connected at the first print.
    RegisterStartupDataModule(QLatin1String(StampeOpenOfficeModuleName),
                              [] { return std::make_unique<TdmStampeOpenOffice>(); });
}

} // namespace

void StartCourtnote() {
    static bool started = false;
    if (started)
        return;
    started = true;
    StartPlatform();
    StartControls();
    StartModel();
    StartWindows();
}

void ResetCourtnoteForTests() {
    for (const TProcessWide& state : ProcessWide)
        state.Reset();
}
