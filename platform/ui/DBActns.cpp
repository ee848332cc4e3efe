/*
 * Implements the data-set actions: each action finds its target data source (its own DataSource,
 * else the one the focused widget publishes) and hands it to ExecuteTarget or UpdateTarget only
 * when that source has a data set. ExecuteDefault and UpdateDefault return false when there is no
 * usable target, and UpdateDefault also disables the action then. A macro generates each concrete
 * action's constructor and both overrides from one execute expression and one enabled expression,
 * both evaluated on the target's data set.
 */
#include "platform/ui/DBActns.h"

#include <QApplication>
#include <QMetaProperty>
#include <QWidget>

// Reads the property through Qt's meta-object system, so any QObject class that declares a
// DataSource property qualifies without a common base class; a property holding an object that is
// not a TDataSource yields null from qobject_cast.
TDataSource* PublishedDataSource(const QObject* object) {
    if (!object)
        return nullptr;
    const QMetaObject* meta = object->metaObject();
    const int index = meta->indexOfProperty("DataSource");
    if (index < 0)
        return nullptr;
    const QVariant value = meta->property(index).read(object);
    return qobject_cast<TDataSource*>(value.value<QObject*>());
}

TDataSetAction::TDataSetAction(QObject* owner) : TAction(owner) {}

TDataSource* TDataSetAction::Target() const {
    // The action's own data source wins, and the focus is consulted only when none is set, so a
    // bound action ignores which control has the focus.
    if (FDataSource)
        return FDataSource;
    return PublishedDataSource(QApplication::focusWidget());
}

bool TDataSetAction::HandlesTarget(TDataSource* target) const {
    return target && target->DataSet();
}

TDataSet* TDataSetAction::GetDataSet(TDataSource* target) const {
    return target ? target->DataSet() : nullptr;
}

bool TDataSetAction::ExecuteDefault() {
    TDataSource* target = Target();
    if (!HandlesTarget(target))
        return false;
    ExecuteTarget(target);
    return true;
}

bool TDataSetAction::UpdateDefault() {
    TDataSource* target = Target();
    // Without a target the action is disabled here, so no UpdateTarget override ever sees a null
    // source or one without a data set.
    if (!HandlesTarget(target)) {
        SetEnabled(false);
        return false;
    }
    UpdateTarget(target);
    return true;
}

namespace {

bool IsEditing(const TDataSet* dataSet) {
    // Insert counts as editing too, so Post and Cancel are enabled for a new record, and Insert
    // and Edit are disabled during either state.
    return dataSet->State() == dsEdit || dataSet->State() == dsInsert;
}

bool CanChange(const TDataSet* dataSet) {
    return dataSet->Active() && dataSet->CanModify() && !IsEditing(dataSet);
}

} // namespace

// dataSet is non-null inside both bodies because ExecuteDefault and UpdateDefault call them only
// after HandlesTarget checked target->DataSet().
#define CN_DATASET_ACTION_BODY(Name, Execute, Enabled)                                             \
    Name::Name(QObject* owner) : TDataSetAction(owner) {}                                          \
    void Name::ExecuteTarget(TDataSource* target) {                                                \
        TDataSet* dataSet = GetDataSet(target);                                                    \
        Execute;                                                                                   \
    }                                                                                              \
    void Name::UpdateTarget(TDataSource* target) {                                                 \
        const TDataSet* dataSet = GetDataSet(target);                                              \
        SetEnabled(Enabled);                                                                       \
    }

CN_DATASET_ACTION_BODY(TDataSetFirst, dataSet->First(), dataSet->Active() && !dataSet->Bof())
CN_DATASET_ACTION_BODY(TDataSetPrior, dataSet->Prior(), dataSet->Active() && !dataSet->Bof())
CN_DATASET_ACTION_BODY(TDataSetNext, dataSet->Next(), dataSet->Active() && !dataSet->Eof())
CN_DATASET_ACTION_BODY(TDataSetLast, dataSet->Last(), dataSet->Active() && !dataSet->Eof())
CN_DATASET_ACTION_BODY(TDataSetInsert, dataSet->Insert(), CanChange(dataSet))
CN_DATASET_ACTION_BODY(TDataSetDelete, dataSet->Delete(),
                       dataSet->Active() && dataSet->CanModify() && !dataSet->IsEmpty())
CN_DATASET_ACTION_BODY(TDataSetEdit, dataSet->Edit(), CanChange(dataSet))
CN_DATASET_ACTION_BODY(TDataSetPost, dataSet->Post(), IsEditing(dataSet))
CN_DATASET_ACTION_BODY(TDataSetCancel, dataSet->Cancel(), IsEditing(dataSet))
CN_DATASET_ACTION_BODY(TDataSetRefresh, dataSet->Refresh(), dataSet->Active())

#undef CN_DATASET_ACTION_BODY
