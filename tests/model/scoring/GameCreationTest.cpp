/*
 * Checks what a fresh game, team, player and event hold, and how game queries behave: the default
 * quarter, the standard type tables, rule defaults, id and description rules, roster queries,
 * stamped time-outs, fouls and team rebounds, and which settings rebuild the quarters. Both
 * fixtures take everything from ModelTest; MakeGame supplies the games that need players.
 */
#include "ModelTestSupport.h"

namespace {

class GameCreationTest : public ModelTest {};

// A new game has one quarter, "1T", of 10 minutes, so 600 seconds remain. It has 19 event types,
// one throw type and the default rule values checked below.
TEST_F(GameCreationTest, NewGameHasOneQuarterAndStandardTypes) {
    TInstantRef<TCNGame> game = CreateCNObject<TCNGame>();
    ASSERT_EQ(game->QuartersCount(), 1);
    TCNQuarter* q = game->GetQuarters(0);
    EXPECT_EQ(q->Id(), "1T");
    EXPECT_EQ(q->GetDescription(), QStringLiteral("1° Quarter"));
    EXPECT_EQ(q->Durata_minuti(), 10);
    EXPECT_EQ(q->TempoMancanteInSecondi(), 600);
    EXPECT_FALSE(q->Extratime());
    EXPECT_EQ(game->EventTypeCount(), 19);
    EXPECT_EQ(game->GetEventType(0)->Id(), "OK_T1");
    EXPECT_EQ(game->GetEventType(18)->Id(), "TIMER_PARTITA");
    ASSERT_EQ(game->ThrowTypeCount(), 1);
    EXPECT_EQ(game->GetThrowType(0)->Id(), "GENERICO");
    EXPECT_EQ(game->GetThrowType(0)->GetDescription(), "Shoot");
    EXPECT_EQ(game->Bonus_Fouls(), 10);
    EXPECT_EQ(game->Fouls_for_expulsion(), 5);
    EXPECT_EQ(game->Regular_quarter_count(), 4);
    EXPECT_EQ(game->Extratime_Duration(), 5);
    EXPECT_EQ(game->Num_Players(), 5);
    EXPECT_EQ(game->Num_Players_Available(), 10);
    EXPECT_TRUE(game->UseShootingMap());
    EXPECT_FALSE(game->UseShootingMap_Opponents());
    EXPECT_EQ(game->ShootingMapType(), "STD");
    EXPECT_EQ(game->Status(), spDaSvolgere);
    EXPECT_EQ(game->Date_Time(), EncodeDateTime(2026, 1, 15, 20, 30, 0, 0));
    EXPECT_EQ(game->DateTimeStr(), "15/01/2026 20:30");
    EXPECT_EQ(game->Scoring_Rules()->Weight(scOK_T3), 3);
    EXPECT_EQ(game->Scoring_Rules()->Weight(scKO_TF), -1);
    EXPECT_EQ(game->Scoring_Rules()->Weight(scOK_AST), 1);
}

// Type texts are fixed when created: after the switch to English they stay Italian until
// CreateEventTypes rebuilds them. Rebuilding replaces the types rather than adding to them, so the
// count stays 19.
TEST_F(GameCreationTest, StandardTypesFollowTheLanguage) {
    SetTranslateLanguage(mlItalian);
    TInstantRef<TCNGame> game = CreateCNObject<TCNGame>();
    EXPECT_EQ(game->FindEventType("OK_T2")->GetDescription(), "Canestro da 2");
    EXPECT_EQ(game->GetQuarters(0)->GetDescription(), QStringLiteral("1° Tempo"));
    SetTranslateLanguage(mlEnglish);
    game->CreateEventTypes();
    EXPECT_EQ(game->FindEventType("OK_T2")->GetDescription(), "Field goal");
    EXPECT_EQ(game->EventTypeCount(), 19);
}

// TOT_T(1) reads 0 even though the attribute's metadata default is "-1". Sex is upper-cased, and
// an invalid "X" leaves the previous "F", which also selects the no-image file.
TEST_F(GameCreationTest, NewPlayerCreationValues) {
    TInstantRef<TCNPlayer> player = CreateCNObject<TCNPlayer>();
    EXPECT_EQ(player->TOT_T(1), 0);
    EXPECT_EQ(player->AttributeByName("TOT_T1")->Metadata()->DefaultValue, "-1");
    EXPECT_EQ(player->Status(), sgInBench);
    EXPECT_EQ(player->PictureNoImage(), "X-NoImage.svg");
    player->SetSex("f");
    EXPECT_EQ(player->Sex(), "F");
    player->SetSex("X");
    EXPECT_EQ(player->Sex(), "F");
    EXPECT_EQ(player->GetNoImageFileName(), "F-NoImage.svg");
}

// The description joins season, competition and turn with '-'. Id upper-cases the parts and turns
// spaces into '_', but keeps '/'; IdFileName also turns '/' into '_'.
TEST_F(GameCreationTest, GameIdAndDescription) {
    TInstantRef<TCNGame> game = CreateCNObject<TCNGame>();
    game->SetSeason("2024 25");
    game->SetCompetition("Serie B");
    game->SetTurn("3");
    EXPECT_EQ(game->GetDescription(), "2024 25-Serie B-3");
    EXPECT_EQ(game->Id(), "2024_25-SERIE_B-3");
    game->SetSeason("2024/25");
    game->SetCompetition("League");
    EXPECT_EQ(game->Id(), "2024/25-LEAGUE-3");
    EXPECT_EQ(game->IdFileName(), "2024_25-LEAGUE-3");
}

// Lable is trimmed, while Id keeps the spaces and upper-cases to " AB ". With no players the next
// id is "1"; with ids 7, A and 12 it is 13, one past the largest number, and "A" plays no part.
// Team sex accepts "X", and the invalid "Q" leaves it.
TEST_F(GameCreationTest, TeamLableAndIds) {
    TInstantRef<TCNTeam> team = CreateCNObject<TCNTeam>();
    team->SetLable(" ab ");
    EXPECT_EQ(team->Lable(), "ab");
    EXPECT_EQ(team->Id(), " AB ");
    EXPECT_EQ(team->GetNextPlayerId(), "1");
    for (const char* id : {"7", "A", "12"}) {
        TInstantRef<TCNPlayer> p = CreateCNObject<TCNPlayer>();
        p->SetId(id);
        team->AddPlayer(p.get());
        p.release();
    }
    EXPECT_EQ(team->GetNextPlayerId(), "13");
    team->SetSex("x");
    EXPECT_EQ(team->Sex(), "X");
    team->SetSex("Q");
    EXPECT_EQ(team->Sex(), "X");
}

// The name is trimmed and joined to the surname, and a nickname is added in parentheses. Shot
// points are normalised to 0..10000: 5000 in a 401 by 301 rectangle gives (200, 150), and the
// corner (401, 301) gives (10000, 10000).
TEST_F(GameCreationTest, PlayerDescriptionAndShotCoordinates) {
    TInstantRef<TCNPlayer> player = CreateCNObject<TCNPlayer>();
    player->SetPlayerName("  Luca ");
    player->SetPlayerSurname("Rossi");
    EXPECT_EQ(player->GetDescription(), "Luca Rossi");
    player->SetPlayerNickname("Il Capo");
    EXPECT_EQ(player->GetDescription(), "Luca Rossi (Il Capo)");
    EXPECT_EQ(TCNShoot::NormalizedToRect({5000, 5000}, {0, 0, 401, 301}), QPoint(200, 150));
    EXPECT_EQ(TCNShoot::RectToNormalized({401, 301}, {0, 0, 401, 301}), QPoint(10000, 10000));
}

// "NOPE" matches neither team, so the event has no player and empty team and player texts.
// AddEvent gives the first event id "0", the description is still built from the type and quarter,
// and an unknown type makes Tipo throw.
TEST_F(GameCreationTest, EventWithoutMatchingTeamHasNoPlayer) {
    TInstantRef<TCNGame> game = MakeGame(2);
    TInstantRef<TCNEvent> event = CreateCNObject<TCNEvent>();
    event->SetIdTipo("OK_T2");
    event->SetIdTeamPlayer("NOPE");
    event->SetIdPlayer("1");
    TCNEvent* e = event.get();
    game->GetCurrentQuarter()->AddEvent(e);
    event.release();
    EXPECT_EQ(e->Id(), "0");
    EXPECT_EQ(e->Player(), nullptr);
    EXPECT_EQ(e->TeamAsString(), "");
    EXPECT_EQ(e->PlayerAsString(), "");
    EXPECT_EQ(e->GetDescription(), QStringLiteral("Field goal - 1° Quarter 00:00"));
    e->SetIdTipo("UNKNOWN");
    EXPECT_THROW(e->Tipo(), Exception);
}

} // namespace

namespace {

class GameQueriesTest : public ModelTest {};

// Only the first team uses the shooting map, and a team without a game never does. GetMaxAttempts
// is the largest made-plus-missed count: player 1 has 2 + 3 = 5 threes against player 2's 4 free
// throws. After player 2 takes id "1", player 0's check throws with the other player's name.
TEST_F(GameQueriesTest, RosterAndQuarterQueries) {
    TInstantRef<TCNGame> game = MakeGame(3, 2);
    TCNTeam* team = game->Team();
    EXPECT_TRUE(team->IsOwnTeam());
    EXPECT_FALSE(game->Opponents()->IsOwnTeam());
    EXPECT_TRUE(team->UsesShootingMap());
    EXPECT_FALSE(game->Opponents()->UsesShootingMap());
    TInstantRef<TCNTeam> loose = CreateCNObject<TCNTeam>();
    EXPECT_FALSE(loose->UsesShootingMap());
    EXPECT_EQ(team->GetMaxAttempts(), 0);
    team->GetPlayers(1)->SetCounter(scOK_T3, 2);
    team->GetPlayers(1)->SetCounter(scKO_T3, 3);
    team->GetPlayers(2)->SetCounter(scKO_T1, 4);
    EXPECT_EQ(team->GetMaxAttempts(), 5);
    EXPECT_EQ(TCNTeam::ComparePlayersByNumber(team->GetPlayers(1), team->GetPlayers(0)), 1);
    EXPECT_EQ(TCNTeam::ComparePlayersByNumber(team->GetPlayers(0), team->GetPlayers(1)), -1);
    EXPECT_EQ(TCNTeam::ComparePlayersByNumber(team->GetPlayers(0), team->GetPlayers(0)), 0);
    EXPECT_NO_THROW(team->GetPlayers(0)->CheckUniqueId());
    team->GetPlayers(2)->SetId("1");
    try {
        team->GetPlayers(0)->CheckUniqueId();
        ADD_FAILURE();
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), "Already exists 1 as \"Name3 Surname3\"");
    }
    // For the own team, quarter index 1 reads 6 points, while index 2 and the opponents' index 0
    // are null.
    EXPECT_EQ(game->GetQuarterPoints(true, 1).AsInteger(), 6);
    EXPECT_TRUE(game->GetQuarterPoints(true, 2).IsNull());
    EXPECT_TRUE(game->GetQuarterPoints(false, 0).IsNull());
    EXPECT_EQ(team->GetPlayers(0)->GetGame(), game.get());
    EXPECT_EQ(loose->Game(), nullptr);
    EXPECT_EQ(TCNGame::StatusName(spInCorso), "spInCorso");
    EXPECT_EQ(TCNPlayer::StatusName(sgInBench), "sgInBench");
    EXPECT_EQ(team->GetPlayers(0)->StatusStr(), "Substitutes");
    // binding by name reaches the published properties
    EXPECT_EQ(GetInstantPropValue(*team->GetPlayers(1), "Total_Points").AsInteger(), 6);
    // Setting by name reaches the counter behind OK_AST, as Counter(scOK_AST) then shows.
    SetInstantPropValue(*team->GetPlayers(1), "OK_AST", Variant(2));
    EXPECT_EQ(team->GetPlayers(1)->Counter(scOK_AST), 2);
    EXPECT_FALSE(HasInstantProperty(*team->GetPlayers(1), "NoSuch"));
    EXPECT_EQ(GetInstantPropValue(*game, "DateTimeStr").AsString(), "15/01/2026 20:30");
}

// The time-out stamp uses the current quarter's text and timer, 04:31 in the second quarter, and
// its id is the upper-cased description. AddFoulNow leaves Tot_Fouls at 0. A team rebound counts
// on both the team and the quarter's Opponents_TeamRebs, and removing it lowers both.
TEST_F(GameQueriesTest, TimeOutsFoulsAndTeamReboundsAreStamped) {
    TInstantRef<TCNGame> game = MakeGame(1);
    game->NewQuarter();
    game->GetCurrentQuarter()->SetTimer(EncodeTime(0, 4, 31, 0));
    TCNTeam* team = game->Opponents();
    const int index = team->AddTimeOutNow();
    EXPECT_EQ(team->GeTCNTimeOuts(index)->GetDescription(), QStringLiteral("2° Quarter - 04:31"));
    EXPECT_EQ(team->GeTCNTimeOuts(index)->Id(), QStringLiteral("2° QUARTER - 04:31"));
    EXPECT_EQ(team->GeTCNTimeOuts(index)->Quarter_Num(), 2);
    team->AddFoulNow();
    EXPECT_EQ(team->Tot_Fouls(), 0);
    TCNTeamReb* reb = team->GeTCNTeamRebs(team->AddTeamRebNow());
    EXPECT_EQ(team->Tot_TeamRebs(), 1);
    EXPECT_EQ(game->GetCurrentQuarter()->Opponents_TeamRebs(), 1);
    team->RemoveTeamReb(reb);
    EXPECT_EQ(team->Tot_TeamRebs(), 0);
    EXPECT_EQ(game->GetCurrentQuarter()->Opponents_TeamRebs(), 0);
    SetTranslateLanguage(mlItalian);
    team->AddTimeOutNow();
    EXPECT_EQ(team->GeTCNTimeOuts(1)->GetDescription(), QStringLiteral("2° Quarter - 04:31"))
        << "the quarter keeps the text it was given";
}

// Before the start, changing the quarter length rebuilds the quarter: 12 minutes give 720 seconds,
// and a 30-minute timer still reads 720. Once the game is under way the change to 8 is ignored.
// With two regular quarters, the third is the extra time "1S" of 5 minutes.
TEST_F(GameQueriesTest, SettingsRebuildQuartersOnlyBeforeTheStart) {
    TInstantRef<TCNGame> game = CreateCNObject<TCNGame>();
    game->SetRegular_Quarter_Duration(12);
    ASSERT_EQ(game->QuartersCount(), 1);
    EXPECT_EQ(game->GetQuarters(0)->TempoMancanteInSecondi(), 720);
    game->GetQuarters(0)->SetTimer(EncodeTime(0, 30, 0, 0));
    EXPECT_EQ(game->GetQuarters(0)->TempoMancanteInSecondi(), 720); // never above the length
    game->SetStatus(spInCorso);
    game->SetRegular_Quarter_Duration(8);
    EXPECT_EQ(game->Regular_Quarter_Duration(), 12);
    game->SetRegular_quarter_count(2);
    game->NewQuarter();
    game->NewQuarter();
    EXPECT_EQ(game->GetQuarters(1)->Id(), "2T");
    EXPECT_EQ(game->GetQuarters(2)->Id(), "1S");
    EXPECT_EQ(game->GetQuarters(2)->GetDescription(), QStringLiteral("1° Extra-time"));
    EXPECT_EQ(game->GetQuarters(2)->Durata_minuti(), 5);
}

} // namespace
