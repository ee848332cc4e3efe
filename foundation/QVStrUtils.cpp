/*
 * Implements the library's text, number, date-time and path routines on QString. The public
 * routines take and return 1-based positions, with 0 for not found; they convert these to 0-based
 * indexes around the private IndexOf and add 1 on the way back. Ignoring case goes through
 * FoldAscii, so only ASCII letters match across case. Every routine that uses a separator calls
 * FormatSettings() each time, so a settings change shows in the next result. The mask blanks and
 * format strings are built from those separators.
 */
#include "foundation/QVStrUtils.h"

#include "foundation/QVCommonMessages.h"
#include "foundation/QVUMd5.h"
#include "platform/os/FileOps.h"

#include <QDir>
#include <QFileInfo>
#include <QUuid>

namespace {

// Case folding of the routines that ignore case: a-z only.
QChar FoldAscii(QChar c) {
    const char16_t u = c.unicode();
    // Subtracting the distance between 'a' and 'A' maps 'a'..'z' onto 'A'..'Z'. Accented letters
    // such as 'à' stay distinct from 'À'.
    return (u >= u'a' && u <= u'z') ? QChar(char16_t(u - (u'a' - u'A'))) : c;
}

bool SameChar(QChar a, QChar b, bool caseSensitive) {
    return caseSensitive ? a == b : FoldAscii(a) == FoldAscii(b);
}

// 0-based index of sub in s at or after from, or -1.
qsizetype IndexOf(const QString& sub, const QString& s, bool caseSensitive, qsizetype from) {
    // An empty sub counts as absent. Without this, ReplaceSubString would find it at the same
    // index forever, because its cursor advances by sub.size(), which would be 0.
    if (sub.isEmpty())
        return -1;
    // When sub is longer than s, last is negative and the loop runs zero times. A from past last
    // also ends in -1.
    const qsizetype last = s.size() - sub.size();
    for (qsizetype i = std::max<qsizetype>(from, 0); i <= last; ++i) {
        qsizetype j = 0;
        // Since i <= last, i + j never reaches s.size().
        while (j < sub.size() && SameChar(s[i + j], sub[j], caseSensitive))
            ++j;
        if (j == sub.size())
            return i;
    }
    return -1;
}

bool InSet(QChar c, const TSysCharSet& chars) {
    // The check rejects characters above 255 before test(), which throws std::out_of_range for an
    // index of 256 or more.
    return c.unicode() < 256 && chars.test(c.unicode());
}

QString Blanks(int n) {
    return QString(n, QLatin1Char(' '));
}

QString TwoDigits(int n) {
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

} // namespace

TSysCharSet CharSetOf(std::string_view chars) {
    TSysCharSet set;
    // The cast to unsigned char keeps bytes above 127 from turning into huge indexes that
    // bitset::set would reject.
    for (char c : chars)
        set.set(static_cast<unsigned char>(c));
    return set;
}

// ---------------------------------------------------------------------------
// Characters and sub-strings

int CountDelimiters(QChar delimiter, const QString& s) {
    return static_cast<int>(s.count(delimiter));
}

int CountChar(const QString& s, QChar c) {
    int n = 0;
    for (QChar x : s)
        if (x == c)
            ++n;
    return n;
}

int SplitByChar(QChar delimiter, const QString& s, std::span<QString> parts, int highIndex) {
    // limit is the smaller of highIndex and the span's last index. An empty span gives -1, so
    // nothing is stored but the delimiters are still counted.
    const qsizetype limit = std::min<qsizetype>(highIndex, qsizetype(parts.size()) - 1);
    int index = 0;
    qsizetype begin = 0;
    // The loop runs one step past the end so that the text after the last delimiter is closed as
    // the final part. With "a;b;" it stores "a", "b" and "" and returns 2; an empty s stores "" in
    // part 0 and returns 0.
    for (qsizetype i = 0; i <= s.size(); ++i) {
        if (i == s.size() || s[i] == delimiter) {
            if (index <= limit)
                parts[index] = s.mid(begin, i - begin);
            if (i == s.size())
                break;
            ++index;
            begin = i + 1;
        }
    }
    return index;
}

QString ReplaceChar(QChar oldChar, QChar newChar, const QString& s) {
    // Equal characters return s untouched, with no copy and no replace pass.
    if (oldChar == newChar)
        return s;
    QString result = s;
    result.replace(oldChar, newChar);
    return result;
}

QString RemoveChar(const QString& s, QChar c) {
    QString result = s;
    result.remove(c);
    return result;
}

QString RemoveDashes(const QString& s) {
    return RemoveChar(s, QLatin1Char('-'));
}

QString RemoveThousandSeparators(const QString& s) {
    return RemoveChar(s, FormatSettings().ThousandSeparator);
}

QString RemoveCharsInSet(const QString& s, const TSysCharSet& chars) {
    QString result;
    result.reserve(s.size());
    for (QChar c : s)
        if (!InSet(c, chars))
            result += c;
    return result;
}

QString KeepCharsInSet(const QString& s, const TSysCharSet& chars) {
    QString result;
    result.reserve(s.size());
    for (QChar c : s)
        if (InSet(c, chars))
            result += c;
    return result;
}

int RPos(const QString& sub, const QString& s) {
    // Every occurrence counts, the one at the first character too.
    if (sub.isEmpty())
        return 0;
    // lastIndexOf gives -1 when absent, so adding 1 gives 0. "ab" in "abab" is at index 2, which
    // gives position 3.
    return static_cast<int>(s.lastIndexOf(sub)) + 1;
}

int CharPosFrom(QChar c, const QString& s, bool caseSensitive, int start) {
    // A start below 1 is read as 1 and turned into a 0-based index. The result is 1-based again.
    for (qsizetype i = std::max(start, 1) - 1; i < s.size(); ++i)
        if (SameChar(s[i], c, caseSensitive))
            return static_cast<int>(i) + 1;
    return 0;
}

int FindSubString(const QString& sub, const QString& s, bool caseSensitive, int start) {
    // A -1 from IndexOf becomes 0. FindSubString("B", "abc", false, 1) returns 2.
    return static_cast<int>(IndexOf(sub, s, caseSensitive, std::max(start, 1) - 1)) + 1;
}

QString DeleteSubString(const QString& sub, const QString& s, bool caseSensitive, int start) {
    const int pos = FindSubString(sub, s, caseSensitive, start);
    if (pos == 0)
        return s;
    QString result = s;
    // Folding never changes length, so the found text is exactly sub.size() characters long,
    // starting at pos - 1.
    result.remove(pos - 1, sub.size());
    return result;
}

QString ReplaceSubString(const QString& oldSub, const QString& newSub, const QString& s, int start,
                         bool caseSensitive) {
    // from is clamped to 0..size, so a start past the end returns s unchanged. The search always
    // runs over the original s, not the result, so a newSub that contains oldSub is never matched
    // again. Example: ("a", "x", "aXa", 2, false) keeps "a", skips "X" (it folds to "X", not "A"),
    // replaces the last "a" and gives "aXx".
    const qsizetype from = std::min<qsizetype>(std::max(start, 1) - 1, s.size());
    QString result = s.left(from);
    qsizetype i = from;
    for (;;) {
        const qsizetype found = IndexOf(oldSub, s, caseSensitive, i);
        if (found < 0)
            break;
        result += s.mid(i, found - i);
        result += newSub;
        i = found + oldSub.size();
    }
    result += s.mid(i);
    return result;
}

QString CopyRange(const QString& s, int first, int last) {
    // The count is last - first + 1, so (s, 2, 4) asks Copy for 3 characters from position 2.
    return Copy(s, first, last - first + 1);
}

QString CopyToEnd(const QString& s, int pos) {
    // The count is whatever remains from pos, with pos below 1 read as 1 and a negative count
    // clamped to 0. For "abcde" and pos 4 the count is 2.
    return Copy(s, pos, std::max<int>(0, static_cast<int>(s.size()) - std::max(pos, 1) + 1));
}

QString PadLeft(const QString& s, int length, QChar c) {
    if (s.size() >= length)
        return s;
    // Only the missing count is prepended: PadLeft("7", 3, '0') gives "007". A longer text is
    // never cut.
    return QString(length - s.size(), c) + s;
}

QString RepeatChar(QChar c, int count) {
    // A count of zero or less gives an empty text.
    return count > 0 ? QString(count, c) : QString();
}

QString JoinNonEmpty(const QStringList& texts, const QString& separator) {
    QString result;
    for (const QString& t : texts) {
        if (t.isEmpty())
            continue;
        // A separator goes only between kept texts, so {"a", "", "b"} with "," gives "a,b".
        if (!result.isEmpty())
            result += separator;
        result += t;
    }
    return result;
}

// ---------------------------------------------------------------------------
// Numbers with separators

QString InsertDecimalSeparator(const QString& s, int decimals) {
    const TFormatSettings& fs = FormatSettings();
    QString t = s;
    // Both separators go first. With "." for thousands and "," for decimals, "1.234,5" becomes
    // "12345" before the new separator is placed.
    t.remove(fs.ThousandSeparator);
    t.remove(fs.DecimalSeparator);
    double number = 0;
    // The parse only checks the text. The result is built from the remaining characters, and any
    // text that does not parse yields "0".
    if (t.isEmpty() || !TryStrToFloat(t, number))
        return QStringLiteral("0");
    decimals = std::max(decimals, 0);
    // Fewer digits than decimals: leading zeros keep the value ("5" with 2 is ",05").
    const qsizetype signLength = (t.startsWith('-') || t.startsWith('+')) ? 1 : 0;
    // The sign is left out of the digit count and the zeros go after it. "-5" with 2 decimals
    // becomes "-05" and then "-,05".
    if (t.size() - signLength < decimals)
        t.insert(signLength, QString(decimals - (t.size() - signLength), QLatin1Char('0')));
    // When the digits are exactly as many as the decimals, the separator comes first ("12" with 2
    // gives ",12"). With 0 decimals it is appended at the end ("12" gives "12,").
    t.insert(t.size() - decimals, fs.DecimalSeparator);
    return t;
}

double DotStrToFloat(const QString& s) {
    // "." is swapped for the current decimal separator before parsing, so with "," settings "3.5"
    // is read as "3,5".
    return StrToFloat(ReplaceChar(QLatin1Char('.'), FormatSettings().DecimalSeparator, s));
}

Currency DotStrToCurr(const QString& s) {
    return StrToCurr(ReplaceChar(QLatin1Char('.'), FormatSettings().DecimalSeparator, s));
}

QString FloatToDotStr(double value) {
    // Formatted with "." whatever the user's settings: the text goes into files.
    return ReplaceChar(QLatin1Char(','), QLatin1Char('.'),
                       FormatFloat(QStringLiteral("0.0000"), value, TFormatSettings::Invariant()));
}

QString FormatMoney(Currency value, QChar decimalChar, QChar thousandChar) {
    TFormatSettings fs = FormatSettings();
    fs.DecimalSeparator = decimalChar;
    // A blank or null thousand character selects the "0.00" picture, which has no grouping. In
    // that case the thousand separator is set to "," and never appears.
    const bool noThousands = thousandChar == QLatin1Char(' ') || thousandChar.isNull();
    fs.ThousandSeparator = noThousands ? QLatin1Char(',') : thousandChar;
    return FormatFloat(noThousands ? QStringLiteral("0.00") : QStringLiteral("#,##0.00"),
                       CurrToDouble(value), fs);
}

// ---------------------------------------------------------------------------
// Date-time formats and conversions

QString GetDateMaskBlank() {
    const QChar ds = FormatSettings().DateSeparator;
    // Field widths are 2, 2 and 4, so with "/" the text is "  /  /    ", ten characters, matching
    // dd/mm/yyyy.
    return Blanks(2) + ds + Blanks(2) + ds + Blanks(4);
}

QString GetShortTimeMaskBlank() {
    return Blanks(2) + FormatSettings().TimeSeparator + Blanks(2);
}

QString GetLongTimeMaskBlank() {
    const QChar ts = FormatSettings().TimeSeparator;
    return Blanks(2) + ts + Blanks(2) + ts + Blanks(2);
}

QString GetDateTimeMaskBlankHM() {
    return GetDateMaskBlank() + QLatin1Char(' ') + GetShortTimeMaskBlank();
}

QString GetDateTimeMaskBlankHMS() {
    return GetDateMaskBlank() + QLatin1Char(' ') + GetLongTimeMaskBlank();
}

QString GetTimeMaskBlankMS() {
    const QChar ts = FormatSettings().TimeSeparator;
    // Same shape as the long time, plus a fourth field three wide.
    return Blanks(2) + ts + Blanks(2) + ts + Blanks(2) + ts + Blanks(3);
}

QString GetShortTimeZero() {
    return QStringLiteral("00") + FormatSettings().TimeSeparator + QStringLiteral("00");
}

QString GetLongTimeZero() {
    const QChar ts = FormatSettings().TimeSeparator;
    return QStringLiteral("00") + ts + QStringLiteral("00") + ts + QStringLiteral("00");
}

QString GetShortTimeFormatString() {
    return QStringLiteral("hh") + FormatSettings().TimeSeparator + QStringLiteral("mm");
}

QString GetLongTimeFormatString() {
    const QChar ts = FormatSettings().TimeSeparator;
    return QStringLiteral("hh") + ts + QStringLiteral("mm") + ts + QStringLiteral("ss");
}

QString GetShortDateFormatString() {
    const TFormatSettings& fs = FormatSettings();
    const QString& shortDate = fs.ShortDateFormat;
    const QChar ds = fs.DateSeparator;
    // Only the first letter decides the order. A format starting with "y", such as "yyyy-mm-dd",
    // yields month first: "mm-dd-yyyy".
    const bool dayFirst = shortDate.startsWith(QLatin1Char('d'), Qt::CaseInsensitive);
    QString result = dayFirst ? QStringLiteral("dd") + ds + QStringLiteral("mm")
                              : QStringLiteral("mm") + ds + QStringLiteral("dd");
    result += ds;
    // The four-digit year is kept only when "yyyy" appears in the format, so "d/m/yy" gives
    // "dd/mm/yy".
    result += shortDate.contains(QLatin1String("yyyy"), Qt::CaseInsensitive)
                  ? QStringLiteral("yyyy")
                  : QStringLiteral("yy");
    return result;
}

QString GetDateTimeFormatHM() {
    return GetShortDateFormatString() + QLatin1Char(' ') + GetShortTimeFormatString();
}

QString GetDateTimeFormatHMS() {
    return GetShortDateFormatString() + QLatin1Char(' ') + GetLongTimeFormatString();
}

QString BoolToYesNo(bool value) {
    return value ? STR_YES() : STR_NO();
}

Variant YYYYMMDDToDate(const QString& s) {
    // Blank or whitespace-only text returns Null before any part is parsed.
    if (Trim(s).isEmpty())
        return Variant::Null();
    int year = 0;
    int month = 0;
    int day = 0;
    // Year, month and day are read from positions 1-4, 5-6 and 7-8.
    if (!TryStrToInt(Copy(s, 1, 4), year) || !TryStrToInt(Copy(s, 5, 2), month) ||
        !TryStrToInt(Copy(s, 7, 2), day))
        throw EConvertError(Format(STRINGA_X_NON_NEL_FORMATO_Y(), {s, "AAAAMMGG"}));
    return Variant::FromDateTime(EncodeDate(year, month, day));
}

QString DateToYYYYMMDD(const Variant& value) {
    // An empty variant, or one whose text is empty, gives 8 blanks, the same width as a filled
    // result.
    if (value.IsEmpty() || VarToStr(value).isEmpty())
        return Blanks(8);
    int y = 0, m = 0, d = 0;
    DecodeDate(value.AsDateTime(), y, m, d);
    // Zero padding keeps the text exactly 8 digits wide, so year 5 is written "0005".
    return QString::asprintf("%04d%02d%02d", y, m, d);
}

QString DateTimeToYYYYMMDDHHNNSS(const Variant& value) {
    if (value.IsEmpty() || VarToStr(value).isEmpty())
        return Blanks(14);
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, ms = 0;
    DecodeDateTime(value.AsDateTime(), y, mo, d, h, mi, s, ms);
    return QString::asprintf("%04d%02d%02d%02d%02d%02d", y, mo, d, h, mi, s);
}

QString TimeToMinSecStr(const Variant& value, QChar separator) {
    if (value.IsEmpty())
        return QStringLiteral("00:00");
    int h = 0, m = 0, s = 0, ms = 0;
    DecodeTime(value.AsDateTime(), h, m, s, ms);
    // Hours are dropped, so 1:02:03 gives "02:03".
    return TwoDigits(m) + separator + TwoDigits(s);
}

QString TimeToHourMinSecStr(const Variant& value, QChar separator) {
    if (value.IsEmpty())
        return QStringLiteral("00:00:00");
    int h = 0, m = 0, s = 0, ms = 0;
    DecodeTime(value.AsDateTime(), h, m, s, ms);
    return TwoDigits(h) + separator + TwoDigits(m) + separator + TwoDigits(s);
}

QString DateTimeToShortStr(TDateTime value) {
    return FormatDateTime(GetDateTimeFormatHM(), value);
}

QString DateTimeToLongStr(TDateTime value) {
    return FormatDateTime(GetDateTimeFormatHMS(), value);
}

QString TimeToShortStr(TDateTime value) {
    return FormatDateTime(GetShortTimeFormatString(), value);
}

QString TimeToLongStr(TDateTime value) {
    return FormatDateTime(GetLongTimeFormatString(), value);
}

// ---------------------------------------------------------------------------
// Names, identifiers, paths and addresses

QString MakeValidFileName(const QString& s, QChar replacement, bool keepBlanks) {
    static const QChar invalid[] = {u'\\', u'/', u':', u'*', u'?',
                                    u'"',  u'<', u'>', u'|', QChar(176)};
    QString result = s;
    for (QChar c : invalid)
        result.replace(c, replacement);
    if (!keepBlanks)
        result.replace(QLatin1Char(' '), replacement);
    return result;
}

QString NewGuidHex() {
    // Id128 gives 32 hex digits with no braces or dashes. Qt writes them in lower case, hence
    // toUpper.
    return QUuid::createUuid().toString(QUuid::Id128).toUpper();
}

QString HexToGuidString(const QString& hex) {
    // Splits the digits 8-4-4-4-12 into the braced, dashed form, the reverse of NewGuidHex's
    // shape.
    return QLatin1Char('{') + Copy(hex, 1, 8) + QLatin1Char('-') + Copy(hex, 9, 4) +
           QLatin1Char('-') + Copy(hex, 13, 4) + QLatin1Char('-') + Copy(hex, 17, 4) +
           QLatin1Char('-') + Copy(hex, 21, 12) + QLatin1Char('}');
}

QString NormalizeDirPath(const QString& path) {
    if (path.isEmpty())
        return path;
    // Backslashes become "/" before the final-slash check, so "a\b\" becomes "a/b/" and gets no
    // second slash.
    QString result = ReplaceChar(QLatin1Char('\\'), QLatin1Char('/'), path);
    if (!result.endsWith(QLatin1Char('/')))
        result += QLatin1Char('/');
    return result;
}

bool SameFileNames(const QString& fileName1, const QString& fileName2) {
    const auto expand = [](const QString& name) {
        // Relative names are resolved against the current directory and cleaned of "." and "..".
        // The comparison ignores case on every platform. Two empty names compare equal.
        return name.isEmpty() ? name : QDir::cleanPath(QFileInfo(name).absoluteFilePath());
    };
    return expand(fileName1).compare(expand(fileName2), Qt::CaseInsensitive) == 0;
}

QString RemoveInstanceSuffix(const QString& name) {
    const qsizetype p = name.lastIndexOf(QLatin1Char('_'));
    int number = 0;
    // p >= 1 keeps a name that starts with "_" whole. The text after the last "_" must be an
    // integer, so "Form_12" becomes "Form".
    if (p >= 1 && TryStrToInt(name.mid(p + 1), number))
        return name.left(p);
    return name;
}

void AppendUrlParams(const QStringList& names, const QStringList& values, QString& url,
                     bool hasQuery) {
    if (names.size() != values.size())
        throw EArgumentException(
            QStringLiteral("Assertion failed: %1 URL parameter names, %2 values")
                .arg(names.size())
                .arg(values.size()));
    // hasQuery means url already holds a "?", so even the first pair gets "&". Names and values
    // are appended without escaping.
    bool started = hasQuery;
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (names[i].isEmpty())
            continue;
        // Names {"a", "", "c"} with values {"1", "2", "3"} and no query append "?a=1&c=3"; the
        // unnamed pair is skipped with its value.
        url += started ? QLatin1Char('&') : QLatin1Char('?');
        started = true;
        url += names[i] + QLatin1Char('=') + values[i];
    }
}

QString BuildURL(const QString& protocol, const QString& host, const QStringList& names,
                 const QStringList& values, bool hasQuery) {
    QString url = protocol + QStringLiteral("://") + host + QLatin1Char('/');
    AppendUrlParams(names, values, url, hasQuery);
    return url;
}

void CopyFileIfChanged(const QString& source, const QString& target, bool failIfExists) {
    const QFileInfo sourceInfo(source);
    const QFileInfo targetInfo(target);
    // The copy is skipped only when both paths are existing files whose file names match ignoring
    // case and whose MD5 sums are equal. Differently named files are always copied.
    if (sourceInfo.isFile() && targetInfo.isFile() &&
        sourceInfo.fileName().compare(targetInfo.fileName(), Qt::CaseInsensitive) == 0 &&
        GetFileMD5(source) == GetFileMD5(target))
        return;
    if (!CopyFileTo(source, target, !failIfExists))
        throw Exception(Format(ERR_COPY_FILE(), {source, target}));
}
