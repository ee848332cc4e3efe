#pragma once

// The geometry of the main window's court: how the two court panels, the
// bench panels and the scoreboard share the client panel for a game shown on
// one or two teams. A pure function of sizes, so that every case can be
// checked without a window; the window applies the result on each resize.

#include <QRect>
#include <QSize>

// Where the scoreboard goes.
enum class TScoreboardPlace {
    None,     // no scoreboard to place
    Between,  // between the two benches at the bottom (two teams)
    RightFoot // at the bottom of the right column (one team)
};

struct TCourtLayoutInput {
    int ClientWidth = 0; // width of the client panel
    bool HasGame = false;
    bool DoubleTeam = false;
    bool HasScoreboard = false;
    int ScoreboardWidth = 350;  // TabelloneWidth
    int ScoreboardHeight = 220; // TabelloneHeight
    int BottomHeight = 220;     // the bottom panel's height before the layout
};

struct TCourtLayout {
    bool LeftFills = false; // the left court takes what the right column leaves
    int LeftWidth = 0;      // when it does not
    int RightWidth = 0;     // -1: the right column keeps its width
    bool SplitterVertVisible = false;
    int SplitterVertMinSize = 100;
    bool BottomVisible = false;
    int BottomHeight = 220;
    int SplitterMinSize = 200; // the splitter above the benches
    int BenchWidth = 380;      // each bench panel
    bool BenchWidthSet = false;
    TScoreboardPlace Scoreboard = TScoreboardPlace::None;
};

TCourtLayout ArrangeCourtLayout(const TCourtLayoutInput& in);

// The rectangle of a court picture inside its scroll box: the whole court
// panel below its caption box.
QRect CourtPictureRect(const QSize& courtPanel, int captionHeight);
