// Screenshots of the player frame and the bench row on the fixture game: a
// frame with its mini map, the read-only header kind, a court box of five
// frames fitted to a 1366 x 768 window, the bench rows in every status and the
// inactive-player dialog.

#include "Shots.h"

#include "model/MScoring.h"
#include "ui/court/FPlayer.h"
#include "ui/court/FRiserva.h"
#include "ui/court/FrameStack.h"

namespace {

// Keeps the fixture game alive while its frames are shown.
class TGameHolder : public QWidget {
public:
    TGameHolder() {
        FGame = CreateCNObject<TCNGame>();
        FGame->LoadFromFile(QStringLiteral(COURTNOTE_FIXTURES_DIR "/model/fixture.cngame"));
        FGame->SetStatusEnum(spInCorso);
        setAutoFillBackground(true);
    }
    TCNGame* Game() const { return FGame.get(); }
    TCNPlayer* Player(int index) const { return FGame->Team()->GetPlayers(index); }

    // A court frame of the player, registered on him and refreshed by the model.
    TfmPlayer* CourtFrame(TCNPlayer* player, QWidget* parent, bool showMap) {
        TfmPlayer* frame = TfmPlayer::CreateForPlayer(this, parent, player, showMap);
        player->SetFrameInCampo(frame);
        frame->UpdateGUI();
        player->RefreshCourtFrame(AllRefreshModes());
        return frame;
    }

private:
    TInstantRef<TCNGame> FGame;
};

std::unique_ptr<QWidget> FrameWithMap() {
    auto holder = std::make_unique<TGameHolder>();
    TCNPlayer* player = holder->Player(1);
    player->SetStatusEnum(sgInCampo);
    TfmPlayer* frame = holder->CourtFrame(player, holder.get(), true);
    frame->move(8, 8);
    holder->resize(frame->width() + 16, frame->height() + 16);
    return holder;
}

// The header of the shot-map dialog: read-only, without buttons and map.
std::unique_ptr<QWidget> ReadOnlyHeader() {
    auto holder = std::make_unique<TGameHolder>();
    TCNPlayer* player = holder->Player(0);
    TfmPlayer* frame = holder->CourtFrame(player, holder.get(), false);
    frame->SetShowButtons(false);
    frame->UpdateGUI();
    frame->move(8, 8);
    holder->resize(frame->width() + 16, frame->height() + 16);
    return holder;
}

// Five frames in a court box sized as the main window sizes them, the last
// one activated (the mouse over it); numbers shown out of order.
std::unique_ptr<QWidget> CourtBox() {
    auto holder = std::make_unique<TGameHolder>();
    auto* box = new TFrameStackBox(holder.get());
    TCourtBoxMetrics court;
    court.ClientHeight = 768 - 30;
    court.TopPanelHeight = 40;
    court.CaptionHeight = 24;
    court.CaptionWidth = 760;
    box->setGeometry(8, 8, court.CaptionWidth + 4, 5 * 135);
    for (int i : {4, 0, 3, 1, 2}) {
        TCNPlayer* player = holder->Player(i);
        player->SetStatusEnum(sgInCampo);
        TfmPlayer* frame = TfmPlayer::CreateForPlayer(holder.get(), box, player, true, &court);
        player->SetFrameInCampo(frame);
        frame->UpdateGUI();
        player->RefreshCourtFrame(AllRefreshModes());
        frame->SetVisible(true);
        if (i == 2)
            frame->Activate();
    }
    holder->resize(box->width() + 16, box->height() + 16);
    return holder;
}

// One bench row per status.
std::unique_ptr<QWidget> BenchRows() {
    auto holder = std::make_unique<TGameHolder>();
    auto* box = new TFrameStackBox(holder.get(), TStackRange::srHeights);
    box->setGeometry(8, 8, 320, 5 * 36 + 4);
    const TStatusPlayer statuses[] = {sgInBench, sgInCampo, sgFuoriFouls, sgEspulso, sgInfortunato};
    for (int i = 0; i < 5; ++i) {
        TCNPlayer* player = holder->Player(i + 5);
        player->SetStatusEnum(statuses[i]);
        TfmRiserva* row = TfmRiserva::CreateForPlayer(holder.get(), player, box);
        player->SetFrameInBench(row);
        row->UpdateGUI();
        row->Assign(player);
        row->SetVisible(true);
        if (i == 0)
            row->Activate();
    }
    holder->resize(box->width() + 16, box->height() + 16);
    return holder;
}

// Keeps a game alive as long as the widget it belongs to.
class TGameKeeper : public QObject {
public:
    TGameKeeper(QObject* owner, TInstantRef<TCNGame> game)
        : QObject(owner), FGame(std::move(game)) {}

private:
    TInstantRef<TCNGame> FGame;
};

// The inactive-player dialog holding the court frame of a fouled-out player
// (the picture shows its client area; its caption is tested).
std::unique_ptr<QWidget> InactiveDialog() {
    TInstantRef<TCNGame> game = CreateCNObject<TCNGame>();
    game->LoadFromFile(QStringLiteral(COURTNOTE_FIXTURES_DIR "/model/fixture.cngame"));
    game->SetStatusEnum(spInCorso);
    TCNPlayer* player = game->Team()->GetPlayers(3);
    player->SetStatusEnum(sgFuoriFouls);
    std::unique_ptr<TfmPlayerInactive> dialog = CreateForm<TfmPlayerInactive>();
    TfmPlayer* frame = TfmPlayer::CreateForPlayer(dialog.get(), dialog.get(), player, true);
    player->SetFrameInCampo(frame);
    frame->UpdateGUI();
    player->RefreshCourtFrame(AllRefreshModes());
    dialog->SetCaption(dialog->Caption() + QStringLiteral(" ") + player->StatusStr());
    dialog->SetClientWidth(frame->width());
    dialog->SetClientHeight(frame->height());
    // Made after the frame, so freed after it.
    new TGameKeeper(dialog.get(), std::move(game));
    return dialog;
}

} // namespace

std::vector<TShot> FrameShots() {
    return {
        {QStringLiteral("player-frame-map"), FrameWithMap},
        {QStringLiteral("player-frame-header"), ReadOnlyHeader},
        {QStringLiteral("player-frames-court-box"), CourtBox},
        {QStringLiteral("bench-rows"), BenchRows},
        {QStringLiteral("player-inactive"), InactiveDialog},
    };
}
