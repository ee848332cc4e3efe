/*
 * Tests of resetting a played game. Play builds a record through the event helpers and the team
 * counters. ResetGame, TCNPlayer::Reset and TCNTeam::ResetTeam must then clear what was played
 * while keeping the settings, the players and the event numbering. A reset that cannot build its
 * first quarter must throw and leave the game untouched.
 */
#include "../scoring/ModelTestSupport.h"

#include "model/CNEventi.h"

#include <memory>

namespace {

class GameResetTest : public ModelTest {
protected:
    // Six players a side: five go on court in Play and one stays on the bench.
    TInstantRef<TCNGame> game = MakeGame(6, 6);

    // Two quarters of play: status changes, counters, shots, fouls to the
    // limit, time-outs, team fouls and rebounds, playing time.
    void Play() {
        // Five players of each side go on court in the current quarter.
        for (TCNTeam* team : {game->Team(), game->Opponents()})
            for (int i = 0; i < 5; ++i)
                CreaEventoPlayerCambiaStatus(team->GetPlayers(i), sgInCampo,
                                             game->GetCurrentQuarter());
        // The clock is started and run for thirty steps, so the players on court gather playing
        // time for the reset to clear.
        game->AdvanceClock(0);
        game->SetTimer_active(true);
        for (int i = 0; i < 30; ++i)
            game->AdvanceClock(-1);
        // The shooting map takes ownership of the shot through release; the raw pointer is kept
        // only to mark the shot made.
        TCNPlayer* shooter = game->Team()->GetPlayers(0);
        TCNShoot* shot = nullptr;
        {
            TInstantRef<TCNShoot> made = CreateCNObject<TCNShoot>();
            shot = made.get();
            shooter->ShootingMap()->AddShot(made.release());
        }
        shot->SetMade(true);
        // One of each of these counters for the shooter, all in the first quarter.
        for (const char* code : {"OK_T2", "OK_T3", "OK_AST", "KO_TO", "OK_FA", "OK_DEF"})
            CreaEventoPlayerIncProp(shooter, code, 1, game->GetCurrentQuarter());
        // Five personal fouls put the player out with sgFuoriFouls; the reset must bring him back
        // to the bench.
        TCNPlayer* fouler = game->Opponents()->GetPlayers(1);
        for (int i = 0; i < 5; ++i)
            CreaEventoPlayerIncProp(fouler, "KO_PF", 1, game->GetCurrentQuarter());
        ASSERT_EQ(fouler->Status(), sgFuoriFouls);
        game->Team()->AddTimeOutNow();
        game->Opponents()->AddFoulNow();
        game->Team()->AddTeamRebNow();
        // The team foul total is also set by hand, apart from the foul event added just before.
        game->Opponents()->SetTot_Fouls(3);
        // Ending the quarter and advancing the clock opens a second quarter, so the game has two
        // when the reset runs; one opponent free throw is recorded there.
        game->EndQuarter();
        game->AdvanceClock(0);
        CreaEventoPlayerIncProp(game->Opponents()->GetPlayers(0), "OK_T1", 1,
                                game->GetCurrentQuarter());
        // Points are recalculated from the counters, so the test can check that the reset brings
        // them down to zero.
        game->RecalcScores();
    }
};

TEST_F(GameResetTest, ResetGameClearsTheRecordAndKeepsTheSettings) {
    game->SetSeason("2026");
    game->SetRegular_Quarter_Duration(8);
    Play();
    ASSERT_EQ(game->QuartersCount(), 2);
    ASSERT_GT(game->Team()->Points(), 0);
    const int nextId = game->IdSequence()->NextId();
    const int events = game->EventsCount();
    ASSERT_GT(events, 20);
    SetTimerActiveRaw(game.get(), true); // the fouled-out player leaves the side short
    game->ResetGame();

    EXPECT_FALSE(game->Timer_active());
    EXPECT_EQ(game->Status(), spDaSvolgere);
    EXPECT_EQ(game->EventsCount(), 0);
    ASSERT_EQ(game->QuartersCount(), 1);
    TCNQuarter* quarter = game->GetCurrentQuarter();
    EXPECT_EQ(quarter->Id(), "1T");
    // The new first quarter's time comes from the kept setting: 8 minutes is 8 * 60 = 480 seconds.
    EXPECT_EQ(quarter->TempoMancanteInSecondi(), 8 * 60);
    EXPECT_EQ(quarter->TeamPoints(), 0);
    EXPECT_EQ(quarter->Opponents_Points(), 0);
    EXPECT_EQ(quarter->Team_Fouls(), 0);
    EXPECT_EQ(quarter->Opponents_Fouls(), 0);
    EXPECT_EQ(quarter->Team_TeamRebs(), 0);
    EXPECT_EQ(game->EventTypeCount(), 19);
    EXPECT_EQ(game->ThrowTypeCount(), 1);
    EXPECT_EQ(game->Season(), "2026");
    EXPECT_EQ(game->Regular_Quarter_Duration(), 8);
    for (const TCNTeam* team : {game->Team(), game->Opponents()}) {
        EXPECT_EQ(team->PlayersCount(), 6);
        EXPECT_EQ(team->Points(), 0);
        EXPECT_EQ(team->Tot_Fouls(), 0);
        EXPECT_EQ(team->Tot_TeamRebs(), 0);
        EXPECT_EQ(team->TimeOutCount(), 0);
        EXPECT_EQ(team->FoulsCount(), 0);
        EXPECT_EQ(team->TeamRebsCount(), 0);
        for (int i = 0; i < team->PlayersCount(); ++i) {
            const TCNPlayer* player = team->GetPlayers(i);
            SCOPED_TRACE(player->GetDescription().toStdString());
            for (int c = 0; c < StatCodeCount; ++c)
                EXPECT_EQ(player->Counter(TStatCode(c)), 0);
            EXPECT_EQ(player->Score(), 0);
            EXPECT_EQ(player->Total_Points(), 0);
            EXPECT_EQ(player->Status(), sgInBench);
            EXPECT_EQ(player->Played_Time(), 0);
            EXPECT_EQ(player->ShootingMap()->TiriCount(), 0);
            EXPECT_FALSE(player->DisableUpdate());
        }
    }
    // The numbering goes on: the reset itself recorded the clock stop and the
    // fouled-out player's return to the bench before the events were cleared.
    EXPECT_EQ(game->IdSequence()->NextId(), nextId + 2);
    // The next event takes id nextId + 2, so the reset did not restart the numbering.
    CreaEventoPartitaCambiaStatus(spInCorso, game->GetCurrentQuarter());
    EXPECT_EQ(game->GetEvents(0)->Id(), QString::number(nextId + 2));
}

// Reset hides the court frame and shows the bench row, yet neither fake counts an assignment, so
// their contents are not refreshed.
TEST_F(GameResetTest, PlayerResetMovesTheFramesWithoutRefreshingThem) {
    TCNPlayer* player = game->Team()->GetPlayers(0);
    CreaEventoPlayerCambiaStatus(player, sgInCampo, game->GetCurrentQuarter());
    game->AdvanceClock(0);
    CreaEventoPlayerIncProp(player, "OK_T2", 1, game->GetCurrentQuarter());
    auto court = std::make_unique<FakeCourtFrame>();
    auto bench = std::make_unique<FakeBenchRow>();
    player->SetFrameInCampo(court.get());
    player->SetFrameInBench(bench.get());
    court->visible = true;
    bench->visible = false;

    player->Reset();

    EXPECT_FALSE(court->visible);
    EXPECT_TRUE(bench->visible);
    EXPECT_EQ(court->assigned, 0);
    EXPECT_EQ(bench->assigned, 0);
    EXPECT_FALSE(player->DisableUpdate());
    EXPECT_EQ(player->Counter(scOK_T2), 0);
    EXPECT_EQ(game->Team()->Points(), 0);
    // The fakes are freed when the test ends, so the player must not keep pointers to them.
    player->SetFrameInCampo(nullptr);
    player->SetFrameInBench(nullptr);
}

// Only the opponents are reset: their points, fouls, fouled-out player and their share of the
// current quarter are cleared, while the own team keeps its points and its time-out.
TEST_F(GameResetTest, ResetTeamOnItsOwn) {
    Play();
    TCNTeam* opponents = game->Opponents();
    const int ownPoints = game->Team()->Points();
    opponents->ResetTeam();
    EXPECT_EQ(opponents->Points(), 0);
    EXPECT_EQ(opponents->Tot_Fouls(), 0);
    EXPECT_EQ(opponents->FoulsCount(), 0);
    EXPECT_EQ(opponents->GetPlayers(1)->Status(), sgInBench);
    EXPECT_EQ(game->GetCurrentQuarter()->Opponents_Points(), 0);
    EXPECT_EQ(game->Team()->Points(), ownPoints) << "the other side keeps its record";
    EXPECT_EQ(game->Team()->TimeOutCount(), 1);
}

// With the quarter duration set to 60 through its attribute, ResetGame throws EConvertError.
// Events, quarters, points and status stay as Play left them, so nothing was cleared before the
// failure.
TEST_F(GameResetTest, ResetIsRefusedWhenTheFirstQuarterCannotBeMade) {
    Play();
    game->AttributeByName("Regular_Quarter_Duration")->SetAsVariant(Variant(60));
    const int events = game->EventsCount();
    const int points = game->Team()->Points();
    EXPECT_THROW(game->ResetGame(), EConvertError);
    EXPECT_EQ(game->EventsCount(), events);
    EXPECT_EQ(game->QuartersCount(), 2);
    EXPECT_EQ(game->Team()->Points(), points);
    EXPECT_EQ(game->Status(), spInCorso);
}

} // namespace
