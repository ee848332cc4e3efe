/*
 * Extends the action framework with program actions. TQVAction folds a description into its hint
 * and tool tip and logs each Execute. Data-set and client-data-set actions call an optional
 * BeforeExecute hook before the base execution; the insert action can append instead, and the
 * search action either locates with stored keys or asks a search form for them. Client-data-set
 * actions work on the source's own data set or on every client data set that is a direct child of
 * the source's parent, and enable only when such a set has pending changes and a file name.
 */
#include "controls/QVXActnList.h"

#include "controls/FQVXRicercaVCL.h"
#include "foundation/QVDbLib.h"
#include "foundation/QVLibMessages.h"
#include "foundation/QVXMessage.h"
#include "foundation/Velmar.CodeSite.h"
#include "platform/ui/Forms.h"

#include <QFileInfo>

// ---------------------------------------------------------------------------
// TQVAction

TQVActionAccessControlOptions::TQVActionAccessControlOptions(QObject* owner) : QObject(owner) {}

// Copies only the two manage flags; ownership of the options object stays with each action.
void TQVActionAccessControlOptions::Assign(const TQVActionAccessControlOptions& source) {
    FManageVisible = source.FManageVisible;
    FManageEnabled = source.FManageEnabled;
}

TQVAction::TQVAction(QObject* owner)
    : TAction(owner), FAccessControlOptions(new TQVActionAccessControlOptions(this)) {}

void TQVAction::SetDescription(const QString& value) {
    FDescription = value;
    RefreshTip();
}

// A stored hint wins; otherwise caption and description are joined by a space, e.g. caption "Save"
// and description "record" give "Save record"; with no description the caption alone.
QString TQVAction::Hint() const {
    const QString stored = TAction::Hint();
    if (!stored.isEmpty())
        return stored;
    if (!FDescription.isEmpty())
        return Caption() + QLatin1Char(' ') + FDescription;
    return Caption();
}

void TQVAction::SetHint(const QString& value) {
    TAction::SetHint(value);
    RefreshTip();
}

// The tool tip shows the hint the rule gives.
void TQVAction::RefreshTip() {
    // An explicit hint leaves the tool tip alone; so clearing the hint through SetHint brings back
    // the derived text.
    if (TAction::Hint().isEmpty())
        setToolTip(Hint());
}

void TQVAction::SetAccessControlOptions(const TQVActionAccessControlOptions& value) {
    FAccessControlOptions->Assign(value);
}

bool TQVAction::Execute() {
    LogEnterMethod(this, "Execute");
    const bool result = TAction::Execute();
    LogExitMethod(this, "Execute");
    return result;
}

#define CN_QV_ACTION_BODY(Name)                                                                    \
    Name::Name(QObject* owner) : TQVAction(owner) {}
CN_QV_ACTION_BODY(TQVCreate)
CN_QV_ACTION_BODY(TQVDelete)
CN_QV_ACTION_BODY(TQVSearch)
CN_QV_ACTION_BODY(TQVStore)
CN_QV_ACTION_BODY(TQVModalResultOK)
CN_QV_ACTION_BODY(TQVModalResultCancel)
#undef CN_QV_ACTION_BODY

TQVXActionList::TQVXActionList(QObject* owner) : TActionList(owner) {}

// ---------------------------------------------------------------------------
// Data-set actions

#define CN_QV_DATASET_BODY(Name, Base)                                                             \
    Name::Name(QObject* owner) : Base(owner) {}
// This first group adds only constructors; the second group below also runs the BeforeExecute hook
// before the base execution.
CN_QV_DATASET_BODY(TQVDataSetFirst, TDataSetFirst)
CN_QV_DATASET_BODY(TQVDataSetPrior, TDataSetPrior)
CN_QV_DATASET_BODY(TQVDataSetNext, TDataSetNext)
CN_QV_DATASET_BODY(TQVDataSetLast, TDataSetLast)
CN_QV_DATASET_BODY(TQVDataSetRefresh, TDataSetRefresh)
#undef CN_QV_DATASET_BODY

#define CN_QV_DATASET_BODY(Name, Base)                                                             \
    Name::Name(QObject* owner) : Base(owner) {}                                                    \
    void Name::ExecuteTarget(TDataSource* target) {                                                \
        if (BeforeExecute)                                                                         \
            BeforeExecute(this, target);                                                           \
        Base::ExecuteTarget(target);                                                               \
    }
CN_QV_DATASET_BODY(TQVDataSetDelete, TDataSetDelete)
CN_QV_DATASET_BODY(TQVDataSetEdit, TDataSetEdit)
CN_QV_DATASET_BODY(TQVDataSetPost, TDataSetPost)
CN_QV_DATASET_BODY(TQVDataSetCancel, TDataSetCancel)
#undef CN_QV_DATASET_BODY

TQVDataSetInsert::TQVDataSetInsert(QObject* owner) : TDataSetInsert(owner) {}

void TQVDataSetInsert::ExecuteTarget(TDataSource* target) {
    if (BeforeExecute)
        BeforeExecute(this, target);
    // The hook runs in both cases; FAppendRecord makes the data set append at the end instead of
    // the base insert.
    if (FAppendRecord)
        GetDataSet(target)->Append();
    else
        TDataSetInsert::ExecuteTarget(target);
}

// ---------------------------------------------------------------------------
// Search

TQVDataSetSearch::TQVDataSetSearch(QObject* owner) : TDataSetAction(owner) {}

void TQVDataSetSearch::UpdateTarget(TDataSource* target) {
    const TDataSet* dataSet = GetDataSet(target);
    // Searching is offered only on an active data set that is browsing, not while editing or
    // inserting.
    SetEnabled(dataSet->Active() && dataSet->State() == dsBrowse);
}

void TQVDataSetSearch::ExecuteTarget(TDataSource* target) {
    TDataSet* dataSet = GetDataSet(target);
    // Without the dialog the stored keys are used and a miss only leaves FFound false, with no
    // error.
    if (!FShowParamDialog) {
        FFound = dataSet->Locate(FKeyFields, FKeyValues, FOptions);
        return;
    }
    const auto form = CreateForm<TfmRicerca>();
    form->DataSet = dataSet;
    form->QVDataSetSearch = this;
    // A cancelled dialog returns with the stored keys and FFound as they were; accepted values are
    // kept for later runs without the dialog.
    if (form->ShowModal() != mrOk)
        return;
    FKeyFields = form->SearchField;
    FKeyValues = Variant(form->SearchValue);
    FOptions = form->SearchOptions;
    FFound = dataSet->Locate(FKeyFields, FKeyValues, FOptions);
    // Unlike the no-dialog path, a miss after the dialog raises a database error.
    if (!FFound)
        RaiseDatabaseError(ERR_RICERCA_FALLITA());
}

// ---------------------------------------------------------------------------
// Client-data-set actions

TQVClientDataSetAction::TQVClientDataSetAction(QObject* owner) : TDataSetAction(owner) {}

TClientDataSet* TQVClientDataSetAction::GetClientDataSet(TDataSource* target) const {
    // Null when the source's data set is not a client data set; HandlesTarget relies on this to
    // refuse such sources.
    return qobject_cast<TClientDataSet*>(GetDataSet(target));
}

bool TQVClientDataSetAction::HandlesTarget(TDataSource* target) const {
    return TDataSetAction::HandlesTarget(target) && GetClientDataSet(target);
}

void TQVClientDataSetAction::ExecuteTarget(TDataSource* target) {
    if (BeforeExecute)
        BeforeExecute(this, target);
    TDataSetAction::ExecuteTarget(target);
}

std::vector<TClientDataSet*> TQVClientDataSetAction::Targets(TDataSource* target) const {
    QObject* owner = target->parent();
    // With FAllDataSets off, or a source without a parent, the single entry may be null if the set
    // is not a client data set.
    if (!FAllDataSets || !owner)
        return {GetClientDataSet(target)};
    std::vector<TClientDataSet*> result;
    // Only direct children of the parent are collected, so the result can be empty.
    for (TClientDataSet* dataSet :
         owner->findChildren<TClientDataSet*>(QString(), Qt::FindDirectChildrenOnly))
        result.push_back(dataSet);
    return result;
}

bool TQVClientDataSetAction::HasPendingChanges(const TClientDataSet* dataSet) {
    // A provider name would count as well; this program has no providers.
    return dataSet->State() == dsBrowse && dataSet->ChangeCount() > 0 &&
           !dataSet->FileName().isEmpty();
}

TQVClientDataSetApplyUpdates::TQVClientDataSetApplyUpdates(QObject* owner)
    : TQVClientDataSetAction(owner) {}

void TQVClientDataSetApplyUpdates::UpdateTarget(TDataSource* target) {
    bool pending = false;
    // Enabled as soon as any target has pending changes.
    for (const TClientDataSet* dataSet : Targets(target))
        pending = pending || HasPendingChanges(dataSet);
    SetEnabled(pending);
}

void TQVClientDataSetApplyUpdates::ExecuteTarget(TDataSource* target) {
    // No error is tolerated: a failed store raises and keeps its change log.
    for (TClientDataSet* dataSet : Targets(target))
        if (HasPendingChanges(dataSet) && dataSet->ApplyUpdates(0) > 0)
            RaiseDatabaseError(
                QStringLiteral("Cannot apply the updates of \"%1\"").arg(dataSet->FileName()));
}

TQVClientDataSetCancelUpdates::TQVClientDataSetCancelUpdates(QObject* owner)
    : TQVClientDataSetAction(owner) {}

void TQVClientDataSetCancelUpdates::UpdateTarget(TDataSource* target) {
    bool pending = false;
    for (const TClientDataSet* dataSet : Targets(target))
        pending = pending || HasPendingChanges(dataSet);
    SetEnabled(pending);
}

void TQVClientDataSetCancelUpdates::ExecuteTarget(TDataSource* target) {
    // Only Yes goes on; No and Cancel both leave every change log as it is.
    if (ShowMessageDlg(WARNING_CANCEL_UPDATES(), mtConfirmation, mbYesNoCancel) != mrYes)
        return;
    for (TClientDataSet* dataSet : Targets(target))
        if (HasPendingChanges(dataSet))
            dataSet->CancelUpdates();
}

TDataPacketFormat SaveToFileFormat(const QString& fileName) {
    // By the extension alone: a folder named "xmldata" says nothing of the file.
    return QFileInfo(fileName).suffix().compare(QLatin1String("xml"), Qt::CaseInsensitive) == 0
               ? dfXMLUTF8
               : dfBinary;
}

TQVClientDataSetSaveToFile::TQVClientDataSetSaveToFile(QObject* owner)
    : TQVClientDataSetAction(owner) {}

void TQVClientDataSetSaveToFile::UpdateTarget(TDataSource* target) {
    const TClientDataSet* dataSet = GetClientDataSet(target);
    // The same test as HasPendingChanges, but only on the source's own data set, whatever
    // FAllDataSets says.
    SetEnabled(dataSet->State() == dsBrowse && dataSet->ChangeCount() > 0 &&
               !dataSet->FileName().isEmpty());
}

void TQVClientDataSetSaveToFile::ExecuteTarget(TDataSource* target) {
    // Runs the BeforeExecute hook before the file name is checked and the data set is saved.
    TQVClientDataSetAction::ExecuteTarget(target);
    TClientDataSet* dataSet = GetClientDataSet(target);
    const QString fileName = dataSet->FileName();
    if (fileName.isEmpty())
        RaiseDatabaseError(ERR_SAVETOFILE_CDS());
    dataSet->SaveToFile(fileName, SaveToFileFormat(fileName));
}
