/*
 * Checks extended controls: an image list that cuts a bitmap into 16-pixel tiles, the tile-count
 * rule, and a global flat-bevel switch that panels and views obey. It also covers a title and a
 * colour box that follow their fonts and the active style, a radio group's background and a
 * splitter's minimum size. TFlatBevels saves the switch on entry and restores it on exit.
 * TiledPicture builds bitmaps whose tiles differ by colour, with the pixel that should turn
 * transparent set in each.
 */
#include "controls/QVXExtCtrls.h"
#include "controls/QVXComCtrls.h"
#include "foundation/QVGraphicUtils.h"
#include "foundation/QVLibMessages.h"
#include "platform/ui/Styles.h"

#include "support/StyleGuard.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace {

// Turns the flat-bevel switch for a test and back off at its end.
class TFlatBevels {
public:
    // The previous value is kept, so the destructor can restore it even when an ASSERT leaves the
    // test early.
    explicit TFlatBevels(bool on) : FWas(GetFlatBevels()) { SetFlatBevels(on); }
    ~TFlatBevels() { SetFlatBevels(FWas); }

private:
    bool FWas;
};

// A bitmap of w x h tiles of 16 pixels: each tile is filled with its own colour
// except its bottom-left pixel, which is black (the colour that shows through).
QImage TiledPicture(int columns, int rows, const std::vector<QColor>& colours) {
    QImage image(columns * 16, rows * 16, QImage::Format_RGB32);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            // Colours are taken row by row, so the vector needs columns x rows entries; with 3
            // columns, row 1, column 2 uses colours[5].
            const QColor colour = colours[std::size_t(r * columns + c)];
            for (int y = 0; y < 16; ++y)
                for (int x = 0; x < 16; ++x)
                    image.setPixelColor(c * 16 + x, r * 16 + y, colour);
            // The pixel at x 0, y 15 of each tile is the one the loading test expects back as
            // transparent.
            image.setPixelColor(c * 16, r * 16 + 15, Qt::black);
        }
    return image;
}

} // namespace

TEST(QVXExtCtrls, LoadImagesCutsABitmapIntoTilesRowByRow) {
    TestApp();
    QTemporaryDir dir;
    const std::vector<QColor> colours{Qt::red,  Qt::green,   Qt::blue,
                                      Qt::cyan, Qt::magenta, Qt::yellow};
    const QString file = dir.filePath("tiles.bmp");
    // A 48 x 32 bitmap, three tiles across and two down.
    ASSERT_TRUE(TiledPicture(3, 2, colours).save(file, "BMP"));

    TQVXImageList list;
    // Tiles are added left to right, then top to bottom, so tile i has colours[i] at its centre.
    list.LoadImages(file);
    ASSERT_EQ(list.Count(), 6);
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        const QImage tile = list.GetBitmap(i).toImage();
        EXPECT_EQ(tile.size(), QSize(16, 16));
        EXPECT_EQ(tile.pixelColor(8, 8), colours[std::size_t(i)]);
        // The black corner pixel now has alpha 0, while the opposite corner stays opaque.
        EXPECT_EQ(tile.pixelColor(0, 15).alpha(), 0) << "the bottom-left colour shows through";
        EXPECT_EQ(tile.pixelColor(15, 0).alpha(), 255);
    }

    // 40 is not a multiple of 16: one tile, the top-left one.
    const QString odd = dir.filePath("odd.bmp");
    QImage wide(40, 16, QImage::Format_RGB32);
    wide.fill(Qt::darkGreen);
    ASSERT_TRUE(wide.save(odd, "BMP"));
    // A second load appends rather than replaces, so the count goes from 6 to 7.
    list.LoadImages(odd);
    ASSERT_EQ(list.Count(), 7);
    EXPECT_EQ(list.GetBitmap(6).size(), QSize(16, 16));
}

TEST(QVXExtCtrls, LoadImagesRefusesAnythingButABitmapAndAddsNothing) {
    TestApp();
    QTemporaryDir dir;
    // The extension says .bmp but the bytes are PNG, so the format check works on the contents.
    const QString png = dir.filePath("tiles.bmp"); // the name says bitmap, the bytes do not
    ASSERT_TRUE(TiledPicture(3, 2, std::vector<QColor>(6, Qt::red)).save(png, "PNG"));
    TQVXImageList list;
    try {
        list.LoadImages(png);
        FAIL() << "a PNG was accepted";
    } catch (const EInvalidGraphic& e) {
        // The message is IMMAGINI_NON_COMPATIBILI formatted with the file's path.
        EXPECT_EQ(e.Message(), Format(IMMAGINI_NON_COMPATIBILI(), {png}));
    }
    // A refused load adds no tiles.
    EXPECT_EQ(list.Count(), 0);

    // A missing file raises as well, naming it.
    try {
        list.LoadImages(dir.filePath("missing.bmp"));
        FAIL() << "a missing file was accepted";
    } catch (const Exception& e) {
        EXPECT_TRUE(e.Message().contains("missing.bmp"));
    }
    EXPECT_EQ(list.Count(), 0);
}

TEST(QVXExtCtrls, TileCounts) {
    struct Case {
        int Picture, Tile, Count;
    } cases[] = {{48, 16, 3}, {32, 16, 2}, {16, 16, 1}, {40, 16, 1}, {8, 16, 1}, {0, 16, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(ImageListTileCount(c.Picture, c.Tile), c.Count) << c.Picture;
}

TEST(QVXExtCtrls, FlatBevelsKeepPanelsAndViewsFlat) {
    TestApp();
    {
        // The switch is on inside this block; the guard restores its earlier value at the closing
        // brace.
        TFlatBevels flat(true);
        TQVXPanel panel;
        TQVXTreeView tree;
        TQVXListView view;
        for (QObject* o : {static_cast<QObject*>(&panel), static_cast<QObject*>(&tree),
                           static_cast<QObject*>(&view)}) {
            SCOPED_TRACE(o->metaObject()->className());
            EXPECT_EQ(o->property("BevelOuter").toInt(), bvNone);
            // While the switch is on, bevels set through properties read back as bvNone.
            o->setProperty("BevelOuter", int(bvRaised));
            o->setProperty("BevelInner", int(bvLowered));
            EXPECT_EQ(o->property("BevelOuter").toInt(), bvNone);
            EXPECT_EQ(o->property("BevelInner").toInt(), bvNone);
            EXPECT_EQ(qobject_cast<QFrame*>(o)->frameShape(), QFrame::NoFrame);
        }
    }
    TFlatBevels raised(false);
    TQVXPanel panel;
    // With the switch off, a new panel starts raised outside with no inner bevel.
    EXPECT_EQ(panel.BevelOuter(), bvRaised);
    EXPECT_EQ(panel.BevelInner(), bvNone);
    EXPECT_EQ(panel.frameShadow(), QFrame::Raised);
    panel.SetBevelOuter(bvLowered);
    EXPECT_EQ(panel.BevelOuter(), bvLowered);
    // The outer bevel drives the frame shadow: lowered gives Sunken.
    EXPECT_EQ(panel.frameShadow(), QFrame::Sunken);
    EXPECT_TRUE(panel.Caption().isEmpty());
    EXPECT_FALSE(panel.ParentBackground());
}

TEST(QVXExtCtrls, ATitleTakesTheThemeColoursAgainWhenTheThemeChanges) {
    TestApp();
    TStyleGuard guard;
    TStyleManager::SetStyle("Windows10");
    QWidget form;
    QFont formFont = form.font();
    formFont.setPointSize(15);
    form.setFont(formFont);
    auto* title = new TQVXTitle(&form);
    EXPECT_EQ(title->Color(), StyledColor(clHighlight));
    EXPECT_TRUE(title->font().bold());
    // Bold is forced, while the 15-point size set on the parent form reaches the title.
    EXPECT_EQ(title->font().pointSize(), 15) << "the rest of the font comes from the parent";

    TStyleManager::SetStyle("Windows10 BlackPearl");
    // This confirms the two styles differ, so the next check proves the title was recoloured.
    ASSERT_NE(StyledColor(clHighlight), TStyleManager::StyleColorToRGB("Windows10", clHighlight));
    EXPECT_EQ(title->Color(), StyledColor(clHighlight));

    formFont.setPointSize(11);
    form.setFont(formFont);
    // A later change to the parent's font is followed too, and bold is kept.
    EXPECT_EQ(title->font().pointSize(), 11);
    EXPECT_TRUE(title->font().bold());
}

TEST(QVXExtCtrls, TheColourBoxSizesItsItemsByTheEditHeight) {
    TestApp();
    TQVXColorBox box;
    int cw = 0, eh = 0;
    GetEditMetrics(box.font(), true, cw, eh);
    // The item height is the edit height for the box's font less 6, recomputed when the font
    // changes.
    EXPECT_EQ(box.ItemHeight(), eh - 6);
    QFont big = box.font();
    // Tripling the size makes sure the edit height really changes.
    big.setPointSize(big.pointSize() * 3);
    box.setFont(big);
    GetEditMetrics(big, true, cw, eh);
    EXPECT_EQ(box.ItemHeight(), eh - 6);

    // Filled by its constructor: the standard colours first, system colours too.
    ASSERT_GT(box.Count(), 16);
    // Indices 0 to 15 hold the standard colours from black to white; system colours such as
    // clInfoBk come after.
    EXPECT_EQ(box.ColorAt(0), clBlack);
    EXPECT_EQ(box.ColorAt(15), clWhite);
    EXPECT_GE(box.findData(int(clInfoBk)), 16);
    const int count = box.Count();
    box.SetSelected(clNavy);
    EXPECT_EQ(box.Count(), count) << "a listed colour is not added again";
}

TEST(QVXExtCtrls, ARadioGroupPaintsItsOwnBackgroundAndIsATabStop) {
    TestApp();
    TQVXRadioGroup group;
    // By default the group fills its own background; taking the parent's colour turns the fill
    // off.
    EXPECT_FALSE(group.ParentColor());
    EXPECT_TRUE(group.autoFillBackground());
    EXPECT_TRUE(group.TabStop());
    group.SetParentColor(true);
    EXPECT_TRUE(group.ParentColor());
    EXPECT_FALSE(group.autoFillBackground());
}

TEST(QVXExtCtrls, TheSplitterRefusesPanesNoLargerThanMinSize) {
    TestApp();
    TQVXSplitter splitter;
    EXPECT_FALSE(splitter.AutoSnap());
    splitter.SetMinSize(30);
    struct Case {
        int Asked;
        bool Taken;
    } cases[] = {{0, false}, {29, false}, {30, false}, {31, true}, {200, true}};
    for (const Case& c : cases) {
        int size = c.Asked;
        EXPECT_EQ(splitter.CanResize(size), c.Taken) << c.Asked;
        EXPECT_EQ(size, c.Asked) << "a refused size is not snapped to 0";
    }
}
