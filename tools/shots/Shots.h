#pragma once

// Screenshots of the program's looks, checked by eye. Each group of shots is a
// function returning its table; the shots program collects the groups (see
// ShotsMain.cpp) and renders every shot in each reference theme, as
// build/screenshots/<theme>/<shot>.png.

#include <QString>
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

// The court pictures of both map types, shot maps of the fixture game (a team's
// map, recording a shot, a player frame's mini map) and every shot symbol.
std::vector<TShot> CourtShots();
