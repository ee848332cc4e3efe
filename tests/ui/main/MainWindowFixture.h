#pragma once

// The main window on the staged program tree (its fonts and wallpapers), the
// user's settings in a temporary folder with the country "EUR", a fixed
// 1920-pixel monitor and scripted dialogs; everything changed is put back.

#include "controls/QVXLayoutControls.h"
#include "model/CNConfig.h"
#include "model/MScoring.h"
#include "platform/os/Folders.h"
#include "platform/ui/Application.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Styles.h"
#include "platform/ui/WinXCtrls.h"
#include "ui/app/FBase.h"
#include "ui/main/CNStartup.h"
#include "ui/main/FMainModern.h"

#include "support/DialogsTesting.h"
#include "support/GameBuilder.h"
#include "support/MouseInput.h"
#include "support/ProcessGuards.h"
#include "support/StyleGuard.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QSettings>
#include <QTemporaryDir>

#include <memory>
#include <optional>

class MainWindowTest : public ::testing::Test {
protected:
    // The folders of the user's settings, the environment and the mouse come
    // back as they were: the pane timers look where the pointer is.
    TSettingsPathGuard FSettingsPaths;
    TEnvGuard FEnv;
    TCursorGuard FCursor;
    void SetUp() override {
        TestApp();
        ASSERT_TRUE(FUser.isValid());
        SetProgramFolder(StagePath("bin"));
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, FUser.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, FUser.path());
        // The user's documents folder (the samples land there) in the temporary folder too.
        FEnv.Set("XDG_CONFIG_HOME", FUser.path());
        QDir(FUser.path()).mkpath("Documents");
        QFile dirs(FUser.filePath("user-dirs.dirs"));
        if (dirs.open(QIODevice::WriteOnly))
            dirs.write("XDG_DOCUMENTS_DIR=\"" + FUser.filePath("Documents").toUtf8() + "\"\n");
        dirs.close();
        FreeCNSettings();
        GetCNRegistry()->SetCountry("EUR");
        SetMonitorScaleSource(
            [](QWidget*, double& dpi, double& width, double& ratio) { dpi = width = ratio = 1.0; });
        FDialogs.emplace();
        FErrors.clear();
        // The window puts the user's style and font on the whole program.
        FStyle.emplace();
        FAppFont.emplace();
        TestApp().SetExceptionHandler([this](std::exception_ptr error) {
            try {
                std::rethrow_exception(error);
            } catch (const Exception& e) {
                FErrors << e.Message();
            }
        });
        Form = CreateForm<TfmMain>();
        Form->show();
        QApplication::setActiveWindow(Form.get());
    }
    void TearDown() override {
        Form.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        FDialogs.reset();
        FAppFont.reset();
        FStyle.reset();
        ResetLayoutControlsDefaults();
        TfmMain::SetRestartLauncher({});
        TfmMain::HelpInstalledSource() = {};
        TestApp().SetExceptionHandler({});
        SetMonitorScaleSource({});
        FreeCNSettings();
        SetProgramFolder(QString());
    }

    // The client panel made exactly that wide.
    void SetClientWidth(int width) {
        // Sized by hand: the window is maximised when it is created.
        Form->setWindowState(Qt::WindowNoState);
        Form->resize(Form->width() + width - Form->paClient->width(), 800);
        QCoreApplication::processEvents();
        ASSERT_EQ(Form->paClient->width(), width);
    }

    // The fixture game (two teams, a started game) opened as from the command line.
    // A copy of the fixture game: the program holds the file it opens, and
    // other test processes open the fixture at the same time.
    void OpenFixture() {
        const QString copy = FGames.filePath("fixture.cngame");
        if (!QFileInfo::exists(copy)) {
            ASSERT_TRUE(QFile::copy(FixturePath("model/fixture.cngame"), copy));
            QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
        }
        Form->OpenCommandLineGame({copy});
    }
    QTemporaryDir FGames;

    // A new game of one or two teams, ready for its tip-off: five on court each.
    static TInstantRef<TCNGame> NewGame(bool doubleTeam) { return BuildGame(doubleTeam); }

    // A key press as the platform delivers it: to the focused control, or to
    // the window itself when nothing has the focus.
    static bool Press(QWidget* window, int key, quint32 scanCode,
                      Qt::KeyboardModifiers modifiers = Qt::NoModifier, bool autoRepeat = false) {
        QWidget* target = window->focusWidget() ? window->focusWidget() : window;
        const QString text = key == Qt::Key_Space ? QStringLiteral(" ") : QString();
        QKeyEvent event(QEvent::KeyPress, key, modifiers, scanCode, 0, 0, text, autoRepeat);
        QCoreApplication::sendEvent(target, &event);
        return event.isAccepted();
    }

    // The mouse over the middle of a widget, as the platform delivers it: to
    // the control under it, whose parents see it passed on.
    static void MouseOver(QWidget* widget) {
        const QPoint middle(widget->width() / 2, widget->height() / 2);
        QWidget* target = widget->childAt(middle);
        if (!target)
            target = widget;
        const QPointF at = target->mapFrom(widget, QPointF(middle));
        QMouseEvent move(QEvent::MouseMove, at, target->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(target, &move);
    }
    TScriptedDialogs& Dialogs() { return **FDialogs; }
    const QStringList& Errors() const { return FErrors; }

    std::unique_ptr<TfmMain> Form;

private:
    QTemporaryDir FUser;
    std::optional<TStyleGuard> FStyle;
    std::optional<TAppFontGuard> FAppFont;
    std::optional<TScriptedDialogsScope> FDialogs;
    QStringList FErrors;
};
