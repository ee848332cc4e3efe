#pragma once

// The Excel export: a workbook from a template of the catalogue, filled with
// the game, its two teams and their players, the evaluation rules and the
// quarters, written beside the game file and opened.

#include <QObject>
#include <QString>

#include <span>

class TCNGame;
class TQVDataSource;
class TQVInstantExposer;

// One field of an exposer of the export.
enum TExportFieldType { eftString, eftInteger, eftFloat, eftDateTime, eftBoolean };
enum TExportFieldFlag : unsigned {
    efRequired = 0x1,
    efHidden = 0x2,
    efCalculated = 0x4, // worked out per record, not read from the model
};
struct TExportFieldSpec {
    const char* Name;
    TExportFieldType Type;
    int Size = 0;                 // texts; 0: the default size
    const char* Label = nullptr;  // null: the field's name
    const char* Format = nullptr; // numbers and date-times
    unsigned Flags = 0;           // TExportFieldFlag
};

// The seven tables, in the order the report is given them.
enum TExportTable {
    etPartita,
    etTeam,
    etTeamDetail,
    etOpponents,
    etOpponentsDetail,
    etScoring,
    etQuarters
};
inline constexpr int ExportTableCount = 7;
QString ExportTableName(TExportTable table);
std::span<const TExportFieldSpec> ExportFields(TExportTable table);

// The data module of one export: its exposers, data sources and fields.
class TdmExportFlexCel : public QObject {
    Q_OBJECT
public:
    explicit TdmExportFlexCel(QObject* owner = nullptr);
    ~TdmExportFlexCel() override;

    TQVInstantExposer* exPartita;
    TQVDataSource* dsPartita;
    TQVInstantExposer* exSquadra;
    TQVDataSource* dsSquadra;
    TQVInstantExposer* exPlayers;
    TQVInstantExposer* exOpponents;
    TQVDataSource* dsOpponents;
    TQVInstantExposer* exOpponentsPlayers;
    TQVInstantExposer* exScoring;
    TQVInstantExposer* exQuarters;

    // The exposer of a table.
    TQVInstantExposer* Exposer(TExportTable table) const;
    // Binds the exposers to the game and opens them, masters first.
    void Bind(TCNGame* game);
};

// Exports the game into the Excel template at templateIndex (0-based, in the
// order of the catalogue's Excel list): "<template name>_<game file name>.xlsx"
// in the game file's folder, then opened with the desktop's application. The
// workbook is made in memory and replaces an old one only once complete; an
// old output that cannot be replaced stops the export, before anything is
// read, with FILE_READ_ONLY or CANNOT_DELETE_FILE. Errors of the catalogue and the template
// reach the caller.
void ExportGameToExcel(TCNGame* game, const QString& gameFileName, int templateIndex);
