#pragma once

// The message dialog call: text, icon, buttons in member order with captions
// in the current language, a default button, an optional help context and a
// screen position (-1, -1 centres it). The dialog is shown by the dialog service.

#include "platform/gui/Dialogs.h"

#include <QString>

// Chooses the default button by the rule below, then calls
// ShowMessageDialogPosDefault. An empty set shows OK alone. The default is the
// first present of Yes, OK, No, Cancel, Abort, Retry, Ignore, All, NoToAll,
// YesToAll, Help, Close.
TModalResult ShowMessageDialogPos(const QString& msg, TMsgDlgType dlgType, TMsgDlgButtons buttons,
                                  int helpCtx, int x = -1, int y = -1,
                                  const QString& helpFileName = QString());

// Shows the dialog modally with the given default button and returns the modal
// result of the button pressed. The help-file name has no effect.
TModalResult ShowMessageDialogPosDefault(const QString& msg, TMsgDlgType dlgType,
                                         TMsgDlgButtons buttons, TMsgDlgBtn defaultButton,
                                         int helpCtx, int x = -1, int y = -1,
                                         const QString& helpFileName = QString());
