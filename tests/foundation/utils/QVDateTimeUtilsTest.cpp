/*
 * Checks the colour and date-format helpers: hex colour text in both directions, and the widening
 * of short years in the global short date format.
 */
#include "foundation/QVDateTimeUtils.h"

#include "platform/rtl/SysUtils.h"

#include <gtest/gtest.h>

// TColor keeps red in the low byte, yet the hex text reads red, green, blue: 255 gives FF0000.
TEST(QVDateTimeUtils, ColorToHexIsRedGreenBlue) {
    EXPECT_EQ(ColorToHex(255), "FF0000");
    EXPECT_EQ(ColorToHex(RGB(0x12, 0xAB, 0x0C)), "12AB0C");
    EXPECT_EQ(ColorToHex(0), "000000");
    EXPECT_EQ(ColorToHex(0xFFFFFF), "FFFFFF");
}

TEST(QVDateTimeUtils, HexToColor) {
    EXPECT_EQ(HexToColor("FF0000"), 255);
    EXPECT_EQ(HexToColor("12ab0c"), RGB(0x12, 0xAB, 0x0C));
    // Surrounding spaces and tabs are trimmed; a wrong length, empty included, gives 0, while a
    // bad character throws EConvertError.
    EXPECT_EQ(HexToColor("  12AB0C \t"), RGB(0x12, 0xAB, 0x0C));
    EXPECT_EQ(HexToColor("12AB0"), 0);
    EXPECT_EQ(HexToColor("12AB0C0"), 0);
    EXPECT_EQ(HexToColor(""), 0);
    for (const char* bad : {"GG0000", "00 000", "0000-1", "+10000", "0x0000"})
        EXPECT_THROW(HexToColor(bad), EConvertError) << bad;
    for (TColor c : {0, 1, 255, 0x00FF00, 0xFF0000, 0x123456, 0xFFFFFF, 0x0A0B0C})
        EXPECT_EQ(HexToColor(ColorToHex(c)), c) << c;
}

// A y run shorter than four becomes yyyy and a longer one is left alone, while upper-case YY gets
// yy appended; the saved settings are put back at the end.
TEST(QVDateTimeUtils, FixShortDateFormatYearWidensShortYearsOnce) {
    const TFormatSettings saved = FormatSettings();
    const struct {
        const char* before;
        const char* after;
    } cases[] = {
        {"dd/MM/yy", "dd/MM/yyyy"}, {"d.M.y", "d.M.yyyy"},        {"yy-MM-dd", "yyyy-MM-dd"},
        {"M/d/YY", "M/d/YYyy"},     {"dd/MM/yyyy", "dd/MM/yyyy"}, {"dd/MM", "dd/MM"},
        {"yyyyy/M/d", "yyyyy/M/d"}, {"yyy-M-d", "yyyy-M-d"},
    };
    for (const auto& c : cases) {
        TFormatSettings fs = saved;
        fs.ShortDateFormat = c.before;
        SetFormatSettings(fs);
        FixShortDateFormatYear();
        EXPECT_EQ(FormatSettings().ShortDateFormat, c.after) << c.before;
        FixShortDateFormatYear(); // a second call changes nothing
        EXPECT_EQ(FormatSettings().ShortDateFormat, c.after) << c.before;
    }
    // Dates shown afterwards carry four-digit years.
    TFormatSettings fs = saved;
    fs.ShortDateFormat = "dd/mm/yy";
    fs.DateSeparator = '/';
    SetFormatSettings(fs);
    FixShortDateFormatYear();
    EXPECT_EQ(DateToStr(EncodeDate(2024, 3, 9)), "09/03/2024");
    SetFormatSettings(saved);
}
