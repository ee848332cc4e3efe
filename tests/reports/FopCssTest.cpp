// The check's reading of CSS: which url(...)s a text makes, where they stand,
// which are broken, and what is refused whatever it names; and a style
// sheet written without its comments.

#include "reports/FopCss.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

// The url(...)s read, each as "text" or "text (broken)".
QStringList UrlsRead(const TCssReading& reading) {
    // Keeps reading order and appends the marker, so one list comparison checks both each url's
    // text and its Broken flag.
    QStringList urls;
    for (const TCssUrl& url : reading.Urls)
        urls << url.Text + (url.Broken ? QStringLiteral(" (broken)") : QString());
    return urls;
}

} // namespace

// Each case gives what ReadCss must return: Urls in reading order, the refusal kind, and Refused,
// the exact slice of Css it names, empty for None. A refusal keeps the urls read before it:
// "url(#a); u\72l(x)" yields "#a" and then Escaped.
TEST(FopCss, ReadsUrlsCommentsStringsAndEscapesTogether) {
    using R = TCssRefusal;
    const struct {
        const char* Name;
        QString Css;
        QStringList Urls;
        R Refusal;
        // Quoted as it stands in Css, escapes and comment markers included.
        QString Refused;
    } cases[] = {
        {"plain and quoted, any case, blanks inside",
         "fill: url(#a) ; stroke: URL( 'pic.svg#b' ) ; x: url(\"c d\")",
         {"#a", "pic.svg#b", "c d"},
         R::None,
         {}},
        {"nothing to read", "fill: red; /* a comment */ font: 'Sans'", {}, R::None, {}},
        {"a comment never closed", "fill: red /* url(x", {}, R::Hidden, "/* url(x"},
        {"an unquoted url() with a quote inside",
         "url(a\"b) url(c)",
         {"a\"b (broken)"},
         R::None,
         {}},
        {"more than blanks before the \")\"", "url('a' x) url(c)", {"a (broken)"}, R::None, {}},
        {"no \")\" at all", "fill: url(court.png", {"court.png (broken)"}, R::None, {}},
        {"a quoted url() that a carriage return ends",
         "url('#a\r; fill: url(x)')",
         {"#a\r; fill: url(x) (broken)"},
         R::None,
         {}},
        {"a url() after a string that a line break ends", "font: \"x\n url(y)", {"y"}, R::None, {}},
        {"a string with an escaped quote and an escaped line break, then a url()",
         "font: \"a\\\"b\\\nc\" url(court.png)",
         {"court.png"},
         R::None,
         {}},
        {"a comment holding a url(", "/* url(x) */ fill: red", {}, R::Hidden, "/* url(x) */"},
        {"a comment holding an import",
         "a /* @IMPORT 'x'; */",
         {},
         R::Hidden,
         "/* @IMPORT 'x'; */"},
        {"a comment holding a url( spelled with escapes",
         "/* u\\72l(x) */",
         {},
         R::Hidden,
         "/* u\\72l(x) */"},
        {"a string holding a url(", "font: 'url(x)'", {}, R::Hidden, "'url(x)'"},
        {"a string holding an import spelled with escapes",
         "font: \"\\40import x\"",
         {},
         R::Hidden,
         "\"\\40import x\""},
        {"a quoted url() holding another",
         "fill: url('#a);fill:url(http://h/x)')",
         {"#a);fill:url(http://h/x)"},
         R::Hidden,
         "'#a);fill:url(http://h/x)'"},
        {"a url() read after one of the document",
         "fill: url(#a); u\\72l(x)",
         {"#a"},
         R::Escaped,
         "u\\72l(x)"},
        {"a url( whose parenthesis is escaped", "fill: url\\28 x)", {}, R::Escaped, "url\\28 x)"},
        {"a url( whose letter is escaped by itself", "fill: \\url(x)", {}, R::Escaped, "\\url(x)"},
        {"an import spelled with escapes",
         "@\\69mport 'a.css'; x",
         {},
         R::Escaped,
         "@\\69mport 'a.css';"},
        {"an import",
         "rect { } @import url(a.css) screen; x",
         {},
         R::Import,
         "@import url(a.css) screen;"},
        {"escapes that spell nothing", "font: \\41 b; content: \\\"", {}, R::None, {}},
    };
    // SCOPED_TRACE tags every failure with the case name, since the loop gives no other clue to
    // which row failed.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const TCssReading reading = ReadCss(c.Css);
        EXPECT_EQ(UrlsRead(reading), c.Urls);
        EXPECT_EQ(reading.Refusal, c.Refusal);
        EXPECT_EQ(reading.Refused, c.Refused);
    }
}

// Where a url(...) stands, so that it can be replaced: in the text read.
TEST(FopCss, AUrlStandsFromItsStartToItsParenthesis) {
    // Start and End are offsets into the text read, with End just past the ")". In "a: url( 'x' )
    // ;b:url(y)" the first url spans 3 to 13, blanks and quotes included, and the second spans 17
    // to 23.
    const QString css = QStringLiteral("a: url( 'x' ) ;b:url(y)");
    const TCssReading reading = ReadCss(css);
    // ASSERT stops the test before Urls[1] would be read on a shorter list.
    ASSERT_EQ(reading.Urls.size(), 2);
    EXPECT_EQ(css.mid(reading.Urls[0].Start, reading.Urls[0].End - reading.Urls[0].Start),
              QStringLiteral("url( 'x' )"));
    EXPECT_EQ(css.mid(reading.Urls[1].Start, reading.Urls[1].End - reading.Urls[1].Start),
              QStringLiteral("url(y)"));
}

// A style sheet is written without its comments, which stand outside
// strings and unquoted url()s, and read joined.
TEST(FopCss, AStyleSheetIsReadWithoutItsComments) {
    // Text is what ReadStyleSheet writes into its second argument: the sheet with its comments
    // taken out.
    const struct {
        const char* Name;
        QString Css;
        QString Text;
        QStringList Urls;
        TCssRefusal Refusal;
    } cases[] = {
        {"comments out", "a/* one */b /**/c", "ab c", {}, TCssRefusal::None},
        {"a comment in a string or an unquoted url() is none",
         "x: '/* a */' url(a/*b) /* c */",
         "x: '/* a */' url(a/*b) ",
         {"a/*b"},
         TCssRefusal::None},
        {"what a comment split is read joined",
         "fill: ur/* */l(/etc/x.svg)",
         "fill: url(/etc/x.svg)",
         {"/etc/x.svg"},
         TCssRefusal::None},
        {"a comment holding a url(",
         "rect { } /* fill: URL(court.png) */",
         "rect { } ",
         {},
         TCssRefusal::Hidden},
        {"an import in what is left",
         "/* a */@import 'b.css';",
         "@import 'b.css';",
         {},
         TCssRefusal::Import},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        QString text;
        const TCssReading reading = ReadStyleSheet(c.Css, text);
        EXPECT_EQ(reading.Refusal, c.Refusal);
        // For a Hidden refusal only the kind is compared; the text and urls are not checked.
        if (c.Refusal == TCssRefusal::Hidden)
            continue;
        EXPECT_EQ(text, c.Text);
        EXPECT_EQ(UrlsRead(reading), c.Urls);
    }
}
