// The font size of the settings pane on the court: a player frame, a bench row
// and the scoreboard look the same whether the size was just applied or read
// back at the next start.

#include "MainWindowFixture.h"

#include "ui/court/FPlayer.h"
#include "ui/court/FRiserva.h"
#include "ui/court/FTabellone.h"

#include "platform/ui/Layout.h"

#include <QFontInfo>
#include <QScrollArea>
#include <QScrollBar>

#include <cmath>

namespace {

// The pixel sizes the court shows.
struct TCourtFonts {
    int Frame = 0;
    int Row = 0;
    int Board = 0;
    int BoardPanel = 0;
    bool operator==(const TCourtFonts&) const = default;
};

std::ostream& operator<<(std::ostream& out, const TCourtFonts& f) {
    return out << "frame " << f.Frame << ", bench row " << f.Row << ", scoreboard " << f.Board
               << " (its panel " << f.BoardPanel << ")";
}

int Px(const QWidget* widget) {
    return widget ? QFontInfo(widget->font()).pixelSize() : 0;
}

class FontSettingsTest : public MainWindowTest {
protected:
    // The program's font before any window set its own: what a new start finds.
    const QFont FDesktopFont = QApplication::font();

    TCourtFonts CourtFonts() const {
        TCNGame* game = Form->PartitaCorrente();
        TCourtFonts fonts;
        if (!game)
            return fonts;
        TCNTeam* team = game->Team();
        for (int i = 0; i < team->PlayersCount(); ++i) {
            TCNPlayer* player = team->GetPlayers(i);
            auto* frame = qobject_cast<TfmPlayer*>(player->FrameInCampo());
            auto* row = qobject_cast<TfmRiserva*>(player->FrameInBench());
            if (frame && frame->isVisible() && !fonts.Frame)
                fonts.Frame = Px(frame);
            if (row && row->isVisible() && !fonts.Row)
                fonts.Row = Px(row);
        }
        fonts.Board = Px(qobject_cast<QWidget*>(game->FrameTabellone()));
        fonts.BoardPanel = Px(Form->paTabellone);
        return fonts;
    }

    // A start of the program on a monitor that wide (at the usual density):
    // a new window on the stored settings, the game opened from the command line.
    void Start(int monitorWidth) {
        Form.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::setFont(FDesktopFont);
        SetMonitorScaleSource([monitorWidth](QWidget*, double& dpi, double& width, double& ratio) {
            dpi = 1.0;
            width = ratio = monitorWidth / 1920.0;
        });
        FreeCNSettings();
        GetCNRegistry()->SetCountry("EUR");
        Form = CreateForm<TfmMain>();
        Form->show();
        QApplication::setActiveWindow(Form.get());
        OpenFixture();
    }
};

TEST_F(FontSettingsTest, TheStoredSizeLooksTheSameAppliedOrReadAtStart) {
    constexpr int size = 16;
    // The form scales itself to the monitor's width, the user's font with it.
    for (const int monitorWidth : {1920, 1600, 2560}) {
        SCOPED_TRACE(monitorWidth);
        GetCNRegistry()->SetFontHeight(-14);
        GetCNRegistry()->SaveFont();
        Start(monitorWidth);
        ASSERT_TRUE(Form->PartitaCorrente() && Form->PartitaCorrente()->DoubleTeam());

        Form->acFont->Execute();
        Form->tbFontSize->setValue(size);
        Form->UpdateActions();
        ASSERT_TRUE(Form->acApplyFont->Enabled());
        Form->acApplyFont->Execute();
        ASSERT_EQ(GetCNRegistry()->FontHeight(), -size);
        const TCourtFonts applied = CourtFonts();

        // Quit and start again.
        Start(monitorWidth);
        ASSERT_EQ(GetCNRegistry()->FontHeight(), -size);
        // The window's font scaled to the monitor as the whole form is.
        const int shown = ScaleValue(size, Form->CurrentPPI(), TfmBase::DesignPPI);
        EXPECT_EQ(Form->font().pixelSize(), shown);
        const TCourtFonts started = CourtFonts();

        EXPECT_EQ(started, applied);
        for (const TCourtFonts& fonts : {applied, started}) {
            // A two-team game: the rows 1.3 times the window's font, the
            // scoreboard and its panel the window's font.
            EXPECT_EQ(fonts.Row, int(std::lround(shown * 1.3))) << fonts;
            EXPECT_EQ(fonts.Board, shown) << fonts;
            EXPECT_EQ(fonts.BoardPanel, shown) << fonts;
            // A frame 1.1 times the window's font, smaller only where its
            // texts would not fit the frame fitted to the court.
            EXPECT_GT(fonts.Frame, 0) << fonts;
            EXPECT_LE(fonts.Frame, int(std::lround(shown * 1.1))) << fonts;
        }
    }
}

// The settings pages' header holds its heading and back button whole at the
// smallest and the largest size of the font page (the program's font at that
// size when the window is built, as at a start), with no scroll bar of its own.
TEST_F(FontSettingsTest, TheSettingsHeaderFitsItsButtonAtEveryFontSize) {
    for (const int size : {12, 16}) {
        SCOPED_TRACE(size);
        Form.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QFont font = FDesktopFont;
        font.setPixelSize(size);
        QApplication::setFont(font);
        GetCNRegistry()->SetFontHeight(-size);
        GetCNRegistry()->SaveFont();
        Form = CreateForm<TfmMain>();
        Form->show();
        Form->svSettings->SetUseAnimation(false);
        Form->acFont->Execute();
        QCoreApplication::processEvents();
        auto* header = Form->pnlSettings->findChild<QScrollArea*>("catBack");
        ASSERT_TRUE(header);
        ASSERT_TRUE(header->isVisible());
        ASSERT_TRUE(header->widget());
        EXPECT_FALSE(header->verticalScrollBar()->isVisible());
        EXPECT_GE(header->viewport()->height(), header->widget()->sizeHint().height());
    }
}

} // namespace
