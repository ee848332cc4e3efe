/*
 * Tests TfmMappaTiro, the shot-map dialog, when it records a new shot's position, shows a player's
 * or a team's shots by period, and exports the map as a JPEG file. Recording tests install
 * TRealModalRun as the dialog service: it runs the real modal loop and posts the test's Drive
 * callback into it, so clicks and keys reach the dialog while RilevaTiro waits for its answer.
 * Viewing tests use scripted dialogs whose callback inspects the form during MostraMappaPlayer or
 * MostraMappaSquadra. Clicks are aimed at court positions in metres through MapPoint, which maps
 * the court's picture coordinates onto the picture as the panel draws it. Other tests check which
 * placement settings are read and written back and what the exported pictures hold.
 */
#include "ui/court/FMappaTiro.h"

#include "CourtFixture.h"
#include "CourtGeometry.h"

#include "controls/QVXButtons.h"
#include "controls/QVXComCtrls.h"
#include "model/CNConsts.h"
#include "model/CNEventiMappa.h"
#include "model/CNScoringLib.h"
#include "platform/rtl/Guards.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/ExtCtrls.h"
#include "ui/app/FBase.h"
#include "ui/court/FRiepilogoSquadra.h"

#include "support/DialogsTesting.h"
#include "support/MouseInput.h"
#include "support/TimeLimits.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFontInfo>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>

#include <cmath>
#include <functional>

namespace {

// Runs the dialog's modal loop for real (offscreen), with the user's actions
// posted into it by the test.
class TRealModalRun : public TScriptedDialogs {
public:
    // Run inside the modal loop, with the dialog being run; each test sets it before the dialog is
    // shown.
    std::function<void(TfmMappaTiro* dialog)> Drive;
    // Counts every dialog run by this service during one test; it is not reset between the passes
    // of a loop.
    int Runs = 0;

    TModalResult RunForm(const TRunFormRequest& request) override {
        ++Runs;
        // Only the shot-map dialog can be driven; any other form makes the run fail with a
        // scripted-dialog error.
        auto* dialog = qobject_cast<TfmMappaTiro*>(request.Form);
        if (!dialog)
            throw EScriptedDialogError("not the shot-map dialog");
        // A zero-delay timer fires once ExecModal's loop is running, so Drive acts on the dialog
        // as the user would.
        QTimer::singleShot(0, dialog, [this, dialog] { Drive(dialog); });
        // A run that goes wrong ends in the test's time, not the suite's.
        QTimer::singleShot(HangLimitMs(10000), dialog,
                           [dialog] { dialog->SetModalResult(mrAbort); });
        // The result is the dialog's own modal result, set by its keys, buttons or the timeout.
        return dialog->ExecModal();
    }
};

// The point of the dialog's map over a point of the court (metres, across
// from the left sideline and out from the endline).
QPoint MapPoint(const TfmMappaTiro& dialog, double across, double out) {
    using namespace CourtPictures;
    // The coordinates give the rectangle the picture is drawn in; the picture's natural size turns
    // court picture pixels into drawn pixels.
    const TCoordsInfo coords = dialog.MappaPanel->Coords();
    const QRect picture = coords.PictureRect();
    const QSize natural = dialog.MappaPanel->Picture().size();
    // Example: a court point 400 pixels into a picture drawn at half its natural width lands 200
    // pixels right of the drawn picture's left edge.
    return picture.topLeft() + QPoint(int(PictureX(across) * picture.width() / natural.width()),
                                      int(PictureY(out) * picture.height() / natural.height()));
}

// The first court type, whose sizes place the test shots.
const CourtPictures::TCourtType& Std() {
    return CourtPictures::CourtTypes[0];
}
// 2.0 m out from the basket: a two-point shot; 7.5 m: only three points.
QPoint TwoPointSpot(const TfmMappaTiro& dialog, double aside = 0) {
    // Centred across the court, 2 m out from the basket; aside moves the point sideways by that
    // many metres.
    return MapPoint(dialog, Std().Width / 2 + aside, Std().BasketFromEndline + 2.0);
}
QPoint ThreePointSpot(const TfmMappaTiro& dialog) {
    return MapPoint(dialog, Std().Width / 2, Std().BasketFromEndline + 7.5);
}

void PressKey(QWidget* widget, int key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    // The key press is sent straight to the widget, not posted, so it is handled before the call
    // returns.
    QApplication::sendEvent(widget, &press);
}

// A new 2-point shot, as the shot agent prepares it.
TInstantRef<TCNShoot> NewShot() {
    // The shot's coordinates start at (0, 0); the recording test relies on them staying so until a
    // valid click.
    TInstantRef<TCNShoot> shot = CreateCNObject<TCNShoot>();
    shot->SetIdTipo(IdTiroGenerico());
    shot->SetMade(true);
    shot->SetPointsNumber(2);
    return shot;
}

class MappaTiroTest : public CourtFixture {
protected:
    void SetUp() override {
        CourtFixture::SetUp();
        // The raw pointer stays valid while the service owns the object; the previous service is
        // kept and put back in TearDown.
        auto run = std::make_unique<TRealModalRun>();
        FRun = run.get();
        FPrevious = SetDialogService(std::move(run));
        // The game is made after the service is in place.
        MakeGame();
    }
    void TearDown() override {
        SetDialogService(std::move(FPrevious));
        CourtFixture::TearDown();
    }

    TRealModalRun* FRun = nullptr;
    std::unique_ptr<TDialogService> FPrevious;
};

// ---------------------------------------------------------------------------
// Recording

TEST_F(MappaTiroTest, WithoutDelayOkWaitsForAValidClickAndASecondClickMovesTheSymbol) {
    // An earlier shot by the same player, drawn in the dialog as a read-only symbol.
    AddShot(Player(0), false, 0, {3000, 3000});
    const auto dialog = CreateForm<TfmMappaTiro>();
    dialog->SetPlayer(Player(0));
    TInstantRef<TCNShoot> shot = NewShot();
    QPoint first, second;
    QRect firstBounds;
    FRun->Drive = [&](TfmMappaTiro* d) {
        EXPECT_TRUE(d->OKButton->isVisible());
        EXPECT_FALSE(d->StampaMappaButton->isVisible());
        EXPECT_TRUE(d->AiutoButton->isVisible());
        EXPECT_EQ(LinkedAction(d->ChiudiButton), d->AnnullaTiroAction);
        EXPECT_EQ(d->tcMappa->Tabs(), QStringList());
        // the player's earlier shot, read only
        ASSERT_EQ(d->MappaPanel->SymbolCount(), 1);
        EXPECT_TRUE(d->MappaPanel->Symbol(0)->ReadOnly());

        // Enter before any valid click confirms nothing
        EXPECT_FALSE(d->ConfermaTiroAction->Enabled());
        PressKey(d, Qt::Key_Return);
        EXPECT_EQ(d->ModalResult(), mrNone);
        // where a 2-point shot cannot be taken, and the room beside the court picture
        Click(d->MappaPanel, ThreePointSpot(*d));
        Click(d->MappaPanel, QPoint(2, d->MappaPanel->height() / 2));
        EXPECT_EQ(d->TiroImage(), nullptr);
        EXPECT_FALSE(d->ConfermaTiroAction->Enabled());
        EXPECT_EQ(shot->Coords(), QPoint(0, 0));

        Click(d->MappaPanel, TwoPointSpot(*d));
        ASSERT_NE(d->TiroImage(), nullptr);
        first = shot->Coords();
        firstBounds = d->TiroImage()->BoundsRect();
        EXPECT_FALSE(d->TiroImage()->ReadOnly());
        EXPECT_TRUE(d->ConfermaTiroAction->Enabled());
        // Focus moves to OK, unless the offscreen dialog is not the active window.
        EXPECT_TRUE(d->OKButton->hasFocus() || !d->isActiveWindow());
        EXPECT_EQ(d->ModalResult(), mrNone);

        TTiroImage* symbol = d->TiroImage();
        // A second valid click moves the same symbol: the count stays at the earlier shot plus
        // this one, and the bounds change.
        Click(d->MappaPanel, TwoPointSpot(*d, 1.0));
        EXPECT_EQ(d->TiroImage(), symbol);
        EXPECT_EQ(d->MappaPanel->SymbolCount(), 2);
        second = shot->Coords();
        EXPECT_NE(d->TiroImage()->BoundsRect(), firstBounds);
        PressKey(d, Qt::Key_Return);
    };
    EXPECT_TRUE(dialog->RilevaTiro(shot.get()));
    EXPECT_EQ(dialog->PictureFileName(), GetImagesPath() + "STD/Shooting_map_2.gif");
    // the stored position is the second click's, in the 0..10000 square
    EXPECT_NE(second, first);
    EXPECT_EQ(shot->Coords(), second);
    const TCoordsInfo fit(dialog->MappaPanel, &dialog->MappaPanel->Picture(),
                          TwoPointSpot(*dialog, 1.0));
    // The stored value is the second click's point normalised against the court rectangle; 1 m
    // right of centre gives an x above 5000.
    EXPECT_EQ(second, TCNShoot::RectToNormalized(fit.ClickPoint(), fit.MappaRect()));
    EXPECT_GT(second.x(), 5000);
    EXPECT_LT(second.x(), 10000);
}

TEST_F(MappaTiroTest, EscAfterAValidClickRecordsNothing) {
    const auto dialog = CreateForm<TfmMappaTiro>();
    dialog->SetPlayer(Player(0));
    TInstantRef<TCNShoot> shot = NewShot();
    FRun->Drive = [&](TfmMappaTiro* d) {
        Click(d->MappaPanel, TwoPointSpot(*d));
        EXPECT_TRUE(d->ConfermaTiroAction->Enabled());
        PressKey(d, Qt::Key_Escape);
    };
    // Esc after a valid click cancels: RilevaTiro returns false and the result is cancel.
    EXPECT_FALSE(dialog->RilevaTiro(shot.get()));
    EXPECT_EQ(dialog->ModalResult(), mrCancel);
}

TEST_F(MappaTiroTest, WithADelayTheDialogClosesByItselfAndIgnoresInputMeanwhile) {
    // With a delay set in the settings, the OK button is hidden and a valid click starts the
    // confirm timer.
    WriteSettings(300);
    const auto dialog = CreateForm<TfmMappaTiro>();
    dialog->SetPlayer(Player(0));
    TInstantRef<TCNShoot> shot = NewShot();
    QPoint placed;
    QElapsedTimer clock;
    FRun->Drive = [&](TfmMappaTiro* d) {
        EXPECT_FALSE(d->OKButton->isVisible());
        Click(d->MappaPanel, TwoPointSpot(*d));
        clock.start();
        placed = shot->Coords();
        EXPECT_TRUE(d->ConfirmTimer->Enabled());
        EXPECT_EQ(d->ConfirmTimer->Interval(), 300);
        // the delay runs: another click, Esc and Cancel change nothing
        Click(d->MappaPanel, TwoPointSpot(*d, 1.5));
        PressKey(d, Qt::Key_Escape);
        Click(d->ChiudiButton, QPoint(5, 5));
        EXPECT_EQ(shot->Coords(), placed);
        EXPECT_EQ(d->ModalResult(), mrNone);
    };
    EXPECT_TRUE(dialog->RilevaTiro(shot.get()));
    // At least 250 ms pass before the dialog closes with the 300 ms delay set, and the timer is
    // stopped afterwards.
    EXPECT_GE(clock.elapsed(), 250);
    EXPECT_EQ(shot->Coords(), placed);
    EXPECT_FALSE(dialog->ConfirmTimer->Enabled());
    // input reaches the program again
    QWidget other;
    bool clicked = false;
    QPushButton button(&other);
    QObject::connect(&button, &QPushButton::clicked, [&] { clicked = true; });
    Click(&button, QPoint(2, 2));
    EXPECT_TRUE(clicked);
}

// The key that records a shot is delivered to each application filter once,
// whatever the delay: the dialog made and run during that delivery installs no
// filter then (one installed would move the others on, and the main window's
// key preview would see the key again and record a second shot).
TEST_F(MappaTiroTest, TheKeyThatPlacesAShotReachesEachFilterOnce) {
    // Counts presses of the 3 key seen by an application filter and runs OnKey while the key is
    // being delivered.
    class TKeyCounter : public QObject {
    public:
        std::function<void()> OnKey;
        int Seen = 0;

    protected:
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::KeyPress &&
                static_cast<QKeyEvent*>(event)->key() == Qt::Key_3) {
                ++Seen;
                if (OnKey)
                    OnKey();
            }
            // The key is never consumed, so it goes on to the other filters and its target.
            return false;
        }
    };
    for (const int delay : {0, 100}) {
        SCOPED_TRACE(delay);
        WriteSettings(delay);
        TKeyCounter counter;
        TInstantRef<TCNShoot> shot = NewShot();
        // The dialog is made and run inside the filter, in the middle of the key's delivery.
        counter.OnKey = [&] {
            const auto dialog = CreateForm<TfmMappaTiro>();
            dialog->SetPlayer(Player(0));
            FRun->Drive = [&](TfmMappaTiro* d) {
                Click(d->MappaPanel, TwoPointSpot(*d));
                // Without a delay the shot must be confirmed by hand; with one the timer closes
                // the dialog.
                if (delay == 0)
                    d->ConfermaTiroAction->Execute();
            };
            EXPECT_TRUE(dialog->RilevaTiro(shot.get()));
        };
        // The counter filters the whole application only while the single key is sent.
        qApp->installEventFilter(&counter);
        QWidget target;
        PressKey(&target, Qt::Key_3);
        qApp->removeEventFilter(&counter);
        EXPECT_EQ(counter.Seen, 1);
        // Runs counts over both passes of this test, so it is 1 after the first and 2 after the
        // second.
        EXPECT_EQ(FRun->Runs, delay == 0 ? 1 : 2);
    }
}

TEST_F(MappaTiroTest, WithoutAPlayerNothingIsShown) {
    TScriptedDialogsScope dialogs;
    const auto dialog = CreateForm<TfmMappaTiro>();
    TInstantRef<TCNShoot> shot = NewShot();
    // Returns the exception's message, or "(no error)" when the call does not throw.
    const auto message = [](const std::function<void()>& call) {
        try {
            call();
        } catch (const Exception& e) {
            return e.Message();
        }
        return QStringLiteral("(no error)");
    };
    EXPECT_EQ(message([&] { dialog->RilevaTiro(shot.get()); }), UNASSIGNED_GIOCATORE());
    EXPECT_EQ(message([&] { dialog->MostraMappaPlayer(); }), UNASSIGNED_GIOCATORE());
    EXPECT_EQ(message([&] { dialog->MostraMappaSquadra(); }), UNASSIGNED_SQUADRA());
    // Without a player, saving names both missing player and missing team, joined by one space.
    EXPECT_EQ(message([&] { TfmMappaTiro::SaveShootingMapPlayer(nullptr, FRoot.path(), "x.jpg"); }),
              UNASSIGNED_GIOCATORE() + " " + UNASSIGNED_SQUADRA());
    // None of these calls reached a dialog run.
    EXPECT_TRUE(dialogs->FormsRun().empty());
}

TEST_F(MappaTiroTest, TheShotAgentAsksTheDialogInstalledAtStart) {
    // A shot locator factory must already be installed at start; the agent reaches the dialog
    // through it.
    ASSERT_TRUE(GetShotLocatorFactory());
    TScriptedDialogsScope dialogs;
    TCNPlayer* player = Player(0);
    // Builds a made 2-point event for the player in the first period and lets the agent create it,
    // which asks the shot map for the position.
    const auto shoot = [&] {
        TCNAgenteEventoPlayerMappaTiro agent;
        agent.Player = player;
        agent.TempoDiGioco = FGame->GetQuarters(0);
        agent.IdTipoEvento = "OK_T2";
        agent.Incremento = 1;
        agent.ASegno = true;
        agent.IdTipoTiro = IdTiroGenerico();
        agent.PointsNumber = 2;
        agent.CreaEvento();
    };
    dialogs->RunForm("fmMappaTiro", mrCancel);
    shoot();
    // A cancelled dialog stores no shot.
    EXPECT_EQ(player->ShootingMap()->TiriCount(), 0);
    QPoint stored;
    dialogs->RunForm("fmMappaTiro", mrOk, [&](QWidget* form) {
        auto* d = static_cast<TfmMappaTiro*>(form);
        // The scripted dialog is not shown, so it gets a size and a layout pass before the click
        // can hit the court picture.
        d->resize(794, 662);
        AlignControls(d);
        Click(d->MappaPanel, TwoPointSpot(*d));
        EXPECT_TRUE(d->ConfermaTiroAction->Enabled());
        stored = d->TiroImage()->Tiro()->Coords();
    });
    shoot();
    ASSERT_EQ(player->ShootingMap()->TiriCount(), 1);
    // The stored shot has the position the dialog's symbol held when confirmed.
    EXPECT_EQ(player->ShootingMap()->GetTiri(0)->Coords(), stored);
    EXPECT_NE(stored, QPoint(0, 0));
}

// ---------------------------------------------------------------------------
// Viewing

class MappaTiroViewTest : public CourtFixture {
protected:
    void SetUp() override {
        CourtFixture::SetUp();
        MakeGame();
        // player 0: one shot in each quarter and one in extra time; player 1: two in the third
        for (int q = 0; q < 5; ++q)
            AddShot(Player(0), q % 2 == 0, q, {1000 + 1500 * q, 4000});
        AddShot(Player(1), true, 2, {5000, 2000});
        AddShot(Player(1), false, 2, {5200, 2500});
    }
    // The shots drawn, by their Id of event.
    static QStringList Drawn(const TfmMappaTiro& d) {
        // The events of the drawn symbols, in drawing order, to compare with EventsOf.
        QStringList events;
        for (int i = 0; i < d.MappaPanel->SymbolCount(); ++i)
            events << d.MappaPanel->Symbol(i)->Tiro()->IdEvent();
        return events;
    }
    QStringList EventsOf(std::initializer_list<std::pair<int, int>> shots) const {
        // Pairs of (player index, shot index) turned into those shots' event Ids.
        QStringList events;
        for (const auto& [player, shot] : shots)
            events << Player(player)->ShootingMap()->GetTiri(shot)->IdEvent();
        return events;
    }
    TScriptedDialogsScope FDialogs;
};

TEST_F(MappaTiroViewTest, QuarterTabsFilterTheShots) {
    const auto dialog = CreateForm<TfmMappaTiro>();
    dialog->SetPlayer(Player(0));
    FDialogs->RunForm("fmMappaTiro", mrCancel, [&](QWidget*) {
        // Tabs are "All" followed by the description of each of the five periods.
        QStringList tabs{"All"};
        for (int q = 0; q < 5; ++q)
            tabs << FGame->GetQuarters(q)->Description();
        EXPECT_EQ(dialog->tcMappa->Tabs(), tabs);
        EXPECT_TRUE(dialog->ReadOnly());
        EXPECT_FALSE(dialog->OKButton->isVisibleTo(dialog.get()));
        EXPECT_TRUE(dialog->StampaMappaButton->isVisibleTo(dialog.get()));
        EXPECT_EQ(LinkedAction(dialog->ChiudiButton), dialog->ChiudiMappaAction);
        EXPECT_EQ(dialog->HelpContext(), 9300);
        // "All" holds the extra time too
        EXPECT_EQ(Drawn(*dialog), EventsOf({{0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 4}}));
        // Tab 5 is the fifth period only; tab 2 is the second period, index 1.
        dialog->tcMappa->SetTabIndex(5);
        EXPECT_EQ(Drawn(*dialog), EventsOf({{0, 4}}));
        dialog->tcMappa->SetTabIndex(2);
        EXPECT_EQ(Drawn(*dialog), EventsOf({{0, 1}}));
        for (int i = 0; i < dialog->MappaPanel->SymbolCount(); ++i)
            EXPECT_TRUE(dialog->MappaPanel->Symbol(i)->ReadOnly());
    });
    dialog->MostraMappaPlayer();
    EXPECT_TRUE(FDialogs->AllAnswered());
    EXPECT_EQ(dialog->PictureFileName(), GetImagesPath() + "STD/Shooting_map.gif");
}

// The team summary keeps its designed size on a dialog scaled for a laptop's
// 1366 pixels: its texts keep theirs too, not the dialog's shrunken ones.
TEST_F(MappaTiroViewTest, TeamSummaryTextsKeepTheirSizeOnALaptop) {
    // Builds a team dialog under a scale source for the given screen width and returns the
    // summary's size and the Description text's pixel size. The previous source is restored on
    // return.
    const auto headerText = [this](int screenWidth) {
        TMonitorScaleSource previous = SetMonitorScaleSource(
            [screenWidth](QWidget*, double& dpi, double& widthFactor, double& ratio) {
                dpi = 1;
                widthFactor = ratio = screenWidth / 1920.0;
            });
        const TScopeExit back([&previous] { SetMonitorScaleSource(std::move(previous)); });
        const auto dialog = CreateForm<TfmMappaTiro>();
        dialog->SetTeam(FGame->Team());
        const TfmRiepilogoSquadra* header = dialog->FrameSquadra();
        const QWidget* name = header->findChild<QWidget*>("Description");
        return std::make_pair(header->size(), QFontInfo(name->font()).pixelSize());
    };
    const auto [desktopSize, desktopText] = headerText(1920);
    // The 1366-pixel laptop must give the same size and text size as the 1920-pixel desktop.
    const auto [laptopSize, laptopText] = headerText(1366);
    EXPECT_EQ(laptopSize, desktopSize);
    EXPECT_EQ(laptopText, desktopText);
}

TEST_F(MappaTiroViewTest, ATeamMapShowsEveryPlayersShotsUnderTheTeamSummary) {
    FGame->SetShootingMapType("PRO");
    const auto dialog = CreateForm<TfmMappaTiro>();
    dialog->SetTeam(FGame->Team());
    ASSERT_NE(dialog->FrameSquadra(), nullptr);
    // A team map's header is the team summary, placed in the player panel.
    EXPECT_EQ(dialog->HeaderFrame(), dialog->FrameSquadra());
    EXPECT_EQ(dialog->FrameSquadra()->parentWidget(), dialog->PlayerPanel);
    FDialogs->RunForm("fmMappaTiro", mrCancel, [&](QWidget*) {
        EXPECT_EQ(dialog->HelpContext(), 9310);
        EXPECT_EQ(Drawn(*dialog),
                  EventsOf({{0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 4}, {1, 0}, {1, 1}}));
        // Tab 3, the third period, holds player 0's third shot and both of player 1's.
        dialog->tcMappa->SetTabIndex(3);
        EXPECT_EQ(Drawn(*dialog), EventsOf({{0, 2}, {1, 0}, {1, 1}}));
    });
    dialog->MostraMappaSquadra();
    EXPECT_EQ(dialog->PictureFileName(), GetImagesPath() + "PRO/Shooting_map.gif");
    // a team then a player: one header at a time
    dialog->SetPlayer(Player(0));
    EXPECT_EQ(dialog->FrameSquadra(), nullptr);
    EXPECT_EQ(dialog->PlayerPanel->findChildren<TfmRiepilogoSquadra*>().size(), 0);
}

TEST_F(MappaTiroViewTest, AnUnknownMapTypeGetsTheStandardCourt) {
    // A map type that names no known court falls back to the standard court's picture.
    FGame->SetShootingMapType("../");
    const auto dialog = CreateForm<TfmMappaTiro>();
    dialog->SetPlayer(Player(0));
    FDialogs->RunForm("fmMappaTiro", mrCancel);
    dialog->MostraMappaPlayer();
    EXPECT_EQ(dialog->PictureFileName(), GetImagesPath() + "STD/Shooting_map.gif");
}

TEST_F(MappaTiroViewTest, DifferentColoursToggleTheSettingAndTheSymbolFiles) {
    const auto dialog = CreateForm<TfmMappaTiro>();
    dialog->SetPlayer(Player(0));
    FDialogs->RunForm("fmMappaTiro", mrCancel, [&](QWidget*) {
        EXPECT_EQ(dialog->MappaPanel->Symbol(2)->FileName(), GetImagesPath() + "ok_ro.svg");
        // The action flips the stored setting and reloads the symbol files. With different colours
        // the files come from a subfolder, and symbols 2 and 4 use different ones.
        dialog->ChangeColorAction->Execute();
        EXPECT_TRUE(GetCNRegistry()->MappaTiro_ColoriDiversi());
        EXPECT_EQ(dialog->MappaPanel->Symbol(2)->FileName(), GetImagesPath() + "3T/ok_ro.svg");
        EXPECT_EQ(dialog->MappaPanel->Symbol(4)->FileName(), GetImagesPath() + "S/ok_ro.svg");
        dialog->ChangeColorAction->Execute();
        EXPECT_FALSE(GetCNRegistry()->MappaTiro_ColoriDiversi());
        EXPECT_EQ(dialog->MappaPanel->Symbol(4)->FileName(), GetImagesPath() + "ok_ro.svg");
    });
    dialog->MostraMappaPlayer();
}

TEST_F(MappaTiroViewTest, PrintingGivesTheButtonsBackWhateverTheAnswer) {
    const auto dialog = CreateForm<TfmMappaTiro>();
    dialog->SetPlayer(Player(0));
    FDialogs->RunForm("fmMappaTiro", mrCancel, [&](QWidget*) {
        // One print is confirmed and the next cancelled; after each the bottom panel with the
        // buttons is visible again.
        FDialogs->ConfirmPrint();
        FDialogs->CancelPrint();
        dialog->StampaMappaAction->Execute();
        EXPECT_TRUE(dialog->BottomPanel->Visible());
        // The confirmed print produced PDF data.
        EXPECT_TRUE(FDialogs->PrintedPdf().startsWith("%PDF"));
        dialog->StampaMappaAction->Execute();
        EXPECT_TRUE(dialog->BottomPanel->Visible());
    });
    dialog->MostraMappaPlayer();
    EXPECT_EQ(FDialogs->PrintDialogs().size(), 2u);
}

TEST_F(MappaTiroViewTest, SymbolSizeFollowsThePercentage) {
    const auto dialog = CreateForm<TfmMappaTiro>();
    dialog->SetPlayer(Player(0));
    FDialogs->RunForm("fmMappaTiro", mrCancel, [&](QWidget*) {
        dialog->resize(800, 700);
        AlignControls(dialog.get());
        // After a size and a layout pass the symbols are recomputed so their bounds follow the
        // panel.
        dialog->MappaPanel->RecomputeSymbols();
        const int side = dialog->MappaPanel->Symbol(0)->BoundsRect().width();
        EXPECT_GT(side, 0);
        dialog->SetPercSizeTiro(dialog->PercSizeTiro() * 2);
        // Doubling the percentage doubles the symbol's side, within one pixel of rounding.
        EXPECT_NEAR(dialog->MappaPanel->Symbol(0)->BoundsRect().width(), 2 * side, 1);
    });
    dialog->MostraMappaPlayer();
}

// At the dialog's default size (the smallest it takes) the court picture shows
// whole between the header and the buttons, on monitors scaled down or up,
// and whole in the printed image (the dialog without its buttons).
TEST_F(MappaTiroViewTest, TheWholeCourtShowsAtTheDefaultSize) {
    // Scales of 1, 1280/1920 (down) and 1.33 (up), each for a player map and a team map.
    for (const double scale : {1.0, 1280.0 / 1920.0, 1.33}) {
        const TMonitorScaleSource previous =
            SetMonitorScaleSource([scale](QWidget*, double& dpi, double& width, double& ratio) {
                dpi = 1.0;
                width = ratio = scale;
            });
        // The scale source is put back at the end of each pass, also on a failed assertion.
        const TScopeExit restore([&] { SetMonitorScaleSource(previous); });
        for (const bool team : {false, true}) {
            SCOPED_TRACE(testing::Message() << (team ? "team" : "player") << " at " << scale);
            const auto dialog = CreateForm<TfmMappaTiro>();
            if (team)
                dialog->SetTeam(FGame->Team());
            else
                dialog->SetPlayer(Player(0));
            FDialogs->RunForm("fmMappaTiro", mrCancel, [&](QWidget*) {
                dialog->show();
                dialog->resize(800, 600);
                QCoreApplication::processEvents();
                for (const bool printed : {false, true}) {
                    // The printed image is the dialog without its bottom panel, so hiding the
                    // panel gives the printed layout.
                    dialog->BottomPanel->SetVisible(!printed);
                    AlignControls(dialog.get());
                    // The drawn picture rectangle is moved into the dialog's coordinates to
                    // compare it with the dialog's area.
                    const QRect picture = dialog->MappaPanel->Coords().PictureRect().translated(
                        dialog->MappaPanel->mapTo(dialog.get(), QPoint(0, 0)));
                    // On screen the picture must end above the buttons; in print it may reach the
                    // dialog's bottom.
                    const int bottom = printed ? dialog->height() : dialog->BottomPanel->y();
                    // At least 300 pixels high and whole inside the area.
                    EXPECT_GE(picture.height(), 300) << printed;
                    EXPECT_TRUE(QRect(0, 0, dialog->width(), bottom).contains(picture))
                        << printed << ": picture " << picture.y() << ".." << picture.bottom()
                        << " over " << bottom;
                }
                dialog->BottomPanel->SetVisible(true);
                dialog->hide();
            });
            if (team)
                dialog->MostraMappaSquadra();
            else
                dialog->MostraMappaPlayer();
        }
    }
}

// ---------------------------------------------------------------------------
// Window placement

TEST_F(MappaTiroTest, PlacementComesFromTheUsersSettingsAndGoesBackOnlyFromAShownDialog) {
    TCNRegistry* registry = GetCNRegistry();
    // The stored placement is applied when the dialog is created.
    registry->SetMappaTiro_Left(120);
    registry->SetMappaTiro_Top(40);
    registry->SetMappaTiro_Width(900);
    registry->SetMappaTiro_Height(700);
    {
        const auto dialog = CreateForm<TfmMappaTiro>();
        EXPECT_EQ(dialog->size(), QSize(900, 700));
        EXPECT_EQ(dialog->pos(), QPoint(120, 40));
        // A dialog that is never shown is resized but writes nothing back.
        dialog->resize(1000, 750);
    }
    // never shown: nothing stored
    EXPECT_EQ(registry->MappaTiro_Width(), 900);

    {
        const auto dialog = CreateForm<TfmMappaTiro>();
        dialog->SetTeam(FGame->Team());
        // The shown dialog is resized and closed from inside its modal run; its new size then goes
        // back to the settings.
        FRun->Drive = [&](TfmMappaTiro* d) {
            d->resize(1010, 760);
            d->ChiudiMappaAction->Execute();
        };
        dialog->MostraMappaSquadra();
        EXPECT_EQ(FRun->Runs, 1);
    }
    EXPECT_EQ(registry->MappaTiro_Width(), 1010);
    EXPECT_EQ(registry->MappaTiro_Height(), 760);
    // The dialog was closed at its set size, so full screen is stored off.
    EXPECT_FALSE(registry->MappaTiro_FullScreen());
}

// ---------------------------------------------------------------------------
// JPEG export

class MappaTiroExportTest : public MappaTiroViewTest {};

TEST_F(MappaTiroExportTest, ATeamPictureHoldsEveryPlayersSymbolsAndReplacesTheOldFile) {
    TCNRegistry* registry = GetCNRegistry();
    registry->SetMappaTiro_Left(11);
    registry->SetMappaTiro_Width(801);
    const QString folder = FRoot.filePath("out");
    ASSERT_TRUE(QDir().mkpath(folder));
    {
        // An older file with the same name must be replaced by the exported picture.
        QFile old(folder + "/team.jpg");
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("an older picture");
    }
    TfmMappaTiro::SaveShootingMapTeam(FGame->Team(), folder, "team.jpg");
    const QImage team(folder + "/team.jpg");
    ASSERT_FALSE(team.isNull());
    // The exported picture has a fixed width and a height within a small range.
    EXPECT_EQ(team.width(), 1058);
    EXPECT_GT(team.height(), 800);
    EXPECT_LE(team.height(), 866);
    // Only the exported file is left in the folder.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{"team.jpg"});

    // the same court without shots, to compare the symbols' places against
    TfmMappaTiro::SaveShootingMapTeam(FGame->Opponents(), folder, "empty.jpg");
    const QImage court(folder + "/empty.jpg");
    ASSERT_EQ(court.size(), team.size());

    QWidget container;
    container.resize(team.size());
    const QImage picture(GetImagesPath() + "STD/Shooting_map.gif");
    // Fits the standard court picture into a widget the size of the export, to find where each
    // stored shot lands.
    const TCoordsInfo fit(&container, &picture, QPoint(0, 0));
    int marked = 0, shots = 0;
    for (int p = 0; p < 2; ++p)
        for (int s = 0; s < Player(p)->ShootingMap()->TiriCount(); ++s) {
            ++shots;
            // Each normalised position is turned into a pixel of the court rectangle and moved by
            // that rectangle's offset.
            const QPoint at = TCNShoot::NormalizedToRect(
                                  Player(p)->ShootingMap()->GetTiri(s)->Coords(), fit.MappaRect()) +
                              QPoint(fit.MappaRectOffsetX(), fit.MappaRectOffsetY());
            const QColor a = team.pixelColor(at), b = court.pixelColor(at);
            // A pixel counts as marked when the red, green and blue differences from the bare
            // court add up to more than 60.
            marked += std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) +
                          std::abs(a.blue() - b.blue()) >
                      60;
        }
    // Every shot of both players is marked in the team picture.
    EXPECT_EQ(marked, shots);
    // the user's placement is not the export's
    EXPECT_EQ(registry->MappaTiro_Left(), 11);
    EXPECT_EQ(registry->MappaTiro_Width(), 801);
}

TEST_F(MappaTiroExportTest, APlayerPictureHoldsOnlyHisShots) {
    const QString folder = FRoot.path();
    TfmMappaTiro::SaveShootingMapPlayer(Player(1), folder, "p.jpg");
    TfmMappaTiro::SaveShootingMapTeam(FGame->Team(), folder, "t.jpg");
    const QImage player(folder + "/p.jpg"), team(folder + "/t.jpg");
    ASSERT_FALSE(player.isNull());
    ASSERT_EQ(player.size(), team.size());
    // Player 1 holds only two of the seven shots, so his picture differs from the team's at the
    // same size.
    EXPECT_NE(player, team);
}

TEST_F(MappaTiroExportTest, AFolderThatCannotBeWrittenRaisesNamingTheFile) {
    const QString target = FRoot.filePath("missing/folder/team.jpg");
    try {
        TfmMappaTiro::SaveShootingMapTeam(FGame->Team(), FRoot.filePath("missing/folder"),
                                          "team.jpg");
        FAIL() << "no error";
    } catch (const Exception& e) {
        // The error raised for a folder that does not exist names the full path of the file.
        EXPECT_TRUE(e.Message().contains(target)) << e.Message().toStdString();
    }
}

} // namespace
