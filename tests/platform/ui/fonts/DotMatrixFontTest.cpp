#include "platform/rtl/SysUtils.h"
#include "platform/ui/Fonts.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QPainterPath>
#include <QRawFont>

namespace {

QString StagedDotMatrixFont() {
    return StagePath(QStringLiteral("Images/") + DotMatrixFontFileName);
}

class DotMatrixFontTest : public ::testing::Test {
protected:
    void TearDown() override { RemoveAddedFontsForTests(); }
};

// At 90 pixels (the nine rows the font spans) one dot is 10 pixels apart from
// the next: the dot of column c, row r (0 the cell's top, 6 on the baseline)
// is centred at (10c + 5, -(10 (6 - r) + 5)).
constexpr int PixelSize = 90;

QPainterPath GlyphPath(const QRawFont& font, QChar c) {
    const QList<quint32> glyphs = font.glyphIndexesForString(QString(c));
    return glyphs.isEmpty() ? QPainterPath() : font.pathForGlyph(glyphs.first());
}

// The rows of the glyph, from row firstRow down, as the table draws them.
QStringList DotsOf(const QRawFont& font, QChar c, int firstRow, int rows) {
    const QPainterPath path = GlyphPath(font, c);
    QStringList result;
    for (int r = firstRow; r < firstRow + rows; ++r) {
        QString line;
        for (int col = 0; col < 5; ++col)
            line += path.contains(QPointF(10 * col + 5, -(10 * (6 - r) + 5))) ? '#' : '.';
        result.append(line);
    }
    return result;
}

} // namespace

TEST_F(DotMatrixFontTest, TheGeneratedFontLoadsUnderItsFamily) {
    const QStringList families = AddFontFile(StagedDotMatrixFont());
    EXPECT_EQ(families, QStringList{DotMatrixFontFamily});
    EXPECT_TRUE(QFontDatabase::families().contains(DotMatrixFontFamily));
    // added once however often it is asked for
    EXPECT_EQ(AddFontFile(StagedDotMatrixFont()), families);
    EXPECT_THROW(AddFontFile(FixturePath("no-such-font.ttf")), EFOpenError);
}

TEST_F(DotMatrixFontTest, DigitsLettersAndTheAccentedLettersOfTheSixLanguagesHaveGlyphs) {
    const QRawFont font(StagedDotMatrixFont(), PixelSize);
    ASSERT_TRUE(font.isValid());
    EXPECT_EQ(font.familyName(), DotMatrixFontFamily);
    QString wanted;
    for (char32_t c = 0x20; c < 0x7F; ++c)
        wanted += QChar(c);
    // Italian, German, Spanish, French, Portuguese
    wanted += QStringLiteral("àèéìíîòóùúÀÈÉÌÍÎÒÓÙÚ"
                             "äöüßÄÖÜ"
                             "áñÁÑ"
                             "âæçêëïôœûÿÂÆÇÊËÏÔŒÛŸ"
                             "ãõÃÕ");
    for (const QChar c : wanted)
        EXPECT_TRUE(font.supportsCharacter(c)) << QString(c).toStdString();
    // a letter of no such language is not pretended
    EXPECT_FALSE(font.supportsCharacter(QChar(0x0141))); // Ł
}

TEST_F(DotMatrixFontTest, GlyphsAreTheTablesDotsAsSeparateRoundLamps) {
    const QRawFont font(StagedDotMatrixFont(), PixelSize);
    ASSERT_TRUE(font.isValid());
    struct TCase {
        QChar Char;
        int FirstRow;
        QStringList Rows;
    };
    const TCase cases[] = {
        {'8', 0, {".###.", "#...#", "#...#", ".###.", "#...#", "#...#", ".###."}},
        // descender below the baseline
        {'g', 2, {".####", "#...#", "#...#", "#...#", ".####", "....#", ".###."}},
        // accent above the capital
        {QChar(0x00C9),
         -2,
         {"...#.", "..#..", "#####", "#....", "#....", "####.", "#....", "#....", "#####"}},
        // cedilla below the baseline
        {QChar(0x00E7), 2, {".###.", "#....", "#....", "#...#", ".###.", "..#..", ".##.."}},
        {' ', 0, {".....", ".....", ".....", ".....", ".....", ".....", "....."}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DotsOf(font, c.Char, c.FirstRow, int(c.Rows.size())), c.Rows)
            << QString(c.Char).toStdString();
    // neighbouring lit dots stay apart, as lamps do: the bottom row of "2" is
    // all lit, yet the points between its dots are dark
    const QPainterPath two = GlyphPath(font, '2');
    ASSERT_TRUE(two.contains(QPointF(5, -5)));
    for (int col = 1; col < 5; ++col)
        EXPECT_FALSE(two.contains(QPointF(10 * col, -5))) << col;
    // every character advances by six dots
    const QList<quint32> glyphs = font.glyphIndexesForString(QStringLiteral("1W"));
    for (const QPointF advance : font.advancesForGlyphIndexes(glyphs))
        EXPECT_NEAR(advance.x(), 60.0, 0.1);
}
