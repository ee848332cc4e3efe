/*
 * Lets the user reorder a dataset's fields and show or hide them in a check-list box, then writes
 * the order and visibility back. ShowFieldsLayoutDialog sets the dataset and the excluded names,
 * calls FillList, keeps the form inside a screen's work area and runs it modally; FillList must
 * run after FSourceDataSet is set. Up, Down and drag-and-drop swap two items with their check
 * marks, and OK calls ApplyLayout before closing. The action list's update event and row changes
 * keep Up and Down enabled only where a move is possible.
 */
#include "controls/FQVXLayoutCampiVCL.h"

#include "controls/DQVXActionResourcesVCL.h"
#include "controls/QVXActnList.h"
#include "controls/QVXCheckLst.h"
#include "controls/QVXExtCtrls.h"
#include "foundation/QVCommonMessages.h"
#include "foundation/QVLibMessages.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/IconFont.h"
#include "platform/ui/StdCtrls.h"

#include <QDropEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QToolBar>
#include <QToolButton>

namespace {

// One action of the dialog: the member it is stored in, its object name, caption and hint texts,
// and its icon name.
struct TActionRow {
    TAction* TfmQVXLayoutCampi::*Member;
    const char* Name;
    QString (*Caption)();
    QString (*Hint)();
    const char* Icon;
};

// The constructor creates one action per row; caption and hint may share a text, as for acUp.
const TActionRow ActionRows[] = {
    {&TfmQVXLayoutCampi::acUp, "acUp", &LAYOUT_MOVE_UP, &LAYOUT_MOVE_UP, "arrow-up-bold"},
    {&TfmQVXLayoutCampi::acDown, "acDown", &LAYOUT_MOVE_DOWN, &LAYOUT_MOVE_DOWN, "arrow-down-bold"},
    {&TfmQVXLayoutCampi::acOK, "acOK", &QVCommonMessages::STR_OK, &LAYOUT_CONFIRM, "check"},
    {&TfmQVXLayoutCampi::acCancel, "acCancel", &QVCommonMessages::STR_CANCEL,
     &QVCommonMessages::STR_CANCEL, "close"},
};

// Adds the action to the bar and names the tool button the bar created for it.
QToolButton* ToolButtonFor(QToolBar* bar, TAction* action, const char* name) {
    bar->addAction(action);
    auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(action));
    button->setObjectName(QString::fromLatin1(name));
    return button;
}

} // namespace

// A semicolon list; empty entries are skipped and each entry is trimmed and compared without case:
// "Id; NOTE" excludes "id" and "Note" but not "Notes".
bool IsExcludedFieldName(const QString& excludedFields, const QString& name) {
    const QStringList names = excludedFields.split(u';', Qt::SkipEmptyParts);
    for (const QString& excluded : names)
        if (excluded.trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

TfmQVXLayoutCampi::TfmQVXLayoutCampi(QWidget* owner) : TForm(owner) {
    setObjectName(QStringLiteral("fmQVXLayoutCampi"));
    SetCaption(LAYOUT_CAMPI_TITLE());
    SetClientWidth(250);
    SetClientHeight(210);
    QFont dialogFont(QStringLiteral("Segoe UI"));
    dialogFont.setPointSize(8);
    setFont(dialogFont);

    TIconFontImageList* images = TDmActionResources::GetSingletonActionImageCollection();
    ActionList = new TQVXActionList(this);
    ActionList->setObjectName(QStringLiteral("ActionList"));
    for (const TActionRow& row : ActionRows) {
        auto* action = new TAction(this);
        action->setObjectName(QString::fromLatin1(row.Name));
        ActionList->AddAction(action);
        action->SetCaption(row.Caption());
        action->SetHint(row.Hint());
        action->SetImageName(QString::fromLatin1(row.Icon));
        action->setIcon(images->Icon(QString::fromLatin1(row.Icon)));
        // Stored through a pointer-to-member, so acUp, acDown, acOK and acCancel are all set
        // before the handlers below use them.
        this->*row.Member = action;
    }
    // Swap ignores the move at the first row or with no current row.
    acUp->OnExecute = [this](TBasicAction*) { Swap(clb->currentRow(), clb->currentRow() - 1); };
    acDown->OnExecute = [this](TBasicAction*) { Swap(clb->currentRow(), clb->currentRow() + 1); };
    // The layout is written back before the result is set, so the dataset already has the new
    // order when ShowModal returns mrOk.
    acOK->OnExecute = [this](TBasicAction*) {
        ApplyLayout();
        SetModalResult(mrOk);
    };
    acCancel->OnExecute = [this](TBasicAction*) { SetModalResult(mrCancel); };
    ActionList->OnUpdate = [this](TBasicAction*, bool& handled) {
        UpdateActions();
        handled = true;
    };

    // The tool bar sits in a top-aligned panel, so the list fills what is left.
    paTop = new TQVXPanel(this);
    paTop->setObjectName(QStringLiteral("paTop"));
    paTop->SetBevelOuter(bvNone);
    paTop->SetHeight(34);
    paTop->SetAlign(alTop);
    tbButtons = new QToolBar(paTop);
    tbButtons->setObjectName(QStringLiteral("tbButtons"));
    tbButtons->setIconSize(QSize(24, 24));
    tbButtons->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // Down is added before Up, so it comes first on the bar.
    btDowm = ToolButtonFor(tbButtons, acDown, "btDowm");
    btUp = ToolButtonFor(tbButtons, acUp, "btUp");

    paBottom = new TQVXPanel(this);
    paBottom->setObjectName(QStringLiteral("paBottom"));
    paBottom->SetHeight(40);
    paBottom->SetAlign(alBottom);
    btPost = new TBitBtn(paBottom);
    btPost->setObjectName(QStringLiteral("btPost"));
    btPost->SetAction(acOK);
    btPost->SetDefault(true);
    btPost->SetBounds(58, 7, 90, 27);
    btCancel = new TBitBtn(paBottom);
    btCancel->setObjectName(QStringLiteral("btCancel"));
    btCancel->SetAction(acCancel);
    btCancel->SetCancel(true);
    // Both buttons end 6 pixels from the right of the 250-wide client: 154 + 90 = 244.
    btCancel->SetBounds(154, 7, 90, 27);

    clb = new TQVXCheckListBox(this);
    clb->setObjectName(QStringLiteral("clb"));
    clb->SetAlign(alClient);
    // Drops on the viewport are taken over by eventFilter, which is why the filter is installed on
    // it.
    clb->setDragEnabled(true);
    clb->setDragDropMode(QAbstractItemView::DragDrop);
    clb->setDefaultDropAction(Qt::CopyAction);
    clb->viewport()->setAcceptDrops(true);
    clb->viewport()->installEventFilter(this);
    // Row changes refresh Up and Down at once, without waiting for an update pass.
    connect(clb, &QListWidget::currentRowChanged, this, [this] { UpdateActions(); });
    tbButtons->setGeometry(0, 0, ClientWidth(), 34);
    OnShow = [this](TCustomForm*) { UpdateActions(); };
}

// Lists the fields in the dataset's current order, skipping excluded names, each checked when the
// field is visible; with no dataset the list stays empty.
void TfmQVXLayoutCampi::FillList() {
    clb->clear();
    if (!FSourceDataSet)
        return;
    for (TField* field : FSourceDataSet->Fields()) {
        if (IsExcludedFieldName(FExcludedFields, field->FieldName()))
            continue;
        clb->AddItem(field->FieldName());
        clb->SetChecked(clb->count() - 1, field->Visible());
    }
    UpdateActions();
}

QStringList TfmQVXLayoutCampi::ListedFields() const {
    QStringList names;
    for (int i = 0; i < clb->count(); ++i)
        names << clb->item(i)->text();
    return names;
}

// Up needs a row above and Down a row below: with 3 items, row 0 enables Down only, row 2 Up only,
// and no current row (-1) neither.
void TfmQVXLayoutCampi::UpdateActions() {
    const int row = clb->currentRow();
    const bool selected = row >= 0 && row < clb->count();
    acUp->SetEnabled(selected && row > 0);
    acDown->SetEnabled(selected && row < clb->count() - 1);
}

// Out-of-range or equal rows do nothing. Texts and check states trade places and the current row
// follows the moved item to b.
void TfmQVXLayoutCampi::Swap(int a, int b) {
    if (a < 0 || b < 0 || a >= clb->count() || b >= clb->count() || a == b)
        return;
    QListWidgetItem* first = clb->item(a);
    QListWidgetItem* second = clb->item(b);
    const QString text = first->text();
    const Qt::CheckState state = first->checkState();
    first->setText(second->text());
    first->setCheckState(second->checkState());
    second->setText(text);
    second->setCheckState(state);
    clb->setCurrentRow(b);
}

// A drop on no item (row -1) or past the end targets the last row; the dragged item is taken to be
// the current one.
void TfmQVXLayoutCampi::DropOnRow(int row) {
    const int target = row >= 0 && row < clb->count() ? row : clb->count() - 1;
    Swap(clb->currentRow(), target);
}

bool TfmQVXLayoutCampi::eventFilter(QObject* watched, QEvent* event) {
    if (watched == clb->viewport()) {
        // Returning true keeps the list's own drag handling from running; the copy action keeps
        // the source item from being removed.
        if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
            auto* drag = static_cast<QDropEvent*>(event);
            drag->setDropAction(Qt::CopyAction);
            drag->accept();
            return true;
        }
        if (event->type() == QEvent::Drop) {
            // Two items change places; Qt's own move would shift the others.
            auto* drop = static_cast<QDropEvent*>(event);
            const QModelIndex index = clb->indexAt(drop->position().toPoint());
            // Dropping on empty space passes -1, which DropOnRow turns into the last row.
            DropOnRow(index.isValid() ? index.row() : -1);
            drop->setDropAction(Qt::CopyAction);
            drop->accept();
            return true;
        }
    }
    return TForm::eventFilter(watched, event);
}

// Finds each listed name with FindField, skipping names not found, and sets the field's index to
// its list position and its visibility from its check: the third item becomes index 2. Excluded
// fields are not listed, so they are not set here.
void TfmQVXLayoutCampi::ApplyLayout() {
    if (!FSourceDataSet)
        return;
    for (int i = 0; i < clb->count(); ++i) {
        TField* field = FSourceDataSet->FindField(clb->item(i)->text());
        if (!field)
            continue;
        field->SetIndex(i);
        field->SetVisible(clb->Checked(i));
    }
}

// True only on OK, by which time ApplyLayout has run.
bool ShowFieldsLayoutDialog(TDataSet* dataSet, int left, int top, const QString& excludedFields) {
    auto form = std::make_unique<TfmQVXLayoutCampi>();
    form->FSourceDataSet = dataSet;
    form->FExcludedFields = excludedFields;
    form->FillList();
    QRect bounds(left, top, form->width(), form->height());
    // The screen under the requested corner, else the primary one.
    QScreen* screen = QGuiApplication::screenAt(QPoint(left, top));
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (screen) {
        const QRect area = screen->availableGeometry();
        // Clamps the corner so the whole form lies in the available area: in an area 1920 wide, a
        // 250-wide form asked at left 1800 moves to 1919 - 250 + 1 = 1670. When the form is wider
        // than the area, max keeps it at the area's left edge.
        bounds.moveLeft(std::clamp(bounds.left(), area.left(),
                                   std::max(area.left(), area.right() - bounds.width() + 1)));
        bounds.moveTop(std::clamp(bounds.top(), area.top(),
                                  std::max(area.top(), area.bottom() - bounds.height() + 1)));
    }
    form->move(bounds.topLeft());
    return form->ShowModal() == mrOk;
}
