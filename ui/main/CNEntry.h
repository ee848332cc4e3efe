#pragma once

// The program's entry routine, in its one order: the module initialisations
// (StartCourtnote), the language (every form translates itself while it is
// created), the title, the splash painted at once (it reads the version
// numbers), the check of the screen, the main window, the start-up data
// modules, the application's error handler, the splash timer, the main window
// shown and the loop. One handler stands around all of it: an error of the
// program is shown as an error message and the program ends; anything else
// passes on.

#include <QPointer>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class QObject;
class QWidget;
class TApplication;
class TfmSplash;

// Data modules created at start-up after the main window, in registration
// order (the modules that need one register it in their initialisation).
using TStartupModuleFactory = std::function<std::unique_ptr<QObject>()>;
void RegisterStartupDataModule(const QString& name, TStartupModuleFactory factory);
void UnRegisterStartupDataModule(const QString& name);
QStringList StartupDataModuleNames();

// What the start leaves alive for the loop; freed in reverse order.
struct TCourtnoteSession {
    TCourtnoteSession();
    ~TCourtnoteSession();
    TCourtnoteSession(const TCourtnoteSession&) = delete;
    TCourtnoteSession& operator=(const TCourtnoteSession&) = delete;

    std::unique_ptr<QWidget> MainForm;
    std::vector<std::unique_ptr<QObject>> DataModules;
    // Frees itself once its timer fired after the main window showed.
    QPointer<TfmSplash> Splash;
};

// The logical size of the screen the program starts on.
QSize StartupScreenSize();
// A screen narrower than 1024 and at the same time lower than 768 pixels.
bool IsResolutionTooSmall(const QSize& screen);

// Every step of the start but the loop; raises where a step fails.
void BringUpCourtnote(TApplication& app, const QSize& screen, TCourtnoteSession& session);

// The entry routine: the start, then the loop when runLoop (tests leave it
// out and find the program in session). Returns the loop's exit code, 0 when
// there was no loop, 1 when the start stopped with an error message.
int CourtnoteMain(TApplication& app, const QSize& screen, bool runLoop, TCourtnoteSession& session);
