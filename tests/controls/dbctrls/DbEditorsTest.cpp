// The data-aware bases and the library's editors on them: the one editing
// gate, Esc, leaving with an error, the combo box's stored values, the lookup
// combo, immediate updates and the check list box.

#include "DbTestSupport.h"

#include "controls/QVXCheckLst.h"
#include "controls/QVXDBCtrls.h"

#include "support/MouseInput.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionViewItem>

namespace {

// ---------------------------------------------------------------------------
// Which keys change an edit

struct TKeyCase {
    // The expected answer of IsEditingKey for one key: SingleLine for a one-line editor, MultiLine
    // for a multi-line one.
    const char* Name;
    int Key;
    Qt::KeyboardModifiers Modifiers;
    const char* Text;
    bool SingleLine;
    bool MultiLine;
};

// Enter changes only multi-line text. Copy, select-all, the arrows and Esc never count as editing.
// Delete and Shift+Insert carry no text yet count as editing, so they must be recognised by key
// code alone.
const TKeyCase KeyCases[] = {
    {"letter", Qt::Key_A, Qt::NoModifier, "a", true, true},
    {"space", Qt::Key_Space, Qt::NoModifier, " ", true, true},
    {"backspace", Qt::Key_Backspace, Qt::NoModifier, "\b", true, true},
    {"delete", Qt::Key_Delete, Qt::NoModifier, "", true, true},
    {"paste", Qt::Key_V, Qt::ControlModifier, "\x16", true, true},
    {"cut", Qt::Key_X, Qt::ControlModifier, "\x18", true, true},
    {"undo", Qt::Key_Z, Qt::ControlModifier, "\x1a", true, true},
    {"shift-insert", Qt::Key_Insert, Qt::ShiftModifier, "", true, true},
    {"enter", Qt::Key_Return, Qt::NoModifier, "\r", false, true},
    {"copy", Qt::Key_C, Qt::ControlModifier, "\x03", false, false},
    {"select-all", Qt::Key_A, Qt::ControlModifier, "\x01", false, false},
    {"left", Qt::Key_Left, Qt::NoModifier, "", false, false},
    {"escape", Qt::Key_Escape, Qt::NoModifier, "\x1b", false, false},
};

// Each event is built once and asked in both modes.
TEST(DbEditingKeys, OnlyKeysThatChangeTheTextAreGated) {
    for (const TKeyCase& c : KeyCases) {
        const QKeyEvent event(QEvent::KeyPress, c.Key, c.Modifiers, QString::fromLatin1(c.Text));
        EXPECT_EQ(IsEditingKey(event, false), c.SingleLine) << c.Name;
        EXPECT_EQ(IsEditingKey(event, true), c.MultiLine) << c.Name;
    }
}

// selectAll enables cut and delete, so triggering them would change the text if the gate let them
// run.
TEST(DbEditingKeys, MenuCommandsThatChangeTheTextPassTheGate) {
    TestApp();
    QLineEdit edit("abc");
    edit.selectAll();
    std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
    QStringList asked;
    bool allow = false;
    GateContextMenu(
        menu.get(), [&] { return allow; }, [&](const QString& name) { asked << name; });
    // Collects the text-changing actions of the standard menu by their object names, leaving copy
    // out.
    QStringList gated;
    for (QAction* action : menu->actions())
        if (action->objectName().startsWith("edit-") && action->objectName() != "edit-copy")
            gated << action->objectName();
    EXPECT_EQ(gated,
              QStringList({"edit-undo", "edit-redo", "edit-cut", "edit-paste", "edit-delete"}));
    for (QAction* action : menu->actions())
        if (action->objectName() == "edit-cut" || action->objectName() == "edit-delete")
            action->trigger();
    EXPECT_TRUE(asked.isEmpty()); // refused: nothing runs
    EXPECT_EQ(edit.text(), "abc");
    // Once the predicate allows it, the triggered action's name reaches the second callback.
    allow = true;
    for (QAction* action : menu->actions())
        if (action->objectName() == "edit-delete")
            action->trigger();
    EXPECT_EQ(asked, QStringList({"edit-delete"}));
}

// ---------------------------------------------------------------------------
// The gate, Esc and leaving, on the edit

class DbEdit : public ::testing::Test {
protected:
    // other is a second focusable widget, for tests that need to see the focus move back to the
    // edit.
    DbEdit() {
        edit = new TQVXDBEdit(&window);
        other = new QLineEdit(&window);
        edit->SetDataSource(&db.Source);
        edit->SetDataField("Name");
        window.show();
    }
    TDbTestTable db;
    QWidget window;
    TQVXDBEdit* edit;
    QLineEdit* other;
};

// The bound edit shows Rossi and takes its maximum length, 20, from the field size. It is writable
// only while the table is in edit state.
TEST_F(DbEdit, ShowsTheFieldReadOnlyUntilTheLinkEdits) {
    EXPECT_EQ(edit->text(), "Rossi");
    EXPECT_TRUE(edit->isReadOnly());
    EXPECT_EQ(edit->MaxLength(), 20);
    db.Table.Edit();
    EXPECT_FALSE(edit->isReadOnly());
    db.Table.Cancel();
    EXPECT_TRUE(edit->isReadOnly());
}

// With AutoEdit off, the letter and the paste are refused with a beep each. Neither the text nor
// the table state changes.
TEST_F(DbEdit, WithoutAutoEditTypingAndDeleteChangeNothing) {
    db.Source.SetAutoEdit(false);
    int beeps = 0;
    SetBeepHandler([&] { ++beeps; });
    edit->setCursorPosition(0);
    TypeText(edit, "X");
    PressKey(edit, Qt::Key_Delete);
    PressKey(edit, Qt::Key_V, "\x16", Qt::ControlModifier);
    SetBeepHandler({});
    EXPECT_EQ(edit->text(), "Rossi");
    EXPECT_EQ(db.Table.State(), dsBrowse);
    EXPECT_EQ(beeps, 2); // Delete is dropped silently
}

// The first key puts the table into edit state, but the field keeps "Rossi" until focus-out writes
// "Rossini".
TEST_F(DbEdit, WithAutoEditTheFirstKeyStartsEditingAndLeavingWritesTheField) {
    edit->setCursorPosition(5);
    TypeText(edit, "ni");
    EXPECT_EQ(db.Table.State(), dsEdit);
    EXPECT_EQ(edit->text(), "Rossini");
    EXPECT_EQ(db.Field("Name")->AsString(), "Rossi");
    SendFocus(edit, QEvent::FocusOut);
    EXPECT_EQ(db.Field("Name")->AsString(), "Rossini");
}

// Delete at caret 0 also counts as an editing key: it starts edit state and removes the R.
TEST_F(DbEdit, DeleteWithAutoEditStartsEditing) {
    edit->setCursorPosition(0);
    PressKey(edit, Qt::Key_Delete);
    EXPECT_EQ(db.Table.State(), dsEdit);
    EXPECT_EQ(edit->text(), "ossi");
}

// Esc drops the typed x and clears the link's modified flag, so Post then writes nothing new.
TEST_F(DbEdit, EscShowsTheFieldAgain) {
    edit->setCursorPosition(5);
    TypeText(edit, "x");
    PressKey(edit, Qt::Key_Escape, "\x1b");
    EXPECT_EQ(edit->text(), "Rossi");
    EXPECT_FALSE(edit->DataLink().Modified());
    db.Table.Post();
    EXPECT_EQ(db.Field("Name")->AsString(), "Rossi");
}

// The validator rejects any name containing "!". The focus starts on other so the test can see it
// return to the edit.
TEST_F(DbEdit, LeavingWithAnErrorTakesTheFocusBackAndReportsIt) {
    db.Field("Name")->OnValidate = [](TField* field) {
        if (field->AsString().contains("!"))
            throw EDatabaseError("no exclamation marks");
    };
    other->setFocus();
    edit->setCursorPosition(5);
    TypeText(edit, "!");
    // Created just before leaving, so the handler records the error raised when focus-out writes
    // the field.
    TCaughtErrors errors;
    SendFocus(edit, QEvent::FocusOut);
    EXPECT_EQ(errors.Messages, QStringList({"no exclamation marks"}));
    // The edit takes the focus back and keeps the bad text for correction, while the field keeps
    // its last valid value.
    EXPECT_EQ(window.focusWidget(), edit);
    EXPECT_EQ(edit->text(), "Rossi!"); // kept to be corrected
    EXPECT_EQ(db.Field("Name")->AsString(), "Rossi");
}

// Count is an integer field, so the letter is refused with one beep and no edit state begins.
TEST_F(DbEdit, ReadOnlyRefusesAndCharactersTheFieldRejectsBeep) {
    edit->SetReadOnly(true);
    TypeText(edit, "x");
    EXPECT_EQ(db.Table.State(), dsBrowse);
    edit->SetReadOnly(false);
    edit->SetDataField("Count");
    int beeps = 0;
    SetBeepHandler([&] { ++beeps; });
    TypeText(edit, "a");
    SetBeepHandler({});
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(db.Table.State(), dsBrowse);
}

// An unbound edit counts as empty. A bound edit follows its field, becoming empty once the value
// is set to "".
TEST_F(DbEdit, IsEmptyAndPropertiesByName) {
    EXPECT_FALSE(edit->IsEmpty());
    TQVXDBEdit unbound;
    EXPECT_TRUE(unbound.IsEmpty());
    db.Table.Edit();
    db.Field("Name")->SetAsStringValue("");
    EXPECT_TRUE(edit->IsEmpty());

    // The same setters are reachable by name through the Qt property system, as each setProperty
    // returning true shows.
    TQVXDBEdit byName;
    EXPECT_TRUE(byName.setProperty("DataSource", QVariant::fromValue(&db.Source)));
    EXPECT_TRUE(byName.setProperty("DataField", "Sex"));
    EXPECT_TRUE(byName.setProperty("BoundCaption", "Sex"));
    EXPECT_TRUE(byName.setProperty("ReadOnly", true));
    EXPECT_EQ(byName.Field(), db.Field("Sex"));
    EXPECT_TRUE(byName.ReadOnly());
    EXPECT_EQ(byName.BoundLabel()->Caption(), "Sex");
    EXPECT_GE(byName.metaObject()->indexOfProperty("CharCase"), 0);
}

// "ab" typed at the end of Rossi gives "ROSSIAB", so the whole shown text is upper case, not only
// the new letters.
TEST_F(DbEdit, CharCaseAppliesToTypedText) {
    edit->SetCharCase(ecUpperCase);
    edit->setCursorPosition(5);
    TypeText(edit, "ab");
    EXPECT_EQ(edit->text(), "ROSSIAB");
}

// ---------------------------------------------------------------------------
// Combo box values

struct TComboCase {
    // FieldText and Shown check the field-to-display direction; Typed and Stored check the
    // reverse.
    const char* Name;
    QStringList Values, Items;
    QString FieldText, Shown; // field -> display
    QString Typed, Stored;    // display -> field
};

const QStringList SexValues{"M", "F", "X"};
const QStringList SexItems{"Male", "Female", "Other"};

// In "values first, with case", field "A" matches the second value exactly, and typed "SECOND"
// finds its item ignoring case. In "values shorter than items", "Female" sits at an item index
// with no value, so it passes through unchanged both ways. With no values, "other" is matched
// against the items ignoring case.
const TComboCase ComboCases[] = {
    {"stored value", SexValues, SexItems, "M", "Male", "Male", "M"},
    {"second value", SexValues, SexItems, "F", "Female", "Female", "F"},
    {"third value", SexValues, SexItems, "X", "Other", "Other", "X"},
    {"item text ignoring case", SexValues, SexItems, "female", "Female", "oTHER", "X"},
    {"unknown shown and stored as it is", SexValues, SexItems, "Q", "Q", "Typed", "Typed"},
    {"values first, with case", {"a", "A"}, {"first", "second"}, "A", "second", "SECOND", "A"},
    {"values shorter than items",
     {"M"},
     {"Male", "Female"},
     "Female",
     "Female",
     "Female",
     "Female"},
    {"no values", {}, SexItems, "other", "Other", "Male", "Male"},
};

// Each case is checked in both directions through the two free functions, with no widget involved.
TEST(DbComboValues, MapBothWays) {
    for (const TComboCase& c : ComboCases) {
        EXPECT_EQ(ComboValueToDisplay(c.Values, c.Items, c.FieldText), c.Shown) << c.Name;
        EXPECT_EQ(ComboDisplayToValue(c.Values, c.Items, c.Typed), c.Stored) << c.Name;
    }
}

class DbCombo : public ::testing::Test {
protected:
    // Items and values are set before binding, so the first text shown is already the description
    // "Male" for the stored M.
    DbCombo() {
        combo = new TQVXDBComboBox(&window);
        combo->SetItems(SexItems);
        combo->SetValues(SexValues);
        combo->SetDataSource(&db.Source);
        combo->SetDataField("Sex");
        window.show();
    }
    TDbTestTable db;
    QWidget window;
    TQVXDBComboBox* combo;
};

// Down selects the next item, which starts editing; focus-out stores F for Female.
TEST_F(DbCombo, ShowsTheDescriptionAndStoresTheValue) {
    EXPECT_EQ(combo->Text(), "Male");
    combo->setFocus();
    PressKey(combo, Qt::Key_Down);
    EXPECT_EQ(db.Table.State(), dsEdit);
    EXPECT_EQ(combo->Text(), "Female");
    SendFocus(combo, QEvent::FocusOut);
    EXPECT_EQ(db.Field("Sex")->AsString(), "F");

    // Drop-down style accepts free text. "Typed" matches no item, so it is stored as typed, then
    // cut to the field's size of 1.
    combo->SetStyle(csDropDown);
    combo->setEditText("Typed");
    combo->DataLink().Modify();
    db.Table.Post();
    EXPECT_EQ(db.Field("Sex")->AsString(), "T"); // cut to the field's size
}

// With a read-only table the change cannot be written, and leaving shows the stored value again
// without reporting an error.
TEST_F(DbCombo, LeavingWhenTheDataSetCannotEditShowsTheValueAgain) {
    db.Table.SetReadOnly(true);
    combo->SetStyle(csDropDown);
    combo->setEditText("Female");
    TCaughtErrors errors;
    SendFocus(combo, QEvent::FocusOut);
    EXPECT_TRUE(errors.Messages.isEmpty());
    EXPECT_EQ(combo->Text(), "Male");
    EXPECT_EQ(db.Field("Sex")->AsString(), "M");
}

// Neither Down nor showPopup changes anything while the data set may not enter edit state.
TEST_F(DbCombo, WithoutAutoEditTheListDoesNotOpenOrMove) {
    db.Source.SetAutoEdit(false);
    SetBeepHandler([] {});
    PressKey(combo, Qt::Key_Down);
    combo->showPopup();
    SetBeepHandler({});
    EXPECT_EQ(combo->Text(), "Male");
    EXPECT_FALSE(combo->view()->isVisible());
    EXPECT_EQ(db.Table.State(), dsBrowse);
}

// The lookup combo lists the ListField texts in record order and writes the matching KeyField
// value: Down from Male picks Female, and Post stores F. DropDownRows starts at 15.
TEST(DbLookupCombo, ChoosesAKeyByItsListField) {
    TDbTestTable db;
    TClientDataSet sexes;
    sexes.FieldDefs().Add("Code", ftString, 1);
    sexes.FieldDefs().Add("Text", ftString, 10);
    sexes.CreateDataSet();
    sexes.AppendRecord({Variant("M"), Variant("Male")});
    sexes.AppendRecord({Variant("F"), Variant("Female")});
    TDataSource list;
    list.SetDataSet(&sexes);
    TQVXDBLookupComboBox combo;
    EXPECT_EQ(combo.DropDownRows(), 15);
    combo.SetDataSource(&db.Source);
    combo.SetDataField("Sex");
    combo.SetListSource(&list);
    combo.SetKeyField("Code");
    combo.SetListField("Text");
    EXPECT_EQ(combo.Items(), QStringList({"Male", "Female"}));
    EXPECT_EQ(combo.Text(), "Male");
    PressKey(&combo, Qt::Key_Down);
    db.Table.Post();
    EXPECT_EQ(db.Field("Sex")->AsString(), "F");
}

// ---------------------------------------------------------------------------
// Immediate updates

TEST(DbImmediateUpdate, ACheckBoxWritesAtOnceAndComesBackWhenTheWriteFails) {
    // A check box on the Flag field updates at once by default, without waiting for focus-out.
    TDbTestTable db;
    TQVXDBCheckBox box;
    box.SetDataSource(&db.Source);
    box.SetDataField("Flag");
    EXPECT_TRUE(box.ImmediateUpdate());
    box.click();
    EXPECT_TRUE(db.Field("Flag")->AsBoolean()); // written without leaving
    // From here on every write fails. The click throws, and both the box and the field keep true.
    db.Field("Flag")->OnValidate = [](TField*) { throw EDatabaseError("locked"); };
    EXPECT_THROW(box.click(), EDatabaseError);
    EXPECT_TRUE(box.isChecked());
    EXPECT_TRUE(db.Field("Flag")->AsBoolean());
}

// other holds the focus so the test can see the group take it after a refused write.
TEST(DbImmediateUpdate, ARadioGroupRestoresTheValueAndTakesTheFocus) {
    TDbTestTable db;
    QWidget window;
    auto* group = new TQVXDBRadioGroup(&window);
    auto* other = new QLineEdit(&window);
    group->SetItems(SexItems);
    group->SetValues(SexValues);
    group->SetDataSource(&db.Source);
    group->SetDataField("Sex");
    window.show();
    other->setFocus();
    EXPECT_EQ(group->ItemIndex(), 0);
    group->ClickItem(1);
    EXPECT_EQ(db.Field("Sex")->AsString(), "F");
    // X, the third value, is rejected. The group falls back to index 1, and the field keeps F.
    db.Field("Sex")->OnValidate = [](TField* f) {
        if (f->AsString() == "X")
            throw EDatabaseError("not this one");
    };
    EXPECT_THROW(group->ClickItem(2), EDatabaseError);
    EXPECT_EQ(db.Field("Sex")->AsString(), "F");
    EXPECT_EQ(group->ItemIndex(), 1);
    EXPECT_EQ(window.focusWidget(), group);
}

// With AutoEdit off, both clicks are refused: the group stays on Male and the box stays unchecked.
TEST(DbImmediateUpdate, ARefusedClickLeavesTheChoice) {
    TDbTestTable db;
    db.Source.SetAutoEdit(false);
    TQVXDBRadioGroup group;
    group.SetItems(SexItems);
    group.SetValues(SexValues);
    group.SetDataSource(&db.Source);
    group.SetDataField("Sex");
    TQVXDBCheckBox box;
    box.SetDataSource(&db.Source);
    box.SetDataField("Flag");
    SetBeepHandler([] {});
    group.ClickItem(2);
    box.click();
    SetBeepHandler({});
    EXPECT_EQ(group.ItemIndex(), 0);
    EXPECT_FALSE(box.isChecked());
    EXPECT_EQ(db.Field("Sex")->AsString(), "M");
}

// With left alignment, a longer caption widens the control towards the left, so x plus width stays
// where it was.
TEST(DbCheckBox, ALeftCaptionKeepsTheRightEdge) {
    TestApp();
    QWidget window;
    auto* box = new TQVXDBCheckBox(&window);
    box->SetAlignment(taLeftJustify);
    box->SetCaption("Short");
    const int right = box->x() + box->width();
    box->SetCaption("A much longer caption");
    EXPECT_GT(box->width(), 60);
    EXPECT_EQ(box->x() + box->width(), right);
}

// ---------------------------------------------------------------------------
// Check list box

QPoint CheckBoxPoint(TQVXCheckListBox& list, int row) {
    // Asks the current style where it draws the check indicator inside the row's rectangle, so the
    // click lands on the box under any style.
    QStyleOptionViewItem option;
    option.initFrom(&list);
    option.rect = list.visualItemRect(list.item(row));
    option.features |= QStyleOptionViewItem::HasCheckIndicator;
    return list.style()
        ->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, &list)
        .center();
}

// The list is placed and shown so that its rows have real rectangles for the mouse clicks.
TEST(CheckListBox, ReadOnlyKeepsTheMarksButSelects) {
    TestApp();
    QWidget window;
    auto* list = new TQVXCheckListBox(&window);
    list->SetBounds(10, 30, 200, 120);
    for (const char* text : {"one", "two", "three"})
        list->AddItem(text);
    window.show();
    list->CheckAll();
    EXPECT_TRUE(list->Checked(0) && list->Checked(1) && list->Checked(2));
    list->UncheckAll();
    EXPECT_FALSE(list->Checked(0) || list->Checked(1) || list->Checked(2));

    Click(list->viewport(), CheckBoxPoint(*list, 1));
    EXPECT_TRUE(list->Checked(1)); // an editable list toggles

    // Once read-only, neither a click on the indicator nor Space toggles a mark, yet a click on
    // the text of row 2 still moves the selection.
    list->SetReadOnly(true);
    Click(list->viewport(), CheckBoxPoint(*list, 1));
    EXPECT_TRUE(list->Checked(1));
    list->SetItemIndex(0);
    PressKey(list, Qt::Key_Space, " ");
    EXPECT_FALSE(list->Checked(0));
    const QRect text = list->visualItemRect(list->item(2));
    Click(list->viewport(), QPoint(text.right() - 5, text.center().y()));
    EXPECT_EQ(list->ItemIndex(), 2);
    EXPECT_FALSE(list->Checked(2));
}

} // namespace

namespace {

// The source is destroyed at the end of the inner block while the edit lives on. The edit must
// then drop both its source and its field and clear its text.
TEST(DbEditorLifetime, ADataSourceFreedFirstLeavesTheEditorUnbound) {
    TDbTestTable db;
    TQVXDBEdit edit;
    {
        TDataSource source;
        source.SetDataSet(&db.Table);
        edit.SetDataSource(&source);
        edit.SetDataField("Name");
        EXPECT_EQ(edit.text(), "Rossi");
    }
    EXPECT_EQ(edit.DataSource(), nullptr);
    EXPECT_EQ(edit.Field(), nullptr);
    EXPECT_TRUE(edit.text().isEmpty());
}

} // namespace
