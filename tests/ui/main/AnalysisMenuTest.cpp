// The Game menu's events history and analysis: the open game shown modally,
// with the game's folder and the team chosen, the auto-save held meanwhile.

#include "GameFilesFixture.h"

#include "controls/FQVSelectOption.h"
#include "controls/QVDbChart.h"
#include "platform/db/DBClient.h"
#include "platform/ui/Menus.h"
#include "ui/analysis/FAnalisi.h"
#include "ui/analysis/FCronologiaPartita.h"

namespace {

// The history form must get the open game, that game's folder with a trailing '/', and the team
// being shown, while the auto-save thread is suspended for as long as the form is up.
TEST_F(GameFilesTest, EventsHistoryShowsTheOpenGameWithTheAutoSaveHeld) {
    OpenGame();
    EXPECT_EQ(Form->acCronologia->Category(), "Game");

    // The save thread is started so there is a thread to watch. Its suspended state is recorded
    // before the action and must be the same after it.
    Form->StartSaveThread();
    TCNTimedThread* thread = Form->SaveThread();
    ASSERT_NE(thread, nullptr);
    const bool before = thread->Suspended();
    // Queues the answer mrCancel for the form with this name. The callback checks the form while
    // it is shown, and AllAnswered afterwards confirms the form was really opened.
    Dialogs().RunForm("fmCronologiaPartita", mrCancel, [&](QWidget* widget) {
        auto* form = qobject_cast<TfmCronologiaPartita*>(widget);
        ASSERT_NE(form, nullptr);
        EXPECT_TRUE(thread->Suspended());
        EXPECT_EQ(form->Partita(), Form->PartitaCorrente());
        EXPECT_EQ(form->PartitaPath, QFileInfo(GameFile).absolutePath() + "/");
        EXPECT_TRUE(form->windowState() & Qt::WindowMaximized);
        // The first update is run here by hand so that the events are loaded before the record
        // count is checked.
        form->FirstActionUpdate();
        EXPECT_GT(form->cdsEvents->RecordCount(), 0);
    });
    Run(Form->acCronologia);
    EXPECT_TRUE(Dialogs().AllAnswered());
    EXPECT_EQ(thread->Suspended(), before);
    Form->StopSaveThread();
    // Showing the history must not mark the game as changed.
    EXPECT_FALSE(Form->PartitaCorrente()->IsChanged());
}

} // namespace

namespace {

// In a game with two teams, the selection dialog lists both team descriptions. OK returns the
// chosen team and Cancel returns nullptr. In a game with one team, no dialog is shown and the own
// team is returned.
TEST_F(GameFilesTest, SelectTeamAsksOnlyInADoubleTeamGame) {
    OpenGame();
    TCNGame* game = Form->PartitaCorrente();
    ASSERT_TRUE(game->DoubleTeam());
    const struct {
        TModalResult Result;
        int Index;
        TCNTeam* Team;
    } cases[] = {
        {mrOk, 0, game->Team()},
        {mrOk, 1, game->Opponents()},
        {mrCancel, 1, nullptr},
    };
    // Each case queues exactly one answer, so AllAnswered proves that each call to SelectTeam
    // showed the dialog once.
    for (const auto& c : cases) {
        Dialogs().RunForm("fmSelectOption", c.Result, [&](QWidget* widget) {
            auto* select = qobject_cast<TfmSelectOption*>(widget);
            ASSERT_NE(select, nullptr);
            EXPECT_EQ(select->gb->Items(), QStringList({game->Team()->GetDescription(),
                                                        game->Opponents()->GetDescription()}));
            select->gb->SetItemIndex(c.Index);
        });
        EXPECT_EQ(Form->SelectTeam(), c.Team) << c.Index;
        EXPECT_TRUE(Dialogs().AllAnswered());
    }
    // No dialog is queued after this, so AllAnswered together with the own team as the result
    // shows that nothing was asked.
    game->SetDoubleTeam(false);
    EXPECT_EQ(Form->SelectTeam(), game->Team());
    EXPECT_TRUE(Dialogs().AllAnswered());
}

TEST_F(GameFilesTest, GameAnalysisShowsTheChosenTeam) {
    OpenGame();
    // Index 1 chooses the opponents, and the analysis form must then be built on them.
    Dialogs().RunForm("fmSelectOption", mrOk, [](QWidget* widget) {
        qobject_cast<TfmSelectOption*>(widget)->gb->SetItemIndex(1);
    });
    Dialogs().RunForm("fmAnalisi", mrCancel, [this](QWidget* widget) {
        auto* form = qobject_cast<TfmAnalisi*>(widget);
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->Team(), Form->PartitaCorrente()->Opponents());
        EXPECT_EQ(form->Partita(), Form->PartitaCorrente());
        EXPECT_TRUE(form->windowState() & Qt::WindowMaximized);
    });
    Run(Form->acAnalisi);
    EXPECT_TRUE(Dialogs().AllAnswered());
    // No team chosen: no charts.
    Dialogs().RunForm("fmSelectOption", mrCancel);
    Run(Form->acAnalisi);
    EXPECT_TRUE(Dialogs().AllAnswered());
}

} // namespace
