/*
 * Tests of the game's readiness check. CheckGameReady writes a message and a context for the first
 * group of checks that fails: game data, one of the teams, players, or the two teams against each
 * other. When not silent, a questionable roster is put to the user through the scripted dialogs,
 * and a No ends the check with EAbort. ReadyGame builds a game that passes, and each test spoils
 * one thing, then compares the message text, the context the check points to and the dialogs
 * shown. The team cases run from a parameter table, and the player rules are also checked through
 * CheckPlayers and CheckValues directly.
 */
#include "../scoring/ModelTestSupport.h"

#include "support/DialogsTesting.h"

namespace {

class GameReadinessTest : public ModelTest {
protected:
    // A game that passes every check: ten own players, as many as called up.
    static TInstantRef<TCNGame> ReadyGame(int ownPlayers = 10, int opponentPlayers = 0) {
        // The own roster size matters: the roster test shows 12 and 8 players raising questions
        // against a requested 10, so any other count here makes a non-silent check ask.
        TInstantRef<TCNGame> game = MakeGame(ownPlayers, opponentPlayers);
        game->SetSeason("2026");
        game->SetCompetition("League");
        game->SetTurn("3");
        game->SetPlace("Arena");
        // Four different colors: equal jersey and number colors fail a team's own check, and equal
        // jersey colors across the teams fail the comparison of the two teams.
        game->Team()->SetJersey_Color(1);
        game->Team()->SetNumber_Color(2);
        game->Opponents()->SetJersey_Color(3);
        game->Opponents()->SetNumber_Color(4);
        return game;
    }

    // Context starts at cxScoring, so a failing check is seen by the value it writes over it.
    struct Result {
        QString Message;
        TContext Context = cxScoring;
    };
    // CheckGameReady reports through its reference arguments; an EAbort passes straight through
    // here, so the tests that expect one call CheckGameReady themselves.
    static Result Check(TCNGame* game, bool silent) {
        Result r;
        game->CheckGameReady(r.Message, r.Context, silent);
        return r;
    }
};

// No answers are scripted, so a question in either mode would show up in Messages.
TEST_F(GameReadinessTest, ReadyGameAsksNothing) {
    TScriptedDialogsScope dialogs;
    TInstantRef<TCNGame> game = ReadyGame();
    for (bool silent : {false, true})
        EXPECT_EQ(Check(game.get(), silent).Message, "");
    EXPECT_TRUE(dialogs->Messages().empty());
}

// A new game has season, competition and turn empty; a place of spaces and a tab counts as blank
// too, giving four lines under one header, each ending in CRLF.
TEST_F(GameReadinessTest, NewGameFailsOnItsBlankFields) {
    TInstantRef<TCNGame> game = CreateCNObject<TCNGame>();
    game->SetPlace(" \t ");
    const Result r = Check(game.get(), true);
    EXPECT_EQ(r.Context, cxGame);
    EXPECT_EQ(r.Message, "Error in game data:\r\n"
                         "Field \"Season\" is required!\r\n"
                         "Field \"Competition\" is required!\r\n"
                         "Field \"Turn/Day\" is required!\r\n"
                         "Field \"Location\" is required!\r\n");
    // One error list entry per failed field, each carrying the game as its object.
    ASSERT_EQ(game->GetErrorList()->Count(), 4);
    EXPECT_EQ(game->GetErrorList()->Objects(0), game.get());
}

TEST_F(GameReadinessTest, GameNumbersAndDate) {
    TInstantRef<TCNGame> game = ReadyGame();
    // Four available players is fewer than the players on court of the ready game, which is the
    // comparison this message reports.
    game->SetNum_Players_Available(4);
    EXPECT_EQ(Check(game.get(), true).Message,
              "Error in game data:\r\nValue of field \"N° of players on court\" cannot be grather "
              "than value of field \"N° of substitues\"!\r\n");

    // Second case on a fresh game: a zero date, zero counts and a negative extra time each add a
    // line, in the order date, quarters, players on court, quarter duration, extra time.
    game = ReadyGame();
    game->SetDate_Time(0);
    game->SetNum_Players(0);
    game->AttributeByName("Regular_quarter_count")->SetAsVariant(Variant(0));
    game->AttributeByName("Regular_Quarter_Duration")->SetAsVariant(Variant(0));
    game->AttributeByName("Extratime_Duration")->SetAsVariant(Variant(-1));
    EXPECT_EQ(Check(game.get(), true).Message,
              "Error in game data:\r\n"
              "Field \"Date-Time\" is required!\r\n"
              "Field \"N° of regular quarters\" must be grather tan zero!\r\n"
              "Field \"N° of players on court\" must be grather tan zero!\r\n"
              "Field \"Duration of Regular quarter\" must be grather tan zero!\r\n"
              "Field \"Extra time duration\" must be grather tan zero!\r\n");

    // The same check in Italian: only the header and the field name change, and a blank season
    // gives one line.
    SetTranslateLanguage(mlItalian);
    game = ReadyGame();
    game->SetSeason("");
    EXPECT_EQ(
        Check(game.get(), true).Message,
        QStringLiteral("Errore nei dati partita:\r\nIl campo \"Stagione\" è obbligatorio!\r\n"));
}

// One row of the team table: Name becomes the test's name suffix, Opponent picks the side Spoil
// damages, and Context and Message are what the check must report.
struct TeamCase {
    const char* Name;
    bool Opponent;
    void (*Spoil)(TCNTeam*);
    TContext Context;
    const char* Message;
};

class TeamDataTest : public GameReadinessTest, public ::testing::WithParamInterface<TeamCase> {};

// The check is not silent here, yet team data errors come back as a message without any dialog.
TEST_P(TeamDataTest, StopsAtTheTeamPage) {
    const TeamCase& c = GetParam();
    TScriptedDialogsScope dialogs;
    TInstantRef<TCNGame> game = ReadyGame();
    c.Spoil(c.Opponent ? game->Opponents() : game->Team());
    const Result r = Check(game.get(), false);
    EXPECT_EQ(r.Context, c.Context);
    EXPECT_EQ(r.Message, QString::fromUtf8(c.Message));
    EXPECT_TRUE(dialogs->Messages().empty());
}

// The own team and the opponent have different headers; the last row spoils two fields and gets
// both lines under one header.
INSTANTIATE_TEST_SUITE_P(
    Table, TeamDataTest,
    ::testing::Values(
        TeamCase{"OwnName", false, [](TCNTeam* team) { team->SetDescription("  "); }, cxOwnTeam,
                 "Error in own team data:\r\nField \"Team name\" is required!\r\n"},
        TeamCase{"OwnLabel", false, [](TCNTeam* team) { team->SetLable(""); }, cxOwnTeam,
                 "Error in own team data:\r\nField \"Team label\" is required!\r\n"},
        TeamCase{"OwnColors", false,
                 [](TCNTeam* team) { team->SetNumber_Color(team->Jersey_Color()); }, cxOwnTeam,
                 "Error in own team data:\r\nFields \"Jersey color\" and \"Jersey Number\" must "
                 "have different values!\r\n"},
        TeamCase{"OpponentName", true, [](TCNTeam* team) { team->SetDescription(""); }, cxOpponent,
                 "Error: incomplete opponent team data:\r\nField \"Team name\" is required!\r\n"},
        TeamCase{"OpponentLabelAndColors", true,
                 [](TCNTeam* team) {
                     team->SetLable("");
                     team->SetNumber_Color(team->Jersey_Color());
                 },
                 cxOpponent,
                 "Error: incomplete opponent team data:\r\nField \"Team label\" is "
                 "required!\r\nFields \"Jersey color\" and \"Jersey Number\" must have different "
                 "values!\r\n"}),
    [](const ::testing::TestParamInfo<TeamCase>& param) { return param.param.Name; });

// "X7" and "x7" clash, so codes are compared ignoring case; players at index 1 and 2 show as Name2
// and Name3. The duplicate number is never asked about, because the code error ends the check
// first.
TEST_F(GameReadinessTest, SameIdStopsWithoutAskingAboutNumbers) {
    TScriptedDialogsScope dialogs;
    TInstantRef<TCNGame> game = ReadyGame();
    TCNTeam* team = game->Team();
    team->GetPlayers(1)->SetId("X7");
    team->GetPlayers(2)->SetId("x7");
    team->GetPlayers(2)->SetNumber(team->GetPlayers(1)->Number());
    const Result r = Check(game.get(), false);
    EXPECT_EQ(r.Context, cxOwnPlayers);
    EXPECT_EQ(r.Message,
              "Error in players data:\r\n\"Name2 Surname2\" and \"Name3 Surname3\" have the same "
              "code\r\n");
    EXPECT_TRUE(dialogs->Messages().empty());
}

// Four players: codes "A" (index 0) and "a" (index 3) clash, and so do the names "Name1 Surname1"
// and "NAME1 surname1", both ignoring case. The code clash is reported first, with the later
// player as its object. Equal numbers for indexes 1 and 2 are only a warning, reported with the
// codes "2" and "3".
TEST_F(GameReadinessTest, CheckPlayersComparesEveryPair) {
    TInstantRef<TCNGame> game = ReadyGame(4);
    TCNTeam* team = game->Team();
    team->GetPlayers(3)->SetId("a");
    team->GetPlayers(0)->SetId("A");
    team->GetPlayers(3)->SetPlayerName("NAME1");
    team->GetPlayers(3)->SetPlayerSurname("surname1");
    team->GetPlayers(2)->SetNumber(team->GetPlayers(1)->Number());
    TStringList errors, warnings;
    team->CheckPlayers(errors, warnings);
    ASSERT_EQ(errors.Count(), 2);
    EXPECT_EQ(errors[0], "\"Name1 Surname1\" and \"NAME1 surname1\" have the same code");
    EXPECT_EQ(errors[1], "Players with code \"A\" and \"A\" have the same name");
    EXPECT_EQ(errors.Objects(0), team->GetPlayers(3));
    ASSERT_EQ(warnings.Count(), 1);
    EXPECT_EQ(warnings[0], "Players with the code \"2\" and \"3\" have the same number");
}

// Player 4 takes player 0's number, a duplicate jersey that is only a warning, reported with the
// codes "1" and "5".
class JerseyWarningTest : public GameReadinessTest {
protected:
    TInstantRef<TCNGame> game = ReadyGame();
    void SetUp() override {
        GameReadinessTest::SetUp();
        game->Team()->GetPlayers(4)->SetNumber(game->Team()->GetPlayers(0)->Number());
    }
};

// Yes lets the check go on; naming the opponents "home" makes the later comparison of the two
// teams fail, which proves it still ran.
TEST_F(JerseyWarningTest, YesGoesOnToTheNextChecks) {
    TScriptedDialogsScope dialogs;
    dialogs->PressButton(mbYes);
    game->Opponents()->SetDescription("home"); // the next check must still run
    const Result r = Check(game.get(), false);
    ASSERT_EQ(dialogs->Messages().size(), 1u);
    const TMessageDialogRequest& asked = dialogs->Messages()[0];
    EXPECT_EQ(asked.Text, "Error in players data:\r\nPlayers with the code \"1\" and \"5\" have "
                          "the same number\r\n Go on?");
    EXPECT_EQ(asked.DlgType, mtWarning);
    EXPECT_EQ(asked.Buttons, (TMsgDlgButtons{mbYes, mbNo}));
    EXPECT_EQ(r.Context, cxOpponent);
    EXPECT_EQ(r.Message,
              "Error in game data non compatibiles\r\nThe names of the two teams must be "
              "different!\r\n");
}

// No throws EAbort; AllAnswered confirms the scripted No was used up by the single question.
TEST_F(JerseyWarningTest, NoCancelsSilently) {
    TScriptedDialogsScope dialogs;
    dialogs->PressButton(mbNo);
    QString message;
    TContext context = cxGame;
    EXPECT_THROW(game->CheckGameReady(message, context, false), EAbort);
    EXPECT_TRUE(dialogs->AllAnswered());
}

// Silent skips the warning question, and the duplicate number alone does not stop the game.
TEST_F(JerseyWarningTest, SilentAsksNothingAndIsReady) {
    TScriptedDialogsScope dialogs;
    EXPECT_EQ(Check(game.get(), true).Message, "");
    EXPECT_TRUE(dialogs->Messages().empty());
}

// Twelve and eight are both off the requested ten. Each count runs three ways: Yes returns ready,
// No aborts after the context was set to cxOwnPlayers, and silent asks nothing. Each dialog scope
// sits in a block so its script ends before the next starts.
TEST_F(GameReadinessTest, RosterSizeIsAskedOnlyWhenNotSilent) {
    struct Case {
        int Players;
        const char* Text;
    };
    for (const Case& c :
         {Case{12, "The number of the players (12) of the team \"Home\" exceeds the maximum "
                   "requested (10) Go on?"},
          Case{8, "The number of the players (8) of the team \"Home\" does not reach the minimum "
                  "requested (10) Go on?"}}) {
        SCOPED_TRACE(c.Players);
        TInstantRef<TCNGame> game = ReadyGame(c.Players);
        {
            TScriptedDialogsScope dialogs;
            dialogs->PressButton(mbYes);
            EXPECT_EQ(Check(game.get(), false).Message, "");
            ASSERT_EQ(dialogs->Messages().size(), 1u);
            EXPECT_EQ(dialogs->Messages()[0].Text, c.Text);
        }
        {
            TScriptedDialogsScope dialogs;
            dialogs->PressButton(mbNo);
            QString message;
            TContext context = cxGame;
            EXPECT_THROW(game->CheckGameReady(message, context, false), EAbort);
            EXPECT_EQ(context, cxOwnPlayers);
        }
        TScriptedDialogsScope dialogs;
        EXPECT_EQ(Check(game.get(), true).Message, "");
        EXPECT_TRUE(dialogs->Messages().empty());
    }
}

// Ten players a side; giving opponent player 3 the code "1" makes it clash with player 0. The
// opponents' roster is ignored until SetDoubleTeam, and is then reported under cxOppPlayers.
TEST_F(GameReadinessTest, OpponentRosterIsCheckedOnlyInADoubleTeamGame) {
    TInstantRef<TCNGame> game = ReadyGame(10, 10);
    game->Opponents()->GetPlayers(3)->SetId("1");
    EXPECT_EQ(Check(game.get(), true).Message, "");
    game->SetDoubleTeam(true);
    const Result r = Check(game.get(), true);
    EXPECT_EQ(r.Context, cxOppPlayers);
    EXPECT_EQ(r.Message,
              "Error in players data:\r\n\"Name1 Surname1\" and \"Name4 Surname4\" have the same "
              "code\r\n");
}

// "Lions" and "lions" clash, so team names are compared ignoring case; afterwards, equal jerseys
// and a matching label give two lines in one message.
TEST_F(GameReadinessTest, TeamsMustBeTellableApart) {
    TInstantRef<TCNGame> game = ReadyGame();
    game->Team()->SetDescription("Lions");
    game->Opponents()->SetDescription("lions");
    Result r = Check(game.get(), true);
    EXPECT_EQ(r.Context, cxOpponent);
    EXPECT_EQ(r.Message, "Error in game data non compatibiles\r\nThe names of the two teams must "
                         "be different!\r\n");
    game->Opponents()->SetDescription("Tigers");
    game->Opponents()->SetJersey_Color(game->Team()->Jersey_Color());
    game->Opponents()->SetLable("hom");
    r = Check(game.get(), true);
    EXPECT_EQ(r.Message, "Error in game data non compatibiles\r\nThe colors of the jerseys of "
                         "the two teams must be different!\r\nThe labels of the two teams must "
                         "be different!\r\n");
}

// Each case spoils one field of a player that passes, and must give exactly one error whose object
// is that player. A number of -1 counts as missing, while 0 is a valid jersey.
TEST_F(GameReadinessTest, PlayerFieldChecks) {
    struct Case {
        void (*Spoil)(TCNPlayer*);
        const char* Message;
    };
    const Case cases[] = {
        {[](TCNPlayer* p) { p->SetId(""); }, "Field \"Id\" is required!"},
        {[](TCNPlayer* p) { p->SetNumber(-1); }, "Field \"Jersey Number\" is required!"},
        {[](TCNPlayer* p) { p->SetPlayerSurname(""); }, "Field \"Player surname\" is required!"},
        {[](TCNPlayer* p) { p->SetPlayerName(""); }, "Field \"Player name\" is required!"},
    };
    for (const Case& c : cases) {
        TInstantRef<TCNGame> game = ReadyGame(1);
        TCNPlayer* player = game->Team()->GetPlayers(0);
        TStringList errors;
        player->CheckValues(errors);
        EXPECT_EQ(errors.Count(), 0);
        c.Spoil(player);
        player->CheckValues(errors);
        ASSERT_EQ(errors.Count(), 1);
        EXPECT_EQ(errors[0], c.Message);
        EXPECT_EQ(errors.Objects(0), player);
    }
    TInstantRef<TCNGame> game = ReadyGame(1);
    game->Team()->GetPlayers(0)->SetNumber(0);
    TStringList errors;
    game->Team()->GetPlayers(0)->CheckValues(errors);
    EXPECT_EQ(errors.Count(), 0) << "number 0 is a jersey";
}

} // namespace
