#include "platform/ui/Forms.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "support/DialogsTesting.h"

#include "support/TestSupport.h"
#include "support/TimeLimits.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>

#include <functional>

namespace {

// A trace of what ran, shared by the classes below.
QStringList& Trace() {
    static QStringList trace;
    return trace;
}

class TfmTestBase : public TForm {
public:
    explicit TfmTestBase(QWidget* owner = nullptr) : TForm(owner) {
        AddDesignName("fmTestBase");
        Trace() << "base constructor";
    }

protected:
    void Loaded() override {
        TForm::Loaded();
        // Translation would key on every level's name here.
        Trace() << "base Loaded " + DesignNames().join(',') + " " + LevelState();
    }
    // Filled by the derived constructor: seen only once that has run.
    virtual QString LevelState() const { return "base-only"; }
};

class TfmTestMain : public TfmTestBase {
public:
    explicit TfmTestMain(QWidget* owner = nullptr, int value = 0) : TfmTestBase(owner) {
        AddDesignName("fmTestMain");
        FValue = value;
        Trace() << "main constructor";
    }

protected:
    void Loaded() override {
        TfmTestBase::Loaded();
        Trace() << QString("main Loaded %1").arg(FValue);
    }
    QString LevelState() const override { return "derived"; }

private:
    int FValue = -1;
};

class TfrTest : public TFrame {
public:
    explicit TfrTest(QWidget* parent) : TFrame(parent) { AddDesignName("fmPlayer"); }

protected:
    void Loaded() override {
        TFrame::Loaded();
        Trace() << "frame Loaded " + DesignName() + " as " + objectName();
    }
};

TEST(Forms, PostConstructionRunsOnceAfterTheMostDerivedConstructor) {
    TestApp();
    Trace().clear();
    auto form = CreateForm<TfmTestMain>(nullptr, 42);
    form->OnCreate = [](QObject*) { Trace() << "too late"; }; // set after: not run
    EXPECT_EQ(Trace(),
              (QStringList{"base constructor", "main constructor",
                           "base Loaded fmTestBase,fmTestMain derived", "main Loaded 42"}));
    EXPECT_EQ(form->objectName(), "fmTestMain");
    EXPECT_EQ(form->DesignNames(), (QStringList{"fmTestBase", "fmTestMain"}));

    // Neither a second call nor showing the form runs it again.
    Trace().clear();
    form->AfterConstruction();
    form->show();
    EXPECT_TRUE(Trace().isEmpty()) << Trace().join("; ").toStdString();
    EXPECT_TRUE(form->IsConstructed());

    // A form built without the factory runs it when first shown.
    Trace().clear();
    TfmTestMain plain;
    plain.OnCreate = [](QObject* sender) { Trace() << "OnCreate " + sender->objectName(); };
    EXPECT_FALSE(plain.IsConstructed());
    plain.show();
    EXPECT_EQ(Trace().mid(2), (QStringList{"base Loaded fmTestBase,fmTestMain derived",
                                           "main Loaded 0", "OnCreate fmTestMain"}));
}

TEST(Forms, AFrameMadeTwiceRunsTheStepForEach) {
    TestApp();
    Trace().clear();
    TForm owner;
    TfrTest* first = CreateOwned<TfrTest>(&owner);
    TfrTest* second = CreateOwned<TfrTest>(&owner);
    second->setObjectName("fmPlayer_1"); // the owner's unique name
    EXPECT_EQ(Trace(), (QStringList{"frame Loaded fmPlayer as fmPlayer",
                                    "frame Loaded fmPlayer as fmPlayer"}));
    EXPECT_EQ(second->DesignName(), "fmPlayer");
    EXPECT_EQ(first->parent(), &owner);
    EXPECT_THROW(CreateOwned<TfrTest>(static_cast<QWidget*>(nullptr)), Exception);
}

// A control that notes each time its form tells it the loading is done.
class TLoadedEdit : public TEdit {
public:
    explicit TLoadedEdit(QWidget* parent, const QString& name) : TEdit(parent) {
        setObjectName(name);
    }

protected:
    void Loaded() override {
        TEdit::Loaded();
        Trace() << "control Loaded " + objectName();
    }
};

class TfrWithControl : public TfrTest {
public:
    explicit TfrWithControl(QWidget* parent) : TfrTest(parent) {
        new TLoadedEdit(new TPanel(this), "edtInFrame");
    }
};

class TfmWithControls : public TfmTestBase {
public:
    explicit TfmWithControls(QWidget* owner = nullptr) : TfmTestBase(owner) {
        AddDesignName("fmWithControls");
        auto* panel = new TPanel(this);
        new TLoadedEdit(panel, "edtOnPanel");
        // A frame built by its factory has told its controls already.
        CreateOwned<TfrWithControl>(this)->setObjectName("frBuilt");
        // A frame placed without the factory is built with the form.
        (new TfrWithControl(panel))->setObjectName("frPlaced");
        // A window of its own owned by the form is not part of the form.
        auto* other = new TForm(this);
        new TLoadedEdit(other, "edtOtherWindow");
    }
};

TEST(Forms, ControlsAreToldOnceWhenTheirFormIsBuilt) {
    TestApp();
    Trace().clear();
    auto form = CreateForm<TfmWithControls>();
    EXPECT_EQ(Trace(),
              (QStringList{"base constructor", "frame Loaded fmPlayer as fmPlayer",
                           "control Loaded edtInFrame",
                           "base Loaded "
                           "fmTestBase,fmWithControls "
                           "base-only",
                           "control Loaded edtOnPanel", "frame Loaded fmPlayer as frPlaced",
                           "control Loaded edtInFrame"}));
    auto* placed = form->findChild<TfrWithControl*>("frPlaced");
    ASSERT_NE(placed, nullptr);
    EXPECT_TRUE(placed->IsConstructed());
    EXPECT_TRUE(AsControl(placed)->IsLoaded());
    EXPECT_FALSE(AsControl(form->findChild<TEdit*>("edtOtherWindow"))->IsLoaded());

    // Not again, and not for a control added later.
    Trace().clear();
    form->AfterConstruction();
    auto* late = new TLoadedEdit(form.get(), "edtLate");
    form->show();
    EXPECT_TRUE(Trace().isEmpty()) << Trace().join("; ").toStdString();
    EXPECT_FALSE(late->IsLoaded());
}

// A small dialog: a name edit and OK/Cancel buttons.
class TdlgName : public TForm {
public:
    TdlgName() {
        AddDesignName("dlgName");
        Edit = new TEdit(this);
        Ok = new TButton(this);
        Ok->SetModalResult(mrOk);
        Ok->SetDefault(true);
        Cancel = new TButton(this);
        Cancel->SetModalResult(mrCancel);
        Cancel->SetCancel(true);
    }
    TEdit* Edit;
    TButton* Ok;
    TButton* Cancel;
};

TEST(Forms, ScriptedShowModal) {
    TestApp();
    TScriptedDialogsScope dialogs;
    auto dialog = CreateForm<TdlgName>();
    dialogs->RunForm("dlgName", mrOk,
                     [](QWidget* form) { static_cast<TdlgName*>(form)->Edit->SetText("Rossi"); });
    EXPECT_EQ(dialog->ShowModal(), mrOk);
    EXPECT_EQ(dialog->ModalResult(), mrOk);
    EXPECT_EQ(dialog->Edit->Text(), "Rossi");
    ASSERT_EQ(dialogs->FormsRun().size(), 1u);
    EXPECT_EQ(dialogs->FormsRun()[0].Form, dialog.get());
    EXPECT_EQ(dialogs->FormsRun()[0].Name, "dlgName");
    EXPECT_TRUE(dialogs->AllAnswered());

    // Another form than the one scripted, or none scripted, fails loudly.
    dialogs->RunForm("dlgOther", mrOk);
    EXPECT_THROW(dialog->ShowModal(), EScriptedDialogError);
    EXPECT_THROW(dialog->ShowModal(), EScriptedDialogError);
}

// Runs the dialog with the Qt service; `interact` runs once it is up.
TModalResult RunQt(TdlgName& dialog, std::function<void()> interact) {
    QTimer::singleShot(0, [&] {
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_TRUE(dialog.IsModal());
        interact();
    });
    // Never wait for a person: a dialog still open after a while is cancelled.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [&] {
        ADD_FAILURE() << "modal form still open";
        dialog.SetModalResult(mrAbort);
    });
    guard.start(HangLimitMs(5000));
    return dialog.ShowModal();
}

void Press(QWidget* w, int key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
}

TEST(Forms, QtModalRunEndsWithTheModalResult) {
    TestApp();
    auto dialog = CreateForm<TdlgName>();
    struct TCase {
        const char* What;
        std::function<void(TdlgName&)> Interact;
        TModalResult Expected;
    };
    const TCase cases[] = {
        {"OK clicked", [](TdlgName& d) { d.Ok->click(); }, mrOk},
        {"Cancel clicked", [](TdlgName& d) { d.Cancel->click(); }, mrCancel},
        {"Enter", [](TdlgName& d) { Press(&d, Qt::Key_Return); }, mrOk},
        {"Esc", [](TdlgName& d) { Press(&d, Qt::Key_Escape); }, mrCancel},
        {"closed", [](TdlgName& d) { d.close(); }, mrCancel},
        {"result set", [](TdlgName& d) { d.SetModalResult(mrRetry); }, mrRetry},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        EXPECT_EQ(RunQt(*dialog, [&] { c.Interact(*dialog); }), c.Expected);
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_FALSE(dialog->IsModal());
    }

    // A close refused by OnCloseQuery keeps the form up.
    int asked = 0;
    dialog->OnCloseQuery = [&](TCustomForm*) { return ++asked > 1; };
    EXPECT_EQ(RunQt(*dialog,
                    [&] {
                        dialog->close();
                        EXPECT_TRUE(dialog->isVisible());
                        dialog->close();
                    }),
              mrCancel);
    EXPECT_EQ(asked, 2);

    // A visible form cannot be made modal.
    dialog->show();
    EXPECT_THROW(dialog->ShowModal(), Exception);
    dialog->hide();
}

} // namespace
