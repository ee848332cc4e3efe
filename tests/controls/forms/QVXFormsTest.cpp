// The form utilities of the control library: the open-file and colour
// dialogs through the scripted dialog service, background pictures, the scroll
// box and the form-resize component.

#include "controls/QVXForms.h"
#include "platform/gui/Themes.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Layout.h"
#include "support/DialogsTesting.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QWheelEvent>

#include <gtest/gtest.h>

TEST(OpenFileDialog, DefaultsFromTheFileNameAndTheMessageTable) {
    TScriptedDialogsScope dialogs;
    dialogs->ChooseFile(QStringLiteral("semifinal"));
    QString fileName = QStringLiteral("/games/2026/final.cngame");
    QString seenByCallback;
    // The callback runs before the dialog shows and already sees the defaulted title. The
    // FilterIndex it sets is the value the recorded request carries.
    EXPECT_TRUE(OpenFileDialog(fileName, QString(), QString(), [&](TFileDialogRequest& dialog) {
        seenByCallback = dialog.Title;
        dialog.FilterIndex = 2;
    }));

    // FileDialogs keeps one request per call, in call order. The scripted answers are used up in
    // the order they were queued.
    ASSERT_EQ(dialogs->FileDialogs().size(), 1u);
    const TFileDialogRequest& asked = dialogs->FileDialogs()[0];
    EXPECT_EQ(asked.Kind, TFileDialogKind::Open);
    EXPECT_EQ(asked.Filter, QStringLiteral("All files|*.*"));
    EXPECT_EQ(asked.Title, QStringLiteral("Select the file to open"));
    EXPECT_EQ(seenByCallback, asked.Title);
    EXPECT_EQ(asked.FilterIndex, 2) << "the callback adjusts the dialog before it shows";
    // The starting path is split three ways: the bare name becomes FileName, the folder becomes
    // InitialDir and the extension, without its dot, becomes DefaultExt.
    EXPECT_EQ(asked.FileName, QStringLiteral("final.cngame"));
    EXPECT_EQ(asked.InitialDir, QStringLiteral("/games/2026"));
    EXPECT_EQ(asked.DefaultExt, QStringLiteral("cngame"));
    // The answer "semifinal" is a bare name, so it is joined to InitialDir and DefaultExt:
    // "/games/2026" + "/semifinal" + ".cngame".
    EXPECT_EQ(fileName, QStringLiteral("/games/2026/semifinal.cngame"));
}

// Texts that are given pass through to the request unchanged. A cancelled dialog returns false and
// leaves the caller's file name as it was.
TEST(OpenFileDialog, GivenTextsAndCancel) {
    TScriptedDialogsScope dialogs;
    dialogs->CancelFile();
    QString fileName = QStringLiteral("/games/final.cngame");
    EXPECT_FALSE(
        OpenFileDialog(fileName, QStringLiteral("Game"), QStringLiteral("Games|*.cngame")));
    EXPECT_EQ(fileName, QStringLiteral("/games/final.cngame"));
    EXPECT_EQ(dialogs->FileDialogs()[0].Title, QStringLiteral("Game"));
    EXPECT_EQ(dialogs->FileDialogs()[0].Filter, QStringLiteral("Games|*.cngame"));

    // No name yet: nothing proposed, no extension forced.
    dialogs->ChooseFile(QStringLiteral("/pictures/logo"));
    // With an empty starting name the answer "/pictures/logo" comes back as chosen, with no
    // extension added. The request is index 1 because this scope's first request came before it.
    QString none;
    EXPECT_TRUE(OpenFileDialog(none, QString(), QString()));
    EXPECT_EQ(none, QStringLiteral("/pictures/logo"));
    EXPECT_TRUE(dialogs->FileDialogs()[1].FileName.isEmpty());
    EXPECT_TRUE(dialogs->FileDialogs()[1].DefaultExt.isEmpty());
}

// Two colour answers are queued: the first call takes the olive answer and the second takes the
// cancel.
TEST(SelectColorDialog, StartsOnTheColourWithTheCustomColours) {
    TScriptedDialogsScope dialogs;
    dialogs->ChooseColor(clOlive);
    dialogs->CancelColor();
    TColor color = clTeal;
    // Custom colours come as "Name=hex" entries. "ColorB=zz" cannot be read and is dropped. The
    // two kept entries give clBlue and clRed in list order, so the hex text is read as a TColor
    // number, not as an RGB triple.
    const QStringList custom = {QStringLiteral("ColorA=FF0000"), QStringLiteral("ColorB=zz"),
                                QStringLiteral("ColorC=0000FF")};
    EXPECT_TRUE(SelectColorDialog(color, &custom));
    EXPECT_EQ(color, clOlive);
    // The dialog opens on the colour passed in (teal), not on the answer it returns.
    EXPECT_EQ(dialogs->ColorDialogs()[0].Color, clTeal);
    EXPECT_EQ(dialogs->ColorDialogs()[0].CustomColors, (std::vector<TColor>{clBlue, clRed}));

    // The cancel returns false and keeps the colour from the first call. Without a custom list,
    // the request carries no custom colours.
    EXPECT_FALSE(SelectColorDialog(color));
    EXPECT_EQ(color, clOlive);
    EXPECT_TRUE(dialogs->ColorDialogs()[1].CustomColors.empty());
}

// ---------------------------------------------------------------------------
// Background pictures

namespace {

// Builds a one-colour RGB32 image to paint on or to use as a tile.
QImage Canvas(int width, int height, QRgb colour) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// Drops the alpha byte, because RGB32 pixels read back with alpha 0xFF. The result then compares
// equal to the plain 0xRRGGBB constants below.
QRgb At(const QImage& image, int x, int y) {
    return image.pixel(x, y) & 0xFFFFFF;
}

// Kept in 0xRRGGBB form to match what At returns, not in TColor's byte order.
constexpr QRgb Black = 0x000000;
constexpr QRgb White = 0xFFFFFF;
constexpr QRgb Red = 0xFF0000;
constexpr QRgb Blue = 0x0000FF;

} // namespace

TEST(DrawBackgroundBitmap, TilesCoverTheAreaWithTwoSpareRowsAndColumns) {
    // A 50 x 50 tile marked in its top left pixel, in a 120 x 80 area, on a
    // canvas large enough to show copies painted past the area.
    QImage tileImage = Canvas(50, 50, Blue);
    // The single red pixel marks each painted copy's top left corner, so counting red pixels
    // counts copies.
    tileImage.setPixel(0, 0, Red);
    const QPixmap tile = QPixmap::fromImage(tileImage);
    // The canvas is larger than the 120 x 80 area because the tiles are not clipped to it.
    QImage canvas = Canvas(260, 200, Black);
    {
        QPainter painter(&canvas);
        DrawBackgroundBitmap(painter, tile, QPixmap(), QPixmap(), 0, 0, dsAffiancato,
                             QRect(0, 0, 120, 80));
    }
    // The scan runs row by row, the same order in which the expected list is built, so the two
    // lists compare in order.
    QList<QPoint> marks;
    for (int y = 0; y < canvas.height(); ++y)
        for (int x = 0; x < canvas.width(); ++x)
            if (At(canvas, x, y) == Red)
                marks << QPoint(x, y);
    QList<QPoint> expected;
    // The copy counts are the area divided by the tile, plus two: 120 / 50 + 2 = 4 columns at x 0,
    // 50, 100 and 150, and 80 / 50 + 2 = 3 rows at y 0, 50 and 100.
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 4; ++column)
            expected << QPoint(column * 50, row * 50);
    EXPECT_EQ(marks, expected) << "4 columns and 3 rows";
    // BackgroundTiles returns the same top left corners that painting uses, without painting.
    EXPECT_EQ(BackgroundTiles(QSize(50, 50), QSize(120, 80)), expected);
    // x 200 lies just past the fourth column's end, and y 150 lies just past the third row's end,
    // so both stay black.
    EXPECT_EQ(At(canvas, 200, 10), Black);
    EXPECT_EQ(At(canvas, 10, 150), Black);
    // An empty tile size gives no positions rather than an endless grid.
    EXPECT_TRUE(BackgroundTiles(QSize(), QSize(120, 80)).isEmpty()) << "an empty tile";
}

TEST(DrawBackgroundBitmap, CentredAndStretched) {
    const QPixmap tile = QPixmap::fromImage(Canvas(50, 50, Blue));
    QImage centred = Canvas(120, 80, Black);
    {
        QPainter painter(&centred);
        DrawBackgroundBitmap(painter, tile, QPixmap(), QPixmap(), 0, 0, dsCentrato,
                             QRect(0, 0, 120, 80));
    }
    // A centred 50 x 50 tile in 120 x 80 starts at ((120 - 50) / 2, (80 - 50) / 2) = (35, 15) and
    // ends at (84, 64). The four probes sit on both sides of each edge.
    EXPECT_EQ(At(centred, 35, 15), Blue);
    EXPECT_EQ(At(centred, 84, 64), Blue);
    EXPECT_EQ(At(centred, 34, 15), Black);
    EXPECT_EQ(At(centred, 85, 64), Black);

    QImage stretched = Canvas(120, 80, Black);
    {
        QPainter painter(&stretched);
        DrawBackgroundBitmap(painter, tile, QPixmap(), QPixmap(), 0, 0, dsAllargato,
                             QRect(0, 0, 120, 80));
    }
    // Stretched, the tile covers the area from corner to corner.
    EXPECT_EQ(At(stretched, 0, 0), Blue);
    EXPECT_EQ(At(stretched, 119, 79), Blue);
}

TEST(DrawBackgroundBitmap, MaskAndOverlayTenPixelsInsideTheLowerRightCorner) {
    // The mask's black part lights up (inverted, OR-ed), its white part leaves
    // the picture; the overlay is AND-ed on top.
    QImage maskImage = Canvas(20, 10, Black);
    // Only the mask's last column, x 19, is white; the rest stays black.
    for (int y = 0; y < 10; ++y)
        maskImage.setPixel(19, y, qRgb(255, 255, 255));
    const QPixmap mask = QPixmap::fromImage(maskImage);
    const QPixmap overlay = QPixmap::fromImage(Canvas(20, 10, Red));
    QImage canvas = Canvas(120, 80, Blue);
    {
        QPainter painter(&canvas);
        // With no tile, the stretch style paints no picture, but the mask is still drawn. The
        // position -1, -1 places it ten pixels inside the lower right corner, covering x 90..109
        // and y 60..69.
        DrawBackgroundBitmap(painter, QPixmap(), mask, QPixmap(), -1, -1, dsAllargato,
                             QRect(0, 0, 120, 80));
    }
    EXPECT_EQ(At(canvas, 90, 60), White) << "at (120 - 20 - 10, 80 - 10 - 10)";
    // The probes check one pixel inside each edge of the mask, then one pixel outside the left,
    // top and bottom edges.
    EXPECT_EQ(At(canvas, 108, 69), White);
    EXPECT_EQ(At(canvas, 109, 65), Blue) << "the mask's white leaves the picture";
    EXPECT_EQ(At(canvas, 89, 60), Blue);
    EXPECT_EQ(At(canvas, 90, 59), Blue);
    EXPECT_EQ(At(canvas, 90, 70), Blue);

    {
        QPainter painter(&canvas);
        // An explicit position, 90, 60, places the overlay at that point. It is AND-ed with the
        // canvas, so red survives only where the canvas has red.
        DrawBackgroundBitmap(painter, QPixmap(), QPixmap(), overlay, 90, 60, dsAllargato,
                             QRect(0, 0, 120, 80));
    }
    EXPECT_EQ(At(canvas, 95, 65), Red) << "white AND red";
    // The mask's white column left the canvas blue here, and blue AND red has no bits in common,
    // which gives black.
    EXPECT_EQ(At(canvas, 109, 65), Black) << "blue AND red";
    EXPECT_EQ(At(canvas, 50, 30), Blue);
}

// ---------------------------------------------------------------------------
// TQVXScrollBox

TEST(QVXScrollBox, LoadsDropsAndRefusesBackgroundPictures) {
    // Each scroll-box test calls TestApp before creating a widget.
    TestApp();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString picture = folder.filePath(QStringLiteral("court.png"));
    // One valid 30 x 20 PNG and one file of plain text named like a PNG. The text file makes
    // loading fail.
    ASSERT_TRUE(Canvas(30, 20, Red).save(picture));
    const QString broken = folder.filePath(QStringLiteral("broken.png"));
    {
        QFile file(broken);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a picture");
    }

    TQVXScrollBox box;
    // A new box uses the stretch style and has no picture.
    EXPECT_EQ(box.BackgroundDrawStyle(), dsAllargato);
    EXPECT_TRUE(box.BackgroundBitmap().isNull());
    box.SetBackgroundBitmapfileName(picture);
    EXPECT_EQ(box.BackgroundBitmap().size(), QSize(30, 20));

    // Loading a file that is not a picture throws EFOpenError, and the message names the file. The
    // name and the picture stay unchanged, so the picture is loaded before anything in the box is
    // replaced.
    try {
        box.SetBackgroundBitmapfileName(broken);
        ADD_FAILURE() << "a file that is no picture loads";
    } catch (const EFOpenError& e) {
        EXPECT_TRUE(e.Message().contains(broken)) << e.Message().toStdString();
    }
    EXPECT_EQ(box.BackgroundBitmapfileName(), picture) << "the box stays as it was";
    EXPECT_EQ(box.BackgroundBitmap().size(), QSize(30, 20));

    // An empty file name clears the picture without throwing.
    box.SetBackgroundBitmapfileName(QString());
    EXPECT_TRUE(box.BackgroundBitmap().isNull());
}

TEST(QVXScrollBox, PaintsThePictureBehindTheControls) {
    TestApp();
    QTemporaryDir folder;
    const QString picture = folder.filePath(QStringLiteral("tile.png"));
    ASSERT_TRUE(Canvas(10, 10, Red).save(picture));
    TQVXScrollBox box;
    box.resize(100, 80);
    box.SetBackgroundBitmapfileName(picture);
    box.SetBackgroundDrawStyle(dsAffiancato);
    // The controls' container covers the whole box and lets the picture through.
    box.Content()->resize(box.viewport()->size());
    // A 10 x 10 tile repeats over the viewport. Red at both the near corner and the far corner
    // shows the tiling reaches the edges.
    const QImage shot = box.viewport()->grab().toImage();
    EXPECT_EQ(At(shot, 5, 5), Red);
    EXPECT_EQ(At(shot, shot.width() - 2, shot.height() - 2), Red);
}

TEST(QVXScrollBox, WheelScrollsOneLine) {
    TestApp();
    TQVXScrollBox box;
    // Content of 80 x 1000 in a 100 x 100 box gives the vertical bar room to move, which the
    // assert checks.
    box.resize(100, 100);
    box.Content()->resize(80, 1000);
    box.show();
    QScrollBar* bar = box.verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    bar->setSingleStep(7);
    const QPointF at(50, 50);
    // An angle delta of 120 is one wheel notch, and a negative y means scrolling down. One notch
    // moves the bar by exactly one single step, 7, and the opposite notch brings it back to 0.
    QWheelEvent down(at, box.mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                     Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(box.viewport(), &down);
    EXPECT_EQ(bar->value(), 7);
    QWheelEvent up(at, box.mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                   Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(box.viewport(), &up);
    EXPECT_EQ(bar->value(), 0);
}

TEST(QVXScrollBox, FlatBevelsGiveNoBevel) {
    TestApp();
    const bool flat = GetFlatBevels();
    // The destructor puts the global flat-bevel setting back even when an expectation fails, so
    // later tests see the setting they started with.
    const struct TRestore {
        bool Flat;
        ~TRestore() { SetFlatBevels(Flat); }
    } restore{flat};

    SetFlatBevels(false);
    // Without flat bevels, a new box has a raised outer bevel, no inner bevel, no border and a
    // Panel frame.
    TQVXScrollBox raised;
    EXPECT_EQ(raised.BevelInner(), bvNone);
    EXPECT_EQ(raised.BevelOuter(), bvRaised);
    EXPECT_EQ(raised.BorderStyle(), bsNone);
    EXPECT_EQ(raised.frameShape(), QFrame::Panel);

    SetFlatBevels(true);
    TQVXScrollBox flatBox;
    // While flat bevels are on, a requested outer bevel is turned into none.
    flatBox.SetBevelOuter(bvLowered);
    EXPECT_EQ(flatBox.BevelOuter(), bvNone);
    // A box made before the switch keeps its raised bevel until Loaded applies the current
    // setting. Only then does its frame become NoFrame.
    raised.Loaded();
    EXPECT_EQ(raised.BevelOuter(), bvNone);
    EXPECT_EQ(raised.frameShape(), QFrame::NoFrame);
}

// ---------------------------------------------------------------------------
// TQVXFormResize

struct TResizeCase {
    // One row of the scale table: the design screen and density, the target screen and density,
    // and the expected multiplier and divisor.
    const char* Name;
    QSize DesignScreen;
    int DesignPPI;
    QSize Screen;
    int ScreenPPI;
    int M;
    int D;
};

class AutoResizeScaleTable : public ::testing::TestWithParam<TResizeCase> {};

TEST_P(AutoResizeScaleTable, FitsTheDesignToTheScreen) {
    const TResizeCase& c = GetParam();
    // M / D is the larger of the width ratio and the height ratio. The design size is first
    // converted to the screen's density: D = design size x ScreenPPI / DesignPPI, truncated.
    const TResizeScale scale = AutoResizeScale(c.DesignScreen, c.DesignPPI, c.Screen, c.ScreenPPI);
    EXPECT_EQ(scale.M, c.M);
    EXPECT_EQ(scale.D, c.D);
}

INSTANTIATE_TEST_SUITE_P(
    Screens, AutoResizeScaleTable,
    ::testing::Values(
        TResizeCase{"SameScreen", {1024, 768}, 96, {1024, 768}, 96, 1, 1},
        TResizeCase{"TallerByHeight", {1024, 768}, 96, {1280, 1024}, 96, 1024, 768},
        TResizeCase{"WiderByWidth", {1024, 768}, 96, {1366, 768}, 96, 1366, 1024},
        // Laptop 1366 px wide against a 1920 design: 96 design pixels become 68.
        TResizeCase{"LaptopAgainstFullHD", {1920, 1080}, 96, {1366, 768}, 96, 1366, 1920},
        TResizeCase{"DensityTakenOut", {1024, 768}, 96, {2048, 1536}, 192, 2048, 2048},
        TResizeCase{"DensityOnly", {1024, 768}, 120, {1024, 768}, 96, 1024, 819},
        TResizeCase{"NoDesignSize", {0, 0}, 96, {1024, 768}, 96, 1, 1}),
    [](const ::testing::TestParamInfo<TResizeCase>& param) { return param.param.Name; });

TEST(QVXFormResize, LaptopScaleGives68For96) {
    // 96 x 1366 / 1920 = 68.3, which ScaleValue turns into 68.
    const TResizeScale scale = AutoResizeScale({1920, 1080}, 96, {1366, 768}, 96);
    EXPECT_EQ(ScaleValue(96, scale.M, scale.D), 68);
}

TEST(QVXFormResize, SizesItsOwnerAndRescalesItToTheScreen) {
    TestApp();
    QWidget owner;
    auto* child = new QWidget(&owner);
    child->setGeometry(10, 10, 20, 20);
    auto* resize = new TQVXFormResize(&owner);
    // A new component assumes a 1024 x 768 screen at 96 pixels per inch.
    EXPECT_EQ(resize->ScreenWidth(), 1024);
    EXPECT_EQ(resize->ScreenHeight(), 768);
    EXPECT_EQ(resize->PixelsPerInch(), 96);

    // With no form size set, AutoResize changes nothing.
    resize->AutoResize(true);
    EXPECT_EQ(child->geometry(), QRect(10, 10, 20, 20)) << "no design size: nothing happens";

    // The bench row's design size.
    resize->SetFormWidth(308);
    // Setting the form's width and height resizes the owner at once.
    resize->SetFormHeight(36);
    EXPECT_EQ(owner.size(), QSize(308, 36));

    // Designed on a screen half the size of this one: twice as large here.
    const QSize screen = owner.screen()->size();
    resize->SetScreenWidth(screen.width() / 2);
    resize->SetScreenHeight(screen.height() / 2);
    resize->SetFormLeft(5);
    resize->SetFormTop(7);
    resize->SetFormWidth(100);
    resize->SetFormHeight(50);
    // The expected scale comes from the same function. Halving an odd screen width truncates, and
    // the test follows whatever that gives.
    const TResizeScale scale =
        AutoResizeScale({screen.width() / 2, screen.height() / 2}, 96, screen, 96);
    // AutoResize places the owner at FormLeft/FormTop, scales its size and its children by M / D,
    // and then records the real screen and form size. Because those values are now stored, the
    // next call finds the design screen equal to the current screen.
    resize->AutoResize(true);
    EXPECT_EQ(owner.pos(), QPoint(5, 7));
    EXPECT_EQ(owner.size(),
              QSize(ScaleValue(100, scale.M, scale.D), ScaleValue(50, scale.M, scale.D)));
    EXPECT_EQ(child->width(), ScaleValue(20, scale.M, scale.D));
    EXPECT_EQ(resize->ScreenWidth(), screen.width());
    EXPECT_EQ(resize->ScreenHeight(), screen.height());
    EXPECT_EQ(resize->FormWidth(), owner.width());
    EXPECT_EQ(resize->FormHeight(), owner.height());

    // Now on its design screen: placed and sized, not scaled again.
    const QSize before = owner.size();
    resize->AutoResize(true);
    EXPECT_EQ(owner.size(), before);
}
