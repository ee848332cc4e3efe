#pragma once

// How the check of the formatting objects reads a text that the formatter
// reads as CSS: a style sheet, a style attribute, or any other attribute
// (fill, filter, ...). One pass from the start reads comments, strings,
// escapes and url(...) together, as a reader of CSS meets them, and stops at
// the first thing it cannot vouch for; each character is read a bounded
// number of times, so the cost grows with the text whatever its shape.

#include <QList>
#include <QString>
#include <QStringView>

// A url(...) of a text and where it stands in it. Broken: one that another
// reader would read otherwise (the formatter reads a url(...) up to its last
// ")", CSS up to its first; a string ended by a line break reads on).
struct TCssUrl {
    qsizetype Start = 0; // at its "url("
    qsizetype End = 0;   // past its ")"
    QString Text;        // what it names, without its quotes
    bool Broken = false;
};

// What the check refuses in a text of CSS, whatever it names.
enum class TCssRefusal {
    None,
    Hidden,  // a comment or a string that holds a url( or an @import
    Escaped, // a url( or an @import spelled with escapes
    Import,  // an @import: a report imports no style sheet
};

struct TCssReading {
    // The url(...)s read, in order; a broken one ends the reading.
    QList<TCssUrl> Urls;
    TCssRefusal Refusal = TCssRefusal::None;
    QString Refused; // what is refused, as written, 200 characters at most
};

// Reads a text of CSS up to its end, its first broken url(...) or the first
// thing refused. A comment or a string is refused when it holds a url( or an
// @import, as written or once its escapes are read: a reader that ended it
// elsewhere would fetch that. A comment ends at its "*/"; a string at its
// quote or, unfinished, where the formatter ends it: at a character no
// string takes (a line break, another control character but TAB, DEL), an
// escaped line break going on.
TCssReading ReadCss(QStringView css);

// A style sheet as it is written for the formatter: without its comments,
// which stand outside strings and the body of an unquoted url(...), taken
// out whole, so that what a comment split is read joined. The first comment
// or string that holds a url( or an @import goes to reading as refused.
QString CssWithoutComments(QStringView css, TCssReading& reading);

// A style sheet read as the check reads it: its comments out, then read.
// text: the style sheet as it is written for the formatter.
TCssReading ReadStyleSheet(QStringView css, QString& text);
