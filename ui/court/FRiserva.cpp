/*
 * Shows one player as a bench row: number, fouls, description and points, with a single command
 * button whose action follows the player's status. CreateForPlayer builds the row, places it in
 * its court's stack, scales it to the owner form and points the button at the entry action. Assign
 * and UpdateGUI refresh the row from the player, and BindStatusButton relinks the button through
 * StatusAction and the RowStatus table. Mouse moves over any part of the row reach OnMouseOver
 * through one event filter. ShowPlayerInactive lends the player's court frame to a modal dialog
 * and puts it back when the dialog ends.
 */
#include "ui/court/FRiserva.h"

#include "controls/QVXCtrls.h"
#include "controls/QVXForms.h"
#include "model/CNConfig.h"
#include "model/CNEventi.h"
#include "model/CNScoringLib.h"
#include "model/CNUtils.h"
#include "model/MScoring.h"
#include "platform/gui/Themes.h"
#include "platform/rtl/Guards.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/IconFont.h"
#include "platform/ui/PlainText.h"
#include "platform/ui/StdCtrls.h"
#include "ui/app/CNFormActions.h"
#include "ui/app/CNFormUtils.h"
#include "ui/court/FPlayer.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>

namespace {

// The actions of the row, one per status of the player.
const TFormActionRow<TfmRiserva> RowActions[] = {
    {&TfmRiserva::acEntra, "acEntra", nullptr, "Play!", "arrow-left-circle"},
    {&TfmRiserva::acInCampo, "acInCampo", nullptr, "View player on court", "chair-rolling"},
    {&TfmRiserva::acFuoriFouls, "acFuoriFouls", nullptr, "View sent-off player", "basketball"},
    {&TfmRiserva::acEspulso, "acEspulso", nullptr, "View sent-off player", "alpha-e-box"},
    {&TfmRiserva::acInfortunio, "acInfortunio", nullptr, "View injuried player", "hospital-box"},
};
// The status each action of the row stands for.
const TStatusPlayer RowStatus[] = {sgInBench, sgInCampo, sgFuoriFouls, sgEspulso, sgInfortunato};
// RowStatus runs parallel to RowActions, index by index: StatusAction finds a status's position
// here and takes the action at the same index, so both tables must change together.
static_assert(std::size(RowStatus) == std::size(RowActions));

TStaticText* MakeBox(QWidget* parent, const char* name, QRect bounds, const char* hint) {
    auto* box = new TStaticText(parent);
    box->setObjectName(QLatin1String(name));
    box->SetBounds(bounds.x(), bounds.y(), bounds.width(), bounds.height());
    box->SetHint(QLatin1String(hint));
    return box;
}

} // namespace

TfmRiserva::TfmRiserva(QWidget* owner) : TfrBase(owner) {
    QFont bold = font();
    bold.setBold(true);
    setFont(bold);
    SetColor(clMoneyGreen);

    btcmd = CreateActionButton(this, "btcmd", {4, 4, 34, 28});
    btcmd->setCursor(Qt::PointingHandCursor);
    stMaglia = MakeBox(this, "stMaglia", {40, 4, 34, 28}, "Number");
    stFouls = MakeBox(this, "stFouls", {76, 4, 22, 28}, "Personal fouls");
    stPlayer = new TQVXLabel(this);
    stPlayer->setObjectName(QStringLiteral("stPlayer"));
    stPlayer->SetAutoSize(false);
    stPlayer->SetBounds(102, 4, 167, 28);
    stPlayer->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    stPlayer->SetTransparent(false);
    stPts = MakeBox(this, "stPts", {274, 4, 29, 28}, "Pts");
    MapFrame = new TFrameBorder(this);
    MapFrame->setObjectName(QStringLiteral("MapFrame"));
    MapFrame->setGeometry(0, 0, 304, 32);
    FormResize = new TQVXFormResize(this);
    FormResize->setObjectName(QStringLiteral("FormResize"));

    ImageList = new TIconFontImageList(this, 24);
    ImageList->setObjectName(QStringLiteral("ImageList"));
    ActionList = new TActionList(this);
    ActionList->setObjectName(QStringLiteral("ActionList"));
    CreateFormActions(this, ActionList, RowActions, ImageList);
    // The up arrow is added beside the action icons so that CreateForPlayer can switch acEntra to
    // it in a double-team game.
    ImageList->Add(QStringLiteral("arrow-up-circle"));
    acEntra->OnExecute = [this](TBasicAction*) {
        if (!FPlayer)
            return;
        TCNGame* game = FPlayer->GetGame();
        // Entering the court is recorded as a game event with the current quarter, or with none
        // when there is no game; the row itself changes nothing.
        CreaEventoPlayerCambiaStatus(FPlayer, sgInCampo,
                                     game ? game->GetCurrentQuarter() : nullptr);
    };
    acEntra->OnUpdate = [this](TBasicAction* action) {
        // Enabled only for a player on the bench or on court; any other status disables the entry.
        static_cast<TAction*>(action)->SetEnabled(
            FPlayer && (FPlayer->StatusEnum() == sgInBench || FPlayer->StatusEnum() == sgInCampo));
    };
    // Shown for a player on court; it does nothing.
    acInCampo->SetEnabled(false);
    // For the three inactive statuses, the button opens the player's court frame in the
    // inactive-player dialog.
    for (TAction* action : {acFuoriFouls, acEspulso, acInfortunio})
        action->OnExecute = [this](TBasicAction*) {
            if (FPlayer)
                ShowPlayerInactive(FPlayer);
        };

    // The row is the border's size plus 4, so 304 × 32 gives 308 × 36.
    resize(MapFrame->width() + 4, MapFrame->height() + 4);
    SetLabelsParentFont(this);
    // Each child tracks the mouse and reports to this filter, so a move over any child marks the
    // player, not only a move over the bare row. Only the children that exist at this point are
    // hooked.
    for (QWidget* child : findChildren<QWidget*>()) {
        child->setMouseTracking(true);
        child->installEventFilter(this);
    }
    setMouseTracking(true);
    installEventFilter(this);
    SetHelpContext(HelpContextBenchRow);
    ReadState(QStringLiteral("fmRiserva"));
}

TfmRiserva::~TfmRiserva() = default;

void TfmRiserva::Unhook() {
    // The player is cleared before LetGo, so the actions' checks on FPlayer make them do nothing
    // from then on.
    FPlayer = nullptr;
    LetGo();
}

TfmRiserva* TfmRiserva::CreateForPlayer(QWidget* ownerForm, TCNPlayer* player, QWidget* parent) {
    TfmRiserva* row =
        ownerForm ? CreateOwned<TfmRiserva>(ownerForm) : CreateForm<TfmRiserva>().release();
    row->FPlayer = player;
    // A row shows while its player is off the court: hidden before it joins
    // the bench, it is not shown there only to be hidden.
    if (player && player->StatusEnum() == sgInCampo)
        row->SetVisible(false);
    SetLabelsParentFont(row);
    if (auto* stack = qobject_cast<TFrameStackBox*>(parent))
        parent = stack->Content();
    row->SetParent(parent);
    // Made after its form was scaled to its monitor: the row takes that scale,
    // as it would have had it been there (its font follows its parent's anyway).
    if (const auto* form = qobject_cast<const TfmBase*>(ownerForm))
        ScaleBy(row, form->CurrentPPI(), TfmBase::DesignPPI);
    UpdateIconColorsForStyle(row->ImageList);
    // The courts lie above the benches in a double-team game, to the left otherwise.
    const bool doubleTeam = player && player->GetGame() && player->GetGame()->DoubleTeam();
    const QString icon =
        doubleTeam ? QStringLiteral("arrow-up-circle") : QStringLiteral("arrow-left-circle");
    // Both the image name and the icon are set, so the button's arrow points toward the court in
    // either layout.
    row->acEntra->SetImageName(icon);
    row->acEntra->setIcon(row->ImageList->Icon(icon));
    // The button is unlinked and its icon cleared before it is linked again, in the same order
    // that BindStatusButton keeps.
    LinkAction(row->btcmd, nullptr);
    row->btcmd->setIcon(QIcon());
    LinkAction(row->btcmd, row->acEntra);
    return row;
}

int TfmRiserva::StackNumber() const {
    // A row without a player sorts as number 0.
    return FPlayer ? FPlayer->Number() : 0;
}

TAction* TfmRiserva::StatusAction(int status) const {
    for (size_t i = 0; i < std::size(RowActions); ++i)
        if (RowStatus[i] == status)
            return this->*RowActions[i].Field;
    // For example, sgEspulso returns acEspulso, while a status not listed in RowStatus falls back
    // to the entry action.
    return acEntra;
}

void TfmRiserva::BindStatusButton() {
    LinkAction(btcmd, nullptr);
    btcmd->setIcon(QIcon());
    // A row without a player shows the bench action.
    TAction* action = StatusAction(FPlayer ? FPlayer->Status() : sgInBench);
    LinkAction(btcmd, action);
    btcmd->setIcon(action->icon());
    // Calling OnUpdate at once makes the button's enabled state match the new action without
    // waiting for the next update pass.
    if (action->OnUpdate)
        action->OnUpdate(action);
}

void TfmRiserva::Assign(TCNPlayer* player) {
    if (!player)
        return;
    FPlayer = player;
    const QString description = player->GetDescription();
    // The leading space keeps the text off the box's edge. ShowDescription elides this copy to the
    // box's width, while the hint keeps the whole text.
    FShownDescription = QStringLiteral(" ") + description;
    ShowDescription();
    stPlayer->SetHint(PlainToolTip(description));
    stMaglia->SetCaption(QString::number(player->Number()));
    stFouls->SetCaption(QString::number(player->GetTotalFouls()));
    stPts->SetCaption(QString::number(player->Total_Points()));
    BindStatusButton();
}

void TfmRiserva::UpdateGUI() {
    UpdateIconColorsForStyle(ImageList);
    // The icon is 4 pixels smaller than the button and at least 8, so a 28-pixel button gets
    // 24-pixel icons.
    const int iconSize = qMax(8, btcmd->height() - 4);
    ImageList->SetSize(iconSize);
    btcmd->setIconSize(QSize(iconSize, iconSize));
    const bool doubleTeam = FPlayer && FPlayer->GetGame() && FPlayer->GetGame()->DoubleTeam();
    // The font is scaled by 1.3 in a double-team game and by 1.5 otherwise, then made bold again
    // below.
    ScaleFrameFont(this, true, doubleTeam ? 1.3 : 1.5);
    QFont bold = font();
    bold.setBold(true);
    setFont(bold);
    if (FPlayer && FPlayer->Team())
        SetWidgetColors(stMaglia, FPlayer->Team()->Jersey_Color(), FPlayer->Team()->Number_Color());
    // Rebinding refreshes the button's icon from the image list whose colours and size were just
    // changed.
    BindStatusButton();
    SetWidgetColors(stPlayer, GetBtnHighlightColor(), StyledColor(clWindowText));
    UpdateColors();
}

void TfmRiserva::UpdateColors() {
    SetColorAttribute(stFouls, caFoul);
    SetColorAttribute(stPts, caTotal);
}

void TfmRiserva::Activate() {
    if (OnCloseMenuPane)
        OnCloseMenuPane();
    SetWidgetColors(stPlayer, GetHighlightColor(), StyledColor(clHighlightText));
    // Only a visible, enabled button takes the focus, so that keys go to the player's command.
    if (btcmd->isVisible() && btcmd->isEnabled())
        btcmd->setFocus();
}

void TfmRiserva::Deactivate() {
    SetWidgetColors(stPlayer, GetBtnHighlightColor(), StyledColor(clWindowText));
}

// The description stretches with the row, the points keep to its right edge
// and the border covers it all.
void TfmRiserva::BoundsChanged() {
    TfrBase::BoundsChanged();
    // Guards against resizes that arrive before the constructor has made MapFrame.
    if (!MapFrame)
        return;
    MapFrame->setGeometry(rect());
    // The points box stays FPtsRightMargin from the right edge, and the name box grows or shrinks
    // to end FPlayerPtsGap before it, never going below zero width.
    stPts->SetBounds(width() - FPtsRightMargin - stPts->Width(), stPts->Top(), stPts->Width(),
                     stPts->Height());
    stPlayer->SetBounds(stPlayer->Left(), stPlayer->Top(),
                        qMax(0, stPts->Left() - FPlayerPtsGap - stPlayer->Left()),
                        stPlayer->Height());
}

void TfmRiserva::ChangeScale(int M, int D) {
    // The margins are kept in pixels, so they are scaled along with the row and the layout is
    // redone at once.
    FPtsRightMargin = ScaleValue(FPtsRightMargin, M, D);
    FPlayerPtsGap = ScaleValue(FPlayerPtsGap, M, D);
    BoundsChanged();
}

// The name box is as wide as the row leaves it: a description longer than
// that, or set in a large font, ends in "…" (the hint holds the whole of it).
void TfmRiserva::ShowDescription() {
    // A negative room, as in a very narrow box, is clamped to zero below.
    const int room = stPlayer->contentsRect().width() - 2 * stPlayer->margin();
    stPlayer->SetCaption(
        stPlayer->fontMetrics().elidedText(FShownDescription, Qt::ElideRight, qMax(0, room)));
}

bool TfmRiserva::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseMove && OnMouseOver)
        OnMouseOver(this);
    if (watched == stPlayer &&
        (event->type() == QEvent::Resize || event->type() == QEvent::FontChange))
        ShowDescription();
    return TfrBase::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------

TfmPlayerInactive::TfmPlayerInactive(QWidget* owner) : TfmBase(owner) {
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowContextHelpButtonHint | Qt::WindowCloseButtonHint);
    SetCaption(QStringLiteral("Player's situation:"));
    ReadState(QStringLiteral("fmPlayerInactive"));
}

TfmPlayerInactive::~TfmPlayerInactive() = default;

void TfmPlayerInactive::CloseFromFrame() {
    // Ends the dialog's modal run as a cancel when asked from outside.
    SetModalResult(mrCancel);
}

void TfmPlayerInactive::keyPressEvent(QKeyEvent* event) {
    // Only a plain Escape cancels; Escape with modifiers, and every other key, goes to the base
    // form.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        SetModalResult(mrCancel);
        return;
    }
    TfmBase::keyPressEvent(event);
}

void ShowPlayerInactive(TCNPlayer* player) {
    if (!player)
        return;
    // Only a court frame of type TfmPlayer can be shown; otherwise nothing opens.
    auto* frame = qobject_cast<TfmPlayer*>(player->FrameInCampo());
    if (!frame)
        return;
    QWidget* const oldParent = frame->parentWidget();
    std::unique_ptr<TfmPlayerInactive> dialog = CreateForm<TfmPlayerInactive>();
    // However the dialog ends, the frame goes back to its place, hidden,
    // before the dialog (its parent meanwhile) is freed.
    QPointer<TfmPlayer> guarded(frame);
    // Declared after the dialog, so it runs before the dialog is destroyed. The QPointer makes it
    // skip a frame that was deleted in the meantime.
    TScopeExit giveBack([&] {
        if (!guarded)
            return;
        guarded->SetVisible(false);
        guarded->SetParent(oldParent);
    });
    frame->SetParent(dialog.get());
    frame->move(0, 0);
    // The frame is made visible inside the dialog whatever its state was at its court place.
    frame->SetVisible(true);
    // The border covers the whole frame: the dialog is the frame's size.
    dialog->SetClientWidth(frame->width());
    dialog->SetClientHeight(frame->height());
    // The player's status is appended to the caption, as in "Player's situation: " followed by
    // StatusStr.
    dialog->SetCaption(dialog->Caption() + QStringLiteral(" ") + player->StatusStr());
    dialog->setProperty("HelpContext", HelpContextPlayerInactive);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        dialog->move(screen->availableGeometry().center() - dialog->rect().center());
    // Blocks until the dialog closes; the scope guard then returns the frame, hidden, to its old
    // parent.
    dialog->ShowModal();
}
