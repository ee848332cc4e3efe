#pragma once

// The shortcuts every question, warning and error of the program goes
// through, and the raise routines that attach a help context.

#include "platform/gui/Dialogs.h"
#include "platform/rtl/SysUtils.h"

#include <QString>

#include <initializer_list>

// A confirmation is shown as a warning; the default button follows the rule
// of ShowMessageDialogPos.
TModalResult ShowMessageDlg(const QString& msg, TMsgDlgType dlgType, TMsgDlgButtons buttons,
                            int helpCtx = 0);
// The type is shown as given (a confirmation keeps its own icon and title).
TModalResult ShowMessageDlgDefault(const QString& msg, TMsgDlgType dlgType, TMsgDlgButtons buttons,
                                   TMsgDlgBtn defaultButton, int helpCtx = 0);
// Formats first (a mismatch raises EConvertError before anything is shown).
TModalResult ShowMessageDlgFmt(const QString& fmt, std::initializer_list<TVarRec> args,
                               TMsgDlgType dlgType, TMsgDlgButtons buttons, int helpCtx = 0);
// Yes, No and Cancel; true only for Yes.
bool AskYesNoCancel(const QString& msg, int helpCtx = 0);

// A help context of 0 attaches none.
[[noreturn]] void RaiseDatabaseError(const QString& msg, int helpCtx = 0);
[[noreturn]] void RaiseError(const QString& msg, int helpCtx = 0);
[[noreturn]] void RaiseErrorFmt(const QString& fmt, std::initializer_list<TVarRec> args,
                                int helpCtx = 0);
