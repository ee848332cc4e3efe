#pragma once

// The main window with game files in a temporary folder: the fixture game
// copied there, helpers to change a game, to plant an auto-save copy and to
// run an action as the application does (an error reaches its handler, a
// silent abort ends quietly). The auto-save thread is stopped: ticks come
// only when a test asks for one.

#include "MainWindowFixture.h"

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
    static QString Copy(const QString& fileName) { return fileName + ".autosave"; }
    static QByteArray Bytes(const QString& fileName) {
        QFile file(fileName);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // A game loaded from a file, outside the window.
    static TInstantRef<TCNGame> Load(const QString& fileName) {
        auto game = CreateCNObject<TCNGame>();
        game->LoadFromFile(fileName);
        return game;
    }

    // Records events on the first player of the own team.
    static void Record(TCNGame* game, int count) {
        for (int i = 0; i < count; ++i)
            CreaEventoPlayerIncProp(game->Team()->GetPlayers(0), "OK_OFF", 1,
                                    game->GetCurrentQuarter());
    }

    // An auto-save copy of the game file holding `extra` more events than the file.
    int PlantCopy(int extra) {
        auto game = Load(GameFile);
        Record(game.get(), extra);
        game->SaveToFile(Copy(GameFile));
        return game->EventsCount();
    }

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

    // Every write of the file fails as on a full disk.
    static void FailWritesTo(const QString& fileName) {
        SetAtomicWriteFaultForTests([fileName](const QString& target, qint64 offered) {
            return QFileInfo(target).fileName() == QFileInfo(fileName).fileName() ? offered / 2
                                                                                  : offered;
        });
    }

    QString GameFile;

private:
    QTemporaryDir FDir;
};
