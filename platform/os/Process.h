#pragma once

// Starting other programs: always a program and a list of arguments handed to
// the program as they are, never a command line parsed by a shell.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QProcess;

// Results that no exit code can take (exit codes are 0 to 255).
constexpr int ProcessNotStarted = -1; // missing program, no right to run it, bad folder
constexpr int ProcessCrashed = -2;    // ended by a signal
constexpr int ProcessTimedOut = -3;   // still running at its time limit, and killed
constexpr int ProcessStopped = -4;    // stopped by the user while it ran, and killed

// What the started program writes: shown on the program's own output, or dropped.
enum class TProcessOutput { Forward, Discard };

// A started program the caller may wait for. Closing (destroying) the handle
// does not stop the program: while it runs it is left to finish on its own
// (its error output closed, when it was read here).
class TProcessHandle {
public:
    // ownGroup: the program leads a process group of its own. errorOutput:
    // the reading end (not blocking) of the pipe the program writes its
    // error output to, owned from here on, of which the first errorsKept
    // bytes are kept.
    explicit TProcessHandle(std::unique_ptr<QProcess> process, bool ownGroup = false,
                            int errorOutput = -1, qsizetype errorsKept = 0);
    ~TProcessHandle();
    TProcessHandle(const TProcessHandle&) = delete;
    TProcessHandle& operator=(const TProcessHandle&) = delete;

    qint64 ProcessId() const;
    // Waits without a time limit; the exit code, or ProcessCrashed.
    int WaitForExit();
    // Waits at most timeoutMs; true when the program has ended (ExitCode then says how).
    bool WaitForExit(int timeoutMs);
    // Waits for the end of a program that works for an operation the user may
    // stop, asking OperationStopped meanwhile: the exit code or ProcessCrashed,
    // else the program is killed and the result is ProcessStopped, or
    // ProcessTimedOut once timeoutMs passed (0 or less: no limit). What a
    // program in its own group left running ends with it in every case.
    // meanwhile, when set, is called between the waits (20 ms apart at
    // most), before the stop and the time limit are asked.
    int WaitForExitUnlessStopped(int timeoutMs, const std::function<void()>& meanwhile = {});
    bool IsRunning() const;
    // The exit code of an ended program, or ProcessCrashed.
    int ExitCode() const;
    // The start of what the program wrote on its error output, as far as it
    // was read (all of it once the program ended): with ErrorKeptBytes.
    const QByteArray& ErrorOutput() const { return FErrorOutput; }
    // Ends the program (SIGKILL) and waits for its end; a program started in
    // its own group ends with every process of the group.
    void Kill();

    // A program in its own group: ends every process left in the group (the
    // group's id is the program's).
    void KillGroup();

private:
    void ReadErrors();

    std::unique_ptr<QProcess> FProcess;
    qint64 FPid = 0;
    bool FOwnGroup = false;
    int FErrors = -1;
    qsizetype FErrorsKept = 0;
    QByteArray FErrorOutput;
};

struct TProcessStart {
    QString Program;       // a path, or a name looked up in PATH
    QStringList Arguments; // passed one by one, untouched
    QString WorkingFolder; // empty: the current folder
    // Variables ("NAME=value") set for the program on top of this program's
    // own environment.
    QStringList Environment;
    TProcessOutput Output = TProcessOutput::Forward;
    // More than 0: the program's error output is read while it runs, so that
    // it never waits to write it, and its first ErrorKeptBytes bytes are kept
    // (TProcessHandle::ErrorOutput), the rest dropped, whatever Output says
    // of the rest. StartProcess only.
    qsizetype ErrorKeptBytes = 0;
    // A descriptor of this process's that the program receives under the
    // same number (a pipe a launcher is told to write to); -1: none. Here it
    // may be closed on exec: only the program's copy is opened to it.
    int PassedDescriptor = -1;
    // The program is killed when the starting process dies, crash included
    // (a helper server that must not outlive the program).
    bool EndWithParent = false;
    // RunProcess: a program still running after this many milliseconds is
    // killed with every process it started, and the result is
    // ProcessTimedOut. 0: no limit. The program then runs in a process group
    // of its own.
    int TimeoutMs = 0;
};

// For a child process just forked (async-signal-safe): it is killed when the
// thread that started it ends (the starting program's death, crash included),
// and ends at once when parent, the process that started it, is already gone.
void EndWithParentProcess(qint64 parent);

// Starts the program; null when it could not be started.
std::unique_ptr<TProcessHandle> StartProcess(const TProcessStart& start);
// Starts the program and waits for its end: the exit code, ProcessNotStarted or ProcessCrashed.
int RunProcess(const TProcessStart& start);
// Starts the program without keeping any hold on it; false when it could not be started.
bool StartDetachedProcess(const TProcessStart& start);
