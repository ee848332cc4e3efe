// The main window with the real frames of a game: the court laid out with its
// scoreboard, the exclusive active frames, and the scoring keys reaching the
// player frame under the mouse.

#include "MainWindowFixture.h"

#include "model/CNViews.h"
#include "platform/ui/StdCtrls.h"
#include "ui/court/CNScoringKeys.h"
#include "ui/court/FPlayer.h"
#include "ui/court/FRiserva.h"
#include "ui/court/FTabellone.h"
#include "ui/court/FrameStack.h"

#include <QScrollBar>

namespace {

class CourtFramesTest : public MainWindowTest {
protected:
    // A started two-team (or one-team) game on the court, without shot maps.
    TCNGame* ShowStartedGame(bool doubleTeam) {
        auto game = NewGame(doubleTeam);
        game->SetUseShootingMap(false);
        game->SetStatusEnum(spInCorso);
        Form->SetPartita(std::move(game), QString());
        TCNGame* shown = Form->PartitaCorrente();
        Form->MostraPartita(shown->Team(), doubleTeam ? shown->Opponents() : nullptr);
        return shown;
    }
    static TfmPlayer* Frame(TCNPlayer* player) {
        return qobject_cast<TfmPlayer*>(player->FrameInCampo());
    }
    static TfmRiserva* Row(TCNPlayer* player) {
        return qobject_cast<TfmRiserva*>(player->FrameInBench());
    }
    TfmTabellone* Board() const {
        return qobject_cast<TfmTabellone*>(Form->PartitaCorrente()->FrameTabellone());
    }
};

TEST_F(CourtFramesTest, ATwoTeamGameSharesTheBottomBetweenBenchesAndScoreboard) {
    TCNGame* game = ShowStartedGame(true);
    SetClientWidth(1200);
    ASSERT_NE(Board(), nullptr);
    ASSERT_EQ(Form->TabelloneWidth(), 350);
    ASSERT_EQ(Form->TabelloneHeight(), 220);
    // Laid out again and again (every resize does it), the scoreboard filling
    // its place does not grow the place.
    for (int pass = 0; pass < 3; ++pass) {
        Form->ArrangeLayout();
        EXPECT_EQ(Form->paBenchLeft->width(), 423);
        EXPECT_EQ(Form->paBenchRight->width(), 423);
        EXPECT_EQ(Form->paBottom->height(), 222);
    }
    EXPECT_EQ(Board()->parentWidget(), Form->paTabellone);
    EXPECT_EQ(Board()->geometry(), Form->paTabellone->rect());
    EXPECT_TRUE(Board()->isVisible());

    // Five frames on each court, the two others on each bench, registered on
    // the model and owned by the window.
    for (auto [team, court, bench] :
         {std::tuple{game->Team(), Form->paCampoLeft, Form->sbBenchLeft},
          std::tuple{game->Opponents(), Form->paCampoRight, Form->sbBenchRight}}) {
        EXPECT_EQ(court->VisibleFrames().size(), 5);
        EXPECT_EQ(bench->VisibleFrames().size(), 2);
        for (int i = 0; i < team->PlayersCount(); ++i) {
            TCNPlayer* player = team->GetPlayers(i);
            ASSERT_NE(Frame(player), nullptr);
            EXPECT_EQ(Frame(player)->Player(), player);
            EXPECT_EQ(Frame(player)->parentWidget(), court->Content());
            EXPECT_TRUE(Form->isAncestorOf(Frame(player)));
            EXPECT_EQ(Row(player)->parentWidget(), bench->Content());
            EXPECT_EQ(Frame(player)->isVisibleTo(court), i < 5);
            EXPECT_EQ(Row(player)->isVisibleTo(bench), i >= 5);
        }
    }
    EXPECT_EQ(Frame(game->Team()->GetPlayers(2))->objectName(), "fmPlayerLIO2");

    // Shown again (the sides switched), the old frames go and new ones come.
    const QPointer<TfmPlayer> old = Frame(game->Team()->GetPlayers(0));
    Form->MostraPartita(game->Opponents(), game->Team());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(old.isNull());
    EXPECT_EQ(Frame(game->Team()->GetPlayers(0))->parentWidget(), Form->paCampoRight->Content());
}

TEST_F(CourtFramesTest, AOneTeamGamePutsTheBenchIntoTheRightColumnOverTheScoreboard) {
    TCNGame* game = ShowStartedGame(false);
    SetClientWidth(1200);
    EXPECT_FALSE(Form->paBottom->isVisible());
    ASSERT_NE(Board(), nullptr);
    EXPECT_EQ(Board()->parentWidget(), Form->paRight);
    EXPECT_EQ(Board()->geometry().bottom(), Form->paRight->rect().bottom());
    EXPECT_EQ(Form->paRight->width(), Form->TabelloneWidth());
    EXPECT_EQ(Board()->width(), Form->TabelloneWidth());
    TCNPlayer* bench = game->Team()->GetPlayers(6);
    EXPECT_EQ(Row(bench)->parentWidget(), Form->paCampoRight->Content());
    EXPECT_EQ(Form->paCampoRight->VisibleFrames().size(), 2);
    EXPECT_EQ(Form->paCampoLeft->VisibleFrames().size(), 5);
}

TEST_F(CourtFramesTest, AGameTurnedToOneTeamLeavesNoOpponentFrameBehind) {
    TCNGame* game = ShowStartedGame(true);
    game->SetDoubleTeam(false);
    Form->MostraPartita(game->Team(), nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const QList<QWidget*> right = Form->paCampoRight->VisibleFrames();
    ASSERT_EQ(right.size(), 2);
    for (QWidget* frame : right)
        EXPECT_NE(qobject_cast<TfmRiserva*>(frame), nullptr) << frame->objectName().toStdString();
    for (int i = 0; i < game->Opponents()->PlayersCount(); ++i)
        EXPECT_EQ(game->Opponents()->GetPlayers(i)->FrameInCampo(), nullptr);
}

TEST_F(CourtFramesTest, OneActiveFrameAtATimeFollowsTheMouseAndAFreedOneIsForgotten) {
    TCNGame* game = ShowStartedGame(true);
    TfmPlayer* player = Frame(game->Team()->GetPlayers(0));
    TfmRiserva* row = Row(game->Team()->GetPlayers(6));
    const struct {
        const char* Case;
        QWidget* Over;
        bool Player, Row, Board;
    } steps[] = {
        {"a player frame", player, true, false, false},
        {"a bench row", row, false, true, false},
        {"the scoreboard", Board(), false, false, true},
        {"back to the player frame", player, true, false, false},
        {"the court's background", Form->imBackgroundLeft, false, false, false},
        {"the scoreboard again", Board(), false, false, true},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.Case);
        MouseOver(step.Over);
        EXPECT_EQ(Form->ActivePlayer() == player, step.Player);
        EXPECT_EQ(Form->ActiveRiserva() == row, step.Row);
        EXPECT_EQ(Form->ActiveTabellone() == Board(), step.Board);
        EXPECT_LE(int(Form->ActivePlayer() != nullptr) + int(Form->ActiveRiserva() != nullptr) +
                      int(Form->ActiveTabellone() != nullptr),
                  1);
    }

    // Below the rows of a bench box.
    QWidget* bench = Form->sbBenchRight->viewport();
    const QPointF below(4, bench->height() - 4);
    QMouseEvent move(QEvent::MouseMove, below, bench->mapToGlobal(below), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    MouseOver(row);
    ASSERT_EQ(Form->ActiveRiserva(), row);
    QApplication::sendEvent(bench, &move);
    EXPECT_EQ(Form->ActiveRiserva(), nullptr);

    // The active frame freed under the window: forgotten, and the next frame
    // activates without touching it.
    MouseOver(player);
    ASSERT_EQ(Form->ActivePlayer(), player);
    std::unique_ptr<TfmPlayer>{player}.reset();
    EXPECT_EQ(Form->ActivePlayer(), nullptr);
    MouseOver(Frame(game->Team()->GetPlayers(1)));
    EXPECT_EQ(Form->ActivePlayer(), Frame(game->Team()->GetPlayers(1)));
}

TEST_F(CourtFramesTest, ScoringKeysRecordOnThePlayerUnderTheMouse) {
    TCNGame* game = ShowStartedGame(true);
    TCNPlayer* player = game->Team()->GetPlayers(0);
    MouseOver(Frame(player));
    ASSERT_EQ(Form->ActivePlayer(), Frame(player));

    const Qt::KeyboardModifiers shift = Qt::ShiftModifier;
    const struct {
        const char* Case;
        int Key;
        quint32 Scan;
        Qt::KeyboardModifiers Modifiers;
        bool Repeat;
        TStatCode Code;
        int Expected;
    } presses[] = {
        {"2", Qt::Key_2, ScanCodeDigit2, Qt::NoModifier, false, scOK_T2, 1},
        {"2 again", Qt::Key_2, ScanCodeDigit2, Qt::NoModifier, false, scOK_T2, 2},
        {"Shift+2 takes one back", Qt::Key_At, ScanCodeDigit2, shift, false, scOK_T2, 1},
        {"Ctrl+Shift+2 adds", Qt::Key_At, ScanCodeDigit2, shift | Qt::ControlModifier, false,
         scOK_T2, 2},
        {"keypad 2", Qt::Key_2, 88, Qt::KeypadModifier, false, scOK_T2, 2},
        {"2 held down", Qt::Key_2, ScanCodeDigit2, Qt::NoModifier, true, scOK_T2, 2},
        {"W", Qt::Key_W, 25, Qt::NoModifier, false, scKO_T2, 1},
        {"D", Qt::Key_D, 40, Qt::NoModifier, false, scOK_DEF, 1},
        {"P", Qt::Key_P, 33, Qt::NoModifier, false, scKO_TO, 1},
    };
    for (const auto& p : presses) {
        SCOPED_TRACE(p.Case);
        Press(Form.get(), p.Key, p.Scan, p.Modifiers, p.Repeat);
        EXPECT_EQ(player->Counter(p.Code), p.Expected);
    }
    EXPECT_EQ(player->Total_Points(), 4);

    const auto pressTwo = [&](QWidget* window) {
        Press(window, Qt::Key_2, ScanCodeDigit2);
        return player->Counter(scOK_T2);
    };
    // The settings pane open: discarded.
    Form->svSettings->SetUseAnimation(false);
    Form->svSettings->SetOpened(true);
    EXPECT_EQ(pressTwo(Form.get()), 2);
    Form->svSettings->SetOpened(false);
    // Typed in a dialog over the window: not the window's.
    {
        TForm dialog(Form.get());
        auto* edit = new TEdit(&dialog);
        dialog.show();
        QApplication::setActiveWindow(&dialog);
        edit->setFocus();
        EXPECT_EQ(pressTwo(&dialog), 2);
    }
    QApplication::setActiveWindow(Form.get());
    EXPECT_EQ(pressTwo(Form.get()), 3);
    // No active frame.
    MouseMove(Form->imBackgroundLeft);
    EXPECT_EQ(pressTwo(Form.get()), 3);
    // A player who cannot record: the game not started.
    MouseOver(Frame(player));
    game->SetStatusEnum(spDaSvolgere);
    EXPECT_EQ(pressTwo(Form.get()), 3);
}

// "Play!" with five on court sends a sixth on (the line-up rule then keeps
// the clock from starting, and Start says why): his frame is reachable in the
// court box, by scrolling it.
TEST_F(CourtFramesTest, ASixthPlayerSentOnStaysReachableAndStartSaysWhyItIsGreyedOut) {
    for (const bool doubleTeam : {true, false}) {
        SCOPED_TRACE(doubleTeam ? "two teams" : "one team");
        TCNGame* game = ShowStartedGame(doubleTeam);
        SetClientWidth(1200);
        TCNPlayer* sixth = game->Team()->GetPlayers(5);
        Row(sixth)->btcmd->click();
        ASSERT_EQ(sixth->StatusEnum(), sgInCampo);
        QCoreApplication::processEvents();
        TFrameStackBox* court = Form->paCampoLeft;
        ASSERT_EQ(court->VisibleFrames().size(), 6);
        ASSERT_TRUE(court->VisibleFrames().contains(Frame(sixth)));
        QScrollBar* bar = court->verticalScrollBar();
        bar->setValue(bar->maximum());
        const QRect shown(Frame(sixth)->mapTo(court->viewport(), QPoint(0, 0)),
                          Frame(sixth)->size());
        EXPECT_TRUE(court->viewport()
                        ->rect()
                        .adjusted(0, -1, 0, 1)
                        .contains(QRect(shown.topLeft(), QSize(1, shown.height()))))
            << "frame at " << shown.y() << ".." << shown.bottom() << ", box of "
            << court->viewport()->height();
        Board()->UpdateActions();
        EXPECT_FALSE(Board()->acStartTimer->Enabled());
        EXPECT_EQ(Board()->tbStart->toolTip(),
                  "You cannot change timer if not all of players are on court");
    }
}

// The game's scoreboard seen through a view that passes each refresh on and,
// when armed, then fails: a recording whose first counter has changed is
// refused halfway and the agent puts the game back.
class TFailingScoreboard : public QObject, public ICNScoreboardView {
public:
    explicit TFailingScoreboard(TfmTabellone* board) : QObject(board), FBoard(board) {}
    void Assign(TCNGame* game) override {
        FBoard->Assign(game);
        if (Armed) {
            Armed = false;
            throw Exception(QStringLiteral("refused"));
        }
    }
    bool Armed = false;

private:
    TfmTabellone* FBoard;
};

TEST_F(CourtFramesTest, ARecordingRefusedAfterItsFirstCounterChangedLeavesNothingStaleShown) {
    TCNGame* game = ShowStartedGame(true);
    TCNPlayer* player = game->Team()->GetPlayers(0);
    TfmPlayer* frame = Frame(player);
    TfmTabellone* board = Board();
    ASSERT_NE(frame, nullptr);
    ASSERT_NE(board, nullptr);
    auto* failing = new TFailingScoreboard(board);
    game->SetFrameTabellone(failing);
    const int points = game->Team()->Points();
    const int made = player->Counter(scOK_T2);
    const QString shownPoints = board->stSquadraPoints->Caption();

    failing->Armed = true;
    EXPECT_THROW(frame->CreaEventoIncProp("OK_T2", 1), Exception);
    EXPECT_FALSE(failing->Armed);
    // The model is as before, and so is every view of it.
    EXPECT_EQ(game->Team()->Points(), points);
    EXPECT_EQ(player->Counter(scOK_T2), made);
    EXPECT_EQ(board->stSquadraPoints->Caption(), shownPoints);
    EXPECT_EQ(frame->Box("OK_T2")->Caption(), QString::number(made));

    // A recording that goes through shows its point everywhere.
    frame->CreaEventoIncProp("OK_T2", 1);
    EXPECT_EQ(game->Team()->Points(), points + 2);
    EXPECT_EQ(board->stSquadraPoints->Caption(), QString::number(points + 2));
    EXPECT_EQ(frame->Box("OK_T2")->Caption(), QString::number(made + 1));
    game->SetFrameTabellone(board);
}

} // namespace
