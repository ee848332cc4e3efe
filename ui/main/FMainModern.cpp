#include "ui/main/FMainModern.h"

#include "controls/FQVSelectOption.h"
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

#include "ui/court/FMappaTiro.h"
#include "ui/court/FPlayer.h"
#include "ui/court/FRiserva.h"
#include "ui/court/FTabellone.h"
#include "ui/court/FrameStack.h"
#include "ui/input/CNInputRules.h"
#include "ui/input/FInput.h"
#include "ui/main/CNExports.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QScrollBar>
#include <QThread>

#include <algorithm>
#include <iterator>
#include <optional>
#include <utility>

namespace {

constexpr int DefaultTabelloneWidth = 350;
constexpr int DefaultTabelloneHeight = 220;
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
    std::vector<QWidget*> FBoxes;
};

class TProgressGuard {
public:
    TProgressGuard(const QString& operation, int max) { ShowProgress(operation, max, false, 1, 0); }
    ~TProgressGuard() { HideProgress(); }
    TProgressGuard(const TProgressGuard&) = delete;
    TProgressGuard& operator=(const TProgressGuard&) = delete;
};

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
    QString text = Format(format, {QString()});
    while (!text.isEmpty() && (text.front() == QLatin1Char(':') || text.front().isSpace()))
        text.remove(0, 1);
    if (!text.isEmpty())
        text[0] = text.front().toUpper();
    return text;
}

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
    if (!frame)
        return;
    if (auto* widget = qobject_cast<QWidget*>(frame))
        widget->hide();
    ReleaseView(frame);
}

// Hands an error to the application's handler (the program's error box).
void ReportToHandler(std::exception_ptr error) {
    if (TApplication* app = TApplication::Instance())
        app->HandleException(error);
    else
        std::rethrow_exception(error);
}

} // namespace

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

    ReadState(QStringLiteral("fmMain"));
}

void TfmMain::FormCreate(QObject* sender) {
    TfmBase::FormCreate(sender);
    ApplyStyle();
    // After the translation: these captions are the program's, not the design's.
    UpdateSingleTeamCaptions();
    ResetBackgrounds();
    miRecentGames->SetCaption(STR_RECENT_GAMES());
    miRecentGames->SetHint(HINT_RECENT_GAMES());
}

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

void TfmMain::BuildComponents() {
    auto* icons = new TIconFontImageList(this, 24);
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

    QObject::connect(btMenu, &QToolButton::clicked, this, [this] {
        MenuTimer->SetEnabled(false);
        SVMenu->SetOpened(!SVMenu->Opened());
    });
    QObject::connect(btSettings, &QToolButton::clicked, this, [this] {
        SettingsTimer->SetEnabled(false);
        svSettings->SetOpened(!svSettings->Opened());
    });

    paClient = MakePanel(this, "paClient", alClient, 1200 - 45, 760 - 38);

    paBottom = MakePanel(paClient, "paBottom", alBottom, paClient->width(), 220);
    paBottom->SetTop(paClient->height() - 220);
    Splitter = new TSplitter(paClient);
    Splitter->setObjectName(QStringLiteral("Splitter"));
    // Placed after taking its side: a splitter keeps its size across the side.
    Splitter->SetAlign(alBottom);
    Splitter->SetBounds(0, paBottom->Top() - 10, paClient->width(), 10);
    Splitter->SetMinSize(200);
    Splitter->OnMoved = [this](TSplitter*) { ArrangeCourtPanels(); };

    paBenchLeft = MakePanel(paBottom, "paBenchLeft", alLeft, 380, 220);
    stBenchLeft = MakeCaptionBox(paBenchLeft, "stBenchLeft", QStringLiteral("Substitutes"));
    sbBenchLeft = MakeScrollBox(paBenchLeft, "sbBenchLeft", TStackRange::srHeights);
    paBenchRight = MakePanel(paBottom, "paBenchRight", alRight, 380, 220);
    stBenchRight = MakeCaptionBox(paBenchRight, "stBenchRight", QStringLiteral("Substitutes"));
    sbBenchRight = MakeScrollBox(paBenchRight, "sbBenchRight", TStackRange::srHeights);
    paTabellone = MakePanel(paBottom, "paTabellone", alClient, 350, 220);

    paRight = MakePanel(paClient, "paRight", alRight, 432, 400);
    SplitterVert = new TSplitter(paClient);
    SplitterVert->setObjectName(QStringLiteral("SplitterVert"));
    SplitterVert->SetAlign(alRight);
    SplitterVert->SetBounds(paClient->width() - 436, 0, 4, 400);
    SplitterVert->SetMinSize(100);
    SplitterVert->setVisible(false);
    paLeft = MakePanel(paClient, "paLeft", alClient, 400, 400);

    stGiocInCampoLeft = MakeCaptionBox(paLeft, "stGiocInCampoLeft", QString());
    paCampoLeft = MakeScrollBox(paLeft, "paCampoLeft", TStackRange::srOverlapped);
    // Behind the frames, in place while they scroll.
    imBackgroundLeft = new TImage(paCampoLeft->viewport());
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
    for (QWidget* panel : {static_cast<QWidget*>(paClient), static_cast<QWidget*>(paLeft),
                           static_cast<QWidget*>(paRight)})
        panel->installEventFilter(this);

    Timer = new TTimer(this);
    Timer->setObjectName(QStringLiteral("Timer"));
    Timer->SetInterval(1000);
    Timer->SetOnTimer([this](TTimer*) { TimerTimer(); });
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

void TfmMain::GameClosed() {
    FSquadraLeft = nullptr;
    FSquadraRight = nullptr;
    // The captions of an empty court, as at the start.
    UpdateSingleTeamCaptions();
    for (TLabel* caption : {stBenchLeft, stBenchRight})
        caption->SetCaption(NoTeamCaption(GIOCATORI_IN_PANCHINA()));
    ResetBackgrounds();
    ResetScrollRanges();
    ArrangeLayout();
}

void TfmMain::FollowDocument() {
    TCNGameDocument* document = FDocument.get();
    document->EditGame = [this](TCNGame* partita, const QString& fileName) {
        return EditPartita(partita, fileName);
    };
    document->SetMaxRecentGames(pmRecent->MaxHistoryfiles());
    QObject::connect(document, &TCNGameDocument::GameOpened, this,
                     [this] { MostraPartita(Partita()->Team(), Partita()->Opponents()); });
    QObject::connect(document, &TCNGameDocument::GameClosing, this, [this] { FreeGameFrames(); });
    QObject::connect(document, &TCNGameDocument::GameClosed, this, [this] { GameClosed(); });
    QObject::connect(document, &TCNGameDocument::RecentGamesChanged, this,
                     [this] { UpdateRecentFiles(); });
    QObject::connect(document, &TCNGameDocument::AutoSaveFailed, this, [](const QString& text) {
        ReportToHandler(std::make_exception_ptr(Exception(text)));
    });
}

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
    return Partita() && Partita()->FrameTabellone() ? FTabelloneSize.width()
                                                    : DefaultTabelloneWidth;
}

int TfmMain::TabelloneHeight() const {
    return Partita() && Partita()->FrameTabellone() ? FTabelloneSize.height()
                                                    : DefaultTabelloneHeight;
}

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
    if (out.LeftFills) {
        paLeft->SetAlign(alClient);
    } else {
        paLeft->SetWidth(out.LeftWidth);
        paLeft->SetAlign(alLeft);
    }
    if (out.RightWidth >= 0)
        paRight->SetWidth(out.RightWidth);
    SplitterVert->SetMinSize(out.SplitterVertMinSize);
    SplitterVert->setVisible(out.SplitterVertVisible);
    if (out.SplitterVertVisible)
        SplitterVert->SetLeft(paRight->Left() - SplitterVert->Width());

    Splitter->SetMinSize(out.SplitterMinSize);
    paBottom->SetHeight(out.BottomHeight);
    if (out.BenchWidthSet) {
        paBenchLeft->SetWidth(out.BenchWidth);
        paBenchRight->SetWidth(out.BenchWidth);
    }
    if (board) {
        auto* control = AsControl(board);
        if (out.Scoreboard == TScoreboardPlace::Between) {
            board->setParent(paTabellone);
            if (control)
                control->SetAlign(alClient);
        } else if (out.Scoreboard == TScoreboardPlace::RightFoot) {
            board->setParent(paRight);
            if (control) {
                control->SetBounds(0, paRight->height() - board->height(), paRight->width(),
                                   board->height());
                control->SetAlign(alBottom);
            }
        }
        board->show();
        AlignControls(board->parentWidget());
    }
    paBottom->setVisible(out.BottomVisible);
    if (out.BottomVisible)
        Splitter->SetTop(paBottom->Top() - 10);
    Splitter->setVisible(out.BottomVisible);
    ArrangeCourtPanels();
}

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

void TfmMain::ResetScrollRanges() {
    for (TFrameStackBox* box : {paCampoLeft, paCampoRight, sbBenchLeft, sbBenchRight}) {
        box->Content()->resize(0, 0);
        box->horizontalScrollBar()->setValue(0);
        box->verticalScrollBar()->setValue(0);
    }
}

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

void TfmMain::UpdateDoubleTeamCaptions() {
    LoadBackground(imBackgroundLeft, FSquadraLeft);
    LoadBackground(imBackgroundRight, FSquadraRight);
    auto name = [](TCNTeam* team) { return team ? team->Description().toUpper() : QString(); };
    stGiocInCampoLeft->SetCaption(Format(GIOCATORI_IN_CAMPO(), {name(FSquadraLeft)}));
    stGiocInCampoRight->SetCaption(Format(GIOCATORI_IN_CAMPO(), {name(FSquadraRight)}));
    stBenchLeft->SetCaption(Format(GIOCATORI_IN_PANCHINA(), {name(FSquadraLeft)}));
    stBenchRight->SetCaption(Format(GIOCATORI_IN_PANCHINA(), {name(FSquadraRight)}));
}

void TfmMain::UpdateSingleTeamCaptions() {
    LoadBackground(imBackgroundLeft, FSquadraLeft, QStringLiteral("court.bmp"));
    imBackgroundRight->SetPicture(QPixmap());
    if (Partita() && FSquadraLeft) {
        const QString name = FSquadraLeft->Description().toUpper();
        stGiocInCampoLeft->SetCaption(Format(GIOCATORI_IN_CAMPO(), {name}));
        stGiocInCampoRight->SetCaption(Format(GIOCATORI_IN_PANCHINA(), {name}));
    } else {
        stGiocInCampoLeft->SetCaption(NoTeamCaption(GIOCATORI_IN_CAMPO()));
        stGiocInCampoRight->SetCaption(NoTeamCaption(GIOCATORI_IN_PANCHINA()));
        paRight->SetWidth(paClient->width() / 3);
    }
}

// ---------------------------------------------------------------------------
// Keys

bool TfmMain::IsFirstKeyReceiver(QObject* watched) const {
    if (!watched->isWidgetType())
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    if (widget->window() != this)
        return false;
    // Qt gives the press to the focused control, then to its parents while
    // they ignore it: the window looks at it once, at the first.
    QWidget* focus = const_cast<TfmMain*>(this)->focusWidget();
    return widget == (focus ? focus : this);
}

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
    TfmPlayer* frame = ActivePlayer();
    if (frame && frame->Player() && frame->Player()->CanRecordEvents())
        frame->CreaEventoIncProp(QLatin1String(decision.Key->EventTypeId), decision.Increment);
    // Passed on: the focused control sees the key too.
    return false;
}

bool TfmMain::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress:
        if (IsFirstKeyReceiver(watched) && PreviewKey(static_cast<QKeyEvent*>(event)))
            return true;
        break;
    case QEvent::MouseMove:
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
        if (watched == paClient)
            ArrangeLayout();
        else if (watched == paLeft)
            ArrangeCourtPanels();
        else if (watched == paRight && Partita() && !Partita()->DoubleTeam())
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

void TfmMain::StopClockAfterFailure() {
    try {
        Partita()->SetTimer_active(false);
    } catch (...) {
        // The stop could not be recorded: the clock stops all the same.
    }
    if (Partita()->Timer_active())
        SetTimerActiveRaw(Partita(), false);
}

void TfmMain::PaneEntered() {
    if (!Partita())
        return;
    if (SVMenu->Opened())
        MenuTimer->SetEnabled(true);
    if (svSettings->Opened())
        SettingsTimer->SetEnabled(true);
}

void TfmMain::TryToCloseMenu() {
    MenuTimer->SetEnabled(true);
    SettingsTimer->SetEnabled(true);
}

void TfmMain::MenuTimerTimer() {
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
    return box == sbBenchLeft ? stBenchLeft : stBenchRight;
}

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
    Partita()->SetFrameTabellone(board);
    ArrangeLayout();
    RefreshTabellone();
    board->repaint();
    SetActivePlayer(nullptr);
    if (Partita()->DoubleTeam()) {
        CreatePlayerFrames(FSquadraLeft, paCampoLeft, sbBenchLeft);
        CreatePlayerFrames(FSquadraRight, paCampoRight, sbBenchRight);
    } else {
        CreatePlayerFrames(FSquadraLeft, paCampoLeft, paCampoRight);
    }
    if (QWidget* focus = focusWidget())
        focus->clearFocus();
}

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
        row->SetWidth(CaptionOf(benchBox)->width());
        row->setVisible(player->StatusEnum() != sgInCampo);
        row->UpdateGUI();

        player->RefreshCourtFrame(TRefreshModes(rmUpdatePhoto | rmUpdateMap));
        // The row shows its player from the start, not only after a change of status.
        player->RefreshBenchFrame();
    }
}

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
    return qobject_cast<TfmPlayer*>(FActivePlayer.data());
}

TfmRiserva* TfmMain::ActiveRiserva() const {
    return qobject_cast<TfmRiserva*>(FActiveRiserva.data());
}

TfmTabellone* TfmMain::ActiveTabellone() const {
    return qobject_cast<TfmTabellone*>(FActiveTabellone.data());
}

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

void TfmMain::ClearActiveFrames() {
    SetActivePlayer(nullptr);
    SetActiveRiserva(nullptr);
    SetActiveTabellone(nullptr);
}

// ===========================================================================
// Game files and auto-save

namespace {

// The actions of the File and Game menus.
const TFormActionRow<TfmMain> FileActions[] = {
    {&TfmMain::acNuovaPartita, "acNuovaPartita", "New...", "New game", nullptr, scCtrl + 'N'},
    {&TfmMain::acApriPartita, "acApriPartita", "Open...", "Open saved game...", nullptr,
     scCtrl + 'O', HelpContextGameFiles},
    {&TfmMain::acSalva, "acSalva", "Save", "Save game", nullptr, scCtrl + 'S'},
    {&TfmMain::acSalvaCome, "acSalvaCome", "Save as...", "Save as...", nullptr, scNone,
     HelpContextGameFiles},
    {&TfmMain::acChiudi, "acChiudi", "Close", "Close game", nullptr},
    {&TfmMain::acUscita, "acUscita", "Quit", "Quit", nullptr, scAlt + 115 /* F4 */},
};
const TFormActionRow<TfmMain> GameActions[] = {
    {&TfmMain::acEditPartita, "acEditPartita", "Edit...", "Edit game...", nullptr, scCtrl + 'E'},
    {&TfmMain::acReset, "acReset", "Reset", "Reset game", nullptr},
    {&TfmMain::actnInversioneCampo, "actnInversioneCampo", "Switch teams",
     "Switch view of teams on the court", nullptr},
    {&TfmMain::acCronologia, "acCronologia", "Events history", "Show game events history", nullptr},
    {&TfmMain::acAnalisi, "acAnalisi", "Game analysis", "Game analysis with graphs", nullptr},
};
// The Report menu's exports; the last two are reached by no menu entry.
const TFormActionRow<TfmMain> ReportActions[] = {
    {&TfmMain::acPublish, "acPublish", "Export in HTML...", nullptr, nullptr, 118 /* F7 */,
     HelpContextHtmlExport},
    {&TfmMain::acFlexCel, "acFlexCel", "Export in Excel...", nullptr, nullptr, 119 /* F8 */,
     HelpContextDocumentExport},
    {&TfmMain::acPDFDebenu, "acPDFDebenu", "Export in PDF...", nullptr, nullptr, 117 /* F6 */,
     HelpContextDocumentExport},
};
const TFormActionRow<TfmMain> HiddenReportActions[] = {
    {&TfmMain::acOpenOffice, "acOpenOffice", "Export in LibreOffice...", nullptr, nullptr, scNone,
     HelpContextDocumentExport},
    {&TfmMain::acPdf, "acPdf", "Export in PDF...", nullptr, nullptr, scNone, HelpContextFoExport},
};

constexpr int RecentGameImageIndex = 29;

bool HasExtension(const QString& fileName, const char* extension) {
    return QFileInfo(fileName).suffix().compare(QLatin1String(extension), Qt::CaseInsensitive) == 0;
}

} // namespace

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
    CreateFormActions(this, ActionList, FileActions);
    CreateFormActions(this, ActionList, GameActions);
    const auto addItems = [this](const auto& rows, TMenuItem* menu, const QString& category) {
        for (const TFormActionRow<TfmMain>& row : rows) {
            TAction* action = this->*row.Field;
            action->SetCategory(category);
            // Unnamed: the item follows its action's (translated) texts.
            auto* item = new TMenuItem(MainMenu);
            item->SetAction(action);
            menu->Add(item);
        }
    };
    addItems(FileActions, miFile, QStringLiteral("File"));
    addItems(GameActions, miGame, QStringLiteral("Game"));
    BuildReportActions();
    addItems(ReportActions, miReport, QStringLiteral("Report"));
    miRecentGames = new TMenuItem(MainMenu);
    miRecentGames->setObjectName(QStringLiteral("miRecentGames"));
    miRecentGames->OnClick = [this](TMenuItem*) { ShowRecentGames(); };
    // Before Close.
    const auto* closeRow =
        std::find_if(std::begin(FileActions), std::end(FileActions),
                     [](const auto& row) { return row.Field == &TfmMain::acChiudi; });
    miFile->Insert(int(closeRow - std::begin(FileActions)), miRecentGames);
    MainMenu->Add(miFile);
    MainMenu->Add(miGame);
    MainMenu->Add(miReport);
    MainMenu->setNativeMenuBar(false);
    // Placed by hand: it keeps the width of its translated, styled menus.
    MainMenu->SetAutoSize(true);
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
    acSalva->OnExecute = [this](TBasicAction*) { FDocument->Salva(); };
    acSalvaCome->OnExecute = [this](TBasicAction*) { SalvaComeExecute(); };
    acChiudi->OnExecute = [this](TBasicAction*) { ChiudiPartita(); };
    acUscita->OnExecute = [this](TBasicAction*) { close(); };
    acEditPartita->OnExecute = [this](TBasicAction*) {
        if (!Partita())
            return;
        EditPartita(Partita(), NomeFile());
        MostraPartita(Partita()->Team(), Partita()->Opponents());
    };
    acReset->OnExecute = [this](TBasicAction*) {
        if (FDocument->ResetPartita())
            MostraPartita(FSquadraLeft, FSquadraRight);
    };
    acCronologia->OnExecute = [this](TBasicAction*) { MostraCronologia(); };
    acAnalisi->OnExecute = [this](TBasicAction*) { MostraAnalisi(); };
    for (TAction* action : {acCronologia, acAnalisi})
        action->OnUpdate = [this, action](TBasicAction*) {
            action->SetEnabled(Partita() && !Partita()->Timer_active());
        };
    actnInversioneCampo->OnExecute = [this](TBasicAction*) {
        if (!Partita())
            return;
        if (FSquadraLeft == Partita()->Team())
            MostraPartita(Partita()->Opponents(), Partita()->Team());
        else
            MostraPartita(Partita()->Team(), Partita()->Opponents());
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
    const QFont windowFont = font();
    FDocument->NuovaPartita(&windowFont);
}

void TfmMain::ApriPartitaExecute() {
    StopClock();
    TFileDialogRequest request;
    request.Kind = TFileDialogKind::Open;
    request.Title = QStringLiteral("Open");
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
    try {
        return FDocument->CloseQuery();
    } catch (...) {
        // The save failed: the game stays open, changed, and protected.
        ReportToHandler(std::current_exception());
        return false;
    }
}

// ---------------------------------------------------------------------------
// Edit

bool TfmMain::EditPartita(TCNGame* partita, const QString& fileName) {
    // Declared in this order so that the editor, and then its reference, go
    // before the copy it works on.
    auto clone =
        TInstantRef<TCNGame>::Adopt(static_cast<TCNGame*>(partita->Clone(GetCNFakeConnector())));
    auto dialog = CreateForm<TfmInput>(PageSet(GamePageSet));
    fmInput = dialog.get();
    const TScopeExit forget([this] { fmInput = nullptr; });
    // The tick saves the editor's changes while the game has none.
    const auto editing = FDocument->Editing(clone.get());
    if (!fileName.isEmpty())
        dialog->SetPartitaPath(QFileInfo(fileName).absolutePath());
    dialog->SetPartita(clone.get());
    if (dialog->ShowModal() != mrOk)
        return false;
    partita->Assign(*clone);
    partita->SetId(clone->Id());
    partita->RecalcScores();
    return true;
}

bool TfmMain::EditSquadra(const QString& fileName) {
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
    const auto pause = PauseAutoSave();
    auto dialog = CreateForm<TfmCronologiaPartita>();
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
    TCNTeam* team = SelectTeam();
    if (!team)
        return;
    auto dialog = CreateForm<TfmAnalisi>();
    dialog->SetPartita(Partita());
    dialog->SetTeam(team);
    dialog->setWindowState(Qt::WindowMaximized);
    dialog->ShowModal();
}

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
    pmRecent->SetHistoryfiles(FDocument->RecentGames());
}

void TfmMain::ShowRecentGames() {
    MenuTimer->SetEnabled(false);
    const QPoint at = SVMenu->mapToGlobal(QPoint(SVMenu->width(), 0));
    pmRecent->Popup(at.x(), at.y());
}

// ---------------------------------------------------------------------------
// Theme

void TfmMain::ApplyStyle() {
    TCNRegistry* registry = GetCNRegistry();
    // A name from an older program or edited by hand would stop the start.
    if (!TStyleManager::IsValidStyle(registry->StyleName()))
        registry->SetStyleName(TCNRegistry::DefaultStyleName());
    TStyleManager::SetStyle(registry->StyleName());
    for (TIconFontImageList* icons : findChildren<TIconFontImageList*>())
        UpdateIconColorsForStyle(icons);
    UpdateFramesGUI();
}

void TfmMain::ChooseTheme() {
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
        if (!samples.isEmpty() && !QFileInfo(samples).isDir())
            ExtractSamples(samples);
    });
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
    miReport = new TMenuItem(MainMenu);
    miReport->setObjectName(QStringLiteral("miReport"));
    miReport->SetCaption(QStringLiteral("&Report"));
    CreateFormActions(this, ActionList, ReportActions);
    CreateFormActions(this, ActionList, HiddenReportActions);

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

    // An export reads a game whose clock stands still.
    const auto gameStopped = [this] { return Partita() && !Partita()->Timer_active(); };
    for (TAction* action : {acPublish, acFlexCel, acPdf})
        action->OnUpdate = [action, gameStopped](TBasicAction*) {
            action->SetEnabled(gameStopped());
        };
    acPDFDebenu->OnUpdate = [this, gameStopped](TBasicAction*) {
        acPDFDebenu->SetEnabled(gameStopped() && FPdfEngineUsable && ExportEngines().Pdf);
    };
    acOpenOffice->OnUpdate = [this, gameStopped](TBasicAction*) {
        acOpenOffice->SetEnabled(gameStopped() && bool(OpenOfficeExportEngine()));
    };
}

void TfmMain::FormShow(QObject* sender) {
    TfmBase::FormShow(sender);
    if (FPdfEngineChecked)
        return;
    FPdfEngineChecked = true;
    // The window shows all the same when the PDF engine is unusable; only
    // its export stays off for the run.
    try {
        if (ExportEngines().CheckPdf)
            ExportEngines().CheckPdf();
        FPdfEngineUsable = bool(ExportEngines().Pdf);
    } catch (...) {
        ReportToHandler(std::current_exception());
    }
}

void TfmMain::RunExport(TTemplateType kind, int helpContext,
                        const std::function<void(TCNGame*, const QString&, int)>& exportGame) {
    if (!Partita() || !exportGame)
        return;
    try {
        const QFont windowFont = font();
        const int index = ChooseExportTemplate(kind, helpContext, &windowFont);
        if (index < 0)
            return;
        const THourglass hourglass;
        exportGame(Partita(), NomeFile(), index);
    } catch (...) {
        ReportToHandler(std::current_exception());
    }
}
