// The scoreboard on the offscreen platform: what it shows for the model's
// state, the control desk's enabling rules and commands, and counting by mouse
// with real Qt event sequences. Questions are answered by the scripted dialogs.

#include "ui/court/FMappaTiro.h"
#include "ui/court/FTabellone.h"

#include "controls/FQVInputValue.h"
#include "controls/QVXCtrls.h"
#include "foundation/QVMultiLanguage.h"
#include "model/CNConsts.h"
#include "model/CNEventi.h"
#include "model/MScoring.h"
#include "platform/gui/Themes.h"
#include "platform/os/Folders.h"
#include "platform/rtl/Guards.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/StdCtrls.h"

#include "support/DialogsTesting.h"
#include "support/GameBuilder.h"
#include "support/MouseInput.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>

#include <memory>
#include <vector>

namespace {

// TDateTime counts days, so seconds are days × 86400. For example, 0.5 day gives 43200. Rounding
// to whole seconds absorbs floating error, so sums of playing times compare exactly.
qint64 Secs(TDateTime value) {
    return qRound64(value * 86400.0);
}

// Mouse events as Qt delivers them to the box under the pointer (a release
// goes to the widget that got the press, wherever the pointer is).
void Send(QWidget* box, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons buttons,
          Qt::KeyboardModifiers modifiers = Qt::NoModifier, QPoint at = {-1, -1}) {
    // The point (-1, -1) stands for the middle of the box. An explicit point may lie outside the
    // box, as with a release after the pointer has moved away.
    if (at == QPoint(-1, -1))
        at = box->rect().center();
    // The position is given both local to the box and mapped to global, so handlers that read
    // either one see the same pointer.
    QMouseEvent event(type, QPointF(at), box->mapToGlobal(QPointF(at)), button, buttons, modifiers);
    // sendEvent delivers at once, so the board has handled the event and changed the model by the
    // time Send returns.
    QApplication::sendEvent(box, &event);
}
QColor FontColorOf(const QWidget* box) {
    return box->palette().color(QPalette::WindowText);
}
// The dots of a black box are lit in the designed colour's hue and stand out
// from the black at 8:1 at least, so that they read at a glance.
::testing::AssertionResult LitIn(const QColor& drawn, const QColor& designed) {
    // Contrast is measured against black, the boxes' background. The hue must match the designed
    // colour exactly, so a dimmed or brightened shade of the same hue passes as long as it stays
    // at 8:1 or more.
    const double contrast = ContrastRatio(drawn, Qt::black);
    // Both rules must hold. The failure message gives the drawn colour with its hue and contrast,
    // beside the designed colour.
    if (drawn.hslHue() != designed.hslHue() || contrast < 8.0)
        return ::testing::AssertionFailure()
               << drawn.name().toStdString() << " (hue " << drawn.hslHue() << ", contrast "
               << contrast << ") for " << designed.name().toStdString();
    return ::testing::AssertionSuccess();
}

// The box colour is the palette's Window role, while the digits use WindowText.
QColor BackgroundOf(const QWidget* box) {
    return box->palette().color(QPalette::Window);
}

// Each test gets a fresh single-team game and a scoreboard on it, built in SetUp. The board is a
// child of host, so replacing or resetting host frees the board too.
class TabelloneTest : public ::testing::Test {
public:
    // Answers queued here are taken by message dialogs and scripted forms in order. Messages()
    // keeps every question asked for the life of the test, including across reopens.
    TScriptedDialogsScope dialogs;
    // The game is built as a field initialiser, so it exists before SetUp opens the board on it.
    TInstantRef<TCNGame> game = MakeGame(false);
    std::unique_ptr<QWidget> host = std::make_unique<QWidget>();
    // This is a raw pointer into host's children. It is only valid until host is replaced or
    // reset.
    TfmTabellone* board = nullptr;

    // English captions let tests compare literal texts. The 11-pixel host font is the base that
    // the font tests scale from, and the frozen clock keeps event stamps stable.
    void SetUp() override {
        SetTranslateLanguage(mlEnglish);
        QFont font(QStringLiteral("Verdana"));
        font.setPixelSize(11);
        host->setFont(font);
        SetClock([] { return EncodeDateTime(2026, 1, 15, 20, 30, 0, 0); });
        // Opening comes after the font is set, so the new board, a child of host, inherits that
        // font.
        Open();
    }
    void TearDown() override {
        // The board is unregistered from the game before host is reset and frees it. The real
        // clock is then put back for later tests.
        if (game)
            game->SetFrameTabellone(nullptr);
        host.reset();
        SetClock({});
    }

    // A game of 5 own players (6 with a substitute) and, double-team, 5
    // opponents; everyone on court, so the clock may start.
    static TInstantRef<TCNGame> MakeGame(bool doubleTeam, int ownPlayers = 5) {
        TInstantRef<TCNGame> made = CreateCNObject<TCNGame>();
        made->SetDoubleTeam(doubleTeam);
        made->Team()->SetLable(QStringLiteral("HOM"));
        made->Team()->SetDescription(QStringLiteral("Home"));
        made->Team()->SetJersey_Color(clNavy);
        made->Team()->SetNumber_Color(clWhite);
        made->Opponents()->SetLable(QStringLiteral("AWY"));
        made->Opponents()->SetDescription(QStringLiteral("Away"));
        made->Opponents()->SetJersey_Color(clRed);
        made->Opponents()->SetNumber_Color(clYellow);
        AddPlayers(made->Team(), ownPlayers);
        if (doubleTeam)
            AddPlayers(made->Opponents(), 5);
        // In a single-team game the opponents have no players, so the inner loop does nothing for
        // them.
        for (TCNTeam* team : {made->Team(), made->Opponents()})
            for (int i = 0; i < team->PlayersCount() && i < 5; ++i)
                CreaEventoPlayerCambiaStatus(team->GetPlayers(i), sgInCampo,
                                             made->GetCurrentQuarter());
        return made;
    }
    // Player i gets the team label plus i as code (HOM1, HOM2, …) and jersey number i + 3, so the
    // first player wears 4.
    static void AddPlayers(TCNTeam* team, int count) {
        for (int i = 1; i <= count; ++i)
            AddTestPlayer(team, team->Lable() + QString::number(i), QStringLiteral("Name%1").arg(i),
                          QStringLiteral("Surname%1").arg(i), i + 3);
    }

    // A new scoreboard on game, registered as the model does it.
    void Open() {
        // The order matters: register the board with the game, then build its looks, fill its
        // values and set its actions' enabling, so every test starts from a board that fully
        // reflects the game.
        board = TfmTabellone::CreateForPartita(host.get(), game.get());
        game->SetFrameTabellone(board);
        board->UpdateGUI();
        game->RefreshScoreboard();
        board->UpdateActions();
    }
    void Reopen(TInstantRef<TCNGame> other) {
        // The old board is unregistered before the assignment below destroys the old host and,
        // with it, that board.
        game->SetFrameTabellone(nullptr);
        // The old host takes its scoreboard with it.
        QFont font = host->font();
        host = std::make_unique<QWidget>();
        host->setFont(font);
        // The fixture takes ownership of the new game; the old one is released here.
        game = std::move(other);
        Open();
    }

    TCNQuarter* Current() const { return game->GetCurrentQuarter(); }
    // This is the remaining time of the current quarter in seconds. For example, a fresh
    // ten-minute quarter gives 600.
    int ClockSecs() const { return Current()->TempoMancanteInSecondi(); }
    // All players of both teams are summed in whole seconds. The clock tests use this to see how
    // corrections move the playing time of the players on court.
    qint64 PlayedSecs() const {
        qint64 total = 0;
        for (const TCNTeam* team : {game->Team(), game->Opponents()})
            for (int i = 0; i < team->PlayersCount(); ++i)
                total += Secs(team->GetPlayers(i)->Played_Time());
        return total;
    }
    // Runs the clock of the current quarter down to 0:00 and stops it.
    void PlayQuarterOut(int teamPoints, int opponentPoints) {
        // The zero step comes first, as in every test that moves the clock, before any real step.
        game->AdvanceClock(0);
        game->Team()->SetPoints(teamPoints);
        SetOpponentsPoints(opponentPoints);
        // The clock is advanced by minus the time left, so it reaches exactly 0:00. For example,
        // with 600 s left it advances by -600.
        game->AdvanceClock(-Current()->TempoMancanteInSecondi());
        game->SetTimer_active(false);
        // The clock is stopped and the actions refreshed, so Next is judged on a finished, stopped
        // quarter.
        board->UpdateActions();
    }
    void SetOpponentsPoints(int points) {
        // In a single-team game the opponents' points are counted directly.
        game->Opponents()->SetPoints(points);
    }
    // Every quarter after the first is ended before it is played. Scores grow by quarters of the
    // final values. For example, 70 gives 17, 35, 52 and 70 after the four quarters, so with four
    // regular quarters the last one ends at the given score.
    void PlayRegularGame(int teamPoints, int opponentPoints) {
        for (int q = 0; q < game->Regular_quarter_count(); ++q) {
            if (q > 0) {
                game->EndQuarter();
            }
            PlayQuarterOut(teamPoints * (q + 1) / 4, opponentPoints * (q + 1) / 4);
        }
    }
    // Each matching event adds the comparison's bool, 1 or 0, to the count.
    int EventsOfType(const QString& type) const {
        int count = 0;
        for (int i = 0; i < game->EventsCount(); ++i)
            count += game->GetEvents(i)->IdTipo() == type;
        return count;
    }
};

// ---------------------------------------------------------------------------
// What it shows

TEST_F(TabelloneTest, AGameWithoutQuartersShowsAnEmptyBoard) {
    // After the quarters are cleared the scoreboard is refreshed by hand, so what it shows comes
    // from a game with no quarter at all.
    game->ClearQuarters();
    game->RefreshScoreboard();
    EXPECT_EQ(board->stTimer->Caption(), "00:00");
    for (TStaticText* box : {board->stSquadraPoints, board->stOpponentsPoints,
                             board->stFoulsSquadra, board->stFoulsOpponents})
        EXPECT_EQ(box->Caption(), "0") << box->objectName().toStdString();
    EXPECT_EQ(board->stSquadraLable->Caption(), "");
    EXPECT_EQ(board->stOpponentsLable->Caption(), "");
    // The labels are empty, but their hints fall back to the generic names and the label box to
    // blue with white text.
    EXPECT_EQ(board->stSquadraLable->Hint(), "Team");
    EXPECT_EQ(board->stOpponentsLable->Hint(), "Opponent");
    EXPECT_EQ(board->stSquadraLable->Color(), clBlue);
    EXPECT_EQ(FontColorOf(board->stSquadraLable), QColor(Qt::white));
    EXPECT_EQ(board->stFoulsOpponents->Color(), clBlack);
    EXPECT_EQ(board->lbTOSquadra->count(), 0);
    EXPECT_EQ(board->lbTOOpponents->count(), 0);
    EXPECT_EQ(board->TempoVisualizzato(), nullptr);
    // Enabling is recomputed for the empty game: nothing to browse, and no quarter to start.
    board->UpdateActions();
    EXPECT_FALSE(board->acTempoPrec->Enabled());
    EXPECT_FALSE(board->acTempoSucc->Enabled());
    EXPECT_FALSE(board->acStartTimer->Enabled());
}

TEST_F(TabelloneTest, ShowsTheCurrentQuarterWithTeamsAndStatus) {
    game->AdvanceClock(0);
    // With 600 s in a quarter, 75 s run gives 525 s left, which shows as 08:45.
    game->AdvanceClock(-75);
    game->Team()->SetPoints(12);
    SetOpponentsPoints(9);
    EXPECT_EQ(board->stTabellone->Caption(), "1° Quarter - game in progress");
    EXPECT_EQ(board->stTimer->Caption(), "08:45");
    EXPECT_EQ(board->stSquadraLable->Caption(), "HOM");
    EXPECT_EQ(board->stSquadraLable->Hint(), "Home");
    EXPECT_EQ(board->stSquadraLable->Color(), clNavy);
    EXPECT_EQ(FontColorOf(board->stSquadraLable), QColor(Qt::white));
    EXPECT_EQ(board->stOpponentsLable->Color(), clRed);
    EXPECT_EQ(FontColorOf(board->stOpponentsLable), QColor(Qt::yellow));
    EXPECT_EQ(board->stSquadraPoints->Caption(), "12");
    EXPECT_EQ(board->stOpponentsPoints->Caption(), "9");
    EXPECT_EQ(board->TempoVisualizzato(), Current());
    // The clock and the score boxes use the dot-matrix font. The points must read in the designed
    // colour's hue at high contrast, while the clock is plain yellow.
    EXPECT_EQ(board->stTimer->font().family(), "5x7 DOT Matrix");
    EXPECT_EQ(board->stSquadraPoints->font().family(), "5x7 DOT Matrix");
    EXPECT_TRUE(LitIn(FontColorOf(board->stSquadraPoints), QColor(243, 102, 56)));
    EXPECT_TRUE(LitIn(FontColorOf(board->stOpponentsPoints), QColor(243, 102, 56)));
    EXPECT_EQ(FontColorOf(board->stTimer), QColor(Qt::yellow)); // bright enough as designed
}

TEST_F(TabelloneTest, FoulsTurnRedFromOneBelowTheBonusAndExtraTimeKeepsTheColour) {
    // With a bonus of 5, the cases check the colour below, at and above one foul short of it. 3
    // stays yellow, 4 turns red, and 7 stays red.
    game->SetBonus_Fouls(5);
    game->AdvanceClock(0);
    const struct {
        int Fouls;
        QColor Font;
    } cases[] = {{0, Qt::yellow}, {3, Qt::yellow}, {4, Qt::red}, {7, Qt::red}};
    for (const auto& c : cases) {
        Current()->SetTeam_Fouls(c.Fouls);
        Current()->SetOpponents_Fouls(c.Fouls);
        EXPECT_EQ(board->stFoulsSquadra->Caption(), QString::number(c.Fouls));
        EXPECT_TRUE(LitIn(FontColorOf(board->stFoulsSquadra), c.Font)) << c.Fouls;
        EXPECT_TRUE(LitIn(FontColorOf(board->stFoulsOpponents), c.Font)) << c.Fouls;
    }
    // Regular time ends level: the model opens an extra time.
    Current()->SetTeam_Fouls(4);
    Current()->SetOpponents_Fouls(1);
    // Four quarters are run out and ended with no points, so regular time ends level at 0–0.
    for (int q = 0; q < 4; ++q) {
        game->AdvanceClock(-Current()->TempoMancanteInSecondi());
        game->EndQuarter();
    }
    ASSERT_TRUE(Current()->Extratime());
    // Beyond the bonus, the colour of the last regular quarter stays.
    Current()->SetTeam_Fouls(9);
    // 9 is past the bonus of 5, yet the extra time shows yellow on black, the colour its fouls had
    // at the end of regular time.
    EXPECT_EQ(board->stFoulsSquadra->Caption(), "9");
    EXPECT_EQ(BackgroundOf(board->stFoulsSquadra), QColor(Qt::black));
    EXPECT_EQ(BackgroundOf(board->stFoulsOpponents), QColor(Qt::black));
    EXPECT_EQ(FontColorOf(board->stFoulsSquadra), QColor(Qt::yellow));
    EXPECT_EQ(FontColorOf(board->stFoulsOpponents), QColor(Qt::yellow));
}

TEST_F(TabelloneTest, ListsShowEachTeamsEventsWithQuarterAndClock) {
    game->AdvanceClock(0);
    // The time-out is stamped at 09:30. The clock then moves 30 s more, so the foul and both
    // rebounds read 09:00.
    game->AdvanceClock(-30);
    // Actions are refreshed after the clock first moves, so the add commands see a game in
    // progress.
    board->UpdateActions();
    board->acAddTimeOutSquadra->Execute();
    game->AdvanceClock(-30);
    board->acAddFalloTecnicoSquadra->Execute();
    board->acAddTeamReb->Execute();
    board->accAddOppRebound->Execute();
    // Time-outs and technical fouls carry their running count in brackets; team rebounds do not.
    // The opponents' list holds only their rebound.
    EXPECT_EQ(board->lbTOSquadra->Items(),
              QStringList({"Time-Out (1): 09:30", "Tecnic Foul (1): 09:00", "Team Reb.: 09:00"}));
    EXPECT_EQ(board->lbTOOpponents->Items(), QStringList({"Team Reb.: 09:00"}));
    EXPECT_EQ(game->Team()->Tot_TeamRebs(), 1);
    EXPECT_EQ(Current()->Opponents_TeamRebs(), 1);
}

// ---------------------------------------------------------------------------
// Control desk

TEST_F(TabelloneTest, StartAndStopFollowTheShownQuarterAndTheClock) {
    // The fixture's game has five on court and the clock stopped, so only Start is enabled.
    EXPECT_TRUE(board->acStartTimer->Enabled());
    EXPECT_FALSE(board->acStopTimer->Enabled());
    board->acStartTimer->Execute();
    EXPECT_EQ(game->Status(), spInCorso);
    EXPECT_TRUE(game->Timer_active());
    board->UpdateActions();
    EXPECT_FALSE(board->acStartTimer->Enabled());
    EXPECT_TRUE(board->acStopTimer->Enabled());
    EXPECT_FALSE(board->acTempoPrec->Enabled()) << "the first quarter";
    EXPECT_FALSE(board->acTempoSucc->Enabled()) << "time left";
    board->acStopTimer->Execute();
    EXPECT_FALSE(game->Timer_active());
    // Start and Stop each log one clock event, two in all.
    EXPECT_EQ(EventsOfType("TIMER_PARTITA"), 2);
}

// Greyed out for want of a line-up (one short, or a sixth sent on), Start
// says why in its hint; lined up again, it has its own hint back.
TEST_F(TabelloneTest, StartNeedsACompleteLineUpAndSaysSo) {
    // Seven players with five on court. The steps build on each other: four on court, five again,
    // six, and five again.
    Reopen(MakeGame(false, 7));
    const QString ownHint = board->acStartTimer->Hint();
    EXPECT_EQ(ownHint, "Start Timer (press space bar)");
    const QString refusal = "You cannot change timer if not all of players are on court";
    TCNPlayer* first = game->Team()->GetPlayers(0);
    TCNPlayer* sixth = game->Team()->GetPlayers(5);
    const struct {
        const char* Name;
        TCNPlayer* Player;
        TStatusPlayer Status;
        bool Enabled;
    } steps[] = {
        {"one short", first, sgInBench, false},
        {"lined up", first, sgInCampo, true},
        {"a sixth on court", sixth, sgInCampo, false},
        {"lined up again", sixth, sgInBench, true},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.Name);
        CreaEventoPlayerCambiaStatus(step.Player, step.Status, Current());
        board->UpdateActions();
        EXPECT_EQ(board->acStartTimer->Enabled(), step.Enabled);
        EXPECT_EQ(board->acStartTimer->Hint(), step.Enabled ? ownHint : refusal);
        // The tool button's tooltip mirrors the action's hint in both states.
        EXPECT_EQ(board->tbStart->toolTip(), step.Enabled ? ownHint : refusal);
    }
}

TEST_F(TabelloneTest, TeamEventsNeedARunningGameAndDeleteASelection) {
    // Before the clock first starts, the team commands are disabled.
    EXPECT_FALSE(board->acAddTimeOutSquadra->Enabled()) << "not started";
    board->acStartTimer->Execute();
    board->UpdateActions();
    for (TAction* add :
         {board->acAddTimeOutSquadra, board->acAddTimeOutOpponents, board->acAddFalloTecnicoSquadra,
          board->acAddFalloTecnicoOpponents, board->acAddTeamReb, board->accAddOppRebound})
        EXPECT_TRUE(add->Enabled()) << add->objectName().toStdString();
    board->acAddTimeOutOpponents->Execute();
    // The opponents' time-out is added at 10:00 and stops the clock.
    EXPECT_FALSE(game->Timer_active()) << "a time-out stops the clock";
    board->UpdateActions();
    EXPECT_FALSE(board->acDelTimeOutOpponents->Enabled()) << "nothing selected";

    // Selecting a row enables deleting in that list only.
    board->lbTOOpponents->setCurrentRow(0);
    board->UpdateActions();
    EXPECT_TRUE(board->acDelTimeOutOpponents->Enabled());
    EXPECT_FALSE(board->acDelTimeOutSquadra->Enabled());

    // The first deletion is answered No, so the time-out stays. The question names the quarter and
    // the 10:00 stamp.
    dialogs->PressButton(mbNo);
    board->acDelTimeOutOpponents->Execute();
    EXPECT_EQ(game->Opponents()->TimeOutCount(), 1);
    ASSERT_EQ(dialogs->Messages().size(), 1u);
    EXPECT_EQ(dialogs->Messages()[0].Text,
              "Do you confirm deletion of the selected time-out (1° Quarter - 10:00)?");
    EXPECT_EQ(dialogs->Messages()[0].DlgType, mtWarning);
    EXPECT_EQ(dialogs->Messages()[0].HelpContext, 0);

    // The row is selected again and the actions refreshed before the attempt answered Yes.
    board->lbTOOpponents->setCurrentRow(0);
    board->UpdateActions();
    dialogs->PressButton(mbYes);
    board->acDelTimeOutOpponents->Execute();
    EXPECT_EQ(game->Opponents()->TimeOutCount(), 0);
    EXPECT_EQ(board->lbTOOpponents->count(), 0);
}

TEST_F(TabelloneTest, DeletingATeamReboundTakesItsCountBack) {
    board->acStartTimer->Execute();
    board->acAddTeamReb->Execute();
    board->acAddTimeOutSquadra->Execute();
    // The rebound is counted on the quarter as well as in the team's list.
    ASSERT_EQ(Current()->Team_TeamRebs(), 1);
    board->lbTOSquadra->setCurrentRow(1); // the rebound comes after the time-out
    board->UpdateActions();
    dialogs->PressButton(mbYes);
    board->acDelTimeOutSquadra->Execute();
    EXPECT_EQ(dialogs->Messages().back().Text,
              "Do you confirm deletion of the selected team rebound (1° Quarter - 10:00)?");
    // Deleting the rebound removes both its record and the quarter's count, and leaves the
    // time-out in place.
    EXPECT_EQ(game->Team()->TeamRebsCount(), 0);
    EXPECT_EQ(game->Team()->TimeOutCount(), 1);
    EXPECT_EQ(Current()->Team_TeamRebs(), 0);
}

// The next-quarter command by the game's state.
TEST_F(TabelloneTest, NextEndsALevelQuarterAndOpensTheNext) {
    // A first quarter ended level at 10–10 is not the last one, so Next opens the second without a
    // question and the game goes to the interval.
    PlayQuarterOut(10, 10);
    EXPECT_TRUE(board->acTempoSucc->Enabled());
    EXPECT_EQ(board->acTempoSucc->Hint(), "Next quarter");
    board->acTempoSucc->Execute();
    EXPECT_TRUE(dialogs->Messages().empty());
    EXPECT_EQ(game->QuartersCount(), 2);
    EXPECT_EQ(game->Status(), spIntervallo);
    EXPECT_EQ(board->TempoVisualizzato(), Current());
}

TEST_F(TabelloneTest, NextAfterALevelLastQuarterOpensExtraTimeWithoutAsking) {
    // Four quarters ending 60–60 leave the game level, so Next opens a fifth quarter as extra time
    // with no question.
    PlayRegularGame(60, 60);
    ASSERT_EQ(game->QuartersCount(), 4);
    EXPECT_EQ(board->acTempoSucc->Hint(), "Next quarter");
    board->acTempoSucc->Execute();
    EXPECT_TRUE(dialogs->Messages().empty());
    ASSERT_EQ(game->QuartersCount(), 5);
    EXPECT_TRUE(Current()->Extratime());
}

TEST_F(TabelloneTest, NextWithALeadingTeamAsksToEndTheGame) {
    const struct {
        TMsgDlgBtn Answer;
        TStatusPartita Status;
        int Questions;
    } cases[] = {
        {mbYes, spTerminata, 1}, // ends the game
        {mbNo, spInCorso, 2},    // No asks for extra time, whose No leaves it
    };
    // Yes ends the game. No is followed by the extra-time question, which is also answered No, so
    // the game stays in progress with four quarters.
    for (const auto& c : cases) {
        Reopen(MakeGame(false));
        // Messages() keeps the questions of earlier passes, so only those asked after this point
        // are counted.
        const std::size_t asked = dialogs->Messages().size();
        PlayRegularGame(70, 60);
        EXPECT_EQ(board->acTempoSucc->Hint(), "End of match");
        dialogs->PressButton(c.Answer);
        // A second No is queued for the extra-time question that follows the first No.
        if (c.Answer == mbNo)
            dialogs->PressButton(mbNo);
        board->acTempoSucc->Execute();
        ASSERT_EQ(int(dialogs->Messages().size() - asked), c.Questions);
        const TMessageDialogRequest& ask = dialogs->Messages()[asked];
        EXPECT_EQ(ask.Text, CONFERMA_TERMINE_PARTITA());
        EXPECT_EQ(ask.DlgType, mtWarning);
        EXPECT_EQ(ask.Buttons, mbYesNo);
        EXPECT_EQ(ask.HelpContext, 1360);
        if (c.Questions == 2) {
            EXPECT_EQ(dialogs->Messages()[asked + 1].Text, CONFERMA_TEMPO_EXTRA());
            EXPECT_EQ(dialogs->Messages()[asked + 1].HelpContext, 1365);
        }
        EXPECT_EQ(game->Status(), c.Status);
        EXPECT_EQ(game->QuartersCount(), 4);
    }
}

TEST_F(TabelloneTest, NextAfterTheEndOffersExtraTimeOfTheMinutesEntered) {
    PlayRegularGame(70, 60);
    // The game ends 70–60 by the first Yes; after that, Next is still enabled, to offer extra
    // time.
    dialogs->PressButton(mbYes);
    board->acTempoSucc->Execute();
    ASSERT_EQ(game->Status(), spTerminata);
    board->UpdateActions();
    ASSERT_TRUE(board->acTempoSucc->Enabled());

    QString caption, prompt, offered;
    // The input form is scripted: its caption, prompt and offered value are recorded, 3 minutes is
    // entered, and it closes with OK.
    dialogs->RunForm("fmInputValue", mrOk, [&](QWidget* widget) {
        auto* form = static_cast<TfmInputValue*>(widget);
        caption = form->Caption();
        prompt = form->MoneyEdit->BoundCaption();
        offered = form->MoneyEdit->Text();
        form->MoneyEdit->SetText("3");
    });
    // Yes answers the extra-time question asked on this second Next.
    dialogs->PressButton(mbYes);
    board->acTempoSucc->Execute();
    EXPECT_EQ(dialogs->Messages().back().Text, CONFERMA_TEMPO_EXTRA());
    EXPECT_EQ(caption, "Extratime");
    EXPECT_EQ(prompt, "Quarter duration (minutes)");
    EXPECT_EQ(offered, "5") << "the game's extra-time length";
    ASSERT_EQ(game->QuartersCount(), 5);
    EXPECT_EQ(Current()->Durata_minuti(), 3);
    EXPECT_EQ(board->TempoVisualizzato(), Current());
}

// A game of one regular quarter that went to two extra times, ended, and got
// a quarter more: the board shows the new quarter as the current one.
TEST_F(TabelloneTest, AQuarterAddedAfterExtraTimesIsTheOneShownAndRun) {
    // With one regular quarter: 10–10 and 20–20 are level, so Next opens extra times 1S and 2S
    // without asking. 30–28 leads, so Next asks and Yes ends the game.
    game->SetRegular_quarter_count(1);
    PlayQuarterOut(10, 10);
    board->acTempoSucc->Execute(); // 1S
    PlayQuarterOut(20, 20);
    board->acTempoSucc->Execute(); // 2S
    PlayQuarterOut(30, 28);
    dialogs->PressButton(mbYes);
    board->acTempoSucc->Execute();
    ASSERT_EQ(game->Status(), spTerminata);
    // The input hook stands in for the minutes form, giving 3 and accepting.
    board->OnInputInteger = [](const QString&, const QString&, int& value) {
        value = 3;
        return true;
    };
    dialogs->PressButton(mbYes);
    board->AskExtraTime();
    ASSERT_EQ(game->QuartersCount(), 4);
    // The added quarter is the fourth, shown as the current one and startable.
    EXPECT_EQ(Current()->Id(), "4T");
    EXPECT_EQ(board->TempoVisualizzato(), Current());
    board->UpdateActions();
    EXPECT_TRUE(board->acStartTimer->Enabled());
    board->acStartTimer->Execute();
    game->AdvanceClock(-10);
    board->acStopTimer->Execute();
    board->UpdateActions();
    // Ten seconds run leaves time in the new quarter, so Next is disabled; Previous goes back to
    // 2S.
    EXPECT_FALSE(board->acTempoSucc->Enabled()) << "time left in the new quarter";
    board->acTempoPrec->Execute();
    EXPECT_EQ(board->TempoVisualizzato()->Id(), "2S");
}

TEST_F(TabelloneTest, ExtraTimeOfNoMinutesIsRefusedAndChangesNothing) {
    PlayRegularGame(70, 60);
    dialogs->PressButton(mbYes);
    board->acTempoSucc->Execute();
    const int events = game->EventsCount();
    // 0, -2 and 60 minutes are each refused with EConvertError, leaving the quarters, the events
    // and the ended status as they were.
    for (int minutes : {0, -2, 60}) {
        board->OnInputInteger = [minutes](const QString&, const QString&, int& value) {
            value = minutes;
            return true;
        };
        dialogs->PressButton(mbYes);
        EXPECT_THROW(board->AskExtraTime(), EConvertError) << minutes;
        EXPECT_EQ(game->QuartersCount(), 4);
        EXPECT_EQ(game->EventsCount(), events);
        EXPECT_EQ(game->Status(), spTerminata);
    }
    // Cancelling the input adds nothing either.
    board->OnInputInteger = [](const QString&, const QString&, int&) { return false; };
    dialogs->PressButton(mbYes);
    board->AskExtraTime();
    EXPECT_EQ(game->QuartersCount(), 4);
}

TEST_F(TabelloneTest, BrowsingBackAndForthShowsPastQuarters) {
    // 10–8 after the first of four quarters is not the end, so Next opens the second quarter
    // without asking.
    PlayQuarterOut(10, 8);
    board->acTempoSucc->Execute();
    game->AdvanceClock(0);
    game->AdvanceClock(-10); // the second quarter has started
    board->UpdateActions();
    ASSERT_TRUE(board->acTempoPrec->Enabled());
    board->acTempoPrec->Execute();
    EXPECT_EQ(board->TempoVisualizzato(), game->GetQuarters(0));
    // Going back does not delete the second quarter, because its clock has run.
    EXPECT_EQ(game->QuartersCount(), 2) << "a started quarter stays";
    // The past quarter ran out, so its clock shows 00:00, and it cannot be started since it is not
    // the current one.
    EXPECT_EQ(board->stTimer->Caption(), "00:00");
    board->UpdateActions();
    EXPECT_FALSE(board->acStartTimer->Enabled()) << "not the current quarter";
    EXPECT_FALSE(board->acTempoPrec->Enabled()) << "the first quarter";
    ASSERT_TRUE(board->acTempoSucc->Enabled());
    // Next from a past quarter only moves the view forward; the count stays at two.
    board->acTempoSucc->Execute();
    EXPECT_EQ(board->TempoVisualizzato(), Current());
    EXPECT_EQ(game->QuartersCount(), 2);
}

// Previous deletes the just-opened quarter only when nothing refers to it.
TEST_F(TabelloneTest, PreviousTakesBackOnlyAnEmptyUnstartedQuarter) {
    const struct {
        const char* Name;
        std::function<void(TabelloneTest&)> Record;
        bool Deleted;
    } cases[] = {
        {"nothing", [](TabelloneTest&) {}, true},
        {"a substitution",
         [](TabelloneTest& t) {
             // The sixth player, on the bench in a six-player game, replaces the first in the new
             // quarter.
             CreaEventoPlayerCambiaStatus(t.game->Team()->GetPlayers(0), sgInBench, t.Current());
             CreaEventoPlayerCambiaStatus(t.game->Team()->GetPlayers(5), sgInCampo, t.Current());
         },
         false},
        {"an opponents' foul", [](TabelloneTest& t) { Click(t.board->stFoulsOpponents); }, false},
        {"an opponents' point", [](TabelloneTest& t) { Click(t.board->stOpponentsPoints); }, false},
        {"a time-out stamped in it",
         [](TabelloneTest& t) {
             // The time-out is stamped with quarter number 2, the new quarter, without any event
             // in it.
             t.game->Team()->AddTimeOut();
             t.game->Team()->GeTCNTimeOuts(0)->SetQuarter_Num(2);
         },
         false},
    };
    for (const auto& c : cases) {
        // Each case starts from a fresh six-player game, so earlier cases leave nothing behind.
        Reopen(MakeGame(false, 6));
        PlayQuarterOut(10, 8);
        board->acTempoSucc->Execute();
        ASSERT_EQ(game->QuartersCount(), 2);
        ASSERT_TRUE(Current()->IsNotStarted());
        c.Record(*this);
        // Events are counted after recording, so the check is that Previous itself neither adds
        // nor drops events.
        const int events = game->EventsCount();
        board->UpdateActions();
        ASSERT_TRUE(board->acTempoPrec->Enabled()) << c.Name;
        board->acTempoPrec->Execute();
        EXPECT_EQ(board->TempoVisualizzato(), game->GetQuarters(0)) << c.Name;
        // Only the case that records nothing lets Previous delete the second quarter.
        EXPECT_EQ(game->QuartersCount(), c.Deleted ? 1 : 2) << c.Name;
        EXPECT_EQ(game->EventsCount(), events) << c.Name;
        // Every event still points at a quarter of the game.
        for (int i = 0; i < game->EventsCount(); ++i)
            EXPECT_NE(game->FindQuarter(game->GetEvents(i)->IdGameTime()), nullptr) << c.Name;
    }
}

TEST_F(TabelloneTest, StatusClickSuspendsAndReactivatesAfterAsking) {
    // The first click on the status, with the clock running, stops the clock and asks; No leaves
    // the game in progress.
    board->acStartTimer->Execute();
    ASSERT_TRUE(game->Timer_active());
    dialogs->PressButton(mbNo);
    Click(board->stTabellone);
    EXPECT_FALSE(game->Timer_active()) << "the clock stops before the question";
    EXPECT_EQ(game->Status(), spInCorso);
    ASSERT_EQ(dialogs->Messages().size(), 1u);
    EXPECT_EQ(dialogs->Messages()[0].Text, "Warning: do you confirm match suspension?");
    EXPECT_EQ(dialogs->Messages()[0].HelpContext, 1370);

    // The clock is already stopped. Yes suspends the game and logs a status event.
    dialogs->PressButton(mbYes);
    Click(board->stTabellone);
    EXPECT_EQ(game->Status(), spSospesa);
    EXPECT_EQ(game->GetEvents(game->EventsCount() - 1)->IdTipo(), "STATUS_PARTITA");
    EXPECT_EQ(board->stTabellone->Caption(), "1° Quarter - Suspended game");

    // Clicking a suspended game asks about reactivation instead, and Yes puts it back in progress.
    dialogs->PressButton(mbYes);
    Click(board->stTabellone);
    EXPECT_EQ(dialogs->Messages().back().Text,
              "Warning: do you confirm the re-activation of an ended or suspended game?");
    EXPECT_EQ(game->Status(), spInCorso);
}

TEST_F(TabelloneTest, TeamLabelShowsTheTeamsShotsInTheShotMapDialog) {
    // Double-team, with the opponents using the shooting map. The map dialog is scripted to record
    // its team and read-only state, then cancel.
    Reopen(MakeGame(true));
    game->SetUseShootingMap_Opponents(true);
    game->RefreshScoreboard();
    const TCNTeam* shown = nullptr;
    bool readOnly = false;
    dialogs->RunForm("fmMappaTiro", mrCancel, [&](QWidget* form) {
        auto* dialog = static_cast<TfmMappaTiro*>(form);
        shown = dialog->Team();
        readOnly = dialog->ReadOnly();
    });
    // The dialog reads the court pictures of the staged program tree.
    SetProgramFolder(StagePath("bin"));
    // The program folder is reset when the test body ends.
    const TScopeExit back([] { SetProgramFolder(QString()); });
    Click(board->stOpponentsLable);
    EXPECT_EQ(shown, game->Opponents());
    EXPECT_TRUE(readOnly);
    // Every scripted answer was used, so the dialog did open.
    EXPECT_TRUE(dialogs->AllAnswered());
}

TEST_F(TabelloneTest, TeamLabelOpensTheTeamsMapOnlyWithTheMapAndTheClockOff) {
    std::vector<TCNTeam*> shown;
    // The hook stands in for opening the map and records which team it was asked for.
    board->OnShowTeamMap = [&](QWidget*, TCNTeam* team) { shown.push_back(team); };
    game->SetUseShootingMap(true);
    game->SetUseShootingMap_Opponents(false);
    game->RefreshScoreboard();
    // Only the team that uses a map gets the pointing cursor on its label.
    EXPECT_EQ(board->stSquadraLable->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_NE(board->stOpponentsLable->cursor().shape(), Qt::PointingHandCursor);
    Click(board->stOpponentsLable);
    EXPECT_TRUE(shown.empty()) << "the opponents use no map";
    Click(board->stSquadraLable);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], game->Team());
    // Once the clock runs, a click on the label asks for no map.
    board->acStartTimer->Execute();
    Click(board->stSquadraLable);
    EXPECT_EQ(shown.size(), 1u) << "not while the clock runs";
}

// ---------------------------------------------------------------------------
// Counting by mouse

TEST_F(TabelloneTest, ClockCorrectionsTakeAndGiveSecondsToTheLineUp) {
    game->AdvanceClock(0);
    // The clock stands at 09:00, 540 s. A click takes 1 s, a double click 2 in all, and a right
    // click gives 1 back: 539, 537, 538.
    game->AdvanceClock(-60);
    const qint64 played = PlayedSecs();
    Click(board->stTimer);
    EXPECT_EQ(ClockSecs(), 539);
    DoubleClick(board->stTimer);
    EXPECT_EQ(ClockSecs(), 537) << "a double click takes two seconds in all";
    RightClick(board->stTimer);
    EXPECT_EQ(ClockSecs(), 538);
    // Net 2 seconds taken, times 5 players on court, adds 10 s of playing time. 538 s reads 08:58.
    EXPECT_EQ(PlayedSecs(), played + 5 * 2);
    EXPECT_EQ(board->stTimer->Caption(), "08:58");
    EXPECT_TRUE(dialogs->Messages().empty());
}

TEST_F(TabelloneTest, RefusedClockCorrectionsLeaveClockAndPlayingTimesAlone) {
    // Six players, then the first benched, leaves four on court, so every clock correction is
    // refused.
    Reopen(MakeGame(false, 6));
    game->AdvanceClock(0);
    game->AdvanceClock(-60);
    CreaEventoPlayerCambiaStatus(game->Team()->GetPlayers(0), sgInBench, Current());
    ASSERT_FALSE(game->PlayersSchierati());
    const qint64 played = PlayedSecs();
    const struct {
        const char* Name;
        std::function<void(QWidget*)> Gesture;
        int Messages;
    } cases[] = {
        {"click", [](QWidget* w) { Click(w); }, 1},
        {"right press and release", [](QWidget* w) { RightClick(w); }, 1},
        {"double click", [](QWidget* w) { DoubleClick(w); }, 2}, // its click, then its pair
    };
    for (const auto& c : cases) {
        const std::size_t asked = dialogs->Messages().size();
        // One OK is queued per expected message. A double click first delivers its single click
        // and then the pair, so it is refused twice.
        for (int i = 0; i < c.Messages; ++i)
            dialogs->PressButton(mbOK);
        c.Gesture(board->stTimer);
        // Each refusal leaves the clock at 540 and the playing times unchanged.
        EXPECT_EQ(ClockSecs(), 540) << c.Name;
        EXPECT_EQ(PlayedSecs(), played) << c.Name;
        ASSERT_EQ(int(dialogs->Messages().size() - asked), c.Messages) << c.Name;
        for (std::size_t i = asked; i < dialogs->Messages().size(); ++i) {
            const TMessageDialogRequest& m = dialogs->Messages()[i];
            EXPECT_EQ(m.Text, "You cannot change timer if not all of players are on court");
            EXPECT_EQ(m.DlgType, mtInformation);
            EXPECT_EQ(m.Buttons, TMsgDlgButtons({mbOK, mbHelp}));
            EXPECT_EQ(m.HelpContext, 1210);
        }
    }
}

// The opponents' boxes of a single-team game, gesture by gesture.
TEST_F(TabelloneTest, OpponentsPointsAndFoulsCountInASingleTeamGame) {
    // Each case resets points and fouls to 5, then applies the gesture to both boxes. Click +1,
    // pair +2, pair plus click +3, right -1. A right release off the box, or a right click with
    // Shift, changes nothing.
    game->AdvanceClock(0);
    const struct {
        const char* Name;
        std::function<void(QWidget*)> Gesture;
        int Points;
        int Fouls;
    } cases[] = {
        {"click", [](QWidget* w) { Click(w); }, 1, 1},
        {"quick pair", [](QWidget* w) { DoubleClick(w); }, 2, 2},
        {"three quick clicks",
         [](QWidget* w) {
             DoubleClick(w);
             Click(w);
         },
         3, 3},
        {"right press and release", [](QWidget* w) { RightClick(w); }, -1, -1},
        {"right release off the box",
         [](QWidget* w) { RightClick(w, MiddleOf(w), QPointF(-5, -5)); }, 0, 0},
        {"right with Shift", [](QWidget* w) { RightClick(w, Qt::ShiftModifier); }, 0, 0},
    };
    for (const auto& c : cases) {
        game->Opponents()->SetPoints(5);
        Current()->SetOpponents_Fouls(5);
        c.Gesture(board->stOpponentsPoints);
        c.Gesture(board->stFoulsOpponents);
        EXPECT_EQ(game->Opponents()->Points(), 5 + c.Points) << c.Name;
        // A change to the points shows in the team total, the current quarter's points and the box
        // caption alike.
        EXPECT_EQ(Current()->Opponents_Points(), 5 + c.Points) << c.Name;
        EXPECT_EQ(Current()->Opponents_Fouls(), 5 + c.Fouls) << c.Name;
        EXPECT_EQ(board->stOpponentsPoints->Caption(), QString::number(5 + c.Points)) << c.Name;
    }
}

TEST_F(TabelloneTest, ARightPressArmsOnlyItsBoxAndAReleaseOnAnotherDoesNothing) {
    game->AdvanceClock(0);
    game->Opponents()->SetPoints(5);
    // The right press arms the points box, which then waits for a release.
    Send(board->stOpponentsPoints, QEvent::MouseButtonPress, Qt::RightButton, Qt::RightButton);
    EXPECT_EQ(board->STClicked(), static_cast<const void*>(board->stOpponentsPoints));
    // Pressed on the points, released over the fouls: Qt sends the release to
    // the points box with the pointer outside it.
    const QPoint overFouls = board->stOpponentsPoints->mapFromGlobal(
        board->stFoulsOpponents->mapToGlobal(board->stFoulsOpponents->rect().center()));
    ASSERT_FALSE(board->stOpponentsPoints->rect().contains(overFouls));
    Send(board->stOpponentsPoints, QEvent::MouseButtonRelease, Qt::RightButton, Qt::NoButton,
         Qt::NoModifier, overFouls);
    // A release outside the armed box counts nothing on either box.
    EXPECT_EQ(game->Opponents()->Points(), 5);
    EXPECT_EQ(Current()->Opponents_Fouls(), 0);
    // A left press disarms.
    Send(board->stOpponentsPoints, QEvent::MouseButtonPress, Qt::RightButton, Qt::RightButton);
    // The left press arrives with the right button still held and clears the armed box.
    Send(board->stOpponentsPoints, QEvent::MouseButtonPress, Qt::LeftButton,
         Qt::LeftButton | Qt::RightButton);
    EXPECT_EQ(board->STClicked(), nullptr);
}

TEST_F(TabelloneTest, OpponentsBoxesAreInertInADoubleTeamGame) {
    // In a double-team game the opponents are counted by their own players, so their boxes show no
    // pointing cursor.
    Reopen(MakeGame(true));
    game->AdvanceClock(0);
    EXPECT_NE(board->stOpponentsPoints->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_NE(board->stFoulsOpponents->cursor().shape(), Qt::PointingHandCursor);
    for (const auto& gesture : {std::function<void(QWidget*)>([](QWidget* w) { Click(w); }),
                                std::function<void(QWidget*)>([](QWidget* w) { DoubleClick(w); }),
                                std::function<void(QWidget*)>([](QWidget* w) { RightClick(w); })}) {
        // Click, double click and right click on both boxes leave the points at 0, the fouls at 0
        // and nothing armed.
        gesture(board->stOpponentsPoints);
        gesture(board->stFoulsOpponents);
    }
    EXPECT_EQ(game->Opponents()->Points(), 0);
    EXPECT_EQ(Current()->Opponents_Fouls(), 0);
    EXPECT_EQ(board->STClicked(), nullptr);
}

TEST_F(TabelloneTest, FoulsClickCountsOnTheShownQuarter) {
    // The second quarter is opened and started; Previous then shows the first.
    PlayQuarterOut(10, 8);
    board->acTempoSucc->Execute();
    game->AdvanceClock(0);
    game->AdvanceClock(-10);
    board->UpdateActions();
    board->acTempoPrec->Execute();
    Click(board->stFoulsOpponents);
    // The click counts into the first quarter, the one shown, and not the current one.
    EXPECT_EQ(game->GetQuarters(0)->Opponents_Fouls(), 1);
    EXPECT_EQ(Current()->Opponents_Fouls(), 0);
}

// ---------------------------------------------------------------------------
// Looks and hooks

TEST_F(TabelloneTest, ASingleTeamScoreboardScalesHalfAsLargeAgain) {
    const int width = board->width();
    // A single-team board scales by 3/2. At 96 PPI that gives 144, and its width grows by half.
    board->ScaleForPPI(96);
    EXPECT_EQ(board->CurrentPPI(), 144);
    EXPECT_EQ(board->width(), width * 3 / 2);
    Reopen(MakeGame(true));
    // A double-team board keeps 96 PPI and a width of 350.
    board->ScaleForPPI(96);
    EXPECT_EQ(board->CurrentPPI(), 96);
    EXPECT_EQ(board->width(), 350);
}

TEST_F(TabelloneTest, ScoreFontsFollowTheFrameFontAndTheGameType) {
    // Single-team: the frame's 11 pixels x 1.5 = 16; boxes x 1.8, clock x 2.4.
    EXPECT_EQ(board->stSquadraPoints->font().pixelSize(), 28);
    EXPECT_EQ(board->stFoulsOpponents->font().pixelSize(), 28);
    // The team label uses the same 28 pixels as the score boxes, and the status caption is bold.
    EXPECT_EQ(board->stSquadraLable->font().pixelSize(), 28);
    EXPECT_EQ(board->stTimer->font().pixelSize(), 38);
    EXPECT_TRUE(board->stTabellone->font().bold());
    Reopen(MakeGame(true));
    // Double-team has no 1.5 factor: 11 × 1.8 = 19.8 and 11 × 2.4 = 26.4 give 19 and 26, as the
    // single-team 16 × 1.8 = 28.8 and 16 × 2.4 = 38.4 give 28 and 38.
    EXPECT_EQ(board->stSquadraPoints->font().pixelSize(), 19);
    EXPECT_EQ(board->stTimer->font().pixelSize(), 26);
}

// At the largest font of the font page, on either kind of game, each list shows
// whole rows at least as tall as its font's line, and the widest event text
// keeps a margin beside the scroll bar.
TEST_F(TabelloneTest, ListsShowWholeRowsThatFitTheirTextsAtTheLargestFont) {
    for (const bool doubleTeam : {false, true}) {
        SCOPED_TRACE(doubleTeam ? "two teams" : "one team");
        // The host font is raised to 16 pixels before reopening, so the new board inherits it.
        QFont font = host->font();
        font.setPixelSize(16);
        host->setFont(font);
        Reopen(MakeGame(doubleTeam));
        board->ScaleForPPI(96);
        board->UpdateGUI();
        // The host is shown so the lists get real geometry to measure.
        host->show();
        game->AdvanceClock(0);
        // Six passes leave six rows in each list. The actions are refreshed before each pair, as
        // the time-outs stop the clock.
        for (int i = 0; i < 6; ++i) {
            board->UpdateActions();
            board->acAddFalloTecnicoSquadra->Execute();
            board->acAddTimeOutOpponents->Execute();
        }
        // Pending layout and paint events are run before rows are measured.
        QCoreApplication::processEvents();
        // The main window's refresh runs the looks again: nothing grows.
        const QFont listFont = board->lbTOSquadra->font();
        board->UpdateGUI();
        // A second UpdateGUI must not scale the list font again.
        EXPECT_EQ(board->lbTOSquadra->font(), listFont);
        for (TQVXListBox* list : {board->lbTOSquadra, board->lbTOOpponents}) {
            SCOPED_TRACE(list->objectName().toStdString());
            const QFontMetrics metrics(list->font());
            const QRect viewport = list->viewport()->rect();
            ASSERT_EQ(list->count(), 6);
            int visible = 0;
            for (int i = 0; i < list->count(); ++i) {
                const QRect row = list->visualItemRect(list->item(i));
                // Rows scrolled out of view are skipped. Each row in view must be whole, at least
                // one font line tall, and keep its text 8 pixels narrower than the viewport.
                if (!row.intersects(viewport))
                    continue;
                ++visible;
                EXPECT_TRUE(viewport.contains(row)) << "row " << i << " is cut";
                EXPECT_GE(row.height(), metrics.height()) << "row " << i;
                EXPECT_LE(metrics.horizontalAdvance(list->item(i)->text()) + 8, viewport.width())
                    << "row " << i;
            }
            // Between two and five of the six rows are in view, so some rows are reached only by
            // scrolling.
            EXPECT_GE(visible, 2);
            EXPECT_LT(visible, 6); // the scroll bar has rows to reach
        }
    }
}

TEST_F(TabelloneTest, MouseMovesMakeItTheActiveScoreboardAndActivateClosesTheMenu) {
    int moves = 0, menus = 0;
    // Only calls that name this board are counted.
    board->OnMouseActivity = [&](TfmTabellone* b) { moves += b == board; };
    board->OnCloseMenuPane = [&] { ++menus; };
    // A move over a list's viewport, over a text box and over a tool button each tell the board's
    // owner about activity.
    for (QWidget* over : {board->lbTOSquadra->viewport(), static_cast<QWidget*>(board->stTimer),
                          static_cast<QWidget*>(board->tbNext)}) {
        moves = 0;
        Send(over, QEvent::MouseMove, Qt::NoButton, Qt::NoButton);
        EXPECT_GE(moves, 1) << over->objectName().toStdString();
    }
    // Activating calls the menu hook once and highlights the status caption; deactivating turns it
    // back to the button highlight.
    board->Activate();
    EXPECT_EQ(menus, 1);
    EXPECT_EQ(board->stTabellone->Color(), clHighlight);
    board->Deactivate();
    EXPECT_EQ(board->stTabellone->Color(), clBtnHighlight);
}

TEST_F(TabelloneTest, AScoreboardFreedFirstIsForgottenByItsGame) {
    // Freeing the host frees the board first, and the game must then hold no frame.
    host.reset();
    board = nullptr;
    EXPECT_EQ(game->FrameTabellone(), nullptr);
    // With no frame, moving the clock must not reach the freed board. TearDown then finds the host
    // already reset.
    game->AdvanceClock(0); // refreshes nothing, crashes nothing
}

} // namespace
