/*
 * Builds the game the benchmarks share: two teams of twelve players, then four quarters of map
 * shots and plain counters recorded through the event agents. While the factory is set, a locator
 * that needs no user gives each shot its coordinates. The factory captures a local counter by
 * reference, so it is cleared before returning, and the scores are recalculated last, once every
 * event exists.
 */
#include "BenchmarkGame.h"

#include "model/CNEventiMappa.h"

namespace {

class BenchShotLocator : public ICNShotLocator {
public:
    explicit BenchShotLocator(int n) : FN(n) {}
    void SetPlayer(TCNPlayer*) override {}
    bool RilevaTiro(TCNShoot* shot) override {
        // Coordinates follow the shot number alone: shot 100 lands at (3100, 7100).
        shot->SetCoords(QPoint((FN * 131) % 10000, (FN * 71) % 10000));
        return true;
    }

private:
    int FN;
};

} // namespace

const char* const BenchmarkPlainCodes[10] = {"OK_OFF", "OK_DEF", "OK_ST", "OK_BS", "KO_TO",
                                             "KO_BA",  "OK_AST", "OK_T1", "KO_T1", "OK_FA"};

TInstantRef<TCNGame> BuildBenchmarkGame() {
    TInstantRef<TCNGame> game = CreateCNObject<TCNGame>();
    game->SetSeason("2025-26");
    game->SetCompetition("Bench League");
    game->SetTurn("1");
    game->SetDoubleTeam(true);
    game->SetUseShootingMap_Opponents(true);
    game->SetFouls_for_expulsion(1000);
    TCNTeam* teams[] = {game->Team(), game->Opponents()};
    for (int t = 0; t < 2; ++t) {
        teams[t]->SetLable(t == 0 ? "HOM" : "AWY");
        teams[t]->SetDescription(t == 0 ? "Home team" : "Away team");
        for (int i = 1; i <= 12; ++i) {
            TInstantRef<TCNPlayer> player = CreateCNObject<TCNPlayer>();
            player->SetId(QString::number(i));
            player->SetPlayerName(QStringLiteral("Name %1").arg(i));
            player->SetPlayerSurname(QStringLiteral("Surname %1").arg(i));
            player->SetNumber(i + 3);
            teams[t]->AddPlayer(player.get());
            player.release();
        }
    }
    int shotNo = 0;
    // shotNo is captured by reference, so each locator made gets the next number, and the factory
    // must not outlive this function.
    SetShotLocatorFactory([&shotNo]() -> std::unique_ptr<ICNShotLocator> {
        return std::make_unique<BenchShotLocator>(++shotNo);
    });
    int events = 0;
    for (int q = 1; q <= 4; ++q) {
        if (q > 1)
            game->NewQuarter();
        TCNQuarter* quarter = game->GetCurrentQuarter();
        // Even i from 0 to 748 gives 375 iterations a quarter, and each one records a shot and a
        // counter.
        for (int i = 0; i < 750; i += 2) {
            // i%4 switches team every iteration (i=0 home, i=2 away), and (i/4)%12 moves to the
            // next player every two iterations, wrapping at i=48.
            TCNPlayer* player = teams[i % 4 < 2 ? 0 : 1]->GetPlayers((i / 4) % 12);
            TCNAgenteEventoPlayerMappaTiro shot;
            shot.Player = player;
            shot.TempoDiGioco = quarter;
            // i is even, so i%6==0 makes every third shot a miss, and the other multiples of 10
            // are made threes: i=0 gives KO_T2, i=10 gives OK_T3 and i=4 gives OK_T2.
            shot.IdTipoEvento = i % 6 == 0 ? "KO_T2" : (i % 10 == 0 ? "OK_T3" : "OK_T2");
            shot.Incremento = 1;
            shot.ASegno = shot.IdTipoEvento.startsWith("OK");
            shot.IdTipoTiro = IdTiroGenerico();
            shot.PointsNumber = ShotCodePoints(shot.IdTipoEvento);
            shot.CreaEvento();
            CreaEventoPlayerIncProp(player, BenchmarkPlainCodes[(i / 2) % 10], 1, quarter);
            events += 2;
        }
    }
    SetShotLocatorFactory({});
    game->RecalcScores();
    return game;
}
