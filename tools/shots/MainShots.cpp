// The main window: the empty court, the fixture game on two teams and on one
// team, and the fixture game with its clock running.

#include "Shots.h"

#include "model/MScoring.h"
#include "platform/ui/ExtCtrls.h"
#include "ui/FMainModern.h"
#include "ui/court/FTabellone.h"

namespace {

const QString FixtureGame = QStringLiteral(COURTNOTE_FIXTURES_DIR "/model/fixture.cngame");

std::unique_ptr<QWidget> MainWindow(bool withGame, bool doubleTeam, bool clockRunning) {
    auto form = CreateForm<TfmMain>();
    form->resize(1366, 768);
    if (withGame) {
        form->OpenCommandLineGame({FixtureGame});
        TCNGame* game = form->PartitaCorrente();
        if (game && !doubleTeam) {
            game->SetDoubleTeam(false);
            form->MostraPartita(game->Team(), nullptr);
        }
        if (game && clockRunning) {
            // The fixture game has ended: back to its last quarter, running.
            game->SetStatusEnum(spInCorso);
            SetTimerActiveRaw(game, true);
            if (auto* board = qobject_cast<TfmTabellone*>(game->FrameTabellone()))
                board->UpdateActions();
        }
        // The shot is taken before the first tick: the clock stands still.
        form->Timer->SetEnabled(false);
        if (game)
            form->RefreshTabellone();
    }
    return form;
}

} // namespace

std::vector<TShot> MainShots() {
    return {
        {"main-empty", [] { return MainWindow(false, false, false); }},
        {"main-double-team", [] { return MainWindow(true, true, false); }},
        {"main-single-team", [] { return MainWindow(true, false, false); }},
        {"main-clock-running", [] { return MainWindow(true, true, true); }},
    };
}
