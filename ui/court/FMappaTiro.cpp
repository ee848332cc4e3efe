/*
 * Records where a new shot was taken on a court picture, shows a player's or a team's shots
 * read-only, and renders a map as a JPEG file. RilevaTiro, MostraMappaPlayer and
 * MostraMappaSquadra first set FReadOnly and FTeamMap, load the picture, fill MappaPanel through
 * ShowSymbols, then run modally through RunModal. While recording, eventFilter passes the map's
 * mouse moves and left presses to MapMouseMove and MapClick. MapClick writes normalized
 * coordinates into the shot and then either enables OK or starts ConfirmTimer while a
 * TInputSwallower hold eats input. SetPlayer or SetTeam must come first, since the modal calls
 * throw without them.
 */
#include "ui/court/FMappaTiro.h"

#include "controls/QVXButtons.h"
#include "controls/QVXComCtrls.h"
#include "model/CNConfig.h"
#include "model/CNConsts.h"
#include "model/CNEventiMappa.h"
#include "model/CNScoringLib.h"
#include "model/CNUtils.h"
#include "model/MScoring.h"
#include "platform/rtl/AtomicFile.h"
#include "platform/rtl/Guards.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/IconFont.h"
#include "platform/ui/Layout.h"
#include "platform/ui/PlainText.h"
#include "ui/app/CNFormActions.h"
#include "ui/app/CNFormUtils.h"
#include "ui/court/FPlayer.h"
#include "ui/court/FRiepilogoSquadra.h"

#include <QApplication>
#include <QBuffer>
#include <QCloseEvent>
#include <QDir>
#include <QImageWriter>
#include <QMouseEvent>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QShowEvent>

#include <algorithm>
#include <optional>

namespace {

// Spacing handed to CenterVisibleControlsInPanel each time the bottom buttons are laid out.
constexpr int ButtonMargin = 10;
// The export dialog is resized to this before the map is grabbed, so exported images share one
// size.
const QSize ExportClientSize(1058, 866);

// The map types the images folder holds; a game naming another (a damaged or
// foreign file) gets the standard court, never a path of its own making.
const char* const MapTypes[] = {"STD", "PRO"};

// Eats mouse and keyboard input while the recorded shot waits for its
// confirmation delay, so that no click lands on the map or the court behind.
// One filter for the whole program, installed once and switched by holds: Qt
// walks the application's filters by index while it delivers an event, and a
// filter installed during that delivery (the key that opened the map) moves
// the others one place on, so the next one would see the same event twice.
class TInputSwallower : public QObject {
public:
    // Installs the filter when it is not yet (before any event is delivered).
    static TInputSwallower& Instance() {
        // A QPointer, so if the application destroys the filter, a later call creates and installs
        // a new one instead of using a dangling pointer.
        static QPointer<TInputSwallower> instance;
        if (!instance) {
            // Parented to the application object, so it lives until the application is destroyed.
            instance = new TInputSwallower(QCoreApplication::instance());
            QCoreApplication::instance()->installEventFilter(instance);
        }
        return *instance;
    }

    // Input is eaten while one hold or more lives.
    class THold {
    public:
        // Taking a hold goes through Instance(), so the filter is installed if it was not yet.
        THold() : FSwallower(&Instance()) { ++FSwallower->FHolds; }
        ~THold() {
            // The swallower may already be gone at application teardown; the hold then has nothing
            // to decrement.
            if (FSwallower)
                --FSwallower->FHolds;
        }
        // Not copyable, so each hold decrements the count exactly once.
        THold(const THold&) = delete;
        THold& operator=(const THold&) = delete;

    private:
        QPointer<TInputSwallower> FSwallower;
    };

protected:
    // Returning true consumes the event. Paint and timer events fall through to default, so the
    // map still repaints and ConfirmTimer still fires while input is eaten.
    bool eventFilter(QObject*, QEvent* event) override {
        // No hold alive: every event passes untouched.
        if (FHolds <= 0)
            return false;
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        // Shortcut events are eaten as well as key presses, so no action can fire by key during
        // the delay.
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
            return true;
        default:
            return false;
        }
    }

private:
    explicit TInputSwallower(QObject* parent) : QObject(parent) {}
    int FHolds = 0;
};

// As designed, typing slips included: these are the texts the translations key on.
const TFormActionRow<TfmMappaTiro> ActionRows[] = {
    {&TfmMappaTiro::ChangeColorAction, "ChangeColorAction", "Different colors",
     "Use a different color in every quarter", "palette"},
    {&TfmMappaTiro::StampaMappaAction, "StampaMappaAction", "Print", "Print the map", "printer"},
    {&TfmMappaTiro::ConfermaTiroAction, "ConfermaTiroAction", "OK (Enter)",
     "Confirm the shoot and leave the map", "check-circle"},
    {&TfmMappaTiro::AnnullaTiroAction, "AnnullaTiroAction", "Cancel (Esc)",
     "Cancel the operatione and leave the map", "pen-off"},
    {&TfmMappaTiro::ChiudiMappaAction, "ChiudiMappaAction", "Close (Esc)", "CLose (Esc)",
     "close-octagon"},
    {&TfmMappaTiro::AiutoAction, "AiutoAction", "Help", "How to use the map", "help-circle"},
};

// Makes a borderless, named, aligned panel for the header, bottom and map border areas.
TPanel* NewPanel(QWidget* parent, const char* name, TAlign align) {
    auto* panel = new TPanel(parent);
    panel->setObjectName(QLatin1String(name));
    panel->SetBevelOuter(bvNone);
    panel->SetAlign(align);
    return panel;
}

} // namespace

TfmMappaTiro::TfmMappaTiro(QWidget* owner) : TfmBase(owner) {
    SetCaption(QStringLiteral("Shooting Map"));
    setWindowFlags(Qt::Window | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    SetClientWidth(794);
    SetClientHeight(662);
    setMinimumSize(800, 600);

    Images = new TIconFontImageList(this, 24);
    Images->setObjectName(QStringLiteral("Images"));
    UpdateIconColorsForStyle(Images);
    ActionList = new TActionList(this);
    ActionList->setObjectName(QStringLiteral("ActionList"));
    // Sets the action members from ActionRows; the OnExecute assignments below depend on it having
    // run.
    CreateFormActions(this, ActionList, ActionRows, Images);
    ChangeColorAction->OnExecute = [this](TBasicAction*) { ChangeColors(); };
    StampaMappaAction->OnExecute = [this](TBasicAction*) { PrintMap(); };
    // Both OK and the two cancel actions end the modal loop by setting the result that RilevaTiro
    // tests against mrOk.
    ConfermaTiroAction->OnExecute = [this](TBasicAction*) { SetModalResult(mrOk); };
    AnnullaTiroAction->OnExecute = [this](TBasicAction*) { SetModalResult(mrCancel); };
    ChiudiMappaAction->OnExecute = [this](TBasicAction*) { SetModalResult(mrCancel); };
    AiutoAction->OnExecute = [this](TBasicAction*) { ShowHelpContext(HelpContext()); };
    AddHelpAction(AiutoAction);

    // Kept hidden until FormShow sizes it to a header; a dialog without a header never shows it.
    PlayerPanel = NewPanel(this, "PlayerPanel", alTop);
    PlayerPanel->SetHeight(155);
    PlayerPanel->SetVisible(false);

    BottomPanel = NewPanel(this, "BottomPanel", alBottom);
    BottomPanel->SetHeight(48);
    QFont bottomFont = font();
    // A font set in pixels reports a positive pixelSize() and a point size of -1, so the
    // enlargement uses whichever unit the font carries.
    if (bottomFont.pixelSize() > 0)
        bottomFont.setPixelSize(bottomFont.pixelSize() + 3); // 2 points at 96 pixels per inch
    else
        bottomFont.setPointSizeF(bottomFont.pointSizeF() + 2);
    bottomFont.setBold(true);
    BottomPanel->setFont(bottomFont);
    BottomPanel->installEventFilter(this);
    // The bold font is captured by value, so every button gets the same enlarged copy.
    const auto addButton = [this, bottomFont](const char* name, TAction* action) {
        auto* button = new TQVXBitBtn(BottomPanel);
        button->setObjectName(QLatin1String(name));
        // Set on each button: a style sheet does not hand the panel's font down.
        button->setFont(bottomFont);
        // The designed 140 x 39; LayOutButtons widens a button whose caption needs more.
        button->SetBounds(0, 0, 140, 39);
        button->setIconSize(QSize(24, 24));
        // Only OK takes keyboard focus among the bottom buttons.
        button->SetTabStop(false);
        button->SetAction(action);
        return button;
    };
    ChangeColorButton = addButton("ChangeColorButton", ChangeColorAction);
    StampaMappaButton = addButton("StampaMappaButton", StampaMappaAction);
    OKButton = addButton("OKButton", ConfermaTiroAction);
    OKButton->SetTabStop(true);
    // OK is the default and Chiudi the cancel button, matching the Enter and Esc in their
    // captions.
    OKButton->SetDefault(true);
    ChiudiButton = addButton("ChiudiButton", ChiudiMappaAction);
    ChiudiButton->SetCancel(true);
    AiutoButton = addButton("AiutoButton", AiutoAction);

    tcMappa = new TQVXTabControl(this);
    tcMappa->setObjectName(QStringLiteral("tcMappa"));
    tcMappa->SetAlign(alClient);
    // Switching the quarter tab redraws the symbols through QuarterFilter.
    tcMappa->OnChange = [this](TTabControl*) { ShowSymbols(); };
    MappaBorderPanel = NewPanel(tcMappa, "MappaBorderPanel", alClient);
    MappaPanel = new TShotMapPanel(MappaBorderPanel);
    MappaPanel->setObjectName(QStringLiteral("MappaPanel"));
    MappaPanel->SetAlign(alClient);
    // Tracking makes MouseMove arrive with no button held, so the cursor can show whether a point
    // is a valid shot position before any click.
    MappaPanel->setMouseTracking(true);
    MappaPanel->installEventFilter(this);

    ConfirmTimer = new TTimer(this);
    ConfirmTimer->setObjectName(QStringLiteral("ConfirmTimer"));
    // Disabled until MapClick starts it for a confirmation delay.
    ConfirmTimer->SetEnabled(false);
    ConfirmTimer->SetOnTimer([this](TTimer*) { ConfirmDelayElapsed(); });

    // Created after MappaPanel because it judges points against that view and its picture.
    FCoordsInfo = std::make_unique<TCoordsInfo>(MappaPanel, &MappaPanel->Picture());
    // Installed at start-up in the program; a dialog made before that installs it now.
    TInputSwallower::Instance();
    // The on-screen symbol size; the export replaces it with the web size.
    FPercSizeTiro = GetCNConfig()->MappaTiro_PercDimTiro();
    ReadState(QStringLiteral("fmMappaTiro"));
}

// Restores the stored placement: maximized, or at the saved position and size.
void TfmMappaTiro::FormCreate(QObject* sender) {
    TfmBase::FormCreate(sender);
    // The user's placement is in screen pixels: it follows the form's scaling.
    TCNRegistry* registry = GetCNRegistry();
    if (registry->MappaTiro_FullScreen()) {
        setWindowState(Qt::WindowMaximized);
    } else {
        move(registry->MappaTiro_Left(), registry->MappaTiro_Top());
        resize(registry->MappaTiro_Width(), registry->MappaTiro_Height());
    }
}

// Only a dialog that was shown writes its placement back.
TfmMappaTiro::~TfmMappaTiro() {
    // A dialog that never showed (the export's) leaves the user's placement alone.
    if (FWasShown)
        StorePlacement();
}

void TfmMappaTiro::StorePlacement() {
    // When maximized, the normal geometry is stored, so a later unmaximized open gets a usable
    // size; the maximized state is kept separately as FullScreen.
    const QRect placed = isMaximized() ? normalGeometry() : geometry();
    TCNRegistry* registry = GetCNRegistry();
    registry->SetMappaTiro_Left(placed.left());
    registry->SetMappaTiro_Top(placed.top());
    registry->SetMappaTiro_Width(placed.width());
    registry->SetMappaTiro_Height(placed.height());
}

// ---------------------------------------------------------------------------
// Player and team

TShotMapView* TfmMappaTiro::ShotMapView() const {
    // The view that ICNShotMapOwner callers draw symbols on.
    return MappaPanel;
}

QWidget* TfmMappaTiro::HeaderFrame() const {
    // Prefers the team summary; FreeHeader clears both pointers, so normally only one is set.
    if (FFrameSquadra)
        return FFrameSquadra;
    return FFramePlayer;
}

void TfmMappaTiro::FreeHeader() {
    // Deleted through its owner's pointer: no other reference holds it.
    std::unique_ptr<QWidget> header(HeaderFrame());
    FFrameSquadra = nullptr;
    FFramePlayer = nullptr;
    PlayerPanel->SetVisible(false);
}

QWidget* TfmMappaTiro::CreatePlayerHeader(TCNPlayer* player) {
    // The player's frame without its mini map, read-only and without buttons.
    TfmPlayer* header = TfmPlayer::CreateForPlayer(this, PlayerPanel, player, false);
    header->SetVisible(false);
    header->SetShowButtons(false);
    header->UpdateGUI();
    header->AssignPlayer(player, AllRefreshModes());
    header->SetReadOnly(true);
    return header;
}

// Every call drops the previous header first, so the latest SetPlayer or SetTeam decides the
// header, and null leaves none.
void TfmMappaTiro::SetPlayer(TCNPlayer* value) {
    FPlayer = value;
    FreeHeader();
    if (!value)
        return;
    FFramePlayer = CreatePlayerHeader(value);
    SetHelpContext(HelpContextPlayerShotMap);
}

void TfmMappaTiro::SetTeam(TCNTeam* value) {
    FSquadra = value;
    FreeHeader();
    if (!value)
        return;
    // As with the player, the summary is created inside PlayerPanel and only placed and shown by
    // FormShow.
    FFrameSquadra = TfmRiepilogoSquadra::CreateForSquadra(value, PlayerPanel);
    // The summary keeps its designed size on a dialog scaled for a small
    // screen: so do its texts, not the panel's shrunken ones (a laptop's
    // header was cut down to texts too small to read).
    if (CurrentPPI() != DesignPPI) {
        // The program's size, which the scaling rounded away.
        QFont design = PlayerPanel->font();
        // The application font carries the unscaled size that the panel's font lost.
        const QFont program = QApplication::font();
        if (program.pixelSize() > 0)
            design.setPixelSize(program.pixelSize());
        else
            design.setPointSizeF(program.pointSizeF());
        FFrameSquadra->setFont(design);
        // Rebuilt so the summary lays itself out with the restored font.
        FFrameSquadra->UpdateGUI();
    }
    FFrameSquadra->Assign(value);
    SetHelpContext(HelpContextTeamShotMap);
}

// A player's game is used before a team's; with neither, null makes QuarterFilter and
// PrepareViewing show no quarters.
TCNGame* TfmMappaTiro::ShownGame() const {
    if (FPlayer)
        return FPlayer->GetGame();
    if (FSquadra)
        return FSquadra->Game();
    return nullptr;
}

// The match ignores case and returns the list's own spelling: "pro" gives "PRO", while an empty or
// unknown type such as "XYZ" gives "STD".
QString TfmMappaTiro::MapType() const {
    const TCNTeam* team = FPlayer ? FPlayer->Team() : FSquadra;
    const TCNGame* game = team ? team->Game() : nullptr;
    const QString type = game ? game->ShootingMapType() : QString();
    for (const char* known : MapTypes)
        if (type.compare(QLatin1String(known), Qt::CaseInsensitive) == 0)
            return QLatin1String(known);
    return QLatin1String(MapTypes[0]);
}

// Recording a shot whose PointsNumber is 3 loads "Shooting_map_3.gif" from the map type's folder;
// read-only viewing or no shot loads "Shooting_map.gif".
void TfmMappaTiro::LoadCourtPicture() {
    const QString file = FReadOnly || !FTiro
                             ? QStringLiteral("Shooting_map.gif")
                             : QStringLiteral("Shooting_map_%1.gif").arg(FTiro->PointsNumber());
    FPictureFileName = GetImagesPath() + MapType() + QLatin1Char('/') + file;
    MappaPanel->LoadPicture(FPictureFileName);
}

// ---------------------------------------------------------------------------
// Symbols

std::optional<QSet<QString>> TfmMappaTiro::QuarterFilter() const {
    // Tab 0 is "All" and gives no filter. Tab n stands for quarter n - 1, because PrepareViewing
    // puts "All" first.
    const int tab = tcMappa->TabIndex();
    if (tab <= 0)
        return std::nullopt;
    // The Ids of the events of the tab's quarter, gathered once: looking each
    // shot's event up would read the game's events once per shot.
    QSet<QString> events;
    const TCNGame* game = ShownGame();
    // A tab with no matching quarter gives an empty set, which hides every shot rather than
    // showing all of them.
    if (!game || tab > game->QuartersCount())
        return events;
    const TCNQuarter* quarter = game->GetQuarters(tab - 1);
    // An event names its quarter by Id, and an Id finds the first quarter of that Id.
    if (game->FindQuarter(quarter->Id()) != quarter)
        return events;
    for (int i = 0; i < game->EventsCount(); ++i) {
        const TCNEvent* event = game->GetEvents(i);
        if (event->IdGameTime() == quarter->Id())
            events.insert(event->Id());
    }
    return events;
}

void TfmMappaTiro::ShowSymbols() {
    // The symbol being recorded is taken out before ClearSymbols and added back last, so it
    // survives the redraw.
    std::unique_ptr<TTiroImage> recording = MappaPanel->TakeSymbol(FTiroImage);
    MappaPanel->ClearSymbols();
    const std::optional<QSet<QString>> quarterEvents = QuarterFilter();
    const auto addShots = [this, &quarterEvents](const TCNPlayer* player) {
        const TCNShootingMap* map = player->ShootingMap();
        for (int i = 0; i < map->TiriCount(); ++i) {
            TCNShoot* shot = map->GetTiri(i);
            // With no filter every shot is drawn; otherwise only shots whose event belongs to the
            // tab's quarter.
            if (!quarterEvents || quarterEvents->contains(shot->IdEvent()))
                MappaPanel->AddShotSymbol(this, shot, true);
        }
    };
    // Team mode draws every player's shots; otherwise only the one player's.
    if (FTeamMap && FSquadra) {
        for (int i = 0; i < FSquadra->PlayersCount(); ++i)
            addShots(FSquadra->GetPlayers(i));
    } else if (FPlayer) {
        addShots(FPlayer);
    }
    // The shot being recorded stays on top of the others.
    if (recording) {
        FTiroImage = MappaPanel->AddSymbol(std::move(recording));
        FTiroImage->RecomputeCoords();
    }
}

void TfmMappaTiro::SetPercSizeTiro(int value) {
    // An unchanged size skips recomputing every symbol.
    if (FPercSizeTiro == value)
        return;
    FPercSizeTiro = value;
    MappaPanel->RecomputeSymbols();
}

// A null owner, or an owner without a view, yields null and draws nothing.
TTiroImage* TfmMappaTiro::AddShotImage(ICNShotMapOwner* owner, TCNShoot* shot, bool readOnly) {
    TShotMapView* view = owner ? owner->ShotMapView() : nullptr;
    return view ? view->AddShotSymbol(owner, shot, readOnly) : nullptr;
}

void TfmMappaTiro::ShowPlayerShotsOnPanel(ICNShotMapOwner* owner, const TCNPlayer* player) {
    TShotMapView* view = owner ? owner->ShotMapView() : nullptr;
    if (!view)
        return;
    // The view is cleared before the null check, so a null player leaves an empty map.
    view->ClearSymbols();
    if (!player)
        return;
    const TCNShootingMap* map = player->ShootingMap();
    for (int i = 0; i < map->TiriCount(); ++i)
        view->AddShotSymbol(owner, map->GetTiri(i), true);
}

// ---------------------------------------------------------------------------
// Modal uses

void TfmMappaTiro::ArrangeButtons(bool okVisible) {
    // OK shows only in recording without a delay; with a delay, the timer confirms. Print is
    // offered only when viewing.
    ConfermaTiroAction->SetVisible(okVisible);
    AiutoAction->SetVisible(true);
    StampaMappaAction->SetVisible(FReadOnly);
    LayOutButtons();
}

void TfmMappaTiro::LayOutButtons() {
    // As designed, 140 wide; wider where a caption (translated, with its glyph) needs it.
    for (TQVXBitBtn* button :
         {ChangeColorButton, StampaMappaButton, OKButton, ChiudiButton, AiutoButton})
        button->SetWidth(std::max(140, button->sizeHint().width()));
    CenterVisibleControlsInPanel(BottomPanel, ButtonMargin);
}

// Every modal use ends here, so the timer and input hold are always cleaned up and the maximized
// state stored.
TModalResult TfmMappaTiro::RunModal() {
    const TModalResult result = ShowModal();
    // The run may have ended inside the confirmation delay (the window went).
    ConfirmTimer->SetEnabled(false);
    // Dropping the hold lets input through again even if the dialog closed mid-delay.
    FInputSwallower.reset();
    if (FWasShown)
        GetCNRegistry()->SetMappaTiro_FullScreen(isMaximized());
    return result;
}

bool TfmMappaTiro::RilevaTiro(TCNShoot* shot) {
    if (!FPlayer)
        throw Exception(UNASSIGNED_GIOCATORE());
    if (!shot)
        throw Exception(QStringLiteral("Internal error: no shot to place"));
    // While recording, Esc and the close button cancel the shot rather than just close the map.
    ChiudiButton->SetAction(AnnullaTiroAction);
    ChiudiButton->SetCancel(true);
    FReadOnly = false;
    FTeamMap = false;
    FTiro = TInstantRef<TCNShoot>::Share(shot);
    // Clears any point left from an earlier use, so OK cannot confirm a stale position.
    FCoordsInfo->ResetClickPoint();
    // Called after FTiro is set, because the picture's name depends on the shot's points.
    LoadCourtPicture();
    ShowSymbols();
    const int delay = GetCNConfig()->MappaTiro_RitardoConferma();
    // OK confirms a position, so it waits for the first valid click.
    ConfermaTiroAction->SetEnabled(false);
    ArrangeButtons(delay <= 0);
    // No quarter tabs while recording: only the one player's shots are shown.
    tcMappa->SetTabs({});
    // Only OK, or the elapsed delay, counts; cancel, Esc or closing the window all give false.
    return RunModal() == mrOk;
}

void TfmMappaTiro::PrepareViewing(bool player) {
    if (player && !FPlayer)
        throw Exception(UNASSIGNED_GIOCATORE());
    if (!player && !FSquadra)
        throw Exception(UNASSIGNED_SQUADRA());
    ChiudiButton->SetAction(ChiudiMappaAction);
    ChiudiButton->SetCancel(true);
    FReadOnly = true;
    FTeamMap = !player;
    LoadCourtPicture();
    ArrangeButtons(false);
    // "All" comes first, then one tab per quarter in game order, which QuarterFilter relies on.
    QStringList tabs{STR_ALLTEMPI()};
    if (const TCNGame* game = ShownGame())
        for (int i = 0; i < game->QuartersCount(); ++i)
            tabs << PlainCaption(game->GetQuarters(i)->Description());
    tcMappa->SetTabs(tabs);
    tcMappa->SetTabIndex(0);
    ShowSymbols();
}

void TfmMappaTiro::MostraMappaPlayer() {
    PrepareViewing(true);
    RunModal();
}

void TfmMappaTiro::MostraMappaSquadra() {
    PrepareViewing(false);
    RunModal();
}

// ---------------------------------------------------------------------------
// Recording by mouse

bool TfmMappaTiro::eventFilter(QObject* watched, QEvent* event) {
    // Read-only maps get no recording behaviour. Only a left press is consumed; moves and other
    // buttons go on to the base filter.
    if (watched == MappaPanel && !FReadOnly) {
        if (event->type() == QEvent::MouseMove) {
            MapMouseMove(static_cast<QMouseEvent*>(event)->position().toPoint());
        } else if (event->type() == QEvent::MouseButtonPress) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::LeftButton) {
                MapClick(mouse->position().toPoint());
                return true;
            }
        }
    } else if (watched == BottomPanel && event->type() == QEvent::Resize) {
        LayOutButtons();
    }
    return TfmBase::eventFilter(watched, event);
}

void TfmMappaTiro::MapMouseMove(QPoint point) {
    FCoordsInfo->SetClickPoint(point);
    if (FCoordsInfo->IsValidShotPoint()) {
        MappaPanel->setCursor(Qt::PointingHandCursor);
    } else {
        MappaPanel->setCursor(Qt::ArrowCursor);
        // A point off the valid area clears the click point, so MapClick ignores it instead of
        // reusing an older valid one.
        FCoordsInfo->ResetClickPoint();
    }
}

void TfmMappaTiro::MapClick(QPoint point) {
    // Judged where the button went down: no move need come first.
    MapMouseMove(point);
    // Nothing happens on an invalid point or when no shot is being recorded.
    if (!FCoordsInfo->IsClickPointSet() || !FTiro)
        return;
    // Coordinates are stored relative to the map rectangle, so the position does not depend on the
    // window's size.
    FTiro->SetCoords(
        TCNShoot::RectToNormalized(FCoordsInfo->ClickPoint(), FCoordsInfo->MappaRect()));
    // The first valid click creates the symbol; later clicks move the same one.
    if (!FTiroImage)
        FTiroImage = MappaPanel->AddShotSymbol(this, FTiro.get(), false);
    else
        FTiroImage->SetTiro(FTiro.get());
    // Painted at once, so the symbol is visible during the delay while input is eaten.
    MappaPanel->repaint();
    const int delay = GetCNConfig()->MappaTiro_RitardoConferma();
    if (delay > 0) {
        // From here until the timer fires, clicks and keys are eaten, so the first valid click
        // with a delay is final.
        FInputSwallower = std::make_shared<TInputSwallower::THold>();
        ConfirmTimer->SetInterval(delay);
        ConfirmTimer->SetEnabled(true);
        return;
    }
    // Without a delay the user must confirm; focusing OK lets Enter do it.
    ConfermaTiroAction->SetEnabled(true);
    OKButton->setFocus();
}

void TfmMappaTiro::ConfirmDelayElapsed() {
    // Stopped first so the dialog closes only once, and input is released before the modal loop
    // ends.
    ConfirmTimer->SetEnabled(false);
    FInputSwallower.reset();
    SetModalResult(mrOk);
}

// ---------------------------------------------------------------------------
// Colours and printing

void TfmMappaTiro::ChangeColors() {
    TCNRegistry* registry = GetCNRegistry();
    // The colour choice is a global setting, so the map and every player frame's mini map are
    // redrawn with it.
    registry->SetMappaTiro_ColoriDiversi(!registry->MappaTiro_ColoriDiversi());
    ShowSymbols();
    if (TCNGame* game = ShownGame())
        game->RefreshPlayerFrames();
}

void TfmMappaTiro::PrintMap() {
    TPrintDialogRequest request;
    request.DocumentTitle = Caption();
    request.Print = [this](QPagedPaintDevice& printer) {
        printer.setPageOrientation(QPageLayout::Landscape);
        const QImage page = [this] {
            // The page shows the map and its header, not the buttons.
            BottomPanel->SetVisible(false);
            // The buttons come back even if grabbing throws.
            const TScopeExit showButtons([this] { BottomPanel->SetVisible(true); });
            AlignControls(this);
            return grab().toImage();
        }();
        // Laid out again with the buttons restored, so the dialog looks as before the print.
        AlignControls(this);
        QPainter painter(&printer);
        const QRect area = painter.viewport();
        QSize fitted = page.size();
        // Scaled to fit with its aspect kept: a 1000 x 800 image on a 4000 x 2000 area is drawn at
        // 2500 x 2000 from the top-left.
        fitted.scale(area.size(), Qt::KeepAspectRatio);
        painter.drawImage(QRect(area.topLeft(), fitted), page);
    };
    Dialogs().PrintDialog(request);
}

// ---------------------------------------------------------------------------
// Showing and closing

void TfmMappaTiro::showEvent(QShowEvent* event) {
    // Marks the dialog as shown, which lets the destructor, RunModal and closeEvent store
    // placement.
    FWasShown = true;
    TfmBase::showEvent(event);
    raise();
    activateWindow();
}

void TfmMappaTiro::FormShow(QObject* sender) {
    TfmBase::FormShow(sender);
    QWidget* header = HeaderFrame();
    if (!header)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const TScopeExit restoreCursor([] { QApplication::restoreOverrideCursor(); });
    // Ten pixels above the header, set by the move below, and ten below it.
    PlayerPanel->SetHeight(header->height() + 20);
    PlayerPanel->SetVisible(true);
    header->move((PlayerPanel->width() - header->width()) / 2, 10);
    if (FFrameSquadra)
        FFrameSquadra->UpdateGUI();
    header->show();
    // The minimum width is the header's width plus the window's margin around PlayerPanel, so
    // shrinking the window never cuts the header.
    setMinimumWidth(header->width() + (width() - PlayerPanel->width()));
}

void TfmMappaTiro::closeEvent(QCloseEvent* event) {
    TfmBase::closeEvent(event);
    // As in RunModal, only a dialog that was shown stores the state.
    if (FWasShown)
        GetCNRegistry()->SetMappaTiro_FullScreen(isMaximized());
}

// ---------------------------------------------------------------------------
// JPEG export

void TfmMappaTiro::SaveShootingMapPlayer(TCNPlayer* player, const QString& folder,
                                         const QString& fileName) {
    SaveShootingMapImage(player, nullptr, folder, fileName);
}

void TfmMappaTiro::SaveShootingMapTeam(TCNTeam* team, const QString& folder,
                                       const QString& fileName) {
    SaveShootingMapImage(nullptr, team, folder, fileName);
}

void TfmMappaTiro::SaveShootingMapImage(TCNPlayer* player, TCNTeam* team, const QString& folder,
                                        const QString& fileName) {
    // Throws only when neither a player nor a team is given.
    if (!player && !team)
        throw Exception(UNASSIGNED_GIOCATORE() + QLatin1Char(' ') + UNASSIGNED_SQUADRA());
    // Never shown, so its destructor leaves the stored placement alone.
    const std::unique_ptr<TfmMappaTiro> dialog = CreateForm<TfmMappaTiro>();
    dialog->SetPercSizeTiro(GetCNConfig()->MappaTiro_PercDimTiroWEB());
    dialog->setMinimumSize(0, 0);
    // Not maximized, so resize alone decides the size.
    dialog->setWindowState(Qt::WindowNoState);
    dialog->BottomPanel->SetVisible(false);
    dialog->tcMappa->SetTabs({});
    dialog->SetPlayer(player);
    // SetTeam frees any header SetPlayer made; with a player only FPlayer remains, matching the
    // hidden PlayerPanel.
    dialog->SetTeam(team);
    dialog->PlayerPanel->SetVisible(false);
    dialog->resize(ExportClientSize);
    // Lays the children out at the new size without showing the window.
    AlignControls(dialog.get());
    dialog->FReadOnly = true;
    dialog->FTeamMap = !player;
    dialog->LoadCourtPicture();
    dialog->ShowSymbols();
    // Only the map and its border are captured: no header, tabs or buttons.
    const QImage image = dialog->MappaBorderPanel->grab().toImage();

    QByteArray bytes;
    QBuffer buffer(&bytes);
    // Encoded in memory first, so a failed encode throws before the target file is touched.
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    const QString target = QDir(folder).filePath(fileName);
    if (!writer.write(image))
        throw EFCreateError(
            QStringLiteral("Cannot create file \"%1\". %2").arg(target, writer.errorString()));
    WriteFileAtomic(target, bytes);
}

// ---------------------------------------------------------------------------

void InstallShotMapDialog() {
    // Now, before any key can open the dialog.
    TInputSwallower::Instance();
    SetShotLocatorFactory(
        []() -> std::unique_ptr<ICNShotLocator> { return CreateForm<TfmMappaTiro>(); });
    // The player frame's map button and mini map show the player's shots here.
    TfmPlayer::SetShowPlayerMap([](TCNPlayer* player) {
        // The dialog is destroyed as soon as the map is closed.
        const std::unique_ptr<TfmMappaTiro> dialog = CreateForm<TfmMappaTiro>();
        dialog->SetPlayer(player);
        dialog->MostraMappaPlayer();
    });
}
