#pragma once

// The system's current printer, for code that links no widgets (the office
// prints): platform/ui fills the hook from the print support's printer list
// at start-up; without it there is no printer.

#include <QString>

#include <functional>
#include <optional>

struct TPrinterInfo {
    QString Name;
    int Copies = 1;
    bool CanCollate = false;
};

using TCurrentPrinterHook = std::function<std::optional<TPrinterInfo>()>;
// Installs a hook and returns the previous one; an empty one means no printer.
TCurrentPrinterHook SetCurrentPrinterHook(TCurrentPrinterHook hook);
// The current (default) printer; none without a hook or without a printer.
std::optional<TPrinterInfo> CurrentPrinter();
