// The theme selector: its size for counts and monitors, which styles get a
// cell and in which column, the choice and its label, OK and Cancel through
// the dialog service with the hourglass put back, the painted thumbnail's
// geometry and colours, and the captions of both previews.

#include "controls/QVXCtrls.h"
#include "controls/QVXTypes.h"
#include "foundation/QVLibMessages.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"
#include "support/DialogsTesting.h"
#include "support/StyleGuard.h"
#include "support/TestSupport.h"
#include "ui/analysis/FVCLThemeSelector.h"
#include "ui/analysis/QVVCLStylePreview.h"
#include "ui/analysis/QVVCLStylePreviewForm.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTabBar>
#include <QWheelEvent>

namespace {

class ThemeSelector : public ::testing::Test {
protected:
    // Runs before each test, after the fixture's members are built: the test application must
    // exist before any widget, and the style services are turned on before InitializeQVXTypes,
    // because a table built with them off gives no style attributes (see the last part of the OK
    // and Cancel test).
    void SetUp() override {
        TestApp();
        TStyleManager::SetEnabled(true);
        InitializeQVXTypes();
    }
    // Rebuilds the table after each test so that attributes a test registered by hand, or a table
    // built with the style services off, do not reach the next test.
    void TearDown() override { InitializeQVXTypes(); }

    // Linear search by caption in the order StyleButtons gives. A missing style records a
    // non-fatal failure naming it instead of stopping the test.
    static TQVXButton* ButtonOf(TVCLThemeSelectorForm& form, const QString& style) {
        for (TQVXButton* button : form.StyleButtons())
            if (button->Caption() == style)
                return button;
        ADD_FAILURE() << "no button for " << style.toStdString();
        return nullptr;
    }
    // A bold font is how the selector marks the chosen style, so this list holds the marked
    // captions in button order; more than one entry means a mark was not cleared.
    static QStringList BoldButtons(TVCLThemeSelectorForm& form) {
        QStringList bold;
        for (TQVXButton* button : form.StyleButtons())
            if (button->font().bold())
                bold << button->Caption();
        return bold;
    }
    // Searches the panel's children recursively, so buttons nested inside the cells are found too;
    // the order is the order findChildren returns.
    static QStringList Captions(QWidget* flowPanel) {
        QStringList captions;
        for (TQVXButton* button : flowPanel->findChildren<TQVXButton*>())
            captions << button->Caption();
        return captions;
    }

    // As a member it is built before SetUp and destroyed after TearDown, so it spans the whole of
    // each test.
    TStyleGuard FStyle;
};

// ThemeSelectorSizing takes the style count, the wanted columns and rows, the monitor size and a
// scroll-bar width of 16.
TEST(ThemeSelectorSizing, FollowsCountsMonitorAndScrollBars) {
    // Worked numbers from the expected values: a cell is 312 wide and 202 high, three rows give 3
    // x 202 + 38 + 25 = 669, scroll bars add 2 x 16 + 6 = 38 to the width, and a short monitor
    // caps the height at its height less 100 (500 gives 400, 768 gives 668).
    const struct {
        const char* Case;
        int Count, Columns, Rows;
        QSize Monitor;
        TThemeSelectorSizing Expected;
    } cases[] = {
        // 13 styles need 4 rows of 4: 3 shown, with scroll bars.
        {"thirteen styles on 1920 x 1080",
         13,
         4,
         3,
         {1920, 1080},
         {4 * 312 + 2 * 16 + 6, 669, true, 4}},
        {"twelve styles fit", 12, 4, 3, {1920, 1080}, {4 * 312, 669, false, 4}},
        {"fewer styles than columns", 3, 4, 3, {1920, 1080}, {3 * 312, 202 + 38 + 25, false, 3}},
        {"a monitor too low", 8, 4, 3, {1920, 500}, {4 * 312 + 2 * 16 + 6, 400, true, 4}},
        // 4 x 312 + 38 and 3 x 312 + 38 exceed 1024 - 100.
        {"a narrow monitor drops columns", 13, 4, 3, {1024, 768}, {2 * 312 + 38, 668, true, 2}},
        {"two rows too wide for the monitor", 8, 4, 3, {1200, 1080}, {3 * 312 + 38, 669, true, 3}},
        {"one column however narrow", 13, 4, 3, {300, 768}, {312 + 38, 668, true, 1}},
    };
    // SCOPED_TRACE names the case in any failure message, since all cases share one set of
    // assertions.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Case);
        const TThemeSelectorSizing sizing =
            ThemeSelectorSizing(c.Count, c.Columns, c.Rows, c.Monitor, 16);
        EXPECT_EQ(sizing.Width, c.Expected.Width);
        EXPECT_EQ(sizing.Height, c.Expected.Height);
        EXPECT_EQ(sizing.ScrollBars, c.Expected.ScrollBars);
        EXPECT_EQ(sizing.Columns, c.Expected.Columns);
    }
}

// Three columns (a 1366 pixels wide laptop) give the filling column two cells
// and the other one, not one cell each beside an empty band.
TEST(ThemeSelectorSizing, AnOddCountOfColumnsGivesTheFillingColumnTheExtraCell) {
    // Worked numbers: three columns with scroll bars give 974; the fixed column gets 312 + 16 + 3
    // = 331 and the filling one 643. Widened by 90, all 90 goes to the fixed column, and with a
    // single column the form is just halved: 350 / 2 = 175.
    const struct {
        int FormWidth, Columns, ScrollBar, Fixed;
    } cases[] = {
        {4 * 312 + 2 * 16 + 6, 4, 16, 2 * 312 + 16 + 3}, // halves
        {4 * 312, 4, 0, 2 * 312},
        {3 * 312 + 2 * 16 + 6, 3, 16, 312 + 16 + 3},
        {3 * 312, 3, 0, 312},
        {3 * 312 + 2 * 16 + 6 + 90, 3, 16, 312 + 16 + 3 + 90}, // widened by hand
        {312 + 2 * 16 + 6, 1, 16, (312 + 2 * 16 + 6) / 2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ThemeFixedColumnWidth(c.FormWidth, c.Columns, c.ScrollBar), c.Fixed)
            << c.FormWidth << " " << c.Columns;
}

// In CreatePreview the arguments after the parent are the columns, the rows and whether "Windows"
// is left out, as the two forms built here show.
TEST_F(ThemeSelector, UnderThePlainLookEveryStyleButWindowsGetsAPaintedThumbnail) {
    TStyleManager::SetStyle("Windows");
    auto form = TVCLThemeSelectorForm::CreatePreview(nullptr, 4, 3, true);
    // "Windows" is counted but has no cell.
    EXPECT_EQ(form->StyleCount(), 13);
    // 13 counted less the hidden "Windows" gives 12 cells, split into 5 light on the left and 7
    // dark on the right.
    EXPECT_EQ(form->StyleButtons().size(), 12);
    EXPECT_EQ(Captions(form->LeftFlowPanel),
              QStringList({"Emerald Light Slate", "Iceberg Classico", "Sky", "Windows10",
                           "Windows11 Modern Light"}));
    EXPECT_EQ(Captions(form->RightFlowPanel),
              QStringList({"Carbon", "Golden Graphite", "Ruby Graphite", "Windows10 BlackPearl",
                           "Windows10 Dark", "Windows10 SlateGray", "Windows11 Modern Dark"}));
    // Under the plain "Windows" look each cell holds a painted TQVVclStylesPreview, never a live
    // preview form.
    EXPECT_EQ(form->findChildren<TQVVclStylesPreview*>().size(), 12);
    EXPECT_TRUE(form->findChildren<TQVVCLPreviewForm*>().isEmpty());
    // Fewer light styles than dark: the light column keeps its side.
    EXPECT_EQ(form->LeftScrollBox->Align(), alLeft);
    EXPECT_EQ(form->RightScrollBox->Align(), alClient);
    // The active style has no cell: nothing is bold, nothing to apply.
    EXPECT_TRUE(BoldButtons(*form).isEmpty());
    EXPECT_FALSE(form->acApplyStyle->isEnabled());

    // With "Windows" shown it gets a cell, and the mark.
    auto all = TVCLThemeSelectorForm::CreatePreview(nullptr, 4, 3, false);
    EXPECT_EQ(all->StyleButtons().size(), 13);
    EXPECT_EQ(BoldButtons(*all), QStringList({"Windows"}));
}

// The active style is set before the form is built, because PreviousStyleName and the initial mark
// are taken from it at creation.
TEST_F(ThemeSelector, ChoosingMarksOneStyleAndEnablesApplyOnlyForAnotherStyle) {
    TStyleManager::SetStyle("Windows10 BlackPearl");
    auto form = TVCLThemeSelectorForm::CreatePreview(nullptr, 4, 3, true);
    // Live miniature forms under any style but the plain one.
    EXPECT_EQ(form->findChildren<TQVVCLPreviewForm*>().size(), 12);
    EXPECT_TRUE(form->findChildren<TQVVclStylesPreview*>().isEmpty());
    EXPECT_EQ(BoldButtons(*form), QStringList({"Windows10 BlackPearl"}));
    EXPECT_EQ(form->PreviousStyleName(), "Windows10 BlackPearl");
    EXPECT_FALSE(form->acApplyStyle->isEnabled());
    EXPECT_TRUE(form->StyleLabel->isHidden());

    // The form is shown before the clicks, as in every test that clicks or scrolls here.
    form->show();
    // Two clicks in a row check that the second clears the first mark, so only Carbon stays bold.
    ButtonOf(*form, "Sky")->click();
    ButtonOf(*form, "Carbon")->click();
    EXPECT_EQ(BoldButtons(*form), QStringList({"Carbon"}));
    EXPECT_EQ(form->StyleName(), "Carbon");
    EXPECT_TRUE(form->acApplyStyle->isEnabled());
    EXPECT_FALSE(form->StyleLabel->isHidden());
    EXPECT_EQ(form->StyleLabel->Caption(), "New selected theme: Carbon");

    // Back to the active style: nothing to apply.
    ButtonOf(*form, "Windows10 BlackPearl")->click();
    EXPECT_EQ(BoldButtons(*form), QStringList({"Windows10 BlackPearl"}));
    EXPECT_FALSE(form->acApplyStyle->isEnabled());
    EXPECT_TRUE(form->StyleLabel->isHidden());
}

// The registration runs before CreatePreview, because the split into columns is read from the
// registered attributes when the form is built.
TEST_F(ThemeSelector, MoreLightThanDarkStylesPutTheDarkColumnAtTheRight) {
    TStyleManager::SetStyle("Windows");
    // Every style registered light.
    for (const QString& name : TStyleManager::StyleNames())
        RegisterThemeAttributes(name, ttLight, clInfoBk, clBtnFace);
    auto form = TVCLThemeSelectorForm::CreatePreview(nullptr, 4, 3, true);
    // With every style light the sides swap: the light column fills and the dark one, now empty,
    // keeps its side.
    EXPECT_EQ(form->LeftScrollBox->Align(), alClient);
    EXPECT_EQ(form->RightScrollBox->Align(), alRight);
    EXPECT_TRUE(Captions(form->RightFlowPanel).isEmpty());
}

// The shorter light column's scroll range is expected to equal the dark one's, so both can keep
// the same position.
TEST_F(ThemeSelector, TheWheelOverEitherColumnScrollsBoth) {
    TStyleManager::SetStyle("Windows");
    // Two cells a row at most: seven dark styles need four rows, more than shown.
    auto form = TVCLThemeSelectorForm::CreatePreview(nullptr, 2, 2, true);
    form->show();
    QScrollBar* left = form->LeftScrollBox->verticalScrollBar();
    QScrollBar* right = form->RightScrollBox->verticalScrollBar();
    ASSERT_GT(right->maximum(), 0);
    EXPECT_EQ(left->maximum(), right->maximum());

    // A delta of -120 is one notch down and +120 one notch up; the event goes to the viewport,
    // where a scroll area takes its wheel events.
    const auto wheel = [](QWidget* over, int delta) {
        QWheelEvent event(QPointF(5, 5), over->mapToGlobal(QPointF(5, 5)), QPoint(),
                          QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(over, &event);
    };
    wheel(form->LeftScrollBox->viewport(), -120);
    EXPECT_GT(right->value(), 0);
    EXPECT_EQ(left->value(), right->value());
    // One notch back over the other column must return both to the top, so the link works in both
    // directions.
    wheel(form->RightScrollBox->viewport(), 120);
    EXPECT_EQ(right->value(), 0);
    EXPECT_EQ(left->value(), 0);
}

// The wheel over a live preview's tabs leaves its page: the columns scroll.
TEST_F(ThemeSelector, TheWheelOverAPreviewsTabsScrollsTheColumnsNotItsPages) {
    TStyleManager::SetStyle("Windows10 BlackPearl");
    auto form = TVCLThemeSelectorForm::CreatePreview(nullptr, 2, 2, true);
    form->show();
    QScrollBar* right = form->RightScrollBox->verticalScrollBar();
    ASSERT_GT(right->maximum(), 0);
    auto* preview = form->RightFlowPanel->findChild<TQVVCLPreviewForm*>();
    ASSERT_TRUE(preview);
    QTabBar* tabs = preview->TabControl->TabBar();
    ASSERT_EQ(tabs->currentIndex(), 0);
    QWheelEvent event(QPointF(5, 5), tabs->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(tabs, &event);
    EXPECT_EQ(tabs->currentIndex(), 0);
    EXPECT_GT(right->value(), 0);
    EXPECT_EQ(form->LeftScrollBox->verticalScrollBar()->value(), right->value());
}

// The scripted scope answers the dialog service by form name: RunForm queues the result and a
// callback that runs while the form is shown.
TEST_F(ThemeSelector, OkGivesTheChosenStyleCancelNoneAndTheHourglassNeverStays) {
    TStyleManager::SetStyle("Windows10 BlackPearl");
    TScriptedDialogsScope dialogs;
    // Starts true so the expectation below fails if the callback never ran.
    bool cursorWhileShown = true;
    dialogs->RunForm("VCLThemeSelectorForm", mrOk, [&](QWidget* shown) {
        cursorWhileShown = QApplication::overrideCursor() != nullptr;
        auto* form = static_cast<TVCLThemeSelectorForm*>(shown);
        ButtonOf(*form, "Ruby Graphite")->click();
    });
    // "Sky" on entry is not the active style; OK must overwrite it with the clicked style.
    QString style = "Sky";
    EXPECT_TRUE(ShowThemeSelector(style, true, 4, 3));
    EXPECT_EQ(style, "Ruby Graphite");
    EXPECT_FALSE(cursorWhileShown);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // Cancel leaves the string as it was, even though another style was clicked first.
    dialogs->RunForm("VCLThemeSelectorForm", mrCancel, [](QWidget* shown) {
        auto* form = static_cast<TVCLThemeSelectorForm*>(shown);
        ButtonOf(*form, "Carbon")->click();
    });
    EXPECT_FALSE(ShowThemeSelector(style, true, 4, 3));
    EXPECT_EQ(style, "Ruby Graphite");
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // The style services off when the table was built: no style has
    // attributes, and building the selector raises.
    TStyleManager::SetEnabled(false);
    InitializeQVXTypes();
    TStyleManager::SetEnabled(true);
    // Raising must still put the hourglass back, and it happens before any form reaches the dialog
    // service, so only the two scripted forms were run and both answers were used.
    EXPECT_THROW(ShowThemeSelector(style, true, 4, 3), Exception);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(dialogs->AllAnswered());
    EXPECT_EQ(dialogs->FormsRun().size(), 2u);
}

// ---------------------------------------------------------------------------
// The painted thumbnail

TEST(StylePreviewGeometry, ScalesEachPartRoundingHalvesToEven) {
    // The frame holds the caption height and the left, right and bottom widths, as the expected
    // rectangles show: the left frame is 160 - 20 - 4 = 136 high.
    const TStylePreviewFrame frame{20, 4, 4, 4};
    const QStringList menus{"File", "Edit", "View", "Help"};
    const QSize size(300, 160);

    // At scale 1 the menu items step 32 pixels, the edits are 80 x 25 stepping 85, and the buttons
    // 75 x 25 stepping 80 across and 30 down; the check caption starts at the box's right edge,
    // 169 + 25 = 194.
    const TStylePreviewGeometry one = StylePreviewGeometry(1.0, size, frame, menus, false);
    EXPECT_EQ(one.CaptionBar, QRect(0, 0, 300, 20));
    EXPECT_EQ(one.LeftFrame, QRect(0, 20, 4, 136));
    EXPECT_EQ(one.RightFrame, QRect(296, 20, 4, 136));
    EXPECT_EQ(one.BottomFrame, QRect(0, 156, 300, 4));
    EXPECT_EQ(one.MenuBar, QRect(4, 21, 292, 20));
    EXPECT_EQ(one.MenuItems[0], QPoint(14, 24));
    EXPECT_EQ(one.MenuItems[1], QPoint(46, 24));
    EXPECT_EQ(one.MenuItems[3], QPoint(110, 24));
    EXPECT_EQ(one.TextEdit, QRect(9, 55, 80, 25));
    EXPECT_EQ(one.RequiredEdit, QRect(94, 55, 80, 25));
    EXPECT_EQ(one.ReadOnlyEdit, QRect(179, 55, 80, 25));
    EXPECT_EQ(one.NormalButton, QRect(9, 85, 75, 25));
    EXPECT_EQ(one.HotButton, QRect(89, 85, 75, 25));
    EXPECT_EQ(one.PressedButton, QRect(9, 115, 75, 25));
    EXPECT_EQ(one.DisabledButton, QRect(89, 115, 75, 25));
    EXPECT_EQ(one.CheckBox, QRect(169, 115, 25, 25));
    EXPECT_EQ(one.CheckCaption, QPoint(194, 115));

    // 37.5 -> 38, 112.5 -> 112, 67.5 -> 68, 268.5 -> 268, 13.5 -> 14.
    const TStylePreviewGeometry big = StylePreviewGeometry(1.5, size, frame, menus, false);
    EXPECT_EQ(big.CaptionBar, one.CaptionBar);
    EXPECT_EQ(big.MenuBar, QRect(4, 21, 292, 30));
    EXPECT_EQ(big.MenuItems[1], QPoint(62, 24));
    EXPECT_EQ(big.MenuItems[3], QPoint(158, 24));
    EXPECT_EQ(big.TextEdit, QRect(14, 2, 120, 38));
    EXPECT_EQ(big.RequiredEdit, QRect(141, 2, 120, 38));
    EXPECT_EQ(big.ReadOnlyEdit, QRect(268, 2, 120, 38));
    EXPECT_EQ(big.NormalButton, QRect(9, 48, 112, 38));
    EXPECT_EQ(big.HotButton, QRect(129, 48, 112, 38));
    EXPECT_EQ(big.PressedButton, QRect(9, 92, 112, 38));
    EXPECT_EQ(big.DisabledButton, QRect(129, 92, 112, 38));
    EXPECT_EQ(big.CheckBox, QRect(249, 92, 38, 38));
    EXPECT_EQ(big.CheckCaption, QPoint(287, 92));

    // The plain look draws its buttons 5 pixels lower; nothing else moves.
    const TStylePreviewGeometry plain = StylePreviewGeometry(1.5, size, frame, menus, true);
    EXPECT_EQ(plain.TextEdit, big.TextEdit);
    EXPECT_EQ(plain.NormalButton, big.NormalButton.translated(0, 5));
    EXPECT_EQ(plain.CheckBox, big.CheckBox.translated(0, 5));

    // No room between caption and bottom frame: no left frame.
    EXPECT_FALSE(StylePreviewGeometry(1.0, {300, 24}, frame, menus, false).LeftFrame.isValid());
}

TEST_F(ThemeSelector, TheThumbnailPaintsTheStylesColoursAndFollowsItsScale) {
    TQVVclStylesPreview preview;
    preview.resize(300, 160);
    preview.SetCustomStyle("carbon");
    // The name matches regardless of case and is kept in the registered spelling.
    EXPECT_EQ(preview.CustomStyle(), "Carbon");
    // The colours are resolved through the previewed style rather than used as given, which is why
    // the expected pixels come from StyleColorToRGB.
    preview.SetEditColors(clInfoBk, clDefault);
    const QImage painted = preview.grab().toImage();
    const TStylePreviewGeometry g = preview.Geometry();
    // The required edit filled in the style's own value of the colour; the
    // read-only one left out; the client area in the style's face colour.
    EXPECT_EQ(painted.pixelColor(g.RequiredEdit.center()),
              TColorToQColor(TStyleManager::StyleColorToRGB("Carbon", clInfoBk)));
    EXPECT_EQ(painted.pixelColor(g.ReadOnlyEdit.center()),
              TColorToQColor(TStyleManager::StyleColorToRGB("Carbon", clBtnFace)));
    // An unknown name raises instead of keeping the last style.
    EXPECT_THROW(preview.SetCustomStyle("No such style"), Exception);

    // ChangeScale(3, 2) multiplies by 3 / 2, and the text edit then has the same 120 x 38 that
    // StylePreviewGeometry gives at 1.5.
    preview.ChangeScale(3, 2);
    EXPECT_DOUBLE_EQ(preview.Scale(), 1.5);
    EXPECT_EQ(preview.Geometry().TextEdit.size(), QSize(120, 38));
}

// ---------------------------------------------------------------------------
// Captions of both previews

TEST_F(ThemeSelector, BothPreviewsTakeTheirCaptionsLineByLine) {
    // Fifteen lines, each ended by CRLF, so splitting leaves a trailing empty part, which
    // SkipEmptyParts drops.
    const QString lines = "F\r\nE\r\nV\r\nH\r\nText\r\nNorm\r\nHot!\r\nDown\r\nOff\r\nReq\r\n"
                          "Ro\r\nTick\r\nP1\r\nP2\r\nP3\r\n";
    TQVVCLPreviewForm form;
    form.SetCaptions(lines);
    // The lines are taken in this order: four menus, the normal edit, the normal, hot, pressed and
    // disabled button captions, the required and read-only edits, the check box and three tabs.
    const QStringList formCaptions{form.miFile->Caption(),
                                   form.miEdit->Caption(),
                                   form.miView->Caption(),
                                   form.miHelp->Caption(),
                                   form.FNormalTextEdit->Text(),
                                   form.FButtonNormal->Caption(),
                                   form.HotCaption(),
                                   form.PressedCaption(),
                                   form.FButtonDisabled->Caption(),
                                   form.FRequiredTextEdit->Text(),
                                   form.FReadOnlyTextEdit->Text(),
                                   form.CheckBox->Caption(),
                                   form.TabControl->TabBar()->tabText(0),
                                   form.TabControl->TabBar()->tabText(1),
                                   form.TabControl->TabBar()->tabText(2)};
    EXPECT_EQ(formCaptions, lines.split("\r\n", Qt::SkipEmptyParts));

    TQVVclStylesPreview thumbnail;
    thumbnail.SetCaptions(lines);
    // The thumbnail takes only the first 12 lines; the three tab captions belong to the live form
    // alone.
    EXPECT_EQ(thumbnail.Captions(), lines.split("\r\n", Qt::SkipEmptyParts).mid(0, 12));

    // Missing lines keep what was there.
    TQVVCLPreviewForm few;
    // Plain line feeds split too, and lines past the last one given keep their defaults.
    few.SetCaptions("A\nB");
    EXPECT_EQ(few.miEdit->Caption(), "B");
    EXPECT_EQ(few.miView->Caption(), "View");
    EXPECT_EQ(few.FButtonDisabled->Caption(), "Disabled");
    TQVVclStylesPreview fewer;
    fewer.SetCaptions("A");
    EXPECT_EQ(fewer.Captions().mid(0, 2), QStringList({"A", "Edit"}));
    EXPECT_EQ(fewer.Captions().last(), "Check");
}

TEST_F(ThemeSelector, ThePreviewFormsButtonShowsItsStateAndTheFormNeverCloses) {
    QWidget holder;
    // Parented to a holder so the preview is embedded as a child, not a window of its own.
    auto* form = new TQVVCLPreviewForm(&holder);
    form->SetCaptions(THEME_PREVIEW_VALUES());
    form->SetCustomStyle("Sky");
    // Three colours: the required edit's base, the read-only edit's base, and the read-only edit's
    // text.
    form->SetEditColors(RGB(1, 2, 3), RGB(4, 5, 6), RGB(7, 8, 9));
    holder.show();
    form->FormShow();
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(form->isWindow());
    // Styled like the rest, the coloured edits keep their colours.
    EXPECT_EQ(form->FNormalTextEdit->palette().color(QPalette::Base),
              TStyleManager::Palette("Sky").color(QPalette::Base));
    EXPECT_EQ(form->FRequiredTextEdit->palette().color(QPalette::Base), QColor(1, 2, 3));
    EXPECT_EQ(form->FReadOnlyTextEdit->palette().color(QPalette::Base), QColor(4, 5, 6));
    EXPECT_EQ(form->FReadOnlyTextEdit->palette().color(QPalette::Text), QColor(7, 8, 9));

    TButton* button = form->FButtonNormal;
    // Each event is sent straight to the button and the caption it shows afterwards is returned.
    // Press carries the left button as held, release carries no button held, as after a real
    // release.
    const auto send = [button](QEvent::Type type) {
        if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease) {
            QMouseEvent event(
                type, QPointF(2, 2), button->mapToGlobal(QPointF(2, 2)), Qt::LeftButton,
                type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(button, &event);
        } else {
            QEvent event(type);
            QCoreApplication::sendEvent(button, &event);
        }
        return button->Caption();
    };
    EXPECT_EQ(send(QEvent::Enter), "Hot");
    EXPECT_EQ(send(QEvent::MouseButtonPress), "Pressed");
    // After release the pointer is still over the button, so it goes back to hot, not normal.
    EXPECT_EQ(send(QEvent::MouseButtonRelease), "Hot");
    EXPECT_EQ(send(QEvent::Leave), "Normal");

    // close() returns false when the widget refuses to close; the form stays visible, so it stays
    // in its cell.
    EXPECT_FALSE(form->close());
    EXPECT_TRUE(form->isVisible());
}

} // namespace
