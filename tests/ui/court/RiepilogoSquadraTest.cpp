/*
 * Tests the team summary frame, which CreateForSquadra builds under a parent widget and Assign
 * fills from a team. The frame shows one static-text box per team property, chosen by the box's
 * object name, with bold captions that fit their boxes. It also shows a logo read relative to the
 * open game's folder, and colours taken from the jersey and from the configured colour roles. The
 * fixture calls MakeGame, sizes the parent and sets the configured game file inside the test
 * folder. Every test creates a frame and calls Assign before reading it.
 */
#include "ui/court/FRiepilogoSquadra.h"

#include "CourtFixture.h"

#include "controls/QVXExtCtrls.h"
#include "model/CNScoringLib.h"
#include "platform/rtl/Variants.h"
#include "platform/ui/StdCtrls.h"

#include <QDir>
#include <QFontInfo>
#include <QImage>
#include <QSet>

#include <memory>

namespace {

class RiepilogoSquadraTest : public CourtFixture {
protected:
    void SetUp() override {
        CourtFixture::SetUp();
        MakeGame();
        FParent.resize(700, 160);
        // the open game's file: logos are named relative to its folder
        GetCNConfig()->NomeFile = FRoot.filePath("game.cngame");
    }
    void TearDown() override {
        // The configuration is global, so the game file is cleared here to keep later tests from
        // resolving logos against this test's folder.
        GetCNConfig()->NomeFile.clear();
        CourtFixture::TearDown();
    }
    // Writes a solid blue PNG of the given size into the test folder; ASSERT_TRUE in a void helper
    // only leaves the helper, so a failed save lets the calling test run on.
    void WritePicture(const QString& name, QSize size) {
        QImage picture(size, QImage::Format_RGB32);
        picture.fill(Qt::blue);
        ASSERT_TRUE(picture.save(FRoot.filePath(name), "PNG"));
    }
    QWidget FParent;
};

TEST_F(RiepilogoSquadraTest, EveryBoxShowsTheTeamsPropertyOfItsName) {
    Player(0)->SetCounter(scOK_T2, 3);
    Player(0)->SetCounter(scKO_T2, 1);
    Player(1)->SetCounter(scOK_T3, 2);
    Player(1)->SetCounter(scOK_DEF, 4);
    Player(1)->SetCounter(scKO_TO, 1);
    FGame->Team()->SetLable("HOM");
    TfmRiepilogoSquadra* frame = TfmRiepilogoSquadra::CreateForSquadra(FGame->Team(), &FParent);
    EXPECT_EQ(frame->parentWidget(), &FParent);
    EXPECT_EQ(frame->size(), QSize(670, 126));
    frame->Assign(FGame->Team());

    QStringList names;
    for (const TStaticText* box : frame->ValueBoxes())
        names << box->objectName();
    // Both lists are sorted, so the order in which ValueBoxes hands back the boxes does not
    // matter.
    names.sort();
    QStringList expected{"OK_T1",  "OK_T2",   "OK_T3",          "KO_T1",   "KO_T2",
                         "KO_T3",  "CAvg_T1", "CAvg_T2",        "CAvg_T3", "OK_OFF",
                         "OK_DEF", "OK_ST",   "OK_BS",          "OK_AST",  "OK_FA",
                         "KO_PF",  "KO_TF",   "KO_TO",          "KO_BA",   "Lable",
                         "Points", "Score",   "Total_Rebounds", "TimeStr", "Description"};
    expected.sort();
    EXPECT_EQ(names, expected);
    // Each caption must equal the team property of the box's name, turned into a string; the
    // streamed name tells which box failed.
    for (const TStaticText* box : frame->ValueBoxes())
        EXPECT_EQ(box->Caption(), VarToStr(GetInstantPropValue(*FGame->Team(), box->objectName())))
            << box->objectName().toStdString();
    // the totals were recomputed from the players first
    EXPECT_EQ(frame->Box("OK_T2")->Caption(), "3");
    // Player 0's three made twos give 6 and player 1's two made threes give 6, so 12; the missed
    // two and the turnover add nothing.
    EXPECT_EQ(frame->Box("Points")->Caption(), "12");
    // Only player 1's four defensive rebounds were set, so the total is 4.
    EXPECT_EQ(frame->Box("Total_Rebounds")->Caption(), "4");
    EXPECT_EQ(frame->Box("Description")->Caption(), "Home");
    // The label set before the frame was created shows in the Lable box, which is also reachable
    // as a member.
    EXPECT_EQ(frame->Lable->Caption(), "HOM");
}

// The captions keep their designed boxes between the counters: at the
// program's font they are in the frame's font, at the largest of the font page
// each group shrinks to one size at which all of its captions fit.
TEST_F(RiepilogoSquadraTest, CaptionsFitTheirBoxesAtEveryFontSize) {
    for (const int size : {12, 16}) {
        SCOPED_TRACE(size);
        QFont font = FParent.font();
        font.setPixelSize(size);
        FParent.setFont(font);
        // The parent's font is set before the frame is created under it; unique_ptr deletes each
        // frame before the next size.
        const std::unique_ptr<TfmRiepilogoSquadra> frame(
            TfmRiepilogoSquadra::CreateForSquadra(FGame->Team(), &FParent));
        frame->Assign(FGame->Team());
        QSet<int> statSizes;
        for (const TLabel* caption : frame->findChildren<TLabel*>()) {
            // A value box passes this cast, so it is skipped and only the captions are measured.
            if (qobject_cast<const TStaticText*>(caption))
                continue;
            SCOPED_TRACE(caption->text().toStdString());
            EXPECT_LE(caption->fontMetrics().horizontalAdvance(caption->text()),
                      caption->contentsRect().width());
            EXPECT_TRUE(caption->font().bold());
            // A caption whose name, without its first two characters, names a value box captions a
            // counter; the pixel sizes of all such captions are gathered to check that they are
            // one.
            if (frame->Box(caption->objectName().mid(2)))
                statSizes << QFontInfo(caption->font()).pixelSize();
            if (size == 12) {
                EXPECT_EQ(caption->font(), frame->font());
            }
        }
        EXPECT_EQ(statSizes.size(), 1);
    }
}

TEST_F(RiepilogoSquadraTest, ABoxNamingNoPropertyOfTheTeamRaises) {
    TfmRiepilogoSquadra* frame = TfmRiepilogoSquadra::CreateForSquadra(FGame->Team(), &FParent);
    // The stray box is added after creation and is still read by Assign, which finds no OK_T4
    // property on the team and raises; the frame goes with its parent.
    auto* stray = new TStaticText(frame);
    stray->setObjectName("OK_T4");
    EXPECT_THROW(frame->Assign(FGame->Team()), Exception);
}

TEST_F(RiepilogoSquadraTest, TheLogoLoadsOnTheFirstRefreshAndAgainOnlyWhenItChanges) {
    TCNTeam* team = FGame->Team();
    TfmRiepilogoSquadra* frame = TfmRiepilogoSquadra::CreateForSquadra(team, &FParent);
    // Before the first Assign the remembered name differs from the empty name of a team with no
    // logo, so that first Assign loads the placeholder.
    EXPECT_EQ(frame->LastImageName, "xxx");
    const QSize placeholder = QImage(GetImagesPath() + NoImagePictureFileName).size();
    // The placeholder's 140 x 140 differs from every picture written below, so the shown size
    // alone tells them apart.
    ASSERT_EQ(placeholder, QSize(140, 140));
    const auto shown = [frame] { return frame->imLogo->Picture().size(); };

    // no logo: the placeholder
    frame->Assign(team);
    EXPECT_EQ(shown(), placeholder);
    EXPECT_EQ(frame->LastImageName, "");

    WritePicture("logo.png", {30, 20});
    team->SetLogo("logo.png");
    frame->Assign(team);
    EXPECT_EQ(shown(), QSize(30, 20));

    // the same name again is not read again
    WritePicture("logo.png", {50, 50});
    frame->Assign(team);
    // The file was rewritten at 50 x 50, but the name is unchanged, so the picture read before
    // stays.
    EXPECT_EQ(shown(), QSize(30, 20));

    // a name stored with Windows separators, and one that is not there
    ASSERT_TRUE(QDir(FRoot.path()).mkpath("logos"));
    WritePicture("logos/crest.png", {64, 32});
    team->SetLogo("logos\\crest.png");
    frame->Assign(team);
    EXPECT_EQ(shown(), QSize(64, 32));
    team->SetLogo("gone.png");
    frame->Assign(team);
    EXPECT_EQ(shown(), placeholder);
}

// A logo name from the game file is read inside the game's folder only: one
// that leads out of it shows the placeholder, even when the file exists.
TEST_F(RiepilogoSquadraTest, ALogoNameLeadingOutOfTheGameFolderShowsThePlaceholder) {
    ASSERT_TRUE(QDir(FRoot.path()).mkpath("Game"));
    // The game file now lies in Game, so x.png in the test folder is one level outside the game's
    // folder.
    GetCNConfig()->NomeFile = FRoot.filePath("Game/game.cngame");
    WritePicture("x.png", {30, 20});
    TCNTeam* team = FGame->Team();
    TfmRiepilogoSquadra* frame = TfmRiepilogoSquadra::CreateForSquadra(team, &FParent);
    const QSize placeholder = QImage(GetImagesPath() + NoImagePictureFileName).size();
    for (const QString& name :
         {QStringLiteral("../x.png"), FRoot.filePath("x.png"), QStringLiteral("/etc/x")}) {
        team->SetLogo(name);
        frame->Assign(team);
        EXPECT_EQ(frame->imLogo->Picture().size(), placeholder) << name.toStdString();
    }
}

TEST_F(RiepilogoSquadraTest, LooksFollowTheJerseyAndTheColourRoles) {
    TCNTeam* team = FGame->Team();
    team->SetJersey_Color(int(clNavy));
    team->SetNumber_Color(int(clYellow));
    TfmRiepilogoSquadra* frame = TfmRiepilogoSquadra::CreateForSquadra(team, &FParent);
    frame->Assign(team);
    EXPECT_EQ(frame->Lable->Color(), clNavy);
    EXPECT_EQ(frame->Lable->palette().color(QPalette::WindowText), TColorToQColor(clYellow));
    const QFont font = frame->font();
    // The font's height in pixels is its pixel size, or its point size at 96 dots per inch; for 9
    // points that is 12 px, making the Lable 19 px (19.2) and the Score 14 px (14.4).
    const int height =
        font.pixelSize() > 0 ? font.pixelSize() : qRound(font.pointSizeF() * 96 / 72);
    EXPECT_EQ(frame->Lable->font().pixelSize(), qRound(height * 1.6));
    EXPECT_EQ(frame->Score->font().pixelSize(), qRound(height * 1.2));
    EXPECT_TRUE(frame->font().bold());
    const struct {
        const char* Box;
        TColorAttribute Role;
    } roles[] = {{"OK_T1", caOK},       {"KO_T3", caKO},       {"CAvg_T2", caPerc},
                 {"OK_FA", caPositive}, {"KO_BA", caNegative}, {"Points", caTotal},
                 {"TimeStr", caTime},   {"Score", caScore}};
    for (const auto& r : roles)
        EXPECT_EQ(frame->Box(r.Box)->Color(), GetCNConfig()->GetColorByAttribute(r.Role)) << r.Box;
}

} // namespace
