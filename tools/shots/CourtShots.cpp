#include "Shots.h"

#include "model/CNConfig.h"
#include "model/CNScoringLib.h"
#include "model/MScoring.h"
#include "platform/gui/Dialogs.h"
#include "ui/court/FMappaTiro.h"
#include "ui/court/ShotMap.h"

#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QSvgRenderer>
#include <QVBoxLayout>

namespace {

const char* const MapTypes[] = {"STD", "PRO"};
const char* const PictureFiles[] = {"Shooting_map.gif", "Shooting_map_2.gif", "Shooting_map_3.gif"};

QString PictureFile(const QString& type, const QString& file) {
    return GetImagesPath() + type + QLatin1Char('/') + file;
}

// A map with its symbols, owned by the widget that sizes them, as the dialog
// and the player frame do; it keeps the fixture game alive while it is shown.
class TMapOwner : public QWidget, public ICNShotMapOwner {
public:
    TMapOwner(const QString& picture, int percent, QSize size) : FPercent(percent) {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        FView = new TShotMapView(this);
        layout->addWidget(FView);
        FView->LoadPicture(picture);
        FView->setToolTip(QStringLiteral("Shooting map"));
        resize(size);
        FGame = CreateCNObject<TCNGame>();
        FGame->LoadFromFile(QStringLiteral(COURTNOTE_FIXTURES_DIR "/model/fixture.cngame"));
    }
    TShotMapView* ShotMapView() const override { return FView; }
    int ShotSizePercent() const override { return FPercent; }
    QSize ShotOwnerSize() const override { return size(); }

    TCNTeam* Team() const { return FGame->Team(); }
    void AddPlayerShots(const TCNPlayer* player, bool readOnly) {
        const TCNShootingMap* map = player->ShootingMap();
        for (int i = 0; i < map->TiriCount(); ++i)
            FView->AddShotSymbol(this, map->GetTiri(i), readOnly);
    }

private:
    TShotMapView* FView;
    int FPercent;
    TInstantRef<TCNGame> FGame;
};

std::unique_ptr<QWidget> Picture(const QString& type, const QString& file) {
    auto view = std::make_unique<TShotMapView>();
    view->LoadPicture(PictureFile(type, file));
    view->resize(view->Picture().size());
    return view;
}

// Every player's shots of the own team, as a team map shows them.
std::unique_ptr<QWidget> TeamMap() {
    auto owner =
        std::make_unique<TMapOwner>(PictureFile("STD", "Shooting_map.gif"),
                                    GetCNConfig()->MappaTiro_PercDimTiro(), QSize(794, 460));
    for (int i = 0; i < owner->Team()->PlayersCount(); ++i)
        owner->AddPlayerShots(owner->Team()->GetPlayers(i), true);
    return owner;
}

// Recording a 2-point shot: the player's shots read only, the new one on top.
std::unique_ptr<QWidget> RecordingMap() {
    auto owner =
        std::make_unique<TMapOwner>(PictureFile("STD", "Shooting_map_2.gif"),
                                    GetCNConfig()->MappaTiro_PercDimTiro(), QSize(794, 460));
    const TCNPlayer* player = owner->Team()->GetPlayers(0);
    owner->AddPlayerShots(player, true);
    if (player->ShootingMap()->TiriCount() > 0)
        owner->ShotMapView()->AddShotSymbol(owner.get(), player->ShootingMap()->GetTiri(0), false);
    return owner;
}

// The player frame's mini map.
std::unique_ptr<QWidget> MiniMap() {
    auto owner =
        std::make_unique<TMapOwner>(PictureFile("PRO", "Shooting_map.gif"),
                                    GetCNConfig()->MappaTiro_PercDimTiroPlayer(), QSize(144, 120));
    owner->AddPlayerShots(owner->Team()->GetPlayers(1), true);
    return owner;
}

// Every symbol file: made and missed, recording and read only, in each folder.
class TSymbolSheet : public QWidget {
public:
    TSymbolSheet() {
        setAutoFillBackground(true);
        setBackgroundRole(QPalette::Window);
        resize(Left + 4 * Cell + 8, Top + 6 * Cell + 8);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setPen(palette().color(QPalette::WindowText));
        const char* const folders[] = {"", "1T/", "2T/", "3T/", "4T/", "S/"};
        const char* const names[] = {"ok", "ok_ro", "ko", "ko_ro"};
        for (int c = 0; c < 4; ++c)
            painter.drawText(QRect(Left + c * Cell, 0, Cell, Top), Qt::AlignCenter,
                             QLatin1String(names[c]));
        for (int r = 0; r < 6; ++r) {
            const QString folder = QLatin1String(folders[r]);
            painter.drawText(QRect(0, Top + r * Cell, Left, Cell), Qt::AlignCenter,
                             folder.isEmpty() ? QStringLiteral("(none)") : folder);
            for (int c = 0; c < 4; ++c) {
                const QRect cell(Left + c * Cell, Top + r * Cell, Cell, Cell);
                painter.fillRect(cell.adjusted(4, 4, -4, -4), QColor(0xcf, 0x9f, 0x62));
                QSvgRenderer renderer(GetImagesPath() + folder + QLatin1String(names[c]) +
                                      QStringLiteral(".svg"));
                renderer.render(&painter, QRectF(cell.center().x() - 12, cell.top() + 8, 24, 24));
                renderer.render(&painter, QRectF(cell.center().x() - 6, cell.top() + 38, 12, 12));
            }
        }
    }

private:
    static constexpr int Left = 60, Top = 24, Cell = 60;
};

// The dialog's modal run returns at once, leaving the dialog as it was set up
// for the shot program to show.
class TSetUpOnly : public TDialogService {
public:
    std::optional<QString> FileDialog(const TFileDialogRequest&) override { return {}; }
    std::optional<TColor> ColorDialog(const TColorDialogRequest&) override { return {}; }
    std::optional<QFont> FontDialog(const TFontDialogRequest&) override { return {}; }
    bool PrintDialog(const TPrintDialogRequest&) override { return false; }
    TModalResult MessageDialog(const TMessageDialogRequest&) override { return mrCancel; }
    TModalResult RunForm(const TRunFormRequest&) override { return mrNone; }
};

// The shot-map dialog holding the fixture game it shows.
class TDialogShot : public TfmMappaTiro {
public:
    TDialogShot() : FGame(CreateCNObject<TCNGame>()) {
        FGame->LoadFromFile(QStringLiteral(COURTNOTE_FIXTURES_DIR "/model/fixture.cngame"));
        SetGeometry(0, 0, 900, 720);
    }
    TCNGame* Game() const { return FGame.get(); }
    // Runs a modal use of the dialog only as far as its set-up.
    template <class F> void SetUp(F use) {
        std::unique_ptr<TDialogService> previous = SetDialogService(std::make_unique<TSetUpOnly>());
        use();
        SetDialogService(std::move(previous));
    }

private:
    TInstantRef<TCNGame> FGame;
    void SetGeometry(int left, int top, int width, int height) {
        move(left, top);
        resize(width, height);
    }
};

// Recording a 2-point shot of the fixture's first player: his shots read only,
// the new one placed near the free-throw line.
std::unique_ptr<QWidget> RecordingDialog() {
    auto dialog = CreateForm<TDialogShot>();
    TCNPlayer* player = dialog->Game()->Team()->GetPlayers(0);
    dialog->SetPlayer(player);
    TInstantRef<TCNShoot> shot = CreateCNObject<TCNShoot>();
    shot->SetMade(true);
    shot->SetPointsNumber(2);
    shot->SetCoords(QPoint(5000, 3900));
    TCNShoot* placed = shot.get();
    dialog->SetUp([&] { dialog->RilevaTiro(placed); });
    // the symbol holds a share of the shot
    dialog->MappaPanel->AddShotSymbol(dialog.get(), placed, false);
    return dialog;
}

// A team's map with the team summary above it.
std::unique_ptr<QWidget> TeamDialog() {
    auto dialog = CreateForm<TDialogShot>();
    dialog->SetTeam(dialog->Game()->Team());
    dialog->SetUp([&] { dialog->MostraMappaSquadra(); });
    return dialog;
}

// A player's and a team's map at the dialog's default size, 800 x 600: the
// whole court shows under the header.
std::unique_ptr<QWidget> DefaultSizeDialog(bool team) {
    auto dialog = CreateForm<TDialogShot>();
    if (team) {
        dialog->SetTeam(dialog->Game()->Team());
        dialog->SetUp([&] { dialog->MostraMappaSquadra(); });
    } else {
        dialog->SetPlayer(dialog->Game()->Team()->GetPlayers(0));
        dialog->SetUp([&] { dialog->MostraMappaPlayer(); });
    }
    dialog->resize(800, 600);
    return dialog;
}

} // namespace

std::vector<TShot> CourtShots() {
    std::vector<TShot> shots;
    for (const char* type : MapTypes)
        for (int i = 0; i < 3; ++i) {
            const QString name = QStringLiteral("court-%1-%2")
                                     .arg(QString::fromLatin1(type).toLower(),
                                          i == 0 ? QStringLiteral("view") : QString::number(i + 1));
            const QString t = QLatin1String(type), f = QLatin1String(PictureFiles[i]);
            shots.push_back({name, [t, f] { return Picture(t, f); }});
        }
    shots.push_back({QStringLiteral("court-map-team"), TeamMap});
    shots.push_back({QStringLiteral("court-map-recording"), RecordingMap});
    shots.push_back({QStringLiteral("court-map-mini"), MiniMap});
    shots.push_back(
        {QStringLiteral("court-symbols"), [] { return std::make_unique<TSymbolSheet>(); }});
    shots.push_back({QStringLiteral("court-dialog-recording"), RecordingDialog});
    shots.push_back({QStringLiteral("court-dialog-team"), TeamDialog});
    shots.push_back(
        {QStringLiteral("court-dialog-player-800"), [] { return DefaultSizeDialog(false); }});
    shots.push_back(
        {QStringLiteral("court-dialog-team-800"), [] { return DefaultSizeDialog(true); }});
    return shots;
}
