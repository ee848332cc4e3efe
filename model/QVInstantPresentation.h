#pragma once

// The persistence framework's data sets adapted to the library: fields of the
// library's field classes with the captions, value lists and file filters the
// model classes give, dictionary properties, the presentation properties of
// the persistent attributes, validation before a record is posted and the rules
// deciding which fields of parts and referenced objects appear. Their nested
// data sets are exposers of this kind, set up from the data set owning them.

#include "model/QVInstantPersistence.h"
#include "model/persistence/InstantPresentation.h"
#include "platform/db/DB.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class TQVInstantExposer;
class TQVInstantSelector;

// Called for a field whose visibility or editability an attribute changed, and
// for every field when the security attributes are asked for; none is set in
// this program.
using TQVFieldSecurityHook =
    std::function<void(const TInstantClassMetadata* objectClass, TField* field)>;
void SetQVFieldSecurityHook(TQVFieldSecurityHook hook);

using TSubjectChangeEvent = std::function<void(TInstantExposer* Sender, TInstantObject* Subject)>;

// The include rules of one exposer or selector (its owner).
class TQVIncludeFieldOptions : public QObject {
    Q_OBJECT
    Q_PROPERTY(int ReferenceStopLevel READ ReferenceStopLevel WRITE SetReferenceStopLevel)
    Q_PROPERTY(bool AllDetailFields READ AllDetailFields WRITE SetAllDetailFields)
public:
    // The owner rebuilds its field definitions whenever a rule changes.
    TQVIncludeFieldOptions(TInstantCustomExposer* owner, std::function<void()> changed);

    // Deepest nesting (number of "." in a field name) whose fields are included.
    int ReferenceStopLevel() const { return FReferenceStopLevel; }
    void SetReferenceStopLevel(int value);
    // Every field of parts and referenced objects, not only Id and Description.
    bool AllDetailFields() const { return FAllDetailFields; }
    void SetAllDetailFields(bool value);
    void Assign(const TQVIncludeFieldOptions& source);
    // Copies both without a rebuild, for a data set about to make its fields.
    void TakeFrom(const TQVIncludeFieldOptions& source);
    TInstantCustomExposer* Exposer() const { return FOwner; }

private:
    TInstantCustomExposer* FOwner;
    std::function<void()> FChanged;
    int FReferenceStopLevel = 1;
    bool FAllDetailFields = false;
};

// The blob stream of the two data sets. No memo of this program is
// multi-language, so it works on the field's own attribute.
class TQVInstantBlobStream : public TInstantBlobStream {
public:
    TQVInstantBlobStream(TInstantAttribute* attribute, TBlobStreamMode mode,
                         TInstantAttribute* translationAttribute = nullptr);
    // The translation attribute written to instead of the attribute, if any.
    TInstantAttribute* TranslationAttribute() const { return FTranslationAttribute; }

private:
    TInstantAttribute* FTranslationAttribute;
};

// What the exposer and the selector share; each owns one and hands it the
// overridden steps of the framework.
class TQVPresentation {
public:
    // A data set owned by a data-set field starts with ReferenceStopLevel 0.
    explicit TQVPresentation(TInstantCustomExposer* dataSet);
    ~TQVPresentation();

    TInstantCustomExposer* DataSet() const { return FDataSet; }
    TQVIncludeFieldOptions* IncludeFieldOptions() const { return FIncludeFieldOptions; }

    bool GetDictionaryAttributes = true;
    bool ApplyFieldSecurityAttributes = true;
    QString RefreshLayoutFields;
    QString ContentDescription;
    TDataSetNotifyEvent AfterCreateFields;
    TDataSetNotifyEvent OnCreateNestedDataSet;

    // Steps of the framework.
    bool IncludeField(const QString& fieldName, bool baseInclude);
    bool ExpandObject(const QString& path, bool baseExpand);
    TField* CreateField(const TFieldDef& def);
    void InitFieldDefs(const std::function<void()>& baseInit);
    void BeforeOpen(const std::function<void()>& baseStep);
    void AfterOpen();
    void BeforePost();
    void AfterCancel();
    void AfterScroll();
    void SetFieldData(TField* field, const std::function<void()>& baseStep);
    bool WritesField(const TField* field) const;
    bool IgnoresDataEvents() const { return FUpdatingFieldsAttributes; }
    void NestedDataSetCreated(TInstantExposer* nested);
    void ApplyChanges(TInstantConnector* connector, const std::function<void()>& baseStep);

    // Operations of both classes.
    int ChangeCount() const;
    bool UpdatesPending() const;
    void UpdateFieldsDescriptions();
    void LoadDictionaryAttributes();
    void SetFieldSecurityAttributes();
    void ExposerFieldsUpdate();
    void ApplyAllChanges();
    std::unique_ptr<TStream> CreateBlobStream(TField* field, TBlobStreamMode mode);
    // The refresh-layout list: RefreshLayoutFields and the current object's own.
    QString RefreshList() const;
    QString ReadContentDescription() const;
    void RebuildFieldDefs();
    // The handler, or the include options, to every nested data set, recursively.
    void HandDownIncludeSettings();

private:
    TInstantCustomExposer* FDataSet;
    TQVIncludeFieldOptions* FIncludeFieldOptions;
    bool FDictionaryAttrUpdated = false;
    bool FUpdatingFieldsAttributes = false;
    bool UndoInProgress = false;
    bool FHadFields = false;

    const TInstantClassMetadata* ObjectClass() const;
    TQVInstantObject* CurrentQVObject() const;
    // The presentation of the exposer or selector whose data-set field owns this one.
    TQVPresentation* OwnerPresentation() const;
    void InitField(TField* field);
    bool IsReferenceIdField(const TField* field, QString* propertyName = nullptr) const;
    void AssignReference(TField* field, const QString& propertyName);
    void ApplyAttribute(TInstantAttribute* attribute, TField* field, bool& changed);
};

class TQVInstantExposer : public TInstantExposer {
    Q_OBJECT
    Q_PROPERTY(int ThoroughLevels READ ThoroughLevels)
    Q_PROPERTY(
        bool GetDictionaryAttributes READ GetDictionaryAttributes WRITE SetGetDictionaryAttributes)
    Q_PROPERTY(bool ApplyFieldSecurityAttributes READ ApplyFieldSecurityAttributes WRITE
                   SetApplyFieldSecurityAttributes)
    Q_PROPERTY(QString RefreshLayoutFields READ RefreshLayoutFields WRITE SetRefreshLayoutFields)
    Q_PROPERTY(QString QVClassName READ QVClassName)
    Q_PROPERTY(QString ContentDescription READ ContentDescription WRITE SetContentDescription)
public:
    explicit TQVInstantExposer(QObject* owner = nullptr);
    ~TQVInstantExposer() override;

    int ThoroughLevels() const;
    bool GetDictionaryAttributes() const { return FCore.GetDictionaryAttributes; }
    void SetGetDictionaryAttributes(bool value) { FCore.GetDictionaryAttributes = value; }
    bool ApplyFieldSecurityAttributes() const { return FCore.ApplyFieldSecurityAttributes; }
    void SetApplyFieldSecurityAttributes(bool value) { FCore.ApplyFieldSecurityAttributes = value; }
    const QString& RefreshLayoutFields() const { return FCore.RefreshLayoutFields; }
    void SetRefreshLayoutFields(const QString& value) { FCore.RefreshLayoutFields = value; }
    QString QVClassName() const { return ObjectClassName(); }
    TQVIncludeFieldOptions* IncludeFieldOptions() const { return FCore.IncludeFieldOptions(); }
    // Line breaks read as " - ".
    QString ContentDescription() const { return FCore.ReadContentDescription(); }
    void SetContentDescription(const QString& value) { FCore.ContentDescription = value; }
    TSubjectChangeEvent OnChangingSubject;
    TDataSetNotifyEvent& AfterCreateFields() { return FCore.AfterCreateFields; }
    // Called with each nested data set (a TQVInstantExposer) made for a data-set field.
    TDataSetNotifyEvent& OnCreateNestedDataSet() { return FCore.OnCreateNestedDataSet; }
    TQVPresentation& Presentation() { return FCore; }

    int ChangeCount() const { return FCore.ChangeCount(); }
    bool UpdatesPending() const { return FCore.UpdatesPending(); }
    void UpdateFieldsDescriptions() { FCore.UpdateFieldsDescriptions(); }
    void LoadDictionaryAttributes() { FCore.LoadDictionaryAttributes(); }
    void SetFieldSecurityAttributes() { FCore.SetFieldSecurityAttributes(); }
    void ExposerFieldsUpdate() { FCore.ExposerFieldsUpdate(); }
    void ApplyAllChanges() { FCore.ApplyAllChanges(); }
    std::unique_ptr<TStream> CreateBlobStream(TField* field, TBlobStreamMode mode) override {
        return FCore.CreateBlobStream(field, mode);
    }
    void SetSubject(TInstantObject* value) override;
    void ApplyChanges() override;
    void SetFieldData(TField* field, const QVariant& value) override;
    void DataEvent(TDataEvent event, TField* field = nullptr, int info = 0) override;
    TField* CreateFieldForDef(const TFieldDef& def) override { return FCore.CreateField(def); }

protected:
    bool IncludeField(const QString& fieldName) override;
    bool ExpandObject(const QString& path) override;
    bool WritesField(const TField* field) const override { return FCore.WritesField(field); }
    TInstantExposer* NewNestedDataSet(TDataSetField* field) override;
    void NestedDataSetCreated(TInstantExposer* nested) override {
        FCore.NestedDataSetCreated(nested);
    }
    void InternalInitFieldDefs() override;
    void DoBeforeOpen() override;
    void DoAfterOpen() override;
    void DoBeforePost() override;
    void DoAfterCancel() override;
    void DoAfterScroll() override;

private:
    TQVPresentation FCore;
};

class TQVInstantSelector : public TInstantSelector {
    Q_OBJECT
    Q_PROPERTY(int ThoroughLevels READ ThoroughLevels)
    Q_PROPERTY(
        bool GetDictionaryAttributes READ GetDictionaryAttributes WRITE SetGetDictionaryAttributes)
    Q_PROPERTY(bool ApplyFieldSecurityAttributes READ ApplyFieldSecurityAttributes WRITE
                   SetApplyFieldSecurityAttributes)
    Q_PROPERTY(QString RefreshLayoutFields READ RefreshLayoutFields WRITE SetRefreshLayoutFields)
    Q_PROPERTY(QString QVClassName READ QVClassName)
    Q_PROPERTY(QString ContentDescription READ ContentDescription WRITE SetContentDescription)
    Q_PROPERTY(bool UniDirectional READ UniDirectional WRITE SetUniDirectional)
    Q_PROPERTY(QString WhereCondition READ WhereCondition WRITE SetWhereCondition)
    Q_PROPERTY(QString OrderByClause READ OrderByClause WRITE SetOrderByClause)
public:
    explicit TQVInstantSelector(QObject* owner = nullptr);
    ~TQVInstantSelector() override;

    int ThoroughLevels() const;
    bool GetDictionaryAttributes() const { return FCore.GetDictionaryAttributes; }
    void SetGetDictionaryAttributes(bool value) { FCore.GetDictionaryAttributes = value; }
    bool ApplyFieldSecurityAttributes() const { return FCore.ApplyFieldSecurityAttributes; }
    void SetApplyFieldSecurityAttributes(bool value) { FCore.ApplyFieldSecurityAttributes = value; }
    const QString& RefreshLayoutFields() const { return FCore.RefreshLayoutFields; }
    void SetRefreshLayoutFields(const QString& value) { FCore.RefreshLayoutFields = value; }
    QString QVClassName() const { return ObjectClassName(); }
    TQVIncludeFieldOptions* IncludeFieldOptions() const { return FCore.IncludeFieldOptions(); }
    QString ContentDescription() const { return FCore.ReadContentDescription(); }
    void SetContentDescription(const QString& value) { FCore.ContentDescription = value; }
    TDataSetNotifyEvent& AfterCreateFields() { return FCore.AfterCreateFields; }
    // Called with each nested data set (a TQVInstantExposer) made for a data-set field.
    TDataSetNotifyEvent& OnCreateNestedDataSet() { return FCore.OnCreateNestedDataSet; }
    TQVPresentation& Presentation() { return FCore; }

    // Master data set whose fields fill the parameters of the same names.
    TDataSource* DataSource() const;
    void SetDataSource(TDataSource* value);
    bool UniDirectional() const { return FUniDirectional; }
    void SetUniDirectional(bool value);
    const QString& WhereCondition() const { return FWhereCondition; }
    void SetWhereCondition(const QString& value);
    const QString& OrderByClause() const { return FOrderByClause; }
    void SetOrderByClause(const QString& value);
    TDataSetNotifyEvent OnGetParamValues;
    const QString& HiddenParams() const { return FHiddenParams; }
    QString GetHiddenParams() const { return FHiddenParams; }

    int ChangeCount() const { return FCore.ChangeCount(); }
    bool UpdatesPending() const { return FCore.UpdatesPending(); }
    void UpdateFieldsDescriptions() { FCore.UpdateFieldsDescriptions(); }
    void LoadDictionaryAttributes() { FCore.LoadDictionaryAttributes(); }
    void SetFieldSecurityAttributes() { FCore.SetFieldSecurityAttributes(); }
    void ExposerFieldsUpdate() { FCore.ExposerFieldsUpdate(); }
    void ApplyAllChanges() { FCore.ApplyAllChanges(); }
    std::unique_ptr<TStream> CreateBlobStream(TField* field, TBlobStreamMode mode) override {
        return FCore.CreateBlobStream(field, mode);
    }
    // Sets both clauses (and the description when ContentDesc is not empty) and
    // rebuilds the command.
    void SetAutoCommand(const QString& whereCond, const QString& orderBy,
                        const QString& contentDesc);
    // Stores every object in one transaction of the connector; rolls back on error.
    void StoreAllObjects();
    void UpdateParamsFromClass();
    QString GetOrderPropName() const;
    bool GetIsOrderDescending() const;

    void SetActive(bool value) override;
    int MoveBy(int distance) override;
    void ApplyChanges() override;
    void SetFieldData(TField* field, const QVariant& value) override;
    void DataEvent(TDataEvent event, TField* field = nullptr, int info = 0) override;
    TField* CreateFieldForDef(const TFieldDef& def) override { return FCore.CreateField(def); }

protected:
    bool IncludeField(const QString& fieldName) override;
    bool ExpandObject(const QString& path) override;
    bool WritesField(const TField* field) const override { return FCore.WritesField(field); }
    TInstantExposer* NewNestedDataSet(TDataSetField* field) override;
    void NestedDataSetCreated(TInstantExposer* nested) override {
        FCore.NestedDataSetCreated(nested);
    }
    void InternalInitFieldDefs() override;
    void DoBeforeOpen() override;
    void DoAfterOpen() override;
    void DoBeforePost() override;
    void DoAfterCancel() override;
    void DoAfterScroll() override;

private:
    class TMasterLink;
    TQVPresentation FCore;
    std::unique_ptr<TMasterLink> FMasterLink;
    bool FUniDirectional = false;
    QString FWhereCondition;
    QString FOrderByClause;
    QString FHiddenParams;

    void RebuildCommand();
    void MasterChanged();
    void MasterDisabled();
};
