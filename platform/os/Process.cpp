#include "platform/os/Process.h"

#include "platform/rtl/Guards.h"
#include "platform/rtl/StopRequest.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QThread>

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <unistd.h>
#include <utility>

namespace {

// errorOutput: the writing end of the pipe the program's error output goes
// to, or -1.
void Prepare(QProcess& process, const TProcessStart& start, int errorOutput = -1) {
    process.setProgram(start.Program);
    process.setArguments(start.Arguments);
    if (!start.WorkingFolder.isEmpty())
        process.setWorkingDirectory(start.WorkingFolder);
    if (!start.Environment.isEmpty()) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const QString& variable : start.Environment)
            environment.insert(variable.section(QLatin1Char('='), 0, 0),
                               variable.section(QLatin1Char('='), 1));
        process.setProcessEnvironment(environment);
    }
    // Nothing is typed into the program; a program waiting for input ends at once.
    process.setStandardInputFile(QProcess::nullDevice());
    if (start.Output == TProcessOutput::Discard) {
        process.setStandardOutputFile(QProcess::nullDevice());
        process.setStandardErrorFile(QProcess::nullDevice());
    } else {
        process.setProcessChannelMode(QProcess::ForwardedChannels);
    }
    const bool endWithParent = start.EndWithParent;
    const bool ownGroup = start.TimeoutMs > 0;
    const int passed = start.PassedDescriptor;
    const qint64 parent = ::getpid();
    if (endWithParent || ownGroup || errorOutput >= 0 || passed >= 0)
        process.setChildProcessModifier([endWithParent, ownGroup, errorOutput, passed, parent] {
            // Between fork and exec: only async-signal-safe calls. The
            // channels are set by now: the error output is put over its own.
            if (ownGroup)
                ::setpgid(0, 0);
            if (errorOutput >= 0)
                ::dup2(errorOutput, STDERR_FILENO);
            if (passed >= 0)
                ::fcntl(passed, F_SETFD, 0);
            if (endWithParent)
                EndWithParentProcess(parent);
        });
}

} // namespace

void EndWithParentProcess(qint64 parent) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // Gone before the signal was asked for: no signal will come.
    if (::getppid() != pid_t(parent))
        ::_exit(1);
}

TProcessHandle::TProcessHandle(std::unique_ptr<QProcess> process, bool ownGroup, int errorOutput,
                               qsizetype errorsKept)
    : FProcess(std::move(process)), FPid(FProcess ? FProcess->processId() : 0), FOwnGroup(ownGroup),
      FErrors(errorOutput), FErrorsKept(errorsKept) {}

TProcessHandle::~TProcessHandle() {
    if (FErrors >= 0)
        ::close(FErrors);
    if (!FProcess || FProcess->state() == QProcess::NotRunning)
        return;
    // Destroying a running QProcess would kill the program. Hand it to the
    // application, which frees it when the program ends; without one (or off
    // the main thread) wait here.
    QCoreApplication* app = QCoreApplication::instance();
    if (app && QThread::currentThread() == app->thread()) {
        QProcess* process = FProcess.release();
        QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
        process->setParent(app);
        return;
    }
    FProcess->waitForFinished(-1);
}

qint64 TProcessHandle::ProcessId() const {
    return FProcess ? FProcess->processId() : 0;
}

int TProcessHandle::WaitForExit() {
    if (!FProcess)
        return ProcessNotStarted;
    WaitForExit(-1);
    if (FProcess->exitStatus() == QProcess::CrashExit)
        return ProcessCrashed;
    return FProcess->exitCode();
}

bool TProcessHandle::WaitForExit(int timeoutMs) {
    if (!FProcess || FProcess->state() == QProcess::NotRunning) {
        ReadErrors();
        return true;
    }
    // Waiting, the error output is read as it comes: a program whose pipe is
    // full would stop until its time limit.
    const QDeadlineTimer deadline(timeoutMs < 0 ? -1 : qint64(timeoutMs));
    while (FErrors >= 0) {
        if (FProcess->waitForFinished(0)) {
            ReadErrors();
            return true;
        }
        const qint64 left = deadline.remainingTime();
        if (left == 0)
            return false;
        pollfd ready{FErrors, POLLIN, 0};
        ::poll(&ready, 1, int(left < 0 ? 20 : std::min<qint64>(left, 20)));
        ReadErrors();
    }
    return FProcess->waitForFinished(int(deadline.remainingTime()));
}

// Reads what the program wrote on its error output so far, keeping the
// first bytes. Bounded, so that a program that writes without end does not
// keep the wait from seeing its end; the pipe's end closes it.
void TProcessHandle::ReadErrors() {
    char buffer[65536];
    for (int round = 0; FErrors >= 0 && round < 16; ++round) {
        const ssize_t size = ::read(FErrors, buffer, sizeof buffer);
        if (size < 0)
            return;
        if (size == 0) {
            ::close(std::exchange(FErrors, -1));
            return;
        }
        FErrorOutput.append(
            buffer,
            std::min(qsizetype(size), std::max<qsizetype>(FErrorsKept - FErrorOutput.size(), 0)));
    }
}

int TProcessHandle::WaitForExitUnlessStopped(int timeoutMs,
                                             const std::function<void()>& meanwhile) {
    if (!FProcess)
        return ProcessNotStarted;
    const QDeadlineTimer deadline(timeoutMs > 0 ? qint64(timeoutMs) : -1);
    // Short waits: the stop is asked for on the main thread, between them.
    while (!WaitForExit(20)) {
        if (meanwhile)
            meanwhile();
        if (OperationStopped()) {
            Kill();
            return ProcessStopped;
        }
        if (deadline.hasExpired()) {
            Kill();
            return ProcessTimedOut;
        }
    }
    const int code = ExitCode();
    KillGroup();
    return code;
}

bool TProcessHandle::IsRunning() const {
    return FProcess && FProcess->state() != QProcess::NotRunning;
}

int TProcessHandle::ExitCode() const {
    if (!FProcess)
        return ProcessNotStarted;
    if (FProcess->exitStatus() == QProcess::CrashExit)
        return ProcessCrashed;
    return FProcess->exitCode();
}

void TProcessHandle::Kill() {
    if (!IsRunning())
        return;
    KillGroup();
    FProcess->kill();
    FProcess->waitForFinished(-1);
    ReadErrors();
}

void TProcessHandle::KillGroup() {
    if (FOwnGroup && FPid > 0)
        ::kill(-pid_t(FPid), SIGKILL);
}

std::unique_ptr<TProcessHandle> StartProcess(const TProcessStart& start) {
    if (start.Program.isEmpty())
        return nullptr;
    // The program's error output, when it is read here: both ends closed on
    // exec, so that no other program started meanwhile holds the pipe open.
    int errors[2] = {-1, -1};
    if (start.ErrorKeptBytes > 0 && ::pipe2(errors, O_CLOEXEC) != 0)
        return nullptr;
    // This process's writing end goes once the program has its own; the
    // reading end goes with the handle.
    const TScopeExit closeEnds([&errors] {
        for (const int end : errors)
            if (end >= 0)
                ::close(end);
    });
    if (errors[0] >= 0)
        ::fcntl(errors[0], F_SETFL, O_NONBLOCK);
    auto process = std::make_unique<QProcess>();
    Prepare(*process, start, errors[1]);
    process->start();
    if (!process->waitForStarted(-1))
        return nullptr;
    return std::make_unique<TProcessHandle>(std::move(process), start.TimeoutMs > 0,
                                            std::exchange(errors[0], -1), start.ErrorKeptBytes);
}

int RunProcess(const TProcessStart& start) {
    std::unique_ptr<TProcessHandle> handle = StartProcess(start);
    if (!handle)
        return ProcessNotStarted;
    if (start.TimeoutMs <= 0)
        return handle->WaitForExit();
    if (!handle->WaitForExit(start.TimeoutMs)) {
        handle->Kill();
        return ProcessTimedOut;
    }
    const int code = handle->ExitCode();
    handle->KillGroup(); // what the program left running ends with it
    return code;
}

bool StartDetachedProcess(const TProcessStart& start) {
    if (start.Program.isEmpty())
        return false;
    QProcess process;
    Prepare(process, start);
    return process.startDetached();
}
