// Help from the main window: F1 opens the installed page of the main window,
// or of the player frame that has the focus.

#include "MainWindowFixture.h"

#include "platform/os/ShellOpen.h"
#include "platform/rtl/Guards.h"
#include "platform/ui/StdCtrls.h"
#include "ui/court/FPlayer.h"

#include <QUrl>

TEST_F(MainWindowTest, F1OpensTheMainWindowsHelpPageOrTheFocusedFramesOne) {
    QStringList opened;
    TShellOpener previous = SetShellOpener([&](const QUrl& url) {
        opened << url.toLocalFile();
        return true;
    });
    const TScopeExit restore([&] { SetShellOpener(std::move(previous)); });
    // The staged program tree carries the help pages.
    const QString page = StagePath("Help/ENG/1030.html");
    ASSERT_TRUE(QFileInfo::exists(page));

    Press(Form.get(), Qt::Key_F1, 67);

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
    Press(Form.get(), Qt::Key_F1, 67);
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(QFileInfo(opened[1]).fileName(), "1120.html");
}
