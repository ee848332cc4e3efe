// Speed of the game editor on a clone of the benchmarks' game (2 x 12
// players, 3,000 events), offscreen: opened to its first page shown (target
// under 250 ms), and a change from one roster page to the other (target under
// 50 ms).

#include "BenchmarkGame.h"

#include "ui/input/FInput.h"

#include <benchmark/benchmark.h>

namespace {

TCNGame& Game() {
    static TInstantRef<TCNGame> game = BuildBenchmarkGame();
    return *game;
}

TInstantRef<TCNGame> CloneOfGame() {
    return TInstantRef<TCNGame>::Adopt(static_cast<TCNGame*>(Game().Clone(nullptr)));
}

void BM_OpenEditorToFirstPage(benchmark::State& state) {
    for (auto _ : state) {
        TInstantRef<TCNGame> clone = CloneOfGame();
        auto editor = std::make_unique<TfmInput>(PageSet(GamePageSet));
        editor->SetPartita(clone.get());
        editor->show();
        editor->UpdateActions();
        benchmark::DoNotOptimize(editor->CurrentExposer());
        editor->SetPartita(nullptr);
    }
}
BENCHMARK(BM_OpenEditorToFirstPage)->Unit(benchmark::kMillisecond);

void BM_ChangeRosterPage(benchmark::State& state) {
    TInstantRef<TCNGame> clone = CloneOfGame();
    auto editor = std::make_unique<TfmInput>(PageSet(GamePageSet));
    editor->SetPartita(clone.get());
    editor->show();
    bool own = false;
    for (auto _ : state) {
        editor->SelectContext(own ? cxOwnPlayers : cxOppPlayers);
        editor->UpdateActions();
        own = !own;
    }
    editor->SetPartita(nullptr);
}
BENCHMARK(BM_ChangeRosterPage)->Unit(benchmark::kMillisecond);

} // namespace
