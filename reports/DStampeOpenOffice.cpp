/*
 * Fills a LibreOffice document from a catalogue template with one game and stores it beside the
 * game file. The data module's constructor registers its ExportGameToOpenOffice as the
 * program-wide export routine, and the free ExportGameToOpenOffice calls whatever is registered.
 * The member function resolves the template, recomputes both teams' totals and checks the output
 * folder. It then hands off to the Writer producer or to the custom sheet or text fill, which
 * writes named cells, user fields and player rows. Every path stores through StoreAndClose, and
 * FGame and the exposer's subject are set only for the print under way.
 */
#include "reports/DStampeOpenOffice.h"

#include "foundation/QVLibMessages.h"
#include "foundation/QVStrUtils.h"
#include "foundation/QVWin32.h"
#include "foundation/QVXMessage.h"
#include "model/CNConfig.h"
#include "model/CNTypes.h"
#include "model/CNUtils.h"
#include "model/MScoring.h"
#include "model/QVInstantPresentation.h"
#include "platform/os/FileOps.h"
#include "platform/os/ShellOpen.h"
#include "platform/rtl/AtomicFile.h"
#include "platform/rtl/Guards.h"
#include "reports/OOoComponents.h"
#include "reports/QVOOoDocProducer.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cmath>
#include <functional>

namespace {

// A function-local static shared by SetGameOfficeExport, GameOfficeExport and
// ExportGameToOpenOffice; it is built on first use, so it exists whichever of them runs first.
TGameOfficeExport& OfficeExport() {
    static TGameOfficeExport routine;
    return routine;
}

// Format puts the output path in place of %s.
const QString DocumentStoredText =
    QStringLiteral("The document was stored as \"%s\".\nNo program on this computer opens it.");

// TeamRange is looked up both as a spreadsheet cell range and as the Writer text table of the
// team; OpponentsRange is used only by the spreadsheet fill.
const QString TeamRange = QStringLiteral("TeamDetailRows");
const QString OpponentsRange = QStringLiteral("OpponentsDetailRows");

// The weights of the evaluation rules, by cell name.
struct TScoringCell {
    const char* Name;
    TStatCode Code;
};
// Thirteen cells, written in this order after the quarter cells; each takes the game's
// scoring-rule weight for its code.
constexpr TScoringCell ScoringCells[] = {
    {"Scoring.OK_T1", scOK_T1}, {"Scoring.OK_T2", scOK_T2}, {"Scoring.OK_T3", scOK_T3},
    {"Scoring.KO_T1", scKO_T1}, {"Scoring.KO_T2", scKO_T2}, {"Scoring.KO_T3", scKO_T3},
    {"Scoring.RO", scOK_OFF},   {"Scoring.RD", scOK_DEF},   {"Scoring.PR", scOK_ST},
    {"Scoring.A", scOK_AST},    {"Scoring.F", scKO_PF},     {"Scoring.FT", scKO_TF},
    {"Scoring.PP", scKO_TO},
};

// A quarter the game does not have yet empties its cell.
Variant QuarterPoints(const TCNGame* game, bool ownTeam, int quarter) {
    // A null from the game becomes Empty, the value that clears a cell.
    const Variant points = game->GetQuarterPoints(ownTeam, quarter);
    return points.IsNull() ? Variant() : points;
}

// Adds eight cells per team: "<prefix>1Q".."4Q" from quarters 1–4, then "<prefix>1ts".."4ts" from
// quarters 5–8; e.g. q = 2 on the opponents' side gives "Opponents.2ts" with quarter 6.
void AddQuarterCells(std::vector<TOfficeCellValue>& cells, const TCNGame* game, bool ownTeam) {
    const QString prefix = ownTeam ? QStringLiteral("Team.") : QStringLiteral("Opponents.");
    for (int q = 1; q <= 4; ++q)
        cells.push_back({prefix + QString::number(q) + "Q", QuarterPoints(game, ownTeam, q)});
    for (int q = 1; q <= 4; ++q)
        cells.push_back({prefix + QString::number(q) + "ts", QuarterPoints(game, ownTeam, q + 4)});
}

// Texts go in as texts, so that a name, a date or a description is never
// read as a number, a date value or a formula; numbers as numbers.
void WriteSheetValue(IOfficeSheetCell& cell, const Variant& value) {
    // Only non-date strings go through SetString; Empty, null, numbers and date-times go to
    // OOoWriteCalcValue. Office errors are rethrown as EOpenOfficeException with the error's type
    // name in front.
    try {
        if (!value.IsEmptyOrNull() && !value.IsDateTime() &&
            value.Value().typeId() == QMetaType::QString)
            cell.SetString(value.AsString());
        else
            OOoWriteCalcValue(cell, value);
    } catch (const EOfficeError& e) {
        throw EOpenOfficeException(e.TypeName() + ": " + e.Message());
    }
}

// The office opens the template as a new, untitled document.
void LoadAsNewDocument(TOOoDocument* document, const QString& templateFile) {
    document->SetFileName(templateFile);
    document->MediaDescriptor()->AsTemplate = false;
    document->MediaDescriptor()->Hidden = false;
    document->LoadDocument();
}

// The office stores to a file of the program's making beside the output;
// the program then puts the stored bytes in place as it writes every file. So
// a link or a file already at the output name is replaced, never written
// through, and a failed store leaves the old output as it was. The document
// is closed before its file is taken.
void StoreAndClose(TOOoDocument* document, const QString& output,
                   const std::function<void(const QString& fileName)>& store) {
    // For output "/g/Box_m1.ods", the stored file is "/g/.Box_m1-XXXXXX.ods" with the X's
    // replaced, in the same folder as the output.
    const QFileInfo info(output);
    QTemporaryFile stored(info.absolutePath() + "/." + info.completeBaseName() + "-XXXXXX." +
                          info.suffix());
    if (!stored.open())
        throw EFCreateError(
            Format("Cannot create file \"%s\". %s", {output, stored.errorString()}));
    // The handle is closed so the office can write to the name; the QTemporaryFile object still
    // removes the file when it leaves scope, including when store or the read below raises.
    stored.close();
    store(stored.fileName());
    document->CloseDocument();
    QFile bytes(stored.fileName());
    if (!bytes.open(QIODevice::ReadOnly))
        throw EFOpenError(Format("Cannot open file \"%s\". %s", {output, bytes.errorString()}));
    // The output changes only here, after the store succeeded and the document was closed.
    WriteFileAtomic(output, bytes.readAll());
}

// The stored document is opened in the user's office program; without one,
// the user learns where it is.
void OpenStored(const QString& output) {
    if (!ShellOpenFile(output))
        ShowMessageDlg(Format(DocumentStoredText, {output}), mtInformation, {mbOK}, 0);
}

void StoreCloseAndOpen(TOOoDocument* document, const QString& output) {
    StoreAndClose(document, output, [document](const QString& fileName) {
        document->SaveAsDocument(fileName, true, false);
    });
    OpenStored(output);
}

} // namespace

// Team, Opponents and Scoring_Rules are dereferenced unchecked, so the game must have all three.
// The result is 24 fixed cells, then 8 own-team quarter cells, 8 opponent ones and 13 weights: 53
// in all. Date_Time goes in as its short text, so WriteSheetValue stores it as text, not as a
// date.
std::vector<TOfficeCellValue> GameSheetCells(const TCNGame* game) {
    const TCNTeam* team = game->Team();
    const TCNTeam* opponents = game->Opponents();
    const TCNQuarter* quarter = game->GetCurrentQuarter();
    std::vector<TOfficeCellValue> cells = {
        {"Partita.Season", game->Season()},
        {"Partita.Competition", game->Competition()},
        {"Partita.Turn", game->Turn()},
        {"Partita.Place", game->Place()},
        {"Partita.Date_Time", DateTimeToShortStr(game->Date_Time())},
        {"Partita.Regular_quarter_count", game->Regular_quarter_count()},
        {"Partita.Regular_Quarter_Duration", game->Regular_Quarter_Duration()},
        {"Partita.Durata_tempo_supplementare", game->Extratime_Duration()},
        {"Partita.Bonus_fouls", game->Bonus_Fouls()},
        {"Partita.Num_Players_Available", game->Num_Players_Available()},
        {"Partita.Num_Players", game->Num_Players()},
        {"Partita.Fouls_for_expulsion", game->Fouls_for_expulsion()},
        {"Partita.Status", StatusPartitaDescription(game->Status())},
        // A game without quarters has no current one: both cells are cleared.
        {"Partita.Tempo", quarter ? Variant(quarter->Description()) : Variant()},
        {"Partita.Timer",
         quarter ? Variant(TimeToHourMinSecStr(Variant::FromDateTime(quarter->Timer()), ':'))
                 : Variant()},
        {"Team.Description", team->Description()},
        {"Team.Description_Top", team->Description()},
        {"Team.Points", team->Points()},
        {"Team.Coach", team->Coach()},
        {"Team.Team_manager", team->Team_manager()},
        {"Opponents.Description", opponents->Description()},
        {"Opponents.Description_Top", opponents->Description()},
        {"Opponents.Points", opponents->Points()},
        {"Opponents.Coach", opponents->Coach()},
    };
    AddQuarterCells(cells, game, true);
    AddQuarterCells(cells, game, false);
    const TCNScoring* scoring = game->Scoring_Rules();
    for (const TScoringCell& cell : ScoringCells)
        cells.push_back({QLatin1String(cell.Name), scoring->Weight(cell.Code)});
    return cells;
}

double PlayedTimeNumber(TDateTime playedTime) {
    // TDateTime counts days, so days × 86400 rounded gives whole seconds; 1 h 2 min 30 s = 3750 s
    // gives 62 + 30/100 = 62.3.
    const qint64 seconds = qRound64(playedTime * 86400.0);
    return double(seconds / 60) + double(seconds % 60) / 100.0;
}

// Played_Time is matched ignoring case and surrounding spaces, before any attribute lookup. Int,
// LongLong and Double values come back unchanged; booleans, date-times, empty values and texts
// come back as the attribute's AsString.
Variant PlayerColumnValue(const TCNPlayer* player, const QString& attribute) {
    if (SameText(Trim(attribute), QStringLiteral("Played_Time")))
        return PlayedTimeNumber(player->Played_Time());
    const TInstantAttribute* found = player->AttributeByName(Trim(attribute));
    // Counts stay numbers; everything else is its text.
    const Variant value = found->AsVariant();
    if (!value.IsEmptyOrNull() && !value.IsDateTime()) {
        const int type = value.Value().typeId();
        if (type == QMetaType::Int || type == QMetaType::LongLong || type == QMetaType::Double)
            return value;
    }
    return found->AsString();
}

// ---------------------------------------------------------------------------
// TdmStampeOpenOffice

TdmStampeOpenOffice::TdmStampeOpenOffice(QObject* owner) : QObject(owner) {
    setObjectName(QLatin1String(StampeOpenOfficeModuleName));
    Calc = new TOOoCalc(this);
    Calc->setObjectName(QStringLiteral("Calc"));
    Calc->PrinterDescriptor()->PaperFormat = pfA3;
    Writer = new TOOoWriter(this);
    Writer->setObjectName(QStringLiteral("Writer"));
    Writer->PrinterDescriptor()->PaperFormat = pfA3;
    // exPartita exposes a TCNGame with every detail field and nested object, without dictionary
    // attributes; it is the master data set of the Writer producer below.
    exPartita = new TQVInstantExposer(this);
    exPartita->setObjectName(QStringLiteral("exPartita"));
    exPartita->SetObjectClassName(QStringLiteral("TCNGame"));
    exPartita->SetFieldOptions(foThorough | foRecurseNesting);
    exPartita->IncludeFieldOptions()->SetAllDetailFields(true);
    exPartita->SetGetDictionaryAttributes(false);
    OOoWDocProd = new TOOoWriterDocProducer(this);
    OOoWDocProd->setObjectName(QStringLiteral("OOoWDocProd"));
    OOoWDocProd->TemplateExtension = QStringLiteral(".ott");
    OOoWDocProd->DocExtension = QStringLiteral(".odt");
    OOoWDocProd->PaperFormat = QStringLiteral("A4");
    OOoWDocProd->SetMasterDataSet(exPartita);
    // The alias is the prefix OnIncludeField sees: "TCNGame" plus "." plus a field name is the
    // path looked up in the chosen fields.
    OOoWDocProd->SetMasterAliasName(QStringLiteral("TCNGame"));
    OOoWDocProd->SingleMasterRecord = true;
    OOoWDocProd->SetReadOnlyDocument(false);
    OOoWDocProd->SetDocLanguageValue(mlItalian);
    // The routine captures this; the destructor empties it, so no call can reach a destroyed
    // module.
    SetGameOfficeExport([this](TCNGame* game, const QString& gameFileName, int templateIndex) {
        ExportGameToOpenOffice(game, gameFileName, templateIndex);
    });
}

TdmStampeOpenOffice::~TdmStampeOpenOffice() {
    SetGameOfficeExport({});
    exPartita->Close();
}

void TdmStampeOpenOffice::ExportGameToOpenOffice(TCNGame* game, const QString& gameFileName,
                                                 int templateIndex) {
    QString templateFile, styleFile;
    TTemplateOptions options;
    // The catalogue counts from 1, so templateIndex 0 asks for entry 1; DoubleTeam is passed to
    // the catalogue lookup with the template's kind and index.
    GetCNTemplateList()->GetTemplateFileOptions(ttOpenOffice, templateIndex + 1, game->DoubleTeam(),
                                                templateFile, styleFile, options);
    // Totals are recomputed before any cell, field or row reads the teams.
    game->Team()->RecalcTotals();
    game->Opponents()->RecalcTotals();
    // A suffix of "ots", in any case, means a spreadsheet template and an .ods output; any other
    // suffix gives .odt.
    const bool sheet = SameText(QFileInfo(templateFile).suffix(), QStringLiteral("ots"));
    const QString output = MakeDerivedFileName(
        gameFileName, templateFile, sheet ? QStringLiteral("ods") : QStringLiteral("odt"));
    CheckReplaceableFile(output);
    // Checked before the office fills anything: the document is stored there last.
    const QString folder = QFileInfo(output).absolutePath();
    if (!FolderTakesNewFiles(folder))
        throw Exception(Format(FOLDER_READ_ONLY(), {output, folder}));
    // Runs on every exit, errors included, so Game() is null again and exPartita no longer holds
    // the game after each print.
    TScopeExit clear([this] {
        exPartita->SetSubject(nullptr);
        FGame = nullptr;
    });
    // Without tsCustomProducer the Writer producer does the work and FGame stays null.
    if (!options.testFlag(tsCustomProducer)) {
        PrintGeneric(game, templateFile, output);
        return;
    }
    FGame = game;
    if (sheet)
        PrintCustomSheet(templateFile, output);
    else
        PrintCustomText(templateFile, output);
}

void TdmStampeOpenOffice::PrintGeneric(TCNGame* game, const QString& templateFile,
                                       const QString& output) {
    exPartita->SetSubject(game);
    // The template is generated only when the file is missing and the hook returns true. It is
    // built from DefaultTemplate.ott in the template's folder and written to the template's own
    // path.
    if (!QFileInfo::exists(templateFile) &&
        RunSelectTemplateFieldsHook(exPartita, true, templateFile, {}, FChosenFields)) {
        OOoWDocProd->TemplateFileName =
            QFileInfo(templateFile).dir().filePath(QStringLiteral("DefaultTemplate.ott"));
        OOoWDocProd->OutputFileName = templateFile;
        // A copy, captured by value, so the filter sees the list as it was when generation
        // started.
        const QStringList chosen = FChosenFields;
        OOoWDocProd->OnIncludeField = [chosen](TDataSet*, const QString& alias, TField* field,
                                               bool& include) {
            // Alias "TCNGame" and field "Season" give "TCNGame.Season", an empty alias gives
            // "Season", and the field is included only if that exact string is in the list.
            const QString path =
                alias.isEmpty() ? field->FieldName() : alias + "." + field->FieldName();
            include = chosen.contains(path);
        };
        // The filter is dropped when the block ends, even if generation raises, so it applies only
        // to this generation.
        TScopeExit keepAll([this] { OOoWDocProd->OnIncludeField = {}; });
        OOoWDocProd->AutoCreateTemplate(false);
    }
    OOoWDocProd->TemplateFileName = templateFile;
    // The output name set for generation is cleared; the document is stored by StoreAndClose
    // instead.
    OOoWDocProd->OutputFileName.clear();
    TOOoDocument* document = OOoWDocProd->OOoDocument();
    // Closes the producer's document on any exit, including when filling or storing raises.
    TScopeExit close([document] { document->CloseDocument(); });
    OOoWDocProd->AutoCreateDocument(false, dpmPreview, false);
    StoreAndClose(document, output,
                  [this](const QString& fileName) { OOoWDocProd->SaveDocument(fileName, false); });
    OpenStored(output);
}

void TdmStampeOpenOffice::PrintCustomSheet(const QString& templateFile, const QString& output) {
    TScopeExit close([this] { Calc->CloseDocument(); });
    LoadAsNewDocument(Calc, templateFile);
    // A name the sheet lacks is skipped.
    std::unique_ptr<IOfficeSheet> sheet = Calc->Document()->Sheet(QString());
    for (const TOfficeCellValue& cell : GameSheetCells(FGame))
        if (std::unique_ptr<IOfficeSheetCell> target = sheet->CellByName(cell.Name))
            WriteSheetValue(*target, cell.Value);
    // The team range is always filled and must exist; the opponents' range is touched only when
    // they have players, so a template may lack it for such games.
    FillPlayerRange(TeamRange, FGame->Team());
    if (FGame->Opponents()->PlayersCount() > 0)
        FillPlayerRange(OpponentsRange, FGame->Opponents());
    StoreCloseAndOpen(Calc, output);
}

// A missing range raises before any cell is written.
void TdmStampeOpenOffice::FillPlayerRange(const QString& rangeName, const TCNTeam* team) {
    // The office's lookup of a missing range gives nothing: the print stops here.
    if (!Calc->Document()->Sheet(QString())->RangeByName(rangeName))
        throw EOpenOfficeException(
            QStringLiteral("com.sun.star.uno.RuntimeException: no cell range named \"%1\"")
                .arg(rangeName));
    Calc->PerformTableCellAction(
        [team](IOfficeSheetCell& cell, const QString& title, int row, int, Variant&) {
            // Rows count from 1, so row 3 reads player index 2. Columns with blank titles and rows
            // past the player count are left as they are.
            if (Trim(title).isEmpty() || row > team->PlayersCount())
                return;
            WriteSheetValue(cell, PlayerColumnValue(team->GetPlayers(row - 1), title));
        },
        rangeName, 2, team->PlayersCount());
}

void TdmStampeOpenOffice::PrintCustomText(const QString& templateFile, const QString& output) {
    // Both handlers are cleared before closing because OnSetCellText holds a reference to a list
    // local to this function.
    TScopeExit close([this] {
        Writer->OnGetUserFields = {};
        Writer->OnSetCellText = {};
        Writer->CloseDocument();
    });
    LoadAsNewDocument(Writer, templateFile);
    const TCNGame* game = FGame;
    // A user field whose name is no attribute of the game keeps the value it had.
    Writer->OnGetUserFields = [game](IOfficeFieldMaster&, const QString& name, Variant& value) {
        if (const TInstantAttribute* attribute = game->FindAttribute(name))
            value = attribute->AsString();
    };
    Writer->GetUserFieldsValues();
    // Each column shows the attribute its row-2 cell names, read before any
    // row is written.
    QStringList attributes;
    // Row-2 cells are read from column 1 until GetCellByRowCol gives null; without the table the
    // list stays empty and no column is filled.
    if (std::unique_ptr<IOfficeTextTable> table = Writer->Document()->TextTableByName(TeamRange))
        for (int col = 1;; ++col) {
            std::unique_ptr<IOfficeTextCell> cell = Writer->GetCellByRowCol(*table, 2, col);
            if (!cell)
                break;
            attributes << Trim(cell->Text());
        }
    const TCNTeam* team = game->Team();
    Writer->OnSetCellText = [team, &attributes](IOfficeTextCell&, const QString&, int row, int col,
                                                QString& text) {
        // value() gives an empty string past the list's end, so a column without a title is
        // skipped.
        const QString attribute = attributes.value(col - 1);
        if (attribute.isEmpty() || row > team->PlayersCount())
            return;
        text = OOoVariantToString(PlayerColumnValue(team->GetPlayers(row - 1), attribute));
    };
    Writer->SetTableContent(TeamRange, 2, team->PlayersCount());
    StoreCloseAndOpen(Writer, output);
}

// ---------------------------------------------------------------------------

void SetGameOfficeExport(TGameOfficeExport exportRoutine) {
    // Replaces any earlier routine; an empty function unregisters it.
    OfficeExport() = std::move(exportRoutine);
}

const TGameOfficeExport& GameOfficeExport() {
    return OfficeExport();
}

void ExportGameToOpenOffice(TCNGame* game, const QString& gameFileName, int templateIndex) {
    // An empty routine means no data module is alive to run the export.
    if (!OfficeExport())
        throw Exception(QStringLiteral("The office prints are not available"));
    OfficeExport()(game, gameFileName, templateIndex);
}

// The meta-objects live in this object file, with the code that needs them.
#include "moc_DStampeOpenOffice.cpp"
