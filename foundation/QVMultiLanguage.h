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
