// Speed of scoring on the player frame: a left click on a counter (press and
// release on the box) recorded through the event agent, the model refreshing
// the frame with its mini map, and the frame painted at once. The player is
// one of the benchmarks' game, with his share of its map shots on the mini map.

#include "BenchmarkGame.h"

#include "model/MScoring.h"
#include "platform/ui/StdCtrls.h"
#include "ui/court/FPlayer.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QMouseEvent>

#include <memory>

namespace {

void SendMouse(QWidget* box, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons held) {
    const QPointF at(box->width() / 2.0, box->height() / 2.0);
    QMouseEvent event(type, at, box->mapToGlobal(at), button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(box, &event);
}

void BM_LeftClickOnACounterToTheRepaintedFrame(benchmark::State& state) {
    TInstantRef<TCNGame> game = BuildBenchmarkGame();
    game->SetStatusEnum(spInCorso);
    TCNPlayer* player = game->Team()->GetPlayers(0);
    player->SetStatusEnum(sgInCampo);
    QWidget owner;
    TfmPlayer* frame = TfmPlayer::CreateForPlayer(&owner, &owner, player, true);
    player->SetFrameInCampo(frame);
    frame->UpdateGUI();
    player->RefreshCourtFrame(AllRefreshModes());
    owner.resize(frame->size());
    owner.show();
    QCoreApplication::processEvents();
    if (frame->ReadOnly()) {
        state.SkipWithError("the frame is read-only");
        return;
    }
    TStaticText* steals = frame->Box(QStringLiteral("OK_ST"));
    const int before = player->Counter(scOK_ST);
    for (auto _ : state) {
        SendMouse(steals, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton);
        SendMouse(steals, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton);
        frame->repaint();
    }
    if (player->Counter(scOK_ST) != before + int(state.iterations()))
        state.SkipWithError("a click was not recorded");
    state.counters["map shots"] = player->ShootingMap()->TiriCount();
    game = {};
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
BENCHMARK(BM_LeftClickOnACounterToTheRepaintedFrame)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

} // namespace
