#pragma once

// A recording stand-in for the XSL-FO formatter: every run is kept as it was
// asked for (program, arguments, folder, whether the output is shown), the
// output file (the last argument) is written or not, and the exit code is the
// one the test chose. A check may run inside the run, while the component
// waits for it.

#include "reports/QVFopReport.h"

#include <QByteArray>

#include <functional>
#include <vector>

class TRecordingFopRunner : public IFopRunner {
public:
    int Run(const TFopRun& run) override;

    std::vector<TFopRun> Runs;
    int ExitCode = 0;
    bool WriteOutput = true;
    QByteArray OutputContent = QByteArrayLiteral("%PDF-1.4 fake\n");
    std::function<void(const TFopRun&)> OnRun;
};
