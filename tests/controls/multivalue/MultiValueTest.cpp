// The multi-value control: storage and display forms in a comma-decimal
// locale, sorting, the commands with a scripted input, reference
// descriptions, the buttons per content type, and loading whatever the field
// holds.

#include "../dbctrls/DbTestSupport.h"

#include "controls/FQVInputValue.h"
#include "controls/QVDbMultiValue.h"
#include "foundation/QVCommonMessages.h"
#include "platform/ui/StdCtrls.h"

#include "support/DialogsTesting.h"

#include <gtest/gtest.h>

#include <deque>

namespace {

// Pins the short date format (day first) for the life of the guard.
class TDateFormatGuard {
public:
    // Saves the current settings and installs a copy with a day-first date; the destructor puts
    // the saved copy back, and copying is deleted so that restore happens once.
    TDateFormatGuard() : FSaved(FormatSettings()) {
        TFormatSettings fs = FSaved;
        fs.ShortDateFormat = "dd/mm/yyyy";
        fs.DateSeparator = '/';
        SetFormatSettings(fs);
    }
    ~TDateFormatGuard() { SetFormatSettings(FSaved); }
    TDateFormatGuard(const TDateFormatGuard&) = delete;
    TDateFormatGuard& operator=(const TDateFormatGuard&) = delete;

private:
    TFormatSettings FSaved;
};

class MultiValue : public ::testing::Test {
protected:
    // One string field of 8000 characters, one record holding null, the control bound to it, and
    // InputValue replaced by a scripted stub.
    MultiValue() {
        TestApp();
        Table.FieldDefs().Add("Values", ftString, 8000);
        Table.CreateDataSet();
        Table.AppendRecord({Variant()});
        Source.SetDataSet(&Table);
        Control = new TQVDbMultiValue(&Window);
        Control->SetBounds(0, 0, 200, 150);
        Control->SetDataSource(&Source);
        Control->SetDataField("Values");
        // The stub records each request as (type, caption) in Asked, then hands out the next
        // scripted answer; with none left it returns false, which the control treats as a
        // cancelled dialog.
        Control->InputValue = [this](TMultiValueContentType type, const QString& caption,
                                     const QString&, TMultiValue& value) {
            Asked.push_back({type, caption});
            if (Answers.empty())
                return false;
            value = Answers.front();
            Answers.pop_front();
            return true;
        };
    }

    // The content type is set before the field is written, so the value is loaded under the new
    // type; Edit then Post makes it a real change to the record.
    void Store(TMultiValueContentType type, const QString& text) {
        Control->SetContentType(type);
        Table.Edit();
        Table.FieldByName("Values")->SetAsStringValue(text);
        Table.Post();
    }
    QString FieldText() { return Table.FieldByName("Values")->AsString(); }
    void Select(int index) { Control->ListBox()->SetItemIndex(index); }

    TClientDataSet Table;
    TDataSource Source;
    QWidget Window;
    TQVDbMultiValue* Control = nullptr;
    std::deque<TMultiValue> Answers;
    std::vector<std::pair<TMultiValueContentType, QString>> Asked;
};

} // namespace

// Dates show in the locale's short date, in date order, and go back sorted.
TEST_F(MultiValue, DatesAreShownAndWrittenSorted) {
    TDateFormatGuard dates;
    // The stored form is yyyymmdd joined by ';' and is shown in date order, not field order.
    Store(mcDate, "20240305;20231201");
    EXPECT_EQ(Control->ShownItems(), QStringList({"01/12/2023", "05/03/2024"}));
    // 15/01/2024 goes between the two stored dates, so the field is rewritten sorted and the new
    // value lands at index 1.
    Answers.push_back(TMultiValue::FromNumber(EncodeDate(2024, 1, 15)));
    Control->AddValue();
    EXPECT_EQ(FieldText(), "20231201;20240115;20240305");
    EXPECT_EQ(Control->ListBox()->ItemIndex(), 1); // the new value is selected
    ASSERT_EQ(Asked.size(), 1u);
    EXPECT_EQ(Asked[0].first, mcDate);
    EXPECT_EQ(Asked[0].second, "Input value to be added");
}

// What is entered, what the list shows and what the field stores, with ","
// as decimal separator and "." as thousand separator.
TEST_F(MultiValue, RoundTripsInACommaDecimalLocale) {
    TFormatGuard comma(',', '.');
    struct TCase {
        TMultiValueContentType Type;
        TMultiValue Entered;
        QString Shown;
        QString Stored;
    };
    // Currency rounds to two decimals (0.125 becomes "0,13" and "0.13"), float is stored with four
    // decimals, and a comma inside a string is kept because only ';' separates parts.
    const TCase cases[] = {
        {mcCurrency, TMultiValue::FromNumber(1234.5), "1.234,50", "1234.50"},
        {mcCurrency, TMultiValue::FromNumber(0.125), "0,13", "0.13"},
        {mcFloat, TMultiValue::FromNumber(3.5), "3,5", "3.5000"},
        {mcInteger, TMultiValue::FromNumber(-42), "-42", "-42"},
        {mcString, TMultiValue::FromText("Rossi, Mario"), "Rossi, Mario", "Rossi, Mario"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Shown.toStdString());
        Store(c.Type, QString());
        Answers.push_back(c.Entered);
        Control->AddValue();
        EXPECT_EQ(Control->ShownItems(), QStringList({c.Shown}));
        EXPECT_EQ(FieldText(), c.Stored);
        // Read back from the field, the value shows the same.
        Store(c.Type, QString());
        Store(c.Type, c.Stored);
        EXPECT_EQ(Control->ShownItems(), QStringList({c.Shown}));
    }
    // Stored forms are read with "." whatever the locale.
    Store(mcCurrency, "1234.5;2");
    // Read with ".", 1234.5 and 2 sort numerically, so 2 comes first, and both show with two
    // decimals.
    EXPECT_EQ(Control->ShownItems(), QStringList({"2,00", "1.234,50"}));
}

TEST_F(MultiValue, DuplicateAddLeavesListAndFieldAlone) {
    Store(mcString, "Alpha;Beta");
    // "alpha" matches the stored "Alpha", so the duplicate check ignores case.
    Answers.push_back(TMultiValue::FromText("alpha"));
    try {
        Control->AddValue();
        ADD_FAILURE() << "a duplicate was added";
    } catch (const EComponentError& e) {
        EXPECT_EQ(e.Message(), "Value \"alpha\" already exists into list");
    }
    EXPECT_EQ(Control->ShownItems(), QStringList({"Alpha", "Beta"}));
    EXPECT_EQ(FieldText(), "Alpha;Beta");
    // The refused add leaves the record in edit state, and Cancel returns the field to its earlier
    // value.
    EXPECT_EQ(Table.State(), dsEdit);
    Table.Cancel();
    EXPECT_EQ(FieldText(), "Alpha;Beta");
}

TEST_F(MultiValue, CancelledAddChangesNothing) {
    Store(mcInteger, "1;2");
    // Answers is empty, so the stub returns false after recording the request.
    Control->AddValue(); // no answer scripted: the dialog is cancelled
    EXPECT_EQ(Asked.size(), 1u);
    EXPECT_EQ(FieldText(), "1;2");
    EXPECT_EQ(Control->ShownItems(), QStringList({"1", "2"}));
}

// A value holding the separator would split in the field: refused.
TEST_F(MultiValue, ValueHoldingTheSeparatorIsRefused) {
    Store(mcString, "A");
    // The value is refused before anything is written, with the message naming both the value and
    // the separator.
    Answers.push_back(TMultiValue::FromText("B;C"));
    try {
        Control->AddValue();
        ADD_FAILURE() << "a value with \";\" was added";
    } catch (const EComponentError& e) {
        EXPECT_EQ(e.Message(), "Value \"B;C\" cannot contain \";\"");
    }
    EXPECT_EQ(FieldText(), "A");
    EXPECT_EQ(Control->ShownItems(), QStringList({"A"}));
}

// References show their description: alone behind a GUID key, after the key
// otherwise.
TEST_F(MultiValue, ReferencesShowTheirDescription) {
    // Fills a description for every key except "UNKNOWN"; the keys arrive in upper case, as the
    // expected descriptions show.
    Control->SetOnGetReferenceValue([](QObject*, const QString& id, QString& description) {
        if (id != "UNKNOWN")
            description = "Desc of " + id;
    });
    const QString guid = "0123456789ABCDEF0123456789ABCDEF";
    const QString braced = "{01234567-89AB-CDEF-0123-456789ABCDEF}";
    Store(mcReference, guid.toLower() + ";player1;" + braced + ";unknown");
    // Shown in key order ('0' < 'P' < 'U' < '{'): a GUID key shows only its description, PLAYER1
    // shows key then description, and UNKNOWN, having no description, shows the key alone.
    EXPECT_EQ(Control->ShownItems(), QStringList({"Desc of " + guid, "PLAYER1: Desc of PLAYER1",
                                                  "UNKNOWN", "Desc of " + braced}));
    // The field keeps the keys alone, in upper case.
    Table.Edit();
    // Index 2 is UNKNOWN; the rewrite stores the remaining keys in upper case, the first GUID
    // included.
    Select(2);
    Control->DeleteValue();
    EXPECT_EQ(FieldText(), guid + ";PLAYER1;" + braced);
}

TEST(MultiValueGuidKey, Forms) {
    struct TCase {
        const char* Key;
        bool Guid;
    };
    // A GUID key is 32 hex digits in any case, or the braced 8-4-4-4-12 form; 31 digits, a non-hex
    // 'G' or the dashed form without braces are not.
    const TCase cases[] = {
        {"0123456789abcdef0123456789ABCDEF", true},
        {"{01234567-89AB-CDEF-0123-456789ABCDEF}", true},
        {"0123456789ABCDEF0123456789ABCDE", false},
        {"0123456789ABCDEF0123456789ABCDEG", false},
        {"01234567-89AB-CDEF-0123-456789ABCDEF", false},
        {"PLAYER1", false},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(IsGuidKey(QString::fromLatin1(c.Key)), c.Guid) << c.Key;
}

// The fourth slot holds add for references' lookup and lookup for the others.
TEST_F(MultiValue, ButtonsFollowTheContentType) {
    // Buttons are 22 px wide and right-aligned: the add or lookup button sits at width-66+1,
    // remove at width-44+1 and clear at width-22+1. Menu item 0 (add) shows unless the type is a
    // reference, and item 2 only for references.
    for (TMultiValueContentType type :
         {mcReference, mcDate, mcInteger, mcCurrency, mcFloat, mcString}) {
        SCOPED_TRACE(int(type));
        Control->SetContentType(type);
        const bool reference = type == mcReference;
        TBitBtn* shown = reference ? Control->LookupButton() : Control->AddButton();
        TBitBtn* hidden = reference ? Control->AddButton() : Control->LookupButton();
        EXPECT_FALSE(shown->isHidden());
        EXPECT_TRUE(hidden->isHidden());
        const int width = Control->ButtonsPanel()->width();
        EXPECT_EQ(shown->geometry(), QRect(width - 3 * 22 + 1, 0, 22, 22));
        EXPECT_EQ(Control->RemoveButton()->x(), width - 2 * 22 + 1);
        EXPECT_EQ(Control->ClearButton()->x(), width - 22 + 1);
        EXPECT_EQ(Control->PopUpMenu()->Items(0)->isVisible(), !reference);
        EXPECT_EQ(Control->PopUpMenu()->Items(2)->isVisible(), reference);
        EXPECT_EQ(shown->isEnabled(), true);
    }
}

TEST_F(MultiValue, ButtonsFollowTheState) {
    Store(mcString, "A;B");
    // Remove needs a selection, while clear needs only values; read-only disables add, remove and
    // clear.
    EXPECT_FALSE(Control->RemoveButton()->isEnabled()); // nothing selected
    EXPECT_TRUE(Control->ClearButton()->isEnabled());
    Select(0);
    EXPECT_TRUE(Control->RemoveButton()->isEnabled());
    EXPECT_TRUE(Control->PopUpMenu()->Items(1)->isEnabled());
    Control->SetReadOnly(true);
    for (TBitBtn* button : {Control->AddButton(), Control->RemoveButton(), Control->ClearButton()})
        EXPECT_FALSE(button->isEnabled());
}

TEST_F(MultiValue, RemoveSelectsTheSameIndexOrTheLast) {
    // Deleting index 1 of three keeps index 1 (now "3"); deleting that last value moves the
    // selection to the new last index, 0.
    Store(mcInteger, "1;2;3");
    Select(1);
    Control->DeleteValue();
    EXPECT_EQ(FieldText(), "1;3");
    EXPECT_EQ(Control->ListBox()->ItemIndex(), 1);
    Control->DeleteValue();
    EXPECT_EQ(FieldText(), "1");
    EXPECT_EQ(Control->ListBox()->ItemIndex(), 0);
    Control->DeleteAllValues();
    EXPECT_EQ(FieldText(), "");
    EXPECT_TRUE(Control->ShownItems().isEmpty());
}

// Loading takes what the field holds, as it is.
TEST_F(MultiValue, LoadingKeepsWhatTheFieldHolds) {
    // Duplicates stored earlier load without an error, on every scroll.
    Table.AppendRecord({Variant("B;B")});
    // The second record holds "B;B"; scrolling onto it loads the duplicate without the check that
    // AddValue applies.
    Table.First();
    Control->SetContentType(mcString);
    Table.Last();
    EXPECT_EQ(Control->ShownItems(), QStringList({"B", "B"}));

    // An unreadable part is kept and written back as stored.
    Store(mcInteger, "12;seven;5");
    // "seven" does not read as an integer but is listed before the numbers; deleting index 2
    // ("12") writes back "seven;5" with the unreadable part as stored.
    EXPECT_EQ(Control->ShownItems(), QStringList({"seven", "5", "12"}));
    Table.Edit();
    Select(2);
    Control->DeleteValue();
    EXPECT_EQ(FieldText(), "seven;5");

    // No cap on the number of parts.
    QStringList many;
    // 1500 parts load, and Values keeps the field's order, so the last is "1499".
    for (int i = 0; i < 1500; ++i)
        many << QString::number(i);
    Store(mcInteger, many.join(';'));
    EXPECT_EQ(Control->Values().size(), 1500);
    EXPECT_EQ(Control->Values().last(), "1499");
}

TEST_F(MultiValue, MinusWithNothingSelectedDoesNothing) {
    Store(mcString, "A;B");
    TCaughtErrors errors;
    // Minus with no selection raises no error and leaves the field alone; once index 0 is
    // selected, the same key removes "A".
    PressKey(Control->ListBox(), Qt::Key_Minus, "-");
    EXPECT_TRUE(errors.Messages.isEmpty());
    EXPECT_EQ(FieldText(), "A;B");
    Select(0);
    PressKey(Control->ListBox(), Qt::Key_Minus, "-");
    EXPECT_EQ(FieldText(), "B");
}

TEST_F(MultiValue, KeysNeedEditState) {
    Store(mcString, "A");
    // Without auto-edit, the "+" key reports the edit-state error through the caught-error path
    // and never opens the input, while DeleteAllValues called directly throws EDatabaseError.
    Source.SetAutoEdit(false);
    TCaughtErrors errors;
    PressKey(Control, Qt::Key_Plus, "+");
    EXPECT_EQ(errors.Messages, QStringList({"Cannot edit field if you aren't in edit state"}));
    EXPECT_TRUE(Asked.empty());
    EXPECT_THROW(Control->DeleteAllValues(), EDatabaseError);
    EXPECT_EQ(FieldText(), "A");
}

TEST_F(MultiValue, F3RunsTheLookup) {
    Store(mcReference, "A");
    int lookups = 0;
    Control->OnButtonClick = [&](QObject*) { ++lookups; };
    // F3 on the list calls OnButtonClick once; after SetReadOnly(true), LookupValue does not call
    // it.
    PressKey(Control->ListBox(), Qt::Key_F3);
    EXPECT_EQ(lookups, 1);
    Control->SetReadOnly(true);
    Control->LookupValue();
    EXPECT_EQ(lookups, 1);
}

// Without sorting the values stay in the field's order.
TEST_F(MultiValue, UnsortedKeepsTheFieldOrder) {
    // Unsorted, the list shows the field order and deleting index 1 ("A") writes "C;B"; switching
    // sorting on re-sorts what is shown.
    Control->SetSorted(false);
    Store(mcString, "C;A;B");
    EXPECT_EQ(Control->ShownItems(), QStringList({"C", "A", "B"}));
    Table.Edit();
    Select(1);
    Control->DeleteValue();
    EXPECT_EQ(FieldText(), "C;B");
    Control->SetSorted(true);
    EXPECT_EQ(Control->ShownItems(), QStringList({"B", "C"}));
}

// The add command asks through the library's input dialog for the type.
TEST_F(MultiValue, AddAsksThroughTheInputDialog) {
    TFormatGuard comma(',', '.');
    TScriptedDialogsScope dialogs;
    // Uses the real InputMultiValue; the scripted form checks the caption and the currency
    // editor's two decimals, then types "1234,50", which is stored as "1234.50".
    Control->InputValue = InputMultiValue;
    Store(mcCurrency, "12.00");
    dialogs->RunForm("fmInputValue", mrOk, [](QWidget* widget) {
        auto* form = qobject_cast<TfmInputValue*>(widget);
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->Caption(), "Input value to be added");
        EXPECT_EQ(form->MoneyEdit->Decimals(), 2);
        form->MoneyEdit->SetText("1234,50");
    });
    Control->AddValue();
    EXPECT_EQ(FieldText(), "12.00;1234.50");
    EXPECT_EQ(Control->ShownItems(), QStringList({"12,00", "1.234,50"}));

    Store(mcString, "A");
    // Cancelling the scripted form leaves the field unchanged.
    dialogs->RunForm("fmInputValue", mrCancel);
    Control->AddValue();
    EXPECT_EQ(FieldText(), "A");
}
