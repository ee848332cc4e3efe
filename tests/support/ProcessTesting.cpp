/*
 * Starts helper programs for tests: EndedPid goes through the program's own process layer, RunTool
 * through QProcess.
 */
#include "support/ProcessTesting.h"

#include "platform/os/Process.h"
#include "support/TimeLimits.h"

#include <QProcess>
#include <gtest/gtest.h>

#include <memory>

qint64 EndedPid() {
    TProcessStart start;
    start.Program = QStringLiteral("true");
    // "true" is looked up on the search path and exits at once.
    std::unique_ptr<TProcessHandle> process = StartProcess(start);
    if (!process)
        return 0;
    const qint64 pid = process->ProcessId();
    process->WaitForExit();
    return pid;
}

QString RunTool(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    // A tool that does not finish within the scaled limit, does not exit normally, or exits
    // nonzero fails the test, yet whatever output it gave is still returned.
    const bool finished = p.waitForFinished(HangLimitMs(60000));
    EXPECT_TRUE(finished && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0)
        << program.toStdString() << " " << args.join(' ').toStdString() << ": "
        << p.readAllStandardError().toStdString();
    return QString::fromUtf8(p.readAllStandardOutput());
}
