#include "support/ProcessTesting.h"

#include "platform/os/Process.h"

#include <memory>

qint64 EndedPid() {
    TProcessStart start;
    start.Program = QStringLiteral("true");
    std::unique_ptr<TProcessHandle> process = StartProcess(start);
    if (!process)
        return 0;
    const qint64 pid = process->ProcessId();
    process->WaitForExit();
    return pid;
}
