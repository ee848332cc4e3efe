#pragma once

// The events table of the chronology: one record per event of a game, in the
// game's order, with the running score of each team; the filter that shows a
// quarter's events of one kind; the place of an event on the game's time
// axis. The table is read only from the model: nothing stored changes.

#include "platform/rtl/SysUtils.h"

#include <QString>

// The texts the events history makes at run time (the events table's field
// labels, the game-flow chart's title and axis), in the section of its window.
// X(key, Italian text, English text)
// clang-format off
#define FCRONOLOGIAPARTITA_TABLE(X) \
    X(LBL_EVENT_DATE_TIME, "Ora evento", "event time") \
    X(LBL_EVENT_TIME, "Minuti", "Minutes") \
    X(LBL_TEAM_ID, "Id squadra", "Team Id") \
    X(LBL_PLAYER_ID, "Id giocatore", "Player Id") \
    X(LBL_QUARTER_ID, "Id tempo", "Quarter Id") \
    X(LBL_TYPE_ID, "Id tipo", "Type Id") \
    X(LBL_QUARTER, "Tempo", "Time") \
    X(LBL_TIMER, "Cronometro", "Timer") \
    X(LBL_EVENT_TYPE, "Tipo evento", "Event type") \
    X(LBL_PLAYER, "Giocatore", "Player") \
    X(LBL_TEAM, "Squadra", "Team") \
    X(LBL_PROP_TYPE, "Tipo", "Type") \
    X(LBL_PROP_NAME, "Nome", "Name") \
    X(LBL_PROP_VALUE, "Valore", "Value") \
    X(CHART_GAME_FLOW, "Andamento partita", "Game Flow") \
    X(CHART_TIME_AXIS, "Tempo", "Time")
// clang-format on

namespace FCronologiaPartitaMessages {
#define CN_DECLARE_MESSAGE(Key, Italian, English) QString Key();
FCRONOLOGIAPARTITA_TABLE(CN_DECLARE_MESSAGE)
#undef CN_DECLARE_MESSAGE
} // namespace FCronologiaPartitaMessages

class TCNEvent;
class TCNGame;
class TCNQuarter;
class TClientDataSet;

// The items of "View events", in their order.
enum TChronologyKind { ckImportant, ckPositive, ckNegative, ckAll };

// The table's filter for a quarter's events of a kind.
QString ChronologyFilter(const QString& quarterId, TChronologyKind kind);

// Seconds after the game's Date_Time at which an event eventTime seconds into
// the quarter lies (quarters and extra times laid end to end). An event of a
// quarter the game does not have (quarter nil) lies eventTime seconds after it.
qint64 ChronologySeconds(const TCNGame& game, const TCNQuarter* quarter, int eventTime);
TDateTime ChronologyDateTime(const TCNGame& game, const TCNQuarter* quarter, int eventTime);

// The points an event scores for the team of its IdTeamPlayer: a made free
// throw, two- or three-pointer gives 1, 2 or 3 times its "Incremento" (an
// undo, -1, takes them back); every other event 0.
int EventPoints(const TCNEvent& event);

// Defines the 25 fields of the events table (closed, no records).
void DefineEventsTable(TClientDataSet& table);
// Builds the table anew from the game's events and opens it, its controls
// disabled meanwhile.
void LoadEventsTable(TClientDataSet& table, const TCNGame& game);
