/*
 * Holds the game editor's constant tables and the lookups over them: a field spec set per exposer,
 * layout lines per data-entry panel, grid columns, and colour roles of roster columns.
 * CreateInputFields turns one field set into persistent fields on an exposer. It takes each
 * field's class from a probe exposer of the model class, then applies the row through ApplySpec.
 * InputObjectClass and InputPanel index their arrays by enum value, so those arrays must keep the
 * enums' order. CalcPlayedTimeStr fills Played_Time_str, the only row flagged calculated.
 */
#include "ui/input/CNInputFields.h"

#include "foundation/QVFields.h"
#include "model/MScoring.h"
#include "model/QVInstantPresentation.h"
#include "platform/rtl/SysUtils.h"

namespace {

// Flags combine by OR; for example, R | H on the player's Description makes it both required and
// hidden, since ApplySpec tests each bit on its own.
constexpr unsigned R = ifRequired;
constexpr unsigned RO = ifReadOnly;
constexpr unsigned H = ifHidden;

// Rows are created in table order. Size 0 keeps the attribute's own size. A row without R is made
// optional, because ApplySpec always writes Required.
constexpr TInputFieldSpec GameFields[] = {
    {"Season", nullptr, 30, R},
    {"Competition", nullptr, 40, R},
    {"Turn", "Turn/Day", 40, R},
    {"Place", "Location", 50, R},
    {"Date_Time", "Date-Time", 0, R, "dd/mm/yyyy hh:nn"},
    {"Description", nullptr, 100},
    {"Id", nullptr, 255},
    {"Regular_quarter_count", "N\u00b0 of regular quarters", 0, R, "#0"},
    {"Regular_Quarter_Duration", "Duration of regular quarter", 0, R, "#0"},
    {"Extratime_Duration", "Extra time duration", 0, R, "#0"},
    {"Num_Players_Available", "N\u00b0 of substitutes", 0, R, "#0"},
    {"Num_Players", "N\u00b0 of players on court", 0, R, "#0"},
    {"Bonus_Fouls", "Fouls bonus", 0, R, "#0"},
    {"Fouls_for_expulsion", "Fouls for auto sent-off", 0, R, "#0"},
    {"UseShootingMap", "Manage own shooting map"},
    {"UseShootingMap_Opponents", "Manage opponent shooting map"},
    {"AutoStopTimeOnFouls", "Auto stop timer on fouls"},
};

// The sixth value is a grid title of its own. Number, for example, is labelled "Quarter N°" but
// titled "N." in a column, and only fields that take captions get it. No row here is required.
constexpr TInputFieldSpec QuarterFields[] = {
    {"Description"},
    {"Number", "Quarter N\u00b0", 0, 0, nullptr, "N."},
    {"Durata_minuti", "Duration", 0, 0, nullptr, "Dur."}, // the attribute's name
    {"Timer", nullptr, 0, 0, "nn:ss"},
    {"Extratime", nullptr, 0, 0, nullptr, "S"},
    {"TeamPoints", "Own pts."},
    {"Opponents_Points", "Opp.pts."},
    {"Opponents_Fouls", "Opp.fouls"},
    {"Team_Fouls", "Own Fouls"},
    {"TextOpponents_Points", "Opp.pts."},
    {"TextTeamPoints", "Own pts."},
};

// Sex takes its allowed values and their descriptions from the caller of CreateInputFields, not
// from this table; the size of 1 limits it to one character.
constexpr TInputFieldSpec TeamFields[] = {
    {"Description", "Team Name", 100, R},
    {"Lable", "Team Label", 3, R},
    {"Team_manager", "Team manager", 50},
    {"Coach", nullptr, 50},
    {"Points", "Pts", 0, RO},
    {"Tot_Fouls", "Team fouls", 0, RO},
    {"Jersey_Color", "Jersey Color"},
    {"Number_Color", "Number color"},
    {"Logo", "Team logo", 50, RO},
    {"Background", "Wallpaper", 50, RO},
    {"Sex", nullptr, 1, ifSexValues},
};

// Played_Time_str is the one calculated row: it becomes a string field filled by
// CalcPlayedTimeStr, not an attribute of TCNPlayer. Rows flagged H are still created, with only
// their visibility turned off.
constexpr TInputFieldSpec PlayerFields[] = {
    {"Id", "Id player", 0, R},
    {"Description", nullptr, 100, R | H},
    {"Number", "N\u00b0", 0, R},
    {"PlayerSurname", "Surname", 30, R},
    {"PlayerName", "Name", 30, R},
    {"PlayerNickname", "Nickname"},
    {"Height"},
    {"Position"},
    {"OK_T2", "FGM", 0, H},
    {"OK_T3", "3PM", 0, H},
    {"OK_T1", "FTM", 0, H},
    {"KO_T2", "E2", 0, H},
    {"KO_T3", "E3", 0, H},
    {"KO_T1", "E1", 0, H},
    {"OK_OFF", "OFF", 0, H},
    {"OK_DEF", "DEF", 0, H},
    {"OK_AST", "AST", 0, H},
    {"OK_ST", "ST", 0, H},
    {"KO_TO", "TO", 0, H},
    {"KO_PF", "PF", 0, H},
    {"KO_TF", "TF", 0, H},
    {"KO_BA", "BA"},
    {"OK_FA", "FA"},
    {"OK_BS", "BS"},
    {"Total_Points", "Points", 0, RO},
    {"Score", nullptr, 0, RO},
    {"Played_Time", "Minutes"},
    {"StatusStr", "Status", 24, RO}, // the longest status of any language
    {"Picture", "Picture filename", 50, RO},
    {"Status", nullptr, 0, H},
    {"PER_T1", "Free throws average", 0, 0, nullptr, "% FT"},
    {"PER_T2", "Field goal average", 0, 0, nullptr, "% FG"},
    {"PER_T3", "Three points average", 0, 0, nullptr, "% 3P"},
    {"Played_Time_str", "Minutes", 10, ifCalculated | RO},
    {"Total_Rebounds", "Tot.Reb."},
    {"PERC_T1", "FT%", 0, 0, "#,##0.00"},
    {"PERC_T2", "FG%", 0, 0, "#,##0.00"},
    {"PERC_T3", "3P%", 0, 0, "#,##0.00"},
    {"BirthDate", "Birth Date", 0, 0, "dd/mm/yyyy"},
    {"Weight", nullptr, 0, 0, "##0.00"},
    {"Sex", nullptr, 1, ifSexValues},
};

// No row carries flags, so every scoring field is optional and editable.
constexpr TInputFieldSpec ScoringFields[] = {
    {"Id", "Rules types", 255},
    {"Description", nullptr, 100},
    {"NomeFile", "File name", 255},
    {"OK_T2", "2 pts field goal made"},
    {"OK_T3", "3 pts field goal made"},
    {"OK_T1", "Free throw made"},
    {"KO_T2", "Missed 2 pts throw"},
    {"KO_T3", "Missed 3 pts throw"},
    {"KO_T1", "Missed free throw"},
    {"OK_OFF", "Offensive Rebound"},
    {"OK_DEF", "Defensive Rebound"},
    {"OK_ST", "Steal"},
    {"OK_BS", "Block"},
    {"OK_AST", "Assist"},
    {"KO_PF", "Foul"},
    {"KO_TF", "Technical faul"},
    {"KO_TO", "Turnover"},
    {"KO_BA", "Block against"},
    {"OK_FA", "Foul against"},
};

// Layout lines are kept verbatim; InputLayoutText only joins them. Each line starts with the name
// of a row in its panel's field set, so renaming a field means renaming it here too.
constexpr const char* GameLines[] = {
    R"(Season|-1|+0|15|-1|"EditCaption"|LeftMiddle|15)",
    R"(Competition|-1|+0|15|-1|"EditCaption"|LeftMiddle|15)",
    R"(Turn|-1|+0|15|-1|"EditCaption"|LeftMiddle|15)",
    R"(Place|42|+0|15|-1|"EditCaption"|LeftMiddle|15)",
    R"(Date_Time|-1|+0|15|-1|"EditCaption"|LeftMiddle|15)",
    R"(Description|42|+0|15|-1|"EditCaption"|LeftMiddle|15)",
    R"(Id|-1|+0|15|-1|"EditCaption"|LeftMiddle|15)",
};

// Panels maps this panel to ieGame as well, so both game panels lay out fields of the one game
// field set.
constexpr const char* GameSpecificsLines[] = {
    R"(Regular_quarter_count|-1|+0|25|-1|"EditCaption"|LeftMiddle|25)",
    R"(Regular_Quarter_Duration|-1|+0|25|-1|"EditCaption"|LeftMiddle|25)",
    R"(Extratime_Duration|-1|+0|25|-1|"EditCaption"|LeftMiddle|25)",
    R"(Bonus_Fouls|-1|+0|25|-1|"EditCaption"|LeftMiddle|30)",
    R"(Num_Players_Available|-1|-4|60|-1|"EditCaption"|LeftMiddle|30)",
    R"(Num_Players|-1|+0|60|-1|"EditCaption"|LeftMiddle|30)",
    R"(Fouls_for_expulsion|-1|+0|60|-1|"EditCaption"|LeftMiddle|30)",
    R"(AutoStopTimeOnFouls|28|+0|38|-1|"EditCaption"|LeftMiddle|20)",
    // A width of its own, as its neighbour's: an auto-sized tick stands higher in its row
    // with a smaller box.
    R"(UseShootingMap|25|+0|10|-1|"EditCaption"|LeftMiddle|30)",
    R"(UseShootingMap_Opponents|30|-1|35|-1|"EditCaption"|LeftMiddle|0)",
};

constexpr const char* TeamLines[] = {
    R"(Description|52|+0|15|-1|"EditCaption"|LeftMiddle|15)",
    R"(Lable|-1|+0|15|-1|"EditCaption"|LeftMiddle|15)",
    R"(Sex|20|-1|+27|-1|"EditCaption"|LeftMiddle|20)",
    R"(Coach|-1|+0|15|-1|"EditCaption"|LeftMiddle|15)",
    R"(Team_manager|-1|+0|15|-1|"EditCaption"|LeftMiddle|15)",
    R"(Points|-1|+1|15|-1|"EditCaption"|LeftMiddle|15)",
    R"(Tot_Fouls|-1|-1|+28|-1|"EditCaption"|LeftMiddle|15)",
    R"(Logo|-1|+0|15|-1|"EditCaption"|LeftMiddle|15)",
    R"(Background|-1|+0|15|-1|"EditCaption"|LeftMiddle|20)",
};

constexpr const char* PlayerLines[] = {
    R"(Number|4|+1|0|-1|"EditCaption"|TopLeft|20)",
    R"(PlayerName|24|-1|+1|-1|"EditCaption"|TopLeft|20)",
    R"(PlayerSurname|24|-1|+1|-1|"EditCaption"|TopLeft|20)",
    R"(PlayerNickname|20|-1|+1|-1|"EditCaption"|TopLeft|20)",
    R"(Position|-1|+1|0|-1|"EditCaption"|TopLeft|20)",
    R"(Height|-1|-1|+1|-1|"EditCaption"|TopLeft|20)",
    R"(Weight|-1|-1|+1|-1|"EditCaption"|TopLeft|20)",
    R"(BirthDate|-1|-1|+1|-1|"EditCaption"|TopLeft|20)",
    R"(Sex|20|-1|+1|-1|"EditCaption"|TopLeft|20)",
    R"(Status|-1|+1|0|-1|"EditCaption"|TopLeft|20)",
    R"(Total_Points|-1|+1|0|-1|"EditCaption"|TopLeft|20)",
    R"(Played_Time_str|-1|-1|+1|-1|"EditCaption"|TopLeft|20)",
    R"(Score|-1|-1|+1|-1|"EditCaption"|TopLeft|20)",
    R"(StatusStr|-1|-1|+1|-1|"EditCaption"|TopLeft|20)",
    R"(Picture|40|+1|0|-1|"EditCaption"|TopLeft|20)",
    R"(Id|-1|-1|+1|-1|"EditCaption"|TopLeft|20)",
    R"(OK_AST|-1|+0|20|-1|"EditCaption"|LeftMiddle|20)",
};

constexpr const char* ScoringLines[] = {
    R"(Id|12|+0|24|-1|"EditCaption"|LeftMiddle|24)",
    R"(Description|34|-1|+14|-1|"EditCaption"|LeftMiddle|24)",
    R"(NomeFile|60|+0|24|-1|"EditCaption"|LeftMiddle|20)",
    R"(OK_T2|-1|+0|24|-1|"EditCaption"|LeftMiddle|24)",
    R"(OK_T3|-1|+0|24|-1|"EditCaption"|LeftMiddle|24)",
    R"(OK_T1|-1|+0|24|-1|"EditCaption"|LeftMiddle|24)",
    R"(KO_T2|-1|-3|72|-1|"EditCaption"|LeftMiddle|24)",
    R"(KO_T3|-1|+0|72|-1|"EditCaption"|LeftMiddle|24)",
    R"(KO_T1|-1|+0|72|-1|"EditCaption"|LeftMiddle|24)",
    R"(OK_OFF|-1|+1|24|-1|"EditCaption"|LeftMiddle|24)",
    R"(OK_DEF|-1|+0|24|-1|"EditCaption"|LeftMiddle|24)",
    R"(OK_ST|-1|+0|24|-1|"EditCaption"|LeftMiddle|24)",
    R"(OK_BS|-1|+0|24|-1|"EditCaption"|LeftMiddle|24)",
    R"(KO_PF|-1|-4|72|-1|"EditCaption"|LeftMiddle|24)",
    R"(KO_TF|-1|+0|72|-1|"EditCaption"|LeftMiddle|24)",
    R"(KO_TO|-1|+0|72|-1|"EditCaption"|LeftMiddle|24)",
    R"(KO_BA|-1|+0|72|-1|"EditCaption"|LeftMiddle|24)",
    R"(OK_AST|-1|+1|24|-1|"EditCaption"|LeftMiddle|24)",
    R"(OK_FA|-1|-1|72|-1|"EditCaption"|LeftMiddle|24)",
};

// InputPanel indexes this array by TInputPanel, so the rows must stay in the enum's order: game,
// game specifics, team, player, scoring.
const TInputPanelSpec Panels[] = {
    {"mePartita", ieGame, GameLines},     {"meQuarters", ieGame, GameSpecificsLines},
    {"meSquadra", ieTeam, TeamLines},     {"mePlayer", iePlayers, PlayerLines},
    {"meScore", ieScoring, ScoringLines},
};

// Grid columns in display order. Each field named here is also a row of QuarterFields, so the grid
// finds a field for it.
constexpr TInputColumnSpec QuarterColumnSpecs[] = {
    {"Description", 300},
    {"TextTeamPoints", 120},
    {"TextOpponents_Points", 120},
};

// Every field named here is a row of PlayerFields. The titles "% FT", "% FG" and "% 3P" repeat
// those rows' own titles.
constexpr TInputColumnSpec PlayerColumnSpecs[] = {
    {"Number", 40},
    {"Description", 233},
    {"Position", 72},
    {"Total_Points", 54},
    {"Played_Time_str", 106},
    {"Score", 81},
    {"OK_T1", 40},
    {"KO_T1", 40},
    {"PER_T1", 60, "% FT"},
    {"OK_T2", 40},
    {"KO_T2", 40},
    {"PER_T2", 60, "% FG"},
    {"OK_T3", 40},
    {"KO_T3", 40},
    {"PER_T3", 60, "% 3P"},
    {"OK_OFF", 40},
    {"OK_DEF", 40},
    {"Total_Rebounds", 56}, // its title whole, "Tot.Reb." and "Tot.Rimb."
    {"OK_BS", 40},
    {"KO_BA", 40},
    {"OK_ST", 40},
    {"KO_TO", 40},
    {"OK_AST", 40},
    {"OK_FA", 40},
    {"KO_PF", 40},
    {"KO_TF", 40},
    {"Id", 80},
};

// Pairs a roster column's field name with its colour role for PlayerColumnColorRole.
struct TColumnRole {
    const char* Field;
    TColorAttribute Role;
};
// Each field appears once, so the linear search's first match is the only one. Number, Description
// and Id have no entry and keep the plain colours.
constexpr TColumnRole PlayerColumnRoles[] = {
    {"OK_T1", caOK},           {"OK_T2", caOK},
    {"OK_T3", caOK},           {"KO_T1", caKO},
    {"KO_T2", caKO},           {"KO_T3", caKO},
    {"PER_T1", caPerc},        {"PER_T2", caPerc},
    {"PER_T3", caPerc},        {"OK_OFF", caPositive},
    {"OK_DEF", caPositive},    {"OK_ST", caPositive},
    {"OK_AST", caPositive},    {"OK_BS", caPositive},
    {"OK_FA", caPositive},     {"Total_Rebounds", caPositive},
    {"KO_PF", caNegative},     {"KO_TF", caNegative},
    {"KO_TO", caNegative},     {"KO_BA", caNegative},
    {"Total_Points", caTotal}, {"Played_Time_str", caTime},
    {"Score", caScore},        {"Position", caPosition},
};

// Only the spec's non-default parts are written. Title only reaches fields that take captions, and
// a display format only reaches numeric or date-time fields; other field classes ignore it.
void ApplySpec(TField* field, const TInputFieldSpec& desc, const QStringList& sexValues,
               const QStringList& sexDescriptions) {
    // The label is the display label only: the edit caption reads it while
    // empty, so the form's translation of the display label is what the
    // data-entry panel shows.
    if (desc.Label)
        field->SetDisplayLabel(QString::fromUtf8(desc.Label));
    if (desc.Title)
        if (auto* captions = dynamic_cast<TQVFieldCaptions*>(field))
            captions->SetColumnTitle(QString::fromUtf8(desc.Title));
    if (desc.Size > 0)
        field->SetSize(desc.Size);
    // Written unconditionally, so a row without ifRequired clears a Required flag the field came
    // with.
    field->SetRequired((desc.Flags & ifRequired) != 0);
    // Read-only and hidden are only ever switched on here, never switched back off.
    if (desc.Flags & ifReadOnly)
        field->SetReadOnly(true);
    if (desc.Flags & ifHidden)
        field->SetVisible(false);
    if (desc.DisplayFormat) {
        const QString format = QString::fromUtf8(desc.DisplayFormat);
        if (auto* number = qobject_cast<TNumericField*>(field))
            number->SetDisplayFormat(format);
        else if (auto* date = qobject_cast<TDateTimeField*>(field))
            date->SetDisplayFormat(format);
    }
    // The combo box and its lists apply only to string attribute fields. A flagged field of
    // another class is left as a plain field.
    if (desc.Flags & ifSexValues)
        if (auto* values = dynamic_cast<TQVStringFieldAttributes*>(field)) {
            values->SetExtFieldType(xftComboBox);
            values->SetAllowedValuesList(sexValues);
            values->SetAllowedValueDescriptionsList(sexDescriptions);
        }
}

} // namespace

// A value outside the enum falls through to an empty span, so a loop over the result runs zero
// times.
TInputFieldSet InputFieldSet(TInputExposer exposer) {
    switch (exposer) {
    case ieGame:
        return GameFields;
    case ieQuarters:
        return QuarterFields;
    case ieTeam:
        return TeamFields;
    case iePlayers:
        return PlayerFields;
    case ieScoring:
        return ScoringFields;
    }
    return {};
}

// Indexed by enum value without a bounds check, so the names must keep TInputExposer's order and
// the value must be one of its members.
QString InputObjectClass(TInputExposer exposer) {
    static const char* const classes[] = {"TCNGame", "TCNQuarter", "TCNTeam", "TCNPlayer",
                                          "TCNScoring"};
    return QLatin1String(classes[exposer]);
}

void CreateInputFields(TQVInstantExposer& exposer, TInputExposer which,
                       const QStringList& sexValues, const QStringList& sexDescriptions) {
    // The attribute types, as the exposer's own field definitions give them.
    TQVInstantExposer probe;
    probe.SetGetDictionaryAttributes(false);
    probe.SetObjectClassName(InputObjectClass(which));
    probe.Open();
    for (const TInputFieldSpec& desc : InputFieldSet(which)) {
        const QString name = QString::fromUtf8(desc.Name);
        TField* field = nullptr;
        // A calculated row has no attribute to look up, so it always gets a string field of kind
        // fkCalculated.
        if (desc.Flags & ifCalculated) {
            field = new TQVStringField(&exposer);
            field->SetFieldKind(fkCalculated);
        } else {
            const TFieldDef* def = nullptr;
            // Exact, case-sensitive name match; the loop stops at the first definition found.
            for (int i = 0; i < probe.FieldDefs().Count() && !def; ++i)
                if (probe.FieldDefs()[i]->Name() == name)
                    def = probe.FieldDefs()[i];
            if (!def)
                throw EDatabaseError(
                    QStringLiteral("%1 has no field \"%2\"").arg(InputObjectClass(which), name));
            // The definition's size is set before ApplySpec, so a positive spec size overrides it.
            // Team Description becomes 100 whatever the attribute says, while a row of size 0
            // keeps the definition's size.
            field = exposer.CreateFieldForDef(*def);
            field->setParent(&exposer);
            field->SetSize(def->Size());
        }
        field->SetFieldName(name);
        // Named as designed fields are: the exposer's name and the field's.
        field->setObjectName(exposer.objectName() + name);
        ApplySpec(field, desc, sexValues, sexDescriptions);
        // Attached to the data set only after its name and spec are set.
        field->SetDataSet(&exposer);
    }
}

// Both Played_Time and Played_Time_str must exist on the data set. The time is read as a date-time
// and written back as text.
void CalcPlayedTimeStr(TDataSet* dataSet) {
    TField* time = dataSet->FieldByName(QStringLiteral("Played_Time"));
    dataSet->FieldByName(QStringLiteral("Played_Time_str"))
        ->SetAsStringValue(PlayedTimeStr(time->AsDateTime()));
}

// Indexes Panels directly, so the value must be a member of TInputPanel.
const TInputPanelSpec& InputPanel(TInputPanel panel) {
    return Panels[panel];
}

// Lines are joined with no trailing break; two lines "a" and "b" give "a\nb", and a panel without
// lines gives an empty string.
QString InputLayoutText(TInputPanel panel) {
    QStringList lines;
    for (const char* line : InputPanel(panel).Lines)
        lines << QString::fromUtf8(line);
    return lines.join(QLatin1Char('\n'));
}

std::span<const TInputColumnSpec> QuarterColumns() {
    return QuarterColumnSpecs;
}

std::span<const TInputColumnSpec> PlayerColumns() {
    return PlayerColumnSpecs;
}

// On false, role is left as the caller passed it, so read it only after a true result.
bool PlayerColumnColorRole(const QString& fieldName, TColorAttribute& role) {
    for (const TColumnRole& entry : PlayerColumnRoles)
        if (fieldName == QLatin1String(entry.Field)) {
            role = entry.Role;
            return true;
        }
    return false;
}
