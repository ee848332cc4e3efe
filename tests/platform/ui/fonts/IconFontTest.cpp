#include "platform/ui/IconFont.h"
#include "platform/gui/Graphics.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Fonts.h"

#include "support/StyleGuard.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QImage>
#include <QPainter>
#include <QVariant>

#include <cstring>

namespace {

QString StagedIconFont() {
    return StagePath(QStringLiteral("Images/") + IconFontFileName);
}

// Every test starts with no font loaded.
class IconFontTest : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
    static void Reset() {
        UnloadIconFontForTests();
        RemoveAddedFontsForTests();
    }
};

bool SameRgb(QRgb pixel, const QColor& color) {
    return qRed(pixel) == color.red() && qGreen(pixel) == color.green() &&
           qBlue(pixel) == color.blue();
}

// Pixels of the image drawn fully in the colour (the glyph's solid parts).
int SolidPixels(const QImage& image, const QColor& color) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (qAlpha(p) == 255 && SameRgb(p, color))
                ++count;
        }
    return count;
}

int VisiblePixels(const QImage& image) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 0)
                ++count;
    return count;
}

QImage Image(const QPixmap& pixmap) {
    return pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
}

} // namespace

TEST_F(IconFontTest, EveryIconTheProgramNamesIsInTheFontAfterAliases) {
    EXPECT_EQ(MissingIconNames(ProgramIconNames()), QStringList());
    EXPECT_NO_THROW(CheckProgramIconNames());
    // a renamed icon reaches the font's new name
    EXPECT_EQ(ResolveIconName("hand-left"), "hand-back-left");
    EXPECT_EQ(IconCodepoint("hand-left"), char32_t(0xF0E46));
    EXPECT_EQ(IconCodepoint("basketball"), char32_t(0xF0806));
    // the lookup is a binary search: the generated table must be sorted as it compares
    for (std::size_t i = 1; i < IconFontTable::Count; ++i)
        ASSERT_LT(std::strcmp(IconFontTable::Entries[i - 1].Name, IconFontTable::Entries[i].Name),
                  0)
            << IconFontTable::Entries[i].Name;
    // first and last entries are found too
    EXPECT_NE(IconCodepoint(IconFontTable::Entries[0].Name), 0u);
    EXPECT_NE(IconCodepoint(IconFontTable::Entries[IconFontTable::Count - 1].Name), 0u);
}

TEST_F(IconFontTest, MissingNamesAreReportedTogetherInOneError) {
    const QStringList names{"basketball", "no-such-icon", "hand-left", "",
                            "basketbal",  "no-such-icon", "bäsketball"};
    EXPECT_EQ(MissingIconNames(names),
              QStringList({"no-such-icon", "", "basketbal", "bäsketball"}));
    try {
        CheckIconNames(names);
        FAIL() << "no error for missing names";
    } catch (const Exception& e) {
        EXPECT_TRUE(e.Message().contains("no-such-icon, , basketbal, bäsketball"))
            << e.Message().toStdString();
        EXPECT_FALSE(e.Message().contains("hand-left")) << e.Message().toStdString();
    }
    EXPECT_NO_THROW(CheckIconNames({"basketball", "hand-left"}));
}

TEST_F(IconFontTest, TheStagedFontLoadsOnceAndAWrongFileLeavesItUnloaded) {
    EXPECT_THROW(LoadIconFont(FixturePath("no-such-font.ttf")), EFOpenError);
    EXPECT_FALSE(IconFontLoaded());
    // a font file of another family is refused
    try {
        LoadIconFont(StagePath(QStringLiteral("Images/") + DotMatrixFontFileName));
        FAIL() << "another family taken for the icon font";
    } catch (const EFOpenError& e) {
        EXPECT_TRUE(e.Message().contains(DotMatrixFontFileName)) << e.Message().toStdString();
    }
    EXPECT_FALSE(IconFontLoaded());

    LoadIconFont(StagedIconFont());
    EXPECT_TRUE(IconFontLoaded());
    EXPECT_FALSE(TIconFontImageList::FontMissing());
    EXPECT_TRUE(QFontDatabase::families().contains(IconFontFamily));
    EXPECT_NO_THROW(LoadIconFont(StagedIconFont()));
}

TEST_F(IconFontTest, AnIconIsTheFontsGlyphInTheFontColour) {
    LoadIconFont(StagedIconFont());
    TIconFontImageList list(nullptr, 32);
    list.SetFontColor(RGB(0, 120, 215));
    const int ball = list.Add("basketball");
    const int hoop = list.Add("basketball-hoop");
    const int missing = list.Add("no-such-icon");
    const QColor blue(0, 120, 215);

    const QImage ballImage = Image(list.Pixmap(ball));
    ASSERT_EQ(ballImage.size(), QSize(32, 32));
    EXPECT_GT(SolidPixels(ballImage, blue), 100);
    // nothing but the glyph: the corners stay transparent
    EXPECT_EQ(qAlpha(ballImage.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(ballImage.pixel(31, 31)), 0);
    // different names, different pictures; a known name is not the placeholder
    EXPECT_NE(ballImage, Image(list.Pixmap(hoop)));
    EXPECT_NE(ballImage, Image(list.Pixmap(missing)));
    // an explicit size wins over the list's
    EXPECT_EQ(list.Pixmap(ball, 20).size(), QSize(20, 20));
}

TEST_F(IconFontTest, ThePlaceholderIsACrossedBoxForAMissingNameOrAMissingFont) {
    TIconFontImageList list(nullptr, 48);
    list.SetFontColor(clRed);
    const int known = list.Add("basketball");
    ASSERT_TRUE(TIconFontImageList::FontMissing());

    auto expectCrossedBox = [](const QImage& image) {
        const QColor red(255, 0, 0);
        // the box runs from 6 to 42 (an eighth of 48 in from each side)
        for (const QPoint p : {QPoint(6, 24), QPoint(42, 24), QPoint(24, 6), QPoint(24, 42),
                               QPoint(24, 24), QPoint(12, 12), QPoint(36, 12), QPoint(12, 36)})
            EXPECT_TRUE(SameRgb(image.pixel(p), red) && qAlpha(image.pixel(p)) > 200)
                << p.x() << "," << p.y();
        // between the cross and the box, and outside the box: empty
        for (const QPoint p : {QPoint(24, 12), QPoint(12, 24), QPoint(1, 1), QPoint(46, 46)})
            EXPECT_EQ(qAlpha(image.pixel(p)), 0) << p.x() << "," << p.y();
    };
    // a name the font has, before the font is loaded
    expectCrossedBox(Image(list.Pixmap(known)));
    // a name the font lacks, once it is loaded
    LoadIconFont(StagedIconFont());
    const int missing = list.Add("no-such-icon");
    EXPECT_EQ(list.Codepoint(missing), 0u);
    expectCrossedBox(Image(list.Pixmap(missing)));
}

TEST_F(IconFontTest, IconsFollowTheListsColoursAndTheActiveStyle) {
    TStyleGuard guard;
    LoadIconFont(StagedIconFont());
    TIconFontImageList list(nullptr, 24);
    list.Add("basketball");
    int changed = 0;
    QObject::connect(&list, &TIconFontImageList::Changed, [&] { ++changed; });
    // the colours are set by property name, as the style helpers do
    ASSERT_TRUE(list.setProperty("FontColor", int(RGB(0, 153, 0))));
    ASSERT_TRUE(list.setProperty("MaskColor", int(clHighlight)));
    EXPECT_EQ(list.MaskColor(), clHighlight);
    EXPECT_EQ(changed, 2);

    const QIcon icon = list.Icon(0);
    EXPECT_GT(SolidPixels(Image(icon.pixmap(24, 24)), QColor(0, 153, 0)), 20);
    // an icon handed out earlier shows the list's later colour
    list.SetFontColor(RGB(200, 0, 0));
    EXPECT_GT(SolidPixels(Image(icon.pixmap(24, 24)), QColor(200, 0, 0)), 20);
    EXPECT_EQ(SolidPixels(Image(icon.pixmap(24, 24)), QColor(0, 153, 0)), 0);
    // a system colour is drawn as the active style has it (the program's colour
    // rule, which would give the list new colours, set aside)
    const TIconColorRuleGuard noRule({});
    list.SetFontColor(clWindowText);
    for (const char* style : {"Windows10", "Windows10 BlackPearl"}) {
        TStyleManager::SetStyle(style);
        const QColor expected = TColorToQColor(clWindowText);
        EXPECT_GT(SolidPixels(Image(list.Pixmap(0)), expected), 20) << style;
    }
    // disabled icons are faded
    const QImage normal = Image(icon.pixmap(QSize(24, 24), QIcon::Normal));
    const QImage disabled = Image(icon.pixmap(QSize(24, 24), QIcon::Disabled));
    int strongest = 0;
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x)
            strongest = std::max(strongest, qAlpha(disabled.pixel(x, y)));
    EXPECT_LT(strongest, 128);
    EXPECT_GT(VisiblePixels(disabled), 20);
    EXPECT_NE(normal, disabled);
}

// The default style's pair, the highlight text on the highlight, drew white
// icons on the light window: only a selected item showed its icon. A colour
// that vanishes on its ground gives way to the pair's other colour; one that
// shows stays.
TEST_F(IconFontTest, AnIconShowsOnTheGroundItIsDrawnOn) {
    TStyleGuard guard;
    LoadIconFont(StagedIconFont());
    const TIconColorRuleGuard noRule({});
    TIconFontImageList list(nullptr, 24);
    list.Add("folder-open");
    const QIcon icon = list.Icon(0);
    const auto solid = [&](QIcon::Mode mode, TColor color) {
        return SolidPixels(Image(icon.pixmap(QSize(24, 24), mode)), TColorToQColor(color));
    };
    struct TCase {
        const char* Style;
        TColor Font, Mask;
        TColor Normal, Selected; // the colours drawn
    };
    const TCase cases[] = {
        {"Windows", clHighlightText, clHighlight, clHighlight, clHighlightText},
        {"Windows10", TColor(RGB(0, 120, 215)), TColor(RGB(203, 204, 204)),
         TColor(RGB(0, 120, 215)), TColor(RGB(203, 204, 204))},
        {"Windows10 BlackPearl", clBtnText, clBtnFace, clBtnText, clBtnText},
    };
    for (const TCase& c : cases) {
        TStyleManager::SetStyle(c.Style);
        list.SetFontColor(c.Font);
        list.SetMaskColor(c.Mask);
        EXPECT_GT(solid(QIcon::Normal, c.Normal), 20) << c.Style;
        EXPECT_GT(solid(QIcon::Selected, c.Selected), 20) << c.Style;
    }
}

TEST_F(IconFontTest, IconsAreFoundByNameAndIndex) {
    TIconFontImageList list;
    EXPECT_EQ(list.Size(), 16);
    EXPECT_EQ(list.Add("close"), 0);
    EXPECT_EQ(list.Add("hand-left"), 1);
    list.AddNames({"timer", "stop-circle"});
    EXPECT_EQ(list.Count(), 4);
    EXPECT_EQ(list.IndexOf("stop-circle"), 3);
    EXPECT_EQ(list.IndexOf("hand-back-left"), -1); // the name as given is kept
    EXPECT_EQ(list.Name(1), "hand-left");
    EXPECT_EQ(list.Codepoint(1), IconCodepoint("hand-back-left"));
    EXPECT_THROW(list.Name(4), EListError);
    EXPECT_THROW(list.Codepoint(-1), EListError);
    // "no image" gives nothing to draw
    EXPECT_TRUE(list.Icon(-1).isNull());
    EXPECT_TRUE(list.Icon("magnify").isNull());
    EXPECT_TRUE(list.Pixmap(4).isNull());
    EXPECT_FALSE(list.Icon("timer").isNull());
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
}
