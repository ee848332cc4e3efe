// What a game file holds, as the model reads it, for the real-input runs to
// compare with what they did: the teams with their points, time-outs and
// players (number, names, status, counters), the events in order with their
// quarters, the quarters with their team fouls, the shots placed on the map and
// the clock; and the box score every export shows (points, offensive and
// defensive rebounds, personal fouls and the playing time of each player and
// of each team, the team totals computed as an export computes them). Printed
// as JSON.
//
//   e2e_game_facts GAME_FILE

#include "model/CNTypes.h"
#include "model/MScoring.h"
#include "platform/rtl/SysUtils.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>

namespace {

// The playing time in whole seconds, and as the exports write it.
QJsonObject PlayingTime(TDateTime time, const QString& minSec) {
    return QJsonObject{{"seconds", int(double(time) * 86400.0 + 0.5)},
                       {"minSec", minSec},
                       {"minutes", PlayedTimeStr(time)}};
}

// A team's rebounds add its team rebounds, which no player is credited with.
QJsonObject BoxScore(int points, int offRebounds, int defRebounds, int fouls, TDateTime time,
                     const QString& minSec, int teamRebounds = 0) {
    return QJsonObject{{"points", points},
                       {"offRebounds", offRebounds},
                       {"defRebounds", defRebounds},
                       {"rebounds", offRebounds + defRebounds + teamRebounds},
                       {"fouls", fouls},
                       {"time", PlayingTime(time, minSec)}};
}

QJsonObject PlayerFacts(const TCNPlayer* player) {
    QJsonObject counters;
    for (int code = 0; code < StatCodeCount; ++code)
        if (const int n = player->Counter(TStatCode(code)))
            counters[StatCodeName(TStatCode(code))] = n;
    QJsonArray shots;
    for (int i = 0; i < player->ShootingMap()->TiriCount(); ++i) {
        const TCNShoot* shot = player->ShootingMap()->GetTiri(i);
        shots.append(QJsonObject{{"points", shot->PointsNumber()},
                                 {"made", shot->Made()},
                                 {"x", shot->Coords().x()},
                                 {"y", shot->Coords().y()}});
    }
    return QJsonObject{{"id", player->Id()},
                       {"name", player->PlayerSurname()},
                       {"description", player->Description()},
                       {"firstName", player->PlayerName()},
                       {"number", player->Number()},
                       {"status", player->Status()},
                       {"points", player->Total_Points()},
                       {"counters", counters},
                       {"shots", shots},
                       {"box", BoxScore(player->Total_Points(), player->Counter(scOK_OFF),
                                        player->Counter(scOK_DEF), player->Counter(scKO_PF),
                                        player->Played_Time(), player->TimeStr())}};
}

QJsonObject TeamFacts(TCNTeam* team) {
    // The totals as an export has them: computed again from the players.
    team->RecalcTotals();
    QJsonArray players;
    for (int i = 0; i < team->PlayersCount(); ++i)
        players.append(PlayerFacts(team->GetPlayers(i)));
    return QJsonObject{
        {"name", team->Description()},
        {"label", team->Lable()},
        {"points", team->Points()},
        {"timeouts", team->TimeOutCount()},
        {"players", players},
        {"box", BoxScore(team->Points(), team->Counter(scOK_OFF), team->Counter(scOK_DEF),
                         team->Counter(scKO_PF), team->Played_Time(), team->TimeStr(),
                         team->Tot_TeamRebs())}};
}

QJsonObject GameFacts(TCNGame* game) {
    QJsonArray events;
    for (int i = 0; i < game->EventsCount(); ++i) {
        const TCNEvent* event = game->GetEvents(i);
        events.append(QJsonObject{{"type", event->IdTipo()},
                                  {"player", event->IdPlayer()},
                                  {"quarter", event->IdGameTime()}});
    }
    QJsonArray quarters;
    for (int i = 0; i < game->QuartersCount(); ++i) {
        const TCNQuarter* quarter = game->GetQuarters(i);
        quarters.append(QJsonObject{{"id", quarter->Id()},
                                    {"number", quarter->Number()},
                                    {"extraTime", quarter->Extratime()},
                                    {"teamFouls", quarter->Team_Fouls()},
                                    {"opponentsFouls", quarter->Opponents_Fouls()}});
    }
    const TCNQuarter* quarter = game->GetCurrentQuarter();
    return QJsonObject{
        {"id", game->Id()},
        {"idFileName", game->IdFileName()},
        {"description", game->Description()},
        {"doubleTeam", game->DoubleTeam()},
        {"useShootingMap", game->UseShootingMap()},
        {"useShootingMapOpponents", game->UseShootingMap_Opponents()},
        {"team", TeamFacts(game->Team())},
        {"opponents", TeamFacts(game->Opponents())},
        {"events", events},
        {"season", game->Season()},
        {"regularQuarters", game->Regular_quarter_count()},
        {"quarterMinutes", game->Regular_Quarter_Duration()},
        {"extraTimeMinutes", game->Extratime_Duration()},
        {"status", game->Status()},
        {"quarters", quarters},
        {"clockSeconds", quarter ? int(quarter->Timer() * 86400.0 + 0.5) : -1},
        {"clockRunning", game->Timer_active()},
    };
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    // --clock-running rewrites a game file as one saved while its clock ran:
    // the program's own Save is off then, yet its auto-save copy and files of
    // earlier versions hold such games.
    const bool clockRunning = args.size() == 3 && args[1] == QStringLiteral("--clock-running");
    if (args.size() != 2 && !clockRunning) {
        QTextStream(stderr) << "usage: e2e_game_facts [--clock-running] GAME_FILE\n";
        return 2;
    }
    const QString fileName = args.last();
    try {
        RegisterMScoringClasses();
        TInstantRef<TCNGame> game = CreateCNObject<TCNGame>();
        game->LoadFromFile(fileName);
        if (clockRunning) {
            SetTimerActiveRaw(game.get(), true);
            game->SaveToFile(fileName);
        }
        QTextStream(stdout) << QJsonDocument(GameFacts(game.get())).toJson(QJsonDocument::Compact)
                            << '\n';
    } catch (const Exception& e) {
        QTextStream(stderr) << "e2e_game_facts: " << e.Message() << '\n';
        return 1;
    }
    return 0;
}
