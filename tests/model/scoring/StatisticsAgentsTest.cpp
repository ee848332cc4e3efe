/*
 * Drives the scoring agents and the game's save path from outside. Each test builds a game with
 * ModelTest's MakeGame, records events through CreaEventoPlayerIncProp or the map-shot agent, and
 * then checks the counters, totals, fouls, timer, event records and saved files that result.
 * StatisticsAgentsTest keeps one game per test, along with its first own player and its current
 * quarter. DerivedValuesTest builds its own game in each test and saves it to a temporary
 * directory to check what a save works out again. Fakes from ModelTestSupport take the place of
 * the court and bench views, the scoreboard and the shot locator, so calls and failures can be
 * counted or forced.
 */
#include "ModelTestSupport.h"

#include "model/persistence/InstantClasses.h"
#include "platform/rtl/Guards.h"

#include <QFile>
#include <QTemporaryDir>

#include <memory>

namespace {

// Each test starts from a game of five own players and no opponents, with the first own player and
// the game's current quarter at hand.
class StatisticsAgentsTest : public ModelTest {
protected:
    void SetUp() override {
        // The base set-up runs first, so the language, formats and pinned clock that event texts
        // and dates depend on are in force before the game is built.
        ModelTest::SetUp();
        game = MakeGame(5);
        player = game->Team()->GetPlayers(0);
        quarter = game->GetCurrentQuarter();
    }
    // Events are appended, so the last index is the newest record. Callers must have recorded at
    // least one event first, because an empty game makes the index -1.
    TCNEvent* LastEvent() const { return game->GetEvents(game->EventsCount() - 1); }
    // The clock will not start until the own team is marked on court (see
    // TimerEventsAndClockStartRule), so tests that need a running timer call this first.
    void PutTeamOnCourt() {
        for (int i = 0; i < game->Team()->PlayersCount(); ++i)
            game->Team()->GetPlayers(i)->SetStatus(sgInCampo);
    }

    TInstantRef<TCNGame> game;
    TCNPlayer* player = nullptr;
    TCNQuarter* quarter = nullptr;
};

// One row per statistic code: the expected player and team points, the player's Score under the
// default weights, the fouls charged to each side in the quarter, and the player's rebounds.
struct CodeCase {
    const char* code;
    int points;
    int score; // with the default weights
    int teamFouls;
    int opponentFouls;
    int rebounds;
};

TEST_F(StatisticsAgentsTest, EveryCodeThroughTheAgentsWithUndo) {
    // In these rows a technical foul (KO_TF) scores 0 but still counts as a team foul, and a drawn
    // foul (OK_FA) scores +1 and counts as an opponents' foul.
    const CodeCase cases[] = {
        {"OK_T1", 1, 1, 0, 0, 0},  {"KO_T1", 0, -1, 0, 0, 0}, {"OK_T2", 2, 2, 0, 0, 0},
        {"KO_T2", 0, -1, 0, 0, 0}, {"OK_T3", 3, 3, 0, 0, 0},  {"KO_T3", 0, -1, 0, 0, 0},
        {"OK_OFF", 0, 1, 0, 0, 1}, {"OK_DEF", 0, 1, 0, 0, 1}, {"OK_ST", 0, 1, 0, 0, 0},
        {"OK_BS", 0, 1, 0, 0, 0},  {"KO_PF", 0, -1, 1, 0, 0}, {"KO_TF", 0, 0, 1, 0, 0},
        {"KO_TO", 0, -1, 0, 0, 0}, {"KO_BA", 0, -1, 0, 0, 0}, {"OK_FA", 0, 1, 0, 1, 0},
        {"OK_AST", 0, 1, 0, 0, 0},
    };
    // Each code is recorded and then undone with a -1 increment before the next row, so every row
    // starts from zero counters and checks its own totals alone. The undo is itself an event,
    // hence events + 2.
    for (const CodeCase& c : cases) {
        SCOPED_TRACE(c.code);
        TStatCode code;
        ASSERT_TRUE(TryStatCodeByName(c.code, code));
        const int events = game->EventsCount();
        CreaEventoPlayerIncProp(player, c.code, +1, quarter);
        ASSERT_EQ(game->EventsCount(), events + 1);
        TCNEvent* event = LastEvent();
        EXPECT_EQ(event->IdTipo(), c.code);
        EXPECT_EQ(event->IdPlayer(), player->Id());
        EXPECT_EQ(event->IdTeamPlayer(), "HOM");
        EXPECT_EQ(event->IdGameTime(), "1T");
        ASSERT_EQ(event->EventPropertyCount(), 1);
        EXPECT_EQ(event->GetEventProperty(0)->PropName(), "Incremento");
        EXPECT_EQ(event->GetEventProperty(0)->PropType(), "int");
        EXPECT_EQ(event->GetEventProperty(0)->PropValue(), "1");
        EXPECT_EQ(player->Counter(code), 1);
        EXPECT_EQ(player->Total_Points(), c.points);
        EXPECT_EQ(player->Total_Rebounds(), c.rebounds);
        EXPECT_EQ(player->Score(), c.score);
        EXPECT_EQ(game->Team()->Points(), c.points);
        EXPECT_EQ(quarter->TeamPoints(), c.points);
        EXPECT_EQ(quarter->Team_Partial_Points(), c.points);
        EXPECT_EQ(quarter->Team_Fouls(), c.teamFouls);
        EXPECT_EQ(quarter->Opponents_Fouls(), c.opponentFouls);
        // The test treats a non-zero result as a shot of that many points; only those rows check
        // attempts and percentages. One made shot in one attempt reads "100.0", and one miss reads
        // "0.0".
        const int kind = ShotCodePoints(c.code);
        if (kind) {
            EXPECT_EQ(player->TOT_T(kind), 1);
            EXPECT_EQ(player->PER_T(kind), IsPositiveStatCode(c.code) ? "100.0" : "0.0");
        }

        CreaEventoPlayerIncProp(player, c.code, -1, quarter);
        ASSERT_EQ(game->EventsCount(), events + 2);
        EXPECT_EQ(LastEvent()->PropertyValue("Incremento"), "-1");
        EXPECT_EQ(player->Counter(code), 0);
        EXPECT_EQ(player->Score(), 0);
        EXPECT_EQ(game->Team()->Points(), 0);
        EXPECT_EQ(quarter->TeamPoints(), 0);
        EXPECT_EQ(quarter->Team_Fouls(), 0);
        EXPECT_EQ(quarter->Opponents_Fouls(), 0);
        if (kind) {
            // With no attempts left, the percentage has no text and PERC_T reports -1 rather than
            // 0.
            EXPECT_EQ(player->PER_T(kind), "");
            EXPECT_EQ(player->PERC_T(kind), -1);
        }
    }
}

// None of these requests changes a value: the counter is already 0, the player already on the
// bench and the game not yet played. So none adds an event, and a counter set below zero reads
// back as 0.
TEST_F(StatisticsAgentsTest, RequestsThatChangeNothingRecordNothing) {
    CreaEventoPlayerIncProp(player, "OK_T2", -1, quarter);
    CreaEventoPlayerCambiaStatus(player, sgInBench, quarter);
    CreaEventoPartitaCambiaStatus(spDaSvolgere, quarter);
    EXPECT_EQ(game->EventsCount(), 0);
    EXPECT_EQ(player->Counter(scOK_T2), 0);
    player->SetCounter(scOK_T2, -1);
    EXPECT_EQ(player->Counter(scOK_T2), 0);
    EXPECT_EQ(game->Team()->Points(), 0);
}

TEST_F(StatisticsAgentsTest, AgentErrors) {
    // Runs f and returns the message of the Exception it throws, or an empty string if it throws
    // none.
    const auto message = [](const std::function<void()>& f) {
        try {
            f();
        } catch (const Exception& e) {
            return e.Message();
        }
        return QString();
    };
    EXPECT_EQ(message([&] { CreaEventoPlayerIncProp(player, "OK_T2", 1, nullptr); }),
              "Internal Error: timing not set");
    EXPECT_EQ(message([&] { CreaEventoPlayerIncProp(nullptr, "OK_T2", 1, quarter); }),
              "Internal error: Player not set.");
    TInstantRef<TCNPlayer> loose = CreateCNObject<TCNPlayer>();
    EXPECT_EQ(message([&] { CreaEventoPlayerIncProp(loose.get(), "OK_T2", 1, quarter); }),
              "Internal error: Player without team.");
    EXPECT_EQ(message([&] { CreaEventoPlayerIncProp(player, "OK_T2", 0, quarter); }),
              "Internal error: increment not set");
    EXPECT_EQ(message([&] { CreaEventoPlayerIncProp(player, "", 1, quarter); }),
              "Internal error: Event type Id not set");
    // An unknown code raises EPropertyError rather than a plain message. After every failure
    // above, no event exists and the id sequence is still at 0.
    EXPECT_THROW(CreaEventoPlayerIncProp(player, "NOT_A_CODE", 1, quarter), EPropertyError);
    EXPECT_EQ(game->EventsCount(), 0);
    EXPECT_EQ(game->IdSequence()->NextId(), 0);
}

TEST_F(StatisticsAgentsTest, EventTimeAndIdSequence) {
    quarter->SetTimer(EncodeTime(0, 7, 30, 0));
    game->IdSequence()->SetNextId(2147483647);
    CreaEventoPlayerIncProp(player, "OK_ST", 1, quarter);
    // EventTime counts seconds of play: 150 s is the 02:30 in the description. TimerAsString shows
    // the quarter timer as it was set, 07:30.
    EXPECT_EQ(LastEvent()->EventTime(), 150);
    // The event takes the sequence's next id as it stands, here the largest int. The following
    // event gets 1, so the sequence starts again at 1 instead of overflowing.
    EXPECT_EQ(LastEvent()->Id(), "2147483647");
    EXPECT_EQ(LastEvent()->TimerAsString(), "07:30");
    EXPECT_EQ(LastEvent()->GetDescription(), QStringLiteral("Steal - 1° Quarter 02:30"));
    CreaEventoPlayerIncProp(player, "OK_ST", 1, quarter);
    EXPECT_EQ(LastEvent()->Id(), "1");
    // EventDateTime is the pinned clock set in ModelTest::SetUp.
    EXPECT_EQ(LastEvent()->EventDateTime(), EncodeDateTime(2026, 1, 15, 20, 30, 0, 0));
}

TEST_F(StatisticsAgentsTest, TimerEventsAndClockStartRule) {
    game->SetTimer_active(true); // the own team is not lined up
    EXPECT_FALSE(game->Timer_active());
    PutTeamOnCourt();
    EXPECT_TRUE(game->CanStartTimer());
    game->SetTimer_active(true);
    ASSERT_TRUE(game->Timer_active());
    EXPECT_EQ(LastEvent()->IdTipo(), "TIMER_PARTITA");
    // Bool properties are stored as text, "-1" for true and "0" for false, with the property type
    // "bool".
    EXPECT_EQ(LastEvent()->PropertyValue("TimerAttivo"), "-1");
    EXPECT_EQ(LastEvent()->GetEventProperty(0)->PropType(), "bool");
    game->SetTimer_active(false);
    EXPECT_EQ(LastEvent()->PropertyValue("TimerAttivo"), "0");
}

TEST_F(StatisticsAgentsTest, StatusEventsStoreIdentifiers) {
    // Status events store the previous and the new status by their enumerator names, and the agent
    // also applies the new status to the player or game.
    CreaEventoPlayerCambiaStatus(player, sgInCampo, quarter);
    EXPECT_EQ(LastEvent()->IdTipo(), "STATUS_GIOCATORE");
    EXPECT_EQ(LastEvent()->PropertyValue("StatusPrecedente"), "sgInBench");
    EXPECT_EQ(LastEvent()->PropertyValue("NuovoStatus"), "sgInCampo");
    EXPECT_EQ(player->Status(), sgInCampo);
    CreaEventoPartitaCambiaStatus(spInCorso, quarter);
    EXPECT_EQ(LastEvent()->IdTipo(), "STATUS_PARTITA");
    EXPECT_EQ(LastEvent()->PropertyValue("StatusPrecedente"), "spDaSvolgere");
    EXPECT_EQ(LastEvent()->PropertyValue("NuovoStatus"), "spInCorso");
    EXPECT_EQ(game->Status(), spInCorso);
    // Once the player is on court and the game is in progress, the player may record events.
    EXPECT_TRUE(player->CanRecordEvents());
}

TEST_F(StatisticsAgentsTest, FoulsToExclusionAndBack) {
    PutTeamOnCourt();
    auto court = std::make_unique<FakeCourtFrame>();
    auto bench = std::make_unique<FakeBenchRow>();
    player->SetFrameInCampo(court.get());
    player->SetFrameInBench(bench.get());
    game->SetTimer_active(true);
    ASSERT_TRUE(game->Timer_active());
    // Four personal fouls leave the player on court and the clock running. The fifth, a technical
    // one here, sends the player out and stops the clock, so the limit counts both kinds.
    for (int i = 0; i < 4; ++i)
        CreaEventoPlayerIncProp(player, "KO_PF", 1, quarter);
    EXPECT_EQ(player->Status(), sgInCampo);
    EXPECT_TRUE(game->Timer_active());
    CreaEventoPlayerIncProp(player, "KO_TF", 1, quarter);
    EXPECT_EQ(player->Status(), sgFuoriFouls);
    EXPECT_FALSE(game->Timer_active());
    EXPECT_FALSE(court->visible);
    EXPECT_TRUE(bench->visible);
    // When the player left, the court frame was refreshed with every refresh mode.
    EXPECT_EQ(court->lastModes, AllRefreshModes());
    EXPECT_EQ(quarter->Team_Fouls(), 5);
    // KO_PF, then the status event it caused, then the clock stop
    bool sawStatus = false;
    for (int i = 0; i < game->EventsCount(); ++i)
        if (game->GetEvents(i)->IdTipo() == "STATUS_GIOCATORE" &&
            game->GetEvents(i)->PropertyValue("NuovoStatus") == "sgFuoriFouls")
            sawStatus = true;
    EXPECT_TRUE(sawStatus);
    // Undoing the fifth foul puts the player on the bench, not back on court. It records that
    // change as one more status event and brings team fouls down to 4.
    CreaEventoPlayerIncProp(player, "KO_TF", -1, quarter);
    EXPECT_EQ(player->Status(), sgInBench);
    EXPECT_EQ(LastEvent()->IdTipo(), "STATUS_GIOCATORE");
    EXPECT_EQ(LastEvent()->PropertyValue("NuovoStatus"), "sgInBench");
    EXPECT_EQ(quarter->Team_Fouls(), 4);
    // Detaches the fakes before their unique_ptrs destroy them at the end of the test.
    player->SetFrameInCampo(nullptr);
    player->SetFrameInBench(nullptr);
}

TEST_F(StatisticsAgentsTest, AutoStopOnFoulsAndFoulsDrawn) {
    PutTeamOnCourt();
    game->SetAutoStopTimeOnFouls(true);
    game->SetTimer_active(true);
    CreaEventoPlayerIncProp(player, "OK_FA", 1, quarter);
    // With auto-stop on, a drawn foul stops the clock and adds one opponents' foul to the quarter.
    EXPECT_FALSE(game->Timer_active());
    EXPECT_EQ(quarter->Opponents_Fouls(), 1);
    game->SetTimer_active(true);
    CreaEventoPlayerIncProp(player, "OK_FA", -1, quarter); // an undo stops it too
    EXPECT_FALSE(game->Timer_active());
    EXPECT_EQ(quarter->Opponents_Fouls(), 0);
    // With double team set, the test expects a drawn foul to add nothing to the opponents' fouls.
    game->SetDoubleTeam(true);
    CreaEventoPlayerIncProp(player, "OK_FA", 1, quarter);
    EXPECT_EQ(quarter->Opponents_Fouls(), 0);
}

TEST_F(StatisticsAgentsTest, EvaluationScoresAgainstHandWorkedRules) {
    // SetCounter takes the new value, not an increment: after 1, 2, 3 the counter holds 3, worth 6
    // points.
    for (int i = 0; i < 3; ++i)
        player->SetCounter(scOK_T2, i + 1);
    player->SetCounter(scKO_T1, 1);
    player->SetCounter(scKO_PF, 1);
    EXPECT_EQ(player->Score(), 4); // 6 - 1 - 1
    player->SetCounter(scKO_TF, 2);
    EXPECT_EQ(player->Score(), 4); // technical fouls do not count
    TCNScoring* rules = game->Scoring_Rules();
    // Custom weights: 3 made twos at 5 give 15, the missed free throw stays at -1, and the
    // personal foul counts -3, for a total of 11. The -100 on technical fouls changes nothing.
    rules->SetWeight(scOK_T2, 5);
    rules->SetWeight(scKO_PF, -3);
    rules->SetWeight(scKO_TF, -100);
    // After the weight changes, Score is read only after RecalcScore. Elsewhere in this test,
    // counter changes show up in Score directly.
    player->RecalcScore();
    EXPECT_EQ(player->Score(), 3 * 5 - 1 - 3);
    player->SetCounter(scOK_AST, 2);
    player->SetCounter(scOK_DEF, 1);
    // Assists and defensive rebounds at the default weight of 1 add 2 + 1 to the 11.
    EXPECT_EQ(player->Score(), 11 + 2 + 1);
    TInstantRef<TCNPlayer> loose = CreateCNObject<TCNPlayer>();
    loose->SetCounter(scOK_T3, 2);
    // A player with no team scores 0, while Total_Points still counts 2 threes as 6.
    EXPECT_EQ(loose->Score(), 0);
    EXPECT_EQ(loose->Total_Points(), 6);
}

TEST_F(StatisticsAgentsTest, TeamPointsNeedAQuarterAndTotalsIncludeTeamRebounds) {
    TCNPlayer* second = game->Team()->GetPlayers(1);
    player->SetCounter(scOK_T2, 2);
    player->SetCounter(scKO_T2, 1);
    second->SetCounter(scOK_DEF, 3);
    second->SetCounter(scOK_T1, 1);
    // Team points add up the players' counters: 2 made twos (4) + 1 free throw (1) = 5.
    EXPECT_EQ(game->Team()->Points(), 5);
    // Team rebounds set on the team show in the current quarter.
    game->Team()->SetTot_TeamRebs(2);
    EXPECT_EQ(quarter->Team_TeamRebs(), 2);
    game->Team()->RecalcTotals();
    // After RecalcTotals, total rebounds are 5: 3 defensive by the second player plus 2 team
    // rebounds.
    EXPECT_EQ(game->Team()->Total_Rebounds(), 5);
    EXPECT_EQ(game->Team()->Counter(scOK_T2), 2);
    // Attempts for twos are 2 made + 1 missed = 3, and CAvg_T(2) is 2/3 = 66.7. With no threes
    // attempted, CAvg_T(3) gives an empty text.
    EXPECT_EQ(game->Team()->TOT_T(2), 3);
    EXPECT_EQ(game->Team()->CAvg_T(2), "66.7");
    EXPECT_EQ(game->Team()->CAvg_T(3), "");
    EXPECT_EQ(game->Team()->Score(), player->Score() + second->Score());
    // Without quarters, SetPoints(50) does not override Points, which still sums the counters to
    // 5.
    game->ClearQuarters();
    game->Team()->SetPoints(50);
    EXPECT_EQ(game->Team()->Points(), 5);
}

TEST_F(StatisticsAgentsTest, FailedRecordingLeavesTheGameAsItWas) {
    player->SetCounter(scOK_T2, 1);
    auto board = std::make_unique<FakeScoreboard>();
    game->SetFrameTabellone(board.get());
    // From here on the scoreboard throws when the game refreshes it, partway through recording an
    // event.
    board->failOnAssign = true;
    const int events = game->EventsCount();
    const int nextId = game->IdSequence()->NextId();
    // The failure must roll everything back: no event, no id used, and counters, totals and
    // quarter points as they were.
    EXPECT_THROW(CreaEventoPlayerIncProp(player, "OK_T3", 1, quarter), Exception);
    EXPECT_EQ(game->EventsCount(), events);
    EXPECT_EQ(game->IdSequence()->NextId(), nextId);
    EXPECT_EQ(player->Counter(scOK_T3), 0);
    EXPECT_EQ(player->Total_Points(), 2);
    EXPECT_EQ(player->Score(), 2);
    EXPECT_EQ(game->Team()->Points(), 2);
    EXPECT_EQ(quarter->TeamPoints(), 2);
    // With two points in the quarter, the quarter's text reads "2 (2)".
    EXPECT_EQ(quarter->TextTeamPoints(), "2 (2)");
    // a foul whose scoreboard refresh fails leaves no foul and no status change
    board->failOnAssign = false;
    // Four fouls are set straight on the counter while the scoreboard works, so the failing
    // request is the fifth foul, the one that would change the player's status.
    for (int i = 0; i < 4; ++i)
        player->SetCounter(scKO_PF, i + 1);
    board->failOnAssign = true;
    EXPECT_THROW(CreaEventoPlayerIncProp(player, "KO_PF", 1, quarter), Exception);
    EXPECT_EQ(player->Counter(scKO_PF), 4);
    EXPECT_EQ(player->Status(), sgInBench);
    EXPECT_EQ(game->EventsCount(), events);
    board->failOnAssign = false;
    // Once the scoreboard works again, the same request succeeds: 2 + 3 = 5, and the board was
    // assigned.
    CreaEventoPlayerIncProp(player, "OK_T3", 1, quarter);
    EXPECT_EQ(game->Team()->Points(), 5);
    EXPECT_GT(board->assigned, 0);
}

TEST_F(StatisticsAgentsTest, ShotAgentCancelAndConfirm) {
    int asked = 0;
    bool confirm = false;
    // The factory lambda captures asked and confirm by reference, so each new locator sees the
    // current value of confirm.
    SetShotLocatorFactory([&]() -> std::unique_ptr<ICNShotLocator> {
        return std::make_unique<FakeShotLocator>(confirm, QPoint(1200, 3400), &asked);
    });
    const auto shoot = [&](const char* code, bool made, int points) {
        RecordMapShot(player, quarter, code, made, points);
    };
    // Declined by the locator: it was asked once, and no event, counter or shot is left behind.
    shoot("OK_T2", true, 2);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(game->EventsCount(), 0);
    EXPECT_EQ(player->Counter(scOK_T2), 0);
    EXPECT_EQ(player->ShootingMap()->TiriCount(), 0);
    confirm = true;
    shoot("OK_T2", true, 2);
    shoot("KO_T3", false, 3);
    // Each confirmed shot keeps the coordinates the locator set and the id of the event recorded
    // with it.
    ASSERT_EQ(player->ShootingMap()->TiriCount(), 2);
    TCNShoot* shot = player->ShootingMap()->GetTiri(0);
    EXPECT_EQ(shot->Coords(), QPoint(1200, 3400));
    EXPECT_EQ(shot->IdEvent(), game->GetEvents(0)->Id());
    EXPECT_TRUE(shot->Made());
    EXPECT_EQ(shot->PointsNumber(), 2);
    EXPECT_EQ(shot->Tipo()->Id(), "GENERICO");
    EXPECT_EQ(shot->GetDescription(), game->GetEvents(0)->GetDescription());
    EXPECT_EQ(player->Counter(scOK_T2), 1);
    EXPECT_EQ(player->Counter(scKO_T3), 1);
    // RemoveLastShotOfType matches the code of the recorded event. The three was a miss, so
    // "OK_T3" finds nothing.
    EXPECT_FALSE(player->ShootingMap()->RemoveLastShotOfType("OK_T3"));
    EXPECT_TRUE(player->ShootingMap()->RemoveLastShotOfType("OK_T2"));
    // Removing a shot leaves the events in place. The remaining shot is the miss, linked to the
    // second event.
    ASSERT_EQ(player->ShootingMap()->TiriCount(), 1);
    EXPECT_EQ(player->ShootingMap()->GetTiri(0)->IdEvent(), game->GetEvents(1)->Id());
    SetShotLocatorFactory({});
    // With the factory cleared, the map agent throws and records nothing, so only the two
    // confirmed events remain.
    EXPECT_THROW(shoot("OK_T1", true, 1), Exception);
    EXPECT_EQ(game->EventsCount(), 2);
}

TEST_F(StatisticsAgentsTest, ViewsGoWithTheirModelObjectsOrFirst) {
    // The fakes are made with new and handed to another game; the QPointers show whether they have
    // been deleted.
    QPointer<FakeCourtFrame> court = new FakeCourtFrame;
    QPointer<FakeScoreboard> board = new FakeScoreboard;
    {
        TInstantRef<TCNGame> other = MakeGame(1);
        other->Team()->GetPlayers(0)->SetFrameInCampo(court.data());
        other->SetFrameTabellone(board.data());
        other->RefreshPlayerFrames();
        EXPECT_EQ(court->assigned, 1);
    }
    // Let go, and deleted by the event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(court.isNull());
    EXPECT_TRUE(board.isNull());
    auto bench = std::make_unique<FakeBenchRow>();
    player->SetFrameInBench(bench.get());
    // This destroys the view while the player still points at it. The test expects RefreshFrames
    // to notice and drop the reference.
    bench.reset(); // the view goes first
    player->RefreshFrames({});
    EXPECT_EQ(player->FrameInBench(), nullptr);
}

} // namespace

namespace {

// Has no state of its own; each test builds its own game.
class DerivedValuesTest : public ModelTest {};

TEST_F(DerivedValuesTest, RecomputedBeforeEverySave) {
    QTemporaryDir dir;
    TInstantRef<TCNGame> game = MakeGame(1);
    TCNPlayer* player = game->Team()->GetPlayers(0);
    // counters written straight into the attributes, as a data set would
    player->CounterAttribute(scOK_T2)->SetValue(3);
    player->CounterAttribute(scKO_T2)->SetValue(1);
    player->CounterAttribute(scOK_DEF)->SetValue(2);
    // The save works out the derived values from the counters: Total_Points 6 = 3 made twos × 2,
    // TOT_T2 4 = 3 + 1 missed, PER_T2 75.0 = 3/4.
    game->SaveToFile(dir.filePath("g.cngame"));
    QFile file(dir.filePath("g.cngame"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // The indentation tells the player's elements (ten spaces) from the team's (six), and lines
    // end in CRLF, so a change to either breaks these matches.
    EXPECT_TRUE(bytes.contains("          <Total_Points>6</Total_Points>\r\n"));
    EXPECT_TRUE(bytes.contains("          <PER_T2>75.0</PER_T2>\r\n"));
    EXPECT_TRUE(bytes.contains("          <TOT_T2>4</TOT_T2>\r\n"));
    EXPECT_TRUE(bytes.contains("      <OK_T2>3</OK_T2>\r\n")); // team total
    EXPECT_TRUE(bytes.contains("      <Total_Rebounds>2</Total_Rebounds>\r\n"));
    EXPECT_TRUE(bytes.contains("      <CAvg_T2>75.0</CAvg_T2>\r\n"));
    // IdFileName holds the team label set by MakeGame.
    EXPECT_TRUE(bytes.contains("      <IdFileName>HOM</IdFileName>\r\n"));
}

// A save works out again only the texts whose inputs changed since the last
// one; every kind of change must still reach the file.
TEST_F(DerivedValuesTest, EventTextsStayCurrentFromOneSaveToTheNext) {
    QTemporaryDir dir;
    const QString file = dir.filePath("g.cngame");
    TInstantRef<TCNGame> game = MakeGame(1);
    TCNPlayer* player = game->Team()->GetPlayers(0);
    CreaEventoPlayerIncProp(player, "OK_DEF", 1, game->GetCurrentQuarter());
    CreaEventoPlayerIncProp(player, "OK_AST", 1, game->GetCurrentQuarter());
    TCNEvent* first = game->GetEvents(game->EventsCount() - 2);
    TCNEvent* second = game->GetEvents(game->EventsCount() - 1);
    // The text an event should have: its type's description, " - ", and its time as text.
    const auto expected = [](const TCNEvent* e) {
        return e->Tipo()->GetDescription() + " - " + e->TempoAsString();
    };
    // A qualified call reads the text the base class stores, without whatever TCNEvent's own
    // GetDescription adds.
    const auto stored = [](const TCNEvent* e) { return e->TQVInstantObject::GetDescription(); };
    const auto saved = [&] {
        game->SaveToFile(file);
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    };
    // A first save, so each change below is measured against a save that has already happened.
    saved();
    const struct {
        const char* change;
        std::function<void()> apply;
    } changes[] = {
        {"type text", [&] { game->FindEventType("OK_DEF")->SetDescription("Board"); }},
        {"quarter text", [&] { game->GetCurrentQuarter()->SetDescription("Q1"); }},
        {"event time", [&] { first->SetEventTime(754); }},
        {"event type", [&] { second->SetIdTipo("OK_DEF"); }},
        {"text edited by hand", [&] { first->SetDescription("edited by hand"); }},
        {"quarter of the event", [&] { second->SetIdGameTime("NONE"); }},
        {"time before the start", [&] { second->SetEventTime(-75); }},
        {"time separator of a time before the start",
         [&] {
             TFormatSettings fs = FormatSettings();
             fs.TimeSeparator = u'.';
             SetFormatSettings(fs);
         }},
    };
    // Changes accumulate, each row applying on top of the earlier ones. Both events are checked
    // after every save, including the one the change did not touch.
    for (const auto& row : changes) {
        row.apply();
        const QString text = saved();
        for (const TCNEvent* e : {first, second}) {
            EXPECT_EQ(stored(e), expected(e)) << row.change;
            EXPECT_TRUE(text.contains("<Description>" + expected(e) + "</Description>"))
                << row.change;
        }
    }
    // 754 seconds is 12:34, and the type and quarter were renamed by earlier rows.
    EXPECT_EQ(stored(first), "Board - Q1 12:34");

    // A file carrying a stale text is put right by the next save after loading.
    const QString stale = saved().replace("Board - Q1 12:34", "stale text");
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(stale.toUtf8());
    }
    TInstantRef<TCNGame> loaded = CreateCNObject<TCNGame>();
    // Loading the altered file and saving it again replaces the stale text.
    loaded->LoadFromFile(file);
    loaded->SaveToFile(file);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray again = f.readAll();
    EXPECT_FALSE(again.contains("stale text"));
    EXPECT_TRUE(again.contains("<Description>Board - Q1 12:34</Description>"));
}

// Ids as a file may hold them: a number is found by its value only when
// written as the game writes numbers; the first event of an Id wins.
TEST_F(DerivedValuesTest, EventsAreFoundByTheirIdAsWritten) {
    TInstantRef<TCNGame> game = MakeGame(1);
    ASSERT_EQ(game->EventsCount(), 0);
    // The ids include a duplicate "7", a zero-padded "07", a letter, a ten-digit value and a
    // negative value.
    const char* const ids[] = {"7", "07", "A7", "7", "123456789", "1234567890", "-1"};
    std::vector<TCNEvent*> made;
    for (const char* id : ids) {
        TInstantRef<TCNEvent> event = CreateCNObject<TCNEvent>();
        event->SetId(id);
        made.push_back(event.get());
        game->AddEvent(event.release());
    }
    // Built over the game's events as they are at this point.
    const TCNEventsById events(*game);
    // Of the two events with id "7", the first is returned.
    EXPECT_EQ(events.Find("7"), made[0]);
    EXPECT_EQ(events.Find("07"), made[1]);
    EXPECT_EQ(events.Find("A7"), made[2]);
    EXPECT_EQ(events.Find("123456789"), made[4]);
    EXPECT_EQ(events.Find("1234567890"), made[5]);
    EXPECT_EQ(events.Find("-1"), made[6]);
    // Forms of 7 the game does not write, an id never used and the empty string all find nothing.
    for (const char* missing : {"007", "+7", "8", ""})
        EXPECT_EQ(events.Find(missing), nullptr) << missing;
}

// Saves write the events and shots that stayed as they were from what they
// kept: whatever changed, each save holds exactly what the game holds, the
// text its binary form converts to.
TEST_F(DerivedValuesTest, EverySaveHoldsWhatTheGameHolds) {
    QTemporaryDir dir;
    const QString file = dir.filePath("g.cngame");
    TInstantRef<TCNGame> game = MakeGame(2);
    TCNPlayer* player = game->Team()->GetPlayers(0);
    TCNQuarter* quarter = game->GetCurrentQuarter();
    int asked = 0;
    // This locator always confirms at the same point and counts its calls in asked.
    SetShotLocatorFactory([&]() -> std::unique_ptr<ICNShotLocator> {
        return std::make_unique<FakeShotLocator>(true, QPoint(1200, 3400), &asked);
    });
    // The factory captures asked by reference, so it is cleared when the test body ends, before
    // asked goes away, even if an assertion returns early.
    const TScopeExit noLocator([] { SetShotLocatorFactory({}); });
    const auto shoot = [&](const char* code, bool made, int points) {
        RecordMapShot(player, quarter, code, made, points);
    };
    shoot("OK_T2", true, 2);
    shoot("KO_T3", false, 3);
    CreaEventoPlayerIncProp(player, "OK_DEF", 1, quarter);
    CreaEventoPlayerIncProp(game->Team()->GetPlayers(1), "OK_ST", 1, quarter);

    const auto saved = [&] {
        game->SaveToFile(file);
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const auto held = [&] {
        // The reference: what the game holds, saved in binary form and converted to text.
        TMemoryStream binary(game->SaveToBinaryBytes());
        TMemoryStream text;
        ConvertBinaryToText(binary, text);
        return text.Bytes();
    };
    const struct {
        const char* change;
        std::function<void()> apply;
    } changes[] = {
        {"nothing", [] {}},
        {"a new event", [&] { CreaEventoPlayerIncProp(player, "OK_AST", 1, quarter); }},
        {"an event taken back", [&] { CreaEventoPlayerIncProp(player, "OK_AST", -1, quarter); }},
        {"a new map shot", [&] { shoot("OK_T2", true, 2); }},
        {"a map shot taken back",
         [&] { ASSERT_TRUE(player->ShootingMap()->RemoveLastShotOfType("OK_T2")); }},
        {"a shot moved", [&] { player->ShootingMap()->GetTiri(0)->SetCoords(QPoint(10, 20)); }},
        {"an event's property",
         [&] { game->GetEvents(2)->GetEventProperty(0)->SetPropValue("7"); }},
        {"an event's time", [&] { game->GetEvents(1)->SetEventTime(100); }},
        {"an event type renamed", [&] { game->FindEventType("OK_T2")->SetDescription("Two"); }},
        {"a quarter renamed", [&] { quarter->SetDescription("Q1"); }},
        {"an event removed", [&] { game->RemoveEvent(game->GetEvents(3)); }},
        {"reloaded from its file", [&] { game->LoadFromFile(file); }},
    };
    // Rows accumulate. Each save must match the reference, and saving again must write the same
    // bytes.
    for (const auto& row : changes) {
        row.apply();
        const QByteArray bytes = saved();
        EXPECT_EQ(bytes, held()) << row.change;
        EXPECT_EQ(saved(), bytes) << row.change << ", saved again";
    }
    // Three shots went through the locator: two at the start and the new map shot. The other rows
    // asked nothing.
    EXPECT_EQ(asked, 3);
}

TEST_F(DerivedValuesTest, EventTextsFollowTheirTypeAndQuarterAtSave) {
    QTemporaryDir dir;
    TInstantRef<TCNGame> game = MakeGame(1);
    TCNPlayer* player = game->Team()->GetPlayers(0);
    TCNQuarter* quarter = game->GetCurrentQuarter();
    CreaEventoPlayerIncProp(player, "OK_DEF", 1, quarter);
    CreaEventoPlayerIncProp(player, "OK_AST", 1, quarter);
    TCNEvent* renamed = game->GetEvents(game->EventsCount() - 2);
    TCNEvent* orphan = game->GetEvents(game->EventsCount() - 1);
    renamed->SetEventTime(754);
    game->FindEventType("OK_DEF")->SetDescription("Board");
    quarter->SetDescription("Q1");
    orphan->SetIdTipo("GONE"); // a type the game no longer lists
    const QString orphanText = orphan->TQVInstantObject::GetDescription();
    game->SaveToFile(dir.filePath("g.cngame"));
    EXPECT_EQ(renamed->TQVInstantObject::GetDescription(), "Board - Q1 12:34");
    // An event whose type the game no longer lists keeps the text it had before the save.
    EXPECT_EQ(orphan->TQVInstantObject::GetDescription(), orphanText);
    // The same text an event works out on its own.
    renamed->RicalcolaDescription();
    EXPECT_EQ(renamed->TQVInstantObject::GetDescription(), "Board - Q1 12:34");
}

} // namespace
