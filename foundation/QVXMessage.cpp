/*
 * Every call here reaches the dialog code at the centred position (-1, -1) or raises an exception;
 * the formatting variants build the text with Format before anything is shown or thrown.
 */
#include "foundation/QVXMessage.h"

#include "foundation/QVXMsgDlg.h"

TModalResult ShowMessageDlg(const QString& msg, TMsgDlgType dlgType, TMsgDlgButtons buttons,
                            int helpCtx) {
    // Only the icon and title change. The default button still follows ShowMessageDialogPos's
    // order, so Yes stays the default of Yes/No/Cancel.
    if (dlgType == mtConfirmation)
        dlgType = mtWarning;
    return ShowMessageDialogPos(msg, dlgType, buttons, helpCtx, -1, -1);
}

TModalResult ShowMessageDlgDefault(const QString& msg, TMsgDlgType dlgType, TMsgDlgButtons buttons,
                                   TMsgDlgBtn defaultButton, int helpCtx) {
    return ShowMessageDialogPosDefault(msg, dlgType, buttons, defaultButton, helpCtx, -1, -1);
}

TModalResult ShowMessageDlgFmt(const QString& fmt, std::initializer_list<TVarRec> args,
                               TMsgDlgType dlgType, TMsgDlgButtons buttons, int helpCtx) {
    return ShowMessageDlg(Format(fmt, args), dlgType, buttons, helpCtx);
}

// Cancel and No both give false, so a caller cannot tell them apart.
bool AskYesNoCancel(const QString& msg, int helpCtx) {
    return ShowMessageDlg(msg, mtConfirmation, mbYesNoCancel, helpCtx) == mrYes;
}

void RaiseDatabaseError(const QString& msg, int helpCtx) {
    throw EDatabaseError(msg, helpCtx);
}

void RaiseError(const QString& msg, int helpCtx) {
    throw Exception(msg, helpCtx);
}

void RaiseErrorFmt(const QString& fmt, std::initializer_list<TVarRec> args, int helpCtx) {
    RaiseError(Format(fmt, args), helpCtx);
}
