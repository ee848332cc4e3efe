/*
 * Builds the chronology's events table from a game's model and supplies the helpers that work on
 * it. LoadEventsTable walks the game's events in order and appends one record for each. Each
 * record holds the event's fields, its first property, the points EventPoints gives it, both
 * teams' running totals and its place in time from ChronologyDateTime. ChronologyFilter makes the
 * filter text the form sets on that table, testing the IdGameTime and Category fields written
 * here. EventsFields drives both DefineEventsTable and the labels set on load, so any field name
 * used elsewhere must match one of its entries.
 */
#include "ui/analysis/CNChronology.h"

#include "foundation/QVMultiLanguage.h"
#include "model/MScoring.h"
#include "platform/db/DBClient.h"
#include "platform/rtl/Guards.h"

namespace FCronologiaPartitaMessages {
#define CN_DEFINE_MESSAGE(Key, Italian, English)                                                   \
    QString Key() {                                                                                \
        return GetTranslatedMessage(QStringLiteral("FCronologiaPartita"), QStringLiteral(#Key),    \
                                    QStringLiteral(Italian), QStringLiteral(English));             \
    }
FCRONOLOGIAPARTITA_TABLE(CN_DEFINE_MESSAGE)
#undef CN_DEFINE_MESSAGE
} // namespace FCronologiaPartitaMessages

using namespace FCronologiaPartitaMessages;

namespace {

// One field of the events table: its name, its data type, its size (0 for the types that take
// none) and an optional function giving its display label.
struct TEventsField {
    const char* Name;
    TFieldType Type;
    int Size;
    QString (*Label)(); // in the program's language; null: the field's name
};

// In the table's order.
const TEventsField EventsFields[] = {
    {"Id", ftString, 32, nullptr},
    {"UpdateTimeStamp", ftDateTime, 0, nullptr},
    {"Description", ftString, 100, nullptr},
    {"EventDateTime", ftDateTime, 0, LBL_EVENT_DATE_TIME},
    {"EventTime", ftInteger, 0, LBL_EVENT_TIME},
    {"IdTeamPlayer", ftString, 32, LBL_TEAM_ID},
    {"IdPlayer", ftString, 32, LBL_PLAYER_ID},
    {"IdGameTime", ftString, 32, LBL_QUARTER_ID},
    {"IdTipo", ftString, 32, LBL_TYPE_ID},
    {"TempoAsString", ftString, 32, LBL_QUARTER},
    {"TimerAsString", ftString, 255, LBL_TIMER},
    {"TipoEventoAsString", ftString, 255, LBL_EVENT_TYPE},
    {"PlayerAsString", ftString, 255, LBL_PLAYER},
    {"TeamAsString", ftString, 255, LBL_TEAM},
    {"PropId", ftString, 32, nullptr},
    {"PropDescription", ftString, 100, nullptr},
    {"PropType", ftString, 255, LBL_PROP_TYPE},
    {"PropName", ftString, 255, LBL_PROP_NAME},
    {"PropValue", ftString, 255, LBL_PROP_VALUE},
    {"TeamPoints", ftInteger, 0, nullptr},
    {"TeamTotalPoints", ftInteger, 0, nullptr},
    {"OpponentsPoints", ftInteger, 0, nullptr},
    {"OpponentsTotalPoints", ftInteger, 0, nullptr},
    {"Category", ftInteger, 0, nullptr},
    {"DateTimeCalc", ftDateTime, 0, nullptr},
};

// The made shots and the points each is worth.
struct TShotPoints {
    const char* Code;
    int Points;
};
const TShotPoints MadeShots[] = {{"OK_T1", 1}, {"OK_T2", 2}, {"OK_T3", 3}};

} // namespace

// Joins the quarter's Id test to the category clause of the kind. The kind indexes clauses
// directly, so it must be 0 to 3; ApplyFilter clamps it to that range. Example: ckPositive adds
// "and Category = 1", while ckAll adds nothing, so every event of the quarter passes.
QString ChronologyFilter(const QString& quarterId, TChronologyKind kind) {
    static const char* const clauses[] = {"and ((Category = 1) or (Category = 2))",
                                          "and Category = 1", "and Category = 2", ""};
    // A quote inside the Id (1'T) is doubled, as the filter's texts want it.
    return QStringLiteral("IdGameTime = ") + QuotedStr(quarterId) + QLatin1String(clauses[kind]);
}

qint64 ChronologySeconds(const TCNGame& game, const TCNQuarter* quarter, int eventTime) {
    if (!quarter)
        return eventTime;
    // Minutes become seconds in 64 bits, so the products below cannot overflow an int.
    const qint64 regular = qint64(game.Regular_Quarter_Duration()) * 60;
    const int number = quarter->Number();
    const int regularCount = game.Regular_quarter_count();
    // Counts the whole quarters before this one and adds eventTime. Example: with 10-minute
    // quarters (600 s), quarter 3 at eventTime 125 gives 600*2+125 = 1325.
    if (!quarter->Extratime())
        return regular * (number - 1) + eventTime;
    // An extra time starts after all the regular quarters. Example: with 4 of them and 5-minute
    // extra times, quarter number 6 gives 600*4 + 300*(6-4-1) + eventTime = 2700 + eventTime.
    return regular * regularCount +
           qint64(game.Extratime_Duration()) * 60 * (number - regularCount - 1) + eventTime;
}

// Adds the offset to the game's start as a fraction of a day, the unit of TDateTime: the seconds
// times 1000 are milliseconds, divided by the milliseconds in a day. Example: 1325 s adds about
// 0.0153 days.
TDateTime ChronologyDateTime(const TCNGame& game, const TCNQuarter* quarter, int eventTime) {
    return game.Date_Time() +
           double(ChronologySeconds(game, quarter, eventTime)) * 1000 / MSecsPerDay;
}

// Matches the event's type against the made shots and scales their points by the "Incremento"
// property. Example: a made three with Incremento -1 gives -3, which lowers the running totals.
// Any other type, misses included, scores 0.
int EventPoints(const TCNEvent& event) {
    for (const TShotPoints& shot : MadeShots)
        if (event.IdTipo() == QLatin1String(shot.Code))
            return shot.Points * event.PropertyValue(QStringLiteral("Incremento")).toInt();
    return 0;
}

// Closing first lets the definitions change. Clearing them means repeated calls never add
// duplicate fields, and the fields are then added in the order of EventsFields.
void DefineEventsTable(TClientDataSet& table) {
    table.Close();
    table.FieldDefs().Clear();
    for (const TEventsField& field : EventsFields)
        table.FieldDefs().Add(QLatin1String(field.Name), field.Type, field.Size);
}

// Fields are defined here only when none exist yet, so a table that is already defined keeps its
// definitions.
void LoadEventsTable(TClientDataSet& table, const TCNGame& game) {
    if (table.FieldDefs().Count() == 0)
        DefineEventsTable(table);
    // Controls stay disabled until the function returns. Attached grids and charts, and the form's
    // AfterScroll handler, therefore skip each append and react once afterwards.
    const TDisableControlsGuard quiet(table);
    // Closing and then calling CreateDataSet drops every earlier record, so each load starts
    // empty. The labels are set only after this, once FieldByName can find the fields.
    table.Close();
    table.CreateDataSet();
    for (const TEventsField& field : EventsFields)
        if (field.Label)
            table.FieldByName(QLatin1String(field.Name))->SetDisplayLabel(field.Label());
    const auto set = [&table](const char* name, const Variant& value) {
        table.FieldByName(QLatin1String(name))->SetValue(value);
    };
    const QString ownId = game.Team()->Id();
    const QString opponentsId = game.Opponents()->Id();
    int ownTotal = 0;
    int opponentsTotal = 0;
    for (int i = 0; i < game.EventsCount(); ++i) {
        const TCNEvent* event = game.GetEvents(i);
        // Found once: an event of a quarter the game lacks has none.
        const TCNQuarter* quarter = game.FindQuarter(event->IdGameTime());
        // This is null when the game lacks the type. The type text is then left empty and Category
        // is 0, which only ckAll lets through.
        const TCNEventType* type = game.FindEventType(event->IdTipo());
        table.Append();
        set("Id", event->Id());
        set("UpdateTimeStamp", event->GetUpdateTimeStamp());
        set("Description", event->Description());
        set("EventDateTime", event->EventDateTime());
        set("EventTime", event->EventTime());
        set("IdTeamPlayer", event->IdTeamPlayer());
        set("IdPlayer", event->IdPlayer());
        set("IdGameTime", event->IdGameTime());
        set("IdTipo", event->IdTipo());
        set("TempoAsString", event->TempoAsString());
        set("TimerAsString", event->TimerAsString());
        set("TipoEventoAsString", type ? type->GetDescription() : QString());
        set("PlayerAsString", event->PlayerAsString());
        set("TeamAsString", event->TeamAsString());
        // Only the first property is copied. An event with no properties leaves the Prop fields
        // unset.
        if (event->EventPropertyCount() > 0) {
            const TCNProperty* property = event->GetEventProperty(0);
            set("PropId", property->Id());
            set("PropDescription", property->Description());
            set("PropType", property->PropType());
            set("PropName", property->PropName());
            set("PropValue", property->PropValue());
        }
        const int points = EventPoints(*event);
        const QString team = event->IdTeamPlayer();
        // The own team is tested first, so an event is credited to one side at most; an empty or
        // unknown team credits neither. Example: an own OK_T2 with Incremento 1 makes TeamPoints 2
        // and raises TeamTotalPoints by 2, while OpponentsPoints is 0 and OpponentsTotalPoints
        // repeats its last value.
        const bool ofOwn = !team.isEmpty() && team == ownId;
        const int own = ofOwn ? points : 0;
        const int opponents = !ofOwn && !team.isEmpty() && team == opponentsId ? points : 0;
        ownTotal += own;
        opponentsTotal += opponents;
        set("TeamPoints", own);
        set("TeamTotalPoints", ownTotal);
        set("OpponentsPoints", opponents);
        set("OpponentsTotalPoints", opponentsTotal);
        set("Category", type ? type->Category() : 0);
        set("DateTimeCalc", ChronologyDateTime(game, quarter, event->EventTime()));
        // Post commits the appended record before the next Append starts another.
        table.Post();
    }
    // Leaves the cursor on the first record for the views that follow once controls come back.
    table.First();
}
