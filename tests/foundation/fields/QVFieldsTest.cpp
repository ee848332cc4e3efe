// The library's field classes: text entry and display per class, allowed
// values, letter case, Boolean access, colours, date-time blank texts, the
// shared properties by name and the recalculation on change.

#include "FieldsTestSupport.h"

#include "foundation/QVFields.h"
#include "foundation/QVStrUtils.h"
#include "platform/comp/TypInfo.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <cstdlib>
#include <functional>
#include <memory>

using namespace fieldstest;

namespace {

// Each test inherits the pinned Italian settings, so in every expected text below the comma is the
// decimal separator and the dot the thousand separator.
class QVFieldsTest : public PinnedSettingsTest {};

// A data set with one field of class F, open and appending a record.
template <class F> struct OneField {
    // The field is added and given to setUp before CreateDataSet and Append. Properties such as
    // size, required, blob type or allowed values are therefore in place before the data set
    // opens, and the set is already appending a record when the test starts writing values.
    explicit OneField(int size = 0, const std::function<void(F*)>& setUp = {}) {
        Field = AddField<F>(DataSet, QStringLiteral("Value"), size);
        if (setUp)
            setUp(Field);
        DataSet.CreateDataSet();
        DataSet.Append();
    }
    // The field is created with the data set as its parent, so it is destroyed with the data set;
    // Field is only a borrowed pointer.
    TClientDataSet DataSet;
    F* Field;
};

} // namespace

// ---------------------------------------------------------------------------
// Numbers

TEST_F(QVFieldsTest, NumericTextEntryDropsThousandSeparators) {
    // Each case gives a factory for one numeric class, the text typed in Italian form, the number
    // expected back, and the display text that the class's default format produces.
    struct Case {
        const char* Name;
        std::function<TField*(TClientDataSet&)> Make;
        QString Typed;
        double Stored;
        QString Display;
    };
    // Worked example: "1.234,5" on the float field drops the dot, reads the comma as the decimal
    // point, stores 1234.5 and shows "1.234,50" through "#,##0.00". The integer classes use "###0"
    // and show no separator. The BCD value 3000.125 shows rounded to "3.000,13".
    const Case cases[] = {
        {"smallint", [](TClientDataSet& d) { return AddField<TQVSmallintField>(d, "V"); }, "1.234",
         1234, "1234"},
        {"integer", [](TClientDataSet& d) { return AddField<TQVIntegerField>(d, "V"); },
         "1.234.567", 1234567, "1234567"},
        {"large int", [](TClientDataSet& d) { return AddField<TQVLargeIntField>(d, "V"); },
         "12.345.678.901", 12345678901.0, "12345678901"},
        {"float", [](TClientDataSet& d) { return AddField<TQVFloatField>(d, "V"); }, "1.234,5",
         1234.5, "1.234,50"},
        {"currency", [](TClientDataSet& d) { return AddField<TQVCurrencyField>(d, "V"); },
         "-2.000,25", -2000.25, "-2.000,25"},
        {"BCD", [](TClientDataSet& d) { return AddField<TQVBCDField>(d, "V"); }, "3.000,125",
         3000.125, "3.000,13"},
        {"FMT BCD", [](TClientDataSet& d) { return AddField<TQVFMTBCDField>(d, "V"); }, "4.000",
         4000, "4000"},
        {"word", [](TClientDataSet& d) { return AddField<TQVWordField>(d, "V"); }, "65535", 65535,
         "65535"},
        {"auto-inc", [](TClientDataSet& d) { return AddField<TQVAutoIncField>(d, "V"); }, "17", 17,
         "17"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // A fresh data set per case keeps each field the only one named V.
        TClientDataSet ds;
        TField* field = c.Make(ds);
        ds.CreateDataSet();
        ds.Append();
        field->SetEditText(c.Typed);
        EXPECT_DOUBLE_EQ(field->AsFloat(), c.Stored);
        EXPECT_EQ(field->DisplayText(), c.Display);
        // An empty entry makes the field null instead of raising, and a null field shows empty
        // text.
        field->SetEditText(QString());
        EXPECT_TRUE(field->IsNull());
        EXPECT_EQ(field->DisplayText(), QString());
    }
}

TEST_F(QVFieldsTest, WordFieldKeepsTheLayersRefusalOfSeparators) {
    OneField<TQVWordField> f;
    // The other numeric classes drop separators, but the word field refuses one with
    // EDatabaseError and stays null.
    EXPECT_THROW(f.Field->SetEditText("1.000"), EDatabaseError);
    EXPECT_TRUE(f.Field->IsNull());
}

TEST_F(QVFieldsTest, DefaultFormatsOfTheNumericClasses) {
    // Fields built with no data set show the class defaults: "###0" for the integer classes,
    // "#,##0.00" for float, currency and BCD, and no format for FMT BCD.
    EXPECT_EQ(TQVSmallintField().DisplayFormat(), "###0");
    EXPECT_EQ(TQVIntegerField().DisplayFormat(), "###0");
    EXPECT_EQ(TQVLargeIntField().DisplayFormat(), "###0");
    EXPECT_EQ(TQVWordField().DisplayFormat(), "###0");
    EXPECT_EQ(TQVAutoIncField().DisplayFormat(), "###0");
    EXPECT_EQ(TQVFloatField().DisplayFormat(), "#,##0.00");
    EXPECT_EQ(TQVCurrencyField().DisplayFormat(), "#,##0.00");
    EXPECT_EQ(TQVBCDField().DisplayFormat(), "#,##0.00");
    EXPECT_EQ(TQVFMTBCDField().DisplayFormat(), "");
    EXPECT_EQ(TQVIntegerField().EditMask(), "");
}

TEST_F(QVFieldsTest, DefaultFormatTrueAppliesAgainFalseChangesNothing) {
    TQVFloatField field;
    EXPECT_TRUE(field.GetDefaultFormat());
    // Turning the flag off keeps the current format. Setting any display format turns the flag
    // off, and turning it back on restores the class default.
    field.SetDefaultFormat(false);
    EXPECT_EQ(field.DisplayFormat(), "#,##0.00");
    field.SetDisplayFormat("0.0");
    EXPECT_FALSE(field.GetDefaultFormat());
    field.SetDefaultFormat(true);
    EXPECT_EQ(field.DisplayFormat(), "#,##0.00");
    // The same flag can also be set by name through the property system.
    EXPECT_TRUE(SetPropValue(&field, "DefaultFormat", Variant(false)));
    EXPECT_FALSE(field.GetDefaultFormat());
}

TEST_F(QVFieldsTest, ColourFieldsShowAndTakeHexadecimal) {
    OneField<TQVIntegerField> f;
    TQVIntegerField* field = f.Field;
    // ForColor sets a six-character upper-case mask and a "$" display format.
    field->SetForColor(true);
    EXPECT_EQ(field->EditMask(), ">aaaaaa;1; ");
    EXPECT_EQ(field->DisplayFormat(), "$#######0");
    // Worked example: 255 shows as "FF0000", and "0000ff" stores 0xFF0000. The first pair of the
    // text is therefore the low byte of the integer.
    field->SetAsIntegerValue(255); // pure red
    EXPECT_EQ(field->DisplayText(), "FF0000");
    EXPECT_EQ(field->Text(), "FF0000");
    field->SetEditText("00FF00");
    EXPECT_EQ(field->AsInteger(), 0x00FF00);
    field->SetEditText("0000ff");
    EXPECT_EQ(field->AsInteger(), 0xFF0000);
    // Six blanks, the mask's blank character, clear the field.
    field->SetEditText("      ");
    EXPECT_TRUE(field->IsNull());
    EXPECT_EQ(field->DisplayText(), "");
    EXPECT_THROW(field->SetEditText("GG0000"), EConvertError);
    // A known value is set again so that the refused short entry below can be shown to leave it
    // unchanged.
    field->SetAsIntegerValue(255);
    try {
        field->SetEditText("FFF   ");
        ADD_FAILURE() << "a short colour was accepted";
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), "The string \"FFF   \" is not in the format \"RRGGBB\"");
    }
    EXPECT_EQ(field->AsInteger(), 255) << "keeps its value";

    // Turning colour off restores "###0" but leaves the colour mask. Entry then treats the dot as
    // a thousand separator, so "1.000" becomes 1000.
    field->SetForColor(false);
    EXPECT_EQ(field->DisplayFormat(), "###0");
    EXPECT_EQ(field->EditMask(), ">aaaaaa;1; ") << "the mask stays";
    field->SetEditText("1.000");
    EXPECT_EQ(field->DisplayText(), "1000");
}

TEST_F(QVFieldsTest, LargeIntColourFieldBehavesAsTheIntegerOne) {
    OneField<TQVLargeIntField> f;
    // ForColor is reachable by name on the large-int class too. "0080FF" stores 0xFF8000, the same
    // byte order as the integer class.
    EXPECT_TRUE(SetPropValue(f.Field, "ForColor", Variant(true)));
    EXPECT_EQ(f.Field->EditMask(), ">aaaaaa;1; ");
    f.Field->SetEditText("0080FF");
    EXPECT_EQ(f.Field->AsLargeInt(), 0xFF8000);
    EXPECT_EQ(f.Field->DisplayText(), "0080FF");
}

// Numeric AsBoolean is true for any non-zero value, negatives and fractions included; writing true
// stores 1 and false stores 0.
TEST_F(QVFieldsTest, NumericBooleanAccess) {
    {
        OneField<TQVSmallintField> f;
        f.Field->SetAsIntegerValue(0);
        EXPECT_FALSE(f.Field->AsBoolean());
        f.Field->SetAsIntegerValue(-3);
        EXPECT_TRUE(f.Field->AsBoolean());
        f.Field->SetAsBooleanValue(true);
        EXPECT_EQ(f.Field->AsInteger(), 1);
        f.Field->SetAsBooleanValue(false);
        EXPECT_EQ(f.Field->AsInteger(), 0);
    }
    {
        OneField<TQVIntegerField> f;
        f.Field->SetAsBooleanValue(true);
        EXPECT_EQ(f.Field->AsInteger(), 1);
        EXPECT_TRUE(f.Field->AsBoolean());
    }
    {
        OneField<TQVLargeIntField> f;
        // 1 << 40 has no bits in the low 32, so reading true shows that the whole 64-bit value is
        // tested.
        f.Field->SetAsLargeIntValue(1LL << 40);
        EXPECT_TRUE(f.Field->AsBoolean());
    }
    {
        OneField<TQVFloatField> f;
        f.Field->SetAsFloatValue(0.25);
        EXPECT_TRUE(f.Field->AsBoolean());
        f.Field->SetAsBooleanValue(true);
        EXPECT_DOUBLE_EQ(f.Field->AsFloat(), 1.0);
        f.Field->SetAsBooleanValue(false);
        EXPECT_FALSE(f.Field->AsBoolean());
    }
    {
        OneField<TQVBCDField> f;
        f.Field->SetAsFloatValue(0.0001);
        EXPECT_TRUE(f.Field->AsBoolean());
        f.Field->SetAsFloatValue(0);
        EXPECT_FALSE(f.Field->AsBoolean());
    }
}

// The Boolean field displays "1" and "0", but its edit text stays "True" and "False"; a null value
// displays as empty.
TEST_F(QVFieldsTest, BooleanFieldShowsOneAndZero) {
    OneField<TQVBooleanField> f;
    EXPECT_EQ(f.Field->DisplayText(), "") << "null";
    f.Field->SetAsBooleanValue(true);
    EXPECT_EQ(f.Field->DisplayText(), "1");
    EXPECT_EQ(f.Field->Text(), "True");
    f.Field->SetAsBooleanValue(false);
    EXPECT_EQ(f.Field->DisplayText(), "0");
    EXPECT_EQ(f.Field->Text(), "False");
    // An OnGetText handler replaces the class's own display text.
    f.Field->OnGetText = [](TField*, QString& text, bool) { text = "own"; };
    EXPECT_EQ(f.Field->DisplayText(), "own");
}

// ---------------------------------------------------------------------------
// Strings

TEST_F(QVFieldsTest, AllowedValuesCheckTextEntry) {
    // Each case gives the extended type, whether only allowed values are accepted, the text typed
    // and whether it is taken.
    struct Case {
        TExtFieldType Type;
        bool OnlyAllowed;
        QString Typed;
        bool Accepted;
    };
    // Worked cases: a combo box with OnlyAllowed takes "beta" (matched regardless of case) and
    // empty text, but refuses "Delta". A radio group takes "0", "2" and "-5" but refuses "3" and
    // "x" even with OnlyAllowed off. Colour box, normal and multi-value types take any text.
    const Case cases[] = {
        {xftComboBox, true, "Beta", true},   {xftComboBox, true, "beta", true},
        {xftComboBox, true, "Delta", false}, {xftComboBox, true, "", true},
        {xftComboBox, false, "Delta", true}, {xftRadioGroup, true, "0", true},
        {xftRadioGroup, true, "2", true},    {xftRadioGroup, true, "-5", true},
        {xftRadioGroup, true, "3", false},   {xftRadioGroup, true, "x", false},
        {xftRadioGroup, false, "3", false},  {xftColorBox, true, "anything", true},
        {xftNormal, true, "Delta", true},    {xftMultiValue, true, "Delta", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString("%1 %2 %3")
                         .arg(int(c.Type))
                         .arg(int(c.OnlyAllowed))
                         .arg(c.Typed)
                         .toStdString());
        // Size 20 and the allowed values are set before the data set opens; the display label
        // "Kind" is the name the error message uses.
        OneField<TQVStringField> f(20, [&](TQVStringField* field) {
            field->SetDisplayLabel("Kind");
            field->SetExtFieldType(c.Type);
            field->SetOnlyAllowed(c.OnlyAllowed);
            field->AllowedValues()->SetCommaText("Alpha,Beta,Gamma");
        });
        // SetData writes "Old" without text entry, so a refused entry can be checked to leave it
        // in place.
        f.Field->SetData(QStringLiteral("Old"));
        if (c.Accepted) {
            f.Field->SetEditText(c.Typed);
            EXPECT_EQ(f.Field->AsString(), c.Typed);
        } else {
            try {
                f.Field->SetEditText(c.Typed);
                ADD_FAILURE() << "accepted";
            } catch (const EDatabaseError& e) {
                EXPECT_EQ(e.Message(), "Value \"" + c.Typed + "\" of field \"Kind\" is wrong!");
            }
            EXPECT_EQ(f.Field->AsString(), "Old") << "keeps its old value";
        }
    }
}

TEST_F(QVFieldsTest, LetterCaseOfTextEntry) {
    OneField<TQVStringField> f;
    // With no case set, the text is stored as typed.
    f.Field->SetEditText("Città a");
    EXPECT_EQ(f.Field->AsString(), "Città a");
    f.Field->SetCharCase(ccUpperCase);
    // Upper case converts only a to z, so the accented letter stays lower case; lower case is not
    // applied by the field at all.
    f.Field->SetEditText("Città a");
    EXPECT_EQ(f.Field->AsString(), "CITTà A") << "a to z only";
    f.Field->SetCharCase(ccLowerCase);
    f.Field->SetEditText("AbC");
    EXPECT_EQ(f.Field->AsString(), "AbC") << "lower case is left to the editor";

    OneField<TQVMemoField> m;
    m.Field->SetCharCase(ccUpperCase);
    // The memo field applies upper case too and keeps the CR LF break.
    m.Field->SetEditText("note\r\nline");
    EXPECT_EQ(m.Field->AsString(), "NOTE\r\nLINE");
}

TEST_F(QVFieldsTest, StringBooleanReadsBackWhatItWrites) {
    struct Case {
        QString Stored;
        bool Expected;
    };
    // True only for these exact forms; " Y" fails, so the text is not trimmed, and "F" reads
    // false.
    const Case cases[] = {{"Yes", true}, {"true", true}, {"T", true},   {"y", true},
                          {"1", true},   {"No", false},  {"0", false},  {"false", false},
                          {"", false},   {"x", false},   {" Y", false}, {"F", false}};
    OneField<TQVStringField> f;
    for (const Case& c : cases) {
        f.Field->SetAsStringValue(c.Stored);
        EXPECT_EQ(f.Field->AsBoolean(), c.Expected) << c.Stored.toStdString();
    }
    // Writing a Boolean stores "0" or "1", both of which the reader accepts, so the value survives
    // a round trip.
    f.Field->SetAsBooleanValue(false);
    EXPECT_EQ(f.Field->AsString(), "0");
    EXPECT_FALSE(f.Field->AsBoolean());
    f.Field->SetAsBooleanValue(true);
    EXPECT_EQ(f.Field->AsString(), "1");
    EXPECT_TRUE(f.Field->AsBoolean()) << "a value written reads back the same";

    OneField<TQVWideStringField> w;
    w.Field->SetAsBooleanValue(true);
    EXPECT_EQ(w.Field->AsString(), "1");
    EXPECT_TRUE(w.Field->AsBoolean());
}

TEST_F(QVFieldsTest, AllowedValueListsAreMadeOnFirstReadAndCopiedOnAssign) {
    TQVStringField field;
    TQVWideStringField wide;
    TStringList values;
    // Both fields copy the list: clearing the source afterwards leaves them unchanged. The string
    // field keeps the given order, while the wide field sorts without regard to case.
    values.SetCommaText("Zulu,alpha,Mike");
    field.SetAllowedValues(values);
    wide.SetAllowedValues(values);
    values.Clear();
    EXPECT_EQ(field.AllowedValues()->CommaText(), "Zulu,alpha,Mike") << "order given";
    EXPECT_EQ(wide.AllowedValues()->CommaText(), "alpha,Mike,Zulu") << "kept sorted";
    // The descriptions list already exists on first read and is empty.
    EXPECT_EQ(field.AllowedValueDescriptions()->Count(), 0);

    // By name, the list properties take and return a QStringList variant.
    EXPECT_TRUE(SetPropValue(&field, "AllowedValueDescriptions",
                             Variant(QVariant(QStringList{"Z", "A", "M"}))));
    EXPECT_EQ(field.AllowedValueDescriptions()->CommaText(), "Z,A,M");
    EXPECT_EQ(GetPropValue(&field, "AllowedValues").Value().toStringList(),
              (QStringList{"Zulu", "alpha", "Mike"}));
}

// ---------------------------------------------------------------------------
// Memos and blobs

TEST_F(QVFieldsTest, MemoDisplayTextIsTheStartOfTheText) {
    struct Case {
        QString Stored;
        QString Display;
    };
    // 100 characters is the display limit, so this case must come back whole.
    const QString hundred(100, u'a');
    // Worked cases: 150 characters are cut to 100; each CR LF shows as two spaces, while a lone LF
    // stays. 98 characters plus CR LF plus "d" makes 101, and cutting to 100 keeps the two spaces
    // but drops the "d".
    const Case cases[] = {
        {QString(150, u'b'), QString(100, u'b')},
        {"one\r\ntwo", "one  two"},
        {"lone\nfeed", "lone\nfeed"},
        {QString(98, u'c') + "\r\nd", QString(98, u'c') + "  "},
        {hundred, hundred},
    };
    // The plain and wide memo classes get the same text side by side, and both must agree.
    OneField<TQVMemoField> m;
    OneField<TQVWideMemoField> w;
    for (const Case& c : cases) {
        m.Field->SetAsStringValue(c.Stored);
        w.Field->SetAsStringValue(c.Stored);
        EXPECT_EQ(m.Field->DisplayText(), c.Display);
        EXPECT_EQ(w.Field->DisplayText(), c.Display);
        // Only the display text is cut; Text returns the stored value whole.
        EXPECT_EQ(m.Field->Text(), c.Stored) << "the edit text is whole";
    }
    // Clear leaves a null variant and an empty display text, and an OnGetText handler still
    // overrides it.
    m.Field->Clear();
    EXPECT_EQ(m.Field->DisplayText(), "");
    EXPECT_TRUE(m.Field->AsVariant().IsNull());
    m.Field->OnGetText = [](TField*, QString& text, bool) { text = "own"; };
    EXPECT_EQ(m.Field->DisplayText(), "own");
}

TEST_F(QVFieldsTest, BlobShowsTextOnlyForMemoTypes) {
    OneField<TQVBlobField> binary;
    binary.Field->SetAsStringValue("abc");
    // A binary blob shows "(BLOB)" whatever it holds.
    EXPECT_EQ(binary.Field->DisplayText(), "(BLOB)");
    binary.Field->Clear();
    EXPECT_TRUE(binary.Field->AsVariant().IsNull());

    for (TFieldType type : {ftMemo, ftFmtMemo}) {
        // Setting the blob type to a memo type before the data set opens makes the field display
        // its text, with CR LF shown as two spaces.
        OneField<TQVBlobField> memo(0, [&](TQVBlobField* f) { f->SetBlobType(type); });
        memo.Field->SetAsStringValue("x\r\ny");
        EXPECT_EQ(memo.Field->DisplayText(), "x  y");
    }
}

// ---------------------------------------------------------------------------
// Dates and times

TEST_F(QVFieldsTest, NewDateTimeFieldHasNoFormatUntilAskedFor) {
    TQVDateTimeField field;
    // A new date-time field has the flag off, no mask or format, and a display width of 19.
    EXPECT_FALSE(field.GetDefaultFormat());
    EXPECT_EQ(field.EditMask(), "");
    EXPECT_EQ(field.DisplayFormat(), "");
    EXPECT_EQ(field.DisplayWidth(), 19);
    // Turning the flag on takes the date mask and the pinned short date format; the SQL timestamp
    // class follows the same rule.
    field.SetDefaultFormat(true);
    EXPECT_EQ(field.EditMask(), "!99/99/9999;1; ");
    EXPECT_EQ(field.DisplayFormat(), "dd/mm/yyyy");

    TQVSQLTimeStampField stamp;
    EXPECT_FALSE(stamp.GetDefaultFormat());
    EXPECT_EQ(stamp.DisplayWidth(), 19);
    stamp.SetDefaultFormat(true);
    EXPECT_EQ(stamp.EditMask(), "!99/99/9999;1; ");
}

TEST_F(QVFieldsTest, BlankMaskTextsClearDateTimes) {
    const QStringList blanks = {GetDateMaskBlank(),        GetDateTimeMaskBlankHM(),
                                GetDateTimeMaskBlankHMS(), GetTimeMaskBlankMS(),
                                GetShortTimeMaskBlank(),   GetLongTimeMaskBlank()};
    EXPECT_EQ(blanks[0], "  /  /    ");
    OneField<TQVDateTimeField> f;
    OneField<TQVSQLTimeStampField> s;
    // Each blank mask text typed into a field holding a date makes it null, for both classes.
    for (const QString& blank : blanks) {
        f.Field->SetAsDateTimeValue(EncodeDate(2026, 12, 14));
        f.Field->SetEditText(blank);
        EXPECT_TRUE(f.Field->IsNull()) << blank.toStdString();
        s.Field->SetAsDateTimeValue(EncodeDate(2026, 12, 14));
        s.Field->SetEditText(blank);
        EXPECT_TRUE(s.Field->IsNull()) << blank.toStdString();
    }
    // Typed zero times are not blanks: they give a non-null value of zero.
    for (const QString& zero : {QString("00:00"), QString("00:00:00")}) {
        f.Field->Clear();
        f.Field->SetEditText(zero);
        EXPECT_FALSE(f.Field->IsNull());
        EXPECT_EQ(f.Field->AsDateTime(), 0.0);
    }
    // A full date and time parses with the pinned separators, and an impossible day and month
    // raise EConvertError.
    f.Field->SetEditText("14/12/2026 10:30");
    EXPECT_DOUBLE_EQ(f.Field->AsDateTime(), EncodeDateTime(2026, 12, 14, 10, 30, 0, 0));
    EXPECT_THROW(f.Field->SetEditText("32/13/2026"), EConvertError);
}

TEST_F(QVFieldsTest, RequiredZeroTimeShowsAsZeroTime) {
    // Required is set before the data set opens. With value 0, a time display format shows the
    // zero time rather than an empty text.
    OneField<TQVDateTimeField> f(0, [](TQVDateTimeField* field) { field->SetRequired(true); });
    TQVDateTimeField* field = f.Field;
    field->SetAsDateTimeValue(0);
    field->SetDisplayFormat("hh:mm");
    EXPECT_EQ(field->DisplayText(), "00:00");
    field->SetDisplayFormat("hh:mm:ss");
    EXPECT_EQ(field->DisplayText(), "00:00:00");

    // With a time mask, the edit text is fitted to the mask's hours, minutes and seconds.
    field->SetEditMask("!99:99;1; ");
    EXPECT_EQ(field->Text(), "00:00");
    field->SetEditMask("!99:99:99;1; ");
    EXPECT_EQ(field->Text(), "00:00:00");
    // With a date-time mask, the edit text falls back to the display text, which here is the date
    // of value zero.
    field->SetEditMask("!99/99/9999 99:99;1; ");
    field->SetDisplayFormat("dd/mm/yyyy");
    EXPECT_EQ(field->Text(), "30/12/1899") << "the display text, not fitted";
}

TEST_F(QVFieldsTest, EditTextIsFittedToHourAndMinuteMasks) {
    OneField<TQVDateTimeField> f;
    TQVDateTimeField* field = f.Field;
    field->SetAsDateTimeValue(EncodeDateTime(2026, 12, 14, 10, 30, 15, 0));
    // With no mask, the edit text carries the seconds.
    EXPECT_EQ(field->Text(), "14/12/2026 10:30:15");
    // A mask with hours and minutes only cuts the seconds, and midnight still shows "00:00".
    field->SetEditMask("!99/99/9999 99:99;1; ");
    EXPECT_EQ(field->Text(), "14/12/2026 10:30");
    field->SetAsDateTimeValue(EncodeDate(2026, 12, 14));
    EXPECT_EQ(field->Text(), "14/12/2026 00:00");
    // On a field that is not required, value 0 shows as its date with a time, not as a bare zero
    // time.
    field->SetAsDateTimeValue(0);
    EXPECT_EQ(field->Text(), "30/12/1899 00:00") << "not required: no zero time";
}

TEST_F(QVFieldsTest, TimeStampEditTextFollowsTheDisplayFormat) {
    OneField<TQVSQLTimeStampField> f;
    f.Field->SetAsDateTimeValue(EncodeDateTime(2026, 12, 14, 10, 30, 0, 0));
    EXPECT_EQ(f.Field->Text(), "14/12/2026 10:30:00");
    // The timestamp's edit text follows its display format, so a date-only format drops the time
    // from both texts.
    f.Field->SetDisplayFormat("dd/mm/yyyy");
    EXPECT_EQ(f.Field->Text(), "14/12/2026");
    EXPECT_EQ(f.Field->DisplayText(), "14/12/2026");
}

// ---------------------------------------------------------------------------
// Shared properties

TEST_F(QVFieldsTest, CaptionsFallBackToTheDisplayLabel) {
    TQVStringField field;
    field.SetFieldName("Name");
    // With no display label set, both captions show the field name.
    EXPECT_EQ(field.EditCaption(), "Name");
    EXPECT_EQ(field.ColumnTitle(), "Name");
    field.SetDisplayLabel("Player name");
    EXPECT_EQ(field.EditCaption(), "Player name");
    // Values set directly win and are readable by name. Clearing the edit caption falls back to
    // the display label again.
    field.SetEditCaption("Nome");
    field.SetColumnTitle("N.");
    EXPECT_EQ(GetPropValue(&field, "EditCaption").AsString(), "Nome");
    EXPECT_EQ(GetPropValue(&field, "ColumnTitle").AsString(), "N.");
    field.SetEditCaption(QString());
    EXPECT_EQ(field.EditCaption(), "Player name");
}

TEST_F(QVFieldsTest, CaptionChangeTellsTheLinksOfALayoutChange) {
    OneField<TQVIntegerField> f;
    TDataSource source;
    source.SetDataSet(&f.DataSet);
    // The link counts LayoutChanged calls reaching it through the data source.
    struct Link : TDataLink {
        int Layouts = 0;
        void LayoutChanged() override { ++Layouts; }
    } link;
    link.SetDataSource(&source);
    // Each real change of caption or title sends one layout change; setting the same value again
    // sends none.
    f.Field->SetEditCaption("Points");
    EXPECT_EQ(link.Layouts, 1);
    f.Field->SetEditCaption("Points");
    EXPECT_EQ(link.Layouts, 1) << "the same value changes nothing";
    f.Field->SetColumnTitle("Pts");
    EXPECT_EQ(link.Layouts, 2);
    link.SetDataSource(nullptr);
}

TEST_F(QVFieldsTest, EditableIsFalseForReadOnlyFields) {
    TQVDateField field;
    EXPECT_TRUE(field.Editable());
    // Read-only wins over the field's own Editable flag; once ReadOnly is off, the flag decides
    // and is readable by name.
    field.SetReadOnly(true);
    EXPECT_FALSE(field.Editable());
    field.SetReadOnly(false);
    field.SetEditable(false);
    EXPECT_FALSE(GetPropValue(&field, "Editable").AsBoolean());
}

TEST_F(QVFieldsTest, EveryClassPublishesItsPropertiesByName) {
    // The name groups nest. Formatted classes add DefaultFormat to the shared set, and text
    // classes add the list and case properties. Integer and large int add ForColor, memo classes
    // add ExtMemoFieldType and CharCase but not DefaultFormat, FMT BCD has only the captions, and
    // the object, variant and GUID classes have none.
    const QStringList captions = {"EditCaption", "ColumnTitle", "Editable"};
    const QStringList shared = captions + QStringList{"CalcFieldsOnChange"};
    const QStringList formatted = shared + QStringList{"DefaultFormat"};
    const QStringList text =
        formatted +
        QStringList{"ExtFieldType",       "AllowedValues",        "AllowedValueDescriptions",
                    "OnlyAllowed",        "DialogFilter",         "CharCase",
                    "ReferenceClassName", "MultiValueContentType"};
    const QStringList color = formatted + QStringList{"ForColor"};
    const QStringList memo = shared + QStringList{"ExtMemoFieldType", "CharCase"};
    const QStringList all = text + QStringList{"ForColor", "ExtMemoFieldType"};
    struct Case {
        std::function<TField*()> Make;
        const char* ClassName;
        QStringList Has;
    };
    const Case cases[] = {
        {[] { return new TQVStringField; }, "TQVStringField", text},
        {[] { return new TQVWideStringField; }, "TQVWideStringField", text},
        {[] { return new TQVSmallintField; }, "TQVSmallintField", formatted},
        {[] { return new TQVIntegerField; }, "TQVIntegerField", color},
        {[] { return new TQVLargeIntField; }, "TQVLargeIntField", color},
        {[] { return new TQVWordField; }, "TQVWordField", formatted},
        {[] { return new TQVAutoIncField; }, "TQVAutoIncField", formatted},
        {[] { return new TQVBooleanField; }, "TQVBooleanField", formatted},
        {[] { return new TQVFloatField; }, "TQVFloatField", formatted},
        {[] { return new TQVCurrencyField; }, "TQVCurrencyField", formatted},
        {[] { return new TQVBCDField; }, "TQVBCDField", formatted},
        {[] { return new TQVFMTBCDField; }, "TQVFMTBCDField", captions},
        {[] { return new TQVDateField; }, "TQVDateField", shared},
        {[] { return new TQVTimeField; }, "TQVTimeField", shared},
        {[] { return new TQVDateTimeField; }, "TQVDateTimeField", formatted},
        {[] { return new TQVSQLTimeStampField; }, "TQVSQLTimeStampField", formatted},
        {[] { return new TQVBytesField; }, "TQVBytesField", shared},
        {[] { return new TQVVarBytesField; }, "TQVVarBytesField", shared},
        {[] { return new TQVGraphicField; }, "TQVGraphicField", shared},
        {[] { return new TQVBlobField; }, "TQVBlobField", shared},
        {[] { return new TQVMemoField; }, "TQVMemoField", memo},
        {[] { return new TQVWideMemoField; }, "TQVWideMemoField", memo},
        {[] { return new TQVADTField; }, "TQVADTField", {}},
        {[] { return new TQVArrayField; }, "TQVArrayField", {}},
        {[] { return new TQVReferenceField; }, "TQVReferenceField", {}},
        {[] { return new TQVDataSetField; }, "TQVDataSetField", {}},
        {[] { return new TQVVariantField; }, "TQVVariantField", {}},
        {[] { return new TQVInterfaceField; }, "TQVInterfaceField", {}},
        {[] { return new TQVIDispatchField; }, "TQVIDispatchField", {}},
        {[] { return new TQVGuidField; }, "TQVGuidField", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ClassName);
        // The field has no owner, so the unique_ptr frees it. The class-name check confirms that
        // each class carries its own meta object.
        const std::unique_ptr<TField> field(c.Make());
        EXPECT_STREQ(field->metaObject()->className(), c.ClassName);
        // Every name is checked on every class, so a property a class should not have fails as
        // well as a missing one.
        for (const QString& name : all)
            EXPECT_EQ(HasProperty(field.get(), name), c.Has.contains(name)) << name.toStdString();
    }
}

TEST_F(QVFieldsTest, FieldsDeriveFromTheLayersFieldOfTheSameType) {
    // qobject_cast confirms each library class derives from the layer's class of the same type.
    // GUID and FMT BCD are checked by data type instead.
    EXPECT_NE(qobject_cast<TStringField*>(std::make_unique<TQVStringField>().get()), nullptr);
    EXPECT_NE(qobject_cast<TWideStringField*>(std::make_unique<TQVWideStringField>().get()),
              nullptr);
    EXPECT_NE(qobject_cast<TLargeintField*>(std::make_unique<TQVLargeIntField>().get()), nullptr);
    EXPECT_NE(qobject_cast<TSQLTimeStampField*>(std::make_unique<TQVSQLTimeStampField>().get()),
              nullptr);
    EXPECT_NE(qobject_cast<TWideMemoField*>(std::make_unique<TQVWideMemoField>().get()), nullptr);
    EXPECT_NE(qobject_cast<TIDispatchField*>(std::make_unique<TQVIDispatchField>().get()), nullptr);
    EXPECT_EQ(TQVGuidField().DataType(), ftGuid);
    EXPECT_EQ(TQVFMTBCDField().DataType(), ftFMTBcd);
}

TEST_F(QVFieldsTest, CalcFieldsOnChangeRunsTheHandlerWhenTheDataSetDoesNot) {
    TClientDataSet ds;
    auto* points = AddField<TQVIntegerField>(ds, "Points");
    auto* total = AddField<TQVIntegerField>(ds, "Total");
    total->SetFieldKind(fkCalculated);
    // With automatic recalculation off, OnCalcFields runs only when asked.
    ds.SetAutoCalcFields(false);
    int calls = 0;
    ds.OnCalcFields = [&](TDataSet*) {
        ++calls;
        total->SetAsIntegerValue(points->AsInteger() * 2);
    };
    ds.CreateDataSet();
    ds.Append();
    // The count is taken after Append, so any calls made while opening and appending are not
    // counted.
    const int before = calls;
    points->SetAsIntegerValue(3);
    EXPECT_EQ(calls, before) << "off by default";

    std::vector<QString> order;
    points->OnChange = [&](TField*) { order.push_back("change"); };
    // With CalcFieldsOnChange on, the field runs the handler itself after OnChange: 5 × 2 gives a
    // total of 10.
    points->SetCalcFieldsOnChange(true);
    ds.OnCalcFields = [&](TDataSet*) {
        order.push_back("calc");
        total->SetAsIntegerValue(points->AsInteger() * 2);
    };
    points->SetAsIntegerValue(5);
    EXPECT_EQ(order, (std::vector<QString>{"change", "calc"}));
    EXPECT_EQ(total->AsInteger(), 10);
    // Cancel drops the appended record.
    ds.Cancel();
}

TEST_F(QVFieldsTest, CalcFieldsOnChangeLeavesDataSetsThatRecalculateThemselves) {
    TClientDataSet ds;
    auto* name = AddField<TQVStringField>(ds, "Name");
    // AutoCalcFields keeps its default here, so the data set recalculates on its own. The field
    // must not add a second run.
    name->SetCalcFieldsOnChange(true);
    int calls = 0;
    ds.OnCalcFields = [&](TDataSet*) { ++calls; };
    ds.CreateDataSet();
    ds.Append();
    // Reset after Append, so only calls caused by the change count.
    calls = 0;
    name->SetAsStringValue("x");
    EXPECT_LE(calls, 1) << "only the data set's own recalculation";
    ds.Cancel();
}

// The first field of the library widens a short year; checked in a child
// that runs the test program afresh, since the module starts once per process.
TEST(QVFieldsStartDeathTest, FirstFieldWidensTheShortDateYear) {
    // The threadsafe style re-runs the program for the child. Inside it, a two-digit year format
    // is set before any library field exists, and the exit code is 0 only if it has become a
    // four-digit year after the first field.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            TFormatSettings fs = FormatSettings();
            fs.ShortDateFormat = "dd/mm/yy";
            SetFormatSettings(fs);
            TQVStringField field;
            std::exit(FormatSettings().ShortDateFormat == "dd/mm/yyyy" ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}
