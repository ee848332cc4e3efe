#pragma once

// Data sets: the cursor and state machine of TDataSet, the TField tree, field
// and index definitions, TDataSource and the data links of data-aware code.
//
// TDataSet keeps the cursor, the field buffers of the current record and the
// record order (filter, range, index); the records themselves live in a
// subclass behind the storage methods (Internal*), so that an in-memory table
// (TClientDataSet) and a view over other objects share the same machinery.
// Every record of the storage has a stable id (>= 0) handed out by the subclass.

#include "platform/rtl/Classes.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Variants.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

class TDataSet;
class TDataSource;
class TDataLink;
class TField;
class TFields;
class TFieldDefs;
class TDataSetField;
class TFilterExpression;

// Data types in the original platform's order (the numbers are stored by callers).
enum TFieldType {
    ftUnknown,
    ftString,
    ftSmallint,
    ftInteger,
    ftWord,
    ftBoolean,
    ftFloat,
    ftCurrency,
    ftBCD,
    ftDate,
    ftTime,
    ftDateTime,
    ftBytes,
    ftVarBytes,
    ftAutoInc,
    ftBlob,
    ftMemo,
    ftGraphic,
    ftFmtMemo,
    ftParadoxOle,
    ftDBaseOle,
    ftTypedBinary,
    ftCursor,
    ftFixedChar,
    ftWideString,
    ftLargeint,
    ftADT,
    ftArray,
    ftReference,
    ftDataSet,
    ftOraBlob,
    ftOraClob,
    ftVariant,
    ftInterface,
    ftIDispatch,
    ftGuid,
    ftTimeStamp,
    ftFMTBcd,
    ftFixedWideChar,
    ftWideMemo,
    ftOraTimeStamp,
    ftOraInterval,
    ftLongWord,
    ftShortint,
    ftByte,
    ftExtended,
    ftConnection,
    ftParams,
    ftStream,
    ftTimeStampOffset,
    ftObject,
    ftSingle
};

// Whether values of the type are text (compared, sorted and filtered as text).
bool IsTextFieldType(TFieldType type);

enum TFieldKind { fkData, fkCalculated, fkLookup, fkInternalCalc, fkAggregate };

enum TDataSetState {
    dsInactive,
    dsBrowse,
    dsEdit,
    dsInsert,
    dsSetKey,
    dsCalcFields,
    dsFilter,
    dsNewValue,
    dsOldValue,
    dsCurValue,
    dsBlockRead,
    dsInternalCalc,
    dsOpening
};

// Notifications from a data set to its data sources and links, in the original numbering.
enum TDataEvent {
    deFieldChange,
    deRecordChange,
    deDataSetChange,
    deDataSetScroll,
    deLayoutChange,
    deUpdateRecord,
    deUpdateState,
    deCheckBrowseMode,
    dePropertyChange,
    deFieldListChange,
    deFocusControl,
    deParentScroll,
    deConnectChange,
    deReconcileError,
    deDisabledStateChange
};

enum TBlobStreamMode { bmRead, bmWrite, bmReadWrite };

enum TLocateOption : unsigned { loCaseInsensitive = 1, loPartialKey = 2 };
using TLocateOptions = unsigned;

enum TFilterOption : unsigned { foCaseInsensitive = 1, foNoPartialCompare = 2 };
using TFilterOptions = unsigned;

enum TIndexOption : unsigned {
    ixPrimary = 1,
    ixUnique = 2,
    ixDescending = 4,
    ixCaseInsensitive = 8,
    ixExpression = 16,
    ixNonMaintained = 32
};
using TIndexOptions = unsigned;

enum TFieldAttribute : unsigned { faHiddenCol = 1, faReadonly = 2, faRequired = 4, faFixed = 16 };
using TFieldAttributes = unsigned;

// A bookmark names one record of a data set; empty for none.
using TBookmark = QByteArray;

// Raises EDatabaseError with the message (and the component's name in front when given,
// as the original platform does: "cdsEvents: Field 'X' not found").
[[noreturn]] void DatabaseError(const QString& message, const QObject* component = nullptr);

using TDataSetNotifyEvent = std::function<void(TDataSet* DataSet)>;
using TFilterRecordEvent = std::function<void(TDataSet* DataSet, bool& Accept)>;
using TFieldNotifyEvent = std::function<void(TField* Sender)>;
using TFieldGetTextEvent = std::function<void(TField* Sender, QString& Text, bool DisplayText)>;
using TFieldSetTextEvent = std::function<void(TField* Sender, const QString& Text)>;

// ---------------------------------------------------------------------------
// Field definitions

class TFieldDef {
public:
    TFieldDef(TFieldDefs* owner, const QString& name, TFieldType dataType, int size, bool required);
    ~TFieldDef();

    const QString& Name() const { return FName; }
    void SetName(const QString& value) { FName = value; }
    TFieldType DataType() const { return FDataType; }
    void SetDataType(TFieldType value) { FDataType = value; }
    int Size() const { return FSize; }
    void SetSize(int value) { FSize = value; }
    int Precision() const { return FPrecision; }
    void SetPrecision(int value) { FPrecision = value; }
    bool Required() const { return (FAttributes & faRequired) != 0; }
    void SetRequired(bool value);
    TFieldAttributes Attributes() const { return FAttributes; }
    void SetAttributes(TFieldAttributes value) { FAttributes = value; }
    int FieldNo() const; // 1-based position in its list
    int Index() const { return FieldNo() - 1; }
    // Sub-definitions of a nested data set (ftDataSet) field.
    TFieldDefs& ChildDefs();
    bool HasChildDefs() const;
    TFieldDefs* Collection() const { return FOwner; }
    const TFieldDefs* ChildDefsOrNull() const { return FChildDefs.get(); }

private:
    TFieldDefs* FOwner;
    QString FName;
    TFieldType FDataType;
    int FSize;
    int FPrecision = 0;
    TFieldAttributes FAttributes = 0;
    std::unique_ptr<TFieldDefs> FChildDefs;
};

class TFieldDefs {
public:
    explicit TFieldDefs(TDataSet* dataSet, TFieldDef* parentDef = nullptr);
    ~TFieldDefs();
    TFieldDefs(const TFieldDefs&) = delete;
    TFieldDefs& operator=(const TFieldDefs&) = delete;

    int Count() const { return static_cast<int>(FItems.size()); }
    TFieldDef* Items(int index) const;
    TFieldDef* operator[](int index) const { return Items(index); }
    TFieldDef* Add(const QString& name, TFieldType dataType, int size = 0, bool required = false);
    TFieldDef* AddFieldDef();
    void Delete(int index);
    void Clear();
    int IndexOf(const QString& name) const;     // ignoring case
    TFieldDef* Find(const QString& name) const; // raises "Field '%s' not found"
    void Assign(const TFieldDefs& source);
    TDataSet* DataSet() const { return FDataSet; }
    TFieldDef* ParentDef() const { return FParentDef; }
    int IndexOfDef(const TFieldDef* def) const;

private:
    TDataSet* FDataSet;
    TFieldDef* FParentDef;
    std::vector<std::unique_ptr<TFieldDef>> FItems;
};

// ---------------------------------------------------------------------------
// Index definitions

class TIndexDef {
public:
    TIndexDef(const QString& name, const QString& fields, TIndexOptions options)
        : FName(name), FFields(fields), FOptions(options) {}
    const QString& Name() const { return FName; }
    const QString& Fields() const { return FFields; }
    void SetFields(const QString& value) { FFields = value; }
    TIndexOptions Options() const { return FOptions; }
    void SetOptions(TIndexOptions value) { FOptions = value; }
    // Fields sorted descending / compared ignoring case, besides the whole-index options.
    const QString& DescFields() const { return FDescFields; }
    void SetDescFields(const QString& value) { FDescFields = value; }
    const QString& CaseInsFields() const { return FCaseInsFields; }
    void SetCaseInsFields(const QString& value) { FCaseInsFields = value; }
    bool IsUnique() const { return (FOptions & (ixUnique | ixPrimary)) != 0; }

private:
    QString FName;
    QString FFields;
    TIndexOptions FOptions;
    QString FDescFields;
    QString FCaseInsFields;
};

class TIndexDefs {
public:
    int Count() const { return static_cast<int>(FItems.size()); }
    TIndexDef* Items(int index) const { return FItems.at(static_cast<size_t>(index)).get(); }
    TIndexDef* Add(const QString& name, const QString& fields, TIndexOptions options);
    void Delete(int index);
    void Clear() { FItems.clear(); }
    int IndexOf(const QString& name) const;     // ignoring case
    TIndexDef* Find(const QString& name) const; // raises "Index '%s' not found"

private:
    std::vector<std::unique_ptr<TIndexDef>> FItems;
};

// ---------------------------------------------------------------------------
// Fields

class TField : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString FieldName READ FieldName WRITE SetFieldName)
    Q_PROPERTY(QString DisplayLabel READ DisplayLabel WRITE SetDisplayLabel)
    Q_PROPERTY(int DisplayWidth READ DisplayWidth WRITE SetDisplayWidth)
    Q_PROPERTY(QString EditMask READ EditMask WRITE SetEditMask)
    Q_PROPERTY(int Size READ Size WRITE SetSize)
    Q_PROPERTY(bool Required READ Required WRITE SetRequired)
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_PROPERTY(int Alignment READ AlignmentValue WRITE SetAlignmentValue)
    Q_PROPERTY(int FieldKind READ FieldKindValue WRITE SetFieldKindValue)
    Q_PROPERTY(int Index READ Index WRITE SetIndex)
    Q_PROPERTY(QString Origin READ Origin WRITE SetOrigin)
    Q_PROPERTY(QString KeyFields READ KeyFields WRITE SetKeyFields)
    Q_PROPERTY(QString LookupKeyFields READ LookupKeyFields WRITE SetLookupKeyFields)
    Q_PROPERTY(QString LookupResultField READ LookupResultField WRITE SetLookupResultField)
    Q_PROPERTY(int Tag READ Tag WRITE SetTag)

public:
    explicit TField(QObject* owner = nullptr);
    ~TField() override;

    // Identity
    const QString& FieldName() const { return FFieldName; }
    void SetFieldName(const QString& value);
    // The display label, or the field name while no label is set.
    QString DisplayLabel() const;
    void SetDisplayLabel(const QString& value);
    QString DisplayName() const { return DisplayLabel(); }
    TFieldType DataType() const { return FDataType; }
    TFieldKind FieldKind() const { return FFieldKind; }
    void SetFieldKind(TFieldKind value);
    bool Calculated() const { return FFieldKind == fkCalculated; }
    bool Lookup() const { return FFieldKind == fkLookup; }
    int FieldNo() const { return FFieldNo; }
    TDataSet* DataSet() const { return FDataSet; }
    void SetDataSet(TDataSet* value);
    // Position in the data set's field list; setting it moves the field.
    int Index() const;
    void SetIndex(int value);

    // Presentation
    virtual int DisplayWidth() const;
    void SetDisplayWidth(int value);
    const QString& EditMask() const { return FEditMask; }
    virtual void SetEditMask(const QString& value);
    int Size() const { return FSize; }
    virtual void SetSize(int value);
    bool Required() const { return FRequired; }
    void SetRequired(bool value) { FRequired = value; }
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool value);
    bool Visible() const { return FVisible; }
    void SetVisible(bool value);
    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment value);
    int AlignmentValue() const { return FAlignment; }
    void SetAlignmentValue(int value) { SetAlignment(static_cast<TAlignment>(value)); }
    int FieldKindValue() const { return FFieldKind; }
    void SetFieldKindValue(int value) { SetFieldKind(static_cast<TFieldKind>(value)); }
    const QString& Origin() const { return FOrigin; }
    void SetOrigin(const QString& value) { FOrigin = value; }
    int Tag() const { return FTag; }
    void SetTag(int value) { FTag = value; }

    // Lookup fields: KeyFields of this data set matched with LookupKeyFields of
    // LookupDataSet give LookupResultField.
    const QString& KeyFields() const { return FKeyFields; }
    void SetKeyFields(const QString& value) { FKeyFields = value; }
    TDataSet* LookupDataSet() const { return FLookupDataSet; }
    void SetLookupDataSet(TDataSet* value) { FLookupDataSet = value; }
    const QString& LookupKeyFields() const { return FLookupKeyFields; }
    void SetLookupKeyFields(const QString& value) { FLookupKeyFields = value; }
    const QString& LookupResultField() const { return FLookupResultField; }
    void SetLookupResultField(const QString& value) { FLookupResultField = value; }

    // Values. Conversions that have no meaning raise EDatabaseError
    // ("Cannot access field '%s' as type %s") or the type's conversion error.
    // The public setters carry "Value" in their names: SetAsString and its siblings
    // are the per-type hooks below, which field classes override.
    Variant Value() const { return GetAsVariant(); }
    void SetValue(const Variant& value) { SetAsVariant(value); }
    Variant AsVariant() const { return GetAsVariant(); }
    void SetAsVariantValue(const Variant& value) { SetAsVariant(value); }
    QString AsString() const { return GetAsString(); }
    void SetAsStringValue(const QString& value) { SetAsString(value); }
    int AsInteger() const { return GetAsInteger(); }
    void SetAsIntegerValue(int value) { SetAsInteger(value); }
    qint64 AsLargeInt() const { return GetAsLargeInt(); }
    void SetAsLargeIntValue(qint64 value) { SetAsLargeInt(value); }
    double AsFloat() const { return GetAsFloat(); }
    void SetAsFloatValue(double value) { SetAsFloat(value); }
    Currency AsCurrency() const { return GetAsCurrency(); }
    void SetAsCurrencyValue(Currency value) { SetAsCurrency(value); }
    bool AsBoolean() const { return GetAsBoolean(); }
    void SetAsBooleanValue(bool value) { SetAsBoolean(value); }
    TDateTime AsDateTime() const { return GetAsDateTime(); }
    void SetAsDateTimeValue(TDateTime value) { SetAsDateTime(value); }
    QByteArray AsBytes() const { return GetAsBytes(); }
    void SetAsBytesValue(const QByteArray& value) { SetAsBytes(value); }
    bool IsNull() const;
    void Clear() { SetData(QVariant()); }
    // The value the record had before the current edit (null for a new record).
    Variant OldValue() const;
    virtual bool IsBlob() const { return false; }
    bool CanModify() const;
    void FocusControl();
    // Characters a user may type into the field.
    virtual bool IsValidChar(QChar ch) const;

    // Texts: DisplayText for showing, Text for editing; both go through OnGetText.
    QString DisplayText() const;
    QString Text() const;
    // Text entry: OnSetText when assigned, else SetText.
    void SetEditText(const QString& value);

    // Raw value of the active record (null as an invalid QVariant), in the field's
    // native representation: QString, qint64, double, bool, QByteArray.
    QVariant GetData() const;
    void SetData(const QVariant& value);
    // Converts a value to the field's native representation (raises on bad input).
    virtual QVariant ConvertValue(const QVariant& value) const;

    TFieldNotifyEvent OnChange;
    TFieldNotifyEvent OnValidate;
    TFieldGetTextEvent OnGetText;
    TFieldSetTextEvent OnSetText;

    // Called by the data set after the value changed; fires OnChange.
    virtual void Change();
    // Called by the data set before a new value is stored; fires OnValidate. While it
    // runs the field reads the new value.
    virtual void Validate(const QVariant& newValue);
    // Tells the data links of the data set that a published property changed.
    void PropertyChanged(bool layoutAffected);

protected:
    TField(QObject* owner, TFieldType dataType);
    void SetDataType(TFieldType value) { FDataType = value; }
    [[noreturn]] void AccessError(const char* typeName) const;
    [[noreturn]] void RangeError(double value, double min, double max) const;

    virtual QString GetAsString() const;
    virtual void SetAsString(const QString& value);
    virtual int GetAsInteger() const;
    virtual void SetAsInteger(int value);
    virtual qint64 GetAsLargeInt() const;
    virtual void SetAsLargeInt(qint64 value);
    virtual double GetAsFloat() const;
    virtual void SetAsFloat(double value);
    virtual Currency GetAsCurrency() const;
    virtual void SetAsCurrency(Currency value);
    virtual bool GetAsBoolean() const;
    virtual void SetAsBoolean(bool value);
    virtual TDateTime GetAsDateTime() const;
    virtual void SetAsDateTime(TDateTime value);
    virtual QByteArray GetAsBytes() const;
    virtual void SetAsBytes(const QByteArray& value);
    virtual Variant GetAsVariant() const;
    virtual void SetAsVariant(const Variant& value);
    // The text of the value, for display (DisplayFormat) or for editing (EditFormat).
    virtual void GetText(QString& text, bool displayText) const;
    virtual void SetText(const QString& value);
    virtual int DefaultDisplayWidth() const { return 10; }

private:
    friend class TDataSet;
    friend class TFields;
    TDataSet* FDataSet = nullptr;
    QString FFieldName;
    QString FDisplayLabel;
    QString FEditMask;
    QString FOrigin;
    QString FKeyFields;
    QString FLookupKeyFields;
    QString FLookupResultField;
    QPointer<TDataSet> FLookupDataSet;
    TFieldType FDataType = ftUnknown;
    TFieldKind FFieldKind = fkData;
    TAlignment FAlignment = taLeftJustify;
    int FSize = 0;
    int FDisplayWidth = 0;
    int FFieldNo = 0;
    int FSlot = -1; // position of the value in the data set's record buffer
    int FTag = 0;
    bool FRequired = false;
    bool FReadOnly = false;
    bool FVisible = true;
    const QVariant* FValidating = nullptr;
};

// Text of a string that is limited to Size characters.
class TStringField : public TField {
    Q_OBJECT
    Q_PROPERTY(bool FixedChar READ FixedChar WRITE SetFixedChar)
public:
    explicit TStringField(QObject* owner = nullptr);
    bool FixedChar() const { return FFixedChar; }
    void SetFixedChar(bool value) { FFixedChar = value; }
    QVariant ConvertValue(const QVariant& value) const override;

protected:
    TStringField(QObject* owner, TFieldType dataType);
    QString GetAsString() const override;
    void SetAsString(const QString& value) override;
    int GetAsInteger() const override;
    void SetAsInteger(int value) override;
    qint64 GetAsLargeInt() const override;
    void SetAsLargeInt(qint64 value) override;
    double GetAsFloat() const override;
    void SetAsFloat(double value) override;
    bool GetAsBoolean() const override;
    void SetAsBoolean(bool value) override;
    TDateTime GetAsDateTime() const override;
    void SetAsDateTime(TDateTime value) override;
    Variant GetAsVariant() const override;
    int DefaultDisplayWidth() const override { return Size() > 0 ? Size() : 20; }

private:
    bool FFixedChar = false;
};

class TWideStringField : public TStringField {
    Q_OBJECT
public:
    explicit TWideStringField(QObject* owner = nullptr);
};

class TGuidField : public TStringField {
    Q_OBJECT
public:
    explicit TGuidField(QObject* owner = nullptr);
};

// Numbers: DisplayFormat and EditFormat are FormatFloat patterns.
class TNumericField : public TField {
    Q_OBJECT
    Q_PROPERTY(QString DisplayFormat READ DisplayFormat WRITE SetDisplayFormat)
    Q_PROPERTY(QString EditFormat READ EditFormat WRITE SetEditFormat)
public:
    virtual QString DisplayFormat() const { return FDisplayFormat; }
    virtual void SetDisplayFormat(const QString& value);
    const QString& EditFormat() const { return FEditFormat; }
    void SetEditFormat(const QString& value);

protected:
    TNumericField(QObject* owner, TFieldType dataType);

private:
    QString FDisplayFormat;
    QString FEditFormat;
};

class TIntegerField : public TNumericField {
    Q_OBJECT
    Q_PROPERTY(qint64 MinValue READ MinValue WRITE SetMinValue)
    Q_PROPERTY(qint64 MaxValue READ MaxValue WRITE SetMaxValue)
public:
    explicit TIntegerField(QObject* owner = nullptr);
    qint64 MinValue() const { return FMinValue; }
    void SetMinValue(qint64 value) { FMinValue = value; }
    qint64 MaxValue() const { return FMaxValue; }
    void SetMaxValue(qint64 value) { FMaxValue = value; }
    QVariant ConvertValue(const QVariant& value) const override;
    bool IsValidChar(QChar ch) const override;

protected:
    TIntegerField(QObject* owner, TFieldType dataType, qint64 minRange, qint64 maxRange);
    QString GetAsString() const override;
    void SetAsString(const QString& value) override;
    int GetAsInteger() const override;
    void SetAsInteger(int value) override;
    qint64 GetAsLargeInt() const override;
    void SetAsLargeInt(qint64 value) override;
    double GetAsFloat() const override;
    void SetAsFloat(double value) override;
    Variant GetAsVariant() const override;
    void GetText(QString& text, bool displayText) const override;
    int DefaultDisplayWidth() const override { return 11; }
    void CheckRange(qint64 value) const;

private:
    qint64 FMinRange;
    qint64 FMaxRange;
    qint64 FMinValue = 0;
    qint64 FMaxValue = 0;
};

class TSmallintField : public TIntegerField {
    Q_OBJECT
public:
    explicit TSmallintField(QObject* owner = nullptr);

protected:
    int DefaultDisplayWidth() const override { return 6; }
};

class TWordField : public TIntegerField {
    Q_OBJECT
public:
    explicit TWordField(QObject* owner = nullptr);

protected:
    int DefaultDisplayWidth() const override { return 5; }
};

class TAutoIncField : public TIntegerField {
    Q_OBJECT
public:
    explicit TAutoIncField(QObject* owner = nullptr);
};

class TLargeintField : public TIntegerField {
    Q_OBJECT
public:
    explicit TLargeintField(QObject* owner = nullptr);

protected:
    int DefaultDisplayWidth() const override { return 15; }
};

class TFloatField : public TNumericField {
    Q_OBJECT
    Q_PROPERTY(bool Currency READ IsCurrency WRITE SetCurrency)
    Q_PROPERTY(int Precision READ Precision WRITE SetPrecision)
    Q_PROPERTY(double MinValue READ MinValue WRITE SetMinValue)
    Q_PROPERTY(double MaxValue READ MaxValue WRITE SetMaxValue)
public:
    explicit TFloatField(QObject* owner = nullptr);
    bool IsCurrency() const { return FCurrency; }
    void SetCurrency(bool value);
    int Precision() const { return FPrecision; }
    void SetPrecision(int value);
    double MinValue() const { return FMinValue; }
    void SetMinValue(double value) { FMinValue = value; }
    double MaxValue() const { return FMaxValue; }
    void SetMaxValue(double value) { FMaxValue = value; }
    QVariant ConvertValue(const QVariant& value) const override;
    bool IsValidChar(QChar ch) const override;

protected:
    TFloatField(QObject* owner, TFieldType dataType);
    QString GetAsString() const override;
    void SetAsString(const QString& value) override;
    int GetAsInteger() const override;
    void SetAsInteger(int value) override;
    qint64 GetAsLargeInt() const override;
    void SetAsLargeInt(qint64 value) override;
    double GetAsFloat() const override;
    void SetAsFloat(double value) override;
    Currency GetAsCurrency() const override;
    void SetAsCurrency(Currency value) override;
    Variant GetAsVariant() const override;
    void GetText(QString& text, bool displayText) const override;
    int DefaultDisplayWidth() const override { return 10; }

private:
    bool FCurrency = false;
    int FPrecision = 15;
    double FMinValue = 0;
    double FMaxValue = 0;
};

class TCurrencyField : public TFloatField {
    Q_OBJECT
public:
    explicit TCurrencyField(QObject* owner = nullptr);
};

// Fixed-point numbers kept to four decimals (Size = number of decimals).
class TBCDField : public TFloatField {
    Q_OBJECT
public:
    explicit TBCDField(QObject* owner = nullptr);
    QVariant ConvertValue(const QVariant& value) const override;

protected:
    TBCDField(QObject* owner, TFieldType dataType);
};

class TFMTBCDField : public TBCDField {
    Q_OBJECT
public:
    explicit TFMTBCDField(QObject* owner = nullptr);
};

// DisplayValues "True;False" give the texts of the two values.
class TBooleanField : public TField {
    Q_OBJECT
    Q_PROPERTY(QString DisplayValues READ DisplayValues WRITE SetDisplayValues)
public:
    explicit TBooleanField(QObject* owner = nullptr);
    const QString& DisplayValues() const { return FDisplayValues; }
    void SetDisplayValues(const QString& value);
    QVariant ConvertValue(const QVariant& value) const override;

protected:
    QString GetAsString() const override;
    void SetAsString(const QString& value) override;
    bool GetAsBoolean() const override;
    void SetAsBoolean(bool value) override;
    int GetAsInteger() const override;
    void SetAsInteger(int value) override;
    Variant GetAsVariant() const override;
    void GetText(QString& text, bool displayText) const override;
    int DefaultDisplayWidth() const override;

private:
    QString FDisplayValues;
    QString FTrueText = "True";
    QString FFalseText = "False";
};

// Dates and times as TDateTime; DisplayFormat is a FormatDateTime pattern.
class TDateTimeField : public TField {
    Q_OBJECT
    Q_PROPERTY(QString DisplayFormat READ DisplayFormat WRITE SetDisplayFormat)
public:
    explicit TDateTimeField(QObject* owner = nullptr);
    virtual QString DisplayFormat() const { return FDisplayFormat; }
    virtual void SetDisplayFormat(const QString& value);
    QVariant ConvertValue(const QVariant& value) const override;

protected:
    TDateTimeField(QObject* owner, TFieldType dataType);
    QString GetAsString() const override;
    void SetAsString(const QString& value) override;
    double GetAsFloat() const override;
    void SetAsFloat(double value) override;
    TDateTime GetAsDateTime() const override;
    void SetAsDateTime(TDateTime value) override;
    Variant GetAsVariant() const override;
    void GetText(QString& text, bool displayText) const override;
    int DefaultDisplayWidth() const override { return 18; }
    // The format used when DisplayFormat is empty ("c", "ddddd", "tt").
    virtual QString DefaultFormat() const { return QStringLiteral("c"); }

private:
    QString FDisplayFormat;
};

class TDateField : public TDateTimeField {
    Q_OBJECT
public:
    explicit TDateField(QObject* owner = nullptr);

protected:
    void SetAsDateTime(TDateTime value) override;
    void SetAsString(const QString& value) override;
    QString DefaultFormat() const override { return QStringLiteral("ddddd"); }
    int DefaultDisplayWidth() const override { return 10; }
};

class TTimeField : public TDateTimeField {
    Q_OBJECT
public:
    explicit TTimeField(QObject* owner = nullptr);

protected:
    void SetAsString(const QString& value) override;
    QString DefaultFormat() const override { return QStringLiteral("tt"); }
    int DefaultDisplayWidth() const override { return 10; }
};

class TSQLTimeStampField : public TDateTimeField {
    Q_OBJECT
public:
    explicit TSQLTimeStampField(QObject* owner = nullptr);
};

// Fixed and variable byte strings.
class TBinaryField : public TField {
    Q_OBJECT
public:
    QVariant ConvertValue(const QVariant& value) const override;

protected:
    TBinaryField(QObject* owner, TFieldType dataType);
    QString GetAsString() const override;
    void SetAsString(const QString& value) override;
    QByteArray GetAsBytes() const override;
    void SetAsBytes(const QByteArray& value) override;
    Variant GetAsVariant() const override;
    void GetText(QString& text, bool displayText) const override;
};

class TBytesField : public TBinaryField {
    Q_OBJECT
public:
    explicit TBytesField(QObject* owner = nullptr);

protected:
    TBytesField(QObject* owner, TFieldType dataType);
};

class TVarBytesField : public TBytesField {
    Q_OBJECT
public:
    explicit TVarBytesField(QObject* owner = nullptr);
};

// Blobs hold bytes; memo kinds hold text. A blob's display text is its type in
// parentheses ("(BLOB)", "(MEMO)", "(GRAPHIC)"), empty-looking in lower case when null.
class TBlobField : public TField {
    Q_OBJECT
    Q_PROPERTY(int BlobType READ BlobTypeValue WRITE SetBlobTypeValue)
public:
    explicit TBlobField(QObject* owner = nullptr);
    bool IsBlob() const override { return true; }
    TFieldType BlobType() const { return DataType(); }
    void SetBlobType(TFieldType value) { SetDataType(value); }
    int BlobTypeValue() const { return DataType(); }
    void SetBlobTypeValue(int value) { SetDataType(static_cast<TFieldType>(value)); }
    bool IsMemoType() const;
    int BlobSize() const;
    QVariant ConvertValue(const QVariant& value) const override;

    void LoadFromStream(TStream& stream);
    void SaveToStream(TStream& stream) const;
    void LoadFromFile(const QString& fileName);
    void SaveToFile(const QString& fileName) const;

protected:
    TBlobField(QObject* owner, TFieldType dataType);
    QString GetAsString() const override;
    void SetAsString(const QString& value) override;
    QByteArray GetAsBytes() const override;
    void SetAsBytes(const QByteArray& value) override;
    Variant GetAsVariant() const override;
    void SetAsVariant(const Variant& value) override;
    void GetText(QString& text, bool displayText) const override;
    int DefaultDisplayWidth() const override { return 10; }
};

class TMemoField : public TBlobField {
    Q_OBJECT
public:
    explicit TMemoField(QObject* owner = nullptr);

protected:
    TMemoField(QObject* owner, TFieldType dataType);
};

class TWideMemoField : public TMemoField {
    Q_OBJECT
public:
    explicit TWideMemoField(QObject* owner = nullptr);
};

class TGraphicField : public TBlobField {
    Q_OBJECT
public:
    explicit TGraphicField(QObject* owner = nullptr);
};

// Structured values: kept as plain values, shown as their type in brackets.
class TObjectField : public TField {
    Q_OBJECT
protected:
    TObjectField(QObject* owner, TFieldType dataType);
    void GetText(QString& text, bool displayText) const override;
};

class TADTField : public TObjectField {
    Q_OBJECT
public:
    explicit TADTField(QObject* owner = nullptr);
};

class TArrayField : public TObjectField {
    Q_OBJECT
public:
    explicit TArrayField(QObject* owner = nullptr);
};

class TReferenceField : public TObjectField {
    Q_OBJECT
public:
    explicit TReferenceField(QObject* owner = nullptr);
};

// A field whose value is a data set of its own (the records of a detail, kept
// inside the master record). NestedDataSet follows the master's current record.
class TDataSetField : public TObjectField {
    Q_OBJECT
public:
    explicit TDataSetField(QObject* owner = nullptr);
    ~TDataSetField() override;
    TDataSet* NestedDataSet() const { return FNestedDataSet; }
    void SetNestedDataSet(TDataSet* value);

protected:
    void GetText(QString& text, bool displayText) const override;

private:
    QPointer<TDataSet> FNestedDataSet;
};

class TVariantField : public TField {
    Q_OBJECT
public:
    explicit TVariantField(QObject* owner = nullptr);

protected:
    TVariantField(QObject* owner, TFieldType dataType);
    QString GetAsString() const override;
    void SetAsString(const QString& value) override;
};

class TInterfaceField : public TVariantField {
    Q_OBJECT
public:
    explicit TInterfaceField(QObject* owner = nullptr);

protected:
    TInterfaceField(QObject* owner, TFieldType dataType);
};

class TIDispatchField : public TInterfaceField {
    Q_OBJECT
public:
    explicit TIDispatchField(QObject* owner = nullptr);
};

// The field class the platform creates for a data type (nullptr for none).
TField* CreateDefaultField(TFieldType dataType, QObject* owner);

// The fields a data set makes from its field definitions: the library installs
// its own classes here at start-up, so every data set's fields carry the
// library's attributes. None installed: the platform's classes.
using TDefaultFieldFactory = TField* (*)(TFieldType dataType, QObject* owner);
// Returns the factory it replaces.
TDefaultFieldFactory SetDefaultFieldFactory(TDefaultFieldFactory factory);

// ---------------------------------------------------------------------------
// The ordered field list of a data set.

class TFields {
public:
    explicit TFields(TDataSet* dataSet) : FDataSet(dataSet) {}
    int Count() const { return static_cast<int>(FList.size()); }
    TField* Fields(int index) const;
    TField* operator[](int index) const { return Fields(index); }
    TField* FindField(const QString& name) const; // ignoring case
    TField* FieldByName(const QString& name) const;
    TField* FieldByNumber(int fieldNo) const;
    int IndexOf(const TField* field) const;
    void Add(TField* field);
    void Remove(TField* field);
    void Clear() { FList.clear(); }
    void SetFieldIndex(TField* field, int index);
    TDataSet* DataSet() const { return FDataSet; }
    std::vector<TField*>::const_iterator begin() const { return FList.begin(); }
    std::vector<TField*>::const_iterator end() const { return FList.end(); }

private:
    TDataSet* FDataSet;
    std::vector<TField*> FList;
};

// Record values of a data set, one per field buffer slot.
using TRecordBuffer = std::vector<QVariant>;

// ---------------------------------------------------------------------------
// Data set

class TDataSet : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool Active READ Active WRITE SetActive)
    Q_PROPERTY(QString Filter READ Filter WRITE SetFilter)
    Q_PROPERTY(bool Filtered READ Filtered WRITE SetFiltered)
    Q_PROPERTY(bool AutoCalcFields READ AutoCalcFields WRITE SetAutoCalcFields)

public:
    explicit TDataSet(QObject* owner = nullptr);
    ~TDataSet() override;

    // State
    TDataSetState State() const { return FState; }
    bool Active() const { return FState != dsInactive; }
    virtual void SetActive(bool value);
    void Open() { SetActive(true); }
    void Close() { SetActive(false); }
    bool Modified() const { return FModified; }
    virtual bool CanModify() const { return !FReadOnly; }
    bool IsEmpty() const;
    void CheckActive() const;
    void CheckInactive() const;

    // Navigation
    virtual void First();
    virtual void Last();
    void Next();
    void Prior();
    virtual int MoveBy(int distance);
    bool Bof() const { return FBof; }
    bool Eof() const { return FEof; }
    // 1-based position of the current record in the present order; -1 when there is
    // none or while a new record is being inserted.
    int RecNo() const;
    void SetRecNo(int value);
    int RecordCount() const;
    // Reads the records again from the storage, keeping the current record.
    void Refresh();
    void Resync();

    // Bookmarks
    TBookmark Bookmark() const { return GetBookmark(); }
    void SetBookmark(const TBookmark& value) { GotoBookmark(value); }
    TBookmark GetBookmark() const;
    void GotoBookmark(const TBookmark& bookmark);
    bool BookmarkValid(const TBookmark& bookmark) const;
    int CompareBookmarks(const TBookmark& a, const TBookmark& b) const;

    // Search: keyFields separated by ";", one value per key field.
    bool Locate(const QString& keyFields, const Variant& keyValue, TLocateOptions options = 0);
    bool Locate(const QString& keyFields, const std::vector<Variant>& keyValues,
                TLocateOptions options = 0);
    // Value of resultFields (one field) of the first record matching, Null when none.
    Variant Lookup(const QString& keyFields, const std::vector<Variant>& keyValues,
                   const QString& resultField);
    Variant Lookup(const QString& keyField, const Variant& keyValue, const QString& resultField) {
        return Lookup(keyField, std::vector<Variant>{keyValue}, resultField);
    }

    // Editing
    void Edit();
    void Insert();
    void Append();
    void Post();
    void Cancel();
    void Delete();
    void CheckBrowseMode();
    void UpdateRecord();
    void AppendRecord(const std::vector<Variant>& values);
    void ClearFields();

    // Fields
    TFields& Fields() { return *FFields; }
    const TFields& Fields() const { return *FFields; }
    int FieldCount() const { return FFields->Count(); }
    TField* FieldByName(const QString& name) const;
    TField* FindField(const QString& name) const;
    QStringList FieldNames() const;
    TFieldDefs& FieldDefs() { return *FFieldDefs; }
    const TFieldDefs& FieldDefs() const { return *FFieldDefs; }
    bool DefaultFields() const { return FDefaultFields; }
    // Creates the fields of the field definitions that have none yet.
    void CreateFields();
    // The field class a definition is given (default: the platform's per type).
    virtual TField* CreateFieldForDef(const TFieldDef& def);
    void GetFieldList(std::vector<TField*>& list, const QString& fieldNames) const;
    virtual std::unique_ptr<TStream> CreateBlobStream(TField* field, TBlobStreamMode mode);

    // Data links and controls
    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const { return FDisableCount > 0; }
    virtual void DataEvent(TDataEvent event, TField* field = nullptr, int info = 0);
    bool IsLinkedTo(TDataSource* source) const;

    // Filtering: Filter text with Filtered, and OnFilterRecord.
    const QString& Filter() const { return FFilterText; }
    void SetFilter(const QString& value);
    bool Filtered() const { return FFiltered; }
    void SetFiltered(bool value);
    TFilterOptions FilterOptions() const { return FFilterOptions; }
    void SetFilterOptions(TFilterOptions value);
    bool AutoCalcFields() const { return FAutoCalcFields; }
    void SetAutoCalcFields(bool value) { FAutoCalcFields = value; }

    // Nested data sets: the field of the master that holds this data set's records.
    TDataSetField* DataSetField() const { return FDataSetField; }
    virtual void SetDataSetField(TDataSetField* value);
    // Called when the master of a nested data set moved to another record: shows that
    // record's nested records from the first.
    virtual void ParentChanged();

    TDataSetNotifyEvent BeforeOpen, AfterOpen, BeforeClose, AfterClose;
    TDataSetNotifyEvent BeforeInsert, AfterInsert, BeforeEdit, AfterEdit;
    TDataSetNotifyEvent BeforePost, AfterPost, BeforeCancel, AfterCancel;
    TDataSetNotifyEvent BeforeDelete, AfterDelete, BeforeScroll, AfterScroll;
    TDataSetNotifyEvent BeforeRefresh, AfterRefresh;
    TDataSetNotifyEvent OnNewRecord, OnCalcFields;
    TFilterRecordEvent OnFilterRecord;

    // For data links and views: the records in the present order, and reading one of
    // them without moving the cursor. DisplayRecordCount includes a record being
    // inserted; SetDisplayRecord(-1) returns the fields to the current record.
    int DisplayRecordCount() const;
    int CurrentDisplayRecord() const;
    void SetDisplayRecord(int index);
    int DisplayRecord() const { return FDisplayIndex; }
    // The bookmark GetBookmark gives while that display record is current; empty
    // for a record being inserted or an index out of range.
    TBookmark DisplayRecordBookmark(int index) const;

    // Raw access used by the fields.
    QVariant GetFieldData(const TField* field) const;
    virtual void SetFieldData(TField* field, const QVariant& value);
    QVariant GetOldFieldData(const TField* field) const;

protected:
    // ---- Storage, supplied by the subclass ---------------------------------
    // Prepares the storage when the data set opens (field definitions included).
    virtual void InternalOpen() = 0;
    virtual void InternalClose() {}
    // Fills FieldDefs from the storage when opening with default fields.
    virtual void InternalInitFieldDefs() {}
    // Ids of the stored records in their natural order.
    virtual std::vector<qint64> InternalRecordIds() const = 0;
    // Value of a data field of a stored record.
    virtual QVariant InternalGetValue(qint64 recordId, const TField* field) const = 0;
    // Stores a record: recordId -1 for a new one (placed before insertBefore, or
    // last when that is -1). Returns the record's id.
    virtual qint64 InternalPost(qint64 recordId, const TRecordBuffer& buffer,
                                qint64 insertBefore) = 0;
    virtual void InternalDelete(qint64 recordId) = 0;
    // Hooks around editing, for storages that track changes.
    virtual void InternalEdit() {}
    virtual void InternalCancel() {}
    virtual void InternalInsert() {}
    // Checks a record before it is stored (unique keys); raises to refuse it.
    virtual void InternalCheckPost(qint64 recordId, const TRecordBuffer& buffer);
    // Whether a stored record belongs to the present range (master/detail, nesting).
    virtual bool InternalRecordInRange(qint64 recordId) const;
    // Fills the master-link fields of a new record.
    virtual void InternalInitRecord() {}
    // The sort order of the present index: a list of (field, descending, case-insensitive).
    struct TSortKey {
        TField* Field;
        bool Descending;
        bool CaseInsensitive;
    };
    virtual std::vector<TSortKey> InternalSortKeys() const { return {}; }

    // ---- Hooks ---------------------------------------------------------------
    virtual void DoBeforeOpen();
    virtual void DoAfterOpen();
    virtual void DoBeforeClose();
    virtual void DoAfterClose();
    virtual void DoBeforeInsert();
    virtual void DoAfterInsert();
    virtual void DoBeforeEdit();
    virtual void DoAfterEdit();
    virtual void DoBeforePost();
    virtual void DoAfterPost();
    virtual void DoBeforeCancel();
    virtual void DoAfterCancel();
    virtual void DoBeforeDelete();
    virtual void DoAfterDelete();
    virtual void DoBeforeScroll();
    virtual void DoAfterScroll();
    virtual void DoOnNewRecord();
    virtual void DoOnCalcFields();
    // Runs for every data event before the data sources hear of it.
    virtual void DataEventHook(TDataEvent /*event*/, TField* /*field*/) {}

    void SetReadOnlyDataSet(bool value) { FReadOnly = value; }
    // The buffer of the current record, for storages that fill values of a new record
    // without the events of a field change.
    TRecordBuffer& CurrentBuffer() { return FCurrent; }
    int FieldSlot(const TField* field) const { return field->FSlot; }
    void SetModified(bool value) { FModified = value; }
    // Builds the record order again (filter, range, index) and keeps the current record.
    void RebuildOrder();
    // Id of the current record (-1 for none), and the ids in the present order.
    qint64 CurrentRecordId() const;
    const std::vector<qint64>& OrderedIds() const { return FOrder; }
    // Compares two values as the sort and the filters do.
    static int CompareValues(const QVariant& a, const QVariant& b, bool caseInsensitive);
    void CheckFieldsExist(const QString& fieldNames) const;

private:
    friend class TField;
    friend class TFields;
    friend class TDataSource;
    friend class TFieldDefs;
    friend class TDataSetField;

    void OpenCursor();
    void CloseCursor();
    void BindFields();
    void DestroyDefaultFields();
    void SetState(TDataSetState value);
    void LoadRecord(qint64 id, TRecordBuffer& buffer) const;
    void CalculateFields(TRecordBuffer& buffer) const;
    bool RecordPassesFilter(qint64 id) const;
    void BuildOrder();
    void SortOrder(std::vector<qint64>& ids) const;
    int SortCompare(const std::vector<TSortKey>& keys, qint64 a, qint64 b) const;
    void ReadCurrent();
    void MoveTo(int position);
    void CheckRequiredFields();
    void FieldListChanged();
    void AddDataSource(TDataSource* source);
    void RemoveDataSource(TDataSource* source);
    void ParseFilter();
    TRecordBuffer* ActiveBuffer() const;
    int MatchRecord(const std::vector<TField*>& fields, const std::vector<Variant>& values,
                    TLocateOptions options) const;
    void BeginInsertAppend(bool append);
    int PlaceRecord(qint64 id, int naturalPos);
    void NotifyNestedDataSets(TDataEvent event);

    std::unique_ptr<TFields> FFields;
    std::unique_ptr<TFieldDefs> FFieldDefs;
    std::vector<TDataSource*> FDataSources;
    TDataSetState FState = dsInactive;
    bool FBof = true;
    bool FEof = true;
    bool FModified = false;
    bool FReadOnly = false;
    bool FDefaultFields = false;
    bool FAutoCalcFields = true;
    bool FFiltered = false;
    TFilterOptions FFilterOptions = 0;
    QString FFilterText;
    std::unique_ptr<TFilterExpression> FFilterExpr;
    int FDisableCount = 0;
    TDataSetState FDisableState = dsInactive;
    TDataEvent FEnableEvent = deDataSetChange;
    int FSlotCount = 0;
    std::vector<qint64> FOrder; // record ids in the present order
    int FPos = -1;              // index of the current record in FOrder
    int FInsertPos = -1;        // display index of a record being inserted
    TRecordBuffer FCurrent;     // the current record (being edited or inserted)
    mutable TRecordBuffer FDisplayBuffer;
    int FDisplayIndex = -1;                       // record the fields read, -1: the current one
    int FDisplayBufferIndex = -1;                 // record FDisplayBuffer holds
    mutable TRecordBuffer* FTempBuffer = nullptr; // calc / filter state
    TDataSetState FTempState = dsInactive;
    QPointer<TDataSetField> FDataSetField;
};

// ---------------------------------------------------------------------------
// Data source and data links

class TDataSource : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool AutoEdit READ AutoEdit WRITE SetAutoEdit)
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)
public:
    explicit TDataSource(QObject* owner = nullptr);
    ~TDataSource() override;

    TDataSet* DataSet() const { return FDataSet; }
    void SetDataSet(TDataSet* value);
    bool AutoEdit() const { return FAutoEdit; }
    void SetAutoEdit(bool value) { FAutoEdit = value; }
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool value);
    TDataSetState State() const { return FState; }
    // Puts the data set into edit state when AutoEdit allows and it is browsing.
    void Edit();
    bool IsLinkedTo(TDataSet* dataSet) const;

    std::function<void(TDataSource* Sender, TField* Field)> OnDataChange;
    std::function<void(TDataSource* Sender)> OnStateChange;
    std::function<void(TDataSource* Sender)> OnUpdateData;

private:
    friend class TDataSet;
    friend class TDataLink;
    void DataEvent(TDataEvent event, TField* field, int info);
    void NotifyDataLinks(TDataEvent event, TField* field, int info);
    void UpdateState();
    void SetState(TDataSetState value);

    TDataSet* FDataSet = nullptr;
    std::vector<TDataLink*> FDataLinks;
    TDataSetState FState = dsInactive;
    bool FAutoEdit = true;
    bool FEnabled = true;
};

// Receives the events of a data source; controls derive from it.
class TDataLink {
public:
    TDataLink();
    virtual ~TDataLink();
    TDataLink(const TDataLink&) = delete;
    TDataLink& operator=(const TDataLink&) = delete;

    TDataSource* DataSource() const { return FDataSource; }
    void SetDataSource(TDataSource* value);
    TDataSet* DataSet() const;
    bool Active() const { return FActive; }
    bool Editing() const { return FEditing; }
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool value);
    // Starts editing through the data source (AutoEdit); true when now editing.
    virtual bool Edit();
    void UpdateRecord();
    // The record fields read from: a 0-based index into the data set's present
    // order (the current record by default).
    int ActiveRecord() const;
    void SetActiveRecord(int value);
    int RecordCount() const;
    int BufferCount() const { return FBufferCount; }
    void SetBufferCount(int value) { FBufferCount = value > 0 ? value : 1; }
    // Marks the link of a control (as opposed to a link between data sets).
    bool VisualControl() const { return FVisualControl; }
    void SetVisualControl(bool value) { FVisualControl = value; }

protected:
    virtual void ActiveChanged() {}
    virtual void CheckBrowseMode() {}
    virtual void DataSetChanged() { RecordChanged(nullptr); }
    virtual void DataSetScrolled(int distance);
    virtual void EditingChanged() {}
    virtual void FocusControl(TField** field) { (void)field; }
    virtual void LayoutChanged() { DataSetChanged(); }
    virtual void RecordChanged(TField* field) { (void)field; }
    virtual void UpdateData() {}
    virtual void DataEvent(TDataEvent event, TField* field, int info);

private:
    friend class TDataSource;
    void UpdateState();
    void SetActive(bool value);
    void SetEditing(bool value);

    TDataSource* FDataSource = nullptr;
    bool FActive = false;
    bool FEditing = false;
    bool FReadOnly = false;
    bool FUpdating = false;
    bool FVisualControl = false;
    int FBufferCount = 1;
};

// The link of a control showing one field.
class TFieldDataLink : public TDataLink {
public:
    TFieldDataLink() = default;

    TField* Field() const { return FField; }
    const QString& FieldName() const { return FFieldName; }
    void SetFieldName(const QString& value);
    QObject* Control() const { return FControl; }
    void SetControl(QObject* value) { FControl = value; }
    bool Modified() const { return FModified; }
    // The control's text differs from the field: written at the next UpdateRecord.
    void Modify() { FModified = true; }
    // Shows the field's value again, dropping the control's change.
    void Reset();
    bool CanModify() const;
    bool Edit() override;

    std::function<void(TFieldDataLink* Sender)> OnDataChange;
    std::function<void(TFieldDataLink* Sender)> OnEditingChange;
    std::function<void(TFieldDataLink* Sender)> OnUpdateData;
    std::function<void(TFieldDataLink* Sender)> OnActiveChange;

protected:
    void ActiveChanged() override;
    void EditingChanged() override;
    void FocusControl(TField** field) override;
    void LayoutChanged() override;
    void RecordChanged(TField* field) override;
    void UpdateData() override;

private:
    void UpdateField();
    void SetField(TField* value);

    QPointer<TField> FField;
    QString FFieldName;
    QPointer<QObject> FControl;
    bool FModified = false;
};

// ---------------------------------------------------------------------------
// Edit masks

// Converts a mask of the original platform ("!99/99/9999;1; ") to Qt's inputMask
// syntax. The original '0' (required digit) is Qt's '9' and the original '9'
// (optional digit) Qt's '0'; letters 'L'/'l' become 'A'/'a', alphanumerics 'A'/'a'
// become 'N'/'n', any character 'C'/'c' becomes 'X'/'x'; '>', '<', '#' and '\' carry
// over and "<>" becomes '!'; ':' and '/' become the time and date separators; the
// leading '!' and the ';' sections are dropped and the blank of the third section
// becomes Qt's blank. An empty mask gives an empty result.
QString EditMaskToQtInputMask(const QString& editMask);
// Whether the mask's second section says the literals are saved with the value.
bool MaskSavesLiterals(const QString& editMask);

// Splits "A;B;C" into its names (blanks around each name dropped, empty ones skipped).
QStringList SplitFieldNames(const QString& fieldNames);
