// Speed of the data grid over the 3,000 events of the benchmarks' game, as the
// chronology shows them: opening the grid to its first paint, a page down
// repainted through a cell-drawing handler, a title-click sort of every row,
// and one step of the incremental search.

#include "BenchmarkGame.h"

#include "controls/QVXDBCtrls.h"
#include "foundation/QVFields.h"
#include "platform/db/DBClient.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QKeyEvent>

#include <memory>

namespace {

// The game's events as rows of text, made once for every benchmark.
class TEventsTable {
public:
    // The table has an integer Id, five string fields of 40 characters and a boolean Made.
    TEventsTable() {
        TInstantRef<TCNGame> game = BuildBenchmarkGame();
        auto* id = new TQVIntegerField(&Table);
        id->SetFieldName("Id");
        id->SetDataSet(&Table);
        for (const char* name : {"Quarter", "Time", "Team", "Player", "Event"}) {
            auto* field = new TQVStringField(&Table);
            field->SetFieldName(QString::fromLatin1(name));
            field->SetSize(40);
            field->SetDataSet(&Table);
        }
        auto* made = new TBooleanField(&Table);
        made->SetFieldName("Made");
        made->SetDataSet(&Table);
        Table.CreateDataSet();
        for (int i = 0; i < game->EventsCount(); ++i) {
            TCNEvent* e = game->GetEvents(i);
            const QString type = e->IdTipo();
            // Made is true for OK_ events and false for KO_ events, and null for any other type,
            // which the draw handler then leaves alone.
            Table.AppendRecord({Variant(e->Id().toInt()), Variant(e->TempoAsString()),
                                Variant(e->TimerAsString()), Variant(e->TeamAsString()),
                                Variant(e->PlayerAsString()), Variant(e->TipoEventoAsString()),
                                type.startsWith("OK_")   ? Variant(true)
                                : type.startsWith("KO_") ? Variant(false)
                                                         : Variant()});
        }
        // The cursor starts on the first row, so a new grid opens at the top.
        Table.First();
        Source.SetDataSet(&Table);
    }

    TClientDataSet Table;
    TDataSource Source;
};

TEventsTable& Events() {
    // All benchmarks share one table, built once. Each benchmark that moves or sorts it puts it
    // back at its end.
    static TEventsTable table;
    return table;
}

std::unique_ptr<TQVXDbGrid> MakeGrid() {
    auto grid = std::make_unique<TQVXDbGrid>();
    grid->resize(1000, 700);
    grid->SetShowSortOrder(true);
    grid->SetIncrementalSearch(true);
    grid->SetDataSource(&Events().Source);
    return grid;
}

// Paints the whole grid now, as a screen update would.
void Paint(QWidget* grid, QImage& image) {
    // The image is filled white first, so nothing from the previous paint shows through.
    image.fill(Qt::white);
    grid->render(&image);
}

void BM_GridOpenToFirstPaint(benchmark::State& state) {
    // The table is built here, before timing, rather than inside the first iteration.
    Events();
    QImage image(1000, 700, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        auto grid = MakeGrid();
        grid->show();
        Paint(grid.get(), image);
        state.PauseTiming();
        // The grid is destroyed with timing paused, so only the opening and the paint are
        // measured.
        grid.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_GridOpenToFirstPaint)->Unit(benchmark::kMillisecond);

void BM_GridPageDownWithDrawHandler(benchmark::State& state) {
    auto grid = MakeGrid();
    int cells = 0;
    // The handler counts every cell it is called for. It returns without drawing unless the column
    // is Event and Made is not null; those cells are drawn green for true and red for false.
    grid->OnDrawColumnCell = [&cells](TDBGrid* sender, const QRect& rect, int dataCol,
                                      TColumn* column, TGridDrawState drawState) {
        ++cells;
        TField* made = sender->DataSet()->FindField("Made");
        if (column->FieldName() != "Event" || made->IsNull())
            return;
        sender->Canvas()->FontColor = made->AsBoolean() ? clGreen : clRed;
        sender->DefaultDrawColumnCell(rect, dataCol, column, drawState);
    };
    grid->show();
    // The focus sends the page-down key events to the grid.
    grid->setFocus();
    QImage image(1000, 700, QImage::Format_ARGB32_Premultiplied);
    Paint(grid.get(), image);
    for (auto _ : state) {
        // With 3,000 rows, once RecNo passes 2,960 the cursor goes back to the first row, untimed,
        // so each timed page down still has rows to move over.
        if (Events().Table.RecNo() > Events().Table.RecordCount() - 40) {
            state.PauseTiming();
            Events().Table.First();
            Paint(grid.get(), image);
            state.ResumeTiming();
        }
        QKeyEvent key(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier);
        QApplication::sendEvent(grid.get(), &key);
        Paint(grid.get(), image);
    }
    // kAvgIterations divides the count by the iterations, giving cells drawn per page down.
    state.counters["cells"] = benchmark::Counter(cells, benchmark::Counter::kAvgIterations);
    Events().Table.First();
}
BENCHMARK(BM_GridPageDownWithDrawHandler)->Unit(benchmark::kMillisecond);

void BM_GridTitleClickSort(benchmark::State& state) {
    auto grid = MakeGrid();
    grid->show();
    QImage image(1000, 700, QImage::Format_ARGB32_Premultiplied);
    Paint(grid.get(), image);
    const char* const columns[] = {"Player", "Event"};
    int i = 0;
    for (auto _ : state) {
        // Clicks alternate between Player and Event, so each one sorts on a different column from
        // the last.
        grid->StandardTitleClick(grid->ColumnByFieldName(columns[i++ % 2]));
        Paint(grid.get(), image);
    }
    // Clearing the index names restores the append order for the benchmarks that follow.
    Events().Table.SetIndexFieldNames("");
    Events().Table.First();
}
BENCHMARK(BM_GridTitleClickSort)->Unit(benchmark::kMillisecond);

void BM_GridIncrementalSearchStep(benchmark::State& state) {
    auto grid = MakeGrid();
    grid->show();
    // The Player column is selected, so the search looks in that column.
    grid->SetSelectedIndex(grid->ColumnIndexByFieldName("Player"));
    QImage image(1000, 700, QImage::Format_ARGB32_Premultiplied);
    Paint(grid.get(), image);
    const QString keys = QStringLiteral("zrb");
    int i = 0;
    for (auto _ : state) {
        // A new search each time, for one typed character and the timer's locate.
        grid->SetSearchText(QString());
        const QChar ch = keys.at(i++ % keys.size());
        // This works for lowercase a to z: 'r' gives Key_A + 17, which is Key_R.
        QKeyEvent key(QEvent::KeyPress, Qt::Key_A + (ch.unicode() - 'a'), Qt::NoModifier,
                      QString(ch));
        QApplication::sendEvent(grid.get(), &key);
        // The timer's handler is called directly, so the locate happens within the timed step.
        grid->SearchTimerElapsed();
        Paint(grid.get(), image);
    }
    // The timer is stopped, so it cannot fire after the benchmark.
    grid->SearchTimer()->stop();
}
BENCHMARK(BM_GridIncrementalSearchStep)->Unit(benchmark::kMillisecond);

} // namespace
