#pragma once

// The data-set actions: navigation and editing commands that act on a data
// source. The data source is the action's DataSource, else the one the focused
// control publishes as "DataSource" (the data-aware controls do), so one tool
// bar serves whichever grid or editor has the focus. An action without a data
// source to act on is disabled at its update.
//
// A handler set on the action (OnExecute, OnUpdate) or its list takes the
// place of what the action does itself, as with every action.

#include "platform/db/DB.h"
#include "platform/ui/ActnList.h"

#include <QPointer>

class TDataSetAction : public TAction {
    Q_OBJECT
    Q_PROPERTY(TDataSource* DataSource READ DataSource WRITE SetDataSource)
public:
    explicit TDataSetAction(QObject* owner = nullptr);

    TDataSource* DataSource() const { return FDataSource; }
    void SetDataSource(TDataSource* value) { FDataSource = value; }

    // The data source the action acts on now; null for none.
    TDataSource* Target() const;
    // Whether the action can act on that data source: it has a data set.
    virtual bool HandlesTarget(TDataSource* target) const;
    TDataSet* GetDataSet(TDataSource* target) const;

    virtual void ExecuteTarget(TDataSource* target) { (void)target; }
    virtual void UpdateTarget(TDataSource* target) { (void)target; }

protected:
    bool ExecuteDefault() override;
    bool UpdateDefault() override;

private:
    QPointer<TDataSource> FDataSource;
};

// The published "DataSource" of a control (or any object); null when it has none.
TDataSource* PublishedDataSource(const QObject* object);

#define CN_DATASET_ACTION(Name)                                                                    \
    class Name : public TDataSetAction {                                                           \
        Q_OBJECT                                                                                   \
    public:                                                                                        \
        explicit Name(QObject* owner = nullptr);                                                   \
        void ExecuteTarget(TDataSource* target) override;                                          \
        void UpdateTarget(TDataSource* target) override;                                           \
    };

// First, Prior, Next, Last: enabled while there is a record that way.
CN_DATASET_ACTION(TDataSetFirst)
CN_DATASET_ACTION(TDataSetPrior)
CN_DATASET_ACTION(TDataSetNext)
CN_DATASET_ACTION(TDataSetLast)
// Insert and Edit: enabled on an open data set that can be changed and is not
// being edited; Delete: on one that has a record.
CN_DATASET_ACTION(TDataSetInsert)
CN_DATASET_ACTION(TDataSetDelete)
CN_DATASET_ACTION(TDataSetEdit)
// Post and Cancel: enabled while a record is being edited or inserted.
CN_DATASET_ACTION(TDataSetPost)
CN_DATASET_ACTION(TDataSetCancel)
// Refresh: enabled on an open data set.
CN_DATASET_ACTION(TDataSetRefresh)

#undef CN_DATASET_ACTION
