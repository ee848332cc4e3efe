// Help from the main window: F1 and the Help menu's Contents open the
// contents page, whatever control has the focus (a frame under the mouse
// gives its button the focus); a control's own page is for F1 in windows
// without a Help action.

#include "MainWindowFixture.h"

#include "controls/QVXButtons.h"
#include "platform/os/ShellOpen.h"
#include "platform/rtl/Guards.h"
#include "platform/ui/StdCtrls.h"
#include "ui/court/FPlayer.h"

#include <QUrl>

// The platform's own first step with a key press: the window's shortcuts.
Q_GUI_EXPORT bool qt_sendShortcutOverrideEvent(QObject* o, ulong timestamp, int k,
                                               Qt::KeyboardModifiers mods, const QString& text,
                                               bool autorep, ushort count);

namespace {

// A key pressed as the platform delivers it: a shortcut of the active window
// takes it first, else the focused control (or the window) gets it.
void PressKey(QWidget* window, int key) {
    QWidget* target = window->focusWidget() ? window->focusWidget() : window;
    if (qt_sendShortcutOverrideEvent(target, 0, key, Qt::NoModifier, QString(), false, 1))
        return;
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &press);
}

TEST_F(MainWindowTest, F1AndContentsOpenTheContentsWhateverHasTheFocus) {
    QStringList opened;
    TShellOpener previous = SetShellOpener([&](const QUrl& url) {
        opened << QFileInfo(url.toLocalFile()).fileName();
        return true;
    });
    const TScopeExit restore([&] { SetShellOpener(std::move(previous)); });
    // The staged program tree carries the help pages, the frame's among them.
    ASSERT_TRUE(QFileInfo::exists(StagePath("Help/ENG/100.html")));
    ASSERT_TRUE(QFileInfo::exists(StagePath("Help/ENG/1120.html")));
    ASSERT_EQ(Form->acHelp->ShortCut(), 112);

    OpenFixture();
    TfmPlayer* frame = nullptr;
    for (TfmPlayer* candidate : Form->findChildren<TfmPlayer*>())
        if (candidate->isVisible())
            frame = candidate;
    ASSERT_NE(frame, nullptr);
    // The mouse over the frame gives its button the focus.
    MouseOver(frame);
    ASSERT_EQ(Form->ActivePlayer(), frame);
    ASSERT_TRUE(frame->isAncestorOf(Form->focusWidget()));
    Form->UpdateActions();
    ASSERT_TRUE(Form->acHelp->Enabled());

    PressKey(Form.get(), Qt::Key_F1);
    EXPECT_EQ(opened, QStringList({"100.html"}));

    // The menu pane's entry.
    Form->SVMenu->SetUseAnimation(false);
    Form->acMenu->Execute();
    TButtonItem* contents = nullptr;
    TButtonCategory* help = Form->catMenuItems->Categories(Form->catMenuItems->CategoryCount() - 1);
    for (int i = 0; i < help->Count(); ++i)
        if (help->Items(i)->Action() == Form->acHelp)
            contents = help->Items(i);
    ASSERT_NE(contents, nullptr);
    ASSERT_NE(contents->Button(), nullptr);
    contents->Button()->click();
    EXPECT_EQ(opened, QStringList({"100.html", "100.html"}));

    // With nothing focused, the same page.
    if (QWidget* focus = Form->focusWidget())
        focus->clearFocus();
    PressKey(Form.get(), Qt::Key_F1);
    EXPECT_EQ(opened.size(), 3);
    EXPECT_EQ(opened.value(2), "100.html");
}

} // namespace
