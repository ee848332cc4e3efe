// Help from the main window: F1 (the Help menu's Contents) opens the contents
// page, or the page of the player frame that has the focus.

#include "MainWindowFixture.h"

#include "platform/os/ShellOpen.h"
#include "platform/rtl/Guards.h"
#include "platform/ui/StdCtrls.h"
#include "ui/court/FPlayer.h"

#include <QUrl>

TEST_F(MainWindowTest, F1OpensTheContentsOrTheFocusedFramesPage) {
    QStringList opened;
    TShellOpener previous = SetShellOpener([&](const QUrl& url) {
        opened << url.toLocalFile();
        return true;
    });
    const TScopeExit restore([&] { SetShellOpener(std::move(previous)); });
    // The staged program tree carries the help pages.
    const QString page = StagePath("Help/ENG/100.html");
    ASSERT_TRUE(QFileInfo::exists(page));
    // F1 is the Contents entry's key: the window's shortcut runs it.
    ASSERT_EQ(Form->acHelp->ShortCut(), 112);
    Form->UpdateActions();
    ASSERT_TRUE(Form->acHelp->Enabled());

    Form->acHelp->Execute();

    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(QFileInfo(opened[0]).canonicalFilePath(), QFileInfo(page).canonicalFilePath());

    // A player frame's button has the focus: the frame's page.
    OpenFixture();
    TfmPlayer* frame = nullptr;
    for (TfmPlayer* candidate : Form->findChildren<TfmPlayer*>())
        if (candidate->isVisible())
            frame = candidate;
    ASSERT_NE(frame, nullptr);
    frame->bbEsce->setFocus();
    ASSERT_EQ(Form->focusWidget(), frame->bbEsce);
    Form->acHelp->Execute();
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(QFileInfo(opened[1]).fileName(), "1120.html");
}
