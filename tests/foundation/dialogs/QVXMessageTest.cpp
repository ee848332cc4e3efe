/*
 * Tests the message-dialog functions through TScriptedDialogsScope, which records each dialog
 * request and answers it from a script queued beforehand. Each test queues an answer, shows a
 * dialog, then checks both the returned modal result and the recorded request: buttons, default
 * button, type, title, translated captions, position and help context. Covered are the choice of
 * default button, the empty button set, translated titles and captions, confirmation shown as
 * warning, AskYesNoCancel, formatted messages, and the help contexts set by the raise routines.
 */
#include "foundation/QVXMessage.h"
#include "foundation/QVXMsgDlg.h"

#include "foundation/QVMultiLanguage.h"
#include "support/DialogsTesting.h"

#include <gtest/gtest.h>

namespace {

// The most recent request the scripted dialogs recorded.
const TMessageDialogRequest& Last(TScriptedDialogsScope& dialogs) {
    return dialogs->Messages().back();
}

} // namespace

// Each button set with the default the dialog must choose. No with OK gives OK, Retry with Cancel
// gives Cancel, and the full mask gives Yes.
TEST(QVXMsgDlg, DefaultButtonRule) {
    const struct {
        TMsgDlgButtons buttons;
        TMsgDlgBtn expected;
    } cases[] = {
        {{mbYes, mbNo}, mbYes},
        {{mbOK, mbCancel}, mbOK},
        {{mbNo, mbCancel}, mbNo},
        {{mbYes, mbNo, mbCancel}, mbYes},
        {{mbNo, mbOK}, mbOK},
        {{mbCancel}, mbCancel},
        {{mbHelp}, mbHelp},
        {{mbClose}, mbClose},
        {{mbHelp, mbClose}, mbHelp},
        {{mbAbort, mbRetry, mbIgnore}, mbAbort},
        {{mbRetry, mbCancel}, mbCancel},
        {{mbIgnore, mbAll}, mbIgnore},
        {{mbNoToAll, mbYesToAll, mbAll}, mbAll},
        {{mbYesToAll, mbNoToAll}, mbNoToAll},
        {{mbYesToAll, mbHelp}, mbYesToAll},
        {TMsgDlgButtons::FromMask(0x0FFF), mbYes},
    };
    TScriptedDialogsScope dialogs;
    for (const auto& c : cases) {
        // Help does not close the dialog; the script just reports what Enter would press.
        dialogs->AnswerMessage(
            [](const TMessageDialogRequest& r) { return ModalResultOf(r.DefaultButton); });
        EXPECT_EQ(ShowMessageDialogPos("?", mtWarning, c.buttons, 0), ModalResultOf(c.expected))
            << "mask " << c.buttons.Mask();
        EXPECT_EQ(Last(dialogs).DefaultButton, c.expected) << "mask " << c.buttons.Mask();
        EXPECT_EQ(Last(dialogs).Buttons, c.buttons);
    }
}

// With no buttons given, the dialog shows OK alone and makes it the default; ShowMessageDlgDefault
// does the same.
TEST(QVXMsgDlg, EmptySetShowsOkAloneAsDefault) {
    TScriptedDialogsScope dialogs;
    dialogs->PressButton(mbOK);
    EXPECT_EQ(ShowMessageDialogPos("Done", mtInformation, {}, 0), mrOk);
    EXPECT_EQ(Last(dialogs).Buttons, TMsgDlgButtons{mbOK});
    EXPECT_EQ(Last(dialogs).DefaultButton, mbOK);

    dialogs->PressButton(mbOK);
    EXPECT_EQ(ShowMessageDlgDefault("Done", mtInformation, {}, mbOK), mrOk);
    EXPECT_EQ(Last(dialogs).Buttons, TMsgDlgButtons{mbOK});
}

TEST(QVXMsgDlg, RequestCarriesTextPositionHelpTitleAndCaptions) {
    // In Italian the title and captions come translated. Only buttons in the set get a caption, so
    // OK stays empty. English is restored afterwards so the checks below and the later tests read
    // English text.
    SetTranslateLanguage(mlItalian);
    TScriptedDialogsScope dialogs;
    dialogs->PressButton(mbNo);
    EXPECT_EQ(ShowMessageDialogPosDefault("Salvare?", mtConfirmation,
                                          {mbYes, mbNo, mbAbort, mbHelp}, mbNo, 42, 100, 200,
                                          "ignored.hlp"),
              mrNo);
    const TMessageDialogRequest& r = Last(dialogs);
    EXPECT_EQ(r.Text, "Salvare?");
    EXPECT_EQ(r.DlgType, mtConfirmation);
    EXPECT_EQ(r.DefaultButton, mbNo);
    EXPECT_EQ(r.HelpContext, 42);
    EXPECT_EQ(r.X, 100);
    EXPECT_EQ(r.Y, 200);
    EXPECT_EQ(r.Title, "Conferma");
    EXPECT_EQ(r.Captions[mbYes], QString::fromUtf8("Sì"));
    EXPECT_EQ(r.Captions[mbNo], "No");
    EXPECT_EQ(r.Captions[mbAbort], "Interrompi");
    EXPECT_EQ(r.Captions[mbHelp], "Aiuto");
    EXPECT_EQ(r.Captions[mbOK], ""); // not shown
    SetTranslateLanguage(mlEnglish);

    dialogs->PressButton(mbCancel);
    ShowMessageDialogPos("x", mtError, {mbOK, mbCancel, mbClose, mbYesToAll}, 0);
    EXPECT_EQ(Last(dialogs).Title, "Error");
    EXPECT_EQ(Last(dialogs).Captions[mbOK], "OK");
    EXPECT_EQ(Last(dialogs).Captions[mbCancel], "Cancel");
    EXPECT_EQ(Last(dialogs).Captions[mbClose], "Close");
    EXPECT_EQ(Last(dialogs).Captions[mbYesToAll], "Yes to All");
    // When no position is passed, X and Y are both -1.
    EXPECT_EQ(Last(dialogs).X, -1);
    EXPECT_EQ(Last(dialogs).Y, -1);
}

TEST(QVXMessage, ConfirmationShowsAsWarningOnlyWithoutAnExplicitDefault) {
    TScriptedDialogsScope dialogs;
    dialogs->PressDefaultButton();
    // With no explicit default, a confirmation is shown as a warning with the title "Warning",
    // while the other types below keep their own type.
    EXPECT_EQ(ShowMessageDlg("Sure?", mtConfirmation, mbYesNo), mrYes);
    EXPECT_EQ(Last(dialogs).DlgType, mtWarning);
    EXPECT_EQ(Last(dialogs).Title, "Warning");

    for (TMsgDlgType t : {mtWarning, mtError, mtInformation, mtCustom}) {
        dialogs->PressDefaultButton();
        ShowMessageDlg("x", t, {mbOK});
        EXPECT_EQ(Last(dialogs).DlgType, t);
    }
    EXPECT_EQ(Last(dialogs).Title, ""); // custom: the application's name

    dialogs->PressDefaultButton();
    // With an explicit default the confirmation keeps its type and "Confirm" title, and the
    // default and help context pass through.
    EXPECT_EQ(ShowMessageDlgDefault("Sure?", mtConfirmation, mbYesNo, mbNo, 7), mrNo);
    EXPECT_EQ(Last(dialogs).DlgType, mtConfirmation);
    EXPECT_EQ(Last(dialogs).Title, "Confirm");
    EXPECT_EQ(Last(dialogs).DefaultButton, mbNo);
    EXPECT_EQ(Last(dialogs).HelpContext, 7);
    EXPECT_EQ(Last(dialogs).X, -1);

    dialogs->PressDefaultButton();
    ShowMessageDialogPosDefault("Sure?", mtConfirmation, mbYesNo, mbYes, 0);
    EXPECT_EQ(Last(dialogs).DlgType, mtConfirmation);
    // Every queued answer has been used by a dialog.
    EXPECT_TRUE(dialogs->AllAnswered());
}

TEST(QVXMessage, AskYesNoCancelIsTrueOnlyForYes) {
    TScriptedDialogsScope dialogs;
    dialogs->PressButton(mbYes);
    // AskYesNoCancel shows Yes, No and Cancel as a warning with Yes as default and passes on its
    // help context; only Yes gives true.
    EXPECT_TRUE(AskYesNoCancel("Save?", 5));
    const TMessageDialogRequest& r = Last(dialogs);
    EXPECT_EQ(r.Buttons, mbYesNoCancel);
    EXPECT_EQ(r.DlgType, mtWarning);
    EXPECT_EQ(r.DefaultButton, mbYes);
    EXPECT_EQ(r.HelpContext, 5);

    dialogs->PressButton(mbNo);
    EXPECT_FALSE(AskYesNoCancel("Save?"));
    dialogs->PressButton(mbCancel);
    EXPECT_FALSE(AskYesNoCancel("Save?"));
    // Closing the dialog without pressing a button also gives false.
    dialogs->CloseMessage();
    EXPECT_FALSE(AskYesNoCancel("Save?"));
    // Each call showed exactly one dialog, four in all.
    EXPECT_EQ(dialogs->Messages().size(), 4u);
}

TEST(QVXMessage, FormattedMessages) {
    TScriptedDialogsScope dialogs;
    dialogs->PressButton(mbOK);
    EXPECT_EQ(ShowMessageDlgFmt("File \"%s\" not found", {"a.xml"}, mtError, {mbOK}), mrOk);
    // %s is replaced by the argument before the text reaches the dialog.
    EXPECT_EQ(Last(dialogs).Text, "File \"a.xml\" not found");
    EXPECT_EQ(Last(dialogs).DlgType, mtError);

    // A format that does not match its arguments fails before any dialog.
    EXPECT_THROW(ShowMessageDlgFmt("%d", {"text"}, mtError, {mbOK}), EConvertError);
    // Still one request: the bad format threw before anything was shown.
    EXPECT_EQ(dialogs->Messages().size(), 1u);
    // RaiseErrorFmt fails the same way, with EConvertError instead of the error it would raise.
    EXPECT_THROW(RaiseErrorFmt("%d", {"text"}, 3), EConvertError);
}

TEST(QVXMessage, RaiseRoutinesAttachTheHelpContext) {
    try {
        RaiseError("plain", 0);
        FAIL() << "returned";
    } catch (const EDatabaseError&) {
        FAIL() << "not a database error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "plain");
        EXPECT_EQ(e.HelpContext(), 0);
    }
    try {
        RaiseError("with help", 1234);
        FAIL() << "returned";
    } catch (const Exception& e) {
        EXPECT_EQ(e.HelpContext(), 1234);
    }
    try {
        // RaiseDatabaseError throws EDatabaseError, and a help context of 0 stays 0.
        RaiseDatabaseError("db", 0);
        FAIL() << "returned";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), "db");
        EXPECT_EQ(e.HelpContext(), 0);
    }
    try {
        RaiseDatabaseError("db", 9);
        FAIL() << "returned";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.HelpContext(), 9);
    }
    try {
        // The formatted raise fills in both arguments and keeps the help context.
        RaiseErrorFmt("Value %s of %d", {"x", 3}, 77);
        FAIL() << "returned";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Value x of 3");
        EXPECT_EQ(e.HelpContext(), 77);
    }
}
