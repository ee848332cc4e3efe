/*
 * Checks the scoring-type helpers: translated descriptions of player, game and context states in
 * two languages, status identifiers, stat-code lookup and classification, the standard event-type
 * table, and percentage arithmetic and formatting. Each test starts in English, and TearDown sets
 * the saved language back afterwards, so tests may switch to Italian freely. The format-settings
 * member lets Percentages change the decimal separator without touching later tests.
 */
#include "model/CNTypes.h"

#include "foundation/QVMultiLanguage.h"
#include "platform/rtl/SysUtils.h"
#include "support/DateFormatGuard.h"

#include <gtest/gtest.h>

namespace {

class CNTypesTest : public ::testing::Test {
protected:
    // The language is saved before English is forced, so every test sees English descriptions
    // whatever an earlier test left behind.
    void SetUp() override {
        FLanguage = GetTranslateLanguage();
        SetTranslateLanguage(mlEnglish);
    }
    // The language of the process and the format settings it changes come back.
    void TearDown() override { SetTranslateLanguage(FLanguage); }
    // Only a default until SetUp overwrites it with the language actually in use.
    TAppLanguage FLanguage = mlEnglish;
    // Built from the format settings current when the fixture is made; TearDown's comment relies
    // on these coming back after Percentages changes the separator.
    TFormatSettingsGuard FFormats{FormatSettings()};
};

TEST_F(CNTypesTest, DescriptionsInBothLanguages) {
    EXPECT_EQ(StatusPlayerDescription(sgInfortunato), "Injuried");
    EXPECT_EQ(StatusPartitaDescription(spDaSvolgere), "game not played yet");
    EXPECT_EQ(ContextDescription(cxOppPlayers), "Opp.Players");
    SetTranslateLanguage(mlItalian);
    EXPECT_EQ(StatusPlayerDescription(sgFuoriFouls), "Fuori per falli");
    EXPECT_EQ(StatusPartitaDescription(spSospesa), "Partita sospesa");
    EXPECT_EQ(ContextDescription(cxScoring), "Regole");
}

// The lookup uses only the low seven bits, so 0x80 | sgInCampo reads like sgInCampo. Values past
// each table give an empty string rather than an error: 5 for players, 127 for game states and 6
// for contexts.
TEST_F(CNTypesTest, DescriptionsUseLowSevenBitsAndOutOfRangeIsEmpty) {
    EXPECT_EQ(StatusPlayerDescription(0x80 | sgInCampo), "On court");
    EXPECT_EQ(StatusPlayerDescription(5), "");
    EXPECT_EQ(StatusPartitaDescription(127), "");
    EXPECT_EQ(ContextDescription(6), "");
}

// Names are the enumerator identifiers as text; 9 lies outside the player states and gives an
// empty name.
TEST_F(CNTypesTest, StatusIdentifiers) {
    EXPECT_EQ(StatusPartitaName(spInCorso), "spInCorso");
    EXPECT_EQ(StatusPlayerName(sgInBench), "sgInBench");
    EXPECT_EQ(StatusPlayerName(sgFuoriFouls), "sgFuoriFouls");
    EXPECT_EQ(StatusPlayerName(9), "");
}

// Lookup by name is case sensitive, so "ok_t1" fails. OK_T2 is a shot worth 2 points, OK_DEF is
// not a shot, and OK_FA counts as positive while KO_PF does not.
TEST_F(CNTypesTest, StatCodes) {
    TStatCode code;
    ASSERT_TRUE(TryStatCodeByName("KO_BA", code));
    EXPECT_EQ(code, scKO_BA);
    EXPECT_FALSE(TryStatCodeByName("ok_t1", code));
    EXPECT_EQ(StatCodeName(scOK_AST), "OK_AST");
    EXPECT_TRUE(IsShotCode("KO_T3"));
    EXPECT_FALSE(IsShotCode("OK_DEF"));
    EXPECT_EQ(ShotCodePoints("OK_T2"), 2);
    EXPECT_TRUE(IsPositiveStatCode("OK_FA"));
    EXPECT_FALSE(IsPositiveStatCode("KO_PF"));
}

// The table holds 19 entries in a fixed order, ending with TIMER_PARTITA in category 0.
// Description is looked up at call time, so after the switch to Italian the same reference to
// entry 2 reads the Italian text.
TEST_F(CNTypesTest, StandardEventTypesInOrder) {
    const auto& types = StandardEventTypes();
    ASSERT_EQ(types.size(), 19u);
    EXPECT_STREQ(types[0].Id, "OK_T1");
    EXPECT_STREQ(types[7].Id, "OK_DEF");
    EXPECT_EQ(types[7].Description(), "Defenive rebound");
    EXPECT_EQ(types[10].Category, 2);
    EXPECT_STREQ(types[18].Id, "TIMER_PARTITA");
    EXPECT_EQ(types[18].Category, 0);
    SetTranslateLanguage(mlItalian);
    EXPECT_EQ(types[2].Description(), "Canestro da 2");
}

// The percentage is the first count over both counts: (2, 1) gives 2 / 3 * 100 ≈ 66.67. No
// attempts at all, (0, 0), gives -1, which PercentageToText turns into an empty string. Text has
// one decimal and uses the current decimal separator.
TEST_F(CNTypesTest, Percentages) {
    EXPECT_EQ(CalcPercentage(0, 0), -1);
    EXPECT_DOUBLE_EQ(CalcPercentage(2, 1), 200.0 / 3.0);
    EXPECT_EQ(CalcPercentage(0, 4), 0);
    // Invariant settings give '.' as separator, so the expected text does not depend on the
    // machine's locale.
    TFormatSettings fs = TFormatSettings::Invariant();
    SetFormatSettings(fs);
    EXPECT_EQ(PercentageToText(CalcPercentage(2, 1)), "66.7");
    EXPECT_EQ(PercentageToText(-1), "");
    EXPECT_EQ(PercentageToText(0), "0.0");
    EXPECT_EQ(PercentageToText(100), "100.0");
    fs.DecimalSeparator = ',';
    SetFormatSettings(fs);
    EXPECT_EQ(PercentageToText(CalcPercentage(2, 1)), "66,7");
}

} // namespace
