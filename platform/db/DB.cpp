/*
 * Implements a data set framework made of field definitions, typed field objects, a record cursor,
 * and the data source and link chain that passes events on to views. TDataSet keeps FOrder, the
 * record ids from InternalRecordIds that pass the range and filter checks, sorted by
 * InternalSortKeys. FPos indexes FOrder, and FCurrent holds the current record's values in the
 * per-field slots that BindFields assigns. Fields read and write through GetFieldData and
 * SetFieldData, which pick the active buffer. Every change goes through DataEvent, which reaches
 * each linked TDataSource and then its TDataLinks.
 */
#include "platform/db/DB.h"

#include "platform/db/DBFilter.h"

#include "platform/rtl/AtomicFile.h"
#include "platform/rtl/Guards.h"

#include <QFile>
#include <QLocale>

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <utility>

// Texts of the original platform, kept as they were.
namespace {
const char* const SFieldNotFound = "Field '%1' not found";
const char* const SNotEditing = "Dataset not in edit or insert mode";
const char* const SDataSetClosed = "Cannot perform this operation on a closed dataset";
const char* const SDataSetOpen = "Cannot perform this operation on an open dataset";
const char* const SDataSetEmpty = "Cannot perform this operation on an empty dataset";
const char* const SDataSetReadOnly = "Cannot modify a read-only dataset";
const char* const SFieldReadOnly = "Field '%1' cannot be modified";
const char* const SFieldRequired = "Field '%1' must have a value";
const char* const SFieldAccessError = "Cannot access field '%1' as type %2";
const char* const SInvalidIntegerValue = "'%1' is not a valid integer value for field '%2'";
const char* const SInvalidFloatValue = "'%1' is not a valid floating point value for field '%2'";
const char* const SInvalidBoolValue = "'%1' is not a valid boolean value for field '%2'";
const char* const SFieldRangeError =
    "%1 is not a valid value for field '%2'. The allowed range is %3 to %4";
const char* const SIndexNotFound = "Index '%1' not found";
const char* const SDuplicateFieldName = "Duplicate field name '%1'";
const char* const SNoDataSet = "Field '%1' has no dataset";
const char* const SBookmarkNotFound = "Record not found";

// The texts are Latin-1 literals; callers fill the %1..%4 markers with QString::arg.
QString Msg(const char* text) {
    return QString::fromLatin1(text);
}

// For its lifetime, points the data set's temporary buffer slot at a given record buffer and sets
// a temporary state, then restores both on destruction, even during unwinding. This lets
// calculated-field and filter handlers reach that record through ActiveBuffer and SetFieldData.
class TempBufferScope {
public:
    TempBufferScope(TRecordBuffer*& slot, TRecordBuffer* value, TDataSetState& state,
                    TDataSetState tempState)
        : FSlot(slot), FOld(slot), FState(state), FOldState(state) {
        FSlot = value;
        FState = tempState;
    }
    ~TempBufferScope() {
        FSlot = FOld;
        FState = FOldState;
    }

private:
    TRecordBuffer*& FSlot;
    TRecordBuffer* FOld;
    TDataSetState& FState;
    TDataSetState FOldState;
};

// Shortest round-trip form, so 0.1 prints as "0.1" and 32767 as "32767" in range error texts.
QString FormatNumber(double value) {
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

// An invalid QVariant means a null value. Date and time fields store a double, so the double is
// wrapped back into a date-time Variant; other types pass through unchanged.
Variant NativeToVariant(const TField* field, const QVariant& v) {
    if (!v.isValid())
        return Variant::Null();
    switch (field->DataType()) {
    case ftDate:
    case ftTime:
    case ftDateTime:
    case ftTimeStamp:
        return Variant::FromDateTime(v.toDouble());
    default:
        return Variant(v);
    }
}

bool IsTextField(const TField* f) {
    return IsTextFieldType(f->DataType());
}

} // namespace

// Memo types count as text too, so MatchRecord compares them as strings.
bool IsTextFieldType(TFieldType type) {
    switch (type) {
    case ftString:
    case ftFixedChar:
    case ftWideString:
    case ftFixedWideChar:
    case ftGuid:
    case ftMemo:
    case ftFmtMemo:
    case ftWideMemo:
        return true;
    default:
        return false;
    }
}

// Always throws. When the component has an object name it becomes a prefix, as in "Orders: Field
// 'X' not found".
void DatabaseError(const QString& message, const QObject* component) {
    if (component && !component->objectName().isEmpty())
        throw EDatabaseError(component->objectName() + QStringLiteral(": ") + message);
    throw EDatabaseError(message);
}

// Splits on ';', trims each part and drops empty ones, so " A; ;B " gives [A, B].
QStringList SplitFieldNames(const QString& fieldNames) {
    QStringList out;
    for (const QString& part : fieldNames.split(';')) {
        const QString name = part.trimmed();
        if (!name.isEmpty())
            out << name;
    }
    return out;
}

// ---------------------------------------------------------------------------
// TFieldDef / TFieldDefs

TFieldDef::TFieldDef(TFieldDefs* owner, const QString& name, TFieldType dataType, int size,
                     bool required)
    : FOwner(owner), FName(name), FDataType(dataType), FSize(size) {
    SetRequired(required);
}

TFieldDef::~TFieldDef() = default;

void TFieldDef::SetRequired(bool value) {
    if (value)
        FAttributes |= faRequired;
    else
        FAttributes &= ~static_cast<unsigned>(faRequired);
}

// A one-based position found by a linear search on each call, so it shifts when an earlier
// definition is deleted. It is 0 when there is no owner.
int TFieldDef::FieldNo() const {
    return FOwner ? FOwner->IndexOfDef(this) + 1 : 0;
}

TFieldDefs& TFieldDef::ChildDefs() {
    // Created on first access. The child list shares the owner's data set and names this
    // definition as its parent.
    if (!FChildDefs)
        FChildDefs = std::make_unique<TFieldDefs>(FOwner ? FOwner->DataSet() : nullptr, this);
    return *FChildDefs;
}

bool TFieldDef::HasChildDefs() const {
    return FChildDefs && FChildDefs->Count() > 0;
}

TFieldDefs::TFieldDefs(TDataSet* dataSet, TFieldDef* parentDef)
    : FDataSet(dataSet), FParentDef(parentDef) {}

TFieldDefs::~TFieldDefs() = default;

TFieldDef* TFieldDefs::Items(int index) const {
    // Throws EListError, with the index in the text, for any index outside 0..Count()-1.
    if (index < 0 || index >= Count())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    return FItems[static_cast<size_t>(index)].get();
}

TFieldDef* TFieldDefs::Add(const QString& name, TFieldType dataType, int size, bool required) {
    // Names must be unique ignoring case, so adding "id" after "ID" raises the duplicate error.
    if (name.isEmpty())
        DatabaseError(QStringLiteral("Field name missing"));
    if (IndexOf(name) >= 0)
        DatabaseError(Msg(SDuplicateFieldName).arg(name), FDataSet);
    FItems.push_back(std::make_unique<TFieldDef>(this, name, dataType, size, required));
    return FItems.back().get();
}

TFieldDef* TFieldDefs::AddFieldDef() {
    // Adds a blank definition, skipping the name and duplicate checks that Add applies.
    FItems.push_back(std::make_unique<TFieldDef>(this, QString(), ftUnknown, 0, false));
    return FItems.back().get();
}

void TFieldDefs::Delete(int index) {
    // Called only for its bounds check, so an invalid index throws before erase runs.
    Items(index);
    FItems.erase(FItems.begin() + index);
}

void TFieldDefs::Clear() {
    FItems.clear();
}

int TFieldDefs::IndexOf(const QString& name) const {
    for (int i = 0; i < Count(); ++i)
        if (FItems[static_cast<size_t>(i)]->Name().compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

TFieldDef* TFieldDefs::Find(const QString& name) const {
    const int i = IndexOf(name);
    if (i < 0)
        DatabaseError(Msg(SFieldNotFound).arg(name), FDataSet);
    return Items(i);
}

int TFieldDefs::IndexOfDef(const TFieldDef* def) const {
    for (int i = 0; i < Count(); ++i)
        if (FItems[static_cast<size_t>(i)].get() == def)
            return i;
    return -1;
}

// Rebuilds the list through Add, so the name checks apply to every copied definition. Child
// definitions are copied recursively.
void TFieldDefs::Assign(const TFieldDefs& source) {
    Clear();
    for (int i = 0; i < source.Count(); ++i) {
        const TFieldDef* s = source.Items(i);
        TFieldDef* d = Add(s->Name(), s->DataType(), s->Size(), s->Required());
        d->SetPrecision(s->Precision());
        d->SetAttributes(s->Attributes());
        if (s->HasChildDefs())
            d->ChildDefs().Assign(*s->ChildDefsOrNull());
    }
}

// ---------------------------------------------------------------------------
// TIndexDefs

TIndexDef* TIndexDefs::Add(const QString& name, const QString& fields, TIndexOptions options) {
    // An existing name is replaced: the old definition is removed and the new one goes to the end
    // of the list.
    const int i = IndexOf(name);
    if (i >= 0)
        FItems.erase(FItems.begin() + i);
    FItems.push_back(std::make_unique<TIndexDef>(name, fields, options));
    return FItems.back().get();
}

void TIndexDefs::Delete(int index) {
    FItems.erase(FItems.begin() + index);
}

int TIndexDefs::IndexOf(const QString& name) const {
    for (int i = 0; i < Count(); ++i)
        if (FItems[static_cast<size_t>(i)]->Name().compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

TIndexDef* TIndexDefs::Find(const QString& name) const {
    const int i = IndexOf(name);
    if (i < 0)
        DatabaseError(Msg(SIndexNotFound).arg(name));
    return Items(i);
}

// ---------------------------------------------------------------------------
// TField

TField::TField(QObject* owner) : TField(owner, ftUnknown) {}

TField::TField(QObject* owner, TFieldType dataType) : QObject(owner), FDataType(dataType) {}

// Taking the field out of its data set's list keeps TFields from holding a dangling pointer.
TField::~TField() {
    if (FDataSet)
        FDataSet->Fields().Remove(this);
}

void TField::SetFieldName(const QString& value) {
    // The name is fixed while the data set is open, because BindFields has already matched each
    // name to a definition number.
    if (FDataSet && FDataSet->Active())
        DatabaseError(Msg(SDataSetOpen), FDataSet);
    FFieldName = value;
    setObjectName(value);
}

QString TField::DisplayLabel() const {
    return FDisplayLabel.isEmpty() ? FFieldName : FDisplayLabel;
}

void TField::SetDisplayLabel(const QString& value) {
    // Setting the label to the field name while no label is set changes nothing, so DisplayLabel
    // keeps following the field name.
    if (value == FFieldName && FDisplayLabel.isEmpty())
        return;
    if (FDisplayLabel != value) {
        FDisplayLabel = value;
        PropertyChanged(true);
    }
}

void TField::SetFieldKind(TFieldKind value) {
    if (FDataSet && FDataSet->Active())
        DatabaseError(Msg(SDataSetOpen), FDataSet);
    FFieldKind = value;
}

void TField::SetDataSet(TDataSet* value) {
    // Moving a field needs both the old and the new data set to be closed. The duplicate check
    // uses FindField, so it ignores case.
    if (value == FDataSet)
        return;
    if (FDataSet) {
        FDataSet->CheckInactive();
        FDataSet->Fields().Remove(this);
    }
    if (value) {
        value->CheckInactive();
        if (value->FindField(FFieldName))
            DatabaseError(Msg(SDuplicateFieldName).arg(FFieldName), value);
        value->Fields().Add(this);
    }
}

int TField::Index() const {
    return FDataSet ? FDataSet->Fields().IndexOf(this) : -1;
}

void TField::SetIndex(int value) {
    if (FDataSet)
        FDataSet->Fields().SetFieldIndex(this, value);
}

int TField::DisplayWidth() const {
    // A width of 0 or less means the type's default width is used.
    return FDisplayWidth > 0 ? FDisplayWidth : DefaultDisplayWidth();
}

void TField::SetDisplayWidth(int value) {
    if (FDisplayWidth != value) {
        FDisplayWidth = value;
        PropertyChanged(true);
    }
}

void TField::SetEditMask(const QString& value) {
    FEditMask = value;
    PropertyChanged(false);
}

void TField::SetSize(int value) {
    if (FDataSet && FDataSet->Active())
        DatabaseError(Msg(SDataSetOpen), FDataSet);
    FSize = value;
}

void TField::SetReadOnly(bool value) {
    if (FReadOnly != value) {
        FReadOnly = value;
        PropertyChanged(true);
    }
}

void TField::SetVisible(bool value) {
    if (FVisible != value) {
        FVisible = value;
        PropertyChanged(true);
    }
}

void TField::SetAlignment(TAlignment value) {
    if (FAlignment != value) {
        FAlignment = value;
        PropertyChanged(false);
    }
}

void TField::PropertyChanged(bool layoutAffected) {
    // Views hear about changes only while the data set is open. Width, visibility, label and
    // read-only changes send deLayoutChange; format and alignment changes send deDataSetChange.
    if (FDataSet && FDataSet->Active())
        FDataSet->DataEvent(layoutAffected ? deLayoutChange : deDataSetChange);
}

void TField::AccessError(const char* typeName) const {
    // Always throws, because DatabaseError never returns, so the typed getters below need no
    // return statement after calling it.
    DatabaseError(Msg(SFieldAccessError).arg(DisplayName(), QString::fromLatin1(typeName)));
}

void TField::RangeError(double value, double min, double max) const {
    DatabaseError(
        Msg(SFieldRangeError)
            .arg(FormatNumber(value), DisplayName(), FormatNumber(min), FormatNumber(max)));
}

bool TField::IsNull() const {
    // A null value is an invalid QVariant in the active buffer's slot.
    return !GetData().isValid();
}

Variant TField::OldValue() const {
    // The old value comes from storage for the current record, not from the edit buffer. It is
    // null while inserting and for non-data fields.
    if (!FDataSet)
        return Variant::Null();
    return NativeToVariant(this, FDataSet->GetOldFieldData(this));
}

bool TField::CanModify() const {
    // Only data fields can be modified; calculated and lookup fields never can.
    if (FReadOnly || !FDataSet || FFieldKind != fkData)
        return false;
    return FDataSet->CanModify();
}

void TField::FocusControl() {
    if (FDataSet && FDataSet->Active())
        FDataSet->DataEvent(deFocusControl, this);
}

bool TField::IsValidChar(QChar ch) const {
    (void)ch;
    return true;
}

QString TField::DisplayText() const {
    QString text;
    // An assigned OnGetText replaces GetText completely. The flag is true for display text and
    // false for edit text.
    if (OnGetText)
        OnGetText(const_cast<TField*>(this), text, true);
    else
        GetText(text, true);
    return text;
}

QString TField::Text() const {
    QString text;
    if (OnGetText)
        OnGetText(const_cast<TField*>(this), text, false);
    else
        GetText(text, false);
    return text;
}

void TField::SetEditText(const QString& value) {
    if (OnSetText)
        OnSetText(this, value);
    else
        SetText(value);
}

QVariant TField::GetData() const {
    // While Validate runs, the value under validation is returned instead of the stored one, so
    // OnValidate reads the new value through the normal getters.
    if (FValidating)
        return *FValidating;
    if (!FDataSet)
        return QVariant();
    return FDataSet->GetFieldData(this);
}

void TField::SetData(const QVariant& value) {
    if (!FDataSet)
        DatabaseError(Msg(SNoDataSet).arg(DisplayName()));
    FDataSet->SetFieldData(this, value);
}

QVariant TField::ConvertValue(const QVariant& value) const {
    return value;
}

void TField::Change() {
    if (OnChange)
        OnChange(this);
}

void TField::Validate(const QVariant& newValue) {
    if (!OnValidate)
        return;
    // The restorer points FValidating at newValue only for the handler call and restores it
    // afterwards, also when the handler throws to reject the value.
    const TValueRestorer validating(FValidating, &newValue);
    OnValidate(this);
}

QString TField::GetAsString() const {
    return GetData().toString();
}
void TField::SetAsString(const QString& value) {
    (void)value;
    AccessError("String");
}
// The base typed getters and setters always raise an access error; subclasses override the ones
// their type supports.
int TField::GetAsInteger() const {
    AccessError("Integer");
}
void TField::SetAsInteger(int value) {
    (void)value;
    AccessError("Integer");
}
qint64 TField::GetAsLargeInt() const {
    // Falls back to the int getter, so a type without its own 64-bit getter reports the Integer
    // access error.
    return GetAsInteger();
}
void TField::SetAsLargeInt(qint64 value) {
    // Values outside the int range raise a LargeInt access error instead of being cut down;
    // 3000000000 fails here.
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        AccessError("LargeInt");
    SetAsInteger(static_cast<int>(value));
}
double TField::GetAsFloat() const {
    AccessError("Float");
}
void TField::SetAsFloat(double value) {
    (void)value;
    AccessError("Float");
}
Currency TField::GetAsCurrency() const {
    // By default, currency access goes through the float accessors.
    return DoubleToCurr(GetAsFloat());
}
void TField::SetAsCurrency(Currency value) {
    SetAsFloat(CurrToDouble(value));
}
bool TField::GetAsBoolean() const {
    AccessError("Boolean");
}
void TField::SetAsBoolean(bool value) {
    (void)value;
    AccessError("Boolean");
}
TDateTime TField::GetAsDateTime() const {
    AccessError("DateTime");
}
void TField::SetAsDateTime(TDateTime value) {
    (void)value;
    AccessError("DateTime");
}
QByteArray TField::GetAsBytes() const {
    AccessError("Bytes");
}
void TField::SetAsBytes(const QByteArray& value) {
    (void)value;
    AccessError("Bytes");
}

Variant TField::GetAsVariant() const {
    return NativeToVariant(this, GetData());
}

void TField::SetAsVariant(const Variant& value) {
    if (value.IsEmptyOrNull()) {
        Clear();
        return;
    }
    // A text reaches a typed field through the field's own text conversion.
    const bool isText = value.Value().typeId() == QMetaType::QString;
    // Chooses a setter by the stored type. Text types take the string form. Numeric, boolean and
    // date types take their typed setter, but a string value goes through SetAsString so the field
    // parses it itself, e.g. "12" into an integer field. Any other type stores ConvertValue's
    // result directly.
    switch (FDataType) {
    case ftString:
    case ftFixedChar:
    case ftWideString:
    case ftFixedWideChar:
    case ftGuid:
    case ftMemo:
    case ftFmtMemo:
    case ftWideMemo:
        SetAsString(value.AsString());
        break;
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
    case ftLargeint:
    case ftShortint:
    case ftByte:
    case ftLongWord:
        // Integers go through SetAsLargeInt so that subclasses check their range, e.g. 70000
        // raises in a smallint field.
        isText ? SetAsString(value.AsString()) : SetAsLargeInt(value.AsInt64());
        break;
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftFMTBcd:
    case ftExtended:
    case ftSingle:
        isText ? SetAsString(value.AsString()) : SetAsFloat(value.AsFloat());
        break;
    case ftBoolean:
        isText ? SetAsString(value.AsString()) : SetAsBoolean(value.AsBoolean());
        break;
    case ftDate:
    case ftTime:
    case ftDateTime:
    case ftTimeStamp:
        isText ? SetAsString(value.AsString()) : SetAsDateTime(value.AsDateTime());
        break;
    default:
        SetData(ConvertValue(value.Value()));
        break;
    }
}

// By default both display and edit text are just GetAsString.
void TField::GetText(QString& text, bool displayText) const {
    (void)displayText;
    text = GetAsString();
}

void TField::SetText(const QString& value) {
    SetAsString(value);
}

// ---------------------------------------------------------------------------
// TStringField

TStringField::TStringField(QObject* owner) : TStringField(owner, ftString) {}

TStringField::TStringField(QObject* owner, TFieldType dataType) : TField(owner, dataType) {
    // String fields start with size 20; CreateFields later overwrites it with the definition's
    // size.
    SetSize(20);
}

// Cuts the text to Size characters when Size is positive: with Size 5, "abcdefg" is stored as
// "abcde". Size 0 keeps the whole text.
QVariant TStringField::ConvertValue(const QVariant& value) const {
    if (!value.isValid())
        return QVariant();
    QString s = value.toString();
    if (Size() > 0 && s.size() > Size())
        s.truncate(Size());
    return s;
}

QString TStringField::GetAsString() const {
    return GetData().toString();
}

void TStringField::SetAsString(const QString& value) {
    SetData(ConvertValue(value));
}

int TStringField::GetAsInteger() const {
    return static_cast<int>(GetAsLargeInt());
}

void TStringField::SetAsInteger(int value) {
    SetAsString(QString::number(value));
}

qint64 TStringField::GetAsLargeInt() const {
    // Errors raised by StrToInt64 for text that is not a number propagate to the caller.
    return StrToInt64(GetAsString());
}

void TStringField::SetAsLargeInt(qint64 value) {
    SetAsString(QString::number(value));
}

double TStringField::GetAsFloat() const {
    return StrToFloat(GetAsString());
}

void TStringField::SetAsFloat(double value) {
    SetAsString(FloatToStr(value));
}

bool TStringField::GetAsBoolean() const {
    const QString s = GetAsString();
    // Only the first character counts: "Yes", "true" and "T" are true, and everything else,
    // including empty text, is false.
    return !s.isEmpty() && (s[0] == 'T' || s[0] == 't' || s[0] == 'Y' || s[0] == 'y');
}

void TStringField::SetAsBoolean(bool value) {
    SetAsString(value ? QStringLiteral("T") : QStringLiteral("F"));
}

TDateTime TStringField::GetAsDateTime() const {
    return StrToDateTime(GetAsString());
}

void TStringField::SetAsDateTime(TDateTime value) {
    SetAsString(DateTimeToStr(value));
}

Variant TStringField::GetAsVariant() const {
    // A non-null value always comes back as a string, whatever type it is stored as.
    const QVariant v = GetData();
    return v.isValid() ? Variant(v.toString()) : Variant::Null();
}

TWideStringField::TWideStringField(QObject* owner) : TStringField(owner, ftWideString) {}

TGuidField::TGuidField(QObject* owner) : TStringField(owner, ftGuid) {
    SetSize(38);
}

// ---------------------------------------------------------------------------
// Numeric fields

TNumericField::TNumericField(QObject* owner, TFieldType dataType) : TField(owner, dataType) {
    SetAlignment(taRightJustify);
}

void TNumericField::SetDisplayFormat(const QString& value) {
    if (FDisplayFormat != value) {
        FDisplayFormat = value;
        PropertyChanged(false);
    }
}

void TNumericField::SetEditFormat(const QString& value) {
    if (FEditFormat != value) {
        FEditFormat = value;
        PropertyChanged(false);
    }
}

// A plain integer field uses the int range as its hard limits.
TIntegerField::TIntegerField(QObject* owner)
    : TIntegerField(owner, ftInteger, std::numeric_limits<int>::min(),
                    std::numeric_limits<int>::max()) {}

TIntegerField::TIntegerField(QObject* owner, TFieldType dataType, qint64 minRange, qint64 maxRange)
    : TNumericField(owner, dataType), FMinRange(minRange), FMaxRange(maxRange) {}

// Doubles are rounded with Round, text is trimmed and parsed as a 64-bit integer, and other types
// go through toLongLong. Anything that does not convert, such as "abc", raises the invalid-integer
// error.
QVariant TIntegerField::ConvertValue(const QVariant& value) const {
    if (!value.isValid())
        return QVariant();
    bool ok = false;
    qint64 v = 0;
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float)
        v = Round(value.toDouble()), ok = true;
    else if (value.typeId() == QMetaType::QString)
        v = value.toString().trimmed().toLongLong(&ok);
    else
        v = value.toLongLong(&ok);
    if (!ok)
        DatabaseError(Msg(SInvalidIntegerValue).arg(value.toString(), DisplayName()));
    return v;
}

bool TIntegerField::IsValidChar(QChar ch) const {
    // Only digits and signs are accepted while typing.
    return ch.isDigit() || ch == '+' || ch == '-';
}

void TIntegerField::CheckRange(qint64 value) const {
    // The hard limits come from the field type. MinValue and MaxValue narrow them only when at
    // least one is nonzero: a smallint field with MinValue 0 and MaxValue 100 accepts 0..100,
    // while both at zero leave -32768..32767.
    qint64 lo = FMinRange;
    qint64 hi = FMaxRange;
    if (FMinValue != 0 || FMaxValue != 0) {
        lo = std::max(lo, FMinValue);
        hi = std::min(hi, FMaxValue);
    }
    if (value < lo || value > hi)
        RangeError(static_cast<double>(value), static_cast<double>(lo), static_cast<double>(hi));
}

QString TIntegerField::GetAsString() const {
    const QVariant v = GetData();
    return v.isValid() ? QString::number(v.toLongLong()) : QString();
}

void TIntegerField::SetAsString(const QString& value) {
    // Empty text clears the field. Other text must parse as a 64-bit integer and then passes the
    // range check in SetAsLargeInt.
    if (value.isEmpty()) {
        Clear();
        return;
    }
    qint64 v = 0;
    if (!TryStrToInt64(value, v))
        DatabaseError(Msg(SInvalidIntegerValue).arg(value, DisplayName()));
    SetAsLargeInt(v);
}

int TIntegerField::GetAsInteger() const {
    return static_cast<int>(GetData().toLongLong());
}

void TIntegerField::SetAsInteger(int value) {
    SetAsLargeInt(value);
}

qint64 TIntegerField::GetAsLargeInt() const {
    return GetData().toLongLong();
}

void TIntegerField::SetAsLargeInt(qint64 value) {
    // Every integer write path ends here, so text, float and int setters all get the range check.
    CheckRange(value);
    SetData(value);
}

double TIntegerField::GetAsFloat() const {
    return static_cast<double>(GetData().toLongLong());
}

void TIntegerField::SetAsFloat(double value) {
    // The value is rounded with Round first, then range-checked.
    SetAsLargeInt(Round(value));
}

Variant TIntegerField::GetAsVariant() const {
    const QVariant v = GetData();
    if (!v.isValid())
        return Variant::Null();
    // Largeint fields return 64-bit Variants; other integer fields return int.
    if (DataType() == ftLargeint)
        return Variant(v.toLongLong());
    return Variant(static_cast<int>(v.toLongLong()));
}

void TIntegerField::GetText(QString& text, bool displayText) const {
    const QVariant v = GetData();
    if (!v.isValid()) {
        text.clear();
        return;
    }
    // The edit format is used only for edit text, and only when it is set; otherwise the display
    // format applies. With neither set, the plain decimal number is shown, e.g. "1234".
    const QString fmt = (displayText || EditFormat().isEmpty()) ? DisplayFormat() : EditFormat();
    if (fmt.isEmpty())
        text = QString::number(v.toLongLong());
    else
        text = FormatFloat(fmt, static_cast<double>(v.toLongLong()));
}

// Smallint, Word, AutoInc and Largeint fields differ only in their hard range.
TSmallintField::TSmallintField(QObject* owner) : TIntegerField(owner, ftSmallint, -32768, 32767) {}

TWordField::TWordField(QObject* owner) : TIntegerField(owner, ftWord, 0, 65535) {}

TAutoIncField::TAutoIncField(QObject* owner)
    : TIntegerField(owner, ftAutoInc, std::numeric_limits<int>::min(),
                    std::numeric_limits<int>::max()) {}

TLargeintField::TLargeintField(QObject* owner)
    : TIntegerField(owner, ftLargeint, std::numeric_limits<qint64>::min(),
                    std::numeric_limits<qint64>::max()) {}

TFloatField::TFloatField(QObject* owner) : TFloatField(owner, ftFloat) {}

TFloatField::TFloatField(QObject* owner, TFieldType dataType) : TNumericField(owner, dataType) {}

void TFloatField::SetCurrency(bool value) {
    if (FCurrency != value) {
        FCurrency = value;
        PropertyChanged(false);
    }
}

void TFloatField::SetPrecision(int value) {
    // Precision is clamped to 2..15, so a request of 20 becomes 15 and 0 becomes 2.
    if (value < 2)
        value = 2;
    if (value > 15)
        value = 15;
    if (FPrecision != value) {
        FPrecision = value;
        PropertyChanged(false);
    }
}

// Text is trimmed and a comma is read as a decimal point, so " 3,5 " becomes 3.5. NaN and infinity
// are rejected like text that does not parse.
QVariant TFloatField::ConvertValue(const QVariant& value) const {
    if (!value.isValid())
        return QVariant();
    bool ok = false;
    double d = 0;
    if (value.typeId() == QMetaType::QString) {
        d = value.toString().trimmed().replace(',', '.').toDouble(&ok);
    } else {
        d = value.toDouble(&ok);
    }
    if (!ok || !std::isfinite(d))
        DatabaseError(Msg(SInvalidFloatValue).arg(value.toString(), DisplayName()));
    return d;
}

bool TFloatField::IsValidChar(QChar ch) const {
    // The decimal separator follows the current format settings.
    const TFormatSettings& fs = FormatSettings();
    return ch.isDigit() || ch == '+' || ch == '-' || ch == 'E' || ch == 'e' ||
           ch == fs.DecimalSeparator;
}

QString TFloatField::GetAsString() const {
    const QVariant v = GetData();
    return v.isValid() ? FloatToStr(v.toDouble()) : QString();
}

void TFloatField::SetAsString(const QString& value) {
    if (value.isEmpty()) {
        Clear();
        return;
    }
    double d = 0;
    if (!TryStrToFloat(value, d))
        DatabaseError(Msg(SInvalidFloatValue).arg(value, DisplayName()));
    SetAsFloat(d);
}

int TFloatField::GetAsInteger() const {
    return static_cast<int>(Round(GetData().toDouble()));
}

void TFloatField::SetAsInteger(int value) {
    SetAsFloat(value);
}

qint64 TFloatField::GetAsLargeInt() const {
    return Round(GetData().toDouble());
}

void TFloatField::SetAsLargeInt(qint64 value) {
    SetAsFloat(static_cast<double>(value));
}

double TFloatField::GetAsFloat() const {
    return GetData().toDouble();
}

void TFloatField::SetAsFloat(double value) {
    // Limits apply only when MinValue or MaxValue is nonzero: with 0 and 1, the value 1.5 raises a
    // range error, and with both at 0 any finite value passes.
    if ((FMinValue != 0 || FMaxValue != 0) && (value < FMinValue || value > FMaxValue))
        RangeError(value, FMinValue, FMaxValue);
    // ConvertValue still runs, so NaN and infinity raise the invalid-float error and a subclass
    // can adjust the value.
    SetData(ConvertValue(value));
}

Currency TFloatField::GetAsCurrency() const {
    return DoubleToCurr(GetData().toDouble());
}

void TFloatField::SetAsCurrency(Currency value) {
    SetAsFloat(CurrToDouble(value));
}

Variant TFloatField::GetAsVariant() const {
    const QVariant v = GetData();
    return v.isValid() ? Variant(v.toDouble()) : Variant::Null();
}

void TFloatField::GetText(QString& text, bool displayText) const {
    const QVariant v = GetData();
    if (!v.isValid()) {
        text.clear();
        return;
    }
    const double d = v.toDouble();
    // An explicit format is used first. Otherwise a currency field uses the currency decimals from
    // the format settings, with currency style only for display text. Everything else uses general
    // format with FPrecision significant digits.
    const QString fmt = (displayText || EditFormat().isEmpty()) ? DisplayFormat() : EditFormat();
    if (!fmt.isEmpty()) {
        text = FormatFloat(fmt, d);
    } else if (FCurrency) {
        const int digits = FormatSettings().CurrencyDecimals;
        text = displayText ? FloatToStrF(d, TFloatFormat::ffCurrency, FPrecision, digits)
                           : FloatToStrF(d, TFloatFormat::ffFixed, FPrecision, digits);
    } else {
        text = FloatToStrF(d, TFloatFormat::ffGeneral, FPrecision, 0);
    }
}

TCurrencyField::TCurrencyField(QObject* owner) : TFloatField(owner, ftCurrency) {
    SetCurrency(true);
}

TBCDField::TBCDField(QObject* owner) : TBCDField(owner, ftBCD) {}

TBCDField::TBCDField(QObject* owner, TFieldType dataType) : TFloatField(owner, dataType) {
    SetSize(4);
}

QVariant TBCDField::ConvertValue(const QVariant& value) const {
    // The float conversion runs first, so text and non-finite values get the float checks before
    // the Currency round trip.
    const QVariant v = TFloatField::ConvertValue(value);
    if (!v.isValid())
        return v;
    // Kept to the scale of the currency type: four decimals.
    return CurrToDouble(DoubleToCurr(v.toDouble()));
}

TFMTBCDField::TFMTBCDField(QObject* owner) : TBCDField(owner, ftFMTBcd) {}

// ---------------------------------------------------------------------------
// TBooleanField

TBooleanField::TBooleanField(QObject* owner) : TField(owner, ftBoolean) {}

// The text before ';' is the true text and the text after it is the false text. "Yes;No" gives Yes
// and No, "On" gives On with an empty false text, and "" restores True and False.
void TBooleanField::SetDisplayValues(const QString& value) {
    FDisplayValues = value;
    const int semi = value.indexOf(';');
    if (value.isEmpty()) {
        FTrueText = "True";
        FFalseText = "False";
    } else if (semi < 0) {
        FTrueText = value;
        FFalseText.clear();
    } else {
        FTrueText = value.left(semi);
        FFalseText = value.mid(semi + 1);
    }
    PropertyChanged(true);
}

// Text accepts true or false in any case, or 1 or 0, and any other text raises. Non-text values
// use QVariant::toBool.
QVariant TBooleanField::ConvertValue(const QVariant& value) const {
    if (!value.isValid())
        return QVariant();
    if (value.typeId() == QMetaType::QString) {
        const QString s = value.toString().trimmed();
        if (s.compare("true", Qt::CaseInsensitive) == 0 || s == "1")
            return true;
        if (s.compare("false", Qt::CaseInsensitive) == 0 || s == "0")
            return false;
        DatabaseError(Msg(SInvalidBoolValue).arg(s, DisplayName()));
    }
    return value.toBool();
}

QString TBooleanField::GetAsString() const {
    const QVariant v = GetData();
    if (!v.isValid())
        return QString();
    return v.toBool() ? FTrueText : FFalseText;
}

void TBooleanField::SetAsString(const QString& value) {
    if (value.isEmpty()) {
        Clear();
        return;
    }
    // A leading part of either text is enough, as typed in a grid.
    if (FFalseText.left(value.size()).compare(value, Qt::CaseInsensitive) == 0)
        SetAsBoolean(false);
    else if (FTrueText.left(value.size()).compare(value, Qt::CaseInsensitive) == 0)
        SetAsBoolean(true);
    else
        DatabaseError(Msg(SInvalidBoolValue).arg(value, DisplayName()));
}

bool TBooleanField::GetAsBoolean() const {
    return GetData().toBool();
}

void TBooleanField::SetAsBoolean(bool value) {
    SetData(value);
}

int TBooleanField::GetAsInteger() const {
    return GetData().toBool() ? 1 : 0;
}

void TBooleanField::SetAsInteger(int value) {
    SetData(value != 0);
}

Variant TBooleanField::GetAsVariant() const {
    const QVariant v = GetData();
    return v.isValid() ? Variant(v.toBool()) : Variant::Null();
}

void TBooleanField::GetText(QString& text, bool displayText) const {
    (void)displayText;
    text = GetAsString();
}

int TBooleanField::DefaultDisplayWidth() const {
    // The width is the longer of the two texts, e.g. 5 for True and False.
    return static_cast<int>(std::max(FTrueText.size(), FFalseText.size()));
}

// ---------------------------------------------------------------------------
// Date and time fields

TDateTimeField::TDateTimeField(QObject* owner) : TDateTimeField(owner, ftDateTime) {}

TDateTimeField::TDateTimeField(QObject* owner, TFieldType dataType) : TField(owner, dataType) {}

void TDateTimeField::SetDisplayFormat(const QString& value) {
    if (FDisplayFormat != value) {
        FDisplayFormat = value;
        PropertyChanged(false);
    }
}

// Text is tried with TryStrToDateTime. If that fails, StrToDateTime is called only so that it
// raises its conversion error. Other values are read as the double form of a TDateTime.
QVariant TDateTimeField::ConvertValue(const QVariant& value) const {
    if (!value.isValid())
        return QVariant();
    if (value.typeId() == QMetaType::QString) {
        TDateTime d = 0;
        if (!TryStrToDateTime(value.toString(), d))
            d = StrToDateTime(value.toString()); // raises the conversion error
        return d;
    }
    return value.toDouble();
}

QString TDateTimeField::GetAsString() const {
    QString text;
    // Uses the edit text, so the result follows DefaultFormat and never DisplayFormat.
    GetText(text, false);
    return text;
}

void TDateTimeField::SetAsString(const QString& value) {
    if (value.isEmpty()) {
        Clear();
        return;
    }
    SetAsDateTime(StrToDateTime(value));
}

double TDateTimeField::GetAsFloat() const {
    return GetData().toDouble();
}

void TDateTimeField::SetAsFloat(double value) {
    SetAsDateTime(value);
}

TDateTime TDateTimeField::GetAsDateTime() const {
    return GetData().toDouble();
}

void TDateTimeField::SetAsDateTime(TDateTime value) {
    SetData(value);
}

Variant TDateTimeField::GetAsVariant() const {
    const QVariant v = GetData();
    return v.isValid() ? Variant::FromDateTime(v.toDouble()) : Variant::Null();
}

void TDateTimeField::GetText(QString& text, bool displayText) const {
    const QVariant v = GetData();
    if (!v.isValid()) {
        text.clear();
        return;
    }
    // DisplayFormat applies only to display text and only when set; edit text always uses
    // DefaultFormat.
    QString fmt = (displayText && !DisplayFormat().isEmpty()) ? DisplayFormat() : DefaultFormat();
    text = FormatDateTime(fmt, v.toDouble());
}

TDateField::TDateField(QObject* owner) : TDateTimeField(owner, ftDate) {}

void TDateField::SetAsDateTime(TDateTime value) {
    // A date field keeps the day only.
    SetData(std::trunc(value));
}

void TDateField::SetAsString(const QString& value) {
    if (value.isEmpty()) {
        Clear();
        return;
    }
    // Text is parsed as a date only, then truncated to the day by SetAsDateTime.
    SetAsDateTime(StrToDate(value));
}

TTimeField::TTimeField(QObject* owner) : TDateTimeField(owner, ftTime) {}

void TTimeField::SetAsString(const QString& value) {
    if (value.isEmpty()) {
        Clear();
        return;
    }
    SetAsDateTime(StrToTime(value));
}

TSQLTimeStampField::TSQLTimeStampField(QObject* owner) : TDateTimeField(owner, ftTimeStamp) {}

// ---------------------------------------------------------------------------
// Binary and blob fields

TBinaryField::TBinaryField(QObject* owner, TFieldType dataType) : TField(owner, dataType) {}

QVariant TBinaryField::ConvertValue(const QVariant& value) const {
    if (!value.isValid())
        return QVariant();
    // Text is stored as its UTF-8 bytes.
    if (value.typeId() == QMetaType::QString)
        return value.toString().toUtf8();
    return value.toByteArray();
}

QString TBinaryField::GetAsString() const {
    return QString::fromUtf8(GetData().toByteArray());
}

void TBinaryField::SetAsString(const QString& value) {
    SetData(value.isEmpty() ? QVariant() : QVariant(value.toUtf8()));
}

QByteArray TBinaryField::GetAsBytes() const {
    return GetData().toByteArray();
}

void TBinaryField::SetAsBytes(const QByteArray& value) {
    SetData(value);
}

Variant TBinaryField::GetAsVariant() const {
    const QVariant v = GetData();
    return v.isValid() ? Variant(v) : Variant::Null();
}

void TBinaryField::GetText(QString& text, bool displayText) const {
    (void)displayText;
    // Upper case marks a value that is present: "(BYTES)" with data and "(Bytes)" when null, the
    // same as in TBlobField::GetText.
    text = IsNull() ? QStringLiteral("(Bytes)") : QStringLiteral("(BYTES)");
}

TBytesField::TBytesField(QObject* owner) : TBytesField(owner, ftBytes) {}
TBytesField::TBytesField(QObject* owner, TFieldType dataType) : TBinaryField(owner, dataType) {
    SetSize(16);
}
TVarBytesField::TVarBytesField(QObject* owner) : TBytesField(owner, ftVarBytes) {}

TBlobField::TBlobField(QObject* owner) : TBlobField(owner, ftBlob) {}

TBlobField::TBlobField(QObject* owner, TFieldType dataType) : TField(owner, dataType) {}

// Memo types store QString values; every other blob type stores QByteArray.
bool TBlobField::IsMemoType() const {
    switch (DataType()) {
    case ftMemo:
    case ftFmtMemo:
    case ftWideMemo:
    case ftOraClob:
        return true;
    default:
        return false;
    }
}

// Size in bytes, with memo text measured as UTF-8, so "é" counts as 2.
int TBlobField::BlobSize() const {
    const QVariant v = GetData();
    if (!v.isValid())
        return 0;
    return IsMemoType() ? static_cast<int>(v.toString().toUtf8().size())
                        : static_cast<int>(v.toByteArray().size());
}

// Memo blobs keep a QString, with incoming bytes decoded as UTF-8. Binary blobs keep a QByteArray,
// with incoming text encoded as UTF-8.
QVariant TBlobField::ConvertValue(const QVariant& value) const {
    if (!value.isValid())
        return QVariant();
    if (IsMemoType()) {
        if (value.typeId() == QMetaType::QByteArray)
            return QString::fromUtf8(value.toByteArray());
        return value.toString();
    }
    if (value.typeId() == QMetaType::QString)
        return value.toString().toUtf8();
    return value.toByteArray();
}

QString TBlobField::GetAsString() const {
    const QVariant v = GetData();
    if (!v.isValid())
        return QString();
    return IsMemoType() ? v.toString() : QString::fromUtf8(v.toByteArray());
}

void TBlobField::SetAsString(const QString& value) {
    // An empty blob is a null blob, as on the original platform.
    SetData(value.isEmpty() ? QVariant() : ConvertValue(value));
}

QByteArray TBlobField::GetAsBytes() const {
    const QVariant v = GetData();
    if (!v.isValid())
        return QByteArray();
    return IsMemoType() ? v.toString().toUtf8() : v.toByteArray();
}

void TBlobField::SetAsBytes(const QByteArray& value) {
    // Empty bytes store null, the same as empty text.
    SetData(value.isEmpty() ? QVariant() : ConvertValue(value));
}

Variant TBlobField::GetAsVariant() const {
    const QVariant v = GetData();
    return v.isValid() ? Variant(v) : Variant::Null();
}

void TBlobField::SetAsVariant(const Variant& value) {
    if (value.IsEmptyOrNull())
        Clear();
    else
        SetData(ConvertValue(value.Value()));
}

void TBlobField::GetText(QString& text, bool displayText) const {
    // The edit text of a memo is its content. Everything else shows a placeholder such as "(Memo)"
    // when null or "(MEMO)" when it holds data.
    if (!displayText && IsMemoType()) {
        text = GetAsString();
        return;
    }
    QString desc;
    switch (DataType()) {
    case ftMemo:
        desc = "Memo";
        break;
    case ftFmtMemo:
        desc = "FmtMemo";
        break;
    case ftWideMemo:
        desc = "WideMemo";
        break;
    case ftGraphic:
        desc = "Graphic";
        break;
    default:
        desc = "Blob";
        break;
    }
    text = "(" + (IsNull() ? desc : desc.toUpper()) + ")";
}

void TBlobField::LoadFromStream(TStream& stream) {
    // Rewinds first, so loading always starts at the beginning of the stream.
    stream.SetPosition(0);
    SetAsBytes(stream.ReadBytes(-1));
}

void TBlobField::SaveToStream(TStream& stream) const {
    stream.WriteBytes(GetAsBytes());
}

void TBlobField::LoadFromFile(const QString& fileName) {
    TFileStream stream(fileName, fmOpenRead | fmShareDenyNone);
    LoadFromStream(stream);
}

void TBlobField::SaveToFile(const QString& fileName) const {
    // The bytes are handed to WriteFileAtomic instead of being written through a TFileStream.
    WriteFileAtomic(fileName, GetAsBytes());
}

TMemoField::TMemoField(QObject* owner) : TMemoField(owner, ftMemo) {}
TMemoField::TMemoField(QObject* owner, TFieldType dataType) : TBlobField(owner, dataType) {}
TWideMemoField::TWideMemoField(QObject* owner) : TMemoField(owner, ftWideMemo) {}
TGraphicField::TGraphicField(QObject* owner) : TBlobField(owner, ftGraphic) {}

// ---------------------------------------------------------------------------
// Object and variant fields

TObjectField::TObjectField(QObject* owner, TFieldType dataType) : TField(owner, dataType) {}

void TObjectField::GetText(QString& text, bool displayText) const {
    (void)displayText;
    switch (DataType()) {
    case ftADT:
        text = "(ADT)";
        break;
    case ftArray:
        text = "(Array)";
        break;
    case ftReference:
        text = "(Reference)";
        break;
    default:
        text = "(DataSet)";
        break;
    }
}

TADTField::TADTField(QObject* owner) : TObjectField(owner, ftADT) {}
TArrayField::TArrayField(QObject* owner) : TObjectField(owner, ftArray) {}
TReferenceField::TReferenceField(QObject* owner) : TObjectField(owner, ftReference) {}

TDataSetField::TDataSetField(QObject* owner) : TObjectField(owner, ftDataSet) {}

TDataSetField::~TDataSetField() {
    // The nested data set's back pointer is cleared only if it still points here, so a data set
    // moved to another field keeps that link.
    if (FNestedDataSet && FNestedDataSet->FDataSetField == this)
        FNestedDataSet->FDataSetField = nullptr;
}

void TDataSetField::SetNestedDataSet(TDataSet* value) {
    FNestedDataSet = value;
}

void TDataSetField::GetText(QString& text, bool displayText) const {
    (void)displayText;
    text = "(DataSet)";
}

TVariantField::TVariantField(QObject* owner) : TVariantField(owner, ftVariant) {}
TVariantField::TVariantField(QObject* owner, TFieldType dataType) : TField(owner, dataType) {}

QString TVariantField::GetAsString() const {
    return GetData().toString();
}

void TVariantField::SetAsString(const QString& value) {
    SetData(value);
}

TInterfaceField::TInterfaceField(QObject* owner) : TInterfaceField(owner, ftInterface) {}
TInterfaceField::TInterfaceField(QObject* owner, TFieldType dataType)
    : TVariantField(owner, dataType) {}
TIDispatchField::TIDispatchField(QObject* owner) : TInterfaceField(owner, ftIDispatch) {}

// Maps a field type to its default class, with several types sharing one class: Shortint and Byte
// get smallint fields, LongWord a largeint field, and the timestamp variants an SQL timestamp
// field. Blob and memo variants record their exact type through SetBlobType, with ftStream stored
// as ftBlob. Unknown types return nullptr, and CreateFields skips them.
TField* CreateDefaultField(TFieldType dataType, QObject* owner) {
    switch (dataType) {
    case ftString:
    case ftFixedChar: {
        auto* f = new TStringField(owner);
        f->SetFixedChar(dataType == ftFixedChar);
        return f;
    }
    case ftWideString:
    case ftFixedWideChar:
        return new TWideStringField(owner);
    case ftGuid:
        return new TGuidField(owner);
    case ftSmallint:
    case ftShortint:
    case ftByte:
        return new TSmallintField(owner);
    case ftInteger:
        return new TIntegerField(owner);
    case ftWord:
        return new TWordField(owner);
    case ftAutoInc:
        return new TAutoIncField(owner);
    case ftLargeint:
    case ftLongWord:
        return new TLargeintField(owner);
    case ftBoolean:
        return new TBooleanField(owner);
    case ftFloat:
    case ftExtended:
    case ftSingle:
        return new TFloatField(owner);
    case ftCurrency:
        return new TCurrencyField(owner);
    case ftBCD:
        return new TBCDField(owner);
    case ftFMTBcd:
        return new TFMTBCDField(owner);
    case ftDate:
        return new TDateField(owner);
    case ftTime:
        return new TTimeField(owner);
    case ftDateTime:
        return new TDateTimeField(owner);
    case ftTimeStamp:
    case ftOraTimeStamp:
    case ftTimeStampOffset:
        return new TSQLTimeStampField(owner);
    case ftBytes:
        return new TBytesField(owner);
    case ftVarBytes:
        return new TVarBytesField(owner);
    case ftBlob:
    case ftTypedBinary:
    case ftParadoxOle:
    case ftDBaseOle:
    case ftOraBlob:
    case ftStream: {
        auto* f = new TBlobField(owner);
        f->SetBlobType(dataType == ftStream ? ftBlob : dataType);
        return f;
    }
    case ftMemo:
    case ftFmtMemo:
    case ftOraClob: {
        auto* f = new TMemoField(owner);
        f->SetBlobType(dataType);
        return f;
    }
    case ftWideMemo:
        return new TWideMemoField(owner);
    case ftGraphic:
        return new TGraphicField(owner);
    case ftADT:
        return new TADTField(owner);
    case ftArray:
        return new TArrayField(owner);
    case ftReference:
        return new TReferenceField(owner);
    case ftDataSet:
        return new TDataSetField(owner);
    case ftVariant:
        return new TVariantField(owner);
    case ftInterface:
        return new TInterfaceField(owner);
    case ftIDispatch:
        return new TIDispatchField(owner);
    default:
        return nullptr;
    }
}

// ---------------------------------------------------------------------------
// TFields

TField* TFields::Fields(int index) const {
    if (index < 0 || index >= Count())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    return FList[static_cast<size_t>(index)];
}

TField* TFields::FindField(const QString& name) const {
    // A case-insensitive linear search in which the first match wins.
    for (TField* f : FList)
        if (f->FieldName().compare(name, Qt::CaseInsensitive) == 0)
            return f;
    return nullptr;
}

TField* TFields::FieldByName(const QString& name) const {
    TField* f = FindField(name);
    if (!f)
        DatabaseError(Msg(SFieldNotFound).arg(name), FDataSet);
    return f;
}

TField* TFields::FieldByNumber(int fieldNo) const {
    // A linear search on each field's FieldNo; returns nullptr when no field matches.
    for (TField* f : FList)
        if (f->FieldNo() == fieldNo)
            return f;
    return nullptr;
}

int TFields::IndexOf(const TField* field) const {
    const auto it = std::find(FList.begin(), FList.end(), field);
    return it == FList.end() ? -1 : static_cast<int>(it - FList.begin());
}

void TFields::Add(TField* field) {
    // Sets the field's back pointer and notifies views. SetDataSet removes the field from its
    // previous list before calling this.
    FList.push_back(field);
    field->FDataSet = FDataSet;
    FDataSet->FieldListChanged();
}

void TFields::Remove(TField* field) {
    // A field not in the list is ignored.
    const int i = IndexOf(field);
    if (i < 0)
        return;
    FList.erase(FList.begin() + i);
    field->FDataSet = nullptr;
    FDataSet->FieldListChanged();
}

void TFields::SetFieldIndex(TField* field, int index) {
    const int cur = IndexOf(field);
    if (cur < 0)
        return;
    // The target index is clamped, so -1 moves the field to the front and a large index moves it
    // to the end.
    index = std::clamp(index, 0, Count() - 1);
    if (cur == index)
        return;
    FList.erase(FList.begin() + cur);
    FList.insert(FList.begin() + index, field);
    FDataSet->FieldListChanged();
}

// ---------------------------------------------------------------------------
// TDataSet

TDataSet::TDataSet(QObject* owner)
    : QObject(owner), FFields(std::make_unique<TFields>(this)),
      FFieldDefs(std::make_unique<TFieldDefs>(this)) {}

TDataSet::~TDataSet() {
    // No events from here on: the subclass part is gone already.
    FDisableCount = 1;
    // Sources and fields are detached, not destroyed. Each source loses its data set and updates
    // its state, and each field loses its back pointer so its own destructor leaves this object
    // alone. The loop runs over a copy because the sources may change the list.
    for (TDataSource* source : std::vector<TDataSource*>(FDataSources)) {
        source->FDataSet = nullptr;
        source->UpdateState();
    }
    FDataSources.clear();
    for (TField* f : *FFields)
        f->FDataSet = nullptr;
    FFields->Clear();
}

void TDataSet::CheckActive() const {
    if (FState == dsInactive)
        DatabaseError(Msg(SDataSetClosed), this);
}

void TDataSet::CheckInactive() const {
    if (FState != dsInactive)
        DatabaseError(Msg(SDataSetOpen), this);
}

bool TDataSet::IsEmpty() const {
    // A record being inserted counts as content even when no stored record exists.
    return FOrder.empty() && FState != dsInsert;
}

void TDataSet::SetActive(bool value) {
    if (value == Active())
        return;
    if (value) {
        DoBeforeOpen();
        // If opening fails, CloseCursor undoes the partial work, including default fields, before
        // the error propagates; the state never reaches browse.
        try {
            OpenCursor();
        } catch (...) {
            CloseCursor();
            throw;
        }
        SetState(dsBrowse);
        DoAfterOpen();
        // AfterScroll fires only when there is a current record.
        if (!IsEmpty())
            DoAfterScroll();
    } else {
        DoBeforeClose();
        // The state changes before the cursor closes, so views and nested data sets get
        // deUpdateState while the data is still there; nested data sets close on that event.
        SetState(dsInactive);
        CloseCursor();
        DoAfterClose();
    }
}

void TDataSet::OpenCursor() {
    // dsOpening keeps FieldListChanged quiet while fields are created and added.
    FState = dsOpening;
    InternalOpen();
    // Without persistent fields, fields are created from the definitions and marked as default so
    // that CloseCursor destroys them. Persistent fields are kept, and definitions are loaded only
    // if none exist yet.
    if (FFields->Count() == 0) {
        InternalInitFieldDefs();
        FDefaultFields = true;
        CreateFields();
    } else {
        FDefaultFields = false;
        if (FFieldDefs->Count() == 0)
            InternalInitFieldDefs();
    }
    // Slots are assigned before the filter is parsed and the order is built, because reading
    // record values depends on them.
    BindFields();
    ParseFilter();
    // The state goes back to inactive here; SetActive then moves it to browse through SetState,
    // which notifies views.
    FState = dsInactive;
    BuildOrder();
    FPos = FOrder.empty() ? -1 : 0;
    FBof = true;
    FEof = FOrder.empty();
    FInsertPos = -1;
    ReadCurrent();
}

void TDataSet::CloseCursor() {
    // An error from InternalClose is captured so that every reset below still runs, and it is
    // rethrown at the end.
    FState = dsInactive;
    // The data set closes in any case; a failure of the storage is reported after.
    std::exception_ptr error;
    try {
        InternalClose();
    } catch (...) {
        error = std::current_exception();
    }
    FFilterExpr.reset();
    FOrder.clear();
    FPos = -1;
    FInsertPos = -1;
    FCurrent.clear();
    FDisplayBuffer.clear();
    FDisplayIndex = -1;
    FDisplayBufferIndex = -1;
    FBof = FEof = true;
    FModified = false;
    if (FDefaultFields)
        DestroyDefaultFields();
    if (error)
        std::rethrow_exception(error);
}

// Adds a field for each definition that has no field of that name yet. A definition whose type
// produces no field is skipped.
void TDataSet::CreateFields() {
    for (int i = 0; i < FFieldDefs->Count(); ++i) {
        const TFieldDef* def = FFieldDefs->Items(i);
        if (FFields->FindField(def->Name()))
            continue;
        TField* f = CreateFieldForDef(*def);
        if (!f)
            continue;
        // Name, size, flags and precision all come from the definition. A float field with
        // definition size 0 keeps its own size, while string, binary and BCD fields take the
        // definition's size even when it is 0.
        f->FFieldName = def->Name();
        f->setObjectName(def->Name());
        // Strings and bytes take the definition's size (0: unlimited); other types
        // keep their own.
        if (qobject_cast<TStringField*>(f) || qobject_cast<TBinaryField*>(f) ||
            qobject_cast<TBCDField*>(f) || def->Size() > 0)
            f->FSize = def->Size();
        f->FRequired = def->Required();
        f->FReadOnly = (def->Attributes() & faReadonly) != 0;
        if (def->Attributes() & faHiddenCol)
            f->FVisible = false;
        // Precision is copied only when the definition sets a positive value.
        if (auto* flt = qobject_cast<TFloatField*>(f); flt && def->Precision() > 0)
            flt->SetPrecision(def->Precision());
        FFields->Add(f);
    }
}

namespace {

// A function-local static holds one process-wide factory, null until SetDefaultFieldFactory is
// called.
TDefaultFieldFactory& DefaultFieldFactory() {
    static TDefaultFieldFactory factory = nullptr;
    return factory;
}

} // namespace

TDefaultFieldFactory SetDefaultFieldFactory(TDefaultFieldFactory factory) {
    // Returns the previous factory so that the caller can put it back.
    return std::exchange(DefaultFieldFactory(), factory);
}

TField* TDataSet::CreateFieldForDef(const TFieldDef& def) {
    // A registered factory is used for every type instead of CreateDefaultField. The fixed-char
    // flag is still set on any string field it returns. If the factory returns nullptr for a type,
    // that definition gets no field.
    if (TDefaultFieldFactory factory = DefaultFieldFactory()) {
        TField* field = factory(def.DataType(), this);
        if (auto* string = qobject_cast<TStringField*>(field))
            string->SetFixedChar(def.DataType() == ftFixedChar);
        return field;
    }
    return CreateDefaultField(def.DataType(), this);
}

void TDataSet::DestroyDefaultFields() {
    // The list is copied and the back pointers cleared before deletion, so each field's destructor
    // finds no data set and does not call Remove on a list being cleared.
    std::vector<TField*> doomed(FFields->begin(), FFields->end());
    for (TField* f : doomed)
        f->FDataSet = nullptr;
    FFields->Clear();
    FDefaultFields = false;
    // Default fields belong to the data set and live only while it is open.
    qDeleteAll(doomed);
}

void TDataSet::BindFields() {
    // Slots are numbered from 0 in field-list order, so the buffer size equals the field count.
    // Data fields get their one-based definition number and other kinds get -1. A data field
    // without a definition raises field-not-found, which aborts the open.
    FSlotCount = 0;
    for (TField* f : *FFields) {
        f->FSlot = FSlotCount++;
        if (f->FFieldKind == fkData) {
            const int i = FFieldDefs->IndexOf(f->FFieldName);
            if (i < 0)
                DatabaseError(Msg(SFieldNotFound).arg(f->FFieldName), this);
            f->FFieldNo = i + 1;
        } else {
            f->FFieldNo = -1;
        }
    }
}

void TDataSet::FieldListChanged() {
    // Views lay out their columns again.
    if (FState != dsInactive && FState != dsOpening) {
        DataEvent(deFieldListChange);
        DataEvent(deLayoutChange);
    }
}

TField* TDataSet::FieldByName(const QString& name) const {
    return FFields->FieldByName(name);
}

TField* TDataSet::FindField(const QString& name) const {
    return FFields->FindField(name);
}

QStringList TDataSet::FieldNames() const {
    QStringList names;
    for (TField* f : *FFields)
        names << f->FieldName();
    return names;
}

void TDataSet::GetFieldList(std::vector<TField*>& list, const QString& fieldNames) const {
    list.clear();
    for (const QString& name : SplitFieldNames(fieldNames))
        list.push_back(FieldByName(name));
}

// The list is built only for its error: an unknown name raises field-not-found.
void TDataSet::CheckFieldsExist(const QString& fieldNames) const {
    std::vector<TField*> list;
    GetFieldList(list, fieldNames);
}

std::unique_ptr<TStream> TDataSet::CreateBlobStream(TField* field, TBlobStreamMode mode) {
    // The stream holds a copy: reading gives the value, and what is written to it is
    // stored into the field when the stream goes (the field must be in edit state).
    class TBlobStream : public TMemoryStream {
    public:
        // Read and read-write streams start with the field's current bytes, while write streams
        // start empty; every stream starts at position 0.
        TBlobStream(TField* field, TBlobStreamMode mode) : FField(field), FMode(mode) {
            if (mode != bmWrite && field)
                WriteBytes(field->AsBytes());
            SetPosition(0);
            if (mode == bmWrite)
                SetSize(0);
        }
        ~TBlobStream() override {
            // Writes back only if something was written or the size changed, and only while the
            // field still exists (through QPointer) and belongs to a data set.
            if (FMode != bmRead && FModified && FField && FField->DataSet()) {
                try {
                    FField->SetAsBytesValue(Bytes());
                } catch (...) {
                    // A destructor cannot report; the value stays unchanged.
                }
            }
        }
        qint64 Write(const void* buffer, qint64 count) override {
            FModified = true;
            return TMemoryStream::Write(buffer, count);
        }
        void SetSize(qint64 newSize) override {
            // Resizing to the current size is not a change, so SetSize(0) on an empty stream
            // leaves FModified false.
            FModified = FModified || newSize != Size();
            TMemoryStream::SetSize(newSize);
        }

    private:
        QPointer<TField> FField;
        TBlobStreamMode FMode;
        bool FModified = false;
    };
    // Edit or insert state is checked when the stream is created, not when the stream writes its
    // bytes back.
    if (mode != bmRead && field && !(FState == dsEdit || FState == dsInsert))
        DatabaseError(Msg(SNotEditing), this);
    return std::make_unique<TBlobStream>(field, mode);
}

// ---- record buffers --------------------------------------------------------

TRecordBuffer* TDataSet::ActiveBuffer() const {
    // The temporary buffer set by TempBufferScope comes first. A closed data set has no buffer.
    // Next comes the display row chosen by SetDisplayRecord, and last the current record.
    if (FTempBuffer)
        return FTempBuffer;
    if (FState == dsInactive)
        return nullptr;
    if (FDisplayIndex >= 0)
        return &FDisplayBuffer;
    return const_cast<TRecordBuffer*>(&FCurrent);
}

QVariant TDataSet::GetFieldData(const TField* field) const {
    const TRecordBuffer* buffer = ActiveBuffer();
    // With no buffer, or a slot outside it, the value reads as null.
    if (!buffer || field->FSlot < 0 || field->FSlot >= static_cast<int>(buffer->size()))
        return QVariant();
    return (*buffer)[static_cast<size_t>(field->FSlot)];
}

QVariant TDataSet::GetOldFieldData(const TField* field) const {
    // The old value is read from storage by the current record's id.
    if (FState == dsInactive || FState == dsInsert || FPos < 0 || field->FFieldKind != fkData)
        return QVariant();
    return InternalGetValue(FOrder[static_cast<size_t>(FPos)], field);
}

void TDataSet::SetFieldData(TField* field, const QVariant& value) {
    // During calculation, writes go straight into the temporary buffer, with no state, read-only
    // or validation checks and no events, so OnCalcFields can fill calculated fields.
    if (FState == dsCalcFields && FTempBuffer) {
        if (field->FSlot >= 0 && field->FSlot < static_cast<int>(FTempBuffer->size()))
            (*FTempBuffer)[static_cast<size_t>(field->FSlot)] = value;
        return;
    }
    // Edit and insert allow normal editing; set-key, filter and new-value states are also
    // accepted. Any other state raises not-editing.
    if (!(FState == dsEdit || FState == dsInsert || FState == dsSetKey || FState == dsFilter ||
          FState == dsNewValue))
        DatabaseError(Msg(SNotEditing), this);
    // Read-only applies to data fields in every state except set-key.
    if (field->FFieldKind == fkData && field->ReadOnly() && FState != dsSetKey)
        DatabaseError(Msg(SFieldReadOnly).arg(field->DisplayName()), this);
    if (field->FSlot < 0 || field->FSlot >= static_cast<int>(FCurrent.size()))
        DatabaseError(Msg(SFieldNotFound).arg(field->FieldName()), this);
    // Validation runs before the value is stored, so an exception from OnValidate leaves the
    // buffer unchanged.
    field->Validate(value);
    FCurrent[static_cast<size_t>(field->FSlot)] = value;
    // Resetting the display index makes ActiveBuffer return FCurrent again.
    FDisplayIndex = -1;
    // Writes in filter and new-value states neither mark the record modified nor notify views.
    if (FState != dsFilter && FState != dsNewValue)
        DataEvent(deFieldChange, field);
}

void TDataSet::LoadRecord(qint64 id, TRecordBuffer& buffer) const {
    // The buffer is reset to FSlotCount nulls and data fields are read from storage by id.
    // Calculated and lookup fields are computed only when at least one exists.
    buffer.assign(static_cast<size_t>(FSlotCount), QVariant());
    bool hasCalc = false;
    for (TField* f : *FFields) {
        if (f->FSlot < 0)
            continue;
        if (f->FFieldKind == fkData)
            buffer[static_cast<size_t>(f->FSlot)] = InternalGetValue(id, f);
        else
            hasCalc = true;
    }
    if (hasCalc)
        const_cast<TDataSet*>(this)->CalculateFields(buffer);
}

void TDataSet::CalculateFields(TRecordBuffer& buffer) const {
    // Every non-data slot is reset to null. Lookup fields are then filled, and OnCalcFields runs
    // with this buffer active in dsCalcFields state, so field getters and setters in the handler
    // work on it.
    auto* self = const_cast<TDataSet*>(this);
    bool any = false;
    for (TField* f : *FFields)
        if (f->FFieldKind != fkData && f->FSlot >= 0) {
            buffer[static_cast<size_t>(f->FSlot)] = QVariant();
            any = true;
        }
    if (!any)
        return;
    TempBufferScope scope(self->FTempBuffer, &buffer, self->FState, dsCalcFields);
    // Lookup fields first, so that the handler can read them.
    for (TField* f : *FFields) {
        // A lookup needs an open lookup data set; otherwise its slot stays null.
        if (f->FFieldKind != fkLookup || !f->LookupDataSet() || !f->LookupDataSet()->Active())
            continue;
        std::vector<TField*> keys;
        GetFieldList(keys, f->KeyFields());
        std::vector<Variant> values;
        bool anyNull = false;
        for (TField* k : keys) {
            values.push_back(k->Value());
            anyNull = anyNull || k->IsNull();
        }
        // Any null key skips the lookup and leaves the result null.
        if (anyNull)
            continue;
        const Variant v =
            f->LookupDataSet()->Lookup(f->LookupKeyFields(), values, f->LookupResultField());
        buffer[static_cast<size_t>(f->FSlot)] = v.IsEmptyOrNull() ? QVariant() : v.Value();
    }
    self->DoOnCalcFields();
}

void TDataSet::ReadCurrent() {
    // The display cache is dropped because FCurrent is reloaded. A position outside the order
    // gives a row of nulls.
    FDisplayIndex = -1;
    FDisplayBufferIndex = -1;
    if (FPos >= 0 && FPos < static_cast<int>(FOrder.size()))
        LoadRecord(FOrder[static_cast<size_t>(FPos)], FCurrent);
    else
        FCurrent.assign(static_cast<size_t>(FSlotCount), QVariant());
}

qint64 TDataSet::CurrentRecordId() const {
    if (FPos >= 0 && FPos < static_cast<int>(FOrder.size()))
        return FOrder[static_cast<size_t>(FPos)];
    return -1;
}

// ---- order: range, filter, index ------------------------------------------

void TDataSet::ParseFilter() {
    FFilterExpr.reset();
    // A filter is parsed only when filtering is on and the text is not blank; a parse error
    // propagates.
    if (FFiltered && !FFilterText.trimmed().isEmpty())
        FFilterExpr = TFilterExpression::Parse(FFilterText, *this);
}

bool TDataSet::InternalRecordInRange(qint64 recordId) const {
    (void)recordId;
    return true;
}

void TDataSet::InternalCheckPost(qint64 recordId, const TRecordBuffer& buffer) {
    (void)recordId;
    (void)buffer;
}

bool TDataSet::RecordPassesFilter(qint64 id) const {
    // Every record passes when filtering is off or there is nothing to evaluate. Otherwise the
    // record is loaded into a scratch buffer and made active in dsFilter state, so OnFilterRecord
    // can read fields. The expression must accept the record before the handler is asked.
    if (!FFiltered || (!FFilterExpr && !OnFilterRecord))
        return true;
    TRecordBuffer buffer;
    LoadRecord(id, buffer);
    auto* self = const_cast<TDataSet*>(this);
    TempBufferScope scope(self->FTempBuffer, &buffer, self->FState, dsFilter);
    if (FFilterExpr) {
        const auto valueOf = [&buffer](const TField* f) -> QVariant {
            return f->FSlot >= 0 ? buffer[static_cast<size_t>(f->FSlot)] : QVariant();
        };
        if (!FFilterExpr->Evaluate(valueOf, FFilterOptions))
            return false;
    }
    bool accept = true;
    if (OnFilterRecord)
        OnFilterRecord(self, accept);
    return accept;
}

// Null sorts first: (null, 5) gives -1 and (null, null) gives 0. Strings compare ignoring case,
// and only on a tie without caseInsensitive does case decide, so "A" against "a" gives -1 by code
// point. Two 64-bit integers compare exactly; everything else compares as doubles.
int TDataSet::CompareValues(const QVariant& a, const QVariant& b, bool caseInsensitive) {
    if (!a.isValid() || !b.isValid())
        return a.isValid() ? 1 : (b.isValid() ? -1 : 0);
    if (a.typeId() == QMetaType::QString || b.typeId() == QMetaType::QString) {
        const QString x = a.toString();
        const QString y = b.toString();
        const int c = QString::compare(x, y, Qt::CaseInsensitive);
        if (c != 0 || caseInsensitive)
            return c < 0 ? -1 : (c > 0 ? 1 : 0);
        const int d = QString::compare(x, y, Qt::CaseSensitive);
        return d < 0 ? -1 : (d > 0 ? 1 : 0);
    }
    // Byte comparison applies only when the first value is a byte array.
    if (a.typeId() == QMetaType::QByteArray) {
        const int c = a.toByteArray().compare(b.toByteArray());
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    if (a.typeId() == QMetaType::LongLong && b.typeId() == QMetaType::LongLong) {
        const qint64 x = a.toLongLong();
        const qint64 y = b.toLongLong();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    const double x = a.toDouble();
    const double y = b.toDouble();
    return x < y ? -1 : (x > y ? 1 : 0);
}

// Keys are applied in order, a descending key flips its result, and the first nonzero result
// decides.
int TDataSet::SortCompare(const std::vector<TSortKey>& keys, qint64 a, qint64 b) const {
    for (const TSortKey& k : keys) {
        int c = CompareValues(InternalGetValue(a, k.Field), InternalGetValue(b, k.Field),
                              k.CaseInsensitive);
        if (k.Descending)
            c = -c;
        if (c != 0)
            return c;
    }
    return 0;
}

void TDataSet::SortOrder(std::vector<qint64>& ids) const {
    const std::vector<TSortKey> keys = InternalSortKeys();
    if (keys.empty())
        return;
    // stable_sort keeps records with equal keys in storage order.
    std::stable_sort(ids.begin(), ids.end(),
                     [&](qint64 a, qint64 b) { return SortCompare(keys, a, b) < 0; });
}

void TDataSet::BuildOrder() {
    // The order is the storage ids that are in range and pass the filter, sorted by the index keys
    // when there are any.
    std::vector<qint64> ids = InternalRecordIds();
    std::vector<qint64> kept;
    kept.reserve(ids.size());
    for (qint64 id : ids)
        if (InternalRecordInRange(id) && RecordPassesFilter(id))
            kept.push_back(id);
    SortOrder(kept);
    FOrder = std::move(kept);
}

// Stays on the current record if it is still in the new order. Otherwise the old position is
// clamped to the new size, so position 7 in a new order of 5 records becomes 4.
void TDataSet::RebuildOrder() {
    if (FState == dsInactive)
        return;
    const qint64 current = CurrentRecordId();
    const int oldPos = FPos;
    BuildOrder();
    const auto it = std::find(FOrder.begin(), FOrder.end(), current);
    if (it != FOrder.end())
        FPos = static_cast<int>(it - FOrder.begin());
    else
        FPos = FOrder.empty() ? -1 : std::clamp(oldPos, 0, static_cast<int>(FOrder.size()) - 1);
    FBof = FPos <= 0;
    FEof = FOrder.empty();
    // Only browse state reloads FCurrent, so an edit buffer is left alone.
    if (FState == dsBrowse)
        ReadCurrent();
}

void TDataSet::Refresh() {
    // CheckBrowseMode first posts or cancels any pending edit.
    CheckBrowseMode();
    if (BeforeRefresh)
        BeforeRefresh(this);
    RebuildOrder();
    DataEvent(deDataSetChange);
    if (AfterRefresh)
        AfterRefresh(this);
}

void TDataSet::Resync() {
    CheckActive();
    RebuildOrder();
    DataEvent(deDataSetChange);
}

void TDataSet::SetFilter(const QString& value) {
    if (value == FFilterText)
        return;
    // With filtering on, the new text is parsed before it is stored, so a bad filter raises and
    // the old one stays in force. The cursor then moves to the first record.
    if (Active() && FFiltered) {
        CheckBrowseMode();
        auto parsed = TFilterExpression::Parse(value, *this);
        FFilterText = value;
        FFilterExpr = std::move(parsed);
        RebuildOrder();
        FPos = FOrder.empty() ? -1 : 0;
        FBof = true;
        ReadCurrent();
        DataEvent(deDataSetChange);
    } else {
        FFilterText = value;
    }
}

void TDataSet::SetFiltered(bool value) {
    if (value == FFiltered)
        return;
    if (Active()) {
        CheckBrowseMode();
        // A filter that does not parse leaves the data set as it was.
        TValueRestorer filtered(FFiltered, value);
        ParseFilter();
        // Dismiss keeps the new flag once parsing has succeeded; without it the restorer would put
        // the old flag back.
        filtered.Dismiss();
        RebuildOrder();
        FPos = FOrder.empty() ? -1 : 0;
        FBof = true;
        ReadCurrent();
        DataEvent(deDataSetChange);
    } else {
        FFiltered = value;
    }
}

void TDataSet::SetFilterOptions(TFilterOptions value) {
    if (value == FFilterOptions)
        return;
    // The options are stored even while closed and take effect at the next build.
    FFilterOptions = value;
    if (Active() && FFiltered) {
        CheckBrowseMode();
        RebuildOrder();
        DataEvent(deDataSetChange);
    }
}

// ---- navigation ------------------------------------------------------------

void TDataSet::MoveTo(int position) {
    // Clamps into the order, or uses -1 when the order is empty, and reloads the current record.
    FPos = FOrder.empty() ? -1 : std::clamp(position, 0, static_cast<int>(FOrder.size()) - 1);
    ReadCurrent();
}

void TDataSet::First() {
    CheckBrowseMode();
    DoBeforeScroll();
    MoveTo(0);
    FBof = true;
    FEof = FOrder.empty();
    DataEvent(deDataSetChange);
    DoAfterScroll();
}

void TDataSet::Last() {
    CheckBrowseMode();
    DoBeforeScroll();
    MoveTo(static_cast<int>(FOrder.size()) - 1);
    FEof = true;
    FBof = FOrder.empty();
    DataEvent(deDataSetChange);
    DoAfterScroll();
}

int TDataSet::MoveBy(int distance) {
    CheckBrowseMode();
    int moved = 0;
    DoBeforeScroll();
    // Moves only if not already at the end in that direction. Overshooting sets the flag and stops
    // at the boundary: from position 3 of 5 records, MoveBy(4) reaches 4, sets EOF and returns 1.
    if ((distance > 0 && !FEof) || (distance < 0 && !FBof)) {
        FBof = false;
        FEof = false;
        const int size = static_cast<int>(FOrder.size());
        int target = FPos + distance;
        if (target >= size) {
            FEof = true;
            target = size - 1;
        }
        if (target < 0) {
            FBof = true;
            target = 0;
        }
        moved = target - FPos;
        if (moved != 0) {
            MoveTo(target);
            // The scroll event carries the distance actually moved.
            DataEvent(deDataSetScroll, nullptr, moved);
        }
    }
    // AfterScroll fires even when nothing moved.
    DoAfterScroll();
    return moved;
}

void TDataSet::Next() {
    MoveBy(1);
}

void TDataSet::Prior() {
    MoveBy(-1);
}

int TDataSet::RecNo() const {
    // A one-based position, or -1 while inserting or when there is no record.
    if (FState == dsInactive || FState == dsInsert || FPos < 0)
        return -1;
    return FPos + 1;
}

void TDataSet::SetRecNo(int value) {
    CheckBrowseMode();
    // Numbers out of range, and the current record number, are ignored silently.
    if (value < 1 || value > static_cast<int>(FOrder.size()) || value == FPos + 1)
        return;
    DoBeforeScroll();
    MoveTo(value - 1);
    FBof = false;
    FEof = false;
    DataEvent(deDataSetChange);
    DoAfterScroll();
}

int TDataSet::RecordCount() const {
    CheckActive();
    return static_cast<int>(FOrder.size());
}

TBookmark TDataSet::GetBookmark() const {
    const qint64 id = CurrentRecordId();
    if (FState == dsInactive || FState == dsInsert || id < 0)
        return TBookmark();
    // A bookmark is the record id as decimal text. It is empty while inserting or when there is no
    // record.
    return QByteArray::number(id);
}

void TDataSet::GotoBookmark(const TBookmark& bookmark) {
    CheckBrowseMode();
    bool ok = false;
    const qint64 id = bookmark.toLongLong(&ok);
    // A bookmark that does not parse, or whose id is no longer in the order, raises
    // record-not-found.
    const auto it = ok ? std::find(FOrder.begin(), FOrder.end(), id) : FOrder.end();
    if (it == FOrder.end())
        DatabaseError(Msg(SBookmarkNotFound), this);
    DoBeforeScroll();
    MoveTo(static_cast<int>(it - FOrder.begin()));
    FBof = false;
    FEof = false;
    DataEvent(deDataSetChange);
    DoAfterScroll();
}

bool TDataSet::BookmarkValid(const TBookmark& bookmark) const {
    bool ok = false;
    const qint64 id = bookmark.toLongLong(&ok);
    return ok && Active() && std::find(FOrder.begin(), FOrder.end(), id) != FOrder.end();
}

int TDataSet::CompareBookmarks(const TBookmark& a, const TBookmark& b) const {
    // Empty bookmarks sort first; the others compare by their position in the present order.
    if (a.isEmpty() || b.isEmpty())
        return a.isEmpty() ? (b.isEmpty() ? 0 : -1) : 1;
    const auto pa = std::find(FOrder.begin(), FOrder.end(), a.toLongLong());
    const auto pb = std::find(FOrder.begin(), FOrder.end(), b.toLongLong());
    return pa < pb ? -1 : (pa > pb ? 1 : 0);
}

// ---- search ----------------------------------------------------------------

int TDataSet::MatchRecord(const std::vector<TField*>& fields, const std::vector<Variant>& values,
                          TLocateOptions options) const {
    // Returns the position in FOrder of the first matching record, or -1. Keys are prepared once:
    // null stays null, text fields take the string form, and other fields pass the value through
    // their ConvertValue so "42" matches integer 42. A key the field cannot take matches nothing
    // instead of raising.
    if (fields.size() != values.size())
        DatabaseError(QStringLiteral("Number of key values does not match the key fields"), this);
    std::vector<QVariant> keys;
    for (size_t i = 0; i < fields.size(); ++i) {
        const Variant& v = values[i];
        if (v.IsEmptyOrNull()) {
            keys.emplace_back();
            continue;
        }
        if (IsTextField(fields[i])) {
            keys.emplace_back(v.AsString());
            continue;
        }
        try {
            QVariant raw = v.Value();
            if (v.IsDateTime())
                raw = v.AsDateTime();
            keys.push_back(fields[i]->ConvertValue(raw));
        } catch (const EDatabaseError&) {
            return -1; // a key that cannot be a value of the field matches nothing
        } catch (const EConvertError&) {
            return -1;
        }
    }
    const bool ci = (options & loCaseInsensitive) != 0;
    const bool partial = (options & loPartialKey) != 0;
    bool needsCalc = false;
    for (TField* f : fields)
        needsCalc = needsCalc || f->FFieldKind != fkData;
    // Keys that lead the present index are found by halving, as an index would.
    const std::vector<TSortKey> sortKeys = InternalSortKeys();
    // Binary search is used only for exact keys on non-calculated fields that lead the sort keys
    // in the same order, with the same case mode for text. Keys "Name" on an index (Name, City)
    // qualify, while "City" alone does not.
    bool indexed = !partial && !needsCalc && !fields.empty() && fields.size() <= sortKeys.size();
    for (size_t i = 0; indexed && i < fields.size(); ++i)
        indexed = sortKeys[i].Field == fields[i] &&
                  (!IsTextField(fields[i]) || sortKeys[i].CaseInsensitive == ci);
    if (indexed) {
        const auto compareKey = [&](qint64 id) {
            for (size_t i = 0; i < fields.size(); ++i) {
                int c = CompareValues(InternalGetValue(id, fields[i]), keys[i],
                                      sortKeys[i].CaseInsensitive);
                if (sortKeys[i].Descending)
                    c = -c;
                if (c != 0)
                    return c;
            }
            return 0;
        };
        // partition_point finds the first record not below the keys, and a match needs equality
        // there. With duplicates this is the first of them.
        const auto pos = std::partition_point(FOrder.begin(), FOrder.end(),
                                              [&](qint64 id) { return compareKey(id) < 0; });
        if (pos != FOrder.end() && compareKey(*pos) == 0)
            return static_cast<int>(pos - FOrder.begin());
        return -1;
    }
    // Otherwise records are scanned in order. The whole record, with calculated fields, is loaded
    // only when some key field is not a data field.
    TRecordBuffer buffer;
    for (size_t r = 0; r < FOrder.size(); ++r) {
        const qint64 id = FOrder[r];
        if (needsCalc)
            LoadRecord(id, buffer);
        bool match = true;
        for (size_t i = 0; i < fields.size() && match; ++i) {
            const QVariant value = needsCalc ? buffer[static_cast<size_t>(fields[i]->FSlot)]
                                             : InternalGetValue(id, fields[i]);
            const QVariant& key = keys[i];
            // A null key matches only a null value.
            if (!key.isValid() || !value.isValid()) {
                match = !key.isValid() && !value.isValid();
            } else if (IsTextField(fields[i])) {
                const QString s = value.toString();
                const QString k = key.toString();
                const Qt::CaseSensitivity cs = ci ? Qt::CaseInsensitive : Qt::CaseSensitive;
                // A partial key matches a text prefix, so "Sm" finds "Smith". It has no effect on
                // non-text fields.
                match = partial ? s.startsWith(k, cs) : s.compare(k, cs) == 0;
            } else {
                match = CompareValues(value, key, false) == 0;
            }
        }
        if (match)
            return static_cast<int>(r);
    }
    return -1;
}

bool TDataSet::Locate(const QString& keyFields, const Variant& keyValue, TLocateOptions options) {
    return Locate(keyFields, std::vector<Variant>{keyValue}, options);
}

bool TDataSet::Locate(const QString& keyFields, const std::vector<Variant>& keyValues,
                      TLocateOptions options) {
    // Any pending edit is posted before the search. When nothing matches, the cursor stays where
    // it was.
    CheckBrowseMode();
    std::vector<TField*> fields;
    GetFieldList(fields, keyFields);
    DoBeforeScroll();
    const int found = MatchRecord(fields, keyValues, options);
    if (found < 0)
        return false;
    MoveTo(found);
    FBof = false;
    FEof = false;
    DataEvent(deDataSetChange);
    DoAfterScroll();
    return true;
}

Variant TDataSet::Lookup(const QString& keyFields, const std::vector<Variant>& keyValues,
                         const QString& resultField) {
    CheckActive();
    std::vector<TField*> fields;
    GetFieldList(fields, keyFields);
    TField* result = FieldByName(resultField);
    const int found = MatchRecord(fields, keyValues, 0);
    if (found < 0)
        return Variant::Null();
    TRecordBuffer buffer;
    LoadRecord(FOrder[static_cast<size_t>(found)], buffer);
    return NativeToVariant(result, buffer[static_cast<size_t>(result->FSlot)]);
}

// ---- editing ---------------------------------------------------------------

void TDataSet::SetState(TDataSetState value) {
    // Any real state change clears the modified flag and sends deUpdateState.
    if (FState != value) {
        FState = value;
        FModified = false;
        DataEvent(deUpdateState);
    }
}

void TDataSet::Edit() {
    if (FState == dsEdit || FState == dsInsert)
        return;
    CheckActive();
    // Editing an empty data set starts an insert instead.
    if (FOrder.empty()) {
        Insert();
        return;
    }
    CheckBrowseMode();
    if (!CanModify())
        DatabaseError(Msg(SDataSetReadOnly), this);
    DoBeforeEdit();
    InternalEdit();
    // The record is reloaded after InternalEdit, so the edit buffer starts from the stored values.
    ReadCurrent();
    SetState(dsEdit);
    DataEvent(deRecordChange);
    DoAfterEdit();
}

void TDataSet::BeginInsertAppend(bool append) {
    CheckBrowseMode();
    if (!CanModify())
        DatabaseError(Msg(SDataSetReadOnly), this);
    DoBeforeInsert();
    DoBeforeScroll();
    // Insert places the new record before the current one, or at 0 if there is none; append places
    // it after the last.
    FInsertPos = append ? static_cast<int>(FOrder.size()) : std::max(FPos, 0);
    InternalInsert();
    FCurrent.assign(static_cast<size_t>(FSlotCount), QVariant());
    FDisplayIndex = -1;
    FDisplayBufferIndex = -1;
    SetState(dsInsert);
    // If initialising the record or OnNewRecord throws, the insert is dropped and the cursor goes
    // back to browsing the current record before the error propagates.
    try {
        InternalInitRecord();
        DoOnNewRecord();
    } catch (...) {
        FInsertPos = -1;
        SetState(dsBrowse);
        ReadCurrent();
        DataEvent(deDataSetChange);
        throw;
    }
    // Values set in OnNewRecord do not count as changes, so CheckBrowseMode cancels a new record
    // nobody touched.
    FModified = false;
    FBof = false;
    FEof = append;
    DataEvent(deDataSetChange);
    DoAfterInsert();
    DoAfterScroll();
}

void TDataSet::Insert() {
    CheckActive();
    BeginInsertAppend(false);
}

void TDataSet::Append() {
    CheckActive();
    BeginInsertAppend(true);
}

void TDataSet::UpdateRecord() {
    if (!(FState == dsEdit || FState == dsInsert || FState == dsSetKey))
        DatabaseError(Msg(SNotEditing), this);
    // deUpdateRecord makes the links push pending control values into their fields.
    DataEvent(deUpdateRecord);
}

void TDataSet::CheckRequiredFields() {
    for (TField* f : *FFields) {
        // Read-only and non-data fields are exempt. The first field missing a value gets focus,
        // and then the error is raised.
        if (f->Required() && !f->ReadOnly() && f->FieldKind() == fkData && f->IsNull()) {
            f->FocusControl();
            DatabaseError(Msg(SFieldRequired).arg(f->DisplayName()));
        }
    }
}

void TDataSet::Post() {
    CheckActive();
    UpdateRecord();
    // In set-key state, Post stops after control values have been pushed.
    if (FState != dsEdit && FState != dsInsert)
        return;
    DataEvent(deCheckBrowseMode);
    DoBeforePost();
    CheckRequiredFields();
    const bool inserting = FState == dsInsert;
    const qint64 id = inserting ? -1 : CurrentRecordId();
    InternalCheckPost(id, FCurrent);
    qint64 before = -1;
    // An insert goes before the record that was at the insert position; -1 means at the end.
    if (inserting && FInsertPos >= 0 && FInsertPos < static_cast<int>(FOrder.size()))
        before = FOrder[static_cast<size_t>(FInsertPos)];
    const qint64 posted = InternalPost(id, FCurrent, before);
    const int insertPos = FInsertPos;
    FInsertPos = -1;
    // Back to browsing on the posted record; when the filter or the range no longer
    // takes it, on its neighbour.
    const int oldPos = FPos;
    // Browse state is set directly so that filtering and reloading run as browsing without events.
    // The old edit state is put back just before SetState, so the change to browse is real and is
    // announced.
    FState = dsBrowse;
    // An inserted record goes to its insert position and an edited one to its old place, unless
    // index keys decide.
    const int at = PlaceRecord(posted, inserting ? insertPos : oldPos);
    if (at >= 0)
        FPos = at;
    else
        FPos = FOrder.empty() ? -1 : std::clamp(oldPos, 0, static_cast<int>(FOrder.size()) - 1);
    FBof = FEof = FOrder.empty();
    ReadCurrent();
    FState = inserting ? dsInsert : dsEdit;
    SetState(dsBrowse);
    DataEvent(deDataSetChange);
    DoAfterPost();
}

int TDataSet::PlaceRecord(qint64 id, int naturalPos) {
    // One record changed: it leaves the order and comes back where the index, or
    // else its natural place, puts it; the rest of the order stands.
    int was = -1;
    const auto it = std::find(FOrder.begin(), FOrder.end(), id);
    if (it != FOrder.end()) {
        was = static_cast<int>(it - FOrder.begin());
        FOrder.erase(it);
    }
    // A record the range or filter now excludes stays out of the order, and -1 is returned.
    if (!InternalRecordInRange(id) || !RecordPassesFilter(id))
        return -1;
    const std::vector<TSortKey> keys = InternalSortKeys();
    int at = 0;
    if (!keys.empty()) {
        // With index keys, the record goes after all records with equal keys (upper_bound):
        // posting B into A, B, C puts it at position 2.
        at = static_cast<int>(
            std::upper_bound(FOrder.begin(), FOrder.end(), id,
                             [&](qint64 a, qint64 b) { return SortCompare(keys, a, b) < 0; }) -
            FOrder.begin());
    } else {
        // Without keys, an edited record keeps its position and a new one goes to naturalPos,
        // clamped to the end.
        at = std::clamp(was >= 0 ? was : naturalPos, 0, static_cast<int>(FOrder.size()));
    }
    FOrder.insert(FOrder.begin() + at, id);
    return at;
}

void TDataSet::Cancel() {
    if (FState != dsEdit && FState != dsInsert)
        return;
    DataEvent(deCheckBrowseMode);
    DoBeforeCancel();
    // Only an edit has stored state to revert; an insert just discards FCurrent.
    if (FState == dsEdit)
        InternalCancel();
    FInsertPos = -1;
    SetState(dsBrowse);
    ReadCurrent();
    DataEvent(deDataSetChange);
    DoAfterCancel();
}

void TDataSet::Delete() {
    CheckActive();
    // Deleting during insert or set-key cancels instead.
    if (FState == dsInsert || FState == dsSetKey) {
        Cancel();
        return;
    }
    if (FOrder.empty())
        DatabaseError(Msg(SDataSetEmpty), this);
    if (!CanModify())
        DatabaseError(Msg(SDataSetReadOnly), this);
    DataEvent(deCheckBrowseMode);
    DoBeforeDelete();
    DoBeforeScroll();
    const qint64 id = CurrentRecordId();
    InternalDelete(id);
    const int oldPos = FPos;
    if (FState != dsBrowse)
        SetState(dsBrowse);
    FOrder.erase(std::find(FOrder.begin(), FOrder.end(), id));
    // The next record takes the deleted record's position; deleting the last record moves to the
    // new last one.
    FPos = FOrder.empty() ? -1 : std::min(oldPos, static_cast<int>(FOrder.size()) - 1);
    FBof = FPos <= 0;
    FEof = FOrder.empty() || FPos == static_cast<int>(FOrder.size()) - 1;
    if (!FOrder.empty())
        FEof = false;
    ReadCurrent();
    DataEvent(deDataSetChange);
    DoAfterDelete();
    DoAfterScroll();
}

// A pending edit is posted if it was modified and cancelled otherwise; set-key state is posted.
void TDataSet::CheckBrowseMode() {
    CheckActive();
    DataEvent(deCheckBrowseMode);
    switch (FState) {
    case dsEdit:
    case dsInsert:
        UpdateRecord();
        if (FModified)
            Post();
        else
            Cancel();
        break;
    case dsSetKey:
        Post();
        break;
    default:
        break;
    }
}

void TDataSet::AppendRecord(const std::vector<Variant>& values) {
    Append();
    // The guard cancels the append if any assignment or the post throws.
    TScopeExit cancel([this] { Cancel(); });
    int i = 0;
    // Values go to data fields in field order. Extra values are ignored, and Empty values or
    // missing trailing ones leave their fields untouched.
    for (TField* f : *FFields) {
        if (f->FieldKind() != fkData)
            continue;
        if (i >= static_cast<int>(values.size()))
            break;
        if (!values[static_cast<size_t>(i)].IsEmpty())
            f->SetValue(values[static_cast<size_t>(i)]);
        ++i;
    }
    Post();
    cancel.Dismiss();
}

void TDataSet::ClearFields() {
    // Clears every data field directly in FCurrent, without validation or field-change events, and
    // marks the record modified.
    if (FState != dsEdit && FState != dsInsert)
        DatabaseError(Msg(SNotEditing), this);
    for (TField* f : *FFields)
        if (f->FieldKind() == fkData && f->FSlot >= 0)
            FCurrent[static_cast<size_t>(f->FSlot)] = QVariant();
    FModified = true;
    DataEvent(deRecordChange);
}

// ---- views -----------------------------------------------------------------

int TDataSet::DisplayRecordCount() const {
    if (FState == dsInactive)
        return 0;
    // While inserting, views see one extra row.
    return static_cast<int>(FOrder.size()) + (FState == dsInsert ? 1 : 0);
}

int TDataSet::CurrentDisplayRecord() const {
    if (FState == dsInactive)
        return -1;
    return FState == dsInsert ? FInsertPos : FPos;
}

// Maps a view row to a record: the insert row has no bookmark, and rows after it shift down by
// one. With FInsertPos 2, row 3 is order index 2.
TBookmark TDataSet::DisplayRecordBookmark(int index) const {
    if (FState == dsInactive)
        return TBookmark();
    if (FState == dsInsert) {
        if (index == FInsertPos)
            return TBookmark();
        if (index > FInsertPos)
            --index;
    }
    if (index < 0 || index >= static_cast<int>(FOrder.size()))
        return TBookmark();
    return QByteArray::number(FOrder[static_cast<size_t>(index)]);
}

void TDataSet::SetDisplayRecord(int index) {
    // A request for the current row, or for a row out of range, falls back to the current record's
    // buffer.
    if (index < 0 || index == CurrentDisplayRecord() || index >= DisplayRecordCount()) {
        FDisplayIndex = -1;
        return;
    }
    // The last loaded row is cached, so asking for the same row again does not reload it.
    if (index != FDisplayBufferIndex) {
        int order = index;
        if (FState == dsInsert && index > FInsertPos)
            --order;
        LoadRecord(FOrder[static_cast<size_t>(order)], FDisplayBuffer);
        FDisplayBufferIndex = index;
    }
    FDisplayIndex = index;
}

// ---- controls and events -----------------------------------------------------

void TDataSet::DisableControls() {
    // Nested calls only increase the count. The outermost call records the state and the event to
    // replay later.
    if (FDisableCount == 0) {
        FDisableState = FState;
        FEnableEvent = deDataSetChange;
    }
    ++FDisableCount;
}

void TDataSet::EnableControls() {
    if (FDisableCount == 0)
        return;
    if (--FDisableCount == 0) {
        // On the last enable, views get a state update if the state changed in between, followed
        // by deDataSetChange, or deLayoutChange if one was held back.
        if (FDisableState != FState)
            DataEvent(deUpdateState);
        if (FDisableState != dsInactive && FState != dsInactive)
            DataEvent(FEnableEvent);
    }
}

bool TDataSet::IsLinkedTo(TDataSource* source) const {
    return std::find(FDataSources.begin(), FDataSources.end(), source) != FDataSources.end();
}

void TDataSet::AddDataSource(TDataSource* source) {
    FDataSources.push_back(source);
}

void TDataSet::RemoveDataSource(TDataSource* source) {
    FDataSources.erase(std::remove(FDataSources.begin(), FDataSources.end(), source),
                       FDataSources.end());
}

// Every event drops the display cache. A field change marks data and internal-calc fields
// modified, recalculates calculated fields and fires OnChange before views hear of it.
void TDataSet::DataEvent(TDataEvent event, TField* field, int info) {
    FDisplayIndex = -1;
    FDisplayBufferIndex = -1;
    switch (event) {
    case deFieldChange:
        if (field && (field->FieldKind() == fkData || field->FieldKind() == fkInternalCalc))
            FModified = true;
        if (FAutoCalcFields && FState != dsSetKey && FSlotCount > 0)
            CalculateFields(FCurrent);
        if (field)
            field->Change();
        break;
    default:
        break;
    }
    // Nested data sets follow their parent: browse checks post their edits, data and scroll
    // changes refresh them, and closing the parent closes them.
    if (event == deCheckBrowseMode || event == deDataSetChange || event == deDataSetScroll ||
        (event == deUpdateState && FState == dsInactive))
        NotifyNestedDataSets(event);
    DataEventHook(event, field);
    if (FDisableCount == 0) {
        // Sources are iterated over a copy and rechecked, because a handler may unlink sources.
        for (TDataSource* source : std::vector<TDataSource*>(FDataSources))
            if (IsLinkedTo(source))
                source->DataEvent(event, field, info);
    } else if ((event == deUpdateState && FState == dsInactive) || event == deLayoutChange) {
        FEnableEvent = deLayoutChange;
    }
}

void TDataSet::NotifyNestedDataSets(TDataEvent event) {
    for (TField* f : *FFields) {
        auto* nestedField = qobject_cast<TDataSetField*>(f);
        TDataSet* nested = nestedField ? nestedField->NestedDataSet() : nullptr;
        // Only nested data sets that still point back to this field and are open are touched.
        if (!nested || nested->DataSetField() != nestedField || !nested->Active())
            continue;
        if (event == deCheckBrowseMode)
            nested->CheckBrowseMode();
        else if (event == deUpdateState)
            nested->Close();
        else
            nested->ParentChanged();
    }
}

// The parent record changed: pending edits are dropped, the order is rebuilt for the new parent
// record, and the cursor moves to the first record.
void TDataSet::ParentChanged() {
    if (FState == dsEdit || FState == dsInsert)
        Cancel();
    RebuildOrder();
    First();
}

void TDataSet::SetDataSetField(TDataSetField* value) {
    CheckInactive();
    FDataSetField = value;
    if (value)
        value->SetNestedDataSet(this);
}

// ---- hooks ---------------------------------------------------------------------

#define DATASET_HOOK(Name, Event)                                                                  \
    void TDataSet::Name() {                                                                        \
        if (Event)                                                                                 \
            Event(this);                                                                           \
    }
// Each hook calls its event only when the event is assigned.
DATASET_HOOK(DoBeforeOpen, BeforeOpen)
DATASET_HOOK(DoAfterOpen, AfterOpen)
DATASET_HOOK(DoBeforeClose, BeforeClose)
DATASET_HOOK(DoAfterClose, AfterClose)
DATASET_HOOK(DoBeforeInsert, BeforeInsert)
DATASET_HOOK(DoAfterInsert, AfterInsert)
DATASET_HOOK(DoBeforeEdit, BeforeEdit)
DATASET_HOOK(DoAfterEdit, AfterEdit)
DATASET_HOOK(DoBeforePost, BeforePost)
DATASET_HOOK(DoAfterPost, AfterPost)
DATASET_HOOK(DoBeforeCancel, BeforeCancel)
DATASET_HOOK(DoAfterCancel, AfterCancel)
DATASET_HOOK(DoBeforeDelete, BeforeDelete)
DATASET_HOOK(DoAfterDelete, AfterDelete)
DATASET_HOOK(DoBeforeScroll, BeforeScroll)
DATASET_HOOK(DoAfterScroll, AfterScroll)
DATASET_HOOK(DoOnNewRecord, OnNewRecord)
DATASET_HOOK(DoOnCalcFields, OnCalcFields)
#undef DATASET_HOOK

// ---------------------------------------------------------------------------
// TDataSource

TDataSource::TDataSource(QObject* owner) : QObject(owner) {}

TDataSource::~TDataSource() {
    // Links are detached and deactivated, not deleted; the source then unregisters from its data
    // set.
    for (TDataLink* link : std::vector<TDataLink*>(FDataLinks)) {
        link->FDataSource = nullptr;
        link->SetActive(false);
    }
    FDataLinks.clear();
    if (FDataSet)
        FDataSet->RemoveDataSource(this);
}

void TDataSource::SetDataSet(TDataSet* value) {
    if (value == FDataSet)
        return;
    if (FDataSet)
        FDataSet->RemoveDataSource(this);
    FDataSet = value;
    if (FDataSet)
        FDataSet->AddDataSource(this);
    UpdateState();
}

void TDataSource::SetEnabled(bool value) {
    FEnabled = value;
    UpdateState();
}

void TDataSource::Edit() {
    if (FAutoEdit && FState == dsBrowse && FDataSet)
        FDataSet->Edit();
}

bool TDataSource::IsLinkedTo(TDataSet* dataSet) const {
    return FDataSet == dataSet;
}

void TDataSource::UpdateState() {
    // A disabled source, or one without a data set, looks inactive to its links.
    SetState(FEnabled && FDataSet ? FDataSet->State() : dsInactive);
}

void TDataSource::SetState(TDataSetState value) {
    if (FState == value)
        return;
    const TDataSetState prior = FState;
    FState = value;
    NotifyDataLinks(deUpdateState, nullptr, 0);
    if (OnStateChange)
        OnStateChange(this);
    // Going from inactive to active also reports a data change, so views load their first values.
    if (prior == dsInactive && OnDataChange)
        OnDataChange(this, nullptr);
}

void TDataSource::NotifyDataLinks(TDataEvent event, TField* field, int info) {
    for (TDataLink* link : std::vector<TDataLink*>(FDataLinks))
        if (std::find(FDataLinks.begin(), FDataLinks.end(), link) != FDataLinks.end())
            link->DataEvent(event, field, info);
}

void TDataSource::DataEvent(TDataEvent event, TField* field, int info) {
    // State events recompute the state from the data set. Other events are dropped while inactive;
    // otherwise they go to the links, then to OnDataChange (with the field only for field changes)
    // or OnUpdateData.
    if (event == deUpdateState) {
        UpdateState();
        return;
    }
    if (FState == dsInactive)
        return;
    NotifyDataLinks(event, field, info);
    switch (event) {
    case deFieldChange:
    case deRecordChange:
    case deDataSetChange:
    case deDataSetScroll:
    case deLayoutChange:
        if (OnDataChange)
            OnDataChange(this, event == deFieldChange ? field : nullptr);
        break;
    case deUpdateRecord:
        if (OnUpdateData)
            OnUpdateData(this);
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------------------
// TDataLink

TDataLink::TDataLink() = default;

TDataLink::~TDataLink() {
    if (FDataSource) {
        auto& links = FDataSource->FDataLinks;
        links.erase(std::remove(links.begin(), links.end(), this), links.end());
    }
}

void TDataLink::SetDataSource(TDataSource* value) {
    if (value == FDataSource)
        return;
    if (FDataSource) {
        auto& links = FDataSource->FDataLinks;
        links.erase(std::remove(links.begin(), links.end(), this), links.end());
    }
    FDataSource = value;
    if (FDataSource)
        FDataSource->FDataLinks.push_back(this);
    UpdateState();
}

TDataSet* TDataLink::DataSet() const {
    return FDataSource ? FDataSource->DataSet() : nullptr;
}

void TDataLink::SetReadOnly(bool value) {
    if (FReadOnly != value) {
        FReadOnly = value;
        UpdateState();
    }
}

// Returns whether the link is editing afterwards. The source puts its data set into edit only when
// auto-edit is on and it is browsing.
bool TDataLink::Edit() {
    if (!FReadOnly && FDataSource)
        FDataSource->Edit();
    return FEditing;
}

void TDataLink::UpdateRecord() {
    // FUpdating keeps field changes caused by UpdateData from calling RecordChanged, so a control
    // is not reloaded while it writes back.
    const TValueRestorer updating(FUpdating, true);
    UpdateData();
}

int TDataLink::ActiveRecord() const {
    TDataSet* ds = DataSet();
    if (!ds || !FActive)
        return -1;
    // Uses the row under display when one is set, otherwise the current row.
    return ds->DisplayRecord() >= 0 ? ds->DisplayRecord() : ds->CurrentDisplayRecord();
}

void TDataLink::SetActiveRecord(int value) {
    if (TDataSet* ds = DataSet(); ds && FActive)
        ds->SetDisplayRecord(value);
}

int TDataLink::RecordCount() const {
    TDataSet* ds = DataSet();
    return ds && FActive ? ds->DisplayRecordCount() : 0;
}

void TDataLink::DataSetScrolled(int distance) {
    (void)distance;
    // By default a scroll is handled as a full data set change.
    DataSetChanged();
}

void TDataLink::SetActive(bool value) {
    if (FActive != value) {
        FActive = value;
        ActiveChanged();
    }
}

void TDataLink::SetEditing(bool value) {
    if (FEditing != value) {
        FEditing = value;
        EditingChanged();
    }
}

void TDataLink::UpdateState() {
    // Editing needs an active link that is not read-only, over edit, insert or set-key state.
    const bool active = FDataSource && FDataSource->State() != dsInactive;
    SetActive(active);
    SetEditing(active && !FReadOnly &&
               (FDataSource->State() == dsEdit || FDataSource->State() == dsInsert ||
                FDataSource->State() == dsSetKey));
}

void TDataLink::DataEvent(TDataEvent event, TField* field, int info) {
    if (event == deUpdateState) {
        UpdateState();
        return;
    }
    if (!FActive)
        return;
    switch (event) {
    case deFieldChange:
    case deRecordChange:
        if (!FUpdating)
            RecordChanged(field);
        break;
    case deDataSetChange:
        DataSetChanged();
        break;
    case deDataSetScroll:
        DataSetScrolled(info);
        break;
    case deLayoutChange:
        LayoutChanged();
        break;
    case deUpdateRecord:
        UpdateRecord();
        break;
    case deCheckBrowseMode:
        CheckBrowseMode();
        break;
    case deFocusControl: {
        TField* f = field;
        FocusControl(&f);
        break;
    }
    default:
        break;
    }
}

// ---------------------------------------------------------------------------
// TFieldDataLink

void TFieldDataLink::SetFieldName(const QString& value) {
    if (FFieldName != value) {
        FFieldName = value;
        UpdateField();
    }
}

void TFieldDataLink::SetField(TField* value) {
    if (FField != value) {
        // A new field fires the editing handler and reloads the control.
        FField = value;
        EditingChanged();
        RecordChanged(nullptr);
    }
}

void TFieldDataLink::UpdateField() {
    TDataSet* ds = DataSet();
    if (Active() && ds && !FFieldName.isEmpty()) {
        // Clearing first makes SetField see a change and notify, even when the same field object
        // is found again; an unknown name raises.
        FField = nullptr;
        SetField(ds->FieldByName(FFieldName));
    } else {
        SetField(nullptr);
    }
}

void TFieldDataLink::Reset() {
    RecordChanged(nullptr);
}

bool TFieldDataLink::CanModify() const {
    return !ReadOnly() && FField && FField->CanModify();
}

bool TFieldDataLink::Edit() {
    if (CanModify())
        TDataLink::Edit();
    return Editing();
}

void TFieldDataLink::ActiveChanged() {
    UpdateField();
    if (OnActiveChange)
        OnActiveChange(this);
}

void TFieldDataLink::EditingChanged() {
    if (OnEditingChange)
        OnEditingChange(this);
}

void TFieldDataLink::FocusControl(TField** field) {
    // Handles the request only if it is for this link's field. Setting *field to nullptr tells the
    // caller it was handled, and a widget control is focused through its setFocus slot.
    if (field && *field && *field == FField && FControl) {
        *field = nullptr;
        if (auto* w = FControl.data(); w && w->isWidgetType())
            QMetaObject::invokeMethod(w, "setFocus");
    }
}

void TFieldDataLink::LayoutChanged() {
    UpdateField();
}

void TFieldDataLink::RecordChanged(TField* field) {
    // A change to the whole record (null field) or to this field reloads the control and clears
    // its unsaved flag.
    if (!field || field == FField) {
        if (OnDataChange)
            OnDataChange(this);
        FModified = false;
    }
}

void TFieldDataLink::UpdateData() {
    // Writes back only when the control has marked itself modified.
    if (FModified) {
        if (FField && OnUpdateData)
            OnUpdateData(this);
        FModified = false;
    }
}

// ---------------------------------------------------------------------------
// Edit masks

QString EditMaskToQtInputMask(const QString& editMask) {
    // Converts a mask of the form mask;save-literals;blank into Qt input-mask syntax. Character
    // classes are remapped ('0' becomes Qt's '9' and '9' becomes '0'), ':' and '/' take the
    // separators from the format settings, and the blank character is appended after ';'.
    if (editMask.isEmpty())
        return QString();
    // Sections: mask;save-literals;blank. A ';' escaped by '\' belongs to the mask.
    QString mask;
    int i = 0;
    for (; i < editMask.size(); ++i) {
        const QChar c = editMask[i];
        // A backslash keeps the next character, so "\;" stays in the mask instead of ending it.
        if (c == '\\' && i + 1 < editMask.size()) {
            mask += c;
            mask += editMask[++i];
            continue;
        }
        if (c == ';')
            break;
        mask += c;
    }
    QString blank; // Qt's default blank is a space too
    const QStringList rest = editMask.mid(i).split(';');
    // Only the first character of the third section is used as the blank.
    if (rest.size() >= 3 && !rest[2].isEmpty())
        blank = rest[2].left(1);
    QString out;
    for (int j = 0; j < mask.size(); ++j) {
        const QChar c = mask[j];
        // "<>" becomes Qt's '!', which turns case conversion off.
        if (c == '<' && j + 1 < mask.size() && mask[j + 1] == '>') {
            out += '!'; // case conversion off
            ++j;
            continue;
        }
        switch (c.unicode()) {
        case '\\':
            out += '\\';
            if (j + 1 < mask.size())
                out += mask[++j];
            break;
        case '!': // keep leading blanks: Qt has no such switch
            break;
        case '0':
            out += '9';
            break;
        case '9':
            out += '0';
            break;
        case 'L':
            out += 'A';
            break;
        case 'l':
            out += 'a';
            break;
        case 'A':
            out += 'N';
            break;
        case 'a':
            out += 'n';
            break;
        case 'C':
            out += 'X';
            break;
        case 'c':
            out += 'x';
            break;
        case '#':
        case '>':
        case '<':
            out += c;
            break;
        case '_':
            out += ' ';
            break;
        case ':':
            out += FormatSettings().TimeSeparator;
            break;
        case '/':
            out += FormatSettings().DateSeparator;
            break;
        default:
            // Literals: escape those that are mask characters in Qt.
            if (QStringLiteral("AaNnXx90Dd#HhBb><!{}[]\\").contains(c))
                out += '\\';
            out += c;
            break;
        }
    }
    // The blank is appended only to a non-empty mask.
    if (!out.isEmpty() && !blank.isEmpty())
        out += ';' + blank;
    return out;
}

// Literals are saved unless the second section, trimmed, is exactly "0"; a mask with no second
// section saves them.
bool MaskSavesLiterals(const QString& editMask) {
    const QStringList parts = editMask.split(';');
    return parts.size() < 2 || parts[1].trimmed() != "0";
}
