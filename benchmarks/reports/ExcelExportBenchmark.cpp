// Speed of the Excel export on the benchmarks' game (2 x 12 players, 3,000
// events) into the shipped double-team template: the whole export (tables
// read from the exposers, template filled, workbook written), and the
// engine's fill alone on the same tables.

#include "BenchmarkGame.h"

#include "model/CNConfig.h"
#include "model/QVInstantPresentation.h"
#include "platform/os/Folders.h"
#include "platform/os/ShellOpen.h"
#include "reports/DExportFlexCel.h"
#include "reports/FlexCelReport.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

namespace {

const QString DoubleTeamTemplate =
    QStringLiteral(COURTNOTE_STAGE_DIR "/Templates/Excel/GameStatsDoubleTeam.xlsx");

void BM_ExportGameToExcel(benchmark::State& state) {
    QTemporaryDir folder;
    SetProgramFolder(QStringLiteral(COURTNOTE_STAGE_DIR "/bin"));
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder.path());
    FreeCNSettings();
    GetCNRegistry()->SetCountry(QStringLiteral("EUR"));
    SetShellOpener([](const QUrl&) { return true; });
    auto game = BuildBenchmarkGame();
    const QString gameFile = folder.filePath(QStringLiteral("bench.cngame"));
    for (auto _ : state)
        ExportGameToExcel(game.get(), gameFile, 0);
    SetShellOpener({});
    FreeCNSettings();
}
BENCHMARK(BM_ExportGameToExcel)->Unit(benchmark::kMillisecond);

void BM_FillDoubleTeamTemplate(benchmark::State& state) {
    auto game = BuildBenchmarkGame();
    TdmExportFlexCel module;
    module.Bind(game.get());
    std::vector<TXlsxTable> tables;
    for (int t = 0; t < ExportTableCount; ++t)
        tables.push_back(
            XlsxTableOfDataSet(ExportTableName(TExportTable(t)), module.Exposer(TExportTable(t))));
    QFile file(DoubleTeamTemplate);
    if (!file.open(QIODevice::ReadOnly)) {
        state.SkipWithError("the staged template is missing");
        return;
    }
    const QByteArray bytes = file.readAll();
    for (auto _ : state)
        benchmark::DoNotOptimize(FillXlsxTemplate(bytes, DoubleTeamTemplate, tables));
}
BENCHMARK(BM_FillDoubleTeamTemplate)->Unit(benchmark::kMillisecond);

} // namespace
