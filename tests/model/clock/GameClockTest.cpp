/*
 * Drives a game model through its clock and quarters and checks the effects. Each AdvanceClock(-1)
 * takes one second off the current quarter and credits it to every player on court.
 * AdvanceClock(0) starts a new game or resumes it after a break. EndQuarter opens a break with a
 * new quarter, adds an extra time when the score is level, or ends a decided game. The fixture's
 * helpers put players on court, count events and sum played seconds. Further tests cover status
 * transitions from a table, quarter Ids and lengths, rollback on bad lengths, and per-quarter
 * fouls, rebounds and time-outs.
 */
#include "../scoring/ModelTestSupport.h"

#include "model/CNEventi.h"
#include "platform/rtl/SysUtils.h"

#include <QFile>
#include <QTemporaryDir>

#include <memory>

namespace {

// Turns a TDateTime, a fraction of a day, into whole seconds with rounding. EncodeTime(0, 0, 5, 0)
// gives 5, and clock values that are not exact in floating point still compare as integers.
qint64 Secs(TDateTime value) {
    return qRound64(value * 86400.0);
}

class GameClockTest : public ModelTest {
protected:
    // Both teams of five, all on court, so the clock can start.
    TInstantRef<TCNGame> game = MakeGame(5, 5);

    // Records a move to sgInCampo for every player of both teams in the current quarter. In these
    // tests only players with that status gain playing time when the clock runs.
    void PutEveryoneOnCourt() {
        for (TCNTeam* team : {game->Team(), game->Opponents()})
            for (int i = 0; i < team->PlayersCount(); ++i)
                CreaEventoPlayerCambiaStatus(team->GetPlayers(i), sgInCampo,
                                             game->GetCurrentQuarter());
    }
    // Linear scan of the game's event list, matching the type Id exactly.
    int CountEvents(const QString& type) const {
        int count = 0;
        for (int i = 0; i < game->EventsCount(); ++i)
            if (game->GetEvents(i)->IdTipo() == type)
                ++count;
        return count;
    }
    // Needs at least one event; on an empty list the index would be -1.
    TCNEvent* LastEvent() const { return game->GetEvents(game->EventsCount() - 1); }
    // Rounds each player's time separately before summing, so five players with 600 s each give
    // 3000.
    qint64 PlayedSecs(const TCNTeam* team) const {
        qint64 total = 0;
        for (int i = 0; i < team->PlayersCount(); ++i)
            total += Secs(team->GetPlayers(i)->Played_Time());
        return total;
    }
    // As the scoreboard's start command and the main window's timer do.
    int PlayQuarterToTheEnd() {
        // The zero-length step first starts a new game or resumes after a break, so the timer can
        // be switched on. The loop then ticks until the clock stops itself at 0:00. The 10000 cap
        // ends the test instead of hanging if the clock never stops. Returns the number of ticks.
        game->AdvanceClock(0);
        game->SetTimer_active(true);
        EXPECT_TRUE(game->Timer_active());
        int ticks = 0;
        while (game->Timer_active() && ticks < 10000) {
            game->AdvanceClock(-1);
            ++ticks;
        }
        return ticks;
    }
};

TEST_F(GameClockTest, WholeRegularGameClockedSecondBySecond) {
    PutEveryoneOnCourt();
    auto scoreboard = std::make_unique<FakeScoreboard>();
    // The fake scoreboard counts assignments. It is detached at the end because the fixture's game
    // outlives this local.
    game->SetFrameTabellone(scoreboard.get());
    ASSERT_TRUE(game->GetQuarters(0)->IsNotStarted());

    // The first tick of a new game marks the starting five and starts it.
    game->AdvanceClock(0);
    EXPECT_EQ(game->Status(), spInCorso);
    EXPECT_EQ(LastEvent()->IdTipo(), "STATUS_PARTITA");
    EXPECT_EQ(LastEvent()->PropertyValue("StatusPrecedente"), "spDaSvolgere");
    EXPECT_EQ(LastEvent()->PropertyValue("NuovoStatus"), "spInCorso");
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(game->Team()->GetPlayers(i)->SF());
    game->SetTimer_active(true);
    // One tick before the loop leaves 9:59. The first quarter's loop then needs 599 seconds plus
    // the stopping tick, which is why q == 0 expects 600 and the others 601.
    game->AdvanceClock(-1);
    EXPECT_EQ(game->GetCurrentQuarter()->TempoMancanteInSecondi(), 9 * 60 + 59);

    // Running totals after each quarter. A quarter's own points are the difference, e.g. 35 - 23 =
    // 12 for the second.
    const int teamPoints[] = {23, 35, 50, 80};
    const int opponentPoints[] = {20, 41, 55, 78};
    for (int q = 0; q < 4; ++q) {
        TCNQuarter* quarter = game->GetCurrentQuarter();
        EXPECT_EQ(quarter->Id(), QString::number(q + 1) + "T");
        const int ticks = PlayQuarterToTheEnd();
        // 600 seconds, then the tick at 0:00 that stops the clock
        EXPECT_EQ(ticks, q == 0 ? 600 : 601);
        EXPECT_EQ(quarter->TempoMancanteInSecondi(), 0);
        // Five players on court each gain 600 seconds a quarter, so after the second quarter a
        // team has 5 * 600 * 2 = 6000.
        EXPECT_EQ(PlayedSecs(game->Team()), 5 * 600 * (q + 1));
        EXPECT_EQ(PlayedSecs(game->Opponents()), 5 * 600 * (q + 1));
        game->Team()->SetPoints(teamPoints[q]);
        game->Opponents()->SetPoints(opponentPoints[q]);
        game->EndQuarter();
        // Even with unequal points, each of the first three quarters only opens a break and
        // appends the next quarter.
        if (q < 3) {
            EXPECT_EQ(game->Status(), spIntervallo);
            EXPECT_EQ(game->QuartersCount(), q + 2);
            EXPECT_TRUE(game->GetCurrentQuarter()->IsNotStarted());
        }
    }
    // 80-78 after the fourth quarter decides the game, so no extra time is added.
    EXPECT_EQ(game->Status(), spTerminata);
    EXPECT_EQ(game->QuartersCount(), 4);
    for (const TCNTeam* team : {game->Team(), game->Opponents()})
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(Secs(team->GetPlayers(i)->Played_Time()), 2400);
            EXPECT_EQ(team->GetPlayers(i)->TimeStr(), "40:00");
        }
    EXPECT_EQ(PlayedSecs(game->Team()), 5 * 2400);
    EXPECT_EQ(PlayedSecs(game->Opponents()), 5 * 2400);
    // Eight timer events fit one start and one stop in each of the four quarters.
    EXPECT_EQ(CountEvents("TIMER_PARTITA"), 8);
    // start, three breaks, three restarts, the end
    EXPECT_EQ(CountEvents("STATUS_PARTITA"), 8);
    EXPECT_EQ(LastEvent()->PropertyValue("NuovoStatus"), "spTerminata");
    // Each quarter shows the running total with its own share in brackets: 41 - 20 = 21 for the
    // opponents' second quarter.
    EXPECT_EQ(game->GetQuarters(1)->TextTeamPoints(), "35 (12)");
    EXPECT_EQ(game->GetQuarters(1)->TextOpponents_Points(), "41 (21)");
    EXPECT_EQ(game->GetQuarters(3)->TextTeamPoints(), "80 (30)");
    // More than one assignment per played second; the loops made 600 + 3 * 601 = 2403 ticks.
    EXPECT_GT(scoreboard->assigned, 2400);
    game->SetFrameTabellone(nullptr);
}

TEST_F(GameClockTest, TiedGameGetsExtraTimesUntilDecided) {
    PutEveryoneOnCourt();
    game->AdvanceClock(0);
    // Three quarters end with the teams level, and each only opens the next regular quarter.
    for (int q = 1; q < 4; ++q)
        game->EndQuarter();
    ASSERT_EQ(game->QuartersCount(), 4);
    game->Team()->SetPoints(70);
    game->Opponents()->SetPoints(70);
    EXPECT_FALSE(game->IsDecided());
    // Level after the last regular quarter, so a five-minute extra time is appended instead of
    // ending the game.
    game->EndQuarter();
    EXPECT_EQ(game->Status(), spIntervallo);
    ASSERT_EQ(game->QuartersCount(), 5);
    TCNQuarter* extra = game->GetCurrentQuarter();
    EXPECT_EQ(extra->Id(), "1S");
    EXPECT_EQ(extra->GetDescription(), QStringLiteral("1° Extra-time"));
    EXPECT_TRUE(extra->Extratime());
    EXPECT_EQ(extra->Durata_minuti(), 5);
    // The extra time starts from the running total, so its own share is 0.
    EXPECT_EQ(extra->TextTeamPoints(), "70 (0)");

    const qint64 before = PlayedSecs(game->Team());
    // 300 seconds plus the tick at 0:00; unlike the first quarter above, there is no tick before
    // the loop.
    EXPECT_EQ(PlayQuarterToTheEnd(), 301);
    EXPECT_EQ(PlayedSecs(game->Team()) - before, 5 * 300);
    game->EndQuarter(); // still 70-70
    EXPECT_EQ(game->GetCurrentQuarter()->Id(), "2S");
    // Resumes play in the second extra time. 80-78 then decides the game, which ends with six
    // quarters.
    game->AdvanceClock(0);
    game->Team()->SetPoints(80);
    game->Opponents()->SetPoints(78);
    EXPECT_TRUE(game->IsDecided());
    game->EndQuarter();
    EXPECT_EQ(game->Status(), spTerminata);
    EXPECT_EQ(game->QuartersCount(), 6);
}

TEST_F(GameClockTest, TickAtZeroStopsTheClockAndCreditsNobody_SoundRule) {
    PutEveryoneOnCourt();
    game->AdvanceClock(0);
    TCNQuarter* quarter = game->GetCurrentQuarter();
    // One second left, so the first tick reaches 0:00 and still credits that second.
    quarter->SetTimer(EncodeTime(0, 0, 1, 0));
    game->SetTimer_active(true);
    TCNPlayer* player = game->Team()->GetPlayers(0);

    game->AdvanceClock(-1);
    EXPECT_EQ(quarter->TempoMancanteInSecondi(), 0);
    EXPECT_TRUE(game->Timer_active());
    EXPECT_EQ(Secs(player->Played_Time()), 1);

    // A tick at 0:00 only stops the clock and records the timer event; the player keeps 1 second.
    game->AdvanceClock(-1);
    EXPECT_EQ(quarter->TempoMancanteInSecondi(), 0);
    EXPECT_FALSE(game->Timer_active());
    EXPECT_EQ(LastEvent()->IdTipo(), "TIMER_PARTITA");
    EXPECT_EQ(Secs(player->Played_Time()), 1) << "the clock did not move";
    EXPECT_FALSE(game->CanStartTimer()) << "no time left";
}

TEST_F(GameClockTest, CorrectionsMovePlayingTimeByWhatTheClockMoved_SoundRule) {
    PutEveryoneOnCourt();
    auto court = std::make_unique<FakeCourtFrame>();
    auto bench = std::make_unique<FakeBenchRow>();
    TCNPlayer* player = game->Team()->GetPlayers(0);
    // Frames are attached so each tick's refresh is counted, and detached at the end because they
    // are locals.
    player->SetFrameInCampo(court.get());
    player->SetFrameInBench(bench.get());
    game->AdvanceClock(0);
    TCNQuarter* quarter = game->GetCurrentQuarter();

    // +1 at the full length: the clock cannot move, so nobody loses a second.
    player->SetPlayed_Time(EncodeTime(0, 0, 5, 0));
    game->AdvanceClock(+1);
    EXPECT_EQ(quarter->TempoMancanteInSecondi(), 600);
    EXPECT_EQ(Secs(player->Played_Time()), 5);

    // Down three, back one: two seconds on court.
    const int assigned = court->assigned;
    for (int i = 0; i < 3; ++i)
        game->AdvanceClock(-1);
    game->AdvanceClock(+1);
    // 600 - 3 + 1 = 598 on the clock, and the player goes from 5 to 5 + 3 - 1 = 7 seconds.
    EXPECT_EQ(quarter->TempoMancanteInSecondi(), 598);
    EXPECT_EQ(Secs(player->Played_Time()), 7);
    // One court refresh for each of the four ticks, with no refresh modes set.
    EXPECT_EQ(court->assigned, assigned + 4);
    EXPECT_EQ(court->lastModes, TRefreshModes());

    // Never below 0.
    TCNPlayer* fresh = game->Opponents()->GetPlayers(0);
    fresh->SetPlayed_Time(0);
    // The clock moves from 598 to 599, so the on-court player drops from 7 to 6, while the
    // opponent at 0 is held at 0.
    game->AdvanceClock(+1);
    EXPECT_EQ(Secs(fresh->Played_Time()), 0);

    // A player on the bench gets nothing.
    TCNPlayer* benched = game->Team()->GetPlayers(1);
    CreaEventoPlayerCambiaStatus(benched, sgInBench, quarter);
    const qint64 benchedBefore = Secs(benched->Played_Time());
    // 599 down to 589: the on-court player goes from 6 to 16, and the benched one keeps its time.
    game->AdvanceClock(-10);
    EXPECT_EQ(Secs(benched->Played_Time()), benchedBefore);
    EXPECT_EQ(Secs(player->Played_Time()), 16);
    player->SetFrameInCampo(nullptr);
    player->SetFrameInBench(nullptr);
}

TEST_F(GameClockTest, ClockBelowZeroFromAFileIsOnlyStopped) {
    PutEveryoneOnCourt();
    game->AdvanceClock(0);
    game->SetTimer_active(true);
    TCNQuarter* quarter = game->GetCurrentQuarter();
    // Sets the stored attribute directly, past SetTimer, to -5 seconds, as a file could hold.
    quarter->AttributeByName("Timer")->SetAsVariant(Variant::FromDateTime(-5 / 86400.0));
    // Even an upward correction only clamps the clock to 0 and stops it, crediting no one.
    game->AdvanceClock(+1);
    EXPECT_EQ(Secs(quarter->Timer()), 0);
    EXPECT_FALSE(game->Timer_active());
    EXPECT_EQ(Secs(game->Team()->GetPlayers(0)->Played_Time()), 0);
}

TEST_F(GameClockTest, TerminatedGameIgnoresTheClock) {
    // No players are put on court here. In an ended game AdvanceClock changes nothing: the quarter
    // keeps its 600 seconds and no event is added.
    game->SetStatus(spTerminata);
    const int events = game->EventsCount();
    game->AdvanceClock(-1);
    EXPECT_EQ(game->GetCurrentQuarter()->TempoMancanteInSecondi(), 600);
    EXPECT_EQ(game->EventsCount(), events);
    EXPECT_EQ(game->Status(), spTerminata);
}

// One row of the status table: the starting status, the operation, the expected status, and how
// many events and quarters the operation adds.
struct TransitionCase {
    const char* Name;
    TStatusPartita From;
    enum { Tick, End, EndDecided, Add } Operation;
    TStatusPartita To;
    int NewEvents;
    int QuartersAdded;
};

class GameStatusTransitionTest : public GameClockTest,
                                 public ::testing::WithParamInterface<TransitionCase> {};

TEST_P(GameStatusTransitionTest, Transition) {
    const TransitionCase& c = GetParam();
    PutEveryoneOnCourt();
    game->SetStatus(c.From);
    // Both of these operations need the game at its fourth quarter, with 10 points for the own
    // team so the game is decided.
    if (c.Operation == TransitionCase::EndDecided || c.Operation == TransitionCase::Add) {
        for (int i = 1; i < 4; ++i)
            game->NewQuarter();
        game->Team()->SetPoints(10);
    }
    // Baselines are taken after setup, so only the operation itself is counted.
    const int events = game->EventsCount();
    const int quarters = game->QuartersCount();
    switch (c.Operation) {
    case TransitionCase::Tick:
        game->AdvanceClock(0);
        break;
    case TransitionCase::End:
    case TransitionCase::EndDecided:
        game->EndQuarter();
        break;
    case TransitionCase::Add:
        game->AddQuarter(3);
        break;
    }
    EXPECT_EQ(game->Status(), c.To);
    EXPECT_EQ(game->EventsCount() - events, c.NewEvents);
    EXPECT_EQ(game->QuartersCount() - quarters, c.QuartersAdded);
    // When an event is added, it is the status change naming both statuses.
    if (c.NewEvents > 0) {
        EXPECT_EQ(LastEvent()->PropertyValue("StatusPrecedente"), TCNGame::StatusName(c.From));
        EXPECT_EQ(LastEvent()->PropertyValue("NuovoStatus"), TCNGame::StatusName(c.To));
    }
    // only the start of a new game marks the starting five
    EXPECT_EQ(game->Team()->GetPlayers(0)->SF(),
              c.From == spDaSvolgere && c.Operation == TransitionCase::Tick);
}

// Each case is reported under its Name field.
INSTANTIATE_TEST_SUITE_P(
    Table, GameStatusTransitionTest,
    ::testing::Values(
        TransitionCase{"FirstTick", spDaSvolgere, TransitionCase::Tick, spInCorso, 1, 0},
        TransitionCase{"TickAfterBreak", spIntervallo, TransitionCase::Tick, spInCorso, 1, 0},
        TransitionCase{"TickWhileRunning", spInCorso, TransitionCase::Tick, spInCorso, 0, 0},
        TransitionCase{"TickWhileSuspended", spSospesa, TransitionCase::Tick, spSospesa, 0, 0},
        TransitionCase{"TickWhenEnded", spTerminata, TransitionCase::Tick, spTerminata, 0, 0},
        TransitionCase{"EndUndecided", spInCorso, TransitionCase::End, spIntervallo, 1, 1},
        TransitionCase{"EndDecided", spInCorso, TransitionCase::EndDecided, spTerminata, 1, 0},
        TransitionCase{"EndDecidedAtBreak", spIntervallo, TransitionCase::EndDecided, spTerminata,
                       1, 0},
        TransitionCase{"AddQuarterToEnded", spTerminata, TransitionCase::Add, spIntervallo, 1, 1}),
    [](const ::testing::TestParamInfo<TransitionCase>& param) { return param.param.Name; });

TEST_F(GameClockTest, AddQuarterToAnEndedGame) {
    game->AdvanceClock(0);
    for (int i = 1; i < 4; ++i)
        game->EndQuarter();
    game->Team()->SetPoints(2);
    game->EndQuarter();
    ASSERT_EQ(game->Status(), spTerminata);
    // Adding a three-minute quarter to an ended game reopens it in a break and counts it as
    // regular. It becomes 5T with 3 * 60 = 180 seconds, starting from the 2-point total.
    game->AddQuarter(3);
    EXPECT_EQ(game->Status(), spIntervallo);
    EXPECT_EQ(game->Regular_quarter_count(), 5);
    ASSERT_EQ(game->QuartersCount(), 5);
    TCNQuarter* added = game->GetCurrentQuarter();
    EXPECT_EQ(added->Id(), "5T");
    EXPECT_FALSE(added->Extratime());
    EXPECT_EQ(added->Durata_minuti(), 3);
    EXPECT_EQ(added->TempoMancanteInSecondi(), 180);
    EXPECT_EQ(added->TextTeamPoints(), "2 (0)");
}

// Lengths that cannot be a clock value are refused before anything changes.
TEST_F(GameClockTest, QuarterLengthOutOfRangeIsRefusedBeforeAnythingChanges) {
    TCNQuarter* first = game->GetCurrentQuarter();
    // 60, 0 and -1 are each refused for both lengths. The defaults of 10 and 5 minutes stay, and
    // the first quarter is the same object.
    for (int bad : {60, 0, -1}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(game->SetRegular_Quarter_Duration(bad), EConvertError);
        EXPECT_EQ(game->Regular_Quarter_Duration(), 10);
        ASSERT_EQ(game->QuartersCount(), 1);
        EXPECT_EQ(game->GetCurrentQuarter(), first) << "the quarter was not rebuilt";
        EXPECT_THROW(game->SetExtratime_Duration(bad), EConvertError);
        EXPECT_EQ(game->Extratime_Duration(), 5);
    }
    try {
        game->SetRegular_Quarter_Duration(60);
        FAIL();
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), "Value \"60\" of field \"Duration of Regular quarter\" is wrong!");
    }
    // The accepted ends of the range: 59 minutes gives 3540 seconds and 1 gives 60.
    game->SetRegular_Quarter_Duration(59);
    EXPECT_EQ(game->GetCurrentQuarter()->TempoMancanteInSecondi(), 59 * 60);
    game->SetRegular_Quarter_Duration(1);
    EXPECT_EQ(game->GetCurrentQuarter()->TempoMancanteInSecondi(), 60);

    // A length read from a file: the count's rebuild is refused too.
    game->AttributeByName("Regular_Quarter_Duration")->SetAsVariant(Variant(60));
    // The length of 60 was stored past the setter. Raising the count would rebuild the quarters
    // with it, so the count stays 4 and the current quarter stays the same object.
    first = game->GetCurrentQuarter();
    EXPECT_THROW(game->SetRegular_quarter_count(3), EConvertError);
    EXPECT_EQ(game->Regular_quarter_count(), 4);
    EXPECT_EQ(game->GetCurrentQuarter(), first);
}

TEST_F(GameClockTest, BadLengthsLeaveStatusAndQuartersOfAStartedGame) {
    // Starts the game, ends three quarters at equal points, then resumes the fourth.
    game->AdvanceClock(0);
    for (int i = 1; i < 4; ++i)
        game->EndQuarter();
    game->AdvanceClock(0);
    ASSERT_EQ(game->Status(), spInCorso);
    // a tied game needs an extra time whose length was read from a file
    game->AttributeByName("Extratime_Duration")->SetAsVariant(Variant(60));
    const int events = game->EventsCount();
    // The bad extra-time length is found before any change: no status event, no new quarter, and
    // the status still running.
    EXPECT_THROW(game->EndQuarter(), EConvertError);
    EXPECT_EQ(game->Status(), spInCorso);
    EXPECT_EQ(game->QuartersCount(), 4);
    EXPECT_EQ(game->EventsCount(), events);

    // AddQuarter refuses the same out-of-range lengths without touching the regular count.
    for (int bad : {60, 0, -5}) {
        EXPECT_THROW(game->AddQuarter(bad), EConvertError);
        EXPECT_EQ(game->Status(), spInCorso);
        EXPECT_EQ(game->Regular_quarter_count(), 4);
        EXPECT_EQ(game->QuartersCount(), 4);
        EXPECT_EQ(game->EventsCount(), events);
    }
}

TEST_F(GameClockTest, ClockStateIsKeptWhenItsEventCannotBeRecorded) {
    // The flag is set without recording an event. With the quarters cleared, the stop event cannot
    // be recorded, and the setter must throw with the flag still on.
    SetTimerActiveRaw(game.get(), true);
    game->ClearQuarters();
    EXPECT_THROW(game->SetTimer_active(false), Exception);
    EXPECT_TRUE(game->Timer_active());
}

TEST_F(GameClockTest, TeamFoulsReboundsAndTimeOutsPerQuarter) {
    TCNTeam* own = game->Team();
    TCNTeam* opponents = game->Opponents();
    // Team totals set while the first quarter is current are credited to it in full.
    own->SetTot_Fouls(3);
    opponents->SetTot_Fouls(2);
    own->AddTeamRebNow();
    opponents->AddTeamRebNow();
    opponents->AddTeamRebNow();
    TCNQuarter* first = game->GetCurrentQuarter();
    EXPECT_EQ(first->Team_Fouls(), 3);
    EXPECT_EQ(first->Opponents_Fouls(), 2);
    EXPECT_EQ(first->Team_TeamRebs(), 1);
    EXPECT_EQ(first->Opponents_TeamRebs(), 2);

    SetTranslateLanguage(mlItalian);
    TCNQuarter* second = game->NewQuarter();
    second->SetTimer(EncodeTime(0, 4, 31, 0));
    EXPECT_EQ(second->Team_Fouls(), 0);
    EXPECT_EQ(second->Opponents_TeamRebs(), 0);
    // The second quarter gets only the rise since it began: 4 - 3 = 1.
    own->SetTot_Fouls(4);
    EXPECT_EQ(second->Team_Fouls(), 1);
    EXPECT_EQ(first->Team_Fouls(), 3) << "a quarter counts only its own";
    // The time-out is described by quarter number and that quarter's clock, in Italian after the
    // language switch above.
    const int t = own->AddTimeOutNow();
    EXPECT_EQ(own->GeTCNTimeOuts(t)->GetDescription(), QStringLiteral("2° Tempo - 04:31"));
    EXPECT_EQ(own->GeTCNTimeOuts(t)->Quarter_Num(), 2);
    const int f = opponents->AddFoulNow();
    EXPECT_EQ(opponents->GeTCNFouls(f)->TimerStr(), "04:31");
    EXPECT_EQ(opponents->Tot_Fouls(), 2) << "the list of team fouls is a record of its own";
    EXPECT_EQ(second->Opponents_Fouls(), 0);

    // Taking back more than the quarter holds leaves both counts at 0.
    own->SetTot_Fouls(2);
    // Going from 4 to 2 takes back two, but the second quarter holds only one, so it stops at 0
    // while the first keeps 3.
    EXPECT_EQ(second->Team_Fouls(), 0);
    opponents->SetTot_Fouls(0);
    EXPECT_EQ(second->Opponents_Fouls(), 0);
    EXPECT_EQ(opponents->Tot_Fouls(), 0);
    // A negative total is stored as 0.
    opponents->SetTot_Fouls(-1);
    EXPECT_EQ(opponents->Tot_Fouls(), 0);
}

// A foul or team rebound taken back in a later quarter than it was recorded
// in stays counted where it was, and leaves the later quarter at 0 (a fouled-
// out player brought back, a team rebound deleted from the scoreboard's list).
TEST_F(GameClockTest, TakingBackInALaterQuarterNeverGoesBelowZero) {
    for (const bool own : {true, false}) {
        SCOPED_TRACE(own ? "own team" : "opponents");
        // A fresh game for each team, so the two passes share no state.
        game = MakeGame(5, 5);
        TCNTeam* team = own ? game->Team() : game->Opponents();
        TCNPlayer* player = team->GetPlayers(0);
        TCNQuarter* first = game->GetCurrentQuarter();
        // Enough fouls in the first quarter to foul the player out.
        for (int i = 0; i < game->Fouls_for_expulsion(); ++i)
            CreaEventoPlayerIncProp(player, "KO_PF", 1, first);
        ASSERT_EQ(player->StatusEnum(), sgFuoriFouls);
        const int reb = team->AddTeamRebNow();
        TCNQuarter* second = game->NewQuarter();

        // One foul and the team rebound are taken back while the second quarter is current.
        CreaEventoPlayerIncProp(player, "KO_PF", -1, second);
        team->RemoveTeamReb(team->GeTCNTeamRebs(reb));
        EXPECT_EQ(player->Counter(scKO_PF), game->Fouls_for_expulsion() - 1);
        EXPECT_EQ(own ? second->Team_Fouls() : second->Opponents_Fouls(), 0);
        EXPECT_EQ(own ? second->Team_TeamRebs() : second->Opponents_TeamRebs(), 0);
        EXPECT_EQ(own ? first->Team_Fouls() : first->Opponents_Fouls(),
                  game->Fouls_for_expulsion());
        EXPECT_EQ(own ? first->Team_TeamRebs() : first->Opponents_TeamRebs(), 1);

        // A foul after that counts from 0.
        CreaEventoPlayerIncProp(team->GetPlayers(1), "KO_PF", 1, second);
        EXPECT_EQ(own ? second->Team_Fouls() : second->Opponents_Fouls(), 1);
    }
}

// Quarters are found by their Id (events, the scoreboard): extra time added
// after the end of a game, also after earlier extra times, gets a new one.
TEST_F(GameClockTest, QuartersAddedAfterTheEndHaveIdsOfTheirOwn) {
    struct TCase {
        const char* Name;
        int Regular;
        int ExtraTimes;       // tied extra times played before the end
        QStringList Expected; // the Ids after two quarters added and one more extra time
    };
    // In the second case, one regular quarter and two tied extra times (1S, 2S) come before the
    // end. The two added quarters take the numbers of their positions, 4T and 5T, and the next
    // extra time is 3S.
    const TCase cases[] = {
        {"FourQuarters", 4, 0, {"1T", "2T", "3T", "4T", "5T", "6T", "1S"}},
        {"OneQuarterTwoExtraTimes", 1, 2, {"1T", "1S", "2S", "4T", "5T", "3S"}},
        {"FourQuartersOneExtraTime", 4, 1, {"1T", "2T", "3T", "4T", "1S", "6T", "7T", "2S"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        game = MakeGame(5, 5);
        game->SetRegular_quarter_count(c.Regular);
        game->AdvanceClock(0);
        // Regular + ExtraTimes - 1 tied ends. For one quarter and two extra times that is two,
        // leaving 2S current.
        for (int i = 1; i < c.Regular + c.ExtraTimes; ++i)
            game->EndQuarter(); // tied: the next quarter or an extra time
        game->Team()->SetPoints(2);
        game->EndQuarter();
        ASSERT_EQ(game->Status(), spTerminata);
        for (int added = 0; added < 2; ++added) {
            game->AddQuarter(3);
            EXPECT_FALSE(game->GetCurrentQuarter()->Extratime());
            // Two more points each time keep the game decided, so the next EndQuarter ends it
            // again.
            game->Team()->SetPoints(game->Team()->Points() + 2);
            game->EndQuarter(); // ends the game again
            ASSERT_EQ(game->Status(), spTerminata);
        }
        // Levels the score, so the next end opens an extra time.
        game->Opponents()->SetPoints(game->Team()->Points());
        game->EndQuarter(); // tied: an extra time
        EXPECT_TRUE(game->GetCurrentQuarter()->Extratime());
        // Events recorded now go to the new quarter, and only to it.
        game->AdvanceClock(0);
        QStringList ids;
        for (int i = 0; i < game->QuartersCount(); ++i)
            ids << game->GetQuarters(i)->Id();
        EXPECT_EQ(ids.join(' ').toStdString(), c.Expected.join(' ').toStdString());
        // The restart event's quarter Id must find the new extra time, which needs Ids that are
        // unique across the list.
        EXPECT_EQ(game->FindQuarter(LastEvent()->IdGameTime()), game->GetCurrentQuarter());
    }
}

// A count of regular quarters raised in the editor during the game does not
// give the next extra time the Id of an earlier one.
TEST_F(GameClockTest, ExtraTimeIdsStayUniqueWhenTheRegularCountChanges) {
    game->SetRegular_quarter_count(1);
    game->AdvanceClock(0);
    game->EndQuarter(); // 1S
    game->SetRegular_quarter_count(2);
    game->EndQuarter(); // by the count: 1 + (3 - 2) = "1S" again
    EXPECT_EQ(game->GetQuarters(1)->Id(), "1S");
    EXPECT_EQ(game->GetQuarters(2)->Id(), "2S");
    // The description follows the extra time's own number.
    EXPECT_EQ(game->GetQuarters(2)->GetDescription(), "2° Extra-time");
}

} // namespace
