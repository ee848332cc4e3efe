#include "ui/main/HtmlExportFixture.h"

#include "foundation/QVLibMessages.h"
#include "model/CNConsts.h"
#include "platform/rtl/AtomicFile.h"
#include "platform/rtl/StopRequest.h"
#include "platform/rtl/SysUtils.h"
#include "platform/xslt/XslTransform.h"
#include "ui/app/FProgress.h"
#include "ui/main/CNExports.h"

#include "support/ImmutableFolder.h"
#include "support/ProcessTesting.h"

#include <QApplication>
#include <QKeyEvent>
#include <QRegularExpression>
#include <QSet>

#include <map>
#include <sys/stat.h>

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

// The page, its maps and the totals worked out for them only read the game:
// a game just opened is still unchanged after its export.
TEST_F(HtmlExportTest, ExportingAGameJustReadLeavesItUnchanged) {
    ASSERT_FALSE(Game->IsChanged());
    ExportGameToHtml(Game.get(), GameFile(), AllMaps);
    EXPECT_FALSE(Game->IsChanged());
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

namespace {

// Every file of a folder, hidden ones included, with its bytes.
std::map<QString, QByteArray> FolderBytes(const QString& folder) {
    std::map<QString, QByteArray> files;
    const QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        QFile file(dir.filePath(name));
        files[name] = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("unreadable");
    }
    return files;
}

QStringList Names(const std::map<QString, QByteArray>& files) {
    QStringList names;
    for (const auto& file : files)
        names << file.first;
    return names;
}

} // namespace

// Esc during the maps says the export was stopped and ends it; what the
// maps wrote so far does not take the old pictures' place.
TEST_F(HtmlExportTest, EscInTheProgressWindowEndsTheExportWithoutPage) {
    const TEscOnProgress esc;
    const std::map<QString, QByteArray> before = FolderBytes(Root("games"));
    Dialogs().PressButton(mbOK);
    EXPECT_THROW(ExportGameToHtml(Game.get(), GameFile(), AllMaps), EAbort);
    ASSERT_EQ(Dialogs().Messages().size(), 1u);
    EXPECT_EQ(Dialogs().Messages()[0].Text, OPERATION_ABORTED());
    EXPECT_EQ(FolderBytes(Root("games")), before);
    EXPECT_EQ(ProgressForm(), nullptr);
    EXPECT_TRUE(Opened.isEmpty());
}

// The page and its pictures are one output: an export that fails in its
// template, is stopped by the user while it transforms, ends at the time
// bound or makes a page too large to write keeps the old page with the old pictures it shows, byte
// for byte, and leaves nothing beside them.
TEST_F(HtmlExportTest, AFailedOrStoppedExportKeepsTheOldPageWithItsOldPictures) {
    const QString endless = R"XSL(<xsl:stylesheet version="1.0"
    xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:template match="/">
    <xsl:for-each select="//node()"><xsl:for-each select="//node()">
      <xsl:for-each select="//node()"><xsl:if test="false()">x</xsl:if></xsl:for-each>
    </xsl:for-each></xsl:for-each>
  </xsl:template>
</xsl:stylesheet>)XSL";
    const struct {
        const char* Case;
        QString Xsl;
        bool StopAtOnce;
        const char* Says;
        int TimeMs;      // 0: as set
        qint64 MaxBytes; // 0: as set
    } cases[] = {
        {"failing", R"XSL(<xsl:stylesheet version="1.0"
    xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:template match="/"><xsl:message terminate="yes">no page</xsl:message></xsl:template>
</xsl:stylesheet>)XSL",
         false, "no page", 0, 0},
        {"stopped", endless, true, "Stopped by the user.", 0, 0},
        {"timed out", endless, false, "it ran longer than 1 s", 1000, 0},
        // Made within the bound, but six times as large once written.
        {"too large to write", R"XSL(<xsl:stylesheet version="1.0"
    xmlns:xsl="http://www.w3.org/1999/XSL/Transform" xmlns:str="http://exslt.org/strings"
    extension-element-prefixes="str">
  <xsl:output method="xml"/>
  <xsl:variable name="p" select="str:padding(100000, '&quot;')"/>
  <xsl:variable name="q" select="concat($p, $p, $p, $p, $p, $p, $p, $p, $p, $p)"/>
  <xsl:template match="/"><page q="{concat($q, $q, $q)}"/></xsl:template>
</xsl:stylesheet>)XSL",
         false, "memory bound of 12 MB, and its text needs more than the rest in file", 0,
         12 * 1024 * 1024},
    };
    // A page of an earlier export with its pictures and placeholders.
    ExportGameToHtml(Game.get(), GameFile(), AllMaps);
    for (const QString& name : Written())
        if (name.startsWith("ShootingMap_") || name.endsWith("-NoImage.svg"))
            WriteFile(Games(name), "old picture " + name.toUtf8());
    const std::map<QString, QByteArray> before = FolderBytes(Root("games"));
    ASSERT_TRUE(before.count(GameId + "OSP_1.jpg"));
    const TXslLimits previous = XslLimits();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Case);
        SetXslLimits(
            {c.TimeMs ? c.TimeMs : previous.TimeMs, c.MaxBytes ? c.MaxBytes : previous.MaxBytes});
        WriteFile(Root("Templates/HTML/report.xsl"), c.Xsl.toUtf8());
        Opened.clear();
        const TStopRequestScope stop([&c] { return c.StopAtOnce; });
        try {
            ExportGameToHtml(Game.get(), GameFile(), AllMaps);
            ADD_FAILURE() << "no error";
        } catch (const Exception& e) {
            EXPECT_TRUE(e.Message().contains(c.Says)) << e.Message().left(300).toStdString();
            // A stop is the user's doing, not the template's.
            EXPECT_EQ(e.Message().endsWith("report.xsl"), !c.StopAtOnce)
                << e.Message().left(300).toStdString();
        }
        EXPECT_EQ(Names(FolderBytes(Root("games"))), Names(before));
        EXPECT_TRUE(FolderBytes(Root("games")) == before);
        EXPECT_TRUE(Opened.isEmpty());
    }
    SetXslLimits(previous);
}

// An export that succeeds leaves no hidden file beside its output, and one
// that a program which died left there is removed; one of a program still
// running is not.
TEST_F(HtmlExportTest, NothingHiddenIsLeftBesideTheOutput) {
    const QString dead = ".courtnote-" + QString::number(EndedPid()) + "-a1B2c3.export";
    const QString live = ".courtnote-1-a1B2c3.export"; // init runs
    WriteFile(Games(dead), "left by a dead export");
    WriteFile(Games(live), "another's");
    ExportGameToHtml(Game.get(), GameFile(), AllMaps);
    QStringList hidden = QDir(Root("games")).entryList(QDir::Files | QDir::Hidden);
    hidden = hidden.filter(QRegularExpression("^\\."));
    EXPECT_EQ(hidden, QStringList{live});
    ExportGameForFo(Game.get(), GameFile(), 0);
    EXPECT_EQ(QDir(Root("games"))
                  .entryList(QDir::Files | QDir::Hidden)
                  .filter(QRegularExpression("^\\.")),
              QStringList{live});
}

// An Esc read during the last map's step (after that step looked for one)
// still stops the export that goes on: no page, and no new picture.
TEST_F(HtmlExportTest, AnEscAsTheMapsEndStillStopsTheExport) {
    WriteFile(Games("report_final.htm"), "old page");
    const std::map<QString, QByteArray> before = FolderBytes(Root("games"));
    int writes = 0;
    SetAtomicWriteFaultForTests([&writes](const QString&, qint64 offered) {
        // The second team's map: the user's key arrives while it is made.
        if (++writes == 2 && ProgressForm()) {
            QKeyEvent key(QEvent::KeyPress, Qt::Key_Escape, {});
            QCoreApplication::sendEvent(ProgressForm(), &key);
        }
        return offered;
    });
    const bool finished = RunStoppableExport(
        "Game page", [&] { ExportGameToHtml(Game.get(), GameFile(), WithTeamMaps); });
    SetAtomicWriteFaultForTests({});
    EXPECT_EQ(writes, 2);
    EXPECT_FALSE(finished);
    EXPECT_TRUE(FolderBytes(Root("games")) == before);
    EXPECT_TRUE(Dialogs().Messages().empty());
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

namespace {

// The addresses of the page's pictures, in page order.
QStringList PictureLinks(const QByteArray& page) {
    QStringList links;
    static const QRegularExpression src(QStringLiteral("<img[^>]*\\bsrc=\"([^\"]*)\""));
    for (auto match = src.globalMatch(QString::fromUtf8(page)); match.hasNext();)
        links << match.next().captured(1);
    return links;
}

// The file a link of the page reaches, read as a browser reads it: relative to
// the page's folder, percent escapes decoded; empty when it leaves the folder.
QString LinkedFile(const QString& pageFile, const QString& link) {
    const QUrl url = QUrl::fromLocalFile(pageFile).resolved(QUrl(link));
    if (!url.isLocalFile())
        return QString();
    const QString file = url.toLocalFile();
    return QFileInfo(file).absolutePath() == QFileInfo(pageFile).absolutePath() ? file : QString();
}

} // namespace

// Game Ids as Save as makes them from file names: every picture is written,
// and every picture link of the page reaches its file, "#" and "%" included.
TEST_F(HtmlExportTest, EveryPictureLinkReachesItsFileWhateverTheGameId) {
    const char* ids[] = {"FINAL #2", "100% DERBY", "A?B&C=D", "ÀÉ 決勝 \"Q\" <1>"};
    for (const char* id : ids) {
        SCOPED_TRACE(id);
        for (const QString& name : Written())
            QFile::remove(Games(name));
        Game->SetId(QString::fromUtf8(id));
        ExportGameToHtml(Game.get(), GameFile(), AllMaps);
        const QString page = Games("report_final.htm");
        const QStringList links = PictureLinks(ReadAll(page));
        // Two team maps, twenty player maps, twenty photos or placeholders.
        ASSERT_EQ(links.size(), 42);
        for (const QString& link : links) {
            const QString file = LinkedFile(page, link);
            EXPECT_TRUE(QFileInfo(file).isFile()) << link.toStdString();
        }
        EXPECT_TRUE(links.contains(QString::fromLatin1(
            QUrl::toPercentEncoding(TeamShootingMapName(Game.get(), Game->Team())))));
    }
}

// An output the user marked read-only stops the export, saying so, before
// anything is replaced: the page, and each picture.
TEST_F(HtmlExportTest, AReadOnlyOutputStopsTheExportAndStays) {
    const QString names[] = {"report_final.htm", GameId + "VEL.jpg", GameId + "OSP_3.jpg",
                             "M-NoImage.svg"};
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        for (const QString& file : Written()) {
            QFile::setPermissions(Games(file), QFile::ReadOwner | QFile::WriteOwner);
            QFile::remove(Games(file));
        }
        WriteFile(Games(name), "old");
        ASSERT_TRUE(QFile::setPermissions(Games(name), QFile::ReadOwner | QFile::ReadGroup));
        try {
            ExportGameToHtml(Game.get(), GameFile(), AllMaps);
            ADD_FAILURE() << "no error";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), Format(FILE_READ_ONLY(), {Games(name)}));
        }
        EXPECT_EQ(ReadAll(Games(name)), "old");
        EXPECT_FALSE(QFileInfo::exists(Games("report_final.htm")) && name != "report_final.htm");
        EXPECT_TRUE(Opened.isEmpty());
    }
}

// A player's Picture is used on the page only as a bare name of a file beside
// it; an address, a path or a missing file gives the placeholder.
TEST_F(HtmlExportTest, APlayersPictureIsABareNameBesideThePageOrThePlaceholder) {
    WriteFile(Root("outside.jpg"), "outside");
    const struct {
        QString Picture;
        QString Expected;
    } cases[] = {
        {"own photo #1.jpg", "own%20photo%20%231.jpg"},
        {"http://example.com/track.png", "M-NoImage.svg"},
        {"//example.com/track.png", "M-NoImage.svg"},
        {"../outside.jpg", "M-NoImage.svg"},
        {Root("outside.jpg"), "M-NoImage.svg"},
        {"missing.jpg", "M-NoImage.svg"},
        {"javascript:alert(1)", "M-NoImage.svg"},
    };
    WriteFile(Games("own photo #1.jpg"), "photo");
    TCNPlayer* player = Game->Team()->GetPlayers(0);
    player->SetSex("M");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Picture.toStdString());
        player->SetPicture(c.Picture);
        ExportGameToHtml(Game.get(), GameFile(), WithPlayerMaps);
        const QByteArray page = ReadAll(Games("report_final.htm"));
        const qsizetype row = page.indexOf(("Photo of " + player->Description()).toUtf8());
        ASSERT_GE(row, 0);
        const QByteArray tag = page.left(row).mid(page.left(row).lastIndexOf("<img"));
        EXPECT_TRUE(tag.contains(("src=\"" + c.Expected + "\"").toUtf8())) << tag.toStdString();
        EXPECT_FALSE(page.contains("example.com"));
        EXPECT_FALSE(page.contains("outside"));
    }
}

// A control character in a name (typed or read from another's file) neither
// stops the export nor is changed in the game; the page shows the name
// without it.
TEST_F(HtmlExportTest, AControlCharacterInANameDoesNotStopTheExport) {
    TCNPlayer* player = Game->Team()->GetPlayers(0);
    const QString surname = QStringLiteral("Ros\u0001si\u001B\uFFFF");
    player->SetPlayerSurname(surname);
    Game->Opponents()->SetDescription(QStringLiteral("Ospiti\u0008 & Co."));
    ExportGameToHtml(Game.get(), GameFile(), AllMaps);
    const QString page = QString::fromUtf8(ReadAll(Games("report_final.htm")));
    EXPECT_TRUE(page.contains(QStringLiteral("Rossi"))) << page.toStdString();
    EXPECT_TRUE(page.contains(QStringLiteral("Ospiti &amp; Co.")));
    EXPECT_FALSE(page.contains(QChar(1)));
    EXPECT_EQ(player->PlayerSurname(), surname);
}

// Ids that differ only in characters a file name cannot hold keep their own
// maps, and the page shows each player's own.
TEST_F(HtmlExportTest, PlayersWhoseIdsDifferOnlyInInvalidCharactersKeepTheirOwnMaps) {
    TCNTeam* team = Game->Team();
    team->GetPlayers(0)->SetId("A/B");
    team->GetPlayers(1)->SetId("A:B");
    team->GetPlayers(2)->SetId("A_B");
    ExportGameToHtml(Game.get(), GameFile(), WithPlayerMaps);
    QSet<QString> files;
    for (int i = 0; i < 3; ++i)
        files << PlayerShootingMapName(Game.get(), team, team->GetPlayers(i));
    EXPECT_EQ(files.size(), 3);
    // The first keeps the rule's name, as stored templates compute it.
    EXPECT_EQ(PlayerShootingMapName(Game.get(), team, team->GetPlayers(0)), GameId + "VEL_A_B.jpg");
    const QByteArray page = ReadAll(Games("report_final.htm"));
    for (int i = 0; i < 3; ++i) {
        const TCNPlayer* player = team->GetPlayers(i);
        const QString name = PlayerShootingMapName(Game.get(), team, player);
        EXPECT_TRUE(QFileInfo(Games(name)).isFile()) << name.toStdString();
        // The map's link is the one right before the player's caption.
        const QByteArray alt = ("alt=\"Shot map of " + player->Description() + "\"").toUtf8();
        const qsizetype at = page.indexOf(alt);
        ASSERT_GE(at, 0);
        const QByteArray before = page.left(at);
        const QByteArray tag = before.mid(before.lastIndexOf("<img"));
        EXPECT_TRUE(tag.contains(QUrl::toPercentEncoding(name))) << tag.toStdString();
    }
}

// A very long game Id, or a long Id with accents: every name fits the file
// system, and the links still reach the files.
TEST_F(HtmlExportTest, NamesMadeFromLongIdsFitTheFileSystem) {
    for (const QString& id : {QString(300, QLatin1Char('G')), QString(120, QChar(0x6C7A))}) {
        for (const QString& name : Written())
            QFile::remove(Games(name));
        Game->SetId(id);
        Game->Team()->GetPlayers(0)->SetId(QString(200, QLatin1Char('P')));
        ExportGameToHtml(Game.get(), GameFile(), AllMaps);
        const QString page = Games("report_final.htm");
        for (const QString& name : Written())
            EXPECT_LE(name.toUtf8().size(), 255) << name.toStdString();
        const QStringList links = PictureLinks(ReadAll(page));
        ASSERT_EQ(links.size(), 42);
        for (const QString& link : links)
            EXPECT_TRUE(QFileInfo(LinkedFile(page, link)).isFile()) << link.toStdString();
        EXPECT_EQ(Written().size(), 2 + 20 + 2 + 3); // page, css, maps, placeholders
    }
}

// A symbolic link at a map's name is replaced by the map, and what it
// pointed to is left alone; the map is made as a new one would be, taking
// nothing of the link's target (its mode here).
TEST_F(HtmlExportTest, ALinkAtAMapsNameIsReplacedNotWrittenThrough) {
    const auto mode = [](const QString& file) {
        struct stat st;
        return ::lstat(QFile::encodeName(file).constData(), &st) == 0 ? st.st_mode & 07777 : 0u;
    };
    WriteFile(Root("target.txt"), "kept");
    ASSERT_EQ(::chmod(QFile::encodeName(Root("target.txt")).constData(), 0751), 0);
    const QString map = Games(GameId + "VEL_2.jpg");
    ASSERT_TRUE(QFile::link(Root("target.txt"), map));
    ExportGameToHtml(Game.get(), GameFile(), WithPlayerMaps);
    EXPECT_FALSE(QFileInfo(map).isSymLink());
    EXPECT_TRUE(ReadAll(map).startsWith("\xFF\xD8")); // a JPEG
    EXPECT_EQ(ReadAll(Root("target.txt")), "kept");
    EXPECT_EQ(mode(Root("target.txt")), 0751u);
    EXPECT_EQ(mode(map), mode(Games(GameId + "VEL_1.jpg"))); // as a new map
}

// What stands in the way of a map is said: a folder at its name, or a game
// folder that refuses changes, with the system's reason. The old page and
// pictures stay, and no new one is written.
TEST_F(HtmlExportTest, WhatStandsInTheWayOfAMapIsSaid) {
    const QString map = Games(GameId + "VEL_2.jpg");
    ASSERT_TRUE(QDir().mkpath(map));
    try {
        ExportGameToHtml(Game.get(), GameFile(), WithPlayerMaps);
        ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message().toStdString(), Format(FOLDER_AT_FILE_NAME(), {map}).toStdString());
    }
    EXPECT_TRUE(QFileInfo(map).isDir());
    EXPECT_FALSE(QFileInfo::exists(Games("report_final.htm")));
    ASSERT_TRUE(QDir(map).removeRecursively());

    // An earlier export's pictures in a game folder that refuses changes.
    ExportGameToHtml(Game.get(), GameFile(), WithPlayerMaps);
    ASSERT_TRUE(QFile::remove(Games("report_final.htm")));
    const std::map<QString, QByteArray> before = FolderBytes(Root("games"));
    const TImmutableFolder mark(Root("games"));
    if (!mark.Marked())
        GTEST_SKIP() << "no folder could be marked immutable here";
    Opened.clear();
    try {
        ExportGameToHtml(Game.get(), GameFile(), WithPlayerMaps);
        ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message().toStdString(),
                  Format(FOLDER_REFUSES_CHANGES(),
                         {Games(GameId + "VEL_1.jpg"), Root("games"), "Operation not permitted"})
                      .toStdString());
    }
    EXPECT_TRUE(FolderBytes(Root("games")) == before);
    EXPECT_TRUE(Opened.isEmpty());
}

// A template that runs away (deep recursion building a doubling text) ends
// with an error naming the template and its file; the old page stays.
TEST_F(HtmlExportTest, ARunawayTemplateStopsWithAnErrorNamingIt) {
    WriteFile(Root("Templates/HTML/report.xsl"), R"XSL(<xsl:stylesheet version="1.0"
    xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:template match="/"><xsl:call-template name="double"/></xsl:template>
  <xsl:template name="double"><xsl:param name="s" select="'ab'"/>
    <xsl:call-template name="double"><xsl:with-param name="s" select="concat($s, $s)"/></xsl:call-template>
  </xsl:template>
</xsl:stylesheet>)XSL");
    WriteFile(Games("report_final.htm"), "old page");
    const TXslLimits previous = SetXslLimits({10000, 64 * 1024 * 1024});
    try {
        ExportGameToHtml(Game.get(), GameFile(), NoMaps);
        ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
        EXPECT_TRUE(e.Message().contains("template \"double\"")) << e.Message().toStdString();
        EXPECT_TRUE(e.Message().endsWith("report.xsl")) << e.Message().toStdString();
    }
    SetXslLimits(previous);
    EXPECT_EQ(ReadAll(Games("report_final.htm")), "old page");
}
