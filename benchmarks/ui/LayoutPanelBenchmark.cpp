// Speed of the data-entry panel on the benchmarks' game (offscreen): building
// and arranging the largest page's panel (the scoring rules, 19 editors) and
// the game page's two panels; moving the player panel to the next player; the
// read-only switch the game editor makes once a game has started.

#include "BenchmarkGame.h"

#include "controls/QVXLayoutControls.h"
#include "model/QVInstantPresentation.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QWidget>

namespace {

// The path is fixed at compile time from the source tree, so the fixtures are read from the
// sources wherever the binary runs. Each call reads the file again; in the build benchmark this
// read is inside the timed loop.
QString LayoutLines(const char* name) {
    QFile file(QStringLiteral(COURTNOTE_SOURCE_DIR "/tests/fixtures/layouts/%1.txt")
                   .arg(QLatin1String(name)));
    file.open(QIODevice::ReadOnly);
    return QString::fromUtf8(file.readAll());
}

// The game is built on the first call and kept for the life of the process. Every benchmark in
// this file that calls it shares the same object.
TCNGame& Game() {
    static TInstantRef<TCNGame> game = BuildBenchmarkGame();
    return *game;
}

// Binds one model object to a data source. The subject is set before Open, and the source is
// pointed at the opened exposer. Members are destroyed in reverse order, so the source goes before
// the exposer it refers to.
struct TExposed {
    explicit TExposed(TInstantObject* subject) {
        exposer.SetGetDictionaryAttributes(false);
        exposer.SetSubject(subject);
        exposer.Open();
        source.SetDataSet(&exposer);
    }
    TQVInstantExposer exposer;
    TDataSource source;
};

// Each round builds three panels from nothing: scoring rules, then the game page's two panels. The
// timing covers reading the layout, laying it out and binding it.
void BM_BuildRulesAndGamePanels(benchmark::State& state) {
    TExposed rules(Game().Scoring_Rules());
    TExposed game(&Game());
    QWidget window;
    window.resize(900, 700);
    // The window is shown before the loop, so each panel is created as a child of a visible
    // window.
    window.show();
    for (auto _ : state) {
        // The two game-page layouts both bind to the same game source. Only the scoring rules use
        // a source of their own.
        for (const auto& [layout, source] :
             {std::pair{"meScore", &rules.source}, std::pair{"mePartita", &game.source},
              std::pair{"meQuarters", &game.source}}) {
            // The unique_ptr deletes the panel at the end of each pass, so panels do not pile up
            // in the window across rounds.
            auto panel = std::make_unique<TQVXDBMultiEdit>(&window);
            panel->SetBounds(0, 0, 880, 300);
            panel->SetCustomLayout(LayoutLines(layout));
            panel->SetDataSource(source);
            benchmark::DoNotOptimize(panel->EditAreaHeight());
        }
    }
}
BENCHMARK(BM_BuildRulesAndGamePanels)->Unit(benchmark::kMillisecond);

// Each round moves a players data set, which is a detail of the team source, one record forward.
// The panel then repaints with the new player.
void BM_PlayerPanelToNextPlayer(benchmark::State& state) {
    TExposed team(Game().Team());
    TQVInstantExposer players;
    players.SetGetDictionaryAttributes(false);
    players.SetObjectClassName("TCNPlayer");
    players.SetMode(TInstantAccessMode::amContent);
    players.SetContainerName("Players");
    players.SetMasterSource(&team.source);
    players.Open();
    TDataSource source;
    source.SetDataSet(&players);
    QWidget window;
    window.resize(900, 400);
    // The window is the panel's parent, but the panel is deleted explicitly before the window
    // leaves scope. Deleting a child detaches it from its parent.
    auto* panel = new TQVXDBMultiEdit(&window);
    panel->SetBounds(0, 0, 880, 300);
    panel->SetCustomLayout(LayoutLines("mePlayer"));
    panel->SetDataSource(&source);
    window.show();
    for (auto _ : state) {
        players.Next();
        // After the last player, Next leaves the set at Eof and First goes back to the start. With
        // 12 players, for example, rounds 1 to 11 step forward and round 12 wraps around, so the
        // loop never runs out of records.
        if (players.Eof())
            players.First();
        panel->repaint();
    }
    delete panel;
}
BENCHMARK(BM_PlayerPanelToNextPlayer)->Unit(benchmark::kMillisecond);

void BM_ReadOnlyOnAndOff(benchmark::State& state) {
    TExposed game(&Game());
    QWidget window;
    window.resize(900, 400);
    auto* panel = new TQVXDBMultiEdit(&window);
    panel->SetBounds(0, 0, 880, 300);
    panel->SetCustomLayout(LayoutLines("meQuarters"));
    panel->SetDataSource(&game.source);
    window.show();
    // The flag flips before each call. Rounds 1, 3, 5… set read-only on and rounds 2, 4, 6… set it
    // off, so every call is a real change.
    bool readOnly = false;
    for (auto _ : state) {
        readOnly = !readOnly;
        panel->SetReadOnly(readOnly);
    }
    delete panel;
}
BENCHMARK(BM_ReadOnlyOnAndOff)->Unit(benchmark::kMillisecond);

} // namespace
