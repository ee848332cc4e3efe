#pragma once

// The thread that wakes the auto-save: every interval it asks the main thread
// to run OnTimer and waits until it has run, so the tick shares no data with
// the thread and needs no lock. It frees itself when it ends; its owner stops
// it with Terminate and learns of the end through OnTerminate, run on the main
// thread, where it forgets its reference. The owner never frees it.

#include <QMutex>
#include <QThread>
#include <QWaitCondition>

#include <functional>

class TCNTimedThread : public QThread {
    Q_OBJECT
public:
    using TThreadEvent = std::function<void(TCNTimedThread* sender)>;

    // Created suspended. An interval of 0 or less ticks every second.
    explicit TCNTimedThread(int intervalSeconds);
    ~TCNTimedThread() override;

    unsigned TimerInterval() const { return FTimerInterval; }

    // Starts the thread the first time; later, lets a suspended thread go on.
    void Resume();
    // Holds the ticks until Resume; the seconds already counted are kept.
    void Suspend();
    // Asks the thread to end; it ends within a second, or as soon as a running
    // OnTimer returns.
    void Terminate();
    bool Terminated() const;
    bool Suspended() const;

    TThreadEvent OnTimer;
    TThreadEvent OnTerminate;

protected:
    void run() override;

private:
    unsigned FTimerInterval;
    mutable QMutex FLock;
    QWaitCondition FWake;
    bool FTerminated = false;
    bool FSuspended = true;

    void Ended();
    void Tick();
};
