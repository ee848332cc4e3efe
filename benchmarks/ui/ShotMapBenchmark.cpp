// Speed of the shot-map dialog on the benchmarks' game: from the shot agent's
// question to the recording dialog's first paint (a scout waits on it after
// every field goal; aim: under 50 ms), and a team map's switch to another
// quarter tab, painted (aim: under 30 ms).

#include "BenchmarkGame.h"

#include "controls/QVXComCtrls.h"
#include "model/CNConfig.h"
#include "platform/gui/Dialogs.h"
#include "platform/os/Folders.h"
#include "ui/court/FMappaTiro.h"

#include <benchmark/benchmark.h>

#include <QSettings>
#include <QTemporaryDir>

#include <memory>

namespace {

// Answers the dialog's modal run at once, after painting the form once.
class TPaintOnce : public TDialogService {
public:
    std::optional<QString> FileDialog(const TFileDialogRequest&) override { return {}; }
    std::optional<TColor> ColorDialog(const TColorDialogRequest&) override { return {}; }
    std::optional<QFont> FontDialog(const TFontDialogRequest&) override { return {}; }
    bool PrintDialog(const TPrintDialogRequest&) override { return false; }
    TModalResult MessageDialog(const TMessageDialogRequest&) override { return mrCancel; }
    TModalResult RunForm(const TRunFormRequest& request) override {
        benchmark::DoNotOptimize(request.Form->grab());
        return mrCancel;
    }
};

// The staged images and a user's settings of its own, for the life of a benchmark.
class TShotMapSetting {
public:
    TShotMapSetting() : FGame(BuildBenchmarkGame()) {
        SetProgramFolder(QStringLiteral(COURTNOTE_STAGE_DIR "/bin"));
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, FUser.path());
        FreeCNSettings();
        FPrevious = SetDialogService(std::make_unique<TPaintOnce>());
    }
    ~TShotMapSetting() {
        SetDialogService(std::move(FPrevious));
        FreeCNSettings();
    }
    TCNGame* Game() const { return FGame.get(); }

private:
    QTemporaryDir FUser;
    TInstantRef<TCNGame> FGame;
    std::unique_ptr<TDialogService> FPrevious;
};

// The player with the most shots of the own team.
TCNPlayer* BusiestPlayer(const TCNTeam* team) {
    TCNPlayer* busiest = team->GetPlayers(0);
    for (int i = 1; i < team->PlayersCount(); ++i)
        if (team->GetPlayers(i)->ShootingMap()->TiriCount() > busiest->ShootingMap()->TiriCount())
            busiest = team->GetPlayers(i);
    return busiest;
}

void BM_RecordingDialogToFirstPaint(benchmark::State& state) {
    const TShotMapSetting setting;
    TCNPlayer* player = BusiestPlayer(setting.Game()->Team());
    for (auto _ : state) {
        TInstantRef<TCNShoot> shot = CreateCNObject<TCNShoot>();
        shot->SetMade(true);
        shot->SetPointsNumber(2);
        const auto dialog = CreateForm<TfmMappaTiro>();
        dialog->SetPlayer(player);
        benchmark::DoNotOptimize(dialog->RilevaTiro(shot.get()));
    }
    state.SetLabel(QStringLiteral("%1 earlier shots drawn")
                       .arg(player->ShootingMap()->TiriCount())
                       .toStdString());
}
BENCHMARK(BM_RecordingDialogToFirstPaint)->Unit(benchmark::kMillisecond);

void BM_TeamMapTabSwitch(benchmark::State& state) {
    const TShotMapSetting setting;
    TCNTeam* team = setting.Game()->Team();
    const auto dialog = CreateForm<TfmMappaTiro>();
    dialog->SetTeam(team);
    dialog->MostraMappaSquadra();
    const int tabs = dialog->tcMappa->Tabs().size();
    int tab = 0;
    for (auto _ : state) {
        tab = tab % (tabs - 1) + 1;
        dialog->tcMappa->SetTabIndex(tab);
        benchmark::DoNotOptimize(dialog->MappaPanel->grab());
    }
    int shots = 0;
    for (int i = 0; i < team->PlayersCount(); ++i)
        shots += team->GetPlayers(i)->ShootingMap()->TiriCount();
    state.SetLabel(QStringLiteral("%1 shots of the team").arg(shots).toStdString());
}
BENCHMARK(BM_TeamMapTabSwitch)->Unit(benchmark::kMillisecond);

} // namespace
