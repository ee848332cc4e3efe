/*
 * Connects model objects to data-aware data sets. TQVPresentation holds the shared logic, and
 * TQVInstantExposer and TQVInstantSelector each own one as FCore. Their overrides forward to it
 * and pass the base-class step as a lambda, so the core decides whether and when that step runs.
 * The core decides which dotted fields are made, takes captions and lookup lists from a cached
 * prototype of the class and from the default dictionary, and lets a typed reference Id pick
 * another object. It validates before a post and re-applies visibility and editability from the
 * attributes whenever refresh fields are configured. Nested data sets inherit include settings
 * from their owner, and the selector adds a master link, a command built from its where and order
 * clauses, hidden parameters and forward-only movement.
 */
#include "model/QVInstantPresentation.h"

#include "foundation/QVCommonMessages.h"
#include "foundation/QVDictionary.h"
#include "foundation/QVFields.h"
#include "model/QVInstantAttributes.h"
#include "model/QVInstantMessages.h"
#include "platform/rtl/Guards.h"

#include <QHash>
#include <QMetaProperty>

namespace {

// A function-local static, so it exists on first use. Every presentation shares this one slot.
// While it holds an empty function, field security is skipped in both SetFieldSecurityAttributes
// and ApplyAttribute.
TQVFieldSecurityHook& SecurityHook() {
    static TQVFieldSecurityHook hook;
    return hook;
}

// Field, attribute and property names are compared case-insensitively throughout, so "self",
// "SELF" and "Self" all match.
bool SameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The part after the first "." names the Id or a description (this program has
// no other data language).
bool IsIdOrDescription(const QString& fieldName) {
    // section(u'.', 1) gives everything after the first dot. "Team.Id" gives "Id" and is true.
    // "Team.Coach.Id" gives "Coach.Id" and is false. A name without a dot gives an empty rest and
    // is false.
    const QString rest = fieldName.section(u'.', 1);
    return SameName(rest, QStringLiteral("Id")) || SameName(rest, QStringLiteral("Description"));
}

// An object of the class to ask the class's answers of; none for an abstract
// class or one that is not a TQVInstantObject.
class TPrototypes {
public:
    // Creates at most one object per class and caches it for the life of this TPrototypes, so
    // asking captions for many fields creates each class only once. Null or abstract metadata
    // gives nullptr. A created object that is not a TQVInstantObject is cached too, but Of still
    // returns nullptr for it.
    TQVInstantObject* Of(const TInstantClassMetadata* cls) {
        if (!cls || cls->IsAbstract())
            return nullptr;
        auto it = FObjects.find(cls);
        if (it == FObjects.end())
            it = FObjects.insert(cls,
                                 TInstantRef<TInstantObject>::Adopt(cls->CreateObject(nullptr)));
        return dynamic_cast<TQVInstantObject*>(it->get());
    }

private:
    // These references keep the prototypes alive. Pointers returned by Of must not outlive the
    // TPrototypes that made them.
    QHash<const TInstantClassMetadata*, TInstantRef<TInstantObject>> FObjects;
};

// Returns the class named by an object-valued property's ObjectClassName. It gives nullptr for a
// null cls, a missing property or a property that is not an object. DescribeField uses it to go
// one level down a dotted name.
const TInstantClassMetadata* ObjectPropertyClass(const TInstantClassMetadata* cls,
                                                 const QString& name) {
    const TInstantPropertyInfo* p = cls ? cls->FindProperty(name) : nullptr;
    return p && p->Kind == TInstantPropertyKind::pkObject ? FindInstantClass(p->ObjectClassName)
                                                          : nullptr;
}

// Checks the field's meta-object for a declared property. EditCaption, ColumnTitle and CharCase
// are set only on field classes that declare them, because Qt's setProperty on an undeclared name
// would add a dynamic property instead.
bool HasTextProperty(const TField* field, const char* name) {
    return field->metaObject()->indexOfProperty(name) >= 0;
}

// The class's three captions for a name onto the field, where not empty.
void ApplyCaptions(TQVInstantObject* cls, const QString& name, TField* field) {
    // With no prototype the field is left untouched. An empty answer keeps whatever label or
    // caption the field already has.
    if (!cls)
        return;
    QString caption;
    cls->GetAttributeCaption(name, caption);
    if (!caption.isEmpty())
        field->SetDisplayLabel(caption);
    QString editCaption;
    cls->GetAttributeEditCaption(name, editCaption);
    if (!editCaption.isEmpty() && HasTextProperty(field, "EditCaption"))
        field->setProperty("EditCaption", editCaption);
    QString title;
    cls->GetAttributeColumnTitle(name, title);
    if (!title.isEmpty() && HasTextProperty(field, "ColumnTitle"))
        field->setProperty("ColumnTitle", title);
}

void DescribeField(TPrototypes& prototypes, const TInstantClassMetadata* cls, const QString& name,
                   TField* field) {
    if (!cls)
        return;
    const int dot = name.indexOf(u'.');
    if (dot >= 0) {
        const QString head = name.left(dot);
        const QString rest = name.mid(dot + 1);
        if (rest == QStringLiteral("Id"))
            ApplyCaptions(prototypes.Of(cls), head, field);
        else
            DescribeField(prototypes, ObjectPropertyClass(cls, head), rest, field);
    }
    ApplyCaptions(prototypes.Of(cls), name, field);
}

// The presentation properties of an in-house attribute.
struct TLook {
    // HasDisplaySize and HasCharCase record which optional members LookOf filled, so
    // ApplyAttribute does not apply defaults that the attribute never gave.
    TQVAttributeLook Look;
    bool IsReference = false;
    bool HasDisplaySize = false;
    bool HasCharCase = false;
    TQVCharCase CharCase = ccNormal;
};

// Tries the five in-house attribute types in order and returns false for any other type, so
// ApplyAttribute leaves those fields alone. Both reference types set IsReference. A reference list
// has no display size and is recorded as 0. A date-time has a display size but no character case.
bool LookOf(TInstantAttribute* attribute, TLook& look) {
    if (auto* a = dynamic_cast<TQVInstantString*>(attribute)) {
        look.Look = {a->Required(), a->Position(), a->DisplaySize(), a->Visible(), a->ReadOnly()};
        look.HasDisplaySize = look.HasCharCase = true;
        look.CharCase = a->CharCase();
    } else if (auto* m = dynamic_cast<TQVInstantMemo*>(attribute)) {
        look.Look = {m->Required(), m->Position(), m->DisplaySize(), m->Visible(), m->ReadOnly()};
        look.HasDisplaySize = look.HasCharCase = true;
        look.CharCase = m->CharCase();
    } else if (auto* d = dynamic_cast<TQVInstantDateTime*>(attribute)) {
        look.Look = {d->Required(), d->Position(), d->DisplaySize(), d->Visible(), d->ReadOnly()};
        look.HasDisplaySize = true;
    } else if (auto* r = dynamic_cast<TQVInstantReference*>(attribute)) {
        look.Look = {r->Required(), r->Position(), r->DisplaySize(), r->Visible(), r->ReadOnly()};
        look.IsReference = true;
    } else if (auto* l = dynamic_cast<TQVInstantReferences*>(attribute)) {
        look.Look = {l->Required(), l->Position(), 0, l->Visible(), l->ReadOnly()};
        look.IsReference = true;
    } else {
        return false;
    }
    return true;
}

} // namespace

// Moves the hook into the shared slot. Passing an empty function turns field security off for
// every presentation.
void SetQVFieldSecurityHook(TQVFieldSecurityHook hook) {
    SecurityHook() = std::move(hook);
}

// ---------------------------------------------------------------------------
// TQVIncludeFieldOptions

TQVIncludeFieldOptions::TQVIncludeFieldOptions(TInstantCustomExposer* owner,
                                               std::function<void()> changed)
    : QObject(owner), FOwner(owner), FChanged(std::move(changed)) {
    // Parented to the owner through QObject(owner), so Qt deletes it with the data set. FChanged
    // is the callback the setters run after a real change; TQVPresentation passes
    // RebuildFieldDefs.
    setObjectName(QStringLiteral("IncludeFieldOptions"));
}

// FChanged runs only when the value actually changes, so setting the current value again does not
// close, rebuild and reopen the data set. SetAllDetailFields below follows the same rule.
void TQVIncludeFieldOptions::SetReferenceStopLevel(int value) {
    if (value == FReferenceStopLevel)
        return;
    FReferenceStopLevel = value;
    if (FChanged)
        FChanged();
}

void TQVIncludeFieldOptions::SetAllDetailFields(bool value) {
    if (value == FAllDetailFields)
        return;
    FAllDetailFields = value;
    if (FChanged)
        FChanged();
}

// Copies both options without calling FChanged. InitFieldDefs uses it while definitions are being
// built, where the rebuild callback would close and reopen the data set partway through.
void TQVIncludeFieldOptions::TakeFrom(const TQVIncludeFieldOptions& source) {
    FReferenceStopLevel = source.FReferenceStopLevel;
    FAllDetailFields = source.FAllDetailFields;
}

// Compares before copying, so FChanged runs once and only when at least one option differs.
// Self-assignment does nothing.
void TQVIncludeFieldOptions::Assign(const TQVIncludeFieldOptions& source) {
    if (&source == this)
        return;
    const bool changed = FReferenceStopLevel != source.FReferenceStopLevel ||
                         FAllDetailFields != source.FAllDetailFields;
    FReferenceStopLevel = source.FReferenceStopLevel;
    FAllDetailFields = source.FAllDetailFields;
    if (changed && FChanged)
        FChanged();
}

// ---------------------------------------------------------------------------
// TQVInstantBlobStream

TQVInstantBlobStream::TQVInstantBlobStream(TInstantAttribute* attribute, TBlobStreamMode mode,
                                           TInstantAttribute* translationAttribute)
    : TInstantBlobStream(translationAttribute ? translationAttribute : attribute, mode),
      FTranslationAttribute(translationAttribute) {}

// ---------------------------------------------------------------------------
// TQVPresentation

TQVPresentation::TQVPresentation(TInstantCustomExposer* dataSet)
    : FDataSet(dataSet),
      FIncludeFieldOptions(new TQVIncludeFieldOptions(dataSet, [this] { RebuildFieldDefs(); })) {
    // Every exposer and selector starts with auto-apply and synchronised editing. With eoSyncEdit,
    // BeforePost only validates. With eoAutoApply, ChangeCount reports 0.
    dataSet->SetOptions(eoAutoApply | eoSyncEdit);
    // The field options or the handler came with the framework's nested exposer.
    if (qobject_cast<TDataSetField*>(dataSet->parent()))
        FIncludeFieldOptions->SetReferenceStopLevel(0);
}

TQVPresentation::~TQVPresentation() = default;

const TInstantClassMetadata* TQVPresentation::ObjectClass() const {
    return FDataSet->ObjectClass();
}

namespace {

// Only the two in-house data set types carry a presentation. Any other data set yields nullptr,
// which callers treat as having no settings to copy.
TQVPresentation* PresentationOf(QObject* dataSet) {
    if (auto* exposer = qobject_cast<TQVInstantExposer*>(dataSet))
        return &exposer->Presentation();
    if (auto* selector = qobject_cast<TQVInstantSelector*>(dataSet))
        return &selector->Presentation();
    return nullptr;
}

} // namespace

// Returns the presentation of the data set that owns this one's DataSetField, that is, the master
// of a nested data set. It is nullptr for a top-level data set or for a master without a
// presentation.
TQVPresentation* TQVPresentation::OwnerPresentation() const {
    TDataSetField* field = FDataSet->DataSetField();
    return field ? PresentationOf(field->DataSet()) : nullptr;
}

void TQVPresentation::NestedDataSetCreated(TInstantExposer* nested) {
    if (OnCreateNestedDataSet)
        OnCreateNestedDataSet(nested);
}

// Recurses through the whole nested tree. When this data set has its own OnIncludeField, that
// handler is handed down and the options are not copied, because IncludeField and ExpandObject
// defer to a handler whenever one is set. Otherwise Assign copies the options, and it rebuilds a
// nested data set's definitions only when they differ.
void TQVPresentation::HandDownIncludeSettings() {
    for (TInstantExposer* nested : FDataSet->NestedDataSets()) {
        TQVPresentation* presentation = PresentationOf(nested);
        if (FDataSet->OnIncludeField)
            nested->OnIncludeField = FDataSet->OnIncludeField;
        else if (presentation)
            presentation->IncludeFieldOptions()->Assign(*FIncludeFieldOptions);
        if (presentation)
            presentation->HandDownIncludeSettings();
    }
}

// Returns nullptr when the data set is closed, when it has no current object, or when that object
// is not a TQVInstantObject. Every model-specific answer below is guarded by this.
TQVInstantObject* TQVPresentation::CurrentQVObject() const {
    return FDataSet->Active() ? dynamic_cast<TQVInstantObject*>(FDataSet->CurrentObject())
                              : nullptr;
}

// The data set is closed before its definitions are cleared and reopened only if it was active.
// The reopen regenerates the definitions under the new include options.
void TQVPresentation::RebuildFieldDefs() {
    const bool wasActive = FDataSet->Active();
    if (wasActive)
        FDataSet->Close();
    FDataSet->FieldDefs().Clear();
    if (wasActive)
        FDataSet->Open();
}

// Trace with stop level 1, AllDetailFields false and no persistent fields. "Self" is excluded.
// "Name" (0 dots) is included. "Team.Id" (1 dot) passes the depth check and is included because of
// IsIdOrDescription. "Team.Name" is excluded. "Team.Coach.Id" (2 dots) is excluded by depth.
bool TQVPresentation::IncludeField(const QString& fieldName, bool baseInclude) {
    if (FDataSet->OnIncludeField)
        return baseInclude;
    if (SameName(fieldName, QStringLiteral("Self")))
        return false;
    const int dots = int(fieldName.count(u'.'));
    if (dots > FIncludeFieldOptions->ReferenceStopLevel())
        return false;
    // Fields are being made from the class only while the data set has no
    // persistent fields.
    if (dots > 0 && !FIncludeFieldOptions->AllDetailFields() && FDataSet->FieldCount() == 0)
        return IsIdOrDescription(fieldName);
    return true;
}

// An object path expands only if the base would expand it. With a handler the base answer stands.
// Otherwise the path's dot count must not exceed the stop level: at level 0, "Team" expands but
// "Team.Coach" does not.
bool TQVPresentation::ExpandObject(const QString& path, bool baseExpand) {
    if (!baseExpand)
        return false;
    return FDataSet->OnIncludeField ||
           int(path.count(u'.')) <= FIncludeFieldOptions->ReferenceStopLevel();
}

// Every field of the data set is created by CreateQVField from the data type alone.
TField* TQVPresentation::CreateField(const TFieldDef& def) {
    return CreateQVField(def.DataType(), FDataSet);
}

void TQVPresentation::InitFieldDefs(const std::function<void()>& baseInit) {
    TFieldDefs& defs = FDataSet->FieldDefs();
    // A nested data set takes its owner's dictionary callback and include options before building
    // definitions. TakeFrom is used so that no rebuild is triggered from inside initialisation.
    if (TQVPresentation* owner = OwnerPresentation()) {
        GetDictionaryAttributes = owner->GetDictionaryAttributes;
        FIncludeFieldOptions->TakeFrom(*owner->IncludeFieldOptions());
    }
    // With no persistent fields the framework builds definitions from the class. Otherwise
    // definitions are rebuilt only for persistent data fields, in field order, skipping calculated
    // or lookup fields and any name already added.
    if (FDataSet->FieldCount() == 0) {
        baseInit();
    } else {
        // The definitions of the persistent data fields, in their order.
        defs.Clear();
        for (TField* f : FDataSet->Fields()) {
            if (f->FieldKind() != fkData || defs.IndexOf(f->FieldName()) >= 0)
                continue;
            // "Self" is not a path of the class, so it gets a fixed ftLargeint definition instead
            // of a PathFieldType lookup.
            if (SameName(f->FieldName(), QStringLiteral("Self"))) {
                defs.Add(f->FieldName(), ftLargeint);
                continue;
            }
            TFieldType type = ftUnknown;
            int size = 0;
            bool readOnly = false;
            // PathFieldType resolves the dotted path against the class and reports type, size and
            // read-only. A read-only path gets faReadonly on its definition.
            if (!TInstantCustomExposer::PathFieldType(ObjectClass(), f->FieldName(), type, size,
                                                      readOnly))
                continue; // the framework reports the field as not found
            TFieldDef* def = defs.Add(f->FieldName(), type, size);
            if (readOnly)
                def->SetAttributes(def->Attributes() | faReadonly);
        }
    }
    // Only the top-level "Id" definition is resized to 32, the value GetIdSize returns unless a
    // class overrides it. Dotted Id definitions keep their own size.
    const int id = defs.IndexOf(QStringLiteral("Id"));
    if (id >= 0)
        defs.Items(id)->SetSize(32);
}

// FHadFields records whether fields existed before the open. Persistent fields can receive
// dictionary and security attributes before the base opens. Default fields exist only after the
// open, so AfterOpen handles them.
void TQVPresentation::BeforeOpen(const std::function<void()>& baseStep) {
    FHadFields = FDataSet->FieldCount() > 0;
    if (FHadFields) {
        if (GetDictionaryAttributes)
            LoadDictionaryAttributes();
        SetFieldSecurityAttributes();
    }
    baseStep();
}

void TQVPresentation::AfterOpen() {
    // Nested data sets are created and given include settings on every open, before the early
    // return. The work after the return applies only to default fields this open just made.
    FDataSet->CreateNestedDataSets();
    HandDownIncludeSettings();
    // The fields made while opening (default fields).
    if (FHadFields || FDataSet->FieldCount() == 0)
        return;
    // Cleared so that LoadDictionaryAttributes runs again for the newly made fields. Any exception
    // closes the data set and is rethrown.
    FDictionaryAttrUpdated = false;
    for (TField* f : FDataSet->Fields())
        InitField(f);
    try {
        if (GetDictionaryAttributes)
            LoadDictionaryAttributes();
        if (AfterCreateFields)
            AfterCreateFields(FDataSet);
        SetFieldSecurityAttributes();
    } catch (...) {
        // An open that failed leaves the data set closed.
        FDataSet->Close();
        throw;
    }
}

// Leaves top-level fields unchanged. For "X.Id" where X is a single reference, KeyFields gets the
// first three characters of this class's name followed by the referenced class name without its
// first character; AssignReference later resolves it with ResolveInstantClassName. Any other
// dotted field stays visible only if its rest is Id or Description.
void TQVPresentation::InitField(TField* field) {
    const QString& name = field->FieldName();
    const int dot = name.indexOf(u'.');
    if (dot < 0)
        return;
    const TInstantClassMetadata* cls = ObjectClass();
    const QString head = name.left(dot);
    const TInstantAttributeMetadata* attr = cls ? cls->FindMember(head) : nullptr;
    if (attr && attr->AttributeType == TInstantAttributeType::atReference &&
        SameName(name.mid(dot + 1), QStringLiteral("Id"))) {
        const QString ownName = cls->ClassName();
        field->SetKeyFields(ownName.left(3) + attr->ObjectClassName.mid(1));
        return;
    }
    if (!IsIdOrDescription(name))
        field->SetVisible(false);
}

// True only for an "X.Id" field (the suffix is matched case-insensitively) that the field helpers
// mark as a reference field and whose X is an atReference member of the class. propertyName
// receives X.
bool TQVPresentation::IsReferenceIdField(const TField* field, QString* propertyName) const {
    const QString& name = field->FieldName();
    const int dot = name.indexOf(u'.');
    if (dot < 0 || !SameName(name.mid(dot + 1), QStringLiteral("Id")) || !IsReferenceField(field))
        return false;
    const TInstantClassMetadata* cls = ObjectClass();
    const TInstantAttributeMetadata* attr = cls ? cls->FindMember(name.left(dot)) : nullptr;
    if (!attr || attr->AttributeType != TInstantAttributeType::atReference)
        return false;
    if (propertyName)
        *propertyName = name.left(dot);
    return true;
}

bool TQVPresentation::WritesField(const TField* field) const {
    // The Id of a referenced object is never rewritten: typing it picks another object.
    return !IsReferenceIdField(field);
}

// A one-shot class name stored on a single-value field wins and is cleared after use, so the next
// typed Id goes back to KeyFields. The Id is upper-cased and reformatted for that class. If the
// text changed, it is written back through TDataSet::SetFieldData, which bypasses this
// presentation's SetFieldData and so does not come back here. For example, "ab1" becomes "AB1"
// before ReformatIdForClass.
void TQVPresentation::AssignReference(TField* field, const QString& propertyName) {
    TInstantObject* object = FDataSet->CurrentObject();
    if (!object)
        return;
    QString className;
    if (!IsMultiValueField(field) && !GetFieldReferenceClassName(field).isEmpty()) {
        className = GetFieldReferenceClassName(field);
        SetFieldReferenceClassName(field, QString());
    } else {
        className = ResolveInstantClassName(field->KeyFields());
    }
    QString id = field->AsString();
    if (!id.isEmpty()) {
        id = ReformatIdForClass(id.toUpper(), className);
        if (id != field->AsString())
            FDataSet->TDataSet::SetFieldData(field, id);
    }
    AssignObjectById(*object, id, propertyName, object->Connector(), className);
}

// While calculated fields are computed, only the base write happens. Otherwise a field named in
// the refresh list (case-insensitive, ';'-separated, empty entries skipped) updates the layout
// before the value is written. After the write, a reference Id field picks its object unless
// AfterCancel is running.
void TQVPresentation::SetFieldData(TField* field, const std::function<void()>& baseStep) {
    if (FDataSet->State() == dsCalcFields) {
        baseStep();
        return;
    }
    const QStringList refresh = RefreshList().toUpper().split(u';', Qt::SkipEmptyParts);
    if (refresh.contains(field->FieldName().toUpper()))
        ExposerFieldsUpdate();
    baseStep();
    QString propertyName;
    if (!UndoInProgress && IsReferenceIdField(field, &propertyName))
        AssignReference(field, propertyName);
}

void TQVPresentation::BeforePost() {
    // An object that is not a TQVInstantObject is posted without validation.
    auto* object = dynamic_cast<TQVInstantObject*>(FDataSet->CurrentObject());
    if (!object)
        return;
    if (FDataSet->Options() & eoSyncEdit) {
        object->Validate();
        return;
    }
    // Without synchronised editing the values reach the object only now: check
    // them there, and put the object back as it was when they are refused.
    TInstantRef<TInstantObject> backup =
        TInstantRef<TInstantObject>::Adopt(object->Metadata()->CreateObject(nullptr));
    backup->Assign(*object);
    const QString id = object->Id();
    const bool wasChanged = object->IsChanged();
    FDataSet->WriteRecordToObject(object);
    // If Validate throws, the scope exit restores the object and the exception propagates,
    // stopping the post. Dismiss after success keeps the values that were written.
    TScopeExit putBack([&] {
        object->Assign(*backup);
        object->SetId(id);
        object->SetIsChanged(wasChanged);
    });
    object->Validate();
    putBack.Dismiss();
    // The post that follows writes what still differs: the record's copies
    // of the values the setters derived (a game's Id and description) would
    // undo them.
    FDataSet->ReadRecordFromObject(object);
}

// If RefreshLayoutFields is "Score" and the object answers "Winner", the result is "Score;Winner".
// An empty own answer leaves "Score". The leading ';' from an empty RefreshLayoutFields is dropped
// by SkipEmptyParts in SetFieldData.
QString TQVPresentation::RefreshList() const {
    QString list = RefreshLayoutFields;
    if (TQVInstantObject* object = CurrentQVObject()) {
        QString own;
        object->GetRefreshLayoutFields(own);
        if (!own.isEmpty())
            list += u';' + own;
    }
    return list;
}

void TQVPresentation::AfterCancel() {
    TQVInstantObject* object = CurrentQVObject();
    if (!object)
        return;
    // UndoInProgress stays true until the restorer goes out of scope, and while it is set
    // SetFieldData skips AssignReference. Only a persistent, changed object with a connector is
    // refreshed from storage.
    const TValueRestorer undoing(UndoInProgress, true);
    if (object->IsPersistent() && object->IsChanged() && object->Connector())
        object->Refresh();
    if (!RefreshList().isEmpty()) {
        object->UpdateAttributes();
        ExposerFieldsUpdate();
    }
}

// After a scroll, the layout follows the new current object, but only when some refresh fields are
// configured.
void TQVPresentation::AfterScroll() {
    if (!RefreshList().isEmpty())
        ExposerFieldsUpdate();
}

void TQVPresentation::ApplyChanges(TInstantConnector* connector,
                                   const std::function<void()>& baseStep) {
    // A connector that is not connected keeps nothing: storing through it would
    // only mark the objects unchanged and hide edits that still wait to be saved
    // to their file.
    if (connector && connector->Connected())
        baseStep();
}

// Auto-apply counts as nothing pending. Otherwise the method counts the data set's objects that
// report IsChanged.
int TQVPresentation::ChangeCount() const {
    if (FDataSet->Options() & eoAutoApply)
        return 0;
    int count = 0;
    for (int i = 0; i < FDataSet->ObjectCount(); ++i)
        if (TInstantObject* object = FDataSet->Objects(i); object && object->IsChanged())
            ++count;
    return count;
}

// The eoAutoApply test repeats ChangeCount's own test, so the result is false whenever auto-apply
// is on.
bool TQVPresentation::UpdatesPending() const {
    return !(FDataSet->Options() & eoAutoApply) && ChangeCount() >= 1;
}

// One TPrototypes serves the whole pass, so each class reached by any field's path is created only
// once.
void TQVPresentation::UpdateFieldsDescriptions() {
    const TInstantClassMetadata* cls = ObjectClass();
    if (!cls)
        return;
    TPrototypes prototypes;
    for (TField* f : FDataSet->Fields())
        DescribeField(prototypes, cls, f->FieldName(), f);
}

// Runs once per set of fields, guarded by FDictionaryAttrUpdated, which AfterOpen clears for new
// default fields. A missing default dictionary raises EComponentError. Dictionary properties apply
// only when AdjustClassName accepts the class name. Class captions are applied after them, so
// non-empty class answers override the dictionary.
void TQVPresentation::LoadDictionaryAttributes() {
    if (FDictionaryAttrUpdated)
        return;
    const TInstantClassMetadata* cls = ObjectClass();
    if (!cls)
        return;
    TQVDictionary* dictionary = TQVDictionary::GetDefaultDictionary();
    if (!dictionary)
        throw EComponentError(ERR_DEFAULT_DICT_NOT_FOUND());
    dictionary->SetActive(true);
    QString className = cls->ClassName();
    if (dictionary->AdjustClassName(className)) {
        dictionary->GetFieldsProperties(FDataSet, className, 0, 0);
        if (!RefreshList().isEmpty())
            ExposerFieldsUpdate();
    }
    UpdateFieldsDescriptions();
    TPrototypes prototypes;
    TQVInstantObject* prototype = prototypes.Of(cls);
    if (prototype) {
        for (TField* f : FDataSet->Fields()) {
            if (!IsQVStringField(f))
                continue;
            // Uses the last path segment, and always asks the prototype of this data set's class.
            // "Team.Kind" therefore asks about "Kind" on this class.
            const QString attributeName = f->FieldName().section(u'.', -1);
            if (GetFieldExtType(f) == xftComboBox) {
                TStringList* values = GetFieldAllowedValues(f);
                TStringList* descriptions = GetFieldAllowedValueDescriptions(f);
                // Both lists are cleared before the class fills them, so answers from an earlier
                // load do not accumulate.
                values->Clear();
                descriptions->Clear();
                prototype->GetLookupValues(attributeName, *values);
                prototype->GetLookupDescriptions(attributeName, *descriptions);
            } else if (GetFieldExtType(f) == xftFileName) {
                // An empty filter defaults to all files. The class may then change it, and the
                // result is stored back on the field.
                QString filter = GetFieldDialogFilter(f);
                if (filter.isEmpty())
                    filter = ALL_FILES_FILTER();
                prototype->GetAttributeDialogFilter(attributeName, filter);
                SetFieldDialogFilter(f, filter);
            }
        }
    }
    FDictionaryAttrUpdated = true;
}

// Needs both the ApplyFieldSecurityAttributes flag and an installed hook. The hook is called once
// per field with the data set's class.
void TQVPresentation::SetFieldSecurityAttributes() {
    if (!ApplyFieldSecurityAttributes || !SecurityHook())
        return;
    const TInstantClassMetadata* cls = ObjectClass();
    for (TField* f : FDataSet->Fields())
        SecurityHook()(cls, f);
}

// A reference attribute applies only to the field named exactly like it, for example "Team" rather
// than "Team.Id". The full look applies when the attribute and field kinds agree. A reference
// attribute on a non-reference field sets only visibility, can only make it read-only, and sets
// Required for multi-value reference fields. A non-reference attribute on a reference field
// changes nothing. A change in visibility or editability re-runs the security hook, so the hook
// has the last word.
void TQVPresentation::ApplyAttribute(TInstantAttribute* attribute, TField* field, bool& changed) {
    TLook look;
    if (!LookOf(attribute, look))
        return;
    const bool referenceField = IsReferenceField(field) || IsMultiValueReferenceField(field);
    if (look.IsReference && !SameName(field->FieldName(), attribute->Name()))
        return;
    const bool wasVisible = field->Visible();
    const bool wasEditable = IsFieldEditable(field);
    if ((!look.IsReference && !referenceField) || (look.IsReference && referenceField)) {
        field->SetRequired(look.Look.Required);
        if (!look.IsReference && look.HasDisplaySize)
            field->SetDisplayWidth(look.Look.DisplaySize);
        field->SetVisible(look.Look.Visible);
        SetFieldEditable(field, !look.Look.ReadOnly);
        if (look.HasCharCase && HasTextProperty(field, "CharCase"))
            field->setProperty("CharCase", int(look.CharCase));
    } else if (look.IsReference) {
        if (IsMultiValueReferenceField(field))
            field->SetRequired(look.Look.Required);
        field->SetVisible(look.Look.Visible);
        if (look.Look.ReadOnly)
            SetFieldEditable(field, false);
    }
    if (wasVisible != field->Visible() || wasEditable != IsFieldEditable(field)) {
        changed = true;
        if (SecurityHook())
            SecurityHook()(ObjectClass(), field);
    }
}

// FUpdatingFieldsAttributes is held true during the loop, so a call made meanwhile returns at
// once. Fields with more than one dot are forced read-only. Among fields with no attribute, only
// "Id" follows GetIdEditable (editable until persistent), and only when the field is not
// read-only. One deLayoutChange is sent at the end, and only when something changed.
void TQVPresentation::ExposerFieldsUpdate() {
    if (FUpdatingFieldsAttributes)
        return;
    TQVInstantObject* object = CurrentQVObject();
    if (!object)
        return;
    bool changed = false;
    {
        const TValueRestorer updating(FUpdatingFieldsAttributes, true);
        for (TField* f : FDataSet->Fields()) {
            const QString& name = f->FieldName();
            if (name.count(u'.') > 1) {
                if (IsFieldEditable(f)) {
                    SetFieldEditable(f, false);
                    changed = true;
                }
                continue;
            }
            TInstantAttribute* attribute = object->FindQVAttribute(name.section(u'.', 0, 0));
            if (!attribute) {
                if (SameName(name, QStringLiteral("Id")) && !f->ReadOnly() &&
                    IsFieldEditable(f) != object->GetIdEditable()) {
                    SetFieldEditable(f, object->GetIdEditable());
                    changed = true;
                }
                continue;
            }
            ApplyAttribute(attribute, f, changed);
        }
    }
    if (changed)
        FDataSet->DataEvent(deLayoutChange);
}

// Opens if needed and walks every record with controls disabled. Changed objects that are not
// owned are stored; owned objects are skipped. The cursor returns to the saved bookmark only if it
// is still valid.
void TQVPresentation::ApplyAllChanges() {
    if (!FDataSet->Active())
        FDataSet->Open();
    const TBookmark bookmark = FDataSet->GetBookmark();
    const TDisableControlsGuard controls(*FDataSet);
    FDataSet->First();
    while (!FDataSet->Eof()) {
        // As with auto-apply, only a connected connector is stored through.
        TInstantObject* object = FDataSet->CurrentObject();
        if (object && object->Connector() && object->Connector()->Connected() &&
            !object->IsOwned() && object->IsChanged())
            object->Store();
        FDataSet->Next();
    }
    if (!bookmark.isEmpty() && FDataSet->BookmarkValid(bookmark))
        FDataSet->GotoBookmark(bookmark);
}

std::unique_ptr<TStream> TQVPresentation::CreateBlobStream(TField* field, TBlobStreamMode mode) {
    // Writing goes through the field, so that the record, a cancel and the object
    // stay in step.
    if (mode != bmRead)
        return FDataSet->TDataSet::CreateBlobStream(field, mode);
    // For reading, the dotted path is followed through object properties. "Team.Logo" reads the
    // Logo attribute of the current object's Team. Any missing step falls back to the base blob
    // stream.
    TInstantObject* object = FDataSet->CurrentObject();
    QString name;
    TInstantAttribute* attribute = nullptr;
    if (object && field) {
        const QStringList parts = field->FieldName().split(u'.');
        for (int i = 0; object && i + 1 < parts.size(); ++i)
            object = GetInstantObjectProp(*object, parts.at(i));
        attribute = object ? object->FindAttribute(parts.last()) : nullptr;
    }
    if (!attribute)
        return FDataSet->TDataSet::CreateBlobStream(field, mode);
    return std::make_unique<TQVInstantBlobStream>(attribute, mode);
}

QString TQVPresentation::ReadContentDescription() const {
    // "A\r\nB\nC" becomes "A - B - C". Pairs are replaced first so that "\r\n" yields one
    // separator, not two.
    QString text = ContentDescription;
    text.replace(QStringLiteral("\r\n"), QStringLiteral(" - "));
    text.replace(u'\n', QStringLiteral(" - "));
    text.replace(u'\r', QStringLiteral(" - "));
    return text;
}

// ---------------------------------------------------------------------------
// TQVInstantExposer

TQVInstantExposer::TQVInstantExposer(QObject* owner) : TInstantExposer(owner), FCore(this) {}

TQVInstantExposer::~TQVInstantExposer() {
    try {
        Close();
    } catch (...) {
        // A destructor cannot report; the records go with the data set.
    }
}

int TQVInstantExposer::ThoroughLevels() const {
    return FCore.IncludeFieldOptions()->ReferenceStopLevel();
}

// Nested data sets are always exposers of this class and get their own presentation. Because their
// parent is the field, they start at stop level 0.
TInstantExposer* TQVInstantExposer::NewNestedDataSet(TDataSetField* field) {
    return new TQVInstantExposer(field);
}

// OnChangingSubject is told before the base switches, while the old subject is still current. It
// is not called when the subject is unchanged.
void TQVInstantExposer::SetSubject(TInstantObject* value) {
    if (value == Subject())
        return;
    if (OnChangingSubject)
        OnChangingSubject(this, value);
    TInstantExposer::SetSubject(value);
}

void TQVInstantExposer::ApplyChanges() {
    // The connector comes from the subject, so with no subject the changes are not applied.
    FCore.ApplyChanges(Subject() ? Subject()->Connector() : nullptr,
                       [this] { TInstantExposer::ApplyChanges(); });
}

void TQVInstantExposer::SetFieldData(TField* field, const QVariant& value) {
    FCore.SetFieldData(field, [&] { TInstantExposer::SetFieldData(field, value); });
}

void TQVInstantExposer::DataEvent(TDataEvent event, TField* field, int info) {
    if (FCore.IgnoresDataEvents())
        return;
    TInstantExposer::DataEvent(event, field, info);
}

bool TQVInstantExposer::IncludeField(const QString& fieldName) {
    return FCore.IncludeField(fieldName, TInstantExposer::IncludeField(fieldName));
}

bool TQVInstantExposer::ExpandObject(const QString& path) {
    return FCore.ExpandObject(path, TInstantExposer::ExpandObject(path));
}

void TQVInstantExposer::InternalInitFieldDefs() {
    FCore.InitFieldDefs([this] { TInstantExposer::InternalInitFieldDefs(); });
}

void TQVInstantExposer::DoBeforeOpen() {
    FCore.BeforeOpen([this] { TInstantExposer::DoBeforeOpen(); });
}

// The core runs before the base after-open step, so whatever that step triggers already sees
// nested data sets and field attributes.
void TQVInstantExposer::DoAfterOpen() {
    FCore.AfterOpen();
    TInstantExposer::DoAfterOpen();
}

// The base before-post runs first and validation second. A validation error raised here stops the
// post.
void TQVInstantExposer::DoBeforePost() {
    TInstantExposer::DoBeforePost();
    FCore.BeforePost();
}

void TQVInstantExposer::DoAfterCancel() {
    FCore.AfterCancel();
    TInstantExposer::DoAfterCancel();
}

void TQVInstantExposer::DoAfterScroll() {
    FCore.AfterScroll();
    TInstantExposer::DoAfterScroll();
}

// ---------------------------------------------------------------------------
// TQVInstantSelector

class TQVInstantSelector::TMasterLink : public TDataLink {
public:
    // Relays master events. Activation, data set changes, scrolls and whole-record changes requery
    // the selector. A RecordChanged for a single field is ignored, and deactivation closes the
    // selector.
    explicit TMasterLink(TQVInstantSelector* owner) : FOwner(owner) {}

protected:
    void ActiveChanged() override {
        if (Active())
            FOwner->MasterChanged();
        else
            FOwner->MasterDisabled();
    }
    void DataSetChanged() override { FOwner->MasterChanged(); }
    void DataSetScrolled(int) override { FOwner->MasterChanged(); }
    void RecordChanged(TField* field) override {
        if (!field)
            FOwner->MasterChanged();
    }

private:
    TQVInstantSelector* FOwner;
};

TQVInstantSelector::TQVInstantSelector(QObject* owner) : TInstantSelector(owner), FCore(this) {}

// The master link is dropped before Close, so no master event reaches this selector while it is
// being torn down.
TQVInstantSelector::~TQVInstantSelector() {
    FMasterLink.reset();
    try {
        Close();
    } catch (...) {
        // A destructor cannot report; the objects go with the data set.
    }
}

TInstantExposer* TQVInstantSelector::NewNestedDataSet(TDataSetField* field) {
    return new TQVInstantExposer(field);
}

int TQVInstantSelector::ThoroughLevels() const {
    return FCore.IncludeFieldOptions()->ReferenceStopLevel();
}

TDataSource* TQVInstantSelector::DataSource() const {
    return FMasterLink ? FMasterLink->DataSource() : nullptr;
}

// A selector cannot be its own master. Changing the source closes the selector, and the link is
// created on first use.
void TQVInstantSelector::SetDataSource(TDataSource* value) {
    if (value == DataSource())
        return;
    if (value && value->DataSet() == this)
        DatabaseError(QStringLiteral("Circular datalinks are not allowed"), this);
    Close();
    if (!FMasterLink)
        FMasterLink = std::make_unique<TMasterLink>(this);
    FMasterLink->SetDataSource(value);
}

// With no master, nothing happens. Otherwise the selector closes, each parameter named like a
// master field takes that field's value, and it reopens only if it was active and the master is
// active.
void TQVInstantSelector::MasterChanged() {
    TDataSet* master = FMasterLink ? FMasterLink->DataSet() : nullptr;
    if (!master)
        return;
    const bool wasActive = Active();
    Close();
    for (TInstantQueryParam& param : Params())
        if (TField* f = master->FindField(param.Name))
            param.Value = f->Value();
    if (wasActive && master->Active())
        Open();
}

void TQVInstantSelector::MasterDisabled() {
    Close();
}

// Changing direction closes the selector, and it stays closed.
void TQVInstantSelector::SetUniDirectional(bool value) {
    if (value == FUniDirectional)
        return;
    Close();
    FUniDirectional = value;
}

void TQVInstantSelector::SetWhereCondition(const QString& value) {
    if (value == FWhereCondition)
        return;
    FWhereCondition = value;
    RebuildCommand();
}

void TQVInstantSelector::SetOrderByClause(const QString& value) {
    if (value == FOrderByClause)
        return;
    FOrderByClause = value;
    RebuildCommand();
}

void TQVInstantSelector::SetAutoCommand(const QString& whereCond, const QString& orderBy,
                                        const QString& contentDesc) {
    FWhereCondition = whereCond;
    FOrderByClause = orderBy;
    if (!contentDesc.isEmpty())
        FCore.ContentDescription = contentDesc;
    RebuildCommand();
}

// With class TCNGame, where "Score > :Min" and order "Date DESC", the command is "SELECT * FROM
// TCNGame\n WHERE Score > :Min\n ORDER BY Date DESC\n". lmKeysFirst uses the "FROM ANY" form. With
// no class nothing is rebuilt. Parameters are re-derived before any reopen.
void TQVInstantSelector::RebuildCommand() {
    const QString className = ObjectClassName();
    if (className.isEmpty())
        return;
    QString command = RequestedLoadMode() == TInstantLoadMode::lmKeysFirst
                          ? QStringLiteral("SELECT * FROM ANY ")
                          : QStringLiteral("SELECT * FROM ");
    command += className + u'\n';
    if (!FWhereCondition.isEmpty())
        command += QStringLiteral(" WHERE ") + FWhereCondition + u'\n';
    if (!FOrderByClause.isEmpty())
        command += QStringLiteral(" ORDER BY ") + FOrderByClause + u'\n';
    const bool wasActive = Active();
    Close();
    SetCommand(command);
    UpdateParamsFromClass();
    if (wasActive)
        Open();
}

// Copies the parameters into TQVParams, lets the class set their types, values and hidden names,
// then writes types and values back by position. FHiddenParams is cleared first, so a class that
// cannot answer leaves no hidden names.
void TQVInstantSelector::UpdateParamsFromClass() {
    if (Params().empty())
        return;
    FHiddenParams.clear();
    const TInstantClassMetadata* cls = ObjectClass();
    if (!cls || cls->IsAbstract())
        return;
    TInstantRef<TInstantObject> prototype =
        TInstantRef<TInstantObject>::Adopt(cls->CreateObject(nullptr));
    auto* qvClass = dynamic_cast<TQVInstantObject*>(prototype.get());
    if (!qvClass)
        return;
    TQVParams params;
    for (const TInstantQueryParam& p : Params())
        params.push_back(TQVParam{p.Name, p.DataType, p.Value});
    QString hidden;
    qvClass->GetHiddenFilterParams(params, hidden);
    for (size_t i = 0; i < params.size(); ++i) {
        Params()[i].DataType = params[i].DataType;
        Params()[i].Value = params[i].Value;
    }
    FHiddenParams = hidden;
}

bool TQVInstantSelector::GetIsOrderDescending() const {
    return FOrderByClause.contains(QStringLiteral(" DESC"));
}

// "Date DESC" gives "Date" when Date is a property of the class. A clause such as "Date, Id" is
// not a property name and gives "".
QString TQVInstantSelector::GetOrderPropName() const {
    QString name = FOrderByClause;
    if (GetIsOrderDescending())
        name = name.left(name.indexOf(QStringLiteral(" DESC")));
    name = name.trimmed();
    const TInstantClassMetadata* cls = ObjectClass();
    return cls && !name.isEmpty() && cls->FindProperty(name) ? name : QString();
}

// Stores every object in one transaction with caFail. The first failure raises, the scope exit
// rolls back, and nothing is committed. With no connector, DatabaseError raises first.
void TQVInstantSelector::StoreAllObjects() {
    TInstantConnector* connector = Connector();
    if (!connector)
        DatabaseError(QStringLiteral("No connector for the selector"), this);
    connector->StartTransaction();
    TScopeExit rollback([connector] { connector->RollbackTransaction(); });
    for (int i = 0; i < ObjectCount(); ++i)
        if (TInstantObject* object = Objects(i))
            object->Store(TInstantConflictAction::caFail);
    connector->CommitTransaction();
    rollback.Dismiss();
}

void TQVInstantSelector::SetActive(bool value) {
    // OnGetParamValues runs only when a selector with parameters goes from closed to open, before
    // the base opens, so its values are in place for the query.
    if (value && !Active() && !Params().empty() && OnGetParamValues)
        OnGetParamValues(this);
    TInstantSelector::SetActive(value);
}

// Forward-only. A negative distance raises. Each step forward removes the passed object and
// rebuilds the order, so passed objects are not kept. The return is the count of steps made:
// MoveBy(3) with one record after the current one returns 1.
int TQVInstantSelector::MoveBy(int distance) {
    if (!FUniDirectional)
        return TInstantSelector::MoveBy(distance);
    if (distance < 0)
        DatabaseError(ERR_UNIDIR_DATASET(), this);
    int moved = 0;
    for (int i = 0; i < distance; ++i) {
        TInstantObject* left = CurrentObject();
        if (TInstantSelector::MoveBy(1) == 0)
            break;
        ++moved;
        // What was passed is not kept.
        if (left) {
            InternalRemoveObject(left);
            RebuildOrder();
        }
    }
    return moved;
}

void TQVInstantSelector::ApplyChanges() {
    // The selector passes its own connector. An unconnected connector skips the apply.
    FCore.ApplyChanges(Connector(), [this] { TInstantSelector::ApplyChanges(); });
}

void TQVInstantSelector::SetFieldData(TField* field, const QVariant& value) {
    FCore.SetFieldData(field, [&] { TInstantSelector::SetFieldData(field, value); });
}

void TQVInstantSelector::DataEvent(TDataEvent event, TField* field, int info) {
    if (FCore.IgnoresDataEvents())
        return;
    TInstantSelector::DataEvent(event, field, info);
}

bool TQVInstantSelector::IncludeField(const QString& fieldName) {
    return FCore.IncludeField(fieldName, TInstantSelector::IncludeField(fieldName));
}

bool TQVInstantSelector::ExpandObject(const QString& path) {
    return FCore.ExpandObject(path, TInstantSelector::ExpandObject(path));
}

void TQVInstantSelector::InternalInitFieldDefs() {
    FCore.InitFieldDefs([this] { TInstantSelector::InternalInitFieldDefs(); });
}

void TQVInstantSelector::DoBeforeOpen() {
    FCore.BeforeOpen([this] { TInstantSelector::DoBeforeOpen(); });
}

void TQVInstantSelector::DoAfterOpen() {
    FCore.AfterOpen();
    TInstantSelector::DoAfterOpen();
}

void TQVInstantSelector::DoBeforePost() {
    TInstantSelector::DoBeforePost();
    FCore.BeforePost();
}

void TQVInstantSelector::DoAfterCancel() {
    FCore.AfterCancel();
    TInstantSelector::DoAfterCancel();
}

void TQVInstantSelector::DoAfterScroll() {
    FCore.AfterScroll();
    TInstantSelector::DoAfterScroll();
}
