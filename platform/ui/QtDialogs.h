#pragma once

// The real dialogs of the dialog service, on Qt widgets.

#include "platform/gui/Dialogs.h"

#include <functional>

// The real dialogs, on Qt widgets.
class TQtDialogService : public TDialogService {
public:
    // Opens the help page of a context; installed by the program. Without one
    // the Help button is shown disabled.
    using THelpHandler = std::function<void(int helpContext)>;

    TModalResult MessageDialog(const TMessageDialogRequest& request) override;
    TModalResult RunForm(const TRunFormRequest& request) override;

    void SetHelpHandler(THelpHandler handler) { FHelpHandler = std::move(handler); }

    // Qt's own (not the desktop's) file and colour dialogs: they behave the
    // same on every desktop and under test.
    std::optional<QString> FileDialog(const TFileDialogRequest& request) override;
    std::optional<TColor> ColorDialog(const TColorDialogRequest& request) override;
    std::optional<QFont> FontDialog(const TFontDialogRequest& request) override;
    bool PrintDialog(const TPrintDialogRequest& request) override;

private:
    THelpHandler FHelpHandler;
};
