// The cost of confining the XSL-FO formatter, side by side: a start of a
// formatter that does nothing ("true"), as the real runner starts it, plain,
// in a network namespace of its own (unshare), and in the sandbox (bwrap)
// with its folder and a run folder. The formatter's own start (a JVM) takes
// about a quarter of a second beside these.

#include "platform/os/Process.h"
#include "platform/os/Sandbox.h"
#include "reports/QVFopReport.h"

#include <benchmark/benchmark.h>

#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

enum TConfinement { cfPlain, cfNoNetwork, cfSandbox };

void BM_FormatterStart(benchmark::State& state, TConfinement confinement) {
    const QString program = QStandardPaths::findExecutable(QStringLiteral("true"));
    QTemporaryDir runFolder;
    TProcessStart start;
    start.Output = TProcessOutput::Discard;
    start.EndWithParent = true;
    start.TimeoutMs = 60000;
    switch (confinement) {
    case cfPlain:
        start.Program = program;
        break;
    case cfNoNetwork:
        start.Program = QStandardPaths::findExecutable(QStringLiteral("unshare"));
        start.Arguments = NoNetworkArguments() << program;
        break;
    case cfSandbox: {
        if (SandboxLauncher().isEmpty()) {
            state.SkipWithError(qPrintable(SandboxUnavailableReason()));
            return;
        }
        TSandbox sandbox;
        sandbox.ReadOnly << QStringLiteral("/usr/bin");
        sandbox.Writable << runFolder.path();
        sandbox.WorkingFolder = QStringLiteral("/usr/bin");
        start.Program = SandboxLauncher();
        start.Arguments = SandboxArguments(sandbox, program, {});
        break;
    }
    }
    if (RunProcess(start) != 0) {
        state.SkipWithError("this machine cannot start it so");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(RunProcess(start));
}
BENCHMARK_CAPTURE(BM_FormatterStart, plain, cfPlain)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_FormatterStart, no_network, cfNoNetwork)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_FormatterStart, sandbox, cfSandbox)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
