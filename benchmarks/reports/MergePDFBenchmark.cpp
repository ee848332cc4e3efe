// Speed of the PDF export: the benchmark game merged onto the shipped game
// sheet with the shipped layout, written to a temporary folder. A scout waits
// on this after choosing "Export in PDF...": it should stay under 200 ms.
// The first export of a base PDF also waits on the check program opening it
// in a process of its own (BM_CheckGameSheets); later ones reuse its verdict.

#include "BenchmarkGame.h"

#include "platform/pdf/PDFBaseCheck.h"
#include "reports/DebenuQuickPDF.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

// The check program in the staged tree.
void UseStagedCheck() {
    TPDFBaseCheck check;
    check.Program = QStringLiteral(COURTNOTE_STAGE_DIR "/bin/courtnote-pdfcheck");
    SetPDFBaseCheck(check);
}

void BM_MergeGameSheet(benchmark::State& state) {
    UseStagedCheck();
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

// The check of each shipped game sheet, as the first export of it waits on it.
void BM_CheckGameSheets(benchmark::State& state) {
    QList<QByteArray> sheets;
    for (const char* name : {"GameSheet.pdf", "GameSheetDoubleTeam.pdf"}) {
        QFile file(QStringLiteral(COURTNOTE_STAGE_DIR "/Templates/PDF/") + QLatin1String(name));
        if (!file.open(QIODevice::ReadOnly)) {
            state.SkipWithError("the staged game sheets are missing");
            return;
        }
        sheets << file.readAll();
    }
    for (auto _ : state) {
        for (const QByteArray& sheet : sheets) {
            UseStagedCheck(); // forgets the verdicts
            if (CheckBasePDF(sheet) != 0)
                state.SkipWithError("a game sheet was refused");
        }
    }
}
BENCHMARK(BM_CheckGameSheets)->Unit(benchmark::kMillisecond);

} // namespace
