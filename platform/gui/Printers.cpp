/*
 * Keeps one replaceable hook in a function-local static; CurrentPrinter calls it, or gives nothing
 * while it is empty.
 */
#include "platform/gui/Printers.h"

#include <utility>

namespace {

TCurrentPrinterHook& Hook() {
    static TCurrentPrinterHook hook;
    return hook;
}

} // namespace

TCurrentPrinterHook SetCurrentPrinterHook(TCurrentPrinterHook hook) {
    return std::exchange(Hook(), std::move(hook));
}

std::optional<TPrinterInfo> CurrentPrinter() {
    return Hook() ? Hook()() : std::nullopt;
}
