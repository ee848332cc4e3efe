#pragma once

// The base of every persistent class of the model: an upper-case Id, a
// required Description and an UpdateTimeStamp; validation into an error list;
// whole object trees saved to and loaded from XML or binary files; the answers
// the exposer data sets ask of a class; query parameters and date macros;
// caption templates; copying of object trees and bookkeeping of detail objects.

#include "model/QVInstantAttributes.h"
#include "model/persistence/InstantPersistence.h"
#include "platform/db/DB.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/Variants.h"

#include <memory>
#include <vector>

class TQVInstantObject;

// A failed lookup by class name or by Id.
class EQVLookupException : public EInstantError {
public:
    using EInstantError::EInstantError;
    const char* ClassName() const override { return "EQVLookupException"; }
};

// A string list that frees the object of each entry when it is destroyed.
class TQVGroupedClassList : public TStringList {
public:
    TQVGroupedClassList() = default;
    ~TQVGroupedClassList() override;
};

// A query parameter: what the macros and AssignParamValue fill.
struct TQVParam {
    QString Name;
    TFieldType DataType = ftUnknown;
    Variant Value;
    void Clear() { Value = Variant::Null(); }
};
using TQVParams = std::vector<TQVParam>;

class TQVInstantObject : public TInstantObject {
public:
    TQVInstantObject();
    ~TQVInstantObject() override;

    // Published properties.
    void SetId(const QString& value) override; // upper-cased, ASCII only
    TDateTime GetUpdateTimeStamp() const;
    void SetUpdateTimeStamp(TDateTime value);
    QString Description() const { return GetDescription(); }

    // Framework operations.
    void Assign(const TInstantObject& source) override;
    QString GetCaption() const override;
    void BeforeCreateAttributes() override;
    void AfterCreateAttributes() override;
    void AfterCreate() override;
    void AfterRefresh() override;
    void AfterRetrieve() override;
    void AfterStore() override;
    void BeforeDispose() override;
    void BeforeStore() override;
    void BeforeContentChange(TInstantContainer* container, TInstantContentChangeType changeType,
                             TInstantObject* object, int index) override;
    void AfterContentChange(TInstantContainer* container, TInstantContentChangeType changeType,
                            TInstantObject* object, int index) override;
    virtual void GetDetailsStatementValues(QString& orderByClause) const;

    // New operations.
    virtual void UpdateAttributes() {}
    virtual QString GetDescription() const;
    virtual void SetDescription(const QString& value);
    virtual void CheckValues(TStringList& errorList);
    virtual void GetReferenceToMaster(int index, TQVInstantReference*& masterReference,
                                      QString& masterContainerName) const;
    virtual int GetCountDetails(TQVInstantReferences* references,
                                const QString& masterAttribName) const;
    virtual void RememberDetailsToDispose(TQVInstantReferences* container);
    virtual void DisposeRememberedDetails();
    virtual void StoreRememberedDetails();
    virtual void CanCloneAttribute(const TInstantAttribute* attribute, bool& canClone) const;
    virtual bool GetHiddenFilterParam(const QString& paramName) const;
    virtual QString GetDetailDescription() const;
    virtual void AssignParamValue(TQVParam& param) const;
    virtual int GetIdSize() const { return 32; }
    virtual int GetDescriptionSize() const { return 200; }
    virtual void GetAttributeCaption(const QString& attributeName, QString& caption) const;
    virtual void GetAttributeEditCaption(const QString& attributeName, QString& caption) const;
    virtual void GetAttributeColumnTitle(const QString& attributeName, QString& title) const;
    virtual void GetXMLTransferTexts(QString& importTitle, QString& importFilter,
                                     QString& exportTitle, QString& exportFilter,
                                     QString& defaultExt) const;
    virtual void GetHiddenFilterParams(TQVParams& params, QString& hiddenNames) const;
    virtual void GetLookupValues(const QString& attributeName, TStringList& values) const;
    virtual void GetLookupDescriptions(const QString& attributeName,
                                       TStringList& descriptions) const;
    virtual void GetAttributeDialogFilter(const QString& attributeName, QString& filter) const;
    virtual int GetMasterContainerCount() const { return 0; }
    virtual void GetRefreshLayoutFields(QString& fields) const;
    virtual bool ShowTranslationAttributes(bool show);
    virtual bool AutoTranslateAttributes();
    virtual bool GetIdEditable() const { return !IsPersistent(); }
    virtual void GetMasterContainer(int index, TQVInstantReferences*& references,
                                    QString& masterAttribName) const;
    virtual TInstantAttribute* FindQVAttribute(const QString& name) const;
    // Raises EInstantError with every message of CheckValues, one per line.
    virtual void Validate();
    virtual void SaveToXMLFile(const QString& fileName, bool utf8);
    virtual void LoadFromXMLFile(const QString& fileName);
    virtual void SaveToFile(const QString& fileName);
    virtual void LoadFromFile(const QString& fileName);
    virtual void SaveToBinaryFile(const QString& fileName);
    virtual void LoadFromBinaryFile(const QString& fileName);
    // The bytes of a file as LoadFromFile (XML) or LoadFromBinaryFile (binary)
    // would read them: the file operations hand their bytes here, so a class's
    // after-load step runs for bytes from memory as for a file.
    virtual void LoadFromBytes(const QByteArray& bytes,
                               TInstantStreamFormat format = TInstantStreamFormat::sfXML);
    virtual void AddDetailToDispose(TInstantObject* item);
    virtual void AddDetailToStore(TInstantObject* item);
    virtual void ReferencesChanged(TInstantContainer* container,
                                   TInstantContentChangeType changeType, TInstantObject* object,
                                   int index);
    virtual TQVInstantObject* DuplicateAndStore(TInstantObject* masterReference,
                                                const QString& masterAttribName);
    // A copy with one reference held by the caller.
    virtual TQVInstantObject* Duplicate(TInstantObject* masterReference,
                                        const QString& masterAttribName);
    virtual void DuplicateReferences(TQVInstantObject* source);
    virtual void DuplicateContainer(TQVInstantReferences* source, TQVInstantReferences* target);

    // Other public operations.
    TStringList* GetErrorList();
    void ClearDetailsToDispose();
    void ClearDetailsToStore();
    bool GetWasPersistent() const { return FWasPersistent; }
    // Replaces each "{path}" by the value of that attribute; "" when any "{" is left.
    void GetExpandedCaption(QString& templ) const;

    // Object trees to and from bytes, as the files hold them, with no step of
    // the class's own before or after. A load reads into a fresh object and
    // takes its content over only when the whole read succeeded: a failed load
    // leaves this object as it was, and attributes the bytes do not mention
    // take their model defaults.
    QByteArray SaveToXMLBytes(bool utf8) const;
    QByteArray SaveToBinaryBytes() const;
    void LoadFromXMLBytes(const QByteArray& bytes);
    void LoadFromBinaryBytes(const QByteArray& bytes);

protected:
    void Finalize() override;
    TQVInstantString* DescriptionAttribute() const { return F_Description; }
    TQVInstantDateTime* UpdateTimeStampAttribute() const { return F_UpdateTimeStamp; }
    // Takes over every attribute value of source (its parts and part items
    // are moved, not copied); source is left empty.
    void TakeOverContent(TInstantObject& source);
    // When the master is about to go: points its loaded details' master
    // references at nothing, so that the cycle does not keep it alive.
    void ReleaseDetails();

private:
    TQVInstantString* F_Description = nullptr;
    TQVInstantDateTime* F_UpdateTimeStamp = nullptr;
    bool FWasPersistent = false;
    std::unique_ptr<TStringList> FErrorList;
    std::unique_ptr<std::vector<TInstantObject*>> FDetailsToDispose;
    std::unique_ptr<std::vector<TInstantObject*>> FDetailsToStore;
    bool FShowInProgress = false;
    bool ReleasingDetails = false;

    void LoadFromStreamBytes(const QByteArray& bytes, TInstantStreamFormat format);
    // "Error storing object ..." with the failed write's own message on a second line.
    EWriteError StoringError(const EWriteError& cause) const;
    void ExpandCaption(QString& templ, const QString& prefix, const TInstantContainer* container,
                       int itemNo) const;
    bool WalkParentAttributes(const std::function<bool(TInstantAttribute*)>& visit);
};

// Model entry of TQVInstantObject: Description and UpdateTimeStamp. Registered
// when the module starts; the model's classes name it as their parent.
const TInstantClassMetadata* QVInstantObjectClass();

// Fills a parameter from the date and boolean macros ("Oggi", "Today", ...).
void AssignMacroParamValue(TQVParam& param);

// The name of a registered persistent class for Name ("CNGame" -> "TCNGame"), or "".
QString ResolveInstantClassName(const QString& name);
// Raises EQVLookupException when no persistent class is registered under the name.
const TInstantClassMetadata* GetInstantClassByName(const QString& className);
QString ReformatIdForClass(const QString& id, const QString& className);
// Sets the object property PropertyName of Target to the object of that class and Id.
void AssignObjectById(TInstantObject& target, const QString& id, const QString& propertyName,
                      TInstantConnector* connector, const QString& className);
