// Speed of the main window's settings on the benchmarks' game (2 x 12
// players on the court): a style applied and the window repainted in it
// (under 300 ms), and the colours of the settings pane applied to every
// frame, bench row and scoreboard and repainted (under 50 ms).

#include "BenchmarkGame.h"

#include "model/CNConfig.h"
#include "platform/os/Folders.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/ExtCtrls.h"
#include "ui/main/CNStartup.h"
#include "ui/main/FMainModern.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QSettings>
#include <QTemporaryDir>

namespace {

// The window on the staged program tree with the benchmark game shown; the
// settings it writes go to a folder of their own.
std::unique_ptr<TfmMain> WindowWithGame(QTemporaryDir& settings) {
    StartCourtnote();
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
    SetProgramFolder(QStringLiteral(COURTNOTE_STAGE_DIR "/bin"));
    FreeCNSettings();
    auto form = CreateForm<TfmMain>();
    form->setWindowState(Qt::WindowNoState);
    form->resize(1366, 768);
    form->show();
    form->Timer->SetEnabled(false);
    form->SetPartita(BuildBenchmarkGame(), QString());
    form->MostraPartita(form->PartitaCorrente()->Team(), form->PartitaCorrente()->Opponents());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return form;
}

void BM_ApplyStyleRepainted(benchmark::State& state) {
    QTemporaryDir settings;
    auto form = WindowWithGame(settings);
    const QString styles[] = {QStringLiteral("Windows10"), QStringLiteral("Windows10 BlackPearl")};
    int next = 0;
    for (auto _ : state) {
        state.PauseTiming();
        GetCNRegistry()->SetStyleName(styles[next]);
        next = 1 - next;
        state.ResumeTiming();
        form->ApplyStyle();
        form->repaint();
    }
}
BENCHMARK(BM_ApplyStyleRepainted)->Unit(benchmark::kMillisecond);

void BM_ColorsApplied(benchmark::State& state) {
    QTemporaryDir settings;
    auto form = WindowWithGame(settings);
    form->acColors->Execute();
    const int frames = int(form->findChildren<QWidget*>().size());
    state.counters["widgets"] = frames;
    TCNRegistry* registry = GetCNRegistry();
    const TColor made = registry->OKColor();
    for (auto _ : state) {
        state.PauseTiming();
        // The page shows the stored colours; the stored one then changes, so
        // that Apply has a colour to write back.
        form->LoadColorSettings();
        registry->SetOKColor(made ^ 0x00FFFF);
        form->UpdateActions();
        state.ResumeTiming();
        form->acApplyColor->Execute();
        form->repaint();
    }
}
BENCHMARK(BM_ColorsApplied)->Unit(benchmark::kMillisecond);

} // namespace
