/*
 * Draws a game's scoreboard frame and turns the user's actions on it into calls on the game model.
 * The constructor builds the actions, then the controls, then the click counters and mouse
 * forwarding, and the tool buttons are bound to their actions only in Loaded. Assign and
 * MostraTempo fill the boxes and the two event lists from one quarter, which is remembered only by
 * its Id in FTempoVisualizzato and looked up again on each use. The action handlers change the
 * model and then recompute which actions are enabled. Unhook drops the game so that later calls do
 * nothing.
 */
#include "ui/court/FTabellone.h"

#include "controls/FQVInputValue.h"
#include "controls/QVXCtrls.h"
#include "foundation/QVStrUtils.h"
#include "foundation/QVXMessage.h"
#include "model/CNConsts.h"
#include "model/CNEventi.h"
#include "model/CNScoringLib.h"
#include "model/CNUtils.h"
#include "model/MScoring.h"
#include "platform/gui/Themes.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/IconFont.h"
#include "platform/ui/Layout.h"
#include "platform/ui/PlainText.h"
#include "platform/ui/StdCtrls.h"
#include "ui/app/CNFormActions.h"
#include "ui/app/CNFormUtils.h"
#include "ui/court/CounterInput.h"
#include "ui/court/FMappaTiro.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPen>
#include <QScrollBar>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// The points boxes' colour: red 243, green 102, blue 56.
constexpr TColor PointsColor = 0x3866F3;

// The item data of a list entry: the model object's Id and its kind.
constexpr int IdRole = Qt::UserRole;
// The kind is stored as its int value and cast back in SelectedItem, so the enum's values must
// stay stable while items are in the lists.
constexpr int KindRole = Qt::UserRole + 1;

// The clock row's actions (32-pixel icons), then the teams' (20-pixel ones).
const TFormActionRow<TfmTabellone> ClockActions[] = {
    {&TfmTabellone::acStartTimer, "acStartTimer", nullptr, "Start Timer (press space bar)",
     "timer"},
    {&TfmTabellone::acStopTimer, "acStopTimer", nullptr, "Stop Timer (press space bar)",
     "stop-circle"},
    {&TfmTabellone::acTempoPrec, "acTempoPrec", nullptr, "Previous quarter",
     "arrow-left-drop-circle"},
    {&TfmTabellone::acTempoSucc, "acTempoSucc", nullptr, "Next quarter", "arrow-right-drop-circle"},
};
// Each row names a member pointer, an object name, a hint and an icon name. DeleteTeamEvent works
// out the event's kind from the selected item, so the own team's delete action also removes fouls
// and team rebounds, despite its name.
const TFormActionRow<TfmTabellone> TeamActions[] = {
    {&TfmTabellone::acAddTimeOutSquadra, "acAddTimeOutSquadra", nullptr, "Add Own time out",
     "hand-left"},
    {&TfmTabellone::acAddTimeOutOpponents, "acAddTimeOutOpponents", nullptr,
     "Add Opponent time out", "hand-left"},
    {&TfmTabellone::acAddFalloTecnicoSquadra, "acAddFalloTecnicoSquadra", nullptr,
     "Add own technical fouls", "alert-circle"},
    {&TfmTabellone::acAddFalloTecnicoOpponents, "acAddFalloTecnicoOpponents", nullptr,
     "Add opponent technical fouls", "alert-circle"},
    {&TfmTabellone::acAddTeamReb, "acAddTeamReb", nullptr, "Add Team rebound", "basketball-hoop"},
    {&TfmTabellone::accAddOppRebound, "accAddOppRebound", nullptr, "Add Opponent rebound",
     "basketball-hoop"},
    {&TfmTabellone::acDelTimeOutSquadra, "acDelTimeOutSquadra", nullptr,
     "Delete the selected event", "close"},
    {&TfmTabellone::acDelTimeOutOpponents, "acDelTimeOutOpponents", nullptr,
     "Delete the selected event", "close"},
};

// The confirmation of deleting a team event, by kind.
QString DeleteQuestion(TTeamEventKind kind) {
    // Gives an empty question for a kind outside the three handled here.
    switch (kind) {
    case TTeamEventKind::TimeOut:
        return CONFERMA_CANCELLAZIONE_TIMEOUT();
    case TTeamEventKind::Foul:
        return CONFERMA_CANCELLAZIONE_FALLO_TECNICO();
    case TTeamEventKind::TeamReb:
        return CONFERMA_CANCELLAZIONE_RIMB_SQUADRA();
    }
    return {};
}

// A width of 0 leaves the size to the alignment, as for the client-aligned boxes.
TStaticText* MakeBox(QWidget* parent, const char* name, TAlign align, int width, const char* hint) {
    auto* box = new TStaticText(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->SetHint(QString::fromLatin1(hint));
    box->SetWidth(width);
    box->SetAlign(align);
    return box;
}

// The size is applied as a height for top and bottom rows and as a width for left and right ones.
// For example, MakeRow(inner, "paPoints", alTop, 34) gives a row 34 pixels high.
TPanel* MakeRow(QWidget* parent, const char* name, TAlign align, int size) {
    auto* row = new TPanel(parent);
    row->setObjectName(QString::fromLatin1(name));
    row->SetBevelOuter(bvNone);
    row->SetParentBackground(true);
    if (align == alTop || align == alBottom)
        row->SetHeight(size);
    else
        row->SetWidth(size);
    row->SetAlign(align);
    return row;
}

// A tool bar: the style's button face under the buttons, as a styled tool bar
// paints it whatever lies behind.
TPanel* MakeToolBar(QWidget* parent, const char* name, TAlign align, int width) {
    // Starts as a transparent row and then switches off the parent background, so that the
    // button-face colour set next is what gets painted.
    TPanel* bar = MakeRow(parent, name, align, width);
    bar->SetParentBackground(false);
    bar->SetColor(clBtnFace);
    return bar;
}

// The index-th button of a bar of equal buttons.
TSpeedButton* MakeToolButton(TPanel* bar, const char* name, int index, int width, int height) {
    // Buttons sit side by side at x = index * width. The index-2 button of a 27-wide bar starts at
    // x 54. The height - 6 passed on gives 32 for the 38-high clock buttons and 20 for the 26-high
    // team buttons, the same sizes as the two image lists.
    return CreateToolButton(bar, name, {index * width, 0, width, height}, height - 6);
}

// Sets only WindowText, the colour a static text's caption is drawn in, and leaves the box's
// background to SetColor.
void SetFontColor(QWidget* box, TColor color) {
    QPalette p = box->palette();
    p.setColor(QPalette::WindowText, TColorToQColor(color));
    box->setPalette(p);
}

// The lit dots of a black box: the designed colour, lightened with its hue kept
// where it is too dark to read at a glance between the dots (the points' red
// and the fouls' red; the clock's yellow stays as it is).
constexpr double LitDotsContrast = 8.0;

// The black background is passed as the colour the contrast is measured against, so the box's own
// background should be black when this is called.
void SetLitColor(QWidget* box, TColor designed) {
    QPalette p = box->palette();
    p.setColor(QPalette::WindowText,
               LightenToContrast(TColorToQColor(designed), Qt::black, LitDotsContrast));
    box->setPalette(p);
}

// A negative height is taken as its size, and the result is at least 1 pixel, so 0 or -20 still
// give a usable font.
void SetBoxFont(QWidget* box, const QString& family, int height) {
    QFont font(family);
    font.setStyleStrategy(QFont::PreferDefault);
    // Unhinted, each dot keeps its round lamp; hinted, small dots shrink to
    // specks and the digits read dim.
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setBold(false);
    font.setItalic(false);
    font.setPixelSize(std::max(1, std::abs(height)));
    box->setFont(font);
}

// A list's selected item as the model object's Id and kind; false for none.
bool SelectedItem(const TQVXListBox* list, QString& id, TTeamEventKind& kind) {
    // A current item that is not selected counts as no selection, so the delete actions stay
    // disabled after a selection is cleared.
    const QListWidgetItem* item = list->currentItem();
    if (!item || !item->isSelected())
        return false;
    id = item->data(IdRole).toString();
    kind = TTeamEventKind(item->data(KindRole).toInt());
    return true;
}

// The caller passes the count together with the getter that matches it, such as TimeOutCount with
// GeTCNTimeOuts. Returns nullptr when no item has the Id, for example when the item was removed
// after the list was filled.
template <class T>
T* FindTimed(const TCNTeam* team, int count, T* (TCNTeam::*get)(int) const, const QString& id) {
    for (int i = 0; i < count; ++i)
        if (T* item = (team->*get)(i); item->Id() == id)
            return item;
    return nullptr;
}

// Room left and right of an event's text, and above and below it in its row.
constexpr int ListTextMargin = 4;
constexpr int ListRowPadding = 2;

// A list of team events whose rows fit it: each row is its font's line high
// with a little room above and below, and the list shows whole rows only.
// What is left below the last whole row stays empty, never a row cut in half.
class TEventList : public TQVXListBox {
public:
    // Uniform item sizes let the view take one row's height for all rows, which matches FitRows
    // giving every item the same height.
    explicit TEventList(QWidget* parent) : TQVXListBox(parent) {
        setUniformItemSizes(true);
        // The room below the last row in the list's colour.
        setAutoFillBackground(true);
    }

    int RowHeight() const { return fontMetrics().height() + 2 * ListRowPadding; }

    void FitRows() {
        const int row = RowHeight();
        for (int i = 0; i < count(); ++i)
            item(i)->setSizeHint(
                QSize(fontMetrics().horizontalAdvance(item(i)->text()) + 2 * ListTextMargin, row));
        // The auto-filled background uses Window, so it is set to the list's Base colour to make
        // the strip below the last row look like list. The palette is set only when it differs,
        // which keeps this from raising change events on every fit.
        QPalette colours = palette();
        if (colours.color(QPalette::Window) != colours.color(QPalette::Base)) {
            colours.setColor(QPalette::Window, colours.color(QPalette::Base));
            setPalette(colours);
        }
        const int height = contentsRect().height();
        // A list shorter than one row gets no margin, because otherwise the whole list would be
        // margin.
        const int rest = height >= row ? height % row : 0;
        if (viewportMargins().bottom() != rest)
            setViewportMargins(0, 0, 0, rest);
    }

protected:
    // The rows are fitted here, by the scoreboard's own row height: the list
    // box's general fitting would set other margins and the two would chase
    // each other.
    void updateGeometries() override { TControlMixin<QListWidget>::updateGeometries(); }
    // Resizes and font changes both alter how many whole rows fit, so both trigger a fresh fit.
    void resizeEvent(QResizeEvent* event) override {
        TQVXListBox::resizeEvent(event);
        FitRows();
    }
    void changeEvent(QEvent* event) override {
        TQVXListBox::changeEvent(event);
        if (event->type() == QEvent::FontChange)
            FitRows();
    }
};

// The item stores the model object's Id and kind next to its text, so a selection can be traced
// back to the object even after the list is filled again.
void AddItem(TQVXListBox* list, TCNTimedItem* item, TTeamEventKind kind) {
    auto* entry =
        new QListWidgetItem(TeamEventText(kind, item->Quarter_Num(), item->TimerStr()), list);
    entry->setData(IdRole, item->Id());
    entry->setData(KindRole, int(kind));
}

// Lists the time-outs first, then the fouls, then the team rebounds, each in the team's own order,
// and not in time order. A null team leaves the list empty. The cast assumes the list was made as
// a TEventList, as makeList in CreateControls does.
void FillTeamList(TQVXListBox* list, const TCNTeam* team) {
    list->clear();
    if (!team)
        return;
    for (int i = 0; i < team->TimeOutCount(); ++i)
        AddItem(list, team->GeTCNTimeOuts(i), TTeamEventKind::TimeOut);
    for (int i = 0; i < team->FoulsCount(); ++i)
        AddItem(list, team->GeTCNFouls(i), TTeamEventKind::Foul);
    for (int i = 0; i < team->TeamRebsCount(); ++i)
        AddItem(list, team->GeTCNTeamRebs(i), TTeamEventKind::TeamReb);
    static_cast<TEventList*>(list)->FitRows();
}

// Matches the events by quarter number, not by Id. Any time-out, technical foul or team rebound in
// that quarter counts.
bool HasTimedItemIn(const TCNTeam* team, int quarterNumber) {
    for (int i = 0; i < team->TimeOutCount(); ++i)
        if (team->GeTCNTimeOuts(i)->Quarter_Num() == quarterNumber)
            return true;
    for (int i = 0; i < team->FoulsCount(); ++i)
        if (team->GeTCNFouls(i)->Quarter_Num() == quarterNumber)
            return true;
    for (int i = 0; i < team->TeamRebsCount(); ++i)
        if (team->GeTCNTeamRebs(i)->Quarter_Num() == quarterNumber)
            return true;
    return false;
}

// A team's shots, read-only and modal, in the shot-map dialog.
void ShowTeamShotMap(QWidget* owner, TCNTeam* team) {
    // The unique_ptr destroys the dialog when the function returns, so MostraMappaSquadra has to
    // run the whole modal session before that.
    const std::unique_ptr<TfmMappaTiro> dialog = CreateForm<TfmMappaTiro>(owner);
    dialog->SetTeam(team);
    dialog->MostraMappaSquadra();
}

} // namespace

// For example, a time-out in quarter 2 at "05:12" reads "<time-out text> (2): 05:12". Team
// rebounds leave out the quarter number.
QString TeamEventText(TTeamEventKind kind, int quarterNumber, const QString& timer) {
    switch (kind) {
    case TTeamEventKind::TimeOut:
        return Format(QStringLiteral("%s (%d): %s"), {STR_TIMEOUT(), quarterNumber, timer});
    case TTeamEventKind::Foul:
        return Format(QStringLiteral("%s (%d): %s"), {STR_FALLO_TECNICO(), quarterNumber, timer});
    case TTeamEventKind::TeamReb:
        return STR_RIMB_SQUADRA() + QStringLiteral(": ") + timer;
    }
    return {};
}

// A quarter counts as unused only if every check fails to find a trace of it. It must not be
// started, must have no fouls or team rebounds counted, and must hold the same points as the
// quarter before it. It must also have no game event tied to its Id and no timed team event in its
// number. A null game or quarter, or a started quarter, is never unused.
bool IsQuarterUnused(const TCNGame* game, const TCNQuarter* quarter) {
    if (!game || !quarter || !quarter->IsNotStarted())
        return false;
    if (quarter->Team_Fouls() != 0 || quarter->Opponents_Fouls() != 0 ||
        quarter->Team_TeamRebs() != 0 || quarter->Opponents_TeamRebs() != 0)
        return false;
    // Points counted while it was current (the opponents' in a single-team game).
    const int index = game->IndexOfQuarter(quarter);
    // The first quarter is compared against zero. For example, if the previous quarter shows 40 to
    // 38 and this one also shows 40 to 38, no points were scored while this one was current.
    const TCNQuarter* before = index > 0 ? game->GetQuarters(index - 1) : nullptr;
    if (quarter->TeamPoints() != (before ? before->TeamPoints() : 0) ||
        quarter->Opponents_Points() != (before ? before->Opponents_Points() : 0))
        return false;
    for (int i = 0; i < game->EventsCount(); ++i)
        if (game->GetEvents(i)->IdGameTime() == quarter->Id())
            return false;
    return !HasTimedItemIn(game->Team(), quarter->Number()) &&
           !HasTimedItemIn(game->Opponents(), quarter->Number());
}

// ---------------------------------------------------------------------------

TfmTabellone::TfmTabellone(QWidget* owner, TCNGame* game) : TfrBase(owner), FPartita(game) {
    // These hooks default to the dialogs used here, and the main window can replace them.
    OnInputInteger = InputIntegerValue;
    OnShowTeamMap = ShowTeamShotMap;
    resize(350, 220);
    SetColor(clMoneyGreen);
    setContentsMargins(3, 3, 3, 3);
    // Activate focuses the scoreboard when the mouse enters it.
    setFocusPolicy(Qt::ClickFocus);
    // The actions come before the controls, and the tool buttons are bound to them only later, in
    // Loaded.
    CreateActions();
    CreateControls();
    // Every label and static text of the frame takes the frame's font.
    SetLabelsParentFont(this);
    // Needs the controls already built and FPartita already set, since the game decides whether
    // the opponents' boxes count clicks.
    BindCounterBoxes();
    // Runs after every control exists, because only the children present now get mouse tracking
    // and the filter.
    ForwardMouseMoves();
    // Runs last, so any saved state is applied over the finished layout.
    ReadState(QStringLiteral("fmTabellone"));
}

TfmTabellone::~TfmTabellone() = default;

// Resetting the counters drops any armed click, so a pending click can't reach BoxCount after the
// game is gone. With FPartita null, the handlers and TempoVisualizzato return early.
void TfmTabellone::Unhook() {
    FPartita = nullptr;
    FTempoVisualizzato.clear();
    if (FCounters)
        FCounters->Reset();
    LetGo();
}

TfmTabellone* TfmTabellone::CreateForPartita(QWidget* owner, TCNGame* game) {
    // Goes through CreateOwned, so the frame belongs to owner.
    return CreateOwned<TfmTabellone>(owner, game);
}

void TfmTabellone::CreateActions() {
    // Two image lists, one at 20 pixels and one at 32. The clock's actions take their icons from
    // the 32-pixel list and the team actions from the 20-pixel one.
    ImageList20 = new TIconFontImageList(this, 20);
    ImageList20->setObjectName(QStringLiteral("ImageList20"));
    ImageList32 = new TIconFontImageList(this, 32);
    ImageList32->setObjectName(QStringLiteral("ImageList32"));
    UpdateIconColorsForStyle(ImageList20);
    UpdateIconColorsForStyle(ImageList32);
    ActionList = new TActionList(this);
    ActionList->setObjectName(QStringLiteral("ActionList"));
    CreateFormActions(this, ActionList, ClockActions, ImageList32);
    CreateFormActions(this, ActionList, TeamActions, ImageList20);
    // Each action only forwards to a member, so the behaviour stays in the named methods.
    acStartTimer->OnExecute = [this](TBasicAction*) { StartTimer(); };
    acStopTimer->OnExecute = [this](TBasicAction*) { StopTimer(); };
    acTempoPrec->OnExecute = [this](TBasicAction*) { TempoPrec(); };
    acTempoSucc->OnExecute = [this](TBasicAction*) { TempoSucc(); };
    const struct {
        TAction* Action;
        bool Own;
        TTeamEventKind Kind;
    } adds[] = {
        {acAddTimeOutSquadra, true, TTeamEventKind::TimeOut},
        {acAddTimeOutOpponents, false, TTeamEventKind::TimeOut},
        {acAddFalloTecnicoSquadra, true, TTeamEventKind::Foul},
        {acAddFalloTecnicoOpponents, false, TTeamEventKind::Foul},
        {acAddTeamReb, true, TTeamEventKind::TeamReb},
        {accAddOppRebound, false, TTeamEventKind::TeamReb},
    };
    // Own and kind are captured by value for each action, so each lambda keeps its own pair after
    // the loop's temporary is gone.
    for (const auto& add : adds)
        add.Action->OnExecute = [this, own = add.Own, kind = add.Kind](TBasicAction*) {
            AddTeamEvent(own, kind);
        };
    acDelTimeOutSquadra->OnExecute = [this](TBasicAction*) { DeleteTeamEvent(true); };
    acDelTimeOutOpponents->OnExecute = [this](TBasicAction*) { DeleteTeamEvent(false); };
    // Enablement is recomputed whenever the action list asks for an update. Setting handled stops
    // the default update from running after this one.
    ActionList->OnUpdate = [this](TBasicAction*, bool& handled) {
        UpdateActions();
        handled = true;
    };
}

void TfmTabellone::CreateControls() {
    // The tops set below (21, then 21 + 45 = 66, then 66 + 34 = 100) stack the top-aligned rows in
    // this order under the status line.
    auto* inner = MakeRow(this, "paTabellone", alClient, 0);

    stTabellone = MakeBox(inner, "stTabellone", alTop, 0, "Change Match Status");
    stTabellone->SetHeight(21);
    stTabellone->SetCaption(QStringLiteral("Match"));
    stTabellone->setCursor(Qt::PointingHandCursor);

    // The clock row: previous and start on the left, stop and next on the right.
    auto* clockRow = MakeRow(inner, "paTimer", alTop, 45);
    clockRow->SetTop(21);
    // Each bar is as wide as its buttons: two 39-pixel buttons give 78.
    toLeft = MakeToolBar(clockRow, "toLeft", alLeft, 2 * 39);
    tbPrev = MakeToolButton(toLeft, "tbPrev", 0, 39, 38);
    tbStart = MakeToolButton(toLeft, "tbStart", 1, 39, 38);
    toRight = MakeToolBar(clockRow, "toRight", alRight, 2 * 39);
    tbStop = MakeToolButton(toRight, "tbStop", 0, 39, 38);
    tbNext = MakeToolButton(toRight, "tbNext", 1, 39, 38);
    stTimer = MakeBox(clockRow, "stTimer", alClient, 0, "Timer");
    stTimer->SetCaption(QStringLiteral("00:00"));
    stTimer->setCursor(Qt::PointingHandCursor);

    // Each side's pair sits in a panel of its own, so that the pairs mirror
    // each other whatever the order the alignment finds them in.
    auto* pointsRow = MakeRow(inner, "paPoints", alTop, 34);
    pointsRow->SetTop(66);
    // The label takes 84 pixels and the points box 75, so the panel is 159 wide and the pairs
    // mirror each other on the two sides.
    auto* ownPoints = MakeRow(pointsRow, "paSquadraPoints", alLeft, 84 + 75);
    stSquadraLable = MakeBox(ownPoints, "stSquadraLable", alLeft, 84, "Own team label");
    stSquadraPoints = MakeBox(ownPoints, "stSquadraPoints", alClient, 75, "Own Team Pts");
    auto* opponentsPoints = MakeRow(pointsRow, "paOpponentsPoints", alRight, 84 + 75);
    stOpponentsLable =
        MakeBox(opponentsPoints, "stOpponentsLable", alRight, 84, "Opponent team label");
    stOpponentsLable->setFrameShape(QFrame::Box);
    stOpponentsPoints = MakeBox(opponentsPoints, "stOpponentsPoints", alClient, 75, "Opponent Pts");

    auto* foulsRow = MakeRow(inner, "paFouls", alTop, 34);
    foulsRow->SetTop(100);
    // Four 27-pixel buttons make 108, plus 50 for the fouls box, so the panel is 158 wide.
    auto* ownFouls = MakeRow(foulsRow, "paSquadraFouls", alLeft, 4 * 27 + 50);
    toSquadra = MakeToolBar(ownFouls, "toSquadra", alLeft, 4 * 27);
    tbTimeOut = MakeToolButton(toSquadra, "tbTimeOut", 0, 27, 26);
    tbFalloTecnico = MakeToolButton(toSquadra, "tbFalloTecnico", 1, 27, 26);
    tbAddTeamReb = MakeToolButton(toSquadra, "tbAddTeamReb", 2, 27, 26);
    tbDelete = MakeToolButton(toSquadra, "tbDelete", 3, 27, 26);
    stFoulsSquadra = MakeBox(ownFouls, "stFoulsSquadra", alClient, 50, "Total Team fouls");
    auto* opponentsFouls = MakeRow(foulsRow, "paOpponentsFouls", alRight, 4 * 27 + 50);
    toOpponents = MakeToolBar(opponentsFouls, "toOpponents", alRight, 4 * 27);
    tbTimeOutAvv = MakeToolButton(toOpponents, "tbTimeOutAvv", 0, 27, 26);
    tbFalloTecnicoAvv = MakeToolButton(toOpponents, "tbFalloTecnicoAvv", 1, 27, 26);
    tbAddOppReb = MakeToolButton(toOpponents, "tbAddOppReb", 2, 27, 26);
    tbDeleteAvv = MakeToolButton(toOpponents, "tbDeleteAvv", 3, 27, 26);
    stFoulsOpponents =
        MakeBox(opponentsFouls, "stFoulsOpponents", alClient, 50, "Total Opponent fouls");

    // The client-aligned row gives the event lists all the height left below the fouls row.
    auto* listsRow = MakeRow(inner, "paLists", alClient, 0);
    const auto makeList = [listsRow](const char* name, TAlign align, const char* hint) {
        auto* list = new TEventList(listsRow);
        list->setObjectName(QString::fromLatin1(name));
        list->setFrameShape(QFrame::NoFrame);
        list->SetColor(clWindow);
        list->SetHint(QString::fromLatin1(hint));
        list->SetWidth(170);
        list->SetAlign(align);
        return list;
    };
    lbTOSquadra = makeList("lbTOSquadra", alLeft, "Own events");
    lbTOOpponents = makeList("lbTOOpponents", alRight, "Opponent events");
}

// The base Loaded runs first, so the hints and icons the buttons take from their actions are
// already in their final form.
void TfmTabellone::Loaded() {
    TfrBase::Loaded();
    // Bound after the translation: the buttons show the actions' translated
    // hints and have no texts of their own to translate.
    BindToolButtons();
    // The hint Start has back once the line-up is complete.
    FStartTimerHint = acStartTimer->Hint();
}

// Each button gets its icon by the action's image name from the list of matching size. The binding
// is cleared first, so it is made afresh even when the button already holds the same action, and
// the refreshed icon and hint are taken up. UpdateGUI calls this again after a style change.
void TfmTabellone::BindToolButtons() {
    const struct {
        TSpeedButton* Button;
        TAction* Action;
        TIconFontImageList* Images;
    } bindings[] = {
        {tbPrev, acTempoPrec, ImageList32},
        {tbStart, acStartTimer, ImageList32},
        {tbStop, acStopTimer, ImageList32},
        {tbNext, acTempoSucc, ImageList32},
        {tbTimeOut, acAddTimeOutSquadra, ImageList20},
        {tbFalloTecnico, acAddFalloTecnicoSquadra, ImageList20},
        {tbAddTeamReb, acAddTeamReb, ImageList20},
        {tbDelete, acDelTimeOutSquadra, ImageList20},
        {tbTimeOutAvv, acAddTimeOutOpponents, ImageList20},
        {tbFalloTecnicoAvv, acAddFalloTecnicoOpponents, ImageList20},
        {tbAddOppReb, accAddOppRebound, ImageList20},
        {tbDeleteAvv, acDelTimeOutOpponents, ImageList20},
    };
    for (const auto& b : bindings) {
        b.Action->setIcon(b.Images->Icon(b.Action->ImageName()));
        b.Button->SetAction(nullptr);
        b.Button->SetAction(b.Action);
    }
}

// The three boxes get the frame as their event filter, where a left release inside the box counts
// as a click.
void TfmTabellone::BindCounterBoxes() {
    // Plain clicks: the status line and the team labels.
    for (QWidget* box : {static_cast<QWidget*>(stTabellone), static_cast<QWidget*>(stSquadraLable),
                         static_cast<QWidget*>(stOpponentsLable)})
        box->installEventFilter(this);
    // The clock always counts; the opponents' boxes only in a single-team
    // game, where the opponents' players are not recorded. A click counts on
    // release, the second of a quick pair at once, a third click again.
    FCounters =
        new TCounterInput(this, [this](QWidget* box, int increment) { BoxCount(box, increment); });
    FCounters->AddBox(stTimer, TCounterMode::cmClickAndDouble);
    // The opponents' points and fouls boxes count clicks only in a single-team game. In a two-team
    // game they also lose the hand cursor. BoxCount checks DoubleTeam again, so the rule holds
    // even after the game's mode changes.
    const bool single = FPartita && !FPartita->DoubleTeam();
    for (TStaticText* box : {stOpponentsPoints, stFoulsOpponents}) {
        if (single) {
            FCounters->AddBox(box, TCounterMode::cmClickAndDouble);
            box->setCursor(Qt::PointingHandCursor);
        } else {
            box->unsetCursor();
        }
    }
}

// Every child reports mouse moves here, so OnMouseActivity fires wherever the pointer is over the
// frame, not just over the frame's own background.
void TfmTabellone::ForwardMouseMoves() {
    setMouseTracking(true);
    installEventFilter(this);
    for (QWidget* child : findChildren<QWidget*>()) {
        child->setMouseTracking(true);
        child->installEventFilter(this);
    }
}

// Nothing is consumed here: every path returns the base filter's answer, so the watched widgets
// still handle their own events.
bool TfmTabellone::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseMove && OnMouseActivity)
        OnMouseActivity(this);
    // A resize of either event list changes the room for text, so the list fonts are fitted again.
    if (event->type() == QEvent::Resize && (watched == lbTOSquadra || watched == lbTOOpponents))
        FitListFonts();
    if (event->type() != QEvent::MouseButtonRelease)
        return TfrBase::eventFilter(watched, event);
    auto* widget = qobject_cast<QWidget*>(watched);
    const auto* mouse = static_cast<QMouseEvent*>(event);
    // A release outside the widget cancels the click, as a button does, and only the left button
    // counts.
    if (!widget || mouse->button() != Qt::LeftButton ||
        !widget->rect().contains(mouse->position().toPoint()))
        return TfrBase::eventFilter(watched, event);
    // A team label reacts only when its LabelClick property is set, which SetLabelClick sets when
    // the game uses a shooting map for that team.
    if (widget == stTabellone)
        StatusClick();
    else if ((widget == stSquadraLable || widget == stOpponentsLable) &&
             widget->property("LabelClick").toBool())
        TeamLabelClick(widget == stSquadraLable);
    return TfrBase::eventFilter(watched, event);
}

// Painted after the base, so the border lies over the background. The rectangle is inset by 1
// pixel, which keeps the 2-pixel pen inside the frame.
void TfmTabellone::paintEvent(QPaintEvent* event) {
    TfrBase::paintEvent(event);
    // The border shape: a grey pen of width 2 round the frame.
    QPainter painter(this);
    QPen pen(TColorToQColor(clGray));
    pen.setWidth(2);
    painter.setPen(pen);
    painter.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
}

// ---------------------------------------------------------------------------
// Showing

TCNQuarter* TfmTabellone::TempoVisualizzato() const {
    // The quarter is found again by Id on each call, so a quarter deleted from the game gives
    // nullptr here instead of a stale pointer.
    if (!FPartita || FTempoVisualizzato.isEmpty())
        return nullptr;
    return FPartita->FindQuarter(FTempoVisualizzato);
}

// A game with no quarters clears the board. Otherwise the game's current quarter is shown,
// whichever quarter the user had stepped to.
void TfmTabellone::Assign(TCNGame* game) {
    if (!game)
        return;
    if (game->QuartersCount() == 0)
        AzzeraTabellone();
    else
        MostraTempo(game->GetCurrentQuarter());
}

// Clears the captions, counts and lists, and resets the labels to white on blue with clicks turned
// off. It leaves FTempoVisualizzato unchanged.
void TfmTabellone::AzzeraTabellone() {
    stTimer->SetCaption(QStringLiteral("00:00"));
    for (TStaticText* label : {stSquadraLable, stOpponentsLable}) {
        label->SetCaption(QString());
        label->SetColor(clBlue);
        SetFontColor(label, clWhite);
        SetLabelClick(label, false);
    }
    stSquadraLable->SetHint(PROPRIA_SQUADRA());
    stOpponentsLable->SetHint(SQUADRA_AVVERSARIA());
    for (TStaticText* box : {stSquadraPoints, stOpponentsPoints, stFoulsSquadra, stFoulsOpponents})
        box->SetCaption(QStringLiteral("0"));
    stFoulsSquadra->SetColor(clBlack);
    stFoulsOpponents->SetColor(clBlack);
    lbTOSquadra->clear();
    lbTOOpponents->clear();
}

// Remembers the quarter, then fills in the status line, the clock, both team labels, the points,
// the fouls and the lists. The order matters only in that the Id is stored before anything reads
// TempoVisualizzato.
void TfmTabellone::MostraTempo(TCNQuarter* quarter) {
    if (!quarter || !FPartita)
        return;
    FTempoVisualizzato = quarter->Id();
    stTabellone->SetCaption(quarter->GetDescription() + QStringLiteral(" - ") +
                            StatusPartitaDescription(FPartita->Status()));
    stTimer->SetCaption(TimeToMinSecStr(Variant(quarter->Timer()), QLatin1Char(':')));

    const struct {
        TStaticText* Label;
        const TCNTeam* Team;
        bool UsesMap;
    } labels[] = {
        {stSquadraLable, FPartita->Team(), FPartita->UseShootingMap()},
        {stOpponentsLable, FPartita->Opponents(), FPartita->UseShootingMap_Opponents()},
    };
    for (const auto& l : labels) {
        l.Label->SetCaption(l.Team->Lable());
        l.Label->SetColor(l.Team->Jersey_Color());
        SetFontColor(l.Label, l.Team->Number_Color());
        l.Label->SetHint(PlainToolTip(l.Team->GetDescription()));
        SetLabelClick(l.Label, l.UsesMap);
    }

    stSquadraPoints->SetCaption(QString::number(quarter->TeamPoints()));
    stOpponentsPoints->SetCaption(QString::number(quarter->Opponents_Points()));
    stFoulsSquadra->SetCaption(QString::number(quarter->Team_Fouls()));
    stFoulsOpponents->SetCaption(QString::number(quarter->Opponents_Fouls()));
    const int bonus = FPartita->Bonus_Fouls();
    // With Bonus_Fouls at 5, counts 0 to 3 are lit yellow and 4 or more red. The foul before the
    // bonus already shows red. In extra time the box is set to black instead.
    for (const auto& [box, count] : {std::pair{stFoulsSquadra, quarter->Team_Fouls()},
                                     std::pair{stFoulsOpponents, quarter->Opponents_Fouls()}}) {
        if (quarter->Extratime())
            box->SetColor(clBlack);
        else
            SetLitColor(box, count < bonus - 1 ? clYellow : clRed);
    }
    FillLists(quarter);
}

// Both lists hold every event of the team, whatever the quarter, each tagged with its quarter
// number.
void TfmTabellone::FillLists(TCNQuarter*) {
    FillTeamList(lbTOSquadra, FPartita->Team());
    FillTeamList(lbTOOpponents, FPartita->Opponents());
}

void TfmTabellone::SetLabelClick(TStaticText* label, bool enabled) {
    label->setProperty("LabelClick", enabled);
    if (enabled)
        label->setCursor(Qt::PointingHandCursor);
    else
        label->unsetCursor();
}

// Restyles everything from one height h. The fouls, points and labels use h * 1.8 and the clock h
// * 2.4, each truncated toward zero. For example, h = 20 gives 36 and 48.
void TfmTabellone::UpdateGUI() {
    const bool doubleTeam = FPartita && FPartita->DoubleTeam();
    const int h = ScaleFrameFont(this, doubleTeam, 1.0);
    const auto scaled = [h](double factor) { return int(std::trunc(h * factor)); };
    for (TStaticText* box : {stFoulsSquadra, stFoulsOpponents}) {
        SetBoxFont(box, DotMatrixFontFamily, scaled(1.8));
        box->SetColor(clBlack);
        SetLitColor(box, clRed);
    }
    for (TStaticText* box : {stSquadraPoints, stOpponentsPoints}) {
        SetBoxFont(box, DotMatrixFontFamily, scaled(1.8));
        box->SetColor(clBlack);
        SetLitColor(box, PointsColor);
    }
    // Without a game, the labels get only the font and keep their colours.
    const TCNTeam* teams[] = {FPartita ? FPartita->Team() : nullptr,
                              FPartita ? FPartita->Opponents() : nullptr};
    TStaticText* labels[] = {stSquadraLable, stOpponentsLable};
    for (int i = 0; i < 2; ++i) {
        SetBoxFont(labels[i], DotMatrixFontFamily, scaled(1.8));
        if (teams[i]) {
            labels[i]->SetColor(teams[i]->Jersey_Color());
            SetFontColor(labels[i], teams[i]->Number_Color());
        }
    }
    SetBoxFont(stTimer, DotMatrixFontFamily, scaled(2.4));
    stTimer->SetColor(clBlack);
    SetLitColor(stTimer, clYellow);

    // The status line uses a bold font of the base height h.
    stTabellone->SetColor(GetHighlightColor());
    SetFontColor(stTabellone, StyledColor(clHighlightText));
    QFont status = font();
    status.setPixelSize(std::max(1, std::abs(h)));
    status.setBold(true);
    stTabellone->setFont(status);

    FitListFonts();

    UpdateIconColorsForStyle(ImageList20);
    UpdateIconColorsForStyle(ImageList32);
    BindToolButtons();
    // The model's values may have come before the fonts: show them again.
    if (FPartita)
        Assign(FPartita);
}

// Fits each list's font so the widest possible event text fits without wrapping. For a game with
// 10 quarters, the widest texts use "(10)" and the clock "00:00".
void TfmTabellone::FitListFonts() {
    // The widest text an event of this game can have: the quarter's number
    // has as many digits as the last quarter's.
    const int quarter = std::max(1, FPartita ? FPartita->QuartersCount() : 1);
    QStringList widest;
    for (TTeamEventKind kind :
         {TTeamEventKind::TimeOut, TTeamEventKind::Foul, TTeamEventKind::TeamReb})
        widest << TeamEventText(kind, quarter, QStringLiteral("00:00"));
    for (TQVXListBox* list : {lbTOSquadra, lbTOOpponents}) {
        // Measured beside the scroll bar, so that the font keeps still when
        // the bar comes and goes.
        const int room = list->contentsRect().width() -
                         list->verticalScrollBar()->sizeHint().width() - 2 * ListTextMargin;
        QFont fitted = font();
        // Starts from the frame font's pixel size, or its resolved size when the font was set in
        // points, and steps down by 1. It stops at the first size where every text fits, or at 1
        // if none fits.
        int size = fitted.pixelSize() > 0 ? fitted.pixelSize() : QFontInfo(fitted).pixelSize();
        for (; size > 1; --size) {
            fitted.setPixelSize(size);
            const QFontMetrics metrics(fitted);
            if (std::all_of(widest.cbegin(), widest.cend(), [&](const QString& text) {
                    return metrics.horizontalAdvance(text) <= room;
                }))
                break;
        }
        fitted.setPixelSize(std::max(1, size));
        // Set only on a change, since every font change makes the list fit its rows again.
        if (list->font() != fitted)
            list->setFont(fitted);
    }
}

// Closes the menu pane before taking the highlight and focus, and takes focus only when the frame
// can receive it.
void TfmTabellone::Activate() {
    if (OnCloseMenuPane)
        OnCloseMenuPane();
    stTabellone->SetColor(clHighlight);
    SetFontColor(stTabellone, StyledColor(clHighlightText));
    if (isVisible() && isEnabled())
        setFocus();
}

void TfmTabellone::Deactivate() {
    stTabellone->SetColor(clBtnHighlight);
    SetFontColor(stTabellone, StyledColor(clWindowText));
}

// A single-team game is scaled by half as much again: 96 ppi becomes 144. The scaling runs only
// when the ppi changes and is positive, and FCurrentPPI keeps the base of the ratio for the next
// call.
void TfmTabellone::ScaleForPPI(int newPPI) {
    if (FPartita && !FPartita->DoubleTeam())
        newPPI = int(Round(newPPI * 1.5));
    if (newPPI == FCurrentPPI || newPPI <= 0)
        return;
    ScaleBy(this, newPPI, FCurrentPPI);
    FCurrentPPI = newPPI;
}

// ---------------------------------------------------------------------------
// Actions

bool TfmTabellone::IsCurrentShown() const {
    // True only when the quarter on display is the game's current one. Timer and end-of-quarter
    // actions rely on this.
    const TCNQuarter* shown = TempoVisualizzato();
    return shown && FPartita && shown == FPartita->GetCurrentQuarter();
}

void TfmTabellone::UpdateActions() {
    TCNGame* game = FPartita;
    const TCNQuarter* shown = TempoVisualizzato();
    const bool clockOn = game && game->Timer_active();
    // IsCurrentShown being true implies a non-null game, so the game calls after it in these
    // expressions only run when the game exists.
    acStartTimer->SetEnabled(IsCurrentShown() && game->CanStartTimer());
    // Greyed out for want of a line-up, the start command says why.
    const bool noLineUp = IsCurrentShown() && !clockOn && !game->PlayersSchierati();
    acStartTimer->SetHint(noLineUp ? NO_TIMER_REFINE() : FStartTimerHint);
    acStopTimer->SetEnabled(IsCurrentShown() && clockOn);
    // Going back is refused on the first quarter and while the clock runs.
    acTempoPrec->SetEnabled(game && shown && shown != game->GetQuarters(0) && !clockOn);
    // Going forward needs the shown quarter's clock at or below zero and the clock stopped. When
    // the game is decided, the hint says the game will end.
    const bool next = game && shown && shown->Timer() <= 0 && !clockOn;
    acTempoSucc->SetEnabled(next);
    acTempoSucc->SetHint(next && game->IsDecided() ? FINE_PARTITA() : TEMPO_SUCC());
    // Team events can be added only while the game is in progress and has a current quarter.
    const bool running = game && game->GetCurrentQuarter() && game->StatusEnum() == spInCorso;
    for (TAction* add : {acAddTimeOutSquadra, acAddTimeOutOpponents, acAddFalloTecnicoSquadra,
                         acAddFalloTecnicoOpponents, acAddTeamReb, accAddOppRebound})
        add->SetEnabled(running);
    QString id;
    TTeamEventKind kind;
    const bool current = game && game->GetCurrentQuarter();
    // Each delete action is enabled only while its own list has a selected entry.
    acDelTimeOutSquadra->SetEnabled(current && SelectedItem(lbTOSquadra, id, kind));
    acDelTimeOutOpponents->SetEnabled(current && SelectedItem(lbTOOpponents, id, kind));
}

void TfmTabellone::StartTimer() {
    if (!FPartita)
        return;
    // Starts a game not yet started and leaves an interval.
    FPartita->AdvanceClock(0);
    FPartita->SetTimer_active(true);
    UpdateActions();
}

void TfmTabellone::StopTimer() {
    if (!FPartita)
        return;
    // UpdateActions runs at once, so the start and stop buttons swap without waiting for the next
    // update pass.
    FPartita->SetTimer_active(false);
    UpdateActions();
}

// Finds the quarter numbered one less than the shown one, and the last match wins if numbers
// repeat. For example, from quarter 3 it goes to quarter 2. It shows that quarter first and only
// then may delete the current one.
void TfmTabellone::TempoPrec() {
    TCNQuarter* shown = TempoVisualizzato();
    if (!FPartita || !shown)
        return;
    TCNQuarter* previous = nullptr;
    for (int i = 0; i < FPartita->QuartersCount(); ++i)
        if (FPartita->GetQuarters(i)->Number() == shown->Number() - 1)
            previous = FPartita->GetQuarters(i);
    if (!previous)
        return;
    MostraTempo(previous);
    // Going back from a quarter just opened takes it back, unless something
    // was recorded in it (substitutions, counts): those would point at nothing.
    TCNQuarter* current = FPartita->GetCurrentQuarter();
    // Deletes only when the current quarter is a different one and IsQuarterUnused finds no trace
    // of it. Deleting by index relies on the quarter still being in the game.
    if (current && current != previous && IsQuarterUnused(FPartita, current))
        FPartita->DeleteQuarter(FPartita->IndexOfQuarter(current));
    UpdateActions();
}

// A past quarter on display just moves the view one quarter forward. On the current quarter, an
// ended game offers extra time, and a decided game asks whether to end. Yes ends the quarter, No
// offers extra time, and any other answer does nothing. Otherwise the quarter is ended.
void TfmTabellone::TempoSucc() {
    TCNQuarter* shown = TempoVisualizzato();
    if (!FPartita || !shown)
        return;
    if (!IsCurrentShown()) {
        for (int i = 0; i < FPartita->QuartersCount(); ++i)
            if (FPartita->GetQuarters(i)->Number() == shown->Number() + 1) {
                MostraTempo(FPartita->GetQuarters(i));
                break;
            }
    } else if (FPartita->IsEnded()) {
        AskExtraTime();
    } else if (FPartita->IsDecided()) {
        const TModalResult answer =
            ShowMessageDlg(CONFERMA_TERMINE_PARTITA(), mtWarning, mbYesNo, HelpContextEndOfGame);
        if (answer == mrYes)
            FPartita->EndQuarter();
        else if (answer == mrNo)
            AskExtraTime();
    } else {
        FPartita->EndQuarter();
    }
    UpdateActions();
}

// Nothing changes unless the user confirms and then enters a value. The prompt starts at the
// game's current extra-time length.
void TfmTabellone::AskExtraTime() {
    if (!FPartita)
        return;
    if (ShowMessageDlg(CONFERMA_TEMPO_EXTRA(), mtWarning, mbYesNo, HelpContextExtraTime) != mrYes)
        return;
    int minutes = FPartita->Extratime_Duration();
    if (!OnInputInteger || !OnInputInteger(STR_TEMPO_EXTRA(), STR_DURATA_TEMPO(), minutes))
        return;
    // The model refuses a length outside 1..59 minutes before it changes anything.
    FPartita->AddQuarter(minutes);
}

// Stops the clock before asking, even if the user then declines. A game to be played, in progress
// or at an interval is offered suspension, and any other status is offered reactivation.
void TfmTabellone::StatusClick() {
    if (!FPartita)
        return;
    FPartita->SetTimer_active(false);
    const TStatusPartita status = FPartita->StatusEnum();
    TStatusPartita target;
    QString question;
    if (status == spDaSvolgere || status == spInCorso || status == spIntervallo) {
        target = spSospesa;
        question = CONFERMA_SOSPENSIONE_PARTITA();
    } else {
        target = spInCorso;
        question = CONFERMA_RIATTIVAZIONE_PARTITA();
    }
    if (ShowMessageDlg(question, mtWarning, mbYesNo, HelpContextGameStatus) != mrYes)
        return;
    CreaEventoPartitaCambiaStatus(target, FPartita->GetCurrentQuarter());
    // The change is recorded as a game event, then the scoreboard and the player frames are
    // refreshed so both show the new status.
    FPartita->RefreshScoreboard();
    FPartita->RefreshPlayerFrames();
}

// The map can't be opened while the clock runs, and only for a team whose game uses a shooting
// map.
void TfmTabellone::TeamLabelClick(bool ownTeam) {
    if (!FPartita || FPartita->Timer_active())
        return;
    const bool usesMap =
        ownTeam ? FPartita->UseShootingMap() : FPartita->UseShootingMap_Opponents();
    if (!usesMap || !OnShowTeamMap)
        return;
    OnShowTeamMap(this, ownTeam ? FPartita->Team() : FPartita->Opponents());
}

// Stops the clock before recording, and the team stamps the event with the current time. The board
// is not refreshed here.
void TfmTabellone::AddTeamEvent(bool ownTeam, TTeamEventKind kind) {
    if (!FPartita)
        return;
    FPartita->SetTimer_active(false);
    TCNTeam* team = ownTeam ? FPartita->Team() : FPartita->Opponents();
    switch (kind) {
    case TTeamEventKind::TimeOut:
        team->AddTimeOutNow();
        break;
    case TTeamEventKind::Foul:
        team->AddFoulNow();
        break;
    case TTeamEventKind::TeamReb:
        team->AddTeamRebNow();
        break;
    }
}

// Reads the kind from the selected entry, finds the matching object by Id among that kind's items,
// and asks with the item's description before removing it. If the entry no longer matches an item,
// nothing is asked.
void TfmTabellone::DeleteTeamEvent(bool ownTeam) {
    if (!FPartita)
        return;
    QString id;
    TTeamEventKind kind;
    if (!SelectedItem(ownTeam ? lbTOSquadra : lbTOOpponents, id, kind))
        return;
    TCNTeam* team = ownTeam ? FPartita->Team() : FPartita->Opponents();
    TCNTimedItem* item = nullptr;
    switch (kind) {
    case TTeamEventKind::TimeOut:
        item = FindTimed(team, team->TimeOutCount(), &TCNTeam::GeTCNTimeOuts, id);
        break;
    case TTeamEventKind::Foul:
        item = FindTimed(team, team->FoulsCount(), &TCNTeam::GeTCNFouls, id);
        break;
    case TTeamEventKind::TeamReb:
        item = FindTimed(team, team->TeamRebsCount(), &TCNTeam::GeTCNTeamRebs, id);
        break;
    }
    if (!item)
        return;
    if (ShowMessageDlgFmt(DeleteQuestion(kind), {item->GetDescription()}, mtWarning, mbYesNo) !=
        mrYes)
        return;
    switch (kind) {
    case TTeamEventKind::TimeOut:
        team->RemoveTimeOut(static_cast<TCNTimeOut*>(item));
        break;
    case TTeamEventKind::Foul:
        team->RemoveFoul(static_cast<TCNFoul*>(item));
        break;
    case TTeamEventKind::TeamReb:
        team->RemoveTeamReb(static_cast<TCNTeamReb*>(item));
        break;
    }
    // The removed item leaves the lists only after this refresh.
    FPartita->RefreshScoreboard();
}

// ---------------------------------------------------------------------------
// Counting by mouse

const void* TfmTabellone::STClicked() const {
    // Returns nullptr when there are no counters or no box is armed.
    return FCounters ? FCounters->Armed() : nullptr;
}

// The increment comes from the counter input. The timer box works in any game. The opponents'
// boxes change nothing in a two-team game, where the opponents' counts come from their recorded
// players.
void TfmTabellone::BoxCount(QWidget* box, int increment) {
    if (!FPartita)
        return;
    if (box == stTimer) {
        // A click (and the second of a quick pair) takes a second off; a
        // right press and release puts one back.
        CorrectClock(-increment);
        return;
    }
    if (FPartita->DoubleTeam())
        return;
    if (box == stOpponentsPoints) {
        TCNTeam* opponents = FPartita->Opponents();
        // The points are added to the opponents team's total, whatever quarter is on display.
        opponents->SetPoints(opponents->Points() + increment);
    } else if (box == stFoulsOpponents) {
        // The fouls go to the quarter on display, which is not necessarily the current one.
        TCNQuarter* quarter = TempoVisualizzato();
        if (quarter)
            quarter->SetOpponents_Fouls(quarter->Opponents_Fouls() + increment);
    }
}

// Assumes a game is set, since BoxCount has checked FPartita before calling.
void TfmTabellone::CorrectClock(int seconds) {
    // Playing time is credited only to a complete line-up: every correction
    // (click, double click, right release) is refused without one.
    if (!CheckPlayersLinedUp(*FPartita))
        return;
    FPartita->AdvanceClock(seconds);
}

// Tells the user why with an information message and returns false, so callers only have to stop.
bool CheckPlayersLinedUp(const TCNGame& game) {
    if (game.PlayersSchierati())
        return true;
    ShowMessageDlg(NO_TIMER_REFINE(), mtInformation, {mbOK, mbHelp}, HelpContextTimerRefine);
    return false;
}
