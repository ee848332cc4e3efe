/*
 * Checks the Variant wrapper: its empty, null and value states, conversions between text, numbers,
 * booleans and dates, and equality across types. Each test runs under a fixture that installs
 * invariant format settings with a day-first short date, then restores the previous settings
 * afterwards. This makes date output and date parsing independent of the machine's locale.
 */
#include "platform/rtl/Variants.h"

#include <QDateTime>

#include <gtest/gtest.h>

// Lets gtest print QString values in failure messages as quoted text instead of raw bytes.
static void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace {

// Runs f and returns the message of the EVariantError it throws, or a marker string when it throws
// none, so one EXPECT_EQ can check the exact error text; other exception types propagate to the
// test.
std::string VariantErrorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const EVariantError& e) {
        return e.Message().toStdString();
    }
    return "no EVariantError";
}

class VariantTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The current settings are saved before being replaced so TearDown can put them back;
        // otherwise later tests would inherit the dd/mm/yyyy format.
        FSaved = FormatSettings();
        TFormatSettings fs = TFormatSettings::Invariant();
        fs.ShortDateFormat = "dd/mm/yyyy";
        SetFormatSettings(fs);
    }
    void TearDown() override { SetFormatSettings(FSaved); }

private:
    TFormatSettings FSaved;
};

} // namespace

TEST_F(VariantTest, EmptyNullAndValueStates) {
    const Variant empty;
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_TRUE(VarIsEmpty(empty));
    EXPECT_TRUE(VarIsClear(empty));
    EXPECT_FALSE(empty.IsNull());
    EXPECT_EQ(empty.Type(), QMetaType::UnknownType);
    const Variant null = Variant::Null();
    EXPECT_TRUE(null.IsNull());
    EXPECT_TRUE(VarIsNull(null));
    EXPECT_TRUE(null.IsEmptyOrNull());
    EXPECT_FALSE(null.IsEmpty());
    const Variant five(5);
    EXPECT_FALSE(five.IsEmptyOrNull());
    EXPECT_EQ(five.Type(), QMetaType::Int);

    // A Variant built from a QVariant maps an invalid QVariant to Empty and a QVariant holding
    // nullptr to Null.
    EXPECT_TRUE(Variant(QVariant()).IsEmpty());
    EXPECT_TRUE(Variant(QVariant::fromValue(nullptr)).IsNull());
    EXPECT_EQ(Variant(QVariant(QString("x"))).AsString(), "x");

    // Null and Empty read as nothing.
    for (const Variant& v : {empty, null}) {
        EXPECT_EQ(VarToStr(v), "");
        EXPECT_EQ(v.AsInteger(), 0);
        EXPECT_EQ(v.AsFloat(), 0.0);
        EXPECT_FALSE(v.AsBoolean());
        EXPECT_EQ(v.AsDateTime(), 0.0);
    }
}

TEST_F(VariantTest, Conversions) {
    EXPECT_EQ(Variant(2.5).AsString(), "2.5");
    EXPECT_EQ(Variant(true).AsString(), "True");
    EXPECT_EQ(Variant(qint64(1) << 40).AsString(), "1099511627776");
    EXPECT_EQ(Variant("42").AsInteger(), 42);
    EXPECT_EQ(Variant("2.5").AsFloat(), 2.5);
    EXPECT_EQ(Variant(2.5).AsInteger(), 2); // half to even, as Round
    // 3.5 rounds to 4, the even neighbour, matching 2.5 rounding to 2 above.
    EXPECT_EQ(Variant(3.5).AsInt64(), 4);
    EXPECT_TRUE(Variant("True").AsBoolean());
    EXPECT_TRUE(Variant(2).AsBoolean());
    EXPECT_FALSE(Variant(0.0).AsBoolean());

    // A failed conversion throws EVariantError naming the source and target types; 2^40 fits Int64
    // but not Integer, so AsInteger fails with Int64 as the source, while 1e30 overflows even
    // Int64.
    EXPECT_EQ(VariantErrorOf([] { Variant("abc").AsInteger(); }),
              "Could not convert variant of type (UnicodeString) into type (Int64)");
    EXPECT_EQ(VariantErrorOf([] { Variant("abc").AsFloat(); }),
              "Could not convert variant of type (UnicodeString) into type (Double)");
    EXPECT_EQ(VariantErrorOf([] { Variant("maybe").AsBoolean(); }),
              "Could not convert variant of type (UnicodeString) into type (Boolean)");
    EXPECT_EQ(VariantErrorOf([] { Variant(qint64(1) << 40).AsInteger(); }),
              "Could not convert variant of type (Int64) into type (Integer)");
    EXPECT_EQ(VariantErrorOf([] { Variant(1e30).AsInt64(); }),
              "Could not convert variant of type (Double) into type (Int64)");
}

TEST_F(VariantTest, DatesStayDates) {
    const TDateTime t = EncodeDateTime(2024, 3, 5, 14, 7, 9, 0);
    const Variant v = Variant::FromDateTime(t);
    EXPECT_TRUE(v.IsDateTime());
    EXPECT_EQ(v.AsDateTime(), t);
    EXPECT_EQ(v.AsString(), "05/03/2024 14:07:09");
    // Building from a TDateTime alone does not mark the value as a date; only FromDateTime does,
    // and only marked values print as date text.
    EXPECT_FALSE(Variant(t).IsDateTime());

    const Variant fromQt(QVariant(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9))));
    EXPECT_TRUE(fromQt.IsDateTime());
    EXPECT_EQ(fromQt.AsDateTime(), t);
    // Day 0 is 1899-12-30 in this numbering, so the day before reads as -1.0.
    EXPECT_EQ(Variant(QVariant(QDate(1899, 12, 29))).AsDateTime(), -1.0);
    // Parsed with the fixture's dd/mm/yyyy format, so this is 5 March, not 3 May.
    EXPECT_EQ(Variant("05/03/2024").AsDateTime(), EncodeDate(2024, 3, 5));
}

TEST_F(VariantTest, Equality) {
    EXPECT_EQ(Variant(), Variant());
    EXPECT_EQ(Variant::Null(), Variant::Null());
    // Empty and Null are distinct from each other, and Null does not equal a value, not even 0.
    EXPECT_NE(Variant(), Variant::Null());
    EXPECT_NE(Variant::Null(), Variant(0));
    // Numbers compare by value across Int, Int64 and Double.
    EXPECT_EQ(Variant(1), Variant(1.0));
    EXPECT_EQ(Variant(qint64(7)), Variant(7));
    EXPECT_EQ(Variant("a"), Variant(QString("a")));
    EXPECT_NE(Variant("a"), Variant("A"));
    // Text against a number compares as numbers, as designed.
    EXPECT_EQ(Variant("1"), Variant(1));
    EXPECT_NE(Variant("x"), Variant(1));
}
