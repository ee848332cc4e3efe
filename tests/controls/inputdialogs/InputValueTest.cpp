// The input-value dialog: the editor each call shows, what OK and Cancel give
// back, and OK refused while the entry cannot be read.

#include "controls/FQVInputValue.h"
#include "foundation/QVCommonMessages.h"
#include "support/DialogsTesting.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>

#include <functional>

namespace {

// Fixes four format settings for the test and restores the saved ones on destruction: '/' between
// date parts, ',' for decimals, '.' for thousands and a dd/mm/yyyy short date. Texts such as
// "1.234", "3,50" and "06/05/2023" only read and print as the tests expect while a guard is alive.
// Copying is deleted so that only one destructor restores the saved settings.
class TDateFormatGuard {
public:
    // The current settings are copied first, so every setting except these four keeps its present
    // value.
    TDateFormatGuard() : FSaved(FormatSettings()) {
        TFormatSettings fs = FSaved;
        fs.DateSeparator = '/';
        fs.DecimalSeparator = ',';
        fs.ThousandSeparator = '.';
        fs.ShortDateFormat = "dd/mm/yyyy";
        SetFormatSettings(fs);
    }
    ~TDateFormatGuard() { SetFormatSettings(FSaved); }
    TDateFormatGuard(const TDateFormatGuard&) = delete;
    TDateFormatGuard& operator=(const TDateFormatGuard&) = delete;

private:
    TFormatSettings FSaved;
};

// The scripted dialog service passes a plain QWidget. A wrong type is only a non-fatal failure
// here, and the null pointer is still returned to the caller.
TfmInputValue* AsInputForm(QWidget* widget) {
    auto* form = qobject_cast<TfmInputValue*>(widget);
    EXPECT_NE(form, nullptr);
    return form;
}

// Gives the one editor of the three that is not hidden, or null when all three are hidden. A
// second visible editor is reported as a failure. isHidden reads the widget's own hidden flag, so
// this works on a form that has never been shown.
QWidget* ShownEditor(TfmInputValue* form) {
    QWidget* shown = nullptr;
    for (QWidget* editor :
         {static_cast<QWidget*>(form->MaskEdit), static_cast<QWidget*>(form->MoneyEdit),
          static_cast<QWidget*>(form->EditSearch)})
        if (!editor->isHidden()) {
            EXPECT_EQ(shown, nullptr) << "more than one editor shown";
            shown = editor;
        }
    return shown;
}

// A freshly created form keeps its design-time properties, and none of its editors is visible
// until an Input function picks one.
TEST(InputValue, DialogAsDesigned) {
    TestApp();
    auto form = CreateForm<TfmInputValue>();
    EXPECT_EQ(form->objectName(), "fmInputValue");
    EXPECT_EQ(form->bbOK->Caption(), STR_OK());
    EXPECT_EQ(form->bbCancel->Caption(), QVCommonMessages::STR_CANCEL());
    EXPECT_EQ(form->bbOK->ModalResult(), mrOk);
    EXPECT_EQ(form->bbCancel->ModalResult(), mrCancel);
    EXPECT_EQ(form->minimumSize(), QSize(300, 120));
    EXPECT_EQ(form->maximumSize(), QSize(600, 150));
    EXPECT_EQ(form->EditSearch->ButtonEditStyle(), besDate);
    // The mask takes two, two and four digits, which matches the guard's dd/mm/yyyy format. The
    // maximum length of 10 is 2+1+2+1+4 characters.
    EXPECT_EQ(form->EditSearch->EditMask(), "!99/99/9999;1; ");
    EXPECT_EQ(form->EditSearch->maxLength(), 10);
    EXPECT_EQ(form->MoneyEdit->Sigla(), QString::fromUtf8("€"));
    EXPECT_EQ(ShownEditor(form.get()), nullptr);
}

// TruncToInteger cuts toward zero: 12.7 gives 12 and -12.7 gives -12. Anything that fits in an int
// after truncation is accepted, including -2147483648.5, which gives INT_MIN. INT_MIN is written
// as -2147483647 - 1 because the literal 2147483648 is not an int.
TEST(InputValue, WholePartOfANumber) {
    struct TCase {
        double Number;
        int Expected;
    } cases[] = {{12.7, 12},
                 {-12.7, -12},
                 {0.99, 0},
                 {2147483647.9, 2147483647},
                 {-2147483648.5, -2147483647 - 1}};
    for (const TCase& c : cases)
        EXPECT_EQ(TruncToInteger(c.Number), c.Expected) << c.Number;
    // Values whose whole part falls outside the int range raise EConvertError instead of wrapping.
    for (double tooLarge : {2147483648.0, -2147483649.0, 1e300})
        EXPECT_THROW(TruncToInteger(tooLarge), EConvertError) << tooLarge;
}

// An integer entry uses MoneyEdit with no decimals and no currency sign. The argument's 5 is shown
// as the start value. Under the guard, '.' is the thousands separator, so "1.234" is read back as
// 1234.
TEST(InputValue, IntegerTakesTheNumberEntered) {
    TestApp();
    TDateFormatGuard format;
    TScriptedDialogsScope dialogs;
    dialogs->RunForm("fmInputValue", mrOk, [](QWidget* widget) {
        TfmInputValue* form = AsInputForm(widget);
        EXPECT_EQ(form->Caption(), "Extra time");
        EXPECT_EQ(ShownEditor(form), form->MoneyEdit);
        EXPECT_EQ(form->MoneyEdit->BoundCaption(), "Minutes");
        EXPECT_EQ(form->MoneyEdit->Decimals(), 0);
        EXPECT_EQ(form->MoneyEdit->MaxLength(), 11);
        EXPECT_EQ(form->MoneyEdit->Sigla(), "");
        EXPECT_EQ(form->MoneyEdit->Text(), "5");
        form->MoneyEdit->SetText("1.234");
        form->bbOK->Click();
        EXPECT_EQ(form->ModalResult(), mrOk);
    });
    int minutes = 5;
    EXPECT_TRUE(InputIntegerValue("Extra time", "Minutes", minutes));
    EXPECT_EQ(minutes, 1234);
}

// OK on a value that does not fit an int shows one error, leaves the modal result at mrNone and
// keeps the typed text. A second OK on 42 then closes the dialog.
TEST(InputValue, IntegerOutOfRangeKeepsTheDialogOpen) {
    TestApp();
    TDateFormatGuard format;
    TScriptedDialogsScope dialogs;
    dialogs->RunForm("fmInputValue", mrOk, [&dialogs](QWidget* widget) {
        TfmInputValue* form = AsInputForm(widget);
        form->MoneyEdit->SetText("9.999.999.999");
        // The answer to the error box is queued before the click, because the message appears
        // during the click.
        dialogs->PressButton(mbOK);
        form->bbOK->Click();
        EXPECT_EQ(form->ModalResult(), mrNone);
        EXPECT_EQ(form->MoneyEdit->Text(), "9.999.999.999");
        form->MoneyEdit->SetText("42");
        form->bbOK->Click();
        EXPECT_EQ(form->ModalResult(), mrOk);
    });
    int value = 1;
    EXPECT_TRUE(InputIntegerValue("Count", "Value", value));
    EXPECT_EQ(value, 42);
    // Exactly one message is expected, which shows that the accepted OK raised none.
    ASSERT_EQ(dialogs->Messages().size(), 1u);
    EXPECT_EQ(dialogs->Messages()[0].DlgType, mtError);
}

// A float entry uses MoneyEdit with the number of decimals given as the last argument: with 2, the
// value 3.5 shows as "3,50", and "-7,25" reads back as -7.25. A text entry uses MaskEdit. With
// true as the fourth argument, "ab" is shown as "AB" and a typed 'c' arrives as "C".
TEST(InputValue, FloatAndTextTakeWhatWasEntered) {
    TestApp();
    TDateFormatGuard format;
    TScriptedDialogsScope dialogs;
    dialogs->RunForm("fmInputValue", mrOk, [](QWidget* widget) {
        TfmInputValue* form = AsInputForm(widget);
        EXPECT_EQ(ShownEditor(form), form->MoneyEdit);
        EXPECT_EQ(form->MoneyEdit->Decimals(), 2);
        EXPECT_EQ(form->MoneyEdit->Text(), "3,50");
        form->MoneyEdit->SetText("-7,25");
    });
    double number = 3.5;
    EXPECT_TRUE(InputFloatValue("Weight", "Value", number, 2));
    EXPECT_DOUBLE_EQ(number, -7.25);

    // The second script is queued only after the first call has consumed its answer, so each Input
    // call gets its own script.
    dialogs->RunForm("fmInputValue", mrOk, [](QWidget* widget) {
        TfmInputValue* form = AsInputForm(widget);
        EXPECT_EQ(ShownEditor(form), form->MaskEdit);
        EXPECT_EQ(form->MaskEdit->BoundCaption(), "Team code");
        EXPECT_EQ(form->MaskEdit->Text(), "AB");
        form->MaskEdit->setFocus();
        // The cursor is moved to the end without selecting anything, so the key event appends to
        // the text and does not replace it.
        form->MaskEdit->end(false);
        QKeyEvent key(QEvent::KeyPress, Qt::Key_C, Qt::NoModifier, "c");
        QApplication::sendEvent(form->MaskEdit, &key);
    });
    QString text = "ab";
    EXPECT_TRUE(InputTextValue("Team", "Team code", text, true, QString()));
    EXPECT_EQ(text, "ABC");
}

// Cancel returns false and leaves every argument as it was, whatever the editor holds. No message
// is raised even for the impossible date "31/02/2024", so the date is not checked on Cancel.
TEST(InputValue, CancelLeavesTheArgument) {
    TestApp();
    TDateFormatGuard format;
    TScriptedDialogsScope dialogs;
    // The inner lambda captures type by value because it runs later, inside the Input call, after
    // the outer lambda has returned.
    const auto typeAndCancel = [&dialogs](std::function<void(TfmInputValue*)> type) {
        dialogs->RunForm("fmInputValue", mrCancel, [type](QWidget* widget) {
            TfmInputValue* form = AsInputForm(widget);
            type(form);
            form->bbCancel->Click();
            EXPECT_EQ(form->ModalResult(), mrCancel);
        });
    };
    typeAndCancel([](TfmInputValue* form) { form->MaskEdit->SetText("other"); });
    QString text = "kept";
    EXPECT_FALSE(InputTextValue("c", "p", text, false, QString()));
    EXPECT_EQ(text, "kept");

    typeAndCancel([](TfmInputValue* form) { form->MoneyEdit->SetText("99"); });
    int integer = 7;
    EXPECT_FALSE(InputIntegerValue("c", "p", integer));
    EXPECT_EQ(integer, 7);

    typeAndCancel([](TfmInputValue* form) { form->MoneyEdit->SetText("99,5"); });
    double number = 1.25;
    EXPECT_FALSE(InputFloatValue("c", "p", number, 2));
    EXPECT_EQ(number, 1.25);

    typeAndCancel([](TfmInputValue* form) { form->EditSearch->SetText("31/02/2024"); });
    TDateTime date = EncodeDate(2023, 5, 6);
    EXPECT_FALSE(InputDateValue("c", "p", date));
    EXPECT_EQ(date, EncodeDate(2023, 5, 6));
    EXPECT_TRUE(dialogs->Messages().empty());
}

// OK is refused for a date that does not exist (31 February) and for a blank mask. Each refusal
// leaves the result at mrNone and the shown text as it was, and shows a message answered by the
// queued mbOK. A readable date then closes the dialog and reaches the argument.
TEST(InputValue, DateOKIsRefusedUntilTheDateCanBeRead) {
    TestApp();
    TDateFormatGuard format;
    TScriptedDialogsScope dialogs;
    dialogs->RunForm("fmInputValue", mrOk, [&dialogs](QWidget* widget) {
        TfmInputValue* form = AsInputForm(widget);
        EXPECT_EQ(ShownEditor(form), form->EditSearch);
        EXPECT_EQ(form->EditSearch->BoundCaption(), "Date of birth");
        // The argument, 6 May 2023, is shown in the guard's dd/mm/yyyy format.
        EXPECT_EQ(form->EditSearch->Text(), "06/05/2023");
        for (const char* typed : {"31/02/2024", "  /  /    "}) {
            form->EditSearch->SetText(typed);
            // The masked display text is captured before OK, so the check after OK proves the
            // refused click neither cleared nor reformatted it.
            const QString shown = form->EditSearch->EditText();
            dialogs->PressButton(mbOK);
            form->bbOK->Click();
            EXPECT_EQ(form->ModalResult(), mrNone) << typed;
            EXPECT_EQ(form->EditSearch->EditText(), shown) << typed;
        }
        form->EditSearch->SetText("15/03/2024");
        form->bbOK->Click();
        EXPECT_EQ(form->ModalResult(), mrOk);
    });
    TDateTime date = EncodeDate(2023, 5, 6);
    EXPECT_TRUE(InputDateValue("Player", "Date of birth", date));
    EXPECT_EQ(date, EncodeDate(2024, 3, 15));
    // One message is raised per refused OK. Only the first is checked, and it must name the text
    // that could not be read.
    ASSERT_EQ(dialogs->Messages().size(), 2u);
    EXPECT_EQ(dialogs->Messages()[0].DlgType, mtError);
    EXPECT_TRUE(dialogs->Messages()[0].Text.contains("31/02/2024"));
}

} // namespace
