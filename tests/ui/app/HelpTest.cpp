// Help from the program's forms: F1 opens the page of the focused control's
// help context, the form's last; an action holding F1 keeps it; Help actions
// say so when no help is installed.

#include "StartupFixture.h"

#include "model/CNConsts.h"
#include "platform/os/ShellOpen.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "support/DialogsTesting.h"
#include "ui/analysis/FAnalisi.h"
#include "ui/analysis/FCronologiaPartita.h"
#include "ui/app/FBase.h"
#include "ui/court/FMappaTiro.h"
#include "ui/input/CNInputRules.h"
#include "ui/input/FInput.h"

#include <QApplication>
#include <QKeyEvent>

namespace {

// A form with one help action registered through AddHelpAction, a panel holding the button inPanel
// and a second button onForm outside it. Focus can therefore sit inside or outside the panel, so a
// parent's help context can be tested against the form's own. ReadState runs last, after every
// child it might name exists.
class TfmHelpProbe : public TfmBase {
public:
    TfmHelpProbe() {
        Actions = new TActionList(this);
        acHelp = new TAction(this);
        acHelp->SetCaption("Help");
        acHelp->SetHint("Show help");
        acHelp->SetActionList(Actions);
        AddHelpAction(acHelp);
        panel = new TPanel(this);
        panel->setObjectName("panel");
        inPanel = new TButton(panel);
        inPanel->setObjectName("inPanel");
        onForm = new TButton(this);
        onForm->setObjectName("onForm");
        ReadState("fmHelpProbe");
    }
    TActionList* Actions;
    TAction* acHelp;
    TPanel* panel;
    TButton* inPanel;
    TButton* onForm;
};

// Each test starts from empty settings, with the shell opener replaced so that opening help only
// records a file name. TearDown puts the previous opener back before the base teardown, so later
// tests get the real opener again.
class HelpTest : public StartupTest {
protected:
    void SetUp() override {
        StartupTest::SetUp();
        WriteSettings("");
        // Only the file name of the local URL is kept, so the expected lists compare names such as
        // "1030.html". Returning true tells the caller that the opening succeeded.
        FPrevious = SetShellOpener([this](const QUrl& url) {
            FOpened << QFileInfo(url.toLocalFile()).fileName();
            return true;
        });
    }
    void TearDown() override {
        SetShellOpener(std::move(FPrevious));
        StartupTest::TearDown();
    }
    // Writes a minimal page for "index" and for each name given under Root("Help/ENG"). The index
    // page is always written, so an empty list still counts as installed help and a context
    // without its own page has a start page to fall back on. An ASSERT failure here leaves only
    // this helper, not the test.
    void InstallHelp(const QStringList& pages) {
        QDir().mkpath(Root("Help/ENG"));
        for (const QString& page : QStringList{"index"} + pages) {
            QFile file(Root("Help/ENG/") + page + ".html");
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("<!DOCTYPE html><title>t</title>");
        }
    }
    // sendEvent delivers the key press synchronously, so FOpened can be checked on the very next
    // line.
    static void PressF1(QWidget* form, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_F1, modifiers);
        QApplication::sendEvent(form, &press);
    }

    QStringList FOpened;

private:
    TShellOpener FPrevious;
};

} // namespace

TEST_F(HelpTest, F1OpensTheHelpContextOfTheFocusedControlElseTheForms) {
    InstallHelp({"1030", "1120", "1200"});
    const struct {
        const char* Case;
        int FormContext;
        int PanelContext;
        const char* Focus; // the focused control
        Qt::KeyboardModifiers Modifiers;
        TShortCut ActionShortCut;
        // An empty list means that the press must open nothing.
        QStringList Opened;
    } cases[] = {
        {"the form's context", 1030, 0, "onForm", Qt::NoModifier, scNone, {"1030.html"}},
        {"a parent's context wins", 1030, 1120, "inPanel", Qt::NoModifier, scNone, {"1120.html"}},
        {"outside that parent", 1030, 1120, "onForm", Qt::NoModifier, scNone, {"1030.html"}},
        {"a context without a page opens the start page",
         4242,
         0,
         "onForm",
         Qt::NoModifier,
         scNone,
         {"index.html"}},
        {"no context anywhere", 0, 0, "inPanel", Qt::NoModifier, scNone, {}},
        {"F1 with a modifier", 1030, 0, "onForm", Qt::ShiftModifier, scNone, {}},
        {"an action holds F1", 1030, 0, "onForm", Qt::NoModifier, 0x70, {}},
        {"an action holds another key", 1030, 0, "onForm", Qt::NoModifier, 0x71, {"1030.html"}},
    };
    // A fresh form for each case, so no context, panel property or shortcut carries over from the
    // case before.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Case);
        auto form = CreateForm<TfmHelpProbe>();
        form->SetHelpContext(c.FormContext);
        // The panel's context is set as a dynamic property, and 0 stands for none. With 0 on both
        // the form and the panel, the "no context anywhere" case expects nothing opened.
        form->panel->setProperty("HelpContext", c.PanelContext);
        // In the case named "an action holds F1", the action owns the key, so the form's own F1
        // handling opens nothing. An action holding another key leaves F1 to the form.
        form->acHelp->SetShortCut(c.ActionShortCut);
        form->show();
        QApplication::setActiveWindow(form.get());
        form->findChild<QWidget*>(c.Focus)->setFocus();
        // Cleared after showing and focusing, so that only what the F1 press opens is compared.
        FOpened.clear();

        PressF1(form.get(), c.Modifiers);

        EXPECT_EQ(FOpened, c.Opened);
    }
}

// The inner block destroys the first form before the help folder is removed. Enabled state and
// hint are then checked on a form created after the removal.
TEST_F(HelpTest, WithoutHelpTheHelpActionsAreDisabledAndF1SaysSo) {
    {
        InstallHelp({"1030"});
        auto form = CreateForm<TfmHelpProbe>();
        EXPECT_TRUE(form->acHelp->Enabled());
        EXPECT_EQ(form->acHelp->Hint(), "Show help");
    }
    QDir(Root("Help")).removeRecursively();
    auto form = CreateForm<TfmHelpProbe>();
    EXPECT_FALSE(form->acHelp->Enabled());
    EXPECT_EQ(form->acHelp->Hint(), CNConsts::HELP_NOT_INSTALLED());

    form->SetHelpContext(1030);
    // The scripted dialogs answer OK. F1 must then show exactly one message, the not-installed
    // text, and open no page.
    TScriptedDialogsScope dialogs;
    dialogs->PressButton(mbOK);
    PressF1(form.get());
    ASSERT_EQ(dialogs->Messages().size(), 1u);
    EXPECT_EQ(dialogs->Messages()[0].Text, CNConsts::HELP_NOT_INSTALLED());
    EXPECT_TRUE(FOpened.isEmpty());
}

// Each window is built through a factory, so every pass creates it after the help folder's state
// has changed. The shot map's action has a different object name, "AiutoAction", and is looked up
// by it.
TEST_F(HelpTest, TheWindowsHelpActionsFollowTheHelpInstalled) {
    const struct {
        const char* Window;
        const char* Action;
        std::function<std::unique_ptr<TfmBase>()> Make;
    } windows[] = {
        {"game editor", "acHelp", [] { return CreateForm<TfmInput>(PageSet(GamePageSet)); }},
        {"shot map", "AiutoAction", [] { return CreateForm<TfmMappaTiro>(); }},
        {"events history", "acHelp", [] { return CreateForm<TfmCronologiaPartita>(); }},
        {"analysis", "acHelp", [] { return CreateForm<TfmAnalisi>(); }},
    };
    // The folder is removed first on both passes, so "no help" really means no folder. With help,
    // only index.html is written.
    for (bool installed : {false, true}) {
        QDir(Root("Help")).removeRecursively();
        if (installed)
            InstallHelp({});
        for (const auto& w : windows) {
            SCOPED_TRACE(std::string(w.Window) + (installed ? ", help installed" : ", no help"));
            const std::unique_ptr<TfmBase> form = w.Make();
            const auto* action = form->findChild<TAction*>(w.Action);
            ASSERT_NE(action, nullptr);
            EXPECT_EQ(action->Enabled(), installed);
            // The hint must equal the not-installed text exactly when no help is installed.
            EXPECT_EQ(action->Hint() == CNConsts::HELP_NOT_INSTALLED(), !installed);
        }
    }
}
