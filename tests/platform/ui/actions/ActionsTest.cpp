#include "platform/comp/TypInfo.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/Application.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QTimer>

#include <stdexcept>

namespace {

TEST(Actions, ShortCutIntegersBecomeQtKeys) {
    struct TCase {
        TShortCut ShortCut;
        QKeySequence Expected;
    };
    const TCase cases[] = {
        {16500, QKeySequence(Qt::CTRL | Qt::Key_F5)},
        {118, QKeySequence(Qt::Key_F7)},
        {114, QKeySequence(Qt::Key_F3)},
        {4146, QKeySequence()}, // "2" with the command-key flag: unbound
        {4150, QKeySequence()},
        {scAlt + 115, QKeySequence(Qt::ALT | Qt::Key_F4)},
        {scCtrl + 'N', QKeySequence(Qt::CTRL | Qt::Key_N)},
        {scCtrl + scShift + 'S', QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)},
        {'5', QKeySequence(Qt::Key_5)},
        {96, QKeySequence(Qt::KeypadModifier | Qt::Key_0)},
        {46, QKeySequence(Qt::Key_Delete)},
        {27, QKeySequence(Qt::Key_Escape)},
        {187, QKeySequence(Qt::Key_Equal)},
        {scNone, QKeySequence()},
        {0xFF, QKeySequence()}, // no such key
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.ShortCut);
        EXPECT_EQ(ShortCutToKeySequence(c.ShortCut), c.Expected);
    }
    EXPECT_EQ(ShortCutOf(116, Qt::ControlModifier), 16500);
    EXPECT_EQ(ShortCutOf(0xFF, Qt::ControlModifier), scNone);

    // The action takes the integer, also by name.
    TAction action;
    EXPECT_TRUE(SetPropValue(&action, "ShortCut", 16500));
    EXPECT_EQ(action.ShortCut(), 16500);
    EXPECT_EQ(action.shortcut(), QKeySequence(Qt::CTRL | Qt::Key_F5));
    action.SetShortCut(4146);
    EXPECT_TRUE(action.shortcut().isEmpty());
}

TEST(Actions, ButtonsAndMenuItemsFollowTheAction) {
    TestApp();
    TForm form;
    TActionList list(&form);
    auto* action = new TAction(&form);
    list.AddAction(action);
    action->SetCaption("&Save");
    action->SetHint("Save game|Save the open game");
    action->SetShortCut(scCtrl + 'S');
    int executed = 0;
    action->OnExecute = [&](TBasicAction* sender) {
        EXPECT_EQ(sender, action);
        ++executed;
    };

    auto* button = new TButton(&form);
    button->SetAction(action);
    auto* speed = new TSpeedButton(&form);
    speed->SetAction(action);
    TPopupMenu menu(&form);
    auto* item = new TMenuItem(&menu);
    item->SetAction(action);
    menu.Add(item);

    // State now, and after every change.
    for (int step = 0; step < 3; ++step) {
        if (step == 1) {
            action->SetEnabled(false);
            action->SetCaption("Store");
        }
        if (step == 2) {
            action->SetEnabled(true);
            action->SetVisible(false);
            action->SetChecked(true);
        }
        SCOPED_TRACE(step);
        for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{button, speed}) {
            EXPECT_EQ(b->text(), action->Caption());
            EXPECT_EQ(b->toolTip(), "Save game");
            EXPECT_EQ(b->isEnabled(), action->Enabled());
            EXPECT_EQ(!b->isHidden(), action->Visible());
            EXPECT_EQ(b->isChecked(), action->Checked());
        }
        EXPECT_EQ(item->Caption(), action->Caption());
        EXPECT_EQ(item->isEnabled(), action->Enabled());
        EXPECT_EQ(item->isVisible(), action->Visible());
        EXPECT_EQ(item->Checked(), action->Checked());
        EXPECT_EQ(item->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_S)); // shown in the menu
    }
    EXPECT_EQ(action->statusTip(), "Save the open game");

    // Clicks execute the action, whose state stays what it says.
    action->SetVisible(true);
    button->click();
    speed->click();
    item->trigger();
    EXPECT_EQ(executed, 3);
    EXPECT_TRUE(button->isChecked());
    EXPECT_TRUE(item->isChecked());
    action->SetEnabled(false);
    EXPECT_FALSE(action->Execute());
    EXPECT_EQ(executed, 3);

    // Unbinding leaves the button alone; a freed action unbinds itself.
    button->SetAction(nullptr);
    QApplication::processEvents();
    action->SetCaption("Other");
    EXPECT_EQ(button->text(), "Store");
    delete action;
    EXPECT_EQ(list.ActionCount(), 0);
}

// A bench row's status button: its action binds the button to another
// action during the click, sometimes inside a modal loop that frees the old
// link. The button shows the new action afterwards.
TEST(Actions, AButtonReboundDuringItsOwnClickKeepsTheNewBinding) {
    TestApp();
    for (const bool modalLoop : {false, true}) {
        SCOPED_TRACE(modalLoop ? "inside a modal loop" : "directly");
        TForm form;
        TActionList list(&form);
        auto* view = new TAction(&form);
        auto* play = new TAction(&form);
        list.AddAction(view);
        list.AddAction(play);
        view->SetCaption("View");
        view->SetHint("View sent-off player");
        view->setIcon(QIcon(QPixmap(8, 8)));
        play->SetCaption("Play!");
        play->SetHint("Play!");
        play->SetEnabled(false);
        auto* button = new TButton(&form);
        button->SetAction(view);
        view->OnExecute = [&](TBasicAction*) {
            button->SetAction(play);
            if (modalLoop) {
                // As a modal dialog's loop does: deferred deletions run in it.
                QEventLoop loop;
                QTimer::singleShot(0, &loop, &QEventLoop::quit);
                loop.exec();
                QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            }
        };
        button->click();
        EXPECT_EQ(LinkedAction(button), play);
        EXPECT_EQ(button->text(), "Play!");
        EXPECT_EQ(button->toolTip(), "Play!");
        EXPECT_FALSE(button->isEnabled());
        EXPECT_TRUE(button->icon().isNull());
        // It follows the new action from now on, and not the old one.
        play->SetCaption("Enter");
        view->SetCaption("Old");
        EXPECT_EQ(button->text(), "Enter");
    }
}

TEST(Actions, CheckingAndSharedHandlers) {
    TestApp();
    TActionList list;
    TAction a, b, plain;
    for (TAction* x : {&a, &b, &plain})
        list.AddAction(x);
    a.SetGroupIndex(1);
    b.SetGroupIndex(1);
    a.SetAutoCheck(true);
    b.SetAutoCheck(true);

    a.Execute();
    EXPECT_TRUE(a.Checked());
    b.trigger(); // as a shortcut or menu does
    EXPECT_TRUE(b.Checked());
    EXPECT_FALSE(a.Checked());
    b.trigger(); // a group's checked action stays checked
    EXPECT_TRUE(b.Checked());

    // Without AutoCheck a trigger leaves Checked to the handler.
    plain.SetChecked(true);
    plain.trigger();
    EXPECT_TRUE(plain.Checked());

    // The list's handler runs first and may handle the action alone.
    QStringList calls;
    plain.OnExecute = [&](TBasicAction*) { calls << "action"; };
    plain.OnUpdate = [&](TBasicAction*) { calls << "action update"; };
    list.OnExecute = [&](TBasicAction* action, bool& handled) {
        calls << "list";
        handled = action == &a;
    };
    plain.Execute();
    a.Execute();
    EXPECT_EQ(calls, (QStringList{"list", "action", "list"}));
    calls.clear();
    EXPECT_TRUE(plain.Update());
    EXPECT_FALSE(a.Update());
    EXPECT_EQ(calls, QStringList{"action update"});
}

// Keeps the application's exception handler and the pump as they were.
class TIdlePumpTest : public ::testing::Test {
protected:
    void SetUp() override {
        TestApp();
        TIdlePump::Instance().Reset();
        TestApp().SetExceptionHandler([this](std::exception_ptr error) {
            try {
                std::rethrow_exception(error);
            } catch (const std::exception& e) {
                Reported << e.what();
            }
        });
    }
    void TearDown() override {
        TIdlePump::Instance().Reset();
        TestApp().SetExceptionHandler({});
    }
    QStringList Reported;
};

TEST_F(TIdlePumpTest, PassesRunUpdatesFirstHookAndReportAFailureOnce) {
    TActionList list; // no window: always live
    TAction ok, failing;
    list.AddAction(&ok);
    list.AddAction(&failing);
    QStringList calls;
    ok.OnUpdate = [&](TBasicAction*) { calls << "ok"; };
    bool fail = true;
    failing.OnUpdate = [&](TBasicAction*) {
        calls << "failing";
        if (fail)
            throw std::runtime_error("no game");
    };
    TIdlePump::Instance().SetFirstUpdateHook([&] { calls << "first"; });

    EXPECT_EQ(TIdlePump::Instance().RunPass(), 2);
    EXPECT_EQ(calls, (QStringList{"first", "ok", "failing"}));
    TIdlePump::Instance().RunPass();
    TIdlePump::Instance().RunPass();
    EXPECT_EQ(calls.count("first"), 1);
    EXPECT_EQ(calls.count("failing"), 3);        // still run every pass ...
    EXPECT_EQ(Reported, QStringList{"no game"}); // ... reported once

    fail = false;
    TIdlePump::Instance().RunPass();
    fail = true;
    TIdlePump::Instance().RunPass();
    EXPECT_EQ(Reported, (QStringList{"no game", "no game"})); // failed anew after a success

    // A list on a window not shown is not live.
    TForm form;
    TActionList formList(&form);
    TAction hidden(&form);
    formList.AddAction(&hidden);
    int hiddenUpdates = 0;
    hidden.OnUpdate = [&](TBasicAction*) { ++hiddenUpdates; };
    TIdlePump::Instance().RunPass();
    EXPECT_EQ(hiddenUpdates, 0);
    form.show();
    TIdlePump::Instance().RunPass();
    EXPECT_EQ(hiddenUpdates, 1);

    // Inside a shown window: a list of a hidden frame (one let go, waiting for
    // its deletion) and a released list are not live either.
    const struct {
        const char* Name;
        bool Hide;
        bool Release;
        bool Live;
    } cases[] = {{"shown", false, false, true},
                 {"hidden", true, false, false},
                 {"released", false, true, false}};
    for (const auto& c : cases) {
        QWidget frame(&form);
        frame.show();
        TActionList frameList(&frame);
        TAction frameAction(&frame);
        frameList.AddAction(&frameAction);
        int updates = 0;
        frameAction.OnUpdate = [&](TBasicAction*) { ++updates; };
        if (c.Hide)
            frame.hide();
        if (c.Release)
            frameList.Release();
        EXPECT_EQ(frameList.IsLive(), c.Live) << c.Name;
        TIdlePump::Instance().RunPass();
        EXPECT_EQ(updates, c.Live ? 1 : 0) << c.Name;
    }
}

// Spins the event loop for ms milliseconds.
void Spin(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// The main window's first work (a game named on the command line) waits for
// no input and no timer: it comes as soon as the queue first empties.
TEST_F(TIdlePumpTest, TheFirstUpdateComesWhenTheQueueFirstEmpties) {
    TActionList list;
    TAction action;
    list.AddAction(&action);
    InitializeActions();
    int hooks = 0;
    TIdlePump::Instance().SetFirstUpdateHook([&] { ++hooks; });
    bool beforeTimer = false;
    QEventLoop loop;
    QTimer::singleShot(50, &loop, [&] {
        beforeTimer = hooks == 1;
        loop.quit();
    });
    loop.exec();
    EXPECT_TRUE(beforeTimer);
    Spin(20);
    EXPECT_EQ(hooks, 1);
}

TEST_F(TIdlePumpTest, RunsWhenTheQueueEmptiesAfterInputNotOtherwise) {
    TForm form;
    auto* edit = new TEdit(&form);
    TActionList list(&form);
    TAction action(&form);
    list.AddAction(&action);
    int updates = 0;
    action.OnUpdate = [&](TBasicAction*) { ++updates; };
    form.show();
    InitializeActions();
    Spin(20);

    // Quiet: at most the pass the spin's own timer causes, no polling.
    const int quiet = updates;
    Spin(100);
    EXPECT_LE(updates - quiet, 1);

    // A key press: a pass once the queue is empty.
    const int before = updates;
    QApplication::postEvent(edit, new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a"));
    Spin(30);
    EXPECT_GE(updates - before, 1);
    EXPECT_EQ(edit->Text(), "a");

    // Stopped, input makes no pass.
    TIdlePump::Instance().Reset();
    const int stopped = updates;
    QApplication::postEvent(edit, new QKeyEvent(QEvent::KeyPress, Qt::Key_B, Qt::NoModifier, "b"));
    Spin(30);
    EXPECT_EQ(updates, stopped);
}

} // namespace
