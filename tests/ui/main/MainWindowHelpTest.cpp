// Help from the main window: F1 opens the installed page of the main window.

#include "MainWindowFixture.h"

#include "platform/os/ShellOpen.h"
#include "platform/rtl/Guards.h"

#include <QUrl>

TEST_F(MainWindowTest, F1OpensTheMainWindowsHelpPage) {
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
}
