#include "ui/app/CNStartup.h"

#include "controls/QVXTypes.h"
#include "foundation/QSPDFUtils.h"
#include "model/CNConfig.h"
#include "model/CNEventiMappa.h"
#include "model/CNScoringLib.h"
#include "model/CNUtils.h"
#include "model/MScoring.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Themes.h"
#include "platform/os/ShellOpen.h"
#include "platform/rtl/AtomicFile.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/IconFont.h"
#include "platform/ui/QtDialogs.h"
#include "platform/ui/Styles.h"

#include <QApplication>

#include <memory>

namespace {

// The process-wide state of the program, each with what puts it back as the
// start left it. State not listed is made once and never changed afterwards
// (the class registries of components, persistence and model; the picture
// class table; the translation engine, set up by the entry routine).
struct TProcessWide {
    const char* What;
    const char* Where;
    void (*Reset)();
};

const TProcessWide ProcessWide[] = {
    {"installed dialog service (tests script one)", "platform/gui/Dialogs",
     [] { SetDialogService(nullptr); }},
    {"active style, style services on", "platform/gui/Themes + platform/ui/Styles",
     [] {
         TStyleManager::SetEnabled(true);
         TStyleManager::SetStyle(TStyleManager::WindowsStyleName());
     }},
    {"theme attributes table", "controls/QVXTypes", [] { InitializeQVXTypes(); }},
    {"flat bevels (after the theme table, which turns them off)", "model/CNConfig",
     [] { InitializeCNConfig(); }},
    {"settings file, registry values, template catalogue", "model/CNConfig",
     [] { FreeCNSettings(); }},
    {"PDF viewer: the desktop's", "foundation/QSPDFUtils + model/CNScoringLib",
     [] {
         RegisterPdfViewer({}, true);
         InitializeCNScoringLib();
     }},
    {"action updates when the event queue empties", "platform/ui/ActnList",
     [] { TIdlePump::Instance().Reset(); }},
    {"icon colour rule of the icon lists: the program's", "platform/ui/IconFont + model/CNUtils",
     [] { TIconFontImageList::SetColorRule(GetIconColorsForStyle); }},
    {"clock of Now()", "platform/rtl/SysUtils", [] { SetClock({}); }},
    {"shell opener", "platform/os/ShellOpen", [] { SetShellOpener({}); }},
    {"shot-map dialog factory", "model/CNEventiMappa", [] { SetShotLocatorFactory({}); }},
    {"simulated write fault", "platform/rtl/AtomicFile", [] { SetAtomicWriteFaultForTests({}); }},
};

void StartPlatform() {
    // A designed icon name missing from the icon font stops a debug build here.
    CheckProgramIconNames();
    SetBuiltInDialogService(std::make_unique<TQtDialogService>());
    SetBeepHandler([] {
        if (qobject_cast<QApplication*>(QCoreApplication::instance()))
            QApplication::beep();
    });
    InitializeActions();
}

void StartControls() {
    InitializeQVXTypes();
}

void StartModel() {
    RegisterMScoringClasses();
    // The icon lists take the program's colours whenever the theme changes.
    TIconFontImageList::SetColorRule(GetIconColorsForStyle);
    InitializeCNScoringLib();
    InitializeCNConfig();
    ObjError();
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
}

void ResetCourtnoteForTests() {
    for (const TProcessWide& state : ProcessWide)
        state.Reset();
}
