#pragma once

// The look as code without widgets sees it: the known styles ("Windows", the
// plain system look, and the twelve embedded ones) with their system-colour
// values, palettes and style sheets, the active style, the colour a designed
// system colour has under it, and the flat-bevel choice. The model reads these;
// the style engine of the widget layer (Styles.h) applies them to windows.

#include "platform/gui/Graphics.h"

#include <QPalette>
#include <QString>
#include <QStringList>

class TThemeTable {
public:
    // The style of the plain system look.
    static const QString& WindowsStyleName();

    // Whether the style services are on (they are unless switched off).
    static bool Enabled();
    static void SetEnabled(bool value);

    // Names of every known style, "Windows" first, then the embedded ones.
    static QStringList StyleNames();
    // Case-insensitive; the style's own spelling in canonical (empty when unknown).
    static bool IsValidStyle(const QString& name, QString* canonical = nullptr);
    static bool IsDarkStyle(const QString& name);

    // The active style ("Windows" until another is set).
    static QString ActiveStyleName();
    // Makes the style active for colour look-ups only (the style engine also
    // applies it to the windows) and returns its own spelling. An unknown name
    // raises an Exception and changes nothing.
    static QString SetActiveStyle(const QString& name);

    // The value of a colour under a style: a system colour becomes the style's
    // RGB value, any other colour comes back unchanged. An unknown style raises.
    static TColor StyleColorToRGB(const QString& name, TColor color);

    // The mapping of a system colour under the active style: the plain system
    // look leaves every colour as it is (clInfoBk stays clInfoBk); an embedded
    // style maps system colours to its own RGB values.
    static TColor GetSystemColor(TColor color);

    // The style's palette, and the menu bar's (its own colours on the palette).
    // No style sheet: under one, a widget stops taking its parent's font, and a
    // scaled form would keep the texts of its controls at their designed size.
    static QPalette Palette(const QString& name);
    static QPalette MenuBarPalette(const QString& name);
};

// True while the style services are on and a style other than "Windows" is active.
bool IsNonWindowsStyleActive();
// A system colour as the active style paints it; other colours unchanged.
TColor StyledColor(TColor color);

// Contrast of two colours as the accessibility guidelines measure it: 1 (the
// same colour) to 21 (black on white).
double ContrastRatio(const QColor& a, const QColor& b);
// The colour lightened, its hue kept, until it stands out from ground at the
// ratio (white at most); a colour that already does comes back unchanged.
QColor LightenToContrast(const QColor& color, const QColor& ground, double ratio);

// Whether panels and frames are drawn without raised bevels (off until the
// program's settings switch it on at start-up).
void SetFlatBevels(bool value);
bool GetFlatBevels();

// Back to "Windows", styles enabled, raised bevels: the state at start.
void ResetThemeTable();
