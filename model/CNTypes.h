#pragma once

// The game model's vocabulary: game and player status, editor pages, frame
// refresh modes, the sixteen statistic codes, the standard event and shot
// types, and the percentage rules shared by players and teams.

#include <QFlags>
#include <QString>

#include <array>
#include <bitset>

// ---------------------------------------------------------------------------
// Enumerations (stored as integers in the model)

enum TStatusPartita { spDaSvolgere, spInCorso, spIntervallo, spTerminata, spSospesa };
enum TStatusPlayer { sgInBench, sgInCampo, sgFuoriFouls, sgEspulso, sgInfortunato };
enum TContext { cxGame, cxOwnTeam, cxOwnPlayers, cxOpponent, cxOppPlayers, cxScoring };
constexpr int ContextCount = 6;
using TActiveContext = std::bitset<ContextCount>;

// What a court frame reloads besides its counters and texts.
enum TRefreshMode { rmUpdatePhoto = 0x1, rmUpdateMap = 0x2 };
Q_DECLARE_FLAGS(TRefreshModes, TRefreshMode)
Q_DECLARE_OPERATORS_FOR_FLAGS(TRefreshModes)
constexpr TRefreshModes AllRefreshModes() {
    return TRefreshModes(rmUpdatePhoto | rmUpdateMap);
}

// Display texts in the current language; the low seven bits of the value are
// used and a value outside the table gives "".
QString ContextDescription(int context);
QString StatusPlayerDescription(int status);
QString StatusPartitaDescription(int status);

// The identifiers ("spInCorso", "sgInBench") the events store; "" outside the table.
QString StatusPartitaName(int status);
QString StatusPlayerName(int status);

// ---------------------------------------------------------------------------
// Statistic codes: they name the player counters, the team totals, the rules'
// weights, the event types and the counter boxes. "OK_" positive, "KO_" negative.

enum TStatCode {
    scOK_T1,
    scKO_T1,
    scOK_T2,
    scKO_T2,
    scOK_T3,
    scKO_T3,
    scOK_OFF,
    scOK_DEF,
    scOK_ST,
    scOK_BS,
    scKO_PF,
    scKO_TF,
    scKO_TO,
    scKO_BA,
    scOK_FA,
    scOK_AST,
};
constexpr int StatCodeCount = 16;

// "OK_T1" ... "OK_AST", in the order of TStatCode.
QString StatCodeName(TStatCode code);
// The code named by name (exact match); false when it is none.
bool TryStatCodeByName(const QString& name, TStatCode& code);
bool IsPositiveStatCode(const QString& code); // begins "OK_"
// A shot code: its name holds the digit 1, 2 or 3; the digit is its points.
bool IsShotCode(const QString& code);
int ShotCodePoints(const QString& code); // 0 for another code

// ---------------------------------------------------------------------------
// Standard event and shot types

struct TCNStandardEventType {
    const char* Id;
    int Category; // 1 positive, 2 negative, 0 a game action
    QString (*Description)();
};
constexpr int StandardEventTypeCount = 19;
const std::array<TCNStandardEventType, StandardEventTypeCount>& StandardEventTypes();

// Ids of the game's own events.
inline QString IdStatusGiocatore() {
    return QStringLiteral("STATUS_GIOCATORE");
}
inline QString IdStatusPartita() {
    return QStringLiteral("STATUS_PARTITA");
}
inline QString IdTimerPartita() {
    return QStringLiteral("TIMER_PARTITA");
}
// The single standard shot type.
inline QString IdTiroGenerico() {
    return QStringLiteral("GENERICO");
}

// ---------------------------------------------------------------------------
// Percentages

// made / (made + missed) * 100, or -1 without attempts.
double CalcPercentage(int made, int missed);
// "0.0" in the user's number format; "" for a negative value.
QString PercentageToText(double percentage);
