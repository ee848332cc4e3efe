// Help from the main window: F1 opens the installed page of the main window,
// or of the player frame that has the focus; once the Help menu's Contents
// holds F1, the key is that entry's and opens the contents.

#include "MainWindowFixture.h"

#include "platform/os/ShellOpen.h"
#include "platform/rtl/Guards.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/StdCtrls.h"
#include "ui/app/CNFormActions.h"
#include "ui/court/FPlayer.h"

#include <QUrl>

namespace {

constexpr TShortCut F1 = 0x70;

// The window's action that has F1 for short cut, if any.
TAction* F1Action(QWidget* form) {
    for (TAction* action : form->findChildren<TAction*>())
        if (action->ShortCut() == F1)
            return action;
    return nullptr;
}

} // namespace

TEST_F(MainWindowTest, F1OpensTheMainWindowsHelpPageOrTheFocusedFramesOne) {
    QStringList opened;
    TShellOpener previous = SetShellOpener([&](const QUrl& url) {
        opened << QFileInfo(url.toLocalFile()).fileName();
        return true;
    });
    const TScopeExit restore([&] { SetShellOpener(std::move(previous)); });
    // The staged program tree carries the help pages.
    ASSERT_TRUE(QFileInfo::exists(StagePath("Help/ENG/1030.html")));
    // F1 as the platform delivers it: to an action holding it, else as a key press.
    const auto pressF1 = [&] {
        if (TAction* holder = F1Action(Form.get()))
            holder->Execute();
        else
            Press(Form.get(), Qt::Key_F1, 67);
    };
    const auto expected = [&](int context) {
        return QString::number(F1Action(Form.get()) ? HelpContextContents : context) + ".html";
    };

    pressF1();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0], expected(HelpContextMainWindow));

    // A player frame's button has the focus: the frame's page.
    OpenFixture();
    TfmPlayer* frame = nullptr;
    for (TfmPlayer* candidate : Form->findChildren<TfmPlayer*>())
        if (candidate->isVisible())
            frame = candidate;
    ASSERT_NE(frame, nullptr);
    frame->bbEsce->setFocus();
    ASSERT_EQ(Form->focusWidget(), frame->bbEsce);
    pressF1();
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened[1], expected(HelpContextPlayerFrame));
}
