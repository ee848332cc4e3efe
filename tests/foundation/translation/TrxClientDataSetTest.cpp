/*
 * Exercises the translation data sets against files in a scratch repository folder. TCDSTranslator
 * edits one language's message or form file, and TCDSTrxRepository keeps original-to-translation
 * pairs shared between files. Each test starts from InitMultiLanguage, whose update-mode flag
 * decides whether edits are written at all. It then opens a data set with OpenCDS, moves by
 * FindEntry or Append, edits and posts, and finally saves or closes. Saving writes a statistics
 * comment under the XML declaration, which ReadStatistics later reads without opening the data;
 * locks, look-ups, filters and error recovery in bulk operations are checked through the same
 * flow.
 */
#include "foundation/QVMultiLanguage.h"
#include "foundation/QVTrxClientDataSet.h"
#include "foundation/translation/TrxTestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <functional>

using namespace trxtest;

namespace {

// Fixture giving each test an empty temporary folder as repository; FFile is the German unit file
// named Sample inside it, which WriteSample fills and the tests reopen.
class TrxFiles : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(FDir.isValid());
        // The trailing slash is needed because UnitFileName and the lock and repository paths
        // below append sub-paths to FRepository directly.
        FRepository = FDir.path() + QLatin1Char('/');
        FFile = UnitFileName(FRepository, mlGerman, QStringLiteral("Sample"));
    }
    // InitMultiLanguage sets global engine state, so each test hands it back as English without a
    // repository, whatever it set itself.
    void TearDown() override { ResetEngine(); }

    // Five message entries with five different status characters; C_DONE holds the mixed line
    // breaks "\r\n" and "\n\r" and D_AUTO holds markup characters and both quote kinds, so a save
    // must encode them for the text to come back unchanged.
    void WriteSample() {
        WriteUnitFile(FRepository, mlGerman, QStringLiteral("Sample"),
                      {{QStringLiteral("A_TO_TRANSLATE"), QStringLiteral("One"), QString(),
                        QStringLiteral("!")},
                       {QStringLiteral("B_TO_VERIFY"), QStringLiteral("Two"),
                        QStringLiteral("Zwei"), QStringLiteral("?")},
                       {QStringLiteral("C_DONE"), QStringLiteral("Three\r\nlines\n\rhere"),
                        QStringLiteral("Drei\r\nZeilen\n\rhier"), QStringLiteral("*")},
                       {QStringLiteral("D_AUTO"), QStringLiteral("Four <&> \"quoted\" 'x'"),
                        QStringLiteral("Vier <&> \"zitiert\" 'x'"), QStringLiteral("@")},
                       {QStringLiteral("E_IGNORED"), QStringLiteral("FIVE"), QString(),
                        QStringLiteral("0")}});
    }

    QTemporaryDir FDir;
    QString FRepository;
    QString FFile;
};

// Splits a saved file at CR LF; the final CR LF leaves an empty last piece, which is dropped, so a
// file of n lines gives n items.
QStringList FileLines(const QString& fileName) {
    const QString text = QString::fromUtf8(ReadFileBytes(fileName));
    QStringList lines = text.split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace

// A file whose data did not change must keep its exact bytes, both in and out of update mode, even
// after a look-up moved the cursor.
TEST_F(TrxFiles, SaveWithoutChangesLeavesTheFileAsItWas) {
    WriteSample();
    const QByteArray before = ReadFileBytes(FFile);
    ASSERT_FALSE(before.isEmpty());
    for (bool updateMode : {false, true}) {
        InitMultiLanguage(FRepository, mlGerman, updateMode, mlEnglish);
        TCDSTranslator translator(nullptr, mlGerman, FFile);
        translator.OpenCDS();
        ASSERT_TRUE(translator.FindEntry(QStringLiteral("Message"), QStringLiteral("C_DONE")));
        translator.SaveReformatXMLUTF8(false);
        translator.Close();
        EXPECT_EQ(ReadFileBytes(FFile), before) << "update mode " << updateMode;
    }
    // Outside update mode even an edit is not logged, so nothing is written.
    InitMultiLanguage(FRepository, mlGerman, false, mlEnglish);
    TCDSTranslator translator(nullptr, mlGerman, FFile);
    translator.OpenCDS();
    ASSERT_TRUE(translator.FindEntry(QStringLiteral("Message"), QStringLiteral("A_TO_TRANSLATE")));
    // The status and translation change in memory, yet with update mode off the save finds nothing
    // to write and the bytes stay as they were.
    translator.SetStatusValues(tsTradotto, std::nullopt, QStringLiteral("Eins"));
    translator.SaveReformatXMLUTF8(false);
    translator.Close();
    EXPECT_EQ(ReadFileBytes(FFile), before);
}

TEST_F(TrxFiles, SavedLayoutDeclarationStatisticsAndOneElementPerLine) {
    WriteSample();
    InitMultiLanguage(FRepository, mlGerman, true, mlEnglish);
    {
        TCDSTranslator translator(nullptr, mlGerman, FFile);
        translator.OpenCDS();
        ASSERT_TRUE(
            translator.FindEntry(QStringLiteral("Message"), QStringLiteral("A_TO_TRANSLATE")));
        // Edit, set, Post in update mode: posting a non-empty translation turns the entry's status
        // to '*' and copies the text into the TrxStr field.
        translator.Edit();
        translator.TrxField()->SetAsStringValue(QStringLiteral("Eins"));
        translator.Post();
        EXPECT_EQ(translator.StatusField()->AsString(), QStringLiteral("*"));
        EXPECT_EQ(translator.TrxStrField()->AsString(), QStringLiteral("Eins"));
        // Statistics after this save: five entries, '*' for A (just translated) and C, '@' for D,
        // '?' for B and '0' for E; no entry keeps '!', so no line for it is expected.
        translator.SaveReformatXMLUTF8(false);
    }
    const QByteArray bytes = ReadFileBytes(FFile);
    EXPECT_FALSE(bytes.startsWith("\xef\xbb\xbf"));
    // Every LF must follow a CR; since C_DONE's text holds "\n\r", this holds only if line breaks
    // inside texts are encoded rather than written raw.
    EXPECT_EQ(bytes.count('\n'), bytes.count("\r\n")); // CR LF line ends only
    const QStringList lines = FileLines(FFile);
    ASSERT_GT(lines.size(), 8);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("<?xml "))) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral("?>")));
    EXPECT_EQ(lines.mid(1, 6), (QStringList{QStringLiteral("<!--stat:#=5"), QStringLiteral("*=2"),
                                            QStringLiteral("@=1"), QStringLiteral("?=1"),
                                            QStringLiteral("0=1"), QStringLiteral(":stat-->")}));
    for (qsizetype i = 7; i < lines.size(); ++i) {
        EXPECT_TRUE(lines[i].startsWith(QLatin1Char('<')) && lines[i].endsWith(QLatin1Char('>')))
            << lines[i].toStdString();
        EXPECT_FALSE(lines[i].contains(QStringLiteral("><"))) << lines[i].toStdString();
    }

    // Read back: every text survives, line breaks and markup characters included.
    InitMultiLanguage(FRepository, mlGerman, false, mlEnglish);
    TCDSTranslator translator(nullptr, mlGerman, FFile);
    // ReadStatistics reads only the head block. The 4 translated are '*'=2, '@'=1 and '0'=1, so
    // B's '?' counts neither as translated nor as untranslated, and 80 = 4 * 100 / 5.
    translator.ReadStatistics();
    EXPECT_EQ(translator.StatEntries(), 5);
    EXPECT_EQ(translator.TotMsgTranslated(), 4); // translated, automatic, ignored
    EXPECT_EQ(translator.TotMsgUntranslated(), 0);
    EXPECT_EQ(translator.PercTranslated(), 80);
    translator.OpenCDS();
    ASSERT_TRUE(translator.FindEntry(QStringLiteral("Message"), QStringLiteral("C_DONE")));
    EXPECT_EQ(translator.TrxField()->AsString(), QStringLiteral("Drei\r\nZeilen\n\rhier"));
    ASSERT_TRUE(translator.FindEntry(QStringLiteral("Message"), QStringLiteral("D_AUTO")));
    EXPECT_EQ(translator.OrigValueField()->AsString(), QStringLiteral("Four <&> \"quoted\" 'x'"));
    EXPECT_EQ(translator.TrxField()->AsString(), QStringLiteral("Vier <&> \"zitiert\" 'x'"));
    ASSERT_TRUE(translator.FindEntry(QStringLiteral("Message"), QStringLiteral("A_TO_TRANSLATE")));
    EXPECT_EQ(translator.TrxField()->AsString(), QStringLiteral("Eins"));
    // The primary key is exact: another letter case finds nothing.
    EXPECT_FALSE(translator.FindEntry(QStringLiteral("message"), QStringLiteral("C_DONE")));
    EXPECT_FALSE(translator.FindEntry(QStringLiteral("Message"), QStringLiteral("c_done")));
}

// Without WriteSample no file exists yet: the data set opens empty and Append creates the first
// entry.
TEST_F(TrxFiles, MemoDisplayText) {
    InitMultiLanguage(FRepository, mlGerman, true, mlEnglish);
    TCDSTranslator translator(nullptr, mlGerman, FFile);
    translator.OpenCDS();
    translator.Append();
    translator.TypeField()->SetAsStringValue(QStringLiteral("F"));
    translator.CompNameField()->SetAsStringValue(QStringLiteral("Self"));
    translator.PropNameField()->SetAsStringValue(QStringLiteral("Caption"));
    translator.OrigValueField()->SetAsStringValue(QStringLiteral("one\r\ntwo"));
    translator.TrxField()->SetAsStringValue(QString(260, QLatin1Char('x')));
    translator.DeletedField()->SetAsBooleanValue(false);
    translator.Post();
    // Memo display texts: line breaks show as " | ", and a translation over 250 characters shows
    // its first 250 plus "...", here from 260 x's; the TrxStr field keeps those same 250
    // characters.
    EXPECT_EQ(translator.OrigValueField()->DisplayText(), QStringLiteral("one | two"));
    EXPECT_EQ(translator.TrxField()->DisplayText(),
              QString(250, QLatin1Char('x')) + QStringLiteral("..."));
    EXPECT_EQ(translator.TrxStrField()->AsString(), QString(250, QLatin1Char('x')));
    // The status follows the translation on Post: non-empty gives '*', and emptying it again gives
    // '!'.
    EXPECT_EQ(translator.StatusField()->AsString(), QStringLiteral("*"));
    translator.Edit();
    translator.TrxField()->SetAsStringValue(QString());
    translator.Post();
    EXPECT_EQ(translator.StatusField()->AsString(), QStringLiteral("!"));
}

// A default-constructed translator has no file name, so OpenCDS must throw EMultiLanguageException
// with exactly this message instead of opening anything.
TEST_F(TrxFiles, OpeningWithoutFileNameFails) {
    TCDSTranslator translator;
    try {
        translator.OpenCDS();
        ADD_FAILURE() << "opened without a file name";
    } catch (const EMultiLanguageException& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Translator Error! FileName property not assigned."));
    }
}

TEST_F(TrxFiles, ActiveFilterAndBulkStatusChanges) {
    WriteSample();
    InitMultiLanguage(FRepository, mlGerman, true, mlEnglish);
    TCDSTranslator translator(nullptr, mlGerman, FFile);
    translator.OpenCDS();
    // SetActiveFilter builds the Filter expression from the status set, one comparison per status
    // joined by "or"; two of the five sample entries match.
    translator.SetActiveFilter({tsDaVerificare, tsDaTradurre});
    EXPECT_EQ(translator.Filter(), QStringLiteral("Status='!' or Status='?'"));
    EXPECT_EQ(translator.RecordCount(), 2);
    // An empty set switches filtering off rather than matching nothing, so all five entries come
    // back.
    translator.SetActiveFilter({});
    EXPECT_FALSE(translator.Filtered());
    EXPECT_EQ(translator.RecordCount(), 5);

    // A_TO_TRANSLATE, which has no translation, becomes tsDaIgnorare; E_IGNORED already carried
    // '0', so the statistics read from the file after Close count 2 to ignore.
    translator.IgnoreAllUntranslated(true);
    ASSERT_TRUE(translator.FindEntry(QStringLiteral("Message"), QStringLiteral("A_TO_TRANSLATE")));
    EXPECT_EQ(translator.RecordStatus(), tsDaIgnorare);
    translator.Close();
    translator.ReadStatistics();
    EXPECT_EQ(translator.StatToIgnore(), 2);

    translator.OpenCDS();
    // Back the other way: both ignored entries become untranslated, so nothing is left to ignore
    // and the untranslated count is 2.
    translator.UntranslateAllIgnored(true);
    translator.Close();
    translator.ReadStatistics();
    EXPECT_EQ(translator.StatToIgnore(), 0);
    EXPECT_EQ(translator.TotMsgUntranslated(), 2);
}

// Locking needs a session user name. The first change writes a lock file beside the data file,
// with the .lck extension, holding the user and the time; a second session's change is refused
// until the holder saves or cancels its updates.
TEST_F(TrxFiles, LockHeldByAnotherSession) {
    WriteSample();
    InitMultiLanguage(FRepository, mlGerman, true, mlEnglish);
    const QString lockFile = FRepository + QStringLiteral("DEU/Units/Sample.lck");

    TCDSTranslator alice(nullptr, mlGerman, FFile);
    alice.SetSessionUserName(QStringLiteral("alice"));
    alice.OpenCDS();
    EXPECT_EQ(alice.LockFileName(), lockFile);
    alice.Edit(); // the first change takes the lock
    EXPECT_TRUE(alice.LockedFile());
    const QString holder = QString::fromUtf8(ReadFileBytes(lockFile));
    // The holder line is checked only by its shape: user name, then date and time as digit groups
    // with any separators, ended by CR LF.
    EXPECT_TRUE(
        QRegularExpression(
            QStringLiteral(
                "^User: alice; Date: \\d\\d\\D\\d\\d\\D\\d{4} \\d\\d\\D\\d\\d\\D\\d\\d\\r\\n$"))
            .match(holder)
            .hasMatch())
        << holder.toStdString();

    // Bob opens without trouble; only his first change tries to take the lock.
    TCDSTranslator bob(nullptr, mlGerman, FFile);
    bob.SetSessionUserName(QStringLiteral("bob"));
    bob.OpenCDS();
    try {
        bob.Edit();
        ADD_FAILURE() << "two sessions hold the lock";
    } catch (const ETranslatorLockException& e) {
        EXPECT_EQ(e.LockFileName(), lockFile);
        EXPECT_EQ(e.Message(), QStringLiteral("Lock error: file \"") + FFile +
                                   QStringLiteral("\" already in use by another session!\r\n") +
                                   holder.trimmed());
    }
    // The refused Edit leaves Bob without the lock and back in browse state, not halfway into
    // edit.
    EXPECT_FALSE(bob.LockedFile());
    EXPECT_EQ(bob.State(), dsBrowse);

    alice.TrxField()->SetAsStringValue(QStringLiteral("Eins"));
    alice.Post();
    alice.SaveReformatXMLUTF8(false); // saving releases the lock
    EXPECT_FALSE(QFile::exists(lockFile));
    EXPECT_FALSE(alice.LockedFile());

    // With Alice's lock gone, Bob's Edit takes it.
    bob.Edit();
    EXPECT_TRUE(bob.LockedFile());
    bob.Cancel();
    bob.CancelUpdates(); // so does a cancel of the updates
    EXPECT_FALSE(QFile::exists(lockFile));

    // A session without a user name takes no lock.
    TCDSTranslator anonymous(nullptr, mlGerman, FFile);
    anonymous.OpenCDS();
    anonymous.Edit();
    EXPECT_FALSE(anonymous.LockedFile());
    EXPECT_FALSE(QFile::exists(lockFile));
    anonymous.Cancel();
}

// A lock file left by an earlier session blocks a new one. Its text holds % sequences, so the
// check shows the message quotes the line literally rather than treating it as a format string.
TEST_F(TrxFiles, LeftOverLockQuotesItsLineAsItStands) {
    WriteSample();
    InitMultiLanguage(FRepository, mlGerman, true, mlEnglish);
    const QString lockFile = FRepository + QStringLiteral("DEU/Units/Sample.lck");
    WriteFileBytes(lockFile, QByteArrayLiteral("User: 100% %s %d; Date: 01/02/2026 10:11:12\r\n"));
    TCDSTranslator translator(nullptr, mlGerman, FFile);
    translator.SetSessionUserName(QStringLiteral("carol"));
    translator.OpenCDS();
    try {
        // Append counts as a change and so tries the lock, just as Edit does.
        translator.Append();
        ADD_FAILURE() << "the lock was taken over";
    } catch (const ETranslatorLockException& e) {
        EXPECT_TRUE(
            e.Message().endsWith(QStringLiteral("\r\nUser: 100% %s %d; Date: 01/02/2026 10:11:12")))
            << e.Message().toStdString();
    }
    // Closing releases only a lock the session holds.
    translator.Close();
    EXPECT_TRUE(QFile::exists(lockFile));
}

// Repository flow: the file name is built from repository type and language, entries are added
// with SetStatusValues, looked up by original text, filtered through TDictFilterSpec, saved, and
// their statistics read back.
TEST_F(TrxFiles, RepositoryLookUpStatusAndFilter) {
    InitMultiLanguage(FRepository, mlGerman, true, mlEnglish);
    TCDSTrxRepository repository;
    repository.SetFileName(rtUnits, mlGerman, FRepository);
    EXPECT_EQ(repository.FileName(),
              FRepository + QStringLiteral("DEU/Repository/UnitsTrxRepository.xml"));
    repository.OpenCDS();
    const struct {
        const char* Original;
        const char* Translation;
        TReposTrxStatus Status;
    } entries[] = {{"Apple", "Apfel", rsTradotto},
                   {"Banana", "", rsDaTradurre},
                   {"O'Brien", "O'Brien", rsAutoTradotto},
                   {"Zeta", "Zeta", rsDaVerificare}};
    for (const auto& entry : entries) {
        repository.Append();
        repository.SetStatusValues(entry.Status, QString::fromUtf8(entry.Original),
                                   QString::fromUtf8(entry.Translation));
        repository.CountField()->SetAsIntegerValue(1);
        repository.Post();
    }

    QString translated;
    TReposTrxStatus status = rsTradotto;
    // Look-up ignores the letter case of the original and returns true only for a translated
    // entry. Banana (to translate, empty) and Zeta (to verify, though it holds text) both give
    // false, while status still reports the entry's state.
    EXPECT_TRUE(repository.GetTranslatedValue(QStringLiteral("APPLE"), translated, status));
    EXPECT_EQ(translated, QStringLiteral("Apfel"));
    EXPECT_EQ(status, rsTradotto);
    EXPECT_FALSE(repository.GetTranslatedValue(QStringLiteral("banana"), translated, status));
    EXPECT_EQ(translated, QString());
    EXPECT_EQ(status, rsDaTradurre);
    EXPECT_FALSE(repository.GetTranslatedValue(QStringLiteral("Zeta"), translated, status));

    // A translation turns an entry to translate into a translated one.
    ASSERT_TRUE(repository.FindOriginal(QStringLiteral("banana")));
    repository.Edit();
    repository.TrxField()->SetAsStringValue(QStringLiteral("Banane"));
    repository.Post();
    EXPECT_EQ(repository.RecordStatus(), rsTradotto);

    // Collects the original texts of the rows the current filter lets through, walking from First
    // to Eof.
    const auto visible = [&repository] {
        QStringList names;
        for (repository.First(); !repository.Eof(); repository.Next())
            names.append(repository.OrigValueField()->AsString());
        return names;
    };
    TDictFilterSpec filter;
    filter.FromValue = QStringLiteral("O'Brien");
    repository.SetFilterSpec(filter);
    // The bound appears quoted as given, apostrophe included, yet the filter still compares
    // values: O'Brien and Zeta sort at or after O'Brien.
    EXPECT_EQ(repository.FilterSpecText(), QStringLiteral("(OriginalValue >= 'O'Brien')"));
    EXPECT_EQ(visible(), (QStringList{QStringLiteral("O'Brien"), QStringLiteral("Zeta")}));

    // Text that would rewrite a filter expression is only a bound.
    filter.FromValue = QStringLiteral("P' or 'a'='a");
    // Compared as a plain string, only Zeta sorts at or after "P' or 'a'='a", and O'Brien, which
    // an or-clause would have matched, stays out.
    repository.SetFilterSpec(filter);
    EXPECT_EQ(visible(), (QStringList{QStringLiteral("Zeta")}));

    filter = TDictFilterSpec();
    filter.ToValue = QStringLiteral("B");
    filter.ShowUntranslated = false;
    repository.SetFilterSpec(filter);
    // An upper bound is padded with 79 'z' so that every original starting with B, such as Banana,
    // still passes; ShowUntranslated off hides nothing here because Banana was translated above.
    EXPECT_EQ(repository.FilterSpecText(), QStringLiteral("(OriginalValue <= 'B") +
                                               QString(79, QLatin1Char('z')) +
                                               QStringLiteral("')"));
    EXPECT_EQ(visible(), (QStringList{QStringLiteral("Apple"), QStringLiteral("Banana")}));

    filter = TDictFilterSpec();
    filter.ShowAutoTranslated = true;
    repository.SetFilterSpec(filter);
    // ShowAutoTranslated alone narrows the rows to status '@', leaving only O'Brien.
    EXPECT_EQ(repository.FilterSpecText(), QStringLiteral("(Status = '@')"));
    EXPECT_EQ(visible(), (QStringList{QStringLiteral("O'Brien")}));

    // ResetFilterSpec turns filtering off, so all four entries are visible again.
    repository.ResetFilterSpec();
    EXPECT_FALSE(repository.Filtered());
    EXPECT_EQ(visible().size(), 4);

    repository.SaveReformatXMLUTF8(false);
    const QStringList lines = FileLines(repository.FileName());
    ASSERT_GT(lines.size(), 6);
    // Repository statistics: four entries, '*'=2 for Apple and Banana, '@'=1 for O'Brien, then the
    // language code line; Zeta's to-verify status has no line of its own.
    EXPECT_EQ(lines.mid(1, 5), (QStringList{QStringLiteral("<!--stat:#=4"), QStringLiteral("*=2"),
                                            QStringLiteral("@=1"), QStringLiteral("Lang:=DEU"),
                                            QStringLiteral(":stat-->")}));
    repository.Close();
    // ReadStatistics takes the language from the Lang line, overriding SetLanguage; 50 is the two
    // '*' entries out of four, and the other two count as untranslated.
    repository.SetLanguage(mlEnglish);
    repository.ReadStatistics();
    EXPECT_EQ(repository.Language(), mlGerman);
    EXPECT_EQ(repository.PercTranslated(), 50);
    EXPECT_EQ(repository.MsgUntranslated(), 2);
}

// Form file to repository and back: one form's translated texts are stored in the shared
// repository for rtForms and German, then a second form takes translations from it.
TEST_F(TrxFiles, TranslationsGoIntoAndComeFromARepository) {
    InitMultiLanguage(FRepository, mlGerman, true, mlEnglish);
    const QString form = FRepository + QStringLiteral("DEU/Forms/fmSample.xml");
    TCDSTranslator translator(nullptr, mlGerman, form);
    translator.OpenCDS();
    // Appends one property entry of component Self with the given status and texts.
    const auto add = [&translator](const char* property, const QString& original,
                                   const QString& translation, TAppTrxStatus status) {
        translator.Append();
        translator.TypeField()->SetAsStringValue(QStringLiteral("F"));
        translator.CompNameField()->SetAsStringValue(QStringLiteral("Self"));
        translator.PropNameField()->SetAsStringValue(QString::fromLatin1(property));
        translator.DeletedField()->SetAsBooleanValue(false);
        translator.SetStatusValues(status, original, translation);
        translator.Post();
    };
    add("A", QStringLiteral("OK_BUTTON"), QStringLiteral("OK_KNOPF"), tsTradotto);
    add("A2", QStringLiteral("CANCEL_ID"), QStringLiteral("ABBRECHEN_ID"), tsTradotto);
    add("B", QStringLiteral("Ok_Button"), QStringLiteral("Ok_Knopf"), tsTradotto);
    add("C", QStringLiteral("Save\r\nClose"), QStringLiteral("Speichern\r\nSchließen"), tsTradotto);
    add("D", QStringLiteral("Draft"), QStringLiteral("Entwurf"), tsAutoTradotto);

    TCDSTrxRepository* repository = GetTrxRepository(rtForms, mlGerman);
    ASSERT_NE(repository, nullptr);
    // GetTrxRepository hands out one shared instance per type and language, so both calls give the
    // same pointer.
    EXPECT_EQ(repository, GetTrxRepository(rtForms, mlGerman));
    translator.SaveStringsIntoRepository(repository, false, true, true);

    QString translated;
    TReposTrxStatus status = rsDaTradurre;
    // What the save stored: the all-capital originals OK_BUTTON and CANCEL_ID were left out, so
    // the case-blind look-up of OK_BUTTON lands on Ok_Button, stored once. The two-line text went
    // in line by line as Save and Close, and Draft, only auto-translated, did not.
    EXPECT_FALSE(repository->FindOriginal(QStringLiteral("CANCEL_ID")));
    ASSERT_TRUE(repository->FindOriginal(QStringLiteral("OK_BUTTON"))); // ignoring case
    EXPECT_EQ(repository->OrigValueField()->AsString(), QStringLiteral("Ok_Button"));
    EXPECT_EQ(repository->CountField()->AsInteger(), 1);
    EXPECT_TRUE(repository->GetTranslatedValue(QStringLiteral("ok_button"), translated, status));
    EXPECT_EQ(translated, QStringLiteral("Ok_Knopf"));
    EXPECT_TRUE(repository->GetTranslatedValue(QStringLiteral("Close"), translated, status));
    EXPECT_EQ(translated, QStringLiteral("Schließen"));
    EXPECT_EQ(status, rsTradotto);
    EXPECT_FALSE(repository->FindOriginal(QStringLiteral("Draft"))); // only translated ones
    ASSERT_TRUE(repository->FindOriginal(QStringLiteral("Save")));
    EXPECT_EQ(repository->CountField()->AsInteger(), 1);
    EXPECT_TRUE(QFile::exists(repository->FileName()));

    // Another form's file takes what the repository knows.
    TCDSTranslator other(nullptr, mlGerman, FRepository + QStringLiteral("DEU/Forms/fmOther.xml"));
    other.OpenCDS();
    const auto addOther = [&other](const char* property, const QString& original) {
        other.Append();
        other.TypeField()->SetAsStringValue(QStringLiteral("F"));
        other.CompNameField()->SetAsStringValue(QStringLiteral("Self"));
        other.PropNameField()->SetAsStringValue(QString::fromLatin1(property));
        other.OrigValueField()->SetAsStringValue(original);
        other.TrxField()->SetAsStringValue(QString());
        other.StatusField()->SetAsStringValue(QStringLiteral("!"));
        other.DeletedField()->SetAsBooleanValue(false);
        other.Post();
    };
    addOther("A", QStringLiteral("SAVE"));
    addOther("B", QStringLiteral("Close\r\nUnknown\r\n"));
    addOther("C", QStringLiteral("Nothing known"));
    // GetStringsFromRepository translates line by line and ignores case. SAVE gets Speichern, and
    // in B the known Close line is translated while the unknown line and the trailing break stay
    // as they were, both marked auto-translated. C, with no known line, stays empty and to
    // translate.
    other.GetStringsFromRepository(rtForms);
    ASSERT_TRUE(other.FindEntry(QStringLiteral("Self"), QStringLiteral("A")));
    EXPECT_EQ(other.TrxField()->AsString(), QStringLiteral("Speichern"));
    EXPECT_EQ(other.RecordStatus(), tsAutoTradotto);
    ASSERT_TRUE(other.FindEntry(QStringLiteral("Self"), QStringLiteral("B")));
    EXPECT_EQ(other.TrxField()->AsString(), QStringLiteral("Schließen\r\nUnknown\r\n"));
    EXPECT_EQ(other.RecordStatus(), tsAutoTradotto);
    ASSERT_TRUE(other.FindEntry(QStringLiteral("Self"), QStringLiteral("C")));
    EXPECT_EQ(other.TrxField()->AsString(), QString());
    EXPECT_EQ(other.RecordStatus(), tsDaTradurre);

    // The shared repositories follow the repository folder.
    QTemporaryDir otherDir;
    // Changing the repository folder gives fresh shared repositories rooted there, so the one used
    // above, with its Save entry, is no longer returned.
    SetRepositoryPath(otherDir.path());
    TCDSTrxRepository* fresh = GetTrxRepository(rtForms, mlGerman);
    EXPECT_EQ(fresh->RepositoryPath(), GetTrxRepositoryPath());
    EXPECT_FALSE(fresh->FindOriginal(QStringLiteral("Save")));
}

// An error in the middle of a whole-file operation leaves the data sets' controls
// enabled again: the grids showing them must not stay frozen.
TEST_F(TrxFiles, ControlsEnabledAgainAfterAnErrorInABulkOperation) {
    WriteSample();
    InitMultiLanguage(FRepository, mlGerman, true, mlEnglish);
    TCDSTrxRepository repository;
    repository.SetFileName(rtUnits, mlGerman, FRepository);
    repository.OpenCDS();
    for (const char* original : {"One", "Two"}) {
        repository.Append();
        repository.SetStatusValues(rsTradotto, QString::fromUtf8(original), QStringLiteral("x"));
        repository.Post();
    }

    // Each case runs one whole-file operation on a fresh translator while the data set it scrolls
    // throws on its second scroll; afterwards neither data set may be left with its controls
    // disabled.
    const struct {
        const char* Name;
        bool OnRepository; // the error comes from the repository's scrolling
        std::function<void(TCDSTranslator&, TCDSTrxRepository&)> Run;
    } cases[] = {
        {"translator statistics", false,
         [](TCDSTranslator& t, TCDSTrxRepository&) {
             QString text;
             t.WriteStatIntoText(text);
         }},
        {"repository statistics", true,
         [](TCDSTranslator&, TCDSTrxRepository& r) {
             QString text;
             r.WriteStatIntoText(text);
         }},
        {"save", false, [](TCDSTranslator& t, TCDSTrxRepository&) { t.SaveReformatXMLUTF8(true); }},
        {"status change", false,
         [](TCDSTranslator& t, TCDSTrxRepository&) { t.IgnoreAllUntranslated(false); }},
        {"load from repository", false,
         [](TCDSTranslator& t, TCDSTrxRepository& r) { t.LoadStringsFromRepository(&r); }},
        {"save into repository", false,
         [](TCDSTranslator& t, TCDSTrxRepository& r) {
             t.SaveStringsIntoRepository(&r, true, false, false);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TCDSTranslator translator(nullptr, mlGerman, FFile);
        translator.OpenCDS();
        TDataSet& failing = c.OnRepository ? static_cast<TDataSet&>(repository) : translator;
        int scrolls = 0;
        // Throwing on the second scroll rather than the first lets the operation get under way
        // before it fails; the count of 2 checked below shows the exception came from this
        // handler.
        failing.AfterScroll = [&scrolls](TDataSet*) {
            if (++scrolls == 2)
                throw Exception("scroll failed");
        };
        EXPECT_THROW(c.Run(translator, repository), Exception);
        // Detached before the checks, so later cases that scroll the shared repository do not run
        // into it.
        failing.AfterScroll = nullptr;
        EXPECT_EQ(scrolls, 2);
        EXPECT_FALSE(translator.ControlsDisabled());
        EXPECT_FALSE(repository.ControlsDisabled());
    }
}

// The statistics lines at the head of a file are read as they stand: a hand
// edit that leaves translated entries but none in all gives no percentage
// (and no division by zero).
TEST_F(TrxFiles, HandEditedStatisticsWithoutEntriesGiveNoPercentage) {
    // Writes a file holding only the declaration, the given statistics block and an empty data
    // packet, creating any missing folders first.
    const auto writeHead = [](const QString& fileName, const QByteArray& stat) {
        QDir().mkpath(QFileInfo(fileName).absolutePath());
        QFile file(fileName);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<?xml version=\"1.0\" standalone=\"yes\"?>\r\n<!--stat:" + stat +
                   ":stat-->\r\n<DATAPACKET Version=\"2.0\"></DATAPACKET>\r\n");
    };
    InitMultiLanguage(FRepository, mlGerman, false, mlEnglish);
    // A total that is zero, negative or absent gives 0 percent; only the last case has a usable
    // total, and 3 of 4 gives 75.
    const struct {
        const char* Stat;
        int Percent;
    } cases[] = {
        {"#=0\r\n*=3\r\n@=1\r\n?=0\r\n0=2\r\n", 0},
        {"#=-4\r\n*=3\r\n", 0},
        {"*=3\r\n", 0},
        {"#=4\r\n*=3\r\n", 75},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Stat);
        writeHead(FFile, c.Stat);
        TCDSTranslator translator(nullptr, mlGerman, FFile);
        translator.ReadStatistics();
        EXPECT_EQ(translator.PercTranslated(), c.Percent);

        TCDSTrxRepository repository;
        repository.SetFileName(rtUnits, mlGerman, FRepository);
        // The repository file gets the same block plus the language line that its statistics
        // carry.
        writeHead(repository.FileName(), QByteArray(c.Stat) + "Lang:=DEU\r\n");
        repository.ReadStatistics();
        EXPECT_EQ(repository.PercTranslated(), c.Percent);
    }
}
