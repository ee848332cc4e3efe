#pragma once

// Form utilities of the control library: the open-file and colour dialogs
// every picker uses, asked through the dialog service.

#include "platform/gui/Dialogs.h"

#include <QString>
#include <QStringList>

#include <functional>

// Runs just before the dialog shows, to adjust what it asks; the caller's own
// data travels in the callback.
using TBeforeFileDialog = std::function<void(TFileDialogRequest& Dialog)>;
using TBeforeColorDialog = std::function<void(TColorDialogRequest& Dialog)>;

// Asks for a file to open, starting in FileName's folder with its name and
// extension proposed. Without a filter every file is offered, without a title
// the usual one is shown. Confirmed: FileName is the chosen file and the result
// true; cancelled: false, FileName unchanged.
bool OpenFileDialog(QString& FileName, const QString& Title, const QString& Filter,
                    const TBeforeFileDialog& BeforeExecute = {});

// Asks for a colour, starting on Color. CustomColors, when given, holds the
// user's own colours as "ColorA=<hex colour>" lines. Confirmed: Color is the
// chosen colour and the result true; cancelled: false.
bool SelectColorDialog(TColor& Color, const QStringList* CustomColors = nullptr,
                       const TBeforeColorDialog& BeforeExecute = {});
