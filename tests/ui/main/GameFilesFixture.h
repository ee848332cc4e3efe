#pragma once

// The main window with game files in a temporary folder: the fixture game
// copied there, helpers to change a game, to plant an auto-save copy and to
// run an action as the application does (an error reaches its handler, a
// silent abort ends quietly). The auto-save thread is stopped: ticks come
// only when a test asks for one.

#include "MainWindowFixture.h"

#include "support/GameFiles.h"

#include "model/CNConsts.h"
#include "model/CNEventi.h"
#include "model/CNTimedThread.h"
#include "platform/rtl/AtomicFile.h"
#include "platform/rtl/Guards.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ActnList.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

class GameFilesTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        ASSERT_TRUE(FDir.isValid());
        Form->StopSaveThread();
        GameFile = Path("game.cngame");
        ASSERT_TRUE(QFile::copy(FixturePath("model/fixture.cngame"), GameFile));
        QFile::setPermissions(GameFile, QFile::ReadOwner | QFile::WriteOwner);
    }
    void TearDown() override {
        SetAtomicWriteFaultForTests({});
        MainWindowTest::TearDown();
    }

    QString Path(const QString& name) const { return FDir.filePath(name); }
    int PlantCopy(int extra) { return ::PlantCopy(GameFile, extra); }

    // Opens the game file (no copy beside it), as the open action does.
    void OpenGame() {
        Form->ApriPartita(GameFile);
        ASSERT_NE(Form->PartitaCorrente(), nullptr);
        ASSERT_FALSE(Form->PartitaCorrente()->IsChanged());
    }

    // Runs an action as a click does: an error goes to the application's
    // handler, a silent abort ends the action.
    static void Run(TAction* action) {
        try {
            action->Execute();
        } catch (const EAbort&) {
        } catch (const Exception&) {
            TestApp().HandleException(std::current_exception());
        }
    }

    QString GameFile;

private:
    QTemporaryDir FDir;
};
