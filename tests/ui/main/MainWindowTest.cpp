// The main window without frames in play: Space and the game clock, the key
// preview's gates, the pane timers, the court wallpapers and fonts of the
// images folder, and the game file named on the command line.

#include "MainWindowFixture.h"

#include "model/CNConsts.h"
#include "model/CNViews.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"

#include <QCursor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QThread>
#include <QToolButton>

#include <functional>

namespace {

constexpr quint32 ScanSpace = 65;

QStringList EventTypes(const TCNGame* game) {
    QStringList types;
    for (int i = 0; i < game->EventsCount(); ++i)
        types << game->GetEvents(i)->IdTipo();
    return types;
}

// A scoreboard whose refresh fails: every clock tick raises.
class TFailingScoreboard : public QObject, public ICNScoreboardView {
public:
    int Calls = 0;
    void Assign(TCNGame*) override {
        ++Calls;
        throw Exception("The scoreboard is gone");
    }
};

TEST_F(MainWindowTest, SpaceWithoutAGameGoesToTheFocusedControl) {
    auto* edit = new TEdit(Form->panlTop);
    edit->show();
    edit->setFocus();
    ASSERT_EQ(Form->focusWidget(), edit);
    Press(Form.get(), Qt::Key_Space, ScanSpace);
    EXPECT_EQ(edit->text(), " ");

    // With a game, Space is the clock's and the control does not see it.
    Form->SetPartita(NewGame(true), QString());
    edit->setFocus();
    EXPECT_TRUE(Press(Form.get(), Qt::Key_Space, ScanSpace));
    EXPECT_EQ(edit->text(), " ");
    EXPECT_TRUE(Form->PartitaCorrente()->Timer_active());
}

TEST_F(MainWindowTest, SpaceStartsAnUnstartedGameAtTheFirstTickAndStopsItAgain) {
    Form->SetPartita(NewGame(true), QString());
    TCNGame* game = Form->PartitaCorrente();
    Form->MostraPartita(game->Team(), game->Opponents());
    ASSERT_EQ(game->StatusEnum(), spDaSvolgere);
    const int events = game->EventsCount();

    EXPECT_TRUE(Press(Form.get(), Qt::Key_Space, ScanSpace));
    // The clock's start is recorded at once; the game runs from the first tick.
    EXPECT_TRUE(game->Timer_active());
    EXPECT_EQ(EventTypes(game).mid(events), QStringList({"TIMER_PARTITA"}));
    EXPECT_EQ(game->StatusEnum(), spDaSvolgere);
    const TDateTime before = game->GetCurrentQuarter()->Timer();
    Form->TimerTimer();
    EXPECT_EQ(game->StatusEnum(), spInCorso);
    EXPECT_EQ(Round((before - game->GetCurrentQuarter()->Timer()) * 86400.0), 1);

    // A held Space toggles nothing; the next press stops the clock, and ticks then do nothing.
    EXPECT_TRUE(Press(Form.get(), Qt::Key_Space, ScanSpace, Qt::NoModifier, true));
    EXPECT_TRUE(game->Timer_active());
    EXPECT_TRUE(Press(Form.get(), Qt::Key_Space, ScanSpace));
    EXPECT_FALSE(game->Timer_active());
    const TDateTime stopped = game->GetCurrentQuarter()->Timer();
    Form->TimerTimer();
    EXPECT_EQ(game->GetCurrentQuarter()->Timer(), stopped);
}

// Space leaves the clock off when it cannot start; without a line-up it
// says so, as a click on the scoreboard's clock does.
TEST_F(MainWindowTest, SpaceLeavesTheClockOffWhenItCannotStartAndSaysWhyWithoutALineUp) {
    const struct {
        const char* Name;
        std::function<void(TCNGame*)> Prepare;
        bool Told;
    } cases[] = {
        {"six on court", [](TCNGame* g) { g->Team()->GetPlayers(5)->SetStatusEnum(sgInCampo); },
         true},
        {"four on court", [](TCNGame* g) { g->Team()->GetPlayers(0)->SetStatusEnum(sgInBench); },
         true},
        {"the game ended", [](TCNGame* g) { g->SetStatusEnum(spTerminata); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        auto game = NewGame(true);
        c.Prepare(game.get());
        Form->SetPartita(std::move(game), QString());
        const int events = Form->PartitaCorrente()->EventsCount();
        const std::size_t asked = Dialogs().Messages().size();
        if (c.Told)
            Dialogs().PressButton(mbOK);
        EXPECT_TRUE(Press(Form.get(), Qt::Key_Space, ScanSpace));
        EXPECT_FALSE(Form->PartitaCorrente()->Timer_active());
        EXPECT_EQ(Form->PartitaCorrente()->EventsCount(), events);
        ASSERT_EQ(Dialogs().Messages().size() - asked, c.Told ? 1u : 0u);
        if (c.Told) {
            const TMessageDialogRequest& told = Dialogs().Messages().back();
            EXPECT_EQ(told.Text, "You cannot change timer if not all of players are on court");
            EXPECT_EQ(told.DlgType, mtInformation);
            EXPECT_EQ(told.HelpContext, 1210);
        }
    }
}

TEST_F(MainWindowTest, KeysAreDiscardedWhileTheSettingsPaneIsOpenAndIgnoredInADialogOverTheWindow) {
    Form->SetPartita(NewGame(true), QString());
    TCNGame* game = Form->PartitaCorrente();

    Form->svSettings->SetUseAnimation(false);
    Form->svSettings->SetOpened(true);
    EXPECT_TRUE(Press(Form.get(), Qt::Key_Space, ScanSpace));
    EXPECT_FALSE(game->Timer_active());
    Form->svSettings->SetOpened(false);

    // A key typed in another window (a dialog over the main one) is not the main window's.
    TForm dialog(Form.get());
    auto* edit = new TEdit(&dialog);
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    edit->setFocus();
    Press(&dialog, Qt::Key_Space, ScanSpace);
    EXPECT_FALSE(game->Timer_active());
    EXPECT_EQ(edit->text(), " ");

    // In the window itself it is.
    dialog.hide();
    QApplication::setActiveWindow(Form.get());
    EXPECT_TRUE(Press(Form.get(), Qt::Key_Space, ScanSpace));
    EXPECT_TRUE(game->Timer_active());
}

TEST_F(MainWindowTest, ATickThatFailsStopsTheClockAndReportsOnce) {
    Form->SetPartita(NewGame(true), QString());
    TCNGame* game = Form->PartitaCorrente();
    game->SetTimer_active(true);
    ASSERT_TRUE(game->Timer_active());
    TFailingScoreboard board;
    game->SetFrameTabellone(&board);

    for (int i = 0; i < 3; ++i)
        Form->TimerTimer();
    EXPECT_FALSE(game->Timer_active());
    EXPECT_EQ(Errors(), QStringList({"The scoreboard is gone"}));
    EXPECT_EQ(board.Calls, 1);
    game->SetFrameTabellone(nullptr);
}

TEST_F(MainWindowTest, TheGameClockTimerRunsEverySecondFromTheStart) {
    EXPECT_TRUE(Form->Timer->Enabled());
    EXPECT_EQ(Form->Timer->Interval(), 1000);
    EXPECT_FALSE(Form->MenuTimer->Enabled());
    EXPECT_FALSE(Form->SettingsTimer->Enabled());
    // Without a game, a tick does nothing.
    Form->TimerTimer();
}

TEST_F(MainWindowTest, PaneTimersCloseTheOpenPanesOnceTheMouseIsBackOnTheCourt) {
    for (TSplitView* pane : {Form->SVMenu, Form->svSettings})
        pane->SetUseAnimation(false);
    Form->SVMenu->SetOpened(true);
    Form->svSettings->SetOpened(true);

    // Without a game, the mouse on the court does not close anything.
    MouseOver(Form->imBackgroundLeft);
    EXPECT_FALSE(Form->MenuTimer->Enabled());

    Form->SetPartita(NewGame(true), QString());
    MouseOver(Form->imBackgroundLeft);
    EXPECT_TRUE(Form->MenuTimer->Enabled());
    EXPECT_TRUE(Form->SettingsTimer->Enabled());
    // The mouse in the settings pane keeps it open.
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(Form->svSettings, &enter);
    EXPECT_FALSE(Form->SettingsTimer->Enabled());

    Form->MenuTimer->OnTimer()(Form->MenuTimer);
    EXPECT_FALSE(Form->SVMenu->Opened());
    Form->SettingsTimerTimer();
    EXPECT_FALSE(Form->svSettings->Opened());

    // The menu button stops its timer; a frame becoming active starts both.
    Form->btMenu->click();
    EXPECT_FALSE(Form->MenuTimer->Enabled());
    Form->TryToCloseMenu();
    EXPECT_TRUE(Form->MenuTimer->Enabled());
    EXPECT_TRUE(Form->SettingsTimer->Enabled());
}

TEST_F(MainWindowTest, PointerMovingOnTheCourtDoesNotPutOffTheClosingOfAPane) {
    for (TSplitView* pane : {Form->SVMenu, Form->svSettings})
        pane->SetUseAnimation(false);
    Form->SetPartita(NewGame(true), QString());
    Form->SVMenu->SetOpened(true);
    Form->svSettings->SetOpened(true);
    QCursor::setPos(Form->imBackgroundLeft->mapToGlobal(QPoint(5, 5)));

    MouseOver(Form->imBackgroundLeft);
    ASSERT_TRUE(Form->MenuTimer->Enabled());
    // No event is processed meanwhile, so no tick comes between the moves.
    QThread::msleep(30);
    const int menuLeft = Form->MenuTimer->RemainingTime();
    const int settingsLeft = Form->SettingsTimer->RemainingTime();
    MouseOver(Form->imBackgroundLeft);
    Form->TryToCloseMenu();
    EXPECT_LE(Form->MenuTimer->RemainingTime(), menuLeft);
    EXPECT_LE(Form->SettingsTimer->RemainingTime(), settingsLeft);
}

TEST_F(MainWindowTest, APaneTimerDoesNotCloseThePaneThePointerIsOver) {
    for (TSplitView* pane : {Form->SVMenu, Form->svSettings})
        pane->SetUseAnimation(false);
    Form->SetPartita(NewGame(true), QString());
    Form->show();
    Form->SVMenu->SetOpened(true);
    Form->svSettings->SetOpened(true);
    Form->TryToCloseMenu();

    QCursor::setPos(Form->SVMenu->mapToGlobal(Form->SVMenu->rect().center()));
    Form->MenuTimerTimer();
    EXPECT_TRUE(Form->SVMenu->Opened());
    QCursor::setPos(Form->svSettings->mapToGlobal(Form->svSettings->rect().center()));
    Form->SettingsTimerTimer();
    EXPECT_TRUE(Form->svSettings->Opened());
    QCursor::setPos(Form->imBackgroundLeft->mapToGlobal(Form->imBackgroundLeft->rect().center()));
    Form->MenuTimerTimer();
    Form->SettingsTimerTimer();
    EXPECT_FALSE(Form->SVMenu->Opened());
    EXPECT_FALSE(Form->svSettings->Opened());
}

// LoadBackground: the team's picture beside the game file, else the desktop
// images folder's, else none.
TEST_F(MainWindowTest, BackgroundsFallBackFromTheTeamsPictureToTheDesktopFolderToNone) {
    QTemporaryDir games;
    const QString gameFile = games.filePath("game.cngame");
    QImage own(40, 30, QImage::Format_RGB32);
    own.fill(Qt::red);
    ASSERT_TRUE(own.save(games.filePath("home.png")));
    Form->SetPartita(NewGame(true), gameFile);
    TCNTeam* team = Form->PartitaCorrente()->Team();
    const QSize desktop = QImage(StagePath("Images/EUR/imBackgroundLeft.bmp")).size();
    ASSERT_FALSE(desktop.isEmpty());

    const struct {
        const char* Case;
        const char* Background; // nullptr: no team
        const char* FileName;
        QSize Expected; // null: cleared
    } cases[] = {
        {"the team's own", "home.png", "", QSize(40, 30)},
        {"missing: the default", "away.png", "", desktop},
        {"no team: the default", nullptr, "", desktop},
        {"outside the game's folder: the default", "../home.png", "", desktop},
        {"no default either", "away.png", "missing.bmp", QSize(0, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Case);
        if (c.Background)
            team->SetBackground(c.Background);
        Form->LoadBackground(Form->imBackgroundLeft, c.Background ? team : nullptr, c.FileName);
        if (c.Expected.isNull()) {
            EXPECT_TRUE(Form->imBackgroundLeft->Picture().isNull());
        } else {
            EXPECT_EQ(Form->imBackgroundLeft->Picture().size(), c.Expected);
        }
    }
}

TEST_F(MainWindowTest, AFontMissingFromTheImagesFolderIsNamedInTheError) {
    EXPECT_NO_THROW(TfmMain::LoadFontResource("5x7-dot-matrix.ttf"));
    try {
        TfmMain::LoadFontResource("Nowhere.ttf");
        FAIL() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(),
                  Format(FONT_NOT_FOUND(), {GetCNConfig()->ImagesPathDelim() + "Nowhere.ttf"}));
        EXPECT_TRUE(e.Message().startsWith("Font file \"")) << e.Message().toStdString();
    }
}

TEST_F(MainWindowTest, TheCommandLineGameOpensWithTheOwnTeamAtTheLeft) {
    // Not a game file, or no argument: nothing.
    Form->OpenCommandLineGame({});
    Form->OpenCommandLineGame({FixturePath("model/fixture.xml")});
    EXPECT_EQ(Form->PartitaCorrente(), nullptr);

    // The extension in any case.
    QTemporaryDir dir;
    const QString upper = dir.filePath("FIXTURE.CNGAME");
    ASSERT_TRUE(QFile::copy(FixturePath("model/fixture.cngame"), upper));
    Form->OpenCommandLineGame({upper});
    ASSERT_NE(Form->PartitaCorrente(), nullptr);
    EXPECT_EQ(Form->NomeFile(), upper);
    EXPECT_EQ(GetCNConfig()->NomeFile, upper);
    EXPECT_EQ(Form->SquadraLeft(), Form->PartitaCorrente()->Team());
    EXPECT_TRUE(Form->PartitaCorrente()->DoubleTeam());
    EXPECT_EQ(Form->SquadraRight(), Form->PartitaCorrente()->Opponents());
    EXPECT_TRUE(Dialogs().Messages().empty());
}

TEST_F(MainWindowTest, ACommandLineGameThatDoesNotLoadLeavesAnEmptyCourtAndSaysWhy) {
    OpenFixture();
    ASSERT_NE(Form->PartitaCorrente(), nullptr);
    QTemporaryDir dir;
    const QString broken = dir.filePath("broken.cngame");
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<TCNGame><Id>X</Id");
    file.close();

    // The error goes to the application's handler, which shows it.
    try {
        Form->OpenCommandLineGame({broken});
        ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
        EXPECT_TRUE(e.Message().contains("broken.cngame")) << e.Message().toStdString();
    }
    EXPECT_EQ(Form->PartitaCorrente(), nullptr);
    EXPECT_EQ(Form->NomeFile(), "");
    EXPECT_EQ(Form->paLeft->width(), Form->paClient->width() / 2 - 1);
}

// With no game the courts name what they will hold, at the start, after a
// close and after a game that did not load; never a caption without its team.
TEST_F(MainWindowTest, AnEmptyCourtKeepsItsCaptions) {
    const auto captions = [this] {
        return QStringList{Form->stGiocInCampoLeft->Caption(), Form->stGiocInCampoRight->Caption(),
                           Form->stBenchLeft->Caption(), Form->stBenchRight->Caption()};
    };
    const QStringList start = {"On court", "Substitutes", "Substitutes", "Substitutes"};
    EXPECT_EQ(captions(), start);

    OpenFixture();
    ASSERT_NE(Form->PartitaCorrente(), nullptr);
    EXPECT_NE(Form->stGiocInCampoLeft->Caption(), "On court");
    Form->acChiudi->Execute();
    ASSERT_EQ(Form->PartitaCorrente(), nullptr);
    EXPECT_EQ(captions(), start) << "after a close";

    OpenFixture();
    QTemporaryDir dir;
    const QString broken = dir.filePath("broken.cngame");
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<TCNGame><Id>X</Id");
    file.close();
    EXPECT_THROW(Form->OpenCommandLineGame({broken}), Exception);
    EXPECT_EQ(captions(), start) << "after a game that did not load";
}

} // namespace
