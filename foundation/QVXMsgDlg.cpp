/*
 * Builds a TMessageDialogRequest and hands it to the dialog service. ShowMessageDialogPos picks
 * the default button from DefaultPreference and then calls ShowMessageDialogPosDefault, which
 * fills the text, buttons, position, help context, title and captions. The title and the captions
 * come from per-key functions that the table macro generates, or from the common messages.
 */
#include "foundation/QVXMsgDlg.h"

#include "foundation/QVCommonMessages.h"
#include "foundation/QVMultiLanguage.h"

namespace {

// Titles and the captions the common messages have no key for, in the current
// language. X(key, Italian text, English text)
// clang-format off
#define QVXMSGDLG_TABLE(X) \
    X(MSGDLG_WARNING, "Attenzione", "Warning") \
    X(MSGDLG_ERROR, "Errore", "Error") \
    X(MSGDLG_INFORMATION, "Informazione", "Information") \
    X(MSGDLG_CONFIRM, "Conferma", "Confirm") \
    X(MSGDLG_ABORT, "Interrompi", "Abort") \
    X(MSGDLG_RETRY, "Riprova", "Retry") \
    X(MSGDLG_IGNORE, "Ignora", "Ignore") \
    X(MSGDLG_ALL, "Tutti", "All") \
    X(MSGDLG_NO_TO_ALL, "No a tutti", "No to All") \
    X(MSGDLG_YES_TO_ALL, "Sì a tutti", "Yes to All")
// clang-format on

#define CN_DEFINE_MESSAGE(Key, Italian, English)                                                   \
    QString Key() {                                                                                \
        return GetTranslatedMessage(QStringLiteral("QVXMsgDlg"), QStringLiteral(#Key),             \
                                    QString::fromUtf8(Italian), QString::fromUtf8(English));       \
    }
// Expands each row into a function named by its key, for example MSGDLG_RETRY(). The function asks
// GetTranslatedMessage for that key under the "QVXMsgDlg" section and passes both the Italian and
// English texts.
QVXMSGDLG_TABLE(CN_DEFINE_MESSAGE)
#undef CN_DEFINE_MESSAGE

QString TitleOf(TMsgDlgType dlgType) {
    switch (dlgType) {
    case mtWarning:
        return MSGDLG_WARNING();
    case mtError:
        return MSGDLG_ERROR();
    case mtInformation:
        return MSGDLG_INFORMATION();
    case mtConfirmation:
        return MSGDLG_CONFIRM();
    case mtCustom:
        break;
    }
    // mtCustom breaks out of the switch, and so does any value outside the listed types. Both
    // reach this empty title.
    return QString(); // the application's name
}

QString CaptionOf(TMsgDlgBtn button) {
    switch (button) {
    case mbYes:
        return STR_YES();
    case mbNo:
        return STR_NO();
    case mbOK:
        return STR_OK();
    case mbCancel:
        return STR_CANCEL();
    case mbAbort:
        return MSGDLG_ABORT();
    case mbRetry:
        return MSGDLG_RETRY();
    case mbIgnore:
        return MSGDLG_IGNORE();
    case mbAll:
        return MSGDLG_ALL();
    case mbNoToAll:
        return MSGDLG_NO_TO_ALL();
    case mbYesToAll:
        return MSGDLG_YES_TO_ALL();
    case mbHelp:
        return STR_HELP();
    case mbClose:
        return STR_CLOSE();
    }
    // Only a value outside the listed buttons gets here, and its caption is left empty.
    return QString();
}

// OK before No; otherwise member order.
constexpr TMsgDlgBtn DefaultPreference[] = {mbYes,     mbOK,       mbNo,     mbCancel,
                                            mbAbort,   mbRetry,    mbIgnore, mbAll,
                                            mbNoToAll, mbYesToAll, mbHelp,   mbClose};

} // namespace

TModalResult ShowMessageDialogPos(const QString& msg, TMsgDlgType dlgType, TMsgDlgButtons buttons,
                                  int helpCtx, int x, int y, const QString& helpFileName) {
    // An empty set becomes OK here so that the loop below finds a default.
    // ShowMessageDialogPosDefault repeats this check for callers that reach it directly.
    if (buttons.IsEmpty())
        buttons = TMsgDlgButtons{mbOK};
    // This is kept only when no present button is in the list. For example, {No, Cancel} skips Yes
    // and OK and stops at No.
    TMsgDlgBtn defaultButton = mbOK;
    for (TMsgDlgBtn b : DefaultPreference) {
        if (buttons.Contains(b)) {
            defaultButton = b;
            break;
        }
    }
    return ShowMessageDialogPosDefault(msg, dlgType, buttons, defaultButton, helpCtx, x, y,
                                       helpFileName);
}

TModalResult ShowMessageDialogPosDefault(const QString& msg, TMsgDlgType dlgType,
                                         TMsgDlgButtons buttons, TMsgDlgBtn defaultButton,
                                         int helpCtx, int x, int y,
                                         const QString& /*helpFileName*/) {
    TMessageDialogRequest request;
    request.Text = msg;
    request.DlgType = dlgType;
    // A dialog always has a way out.
    request.Buttons = buttons.IsEmpty() ? TMsgDlgButtons{mbOK} : buttons;
    request.DefaultButton = defaultButton;
    request.HelpContext = helpCtx;
    request.X = x;
    request.Y = y;
    request.Title = TitleOf(dlgType);
    // Walks the ordinals 0 to MsgDlgBtnCount-1 as buttons. Each one that is present gets its
    // caption in the slot of the same index, and every other slot keeps what the request already
    // held.
    for (int i = 0; i < MsgDlgBtnCount; ++i) {
        const auto b = static_cast<TMsgDlgBtn>(i);
        if (request.Buttons.Contains(b))
            request.Captions[i] = CaptionOf(b);
    }
    return Dialogs().MessageDialog(request);
}
