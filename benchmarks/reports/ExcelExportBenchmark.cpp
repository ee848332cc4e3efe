// Speed of the Excel export on the benchmarks' game (2 x 12 players, 3,000
// events) into the shipped double-team template: the whole export (tables
// read from the exposers, template filled, workbook written), and the
// engine's fill alone on the same tables; and the fill of a template of many bands.

#include "BenchmarkGame.h"

#include "model/CNConfig.h"
#include "model/QVInstantPresentation.h"
#include "platform/os/Folders.h"
#include "platform/os/ShellOpen.h"
#include "platform/xlsx/XlsxRefs.h"
#include "reports/DExportFlexCel.h"
#include "reports/FlexCelReport.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

namespace {

// Built from COURTNOTE_STAGE_DIR at compile time, so it points into the staged tree, and the fill
// benchmark skips itself when the file is not there.
const QString DoubleTeamTemplate =
    QStringLiteral(COURTNOTE_STAGE_DIR "/Templates/Excel/GameStatsDoubleTeam.xlsx");

void BM_ExportGameToExcel(benchmark::State& state) {
    QTemporaryDir folder;
    // The program folder goes to the staged binaries and the user-scope native settings go under
    // the temporary folder, and FreeCNSettings is called after the path change.
    SetProgramFolder(QStringLiteral(COURTNOTE_STAGE_DIR "/bin"));
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder.path());
    FreeCNSettings();
    GetCNRegistry()->SetCountry(QStringLiteral("EUR"));
    // For the length of the loop, an opener that launches nothing and reports success is set, and
    // it is cleared afterwards, so no export opens a file on the machine.
    SetShellOpener([](const QUrl&) { return true; });
    auto game = BuildBenchmarkGame();
    const QString gameFile = folder.filePath(QStringLiteral("bench.cngame"));
    for (auto _ : state)
        ExportGameToExcel(game.get(), gameFile, 0);
    SetShellOpener({});
    // Called again so that settings read under the temporary folder are not kept once the folder
    // is removed.
    FreeCNSettings();
}
BENCHMARK(BM_ExportGameToExcel)->Unit(benchmark::kMillisecond);

void BM_FillDoubleTeamTemplate(benchmark::State& state) {
    auto game = BuildBenchmarkGame();
    TdmExportFlexCel module;
    module.Bind(game.get());
    // The tables are read from the module's exposers once, before timing, so the loop measures the
    // template fill alone.
    std::vector<TXlsxTable> tables;
    for (int t = 0; t < ExportTableCount; ++t)
        tables.push_back(
            XlsxTableOfDataSet(ExportTableName(TExportTable(t)), module.Exposer(TExportTable(t))));
    QFile file(DoubleTeamTemplate);
    // Without the template, the benchmark reports an error and returns rather than timing fills
    // that fail.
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

namespace {

// A template of many bands, one table each: every band row holds a tag and a
// row of formulas on it, and a totals row under it sums the band's column,
// the kind of sheet where each band moves every formula below it.
QByteArray ManyBandsTemplate(int bands, int formulasPerRow) {
    const QString main =
        QStringLiteral("http://schemas.openxmlformats.org/spreadsheetml/2006/main");
    const QString rel =
        QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships");
    QString rows, names;
    for (int b = 0; b < bands; ++b) {
        // Band b takes row 2b+1 and its totals take the row after: b=0 uses rows 1 and 2, and b=9
        // uses rows 19 and 20.
        const int band = 2 * b + 1, totals = band + 1;
        // Column A of the band row holds the tag {{T<b>.N}}, which names table T<b> and its field
        // N as built in BM_FillManyBands.
        rows += QStringLiteral("<row r=\"%1\"><c r=\"A%1\" t=\"inlineStr\"><is><t>{{T%2.N}}</t>"
                               "</is></c>")
                    .arg(band)
                    .arg(b);
        for (int f = 0; f < formulasPerRow; ++f) {
            const QString col = ColumnLetters(f + 2);
            // Each formula refers to its own row's A cell and to the absolute $A$1, so a fill that
            // moves rows has both relative and absolute references to adjust.
            rows +=
                QStringLiteral("<c r=\"%1%2\"><f>A%2*%3+$A$1</f></c>").arg(col).arg(band).arg(f);
        }
        rows += QStringLiteral("</row><row r=\"%1\">").arg(totals);
        for (int f = 0; f < formulasPerRow; ++f) {
            const QString col = ColumnLetters(f + 2);
            // Each totals cell sums its column over the single band row: for b=4 the totals row is
            // 10, and every formula there reads SUM(x9:x9), with x being its column.
            rows += QStringLiteral("<c r=\"%1%2\"><f>SUM(%1%3:%1%3)</f></c>")
                        .arg(col)
                        .arg(totals)
                        .arg(band);
        }
        rows += QStringLiteral("</row>");
        // There is one defined name per band covering its whole row, named after its table:
        // Band_T3 is Sheet1!$7:$7.
        names += QStringLiteral("<definedName name=\"Band_T%1\">Sheet1!$%2:$%2</definedName>")
                     .arg(b)
                     .arg(band);
    }
    // The package holds the content types, the relation to the workbook, the workbook with one
    // sheet and the names, its relation to the sheet, and the sheet data.
    TXlsxPackage p;
    p.Put(QStringLiteral("[Content_Types].xml"),
          QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types "
                     "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                     "<Default Extension=\"rels\" ContentType=\"application/"
                     "vnd.openxmlformats-package.relationships+xml\"/><Default Extension=\"xml\" "
                     "ContentType=\"application/xml\"/><Override PartName=\"/xl/workbook.xml\" "
                     "ContentType=\"application/"
                     "vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
                     "<Override PartName=\"/xl/worksheets/sheet1.xml\" ContentType=\"application/"
                     "vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/></Types>"));
    p.Put(QStringLiteral("_rels/.rels"),
          QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships "
                         "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                         "<Relationship Id=\"rId1\" Type=\"%1/officeDocument\" "
                         "Target=\"xl/workbook.xml\"/></Relationships>")
              .arg(rel)
              .toUtf8());
    // The multi-argument arg fills %1, %2 and %3 in one pass, so text inside names cannot be
    // mistaken for a later placeholder.
    p.Put(QStringLiteral("xl/workbook.xml"),
          QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><workbook xmlns=\"%1\" "
                         "xmlns:r=\"%2\"><sheets><sheet name=\"Sheet1\" sheetId=\"1\" "
                         "r:id=\"rId1\"/></sheets><definedNames>%3</definedNames></workbook>")
              .arg(main, rel, names)
              .toUtf8());
    p.Put(QStringLiteral("xl/_rels/workbook.xml.rels"),
          QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships "
                         "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                         "<Relationship Id=\"rId1\" Type=\"%1/worksheet\" "
                         "Target=\"worksheets/sheet1.xml\"/></Relationships>")
              .arg(rel)
              .toUtf8());
    p.Put(QStringLiteral("xl/worksheets/sheet1.xml"),
          QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet xmlns=\"%1\">"
                         "<sheetData>%2</sheetData></worksheet>")
              .arg(main, rows)
              .toUtf8());
    return WriteXlsxPackage(p);
}

// Bands given by the argument, ten records each, twelve formulas a row.
void BM_FillManyBands(benchmark::State& state) {
    const int bands = int(state.range(0));
    std::vector<TXlsxTable> tables;
    for (int b = 0; b < bands; ++b) {
        // Table T<b> has the one column N and ten records holding 0 to 9.
        TXlsxTable table{QStringLiteral("T%1").arg(b), {QStringLiteral("N")}, {}};
        for (int r = 0; r < 10; ++r)
            table.Records.push_back({TXlsxValue(qint64(r))});
        tables.push_back(std::move(table));
    }
    const QByteArray bytes = ManyBandsTemplate(bands, 12);
    // The template size is reported with the timings, so the two runs' costs can be set against
    // their input.
    state.counters["template_kb"] = double(bytes.size()) / 1024;
    for (auto _ : state)
        benchmark::DoNotOptimize(FillXlsxTemplate(bytes, QStringLiteral("Bands"), tables));
}
// Ten and a hundred bands with twelve formulas a row, so how the fill time grows with the band
// count can be read off the two runs.
BENCHMARK(BM_FillManyBands)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);

} // namespace
