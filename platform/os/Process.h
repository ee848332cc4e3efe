#pragma once

// Starting other programs: always a program and a list of arguments handed to
// the program as they are, never a command line parsed by a shell.

#include <QString>
#include <QStringList>

#include <memory>

class QProcess;

// Results that no exit code can take (exit codes are 0 to 255).
constexpr int ProcessNotStarted = -1; // missing program, no right to run it, bad folder
constexpr int ProcessCrashed = -2;    // ended by a signal

// What the started program writes: shown on the program's own output, or dropped.
enum class TProcessOutput { Forward, Discard };

// A started program the caller may wait for. Closing (destroying) the handle
// does not stop the program: while it runs it is left to finish on its own.
class TProcessHandle {
public:
    explicit TProcessHandle(std::unique_ptr<QProcess> process);
    ~TProcessHandle();
    TProcessHandle(const TProcessHandle&) = delete;
    TProcessHandle& operator=(const TProcessHandle&) = delete;

    qint64 ProcessId() const;
    // Waits without a time limit; the exit code, or ProcessCrashed.
    int WaitForExit();
    // Waits at most timeoutMs; true when the program has ended (ExitCode then says how).
    bool WaitForExit(int timeoutMs);
    bool IsRunning() const;
    // The exit code of an ended program, or ProcessCrashed.
    int ExitCode() const;
    // Ends the program by its id (SIGKILL) and waits for its end.
    void Kill();

private:
    std::unique_ptr<QProcess> FProcess;
};

struct TProcessStart {
    QString Program;       // a path, or a name looked up in PATH
    QStringList Arguments; // passed one by one, untouched
    QString WorkingFolder; // empty: the current folder
    TProcessOutput Output = TProcessOutput::Forward;
    // The program is killed when the starting process dies, crash included
    // (a helper server that must not outlive the program).
    bool EndWithParent = false;
};

// Starts the program; null when it could not be started.
std::unique_ptr<TProcessHandle> StartProcess(const TProcessStart& start);
// Starts the program and waits for its end: the exit code, ProcessNotStarted or ProcessCrashed.
int RunProcess(const TProcessStart& start);
// Starts the program without keeping any hold on it; false when it could not be started.
bool StartDetachedProcess(const TProcessStart& start);
