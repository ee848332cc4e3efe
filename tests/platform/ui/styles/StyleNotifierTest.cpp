/*
 * Checks that a change of application style reaches whatever follows it. A follower connected to
 * TStyleNotifier records each new style name and rereads a system colour. Controls coloured with a
 * system colour take the new theme's value, while controls with fixed colours keep theirs. A style
 * applied to a single widget subtree emits only SubtreeStyled and restyles only that subtree,
 * leaving the active style and all other widgets as they were. Each test holds a TStyleGuard for
 * its whole run.
 */
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/Styles.h"

#include "support/StyleGuard.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>

namespace {

// A follower as a title bar is: it recolours itself on every change of style.
class TTitleFollower : public QObject {
public:
    // Both connections use this as the context object, so Qt drops them when the follower is
    // destroyed at the end of each test.
    TTitleFollower() {
        connect(&TStyleNotifier::Instance(), &TStyleNotifier::StyleChanged, this,
                [this](const QString& name) {
                    Changes << name;
                    Highlight = TStyleManager::GetSystemColor(clHighlight);
                });
        connect(&TStyleNotifier::Instance(), &TStyleNotifier::SubtreeStyled, this,
                [this](const QString& name, QWidget* root) {
                    Previews << name + " on " + root->objectName();
                });
    }
    QStringList Changes;
    QStringList Previews;
    TColor Highlight = clNone;
};

TEST(StyleNotifier, AThemeChangeTellsFollowersAndRecoloursSystemColours) {
    TestApp();
    TStyleGuard guard;
    TStyleManager::SetStyle("Windows10");
    TTitleFollower follower;
    TEdit edit;
    edit.SetColor(clHighlight);
    TEdit fixed;
    fixed.SetColor(clRed);
    // The clHighlight edit's Base colour under Windows10 is kept, to show it changes once the
    // theme switches.
    const QColor lightHighlight = edit.palette().color(QPalette::Base);

    // The name is given in lower case, yet the follower receives the style's own spelling
    // "Windows10 BlackPearl".
    TStyleManager::SetStyle("windows10 blackpearl");
    EXPECT_EQ(follower.Changes, QStringList{"Windows10 BlackPearl"});
    EXPECT_EQ(follower.Highlight,
              TStyleManager::StyleColorToRGB("Windows10 BlackPearl", clHighlight));
    EXPECT_NE(edit.palette().color(QPalette::Base), lightHighlight);
    EXPECT_EQ(edit.palette().color(QPalette::Base), TColorToQColor(clHighlight));
    EXPECT_EQ(fixed.palette().color(QPalette::Base), QColor(255, 0, 0));

    // An unknown style changes nothing and tells nobody.
    EXPECT_THROW(TStyleManager::SetStyle("NoSuchStyle"), Exception);
    // The failed switch to an unknown style leaves the single earlier change as the only one
    // recorded.
    EXPECT_EQ(follower.Changes.size(), 1);
}

TEST(StyleNotifier, APreviewStylesItsSubtreeAlone) {
    TestApp();
    TStyleGuard guard;
    TStyleManager::SetStyle("Windows10");
    TTitleFollower follower;
    QWidget window;
    auto* preview = new TPanel(&window);
    preview->setObjectName("pnlPreview");
    auto* inside = new TEdit(preview);
    auto* outside = new TEdit(&window);
    const QColor before = outside->palette().color(QPalette::Base);

    TStyleManager::ApplyToWidget("Windows10 BlackPearl", preview);
    // The widgets must be shown first, because the style sheet reaches their palettes only when
    // they are polished.
    window.show(); // style sheets reach the palettes as the widgets are polished
    EXPECT_EQ(TStyleManager::ActiveStyleName(), "Windows10");
    EXPECT_TRUE(follower.Changes.isEmpty());
    EXPECT_EQ(follower.Previews, QStringList{"Windows10 BlackPearl on pnlPreview"});
    // Palette reads the dark theme's colours without making it the active style.
    const QColor dark = TStyleManager::Palette("Windows10 BlackPearl").color(QPalette::Base);
    EXPECT_NE(dark, before);
    EXPECT_EQ(inside->palette().color(QPalette::Base), dark);
    EXPECT_EQ(outside->palette().color(QPalette::Base), before);
}

} // namespace
