#include "Shots.h"

#include "model/MScoring.h"
#include "ui/court/FTabellone.h"

#include <QVBoxLayout>

#include <functional>

namespace {

// A scoreboard on the fixture game, placed and scaled as the main window does;
// it keeps the game alive while it is shown.
class TScoreboardHost : public QWidget {
public:
    explicit TScoreboardHost(const std::function<void(TCNGame*)>& prepare) {
        QFont f(QStringLiteral("Verdana"));
        f.setPixelSize(11);
        setFont(f);
        FGame = CreateCNObject<TCNGame>();
        FGame->LoadFromFile(QStringLiteral(COURTNOTE_FIXTURES_DIR "/model/fixture.cngame"));
        prepare(FGame.get());
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        FBoard = TfmTabellone::CreateForPartita(this, FGame.get());
        layout->addWidget(FBoard);
        FGame->SetFrameTabellone(FBoard);
        FBoard->UpdateGUI();
        FBoard->ScaleForPPI(96);
        FGame->RefreshScoreboard();
        FBoard->UpdateActions();
        FBoard->setFixedSize(FBoard->size());
    }
    ~TScoreboardHost() override { FGame->SetFrameTabellone(nullptr); }

private:
    TInstantRef<TCNGame> FGame;
    TfmTabellone* FBoard = nullptr;
};

std::function<std::unique_ptr<QWidget>()> Make(std::function<void(TCNGame*)> prepare) {
    return [prepare] { return std::make_unique<TScoreboardHost>(prepare); };
}

void SingleTeam(TCNGame* game) {
    game->SetDoubleTeam(false);
}

// The last quarter in the bonus for one team, one foul short for the other.
void BonusFouls(TCNGame* game) {
    game->SetBonus_Fouls(5);
    TCNQuarter* quarter = game->GetCurrentQuarter();
    quarter->SetTeam_Fouls(4);
    quarter->SetOpponents_Fouls(3);
}

// The last quarter shown as the first extra time, with fouls beyond the bonus.
void ExtraTime(TCNGame* game) {
    TCNQuarter* quarter = game->GetCurrentQuarter();
    game->SetRegular_quarter_count(game->QuartersCount() - 1);
    quarter->SetExtratime(true);
    quarter->SetNumber(quarter->Number());
    quarter->SetTeam_Fouls(11);
    quarter->SetOpponents_Fouls(2);
}

} // namespace

std::vector<TShot> ScoreboardShots() {
    return {
        {QStringLiteral("scoreboard-double-team"), Make([](TCNGame*) {})},
        {QStringLiteral("scoreboard-single-team"), Make(SingleTeam)},
        {QStringLiteral("scoreboard-bonus-fouls"), Make(BonusFouls)},
        {QStringLiteral("scoreboard-bonus-fouls-single-team"), Make([](TCNGame* game) {
             SingleTeam(game);
             BonusFouls(game);
         })},
        {QStringLiteral("scoreboard-extra-time"), Make(ExtraTime)},
    };
}
