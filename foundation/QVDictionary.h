#pragma once

// The data dictionary: the presentation of each class's attributes (captions,
// widths, masks, formats, editor kinds) and stored standard layouts, kept
// outside the program's code. TQVDictionary is the facade every consumer
// reaches through the single default dictionary; it hands every real operation
// to a TQVDictionaryResolver. This program has no resolver and creates no
// dictionary, so GetDefaultDictionary() answers none and the consumers build
// their layouts themselves.

#include "foundation/QVFields.h"
#include "platform/db/DB.h"
#include "platform/rtl/Classes.h"

#include <QObject>
#include <QPointer>
#include <QString>

// What the dictionary knows of one attribute, exchanged with the resolver.
struct TAttributeAndFieldProperties {
    QString ClassName;
    QString AttributeName;
    TExtFieldType ExtFieldType = xftNormal;
    TExtMemoFieldType ExtMemoFieldType = mftText;
    TMultiValueContentType MultiValueContentType = mcReference;
    bool OnlyAllowed = false;
    QString TableName;
    QString FieldName;
    QString Origin;
    QString EditCaption;
    QString ColumnTitle;
    QString DisplayFormat;
    QString DisplayLabel;
    int DisplayWidth = 0;
    bool Editable = false;
    QString EditFormat;
    QString EditMask;
    QString KeyFields;
    bool Required = false;
    bool Visible = false;
    bool ForColor = false;
};

// Where and how a dictionary is stored. A concrete resolver calls
// InitializeResolver at the end of its constructor and FinalizeResolver at the
// start of its destructor: the base cannot reach the overrides from its own.
class TQVDictionaryResolver : public QObject {
    Q_OBJECT
public:
    explicit TQVDictionaryResolver(QObject* owner = nullptr) : QObject(owner) {}

    // True when connected.
    virtual bool Connect(const QString& pathName, bool cacheDictionaryClasses) = 0;
    // True when disconnected.
    virtual bool Disconnect() = 0;
    virtual void InitializeResolver() = 0;
    virtual void FinalizeResolver() = 0;
    // True when the attribute is known, with properties filled. The last two
    // arguments are always 0.
    virtual bool GetAttributeProperties(TAttributeAndFieldProperties& properties,
                                        const QString& className, const QString& attributeName,
                                        int nameType, int fieldNameType, int reserved1,
                                        int reserved2) = 0;
    virtual bool GetStandardLayout(const QString& className, const QString& layoutCode,
                                   TStringList& layout) = 0;
    virtual void SaveStandardLayout(const QString& className, const QString& layoutCode,
                                    const TStringList& layout, QObject* layoutObject) = 0;
    virtual int GetHelpContext(const QString& className, const QString& propertyName) = 0;
    // False when the class is not in the dictionary.
    virtual bool AdjustClassName(QString& className) = 0;
    virtual void CheckPath() = 0;
    virtual QObject* GetConnectionObject() = 0;
    virtual void ComputeDictClasses() = 0;
    virtual void GetDictClasses(TStringList& classList) = 0;
};

class TQVDictionary : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString PathName READ PathName WRITE SetPathName)
    Q_PROPERTY(QString Version READ Version WRITE SetVersion)
    Q_PROPERTY(bool Active READ Active WRITE SetActive)
    Q_PROPERTY(bool isDefault READ isDefault WRITE SetIsDefault)
    Q_PROPERTY(TQVDictionaryResolver* DictionaryResolver READ DictionaryResolver WRITE
                   SetDictionaryResolver)
public:
    explicit TQVDictionary(QObject* owner = nullptr);
    ~TQVDictionary() override;

    // The default dictionary of the program, or none.
    static TQVDictionary* GetDefaultDictionary();
    // Standard layout codes of a class: its list ("<class>_E") and its form ("<class>_M").
    static QString GetCodiceLayoutElencoStd(const QString& className);
    static QString GetCodiceLayoutMappaStd(const QString& className);

    // The folder of the dictionary, with its trailing separator; a file name
    // keeps only its folder. A different folder disconnects first.
    const QString& PathName() const { return FPathName; }
    void SetPathName(const QString& value);
    const QString& Version() const { return FVersion; }
    void SetVersion(const QString& value) { FVersion = value; }
    bool Active() const { return FActive; }
    // True connects (caching the classes), false disconnects.
    void SetActive(bool value);
    bool isDefault() const;
    void SetIsDefault(bool value);
    TQVDictionaryResolver* DictionaryResolver() const { return FDictionaryResolver; }
    // Another resolver disconnects first; a freed resolver is forgotten.
    void SetDictionaryResolver(TQVDictionaryResolver* value);

    // Every operation below raises EComponentError while no resolver is assigned.
    void Connect(bool cacheDictionaryClasses);
    // Inactive only when the resolver reports success.
    void Disconnect();
    // Fills each field of the data set from the dictionary where it knows the
    // field's attribute; returns the number of fields it knew.
    int GetFieldsProperties(TDataSet* dataSet, const QString& className, int nameType,
                            int fieldNameType);
    // Raises EComponentError when the attribute is unknown.
    TAttributeAndFieldProperties GetAttributeProperties(const QString& className,
                                                        const QString& attributeName);
    // Empties layout, then reads the stored one.
    bool GetStandardLayout(const QString& className, const QString& layoutCode,
                           TStringList& layout);
    void SaveStandardLayout(const QString& className, const QString& layoutCode,
                            const TStringList& layout, QObject* layoutObject);
    int GetHelpContext(const QString& className, const QString& propertyName);
    bool AdjustClassName(QString& className);
    void CheckPath();
    QObject* GetConnectionObject();
    void ComputeDictClasses();
    void GetDictClasses(TStringList& classList);

    // A field's presentation as a record (class, attribute and table left empty).
    static TAttributeAndFieldProperties InitAttributeAndFieldProperties(const TField* field);
    // Writes the record back to the field, each property only where it differs.
    static void UpdateFieldProperties(TField* field,
                                      const TAttributeAndFieldProperties& properties);

private:
    TQVDictionaryResolver* CheckResolver() const;
    void ResolverDestroyed();

    QString FPathName;
    QString FVersion;
    bool FActive = false;
    QPointer<TQVDictionaryResolver> FDictionaryResolver;
    QMetaObject::Connection FResolverConnection;
};
