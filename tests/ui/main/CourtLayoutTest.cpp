// How the court, the benches and the scoreboard share the client panel: the
// geometry as a table, then the window applying it.

#include "MainWindowFixture.h"

#include "model/CNConsts.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/StdCtrls.h"
#include "ui/court/CNCourtLayout.h"

#include <QPointer>
#include <QWindow>

namespace {

TEST(CourtLayout, SharesTheClientPanelAsDesigned) {
    const struct {
        const char* Case;
        TCourtLayoutInput In;
        bool LeftFills;
        int LeftWidth, RightWidth;
        bool SplitterVert, Bottom;
        int BottomHeight, BenchWidth, SplitterMin;
        TScoreboardPlace Scoreboard;
    } cases[] = {
        {"no game",
         {1200, false, false, false, 350, 220, 220},
         false,
         599,
         599,
         false,
         false,
         220,
         380,
         200,
         TScoreboardPlace::None},
        {"no game, odd width",
         {1201, false, false, false, 350, 220, 220},
         false,
         599,
         599,
         false,
         false,
         220,
         380,
         200,
         TScoreboardPlace::None},
        {"two teams",
         {1200, true, true, true, 350, 220, 220},
         false,
         599,
         599,
         false,
         true,
         222,
         423,
         110,
         TScoreboardPlace::Between},
        {"two teams, taller board",
         {1000, true, true, true, 300, 251, 220},
         false,
         499,
         499,
         false,
         true,
         253,
         348,
         126,
         TScoreboardPlace::Between},
        {"one team",
         {1200, true, false, true, 350, 220, 220},
         true,
         0,
         350,
         true,
         false,
         220,
         380,
         200,
         TScoreboardPlace::RightFoot},
        {"one team, no board yet",
         {1200, true, false, false, 350, 220, 220},
         true,
         0,
         -1,
         true,
         false,
         220,
         380,
         200,
         TScoreboardPlace::None},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Case);
        const TCourtLayout out = ArrangeCourtLayout(c.In);
        EXPECT_EQ(out.LeftFills, c.LeftFills);
        // Small means both sides are short: 1023x800 and 1024x600 pass because one side reaches
        // 1024 or 768, and only 1023x767 and 800x600 fail.
        if (!c.LeftFills) {
            EXPECT_EQ(out.LeftWidth, c.LeftWidth);
        }
        EXPECT_EQ(out.RightWidth, c.RightWidth);
        EXPECT_EQ(out.SplitterVertVisible, c.SplitterVert);
        EXPECT_EQ(out.BottomVisible, c.Bottom);
        EXPECT_EQ(out.BottomHeight, c.BottomHeight);
        if (out.BenchWidthSet) {
            EXPECT_EQ(out.BenchWidth, c.BenchWidth);
        }
        EXPECT_EQ(out.SplitterMinSize, c.SplitterMin);
        EXPECT_EQ(out.Scoreboard, c.Scoreboard);
    }
    // The right column of one team stays as wide as its scoreboard.
    EXPECT_EQ(ArrangeCourtLayout({1200, true, false, true, 350, 220, 220}).SplitterVertMinSize,
              350);
}

TEST(CourtLayout, ACourtPictureCoversItsPanelBelowTheCaption) {
    // The 24-pixel caption comes off the height, so 500 gives 476; a 10-pixel panel gives height 0
    // rather than a negative rectangle.
    EXPECT_EQ(CourtPictureRect(QSize(599, 500), 24), QRect(0, 0, 599, 476));
    EXPECT_EQ(CourtPictureRect(QSize(599, 10), 24), QRect(0, 0, 599, 0));
}

// With no game the window applies the table's first row: each court gets 599 of the 1200 pixels,
// and the benches, the bottom splitter and the column splitter stay hidden.
TEST_F(MainWindowTest, WithoutAGameBothCourtsShareTheClientPanelAndTheBenchesAreHidden) {
    SetClientWidth(1200);
    EXPECT_EQ(Form->paLeft->width(), 599);
    EXPECT_EQ(Form->paRight->width(), 599);
    EXPECT_FALSE(Form->paBottom->isVisible());
    EXPECT_FALSE(Form->Splitter->isVisible());
    EXPECT_FALSE(Form->SplitterVert->isVisible());
    EXPECT_EQ(Form->stGiocInCampoLeft->Caption(), "On court");
    EXPECT_EQ(Form->stGiocInCampoRight->Caption(), "Substitutes");
    // The court pictures cover their panels below the captions.
    EXPECT_EQ(Form->imBackgroundLeft->geometry(), QRect(0, 0, 599, Form->paLeft->height() - 24));
    EXPECT_FALSE(Form->imBackgroundLeft->Picture().isNull());
    // The window's scoreboard size is the 350 by 220 that the table's rows take as input.
    EXPECT_EQ(Form->TabelloneWidth(), 350);
    EXPECT_EQ(Form->TabelloneHeight(), 220);
}

TEST_F(MainWindowTest, ATwoTeamGameGetsItsBenchesAndCaptions) {
    Form->SetPartita(NewGame(true), QString());
    Form->MostraPartita(Form->PartitaCorrente()->Team(), Form->PartitaCorrente()->Opponents());
    SetClientWidth(1200);
    EXPECT_TRUE(Form->paBottom->isVisible());
    EXPECT_TRUE(Form->Splitter->isVisible());
    // QRect::bottom() is the last pixel row, so adding 1 puts the bottom panel directly under the
    // splitter with no gap.
    EXPECT_EQ(Form->Splitter->geometry().bottom() + 1, Form->paBottom->y());
    EXPECT_EQ(Form->stGiocInCampoLeft->Caption(), "LIONS: on court");
    EXPECT_EQ(Form->stGiocInCampoRight->Caption(), "TIGERS: on court");
    EXPECT_EQ(Form->stBenchLeft->Caption(), "LIONS Substitutes");
    EXPECT_EQ(Form->stBenchRight->Caption(), "TIGERS Substitutes");
    EXPECT_EQ(Form->SquadraLeft(), Form->PartitaCorrente()->Team());
    EXPECT_EQ(Form->SquadraRight(), Form->PartitaCorrente()->Opponents());

    // The sides switched: the captions follow.
    Form->MostraPartita(Form->PartitaCorrente()->Opponents(), Form->PartitaCorrente()->Team());
    EXPECT_EQ(Form->stGiocInCampoLeft->Caption(), "TIGERS: on court");
}

TEST_F(MainWindowTest, AOneTeamGameHidesTheBenchesAndShowsTheColumnSplitter) {
    Form->SetPartita(NewGame(false), QString());
    Form->MostraPartita(Form->PartitaCorrente()->Team(), nullptr);
    SetClientWidth(1200);
    EXPECT_FALSE(Form->paBottom->isVisible());
    EXPECT_FALSE(Form->Splitter->isVisible());
    EXPECT_TRUE(Form->SplitterVert->isVisible());
    EXPECT_EQ(Form->SquadraRight(), nullptr);
    EXPECT_EQ(Form->stGiocInCampoLeft->Caption(), "LIONS: on court");
    EXPECT_EQ(Form->stGiocInCampoRight->Caption(), "LIONS Substitutes");
    // The whole court behind the frames; nothing behind the bench rows.
    EXPECT_FALSE(Form->imBackgroundLeft->Picture().isNull());
    EXPECT_TRUE(Form->imBackgroundRight->Picture().isNull());
    // In the one-team layout the two panels and the column splitter fill the client width exactly,
    // leaving no stray pixels.
    EXPECT_EQ(Form->paLeft->width() + Form->SplitterVert->width() + Form->paRight->width(), 1200);

    // Closed, the court is empty again.
    Form->ClearPartita();
    EXPECT_EQ(Form->PartitaCorrente(), nullptr);
    EXPECT_EQ(Form->paLeft->width(), 599);
    EXPECT_FALSE(Form->SplitterVert->isVisible());
    // Clearing the game puts the court picture back behind the right panel, which the one-team
    // layout had left empty.
    EXPECT_FALSE(Form->imBackgroundRight->Picture().isNull());
}

// Moved to a monitor of another density (a laptop's 1366 pixels at 96 per
// inch), the window lays the open game out again: a scoreboard made for the
// new scale, whose size the benches share the row with, and new frames.
TEST_F(MainWindowTest, AMoveToAMonitorOfAnotherDensityLaysTheGameOutAgain) {
    Form->SetPartita(NewGame(true), QString());
    Form->MostraPartita(Form->PartitaCorrente()->Team(), Form->PartitaCorrente()->Opponents());
    // QPointer turns null when its object is destroyed, so the later isNull checks show that the
    // old scoreboard and player frame were replaced rather than resized.
    QPointer<QWidget> board = qobject_cast<QWidget*>(Form->PartitaCorrente()->FrameTabellone());
    ASSERT_NE(board, nullptr);
    const int widthBefore = Form->TabelloneWidth();
    const int heightBefore = Form->TabelloneHeight();
    QPointer<QObject> frame = Form->PartitaCorrente()->Team()->GetPlayers(0)->FrameInCampo();
    ASSERT_NE(frame, nullptr);

    // The scale source reports a density factor of 1 and a width ratio of 1366/1920, about 0.711;
    // 96 times that is about 68.3, and the window is expected to settle on 68 pixels per inch.
    SetMonitorScaleSource([](QWidget*, double& dpi, double& width, double& ratio) {
        dpi = 1.0;
        width = 1366.0 / 1920.0;
        ratio = width / dpi;
    });
    ASSERT_NE(Form->windowHandle(), nullptr);
    // Emitting screenChanged by hand starts the relayout; the old frames are destroyed only when
    // the deferred deletes are sent, so the QPointers turn null only after that step.
    emit Form->windowHandle()->screenChanged(Form->screen());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(Form->CurrentPPI(), 68);

    auto* newBoard = qobject_cast<QWidget*>(Form->PartitaCorrente()->FrameTabellone());
    ASSERT_NE(newBoard, nullptr);
    EXPECT_TRUE(board.isNull());
    EXPECT_TRUE(frame.isNull());
    EXPECT_LT(Form->TabelloneWidth(), widthBefore);
    EXPECT_LT(Form->TabelloneHeight(), heightBefore);
    // Pending events run here so that the layout of the new scoreboard is applied before the bench
    // and bottom sizes are read.
    QCoreApplication::processEvents();
    // The benches share the row with the scoreboard as made now.
    EXPECT_EQ(Form->paBenchLeft->width(),
              (Form->paClient->width() - Form->TabelloneWidth()) / 2 - 2);
    // The bottom row is 2 pixels taller than the board: 220 gives 222, and 251 gives 253.
    EXPECT_EQ(Form->paBottom->height(), Form->TabelloneHeight() + 2);
    // The screen fonts follow the window's scaled one.
    EXPECT_EQ(QApplication::font(), Form->font());
}

} // namespace
