/*
 * Provides TQVInstantObject, a persistent object built on TInstantObject that adds a trimmed,
 * required Description and a hidden update time stamp. It also provides module-wide helpers for
 * parameter macros and for looking up classes by name. The lifecycle hooks work in order:
 * BeforeCreateAttributes makes the two attributes and AfterCreateAttributes sets their flags. A
 * new object gets a GUID Id, and BeforeStore stamps changed objects. AfterStore disposes and then
 * stores the details remembered in two reference-counted lists. Loading reads into a fresh object
 * and then takes over its content, while duplication copies an object and then the items of its
 * reference containers.
 */
#include "model/QVInstantPersistence.h"

#include "foundation/QVClasses.h"
#include "foundation/QVStrUtils.h"
#include "foundation/Velmar.CodeSite.h"
#include "model/QVInstantMessages.h"
#include "platform/rtl/AtomicFile.h"
#include "platform/rtl/Guards.h"

#include <algorithm>
#include <typeinfo>

#include <QSet>

namespace {

// Module state: the class lists and the name substitution list stay empty and
// the model prefix stays "" in this program.
struct TQVPersistenceState {
    TQVObjectStringList ClassList;
    TQVGroupedClassList GroupedClassList;
    TStringList NameSubstitutions;
    QString ModelPrefix;
};

// A function-local static, built on the first call, so every caller finds it constructed whatever
// the order of static initialization.
TQVPersistenceState& State() {
    static TQVPersistenceState state;
    return state;
}

QString ReplaceNonAscii(const QString& text) {
    QString result = text;
    for (QChar& c : result)
        if (c.unicode() > 0x7F)
            c = u'?';
    return result;
}

QByteArray ReadFileBytes(const QString& fileName) {
    // fmShareDenyNone lets the file be read even while another holder keeps it open.
    TFileStream file(fileName, fmOpenRead | fmShareDenyNone);
    return file.ReadBytes(-1);
}

// A null list is a no-op.
void ReleaseAll(std::vector<TInstantObject*>* list) {
    if (!list)
        return;
    // The entries are moved out and the list emptied before any Release runs, so the loop works on
    // its own copy whatever a Release call does. Each entry gives back the reference taken when it
    // was added.
    std::vector<TInstantObject*> items = std::move(*list);
    list->clear();
    for (TInstantObject* item : items)
        item->Release();
}

// True for the three date and time kinds; AssignParamValue then reads such an attribute as
// TInstantDateTime to test for a zero value.
bool IsTimeMaskOrDate(const TInstantAttribute& attribute) {
    switch (attribute.AttributeType()) {
    case TInstantAttributeType::atDate:
    case TInstantAttributeType::atTime:
    case TInstantAttributeType::atDateTime:
        return true;
    default:
        return false;
    }
}

// Maps attribute kinds to parameter field types: integers and enums share ftInteger, strings map
// to ftWideString and memos to ftWideMemo. Any kind not listed, atReference included, falls back
// to ftWideString.
TFieldType FieldTypeOfAttribute(TInstantAttributeType type) {
    switch (type) {
    case TInstantAttributeType::atInteger:
    case TInstantAttributeType::atEnum:
        return ftInteger;
    case TInstantAttributeType::atFloat:
        return ftFloat;
    case TInstantAttributeType::atCurrency:
        return ftCurrency;
    case TInstantAttributeType::atBoolean:
        return ftBoolean;
    case TInstantAttributeType::atString:
        return ftWideString;
    case TInstantAttributeType::atDateTime:
        return ftDateTime;
    case TInstantAttributeType::atDate:
        return ftDate;
    case TInstantAttributeType::atTime:
        return ftTime;
    case TInstantAttributeType::atBlob:
        return ftBlob;
    case TInstantAttributeType::atMemo:
        return ftWideMemo;
    case TInstantAttributeType::atGraphic:
        return ftGraphic;
    default:
        return ftWideString;
    }
}

// The QV string, memo and date-time attributes answer with their own Required flag, which can
// change at run time, as AfterCreateAttributes does for Description. Any other attribute uses
// IsRequired from its metadata, and without metadata it counts as not required.
bool AttributeRequired(const TInstantAttribute& attribute) {
    if (const auto* s = dynamic_cast<const TQVInstantString*>(&attribute))
        return s->Required();
    if (const auto* m = dynamic_cast<const TQVInstantMemo*>(&attribute))
        return m->Required();
    if (const auto* d = dynamic_cast<const TQVInstantDateTime*>(&attribute))
        return d->Required();
    return attribute.Metadata() && attribute.Metadata()->IsRequired;
}

} // namespace

// ---------------------------------------------------------------------------

TQVGroupedClassList::~TQVGroupedClassList() {
    // Frees the objects held beside the strings when the list is destroyed.
    FreeStringsObjects(*this);
}

// The initializer of a function-local static runs once, so the metadata is built and registered on
// the first call and the same pointer is returned afterwards. Description is a required, indexed
// string of size 200 stored as DX; UpdateTimeStamp is a required date-time stored as UPDTIMESTAMP.
const TInstantClassMetadata* QVInstantObjectClass() {
    static const TInstantClassMetadata* cls = [] {
        std::vector<TInstantAttributeMetadata> attributes(2);
        attributes[0].Name = QStringLiteral("Description");
        attributes[0].AttributeType = TInstantAttributeType::atString;
        attributes[0].Size = 200;
        attributes[0].IsIndexed = true;
        attributes[0].IsRequired = true;
        attributes[0].StorageName = QStringLiteral("DX");
        attributes[1].Name = QStringLiteral("UpdateTimeStamp");
        attributes[1].AttributeType = TInstantAttributeType::atDateTime;
        attributes[1].IsRequired = true;
        attributes[1].StorageName = QStringLiteral("UPDTIMESTAMP");
        // Makes sure the module state exists before the class is registered.
        State();
        auto metadata = std::make_unique<TInstantClassMetadata>(
            QStringLiteral("TQVInstantObject"), QStringLiteral("TInstantObject"),
            std::move(attributes), TInstantObjectFactory());
        // Each published property reads and writes through the object's own accessors. The
        // UpdateTimeStamp and Description lambdas use static_cast, so they expect to be called
        // only on TQVInstantObject instances.
        metadata->Publish(
            TInstantPropertyInfo{QStringLiteral("Id"),
                                 TInstantPropertyKind::pkString,
                                 QString(),
                                 [](const TInstantObject& o) { return Variant(o.Id()); },
                                 [](TInstantObject& o, const Variant& v) { o.SetId(v.AsString()); },
                                 {},
                                 {}});
        metadata->Publish(TInstantPropertyInfo{
            QStringLiteral("UpdateTimeStamp"),
            TInstantPropertyKind::pkDateTime,
            QString(),
            [](const TInstantObject& o) {
                return Variant::FromDateTime(
                    static_cast<const TQVInstantObject&>(o).GetUpdateTimeStamp());
            },
            [](TInstantObject& o, const Variant& v) {
                static_cast<TQVInstantObject&>(o).SetUpdateTimeStamp(v.AsDateTime());
            },
            {},
            {}});
        metadata->Publish(TInstantPropertyInfo{
            QStringLiteral("Description"),
            TInstantPropertyKind::pkString,
            QString(),
            [](const TInstantObject& o) {
                return Variant(static_cast<const TQVInstantObject&>(o).GetDescription());
            },
            [](TInstantObject& o, const Variant& v) {
                static_cast<TQVInstantObject&>(o).SetDescription(v.AsString());
            },
            {},
            {}});
        return RegisterInstantClass(std::move(metadata));
    }();
    return cls;
}

// ---------------------------------------------------------------------------
// TQVInstantObject

TQVInstantObject::TQVInstantObject() = default;

TQVInstantObject::~TQVInstantObject() {
    // Gives back the references held by the remembered detail lists, without disposing or storing
    // those details.
    ReleaseAll(FDetailsToDispose.get());
    ReleaseAll(FDetailsToStore.get());
}

void TQVInstantObject::SetId(const QString& value) {
    // ASCII only, so that Ids stored as references keep matching. Ids read
    // are upper case already as a rule: those are kept without a copy.
    const QString id = ReformatIdForClass(value, ClassName());
    // Upper-cases only when an ASCII lower-case letter is present: "ab-1" becomes "AB-1", while
    // "AB-1" or "12" pass on as they are.
    const bool upper =
        std::none_of(id.cbegin(), id.cend(), [](QChar c) { return c >= u'a' && c <= u'z'; });
    TInstantObject::SetId(upper ? id : UpperCase(id));
}

TDateTime TQVInstantObject::GetUpdateTimeStamp() const {
    // Gives 0 while the attribute has not been made.
    return F_UpdateTimeStamp ? F_UpdateTimeStamp->Value() : 0;
}

void TQVInstantObject::SetUpdateTimeStamp(TDateTime value) {
    if (F_UpdateTimeStamp)
        F_UpdateTimeStamp->SetValue(value);
}

void TQVInstantObject::Assign(const TInstantObject& source) {
    TInstantObject::Assign(source);
    // Self-assignment and owned objects keep their own Id. Only a free-standing object takes the
    // Id of its source, passed through SetId so it is reformatted and upper-cased.
    if (&source != this && !IsOwned())
        SetId(source.Id());
    UpdateAttributes();
}

QString TQVInstantObject::GetCaption() const {
    const QString description = GetDescription();
    // An object with Id "AB1" and no description shows "AB1".
    return description.isEmpty() ? Id() : description;
}

void TQVInstantObject::BeforeCreateAttributes() {
    // GetDescription, FindQVAttribute, the caption walk and AfterCreateAttributes reach the two
    // attributes through these fields.
    F_Description = MakeAttribute<TQVInstantString>(QStringLiteral("Description"));
    F_UpdateTimeStamp = MakeAttribute<TQVInstantDateTime>(QStringLiteral("UpdateTimeStamp"));
}

void TQVInstantObject::AfterCreateAttributes() {
    // Both fields are used without a null check, so BeforeCreateAttributes must have run first.
    // Making Description required is what CheckValues later reads.
    F_Description->SetRequired(true);
    F_UpdateTimeStamp->SetVisible(false);
    UpdateAttributes();
}

void TQVInstantObject::AfterCreate() {
    // When GetIdSize reports 0, a new GUID in hex becomes the Id through SetId, which upper-cases
    // it.
    if (GetIdSize() == 0)
        SetId(NewGuidHex());
    UpdateAttributes();
}

void TQVInstantObject::AfterRefresh() {
    // A refresh drops the remembered details without acting on them, so the next AfterStore
    // neither disposes nor stores them.
    ClearDetailsToDispose();
    ClearDetailsToStore();
}

void TQVInstantObject::AfterRetrieve() {
    UpdateAttributes();
}

void TQVInstantObject::AfterStore() {
    // Disposals run before stores, and each list is worked through only when it holds entries.
    if (FDetailsToDispose && !FDetailsToDispose->empty())
        DisposeRememberedDetails();
    if (FDetailsToStore && !FDetailsToStore->empty())
        StoreRememberedDetails();
}

void TQVInstantObject::BeforeDispose() {
    LogSend(QStringLiteral("TQVInstantObject.BeforeDispose: %s - %s: %s"), ClassName(), Id(),
            GetDescription());
}

void TQVInstantObject::BeforeStore() {
    // Only a changed object is logged and gets a new time stamp, so storing an unchanged object
    // leaves UpdateTimeStamp as it was.
    if (IsChanged()) {
        LogSend(QStringLiteral("TQVInstantObject.BeforeStore: %s - %s: %s"), ClassName(), Id(),
                GetDescription());
        SetUpdateTimeStamp(Now());
    }
    // Records whether the object was already persistent before this store, so code after the store
    // can tell a first insert from an update.
    FWasPersistent = IsPersistent();
}

void TQVInstantObject::BeforeContentChange(TInstantContainer* container,
                                           TInstantContentChangeType changeType,
                                           TInstantObject* object, int index) {
    TInstantObject::BeforeContentChange(container, changeType, object, index);
    // Raises this object's reference count for the span of a removal. The Release in
    // AfterContentChange undoes it, so the two must stay paired.
    if (changeType == TInstantContentChangeType::ctRemove)
        AddRef();
}

void TQVInstantObject::AfterContentChange(TInstantContainer* container,
                                          TInstantContentChangeType changeType,
                                          TInstantObject* object, int index) {
    TInstantObject::AfterContentChange(container, changeType, object, index);
    // Part lists change the most, and are no reference lists: the full cast
    // for the other kinds only.
    const std::type_info& kind = typeid(*container);
    // An exact TInstantParts is ruled out by the typeid compare alone. An exact
    // TQVInstantReferences matches without dynamic_cast, and only its subclasses need the cast.
    if (kind != typeid(TInstantParts) &&
        (kind == typeid(TQVInstantReferences) || dynamic_cast<TQVInstantReferences*>(container)))
        ReferencesChanged(container, changeType, object, index);
    // Comes last, so the object stays alive through ReferencesChanged.
    if (changeType == TInstantContentChangeType::ctRemove)
        Release();
}

void TQVInstantObject::GetDetailsStatementValues(QString& orderByClause) const {
    // DX is the storage name given to Description in QVInstantObjectClass, so details sort by
    // their description.
    orderByClause = QStringLiteral("DX");
}

void TQVInstantObject::Finalize() {
    // In-memory details are released through the master containers first; then the error list and
    // the remembered lists are freed, and the base Finalize runs last.
    ReleaseDetails();
    FErrorList.reset();
    ReleaseAll(FDetailsToDispose.get());
    ReleaseAll(FDetailsToStore.get());
    FDetailsToDispose.reset();
    FDetailsToStore.reset();
    TInstantObject::Finalize();
}

QString TQVInstantObject::GetDescription() const {
    return F_Description ? F_Description->Value() : QString();
}

void TQVInstantObject::SetDescription(const QString& value) {
    // Trims before storing, so "  Rome " is stored as "Rome" and a value of only spaces counts as
    // empty in CheckValues.
    if (F_Description)
        F_Description->SetValue(Trim(value));
}

void TQVInstantObject::CheckValues(TStringList& errorList) {
    // Appends and never clears, since Validate clears the list first. Owned objects need no Id.
    // Each caption starts as the attribute name, and GetAttributeCaption may replace it with the
    // translated caption.
    if (Id().isEmpty() && !IsOwned()) {
        QString caption = QStringLiteral("Id");
        GetAttributeCaption(QStringLiteral("Id"), caption);
        errorList.AddObject(Format(ERR_FIELD_REQUIRED(), {caption}), this);
    }
    if (GetDescription().isEmpty() && F_Description && F_Description->Required()) {
        QString caption = QStringLiteral("Description");
        GetAttributeCaption(QStringLiteral("Description"), caption);
        errorList.AddObject(Format(ERR_FIELD_REQUIRED(), {caption}), this);
    }
    UpdateAttributes();
}

void TQVInstantObject::GetReferenceToMaster(int, TQVInstantReference*& masterReference,
                                            QString& masterContainerName) const {
    // Both outputs empty mean no master reference at the given index.
    masterReference = nullptr;
    masterContainerName.clear();
}

int TQVInstantObject::GetCountDetails(TQVInstantReferences* references,
                                      const QString& masterAttribName) const {
    // Zero without a container; otherwise the container counts its in-memory details of this
    // object under the given master attribute.
    return references ? references->CountDetailsInMemory(this, masterAttribName) : 0;
}

void TQVInstantObject::RememberDetailsToDispose(TQVInstantReferences* container) {
    if (!container)
        return;
    // Walks from the last item to the first. Items that are not TQVInstantObject are skipped, and
    // each item kept gets its own reference through AddDetailToDispose.
    for (int i = container->Count() - 1; i >= 0; --i)
        if (auto* item = dynamic_cast<TQVInstantObject*>(container->Items(i)))
            AddDetailToDispose(item);
}

void TQVInstantObject::DisposeRememberedDetails() {
    if (!FDetailsToDispose)
        return;
    // Each Dispose uses caFail. If one throws, ReleaseAll below is not reached and the whole list,
    // already disposed items included, stays remembered.
    for (TInstantObject* item : *FDetailsToDispose)
        item->Dispose(TInstantConflictAction::caFail);
    ReleaseAll(FDetailsToDispose.get());
}

void TQVInstantObject::StoreRememberedDetails() {
    if (!FDetailsToStore)
        return;
    // Same pattern as the disposal loop: each Store uses caFail, and the references are given back
    // only after every store has returned.
    for (TInstantObject* item : *FDetailsToStore)
        item->Store(TInstantConflictAction::caFail);
    ReleaseAll(FDetailsToStore.get());
}

void TQVInstantObject::CanCloneAttribute(const TInstantAttribute* attribute, bool& canClone) const {
    // Only clears canClone and never sets it. Simple attributes and single references keep the
    // caller's value; every other category is refused. This is why Duplicate starts from true.
    const TInstantAttributeCategory category = attribute->Category();
    const bool single = category == TInstantAttributeCategory::acSimple ||
                        attribute->AttributeType() == TInstantAttributeType::atReference;
    if (!single)
        canClone = false;
}

bool TQVInstantObject::GetHiddenFilterParam(const QString&) const {
    // Every parameter is hidden unless this answer changes.
    return true;
}

QString TQVInstantObject::GetDetailDescription() const {
    return GetCaption();
}

void TQVInstantObject::AssignParamValue(TQVParam& param) const {
    // Names match without regard to case. Id and ClassName come from the object itself, before any
    // attribute is looked up.
    if (param.Name.compare(QLatin1String("Id"), Qt::CaseInsensitive) == 0) {
        param.DataType = ftWideString;
        param.Value = Variant(Id());
        return;
    }
    if (param.Name.compare(QLatin1String("ClassName"), Qt::CaseInsensitive) == 0) {
        param.DataType = ftWideString;
        param.Value = Variant(ClassName());
        return;
    }
    bool wantClass = false;
    TInstantAttribute* attribute = FindAttribute(param.Name);
    // Suffix fallbacks apply when no attribute has the exact name. "TeamId" looks up "Team", and
    // "TeamClass" looks up "Team" with wantClass set, so a reference yields its object's Id or its
    // class name.
    if (!attribute && param.Name.endsWith(QLatin1String("Id"), Qt::CaseInsensitive))
        attribute = FindAttribute(param.Name.left(param.Name.length() - 2));
    if (!attribute && param.Name.endsWith(QLatin1String("Class"), Qt::CaseInsensitive)) {
        attribute = FindAttribute(param.Name.left(param.Name.length() - 5));
        wantClass = attribute != nullptr;
    }
    // An unknown name leaves the parameter as it came.
    if (!attribute)
        return;
    if (auto* reference = dynamic_cast<TInstantReference*>(attribute)) {
        param.DataType = ftWideString;
        // An empty reference gives Null for both the Id form and the Class form.
        if (!reference->HasReference())
            param.Value = Variant::Null();
        else
            param.Value = Variant(wantClass ? reference->ObjectClassName() : reference->ObjectId());
        return;
    }
    bool missing = attribute->IsNull();
    // Required attributes keep empty strings and zero dates as real values. For the others, an
    // empty string or memo, or a zero date, time or date-time, counts as missing and becomes Null,
    // as does an attribute that is already null.
    if (!missing && !AttributeRequired(*attribute)) {
        const TInstantAttributeType type = attribute->AttributeType();
        if (type == TInstantAttributeType::atString || type == TInstantAttributeType::atMemo)
            missing = attribute->AsString().isEmpty();
        else if (IsTimeMaskOrDate(*attribute))
            missing = static_cast<TInstantDateTime*>(attribute)->Value() == 0;
    }
    // The data type is set even when the value is Null.
    param.DataType = FieldTypeOfAttribute(attribute->AttributeType());
    param.Value = missing ? Variant::Null() : attribute->AsVariant();
}

void TQVInstantObject::GetAttributeCaption(const QString& attributeName, QString& caption) const {
    // Only Id and Description get a caption here. Any other name leaves caption as the caller set
    // it, which CheckValues relies on for its default.
    if (attributeName == QLatin1String("Id"))
        caption = STR_ID_DESC();
    else if (attributeName == QLatin1String("Description"))
        caption = STR_DX_DESC();
}

void TQVInstantObject::GetAttributeEditCaption(const QString&, QString& caption) const {
    caption.clear();
}

void TQVInstantObject::GetAttributeColumnTitle(const QString&, QString& title) const {
    title.clear();
}

void TQVInstantObject::GetXMLTransferTexts(QString& importTitle, QString& importFilter,
                                           QString& exportTitle, QString& exportFilter,
                                           QString& defaultExt) const {
    importTitle = IMPORT_TITLE();
    importFilter = FILTER_XML();
    exportTitle = EXPORT_TITLE();
    exportFilter = FILTER_XML();
    // The default extension is given as the pattern "*.xml".
    defaultExt = QStringLiteral("*.xml");
}

void TQVInstantObject::GetHiddenFilterParams(TQVParams& params, QString& hiddenNames) const {
    // Every parameter gets its macro value first, hidden or not. Each hidden name is prefixed with
    // ';', so hiding Id and Season gives ";Id;Season" with a leading separator.
    hiddenNames.clear();
    for (TQVParam& param : params) {
        const bool hidden = GetHiddenFilterParam(param.Name);
        AssignMacroParamValue(param);
        if (hidden)
            hiddenNames += QLatin1Char(';') + param.Name;
    }
}

void TQVInstantObject::GetLookupValues(const QString&, TStringList&) const {}

void TQVInstantObject::GetLookupDescriptions(const QString&, TStringList&) const {}

void TQVInstantObject::GetAttributeDialogFilter(const QString&, QString&) const {}

void TQVInstantObject::GetRefreshLayoutFields(QString&) const {}

bool TQVInstantObject::WalkParentAttributes(const std::function<bool(TInstantAttribute*)>& visit) {
    // Throws EInstantError unless parent metadata exists and inherits from QVInstantObjectClass.
    const TInstantClassMetadata* parent = Metadata() ? Metadata()->ParentMetadata() : nullptr;
    if (!parent || !parent->InheritsFrom(QVInstantObjectClass()))
        throw EInstantError(QStringLiteral("[LoadParentMetadata]: Failed to load MetaData"));
    bool result = false;
    // A multi-language Description is visited first and skipped in the loop. The visit is
    // evaluated before ||, so every attribute is visited even after one returns true, and the
    // result is true when any visit returned true.
    if (F_Description && F_Description->IsMultiLanguage())
        result = visit(F_Description) || result;
    for (const TInstantAttributeMetadata& meta : parent->AttributeMetadatas()) {
        // In this class FindQVAttribute knows only Description and UpdateTimeStamp; any metadata
        // name it does not return is skipped.
        TInstantAttribute* attribute = FindQVAttribute(meta.Name);
        if (!attribute || attribute == F_Description)
            continue;
        result = visit(attribute) || result;
    }
    return result;
}

bool TQVInstantObject::ShowTranslationAttributes(bool show) {
    // Blocks re-entry while a call is running, for example when two objects reference each other.
    // The restorer puts the flag back when it leaves scope.
    if (FShowInProgress)
        return false;
    const TValueRestorer showing(FShowInProgress, true);
    // Strings and memos report only when they are multi-language. A reference whose value is a
    // TQVInstantObject passes the request on to that object.
    return WalkParentAttributes([show](TInstantAttribute* attribute) {
        if (auto* s = dynamic_cast<TQVInstantString*>(attribute))
            return s->IsMultiLanguage() && s->ShowTrxAttributes(show);
        if (auto* m = dynamic_cast<TQVInstantMemo*>(attribute))
            return m->IsMultiLanguage() && m->ShowTrxAttributes(show);
        if (auto* r = dynamic_cast<TQVInstantReference*>(attribute))
            if (auto* o = dynamic_cast<TQVInstantObject*>(r->Value()))
                return o->ShowTranslationAttributes(show);
        return false;
    });
}

bool TQVInstantObject::AutoTranslateAttributes() {
    // Walks the same attributes as ShowTranslationAttributes, calling AutoTrxAttributes(false) on
    // multi-language strings and memos and recursing into referenced TQVInstantObject values.
    return WalkParentAttributes([](TInstantAttribute* attribute) {
        if (auto* s = dynamic_cast<TQVInstantString*>(attribute))
            return s->IsMultiLanguage() && s->AutoTrxAttributes(false);
        if (auto* m = dynamic_cast<TQVInstantMemo*>(attribute))
            return m->IsMultiLanguage() && m->AutoTrxAttributes(false);
        if (auto* r = dynamic_cast<TQVInstantReference*>(attribute))
            if (auto* o = dynamic_cast<TQVInstantObject*>(r->Value()))
                return o->AutoTranslateAttributes();
        return false;
    });
}

void TQVInstantObject::GetMasterContainer(int, TQVInstantReferences*& references,
                                          QString& masterAttribName) const {
    // Means no master container at the given index; ReleaseDetails and DuplicateContainer read
    // these outputs.
    references = nullptr;
    masterAttribName.clear();
}

TInstantAttribute* TQVInstantObject::FindQVAttribute(const QString& name) const {
    // Matching ignores case; any other name gives nullptr, which WalkParentAttributes treats as
    // nothing to visit.
    if (name.compare(QLatin1String("Description"), Qt::CaseInsensitive) == 0)
        return F_Description;
    if (name.compare(QLatin1String("UpdateTimeStamp"), Qt::CaseInsensitive) == 0)
        return F_UpdateTimeStamp;
    return nullptr;
}

TStringList* TQVInstantObject::GetErrorList() {
    // Made on first use and kept until Finalize resets it.
    if (!FErrorList)
        FErrorList = std::make_unique<TStringList>();
    return FErrorList.get();
}

void TQVInstantObject::Validate() {
    // CheckValues fills a cleared list. Any entry raises one EInstantError whose message joins the
    // errors with CRLF, one per line.
    TStringList* errors = GetErrorList();
    errors->Clear();
    CheckValues(*errors);
    if (errors->Count() > 0)
        throw EInstantError(errors->ToQStringList().join(QStringLiteral("\r\n")));
}

// ---------------------------------------------------------------------------
// Files

QByteArray TQVInstantObject::SaveToXMLBytes(bool utf8) const {
    TMemoryStream stream;
    WriteObjectToStream(stream, TInstantStreamFormat::sfXML, *this);
    if (utf8)
        return stream.Bytes();
    // Without utf8, the UTF-8 XML is decoded, every non-ASCII unit is replaced by '?', and the
    // text is encoded again, so the bytes are plain ASCII and "Città" comes out as "Citt?".
    return ReplaceNonAscii(QString::fromUtf8(stream.Bytes())).toUtf8();
}

QByteArray TQVInstantObject::SaveToBinaryBytes() const {
    TMemoryStream stream;
    WriteObjectToStream(stream, TInstantStreamFormat::sfBinary, *this);
    return stream.Bytes();
}

// An object of class TTeam with Id "AB1" and description "Rome" gives: Error storing object
// TTeam('AB1'): "Rome", then a new line with the cause's message.
EWriteError TQVInstantObject::StoringError(const EWriteError& cause) const {
    // The object first; then the file's own words on which file failed and why
    // (a full disk), which the user needs to put it right.
    return EWriteError(Format(QStringLiteral("Error storing object %s('%s'): \"%s\""),
                              {ClassName(), Id(), GetDescription()}) +
                       QLatin1Char('\n') + cause.Message());
}

void TQVInstantObject::SaveToXMLFile(const QString& fileName, bool utf8) {
    try {
        // UTF-8 output goes through WriteObjectToXMLFile; the ASCII-only form is built in memory
        // and written with WriteFileAtomic. Only EWriteError is wrapped with the object's
        // identity, and other exceptions pass through unchanged.
        if (utf8)
            WriteObjectToXMLFile(fileName, *this);
        else
            WriteFileAtomic(fileName, SaveToXMLBytes(false));
    } catch (const EWriteError& e) {
        throw StoringError(e);
    }
}

void TQVInstantObject::SaveToBinaryFile(const QString& fileName) {
    // Serializing happens outside the try, so only an EWriteError from the write is wrapped.
    const QByteArray bytes = SaveToBinaryBytes();
    try {
        WriteFileAtomic(fileName, bytes);
    } catch (const EWriteError& e) {
        throw StoringError(e);
    }
}

void TQVInstantObject::SaveToFile(const QString& fileName) {
    // The plain file form is UTF-8 XML, which LoadFromFile reads back as XML.
    SaveToXMLFile(fileName, true);
}

void TQVInstantObject::LoadFromFile(const QString& fileName) {
    LoadFromBytes(ReadFileBytes(fileName), TInstantStreamFormat::sfXML);
}

void TQVInstantObject::LoadFromXMLFile(const QString& fileName) {
    LoadFromXMLBytes(ReadFileBytes(fileName));
}

void TQVInstantObject::LoadFromBinaryFile(const QString& fileName) {
    LoadFromBytes(ReadFileBytes(fileName), TInstantStreamFormat::sfBinary);
}

void TQVInstantObject::LoadFromBytes(const QByteArray& bytes, TInstantStreamFormat format) {
    LoadFromStreamBytes(bytes, format);
}

void TQVInstantObject::LoadFromXMLBytes(const QByteArray& bytes) {
    LoadFromStreamBytes(bytes, TInstantStreamFormat::sfXML);
}

void TQVInstantObject::LoadFromBinaryBytes(const QByteArray& bytes) {
    LoadFromStreamBytes(bytes, TInstantStreamFormat::sfBinary);
}

void TQVInstantObject::LoadFromStreamBytes(const QByteArray& bytes, TInstantStreamFormat format) {
    // Read into a fresh object at its model defaults: what the bytes do not
    // mention is the default, never a leftover of this object's old content.
    TInstantRef<TInstantObject> fresh =
        TInstantRef<TInstantObject>::Adopt(Metadata()->CreateObject(Connector()));
    {
        // Changes stay disabled while the fresh object is reset and read; the TScopeExit turns
        // them back on even when reading throws.
        fresh->DisableChanges();
        const TScopeExit enable([&fresh] { fresh->EnableChanges(); });
        // Every attribute goes back to its default and the Id is emptied, so any field or Id the
        // bytes leave out stays at its default.
        for (int i = 0; i < fresh->AttributeCount(); ++i)
            fresh->Attributes(i)->Reset();
        fresh->SetId(QString());
        TMemoryStream stream(bytes);
        // If this read throws, the exception leaves before TakeOverContent, so this object keeps
        // its old content and fresh goes out of scope.
        ReadObjectFromStream(stream, format, fresh.get(), Connector());
    }
    TakeOverContent(*fresh);
    // Marks the loaded content as unmodified once the takeover is done.
    Unchanged();
}

void TQVInstantObject::TakeOverContent(TInstantObject& source) {
    // Attributes match by name, and any the source lacks keep their current value.
    for (int i = 0; i < AttributeCount(); ++i) {
        TInstantAttribute* attribute = Attributes(i);
        TInstantAttribute* from = source.FindAttribute(attribute->Name());
        if (!from)
            continue;
        if (auto* part = dynamic_cast<TInstantPart*>(attribute)) {
            auto* fromPart = dynamic_cast<TInstantPart*>(from);
            if (!fromPart) {
                part->Assign(*from);
                continue;
            }
            // A single part moves its held object instead of copying it: held keeps the object
            // alive between detaching it from the source part and attaching it to this one.
            TInstantRef<TInstantObject> held =
                TInstantRef<TInstantObject>::Share(fromPart->HeldObject());
            fromPart->SetValue(nullptr);
            part->SetValue(held.get());
            held.release();
        } else if (auto* parts = dynamic_cast<TInstantParts*>(attribute)) {
            auto* fromParts = dynamic_cast<TInstantParts*>(from);
            if (!fromParts) {
                parts->Assign(*from);
                continue;
            }
            // Containers move their items with TakeOverItems rather than copying them. A source
            // attribute of another kind is copied with Assign instead.
            parts->TakeOverItems(*fromParts);
        } else {
            attribute->Assign(*from);
        }
    }
    // The Id is taken last through SetId, so it is reformatted and upper-cased like any other Id.
    SetId(source.Id());
    UpdateAttributes();
}

// ---------------------------------------------------------------------------
// Details

void TQVInstantObject::AddDetailToDispose(TInstantObject* item) {
    // A null item is ignored and the list is made on first use. Each call takes its own reference,
    // so an item added twice is listed and held twice.
    if (!item)
        return;
    if (!FDetailsToDispose)
        FDetailsToDispose = std::make_unique<std::vector<TInstantObject*>>();
    item->AddRef();
    FDetailsToDispose->push_back(item);
}

void TQVInstantObject::AddDetailToStore(TInstantObject* item) {
    // Same rules as AddDetailToDispose, for the list that StoreRememberedDetails works through.
    if (!item)
        return;
    if (!FDetailsToStore)
        FDetailsToStore = std::make_unique<std::vector<TInstantObject*>>();
    item->AddRef();
    FDetailsToStore->push_back(item);
}

void TQVInstantObject::ClearDetailsToDispose() {
    // Only gives back references; the remembered details are neither disposed nor stored.
    ReleaseAll(FDetailsToDispose.get());
}

void TQVInstantObject::ClearDetailsToStore() {
    ReleaseAll(FDetailsToStore.get());
}

void TQVInstantObject::ReferencesChanged(TInstantContainer*, TInstantContentChangeType,
                                         TInstantObject*, int) {}

void TQVInstantObject::ReleaseDetails() {
    // A nested call made while the loop below runs returns at once.
    if (ReleasingDetails)
        return;
    ReleasingDetails = true;
    const int count = GetMasterContainerCount();
    for (int i = 0; i < count; ++i) {
        TQVInstantReferences* references = nullptr;
        QString masterAttribName;
        GetMasterContainer(i, references, masterAttribName);
        // Containers without a master attribute name are skipped.
        if (references && !masterAttribName.isEmpty())
            references->ReleaseDetailsInMemory(this, masterAttribName);
    }
    ReleasingDetails = false;
}

TQVInstantObject* TQVInstantObject::Duplicate(TInstantObject* masterReference,
                                              const QString& masterAttribName) {
    // Creates a new object of this object's class on the same connector. When it is not a
    // TQVInstantObject, nullptr comes back and made releases it.
    TInstantRef<TInstantObject> made =
        TInstantRef<TInstantObject>::Adopt(Metadata()->CreateObject(Connector()));
    auto* copy = dynamic_cast<TQVInstantObject*>(made.get());
    if (!copy)
        return nullptr;
    // Description is copied here and skipped in the loop below.
    copy->SetDescription(GetDescription());
    for (const TInstantAttributeMetadata* meta : Metadata()->MemberMap()) {
        TInstantAttribute* from = FindAttribute(meta->Name);
        TInstantAttribute* to = copy->FindAttribute(meta->Name);
        if (!from || !to || from == F_Description)
            continue;
        // The attribute named masterAttribName, compared without case, is pointed at the new
        // master instead of copied, so the copy hangs under the new master rather than the old
        // one.
        if (auto* reference = dynamic_cast<TInstantReference*>(to);
            reference && !masterAttribName.isEmpty() &&
            meta->Name.compare(masterAttribName, Qt::CaseInsensitive) == 0) {
            reference->SetValue(masterReference);
            continue;
        }
        // Starts true because CanCloneAttribute only ever clears it.
        bool canClone = true;
        CanCloneAttribute(from, canClone);
        if (canClone)
            to->Assign(*from);
    }
    copy->UpdateAttributes();
    // The reference made held passes to the caller, which DuplicateContainer and DuplicateAndStore
    // adopt.
    made.release();
    return copy;
}

void TQVInstantObject::DuplicateReferences(TQVInstantObject* source) {
    // Called on the copy with the original as source. Every TQVInstantReferences of the source
    // whose name this object also has gets its items duplicated into this object's container of
    // that name.
    if (!source)
        return;
    for (int i = 0; i < source->AttributeCount(); ++i) {
        auto* from = dynamic_cast<TQVInstantReferences*>(source->Attributes(i));
        if (!from)
            continue;
        auto* to = dynamic_cast<TQVInstantReferences*>(FindAttribute(from->Name()));
        if (to)
            DuplicateContainer(from, to);
    }
}

void TQVInstantObject::DuplicateContainer(TQVInstantReferences* source,
                                          TQVInstantReferences* target) {
    QString masterAttribName;
    const int count = GetMasterContainerCount();
    // Finds the master container index that maps to target, to learn the attribute its items use
    // to point at their master. If none is found, the copy stops with an EInstantError.
    for (int i = 0; i < count && masterAttribName.isEmpty(); ++i) {
        TQVInstantReferences* references = nullptr;
        QString name;
        GetMasterContainer(i, references, name);
        if (references == target)
            masterAttribName = name;
    }
    if (masterAttribName.isEmpty())
        throw EInstantError(
            QStringLiteral("Errore durante la clonazione: Impossibile determinare il "
                           "MasterAttribName per il contenitore ") +
            target->Name());
    // Each item is duplicated with this object as master, stored, then added to target. Items that
    // are not TQVInstantObject, or whose Duplicate gives nullptr, are skipped. Only an item's own
    // attributes are copied, because Duplicate does not go into the item's containers.
    for (int i = 0; i < source->Count(); ++i) {
        auto* item = dynamic_cast<TQVInstantObject*>(source->Items(i));
        if (!item)
            continue;
        TInstantRef<TQVInstantObject> copy =
            TInstantRef<TQVInstantObject>::Adopt(item->Duplicate(this, masterAttribName));
        if (!copy)
            continue;
        copy->Store(TInstantConflictAction::caFail);
        target->Add(copy.get());
    }
}

TQVInstantObject* TQVInstantObject::DuplicateAndStore(TInstantObject* masterReference,
                                                      const QString& masterAttribName) {
    try {
        TInstantRef<TQVInstantObject> copy =
            TInstantRef<TQVInstantObject>::Adopt(Duplicate(masterReference, masterAttribName));
        if (!copy)
            return nullptr;
        // The copy is stored before its details are duplicated, so it is already persistent when
        // detail copies pointing to it are stored. It is stored again after its containers are
        // filled.
        copy->Store(TInstantConflictAction::caFail);
        copy->DuplicateReferences(this);
        copy->Store(TInstantConflictAction::caFail);
        return copy.release();
    } catch (const std::exception&) {
        return nullptr;
    }
}

// ---------------------------------------------------------------------------
// Caption templates

void TQVInstantObject::GetExpandedCaption(QString& templ) const {
    // Collect the referenced paths first, then substitute in one pass, so that
    // a value holding "{" is shown as it is and never expanded again.
    QSet<QString> wanted;
    QHash<QString, QString> values;
    // First pass: the text between each '{' and the next '}' is a wanted path, so
    // "{Team.Description} {Events[2].Description}" wants "Team.Description" and
    // "Events[2].Description". An unclosed '{' ends the scan.
    for (qsizetype from = 0;;) {
        const qsizetype open = templ.indexOf(u'{', from);
        if (open < 0)
            break;
        const qsizetype close = templ.indexOf(u'}', open + 1);
        if (close < 0)
            break;
        wanted.insert(templ.mid(open + 1, close - open - 1));
        from = close + 1;
    }
    // With no complete placeholder, a template holding a stray '{' becomes empty, and one without
    // braces stays as it is.
    if (wanted.isEmpty()) {
        if (templ.contains(u'{'))
            templ.clear();
        return;
    }
    struct Walker {
        const QSet<QString>& wanted;
        QHash<QString, QString>& values;
        // Compares counts only. values holds only wanted paths, each once, so equal sizes mean
        // every wanted path was found.
        bool Done() const { return values.size() >= wanted.size(); }
        // Whether a path still wanted lies below the one given: the walk goes
        // into parts, references and containers only then, not through every
        // event of a game for one team's name.
        bool Leads(const QString& path) const {
            for (const QString& w : wanted)
                if (w.size() > path.size() && w.startsWith(path) &&
                    (w[path.size()] == u'.' || w[path.size()] == u'[') && !values.contains(w))
                    return true;
            return false;
        }
        // Builds dotted paths such as "Team", then "Team.Description" at top level. For an item of
        // a container, the item number, counting from 1, goes in brackets, as in
        // "Events[2].Description".
        QString PathOf(const QString& name, const QString& prefix,
                       const TInstantContainer* container, int itemNo) const {
            if (!container)
                return prefix.isEmpty() ? name : prefix + QLatin1Char('.') + name;
            return prefix + QLatin1Char('[') + QString::number(itemNo) + QStringLiteral("].") +
                   name;
        }
        void Visit(const TQVInstantObject& object, const QString& prefix,
                   const TInstantContainer* container, int itemNo) {
            // Description and UpdateTimeStamp come first, then each attribute the class metadata
            // lists. An attribute listed again is visited again, but its value is stored only
            // once.
            std::vector<TInstantAttribute*> attributes;
            attributes.push_back(object.F_Description);
            attributes.push_back(object.F_UpdateTimeStamp);
            for (const TInstantAttributeMetadata& meta : object.Metadata()->AttributeMetadatas())
                if (TInstantAttribute* a = object.FindAttribute(meta.Name))
                    attributes.push_back(a);
            for (TInstantAttribute* a : attributes) {
                if (Done())
                    return;
                if (!a)
                    continue;
                const QString path = PathOf(a->Name(), prefix, container, itemNo);
                // Complex attributes are entered only when Leads finds a wanted path below them.
                if (dynamic_cast<TInstantComplex*>(a) && !Leads(path))
                    continue;
                if (auto* list = dynamic_cast<TInstantContainer*>(a)) {
                    // The walk stops as soon as every wanted path has a value.
                    for (int i = 0; i < list->Count() && !Done(); ++i)
                        if (auto* item = dynamic_cast<TQVInstantObject*>(list->Items(i)))
                            Visit(*item, path, list, i + 1);
                } else if (auto* part = dynamic_cast<TInstantPart*>(a)) {
                    if (auto* held = dynamic_cast<TQVInstantObject*>(part->HeldObject()))
                        Visit(*held, path, container, 0);
                } else if (auto* reference = dynamic_cast<TInstantReference*>(a)) {
                    if (auto* held = dynamic_cast<TQVInstantObject*>(reference->Value()))
                        Visit(*held, path, container, 0);
                } else if (wanted.contains(path) && !values.contains(path)) {
                    values.insert(path, a->AsString());
                }
            }
        }
    } walker{wanted, values};
    walker.Visit(*this, QString(), nullptr, 0);

    QString result;
    result.reserve(templ.size());
    // Second pass: text between placeholders is copied as is, and each placeholder is replaced by
    // its value, which is never scanned again.
    for (qsizetype pos = 0; pos < templ.size();) {
        const qsizetype open = templ.indexOf(u'{', pos);
        if (open < 0) {
            result += QStringView(templ).mid(pos);
            break;
        }
        const qsizetype close = templ.indexOf(u'}', open + 1);
        // An unclosed '{' after earlier placeholders also counts as unresolved, as does any path
        // the walk did not find, so "{Description} {Missing}" yields empty text.
        const auto found =
            close < 0 ? values.constEnd() : values.constFind(templ.mid(open + 1, close - open - 1));
        if (found == values.constEnd()) {
            // A reference left unresolved: the designed result is the empty text.
            templ.clear();
            return;
        }
        result += QStringView(templ).mid(pos, open - pos);
        result += found.value();
        pos = close + 1;
    }
    templ = result;
}

// ---------------------------------------------------------------------------
// Parameter macros

void AssignMacroParamValue(TQVParam& param) {
    // Names match in full and without regard to case, and every name in a macro's list gives the
    // same value.
    const auto is = [&param](std::initializer_list<const char*> names) {
        for (const char* n : names)
            if (param.Name.compare(QLatin1String(n), Qt::CaseInsensitive) == 0)
                return true;
        return false;
    };
    // Today's year, month and day are decoded once for the month macros.
    const TDateTime today = Date();
    int year = 0, month = 0, day = 0;
    DecodeDate(today, year, month, day);
    // Names not listed below leave the parameter unchanged.
    if (is({"No", "False"})) {
        param.DataType = ftBoolean;
        param.Value = Variant(false);
    } else if (is({"Si", "Yes", "True"})) {
        param.DataType = ftBoolean;
        param.Value = Variant(true);
    } else if (is({"Oggi", "Today"})) {
        param.DataType = ftDateTime;
        param.Value = Variant::FromDateTime(today);
    } else if (is({"Adesso", "Now"})) {
        param.DataType = ftDateTime;
        param.Value = Variant::FromDateTime(Now());
    } else if (is({"DataVuota", "EmptyDate"})) {
        param.DataType = ftDateTime;
        // EmptyDate gives the date-time value zero, while NullDate gives Null.
        param.Value = Variant::FromDateTime(0);
    } else if (is({"DataNulla", "NullDate"})) {
        param.DataType = ftDateTime;
        param.Value = Variant::Null();
    } else if (is({"InizioMese", "StartOfMonth"})) {
        param.DataType = ftDateTime;
        // Month bounds use today's month. Its last day comes from DaysInAMonth, which counts leap
        // years for February.
        param.Value = Variant::FromDateTime(EncodeDate(year, month, 1));
    } else if (is({"FineMese", "EndOfMonth"})) {
        param.DataType = ftDateTime;
        param.Value = Variant::FromDateTime(EncodeDate(year, month, DaysInAMonth(year, month)));
    } else if (is({"InizioMesePrec", "StartOfPrecMonth", "FineMesePrec", "EndOfPrecMonth"})) {
        // In January the previous month is December of the year before; in any other month it is
        // the same year and the month minus one.
        const int precYear = month == 1 ? year - 1 : year;
        const int precMonth = month == 1 ? 12 : month - 1;
        const bool start = is({"InizioMesePrec", "StartOfPrecMonth"});
        param.DataType = ftDateTime;
        param.Value = Variant::FromDateTime(
            EncodeDate(precYear, precMonth, start ? 1 : DaysInAMonth(precYear, precMonth)));
    } else if (is({"Ab", "Dal", "Bis", "Al"})) {
        // These four names only get the ftDate type, and their value is left as it came.
        param.DataType = ftDate;
    }
}

// ---------------------------------------------------------------------------
// Class lookups

QString ResolveInstantClassName(const QString& name) {
    // A name not starting with 'T' or 't' is tried with 'T' in front first, then as given, so
    // "Team" tries "TTeam" and then "Team". The result is the name that matched, or empty text
    // when none matched or the class is not persistent.
    QString candidate = name;
    if (!name.startsWith(u'T') && !name.startsWith(u't'))
        candidate = QLatin1Char('T') + name;
    const TInstantStreamableClass* cls = FindInstantStreamableClass(candidate);
    if (!cls) {
        candidate = name;
        cls = FindInstantStreamableClass(candidate);
    }
    return cls && cls->IsPersistent() ? candidate : QString();
}

const TInstantClassMetadata* GetInstantClassByName(const QString& className) {
    // Throws EQVLookupException when the name is not registered, and when the class is not
    // persistent or is not TInstantClassMetadata.
    const TInstantStreamableClass* cls = FindInstantStreamableClass(className);
    if (!cls)
        throw EQVLookupException(
            Format(QStringLiteral("la classe %s non è registrata"), {className}));
    const auto* metadata = dynamic_cast<const TInstantClassMetadata*>(cls);
    if (!metadata || !cls->IsPersistent())
        throw EQVLookupException(Format(QStringLiteral("la classe %s non deriva da TInstantObject"),
                                        {QLatin1Char('T') + className}));
    return metadata;
}

// Returns the Id unchanged for every class, though SetId still passes each Id through here.
QString ReformatIdForClass(const QString& id, const QString&) {
    return id;
}

void AssignObjectById(TInstantObject& target, const QString& id, const QString& propertyName,
                      TInstantConnector* connector, const QString& className) {
    // objectProperty holds only for a published object property that has a setter.
    const TInstantPropertyInfo* property =
        target.Metadata() ? target.Metadata()->FindProperty(propertyName) : nullptr;
    const bool objectProperty =
        property && property->Kind == TInstantPropertyKind::pkObject && property->SetObject;
    // An empty id clears an object property and never looks anything up; on any other property it
    // does nothing.
    if (id.isEmpty()) {
        if (objectProperty)
            property->SetObject(target, nullptr);
        return;
    }
    // An unknown class name throws here, before any retrieval.
    const TInstantClassMetadata* cls = GetInstantClassByName(className);
    TInstantRef<TInstantObject> found =
        TInstantRef<TInstantObject>::Adopt(cls->Retrieve(id, connector));
    // A missing object is reported with the property's caption when target is a TQVInstantObject,
    // and with the property name otherwise.
    if (!found) {
        QString caption = propertyName;
        if (const auto* qv = dynamic_cast<const TQVInstantObject*>(&target))
            qv->GetAttributeCaption(propertyName, caption);
        throw EQVLookupException(Format(ERR_ID_NOT_FOUND(), {caption, id}));
    }
    // For a property that is not an object property, the call only checks that the id exists.
    if (!objectProperty)
        return;
    const TInstantClassMetadata* propertyClass = FindInstantClass(property->ObjectClassName);
    // When the property's declared class is known, the found object must inherit from it; an
    // unknown declared class skips the check.
    if (propertyClass && !found->StreamableClass()->InheritsFrom(propertyClass))
        throw EQVLookupException(
            Format(ERR_CLASSE_RIF(), {property->ObjectClassName, propertyName, className}));
    property->SetObject(target, found.get());
}
