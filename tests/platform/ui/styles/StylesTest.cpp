/*
 * Checks the colour helpers and the style manager: how colour numbers pack channels and mark
 * system colours, that every listed style turns each system colour into a readable plain colour
 * that is as light or dark as the style claims, and that switching styles changes what system
 * colours resolve to, the program palette and a widget subtree. Readability is measured with
 * Luminance and Contrast, which give a relative luminance and a ratio between two colours.
 */
#include "platform/ui/Styles.h"
#include "platform/gui/Graphics.h"
#include "platform/rtl/SysUtils.h"

#include "support/StyleGuard.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QProxyStyle>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// Linearises each 0–255 channel and then weights green most and blue least, so black gives 0 and
// white gives 1.
double Luminance(TColor c) {
    auto lin = [](int v) {
        const double s = v / 255.0;
        return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * lin(GetRValue(c)) + 0.7152 * lin(GetGValue(c)) + 0.0722 * lin(GetBValue(c));
}

double Contrast(TColor a, TColor b) {
    const double la = Luminance(a), lb = Luminance(b);
    // The brighter luminance always goes on top, so argument order does not matter: black on white
    // gives (1 + 0.05) / (0 + 0.05) = 21, and equal colours give 1.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

} // namespace

TEST(Graphics, ColourNumbersKeepRedInTheLowByteAndSystemColoursSymbolic) {
    // Red sits in the low byte, green in the next and blue above it: RGB(233, 190, 22) = 233 +
    // 190·256 + 22·65536 = 1490665.
    EXPECT_EQ(RGB(255, 0, 0), 255);
    EXPECT_EQ(RGB(0, 153, 0), 39168);
    EXPECT_EQ(RGB(233, 190, 22), 1490665);
    EXPECT_EQ(GetBValue(0xFF0000), 255);
    // System colours have the top bit set and a small index below it, so they cannot clash with
    // packed RGB values, which reach at most 0xFFFFFF.
    EXPECT_EQ(std::uint32_t(clInfoBk), 0x80000018u);
    EXPECT_EQ(std::uint32_t(clBtnFace), 0x8000000Fu);
    EXPECT_EQ(std::uint32_t(clWindow), 0x80000005u);
    EXPECT_TRUE(IsSystemColor(clHighlightText));
    EXPECT_FALSE(IsSystemColor(clWhite));
    EXPECT_FALSE(IsSystemColor(clNone));
    EXPECT_EQ(QColorToTColor(QColor(1, 2, 3)), RGB(1, 2, 3));
    EXPECT_EQ(TColorToQColor(RGB(10, 20, 30)), QColor(10, 20, 30));
    EXPECT_EQ(TColorToQColor(clNone).alpha(), 0);
}

TEST(Styles, WindowsFirstThenTwelveEmbeddedStylesWithTheDefaultAmongThem) {
    const QStringList names = TStyleManager::StyleNames();
    ASSERT_EQ(names.size(), 13);
    EXPECT_EQ(names.first(), "Windows");
    EXPECT_TRUE(names.contains("Windows10 BlackPearl"));
    EXPECT_TRUE(names.contains("Windows10"));
    QString canonical;
    EXPECT_TRUE(TStyleManager::IsValidStyle("windows10 blackpearl", &canonical));
    EXPECT_EQ(canonical, "Windows10 BlackPearl");
    EXPECT_FALSE(TStyleManager::IsValidStyle("Nope", &canonical));
    EXPECT_TRUE(canonical.isEmpty());
    EXPECT_TRUE(TStyleManager::IsDarkStyle("Windows10 BlackPearl"));
    EXPECT_FALSE(TStyleManager::IsDarkStyle("Windows"));
}

TEST(Styles, EveryStyleIsReadableAndLightOrDarkAsItSays) {
    for (const QString& name : TStyleManager::StyleNames()) {
        SCOPED_TRACE(name.toStdString());
        auto c = [&](TColor sys) { return TStyleManager::StyleColorToRGB(name, sys); };
        // Text stays readable on each of its backgrounds.
        EXPECT_GE(Contrast(c(clWindow), c(clWindowText)), 7.0);
        EXPECT_GE(Contrast(c(clBtnFace), c(clBtnText)), 7.0);
        EXPECT_GE(Contrast(c(clBtnFace), c(clWindowText)), 7.0);
        EXPECT_GE(Contrast(c(clInfoBk), c(clInfoText)), 4.5);
        EXPECT_GE(Contrast(c(clHighlight), c(clHighlightText)), 3.0);
        EXPECT_GE(Contrast(c(clActiveCaption), c(clCaptionText)), 4.5);
        // Dark styles: dark surfaces, light text; light styles the other way.
        const bool dark = TStyleManager::IsDarkStyle(name);
        // A style is judged dark when its surfaces fall under 0.2 and its text rises over 0.5, and
        // this must agree with IsDarkStyle.
        EXPECT_EQ(Luminance(c(clWindow)) < 0.2, dark);
        EXPECT_EQ(Luminance(c(clBtnFace)) < 0.2, dark);
        EXPECT_EQ(Luminance(c(clWindowText)) > 0.5, dark);
        // Bevels go lighter towards the light and darker towards the shadow.
        EXPECT_GT(Luminance(c(clBtnHighlight)), Luminance(c(clBtnFace)));
        EXPECT_LT(Luminance(c(clBtnShadow)), Luminance(c(clBtnFace)));
        EXPECT_LT(Luminance(c(cl3DDkShadow)), Luminance(c(clBtnShadow)));
        // Every system colour resolves to a plain colour.
        for (int i = 0; i < SysColorCount; ++i)
            EXPECT_FALSE(IsSystemColor(c(SysColor(i)))) << i;
    }
}

TEST(Styles, PlainColoursPassUnchangedAndStylesDiffer) {
    // Only system colours are mapped: plain RGB values and clNone come back as given, and an
    // unknown style name throws instead of falling back.
    EXPECT_EQ(TStyleManager::StyleColorToRGB("Windows10 BlackPearl", RGB(1, 2, 3)), RGB(1, 2, 3));
    EXPECT_EQ(TStyleManager::StyleColorToRGB("Windows10 BlackPearl", clNone), clNone);
    EXPECT_NE(TStyleManager::StyleColorToRGB("Windows10 BlackPearl", clInfoBk),
              TStyleManager::StyleColorToRGB("Windows10", clInfoBk));
    EXPECT_THROW(TStyleManager::StyleColorToRGB("No such style", clInfoBk), Exception);
}

TEST(Styles, TheSystemColourMappingLeavesColoursAloneUnderThePlainLook) {
    TStyleGuard guard;
    TStyleManager::SetStyle("Windows");
    EXPECT_EQ(TStyleManager::ActiveStyleName(), "Windows");
    // Under the plain Windows look GetSystemColor returns the symbolic value unchanged, while
    // ColorToRGB still resolves it to that style's concrete colour.
    EXPECT_EQ(TStyleManager::GetSystemColor(clInfoBk), clInfoBk);
    // ... while painting still needs real values
    EXPECT_EQ(ColorToRGB(clInfoBk), TStyleManager::StyleColorToRGB("Windows", clInfoBk));
    EXPECT_FALSE(IsSystemColor(ColorToRGB(clInfoBk)));

    // A lower-case name is accepted and stored in its listed spelling; after that GetSystemColor
    // maps system colours to the active style and still leaves plain colours alone.
    TStyleManager::SetStyle("windows10 blackpearl");
    EXPECT_EQ(TStyleManager::ActiveStyleName(), "Windows10 BlackPearl");
    const TColor pearl = TStyleManager::StyleColorToRGB("Windows10 BlackPearl", clInfoBk);
    EXPECT_EQ(TStyleManager::GetSystemColor(clInfoBk), pearl);
    EXPECT_EQ(ColorToRGB(clInfoBk), pearl);
    EXPECT_EQ(TStyleManager::GetSystemColor(RGB(9, 9, 9)), RGB(9, 9, 9));
}

TEST(Styles, AnUnknownStyleRaisesAndChangesNothing) {
    TStyleGuard guard;
    TStyleManager::SetStyle("Carbon");
    // A failed SetStyle throws and TrySetStyle returns false for the same name; neither replaces
    // the style set just before.
    EXPECT_THROW(TStyleManager::SetStyle("Windows 95"), Exception);
    EXPECT_FALSE(TStyleManager::TrySetStyle("Windows 95"));
    EXPECT_EQ(TStyleManager::ActiveStyleName(), "Carbon");
}

TEST(Styles, ThePaletteCarriesTheSystemColours) {
    const QString name = "Ruby Graphite";
    // The palette takes Window from clBtnFace, Base from clWindow and disabled Text from
    // clGrayText.
    const QPalette p = TStyleManager::Palette(name);
    auto q = [&](TColor sys) { return TColorToQColor(TStyleManager::StyleColorToRGB(name, sys)); };
    EXPECT_EQ(p.color(QPalette::Active, QPalette::Window), q(clBtnFace));
    EXPECT_EQ(p.color(QPalette::Active, QPalette::Base), q(clWindow));
    EXPECT_EQ(p.color(QPalette::Active, QPalette::Text), q(clWindowText));
    EXPECT_EQ(p.color(QPalette::Active, QPalette::ButtonText), q(clBtnText));
    EXPECT_EQ(p.color(QPalette::Active, QPalette::Highlight), q(clHighlight));
    EXPECT_EQ(p.color(QPalette::Active, QPalette::ToolTipBase), q(clInfoBk));
    EXPECT_EQ(p.color(QPalette::Disabled, QPalette::Text), q(clGrayText));
    // The menu bar on its own colours; the plain look leaves it as Fusion has it.
    const QPalette bar = TStyleManager::MenuBarPalette(name);
    EXPECT_EQ(bar.color(QPalette::Window), q(clMenuBar));
    EXPECT_EQ(bar.color(QPalette::ButtonText), q(clMenuText));
    EXPECT_EQ(bar.color(QPalette::Highlight), q(clHighlight));
    EXPECT_EQ(TStyleManager::MenuBarPalette("Windows"), TStyleManager::Palette("Windows"));
}

// On a dark style an unchecked check box or radio button still shows its
// outline against the window.
TEST(Styles, CheckBoxesAndRadioButtonsShowOnADarkStyle) {
    TestApp();
    TStyleGuard guard;
    TStyleManager::SetStyle("Windows10 BlackPearl");
    QCheckBox box("box");
    QRadioButton radio("radio");
    const struct {
        QAbstractButton* button;
        QStyle::SubElement indicator;
    } cases[] = {{&box, QStyle::SE_CheckBoxIndicator}, {&radio, QStyle::SE_RadioButtonIndicator}};
    for (const auto& c : cases) {
        c.button->adjustSize();
        const QImage image = c.button->grab().toImage();
        QStyleOptionButton option;
        option.initFrom(c.button);
        const QRect rect =
            c.button->style()->subElementRect(c.indicator, &option, c.button) & image.rect();
        ASSERT_FALSE(rect.isEmpty());
        const int window = c.button->palette().window().color().lightness();
        // contrast ends as the largest lightness difference (0–255) between any indicator pixel
        // and the window colour.
        int contrast = 0;
        for (int y = rect.top(); y <= rect.bottom(); ++y)
            for (int x = rect.left(); x <= rect.right(); ++x)
                contrast =
                    std::max(contrast, std::abs(image.pixelColor(x, y).lightness() - window));
        EXPECT_GT(contrast, 80) << c.button->text().toStdString();
    }
}

TEST(Styles, AStyleAppliesToTheProgramOrToOneSubtree) {
    TestApp();
    TStyleGuard guard;
    TStyleManager::SetStyle("Windows");
    // Fusion under the program's own touches
    const auto* program = qobject_cast<const QProxyStyle*>(QApplication::style());
    ASSERT_NE(program, nullptr);
    EXPECT_EQ(program->baseStyle()->name().toLower(), "fusion");
    EXPECT_EQ(QApplication::palette().color(QPalette::Base),
              TColorToQColor(TStyleManager::StyleColorToRGB("Windows", clWindow)));

    QWidget outside;
    QWidget preview;
    auto* edit = new QLineEdit(&preview);
    // Only the given widget and its children change: the child edit gets the dark colours and a
    // style object of its own, while ActiveStyleName and widgets outside keep the program's style.
    TStyleManager::ApplyToWidget("Windows10 Dark", &preview);
    // The preview shows the dark style; the program stays as it was.
    EXPECT_EQ(TStyleManager::ActiveStyleName(), "Windows");
    EXPECT_EQ(edit->palette().color(QPalette::Base),
              TColorToQColor(TStyleManager::StyleColorToRGB("Windows10 Dark", clWindow)));
    // Fusion under the program's touches, the preview's own instance
    EXPECT_NE(edit->style(), QApplication::style());
    EXPECT_EQ(outside.palette().color(QPalette::Base),
              TColorToQColor(TStyleManager::StyleColorToRGB("Windows", clWindow)));

    TStyleManager::SetStyle("Sky");
    EXPECT_EQ(QApplication::palette().color(QPalette::Window),
              TColorToQColor(TStyleManager::StyleColorToRGB("Sky", clBtnFace)));
    EXPECT_TRUE(qApp->styleSheet().isEmpty()); // a style sheet would stop fonts passing on
    QMenuBar bar;
    bar.ensurePolished(); // as shown
    EXPECT_EQ(bar.palette().color(QPalette::Window),
              TColorToQColor(TStyleManager::StyleColorToRGB("Sky", clMenuBar)));
    EXPECT_THROW(TStyleManager::ApplyToWidget("Nope", &preview), Exception);
}
