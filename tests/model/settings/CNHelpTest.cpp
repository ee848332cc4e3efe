/*
 * Tests which help page ShowHelpContext opens for a context in a program tree whose help folder is
 * Italian. SetUp switches to the settings fixture and replaces the shell opener with a lambda that
 * records each opened local file. TearDown puts the previous opener back. Page writes a minimal
 * HTML file at a path under the tree. The table test rebuilds the Help folder for each case, then
 * checks that HelpInstalled, HelpPageOf and the recorded openings agree.
 */
#include "SettingsFixture.h"

#include "model/CNConsts.h"
#include "model/CNScoringLib.h"
#include "platform/os/ShellOpen.h"
#include "platform/rtl/Guards.h"
#include "support/DialogsTesting.h"

#include <QUrl>

// Help pages in a program tree whose country is Italian: which page each
// context opens, through a recording opener.
class HelpRoutingTest : public SettingsTest {
protected:
    void SetUp() override {
        SettingsTest::SetUp();
        UseSettingsFixture();
        // Every case in the table assumes this Italian folder, so a fixture whose country changed
        // would make the expectations wrong before any routing runs.
        ASSERT_EQ(GetCNConfig()->HelpPathDelim(), Root("Help/ITA/"));
        // SetShellOpener hands back the opener it replaces; keeping it lets TearDown restore it,
        // so later tests never reach a lambda holding this destroyed fixture.
        FPrevious = SetShellOpener([this](const QUrl& url) {
            FOpened << url.toLocalFile();
            return true;
        });
    }
    void TearDown() override {
        SetShellOpener(std::move(FPrevious));
        SettingsTest::TearDown();
    }
    void Page(const QString& name) {
        // Page names are nested, such as "Help/ITA/1030.html", so the parent folders must exist
        // before the file can be opened for writing.
        QDir().mkpath(QFileInfo(Root(name)).path());
        QFile file(Root(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<!DOCTYPE html><title>t</title>");
    }

    QStringList FOpened;

private:
    // Holds the opener that SetShellOpener returned, until TearDown moves it back.
    TShellOpener FPrevious;
};

TEST_F(HelpRoutingTest, AContextOpensTheLanguagesPageElseTheEnglishOneElseTheStartPage) {
    const struct {
        const char* Case;
        QStringList Pages; // installed, under the program tree
        int Context;
        const char* Opened; // empty: nothing opens
    } cases[] = {
        {"the language's page",
         {"Help/ITA/index.html", "Help/ITA/1030.html", "Help/ENG/index.html", "Help/ENG/1030.html"},
         1030,
         "Help/ITA/1030.html"},
        {"English page when the language has none",
         {"Help/ITA/index.html", "Help/ENG/index.html", "Help/ENG/9400.html"},
         9400,
         "Help/ENG/9400.html"},
        {"English page when the language's folder is missing",
         {"Help/ENG/index.html", "Help/ENG/100.html"},
         100,
         "Help/ENG/100.html"},
        {"the language's start page for a context without a page",
         {"Help/ITA/index.html", "Help/ENG/index.html", "Help/ENG/100.html"},
         4242,
         "Help/ITA/index.html"},
        {"the English start page when the language has none",
         {"Help/ENG/index.html"},
         4242,
         "Help/ENG/index.html"},
        {"context 0 is the start page",
         {"Help/ITA/index.html", "Help/ITA/0.html"},
         0,
         "Help/ITA/index.html"},
        {"pages without a start page are no help", {"Help/ITA/1030.html"}, 1030, ""},
        {"no help installed", {}, 100, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Case);
        // Clears the previous case's pages; otherwise case two's Help/ENG/9400.html would still be
        // installed during the later cases.
        QDir(Root("Help")).removeRecursively();
        for (const QString& page : c.Pages)
            Page(page);
        FOpened.clear();
        TScriptedDialogsScope dialogs;
        // An empty Opened string in the table means no page should open, which is expected as an
        // empty QString.
        const QString expected = *c.Opened ? Root(c.Opened) : QString();
        // When nothing opens, the "not installed" message appears; the scripted dialogs need an OK
        // queued to answer it.
        if (expected.isEmpty())
            dialogs->PressButton(mbOK);

        ShowHelpContext(c.Context);

        // Installed means a start page exists: the case with only Help/ITA/1030.html has a page
        // but no index.html, so it counts as not installed and opens nothing.
        EXPECT_EQ(HelpInstalled(), !expected.isEmpty());
        EXPECT_EQ(HelpPageOf(c.Context), expected);
        EXPECT_EQ(FOpened, expected.isEmpty() ? QStringList() : QStringList{expected});
        // Without help the user is told, not left wondering.
        ASSERT_EQ(dialogs->Messages().size(), expected.isEmpty() ? 1u : 0u);
        if (expected.isEmpty()) {
            EXPECT_EQ(dialogs->Messages()[0].Text, CNConsts::HELP_NOT_INSTALLED());
        }
    }
}

TEST_F(HelpRoutingTest, AnEnglishCountryLooksInTheEnglishFolderOnce) {
    // With an English country the language folder is Help/ENG itself, so Help/ITA/2000.html must
    // be ignored and the English start page is opened exactly once.
    GetCNRegistry()->SetCountry("USA");
    ASSERT_EQ(GetCNConfig()->HelpPathDelim(), Root("Help/ENG/"));
    Page("Help/ENG/index.html");
    Page("Help/ITA/2000.html");

    ShowHelpContext(2000);

    EXPECT_EQ(FOpened, QStringList{Root("Help/ENG/index.html")});
}
