// Speed of the main window's game files on the benchmarks' game (2 x 12
// players, 3,000 events): the game opened from its file to a shown court (and
// with the events that follow done), and one auto-save tick after one event
// (the event itself untimed).

#include "BenchmarkGame.h"

#include "model/CNConfig.h"
#include "model/CNEventi.h"
#include "platform/os/Folders.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ExtCtrls.h"
#include "ui/main/CNStartup.h"
#include "ui/main/FMainModern.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>

namespace {

std::unique_ptr<TfmMain> WindowOnStage() {
    StartCourtnote();
    SetProgramFolder(QStringLiteral(COURTNOTE_STAGE_DIR "/bin"));
    FreeCNSettings();
    auto form = CreateForm<TfmMain>();
    form->resize(1366, 768);
    form->show();
    form->Timer->SetEnabled(false);
    // Ticks come from the benchmark only.
    form->StopSaveThread();
    return form;
}

// The benchmarks' game, ready to be scored (five of each team on court), in a file.
QString WriteReadyGame(const QTemporaryDir& folder) {
    auto game = BuildBenchmarkGame();
    for (TCNTeam* team : {game->Team(), game->Opponents()})
        for (int i = 0; i < team->PlayersCount(); ++i)
            team->GetPlayers(i)->SetStatusEnum(i < 5 ? sgInCampo : sgInBench);
    game->SetPlace(QStringLiteral("Bench Arena"));
    game->Team()->SetJersey_Color(0x800000);
    game->Opponents()->SetJersey_Color(0x0000FF);
    game->Team()->SetNumber_Color(0xFFFFFF);
    game->Opponents()->SetNumber_Color(0xFFFFFF);
    QString message;
    TContext context = cxGame;
    game->CheckGameReady(message, context, true);
    // An unready game would open the game editor, which waits for a person.
    if (!message.isEmpty())
        throw Exception(QStringLiteral("The benchmark game is not ready: ") + message);
    const QString fileName = folder.filePath(QStringLiteral("benchmark.cngame"));
    game->SaveToFile(fileName);
    return fileName;
}

// The game's file; empty, with the benchmark skipped, when it cannot be written.
QString WriteBenchmarkGame(const QTemporaryDir& folder, benchmark::State& state) {
    try {
        return WriteReadyGame(folder);
    } catch (const Exception& e) {
        state.SkipWithError(e.Message().toStdString().c_str());
        return QString();
    }
}

// The game opened and its court painted at once; with eventsDone, the court
// is painted as the program paints it, by the event loop, with what else that
// loop has to do before it waits again (the new widgets' polish requests and
// layouts), untimed otherwise.
void OpenToAShownCourt(benchmark::State& state, bool eventsDone) {
    auto form = WindowOnStage();
    QTemporaryDir folder;
    const QString fileName = WriteBenchmarkGame(folder, state);
    if (fileName.isEmpty())
        return;
    for (auto _ : state) {
        // The window builds the court when the document announces the game.
        form->CaricaPartita(fileName);
        if (eventsDone)
            QCoreApplication::sendPostedEvents();
        else
            form->repaint();
        state.PauseTiming();
        if (form->InputForm() || !form->PartitaCorrente()) {
            state.SkipWithError("the game did not open ready to score");
            break;
        }
        if (!form->PartitaCorrente()->Team()->GetPlayers(0)->FrameInCampo()) {
            state.SkipWithError("the court was not built");
            break;
        }
        // As the event loop would, before the game is closed.
        QCoreApplication::sendPostedEvents();
        form->ClearPartita();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
}

void BM_GameFileOpenedToAShownCourt(benchmark::State& state) {
    OpenToAShownCourt(state, false);
}
BENCHMARK(BM_GameFileOpenedToAShownCourt)->Unit(benchmark::kMillisecond);

void BM_GameFileOpenedToAShownCourtWithItsEventsDone(benchmark::State& state) {
    OpenToAShownCourt(state, true);
}
BENCHMARK(BM_GameFileOpenedToAShownCourtWithItsEventsDone)->Unit(benchmark::kMillisecond);

void BM_AutoSaveTickAfterOneEvent(benchmark::State& state) {
    auto form = WindowOnStage();
    QTemporaryDir folder;
    const QString fileName = WriteBenchmarkGame(folder, state);
    if (fileName.isEmpty())
        return;
    form->CaricaPartita(fileName);
    TCNGame* game = form->PartitaCorrente();
    TCNPlayer* player = game->Team()->GetPlayers(0);
    for (auto _ : state) {
        state.PauseTiming();
        CreaEventoPlayerIncProp(player, QStringLiteral("OK_OFF"), 1, game->GetCurrentQuarter());
        state.ResumeTiming();
        form->SaveThreadTimer();
    }
    state.counters["events"] = game->EventsCount();
}
BENCHMARK(BM_AutoSaveTickAfterOneEvent)->Unit(benchmark::kMillisecond);

} // namespace
