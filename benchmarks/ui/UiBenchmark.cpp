// Speed of the widget base: building a form of the library's bound-label
// controls (each with its caption beside it), and one idle pass over the
// actions of a main window. Runs on the offscreen platform unless
// QT_QPA_PLATFORM says otherwise.

#include "controls/QVXComCtrls.h"
#include "controls/QVXCtrls.h"
#include "controls/QVXExtCtrls.h"
#include "controls/QVXMask.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/Application.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"

#include "ui/main/CNStartup.h"

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>

namespace {

// A data-entry form as the program's windows have them: 60 bound controls of
// the kinds a record's fields get, in four columns, each with its caption.
class TfmSixty : public TForm {
public:
    TfmSixty() {
        AddDesignName("fmSixty");
        SetBounds(0, 0, 900, 860);
        using TMake = std::function<QWidget*(TfmSixty*, int)>;
        static const TMake kinds[] = {
            [](TfmSixty* form, int i) {
                auto* edit = Place(new TQVXEdit(form), i);
                edit->SetText(QString::number(i));
                return edit;
            },
            [](TfmSixty* form, int i) {
                auto* combo = Place(new TQVXComboBox(form), i);
                combo->SetItems({"Home", "Away", "Neutral"});
                return combo;
            },
            [](TfmSixty* form, int i) {
                auto* mask = Place(new TQVXMaskEdit(form), i);
                mask->SetEditMask("!99/99/9999;1;_");
                return mask;
            },
            [](TfmSixty* form, int i) {
                auto* spin = Place(new TQVXSpinEdit(form), i);
                spin->SetValue(i);
                return spin;
            },
            [](TfmSixty* form, int i) { return Place(new TQVXColorBox(form), i); },
            [](TfmSixty* form, int i) {
                auto* list = Place(new TQVXListBox(form), i);
                list->SetTextDelimited("PG;SG;SF;PF;C");
                return list;
            },
        };
        for (int i = 0; i < 60; ++i)
            kinds[i % std::size(kinds)](this, i)->setObjectName(QString("edField%1").arg(i));
    }

private:
    template <class C> static C* Place(C* control, int i) {
        control->SetBoundCaption(QString("Field %1").arg(i));
        control->SetBounds(10 + (i % 4) * 220, 30 + (i / 4) * 54, 200, 21);
        return control;
    }
};

void BM_BuildFormOf60BoundControls(benchmark::State& state) {
    for (auto _ : state) {
        auto form = CreateForm<TfmSixty>();
        benchmark::DoNotOptimize(form.get());
    }
}
BENCHMARK(BM_BuildFormOf60BoundControls)->Unit(benchmark::kMillisecond);

void BM_BuildAndShowFormOf60BoundControls(benchmark::State& state) {
    for (auto _ : state) {
        auto form = CreateForm<TfmSixty>();
        form->show();
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_BuildAndShowFormOf60BoundControls)->Unit(benchmark::kMillisecond);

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
    StartCourtnote(); // the theme table, field classes and defaults, as the program starts
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
