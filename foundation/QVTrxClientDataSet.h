#pragma once

// The files of the translation repository. Each is the XML file of an
// in-memory client data set, saved as UTF-8 with one element per line and a
// statistics comment after the XML declaration:
//   TCDSTranslator     <LANG>/Forms/<form>.xml and <LANG>/Units/<module>.xml
//   TCDSTrxRepository  <LANG>/Repository/{Forms,Units,General}TrxRepository.xml
//   TCDSTrxPropList    TrxDefine.xml
// A session that changes a file holds "<file>.lck" until it saves, cancels or
// closes, so that two maintainers never edit one file at once.

#include "foundation/QVMultiLanguage.h"
#include "platform/db/DBClient.h"

#include <QMap>
#include <QString>

#include <initializer_list>
#include <optional>
#include <set>

class ETranslatorLockException : public EMultiLanguageException {
public:
    ETranslatorLockException(const QString& LockFileName, const QString& Message);
    // The message formatted with Args, and the name of the lock file in the way.
    static ETranslatorLockException CreateLckFmt(const QString& LockFileName, const QString& Msg,
                                                 std::initializer_list<TVarRec> Args);
    const QString& LockFileName() const { return FLockFileName; }
    const char* ClassName() const override { return "ETranslatorLockException"; }

private:
    QString FLockFileName;
};

// Status of an entry of a translation file; a character matching none reads as
// the value after the last.
enum TAppTrxStatus { tsDaTradurre, tsDaVerificare, tsTradotto, tsAutoTradotto, tsDaIgnorare };
constexpr int AppTrxStatusCount = 5;
using TTrxStatusSet = std::set<TAppTrxStatus>;

// Status of an entry of a shared repository.
enum TReposTrxStatus { rsDaTradurre, rsDaVerificare, rsTradotto, rsAutoTradotto };
constexpr int ReposTrxStatusCount = 4;

QChar AppTrxStatusChar(TAppTrxStatus Status);
TAppTrxStatus CharToAppTrxStatus(const QString& Text);
QChar ReposTrxStatusChar(TReposTrxStatus Status);
TReposTrxStatus CharToReposTrxStatus(const QString& Text);

// The filter of a repository.
struct TDictFilterSpec {
    bool ShowUntranslated = false;
    bool ShowAutoTranslated = false;
    QString FromValue;
    QString ToValue;
    bool operator==(const TDictFilterSpec&) const = default;
};

// ---------------------------------------------------------------------------

class TTrxClientDataSet : public TClientDataSet {
    Q_OBJECT
public:
    explicit TTrxClientDataSet(QObject* AOwner = nullptr);
    ~TTrxClientDataSet() override;

    // The user named in the lock files; no lock is taken while it is empty.
    const QString& SessionUserName() const { return FSessionUserName; }
    void SetSessionUserName(const QString& Value) { FSessionUserName = Value; }
    bool LockedFile() const { return FLockedFile; }
    // The data file's name with the extension ".lck".
    QString LockFileName() const;

    virtual void ReadStatFromText(const QString& Text);
    virtual void WriteStatIntoText(QString& Text);
    // Opens the file, or an empty data set when there is none.
    virtual void OpenCDS();
    // Writes the file when Force or when anything changed; always releases the lock.
    virtual void SaveReformatXMLUTF8(bool Force);
    virtual void ReloadData();
    void CancelUpdates() override;

protected:
    // The field definitions of a new, empty file.
    virtual void DefineFields() = 0;
    // Runs before the data set is written (entries brought up to date).
    virtual void PrepareSave() {}
    // The statistics comment's text from the first 21 lines of the file ("" when none).
    QString ReadStatText() const;
    // Inserts the statistics lines after the XML declaration.
    static void InsertStatLines(QString& Text, const QStringList& Lines);

    void DoBeforeEdit() override;
    void DoBeforeInsert() override;
    void DoBeforeDelete() override;
    void DoBeforeClose() override;
    void DoAfterClose() override;
    void InternalClose() override;

private:
    void TakeLock();
    void ReleaseLock();
    void DetachFileName();
    void AttachFileName();

    bool FClosing = false;
    QString FClosingFileName;

    QString FSessionUserName;
    bool FLockedFile = false;
};

// ---------------------------------------------------------------------------

class TCDSTrxRepository;

// The translations of one form level or one module's messages.
class TCDSTranslator : public TTrxClientDataSet {
    Q_OBJECT
public:
    explicit TCDSTranslator(QObject* AOwner = nullptr);
    TCDSTranslator(QObject* AOwner, TAppLanguage Language, const QString& FileName);
    // The same as the constructor above, as the form translator's factory calls it.
    static TCDSTranslator* CreateCDSTranslator(QObject* AOwner, TAppLanguage Language,
                                               const QString& FileName);

    TAppLanguage Language() const { return FLanguage; }

    void OpenCDS() override;
    void ReadStatFromText(const QString& Text) override;
    void WriteStatIntoText(QString& Text) override;
    // Reads the counters from the file while the data set is closed.
    void ReadStatistics();

    int StatEntries() const { return FStatEntries; }
    int StatTranslated() const { return FStatTranslated; }
    int StatAutoTranslated() const { return FStatAutoTranslated; }
    int StatToVerify() const { return FStatToVerify; }
    int StatToIgnore() const { return FStatToIgnore; }
    int TotMsgTranslated() const;
    int TotMsgUntranslated() const;
    int PercTranslated() const;

    // Positions on the entry of a component's property (exact match); false when none.
    bool FindEntry(const QString& ComponentName, const QString& PropertyName);

    void IgnoreAllUntranslated(bool SaveData);
    void UntranslateAllIgnored(bool SaveData);
    void GetStringsFromRepository(TReposType ReposType);
    void LoadStringsFromRepository(TCDSTrxRepository* TrxRepository);
    void PutStringsIntoRepository(TReposType ReposType, bool All, bool SaveData,
                                  bool NoCapitalsNames);
    void SaveStringsIntoRepository(TCDSTrxRepository* TrxRepository, bool All, bool SaveData,
                                   bool NoCapitalsNames);

    TAppTrxStatus RecordStatus() const;
    void SetRecordStatus(TAppTrxStatus Value);
    // Sets the current entry's status, storing the given original and translation.
    void SetStatusValues(TAppTrxStatus Status, const std::optional<QString>& OriginalValue,
                         const std::optional<QString>& Translation);
    const TTrxStatusSet& ActiveFilter() const { return FActiveFilter; }
    void SetActiveFilter(const TTrxStatusSet& Value);

    TField* TrxField() const { return FieldByName(QStringLiteral("Translation")); }
    TField* OrigValueField() const { return FieldByName(QStringLiteral("OriginalValue")); }
    TField* TypeField() const { return FieldByName(QStringLiteral("Type")); }
    TField* StatusField() const { return FieldByName(QStringLiteral("Status")); }
    TField* CompNameField() const { return FieldByName(QStringLiteral("ComponentName")); }
    TField* PropNameField() const { return FieldByName(QStringLiteral("PropertyName")); }
    TField* ClassNameField() const { return FieldByName(QStringLiteral("ClassName")); }
    TField* OrigStrField() const { return FieldByName(QStringLiteral("OriginalStr")); }
    TField* TrxStrField() const { return FieldByName(QStringLiteral("TranslationStr")); }
    TField* DeletedField() const { return FieldByName(QStringLiteral("Deleted")); }

    // Reads a component's named property as text, the way the property list's
    // Kind says; false when this translator does not handle the kind (or the
    // component has no such property). This class handles none: the
    // widget-aware translator knows the kinds.
    virtual bool ReadComponentProperty(QObject* Component, const QString& PropertyName, int Kind,
                                       QString& Value);
    // Writes a translation into a component's named property, by Kind.
    virtual void WriteComponentProperty(QObject* Component, const QString& PropertyName, int Kind,
                                        const QString& Value);

    // The level above this one in a form's inheritance (none for the base level).
    TCDSTranslator* FInheritedTranslator = nullptr;

protected:
    void DefineFields() override;
    void PrepareSave() override;

private:
    void HookFields();
    // Gives every entry of status from the status to, optionally saving.
    void ChangeAllStatus(TAppTrxStatus from, TAppTrxStatus to, bool SaveData);

    TAppLanguage FLanguage = mlEnglish;
    TTrxStatusSet FActiveFilter;
    bool FStatusRuleSuspended = false;
    int FStatEntries = 0;
    int FStatTranslated = 0;
    int FStatAutoTranslated = 0;
    int FStatToVerify = 0;
    int FStatToIgnore = 0;
};

// ---------------------------------------------------------------------------

// A shared repository: originals (compared ignoring case) with their translation.
class TCDSTrxRepository : public TTrxClientDataSet {
    Q_OBJECT
public:
    explicit TCDSTrxRepository(QObject* AOwner = nullptr);

    // <Path><LANG>/Repository/<Forms|Units|General>TrxRepository.xml
    void SetFileName(TReposType ReposType, TAppLanguage Language, const QString& Path);
    using TTrxClientDataSet::SetFileName;
    TAppLanguage Language() const { return FLanguage; }
    void SetLanguage(TAppLanguage Value) { FLanguage = Value; }
    const QString& RepositoryPath() const { return FRepositoryPath; }

    void OpenCDS() override;
    void ReadStatFromText(const QString& Text) override;
    void WriteStatIntoText(QString& Text) override;
    void ReadStatistics();

    int StatEntries() const { return FStatEntries; }
    int StatTranslated() const { return FStatTranslated; }
    int StatAutoTranslated() const { return FStatAutoTranslated; }
    int PercTranslated() const;
    int MsgUntranslated() const;

    // The translation of Value when the entry is translated ("*" or "@").
    bool GetTranslatedValue(const QString& Value, QString& TranslatedValue,
                            TReposTrxStatus& TranslatedStatus);
    // Stores Value as the current entry's translation, with the status.
    void SetTranslatedValue(const QString& Value, TReposTrxStatus Status);
    // Positions on the entry of an original (ignoring case); false when none.
    bool FindOriginal(const QString& Value);

    TReposTrxStatus RecordStatus() const;
    void SetRecordStatus(TReposTrxStatus Value);
    void SetStatusValues(TReposTrxStatus Status, const std::optional<QString>& OriginalValue,
                         const std::optional<QString>& Translation);

    const TDictFilterSpec& FilterSpec() const { return FFilterSpec; }
    void SetFilterSpec(const TDictFilterSpec& Value);
    void ResetFilterSpec();
    // The filter as text, for showing; the filtering itself compares values and
    // never interprets the user's text.
    const QString& FilterSpecText() const { return FFilterSpecText; }

    TField* OrigValueField() const { return FieldByName(QStringLiteral("OriginalValue")); }
    TField* TrxField() const { return FieldByName(QStringLiteral("Translation")); }
    TField* CountField() const { return FieldByName(QStringLiteral("Count")); }
    TField* StatusField() const { return FieldByName(QStringLiteral("Status")); }

protected:
    void DefineFields() override;
    void DoBeforePost() override;

private:
    void HookFields();
    void ApplyStatusRule();
    bool AcceptRecord();

    TAppLanguage FLanguage = mlEnglish;
    QString FRepositoryPath;
    TDictFilterSpec FFilterSpec;
    QString FFilterSpecText;
    bool FStatusRuleSuspended = false;
    int FStatEntries = 0;
    int FStatTranslated = 0;
    int FStatAutoTranslated = 0;
};

// ---------------------------------------------------------------------------

// "TrxDefine.xml": which property of which component class is translated, and how.
class TCDSTrxPropList : public TTrxClientDataSet {
    Q_OBJECT
public:
    explicit TCDSTrxPropList(QObject* AOwner = nullptr);

    void OpenCDS() override;

    TField* FieldClassName() const { return FieldByName(QStringLiteral("ComponentClassName")); }
    TField* FieldPropName() const { return FieldByName(QStringLiteral("PropertyName")); }
    TField* FieldTrxKind() const { return FieldByName(QStringLiteral("PropertyTrxKind")); }

    // Classes found by name, keyed by their upper-cased name (kept sorted).
    QMap<QString, const QMetaObject*>& ClassRegistry() { return FClassRegistry; }

protected:
    void DefineFields() override;

private:
    QMap<QString, const QMetaObject*> FClassRegistry;
};
