// Speed of the theme selector, offscreen: built with every style's preview
// and painted (target under 300 ms), under the plain look (painted
// thumbnails) and under another style (live miniature forms).

#include "platform/ui/Styles.h"
#include "ui/analysis/FVCLThemeSelector.h"

#include <benchmark/benchmark.h>

namespace {

void BM_ThemeSelectorBuiltAndPainted(benchmark::State& state, const char* activeStyle) {
    const QString previous = TStyleManager::ActiveStyleName();
    TStyleManager::SetStyle(QString::fromLatin1(activeStyle));
    for (auto _ : state) {
        auto form = TVCLThemeSelectorForm::CreatePreview(nullptr, 4, 3, true);
        form->show();
        benchmark::DoNotOptimize(form->grab());
    }
    TStyleManager::SetStyle(previous);
}
BENCHMARK_CAPTURE(BM_ThemeSelectorBuiltAndPainted, thumbnails, "Windows")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ThemeSelectorBuiltAndPainted, live_forms, "Windows10 BlackPearl")
    ->Unit(benchmark::kMillisecond);

} // namespace
