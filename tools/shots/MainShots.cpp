// The main window: the empty court, the fixture game on two teams and on one
// team, and the fixture game with its clock running; the game opened from its
// file, the recent-games menu, the menu pane over a running game, and the
// settings pane on its list and on each of its pages; a long team name and a
// sixth substitute at 1366 and 1600 pixels wide.

#include "Shots.h"

#include "model/MScoring.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/WinXCtrls.h"
#include "ui/court/FTabellone.h"
#include "ui/main/FMainModern.h"

#include "controls/QVXMenus.h"
#include "platform/ui/Menus.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

const QString FixtureGame = QStringLiteral(COURTNOTE_FIXTURES_DIR "/model/fixture.cngame");

// A fresh copy of the fixture game for each window that opens one, in a folder
// kept until the shots end. The open game's lock and auto-save copy (written
// every few seconds, so on a busy machine during a shot) stay beside the copy:
// beside the fixture, they would be written into the sources, and the next
// window opening it would stop at the question whether to recover the copy.
QString FixtureCopy(const QString& name) {
    static const QTemporaryDir folder;
    static int copies = 0;
    const QString dir = folder.filePath(QString::number(++copies));
    const QString fileName = QDir(dir).filePath(name);
    if (!folder.isValid() || !QDir().mkpath(dir) || !QFile::copy(FixtureGame, fileName))
        throw Exception(QStringLiteral("cannot copy ") + FixtureGame);
    return fileName;
}

std::unique_ptr<QWidget> MainWindow(bool withGame, bool doubleTeam, bool clockRunning) {
    auto form = CreateForm<TfmMain>();
    // Sized for the shot: the window maximises itself when it is created.
    form->setWindowState(Qt::WindowNoState);
    form->resize(1366, 768);
    if (withGame) {
        form->OpenCommandLineGame({FixtureCopy(QStringLiteral("fixture.cngame"))});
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

// The fixture game copied under a user's name and opened from there, as the
// open action loads it (the user's settings and history left alone).
std::unique_ptr<QWidget> GameFromFile() {
    auto form = CreateForm<TfmMain>();
    // Sized for the shot: the window maximises itself when it is created.
    form->setWindowState(Qt::WindowNoState);
    form->resize(1366, 768);
    form->CaricaPartita(FixtureCopy(QStringLiteral("Lions - Tigers.cngame")));
    form->MostraPartita(form->PartitaCorrente()->Team(), form->PartitaCorrente()->Opponents());
    form->Timer->SetEnabled(false);
    return form;
}

// The fixture game with a sixth player of the own team sent on: the court box
// has a scroll bar to reach his frame, and Start is greyed out.
std::unique_ptr<QWidget> SixOnCourt() {
    auto form = MainWindow(true, true, false);
    auto* main = static_cast<TfmMain*>(form.get());
    TCNGame* game = main->PartitaCorrente();
    TCNTeam* team = game ? game->Team() : nullptr;
    for (int i = 0; team && i < team->PlayersCount(); ++i)
        if (team->GetPlayers(i)->StatusEnum() == sgInBench) {
            team->GetPlayers(i)->SetStatusEnum(sgInCampo);
            break;
        }
    if (auto* board = game ? qobject_cast<TfmTabellone*>(game->FrameTabellone()) : nullptr)
        board->UpdateActions();
    return form;
}

// A team name as long as the editor takes (98 characters).
const QString LongTeamName = QStringLiteral("Associazione Sportiva Dilettantistica Pallacanestro "
                                            "Giovanile della Valle del Fiume Azzurro Eagles");

// The fixture game at a laptop's or a desktop's width, its own team under a
// long name with a sixth substitute on its bench: the captions show the name's
// start, the bench rows stand beside the bench's scroll bar.
std::unique_ptr<QWidget> LongNameSixSubstitutes(int width, bool doubleTeam) {
    auto form = MainWindow(true, doubleTeam, false);
    auto* main = static_cast<TfmMain*>(form.get());
    main->resize(width, width > 1366 ? 900 : 768);
    TCNGame* game = main->PartitaCorrente();
    if (!game)
        return form;
    TCNTeam* team = game->Team();
    team->SetDescription(LongTeamName);
    auto sixth = CreateCNObject<TCNPlayer>();
    sixth->SetPlayerSurname(QStringLiteral("Sixth"));
    sixth->SetNumber(99);
    sixth->SetStatusEnum(sgInBench);
    team->AddPlayer(sixth.get());
    sixth.release();
    main->MostraPartita(team, doubleTeam ? game->Opponents() : nullptr);
    main->RefreshTabellone();
    return form;
}

// The recent-games menu of a window, photographed on its own; the window goes with it.
std::unique_ptr<QWidget> RecentGames() {
    auto form = CreateForm<TfmMain>();
    TQVXPopupMenu* menu = form->pmRecent;
    menu->SetHistoryfiles({QStringLiteral("/home/scout/Courtnote/Lions - Tigers.cngame"),
                           QStringLiteral("/home/scout/Courtnote/Final 2026.cngame"),
                           QStringLiteral("/home/scout/Courtnote/Samples/Lions.cngame")});
    menu->setParent(nullptr, menu->windowFlags());
    form.release()->setParent(menu, Qt::Window);
    menu->adjustSize();
    return std::unique_ptr<QWidget>(menu);
}

// The menu pane open over the fixture game with its clock running: only the
// entries a running game allows are enabled.
std::unique_ptr<QWidget> MenuPaneClockRunning() {
    auto form = MainWindow(true, true, true);
    auto* main = static_cast<TfmMain*>(form.get());
    main->SVMenu->SetUseAnimation(false);
    main->acMenu->Execute();
    main->UpdateActions();
    return form;
}

// The settings pane on its list, or on one of its pages (the action showing it).
std::unique_ptr<QWidget> SettingsPane(TAction* TfmMain::*page) {
    auto form = MainWindow(true, true, false);
    auto* main = static_cast<TfmMain*>(form.get());
    main->svSettings->SetUseAnimation(false);
    main->acSettings->Execute();
    if (page)
        (main->*page)->Execute();
    main->UpdateActions();
    return form;
}

} // namespace

std::vector<TShot> MainShots() {
    return {
        {"main-empty", [] { return MainWindow(false, false, false); }},
        {"main-double-team", [] { return MainWindow(true, true, false); }},
        {"main-single-team", [] { return MainWindow(true, false, false); }},
        {"main-clock-running", [] { return MainWindow(true, true, true); }},
        {"main-game-from-file", GameFromFile},
        {"main-six-on-court", SixOnCourt},
        {"main-long-name-six-substitutes-1366", [] { return LongNameSixSubstitutes(1366, true); }},
        {"main-long-name-six-substitutes-1600", [] { return LongNameSixSubstitutes(1600, true); }},
        {"main-long-name-single-team-1366", [] { return LongNameSixSubstitutes(1366, false); }},
        {"main-long-name-single-team-1600", [] { return LongNameSixSubstitutes(1600, false); }},
        {"main-recent-games", RecentGames},
        {"main-menu-pane-clock-running", MenuPaneClockRunning},
        {"main-settings", [] { return SettingsPane(nullptr); }},
        {"main-settings-font", [] { return SettingsPane(&TfmMain::acFont); }},
        {"main-settings-language", [] { return SettingsPane(&TfmMain::acLanguage); }},
        {"main-settings-colors", [] { return SettingsPane(&TfmMain::acColors); }},
        {"main-settings-shooting-map", [] { return SettingsPane(&TfmMain::acShootingMap); }},
    };
}
