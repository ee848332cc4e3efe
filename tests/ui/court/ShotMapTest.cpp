/*
 * Tests the shot map in three parts. TCoordsInfo fits a court picture into a container, keeping
 * its proportions and centring it, turns a container click into picture coordinates, and judges
 * from the pixel under the click whether a shot may be recorded there. TTiroImage picks the symbol
 * file, size and hint for one shot. TShotMapView holds the picture and the symbols, places and
 * paints them, finds the symbol under a point, shows its hint and reloads changed picture files.
 * ShotMapTest points the program folder at the staged tree and the user's settings at a temporary
 * folder, so each test starts from fresh settings.
 */
#include "ui/court/ShotMap.h"

#include "model/CNConfig.h"
#include "platform/os/Folders.h"
#include "platform/rtl/SysUtils.h"

#include "support/GameBuilder.h"
#include "support/ProcessGuards.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QHelpEvent>
#include <QSettings>
#include <QTemporaryDir>
#include <QToolTip>

namespace {

// ---------------------------------------------------------------------------
// Picture fitting

struct TFitCase {
    // The case's description, which also becomes its test name.
    const char* What;
    QSize Container;
    QSize Picture;
    QPoint Click;
    // The click expected back, measured from the fitted picture's left and top edges.
    QPoint Corrected;
    // The expected size of MappaRect, which always starts at the origin.
    QSize MappaRect;
    int OffsetX;
    int OffsetY;
};

class CoordsInfoFit : public ::testing::TestWithParam<TFitCase> {};

// The constructor that takes a click works out the fit at once, so no further call is needed
// before reading.
TEST_P(CoordsInfoFit, FitsThePictureAndCorrectsTheClick) {
    const TFitCase& c = GetParam();
    QWidget container;
    container.resize(c.Container);
    const QImage picture(c.Picture, QImage::Format_RGB32);
    TCoordsInfo coords(&container, &picture, c.Click);
    EXPECT_EQ(coords.ClickPoint(), c.Corrected);
    EXPECT_EQ(coords.MappaRect(), QRect(QPoint(0, 0), c.MappaRect));
    EXPECT_EQ(coords.MappaRectOffsetX(), c.OffsetX);
    EXPECT_EQ(coords.MappaRectOffsetY(), c.OffsetY);
}

// With room beside the picture, MappaRect is the container's width minus the truncated room, plus
// one pixel: in the first truncated case 10 - 7 = 3, plus 1 gives 4, and in the second 10 - 8 = 2,
// plus 1 gives 3.
const TFitCase FitCases[] = {
    // wider: 200 px of room, half of it on the left; the picture's left edge is X 0
    {"wider", {300, 100}, {100, 100}, {100, 50}, {0, 50}, {101, 100}, 100, 0},
    {"taller", {100, 301}, {100, 100}, {10, 100}, {10, 0}, {100, 101}, 0, 100},
    // 10 - 2 * 4/3 = 7.33: truncated to 7, and 7 div 2 = 3
    {"wider, truncated and halved toward zero", {10, 4}, {2, 3}, {3, 1}, {0, 1}, {4, 4}, 3, 0},
    // 10 - 3 * 4/9 = 8.67: truncated to 8, not rounded to 9
    {"wider, truncated not rounded", {10, 4}, {3, 9}, {4, 2}, {0, 2}, {3, 4}, 4, 0},
    {"same proportions: no room, no extra pixel",
     {200, 100},
     {400, 200},
     {7, 9},
     {7, 9},
     {200, 100},
     0,
     0},
    {"no click point: nothing worked out",
     {300, 100},
     {100, 100},
     {-1, -1},
     {-1, -1},
     {0, 0},
     0,
     0},
    {"no picture: nothing to fit", {300, 100}, {0, 0}, {5, 5}, {5, 5}, {0, 0}, 0, 0},
};

// Google Test accepts only letters, digits and underscores in parameter names, so spaces, commas
// and colons are dropped from each description.
INSTANTIATE_TEST_SUITE_P(Cases, CoordsInfoFit, ::testing::ValuesIn(FitCases),
                         [](const ::testing::TestParamInfo<TFitCase>& param) {
                             std::string name;
                             for (const char* p = param.param.What; *p; ++p)
                                 if (std::isalnum(static_cast<unsigned char>(*p)))
                                     name += *p;
                             return name;
                         });

// The container is resized after construction, and the fit still uses 300 x 100, so the sizes are
// read when the click point is set: the offset is 100, and 150 maps to 50.
TEST(CoordsInfo, ReadsTheSizesWhenTheClickPointIsWritten) {
    QWidget container;
    container.resize(100, 100);
    QImage picture(100, 100, QImage::Format_RGB32);
    TCoordsInfo coords(&container, &picture);
    EXPECT_FALSE(coords.IsClickPointSet());
    container.resize(300, 100);
    coords.SetClickPoint(QPoint(150, 20));
    EXPECT_EQ(coords.ClickPoint(), QPoint(50, 20));
    // PictureRect is the picture's place in the container and carries no extra pixel.
    EXPECT_EQ(coords.PictureRect(), QRect(100, 0, 100, 100));
    coords.ResetClickPoint();
    EXPECT_FALSE(coords.IsClickPointSet());
    // Resetting clears the fit as well as the click.
    EXPECT_TRUE(coords.MappaRect().isEmpty());
}

// ---------------------------------------------------------------------------
// Validity of a click on a recording picture

// 100 x 100: left half yellow, top right grey, bottom right green but for one
// pixel a step off the grey.
QImage ValidityPicture() {
    QImage picture(100, 100, QImage::Format_RGB32);
    picture.fill(QColor(40, 160, 60));
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x) {
            if (x < 50)
                picture.setPixel(x, y, qRgb(255, 255, 0));
            else if (y < 50)
                picture.setPixel(x, y, qRgb(132, 132, 132));
        }
    picture.setPixel(75, 75, qRgb(132, 132, 131));
    return picture;
}

TEST(CoordsInfo, ValidityFollowsThePicturesPixelUnderThePoint) {
    const QImage picture = ValidityPicture();
    // twice the size: each picture pixel covers 2 x 2 of the container
    QWidget wide;
    // The picture scales to 200 x 200 with 100 px of room on each side: (250, 40) reads picture
    // pixel (75, 20), which is grey, (251, 151) reads (75, 75), the off-grey pixel, and (299, 199)
    // reads (99, 99).
    wide.resize(400, 200);
    QWidget tall;
    // Here the picture scales to 200 x 200 with 50 px of room above and below, so y 20 and y 260
    // fall outside it.
    tall.resize(200, 300);
    struct TCase {
        const char* What;
        QWidget* Container;
        QPoint Point;
        bool Valid;
    } cases[] = {
        {"yellow", &wide, {150, 100}, false},
        {"grey", &wide, {250, 40}, false},
        {"another colour", &wide, {250, 160}, true},
        {"a step off the grey", &wide, {251, 151}, true},
        {"the picture's last column", &wide, {299, 199}, true},
        {"room on the left", &wide, {50, 100}, false},
        {"room on the right", &wide, {350, 160}, false},
        {"room below", &tall, {150, 260}, false},
        {"room above", &tall, {150, 20}, false},
        {"no point", &wide, {-1, -1}, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        const TCoordsInfo coords(c.Container, &picture, c.Point);
        EXPECT_EQ(coords.IsValidShotPoint(), c.Valid);
    }
}

TEST(CoordsInfo, TheRoomBesideThePictureWouldMapPastTheSquare) {
    // why the room must be refused: the click point is set there, and its
    // stored coordinate would lie outside 0..10000
    const QImage picture = ValidityPicture();
    QWidget wide;
    wide.resize(400, 200);
    // (350, 160) lies 250 px into a MappaRect only 201 px wide, yet the click point is still set.
    const TCoordsInfo coords(&wide, &picture, QPoint(350, 160));
    ASSERT_TRUE(coords.IsClickPointSet());
    EXPECT_GT(TCNShoot::RectToNormalized(coords.ClickPoint(), coords.MappaRect()).x(), 10000);
    EXPECT_FALSE(coords.IsValidShotPoint());
}

// ---------------------------------------------------------------------------
// Symbols

// The staged program tree, with the user's settings in a folder of their own.
class ShotMapTest : public ::testing::Test {
protected:
    // The folders of the user's settings come back as they were.
    TSettingsPathGuard FSettingsPaths;
    // Staging bin as the program folder lets the images resolve from the staged tree; freeing the
    // settings makes them read again from the new user folder.
    void SetUp() override {
        ASSERT_TRUE(FUser.isValid());
        SetProgramFolder(StagePath("bin"));
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, FUser.path());
        FreeCNSettings();
    }
    void TearDown() override {
        FreeCNSettings();
        SetProgramFolder(QString());
    }

    // A game with five quarters (the fifth is extra time) and one player.
    void MakeGame() {
        // Quarters are added until there are five.
        FGame = CreateCNObject<TCNGame>();
        while (FGame->QuartersCount() < 5)
            FGame->NewQuarter();
        FPlayer = AddTestPlayer(FGame->Team(), "7", "Anna", "Rossi");
    }

    // A shot of the player; quarter -1: without event, -2: an event of no quarter.
    TCNShoot* AddShot(bool made, int quarter, QPoint coords = {5000, 5000}) {
        TInstantRef<TCNShoot> shot = CreateCNObject<TCNShoot>();
        shot->SetMade(made);
        shot->SetCoords(coords);
        shot->SetPointsNumber(2);
        if (quarter != -1) {
            TInstantRef<TCNEvent> event = CreateCNObject<TCNEvent>();
            event->SetIdTipo("OK_T2");
            // The raw pointer is taken before release hands the event to the quarter or the game,
            // so its Id can still be read below.
            TCNEvent* e = event.get();
            if (quarter >= 0) {
                FGame->GetQuarters(quarter)->AddEvent(event.release());
            } else {
                event->SetIdGameTime("NONE");
                FGame->AddEvent(event.release());
            }
            // The shot refers to its event only by Id.
            shot->SetIdEvent(e->Id());
        }
        // The pointer is kept before the shooting map takes the shot, so the caller can still use
        // it.
        TCNShoot* s = shot.get();
        FPlayer->ShootingMap()->AddShot(shot.release());
        return s;
    }

    QTemporaryDir FUser;
    TInstantRef<TCNGame> FGame;
    TCNPlayer* FPlayer = nullptr;
};

TEST_F(ShotMapTest, QuarterFoldersOfTheColours) {
    MakeGame();
    // The fifth quarter is extra time, and its Id reads 1S.
    EXPECT_EQ(FGame->GetQuarters(4)->Id(), "1S");
    const struct {
        const char* Id;
        const char* Folder;
    } cases[] = {
        {"1T", "1T"}, {"3T", "3T"}, {"4T", "4T"}, {"1S", "S"}, {"5T", "S"}, {"9T", "S"}, {"X", "X"},
    };
    for (const auto& c : cases) {
        // Each case renames the same first quarter.
        TCNQuarter* quarter = FGame->GetQuarters(0);
        quarter->SetId(c.Id);
        EXPECT_EQ(TTiroImage::QuarterFolder(quarter), c.Folder) << c.Id;
    }
    // With no quarter the S folder is used.
    EXPECT_EQ(TTiroImage::QuarterFolder(nullptr), "S");
}

TEST_F(ShotMapTest, SymbolFileNames) {
    MakeGame();
    const struct {
        bool Made;
        int Quarter;
        bool ReadOnly;
        bool Colours;
        const char* File;
    } cases[] = {
        {true, 0, false, false, "ok.svg"},     {false, 2, true, false, "ko_ro.svg"},
        {true, 2, true, true, "3T/ok_ro.svg"}, {false, 1, false, true, "2T/ko.svg"},
        {false, 4, false, true, "S/ko.svg"},   // extra time
        {true, -2, true, true, "S/ok_ro.svg"}, // an event of no quarter
        {true, -1, false, true, "ok.svg"},     // no event: no colour
    };
    for (const auto& c : cases) {
        // Each case adds a further shot to the same player; a missed shot gives ko, read-only adds
        // _ro, and the colours add the quarter's folder only when the shot has an event.
        const TCNShoot* shot = AddShot(c.Made, c.Quarter);
        EXPECT_EQ(TTiroImage::SymbolFileName(*shot, c.ReadOnly, c.Colours), c.File) << c.File;
    }
}

TEST_F(ShotMapTest, TheSymbolFileComesFromTheImagesFolderAndFollowsTheColoursSetting) {
    MakeGame();
    TCNShoot* shot = AddShot(true, 2);
    TTiroImage symbol(nullptr);
    symbol.SetReadOnly(true);
    symbol.SetTiro(shot);
    // The colours setting starts off in the fresh settings, so no quarter folder appears.
    EXPECT_EQ(symbol.FileName(), StagePath("Images/ok_ro.svg"));

    GetCNRegistry()->SetMappaTiro_ColoriDiversi(true);
    // The colours setting is taken up when SetTiro is called again.
    symbol.SetTiro(shot);
    EXPECT_EQ(symbol.FileName(), StagePath("Images/3T/ok_ro.svg"));
    // SetReadOnly alone updates the file name.
    symbol.SetReadOnly(false);
    EXPECT_EQ(symbol.FileName(), StagePath("Images/3T/ok.svg"));
}

TEST_F(ShotMapTest, AMissingSymbolFileLeavesTheSymbolEmpty) {
    MakeGame();
    TCNShoot* shot = AddShot(false, 0);
    // "10T" reads as a first quarter by its first digit; no such folder is shipped
    FGame->GetQuarters(0)->SetId("10T");
    shot->Evento()->SetIdGameTime("10T");
    GetCNRegistry()->SetMappaTiro_ColoriDiversi(true);
    TTiroImage symbol(nullptr);
    symbol.SetTiro(shot);
    // The folder is missing, so the symbol gets no file at all rather than an uncoloured one.
    EXPECT_EQ(symbol.FileName(), "");
}

// A quarter Id read from a game file names the colour's folder: one that is
// no plain name never leads outside the images folder.
TEST_F(ShotMapTest, AQuarterIdFromAFileNeverLeadsOutOfTheImagesFolder) {
    const QString images = StagePath("Images/");
    // One "../" per slash in the images path, plus two, climbs past the root of the file system
    // from there.
    const QString up = QString("../").repeated(images.count('/') + 2);
    GetCNRegistry()->SetMappaTiro_ColoriDiversi(true);
    // Ids are read in upper case.
    for (const QString& id : {QString(".."), QString("../PRO"), QString("1T/../.."),
                              up + "ETC", QString("/ETC"), QString("..\\.."), QString("1T.")}) {
        SCOPED_TRACE(id.toStdString());
        MakeGame();
        AddShot(true, 0);
        FGame->GetQuarters(0)->SetId(id);
        FGame->GetEvents(0)->SetIdGameTime(id);
        // Saving and loading passes the Id through file reading, as a game file written elsewhere
        // would.
        const QString file = FUser.filePath("crafted.cngame");
        FGame->SaveToFile(file);
        auto game = CreateCNObject<TCNGame>();
        game->LoadFromFile(file);
        // The Id comes back unchanged, so the checks below see the crafted Id itself.
        ASSERT_EQ(game->GetQuarters(0)->Id(), id);
        TCNShoot* shot = game->Team()->GetPlayers(0)->ShootingMap()->GetTiri(0);
        ASSERT_NE(shot->Evento(), nullptr);
        // Such an Id falls back to the uncoloured name.
        EXPECT_EQ(TTiroImage::SymbolFileName(*shot, false, true), "ok.svg");
        TTiroImage symbol(nullptr);
        symbol.SetTiro(shot);
        EXPECT_EQ(symbol.FileName(), images + "ok.svg");
    }
}

TEST(TiroImage, SizeFactorOfTheUsersSymbolSize) {
    const struct {
        // Symbol size 0 halves the side and 2 doubles it; 1, 3 and -1 all give the plain side of
        // 12, and a negative length gives 0.
        int Percent, Length, SimbolSize, Side;
    } cases[] = {
        {10, 120, 0, 6},  {10, 120, 1, 12},  {10, 120, 2, 24},
        {10, 120, 3, 12}, {10, 120, -1, 12}, {4, 333, 1, 13}, // 13.32 truncated
        {4, 333, 0, 6},                                       // 6.66 truncated
        {4, 333, 2, 26},  {4, -50, 1, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TTiroImage::SymbolSide(c.Percent, c.Length, c.SimbolSize), c.Side)
            << c.Percent << " " << c.Length << " " << c.SimbolSize;
}

// An owner whose map is a view of its own.
class TestOwner : public ICNShotMapOwner {
public:
    TShotMapView View;
    int Percent = 10;
    QSize Size{300, 100};
    // The interface's getter is const, but the view it returns must be changeable.
    TShotMapView* ShotMapView() const override { return const_cast<TShotMapView*>(&View); }
    int ShotSizePercent() const override { return Percent; }
    // The owner's size, not the view's, sets the symbol's side.
    QSize ShotOwnerSize() const override { return Size; }
};

TEST_F(ShotMapTest, SymbolsArePlacedOnTheFittedPictureAndSizedByTheOwner) {
    MakeGame();
    TestOwner owner;
    owner.View.resize(300, 100);
    owner.View.SetPicture(QImage(100, 100, QImage::Format_RGB32));
    TTiroImage* symbol = owner.View.AddShotSymbol(&owner, AddShot(true, 0, {5000, 2000}), true);
    // MappaRect 101 x 100 from x 100; 5000 -> 50 (50.5 to even), 2000 -> 20;
    // side 10% of min(300 - 200, 100 - 0)
    EXPECT_TRUE(symbol->Visible());
    EXPECT_EQ(symbol->BoundsRect(), QRect(145, 15, 10, 10));

    // a resize places the symbols again, shown or not (an export renders a view never shown)
    GetCNRegistry()->SetMappaTiro_SimbolSize(2);
    owner.Size = QSize(100, 300);
    owner.View.resize(100, 300);
    // grab renders the view without showing it, which is enough to run the placement after the
    // resize.
    owner.View.grab();
    // MappaRect 100 x 101 from y 100; side 2 x 10% of min(100 - 0, 300 - 200)
    EXPECT_EQ(symbol->BoundsRect(), QRect(50 - 10, 100 + 20 - 10, 20, 20));

    TTiroImage unowned(nullptr);
    unowned.SetTiro(AddShot(true, 0));
    // A symbol with no owner has nothing to be placed in, so its bounds are empty.
    EXPECT_TRUE(unowned.BoundsRect().isEmpty());
}

TEST_F(ShotMapTest, HintsNameTheShotOnLinesAndThePlayer) {
    MakeGame();
    TCNShoot* shot = AddShot(false, 0);
    // the model words the description: "<what> - <quarter> <time>"
    const QString description = shot->Description();
    // Without " - " the replacement below would change nothing and the check would prove little.
    ASSERT_TRUE(description.contains(" - ")) << description.toStdString();
    QString lines = description;
    lines.replace(" - ", "\n");
    // Each part of the description goes on its own line, and the player's description comes last.
    EXPECT_EQ(TTiroImage::ShotHint(*shot), lines + "\n" + FPlayer->Description());
    EXPECT_FALSE(TTiroImage::ShotHint(*shot).contains(" - "));
}

TEST_F(ShotMapTest, TheViewPaintsEachSymbolFileOncePerSizeAndHitTestsHints) {
    MakeGame();
    TestOwner owner;
    owner.View.resize(300, 100);
    QImage court(100, 100, QImage::Format_RGB32);
    court.fill(Qt::white);
    owner.View.SetPicture(court);
    // 2000 and 2100 land one pixel apart in a MappaRect 101 px wide, so these two 10 px symbols
    // overlap.
    TTiroImage* first = owner.View.AddShotSymbol(&owner, AddShot(true, 0, {2000, 5000}), true);
    TTiroImage* second = owner.View.AddShotSymbol(&owner, AddShot(true, 1, {2100, 5000}), true);
    owner.View.AddShotSymbol(&owner, AddShot(true, 2, {8000, 5000}), true);
    ASSERT_FALSE(first->FileName().isEmpty());

    const QImage shot = owner.View.grab().toImage();
    // The colours setting is off, so all three made shots use ok.svg at one size, and the file is
    // rendered once.
    EXPECT_EQ(owner.View.RenderCount(), 1);
    // the made symbol is a green disc
    const QColor centre = shot.pixelColor(first->BoundsRect().center());
    EXPECT_GT(centre.green(), centre.red() + 50);
    // The top centre lies clear of every symbol, so the court stays white there.
    EXPECT_EQ(shot.pixelColor(150, 5), QColor(Qt::white));

    owner.Size = QSize(600, 200);
    owner.View.RecomputeSymbols();
    owner.View.grab();
    // A new owner size gives a new side, so the file is rendered again.
    EXPECT_EQ(owner.View.RenderCount(), 2);

    // overlapping symbols: the later one is on top
    EXPECT_EQ(owner.View.SymbolAt(second->BoundsRect().center()), second);
    EXPECT_EQ(owner.View.SymbolAt(QPoint(150, 5)), nullptr);
    owner.View.show();
    const QPoint at = second->BoundsRect().center();
    // A tooltip help event at the second symbol's centre shows that symbol's hint.
    QHelpEvent help(QEvent::ToolTip, at, owner.View.mapToGlobal(at));
    QApplication::sendEvent(&owner.View, &help);
    EXPECT_EQ(QToolTip::text(), second->Hint());
    QToolTip::hideText();

    // Clearing with a symbol given removes every other symbol and keeps that one.
    owner.View.ClearSymbols(second);
    ASSERT_EQ(owner.View.SymbolCount(), 1);
    EXPECT_EQ(owner.View.Symbol(0), second);
}

TEST(ShotMapView, AMissingPictureRaisesNamingItAndKeepsThePicture) {
    TShotMapView view;
    view.SetPicture(QImage(10, 10, QImage::Format_RGB32));
    try {
        // The path does not exist, so loading raises EFOpenError naming it.
        view.LoadPicture("/nowhere/Shooting_map.gif");
        FAIL() << "no error";
    } catch (const EFOpenError& e) {
        EXPECT_TRUE(e.Message().contains("/nowhere/Shooting_map.gif"));
    }
    // The failed load leaves the earlier picture in place.
    EXPECT_EQ(view.Picture().size(), QSize(10, 10));
}

// Pictures are decoded once per file; a file changed or gone since is read again.
TEST(ShotMapView, APictureFileIsReadAgainOnceItChanges) {
    QTemporaryDir dir;
    const QString file = dir.filePath("Shooting_map.png");
    const auto write = [&](int width) {
        QImage picture(width, 10, QImage::Format_RGB32);
        picture.fill(Qt::white);
        // ASSERT_TRUE inside the lambda only leaves the lambda, so a failed save does not stop the
        // test.
        ASSERT_TRUE(picture.save(file));
    };
    TShotMapView view;
    write(20);
    view.LoadPicture(file);
    EXPECT_EQ(view.Picture().width(), 20);
    // The unchanged file is not read again; the width stays 20.
    view.LoadPicture(file);
    EXPECT_EQ(view.Picture().width(), 20);
    write(30);
    view.LoadPicture(file);
    EXPECT_EQ(view.Picture().width(), 30);
    ASSERT_TRUE(QFile::remove(file));
    // A file gone since the last load raises like any missing one and keeps the last picture.
    EXPECT_THROW(view.LoadPicture(file), EFOpenError);
    EXPECT_EQ(view.Picture().width(), 30);
}

TEST(ShotMapView, AcceptsAShotOnTheRecordingPictureByItsValue) {
    TShotMapView view;
    view.resize(500, 400);
    view.LoadPicture(StagePath("Images/STD/Shooting_map_2.gif"));
    // Coords is held by value, so it is read again after each picture change.
    TCoordsInfo coords = view.Coords();
    const QRect picture = coords.PictureRect();
    // just below the basket, in the middle of the court's width
    const QPoint basket(picture.center().x(), picture.top() + picture.height() * 3 / 15);
    coords.SetClickPoint(basket);
    EXPECT_TRUE(coords.IsValidShotPoint());
    view.LoadPicture(StagePath("Images/STD/Shooting_map_3.gif"));
    coords = view.Coords();
    coords.SetClickPoint(basket);
    // The same container point is accepted on one staged picture and refused on the other, so
    // validity comes from the picture's pixels, not from the point's place.
    EXPECT_FALSE(coords.IsValidShotPoint());
}

} // namespace
