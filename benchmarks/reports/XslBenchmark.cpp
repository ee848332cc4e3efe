// Speed of the XSL renderer as the HTML export uses it: the fixture game's XML
// (175 kB, two teams of ten, 155 events) through the double-team FO template,
// which includes its parts from beside it; parse, compile, transform, CR LF.

#include "reports/QVXXslUtils.h"

#include <benchmark/benchmark.h>

#include <QFile>

namespace {

QString GameXml() {
    QFile file(QStringLiteral(COURTNOTE_SOURCE_DIR "/tests/fixtures/model/fixture.cngame"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

void BM_ApplyXslFileToXml(benchmark::State& state) {
    const QString xml = GameXml();
    const QString xsl =
        QStringLiteral(COURTNOTE_SOURCE_DIR "/resources/Templates/FO/GameStatsDoubleTeam.xsl");
    TXslRendering rendering;
    qsizetype produced = 0;
    for (auto _ : state) {
        const QString result = rendering.ApplyXslFileToXml(xml, xsl, xoFO);
        produced = result.size();
        benchmark::DoNotOptimize(result.constData());
    }
    state.SetBytesProcessed(state.iterations() * xml.toUtf8().size());
    state.counters["result_chars"] = double(produced);
}
BENCHMARK(BM_ApplyXslFileToXml)->Unit(benchmark::kMillisecond);

} // namespace

