// Where the boxes of the PDF game sheets are, in points from the top left
// corner of an A4 page. resources/Templates/PDF/GameSheet.layout writes into
// these boxes; a change here needs the same change there.
#pragma once

namespace GameSheet {

constexpr double PageLeft = 36, PageRight = 559;
constexpr double PageWidth = PageRight - PageLeft;

// The QR code's frame, top right.
constexpr double QrLeft = 477, QrTop = 28, QrSize = 82;

// A labelled box of the game's details.
struct TField {
    const char* Label;
    double Left, Top, Width;
};
constexpr double FieldHeight = 20;
constexpr TField Fields[] = {
    {"Competition", 36, 118, 294}, {"Season", 340, 118, 110}, {"Turn", 460, 118, 99},
    {"Date", 36, 142, 164},        {"Place", 210, 142, 349},
};

// The quarter scores: a title row and one row per team.
constexpr double ScoreTop = 176, ScoreHeaderHeight = 16, ScoreRowHeight = 18;
constexpr double ScoreTeamWidth = 223, ScoreColumnWidth = 50;
// The fifth column holds every point after the fourth regular quarter; the
// layout writes its title ("OT", or the regular quarters it also holds).
constexpr const char* ScoreColumns[] = {"1st", "2nd", "3rd", "4th", "", "Final"};

// A team's block: a band with its name and coach, a title row, twelve player
// rows, the team row (what no player is credited with: team rebounds) and a
// totals row, the sum of the rows above it.
constexpr double TeamTops[2] = {246, 492};
constexpr double BandHeight = 20, HeaderHeight = 16, RowHeight = 14;
constexpr int PlayerRows = 12;
struct TColumn {
    const char* Title;
    double Width;
};
constexpr TColumn Columns[] = {{"No.", 30}, {"Player", 203}, {"Pts", 40}, {"Reb", 40}, {"Ast", 40},
                               {"Stl", 40}, {"TO", 40},      {"PF", 40},  {"Min", 50}};

constexpr double NotesTop = 740, NotesHeight = 54;

} // namespace GameSheet
