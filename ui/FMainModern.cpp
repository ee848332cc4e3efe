/*
 * The main window of a game of one or two teams: it builds its whole widget tree, menus, actions
 * and timers in code, then shows the open game (Partita) as a scoreboard frame plus a court frame
 * and a bench row for every player. Data goes from a game file through CaricaPartita into Partita,
 * and MostraPartita turns it into frames, laid out by ArrangeLayout. Keys reach the window through
 * an application-wide event filter before any control, and some become scoring commands for the
 * active frame. The file name lives in the configuration (NomeFile), the file is held by
 * FGameLock, and a timed thread writes an ".autosave" copy beside it. ClearPartita must run before
 * another game is taken, and StopSaveThread before the window or the game goes.
 */
#include "ui/FMainModern.h"

#include "controls/FQVSelectOption.h"
#include "controls/QVXMenus.h"
#include "foundation/QVWin32.h"
#include "foundation/QVXMessage.h"
#include "model/CNConfig.h"
#include "model/CNConsts.h"
#include "model/CNFakeConnector.h"
#include "model/CNTimedThread.h"
#include "model/CNUtils.h"
#include "platform/os/FileLock.h"
#include "platform/os/Folders.h"
#include "platform/rtl/Guards.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/Application.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/IconFont.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/WinXCtrls.h"
#include "ui/app/FProgress.h"
#include "ui/court/CNCourtLayout.h"
#include "ui/court/CNScoringKeys.h"

#include "ui/court/FMappaTiro.h"
#include "ui/court/FPlayer.h"
#include "ui/court/FRiserva.h"
#include "ui/court/FTabellone.h"
#include "ui/court/FrameStack.h"
#include "ui/input/CNInputRules.h"
#include "ui/input/FInput.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QScrollBar>
#include <QThread>

#include <optional>
#include <utility>

namespace {

// The scoreboard's place while no scoreboard frame exists; TabelloneWidth and TabelloneHeight fall
// back to these two.
constexpr int DefaultTabelloneWidth = 350;
constexpr int DefaultTabelloneHeight = 220;
// Height of every caption box over a court or bench box; it is also handed to CourtPictureRect and
// CourtMetrics, so pictures and frames start below it.
constexpr int CaptionHeight = 24;

// The hourglass while the court is built, back to normal on every way out.
class TCursorGuard {
public:
    // Qt keeps override cursors on a stack, so each guard's restore undoes only the cursor it set.
    TCursorGuard() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TCursorGuard() { QApplication::restoreOverrideCursor(); }
    TCursorGuard(const TCursorGuard&) = delete;
    TCursorGuard& operator=(const TCursorGuard&) = delete;
};

// Hides the boxes while frames are made in them; shown again on every way out.
class THiddenWhileBuilding {
public:
    // Only the pointers are kept: the boxes must outlive the guard, and the same list is shown
    // again when it goes.
    explicit THiddenWhileBuilding(std::initializer_list<QWidget*> boxes) : FBoxes(boxes) {
        for (QWidget* box : FBoxes)
            box->hide();
    }
    ~THiddenWhileBuilding() {
        for (QWidget* box : FBoxes)
            box->show();
    }
    // Not copyable: a copy would show the boxes a second time on its own way out.
    THiddenWhileBuilding(const THiddenWhileBuilding&) = delete;
    THiddenWhileBuilding& operator=(const THiddenWhileBuilding&) = delete;

private:
    std::vector<QWidget*> FBoxes;
};

// Shows the progress window for an operation of max steps while it lives; HideProgress runs on
// every way out, exceptions included.
class TProgressGuard {
public:
    TProgressGuard(const QString& operation, int max) { ShowProgress(operation, max, false, 1, 0); }
    ~TProgressGuard() { HideProgress(); }
    TProgressGuard(const TProgressGuard&) = delete;
    TProgressGuard& operator=(const TProgressGuard&) = delete;
};

// A panel owned by parent, without a bevel, sized to width × height and only then docked with
// align.
TPanel* MakePanel(QWidget* parent, const char* name, TAlign align, int width, int height) {
    auto* panel = new TPanel(parent);
    panel->setObjectName(QLatin1String(name));
    panel->SetBevelOuter(bvNone);
    panel->SetBounds(0, 0, width, height);
    panel->SetAlign(align);
    return panel;
}

// A bold caption in highlight colours, CaptionHeight high and as wide as parent is now, docked at
// the top; with auto-size off the label keeps these bounds whatever the caption's length.
TLabel* MakeCaptionBox(QWidget* parent, const char* name, const QString& caption) {
    auto* label = new TLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->SetAutoSize(false);
    label->SetBounds(0, 0, parent->width(), CaptionHeight);
    label->SetAlign(alTop);
    label->setAlignment(Qt::AlignCenter);
    label->SetTransparent(false);
    label->SetColor(clHighlight);
    label->setForegroundRole(QPalette::HighlightedText);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    label->SetCaption(caption);
    return label;
}

// A frameless stack box filling its parent and scrolling only up and down; mouse tracking on its
// content and viewport makes moves without a pressed button reach the window's filter, which
// clears the active frames over empty space.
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

// A flat 38 × 38 button docked left, with a 24-pixel icon added to icons under the given name;
// taking no focus, a click leaves the focus, and so the first receiver of keys, where it was.
TSpeedButton* MakeToolButton(QWidget* parent, const char* name, const char* icon,
                             TIconFontImageList* icons) {
    auto* button = new TSpeedButton(parent);
    button->setObjectName(QLatin1String(name));
    button->SetFlat(true);
    button->SetBounds(0, 0, 38, 38);
    button->SetAlign(alLeft);
    button->setIcon(icons->Icon(icons->Add(QLatin1String(icon))));
    button->setIconSize(QSize(24, 24));
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

// A file name taken from a game file, resolved inside the game's folder; empty
// when it leaves it.
QString InsideFolder(const QString& folder, const QString& name) {
    // An empty folder or name, or an absolute name, is refused at once.
    if (folder.isEmpty() || name.isEmpty() || QDir::isAbsolutePath(name))
        return QString();
    // cleanPath folds ".." away before the test: folder "/g" and name "../x" give "/x", which
    // fails it; "pics/bg.bmp" gives "/g/pics/bg.bmp", which passes.
    const QString full = QDir::cleanPath(QDir(folder).filePath(name));
    // The trailing slash keeps a sibling such as "/g2" from passing as inside "/g"; the name "."
    // gives "/g" itself, which fails too.
    const QString root = QDir::cleanPath(folder) + QLatin1Char('/');
    return full.startsWith(root) ? full : QString();
}

// Lets a frame of the game go: unhooked and out of sight at once, freed by
// the event loop (the caller may run inside one of its handlers). The model's
// weak reference sees it gone.
void FreeFrame(QObject* frame) {
    // A player or game without a frame passes null here.
    if (!frame)
        return;
    if (auto* widget = qobject_cast<QWidget*>(frame))
        widget->hide();
    // After this the caller must not use frame; the model's weak reference reads it as gone.
    ReleaseView(frame);
}

// Whether a file starts as an XML text (after a byte-order mark and blanks).
bool LooksLikeXml(const QString& fileName) {
    QFile file(fileName);
    // A file that cannot be opened counts as not XML.
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // Only the first 64 bytes are looked at: a file with more leading blanks than that reads as
    // not XML.
    QByteArray head = file.read(64);
    // Dropping the UTF-8 byte-order mark lets "<" be the first byte seen.
    if (head.startsWith("\xEF\xBB\xBF"))
        head.remove(0, 3);
    // trimmed removes blanks, tabs and line ends at both ends; an empty or blank head gives false.
    return head.trimmed().startsWith('<');
}

} // namespace

// BuildComponents comes first: BuildFileActions puts the menu into panlTop beside tbMenu, and the
// filters and timers used below are made there.
TfmMain::TfmMain(QWidget* owner) : TfmBase(owner) {
    SetCaption(QStringLiteral("Courtnote"));
    SetClientWidth(1200);
    SetClientHeight(760);
    setMinimumSize(900, 600);
    BuildComponents();

    // The fonts of the images folder: without them the scoreboard and the
    // icons cannot be drawn, so a missing one stops the start.
    if (TIconFontImageList::FontMissing()) {
        // LoadFontResource throws when the file is missing, so a missing font ends the
        // construction of the window.
        LoadFontResource(IconFontFileName);
        LoadIconFont(GetCNConfig()->ImagesPathDelim() + IconFontFileName);
    }
    // The dot-matrix font of the scoreboard is loaded whatever the state of the icon font.
    LoadFontResource(DotMatrixFontFileName);

    // Every key reaches the window before the focused control.
    qApp->installEventFilter(this);
    // The first start's work (theme, samples, command-line game) once the window is up.
    TIdlePump::Instance().SetFirstUpdateHook([form = QPointer<TfmMain>(this)] {
        // The QPointer makes the hook do nothing once the window is destroyed.
        if (form)
            form->FirstActionUpdate();
    });
    BuildFileActions();
    // Needs pmRecent, which BuildFileActions has just made.
    UpdateRecentFiles();
    // Does nothing when auto-save is off in the configuration.
    StartSaveThread();

    ReadState(QStringLiteral("fmMain"));
}

void TfmMain::FormCreate(QObject* sender) {
    TfmBase::FormCreate(sender);
    // After the translation: these captions are the program's, not the design's.
    UpdateSingleTeamCaptions();
    // ResetBackgrounds ends with ArrangeLayout, so the window is laid out with the program's
    // captions in place.
    ResetBackgrounds();
    miRecentGames->SetCaption(STR_RECENT_GAMES());
    miRecentGames->SetHint(HINT_RECENT_GAMES());
}

TfmMain::~TfmMain() {
    // The auto-save thread goes first, so no tick reads the game while it is taken down; then no
    // key reaches this filter and the clock stops ticking.
    StopSaveThread();
    qApp->removeEventFilter(this);
    Timer->SetEnabled(false);
    ClearActiveFrames();
    // The frames of the game go with the window; the game must not call them afterwards.
    FreeGameFrames();
    // Partita goes last: FreeGameFrames reaches every frame through its players.
    Partita.reset();
}

// The whole widget tree: a top bar with the menu and settings buttons, a menu pane at the left and
// a settings pane at the right, and paClient holding the bottom panel (two benches and the
// scoreboard's place) and the two court columns, with a splitter for each.
void TfmMain::BuildComponents() {
    auto* icons = new TIconFontImageList(this, 24);
    icons->setObjectName(QStringLiteral("IconFontsImageList"));

    // The sizes below assume this 38-pixel bar and the menu pane's 45-pixel compact width.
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
    // Room for three 38-pixel buttons and 4 more; the buttons are moved to lefts 0, 38 and 76
    // after docking, so they stand side by side.
    tbSettings = MakePanel(panlTop, "tbSettings", alRight, 3 * 38 + 4, 38);
    btAppereanceNew = MakeToolButton(tbSettings, "btAppereanceNew", "palette", icons);
    btTuttoSchermo = MakeToolButton(tbSettings, "btTuttoSchermo", "fullscreen", icons);
    btSettings = MakeToolButton(tbSettings, "btSettings", "cog", icons);
    btAppereanceNew->SetLeft(0);
    btTuttoSchermo->SetLeft(38);
    btSettings->SetLeft(76);
    // Their actions come with the menus.
    btAppereanceNew->SetEnabled(false);
    btTuttoSchermo->SetEnabled(false);

    SVMenu = new TSplitView(this);
    SVMenu->setObjectName(QStringLiteral("SVMenu"));
    SVMenu->SetPlacement(svpLeft);
    SVMenu->SetCloseStyle(svcCompact);
    SVMenu->SetOpenedWidth(200);
    SVMenu->SetCompactWidth(45);
    // Closed from the start, without sliding.
    SVMenu->SetUseAnimation(false);
    // Animation is back on once the pane is closed, so later opening and closing slide.
    SVMenu->SetOpened(false);
    SVMenu->SetUseAnimation(true);
    SVMenu->SetAlign(alLeft);

    svSettings = new TSplitView(this);
    svSettings->setObjectName(QStringLiteral("svSettings"));
    svSettings->SetPlacement(svpRight);
    svSettings->SetCloseStyle(svcCollapse);
    svSettings->SetOpenedWidth(300);
    svSettings->SetCompactWidth(45);
    // Like the menu pane: closed at the start without sliding.
    svSettings->SetUseAnimation(false);
    svSettings->SetOpened(false);
    svSettings->SetUseAnimation(true);
    svSettings->SetAlign(alRight);
    // An Enter of the mouse into this pane stops SettingsTimer, so a pane the user has come back
    // to is not closed under them.
    svSettings->installEventFilter(this);

    // A click cancels a pending timed close before the toggle, so a pane just opened is not shut
    // by an older tick.
    QObject::connect(btMenu, &QToolButton::clicked, this, [this] {
        MenuTimer->SetEnabled(false);
        SVMenu->SetOpened(!SVMenu->Opened());
    });
    QObject::connect(btSettings, &QToolButton::clicked, this, [this] {
        SettingsTimer->SetEnabled(false);
        svSettings->SetOpened(!svSettings->Opened());
    });

    // The client size set in the constructor less the compact menu and the top bar: 1200 − 45 by
    // 760 − 38.
    paClient = MakePanel(this, "paClient", alClient, 1200 - 45, 760 - 38);

    paBottom = MakePanel(paClient, "paBottom", alBottom, paClient->width(), 220);
    // 220 high at the foot of paClient; the splitter goes just above it, at its top less 10.
    paBottom->SetTop(paClient->height() - 220);
    Splitter = new TSplitter(paClient);
    Splitter->setObjectName(QStringLiteral("Splitter"));
    // Placed after taking its side: a splitter keeps its size across the side.
    Splitter->SetAlign(alBottom);
    Splitter->SetBounds(0, paBottom->Top() - 10, paClient->width(), 10);
    Splitter->SetMinSize(200);
    // Dragging the splitter changes the columns' height, so the court pictures are placed again.
    Splitter->OnMoved = [this](TSplitter*) { ArrangeCourtPanels(); };

    paBenchLeft = MakePanel(paBottom, "paBenchLeft", alLeft, 380, 220);
    stBenchLeft = MakeCaptionBox(paBenchLeft, "stBenchLeft", QStringLiteral("Substitutes"));
    sbBenchLeft = MakeScrollBox(paBenchLeft, "sbBenchLeft", TStackRange::srHeights);
    paBenchRight = MakePanel(paBottom, "paBenchRight", alRight, 380, 220);
    stBenchRight = MakeCaptionBox(paBenchRight, "stBenchRight", QStringLiteral("Substitutes"));
    sbBenchRight = MakeScrollBox(paBenchRight, "sbBenchRight", TStackRange::srHeights);
    // ArrangeLayout moves the scoreboard frame into this panel when it belongs between the
    // benches.
    paTabellone = MakePanel(paBottom, "paTabellone", alClient, 350, 220);

    paRight = MakePanel(paClient, "paRight", alRight, 432, 400);
    SplitterVert = new TSplitter(paClient);
    SplitterVert->setObjectName(QStringLiteral("SplitterVert"));
    SplitterVert->SetAlign(alRight);
    // 4 wide just left of paRight's 432 pixels, at 1155 − 436 = 719 at the start; hidden until
    // ArrangeLayout asks for it.
    SplitterVert->SetBounds(paClient->width() - 436, 0, 4, 400);
    SplitterVert->SetMinSize(100);
    SplitterVert->setVisible(false);
    paLeft = MakePanel(paClient, "paLeft", alClient, 400, 400);

    // Empty here; UpdateSingleTeamCaptions and UpdateDoubleTeamCaptions fill the court and bench
    // captions.
    stGiocInCampoLeft = MakeCaptionBox(paLeft, "stGiocInCampoLeft", QString());
    paCampoLeft = MakeScrollBox(paLeft, "paCampoLeft", TStackRange::srOverlapped);
    // Behind the frames, in place while they scroll.
    imBackgroundLeft = new TImage(paCampoLeft->viewport());
    imBackgroundLeft->setObjectName(QStringLiteral("imBackgroundLeft"));
    stGiocInCampoRight = MakeCaptionBox(paRight, "stGiocInCampoRight", QString());
    paCampoRight = MakeScrollBox(paRight, "paCampoRight", TStackRange::srOverlapped);
    imBackgroundRight = new TImage(paCampoRight->viewport());
    imBackgroundRight->setObjectName(QStringLiteral("imBackgroundRight"));
    // Both pictures are centred, stretched and put below their siblings; tracking and this filter
    // make a move over a picture clear the active frames, and its Enter start the pane timers.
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
    // Resizes of these three panels reach eventFilter, which lays the window out again, places the
    // left picture, or repaints the right column.
    for (QWidget* panel : {static_cast<QWidget*>(paClient), static_cast<QWidget*>(paLeft),
                           static_cast<QWidget*>(paRight)})
        panel->installEventFilter(this);

    // The game clock: each one-second tick calls AdvanceClock while the game's timer is active.
    Timer = new TTimer(this);
    Timer->setObjectName(QStringLiteral("Timer"));
    Timer->SetInterval(1000);
    Timer->SetOnTimer([this](TTimer*) { TimerTimer(); });
    // Both pane timers start disabled; PaneEntered and TryToCloseMenu enable them, and a tick
    // closes its pane if it is open.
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
    // The file name is kept in the configuration, not in the window; with no configuration it
    // reads as empty and SetNomeFile does nothing.
    TCNConfig* config = GetCNConfig();
    return config ? config->NomeFile : QString();
}

void TfmMain::SetNomeFile(const QString& value) {
    if (TCNConfig* config = GetCNConfig())
        config->NomeFile = value;
}

void TfmMain::SetPartita(TInstantRef<TCNGame> game, const QString& fileName) {
    // The old game goes first, with its frames, its auto-save copy and its lock; only then is the
    // new one taken with its file name.
    ClearPartita();
    Partita = std::move(game);
    SetNomeFile(fileName);
}

void TfmMain::FreeGameFrames() {
    // Active frames are cleared first, so no frame about to be freed stays active.
    ClearActiveFrames();
    if (!Partita)
        return;
    for (TCNTeam* team : {Partita->Team(), Partita->Opponents()}) {
        if (!team)
            continue;
        for (int i = 0; i < team->PlayersCount(); ++i) {
            TCNPlayer* player = team->GetPlayers(i);
            FreeFrame(player->FrameInCampo());
            FreeFrame(player->FrameInBench());
        }
    }
    // The scoreboard goes after every player's court and bench frames.
    FreeFrame(Partita->FrameTabellone());
}

void TfmMain::ClearPartita() {
    // Must come before SetNomeFile(QString()): once the name is cleared the copy can no longer be
    // found.
    DeleteAutoSaveCopy(NomeFile());
    FreeGameFrames();
    SetNomeFile(QString());
    Partita.reset();
    // The lock object on the game file goes with the game.
    FGameLock.reset();
    FSquadraLeft = nullptr;
    FSquadraRight = nullptr;
    // All four captions are emptied, whatever the kind of the game that went.
    for (TLabel* caption : {stGiocInCampoLeft, stGiocInCampoRight, stBenchLeft, stBenchRight})
        caption->SetCaption(QString());
    ResetBackgrounds();
    ResetScrollRanges();
    ArrangeLayout();
}

void TfmMain::OpenCommandLineGame(const QStringList& arguments) {
    // Only the first argument is looked at, and only a name ending in "cngame", in any letter
    // case, is opened.
    if (arguments.isEmpty())
        return;
    const QString fileName = arguments.first();
    if (QFileInfo(fileName).suffix().compare(QLatin1String("cngame"), Qt::CaseInsensitive) != 0)
        return;
    // Not added to the recent games, and the working folder stays.
    CaricaPartita(QFileInfo(fileName).absoluteFilePath());
    // CaricaPartita throws when the game cannot be loaded, so Partita is set here.
    MostraPartita(Partita->Team(), Partita->Opponents());
}

// ---------------------------------------------------------------------------
// Layout

int TfmMain::TabelloneWidth() const {
    // The scoreboard's size as made counts only while the game has one; otherwise 350 × 220.
    return Partita && Partita->FrameTabellone() ? FTabelloneSize.width() : DefaultTabelloneWidth;
}

int TfmMain::TabelloneHeight() const {
    return Partita && Partita->FrameTabellone() ? FTabelloneSize.height() : DefaultTabelloneHeight;
}

// Feeds the client width, the kind of game and the scoreboard's size to ArrangeCourtLayout and
// applies its answer: the left column fills or takes a width, the splitters get their minimum
// sizes and visibility, the bottom panel and the benches their sizes, and the scoreboard its
// place.
void TfmMain::ArrangeLayout() {
    auto* board = Partita ? qobject_cast<QWidget*>(Partita->FrameTabellone()) : nullptr;
    TCourtLayoutInput in;
    in.ClientWidth = paClient->width();
    in.HasGame = Partita.get() != nullptr;
    in.DoubleTeam = Partita && Partita->DoubleTeam();
    in.HasScoreboard = board != nullptr;
    in.ScoreboardWidth = TabelloneWidth();
    in.ScoreboardHeight = TabelloneHeight();
    in.BottomHeight = paBottom->Height();
    const TCourtLayout out = ArrangeCourtLayout(in);

    SplitterVert->setVisible(false);
    if (out.LeftFills) {
        paLeft->SetAlign(alClient);
    } else {
        paLeft->SetWidth(out.LeftWidth);
        paLeft->SetAlign(alLeft);
    }
    // A negative RightWidth leaves paRight's width as it is.
    if (out.RightWidth >= 0)
        paRight->SetWidth(out.RightWidth);
    SplitterVert->SetMinSize(out.SplitterVertMinSize);
    SplitterVert->setVisible(out.SplitterVertVisible);
    // Placed right against paRight's left edge, inside the client.
    if (out.SplitterVertVisible)
        SplitterVert->SetLeft(paRight->Left() - SplitterVert->Width());

    Splitter->SetMinSize(out.SplitterMinSize);
    paBottom->SetHeight(out.BottomHeight);
    if (out.BenchWidthSet) {
        paBenchLeft->SetWidth(out.BenchWidth);
        paBenchRight->SetWidth(out.BenchWidth);
    }
    // The scoreboard is moved only when the game has one; AsControl may give null, and such a
    // board is reparented but not docked.
    if (board) {
        auto* control = AsControl(board);
        // Any other place leaves the board where it is.
        if (out.Scoreboard == TScoreboardPlace::Between) {
            board->setParent(paTabellone);
            if (control)
                control->SetAlign(alClient);
        } else if (out.Scoreboard == TScoreboardPlace::RightFoot) {
            board->setParent(paRight);
            if (control) {
                // Put at the foot of paRight at its own height before it is docked at the bottom.
                control->SetBounds(0, paRight->height() - board->height(), paRight->width(),
                                   board->height());
                control->SetAlign(alBottom);
            }
        }
        board->show();
        // The board's new parent aligns its children again, so the board takes its place at once.
        AlignControls(board->parentWidget());
    }
    paBottom->setVisible(out.BottomVisible);
    // As in BuildComponents, the splitter stands 10 pixels above the bottom panel.
    if (out.BottomVisible)
        Splitter->SetTop(paBottom->Top() - 10);
    Splitter->setVisible(out.BottomVisible);
    ArrangeCourtPanels();
}

void TfmMain::ArrangeCourtPanels() {
    // Each court picture gets the rect CourtPictureRect gives for its panel's size below the
    // caption, and stays below the frames.
    auto place = [](TImage* image, TPanel* panel) {
        const QRect rect = CourtPictureRect(panel->size(), CaptionHeight);
        image->SetBounds(rect.x(), rect.y(), rect.width(), rect.height());
        image->lower();
    };
    place(imBackgroundLeft, paLeft);
    // The right picture is placed only without a game or with two teams: with one team the right
    // column is the bench.
    if (!Partita || Partita->DoubleTeam())
        place(imBackgroundRight, paRight);
}

void TfmMain::ResetScrollRanges() {
    for (TFrameStackBox* box : {paCampoLeft, paCampoRight, sbBenchLeft, sbBenchRight}) {
        // Empty content gives no scroll range; both bars go back to the start so a new game's
        // frames are shown from the top.
        box->Content()->resize(0, 0);
        box->horizontalScrollBar()->setValue(0);
        box->verticalScrollBar()->setValue(0);
    }
}

void TfmMain::LoadBackground(TImage* image, TCNTeam* team, const QString& fileName) {
    // Without a given name the image's object name is used: "imBackgroundLeft.bmp" or
    // "imBackgroundRight.bmp".
    const QString name =
        fileName.isEmpty() ? image->objectName() + QStringLiteral(".bmp") : fileName;
    QString candidate;
    // The team's own picture counts only if it resolves inside the folder of the game file: game
    // "/g/a.cngame" and background "bg.png" give "/g/bg.png".
    if (team)
        candidate = InsideFolder(QFileInfo(NomeFile()).absolutePath(), team->Background());
    // Otherwise, or when that file is missing, the desktop images folder is used.
    if (candidate.isEmpty() || !QFileInfo(candidate).isFile())
        candidate = GetCNConfig()->DesktopImagesPathDelim() + name;
    // With neither file, or a file that cannot be read, the pixmap stays null and the picture is
    // cleared.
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

void TfmMain::UpdateDoubleTeamCaptions() {
    LoadBackground(imBackgroundLeft, FSquadraLeft);
    LoadBackground(imBackgroundRight, FSquadraRight);
    // A null team gives an empty name; the name is in capitals in every caption.
    auto name = [](TCNTeam* team) { return team ? team->Description().toUpper() : QString(); };
    stGiocInCampoLeft->SetCaption(Format(GIOCATORI_IN_CAMPO(), {name(FSquadraLeft)}));
    stGiocInCampoRight->SetCaption(Format(GIOCATORI_IN_CAMPO(), {name(FSquadraRight)}));
    stBenchLeft->SetCaption(Format(GIOCATORI_IN_PANCHINA(), {name(FSquadraLeft)}));
    stBenchRight->SetCaption(Format(GIOCATORI_IN_PANCHINA(), {name(FSquadraRight)}));
}

void TfmMain::UpdateSingleTeamCaptions() {
    // One team: the left column is its court with court.bmp, the right column its bench without a
    // picture, so the right caption takes the bench text.
    LoadBackground(imBackgroundLeft, FSquadraLeft, QStringLiteral("court.bmp"));
    imBackgroundRight->SetPicture(QPixmap());
    if (Partita && FSquadraLeft) {
        const QString name = FSquadraLeft->Description().toUpper();
        stGiocInCampoLeft->SetCaption(Format(GIOCATORI_IN_CAMPO(), {name}));
        stGiocInCampoRight->SetCaption(Format(GIOCATORI_IN_PANCHINA(), {name}));
    } else {
        stGiocInCampoLeft->SetCaption(Format(GIOCATORI_IN_CAMPO(), {QString()}));
        stGiocInCampoRight->SetCaption(Format(GIOCATORI_IN_PANCHINA(), {QString()}));
        // With no game the right column takes a third of the client width.
        paRight->SetWidth(paClient->width() / 3);
    }
}

// ---------------------------------------------------------------------------
// Keys

bool TfmMain::IsFirstKeyReceiver(QObject* watched) const {
    // The filter is on the whole application: keys of other windows and dialogs must not score
    // here.
    if (!watched->isWidgetType())
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    if (widget->window() != this)
        return false;
    // Qt gives the press to the focused control, then to its parents while
    // they ignore it: the window looks at it once, at the first.
    QWidget* focus = const_cast<TfmMain*>(this)->focusWidget();
    // With no focus widget the window itself is the first receiver.
    return widget == (focus ? focus : this);
}

bool TfmMain::PreviewKey(QKeyEvent* event) {
    // The settings pane is open: its controls take no scoring key either.
    if (svSettings->Opened())
        return true;
    // Key, scan code, modifiers and auto-repeat decide the command; None passes the key on
    // untouched.
    const TKeyDecision decision = DecodeScoringKey(
        {event->key(), event->nativeScanCode(), event->modifiers(), event->isAutoRepeat()});
    switch (decision.Command) {
    case TKeyCommand::None:
        return false;
    case TKeyCommand::ToggleClock:
    case TKeyCommand::Repeat:
        // Without a game these keys pass on unhandled.
        if (!Partita)
            return false;
        // A Repeat key is taken from the controls but does nothing here.
        if (decision.Command == TKeyCommand::ToggleClock)
            Partita->SetTimer_active(!Partita->Timer_active());
        return true;
    case TKeyCommand::Record:
        break;
    }
    // A recording key goes to the active player frame only when its player can record events, with
    // the event type and increment decoded from the key.
    TfmPlayer* frame = ActivePlayer();
    if (frame && frame->Player() && frame->Player()->CanRecordEvents())
        frame->CreaEventoIncProp(QLatin1String(decision.Key->EventTypeId), decision.Increment);
    // Passed on: the focused control sees the key too.
    return false;
}

// Watches the whole application for keys and the widgets given this filter in BuildComponents for
// moves, Enter and resizes; only a key taken by PreviewKey stops here, and every event also goes
// to TfmBase's filter.
bool TfmMain::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress:
        if (IsFirstKeyReceiver(watched) && PreviewKey(static_cast<QKeyEvent*>(event)))
            return true;
        break;
    case QEvent::MouseMove:
        // position() is in the coordinates of watched, as childAt in IsBackground needs.
        if (IsBackground(watched, static_cast<QMouseEvent*>(event)->position().toPoint()))
            ClearActiveFrames();
        break;
    case QEvent::Enter:
        if (watched == imBackgroundLeft || watched == imBackgroundRight)
            PaneEntered();
        else if (watched == svSettings)
            SettingsTimer->SetEnabled(false);
        break;
    case QEvent::Resize:
        // A resize of paClient lays out everything; one of paLeft only moves its picture; one of
        // paRight in a single-team game repaints it.
        if (watched == paClient)
            ArrangeLayout();
        else if (watched == paLeft)
            ArrangeCourtPanels();
        else if (watched == paRight && Partita && !Partita->DoubleTeam())
            paRight->update();
        break;
    default:
        break;
    }
    return TfmBase::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------
// Clock and pane timers

void TfmMain::TimerTimer() {
    // No tick does anything without a game or while its timer is stopped.
    if (!Partita || !Partita->Timer_active())
        return;
    try {
        Partita->AdvanceClock(-1);
    } catch (...) {
        // The error is kept before the clock is stopped, so that it can be handed on or thrown
        // again afterwards.
        const std::exception_ptr error = std::current_exception();
        // Every further tick would fail again, with a box every second.
        StopClockAfterFailure();
        // Without an application object the error leaves the tick's handler.
        if (TApplication* app = TApplication::Instance())
            app->HandleException(error);
        else
            std::rethrow_exception(error);
    }
}

void TfmMain::StopClockAfterFailure() {
    // SetTimer_active may throw while recording the stop; the exception is swallowed.
    try {
        Partita->SetTimer_active(false);
    } catch (...) {
        // The stop could not be recorded: the clock stops all the same.
    }
    // If the flag is still set after that, SetTimerActiveRaw clears it directly.
    if (Partita->Timer_active())
        SetTimerActiveRaw(Partita.get(), false);
}

void TfmMain::PaneEntered() {
    // Without a game the panes stay open when the mouse enters a court picture.
    if (!Partita)
        return;
    if (SVMenu->Opened())
        MenuTimer->SetEnabled(true);
    if (svSettings->Opened())
        SettingsTimer->SetEnabled(true);
}

void TfmMain::TryToCloseMenu() {
    // Called by the frames' OnCloseMenuPane; both timers start even with no pane open, and each
    // tick closes only an open pane.
    MenuTimer->SetEnabled(true);
    SettingsTimer->SetEnabled(true);
}

void TfmMain::MenuTimerTimer() {
    // The timer stays enabled after this tick; a closed pane makes later ticks do nothing.
    if (SVMenu->Opened())
        SVMenu->Close();
}

void TfmMain::SettingsTimerTimer() {
    if (svSettings->Opened())
        svSettings->Close();
}

// ---------------------------------------------------------------------------
// Fonts

void TfmMain::LoadFontResource(const QString& fileName) {
    // Fonts come from the images folder; a missing file throws an Exception with FONT_NOT_FOUND
    // and the full name.
    const QString fullName = GetCNConfig()->ImagesPathDelim() + fileName;
    if (!QFileInfo(fullName).isFile())
        throw Exception(Format(FONT_NOT_FOUND(), {fullName}));
    AddFontFile(fullName);
}

// ---------------------------------------------------------------------------
// Showing a game

bool TfmMain::IsBackground(QObject* watched, QPoint position) const {
    // Court pictures always count as background.
    if (watched == imBackgroundLeft || watched == imBackgroundRight)
        return true;
    for (TFrameStackBox* box : {sbBenchLeft, sbBenchRight, paCampoLeft, paCampoRight}) {
        if (watched != box->viewport() && watched != box->Content())
            continue;
        // A move over a frame comes here too, passed on by the frame's
        // controls: only the box's own empty part is background.
        QWidget* under = static_cast<QWidget*>(watched)->childAt(position);
        // Nothing under the point, the content itself or a court picture means background; a frame
        // or any of its controls does not.
        return !under || under == box->Content() || under == imBackgroundLeft ||
               under == imBackgroundRight;
    }
    // Any other watched widget, such as paClient, is never background.
    return false;
}

// The caption box over a court or bench box spans it; the box itself is not
// laid out while it is hidden (as it is while its frames are made).
TLabel* TfmMain::CaptionOf(TFrameStackBox* box) const {
    if (box == paCampoLeft)
        return stGiocInCampoLeft;
    if (box == paCampoRight)
        return stGiocInCampoRight;
    // Any other box counts as the right bench: only sbBenchLeft gets stBenchLeft.
    return box == sbBenchLeft ? stBenchLeft : stBenchRight;
}

// The window measures a court frame is sized from: heights of the window, top bar, caption,
// splitter and bottom panel, the caption's width, and the screen's scale, 144 PPI giving 1.5.
TCourtBoxMetrics TfmMain::CourtMetrics(TFrameStackBox* courtBox) const {
    TCourtBoxMetrics court;
    court.ClientHeight = height();
    court.TopPanelHeight = panlTop->height();
    court.CaptionHeight = CaptionHeight;
    court.CaptionWidth = CaptionOf(courtBox)->width();
    court.SplitterHeight = Splitter->height();
    court.BottomPanelHeight = paBottom->height();
    court.DoubleTeam = Partita && Partita->DoubleTeam();
    court.WindowScale = double(CurrentPPI()) / 96.0;
    return court;
}

void TfmMain::MostraPartita(TCNTeam* leftTeam, TCNTeam* rightTeam) {
    // Cursor and hidden boxes come back on every way out, exceptions included.
    const TCursorGuard cursor;
    const THiddenWhileBuilding hidden({paCampoLeft, paCampoRight, sbBenchLeft, sbBenchRight});
    FSquadraLeft = leftTeam;
    ResetScrollRanges();
    if (Partita && Partita->DoubleTeam()) {
        FSquadraRight = rightTeam;
        UpdateDoubleTeamCaptions();
    } else {
        // One team: its bench is the right column, so there is no right team.
        FSquadraRight = nullptr;
        UpdateSingleTeamCaptions();
    }
    // Without a game only captions, pictures and layout are done.
    if (!Partita) {
        ArrangeLayout();
        return;
    }
    // Every frame of the game goes, not only those made again: a game turned
    // from two teams to one would keep the opponents' frames in the right column.
    FreeGameFrames();
    // The scoreboard is made and laid out before the players' frames, so CourtMetrics reads the
    // bottom panel's final height.
    TfmTabellone* board = TfmTabellone::CreateForPartita(this, Partita.get());
    board->OnMouseActivity = [this](TfmTabellone* sender) { SetActiveTabellone(sender); };
    board->OnCloseMenuPane = [this] { TryToCloseMenu(); };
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
    Partita->SetFrameTabellone(board);
    ArrangeLayout();
    RefreshTabellone();
    board->repaint();
    // No frame is active while the new ones are made.
    SetActivePlayer(nullptr);
    if (Partita->DoubleTeam()) {
        CreatePlayerFrames(FSquadraLeft, paCampoLeft, sbBenchLeft);
        CreatePlayerFrames(FSquadraRight, paCampoRight, sbBenchRight);
    } else {
        // One team: its court frames go left and its bench rows into the right column.
        CreatePlayerFrames(FSquadraLeft, paCampoLeft, paCampoRight);
    }
    // No control keeps the focus, so the window itself receives the keys first.
    if (QWidget* focus = focusWidget())
        focus->clearFocus();
}

void TfmMain::CreatePlayerFrames(TCNTeam* team, TFrameStackBox* courtBox,
                                 TFrameStackBox* benchBox) {
    // A null team makes no frames and shows no progress.
    if (!team)
        return;
    const TProgressGuard progress(OPERATION_IN_PROGRESS(), team->PlayersCount());
    // Measured once, for every court frame of the team.
    const TCourtBoxMetrics court = CourtMetrics(courtBox);
    for (int i = 0; i < team->PlayersCount(); ++i) {
        TCNPlayer* player = team->GetPlayers(i);
        StepProgress(1, Format(GENERAZIONE_MAPPA_GIOCATORE(), {player->Description()}));
        // Names need not be unique: nothing looks a frame up by name.
        const QString suffix = team->Lable() + QString::number(i);

        // Each old frame goes before its new one is hooked, so a player never holds two.
        FreeFrame(player->FrameInCampo());
        TfmPlayer* frame = TfmPlayer::CreateForPlayer(this, courtBox, player, true, &court);
        // Team label "A" and player 3 give "fmPlayerA3" and "fmRiserva A3" written together as
        // "fmRiservaA3".
        frame->setObjectName(QStringLiteral("fmPlayer") + suffix);
        frame->OnMouseOver = [this](TfmPlayer* sender) { SetActivePlayer(sender); };
        frame->OnCloseMenuPane = [this] { TryToCloseMenu(); };
        player->SetFrameInCampo(frame);
        // Exactly one of the player's two frames is visible: the court frame while in court
        // (sgInCampo), the bench row otherwise.
        frame->setVisible(player->StatusEnum() == sgInCampo);
        frame->UpdateGUI();

        FreeFrame(player->FrameInBench());
        TfmRiserva* row = TfmRiserva::CreateForPlayer(this, player, benchBox);
        row->setObjectName(QStringLiteral("fmRiserva") + suffix);
        row->OnMouseOver = [this](TfmRiserva* sender) { SetActiveRiserva(sender); };
        row->OnCloseMenuPane = [this] { TryToCloseMenu(); };
        player->SetFrameInBench(row);
        // Rows are as wide as the box's caption, which is laid out even while the box itself is
        // hidden.
        row->SetWidth(CaptionOf(benchBox)->width());
        row->setVisible(player->StatusEnum() != sgInCampo);
        row->UpdateGUI();

        player->RefreshCourtFrame(TRefreshModes(rmUpdatePhoto | rmUpdateMap));
        // The row shows its player from the start, not only after a change of status.
        player->RefreshBenchFrame();
    }
}

// The board's own display first, then the game refreshes the scoreboard's contents, then the
// board's colours; without a board only the game's refresh runs.
void TfmMain::RefreshTabellone() {
    if (!Partita)
        return;
    auto* board = qobject_cast<TfmTabellone*>(Partita->FrameTabellone());
    if (board)
        board->UpdateGUI();
    Partita->RefreshScoreboard();
    if (board)
        board->UpdateColors();
}

void TfmMain::UpdateFramesGUI() {
    // findChildren searches all descendants, so every frame is reached wherever its box or the
    // scoreboard is parented.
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
    // qobject_cast also gives null when nothing is stored.
    return qobject_cast<TfmPlayer*>(FActivePlayer.data());
}

TfmRiserva* TfmMain::ActiveRiserva() const {
    return qobject_cast<TfmRiserva*>(FActiveRiserva.data());
}

TfmTabellone* TfmMain::ActiveTabellone() const {
    return qobject_cast<TfmTabellone*>(FActiveTabellone.data());
}

// At most one frame of the three kinds is active: a non-null value clears the other two first; the
// same value again does nothing, and null only deactivates the current one. The null calls never
// call back here, since only a non-null value clears the others.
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

// The same rule as SetActivePlayer, for a bench row.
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

// The same rule as SetActivePlayer, for the scoreboard.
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

void TfmMain::ClearActiveFrames() {
    SetActivePlayer(nullptr);
    SetActiveRiserva(nullptr);
    SetActiveTabellone(nullptr);
}

// ===========================================================================
// Game files and auto-save

namespace {

// One action of the File and Game menus: its design name, caption, hint and
// short cut.
struct TFileActionInfo {
    // The TfmMain member that receives the action made for this entry.
    TAction* TfmMain::*Field;
    const char* Name;
    const char* Caption;
    const char* Hint;
    TShortCut ShortCut;
    // Whether the item goes under Game rather than File; it also names the action's category.
    bool GameMenu;
};

// The order here is the order of the items in each menu; the recent games item goes just before
// Close.
const TFileActionInfo FileActions[] = {
    {&TfmMain::acNuovaPartita, "acNuovaPartita", "New...", "New game", scCtrl + 'N', false},
    {&TfmMain::acApriPartita, "acApriPartita", "Open...", "Open saved game...", scCtrl + 'O',
     false},
    {&TfmMain::acSalva, "acSalva", "Save", "Save game", scCtrl + 'S', false},
    {&TfmMain::acSalvaCome, "acSalvaCome", "Save as...", "Save as...", scNone, false},
    {&TfmMain::acChiudi, "acChiudi", "Close", "Close game", scNone, false},
    {&TfmMain::acUscita, "acUscita", "Quit", "Quit", scAlt + 115 /* F4 */, false},
    {&TfmMain::acEditPartita, "acEditPartita", "Edit...", "Edit game...", scCtrl + 'E', true},
    {&TfmMain::acReset, "acReset", "Reset", "Reset game", scNone, true},
    {&TfmMain::actnInversioneCampo, "actnInversioneCampo", "Switch teams",
     "Switch view of teams on the court", scNone, true},
};

// The image every recent-game item shows.
constexpr int RecentGameImageIndex = 29;
constexpr int HelpContextFiles = 2000;
constexpr int CsidlPersonal = 5; // the user's documents folder
constexpr int HelpContextRecovery = 2010;
constexpr int HelpContextReset = 1085;

// Only the last suffix counts: "a.tar.cngame" has "cngame", in any letter case.
bool HasExtension(const QString& fileName, const char* extension) {
    return QFileInfo(fileName).suffix().compare(QLatin1String(extension), Qt::CaseInsensitive) == 0;
}

// Hands an error to the application's handler (the program's error box).
void ReportToHandler(std::exception_ptr error) {
    // Without an application object the error is thrown on to the caller.
    if (TApplication* app = TApplication::Instance())
        app->HandleException(error);
    else
        std::rethrow_exception(error);
}

} // namespace

// Makes the actions of FileActions, a menu item for each under File or Game, the menu bar in the
// top bar beside the menu button, the handlers of the actions and the recent-games popup.
void TfmMain::BuildFileActions() {
    ActionList = new TActionList(this);
    ActionList->setObjectName(QStringLiteral("ActionList"));
    MainMenu = new TMainMenu(panlTop);
    MainMenu->setObjectName(QStringLiteral("MainMenu"));
    miFile = new TMenuItem(MainMenu);
    miFile->setObjectName(QStringLiteral("miFile"));
    miFile->SetCaption(QStringLiteral("&File"));
    miGame = new TMenuItem(MainMenu);
    miGame->setObjectName(QStringLiteral("miGame"));
    miGame->SetCaption(QStringLiteral("&Game"));
    for (const TFileActionInfo& info : FileActions) {
        auto* action = new TAction(this);
        action->setObjectName(QLatin1String(info.Name));
        action->SetCaption(QLatin1String(info.Caption));
        action->SetHint(QLatin1String(info.Hint));
        action->SetShortCut(info.ShortCut);
        action->SetCategory(info.GameMenu ? QStringLiteral("Game") : QStringLiteral("File"));
        ActionList->AddAction(action);
        // The action is stored in its TfmMain member through the member pointer.
        this->*info.Field = action;
        // Unnamed: the item follows its action's (translated) texts.
        auto* item = new TMenuItem(MainMenu);
        item->SetAction(action);
        (info.GameMenu ? miGame : miFile)->Add(item);
        // The short cuts work while the window has the focus, the menu closed.
        addAction(action);
        // The recent games item is inserted at Close's index, so it stands just before Close.
        if (info.Field == &TfmMain::acChiudi) {
            miRecentGames = new TMenuItem(MainMenu);
            miRecentGames->setObjectName(QStringLiteral("miRecentGames"));
            miRecentGames->OnClick = [this](TMenuItem*) { ShowRecentGames(); };
            miFile->Insert(miFile->IndexOf(item), miRecentGames);
        }
    }
    acApriPartita->SetHelpContext(HelpContextFiles);
    acSalvaCome->SetHelpContext(HelpContextFiles);
    MainMenu->Add(miFile);
    MainMenu->Add(miGame);
    // Drawn inside the window rather than as the platform's menu bar, so it can be placed in
    // panlTop.
    MainMenu->setNativeMenuBar(false);
    MainMenu->adjustSize();
    // Beside the menu button, in the top bar.
    MainMenu->move(tbMenu->width(), (panlTop->height() - MainMenu->height()) / 2);
    MainMenu->raise();

    // The menu pane closes before any action runs.
    ActionList->OnExecute = [this](TBasicAction*, bool&) {
        if (SVMenu->Opened())
            SVMenu->Close();
    };
    acNuovaPartita->OnExecute = [this](TBasicAction*) {
        QApplication::restoreOverrideCursor();
        NuovaPartita();
    };
    acApriPartita->OnExecute = [this](TBasicAction*) { ApriPartitaExecute(); };
    acSalva->OnExecute = [this](TBasicAction*) {
        if (Partita)
            SavePartita(Partita.get(), NomeFile());
    };
    acSalvaCome->OnExecute = [this](TBasicAction*) { SalvaComeExecute(); };
    acChiudi->OnExecute = [this](TBasicAction*) { ChiudiPartita(); };
    acUscita->OnExecute = [this](TBasicAction*) { close(); };
    acEditPartita->OnExecute = [this](TBasicAction*) {
        if (!Partita)
            return;
        EditPartita(Partita.get(), NomeFile());
        // The view is rebuilt even when editing was cancelled.
        MostraPartita(Partita->Team(), Partita->Opponents());
    };
    acReset->OnExecute = [this](TBasicAction*) {
        if (!Partita)
            return;
        // Only Yes resets; No, Cancel and the help button's result leave the game as it is.
        if (ShowMessageDlg(CONFERMA_AZZERAMENTO(), mtWarning,
                           TMsgDlgButtons{mbYes, mbNo, mbCancel, mbHelp},
                           HelpContextReset) != mrYes)
            return;
        Partita->ResetGame();
        // Rebuilt with the same sides as before the reset.
        MostraPartita(FSquadraLeft, FSquadraRight);
    };
    actnInversioneCampo->OnExecute = [this](TBasicAction*) {
        if (!Partita)
            return;
        // Swaps the sides: whichever team is on the left goes right.
        if (FSquadraLeft == Partita->Team())
            MostraPartita(Partita->Opponents(), Partita->Team());
        else
            MostraPartita(Partita->Team(), Partita->Opponents());
    };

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
}

std::unique_ptr<TFileLock> TfmMain::LockGameFile(const QString& fileName) {
    auto lock = std::make_unique<TFileLock>(fileName);
    // Any state but Elsewhere is accepted, and the lock goes to the caller to hold.
    if (lock->State() == TFileLock::TState::Elsewhere)
        throw Exception(Format(PARTITA_APERTA_ALTROVE(), {QDir::toNativeSeparators(fileName)}));
    return lock;
}

QString TfmMain::AutoSaveFileName(const QString& fileName) {
    // "a.cngame" gives "a.cngame.autosave", in the same folder.
    return fileName + QStringLiteral(".autosave");
}

void TfmMain::DeleteAutoSaveCopy(const QString& fileName) {
    // Without a file there is no copy: ".autosave" alone would name a file
    // of the current folder that is none of ours.
    if (fileName.isEmpty())
        return;
    const QString copy = AutoSaveFileName(fileName);
    if (QFileInfo::exists(copy))
        QFile::remove(copy);
}

QString TfmMain::WorkingFolder() {
    // The stored working path first, while it is still a folder; then Courtnote under the user's
    // documents; then the documents folder itself, which may be empty.
    const QString stored = GetCNRegistry()->DefaultWorkingPath();
    if (!stored.isEmpty() && QFileInfo(stored).isDir())
        return stored;
    const QString courtnote = ExpandPathMacros(this, QStringLiteral("{UserDocs}\\Courtnote\\"));
    if (!courtnote.isEmpty() && QFileInfo(courtnote).isDir())
        return courtnote;
    return SpecialFolder(CsidlPersonal);
}

QString TfmMain::SamplesFolder() {
    const QString documents = SpecialFolder(CsidlPersonal);
    // With no documents folder there is no samples folder either.
    return documents.isEmpty() ? QString() : documents + QStringLiteral("/Courtnote/Samples");
}

void TfmMain::StopClock() {
    if (Partita && Partita->Timer_active())
        Partita->SetTimer_active(false);
}

// ---------------------------------------------------------------------------
// New, open, load

void TfmMain::NuovaPartita() {
    // The open game goes first; its save question, when cancelled, ends in Abort.
    ChiudiPartita();
    const QFont windowFont = font();
    const int choice = SelectOption(OPZIONI_PARTITA(), &windowFont, TITOLO_OPZIONI_PARTITA(), 0, 0);
    // A negative choice means the options were cancelled; choice 1 makes a game of two teams.
    if (choice < 0)
        return;
    Partita = CreateCNObject<TCNGame>();
    try {
        Partita->SetDoubleTeam(choice == 1);
        // Both teams' numbers are white.
        Partita->Team()->SetNumber_Color(0xFFFFFF);
        Partita->Opponents()->SetNumber_Color(0xFFFFFF);

        TFileDialogRequest request;
        request.Kind = TFileDialogKind::Save;
        request.Title = NUOVA_PARTITA();
        request.Filter = DIALOG_FILTER();
        request.DefaultExt = QStringLiteral("cngame");
        request.InitialDir = WorkingFolder();
        request.OverwritePrompt = true;
        const std::optional<QString> fileName = Dialogs().FileDialog(request);
        // No file chosen: the game just made goes.
        if (!fileName) {
            ClearPartita();
            return;
        }
        // The file is locked before anything is written to it; a file open elsewhere throws into
        // the handler below.
        FGameLock = LockGameFile(*fileName);
        SetNomeFile(*fileName);
        // Written once before editing, so the file exists and auto-save has a name to write its
        // copy beside.
        SavePartita(Partita.get(), NomeFile());
        GetCNRegistry()->SetDefaultWorkingPath(QFileInfo(*fileName).absolutePath() +
                                               QLatin1Char('/'));
        // Saved again and shown only when the editor is confirmed.
        if (EditPartita(Partita.get(), NomeFile())) {
            SavePartita(Partita.get(), NomeFile());
            MostraPartita(Partita->Team(), Partita->Opponents());
        } else {
            // The file written above stays; no game is open.
            ClearPartita();
        }
    } catch (...) {
        // A failure leaves no half-made game; the error goes on to the caller.
        ClearPartita();
        throw;
    }
}

void TfmMain::ApriPartitaExecute() {
    StopClock();
    TFileDialogRequest request;
    request.Kind = TFileDialogKind::Open;
    request.Title = QStringLiteral("Open");
    // Game files and team files in the same dialog; any other extension chosen does nothing.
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
    // A load error leaves this before the registry or the recent games are touched.
    ChiudiPartita();
    CaricaPartita(fileName);
    TCNRegistry* registry = GetCNRegistry();
    registry->SetDefaultWorkingPath(QFileInfo(fileName).absolutePath() + QLatin1Char('/'));
    // The registry keeps at most as many files as the popup shows.
    registry->AddHistoryFile(fileName, pmRecent->MaxHistoryfiles());
    UpdateRecentFiles();
    MostraPartita(Partita->Team(), Partita->Opponents());
}

void TfmMain::ApriSquadra(const QString& fileName) {
    ChiudiPartita();
    EditSquadra(fileName);
}

void TfmMain::LoadGameFile(TCNGame* game, const QString& fileName) {
    try {
        try {
            // XML is tried first.
            game->LoadFromFile(fileName);
        } catch (const Exception& xmlError) {
            // Not XML: an older binary game file. When that fails too, the
            // error of the form the file has is the one that explains.
            try {
                game->LoadFromBinaryFile(fileName);
            } catch (const Exception&) {
                // When both readers fail, a head starting with "<" throws the XML error again;
                // otherwise the binary reader's error goes on.
                if (LooksLikeXml(fileName))
                    throw Exception(xmlError.Message());
                throw;
            }
        }
        // Event and shoot types are made only after a successful read.
        game->CreateEventTypes();
        game->CreateShootTypes();
    } catch (const Exception& e) {
        // The file named, whatever the reader said.
        if (e.Message().contains(QFileInfo(fileName).fileName()))
            throw;
        // A message without the file's name gets the native path and ": " in front; a message that
        // already names it goes on as it is.
        throw Exception(QDir::toNativeSeparators(fileName) + QStringLiteral(": ") + e.Message());
    }
}

void TfmMain::CaricaPartita(const QString& fileName) {
    const TCursorGuard cursor;
    // Any game still open goes first, with its frames and copy.
    if (Partita)
        ClearPartita();
    try {
        // Before the copy is offered: another instance may be writing it.
        FGameLock = LockGameFile(fileName);
        Partita = CreateCNObject<TCNGame>();
        const QString copy = AutoSaveFileName(fileName);
        // The copy is offered only when it exists; No, or no copy, loads the file itself and marks
        // it unchanged.
        if (QFileInfo::exists(copy) && ShowMessageDlg(RECUPERO_PARTITA_SALVATA_AUTO(), mtWarning,
                                                      mbYesNo, HelpContextRecovery) == mrYes) {
            LoadGameFile(Partita.get(), copy);
            // A rescued game must not resume its clock; when the stop cannot be recorded the flag
            // is cleared directly.
            if (Partita->Timer_active()) {
                try {
                    Partita->SetTimer_active(false);
                } catch (const Exception&) {
                    SetTimerActiveRaw(Partita.get(), false);
                }
            }
            // The copy stays until the next tick replaces it or the game is
            // closed: a second crash before then still finds what was rescued.
            Partita->SetIsChanged(true);
        } else {
            LoadGameFile(Partita.get(), fileName);
            Partita->Unchanged();
        }
    } catch (...) {
        // A failed load leaves no game and no lock.
        ClearPartita();
        throw;
    }
    // The name is set only after a successful load.
    SetNomeFile(fileName);
    QString message;
    TContext context = cxGame;
    // A game that is not ready, CheckGameReady leaving a message, opens the editor at once.
    Partita->CheckGameReady(message, context, true);
    if (!message.isEmpty())
        acEditPartita->Execute();
}

// ---------------------------------------------------------------------------
// Save and close

void TfmMain::SavePartita(TCNGame* partita, const QString& fileName) {
    // Totals are recomputed before every write, the auto-save copy included.
    partita->Team()->RecalcTotals();
    partita->Opponents()->RecalcTotals();
    partita->SaveToFile(fileName);
    // Only a save to the game's own file marks it unchanged and deletes the copy; the auto-save
    // writes another name and leaves both.
    if (!fileName.isEmpty() && fileName == NomeFile()) {
        partita->Unchanged();
        // The file now holds more than its copy: a crash must not offer the older game.
        DeleteAutoSaveCopy(fileName);
    }
}

void TfmMain::SalvaComeExecute() {
    if (!Partita)
        return;
    StopClock();
    TFileDialogRequest request;
    request.Kind = TFileDialogKind::Save;
    request.Filter = DIALOG_FILTER();
    request.DefaultExt = QStringLiteral("cngame");
    request.InitialDir =
        NomeFile().isEmpty() ? WorkingFolder() : QFileInfo(NomeFile()).absolutePath();
    request.FileName = QFileInfo(NomeFile()).fileName();
    request.OverwritePrompt = true;
    const std::optional<QString> fileName = Dialogs().FileDialog(request);
    if (!fileName)
        return;
    // Auto-save is paused for the whole exchange, so no tick writes a copy while the name changes.
    const TAutoSavePause pause = PauseAutoSave();
    const QString oldName = NomeFile();
    const QString oldId = Partita->Id();
    // The new file is held before it is written; the old one once it is.
    std::unique_ptr<TFileLock> oldLock;
    // The new file's lock is taken first: when it throws, nothing has changed yet; the old lock
    // waits in oldLock until the write succeeds and goes with it.
    if (*fileName != oldName)
        oldLock = std::exchange(FGameLock, LockGameFile(*fileName));
    // The new file carries the new Id; the game keeps its name and Id until
    // that file is written.
    Partita->SetId(QFileInfo(*fileName).fileName());
    try {
        SavePartita(Partita.get(), *fileName);
    } catch (...) {
        // A failed write puts back the old Id and the old lock, and the game counts as changed.
        Partita->SetId(oldId);
        Partita->SetIsChanged(true);
        if (oldLock)
            FGameLock = std::move(oldLock);
        throw;
    }
    SetNomeFile(*fileName);
    // SavePartita did not mark it unchanged, since the name written was not yet NomeFile.
    Partita->Unchanged();
    // Both copies go: the old name's belongs to a file no longer open, and the new name's is older
    // than what was just written.
    if (oldName != *fileName)
        DeleteAutoSaveCopy(oldName);
    DeleteAutoSaveCopy(*fileName);
}

bool TfmMain::QuerySavePartita() {
    // True lets the caller go on: nothing changed, saved with Yes, or dropped with No; Cancel or
    // closing the box gives false, and a failed save throws.
    if (!Partita || !Partita->IsChanged())
        return true;
    StopClock();
    switch (ShowMessageDlg(CONFERMA_SALVATAGGIO(), mtWarning, mbYesNoCancel, 0)) {
    case mrYes:
        SavePartita(Partita.get(), NomeFile());
        return true;
    case mrNo:
        return true;
    default:
        return false;
    }
}

void TfmMain::ChiudiPartita() {
    if (!Partita)
        return;
    // Cancel ends the caller's operation through Abort.
    if (!QuerySavePartita())
        Abort();
    ClearPartita();
}

bool TfmMain::CloseQuery() {
    if (!TfmBase::CloseQuery())
        return false;
    // No auto-save runs while the question is up or the game is cleared; every way that keeps the
    // window open starts it again.
    StopSaveThread();
    bool closes = false;
    try {
        closes = QuerySavePartita();
    } catch (...) {
        // The save failed: the game stays open, changed, and protected.
        StartSaveThread();
        ReportToHandler(std::current_exception());
        return false;
    }
    if (!closes) {
        // Kept open: auto-save goes on, or the game would be unprotected until the next start.
        StartSaveThread();
        return false;
    }
    // ClearPartita also deletes the auto-save copy, so a normal close leaves none.
    ClearPartita();
    return true;
}

// ---------------------------------------------------------------------------
// Edit

bool TfmMain::EditPartita(TCNGame* partita, const QString& fileName) {
    // Declared in this order so that the editor, and then its reference, go
    // before the copy it works on.
    auto clone =
        TInstantRef<TCNGame>::Adopt(static_cast<TCNGame*>(partita->Clone(GetCNFakeConnector())));
    // The editor works on a clone tied to GetCNFakeConnector, so the game itself changes only
    // after OK.
    auto dialog = CreateForm<TfmInput>(PageSet(GamePageSet));
    fmInput = dialog.get();
    // fmInput names the open editor only while it is shown; SaveThreadTimer uses it to auto-save
    // the game being edited.
    const TScopeExit forget([this] { fmInput = nullptr; });
    if (!fileName.isEmpty())
        dialog->SetPartitaPath(QFileInfo(fileName).absolutePath());
    dialog->SetPartita(clone.get());
    if (dialog->ShowModal() != mrOk)
        return false;
    // Assign copies the edited clone back; the Id is set on its own, then the scores are
    // recomputed.
    partita->Assign(*clone);
    partita->SetId(clone->Id());
    partita->RecalcScores();
    return true;
}

bool TfmMain::EditSquadra(const QString& fileName) {
    auto game = CreateCNObject<TCNGame>();
    try {
        // XML first, then binary; a binary failure goes on to the caller, and the team is edited
        // inside a game made only for this.
        game->Team()->LoadFromFile(fileName);
    } catch (const Exception&) {
        game->Team()->LoadFromBinaryFile(fileName);
    }
    auto dialog = CreateForm<TfmInput>(PageSet(TeamFilePageSet));
    fmInput = dialog.get();
    const TScopeExit forget([this] { fmInput = nullptr; });
    dialog->SetTeamFile(fileName);
    dialog->SetPartitaPath(QFileInfo(fileName).absolutePath());
    dialog->SetPartita(game.get());
    return dialog->ShowModal() == mrOk;
}

// ---------------------------------------------------------------------------
// Recent games

void TfmMain::UpdateRecentFiles() {
    pmRecent->SetHistoryfiles(GetCNRegistry()->HistoryFiles().ToQStringList());
}

void TfmMain::ShowRecentGames() {
    // The timed close is stopped so the menu pane stays while the popup is up, opened at the
    // pane's right edge.
    MenuTimer->SetEnabled(false);
    const QPoint at = SVMenu->mapToGlobal(QPoint(SVMenu->width(), 0));
    pmRecent->Popup(at.x(), at.y());
}

// ---------------------------------------------------------------------------
// First action update

void TfmMain::FirstActionUpdate() {
    // Runs once; each step reports its own error, so a failure does not skip the steps after it.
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
        // The theme choice only when no style is stored yet and a handler is set.
        if (!GetCNRegistry()->HasStyle() && ThemeAction)
            ThemeAction();
    });
    step([] {
        const QString samples = SamplesFolder();
        // Samples are extracted only when their folder does not exist yet.
        if (!samples.isEmpty() && !QFileInfo(samples).isDir())
            ExtractSamples(samples);
    });
    // arguments().mid(1) leaves out the program's name.
    step([this] { OpenCommandLineGame(QCoreApplication::arguments().mid(1)); });
}

// ---------------------------------------------------------------------------
// Auto-save

TfmMain::TAutoSavePause::TAutoSavePause(TCNTimedThread* thread) : FThread(thread) {
    // A null thread, as with auto-save off, makes the pause do nothing.
    if (FThread)
        FThread->Suspend();
}

TfmMain::TAutoSavePause::~TAutoSavePause() {
    if (FThread)
        FThread->Resume();
}

TCNTimedThread* TfmMain::SaveThread() const {
    return FSaveThread.data();
}

void TfmMain::StartSaveThread() {
    // No second thread while one runs; an AttivaSalvaAuto of 0 means auto-save is off.
    if (FSaveThread || GetCNConfig()->AttivaSalvaAuto() == 0)
        return;
    // It frees itself when it ends; OnTerminate forgets it.
    auto* thread = new TCNTimedThread(GetCNConfig()->IntervalloSalvaAuto());
    thread->setObjectName(QStringLiteral("FSaveThread"));
    thread->OnTimer = [this](TCNTimedThread*) { SaveThreadTimer(); };
    thread->OnTerminate = [this](TCNTimedThread* sender) {
        if (FSaveThread == sender)
            FSaveThread = nullptr;
    };
    FSaveThread = thread;
    thread->Resume();
}

void TfmMain::StopSaveThread() {
    if (!FSaveThread)
        return;
    // OnTimer is cleared before Terminate, so no save starts once the stop is asked for.
    FSaveThread->OnTimer = nullptr;
    FSaveThread->Terminate();
    // Events are pumped, at most 50 ms at a time with 2 ms sleeps between, until OnTerminate has
    // forgotten the thread; only then does this return.
    while (FSaveThread) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        if (FSaveThread)
            QThread::msleep(2);
    }
}

void TfmMain::SaveThreadTimer() {
    // A tick that comes while a save is running is skipped.
    if (FAutoSaveInProgress)
        return;
    FAutoSaveInProgress = true;
    const TScopeExit done([this] { FAutoSaveInProgress = false; });
    const QString fileName = NomeFile();
    // Without a file there is no name for the copy.
    if (fileName.isEmpty())
        return;
    TCNGame* game = nullptr;
    // The open game when changed, else the editor's clone when changed: an unchanged game being
    // edited has its clone written to "name.autosave".
    if (Partita && Partita->IsChanged())
        game = Partita.get();
    else if (fmInput && fmInput->Partita() && fmInput->Partita()->IsChanged())
        game = fmInput->Partita();
    if (!game)
        return;
    // The copy never stands for the file: the game stays changed on every way out.
    const TScopeExit stillChanged([game] { game->SetIsChanged(true); });
    const QString copy = AutoSaveFileName(fileName);
    try {
        SavePartita(game, copy);
        // A success arms the report again, so a later failure is shown once more.
        FAutoSaveFailureReported = false;
    } catch (const Exception& e) {
        // Once, not at every tick; the ticks go on trying.
        if (FAutoSaveFailureReported)
            return;
        FAutoSaveFailureReported = true;
        // As in LoadGameFile, the copy's native path goes in front unless the message already
        // names it.
        const QString text =
            e.Message().contains(QFileInfo(copy).fileName())
                ? e.Message()
                : QDir::toNativeSeparators(copy) + QStringLiteral(": ") + e.Message();
        ReportToHandler(std::make_exception_ptr(Exception(text)));
    }
}
