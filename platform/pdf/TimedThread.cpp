/*
 * Launches a pthread with a chosen stack size, and TTimedThread runs Run on itself so that the new
 * thread records its own processor clock before it calls the stored body. Start must store body
 * and arg before the launch, because Run reads them.
 */
#include "platform/pdf/TimedThread.h"

bool StartThread(void* (*body)(void*), void* arg, size_t stackBytes, pthread_t& thread) {
    pthread_attr_t attr;
    if (::pthread_attr_init(&attr) != 0)
        return false;
    // Both the stack size and the creation must succeed, and the attribute is destroyed on either
    // outcome.
    const bool started = ::pthread_attr_setstacksize(&attr, stackBytes) == 0 &&
                         ::pthread_create(&thread, &attr, body, arg) == 0;
    ::pthread_attr_destroy(&attr);
    return started;
}

namespace {

std::atomic<void (*)()> StartedHook{nullptr};

} // namespace

void TTimedThread::SetStartedHook(void (*hook)()) {
    StartedHook.store(hook);
}

bool TTimedThread::Start(void* (*body)(void*), void* arg, size_t stackBytes) {
    FBody = body;
    FArg = arg;
    if (!StartThread(Run, this, stackBytes, FThread))
        return false;
    if (const auto hook = StartedHook.load())
        hook();
    return true;
}

void TTimedThread::Join() {
    ::pthread_join(FThread, nullptr);
}

void* TTimedThread::Run(void* self) {
    auto& thread = *static_cast<TTimedThread*>(self);
    // The clock is taken on the thread itself, and FClock is written before the release store, so
    // a reader that acquires FClockKnown sees it.
    if (::pthread_getcpuclockid(::pthread_self(), &thread.FClock) == 0)
        thread.FClockKnown.store(true, std::memory_order_release);
    return thread.FBody(thread.FArg);
}
