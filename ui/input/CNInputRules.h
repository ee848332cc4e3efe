#pragma once

// The game editor's decisions that need no window: the pages it offers, the
// page Confirm moves on to, and the faded and strengthened icon colours of its
// tool bar.

#include "model/CNTypes.h"

#include <QRgb>
#include <QString>

#include <array>
#include <optional>

// One page of the editor: its context, the page widget's name, the side-list
// icon and the help context.
struct TInputPage {
    TContext Context;
    const char* Sheet;
    const char* Icon;
    int HelpContext;
};
// In context order.
const std::array<TInputPage, ContextCount>& InputPages();
const TInputPage& InputPageOf(TContext context);

// The page sets the main window opens the editor with.
constexpr unsigned GamePageSet = 63;    // every page
constexpr unsigned TeamFilePageSet = 6; // own team and own players
// Bit n of the mask is context n.
TActiveContext PageSet(unsigned mask);

// What Confirm looks at once the record was posted.
struct TConfirmState {
    TContext Page = cxGame;
    bool OwnLabelEmpty = false;
    bool OwnRosterFull = false;
    bool OpponentLabelEmpty = false;
    bool OpponentRosterFull = false;
    bool RulesDescriptionEmpty = false;
};
// The page that still needs data after Confirm on state.Page, or none (stay).
// Each page has one rule and moves at most one page on.
std::optional<TContext> ConfirmNextPage(const TConfirmState& state);

// Icon colours: light when (299 r + 587 g + 114 b) / 1000 >= 128. Fading
// darkens a light colour and lightens a dark one; strengthening does the
// opposite. Darkening by p takes c * p / 100 off each component c, lightening
// adds (255 - c) * p / 100. Alpha is kept.
bool IsLightIconColor(QRgb color);
QRgb FadeIconColor(QRgb color, int percent);
QRgb StrengthenIconColor(QRgb color, int percent);
constexpr int IconFadePercent = 30;
