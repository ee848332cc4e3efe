/*
 * Tests the bench row (TfmRiserva) together with the player's court frame (TfmPlayer) and the
 * TFrameStackBox boxes that stack such frames. The fixture points the user's settings at a
 * temporary folder and builds a game in progress with one player. It then makes both frames for
 * that player and links them to him, so his status decides which of the two shows. Each test
 * changes the status or the row, runs an action or the inactive-player dialog, and checks the
 * row's button, captions, layout or the court frame's parent and visibility. The last tests check
 * the ordering by jersey number and the positions inside the stacking boxes.
 */
#include "ui/court/FRiserva.h"

#include "controls/QVXCtrls.h"
#include "foundation/QVMultiLanguage.h"
#include "model/CNConfig.h"
#include "model/MScoring.h"
#include "platform/os/Folders.h"
#include "platform/rtl/Guards.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/Layout.h"
#include "platform/ui/StdCtrls.h"
#include "ui/app/FBase.h"
#include "ui/court/FPlayer.h"
#include "ui/court/FrameStack.h"

#include "support/DialogsTesting.h"
#include "support/GameBuilder.h"
#include "support/ProcessGuards.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QScrollBar>
#include <QSettings>
#include <QTemporaryDir>

namespace {

// Fixture shared by the bench and stacking tests: one player numbered 7, a court frame in courtBox
// and a bench row in benchBox, both registered on the player.
class BenchRowTest : public ::testing::Test {
protected:
    // The folders of the user's settings come back as they were.
    TSettingsPathGuard FSettingsPaths;
    // QSettings is pointed at the temporary folder before the cached settings are freed, so
    // settings read afterwards come from that folder.
    void SetUp() override {
        ASSERT_TRUE(user.isValid());
        SetProgramFolder(StagePath("bin"));
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, user.path());
        FreeCNSettings();
        SetTranslateLanguage(mlEnglish);
        game = CreateCNObject<TCNGame>();
        game->SetUseShootingMap(false);
        player = AddTestPlayer(game->Team(), "1", "Ann", "Bell", 7);
        game->SetStatusEnum(spInCorso);
        // The court frame is made before the row and the player only learns of both afterwards.
        // The two calls that follow then pick the shown frame from the player's status, which
        // starts on the bench.
        court = TfmPlayer::CreateForPlayer(&owner, &courtBox, player, false);
        bench = TfmRiserva::CreateForPlayer(&owner, player, &benchBox);
        player->SetFrameInCampo(court);
        player->SetFrameInBench(bench);
        player->RefreshFrames(AllRefreshModes());
        player->UpdateFramesVisibility();
    }
    // The game is released first, and the widgets it queued with deleteLater are deleted, before
    // the settings the game used are freed.
    void TearDown() override {
        game = {};
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        FreeCNSettings();
        SetProgramFolder(QString());
    }

    // Declared before owner, so the folder outlives every widget that might still read settings
    // from it.
    QTemporaryDir user;
    QWidget owner;
    // courtBox and benchBox are declared after owner, so they are destroyed before it and leave
    // its children instead of being deleted by it.
    QWidget courtBox{&owner};
    QWidget benchBox{&owner};
    TInstantRef<TCNGame> game;
    // Player, frame and row are plain pointers: the frame and row are created with owner as their
    // owner, and the player is added to the game's team.
    TCNPlayer* player = nullptr;
    TfmPlayer* court = nullptr;
    TfmRiserva* bench = nullptr;
};

TEST_F(BenchRowTest, TheStatusButtonFollowsTheStatus) {
    struct TCase {
        TStatusPlayer Status;
        const char* Action;
        const char* Icon;
    };
    // Each status binds the row's button to its own action with its own icon; the action's name
    // and icon name are compared with the expected ones.
    const TCase cases[] = {
        {sgInBench, "acEntra", "arrow-left-circle"},     {sgInCampo, "acInCampo", "chair-rolling"},
        {sgFuoriFouls, "acFuoriFouls", "basketball"},    {sgEspulso, "acEspulso", "alpha-e-box"},
        {sgInfortunato, "acInfortunio", "hospital-box"},
    };
    for (const TCase& c : cases) {
        player->SetStatusEnum(c.Status);
        // Assign is what re-reads the status into the button; setting the status alone is not
        // relied on here.
        bench->Assign(player);
        const TAction* action = LinkedAction(bench->btcmd);
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->objectName(), c.Action) << c.Status;
        EXPECT_EQ(action->ImageName(), c.Icon) << c.Status;
    }
    // The hint is read in English, the language chosen in SetUp.
    EXPECT_EQ(bench->acEntra->Hint(), "Play!");
    EXPECT_FALSE(bench->acInCampo->Enabled());
}

TEST_F(BenchRowTest, TheRowShowsNumberFoulsPointsAndDescription) {
    // Two personal fouls and one technical foul give 3 in the fouls box; one made three-pointer
    // gives 3 points.
    player->SetCounter(scKO_PF, 2);
    player->SetCounter(scKO_TF, 1);
    player->SetCounter(scOK_T3, 1);
    bench->Assign(player);
    EXPECT_EQ(bench->stMaglia->Caption(), "7");
    EXPECT_EQ(bench->stFouls->Caption(), "3");
    EXPECT_EQ(bench->stPts->Caption(), "3");
    // The name caption carries one leading space before the description.
    EXPECT_EQ(bench->stPlayer->Caption(), " " + player->GetDescription());
}

TEST_F(BenchRowTest, PlayPutsThePlayerOnCourt) {
    ASSERT_EQ(player->StatusEnum(), sgInBench);
    EXPECT_FALSE(court->Visible());
    EXPECT_TRUE(bench->Visible());
    // Running the play action changes the status and swaps the frames: the court frame shows and
    // the bench row hides.
    bench->acEntra->Execute();
    EXPECT_EQ(player->StatusEnum(), sgInCampo);
    EXPECT_TRUE(court->Visible());
    EXPECT_FALSE(bench->Visible());
}

TEST_F(BenchRowTest, SubstitutionInTheInactiveDialogBringsTheFouledOutPlayerBack) {
    // Fouls are added through the court frame until the count reaches the game's threshold, which
    // turns the player into fouled out.
    for (int i = 0; i < game->Fouls_for_expulsion(); ++i)
        court->CreaEventoIncProp("KO_PF", 1);
    ASSERT_EQ(player->StatusEnum(), sgFuoriFouls);
    ASSERT_EQ(LinkedAction(bench->btcmd), bench->acFuoriFouls);

    TScriptedDialogsScope dialogs;
    bool closedByTheFrame = false;
    // While the dialog runs, the court frame is lent to it, shown and read only. Its leave action
    // must close the dialog by itself, which the flag records.
    dialogs->RunForm("fmPlayerInactive", mrCancel, [&](QWidget* form) {
        auto* dialog = static_cast<TfmPlayerInactive*>(form);
        EXPECT_EQ(dialog->Caption(), "Player's situation: " + player->StatusStr());
        EXPECT_EQ(court->parentWidget(), dialog);
        EXPECT_TRUE(court->Visible());
        EXPECT_TRUE(court->ReadOnly());
        court->acEsce->Execute();
        closedByTheFrame = dialog->ModalResult() != mrNone;
    });
    bench->acFuoriFouls->Execute();
    EXPECT_TRUE(closedByTheFrame);
    EXPECT_EQ(player->StatusEnum(), sgInBench);
    // Bringing a fouled-out player back removes one personal foul, leaving him one short of the
    // threshold.
    EXPECT_EQ(player->Counter(scKO_PF), game->Fouls_for_expulsion() - 1);
    // After the dialog the frame is back in its own box, hidden, and the row's button is bound to
    // play again.
    EXPECT_EQ(court->parentWidget(), &courtBox);
    EXPECT_FALSE(court->Visible());
    EXPECT_EQ(LinkedAction(bench->btcmd), bench->acEntra);
}

// The row's own button opens the dialog and is bound to "Play!" while its
// click runs: it shows "Play!" afterwards, and a click on it then puts the
// player on court (it does not open the dialog again).
TEST_F(BenchRowTest, TheButtonClickedToBringAPlayerBackThenShowsPlay) {
    // The three inactive statuses, each brought back through the row's own button rather than
    // through its action.
    const TStatusPlayer statuses[] = {sgFuoriFouls, sgEspulso, sgInfortunato};
    for (const TStatusPlayer status : statuses) {
        SCOPED_TRACE(status);
        // A fouled-out status is set together with a matching foul count, so the player's state
        // agrees with the status.
        if (status == sgFuoriFouls)
            player->SetCounter(scKO_PF, game->Fouls_for_expulsion());
        player->SetStatusEnum(status);
        player->UpdateFramesVisibility();
        ASSERT_NE(LinkedAction(bench->btcmd), bench->acEntra);
        TScriptedDialogsScope dialogs;
        dialogs->RunForm("fmPlayerInactive", mrCancel, [&](QWidget*) { court->bbEsce->click(); });
        bench->btcmd->click();
        // Widgets the dialog queued for deletion are removed before the button's binding is read.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_EQ(player->StatusEnum(), sgInBench);
        EXPECT_EQ(LinkedAction(bench->btcmd), bench->acEntra);
        EXPECT_EQ(bench->btcmd->toolTip(), "Play!");
        // The icon is compared by cache key: the button must show the very icon of the play
        // action.
        EXPECT_EQ(bench->btcmd->icon().cacheKey(), bench->acEntra->icon().cacheKey());
        EXPECT_TRUE(bench->btcmd->isEnabled());

        // The second click must add exactly one event and open no dialog; FormsRun counts the
        // dialogs scripted in this scope.
        const int events = game->EventsCount();
        bench->btcmd->click();
        EXPECT_EQ(player->StatusEnum(), sgInCampo);
        EXPECT_EQ(game->EventsCount(), events + 1);
        EXPECT_EQ(dialogs->FormsRun().size(), 1u) << "no second dialog";
        // The player is put back on the bench so the next status starts from the same state.
        player->SetStatusEnum(sgInBench);
        player->UpdateFramesVisibility();
    }
}

// The dialog has no button: Esc leaves it, also from the frame's focused button.
TEST_F(BenchRowTest, EscLeavesTheInactiveDialog) {
    player->SetStatusEnum(sgInfortunato);
    player->UpdateFramesVisibility();
    TScriptedDialogsScope dialogs;
    // The same dialog scope serves both runs: once Esc goes to the dialog itself, once to the
    // court frame's focused leave button.
    for (const bool fromTheFrame : {false, true}) {
        SCOPED_TRACE(fromTheFrame);
        TModalResult result = mrNone;
        dialogs->RunForm("fmPlayerInactive", mrNone, [&](QWidget* form) {
            auto* dialog = static_cast<TfmPlayerInactive*>(form);
            // Esc with Shift held must not close the dialog; only a plain Esc does.
            QKeyEvent shifted(QEvent::KeyPress, Qt::Key_Escape, Qt::ShiftModifier);
            QCoreApplication::sendEvent(dialog, &shifted);
            EXPECT_EQ(dialog->ModalResult(), mrNone);
            QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QWidget* target = fromTheFrame ? static_cast<QWidget*>(court->bbEsce) : dialog;
            QCoreApplication::sendEvent(target, &esc);
            result = dialog->ModalResult();
        });
        ShowPlayerInactive(player);
        EXPECT_EQ(result, mrCancel);
        EXPECT_EQ(player->StatusEnum(), sgInfortunato) << "Esc changes nothing";
        EXPECT_EQ(court->parentWidget(), &courtBox);
    }
}

TEST_F(BenchRowTest, AnErrorInTheDialogStillGivesTheFrameBackHidden) {
    player->SetStatusEnum(sgInfortunato);
    player->UpdateFramesVisibility();
    TScriptedDialogsScope dialogs;
    dialogs->RunForm("fmPlayerInactive", mrCancel,
                     [](QWidget*) { throw Exception(QStringLiteral("failed inside")); });
    // The exception comes out of ShowPlayerInactive, and the frame is still given back to its box
    // and hidden.
    EXPECT_THROW(ShowPlayerInactive(player), Exception);
    EXPECT_EQ(court->parentWidget(), &courtBox);
    EXPECT_FALSE(court->Visible());
}

// A row made after its form was scaled to a laptop's screen looks as the
// row that was there when the form was scaled: the same boxes in the same
// font, and the points box as close to the name and the edge as designed.
TEST_F(BenchRowTest, ARowMadeOnAScaledFormLooksAsIfItHadBeenThere) {
    // Makes a monitor scale source for a screen width: the dpi factor stays 1 and the width factor
    // and ratio are width/1920, so 1920 gives 1 and 1366 gives about 0.71.
    const auto monitor = [](int width) {
        return [width](QWidget*, double& dpi, double& widthFactor, double& ratio) {
            dpi = 1.0;
            widthFactor = ratio = width / 1920.0;
        };
    };
    const TMonitorScaleSource previous = SetMonitorScaleSource(monitor(1920));
    // The scale source is global, so it is restored when the test ends, also on a failed
    // assertion.
    const TScopeExit restore([&] { SetMonitorScaleSource(previous); });
    const auto form = CreateForm<TfmBase>();
    QFont font = form->font();
    font.setPixelSize(14);
    form->setFont(font);
    auto* box = new QWidget(form.get());
    // The early row exists before the form is scaled and so is scaled with it; the late row is
    // made after, on the already scaled form.
    TfmRiserva* early = TfmRiserva::CreateForPlayer(form.get(), player, box);
    SetMonitorScaleSource(monitor(1366));
    form->ScaleForPPI(TfmBase::DesignPPI);
    // With the laptop's width factor the form ends at 68 pixels per inch; M and D below turn the
    // designed sizes into this scale.
    ASSERT_EQ(form->CurrentPPI(), 68);
    TfmRiserva* late = TfmRiserva::CreateForPlayer(form.get(), player, box);
    form->show();

    const int M = form->CurrentPPI(), D = TfmBase::DesignPPI;
    for (TfmRiserva* row : {early, late}) {
        // Both rows get the same width and layout pass, so any difference can only come from how
        // they were scaled.
        row->SetWidth(280);
        row->UpdateGUI();
        SCOPED_TRACE(row == early ? "early" : "late");
        // The designed height of 36 is scaled by M/D, the same for both rows.
        EXPECT_EQ(row->height(), ScaleValue(36, M, D));
        EXPECT_EQ(row->font().pixelSize(), 15) << "the form's 10 by 1.5 in a single-team game";
        // Designed 5 pixels from the name and from the row's right edge.
        EXPECT_EQ(row->stPts->x() - (row->stPlayer->x() + row->stPlayer->width()),
                  ScaleValue(5, M, D));
        EXPECT_EQ(row->width() - (row->stPts->x() + row->stPts->width()), ScaleValue(5, M, D));
    }
    // The boxes are found by object name in each row and must have the same geometry and font.
    for (const char* name : {"btcmd", "stMaglia", "stFouls", "stPlayer", "stPts"}) {
        SCOPED_TRACE(name);
        const auto* was = early->findChild<QWidget*>(QLatin1String(name));
        const auto* made = late->findChild<QWidget*>(QLatin1String(name));
        ASSERT_TRUE(was && made);
        EXPECT_EQ(made->geometry(), was->geometry());
        EXPECT_EQ(made->font(), was->font());
    }
}

// A name longer than its box (a long description, a large font) ends in an
// ellipsis inside the box, its hint holding the whole; a row widened to it
// shows the whole name again.
TEST_F(BenchRowTest, ANameLongerThanItsBoxEndsInAnEllipsis) {
    TCNPlayer* longer = AddTestPlayer(game->Team(), "2", "Maximilian", "Oberhollenzer", 12);
    TfmRiserva* row = TfmRiserva::CreateForPlayer(&owner, longer, &benchBox);
    longer->SetFrameInBench(row);
    QFont font = benchBox.font();
    font.setPixelSize(16);
    benchBox.setFont(font);
    owner.show();
    row->UpdateGUI();
    row->Assign(longer);
    row->SetVisible(true);
    // A label fits when its text's advance in its own font is no wider than its contents rect.
    const auto fits = [](const TQVXLabel* label) {
        return label->fontMetrics().horizontalAdvance(label->text()) <=
               label->contentsRect().width();
    };
    const QString whole = " " + longer->GetDescription();
    EXPECT_TRUE(fits(row->stPlayer)) << row->stPlayer->text().toStdString();
    EXPECT_TRUE(row->stPlayer->text().endsWith(QChar(0x2026)));
    // Without the ellipsis, the shown text is a prefix of the whole caption with its leading
    // space.
    EXPECT_TRUE(whole.startsWith(row->stPlayer->text().chopped(1)));
    // The hint holds the whole description, without the caption's leading space.
    EXPECT_EQ(row->stPlayer->toolTip(), longer->GetDescription());

    // Widened by the text's width plus 300, the row has room for the whole caption; processEvents
    // lets the resize be handled before the text is read.
    row->SetWidth(row->stPlayer->fontMetrics().horizontalAdvance(whole) + 300);
    QCoreApplication::processEvents();
    EXPECT_EQ(row->stPlayer->text(), whole);
    EXPECT_TRUE(fits(row->stPlayer));
}

// ---------------------------------------------------------------------------
// Stacking

// The main window makes a court frame and a bench row for every player: the
// one of the place he is not in joins its shown box hidden, stays out of the
// stack, and takes its place by number once it shows.
TEST_F(BenchRowTest, TheFrameOfThePlaceAPlayerIsNotInJoinsItsShownBoxHidden) {
    // Box metrics are handed to the court frame as given; the test only needs some metrics for a
    // frame made straight into a stack.
    const TCourtBoxMetrics metrics{712, 50, 22, 816, 0, 0, false, 1.0};
    for (const TStatusPlayer status : {sgInBench, sgInCampo}) {
        SCOPED_TRACE(status == sgInCampo ? "on court" : "on the bench");
        player->SetStatusEnum(status);
        // Fresh stack boxes in each pass, shown so the visibility of the frames inside them
        // counts.
        TFrameStackBox courtStack;
        TFrameStackBox benchStack(nullptr, TStackRange::srHeights);
        courtStack.show();
        benchStack.show();
        QWidget* frame = TfmPlayer::CreateForPlayer(&owner, &courtStack, player, true, &metrics);
        QWidget* row = TfmRiserva::CreateForPlayer(&owner, player, &benchStack);
        QWidget* shown = status == sgInCampo ? frame : row;
        QWidget* hidden = status == sgInCampo ? row : frame;
        TFrameStackBox* hiddenBox = status == sgInCampo ? &benchStack : &courtStack;
        EXPECT_TRUE(shown->isVisible());
        // The frame of the place the player is not in joins hidden and is not in its box's list of
        // visible frames.
        EXPECT_FALSE(hidden->isVisible());
        EXPECT_TRUE(hiddenBox->VisibleFrames().isEmpty());
        hidden->setVisible(true);
        EXPECT_EQ(hiddenBox->VisibleFrames(), QList<QWidget*>{hidden});
        // The frame and row are deleted by hand, because owner would otherwise keep them past the
        // end of the pass.
        delete frame;
        delete row;
    }
}

TEST(FrameStack, InsertPosition) {
    // Returns the index after every value not greater than the new one: 5 goes before 8 in {4, 8},
    // and after both 5s in {4, 5, 5, 8}.
    EXPECT_EQ(StackInsertPosition({}, 5), 0);
    EXPECT_EQ(StackInsertPosition({4, 8}, 5), 1);
    EXPECT_EQ(StackInsertPosition({4, 5, 5, 8}, 5), 3) << "after the equal ones";
    EXPECT_EQ(StackInsertPosition({4, 8}, 9), 2);
    EXPECT_EQ(StackInsertPosition({4, 8}, 1), 0);
}

// The same fixture, grouped under the stacking tests.
class FrameStackTest : public BenchRowTest {};

TEST_F(FrameStackTest, FramesStandInJerseyOrderEqualNumbersAsShown) {
    // An overlapped box: each frame starts one pixel above the end of the one before.
    TFrameStackBox box(nullptr, TStackRange::srOverlapped);
    const int numbers[] = {9, 4, 7, 7};
    std::vector<TCNPlayer*> players;
    std::vector<TfmPlayer*> frames;
    for (int i = 0; i < 4; ++i) {
        players.push_back(AddTestPlayer(game->Team(), QString::number(10 + i), {}, {}, numbers[i]));
        auto* frame = TfmPlayer::CreateForPlayer(&owner, &box, players.back(), false);
        // The frames start hidden so that the order in which they are shown can be chosen.
        frame->SetVisible(false);
        frames.push_back(frame);
    }
    // A box two frames high: it scrolls over the frames that do not fit.
    box.resize(frames[0]->width() + 40, 2 * frames[0]->height());
    box.show();
    const auto scrollRange = [&box] {
        return box.verticalScrollBar()->maximum() + box.viewport()->height();
    };
    // Shown in the order 7 (first), 9, 4, 7 (second).
    for (int i : {2, 0, 1, 3})
        frames[i]->SetVisible(true);
    // Sorted by number, with equal numbers kept in the order shown: 4, the first 7, the second 7,
    // then 9.
    const QList<QWidget*> order = box.VisibleFrames();
    ASSERT_EQ(order.size(), 4);
    EXPECT_EQ(order[0], frames[1]);
    EXPECT_EQ(order[1], frames[2]);
    EXPECT_EQ(order[2], frames[3]);
    EXPECT_EQ(order[3], frames[0]);
    const int h = frames[0]->height();
    // The first frame sits at -1 and each one after it moves down h-1: frame k is at -1 + k*(h-1),
    // so the total height is 4*(h-1).
    EXPECT_EQ(order[0]->y(), -1);
    EXPECT_EQ(order[1]->y(), h - 2);
    EXPECT_EQ(order[3]->y(), -1 + 3 * (h - 1));
    EXPECT_EQ(box.Ranges(), QSize(frames[0]->width(), 4 * (h - 1)));
    // The scroll range is the scroll bar's maximum plus the viewport's height, which must equal
    // the content height.
    EXPECT_EQ(scrollRange(), 4 * (h - 1));

    // Hiding the first 7 moves the second 7 up into its slot at h-2 and shrinks the content to
    // three slots.
    frames[2]->SetVisible(false);
    EXPECT_EQ(box.VisibleFrames().size(), 3);
    EXPECT_EQ(frames[3]->y(), h - 2);
    EXPECT_EQ(box.Ranges().height(), 3 * (h - 1));
    EXPECT_EQ(box.Content()->size(), box.Ranges());
    EXPECT_EQ(scrollRange(), box.Ranges().height());

    // Frames made straight into a box, visible, are placed by number too,
    // and a frame that changes its height moves the ones below.
    TFrameStackBox other(nullptr, TStackRange::srHeights);
    other.show();
    // Rows made visible straight into a box are placed by number too: the four goes before the
    // nine although it was made second.
    TfmRiserva* nine = TfmRiserva::CreateForPlayer(&owner, players[0], &other);
    TfmRiserva* four = TfmRiserva::CreateForPlayer(&owner, players[1], &other);
    ASSERT_EQ(other.VisibleFrames(), (QList<QWidget*>{four, nine}));
    four->SetBounds(four->Left(), four->Top(), four->Width(), 50);
    // Four's new height of 50, less the one-pixel overlap, moves nine to 49 below the first slot
    // at -1.
    EXPECT_EQ(nine->y(), -1 + 49);
    EXPECT_EQ(other.Ranges().height(), 50 + nine->height());
}

} // namespace
