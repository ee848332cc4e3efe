// A window killed during a game: a child process with the real window and
// auto-save every second records events until it is killed with SIGKILL; the
// file opened again (with its auto-save copy) holds every event up to the
// last auto-save, and a game saved before the kill offers no recovery.

#include "GameFilesFixture.h"
#include "support/TimeLimits.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>

namespace {

class GameFilesCrashTest : public GameFilesTest {
protected:
    void SetUp() override {
        GameFilesTest::SetUp();
        ASSERT_TRUE(FRoot.isValid());
        // The staged program tree, with auto-save every second.
        QDir root(FRoot.path());
        root.mkpath("bin");
        root.mkpath("settings");
        for (const char* folder : {"Images", "TrxRepository", "Templates", "Setup", "Help"})
            QFile::link(StagePath(folder), root.filePath(folder));
        QByteArray ini = Bytes(StagePath("bin/Courtnote.ini"));
        ini.replace(QByteArray("AutoSaveSeconds=3"), QByteArray("AutoSaveSeconds=1"));
        ASSERT_TRUE(ini.contains("AutoSaveSeconds=1"));
        QFile file(root.filePath("bin/Courtnote.ini"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(ini);
    }

    // Runs the driver until `until` returns true for a line it printed, then
    // kills it; the lines read, or none when it ended or took too long.
    QStringList RunAndKill(const char* mode, const std::function<bool(const QString&)>& until) {
        QProcess driver;
        driver.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        driver.start(COURTNOTE_GAMEFILES_DRIVER,
                     {FRoot.filePath("bin"), FRoot.filePath("settings"), GameFile, mode});
        QStringList lines;
        QElapsedTimer waited;
        waited.start();
        bool reached = false;
        while (!reached && waited.elapsed() < HangLimitMs(30000) &&
               driver.state() != QProcess::NotRunning) {
            driver.waitForReadyRead(200);
            while (driver.canReadLine()) {
                lines << QString::fromUtf8(driver.readLine()).trimmed();
                if (until(lines.back())) {
                    reached = true;
                    break;
                }
            }
        }
        driver.kill(); // SIGKILL: no clean-up of any kind
        driver.waitForFinished(HangLimitMs(5000));
        EXPECT_TRUE(reached) << lines.join('\n').toStdString();
        return reached ? lines : QStringList();
    }

    static int CountOf(const QString& line) { return line.section(' ', 1).toInt(); }

private:
    QTemporaryDir FRoot;
};

TEST_F(GameFilesCrashTest, AKilledGameLosesNothingUpToTheLastAutoSave) {
    const int fileEvents = Load(GameFile)->EventsCount();
    // Killed after the third auto-save that held new events.
    int saves = 0;
    const QStringList lines = RunAndKill("record", [&](const QString& line) {
        return line.startsWith("autosaved") && CountOf(line) > fileEvents && ++saves == 3;
    });
    ASSERT_FALSE(lines.isEmpty());
    const int lastSaved = CountOf(lines.back());

    Dialogs().PressButton(mbYes);
    Form->ApriPartita(GameFile);
    ASSERT_EQ(Dialogs().Messages().size(), 1u);
    EXPECT_EQ(Dialogs().Messages()[0].Text, RECUPERO_PARTITA_SALVATA_AUTO());
    ASSERT_NE(Form->PartitaCorrente(), nullptr);
    EXPECT_GE(Form->PartitaCorrente()->EventsCount(), lastSaved);
    // The file itself was never written by the ticks.
    EXPECT_EQ(Load(GameFile)->EventsCount(), fileEvents);
}

TEST_F(GameFilesCrashTest, AGameSavedBeforeTheKillOffersNoRecoveryAndHoldsAll) {
    const QStringList lines =
        RunAndKill("save", [](const QString& line) { return line.startsWith("saved"); });
    ASSERT_FALSE(lines.isEmpty());
    const int saved = CountOf(lines.back());

    Form->ApriPartita(GameFile);
    EXPECT_TRUE(Dialogs().Messages().empty());
    ASSERT_NE(Form->PartitaCorrente(), nullptr);
    EXPECT_EQ(Form->PartitaCorrente()->EventsCount(), saved);
    EXPECT_FALSE(QFileInfo::exists(Copy(GameFile)));
}

} // namespace
