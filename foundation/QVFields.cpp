/*
 * Extends each field class of the data layer with presentation attributes and with conversion of
 * typed and shown text, then makes the program's data sets create these classes through
 * CreateQVField. Most field classes mix in TQVFieldAttributes, whose Change() override also reruns
 * the data set's calculated fields. The string classes also mix in TQVStringFieldAttributes, which
 * adds allowed values and editor kinds that CheckedText enforces on every SetAsString. On input,
 * the numeric setters drop thousand separators, colour fields read hexadecimal text, and date-time
 * fields turn the blank mask texts into an empty value. On output, GetText overrides shorten
 * memos, show colours in hex and show zero times. The free functions read these attributes from
 * any TField and fall back to neutral defaults when the field lacks the mixin, so callers need not
 * know the concrete class.
 */
#include "foundation/QVFields.h"

#include "foundation/QVCommonMessages.h"
#include "foundation/QVDateTimeUtils.h"
#include "foundation/QVDbLib.h"
#include "foundation/QVLayouts.h"
#include "foundation/QVStrUtils.h"
#include "foundation/QVXMessage.h"
#include "platform/comp/TypInfo.h"

#include <cmath>

namespace {

// Default display formats applied by SetDefaultFormat(true): the first for every integer kind, the
// second for float, currency and BCD fields.
const QString IntegerFormat = QStringLiteral("###0");
const QString FloatFormat = QStringLiteral("#,##0.00");
// The edit masks are also compared by value in TQVDateTimeField::GetText to decide how to shape
// the text. Editing one of these constants therefore changes which fields get the zero-time or
// hours-and-minutes handling.
const QString ColorEditMask = QStringLiteral(">aaaaaa;1; ");
const QString ColorDisplayFormat = QStringLiteral("$#######0");
const QString DateEditMask = QStringLiteral("!99/99/9999;1; ");
const QString DateTimeHMEditMask = QStringLiteral("!99/99/9999 99:99;1; ");
const QString ShortTimeEditMask = QStringLiteral("!99:99;1; ");
const QString LongTimeEditMask = QStringLiteral("!99:99:99;1; ");
// Memo display text keeps at most MemoDisplayLength characters, with each CRLF replaced by
// MemoLineBreak.
const QString MemoLineBreak = QStringLiteral("  ");
constexpr int MemoDisplayLength = 100;
// Display width given to both the date-time and the timestamp field in their constructors.
constexpr int DateTimeDisplayWidth = 19;

// Every date the program shows has a four-digit year. Done when the first field
// of the library is made rather than at static initialisation, so that the
// format settings exist by then.
void StartFieldsModule() {
    // A function-local static runs its initialiser only once, on the first field constructor. C++
    // makes that first run thread-safe, and every later call only reads the flag.
    static const bool started = [] {
        FixShortDateFormatYear();
        return true;
    }();
    (void)started;
}

// Typed numbers may carry thousand separators, which the layer refuses.
QString WithoutThousandSeparators(const QString& text) {
    return RemoveThousandSeparators(text);
}

// A colour is typed as six hexadecimal digits, red first. A shorter text is
// refused rather than read as black.
TColor ColorFromText(const QString& text) {
    // The trimmed length must be exactly six. For example, "FF0000" passes, while "FFF" raises
    // EConvertError with the expected pattern in the message. Blank text never reaches here
    // through SetColorText.
    if (Trim(text).size() != 6)
        throw EConvertError(
            Format(STRINGA_X_NON_NEL_FORMATO_Y(), {text, QStringLiteral("RRGGBB")}));
    return HexToColor(text);
}

// The default formats of an integer field that may hold a colour.
void ApplyIntegerFormats(TNumericField& field, bool forColor) {
    // A colour field gets both a mask and a format. A plain integer field gets only the display
    // format, and any edit mask already set stays as it was.
    if (forColor) {
        field.SetEditMask(ColorEditMask);
        field.SetDisplayFormat(ColorDisplayFormat);
    } else {
        field.SetDisplayFormat(IntegerFormat);
    }
}

// A typed colour: an empty text clears the value.
void SetColorText(TField& field, const QString& text) {
    // Blank or all-space text clears the field. Any other text must parse as a colour, or
    // EConvertError leaves the value unchanged.
    if (Trim(text).isEmpty())
        field.Clear();
    else
        field.SetAsLargeIntValue(ColorFromText(text));
}

// The blank texts of the masked date and time editors: typing one clears the value.
bool IsBlankDateTimeText(const QString& text) {
    // Comparison is exact against each blank text the editors produce. A partly typed mask matches
    // none of them and goes on to normal parsing.
    return text == GetDateMaskBlank() || text == GetDateTimeMaskBlankHM() ||
           text == GetDateTimeMaskBlankHMS() || text == GetTimeMaskBlankMS() ||
           text == GetShortTimeMaskBlank() || text == GetLongTimeMaskBlank();
}

// "1" is accepted besides T and Y, since the field writes "1" for true.
bool TextAsBoolean(const QString& text) {
    // Only the first character counts. "Yes", "true" and "1" read as true, while "0", "N" and an
    // empty text read as false.
    if (text.isEmpty())
        return false;
    const QChar c = text[0];
    return c == u'T' || c == u't' || c == u'Y' || c == u'y' || c == u'1';
}

// Gives null for a null field or for a field that lacks the mixin. The attribute accessors below
// rely on that to return their defaults.
const TQVStringFieldAttributes* StringAttributes(const TField* field) {
    return dynamic_cast<const TQVStringFieldAttributes*>(field);
}

TQVStringFieldAttributes* StringAttributes(TField* field) {
    return dynamic_cast<TQVStringFieldAttributes*>(field);
}

const TQVMemoFieldAttributes* MemoAttributes(const TField* field) {
    return dynamic_cast<const TQVMemoFieldAttributes*>(field);
}

// Case-insensitive suffix test. "Customer.id" ends with ".Id", and a name shorter than the suffix
// is rejected before the comparison.
bool EndsWithText(const QString& name, const QString& suffix) {
    return name.size() >= suffix.size() && SameText(name.right(suffix.size()), suffix);
}

} // namespace

// ---------------------------------------------------------------------------
// Mixins

QString TQVFieldCaptions::EditCaption() const {
    // An empty caption falls back to the field's DisplayLabel, so clearing the caption restores
    // the label.
    return FEditCaption.isEmpty() ? FField->DisplayLabel() : FEditCaption;
}

void TQVFieldCaptions::SetEditCaption(const QString& value) {
    if (FEditCaption != value) {
        FEditCaption = value;
        // The field is notified only on a real change, so setting the same caption again does
        // nothing.
        FField->PropertyChanged(true);
    }
}

QString TQVFieldCaptions::ColumnTitle() const {
    return FColumnTitle.isEmpty() ? FField->DisplayLabel() : FColumnTitle;
}

void TQVFieldCaptions::SetColumnTitle(const QString& value) {
    if (FColumnTitle != value) {
        FColumnTitle = value;
        FField->PropertyChanged(true);
    }
}

// A read-only field is never editable here, whatever FEditable holds.
bool TQVFieldCaptions::Editable() const {
    return FEditable && !FField->ReadOnly();
}

void TQVFieldAttributes::CalcFieldsAfterChange() {
    // Recalculation applies only to data fields with the flag on. It also needs a data set that
    // does not calculate automatically and has an OnCalcFields handler; otherwise nothing happens.
    if (!FCalcFieldsOnChange || FField->FieldKind() != fkData)
        return;
    TDataSet* dataSet = FField->DataSet();
    if (dataSet && !dataSet->AutoCalcFields() && dataSet->OnCalcFields)
        dataSet->OnCalcFields(dataSet);
}

TQVStringFieldAttributes::~TQVStringFieldAttributes() = default;

// The list is created lazily, so this const getter writes a member. The sorted flag is copied only
// when the list is created.
TStringList* TQVStringFieldAttributes::AllowedValues() const {
    if (!FAllowedValues) {
        FAllowedValues = std::make_unique<TStringList>();
        FAllowedValues->SetSorted(FSortedValues);
    }
    return FAllowedValues.get();
}

void TQVStringFieldAttributes::SetAllowedValues(const TStringList& value) {
    TStringList* list = AllowedValues();
    // Skips assigning a list to itself.
    if (list != &value)
        list->Assign(value);
}

TStringList* TQVStringFieldAttributes::AllowedValueDescriptions() const {
    if (!FAllowedValueDescriptions)
        FAllowedValueDescriptions = std::make_unique<TStringList>();
    return FAllowedValueDescriptions.get();
}

void TQVStringFieldAttributes::SetAllowedValueDescriptions(const TStringList& value) {
    TStringList* list = AllowedValueDescriptions();
    if (list != &value)
        list->Assign(value);
}

void TQVStringFieldAttributes::SetAllowedValuesList(const QStringList& value) {
    AllowedValues()->SetFromQStringList(value);
}

void TQVStringFieldAttributes::SetAllowedValueDescriptionsList(const QStringList& value) {
    AllowedValueDescriptions()->SetFromQStringList(value);
}

QString TQVStringFieldAttributes::CheckedText(const TField* field, const QString& text) const {
    // An empty text is never checked, so it always clears the field, even for a combo box that
    // allows only its own values.
    if (!text.isEmpty()) {
        bool accepted = true;
        switch (FExtFieldType) {
        case xftComboBox:
            if (FOnlyAllowed)
                accepted = AllowedValues()->IndexOf(text) >= 0;
            break;
        case xftRadioGroup: {
            // The text is the position of the chosen item.
            int index = 0;
            // The radio group stores the item's position. With three allowed values, "2" passes
            // because 2 <= 2, "3" is refused, and non-numeric text fails TryStrToInt.
            accepted = TryStrToInt(text, index) && index <= AllowedValues()->Count() - 1;
            break;
        }
        default:
            break;
        }
        if (!accepted)
            RaiseDatabaseError(Format(VALORE_CAMPO_ERRATO(), {text, field->DisplayLabel()}));
    }
    // Upper-casing happens after the checks, so the allowed-value test sees the text as it was
    // given.
    return FCharCase == ccUpperCase ? UpperCase(text) : text;
}

// ---------------------------------------------------------------------------
// Field classes

// Change() runs the field's own notification first, then the recalculation.
#define QV_CHANGE(Class, Base)                                                                     \
    void Class::Change() {                                                                         \
        Base::Change();                                                                            \
        CalcFieldsAfterChange();                                                                   \
    }

// String fields

TQVStringField::TQVStringField(QObject* owner)
    : TStringField(owner), TQVFieldAttributes(this), TQVStringFieldAttributes(false) {
    StartFieldsModule();
    // Qualifying the call selects this class's SetDefaultFormat explicitly during construction.
    TQVStringField::SetDefaultFormat(true);
}

void TQVStringField::SetDefaultFormat(bool value) {
    FDefaultFormat = value;
}

// Every QV_CHANGE class runs the base notification before CalcFieldsAfterChange, so calculated
// fields see the new value.
QV_CHANGE(TQVStringField, TStringField)

void TQVStringField::SetAsString(const QString& value) {
    // Every string assignment passes through CheckedText, which may raise a database error before
    // the base setter runs.
    TStringField::SetAsString(CheckedText(this, value));
}

bool TQVStringField::GetAsBoolean() const {
    return TextAsBoolean(GetAsString());
}

void TQVStringField::SetAsBoolean(bool value) {
    // Writes "1" or "0", which TextAsBoolean reads back as the same value.
    SetAsString(value ? QStringLiteral("1") : QStringLiteral("0"));
}

TQVWideStringField::TQVWideStringField(QObject* owner)
    : TWideStringField(owner), TQVFieldAttributes(this), TQVStringFieldAttributes(true) {
    StartFieldsModule();
    TQVWideStringField::SetDefaultFormat(true);
}

void TQVWideStringField::SetDefaultFormat(bool value) {
    FDefaultFormat = value;
}

QV_CHANGE(TQVWideStringField, TWideStringField)

void TQVWideStringField::SetAsString(const QString& value) {
    TWideStringField::SetAsString(CheckedText(this, value));
}

bool TQVWideStringField::GetAsBoolean() const {
    return TextAsBoolean(GetAsString());
}

void TQVWideStringField::SetAsBoolean(bool value) {
    SetAsString(value ? QStringLiteral("1") : QStringLiteral("0"));
}

// Integer fields

TQVSmallintField::TQVSmallintField(QObject* owner)
    : TSmallintField(owner), TQVFieldAttributes(this) {
    StartFieldsModule();
    TQVSmallintField::SetDefaultFormat(true);
}

void TQVSmallintField::SetDefaultFormat(bool value) {
    // Only turning the flag on applies a format. Turning it off keeps whatever format is already
    // set.
    FDefaultFormat = value;
    if (value)
        SetDisplayFormat(IntegerFormat);
}

QV_CHANGE(TQVSmallintField, TSmallintField)

void TQVSmallintField::SetAsString(const QString& value) {
    TSmallintField::SetAsString(WithoutThousandSeparators(value));
}

bool TQVSmallintField::GetAsBoolean() const {
    // Any non-zero value reads as true. For example, 5 gives true and 0 gives false.
    return GetAsLargeInt() != 0;
}

void TQVSmallintField::SetAsBoolean(bool value) {
    SetAsLargeInt(value ? 1 : 0);
}

TQVIntegerField::TQVIntegerField(QObject* owner) : TIntegerField(owner), TQVFieldAttributes(this) {
    StartFieldsModule();
    TQVIntegerField::SetDefaultFormat(true);
}

void TQVIntegerField::SetDefaultFormat(bool value) {
    FDefaultFormat = value;
    // Which formats are applied depends on FForColor, so SetForColor must reapply them.
    if (value)
        ApplyIntegerFormats(*this, FForColor);
}

void TQVIntegerField::SetForColor(bool value) {
    if (FForColor != value) {
        FForColor = value;
        // A change of mode always goes through SetDefaultFormat(true), which also turns
        // FDefaultFormat on and replaces any custom format with the defaults for the new mode.
        SetDefaultFormat(true);
    }
}

QV_CHANGE(TQVIntegerField, TIntegerField)

void TQVIntegerField::SetAsString(const QString& value) {
    // In colour mode, text is read as six hex digits instead of a number, so thousand-separator
    // removal does not apply.
    if (FForColor)
        SetColorText(*this, value);
    else
        TIntegerField::SetAsString(WithoutThousandSeparators(value));
}

void TQVIntegerField::GetText(QString& text, bool displayText) const {
    TIntegerField::GetText(text, displayText);
    // Both the display text and the edit text become hex once the base gives a non-empty text. A
    // null value keeps its empty text.
    if (FForColor && !text.isEmpty())
        text = ColorToHex(static_cast<TColor>(GetAsLargeInt()));
}

bool TQVIntegerField::GetAsBoolean() const {
    return GetAsLargeInt() != 0;
}

void TQVIntegerField::SetAsBoolean(bool value) {
    SetAsLargeInt(value ? 1 : 0);
}

TQVLargeIntField::TQVLargeIntField(QObject* owner)
    : TLargeintField(owner), TQVFieldAttributes(this) {
    StartFieldsModule();
    TQVLargeIntField::SetDefaultFormat(true);
}

void TQVLargeIntField::SetDefaultFormat(bool value) {
    FDefaultFormat = value;
    if (value)
        ApplyIntegerFormats(*this, FForColor);
}

void TQVLargeIntField::SetForColor(bool value) {
    if (FForColor != value) {
        FForColor = value;
        SetDefaultFormat(true);
    }
}

QV_CHANGE(TQVLargeIntField, TLargeintField)

void TQVLargeIntField::SetAsString(const QString& value) {
    if (FForColor)
        SetColorText(*this, value);
    else
        TLargeintField::SetAsString(WithoutThousandSeparators(value));
}

void TQVLargeIntField::GetText(QString& text, bool displayText) const {
    TLargeintField::GetText(text, displayText);
    if (FForColor && !text.isEmpty())
        text = ColorToHex(static_cast<TColor>(GetAsLargeInt()));
}

bool TQVLargeIntField::GetAsBoolean() const {
    return GetAsLargeInt() != 0;
}

void TQVLargeIntField::SetAsBoolean(bool value) {
    SetAsLargeInt(value ? 1 : 0);
}

TQVWordField::TQVWordField(QObject* owner) : TWordField(owner), TQVFieldAttributes(this) {
    StartFieldsModule();
    TQVWordField::SetDefaultFormat(true);
}

void TQVWordField::SetDefaultFormat(bool value) {
    FDefaultFormat = value;
    if (value)
        SetDisplayFormat(IntegerFormat);
}

QV_CHANGE(TQVWordField, TWordField)

TQVAutoIncField::TQVAutoIncField(QObject* owner) : TAutoIncField(owner), TQVFieldAttributes(this) {
    StartFieldsModule();
    TQVAutoIncField::SetDefaultFormat(true);
}

void TQVAutoIncField::SetDefaultFormat(bool value) {
    FDefaultFormat = value;
    if (value)
        SetDisplayFormat(IntegerFormat);
}

QV_CHANGE(TQVAutoIncField, TAutoIncField)

// Boolean field

TQVBooleanField::TQVBooleanField(QObject* owner) : TBooleanField(owner), TQVFieldAttributes(this) {
    StartFieldsModule();
    TQVBooleanField::SetDefaultFormat(true);
}

void TQVBooleanField::SetDefaultFormat(bool value) {
    FDefaultFormat = value;
}

QV_CHANGE(TQVBooleanField, TBooleanField)

void TQVBooleanField::GetText(QString& text, bool displayText) const {
    if (!displayText) {
        // Only the display text is changed here: it shows "1" or "0", and an empty text for null.
        // The edit text comes from the base class.
        TBooleanField::GetText(text, displayText);
        return;
    }
    if (IsNull())
        text.clear();
    else
        text = GetAsBoolean() ? QStringLiteral("1") : QStringLiteral("0");
}

// Float fields

TQVFloatField::TQVFloatField(QObject* owner) : TFloatField(owner), TQVFieldAttributes(this) {
    StartFieldsModule();
    TQVFloatField::SetDefaultFormat(true);
}

void TQVFloatField::SetDefaultFormat(bool value) {
    FDefaultFormat = value;
    if (value)
        SetDisplayFormat(FloatFormat);
}

QV_CHANGE(TQVFloatField, TFloatField)

void TQVFloatField::SetAsString(const QString& value) {
    TFloatField::SetAsString(WithoutThousandSeparators(value));
}

// Any non-zero float reads as true. For example, 0.5 gives true.
bool TQVFloatField::GetAsBoolean() const {
    return GetAsFloat() != 0;
}

void TQVFloatField::SetAsBoolean(bool value) {
    SetAsFloat(value ? 1.0 : 0.0);
}

TQVCurrencyField::TQVCurrencyField(QObject* owner)
    : TCurrencyField(owner), TQVFieldAttributes(this) {
    StartFieldsModule();
    TQVCurrencyField::SetDefaultFormat(true);
}

void TQVCurrencyField::SetDefaultFormat(bool value) {
    FDefaultFormat = value;
    if (value)
        SetDisplayFormat(FloatFormat);
}

QV_CHANGE(TQVCurrencyField, TCurrencyField)

void TQVCurrencyField::SetAsString(const QString& value) {
    TCurrencyField::SetAsString(WithoutThousandSeparators(value));
}

TQVBCDField::TQVBCDField(QObject* owner) : TBCDField(owner), TQVFieldAttributes(this) {
    StartFieldsModule();
    TQVBCDField::SetDefaultFormat(true);
}

void TQVBCDField::SetDefaultFormat(bool value) {
    FDefaultFormat = value;
    if (value)
        SetDisplayFormat(FloatFormat);
}

QV_CHANGE(TQVBCDField, TBCDField)

void TQVBCDField::SetAsString(const QString& value) {
    TBCDField::SetAsString(WithoutThousandSeparators(value));
}

bool TQVBCDField::GetAsBoolean() const {
    // Read through GetAsCurrency. There is no SetAsBoolean override here, so writes use the base
    // behaviour.
    return GetAsCurrency() != 0;
}

// Mixes in only the captions and has no Change() override, so changing this field triggers no
// recalculation.
TQVFMTBCDField::TQVFMTBCDField(QObject* owner) : TFMTBCDField(owner), TQVFieldCaptions(this) {
    StartFieldsModule();
}

void TQVFMTBCDField::SetAsString(const QString& value) {
    TFMTBCDField::SetAsString(WithoutThousandSeparators(value));
}

// Date and time fields

TQVDateField::TQVDateField(QObject* owner) : TDateField(owner), TQVFieldAttributes(this) {
    // Date and time fields set no default format or mask here.
    StartFieldsModule();
}

QV_CHANGE(TQVDateField, TDateField)

TQVTimeField::TQVTimeField(QObject* owner) : TTimeField(owner), TQVFieldAttributes(this) {
    StartFieldsModule();
}

QV_CHANGE(TQVTimeField, TTimeField)

TQVDateTimeField::TQVDateTimeField(QObject* owner)
    : TDateTimeField(owner), TQVFieldAttributes(this) {
    StartFieldsModule();
    // Passing false applies no mask or format, so a new date-time field keeps the base formats
    // until SetDefaultFormat(true) is called.
    TQVDateTimeField::SetDefaultFormat(false);
    SetDisplayWidth(DateTimeDisplayWidth);
}

void TQVDateTimeField::SetDefaultFormat(bool value) {
    FDefaultFormat = value;
    if (value) {
        SetEditMask(DateEditMask);
        SetDisplayFormat(GetShortDateFormatString());
    }
}

QV_CHANGE(TQVDateTimeField, TDateTimeField)

void TQVDateTimeField::SetAsString(const QString& value) {
    // Each blank mask text becomes an empty string for the base setter. A zero time text becomes
    // date-time 0, which GetText below shows again as a zero time when the field is required.
    if (IsBlankDateTimeText(value))
        TDateTimeField::SetAsString(QString());
    else if (value == GetShortTimeZero() || value == GetLongTimeZero())
        SetAsDateTime(0);
    else
        TDateTimeField::SetAsString(value);
}

void TQVDateTimeField::GetText(QString& text, bool displayText) const {
    // The special case applies only to required, non-null fields whose value is exactly 0. The
    // display text is chosen by comparing the display format and the edit text by comparing the
    // edit mask. If neither matches, the display text is used.
    if (Required() && !IsNull() && GetAsDateTime() == 0) {
        // A required time of 0 shows as a zero time, not as the base date.
        if (displayText) {
            if (DisplayFormat() == GetShortTimeFormatString())
                text = GetShortTimeZero();
            else if (DisplayFormat() == GetLongTimeFormatString())
                text = GetLongTimeZero();
            else
                TDateTimeField::GetText(text, true);
        } else {
            if (EditMask() == ShortTimeEditMask)
                text = GetShortTimeZero();
            else if (EditMask() == LongTimeEditMask)
                text = GetLongTimeZero();
            else
                TDateTimeField::GetText(text, true);
        }
        return;
    }
    TDateTimeField::GetText(text, displayText);
    // Fit the edit text to a mask with hours and minutes.
    if (!displayText && (EditMask() == DateTimeHMEditMask || EditMask() == ShortTimeEditMask)) {
        // A date-only edit text of ten characters gains " 00" plus separator plus "00", which
        // fills the hours and minutes of the mask. A 19-character text with seconds loses its last
        // three characters, the separator and the seconds.
        if (text.size() == 10)
            text += QStringLiteral(" 00") + FormatSettings().TimeSeparator + QStringLiteral("00");
        else if (text.size() == 19)
            text.chop(3);
    }
}

TQVSQLTimeStampField::TQVSQLTimeStampField(QObject* owner)
    : TSQLTimeStampField(owner), TQVFieldAttributes(this) {
    StartFieldsModule();
    TQVSQLTimeStampField::SetDefaultFormat(false);
    SetDisplayWidth(DateTimeDisplayWidth);
}

void TQVSQLTimeStampField::SetDefaultFormat(bool value) {
    FDefaultFormat = value;
    if (value) {
        SetEditMask(DateEditMask);
        SetDisplayFormat(GetShortDateFormatString());
    }
}

QV_CHANGE(TQVSQLTimeStampField, TSQLTimeStampField)

void TQVSQLTimeStampField::SetAsString(const QString& value) {
    if (IsBlankDateTimeText(value))
        TSQLTimeStampField::SetAsString(QString());
    else
        TSQLTimeStampField::SetAsString(value);
}

void TQVSQLTimeStampField::GetText(QString& text, bool displayText) const {
    // Whenever a display format is set, the edit text is built from it as well, so editing shows
    // the same text as display.
    TSQLTimeStampField::GetText(text, displayText || !DisplayFormat().isEmpty());
}

// Binary and blob fields

TQVBytesField::TQVBytesField(QObject* owner) : TBytesField(owner), TQVFieldAttributes(this) {
    StartFieldsModule();
}

QV_CHANGE(TQVBytesField, TBytesField)

TQVVarBytesField::TQVVarBytesField(QObject* owner)
    : TVarBytesField(owner), TQVFieldAttributes(this) {
    StartFieldsModule();
}

QV_CHANGE(TQVVarBytesField, TVarBytesField)

TQVGraphicField::TQVGraphicField(QObject* owner) : TGraphicField(owner), TQVFieldAttributes(this) {
    StartFieldsModule();
}

QV_CHANGE(TQVGraphicField, TGraphicField)

TQVBlobField::TQVBlobField(QObject* owner) : TBlobField(owner), TQVFieldAttributes(this) {
    StartFieldsModule();
}

QV_CHANGE(TQVBlobField, TBlobField)

void TQVBlobField::GetText(QString& text, bool displayText) const {
    // Only memo blob types get the shortened display. Every other blob and every edit text uses
    // the base text.
    if (displayText && (BlobType() == ftMemo || BlobType() == ftFmtMemo))
        text = GetBlobDisplayText(this, MemoDisplayLength, MemoLineBreak);
    else
        TBlobField::GetText(text, displayText);
}

Variant TQVBlobField::GetAsVariant() const {
    // A null blob returns a null Variant explicitly, not whatever the base class gives for an
    // empty blob.
    return IsNull() ? Variant::Null() : TBlobField::GetAsVariant();
}

TQVMemoField::TQVMemoField(QObject* owner) : TMemoField(owner), TQVFieldAttributes(this) {
    StartFieldsModule();
}

QV_CHANGE(TQVMemoField, TMemoField)

void TQVMemoField::SetAsString(const QString& value) {
    // Memo text is upper-cased on assignment when CharCase asks for it. Unlike the string fields,
    // no allowed-value check runs.
    TMemoField::SetAsString(CharCase() == ccUpperCase ? UpperCase(value) : value);
}

void TQVMemoField::GetText(QString& text, bool displayText) const {
    if (displayText)
        text = GetBlobDisplayText(this, MemoDisplayLength, MemoLineBreak);
    else
        TMemoField::GetText(text, displayText);
}

Variant TQVMemoField::GetAsVariant() const {
    return IsNull() ? Variant::Null() : TMemoField::GetAsVariant();
}

TQVWideMemoField::TQVWideMemoField(QObject* owner)
    : TWideMemoField(owner), TQVFieldAttributes(this) {
    StartFieldsModule();
}

QV_CHANGE(TQVWideMemoField, TWideMemoField)

void TQVWideMemoField::SetAsString(const QString& value) {
    TWideMemoField::SetAsString(CharCase() == ccUpperCase ? UpperCase(value) : value);
}

void TQVWideMemoField::GetText(QString& text, bool displayText) const {
    if (displayText)
        text = GetBlobDisplayText(this, MemoDisplayLength, MemoLineBreak);
    else
        TWideMemoField::GetText(text, displayText);
}

Variant TQVWideMemoField::GetAsVariant() const {
    return IsNull() ? Variant::Null() : TWideMemoField::GetAsVariant();
}

#undef QV_CHANGE

// The plain ones

TQVADTField::TQVADTField(QObject* owner) : TADTField(owner) {
    StartFieldsModule();
}
TQVArrayField::TQVArrayField(QObject* owner) : TArrayField(owner) {
    StartFieldsModule();
}
TQVReferenceField::TQVReferenceField(QObject* owner) : TReferenceField(owner) {
    StartFieldsModule();
}
TQVDataSetField::TQVDataSetField(QObject* owner) : TDataSetField(owner) {
    StartFieldsModule();
}
TQVVariantField::TQVVariantField(QObject* owner) : TVariantField(owner) {
    StartFieldsModule();
}
TQVInterfaceField::TQVInterfaceField(QObject* owner) : TInterfaceField(owner) {
    StartFieldsModule();
}
TQVIDispatchField::TQVIDispatchField(QObject* owner) : TIDispatchField(owner) {
    StartFieldsModule();
}
TQVGuidField::TQVGuidField(QObject* owner) : TGuidField(owner) {
    StartFieldsModule();
}

// ---------------------------------------------------------------------------
// Attribute access

QString GetFieldEditCaption(const TField* field, const TQVLayoutInfo* layoutInfo,
                            const QString& propertyName) {
    // A null field yields an empty caption.
    if (!field)
        return QString();
    if (layoutInfo) {
        // With layout info, its Caption is treated as a property name to read from the field. If
        // that property is missing or empty, the Caption text itself is returned.
        const QString caption = GetStrPropIfExists(field, layoutInfo->Caption);
        return caption.isEmpty() ? layoutInfo->Caption : caption;
    }
    const QString caption = GetStrPropIfExists(field, propertyName);
    // Without layout info, the named property is read, and its absence or emptiness falls back to
    // DisplayLabel.
    return caption.isEmpty() ? field->DisplayLabel() : caption;
}

bool IsQVStringField(const TField* field) {
    return StringAttributes(field) != nullptr;
}

bool IsQVMemoField(const TField* field) {
    return MemoAttributes(field) != nullptr;
}

bool IsFieldEditable(const TField* field) {
    // Calculated and read-only fields are refused first. A field with an Editable property then
    // follows it, and any other field counts as editable.
    if (!field || field->Calculated() || field->ReadOnly())
        return false;
    const QString editable = QStringLiteral("Editable");
    if (HasProperty(field, editable))
        return GetPropValue(field, editable).AsBoolean();
    return true;
}

void SetFieldEditable(TField* field, bool value) {
    const QString editable = QStringLiteral("Editable");
    // Fields without an Editable property are left untouched, and so is a null field.
    if (field && HasProperty(field, editable))
        SetPropValue(field, editable, Variant(value));
}

bool IsMultiValueField(const TField* field) {
    const TQVStringFieldAttributes* attributes = StringAttributes(field);
    return attributes && attributes->ExtFieldType() == xftMultiValue;
}

TMultiValueContentType GetMultiValueContentType(const TField* field) {
    const TQVStringFieldAttributes* attributes = StringAttributes(field);
    // A field without the string mixin reports mcString, while the attribute record's default is
    // mcReference.
    return attributes ? attributes->MultiValueContentType() : mcString;
}

TStringList* GetFieldAllowedValues(const TField* field) {
    const TQVStringFieldAttributes* attributes = StringAttributes(field);
    return attributes ? attributes->AllowedValues() : nullptr;
}

TStringList* GetFieldAllowedValueDescriptions(const TField* field) {
    const TQVStringFieldAttributes* attributes = StringAttributes(field);
    return attributes ? attributes->AllowedValueDescriptions() : nullptr;
}

QString GetFieldDialogFilter(const TField* field) {
    const TQVStringFieldAttributes* attributes = StringAttributes(field);
    return attributes ? attributes->DialogFilter() : QString();
}

void SetFieldDialogFilter(TField* field, const QString& value) {
    if (TQVStringFieldAttributes* attributes = StringAttributes(field))
        attributes->SetDialogFilter(value);
}

QString GetFieldReferenceClassName(const TField* field) {
    const TQVStringFieldAttributes* attributes = StringAttributes(field);
    return attributes ? attributes->ReferenceClassName() : QString();
}

void SetFieldReferenceClassName(TField* field, const QString& value) {
    if (TQVStringFieldAttributes* attributes = StringAttributes(field))
        attributes->SetReferenceClassName(value);
}

TExtFieldType GetFieldExtType(const TField* field) {
    const TQVStringFieldAttributes* attributes = StringAttributes(field);
    return attributes ? attributes->ExtFieldType() : xftNormal;
}

TExtMemoFieldType GetMemoFieldExtType(const TField* field) {
    const TQVMemoFieldAttributes* attributes = MemoAttributes(field);
    return attributes ? attributes->ExtMemoFieldType() : mftText;
}

bool IsReferenceField(const TField* field) {
    // A reference field is a non-lookup field with key fields. A multi-value field with the same
    // traits is counted only by IsMultiValueReferenceField, and only when its content type is
    // mcReference.
    return field && !field->Lookup() && !field->KeyFields().isEmpty() && !IsMultiValueField(field);
}

bool IsMultiValueReferenceField(const TField* field) {
    return field && !field->Lookup() && !field->KeyFields().isEmpty() && IsMultiValueField(field) &&
           GetMultiValueContentType(field) == mcReference;
}

bool GetFieldForColor(const TField* field) {
    // Only the integer and large-integer classes have the colour mode; every other field, and
    // null, reads as false.
    if (const auto* f = qobject_cast<const TQVIntegerField*>(field))
        return f->ForColor();
    if (const auto* f = qobject_cast<const TQVLargeIntField*>(field))
        return f->ForColor();
    return false;
}

bool IsComboBoxField(const TField* field) {
    return GetFieldExtType(field) == xftComboBox;
}

bool IsColorBoxField(const TField* field) {
    return GetFieldExtType(field) == xftColorBox;
}

bool IsRadioGroupField(const TField* field) {
    return GetFieldExtType(field) == xftRadioGroup;
}

bool IsImageLinkField(const TField* field) {
    return GetFieldExtType(field) == xftImageLink;
}

bool IsFileNameField(const TField* field) {
    return GetFieldExtType(field) == xftFileName;
}

bool IsDirectoryField(const TField* field) {
    return GetFieldExtType(field) == xftDirectory;
}

QString GetFieldRootName(const TField* field) {
    if (!field)
        return QString();
    // The part before the first dot. For example, "Customer.Address.City" gives "Customer", and a
    // name without a dot is returned whole.
    const QString& name = field->FieldName();
    const qsizetype dot = name.indexOf(u'.');
    return dot < 0 ? name : name.left(dot);
}

QString GetBlobDisplayText(const TField* field, int maxLength,
                           const QString& lineBreakReplacement) {
    if (!field)
        return QString();
    // A negative limit counts as zero, which gives an empty text.
    const int length = std::max(maxLength, 0);
    QString text = field->AsString().left(length);
    text.replace(QStringLiteral("\r\n"), lineBreakReplacement);
    // The text is cut before CRLFs are replaced. It is cut again, with "..." added, only when a
    // replacement longer than two characters has pushed it past the limit.
    if (text.size() > length) {
        text.truncate(length);
        text += QStringLiteral("...");
    }
    return text;
}

// ---------------------------------------------------------------------------
// Kinds and sizes

bool IsIdField(const TField* field) {
    if (!field)
        return false;
    const QString& name = field->FieldName();
    // For example, "Id" and "Order.ID" match, but "OrderId" does not, since the suffix includes
    // the dot.
    return SameText(name, QStringLiteral("Id")) || EndsWithText(name, QStringLiteral(".Id"));
}

bool IsDescriptionField(const TField* field) {
    return field && EndsWithText(field->FieldName(), QStringLiteral(".Description"));
}

TQVCharCase GetFieldCharCase(const TField* field) {
    if (const TQVStringFieldAttributes* attributes = StringAttributes(field))
        return attributes->CharCase();
    if (const TQVMemoFieldAttributes* attributes = MemoAttributes(field))
        return attributes->CharCase();
    return ccNormal;
}

bool IsMultiLineField(const TField* field) {
    if (!field)
        return false;
    // Every field that casts to TBlobField is multi-line, whatever its editor kind.
    if (qobject_cast<const TBlobField*>(field))
        return true;
    const TExtFieldType type = GetFieldExtType(field);
    // Fields without the string mixin report xftNormal here, so only blobs can be multi-line for
    // them.
    return type == xftRadioGroup || type == xftImageLink || type == xftMultiValue;
}

bool IsDateField(const TField* field) {
    return qobject_cast<const TDateTimeField*>(field) != nullptr;
}

bool IsPasswordField(const TField* field) {
    if (!field)
        return false;
    const QString password = QStringLiteral("password");
    return SameText(field->FieldName(), password) || SameText(field->DisplayName(), password);
}

int GetFieldEditWidth(const TField* field) {
    if (!field)
        return 0;
    int width = field->DisplayWidth();
    int originWidth = 0;
    // A numeric Origin overrides the display width. For example, Origin "40" gives 40, while a
    // non-numeric origin such as "T.NAME" leaves DisplayWidth in use. DefaultFieldWidth then gets
    // the result and the data type.
    if (!field->Origin().isEmpty() && TryStrToInt(field->Origin(), originWidth))
        width = originWidth;
    return DefaultFieldWidth(field->DataType(), width);
}

void GetFieldEditSize(const TField* field, int& width, int& height) {
    width = 0;
    height = 0;
    if (!field)
        return;
    width = GetFieldEditWidth(field);
    // A single-line field is one row high at its edit width.
    if (!IsMultiLineField(field)) {
        height = 1;
        return;
    }
    // A negative origin width counts as none rather than failing in the root.
    if (width <= 0)
        width = 200;
    // The area is reshaped with the square root. For example, width 200 gives root 14, so the size
    // becomes 28 wide and 7 high, and width 1 becomes 2 by 1.
    const int root = static_cast<int>(std::sqrt(static_cast<double>(width)));
    width = std::max(2 * root, 1);
    height = std::max(root / 2, 1);
}

TField* CreateQVField(TFieldType type, QObject* owner) {
    // Each data type listed here maps to its own class. The fixed-width string types share the
    // variable-width classes.
    switch (type) {
    case ftString:
    case ftFixedChar:
        return new TQVStringField(owner);
    case ftWideString:
    case ftFixedWideChar:
        return new TQVWideStringField(owner);
    case ftSmallint:
        return new TQVSmallintField(owner);
    case ftInteger:
        return new TQVIntegerField(owner);
    case ftLargeint:
        return new TQVLargeIntField(owner);
    case ftWord:
        return new TQVWordField(owner);
    case ftAutoInc:
        return new TQVAutoIncField(owner);
    case ftBoolean:
        return new TQVBooleanField(owner);
    case ftFloat:
        return new TQVFloatField(owner);
    case ftCurrency:
        return new TQVCurrencyField(owner);
    case ftBCD:
        return new TQVBCDField(owner);
    case ftFMTBcd:
        return new TQVFMTBCDField(owner);
    case ftDate:
        return new TQVDateField(owner);
    case ftTime:
        return new TQVTimeField(owner);
    case ftDateTime:
        return new TQVDateTimeField(owner);
    case ftTimeStamp:
        return new TQVSQLTimeStampField(owner);
    case ftBytes:
        return new TQVBytesField(owner);
    case ftVarBytes:
        return new TQVVarBytesField(owner);
    case ftBlob:
        return new TQVBlobField(owner);
    case ftMemo:
        return new TQVMemoField(owner);
    case ftWideMemo:
        return new TQVWideMemoField(owner);
    case ftGraphic:
        return new TQVGraphicField(owner);
    case ftADT:
        return new TQVADTField(owner);
    case ftArray:
        return new TQVArrayField(owner);
    case ftReference:
        return new TQVReferenceField(owner);
    case ftDataSet:
        return new TQVDataSetField(owner);
    case ftVariant:
        return new TQVVariantField(owner);
    case ftInterface:
        return new TQVInterfaceField(owner);
    case ftIDispatch:
        return new TQVIDispatchField(owner);
    case ftGuid:
        return new TQVGuidField(owner);
    default:
        // Any type not listed gets the data layer's default field, without these attributes.
        return CreateDefaultField(type, owner);
    }
}

void InitializeQVFields() {
    // Registers CreateQVField as the default field factory, so data sets must build their fields
    // after this call to get these classes.
    SetDefaultFieldFactory(&CreateQVField);
}
