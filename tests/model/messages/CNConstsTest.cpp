/*
 * Checks that the CNConsts message routines return their built-in Italian and English texts, and
 * that other languages come from the shipped repository. The table macro CNCONSTS_TABLE expands
 * into TRow entries, each pairing a key with its routine and both texts, so one loop can check
 * every routine in both built-in languages.
 */
#include "model/CNConsts.h"
#include "foundation/QVCommonMessages.h"
#include "foundation/QVMultiLanguage.h"

#include <gtest/gtest.h>

#include <QDir>

namespace {

class CNConstsTexts : public ::testing::Test {
protected:
    // Resets the language to English with an empty repository path after each test, so the
    // language a test picks does not carry over into the next one.
    void TearDown() override { InitMultiLanguage(QString(), mlEnglish, false, mlEnglish); }
};

struct TRow {
    const char* Key;
    QString (*Function)();
    const char* Italian;
    const char* English;
};
// Turns the key into its name string and takes the address of the CNConsts routine of the same
// name; the macro is undefined right after use.
#define CN_ROW(Key, Italian, English) {#Key, &CNConsts::Key, Italian, English},
const TRow Rows[] = {CNCONSTS_TABLE(CN_ROW)};
#undef CN_ROW

} // namespace

TEST_F(CNConstsTexts, EveryRoutineGivesItsBuiltInTexts) {
    // Pins the number of table rows, so adding or removing a message also means updating this
    // count.
    EXPECT_EQ(std::size(Rows), 141u);
    InitMultiLanguage(QString(), mlItalian, false, mlEnglish);
    for (const TRow& row : Rows)
        EXPECT_EQ(row.Function(), QString::fromUtf8(row.Italian)) << row.Key;
    InitMultiLanguage(QString(), mlEnglish, false, mlEnglish);
    for (const TRow& row : Rows)
        EXPECT_EQ(row.Function(), QString::fromUtf8(row.English)) << row.Key;
}

// Line breaks are kept exactly as written, both "\n\r" and "\r\n", as are the %s and %d
// placeholders. Format fills the placeholders in order.
TEST_F(CNConstsTexts, TextsWithOddCharacters) {
    InitMultiLanguage(QString(), mlEnglish, false, mlEnglish);
    EXPECT_EQ(ELENCO_GIOCATORI(), QStringLiteral("Roster %s - N. players: %d "));
    EXPECT_EQ(CONFIRM_CHANGE_LANGUAGE(),
              QStringLiteral("Do you confirm the change of language?\n\rWarning: to apply selected "
                             "language the program will be restart automatically!"));
    EXPECT_EQ(ERR_ACCES_VIOL_DESC(),
              QStringLiteral("Unexpected error.\r\nIt is reccomended to exit and reexecute the "
                             "program.\r\nIf this error persists, please contact our technical "
                             "support."));
    EXPECT_EQ(STR_NUM_GIOC(), QString::fromUtf8("N\xc2\xb0 of substitues"));
    EXPECT_EQ(OPZIONI_PARTITA(), QStringLiteral("Single team\r\nDouble team"));
    EXPECT_EQ(ERR_STESSO_CODICE(), QStringLiteral("\"%s\" and \"%s\" have the same code"));
    // These two keys give the same text.
    EXPECT_EQ(UNASSIGNED_SQUADRA(), UNASSIGNED_GIOCATORE());
    EXPECT_EQ(Format(ERR_NUM_INF_DISP(), {5, QStringLiteral("Lions"), 8}),
              QStringLiteral("The number of the players (5) of the team \"Lions\" does not reach "
                             "the minimum requested (8)"));
    EXPECT_EQ(CNConsts::OPERATION_IN_PROGRESS(), QStringLiteral("Operation in progress..."));

    InitMultiLanguage(QString(), mlItalian, false, mlEnglish);
    EXPECT_EQ(OK_AST_DESC(), QStringLiteral("Assist"));
    EXPECT_EQ(KO_BA_DESC(), QString::fromUtf8("Stoppata sub\xc3\xacta"));
    EXPECT_EQ(OPERATION_ABORTED(), QStringLiteral("Oprazione interrotta dall'utente"));
    // In the Italian text the "\n\r" pair starts at index 36.
    EXPECT_EQ(CONFIRM_CHANGE_LANGUAGE().indexOf(QStringLiteral("\n\r")), 36);
    EXPECT_EQ(STR_NUM_QUARTI_REG(), QStringLiteral("Numero tempi regolari"));
}

// The repository shipped beside the program: "<root>/bin/../TrxRepository".
TEST_F(CNConstsTexts, GermanComesFromTheShippedRepository) {
    // The source resources are always tried, and the stage folder only when it holds a
    // TrxRepository. "/bin/../" makes each path resolve to "<root>/TrxRepository".
    QStringList roots{QStringLiteral(COURTNOTE_SOURCE_DIR "/resources")};
    if (QDir(QStringLiteral(COURTNOTE_STAGE_DIR "/TrxRepository")).exists())
        roots.append(QStringLiteral(COURTNOTE_STAGE_DIR));
    for (const QString& root : roots) {
        InitMultiLanguage(root + QStringLiteral("/bin/../TrxRepository"), mlGerman, false,
                          mlEnglish);
        EXPECT_EQ(FINE_PARTITA(), QStringLiteral("Spielende")) << root.toStdString();
        EXPECT_EQ(STR_YES(), QStringLiteral("Ja"));
        EXPECT_EQ(ERR_DATI_PARTITA(), QStringLiteral("Fehler in den Spieldaten:\r\n%s"));
        // SetTranslateLanguage switches language without a new InitMultiLanguage, reading
        // Portuguese from the same repository.
        SetTranslateLanguage(mlPortuguese);
        EXPECT_EQ(FINE_PARTITA(), QStringLiteral("Fim do jogo"));
        SetTranslateLanguage(mlItalian); // built in, no file needed
        EXPECT_EQ(FINE_PARTITA(), QStringLiteral("Fine Partita"));
    }
}
