#pragma once

// The library's actions: TQVAction (a function name, parameters, a
// description and access-control options), the data-set actions with a
// before-execute event, the search action that locates a value through the
// search dialog, and the client-data-set actions that apply, cancel and save
// the change log.

#include "platform/db/DBClient.h"
#include "platform/rtl/Variants.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/DBActns.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <vector>

// Runs before a data-set action acts on its target (the data source).
using TTargetNotifyEvent = std::function<void(QObject* Sender, QObject* Target)>;

// Whether access control may hide and disable the action.
class TQVActionAccessControlOptions : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool ManageVisible READ ManageVisible WRITE SetManageVisible)
    Q_PROPERTY(bool ManageEnabled READ ManageEnabled WRITE SetManageEnabled)
public:
    explicit TQVActionAccessControlOptions(QObject* owner = nullptr);
    bool ManageVisible() const { return FManageVisible; }
    void SetManageVisible(bool value) { FManageVisible = value; }
    bool ManageEnabled() const { return FManageEnabled; }
    void SetManageEnabled(bool value) { FManageEnabled = value; }
    void Assign(const TQVActionAccessControlOptions& source);

private:
    bool FManageVisible = false;
    bool FManageEnabled = false;
};

class TQVAction : public TAction {
    Q_OBJECT
    Q_PROPERTY(QString FunctionName READ FunctionName WRITE SetFunctionName)
    Q_PROPERTY(QString Parameters READ Parameters WRITE SetParameters)
    Q_PROPERTY(QString Description READ Description WRITE SetDescription)
    Q_PROPERTY(QString Hint READ Hint WRITE SetHint)
public:
    explicit TQVAction(QObject* owner = nullptr);

    QString FunctionName() const { return FFunctionName; }
    void SetFunctionName(const QString& value) { FFunctionName = value; }
    QString Parameters() const { return FParameters; }
    void SetParameters(const QString& value) { FParameters = value; }
    QString Description() const { return FDescription; }
    void SetDescription(const QString& value);

    // The stored hint; without one, the caption and the description (when
    // there is one) joined by a blank.
    QString Hint() const;
    void SetHint(const QString& value);

    TQVActionAccessControlOptions* AccessControlOptions() const { return FAccessControlOptions; }
    // Copies the options.
    void SetAccessControlOptions(const TQVActionAccessControlOptions& value);

    // An object the action keeps for its owner (the menu item showing it).
    QObject* MenuLink() const { return FMenuLink; }
    void SetMenuLink(QObject* value) { FMenuLink = value; }

    bool Execute() override;

private:
    QString FFunctionName;
    QString FParameters;
    QString FDescription;
    TQVActionAccessControlOptions* FAccessControlOptions;
    QPointer<QObject> FMenuLink;
    void RefreshTip();
};

#define CN_QV_ACTION(Name)                                                                         \
    class Name : public TQVAction {                                                                \
        Q_OBJECT                                                                                   \
    public:                                                                                        \
        explicit Name(QObject* owner = nullptr);                                                   \
    };
CN_QV_ACTION(TQVCreate)
CN_QV_ACTION(TQVDelete)
CN_QV_ACTION(TQVSearch)
CN_QV_ACTION(TQVStore)
CN_QV_ACTION(TQVModalResultOK)
CN_QV_ACTION(TQVModalResultCancel)
#undef CN_QV_ACTION

class TQVXActionList : public TActionList {
    Q_OBJECT
public:
    explicit TQVXActionList(QObject* owner = nullptr);
};

// ---------------------------------------------------------------------------
// Data-set actions

#define CN_QV_DATASET_ACTION(Name, Base)                                                           \
    class Name : public Base {                                                                     \
        Q_OBJECT                                                                                   \
    public:                                                                                        \
        explicit Name(QObject* owner = nullptr);                                                   \
    };
CN_QV_DATASET_ACTION(TQVDataSetFirst, TDataSetFirst)
CN_QV_DATASET_ACTION(TQVDataSetPrior, TDataSetPrior)
CN_QV_DATASET_ACTION(TQVDataSetNext, TDataSetNext)
CN_QV_DATASET_ACTION(TQVDataSetLast, TDataSetLast)
CN_QV_DATASET_ACTION(TQVDataSetRefresh, TDataSetRefresh)
#undef CN_QV_DATASET_ACTION

// Fires BeforeExecute, then acts as the platform's action.
#define CN_QV_DATASET_ACTION(Name, Base)                                                           \
    class Name : public Base {                                                                     \
        Q_OBJECT                                                                                   \
    public:                                                                                        \
        explicit Name(QObject* owner = nullptr);                                                   \
        void ExecuteTarget(TDataSource* target) override;                                          \
        TTargetNotifyEvent BeforeExecute;                                                          \
    };
CN_QV_DATASET_ACTION(TQVDataSetDelete, TDataSetDelete)
CN_QV_DATASET_ACTION(TQVDataSetEdit, TDataSetEdit)
CN_QV_DATASET_ACTION(TQVDataSetPost, TDataSetPost)
CN_QV_DATASET_ACTION(TQVDataSetCancel, TDataSetCancel)
#undef CN_QV_DATASET_ACTION

// Fires BeforeExecute, then appends a record with AppendRecord on, else inserts one.
class TQVDataSetInsert : public TDataSetInsert {
    Q_OBJECT
    Q_PROPERTY(bool AppendRecord READ AppendRecord WRITE SetAppendRecord)
public:
    explicit TQVDataSetInsert(QObject* owner = nullptr);
    bool AppendRecord() const { return FAppendRecord; }
    void SetAppendRecord(bool value) { FAppendRecord = value; }
    void ExecuteTarget(TDataSource* target) override;
    TTargetNotifyEvent BeforeExecute;

private:
    bool FAppendRecord = false;
};

// Locates KeyValues in KeyFields with Options; with ShowParamDialog the search
// dialog asks for them first and finding nothing raises "Pattern not found!".
// Enabled on an open data set in browse state.
class TQVDataSetSearch : public TDataSetAction {
    Q_OBJECT
    Q_PROPERTY(bool ShowParamDialog READ ShowParamDialog WRITE SetShowParamDialog)
public:
    explicit TQVDataSetSearch(QObject* owner = nullptr);

    bool ShowParamDialog() const { return FShowParamDialog; }
    void SetShowParamDialog(bool value) { FShowParamDialog = value; }

    bool Found() const { return FFound; }
    QString KeyFields() const { return FKeyFields; }
    void SetKeyFields(const QString& value) { FKeyFields = value; }
    Variant KeyValues() const { return FKeyValues; }
    void SetKeyValues(const Variant& value) { FKeyValues = value; }
    TLocateOptions Options() const { return FOptions; }
    void SetOptions(TLocateOptions value) { FOptions = value; }

    void ExecuteTarget(TDataSource* target) override;
    void UpdateTarget(TDataSource* target) override;

private:
    bool FShowParamDialog = true;
    bool FFound = false;
    QString FKeyFields;
    Variant FKeyValues;
    TLocateOptions FOptions = loCaseInsensitive | loPartialKey;
};

// ---------------------------------------------------------------------------
// Client-data-set actions

// Acts on the target's client data set, or with AllDataSets on every client
// data set the target's owner owns. No provider exists in this program, so a
// client data set has pending changes when it is browsing, has changes and has
// a file name.
class TQVClientDataSetAction : public TDataSetAction {
    Q_OBJECT
    Q_PROPERTY(bool AllDataSets READ AllDataSets WRITE SetAllDataSets)
public:
    explicit TQVClientDataSetAction(QObject* owner = nullptr);

    bool AllDataSets() const { return FAllDataSets; }
    void SetAllDataSets(bool value) { FAllDataSets = value; }

    virtual TClientDataSet* GetClientDataSet(TDataSource* target) const;
    bool HandlesTarget(TDataSource* target) const override;
    void ExecuteTarget(TDataSource* target) override;

    TTargetNotifyEvent BeforeExecute;

protected:
    // The client data sets acted on.
    std::vector<TClientDataSet*> Targets(TDataSource* target) const;
    static bool HasPendingChanges(const TClientDataSet* dataSet);

private:
    bool FAllDataSets = false;
};

// Stores the pending changes of each target (ApplyUpdates); a failure raises
// and keeps that data set's change log.
class TQVClientDataSetApplyUpdates : public TQVClientDataSetAction {
    Q_OBJECT
public:
    explicit TQVClientDataSetApplyUpdates(QObject* owner = nullptr);
    void ExecuteTarget(TDataSource* target) override;
    void UpdateTarget(TDataSource* target) override;
};

// Asks "Confirm rollback changes?" and only on Yes drops the pending changes.
class TQVClientDataSetCancelUpdates : public TQVClientDataSetAction {
    Q_OBJECT
public:
    explicit TQVClientDataSetCancelUpdates(QObject* owner = nullptr);
    void ExecuteTarget(TDataSource* target) override;
    void UpdateTarget(TDataSource* target) override;
};

// Saves the client data set to its file: the XML format for a name ending in
// ".xml" (in any case), the binary one (not supported: raises) otherwise.
class TQVClientDataSetSaveToFile : public TQVClientDataSetAction {
    Q_OBJECT
public:
    explicit TQVClientDataSetSaveToFile(QObject* owner = nullptr);
    void ExecuteTarget(TDataSource* target) override;
    void UpdateTarget(TDataSource* target) override;
};

// The format Save to file writes a file name in.
TDataPacketFormat SaveToFileFormat(const QString& fileName);
