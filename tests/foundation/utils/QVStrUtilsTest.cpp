/*
 * Tests the string helpers: character and substring search with 1-based positions, splitting,
 * number texts under changing separators, date-time masks and texts, compact dates, file names,
 * paths, URLs and file copying. Tests that touch the global format settings run in the
 * PinnedSettings fixture, which restores them after each test, and choose Italian or English
 * separators with its helpers.
 */
#include "foundation/QVStrUtils.h"

#include "foundation/QVCommonMessages.h"
#include "foundation/QVMultiLanguage.h"
#include "foundation/QVUMd5.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <array>

namespace {

// Pins the global format settings for one test and puts them back after.
class PinnedSettings : public ::testing::Test {
protected:
    void SetUp() override { FSaved = FormatSettings(); }
    void TearDown() override { SetFormatSettings(FSaved); }

    // Comma decimals and dot thousands with day-first dates; English below swaps the separators
    // and uses a month-first format with a short year.
    static void Italian() {
        TFormatSettings fs = TFormatSettings::Invariant();
        fs.DecimalSeparator = ',';
        fs.ThousandSeparator = '.';
        fs.DateSeparator = '/';
        fs.TimeSeparator = ':';
        fs.ShortDateFormat = "dd/mm/yyyy";
        SetFormatSettings(fs);
    }
    static void English() {
        TFormatSettings fs = TFormatSettings::Invariant();
        fs.DecimalSeparator = '.';
        fs.ThousandSeparator = ',';
        fs.DateSeparator = '/';
        fs.TimeSeparator = ':';
        fs.ShortDateFormat = "m/d/yy";
        SetFormatSettings(fs);
    }

private:
    TFormatSettings FSaved;
};

using StrUtils = PinnedSettings;

// EXPECT rather than ASSERT, since gtest's ASSERT macros work only in functions returning void; a
// failed open is reported and the function carries on.
QString WriteFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
}

QByteArray ReadFile(const QString& path) {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

} // namespace

// ---------------------------------------------------------------------------
// Characters and sub-strings

TEST(QVStrUtils, RPosFindsTheLastOccurrenceWhereverItIs) {
    // RPos gives the 1-based start of the last occurrence, or 0 when there is none or the
    // sub-string is empty or longer; "aa" in "aaa" gives 2 because occurrences overlap.
    const struct {
        const char* sub;
        const char* s;
        int pos;
    } cases[] = {
        {"ab", "xxabxxab", 7}, {"ab", "abxx", 1}, // at the first character of a longer text
        {"a", "abc", 1},       {"ab", "ab", 1},   {"aa", "aaa", 2},         {"ab", "xyz", 0},
        {"abcd", "abc", 0},    {"", "abc", 0},    {"/", "dir/sub/file", 8},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RPos(c.sub, c.s), c.pos) << c.sub << " in " << c.s;
}

TEST(QVStrUtils, CountingAndRemovingCharacters) {
    // CountDelimiters takes the character first while CountChar takes the text first; PadLeft
    // never cuts a longer text.
    EXPECT_EQ(CountDelimiters(';', "a;b;;c"), 3);
    EXPECT_EQ(CountChar("a;b;;c", ';'), 3);
    EXPECT_EQ(CountChar("", ';'), 0);
    EXPECT_EQ(ReplaceChar('-', '+', "a-b-c"), "a+b+c");
    EXPECT_EQ(ReplaceChar('-', '-', "a-b"), "a-b");
    EXPECT_EQ(RemoveChar("a-b-c", '-'), "abc");
    EXPECT_EQ(RemoveDashes("2024-05-07"), "20240507");
    EXPECT_EQ(RepeatChar('*', 3), "***");
    EXPECT_EQ(RepeatChar('*', 0), "");
    EXPECT_EQ(PadLeft("7", 3, '0'), "007");
    EXPECT_EQ(PadLeft("1234", 3, '0'), "1234");
    EXPECT_EQ(JoinNonEmpty({"a", "", "b", "", "c"}, ", "), "a, b, c");
    EXPECT_EQ(JoinNonEmpty({"", ""}, ", "), "");
}

// Only the low 256 code points can be in a set: U+0100 is not matched by bit 0 even though its low
// byte is 0, so removing NUL leaves the text whole.
TEST(QVStrUtils, CharacterSetsHoldOnlyEightBitCharacters) {
    const TSysCharSet digits = CharSetOf("0123456789");
    EXPECT_EQ(RemoveCharsInSet("a1b2c3", digits), "abc");
    EXPECT_EQ(KeepCharsInSet("a1b2c3", digits), "123");
    TSysCharSet latin;
    latin.set(0xE8);                                    // e grave
    const QString text = QString::fromUtf8("è\u0100x"); // U+0100 shares the low byte 0x00
    EXPECT_EQ(KeepCharsInSet(text, latin), QString::fromUtf8("è"));
    TSysCharSet nul;
    nul.set(0);
    EXPECT_EQ(RemoveCharsInSet(text, nul), text);
}

TEST(QVStrUtils, SplitByChar) {
    // The return is the index of the last piece found, not a count: "a;b;c" gives 2. Pieces are
    // written from index 0 up to the given highest index or the array end, whichever comes first,
    // and later slots keep what they held.
    std::array<QString, 5> parts;
    EXPECT_EQ(SplitByChar(';', "a;b;c", parts, 4), 2);
    EXPECT_EQ(parts[0], "a");
    EXPECT_EQ(parts[1], "b");
    EXPECT_EQ(parts[2], "c");

    parts.fill("old");
    EXPECT_EQ(SplitByChar(';', "", parts, 4), 0);
    EXPECT_EQ(parts[0], "");
    EXPECT_EQ(parts[1], "old");

    parts.fill("old");
    // Six pieces give 5, but only indexes 0 to 2 are written, so parts[3] keeps "old".
    EXPECT_EQ(SplitByChar(';', "a;;b;c;d;e", parts, 2), 5);
    EXPECT_EQ(parts[0], "a");
    EXPECT_EQ(parts[1], "");
    EXPECT_EQ(parts[2], "b");
    EXPECT_EQ(parts[3], "old");

    // Never beyond the array, whatever the highest index says.
    std::array<QString, 2> two;
    EXPECT_EQ(SplitByChar(',', "1,2,3,4", two, 10), 3);
    EXPECT_EQ(two[1], "2");
    // The trailing comma makes an empty second piece.
    EXPECT_EQ(SplitByChar(',', "x,", two, 1), 1);
    EXPECT_EQ(two[0], "x");
    EXPECT_EQ(two[1], "");
}

TEST(QVStrUtils, SearchingFromAPositionWithAndWithoutCase) {
    // Positions are 1-based and the start position itself is searched: from 3, the next b is at 5.
    EXPECT_EQ(CharPosFrom('b', "abcabc", true, 1), 2);
    EXPECT_EQ(CharPosFrom('b', "abcabc", true, 3), 5);
    EXPECT_EQ(CharPosFrom('B', "abcabc", true, 1), 0);
    EXPECT_EQ(CharPosFrom('B', "abcabc", false, 3), 5);
    EXPECT_EQ(CharPosFrom('b', "abc", true, 4), 0);
    // Only a-z fold to A-Z.
    EXPECT_EQ(CharPosFrom(QChar(0xC8), QString::fromUtf8("xè"), false, 1), 0);

    // From 4 the match at 4 itself is found, and from 5 the search moves on to 10; an empty or a
    // longer pattern gives 0.
    EXPECT_EQ(FindSubString("Lo", "hello hello", false, 1), 4);
    EXPECT_EQ(FindSubString("Lo", "hello hello", false, 4), 4);
    EXPECT_EQ(FindSubString("Lo", "hello hello", false, 5), 10);
    EXPECT_EQ(FindSubString("Lo", "hello hello", true, 1), 0);
    EXPECT_EQ(FindSubString("", "hello", false, 1), 0);
    EXPECT_EQ(FindSubString("hello!", "hello", false, 1), 0);

    // Removes the "ll" at 9, the match at or after position 5; with no match the text comes back
    // unchanged.
    EXPECT_EQ(DeleteSubString("LL", "hello hello", false, 5), "hello heo");
    EXPECT_EQ(DeleteSubString("xx", "hello", false, 1), "hello");

    // The fifth argument is case sensitivity: with true, only the lower-case l's from position 5
    // on become L, and with false, "L" matches the l's in both words. Replaced text is not
    // searched again, so abab becomes baba, and an empty pattern changes nothing.
    EXPECT_EQ(ReplaceSubString("l", "L", "hello hello", 5, true), "hello heLLo");
    EXPECT_EQ(ReplaceSubString("L", "_", "hello hello", 1, false), "he__o he__o");
    EXPECT_EQ(ReplaceSubString("ab", "ba", "abab", 1, true), "baba");
    EXPECT_EQ(ReplaceSubString("", "x", "abc", 1, true), "abc");

    // CopyRange takes 1-based first and last positions, both included; CopyToEnd past the end
    // gives an empty text.
    EXPECT_EQ(CopyRange("abcdef", 2, 4), "bcd");
    EXPECT_EQ(CopyToEnd("abcdef", 4), "def");
    EXPECT_EQ(CopyToEnd("abcdef", 7), "");
}

// ---------------------------------------------------------------------------
// Numbers with separators

TEST_F(StrUtils, InsertDecimalSeparator) {
    // Every non-digit but the minus is dropped and the separator goes that many digits from the
    // right: 1.234,5 with 2 gives 123,45. With too few digits zeros fill in, so 5 gives ,05, and
    // with no digits the result is 0.
    Italian();
    EXPECT_EQ(InsertDecimalSeparator("1.234,5", 2), "123,45");
    EXPECT_EQ(InsertDecimalSeparator("12345", 0), "12345,");
    EXPECT_EQ(InsertDecimalSeparator("abc", 2), "0");
    EXPECT_EQ(InsertDecimalSeparator("", 2), "0");
    EXPECT_EQ(InsertDecimalSeparator("45", 2), ",45");
    // Fewer digits than decimals keep their value.
    EXPECT_EQ(InsertDecimalSeparator("5", 2), ",05");
    EXPECT_EQ(InsertDecimalSeparator("-5", 2), "-,05");
    English();
    EXPECT_EQ(InsertDecimalSeparator("1,234.5", 2), "123.45");
    EXPECT_EQ(RemoveThousandSeparators("1,234,567.5"), "1234567.5");
}

TEST_F(StrUtils, DotNumbers) {
    Italian();
    // Dot texts always use '.' and four decimals whatever the settings; DotStrToCurr keeps four
    // implied decimals, so 12.34 becomes 123400.
    EXPECT_EQ(FloatToDotStr(2.5), "2.5000");
    EXPECT_EQ(FloatToDotStr(-1234.56789), "-1234.5679");
    EXPECT_DOUBLE_EQ(DotStrToFloat("2.75"), 2.75);
    EXPECT_EQ(DotStrToCurr("12.34"), Currency(123400));
    EXPECT_THROW(DotStrToFloat("2.x"), EConvertError);
    EXPECT_THROW(DotStrToCurr("abc"), EConvertError);
    English();
    EXPECT_EQ(FloatToDotStr(2.5), "2.5000");
    EXPECT_DOUBLE_EQ(DotStrToFloat("2.75"), 2.75);
}

TEST_F(StrUtils, FormatMoney) {
    English();
    // Amounts carry four implied decimals: 12345678900 is 1234567.89, shown with two; a space as
    // thousand separator gives no grouping at all.
    EXPECT_EQ(FormatMoney(12345678900, ',', '.'), "1.234.567,89");
    EXPECT_EQ(FormatMoney(12345678900, '.', ','), "1,234,567.89");
    EXPECT_EQ(FormatMoney(12345678900, ',', ' '), "1234567,89");
    EXPECT_EQ(FormatMoney(0, ',', '.'), "0,00");
    EXPECT_EQ(FormatMoney(-15000, ',', '.'), "-1,50");
}

// ---------------------------------------------------------------------------
// Date-time formats and conversions

TEST_F(StrUtils, MaskBlanksAndFormatStringsFollowTheSeparators) {
    TFormatSettings fs = TFormatSettings::Invariant();
    fs.DateSeparator = '.';
    fs.TimeSeparator = ':';
    fs.ShortDateFormat = "dd.MM.yyyy";
    SetFormatSettings(fs);
    // Blanks mirror the masks: each digit becomes a space, separators are kept, date and time are
    // joined by one space, and the MS form adds a three-place millisecond field.
    EXPECT_EQ(GetDateMaskBlank(), "  .  .    ");
    EXPECT_EQ(GetShortTimeMaskBlank(), "  :  ");
    EXPECT_EQ(GetLongTimeMaskBlank(), "  :  :  ");
    EXPECT_EQ(GetDateTimeMaskBlankHM(), "  .  .       :  ");
    EXPECT_EQ(GetDateTimeMaskBlankHMS(), "  .  .       :  :  ");
    EXPECT_EQ(GetTimeMaskBlankMS(), "  :  :  :   ");
    EXPECT_EQ(GetShortTimeZero(), "00:00");
    EXPECT_EQ(GetLongTimeZero(), "00:00:00");
    // Format strings come back lower-case with the current separators, whatever the letter case in
    // ShortDateFormat.
    EXPECT_EQ(GetShortTimeFormatString(), "hh:mm");
    EXPECT_EQ(GetLongTimeFormatString(), "hh:mm:ss");
    EXPECT_EQ(GetShortDateFormatString(), "dd.mm.yyyy");
    EXPECT_EQ(GetDateTimeFormatHM(), "dd.mm.yyyy hh:mm");
    EXPECT_EQ(GetDateTimeFormatHMS(), "dd.mm.yyyy hh:mm:ss");

    // Day-first formats give dd-mm, and every other order, year-first and empty included, gives
    // mm-dd; a two-digit year keeps yy.
    const struct {
        const char* shortDate;
        const char* expected;
    } cases[] = {
        {"dd/mm/yyyy", "dd-mm-yyyy"}, {"D/M/YYYY", "dd-mm-yyyy"}, {"m/d/yy", "mm-dd-yy"},
        {"yyyy-mm-dd", "mm-dd-yyyy"}, {"d/m/yy", "dd-mm-yy"},     {"", "mm-dd-yy"},
    };
    fs.DateSeparator = '-';
    fs.TimeSeparator = '.';
    for (const auto& c : cases) {
        fs.ShortDateFormat = c.shortDate;
        SetFormatSettings(fs);
        EXPECT_EQ(GetShortDateFormatString(), c.expected) << c.shortDate;
    }
    EXPECT_EQ(GetShortTimeZero(), "00.00");
    EXPECT_EQ(GetTimeMaskBlankMS(), "  .  .  .   ");
}

// The same moment under both settings: Italian gives day-first with a four-digit year, English
// month-first with two digits.
TEST_F(StrUtils, DateTimeTexts) {
    Italian();
    const TDateTime when = EncodeDateTime(2024, 3, 9, 14, 5, 7, 0);
    EXPECT_EQ(DateTimeToShortStr(when), "09/03/2024 14:05");
    EXPECT_EQ(DateTimeToLongStr(when), "09/03/2024 14:05:07");
    EXPECT_EQ(TimeToShortStr(when), "14:05");
    EXPECT_EQ(TimeToLongStr(when), "14:05:07");
    English();
    EXPECT_EQ(DateTimeToShortStr(when), "03/09/24 14:05");
}

// Hours are dropped from the minute-second form, and an empty Variant gives 00:00 whatever
// separator is asked for.
TEST(QVStrUtils, TimeToMinSecStrIsWhatFilesHold) {
    const TDateTime t = EncodeTime(1, 5, 7, 0);
    EXPECT_EQ(TimeToMinSecStr(Variant::FromDateTime(t), ':'), "05:07");
    EXPECT_EQ(TimeToMinSecStr(Variant::FromDateTime(t), '.'), "05.07");
    EXPECT_EQ(TimeToMinSecStr(Variant::FromDateTime(EncodeTime(0, 0, 0, 0)), ':'), "00:00");
    EXPECT_EQ(TimeToMinSecStr(Variant::FromDateTime(EncodeTime(0, 59, 59, 0)), ':'), "59:59");
    EXPECT_EQ(TimeToMinSecStr(Variant(), ':'), "00:00");
    EXPECT_EQ(TimeToMinSecStr(Variant(), '.'), "00:00");
    EXPECT_EQ(TimeToHourMinSecStr(Variant::FromDateTime(t), ':'), "01:05:07");
    EXPECT_EQ(TimeToHourMinSecStr(Variant(), ':'), "00:00:00");
}

// Blank or empty text gives Null, non-digits raise EConvertError with this message, and digits
// that form no real date raise it too. In the other direction, empty, Null or empty-text values
// give eight spaces, or fourteen for the date-time form.
TEST(QVStrUtils, CompactDates) {
    const Variant d = YYYYMMDDToDate("20240309");
    ASSERT_FALSE(d.IsEmptyOrNull());
    EXPECT_DOUBLE_EQ(d.AsDateTime(), EncodeDate(2024, 3, 9));
    EXPECT_TRUE(YYYYMMDDToDate("        ").IsNull());
    EXPECT_TRUE(YYYYMMDDToDate("").IsNull());
    try {
        YYYYMMDDToDate("2024ab09");
        FAIL() << "no error";
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), "The string \"2024ab09\" is not in the format \"AAAAMMGG\"");
    }
    EXPECT_THROW(YYYYMMDDToDate("20241332"), EConvertError); // no such date

    EXPECT_EQ(DateToYYYYMMDD(Variant::FromDateTime(EncodeDate(2024, 3, 9))), "20240309");
    EXPECT_EQ(DateToYYYYMMDD(Variant()), "        ");
    EXPECT_EQ(DateToYYYYMMDD(Variant::Null()), "        ");
    EXPECT_EQ(DateToYYYYMMDD(Variant("")), "        ");
    EXPECT_EQ(
        DateTimeToYYYYMMDDHHNNSS(Variant::FromDateTime(EncodeDateTime(2024, 3, 9, 4, 5, 6, 0))),
        "20240309040506");
    EXPECT_EQ(DateTimeToYYYYMMDDHHNNSS(Variant()), QString(14, ' '));
}

// The text follows the global translate language, so the test sets English again at the end.
TEST(QVStrUtils, BoolToYesNoSpeaksTheCurrentLanguage) {
    SetTranslateLanguage(mlItalian);
    EXPECT_EQ(BoolToYesNo(true), QString::fromUtf8("Sì"));
    EXPECT_EQ(BoolToYesNo(false), "No");
    SetTranslateLanguage(mlEnglish);
    EXPECT_EQ(BoolToYesNo(true), "Yes");
    EXPECT_EQ(BoolToYesNo(false), "No");
}

// ---------------------------------------------------------------------------
// Names, identifiers, paths and addresses

TEST(QVStrUtils, MakeValidFileNameExactly) {
    const QString all = QString::fromUtf8("a\\b/c:d*e?f\"g<h>i|j°k l");
    EXPECT_EQ(MakeValidFileName(all, '_', true), "a_b_c_d_e_f_g_h_i_j_k l");
    EXPECT_EQ(MakeValidFileName(all, '_', false), "a_b_c_d_e_f_g_h_i_j_k_l");
    EXPECT_EQ(MakeValidFileName("Game 12:30 Home vs Away", '-', false), "Game-12-30-Home-vs-Away");
    EXPECT_EQ(MakeValidFileName("plain", '_', false), "plain");
}

TEST(QVStrUtils, Guids) {
    // Two fresh values must differ and be 32 upper-case hex digits; HexToGuidString groups them
    // 8-4-4-4-12 inside braces.
    const QString a = NewGuidHex();
    const QString b = NewGuidHex();
    EXPECT_EQ(a.size(), 32);
    EXPECT_NE(a, b);
    EXPECT_EQ(a, KeepCharsInSet(a, CharSetOf("0123456789ABCDEF")));
    EXPECT_EQ(HexToGuidString("0123456789ABCDEF0123456789ABCDEF"),
              "{01234567-89AB-CDEF-0123-456789ABCDEF}");
}

TEST(QVStrUtils, PathsAndNames) {
    // Backslashes become slashes and exactly one trailing slash is added; an empty path stays
    // empty.
    EXPECT_EQ(NormalizeDirPath("C:\\data\\games"), "C:/data/games/");
    EXPECT_EQ(NormalizeDirPath("/home/u/games/"), "/home/u/games/");
    EXPECT_EQ(NormalizeDirPath(""), "");

    // Names are compared after resolving ".." and relative paths against the current folder, and
    // without regard to letter case.
    EXPECT_TRUE(SameFileNames("/tmp/x/../Game.XML", "/TMP/game.xml"));
    EXPECT_TRUE(SameFileNames(QDir::current().filePath("a.txt"), "a.txt"));
    EXPECT_FALSE(SameFileNames("/tmp/a.txt", "/tmp/b.txt"));

    // Only an underscore followed by nothing but digits, with something before it, is stripped.
    EXPECT_EQ(RemoveInstanceSuffix("fmPlayer_12"), "fmPlayer");
    EXPECT_EQ(RemoveInstanceSuffix("fmPlayer_1"), "fmPlayer");
    EXPECT_EQ(RemoveInstanceSuffix("fm_Player_3"), "fm_Player");
    EXPECT_EQ(RemoveInstanceSuffix("fmPlayer_A"), "fmPlayer_A");
    EXPECT_EQ(RemoveInstanceSuffix("_12"), "_12");
    EXPECT_EQ(RemoveInstanceSuffix("fmPlayer_"), "fmPlayer_");
    EXPECT_EQ(RemoveInstanceSuffix("fmPlayer"), "fmPlayer");
}

TEST(QVStrUtils, Urls) {
    // Parameters with an empty name are skipped; AppendUrlParams adds with & after an existing
    // query and throws when the two lists differ in length.
    EXPECT_EQ(BuildURL("https", "example.org", {"a", "", "c"}, {"1", "2", "3"}, false),
              "https://example.org/?a=1&c=3");
    EXPECT_EQ(BuildURL("http", "h", {}, {}, false), "http://h/");
    QString url = "http://h/p?x=0";
    AppendUrlParams({"y", "z"}, {"1", ""}, url, true);
    EXPECT_EQ(url, "http://h/p?x=0&y=1&z=");
    EXPECT_THROW(AppendUrlParams({"y"}, {}, url, true), EArgumentException);
}

// A copy happens only when the target's content differs; the same content at the target, under
// another letter case or as the source itself, is left alone even with fail-if-exists.
TEST(QVStrUtils, CopyFileIfChanged) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QDir(dir.path()).mkpath("a"));
    ASSERT_TRUE(QDir(dir.path()).mkpath("b"));
    const QString source = WriteFile(dir.filePath("a/pic.png"), "picture one");

    // A new target is copied.
    const QString target = dir.filePath("b/pic.png");
    CopyFileIfChanged(source, target, true);
    EXPECT_EQ(ReadFile(target), "picture one");

    // Identical file of the same name: nothing copied, not even with fail-if-exists.
    EXPECT_NO_THROW(CopyFileIfChanged(source, target, true));
    EXPECT_NO_THROW(CopyFileIfChanged(source, dir.filePath("b/PIC.png"), true));
    // A file onto itself.
    EXPECT_NO_THROW(CopyFileIfChanged(source, source, true));
    EXPECT_EQ(ReadFile(source), "picture one");

    // A different file of the same name: refused with fail-if-exists, overwritten without.
    WriteFile(source, "picture two");
    try {
        CopyFileIfChanged(source, target, true);
        FAIL() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QString("Cannot copy file \"%1\" as \"%2\"").arg(source, target));
    }
    EXPECT_EQ(ReadFile(target), "picture one");
    CopyFileIfChanged(source, target, false);
    EXPECT_EQ(ReadFile(target), "picture two");

    // Another name is always copied.
    const QString other = WriteFile(dir.filePath("b/other.png"), "picture two");
    // other.png has the same bytes but another name, so with fail-if-exists the copy is refused; a
    // missing source throws even without it.
    EXPECT_THROW(CopyFileIfChanged(source, other, true), Exception);
    EXPECT_THROW(CopyFileIfChanged(dir.filePath("a/missing.png"), dir.filePath("b/x.png"), false),
                 Exception);
}
