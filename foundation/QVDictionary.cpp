/*
 * Wraps a pluggable resolver that reads a data dictionary, forwarding its dictionary calls after
 * checking that one is assigned. One program-wide default dictionary is tracked in a file-scope
 * pointer. The active flag follows the resolver's own results from Connect and Disconnect, and
 * changing the path or the resolver first disconnects an active dictionary. Field metadata travels
 * in a TAttributeAndFieldProperties record: InitAttributeAndFieldProperties fills it from a field,
 * the resolver overwrites what the dictionary knows, and UpdateFieldProperties writes back only
 * the values that differ.
 */
#include "foundation/QVDictionary.h"

#include "foundation/QVDbLib.h"
#include "platform/comp/TypInfo.h"

namespace {

// The program-wide default dictionary; none until one is marked as default.
TQVDictionary* DefaultDictionary = nullptr;

// Fixed text without translation, as the dictionary has always shown it.
const QString UnassignedResolverText =
    QStringLiteral("La proprietà \"%s\" del componente \"%s\" non è stata assegnata");
const QString AttributeNotFoundText = QStringLiteral("Attribute \"%s\" of \"%s\" not found!");

// A file name keeps its folder, with the trailing separator ("\" or "/").
QString FolderOf(const QString& pathName) {
    // Takes whichever separator comes last, so mixed separators work; e.g. "data/dict.db" gives
    // "data/". A name without a separator gives -1 from both searches and an empty folder.
    const qsizetype separator = std::max(pathName.lastIndexOf(u'/'), pathName.lastIndexOf(u'\\'));
    return pathName.left(separator + 1);
}

// The comparison skips a write when the field already holds the value.
void UpdateTextProperty(TField* field, const QString& name, const QString& value) {
    if (HasProperty(field, name) && GetStrPropIfExists(field, name) != value)
        SetStrPropIfExists(field, name, value);
}

} // namespace

TQVDictionary::TQVDictionary(QObject* owner) : QObject(owner) {}

TQVDictionary::~TQVDictionary() {
    // Clears the default only when it is this instance, so destroying another dictionary leaves
    // the default alone and none points at a destroyed object.
    if (DefaultDictionary == this)
        DefaultDictionary = nullptr;
}

TQVDictionary* TQVDictionary::GetDefaultDictionary() {
    return DefaultDictionary;
}

// Appends the list-layout suffix; e.g. "Player" gives "Player_E".
QString TQVDictionary::GetCodiceLayoutElencoStd(const QString& className) {
    return className + QStringLiteral("_E");
}

// Appends the map-layout suffix; e.g. "Player" gives "Player_M".
QString TQVDictionary::GetCodiceLayoutMappaStd(const QString& className) {
    return className + QStringLiteral("_M");
}

void TQVDictionary::SetPathName(const QString& value) {
    // Only the folder is kept, so a new file name in the same folder counts as no change.
    const QString folder = FolderOf(value);
    if (folder == FPathName)
        return;
    // Disconnects under the old folder before the new one is stored.
    if (FActive)
        Disconnect();
    FPathName = folder;
}

void TQVDictionary::SetActive(bool value) {
    if (value == FActive)
        return;
    // Connect(true) asks the resolver to cache the dictionary classes; FActive takes the
    // resolver's result, so Active may stay false after being set true.
    if (value)
        Connect(true);
    else
        Disconnect();
}

bool TQVDictionary::isDefault() const {
    return DefaultDictionary == this;
}

void TQVDictionary::SetIsDefault(bool value) {
    // Setting true replaces any other default; setting false clears the default only when it is
    // this one.
    if (value)
        DefaultDictionary = this;
    else if (DefaultDictionary == this)
        DefaultDictionary = nullptr;
}

void TQVDictionary::SetDictionaryResolver(TQVDictionaryResolver* value) {
    if (value == FDictionaryResolver)
        return;
    if (FActive)
        Disconnect();
    // The old destroyed-signal connection is dropped before the new resolver is stored, so
    // destroying the old resolver no longer clears the field.
    disconnect(FResolverConnection);
    FDictionaryResolver = value;
    if (value)
        FResolverConnection =
            connect(value, &QObject::destroyed, this, &TQVDictionary::ResolverDestroyed);
}

void TQVDictionary::ResolverDestroyed() {
    // The connection went with the resolver.
    FDictionaryResolver = nullptr;
    // The flag is reset directly because Disconnect would throw with no resolver left.
    FActive = false;
}

TQVDictionaryResolver* TQVDictionary::CheckResolver() const {
    // Every forwarding method passes through here, so each raises EComponentError naming the
    // property and this component while no resolver is set.
    if (!FDictionaryResolver)
        throw EComponentError(
            Format(UnassignedResolverText, {QStringLiteral("DictionaryResolver"), objectName()}));
    return FDictionaryResolver;
}

void TQVDictionary::Connect(bool cacheDictionaryClasses) {
    // The check comes before the call, so with no resolver FActive keeps its value and the call
    // raises.
    FActive = CheckResolver()->Connect(FPathName, cacheDictionaryClasses);
}

void TQVDictionary::Disconnect() {
    TQVDictionaryResolver* resolver = CheckResolver();
    // The resolver is asked only while active, and the flag clears only when it reports success;
    // with no resolver this raises even when inactive.
    if (FActive && resolver->Disconnect())
        FActive = false;
}

int TQVDictionary::GetFieldsProperties(TDataSet* dataSet, const QString& className, int nameType,
                                       int fieldNameType) {
    // The resolver is checked before the null test, so a missing resolver raises even for a null
    // data set.
    TQVDictionaryResolver* resolver = CheckResolver();
    if (!dataSet)
        return 0;
    int known = 0;
    // Iterates over a copy of the field pointers taken before any field is updated.
    const std::vector<TField*> fields(dataSet->Fields().begin(), dataSet->Fields().end());
    for (TField* field : fields) {
        // Seeded with the field's current values, so whatever the resolver leaves unchanged is
        // written back as it was and causes no write.
        TAttributeAndFieldProperties properties = InitAttributeAndFieldProperties(field);
        if (resolver->GetAttributeProperties(properties, className, field->FieldName(), nameType,
                                             fieldNameType, 0, 0)) {
            UpdateFieldProperties(field, properties);
            ++known;
        }
    }
    // Counts the fields the resolver knew; e.g. with 5 fields of which 3 are in the dictionary,
    // the result is 3 and the other 2 are left untouched.
    return known;
}

TAttributeAndFieldProperties TQVDictionary::GetAttributeProperties(const QString& className,
                                                                   const QString& attributeName) {
    TQVDictionaryResolver* resolver = CheckResolver();
    TAttributeAndFieldProperties properties;
    // Unlike GetFieldsProperties, an unknown attribute raises EComponentError instead of being
    // skipped, and the record starts from default values rather than from a field.
    if (!resolver->GetAttributeProperties(properties, className, attributeName, 0, 0, 0, 0))
        throw EComponentError(Format(AttributeNotFoundText, {attributeName, className}));
    return properties;
}

bool TQVDictionary::GetStandardLayout(const QString& className, const QString& layoutCode,
                                      TStringList& layout) {
    TQVDictionaryResolver* resolver = CheckResolver();
    // Cleared first, so a false result leaves the list empty unless the resolver added lines.
    layout.Clear();
    return resolver->GetStandardLayout(className, layoutCode, layout);
}

void TQVDictionary::SaveStandardLayout(const QString& className, const QString& layoutCode,
                                       const TStringList& layout, QObject* layoutObject) {
    CheckResolver()->SaveStandardLayout(className, layoutCode, layout, layoutObject);
}

int TQVDictionary::GetHelpContext(const QString& className, const QString& propertyName) {
    return CheckResolver()->GetHelpContext(className, propertyName);
}

bool TQVDictionary::AdjustClassName(QString& className) {
    return CheckResolver()->AdjustClassName(className);
}

void TQVDictionary::CheckPath() {
    CheckResolver()->CheckPath();
}

QObject* TQVDictionary::GetConnectionObject() {
    return CheckResolver()->GetConnectionObject();
}

void TQVDictionary::ComputeDictClasses() {
    CheckResolver()->ComputeDictClasses();
}

void TQVDictionary::GetDictClasses(TStringList& classList) {
    CheckResolver()->GetDictClasses(classList);
}

TAttributeAndFieldProperties TQVDictionary::InitAttributeAndFieldProperties(const TField* field) {
    TAttributeAndFieldProperties properties;
    if (!field)
        return properties;
    // String and memo attributes are exclusive branches; a field that is neither leaves these
    // extended values at their defaults.
    if (const auto* text = dynamic_cast<const TQVStringFieldAttributes*>(field)) {
        properties.ExtFieldType = text->ExtFieldType();
        properties.MultiValueContentType = text->MultiValueContentType();
        properties.OnlyAllowed = text->OnlyAllowed();
    } else if (const auto* memo = dynamic_cast<const TQVMemoFieldAttributes*>(field)) {
        properties.ExtMemoFieldType = memo->ExtMemoFieldType();
    }
    properties.FieldName = field->FieldName();
    properties.Origin = field->Origin();
    properties.EditCaption = GetStrPropIfExists(field, QStringLiteral("EditCaption"));
    properties.ColumnTitle = GetStrPropIfExists(field, QStringLiteral("ColumnTitle"));
    // Date-time is tested first; only numeric fields carry an edit format.
    if (const auto* dateTime = qobject_cast<const TDateTimeField*>(field)) {
        properties.DisplayFormat = dateTime->DisplayFormat();
    } else if (const auto* numeric = qobject_cast<const TNumericField*>(field)) {
        properties.DisplayFormat = numeric->DisplayFormat();
        properties.EditFormat = numeric->EditFormat();
    }
    properties.DisplayLabel = field->DisplayLabel();
    properties.DisplayWidth = field->DisplayWidth();
    properties.Editable = IsFieldEditable(field);
    properties.EditMask = field->EditMask();
    properties.KeyFields = field->KeyFields();
    properties.Required = field->Required();
    properties.Visible = field->Visible();
    return properties;
}

void TQVDictionary::UpdateFieldProperties(TField* field,
                                          const TAttributeAndFieldProperties& properties) {
    if (!field)
        return;
    // Each setter runs only when the value differs, so a field whose values already match receives
    // no property writes.
    if (field->DisplayLabel() != properties.DisplayLabel)
        field->SetDisplayLabel(properties.DisplayLabel);
    UpdateTextProperty(field, QStringLiteral("EditCaption"), properties.EditCaption);
    UpdateTextProperty(field, QStringLiteral("ColumnTitle"), properties.ColumnTitle);
    if (field->Visible() != properties.Visible)
        field->SetVisible(properties.Visible);
    if (field->Required() != properties.Required)
        field->SetRequired(properties.Required);
    // Key fields cannot change under an open data set.
    if (!properties.KeyFields.isEmpty() && (!field->DataSet() || !field->DataSet()->Active()) &&
        field->KeyFields() != properties.KeyFields)
        field->SetKeyFields(properties.KeyFields);
    // Editable is written only on fields that publish it, and read as a Boolean for the
    // comparison.
    const QString editable = QStringLiteral("Editable");
    if (HasProperty(field, editable) &&
        GetPropValue(field, editable).AsBoolean() != properties.Editable)
        SetPropValue(field, editable, Variant(properties.Editable));
    if (field->DisplayWidth() != properties.DisplayWidth)
        field->SetDisplayWidth(properties.DisplayWidth);
    if (field->EditMask() != properties.EditMask)
        field->SetEditMask(properties.EditMask);
    // These type branches mirror those of InitAttributeAndFieldProperties; ForColor is written
    // only for TQVIntegerField, inside the numeric branch.
    if (auto* text = dynamic_cast<TQVStringFieldAttributes*>(field)) {
        if (text->ExtFieldType() != properties.ExtFieldType)
            text->SetExtFieldType(properties.ExtFieldType);
        if (text->MultiValueContentType() != properties.MultiValueContentType)
            text->SetMultiValueContentType(properties.MultiValueContentType);
        if (text->OnlyAllowed() != properties.OnlyAllowed)
            text->SetOnlyAllowed(properties.OnlyAllowed);
    } else if (auto* memo = dynamic_cast<TQVMemoFieldAttributes*>(field)) {
        if (memo->ExtMemoFieldType() != properties.ExtMemoFieldType)
            memo->SetExtMemoFieldType(properties.ExtMemoFieldType);
    } else if (auto* dateTime = qobject_cast<TDateTimeField*>(field)) {
        if (dateTime->DisplayFormat() != properties.DisplayFormat)
            dateTime->SetDisplayFormat(properties.DisplayFormat);
    } else if (auto* numeric = qobject_cast<TNumericField*>(field)) {
        if (numeric->DisplayFormat() != properties.DisplayFormat)
            numeric->SetDisplayFormat(properties.DisplayFormat);
        if (auto* integer = qobject_cast<TQVIntegerField*>(field);
            integer && integer->ForColor() != properties.ForColor)
            integer->SetForColor(properties.ForColor);
    }
    if (field->Origin() != properties.Origin)
        field->SetOrigin(properties.Origin);
}
