#include "model/CNTimedThread.h"

#include <QMutexLocker>

TCNTimedThread::TCNTimedThread(int intervalSeconds)
    // A setting of 0 or less would spin, and a negative one would wrap round
    // to a wait of many years: both tick every second.
    : FTimerInterval(intervalSeconds > 0 ? unsigned(intervalSeconds) : 1u) {
    // finished is sent from the thread; queued to this object, which lives on
    // the main thread, the owner hears of the end there.
    connect(this, &QThread::finished, this, &TCNTimedThread::Ended, Qt::QueuedConnection);
}

TCNTimedThread::~TCNTimedThread() {
    Terminate();
    wait();
}

void TCNTimedThread::Resume() {
    {
        QMutexLocker lock(&FLock);
        FSuspended = false;
        FWake.wakeAll();
    }
    if (!isRunning() && !isFinished())
        start();
}

void TCNTimedThread::Suspend() {
    QMutexLocker lock(&FLock);
    FSuspended = true;
}

void TCNTimedThread::Terminate() {
    QMutexLocker lock(&FLock);
    FTerminated = true;
    FWake.wakeAll();
}

bool TCNTimedThread::Terminated() const {
    QMutexLocker lock(&FLock);
    return FTerminated;
}

bool TCNTimedThread::Suspended() const {
    QMutexLocker lock(&FLock);
    return FSuspended;
}

void TCNTimedThread::Tick() {
    if (OnTimer)
        OnTimer(this);
}

void TCNTimedThread::run() {
    const unsigned seconds = FTimerInterval;
    for (;;) {
        for (unsigned i = 0; i < seconds; ++i) {
            QMutexLocker lock(&FLock);
            while (FSuspended && !FTerminated)
                FWake.wait(&FLock);
            if (FTerminated)
                return;
            FWake.wait(&FLock, 1000);
            if (FTerminated)
                return;
            if (FSuspended)
                --i; // the second was cut short by Suspend: count it again
        }
        // Runs between two events of the main loop; this thread waits for it.
        QMetaObject::invokeMethod(this, &TCNTimedThread::Tick, Qt::BlockingQueuedConnection);
    }
}

void TCNTimedThread::Ended() {
    if (OnTerminate)
        OnTerminate(this);
    deleteLater();
}
