#pragma once

// A long operation (an export's transform, its template engine, a formatter or
// office process it waits on) asks between its steps whether the user stopped
// it. The window that shows the operation's progress installs the question for
// the operation's length with a TStopRequestScope; without one nobody asks and
// nothing stops. Asked on the main thread only: the question may read pending
// input (the Esc of the progress window).

#include <QString>

#include <functional>

// True once the user stopped the operation.
using TStopQuery = std::function<bool()>;

// True once the operation in progress was stopped by the user. Cheap to ask
// often: the query is put at most every few milliseconds, and once it said yes
// it is not asked again.
bool OperationStopped();

// The error text of an operation the user stopped: "Stopped by the user."
QString OperationStoppedText();

class TStopRequestScope {
public:
    explicit TStopRequestScope(TStopQuery query);
    ~TStopRequestScope();
    TStopRequestScope(const TStopRequestScope&) = delete;
    TStopRequestScope& operator=(const TStopRequestScope&) = delete;

    // Whether the query said yes while this scope was in force.
    bool Stopped() const { return FStopped; }

private:
    friend bool OperationStopped();
    TStopQuery FQuery;
    TStopRequestScope* FOuter;
    qint64 FLastAskedMs = -1;
    bool FStopped = false;
};
