/*
 * Tests the runtime helpers for dates and times kept as day counts, text functions, integer, float
 * and currency conversions, Format, FormatFloat, FloatToStrF and FormatDateTime, date and time
 * parsing, format settings and the exception classes. Every conversion reads the global format
 * settings, and Now, Date and Time read an injectable clock. So the fixture installs fixed
 * settings and a fixed clock in SetUp and restores both in TearDown. ConvertErrorOf turns a thrown
 * EConvertError into its message so the tables can check the exact wording. The SystemClock tests
 * change the process time zone through TZoneScope and compare Now() with Qt's local time.
 */
#include "platform/rtl/SysUtils.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QThread>

#include <cmath>
#include <ctime>
#include <ostream>

// Readable failure messages.
static void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace {

// English names, "." decimals, day-month-year dates: the settings every table
// below is written for.
TFormatSettings TestSettings() {
    // Starts from the invariant settings and sets the date, time and currency patterns. With these
    // currency codes, the tables below expect "$1,234.50" for positive amounts and "-$1,234.50"
    // for negative ones.
    TFormatSettings fs = TFormatSettings::Invariant();
    fs.ShortDateFormat = "dd/mm/yyyy";
    fs.LongDateFormat = "dddd, d mmmm yyyy";
    fs.ShortTimeFormat = "hh:nn";
    fs.LongTimeFormat = "hh:nn:ss";
    fs.CurrencyString = "$";
    fs.CurrencyFormat = 0;
    fs.NegCurrFormat = 1;
    return fs;
}

class SysUtilsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Saves the global settings so TearDown can put them back, because tests without the
        // fixture run in the same process.
        FSaved = FormatSettings();
        SetFormatSettings(TestSettings());
        // 2026-06-15 10:00: two-digit years and the current year depend on it.
        SetClock([] { return EncodeDateTime(2026, 6, 15, 10, 0, 0, 0); });
    }
    // Passing an empty function to SetClock returns Now() to the system clock, as
    // ClockIsInjectable shows.
    void TearDown() override {
        SetFormatSettings(FSaved);
        SetClock({});
    }

private:
    TFormatSettings FSaved;
};

// Runs f and returns the EConvertError message, or a fixed text when nothing is thrown, so a
// missing exception shows as a mismatch in the message. Other exception types pass through and
// fail the test.
template <class F> std::string ConvertErrorOf(F f) {
    try {
        f();
    } catch (const EConvertError& e) {
        return e.Message().toStdString();
    }
    return "no EConvertError";
}

} // namespace

// ---------------------------------------------------------------------------
// Dates

TEST_F(SysUtilsTest, EncodeDateCountsDaysFrom1899_12_30) {
    // A date is a double counting days from 1899-12-30, so 1900-01-01 is 2, 2000-01-01 is 36526,
    // and years before 1899 give negative values. The range checked here runs from year 1 to year
    // 9999.
    EXPECT_EQ(EncodeDate(1899, 12, 30), 0.0);
    EXPECT_EQ(EncodeDate(1900, 1, 1), 2.0);
    EXPECT_EQ(EncodeDate(2000, 1, 1), 36526.0);
    EXPECT_EQ(EncodeDate(100, 1, 1), MinDateTime);
    EXPECT_EQ(EncodeDate(1, 1, 1), -693593.0);
    EXPECT_EQ(EncodeDate(9999, 12, 31), 2958465.0);
    EXPECT_EQ(EncodeDate(2024, 2, 29), 45351.0);
    // The time is the fraction of a day: 12:00 is 0.5 and 06:00 is 0.25.
    EXPECT_EQ(EncodeTime(12, 0, 0, 0), 0.5);
    EXPECT_EQ(EncodeTime(6, 0, 0, 0), 0.25);
    // Before the epoch the time still counts forward from midnight.
    EXPECT_EQ(EncodeDateTime(1899, 12, 29, 6, 0, 0, 0), -1.25);
}

TEST_F(SysUtilsTest, InvalidDateOrTimeRaises) {
    // 2023 is not a leap year, so Feb 29 is rejected; years outside 1..9999, month 13, April 31,
    // hour 24, minute 60 and millisecond 1000 all raise EConvertError.
    EXPECT_EQ(ConvertErrorOf([] { EncodeDate(2023, 2, 29); }), "Invalid argument to date encode");
    EXPECT_THROW(EncodeDate(0, 1, 1), EConvertError);
    EXPECT_THROW(EncodeDate(10000, 1, 1), EConvertError);
    EXPECT_THROW(EncodeDate(2024, 13, 1), EConvertError);
    EXPECT_THROW(EncodeDate(2024, 4, 31), EConvertError);
    EXPECT_EQ(ConvertErrorOf([] { EncodeTime(24, 0, 0, 0); }), "Invalid argument to time encode");
    EXPECT_THROW(EncodeTime(0, 60, 0, 0), EConvertError);
    EXPECT_THROW(EncodeTime(0, 0, 0, 1000), EConvertError);
    // 1900 is not a leap year, because centuries must divide by 400. A failed Try call leaves the
    // output untouched, so d stays 7.
    TDateTime d = 7;
    EXPECT_FALSE(TryEncodeDate(1900, 2, 29, d));
    EXPECT_EQ(d, 7);
}

TEST_F(SysUtilsTest, DecodeRoundTripsAndRoundsMilliseconds) {
    int y, m, d, h, n, s, z;
    // Decoding gives back every field that was encoded, down to the 45 ms.
    DecodeDateTime(EncodeDateTime(2024, 3, 5, 14, 7, 9, 45), y, m, d, h, n, s, z);
    EXPECT_EQ((std::vector<int>{y, m, d, h, n, s, z}),
              (std::vector<int>{2024, 3, 5, 14, 7, 9, 45}));
    // -1.25 decodes as day -1 (1899-12-29) plus a quarter of a day (06:00), not as 1899-12-28
    // 18:00.
    DecodeDateTime(-1.25, y, m, d, h, n, s, z);
    EXPECT_EQ((std::vector<int>{y, m, d, h, n, s}), (std::vector<int>{1899, 12, 29, 6, 0, 0}));
    // 999.6 ms rounds up to the next second...
    DecodeTime(EncodeDate(2024, 1, 1) + 999.6 / MSecsPerDay, h, n, s, z);
    EXPECT_EQ((std::vector<int>{h, n, s, z}), (std::vector<int>{0, 0, 1, 0}));
    // ...and 23:59:59.9996 to the next day.
    const TDateTime late = EncodeDate(2024, 12, 31) + (MSecsPerDay - 0.4) / MSecsPerDay;
    DecodeDateTime(late, y, m, d, h, n, s, z);
    EXPECT_EQ((std::vector<int>{y, m, d, h, n, s, z}), (std::vector<int>{2025, 1, 1, 0, 0, 0, 0}));
    // Every millisecond of a day survives encode and decode.
    for (int ms = 0; ms < 86400000; ms += 997) {
        DecodeTime(45000 + ms / MSecsPerDay, h, n, s, z);
        ASSERT_EQ(((h * 60 + n) * 60 + s) * 1000 + z, ms);
    }
}

TEST_F(SysUtilsTest, DayOfWeekStartsOnSunday) {
    // Days run from 1 for Sunday to 7 for Saturday, and day 0, 1899-12-30, gives 7.
    EXPECT_EQ(DayOfWeek(EncodeDate(2024, 1, 7)), 1);
    EXPECT_EQ(DayOfWeek(EncodeDate(2024, 1, 8)), 2);
    EXPECT_EQ(DayOfWeek(EncodeDate(1899, 12, 30)), 7);
    EXPECT_TRUE(IsLeapYear(2000));
    EXPECT_FALSE(IsLeapYear(1900));
    EXPECT_EQ(DaysInAMonth(2024, 2), 29);
}

TEST_F(SysUtilsTest, ClockIsInjectable) {
    // Now, Date and Time all derive from the injected function: Date keeps the whole day, and Time
    // keeps the fraction.
    EXPECT_EQ(Now(), EncodeDateTime(2026, 6, 15, 10, 0, 0, 0));
    EXPECT_EQ(Date(), EncodeDate(2026, 6, 15));
    EXPECT_EQ(Time(), EncodeTime(10, 0, 0, 0));
    // Back on the real clock, the value is not known in advance, so only a loose lower bound is
    // checked.
    SetClock({});
    EXPECT_GT(Now(), EncodeDate(2020, 1, 1));
}

// The system clock's local time as the C library converts it at each call.
TDateTime LocalTimeConvertedNow() {
    // QDateTime::currentDateTime converts the system time to local time in the process's zone.
    // Building the value through EncodeDate and EncodeTime puts it on the same scale as Now().
    const QDateTime now = QDateTime::currentDateTime();
    const QDate d = now.date();
    const QTime t = now.time();
    return EncodeDate(d.year(), d.month(), d.day()) +
           EncodeTime(t.hour(), t.minute(), t.second(), t.msec());
}

// The process's zone, set by a POSIX rule, and the zone the test found put back.
class TZoneScope {
public:
    // Records whether TZ was set at all as well as its value, so the destructor can tell an unset
    // TZ from an empty one.
    TZoneScope() : FHad(qEnvironmentVariableIsSet("TZ")), FSaved(qgetenv("TZ")) {}
    ~TZoneScope() {
        if (FHad)
            qputenv("TZ", FSaved);
        else
            qunsetenv("TZ");
        // tzset makes the C library read TZ again. SetClock({}) follows each zone change here and
        // in Set, so Now() starts again from the system clock.
        tzset();
        SetClock({});
    }
    // A copy would run the restore a second time.
    TZoneScope(const TZoneScope&) = delete;
    TZoneScope& operator=(const TZoneScope&) = delete;
    // Set is static and leaves the saved value alone, so many Set calls inside one scope are all
    // undone by the single destructor.
    static void Set(const QByteArray& rule) {
        qputenv("TZ", rule);
        tzset();
        SetClock({});
    }

private:
    bool FHad;
    QByteArray FSaved;
};

// Now() lies between two conversions made around it.
void ExpectNowBetweenConversions() {
    // Now() is taken between two independent conversions; equality is allowed because the clock
    // may not advance between the calls.
    const TDateTime before = LocalTimeConvertedNow();
    const TDateTime now = Now();
    const TDateTime after = LocalTimeConvertedNow();
    EXPECT_LE(before, now);
    EXPECT_LE(now, after);
    // Keeping the two conversions under a second apart makes the bracket narrow, so a wrong offset
    // of minutes or hours in Now() would fall outside it.
    EXPECT_LT(after - before, 1.0 / 86400); // under a second apart
}

TEST(SystemClock, IsTheLocalTimeOfTheZoneWhateverItsOffset) {
    const TZoneScope zone;
    // Whole hours, half and quarter hours, both signs, dates a day off UTC's,
    // and rules with daylight saving time.
    for (const char* rule :
         {"UTC0", "CET-1CEST,M3.5.0,M10.5.0/3", "NST3:30NDT,M3.2.0,M11.1.0", "<+0545>-5:45",
          "<+1245>-12:45<+1345>,M9.5.0/2:45,M4.1.0/3:45", "<-12>12", "<+14>-14"}) {
        // SCOPED_TRACE adds the current rule to every failure reported in this pass of the loop.
        SCOPED_TRACE(rule);
        // In POSIX rules the offset counts west of UTC, so "<+14>-14" is UTC+14 and "<-12>12" is
        // UTC-12. These two put the local date a day away from UTC's.
        TZoneScope::Set(rule);
        ExpectNowBetweenConversions();
        // Read again from what is kept.
        ExpectNowBetweenConversions();
    }
}

// The offset is kept between calls, but not across a change of it: a zone
// whose daylight saving time starts in a second or two.
TEST(SystemClock, FollowsTheOffsetThroughADaylightSavingChange) {
    const TZoneScope zone;
    // The change is set two seconds ahead, in UTC.
    const QDateTime change =
        QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch() + 2, Qt::UTC);
    const QTime at = change.time();
    // Standard time is UTC; summer time, an hour on, starts at that second (day
    // of the year from 0) and ends a hundred days later.
    const QByteArray rule = QStringLiteral("<+00>0<+01>-1,%1/%2:%3:%4,%5/0")
                                .arg(change.date().dayOfYear() - 1)
                                .arg(at.hour())
                                .arg(at.minute())
                                .arg(at.second())
                                .arg((change.date().dayOfYear() - 1 + 100) % 365)
                                .toLatin1();
    TZoneScope::Set(rule);
    ExpectNowBetweenConversions();
    // Taken in standard time, before the switch.
    const TDateTime before = Now();
    // Polls until 50 ms past the change, so the new offset is surely in force.
    while (QDateTime::currentDateTimeUtc() < change.addMSecs(50))
        QThread::msleep(20);
    // If Now() kept using the offset it had stored before the switch, it would be an hour behind
    // both conversions and fall outside the bracket.
    ExpectNowBetweenConversions();
    // An hour on, and the couple of seconds waited.
    EXPECT_NEAR((Now() - before) * 24, 1.0, 5.0 / 3600);
}

// ---------------------------------------------------------------------------
// Text helpers

TEST_F(SysUtilsTest, TextHelpers) {
    // Trim removes spaces, tabs, line ends and other control characters at both ends, but not the
    // non-breaking space U+00A0.
    EXPECT_EQ(Trim(QString(" \t a b \r\n")), "a b");
    EXPECT_EQ(Trim(QString("\x01x\x1f")), "x");
    EXPECT_EQ(Trim(QString(QChar(0xA0)) + "x"), QString(QChar(0xA0)) + "x");
    EXPECT_EQ(TrimLeft("  a "), "a ");
    EXPECT_EQ(TrimRight("  a "), "  a");
    // Pos returns a 1-based index and 0 when the text is not found or the searched-for text is
    // empty. The third argument is a 1-based start, so the search from 3 finds the second "b" at
    // 4.
    EXPECT_EQ(Pos("b", "abcb"), 2);
    EXPECT_EQ(Pos("b", "abcb", 3), 4);
    EXPECT_EQ(Pos("x", "abc"), 0);
    EXPECT_EQ(Pos("", "abc"), 0);
    // Copy takes a 1-based start and treats 0 as 1. The count is clipped at the end of the text,
    // and a start past the end or a negative count gives an empty string.
    EXPECT_EQ(Copy("abcdef", 2, 3), "bcd");
    EXPECT_EQ(Copy("abcdef", 0, 2), "ab");
    EXPECT_EQ(Copy("abcdef", 5, 100), "ef");
    EXPECT_EQ(Copy("abcdef", 7, 1), "");
    EXPECT_EQ(Copy("abcdef", 2, -1), "");
    EXPECT_TRUE(SameText("Caption", "CAPTION"));
    EXPECT_LT(CompareText("abc", "ABD"), 0);
    EXPECT_GT(CompareStr("a", "B"), 0);
    // UpperCase leaves "ß" as one letter; AnsiUpperCase maps accented letters such as "é".
    EXPECT_EQ(UpperCase(QString::fromUtf8("straße")), QString::fromUtf8("STRAßE"));
    EXPECT_EQ(AnsiUpperCase(QString::fromUtf8("é")), QString::fromUtf8("É"));
    EXPECT_EQ(LowerCase("ABC"), "abc");
    EXPECT_EQ(StringOfChar('-', 3), "---");
    // With the fourth argument true every match is replaced, and with the fifth true the match
    // ignores case, so "X" is replaced too. With the fourth false only the first match changes.
    EXPECT_EQ(StringReplace("aXbxc", "x", "-", true, true), "a-b-c");
    EXPECT_EQ(StringReplace("axbxc", "x", "-", false), "a-bxc");
    // QuotedStr doubles each inner quote, and AnsiDequotedStr undoes that; text that does not
    // start with the quote is returned unchanged.
    EXPECT_EQ(QuotedStr("it's"), "'it''s'");
    EXPECT_EQ(AnsiDequotedStr("\"a\"\"b\"", '"'), "a\"b");
    EXPECT_EQ(AnsiDequotedStr("plain", '"'), "plain");
    EXPECT_EQ(IntToHex(255, 4), "00FF");
    // A negative value is shown as its 64-bit two's complement, so -1 gives 16 digits even though
    // width 1 was asked for.
    EXPECT_EQ(IntToHex(-1, 1), "FFFFFFFFFFFFFFFF");
}

// ---------------------------------------------------------------------------
// Numbers

TEST_F(SysUtilsTest, RoundIsHalfToEven) {
    // Exact halves round to the even neighbour, so 0.5 gives 0, 2.5 gives 2 and -1.5 gives -2.
    // Since 1e15 + 0.5 is an exact double, it is also a tie and goes to the even 1e15.
    const std::vector<std::pair<double, qint64>> cases = {{0.5, 0},
                                                          {1.5, 2},
                                                          {2.5, 2},
                                                          {3.5, 4},
                                                          {-0.5, 0},
                                                          {-1.5, -2},
                                                          {-2.5, -2},
                                                          {2.4999, 2},
                                                          {2.5001, 3},
                                                          {-2.6, -3},
                                                          {1e15 + 0.5, qint64(1e15)}};
    for (const auto& [value, expected] : cases)
        EXPECT_EQ(Round(value), expected) << value;
    EXPECT_EQ(Trunc(-2.7), -2);
    // Round of a value beyond the 64-bit range, or of NaN, raises EInvalidOp, and Trunc of -1e300
    // raises an exception caught as EMathError. -2^63 is an exact double, so Trunc maps it to the
    // 64-bit minimum.
    EXPECT_THROW(Round(1e19), EInvalidOp);
    EXPECT_THROW(Round(NAN), EInvalidOp);
    EXPECT_THROW(Trunc(-1e300), EMathError);
    EXPECT_EQ(Trunc(-9223372036854775808.0), std::numeric_limits<qint64>::min());
    // Frac keeps the sign of its argument, and Int truncates toward zero but returns a double.
    EXPECT_DOUBLE_EQ(Frac(-2.75), -0.75);
    EXPECT_EQ(Int(2.75), 2.0);
}

TEST_F(SysUtilsTest, StrToIntTable) {
    // Leading blanks are allowed, and "$", "0x" and "x" mark hex. A hex value may use all 32 bits
    // and wraps, so "$FFFFFFFF" gives -1, while a decimal value must fit the signed range.
    const std::vector<std::pair<QString, int>> good = {
        {"0", 0},
        {"123", 123},
        {"-12", -12},
        {"+7", 7},
        {"  42", 42},
        {"$FF", 255},
        {"$ff", 255},
        {"0x10", 16},
        {"x1A", 26},
        {"-$10", -16},
        {"007", 7},
        {"2147483647", 2147483647},
        {"-2147483648", std::numeric_limits<int>::min()},
        {"$FFFFFFFF", -1}};
    for (const auto& [text, expected] : good) {
        int v = 0;
        EXPECT_TRUE(TryStrToInt(text, v)) << text.toStdString();
        EXPECT_EQ(v, expected) << text.toStdString();
        EXPECT_EQ(StrToInt(text), expected);
    }
    // Rejected inputs include trailing blanks, decimals, exponents, values one past either end of
    // the range, bare prefixes, hex longer than 32 bits, a double sign, thousands separators and a
    // lone sign.
    for (const QString bad : {"", " ", "abc", "12 ", "1.5", "1e3", "2147483648", "-2147483649", "$",
                              "0x", "$100000000", "--1", "1,000", "+"}) {
        int v = 99;
        EXPECT_FALSE(TryStrToInt(bad, v)) << bad.toStdString();
        EXPECT_EQ(v, 99);
        EXPECT_EQ(StrToIntDef(bad, -5), -5);
        // The message quotes the input exactly as passed, blanks included.
        EXPECT_EQ(ConvertErrorOf([&] { StrToInt(bad); }),
                  ("'" + bad + "' is not a valid integer value").toStdString());
    }
    // StrToInt64 follows the same rules at 64 bits: "$FFFFFFFFFFFFFFFF" wraps to -1, and one past
    // the maximum raises.
    EXPECT_EQ(StrToInt64("9223372036854775807"), std::numeric_limits<qint64>::max());
    EXPECT_EQ(StrToInt64("-9223372036854775808"), std::numeric_limits<qint64>::min());
    EXPECT_EQ(StrToInt64("$FFFFFFFFFFFFFFFF"), -1);
    EXPECT_EQ(StrToInt64("4294967296"), 4294967296LL);
    EXPECT_THROW(StrToInt64("9223372036854775808"), EConvertError);
    EXPECT_EQ(StrToInt64Def("x", 3), 3);
    EXPECT_EQ(IntToStr(-9223372036854775807LL - 1), "-9223372036854775808");
}

TEST_F(SysUtilsTest, StrToFloatTable) {
    // Blanks around the number, a point at either end and a signed exponent in either case are
    // accepted.
    const std::vector<std::pair<QString, double>> good = {
        {"1.5", 1.5}, {" 1.5 ", 1.5}, {"-1e3", -1000}, {"+2.5E-2", 0.025}, {".5", 0.5},
        {"5.", 5},    {"0", 0},       {"1E+2", 100},   {"-0", 0},          {"007.10", 7.1}};
    for (const auto& [text, expected] : good)
        EXPECT_EQ(StrToFloat(text), expected) << text.toStdString();
    // "-0" keeps its sign bit, although it compares equal to 0.
    EXPECT_TRUE(std::signbit(StrToFloat("-0")));
    // Rejected inputs include a comma under "." settings, inner blanks, incomplete exponents, a
    // lone point or sign, 1e999 (which would overflow to infinity) and the texts INF and NAN.
    for (const QString bad : {"", "  ", "abc", "1,5", "1.5.2", "1e", "1e+", "e5", ".", "-", "1 000",
                              "1.5x", "1e999", "INF", "NAN"}) {
        double v = 99;
        EXPECT_FALSE(TryStrToFloat(bad, v)) << bad.toStdString();
        EXPECT_EQ(v, 99);
        EXPECT_EQ(StrToFloatDef(bad, -1), -1);
        EXPECT_EQ(ConvertErrorOf([&] { StrToFloat(bad); }),
                  ("'" + bad + "' is not a valid floating point value").toStdString());
    }
    TFormatSettings comma = TestSettings();
    comma.DecimalSeparator = ',';
    // The decimal separator comes only from the settings passed in, so under "," settings "1.5" is
    // rejected.
    EXPECT_EQ(StrToFloat("1,5", comma), 1.5);
    EXPECT_THROW(StrToFloat("1.5", comma), EConvertError);
}

TEST_F(SysUtilsTest, FloatToStrTable) {
    // FloatToStr uses 15 significant digits, so 0.1 + 0.2 shows as 0.3 and 1/3 ends in 3, while
    // 2/3 rounds up to 7. The exponent form, with no "+" and no padding, is used from 1E15 up and
    // below 0.0001. 123456789012345 fits in 15 digits and stays in fixed form. Negative zero
    // prints without a sign.
    const std::vector<std::pair<double, QString>> cases = {{1.5, "1.5"},
                                                           {0.1 + 0.2, "0.3"},
                                                           {1.0 / 3, "0.333333333333333"},
                                                           {2.0 / 3, "0.666666666666667"},
                                                           {100, "100"},
                                                           {-0.0, "0"},
                                                           {1e15, "1E15"},
                                                           {123456789012345.0, "123456789012345"},
                                                           {0.0001, "0.0001"},
                                                           {0.00001, "1E-5"},
                                                           {-1.25e-7, "-1.25E-7"},
                                                           {1.005, "1.005"},
                                                           {1e300, "1E300"},
                                                           {INFINITY, "INF"},
                                                           {-INFINITY, "-INF"},
                                                           {NAN, "NAN"}};
    for (const auto& [value, expected] : cases)
        EXPECT_EQ(FloatToStr(value), expected) << value;
    TFormatSettings comma = TestSettings();
    comma.DecimalSeparator = ',';
    EXPECT_EQ(FloatToStr(1.5, comma), "1,5");
}

TEST_F(SysUtilsTest, FloatToStrFTable) {
    using F = TFloatFormat;
    struct Case {
        double value;
        F format;
        int precision, digits;
        QString expected;
    };
    // Precision is the number of significant digits, and digits is the number of decimals or, for
    // ffExponent, the least number of exponent digits. With ffGeneral, 1234.5 at precision 3 needs
    // an exponent, giving 1.23E3, and at precision 4 rounds to 1235. ffFixed switches to an
    // exponent form with a three-digit exponent for 1e20. Halves round away from zero, so 2.5
    // gives 3, and a result that rounds to zero has no sign.
    const std::vector<Case> cases = {
        {1234.5, F::ffFixed, 15, 2, "1234.50"},
        {1234.5, F::ffNumber, 15, 2, "1,234.50"},
        {-1234567.125, F::ffNumber, 15, 2, "-1,234,567.13"},
        {1234.5, F::ffExponent, 4, 2, "1.235E+03"},
        {0.00012345, F::ffExponent, 3, 0, "1.23E-4"},
        {0, F::ffExponent, 3, 2, "0.00E+00"},
        {1234.5, F::ffGeneral, 3, 0, "1.23E3"},
        {1234.5, F::ffGeneral, 4, 2, "1235"},
        {1234.5, F::ffCurrency, 15, 2, "$1,234.50"},
        {-1234.5, F::ffCurrency, 15, 2, "-$1,234.50"},
        {1e20, F::ffFixed, 15, 2, "1.00000000000000E+020"},
        {2.5, F::ffFixed, 15, 0, "3"},
        {0.125, F::ffFixed, 15, 2, "0.13"},
        {1.005, F::ffFixed, 15, 2, "1.01"},
        {-0.004, F::ffFixed, 15, 2, "0.00"},
        {0.4445, F::ffFixed, 3, 2, "0.44"},
        {99.995, F::ffFixed, 15, 2, "100.00"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FloatToStrF(c.value, c.format, c.precision, c.digits), c.expected)
            << c.value << " " << c.expected.toStdString();
}

TEST_F(SysUtilsTest, FormatFloatTable) {
    // In these patterns "0" always shows a digit, and "#" shows one only when it is significant. A
    // "," before the point turns on grouping by three. Integer digits beyond the placeholders go
    // to the leftmost one, so "0-0" with 12345 gives "1234-5". A second "." is not a separator, so
    // "0.0.0" shows 1.25. A section without placeholders shows only its literals. "E+" always
    // signs the exponent, "E-" signs only negative ones, and the zeros after E set the least
    // number of exponent digits.
    const std::vector<std::tuple<QString, double, QString>> cases = {
        // decimal rounding half away from zero, on the shortest decimal form
        {"0.0", 6.25, "6.3"},
        {"0.0", 6.35, "6.4"},
        {"0.0", -6.25, "-6.3"},
        {"0.00", 1.005, "1.01"},
        {"0.00", 2.675, "2.68"},
        {"0", 0.5, "1"},
        {"0", 1.5, "2"},
        {"0", 2.5, "3"},
        {"0", -2.5, "-3"},
        {"0", 0.49999999999999994, "0"},
        {"0.00", 0.125, "0.13"},
        // negative zero and values rounding to zero carry no sign
        {"0.0", -0.0, "0.0"},
        {"0.0", -0.04, "0.0"},
        {"0", -0.4, "0"},
        // placeholders
        {"000", 7, "007"},
        {"#", 1234, "1234"},
        {"#", 0, ""},
        {"#.##", 0, ""},
        {"#.##", 0.5, ".5"},
        {"0.###", 1.2, "1.2"},
        {"0.###", 1, "1"},
        {"0.0##", 1, "1.0"},
        {"0.00", -1.5, "-1.50"},
        {"00.0", 123.45, "123.5"},
        {"0", 123456789012.0, "123456789012"},
        {"#,##0", 999.5, "1,000"},
        {"#,##0.00", 1234567.891, "1,234,567.89"},
        {"#,##0.00", -1234.5, "-1,234.50"},
        {"#,##0", 12, "12"},
        {"0,000", 1, "0,001"},
        {"000-000", 123456, "123-456"},
        {"0-0", 12345, "1234-5"},
        {"0.0.0", 1.25, "1.25"},
        // literals
        {"\"$\"#,##0.00", 1234.5, "$1,234.50"},
        {"0.0 'kg'", 2, "2.0 kg"},
        {"0%", 45, "45%"},
        {"\"a;b\"0", 1, "a;b1"},
        // sections
        {"0.00;(0.00)", -1.5, "(1.50)"},
        {"0.00;(0.00)", 1.5, "1.50"},
        {"0.00;(0.00);'zero'", 0, "zero"},
        {"0.00;;'zero'", -0.001, "zero"},
        {"0.00;", -1.5, "-1.50"},
        {"0.0;-0.0;-", 0, "-"},
        // a section without placeholders shows only its literals
        {"0.00;\"neg\";\"nil\"", -3, "neg"},
        {"0.00;\"neg\";\"nil\"", 0, "nil"},
        {"0.00;\"neg\";\"nil\"", -0.3, "nil"},
        {"'n/a'", 42, "n/a"},
        {"'n/a'", -42, "n/a"},
        // an empty first section stands for the general format
        {";(0)", 1.5, "1.5"},
        {";(0)", -1.5, "(2)"},
        {";(0)", 0, "0"},
        {";(0)", -0.3, "0"},
        {";;'zero'", -2.25, "-2.25"},
        // scientific
        {"0.00E+00", 1234.5, "1.23E+03"},
        {"0.00E+00", 1235, "1.24E+03"},
        {"0.00E-00", 0.00012345, "1.23E-04"},
        {"0.00E-00", 1234.5, "1.23E03"},
        {"0.0E+0", 0, "0.0E+0"},
        {"00.0E+0", 1234, "12.3E+2"},
        {"0.00e+00", -0.5, "-5.00e-01"},
        // the general format for an empty pattern or a value too large for digits
        {"", 1.5, "1.5"},
        {"0.00", 1e20, "1E20"},
        {"0.00", INFINITY, "INF"},
    };
    // On failure, the message names the pattern and the value.
    for (const auto& [format, value, expected] : cases)
        EXPECT_EQ(FormatFloat(format, value), expected) << format.toStdString() << " of " << value;

    TFormatSettings german = TestSettings();
    german.DecimalSeparator = ',';
    german.ThousandSeparator = '.';
    // Both the grouping and decimal characters come from the settings passed in, so they can swap
    // roles.
    EXPECT_EQ(FormatFloat("#,##0.00", 1234567.891, german), "1.234.567,89");
}

TEST_F(SysUtilsTest, CurrencyIsExactTenThousandths) {
    // Currency is a 64-bit count of ten-thousandths. 1.005 becomes exactly 10050, and -0.00005
    // rounds away from zero to -1.
    EXPECT_EQ(DoubleToCurr(1.005), 10050);
    EXPECT_EQ(DoubleToCurr(-0.00005), -1);
    EXPECT_EQ(DoubleToCurr(12.34567), 123457);
    EXPECT_EQ(CurrToDouble(12345), 1.2345);
    EXPECT_EQ(CurrToStr(125000), "12.5");
    EXPECT_EQ(CurrToStr(-1), "-0.0001");
    EXPECT_EQ(CurrToStr(0), "0");
    // Currency text is built from the integer itself, so all 19 digits of the 64-bit minimum
    // survive. A double keeps only about 15 or 16 of them.
    EXPECT_EQ(CurrToStr(std::numeric_limits<qint64>::min()), "-922337203685477.5808");
    EXPECT_EQ(CurrToStrF(std::numeric_limits<qint64>::max(), TFloatFormat::ffNumber, 4),
              "922,337,203,685,477.5807");
    EXPECT_EQ(CurrToStrF(12345678, TFloatFormat::ffCurrency, 2), "$1,234.57");
    EXPECT_EQ(CurrToStrF(-12345678, TFloatFormat::ffFixed, 1), "-1234.6");
    // StrToCurr accepts an exponent and the full 64-bit range; one ten-thousandth past the maximum
    // raises. A bad input gives the floating point error message.
    EXPECT_EQ(StrToCurr("12.3456"), 123456);
    EXPECT_EQ(StrToCurr("-0.00005"), -1);
    EXPECT_EQ(StrToCurr("1e3"), 10000000);
    EXPECT_EQ(StrToCurr("922337203685477.5807"), std::numeric_limits<qint64>::max());
    EXPECT_THROW(StrToCurr("922337203685477.5808"), EConvertError);
    EXPECT_EQ(ConvertErrorOf([] { StrToCurr("1,5"); }),
              "'1,5' is not a valid floating point value");
    // A currency argument to %m is shown with the settings' currency pattern and two decimals, so
    // -12345 (-1.2345) gives "-$1.23".
    EXPECT_EQ(Format("%m", {TVarRec::FromCurrency(-12345)}), "-$1.23");
}

TEST_F(SysUtilsTest, Booleans) {
    // StrToBool accepts "true" and "false" in any case, plus numbers such as "-1" and "0", but not
    // "yes".
    EXPECT_TRUE(StrToBool("true"));
    EXPECT_FALSE(StrToBool("FALSE"));
    EXPECT_TRUE(StrToBool("-1"));
    EXPECT_FALSE(StrToBool("0"));
    EXPECT_EQ(ConvertErrorOf([] { StrToBool("yes"); }), "'yes' is not a valid boolean value");
    EXPECT_TRUE(StrToBoolDef("", true));
    // The default text for true is "-1"; passing true as the second argument gives the words
    // instead.
    EXPECT_EQ(BoolToStr(true), "-1");
    EXPECT_EQ(BoolToStr(false, true), "False");
}

// ---------------------------------------------------------------------------
// Format

TEST_F(SysUtilsTest, FormatTable) {
    int x = 0;
    const void* p = &x;
    // The expected pointer text is the address in upper-case hex, padded with zeros to 16 digits.
    const QString pointer = QString::number(quintptr(p), 16).toUpper().rightJustified(16, '0');
    struct Case {
        QString format;
        std::vector<TVarRec> args;
        QString expected;
    };
    // %u reads -1 as a 32-bit unsigned value. %x uses 32 bits for an int but 64 for a long long. A
    // precision on %d pads with zeros after the sign, and on %s it cuts the text. %f defaults to 2
    // decimals, and halves round away from zero. %e gives 15 significant digits and a signed
    // three-digit exponent. "%1:" picks an argument, and later plain directives go on after it.
    // "*" takes the width or precision from the next argument. Upper-case letters work, and unused
    // arguments are ignored.
    const std::vector<Case> cases = {
        {"%d", {42}, "42"},
        {"%d", {-42}, "-42"},
        {"%5d|", {42}, "   42|"},
        {"%-5d|", {42}, "42   |"},
        {"%.3d", {5}, "005"},
        {"%.3d", {-5}, "-005"},
        {"%6.3d", {-5}, "  -005"},
        {"%d", {9223372036854775807LL}, "9223372036854775807"},
        {"%u", {-1}, "4294967295"},
        {"%u", {7u}, "7"},
        {"%x", {255}, "FF"},
        {"%.4x", {255}, "00FF"},
        {"%x", {-1}, "FFFFFFFF"},
        {"%x", {-1LL}, "FFFFFFFFFFFFFFFF"},
        {"%s", {"abc"}, "abc"},
        {"%s", {QChar('z')}, "z"},
        {"%.2s", {"abc"}, "ab"},
        {"%5s|", {"ab"}, "   ab|"},
        {"%-5s|", {"ab"}, "ab   |"},
        {"%f", {1.5}, "1.50"},
        {"%.1f", {0.25}, "0.3"},
        {"%.1f", {0.35}, "0.4"},
        {"%.0f", {2.5}, "3"},
        {"%.0f", {-2.5}, "-3"},
        {"%.1f", {-0.04}, "0.0"},
        {"%.2f", {-0.0}, "0.00"},
        {"%8.2f|", {3.14159}, "    3.14|"},
        {"%e", {1234.5}, "1.23450000000000E+003"},
        {"%.3e", {1234.5}, "1.23E+003"},
        {"%.3e", {-0.001234}, "-1.23E-003"},
        {"%g", {1234.5}, "1234.5"},
        {"%g", {1e20}, "1E20"},
        {"%g", {0.00001}, "1E-5"},
        {"%n", {1234567.891}, "1,234,567.89"},
        {"%.0n", {1234.5}, "1,235"},
        {"%m", {1234.5}, "$1,234.50"},
        {"%m", {-1234.5}, "-$1,234.50"},
        {"%1:s %0:s", {"a", "b"}, "b a"},
        {"%s %0:s %s", {"a", "b"}, "a a b"},
        {"%*d", {5, 42}, "   42"},
        {"%-*d|", {4, 7}, "7   |"},
        {"%.*f", {2, 3.14159}, "3.14"},
        {"%p", {p}, pointer},
        {"100%%", {}, "100%"},
        {"%S %D", {"x", 1}, "x 1"},
        {"no directives", {1}, "no directives"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Format(c.format, c.args), c.expected) << c.format.toStdString();

    TFormatSettings german = TestSettings();
    german.DecimalSeparator = ',';
    german.ThousandSeparator = '.';
    // Both %f and %n take their separators from the settings passed in.
    EXPECT_EQ(Format("%.2f %n", {1.5, 1234.5}, german), "1,50 1.234,50");
}

TEST_F(SysUtilsTest, FormatErrors) {
    // Each entry is either a type mismatch (text or a double for %d, an int for %f, an int or a
    // bool for %s, an int for %p, text for "*") or a bad directive (unknown letter, bare "%", no
    // letter after the width).
    const std::vector<std::pair<QString, std::vector<TVarRec>>> invalid = {
        {"%d", {"x"}}, {"%d", {1.5}}, {"%f", {1}},       {"%s", {1}}, {"%s", {true}}, {"%k", {1}},
        {"%", {1}},    {"abc %", {}}, {"%*d", {"x", 1}}, {"%p", {1}}, {"%5", {1}}};
    for (const auto& entry : invalid)
        EXPECT_EQ(
            ConvertErrorOf([&] { Format(entry.first, entry.second); }),
            ("Format '" + entry.first + "' invalid or incompatible with argument").toStdString());
    // Running out of arguments, or naming an index past the end, gives a different message that
    // also quotes the whole pattern.
    EXPECT_EQ(ConvertErrorOf([] { Format("%d and %d", {1}); }),
              "No argument for format '%d and %d'");
    EXPECT_EQ(ConvertErrorOf([] { Format("%2:d", {1, 2}); }), "No argument for format '%2:d'");
}

// ---------------------------------------------------------------------------
// FormatDateTime

TEST_F(SysUtilsTest, FormatDateTimeTable) {
    const TDateTime t = EncodeDateTime(2024, 3, 5, 14, 7, 9, 45); // a Tuesday
    // A run of letters picks the field and its form. "m" right after an "h" field means minutes,
    // as in "hh:mm", but months elsewhere, as in "mm/yyyy". An am/pm marker, written in whichever
    // case it should appear, switches hours to 12-hour form. "ampm" takes its text from the
    // settings, and "t" and "tt" use the short and long time patterns. Quoted text and unknown
    // letters pass through unchanged.
    const std::vector<std::pair<QString, QString>> cases = {
        {"d", "5"},
        {"dd", "05"},
        {"ddd", "Tue"},
        {"dddd", "Tuesday"},
        {"ddddd", "05/03/2024"},
        {"dddddd", "Tuesday, 5 March 2024"},
        {"m", "3"},
        {"mm", "03"},
        {"mmm", "Mar"},
        {"mmmm", "March"},
        {"yy", "24"},
        {"yyyy", "2024"},
        {"h", "14"},
        {"hh", "14"},
        {"n", "7"},
        {"nn", "07"},
        {"s", "9"},
        {"ss", "09"},
        {"z", "45"},
        {"zzz", "045"},
        {"hh:mm", "14:07"},
        {"h:mm:ss", "14:07:09"},
        {"mm/yyyy", "03/2024"},
        {"h:mm am/pm", "2:07 pm"},
        {"h:mm AM/PM", "2:07 PM"},
        {"h:mm Am/Pm", "2:07 Pm"},
        {"h a/p", "2 p"},
        {"h ampm", "2 PM"},
        {"hh 'h' am/pm", "02 h pm"},
        {"t", "14:07"},
        {"tt", "14:07:09"},
        {"c", "05/03/2024 14:07:09"},
        {"", "05/03/2024 14:07:09"},
        {"\"Date:\" yyyy", "Date: 2024"},
        {"yyyy'-'mm'-'dd", "2024-03-05"},
        {"dd.mm.yyyy", "05.03.2024"},
        {"'d' d", "d 5"},
        {"x", "x"},
    };
    for (const auto& [format, expected] : cases)
        EXPECT_EQ(FormatDateTime(format, t), expected) << format.toStdString();

    // "c" leaves out the time when it is exactly midnight.
    EXPECT_EQ(FormatDateTime("c", EncodeDate(2024, 3, 5)), "05/03/2024");
    // In 12-hour form both midnight and noon show as 12.
    EXPECT_EQ(FormatDateTime("h:nn am/pm", EncodeTime(0, 30, 0, 0)), "12:30 am");
    EXPECT_EQ(FormatDateTime("h:nn am/pm", EncodeTime(12, 0, 0, 0)), "12:00 pm");
    // "yyyy" pads to four digits, so year 7 shows as 0007.
    EXPECT_EQ(FormatDateTime("yyyy", EncodeDate(7, 1, 1)), "0007");
    // Values outside the calendar show as zeros rather than failing.
    EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn mmm ddd", 1e20), "0000-00-00 00:00  Sun");

    TFormatSettings other = TestSettings();
    other.DateSeparator = '-';
    other.TimeSeparator = '.';
    // "/" and ":" in a pattern stand for the separators in the settings, not for the characters
    // themselves.
    EXPECT_EQ(FormatDateTime("yyyy/mm/dd hh:nn", t, other), "2024-03-05 14.07");
    EXPECT_EQ(DateToStr(t), "05/03/2024");
    EXPECT_EQ(TimeToStr(t), "14:07:09");
    EXPECT_EQ(DateTimeToStr(t), "05/03/2024 14:07:09");
}

// ---------------------------------------------------------------------------
// Date and time text

TEST_F(SysUtilsTest, StrToDateTable) {
    // The order of day, month and year comes from ShortDateFormat, here day-month-year, and blanks
    // around each part are allowed. The fixture clock sets the current year to 2026, which fills
    // in a missing year. It also places two-digit years in the window from 1976 to 2075, so 75
    // gives 2075 and 76 gives 1976.
    const std::vector<std::pair<QString, TDateTime>> good = {
        {"05/03/2024", EncodeDate(2024, 3, 5)},
        {"5/3/2024", EncodeDate(2024, 3, 5)},
        {" 5 / 3 / 2024 ", EncodeDate(2024, 3, 5)},
        {"29/02/2024", EncodeDate(2024, 2, 29)},
        {"5/3", EncodeDate(2026, 3, 5)},    // the current year
        {"5/3/24", EncodeDate(2024, 3, 5)}, // two-digit years: 1976..2075
        {"5/3/75", EncodeDate(2075, 3, 5)},
        {"5/3/76", EncodeDate(1976, 3, 5)},
        {"5/3/0", EncodeDate(2000, 3, 5)},
        {"5/3/0024", EncodeDate(24, 3, 5)}, // four digits are taken as written
    };
    for (const auto& [text, expected] : good)
        EXPECT_EQ(StrToDate(text), expected) << text.toStdString();
    // Rejected inputs include impossible dates, the wrong separator, trailing text, a missing
    // part, day 0 and a five-digit year. A failed TryStrToDate leaves v at 7.
    for (const QString bad : {"", "x", "31/02/2024", "5/13/2024", "05-03-2024", "5/3/2024x", "5/",
                              "5/3/", "0/3/2024", "5/3/12345"}) {
        TDateTime v = 7;
        EXPECT_FALSE(TryStrToDate(bad, v)) << bad.toStdString();
        EXPECT_EQ(v, 7);
        EXPECT_EQ(StrToDateDef(bad, 1), 1);
        EXPECT_EQ(ConvertErrorOf([&] { StrToDate(bad); }),
                  ("'" + bad + "' is not a valid date").toStdString());
    }
    // Custom patterns change both the order of the parts and the separator they expect.
    TFormatSettings ymd = TestSettings();
    ymd.ShortDateFormat = "yyyy-mm-dd";
    ymd.DateSeparator = '-';
    TDateTime v;
    ASSERT_TRUE(TryStrToDate("2024-03-05", v, ymd));
    EXPECT_EQ(v, EncodeDate(2024, 3, 5));
    TFormatSettings mdy = TestSettings();
    mdy.ShortDateFormat = "m/d/yyyy";
    ASSERT_TRUE(TryStrToDate("3/5/2024", v, mdy));
    EXPECT_EQ(v, EncodeDate(2024, 3, 5));
}

TEST_F(SysUtilsTest, StrToTimeTable) {
    // A time needs only the hour, and milliseconds follow a ".". AM and PM may come before or
    // after the time, with or without a blank. 12 AM is midnight and 12 PM is noon.
    const std::vector<std::pair<QString, TDateTime>> good = {
        {"14:07", EncodeTime(14, 7, 0, 0)},         {"14:07:09", EncodeTime(14, 7, 9, 0)},
        {"14:07:09.045", EncodeTime(14, 7, 9, 45)}, {"9", EncodeTime(9, 0, 0, 0)},
        {"2:07 PM", EncodeTime(14, 7, 0, 0)},       {"2:07pm", EncodeTime(14, 7, 0, 0)},
        {"12:00 AM", EncodeTime(0, 0, 0, 0)},       {"12:30 PM", EncodeTime(12, 30, 0, 0)},
        {"AM 11:00", EncodeTime(11, 0, 0, 0)},      {" 0:00 ", 0},
    };
    for (const auto& [text, expected] : good)
        EXPECT_EQ(StrToTime(text), expected) << text.toStdString();
    // Hours past 23 are rejected. So are hours outside 1 to 12 next to AM or PM, a missing or
    // extra part, and "." in place of the ":" separator.
    for (const QString bad :
         {"", "abc", "24:00", "12:60", "13:00 PM", "0:00 AM", "14:", "1:2:3:4", "14.07"}) {
        EXPECT_EQ(ConvertErrorOf([&] { StrToTime(bad); }),
                  ("'" + bad + "' is not a valid time").toStdString())
            << bad.toStdString();
        EXPECT_EQ(StrToTimeDef(bad, 0.5), 0.5);
    }
}

TEST_F(SysUtilsTest, StrToDateTimeTable) {
    // Text with a date, a time or both is accepted. A time after a pre-1899 date still counts
    // forward, so 1899-12-29 06:00 gives -1.25.
    EXPECT_EQ(StrToDateTime("05/03/2024 14:07:09"), EncodeDateTime(2024, 3, 5, 14, 7, 9, 0));
    EXPECT_EQ(StrToDateTime("05/03/2024"), EncodeDate(2024, 3, 5));
    EXPECT_EQ(StrToDateTime("14:07"), EncodeTime(14, 7, 0, 0));
    EXPECT_EQ(StrToDateTime("29/12/1899 06:00"), -1.25);
    EXPECT_EQ(ConvertErrorOf([] { StrToDateTime("x"); }), "'x' is not a valid date and time");
    EXPECT_EQ(ConvertErrorOf([] { StrToDateTime("05/03/2024 25:00"); }),
              "'05/03/2024 25:00' is not a valid date and time");
    EXPECT_EQ(StrToDateTimeDef("", 2), 2);
    // What FormatDateTime writes reads back.
    const TDateTime t = EncodeDateTime(2031, 12, 31, 23, 59, 58, 0);
    EXPECT_EQ(StrToDateTime(DateTimeToStr(t)), t);
}

// ---------------------------------------------------------------------------
// Settings and exceptions

TEST(FormatSettingsTest, SystemSettingsUseFourDigitYearsAnd24Hours) {
    // Whatever the system locale, the short date shows exactly four year digits, and both time
    // patterns are 24-hour.
    const TFormatSettings fs = TFormatSettings::FromSystem();
    EXPECT_TRUE(fs.ShortDateFormat.contains("yyyy")) << fs.ShortDateFormat.toStdString();
    EXPECT_FALSE(fs.ShortDateFormat.contains("yyyyy"));
    for (const QString& f : {fs.ShortTimeFormat, fs.LongTimeFormat}) {
        EXPECT_FALSE(f.contains("am", Qt::CaseInsensitive)) << f.toStdString();
        EXPECT_FALSE(f.contains("a/p", Qt::CaseInsensitive)) << f.toStdString();
    }
    EXPECT_EQ(fs.LongMonthNames.size(), 12);
    EXPECT_EQ(fs.ShortDayNames.size(), 7);
    // Whatever the locale, 13:05 shows as 13.
    EXPECT_TRUE(FormatDateTime("t", EncodeTime(13, 5, 0, 0), fs).startsWith("13"));
}

TEST(FormatSettingsTest, GlobalIsReplaceable) {
    const TFormatSettings saved = FormatSettings();
    TFormatSettings fs = TFormatSettings::Invariant();
    fs.DecimalSeparator = ',';
    SetFormatSettings(fs);
    // FloatToStr without a settings argument reads the global settings.
    EXPECT_EQ(FloatToStr(2.5), "2,5");
    // FormatSettings() returns the global settings themselves, so a field assigned through it
    // changes later output at once.
    FormatSettings().DecimalSeparator = '#';
    EXPECT_EQ(FloatToStr(2.5), "2#5");
    SetFormatSettings(saved);
}

TEST(ExceptionTest, TreeMessagesAndHelpContext) {
    try {
        // EFOpenError is caught through its EStreamError base. ClassName reports the class that
        // was thrown, and what() returns the message text.
        throw EFOpenError("Cannot open", 42);
    } catch (const EStreamError& e) {
        EXPECT_EQ(e.Message(), "Cannot open");
        EXPECT_EQ(e.HelpContext(), 42);
        EXPECT_STREQ(e.ClassName(), "EFOpenError");
        EXPECT_STREQ(e.what(), "Cannot open");
    }
    Exception e(QString::fromUtf8("caf\xc3\xa9"));
    // SetMessage also changes what() afterwards.
    e.SetMessage("changed");
    EXPECT_STREQ(e.what(), "changed");
    // Abort raises EAbort, and conversion errors can be caught through the Exception base.
    EXPECT_THROW(Abort(), EAbort);
    EXPECT_THROW(StrToInt("x"), Exception);
}
