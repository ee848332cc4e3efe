/*
 * Keeps the innermost live TStopRequestScope in a file-level pointer, each scope remembering the
 * one it replaced, so scopes must end in the reverse order of their creation. OperationStopped
 * puts the current scope's query at most once per AskIntervalMs and keeps a yes for the rest of
 * that scope.
 */
#include "platform/rtl/StopRequest.h"

#include <QElapsedTimer>

namespace {

TStopRequestScope* CurrentScope = nullptr;

// Reading input costs more than a step of most engines: ask at most this often.
constexpr qint64 AskIntervalMs = 20;

qint64 NowMs() {
    static QElapsedTimer clock = [] {
        QElapsedTimer started;
        started.start();
        return started;
    }();
    return clock.elapsed();
}

} // namespace

TStopRequestScope::TStopRequestScope(TStopQuery query)
    : FQuery(std::move(query)), FOuter(CurrentScope) {
    CurrentScope = this;
}

TStopRequestScope::~TStopRequestScope() {
    CurrentScope = FOuter;
}

bool OperationStopped() {
    TStopRequestScope* scope = CurrentScope;
    if (!scope || !scope->FQuery)
        return false;
    if (scope->FStopped)
        return true;
    const qint64 now = NowMs();
    // FLastAskedMs starts at -1, so the first call in a scope always asks.
    if (scope->FLastAskedMs >= 0 && now - scope->FLastAskedMs < AskIntervalMs)
        return false;
    scope->FLastAskedMs = now;
    scope->FStopped = scope->FQuery();
    return scope->FStopped;
}

QString OperationStoppedText() {
    return QStringLiteral("Stopped by the user.");
}
