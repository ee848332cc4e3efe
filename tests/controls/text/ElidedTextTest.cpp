// A name among fixed words gives way first when the text is too wide.

#include "controls/QVElidedText.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QGuiApplication>

namespace {

// The one-character ellipsis that marks the cut in a shortened name; the cases expect it just
// before the fixed words, so the fixed words always end the shown text.
const QChar Ellipsis(0x2026);

TEST(ElidedText, TheNameGivesWayToTheFixedWords) {
    TestApp();
    const QFontMetrics metrics(QGuiApplication::font());
    // Ninety-eight letters, so this name overflows every narrow width the cases give.
    const QString name = QString(98, QLatin1Char('W'));
    // One pixel wider than the first word of the name plus the fixed suffix, so the two-word name
    // cannot fit whole, but "ASSOC" and the ellipsis still can.
    const int wide = metrics.horizontalAdvance("ASSOCIAZIONE: on court") + 1;
    const struct {
        QString Before, Name, After;
        int Width;
        QString Start, End; // of the text shown
    } cases[] = {
        {"", "Lions", " - Score", 1000, "Lions - Score", "Lions - Score"},
        {"", name, " - Score", 200, "WW", QString(Ellipsis) + " - Score"},
        {"Team ", name, ": 12", 200, "Team WW", QString(Ellipsis) + ": 12"},
        {"", "ASSOCIAZIONE SPORTIVA", ": on court", wide, "ASSOC",
         QString(Ellipsis) + ": on court"},
        // No room for the name at all: the whole text is cut at its end.
        {"", name, " - a very long kind of chart", 40, "", QString(Ellipsis)},
    };
    // Each case checks only the start, the end and the final width, so the exact cut point may
    // move with the font without breaking the test.
    for (const auto& c : cases) {
        const QString shown = ElideNamePart(metrics, c.Before, c.Name, c.After, c.Width);
        EXPECT_TRUE(shown.startsWith(c.Start)) << shown.toStdString();
        EXPECT_TRUE(shown.endsWith(c.End)) << shown.toStdString();
        EXPECT_LE(metrics.horizontalAdvance(shown), c.Width) << shown.toStdString();
    }
}

// The %s marks where the name goes and the words on both sides stay whole; a format with no %s and
// an empty name comes back unchanged.
TEST(ElidedText, AFormatKeepsTheWordsAroundItsName) {
    TestApp();
    const QFontMetrics metrics(QGuiApplication::font());
    const QString name = QString(98, QLatin1Char('M'));
    EXPECT_EQ(ElideFormattedName(metrics, "%s: on court", "LIONS", 1000), "LIONS: on court");
    const QString shown = ElideFormattedName(metrics, "In campo: %s (casa)", name, 300);
    EXPECT_TRUE(shown.startsWith("In campo: MM")) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(QString(Ellipsis) + " (casa)")) << shown.toStdString();
    EXPECT_LE(metrics.horizontalAdvance(shown), 300);
    EXPECT_EQ(ElideFormattedName(metrics, "Substitutes", QString(), 1000), "Substitutes");
}

} // namespace
