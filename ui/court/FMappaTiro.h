#pragma once

// The shot-map dialog: the court picture on which every field-goal attempt of
// a player is marked. It records where a new shot was taken (the shot agent
// asks it through the model's shot locator), shows a player's or a team's
// shots read-only with a tab per quarter and prints them, and renders a map
// off screen as a JPEG file for the HTML export.
//
// The court picture and the symbols are painted by one view, MappaPanel; the
// symbols are light objects of that view (ShotMap.h), not widgets.

#include "model/CNViews.h"
#include "ui/app/FBase.h"
#include "ui/court/FRiepilogoSquadra.h"
#include "ui/court/ShotMap.h"

#include <QPointer>
#include <QSet>

#include <memory>
#include <optional>

class TAction;
class TActionList;
class TCNPlayer;
class TCNTeam;
class TCNShoot;
class TIconFontImageList;
class TPanel;
class TQVXBitBtn;
class TQVXTabControl;
class TTimer;

class TfmMappaTiro : public TfmBase, public ICNShotMapOwner, public ICNShotLocator {
    Q_OBJECT
public:
    explicit TfmMappaTiro(QWidget* owner = nullptr);
    ~TfmMappaTiro() override;

    TPanel* PlayerPanel;
    TQVXTabControl* tcMappa;
    TPanel* MappaBorderPanel;
    TShotMapPanel* MappaPanel; // the court picture with the symbols
    TPanel* BottomPanel;
    TQVXBitBtn* ChangeColorButton;
    TQVXBitBtn* StampaMappaButton;
    TQVXBitBtn* OKButton;
    TQVXBitBtn* ChiudiButton;
    TQVXBitBtn* AiutoButton;
    TIconFontImageList* Images;
    TActionList* ActionList;
    TAction* ChangeColorAction;
    TAction* StampaMappaAction;
    TAction* ConfermaTiroAction;
    TAction* AnnullaTiroAction;
    TAction* ChiudiMappaAction;
    TAction* AiutoAction;
    // Closes the dialog with OK once the confirmation delay after a valid click has passed.
    TTimer* ConfirmTimer;

    TCNPlayer* Player() const { return FPlayer; }
    // The player whose map is shown or recorded; his header heads the dialog.
    void SetPlayer(TCNPlayer* value) override;
    TCNTeam* Team() const { return FSquadra; }
    // The team whose map is shown; its summary heads the dialog.
    void SetTeam(TCNTeam* value);

    // Asks where the shot was taken: true only when the dialog closed with OK,
    // the shot's coordinates then holding the position. Raises without a player.
    bool RilevaTiro(TCNShoot* shot) override;
    // The player's (the team's) shots, read-only and modal. Raise without one.
    void MostraMappaPlayer();
    void MostraMappaSquadra();

    int PercSizeTiro() const { return FPercSizeTiro; }
    // A new symbol size places the symbols again.
    void SetPercSizeTiro(int value);
    bool ReadOnly() const { return FReadOnly; }
    // The court picture loaded last (empty before any).
    QString PictureFileName() const { return FPictureFileName; }
    const TCoordsInfo& CoordsInfo() const { return *FCoordsInfo; }
    // The symbol of the shot being recorded (null before the first valid click).
    TTiroImage* TiroImage() const { return FTiroImage; }
    // The team summary heading the dialog (null for a player or nothing).
    TfmRiepilogoSquadra* FrameSquadra() const { return FFrameSquadra; }
    // The header shown in PlayerPanel (null when there is none).
    QWidget* HeaderFrame() const;

    // Render a player's (a team's) map off screen at 1058 x 866 and write it as
    // JPEG to folder + fileName, replacing a file of that name.
    static void SaveShootingMapPlayer(TCNPlayer* player, const QString& folder,
                                      const QString& fileName);
    static void SaveShootingMapTeam(TCNTeam* team, const QString& folder, const QString& fileName);

    // The player frame's mini map: one symbol of a shot on an owner's map, and
    // a player's shots drawn again on it, read-only.
    static TTiroImage* AddShotImage(ICNShotMapOwner* owner, TCNShoot* shot, bool readOnly);
    static void ShowPlayerShotsOnPanel(ICNShotMapOwner* owner, const TCNPlayer* player);

    // ICNShotMapOwner
    TShotMapView* ShotMapView() const override;
    int ShotSizePercent() const override { return FPercSizeTiro; }
    QSize ShotOwnerSize() const override { return size(); }

protected:
    void FormCreate(QObject* sender) override;
    void FormShow(QObject* sender) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::unique_ptr<TCoordsInfo> FCoordsInfo;
    TCNPlayer* FPlayer = nullptr;
    TCNTeam* FSquadra = nullptr;
    QPointer<TfmRiepilogoSquadra> FFrameSquadra;
    QPointer<QWidget> FFramePlayer;
    bool FReadOnly = true;
    bool FTeamMap = false; // the shown team's shots, not the player's
    TInstantRef<TCNShoot> FTiro;
    TTiroImage* FTiroImage = nullptr; // held by MappaPanel
    int FPercSizeTiro = 4;
    QString FPictureFileName;
    bool FWasShown = false;
    // Held while the confirmation delay runs: the user's input is eaten.
    std::shared_ptr<void> FInputSwallower;

    void FreeHeader();
    // Fills PlayerPanel with the player's header; the seam of the player frame.
    QWidget* CreatePlayerHeader(TCNPlayer* player);
    TCNGame* ShownGame() const;
    QString MapType() const;
    void LoadCourtPicture();
    void ShowSymbols();
    // The events of the chosen quarter tab; nothing (every shot) for "All" or no tab.
    std::optional<QSet<QString>> QuarterFilter() const;
    void ArrangeButtons(bool okVisible);
    void LayOutButtons();
    void PrepareViewing(bool player);
    TModalResult RunModal();
    void MapMouseMove(QPoint point);
    void MapClick(QPoint point);
    void ConfirmDelayElapsed();
    void ChangeColors();
    void PrintMap();
    void StorePlacement();

    static void SaveShootingMapImage(TCNPlayer* player, TCNTeam* team, const QString& folder,
                                     const QString& fileName);
};

// Installs the dialog as the model's shot locator and as the player frame's
// map of its player (the program's start-up).
void InstallShotMapDialog();
