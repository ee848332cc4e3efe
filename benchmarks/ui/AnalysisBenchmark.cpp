// Speed of the events history and the analysis charts on the benchmarks' game
// (2 x 12 players, 3,000 events), offscreen: the history opened and painted
// (target under 250 ms) and a change of filter repainted (under 30 ms); the
// team chart painted (under 100 ms) and the player chart after a move to
// another player (under 10 ms).

#include "BenchmarkGame.h"

#include "controls/QVDbChart.h"
#include "model/QVInstantPresentation.h"
#include "platform/db/DBClient.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "ui/analysis/CNChronology.h"
#include "ui/analysis/FAnalisi.h"
#include "ui/analysis/FCronologiaPartita.h"

#include <benchmark/benchmark.h>

namespace {

TCNGame& Game() {
    static TInstantRef<TCNGame> game = BuildBenchmarkGame();
    return *game;
}

void BM_ChronologyOpenedAndPainted(benchmark::State& state) {
    for (auto _ : state) {
        auto form = CreateForm<TfmCronologiaPartita>();
        form->SetPartita(&Game());
        form->resize(1415, 768);
        form->show();
        benchmark::DoNotOptimize(form->grab());
    }
}
BENCHMARK(BM_ChronologyOpenedAndPainted)->Unit(benchmark::kMillisecond);

void BM_ChronologyFilterChangeRepainted(benchmark::State& state) {
    auto form = CreateForm<TfmCronologiaPartita>();
    form->SetPartita(&Game());
    form->resize(1415, 768);
    form->show();
    int kind = 0;
    for (auto _ : state) {
        kind = (kind + 1) % 4;
        form->rgFiltro->SetItemIndex(kind);
        form->ApplyFilter();
        benchmark::DoNotOptimize(form->grab());
    }
    state.SetLabel(std::to_string(form->cdsEvents->RecordCount()) + " records shown last");
}
BENCHMARK(BM_ChronologyFilterChangeRepainted)->Unit(benchmark::kMillisecond);

std::unique_ptr<TfmAnalisi> OpenAnalysis() {
    auto form = CreateForm<TfmAnalisi>();
    form->SetPartita(&Game());
    form->SetTeam(Game().Team());
    form->resize(1200, 700);
    form->show();
    return form;
}

void BM_AnalysisTeamChartPainted(benchmark::State& state) {
    auto form = OpenAnalysis();
    int item = 0;
    for (auto _ : state) {
        item = (item + 1) % 3;
        form->rgTipo->SetItemIndex(item);
        form->UpdateTeamChart();
        benchmark::DoNotOptimize(form->DBChart->grab());
    }
    form->SetTeam(nullptr);
}
BENCHMARK(BM_AnalysisTeamChartPainted)->Unit(benchmark::kMillisecond);

void BM_AnalysisPlayerChartAfterMove(benchmark::State& state) {
    auto form = OpenAnalysis();
    form->pcAnalisi->SetActivePage(form->tsPlayers);
    for (auto _ : state) {
        if (form->exPlayers->Eof())
            form->exPlayers->First();
        else
            form->exPlayers->Next();
        benchmark::DoNotOptimize(form->DbChartPlayers->grab());
    }
    form->SetTeam(nullptr);
}
BENCHMARK(BM_AnalysisPlayerChartAfterMove)->Unit(benchmark::kMillisecond);

} // namespace
