// The main window's look: the stored style applied at creation (an unknown
// one giving way to the default), and the theme chosen through the selector
// with the first start's Cancel rule.

#include "MainWindowFixture.h"

#include "controls/QVXCtrls.h"
#include "platform/ui/IconFont.h"
#include "platform/ui/Styles.h"
#include "ui/analysis/FVCLThemeSelector.h"

namespace {

class ThemeChoiceTest : public MainWindowTest {
protected:
    // The selector answered with result after a click on style (none: no click).
    void Answer(TModalResult result, const QString& style = {}) {
        Dialogs().RunForm("VCLThemeSelectorForm", result, [style](QWidget* shown) {
            auto* form = static_cast<TVCLThemeSelectorForm*>(shown);
            // "Windows" is never offered.
            for (TQVXButton* button : form->StyleButtons()) {
                EXPECT_NE(button->Caption(), "Windows");
                if (button->Caption() == style)
                    button->click();
            }
        });
    }
    TColor IconColor() const {
        return Form->findChild<TIconFontImageList*>("IconFontsImageList")->FontColor();
    }
};

TEST_F(ThemeChoiceTest, TheWindowOpensInTheStoredStyleAndAnUnknownOneGivesWayToTheDefault) {
    // Nothing stored: the default.
    EXPECT_EQ(TStyleManager::ActiveStyleName(), "Windows10 BlackPearl");

    GetCNRegistry()->SetStyleName("Sky");
    auto sky = CreateForm<TfmMain>();
    EXPECT_EQ(TStyleManager::ActiveStyleName(), "Sky");
    sky.reset();

    // A style this program does not have (an older one's, or edited by hand).
    GetCNRegistry()->SetStyleName("Windows 95 Teal");
    std::unique_ptr<TfmMain> other;
    EXPECT_NO_THROW(other = CreateForm<TfmMain>());
    EXPECT_EQ(TStyleManager::ActiveStyleName(), "Windows10 BlackPearl");
    EXPECT_EQ(GetCNRegistry()->StyleName(), "Windows10 BlackPearl");
    FreeCNSettings();
    EXPECT_EQ(GetCNRegistry()->StyleName(), "Windows10 BlackPearl");
}

TEST_F(ThemeChoiceTest, OkStoresAndAppliesTheChosenStyleCancelKeepsAStoredOne) {
    GetCNRegistry()->SetStyleName("Carbon");
    Form->ApplyStyle();

    Answer(mrOk, "Windows10");
    Form->ChooseTheme();
    EXPECT_EQ(GetCNRegistry()->StyleName(), "Windows10");
    EXPECT_EQ(TStyleManager::ActiveStyleName(), "Windows10");
    // The icon lists follow the style.
    EXPECT_EQ(IconColor(), RGB(0, 120, 215));

    Answer(mrCancel, "Sky");
    Form->ChooseTheme();
    EXPECT_EQ(GetCNRegistry()->StyleName(), "Windows10");
    EXPECT_EQ(TStyleManager::ActiveStyleName(), "Windows10");
    EXPECT_TRUE(Dialogs().AllAnswered());
    EXPECT_TRUE(Errors().isEmpty()) << Errors().join('\n').toStdString();
}

TEST_F(ThemeChoiceTest, CancelAtTheFirstStartStillStoresTheStyle) {
    ASSERT_FALSE(GetCNRegistry()->HasStyle());
    Answer(mrCancel, "Sky");
    // The first start's hook is the theme choice.
    Form->ThemeAction();
    EXPECT_TRUE(GetCNRegistry()->HasStyle());
    EXPECT_EQ(GetCNRegistry()->StyleName(), "Windows10 BlackPearl");
    EXPECT_EQ(TStyleManager::ActiveStyleName(), "Windows10 BlackPearl");
    EXPECT_TRUE(Dialogs().AllAnswered());

    // Asked once: the next start has a stored style.
    auto next = CreateForm<TfmMain>();
    int asked = 0;
    next->ThemeAction = [&asked] { ++asked; };
    next->FirstActionUpdate();
    EXPECT_EQ(asked, 0);
}

} // namespace
