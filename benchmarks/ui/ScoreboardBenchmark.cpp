// Speed of the scoreboard on the benchmarks' game: a click on a counting box
// through the model to the repainted scoreboard (painting forced). A scout
// clicks these boxes during play; aim: under 2 ms, as for the player frame.

#include "BenchmarkGame.h"

#include "model/CNEventi.h"
#include "platform/gui/Dialogs.h"
#include "platform/ui/StdCtrls.h"
#include "ui/court/FTabellone.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMouseEvent>

#include <memory>

namespace {

// Answers every question at once (a refused clock correction's information).
class TAnswerAtOnce : public TDialogService {
public:
    std::optional<QString> FileDialog(const TFileDialogRequest&) override { return {}; }
    std::optional<TColor> ColorDialog(const TColorDialogRequest&) override { return {}; }
    std::optional<QFont> FontDialog(const TFontDialogRequest&) override { return {}; }
    bool PrintDialog(const TPrintDialogRequest&) override { return false; }
    TModalResult MessageDialog(const TMessageDialogRequest&) override { return mrOk; }
    TModalResult RunForm(const TRunFormRequest&) override { return mrCancel; }
};

void Send(QWidget* box, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons buttons) {
    const QPointF at = box->rect().center();
    QMouseEvent event(type, at, box->mapToGlobal(at), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(box, &event);
}

// The benchmarks' game on a shown scoreboard, single- or double-team.
class TBoardSetting {
public:
    explicit TBoardSetting(bool doubleTeam) : FGame(BuildBenchmarkGame()) {
        FPrevious = SetDialogService(std::make_unique<TAnswerAtOnce>());
        FGame->SetDoubleTeam(doubleTeam);
        FBoard = TfmTabellone::CreateForPartita(&FHost, FGame.get());
        FGame->SetFrameTabellone(FBoard);
        FBoard->UpdateGUI();
        FBoard->ScaleForPPI(96);
        FHost.resize(FBoard->size());
        FHost.show();
        QApplication::processEvents();
    }
    ~TBoardSetting() {
        FGame->SetFrameTabellone(nullptr);
        SetDialogService(std::move(FPrevious));
    }
    TCNGame* Game() const { return FGame.get(); }
    TfmTabellone* Board() const { return FBoard; }

private:
    TInstantRef<TCNGame> FGame;
    QWidget FHost;
    TfmTabellone* FBoard = nullptr;
    std::unique_ptr<TDialogService> FPrevious;
};

// A click on the opponents' points of a single-team game: +1 through the
// opponents' points setter, the quarter and the scoreboard's refresh.
void BM_OpponentsPointClickToRepaintedScoreboard(benchmark::State& state) {
    const TBoardSetting setting(false);
    QWidget* box = setting.Board()->stOpponentsPoints;
    for (auto _ : state) {
        Send(box, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton);
        Send(box, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton);
        setting.Board()->repaint();
    }
    state.SetLabel(std::to_string(setting.Game()->EventsCount()) + " events in the game");
}
BENCHMARK(BM_OpponentsPointClickToRepaintedScoreboard)->Unit(benchmark::kMicrosecond);

// A click and a right press and release on the clock (a second off, a second
// back) of the double-team game with five on court each, each repainted.
void BM_ClockCorrectionsToRepaintedScoreboard(benchmark::State& state) {
    const TBoardSetting setting(true);
    TCNGame* game = setting.Game();
    for (TCNTeam* team : {game->Team(), game->Opponents()})
        for (int i = 0; i < 5; ++i)
            CreaEventoPlayerCambiaStatus(team->GetPlayers(i), sgInCampo, game->GetCurrentQuarter());
    if (!game->PlayersSchierati())
        state.SkipWithError("the line-up is not complete");
    QWidget* box = setting.Board()->stTimer;
    for (auto _ : state) {
        Send(box, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton);
        Send(box, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton);
        setting.Board()->repaint();
        Send(box, QEvent::MouseButtonPress, Qt::RightButton, Qt::RightButton);
        Send(box, QEvent::MouseButtonRelease, Qt::RightButton, Qt::NoButton);
        setting.Board()->repaint();
    }
}
BENCHMARK(BM_ClockCorrectionsToRepaintedScoreboard)->Unit(benchmark::kMicrosecond);

} // namespace
