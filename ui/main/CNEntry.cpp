/*
 * Starts the program. Modules register start-up factories in a static list. BringUpCourtnote runs
 * the start and leaves its forms in the session, and CourtnoteMain wraps the start and loop in one
 * handler. The session's destructor frees the modules, then the main window, then any splash still
 * alive.
 */
#include "ui/main/CNEntry.h"

#include "foundation/QVXMessage.h"
#include "model/CNConsts.h"
#include "model/CNUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Application.h"
#include "platform/ui/ExtCtrls.h"
#include "ui/app/FSplash.h"
#include "ui/app/MultiLanguageDefine.h"
#include "ui/main/CNStartup.h"
#include "ui/main/FMainModern.h"

#include <QGuiApplication>
#include <QScreen>

#include <utility>

namespace {

// Being a function-local static, the list is built on first use, so registrations made during
// other modules' initialisation find it ready.
std::vector<std::pair<QString, TStartupModuleFactory>>& StartupModules() {
    static std::vector<std::pair<QString, TStartupModuleFactory>> modules;
    return modules;
}

} // namespace

void RegisterStartupDataModule(const QString& name, TStartupModuleFactory factory) {
    // Removing first means a name registered twice keeps only its latest factory, which moves to
    // the end of the order.
    UnRegisterStartupDataModule(name);
    StartupModules().emplace_back(name, std::move(factory));
}

void UnRegisterStartupDataModule(const QString& name) {
    std::erase_if(StartupModules(), [&](const auto& m) { return m.first == name; });
}

QStringList StartupDataModuleNames() {
    QStringList names;
    for (const auto& m : StartupModules())
        names << m.first;
    return names;
}

TCourtnoteSession::TCourtnoteSession() = default;

TCourtnoteSession::~TCourtnoteSession() {
    // The modules are popped one by one so they are destroyed in reverse creation order.
    while (!DataModules.empty())
        DataModules.pop_back();
    MainForm.reset();
    // Still there when the start stopped before its timer ran.
    const std::unique_ptr<TfmSplash> splash(Splash.data());
}

QSize StartupScreenSize() {
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().size() : QSize();
}

bool IsResolutionTooSmall(const QSize& screen) {
    return screen.width() < 1024 && screen.height() < 768;
}

void BringUpCourtnote(TApplication& app, const QSize& screen, TCourtnoteSession& session) {
    StartCourtnote();
    InitAppLanguage();
    QCoreApplication::setApplicationName(QStringLiteral("Courtnote"));

    session.Splash = CreateForm<TfmSplash>().release(); // frees itself
    session.Splash->show();
    session.Splash->repaint();

    // The splash timer is not running yet, so after this throw the splash stays in the session for
    // its destructor to free.
    if (IsResolutionTooSmall(screen))
        throw Exception(RESOLUTION_TOO_SMALL());

    session.MainForm = CreateForm<TfmMain>();
    for (const auto& [name, factory] : StartupModules())
        session.DataModules.push_back(factory());

    app.SetExceptionHandler([](std::exception_ptr error) { ObjError().ShowError(nullptr, error); });

    // The timer starts only after every step that can throw, because the splash frees itself once
    // the timer fires.
    session.Splash->Timer->SetEnabled(true);
    session.MainForm->show();
    session.Splash->raise();
}

int CourtnoteMain(TApplication& app, const QSize& screen, bool runLoop,
                  TCourtnoteSession& session) {
    try {
        BringUpCourtnote(app, screen, session);
        return runLoop ? app.exec() : 0;
    } catch (const Exception& e) {
        ShowMessageDlg(e.Message(), mtError, TMsgDlgButtons{mbOK}, 0);
        return 1;
    }
}
