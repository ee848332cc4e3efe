#pragma once

// Data sets over persistent objects: one record per object, one field per
// published property of the object class (dotted names reach the properties
// of parts and references). The exposer presents one object or the items of
// one of its containers; field changes go into the objects as they are made.
// With foRecurseNesting a container, or a part that is not expanded, becomes a
// data-set field whose nested exposer shows it for the current record.

#include "model/persistence/InstantPersistence.h"
#include "platform/db/DB.h"

#include <QHash>

#include <functional>
#include <memory>
#include <vector>

enum TInstantFieldOption : unsigned {
    foObjects = 1,        // a "Self" field first
    foThorough = 2,       // expand parts and references without a depth limit
    foRecurseNesting = 4, // containers, and parts not expanded, become nested data-set
                          // fields; the nested data sets take the options without it
};
using TInstantFieldOptions = unsigned;

enum TInstantExposerOption : unsigned {
    eoAutoApply = 1, // a posted record is stored at once
    eoSyncEdit = 2,  // field changes go into the object while editing
};
using TInstantExposerOptions = unsigned;

enum class TInstantAccessMode { amObject, amContent };

using TInstantIncludeFieldEvent =
    std::function<void(QObject* sender, const QString& fieldName, bool& include)>;

class TInstantExposer;

class TInstantCustomExposer : public TDataSet {
    Q_OBJECT
    // Published, as the library names a data set after its class by this property.
    Q_PROPERTY(QString ObjectClassName READ ObjectClassName WRITE SetObjectClassName)
public:
    explicit TInstantCustomExposer(QObject* owner = nullptr);
    ~TInstantCustomExposer() override;

    const TInstantClassMetadata* ObjectClass() const;
    void SetObjectClass(const TInstantClassMetadata* value);
    QString ObjectClassName() const;
    void SetObjectClassName(const QString& value);

    // The object of the current record (the new one while inserting).
    TInstantObject* CurrentObject() const;
    int ObjectCount() const { return InternalObjectCount(); }
    TInstantObject* Objects(int index) const { return InternalGetObject(index); }

    TInstantFieldOptions FieldOptions() const { return FFieldOptions; }
    void SetFieldOptions(TInstantFieldOptions value) { FFieldOptions = value; }
    TInstantExposerOptions Options() const { return FOptions; }
    void SetOptions(TInstantExposerOptions value) { FOptions = value; }
    // Parts and references are expanded this many levels without foThorough.
    int NestingLevels() const { return FNestingLevels; }
    void SetNestingLevels(int value) { FNestingLevels = value; }
    TInstantIncludeFieldEvent OnIncludeField;

    // Stores every changed object that is not held by another.
    virtual void ApplyChanges();

    // The field type, size and read-only state of a property path of a class; false
    // when the path names no property that makes a field.
    static bool PathFieldType(const TInstantClassMetadata* cls, const QString& path,
                              TFieldType& type, int& size, bool& readOnly);
    // The value of a field path of an object, and setting it (nested objects included).
    static QVariant ObjectFieldValue(TInstantObject* object, const QString& path,
                                     TFieldType dataType);
    static void SetObjectFieldValue(TInstantObject* object, const QString& path,
                                    const QVariant& value);
    // The value a record shows for a field of an object: its field path's, but
    // none for a day of 0 in a field that shows dates (no date, not 30/12/1899).
    static QVariant RecordFieldValue(TInstantObject* object, const TField* field);
    // Writes the values of the record being edited that differ into an object.
    void WriteRecordToObject(TInstantObject* object);
    // The record being edited shows the object's values again: once its
    // changes are in the object, what the setters derived from them too.
    void ReadRecordFromObject(TInstantObject* object);
    // Gives every data-set field that has none its nested data set (an exposer over
    // the container or part the field names, owned by the field).
    void CreateNestedDataSets();
    // The nested data sets of the data-set fields that this data set made.
    std::vector<TInstantExposer*> NestedDataSets() const;

protected:
    // The objects, supplied by the subclass; Insert and Remove keep them in order.
    virtual int InternalObjectCount() const = 0;
    virtual TInstantObject* InternalGetObject(int index) const = 0;
    // Takes over the caller's reference.
    virtual void InternalInsertObject(int index, TInstantObject* object) = 0;
    virtual void InternalRemoveObject(TInstantObject* object) = 0;
    // The connector new objects are made with.
    virtual TInstantConnector* ObjectConnector() const { return nullptr; }
    // The class when none is set.
    virtual const TInstantClassMetadata* DefaultObjectClass() const { return nullptr; }

    // A new data set for a data-set field, owned by the field; the framework sets
    // up what it shows.
    virtual TInstantExposer* NewNestedDataSet(TDataSetField* field);
    // Called with each nested data set made, before it opens.
    virtual void NestedDataSetCreated(TInstantExposer* /*nested*/) {}

    // Whether a field (path) is made; base: OnIncludeField, else true.
    virtual bool IncludeField(const QString& fieldName);
    // Whether the object property at a path is expanded into dotted fields.
    virtual bool ExpandObject(const QString& path);

    void InternalOpen() override;
    void InternalClose() override;
    void InternalInitFieldDefs() override;
    // Makes and opens the nested data sets.
    void DoAfterOpen() override;
    std::vector<qint64> InternalRecordIds() const override;
    QVariant InternalGetValue(qint64 recordId, const TField* field) const override;
    qint64 InternalPost(qint64 recordId, const TRecordBuffer& buffer, qint64 insertBefore) override;
    void InternalDelete(qint64 recordId) override;
    void InternalEdit() override;
    void InternalCancel() override;
    void InternalInsert() override;
    void InternalInitRecord() override;
    void DoAfterPost() override;
    void DataEventHook(TDataEvent event, TField* field) override;

    TInstantObject* ObjectOfRecord(qint64 recordId) const;
    // Whether the record writes a field's value into the object (base: always).
    virtual bool WritesField(const TField* field) const;

private:
    const TInstantClassMetadata* FObjectClass = nullptr;
    QString FObjectClassName;
    TInstantFieldOptions FFieldOptions = 0;
    TInstantExposerOptions FOptions = eoAutoApply | eoSyncEdit;
    int FNestingLevels = 1;
    // Record ids of the objects seen; each id keeps its object alive.
    mutable QHash<qint64, TInstantRef<TInstantObject>> FRecords;
    mutable QHash<const TInstantObject*, qint64> FIds;
    mutable qint64 FNextId = 0;
    TInstantRef<TInstantObject> FNewObject;
    TInstantRef<TInstantObject> FEditBackup;
    TInstantObject* FLastPosted = nullptr;

    void AddFieldDefs(const TInstantClassMetadata* cls, const QString& prefix, int depth);
    void AddNestedFieldDef(const QString& name);
    void WriteBuffer(TInstantObject* object, const TRecordBuffer& buffer);
};

class TInstantExposer : public TInstantCustomExposer {
    Q_OBJECT
public:
    // Owned by a data-set field of another exposer or selector, it takes that data
    // set's include handler, or else its field options without foRecurseNesting.
    explicit TInstantExposer(QObject* owner = nullptr);
    ~TInstantExposer() override;

    TInstantObject* Subject() const { return FSubject.get(); }
    // Holds a reference of its own; closes and reopens an open data set.
    virtual void SetSubject(TInstantObject* value);
    // The subject follows the current object of the master data set (an exposer or
    // selector), and is none while the master is closed.
    TDataSource* MasterSource() const;
    void SetMasterSource(TDataSource* value);
    TInstantAccessMode Mode() const { return FMode; }
    void SetMode(TInstantAccessMode value);
    // amContent: the container of the subject whose items are the records.
    const QString& ContainerName() const { return FContainerName; }
    void SetContainerName(const QString& value);

    void ApplyChanges() override;
    // A nested data set shows the container or part of the master's current object.
    void ParentChanged() override;
    // Takes the subject from the master's current record (nested data sets only).
    void FollowDataSetField();

protected:
    int InternalObjectCount() const override;
    TInstantObject* InternalGetObject(int index) const override;
    void InternalInsertObject(int index, TInstantObject* object) override;
    void InternalRemoveObject(TInstantObject* object) override;
    TInstantConnector* ObjectConnector() const override;
    const TInstantClassMetadata* DefaultObjectClass() const override;

private:
    class TMasterLink;
    TInstantRef<TInstantObject> FSubject;
    TInstantAccessMode FMode = TInstantAccessMode::amObject;
    QString FContainerName;
    std::unique_ptr<TMasterLink> FMasterLink;
    TInstantContainer* Container() const;
    void MasterChanged();
    TInstantObject* NestedSubject() const;
};

enum class TInstantLoadMode { lmKeysFirst, lmPartialBurst, lmFullBurst };

// The objects a query command selects through a connector, one record each.
class TInstantSelector : public TInstantCustomExposer {
    Q_OBJECT
public:
    explicit TInstantSelector(QObject* owner = nullptr);
    ~TInstantSelector() override;

    // Without a command the selector opens on the structure of its object class
    // alone: every field, no object, and no connector asked.
    const QString& Command() const { return FCommand; }
    // Only while closed; the parameters follow the names in the text, keeping the
    // values of those that stay.
    void SetCommand(const QString& value);
    TInstantQueryParams& Params() { return FParams; }
    const TInstantQueryParams& Params() const { return FParams; }
    TInstantQueryParam* FindParam(const QString& name);
    TInstantConnector* Connector() const { return FConnector; }
    void SetConnector(TInstantConnector* value);
    TInstantLoadMode RequestedLoadMode() const { return FRequestedLoadMode; }
    void SetRequestedLoadMode(TInstantLoadMode value) { FRequestedLoadMode = value; }

    void ApplyChanges() override;

protected:
    int InternalObjectCount() const override { return int(FObjects.size()); }
    TInstantObject* InternalGetObject(int index) const override;
    void InternalInsertObject(int index, TInstantObject* object) override;
    void InternalRemoveObject(TInstantObject* object) override;
    TInstantConnector* ObjectConnector() const override { return FConnector; }
    const TInstantClassMetadata* DefaultObjectClass() const override;
    void InternalOpen() override;
    void InternalClose() override;

private:
    QString FCommand;
    TInstantQueryParams FParams;
    TInstantConnector* FConnector = nullptr;
    TInstantLoadMode FRequestedLoadMode = TInstantLoadMode::lmKeysFirst;
    std::vector<TInstantRef<TInstantObject>> FObjects;
};

// A stream over a blob or memo attribute: reads its bytes (a memo as UTF-8),
// and Flush, or the end of the stream, writes what was written back into it.
class TInstantBlobStream : public TMemoryStream {
public:
    TInstantBlobStream(TInstantAttribute* attribute, TBlobStreamMode mode);
    ~TInstantBlobStream() override;
    qint64 Write(const void* buffer, qint64 count) override;
    void SetSize(qint64 newSize) override;
    void Flush();
    TInstantAttribute* Attribute() const { return FAttribute; }

private:
    TInstantAttribute* FAttribute;
    TBlobStreamMode FMode;
    bool FModified = false;
};
