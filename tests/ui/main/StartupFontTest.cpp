// The scoreboard's font missing from the images folder stops the start with
// the message that names it.

#include "ui/app/StartupFixture.h"

#include "model/CNConsts.h"
#include "platform/rtl/SysUtils.h"
#include "ui/main/CNEntry.h"

namespace {

using StartupFontTest = StartupTest;

TEST_F(StartupFontTest, AMissingScoreboardFontStopsTheStartNamingTheFile) {
    WriteSettings("");
    const QString font = Root("Images/5x7-dot-matrix.ttf");
    ASSERT_TRUE(QFile::remove(font));
    Dialogs().PressButton(mbOK);
    TCourtnoteSession session;
    EXPECT_EQ(CourtnoteMain(TestApp(), QSize(1920, 1080), false, session), 1);
    EXPECT_FALSE(session.MainForm);
    ASSERT_EQ(Dialogs().Messages().size(), 1u);
    EXPECT_EQ(Dialogs().Messages()[0].DlgType, mtError);
    EXPECT_EQ(Dialogs().Messages()[0].Text,
              Format(FONT_NOT_FOUND(), {GetCNConfig()->ImagesPathDelim() + "5x7-dot-matrix.ttf"}));
    EXPECT_TRUE(Dialogs().Messages()[0].Text.contains(Root("Images")));
}

} // namespace
