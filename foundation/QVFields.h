#pragma once

// The library's own field classes, one per field class of the data-set layer,
// and the routines by which controls and data sets read a field's editor kind,
// caption and size without knowing its class.
//
// Each class derives from the layer's field of the same type and adds what the
// controls need to build editors and grid columns by themselves. The additions
// live in small mixins, so that routines can ask any field for them
// (dynamic_cast) whatever its layer class. Every addition is also a published
// property of the same name (enumerations as their numbers).

#include "foundation/QVClasses.h"
#include "platform/db/DB.h"
#include "platform/rtl/Classes.h"

#include <QString>
#include <QStringList>

#include <memory>

class TQVLayoutInfo;

// The editor kind of a string field.
enum TExtFieldType {
    xftNormal,
    xftComboBox,
    xftColorBox,
    xftRadioGroup,
    xftImageLink,
    xftFileName,
    xftMultiValue,
    xftDirectory
};

// The editor kind of a memo field.
enum TExtMemoFieldType { mftText, mftHTML, mftRichText };

// What a multi-value string field holds.
enum TMultiValueContentType { mcReference, mcDate, mcInteger, mcCurrency, mcFloat, mcString };

// ---------------------------------------------------------------------------
// Mixins

// Caption of the field's editor and grid column, and whether the user may edit it.
class TQVFieldCaptions {
public:
    // The display label while no caption is set.
    QString EditCaption() const;
    void SetEditCaption(const QString& value);
    QString ColumnTitle() const;
    void SetColumnTitle(const QString& value);
    // False also while the field is read-only.
    bool Editable() const;
    void SetEditable(bool value) { FEditable = value; }

protected:
    explicit TQVFieldCaptions(TField* field) : FField(field) {}
    ~TQVFieldCaptions() = default;
    TField* FField; // the field these belong to

private:
    QString FEditCaption;
    QString FColumnTitle;
    bool FEditable = true;
};

// The captions plus recalculation of the calculated fields on every change.
class TQVFieldAttributes : public TQVFieldCaptions {
public:
    bool CalcFieldsOnChange() const { return FCalcFieldsOnChange; }
    void SetCalcFieldsOnChange(bool value) { FCalcFieldsOnChange = value; }

protected:
    explicit TQVFieldAttributes(TField* field) : TQVFieldCaptions(field) {}
    ~TQVFieldAttributes() = default;
    // Runs the data set's calculated-fields handler when the data set does not
    // recalculate by itself; called after the field's own change notification.
    void CalcFieldsAfterChange();

private:
    bool FCalcFieldsOnChange = false;
};

// Classes that keep a default display format and edit mask while DefaultFormat
// is true. The getter is not named DefaultFormat, which the layer's date-time
// field already uses for its fallback format.
class TQVDefaultFormatField {
public:
    bool GetDefaultFormat() const { return FDefaultFormat; }
    // True applies the class's default format and mask again; false changes nothing else.
    virtual void SetDefaultFormat(bool value) = 0;

protected:
    TQVDefaultFormatField() = default;
    virtual ~TQVDefaultFormatField() = default;
    bool FDefaultFormat = true;
};

// Editor kind, allowed values and letter case of the two string classes.
class TQVStringFieldAttributes {
public:
    TExtFieldType ExtFieldType() const { return FExtFieldType; }
    void SetExtFieldType(TExtFieldType value) { FExtFieldType = value; }
    // Made on first read; assigning copies the given lines.
    TStringList* AllowedValues() const;
    void SetAllowedValues(const TStringList& value);
    TStringList* AllowedValueDescriptions() const;
    void SetAllowedValueDescriptions(const TStringList& value);
    // With xftComboBox, only values of the list are accepted.
    bool OnlyAllowed() const { return FOnlyAllowed; }
    void SetOnlyAllowed(bool value) { FOnlyAllowed = value; }
    const QString& DialogFilter() const { return FDialogFilter; }
    void SetDialogFilter(const QString& value) { FDialogFilter = value; }
    TQVCharCase CharCase() const { return FCharCase; }
    void SetCharCase(TQVCharCase value) { FCharCase = value; }
    const QString& ReferenceClassName() const { return FReferenceClassName; }
    void SetReferenceClassName(const QString& value) { FReferenceClassName = value; }
    TMultiValueContentType MultiValueContentType() const { return FMultiValueContentType; }
    void SetMultiValueContentType(TMultiValueContentType value) { FMultiValueContentType = value; }

    // Property forms of the above.
    int ExtFieldTypeValue() const { return FExtFieldType; }
    void SetExtFieldTypeValue(int value) { FExtFieldType = static_cast<TExtFieldType>(value); }
    QStringList AllowedValuesList() const { return AllowedValues()->ToQStringList(); }
    void SetAllowedValuesList(const QStringList& value);
    QStringList AllowedValueDescriptionsList() const {
        return AllowedValueDescriptions()->ToQStringList();
    }
    void SetAllowedValueDescriptionsList(const QStringList& value);
    int CharCaseValue() const { return FCharCase; }
    void SetCharCaseValue(int value) { FCharCase = static_cast<TQVCharCase>(value); }
    int MultiValueContentTypeValue() const { return FMultiValueContentType; }
    void SetMultiValueContentTypeValue(int value) {
        FMultiValueContentType = static_cast<TMultiValueContentType>(value);
    }

protected:
    explicit TQVStringFieldAttributes(bool sortedValues) : FSortedValues(sortedValues) {}
    ~TQVStringFieldAttributes();
    // The text the field stores for a typed text: checked against the allowed
    // values (EDatabaseError VALORE_CAMPO_ERRATO) and upper-cased when asked.
    QString CheckedText(const TField* field, const QString& text) const;

private:
    TExtFieldType FExtFieldType = xftNormal;
    mutable std::unique_ptr<TStringList> FAllowedValues;
    mutable std::unique_ptr<TStringList> FAllowedValueDescriptions;
    bool FSortedValues;
    bool FOnlyAllowed = true;
    QString FDialogFilter;
    TQVCharCase FCharCase = ccNormal;
    QString FReferenceClassName;
    TMultiValueContentType FMultiValueContentType = mcReference;
};

// Editor kind and letter case of the two memo classes.
class TQVMemoFieldAttributes {
public:
    TExtMemoFieldType ExtMemoFieldType() const { return FExtMemoFieldType; }
    void SetExtMemoFieldType(TExtMemoFieldType value) { FExtMemoFieldType = value; }
    TQVCharCase CharCase() const { return FCharCase; }
    void SetCharCase(TQVCharCase value) { FCharCase = value; }
    int ExtMemoFieldTypeValue() const { return FExtMemoFieldType; }
    void SetExtMemoFieldTypeValue(int value) {
        FExtMemoFieldType = static_cast<TExtMemoFieldType>(value);
    }
    int CharCaseValue() const { return FCharCase; }
    void SetCharCaseValue(int value) { FCharCase = static_cast<TQVCharCase>(value); }

protected:
    TQVMemoFieldAttributes() = default;
    ~TQVMemoFieldAttributes() = default;

private:
    TExtMemoFieldType FExtMemoFieldType = mftText;
    TQVCharCase FCharCase = ccNormal;
};

// Integer fields that may hold a colour (red in the low byte), shown and typed
// as six hexadecimal digits.
class TQVColorFieldAttributes {
public:
    bool ForColor() const { return FForColor; }
    // A change applies the default format again (with DefaultFormat true).
    virtual void SetForColor(bool value) = 0;

protected:
    TQVColorFieldAttributes() = default;
    virtual ~TQVColorFieldAttributes() = default;
    bool FForColor = false;
};

// ---------------------------------------------------------------------------
// Field classes

class TQVStringField : public TStringField,
                       public TQVFieldAttributes,
                       public TQVDefaultFormatField,
                       public TQVStringFieldAttributes {
    Q_OBJECT
    Q_PROPERTY(QString EditCaption READ EditCaption WRITE SetEditCaption)
    Q_PROPERTY(QString ColumnTitle READ ColumnTitle WRITE SetColumnTitle)
    Q_PROPERTY(bool Editable READ Editable WRITE SetEditable)
    Q_PROPERTY(bool CalcFieldsOnChange READ CalcFieldsOnChange WRITE SetCalcFieldsOnChange)
    Q_PROPERTY(bool DefaultFormat READ GetDefaultFormat WRITE SetDefaultFormat)
    Q_PROPERTY(int ExtFieldType READ ExtFieldTypeValue WRITE SetExtFieldTypeValue)
    Q_PROPERTY(QStringList AllowedValues READ AllowedValuesList WRITE SetAllowedValuesList)
    Q_PROPERTY(QStringList AllowedValueDescriptions READ AllowedValueDescriptionsList WRITE
                   SetAllowedValueDescriptionsList)
    Q_PROPERTY(bool OnlyAllowed READ OnlyAllowed WRITE SetOnlyAllowed)
    Q_PROPERTY(QString DialogFilter READ DialogFilter WRITE SetDialogFilter)
    Q_PROPERTY(int CharCase READ CharCaseValue WRITE SetCharCaseValue)
    Q_PROPERTY(
        QString ReferenceClassName READ ReferenceClassName WRITE SetReferenceClassName STORED false)
    Q_PROPERTY(int MultiValueContentType READ MultiValueContentTypeValue WRITE
                   SetMultiValueContentTypeValue STORED false)
public:
    explicit TQVStringField(QObject* owner = nullptr);
    void SetDefaultFormat(bool value) override;
    void Change() override;

protected:
    void SetAsString(const QString& value) override;
    bool GetAsBoolean() const override;
    void SetAsBoolean(bool value) override;
};

class TQVWideStringField : public TWideStringField,
                           public TQVFieldAttributes,
                           public TQVDefaultFormatField,
                           public TQVStringFieldAttributes {
    Q_OBJECT
    Q_PROPERTY(QString EditCaption READ EditCaption WRITE SetEditCaption)
    Q_PROPERTY(QString ColumnTitle READ ColumnTitle WRITE SetColumnTitle)
    Q_PROPERTY(bool Editable READ Editable WRITE SetEditable)
    Q_PROPERTY(bool CalcFieldsOnChange READ CalcFieldsOnChange WRITE SetCalcFieldsOnChange)
    Q_PROPERTY(bool DefaultFormat READ GetDefaultFormat WRITE SetDefaultFormat)
    Q_PROPERTY(int ExtFieldType READ ExtFieldTypeValue WRITE SetExtFieldTypeValue)
    Q_PROPERTY(QStringList AllowedValues READ AllowedValuesList WRITE SetAllowedValuesList)
    Q_PROPERTY(QStringList AllowedValueDescriptions READ AllowedValueDescriptionsList WRITE
                   SetAllowedValueDescriptionsList)
    Q_PROPERTY(bool OnlyAllowed READ OnlyAllowed WRITE SetOnlyAllowed)
    Q_PROPERTY(QString DialogFilter READ DialogFilter WRITE SetDialogFilter)
    Q_PROPERTY(int CharCase READ CharCaseValue WRITE SetCharCaseValue)
    Q_PROPERTY(
        QString ReferenceClassName READ ReferenceClassName WRITE SetReferenceClassName STORED false)
    Q_PROPERTY(int MultiValueContentType READ MultiValueContentTypeValue WRITE
                   SetMultiValueContentTypeValue STORED false)
public:
    // Its allowed values are kept sorted.
    explicit TQVWideStringField(QObject* owner = nullptr);
    void SetDefaultFormat(bool value) override;
    void Change() override;

protected:
    void SetAsString(const QString& value) override;
    bool GetAsBoolean() const override;
    void SetAsBoolean(bool value) override;
};

// Display "###0"; thousand separators are dropped from typed text.
class TQVSmallintField : public TSmallintField,
                         public TQVFieldAttributes,
                         public TQVDefaultFormatField {
    Q_OBJECT
    Q_PROPERTY(QString EditCaption READ EditCaption WRITE SetEditCaption)
    Q_PROPERTY(QString ColumnTitle READ ColumnTitle WRITE SetColumnTitle)
    Q_PROPERTY(bool Editable READ Editable WRITE SetEditable)
    Q_PROPERTY(bool CalcFieldsOnChange READ CalcFieldsOnChange WRITE SetCalcFieldsOnChange)
    Q_PROPERTY(bool DefaultFormat READ GetDefaultFormat WRITE SetDefaultFormat)
public:
    explicit TQVSmallintField(QObject* owner = nullptr);
    void SetDefaultFormat(bool value) override;
    void Change() override;

protected:
    void SetAsString(const QString& value) override;
    bool GetAsBoolean() const override;
    void SetAsBoolean(bool value) override;
};

// Display "###0"; as a colour: mask ">aaaaaa;1; ", display "$#######0", text as hexadecimal.
class TQVIntegerField : public TIntegerField,
                        public TQVFieldAttributes,
                        public TQVDefaultFormatField,
                        public TQVColorFieldAttributes {
    Q_OBJECT
    Q_PROPERTY(QString EditCaption READ EditCaption WRITE SetEditCaption)
    Q_PROPERTY(QString ColumnTitle READ ColumnTitle WRITE SetColumnTitle)
    Q_PROPERTY(bool Editable READ Editable WRITE SetEditable)
    Q_PROPERTY(bool CalcFieldsOnChange READ CalcFieldsOnChange WRITE SetCalcFieldsOnChange)
    Q_PROPERTY(bool DefaultFormat READ GetDefaultFormat WRITE SetDefaultFormat)
    Q_PROPERTY(bool ForColor READ ForColor WRITE SetForColor)
public:
    explicit TQVIntegerField(QObject* owner = nullptr);
    void SetDefaultFormat(bool value) override;
    void SetForColor(bool value) override;
    void Change() override;

protected:
    void SetAsString(const QString& value) override;
    void GetText(QString& text, bool displayText) const override;
    bool GetAsBoolean() const override;
    void SetAsBoolean(bool value) override;
};

class TQVLargeIntField : public TLargeintField,
                         public TQVFieldAttributes,
                         public TQVDefaultFormatField,
                         public TQVColorFieldAttributes {
    Q_OBJECT
    Q_PROPERTY(QString EditCaption READ EditCaption WRITE SetEditCaption)
    Q_PROPERTY(QString ColumnTitle READ ColumnTitle WRITE SetColumnTitle)
    Q_PROPERTY(bool Editable READ Editable WRITE SetEditable)
    Q_PROPERTY(bool CalcFieldsOnChange READ CalcFieldsOnChange WRITE SetCalcFieldsOnChange)
    Q_PROPERTY(bool DefaultFormat READ GetDefaultFormat WRITE SetDefaultFormat)
    Q_PROPERTY(bool ForColor READ ForColor WRITE SetForColor)
public:
    explicit TQVLargeIntField(QObject* owner = nullptr);
    void SetDefaultFormat(bool value) override;
    void SetForColor(bool value) override;
    void Change() override;

protected:
    void SetAsString(const QString& value) override;
    void GetText(QString& text, bool displayText) const override;
    bool GetAsBoolean() const override;
    void SetAsBoolean(bool value) override;
};

class TQVWordField : public TWordField, public TQVFieldAttributes, public TQVDefaultFormatField {
    Q_OBJECT
    Q_PROPERTY(QString EditCaption READ EditCaption WRITE SetEditCaption)
    Q_PROPERTY(QString ColumnTitle READ ColumnTitle WRITE SetColumnTitle)
    Q_PROPERTY(bool Editable READ Editable WRITE SetEditable)
    Q_PROPERTY(bool CalcFieldsOnChange READ CalcFieldsOnChange WRITE SetCalcFieldsOnChange)
    Q_PROPERTY(bool DefaultFormat READ GetDefaultFormat WRITE SetDefaultFormat)
public:
    explicit TQVWordField(QObject* owner = nullptr);
    void SetDefaultFormat(bool value) override;
    void Change() override;
};

class TQVAutoIncField : public TAutoIncField,
                        public TQVFieldAttributes,
                        public TQVDefaultFormatField {
    Q_OBJECT
    Q_PROPERTY(QString EditCaption READ EditCaption WRITE SetEditCaption)
    Q_PROPERTY(QString ColumnTitle READ ColumnTitle WRITE SetColumnTitle)
    Q_PROPERTY(bool Editable READ Editable WRITE SetEditable)
    Q_PROPERTY(bool CalcFieldsOnChange READ CalcFieldsOnChange WRITE SetCalcFieldsOnChange)
    Q_PROPERTY(bool DefaultFormat READ GetDefaultFormat WRITE SetDefaultFormat)
public:
    explicit TQVAutoIncField(QObject* owner = nullptr);
    void SetDefaultFormat(bool value) override;
    void Change() override;
};

// Shows "1" for true and "0" for false; the edit text is the layer's.
class TQVBooleanField : public TBooleanField,
                        public TQVFieldAttributes,
                        public TQVDefaultFormatField {
    Q_OBJECT
    Q_PROPERTY(QString EditCaption READ EditCaption WRITE SetEditCaption)
    Q_PROPERTY(QString ColumnTitle READ ColumnTitle WRITE SetColumnTitle)
    Q_PROPERTY(bool Editable READ Editable WRITE SetEditable)
    Q_PROPERTY(bool CalcFieldsOnChange READ CalcFieldsOnChange WRITE SetCalcFieldsOnChange)
    Q_PROPERTY(bool DefaultFormat READ GetDefaultFormat WRITE SetDefaultFormat)
public:
    explicit TQVBooleanField(QObject* owner = nullptr);
    void SetDefaultFormat(bool value) override;
    void Change() override;

protected:
    void GetText(QString& text, bool displayText) const override;
};

// Display "#,##0.00"; thousand separators are dropped from typed text.
class TQVFloatField : public TFloatField, public TQVFieldAttributes, public TQVDefaultFormatField {
    Q_OBJECT
    Q_PROPERTY(QString EditCaption READ EditCaption WRITE SetEditCaption)
    Q_PROPERTY(QString ColumnTitle READ ColumnTitle WRITE SetColumnTitle)
    Q_PROPERTY(bool Editable READ Editable WRITE SetEditable)
    Q_PROPERTY(bool CalcFieldsOnChange READ CalcFieldsOnChange WRITE SetCalcFieldsOnChange)
    Q_PROPERTY(bool DefaultFormat READ GetDefaultFormat WRITE SetDefaultFormat)
public:
    explicit TQVFloatField(QObject* owner = nullptr);
    void SetDefaultFormat(bool value) override;
    void Change() override;

protected:
    void SetAsString(const QString& value) override;
    bool GetAsBoolean() const override;
    void SetAsBoolean(bool value) override;
};

class TQVCurrencyField : public TCurrencyField,
                         public TQVFieldAttributes,
                         public TQVDefaultFormatField {
    Q_OBJECT
    Q_PROPERTY(QString EditCaption READ EditCaption WRITE SetEditCaption)
    Q_PROPERTY(QString ColumnTitle READ ColumnTitle WRITE SetColumnTitle)
    Q_PROPERTY(bool Editable READ Editable WRITE SetEditable)
    Q_PROPERTY(bool CalcFieldsOnChange READ CalcFieldsOnChange WRITE SetCalcFieldsOnChange)
    Q_PROPERTY(bool DefaultFormat READ GetDefaultFormat WRITE SetDefaultFormat)
public:
    explicit TQVCurrencyField(QObject* owner = nullptr);
    void SetDefaultFormat(bool value) override;
    void Change() override;

protected:
    void SetAsString(const QString& value) override;
};

class TQVBCDField : public TBCDField, public TQVFieldAttributes, public TQVDefaultFormatField {
    Q_OBJECT
    Q_PROPERTY(QString EditCaption READ EditCaption WRITE SetEditCaption)
    Q_PROPERTY(QString ColumnTitle READ ColumnTitle WRITE SetColumnTitle)
    Q_PROPERTY(bool Editable READ Editable WRITE SetEditable)
    Q_PROPERTY(bool CalcFieldsOnChange READ CalcFieldsOnChange WRITE SetCalcFieldsOnChange)
    Q_PROPERTY(bool DefaultFormat READ GetDefaultFormat WRITE SetDefaultFormat)
public:
    explicit TQVBCDField(QObject* owner = nullptr);
    void SetDefaultFormat(bool value) override;
    void Change() override;

protected:
    void SetAsString(const QString& value) override;
    bool GetAsBoolean() const override;
};

// Captions and Editable only.
class TQVFMTBCDField : public TFMTBCDField, public TQVFieldCaptions {
    Q_OBJECT
    Q_PROPERTY(QString EditCaption READ EditCaption WRITE SetEditCaption)
    Q_PROPERTY(QString ColumnTitle READ ColumnTitle WRITE SetColumnTitle)
    Q_PROPERTY(bool Editable READ Editable WRITE SetEditable)
public:
    explicit TQVFMTBCDField(QObject* owner = nullptr);

protected:
    void SetAsString(const QString& value) override;
};

class TQVDateField : public TDateField, public TQVFieldAttributes {
    Q_OBJECT
    Q_PROPERTY(QString EditCaption READ EditCaption WRITE SetEditCaption)
    Q_PROPERTY(QString ColumnTitle READ ColumnTitle WRITE SetColumnTitle)
    Q_PROPERTY(bool Editable READ Editable WRITE SetEditable)
    Q_PROPERTY(bool CalcFieldsOnChange READ CalcFieldsOnChange WRITE SetCalcFieldsOnChange)
public:
    explicit TQVDateField(QObject* owner = nullptr);
    void Change() override;
};

class TQVTimeField : public TTimeField, public TQVFieldAttributes {
    Q_OBJECT
    Q_PROPERTY(QString EditCaption READ EditCaption WRITE SetEditCaption)
    Q_PROPERTY(QString ColumnTitle READ ColumnTitle WRITE SetColumnTitle)
    Q_PROPERTY(bool Editable READ Editable WRITE SetEditable)
    Q_PROPERTY(bool CalcFieldsOnChange READ CalcFieldsOnChange WRITE SetCalcFieldsOnChange)
public:
    explicit TQVTimeField(QObject* owner = nullptr);
    void Change() override;
};

// DefaultFormat starts false; true gives mask "!99/99/9999;1; " and the short
// date display. The blank texts of the masked editors clear the value.
class TQVDateTimeField : public TDateTimeField,
                         public TQVFieldAttributes,
                         public TQVDefaultFormatField {
    Q_OBJECT
    Q_PROPERTY(QString EditCaption READ EditCaption WRITE SetEditCaption)
    Q_PROPERTY(QString ColumnTitle READ ColumnTitle WRITE SetColumnTitle)
    Q_PROPERTY(bool Editable READ Editable WRITE SetEditable)
    Q_PROPERTY(bool CalcFieldsOnChange READ CalcFieldsOnChange WRITE SetCalcFieldsOnChange)
    Q_PROPERTY(bool DefaultFormat READ GetDefaultFormat WRITE SetDefaultFormat)
public:
    explicit TQVDateTimeField(QObject* owner = nullptr);
    void SetDefaultFormat(bool value) override;
    void Change() override;

protected:
    void SetAsString(const QString& value) override;
    void GetText(QString& text, bool displayText) const override;
};

class TQVSQLTimeStampField : public TSQLTimeStampField,
                             public TQVFieldAttributes,
                             public TQVDefaultFormatField {
    Q_OBJECT
    Q_PROPERTY(QString EditCaption READ EditCaption WRITE SetEditCaption)
    Q_PROPERTY(QString ColumnTitle READ ColumnTitle WRITE SetColumnTitle)
    Q_PROPERTY(bool Editable READ Editable WRITE SetEditable)
    Q_PROPERTY(bool CalcFieldsOnChange READ CalcFieldsOnChange WRITE SetCalcFieldsOnChange)
    Q_PROPERTY(bool DefaultFormat READ GetDefaultFormat WRITE SetDefaultFormat)
public:
    explicit TQVSQLTimeStampField(QObject* owner = nullptr);
    void SetDefaultFormat(bool value) override;
    void Change() override;

protected:
    void SetAsString(const QString& value) override;
    void GetText(QString& text, bool displayText) const override;
};

class TQVBytesField : public TBytesField, public TQVFieldAttributes {
    Q_OBJECT
    Q_PROPERTY(QString EditCaption READ EditCaption WRITE SetEditCaption)
    Q_PROPERTY(QString ColumnTitle READ ColumnTitle WRITE SetColumnTitle)
    Q_PROPERTY(bool Editable READ Editable WRITE SetEditable)
    Q_PROPERTY(bool CalcFieldsOnChange READ CalcFieldsOnChange WRITE SetCalcFieldsOnChange)
public:
    explicit TQVBytesField(QObject* owner = nullptr);
    void Change() override;
};

class TQVVarBytesField : public TVarBytesField, public TQVFieldAttributes {
    Q_OBJECT
    Q_PROPERTY(QString EditCaption READ EditCaption WRITE SetEditCaption)
    Q_PROPERTY(QString ColumnTitle READ ColumnTitle WRITE SetColumnTitle)
    Q_PROPERTY(bool Editable READ Editable WRITE SetEditable)
    Q_PROPERTY(bool CalcFieldsOnChange READ CalcFieldsOnChange WRITE SetCalcFieldsOnChange)
public:
    explicit TQVVarBytesField(QObject* owner = nullptr);
    void Change() override;
};

class TQVGraphicField : public TGraphicField, public TQVFieldAttributes {
    Q_OBJECT
    Q_PROPERTY(QString EditCaption READ EditCaption WRITE SetEditCaption)
    Q_PROPERTY(QString ColumnTitle READ ColumnTitle WRITE SetColumnTitle)
    Q_PROPERTY(bool Editable READ Editable WRITE SetEditable)
    Q_PROPERTY(bool CalcFieldsOnChange READ CalcFieldsOnChange WRITE SetCalcFieldsOnChange)
public:
    explicit TQVGraphicField(QObject* owner = nullptr);
    void Change() override;
};

// A memo blob shows its first 100 characters, line breaks as two blanks.
class TQVBlobField : public TBlobField, public TQVFieldAttributes {
    Q_OBJECT
    Q_PROPERTY(QString EditCaption READ EditCaption WRITE SetEditCaption)
    Q_PROPERTY(QString ColumnTitle READ ColumnTitle WRITE SetColumnTitle)
    Q_PROPERTY(bool Editable READ Editable WRITE SetEditable)
    Q_PROPERTY(bool CalcFieldsOnChange READ CalcFieldsOnChange WRITE SetCalcFieldsOnChange)
public:
    explicit TQVBlobField(QObject* owner = nullptr);
    void Change() override;

protected:
    void GetText(QString& text, bool displayText) const override;
    Variant GetAsVariant() const override;
};

// Shows its first 100 characters, line breaks as two blanks.
class TQVMemoField : public TMemoField, public TQVFieldAttributes, public TQVMemoFieldAttributes {
    Q_OBJECT
    Q_PROPERTY(QString EditCaption READ EditCaption WRITE SetEditCaption)
    Q_PROPERTY(QString ColumnTitle READ ColumnTitle WRITE SetColumnTitle)
    Q_PROPERTY(bool Editable READ Editable WRITE SetEditable)
    Q_PROPERTY(bool CalcFieldsOnChange READ CalcFieldsOnChange WRITE SetCalcFieldsOnChange)
    Q_PROPERTY(int ExtMemoFieldType READ ExtMemoFieldTypeValue WRITE SetExtMemoFieldTypeValue)
    Q_PROPERTY(int CharCase READ CharCaseValue WRITE SetCharCaseValue)
public:
    explicit TQVMemoField(QObject* owner = nullptr);
    void Change() override;

protected:
    void SetAsString(const QString& value) override;
    void GetText(QString& text, bool displayText) const override;
    Variant GetAsVariant() const override;
};

class TQVWideMemoField : public TWideMemoField,
                         public TQVFieldAttributes,
                         public TQVMemoFieldAttributes {
    Q_OBJECT
    Q_PROPERTY(QString EditCaption READ EditCaption WRITE SetEditCaption)
    Q_PROPERTY(QString ColumnTitle READ ColumnTitle WRITE SetColumnTitle)
    Q_PROPERTY(bool Editable READ Editable WRITE SetEditable)
    Q_PROPERTY(bool CalcFieldsOnChange READ CalcFieldsOnChange WRITE SetCalcFieldsOnChange)
    Q_PROPERTY(int ExtMemoFieldType READ ExtMemoFieldTypeValue WRITE SetExtMemoFieldTypeValue)
    Q_PROPERTY(int CharCase READ CharCaseValue WRITE SetCharCaseValue)
public:
    explicit TQVWideMemoField(QObject* owner = nullptr);
    void Change() override;

protected:
    void SetAsString(const QString& value) override;
    void GetText(QString& text, bool displayText) const override;
    Variant GetAsVariant() const override;
};

// The plain ones: the layer's behaviour under the library's class names.
class TQVADTField : public TADTField {
    Q_OBJECT
public:
    explicit TQVADTField(QObject* owner = nullptr);
};

class TQVArrayField : public TArrayField {
    Q_OBJECT
public:
    explicit TQVArrayField(QObject* owner = nullptr);
};

class TQVReferenceField : public TReferenceField {
    Q_OBJECT
public:
    explicit TQVReferenceField(QObject* owner = nullptr);
};

class TQVDataSetField : public TDataSetField {
    Q_OBJECT
public:
    explicit TQVDataSetField(QObject* owner = nullptr);
};

class TQVVariantField : public TVariantField {
    Q_OBJECT
public:
    explicit TQVVariantField(QObject* owner = nullptr);
};

class TQVInterfaceField : public TInterfaceField {
    Q_OBJECT
public:
    explicit TQVInterfaceField(QObject* owner = nullptr);
};

class TQVIDispatchField : public TIDispatchField {
    Q_OBJECT
public:
    explicit TQVIDispatchField(QObject* owner = nullptr);
};

class TQVGuidField : public TGuidField {
    Q_OBJECT
public:
    explicit TQVGuidField(QObject* owner = nullptr);
};

// The library's field class for each field type; the platform's for the others.
TField* CreateQVField(TFieldType type, QObject* owner);
// Makes every data set create the library's field classes (start-up).
void InitializeQVFields();

// ---------------------------------------------------------------------------
// Attribute access: any field; the library's answer for the classes above and
// a neutral one for the others.

// With a layout line: the field's text property named by the line's caption,
// else the caption itself. Without: the text property of the given name
// ("ColumnTitle", "EditCaption"), else the display label. Empty for no field.
QString GetFieldEditCaption(const TField* field, const TQVLayoutInfo* layoutInfo,
                            const QString& propertyName);
bool IsQVStringField(const TField* field);
bool IsQVMemoField(const TField* field);
// False for no field, a calculated or a read-only one; else its "Editable" property, or true.
bool IsFieldEditable(const TField* field);
void SetFieldEditable(TField* field, bool value);
bool IsMultiValueField(const TField* field);
// mcString for a field that is not a library string field.
TMultiValueContentType GetMultiValueContentType(const TField* field);
// The lists of a library string field (made on first use); none for any other.
TStringList* GetFieldAllowedValues(const TField* field);
TStringList* GetFieldAllowedValueDescriptions(const TField* field);
QString GetFieldDialogFilter(const TField* field);
void SetFieldDialogFilter(TField* field, const QString& value);
QString GetFieldReferenceClassName(const TField* field);
void SetFieldReferenceClassName(TField* field, const QString& value);
TExtFieldType GetFieldExtType(const TField* field);
TExtMemoFieldType GetMemoFieldExtType(const TField* field);
// Not a lookup, with key fields, and not a multi-value field.
bool IsReferenceField(const TField* field);
// Not a lookup, with key fields, a multi-value field holding references.
bool IsMultiValueReferenceField(const TField* field);
bool GetFieldForColor(const TField* field);
bool IsComboBoxField(const TField* field);
bool IsColorBoxField(const TField* field);
bool IsRadioGroupField(const TField* field);
bool IsImageLinkField(const TField* field);
bool IsFileNameField(const TField* field);
bool IsDirectoryField(const TField* field);
// The name up to its first ".".
QString GetFieldRootName(const TField* field);
// The value as text cut to maxLength, each CRLF replaced; "..." appended when
// the replacement made it longer than maxLength (cut again first).
QString GetBlobDisplayText(const TField* field, int maxLength, const QString& lineBreakReplacement);

// Kinds and sizes by name and type.

// "Id", or a name ending in ".Id" (ignoring case).
bool IsIdField(const TField* field);
// A name ending in ".Description" (ignoring case).
bool IsDescriptionField(const TField* field);
// CharCase of a library string or memo field; ccNormal for any other.
TQVCharCase GetFieldCharCase(const TField* field);
// Memo, blob and graphic fields, and radio-group, image-link and multi-value ones.
bool IsMultiLineField(const TField* field);
// Date, time, date-time and time-stamp fields.
bool IsDateField(const TField* field);
// Named (or labelled) "password", ignoring case.
bool IsPasswordField(const TField* field);
// The display width, or the origin text when that is an integer, through DefaultFieldWidth.
int GetFieldEditWidth(const TField* field);
// The editor's size in layout units: multi-line editors are about twice as wide
// as they are tall (200 characters give 28 x 7); one-line editors are 1 high.
void GetFieldEditSize(const TField* field, int& width, int& height);
