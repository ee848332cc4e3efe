// The data-entry panel on the offscreen platform: editors built from layout
// lines over a client data set (whose fields are the library's classes), their
// set-up, attributes and colours, focusing, and building that fails.

#include "controls/QVDBNumberBox.h"
#include "controls/QVXCtrls.h"
#include "controls/QVXCurrencyEdit.h"
#include "controls/QVXDBCtrls.h"
#include "controls/QVXLayoutControls.h"
#include "controls/QVXTypes.h"
#include "foundation/QVFields.h"
#include "platform/db/DBClient.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Styles.h"
#include "ui/app/CNStartup.h"

#include "support/StyleGuard.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QScrollBar>

#include <memory>
#include <stdexcept>

namespace {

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

const char* const FullLayout = "Id|-1|+0|15|-1|\"EditCaption\"|LeftMiddle|15\n"
                               "Name|-1|+0|15|-1|\"EditCaption\"|LeftMiddle|15\n"
                               "Password|-1|+0|15|-1|\"EditCaption\"|LeftMiddle|15\n"
                               "Flag|-1|+0|15|-1|\"EditCaption\"|LeftMiddle|15\n"
                               "Amount|-1|+0|15|-1|\"EditCaption\"|LeftMiddle|15\n"
                               "Notes|-1|+0|15|-1|\"EditCaption\"|LeftMiddle|15\n"
                               "Points|-1|+0|15|-1|\"EditCaption\"|LeftMiddle|15";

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
    EXPECT_GE(Panel->Content()->height(), Panel->EditAreaHeight());
    EXPECT_FALSE(Panel->UpdatingControls());
}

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

TEST_F(LayoutPanel, StyledRequiredCaptionsAreBold) {
    TStyleGuard guard;
    TStyleManager::SetStyle(QStringLiteral("Windows10 BlackPearl"));
    Build(QString::fromLatin1(FullLayout));
    EXPECT_TRUE(GetBoundLabel(Editor("Name"))->font().bold());
    EXPECT_FALSE(GetBoundLabel(Editor("Id"))->font().bold());
}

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
    EXPECT_TRUE(Panel->SetFocusEditControl(6, true));
    EXPECT_EQ(Panel->GetFocusedEditControl(), Editor("Points"));
}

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
    Panel->SetBounds(0, 0, 300, 60);
    Build(QString::fromLatin1(FullLayout));
    QScrollBar* bar = Panel->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    QWheelEvent wheel(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(Panel->viewport(), &wheel);
    EXPECT_EQ(bar->value(), bar->singleStep());
}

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
