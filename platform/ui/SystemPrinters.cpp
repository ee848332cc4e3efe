/*
 * Registers the current-printer hook, which reads the system's default printer again on each call.
 */
#include "platform/ui/SystemPrinters.h"

#include "platform/gui/Printers.h"

#include <QPrinter>
#include <QPrinterInfo>

void InstallSystemPrinters() {
    SetCurrentPrinterHook([]() -> std::optional<TPrinterInfo> {
        const QPrinterInfo info = QPrinterInfo::defaultPrinter();
        if (info.isNull())
            return std::nullopt;
        const QPrinter printer(info);
        // A copy count below one reports one, and collation counts only when the printer can make
        // several copies itself.
        return TPrinterInfo{info.printerName(), std::max(printer.copyCount(), 1),
                            printer.supportsMultipleCopies() && printer.collateCopies()};
    });
}
