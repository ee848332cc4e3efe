// Speed of the data-aware chart as the events history draws its game-flow
// chart: two line series over one table row per event of the benchmarks'
// game (3,000 events), read again on every change of the table (a quarter
// chosen, a filter applied). Also the print of that chart onto a PDF page.

#include "BenchmarkGame.h"

#include "controls/QVDbChart.h"
#include "platform/db/DBClient.h"

#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QPdfWriter>

#include <memory>

namespace {

// One row per event: its time into the game and running totals of both teams.
class TGameFlow {
public:
    TGameFlow() {
        TInstantRef<TCNGame> game = BuildBenchmarkGame();
        Events.FieldDefs().Add("Time", ftFloat);
        Events.FieldDefs().Add("TimeText", ftString, 10);
        Events.FieldDefs().Add("Team", ftInteger);
        Events.FieldDefs().Add("Opponents", ftInteger);
        Events.CreateDataSet();
        int team = 0, opponents = 0;
        for (int i = 0; i < game->EventsCount(); ++i) {
            const TCNEvent* event = game->GetEvents(i);
            // Points rise as the events go by: which team scored is not what is measured.
            (i % 2 ? team : opponents) += i % 3;
            const int seconds = event->EventTime();
            Events.AppendRecord(
                {Variant(double(i)),
                 Variant(QString("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QChar('0'))),
                 Variant(team), Variant(opponents)});
        }
        Events.First();
        Source.SetDataSet(&Events);
        Chart.resize(1000, 600);
        for (const char* field : {"Team", "Opponents"}) {
            TQVDbChartSeries* series = Chart.AddSeries(skLine, field);
            series->XField = "Time";
            series->XLabelsField = "TimeText";
            series->ValueField = field;
            series->PenWidth = 10;
            series->SetDataSource(&Source);
        }
    }

    TClientDataSet Events;
    TDataSource Source;
    TQVDbChart Chart;
};

void BM_GameFlowChartRefresh(benchmark::State& state) {
    TGameFlow flow;
    for (auto _ : state)
        flow.Chart.RefreshData();
    state.SetLabel(QString("%1 events, 2 series").arg(flow.Events.RecordCount()).toStdString());
}
BENCHMARK(BM_GameFlowChartRefresh)->Unit(benchmark::kMillisecond);

void BM_GameFlowChartPrintToPdf(benchmark::State& state) {
    TGameFlow flow;
    const TChartPrintSettings settings;
    for (auto _ : state) {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        PrintChart(flow.Chart.chart(), QSizeF(flow.Chart.size()), writer, settings);
        benchmark::DoNotOptimize(buffer.size());
    }
}
BENCHMARK(BM_GameFlowChartPrintToPdf)->Unit(benchmark::kMillisecond);

} // namespace
