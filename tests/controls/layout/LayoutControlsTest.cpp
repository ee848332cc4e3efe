// The data-entry panel on the offscreen platform: editors built from layout
// lines over a client data set (whose fields are the library's classes), their
// set-up, attributes and colours, focusing, and building that fails.

#include "controls/QVDBNumberBox.h"
#include "controls/QVDbBlob.h"
#include "controls/QVDbMultiValue.h"
#include "controls/QVDbReferenceButtons.h"
#include "controls/QVXButtonEdit.h"
#include "controls/QVXCtrls.h"
#include "controls/QVXCurrencyEdit.h"
#include "controls/QVXDBCtrls.h"
#include "controls/QVXDbImageLink.h"
#include "controls/QVXLayoutControls.h"
#include "controls/QVXTypes.h"
#include "foundation/QVFields.h"
#include "model/MScoring.h"
#include "model/QVInstantPresentation.h"
#include "platform/db/DBClient.h"
#include "platform/gui/Themes.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Styles.h"
#include "ui/main/CNStartup.h"

#include "support/StyleGuard.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QScrollBar>

#include <memory>
#include <stdexcept>

namespace {

// Eight fields and one record. Name is required, Points cannot be edited, and Sex is left out of
// FullLayout. The window is shown so that isVisible and focus checks mean something. TearDown
// deletes the panel before the data source and table members are destroyed, so the panel never
// outlives what it is bound to.
class LayoutPanel : public ::testing::Test {
protected:
    void SetUp() override {
        TestApp();
        Table.FieldDefs().Add("Id", ftString, 10);
        Table.FieldDefs().Add("Name", ftString, 30);
        Table.FieldDefs().Add("Password", ftString, 12);
        Table.FieldDefs().Add("Sex", ftString, 1);
        Table.FieldDefs().Add("Flag", ftBoolean);
        Table.FieldDefs().Add("Amount", ftFloat);
        Table.FieldDefs().Add("Notes", ftMemo);
        Table.FieldDefs().Add("Points", ftInteger);
        Table.CreateDataSet();
        Table.AppendRecord({Variant("A1"), Variant("Rossi"), Variant("secret"), Variant("M"),
                            Variant(true), Variant(12.5), Variant("a note"), Variant(3)});
        Table.FieldByName("Name")->SetRequired(true);
        SetFieldEditable(Table.FieldByName("Points"), false);
        Source.SetDataSet(&Table);
        Window.resize(700, 400);
        Panel = new TQVXDBMultiEdit(&Window);
        Panel->SetBounds(0, 0, 700, 400);
        Window.show();
    }
    void TearDown() override {
        delete Panel;
        ResetCourtnoteForTests();
    }

    // The layout is set before the data source here. In AFailingEditorIsFreedAndTheGuardRestored
    // the editors are instead built from SetCustomLayout after the source is already attached.
    void Build(const QString& layout) {
        Panel->SetCustomLayout(layout);
        Panel->SetDataSource(&Source);
    }
    QWidget* Editor(const char* field) const {
        return Panel->GetEditControlByFieldName(QString::fromLatin1(field));
    }

    TClientDataSet Table;
    TDataSource Source;
    QWidget Window;
    TQVXDBMultiEdit* Panel = nullptr;
};

// Seven lines, one per field except Sex, each with identical settings after the field name.
const char* const FullLayout = "Id|-1|+0|15|-1|\"EditCaption\"|LeftMiddle|15\n"
                               "Name|-1|+0|15|-1|\"EditCaption\"|LeftMiddle|15\n"
                               "Password|-1|+0|15|-1|\"EditCaption\"|LeftMiddle|15\n"
                               "Flag|-1|+0|15|-1|\"EditCaption\"|LeftMiddle|15\n"
                               "Amount|-1|+0|15|-1|\"EditCaption\"|LeftMiddle|15\n"
                               "Notes|-1|+0|15|-1|\"EditCaption\"|LeftMiddle|15\n"
                               "Points|-1|+0|15|-1|\"EditCaption\"|LeftMiddle|15";

// The field type chooses the editor class: string gives an edit, boolean a check box, float a
// currency edit and memo a memo. A field without a layout line is reported in ExcludedFields.
TEST_F(LayoutPanel, BuildsOneEditorPerLineAndExcludesFieldsWithoutOne) {
    Build(QString::fromLatin1(FullLayout));
    ASSERT_EQ(Panel->EditControlCount(), 7);
    EXPECT_TRUE(qobject_cast<TQVXDBEdit*>(Panel->GetEditControl(0)));
    EXPECT_TRUE(qobject_cast<TQVXDBCheckBox*>(Editor("Flag")));
    EXPECT_TRUE(qobject_cast<TQVXDBCurrencyEdit*>(Editor("Amount")));
    EXPECT_TRUE(qobject_cast<TQVXDBMemo*>(Editor("Notes")));
    EXPECT_EQ(Panel->ExcludedFields(), "Sex");
    // each editor sits in the panel's content, bound to its field, shown
    for (const QPointer<QWidget>& control : Panel->ControlList()) {
        EXPECT_EQ(control->parentWidget(), Panel->Content());
        EXPECT_EQ(control->property("DataSource").value<TDataSource*>(), &Source);
        EXPECT_TRUE(control->isVisible());
    }
    EXPECT_EQ(qobject_cast<TQVXDBEdit*>(Editor("Name"))->Text(), "Rossi");
    // The content widget is at least as tall as the area the editors need, and the updating guard
    // is cleared once building ends.
    EXPECT_GE(Panel->Content()->height(), Panel->EditAreaHeight());
    EXPECT_FALSE(Panel->UpdatingControls());
}

// Each editor takes its set-up from its field. Id and Name take their maximum length from the
// field size (10 and 30). Password gets password echo, Amount accepts both signs, and the tooltip
// and caption come from the field.
TEST_F(LayoutPanel, EditorSetUpFollowsTheField) {
    Table.FieldByName("Amount")->SetDisplayWidth(9);
    Build(QString::fromLatin1(FullLayout));
    auto* id = qobject_cast<TQVXDBEdit*>(Editor("Id"));
    EXPECT_EQ(id->CharCase(), ecUpperCase);
    EXPECT_EQ(id->MaxLength(), 10);
    EXPECT_EQ(qobject_cast<TQVXDBEdit*>(Editor("Password"))->echoMode(), QLineEdit::Password);
    EXPECT_EQ(qobject_cast<TQVXDBEdit*>(Editor("Name"))->MaxLength(), 30);
    auto* amount = qobject_cast<TQVXDBCurrencyEdit*>(Editor("Amount"));
    EXPECT_EQ(amount->MaxLength(), 10);
    EXPECT_EQ(amount->NumberValues(), int(nvNegative | nvPositive));
    EXPECT_EQ(Editor("Name")->toolTip(), "Name");
    // captions: the field's edit caption, beside the editor
    EXPECT_EQ(qobject_cast<TQVXDBEdit*>(Editor("Name"))->BoundCaption(), "Name");
    EXPECT_EQ(qobject_cast<TQVXDBCheckBox*>(Editor("Flag"))->text(), "Flag");
}

// Required, plain and read-only fields each get their panel colour, and a field that cannot be
// edited also loses its tab stop. SetReadOnly(true) makes every editor read-only and removes every
// tab stop. It gives the read-only colour to all editors except check boxes, whose colour is not
// checked. SetReadOnly(false) brings back each field's own state.
TEST_F(LayoutPanel, ColoursAndTabStopsFollowTheFieldState) {
    Build(QString::fromLatin1(FullLayout));
    const auto colour = [](QWidget* w) { return TColor(w->property("Color").toInt()); };
    EXPECT_EQ(colour(Editor("Name")), Panel->RequiredFieldColor());
    EXPECT_EQ(colour(Editor("Id")), Panel->EditFieldColor());
    EXPECT_EQ(colour(Editor("Points")), Panel->ReadOnlyFieldColor());
    EXPECT_TRUE(Editor("Points")->property("ReadOnly").toBool());
    EXPECT_FALSE(Editor("Points")->property("TabStop").toBool());
    EXPECT_TRUE(Editor("Id")->property("TabStop").toBool());

    Panel->SetReadOnly(true);
    for (const QPointer<QWidget>& control : Panel->ControlList()) {
        SCOPED_TRACE(GetDataField(control).toStdString());
        EXPECT_TRUE(control->property("ReadOnly").toBool());
        EXPECT_FALSE(control->property("TabStop").toBool());
        if (!qobject_cast<TQVXDBCheckBox*>(control)) {
            EXPECT_EQ(colour(control), Panel->ReadOnlyFieldColor());
        }
    }
    Panel->SetReadOnly(false);
    EXPECT_FALSE(Editor("Id")->property("ReadOnly").toBool());
    EXPECT_EQ(colour(Editor("Name")), Panel->RequiredFieldColor());
}

// Without a style, a stored clInfoBk reads back as the module default; with a style, it reads back
// as the style's required colour. A colour the program chose, such as clRed, is kept in both.
// TColor(-1) in the table marks the cases whose expected value is looked up from the style's
// attributes. TStyleGuard restores the style at the end.
TEST_F(LayoutPanel, ColourRulesWithAndWithoutStyles) {
    struct {
        const char* Style;
        TColor Stored;
        TColor Expected;
    } const cases[] = {
        // the plain look: the module default stands for the system colour
        {"Windows", clInfoBk, LayoutControlsDefaults().RequiredFieldColor},
        {"Windows", clRed, clRed},
        // a style: its required colour, unless the program chose another
        {"Windows10 BlackPearl", clInfoBk, TColor(-1)},
        {"Windows10 BlackPearl", clRed, clRed},
    };
    TStyleGuard guard;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Style);
        TStyleManager::SetStyle(QString::fromLatin1(c.Style));
        Panel->SetRequiredFieldColor(c.Stored);
        TColor expected = c.Expected;
        if (expected == TColor(-1)) {
            TQVThemeAttribute* attributes = nullptr;
            GetThemeAttributes(QString::fromLatin1(c.Style), attributes);
            expected = attributes->EditRequiredColor;
        }
        EXPECT_EQ(Panel->RequiredFieldColor(), expected);
    }
    TStyleManager::SetStyle(QStringLiteral("Windows10 BlackPearl"));
    EXPECT_EQ(Panel->EditFieldColor(), StyledColor(clWindow));
}

// In every style the values of required, read-only and plain fields read on
// their ground: a dark style's light text is not kept on a light field colour.
TEST_F(LayoutPanel, FieldTextReadsOnItsGroundInEveryStyle) {
    // The same panel is rebuilt for every style, and the text colour must reach a contrast ratio
    // of at least 4.5 against the editor's styled ground colour.
    TStyleGuard guard;
    for (const QString& style : TThemeTable::StyleNames()) {
        SCOPED_TRACE(style.toStdString());
        TStyleManager::SetStyle(style);
        Build(QString::fromLatin1(FullLayout));
        for (const char* name : {"Name", "Id", "Points", "Amount"}) {
            SCOPED_TRACE(name);
            QWidget* editor = Editor(name);
            ASSERT_NE(editor, nullptr);
            const QColor ground =
                TColorToQColor(StyledColor(TColor(editor->property("Color").toInt())));
            EXPECT_GE(ContrastRatio(editor->palette().color(QPalette::Text), ground), 4.5)
                << editor->palette().color(QPalette::Text).name().toStdString() << " on "
                << ground.name().toStdString();
        }
    }
}

// Under a style, the caption label of a required field is bold and a plain field's caption is not.
TEST_F(LayoutPanel, StyledRequiredCaptionsAreBold) {
    TStyleGuard guard;
    TStyleManager::SetStyle(QStringLiteral("Windows10 BlackPearl"));
    Build(QString::fromLatin1(FullLayout));
    EXPECT_TRUE(GetBoundLabel(Editor("Name"))->font().bold());
    EXPECT_FALSE(GetBoundLabel(Editor("Id"))->font().bold());
}

// With no attributes for the active style, building must not raise, all seven editors are still
// made, and the stored clInfoBk falls back to the module default.
TEST_F(LayoutPanel, AStyleWithoutThemeAttributesFallsBackInsteadOfRaising) {
    TStyleGuard guard;
    // an empty attribute table: built while the style services were off
    TStyleManager::SetEnabled(false);
    InitializeQVXTypes();
    TStyleManager::SetEnabled(true);
    TStyleManager::SetStyle(QStringLiteral("Windows10 BlackPearl"));
    Panel->SetRequiredFieldColor(clInfoBk);
    EXPECT_NO_THROW(Build(QString::fromLatin1(FullLayout)));
    EXPECT_EQ(Panel->EditControlCount(), 7);
    EXPECT_EQ(Panel->RequiredFieldColor(), LayoutControlsDefaults().RequiredFieldColor);
}

// With three values and only two descriptions, the combo shows the values. Once there are three
// descriptions, RefreshLayout makes the same combo show them, while Values still holds the stored
// codes.
TEST_F(LayoutPanel, ComboValuesAndDescriptions) {
    auto* sex = static_cast<TQVStringField*>(Table.FieldByName("Sex"));
    sex->SetExtFieldType(xftComboBox);
    sex->SetAllowedValuesList({"M", "F", "X"});
    sex->SetAllowedValueDescriptionsList({"Male", "Female"});
    Build(QStringLiteral("Sex|-1|+0|15|-1|\"EditCaption\"|LeftMiddle|15"));
    auto* combo = qobject_cast<TQVXDBComboBox*>(Editor("Sex"));
    ASSERT_TRUE(combo);
    // descriptions of another length: the values themselves are shown
    EXPECT_EQ(combo->Items(), QStringList({"M", "F", "X"}));
    EXPECT_EQ(combo->Values(), QStringList({"M", "F", "X"}));
    sex->SetAllowedValueDescriptionsList({"Male", "Female", "Mixed"});
    Panel->RefreshLayout();
    EXPECT_EQ(combo->Items(), QStringList({"Male", "Female", "Mixed"}));
    EXPECT_EQ(combo->Style(), int(csDropDown));
}

// The lookup by field name ignores case, since "name" reaches Name. The window is made active so
// that focus can be given. SetFocusEdit focuses the first editor, Id.
TEST_F(LayoutPanel, ReadOnlyByFieldNameAndFocus) {
    Build(QString::fromLatin1(FullLayout));
    Panel->SetEditReadOnlyByFieldName("name", true);
    EXPECT_TRUE(Editor("Name")->property("ReadOnly").toBool());
    QApplication::setActiveWindow(&Window);
    ASSERT_TRUE(Panel->SetFocusEdit());
    EXPECT_EQ(Panel->GetFocusedEditControl(), Editor("Id"));
    EXPECT_EQ(Panel->GetFocusedField(), Table.FieldByName("Id"));
    // read-only editors have no tab stop: the search from position 6 finds none
    EXPECT_FALSE(Panel->SetFocusEditControl(6, false));
    // Index 6 is Points in FullLayout, which counts from 0. With true it is focused although it is
    // read-only.
    EXPECT_TRUE(Panel->SetFocusEditControl(6, true));
    EXPECT_EQ(Panel->GetFocusedEditControl(), Editor("Points"));
}

// A line without a pipe, here "Details", becomes a group box at index 1, and the following editors
// are placed inside it. SetFocusByField must reach Amount inside the box.
TEST_F(LayoutPanel, FocusReachesAnEditorInsideAGroupBox) {
    Build(QStringLiteral("Id|-1|+0|15|-1\nDetails\nName|-1|+0|15|-1\nAmount|-1|+0|15|-1"));
    auto* box = qobject_cast<TQVXGroupBox*>(Panel->GetEditControl(1));
    ASSERT_TRUE(box);
    EXPECT_EQ(Editor("Name")->parentWidget(), box);
    EXPECT_TRUE(box->isVisible());
    QApplication::setActiveWindow(&Window);
    ASSERT_TRUE(Panel->SetFocusByField(Table.FieldByName("Amount")));
    EXPECT_EQ(QApplication::focusWidget(), Editor("Amount"));
    Panel->SetSelectedField(Table.FieldByName("Name"));
    EXPECT_EQ(Panel->SelectedField(), Table.FieldByName("Name"));
}

// Moving focus from Id to Name relays the exit of Id before the enter of Name, each with its own
// field.
TEST_F(LayoutPanel, EnterAndExitAreRelayedWithTheField) {
    Build(QString::fromLatin1(FullLayout));
    QStringList seen;
    Panel->OnControlEnter = [&](QObject*, TField* f) { seen << "enter " + f->FieldName(); };
    Panel->OnControlExit = [&](QObject*, TField* f) { seen << "exit " + f->FieldName(); };
    QApplication::setActiveWindow(&Window);
    Editor("Id")->setFocus();
    Editor("Name")->setFocus();
    EXPECT_EQ(seen, QStringList({"enter Id", "exit Id", "enter Name"}));
}

// A data set with no fields gives no editors and clears the guard. The source is detached before
// the local data set and source go out of scope, while the panel lives on until TearDown.
TEST_F(LayoutPanel, NoFieldsGiveAnEmptyPanel) {
    TClientDataSet empty;
    TDataSource emptySource;
    emptySource.SetDataSet(&empty);
    Panel->SetDataSource(&emptySource);
    Panel->SetLayout(meHorizontal);
    EXPECT_EQ(Panel->EditControlCount(), 0);
    EXPECT_FALSE(Panel->UpdatingControls());
    Panel->SetDataSource(nullptr);
}

// OnAfterSetupControl runs once per editor in layout order: Id, Name, Password, Flag, then Amount
// throws, so it runs 5 times. The exception passes out of SetCustomLayout, the four finished
// editors stay listed, the Amount editor is freed, and both the updating guard and widget updates
// are restored. Without the hook, RecreateLayout builds all seven.
TEST_F(LayoutPanel, AFailingEditorIsFreedAndTheGuardRestored) {
    Panel->SetDataSource(&Source);
    int made = 0;
    Panel->OnAfterSetupControl = [&made](QObject*, QWidget*, TField* field) {
        ++made;
        if (field->FieldName() == "Amount")
            throw std::runtime_error("no editor for Amount");
    };
    EXPECT_THROW(Panel->SetCustomLayout(QString::fromLatin1(FullLayout)), std::runtime_error);
    EXPECT_EQ(made, 5);
    // the four editors before it are listed; the failing one was freed
    EXPECT_EQ(Panel->EditControlCount(), 4);
    EXPECT_EQ(Panel->Content()->findChildren<TQVXDBCurrencyEdit*>().size(), 0);
    EXPECT_FALSE(Panel->UpdatingControls());
    EXPECT_TRUE(Panel->updatesEnabled());
    Panel->OnAfterSetupControl = nullptr;
    Panel->RecreateLayout();
    EXPECT_EQ(Panel->EditControlCount(), 7);
}

TEST_F(LayoutPanel, OneWheelNotchScrollsOneStep) {
    // At 300x60 the seven rows overflow, so the vertical scroll bar has a range to move in.
    Panel->SetBounds(0, 0, 300, 60);
    Build(QString::fromLatin1(FullLayout));
    QScrollBar* bar = Panel->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    // An angle delta of -120 is one wheel notch downward, and it must move the bar by exactly one
    // single step.
    QWheelEvent wheel(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(Panel->viewport(), &wheel);
    EXPECT_EQ(bar->value(), bar->singleStep());
}

// An automatic layout builds all eight fields, Sex included, so nothing is excluded. The single
// column puts Id above Name at the same x position.
TEST_F(LayoutPanel, AutomaticLayoutsBuildEveryField) {
    Panel->SetDataSource(&Source);
    Panel->SetLayout(meSingleColumn);
    EXPECT_EQ(Panel->EditControlCount(), Table.FieldCount());
    EXPECT_TRUE(Panel->ExcludedFields().isEmpty());
    // one under the other, captions above
    EXPECT_LT(Editor("Id")->y(), Editor("Name")->y());
    EXPECT_EQ(Editor("Id")->x(), Editor("Name")->x());
}

} // namespace

namespace {

// The button kind follows the field. A date-time field gives a date by default, or a date with
// time when its mask has hours and minutes, or hours, minutes and seconds. A time field gives a
// time, and an integer marked for colour gives a colour. A key field gives a find button when it
// is required and an ellipsis when it is not. A file-name field gives a file button, and only that
// editor is collapsed.
TEST(LayoutPanelButtonEdits, KindFromTheFieldAndTheClickRelay) {
    TestApp();
    TClientDataSet table;
    for (const char* name : {"Played", "Kickoff", "Stamp"})
        table.FieldDefs().Add(QString::fromLatin1(name), ftDateTime);
    table.FieldDefs().Add("Clock", ftTime);
    table.FieldDefs().Add("Jersey", ftInteger);
    table.FieldDefs().Add("TeamId", ftString, 8);
    table.FieldDefs().Add("CoachId", ftString, 8);
    table.FieldDefs().Add("Logo", ftString, 50);
    table.CreateDataSet();
    table.FieldByName("Kickoff")->SetEditMask("!99/99/9999 99:99;1; ");
    table.FieldByName("Stamp")->SetEditMask("!99/99/9999 99:99:99;1; ");
    static_cast<TQVIntegerField*>(table.FieldByName("Jersey"))->SetForColor(true);
    for (const char* name : {"TeamId", "CoachId"})
        table.FieldByName(name)->SetKeyFields(QStringLiteral("Id"));
    table.FieldByName("TeamId")->SetRequired(true);
    static_cast<TQVStringField*>(table.FieldByName("Logo"))->SetExtFieldType(xftFileName);
    table.AppendRecord({Variant(), Variant(), Variant(), Variant(), Variant(0), Variant("T1"),
                        Variant("C1"), Variant()});
    TDataSource source;
    source.SetDataSet(&table);
    QWidget window;
    auto panel = std::make_unique<TQVXDBMultiEdit>(&window);
    panel->SetCustomLayout("Played|-1|+0|15|-1\nKickoff|-1|+0|15|-1\nStamp|-1|+0|15|-1\n"
                           "Clock|-1|+0|15|-1\nJersey|-1|+0|15|-1\nTeamId|-1|+0|15|-1\n"
                           "CoachId|-1|+0|15|-1\nLogo|0|+0|15|-1");
    panel->SetDataSource(&source);

    struct {
        const char* Field;
        TButtonEditStyle Style;
        bool Collapsed;
    } const cases[] = {
        {"Played", besDate, false},      {"Kickoff", besDateHHMM, false},
        {"Stamp", besDateHHMMSS, false}, {"Clock", besTime, false},
        {"Jersey", besColor, false},     {"TeamId", besFind, false},
        {"CoachId", besEllipsis, false}, {"Logo", besFile, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Field);
        auto* edit = qobject_cast<TQVXDBButtonEdit*>(
            panel->GetEditControlByFieldName(QString::fromLatin1(c.Field)));
        ASSERT_TRUE(edit);
        EXPECT_EQ(edit->ButtonEditStyle(), c.Style);
        EXPECT_EQ(edit->Collapsed(), c.Collapsed);
    }
    // CoachId's editor takes its maximum length from the field size, 8.
    EXPECT_EQ(
        qobject_cast<TQVXDBButtonEdit*>(panel->GetEditControlByFieldName("CoachId"))->MaxLength(),
        8);

    // the click reaches the panel's handler with the field, for the two
    // look-up kinds only
    QStringList clicked;
    panel->SetOnButtonEditClick(
        [&clicked](QObject*, TField* field) { clicked << field->FieldName(); });
    for (const char* name : {"TeamId", "CoachId", "Played"}) {
        auto* edit = qobject_cast<TQVXDBButtonEdit*>(panel->GetEditControlByFieldName(name));
        // The relay is checked before it is called because the date editor has none installed, and
        // only TeamId and CoachId reach the handler.
        if (edit->OnButtonEditClick)
            edit->OnButtonEditClick(edit);
    }
    EXPECT_EQ(clicked, QStringList({"TeamId", "CoachId"}));
    panel.reset();
}

} // namespace

namespace {

// With reference buttons on, a key field gets reference buttons, an image-link field gets an image
// link, and a multi-value field of references gets a multi-value editor. The multi-value editor
// shows each id as "id: description", with the description from OnGetReferenceDesc. The blob
// editor takes the panel's glyph list. The look-up and multi-value buttons both relay to the
// button-edit click handler with their field.
TEST(LayoutPanelOtherEditors, ReferenceButtonsImageLinkMultiValueAndBlob) {
    TestApp();
    TClientDataSet table;
    table.FieldDefs().Add("TeamId", ftString, 8);
    table.FieldDefs().Add("Photo", ftString, 50);
    table.FieldDefs().Add("Mates", ftString, 200);
    table.FieldDefs().Add("Data", ftBlob);
    table.CreateDataSet();
    table.FieldByName("TeamId")->SetKeyFields(QStringLiteral("Id"));
    static_cast<TQVStringField*>(table.FieldByName("Photo"))->SetExtFieldType(xftImageLink);
    auto* mates = static_cast<TQVStringField*>(table.FieldByName("Mates"));
    mates->SetExtFieldType(xftMultiValue);
    mates->SetKeyFields(QStringLiteral("Id"));
    mates->SetMultiValueContentType(mcReference);
    table.AppendRecord({Variant("T1"), Variant(), Variant("P1;P2"), Variant()});
    TDataSource source;
    source.SetDataSet(&table);
    QWidget window;
    TIconFontImageList glyphs(&window);
    auto panel = std::make_unique<TQVXDBMultiEdit>(&window);
    panel->SetUseReferenceButtons(true);
    panel->SetGlyphImageList(&glyphs);
    panel->SetCustomLayout("TeamId|0|+0|15|-1\nPhoto|20|+0|15|4\nMates|30|+0|15|4\n"
                           "Data|30|+0|15|4");
    // The description handler and click relay are set before the data source is attached, when the
    // editors are built.
    panel->OnGetReferenceDesc = [](QObject*, TField* field, const QString& id,
                                   QString& description) {
        description = field->FieldName() + " " + id;
    };
    QStringList clicked;
    panel->SetOnButtonEditClick(
        [&clicked](QObject*, TField* field) { clicked << field->FieldName(); });
    panel->SetDataSource(&source);

    auto* buttons =
        qobject_cast<TQVDbReferenceButtons*>(panel->GetEditControlByFieldName("TeamId"));
    ASSERT_TRUE(buttons);
    ASSERT_TRUE(qobject_cast<TQVXDbImageLink*>(panel->GetEditControlByFieldName("Photo")));
    auto* multi = qobject_cast<TQVDbMultiValue*>(panel->GetEditControlByFieldName("Mates"));
    ASSERT_TRUE(multi);
    EXPECT_EQ(multi->ContentType(), mcReference);
    EXPECT_EQ(multi->ShownItems(), QStringList({"P1: Mates P1", "P2: Mates P2"}));
    auto* blob = qobject_cast<TQVDbBlob*>(panel->GetEditControlByFieldName("Data"));
    ASSERT_TRUE(blob);
    EXPECT_EQ(blob->GlyphImageList(), &glyphs);

    if (buttons->OnLookupButtonClick)
        buttons->OnLookupButtonClick(buttons);
    if (multi->OnButtonClick)
        multi->OnButtonClick(multi);
    EXPECT_EQ(clicked, QStringList({"TeamId", "Mates"}));
    panel.reset();
}

} // namespace

namespace {

// Reads a layout text from the fixtures as UTF-8. A file that cannot be opened is a non-fatal
// failure and gives an empty layout.
QString FixtureLayout(const char* name) {
    QFile file(FixturePath(QStringLiteral("layouts/%1.txt").arg(QLatin1String(name))));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return QString::fromUtf8(file.readAll());
}

// The game page's panels over the fixture game: every line finds its field,
// and the program's own fields get their designed editors.
TEST(LayoutPanelOnTheGame, GamePageFieldsGetTheirEditors) {
    // The fixture game is exposed as a data set without dictionary attributes. Each page layout
    // must give one editor per line, and a few of the program's fields are checked for their
    // editor class.
    TestApp();
    TInstantRef<TCNGame> game = CreateCNObject<TCNGame>();
    game->LoadFromFile(FixturePath("model/fixture.cngame"));
    TQVInstantExposer exposer;
    exposer.SetGetDictionaryAttributes(false);
    exposer.SetSubject(game.get());
    exposer.Open();
    TDataSource source;
    source.SetDataSet(&exposer);
    QWidget window;
    for (const char* layout : {"mePartita", "meQuarters"}) {
        SCOPED_TRACE(layout);
        auto panel = std::make_unique<TQVXDBMultiEdit>(&window);
        panel->SetCustomLayout(FixtureLayout(layout));
        panel->SetDataSource(&source);
        EXPECT_EQ(panel->EditControlCount(), panel->CustomLayout().ItemCount());
        if (QString::fromLatin1(layout) == "mePartita") {
            EXPECT_TRUE(
                qobject_cast<TQVXDBButtonEdit*>(panel->GetEditControlByFieldName("Date_Time")));
            EXPECT_TRUE(qobject_cast<TQVXDBEdit*>(panel->GetEditControlByFieldName("Season")));
        } else {
            EXPECT_TRUE(
                qobject_cast<TQVXDBCheckBox*>(panel->GetEditControlByFieldName("UseShootingMap")));
            EXPECT_TRUE(
                qobject_cast<TQVXDBCurrencyEdit*>(panel->GetEditControlByFieldName("Bonus_Fouls")));
        }
    }
}

// Each page layout is checked against an exposer over the object it edits: the game, its team, the
// team's first player or the scoring rules. Every field a line names must exist.
TEST(LayoutPanelOnTheGame, EveryLayoutLineNamesAFieldOfItsExposer) {
    TestApp();
    TInstantRef<TCNGame> game = CreateCNObject<TCNGame>();
    game->LoadFromFile(FixturePath("model/fixture.cngame"));
    const std::pair<const char*, TInstantObject*> pages[] = {
        {"mePartita", game.get()},          {"meQuarters", game.get()},
        {"meSquadra", game->Team()},        {"mePlayer", game->Team()->GetPlayers(0)},
        {"meScore", game->Scoring_Rules()},
    };
    for (const auto& [layout, subject] : pages) {
        SCOPED_TRACE(layout);
        // A fresh exposer is built for each page, so fields from one subject cannot satisfy
        // another page's lines.
        TQVInstantExposer exposer;
        exposer.SetGetDictionaryAttributes(false);
        exposer.SetSubject(subject);
        exposer.Open();
        TQVCustomLayout lines;
        lines.SetText(FixtureLayout(layout));
        for (int i = 0; i < lines.ItemCount(); ++i) {
            const QString name = lines.GetLayoutItem(i)->FieldName;
            // the one calculated field comes with the game editor's field set
            if (name != "Played_Time_str") {
                EXPECT_TRUE(exposer.FindField(name)) << name.toStdString();
            }
        }
    }
}

} // namespace
