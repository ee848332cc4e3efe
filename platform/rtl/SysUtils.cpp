#include "platform/rtl/SysUtils.h"

// ---------------------------------------------------------------------------
// Exceptions

Exception::Exception(const QString& message, int helpContext)
    : FMessage(message), FHelpContext(helpContext), FWhat(message.toUtf8()) {}

Exception::~Exception() = default;

void Exception::SetMessage(const QString& message) {
    FMessage = message;
    FWhat = message.toUtf8();
}

const char* Exception::what() const noexcept {
    return FWhat.constData();
}

void Abort() {
    throw EAbort("Operation aborted");
}
