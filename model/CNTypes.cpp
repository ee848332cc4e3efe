/*
 * Turns the enumerations and statistic codes of CNTypes.h into texts and back. Display texts come
 * from tables of text functions, so each call reads the current language; stored identifiers come
 * from fixed Latin-1 tables indexed by the enum value. Each table lists its entries in the order
 * of its enumeration, so reordering an enum means reordering its table too. The standard event
 * types every new game creates and the percentage rules shared by players and teams live here as
 * well.
 */
#include "model/CNTypes.h"

#include "model/CNConsts.h"
#include "platform/rtl/SysUtils.h"

namespace {

using TTextFunction = QString (*)();

// The value is masked to its low seven bits before the bounds test. A negative value or one of 128
// and up is folded back into 0..127 rather than rejected, and an index past the table then gives
// an empty string.
template <std::size_t N> QString TextOf(const std::array<TTextFunction, N>& table, int value) {
    const int index = value & 0x7F;
    if (index >= int(N))
        return QString();
    return table[std::size_t(index)]();
}

// Unlike TextOf there is no mask: any value below 0 or at N and above gives an empty string, so
// StatusPlayerName(5) is empty.
template <std::size_t N> QString NameOf(const std::array<const char*, N>& table, int value) {
    if (value < 0 || value >= int(N))
        return QString();
    return QString::fromLatin1(table[std::size_t(value)]);
}

// Indexed by TContext, so the six entries must follow cxGame ... cxScoring.
const std::array<TTextFunction, ContextCount> ContextTexts = {
    &STR_PARTITA,    &PROPRIA_SQUADRA,  &STR_GIOCATORI,
    &STR_AVVERSARIO, &STR_GIOCATORIAVV, &STR_SCORING,
};
const std::array<TTextFunction, 5> StatusPlayerTexts = {
    &STR_panchina, &STR_campo, &STR_Fuori, &STR_Espulso, &STR_Infortunato,
};
const std::array<TTextFunction, 5> StatusPartitaTexts = {
    &STR_da_svolgere, &STR_in_corso, &STR_Intervallo, &STR_terminata, &STR_sospesa,
};
constexpr std::array<const char*, 5> StatusPartitaNames = {
    "spDaSvolgere", "spInCorso", "spIntervallo", "spTerminata", "spSospesa",
};
constexpr std::array<const char*, 5> StatusPlayerNames = {
    "sgInBench", "sgInCampo", "sgFuoriFouls", "sgEspulso", "sgInfortunato",
};
// Indexed by TStatCode, so a name's position in this table is its code's enum value;
// TryStatCodeByName relies on that.
constexpr std::array<const char*, StatCodeCount> StatCodeNames = {
    "OK_T1", "KO_T1", "OK_T2", "KO_T2", "OK_T3", "KO_T3", "OK_OFF", "OK_DEF",
    "OK_ST", "OK_BS", "KO_PF", "KO_TF", "KO_TO", "KO_BA", "OK_FA",  "OK_AST",
};

} // namespace

QString ContextDescription(int context) {
    return TextOf(ContextTexts, context);
}

QString StatusPlayerDescription(int status) {
    return TextOf(StatusPlayerTexts, status);
}

QString StatusPartitaDescription(int status) {
    return TextOf(StatusPartitaTexts, status);
}

QString StatusPartitaName(int status) {
    return NameOf(StatusPartitaNames, status);
}

QString StatusPlayerName(int status) {
    return NameOf(StatusPlayerNames, status);
}

QString StatCodeName(TStatCode code) {
    return NameOf(StatCodeNames, int(code));
}

// A linear search over the sixteen names. The match is case-sensitive, so "ok_t1" finds nothing,
// and code is left untouched when false is returned.
bool TryStatCodeByName(const QString& name, TStatCode& code) {
    for (int i = 0; i < StatCodeCount; ++i) {
        if (name == QLatin1String(StatCodeNames[std::size_t(i)])) {
            code = TStatCode(i);
            return true;
        }
    }
    return false;
}

bool IsPositiveStatCode(const QString& code) {
    return code.startsWith(QLatin1String("OK_"));
}

bool IsShotCode(const QString& code) {
    return ShotCodePoints(code) != 0;
}

// The first character that is 1, 2 or 3 decides: "OK_T2" gives 2, "KO_T3" gives 3 and "OK_AST" has
// none, so it gives 0.
int ShotCodePoints(const QString& code) {
    for (QChar c : code) {
        if (c == u'1' || c == u'2' || c == u'3')
            return c.unicode() - u'0';
    }
    return 0;
}

// Built on the first call as a function-local static and shared afterwards. The first sixteen
// entries follow TStatCode order, with category 1 for OK_ and 2 for KO_; the last three are game
// actions with category 0.
const std::array<TCNStandardEventType, StandardEventTypeCount>& StandardEventTypes() {
    static const std::array<TCNStandardEventType, StandardEventTypeCount> types = {{
        {"OK_T1", 1, &OK_T1_DESC},
        {"KO_T1", 2, &KO_T1_DESC},
        {"OK_T2", 1, &OK_T2_DESC},
        {"KO_T2", 2, &KO_T2_DESC},
        {"OK_T3", 1, &OK_T3_DESC},
        {"KO_T3", 2, &KO_T3_DESC},
        {"OK_OFF", 1, &OK_OFF_DESC},
        {"OK_DEF", 1, &OK_DEF_DESC},
        {"OK_ST", 1, &OK_ST_DESC},
        {"OK_BS", 1, &OK_BS_DESC},
        {"KO_PF", 2, &KO_PF_DESC},
        {"KO_TF", 2, &KO_TF_DESC},
        {"KO_TO", 2, &KO_TO_DESC},
        {"KO_BA", 2, &KO_BA_DESC},
        {"OK_FA", 1, &OK_FA_DESC},
        {"OK_AST", 1, &OK_AST_DESC},
        {"STATUS_GIOCATORE", 0, &STATUS_GIOCATORE_DESC},
        {"STATUS_PARTITA", 0, &STATUS_PARTITA_DESC},
        {"TIMER_PARTITA", 0, &TIMER_PARTITA_DESC},
    }};
    return types;
}

// Example: 3 made and 1 missed give 3 / 4 * 100 = 75. 0 and 0 give -1, which PercentageToText
// turns into an empty text.
double CalcPercentage(int made, int missed) {
    if (made == 0 && missed == 0)
        return -1;
    return double(made) / double(made + missed) * 100.0;
}

QString PercentageToText(double percentage) {
    if (percentage < 0)
        return QString();
    return FormatFloat(QStringLiteral("0.0"), percentage);
}
