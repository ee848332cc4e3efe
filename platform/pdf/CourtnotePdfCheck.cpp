// courtnote-pdfcheck <base PDF> <memory MB> <CPU seconds> <stack KB> <trial ms>
//
// Opens a base PDF as the PDF export will, in a process of its own under
// limits, so that what the PDF library does with a hostile file ends here and
// not in the program: stack (the library follows nesting on it), memory
// (it unpacks compressed data as large as they say) and processor time, of
// the whole process and of the trial itself. The exit code says whether the base can be used
// (PDFBaseCheck.h). A crash leaves no core dump, and nothing is written to the disk.

#include "platform/pdf/PDFBaseCheck.h"
#include "platform/pdf/PDFLibrary.h"
#include "platform/pdf/TimedThread.h"

#include <QFile>

#include <csignal>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#define CHECK_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CHECK_UNDER_ASAN 1
#endif
#endif

namespace {

// Sizes in pages of /proc/self/statm: 0 the whole address space, 1 resident.
long StatmPages(int field) {
    char text[128];
    const int fd = ::open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    const ssize_t n = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    if (n <= 0)
        return -1;
    text[n] = '\0';
    const char* p = text;
    for (int i = 0; i < field; ++i) {
        while (*p && *p != ' ')
            ++p;
        while (*p == ' ')
            ++p;
    }
    return std::strtol(p, nullptr, 10);
}

long PageBytes() {
    return ::sysconf(_SC_PAGESIZE);
}

long ResidentBytes() {
    return StatmPages(1) * PageBytes();
}

struct TWatch {
    long Baseline = 0;
    long Limit = 0;
    // The thread that tries the base.
    TTimedThread Trial;
    long TrialMs = 0;
};

long ClockMs(clockid_t clock) {
    timespec now{};
    if (::clock_gettime(clock, &now) != 0)
        return 0;
    return long(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// Ends the process once it holds more than its limit above where it started,
// or once the trial took more processor time than it may. (Under
// AddressSanitizer, whose shadow memory takes no address-space limit, this is
// the only bound of memory; elsewhere the address-space limit makes the
// allocation that goes too far fail first.)
void* Watch(void* arg) {
    const TWatch& watch = *static_cast<const TWatch*>(arg);
    const timespec pause{0, 5 * 1000 * 1000};
    for (;;) {
        if (ResidentBytes() - watch.Baseline > watch.Limit)
            ::_exit(pdfCheckMemory);
        if (watch.Trial.ClockKnown() && ClockMs(watch.Trial.Clock()) > watch.TrialMs)
            ::_exit(pdfCheckTime);
        ::nanosleep(&pause, nullptr);
    }
    return nullptr;
}

extern "C" void CpuTimeUp(int) {
    ::_exit(pdfCheckTime);
}

struct TTrial {
    QByteArray Bytes;
    int Result = pdfErrOther;
};

void* Try(void* arg) {
    auto& trial = *static_cast<TTrial*>(arg);
    try {
        trial.Result = TryBasePDF(trial.Bytes);
    } catch (const std::bad_alloc&) {
        trial.Result = pdfErrBaseTooLarge;
    }
    return nullptr;
}

int Number(const char* text) {
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    return end != text && *end == '\0' && value > 0 && value < 1000000 ? int(value) : -1;
}

} // namespace

int main(int argc, char** argv) {
    // No core dump of a crash, whatever the system's core pattern.
    ::prctl(PR_SET_DUMPABLE, 0);
    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    if (argc != 6)
        return pdfCheckUsage;
    const int memoryMB = Number(argv[2]), cpuSeconds = Number(argv[3]), stackKB = Number(argv[4]),
              trialMs = Number(argv[5]);
    if (memoryMB < 0 || cpuSeconds < 0 || stackKB < 0 || trialMs < 0)
        return pdfCheckUsage;

    // Processor time: the soft limit ends with the time code, the hard one kills.
    std::signal(SIGXCPU, CpuTimeUp);
    const rlimit cpu{rlim_t(cpuSeconds), rlim_t(cpuSeconds) + 2};
    ::setrlimit(RLIMIT_CPU, &cpu);

    static TWatch watch;
    watch.Baseline = ResidentBytes();
    watch.Limit = long(memoryMB) * 1024 * 1024;
    watch.TrialMs = trialMs;
#ifndef CHECK_UNDER_ASAN
    const long space = StatmPages(0) * PageBytes();
    const rlimit addressSpace{rlim_t(space + 2 * watch.Limit + 256L * 1024 * 1024),
                              rlim_t(space + 2 * watch.Limit + 256L * 1024 * 1024)};
    ::setrlimit(RLIMIT_AS, &addressSpace);
#endif
    if (watch.Baseline < 0)
        return pdfCheckUsage;
    pthread_t watcher;
    if (!StartThread(Watch, &watch, 256 * 1024, watcher))
        return pdfCheckThreads;

    static TTrial trial;
    {
        QFile file(QString::fromLocal8Bit(argv[1]));
        if (!file.open(QIODevice::ReadOnly))
            ::_exit(pdfCheckUnreadable);
        trial.Bytes = file.read(MaxBasePDFBytes + 1);
    }
    if (trial.Bytes.size() > MaxBasePDFBytes)
        ::_exit(pdfCheckMemory);
    if (!watch.Trial.Start(Try, &trial, size_t(stackKB) * 1024))
        ::_exit(pdfCheckThreads);
    watch.Trial.Join();
    // Without unwinding: nothing of the trial needs to be freed or flushed.
    ::_exit(PDFCheckExitCode(trial.Result));
}
