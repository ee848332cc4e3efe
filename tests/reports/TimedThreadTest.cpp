// The base-PDF check's trial thread: its processor clock is known to the
// watcher from before its work starts, however soon that work ends.

#include "platform/pdf/TimedThread.h"

#include "platform/rtl/Guards.h"
#include "support/TimeLimits.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <thread>

namespace {

long ThreadCpuMs(clockid_t clock) {
    timespec now{};
    if (::clock_gettime(clock, &now) != 0)
        return -1;
    return long(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// A trial as short as a damaged base's: it looks whether its clock is
// known, and ends.
struct TProbe {
    const TTimedThread* Thread = nullptr;
    bool ClockKnownAtStart = false;
    std::atomic<bool> Ended{false};
};

TProbe* Probe = nullptr;

void* LookAndEnd(void* arg) {
    auto& probe = *static_cast<TProbe*>(arg);
    probe.ClockKnownAtStart = probe.Thread->ClockKnown();
    probe.Ended.store(true);
    return nullptr;
}

// The starter, interrupted right after the trial started, gets on again
// only once the trial ended, as on a crowded machine.
void WaitForTheTrialToEnd() {
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(HangLimitMs(10000));
    while (!Probe->Ended.load() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // A little longer, for the thread to be gone and not only its work.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

TEST(TimedThreadTest, TheClockIsKnownEvenWhenTheTrialEndedBeforeItsStarterGotOn) {
    TTimedThread thread;
    TProbe probe{&thread};
    Probe = &probe;
    TTimedThread::SetStartedHook(WaitForTheTrialToEnd);
    const TScopeExit unhook([] {
        TTimedThread::SetStartedHook(nullptr);
        Probe = nullptr;
    });
    ASSERT_TRUE(thread.Start(LookAndEnd, &probe, 256 * 1024));
    EXPECT_TRUE(thread.ClockKnown());
    thread.Join();
    ASSERT_TRUE(probe.Ended.load());
    // Known from before the work started.
    EXPECT_TRUE(probe.ClockKnownAtStart);
}

struct TSpin {
    long Ms = 0;
    long Own = 0; // what the thread read of its own clock when it had spent Ms
    std::atomic<bool> Spent{false};
    std::atomic<bool> Release{false};
};

// Uses Ms of processor time, then waits, without using more, to be let go.
void* SpendThenWait(void* arg) {
    auto& spin = *static_cast<TSpin*>(arg);
    while ((spin.Own = ThreadCpuMs(CLOCK_THREAD_CPUTIME_ID)) < spin.Ms) {
    }
    spin.Spent.store(true);
    while (!spin.Release.load())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return nullptr;
}

TEST(TimedThreadTest, TheClockIsTheThreadsOwnProcessorTime) {
    TTimedThread thread;
    TSpin spin;
    spin.Ms = 60;
    ASSERT_TRUE(thread.Start(SpendThenWait, &spin, 256 * 1024));
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(HangLimitMs(10000));
    while (!spin.Spent.load() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const bool spent = spin.Spent.load();
    const long watched = thread.ClockKnown() ? ThreadCpuMs(thread.Clock()) : -1;
    spin.Release.store(true);
    thread.Join();
    ASSERT_TRUE(spent) << "the thread never used its processor time";
    // What it spent (waiting since, it spends next to nothing), not what
    // the thread that reads the clock spent.
    EXPECT_GE(watched, spin.Own);
    EXPECT_LT(watched, spin.Own + 20);
}

} // namespace
