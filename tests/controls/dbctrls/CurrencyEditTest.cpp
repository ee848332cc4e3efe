// The cash-register keys of the currency edits, under Italian separators and
// under a locale that groups with a no-break space; the data-aware currency
// edit on float and integer fields; the number box.

#include "DbTestSupport.h"

#include "controls/QVDBNumberBox.h"
#include "controls/QVXCurrencyEdit.h"
#include "foundation/QVLibMessages.h"

#include <gtest/gtest.h>

#include <QLineEdit>

namespace {

// Keys in a script: digits and signs as typed; "<" Backspace, "#" Delete,
// "~" Esc.
void PressScript(QWidget* edit, const QString& keys) {
    // Each character becomes one key press. Digits map to Qt::Key_0 onward, and any other
    // character is sent with its code point as the key, so "," and "-" arrive as those keys with
    // their own text.
    for (QChar ch : keys) {
        if (ch == '<')
            PressKey(edit, Qt::Key_Backspace, "\b");
        else if (ch == '#')
            PressKey(edit, Qt::Key_Delete);
        else if (ch == '~')
            PressKey(edit, Qt::Key_Escape, "\x1b");
        else if (ch.isDigit())
            PressKey(edit, Qt::Key_0 + ch.digitValue(), QString(ch));
        else
            PressKey(edit, int(ch.unicode()), QString(ch));
    }
}

// One scripted case. The edit starts from Start, may get its caret placed, receives Keys through
// PressScript, and must end showing Text with the caret at CaretAfter.
struct TKeyScript {
    const char* Name;
    const char* Start; // "." groups thousands, "," marks decimals
    int Caret;         // -1: where entering puts it
    const char* Keys;
    const char* Text;
    int CaretAfter;
};

// Read against the expected texts: at the separator, Delete jumps over it and zeroes the next
// decimal, so "123,56" at caret 3 becomes "123,06" with the caret at 5. Delete at caret 1 of
// "1.234,56" skips the point and removes the 2, giving "134,56"; a second Delete removes the 3,
// giving "14,56".
const TKeyScript Scripts[] = {
    {"a new edit types into the integer part", "0,00", -1, "123", "123,00", 3},
    {"the separator moves to the decimals", "0,00", -1, "123,45", "123,45", 6},
    {"a digit at the very end is ignored", "0,00", -1, "123,456", "123,45", 6},
    {"the point is the decimal separator too", "0,00", -1, "12.5", "12,50", 4},
    {"thousands are grouped as they come", "0,00", -1, "1234", "1.234,00", 5},
    {"backspace at the integer end", "0,00", -1, "1234<", "123,00", 3},
    {"the first digit replaces the value", "123,45", -1, "7", "7,00", 1},
    {"delete after the first digit", "1.234,56", 1, "#", "134,56", 1},
    {"delete over a thousand separator", "1.234,56", 1, "##", "14,56", 1},
    {"delete in the decimals writes a zero", "123,56", 3, "#", "123,06", 5},
    {"backspace at the very end", "123,56", 6, "<", "123,50", 5},
    {"backspace right after the separator", "123,56", 4, "<", "12,56", 3},
    {"backspace before a thousand separator", "1.234,00", 2, "<", "234,00", 0},
    {"esc goes to the integer end", "123,56", 6, "~", "123,56", 3},
    {"minus and plus are refused by default", "123,00", -1, "-", "123,00", 3},
};

// The test is parameterized by the thousand separator; the decimal separator is the comma in both
// runs.
class CurrencyKeys : public ::testing::TestWithParam<QChar> {};

// Turns a script written with "." for thousands into the locale under test. For example,
// "1.234,00" becomes "1", U+00A0, "234,00" under the no-break space. The comma is left as it is.
QString InLocale(const char* text, QChar thousand) {
    QString s = QString::fromLatin1(text);
    s.replace('.', thousand);
    return s;
}

// All scripts run in one shown window. Each script gets a fresh edit, deleted at the end of its
// iteration, so no state carries from one script to the next.
TEST_P(CurrencyKeys, FollowTheCashRegisterRules) {
    TFormatGuard format(',', GetParam());
    QWidget window;
    window.show();
    for (const TKeyScript& s : Scripts) {
        auto* edit = new TQVXCurrencyEdit(&window);
        edit->SetText(InLocale(s.Start, GetParam()));
        // The focus-in is what puts the edit into its entering state. A caret from the table is
        // set only afterwards, so it overrides the position entering chose.
        SendFocus(edit, QEvent::FocusIn);
        if (s.Caret >= 0)
            edit->setCursorPosition(s.Caret);
        PressScript(edit, QString::fromLatin1(s.Keys));
        EXPECT_EQ(edit->text(), InLocale(s.Text, GetParam())) << s.Name;
        EXPECT_EQ(edit->cursorPosition(), s.CaretAfter) << s.Name;
        delete edit;
    }
}

// gtest parameter names may only hold letters, digits and underscores, so the generator gives each
// separator a readable name instead of printing the QChar.
INSTANTIATE_TEST_SUITE_P(Locales, CurrencyKeys, ::testing::Values(QChar('.'), QChar(0x00A0)),
                         [](const ::testing::TestParamInfo<QChar>& param) {
                             return param.param == QChar('.') ? std::string("Italian")
                                                              : std::string("NoBreakSpace");
                         });

// Fixture for the plain currency edit under Italian separators: comma for decimals, point for
// thousands.
class CurrencyEdit : public ::testing::Test {
protected:
    CurrencyEdit() : format(',', '.') {
        edit = new TQVXCurrencyEdit(&window);
        window.show();
    }
    // Members are destroyed in reverse order, so the format guard outlives the window and the edit
    // on it.
    TFormatGuard format;
    QWidget window;
    TQVXCurrencyEdit* edit;
};

TEST_F(CurrencyEdit, StartsAtZeroThatCountsAsEmpty) {
    EXPECT_EQ(edit->text(), "0,00");
    EXPECT_TRUE(edit->IsEmpty());
    EXPECT_EQ(edit->FormatString(), "#,##0.00");
    EXPECT_EQ(edit->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    edit->SetTextAsFloat(1234.5);
    EXPECT_EQ(edit->text(), "1.234,50");
    EXPECT_DOUBLE_EQ(edit->TextAsFloat(), 1234.5);
    EXPECT_FALSE(edit->IsEmpty());
}

// Sign keys are refused by default (see the last script), so the mask is widened before the
// focus-in.
TEST_F(CurrencyEdit, SignsFollowNumberValues) {
    edit->SetText("123,00");
    edit->SetNumberValues(nvNegative | nvPositive);
    SendFocus(edit, QEvent::FocusIn);
    PressScript(edit, "-");
    EXPECT_EQ(edit->text(), "-123,00");
    PressScript(edit, "+");
    EXPECT_EQ(edit->text(), "123,00");

    // A sign key ends the replacing of the value: typing goes on in it.
    PressScript(edit, "4");
    // After "+", the 4 is appended to 123 instead of replacing it, giving 1234, grouped as
    // "1.234,00".
    EXPECT_EQ(edit->text(), "1.234,00");
    // With only negatives allowed, the next entry after a fresh focus-in, which replaces the
    // value, comes out negative: typing 5 gives "-5,00", read as -5.
    edit->SetNumberValues(nvNegative);
    SendFocus(edit, QEvent::FocusIn);
    PressScript(edit, "5");
    EXPECT_EQ(edit->text(), "-5,00");
    EXPECT_DOUBLE_EQ(edit->TextAsFloat(), -5);

    // An empty mask is refused with EComponentError, and the previous mask, nvNegative alone,
    // stays in place.
    EXPECT_THROW(edit->SetNumberValues(0), EComponentError);
    EXPECT_EQ(edit->NumberValues(), int(nvNegative));
}

TEST_F(CurrencyEdit, DecimalsAndMaxLength) {
    edit->SetDecimals(0);
    EXPECT_EQ(edit->FormatString(), "#,##0");
    EXPECT_EQ(edit->text(), "0");
    edit->SetDecimals(14); // MaxLength - 1: ignored
    EXPECT_EQ(edit->Decimals(), 0);
    edit->SetDecimals(3);
    EXPECT_EQ(edit->FormatString(), "#,##0.000");
    EXPECT_EQ(edit->text(), "0,000");

    // A try/catch is used rather than EXPECT_THROW so that the message text can be compared as
    // well.
    try {
        edit->SetMaxLength(0);
        FAIL() << "no error";
    } catch (const EComponentError& e) {
        EXPECT_EQ(e.Message(), QVLibMessages::ERR_MAX_LENGTH());
    }
    // The refused length leaves the maximum at its default of 15.
    EXPECT_EQ(edit->MaxLength(), 15);
    edit->SetDecimals(2);
    edit->SetMaxLength(5);
    SendFocus(edit, QEvent::FocusIn);
    // "12,00" already fills five characters, so the 3 and the 4 find no room.
    PressScript(edit, "1234");
    EXPECT_EQ(edit->text(), "12,00"); // no digit beyond five characters
}

// Outside the focus the text carries the symbol and a space before the number, while TextAsFloat
// still reads 12.5. Focus-in drops the symbol for typing, and focus-out puts it back in front of
// the new value, here 3 replacing 12.5.
TEST_F(CurrencyEdit, TheSymbolStandsBeforeTheNumberOutsideTheFocus) {
    edit->SetTextAsFloat(12.5);
    edit->SetSigla("EUR");
    EXPECT_EQ(edit->text(), "EUR 12,50");
    EXPECT_DOUBLE_EQ(edit->TextAsFloat(), 12.5);
    SendFocus(edit, QEvent::FocusIn);
    EXPECT_EQ(edit->text(), "12,50");
    PressScript(edit, "3");
    SendFocus(edit, QEvent::FocusOut);
    EXPECT_EQ(edit->text(), "EUR 3,00");
}

// Setting QLineEdit's read-only flag is enough for the edit to drop digit keys; the zero stays.
TEST_F(CurrencyEdit, ReadOnlyTakesNoDigits) {
    edit->setReadOnly(true);
    SendFocus(edit, QEvent::FocusIn);
    PressScript(edit, "12");
    EXPECT_EQ(edit->text(), "0,00");
}

// ---------------------------------------------------------------------------
// The data-aware currency edit

class DbCurrencyEdit : public ::testing::Test {
protected:
    // Same separators as the plain fixture, with the edit bound to the one-record table from its
    // construction.
    DbCurrencyEdit() : format(',', '.') {
        edit = new TQVXDBCurrencyEdit(&window);
        edit->SetDataSource(&db.Source);
        window.show();
    }
    TFormatGuard format;
    TDbTestTable db;
    QWidget window;
    TQVXDBCurrencyEdit* edit;
};

// Unfocused, the field's display format groups 1234.5 as "1.234,500". Focus-in takes three
// decimals from that format and puts the caret at 5, the end of the integer part "1.234".
TEST_F(DbCurrencyEdit, AFloatFieldWithThreeDecimalsGetsTheNumberUngrouped) {
    auto* amount = qobject_cast<TFloatField*>(db.Field("Amount"));
    amount->SetDisplayFormat("#,##0.000");
    edit->SetDataField("Amount");
    EXPECT_EQ(edit->text(), "1.234,500");
    SendFocus(edit, QEvent::FocusIn);
    EXPECT_EQ(edit->Decimals(), 3);
    EXPECT_EQ(edit->FormatFloat(), "#,##0.000");
    EXPECT_EQ(edit->cursorPosition(), 5);

    // OnSetText captures the text the edit hands to the field on leaving: no thousand separators,
    // but the decimal comma and all three decimals, "98765,400".
    QString received;
    amount->OnSetText = [&](TField* field, const QString& text) {
        received = text;
        field->SetAsFloatValue(StrToFloat(text));
    };
    // The comma moves typing into the decimals, so the 4 becomes the first decimal. The first key
    // has already put the table into edit state.
    PressScript(edit, "98765,4");
    EXPECT_EQ(db.Table.State(), dsEdit);
    EXPECT_EQ(edit->text(), "98.765,400");
    SendFocus(edit, QEvent::FocusOut);
    EXPECT_EQ(received, "98765,400");
    EXPECT_DOUBLE_EQ(amount->AsFloat(), 98765.4);
}

// The integer field gets the ungrouped "###0" format, so the five digits stay "12345" rather than
// "12.345" and are written as 12345 on leaving.
TEST_F(DbCurrencyEdit, AnIntegerFieldInEditStateHasNoDecimals) {
    db.Table.Edit();
    edit->SetDataField("Count");
    SendFocus(edit, QEvent::FocusIn);
    EXPECT_EQ(edit->FormatFloat(), "###0");
    EXPECT_EQ(edit->Decimals(), 0);
    PressScript(edit, "12345");
    EXPECT_EQ(edit->text(), "12345");
    SendFocus(edit, QEvent::FocusOut);
    EXPECT_EQ(db.Field("Count")->AsInteger(), 12345);
}

// The beep is silenced only around the refused key. Count still shows its stored 7, and the table
// stays in browse.
TEST_F(DbCurrencyEdit, WithoutAutoEditDigitsAreRefused) {
    db.Source.SetAutoEdit(false);
    edit->SetDataField("Count");
    SendFocus(edit, QEvent::FocusIn);
    SetBeepHandler([] {});
    PressScript(edit, "5");
    SetBeepHandler({});
    EXPECT_EQ(edit->text(), "7");
    EXPECT_EQ(db.Table.State(), dsBrowse);
    // A negative maximum length is refused on the data-aware edit too.
    EXPECT_THROW(edit->SetMaxLength(-1), EComponentError);
}

// ---------------------------------------------------------------------------
// The number box

TEST(NumberBox, DecimalsComeFromTheDisplayFormat) {
    // The cases show that only the run of zeros right after the point counts: "0.0##" gives 1,
    // "0.#0" gives 0, and an empty format gives 0.
    const struct {
        const char* Format;
        int Decimals;
    } cases[] = {{"#,##0.00", 2}, {"0.0##", 1}, {"#,##0", 0}, {"0.000", 3}, {"", 0}, {"0.#0", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(DecimalsFromDisplayFormat(c.Format), c.Decimals) << c.Format;
}

// The Money field holds 12.5. With a display format on a currency field, the box switches to
// currency mode with two decimals.
TEST(NumberBox, ACurrencyFieldShowsTwoDecimalsAndEscRestoresIt) {
    TFormatGuard format(',', '.');
    TDbTestTable db;
    qobject_cast<TNumericField*>(db.Field("Money"))->SetDisplayFormat("#,##0.00");
    QWidget window;
    auto* box = new TQVDBNumberBox(&window);
    box->SetDataSource(&db.Source);
    box->SetDataField("Money");
    window.show();
    EXPECT_EQ(box->Mode(), int(nbmCurrency));
    EXPECT_EQ(box->Decimal(), 2);
    EXPECT_EQ(box->Text(), "12,50");
    EXPECT_EQ(box->Alignment(), int(taRightJustify));

    SendFocus(box, QEvent::FocusIn);
    // Up steps by one, from 12.5 to 13.5, and starts editing. Esc then brings back the field's
    // 12.5 before leaving.
    PressKey(box, Qt::Key_Up);
    EXPECT_EQ(db.Table.State(), dsEdit);
    EXPECT_DOUBLE_EQ(box->Value(), 13.5);
    PressKey(box, Qt::Key_Escape, "\x1b");
    EXPECT_DOUBLE_EQ(box->Value(), 12.5);
    SendFocus(box, QEvent::FocusOut);
    // AsCurrency gives 12.5 as 125000, so it reads the value in ten-thousandths.
    EXPECT_EQ(db.Field("Money")->AsCurrency(), 125000);
}

// Count holds 7. PageUp steps by ten to 17, a refused letter leaves the value alone, and leaving
// writes 17.
TEST(NumberBox, AnIntegerFieldStepsAndWrites) {
    TDbTestTable db;
    QWidget window;
    auto* box = new TQVDBNumberBox(&window);
    box->SetDataSource(&db.Source);
    box->SetDataField("Count");
    window.show();
    EXPECT_EQ(box->Mode(), int(nbmInteger));
    SendFocus(box, QEvent::FocusIn);
    PressKey(box, Qt::Key_PageUp);
    EXPECT_EQ(box->ValueInt(), 17);
    SetBeepHandler([] {});
    PressKey(box, Qt::Key_A, "a"); // no letters in a number
    SetBeepHandler({});
    EXPECT_EQ(box->ValueInt(), 17);
    SendFocus(box, QEvent::FocusOut);
    EXPECT_EQ(db.Field("Count")->AsInteger(), 17);
}

} // namespace
