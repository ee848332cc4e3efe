#pragma once

// A thread whose processor time another thread watches (the base-PDF check's
// trial, ended by its watcher when it takes too long). The thread takes its
// own processor clock before its work starts, so the clock is known for as
// long as the work runs however soon it ends: asked of the thread by whoever
// started it, a clock is refused once the thread has ended, which a trial
// of a small damaged file does before its starter gets that far.

#include <atomic>
#include <cstddef>
#include <ctime>
#include <pthread.h>

// Starts body(arg) on a thread of its own with a stack of stackBytes; false
// when the system starts no thread.
bool StartThread(void* (*body)(void*), void* arg, size_t stackBytes, pthread_t& thread);

class TTimedThread {
public:
    TTimedThread() = default;
    TTimedThread(const TTimedThread&) = delete;
    TTimedThread& operator=(const TTimedThread&) = delete;

    // Starts body(arg) as StartThread does; false when no thread was started.
    bool Start(void* (*body)(void*), void* arg, size_t stackBytes);
    // Waits for the thread to end.
    void Join();
    // Whether the thread's clock is known: from before its body runs, unless
    // the system gave none (the process's own limit of processor time then
    // still bounds it).
    bool ClockKnown() const { return FClockKnown.load(std::memory_order_acquire); }
    // The thread's processor clock, once ClockKnown.
    clockid_t Clock() const { return FClock; }

    // For tests: called by Start right after the thread started, as a starter
    // that the system interrupts there would wait; nullptr for none.
    static void SetStartedHook(void (*hook)());

private:
    static void* Run(void* self);

    pthread_t FThread{};
    void* (*FBody)(void*) = nullptr;
    void* FArg = nullptr;
    clockid_t FClock{};
    std::atomic<bool> FClockKnown{false};
};
