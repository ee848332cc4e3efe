#include "reports/FopCss.h"

#include <algorithm>
#include <array>

namespace {

bool IsCssBlank(QChar c) {
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f';
}

// A character the formatter's reader of CSS takes into a string: TAB and
// any but the other control characters (the line breaks among them) and
// DEL. It ends a string at any other, unfinished, and reads on after it.
bool IsCssStringCharacter(QChar c) {
    return c == u'\t' || (c.unicode() >= 0x20 && c.unicode() != 0x7f);
}

bool IsHexDigit(QChar c) {
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// A line break as CSS reads one: LF, CR or FF, a CR LF pair counting as
// one; its length at i, 0 when there is none.
qsizetype CssNewlineAt(QStringView css, qsizetype i) {
    if (i >= css.size())
        return 0;
    if (css[i] == u'\r')
        return i + 1 < css.size() && css[i + 1] == u'\n' ? 2 : 1;
    return css[i] == u'\n' || css[i] == u'\f' ? 1 : 0;
}

// The length of the escape that starts at i (a backslash): a line break
// after it (which continues a string), up to six hex digits and one blank
// after them, or the one character it escapes.
qsizetype CssEscapeLength(QStringView css, qsizetype i) {
    const qsizetype size = css.size();
    qsizetype end = i + 1;
    if (end >= size)
        return end - i;
    if (const qsizetype newline = CssNewlineAt(css, end))
        return end + newline - i;
    if (!IsHexDigit(css[end]))
        return end + 1 - i;
    while (end < size && end - i <= 6 && IsHexDigit(css[end]))
        ++end;
    if (end < size && IsCssBlank(css[end]))
        end += std::max<qsizetype>(1, CssNewlineAt(css, end));
    return end - i;
}

// The character the escape at i gives: the one escaped, or the one its hex
// digits name (U+FFFD for none); a backslash before a line break, or at the
// end, gives nothing (0).
char32_t CssEscaped(QStringView css, qsizetype i) {
    if (i + 1 >= css.size() || CssNewlineAt(css, i + 1))
        return 0;
    if (!IsHexDigit(css[i + 1]))
        return css[i + 1].unicode();
    char32_t code = 0;
    for (qsizetype digit = i + 1; digit < css.size() && digit - i <= 6 && IsHexDigit(css[digit]);
         ++digit) {
        const char16_t d = css[digit].unicode();
        code = code * 16 + (d <= u'9' ? d - u'0' : (d | 0x20) - u'a' + 10);
    }
    return code == 0 || code > 0x10FFFF ? U'\uFFFD' : code;
}

// A text of CSS with its escapes read.
QString CssUnescaped(QStringView css) {
    QString result;
    result.reserve(css.size());
    for (qsizetype i = 0; i < css.size();) {
        if (css[i] != u'\\') {
            result += css[i++];
            continue;
        }
        if (const char32_t given = CssEscaped(css, i))
            result += QString::fromUcs4(&given, 1);
        i += CssEscapeLength(css, i);
    }
    return result;
}

bool Spells(QStringView text, QLatin1StringView word) {
    return text.contains(word, Qt::CaseInsensitive);
}

// Whether the text of a comment or a string holds what a reader that ended
// it elsewhere would fetch, as written or once its escapes are read.
bool HoldsReference(QStringView text) {
    const auto holds = [](QStringView part) {
        return Spells(part, QLatin1StringView("url(")) ||
               Spells(part, QLatin1StringView("@import"));
    };
    return holds(text) || (text.contains(u'\\') && holds(CssUnescaped(text)));
}

bool StartsWithAt(QStringView css, qsizetype i, QLatin1StringView word) {
    return css.mid(i, word.size()).compare(word, Qt::CaseInsensitive) == 0;
}

// The end of the string whose quote stands at i: past its closing quote, or
// where the formatter ends it unfinished.
qsizetype CssStringEnd(QStringView css, qsizetype i) {
    const qsizetype size = css.size();
    const QChar quote = css[i];
    qsizetype next = i + 1;
    while (next < size && css[next] != quote) {
        const bool escape = css[next] == u'\\' && next + 1 < size;
        const QChar taken = escape ? css[next + 1] : css[next];
        if (!IsCssStringCharacter(taken) && !(escape && CssNewlineAt(css, next + 1)))
            break;
        next += escape ? CssEscapeLength(css, next) : 1;
    }
    if (next < size && css[next] == quote)
        ++next;
    return next;
}

// What is named of a text refused from `from`: up to `to`, or else up to
// the first of `ends` (included) or the text's end; 200 characters at most.
QString NamedFrom(QStringView css, qsizetype from, qsizetype to, QStringView ends = {}) {
    if (to < 0) {
        to = std::min(css.size(), from + 200);
        for (qsizetype i = from; i < to; ++i)
            if (ends.contains(css[i])) {
                to = i + 1;
                break;
            }
    }
    return css.mid(from, to - from).trimmed().left(200).toString();
}

// The last characters read outside comments, strings and url()s, escapes
// read, each with where it was written and whether an escape gave it: enough
// to tell when they spell "url(" or "@import" with an escape among them.
class TSpelledTail {
public:
    void Clear() { FCount = 0; }
    void Push(char32_t c, qsizetype at, bool escaped) {
        std::move(FEntries.begin() + 1, FEntries.end(), FEntries.begin());
        const char32_t lower = c < 0x80 ? char32_t(QChar::toLower(c)) : c;
        FEntries.back() = {lower, at, escaped};
        FCount = std::min<qsizetype>(FCount + 1, qsizetype(FEntries.size()));
    }
    // Where the escaped spelling of word starts; -1 when the tail does not
    // end with it, or spells it plainly.
    qsizetype EscapedSpelling(QLatin1StringView word) const {
        const qsizetype length = word.size();
        if (FCount < length)
            return -1;
        const auto first = FEntries.end() - length;
        bool escaped = false;
        for (qsizetype k = 0; k < length; ++k) {
            if (first[k].Char != char32_t(word[k].unicode()))
                return -1;
            escaped = escaped || first[k].Escaped;
        }
        return escaped ? first->At : -1;
    }

private:
    struct TEntry {
        char32_t Char = 0;
        qsizetype At = 0;
        bool Escaped = false;
    };
    std::array<TEntry, 7> FEntries{}; // as long as "@import"
    qsizetype FCount = 0;
};

// A url(...) read from its "url(" at i, as CSS reads it: an unquoted one ends
// at its first ")", a quoted one at its closing quote, and then only blanks
// may come before its ")". A blank, quote, "(", backslash, control character
// or DEL inside an unquoted one, a backslash or a character that ends a
// string in a quoted one, and a missing ")" break it.
TCssUrl ReadUrl(QStringView css, qsizetype i) {
    const qsizetype size = css.size();
    TCssUrl url;
    url.Start = i;
    i += 4;
    while (i < size && IsCssBlank(css[i]))
        ++i;
    if (i < size && (css[i] == u'"' || css[i] == u'\'')) {
        const QChar quote = css[i++];
        const qsizetype close = css.indexOf(quote, i);
        const qsizetype end = close < 0 ? size : close;
        url.Text = css.mid(i, end - i).toString();
        url.Broken = close < 0 || std::any_of(url.Text.begin(), url.Text.end(), [](QChar c) {
                         return c == u'\\' || !IsCssStringCharacter(c);
                     });
        i = close < 0 ? end : close + 1;
    } else {
        const qsizetype start = i;
        while (i < size && css[i] != u')' && !IsCssBlank(css[i])) {
            const QChar c = css[i];
            if (c == u'"' || c == u'\'' || c == u'(' || c == u'\\' || c.unicode() < 0x20 ||
                c.unicode() == 0x7f)
                url.Broken = true;
            ++i;
        }
        url.Text = css.mid(start, i - start).toString();
    }
    while (i < size && IsCssBlank(css[i]))
        ++i;
    if (i < size && css[i] == u')')
        ++i;
    else
        url.Broken = true;
    url.End = i;
    return url;
}

} // namespace

TCssReading ReadCss(QStringView css) {
    TCssReading reading;
    const qsizetype size = css.size();
    const auto refuse = [&](TCssRefusal why, QString what) {
        reading.Refusal = why;
        reading.Refused = std::move(what);
        return reading;
    };
    TSpelledTail tail;
    qsizetype i = 0;
    while (i < size) {
        const QChar c = css[i];
        if (c == u'/' && i + 1 < size && css[i + 1] == u'*') {
            const qsizetype end = css.indexOf(QLatin1StringView("*/"), i + 2);
            const qsizetype next = end < 0 ? size : end + 2;
            if (HoldsReference(css.mid(i, next - i)))
                return refuse(TCssRefusal::Hidden, NamedFrom(css, i, next));
            tail.Clear();
            i = next;
            continue;
        }
        if (c == u'"' || c == u'\'') {
            const qsizetype next = CssStringEnd(css, i);
            if (HoldsReference(css.mid(i, next - i)))
                return refuse(TCssRefusal::Hidden, NamedFrom(css, i, next));
            tail.Clear();
            i = next;
            continue;
        }
        if (StartsWithAt(css, i, QLatin1StringView("url("))) {
            const TCssUrl url = ReadUrl(css, i);
            reading.Urls << url;
            if (url.Broken)
                return reading;
            // A quoted one is a string too.
            qsizetype quote = i + 4;
            while (IsCssBlank(css[quote]))
                ++quote;
            if ((css[quote] == u'"' || css[quote] == u'\'') && HoldsReference(url.Text))
                return refuse(TCssRefusal::Hidden,
                              NamedFrom(css, quote, quote + url.Text.size() + 2));
            tail.Clear();
            i = url.End;
            continue;
        }
        if (StartsWithAt(css, i, QLatin1StringView("@import")))
            return refuse(TCssRefusal::Import, NamedFrom(css, i, -1, u";"));
        const bool escape = c == u'\\';
        tail.Push(escape ? CssEscaped(css, i) : c.unicode(), i, escape);
        for (const QLatin1StringView word :
             {QLatin1StringView("url("), QLatin1StringView("@import")})
            if (const qsizetype from = tail.EscapedSpelling(word); from >= 0)
                return refuse(TCssRefusal::Escaped, NamedFrom(css, from, -1, u");"));
        i += escape ? CssEscapeLength(css, i) : 1;
    }
    return reading;
}

QString CssWithoutComments(QStringView css, TCssReading& reading) {
    QString text;
    text.reserve(css.size());
    const qsizetype size = css.size();
    const auto holding = [&](qsizetype from, qsizetype to) {
        if (!HoldsReference(css.mid(from, to - from)))
            return false;
        reading.Refusal = TCssRefusal::Hidden;
        reading.Refused = NamedFrom(css, from, to);
        return true;
    };
    qsizetype i = 0;
    while (i < size) {
        const QChar c = css[i];
        qsizetype next = i + 1;
        if (c == u'/' && next < size && css[next] == u'*') {
            const qsizetype end = css.indexOf(QLatin1StringView("*/"), i + 2);
            next = end < 0 ? size : end + 2;
            if (holding(i, next))
                return text;
            i = next;
            continue;
        }
        if (c == u'\\') {
            next = i + CssEscapeLength(css, i);
        } else if (c == u'"' || c == u'\'') {
            next = CssStringEnd(css, i);
            if (holding(i, next))
                return text;
        } else if (StartsWithAt(css, i, QLatin1StringView("url("))) {
            next = i + 4;
            while (next < size && IsCssBlank(css[next]))
                ++next;
            if (next < size && css[next] != u'"' && css[next] != u'\'') {
                const qsizetype close = css.indexOf(u')', next);
                next = close < 0 ? size : close + 1;
            }
        }
        text += css.mid(i, next - i);
        i = next;
    }
    return text;
}

TCssReading ReadStyleSheet(QStringView css, QString& text) {
    TCssReading reading;
    text = CssWithoutComments(css, reading);
    if (reading.Refusal != TCssRefusal::None)
        return reading;
    return ReadCss(text);
}
