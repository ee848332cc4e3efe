// The real main window with auto-save, for the crash tests: it opens a game,
// records an event every 20 ms and prints the number of events after each
// auto-save tick ("autosaved N"); the test kills it with SIGKILL and opens the
// file again. In the mode "save" it saves the game after the second tick,
// prints "saved N" and records nothing more.
//
//   gamefiles_driver PROGRAM_FOLDER SETTINGS_FOLDER GAME_FILE record|save

#include "model/CNConfig.h"
#include "model/CNEventi.h"
#include "model/CNTimedThread.h"
#include "platform/os/Folders.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/Application.h"
#include "platform/ui/Forms.h"
#include "ui/main/CNStartup.h"
#include "ui/main/FMainModern.h"

#include <QSettings>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

namespace {

void Say(const char* what, int count) {
    std::printf("%s %d\n", what, count);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    if (argc != 5) {
        std::fputs("usage: gamefiles_driver PROGRAM_FOLDER SETTINGS_FOLDER GAME_FILE record|save\n",
                   stderr);
        return 2;
    }
    TApplication app(argc, argv);
    StartCourtnote();
    app.SetExceptionHandler([](std::exception_ptr error) {
        try {
            std::rethrow_exception(error);
        } catch (const Exception& e) {
            std::fprintf(stderr, "error: %s\n", e.Message().toUtf8().constData());
        } catch (...) {
            std::fputs("error\n", stderr);
        }
        std::exit(1);
    });
    SetProgramFolder(QString::fromLocal8Bit(argv[1]));
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                       QString::fromLocal8Bit(argv[2]));
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, QString::fromLocal8Bit(argv[2]));
    GetCNRegistry()->SetCountry(QStringLiteral("EUR"));
    const bool saveMode = QByteArray(argv[4]) == "save";

    auto form = CreateForm<TfmMain>();
    // No first start's theme question over the recording.
    form->ThemeAction = [] {};
    form->show();
    form->OpenCommandLineGame({QString::fromLocal8Bit(argv[3])});
    TCNGame* game = form->PartitaCorrente();
    TCNTimedThread* thread = form->SaveThread();
    if (!game || !thread) {
        std::fputs("no game or no auto-save\n", stderr);
        return 1;
    }
    TCNPlayer* player = game->Team()->GetPlayers(0);

    QTimer recorder;
    recorder.setInterval(20);
    QObject::connect(&recorder, &QTimer::timeout, [&] {
        CreaEventoPlayerIncProp(player, QStringLiteral("OK_OFF"), 1, game->GetCurrentQuarter());
    });
    int ticks = 0;
    // The window's own tick, then the report of what it saved.
    thread->OnTimer = [&, tick = thread->OnTimer](TCNTimedThread* sender) {
        tick(sender);
        Say("autosaved", game->EventsCount());
        if (saveMode && ++ticks == 2) {
            recorder.stop();
            form->acSalva->Execute();
            Say("saved", game->EventsCount());
        }
    };
    recorder.start();
    return app.exec();
}
