/*
 * The program's main window. It builds its own widget tree, actions and timers in code, shows the
 * open game's scoreboard and player frames on court and bench boxes, and passes every file command
 * to a TCNGameDocument it owns. The document reports back through signals connected in
 * FollowDocument: GameOpened leads to MostraPartita, which frees the old frames, makes new ones
 * and has ArrangeLayout apply what ArrangeCourtLayout computes. An event filter installed on the
 * whole application previews keys for scoring, turns pointer moves into cleared active frames and
 * pane-closing timers, and fits the side captions on resize. Actions come from static tables, each
 * with an enable rule checked against CommandState on every idle update, while the settings pages
 * enable Apply by comparing what they show with the stored values.
 */
#include "ui/main/FMainModern.h"

#include "controls/FQVSelectOption.h"
#include "controls/QVElidedText.h"
#include "controls/QVXMenus.h"
#include "foundation/QVWin32.h"
#include "foundation/QVXMessage.h"
#include "model/CNConfig.h"
#include "model/CNConsts.h"
#include "model/CNFakeConnector.h"
#include "model/CNTimedThread.h"
#include "model/CNUtils.h"
#include "platform/gui/Hourglass.h"
#include "platform/os/Folders.h"
#include "platform/os/ShellOpen.h"
#include "platform/rtl/Guards.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/Application.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/IconFont.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/Styles.h"
#include "platform/ui/WinXCtrls.h"
#include "ui/analysis/FAnalisi.h"
#include "ui/analysis/FCronologiaPartita.h"
#include "ui/analysis/FVCLThemeSelector.h"
#include "ui/app/CNFormActions.h"
#include "ui/app/FProgress.h"
#include "ui/court/CNCourtLayout.h"
#include "ui/court/CNScoringKeys.h"

#include "controls/FQVXAboutVCL.h"
#include "controls/QVXButtons.h"
#include "controls/QVXLayoutControls.h"
#include "foundation/QVGraphicUtils.h"
#include "model/CNScoringLib.h"
#include "platform/gui/Dialogs.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Layout.h"
#include "platform/ui/Styles.h"
#include "ui/app/CNFormUtils.h"
#include "ui/app/FSplash.h"
#include "ui/court/FMappaTiro.h"
#include "ui/court/FPlayer.h"
#include "ui/court/FRiserva.h"
#include "ui/court/FTabellone.h"
#include "ui/court/FrameStack.h"
#include "ui/input/CNInputRules.h"
#include "ui/input/FInput.h"
#include "ui/main/CNExports.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontComboBox>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QScreen>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSlider>
#include <QTabBar>
#include <QThread>
#include <QTimer>
#include <QToolTip>

#include <algorithm>
#include <iterator>
#include <optional>
#include <utility>

namespace {

// Scoreboard size the layout uses while no scoreboard frame exists; once MostraPartita has made
// one, TabelloneWidth and TabelloneHeight return its made size, FTabelloneSize, instead.
constexpr int DefaultTabelloneWidth = 350;
constexpr int DefaultTabelloneHeight = 220;
// Height of each caption box over a court or bench box. CourtPictureRect and CourtMetrics both
// receive it, so the background picture and the player frames start below the caption.
constexpr int CaptionHeight = 24;

// Hides the boxes while frames are made in them; shown again on every way out.
class THiddenWhileBuilding {
public:
    explicit THiddenWhileBuilding(std::initializer_list<QWidget*> boxes) : FBoxes(boxes) {
        for (QWidget* box : FBoxes)
            box->hide();
    }
    ~THiddenWhileBuilding() {
        for (QWidget* box : FBoxes)
            box->show();
    }
    THiddenWhileBuilding(const THiddenWhileBuilding&) = delete;
    THiddenWhileBuilding& operator=(const THiddenWhileBuilding&) = delete;

private:
    // Held as raw pointers: the boxes must outlive the guard, as the window's own children do in
    // MostraPartita.
    std::vector<QWidget*> FBoxes;
};

// Shows the progress hook for an operation of max steps when built and hides it when destroyed, so
// the hook also goes when making a frame throws part way through.
class TProgressGuard {
public:
    TProgressGuard(const QString& operation, int max) { ShowProgress(operation, max, false, 1, 0); }
    ~TProgressGuard() { HideProgress(); }
    TProgressGuard(const TProgressGuard&) = delete;
    TProgressGuard& operator=(const TProgressGuard&) = delete;
};

// A borderless named panel. The given width and height are its starting bounds before the
// alignment takes over; ArrangeLayout and the events later set the real sizes.
TPanel* MakePanel(QWidget* parent, const char* name, TAlign align, int width, int height) {
    auto* panel = new TPanel(parent);
    panel->setObjectName(QLatin1String(name));
    panel->SetBevelOuter(bvNone);
    panel->SetBounds(0, 0, width, height);
    panel->SetAlign(align);
    return panel;
}

// A side's caption with no team to name: "%s: on court" reads "On court",
// "%s Substitutes" "Substitutes".
QString NoTeamCaption(const QString& format) {
    // The format is filled with an empty name, then leading colons and spaces are stripped and the
    // first letter raised. Traced: "%s: on court" becomes ": on court", then "on court", then "On
    // court". An empty result skips both the loop and the capital.
    QString text = Format(format, {QString()});
    while (!text.isEmpty() && (text.front() == QLatin1Char(':') || text.front().isSpace()))
        text.remove(0, 1);
    if (!text.isEmpty())
        text[0] = text.front().toUpper();
    return text;
}

// A full-width top label, CaptionHeight pixels high. It is not auto-sized, so a long team name
// cannot widen it; FitSideCaption elides the text to the width instead.
TLabel* MakeCaptionBox(QWidget* parent, const char* name, const QString& caption) {
    auto* label = new TLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->SetAutoSize(false);
    label->SetBounds(0, 0, parent->width(), CaptionHeight);
    label->SetAlign(alTop);
    label->setAlignment(Qt::AlignCenter);
    label->SetTransparent(false);
    // Opaque, on the highlight colour with the highlighted-text role, so it reads as a title bar.
    // ApplyStyle restyles it through StyleTitleColors after each change of style.
    label->SetColor(clHighlight);
    label->setForegroundRole(QPalette::HighlightedText);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    label->SetCaption(caption);
    return label;
}

// A frame stack box that fills its panel and scrolls only vertically. Mouse tracking is on for
// both the content and the viewport, so moves with no button pressed reach the window's event
// filter, which clears the active frame over empty space.
TFrameStackBox* MakeScrollBox(QWidget* parent, const char* name, TStackRange range) {
    auto* box = new TFrameStackBox(parent, range);
    box->setObjectName(QLatin1String(name));
    box->SetAlign(alClient);
    box->setFrameShape(QFrame::NoFrame);
    box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    box->Content()->setMouseTracking(true);
    box->viewport()->setMouseTracking(true);
    return box;
}

// A 38-pixel square button with a 24-pixel icon, aligned left in its bar. The icon name is added
// to the shared list and the image is taken at the index Add returns. With no focus policy a click
// leaves the keyboard focus, and so the receiver of the scoring keys, where it was.
TSpeedButton* MakeToolButton(QWidget* parent, const char* name, const char* icon,
                             TIconFontImageList* icons) {
    TSpeedButton* button = CreateToolButton(parent, name, {0, 0, 38, 38}, 24);
    button->SetAlign(alLeft);
    button->setIcon(icons->Icon(icons->Add(QLatin1String(icon))));
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

// Lets a frame of the game go: unhooked and out of sight at once, freed by
// the event loop (the caller may run inside one of its handlers). The model's
// weak reference sees it gone.
void FreeFrame(QObject* frame) {
    // A player with no court or bench frame yet passes null here and nothing happens.
    if (!frame)
        return;
    if (auto* widget = qobject_cast<QWidget*>(frame))
        widget->hide();
    ReleaseView(frame);
}

// Hands an error to the application's handler (the program's error box).
void ReportToHandler(std::exception_ptr error) {
    // With no application object the error goes back up to the caller instead of into a box.
    if (TApplication* app = TApplication::Instance())
        app->HandleException(error);
    else
        std::rethrow_exception(error);
}

} // namespace

// Construction order matters. BuildComponents makes every widget the later steps use.
// BuildFileActions creates pmRecent, which FollowDocument reads for the maximum of recent games
// and UpdateRecentFiles fills; so the actions must come before the document is followed. The save
// thread starts only once all of this is in place.
TfmMain::TfmMain(QWidget* owner) : TfmBase(owner), FDocument(std::make_unique<TCNGameDocument>()) {
    SetCaption(QStringLiteral("Courtnote"));
    SetClientWidth(1200);
    SetClientHeight(760);
    setMinimumSize(900, 600);
    SetHelpContext(HelpContextMainWindow);
    BuildComponents();

    // The fonts of the images folder: without them the scoreboard and the
    // icons cannot be drawn, so a missing one stops the start.
    if (TIconFontImageList::FontMissing()) {
        LoadFontResource(IconFontFileName);
        LoadIconFont(GetCNConfig()->ImagesPathDelim() + IconFontFileName);
    }
    LoadFontResource(DotMatrixFontFileName);

    // FirstActionUpdate calls this only while no style is stored yet.
    ThemeAction = [this] { ChooseTheme(); };

    // Every key reaches the window before the focused control.
    qApp->installEventFilter(this);
    // The first start's work (theme, samples, command-line game) once the window is up.
    TIdlePump::Instance().SetFirstUpdateHook([form = QPointer<TfmMain>(this)] {
        if (form)
            form->FirstActionUpdate();
    });
    BuildFileActions();
    FollowDocument();
    UpdateRecentFiles();
    StartSaveThread();

    // Read last, under the key fmMain, once every part of the window exists.
    ReadState(QStringLiteral("fmMain"));
}

// Runs after the base class has translated the form. ResetBackgrounds loads the pictures and lays
// out the court; ApplyStyle comes before the geometry and before the required-field colour is
// taken from the style.
void TfmMain::FormCreate(QObject* sender) {
    TfmBase::FormCreate(sender);
    // After the translation: these captions are the program's, not the design's.
    UpdateSingleTeamCaptions();
    ResetBackgrounds();
    // Both panes open over the court instead of pushing it aside; only the menu pane's sliding
    // step is set here.
    SVMenu->SetDisplayMode(svmOverlay);
    SVMenu->SetAnimationStep(50);
    svSettings->SetDisplayMode(svmOverlay);
    ApplyStyle();
    // Most of the monitor, then maximised: the normal frame left behind full
    // screen or maximising is that large.
    if (QScreen* monitor = screen()) {
        const QRect area = monitor->availableGeometry();
        // The margin follows the scale. At a DPIScale of 1.5 it is 150 pixels, so an available
        // area of 1920x1040 gives a normal frame of 1770x890, and never less than the 900x600
        // minimum.
        const int margin = int(Round(100.0 * DPIScale()));
        setGeometry(area.left(), area.top(), std::max(minimumWidth(), area.width() - margin),
                    std::max(minimumHeight(), area.height() - margin));
    }
    // The maximised flag is added to the state the window already has, not put in its place.
    setWindowState(windowState() | Qt::WindowMaximized);
    UpdateMainCaption();
    // Taken after ApplyStyle, so the colour belongs to the style now in use.
    LayoutControlsDefaults().RequiredFieldColor = StyledColor(clInfoBk);
    RecentGamesItem->SetCaption(STR_RECENT_GAMES());
    RecentGamesItem->SetHint(HINT_RECENT_GAMES());
}

// The font is set before the base Loaded, which scales the form and so scales this font with it.
void TfmMain::Loaded() {
    // The user's font, not the parent's: the title and the four captions follow
    // it. Scaled to the monitor with the form, as every text of the form is.
    setFont(GetCNRegistry()->Font());
    TfmBase::Loaded();
    ApplyScreenFonts();
    UpdateTitleFonts();
    // Closed with the animation off, so the pane starts closed without sliding; the animation is
    // back on for the user's own openings.
    svSettings->SetUseAnimation(false);
    CloseSettings();
    svSettings->SetUseAnimation(true);
    // The settings pages show no tabs: the list and Back choose them.
    if (auto* tabs = pcSettings->findChild<QTabBar*>())
        tabs->hide();
}

// Teardown order: the save thread stops first, so no auto-save runs while the game and frames are
// taken down. The event filter goes next, so no event reaches a half-destroyed window, and the
// clock timer stops ticking into TimerTimer. The document is freed last.
TfmMain::~TfmMain() {
    StopSaveThread();
    qApp->removeEventFilter(this);
    Timer->SetEnabled(false);
    ClearActiveFrames();
    // The frames of the game go with the window; the game must not call them afterwards.
    FreeGameFrames();
    // The game goes unannounced: the window that would follow is going too.
    FDocument->disconnect(this);
    FDocument.reset();
}

// Builds the widget tree. paClient holds a bottom area, which has the two bench columns with the
// scoreboard place between them, under a splitter. Above it are the right court column, a hidden
// vertical splitter and the left court filling the rest. The menu pane sits on the left and the
// settings pane on the right.
void TfmMain::BuildComponents() {
    // FIcons holds the tool bar's icons and FMenuIcons, made in BuildFileActions, holds those of
    // the panes; ApplyStyle picks between the two lists by icon name.
    auto* icons = FIcons = new TIconFontImageList(this, 24);
    icons->setObjectName(QStringLiteral("IconFontsImageList"));

    panlTop = MakePanel(this, "panlTop", alTop, width(), 38);
    lblTitle = new TLabel(panlTop);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    lblTitle->SetAutoSize(false);
    lblTitle->SetAlign(alClient);
    lblTitle->setAlignment(Qt::AlignCenter);
    QFont titleFont = lblTitle->font();
    titleFont.setPixelSize(18);
    titleFont.setBold(true);
    lblTitle->setFont(titleFont);
    lblTitle->SetCaption(QStringLiteral("COURTNOTE"));

    tbMenu = MakePanel(panlTop, "tbMenu", alLeft, 45, 38);
    btMenu = MakeToolButton(tbMenu, "btMenu", "menu", icons);
    // 3*38+4 = 118 pixels: three 38-pixel buttons placed at 0, 38 and 76 below, with 4 pixels
    // spare.
    tbSettings = MakePanel(panlTop, "tbSettings", alRight, 3 * 38 + 4, 38);
    btAppereanceNew = MakeToolButton(tbSettings, "btAppereanceNew", "palette", icons);
    btTuttoSchermo = MakeToolButton(tbSettings, "btTuttoSchermo", "fullscreen", icons);
    btSettings = MakeToolButton(tbSettings, "btSettings", "cog", icons);
    btAppereanceNew->SetLeft(0);
    btTuttoSchermo->SetLeft(38);
    btSettings->SetLeft(76);

    SVMenu = new TSplitView(this);
    SVMenu->setObjectName(QStringLiteral("SVMenu"));
    SVMenu->SetPlacement(svpLeft);
    SVMenu->SetCloseStyle(svcCompact);
    SVMenu->SetOpenedWidth(200);
    SVMenu->SetCompactWidth(45);
    // Closed from the start, without sliding.
    SVMenu->SetUseAnimation(false);
    SVMenu->SetOpened(false);
    SVMenu->SetUseAnimation(true);
    SVMenu->SetAlign(alLeft);

    svSettings = new TSplitView(this);
    svSettings->setObjectName(QStringLiteral("svSettings"));
    svSettings->SetPlacement(svpRight);
    svSettings->SetCloseStyle(svcCollapse);
    svSettings->SetOpenedWidth(300);
    svSettings->SetCompactWidth(45);
    svSettings->SetUseAnimation(false);
    svSettings->SetOpened(false);
    svSettings->SetUseAnimation(true);
    svSettings->SetAlign(alRight);
    svSettings->installEventFilter(this);

    // Starting size 1155x722: the 1200x760 client less the 45-pixel compact menu and the 38-pixel
    // top bar. The client alignment resizes it afterwards.
    paClient = MakePanel(this, "paClient", alClient, 1200 - 45, 760 - 38);

    // The bottom panel starts 220 pixels high at the foot of the client; the splitter goes 10
    // pixels above it.
    paBottom = MakePanel(paClient, "paBottom", alBottom, paClient->width(), 220);
    paBottom->SetTop(paClient->height() - 220);
    Splitter = new TSplitter(paClient);
    Splitter->setObjectName(QStringLiteral("Splitter"));
    // Placed after taking its side: a splitter keeps its size across the side.
    Splitter->SetAlign(alBottom);
    Splitter->SetBounds(0, paBottom->Top() - 10, paClient->width(), 10);
    // Only a starting value: every ArrangeLayout sets the minimum the court layout computes.
    Splitter->SetMinSize(200);
    // Moving the splitter changes the court panels' height, so the background pictures are placed
    // again.
    Splitter->OnMoved = [this](TSplitter*) { ArrangeCourtPanels(); };

    paBenchLeft = MakePanel(paBottom, "paBenchLeft", alLeft, 380, 220);
    stBenchLeft = MakeCaptionBox(paBenchLeft, "stBenchLeft", QStringLiteral("Substitutes"));
    sbBenchLeft = MakeScrollBox(paBenchLeft, "sbBenchLeft", TStackRange::srHeights);
    paBenchRight = MakePanel(paBottom, "paBenchRight", alRight, 380, 220);
    stBenchRight = MakeCaptionBox(paBenchRight, "stBenchRight", QStringLiteral("Substitutes"));
    sbBenchRight = MakeScrollBox(paBenchRight, "sbBenchRight", TStackRange::srHeights);
    paTabellone = MakePanel(paBottom, "paTabellone", alClient, 350, 220);

    // The right column starts 432 wide. The vertical splitter between the columns stays hidden
    // until the layout asks for it, and ArrangeLayout places it just left of paRight.
    paRight = MakePanel(paClient, "paRight", alRight, 432, 400);
    SplitterVert = new TSplitter(paClient);
    SplitterVert->setObjectName(QStringLiteral("SplitterVert"));
    SplitterVert->SetAlign(alRight);
    SplitterVert->SetBounds(paClient->width() - 436, 0, 4, 400);
    SplitterVert->SetMinSize(100);
    SplitterVert->setVisible(false);
    paLeft = MakePanel(paClient, "paLeft", alClient, 400, 400);

    // Both court captions start empty; FormCreate fills them through UpdateSingleTeamCaptions.
    stGiocInCampoLeft = MakeCaptionBox(paLeft, "stGiocInCampoLeft", QString());
    paCampoLeft = MakeScrollBox(paLeft, "paCampoLeft", TStackRange::srOverlapped);
    // Behind the frames, in place while they scroll.
    imBackgroundLeft = new TImage(paCampoLeft->viewport());
    // The window filters the picture's events: a pointer move over it counts as background in
    // IsBackground and calls PaneEntered.
    imBackgroundLeft->setObjectName(QStringLiteral("imBackgroundLeft"));
    stGiocInCampoRight = MakeCaptionBox(paRight, "stGiocInCampoRight", QString());
    paCampoRight = MakeScrollBox(paRight, "paCampoRight", TStackRange::srOverlapped);
    imBackgroundRight = new TImage(paCampoRight->viewport());
    imBackgroundRight->setObjectName(QStringLiteral("imBackgroundRight"));
    for (TImage* image : {imBackgroundLeft, imBackgroundRight}) {
        image->SetCenter(true);
        image->SetStretch(true);
        image->setMouseTracking(true);
        image->installEventFilter(this);
        image->lower();
    }
    // The mouse over a bench box, or over the court beside the frames, leaves no frame active.
    for (TFrameStackBox* box : {sbBenchLeft, sbBenchRight, paCampoLeft, paCampoRight}) {
        box->viewport()->installEventFilter(this);
        box->Content()->installEventFilter(this);
    }
    // The captions fit their team's name to their width.
    for (TLabel* caption : {stGiocInCampoLeft, stGiocInCampoRight, stBenchLeft, stBenchRight})
        caption->installEventFilter(this);
    // Resizes of these panels drive the layout in eventFilter: paClient runs ArrangeLayout, paLeft
    // ArrangeCourtPanels, and paRight repaints in a single-team game.
    for (QWidget* panel : {static_cast<QWidget*>(paClient), static_cast<QWidget*>(paLeft),
                           static_cast<QWidget*>(paRight)})
        panel->installEventFilter(this);

    // Ticks every second into TimerTimer, enabled from creation; a tick without a game or with the
    // clock stopped does nothing.
    Timer = new TTimer(this);
    Timer->setObjectName(QStringLiteral("Timer"));
    Timer->SetInterval(1000);
    Timer->SetOnTimer([this](TTimer*) { TimerTimer(); });
    // The pane timers start disabled. StartPaneTimer enables them, and their ticks close the pane
    // only if the pointer has left it.
    MenuTimer = new TTimer(this);
    MenuTimer->setObjectName(QStringLiteral("MenuTimer"));
    MenuTimer->SetEnabled(false);
    MenuTimer->SetOnTimer([this](TTimer*) { MenuTimerTimer(); });
    SettingsTimer = new TTimer(this);
    SettingsTimer->setObjectName(QStringLiteral("SettingsTimer"));
    SettingsTimer->SetEnabled(false);
    SettingsTimer->SetOnTimer([this](TTimer*) { SettingsTimerTimer(); });
}

// ---------------------------------------------------------------------------
// The open game

QString TfmMain::NomeFile() const {
    return FDocument->NomeFile();
}

void TfmMain::SetNomeFile(const QString& value) {
    FDocument->SetNomeFile(value);
}

void TfmMain::SetPartita(TInstantRef<TCNGame> game, const QString& fileName) {
    FDocument->SetPartita(std::move(game), fileName);
}

// The active frames are cleared first, so no frame being freed stays active. Then each team's
// court frame and bench row for every player go, and the scoreboard last. A missing team is
// skipped.
void TfmMain::FreeGameFrames() {
    ClearActiveFrames();
    if (!Partita())
        return;
    for (TCNTeam* team : {Partita()->Team(), Partita()->Opponents()}) {
        if (!team)
            continue;
        for (int i = 0; i < team->PlayersCount(); ++i) {
            TCNPlayer* player = team->GetPlayers(i);
            FreeFrame(player->FrameInCampo());
            FreeFrame(player->FrameInBench());
        }
    }
    FreeFrame(Partita()->FrameTabellone());
}

void TfmMain::ClearPartita() {
    FDocument->ClearPartita();
}

// The sides are forgotten first, so UpdateSingleTeamCaptions takes its branch with no team name.
void TfmMain::GameClosed() {
    FSquadraLeft = nullptr;
    FSquadraRight = nullptr;
    // The captions of an empty court, as at the start.
    UpdateSingleTeamCaptions();
    // The bench captions go through the translated bench format with no name, as NoTeamCaption
    // turns it.
    for (TLabel* caption : {stBenchLeft, stBenchRight})
        SetSideCaption(caption, NoTeamCaption(GIOCATORI_IN_PANCHINA()));
    ResetBackgrounds();
    ResetScrollRanges();
    ArrangeLayout();
}

// The document opens the editor through EditGame. Every signal is connected with the window as its
// context, so the connections end with the window.
void TfmMain::FollowDocument() {
    TCNGameDocument* document = FDocument.get();
    document->EditGame = [this](TCNGame* partita, const QString& fileName) {
        return EditPartita(partita, fileName);
    };
    document->SetMaxRecentGames(pmRecent->MaxHistoryfiles());
    QObject::connect(document, &TCNGameDocument::GameOpened, this,
                     [this] { MostraPartita(Partita()->Team(), Partita()->Opponents()); });
    // Frames are freed on GameClosing, while Partita() still reaches them; GameClosed then resets
    // the captions and the layout.
    QObject::connect(document, &TCNGameDocument::GameClosing, this, [this] { FreeGameFrames(); });
    QObject::connect(document, &TCNGameDocument::GameClosed, this, [this] { GameClosed(); });
    QObject::connect(document, &TCNGameDocument::RecentGamesChanged, this,
                     [this] { UpdateRecentFiles(); });
    // The title names the open file, whichever step gave or took it.
    QObject::connect(document, &TCNGameDocument::FileNameChanged, this,
                     [this] { UpdateMainCaption(); });
    // Auto-save failures arrive as text and are wrapped in an Exception, so they reach the same
    // error box as any other failure.
    QObject::connect(document, &TCNGameDocument::AutoSaveFailed, this, [](const QString& text) {
        ReportToHandler(std::make_exception_ptr(Exception(text)));
    });
}

// Only the first argument is looked at, and its suffix is compared in any letter case:
// "match.CNGAME" opens, while "team.cnteam" or a file with no suffix is ignored.
void TfmMain::OpenCommandLineGame(const QStringList& arguments) {
    if (arguments.isEmpty())
        return;
    const QString fileName = arguments.first();
    if (QFileInfo(fileName).suffix().compare(QLatin1String("cngame"), Qt::CaseInsensitive) != 0)
        return;
    // Not added to the recent games, and the working folder stays; shown
    // when the document announces it.
    CaricaPartita(QFileInfo(fileName).absoluteFilePath());
}

// ---------------------------------------------------------------------------
// Layout

int TfmMain::TabelloneWidth() const {
    // Once a scoreboard exists its size as made is used, never its current size, which the layout
    // itself changes.
    return Partita() && Partita()->FrameTabellone() ? FTabelloneSize.width()
                                                    : DefaultTabelloneWidth;
}

int TfmMain::TabelloneHeight() const {
    return Partita() && Partita()->FrameTabellone() ? FTabelloneSize.height()
                                                    : DefaultTabelloneHeight;
}

// Gathers the client's sizes and the game's shape into TCourtLayoutInput, lets ArrangeCourtLayout
// decide, then applies the result to the panels, splitters and scoreboard in turn.
void TfmMain::ArrangeLayout() {
    auto* board = Partita() ? qobject_cast<QWidget*>(Partita()->FrameTabellone()) : nullptr;
    TCourtLayoutInput in;
    in.ClientWidth = paClient->width();
    in.HasGame = Partita() != nullptr;
    in.DoubleTeam = Partita() && Partita()->DoubleTeam();
    in.HasScoreboard = board != nullptr;
    in.ScoreboardWidth = TabelloneWidth();
    in.ScoreboardHeight = TabelloneHeight();
    in.BottomHeight = paBottom->Height();
    const TCourtLayout out = ArrangeCourtLayout(in);

    SplitterVert->setVisible(false);
    // Either the left court takes all the room the right column leaves, or it gets the computed
    // width aligned left.
    if (out.LeftFills) {
        paLeft->SetAlign(alClient);
    } else {
        paLeft->SetWidth(out.LeftWidth);
        paLeft->SetAlign(alLeft);
    }
    // A negative width leaves the right column as it is.
    if (out.RightWidth >= 0)
        paRight->SetWidth(out.RightWidth);
    SplitterVert->SetMinSize(out.SplitterVertMinSize);
    SplitterVert->setVisible(out.SplitterVertVisible);
    // Put just left of the right column, so it aligns against it.
    if (out.SplitterVertVisible)
        SplitterVert->SetLeft(paRight->Left() - SplitterVert->Width());

    Splitter->SetMinSize(out.SplitterMinSize);
    paBottom->SetHeight(out.BottomHeight);
    if (out.BenchWidthSet) {
        paBenchLeft->SetWidth(out.BenchWidth);
        paBenchRight->SetWidth(out.BenchWidth);
    }
    // The scoreboard moves between parents. Between puts it between the benches, filling
    // paTabellone; RightFoot puts it at the foot of the right column at its own height. Any other
    // place keeps its current parent.
    if (board) {
        auto* control = AsControl(board);
        if (out.Scoreboard == TScoreboardPlace::Between) {
            board->setParent(paTabellone);
            if (control)
                control->SetAlign(alClient);
        } else if (out.Scoreboard == TScoreboardPlace::RightFoot) {
            board->setParent(paRight);
            if (control) {
                // The bounds are set before the alignment, so the bottom alignment keeps the
                // board's height.
                control->SetBounds(0, paRight->height() - board->height(), paRight->width(),
                                   board->height());
                control->SetAlign(alBottom);
            }
        }
        board->show();
        // The new parent is realigned at once, so the board is in its place before it is painted.
        AlignControls(board->parentWidget());
    }
    paBottom->setVisible(out.BottomVisible);
    // 10 pixels above the bottom panel, the splitter's height from BuildComponents.
    if (out.BottomVisible)
        Splitter->SetTop(paBottom->Top() - 10);
    Splitter->setVisible(out.BottomVisible);
    // Last, because the court panels' sizes are only final here.
    ArrangeCourtPanels();
}

// Each background picture takes the rectangle CourtPictureRect computes from its panel's size
// below the caption, and is lowered behind the frames. The right picture is placed only with no
// game or with two teams, since a single-team game clears it.
void TfmMain::ArrangeCourtPanels() {
    auto place = [](TImage* image, TPanel* panel) {
        const QRect rect = CourtPictureRect(panel->size(), CaptionHeight);
        image->SetBounds(rect.x(), rect.y(), rect.width(), rect.height());
        image->lower();
    };
    place(imBackgroundLeft, paLeft);
    if (!Partita() || Partita()->DoubleTeam())
        place(imBackgroundRight, paRight);
}

// Each box's content shrinks to nothing and both scroll bars go back to the start, so the frames
// of the next game set the range from scratch.
void TfmMain::ResetScrollRanges() {
    for (TFrameStackBox* box : {paCampoLeft, paCampoRight, sbBenchLeft, sbBenchRight}) {
        box->Content()->resize(0, 0);
        box->horizontalScrollBar()->setValue(0);
        box->verticalScrollBar()->setValue(0);
    }
}

// The team's background is resolved against the game file's folder first. If there is no team, no
// result or no such file, the picture comes from the desktop images folder under fileName, or else
// under the image's object name plus ".bmp". With no team and no name, imBackgroundLeft loads
// "imBackgroundLeft.bmp". If that file is missing too, the picture is cleared.
void TfmMain::LoadBackground(TImage* image, TCNTeam* team, const QString& fileName) {
    const QString name =
        fileName.isEmpty() ? image->objectName() + QStringLiteral(".bmp") : fileName;
    QString candidate;
    if (team)
        candidate = ResolveInsideFolder(team->Background(), QFileInfo(NomeFile()).absolutePath());
    if (candidate.isEmpty() || !QFileInfo(candidate).isFile())
        candidate = GetCNConfig()->DesktopImagesPathDelim() + name;
    QPixmap picture;
    if (QFileInfo(candidate).isFile())
        picture.load(candidate);
    image->SetPicture(picture);
}

void TfmMain::ResetBackgrounds() {
    LoadBackground(imBackgroundLeft, nullptr);
    LoadBackground(imBackgroundRight, nullptr);
    ArrangeLayout();
}

// Each side's background comes from its own team. The captions keep the format and the upper-cased
// description apart, so FitSideCaption can elide the name alone; a null team gives an empty name.
void TfmMain::UpdateDoubleTeamCaptions() {
    LoadBackground(imBackgroundLeft, FSquadraLeft);
    LoadBackground(imBackgroundRight, FSquadraRight);
    auto name = [](TCNTeam* team) { return team ? team->Description().toUpper() : QString(); };
    SetSideCaption(stGiocInCampoLeft, GIOCATORI_IN_CAMPO(), name(FSquadraLeft));
    SetSideCaption(stGiocInCampoRight, GIOCATORI_IN_CAMPO(), name(FSquadraRight));
    SetSideCaption(stBenchLeft, GIOCATORI_IN_PANCHINA(), name(FSquadraLeft));
    SetSideCaption(stBenchRight, GIOCATORI_IN_PANCHINA(), name(FSquadraRight));
}

// The single-team court falls back to court.bmp, and the right column, which holds the bench,
// shows no picture. With a team, its name goes into the court caption and the right caption takes
// the bench format. Without a game or team, the captions are unnamed and the right column gets a
// third of the client: 1155 / 3 = 385 pixels.
void TfmMain::UpdateSingleTeamCaptions() {
    LoadBackground(imBackgroundLeft, FSquadraLeft, QStringLiteral("court.bmp"));
    imBackgroundRight->SetPicture(QPixmap());
    if (Partita() && FSquadraLeft) {
        const QString name = FSquadraLeft->Description().toUpper();
        SetSideCaption(stGiocInCampoLeft, GIOCATORI_IN_CAMPO(), name);
        SetSideCaption(stGiocInCampoRight, GIOCATORI_IN_PANCHINA(), name);
    } else {
        SetSideCaption(stGiocInCampoLeft, NoTeamCaption(GIOCATORI_IN_CAMPO()));
        SetSideCaption(stGiocInCampoRight, NoTeamCaption(GIOCATORI_IN_PANCHINA()));
        paRight->SetWidth(paClient->width() / 3);
    }
}

void TfmMain::SetSideCaption(TLabel* caption, const QString& format, const QString& name) {
    // Kept per label, so a later resize or font change can fit the same format and name again.
    FSideCaptions[caption] = {format, name};
    FitSideCaption(caption);
}

void TfmMain::FitSideCaption(TLabel* caption) {
    const auto side = FSideCaptions.find(caption);
    // A label never given a side caption keeps its text.
    if (side == FSideCaptions.end())
        return;
    // Centred, a text wider than the box would lose both ends: the name's
    // start and the words after it.
    const int room = caption->contentsRect().width() - 2 * caption->margin();
    caption->SetCaption(
        ElideFormattedName(caption->fontMetrics(), side->second.Format, side->second.Name, room));
}

// Each bench row that is a direct child of the content takes the viewport's width; rows already
// that wide are not resized again.
void TfmMain::FitBenchRows(TFrameStackBox* benchBox) {
    const int width = benchBox->viewport()->width();
    for (TfmRiserva* row :
         benchBox->Content()->findChildren<TfmRiserva*>(Qt::FindDirectChildrenOnly))
        if (row->width() != width)
            row->SetWidth(width);
}

// ---------------------------------------------------------------------------
// Keys

bool TfmMain::IsFirstKeyReceiver(QObject* watched) const {
    // Non-widgets and widgets of other windows, such as a dialog, are not looked at, so keys typed
    // in a dialog are never scored.
    if (!watched->isWidgetType())
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    if (widget->window() != this)
        return false;
    // Qt gives the press to the focused control, then to its parents while
    // they ignore it: the window looks at it once, at the first.
    QWidget* focus = const_cast<TfmMain*>(this)->focusWidget();
    // With no focused control the window itself receives the press first.
    return widget == (focus ? focus : this);
}

// True means the key is swallowed. DecodeScoringKey turns the press into a command: None passes
// the key on, and so do the clock commands when no game is open.
bool TfmMain::PreviewKey(QKeyEvent* event) {
    // The settings pane is open: its controls take no scoring key either.
    if (svSettings->Opened())
        return true;
    const TKeyDecision decision = DecodeScoringKey(
        {event->key(), event->nativeScanCode(), event->modifiers(), event->isAutoRepeat()});
    switch (decision.Command) {
    case TKeyCommand::None:
        return false;
    case TKeyCommand::ToggleClock:
    case TKeyCommand::Repeat:
        if (!Partita())
            return false;
        // Starting without a line-up is refused with the reason, as the clock's click is.
        if (decision.Command == TKeyCommand::ToggleClock &&
            (Partita()->Timer_active() || CheckPlayersLinedUp(*Partita())))
            Partita()->SetTimer_active(!Partita()->Timer_active());
        return true;
    case TKeyCommand::Record:
        break;
    }
    // A recording key goes to the active player frame, with its event type and increment, only
    // when that frame's player can record events.
    TfmPlayer* frame = ActivePlayer();
    if (frame && frame->Player() && frame->Player()->CanRecordEvents())
        frame->CreaEventoIncProp(QLatin1String(decision.Key->EventTypeId), decision.Increment);
    // Passed on: the focused control sees the key too.
    return false;
}

// Installed on the whole application and on the window's own boxes, so each case first checks what
// it is watching. Every event goes on to the base filter unless a case returns true.
bool TfmMain::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress:
        if (IsFirstKeyReceiver(watched) && PreviewKey(static_cast<QKeyEvent*>(event)))
            return true;
        break;
    case QEvent::MouseMove:
        // A move over empty court or bench space clears the active frame, which leaves the scoring
        // keys with no target.
        if (IsBackground(watched, static_cast<QMouseEvent*>(event)->position().toPoint()))
            ClearActiveFrames();
        // The pointer moving on the court, not only its arrival: the platform
        // also announces an arrival when a dialog over the court goes away.
        if (watched == imBackgroundLeft || watched == imBackgroundRight)
            PaneEntered();
        break;
    case QEvent::ToolTip:
        // A disabled entry of the menu pane shows no hint.
        if (TButtonItem* entry = MenuEntry(watched); entry && !entry->Enabled()) {
            QToolTip::hideText();
            return true;
        }
        // A tool-bar button names its key after its hint (Fullscreen: F11).
        if (auto* button = qobject_cast<QAbstractButton*>(watched);
            button && (button->parentWidget() == tbMenu || button->parentWidget() == tbSettings)) {
            // The shortcut comes from the button's linked action in the platform's own text.
            // Without a shortcut or a hint, the default tooltip shows.
            const TAction* action = LinkedAction(button);
            const QString key =
                action ? action->shortcut().toString(QKeySequence::NativeText) : QString();
            if (!key.isEmpty() && !button->toolTip().isEmpty()) {
                QToolTip::showText(
                    static_cast<QHelpEvent*>(event)->globalPos(),
                    button->toolTip() + QStringLiteral(" (") + key + QLatin1Char(')'), button);
                return true;
            }
        }
        break;
    case QEvent::MouseButtonRelease:
        // A left-button release on a colour swatch opens its colour dialog, and the event stops
        // here.
        for (std::size_t i = 0; i < Swatches.size(); ++i)
            if (watched == Swatches[i] &&
                static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
                ChooseSwatchColor(int(i));
                return true;
            }
        break;
    case QEvent::Leave:
        // Leaving a menu entry gives the pointer back its default shape.
        if (MenuEntry(watched))
            static_cast<QWidget*>(watched)->unsetCursor();
        break;
    case QEvent::Enter:
        if (TButtonItem* entry = MenuEntry(watched)) {
            // The entry's action is updated first, so the cursor shows whether it is enabled now.
            if (entry->Action())
                UpdateAction(entry->Action());
            static_cast<QWidget*>(watched)->setCursor(entry->Enabled() ? Qt::PointingHandCursor
                                                                       : Qt::ForbiddenCursor);
        }
        // Entering the settings pane cancels a pending close.
        if (watched == svSettings)
            SettingsTimer->SetEnabled(false);
        break;
    case QEvent::Show:
    // Both Show and Resize refit captions and bench rows. paCampoRight is among the boxes because
    // in a single-team game it holds the bench rows. The layout itself changes only on Resize.
    case QEvent::Resize:
        if (FSideCaptions.count(watched))
            FitSideCaption(static_cast<TLabel*>(watched));
        // A bench box's viewport narrows when its scroll bar appears.
        for (TFrameStackBox* box : {sbBenchLeft, sbBenchRight, paCampoRight})
            if (watched == box->viewport())
                FitBenchRows(box);
        if (event->type() != QEvent::Resize)
            break;
        if (watched == paClient)
            ArrangeLayout();
        else if (watched == paLeft)
            ArrangeCourtPanels();
        else if (watched == paRight && Partita() && !Partita()->DoubleTeam())
            paRight->update();
        break;
    case QEvent::FontChange:
        // A caption's new font changes its text width, so the text is fitted again.
        if (FSideCaptions.count(watched))
            FitSideCaption(static_cast<TLabel*>(watched));
        break;
    default:
        break;
    }
    return TfmBase::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------
// Clock and pane timers

void TfmMain::TimerTimer() {
    // The clock advances only while a game is open and its timer is active.
    if (!Partita() || !Partita()->Timer_active())
        return;
    try {
        Partita()->AdvanceClock(-1);
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        // Every further tick would fail again, with a box every second.
        StopClockAfterFailure();
        if (TApplication* app = TApplication::Instance())
            app->HandleException(error);
        else
            std::rethrow_exception(error);
    }
}

// First the normal stop is tried. If that throws, or the clock still runs afterwards,
// SetTimerActiveRaw forces it off. Partita() must not be null; TimerTimer checks this before
// calling.
void TfmMain::StopClockAfterFailure() {
    try {
        Partita()->SetTimer_active(false);
    } catch (...) {
        // The stop could not be recorded: the clock stops all the same.
    }
    if (Partita()->Timer_active())
        SetTimerActiveRaw(Partita(), false);
}

namespace {

// A dialog or a pop-up is up (the colour dialog a swatch opened, the recent
// games): the pointer on the court then is no sign that the user is done
// with the pane.
bool PaneInUse() {
    return QApplication::activeModalWidget() || QApplication::activePopupWidget();
}

// Started once: the court enables a pane timer on every move of the pointer,
// and restarting it each time would keep the pane open for as long as the
// pointer moves.
void StartPaneTimer(TTimer* timer) {
    if (!timer->Enabled())
        timer->SetEnabled(true);
}

// The pointer over the pane: the user works in it, whatever the court said before.
bool PointerOver(const QWidget* pane) {
    return pane->isVisible() && pane->rect().contains(pane->mapFromGlobal(QCursor::pos()));
}

} // namespace

// Only with a game open and no dialog or pop-up up. It starts the timer of each open pane, and the
// pane closes on the tick if the pointer is not over it by then.
void TfmMain::PaneEntered() {
    if (!Partita() || PaneInUse())
        return;
    if (SVMenu->Opened())
        StartPaneTimer(MenuTimer);
    if (svSettings->Opened())
        StartPaneTimer(SettingsTimer);
}

// Frames call this. Both timers start whichever pane is open; each tick checks whether its pane is
// open.
void TfmMain::TryToCloseMenu() {
    if (PaneInUse())
        return;
    StartPaneTimer(MenuTimer);
    StartPaneTimer(SettingsTimer);
}

// The timer is not stopped here: it stays enabled and its ticks do nothing while the pane is
// closed, until acMenu or ShowRecentGames disables it.
void TfmMain::MenuTimerTimer() {
    if (SVMenu->Opened() && !PaneInUse() && !PointerOver(SVMenu))
        SVMenu->Close();
}

void TfmMain::SettingsTimerTimer() {
    if (svSettings->Opened() && !PaneInUse() && !PointerOver(svSettings))
        svSettings->Close();
}

// ---------------------------------------------------------------------------
// Fonts

void TfmMain::LoadFontResource(const QString& fileName) {
    // The file is looked for in the images folder. If it is missing, an Exception carries
    // FONT_NOT_FOUND filled with the full path.
    const QString fullName = GetCNConfig()->ImagesPathDelim() + fileName;
    if (!QFileInfo(fullName).isFile())
        throw Exception(Format(FONT_NOT_FOUND(), {fullName}));
    AddFontFile(fullName);
}

// ---------------------------------------------------------------------------
// Showing a game

bool TfmMain::IsBackground(QObject* watched, QPoint position) const {
    if (watched == imBackgroundLeft || watched == imBackgroundRight)
        return true;
    for (TFrameStackBox* box : {sbBenchLeft, sbBenchRight, paCampoLeft, paCampoRight}) {
        if (watched != box->viewport() && watched != box->Content())
            continue;
        // A move over a frame comes here too, passed on by the frame's
        // controls: only the box's own empty part is background.
        QWidget* under = static_cast<QWidget*>(watched)->childAt(position);
        return !under || under == box->Content() || under == imBackgroundLeft ||
               under == imBackgroundRight;
    }
    return false;
}

// The caption box over a court or bench box spans it; the box itself is not
// laid out while it is hidden (as it is while its frames are made).
TLabel* TfmMain::CaptionOf(TFrameStackBox* box) const {
    if (box == paCampoLeft)
        return stGiocInCampoLeft;
    if (box == paCampoRight)
        return stGiocInCampoRight;
    // Every box other than the two courts and the left bench gets the right bench's caption.
    return box == sbBenchLeft ? stBenchLeft : stBenchRight;
}

// Built once per court box and handed to each player frame made for it. WindowScale is the current
// PPI over 96: at 144 PPI it is 1.5.
TCourtBoxMetrics TfmMain::CourtMetrics(TFrameStackBox* courtBox) const {
    TCourtBoxMetrics court;
    court.ClientHeight = height();
    court.TopPanelHeight = panlTop->height();
    court.CaptionHeight = CaptionHeight;
    court.CaptionWidth = CaptionOf(courtBox)->width();
    court.SplitterHeight = Splitter->height();
    court.BottomPanelHeight = paBottom->height();
    court.DoubleTeam = Partita() && Partita()->DoubleTeam();
    court.WindowScale = double(CurrentPPI()) / 96.0;
    return court;
}

// The hourglass and the hidden boxes last for the whole build and are undone even if a step
// throws. With no game only the captions and the layout change.
void TfmMain::MostraPartita(TCNTeam* leftTeam, TCNTeam* rightTeam) {
    const THourglass cursor;
    const THiddenWhileBuilding hidden({paCampoLeft, paCampoRight, sbBenchLeft, sbBenchRight});
    FSquadraLeft = leftTeam;
    ResetScrollRanges();
    if (Partita() && Partita()->DoubleTeam()) {
        FSquadraRight = rightTeam;
        UpdateDoubleTeamCaptions();
    } else {
        FSquadraRight = nullptr;
        UpdateSingleTeamCaptions();
    }
    if (!Partita()) {
        ArrangeLayout();
        return;
    }
    // Every frame of the game goes, not only those made again: a game turned
    // from two teams to one would keep the opponents' frames in the right column.
    FreeGameFrames();
    TfmTabellone* board = TfmTabellone::CreateForPartita(this, Partita());
    // Mouse activity on the scoreboard makes it the active frame, which deactivates any player or
    // bench row.
    board->OnMouseActivity = [this](TfmTabellone* sender) { SetActiveTabellone(sender); };
    board->OnCloseMenuPane = [this] { TryToCloseMenu(); };
    // Each request opens its own shot-map form for the team the scoreboard names.
    board->OnShowTeamMap = [](QWidget*, TCNTeam* team) {
        auto map = CreateForm<TfmMappaTiro>();
        map->SetTeam(team);
        map->MostraMappaSquadra();
    };
    // A single-team scoreboard is drawn half as large again.
    board->ScaleForPPI(CurrentPPI());
    // Its size as made: once it fills its place, its own size would feed the
    // layout back and grow it a little at each pass.
    FTabelloneSize = board->size();
    Partita()->SetFrameTabellone(board);
    ArrangeLayout();
    RefreshTabellone();
    board->repaint();
    SetActivePlayer(nullptr);
    // With one team, its bench rows go into the right court box instead of a bench box.
    if (Partita()->DoubleTeam()) {
        CreatePlayerFrames(FSquadraLeft, paCampoLeft, sbBenchLeft);
        CreatePlayerFrames(FSquadraRight, paCampoRight, sbBenchRight);
    } else {
        CreatePlayerFrames(FSquadraLeft, paCampoLeft, paCampoRight);
    }
    // With no focused control the window is the first key receiver, so the scoring keys work at
    // once.
    if (QWidget* focus = focusWidget())
        focus->clearFocus();
}

// A null team makes no frames. For each player the old court frame and bench row are freed before
// new ones are made, and only one of the two is visible: the court frame while the player is on
// court, the row otherwise.
void TfmMain::CreatePlayerFrames(TCNTeam* team, TFrameStackBox* courtBox,
                                 TFrameStackBox* benchBox) {
    if (!team)
        return;
    const TProgressGuard progress(OPERATION_IN_PROGRESS(), team->PlayersCount());
    const TCourtBoxMetrics court = CourtMetrics(courtBox);
    for (int i = 0; i < team->PlayersCount(); ++i) {
        TCNPlayer* player = team->GetPlayers(i);
        StepProgress(1, Format(GENERAZIONE_MAPPA_GIOCATORE(), {player->Description()}));
        // Names need not be unique: nothing looks a frame up by name.
        const QString suffix = team->Lable() + QString::number(i);

        FreeFrame(player->FrameInCampo());
        TfmPlayer* frame = TfmPlayer::CreateForPlayer(this, courtBox, player, true, &court);
        frame->setObjectName(QStringLiteral("fmPlayer") + suffix);
        // Only on its court: a frame lent to the inactive-player dialog must not
        // take the scoring keys once the dialog is gone.
        frame->OnMouseOver = [this, home = frame->parentWidget()](TfmPlayer* sender) {
            if (sender->parentWidget() == home)
                SetActivePlayer(sender);
        };
        frame->OnCloseMenuPane = [this] { TryToCloseMenu(); };
        player->SetFrameInCampo(frame);
        frame->setVisible(player->StatusEnum() == sgInCampo);
        frame->UpdateGUI();

        FreeFrame(player->FrameInBench());
        TfmRiserva* row = TfmRiserva::CreateForPlayer(this, player, benchBox);
        row->setObjectName(QStringLiteral("fmRiserva") + suffix);
        row->OnMouseOver = [this](TfmRiserva* sender) { SetActiveRiserva(sender); };
        row->OnCloseMenuPane = [this] { TryToCloseMenu(); };
        player->SetFrameInBench(row);
        // Sized from the caption, not the box, since the box is hidden while it is built.
        row->SetWidth(CaptionOf(benchBox)->width());
        row->setVisible(player->StatusEnum() != sgInCampo);
        row->UpdateGUI();

        player->RefreshCourtFrame(TRefreshModes(rmUpdatePhoto | rmUpdateMap));
        // The row shows its player from the start, not only after a change of status.
        player->RefreshBenchFrame();
    }
}

// The board's controls are updated, then the game refreshes its scoreboard, then the board's
// colours. Without a board the game still refreshes.
void TfmMain::RefreshTabellone() {
    if (!Partita())
        return;
    auto* board = qobject_cast<TfmTabellone*>(Partita()->FrameTabellone());
    if (board)
        board->UpdateGUI();
    Partita()->RefreshScoreboard();
    if (board)
        board->UpdateColors();
}

// Every frame among the window's descendants, at any depth, takes the current settings; used after
// style and font changes.
void TfmMain::UpdateFramesGUI() {
    for (TfmPlayer* frame : findChildren<TfmPlayer*>())
        frame->UpdateGUI();
    for (TfmRiserva* row : findChildren<TfmRiserva*>())
        row->UpdateGUI();
    for (TfmTabellone* board : findChildren<TfmTabellone*>())
        board->UpdateGUI();
}

// ---------------------------------------------------------------------------
// Active frames

TfmPlayer* TfmMain::ActivePlayer() const {
    // The weak reference reads null once the frame is freed, and the cast gives null for any other
    // type.
    return qobject_cast<TfmPlayer*>(FActivePlayer.data());
}

TfmRiserva* TfmMain::ActiveRiserva() const {
    return qobject_cast<TfmRiserva*>(FActiveRiserva.data());
}

TfmTabellone* TfmMain::ActiveTabellone() const {
    return qobject_cast<TfmTabellone*>(FActiveTabellone.data());
}

// At most one of player, bench row and scoreboard is active at a time. Activating one deactivates
// the current frame of its kind and clears the other two kinds. Clearing passes null, which
// touches no other kind, so the calls do not recurse further. Setting the same frame again does
// nothing.
void TfmMain::SetActivePlayer(TfmPlayer* value) {
    if (value == ActivePlayer())
        return;
    if (TfmPlayer* current = ActivePlayer())
        current->Deactivate();
    if (value) {
        SetActiveRiserva(nullptr);
        SetActiveTabellone(nullptr);
    }
    FActivePlayer = value;
    if (value)
        value->Activate();
}

void TfmMain::SetActiveRiserva(TfmRiserva* value) {
    if (value == ActiveRiserva())
        return;
    if (TfmRiserva* current = ActiveRiserva())
        current->Deactivate();
    if (value) {
        SetActivePlayer(nullptr);
        SetActiveTabellone(nullptr);
    }
    FActiveRiserva = value;
    if (value)
        value->Activate();
}

void TfmMain::SetActiveTabellone(TfmTabellone* value) {
    if (value == ActiveTabellone())
        return;
    if (TfmTabellone* current = ActiveTabellone())
        current->Deactivate();
    if (value) {
        SetActivePlayer(nullptr);
        SetActiveRiserva(nullptr);
    }
    FActiveTabellone = value;
    if (value)
        value->Activate();
}

// Each setter with null only deactivates the frame of its own kind.
void TfmMain::ClearActiveFrames() {
    SetActivePlayer(nullptr);
    SetActiveRiserva(nullptr);
    SetActiveTabellone(nullptr);
}

// ===========================================================================
// Game files and auto-save

namespace {

// The menu pane, category by category, entry by entry; a row without an
// action is the "Recent games..." entry.
struct TMenuRow {
    // Must match a name in MenuCategories, or BuildMenuPane puts the row under no heading.
    const char* Category;
    TFormActionRow<TfmMain> Action;
    // Checked by IsEnabledIn against CommandState on each update of the action.
    TEnableRule Rule;
};
// The order here is the entries' order under each heading. The one row with no field is the
// recent-games entry, whose icon name BuildMenuPane loads itself.
const TMenuRow MenuRows[] = {
    {"File",
     {&TfmMain::acNuovaPartita, "acNuovaPartita", "New...", "New game", "file-plus", scCtrl + 'N'},
     TEnableRule::NoGameOrStopped},
    {"File",
     {&TfmMain::acApriPartita, "acApriPartita", "Open...", "Open saved game...", "folder-open",
      scCtrl + 'O', HelpContextGameFiles},
     TEnableRule::NoGameOrStopped},
    {"File",
     {&TfmMain::acSalva, "acSalva", "Save", "Save game", "content-save", scCtrl + 'S'},
     TEnableRule::GameStopped},
    {"File",
     {&TfmMain::acSalvaCome, "acSalvaCome", "Save as...", "Save as...", "content-save-edit", scNone,
      HelpContextGameFiles},
     TEnableRule::GameStopped},
    {"File", {nullptr, nullptr, nullptr, nullptr, "history"}, TEnableRule::Always},
    {"File",
     {&TfmMain::acChiudi, "acChiudi", "Close", "Close game", "close-box"},
     TEnableRule::GameStopped},
    {"Game",
     {&TfmMain::acEditPartita, "acEditPartita", "Edit...", "Edit game...", "pencil", scCtrl + 'E'},
     TEnableRule::GameStopped},
    {"Game",
     {&TfmMain::acReset, "acReset", "Reset", "Reset game", "restore"},
     TEnableRule::StartedStopped},
    {"Game",
     {&TfmMain::acCronologia, "acCronologia", "Events history", "Show game events history",
      "timeline-text"},
     TEnableRule::GameStopped},
    {"Game",
     {&TfmMain::acAnalisi, "acAnalisi", "Game analysis", "Game analysis with graphs", "chart-bar"},
     TEnableRule::GameStopped},
    {"View",
     {&TfmMain::actnInversioneCampo, "actnInversioneCampo", "Switch teams",
      "Switch view of teams on the court", "swap-horizontal"},
     TEnableRule::DoubleTeamStopped},
    {"View",
     {&TfmMain::actnRiepilogoMappe, "actnRiepilogoMappe", "Shoots-map",
      "Show the shoots-map of the team", "target", 120 /* F9 */, HelpContextTeamShotMap},
     TEnableRule::OwnMapStopped},
    {"Report",
     {&TfmMain::acPublish, "acPublish", "Export in HTML...", "Export in HTML...", "language-html5",
      118 /* F7 */, HelpContextHtmlExport},
     TEnableRule::GameStopped},
    {"Report",
     {&TfmMain::acFlexCel, "acFlexCel", "Export in Excel...", "Export into Excel document",
      "file-excel", 119 /* F8 */, HelpContextDocumentExport},
     TEnableRule::GameStopped},
    {"Report",
     {&TfmMain::acPDFDebenu, "acPDFDebenu", "Export in PDF...", "Export in PDF...", "file-pdf-box",
      117 /* F6 */, HelpContextDocumentExport},
     TEnableRule::PdfExport},
    {"Help",
     {&TfmMain::acHelp, "acHelp", "Contents", "Open the help Guide", "help-circle", 112 /* F1 */,
      HelpContextContents},
     TEnableRule::Help},
    {"Help", {&TfmMain::acInfo, "acInfo", "About...", "About", "information"}, TEnableRule::Always},
    {"Help",
     {&TfmMain::acUscita, "acUscita", "Quit", "Quit", "exit-to-app", scAlt + 115 /* F4 */},
     TEnableRule::Always},
};
// The headings' order in the menu pane.
const char* const MenuCategories[] = {"File", "Game", "View", "Report", "Help"};

// The exports the menu removes when the window is created: on no entry.
const TFormActionRow<TfmMain> HiddenReportActions[] = {
    {&TfmMain::acOpenOffice, "acOpenOffice", "Export in LibreOffice...", nullptr, nullptr, scNone,
     HelpContextDocumentExport},
    {&TfmMain::acPdf, "acPdf", "Export in PDF...", nullptr, nullptr, scNone, HelpContextFoExport},
};

// The tool bar's actions, always enabled.
const TFormActionRow<TfmMain> ToolBarActions[] = {
    {&TfmMain::acMenu, "acMenu", "Main menu", "Main menu", "menu"},
    {&TfmMain::acAppereanceNew, "acAppereanceNew", "Change theme", "Change theme (Light/Dark)",
     "palette"},
    {&TfmMain::acTuttoSchermo, "acTuttoSchermo", "Fullscreen", "Fullscreen On/Off", "fullscreen",
     122 /* F11 */},
    {&TfmMain::acSettings, "acSettings", "Settings", "Open Settings Menu", "cog"},
};

// The settings pane's actions: the pages, Back, and the Apply and Reset buttons.
const TFormActionRow<TfmMain> SettingsListActions[] = {
    {&TfmMain::acFont, "acFont", "Font", "Font", "format-font"},
    {&TfmMain::acLanguage, "acLanguage", "Language/Country", "Language/Country", "translate"},
    {&TfmMain::acColors, "acColors", "Colors", "Colors", "palette-swatch"},
    {&TfmMain::acShootingMap, "acShootingMap", "Shooting map", "Shooting map", "target"},
};
// The Apply buttons have no rule: UpdateAction enables each one by comparing its page with the
// stored settings.
const TFormActionRow<TfmMain> SettingsPageActions[] = {
    {&TfmMain::acBack, "acBack", "Back to settings...", "Back to settings...", "arrow-left-circle"},
    {&TfmMain::acResetColors, "acResetColors", "Reset", "Reset to default colors", "restore"},
    {&TfmMain::acApplyFont, "acApplyFont", "Apply", "Apply selected size and font", "check-circle"},
    {&TfmMain::acApplyCountry, "acApplyCountry", "Apply", "Apply selected Language/Country",
     "check-circle"},
    {&TfmMain::acApplyColor, "acApplyColor", "Apply", "Apply colors selected", "check-circle"},
    {&TfmMain::acApplyShootingMap, "acApplyShootingMap", "Apply", "Apply", "check-circle"},
};

// The image index every item of the recent-games pop-up takes.
constexpr int RecentGameImageIndex = 29;

// Compares the part after the last dot in any letter case: "Match.CNGame" has the extension
// "cngame".
bool HasExtension(const QString& fileName, const char* extension) {
    return QFileInfo(fileName).suffix().compare(QLatin1String(extension), Qt::CaseInsensitive) == 0;
}

} // namespace

// Menu rows become actions with a heading and a rule, skipping the recent-games row. The hidden
// exports get rules of their own. Menu actions use FMenuIcons and tool bar actions use FIcons,
// whose names ApplyStyle looks up again later.
void TfmMain::BuildFileActions() {
    ActionList = new TActionList(this);
    ActionList->setObjectName(QStringLiteral("ActionList"));
    FMenuIcons = new TIconFontImageList(this, 24);
    FMenuIcons->setObjectName(QStringLiteral("IconFontsImageListMenu"));
    for (const TMenuRow& row : MenuRows) {
        if (!row.Action.Field)
            continue;
        TAction* action = CreateFormAction(this, ActionList, row.Action, FMenuIcons);
        action->SetCategory(QLatin1String(row.Category));
        AddRule(action, row.Rule);
    }
    CreateFormActions(this, ActionList, HiddenReportActions);
    AddRule(acOpenOffice, TEnableRule::OfficeExport);
    AddRule(acPdf, TEnableRule::GameStopped);
    for (const TFormActionRow<TfmMain>& row : ToolBarActions)
        AddRule(CreateFormAction(this, ActionList, row, FIcons), TEnableRule::Always);

    // Every action but the menu button closes the menu pane before it runs.
    ActionList->OnExecute = [this](TBasicAction* action, bool&) {
        if (action != acMenu)
            CloseMainMenu();
    };
    // One pass enables every action of both lists from the window's state.
    ActionList->OnUpdate = [this](TBasicAction* action, bool& handled) {
        UpdateAction(static_cast<TAction*>(action));
        handled = true;
    };
    acNuovaPartita->OnExecute = [this](TBasicAction*) {
        // Any override cursor still set is taken off before the new-game flow runs.
        QApplication::restoreOverrideCursor();
        NuovaPartita();
    };
    acApriPartita->OnExecute = [this](TBasicAction*) { ApriPartitaExecute(); };
    acSalva->OnExecute = [this](TBasicAction*) { FDocument->Salva(); };
    acSalvaCome->OnExecute = [this](TBasicAction*) { SalvaComeExecute(); };
    acChiudi->OnExecute = [this](TBasicAction*) { ChiudiPartita(); };
    acUscita->OnExecute = [this](TBasicAction*) { close(); };
    // The game is shown again after the editor, whatever its answer, so the frames follow what the
    // game holds now.
    acEditPartita->OnExecute = [this](TBasicAction*) {
        if (!Partita())
            return;
        EditPartita(Partita(), NomeFile());
        MostraPartita(Partita()->Team(), Partita()->Opponents());
    };
    acReset->OnExecute = [this](TBasicAction*) {
        // Redrawn only when the document did reset the game.
        if (FDocument->ResetPartita())
            MostraPartita(FSquadraLeft, FSquadraRight);
    };
    acCronologia->OnExecute = [this](TBasicAction*) { MostraCronologia(); };
    acAnalisi->OnExecute = [this](TBasicAction*) { MostraAnalisi(); };
    actnInversioneCampo->OnExecute = [this](TBasicAction*) {
        if (!Partita())
            return;
        // Whichever team is on the left now goes to the right.
        if (FSquadraLeft == Partita()->Team())
            MostraPartita(Partita()->Opponents(), Partita()->Team());
        else
            MostraPartita(Partita()->Team(), Partita()->Opponents());
    };
    actnRiepilogoMappe->OnExecute = [this](TBasicAction*) { MostraMappaSquadra(); };
    // The contents, whatever control has the focus: a control's own page is
    // for F1 in the windows that have no Help action.
    acHelp->OnExecute = [](TBasicAction*) { ShowHelpContext(HelpContextContents); };
    AddHelpAction(acHelp);
    acInfo->OnExecute = [this](TBasicAction*) { ShowAbout(); };
    acMenu->OnExecute = [this](TBasicAction*) {
        // The menu's pending close is cancelled, so the toggle is not undone by a tick.
        CloseSettings();
        MenuTimer->SetEnabled(false);
        SVMenu->SetOpened(!SVMenu->Opened());
    };
    acAppereanceNew->OnExecute = [this](TBasicAction*) { ChooseTheme(); };
    acTuttoSchermo->OnExecute = [this](TBasicAction*) { SetFullScreen(!FFullScreen); };
    acSettings->OnExecute = [this](TBasicAction*) {
        SettingsTimer->SetEnabled(false);
        // Closing returns the pane to its list, so it opens on the list next time.
        if (svSettings->Opened()) {
            ShowSettingsPage(nullptr);
            CloseSettings();
        } else {
            svSettings->Open();
        }
    };
    BuildReportActions();

    // Made after the actions and before the menu pane; FollowDocument reads its maximum of history
    // files afterwards.
    pmRecent = new TQVXPopupMenu(this);
    pmRecent->setObjectName(QStringLiteral("pmRecent"));
    pmRecent->OnMenuItemCreate = [](TQVXPopupMenu*, TMenuItem* item) {
        item->SetImageIndex(RecentGameImageIndex);
    };
    pmRecent->OnHistoryItemClick = [this](TMenuItem*, const QString& fileName) {
        // The menu pane may close again once the game is open.
        const TScopeExit enableTimer([this] { MenuTimer->SetEnabled(true); });
        ApriPartita(fileName);
    };

    BuildMenuPane();
    BuildSettingsPane();
    // Each tool bar button takes its icon, hint, shortcut and enabled state from its action.
    for (auto [button, action] :
         {std::pair{btMenu, acMenu}, std::pair{btAppereanceNew, acAppereanceNew},
          std::pair{btTuttoSchermo, acTuttoSchermo}, std::pair{btSettings, acSettings}})
        button->SetAction(action);
}

void TfmMain::AddRule(TAction* action, TEnableRule rule) {
    // Appended with no check: an action given two rules is updated by both, and the later one
    // decides.
    FActionRules.push_back({action, rule});
}

TMainWindowState TfmMain::CommandState() const {
    TMainWindowState state;
    const TCNGame* game = Partita();
    state.HasGame = game != nullptr;
    state.ClockRunning = game && game->Timer_active();
    state.DoubleTeam = game && game->DoubleTeam();
    state.Started = game && game->StatusEnum() != spDaSvolgere;
    state.OwnShotMap = game && game->UseShootingMap();
    // The installed-help source, when set, takes the place of HelpInstalled.
    state.HelpInstalled = HelpInstalledSource() ? HelpInstalledSource()() : HelpInstalled();
    // PDF export needs both the check made in FormShow and an engine.
    state.PdfUsable = FPdfEngineUsable && bool(ExportEngines().Pdf);
    state.OfficeUsable = bool(OpenOfficeExportEngine());
    return state;
}

// Every action with a rule, then the four Apply buttons, which have none.
void TfmMain::UpdateActions() {
    for (const TActionRule& rule : FActionRules)
        UpdateAction(rule.Action);
    for (TAction* action : {acApplyFont, acApplyCountry, acApplyColor, acApplyShootingMap})
        UpdateAction(action);
}

// An action with neither a rule nor an Apply page is left as it is. CommandState is computed again
// for each matching rule.
void TfmMain::UpdateAction(TAction* action) {
    if (action == acApplyFont)
        action->SetEnabled(FontChanged());
    else if (action == acApplyCountry)
        action->SetEnabled(CountryChanged());
    else if (action == acApplyColor)
        action->SetEnabled(ColorsChanged());
    else if (action == acApplyShootingMap)
        action->SetEnabled(ShootingMapSettingsChanged());
    else
        for (const TActionRule& rule : FActionRules)
            if (rule.Action == action)
                action->SetEnabled(IsEnabledIn(rule.Rule, CommandState()));
}

// A single function shared by every window for the run; empty until a caller sets it.
std::function<bool()>& TfmMain::HelpInstalledSource() {
    static std::function<bool()> source;
    return source;
}

QString TfmMain::AutoSaveFileName(const QString& fileName) {
    return TCNGameDocument::AutoSaveFileName(fileName);
}

QString TfmMain::WorkingFolder() {
    return FDocument->WorkingFolder();
}

QString TfmMain::SamplesFolder() {
    return TCNGameDocument::SamplesFolder();
}

void TfmMain::StopClock() {
    FDocument->StopClock();
}

// ---------------------------------------------------------------------------
// New, open, load

void TfmMain::NuovaPartita() {
    // A copy of the window's font, passed by pointer for the length of the call.
    const QFont windowFont = font();
    FDocument->NuovaPartita(&windowFont);
}

void TfmMain::ApriPartitaExecute() {
    // The clock stops before the dialog. The filter joins the game and team filters with '|', and
    // a chosen file with neither extension is ignored.
    StopClock();
    TFileDialogRequest request;
    request.Kind = TFileDialogKind::Open;
    request.Title = APRI_PARTITA();
    request.Filter = DIALOG_FILTER() + QLatin1Char('|') + SQUADRA_DIALOG_FILTER();
    request.DefaultExt = QStringLiteral("cngame");
    request.InitialDir = WorkingFolder();
    const std::optional<QString> fileName = Dialogs().FileDialog(request);
    if (!fileName)
        return;
    // Extensions in any letter case, as on the command line.
    if (HasExtension(*fileName, "cngame"))
        ApriPartita(*fileName);
    else if (HasExtension(*fileName, "cnteam"))
        ApriSquadra(*fileName);
}

void TfmMain::ApriPartita(const QString& fileName) {
    FDocument->ApriPartita(fileName);
}

void TfmMain::ApriSquadra(const QString& fileName) {
    // The current game is closed first, then the team file opens in the editor.
    ChiudiPartita();
    EditSquadra(fileName);
}

void TfmMain::CaricaPartita(const QString& fileName) {
    FDocument->CaricaPartita(fileName);
}

// ---------------------------------------------------------------------------
// Save and close

void TfmMain::SavePartita(TCNGame* partita, const QString& fileName) {
    FDocument->SavePartita(partita, fileName);
}

void TfmMain::SalvaComeExecute() {
    FDocument->SalvaCome();
}

bool TfmMain::QuerySavePartita() {
    return FDocument->QuerySavePartita();
}

void TfmMain::ChiudiPartita() {
    FDocument->ChiudiPartita();
}

bool TfmMain::CloseQuery() {
    if (!TfmBase::CloseQuery())
        return false;
    // The base class is asked first. A save that fails inside the document's question is reported
    // and keeps the window open.
    try {
        return FDocument->CloseQuery();
    } catch (...) {
        // The save failed: the game stays open, changed, and protected.
        ReportToHandler(std::current_exception());
        return false;
    }
}

void TfmMain::ScaleForPPI(int newPPI) {
    const int before = CurrentPPI();
    TfmBase::ScaleForPPI(newPPI);
    // Nothing more is done when the PPI is unchanged.
    if (CurrentPPI() == before)
        return;
    ApplyScreenFonts();
    // The scoreboard and the frames are made again for the new scale: the
    // layout reads the scoreboard's size as made.
    if (Partita())
        MostraPartita(FSquadraLeft, FSquadraRight);
}

// ---------------------------------------------------------------------------
// Edit

bool TfmMain::EditPartita(TCNGame* partita, const QString& fileName) {
    // Declared in this order so that the editor, and then its reference, go
    // before the copy it works on.
    auto clone =
        TInstantRef<TCNGame>::Adopt(static_cast<TCNGame*>(partita->Clone(GetCNFakeConnector())));
    // The editor works on the clone, never on the game. fmInput points at it only while it is
    // open, cleared on every way out.
    auto dialog = CreateForm<TfmInput>(PageSet(GamePageSet));
    fmInput = dialog.get();
    const TScopeExit forget([this] { fmInput = nullptr; });
    // The tick saves the editor's changes while the game has none.
    auto editing = FDocument->Editing(clone.get());
    if (!fileName.isEmpty())
        dialog->SetPartitaPath(QFileInfo(fileName).absolutePath());
    dialog->SetPartita(clone.get());
    // A cancel leaves the game untouched and returns false.
    if (dialog->ShowModal() != mrOk)
        return false;
    // Saved with nothing changed: the game stays as it was, unchanged.
    if (!clone->IsChanged())
        return true;
    // The clone's contents and its id go to the game, then the scores are recalculated.
    partita->Assign(*clone);
    partita->SetId(clone->Id());
    partita->RecalcScores();
    editing.Accept();
    return true;
}

bool TfmMain::EditSquadra(const QString& fileName) {
    // A fresh game holds the team only for the editor. The text format is tried first, then the
    // binary format on an Exception; a failure of the binary load leaves the method.
    auto game = CreateCNObject<TCNGame>();
    try {
        game->Team()->LoadFromFile(fileName);
    } catch (const Exception&) {
        game->Team()->LoadFromBinaryFile(fileName);
    }
    auto dialog = CreateForm<TfmInput>(PageSet(TeamFilePageSet));
    fmInput = dialog.get();
    const TScopeExit forget([this] { fmInput = nullptr; });
    const auto editing = FDocument->Editing(game.get());
    dialog->SetTeamFile(fileName);
    dialog->SetPartitaPath(QFileInfo(fileName).absolutePath());
    dialog->SetPartita(game.get());
    return dialog->ShowModal() == mrOk;
}

void TfmMain::MostraCronologia() {
    // The history reads the events: none while the clock records more.
    if (!Partita() || Partita()->Timer_active())
        return;
    // Auto-save stays paused as long as the dialog lives.
    const auto pause = PauseAutoSave();
    auto dialog = CreateForm<TfmCronologiaPartita>();
    // The game's folder is given with a trailing slash; a game with no file gives none.
    if (!NomeFile().isEmpty())
        dialog->PartitaPath = QFileInfo(NomeFile()).absolutePath() + QLatin1Char('/');
    dialog->SetPartita(Partita());
    dialog->setWindowState(Qt::WindowMaximized);
    dialog->ShowModal();
}

void TfmMain::MostraAnalisi() {
    if (!Partita() || Partita()->Timer_active())
        return;
    const auto pause = PauseAutoSave();
    // A cancelled choice of team opens nothing.
    TCNTeam* team = SelectTeam();
    if (!team)
        return;
    auto dialog = CreateForm<TfmAnalisi>();
    dialog->SetPartita(Partita());
    dialog->SetTeam(team);
    dialog->setWindowState(Qt::WindowMaximized);
    dialog->ShowModal();
}

// A single-team game always gives its Team. With two teams, the two descriptions, joined by a
// newline, are the options: 0 gives Team, 1 Opponents, and any other answer, such as a cancel,
// null.
TCNTeam* TfmMain::SelectTeam() {
    TCNGame* game = Partita();
    if (!game)
        return nullptr;
    if (!game->DoubleTeam())
        return game->Team();
    const QFont windowFont = font();
    switch (SelectOption(game->Team()->GetDescription() + QLatin1Char('\n') +
                             game->Opponents()->GetDescription(),
                         &windowFont, TITOLO_SCELTA_SQUADRA(), 0, 0)) {
    case 0:
        return game->Team();
    case 1:
        return game->Opponents();
    default:
        return nullptr;
    }
}

// ---------------------------------------------------------------------------
// Recent games

void TfmMain::UpdateRecentFiles() {
    // RecentGamesItem exists only once the menu pane is built, hence the test.
    pmRecent->SetHistoryfiles(FDocument->RecentGames());
    // No history: nothing to choose, and an empty pop-up would take the next click.
    if (RecentGamesItem)
        RecentGamesItem->SetEnabled(pmRecent->Count() > 0);
}

void TfmMain::ShowRecentGames() {
    // An empty history opens nothing. The pop-up appears at the menu pane's top right corner, and
    // the menu timer stops while the user chooses; the click handler starts it again.
    if (pmRecent->Count() == 0)
        return;
    MenuTimer->SetEnabled(false);
    const QPoint at = SVMenu->mapToGlobal(QPoint(SVMenu->width(), 0));
    pmRecent->Popup(at.x(), at.y());
}

// ---------------------------------------------------------------------------
// Theme

void TfmMain::ChooseTheme() {
    // A chosen style is stored. A cancel with a style already stored changes nothing. A cancel
    // with none stored stores the active style, so a style is stored either way.
    TCNRegistry* registry = GetCNRegistry();
    const bool stored = registry->HasStyle();
    QString styleName = registry->StyleName();
    if (ShowThemeSelector(styleName, true, 4, 3))
        registry->SetStyleName(styleName);
    else if (stored)
        return;
    else
        registry->SetStyleName(TStyleManager::ActiveStyleName());
    ApplyStyle();
}

// ---------------------------------------------------------------------------
// First action update

void TfmMain::FirstActionUpdate() {
    // Runs once. Each step has its own try, so a failing step is reported and the next one still
    // runs.
    if (!FFirstTime)
        return;
    FFirstTime = false;
    const auto step = [](const std::function<void()>& work) {
        try {
            work();
        } catch (...) {
            ReportToHandler(std::current_exception());
        }
    };
    step([this] {
        if (!GetCNRegistry()->HasStyle() && ThemeAction)
            ThemeAction();
    });
    step([] {
        const QString samples = SamplesFolder();
        // An empty path is skipped, and a folder that already exists is not extracted again.
        if (!samples.isEmpty() && !QFileInfo(samples).isDir())
            ExtractSamples(samples);
    });
    // The arguments after the program's own path.
    step([this] { OpenCommandLineGame(QCoreApplication::arguments().mid(1)); });
}

// ---------------------------------------------------------------------------
// Auto-save

TCNTimedThread* TfmMain::SaveThread() const {
    return FDocument->SaveThread();
}

void TfmMain::StartSaveThread() {
    FDocument->StartSaveThread();
}

void TfmMain::StopSaveThread() {
    FDocument->StopSaveThread();
}

void TfmMain::SaveThreadTimer() {
    FDocument->SaveThreadTimer();
}

// ---------------------------------------------------------------------------
// Exports

void TfmMain::BuildReportActions() {
    // Each export passes its template type, its help context and its export function to RunExport.
    // An engine that is an empty function makes the action do nothing.
    acPublish->OnExecute = [this](TBasicAction*) {
        RunExport(ttHTML, acPublish->HelpContext(), ExportGameToHtml);
    };
    acFlexCel->OnExecute = [this](TBasicAction*) {
        RunExport(ttExcel, acFlexCel->HelpContext(), ExportEngines().Excel);
    };
    acPDFDebenu->OnExecute = [this](TBasicAction*) {
        RunExport(ttPDF, acPDFDebenu->HelpContext(), ExportEngines().Pdf);
    };
    acOpenOffice->OnExecute = [this](TBasicAction*) {
        RunExport(ttOpenOffice, acOpenOffice->HelpContext(), OpenOfficeExportEngine());
    };
    acPdf->OnExecute = [this](TBasicAction*) {
        RunExport(ttFO, acPdf->HelpContext(), ExportGameForFo);
    };
}

void TfmMain::FormShow(QObject* sender) {
    TfmBase::FormShow(sender);
    // The PDF engine is checked once per window, at its first show.
    if (FPdfEngineChecked)
        return;
    FPdfEngineChecked = true;
    // The window shows all the same when the PDF engine is unusable; only
    // its export stays off for the run.
    try {
        if (ExportEngines().CheckPdf)
            ExportEngines().CheckPdf();
        // Set only when the check returns; a throw leaves the flag as it was.
        FPdfEngineUsable = bool(ExportEngines().Pdf);
    } catch (...) {
        ReportToHandler(std::current_exception());
    }
}

void TfmMain::RunExport(TTemplateType kind, int helpContext,
                        const std::function<void(TCNGame*, const QString&, int)>& exportGame) {
    // Nothing happens without a game or an export function. A template index below zero means the
    // choice was cancelled. Errors go to the handler and never leave the action.
    if (!Partita() || !exportGame)
        return;
    try {
        const QFont windowFont = font();
        const int index = ChooseExportTemplate(kind, helpContext, &windowFont);
        if (index < 0)
            return;
        const THourglass hourglass;
        // Stopped by the user: nothing to tell, the old output stays.
        RunStoppableExport(ExportTemplateDescription(kind, index),
                           [&] { exportGame(Partita(), NomeFile(), index); });
    } catch (...) {
        ReportToHandler(std::current_exception());
    }
}

// ===========================================================================
// The command surface

namespace {

// The height of the settings buttons; the back header is at least this plus 28, so 68 pixels.
constexpr int SettingsButtonHeight = 40;

TQVCategoryButtons* MakeCategoryButtons(QWidget* parent, const char* name) {
    auto* buttons = new TQVCategoryButtons(parent);
    buttons->setObjectName(QLatin1String(name));
    buttons->SetAlign(alClient);
    buttons->SetBorderStyle(0);
    buttons->SetButtonHeight(SettingsButtonHeight);
    buttons->SetButtonOptions(boFullSize | boShowCaptions | boCaptionOnlyBorder);
    return buttons;
}

// A category the user cannot collapse: collapsing opens it again.
void KeepExpanded(TCategoryButtons* buttons) {
    buttons->OnCategoryCollapase = [](TCategoryButtons*, TButtonCategory* category) {
        // Deferred to the event loop, so the collapse finishes before the category opens again;
        // tied to the category, so nothing runs once it is gone.
        QTimer::singleShot(0, category, [category] { category->SetCollapsed(false); });
    };
}

// Each page's Apply button sits at x 150, 130 by 36 pixels, at the top the page gives.
TButton* MakeApplyButton(QWidget* parent, const char* name, TAction* action, int top) {
    auto* button = new TButton(parent);
    button->setObjectName(QLatin1String(name));
    button->SetBounds(150, top, 130, 36);
    button->SetAction(action);
    return button;
}

TfmMain::TRestartLauncher& RestartLauncher() {
    // An empty launcher makes ApplyCountry use StartDetachedProcess.
    static TfmMain::TRestartLauncher launcher;
    return launcher;
}

} // namespace

// Returns the launcher it replaces, so a caller can put it back.
TfmMain::TRestartLauncher TfmMain::SetRestartLauncher(TRestartLauncher launcher) {
    TRestartLauncher previous = std::move(RestartLauncher());
    RestartLauncher() = std::move(launcher);
    return previous;
}

void TfmMain::BuildMenuPane() {
    catMenuItems = MakeCategoryButtons(SVMenu, "catMenuItems");
    // Eighteen entries under five headings: as much of the menu in view as can be.
    catMenuItems->SetButtonHeight(32);
    // Its one picture without an action: the recent games'.
    FMenuImages = new TImageList(this);
    // The same size as the menu icons; it holds only the recent-games picture, since that entry
    // has no action to carry one.
    FMenuImages->SetSize(FMenuIcons->Size(), FMenuIcons->Size());
    catMenuItems->SetImages(FMenuImages);
    for (const char* name : MenuCategories) {
        TButtonCategory* category = catMenuItems->AddCategory(QLatin1String(name));
        for (const TMenuRow& row : MenuRows) {
            // Rows are matched to headings by their string.
            if (qstrcmp(row.Category, name) != 0)
                continue;
            if (row.Action.Field) {
                category->AddItem(this->*row.Action.Field);
                continue;
            }
            RecentGamesItem = category->AddItem(STR_RECENT_GAMES());
            RecentGamesItem->SetHint(HINT_RECENT_GAMES());
            RecentGamesItem->SetImageIndex(FMenuImages->Add(
                FMenuIcons->Pixmap(FMenuIcons->Add(QLatin1String(row.Action.Icon)))));
        }
    }
    catMenuItems->OnButtonClicked = [this](TCategoryButtons* sender, TButtonItem* item) {
        // Every other entry returns at once.
        if (item != RecentGamesItem)
            return;
        // An entry, not a choice: nothing stays selected.
        sender->SetSelectedItem(nullptr);
        ShowRecentGames();
    };
    // The entries' hints and cursors follow their actions (eventFilter).
    SVMenu->OnOpening = [this](TSplitView*) {
        // Captions show only while the pane is open; closed, it shows icons alone. It starts
        // without captions, as it starts closed.
        catMenuItems->SetButtonOptions(catMenuItems->ButtonOptions() | boShowCaptions);
    };
    SVMenu->OnClosing = [this](TSplitView*) {
        catMenuItems->SetButtonOptions(catMenuItems->ButtonOptions() & ~boShowCaptions);
    };
    SVMenu->OnClosed = [this](TSplitView* pane) {
        // A width wider than the compact one becomes the opened width, so the user's resize holds
        // for the next opening.
        if (pane->width() > pane->CompactWidth())
            pane->SetOpenedWidth(pane->width());
    };
    catMenuItems->SetButtonOptions(catMenuItems->ButtonOptions() & ~boShowCaptions);
}

void TfmMain::BuildSettingsPane() {
    ActionListSettings = new TActionList(this);
    ActionListSettings->setObjectName(QStringLiteral("ActionListSettings"));
    CreateFormActions(this, ActionListSettings, SettingsListActions, FMenuIcons);
    CreateFormActions(this, ActionListSettings, SettingsPageActions, FMenuIcons);
    for (const TFormActionRow<TfmMain>& row : SettingsListActions)
        AddRule(this->*row.Field, TEnableRule::Always);
    for (TAction* action : {acBack, acResetColors})
        AddRule(action, TEnableRule::Always);
    // The settings actions share the main list's handlers: each closes the menu pane before it
    // runs and is enabled by the same UpdateAction.
    ActionListSettings->OnExecute = ActionList->OnExecute;
    ActionListSettings->OnUpdate = ActionList->OnUpdate;

    // The list and the page panel take turns in the pane, switched by ShowSettingsPage.
    catMenuSettings = MakeCategoryButtons(svSettings, "catMenuSettings");
    TButtonCategory* settings = catMenuSettings->AddCategory(QStringLiteral("SETTINGS"));
    for (const TFormActionRow<TfmMain>& row : SettingsListActions)
        settings->AddItem(this->*row.Field);
    KeepExpanded(catMenuSettings);

    pnlSettings = MakePanel(svSettings, "pnlSettings", alClient, 300, 600);
    auto* back = MakeCategoryButtons(pnlSettings, "catBack");
    back->SetAlign(alTop);
    back->SetBounds(0, 0, 300, SettingsButtonHeight + 28);
    back->AddCategory(QStringLiteral("SETTINGS"))->AddItem(acBack);
    KeepExpanded(back);
    pcSettings = new TPageControl(pnlSettings);
    pcSettings->setObjectName(QStringLiteral("pcSettings"));
    pcSettings->SetAlign(alClient);
    pcSettings->setDocumentMode(true);
    const auto sheet = [this](const char* name, const char* caption) {
        auto* page = new TTabSheet(pcSettings);
        page->setObjectName(QLatin1String(name));
        page->SetCaption(QLatin1String(caption));
        page->SetPageControl(pcSettings);
        return page;
    };
    tsFont = sheet("tsFont", "Font");
    tsCountry = sheet("tsCountry", "Language/Country");
    tsColors = sheet("tsColors", "Colors");
    tsShootingMap = sheet("tsShootingMap", "Shooting map");
    // The page panel stays hidden until a page is chosen.
    pnlSettings->hide();

    BuildFontPage();
    BuildCountryPage();
    BuildColorsPage();
    BuildShootingMapPage();

    acFont->OnExecute = [this](TBasicAction*) { ShowFontPage(); };
    acLanguage->OnExecute = [this](TBasicAction*) { ShowCountryPage(); };
    acColors->OnExecute = [this](TBasicAction*) {
        ShowSettingsPage(tsColors);
        LoadColorSettings();
    };
    acShootingMap->OnExecute = [this](TBasicAction*) { ShowShootingMapPage(); };
    acBack->OnExecute = [this](TBasicAction*) { ShowSettingsPage(nullptr); };
    acApplyFont->OnExecute = [this](TBasicAction*) { ApplyFont(); };
    acApplyCountry->OnExecute = [this](TBasicAction*) { ApplyCountry(); };
    acApplyColor->OnExecute = [this](TBasicAction*) { ApplyColors(); };
    acApplyShootingMap->OnExecute = [this](TBasicAction*) { ApplyShootingMap(); };
    acResetColors->OnExecute = [this](TBasicAction*) { ResetColors(); };
    svSettings->OnClosed = [](TSplitView* pane) {
        // A width of zero, the collapsed pane, is not remembered.
        if (pane->width() != 0)
            pane->SetOpenedWidth(pane->width());
    };
    FitSettingsHeader();
}

// The pages' header (its heading and the back button) is as high as they are,
// whatever the font: it has nothing to scroll, so no scroll bar of its own.
void TfmMain::FitSettingsHeader() {
    auto* back = pnlSettings ? pnlSettings->findChild<TCategoryButtons*>(QStringLiteral("catBack"))
                             : nullptr;
    if (!back)
        return;
    back->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    back->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    const int content = back->widget() ? back->widget()->sizeHint().height() : 0;
    // With a content height of 80 and a frame width of 1 the header is 82 pixels; it is never
    // below 68.
    back->SetHeight(std::max(SettingsButtonHeight + 28, content + 2 * back->frameWidth()));
}

void TfmMain::BuildFontPage() {
    lblFontSize = new TLabel(tsFont);
    lblFontSize->setObjectName(QStringLiteral("lblFontSize"));
    lblFontSize->SetBounds(12, 16, 270, 24);
    tbFontSize = new QSlider(Qt::Horizontal, tsFont);
    tbFontSize->setObjectName(QStringLiteral("tbFontSize"));
    tbFontSize->setGeometry(12, 44, 270, 28);
    // The slider shows the size as a positive number; ShowFontPage and ApplyFont negate the stored
    // FontHeight, so a stored -12 shows as 12.
    tbFontSize->setRange(MinFontSize, MaxFontSize);
    tbFontSize->setTickPosition(QSlider::TicksBelow);
    tbFontSize->setTickInterval(1);
    tbFontSize->setPageStep(1);
    QObject::connect(tbFontSize, &QSlider::valueChanged, this, [this](int value) {
        lblFontSize->SetCaption(FontSizeCaption(value));
        // Each change asks for an idle update, which enables Apply if the page now differs.
        TIdlePump::Instance().Request();
    });
    cbFont = new QFontComboBox(tsFont);
    cbFont->setObjectName(QStringLiteral("cbFont"));
    cbFont->setGeometry(12, 88, 270, 30);
    QObject::connect(cbFont, &QComboBox::currentTextChanged, this,
                     [] { TIdlePump::Instance().Request(); });
    MakeApplyButton(tsFont, "btApplyFont", acApplyFont, 136);
}

void TfmMain::BuildCountryPage() {
    // The list stays empty until ShowCountryPage first fills it; a click selects by the item's
    // index.
    cbCountry = MakeCategoryButtons(tsCountry, "cbCountry");
    cbCountry->SetAlign(alNone);
    cbCountry->SetBounds(0, 0, 296, 360);
    cbCountry->SetButtonOptions(boFullSize | boShowCaptions);
    cbCountry->AddCategory(QStringLiteral("Language/Country"));
    KeepExpanded(cbCountry);
    cbCountry->OnButtonClicked = [this](TCategoryButtons*, TButtonItem* item) {
        SetCountryId(item->Index());
    };
    MakeApplyButton(tsCountry, "btApplyCountry", acApplyCountry, 372);
}

void TfmMain::BuildColorsPage() {
    for (std::size_t i = 0; i < ColorSwatches.size(); ++i) {
        const TColorSwatch& swatch = ColorSwatches[i];
        TPanel* panel = MakePanel(tsColors, swatch.Name, alNone, 270, 28);
        // Swatches sit 32 pixels apart from top 8: swatch 2 is at 72. Apply and Reset share the
        // row below the last swatch, with Reset moved to the left.
        panel->SetBounds(12, 8 + int(i) * 32, 270, 28);
        panel->SetCaption(QLatin1String(swatch.Label));
        panel->SetParentBackground(false);
        panel->setCursor(Qt::PointingHandCursor);
        panel->installEventFilter(this);
        Swatches[i] = panel;
    }
    const int top = 8 + int(ColorSwatches.size()) * 32 + 8;
    MakeApplyButton(tsColors, "btApplyColor", acApplyColor, top);
    TButton* reset = MakeApplyButton(tsColors, "btResetColors", acResetColors, top);
    reset->SetLeft(12);
}

void TfmMain::BuildShootingMapPage() {
    tswColors = new TToggleSwitch(tsShootingMap);
    tswColors->setObjectName(QStringLiteral("tswColors"));
    tswColors->SetBounds(12, 16, 270, 28);
    // Each switch is named by what it turns on; its look tells the state.
    tswColors->SetCaption(QStringLiteral("Different colors"));
    tswColors->StateCaptions()->SetCaptionOn(QStringLiteral("Different colors"));
    tswColors->StateCaptions()->SetCaptionOff(QStringLiteral("Same colors"));
    tswScreen = new TToggleSwitch(tsShootingMap);
    tswScreen->setObjectName(QStringLiteral("tswScreen"));
    tswScreen->SetBounds(12, 52, 270, 28);
    tswScreen->SetCaption(QStringLiteral("Full screen"));
    tswScreen->StateCaptions()->SetCaptionOn(QStringLiteral("Full screen"));
    tswScreen->StateCaptions()->SetCaptionOff(QStringLiteral("Window"));
    for (TToggleSwitch* toggle : {tswColors, tswScreen})
        QObject::connect(toggle, &QCheckBox::toggled, this,
                         [] { TIdlePump::Instance().Request(); });
    rgSimbolSize = new TRadioGroup(tsShootingMap);
    rgSimbolSize->setObjectName(QStringLiteral("rgSimbolSize"));
    rgSimbolSize->SetBounds(12, 92, 270, 120);
    rgSimbolSize->SetCaption(QStringLiteral("Simbol size"));
    rgSimbolSize->SetItems(
        {QStringLiteral("small"), QStringLiteral("medium"), QStringLiteral("large")});
    rgSimbolSize->OnClick = [](TRadioGroup*) { TIdlePump::Instance().Request(); };
    MakeApplyButton(tsShootingMap, "btApplyShootingMap", acApplyShootingMap, 228);
}

// ---------------------------------------------------------------------------
// Panes

TButtonItem* TfmMain::MenuEntry(QObject* watched) const {
    // Only tool buttons inside the menu pane are searched; the item whose button matches is
    // returned, otherwise null.
    auto* button = qobject_cast<QToolButton*>(watched);
    if (!button || !catMenuItems || !catMenuItems->isAncestorOf(button))
        return nullptr;
    for (int c = 0; c < catMenuItems->CategoryCount(); ++c) {
        const TButtonCategory* category = catMenuItems->Categories(c);
        for (int i = 0; i < category->Count(); ++i)
            if (category->Items(i)->Button() == button)
                return category->Items(i);
    }
    return nullptr;
}

void TfmMain::CloseMainMenu() {
    if (SVMenu->Opened())
        SVMenu->Close();
}

void TfmMain::CloseSettings() {
    if (svSettings->Opened())
        svSettings->Close();
}

void TfmMain::ShowSettingsPage(TTabSheet* page, bool open) {
    // Null returns the pane to its list. A page is made active, laid out while the pane is still
    // shut, and the pane opens if asked and not already open.
    if (!page) {
        pnlSettings->hide();
        catMenuSettings->show();
        return;
    }
    pcSettings->SetActivePage(page);
    pnlSettings->show();
    catMenuSettings->hide();
    AlignControls(svSettings);
    if (open && !svSettings->Opened())
        svSettings->Open();
}

void TfmMain::ShowFontPage() {
    ShowSettingsPage(tsFont);
    TCNRegistry* registry = GetCNRegistry();
    // Signals are blocked while the page loads, so loading is not taken for a change.
    const QSignalBlocker blockSize(tbFontSize);
    tbFontSize->setValue(-registry->FontHeight());
    lblFontSize->SetCaption(FontSizeCaption(tbFontSize->value()));
    const QSignalBlocker blockFont(cbFont);
    cbFont->setCurrentFont(QFont(registry->Font().family()));
    // A stored font the screen lacks stays named as stored.
    if (cbFont->currentText().compare(registry->Font().family(), Qt::CaseInsensitive) != 0)
        cbFont->setEditText(registry->Font().family());
}

bool TfmMain::FontChanged() const {
    // False until the page is built, since the idle updates run from the start.
    if (!cbFont)
        return false;
    TCNRegistry* registry = GetCNRegistry();
    return FontPageDiffers(cbFont->currentText(), tbFontSize->value(), registry->Font().family(),
                           registry->FontHeight());
}

void TfmMain::ApplyFont() {
    TCNRegistry* registry = GetCNRegistry();
    registry->Font().setFamily(cbFont->currentText());
    registry->SetFontHeight(-tbFontSize->value());
    registry->SaveFont();
    // Scaled as the form is, so that the court shows it as it will at the next
    // start; on a smaller monitor the boxes it fills are scaled down too.
    setFont(ScaledFont(registry->Font(), CurrentPPI(), DesignPPI));
    ApplyScreenFonts();
    UpdateTitleFonts();
    UpdateActions();
}

void TfmMain::ShowCountryPage() {
    ShowSettingsPage(tsCountry);
    TButtonCategory* category = cbCountry->Categories(0);
    // Built once per run: the list of countries does not change meanwhile.
    if (!FCountriesBuilt) {
        FCountriesBuilt = true;
        int index = -1;
        // The settings' own list.
        const TStringList* lines = GetCNConfig()->GetCountrySelectionStringList(index);
        for (int i = 0; i < lines->Count(); ++i)
            category->AddItem(lines->ValueFromIndex(i));
        FCountryId = index;
    }
    SetCountryId(FCountryId);
}

void TfmMain::SetCountryId(int value) {
    // Remembers the index, selects the matching item and asks for an idle update so Apply follows.
    FCountryId = value;
    TButtonCategory* category = cbCountry->Categories(0);
    cbCountry->SetSelectedItem(category ? category->Items(value) : nullptr);
    TIdlePump::Instance().Request();
}

bool TfmMain::CountryChanged() const {
    // False until the list is built or while nothing is selected.
    if (!FCountriesBuilt || FCountryId < 0)
        return false;
    return GetCNConfig()->GetCountryId(FCountryId) != GetCNRegistry()->Country();
}

void TfmMain::ApplyCountry() {
    if (!CountryChanged())
        return;
    const QString country = GetCNConfig()->GetCountryId(FCountryId);
    // Asked with the program's icon, as the question is about the program itself.
    if (ShowMessageDlgDefault(CONFIRM_CHANGE_LANGUAGE(), mtCustom, TMsgDlgButtons{mbOK, mbCancel},
                              mbOK, 0) != mrOk)
        return;
    // The game open now is opened again by the new program, as a file named
    // on its command line is (after the save question, it is as the user left it).
    const QString openGame = Partita() ? NomeFile() : QString();
    // The window may stay open (a cancel at the save question): then nothing
    // is stored and nothing started, or a second program would share the game.
    if (!close())
        return;
    GetCNRegistry()->SetCountry(country);
    TProcessStart start;
    start.Program = QCoreApplication::applicationFilePath();
    if (!openGame.isEmpty() && QFileInfo::exists(openGame))
        start.Arguments << openGame;
    start.Output = TProcessOutput::Discard;
    const TRestartLauncher& launcher = RestartLauncher();
    // A launcher set through SetRestartLauncher starts the program instead of the system.
    const bool started = launcher ? launcher(start) : StartDetachedProcess(start);
    if (!started)
        ReportToHandler(std::make_exception_ptr(Exception(Format(
            QStringLiteral("The program could not be started again: %s"), {start.Program}))));
}

TSwatchColors TfmMain::SwatchColors() const {
    return FSwatchColors;
}

// Stores the colour, paints the swatch with it and with its contrast colour for the text, and asks
// for an idle update. The index must be within ColorSwatches.
void TfmMain::SetSwatchColor(int index, TColor color) {
    FSwatchColors[std::size_t(index)] = color;
    SetWidgetColors(Swatches[std::size_t(index)], color, GetContrastColor(color, true));
    TIdlePump::Instance().Request();
}

void TfmMain::LoadColorSettings() {
    for (std::size_t i = 0; i < ColorSwatches.size(); ++i)
        SetSwatchColor(int(i), GetCNRegistry()->ColorOf(ColorSwatches[i].Role));
}

bool TfmMain::ColorsChanged() const {
    // Each swatch's stored colour is read by its role and compared with the colour shown.
    TSwatchColors stored{};
    for (std::size_t i = 0; i < ColorSwatches.size(); ++i)
        stored[i] = GetCNRegistry()->ColorOf(ColorSwatches[i].Role);
    return ColorPageDiffers(FSwatchColors, stored);
}

void TfmMain::ChooseSwatchColor(int index) {
    // The pane's close timer stops, so it cannot close the pane behind the dialog. A cancelled
    // dialog leaves the swatch as it was.
    SettingsTimer->SetEnabled(false);
    TColorDialogRequest request;
    request.Color = FSwatchColors[std::size_t(index)];
    if (const std::optional<TColor> color = Dialogs().ColorDialog(request))
        SetSwatchColor(index, *color);
}

void TfmMain::ApplyColors() {
    TCNRegistry* registry = GetCNRegistry();
    using TSetter = void (TCNRegistry::*)(TColor);
    // Indexed by each swatch's role, so the order of the setters must follow the role values.
    static constexpr TSetter Setters[] = {
        &TCNRegistry::SetNeutralColor,  &TCNRegistry::SetOKColor,
        &TCNRegistry::SetKOColor,       &TCNRegistry::SetPercColor,
        &TCNRegistry::SetPositiveColor, &TCNRegistry::SetNegativeColor,
        &TCNRegistry::SetTotalColor,    &TCNRegistry::SetPositionColor,
        &TCNRegistry::SetScoreColor,    &TCNRegistry::SetTimeColor,
        &TCNRegistry::SetFoulColor,
    };
    for (std::size_t i = 0; i < ColorSwatches.size(); ++i)
        (registry->*Setters[std::size_t(ColorSwatches[i].Role)])(FSwatchColors[i]);
    RepaintColors();
}

// Each frame takes the stored colours, and the actions are updated, which disables Apply again.
void TfmMain::RepaintColors() {
    for (TfmPlayer* frame : findChildren<TfmPlayer*>())
        frame->UpdateColors();
    for (TfmRiserva* row : findChildren<TfmRiserva*>())
        row->UpdateColors();
    for (TfmTabellone* board : findChildren<TfmTabellone*>())
        board->UpdateColors();
    UpdateActions();
}

void TfmMain::ResetColors() {
    if (ShowMessageDlg(CONFIRM_RESET_COLORS(), mtConfirmation, TMsgDlgButtons{mbOK, mbCancel}, 0) !=
        mrOk)
        return;
    // The defaults are stored at once, and the swatches are reloaded from the registry.
    GetCNRegistry()->ResetDefaultColors(true);
    LoadColorSettings();
    // The court takes the stored colours at once, as after Apply.
    RepaintColors();
}

void TfmMain::ShowShootingMapPage() {
    ShowSettingsPage(tsShootingMap);
    TCNRegistry* registry = GetCNRegistry();
    // The page shows the stored shot-map settings: two switches and the size index.
    tswColors->SetState(registry->MappaTiro_ColoriDiversi() ? tssOn : tssOff);
    tswScreen->SetState(registry->MappaTiro_FullScreen() ? tssOn : tssOff);
    rgSimbolSize->SetItemIndex(registry->MappaTiro_SimbolSize());
}

TShotMapSettings TfmMain::ShownShotMapSettings() const {
    // In the order the settings struct compares: colours, screen, symbol size.
    return {tswColors->IsOn(), tswScreen->IsOn(), rgSimbolSize->ItemIndex()};
}

bool TfmMain::ShootingMapSettingsChanged() const {
    if (!tswColors)
        return false;
    TCNRegistry* registry = GetCNRegistry();
    const TShotMapSettings stored{registry->MappaTiro_ColoriDiversi(),
                                  registry->MappaTiro_FullScreen(),
                                  registry->MappaTiro_SimbolSize()};
    return ShownShotMapSettings() != stored;
}

void TfmMain::ApplyShootingMap() {
    TCNRegistry* registry = GetCNRegistry();
    const TShotMapSettings shown = ShownShotMapSettings();
    registry->SetMappaTiro_ColoriDiversi(shown.DifferentColors);
    registry->SetMappaTiro_FullScreen(shown.FullScreen);
    registry->SetMappaTiro_SimbolSize(shown.SymbolSize);
    // The player frames are refreshed so they draw with the new settings, and Apply goes off as
    // page and store match.
    if (Partita())
        Partita()->RefreshPlayerFrames();
    UpdateAction(acApplyShootingMap);
}

// ---------------------------------------------------------------------------
// Style, fonts, caption

void TfmMain::ApplyStyle() {
    // A missing or unknown style falls back to the default before it is set. The icons take the
    // style's colours, and each action's picture is taken again from FIcons when the name is
    // there, otherwise from FMenuIcons.
    TCNRegistry* registry = GetCNRegistry();
    // A stored name that is none of ours (another version, a hand edit) must
    // not keep the program from starting.
    if (!TStyleManager::IsValidStyle(registry->StyleName()))
        registry->SetStyleName(TCNRegistry::DefaultStyleName());
    TStyleManager::SetStyle(registry->StyleName());
    for (TIconFontImageList* icons : findChildren<TIconFontImageList*>())
        UpdateIconColorsForStyle(icons);
    // The actions hold a copy of their picture: taken again in the new colours.
    for (TActionList* list : {ActionList, ActionListSettings})
        for (TAction* action : list->ActionsList())
            if (!action->ImageName().isEmpty()) {
                TIconFontImageList* icons =
                    FIcons->IndexOf(action->ImageName()) >= 0 ? FIcons : FMenuIcons;
                action->setIcon(icons->Icon(icons->IndexOf(action->ImageName())));
            }
    // The recent games' entry has no action: its picture is redrawn by hand.
    FMenuImages->Replace(RecentGamesItem->ImageIndex(),
                         FMenuIcons->Pixmap(FMenuIcons->IndexOf(QStringLiteral("history"))));
    // Set to the same index again, so the entry takes the redrawn picture.
    RecentGamesItem->SetImageIndex(RecentGamesItem->ImageIndex());
    UpdateFramesGUI();
    // The court's captions hold the highlight of the style they were styled under.
    for (TLabel* caption : {stGiocInCampoLeft, stGiocInCampoRight, stBenchLeft, stBenchRight})
        StyleTitleColors(caption);
}

void TfmMain::ApplyScreenFonts() {
    // The menus, messages, hints and captions follow the window's font too: the
    // program's font drops the desktop's fonts for classes of widgets. None is set
    // again here, as each one set makes every widget's font look its class up.
    QApplication::setFont(font());
}

// The frames are redrawn and the settings header refitted first. The title uses a bold copy of the
// window's font, and each caption gets the window's font and its title style; the caption's font
// change then refits its text through the event filter.
void TfmMain::UpdateTitleFonts() {
    UpdateFramesGUI();
    FitSettingsHeader();
    QFont title = font();
    title.setBold(true);
    lblTitle->setFont(title);
    for (TLabel* caption : {stGiocInCampoLeft, stGiocInCampoRight, stBenchLeft, stBenchRight}) {
        caption->setFont(font());
        StyleTitleText(caption);
    }
}

void TfmMain::UpdateMainCaption() {
    const TProgramVersion version = ProgramVersion();
    const QString title = QCoreApplication::applicationName();
    // The window caption carries the version's major, minor and release numbers, not the build.
    SetCaption(title + Format(QStringLiteral(" %d.%d.%d"),
                              {version.Major, version.Minor, version.Release}));
    // The title label adds the file name after " - " only while a file is named.
    lblTitle->SetCaption(NomeFile().isEmpty() ? title : title + QStringLiteral(" - ") + NomeFile());
}

void TfmMain::SetFullScreen(bool on) {
    // The flag tracks the state for the toggle action. Leaving full screen passes through the
    // normal state before maximising.
    FFullScreen = on;
    if (on) {
        showFullScreen();
    } else {
        // The normal frame again, maximised.
        showNormal();
        showMaximized();
    }
}

void TfmMain::ShowAbout() {
    const TProgramVersion version = ProgramVersion();
    ShowAboutDialog(version.Major, version.Minor, version.Release, version.Build, 0,
                    GetCNConfig()->LicenseFile());
    // The caption is rebuilt after the dialog closes.
    UpdateMainCaption();
}

void TfmMain::MostraMappaSquadra() {
    // Without a game nothing opens. The team is asked only when the opponents have a shot map of
    // their own; otherwise Team is shown, and a cancelled choice opens nothing.
    TCNGame* game = Partita();
    if (!game)
        return;
    TCNTeam* team = game->Team();
    if (game->DoubleTeam() && game->UseShootingMap_Opponents()) {
        team = SelectTeam();
        if (!team)
            return;
    }
    auto map = CreateForm<TfmMappaTiro>();
    map->SetTeam(team);
    map->MostraMappaSquadra();
}
