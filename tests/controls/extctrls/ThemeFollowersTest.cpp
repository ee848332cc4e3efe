/*
 * Checks that controls recolour when the application style changes: titles, edits showing the
 * focus colour, icon-font image lists, a subtree restyled on its own, and controls finished when
 * their form is built. Each test starts in the Light style, with a style guard and an icon colour
 * rule guard held by the fixture. The rule installed here, StyleIconColors, takes icon colours
 * from a style's button text and face. Focus sends focus events straight to a widget, so no window
 * has to be active.
 */
#include "controls/QVXCtrls.h"
#include "controls/QVXExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/IconFont.h"
#include "platform/ui/Styles.h"

#include "support/StyleGuard.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFocusEvent>

namespace {

const QString Light = QStringLiteral("Windows10");
const QString Dark = QStringLiteral("Windows10 BlackPearl");

// A colour rule that tells styles apart: the style's button text on its face.
void StyleIconColors(const QString& styleName, TColor& fontColor, TColor& maskColor) {
    // Each colour is resolved in the named style, so the tests can compare against StyleColorToRGB
    // of that style.
    fontColor = TStyleManager::StyleColorToRGB(styleName, clBtnText);
    maskColor = TStyleManager::StyleColorToRGB(styleName, clBtnFace);
}

void Focus(QWidget* widget, bool in) {
    QFocusEvent event(in ? QEvent::FocusIn : QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(widget, &event);
}

// Reads any palette role; tests pass WindowText and Base as well.
QColor Background(const QWidget* widget, QPalette::ColorRole role = QPalette::Window) {
    return widget->palette().color(role);
}

class ThemeFollowers : public ::testing::Test {
protected:
    void SetUp() override {
        TestApp();
        TStyleManager::SetStyle(Light);
    }
    TStyleGuard FStyle;
    TIconColorRuleGuard FRule{StyleIconColors};
};

TEST_F(ThemeFollowers, AThemeChangeRecoloursTitlesFocusedEditsAndIconLists) {
    QWidget window;
    auto* title = new TQVXTitle(&window);
    auto* focused = new TQVXEdit(&window);
    auto* recoloured = new TQVXEdit(&window); // the program set a colour while focused
    auto* idle = new TQVXEdit(&window);
    TIconFontImageList icons(&window);
    Focus(focused, true);
    Focus(recoloured, true);
    // A colour set while focused replaces the focus colour, and style changes then leave it red.
    recoloured->SetColor(clRed);
    // A focused edit shows clInfoBk resolved in the current style.
    ASSERT_EQ(focused->Color(), TStyleManager::StyleColorToRGB(Light, clInfoBk));

    TStyleManager::SetStyle(Dark);
    ASSERT_NE(TStyleManager::StyleColorToRGB(Light, clHighlight),
              TStyleManager::StyleColorToRGB(Dark, clHighlight));
    EXPECT_EQ(title->Color(), TStyleManager::StyleColorToRGB(Dark, clHighlight));
    EXPECT_EQ(Background(title, QPalette::WindowText),
              TColorToQColor(TStyleManager::StyleColorToRGB(Dark, clHighlightText)));
    EXPECT_TRUE(title->font().bold());

    // The focus colour is re-resolved under the new style, both as reported and in the Base role.
    EXPECT_EQ(focused->Color(), TStyleManager::StyleColorToRGB(Dark, clInfoBk));
    EXPECT_EQ(Background(focused, QPalette::Base),
              TColorToQColor(TStyleManager::StyleColorToRGB(Dark, clInfoBk)));
    EXPECT_EQ(recoloured->Color(), clRed);
    // An edit without focus keeps the system colour clWindow as a symbolic value.
    EXPECT_EQ(idle->Color(), clWindow);

    // Leaving restores the original system colour, seen under the new theme.
    Focus(focused, false);
    EXPECT_EQ(focused->Color(), clWindow);
    EXPECT_EQ(Background(focused, QPalette::Base),
              TColorToQColor(TStyleManager::StyleColorToRGB(Dark, clWindow)));
    // Once left, a further change does not bring the focus colour back.
    TStyleManager::SetStyle(Light);
    // Once focus has left, a style change does not bring the focus colour back.
    EXPECT_EQ(focused->Color(), clWindow);

    // Icon colours follow the installed rule and are recomputed on each style change.
    EXPECT_EQ(icons.FontColor(), TStyleManager::StyleColorToRGB(Light, clBtnText));
    EXPECT_EQ(icons.MaskColor(), TStyleManager::StyleColorToRGB(Light, clBtnFace));
    TStyleManager::SetStyle(Dark);
    EXPECT_EQ(icons.FontColor(), TStyleManager::StyleColorToRGB(Dark, clBtnText));
    EXPECT_EQ(icons.MaskColor(), TStyleManager::StyleColorToRGB(Dark, clBtnFace));
}

TEST_F(ThemeFollowers, APreviewRecoloursItsSubtreeAlone) {
    QWidget window;
    auto* preview = new TQVXPanel(&window);
    auto* titleInside = new TQVXTitle(preview);
    auto* editInside = new TQVXEdit(preview);
    editInside->SetColor(RGB(10, 20, 30));
    auto* titleOutside = new TQVXTitle(&window);
    auto* editOutside = new TQVXEdit(&window);
    TIconFontImageList icons(&window);
    icons.SetFontColor(RGB(1, 2, 3));
    Focus(editOutside, true);
    const QColor lightHighlight =
        TColorToQColor(TStyleManager::StyleColorToRGB(Light, clHighlight));

    // ApplyToWidget restyles the palettes of the preview and its children without changing the
    // active style.
    TStyleManager::ApplyToWidget(Dark, preview);
    window.show();
    EXPECT_EQ(Background(titleInside),
              TColorToQColor(TStyleManager::StyleColorToRGB(Dark, clHighlight)));
    EXPECT_EQ(Background(titleInside, QPalette::WindowText),
              TColorToQColor(TStyleManager::StyleColorToRGB(Dark, clHighlightText)));
    EXPECT_EQ(Background(editInside, QPalette::Base), QColor(10, 20, 30))
        << "a control's own colour stays in the preview";

    EXPECT_EQ(TStyleManager::ActiveStyleName(), Light);
    // The title's reported colour still comes from the active Light style, though its palette
    // shows Dark.
    EXPECT_EQ(titleInside->Color(), TStyleManager::StyleColorToRGB(Light, clHighlight));
    EXPECT_EQ(Background(titleOutside), lightHighlight);
    // Widgets outside the preview stay Light, the focused edit included.
    EXPECT_EQ(editOutside->Color(), TStyleManager::StyleColorToRGB(Light, clInfoBk));
    // An icon list given an explicit font colour keeps it.
    EXPECT_EQ(icons.FontColor(), RGB(1, 2, 3));
}

// A form whose constructor leaves a title and a check box as a form file would:
// the title's font not yet bold, the box sized by the design.
class TfmLoaded : public TForm {
public:
    TfmLoaded() {
        AddDesignName("fmLoaded");
        Title = new TQVXTitle(this);
        // A 9-point font that is not bold, so the test can see the title make it bold.
        Title->setFont(QFont(font().family(), 9));
        Check = new TQVXCheckBox(this);
        Check->SetCaption("Show the shot clock");
        // A 400 x 40 box larger than its caption, so the test can see it shrink.
        Check->SetBounds(10, 10, 400, 40);
    }
    TQVXTitle* Title;
    TQVXCheckBox* Check;
};

TEST_F(ThemeFollowers, TitlesAndCheckBoxesFinishWhenTheirFormIsBuilt) {
    auto form = CreateForm<TfmLoaded>();
    // Building the form makes the title bold and gives it the Light highlight colour.
    EXPECT_TRUE(form->Title->font().bold());
    EXPECT_EQ(form->Title->Color(), TStyleManager::StyleColorToRGB(Light, clHighlight));
    TQVXCheckBox* check = form->Check;
    const QRect text = CalcCaptionRect(check->rect(), check->Caption(), check->font());
    // The box's height becomes the bottom of its caption rectangle, and its width shrinks below
    // 400 while its left edge stays at 10.
    EXPECT_EQ(check->Height(), text.y() + text.height());
    EXPECT_LT(check->Width(), 400);
    EXPECT_EQ(check->Left(), 10);
}

} // namespace
