#include "platform/os/Process.h"

#include "platform/rtl/StopRequest.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QThread>

#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

void Prepare(QProcess& process, const TProcessStart& start) {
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
    if (!start.ErrorFile.isEmpty()) {
        if (start.Output == TProcessOutput::Forward)
            process.setProcessChannelMode(QProcess::ForwardedOutputChannel);
        process.setStandardErrorFile(start.ErrorFile);
    }
    const bool endWithParent = start.EndWithParent;
    const bool ownGroup = start.TimeoutMs > 0;
    const qint64 parent = ::getpid();
    if (endWithParent || ownGroup)
        process.setChildProcessModifier([endWithParent, ownGroup, parent] {
            // Between fork and exec: only async-signal-safe calls.
            if (ownGroup)
                ::setpgid(0, 0);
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

TProcessHandle::TProcessHandle(std::unique_ptr<QProcess> process, bool ownGroup)
    : FProcess(std::move(process)), FPid(FProcess ? FProcess->processId() : 0),
      FOwnGroup(ownGroup) {}

TProcessHandle::~TProcessHandle() {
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
    if (FProcess->state() != QProcess::NotRunning)
        FProcess->waitForFinished(-1);
    if (FProcess->exitStatus() == QProcess::CrashExit)
        return ProcessCrashed;
    return FProcess->exitCode();
}

bool TProcessHandle::WaitForExit(int timeoutMs) {
    if (!FProcess || FProcess->state() == QProcess::NotRunning)
        return true;
    return FProcess->waitForFinished(timeoutMs);
}

int TProcessHandle::WaitForExitUnlessStopped(int timeoutMs) {
    if (!FProcess)
        return ProcessNotStarted;
    const QDeadlineTimer deadline(timeoutMs > 0 ? qint64(timeoutMs) : -1);
    // Short waits: the stop is asked for on the main thread, between them.
    while (!WaitForExit(20)) {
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
}

void TProcessHandle::KillGroup() {
    if (FOwnGroup && FPid > 0)
        ::kill(-pid_t(FPid), SIGKILL);
}

std::unique_ptr<TProcessHandle> StartProcess(const TProcessStart& start) {
    if (start.Program.isEmpty())
        return nullptr;
    auto process = std::make_unique<QProcess>();
    Prepare(*process, start);
    process->start();
    if (!process->waitForStarted(-1))
        return nullptr;
    return std::make_unique<TProcessHandle>(std::move(process), start.TimeoutMs > 0);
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
