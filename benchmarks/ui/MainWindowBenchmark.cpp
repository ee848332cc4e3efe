// Speed of the main window on the benchmarks' game (2 x 12 players, 3,000
// events): the game laid out on the court with its frames and painted once,
// and one second of the game clock with ten players on court (clock, playing
// times, scoreboard and frames refreshed, and what changed painted).

#include "BenchmarkGame.h"

#include "model/CNConfig.h"
#include "platform/os/Folders.h"
#include "platform/ui/ExtCtrls.h"
#include "ui/main/CNStartup.h"
#include "ui/main/FMainModern.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

namespace {

// The window on the staged program tree, where its fonts and wallpapers are.
std::unique_ptr<TfmMain> MainWindowOnStage() {
    StartCourtnote();
    SetProgramFolder(QStringLiteral(COURTNOTE_STAGE_DIR "/bin"));
    FreeCNSettings();
    auto form = CreateForm<TfmMain>();
    form->resize(1366, 768);
    form->show();
    form->Timer->SetEnabled(false); // ticks come from the benchmark
    return form;
}

void BM_MainWindowShowsTheBenchmarkGame(benchmark::State& state) {
    auto form = MainWindowOnStage();
    form->SetPartita(BuildBenchmarkGame(), QString());
    TCNGame* game = form->PartitaCorrente();
    for (auto _ : state) {
        form->MostraPartita(game->Team(), game->Opponents());
        form->repaint();
        state.PauseTiming();
        // The frames of the round before go.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_MainWindowShowsTheBenchmarkGame)->Unit(benchmark::kMillisecond);

void BM_MainWindowClockTick(benchmark::State& state) {
    auto form = MainWindowOnStage();
    form->SetPartita(BuildBenchmarkGame(), QString());
    TCNGame* game = form->PartitaCorrente();
    // Back in the game's last quarter with five of each team on court.
    game->SetStatusEnum(spInCorso);
    int onCourt = 0;
    for (TCNTeam* team : {game->Team(), game->Opponents()})
        for (int i = 0; i < team->PlayersCount(); ++i) {
            team->GetPlayers(i)->SetStatusEnum(i < 5 ? sgInCampo : sgInBench);
            onCourt += i < 5 ? 1 : 0;
        }
    form->MostraPartita(game->Team(), game->Opponents());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    SetTimerActiveRaw(game, true);
    state.counters["on court"] = onCourt;
    for (auto _ : state) {
        if (game->GetCurrentQuarter()->Timer() <= 0) {
            state.PauseTiming();
            game->GetCurrentQuarter()->SetTimer(game->GetCurrentQuarter()->DurationAsTime());
            SetTimerActiveRaw(game, true);
            state.ResumeTiming();
        }
        form->TimerTimer();
        // What the tick changed is painted, as the event loop would.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateLater);
    }
}
BENCHMARK(BM_MainWindowClockTick)->Unit(benchmark::kMicrosecond);

} // namespace
