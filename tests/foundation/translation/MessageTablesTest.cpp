/*
 * Checks the two built-in message tables. Every routine listed in them must return its own Italian
 * or English text when no repository is set. A few texts are checked by value: ones with non-ASCII
 * characters, CR LF breaks or %s placeholders. A key present in both sections must keep its
 * translation apart per section. The rows are expanded from the tables' own macros, so the list
 * follows the headers. Each test starts the engine with InitMultiLanguage and the fixture resets
 * it afterwards.
 */
#include "foundation/QVCommonMessages.h"
#include "foundation/QVLibMessages.h"
#include "foundation/QVMultiLanguage.h"
#include "foundation/translation/TrxTestSupport.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <QTemporaryDir>

using namespace trxtest;

namespace {

// One entry of either table: its section, the key as text, the routine that gives the message, and
// its two built-in texts as UTF-8.
struct TTableRow {
    const char* Section;
    const char* Key;
    QString (*Function)();
    const char* Italian;
    const char* English;
};

// #Key turns the key into its text and &QVCommonMessages::Key takes the routine, so each table
// entry must name a routine that takes no arguments and returns QString.
#define CN_COMMON_ROW(Key, Italian, English)                                                       \
    {"QVCommonMessages", #Key, &QVCommonMessages::Key, Italian, English},
#define CN_LIB_ROW(Key, Italian, English)                                                          \
    {"QVLibMessages", #Key, &QVLibMessages::Key, Italian, English},
// The common rows come first, then the library rows, each in table order.
const TTableRow Rows[] = {QVCOMMONMESSAGES_TABLE(CN_COMMON_ROW) QVLIBMESSAGES_TABLE(CN_LIB_ROW)};
#undef CN_COMMON_ROW
#undef CN_LIB_ROW

class MessageTables : public ::testing::Test {
protected:
    void TearDown() override { ResetEngine(); }
};

} // namespace

TEST_F(MessageTables, EveryRoutineGivesItsBuiltInTexts) {
    // The count is pinned, so adding or removing a table entry has to be mirrored here.
    EXPECT_EQ(std::size(Rows), 51u + 76u);
    // With an empty repository only the built-in texts can answer; Italian and English each pick
    // their own column.
    InitMultiLanguage(QString(), mlItalian, false, mlEnglish);
    for (const TTableRow& row : Rows)
        EXPECT_EQ(row.Function(), QString::fromUtf8(row.Italian)) << row.Key;
    InitMultiLanguage(QString(), mlEnglish, false, mlEnglish);
    for (const TTableRow& row : Rows)
        EXPECT_EQ(row.Function(), QString::fromUtf8(row.English)) << row.Key;
}

TEST_F(MessageTables, TextsWithOddCharacters) {
    InitMultiLanguage(QString(), mlItalian, false, mlEnglish);
    // The expected texts use UTF-8 byte escapes and so must be built with fromUtf8 rather than as
    // Latin-1.
    EXPECT_EQ(STR_YES(), QString::fromUtf8("S\xc3\xac"));
    EXPECT_EQ(STR_NO(), QStringLiteral("No"));
    EXPECT_EQ(ERRORE_UNASSIGNED_PROP(),
              QString::fromUtf8("Propriet\xc3\xa0 \"%s\" del componente \"%s\" non assegnata"));
    EXPECT_EQ(SLibXML2NotIncluded(),
              QString::fromUtf8("Il supporto a LIBXML2 non \xc3\xa8 stato incluso "
                                "nell'applicazione."));
    EXPECT_EQ(APPLY_UPDATES_HINT(), QStringLiteral("memorizza i dati"));

    InitMultiLanguage(QString(), mlEnglish, false, mlEnglish);
    EXPECT_EQ(STR_YES(), QStringLiteral("Yes"));
    EXPECT_EQ(STR_NO(), QStringLiteral("No"));
    EXPECT_EQ(SLibXML2NotIncluded(),
              QStringLiteral("IBXML2 support is not included into the application"));
    EXPECT_EQ(CONFIRM_OVERWRITE(), QStringLiteral("confirm overwrite of file \"%s\"?"));
    // Format fills each %s in turn with the next argument; for example PNG then png turn the
    // extension filter into PNG file types|*.png.
    EXPECT_EQ(Format(IMAGE_NOT_FOUND(), {QStringLiteral("court.png")}),
              QStringLiteral("?\"court.png\"?"));
    EXPECT_EQ(Format(ERR_COPY_FILE(), {QStringLiteral("a.txt"), QStringLiteral("b.txt")}),
              QStringLiteral("Cannot copy file \"a.txt\" as \"b.txt\""));
    EXPECT_EQ(ALL_FILES_FILTER(), QStringLiteral("All files|*.*"));
    EXPECT_EQ(Format(EXT_FILES_FILTER(), {QStringLiteral("PNG"), QStringLiteral("png")}),
              QStringLiteral("PNG file types|*.png"));

    // Fifteen lines, each ended by CR LF, the last one too.
    const QString preview = THEME_PREVIEW_VALUES();
    EXPECT_TRUE(preview.startsWith(QStringLiteral("File\r\nEdit\r\nView\r\n")));
    EXPECT_TRUE(preview.endsWith(QStringLiteral("Page 2\r\nPage 3\r\n")));
    // LF and CR LF both count fifteen, so no line ends with a bare LF.
    EXPECT_EQ(preview.count(QStringLiteral("\r\n")), 15);
    EXPECT_EQ(preview.count(QLatin1Char('\n')), 15);
}

TEST_F(MessageTables, SharedKeyStaysApartBySection) {
    InitMultiLanguage(QString(), mlEnglish, false, mlEnglish);
    // SAVE_TO_FILE exists in both sections, with different English texts.
    EXPECT_EQ(QVCommonMessages::SAVE_TO_FILE(), QStringLiteral("Save to file..."));
    EXPECT_EQ(QVLibMessages::SAVE_TO_FILE(), QStringLiteral("Save..."));

    // A translation stored for one section leaves the other's text alone.
    QTemporaryDir dir;
    const QString repo = dir.path() + QLatin1Char('/');
    // The entry is key, original text, translation and status, and it is stored only in the
    // library section's German file.
    WriteUnitFile(repo, mlGerman, QStringLiteral("QVLibMessages"),
                  {{QStringLiteral("SAVE_TO_FILE"), QStringLiteral("Save..."),
                    QStringLiteral("Speichern..."), QStringLiteral("*")}});
    InitMultiLanguage(repo, mlGerman, false, mlEnglish);
    EXPECT_EQ(QVLibMessages::SAVE_TO_FILE(), QStringLiteral("Speichern..."));
    EXPECT_EQ(QVCommonMessages::SAVE_TO_FILE(), QStringLiteral("Save to file..."));
}
