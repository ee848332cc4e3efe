/*
 * Turns the client width and the state of game and scoreboard into a TCourtLayout, and computes
 * the picture rectangle below a caption, with no widget involved.
 */
#include "ui/court/CNCourtLayout.h"

#include <algorithm>

TCourtLayout ArrangeCourtLayout(const TCourtLayoutInput& in) {
    TCourtLayout out;
    out.BottomHeight = in.BottomHeight;
    if (!in.HasGame || in.DoubleTeam) {
        // Two courts of one width; the pixel left over sits between them.
        out.LeftWidth = in.ClientWidth / 2 - 1;
        out.RightWidth = out.LeftWidth;
        if (in.HasScoreboard) {
            const int h = in.ScoreboardHeight;
            // Half the height, rounded up: 221 gives 111.
            out.SplitterMinSize = h - h / 2;
            out.BottomHeight = h + 2;
            // Example: width 1000 with a scoreboard of 350 gives benches of 323 each.
            out.BenchWidth = (in.ClientWidth - in.ScoreboardWidth) / 2 - 2;
            out.BenchWidthSet = true;
            out.Scoreboard = TScoreboardPlace::Between;
        }
    } else {
        out.LeftFills = true;
        out.SplitterVertVisible = true;
        out.RightWidth = -1;
        if (in.HasScoreboard) {
            out.RightWidth = in.ScoreboardWidth;
            // Narrower than the scoreboard, the right column would cut it.
            out.SplitterVertMinSize = std::max(1, in.ScoreboardWidth);
            out.Scoreboard = TScoreboardPlace::RightFoot;
        }
    }
    out.BottomVisible = in.HasGame && in.DoubleTeam;
    return out;
}

QRect CourtPictureRect(const QSize& courtPanel, int captionHeight) {
    // A caption taller than the panel gives a height of 0, never a negative one.
    return QRect(0, 0, courtPanel.width(), std::max(0, courtPanel.height() - captionHeight));
}
