#pragma once

// Screenshots of the program's looks, checked by eye. Each group of shots is a
// function returning its table; the shots program collects the groups (see
// ShotsMain.cpp) and renders every shot in each reference theme, as
// build/screenshots/<theme>/<shot>.png.

#include <QDir>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

struct TShot {
    // The PNG's file name without extension: lower case, words joined by "-".
    QString Name;
    // Makes the top-level widget to photograph, once per theme, after the theme
    // is active. Its size is its own (a layout's size hint when it sets none).
    std::function<std::unique_ptr<QWidget>()> Make;
};

// Every icon the program names, in a grid with the names; the icon sizes and the
// placeholder; the scoreboard's dot-matrix font.
std::vector<TShot> IconShots();

// The bound-label controls and their siblings: labels in all twelve places, a
// focused edit, closable tabs, panels, titles, check boxes, list and tree views.
std::vector<TShot> ControlShots();

// The form utilities: the recent-files menu and the category buttons of the
// menu pane in a split view, open and compact.
std::vector<TShot> FormShots();

// The data-aware editors on exposers of the fixture game (texts, numbers,
// switches, the Sex combo) in browse, edit, read-only and required states.
std::vector<TShot> DbEditorShots();

// The windows of the start: the splash, the About dialog, the progress window
// (over a range and stoppable; as a marquee).
std::vector<TShot> StartupShots();

// The search dialog on the players of the fixture game, and the plain-text and
// rich-text editors with a formatted sample, also in content editing and
// showing a field for reading only.
std::vector<TShot> EditorShots();

// The court pictures of both map types, shot maps of the fixture game (a team's
// map, recording a shot, a player frame's mini map), every shot symbol, and the
// shot-map dialog recording a shot and showing a team's map under its summary.
std::vector<TShot> CourtShots();

// The button edits: every kind, the button's hot, pressed and disabled looks
// and a collapsed edit; the calendar and the clock pop-ups open under their
// edits.
std::vector<TShot> ButtonEditShots();

// The data-entry panel: the game editor's pages from their layout lines over the
// fixture game, editable and read-only, and the fields-layout dialog.
std::vector<TShot> LayoutShots();

// The player frame (with its mini map; read-only without buttons; five in a
// court box fitted to a 1366 x 768 window), the bench rows in every status and
// the inactive-player dialog, on the fixture game.
std::vector<TShot> FrameShots();

// The library's quick dialogs and picture controls: the select-option dialog
// with 3 and 25 options, the input-value dialog for a text, a number and a date, image links with a
// found, a missing and no picture, the reference buttons in their states, and the chart's print
// preview.
std::vector<TShot> DialogShots();

// The blob panel with a picture, in the generic viewer and empty; the
// multi-value control in each content type.
std::vector<TShot> BlobShots();

// The scoreboard on the fixture game: double- and single-team, fouls at the
// bonus and an extra time.
std::vector<TShot> ScoreboardShots();

// The data grid over the fixture game's events: row colours, the sort arrow, a
// check-box column, text coloured by a cell-drawing handler, an incremental
// search shown in its column's title, and rows marked with Ctrl+Space.
std::vector<TShot> GridShots();

// The main window: the empty court, the fixture game on two teams and on one
// team, and with its clock running; a long team name and six substitutes at
// 1366 and 1600 pixels wide.
std::vector<TShot> MainShots();

// The game editor over the fixture game: every page, a player being inserted,
// the team-file mode, the game page and the roster in Italian, and the jersey
// preview.
std::vector<TShot> InputShots();

// The HTML pages of the fixture game (one- and two-team) written into folder
// with their pictures and style sheet; the pages' file names. Not a widget:
// tools/screenshots.sh renders them with a browser.
QStringList WriteHtmlPages(const QDir& folder);
// The events history over the fixture game (all events, the second quarter's
// positive events, the game-flow hover) and both pages of the analysis charts,
// also with a long team name at 1366 and 1600 pixels wide.
std::vector<TShot> AnalysisShots();

// The structure editor on the fixture game: the game's node with the chosen
// fields, and the own team's players with some of theirs ticked.
std::vector<TShot> ReportShots();

// The theme selector under the reference theme and under the plain "Windows"
// look, a dark style chosen.
std::vector<TShot> ThemeSelectorShots();
