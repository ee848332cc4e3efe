#pragma once

// The main window's command surface as data: which state of the window each
// action needs to be enabled, the colour swatches of the settings pane, and
// the comparisons that tell whether a settings page differs from what is
// stored. All pure, so that the window only gathers its state and applies them.

#include "model/CNConfig.h"
#include "platform/gui/Graphics.h"

#include <QString>

#include <array>

// What the enabling of the window's actions depends on.
struct TMainWindowState {
    bool HasGame = false;
    bool ClockRunning = false;
    bool DoubleTeam = false;
    // The game's status is past its first one (to be played).
    bool Started = false;
    // The game uses the shot map for the own team.
    bool OwnShotMap = false;
    bool HelpInstalled = true;
    // The export engines that answered (the PDF one when the window was first shown).
    bool PdfUsable = false;
    bool OfficeUsable = false;
};

// When an action is enabled.
enum class TEnableRule {
    Always,
    NoGameOrStopped,   // no game is open or its clock is stopped
    GameStopped,       // a game is open and its clock is stopped
    StartedStopped,    // ... and started
    DoubleTeamStopped, // ... and of two teams
    OwnMapStopped,     // ... and using the shot map for the own team
    Help,              // help installed, and no game or its clock stopped
    PdfExport,         // a game stopped and the PDF engine usable
    OfficeExport,      // a game stopped and the office prints built in
};

bool IsEnabledIn(TEnableRule rule, const TMainWindowState& state);

// A colour swatch of the settings pane: its component, label and role.
struct TColorSwatch {
    const char* Name;
    const char* Label;
    TColorAttribute Role;
};
inline constexpr std::array<TColorSwatch, 11> ColorSwatches = {{
    {"OK_Color", "Field goal made", caOK},
    {"KO_Color", "Field goal failed", caKO},
    {"Perc_Color", "% Field goal", caPerc},
    {"Positive_Color", "Positive events", caPositive},
    {"Negative_Color", "Negative Events", caNegative},
    {"Total_Color", "Total points", caTotal},
    {"Position_Color", "Position", caPosition},
    {"Score_Color", "Score", caScore},
    {"Time_Color", "Time", caTime},
    {"Foul_Color", "Foul", caFoul},
    {"Neutral_Color", "Neutral", caNeutral},
}};
using TSwatchColors = std::array<TColor, ColorSwatches.size()>;

// The font size range of the font page (character heights in pixels).
constexpr int MinFontSize = 12;
constexpr int MaxFontSize = 16;

// The font page's label for a size ("Font Size: %d").
QString FontSizeCaption(int size);
// The font page differs from the stored font: another name (letter case
// aside) or another size (the stored height is negative: pixels).
bool FontPageDiffers(const QString& boxFont, int size, const QString& storedFont, int storedHeight);
// The colour page differs from the stored colours.
bool ColorPageDiffers(const TSwatchColors& shown, const TSwatchColors& stored);

// The shot-map page's three settings.
struct TShotMapSettings {
    bool DifferentColors = false;
    bool FullScreen = false;
    int SymbolSize = 1;
    bool operator==(const TShotMapSettings&) const = default;
};
