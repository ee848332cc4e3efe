/*
 * Keeps each run, calls the test's hook, writes the chosen bytes to the last argument and returns
 * the chosen code.
 */
#include "support/FopRunnerTesting.h"

#include <QFile>

int TRecordingFopRunner::Run(const TFopRun& run) {
    Runs.push_back(run);
    if (OnRun)
        OnRun(run);
    if (WriteOutput && !run.Arguments.isEmpty()) {
        QFile output(run.Arguments.last());
        if (output.open(QIODevice::WriteOnly))
            output.write(OutputContent);
    }
    return ExitCode;
}
