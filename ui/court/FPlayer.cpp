/*
 * Builds the frame that shows one player's statistics on a court: static text boxes, captions, a
 * photo, a mini shooting map and four action buttons, all placed from the constant tables below in
 * design pixels and scaled later. Clicks on the 16 counter boxes go through TCounterInput to
 * CreaEventoIncProp. That method records the event, using the shooting-map agent for 2 and 3 point
 * shots when the team keeps a map, and then repaints the frame and the scoreboard. AssignPlayer
 * copies the player's properties into the boxes by object name, and reloads the photo and the mini
 * map as its refresh modes ask. CreateForPlayer must set the player before parenting and scaling,
 * because the court box and SetEsceImage read it. Font heights and SVG placeholders are kept in
 * function-local caches shared by all frames.
 */
#include "ui/court/FPlayer.h"

#include "controls/QVXCtrls.h"
#include "controls/QVXExtCtrls.h"
#include "foundation/QVXMessage.h"
#include "model/CNConfig.h"
#include "model/CNConsts.h"
#include "model/CNEventi.h"
#include "model/CNEventiMappa.h"
#include "model/CNScoringLib.h"
#include "model/CNUtils.h"
#include "model/MScoring.h"
#include "platform/gui/Themes.h"
#include "platform/os/ShellOpen.h"
#include "platform/rtl/Guards.h"
#include "platform/rtl/Variants.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/IconFont.h"
#include "platform/ui/Layout.h"
#include "platform/ui/PlainText.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/Styles.h"
#include "ui/app/CNFormActions.h"
#include "ui/app/CNFormUtils.h"
#include "ui/court/CounterInput.h"
#include "ui/court/FRiserva.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHash>
#include <QImageReader>
#include <QMouseEvent>
#include <QPainter>
#include <QSvgRenderer>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Where each box lies on the frame as designed.
struct TBoxPlace {
    // Object name of the box; AssignPlayer reads the player property of the same name, so it must
    // be one.
    const char* Name;
    // Design pixels, before ScaleBy in CreateForPlayer resizes the frame to its court.
    int Left, Top, Width, Height;
    TColorAttribute Color; // caNeutral: no colour of its own
};

// Height of one counter row; the captions take RowHeight - 2, that is 21 pixels.
constexpr int RowHeight = 23;

// Order matters: the first CounterCount entries are the clickable counters and the rest only show;
// PlayerFrameCounterNames and PlayerFrameDisplayNames split the table at that index.
const TBoxPlace BoxPlaces[] = {
    // The 16 counters.
    {"OK_T1", 182, 51, 48, RowHeight, caOK},
    {"KO_T1", 182, 75, 48, RowHeight, caKO},
    {"OK_T2", 234, 51, 48, RowHeight, caOK},
    {"KO_T2", 234, 75, 48, RowHeight, caKO},
    {"OK_T3", 286, 51, 48, RowHeight, caOK},
    {"KO_T3", 286, 75, 48, RowHeight, caKO},
    {"OK_OFF", 389, 27, 51, RowHeight, caPositive},
    {"OK_DEF", 389, 51, 51, RowHeight, caPositive},
    {"OK_ST", 389, 99, 51, RowHeight, caPositive},
    {"OK_BS", 583, 27, 51, RowHeight, caPositive},
    {"OK_AST", 583, 51, 51, RowHeight, caPositive},
    {"OK_FA", 583, 75, 51, RowHeight, caPositive},
    {"KO_PF", 487, 27, 51, RowHeight, caNegative},
    {"KO_TF", 487, 51, 51, RowHeight, caNegative},
    {"KO_TO", 487, 75, 51, RowHeight, caNegative},
    {"KO_BA", 487, 99, 51, RowHeight, caNegative},
    // The boxes that only show.
    {"PER_T1", 182, 99, 48, RowHeight, caPerc},
    {"PER_T2", 234, 99, 48, RowHeight, caPerc},
    {"PER_T3", 286, 99, 48, RowHeight, caPerc},
    {"Total_Points", 583, 99, 51, RowHeight, caTotal},
    {"Total_Rebounds", 389, 75, 51, RowHeight, caPositive},
    {"Number", 88, 26, 62, 31, caNeutral},
    {"PlayerName", 4, 4, 197, 20, caNeutral},
    {"PlayerSurname", 203, 4, 241, 20, caNeutral},
    {"PlayerNickname", 446, 4, 191, 20, caNeutral},
    {"Position", 88, 58, 62, 18, caPosition},
    {"Score", 88, 77, 62, RowHeight, caScore},
    {"TimeStr", 88, 101, 62, RowHeight, caTime},
};
// Must equal the number of counter entries at the head of BoxPlaces; a larger value would register
// display boxes as counters.
constexpr int CounterCount = 16;

struct TBoxHint {
    const char* Name;
    const char* Hint;
};
// BuildControls passes each name to Box and sets the hint on the result with no null check, so
// each name here must appear in BoxPlaces.
const TBoxHint BoxHints[] = {
    {"OK_T2", "2 pts field goals"},
    {"OK_T3", "3 pts field goals"},
    {"OK_T1", "Free throws made"},
    {"KO_T2", "Missed 2 pts thows"},
    {"KO_T3", "Missed 3 pts thows"},
    {"KO_T1", "Missed free throws"},
    {"PER_T1", "free throws %"},
    {"PER_T2", "2 pts field goals %"},
    {"PER_T3", "3 pts field goals %"},
    {"OK_OFF", "Offensive rebounds"},
    {"OK_DEF", "Difensive rebounds"},
    {"OK_ST", "Steals"},
    {"KO_TO", "Turnovers"},
    {"KO_PF", "Fouls"},
    {"KO_TF", "Technical fouls"},
    {"OK_FA", "Foul against"},
    {"KO_BA", "Blocks against"},
    {"OK_BS", "Blocks"},
    {"OK_AST", "Assist"},
    {"Total_Points", "Total points"},
    {"Total_Rebounds", "Total rebounds"},
    {"Number", "Player number"},
    {"Position", "Position"},
    {"TimeStr", "Minutes"},
};

// The captions: column heads and row captions.
struct TCaptionPlace {
    const char* Name;
    const char* Caption;
    // Height is not stored: BuildControls gives every caption RowHeight - 2.
    int Left, Top, Width;
};
// FittingFontHeight finds these labels by name, and BuildControls reads lbOK, lbKO and lbPerc back
// into fields.
const TCaptionPlace CaptionPlaces[] = {
    {"lbOK", "OK", 150, 52, 30},     {"lbKO", "KO", 150, 76, 30},
    {"lbPerc", "%", 150, 100, 30},   {"lbFT", "FT", 182, 28, 48},
    {"lbFG", "FG", 234, 28, 48},     {"lb3P", "3P", 286, 28, 48},
    {"lbOREB", "OREB", 339, 28, 48}, {"lbDREB", "DREB", 339, 52, 48},
    {"lbREB", "REB", 339, 76, 48},   {"lbSTL", "STL", 339, 100, 48},
    {"lbPF", "PF", 443, 28, 42},     {"lbTF", "TF", 443, 52, 42},
    {"lbTOV", "TOV", 443, 76, 42},   {"lbBLKA", "BLKA", 443, 100, 42},
    {"lbBLK", "BLK", 540, 28, 42},   {"lbAST", "AST", 540, 52, 42},
    {"lbFA", "FA", 540, 76, 42},     {"lbPTS", "PTS", 540, 100, 42},
};

// The four actions, and their buttons in the same order: name and top.
const TFormActionRow<TfmPlayer> ActionRows[] = {
    {&TfmPlayer::acEsce, "acEsce", nullptr, "Substitution", "arrow-right-circle"},
    {&TfmPlayer::acMappaTiro, "acMappaTiro", nullptr, "View shooting map", "basketball-hoop"},
    {&TfmPlayer::acEspulso, "acEspulso", nullptr, "Immediate expulsion", "alpha-e-box"},
    {&TfmPlayer::acInfortunio, "acInfortunio", nullptr, "Injury", "hospital-box"},
};
// A pointer to member, so BuildActions can assign button i in the same loop that builds action i.
struct TActionButton {
    TBitBtn* TfmPlayer::*Field;
    const char* Name;
    // Vertical place in design pixels; the buttons stand 30 pixels apart at x 638, each 30 by 29.
    int Top;
};
// Must stay in the order of ActionRows: BuildActions and LinkAction pair the two tables by index.
const TActionButton ActionButtons[] = {
    {&TfmPlayer::bbEsce, "bbEsce", 6},
    {&TfmPlayer::bbMostraMappaDiTiro, "bbMostraMappaDiTiro", 36},
    {&TfmPlayer::bbEspulso, "bbEspulso", 66},
    {&TfmPlayer::bbInfortunio, "bbInfortunio", 96},
};

// One hook for every frame, built on the first call; acMappaTiro calls it only when it holds a
// function.
TfmPlayer::TShowPlayerMap& ShowPlayerMapHook() {
    static TfmPlayer::TShowPlayerMap hook;
    return hook;
}

// The folder of the open game file, where the players' pictures lie.
QString GameFolder() {
    const QString gameFile = GetCNConfig()->NomeFile;
    if (gameFile.isEmpty())
        return {};
    // absolutePath drops the file name, and the slash ends the folder so a name can follow it.
    return QFileInfo(gameFile).absolutePath() + QLatin1Char('/');
}

// The points of a shot code: the first of the digits 1, 2, 3 found in it.
int PointsOfShotId(const QString& id) {
    // The digits are tried in the order 1, 2, 3: "OK_T3" holds no 1 and no 2 and gives 3, while a
    // code holding both 1 and 3 would give 1.
    for (const QChar digit : {QLatin1Char('1'), QLatin1Char('2'), QLatin1Char('3')})
        if (id.contains(digit))
            return digit.digitValue();
    // CreaEventoIncProp calls this only for codes that pass IsMapShotId, and each of those carries
    // a 2 or a 3.
    throw Exception(Format(QStringLiteral("Impossibile stabilire i punti per %s"), {id}));
}

// The folder of the game's court pictures: the map type the game file names,
// when it is one of ours; any other text (a path among them) gets the standard court.
QString CourtPictureFolder(const TCNGame* game) {
    // A null game gives an empty type, which matches neither name and falls to "STD".
    const QString type = game ? game->ShootingMapType() : QString();
    for (const char* known : {"STD", "PRO"})
        if (type.compare(QLatin1String(known), Qt::CaseInsensitive) == 0)
            return QLatin1String(known);
    return QStringLiteral("STD");
}

// The largest font height, up to height, at which the frame's captions, the
// widest values of its percentage and time boxes and its position fit their
// boxes: the designed height (half as large again in a single-team game)
// overflows the boxes of a frame fitted to a small court.
int FittingFontHeight(const TfmPlayer& frame, QFont font, int height) {
    // Each widget paired with the widest text it must hold; a null widget or an empty text is
    // skipped by the test below.
    std::vector<std::pair<const QWidget*, QString>> texts;
    for (const TCaptionPlace& place : CaptionPlaces)
        if (auto* label = frame.findChild<QLabel*>(QLatin1String(place.Name)))
            texts.emplace_back(label, QLatin1String(place.Caption));
    for (const char* name : {"PER_T1", "PER_T2", "PER_T3"})
        texts.emplace_back(frame.Box(QLatin1String(name)), QStringLiteral("100.0"));
    texts.emplace_back(frame.Box(QStringLiteral("TimeStr")), QStringLiteral("00:00"));
    const TStaticText* position = frame.Box(QStringLiteral("Position"));
    // The position's current caption goes into the key, so a new caption is measured again.
    texts.emplace_back(position, position ? position->Caption() : QString());
    // The frames of a court share their boxes and font: the texts are
    // measured for the first of them only.
    static QHash<QString, int> fitted;
    // The key holds the font, the top height, and each box's width and text; for example a 13
    // pixel height and a 30 pixel wide "OK" label add "|13" and "|30:OK".
    QString key = font.key() + QLatin1Char('|') + QString::number(height);
    for (const auto& [box, text] : texts)
        key += QLatin1Char('|') + (box ? QString::number(box->contentsRect().width()) : QString()) +
               QLatin1Char(':') + text;
    const auto found = fitted.constFind(key);
    if (found != fitted.cend())
        return found.value();
    // Steps down one pixel at a time from the designed height until every text fits its box with 2
    // pixels to spare; if nothing fits, it stops at 1.
    for (; height > 1; --height) {
        font.setPixelSize(height);
        const QFontMetrics metrics(font);
        const bool fits = std::all_of(texts.begin(), texts.end(), [&](const auto& t) {
            return !t.first || t.second.isEmpty() ||
                   metrics.boundingRect(t.second).width() <= t.first->contentsRect().width() - 2;
        });
        if (fits)
            break;
    }
    // The whole cache is dropped at 64 entries, which bounds its size.
    if (fitted.size() >= 64)
        fitted.clear();
    fitted.insert(key, height);
    return height;
}

QPixmap RenderPlaceholder(const QString& fileName, QSize size) {
    // An unreadable or invalid SVG yields a null pixmap, which callers show as no picture.
    QSvgRenderer renderer(fileName);
    if (!renderer.isValid())
        return {};
    // The drawing keeps its aspect ratio: a 100 by 100 default size fitted to 164 by 202 becomes
    // 164 by 164.
    QPixmap pixmap(renderer.defaultSize().scaled(size, Qt::KeepAspectRatio));
    // A new pixmap's pixels are undefined, so it is cleared before drawing over part of it.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    renderer.render(&painter);
    return pixmap;
}

// Every frame without a photo shows one of the two placeholders at one size:
// each is drawn once, and again only when its file changes on disk.
QPixmap RenderedPlaceholder(const QString& fileName, QSize size) {
    // Modification time and byte size both identify the drawn file, so a rewrite that changes
    // either one redraws it.
    struct TDrawn {
        QDateTime Modified;
        qint64 Bytes;
        QPixmap Picture;
    };
    static QHash<QString, TDrawn> drawn;
    // Pictures go with the application, not after it.
    static const bool cleared = [] {
        qAddPostRoutine([] { drawn.clear(); });
        return true;
    }();
    (void)cleared;
    const QFileInfo info(fileName);
    const QDateTime modified = info.lastModified();
    const qint64 bytes = info.size();
    const QString key = info.absoluteFilePath() + QLatin1Char('|') + QString::number(size.width()) +
                        QLatin1Char('x') + QString::number(size.height());
    const auto found = drawn.constFind(key);
    // A file that no longer exists is rendered again and not served from the cache.
    if (found != drawn.constEnd() && info.exists() && found->Modified == modified &&
        found->Bytes == bytes)
        return found->Picture;
    QPixmap picture = RenderPlaceholder(fileName, size);
    // The cache is dropped whole once it holds 16 pictures.
    if (drawn.size() >= 16)
        drawn.clear();
    // A failed render is not stored, so a broken file is tried again on every call.
    if (!picture.isNull())
        drawn.insert(key, TDrawn{modified, bytes, picture});
    return picture;
}

// Only the 2 and 3 point counters go on the shooting map; free throws and the other counters never
// do, and case is ignored.
bool IsMapShotId(const QString& id) {
    for (const char* code : {"OK_T2", "OK_T3", "KO_T2", "KO_T3"})
        if (id.compare(QLatin1String(code), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace

// Built once, on first use, from the first CounterCount entries of BoxPlaces.
const QStringList& PlayerFrameCounterNames() {
    static const QStringList names = [] {
        QStringList list;
        for (int i = 0; i < CounterCount; ++i)
            list << QLatin1String(BoxPlaces[i].Name);
        return list;
    }();
    return names;
}

// Built once, from the entries of BoxPlaces after the counters.
const QStringList& PlayerFrameDisplayNames() {
    static const QStringList names = [] {
        QStringList list;
        for (size_t i = CounterCount; i < std::size(BoxPlaces); ++i)
            list << QLatin1String(BoxPlaces[i].Name);
        return list;
    }();
    return names;
}

// Room is what is left for five frames. Example: client height 800, top panel 100 and caption 25
// leave 675, so a single-team frame is 135 high; a double team also loses a 5 pixel splitter and a
// 300 pixel bottom panel, leaving 370 and 74.
TCourtFrameFit FitFrameToCourt(const TCourtBoxMetrics& court, QSize frameSize) {
    int room = court.ClientHeight - court.TopPanelHeight - court.CaptionHeight;
    if (court.DoubleTeam)
        room -= court.SplitterHeight + court.BottomPanelHeight;
    TCourtFrameFit fit;
    // Halves to even, as the designed rounding does.
    fit.Height = int(std::nearbyint(room / 5.0));
    fit.Width = court.CaptionWidth;
    // A zero or negative frame size returns before any division, and Scale keeps the value
    // TCourtFrameFit starts it with.
    if (frameSize.width() <= 0 || frameSize.height() <= 0)
        return fit;
    // The narrower limit wins. Example: caption width 600, frame 815 wide, window scale 1: 600 <
    // 815, so Scale is 600/815, about 0.736; otherwise the height ratio is used.
    if (fit.Width < frameSize.width() * court.WindowScale)
        fit.Scale = double(fit.Width) / frameSize.width();
    else
        fit.Scale = double(fit.Height) / frameSize.height();
    return fit;
}

// Returns the hook it replaces, so a caller can put it back later.
TfmPlayer::TShowPlayerMap TfmPlayer::SetShowPlayerMap(TShowPlayerMap show) {
    TShowPlayerMap previous = std::move(ShowPlayerMapHook());
    ShowPlayerMapHook() = std::move(show);
    return previous;
}

// The player's file is tried first; a missing or unreadable one falls to the placeholder. Only an
// SVG placeholder uses size, through the cache; other placeholders are loaded at their own size,
// and an empty placeholder gives a null pixmap.
QPixmap LoadPlayerPhoto(const QString& fileName, const QString& placeholder, QSize size) {
    if (!fileName.isEmpty() && QFileInfo(fileName).isFile()) {
        QImageReader reader(fileName);
        const QImage image = reader.read();
        if (!image.isNull())
            return QPixmap::fromImage(image);
    }
    if (placeholder.isEmpty())
        return {};
    if (placeholder.endsWith(QStringLiteral(".svg"), Qt::CaseInsensitive))
        return RenderedPlaceholder(placeholder, size);
    return QPixmap(placeholder);
}

// ---------------------------------------------------------------------------

TfmPlayer::TfmPlayer(QWidget* owner) : TfrBase(owner) {
    // A 13 pixel bold base font; UpdateGUI later refits its height to the scaled boxes.
    QFont font(QStringLiteral("Segoe UI"));
    font.setPixelSize(13);
    font.setBold(true);
    setFont(font);
    // The controls come before the actions, and MapFrame must exist before the resize below reads
    // it.
    BuildControls();
    BuildActions();
    // The border was placed at the frame's size less 2, so adding 2 gives the frame its design
    // size.
    resize(MapFrame->width() + 2, MapFrame->height() + 2);
    for (const char* name : {"PlayerName", "PlayerSurname", "PlayerNickname"})
        SetWidgetColors(Box(QLatin1String(name)), GetBtnHighlightColor(),
                        StyledColor(clWindowText));
    // Runs once every child exists, buttons included; widgets added later get no tracking and no
    // filter.
    ForwardMouseMoves();
    SetHelpContext(HelpContextPlayerFrame);
    ReadState(QStringLiteral("fmPlayer"));
}

TfmPlayer::~TfmPlayer() = default;

// The player pointer is cleared first, so a counter callback that still arrives finds no player
// and CreaEventoIncProp returns at once.
void TfmPlayer::Unhook() {
    FPlayer = nullptr;
    if (FCounters)
        FCounters->Reset();
    LetGo();
}

// Each box is kept in FBoxes under its name for Box(); the captions are only children, found again
// by name.
void TfmPlayer::BuildControls() {
    for (const TBoxPlace& place : BoxPlaces) {
        auto* box = new TStaticText(this);
        box->setObjectName(QLatin1String(place.Name));
        box->SetBounds(place.Left, place.Top, place.Width, place.Height);
        FBoxes.insert(box->objectName(), box);
    }
    for (const TBoxHint& hint : BoxHints)
        Box(QLatin1String(hint.Name))->SetHint(QLatin1String(hint.Hint));
    for (const TCaptionPlace& place : CaptionPlaces) {
        auto* label = new TLabel(this);
        label->setObjectName(QLatin1String(place.Name));
        label->SetAutoSize(false);
        label->SetCaption(QLatin1String(place.Caption));
        // Every caption is one row tall less 2 pixels and centred over its column or row.
        label->SetBounds(place.Left, place.Top, place.Width, RowHeight - 2);
        label->setAlignment(Qt::AlignCenter);
    }
    // The three labels built in the loop are read back into fields by name.
    lbOK = findChild<TLabel*>(QStringLiteral("lbOK"));
    lbKO = findChild<TLabel*>(QStringLiteral("lbKO"));
    lbPerc = findChild<TLabel*>(QStringLiteral("lbPerc"));

    ImPlayer = new TQVXImage(this);
    ImPlayer->setObjectName(QStringLiteral("ImPlayer"));
    ImPlayer->SetBounds(4, 25, 82, 101);
    ImPlayer->SetProportional(true);
    ImPlayer->SetStretch(true);
    ImPlayer->SetCenter(true);
    ImPlayer->SetHint(QStringLiteral("Picture"));

    MappaPanel = new TQVXPanel(this);
    MappaPanel->setObjectName(QStringLiteral("MappaPanel"));
    MappaPanel->SetBounds(669, 4, 144, 120);
    // Hidden until CreateForPlayer finds a team that keeps a shooting map.
    MappaPanel->SetVisible(false);
    MappaImage = new TShotMapView(MappaPanel);
    MappaImage->setObjectName(QStringLiteral("MappaImage"));
    MappaImage->setGeometry(MappaPanel->contentsRect());
    MappaImage->setCursor(Qt::PointingHandCursor);
    // The frame's filter receives the map's clicks; a left release inside it opens the player's
    // map.
    MappaImage->installEventFilter(this);

    // The border lies over the whole frame: its design size is the frame's less 2.
    MapFrame = new TFrameBorder(this);
    MapFrame->setObjectName(QStringLiteral("MapFrame"));
    // BoundsChanged later stretches the border to the frame's whole rectangle.
    MapFrame->setGeometry(0, 0, PlayerFrameDesignWidth - 2, PlayerFrameDesignHeight - 2);

    // A box click becomes an increment of the property named like the box. Read-only is asked
    // through a lambda at each click, so SetReadOnly takes effect without registering the boxes
    // again.
    FCounters = new TCounterInput(
        this,
        [this](QWidget* box, int increment) { CreaEventoIncProp(box->objectName(), increment); },
        [this] { return FReadOnly; });
    // Only the 16 counters take input; the display boxes are not added.
    for (const QString& name : PlayerFrameCounterNames())
        FCounters->AddBox(Box(name));
}

void TfmPlayer::BuildActions() {
    // Starts at 24 pixels; UpdateGUI resizes the icons to the scaled buttons.
    ImageList = new TIconFontImageList(this, 24);
    ImageList->setObjectName(QStringLiteral("ImageList"));
    ActionList = new TActionList(this);
    ActionList->setObjectName(QStringLiteral("ActionList"));
    // Each action with its button: the form's files list them in this order.
    for (std::size_t i = 0; i < std::size(ActionRows); ++i) {
        CreateFormAction(this, ActionList, ActionRows[i], ImageList);
        const TActionButton& button = ActionButtons[i];
        // this->*Field stores the new button in the member the table names.
        this->*button.Field = CreateActionButton(this, button.Name, {638, button.Top, 30, 29});
    }
    // An extra icon, so SetEsceImage can switch the substitution button to the downward arrow.
    ImageList->Add(QStringLiteral("arrow-down-bold-circle"));
    acEsce->OnExecute = [this](TBasicAction*) {
        if (!FPlayer)
            return;
        // A player out by fouls comes back with one foul less, below the limit.
        if (FPlayer->StatusEnum() == sgFuoriFouls)
            CreaEventoIncProp(QStringLiteral("KO_PF"), -1);
        ChangeStatus(sgInBench);
    };
    acEspulso->OnExecute = [this](TBasicAction*) {
        ConfirmAndChangeStatus(CONFERMA_ESPULSIONE(), HelpContextExpulsion, sgEspulso);
    };
    acInfortunio->OnExecute = [this](TBasicAction*) {
        ConfirmAndChangeStatus(CONFERMA_INFORTUNIO(), HelpContextInjury, sgInfortunato);
    };
    acMappaTiro->OnExecute = [this](TBasicAction*) {
        // The map opens only when a player is bound and some caller has set the hook.
        if (FPlayer && ShowPlayerMapHook())
            ShowPlayerMapHook()(FPlayer);
    };
    for (TAction* action : {acEsce, acMappaTiro, acEspulso, acInfortunio})
        action->OnUpdate = [this](TBasicAction*) { UpdateActions(); };
    for (std::size_t i = 0; i < std::size(ActionRows); ++i)
        LinkAction(this->*ActionButtons[i].Field, this->*ActionRows[i].Field);
    // With no player yet, expulsion, injury and map start disabled.
    UpdateActions();
}

void TfmPlayer::ForwardMouseMoves() {
    // Every existing child is tracked and filtered, so a mouse move anywhere on the frame reaches
    // eventFilter.
    for (QWidget* child : findChildren<QWidget*>()) {
        child->setMouseTracking(true);
        child->installEventFilter(this);
    }
    setMouseTracking(true);
    installEventFilter(this);
}

void TfmPlayer::BoundsChanged() {
    TfrBase::BoundsChanged();
    // Keeps the border over the whole frame after each move or resize.
    if (MapFrame)
        MapFrame->setGeometry(rect());
}

bool TfmPlayer::eventFilter(QObject* watched, QEvent* event) {
    // Every mouse move on the frame or any watched child reports the frame itself to OnMouseOver.
    if (event->type() == QEvent::MouseMove && OnMouseOver)
        OnMouseOver(this);
    // A click on the mini map shows the player's map.
    if (watched == MappaImage && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton &&
        MappaImage->rect().contains(static_cast<QMouseEvent*>(event)->position().toPoint()))
        acMappaTiro->Execute();
    // Events are only observed, never consumed: the base filter still decides.
    return TfrBase::eventFilter(watched, event);
}

TfmPlayer* TfmPlayer::CreateForPlayer(QWidget* ownerForm, QWidget* parent, TCNPlayer* player,
                                      bool showMap, const TCourtBoxMetrics* court) {
    TfmPlayer* frame =
        ownerForm ? CreateOwned<TfmPlayer>(ownerForm) : CreateForm<TfmPlayer>().release();
    SetLabelsParentFont(frame);
    // The player first: a court box places the frame by his number.
    frame->FPlayer = player;
    // On a court of the main window the frame shows while its player plays:
    // hidden before it joins the box, it is not shown there only to be hidden.
    if (court && player && player->StatusEnum() != sgInCampo)
        frame->SetVisible(false);
    // A frame stack is not the parent itself; the frame goes into its content widget.
    if (auto* stack = qobject_cast<TFrameStackBox*>(parent))
        parent = stack->Content();
    frame->SetParent(parent);
    frame->FShowMap = showMap;
    double scale = 1.0;
    if (court) {
        const TCourtFrameFit fit = FitFrameToCourt(*court, frame->size());
        const int base = 10000;
        // The scale goes to ScaleBy as a ratio in ten-thousandths: 0.736 becomes 7360/10000.
        ScaleBy(frame, int(std::lround(fit.Scale * base)), base);
        // After scaling, the bounds are set to the exact court fit so rounding leaves no gap.
        frame->SetBounds(0, 0, fit.Width, fit.Height);
        scale = fit.Scale;
    }
    // Needs FPlayer, set above, to know whether the game has two teams.
    frame->SetEsceImage();
    if (!showMap) {
        // Narrows the frame by the already scaled panel width plus a 10 pixel margin scaled too:
        // at scale 0.5 the 144 pixel panel is 72, plus 5 gives 77.
        frame->resize(frame->width() - (frame->MappaPanel->width() + int(std::lround(10 * scale))),
                      frame->height());
        frame->MappaImage->setVisible(false);
    } else if (player && player->Team() && player->Team()->UsesShootingMap()) {
        const QString picture = GetImagesPath() + CourtPictureFolder(player->GetGame()) +
                                QStringLiteral("/Shooting_map.gif");
        // A picture that fails to load leaves the map without a court.
        try {
            frame->MappaImage->LoadPicture(picture);
        } catch (const Exception&) {
            // The map shows no court; its shots are still placed.
        }
        frame->MappaPanel->SetVisible(true);
        // The panel may have been scaled, so the image is refitted to its inside.
        frame->MappaImage->setGeometry(frame->MappaPanel->contentsRect());
    }
    // The score box's hint names the game's scoring rules, when the game has any.
    if (player && player->GetGame() && player->GetGame()->Scoring_Rules()) {
        const TCNScoring* rules = player->GetGame()->Scoring_Rules();
        frame->Box(QStringLiteral("Score"))
            ->SetHint(PlainToolTip(rules->Id() + QStringLiteral(" - ") + rules->Description()));
    }
    frame->UpdateActions();
    return frame;
}

// Returns null for a name not in BoxPlaces; most callers here use the result without a check.
TStaticText* TfmPlayer::Box(const QString& name) const {
    return FBoxes.value(name);
}

// The armed box of the counter input, when it belongs to this frame; null when nothing is armed.
QWidget* TfmPlayer::STClicked() const {
    const void* armed = FCounters->Armed();
    for (TStaticText* box : FBoxes)
        if (box == armed)
            return box;
    return nullptr;
}

// A frame with no player sorts as number 0.
int TfmPlayer::StackNumber() const {
    return FPlayer ? FPlayer->Number() : 0;
}

bool TfmPlayer::UsesMap() const {
    return FPlayer && FPlayer->Team() && FPlayer->Team()->UsesShootingMap();
}

void TfmPlayer::SetEsceImage() {
    const bool doubleTeam = FPlayer && FPlayer->GetGame() && FPlayer->GetGame()->DoubleTeam();
    // The benches lie below the courts in a double-team game, to the right otherwise.
    const QString icon = doubleTeam ? QStringLiteral("arrow-down-bold-circle")
                                    : QStringLiteral("arrow-right-circle");
    acEsce->SetImageName(icon);
    acEsce->setIcon(ImageList->Icon(icon));
    // The button is unlinked and its icon cleared before linking again, so it takes the new icon
    // from the action.
    LinkAction(bbEsce, nullptr);
    bbEsce->setIcon(QIcon());
    LinkAction(bbEsce, acEsce);
}

void TfmPlayer::AssignPlayer(TCNPlayer* source, TRefreshModes modes) {
    if (!source)
        return;
    // A status change made from the inactive-player dialog ends it.
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* dialog = qobject_cast<TfmPlayerInactive*>(w)) {
            dialog->CloseFromFrame();
            break;
        }
    // Every static text child, display boxes included, takes its caption from the player property
    // of its name; a missing property throws, and boxes done before it keep their new captions.
    for (TStaticText* box : findChildren<TStaticText*>()) {
        // The binding by name skips a missing name: a box without its
        // property is a programming error, not a blank box.
        const QString name = box->objectName();
        if (!HasInstantProperty(*source, name))
            throw Exception(
                Format(QStringLiteral("Internal error: the player has no property '%s'"), {name}));
        box->SetCaption(VarToStr(GetInstantPropValue(*source, name)));
    }
    if (modes.testFlag(rmUpdatePhoto) && ImPlayer) {
        const QString picture = source->Picture();
        // The photo reloads when the picture name changes, and at each refresh while it is empty.
        if (picture != FLastImageName || picture.isEmpty()) {
            LoadPhoto();
            FLastImageName = picture;
        }
    }
    // Read-only follows the bound player when there is one, otherwise the source.
    SetReadOnly(!(FPlayer ? FPlayer : source)->CanRecordEvents());
    // The mini map is redrawn only when asked for, when the team keeps a map and when its panel
    // shows.
    if (modes.testFlag(rmUpdateMap) && source->Team() && source->Team()->UsesShootingMap() &&
        MappaPanel && MappaPanel->Visible()) {
        RedrawMiniMap();
        MappaImage->setToolTip(acMappaTiro->Hint());
    }
    UpdateActions();
}

void TfmPlayer::LoadPhoto() {
    // A name leading out of the game's folder shows the placeholder.
    const QString file =
        FPlayer ? ResolveInsideFolder(FPlayer->Picture(), GameFolder()) : QString();
    ImPlayer->SetPicture(
        LoadPlayerPhoto(file, FPlayer ? FPlayer->GetNoImagePath() : QString(), QSize(164, 202)));
}

// Gathers everything the mini map's drawing depends on: the colour and symbol settings, the size
// percent and each shot's event, place and result; with no map it stays empty.
TfmPlayer::TMapSignature TfmPlayer::MapSignature(int sizePercent) const {
    TMapSignature signature;
    const TCNShootingMap* map = FPlayer ? FPlayer->ShootingMap() : nullptr;
    if (!map)
        return signature;
    signature.Colours = GetCNRegistry()->MappaTiro_ColoriDiversi();
    signature.SymbolSize = GetCNRegistry()->MappaTiro_SimbolSize();
    signature.SizePercent = sizePercent;
    signature.Shots.reserve(size_t(map->TiriCount()));
    for (int i = 0; i < map->TiriCount(); ++i) {
        const TCNShoot* shot = map->GetTiri(i);
        signature.Shots.push_back({shot->IdEvent(), shot->CoordX(), shot->CoordY(), shot->Made()});
    }
    return signature;
}

void TfmPlayer::RedrawMiniMap() {
    // The size setting is read once for the map, not again for each shot.
    FDrawingShotSize = GetCNConfig()->MappaTiro_PercDimTiroPlayer();
    // On leaving, the saved size is cleared, so ShotSizePercent reads the setting again outside a
    // redraw.
    const TScopeExit drawn([this] { FDrawingShotSize.reset(); });
    TMapSignature signature = MapSignature(*FDrawingShotSize);
    // The same signature with symbols already drawn skips the redraw; an empty map has no symbols
    // and is cleared again.
    if (signature == FMapDrawn && MappaImage->SymbolCount() > 0)
        return;
    MappaImage->ClearSymbols();
    // The signature is stored before drawing, and the shots are drawn in map order.
    FMapDrawn = std::move(signature);
    const TCNShootingMap* map = FPlayer ? FPlayer->ShootingMap() : nullptr;
    if (!map)
        return;
    for (int i = 0; i < map->TiriCount(); ++i)
        MappaImage->AddShotSymbol(this, map->GetTiri(i), true);
}

int TfmPlayer::ShotSizePercent() const {
    // Inside RedrawMiniMap the size read for that drawing is used.
    if (FDrawingShotSize)
        return *FDrawingShotSize;
    return GetCNConfig()->MappaTiro_PercDimTiroPlayer();
}

QSize TfmPlayer::ShotOwnerSize() const {
    return MappaImage->size();
}

void TfmPlayer::CreaEventoIncProp(const QString& id, int increment) {
    if (!FPlayer)
        return;
    TCNGame* game = FPlayer->GetGame();
    TCNQuarter* quarter = game ? game->GetCurrentQuarter() : nullptr;
    // Recorded, refused or rolled back halfway: the frame and the scoreboard
    // show what the game holds, not a value of a recording that was undone.
    const TScopeExit repaint([player = FPlayer, game] {
        player->RefreshCourtFrame(rmUpdateMap);
        if (game)
            game->RefreshScoreboard();
    });
    // Other counters, and any counter of a team without a map, are changed directly by the
    // increment.
    if (!IsMapShotId(id) || !UsesMap()) {
        CreaEventoPlayerIncProp(FPlayer, id, increment, quarter);
    } else if (increment > 0) {
        TCNAgenteEventoPlayerMappaTiro agent;
        agent.TempoDiGioco = quarter;
        agent.Player = FPlayer;
        agent.IdTipoEvento = id;
        // The agent records one shot, whatever the increment.
        agent.Incremento = 1;
        // A code with "OK_" is a made shot; a "KO_" code is missed.
        agent.ASegno = id.contains(QStringLiteral("OK_"), Qt::CaseInsensitive);
        // Game files carry this text, not the Id of the game's own shot type.
        agent.IdTipoTiro = QStringLiteral("GENERIC");
        agent.PointsNumber = PointsOfShotId(id);
        agent.CreaEvento();
    } else {
        // Without a quarter the agent refuses the change: the shot must stay.
        if (!quarter)
            CreaEventoPlayerIncProp(FPlayer, id, -1, quarter);
        else if (FPlayer->ShootingMap()->RemoveLastShotOfType(id))
            CreaEventoPlayerIncProp(FPlayer, id, -1, quarter);
    }
}

void TfmPlayer::ChangeStatus(TStatusPlayer status) {
    // FPlayer is not checked here: acEsce and ConfirmAndChangeStatus check it before calling.
    TCNGame* game = FPlayer->GetGame();
    CreaEventoPlayerCambiaStatus(FPlayer, status, game ? game->GetCurrentQuarter() : nullptr);
}

void TfmPlayer::ConfirmAndChangeStatus(const QString& message, int helpContext,
                                       TStatusPlayer status) {
    if (!FPlayer)
        return;
    // The message is formatted with the player's description, and only a Yes answer changes the
    // status.
    if (ShowMessageDlg(Format(message, {FPlayer->GetDescription()}), mtWarning,
                       {mbYes, mbNo, mbHelp}, helpContext) == mrYes)
        ChangeStatus(status);
}

void TfmPlayer::UpdateActions() {
    const TCNGame* game = FPlayer ? FPlayer->GetGame() : nullptr;
    // Expulsion and injury need an editable frame, a game whose status is not spDaSvolgere, and a
    // player not out by fouls.
    const bool canChange = !FReadOnly && game && game->Status() != spDaSvolgere &&
                           FPlayer->StatusEnum() != sgFuoriFouls;
    acEspulso->SetEnabled(canChange);
    acInfortunio->SetEnabled(canChange);
    acMappaTiro->SetEnabled(UsesMap());
    // Substitution stays enabled even without a player; its handler then does nothing.
    acEsce->SetEnabled(true);
}

void TfmPlayer::SetReadOnly(bool value) {
    FReadOnly = value;
    UpdateInputControls();
}

void TfmPlayer::SetShowButtons(bool value) {
    FShowButtons = value;
    UpdateInputControls();
}

void TfmPlayer::UpdateInputControls() {
    // The hand cursor on the counters shows that clicks are taken; read-only removes it.
    for (const QString& name : PlayerFrameCounterNames()) {
        if (FReadOnly)
            Box(name)->unsetCursor();
        else
            Box(name)->setCursor(Qt::PointingHandCursor);
    }
    for (TAction* action : {acEsce, acMappaTiro, acEspulso, acInfortunio})
        action->SetVisible(FShowButtons);
    UpdateActions();
}

void TfmPlayer::UpdateGUI() {
    UpdateIconColorsForStyle(ImageList);
    // Icons follow the button height less 4 pixels, and never go below 8.
    const int iconSize = qMax(8, bbEsce->height() - 4);
    ImageList->SetSize(iconSize);
    for (TBitBtn* button : {bbEsce, bbMostraMappaDiTiro, bbEspulso, bbInfortunio})
        button->setIconSize(QSize(iconSize, iconSize));
    const bool doubleTeam = FPlayer && FPlayer->GetGame() && FPlayer->GetGame()->DoubleTeam();
    // std::abs below drops the sign of the returned height before fitting.
    const int height = ScaleFrameFont(this, !FShowButtons || doubleTeam, 1.1);
    QFont bold = font();
    bold.setBold(true);
    // The height is fitted to the widest captions and values; an 11 pixel fit, for example, sets
    // Score to 13 and Number to 17 pixels.
    const int h = FittingFontHeight(*this, bold, std::abs(height));
    bold.setPixelSize(h);
    setFont(bold);
    // The captions and boxes take the frame's font themselves: a theme's style
    // sheet keeps a widget from inheriting it.
    for (QLabel* label : findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
        label->setFont(bold);
    QFont scoreFont = Box(QStringLiteral("Score"))->font();
    scoreFont.setPixelSize(qMax(1, int(h * 1.2)));
    Box(QStringLiteral("Score"))->setFont(scoreFont);
    QFont numberFont = Box(QStringLiteral("Number"))->font();
    numberFont.setPixelSize(qMax(1, int(h * 1.6)));
    Box(QStringLiteral("Number"))->setFont(numberFont);
    // The number box wears the team's jersey and number colours.
    if (FPlayer && FPlayer->Team())
        SetWidgetColors(Box(QStringLiteral("Number")), FPlayer->Team()->Jersey_Color(),
                        FPlayer->Team()->Number_Color());
    for (const char* name : {"PlayerName", "PlayerSurname", "PlayerNickname"})
        SetWidgetColors(Box(QLatin1String(name)), GetBtnHighlightColor(),
                        StyledColor(clWindowText));
    // Linked again so the buttons pick up icons recoloured for the style.
    LinkAction(bbEsce, acEsce);
    LinkAction(bbMostraMappaDiTiro, acMappaTiro);
    LinkAction(bbEspulso, acEspulso);
    LinkAction(bbInfortunio, acInfortunio);
    UpdateColors();
}

void TfmPlayer::UpdateColors() {
    // Entries marked caNeutral keep the colours set elsewhere.
    for (const TBoxPlace& place : BoxPlaces)
        if (place.Color != caNeutral)
            SetColorAttribute(Box(QLatin1String(place.Name)), place.Color);
}

// Highlights the three name boxes and moves focus to the substitution button when it is visible
// and enabled.
void TfmPlayer::Activate() {
    if (OnCloseMenuPane)
        OnCloseMenuPane();
    for (const char* name : {"PlayerName", "PlayerSurname", "PlayerNickname"})
        SetWidgetColors(Box(QLatin1String(name)), GetHighlightColor(),
                        StyledColor(clHighlightText));
    if (bbEsce->isVisible() && bbEsce->isEnabled())
        bbEsce->setFocus();
}

// Puts back the name colours set by the constructor and UpdateGUI.
void TfmPlayer::Deactivate() {
    for (const char* name : {"PlayerName", "PlayerSurname", "PlayerNickname"})
        SetWidgetColors(Box(QLatin1String(name)), GetBtnHighlightColor(),
                        StyledColor(clWindowText));
}
