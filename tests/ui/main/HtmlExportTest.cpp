#include "ui/main/HtmlExportFixture.h"

#include "foundation/QVLibMessages.h"
#include "model/CNConsts.h"
#include "platform/rtl/SysUtils.h"
#include "ui/app/FProgress.h"
#include "ui/main/CNExports.h"

#include <QApplication>
#include <QKeyEvent>
#include <QSet>

namespace {

const QString GameId = "ShootingMap_2025-26-SERIE_C-12_";

QStringList TeamMaps() {
    return {GameId + "OSP.jpg", GameId + "VEL.jpg"};
}
QStringList PlayerMaps(const QString& team) {
    QStringList names;
    for (int id = 1; id <= 10; ++id)
        names << GameId + team + "_" + QString::number(id) + ".jpg";
    return names;
}
const QStringList Placeholders = {"F-NoImage.svg", "M-NoImage.svg", "X-NoImage.svg"};

QStringList Sorted(QStringList names) {
    names.sort();
    return names;
}

// Presses Esc in the progress window as soon as it shows.
class TEscOnProgress : public QObject {
public:
    TEscOnProgress() { qApp->installEventFilter(this); }
    ~TEscOnProgress() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && watched == ProgressForm())
            QCoreApplication::postEvent(watched,
                                        new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, {}));
        return false;
    }
};

} // namespace

TEST_F(HtmlExportTest, ThePageIsNamedAfterTemplateAndGameAndOpened) {
    ExportGameToHtml(Game.get(), GameFile(), NoMaps);
    EXPECT_EQ(Written(), QStringList({"GameStats.css", "report_final.htm"}));
    EXPECT_EQ(Opened, QStringList{Games("report_final.htm")});
    EXPECT_EQ(ReadAll(Games("GameStats.css")), ReadAll(Root("Templates/HTML/GameStats.css")));
}

// What each set of template flags writes beside the page, in single- and double-team games.
TEST_F(HtmlExportTest, TheFlagsDecideWhichPicturesAreWritten) {
    const QStringList page = {"GameStats.css", "report_final.htm"};
    const QStringList singlePage = {"GameStats.css", "single_final.htm"};
    const struct {
        int Template;
        bool DoubleTeam;
        QStringList Expected;
    } cases[] = {
        {NoMaps, true, page},
        {NoMaps, false, singlePage},
        {WithTeamMaps, true, page + TeamMaps()},
        {WithTeamMaps, false, singlePage + TeamMaps()},
        // Single team: the own team's players only, with the placeholders.
        {WithPlayerMaps, false, singlePage + PlayerMaps("VEL") + Placeholders},
        {WithPlayerMaps, true, page + PlayerMaps("VEL") + PlayerMaps("OSP") + Placeholders},
        {AllMaps, true, page + TeamMaps() + PlayerMaps("VEL") + PlayerMaps("OSP") + Placeholders},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "template " << c.Template << " double " << c.DoubleTeam);
        for (const QString& name : Written())
            QFile::remove(Games(name));
        Game->SetDoubleTeam(c.DoubleTeam);
        ExportGameToHtml(Game.get(), GameFile(), c.Template);
        EXPECT_EQ(Written(), Sorted(c.Expected));
    }
}

TEST_F(HtmlExportTest, PlayerMapsOnlyForATeamThatUsesTheMap) {
    Game->SetUseShootingMap(false);
    ExportGameToHtml(Game.get(), GameFile(), WithPlayerMaps);
    EXPECT_EQ(Written(), Sorted(QStringList{"GameStats.css", "report_final.htm"} +
                                PlayerMaps("OSP") + Placeholders));
}

// A team without a map gets its background, else its logo, from the game's
// folder; a name with a folder part is never followed.
TEST_F(HtmlExportTest, ATeamWithoutMapGetsItsPictureFromTheGameFolderOnly) {
    WriteFile(Games("court.png"), "background");
    WriteFile(Games("logo.png"), "logo");
    WriteFile(Root("secret.txt"), "outside");
    QDir(Root("games")).mkpath("sub");
    WriteFile(Games("sub/inner.png"), "inner");
    const struct {
        const char* Background;
        const char* Logo;
        QByteArray Expected; // empty: no picture
    } cases[] = {
        {"court.png", "", "background"},
        {"", "logo.png", "logo"},
        {"court.png", "logo.png", "background"},
        {"", "", ""},
        {"../secret.txt", "", ""},
        {"", "..\\secret.txt", ""},
        {"sub/inner.png", "", ""},
        {"missing.png", "", ""},
    };
    Game->SetUseShootingMap(false);
    const QString teamPicture = Games(GameId + "VEL.jpg");
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Background << " | " << c.Logo);
        QFile::remove(teamPicture);
        Game->Team()->SetBackground(c.Background);
        Game->Team()->SetLogo(c.Logo);
        ExportGameToHtml(Game.get(), GameFile(), WithTeamMaps);
        EXPECT_EQ(ReadAll(teamPicture), c.Expected);
        EXPECT_EQ(QFileInfo::exists(teamPicture), !c.Expected.isEmpty());
    }
    EXPECT_TRUE(QFileInfo(Games(GameId + "OSP.jpg")).size() > 0);
}

TEST_F(HtmlExportTest, APlayerIdWithFolderPartsStaysInsideTheFolder) {
    Game->Team()->GetPlayers(0)->SetId("A/../7");
    Game->Team()->GetPlayers(1)->SetId("..");
    const QStringList outside = QDir(Root("")).entryList(QDir::Files);
    ExportGameToHtml(Game.get(), GameFile(), WithPlayerMaps);
    EXPECT_TRUE(QFileInfo::exists(Games(GameId + "VEL_A_.._7.jpg")));
    EXPECT_TRUE(QFileInfo::exists(Games(GameId + "VEL_...jpg")));
    EXPECT_EQ(QDir(Root("")).entryList(QDir::Files), outside);
    // The page names the same file.
    EXPECT_TRUE(ReadAll(Games("report_final.htm"))
                    .contains(("src=\"" + GameId + "VEL_A_.._7.jpg\"").toUtf8()));
}

TEST_F(HtmlExportTest, EscInTheProgressWindowEndsTheExportWithoutPage) {
    const TEscOnProgress esc;
    Dialogs().PressButton(mbOK);
    EXPECT_THROW(ExportGameToHtml(Game.get(), GameFile(), AllMaps), EAbort);
    ASSERT_EQ(Dialogs().Messages().size(), 1u);
    EXPECT_EQ(Dialogs().Messages()[0].Text, OPERATION_ABORTED());
    // The first team's map was written before the key was read; it stays.
    EXPECT_EQ(Written(), QStringList{GameId + "VEL.jpg"});
    EXPECT_EQ(ProgressForm(), nullptr);
    EXPECT_TRUE(Opened.isEmpty());
}

TEST_F(HtmlExportTest, ABrokenTemplateRaisesNamingItAndKeepsTheOldPage) {
    WriteFile(Games("broken_final.htm"), "old page");
    try {
        ExportGameToHtml(Game.get(), GameFile(), Broken);
        FAIL() << "no error";
    } catch (const Exception& e) {
        EXPECT_TRUE(e.Message().contains("broken.xsl")) << e.Message().toStdString();
    }
    EXPECT_EQ(ReadAll(Games("broken_final.htm")), "old page");
    EXPECT_TRUE(Opened.isEmpty());
}

TEST_F(HtmlExportTest, ThePageIsUtf8WithoutByteOrderMark) {
    Game->Team()->GetPlayers(0)->SetPlayerSurname("Čapek Ærø");
    ExportGameToHtml(Game.get(), GameFile(), NoMaps);
    const QByteArray page = ReadAll(Games("report_final.htm"));
    ASSERT_FALSE(page.isEmpty());
    EXPECT_FALSE(page.startsWith("\xEF\xBB\xBF"));
    EXPECT_TRUE(page.startsWith("<!DOCTYPE html>"));
    const QString text = QString::fromUtf8(page);
    EXPECT_EQ(text.toUtf8(), page); // valid UTF-8
    for (const char* name : {"Čapek Ærø", "Nicolò Bianchi", "Palazzetto \"Città\" &lt;Nord&gt;"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(name))) << name;
    EXPECT_EQ(text.count("charset", Qt::CaseInsensitive), 1);
}

// The game saved in the templates folder: the style sheet's copy would be
// onto itself, which is skipped instead of emptying it.
TEST_F(HtmlExportTest, ACopyOntoItselfLeavesTheFileAlone) {
    const QString css = Root("Templates/HTML/GameStats.css");
    const QByteArray before = ReadAll(css);
    ExportGameToHtml(Game.get(), Root("Templates/HTML/final.cngame"), NoMaps);
    EXPECT_EQ(ReadAll(css), before);
    EXPECT_TRUE(QFileInfo::exists(Root("Templates/HTML/report_final.htm")));

    CopyExportFile(css, Root("Templates/HTML/../HTML/GameStats.css"));
    EXPECT_EQ(ReadAll(css), before);
    EXPECT_THROW(CopyExportFile(Root("none.css"), Games("none.css")), Exception);
}

TEST_F(HtmlExportTest, TheFoExportWritesMapsAndTheGameAsXmlThatLoadsBack) {
    ExportGameForFo(Game.get(), GameFile(), 0);
    EXPECT_EQ(Written(), Sorted(QStringList{"final.xml"} + TeamMaps() + PlayerMaps("VEL") +
                                PlayerMaps("OSP")));
    auto loaded = CreateCNObject<TCNGame>();
    loaded->LoadFromFile(Games("final.xml"));
    EXPECT_EQ(loaded->SaveToXMLBytes(true), Game->SaveToXMLBytes(true));
}
