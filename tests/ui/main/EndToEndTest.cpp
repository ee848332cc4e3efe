// A game scored from its tip-off through the real widgets of the main window
// on the offscreen platform: Space and clock ticks, keys and clicks on the
// counters with their undos, shots placed in the real shot-map dialog, a
// substitution from the bench, a time-out, the clock refused while a side is
// short, the next quarter; then the box score, and the file the model saves
// reloads equal.

#include "MainWindowFixture.h"

#include "CourtGeometry.h"

#include "foundation/QVStrUtils.h"
#include "model/CNConsts.h"
#include "platform/rtl/Guards.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/StdCtrls.h"
#include "ui/court/CNScoringKeys.h"
#include "ui/court/FMappaTiro.h"
#include "ui/court/FPlayer.h"
#include "ui/court/FRiserva.h"
#include "ui/court/FTabellone.h"

#include <QFile>

namespace {

constexpr quint32 ScanSpace = 65;

// A point of the shot-map dialog's court, in metres across from the left
// sideline and out from the endline.
QPoint CourtPoint(const TfmMappaTiro& dialog, double across, double out) {
    using namespace CourtPictures;
    const QRect picture = dialog.MappaPanel->Coords().PictureRect();
    const QSize natural = dialog.MappaPanel->Picture().size();
    return picture.topLeft() + QPoint(int(PictureX(across) * picture.width() / natural.width()),
                                      int(PictureY(out) * picture.height() / natural.height()));
}

QByteArray Bytes(const QString& fileName) {
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class EndToEndTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        // The real shot-map dialog answers the shot agent.
        InstallShotMapDialog();
    }

    // The next shot-map dialog: a click metresOut from the endline under the basket, then OK.
    void PlaceShot(double metresOut) {
        Dialogs().RunForm("fmMappaTiro", mrOk, [metresOut](QWidget* form) {
            auto* dialog = static_cast<TfmMappaTiro*>(form);
            dialog->resize(794, 662);
            AlignControls(dialog);
            const auto& court = CourtPictures::CourtTypes[0];
            const QPoint at =
                CourtPoint(*dialog, court.Width / 2, court.BasketFromEndline + metresOut);
            Click(dialog->MappaPanel, at);
        });
    }
    void Key(int key, quint32 scan, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        Press(Form.get(), key, scan, modifiers);
    }
    void Ticks(int seconds) {
        for (int i = 0; i < seconds; ++i)
            Form->Timer->OnTimer()(Form->Timer);
    }
    static TfmPlayer* Frame(TCNPlayer* player) {
        return qobject_cast<TfmPlayer*>(player->FrameInCampo());
    }
    static int Seconds(TDateTime time) { return int(Round(time * 86400.0)); }
};

TEST_F(EndToEndTest, AGameScoredThroughTheRealWidgetsEndsWithItsBoxScoreAndReloadsEqual) {
    QTemporaryDir folder;
    const QString file = folder.filePath("derby.cngame");
    auto made = NewGame(true); // the own team places its shots on the map
    Form->SetPartita(std::move(made), file);
    TCNGame* game = Form->PartitaCorrente();
    Form->MostraPartita(game->Team(), game->Opponents());
    SetClientWidth(1200);
    TfmTabellone* board = qobject_cast<TfmTabellone*>(game->FrameTabellone());
    ASSERT_NE(board, nullptr);
    TCNPlayer* a = game->Team()->GetPlayers(0);
    TCNPlayer* b = game->Team()->GetPlayers(1);
    TCNPlayer* sub = game->Team()->GetPlayers(5);
    TCNPlayer* o = game->Opponents()->GetPlayers(0);
    const int length = Seconds(game->GetCurrentQuarter()->Timer());

    // Tip-off: the start is recorded at once, the game runs from the first tick.
    Key(Qt::Key_Space, ScanSpace);
    ASSERT_TRUE(game->Timer_active());
    Ticks(30);
    EXPECT_EQ(game->StatusEnum(), spInCorso);
    EXPECT_EQ(board->stTimer->Caption(),
              TimeToMinSecStr(Variant(game->GetCurrentQuarter()->Timer()), QLatin1Char(':')));

    // Player A by keys: a made two on the map, a miss on the map taken back,
    // free throws, rebounds and an assist; repeats and the keypad do nothing.
    MouseOver(Frame(a));
    ASSERT_EQ(Form->ActivePlayer(), Frame(a));
    PlaceShot(2.0);
    Key(Qt::Key_2, ScanCodeDigit2);
    PlaceShot(2.5);
    Key(Qt::Key_W, 25);
    Key(Qt::Key_W, 25, Qt::ShiftModifier);
    Press(Form.get(), Qt::Key_2, ScanCodeDigit2, Qt::NoModifier, true);
    Press(Form.get(), Qt::Key_2, 88, Qt::KeypadModifier);
    for (const auto& [key, scan] : {std::pair{Qt::Key_1, ScanCodeDigit1},
                                    {Qt::Key_1, ScanCodeDigit1},
                                    {Qt::Key_Q, 24u},
                                    {Qt::Key_D, 40u},
                                    {Qt::Key_D, 40u},
                                    {Qt::Key_O, 32u},
                                    {Qt::Key_A, 38u}})
        Key(key, scan);

    // Player B by mouse: a three on the map, steals clicked twice and one taken
    // back with the right button, a foul.
    MouseOver(Frame(b));
    PlaceShot(7.5);
    Click(Frame(b)->Box("OK_T3"));
    Click(Frame(b)->Box("OK_ST"));
    Click(Frame(b)->Box("OK_ST"));
    RightClick(Frame(b)->Box("OK_ST"));
    Click(Frame(b)->Box("KO_PF"));

    // Opponent O by keys (no map for the opponents): threes with an undo, twos,
    // Ctrl+Shift counting up, a foul.
    MouseOver(Frame(o));
    Key(Qt::Key_3, ScanCodeDigit3);
    Key(Qt::Key_3, ScanCodeDigit3);
    Key(Qt::Key_E, 26);
    Key(Qt::Key_NumberSign, ScanCodeDigit3, Qt::ShiftModifier);
    Key(Qt::Key_2, ScanCodeDigit2);
    Key(Qt::Key_At, ScanCodeDigit2, Qt::ShiftModifier | Qt::ControlModifier);
    Key(Qt::Key_F, 41);
    Ticks(20);

    // A goes to the bench: the side is short, the clock can neither be
    // corrected by a double click nor started; then the substitute comes in.
    Key(Qt::Key_Space, ScanSpace);
    EXPECT_FALSE(game->Timer_active());
    TIdlePump::Instance().RunPass();
    Frame(a)->bbEsce->click();
    EXPECT_EQ(a->StatusEnum(), sgInBench);
    const int beforeDoubleClick = Seconds(game->GetCurrentQuarter()->Timer());
    // Its first click and the double click are each refused with the reason.
    Dialogs().PressButton(mbOK);
    Dialogs().PressButton(mbOK);
    DoubleClick(board->stTimer);
    ASSERT_EQ(Dialogs().Messages().size(), 2u);
    for (const auto& message : Dialogs().Messages())
        EXPECT_EQ(message.Text, NO_TIMER_REFINE());
    EXPECT_EQ(Seconds(game->GetCurrentQuarter()->Timer()), beforeDoubleClick);
    Key(Qt::Key_Space, ScanSpace);
    EXPECT_FALSE(game->Timer_active());
    auto* row = qobject_cast<TfmRiserva*>(sub->FrameInBench());
    ASSERT_NE(row, nullptr);
    TIdlePump::Instance().RunPass();
    row->btcmd->click();
    EXPECT_EQ(sub->StatusEnum(), sgInCampo);
    EXPECT_TRUE(Frame(sub)->isVisibleTo(Form->paCampoLeft));
    EXPECT_FALSE(Frame(a)->isVisibleTo(Form->paCampoLeft));
    Key(Qt::Key_Space, ScanSpace);
    ASSERT_TRUE(game->Timer_active());
    Ticks(10);

    // A time-out of the own team stops the clock.
    TIdlePump::Instance().RunPass();
    board->tbTimeOut->click();
    EXPECT_FALSE(game->Timer_active());
    EXPECT_EQ(game->Team()->TimeOutCount(), 1);

    // The quarter played to its end stops the clock; then the next quarter,
    // five seconds into it, and two more opponent points.
    Key(Qt::Key_Space, ScanSpace);
    Ticks(length - 60 + 1); // the tick after 0:00 stops it
    EXPECT_FALSE(game->Timer_active());
    TIdlePump::Instance().RunPass();
    board->tbNext->click();
    ASSERT_EQ(game->QuartersCount(), 2);
    Key(Qt::Key_Space, ScanSpace);
    Ticks(5);
    EXPECT_EQ(game->StatusEnum(), spInCorso);
    MouseOver(Frame(o));
    Key(Qt::Key_2, ScanCodeDigit2);
    EXPECT_TRUE(Dialogs().AllAnswered());

    // The box score.
    EXPECT_EQ(Seconds(game->GetQuarters(0)->Timer()), 0);
    EXPECT_EQ(Seconds(game->GetQuarters(1)->Timer()), length - 5);
    const struct {
        const char* Who;
        TCNPlayer* Player;
        std::vector<std::pair<TStatCode, int>> Counters;
        int Points, Seconds, MapShots;
    } lines[] = {
        {"A",
         a,
         {{scOK_T2, 1},
          {scKO_T2, 0},
          {scOK_T1, 2},
          {scKO_T1, 1},
          {scOK_DEF, 2},
          {scOK_OFF, 1},
          {scOK_AST, 1}},
         4,
         50,
         1},
        {"B", b, {{scOK_T3, 1}, {scOK_ST, 1}, {scKO_PF, 1}}, 3, length + 5, 1},
        {"substitute", sub, {}, 0, length - 50 + 5, 0},
        {"O", o, {{scOK_T3, 1}, {scKO_T3, 1}, {scOK_T2, 3}, {scKO_PF, 1}}, 9, length + 5, 0},
    };
    for (const auto& line : lines) {
        SCOPED_TRACE(line.Who);
        for (const auto& [code, value] : line.Counters)
            EXPECT_EQ(line.Player->Counter(code), value) << StatCodeName(code).toStdString();
        EXPECT_EQ(line.Player->Total_Points(), line.Points);
        EXPECT_EQ(Seconds(line.Player->Played_Time()), line.Seconds);
        EXPECT_EQ(line.Player->ShootingMap()->TiriCount(), line.MapShots);
    }
    EXPECT_DOUBLE_EQ(a->PERC_T(2), 100.0);
    EXPECT_NEAR(a->PERC_T(1), 66.67, 0.01);
    EXPECT_DOUBLE_EQ(o->PERC_T(3), 50.0);
    EXPECT_EQ(game->Team()->Points(), 7);
    EXPECT_EQ(game->Opponents()->Points(), 9);
    EXPECT_EQ(game->GetQuarters(0)->Team_Fouls(), 1);
    EXPECT_EQ(game->GetQuarters(0)->Opponents_Fouls(), 1);
    EXPECT_EQ(game->GetQuarterPoints(true, 1).AsInteger(), 7);
    EXPECT_EQ(game->GetQuarterPoints(false, 1).AsInteger(), 7);
    EXPECT_EQ(game->GetQuarterPoints(false, 2).AsInteger(), 9);
    // The scoreboard shows the score.
    EXPECT_EQ(board->stSquadraPoints->Caption(), "7");
    EXPECT_EQ(board->stOpponentsPoints->Caption(), "9");

    // Saved by the model, the game reads back and writes the same bytes (both
    // saves stamped at the same moment).
    SetClock([] { return EncodeDateTime(2026, 3, 7, 20, 0, 0, 0); });
    const TScopeExit realClock([] { SetClock({}); });
    game->SaveToFile(file);
    auto reloaded = CreateCNObject<TCNGame>();
    reloaded->LoadFromFile(file);
    const QString again = folder.filePath("again.cngame");
    reloaded->SaveToFile(again);
    EXPECT_EQ(Bytes(again), Bytes(file));
    EXPECT_EQ(reloaded->Team()->Points(), 7);
    EXPECT_EQ(reloaded->EventsCount(), game->EventsCount());
}

} // namespace
