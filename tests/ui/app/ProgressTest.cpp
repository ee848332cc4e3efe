// The progress window and its three routines: marquee and range, the caption
// of a stoppable operation, Esc and the other keys, closing, descriptions,
// reuse and the end.

#include "StartupFixture.h"

#include "platform/ui/StdCtrls.h"
#include "ui/app/FProgress.h"

#include <QKeyEvent>
#include <QProgressBar>

namespace {

// ProgressForm() returns a single shared window, so TearDown hides it to keep one test's window
// out of the next.
class ProgressTest : public StartupTest {
protected:
    void TearDown() override {
        HideProgress();
        StartupTest::TearDown();
    }
    // Sends the key to ProgressForm(), so a progress window must be shown first or the target is
    // null.
    static void Press(int key, const QString& text = {}) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QCoreApplication::sendEvent(ProgressForm(), &press);
    }
};

// A maximum of -1 gives a marquee: the range is 0..0 and Step is 0. StepProgress still returns
// true but leaves the value where it was.
TEST_F(ProgressTest, AMarqueeRunsWithoutAPositionAndARangeStartsAtItsMinimum) {
    ShowProgress("Exporting", -1);
    TfmProgressForm* form = ProgressForm();
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->size(), QSize(694, 105));
    EXPECT_EQ(form->lbOperazione->Caption(), "Exporting");
    EXPECT_EQ(form->pb->minimum(), 0);
    EXPECT_EQ(form->pb->maximum(), 0);
    EXPECT_EQ(form->Step(), 0);
    const int before = form->pb->value();
    EXPECT_TRUE(StepProgress(5));
    EXPECT_EQ(form->pb->value(), before);

    // Reused: the same window now runs over a range.
    ShowProgress("Maps", 10, false, 2, 3);
    // The same window is reused. With maximum 10, step 2 and minimum 3, the bar starts at 3.
    // StepProgress(4) then moves it to 7, and StepProgress(1) to 8, so the argument is added to
    // the value and Step plays no part here.
    EXPECT_EQ(ProgressForm(), form);
    EXPECT_EQ(form->lbOperazione->Caption(), "Maps");
    EXPECT_EQ(form->pb->minimum(), 3);
    EXPECT_EQ(form->pb->maximum(), 10);
    EXPECT_EQ(form->pb->value(), 3);
    EXPECT_EQ(form->Step(), 2);
    EXPECT_TRUE(StepProgress(4, "Player 4"));
    EXPECT_EQ(form->pb->value(), 7);
    EXPECT_EQ(form->lbDescrizione->Caption(), "Player 4");
    // No description keeps the one shown.
    EXPECT_TRUE(StepProgress(1));
    EXPECT_EQ(form->pb->value(), 8);
    EXPECT_EQ(form->lbDescrizione->Caption(), "Player 4");
    // A new start clears it.
    ShowProgress("Again", 5);
    EXPECT_EQ(form->lbDescrizione->Caption(), "");

    // After HideProgress there is no window, and StepProgress reports false, meaning stop.
    HideProgress();
    EXPECT_EQ(ProgressForm(), nullptr);
    EXPECT_FALSE(StepProgress(1));
}

TEST_F(ProgressTest, TheCaptionSaysWhetherEscStops) {
    ShowProgress("Work", 10, false);
    EXPECT_EQ(ProgressForm()->Caption(), "Operation in progress...");
    ShowProgress("Work", 10, true);
    EXPECT_EQ(ProgressForm()->Caption(),
              "Operation in progress... - press [Esc] to stop the operation");
    EXPECT_TRUE(ProgressForm()->CanStop());
}

// Only Esc on a stoppable operation stops it. The window stays visible, and both later steps
// return false, so the stop persists until the next start.
TEST_F(ProgressTest, EscStopsAStoppableOperationAtItsNextStepAndOtherKeysDoNothing) {
    const struct {
        const char* Case;
        bool CanStop;
        int Key;
        const char* Text;
        bool GoesOn;
    } cases[] = {
        {"letter, stoppable", true, Qt::Key_A, "a", true},
        {"Esc, not stoppable", false, Qt::Key_Escape, "", true},
        {"Enter, stoppable", true, Qt::Key_Return, "", true},
        {"Esc, stoppable", true, Qt::Key_Escape, "", false},
    };
    // Each case calls ShowProgress again, which clears any stop from the case before.
    for (const auto& c : cases) {
        ShowProgress("Work", 10, c.CanStop);
        EXPECT_TRUE(StepProgress(1)) << c.Case;
        Press(c.Key, c.Text);
        EXPECT_TRUE(ProgressForm()->isVisible()) << c.Case;
        EXPECT_EQ(StepProgress(1), c.GoesOn) << c.Case;
        EXPECT_EQ(StepProgress(1), c.GoesOn) << c.Case;
    }
}

// Closing the window stops the operation until the next start. After that start,
// DefaultProgressHandler returns true and writes its text into the description.
TEST_F(ProgressTest, ClosingTheWindowStopsTheOperationUntilTheNextStart) {
    ShowProgress("Work", 10, false);
    ProgressForm()->close();
    EXPECT_FALSE(StepProgress(1));
    ShowProgress("Work", 10, false);
    EXPECT_TRUE(ProgressForm()->isVisible());
    EXPECT_TRUE(StepProgress(1));
    EXPECT_TRUE(TfmProgressForm::DefaultProgressHandler("Step", 1));
    EXPECT_EQ(ProgressForm()->lbDescrizione->Caption(), "Step");
}

// Notifying with no hook set does nothing. Setting an empty function removes the hook, so "second"
// is not heard.
TEST_F(ProgressTest, TheHookHearsTextsOnlyWhenOneIsSet) {
    NotifyProgressHook("nobody listens");
    QStringList heard;
    SetProgressHook([&](const QString& text) { heard << text; });
    NotifyProgressHook("first");
    SetProgressHook({});
    NotifyProgressHook("second");
    EXPECT_EQ(heard, QStringList({"first"}));
}

} // namespace
