/*
 * Tests the player frame on the court and two helpers it uses. The fixture builds a running game
 * whose first home player is on court, and replaces the shot-map question with a scripted locator.
 * Each test makes a frame for that player, drives it through clicks, mouse moves and its actions,
 * and checks the player's counters, the game's events, the shooting map, which actions are
 * enabled, the photo and the sizing. The placeholder loader LoadPlayerPhoto and the size
 * calculation FitFrameToCourt are also tested on their own, without a frame.
 */
#include "ui/court/FPlayer.h"
#include "ui/court/FMappaTiro.h"

#include "controls/QVXExtCtrls.h"
#include "foundation/QVMultiLanguage.h"
#include "model/CNConfig.h"
#include "model/CNEventiMappa.h"
#include "model/CNScoringLib.h"
#include "model/MScoring.h"
#include "platform/os/Folders.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/StdCtrls.h"

#include "support/DialogsTesting.h"
#include "support/GameBuilder.h"
#include "support/MouseInput.h"
#include "support/ProcessGuards.h"
#include "support/StyleGuard.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QLabel>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMouseEvent>
#include <QSettings>
#include <QTemporaryDir>

#include <memory>

namespace {

// Where the scripted shot-map question puts a shot, or null to cancel it.
class TScriptedLocator : public ICNShotLocator {
public:
    // asked points into the fixture, so the count of questions outlives each locator the factory
    // makes.
    explicit TScriptedLocator(bool confirm, int* asked) : FConfirm(confirm), FAsked(asked) {}
    void SetPlayer(TCNPlayer*) override {}
    // Counts every question; a confirmed shot gets fixed coordinates and true, a cancelled one is
    // left as it was and gets false.
    bool RilevaTiro(TCNShoot* shot) override {
        ++*FAsked;
        if (FConfirm)
            shot->SetCoords(QPoint(2500, 4000));
        return FConfirm;
    }

private:
    bool FConfirm;
    int* FAsked;
};

class PlayerFrameTest : public ::testing::Test {
protected:
    // The folders of the user's settings come back as they were.
    TSettingsPathGuard FSettingsPaths;
    void SetUp() override {
        // The staged program tree (its images), the user's settings in a folder of their own.
        ASSERT_TRUE(user.isValid());
        SetProgramFolder(StagePath("bin"));
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, user.path());
        FreeCNSettings();
        // English texts, so captions and the expulsion question compare with English strings.
        SetTranslateLanguage(mlEnglish);
        game = CreateCNObject<TCNGame>();
        game->SetUseShootingMap(false);
        game->Team()->SetDescription(QStringLiteral("Home"));
        game->Opponents()->SetDescription(QStringLiteral("Away"));
        // Three players numbered 1 to 3; the last argument, i + 3, is what the Number box shows, 4
        // for the first player.
        for (int i = 1; i <= 3; ++i)
            AddTestPlayer(game->Team(), QString::number(i), QStringLiteral("Name%1").arg(i),
                          QStringLiteral("Surname%1").arg(i), i + 3);
        player = game->Team()->GetPlayers(0);
        // A running game with the player on court is the state in which clicks record.
        game->SetStatusEnum(spInCorso);
        player->SetStatusEnum(sgInCampo);
        // The lambda reads confirmShots when it makes a locator, so a test can switch between
        // cancel and confirm between clicks.
        SetShotLocatorFactory([this]() -> std::unique_ptr<ICNShotLocator> {
            return std::make_unique<TScriptedLocator>(confirmShots, &asked);
        });
    }
    void TearDown() override {
        InstallShotMapDialog(); // the program's own, as the start-up left it
        game = {};
        // The game is released first, and the objects whose deletion it posts are deleted here,
        // before the settings are freed and the program folder cleared.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        FreeCNSettings();
        SetProgramFolder(QString());
    }

    // owner is both parent and owner, so the frame is deleted with the fixture. The frame is tied
    // to the player and refreshed with every mode, so each box is filled before the test reads it.
    TfmPlayer* MakeFrame(bool showMap = false) {
        TfmPlayer* frame = TfmPlayer::CreateForPlayer(&owner, &owner, player, showMap);
        player->SetFrameInCampo(frame);
        player->RefreshCourtFrame(AllRefreshModes());
        return frame;
    }

    QTemporaryDir user;
    QWidget owner;
    TInstantRef<TCNGame> game;
    TCNPlayer* player = nullptr;
    bool confirmShots = true;
    int asked = 0;
};

TEST_F(PlayerFrameTest, TheBoxesShowThePlayersPropertiesByName) {
    TfmPlayer* frame = MakeFrame();
    // The counter and display names together give the 28 boxes a frame must hold.
    EXPECT_EQ(PlayerFrameCounterNames().size() + PlayerFrameDisplayNames().size(), 28);
    for (const QString& name : PlayerFrameCounterNames() + PlayerFrameDisplayNames())
        ASSERT_NE(frame->Box(name), nullptr) << name.toStdString();
    EXPECT_EQ(frame->Box("PlayerName")->Caption(), "Name1");
    EXPECT_EQ(frame->Box("PlayerSurname")->Caption(), "Surname1");
    EXPECT_EQ(frame->Box("Number")->Caption(), "4");
    EXPECT_EQ(frame->Box("OK_T2")->Caption(), "0");
    // Two made threes show 2 in OK_T3 and 6 in Total_Points, even after a refresh with no mode
    // given.
    player->SetCounter(scOK_T3, 2);
    player->RefreshCourtFrame({});
    EXPECT_EQ(frame->Box("OK_T3")->Caption(), "2");
    EXPECT_EQ(frame->Box("Total_Points")->Caption(), "6");
}

TEST_F(PlayerFrameTest, ABoxWithoutItsPropertyIsAnError) {
    TfmPlayer* frame = MakeFrame();
    // A child of the frame whose name is no property of the player makes AssignPlayer throw, and
    // the message names it.
    auto* stray = new TStaticText(frame);
    stray->setObjectName(QStringLiteral("NotAPlayerProperty"));
    try {
        frame->AssignPlayer(player, {});
        FAIL() << "a stray box was filled";
    } catch (const Exception& e) {
        EXPECT_TRUE(e.Message().contains("NotAPlayerProperty"));
    }
}

TEST_F(PlayerFrameTest, ClicksRecordThroughTheAgentsUnlessReadOnly) {
    TfmPlayer* frame = MakeFrame();
    ASSERT_FALSE(frame->ReadOnly());
    EXPECT_EQ(frame->Box("OK_ST")->cursor().shape(), Qt::PointingHandCursor);
    Click(frame->Box("OK_ST"));
    Click(frame->Box("OK_T2")); // no shot map for this team: counted at once
    EXPECT_EQ(player->Counter(scOK_ST), 1);
    EXPECT_EQ(player->Counter(scOK_T2), 1);
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(frame->Box("OK_T2")->Caption(), "1");
    RightClick(frame->Box("OK_ST"));
    EXPECT_EQ(player->Counter(scOK_ST), 0);
    // Two clicks and one take-back make three events.
    EXPECT_EQ(game->EventsCount(), 3);

    // A game not running: the refresh makes the frame read-only.
    game->SetStatusEnum(spDaSvolgere);
    player->RefreshCourtFrame({});
    EXPECT_TRUE(frame->ReadOnly());
    EXPECT_EQ(frame->Box("OK_ST")->cursor().shape(), Qt::ArrowCursor);
    Click(frame->Box("OK_ST"));
    EXPECT_EQ(player->Counter(scOK_ST), 0);
    EXPECT_EQ(game->EventsCount(), 3);
}

TEST_F(PlayerFrameTest, MapShotsGoThroughTheShotMapQuestion) {
    game->SetUseShootingMap(true);
    TfmPlayer* frame = MakeFrame(true);

    // A cancelled question asks once and records neither a count nor an event.
    confirmShots = false;
    Click(frame->Box("OK_T2"));
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(player->Counter(scOK_T2), 0) << "cancelled: nothing recorded";
    EXPECT_EQ(game->EventsCount(), 0);

    confirmShots = true;
    // Confirmed in this order, the shots are a missed three, a made two and a missed three, at
    // indexes 0 to 2.
    Click(frame->Box("KO_T3"));
    Click(frame->Box("OK_T2"));
    Click(frame->Box("KO_T3"));
    ASSERT_EQ(player->ShootingMap()->TiriCount(), 3);
    const TCNShoot* made = player->ShootingMap()->GetTiri(1);
    EXPECT_EQ(made->IdTipo(), "GENERIC");
    EXPECT_TRUE(made->Made());
    EXPECT_EQ(made->PointsNumber(), 2);
    EXPECT_FALSE(player->ShootingMap()->GetTiri(0)->Made());
    EXPECT_EQ(player->ShootingMap()->GetTiri(0)->PointsNumber(), 3);
    EXPECT_EQ(frame->MappaImage->SymbolCount(), 3);

    // Taking back removes the latest missed three and one from the count.
    const QString latest = player->ShootingMap()->GetTiri(2)->IdEvent();
    RightClick(frame->Box("KO_T3"));
    EXPECT_EQ(player->Counter(scKO_T3), 1);
    ASSERT_EQ(player->ShootingMap()->TiriCount(), 2);
    EXPECT_NE(player->ShootingMap()->GetTiri(0)->IdEvent(), latest);
    EXPECT_NE(player->ShootingMap()->GetTiri(1)->IdEvent(), latest);
    EXPECT_EQ(frame->MappaImage->SymbolCount(), 2);
    // The second take-back leaves only the made two; the third finds no missed three and changes
    // nothing.
    RightClick(frame->Box("KO_T3"));
    const int events = game->EventsCount();
    RightClick(frame->Box("KO_T3")); // none left: nothing changes
    EXPECT_EQ(player->Counter(scKO_T3), 0);
    EXPECT_EQ(game->EventsCount(), events);
    EXPECT_EQ(player->ShootingMap()->TiriCount(), 1);
}

TEST_F(PlayerFrameTest, TheMiniMapTakesTheCourtOfAKnownMapTypeOnly) {
    game->SetUseShootingMap(true);
    const auto court = [](const char* type) {
        QImage picture(GetImagesPath() + type + "/Shooting_map.gif");
        EXPECT_FALSE(picture.isNull()) << type;
        return picture;
    };
    const struct {
        const char* Type;
        const char* Folder;
    } cases[] = {{"PRO", "PRO"}, {"pro", "PRO"}, {"STD", "STD"}, {"../PRO", "STD"}, {"", "STD"}};
    for (const auto& c : cases) {
        game->SetShootingMapType(c.Type);
        // Without a parent the frame is owned by the unique_ptr and freed after each case.
        std::unique_ptr<TfmPlayer> frame(
            TfmPlayer::CreateForPlayer(nullptr, nullptr, player, true));
        EXPECT_EQ(frame->MappaImage->Picture(), court(c.Folder)) << c.Type;
    }
}

TEST_F(PlayerFrameTest, TakingBackAMapShotWithoutAQuarterKeepsTheShot) {
    game->SetUseShootingMap(true);
    TfmPlayer* frame = MakeFrame(true);
    frame->CreaEventoIncProp("OK_T3", 1);
    ASSERT_EQ(player->ShootingMap()->TiriCount(), 1);
    // Without quarters, taking back throws before anything is removed: the shot and the count
    // stay.
    game->ClearQuarters();
    EXPECT_THROW(frame->CreaEventoIncProp("OK_T3", -1), Exception);
    EXPECT_EQ(player->ShootingMap()->TiriCount(), 1);
    EXPECT_EQ(player->Counter(scOK_T3), 1);
}

TEST_F(PlayerFrameTest, MouseMovesOverAnyControlMakeTheFrameActive) {
    TfmPlayer* frame = MakeFrame();
    TfmPlayer* active = nullptr;
    frame->OnMouseOver = [&](TfmPlayer* sender) { active = sender; };
    for (QWidget* over : {static_cast<QWidget*>(frame->Box("KO_TO")),
                          static_cast<QWidget*>(frame->bbEsce), static_cast<QWidget*>(frame)}) {
        // Reset on each pass, so each control has to make the frame active on its own.
        active = nullptr;
        SendMouse(over, QEvent::MouseMove, Qt::NoButton, Qt::NoButton);
        EXPECT_EQ(active, frame) << over->objectName().toStdString();
    }
}

TEST_F(PlayerFrameTest, TheMapButtonShowsThePlayersMapUnderAReadOnlyHeader) {
    game->SetUseShootingMap(true);
    TfmPlayer* frame = MakeFrame(true);
    // The program's dialog is installed so that acMappaTiro opens it through the scripted dialogs,
    // which close it with mrCancel after the checks.
    InstallShotMapDialog();
    TScriptedDialogsScope dialogs;
    dialogs->RunForm("fmMappaTiro", mrCancel, [&](QWidget* form) {
        auto* dialog = static_cast<TfmMappaTiro*>(form);
        EXPECT_TRUE(dialog->ReadOnly());
        auto* header = qobject_cast<TfmPlayer*>(dialog->HeaderFrame());
        ASSERT_NE(header, nullptr);
        EXPECT_EQ(header->parentWidget(), dialog->PlayerPanel);
        EXPECT_EQ(header->Player(), player);
        EXPECT_TRUE(header->ReadOnly()) << "the game runs, yet the header records nothing";
        EXPECT_FALSE(header->ShowButtons());
        EXPECT_FALSE(header->MappaPanel->Visible());
        EXPECT_EQ(header->Box("PlayerName")->Caption(), "Name1");
        // A click in the header counts nothing, although the game is running.
        Click(header->Box("OK_ST"));
        EXPECT_EQ(player->Counter(scOK_ST), 0);
    });
    ASSERT_TRUE(frame->acMappaTiro->Enabled());
    frame->acMappaTiro->Execute();
    EXPECT_EQ(dialogs->FormsRun().size(), 1u);
}

TEST_F(PlayerFrameTest, SubstitutionOfAFouledOutPlayerTakesBackOneFoul) {
    TfmPlayer* frame = MakeFrame();
    // Fouls up to the expulsion limit leave the player fouled out; with a limit of 5 the
    // substitution leaves 4.
    for (int i = 0; i < game->Fouls_for_expulsion(); ++i)
        frame->CreaEventoIncProp("KO_PF", 1);
    ASSERT_EQ(player->StatusEnum(), sgFuoriFouls);
    frame->acEsce->Execute();
    EXPECT_EQ(player->Counter(scKO_PF), game->Fouls_for_expulsion() - 1);
    EXPECT_EQ(player->StatusEnum(), sgInBench);
}

struct TEnablingCase {
    const char* What;
    TStatusPartita Game;
    TStatusPlayer Player;
    bool Enabled;
};

TEST_F(PlayerFrameTest, ExpulsionAndInjuryEnabling) {
    const TEnablingCase cases[] = {
        {"running, on court", spInCorso, sgInCampo, true},
        {"interval, on the bench", spIntervallo, sgInBench, true},
        {"not started", spDaSvolgere, sgInCampo, false},
        {"fouled out", spInCorso, sgFuoriFouls, false},
        {"ended: read-only", spTerminata, sgInCampo, false},
    };
    TfmPlayer* frame = MakeFrame();
    // Expulsion and injury are enabled only for the first two states; substitution is enabled in
    // all five.
    for (const TEnablingCase& c : cases) {
        game->SetStatusEnum(c.Game);
        player->SetStatusEnum(c.Player);
        player->RefreshCourtFrame({});
        EXPECT_EQ(frame->acEspulso->Enabled(), c.Enabled) << c.What;
        EXPECT_EQ(frame->acInfortunio->Enabled(), c.Enabled) << c.What;
        EXPECT_TRUE(frame->acEsce->Enabled()) << c.What;
    }
}

TEST_F(PlayerFrameTest, ExpulsionAsksFirst) {
    TfmPlayer* frame = MakeFrame();
    TScriptedDialogsScope dialogs;
    // Answers are used in order: No to the first question, which keeps the player on court, and
    // Yes to the second, which expels them.
    dialogs->PressButton(mbNo);
    dialogs->PressButton(mbYes);
    frame->acEspulso->Execute();
    EXPECT_EQ(player->StatusEnum(), sgInCampo);
    frame->acEspulso->Execute();
    EXPECT_EQ(player->StatusEnum(), sgEspulso);
    ASSERT_EQ(dialogs->Messages().size(), 2u);
    // The help context and the warning type of the first question.
    EXPECT_EQ(dialogs->Messages()[0].HelpContext, 1320);
    EXPECT_EQ(dialogs->Messages()[0].DlgType, mtWarning);
    EXPECT_EQ(dialogs->Messages()[0].Text,
              "Warning: do you confirm the player expulsion \"" + player->GetDescription() + "\"?");
}

TEST_F(PlayerFrameTest, ThePhotoReloadsOnlyWhenItsNameChangesOrIsEmpty) {
    QTemporaryDir dir;
    // Relative picture names are read from the folder of the game file, here dir.
    GetCNConfig()->NomeFile = dir.filePath("game.cngame");
    QImage(10, 20, QImage::Format_RGB32).save(dir.filePath("a.png"));
    QImage(30, 20, QImage::Format_RGB32).save(dir.filePath("b.png"));
    player->SetPicture("a.png");
    TfmPlayer* frame = MakeFrame();
    EXPECT_EQ(frame->LastImageName(), "a.png");
    EXPECT_EQ(frame->ImPlayer->Picture().size(), QSize(10, 20)) << "the first refresh loads";

    // Same name, other contents: not read again.
    QImage(40, 40, QImage::Format_RGB32).save(dir.filePath("a.png"));
    // With rmUpdatePhoto but the same name, the changed file is not read again and the picture
    // stays 10 by 20.
    player->RefreshCourtFrame(rmUpdatePhoto);
    EXPECT_EQ(frame->ImPlayer->Picture().size(), QSize(10, 20));

    player->SetPicture("b.png");
    // A new name has no effect without rmUpdatePhoto.
    player->RefreshCourtFrame({});
    EXPECT_EQ(frame->ImPlayer->Picture().size(), QSize(10, 20)) << "only with the photo mode";
    player->RefreshCourtFrame(rmUpdatePhoto);
    EXPECT_EQ(frame->ImPlayer->Picture().size(), QSize(30, 20));

    // A missing picture shows the placeholder of the player's sex.
    player->SetPicture("missing.png");
    player->SetSex("F");
    player->RefreshCourtFrame(rmUpdatePhoto);
    // The placeholder for "F", drawn at the frame's photo size of 164 by 202.
    const QPixmap placeholder =
        LoadPlayerPhoto({}, GetImagesPath() + "F-NoImage.svg", QSize(164, 202));
    ASSERT_FALSE(placeholder.isNull()) << "placeholder missing from the images folder";
    EXPECT_EQ(frame->ImPlayer->Picture().toImage(), placeholder.toImage());

    // No picture: the placeholder is taken again on every refresh with the
    // photo mode, so a change of sex shows the other one.
    player->SetPicture("");
    player->RefreshCourtFrame(rmUpdatePhoto);
    EXPECT_EQ(frame->ImPlayer->Picture().toImage(), placeholder.toImage());
    player->SetSex("M");
    player->RefreshCourtFrame(rmUpdatePhoto);
    EXPECT_EQ(frame->ImPlayer->Picture().toImage(),
              LoadPlayerPhoto({}, GetImagesPath() + "M-NoImage.svg", QSize(164, 202)).toImage());
    EXPECT_NE(frame->ImPlayer->Picture().toImage(), placeholder.toImage());
}

// The placeholder is drawn once per file and size, and again when its file changes.
TEST_F(PlayerFrameTest, APlaceholderIsDrawnAgainOnlyWhenItsFileChanges) {
    QTemporaryDir dir;
    const QString file = dir.filePath("placeholder.svg");
    const auto write = [&](const char* colour, int width) {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(QStringLiteral("<svg xmlns='http://www.w3.org/2000/svg' width='%1' height='20'>"
                                 "<rect width='%1' height='20' fill='%2'/></svg>")
                      .arg(width)
                      .arg(QLatin1String(colour))
                      .toUtf8());
    };
    write("red", 10);
    const QPixmap red = LoadPlayerPhoto({}, file, QSize(164, 202));
    ASSERT_FALSE(red.isNull());
    EXPECT_EQ(red.toImage().pixelColor(2, 2), QColor(Qt::red));
    // Same file, same size: the same pixmap comes back, with the same cacheKey.
    EXPECT_EQ(LoadPlayerPhoto({}, file, QSize(164, 202)).cacheKey(), red.cacheKey())
        << "the same file at the same size is drawn once";
    // The 10 by 20 drawing kept in proportion within 82 by 101 is 101 high and 50.5, shown as 50,
    // wide.
    EXPECT_EQ(LoadPlayerPhoto({}, file, QSize(82, 101)).size(), QSize(50, 101))
        << "another size is drawn at its size";
    // Another content of another length: the file is drawn again.
    write("blue", 12);
    const QPixmap blue = LoadPlayerPhoto({}, file, QSize(164, 202));
    EXPECT_EQ(blue.toImage().pixelColor(2, 2), QColor(Qt::blue));
    QFile::remove(file);
    // A removed file gives a null pixmap.
    EXPECT_TRUE(LoadPlayerPhoto({}, file, QSize(164, 202)).isNull()) << "a removed file";
}

// A picture name from the game file is read inside the game's folder only:
// one that leads out of it shows the placeholder, even when the file exists.
TEST_F(PlayerFrameTest, APhotoNameLeadingOutOfTheGameFolderShowsThePlaceholder) {
    QTemporaryDir dir;
    QDir(dir.path()).mkpath("Game");
    GetCNConfig()->NomeFile = dir.filePath("Game/game.cngame");
    QImage(10, 20, QImage::Format_RGB32).save(dir.filePath("x.png"));
    player->SetSex("M");
    const QPixmap placeholder =
        LoadPlayerPhoto({}, GetImagesPath() + "M-NoImage.svg", QSize(164, 202));
    TfmPlayer* frame = MakeFrame();
    // A relative path leading up with either slash, an absolute path to an existing file, and a
    // system path all give the placeholder.
    for (const QString& name : {QStringLiteral("../x.png"), QStringLiteral("..\\x.png"),
                                dir.filePath("x.png"), QStringLiteral("/etc/x")}) {
        player->SetPicture(name);
        player->RefreshCourtFrame(rmUpdatePhoto);
        EXPECT_EQ(frame->ImPlayer->Picture().toImage(), placeholder.toImage())
            << name.toStdString();
    }
}

TEST_F(PlayerFrameTest, CreationSizesForTheMiniMapAndPointsTheSubstitutionArrow) {
    struct TCase {
        const char* What;
        bool ShowMap;
        bool TeamUsesMap;
        bool DoubleTeam;
        int Width;
        bool PanelShown;
        const char* Arrow;
    };
    // Without a map the frame is 816 - 144 - 10 = 662 wide. The panel shows only when the map is
    // asked for and the team uses it; the substitution arrow points down only for a double team.
    const TCase cases[] = {
        {"no map: narrower by the panel and 10", false, true, false, 816 - 144 - 10, false,
         "arrow-right-circle"},
        {"map for a team that uses it", true, true, false, 816, true, "arrow-right-circle"},
        {"map for a team that does not", true, false, true, 816, false, "arrow-down-bold-circle"},
    };
    for (const TCase& c : cases) {
        game->SetUseShootingMap(c.TeamUsesMap);
        game->SetDoubleTeam(c.DoubleTeam);
        std::unique_ptr<TfmPlayer> frame(
            TfmPlayer::CreateForPlayer(nullptr, nullptr, player, c.ShowMap));
        EXPECT_EQ(frame->width(), c.Width) << c.What;
        EXPECT_EQ(frame->MappaPanel->Visible(), c.PanelShown) << c.What;
        EXPECT_EQ(frame->acEsce->ImageName(), c.Arrow) << c.What;
        // The substitution button is linked to acEsce in every case.
        EXPECT_EQ(LinkedAction(frame->bbEsce), frame->acEsce) << c.What;
    }
}

// A single-team frame takes the court box's font half as large again, which
// overflowed its boxes ("OREB" read ")REE", "100.0" "100.("), the more so on
// the court of a 1366-pixel window. The font gives way to the boxes; a
// double-team frame keeps the designed height.
TEST_F(PlayerFrameTest, AFramesTextsStayInTheirBoxes) {
    // A theme's style sheet keeps the captions from inheriting the frame's font.
    TStyleGuard style;
    TStyleManager::SetStyle("Windows10");
    QFont font = owner.font();
    font.setPixelSize(12);
    // A 12-pixel font on the owner is the base that the frame's font scales from.
    owner.setFont(font);
    struct {
        const char* What;
        bool DoubleTeam;
        int CaptionWidth; // of the court box: the frame's width
        int Height;       // of the frame's font; 0: less than designed
    } cases[] = {{"single team, small court", false, 620, 0},
                 {"single team, design size", false, 816, 0},
                 {"double team, design size", true, 816, 13}}; // 12 x 1.1
    for (const auto& c : cases) {
        game->SetDoubleTeam(c.DoubleTeam);
        // Only the caption width changes between cases; the other court-box values stay the same.
        const TCourtBoxMetrics court{712, 50, 22, c.CaptionWidth, 0, 0, false, 1.0};
        TfmPlayer* frame = TfmPlayer::CreateForPlayer(&owner, &owner, player, true, &court);
        // The widest ratio a box can hold, to show that it fits.
        frame->Box("PER_T1")->SetCaption("100.0");
        frame->UpdateGUI();
        for (QLabel* label : frame->findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
            // Only the captions (lb...) and PER_T1 are checked: each must use the frame's font,
            // and its text must fit its contents width.
            if (!label->objectName().startsWith("lb") && label->objectName() != "PER_T1")
                continue;
            EXPECT_EQ(label->font().pixelSize(), frame->font().pixelSize())
                << c.What << ": " << label->objectName().toStdString();
            EXPECT_LE(QFontMetrics(label->font()).boundingRect(label->text()).width(),
                      label->contentsRect().width())
                << c.What << ": " << label->objectName().toStdString();
        }
        if (c.Height)
            EXPECT_EQ(frame->font().pixelSize(), c.Height) << c.What;
        else
            EXPECT_LT(frame->font().pixelSize(), 20) << c.What; // 12 x 1.1 x 1.5 = 19.8
        // Deleted at once, so each case starts without the previous frame in owner.
        delete frame;
    }
}

struct TFitCase {
    const char* What;
    TCourtBoxMetrics Court;
    TCourtFrameFit Fit;
};

TEST(CourtFrameFit, FiveFramesFillTheCourtBox) {
    const QSize design(PlayerFrameDesignWidth, PlayerFrameDesignHeight);
    // The expected scales imply a design of 816 by 128: the height is always fitted from the court
    // box, and the scale comes from the width only when the box is too narrow.
    const TFitCase cases[] = {
        // (700 - 50 - 22) / 5 = 125.6 -> 126; the width allows more: by the height
        {"by the height", {700, 50, 22, 1000, 0, 0, false, 1.0}, {1000, 126, 126.0 / 128}},
        // 612 / 5 = 122.4 -> 122; 618 / 5 = 123.6 -> 124
        {"rounded down", {684, 50, 22, 1000, 0, 0, false, 1.0}, {1000, 122, 122.0 / 128}},
        {"rounded up", {690, 50, 22, 1000, 0, 0, false, 1.0}, {1000, 124, 124.0 / 128}},
        // 1000 - 50 - 22 - 8 - 300 = 620 -> 124
        {"double team", {1000, 50, 22, 1000, 8, 300, true, 1.0}, {1000, 124, 124.0 / 128}},
        {"too narrow: by the width", {700, 50, 22, 600, 0, 0, false, 1.0}, {600, 126, 600.0 / 816}},
        {"window scale counts", {700, 50, 22, 900, 0, 0, false, 1.25}, {900, 126, 900.0 / 816}},
    };
    for (const TFitCase& c : cases) {
        const TCourtFrameFit fit = FitFrameToCourt(c.Court, design);
        EXPECT_EQ(fit.Width, c.Fit.Width) << c.What;
        EXPECT_EQ(fit.Height, c.Fit.Height) << c.What;
        EXPECT_DOUBLE_EQ(fit.Scale, c.Fit.Scale) << c.What;
    }
}

} // namespace
