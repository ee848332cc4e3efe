// The main of every test program: one application object for all its tests,
// created before the first test as the real program creates it before its
// first window.

#include "support/ProcessState.h"
#include "support/TestSupport.h"

#include "platform/ui/Application.h"
#include "ui/main/CNStartup.h"

#include <gtest/gtest.h>

#include <QDir>

#include <cstdlib>

namespace {

TApplication* GApp = nullptr;

QString Under(const char* root, const QString& relative) {
    return relative.isEmpty() ? QString::fromUtf8(root)
                              : QDir(QString::fromUtf8(root)).filePath(relative);
}

} // namespace

TApplication& TestApp() {
    return *GApp;
}

QString FixturePath(const QString& relative) {
    return Under(COURTNOTE_FIXTURES_DIR, relative);
}

QString SourcePath(const QString& relative) {
    return Under(COURTNOTE_SOURCE_DIR, relative);
}

QString StagePath(const QString& relative) {
    return Under(COURTNOTE_STAGE_DIR, relative);
}

int main(int argc, char** argv) {
    // Widget tests never need a display; a developer may still ask for one.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::testing::InitGoogleTest(&argc, argv);
    // The application lives until the process ends, as objects of static
    // lifetime in the libraries may still hold widgets or timers at exit.
    GApp = new TApplication(argc, argv);
    StartCourtnote();
    WatchProcessState();
    return RUN_ALL_TESTS();
}
