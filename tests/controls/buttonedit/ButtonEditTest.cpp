// The button edit: leaving the date and time kinds, the keys that click the
// button, the built-in actions through scripted dialogs (file, folder and
// colour stored in their designed forms; a read-only file edit opening only
// what the shell opener allows), the DB twin's masks and values, and the
// collapsed width.

#include "../dbctrls/DbTestSupport.h"

#include "controls/FQVCalendarView.h"
#include "controls/QVXButtonEdit.h"
#include "foundation/QVFields.h"
#include "foundation/QVWin32.h"
#include "platform/os/Folders.h"
#include "platform/os/ShellOpen.h"

#include "support/DateFormatGuard.h"
#include "support/DialogsTesting.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

namespace {

// A shown, active window with the edit under test and a second edit to move
// the focus to.
struct TEditWindow {
    // Showing and activating the window lets setFocus really move the focus, so leaving the edit
    // runs its focus-out handling and QApplication::focusWidget can be checked afterwards.
    TEditWindow() {
        TestApp();
        window.resize(300, 100);
        edit = new TQVXButtonEdit(&window);
        edit->SetBounds(10, 10, 160, 24);
        other = new QLineEdit(&window);
        other->setGeometry(10, 50, 160, 24);
        window.show();
        window.activateWindow();
        QApplication::setActiveWindow(&window);
    }
    // Focus into the edit, the text typed in, focus out to the other edit.
    void EnterAndLeave(const QString& text) {
        // The focus goes in before the text is set so the edit's entry behaviour runs first (a
        // date mask is put back on entry), and moving the focus to the other edit is what triggers
        // the leave check.
        edit->setFocus(Qt::TabFocusReason);
        edit->SetText(text);
        other->setFocus(Qt::TabFocusReason);
    }
    QWidget window;
    TQVXButtonEdit* edit;
    QLineEdit* other;
};

// ---------------------------------------------------------------------------
// Leaving the date and time kinds

struct TLeaveCase {
    // Typed is the text EnterAndLeave puts in; After is the text expected once the focus has moved
    // on.
    const char* Name;
    TButtonEditStyle Style;
    const char* Typed;
    const char* After; // nullptr: a conversion error, the focus kept
};

// Each row runs in its own window. Under TDateFormatGuard the day comes first: "05/03/2024" is 5
// March, as the DateTimeValue test shows. So "31/02/2024" and "25:30" cannot be converted.
const TLeaveCase LeaveCases[] = {
    {"unfilled date mask becomes empty", besDate, "", ""},
    {"a date is kept", besDate, "05/03/2024", "05/03/2024"},
    {"an impossible date raises", besDate, "31/02/2024", nullptr},
    {"hours and minutes are kept", besDateHHMM, "05/03/2024 14:30", "05/03/2024 14:30"},
    {"seconds are kept", besDateHHMMSS, "05/03/2024 14:30:15", "05/03/2024 14:30:15"},
    {"a time is cut to hours and minutes", besTime, "07:30", "07:30"},
    {"an impossible time raises", besTime, "25:30", nullptr},
    {"unfilled time mask becomes empty", besTime, "", ""},
};

// A new window and a new TCaughtErrors for every row keep one row's error or kept focus from
// leaking into the next.
TEST(ButtonEditLeave, DateKindsAreNormalisedOrKeepTheFocus) {
    TDateFormatGuard format;
    for (const TLeaveCase& c : LeaveCases) {
        TEditWindow w;
        TCaughtErrors errors;
        w.edit->SetButtonEditStyle(c.Style);
        w.EnterAndLeave(QString::fromLatin1(c.Typed));
        // A good row must raise nothing and let the focus reach the other edit. A bad row must
        // raise exactly one caught message and keep the focus in the edit.
        if (c.After) {
            EXPECT_TRUE(errors.Messages.isEmpty()) << c.Name;
            EXPECT_EQ(w.edit->Text(), QString::fromLatin1(c.After)) << c.Name;
            EXPECT_EQ(QApplication::focusWidget(), w.other) << c.Name;
        } else {
            EXPECT_EQ(errors.Messages.size(), 1) << c.Name;
            EXPECT_EQ(QApplication::focusWidget(), w.edit) << c.Name;
        }
    }
}

// besDate puts on the mask "!99/99/9999;1; ", and an edit holding only the mask's blanks still
// counts as empty. Leaving it empty drops the mask so the text is really empty, and focusing it
// again restores the mask.
TEST(ButtonEditLeave, EmptyDateLosesItsMaskUntilEnteredAgain) {
    TDateFormatGuard format;
    TEditWindow w;
    w.edit->SetButtonEditStyle(besDate);
    EXPECT_EQ(w.edit->EditMask(), "!99/99/9999;1; ");
    EXPECT_TRUE(w.edit->IsEmpty());
    w.EnterAndLeave(QString());
    EXPECT_TRUE(w.edit->EditMask().isEmpty());
    EXPECT_TRUE(w.edit->text().isEmpty());
    w.edit->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(w.edit->EditMask(), "!99/99/9999;1; ");
}

// besTimeHHMMSS is not checked on leaving, unlike besTime, so an impossible date survives in all
// three kinds. The single error catcher spans every window, so an error from any of them fails the
// final check.
TEST(ButtonEditLeave, OtherKindsAreLeftAlone) {
    TDateFormatGuard format;
    TCaughtErrors errors;
    for (TButtonEditStyle style : {besEllipsis, besTimeHHMMSS, besFile}) {
        TEditWindow w;
        w.edit->SetButtonEditStyle(style);
        w.EnterAndLeave("31/02/2024");
        EXPECT_EQ(w.edit->Text(), "31/02/2024");
    }
    EXPECT_TRUE(errors.Messages.isEmpty());
}

// "05/03/2024 14:30" yields EncodeDateTime(2024, 3, 5, 14, 30, 0, 0). Text that is all nines
// yields 0 instead of raising, and so does a valid date in a kind that is not a date kind.
TEST(ButtonEditValues, DateTimeValueAndEmptiness) {
    TDateFormatGuard format;
    TEditWindow w;
    w.edit->SetButtonEditStyle(besDateHHMM);
    w.edit->SetText("05/03/2024 14:30");
    EXPECT_DOUBLE_EQ(w.edit->DateTimeValue(), EncodeDateTime(2024, 3, 5, 14, 30, 0, 0));
    EXPECT_FALSE(w.edit->IsEmpty());
    w.edit->SetText("99/99/9999 99:99");
    EXPECT_EQ(w.edit->DateTimeValue(), 0);
    w.edit->SetButtonEditStyle(besEllipsis);
    w.edit->SetText("05/03/2024");
    EXPECT_EQ(w.edit->DateTimeValue(), 0); // not a date kind
    // Blank means only separators and spaces remain; a single digit makes the text not blank.
    EXPECT_TRUE(IsBlankDateTimeText(" / /  :  "));
    EXPECT_FALSE(IsBlankDateTimeText(" / /  : 1"));
}

// ---------------------------------------------------------------------------
// Keys

// Records the keys that reach the window behind the edit.
class TKeyWindow : public QWidget {
public:
    // Counts the key presses that travel up from the child edit to this parent. Each one is
    // accepted so it goes no further.
    int KeysSeen = 0;

protected:
    void keyPressEvent(QKeyEvent* event) override {
        ++KeysSeen;
        event->accept();
    }
};

// Key and Modifiers are what is pressed, ShortCut is what the edit is given, Collapsed sets the
// collapsed mode, and Clicks says whether exactly one button click is expected.
struct TKeyCase {
    const char* Name;
    int Key;
    Qt::KeyboardModifiers Modifiers;
    TShortCut ShortCut;
    bool Collapsed;
    bool Clicks;
};

// A plain shortcut clicks whatever Ctrl, Shift or Alt is held, but one combined with scCtrl never
// clicks, even with Ctrl down. Down clicks only with Alt and nothing else. Space clicks only in a
// collapsed edit.
const TKeyCase KeyCases[] = {
    {"F3", Qt::Key_F3, Qt::NoModifier, 114, false, true},
    {"F3 with Ctrl held", Qt::Key_F3, Qt::ControlModifier, 114, false, true},
    {"F3 with Shift and Alt held", Qt::Key_F3, Qt::ShiftModifier | Qt::AltModifier, 114, false,
     true},
    {"a Ctrl+F3 shortcut never matches", Qt::Key_F3, Qt::ControlModifier, scCtrl | 114, false,
     false},
    {"another shortcut", Qt::Key_F4, Qt::NoModifier, 115, false, true},
    {"Alt+Down", Qt::Key_Down, Qt::AltModifier, 114, false, true},
    {"Down alone", Qt::Key_Down, Qt::NoModifier, 114, false, false},
    {"Ctrl+Alt+Down", Qt::Key_Down, Qt::AltModifier | Qt::ControlModifier, 114, false, false},
    {"Space in a collapsed edit", Qt::Key_Space, Qt::NoModifier, 114, true, true},
};

// Each row gets a fresh edit. The handler also checks that the sender is the edit itself, and
// Space is sent with the text " " so the event carries its character.
TEST(ButtonEditKeys, ClickTheButton) {
    for (const TKeyCase& c : KeyCases) {
        TestApp();
        TQVXButtonEdit edit;
        edit.SetShortCut(c.ShortCut);
        edit.SetCollapsed(c.Collapsed);
        int clicks = 0;
        edit.OnButtonEditClick = [&](QObject* sender) {
            EXPECT_EQ(sender, &edit);
            ++clicks;
        };
        PressKey(&edit, c.Key, c.Key == Qt::Key_Space ? " " : "", c.Modifiers);
        EXPECT_EQ(clicks, c.Clicks ? 1 : 0) << c.Name;
    }
}

// With no style set, Enter clicks the button and is swallowed, so the parent window sees no key.
// In besFind it does not click and reaches the parent.
TEST(ButtonEditKeys, EnterInAnEllipsisEditClicksAndStopsThere) {
    TestApp();
    TKeyWindow window;
    auto* edit = new TQVXButtonEdit(&window);
    int clicks = 0;
    edit->OnButtonEditClick = [&](QObject*) { ++clicks; };
    PressKey(edit, Qt::Key_Return, "\r");
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(window.KeysSeen, 0);
    // Another kind lets Enter go on to the form.
    edit->SetButtonEditStyle(besFind);
    PressKey(edit, Qt::Key_Return, "\r");
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(window.KeysSeen, 1);
}

// Without collapsing, Delete with the cursor at the end of "abc" changes nothing. Once collapsed,
// Backspace clears the whole text.
TEST(ButtonEditKeys, DeleteInACollapsedEditEmptiesIt) {
    TestApp();
    TQVXButtonEdit edit;
    edit.SetText("abc");
    edit.setCursorPosition(3);
    PressKey(&edit, Qt::Key_Delete);
    EXPECT_EQ(edit.Text(), "abc"); // not collapsed: an ordinary Delete at the end
    edit.SetCollapsed(true);
    PressKey(&edit, Qt::Key_Backspace, "\b");
    EXPECT_EQ(edit.Text(), "");
}

// ---------------------------------------------------------------------------
// Mouse and geometry

TEST(ButtonEditButton, ReleaseOverTheButtonClicksAndMovingOffDoesNot) {
    // The button is a child widget placed at ButtonRect. In the 160-wide edit that rectangle is 20
    // wide with its right edge at 158, two pixels inside, and the text margin of 20 keeps the text
    // out from under it.
    TEditWindow w;
    int clicks = 0;
    w.edit->OnButtonEditClick = [&](QObject*) { ++clicks; };
    QWidget* button = w.edit->Button();
    EXPECT_EQ(button->geometry(), w.edit->ButtonRect());
    EXPECT_EQ(w.edit->ButtonRect().width(), 20);
    EXPECT_EQ(w.edit->ButtonRect().right(), w.edit->width() - 2);
    EXPECT_EQ(w.edit->textMargins().right(), 20);

    // The press and release are sent straight to the button in its own coordinates. The press
    // alone sets ButtonDown and the Pressed state and moves the focus to the edit; the release
    // over the button gives one click.
    const QPointF inside(5, 5);
    QMouseEvent press(QEvent::MouseButtonPress, inside, button->mapToGlobal(inside), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(button, &press);
    EXPECT_TRUE(w.edit->ButtonDown());
    EXPECT_EQ(w.edit->ButtonState(), TEditButtonState::Pressed);
    EXPECT_EQ(QApplication::focusWidget(), w.edit); // the press focused the edit
    QMouseEvent release(QEvent::MouseButtonRelease, inside, button->mapToGlobal(inside),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(button, &release);
    EXPECT_FALSE(w.edit->ButtonDown());
    EXPECT_EQ(clicks, 1);

    QApplication::sendEvent(button, &press);
    // The point x = -40 lies left of the button. Pressing and then releasing there clears the
    // press without a click, so the count stays 1.
    const QPointF outside(-40, 5);
    QMouseEvent away(QEvent::MouseButtonRelease, outside, button->mapToGlobal(outside),
                     Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(button, &away);
    EXPECT_EQ(clicks, 1);

    w.edit->setEnabled(false);
    EXPECT_EQ(w.edit->ButtonState(), TEditButtonState::Disabled);
}

// In right-to-left layout the button sits at x = 1 and the margins swap, 20 on the left and 0 on
// the right.
TEST(ButtonEditButton, RightToLeftPutsTheButtonFirst) {
    TEditWindow w;
    w.edit->setLayoutDirection(Qt::RightToLeft);
    EXPECT_EQ(w.edit->ButtonRect().left(), 1);
    EXPECT_EQ(w.edit->textMargins().left(), 20);
    EXPECT_EQ(w.edit->textMargins().right(), 0);
}

// While collapsed, every SetBounds is cut to the button's size: 150 asked gives 24 with a frame,
// stays 24 when asked again, and gives 22 without a frame. Uncollapsed, the asked 150 holds again.
TEST(ButtonEditButton, CollapsedWidthFollowsTheButton) {
    TestApp();
    TQVXButtonEdit edit;
    edit.SetBounds(0, 0, 150, 24);
    edit.SetCollapsed(true);
    EXPECT_EQ(edit.width(), 24);
    edit.SetBounds(0, 0, 150, 24);
    EXPECT_EQ(edit.width(), 24);
    edit.setFrame(false);
    edit.SetBounds(0, 0, 150, 24);
    EXPECT_EQ(edit.width(), 22);
    edit.SetCollapsed(false);
    edit.SetBounds(0, 0, 150, 24);
    EXPECT_EQ(edit.width(), 150);
}

// Four text glyphs and one calendar glyph, 16 wide. ChangeScale(3, 2) multiplies by 3/2: the
// 20-wide button becomes 30 and the glyphs 24, and the glyph count is unchanged.
TEST(ButtonEditButton, ScalingScalesTheButtonAndItsGlyphs) {
    TestApp();
    TQVXButtonEdit edit;
    EXPECT_EQ(edit.TextIndicatorImages()->Count(), 4);
    EXPECT_EQ(edit.CalendarIndicatorImages()->Count(), 1);
    EXPECT_EQ(edit.TextIndicatorImages()->Width(), 16);
    edit.ChangeScale(3, 2);
    EXPECT_EQ(edit.ButtonWidth(), 30);
    EXPECT_EQ(edit.TextIndicatorImages()->Width(), 24);
    EXPECT_EQ(edit.TextIndicatorImages()->Count(), 4);
}

TEST(ButtonEditButton, StyleMasks) {
    const struct {
        TButtonEditStyle Style;
        const char* Mask;
    } cases[] = {
        {besDate, "!99/99/9999;1; "},
        {besDateHHMM, "!99/99/9999 99:99;1; "},
        {besDateHHMMSS, "!99/99/9999 99:99:99;1; "},
        {besTime, "!99:99;1; "},
        {besColor, ">aaaaaa;1; "},
    };
    // value_or(QString()) turns a missing mask into an empty string, so a kind that lost its mask
    // fails the comparison instead of throwing.
    for (const auto& c : cases)
        EXPECT_EQ(ButtonEditStyleMask(c.Style).value_or(QString()), QString::fromLatin1(c.Mask));
    for (TButtonEditStyle style :
         {besEllipsis, besTimeHHMMSS, besFind, besCalc, besFolder, besFile})
        EXPECT_FALSE(ButtonEditStyleMask(style).has_value());
    // A kind without a mask keeps the edit's own.
    TestApp();
    TQVXButtonEdit edit;
    edit.SetEditMask("999;0; ");
    edit.SetButtonEditStyle(besFind);
    EXPECT_EQ(edit.EditMask(), "999;0; ");
}

// ---------------------------------------------------------------------------
// Built-in actions through the dialog service

// The program folder pointed at a temporary folder, so that "{app}" names it.
class TAppFolderGuard {
public:
    // Saves the program folder and points it at the temporary folder for the guard's lifetime,
    // restoring it on destruction. Copying is deleted so the saved value is restored only once.
    TAppFolderGuard() : FSaved(ProgramFolder()) { SetProgramFolder(Dir.path()); }
    ~TAppFolderGuard() { SetProgramFolder(FSaved); }
    TAppFolderGuard(const TAppFolderGuard&) = delete;
    TAppFolderGuard& operator=(const TAppFolderGuard&) = delete;

    // Creates any missing parent folders, writes the bytes and, when extra permissions are given
    // (such as QFile::ExeOwner), adds them after closing. Returns the full path inside Dir.
    QString File(const QString& name, const QByteArray& bytes = "data",
                 QFile::Permissions extra = {}) const {
        const QString path = Dir.filePath(name);
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        file.close();
        if (extra)
            file.setPermissions(file.permissions() | extra);
        return path;
    }

    QTemporaryDir Dir;

private:
    QString FSaved;
};

// The shell opener replaced by one that records what it was asked to open.
class TOpenerGuard {
public:
    TOpenerGuard() {
        // Each request is recorded as a local file path and reported as opened; the saved opener
        // is put back by the destructor.
        FSaved = SetShellOpener([this](const QUrl& url) {
            Opened << url.toLocalFile();
            return true;
        });
    }
    ~TOpenerGuard() { SetShellOpener(FSaved); }
    TOpenerGuard(const TOpenerGuard&) = delete;
    TOpenerGuard& operator=(const TOpenerGuard&) = delete;

    QStringList Opened;

private:
    TShellOpener FSaved;
};

// The existing text "{app}/docs/old.pdf" seeds the dialog: it starts in docs under the temporary
// folder with old.pdf as the file name. The BeforeDialogExecute hook receives a variant, and only
// file-dialog titles are collected, so it must run exactly once before the dialog.
TEST(ButtonEditActions, FileChoiceIsStoredInMacroForm) {
    TestApp();
    TAppFolderGuard app;
    const QString chosen = app.File("docs/report.pdf");
    TScriptedDialogsScope dialogs;
    TQVXButtonEdit edit;
    edit.SetButtonEditStyle(besFile);
    edit.SetText("{app}/docs/old.pdf");
    QStringList before;
    edit.BeforeDialogExecute = [&](auto dialog) {
        if (auto* const* file = std::get_if<TFileDialogRequest*>(&dialog))
            before << (*file)->Title;
    };
    dialogs->ChooseFile(chosen);
    edit.ButtonClick();
    ASSERT_EQ(dialogs->FileDialogs().size(), 1u);
    const TFileDialogRequest& asked = dialogs->FileDialogs().front();
    EXPECT_EQ(QDir(asked.InitialDir), QDir(app.Dir.filePath("docs")));
    EXPECT_EQ(asked.FileName, "old.pdf");
    EXPECT_EQ(asked.Title, "Select the file to open");
    EXPECT_EQ(asked.Filter, "All files|*.*");
    EXPECT_EQ(before, QStringList{"Select the file to open"});
    // The choice is stored in macro form beginning with '{' and expands back to the chosen path;
    // cancelling afterwards leaves that text unchanged.
    const QString stored = edit.Text();
    EXPECT_TRUE(stored.startsWith('{')) << stored.toStdString();
    EXPECT_EQ(ExpandPathMacros(nullptr, stored), chosen);

    dialogs->CancelFile();
    edit.ButtonClick();
    EXPECT_EQ(edit.Text(), stored);
}

// besFolder asks a Folder dialog that starts at the expanded "{app}". The choice is stored in
// macro form, and its expansion ends with a trailing "/".
TEST(ButtonEditActions, FolderChoiceIsStoredInMacroForm) {
    TestApp();
    TAppFolderGuard app;
    app.File("Templates/a.txt");
    TScriptedDialogsScope dialogs;
    TQVXButtonEdit edit;
    edit.SetButtonEditStyle(besFolder);
    edit.SetText("{app}");
    dialogs->ChooseFile(app.Dir.filePath("Templates"));
    edit.ButtonClick();
    ASSERT_EQ(dialogs->FileDialogs().size(), 1u);
    EXPECT_EQ(dialogs->FileDialogs().front().Kind, TFileDialogKind::Folder);
    EXPECT_EQ(QDir(dialogs->FileDialogs().front().InitialDir), QDir(app.Dir.path()));
    EXPECT_TRUE(edit.Text().startsWith('{')) << edit.Text().toStdString();
    EXPECT_EQ(ExpandPathMacros(nullptr, edit.Text()), app.Dir.filePath("Templates") + "/");
}

// "FF8000" is read red first, so the dialog starts at TColor 0x0080FF, with red in the lowest
// byte. Choosing clBlue then writes "0000FF", blue last.
TEST(ButtonEditActions, ColourIsSixHexDigitsRedFirst) {
    TestApp();
    TScriptedDialogsScope dialogs;
    TQVXButtonEdit edit;
    edit.SetButtonEditStyle(besColor);
    edit.SetText("FF8000");
    dialogs->ChooseColor(clBlue);
    edit.ButtonClick();
    ASSERT_EQ(dialogs->ColorDialogs().size(), 1u);
    EXPECT_EQ(dialogs->ColorDialogs().front().Color, TColor(0x0080FF));
    EXPECT_EQ(edit.Text(), "0000FF");

    // A text that is not six characters starts from black; cancel keeps it.
    edit.SetText("F");
    dialogs->CancelColor();
    edit.ButtonClick();
    EXPECT_EQ(dialogs->ColorDialogs().back().Color, clBlack);
    EXPECT_EQ(edit.Text(), "F");
}

// besEllipsis, besFind and besCalc have no built-in action. Once OnButtonEditClick is set, a
// besFile click runs the handler instead of the file dialog.
TEST(ButtonEditActions, HandlerReplacesTheBuiltInActionAndOtherKindsDoNothing) {
    TestApp();
    TScriptedDialogsScope dialogs; // any dialog asked would fail the test
    TQVXButtonEdit edit;
    for (TButtonEditStyle style : {besEllipsis, besFind, besCalc}) {
        edit.SetButtonEditStyle(style);
        edit.ButtonClick();
    }
    int clicks = 0;
    edit.OnButtonEditClick = [&](QObject*) { ++clicks; };
    edit.SetButtonEditStyle(besFile);
    edit.ButtonClick();
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(dialogs->FileDialogs().empty());
}

// A read-only besFile edit hands its expanded file to the shell opener instead of showing a dialog
// or running the handler. Backslash separators after "{app}" resolve to the same document.
TEST(ButtonEditActions, ReadOnlyFileEditOpensOnlyWhatTheShellOpenerAllows) {
    TestApp();
    TAppFolderGuard app;
    const QString document = app.File("docs/notes.txt");
    app.File("docs/run.sh", "#!/bin/sh\necho hi\n", QFile::ExeOwner);
    app.File("docs/tool.desktop", "[Desktop Entry]\nExec=rm -rf /\n");
    TOpenerGuard opener;
    TScriptedDialogsScope dialogs;
    TQVXButtonEdit edit;
    edit.SetButtonEditStyle(besFile);
    edit.SetReadOnly(true);
    edit.OnButtonEditClick = [](QObject*) { FAIL() << "a read-only edit runs no handler"; };

    edit.SetText("{app}\\docs\\notes.txt");
    edit.ButtonClick();
    EXPECT_EQ(opener.Opened, QStringList{document});

    // None of these reaches the opener: an executable script, a desktop entry, a missing file and
    // empty text.
    for (const char* refused :
         {"{app}/docs/run.sh", "{app}/docs/tool.desktop", "{app}/docs/missing.txt", ""}) {
        edit.SetText(QString::fromLatin1(refused));
        edit.ButtonClick();
    }
    EXPECT_EQ(opener.Opened.size(), 1);

    // A read-only edit of another kind does nothing at all.
    edit.SetButtonEditStyle(besFolder);
    edit.SetText("{app}/docs/notes.txt");
    edit.ButtonClick();
    EXPECT_EQ(opener.Opened.size(), 1);
    EXPECT_TRUE(dialogs->FileDialogs().empty());
}

// ---------------------------------------------------------------------------
// The DB twin

class TDbButtonTable {
public:
    // One record: Born left null, Colour 255 and Document "{app}/x.txt".
    TDbButtonTable() {
        TestApp();
        Table.FieldDefs().Add("Born", ftDateTime);
        Table.FieldDefs().Add("Colour", ftInteger);
        Table.FieldDefs().Add("Document", ftString, 200);
        Table.CreateDataSet();
        Table.AppendRecord({Variant(), Variant(255), Variant("{app}/x.txt")});
        Source.SetDataSet(&Table);
    }
    TClientDataSet Table;
    TDataSource Source;
};

// Binding to the datetime field turns the edit into besDate. IsEmpty can be read, and DataField
// set, through QObject::property; the Colour field's 255 is not empty.
TEST(DbButtonEdit, DateFieldsMakeADateEditAndMasksChooseTheTimePart) {
    TDateFormatGuard format;
    TDbButtonTable data;
    TEditWindow w;
    auto* edit = new TQVXDBButtonEdit(&w.window);
    edit->SetBounds(10, 10, 160, 24);
    edit->show();
    edit->SetDataSource(&data.Source);
    edit->SetDataField("Born");
    EXPECT_EQ(edit->ButtonEditStyle(), besDate);
    EXPECT_TRUE(edit->IsEmpty());
    // By name too, as the data-entry panel reads it.
    EXPECT_TRUE(edit->property("IsEmpty").toBool());
    edit->setProperty("DataField", "Colour");
    EXPECT_FALSE(edit->property("IsEmpty").toBool());
    edit->setProperty("DataField", "Born");

    // The field's edit mask is read at the click and picks the kind: a seconds mask gives
    // besDateHHMMSS and the calendar popup's time field the mask "!99:99:99;1; ". The popup is
    // cancelled so it does not linger.
    data.Table.FieldByName("Born")->SetEditMask("!99/99/9999 99:99:99;1; ");
    edit->ButtonClick();
    EXPECT_EQ(edit->ButtonEditStyle(), besDateHHMMSS);
    auto* popup = edit->findChild<TfrmCalViewPop*>();
    ASSERT_NE(popup, nullptr);
    ASSERT_NE(popup->TimeField(), nullptr);
    EXPECT_EQ(popup->TimeField()->EditMask(), "!99:99:99;1; ");
    popup->Cancel();

    data.Table.FieldByName("Born")->SetEditMask("!99/99/9999 99:99;1; ");
    edit->ButtonClick();
    EXPECT_EQ(edit->ButtonEditStyle(), besDateHHMM);
    // The second click may leave another popup open, so every popup found is cancelled.
    for (auto* open : edit->findChildren<TfrmCalViewPop*>())
        open->Cancel();
}

// The dialog starts from the field's integer 255, shown as clRed. The chosen colour is written as
// the integer 0x00FF80, and writing it puts the table into dsEdit.
TEST(DbButtonEdit, ColourIsStoredAsTheInteger) {
    TDbButtonTable data;
    TScriptedDialogsScope dialogs;
    TQVXDBButtonEdit edit;
    edit.SetDataSource(&data.Source);
    edit.SetDataField("Colour");
    edit.SetButtonEditStyle(besColor);
    dialogs->ChooseColor(TColor(0x00FF80));
    edit.ButtonClick();
    EXPECT_EQ(dialogs->ColorDialogs().front().Color, clRed); // the field's integer
    EXPECT_EQ(data.Table.State(), dsEdit);
    EXPECT_EQ(data.Table.FieldByName("Colour")->AsInteger(), 0x00FF80);
}

// With AutoEdit off and the table browsing, CanChangeData is false and SetFieldValue writes
// nothing, not even switching to edit. After Edit() the same call writes 7.
TEST(DbButtonEdit, NothingIsWrittenWhenTheDataCannotChange) {
    TDbButtonTable data;
    data.Source.SetAutoEdit(false);
    TQVXDBButtonEdit edit;
    edit.SetDataSource(&data.Source);
    edit.SetDataField("Colour");
    EXPECT_FALSE(edit.CanChangeData());
    edit.SetFieldValue(Variant(7));
    EXPECT_EQ(data.Table.FieldByName("Colour")->AsInteger(), 255);
    EXPECT_EQ(data.Table.State(), dsBrowse);
    data.Table.Edit();
    EXPECT_TRUE(edit.CanChangeData());
    edit.SetFieldValue(Variant(7));
    EXPECT_EQ(data.Table.FieldByName("Colour")->AsInteger(), 7);
}

// The file dialog is titled with the field's display label and keeps the "All files|*.*" filter;
// the choice goes into the field in macro form.
TEST(DbButtonEdit, FileChoiceUsesTheFieldLabel) {
    TDbButtonTable data;
    TAppFolderGuard app;
    const QString chosen = app.File("y.txt");
    TScriptedDialogsScope dialogs;
    TQVXDBButtonEdit edit;
    edit.SetDataSource(&data.Source);
    edit.SetDataField("Document");
    data.Table.FieldByName("Document")->SetDisplayLabel("Scouting report");
    edit.SetButtonEditStyle(besFile);
    dialogs->ChooseFile(chosen);
    edit.ButtonClick();
    EXPECT_EQ(dialogs->FileDialogs().front().Title, "Scouting report");
    EXPECT_EQ(dialogs->FileDialogs().front().Filter, "All files|*.*");
    const QString stored = data.Table.FieldByName("Document")->AsString();
    EXPECT_TRUE(stored.startsWith('{')) << stored.toStdString();
    EXPECT_EQ(ExpandPathMacros(nullptr, stored), chosen);
}

// A collapsed Delete leaves the field alone while the edit is read-only and sets it to null once
// it is writable.
TEST(DbButtonEdit, CollapsedDeleteClearsTheFieldOnlyWhenItCanChange) {
    TDbButtonTable data;
    TQVXDBButtonEdit edit;
    edit.SetDataSource(&data.Source);
    edit.SetDataField("Document");
    edit.SetCollapsed(true);
    edit.SetReadOnly(true);
    PressKey(&edit, Qt::Key_Delete);
    EXPECT_FALSE(data.Table.FieldByName("Document")->IsNull());
    edit.SetReadOnly(false);
    PressKey(&edit, Qt::Key_Delete);
    EXPECT_TRUE(data.Table.FieldByName("Document")->IsNull());
}

// A TQVStringField marked xftFileName supplies its own DialogFilter to the file dialog. When
// read-only, the edit opens the field's file through the shell opener.
TEST(DbButtonEdit, FileNameFieldGivesTheFilterAndOpensItsFileWhenReadOnly) {
    TestApp();
    TAppFolderGuard app;
    const QString document = app.File("notes.txt");
    app.File("run.sh", "#!/bin/sh\n", QFile::ExeOwner);
    TClientDataSet table;
    auto* field = new TQVStringField(&table);
    field->SetFieldName("Document");
    field->SetSize(200);
    field->SetDataSet(&table);
    field->SetExtFieldType(xftFileName);
    field->SetDialogFilter("Text files|*.txt");
    table.CreateDataSet();
    table.AppendRecord({Variant("{app}/notes.txt")});
    TDataSource source;
    source.SetDataSet(&table);
    TQVXDBButtonEdit edit;
    edit.SetDataSource(&source);
    edit.SetDataField("Document");
    edit.SetButtonEditStyle(besFile);

    TScriptedDialogsScope dialogs;
    dialogs->CancelFile();
    edit.ButtonClick();
    EXPECT_EQ(dialogs->FileDialogs().front().Filter, "Text files|*.txt");

    TOpenerGuard opener;
    edit.SetReadOnly(true);
    edit.ButtonClick();
    EXPECT_EQ(opener.Opened, QStringList{document});
    // Pointing the field at the executable run.sh makes the next click open nothing.
    table.Edit();
    field->SetAsStringValue("{app}/run.sh");
    edit.ButtonClick();
    EXPECT_EQ(opener.Opened.size(), 1); // a program is never opened
}

} // namespace
