// Screenshots of the data grid over the fixture game's events: alternate and
// current row colours, the sort arrow, an incremental search in its title, a
// check-box column, cells painted by a cell-drawing handler and rows marked
// with Ctrl+Space.

#include "Shots.h"

#include "controls/QVXDBCtrls.h"
#include "foundation/QVFields.h"
#include "model/MScoring.h"
#include "platform/db/DBClient.h"

#include <QApplication>
#include <QKeyEvent>
#include <QVBoxLayout>

namespace {

// The events of a game as rows of text, as the chronology shows them.
class TEventsForm : public QWidget {
public:
    // Loads the fixture game and defines the fields: an integer Id, five string columns with their
    // sizes and a boolean Made. It then creates the table and appends one record per game event.
    TEventsForm() {
        setAutoFillBackground(true);
        resize(980, 420);
        game = CreateCNObject<TCNGame>();
        game->LoadFromFile(QStringLiteral(COURTNOTE_FIXTURES_DIR "/model/fixture.cngame"));
        struct TText {
            const char* Name;
            int Size;
        };
        const TText texts[] = {
            {"Quarter", 18}, {"Time", 6}, {"Team", 14}, {"Player", 18}, {"Event", 22}};
        // The fields are owned by events and attached before CreateDataSet. Their order, Id,
        // Quarter, Time, Team, Player, Event, Made, is the order AppendRecord expects its values
        // in.
        auto* id = new TQVIntegerField(&events);
        id->SetFieldName("Id");
        id->SetDataSet(&events);
        for (const TText& text : texts) {
            auto* field = new TQVStringField(&events);
            field->SetFieldName(QString::fromLatin1(text.Name));
            field->SetSize(text.Size);
            field->SetDataSet(&events);
        }
        auto* made = new TBooleanField(&events);
        made->SetFieldName("Made");
        made->SetDataSet(&events);
        events.CreateDataSet();
        for (int i = 0; i < game->EventsCount(); ++i) {
            TCNEvent* e = game->GetEvents(i);
            const QString type = e->IdTipo();
            // Made is true when the event type starts with "OK_", false when it starts with "KO_",
            // and null for any other type.
            const Variant isMade = type.startsWith("OK_")   ? Variant(true)
                                   : type.startsWith("KO_") ? Variant(false)
                                                            : Variant();
            // Seven values, matching the seven fields in their defined order.
            events.AppendRecord({Variant(e->Id().toInt()), Variant(e->TempoAsString()),
                                 Variant(e->TimerAsString()), Variant(e->TeamAsString()),
                                 Variant(e->PlayerAsString()), Variant(e->TipoEventoAsString()),
                                 isMade});
        }
        source.SetDataSet(&events);
        grid = new TQVXDbGrid(this);
        grid->setObjectName("dbgEvents");
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(8, 8, 8, 8);
        layout->addWidget(grid);
        grid->SetDataSource(&source);
    }
    // The grid is deleted here, before the members are destroyed. The grid therefore goes before
    // source and events, which would otherwise be freed first and only then would the QWidget base
    // delete its child grid.
    ~TEventsForm() override { delete grid; }

    TInstantRef<TCNGame> game;
    TClientDataSet events;
    TDataSource source;
    TQVXDbGrid* grid = nullptr;
};

enum TGridShot { gsPlain, gsSearching, gsMarked };

std::unique_ptr<QWidget> EventsGrid(TGridShot shot) {
    auto form = std::make_unique<TEventsForm>();
    TQVXDbGrid* grid = form->grid;
    grid->SetShowSortOrder(true);
    grid->SetIncrementalSearch(true);
    // Records are ordered by Id, and the record numbers used below count along that order.
    form->events.SetIndexFieldNames("Id");
    // The chronology's way: the handler sets the font, the grid writes the text.
    grid->OnDrawColumnCell = [](TDBGrid* sender, const QRect& rect, int dataCol, TColumn* column,
                                TGridDrawState state) {
        // The handler acts only on the Event column of records whose Made value is not null. An
        // "OK_" event is drawn in green and a "KO_" event in red. Every other cell returns early
        // and keeps the grid's default drawing.
        TField* made = sender->DataSet()->FindField("Made");
        if (column->FieldName() != "Event" || !made || made->IsNull())
            return;
        sender->Canvas()->FontColor = made->AsBoolean() ? RGB(0x2E, 0x9D, 0x3A) : clRed;
        sender->DefaultDrawColumnCell(rect, dataCol, column, state);
    };
    if (shot == gsMarked) {
        // Two rows marked with Ctrl+Space, away from the current one.
        grid->SetOptions(grid->Options() | dgMultiSelect);
        // Each of records 26 and 28 is made current in turn, and Ctrl+Space is sent to the grid
        // with multi-select already on.
        for (int recNo : {26, 28}) {
            form->events.SetRecNo(recNo);
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::ControlModifier, " ");
            QApplication::sendEvent(grid, &press);
        }
    }
    // The current record is 24, or the last record when there are fewer: with 20 records it is 20.
    form->events.SetRecNo(std::min(24, form->events.RecordCount()));
    if (shot == gsSearching) {
        // The search runs in the Player column, with "Ro" typed into it.
        grid->SetSelectedIndex(grid->ColumnIndexByFieldName("Player"));
        grid->SetSearchText("Ro");
    }
    return form;
}

} // namespace

// All three shots build the same events form and differ only in the TGridShot they pass.
std::vector<TShot> GridShots() {
    return {
        {"grid-events", [] { return EventsGrid(gsPlain); }},
        {"grid-events-search", [] { return EventsGrid(gsSearching); }},
        {"grid-events-marked", [] { return EventsGrid(gsMarked); }},
    };
}
