/*
 * Exercises the global translation engine: language codes, the repository path, the rule by which
 * GetTranslatedMessage picks a text, the cache of opened section files and what empties it, and
 * update mode. The lookup rule weighs the built-in Italian and English texts against the section's
 * file. Update mode adds and marks entries and reports files it cannot read. Every test starts the
 * engine with InitMultiLanguage, taking repository, current language, update mode and original
 * language. The fixture's TearDown calls ResetEngine so no state reaches the next test. Section
 * files are written into a temporary repository before the engine is started or asked.
 */
#include "foundation/QVMultiLanguage.h"
#include "foundation/QVTrxClientDataSet.h"
#include "foundation/translation/TrxTestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

using namespace trxtest;

namespace {

// Every lookup here uses this section, so its file is TrxTestUnit.xml in the Units folder of the
// language.
const QString Section = QStringLiteral("TrxTestUnit");

class MultiLanguage : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(FDir.isValid());
        // The trailing separator matches what SetRepositoryPath keeps, so file names can be built
        // by concatenation.
        FRepository = FDir.path() + QLatin1Char('/');
    }
    void TearDown() override { ResetEngine(); }

    QString Repo() const { return FRepository; }

    QTemporaryDir FDir;
    QString FRepository;
};

} // namespace

TEST_F(MultiLanguage, LanguageCodes) {
    const struct {
        const char* Code;
        TAppLanguage Language;
    } cases[] = {{"", mlEnglish},    {"ITA", mlItalian}, {"ENG", mlEnglish},   {"DEU", mlGerman},
                 {"ESP", mlSpanish}, {"FRA", mlFrench},  {"PTG", mlPortuguese}};
    for (const auto& c : cases) {
        EXPECT_EQ(CodeToAppLanguage(QString::fromLatin1(c.Code)), c.Language) << c.Code;
        // The empty code is skipped here, since English maps back to ENG and not to the empty
        // string.
        if (*c.Code) {
            EXPECT_EQ(AppLanguageCode(c.Language), QString::fromLatin1(c.Code));
        }
    }
    // Codes must match exactly: lower or mixed case, two letters, a trailing space and an unknown
    // code all raise, with the code put into the message.
    for (const char* bad : {"eng", "Deu", "EN", "ENG ", "XYZ"}) {
        try {
            CodeToAppLanguage(QString::fromLatin1(bad));
            ADD_FAILURE() << bad << " was accepted";
        } catch (const EMultiLanguageException& e) {
            EXPECT_EQ(e.Message(),
                      QStringLiteral("Translator Error! Language corresponding to %1 not allowed.")
                          .arg(QString::fromLatin1(bad)));
        }
    }
}

TEST_F(MultiLanguage, RepositoryPathGetsOneFinalSeparator) {
    // A separator is added only when it is missing, so a path already ending in one is kept as it
    // is.
    SetRepositoryPath(QStringLiteral("/opt/cn/TrxRepository"));
    EXPECT_EQ(GetTrxRepositoryPath(), QStringLiteral("/opt/cn/TrxRepository/"));
    SetRepositoryPath(QStringLiteral("/opt/cn/Other/"));
    EXPECT_EQ(GetTrxRepositoryPath(), QStringLiteral("/opt/cn/Other/"));

    SetTranslateLanguage(mlGerman);
    TMessageTranslator* translator = GetMessageTranslator();
    // The language path is the repository plus the code with no final separator; unit files sit in
    // its Units folder as section name plus xml.
    EXPECT_EQ(translator->GetPathOfCurrentLanguage(), QStringLiteral("/opt/cn/Other/DEU"));
    EXPECT_EQ(translator->GetFullFileName(QStringLiteral("CNConsts")),
              QStringLiteral("/opt/cn/Other/DEU/Units/CNConsts.xml"));

    // Clearing the path switches translation off, and asking the translator for the path then
    // raises instead of returning empty.
    SetRepositoryPath(QString());
    EXPECT_EQ(GetTrxRepositoryPath(), QString());
    EXPECT_FALSE(TranslationActive());
    try {
        translator->GetRepositoryPath();
        ADD_FAILURE() << "no error without a repository";
    } catch (const EMultiLanguageException& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Translation Error! RepositoryPath not set!"));
    }
}

TEST_F(MultiLanguage, StateAfterStartAndDataLanguages) {
    InitMultiLanguage(Repo(), mlGerman, false, mlEnglish);
    EXPECT_EQ(GetTranslateLanguage(), mlGerman);
    EXPECT_EQ(GetOriginalLanguage(), mlEnglish);
    EXPECT_FALSE(GetUpdateMode());
    EXPECT_TRUE(TranslationActive());
    ASSERT_NE(GetPropertyList(), nullptr);
    EXPECT_TRUE(GetPropertyList()->Active()); // a missing TrxDefine.xml is an empty list
    EXPECT_EQ(GetPropertyList()->RecordCount(), 0);

    // Translating into the original language is no translation, so the flag drops.
    SetTranslateLanguage(mlEnglish);
    EXPECT_FALSE(TranslationActive());

    // Only English counts as a data language here, an empty code matches none, and with one
    // language there are not several.
    EXPECT_TRUE(IsActiveDataLanguage(mlEnglish));
    EXPECT_FALSE(IsActiveDataLanguage(mlItalian));
    EXPECT_TRUE(IsActiveDataLanguageCode(QStringLiteral("ENG")));
    EXPECT_FALSE(IsActiveDataLanguageCode(QString()));
    EXPECT_FALSE(HasSeveralDataLanguages());
}

// The whole lookup rule: current and original language, built-in texts,
// repository set or not, and the section's file with the entry present,
// present with an empty translation, or missing.
TEST_F(MultiLanguage, LookupRule) {
    // How the section file is prepared for a case: absent, holding KEY, holding KEY with an empty
    // translation and status !, holding only another key, or cut off mid-tag.
    enum TFile { fNone, fEntry, fEmptyEntry, fOtherEntry, fBroken };
    struct TCase {
        TAppLanguage Current;
        TAppLanguage Original;
        const char* Italian;
        const char* English;
        bool Repository;
        TFile File;
        const char* Expected;
    };
    // Worked cases: case 1 gives Testo because English is current, its built-in text is empty and
    // a repository is set, while case 2, the same without a repository, gives empty. Case 12 shows
    // a truncated file outside update mode falls back to English without raising. Case 15, French,
    // finds no file, since only German and Italian ones are written.
    const TCase cases[] = {
        // English: the built-in English text; the Italian one only when it is empty.
        {mlEnglish, mlEnglish, "Testo", "Text", true, fEntry, "Text"},
        {mlEnglish, mlEnglish, "Testo", "", true, fEntry, "Testo"},
        {mlEnglish, mlEnglish, "Testo", "", false, fEntry, ""},
        // Italian: the built-in Italian text; the Italian file only when it is empty.
        {mlItalian, mlEnglish, "Testo", "Text", true, fEntry, "Testo"},
        {mlItalian, mlEnglish, "", "Text", true, fEntry, "Testo dal file"},
        {mlItalian, mlEnglish, "", "Text", true, fOtherEntry, "Text"},
        {mlItalian, mlEnglish, "", "Text", true, fNone, "Text"},
        {mlItalian, mlEnglish, "", "Text", false, fEntry, ""},
        // Other languages: the file's translation, else the English text.
        {mlGerman, mlEnglish, "Testo", "Text", true, fEntry, "Text auf Deutsch"},
        {mlGerman, mlEnglish, "Testo", "Text", true, fEmptyEntry, "Text"},
        {mlGerman, mlEnglish, "Testo", "Text", true, fOtherEntry, "Text"},
        {mlGerman, mlEnglish, "Testo", "Text", true, fNone, "Text"},
        {mlGerman, mlEnglish, "Testo", "Text", true, fBroken, "Text"},
        {mlGerman, mlEnglish, "Testo", "Text", false, fEntry, "Text"},
        {mlGerman, mlEnglish, "Testo", "", true, fEntry, ""},
        {mlFrench, mlEnglish, "Testo", "Text", true, fEntry, "Text"},
        // Original Italian: the file is asked with the Italian text, which is the fallback.
        {mlGerman, mlItalian, "Testo", "Text", true, fEntry, "Text auf Deutsch"},
        {mlGerman, mlItalian, "Testo", "Text", true, fNone, "Testo"},
        // An original language that is neither built-in language gives nothing.
        {mlGerman, mlFrench, "Testo", "Text", true, fEntry, ""},
    };
    // The cases have no names, so a failure reports their position.
    int index = 0;
    for (const TCase& c : cases) {
        // A fresh directory per case keeps one case's files from serving the next.
        QTemporaryDir dir;
        const QString repo = dir.path() + QLatin1Char('/');
        for (TAppLanguage language : {mlGerman, mlItalian}) {
            // The stored translations end in spaces, a tab or CR LF but the expected results do
            // not, so the lookup trims trailing whitespace: Text auf Deutsch followed by two
            // spaces, a tab and CR LF comes back as Text auf Deutsch.
            const QString fileLanguage = language == mlGerman
                                             ? QStringLiteral("Text auf Deutsch  \t\r\n")
                                             : QStringLiteral("Testo dal file ");
            switch (c.File) {
            case fNone:
                break;
            case fEntry:
                WriteUnitFile(repo, language, Section,
                              {{QStringLiteral("KEY"), QStringLiteral("Text"), fileLanguage,
                                QStringLiteral("*")}});
                break;
            case fEmptyEntry:
                WriteUnitFile(repo, language, Section,
                              {{QStringLiteral("KEY"), QStringLiteral("Text"), QString(),
                                QStringLiteral("!")}});
                break;
            case fOtherEntry:
                WriteUnitFile(repo, language, Section,
                              {{QStringLiteral("OTHER_KEY"), QStringLiteral("Other"),
                                QStringLiteral("Anderer"), QStringLiteral("*")}});
                break;
            case fBroken:
                // The cut-off packet is written as raw bytes, since the helper only writes valid
                // files.
                WriteFileBytes(UnitFileName(repo, language, Section),
                               QByteArrayLiteral("<?xml version=\"1.0\"?><DATAPACKET><ROWDA"));
                break;
            }
        }
        // Without the repository flag the engine starts with an empty path, and the outcome rests
        // on the built-in texts alone.
        InitMultiLanguage(c.Repository ? repo : QString(), c.Current, false, c.Original);
        EXPECT_EQ(GetTranslatedMessage(Section, QStringLiteral("KEY"), QString::fromUtf8(c.Italian),
                                       QString::fromUtf8(c.English)),
                  QString::fromUtf8(c.Expected))
            << "case " << index;
        ++index;
        // The fixture's TearDown runs only once, after all cases, so the engine is reset here to
        // start each case clean.
        ResetEngine();
    }
}

TEST_F(MultiLanguage, EnglishOpensNoFile) {
    // An English file with a different text exists, yet English answers with its built-in text.
    WriteUnitFile(Repo(), mlEnglish, Section,
                  {{QStringLiteral("KEY"), QStringLiteral("Text"), QStringLiteral("Other"),
                    QStringLiteral("*")}});
    InitMultiLanguage(Repo(), mlEnglish, false, mlEnglish);
    EXPECT_EQ(GetTranslatedMessage(Section, QStringLiteral("KEY"), QStringLiteral("Testo"),
                                   QStringLiteral("Text")),
              QStringLiteral("Text"));
    // The empty cache shows that no section file was opened.
    EXPECT_TRUE(GetMessageTranslator()->CacheList().isEmpty());
}

TEST_F(MultiLanguage, CacheFollowsLanguageAndPath) {
    const auto lookUp = [] {
        return GetTranslatedMessage(Section, QStringLiteral("KEY"), QStringLiteral("Testo"),
                                    QStringLiteral("Text"));
    };
    // Writes a German entry for KEY into the section file of the given repository.
    const auto write = [](const QString& repo, const QString& text) {
        WriteUnitFile(repo, mlGerman, Section,
                      {{QStringLiteral("KEY"), QStringLiteral("Text"), text, QStringLiteral("*")}});
    };
    QTemporaryDir otherDir;
    const QString other = otherDir.path() + QLatin1Char('/');
    write(Repo(), QStringLiteral("Erster"));
    write(other, QStringLiteral("Anderes Verzeichnis"));

    InitMultiLanguage(Repo(), mlGerman, false, mlEnglish);
    EXPECT_EQ(lookUp(), QStringLiteral("Erster"));
    // The first lookup opens the section file and keeps it in the cache under the section name.
    EXPECT_EQ(GetMessageTranslator()->CacheList(), QStringList{Section});

    // The open file is kept: a change on disk shows only after the cache is emptied.
    write(Repo(), QStringLiteral("Zweiter"));
    EXPECT_EQ(lookUp(), QStringLiteral("Erster"));
    // Setting the same language or the same path again keeps the cache, so the old text is still
    // served.
    SetTranslateLanguage(mlGerman);
    SetRepositoryPath(Repo());
    EXPECT_EQ(lookUp(), QStringLiteral("Erster"));

    // A different language empties the cache; returning to German reopens the file and sees the
    // new text.
    SetTranslateLanguage(mlSpanish);
    EXPECT_TRUE(GetMessageTranslator()->CacheList().isEmpty());
    SetTranslateLanguage(mlGerman);
    EXPECT_EQ(lookUp(), QStringLiteral("Zweiter"));

    // A different path empties the cache too, and the next lookup reads the other repository.
    SetRepositoryPath(other);
    EXPECT_TRUE(GetMessageTranslator()->CacheList().isEmpty());
    EXPECT_EQ(lookUp(), QStringLiteral("Anderes Verzeichnis"));
}

TEST_F(MultiLanguage, SectionWithoutFileIsAskedAgain) {
    InitMultiLanguage(Repo(), mlGerman, false, mlEnglish);
    EXPECT_EQ(GetTranslatedMessage(Section, QStringLiteral("KEY"), QStringLiteral("Testo"),
                                   QStringLiteral("Text")),
              QStringLiteral("Text"));
    // A section whose file is missing is not cached, so the next lookup looks on disk again and
    // finds the file written after it.
    EXPECT_TRUE(GetMessageTranslator()->CacheList().isEmpty());
    WriteUnitFile(Repo(), mlGerman, Section,
                  {{QStringLiteral("KEY"), QStringLiteral("Text"), QStringLiteral("Jetzt da"),
                    QStringLiteral("*")}});
    EXPECT_EQ(GetTranslatedMessage(Section, QStringLiteral("KEY"), QStringLiteral("Testo"),
                                   QStringLiteral("Text")),
              QStringLiteral("Jetzt da"));
}

// Update mode: the lookup maintains the file, and a file it cannot read is reported.
TEST_F(MultiLanguage, UpdateModeMaintainsTheSectionFile) {
    WriteUnitFile(Repo(), mlGerman, Section,
                  {{QStringLiteral("CHANGED"), QStringLiteral("Old text"),
                    QStringLiteral("Alter Text"), QStringLiteral("*")}});
    // Update mode on: a missing key is added to the file and a changed original text is marked.
    InitMultiLanguage(Repo(), mlGerman, true, mlEnglish);
    EXPECT_EQ(GetTranslatedMessage(Section, QStringLiteral("NEW"), QStringLiteral("Nuovo"),
                                   QStringLiteral("New")),
              QStringLiteral("New"));
    EXPECT_EQ(GetTranslatedMessage(Section, QStringLiteral("CHANGED"), QStringLiteral("Testo"),
                                   QStringLiteral("New text")),
              QStringLiteral("Alter Text"));
    // CachedTranslator gives the section's open data set; FindEntry moves it onto the Message
    // record for the key, which the field readers then show.
    TCDSTranslator* translator = GetMessageTranslator()->CachedTranslator(Section);
    ASSERT_NE(translator, nullptr);
    ASSERT_TRUE(translator->FindEntry(QStringLiteral("Message"), QStringLiteral("NEW")));
    EXPECT_EQ(translator->OrigValueField()->AsString(), QStringLiteral("New"));
    EXPECT_EQ(translator->TrxField()->AsString(), QString());
    // A new key gets its English text as original, an empty translation, status ! and type M, and
    // the lookup answered with the English text.
    EXPECT_EQ(translator->StatusField()->AsString(), QStringLiteral("!"));
    EXPECT_EQ(translator->TypeField()->AsString(), QStringLiteral("M"));
    ASSERT_TRUE(translator->FindEntry(QStringLiteral("Message"), QStringLiteral("CHANGED")));
    // For a key whose original text changed, the original is replaced and the status set to ?,
    // while the old translation is still returned.
    EXPECT_EQ(translator->OrigValueField()->AsString(), QStringLiteral("New text"));
    EXPECT_EQ(translator->StatusField()->AsString(), QStringLiteral("?"));
    // The file is saved here so that the next session can read the changes.
    translator->SaveReformatXMLUTF8(false);

    // A new session reads what the first one wrote.
    InitMultiLanguage(Repo(), mlSpanish, false, mlEnglish);
    SetTranslateLanguage(mlGerman);
    EXPECT_EQ(GetTranslatedMessage(Section, QStringLiteral("CHANGED"), QStringLiteral("Testo"),
                                   QStringLiteral("New text")),
              QStringLiteral("Alter Text"));

    // A missing folder is created in update mode.
    InitMultiLanguage(Repo(), mlFrench, true, mlEnglish);
    // Update mode in French with no FRA folder: the lookup creates its Units folder.
    GetTranslatedMessage(Section, QStringLiteral("KEY"), QString(), QStringLiteral("Text"));
    EXPECT_TRUE(QDir(Repo() + QStringLiteral("FRA/Units")).exists());
}

TEST_F(MultiLanguage, ItalianInUpdateModeStoresTheBuiltInText) {
    InitMultiLanguage(Repo(), mlItalian, true, mlEnglish);
    // In update mode Italian consults the file: the first lookup adds the entry and answers with
    // the English text, and the second returns the built-in Italian text stored as the
    // translation.
    EXPECT_EQ(GetTranslatedMessage(Section, QStringLiteral("KEY"), QStringLiteral("Testo"),
                                   QStringLiteral("Text")),
              QStringLiteral("Text")); // a new entry answers nothing: the English text
    EXPECT_EQ(GetTranslatedMessage(Section, QStringLiteral("KEY"), QStringLiteral("Testo"),
                                   QStringLiteral("Text")),
              QStringLiteral("Testo"));
    TCDSTranslator* translator = GetMessageTranslator()->CachedTranslator(Section);
    ASSERT_NE(translator, nullptr);
    ASSERT_TRUE(translator->FindEntry(QStringLiteral("Message"), QStringLiteral("KEY")));
    EXPECT_EQ(translator->TrxField()->AsString(), QStringLiteral("Testo"));
    // The Italian built-in text is stored with status @.
    EXPECT_EQ(translator->StatusField()->AsString(), QStringLiteral("@"));
}

// Outside update mode a broken file falls back silently, as the lookup rule shows; in update mode
// the lookup raises with the path, and nothing enters the cache.
TEST_F(MultiLanguage, DamagedFileIsNamedInUpdateMode) {
    const QString fileName = UnitFileName(Repo(), mlGerman, Section);
    WriteFileBytes(fileName, QByteArrayLiteral("not a data packet"));
    InitMultiLanguage(Repo(), mlGerman, true, mlEnglish);
    try {
        GetTranslatedMessage(Section, QStringLiteral("KEY"), QStringLiteral("Testo"),
                             QStringLiteral("Text"));
        ADD_FAILURE() << "a damaged file was read";
    } catch (const Exception& e) {
        EXPECT_TRUE(e.Message().contains(fileName)) << e.Message().toStdString();
    }
    EXPECT_TRUE(GetMessageTranslator()->CacheList().isEmpty());
}
