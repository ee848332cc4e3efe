// Speed of the widget base: building a form of controls that carry a caption
// label beside them, and one idle pass over the actions of a main window.
// Runs on the offscreen platform unless QT_QPA_PLATFORM says otherwise.

#include "platform/ui/ActnList.h"
#include "platform/ui/Application.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

class TfmSixty : public TForm {
public:
    TfmSixty() {
        AddDesignName("fmSixty");
        SetBounds(0, 0, 900, 700);
        for (int i = 0; i < 60; ++i) {
            auto* edit = new TLabeledEdit(this);
            edit->setObjectName(QString("edField%1").arg(i));
            edit->EditLabel()->SetCaption(QString("Field %1").arg(i));
            edit->SetBounds(10 + (i % 4) * 220, 30 + (i / 4) * 44, 200, 21);
            edit->SetText(QString::number(i));
        }
    }
};

void BM_BuildFormOf60LabelledControls(benchmark::State& state) {
    for (auto _ : state) {
        auto form = CreateForm<TfmSixty>();
        benchmark::DoNotOptimize(form.get());
    }
}
BENCHMARK(BM_BuildFormOf60LabelledControls)->Unit(benchmark::kMillisecond);

void BM_BuildAndShowFormOf60LabelledControls(benchmark::State& state) {
    for (auto _ : state) {
        auto form = CreateForm<TfmSixty>();
        form->show();
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_BuildAndShowFormOf60LabelledControls)->Unit(benchmark::kMillisecond);

// 150 actions as a main window has them: one shared update handler setting
// Enabled from the program's state, a third of them bound to buttons.
void BM_IdlePassOver150Actions(benchmark::State& state) {
    TForm form;
    form.SetBounds(0, 0, 800, 600);
    TActionList list(&form);
    bool gameOpen = false;
    list.OnUpdate = [&](TBasicAction* action, bool& handled) {
        auto* a = static_cast<TAction*>(action);
        a->SetEnabled(a->Tag() % 2 == 0 || gameOpen);
        handled = true;
    };
    for (int i = 0; i < 150; ++i) {
        auto* action = new TAction(&form);
        action->SetCaption(QString("Action %1").arg(i));
        action->SetTag(i);
        list.AddAction(action);
        if (i % 3 == 0) {
            auto* button = new TButton(&form);
            button->SetBounds((i % 10) * 70, (i / 10) * 30, 64, 25);
            button->SetAction(action);
        }
    }
    form.show();
    QCoreApplication::processEvents();
    const bool flip = state.range(0) != 0;
    for (auto _ : state) {
        if (flip)
            gameOpen = !gameOpen; // every other action changes state
        benchmark::DoNotOptimize(TIdlePump::Instance().RunPass());
    }
    state.SetLabel(flip ? "half the actions change" : "nothing changes");
}
BENCHMARK(BM_IdlePassOver150Actions)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
