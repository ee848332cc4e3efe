/*
 * Converts numbers, dates, times and booleans to and from text in the designed notation, alongside
 * string helpers. A TDateTime counts days from 1899-12-30, with the time of day as the fraction;
 * the encoders build it from calendar fields, and the decoders go back through a time stamp
 * rounded to whole milliseconds. The float and Currency formatters first turn the value into a
 * TDecimal digit string and round that, so FloatToStrF, FormatFloat, Format and CurrToStr round
 * alike. Routines take a TFormatSettings or fall back to the process-wide one that
 * FormatSettings() fills from the system locale on first use.
 */
#include "platform/rtl/SysUtils.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstring>
#include <ctime>
#include <limits>
#include <string>

// ---------------------------------------------------------------------------
// Exceptions

Exception::Exception(const QString& message, int helpContext)
    : FMessage(message), FHelpContext(helpContext), FWhat(message.toUtf8()) {}

Exception::~Exception() = default;

// Keeps FWhat in step, so what() reports the new text as UTF-8.
void Exception::SetMessage(const QString& message) {
    FMessage = message;
    FWhat = message.toUtf8();
}

// The pointer stays valid until the next SetMessage or the destruction of the exception.
const char* Exception::what() const noexcept {
    return FWhat.constData();
}

void Abort() {
    throw EAbort("Operation aborted");
}

namespace {

// Messages of the runtime, in one place.
const char* const SInvalidInteger = "'%1' is not a valid integer value";
const char* const SInvalidFloat = "'%1' is not a valid floating point value";
const char* const SInvalidBoolean = "'%1' is not a valid boolean value";
const char* const SInvalidDate = "'%1' is not a valid date";
const char* const SInvalidTime = "'%1' is not a valid time";
const char* const SInvalidDateTime = "'%1' is not a valid date and time";
const char* const SDateEncodeError = "Invalid argument to date encode";
const char* const STimeEncodeError = "Invalid argument to time encode";
const char* const SInvalidFormat = "Format '%1' invalid or incompatible with argument";
const char* const SArgumentMissing = "No argument for format '%1'";

// The message is read as Latin-1 and %1 is replaced by arg, giving for example "'abc' is not a
// valid integer value".
[[noreturn]] void ConvertError(const char* message, const QString& arg) {
    throw EConvertError(QString::fromLatin1(message).arg(arg));
}

// EncodeDate(1900, 1, 1) gives 693596 - 693594 = 2, two days after the epoch.
constexpr int DateDelta = 693594; // days from 0001-01-01 (day 1) to 1899-12-30
// The milliseconds of a day as an integer, for exact division and remainder of time stamps.
constexpr qint64 MSecsPerDayInt = 86400000;

} // namespace

// ---------------------------------------------------------------------------
// Dates and times

bool IsLeapYear(int year) {
    // 1900 is not a leap year (divisible by 100 but not by 400); 2000 is.
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

int DaysInAMonth(int year, int month) {
    static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // An invalid month has no days, so TryEncodeDate refuses every day in it.
    if (month < 1 || month > 12)
        return 0;
    return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

bool TryEncodeDate(int year, int month, int day, TDateTime& result) {
    // Only years 1 to 9999 are accepted, and the day must exist: 2023-02-29 fails.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 ||
        day > DaysInAMonth(year, month))
        return false;
    int dayOfYear = day;
    for (int m = 1; m < month; ++m)
        dayOfYear += DaysInAMonth(year, m);
    const int y = year - 1;
    // Days in the earlier years under the Gregorian leap rule, plus the day of the year. For
    // 1899-12-30 this is 692770 + 474 - 18 + 4 + 364 = 693594, so the epoch encodes as 0.
    result = double(y * 365 + y / 4 - y / 100 + y / 400 + dayOfYear - DateDelta);
    return true;
}

// Throws EConvertError where TryEncodeDate would return false.
TDateTime EncodeDate(int year, int month, int day) {
    TDateTime result;
    if (!TryEncodeDate(year, month, day, result))
        throw EConvertError(SDateEncodeError);
    return result;
}

bool TryEncodeTime(int hour, int min, int sec, int msec, TDateTime& result) {
    // Each field must lie within its clock range, so 24:00 and a 60th second are refused.
    if (hour < 0 || hour >= 24 || min < 0 || min >= 60 || sec < 0 || sec >= 60 || msec < 0 ||
        msec >= 1000)
        return false;
    // 12:00 gives 43200000 over the milliseconds of a day, 0.5. The hour is widened to 64 bits
    // before multiplying.
    result = double(qint64(hour) * 3600000 + min * 60000 + sec * 1000 + msec) / MSecsPerDay;
    return true;
}

TDateTime EncodeTime(int hour, int min, int sec, int msec) {
    TDateTime result;
    if (!TryEncodeTime(hour, min, sec, msec, result))
        throw EConvertError(STimeEncodeError);
    return result;
}

// If either part throws EConvertError, the whole call throws. For a negative date the time is
// subtracted: 1899-12-29 06:00 is -1 - 0.25 = -1.25.
TDateTime EncodeDateTime(int year, int month, int day, int hour, int min, int sec, int msec) {
    const TDateTime date = EncodeDate(year, month, day);
    const TDateTime time = EncodeTime(hour, min, sec, msec);
    // Before the epoch the fraction still counts forward from midnight.
    return date >= 0 ? date + time : date - time;
}

namespace {

// Whole milliseconds of the value rounded half to even, split into the day
// number (counted from 0001-01-01 as day 1) and the time of day.
struct TTimeStamp {
    // The day number, 693594 for 1899-12-30.
    qint64 date;
    // Milliseconds since midnight, 0 to 86399999, never negative.
    qint64 time;
};

TTimeStamp DateTimeToTimeStamp(TDateTime value) {
    // Far outside the calendar there is nothing to decode.
    if (!(std::fabs(value) < 1e9))
        return {0, 0};
    // Rounding to whole milliseconds comes before the split, so 23:59:59.9996 becomes the next
    // day's 00:00:00.000 rather than a thousandth millisecond.
    const qint64 ms = qint64(std::nearbyint(value * MSecsPerDay));
    return {DateDelta + ms / MSecsPerDayInt, (ms < 0 ? -ms : ms) % MSecsPerDayInt};
}

} // namespace

void DecodeDate(TDateTime value, int& year, int& month, int& day) {
    // Every field is zero when the value cannot be decoded, so month 0 marks an undecodable date,
    // as AppendDateTime checks.
    year = month = day = 0;
    // -693593 is 0001-01-01; this bound and the check on ts.date below leave earlier values
    // undecoded.
    if (!std::isfinite(value) || value < -693594.0 || value > MaxDateTime + 1)
        return;
    const TTimeStamp ts = DateTimeToTimeStamp(value);
    if (ts.date <= 0)
        return;
    // Day 1 is 0001-01-01, so QDate counts date - 1 days on from it.
    const QDate d = QDate(1, 1, 1).addDays(ts.date - 1);
    // A value beyond 9999-12-31 reaches year 10000 here and is refused.
    if (d.year() < 1 || d.year() > 9999)
        return;
    year = d.year();
    month = d.month();
    day = d.day();
}

// Works for any finite value through the time stamp: 0.75 gives 64800000 ms, 18:00:00.000. Values
// of magnitude 1e9 or more decode as midnight.
void DecodeTime(TDateTime value, int& hour, int& min, int& sec, int& msec) {
    hour = min = sec = msec = 0;
    if (!std::isfinite(value))
        return;
    qint64 t = DateTimeToTimeStamp(value).time;
    hour = int(t / 3600000);
    t %= 3600000;
    min = int(t / 60000);
    t %= 60000;
    sec = int(t / 1000);
    msec = int(t % 1000);
}

void DecodeDateTime(TDateTime value, int& year, int& month, int& day, int& hour, int& min, int& sec,
                    int& msec) {
    DecodeDate(value, year, month, day);
    DecodeTime(value, hour, min, sec, msec);
}

// Day 693594 (1899-12-30) leaves 693594 mod 7 = 6 and gives 7, Saturday, so 1 is Sunday and 7 is
// Saturday, the order of the day-name lists. A value of magnitude 1e9 or more gives day 0 and so
// 1.
int DayOfWeek(TDateTime value) {
    return int(DateTimeToTimeStamp(value).date % 7) + 1;
}

namespace {
TClockFunction& Clock() {
    // Empty until SetClock is called; an empty clock makes Now read the system time.
    static TClockFunction clock;
    return clock;
}

// Raised to make every thread read the time zone again.
std::atomic<int> ZoneGeneration{0};

// The local offset from UTC at a second, with the zone read again first (the
// user may have changed it).
long ReadZoneOffset(std::time_t second) {
    // tzset makes the C library read the zone setting again; tm_gmtoff is the offset in seconds
    // east of UTC. If localtime_r fails, the offset is taken as 0.
    tzset();
    std::tm local{};
    if (!localtime_r(&second, &local))
        return 0;
    return local.tm_gmtoff;
}

// The local time of an instant, in milliseconds from the epoch. Converting
// through the C library makes it read the zone file at each call, which an
// event recorded per key cannot afford: the offset is read once a minute, and
// every second around a change of offset (daylight saving time).
qint64 LocalMSecs(qint64 utcMSecs) {
    struct TZoneOffset {
        qint64 From = 0;
        qint64 Until = 0;
        qint64 OffsetMSecs = 0;
        int Generation = -1;
    };
    // Each thread keeps its own window, so no lock is taken.
    thread_local TZoneOffset zone;
    const int generation = ZoneGeneration.load(std::memory_order_relaxed);
    // The cached offset is reused while utcMSecs stays inside [From, Until) and SetClock has not
    // raised the generation since.
    if (zone.Generation != generation || utcMSecs < zone.From || utcMSecs >= zone.Until) {
        const std::time_t second =
            std::time_t(utcMSecs >= 0 ? utcMSecs / 1000 : -((999 - utcMSecs) / 1000));
        const long offset = ReadZoneOffset(second);
        // If the offset is the same a minute later, the window lasts a minute; otherwise a change
        // is near, and the window lasts one second.
        const bool steady = ReadZoneOffset(second + 60) == offset;
        zone.From = qint64(second) * 1000;
        zone.Until = zone.From + (steady ? 60000 : 1000);
        zone.OffsetMSecs = qint64(offset) * 1000;
        zone.Generation = generation;
    }
    return utcMSecs + zone.OffsetMSecs;
}
} // namespace

void SetClock(TClockFunction clock) {
    Clock() = std::move(clock);
    // Raising the generation makes every thread's LocalMSecs read the zone again on its next call,
    // also when the clock is being cleared.
    ZoneGeneration.fetch_add(1, std::memory_order_relaxed);
}

TDateTime Now() {
    if (Clock())
        return Clock()();
    const qint64 local = LocalMSecs(QDateTime::currentMSecsSinceEpoch());
    constexpr qint64 day = 86400000;
    // Floor division to days: a local value of -1 gives days -1 and msecs 86399999, that is
    // 1969-12-31 23:59:59.999.
    const qint64 days = local >= 0 ? local / day : -((day - 1 - local) / day);
    const qint64 msecs = local - days * day;
    const QDate d = QDate(1970, 1, 1).addDays(days);
    return EncodeDate(d.year(), d.month(), d.day()) +
           EncodeTime(int(msecs / 3600000), int(msecs / 60000 % 60), int(msecs / 1000 % 60),
                      int(msecs % 1000));
}

TDateTime Date() {
    // floor drops the time of day from Now's value.
    return std::floor(Now());
}

TDateTime Time() {
    int hour, min, sec, msec;
    // Decoding and encoding again keeps only the time of day, rounded to whole milliseconds.
    DecodeTime(Now(), hour, min, sec, msec);
    return EncodeTime(hour, min, sec, msec);
}

// ---------------------------------------------------------------------------
// Format settings

namespace {

// The day lists start on Sunday, matching DayOfWeek's 1.
QStringList EnglishNames(bool months, bool longNames) {
    if (months)
        return longNames ? QStringList{"January",   "February", "March",    "April",
                                       "May",       "June",     "July",     "August",
                                       "September", "October",  "November", "December"}
                         : QStringList{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    return longNames ? QStringList{"Sunday",   "Monday", "Tuesday", "Wednesday",
                                   "Thursday", "Friday", "Saturday"}
                     : QStringList{"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
}

// A Qt date pattern in the designed notation: months are "m", years always
// four digits, the separator written as "/" (it follows DateSeparator).
QString DatePatternFromQt(const QString& qt, QChar separator) {
    // Works on runs of one letter: "dd.MM.yy" with separator '.' becomes "dd/mm/yyyy", the
    // two-digit year widened. Runs of M or d longer than four are cut to four.
    QString result;
    for (int i = 0; i < qt.size();) {
        const QChar c = qt[i];
        int n = 1;
        while (i + n < qt.size() && qt[i + n] == c)
            ++n;
        // Quoted Qt text becomes double-quoted literal text, which FormatDateTime copies as
        // written.
        if (c == '\'') {
            const int end = qt.indexOf('\'', i + 1);
            const int stop = end < 0 ? qt.size() : end + 1;
            result += '"' + qt.mid(i + 1, stop - i - 2) + '"';
            i = stop;
            continue;
        }
        if (c == 'y')
            result += "yyyy";
        else if (c == 'M')
            result += QString(qMin(n, 4), 'm');
        else if (c == 'd')
            result += QString(qMin(n, 4), 'd');
        else if (c == separator)
            result += QString(n, '/');
        else
            result += QString(n, c);
        i += n;
    }
    return result;
}

// Finds the first character outside quotes that is not a letter, a blank or a comma: '-' for
// "yyyy-MM-dd", '.' for "d. MMMM yyyy". Finding none gives fallback.
QChar FirstSeparator(const QString& pattern, QChar fallback) {
    bool quoted = false;
    for (const QChar c : pattern) {
        if (c == '\'')
            quoted = !quoted;
        else if (!quoted && !c.isLetter() && !c.isSpace() && c != ',')
            return c;
    }
    return fallback;
}

} // namespace

// Fixed values for text that must read the same on every machine, as the INI float routines use
// them. The currency string is U+00A4, the generic currency sign.
TFormatSettings TFormatSettings::Invariant() {
    TFormatSettings fs;
    fs.DecimalSeparator = '.';
    fs.ThousandSeparator = ',';
    fs.DateSeparator = '/';
    fs.TimeSeparator = ':';
    fs.ListSeparator = ',';
    fs.ShortDateFormat = "mm/dd/yyyy";
    fs.LongDateFormat = "dddd, dd mmmm yyyy";
    fs.ShortTimeFormat = "hh:nn";
    fs.LongTimeFormat = "hh:nn:ss";
    fs.TimeAMString = "AM";
    fs.TimePMString = "PM";
    fs.CurrencyString = QString(QChar(0x00A4));
    fs.CurrencyFormat = 0;
    fs.NegCurrFormat = 0;
    fs.CurrencyDecimals = 2;
    fs.ShortMonthNames = EnglishNames(true, false);
    fs.LongMonthNames = EnglishNames(true, true);
    fs.ShortDayNames = EnglishNames(false, false);
    fs.LongDayNames = EnglishNames(false, true);
    // ScanDate places two-digit years from 50 years before the current year to 49 years after it.
    fs.TwoDigitYearCenturyWindow = 50;
    return fs;
}

TFormatSettings TFormatSettings::FromSystem() {
    const QLocale loc = QLocale::system();
    TFormatSettings fs;
    const QString dp = loc.decimalPoint();
    const QString gs = loc.groupSeparator();
    // Only the first character of each locale string is used; an empty string falls back to '.' or
    // ','.
    fs.DecimalSeparator = dp.isEmpty() ? QChar('.') : dp[0];
    fs.ThousandSeparator = gs.isEmpty() ? QChar(',') : gs[0];
    // A ',' decimal separator would clash with ',' between list items, so ';' is used then.
    fs.ListSeparator = fs.DecimalSeparator == ',' ? QChar(';') : QChar(',');

    // Direction marks (as in Arabic patterns) are not part of the date.
    auto plain = [](QString pattern) {
        pattern.removeIf([](QChar c) { return c.category() == QChar::Other_Format; });
        return pattern;
    };
    const QString shortDate = plain(loc.dateFormat(QLocale::ShortFormat));
    // The null fallback marks a short date without any separator.
    fs.DateSeparator = FirstSeparator(shortDate, QChar());
    if (fs.DateSeparator.isNull() || shortDate.contains("MMM")) {
        // A locale without a numeric short date (the C locale): the program's
        // own order, which its date masks (99/99/9999) are written for.
        fs.DateSeparator = '/';
        fs.ShortDateFormat = "dd/mm/yyyy";
    } else {
        // For "dd.MM.yy" this gives "dd/mm/yyyy", with DateSeparator '.'.
        fs.ShortDateFormat = DatePatternFromQt(shortDate, fs.DateSeparator);
    }
    // With a null separator no character is turned into "/", so the long date keeps its
    // punctuation as written.
    fs.LongDateFormat = DatePatternFromQt(plain(loc.dateFormat(QLocale::LongFormat)), QChar());

    // Times are always shown on the 24-hour clock.
    const QString shortTime = loc.timeFormat(QLocale::ShortFormat);
    fs.TimeSeparator = FirstSeparator(shortTime, ':');
    // Only whether the locale pads hours is kept; minutes are always "nn", and any am/pm part is
    // dropped.
    const QString hour = shortTime.contains("hh", Qt::CaseInsensitive) ? "hh" : "h";
    fs.ShortTimeFormat = hour + ":nn";
    fs.LongTimeFormat = hour + ":nn:ss";
    // The AM and PM strings are kept for the "ampm" specifier and for reading times.
    if (!loc.amText().isEmpty())
        fs.TimeAMString = loc.amText();
    if (!loc.pmText().isEmpty())
        fs.TimePMString = loc.pmText();

    fs.CurrencyString = loc.currencySymbol(QLocale::CurrencySymbol);
    // Formats 1 as currency to see where the symbol stands. "$1.00" has it first with no blank,
    // giving CurrencyFormat 0 and NegCurrFormat 1 ("-$1.00"). "1,00 €" has it after a blank,
    // giving 3 and 8 ("-1,00 €").
    const QString sample = loc.toCurrencyString(1.0);
    if (!fs.CurrencyString.isEmpty()) {
        const int at = sample.indexOf(fs.CurrencyString);
        const bool before = at == 0;
        const bool spaced = before ? sample.mid(fs.CurrencyString.size(), 1).trimmed().isEmpty()
                                   : at > 0 && sample.mid(at - 1, 1).trimmed().isEmpty();
        // A symbol not found in the sample counts as following the number without a blank, giving
        // 1 and 5.
        fs.CurrencyFormat = before ? (spaced ? 2 : 0) : (spaced ? 3 : 1);
        fs.NegCurrFormat = before ? (spaced ? 9 : 1) : (spaced ? 8 : 5);
    }
    // Two decimals, whatever the locale's currency uses.
    fs.CurrencyDecimals = 2;

    for (int m = 1; m <= 12; ++m) {
        fs.ShortMonthNames << loc.monthName(m, QLocale::ShortFormat);
        fs.LongMonthNames << loc.monthName(m, QLocale::LongFormat);
    }
    for (int d = 0; d < 7; ++d) {
        const int qtDay = d == 0 ? 7 : d; // Qt counts Monday as 1
        fs.ShortDayNames << loc.dayName(qtDay, QLocale::ShortFormat);
        fs.LongDayNames << loc.dayName(qtDay, QLocale::LongFormat);
    }
    return fs;
}

// A function-local static, initialised once, under the C++ guarantee for such statics, on the
// first call from any thread.
TFormatSettings& FormatSettings() {
    // Filled on first use; replaced in place, so references stay valid.
    static TFormatSettings settings = TFormatSettings::FromSystem();
    return settings;
}

void SetFormatSettings(const TFormatSettings& settings) {
    // Assigns into the shared object, so references taken from FormatSettings() see the new
    // values.
    FormatSettings() = settings;
}

// ---------------------------------------------------------------------------
// Text

QString Trim(const QString& s) {
    // Every character up to U+0020 counts as blank, control characters included; Unicode spaces
    // such as U+00A0 are kept. All-blank text gives an empty string.
    int first = 0;
    int last = s.size() - 1;
    while (first <= last && s[first].unicode() <= ' ')
        ++first;
    while (last >= first && s[last].unicode() <= ' ')
        --last;
    return s.mid(first, last - first + 1);
}

QString TrimLeft(const QString& s) {
    int first = 0;
    while (first < s.size() && s[first].unicode() <= ' ')
        ++first;
    return s.mid(first);
}

QString TrimRight(const QString& s) {
    int last = s.size() - 1;
    while (last >= 0 && s[last].unicode() <= ' ')
        --last;
    return s.left(last + 1);
}

// 1-based: Pos("b", "abc", 1) is 2. A miss, an empty sub or an offset outside 1..size gives 0,
// since indexOf's -1 plus 1 is 0.
int Pos(const QString& sub, const QString& s, int offset) {
    if (sub.isEmpty() || offset < 1 || offset > s.size())
        return 0;
    return s.indexOf(sub, offset - 1) + 1;
}

// 1-based. An index below 1 moves to 1, and a count past the end is cut: Copy("abcdef", 0, 3) is
// "abc", Copy("abc", 4, 1) is empty.
QString Copy(const QString& s, int index, int count) {
    if (index < 1)
        index = 1;
    if (count <= 0 || index > s.size())
        return QString();
    return s.mid(index - 1, count);
}

bool SameText(const QString& a, const QString& b) {
    return CompareText(a, b) == 0;
}

// Folds ASCII letters only, then compares UTF-16 units; only the sign of the result carries
// meaning. "a" and "A" match, "ä" and "Ä" do not.
int CompareText(const QString& a, const QString& b) {
    return UpperCase(a).compare(UpperCase(b));
}

// Ordinal and case-sensitive.
int CompareStr(const QString& a, const QString& b) {
    return a.compare(b);
}

// Folds ASCII letters only; AnsiUpperCase folds all of Unicode through Qt.
QString UpperCase(const QString& s) {
    QString result = s;
    for (QChar& c : result)
        if (c >= 'a' && c <= 'z')
            c = QChar(c.unicode() - 32);
    return result;
}

QString LowerCase(const QString& s) {
    QString result = s;
    for (QChar& c : result)
        if (c >= 'A' && c <= 'Z')
            c = QChar(c.unicode() + 32);
    return result;
}

QString AnsiUpperCase(const QString& s) {
    return s.toUpper();
}

QString AnsiLowerCase(const QString& s) {
    return s.toLower();
}

// Returns the longest prefix whose UTF-8 form fits in bytes: "aé€" in 4 bytes gives "aé" (1 + 2
// bytes; the € would need 3 more). A surrogate pair counts 4 and is never split; a lone high
// surrogate at the end counts 3. Zero or fewer bytes give empty text.
QString CutToUtf8Bytes(const QString& text, int bytes) {
    int used = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        const bool pair = text[i].isHighSurrogate() && i + 1 < text.size();
        const int size = pair ? 4
                              : (text[i].unicode() < 0x80    ? 1
                                 : text[i].unicode() < 0x800 ? 2
                                                             : 3);
        if (used + size > bytes)
            break;
        used += size;
        i += pair ? 2 : 1;
    }
    return text.left(i);
}

QString StringOfChar(QChar ch, int count) {
    // A zero or negative count gives empty text.
    return count > 0 ? QString(count, ch) : QString();
}

QString StringReplace(const QString& s, const QString& oldPattern, const QString& newPattern,
                      bool replaceAll, bool ignoreCase) {
    // An empty pattern would match everywhere, so the text comes back unchanged.
    if (oldPattern.isEmpty())
        return s;
    const Qt::CaseSensitivity cs = ignoreCase ? Qt::CaseInsensitive : Qt::CaseSensitive;
    if (replaceAll)
        return QString(s).replace(oldPattern, newPattern, cs);
    // Without replaceAll only the first occurrence is replaced.
    const int at = s.indexOf(oldPattern, 0, cs);
    if (at < 0)
        return s;
    return s.left(at) + newPattern + s.mid(at + oldPattern.size());
}

QString QuotedStr(const QString& s) {
    // it's becomes 'it''s'.
    return AnsiQuotedStr(s, '\'');
}

QString AnsiQuotedStr(const QString& s, QChar quote) {
    QString result = quote;
    for (const QChar c : s) {
        result += c;
        if (c == quote)
            result += c;
    }
    result += quote;
    return result;
}

// Undoes AnsiQuotedStr: "'a''b'" gives "a'b". Text that does not start with quote, or whose
// closing quote is not its last character ("'ab'c", "'ab"), comes back unchanged.
QString AnsiDequotedStr(const QString& s, QChar quote) {
    if (s.isEmpty() || s[0] != quote)
        return s;
    QString result;
    int i = 1;
    for (; i < s.size(); ++i) {
        if (s[i] == quote) {
            if (i + 1 < s.size() && s[i + 1] == quote) {
                result += quote;
                ++i;
            } else {
                break;
            }
        } else {
            result += s[i];
        }
    }
    // Only a properly closed quote at the very end counts as quoted text.
    if (i != s.size() - 1)
        return s;
    return result;
}

QString IntToHex(qint64 value, int digits) {
    // Negative values show their 64-bit two's complement: IntToHex(-1, 4) is "FFFFFFFFFFFFFFFF",
    // since digits only pads and never cuts.
    QString result = QString::number(quint64(value), 16).toUpper();
    if (result.size() < digits)
        result.prepend(QString(digits - result.size(), '0'));
    return result;
}

// ---------------------------------------------------------------------------
// Decimal digits: the common ground of every number-to-text routine.

namespace {

// value = 0.d1d2d3... * 10^exponent; no leading or trailing zero digits; an
// empty digit string is zero.
struct TDecimal {
    // Kept for zero too, so -0.0 has negative set and empty digits.
    bool negative = false;
    std::string digits;
    // The power of ten applied to 0.d1d2...: 123.45 is digits "12345" with exponent 3.
    int exponent = 0;

    bool IsZero() const { return digits.empty(); }
};

// Leading zeros move the exponent: "0012" with exponent 4 (12) becomes "12" with exponent 2.
// Trailing zeros lie after the point in this form and go without changing the exponent. Zero is
// left with exponent 0.
void StripZeros(TDecimal& d) {
    while (!d.digits.empty() && d.digits.back() == '0')
        d.digits.pop_back();
    size_t lead = 0;
    while (lead < d.digits.size() && d.digits[lead] == '0')
        ++lead;
    if (lead) {
        d.digits.erase(0, lead);
        d.exponent -= int(lead);
    }
    if (d.digits.empty())
        d.exponent = 0;
}

// The shortest decimal that reads back as the same double, so that 1.005
// rounds as the 1.005 the user typed, not as its binary neighbour.
TDecimal ShortestDecimal(double value) {
    TDecimal d;
    d.negative = std::signbit(value);
    // to_chars without a precision writes the shortest form that reads back the same: 1.005 gives
    // "1.005e+00".
    char buf[64];
    const auto res =
        std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific);
    const std::string text(buf, res.ptr);
    const size_t e = text.find('e');
    for (size_t i = 0; i < e; ++i)
        if (text[i] != '.')
            d.digits += text[i];
    // The +1 turns d.ddd x 10^e into 0.dddd x 10^(e+1): "1.005e+00" becomes digits "1005" with
    // exponent 1.
    d.exponent = std::stoi(text.substr(e + 1)) + 1;
    // Zero comes out as "0e+00" and is stripped to empty digits.
    StripZeros(d);
    return d;
}

TDecimal DecimalFromInt(qint64 value, int scale) {
    TDecimal d;
    d.negative = value < 0;
    // Negating in unsigned arithmetic also covers the most negative qint64.
    const quint64 magnitude = value < 0 ? quint64(0) - quint64(value) : quint64(value);
    d.digits = std::to_string(magnitude);
    // The value is value / 10^scale: 12345 with scale 4 gives "12345" with exponent 1, that is
    // 1.2345.
    d.exponent = int(d.digits.size()) - scale;
    StripZeros(d);
    return d;
}

// Keeps count significant digits, rounding half away from zero.
void RoundSignificant(TDecimal& d, int count) {
    // 123.45 ("12345", exponent 3) kept to 4 digits looks at '5' and gives "1235", that is 123.5.
    // Only the first dropped digit decides, which is half away from zero on an exact decimal.
    if (d.IsZero() || int(d.digits.size()) <= count)
        return;
    // A count below zero means the whole value lies below the rounding position, so it becomes
    // zero.
    if (count < 0) {
        d.digits.clear();
        d.exponent = 0;
        return;
    }
    const bool up = d.digits[count] >= '5';
    d.digits.resize(count);
    if (up) {
        int i = count - 1;
        // Carries through nines: 9.99 kept to 2 digits leaves "00" with the carry out, and the
        // leading 1 with a raised exponent makes 10.
        while (i >= 0 && d.digits[i] == '9') {
            d.digits[i] = '0';
            --i;
        }
        if (i >= 0) {
            ++d.digits[i];
        } else {
            d.digits.insert(d.digits.begin(), '1');
            ++d.exponent;
        }
    }
    // Drops the zeros that a carry left behind, keeping the form canonical.
    StripZeros(d);
}

// Rounds to the given number of decimals, half away from zero.
void RoundDecimals(TDecimal& d, int decimals) {
    // The digits to keep are those before the point plus decimals. 0.00123 ("123", exponent -2) to
    // 4 decimals keeps 2 digits, giving 0.0012; 0.00005 to 4 decimals keeps 0, looks at '5' and
    // becomes 0.0001.
    RoundSignificant(d, d.exponent + decimals);
}

// Digits of the integer part ("" for zero).
std::string IntegerDigits(const TDecimal& d) {
    if (d.exponent <= 0)
        return std::string();
    std::string result = d.digits.substr(0, size_t(d.exponent));
    // Pads when the exponent passes the digits: "12" with exponent 4 gives "1200".
    result.resize(size_t(d.exponent), '0');
    return result;
}

// The first count digits after the decimal point.
std::string FractionDigits(const TDecimal& d, int count) {
    std::string result;
    for (int i = 0; i < count; ++i) {
        const int at = d.exponent + i;
        // Positions before the first digit or after the last give '0': 0.012 ("12", exponent -1)
        // to 3 places gives "012".
        result += at >= 0 && at < int(d.digits.size()) ? d.digits[size_t(at)] : '0';
    }
    return result;
}

QString GroupThousands(const std::string& intDigits, QChar separator) {
    QString result;
    const int n = int(intDigits.size());
    for (int i = 0; i < n; ++i) {
        result += QChar(intDigits[size_t(i)]);
        const int left = n - 1 - i;
        // A separator follows each digit that has a multiple of three digits after it: "1234567"
        // gives "1,234,567". A null separator writes none.
        if (left > 0 && left % 3 == 0 && !separator.isNull())
            result += separator;
    }
    return result;
}

QString SpecialFloat(double value) {
    // Called only for non-finite values.
    if (std::isnan(value))
        return "NAN";
    return value < 0 ? "-INF" : "INF";
}

QString ExponentText(int exponent, int minDigits, bool plusSign) {
    // '+' appears only on request: (5, 3, true) gives "+005", (-5, 0, false) gives "-5".
    QString result = exponent < 0 ? "-" : (plusSign ? "+" : "");
    QString digits = QString::number(std::abs(exponent));
    if (digits.size() < minDigits)
        digits.prepend(QString(minDigits - digits.size(), '0'));
    return result + digits;
}

// "d.dddE+xx" with exactly precision digits.
QString ScientificText(const TDecimal& d, int precision, int expDigits, bool plusSign,
                       bool keepZeros, const TFormatSettings& fs) {
    std::string digits = d.digits;
    // ffExponent pads to precision so the digit count is fixed; ffGeneral passes false and shows
    // only the digits left after rounding.
    if (keepZeros)
        digits.resize(size_t(precision), '0');
    if (digits.empty())
        digits = "0";
    QString result = QChar(digits[0]);
    if (digits.size() > 1) {
        result += fs.DecimalSeparator;
        result += QString::fromLatin1(digits.c_str() + 1);
    }
    result += 'E';
    // The shown exponent is one less because TDecimal keeps the 0.d form: 1234.5 kept to 4 digits
    // with three exponent digits shows "1.235E+003".
    result += ExponentText(d.IsZero() ? 0 : d.exponent - 1, expDigits, plusSign);
    return result;
}

QString FixedText(const TDecimal& d, int decimals, bool thousands, const TFormatSettings& fs) {
    const std::string intDigits = IntegerDigits(d);
    // A value below 1 writes its integer part as "0".
    QString result = intDigits.empty()
                         ? QString("0")
                         : GroupThousands(intDigits, thousands ? fs.ThousandSeparator : QChar());
    if (decimals > 0)
        result += fs.DecimalSeparator + QString::fromLatin1(FractionDigits(d, decimals).c_str());
    return result;
}

QString CurrencyText(const QString& number, bool negative, const TFormatSettings& fs) {
    const QString& c = fs.CurrencyString;
    if (!negative) {
        // CurrencyFormat 0 to 2 place the symbol: 0 gives "$1.00", 1 "1.00$", 2 "$ 1.00". Any
        // other value takes the last layout, "1.00 $".
        switch (fs.CurrencyFormat) {
        case 0:
            return c + number;
        case 1:
            return number + c;
        case 2:
            return c + ' ' + number;
        default:
            return number + ' ' + c;
        }
    }
    // NegCurrFormat picks one of sixteen layouts, with values past 15 taking the last: 0 gives
    // "($1.00)", 1 "-$1.00", 8 "-1.00 $", 15 "(1.00 $)".
    switch (fs.NegCurrFormat) {
    case 0:
        return '(' + c + number + ')';
    case 1:
        return '-' + c + number;
    case 2:
        return c + '-' + number;
    case 3:
        return c + number + '-';
    case 4:
        return '(' + number + c + ')';
    case 5:
        return '-' + number + c;
    case 6:
        return number + '-' + c;
    case 7:
        return number + c + '-';
    case 8:
        return '-' + number + ' ' + c;
    case 9:
        return '-' + c + ' ' + number;
    case 10:
        return number + ' ' + c + '-';
    case 11:
        return c + ' ' + number + '-';
    case 12:
        return c + ' ' + '-' + number;
    case 13:
        return number + '-' + ' ' + c;
    case 14:
        return '(' + c + ' ' + number + ')';
    default:
        return '(' + number + ' ' + c + ')';
    }
}

// The float formats over a decimal; precision counts significant digits.
QString DecimalToStrF(TDecimal d, TFloatFormat format, int precision, int digits,
                      const TFormatSettings& fs) {
    precision = qBound(1, precision, 19); // 19 digits hold every Currency
    switch (format) {
    case TFloatFormat::ffGeneral: {
        // Rounding comes first, so the switch to scientific form sees the rounded exponent. Zero,
        // negative zero included, shows as "0".
        RoundSignificant(d, precision);
        if (d.IsZero())
            return "0";
        const QString sign = d.negative ? "-" : "";
        // More integer digits than precision, or a value below 0.0001, goes scientific. With
        // precision 15 and no exponent digits required, 1e15 gives "1E15", 0.0001 stays "0.0001",
        // and 0.00001 gives "1E-5".
        if (d.exponent > precision || d.exponent < -3)
            return sign + ScientificText(d, precision, qBound(0, digits, 4), false, false, fs);
        // All digits past the integer part, since rounding left no trailing zeros.
        const std::string frac = d.digits.size() > size_t(std::max(d.exponent, 0))
                                     ? FractionDigits(d, int(d.digits.size()) - d.exponent)
                                     : std::string();
        return sign + FixedText(d, 0, false, fs) +
               (frac.empty() ? QString() : fs.DecimalSeparator + QString::fromLatin1(frac.c_str()));
    }
    case TFloatFormat::ffExponent: {
        RoundSignificant(d, precision);
        // A value rounded to zero shows no minus.
        const QString sign = d.negative && !d.IsZero() ? "-" : "";
        return sign + ScientificText(d, precision, qBound(0, digits, 4), true, true, fs);
    }
    case TFloatFormat::ffFixed:
    case TFloatFormat::ffNumber:
    case TFloatFormat::ffCurrency: {
        digits = qBound(0, digits, 18);
        // Too many integer digits for the fixed form switch to exponent form with three exponent
        // digits; currency never switches.
        if (d.exponent > precision && format != TFloatFormat::ffCurrency)
            return DecimalToStrF(d, TFloatFormat::ffExponent, precision, 3, fs);
        // Rounds to whichever is fewer, precision significant digits or digits decimals. The
        // double 2.675 lies just below 2.675 in binary, but its shortest digits "2675" round to
        // "268", so two decimals give "2.68".
        RoundSignificant(d, std::min(precision, d.exponent + digits));
        const bool negative = d.negative && !d.IsZero();
        // Thousand separators for ffNumber and ffCurrency only.
        const QString number = FixedText(d, digits, format != TFloatFormat::ffFixed, fs);
        if (format == TFloatFormat::ffCurrency)
            return CurrencyText(number, negative, fs);
        return negative ? '-' + number : number;
    }
    }
    return QString();
}

} // namespace

// ---------------------------------------------------------------------------
// Numbers

namespace {

// NaN fails both comparisons and so raises EInvalidOp as well.
qint64 CheckedInt64(double integral) {
    // -2^63 is exact as a double; 2^63 is the first value out of range.
    if (!(integral >= -9223372036854775808.0 && integral < 9223372036854775808.0))
        throw EInvalidOp("Invalid floating point operation");
    return qint64(integral);
}

} // namespace

qint64 Round(double value) {
    // Round(2.5) is 2 and Round(3.5) is 4.
    return CheckedInt64(std::nearbyint(value)); // the default rounding mode is half to even
}

qint64 Trunc(double value) {
    // Toward zero: Trunc(-2.7) is -2.
    return CheckedInt64(std::trunc(value));
}

double Frac(double value) {
    // Keeps the sign: Frac(-2.75) is -0.75.
    return value - std::trunc(value);
}

double Int(double value) {
    // Returns a double, so values beyond the qint64 range pass here, unlike in Trunc.
    return std::trunc(value);
}

QString IntToStr(qint64 value) {
    return QString::number(value);
}

namespace {

// Integer text as the designed Val reads it: leading blanks, a sign, "$", "x"
// or "0x" for hexadecimal (which may fill all bits), nothing after the digits.
bool ParseInteger(const QString& s, qint64 minValue, qint64 maxValue, quint64 hexMask,
                  qint64& result) {
    // Only spaces are skipped, not tabs, and no trailing blank is accepted.
    int i = 0;
    const int n = s.size();
    while (i < n && s[i] == ' ')
        ++i;
    bool negative = false;
    // The sign comes before the hexadecimal prefix: "-$10" is -16.
    if (i < n && (s[i] == '-' || s[i] == '+')) {
        negative = s[i] == '-';
        ++i;
    }
    bool hex = false;
    if (i < n && (s[i] == '$' || s[i] == 'x' || s[i] == 'X')) {
        hex = true;
        ++i;
    } else if (i + 1 < n && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
        hex = true;
        i += 2;
    }
    // Nothing left after the sign and prefix fails, as in "", "-" and "$".
    if (i >= n)
        return false;
    quint64 value = 0;
    const quint64 limit =
        hex ? hexMask : (negative ? quint64(-(minValue + 1)) + 1 : quint64(maxValue));
    for (; i < n; ++i) {
        const ushort c = s[i].unicode();
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (hex && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (hex && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return false;
        const quint64 base = hex ? 16 : 10;
        // Refuses the digit when value * base + digit would pass the limit, before anything can
        // overflow.
        if (value > (limit - quint64(digit)) / base)
            return false;
        value = value * base + quint64(digit);
    }
    if (hex) {
        // A full-width hexadecimal value wraps into the negative range.
        qint64 v = hexMask == ~quint64(0) ? qint64(value) : qint64(qint32(quint32(value)));
        // For an int, "$FFFFFFFF" is -1 and "-$FFFFFFFF" is 1.
        result = negative ? -v : v;
        // Negating the most negative value would overflow, so "-$80000000" fails for an int.
        return !(negative && v == minValue);
    }
    // Unsigned negation lets a magnitude of 2^63 give the most negative qint64.
    result = negative ? qint64(quint64(0) - value) : qint64(value);
    return true;
}

} // namespace

bool TryStrToInt64(const QString& s, qint64& value) {
    return ParseInteger(s, std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max(),
                        ~quint64(0), value);
}

bool TryStrToInt(const QString& s, int& value) {
    qint64 v;
    if (!ParseInteger(s, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(),
                      0xFFFFFFFFu, v))
        return false;
    // ParseInteger's bounds keep v within int.
    value = int(v);
    return true;
}

qint64 StrToInt64(const QString& s) {
    qint64 v;
    if (!TryStrToInt64(s, v))
        ConvertError(SInvalidInteger, s);
    return v;
}

int StrToInt(const QString& s) {
    int v;
    if (!TryStrToInt(s, v))
        ConvertError(SInvalidInteger, s);
    return v;
}

int StrToIntDef(const QString& s, int def) {
    // Any text that TryStrToInt refuses, empty text included, gives def.
    int v;
    return TryStrToInt(s, v) ? v : def;
}

qint64 StrToInt64Def(const QString& s, qint64 def) {
    qint64 v;
    return TryStrToInt64(s, v) ? v : def;
}

namespace {

// Number text: blanks around, a sign, digits with one decimal separator, an
// optional exponent. No thousand separators. Gives the decimal digits.
bool ParseDecimalText(const QString& text, QChar decimalSeparator, std::string& plain) {
    // Builds the number in C notation with '.', whatever separator was read: " -1,5e3 " with ','
    // gives "-1.5e3".
    const QString s = Trim(text);
    plain.clear();
    int i = 0;
    const int n = s.size();
    if (i < n && (s[i] == '-' || s[i] == '+'))
        plain += char(s[i++].unicode());
    int digits = 0;
    // isDigit also accepts non-ASCII digits; the bound keeps only '0' to '9'.
    while (i < n && s[i].isDigit() && s[i].unicode() < 128) {
        plain += char(s[i++].unicode());
        ++digits;
    }
    if (i < n && s[i] == decimalSeparator) {
        plain += '.';
        ++i;
        while (i < n && s[i].unicode() >= '0' && s[i].unicode() <= '9') {
            plain += char(s[i++].unicode());
            ++digits;
        }
    }
    // At least one digit somewhere: ".5" and "5." read, "." and "" do not.
    if (digits == 0)
        return false;
    if (i < n && (s[i] == 'e' || s[i] == 'E')) {
        plain += 'e';
        ++i;
        if (i < n && (s[i] == '-' || s[i] == '+'))
            plain += char(s[i++].unicode());
        int expDigits = 0;
        while (i < n && s[i].unicode() >= '0' && s[i].unicode() <= '9') {
            plain += char(s[i++].unicode());
            ++expDigits;
        }
        // An "e" needs digits, so "1e" and "1e+" fail.
        if (expDigits == 0)
            return false;
    }
    // Any text left over, a thousand separator included, fails the whole parse.
    return i == n;
}

} // namespace

bool TryStrToFloat(const QString& s, double& value, const TFormatSettings& fs) {
    std::string plain;
    if (!ParseDecimalText(s, fs.DecimalSeparator, plain))
        return false;
    const char* first = plain.c_str();
    // from_chars does not take a leading '+'.
    if (*first == '+')
        ++first;
    double v = 0;
    const auto res = std::from_chars(first, plain.c_str() + plain.size(), v);
    // Out-of-range text such as "1e400" fails. value is left untouched on every failure.
    if (res.ec != std::errc() || res.ptr != plain.c_str() + plain.size() || !std::isfinite(v))
        return false;
    value = v;
    return true;
}

bool TryStrToFloat(const QString& s, double& value) {
    // Reads with the process-wide settings, so the decimal separator follows the locale.
    return TryStrToFloat(s, value, FormatSettings());
}

double StrToFloat(const QString& s, const TFormatSettings& fs) {
    double v;
    if (!TryStrToFloat(s, v, fs))
        ConvertError(SInvalidFloat, s);
    return v;
}

double StrToFloat(const QString& s) {
    return StrToFloat(s, FormatSettings());
}

double StrToFloatDef(const QString& s, double def) {
    double v;
    return TryStrToFloat(s, v) ? v : def;
}

QString FloatToStrF(double value, TFloatFormat format, int precision, int digits,
                    const TFormatSettings& fs) {
    // NaN and infinities give "NAN", "INF" or "-INF" whatever the format.
    if (!std::isfinite(value))
        return SpecialFloat(value);
    return DecimalToStrF(ShortestDecimal(value), format, precision, digits, fs);
}

QString FloatToStrF(double value, TFloatFormat format, int precision, int digits) {
    return FloatToStrF(value, format, precision, digits, FormatSettings());
}

QString FloatToStr(double value, const TFormatSettings& fs) {
    // 15 significant digits: 0.1 + 0.2, whose shortest form is 0.30000000000000004, rounds to
    // "0.3".
    return FloatToStrF(value, TFloatFormat::ffGeneral, 15, 0, fs);
}

QString FloatToStr(double value) {
    return FloatToStr(value, FormatSettings());
}

// ---------------------------------------------------------------------------
// FormatFloat

namespace {

// One section of a FormatFloat pattern, with its placeholders counted.
struct TFloatPattern {
    QString text;
    int intCount = 0;      // digit placeholders before the decimal point
    int firstIntZero = -1; // index among them of the first '0'
    int fracCount = 0;     // digit placeholders after the decimal point
    int lastFracZero = -1; // index among them of the last '0'
    // Any ',' before an exponent switches thousand separators on.
    bool thousands = false;
    // Set by "E+" or "E-"; placeholders after it are exponent digits and are not counted.
    bool scientific = false;

    int Decimals() const { return fracCount; }
    // A section without placeholders ("neg") shows its literals and no number.
    bool HasDigits() const { return intCount + fracCount > 0 || scientific; }
};

// A lone E is literal text; only "E+", "E-", "e+" or "e-" start an exponent.
bool IsExponentAt(const QString& s, int i) {
    return (s[i] == 'E' || s[i] == 'e') && i + 1 < s.size() && (s[i + 1] == '+' || s[i + 1] == '-');
}

// For "#,##0.00" this counts four integer placeholders with the first '0' at index 3, two fraction
// placeholders with the last '0' at index 1, and thousands on. Quoted text is skipped.
TFloatPattern ScanPattern(const QString& text) {
    TFloatPattern p;
    p.text = text;
    bool afterPoint = false;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == '"' || c == '\'') {
            const int end = text.indexOf(c, i + 1);
            i = end < 0 ? text.size() : end;
        } else if (c == '0' || c == '#') {
            if (afterPoint) {
                if (c == '0')
                    p.lastFracZero = p.fracCount;
                ++p.fracCount;
            } else {
                if (c == '0' && p.firstIntZero < 0)
                    p.firstIntZero = p.intCount;
                ++p.intCount;
            }
        } else if (c == '.') {
            afterPoint = true;
        } else if (c == ',') {
            p.thousands = true;
        } else if (IsExponentAt(text, i)) {
            p.scientific = true;
            break;
        }
    }
    return p;
}

// A ';' inside quotes stays in its section, and the quote characters stay in the text for
// ApplyPattern to strip. "0;(0);'zero'" gives three sections.
QStringList SplitSections(const QString& format) {
    QStringList sections;
    QString current;
    QChar quote;
    for (const QChar c : format) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == ';') {
            sections << current;
            current.clear();
            continue;
        }
        current += c;
    }
    sections << current;
    return sections;
}

QString ApplyPattern(const TFloatPattern& p, TDecimal d, const TFormatSettings& fs) {
    std::string intDigits;
    std::string fracDigits;
    int exponent = 0;
    // Digits from the first integer '0' on must show: "#,##0" needs one digit, "000" needs three.
    const int requiredInt = p.firstIntZero >= 0 ? p.intCount - p.firstIntZero : 0;
    // Fraction digits up to the last '0' must show; the others are dropped when zero.
    const int requiredFrac = p.lastFracZero + 1;
    if (p.scientific) {
        // Scientific form keeps one digit per placeholder: "0.00E+00" with 1234.5 keeps "123" with
        // exponent 4 - 1 = 3, giving "1.23E+03".
        const int significant = std::max(p.intCount + p.fracCount, 1);
        RoundSignificant(d, significant);
        if (!d.IsZero())
            exponent = d.exponent - p.intCount;
        std::string all = d.digits;
        all.resize(size_t(significant), '0');
        if (d.IsZero()) {
            intDigits = std::string(size_t(requiredInt), '0');
        } else {
            intDigits = all.substr(0, size_t(p.intCount));
        }
        fracDigits = all.substr(size_t(std::min<int>(p.intCount, int(all.size()))));
        fracDigits.resize(size_t(p.fracCount), '0');
    } else {
        // Fixed form rounds to as many decimals as the pattern has fraction placeholders.
        RoundDecimals(d, p.fracCount);
        intDigits = IntegerDigits(d);
        fracDigits = FractionDigits(d, p.fracCount);
    }
    while (int(fracDigits.size()) > requiredFrac && fracDigits.back() == '0')
        fracDigits.pop_back();
    if (int(intDigits.size()) < requiredInt)
        intDigits.insert(0, size_t(requiredInt - int(intDigits.size())), '0');

    // Thousand separators are written in fixed form only.
    const QChar thousandSep = p.thousands && !p.scientific ? fs.ThousandSeparator : QChar();
    const int intLen = int(intDigits.size());
    int nextDigit = 0; // index into intDigits of the next digit to write
    // Writes count digits, each followed by a separator where a multiple of three digits remains
    // after it.
    auto emitIntDigit = [&](QString& out, int count) {
        for (int k = 0; k < count && nextDigit < intLen; ++k, ++nextDigit) {
            out += QChar(intDigits[size_t(nextDigit)]);
            const int left = intLen - 1 - nextDigit;
            if (left > 0 && left % 3 == 0 && !thousandSep.isNull())
                out += thousandSep;
        }
    };

    QString out;
    const QString& text = p.text;
    if (!p.HasDigits())
        nextDigit = intLen; // nothing of the number is written
    int intIndex = 0;
    int fracIndex = 0;
    bool afterPoint = false;
    bool intDone = false;
    auto finishInt = [&]() {
        if (!intDone) {
            emitIntDigit(out, intLen - nextDigit);
            intDone = true;
        }
    };
    // For "#,##0.0#" and 1234.5 this writes "1,234.5": each integer placeholder takes its digit,
    // with the separator after "1"; the point is written because "5" remains; and the last '#' has
    // no digit left.
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == '"' || c == '\'') {
            const int end = text.indexOf(c, i + 1);
            const int stop = end < 0 ? text.size() : end;
            out += text.mid(i + 1, stop - i - 1);
            i = stop;
        } else if ((c == '0' || c == '#') && !afterPoint) {
            // Digits align on the right; the first placeholder takes every digit the
            // pattern has no room for.
            const int end = intLen - p.intCount + intIndex + 1;
            // 123456 through "0" gives end 6, so the single placeholder writes all six digits.
            if (end > nextDigit)
                emitIntDigit(out, end - nextDigit);
            ++intIndex;
            if (intIndex == p.intCount)
                finishInt();
        } else if ((c == '0' || c == '#') && afterPoint) {
            if (fracIndex < int(fracDigits.size()))
                out += QChar(fracDigits[size_t(fracIndex)]);
            ++fracIndex;
        } else if (c == '.') {
            // Only the first point counts; later ones are ignored.
            if (!afterPoint) {
                // A pattern without integer placeholders writes the integer digits here: 12.5
                // through ".00" gives "12.50".
                finishInt();
                afterPoint = true;
                // With no fraction digits left the point is left out too: 3 through "0.##" gives
                // "3".
                if (!fracDigits.empty())
                    out += fs.DecimalSeparator;
            }
        } else if (c == ',') {
            // only switches thousand separators on
        } else if (IsExponentAt(text, i)) {
            // Integer digits go out before the exponent. The '0' placeholders after the sign set
            // the minimum exponent digits, at most four; the '#' ones add none.
            finishInt();
            out += c;
            const bool plus = text[i + 1] == '+';
            ++i;
            int zeros = 0;
            while (i + 1 < text.size() && (text[i + 1] == '0' || text[i + 1] == '#')) {
                if (text[i + 1] == '0')
                    ++zeros;
                ++i;
            }
            out += ExponentText(exponent, std::min(zeros, 4), plus);
            afterPoint = true;
            // Later placeholders find no fraction digits left and write nothing.
            fracIndex = p.fracCount;
        } else {
            // Any other character, such as a blank or a bracket, is copied as written.
            out += c;
        }
    }
    finishInt();
    return out;
}

} // namespace

QString FormatFloat(const QString& format, double value, const TFormatSettings& fs) {
    if (!std::isfinite(value))
        return SpecialFloat(value);
    if (format.isEmpty())
        return FloatToStrF(value, TFloatFormat::ffGeneral, 15, 0, fs);
    const QStringList sections = SplitSections(format);
    const TDecimal d = ShortestDecimal(value);
    auto has = [&](int i) { return sections.size() > i && !sections[i].isEmpty(); };

    int index = 0;
    // Zero takes the third section when present, and a negative value the second; otherwise the
    // first serves.
    if (d.IsZero())
        index = has(2) ? 2 : 0;
    else if (d.negative)
        index = has(1) ? 1 : 0;
    // An empty first section stands for the general format (";(0)").
    auto general = [&](double v) { return FloatToStrF(v, TFloatFormat::ffGeneral, 15, 0, fs); };
    if (!has(index))
        return general(value);
    TFloatPattern p = ScanPattern(sections[index]);
    // A fixed pattern does not show 19 or more integer digits, so such values go to general text.
    if (!p.scientific && d.exponent > 18)
        return general(value);

    // A value that rounds to zero is shown by the zero section, without a sign.
    TDecimal rounded = d;
    if (p.scientific)
        RoundSignificant(rounded, std::max(p.intCount + p.fracCount, 1));
    else
        RoundDecimals(rounded, p.Decimals());
    if (rounded.IsZero() && index != 2) {
        if (has(2))
            return ApplyPattern(ScanPattern(sections[2]), TDecimal(), fs);
        // A negative value that rounds to zero, where only a negative section is given, shows the
        // general "0".
        if (index == 1 && !has(0))
            return general(0);
        // FormatFloat("0.00", -0.001) has no zero section, so the first section prints zero as
        // "0.00", without the minus.
        return ApplyPattern(index == 1 ? ScanPattern(sections[0]) : p, TDecimal(), fs);
    }
    QString result = ApplyPattern(p, d, fs);
    // The first section shows magnitudes, so a negative value gets a '-' there, while a negative
    // section writes its own signs: "#,##0.00;(#,##0.00)" shows -1234.5 as "(1,234.50)".
    if (d.negative && index == 0 && p.HasDigits())
        result.prepend('-');
    return result;
}

QString FormatFloat(const QString& format, double value) {
    return FormatFloat(format, value, FormatSettings());
}

// ---------------------------------------------------------------------------
// Currency

Currency DoubleToCurr(double value) {
    // Rounds the shortest decimal to four places, half away from zero, and reads the digits as the
    // scaled integer: 1.23456 gives 12346.
    TDecimal d = ShortestDecimal(value);
    RoundDecimals(d, 4);
    std::string digits = IntegerDigits(d) + FractionDigits(d, 4);
    qint64 result = 0;
    for (char c : digits)
        result = result * 10 + (c - '0');
    return d.negative ? -result : result;
}

double CurrToDouble(Currency value) {
    // 12346 gives 1.2346, as the nearest double.
    return double(value) / 10000.0;
}

QString CurrToStr(Currency value) {
    // General form with all 19 digits, so nothing is rounded and trailing zeros go: 12340 gives
    // "1.234".
    return DecimalToStrF(DecimalFromInt(value, 4), TFloatFormat::ffGeneral, 19, 0,
                         FormatSettings());
}

QString CurrToStrF(Currency value, TFloatFormat format, int digits) {
    return DecimalToStrF(DecimalFromInt(value, 4), format, 19, digits, FormatSettings());
}

// Parses the digits as text rather than through a double, so "0.00005" rounds to 1 (0.0001)
// without any binary error.
bool TryStrToCurr(const QString& s, Currency& value) {
    std::string plain;
    if (!ParseDecimalText(s, FormatSettings().DecimalSeparator, plain))
        return false;
    // Exact decimal reading: digits and an exponent, rounded to four decimals.
    TDecimal d;
    size_t i = 0;
    if (plain[i] == '-' || plain[i] == '+')
        d.negative = plain[i++] == '-';
    int pointAt = -1;
    int count = 0;
    for (; i < plain.size() && plain[i] != 'e'; ++i) {
        if (plain[i] == '.') {
            pointAt = count;
            continue;
        }
        d.digits += plain[i];
        ++count;
    }
    // The exponent starts as the count of digits before the point: "12.5e1" gives "125" with
    // exponent 2, then 3, that is 125.
    d.exponent = pointAt < 0 ? count : pointAt;
    if (i < plain.size()) {
        const int e = std::atoi(plain.c_str() + i + 1);
        // A bound on the exponent keeps the digit strings built below short.
        if (std::abs(e) > 40)
            return false;
        d.exponent += e;
    }
    StripZeros(d);
    RoundDecimals(d, 4);
    const std::string digits = IntegerDigits(d) + FractionDigits(d, 4);
    // More than 19 digits cannot fit a qint64.
    if (digits.size() > 19)
        return false;
    quint64 magnitude = 0;
    for (char c : digits) {
        // The magnitude must not pass qint64's maximum.
        if (magnitude > (quint64(std::numeric_limits<qint64>::max()) - quint64(c - '0')) / 10)
            return false;
        magnitude = magnitude * 10 + quint64(c - '0');
    }
    value = d.negative ? -qint64(magnitude) : qint64(magnitude);
    return true;
}

Currency StrToCurr(const QString& s) {
    Currency v;
    if (!TryStrToCurr(s, v))
        ConvertError(SInvalidFloat, s);
    return v;
}

// ---------------------------------------------------------------------------
// Booleans

bool TryStrToBool(const QString& s, bool& value) {
    const QString t = Trim(s);
    // Only "True" and "False" in any ASCII case after trimming; otherwise any number, with nonzero
    // meaning true: "0.0" is false, "-1" true.
    if (SameText(t, "True")) {
        value = true;
        return true;
    }
    if (SameText(t, "False")) {
        value = false;
        return true;
    }
    double d;
    if (TryStrToFloat(s, d)) {
        value = d != 0;
        return true;
    }
    return false;
}

bool StrToBool(const QString& s) {
    bool v;
    if (!TryStrToBool(s, v))
        ConvertError(SInvalidBoolean, s);
    return v;
}

bool StrToBoolDef(const QString& s, bool def) {
    bool v;
    return TryStrToBool(s, v) ? v : def;
}

QString BoolToStr(bool value, bool useBoolStrs) {
    if (useBoolStrs)
        return value ? "True" : "False";
    // True is written as -1.
    return value ? "-1" : "0";
}

// ---------------------------------------------------------------------------
// FormatDateTime

namespace {

const QStringList& NamesOr(const QStringList& names, int count, bool months, bool longNames) {
    static const QStringList fallback[2][2] = {
        {EnglishNames(false, false), EnglishNames(false, true)},
        {EnglishNames(true, false), EnglishNames(true, true)}};
    // A list of the wrong length falls back to English, so indexing by month - 1 or day - 1 stays
    // in range.
    return names.size() == count ? names : fallback[months ? 1 : 0][longNames ? 1 : 0];
}

QString Padded(int value, int width) {
    QString s = QString::number(value);
    if (s.size() < width)
        s.prepend(QString(width - s.size(), '0'));
    return s;
}

struct TDecoded {
    // dow runs from 1 (Sunday) to 7.
    int year, month, day, hour, min, sec, msec, dow;
};

void AppendDateTime(QString& out, const QString& format, const TDecoded& t,
                    const TFormatSettings& fs, int level) {
    // Nested formats ("c", "ddddd", "t") go at most three levels deep, so a settings format that
    // names itself still ends.
    if (level >= 3)
        return;
    const int n = format.size();
    // The last letter token: an "m" right after an hour token reads as minutes, so "hh:mm" shows
    // minutes while "dd/mm" shows the month.
    QChar lastToken = ' ';
    int i = 0;
    auto countOf = [&](QChar c) {
        int count = 1;
        while (i + count < n && format[i + count].toUpper() == c.toUpper())
            ++count;
        return count;
    };
    auto startsWithCI = [&](int at, const char* what) {
        const int len = int(std::strlen(what));
        return at + len <= n &&
               format.mid(at, len).compare(QLatin1String(what), Qt::CaseInsensitive) == 0;
    };
    while (i < n) {
        const QChar c = format[i];
        // Only ASCII letters fold, matching the token letters.
        QChar token = (c >= 'a' && c <= 'z') ? QChar(c.unicode() - 32) : c;
        if (token >= 'A' && token <= 'Z') {
            if (token == 'M' && lastToken == 'H')
                token = 'N';
            lastToken = token;
        }
        switch (token.unicode()) {
        case 'Y': {
            const int count = countOf(c);
            // One or two y show the last two digits, 2024 as "24"; three or more show all four.
            out += count <= 2 ? Padded(t.year % 100, 2) : Padded(t.year, 4);
            i += count;
            break;
        }
        case 'M': {
            const int count = countOf(c);
            // m and mm give the number, mmm the short name, and longer runs the long name; names
            // are skipped for month 0, an undecodable date.
            if (count == 1)
                out += QString::number(t.month);
            else if (count == 2)
                out += Padded(t.month, 2);
            else if (t.month >= 1)
                out += count == 3 ? NamesOr(fs.ShortMonthNames, 12, true, false)[t.month - 1]
                                  : NamesOr(fs.LongMonthNames, 12, true, true)[t.month - 1];
            i += count;
            break;
        }
        case 'D': {
            const int count = countOf(c);
            // d and dd give the number, ddd and dddd the day names, ddddd the short date format,
            // and longer runs the long date format.
            if (count == 1)
                out += QString::number(t.day);
            else if (count == 2)
                out += Padded(t.day, 2);
            else if (count == 3)
                out += NamesOr(fs.ShortDayNames, 7, false, false)[t.dow - 1];
            else if (count == 4)
                out += NamesOr(fs.LongDayNames, 7, false, true)[t.dow - 1];
            else if (count == 5)
                AppendDateTime(out, fs.ShortDateFormat, t, fs, level + 1);
            else
                AppendDateTime(out, fs.LongDateFormat, t, fs, level + 1);
            i += count;
            break;
        }
        case 'H': {
            const int count = countOf(c);
            // The 12-hour clock when an am/pm specifier follows before the next hour.
            bool twelve = false;
            bool quoted = false;
            for (int j = i + count; j < n; ++j) {
                const QChar pc = format[j];
                if (pc == '\'' || pc == '"') {
                    quoted = !quoted;
                } else if (!quoted && (pc == 'a' || pc == 'A')) {
                    twelve = startsWithCI(j, "am/pm") || startsWithCI(j, "a/p") ||
                             startsWithCI(j, "ampm");
                    break;
                } else if (!quoted && (pc == 'h' || pc == 'H')) {
                    break;
                }
            }
            int hour = t.hour;
            if (twelve) {
                hour %= 12;
                if (hour == 0)
                    hour = 12;
            }
            out += count == 1 ? QString::number(hour) : Padded(hour, 2);
            i += count;
            break;
        }
        case 'N': {
            const int count = countOf(c);
            out += count == 1 ? QString::number(t.min) : Padded(t.min, 2);
            i += count;
            break;
        }
        case 'S': {
            const int count = countOf(c);
            out += count == 1 ? QString::number(t.sec) : Padded(t.sec, 2);
            i += count;
            break;
        }
        case 'Z': {
            const int count = countOf(c);
            // z or zz give the number unpadded; zzz and longer give three digits.
            out += count < 3 ? QString::number(t.msec) : Padded(t.msec, 3);
            i += count;
            break;
        }
        case 'T': {
            const int count = countOf(c);
            // t is the short time format; tt or longer is the long one.
            AppendDateTime(out, count == 1 ? fs.ShortTimeFormat : fs.LongTimeFormat, t, fs,
                           level + 1);
            i += count;
            break;
        }
        case 'C': {
            const int count = countOf(c);
            AppendDateTime(out, fs.ShortDateFormat, t, fs, level + 1);
            // The time is added only when it is not midnight, so a whole date shows as the date
            // alone.
            if (t.hour != 0 || t.min != 0 || t.sec != 0 || t.msec != 0) {
                out += ' ';
                AppendDateTime(out, fs.LongTimeFormat, t, fs, level + 1);
            }
            i += count;
            break;
        }
        case 'A': {
            const bool pm = t.hour >= 12;
            if (startsWithCI(i, "am/pm")) {
                // The written case is kept: "am/pm" yields "am" or "pm", "AM/PM" yields "AM" or
                // "PM", and "a/p" yields one letter.
                out += format.mid(pm ? i + 3 : i, 2);
                i += 5;
            } else if (startsWithCI(i, "a/p")) {
                out += format.mid(pm ? i + 2 : i, 1);
                i += 3;
            } else if (startsWithCI(i, "ampm")) {
                // ampm uses the settings strings instead.
                out += pm ? fs.TimePMString : fs.TimeAMString;
                i += 4;
            } else {
                out += c;
                ++i;
            }
            break;
        }
        case '/':
            // '/' and ':' stand for the settings separators, so "dd/mm/yyyy" shows dots when
            // DateSeparator is '.'.
            out += fs.DateSeparator;
            ++i;
            break;
        case ':':
            out += fs.TimeSeparator;
            ++i;
            break;
        case '"':
        case '\'': {
            // Quoted text is copied without its quotes; an unclosed quote runs to the end.
            const int end = format.indexOf(c, i + 1);
            const int stop = end < 0 ? n : end;
            out += format.mid(i + 1, stop - i - 1);
            i = stop + 1;
            break;
        }
        default:
            out += c;
            ++i;
            break;
        }
    }
}

} // namespace

QString FormatDateTime(const QString& format, TDateTime value, const TFormatSettings& fs) {
    TDecoded t;
    DecodeDateTime(value, t.year, t.month, t.day, t.hour, t.min, t.sec, t.msec);
    t.dow = DayOfWeek(value);
    // Dates before 0001-01-01 give a day outside 1..7; clamping keeps the name lookups in range.
    if (t.dow < 1 || t.dow > 7)
        t.dow = 1;
    QString out;
    // An empty format means "c".
    AppendDateTime(out, format.isEmpty() ? QString("c") : format, t, fs, 0);
    return out;
}

QString FormatDateTime(const QString& format, TDateTime value) {
    return FormatDateTime(format, value, FormatSettings());
}

QString DateToStr(TDateTime value) {
    return FormatDateTime("ddddd", value);
}

QString TimeToStr(TDateTime value) {
    return FormatDateTime("tt", value);
}

QString DateTimeToStr(TDateTime value) {
    return FormatDateTime("c", value);
}

// ---------------------------------------------------------------------------
// Date and time text

namespace {

class TScanner {
public:
    // Keeps a reference to the text, so the scanner must not outlive it; each Try function scans
    // the string it was passed.
    explicit TScanner(const QString& s) : FText(s) {}

    bool AtEnd() {
        SkipBlanks();
        return FPos >= FText.size();
    }
    void SkipBlanks() {
        // Only ' ' is a blank here, not tabs.
        while (FPos < FText.size() && FText[FPos] == ' ')
            ++FPos;
    }
    // Up to four digits, as the designed scanner reads them.
    bool Number(int& value, int& digits) {
        SkipBlanks();
        const int start = FPos;
        value = 0;
        // Reading stops once the value reaches 1000, so "12345" yields 1234 and leaves "5" for the
        // caller to reject.
        while (FPos < FText.size() && FText[FPos] >= '0' && FText[FPos] <= '9' && value < 1000)
            value = value * 10 + (FText[FPos++].unicode() - '0');
        digits = FPos - start;
        return digits > 0;
    }
    bool Char(QChar c) {
        SkipBlanks();
        if (FPos < FText.size() && FText[FPos] == c) {
            ++FPos;
            return true;
        }
        return false;
    }
    bool Text(const QString& what) {
        SkipBlanks();
        // Case-insensitive. An empty string never matches, so an empty AM string from the settings
        // is skipped.
        if (what.isEmpty() || FText.mid(FPos, what.size()).compare(what, Qt::CaseInsensitive))
            return false;
        FPos += what.size();
        return true;
    }
    int Position() const { return FPos; }
    void SetPosition(int pos) { FPos = pos; }

private:
    const QString& FText;
    int FPos = 0;
};

enum class TDateOrder { MDY, DMY, YMD };

// The first Y, M or D in the format decides: "dd/mm/yyyy" is DMY, "yyyy-mm-dd" is YMD, and a
// format with none of them gives MDY.
TDateOrder DateOrder(const QString& format) {
    for (const QChar c : format) {
        const QChar u = c.toUpper();
        if (u == 'Y')
            return TDateOrder::YMD;
        if (u == 'M')
            return TDateOrder::MDY;
        if (u == 'D')
            return TDateOrder::DMY;
    }
    return TDateOrder::MDY;
}

bool ScanDate(TScanner& sc, TDateTime& value, const TFormatSettings& fs) {
    int n[3] = {0, 0, 0};
    int digits[3] = {0, 0, 0};
    // Two numbers joined by DateSeparator are needed; a third, after another separator, is the
    // year.
    if (!sc.Number(n[0], digits[0]) || !sc.Char(fs.DateSeparator) || !sc.Number(n[1], digits[1]))
        return false;
    const bool withYear = sc.Char(fs.DateSeparator);
    if (withYear) {
        if (!sc.Number(n[2], digits[2]))
            return false;
        sc.Char(fs.DateSeparator); // "2024. 03. 05." ends with the separator
    }
    int currentYear, currentMonth, currentDay;
    // The current date from Now, an installed clock included, supplies a missing year and the base
    // of the century window.
    DecodeDate(Date(), currentYear, currentMonth, currentDay);

    // Positions of year, month and day in the input.
    int yi = 2, mi = 0, di = 1;
    // Under DMY, "5/3" is 5 March of the current year; under YMD without a year, the two numbers
    // are month and day.
    switch (DateOrder(fs.ShortDateFormat)) {
    case TDateOrder::MDY:
        break;
    case TDateOrder::DMY:
        mi = 1, di = 0;
        break;
    case TDateOrder::YMD:
        // Without a year the two numbers are month and day.
        if (withYear)
            yi = 0, mi = 1, di = 2;
        break;
    }
    int year = n[yi];
    if (!withYear) {
        year = currentYear;
    } else if (year <= 99 && digits[yi] <= 2) {
        const int centuryBase = currentYear - fs.TwoDigitYearCenturyWindow;
        year += centuryBase / 100 * 100;
        if (fs.TwoDigitYearCenturyWindow > 0 && year < centuryBase)
            year += 100;
    }
    // Impossible dates such as 31/02 fail here.
    return TryEncodeDate(year, n[mi], n[di], value);
}

bool ScanTime(TScanner& sc, TDateTime& value, const TFormatSettings& fs) {
    int baseHour = -1;
    // A marker may come before the time or after it, matched as the settings string or as plain
    // "AM" or "PM".
    if (sc.Text(fs.TimeAMString) || sc.Text("AM"))
        baseHour = 0;
    else if (sc.Text(fs.TimePMString) || sc.Text("PM"))
        baseHour = 12;
    int hour, min = 0, sec = 0, msec = 0, digits;
    if (!sc.Number(hour, digits))
        return false;
    if (sc.Char(fs.TimeSeparator)) {
        if (!sc.Number(min, digits))
            return false;
        if (sc.Char(fs.TimeSeparator)) {
            if (!sc.Number(sec, digits))
                return false;
            // Milliseconds are read as a count, so "12:00:00.5" is 5 ms, and any value over 999
            // fails.
            if (sc.Char(fs.DecimalSeparator) && !sc.Number(msec, digits))
                return false;
        }
    }
    if (baseHour < 0) {
        if (sc.Text(fs.TimeAMString) || sc.Text("AM"))
            baseHour = 0;
        else if (sc.Text(fs.TimePMString) || sc.Text("PM"))
            baseHour = 12;
    }
    if (baseHour >= 0) {
        // With a marker the hour must be 1 to 12. 12 AM is 0 and 12 PM is 12, so "12:30 AM" is
        // 00:30 and "1 PM" is 13:00.
        if (hour == 0 || hour > 12)
            return false;
        if (hour == 12)
            hour = 0;
        hour += baseHour;
    }
    return TryEncodeTime(hour, min, sec, msec, value);
}

} // namespace

bool TryStrToDate(const QString& s, TDateTime& value, const TFormatSettings& fs) {
    TScanner sc(s);
    TDateTime v;
    // The whole text must be a date, trailing blanks allowed; value changes only on success.
    if (!ScanDate(sc, v, fs) || !sc.AtEnd())
        return false;
    value = v;
    return true;
}

bool TryStrToDate(const QString& s, TDateTime& value) {
    return TryStrToDate(s, value, FormatSettings());
}

TDateTime StrToDate(const QString& s) {
    TDateTime v;
    if (!TryStrToDate(s, v))
        ConvertError(SInvalidDate, s);
    return v;
}

TDateTime StrToDateDef(const QString& s, TDateTime def) {
    TDateTime v;
    return TryStrToDate(s, v) ? v : def;
}

bool TryStrToTime(const QString& s, TDateTime& value, const TFormatSettings& fs) {
    TScanner sc(s);
    TDateTime v;
    if (!ScanTime(sc, v, fs) || !sc.AtEnd())
        return false;
    value = v;
    return true;
}

bool TryStrToTime(const QString& s, TDateTime& value) {
    return TryStrToTime(s, value, FormatSettings());
}

TDateTime StrToTime(const QString& s) {
    TDateTime v;
    if (!TryStrToTime(s, v))
        ConvertError(SInvalidTime, s);
    return v;
}

TDateTime StrToTimeDef(const QString& s, TDateTime def) {
    TDateTime v;
    return TryStrToTime(s, v) ? v : def;
}

bool TryStrToDateTime(const QString& s, TDateTime& value, const TFormatSettings& fs) {
    TScanner sc(s);
    TDateTime date, time = 0;
    // A date may be followed by a time; otherwise the whole text is tried again, on a fresh scan,
    // as a time alone. "05/03/2024 14:30" under DMY gives 5 March plus 14:30. A negative date has
    // the time taken off, as in EncodeDateTime.
    if (ScanDate(sc, date, fs) && (sc.AtEnd() || (ScanTime(sc, time, fs) && sc.AtEnd()))) {
        value = date >= 0 ? date + time : date - time;
        return true;
    }
    return TryStrToTime(s, value, fs);
}

bool TryStrToDateTime(const QString& s, TDateTime& value) {
    return TryStrToDateTime(s, value, FormatSettings());
}

TDateTime StrToDateTime(const QString& s) {
    TDateTime v;
    if (!TryStrToDateTime(s, v))
        ConvertError(SInvalidDateTime, s);
    return v;
}

TDateTime StrToDateTimeDef(const QString& s, TDateTime def) {
    TDateTime v;
    return TryStrToDateTime(s, v) ? v : def;
}

// ---------------------------------------------------------------------------
// Format

namespace {

// Reads "%[index:][-][width][.prec]type" for each specifier, with "%%" giving a percent sign. Bad
// specifiers and wrong argument kinds raise EConvertError quoting at most 127 characters of the
// format.
QString FormatImpl(const QString& format, const TVarRec* args, int argCount,
                   const TFormatSettings& fs) {
    auto invalid = [&]() -> EConvertError {
        return EConvertError(QString::fromLatin1(SInvalidFormat).arg(format.left(127)));
    };
    auto missing = [&]() -> EConvertError {
        return EConvertError(QString::fromLatin1(SArgumentMissing).arg(format.left(127)));
    };
    QString out;
    int argIndex = 0;
    const int n = format.size();
    int i = 0;
    auto nextArg = [&]() -> const TVarRec& {
        if (argIndex >= argCount)
            throw missing();
        return args[argIndex++];
    };
    // A number, or "*" taken from the arguments; -1 when absent.
    auto readNumber = [&]() -> int {
        if (i < n && format[i] == '*') {
            ++i;
            const TVarRec& a = nextArg();
            if (a.kind() != TVarRec::Kind::Integer && a.kind() != TVarRec::Kind::Int64)
                throw invalid();
            // A '*' takes an Integer or Int64 argument; negative values become 0.
            return int(std::clamp<qint64>(a.asInt64(), 0, std::numeric_limits<int>::max()));
        }
        if (i >= n || format[i] < '0' || format[i] > '9')
            return -1;
        qint64 v = 0;
        while (i < n && format[i] >= '0' && format[i] <= '9') {
            // Long digit runs stop at 2^30, so the int never overflows.
            v = std::min<qint64>(v * 10 + (format[i].unicode() - '0'), 1 << 30);
            ++i;
        }
        return int(v);
    };
    while (i < n) {
        const QChar c = format[i++];
        if (c != '%') {
            out += c;
            continue;
        }
        if (i >= n)
            throw invalid();
        if (format[i] == '%') {
            out += '%';
            ++i;
            continue;
        }
        bool left = false;
        int width = -1;
        int prec = -1;
        // A leading '-' cannot start an index, so it goes straight to the width.
        if (format[i] != '-') {
            const int num = readNumber();
            if (i < n && format[i] == ':') {
                ++i;
                // The index sets where the arguments continue: Format("%1:s %0:s", {"a", "b"})
                // gives "b a". "%:" alone restarts at 0.
                argIndex = num < 0 ? 0 : num;
            } else {
                width = num;
            }
        }
        // After an index the '-' and the width may still follow, as in "%0:-10s".
        if (width < 0) {
            if (i < n && format[i] == '-') {
                left = true;
                ++i;
            }
            width = readNumber();
        }
        if (i < n && format[i] == '.') {
            ++i;
            prec = readNumber();
            // A point without a number means precision 0.
            if (prec < 0)
                prec = 0;
        }
        if (i >= n)
            throw invalid();
        const QChar type = QChar(format[i++]).toUpper();
        const TVarRec& arg = nextArg();
        using K = TVarRec::Kind;
        const bool isInt = arg.kind() == K::Integer || arg.kind() == K::Int64;
        const bool isUInt = arg.kind() == K::UInt64;
        const bool isFloat = arg.kind() == K::Extended || arg.kind() == K::CurrencyValue;
        QString text;
        switch (type.unicode()) {
        case 'D':
        case 'U':
        case 'X': {
            // D, U and X take integers only.
            if (!isInt && !isUInt)
                throw invalid();
            bool negative = false;
            quint64 magnitude;
            if (isUInt) {
                magnitude = arg.asUInt64();
            } else if (type == 'D') {
                negative = arg.asInt64() < 0;
                magnitude = negative ? quint64(0) - quint64(arg.asInt64()) : quint64(arg.asInt64());
            } else if (arg.kind() == K::Integer) {
                // Format("%x", {-1}) with an Integer gives "FFFFFFFF"; with an Int64 it gives
                // sixteen F.
                magnitude = quint32(qint32(arg.asInt64())); // a 32-bit value as unsigned
            } else {
                magnitude = quint64(arg.asInt64());
            }
            text =
                type == 'X' ? QString::number(magnitude, 16).toUpper() : QString::number(magnitude);
            // Precision pads the digits with zeros inside the sign: "%.4d" of -5 gives "-0005".
            if (prec > text.size())
                text.prepend(QString(prec - text.size(), '0'));
            if (negative)
                text.prepend('-');
            break;
        }
        case 'E':
        case 'F':
        case 'G':
        case 'N':
        case 'M': {
            if (!isFloat)
                throw invalid();
            // A Currency is read exactly at four decimals, a double through its shortest decimal.
            const TDecimal d = arg.kind() == K::CurrencyValue ? DecimalFromInt(arg.asInt64(), 4)
                                                              : ShortestDecimal(arg.asDouble());
            if (arg.kind() == K::Extended && !std::isfinite(arg.asDouble())) {
                text = SpecialFloat(arg.asDouble());
                break;
            }
            // E takes prec significant digits (15 by default) and three exponent digits, so "%.3e"
            // of 1234.5 gives "1.23E+003". F and N take prec decimals (2 by default), G takes 15
            // significant digits when prec is missing or 0, and M takes CurrencyDecimals by
            // default.
            if (type == 'E')
                text = DecimalToStrF(d, TFloatFormat::ffExponent, prec < 0 ? 15 : prec, 3, fs);
            else if (type == 'F')
                text = DecimalToStrF(d, TFloatFormat::ffFixed, 18, prec < 0 ? 2 : prec, fs);
            else if (type == 'G')
                text = DecimalToStrF(d, TFloatFormat::ffGeneral, prec <= 0 ? 15 : prec, 0, fs);
            else if (type == 'N')
                text = DecimalToStrF(d, TFloatFormat::ffNumber, 18, prec < 0 ? 2 : prec, fs);
            else
                text = DecimalToStrF(d, TFloatFormat::ffCurrency, 19,
                                     prec < 0 ? fs.CurrencyDecimals : prec, fs);
            break;
        }
        case 'P':
            if (arg.kind() != K::Pointer)
                throw invalid();
            // Hex digits padded to twice the pointer size, 16 on 64-bit builds.
            text = QString::number(arg.asUInt64(), 16)
                       .toUpper()
                       .rightJustified(int(sizeof(void*) * 2), '0');
            break;
        case 'S':
            if (arg.kind() != K::String && arg.kind() != K::Char)
                throw invalid();
            text = arg.asString();
            // A precision cuts the string to that many characters.
            if (prec >= 0 && prec < text.size())
                text.truncate(prec);
            break;
        default:
            throw invalid();
        }
        // Width pads with blanks, on the right when '-' was given, and never cuts.
        if (width > text.size())
            text = left ? text.leftJustified(width, ' ') : text.rightJustified(width, ' ');
        out += text;
    }
    return out;
}

} // namespace

QString Format(const QString& format, std::initializer_list<TVarRec> args,
               const TFormatSettings& fs) {
    return FormatImpl(format, args.begin(), int(args.size()), fs);
}

QString Format(const QString& format, std::initializer_list<TVarRec> args) {
    return FormatImpl(format, args.begin(), int(args.size()), FormatSettings());
}

QString Format(const QString& format, const std::vector<TVarRec>& args, const TFormatSettings& fs) {
    return FormatImpl(format, args.data(), int(args.size()), fs);
}

QString Format(const QString& format, const std::vector<TVarRec>& args) {
    return FormatImpl(format, args.data(), int(args.size()), FormatSettings());
}
