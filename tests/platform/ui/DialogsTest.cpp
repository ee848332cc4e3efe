/*
 * Tests the message-dialog layer in three groups: the plain types (modal result numbers, the
 * button-set bitmask and the result Esc gives for a set), the scripted service tests install in
 * place of real dialogs, and the Qt-backed service. The Qt tests go through RunQtDialog, which
 * queues a zero-delay timer that finds the active modal QMessageBox and drives it. A repeating
 * guard timer ends any box left open, so a failing test cannot stay blocked inside MessageDialog.
 * Helpers collect a box's visible push buttons sorted by horizontal position, so tests can check
 * their order and click them by caption.
 */
#include "platform/gui/Dialogs.h"
#include "platform/ui/QtDialogs.h"
#include "support/DialogsTesting.h"

#include "support/TestSupport.h"
#include "support/TimeLimits.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <functional>

namespace {

// The buttons of a message box, left to right.
QList<QPushButton*> ButtonsInOrder(QMessageBox* box) {
    QList<QPushButton*> buttons;
    // Only visible QPushButtons are kept, and the order of buttons() is not relied on: each
    // button's left edge is mapped into box coordinates and sorted by x.
    for (QAbstractButton* b : box->buttons())
        if (auto* p = qobject_cast<QPushButton*>(b); p && p->isVisible())
            buttons << p;
    std::sort(buttons.begin(), buttons.end(), [box](QPushButton* a, QPushButton* b) {
        return a->mapTo(box, QPoint()).x() < b->mapTo(box, QPoint()).x();
    });
    return buttons;
}

QStringList Captions(const QList<QPushButton*>& buttons) {
    QStringList result;
    for (QPushButton* b : buttons)
        result << b->text();
    return result;
}

// Returns the first visible button, left to right, whose caption matches exactly, or nullptr.
QPushButton* ButtonByText(QMessageBox* box, const QString& text) {
    for (QPushButton* b : ButtonsInOrder(box))
        if (b->text() == text)
            return b;
    return nullptr;
}

// sendEvent delivers the press synchronously to this widget regardless of focus; no key release
// follows.
void PressKey(QWidget* w, int key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
}

// Shows the request with the Qt service; `interact` runs once the box is up.
// A box still open after the interaction (and a retry) fails the test and is closed.
TModalResult RunQtDialog(TQtDialogService& service, const TMessageDialogRequest& request,
                         std::function<void(QMessageBox*)> interact) {
    TestApp();
    bool interacted = false;
    // The zero-delay timer fires only once MessageDialog is running the box's modal event loop, so
    // activeModalWidget returns the box then; capturing locals by reference holds because this
    // function stays blocked in MessageDialog until the box closes.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) {
            ADD_FAILURE() << "no modal message box";
            return;
        }
        interacted = true;
        interact(box);
    });
    QTimer guard;
    guard.setInterval(HangLimitMs(3000));
    // The guard fires every HangLimitMs interval while MessageDialog blocks; each tick that still
    // finds a box records a failure and ends it with QDialog::done(0), which also covers an
    // interaction that left the box open after one retry.
    QObject::connect(&guard, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            ADD_FAILURE() << "message box left open";
            box->QDialog::done(0);
        }
    });
    guard.start();
    const TModalResult result = service.MessageDialog(request);
    // Stays false when the timer found no modal box, so that case fails here too.
    EXPECT_TRUE(interacted);
    return result;
}

// The text carries markup so tests can check that it is shown literally; the type defaults to a
// warning.
TMessageDialogRequest Request(TMsgDlgButtons buttons, TMsgDlgBtn defaultButton,
                              TMsgDlgType type = mtWarning) {
    TMessageDialogRequest r;
    r.Text = "Overwrite <b>a.xml</b>?";
    r.DlgType = type;
    r.Buttons = buttons;
    r.DefaultButton = defaultButton;
    r.Title = "Warning";
    return r;
}

} // namespace

// ---------------------------------------------------------------------------
// Types

TEST(Dialogs, ModalResultNumbers) {
    EXPECT_EQ(mrNone, 0);
    EXPECT_EQ(mrOk, 1);
    EXPECT_EQ(mrCancel, 2);
    EXPECT_EQ(mrAbort, 3);
    EXPECT_EQ(mrRetry, 4);
    EXPECT_EQ(mrIgnore, 5);
    EXPECT_EQ(mrYes, 6);
    EXPECT_EQ(mrNo, 7);
    EXPECT_EQ(mrAll, 8);
    EXPECT_EQ(mrNoToAll, 9);
    EXPECT_EQ(mrYesToAll, 10);
    EXPECT_EQ(mrClose, 11);

    // Expected result for each TMsgDlgBtn in member order; index 10 maps to mrNone, the only
    // button without a result.
    const TModalResult byButton[MsgDlgBtnCount] = {mrYes,     mrNo,       mrOk,     mrCancel,
                                                   mrAbort,   mrRetry,    mrIgnore, mrAll,
                                                   mrNoToAll, mrYesToAll, mrNone,   mrClose};
    for (int i = 0; i < MsgDlgBtnCount; ++i)
        EXPECT_EQ(ModalResultOf(static_cast<TMsgDlgBtn>(i)), byButton[i]) << i;
}

TEST(Dialogs, ButtonSetIsASixteenBitMaskInMemberOrder) {
    // Each button is bit (1 << member index): mbYes is bit 0 and mbClose bit 11; Yes, No, OK and
    // Cancel are bits 0 to 3, so Yes/No/Cancel is 0x1+0x2+0x8 = 0x000B and OK/Cancel is 0x4+0x8 =
    // 0x000C.
    EXPECT_EQ(TMsgDlgButtons{mbYes}.Mask(), 0x0001);
    EXPECT_EQ(TMsgDlgButtons{mbClose}.Mask(), 0x0800);
    EXPECT_EQ(mbYesNoCancel.Mask(), 0x000B);
    EXPECT_EQ(mbOKCancel.Mask(), 0x000C);
    EXPECT_EQ(mbAbortRetryIgnore.Mask(), 0x0070);
    // FromMask drops bits above the twelve members, so 0xFFFF becomes 0x0FFF with 12 members.
    EXPECT_EQ(TMsgDlgButtons::FromMask(0xFFFF).Mask(), 0x0FFF);
    EXPECT_EQ(TMsgDlgButtons::FromMask(0xFFFF).Count(), 12);
    EXPECT_TRUE(TMsgDlgButtons{}.IsEmpty());
    TMsgDlgButtons set = mbYesNo;
    // Include and Exclude return the set, so calls chain: {Yes, No} + Cancel - Yes leaves {No,
    // Cancel}.
    set.Include(mbCancel).Exclude(mbYes);
    EXPECT_EQ(set, (TMsgDlgButtons{mbNo, mbCancel}));
    EXPECT_TRUE((mbYesNo + mbOKCancel).Contains(mbOK));
    EXPECT_FALSE(mbYesNo.Contains(mbOK));
}

// The table fixes the result of Esc or the close box: a set with Cancel gives mrCancel, a set with
// Close but no Cancel gives mrClose, OK alone or with Help gives mrOk, a lone Yes gives mrYes and
// Help alone gives mrNone; nullopt marks sets that cannot be dismissed without an answer, such as
// Yes with Help.
TEST(Dialogs, EscapeResultByButtonSet) {
    const struct {
        TMsgDlgButtons buttons;
        std::optional<TModalResult> result;
    } cases[] = {
        {mbYesNoCancel, mrCancel},
        {mbOKCancel, mrCancel},
        {{mbOK}, mrOk},
        {{mbYes, mbNo, mbClose}, mrClose},
        {{mbOK, mbClose}, mrClose},
        {{mbOK, mbHelp}, mrOk},
        {{mbYes}, mrYes},
        {{mbHelp}, mrNone},
        {mbYesNo, std::nullopt},
        {mbAbortRetryIgnore, std::nullopt},
        {{mbYesToAll, mbNoToAll}, std::nullopt},
        {{mbYes, mbHelp}, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MsgDlgEscapeResult(c.buttons), c.result) << "mask " << c.buttons.Mask();
}

// ---------------------------------------------------------------------------
// The scripted stand-in

TEST(ScriptedDialogs, AnswersInOrderAndRecordsWhatWasAsked) {
    TScriptedDialogsScope dialogs;
    // For the scope's lifetime Dialogs() returns the scripted service.
    EXPECT_EQ(&Dialogs(), &*dialogs);
    // Queued answers are used in order, one per MessageDialog call: press No, close the box, press
    // the default, then a callback that chooses from the request.
    dialogs->PressButton(mbNo);
    dialogs->CloseMessage();
    dialogs->PressDefaultButton();
    dialogs->AnswerMessage(
        [](const TMessageDialogRequest& r) { return r.Text == "fourth" ? mrRetry : mrAbort; });
    EXPECT_EQ(dialogs->PendingMessageAnswers(), 4);

    EXPECT_EQ(Dialogs().MessageDialog(Request(mbYesNoCancel, mbYes)), mrNo);
    // Closing a Yes/No/Cancel box follows the escape rule and gives mrCancel.
    EXPECT_EQ(Dialogs().MessageDialog(Request(mbYesNoCancel, mbYes)), mrCancel);
    EXPECT_EQ(Dialogs().MessageDialog(Request(mbOKCancel, mbCancel)), mrCancel);
    TMessageDialogRequest fourth = Request(mbAbortRetryIgnore, mbAbort);
    fourth.Text = "fourth";
    EXPECT_EQ(Dialogs().MessageDialog(fourth), mrRetry);

    // Every request is recorded with its text and buttons, in call order.
    ASSERT_EQ(dialogs->Messages().size(), 4u);
    EXPECT_EQ(dialogs->Messages()[2].Buttons, mbOKCancel);
    EXPECT_EQ(dialogs->Messages()[3].Text, "fourth");
    EXPECT_TRUE(dialogs->AllAnswered());
}

TEST(ScriptedDialogs, ScriptsThatNoPersonCouldFollowFail) {
    TScriptedDialogsScope dialogs;
    // A call with no queued answer throws.
    EXPECT_THROW(Dialogs().MessageDialog(Request(mbYesNo, mbYes)), EScriptedDialogError);

    // Each of these throws: pressing a button not in the set, pressing Help (it never ends a
    // dialog), and closing a set that has no escape result.
    dialogs->PressButton(mbOK);
    EXPECT_THROW(Dialogs().MessageDialog(Request(mbYesNo, mbYes)), EScriptedDialogError);
    dialogs->PressButton(mbHelp);
    EXPECT_THROW(Dialogs().MessageDialog(Request({mbOK, mbHelp}, mbOK)), EScriptedDialogError);
    dialogs->CloseMessage();
    EXPECT_THROW(Dialogs().MessageDialog(Request(mbYesNo, mbYes)), EScriptedDialogError);

    // A default that is not shown falls back to the first button, as on screen.
    dialogs->PressDefaultButton();
    EXPECT_EQ(Dialogs().MessageDialog(Request(mbOKCancel, mbYes)), mrOk);
    // An empty set shows OK.
    dialogs->PressButton(mbOK);
    EXPECT_EQ(Dialogs().MessageDialog(Request({}, mbOK)), mrOk);
    // Six requests are recorded, the four that threw as well as the two answered ones, so a
    // request is recorded even when its answer fails.
    EXPECT_EQ(dialogs->Messages().size(), 6u);
}

TEST(ScriptedDialogs, ScopeRestoresThePreviousService) {
    // Scopes nest as a stack, and each scope restores whatever service was current when it was
    // created.
    TDialogService* before = &Dialogs();
    {
        TScriptedDialogsScope outer;
        {
            TScriptedDialogsScope inner;
            EXPECT_EQ(&Dialogs(), &*inner);
        }
        EXPECT_EQ(&Dialogs(), &*outer);
    }
    EXPECT_EQ(&Dialogs(), before);
    // Outside any scope Dialogs() is the Qt-backed service.
    EXPECT_NE(dynamic_cast<TQtDialogService*>(&Dialogs()), nullptr);
}

// ---------------------------------------------------------------------------
// The Qt dialog

TEST(QtDialogs, ShowsTextIconTitleButtonsInMemberOrderAndTheDefault) {
    TQtDialogService service;
    TMessageDialogRequest r =
        Request({mbCancel, mbNo, mbYes, mbNoToAll, mbYesToAll, mbClose}, mbNo, mtConfirmation);
    // Captions are indexed by button and override the label of that button only.
    r.Captions[mbYes] = QString::fromUtf8("Sì");
    r.Captions[mbNo] = "No";
    r.Captions[mbCancel] = "Annulla";
    const TModalResult result = RunQtDialog(service, r, [](QMessageBox* box) {
        EXPECT_EQ(box->text(), "Overwrite <b>a.xml</b>?");
        // Markup in the text is shown literally.
        EXPECT_EQ(box->textFormat(), Qt::PlainText);
        EXPECT_EQ(box->windowTitle(), "Warning");
        EXPECT_EQ(box->icon(), QMessageBox::Question);
        const auto buttons = ButtonsInOrder(box);
        // Captions not given fall back to the English ones.
        EXPECT_EQ(Captions(buttons), (QStringList{QString::fromUtf8("Sì"), "No", "Annulla",
                                                  "No to All", "Yes to All", "Close"}));
        ASSERT_NE(box->defaultButton(), nullptr);
        EXPECT_EQ(box->defaultButton()->text(), "No");
        // Return activates the default button, so the result is No.
        PressKey(box, Qt::Key_Return);
    });
    EXPECT_EQ(result, mrNo);
}

TEST(QtDialogs, IconsByType) {
    const struct {
        TMsgDlgType type;
        QMessageBox::Icon icon;
    } cases[] = {
        {mtWarning, QMessageBox::Warning},         {mtError, QMessageBox::Critical},
        {mtInformation, QMessageBox::Information}, {mtConfirmation, QMessageBox::Question},
        {mtCustom, QMessageBox::NoIcon},
    };
    TQtDialogService service;
    for (const auto& c : cases) {
        TMessageDialogRequest r = Request({mbOK}, mbOK, c.type);
        // With an empty title the box takes the application display name.
        r.Title.clear();
        QApplication::setApplicationDisplayName("Courtnote");
        EXPECT_EQ(RunQtDialog(service, r,
                              [&](QMessageBox* box) {
                                  EXPECT_EQ(box->icon(), c.icon) << c.type;
                                  EXPECT_EQ(box->windowTitle(), "Courtnote");
                                  box->defaultButton()->click();
                              }),
                  mrOk);
    }
}

// A custom message shows the program's icon; without one it shows none.
TEST(QtDialogs, ACustomMessageShowsTheProgramsIcon) {
    // The window icon is saved here and restored at the end so later tests see the original icon.
    const QIcon before = QGuiApplication::windowIcon();
    TQtDialogService service;
    QPixmap red(32, 32);
    red.fill(Qt::red);
    for (const bool withIcon : {true, false}) {
        QGuiApplication::setWindowIcon(withIcon ? QIcon(red) : QIcon());
        RunQtDialog(service, Request({mbOK}, mbOK, mtCustom), [&](QMessageBox* box) {
            const QPixmap shown = box->iconPixmap();
            EXPECT_EQ(shown.isNull(), !withIcon);
            if (withIcon) {
                // The centre pixel must be the fill colour, which shows that the program's icon is
                // what is displayed.
                EXPECT_EQ(shown.toImage().pixelColor(shown.width() / 2, shown.height() / 2),
                          QColor(Qt::red));
            }
            box->defaultButton()->click();
        });
    }
    QGuiApplication::setWindowIcon(before);
}

TEST(QtDialogs, EveryButtonGivesItsModalResult) {
    TQtDialogService service;
    // Each round shows all twelve buttons (mask 0x0FFF) and gives button i a unique caption so it
    // can be found and clicked; Help is skipped because clicking it does not end the dialog.
    for (int i = 0; i < MsgDlgBtnCount; ++i) {
        const auto b = static_cast<TMsgDlgBtn>(i);
        if (b == mbHelp)
            continue;
        TMessageDialogRequest r = Request(TMsgDlgButtons::FromMask(0x0FFF), mbYes);
        r.Captions[i] = QString("Pick %1").arg(i);
        EXPECT_EQ(RunQtDialog(service, r,
                              [&](QMessageBox* box) {
                                  // Twelve buttons includes Help, which is shown even without a
                                  // help handler.
                                  EXPECT_EQ(ButtonsInOrder(box).size(), 12);
                                  QPushButton* button = ButtonByText(box, r.Captions[i]);
                                  ASSERT_NE(button, nullptr);
                                  button->click();
                              }),
                  ModalResultOf(b))
            << i;
    }
}

TEST(QtDialogs, EscAndTheCloseBoxGiveCancelWhenTheSetHasIt) {
    TQtDialogService service;
    // Esc and close() both go through the escape rule, so Cancel wins when present, a lone OK
    // gives mrOk, and Close without Cancel gives mrClose.
    EXPECT_EQ(RunQtDialog(service, Request(mbYesNoCancel, mbYes),
                          [](QMessageBox* box) { PressKey(box, Qt::Key_Escape); }),
              mrCancel);
    EXPECT_EQ(
        RunQtDialog(service, Request(mbYesNoCancel, mbYes), [](QMessageBox* box) { box->close(); }),
        mrCancel);
    EXPECT_EQ(RunQtDialog(service, Request({mbOK}, mbOK),
                          [](QMessageBox* box) { PressKey(box, Qt::Key_Escape); }),
              mrOk);
    EXPECT_EQ(RunQtDialog(service, Request({mbYes, mbClose}, mbYes),
                          [](QMessageBox* box) { box->close(); }),
              mrClose);
}

TEST(QtDialogs, AYesNoQuestionCannotBeClosedWithoutAnAnswer) {
    TQtDialogService service;
    EXPECT_EQ(RunQtDialog(service, Request(mbYesNo, mbYes),
                          [](QMessageBox* box) {
                              // Yes/No has no escape result, so neither Esc nor close() ends the
                              // dialog; only an explicit button does.
                              PressKey(box, Qt::Key_Escape);
                              box->close();
                              EXPECT_TRUE(box->isVisible());
                              ButtonByText(box, "No")->click();
                          }),
              mrNo);
}

TEST(QtDialogs, HelpOpensTheTopicAndLeavesTheDialogOpen) {
    TQtDialogService service;
    TMessageDialogRequest r = Request({mbOK, mbCancel, mbHelp}, mbOK);
    // The context number is what the help handler receives.
    r.HelpContext = 321;

    // Without a help handler the button is there but disabled.
    EXPECT_EQ(RunQtDialog(service, r,
                          [](QMessageBox* box) {
                              QPushButton* help = ButtonByText(box, "Help");
                              ASSERT_NE(help, nullptr);
                              EXPECT_FALSE(help->isEnabled());
                              box->defaultButton()->click();
                          }),
              mrOk);

    QList<int> asked;
    // Once a handler is set, Help is enabled, and each click calls the handler with the request's
    // context while the box stays open.
    service.SetHelpHandler([&](int context) { asked << context; });
    EXPECT_EQ(RunQtDialog(service, r,
                          [&](QMessageBox* box) {
                              ButtonByText(box, "Help")->click();
                              EXPECT_TRUE(box->isVisible());
                              EXPECT_EQ(asked, QList<int>{321});
                              ButtonByText(box, "Cancel")->click();
                          }),
              mrCancel);

    // Help alone: the close box ends it with no result.
    EXPECT_EQ(RunQtDialog(service, Request({mbHelp}, mbHelp),
                          [&](QMessageBox* box) {
                              // With Help alone, Help is the default; clicking it calls the
                              // handler a second time and leaves the box open, and close() then
                              // gives mrNone, the escape result for that set.
                              box->defaultButton()->click();
                              EXPECT_TRUE(box->isVisible());
                              box->close();
                          }),
              mrNone);
    EXPECT_EQ(asked.size(), 2);
}

TEST(QtDialogs, PositionAndEmptySet) {
    TQtDialogService service;
    // An empty set shows a single OK, and X and Y place the box's top-left corner at that point.
    TMessageDialogRequest r = Request({}, mbOK);
    r.X = 120;
    r.Y = 80;
    EXPECT_EQ(RunQtDialog(service, r,
                          [](QMessageBox* box) {
                              EXPECT_EQ(box->pos(), QPoint(120, 80));
                              EXPECT_EQ(Captions(ButtonsInOrder(box)), QStringList{"OK"});
                              PressKey(box, Qt::Key_Return);
                          }),
              mrOk);
}
