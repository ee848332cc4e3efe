// The select-option dialog: its size from the options, the form's geometry,
// and every way out of SelectOption.

#include "controls/FQVSelectOption.h"
#include "controls/QVXTypes.h"
#include "foundation/QVCommonMessages.h"
#include "foundation/QVLibMessages.h"
#include "platform/rtl/Guards.h"
#include "support/DialogsTesting.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QRadioButton>
#include <QTimer>

#include <cmath>

namespace {

// Builds "Option 1" up to "Option count", joined by CRLF in the form SelectOption takes its
// options. A count of 0 gives an empty string.
QString Options(int count) {
    QStringList lines;
    for (int i = 1; i <= count; ++i)
        lines << QStringLiteral("Option %1").arg(i);
    return lines.join(QStringLiteral("\r\n"));
}

// The cases fit up to 20 options per column, with the height being the count divided by the
// columns times h, truncated. For example, 21 options give 2 columns and 21/2*23 = 241.5, so 241.
// 41 options give 3 columns and 41/3*23 = 314.33, so 314. 40 options give exactly 20*23.
TEST(SelectOption, SizeFromTheOptions) {
    const int w = 9;
    const int h = 23;
    struct TCase {
        int Count;
        int Columns;
        int Height;
    } cases[] = {
        {1, 1, h},
        {3, 1, 3 * h},
        {20, 1, 20 * h},
        {21, 2, int(std::trunc(21 / 2.0 * h))},
        {25, 2, int(std::trunc(25 / 2.0 * h))},
        {40, 2, 20 * h},
        {41, 3, int(std::trunc(41 / 3.0 * h))},
        // No options: one column and no height, never a division by zero.
        {0, 1, 0},
    };
    for (const TCase& c : cases) {
        const QStringList options = SplitOptionLines(Options(c.Count));
        ASSERT_EQ(options.size(), c.Count);
        const TSelectOptionSize size = SelectOptionSize(options, QStringLiteral("Pick"), w, h);
        EXPECT_EQ(size.Columns, c.Columns) << c.Count;
        EXPECT_EQ(size.Height, c.Height) << c.Count;
        // "Option 10" is the longest text once there are ten options.
        const int longest = c.Count == 0 ? 4 : c.Count >= 10 ? 9 : 8;
        EXPECT_EQ(size.Width, longest * w * c.Columns) << c.Count;
    }
    // A title longer than every option sets the width.
    EXPECT_EQ(SelectOptionSize({"a", "b"}, QStringLiteral("Choose one"), w, h).Width, 10 * w);
}

// Both CRLF and LF end a line. A final line break does not add an empty option, but empty lines
// between options are kept. Empty text gives no options.
TEST(SelectOption, LinesOfTheOptionText) {
    EXPECT_EQ(SplitOptionLines("a\r\nb\nc\r\n"), QStringList({"a", "b", "c"}));
    EXPECT_EQ(SplitOptionLines("a\n\nb"), QStringList({"a", "", "b"}));
    EXPECT_TRUE(SplitOptionLines("").isEmpty());
}

// The given 200x150 size is scaled by the form's scale factor and rounded. The 25 options are laid
// out in 2 columns and the item index 4 is selected at the start.
TEST(SelectOption, FormGeometryAndControls) {
    TestApp();
    const QStringList options = SplitOptionLines(Options(25));
    TfmSelectOption plain(nullptr, nullptr, false, options, "Teams", 200, 150, 0, 4);
    const float f = plain.ScaleFactor();
    EXPECT_EQ(plain.width(), int(std::lround(200 * f)));
    EXPECT_EQ(plain.height(), int(std::lround(150 * f)));
    EXPECT_EQ(plain.Caption(), "Teams");
    EXPECT_EQ(plain.gb->Columns(), 2);
    EXPECT_EQ(plain.gb->ItemIndex(), 4);
    EXPECT_EQ(plain.gb->Caption(), STR_OPTIONS());
    EXPECT_EQ(plain.bbOK->Caption(), STR_SELECT());
    EXPECT_EQ(plain.bbOK->ModalResult(), mrOk);
    EXPECT_TRUE(plain.bbOK->Default());
    EXPECT_EQ(plain.bbCancel->Caption(), STR_EXIT());
    // Exit and Help carry the results 8 and 9, not mrCancel. The next test uses this to tell them
    // apart from the close box.
    EXPECT_EQ(plain.bbCancel->ModalResult(), 8);
    EXPECT_TRUE(plain.bbCancel->Cancel());
    EXPECT_EQ(plain.btHelp->Caption(), QVCommonMessages::STR_HELP());
    EXPECT_EQ(plain.btHelp->ModalResult(), 9);
    EXPECT_FALSE(plain.pnHelp->Visible());

    // Resized: room for the bottom row twice over, and at least the buttons' width.
    TfmSelectOption resized(nullptr, nullptr, true, options, "Teams", 20, 150, 31, 0);
    const int bottom = int(std::lround(2.0 * TfmSelectOption::BottomPanelHeight * f));
    EXPECT_EQ(resized.height(), int(std::lround(150 * f)) + bottom);
    EXPECT_EQ(resized.width(), int(std::lround((TfmSelectOption::HelpPanelWidth + 10) * f)) +
                                   int(std::lround(TfmSelectOption::ButtonsPanelWidth * f)));
    EXPECT_TRUE(resized.pnHelp->Visible());
    EXPECT_EQ(resized.HelpContext(), 31);
}

// Only Select returns the picked index, 2; Exit, Help, Esc and closing the form all give -1. The
// test handler records help requests, and TScopeExit puts the program's handler back afterwards.
// In the cases, a null Button means pressing Esc, and an empty name means the script does nothing,
// so the form ends with the mrCancel given to RunForm, as when the close box is used.
TEST(SelectOption, OnlySelectGivesTheChoice) {
    TestApp();
    std::vector<int> helpAsked;
    THelpContextHandler programs =
        SetSelectOptionHelpHandler([&](int context) { helpAsked.push_back(context); });
    const TScopeExit restore([&] { SetSelectOptionHelpHandler(programs); });
    struct TCase {
        const char* Name;
        const char* Button; // clicked on the form
        TModalResult Result;
        int Expected;
    } cases[] = {
        {"Select", "bbOK", mrOk, 2}, {"Exit", "bbCancel", 8, -1},         {"Help", "btHelp", 9, -1},
        {"Esc", nullptr, 8, -1},     {"the close box", "", mrCancel, -1},
    };
    for (const TCase& c : cases) {
        TScriptedDialogsScope dialogs;
        dialogs->RunForm("fmSelectOption", c.Result, [&c](QWidget* widget) {
            auto* form = qobject_cast<TfmSelectOption*>(widget);
            ASSERT_NE(form, nullptr);
            form->gb->SetItemIndex(2);
            // Shown as the real run shows it: Esc finds only visible buttons.
            form->show();
            // The form is hidden again however the script ends, so the next case starts from a
            // hidden form.
            const TScopeExit hide([form] { form->hide(); });
            if (!c.Button) {
                QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                QApplication::sendEvent(form, &esc);
            } else if (*c.Button) {
                form->findChild<TButton*>(c.Button)->Click();
            }
            if (!c.Button || *c.Button) {
                EXPECT_EQ(form->ModalResult(), c.Result) << c.Name;
            }
        });
        EXPECT_EQ(SelectOption(Options(3), nullptr, "Game type", 12, 0), c.Expected) << c.Name;
        EXPECT_TRUE(dialogs->AllAnswered()) << c.Name;
    }
    // Only the Help case asked for help, once, with the 12 passed to SelectOption.
    EXPECT_EQ(helpAsked, std::vector<int>({12}));
}

// singleShot(0) fires only once the modal loop is running. It then finds the visible form, picks
// the second radio button (index 1) and clicks Select, so SelectOption returns 1.
TEST(SelectOption, RunsModallyWithTheRealDialogs) {
    TestApp();
    // No scripted service: the form really runs; a timer plays the user.
    QTimer::singleShot(0, [] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* form = qobject_cast<TfmSelectOption*>(top); form && form->isVisible()) {
                form->gb->Button(1)->click();
                form->bbOK->Click();
            }
    });
    EXPECT_EQ(SelectOption(Options(3), nullptr, "Pick", 0, 0), 1);
}

} // namespace
