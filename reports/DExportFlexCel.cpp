/*
 * Describes the columns of seven export tables (the game, each team, each team's players, the
 * scoring rules and the quarters) as constant spec rows, and builds over a game's object graph the
 * exposer datasets a FlexCel report reads. The constructor creates every exposer, links the player
 * and quarter exposers as details of their masters through a container, and only then creates the
 * fields from the specs. Bind sets each master's subject and opens it before its detail; the
 * destructor closes details first. ExportGameToExcel chains these steps: template lookup, totals,
 * Bind, report run, opening the output file.
 */
#include "reports/DExportFlexCel.h"

#include "foundation/QVDB.h"
#include "foundation/QVFields.h"
#include "foundation/QVLibMessages.h"
#include "foundation/QVWin32.h"
#include "model/CNConfig.h"
#include "model/CNUtils.h"
#include "model/MScoring.h"
#include "model/QVInstantPresentation.h"
#include "reports/FlexCelReport.h"

#include <memory>

namespace {

// Short aliases keep each spec row on one line: R and H are flags OR-ed into the last column, and
// S, I, F, D and B fill the type column.
constexpr unsigned R = efRequired;
constexpr unsigned H = efHidden;
constexpr TExportFieldType S = eftString;
constexpr TExportFieldType I = eftInteger;
constexpr TExportFieldType F = eftFloat;
constexpr TExportFieldType D = eftDateTime;
constexpr TExportFieldType B = eftBoolean;

// Labels as the designed data module has them, typing slips included.
constexpr TExportFieldSpec GameFields[] = {
    {"Season", S, 30, nullptr, nullptr, R},
    {"Competition", S, 40, nullptr, nullptr, R},
    {"Turn", S, 40, "Turn/Day", nullptr, R},
    {"Place", S, 50, "Location", nullptr, R},
    {"Date_Time", D, 0, "Date-Time", "dd/mm/yyyy hh:nn", R},
    {"Description", S, 100},
    {"Id", S, 255},
    {"Regular_quarter_count", I, 0, "N\u00b0 of regular quarters", "#0", R},
    {"Regular_Quarter_Duration", I, 0, "Duration of regular quarter", "#0", R},
    {"Extratime_Duration", I, 0, "Extra time duration", "#0", R},
    {"Num_Players_Available", I, 0, "N\u00b0 of substitutes", "#0", R},
    {"Num_Players", I, 0, "N\u00b0 of players on court", "#0", R},
    {"Bonus_Fouls", I, 0, "Fouls bonus", "#0", R},
    {"Fouls_for_expulsion", I, 0, "Fouls for auto sent-off", "#0", R},
    {"UseShootingMap", B, 0, "Manage own shooting map"},
    {"UseShootingMap_Opponents", B, 0, "Manage opponent shooting map"},
    {"AutoStopTimeOnFouls", B, 0, "Auto stop timer on fouls"},
    {"Opponents.Description", S, 200},
    {"Team.Description", S, 200},
};

// ExportFields hands this one array to both etTeam and etOpponents, so a column added here appears
// in both tables.
constexpr TExportFieldSpec TeamFields[] = {
    {"Description", S, 100, "Team Name", nullptr, R},
    {"Lable", S, 3, "Team Label", nullptr, R},
    {"Team_manager", S, 50, "Team manager"},
    {"Coach", S, 50},
    {"Points", I, 0, "Pts", "#,##0"},
    {"Tot_Fouls", I, 0, "Team fouls", "#,##0"},
    {"Jersey_Color", I, 0, "Jersey Color", "#,##0"},
    {"Number_Color", I, 0, "Number color", "#,##0"},
    {"Logo", S, 50, "Team logo"},
    {"Background", S, 50, "Wallpaper"},
    {"Sex", S, 1},
    // What no player is credited with: the team rebounds (counted in the
    // team's REB) and the bench technicals (beside its TF, not in it).
    {"Tot_TeamRebs", I, 0, "Team rebounds", "#,##0"},
    {"Bench_Technicals", I, 0, "Bench technicals", "#,##0", efCalculated},
};

// Shared number format for counters: a value of 1234 shows as 1,234.
constexpr const char* Count = "#,##0";
// Serves both player tables, etTeamDetail and etOpponentsDetail. Played_Time_str is calculated and
// filled for each record by PlayedTimeOfRecord from Played_Time.
constexpr TExportFieldSpec PlayerFields[] = {
    {"Id", S, 0, "Id player", nullptr, R},
    {"Description", S, 100, nullptr, nullptr, R | H},
    {"Number", I, 0, "N\u00b0", Count, R},
    {"PlayerSurname", S, 30, "Surname", nullptr, R},
    {"PlayerName", S, 30, "Name", nullptr, R},
    {"PlayerNickname", S, 0, "Nickname"},
    {"Height", I, 0, nullptr, Count},
    {"Position", S},
    {"OK_T2", I, 0, "FGM", Count, H},
    {"OK_T3", I, 0, "3PM", Count, H},
    {"OK_T1", I, 0, "FTM", Count, H},
    {"KO_T2", I, 0, "E2", Count, H},
    {"KO_T3", I, 0, "E3", Count, H},
    {"KO_T1", I, 0, "E1", Count, H},
    {"OK_OFF", I, 0, "OFF", Count, H},
    {"OK_DEF", I, 0, "DEF", Count, H},
    {"OK_AST", I, 0, "AST", Count, H},
    {"OK_ST", I, 0, "ST", Count, H},
    {"KO_TO", I, 0, "TO", Count, H},
    {"KO_PF", I, 0, "PF", Count, H},
    {"KO_TF", I, 0, "TF", Count, H},
    {"Total_Points", I, 0, "Points", Count},
    {"Score", I, 0, nullptr, Count},
    {"Played_Time", D, 0, "Minutes", "dd/mm/yyyy"},
    {"StatusStr", S, 255, "Status"},
    {"Picture", S, 50, "Picture filename"},
    {"Status", I, 0, nullptr, Count, H},
    {"PER_T1", S, 0, "Free throws average"},
    {"PER_T2", S, 0, "Field goal average"},
    {"PER_T3", S, 0, "Three points average"},
    {"Played_Time_str", S, 10, "Minutes", nullptr, efCalculated},
    {"KO_BA", I, 0, "BA", Count},
    {"OK_FA", I, 0, "FA", Count},
    {"OK_BS", I, 0, "BS", Count},
    {"Total_Rebounds", I, 0, "Tot.Reb.", Count},
    {"PERC_T1", F, 0, "FT%", "#,##0.00"},
    {"PERC_T2", F, 0, "FG%", "#,##0.00"},
    {"PERC_T3", F, 0, "3P%", "#,##0.00"},
    {"BirthDate", D, 0, "Birth Date", "dd/mm/yyyy"},
    {"Weight", F, 0, nullptr, "##0.00"},
    {"Sex", S, 1},
    {"TOT_T1", I, 0, nullptr, "###0"},
    {"TOT_T2", I, 0, nullptr, "###0"},
    {"TOT_T3", I, 0, nullptr, "###0"},
};

// The counter columns share their names with the player counters, but their labels spell each
// event out in full.
constexpr TExportFieldSpec ScoringFields[] = {
    {"Id", S, 255, "Rules types"},
    {"Description", S, 100, "File name"},
    {"OK_T2", I, 0, "2 pts field goal made", Count},
    {"OK_T3", I, 0, "3 pts field goal made", Count},
    {"OK_T1", I, 0, "Free throw made", Count},
    {"KO_T2", I, 0, "Missed 2 pts throw", Count},
    {"KO_T3", I, 0, "Missed 3 pts throw", Count},
    {"KO_T1", I, 0, "Missed free throw", Count},
    {"OK_OFF", I, 0, "Offensive Rebound", Count},
    {"OK_DEF", I, 0, "Defensive Rebound", Count},
    {"OK_ST", I, 0, "Steal", Count},
    {"OK_BS", I, 0, "Block", Count},
    {"OK_AST", I, 0, "Assist", Count},
    {"KO_PF", I, 0, "Foul", Count},
    {"KO_TF", I, 0, "Technical faul", Count},
    {"KO_TO", I, 0, "Turnover", Count},
    {"KO_BA", I, 0, "Block against", Count},
    {"OK_FA", I, 0, "Foul against", Count},
};

// No row here has a label or flag, so CreateFields sets no display label on these fields, marks
// none required and leaves all of them visible.
constexpr TExportFieldSpec QuarterFields[] = {
    {"Durata_minuti", I, 0, nullptr, "###0"},
    {"Opponents_Fouls", I, 0, nullptr, "###0"},
    {"Team_Fouls", I, 0, nullptr, "###0"},
    {"Opponents_TeamRebs", I, 0, nullptr, "###0"},
    {"Team_TeamRebs", I, 0, nullptr, "###0"},
    {"Number", I, 0, nullptr, "###0"},
    {"Opponents_Points", I, 0, nullptr, "###0"},
    {"TeamPoints", I, 0, nullptr, "###0"},
    {"Team_Partial_Points", I, 0, nullptr, "###0"},
    {"TextOpponents_Points", S, 255},
    {"TextTeamPoints", S, 255},
    {"Extratime", B},
    {"Timer", D},
    {"Opponents_Partial_Points", I, 0, nullptr, "###0"},
    {"Id", S, 32},
    {"UpdateTimeStamp", D},
    {"Description", S, 200},
};

// The owner is the exposer, so the field is freed with it as its Qt parent. A type outside the
// five enum values yields nullptr.
TField* NewField(TExportFieldType type, QObject* owner) {
    switch (type) {
    case eftString:
        return new TQVStringField(owner);
    case eftInteger:
        return new TQVIntegerField(owner);
    case eftFloat:
        return new TQVFloatField(owner);
    case eftDateTime:
        return new TQVDateTimeField(owner);
    case eftBoolean:
        return new TQVBooleanField(owner);
    }
    return nullptr;
}

// Builds one field per spec row of the table and attaches it to the exposer. Size is set only when
// positive. A format is applied only to numeric and date-time fields, so one given for a string or
// boolean is ignored.
void CreateFields(TQVInstantExposer* exposer, TExportTable table) {
    for (const TExportFieldSpec& fieldSpec : ExportFields(table)) {
        TField* field = NewField(fieldSpec.Type, exposer);
        const QString name = QString::fromUtf8(fieldSpec.Name);
        field->SetFieldName(name);
        // The object name joins the exposer name and the field name with its dots removed: on
        // exPartita, "Opponents.Description" becomes "exPartitaOpponentsDescription".
        field->setObjectName(exposer->objectName() + QString(name).remove(QLatin1Char('.')));
        if (fieldSpec.Size > 0)
            field->SetSize(fieldSpec.Size);
        if (fieldSpec.Label)
            field->SetDisplayLabel(QString::fromUtf8(fieldSpec.Label));
        field->SetRequired((fieldSpec.Flags & efRequired) != 0);
        field->SetVisible((fieldSpec.Flags & efHidden) == 0);
        // Calculated fields hold no stored value; the exposer's OnCalcFields handler fills them
        // for each record.
        if (fieldSpec.Flags & efCalculated)
            field->SetFieldKind(fkCalculated);
        if (fieldSpec.Format) {
            if (auto* number = qobject_cast<TNumericField*>(field))
                number->SetDisplayFormat(QString::fromUtf8(fieldSpec.Format));
            else if (auto* date = qobject_cast<TDateTimeField*>(field))
                date->SetDisplayFormat(QString::fromUtf8(fieldSpec.Format));
        }
        // Attached only once fully configured.
        field->SetDataSet(exposer);
    }
}

// OnCalcFields handler of both player exposers. Both fields must exist, which CreateFields ensures
// for every table that uses PlayerFields.
void PlayedTimeOfRecord(TDataSet* dataSet) {
    dataSet->FieldByName(QStringLiteral("Played_Time_str"))
        ->SetAsStringValue(
            PlayedTimeStr(dataSet->FieldByName(QStringLiteral("Played_Time"))->AsDateTime()));
}

// The technical fouls of the bench, as the scoreboard lists them. A team's TF
// is its players' technicals (the team's KO_TF, as its shot map shows it); the
// bench's are a figure of their own, never added into it.
void BenchTechnicalsOfRecord(TDataSet* dataSet) {
    // The static_cast holds because this handler is assigned only to exSquadra and exOpponents.
    // When the current object is not a TCNTeam, the dynamic_cast yields null and the field gets 0.
    const auto* team =
        dynamic_cast<const TCNTeam*>(static_cast<TQVInstantExposer*>(dataSet)->CurrentObject());
    dataSet->FieldByName(QStringLiteral("Bench_Technicals"))
        ->SetAsIntegerValue(team ? team->FoulsCount() : 0);
}

} // namespace

// Indexed by the enum value, so the order must follow TExportTable. These are the names under
// which ExportGameToExcel registers each table with the report.
QString ExportTableName(TExportTable table) {
    static const char* const names[] = {"Partita",         "Team",    "TeamDetail", "Opponents",
                                        "OpponentsDetail", "Scoring", "Quarters"};
    return QLatin1String(names[table]);
}

// For a value outside the enum, the span is empty and CreateFields then creates no field.
std::span<const TExportFieldSpec> ExportFields(TExportTable table) {
    switch (table) {
    case etPartita:
        return GameFields;
    case etTeam:
    case etOpponents:
        return TeamFields;
    case etTeamDetail:
    case etOpponentsDetail:
        return PlayerFields;
    case etScoring:
        return ScoringFields;
    case etQuarters:
        return QuarterFields;
    }
    return {};
}

// Every exposer and data source is parented to this module, and so is freed with it.
TdmExportFlexCel::TdmExportFlexCel(QObject* owner) : QObject(owner) {
    setObjectName(QStringLiteral("dmExportFlexCel"));
    auto exposer = [this](const char* name, const char* className) {
        auto* ex = new TQVInstantExposer(this);
        ex->setObjectName(QLatin1String(name));
        ex->SetGetDictionaryAttributes(false);
        ex->SetObjectClassName(QLatin1String(className));
        return ex;
    };
    // The data sources serve as masters for the detail exposers; AutoEdit is set on each of them.
    auto source = [this](const char* name, TQVInstantExposer* over) {
        auto* ds = new TQVDataSource(this);
        ds->setObjectName(QLatin1String(name));
        ds->SetDataSet(over);
        ds->SetAutoEdit(true);
        return ds;
    };
    exPartita = exposer("exPartita", "TCNGame");
    exPartita->SetOptions(0);
    dsPartita = source("dsPartita", exPartita);
    exSquadra = exposer("exSquadra", "TCNTeam");
    exSquadra->SetOptions(eoSyncEdit);
    dsSquadra = source("dsSquadra", exSquadra);
    exOpponents = exposer("exOpponents", "TCNTeam");
    exOpponents->SetOptions(eoSyncEdit);
    dsOpponents = source("dsOpponents", exOpponents);
    // Both team tables share the handler that fills Bench_Technicals.
    exSquadra->OnCalcFields = BenchTechnicalsOfRecord;
    exOpponents->OnCalcFields = BenchTechnicalsOfRecord;
    exPlayers = exposer("exPlayers", "TCNPlayer");
    exOpponentsPlayers = exposer("exOpponentsPlayers", "TCNPlayer");
    // Each player exposer is a detail listing the "Players" container of the team current in its
    // master, so it follows exSquadra or exOpponents respectively.
    for (auto [players, master] :
         {std::pair{exPlayers, dsSquadra}, std::pair{exOpponentsPlayers, dsOpponents}}) {
        players->SetContainerName(QStringLiteral("Players"));
        players->SetMasterSource(master);
        players->SetMode(TInstantAccessMode::amContent);
        players->SetFieldOptions(foObjects | foThorough);
        players->SetOptions(eoSyncEdit);
        players->SetRefreshLayoutFields(QStringLiteral("Id"));
        players->OnCalcFields = PlayedTimeOfRecord;
    }
    // exScoring has no master; Bind gives it the game's scoring rules as its subject.
    exScoring = exposer("exScoring", "TCNScoring");
    exQuarters = exposer("exQuarters", "TCNQuarter");
    // The quarters follow the game through its "Quarters" container.
    exQuarters->SetContainerName(QStringLiteral("Quarters"));
    exQuarters->SetMasterSource(dsPartita);
    exQuarters->SetMode(TInstantAccessMode::amContent);
    // Fields are created only after every exposer exists, with Exposer mapping each table value to
    // its exposer.
    for (int t = 0; t < ExportTableCount; ++t)
        CreateFields(Exposer(TExportTable(t)), TExportTable(t));
}

TdmExportFlexCel::~TdmExportFlexCel() {
    // Details before their masters, so that none follows a master being freed.
    for (TQVInstantExposer* ex :
         {exQuarters, exScoring, exOpponentsPlayers, exOpponents, exPlayers, exSquadra, exPartita})
        ex->Close();
}

// Returns nullptr for a value outside the enum.
TQVInstantExposer* TdmExportFlexCel::Exposer(TExportTable table) const {
    switch (table) {
    case etPartita:
        return exPartita;
    case etTeam:
        return exSquadra;
    case etTeamDetail:
        return exPlayers;
    case etOpponents:
        return exOpponents;
    case etOpponentsDetail:
        return exOpponentsPlayers;
    case etScoring:
        return exScoring;
    case etQuarters:
        return exQuarters;
    }
    return nullptr;
}

// Each master gets its subject and opens before its detail, since the player and quarter exposers
// have no subject of their own and read the container of their master's current object. The game
// must have a team, opponents and scoring rules, because each is passed on without a check.
void TdmExportFlexCel::Bind(TCNGame* game) {
    exPartita->SetSubject(game);
    exPartita->Open();
    exSquadra->SetSubject(game->Team());
    exSquadra->Open();
    exPlayers->Open();
    exOpponents->SetSubject(game->Opponents());
    exOpponents->Open();
    exOpponentsPlayers->Open();
    exScoring->SetSubject(game->Scoring_Rules());
    exScoring->Open();
    exQuarters->Open();
}

// templateIndex is zero-based here; the template list is asked for index + 1.
void ExportGameToExcel(TCNGame* game, const QString& gameFileName, int templateIndex) {
    const auto module = std::make_unique<TdmExportFlexCel>();
    QString templateFile, styleFile;
    TTemplateOptions options;
    GetCNTemplateList()->GetTemplateFileOptions(ttExcel, templateIndex + 1, game->DoubleTeam(),
                                                templateFile, styleFile, options);
    const QString output = MakeDerivedFileName(gameFileName, templateFile, QStringLiteral("xlsx"));
    // Checked before anything is recalculated or bound, so a refused output file stops the export
    // early.
    CheckReplaceableFile(output);
    // Totals are recalculated before Bind, so the opened tables read current figures.
    game->Team()->RecalcTotals();
    game->Opponents()->RecalcTotals();
    module->Bind(game);
    // Declared after module, the report is destroyed first, while the exposers it was given still
    // exist.
    const std::unique_ptr<TFlexCelReport> report = CreateFlexCelReport();
    // Every table is registered under its ExportTableName, which the template refers to.
    for (int t = 0; t < ExportTableCount; ++t)
        report->AddTable(ExportTableName(TExportTable(t)), module->Exposer(TExportTable(t)));
    report->Run(templateFile, output);
    // The finished workbook is opened in the program the shell associates with it.
    OpenWithShell(output);
}
