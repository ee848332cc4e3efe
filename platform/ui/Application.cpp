/*
 * Routes every exception that escapes a Qt event handler from notify() into HandleException.
 * There, EAbort is dropped silently. Any other exception goes to the installed handler, or,
 * without one, its message is written to stderr.
 */
#include "platform/ui/Application.h"

#include "platform/rtl/SysUtils.h"

#include <cstdio>

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {}

TApplication::~TApplication() = default;

TApplication* TApplication::Instance() {
    return qobject_cast<TApplication*>(QCoreApplication::instance());
}

void TApplication::SetExceptionHandler(TExceptionHandler handler) {
    FHandler = std::move(handler);
}

// The first rethrow only sorts out EAbort. The second is reached only when no handler is set, and
// it picks the message by type: an Exception's Message(), a std::exception's what(), or a fixed
// text for anything else.
void TApplication::HandleException(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const EAbort&) {
        return; // the silent abort ends an operation without a word
    } catch (...) {
    }
    if (FHandler) {
        // A failing handler must not take the event loop down with it.
        try {
            FHandler(error);
        } catch (...) {
            std::fputs("Courtnote: the error handler failed\n", stderr);
        }
        return;
    }
    try {
        std::rethrow_exception(error);
    } catch (const Exception& e) {
        std::fprintf(stderr, "Courtnote: %s\n", e.Message().toLocal8Bit().constData());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Courtnote: %s\n", e.what());
    } catch (...) {
        std::fputs("Courtnote: unknown error\n", stderr);
    }
}

bool TApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        HandleException(std::current_exception());
    }
    // Reached only after an exception was handled; false tells Qt the event was not processed.
    return false;
}
