/*
 * Chooses the fields of a data set, its nested data sets and its referenced classes for a document
 * template, building its whole window in code. SetUp must run before the window is shown. Each
 * showing places the window on its monitor and rebuilds the tree, and a hide that the program asks
 * for clears it again. Each tree node is a TStructNode. A plain child item stands for children not
 * yet loaded, and LoadChildren replaces it when the node is expanded. Ticks in the check list go
 * into FChoice under the current node's paths, and the right-hand list shows FChoice's chosen
 * fields.
 */
#include "ui/reports/FStructureEditorVCL.h"

#include "controls/DQVXActionResourcesVCL.h"
#include "controls/QVXButtons.h"
#include "controls/QVXExtCtrls.h"
#include "foundation/QVDB.h"
#include "foundation/QVFields.h"
#include "foundation/QVLibMessages.h"
#include "foundation/QVMultiLanguage.h"
#include "foundation/QVWin32.h"
#include "foundation/QVXMessage.h"
#include "model/QVInstantPersistence.h"
#include "model/QVInstantPresentation.h"
#include "platform/db/DB.h"
#include "platform/gui/Hourglass.h"
#include "platform/os/FileOps.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/IconFont.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"
#include "ui/app/CNFormActions.h"
#include "ui/app/CNFormUtils.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QResizeEvent>
#include <QScopedValueRollback>
#include <QScreen>
#include <QToolBar>
#include <QTreeWidgetItem>
#include <QVBoxLayout>

#include <vector>

namespace FStructureEditorVCLMessages {
// Each key becomes a function that asks for its translation in the FStructureEditorVCL section,
// passing along the table's Italian and English texts.
#define CN_DEFINE_MESSAGE(Key, Italian, English)                                                   \
    QString Key() {                                                                                \
        return GetTranslatedMessage(QStringLiteral("FStructureEditorVCL"), QStringLiteral(#Key),   \
                                    QStringLiteral(Italian), QStringLiteral(English));             \
    }
// One function per row of the header's table, with the names the action rows and the constructor
// call.
FSTRUCTUREEDITORVCL_TABLE(CN_DEFINE_MESSAGE)
#undef CN_DEFINE_MESSAGE
} // namespace FStructureEditorVCLMessages

using namespace FStructureEditorVCLMessages;

// ---------------------------------------------------------------------------
// Tree nodes

class TStructNode : public QTreeWidgetItem {
public:
    // Placeholder children keep QTreeWidgetItem's default type, so Node() can tell them from real
    // nodes by this type alone.
    static constexpr int NodeType = QTreeWidgetItem::UserType + 1;

    // The kind is fixed here; Name, DataSet, Field and Owned are filled in by AddNode and
    // LoadChildren.
    TStructNode(TStructNodeKind kind, const QString& text) : QTreeWidgetItem(NodeType), Kind(kind) {
        setText(0, text);
    }

    // Decides what NodeDataSet reads: NestedField nodes go through Field, and every other kind
    // uses DataSet.
    TStructNodeKind Kind;
    // The name the node gives alias paths (the master's class, a nested field's name).
    QString Name;
    // The data set held (the master, a detail, a reference's selector) ...
    QPointer<TDataSet> DataSet;
    // ... or the nested data-set field.
    QPointer<TDataSetField> Field;
    // The selector the editor made for the node: it goes with the node.
    std::unique_ptr<TDataSet> Owned;
};

namespace {

// One row per action: the form member that receives it, its object name, the functions giving its
// caption and hint, and its icon name.
struct TActionRow {
    TAction* TfmStructEditor::*Field;
    const char* Name;
    QString (*Caption)();
    QString (*Hint)();
    const char* Icon;
};

// The constructor makes one action per row, in this order. A new action needs both a member in the
// class and a row here.
const TActionRow ActionRows[] = {
    {&TfmStructEditor::acCreateTemplate, "acCreateTemplate", &CREATE_TEMPLATE,
     &CREATE_TEMPLATE_HINT, "check"},
    {&TfmStructEditor::acUpdateTemplate, "acUpdateTemplate", &UPDATE_TEMPLATE,
     &UPDATE_TEMPLATE_HINT, "check"},
    {&TfmStructEditor::acWindowClose, "acWindowClose", &WINDOW_CLOSE, &WINDOW_CLOSE_HINT, "close"},
    {&TfmStructEditor::acCheckAll, "acCheckAll", &CHECK_ALL, &CHECK_ALL_HINT,
     "checkbox-marked-outline"},
    {&TfmStructEditor::acUncheckAll, "acUncheckAll", &UNCHECK_ALL, &UNCHECK_ALL_HINT, "cancel"},
};

// Minimum pane size a splitter allows, splitter thickness, and title strip height, all in pixels.
constexpr int SplitterMinSize = 200;
constexpr int SplitterWidth = 4;
constexpr int PaneTitleHeight = 24;

// A pane of the window: a panel aligned on its side with its title on top.
TPanel* MakePane(QWidget* parent, const char* name, TAlign align, int left, int width,
                 const QString& title) {
    // The caller puts an alClient control in the pane, and it fills what the title strip leaves.
    auto* pane = new TPanel(parent);
    pane->setObjectName(QLatin1String(name));
    pane->SetBevelOuter(bvNone);
    pane->SetCaption(title);
    // Placed before taking its side: aligned controls are ordered by where they stand.
    pane->SetBounds(left, 0, width, parent->height());
    pane->SetAlign(align);
    auto* titleBox = new TQVXTitle(pane);
    titleBox->setObjectName(QLatin1String(name) + QStringLiteral("Title"));
    titleBox->SetCaption(title);
    titleBox->SetAlign(alTop);
    titleBox->SetBounds(0, 0, width, PaneTitleHeight);
    return pane;
}

// left only sets the splitter's starting order among the aligned controls.
TSplitter* MakeSplitter(QWidget* parent, const char* name, int left) {
    auto* splitter = new TSplitter(parent);
    splitter->setObjectName(QLatin1String(name));
    // Placed after taking its side: a splitter keeps its size across the side.
    splitter->SetAlign(alLeft);
    splitter->SetBounds(left, 0, SplitterWidth, parent->height());
    splitter->SetMinSize(SplitterMinSize);
    return splitter;
}

TMenuItem* MakeMenu(TMainMenu* menu, QObject* owner, const char* name, const QString& caption,
                    std::initializer_list<TAction*> actions) {
    auto* top = new TMenuItem(owner);
    top->setObjectName(QLatin1String(name));
    top->SetCaption(caption);
    for (TAction* action : actions) {
        auto* item = new TMenuItem(owner);
        // The item's name swaps the action's two-letter prefix, so "acCheckAll" gives
        // "miCheckAll".
        item->setObjectName(QStringLiteral("mi") + action->objectName().mid(2));
        item->SetAction(action);
        top->Add(item);
    }
    menu->Add(top);
    return top;
}

} // namespace

// Reference nodes call this once per reference, so the tree reaches deeper classes through its own
// nodes rather than through one selector.
std::unique_ptr<TDataSet> CreateEmptyStructure(const QString& className,
                                               const QString& contentDescription) {
    auto selector = std::make_unique<TQVInstantSelector>();
    // The program registers no data dictionary, and the structure needs none.
    selector->SetGetDictionaryAttributes(false);
    selector->SetFieldOptions(foThorough | foRecurseNesting);
    // The selector's own reference depth is capped at 1 and its detail fields are not all
    // included.
    selector->IncludeFieldOptions()->SetReferenceStopLevel(1);
    selector->IncludeFieldOptions()->SetAllDetailFields(false);
    // Reference nodes pass their field name here; an empty description leaves the selector's
    // default in place.
    if (!contentDescription.isEmpty())
        selector->SetContentDescription(contentDescription);
    selector->SetObjectClassName(className);
    // Returned open, so its Fields() are ready for the tree and the check list.
    selector->Open();
    return selector;
}

// ---------------------------------------------------------------------------
// TfmStructEditor

TfmStructEditor::TfmStructEditor(QWidget* owner) : TForm(owner) {
    setObjectName(QStringLiteral("fmStructEditor"));
    SetCaption(STRUCT_EDITOR_CAPTION());
    // Only a starting size; PlaceOnMonitor sizes the window again on every show.
    resize(900, 600);

    // The library's pictures at 20 pixels, in the colours of the shared action
    // module's (which the theme's colour rule sets for every list).
    const TIconFontImageList* library = TDmActionResources::GetSingletonActionImageCollection();
    // Own list at 20 pixels, with colours copied from the shared collection so its icons match the
    // rest of the program.
    Images = new TIconFontImageList(this, 20);
    Images->setObjectName(QStringLiteral("Images"));
    Images->SetFontColor(library->FontColor());
    Images->SetMaskColor(library->MaskColor());
    Images->AddNames(StructEditorIcons());
    ActionList = new TActionList(this);
    ActionList->setObjectName(QStringLiteral("ActionList"));
    for (const TActionRow& row : ActionRows) {
        TAction* action = CreateFormAction(this, ActionList, row.Name, nullptr, nullptr, nullptr,
                                           scNone, 0, nullptr);
        action->SetCaption(row.Caption());
        action->SetHint(row.Hint());
        action->SetImageName(QLatin1String(row.Icon));
        action->setIcon(Images->Icon(QLatin1String(row.Icon)));
        // Stores the new action in the member the row points to, e.g. acCheckAll, before the
        // handlers below use it.
        this->*row.Field = action;
    }
    acCreateTemplate->OnExecute = [this](TBasicAction*) { CreateTemplate(); };
    // Updating an existing template needs no check beyond its being enabled; it just closes with
    // OK.
    acUpdateTemplate->OnExecute = [this](TBasicAction*) { SetModalResult(mrOk); };
    // Re-evaluated whenever actions update, so the Update button follows the template file
    // appearing or vanishing.
    acUpdateTemplate->OnUpdate = [this](TBasicAction*) { UpdateActions(); };
    acWindowClose->OnExecute = [this](TBasicAction*) { SetModalResult(mrCancel); };
    acCheckAll->OnExecute = [this](TBasicAction*) { CheckAll(true); };
    acUncheckAll->OnExecute = [this](TBasicAction*) { CheckAll(false); };

    MainMenu = new TMainMenu(this);
    MainMenu->setObjectName(QStringLiteral("MainMenu"));
    miTemplate = MakeMenu(MainMenu, this, "miTemplate", MENU_TEMPLATE(),
                          {acCreateTemplate, acUpdateTemplate, acWindowClose});
    miAvailableFields = MakeMenu(MainMenu, this, "miAvailableFields", MENU_AVAILABLE_FIELDS(),
                                 {acCheckAll, acUncheckAll});

    ToolBar = new QToolBar(this);
    ToolBar->setObjectName(QStringLiteral("ToolBar"));
    ToolBar->setIconSize(QSize(20, 20));
    ToolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    ToolBar->addActions({acCreateTemplate, acUpdateTemplate});
    ToolBar->addSeparator();
    ToolBar->addActions({acCheckAll, acUncheckAll});
    ToolBar->addSeparator();
    ToolBar->addAction(acWindowClose);

    paClient = new TPanel(this);
    paClient->setObjectName(QStringLiteral("paClient"));
    paClient->SetBevelOuter(bvNone);
    // Gives the panel a real height before the panes are made, because MakePane and MakeSplitter
    // size their controls to it.
    paClient->resize(width(), 480);
    // Positions run left to right; with pane = 250: left pane at 0, Splitter1 at 250, fields pane
    // at 254, Splitter2 at 508, right pane at 512.
    const int pane = StructPaneWidth(width());
    paLeft = MakePane(paClient, "paLeft", alLeft, 0, pane, PANEL_DATA_STRUCTURE());
    tv = new TTreeView(paLeft);
    tv->setObjectName(QStringLiteral("tv"));
    tv->SetAlign(alClient);
    tv->setHeaderHidden(true);
    tv->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tv->setMouseTracking(true); // hot tracking
    tv->setIconSize(QSize(20, 20));
    Splitter1 = MakeSplitter(paClient, "Splitter1", pane);
    paFields = MakePane(paClient, "paFields", alLeft, pane + SplitterWidth, pane,
                        PANEL_AVAILABLE_FIELDS());
    lbFields = new TCheckListBox(paFields);
    lbFields->setObjectName(QStringLiteral("lbFields"));
    lbFields->SetAlign(alClient);
    Splitter2 = MakeSplitter(paClient, "Splitter2", 2 * (pane + SplitterWidth));
    paRight = MakePane(paClient, "paRight", alClient, 2 * (pane + SplitterWidth) + SplitterWidth,
                       pane, PANEL_PRINT_FIELDS());
    lbUserFields = new TListBox(paRight);
    lbUserFields->setObjectName(QStringLiteral("lbUserFields"));
    lbUserFields->SetAlign(alClient);

    paButtons = new TPanel(this);
    paButtons->setObjectName(QStringLiteral("paButtons"));
    paButtons->SetBevelOuter(bvNone);
    auto* buttons = new QHBoxLayout(paButtons);
    buttons->setContentsMargins(8, 6, 8, 6);
    buttons->addStretch(1);
    btCreateTemplate = AddDialogButton(paButtons, buttons, "btCreateTemplate", acCreateTemplate);
    btUpdateTemplate = AddDialogButton(paButtons, buttons, "btUpdateTemplate", acUpdateTemplate);
    btCancel = AddDialogButton(paButtons, buttons, "btCancel", acWindowClose);
    // Makes this the dialog's cancel button, so escaping the dialog runs acWindowClose.
    btCancel->SetCancel(true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setMenuBar(MainMenu);
    layout->addWidget(ToolBar);
    layout->addWidget(paClient, 1);
    layout->addWidget(paButtons);

    // After LoadChildren the first child is a real node, so later expansions, including
    // LoadChildren's own setExpanded, do not reload.
    QObject::connect(tv, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) {
        // A node whose first child is the placeholder loads its children now.
        if (item->childCount() > 0 && !Node(item->child(0)))
            LoadChildren(item);
    });
    QObject::connect(tv, &QTreeWidget::currentItemChanged, this,
                     [this](QTreeWidgetItem* current) { SelectNode(current); });
    // itemChanged also fires for programmatic changes; FieldBoxChanged ignores them while
    // FFillingFields is set.
    QObject::connect(lbFields, &QListWidget::itemChanged, this,
                     [this](QListWidgetItem* item) { FieldBoxChanged(lbFields->row(item)); });

    OnShow = [this](TCustomForm*) { FormShow(); };
}

// Frees the nodes, and the selectors they own, while the form's members still exist.
TfmStructEditor::~TfmStructEditor() {
    ClearTree();
}

void TfmStructEditor::SetUp(TDataSet* source, bool useSourceData, const QString& templateFileName,
                            const QList<TDataSet*>& details, const QStringList& chosen) {
    // Old nodes may point at the old master or its owned copy, so they go before FOwnMaster is
    // reset.
    ClearTree();
    FUseSourceData = useSourceData;
    FTemplateFileName = templateFileName;
    FOwnMaster.reset();
    auto* framework = qobject_cast<TInstantCustomExposer*>(source);
    // Only an exposer gets an empty copy of its class; any other data set is shown itself,
    // whatever useSourceData says.
    if (framework && !useSourceData) {
        FOwnMaster = CreateEmptyStructure(framework->ObjectClassName());
        FMaster = FOwnMaster.get();
    } else {
        FMaster = source;
    }
    FDetails.clear();
    for (TDataSet* detail : details)
        FDetails.append(detail);
    // Starts the choice from the caller's list; SelectNode ticks the boxes from it.
    FChoice = TStructFieldChoice(chosen);
    ShowUserFields();
    UpdateActions();
}

void TfmStructEditor::FormShow() {
    // The window is placed before the tree is built, and both happen on every show.
    PlaceOnMonitor();
    BuildTree();
}

void TfmStructEditor::PlaceOnMonitor() {
    // Brings a minimised window back first so that it can be moved and resized.
    if (windowState() & Qt::WindowMinimized)
        setWindowState(windowState() & ~Qt::WindowMinimized);
    QScreen* monitor = screen();
    if (!monitor)
        return;
    double dpiFactor = 1, widthFactor = 1, ratio = 1;
    GetMonitorScale(this, dpiFactor, widthFactor, ratio);
    // The bounds are the window's with its frame, as the window manager draws it.
    const QRect bounds = StructEditorBounds(monitor->availableGeometry(), dpiFactor);
    // The window's extra size from its frame. With bounds of 1200x800 and a frame adding 16x39,
    // the client becomes 1184x761.
    const QSize frame = frameGeometry().size() - size();
    move(bounds.topLeft());
    resize(bounds.size() - frame);
}

void TfmStructEditor::resizeEvent(QResizeEvent* event) {
    TForm::resizeEvent(event);
    // Left and middle panes share the width equally; the right pane is alClient and takes what
    // remains.
    const int pane = StructPaneWidth(width());
    paLeft->SetWidth(pane);
    paFields->SetWidth(pane);
}

void TfmStructEditor::hideEvent(QHideEvent* event) {
    // Spontaneous hides come from the window system, such as minimising. Only hides the program
    // asks for, such as closing, clear the tree.
    TForm::hideEvent(event);
    // Closing empties the tree (a minimised window keeps it).
    if (!event->spontaneous())
        ClearTree();
}

void TfmStructEditor::ClearTree() {
    // Keeps FieldBoxChanged from recording anything while the list is emptied; the flag is
    // restored on return.
    const QScopedValueRollback filling(FFillingFields, true);
    lbFields->clear();
    // The nodes free the selectors made for them.
    tv->clear();
}

TStructNode* TfmStructEditor::Node(QTreeWidgetItem* item) {
    // Null for null items and for placeholders.
    return item && item->type() == TStructNode::NodeType ? static_cast<TStructNode*>(item)
                                                         : nullptr;
}

TDataSet* TfmStructEditor::NodeDataSet(QTreeWidgetItem* item) {
    const TStructNode* node = Node(item);
    if (!node)
        return nullptr;
    // A nested node's data set comes through its field; null once the field is gone.
    if (node->Kind == TStructNodeKind::NestedField)
        return node->Field ? node->Field->NestedDataSet() : nullptr;
    return node->DataSet;
}

TStructNode* TfmStructEditor::AddNode(QTreeWidgetItem* parent, TStructNodeKind kind,
                                      const QString& text, TDataSet* dataSet, const QString& name,
                                      bool withPlaceholder) {
    auto* node = new TStructNode(kind, text);
    node->Name = name;
    node->DataSet = dataSet;
    // The icon depends on the node's kind and on whether its data set is a selector.
    node->setIcon(
        0, Images->Icon(StructNodeIcon(kind, qobject_cast<TInstantSelector*>(dataSet) != nullptr)));
    // The placeholder gives the node an expand arrow without loading its children yet.
    if (withPlaceholder)
        new QTreeWidgetItem(node, QStringList{PlaceholderText()});
    if (parent)
        parent->addChild(node);
    else
        tv->addTopLevelItem(node);
    return node;
}

void TfmStructEditor::BuildTree() {
    // Nothing is built without a master, which leaves the tree empty.
    ClearTree();
    if (!FMaster)
        return;
    const QString className = GetDataSetClassName(FMaster);
    QTreeWidgetItem* root =
        AddNode(nullptr, TStructNodeKind::Master, className, FMaster, className, false);
    LoadChildren(root);
    // Details that were deleted meanwhile are null and skipped; the rest load when expanded.
    for (const QPointer<TDataSet>& detail : FDetails)
        if (detail)
            AddNode(nullptr, TStructNodeKind::Detail, GetDataSetClassName(detail), detail, {},
                    true);
}

void TfmStructEditor::LoadChildren(QTreeWidgetItem* item) {
    // A placeholder passed in is ignored.
    if (!Node(item))
        return;
    const THourglass hourglass;
    // Removes the placeholder, or children from an earlier load, before adding the new ones.
    qDeleteAll(item->takeChildren());
    TDataSet* dataSet = NodeDataSet(item);
    // A node without a data set ends up with no children at all.
    if (!dataSet)
        return;
    if (!dataSet->Active())
        dataSet->Open();
    const QString text = item->text(0);
    const std::vector<TField*> fields(dataSet->Fields().begin(), dataSet->Fields().end());
    for (TField* field : fields) {
        // Nested nodes have no data set of their own; NodeDataSet reaches it through Field.
        if (auto* nested = qobject_cast<TDataSetField*>(field)) {
            TStructNode* child = AddNode(item, TStructNodeKind::NestedField,
                                         StructChildText(text, field->FieldName()), nullptr,
                                         field->FieldName(), true);
            child->Field = nested;
        } else if (IsReferenceField(field)) {
            // The referenced class comes from the field's key fields; the new selector belongs to
            // the node and is freed with it.
            std::unique_ptr<TDataSet> selector = CreateEmptyStructure(
                ResolveInstantClassName(field->KeyFields()), field->FieldName());
            TStructNode* child =
                AddNode(item, TStructNodeKind::Reference,
                        StructChildText(text, StructReferenceName(field->FieldName())),
                        selector.get(), {}, true);
            child->Owned = std::move(selector);
        }
    }
    item->setExpanded(true);
    // Making it current fires currentItemChanged, which fills the check list through SelectNode.
    tv->setCurrentItem(item);
}

void TfmStructEditor::SelectNode(QTreeWidgetItem* item) {
    // SetChecked below fires itemChanged; the flag keeps those calls from changing FChoice.
    const QScopedValueRollback filling(FFillingFields, true);
    lbFields->clear();
    TDataSet* dataSet = NodeDataSet(item);
    if (!dataSet)
        return;
    if (!dataSet->Active())
        dataSet->Open();
    for (TField* field : dataSet->Fields()) {
        const QString name = field->FieldName();
        // Fields that StructListsField rejects get no box and can't be chosen from this list.
        if (!StructListsField(name))
            continue;
        lbFields->AddItem(name);
        lbFields->SetChecked(lbFields->Count() - 1, FChoice.IsChosen(FieldPath(item, name)));
    }
}

QString TfmStructEditor::AliasPath(QTreeWidgetItem* item) const {
    QList<TStructNodeStep> upward;
    // Walks from the node up to the root, so the list is innermost first; placeholders are
    // skipped.
    for (QTreeWidgetItem* it = item; it; it = it->parent())
        if (const TStructNode* node = Node(it))
            upward.append({node->Kind, node->Name});
    return StructAliasPath(upward);
}

QString TfmStructEditor::FieldPath(QTreeWidgetItem* item, const QString& fieldName) const {
    // Unlike the alias path, this builds on the node's displayed text.
    return StructFieldPath(item ? item->text(0) : QString(), fieldName);
}

void TfmStructEditor::FieldBoxChanged(int index) {
    // Negative indexes and changes made while filling the list are ignored.
    if (FFillingFields || index < 0)
        return;
    QTreeWidgetItem* current = tv->currentItem();
    if (!Node(current))
        return;
    // The tick is stored under both the node's alias path and the field's path, then the
    // right-hand list is redrawn.
    FChoice.SetTicked(AliasPath(current), FieldPath(current, lbFields->item(index)->text()),
                      lbFields->Checked(index));
    ShowUserFields();
}

void TfmStructEditor::SetFieldChecked(int index, bool checked) {
    if (index < 0 || index >= lbFields->Count())
        return;
    // A box already in the asked state would not fire itemChanged, so the choice is recorded
    // directly; otherwise the change goes through itemChanged.
    if (lbFields->Checked(index) == checked)
        FieldBoxChanged(index);
    else
        lbFields->SetChecked(index, checked);
}

// Covers only the fields of the current node that the list shows.
void TfmStructEditor::CheckAll(bool checked) {
    for (int i = 0; i < lbFields->Count(); ++i)
        SetFieldChecked(i, checked);
}

void TfmStructEditor::ShowUserFields() {
    lbUserFields->SetItems(FChoice.Chosen());
}

void TfmStructEditor::UpdateActions() {
    // Enabled only when the name is an existing regular file; an empty name disables it.
    acUpdateTemplate->SetEnabled(QFileInfo(FTemplateFileName).isFile());
}

void TfmStructEditor::CreateTemplate() {
    // A new file needs no confirmation; an existing one is overwritten only after the user says
    // yes.
    if (QFileInfo::exists(FTemplateFileName)) {
        if (ShowMessageDlg(Format(CONFIRM_OVERWRITE(), {FTemplateFileName}), mtWarning, mbYesNo) !=
            mrYes)
            return;
        // The old template stays until the new one is stored over it; what
        // will not let it be replaced is said now, not after the fields were
        // generated.
        CheckReplaceableFile(FTemplateFileName);
    }
    // Closes with the same result as Update; the caller then reads UserFields.
    SetModalResult(mrOk);
}

// ---------------------------------------------------------------------------

bool SelectTemplateFields(TDataSet* source, bool useSourceData, const QString& templateFileName,
                          const QList<TDataSet*>& details, QStringList& fields) {
    const auto form = CreateForm<TfmStructEditor>();
    form->SetUp(source, useSourceData, templateFileName, details, fields);
    // Cancel or close leaves the caller's fields untouched.
    if (form->ShowModal() != mrOk)
        return false;
    fields = form->UserFields();
    return true;
}
