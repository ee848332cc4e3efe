#pragma once

// The translation engine's language state and the lookup of every message text.
// Each message routine hands its section (the owning module's name), its key and
// its built-in Italian and English texts to GetTranslatedMessage, which returns
// the text in the current language: Italian and English from the built-in texts,
// the other languages from the section's file in the translation repository.

#include "platform/rtl/SysUtils.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <utility>
#include <vector>

class TCDSTranslator;
class TCDSTrxPropList;
class TCDSTrxRepository;

enum TAppLanguage { mlItalian, mlEnglish, mlGerman, mlSpanish, mlFrench, mlPortuguese };
constexpr int AppLanguageCount = 6;

// The shared repositories, one per kind of translation file.
enum TReposType { rtForms, rtUnits, rtGeneral };
constexpr int ReposTypeCount = 3;

// The fixed three-letter code of a language ("ITA", "ENG", "DEU", "ESP", "FRA",
// "PTG"); it also names the language's folder in the repository.
QString AppLanguageCode(TAppLanguage language);

COURTNOTE_EXCEPTION(EMultiLanguageException, Exception)

// Keeps the open translation file of each section. The cache owns its translators.
class TMessageTranslator : public QObject {
    Q_OBJECT
public:
    explicit TMessageTranslator(QObject* AOwner = nullptr);
    ~TMessageTranslator() override;

    // Raises EMultiLanguageException when the repository path is not set.
    QString GetRepositoryPath() const;
    QString GetPathOfCurrentLanguage() const;
    QString GetFullFileName(const QString& IDFile) const;
    // Writes into Result the translation of IDMessage found in the section's file
    // of the current language; leaves Result alone when no translation is active.
    void TranslateMessage(const QString& IDFile, const QString& IDMessage,
                          const QString& OriginalMessage, const QString& DefaultTranslation,
                          QString& Result);
    // Closes and frees every cached translator; closing writes nothing.
    void EmptyCache();

    // Section names of the open translators, in the order they were opened.
    QStringList CacheList() const;
    TCDSTranslator* CachedTranslator(const QString& IDFile) const;
    TAppLanguage CurrentLanguage() const;

private:
    int IndexOfCache(const QString& IDFile) const;
    // Section name (compared ignoring case) and its translator.
    std::vector<std::pair<QString, std::unique_ptr<TCDSTranslator>>> FCacheList;
};

// Starts the engine: languages, repository folder, update mode, and the list of
// translatable properties read from the repository's "TrxDefine.xml".
void InitMultiLanguage(const QString& RepositoryPath, TAppLanguage TranslateLanguage,
                       bool UpdateMode, TAppLanguage OriginalLanguage);
// An empty code is English; any text other than the six codes raises.
TAppLanguage CodeToAppLanguage(const QString& Code);
TAppLanguage GetOriginalLanguage();
TAppLanguage GetTranslateLanguage();
void SetTranslateLanguage(TAppLanguage Language);
// Folder of the repository, always ending with "/" once set ("" when not set).
QString GetTrxRepositoryPath();
void SetRepositoryPath(const QString& Path);
bool GetUpdateMode();
// True when the current language is not the original one and a repository is set.
bool TranslationActive();
QString GetTranslatedMessage(const QString& IDFile, const QString& IDMessage,
                             const QString& ItalianText, const QString& EnglishText);

bool HasSeveralDataLanguages();
bool IsActiveDataLanguageCode(const QString& Code);
bool IsActiveDataLanguage(TAppLanguage Language);

// The engine's single message translator.
TMessageTranslator* GetMessageTranslator();
// The translatable properties; none before InitMultiLanguage.
TCDSTrxPropList* GetPropertyList();
// The shared repository of a kind and language, opened on first use and kept.
TCDSTrxRepository* GetTrxRepository(TReposType ReposType, TAppLanguage Language);

// ---------------------------------------------------------------------------
// Form translation

// Translates one form or frame (its owner): one translation file per level of
// its definition, "<repository>/<LANG>/Forms/<level name>.xml", base level
// first. Every property that "TrxDefine.xml" names for a component's class is
// looked up in the most derived level's file, then in the levels above it. In
// update mode the same walk writes the current texts into the files instead.
class TFormTranslator : public QObject {
    Q_OBJECT
public:
    struct TFormLevel {
        QString Name;
        TCDSTranslator* Translator; // owned by the form translator
    };

    // The owner is the form or frame being translated.
    explicit TFormTranslator(QObject* AOwner);
    ~TFormTranslator() override;

    // Registers one level of the owner's definition and returns its index, or
    // -1 while no translation is active (original language, or no repository).
    // "fmPlayer_1" is the level "fmPlayer". No file is opened yet.
    int AddForm(QObject* Form, const QString& FormName);
    // Translates the owner from its files; nothing unless a translation is active.
    // A file that cannot be read raises, naming the file.
    void DoFormTranslation();
    // Update mode: rewrites the files of the levels from InheritedLevel to the last.
    void UpdateFiles(int InheritedLevel);
    // True, with the index of the last level whose file has an entry for the
    // component's name ("Self" for the owner).
    bool GotoComponent(QObject* ActiveComponent, int& FormIndex);

    const std::vector<TFormLevel>& GetFormList() const { return FFormList; }
    TAppLanguage TranslateLang() const;

protected:
    // A new translator of a level's file for the language, owned by this object;
    // the file is not opened.
    virtual TCDSTranslator* CreateTranslator(const QString& FileName, TAppLanguage Language) = 0;

private:
    struct TEntry;
    // Links every level to the one above it and opens the files up to Level.
    void PrepareLevels(int Level);
    std::vector<TEntry> PropertyEntries() const;
    // The owner ("Self") and the components it holds, in order; a frame placed
    // on the form is visited but translates its own components.
    std::vector<std::pair<QObject*, QString>> Components() const;
    void Walk(TCDSTranslator* Translator, bool Update);
    void TranslateProperty(TCDSTranslator* Translator, QObject* Component,
                           const QString& ComponentName, const TEntry& Entry);
    void UpdateProperty(TCDSTranslator* Translator, QObject* Component,
                        const QString& ComponentName, const TEntry& Entry, const QString& Value);
    int IndexOfForm(const QString& Name) const;

    std::vector<TFormLevel> FFormList;
};

// Name without a trailing "_" and integer ("fmPlayer_3" -> "fmPlayer"); any
// other name unchanged.
QString RemoveNumericSuffix(const QString& Name);
// Position (from 1) of the last occurrence of SubText in Text, 0 when absent.
int ReversePos(const QString& SubText, const QString& Text);
// The class a property list entry names: from the list's registry, else from
// the classes registered with the platform (and then remembered); "TComponent",
// the root of every component, is QObject. nullptr when unknown.
const QMetaObject* FindTrxClass(TCDSTrxPropList* List, const QString& ClassName);
// True when the class or one of its ancestors is the designed class; classes
// are compared by their design name (the class name without namespace).
bool InheritsTrxClass(const QMetaObject* MetaObject, const QMetaObject* TrxClass);
