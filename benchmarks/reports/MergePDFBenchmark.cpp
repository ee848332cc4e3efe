// Speed of the PDF export: the benchmark game merged onto the shipped game
// sheet with the shipped layout, written to a temporary folder. A scout waits
// on this after choosing "Export in PDF...": it should stay under 200 ms.

#include "BenchmarkGame.h"

#include "reports/DebenuQuickPDF.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

namespace {

void BM_MergeGameSheet(benchmark::State& state) {
    TInstantRef<TCNGame> game = BuildBenchmarkGame();
    game->Team()->RecalcTotals();
    game->Opponents()->RecalcTotals();
    QTemporaryDir folder;
    const QString layout =
        QStringLiteral(COURTNOTE_SOURCE_DIR "/resources/Templates/PDF/GameSheet.layout");
    const QString sheet = QStringLiteral(COURTNOTE_STAGE_DIR "/Templates/PDF/GameSheet.pdf");
    for (auto _ : state) {
        TMergePDFEngine engine;
        engine.MergePDF(folder.filePath("GameSheet_Benchmark.pdf"), layout, sheet, game.get(),
                        folder.path() + QLatin1Char('/'));
    }
}
BENCHMARK(BM_MergeGameSheet)->Unit(benchmark::kMillisecond);

} // namespace
