/*
 * Shows persistent objects as the records of a data set. TInstantCustomExposer maps each field to
 * an object property by a dotted path, gives every listed object a stable record id, and writes
 * edited buffers back to the objects. Its subclasses supply the object list: TInstantExposer shows
 * one subject object or a container on it, and follows a master data set or a nested data set
 * field; TInstantSelector fills its list from a query command run on a connector. The class, mode,
 * container and connector must be set while inactive, before Open builds the field defs.
 * TInstantBlobStream holds an attribute's bytes in memory and writes them back on Flush.
 */
#include "model/persistence/InstantPresentation.h"

#include <QSet>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// The attribute, when given, refines the kind. For example, pkDateTime with atDate gives ftDate,
// and pkString with atMemo gives ftMemo. Object properties give ftUnknown.
TFieldType FieldTypeOf(const TInstantPropertyInfo& p, const TInstantAttributeMetadata* attr) {
    using T = TInstantAttributeType;
    switch (p.Kind) {
    case TInstantPropertyKind::pkInteger:
        return ftInteger;
    case TInstantPropertyKind::pkFloat:
        return ftFloat;
    case TInstantPropertyKind::pkCurrency:
        return ftCurrency;
    case TInstantPropertyKind::pkBoolean:
        return ftBoolean;
    case TInstantPropertyKind::pkDateTime:
        if (attr && attr->AttributeType == T::atDate)
            return ftDate;
        if (attr && attr->AttributeType == T::atTime)
            return ftTime;
        return ftDateTime;
    case TInstantPropertyKind::pkBlob:
        return attr && attr->AttributeType == T::atGraphic ? ftGraphic : ftBlob;
    case TInstantPropertyKind::pkString:
        return attr && attr->AttributeType == T::atMemo ? ftMemo : ftString;
    case TInstantPropertyKind::pkObject:
        break;
    }
    return ftUnknown;
}

// The object holding the last part of a dotted path, and that part.
TInstantObject* ResolvePath(TInstantObject* object, const QString& path, QString& name) {
    // Each part but the last is followed as an object property. For "Team.Coach.Name" the walk
    // goes through Team and then Coach, and it returns the coach with name "Name". A path without
    // a dot returns the object itself, and a missing step returns null.
    const QStringList parts = path.split(u'.');
    for (int i = 0; object && i + 1 < parts.size(); ++i)
        object = GetInstantObjectProp(*object, parts.at(i));
    name = parts.last();
    return object;
}

// The containers and parts of a class, which nested data sets show.
bool IsNestedMember(const TInstantClassMetadata* cls, const QString& name) {
    // A null class, or a name that is not a member of the class, is not nested.
    const TInstantAttributeMetadata* attr = cls ? cls->FindMember(name) : nullptr;
    return attr && (attr->Category() == TInstantAttributeCategory::acContainer ||
                    attr->AttributeType == TInstantAttributeType::atPart);
}

// The class of the object holding the last part of a dotted path, and that part.
const TInstantClassMetadata* ResolvePathClass(const TInstantClassMetadata* cls, const QString& path,
                                              QString& name) {
    // This is the same walk as ResolvePath, made over metadata. Each step must be an object
    // property whose class FindInstantClass knows; otherwise the result is null.
    const QStringList parts = path.split(u'.');
    for (int i = 0; cls && i + 1 < parts.size(); ++i) {
        const TInstantPropertyInfo* p = cls->FindProperty(parts.at(i));
        cls = p && p->Kind == TInstantPropertyKind::pkObject ? FindInstantClass(p->ObjectClassName)
                                                             : nullptr;
    }
    name = parts.last();
    return cls;
}

} // namespace

// ---------------------------------------------------------------------------
// TInstantCustomExposer

TInstantCustomExposer::TInstantCustomExposer(QObject* owner) : TDataSet(owner) {}

TInstantCustomExposer::~TInstantCustomExposer() = default;

const TInstantClassMetadata* TInstantCustomExposer::ObjectClass() const {
    // The precedence is explicit metadata first, then the class found by its stored name, then the
    // subclass's default: the subject's class or the query's class.
    if (FObjectClass)
        return FObjectClass;
    if (!FObjectClassName.isEmpty())
        return FindInstantClass(FObjectClassName);
    return DefaultObjectClass();
}

void TInstantCustomExposer::SetObjectClass(const TInstantClassMetadata* value) {
    // The field defs are built from this class on open, so the class may not change while the data
    // set is active.
    CheckInactive();
    FObjectClass = value;
    // The name is kept beside the metadata so that ObjectClassName and the "not found" errors can
    // still name the class.
    FObjectClassName = value ? value->ClassName() : QString();
}

QString TInstantCustomExposer::ObjectClassName() const {
    const TInstantClassMetadata* cls = ObjectClass();
    // When no class resolves, the stored name is still returned.
    return cls ? cls->ClassName() : FObjectClassName;
}

void TInstantCustomExposer::SetObjectClassName(const QString& value) {
    CheckInactive();
    FObjectClass = nullptr;
    FObjectClassName = value;
}

TInstantObject* TInstantCustomExposer::CurrentObject() const {
    // During an insert, the record is the new object made by InternalInsert, which is in no list
    // and has no record id yet.
    if (State() == dsInsert)
        return FNewObject.get();
    if (!Active())
        return nullptr;
    return ObjectOfRecord(CurrentRecordId());
}

TInstantObject* TInstantCustomExposer::ObjectOfRecord(qint64 recordId) const {
    // Unknown ids, such as those of removed objects, give null.
    const auto it = FRecords.constFind(recordId);
    return it == FRecords.constEnd() ? nullptr : it->get();
}

void TInstantCustomExposer::ApplyChanges() {
    for (int i = 0; i < InternalObjectCount(); ++i) {
        TInstantObject* object = InternalGetObject(i);
        // Only unowned, changed objects with a connector are stored; owned objects are skipped.
        if (object && object->Connector() && !object->IsOwned() && object->IsChanged())
            object->Store();
    }
}

QVariant TInstantCustomExposer::ObjectFieldValue(TInstantObject* object, const QString& path,
                                                 TFieldType dataType) {
    if (!object)
        return QVariant();
    // The "Self" field (case-insensitive) carries the object's address as a 64-bit integer.
    if (path.compare("Self", Qt::CaseInsensitive) == 0)
        return QVariant(qint64(reinterpret_cast<quintptr>(object)));
    QString name;
    object = ResolvePath(object, path, name);
    if (!object || !object->Metadata())
        return QVariant();
    const TInstantPropertyInfo* p = object->Metadata()->FindProperty(name);
    if (!p || !p->Get)
        return QVariant();
    // A blob reads its attribute's bytes directly; the getter is used only when the attribute is
    // not a TInstantBlob.
    if (p->Kind == TInstantPropertyKind::pkBlob) {
        if (auto* blob = dynamic_cast<TInstantBlob*>(object->FindAttribute(name)))
            return blob->Value();
    }
    const Variant value = p->Get(*object);
    // An empty or null value becomes an invalid QVariant, which the record shows as null.
    if (value.IsEmptyOrNull())
        return QVariant();
    // String and memo fields take the text form of the value, whatever the property's own kind.
    if (dataType == ftMemo || dataType == ftString)
        return value.AsString();
    return value.Value();
}

QVariant TInstantCustomExposer::RecordFieldValue(TInstantObject* object, const TField* field) {
    QVariant value = ObjectFieldValue(object, field->FieldName(), field->DataType());
    // A clock (a quarter's time left, shown "nn:ss") keeps its 0: only a
    // field whose format shows the day or the year takes 0 for no date.
    const auto* dates = qobject_cast<const TDateTimeField*>(field);
    // Time fields never enter this branch. The format test ignores case, so "DD.MM.YYYY" with
    // value 0 gives null, while "nn:ss" with 0 keeps 0.
    if (dates && field->DataType() != ftTime && value.isValid() && value.toDouble() == 0) {
        const QString format = dates->DisplayFormat();
        if (format.contains(u'd', Qt::CaseInsensitive) ||
            format.contains(u'y', Qt::CaseInsensitive))
            return QVariant();
    }
    return value;
}

void TInstantCustomExposer::SetObjectFieldValue(TInstantObject* object, const QString& path,
                                                const QVariant& value) {
    // "Self" is not writable, so a write to it is ignored, as is a null object.
    if (!object || path.compare("Self", Qt::CaseInsensitive) == 0)
        return;
    QString name;
    object = ResolvePath(object, path, name);
    if (!object || !object->Metadata())
        return;
    const TInstantPropertyInfo* p = object->Metadata()->FindProperty(name);
    // Read-only properties and references are never written through a field; containers and parts
    // are nested data sets.
    if (!p || p->IsReadOnly() || p->Kind == TInstantPropertyKind::pkObject)
        return;
    if (p->Kind == TInstantPropertyKind::pkBlob) {
        // A blob takes the raw bytes of the value.
        if (auto* blob = dynamic_cast<TInstantBlob*>(object->FindAttribute(name))) {
            blob->SetValue(value.toByteArray());
            return;
        }
    }
    // A null field arrives as an invalid QVariant and is written as Variant::Null, so clearing a
    // field clears the property.
    p->Set(*object, value.isValid() ? Variant(value) : Variant::Null());
}

bool TInstantCustomExposer::PathFieldType(const TInstantClassMetadata* cls, const QString& path,
                                          TFieldType& type, int& size, bool& readOnly) {
    // This walk matches ResolvePathClass. On false, the three outputs are left untouched.
    const QStringList parts = path.split(u'.');
    for (int i = 0; cls && i + 1 < parts.size(); ++i) {
        const TInstantPropertyInfo* p = cls->FindProperty(parts.at(i));
        cls = p && p->Kind == TInstantPropertyKind::pkObject ? FindInstantClass(p->ObjectClassName)
                                                             : nullptr;
    }
    if (!cls)
        return false;
    const TInstantPropertyInfo* p = cls->FindProperty(parts.last());
    // A path ending at a reference that is neither a container nor a part has no field.
    if (!p || p->Kind == TInstantPropertyKind::pkObject) {
        // A container, or a part, is a nested data set.
        if (!IsNestedMember(cls, parts.last()))
            return false;
        type = ftDataSet;
        size = 0;
        readOnly = false;
        return true;
    }
    const TInstantAttributeMetadata* attr = cls->FindMember(p->Name);
    type = FieldTypeOf(*p, attr);
    // Only strings take a size: the attribute's size when positive, otherwise 255. An attribute
    // with Size 0 gives 255, and any other type gives 0.
    size = type == ftString ? (attr && attr->Size > 0 ? attr->Size : 255) : 0;
    readOnly = p->IsReadOnly();
    return true;
}

// This is a hook for subclasses to skip fields when writing; the base writes every field.
bool TInstantCustomExposer::WritesField(const TField*) const {
    return true;
}

void TInstantCustomExposer::WriteRecordToObject(TInstantObject* object) {
    if (object)
        WriteBuffer(object, CurrentBuffer());
}

void TInstantCustomExposer::ReadRecordFromObject(TInstantObject* object) {
    // The buffer is only refreshed while a record is being edited or inserted.
    if (!object || (State() != dsEdit && State() != dsInsert))
        return;
    TRecordBuffer& buffer = CurrentBuffer();
    for (TField* f : Fields()) {
        const int slot = FieldSlot(f);
        // Calculated fields, lookup fields and nested data set fields are skipped, as are fields
        // with no slot in the buffer.
        if (f->FieldKind() == fkData && f->DataType() != ftDataSet && slot >= 0 &&
            slot < int(buffer.size()))
            buffer[size_t(slot)] = RecordFieldValue(object, f);
    }
}

bool TInstantCustomExposer::IncludeField(const QString& fieldName) {
    bool include = true;
    // The handler may clear include; without a handler, every field is included.
    if (OnIncludeField)
        OnIncludeField(this, fieldName, include);
    return include;
}

bool TInstantCustomExposer::ExpandObject(const QString& path) {
    // foThorough expands every reference. Otherwise the dots in the path count the depth: "Team"
    // (0 dots) expands when FNestingLevels is above 0, and "Team.Coach" (1 dot) expands when it is
    // above 1.
    return (FFieldOptions & foThorough) || path.count(u'.') < FNestingLevels;
}

void TInstantCustomExposer::InternalOpen() {
    if (!ObjectClass())
        DatabaseError(InstantFmt("Class %s not found", {FObjectClassName}), this);
    // Field defs are built only when none exist, so defs defined beforehand are kept.
    if (FieldDefs().Count() == 0)
        InternalInitFieldDefs();
}

void TInstantCustomExposer::InternalClose() {
    // Dropping FRecords releases the references held for the records.
    FNewObject.reset();
    FEditBackup.reset();
    FIds.clear();
    FRecords.clear();
    FLastPosted = nullptr;
}

void TInstantCustomExposer::InternalInitFieldDefs() {
    FieldDefs().Clear();
    const TInstantClassMetadata* cls = ObjectClass();
    if (!cls)
        return;
    // The "Self" field exists only with foObjects, and only when the include handler allows it.
    if ((FFieldOptions & foObjects) && IncludeField("Self"))
        FieldDefs().Add("Self", ftLargeint);
    AddFieldDefs(cls, QString(), 0);
}

void TInstantCustomExposer::AddFieldDefs(const TInstantClassMetadata* cls, const QString& prefix,
                                         int depth) {
    // Depth 16 bounds the recursion when foThorough expands references that lead back to their own
    // class.
    if (!cls || depth > 16) // cycles of references under foThorough
        return;
    // Names are compared in upper case, so a property listed twice, in any case, gives one field
    // def; containers below reuse the same set.
    QSet<QString> seen;
    for (const TInstantPropertyInfo* p : cls->Properties()) {
        const QString key = p->Name.toUpper();
        if (seen.contains(key))
            continue;
        seen.insert(key);
        const QString name = prefix + p->Name;
        if (p->Kind == TInstantPropertyKind::pkObject) {
            // An expanded reference adds its own class's fields under "name." as prefix. An
            // unexpanded one becomes a nested data set only with foRecurseNesting and only when it
            // is a container or part; otherwise it has no field.
            if (ExpandObject(name))
                AddFieldDefs(FindInstantClass(p->ObjectClassName), name + u'.', depth + 1);
            else if ((FFieldOptions & foRecurseNesting) && IsNestedMember(cls, p->Name))
                AddNestedFieldDef(name);
            continue;
        }
        if (!IncludeField(name))
            continue;
        TFieldType type = ftUnknown;
        int size = 0;
        bool readOnly = false;
        // The result is not checked: an unresolved type stays ftUnknown, with size 0 and a
        // writable field.
        PathFieldType(cls, p->Name, type, size, readOnly);
        TFieldDef* def = FieldDefs().Add(name, type, size);
        if (readOnly)
            def->SetAttributes(def->Attributes() | faReadonly);
    }
    if (!(FFieldOptions & foRecurseNesting))
        return;
    // Containers publish no property: they follow the properties, the ancestors'
    // first.
    std::vector<const TInstantClassMetadata*> chain;
    // Each class is put in front, so the chain runs from the root ancestor down to cls.
    for (const TInstantClassMetadata* c = cls; c; c = c->ParentMetadata())
        chain.insert(chain.begin(), c);
    for (const TInstantClassMetadata* c : chain)
        for (const TInstantAttributeMetadata& attr : c->AttributeMetadatas()) {
            const QString key = attr.Name.toUpper();
            // Only containers are added here, and a container whose name a property already took
            // is skipped.
            if (attr.Category() != TInstantAttributeCategory::acContainer || seen.contains(key))
                continue;
            seen.insert(key);
            AddNestedFieldDef(prefix + attr.Name);
        }
}

void TInstantCustomExposer::AddNestedFieldDef(const QString& name) {
    // A field that already exists, for example one added while walking the properties, is not
    // added twice.
    if (IncludeField(name) && FieldDefs().IndexOf(name) < 0)
        FieldDefs().Add(name, ftDataSet, 0);
}

TInstantExposer* TInstantCustomExposer::NewNestedDataSet(TDataSetField* field) {
    // Subclasses may override this to make another exposer type for nested fields.
    return new TInstantExposer(field);
}

void TInstantCustomExposer::CreateNestedDataSets() {
    for (TField* f : Fields()) {
        auto* field = qobject_cast<TDataSetField*>(f);
        // The check skips fields that are not data set fields, and fields whose nested data set is
        // already bound to them.
        if (!field || (field->NestedDataSet() && field->NestedDataSet()->DataSetField() == field))
            continue;
        QString name;
        const TInstantClassMetadata* cls =
            ResolvePathClass(ObjectClass(), field->FieldName(), name);
        const TInstantAttributeMetadata* attr = cls ? cls->FindMember(name) : nullptr;
        if (!attr || !IsNestedMember(cls, name))
            continue; // not ours to fill
        TInstantExposer* nested = NewNestedDataSet(field);
        // The name is the owner's name followed by the field path, with dots made underscores. An
        // owner "Exposer1" with field "Club.Players" gives "Exposer1Club_Players".
        nested->setObjectName(objectName() + QString(field->FieldName()).replace(u'.', u'_'));
        nested->SetObjectClassName(attr->ObjectClassName);
        // A container shows its content under its own name; a part keeps the nested exposer's
        // default mode.
        if (attr->Category() == TInstantAttributeCategory::acContainer) {
            nested->SetMode(TInstantAccessMode::amContent);
            nested->SetContainerName(attr->Name);
        }
        nested->SetDataSetField(field);
        NestedDataSetCreated(nested);
    }
}

std::vector<TInstantExposer*> TInstantCustomExposer::NestedDataSets() const {
    std::vector<TInstantExposer*> list;
    for (TField* f : Fields()) {
        auto* field = qobject_cast<TDataSetField*>(f);
        auto* nested = field ? qobject_cast<TInstantExposer*>(field->NestedDataSet()) : nullptr;
        if (nested && nested->DataSetField() == field)
            list.push_back(nested);
    }
    return list;
}

void TInstantCustomExposer::DoAfterOpen() {
    CreateNestedDataSets();
    // Nested data sets open after this one has its records, since NestedSubject reads this data
    // set's current object; FollowDataSetField sets the subject first.
    for (TInstantExposer* nested : NestedDataSets())
        if (!nested->Active()) {
            nested->FollowDataSetField();
            nested->Open();
        }
    TDataSet::DoAfterOpen();
}

// An object keeps its id for as long as it stays listed. If A already has id 3 and B is new with
// FNextId at 7, the result is [3, 7] and FNextId becomes 8.
std::vector<qint64> TInstantCustomExposer::InternalRecordIds() const {
    std::vector<qint64> ids;
    QSet<qint64> present;
    const int count = InternalObjectCount();
    ids.reserve(count);
    for (int i = 0; i < count; ++i) {
        TInstantObject* object = InternalGetObject(i);
        if (!object)
            continue;
        qint64 id = FIds.value(object, -1);
        if (id < 0) {
            id = FNextId++;
            FIds.insert(object, id);
            // The shared reference keeps the object alive for as long as its record id exists.
            FRecords.insert(id, TInstantRef<TInstantObject>::Share(object));
        }
        ids.push_back(id);
        present.insert(id);
    }
    // Objects gone from the list lose their ids (and the reference kept with them).
    for (auto it = FRecords.begin(); it != FRecords.end();) {
        if (!present.contains(it.key())) {
            FIds.remove(it->get());
            it = FRecords.erase(it);
        } else {
            ++it;
        }
    }
    return ids;
}

QVariant TInstantCustomExposer::InternalGetValue(qint64 recordId, const TField* field) const {
    // Nested fields have no value of their own in this record.
    if (field->DataType() == ftDataSet)
        return QVariant(); // the records are the nested data set's
    return RecordFieldValue(ObjectOfRecord(recordId), field);
}

void TInstantCustomExposer::WriteBuffer(TInstantObject* object, const TRecordBuffer& buffer) {
    // The record's changes are found before any is written: a setter may
    // derive other values (a game's Id and description from its season,
    // competition and turn), and the record's unchanged copies of those must
    // not be written back over them.
    std::vector<std::pair<TField*, int>> changed;
    // Only writable data fields with a field number and a buffer slot are compared; nested and
    // skipped fields are left out.
    for (TField* f : Fields()) {
        if (f->FieldKind() != fkData || f->FieldNo() <= 0 || f->ReadOnly() ||
            f->DataType() == ftDataSet || !WritesField(f))
            continue;
        const int slot = FieldSlot(f);
        if (slot < 0 || slot >= int(buffer.size()))
            continue;
        // The test compares against the object's current value, so an untouched field is not
        // written at all.
        if (buffer[size_t(slot)] != RecordFieldValue(object, f))
            changed.emplace_back(f, slot);
    }
    for (const auto& [f, slot] : changed)
        SetObjectFieldValue(object, f->FieldName(), buffer[size_t(slot)]);
}

qint64 TInstantCustomExposer::InternalPost(qint64 recordId, const TRecordBuffer& buffer,
                                           qint64 insertBefore) {
    // For an existing record, the buffer is written, the edit backup is dropped and the posted
    // object is remembered; the id is unchanged.
    if (recordId >= 0) {
        TInstantObject* object = ObjectOfRecord(recordId);
        if (object)
            WriteBuffer(object, buffer);
        FEditBackup.reset();
        FLastPosted = object;
        return recordId;
    }
    // A new record takes the object made by InternalInsert, or makes one when the post came
    // without it.
    TInstantRef<TInstantObject> object = std::move(FNewObject);
    if (!object)
        object = TInstantRef<TInstantObject>::Adopt(ObjectClass()->CreateObject(ObjectConnector()));
    WriteBuffer(object.get(), buffer);
    // The object is appended by default. When insertBefore names a listed object, it goes at that
    // object's position; when that object is not found, it goes at the end.
    int index = InternalObjectCount();
    if (TInstantObject* before = ObjectOfRecord(insertBefore)) {
        for (int i = 0; i < InternalObjectCount(); ++i)
            if (InternalGetObject(i) == before)
                index = i;
    }
    TInstantObject* raw = object.get();
    InternalInsertObject(index, raw);
    // Ownership passed to the list through InternalInsertObject, so the local reference must not
    // release it too.
    object.release(); // the list has it now
    const qint64 id = FNextId++;
    FIds.insert(raw, id);
    FRecords.insert(id, TInstantRef<TInstantObject>::Share(raw));
    FLastPosted = raw;
    return id;
}

void TInstantCustomExposer::InternalDelete(qint64 recordId) {
    // An unknown id deletes nothing.
    if (TInstantObject* object = ObjectOfRecord(recordId))
        InternalRemoveObject(object);
}

void TInstantCustomExposer::InternalEdit() {
    // A backup is made only with eoSyncEdit: then each field change reaches the object at once,
    // and a cancel must undo it.
    FEditBackup.reset();
    TInstantObject* object = CurrentObject();
    if (!(FOptions & eoSyncEdit) || !object)
        return;
    // What a cancel puts back.
    FEditBackup = TInstantRef<TInstantObject>::Adopt(object->Metadata()->CreateObject(nullptr));
    // The copy is made without a connector; SetId keeps the copy's id equal to the object's, so a
    // cancel restores it too.
    FEditBackup->Assign(*object);
    FEditBackup->SetId(object->Id());
}

void TInstantCustomExposer::InternalCancel() {
    // A cancelled insert discards the unposted object, which is in no list.
    if (State() == dsInsert) {
        FNewObject.reset();
        return;
    }
    TInstantObject* object = CurrentObject();
    // The object's values and id are put back from the backup, when one was made.
    if (FEditBackup && object) {
        object->Assign(*FEditBackup);
        object->SetId(FEditBackup->Id());
    }
    FEditBackup.reset();
}

void TInstantCustomExposer::InternalInsert() {
    // The class may have gone with the last object it was taken from.
    const TInstantClassMetadata* cls = ObjectClass();
    if (!cls)
        DatabaseError(InstantFmt("Class %s not found", {FObjectClassName}), this);
    // The object is made before the record is initialized, so that InternalInitRecord can read its
    // defaults.
    FNewObject = TInstantRef<TInstantObject>::Adopt(cls->CreateObject(ObjectConnector()));
}

void TInstantCustomExposer::InternalInitRecord() {
    // A new record shows what its new object holds (defaults, values set when made).
    TRecordBuffer& buffer = CurrentBuffer();
    // Every data field, nested fields included, takes the new object's value; a nested field reads
    // as invalid here.
    for (TField* f : Fields()) {
        const int slot = FieldSlot(f);
        if (f->FieldKind() == fkData && slot >= 0 && slot < int(buffer.size()))
            buffer[size_t(slot)] = RecordFieldValue(FNewObject.get(), f);
    }
}

void TInstantCustomExposer::DoAfterPost() {
    // With eoAutoApply, each post is followed at once by a store of the changed objects.
    TDataSet::DoAfterPost();
    if (FOptions & eoAutoApply)
        ApplyChanges();
}

void TInstantCustomExposer::DataEventHook(TDataEvent event, TField* field) {
    // Only a single data field changed during an edit or insert, with eoSyncEdit set, goes
    // straight to the object.
    if (event != deFieldChange || !field || !(FOptions & eoSyncEdit) ||
        field->FieldKind() != fkData || (State() != dsEdit && State() != dsInsert) ||
        !WritesField(field))
        return;
    const int slot = FieldSlot(field);
    TRecordBuffer& buffer = CurrentBuffer();
    if (slot < 0 || slot >= int(buffer.size()))
        return;
    TInstantObject* object = CurrentObject();
    if (!object)
        return;
    // The typed value is written to the object at once, not only at post.
    SetObjectFieldValue(object, field->FieldName(), buffer[size_t(slot)]);
    // A setter may derive other values (a player's description from his
    // names): the record takes them, or the post would write the stale ones
    // back over them. The field just written keeps what was typed.
    for (TField* other : Fields()) {
        const int at = FieldSlot(other);
        if (other == field || other->FieldKind() != fkData || other->DataType() == ftDataSet ||
            at < 0 || at >= int(buffer.size()))
            continue;
        buffer[size_t(at)] = RecordFieldValue(object, other);
    }
}

// ---------------------------------------------------------------------------
// TInstantExposer

class TInstantExposer::TMasterLink : public TDataLink {
public:
    explicit TMasterLink(TInstantExposer* owner) : FOwner(owner) {}

protected:
    // A change of activeness, a change of data, a scroll or a whole-record change makes the
    // exposer follow the master's current object again. A change to a single field does not.
    void ActiveChanged() override { FOwner->MasterChanged(); }
    void DataSetChanged() override { FOwner->MasterChanged(); }
    void DataSetScrolled(int) override { FOwner->MasterChanged(); }
    void RecordChanged(TField* field) override {
        if (!field)
            FOwner->MasterChanged();
    }

private:
    TInstantExposer* FOwner;
};

TInstantExposer::TInstantExposer(QObject* owner) : TInstantCustomExposer(owner) {
    // When owned by a data set field, the exposer takes the settings of the data set that holds
    // that field.
    auto* field = qobject_cast<TDataSetField*>(owner);
    if (!field)
        return;
    // The master is the field's data set, or else the field's parent.
    auto* master = qobject_cast<TInstantCustomExposer*>(field->DataSet());
    if (!master)
        master = qobject_cast<TInstantCustomExposer*>(field->parent());
    if (!master)
        return;
    // Nesting ends one level down unless asked for again.
    if (master->OnIncludeField)
        OnIncludeField = master->OnIncludeField;
    else
        SetFieldOptions(master->FieldOptions() & ~TInstantFieldOptions(foRecurseNesting));
}

TInstantExposer::~TInstantExposer() {
    FMasterLink.reset();
    // The records hold references to the objects: drop them before the subject.
    try {
        // Closing clears FRecords before the members are destroyed.
        Close();
    } catch (...) {
        // A destructor cannot report; the references go with the members.
    }
}

void TInstantExposer::SetSubject(TInstantObject* value) {
    // A different subject closes and reopens an open exposer, so the records and field defs follow
    // the new object.
    if (value == FSubject.get())
        return;
    const bool wasActive = Active();
    if (wasActive)
        Close();
    FSubject = TInstantRef<TInstantObject>::Share(value);
    if (wasActive)
        Open();
}

TInstantObject* TInstantExposer::NestedSubject() const {
    TDataSetField* field = DataSetField();
    auto* master = field ? qobject_cast<TInstantCustomExposer*>(field->DataSet()) : nullptr;
    // With no active master, or no current object, there is no subject.
    TInstantObject* object = master && master->Active() ? master->CurrentObject() : nullptr;
    if (!object)
        return nullptr;
    QString name;
    object = ResolvePath(object, field->FieldName(), name);
    if (!object)
        return nullptr;
    // In object mode, the field names a reference and its value is the subject. In content mode,
    // the object holding the container is the subject, and Container looks up FContainerName on
    // it.
    if (FMode == TInstantAccessMode::amObject)
        return GetInstantObjectProp(*object, name);
    // Another class in the master's list may lack the container.
    return dynamic_cast<TInstantContainer*>(object->FindAttribute(FContainerName)) ? object
                                                                                   : nullptr;
}

void TInstantExposer::FollowDataSetField() {
    if (!DataSetField())
        return;
    // An open exposer refreshes through ParentChanged, which also cancels a pending edit.
    if (Active()) {
        ParentChanged();
        return;
    }
    FSubject = TInstantRef<TInstantObject>::Share(NestedSubject());
}

void TInstantExposer::ParentChanged() {
    if (!DataSetField()) {
        TInstantCustomExposer::ParentChanged();
        return;
    }
    // An edit belongs to the object it was started on.
    if (State() == dsEdit || State() == dsInsert)
        Cancel();
    // The subject is taken from the master's new current object before the base handler rebuilds
    // the records.
    FSubject = TInstantRef<TInstantObject>::Share(NestedSubject());
    TInstantCustomExposer::ParentChanged();
}

TDataSource* TInstantExposer::MasterSource() const {
    return FMasterLink ? FMasterLink->DataSource() : nullptr;
}

void TInstantExposer::SetMasterSource(TDataSource* value) {
    if (value == MasterSource())
        return;
    // A data source on this very exposer is refused.
    if (value && value->DataSet() == this)
        DatabaseError("Circular datalinks are not allowed", this);
    if (!FMasterLink)
        FMasterLink = std::make_unique<TMasterLink>(this);
    FMasterLink->SetDataSource(value);
    MasterChanged();
}

void TInstantExposer::MasterChanged() {
    if (!FMasterLink || !FMasterLink->DataSource())
        return;
    auto* master = qobject_cast<TInstantCustomExposer*>(FMasterLink->DataSet());
    TInstantObject* object = master && master->Active() ? master->CurrentObject() : nullptr;
    // Nothing happens while the current object is unchanged, which avoids needless close and
    // reopen cycles.
    if (object != Subject())
        SetSubject(object);
}

void TInstantExposer::SetMode(TInstantAccessMode value) {
    CheckInactive();
    FMode = value;
}

void TInstantExposer::SetContainerName(const QString& value) {
    CheckInactive();
    FContainerName = value;
}

TInstantContainer* TInstantExposer::Container() const {
    // In object mode, or without a subject, there is no container. A subject that lacks the named
    // container raises an error.
    if (FMode != TInstantAccessMode::amContent || !FSubject)
        return nullptr;
    auto* container = dynamic_cast<TInstantContainer*>(FSubject->FindAttribute(FContainerName));
    if (!container)
        DatabaseError(InstantFmt("Container '%s' not found for class %s",
                                 {FContainerName, FSubject->ClassName()}),
                      this);
    return container;
}

int TInstantExposer::InternalObjectCount() const {
    // Object mode lists the subject alone, or nothing.
    if (FMode == TInstantAccessMode::amObject)
        return FSubject ? 1 : 0;
    TInstantContainer* container = Container();
    return container ? container->Count() : 0;
}

TInstantObject* TInstantExposer::InternalGetObject(int index) const {
    if (FMode == TInstantAccessMode::amObject)
        return index == 0 ? FSubject.get() : nullptr;
    TInstantContainer* container = Container();
    return container ? container->Items(index) : nullptr;
}

void TInstantExposer::InternalInsertObject(int index, TInstantObject* object) {
    if (FMode == TInstantAccessMode::amObject) {
        // In object mode, an insert is allowed only while there is no subject.
        if (FSubject)
            DatabaseError("The exposer shows one object only", this);
        FSubject = TInstantRef<TInstantObject>::Adopt(object);
        return;
    }
    TInstantContainer* container = Container();
    if (!container)
        DatabaseError("The exposer has no subject", this);
    container->Insert(index, object);
    // Only a parts container keeps the reference handed to it.
    if (container->AttributeType() != TInstantAttributeType::atParts)
        object->Release(); // a reference list keeps a reference of its own
}

void TInstantExposer::InternalRemoveObject(TInstantObject* object) {
    if (FMode == TInstantAccessMode::amObject) {
        // Removing a different object from an object-mode exposer does nothing.
        if (FSubject.get() == object)
            FSubject.reset();
        return;
    }
    if (TInstantContainer* container = Container())
        container->Remove(object);
}

TInstantConnector* TInstantExposer::ObjectConnector() const {
    // New objects use the subject's connector; without a subject, the connector is null.
    return FSubject ? FSubject->Connector() : nullptr;
}

const TInstantClassMetadata* TInstantExposer::DefaultObjectClass() const {
    // Without a subject there is no default class. In content mode, the default is the container's
    // required class.
    if (!FSubject)
        return nullptr;
    if (FMode == TInstantAccessMode::amObject)
        return FSubject->Metadata();
    auto* container = dynamic_cast<TInstantContainer*>(FSubject->FindAttribute(FContainerName));
    return container ? container->RequiredClass() : nullptr;
}

void TInstantExposer::ApplyChanges() {
    TInstantCustomExposer::ApplyChanges();
    // The subject is stored too, since in content mode the listed objects live in a container on
    // it.
    if (FSubject && FSubject->Connector() && !FSubject->IsOwned() && FSubject->IsChanged())
        FSubject->Store();
}

// ---------------------------------------------------------------------------
// TInstantSelector

TInstantSelector::TInstantSelector(QObject* owner) : TInstantCustomExposer(owner) {}

TInstantSelector::~TInstantSelector() {
    try {
        Close();
    } catch (...) {
        // A destructor cannot report; the references go with the members.
    }
}

void TInstantSelector::SetCommand(const QString& value) {
    // An unchanged command keeps its parameters and does not need an inactive data set.
    if (value == FCommand)
        return;
    CheckInactive();
    FCommand = value;
    // The parameter list is rebuilt from the new command's names. A name that was present before
    // keeps its old parameter, with names matched case-insensitively, so a value set for "Season"
    // survives an edit of the rest of the command.
    TInstantQueryParams params;
    for (const QString& name : InstantQueryParamNames(value)) {
        TInstantQueryParam param;
        param.Name = name;
        if (const TInstantQueryParam* old = FindParam(name))
            param = *old;
        params.push_back(param);
    }
    FParams = std::move(params);
}

TInstantQueryParam* TInstantSelector::FindParam(const QString& name) {
    for (TInstantQueryParam& p : FParams)
        if (p.Name.compare(name, Qt::CaseInsensitive) == 0)
            return &p;
    return nullptr;
}

void TInstantSelector::SetConnector(TInstantConnector* value) {
    CheckInactive();
    FConnector = value;
}

TInstantObject* TInstantSelector::InternalGetObject(int index) const {
    // An index out of range gives null.
    return index >= 0 && index < int(FObjects.size()) ? FObjects[size_t(index)].get() : nullptr;
}

void TInstantSelector::InternalInsertObject(int index, TInstantObject* object) {
    // An out-of-range index is clamped. Index 10 into three objects inserts at 3, and -1 inserts
    // at 0.
    index = std::clamp(index, 0, int(FObjects.size()));
    FObjects.insert(FObjects.begin() + index, TInstantRef<TInstantObject>::Adopt(object));
}

void TInstantSelector::InternalRemoveObject(TInstantObject* object) {
    // Every entry holding the object is removed, which releases its references.
    FObjects.erase(std::remove_if(FObjects.begin(), FObjects.end(),
                                  [object](const auto& o) { return o.get() == object; }),
                   FObjects.end());
}

const TInstantClassMetadata* TInstantSelector::DefaultObjectClass() const {
    try {
        // A command that fails to parse gives no default class, and no error.
        return FindInstantClass(TInstantQueryCommand::Parse(FCommand).ClassName);
    } catch (const EInstantError&) {
        return nullptr;
    }
}

void TInstantSelector::InternalOpen() {
    // An empty command with a known class opens on an empty list, for example to insert new
    // objects.
    if (FCommand.trimmed().isEmpty() && ObjectClass()) {
        FObjects.clear();
        TInstantCustomExposer::InternalOpen();
        return;
    }
    const TInstantQueryCommand command = TInstantQueryCommand::Parse(FCommand);
    if (!FindInstantClass(command.ClassName))
        DatabaseError(InstantFmt("Class %s not found", {command.ClassName}), this);
    if (!FConnector)
        DatabaseError("No connector for the selector", this);
    // The list comes from the connector's query with the current parameters, before the base open
    // builds the field defs.
    FObjects = FConnector->SelectObjects(command, FParams);
    TInstantCustomExposer::InternalOpen();
}

void TInstantSelector::InternalClose() {
    // The base drops its references first, then the list drops its own.
    TInstantCustomExposer::InternalClose();
    FObjects.clear();
}

void TInstantSelector::ApplyChanges() {
    // The loop runs over a copy, so changes to FObjects during a store do not disturb it.
    for (const auto& object : std::vector<TInstantRef<TInstantObject>>(FObjects))
        if (object->Connector() && !object->IsOwned() && object->IsChanged())
            object->Store();
}

// ---------------------------------------------------------------------------
// TInstantBlobStream

TInstantBlobStream::TInstantBlobStream(TInstantAttribute* attribute, TBlobStreamMode mode)
    : FAttribute(attribute), FMode(mode) {
    // For any mode but write, the stream starts with the attribute's current value: a blob's
    // bytes, or another attribute's text in UTF-8. The position then returns to 0, so reads begin
    // at the first byte.
    if (mode != bmWrite && attribute) {
        const QByteArray bytes = dynamic_cast<TInstantBlob*>(attribute)
                                     ? static_cast<TInstantBlob*>(attribute)->Value()
                                     : attribute->AsString().toUtf8();
        TMemoryStream::Write(bytes.constData(), bytes.size());
        Seek(0, TSeekOrigin::soBeginning);
    }
}

TInstantBlobStream::~TInstantBlobStream() {
    try {
        // This writes any changes back, just as an explicit Flush would.
        Flush();
    } catch (...) {
        // A destructor cannot report; callers wanting errors call Flush.
    }
}

qint64 TInstantBlobStream::Write(const void* buffer, qint64 count) {
    // Every write marks the stream as changed, so Flush copies it back.
    FModified = true;
    return TMemoryStream::Write(buffer, count);
}

void TInstantBlobStream::SetSize(qint64 newSize) {
    FModified = true;
    TMemoryStream::SetSize(newSize);
}

void TInstantBlobStream::Flush() {
    // Nothing is written when the stream is unchanged, opened for reading, or has no attribute.
    // The flag is cleared before writing, so a second Flush does nothing.
    if (!FModified || FMode == bmRead || !FAttribute)
        return;
    FModified = false;
    if (auto* blob = dynamic_cast<TInstantBlob*>(FAttribute))
        blob->SetValue(Bytes());
    else
        FAttribute->SetAsString(QString::fromUtf8(Bytes()));
}
