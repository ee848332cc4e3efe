/*
 * Expands thirteen style definitions, each only a few base colours, into full system-colour
 * tables, and then into Qt palettes. The tables are built once, on first use. Process-wide state
 * holds three things: whether styles are on, the active style, and the flat-bevel flag. The active
 * style is the first table entry, "Windows", until one is set. Names are matched without regard to
 * case, and an unknown name raises an Exception. The first entry counts as the plain look, so
 * GetSystemColor and MenuBarPalette leave its colours as they are.
 */
#include "platform/gui/Themes.h"

#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace {

// The few colours each style is drawn from, as #RRGGBB; every system colour is
// one of them or derived from them (see MakeSystemColors).
struct TStyleDef {
    // The style's own spelling: FindStyle matches it case-insensitively, and callers get it back
    // as the canonical name.
    const char* Name;
    // Chooses the bevel mix percentages in MakeSystemColors and the BrightText colour in Palette.
    bool Dark;
    std::uint32_t Window;     // edit and list background
    std::uint32_t WindowText; // text on it
    std::uint32_t BtnFace;    // forms, panels, buttons
    std::uint32_t BtnText;    // text on them
    std::uint32_t Highlight;  // selection
    std::uint32_t HighlightText;
    std::uint32_t InfoBk; // tool tips, required fields
    std::uint32_t InfoText;
    std::uint32_t GrayText; // disabled text
    std::uint32_t Caption;  // active caption
    std::uint32_t CaptionText;
    std::uint32_t HotLight; // links
    std::uint32_t Menu;
};

// "Windows" follows Fusion's own light palette, so that the plain look and its
// colour values agree.
constexpr std::array<TStyleDef, 13> StyleDefs{{
    {"Windows", false, 0xFFFFFF, 0x000000, 0xEFEFEF, 0x000000, 0x308CC6, 0xFFFFFF, 0xFFFFDC,
     0x000000, 0x808080, 0x0067C0, 0xFFFFFF, 0x0066CC, 0xF0F0F0},
    {"Windows10", false, 0xFFFFFF, 0x000000, 0xF0F0F0, 0x000000, 0x0078D7, 0xFFFFFF, 0xF1F2F7,
     0x575757, 0xA0A0A0, 0xFFFFFF, 0x000000, 0x0078D7, 0xF2F2F2},
    {"Windows11 Modern Light", false, 0xFFFFFF, 0x1B1B1B, 0xF3F3F3, 0x1B1B1B, 0x005FB8, 0xFFFFFF,
     0xF9F9F9, 0x1B1B1B, 0x8A8A8A, 0xEEF4F9, 0x1B1B1B, 0x005FB8, 0xF9F9F9},
    {"Sky", false, 0xFFFFFF, 0x1E3A5F, 0xD9E8F7, 0x1E3A5F, 0x1F78D1, 0xFFFFFF, 0xEAF4FF, 0x1E3A5F,
     0x8AA1B9, 0x2468B0, 0xFFFFFF, 0x1F6FC5, 0xE8F1FB},
    {"Emerald Light Slate", false, 0xF7F9F9, 0x1F2D2B, 0xD7DEDD, 0x1F2D2B, 0x2E9D6A, 0xFFFFFF,
     0xE9F7EF, 0x1F2D2B, 0x8C9896, 0x4F6D67, 0xFFFFFF, 0x1E8A5A, 0xE4EAE9},
    {"Iceberg Classico", false, 0xFFFFFF, 0x1C2B39, 0xDCE6EE, 0x1C2B39, 0x6FA8DC, 0x0B1A26,
     0xF0F7FC, 0x1C2B39, 0x8FA3B3, 0x9FC3E0, 0x0B1A26, 0x2F76B5, 0xE8EEF3},
    {"Windows10 BlackPearl", true, 0x202225, 0xE6E6E6, 0x2B2D31, 0xE6E6E6, 0x2F6F8F, 0xFFFFFF,
     0x3A3D42, 0xF0F0F0, 0x7D8187, 0x141517, 0xE6E6E6, 0x5FB3E0, 0x26282C},
    {"Windows10 Dark", true, 0x2B2B2B, 0xF2F2F2, 0x333333, 0xFFFFFF, 0x0078D7, 0xFFFFFF, 0x2B2B2B,
     0xFFFFFF, 0x8A8A8A, 0x1F1F1F, 0xFFFFFF, 0x4CA3F0, 0x2B2B2B},
    {"Windows11 Modern Dark", true, 0x2C2C2C, 0xFFFFFF, 0x202020, 0xFFFFFF, 0x4CC2FF, 0x000000,
     0x2C2C2C, 0xFFFFFF, 0x9D9D9D, 0x202020, 0xFFFFFF, 0x60CDFF, 0x2C2C2C},
    {"Windows10 SlateGray", true, 0x343C48, 0xEEF0F3, 0x3F4756, 0xF0F2F5, 0x708090, 0xFFFFFF,
     0x56606F, 0xF5F5F5, 0x9AA3AE, 0x2F3640, 0xFFFFFF, 0x9FC1E4, 0x434C5A},
    {"Carbon", true, 0x262626, 0xDCDCDC, 0x333333, 0xDCDCDC, 0xD96E16, 0xFFFFFF, 0x3C3C3C, 0xE8E8E8,
     0x808080, 0x1C1C1C, 0xDCDCDC, 0xF0A050, 0x2E2E2E},
    {"Ruby Graphite", true, 0x3A3A3C, 0xEDEDED, 0x4A4A4D, 0xEDEDED, 0x9B111E, 0xFFFFFF, 0x5A2A30,
     0xF5F5F5, 0x8E8E93, 0x2C2C2E, 0xF0F0F0, 0xE05A66, 0x414143},
    {"Golden Graphite", true, 0x3A3A3C, 0xEDEDED, 0x4A4A4D, 0xEDEDED, 0xC8971B, 0x1A1A1A, 0x5A4A22,
     0xF5F5F5, 0x8E8E93, 0x2C2C2E, 0xF0D48A, 0xE8C25A, 0x414143},
}};

// Splits 0xRRGGBB into its three channels, e.g. 0x308CC6 gives 48, 140 and 198.
constexpr TColor FromHex(std::uint32_t rgb) {
    return RGB(int((rgb >> 16) & 0xFF), int((rgb >> 8) & 0xFF), int(rgb & 0xFF));
}

// a + (b - a) * t per channel
constexpr TColor Mix(TColor a, TColor b, int percentOfB) {
    // Integer arithmetic truncates toward zero. Mixing channel 239 toward white at 60 gives 239 +
    // 16*60/100 = 248; toward black at 35 it gives 239 - 8365/100 = 239 - 83 = 156. A percentage
    // of 0 returns a and 100 returns b.
    auto ch = [&](int x, int y) { return x + (y - x) * percentOfB / 100; };
    return RGB(ch(GetRValue(a), GetRValue(b)), ch(GetGValue(a), GetGValue(b)),
               ch(GetBValue(a), GetBValue(b)));
}

using TSystemColors = std::array<TColor, SysColorCount>;

// Fills the table indexed by the COLOR_ constants. Any entry not assigned keeps the zero from the
// value-initialisation of c. For the "Windows" face 0xEFEFEF, light is 0xF8F8F8, shadow 0x9C9C9C
// and dkShadow 0x545454 (239 - 155).
TSystemColors MakeSystemColors(const TStyleDef& s) {
    const TColor window = FromHex(s.Window);
    const TColor text = FromHex(s.WindowText);
    const TColor face = FromHex(s.BtnFace);
    const TColor btnText = FromHex(s.BtnText);
    const TColor caption = FromHex(s.Caption);
    const TColor menu = FromHex(s.Menu);
    // Bevels: lighter towards the light, darker towards the shadow, in both kinds.
    const TColor light = s.Dark ? Mix(face, clWhite, 15) : Mix(face, clWhite, 60);
    const TColor shadow = s.Dark ? Mix(face, clBlack, 40) : Mix(face, clBlack, 35);
    const TColor dkShadow = s.Dark ? Mix(face, clBlack, 70) : Mix(face, clBlack, 65);

    TSystemColors c{};
    c[COLOR_SCROLLBAR] = face;
    c[COLOR_BACKGROUND] = caption;
    c[COLOR_ACTIVECAPTION] = caption;
    // The inactive caption lies 60% of the way from the caption colour to the face.
    c[COLOR_INACTIVECAPTION] = Mix(caption, face, 60);
    c[COLOR_MENU] = menu;
    c[COLOR_WINDOW] = window;
    c[COLOR_WINDOWFRAME] = dkShadow;
    c[COLOR_MENUTEXT] = btnText;
    c[COLOR_WINDOWTEXT] = text;
    c[COLOR_CAPTIONTEXT] = FromHex(s.CaptionText);
    c[COLOR_ACTIVEBORDER] = face;
    c[COLOR_INACTIVEBORDER] = face;
    c[COLOR_APPWORKSPACE] = Mix(face, clBlack, 20);
    c[COLOR_HIGHLIGHT] = FromHex(s.Highlight);
    c[COLOR_HIGHLIGHTTEXT] = FromHex(s.HighlightText);
    c[COLOR_BTNFACE] = face;
    c[COLOR_BTNSHADOW] = shadow;
    c[COLOR_GRAYTEXT] = FromHex(s.GrayText);
    c[COLOR_BTNTEXT] = btnText;
    c[COLOR_INACTIVECAPTIONTEXT] = Mix(FromHex(s.CaptionText), face, 40);
    c[COLOR_BTNHIGHLIGHT] = light;
    c[COLOR_3DDKSHADOW] = dkShadow;
    c[COLOR_3DLIGHT] = Mix(face, light, 50);
    c[COLOR_INFOTEXT] = FromHex(s.InfoText);
    c[COLOR_INFOBK] = FromHex(s.InfoBk);
    c[25] = face; // unused index
    c[COLOR_HOTLIGHT] = FromHex(s.HotLight);
    c[COLOR_GRADIENTACTIVECAPTION] = caption;
    c[COLOR_GRADIENTINACTIVECAPTION] = c[COLOR_INACTIVECAPTION];
    c[COLOR_MENUHILIGHT] = FromHex(s.Highlight);
    c[COLOR_MENUBAR] = menu;
    return c;
}

// A definition paired with its precomputed colours; Def points into the static StyleDefs array.
struct TStyle {
    const TStyleDef* Def;
    TSystemColors Colors;
};

// Built once, in StyleDefs order, on the first call. The vector is never changed afterwards, so
// pointers into it (State().Active, FindStyle results) stay valid for the whole run.
const std::vector<TStyle>& Styles() {
    static const std::vector<TStyle> styles = [] {
        std::vector<TStyle> v;
        for (const TStyleDef& s : StyleDefs)
            v.push_back({&s, MakeSystemColors(s)});
        return v;
    }();
    return styles;
}

// Linear search that returns the first match, as a pointer into Styles(), or null.
const TStyle* FindStyle(const QString& name) {
    for (const TStyle& s : Styles())
        if (QString::compare(name, QLatin1String(s.Def->Name), Qt::CaseInsensitive) == 0)
            return &s;
    return nullptr;
}

// The Exception message names the style as it was given.
const TStyle& StyleOrRaise(const QString& name) {
    if (const TStyle* s = FindStyle(name))
        return *s;
    throw Exception(Format("Style '%s' not found", {name}));
}

// Starts with styles on, no style chosen (State fills in the first one) and raised bevels.
struct TThemeState {
    bool Enabled = true;
    const TStyle* Active = nullptr;
    bool FlatBevels = false;
};

// Active is filled lazily with the first style, so every caller sees it non-null.
TThemeState& State() {
    static TThemeState state;
    if (!state.Active)
        state.Active = &Styles().front();
    return state;
}

// Builds an opaque QColor from the three channels alone.
QColor Q(TColor c) {
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

} // namespace

const QString& TThemeTable::WindowsStyleName() {
    static const QString name = QStringLiteral("Windows");
    return name;
}

bool TThemeTable::Enabled() {
    return State().Enabled;
}

void TThemeTable::SetEnabled(bool value) {
    State().Enabled = value;
}

QStringList TThemeTable::StyleNames() {
    QStringList names;
    for (const TStyle& s : Styles())
        names << QString::fromLatin1(s.Def->Name);
    return names;
}

// canonical receives the table's spelling, e.g. "windows10 dark" gives "Windows10 Dark", or is
// cleared when the name is unknown.
bool TThemeTable::IsValidStyle(const QString& name, QString* canonical) {
    const TStyle* s = FindStyle(name);
    if (canonical)
        *canonical = s ? QString::fromLatin1(s->Def->Name) : QString();
    return s != nullptr;
}

bool TThemeTable::IsDarkStyle(const QString& name) {
    return StyleOrRaise(name).Def->Dark;
}

QString TThemeTable::ActiveStyleName() {
    return QString::fromLatin1(State().Active->Def->Name);
}

// StyleOrRaise runs before the assignment, so an unknown name throws and leaves Active unchanged.
QString TThemeTable::SetActiveStyle(const QString& name) {
    const TStyle& style = StyleOrRaise(name);
    State().Active = &style;
    return QString::fromLatin1(style.Def->Name);
}

// The style name is checked first, so an unknown style raises even for a colour that is not a
// system colour. An index of SysColorCount or more returns the colour unchanged rather than
// reading past the table.
TColor TThemeTable::StyleColorToRGB(const QString& name, TColor color) {
    const TStyle& style = StyleOrRaise(name);
    if (!IsSystemColor(color))
        return color;
    const int index = SystemColorIndex(color);
    if (index >= SysColorCount)
        return color;
    return style.Colors[std::size_t(index)];
}

// Compares pointers with the first style, so "Windows" returns designed colours as they are
// (clInfoBk stays clInfoBk). Any other style is looked up again by name. Enabled is not checked
// here; StyledColor does that.
TColor TThemeTable::GetSystemColor(TColor color) {
    const TThemeState& st = State();
    if (st.Active == &Styles().front())
        return color;
    return StyleColorToRGB(ActiveStyleName(), color);
}

// Sets the same roles for all three colour groups. After the loop it overrides the Disabled text
// roles with gray text and mutes the Inactive highlight. Those overrides must follow the loop or
// it would overwrite them.
QPalette TThemeTable::Palette(const QString& name) {
    const TStyle& style = StyleOrRaise(name);
    const TSystemColors& c = style.Colors;
    auto at = [&](int index) { return Q(c[std::size_t(index)]); };

    QPalette p;
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        p.setColor(g, QPalette::Window, at(COLOR_BTNFACE));
        p.setColor(g, QPalette::WindowText, at(COLOR_WINDOWTEXT));
        p.setColor(g, QPalette::Base, at(COLOR_WINDOW));
        // Halfway between window and face: for "Windows", 0xFFFFFF and 0xEFEFEF give 255 - 800/100
        // = 247, i.e. 0xF7F7F7.
        p.setColor(g, QPalette::AlternateBase, Q(Mix(c[COLOR_WINDOW], c[COLOR_BTNFACE], 50)));
        p.setColor(g, QPalette::Text, at(COLOR_WINDOWTEXT));
        p.setColor(g, QPalette::Button, at(COLOR_BTNFACE));
        p.setColor(g, QPalette::ButtonText, at(COLOR_BTNTEXT));
        p.setColor(g, QPalette::BrightText, style.Def->Dark ? Qt::white : Qt::red);
        p.setColor(g, QPalette::Light, at(COLOR_BTNHIGHLIGHT));
        p.setColor(g, QPalette::Midlight, at(COLOR_3DLIGHT));
        p.setColor(g, QPalette::Mid, Q(Mix(c[COLOR_BTNFACE], c[COLOR_BTNSHADOW], 50)));
        p.setColor(g, QPalette::Dark, at(COLOR_BTNSHADOW));
        p.setColor(g, QPalette::Shadow, at(COLOR_3DDKSHADOW));
        p.setColor(g, QPalette::Highlight, at(COLOR_HIGHLIGHT));
        p.setColor(g, QPalette::HighlightedText, at(COLOR_HIGHLIGHTTEXT));
        p.setColor(g, QPalette::ToolTipBase, at(COLOR_INFOBK));
        p.setColor(g, QPalette::ToolTipText, at(COLOR_INFOTEXT));
        p.setColor(g, QPalette::Link, at(COLOR_HOTLIGHT));
        // darker(120) divides the colour's value by 1.2.
        p.setColor(g, QPalette::LinkVisited, at(COLOR_HOTLIGHT).darker(120));
        p.setColor(g, QPalette::PlaceholderText, at(COLOR_GRAYTEXT));
    }
    for (QPalette::ColorRole r : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, r, at(COLOR_GRAYTEXT));
    p.setColor(QPalette::Inactive, QPalette::Highlight,
               Q(Mix(c[COLOR_HIGHLIGHT], c[COLOR_BTNFACE], 30)));
    return p;
}

// Starts from Palette(name), so the Disabled text keeps its gray and only the backgrounds are
// replaced.
QPalette TThemeTable::MenuBarPalette(const QString& name) {
    const TStyle& style = StyleOrRaise(name);
    QPalette p = Palette(name);
    if (&style == &Styles().front())
        return p; // the plain look is Fusion as it is
    const TSystemColors& c = style.Colors;
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive}) {
        p.setColor(g, QPalette::Window, Q(c[COLOR_MENUBAR]));
        p.setColor(g, QPalette::Button, Q(c[COLOR_MENUBAR]));
        p.setColor(g, QPalette::WindowText, Q(c[COLOR_MENUTEXT]));
        p.setColor(g, QPalette::ButtonText, Q(c[COLOR_MENUTEXT]));
        p.setColor(g, QPalette::Highlight, Q(c[COLOR_HIGHLIGHT]));
    }
    p.setColor(QPalette::Disabled, QPalette::Window, Q(c[COLOR_MENUBAR]));
    p.setColor(QPalette::Disabled, QPalette::Button, Q(c[COLOR_MENUBAR]));
    return p;
}

// ---------------------------------------------------------------------------

bool IsNonWindowsStyleActive() {
    // Compares by name. ActiveStyleName returns the table's spelling, so the exact comparison with
    // "Windows" matches.
    return TThemeTable::Enabled() &&
           TThemeTable::ActiveStyleName() != TThemeTable::WindowsStyleName();
}

// Returns the colour unchanged when styles are off or "Windows" is active.
TColor StyledColor(TColor color) {
    if (IsNonWindowsStyleActive())
        return TThemeTable::GetSystemColor(color);
    return color;
}

// Each channel is linearised from sRGB, then weighted into a relative luminance, and the ratio is
// (brighter + 0.05) / (darker + 0.05). Argument order does not matter. Black on white gives 1.05 /
// 0.05 = 21.
double ContrastRatio(const QColor& a, const QColor& b) {
    const auto luminance = [](const QColor& c) {
        const auto channel = [](double v) {
            return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) +
               0.0722 * channel(c.blueF());
    };
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Works in HSL, so hue and saturation stay fixed while only lightness rises. The loop runs at most
// 255 steps and stops at white even if the ratio is still short. Against a white ground, any ratio
// above 1 therefore returns white.
QColor LightenToContrast(const QColor& color, const QColor& ground, double ratio) {
    QColor lit = color.toHsl();
    // Steps of 1/255 in lightness: the first that is enough is the nearest.
    while (ContrastRatio(lit, ground) < ratio && lit.lightness() < 255)
        lit.setHsl(lit.hslHue(), lit.hslSaturation(), lit.lightness() + 1);
    // Hands callers back an RGB colour, whatever the input's spec.
    return lit.toRgb();
}

// Only stored; this code does not read it except through GetFlatBevels.
void SetFlatBevels(bool value) {
    State().FlatBevels = value;
}

bool GetFlatBevels() {
    return State().FlatBevels;
}

// Restores exactly the starting values of TThemeState, with the active style set to the first one.
void ResetThemeTable() {
    TThemeState& st = State();
    st.Enabled = true;
    st.Active = &Styles().front();
    st.FlatBevels = false;
}
