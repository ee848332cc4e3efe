/*
 * Tests of exporting a game to a spreadsheet workbook, with the report run recorded instead of
 * written. ExportGameToExcel picks a template from the type number and the game's double-team
 * flag, recomputes the team totals, fills seven named tables from TdmExportFlexCel's exposer data
 * sets in a fixed order, then replaces the output atomically and opens it. The checks cover table
 * order and fields, labels and formats, how played time is shown, and totals that are recomputed
 * yet leave a freshly read game unchanged. They also cover refusing outputs that cannot be
 * replaced and failures that keep the old workbook with no leftover files.
 */
#include "ExportFixture.h"

#include "foundation/QVFields.h"
#include "model/QVInstantPresentation.h"
#include "platform/rtl/AtomicFile.h"
#include "platform/rtl/StopRequest.h"
#include "platform/xlsx/XlsxPackage.h"
#include "platform/xlsx/XlsxRefs.h"
#include "reports/DExportFlexCel.h"

#include "support/RecordingFlexCelReport.h"

#include <QFileInfo>

#include <optional>

namespace {

using ExcelExport = ExportTest;

TEST_F(ExcelExport, HandsTheSevenTablesInOrderAndNamesTheOutputAfterTemplateAndGame) {
    Game->Team()->AddFoul(); // the fixture's bench technicals are all the opponents'
    TRecordingFlexCelReports reports;
    ExportGameToExcel(Game.get(), GameFile(), 1); // "Box", double team
    ASSERT_EQ(reports.Runs.size(), 1u);
    // With type 1 and a double-team game, the template comes from Templates/Other, and the output
    // name joins the template's name with the game's.
    EXPECT_EQ(reports.Runs[0].TemplateFile, Root("Templates/Other/Box.xlsx"));
    EXPECT_EQ(reports.Runs[0].OutputFile, Root("games/Box_final.xlsx"));
    ASSERT_EQ(reports.Tables.size(), 7u);
    // Each table's name and its full field list, hidden fields included, follow ExportFields in
    // order.
    for (int t = 0; t < ExportTableCount; ++t) {
        const auto& table = reports.Tables[size_t(t)];
        EXPECT_EQ(table.Name, ExportTableName(TExportTable(t)));
        // Every field of the list, hidden ones too, in its order.
        QStringList names;
        for (const TExportFieldSpec& fieldSpec : ExportFields(TExportTable(t)))
            names << fieldSpec.Name;
        EXPECT_EQ(table.Data.Fields, names) << table.Name.toStdString();
    }
    EXPECT_EQ(reports.Tables[0].Name, "Partita");
    EXPECT_EQ(reports.Tables[6].Name, "Quarters");
    // One TeamDetail record per player and one Quarters record per quarter.
    EXPECT_EQ(reports.Table("TeamDetail")->Data.Records.size(),
              size_t(Game->Team()->PlayersCount()));
    EXPECT_EQ(reports.Table("Quarters")->Data.Records.size(), size_t(Game->QuartersCount()));
    EXPECT_EQ(reports.Value("Partita", 0, "Team.Description"),
              TXlsxValue(Game->Team()->Description()));
    // Integers reach the workbook as 64-bit values, e.g. a rule weight.
    EXPECT_EQ(reports.Value("Scoring", 0, "OK_T2"),
              TXlsxValue(qint64(Game->Scoring_Rules()->Weight(scOK_T2))));
    // A team's own row: its bench technicals as the scoreboard lists them
    // (not its foul count, which they never change) and its team rebounds.
    for (const auto& [table, team] :
         {std::pair{"Team", Game->Team()}, std::pair{"Opponents", Game->Opponents()}}) {
        // These preconditions make the two counts differ, so the check below can tell which one
        // was exported.
        ASSERT_GT(team->FoulsCount(), 0);
        EXPECT_NE(team->FoulsCount(), team->Tot_Fouls());
        EXPECT_EQ(reports.Value(table, 0, "Bench_Technicals"),
                  TXlsxValue(qint64(team->FoulsCount())));
        EXPECT_EQ(reports.Value(table, 0, "Tot_TeamRebs"),
                  TXlsxValue(qint64(team->Tot_TeamRebs())));
    }
    // The fake wrote nothing, so nothing was there to open.
    EXPECT_TRUE(Opened.isEmpty());
}

TEST_F(ExcelExport, FieldsCarryTheirLabelsFormatsAndVisibility) {
    // The module is built directly, so its field definitions can be read without running an
    // export.
    TdmExportFlexCel module;
    struct {
        TExportTable Table;
        const char* Field;
        const char* Label;
        bool Visible;
        bool Required;
    } cases[] = {
        {etPartita, "Turn", "Turn/Day", true, true},
        {etPartita, "Team.Description", "Team.Description", true, false},
        {etTeam, "Lable", "Team Label", true, true},
        {etTeamDetail, "OK_T2", "FGM", false, false},
        {etTeamDetail, "Description", "Description", false, true},
        {etTeamDetail, "OK_BS", "BS", true, false},
        {etTeamDetail, "Played_Time_str", "Minutes", true, false},
        {etScoring, "KO_TF", "Technical faul", true, false},
        {etQuarters, "Timer", "Timer", true, false},
    };
    for (const auto& c : cases) {
        const TField* field = module.Exposer(c.Table)->FieldByName(c.Field);
        ASSERT_NE(field, nullptr) << c.Field;
        EXPECT_EQ(field->DisplayLabel(), c.Label) << c.Field;
        EXPECT_EQ(field->Visible(), c.Visible) << c.Field;
        EXPECT_EQ(field->Required(), c.Required) << c.Field;
    }
    // Two decimals with thousands grouping for free-throw percentage, and day/month/year with
    // minutes for the game date.
    EXPECT_EQ(
        qobject_cast<TNumericField*>(module.exPlayers->FieldByName("PERC_T1"))->DisplayFormat(),
        "#,##0.00");
    EXPECT_EQ(
        qobject_cast<TDateTimeField*>(module.exPartita->FieldByName("Date_Time"))->DisplayFormat(),
        "dd/mm/yyyy hh:nn");
    EXPECT_EQ(module.exPlayers->FieldByName("StatusStr")->Size(), 255);
    EXPECT_TRUE(module.exPlayers->FieldByName("Played_Time_str")->Calculated());
}

TEST_F(ExcelExport, PlayedTimeCountsEveryMinute) {
    const struct {
        TDateTime Time;
        const char* Shown;
    } cases[] = {
        {0, "00:00"},
        {EncodeTime(0, 5, 7, 0), "05:07"},
        {EncodeTime(1, 5, 7, 0), "65:07"},
        {EncodeTime(0, 59, 59, 999), "59:59"},
    };
    // Assumes the fixture's team has at least four players.
    for (int i = 0; i < 4; ++i)
        Game->Team()->GetPlayers(i)->SetPlayed_Time(cases[i].Time);
    TRecordingFlexCelReports reports;
    ExportGameToExcel(Game.get(), GameFile(), 0);
    // Minutes are not capped at 59, so 1h 5m 7s shows "65:07"; milliseconds are dropped, not
    // rounded, so 59:59.999 shows "59:59".
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(reports.Value("TeamDetail", i, "Played_Time_str"),
                  TXlsxValue(QString(cases[i].Shown)));
        // The exported text matches what PlayedTimeStr gives for the same time.
        EXPECT_EQ(PlayedTimeStr(cases[i].Time), cases[i].Shown);
    }
}

TEST_F(ExcelExport, TeamTotalsAreRecomputedBeforeTheExport) {
    // A player's time changed without the team's totals following.
    for (TCNTeam* team : {Game->Team(), Game->Opponents()}) {
        TCNPlayer* player = team->GetPlayers(0);
        const TDateTime before = team->Played_Time();
        // Each player gains ten minutes, and the assertion confirms the team's total did not
        // follow.
        player->SetPlayed_Time(player->Played_Time() + EncodeTime(0, 10, 0, 0));
        ASSERT_EQ(team->Played_Time(), before);
    }
    TRecordingFlexCelReports reports;
    ExportGameToExcel(Game.get(), GameFile(), 0);
    for (TCNTeam* team : {Game->Team(), Game->Opponents()}) {
        TDateTime sum = 0;
        for (int i = 0; i < team->PlayersCount(); ++i)
            sum += team->GetPlayers(i)->Played_Time();
        // After the export each team's time is the sum of its players', within 1e-9 of a day.
        EXPECT_NEAR(team->Played_Time(), sum, 1e-9);
    }
    ASSERT_FALSE(reports.Tables.empty());
}

// The totals worked out again for the export are those the file holds (to
// the millisecond it keeps times in): exporting a game changes nothing in it.
TEST_F(ExcelExport, ExportingAGameJustReadLeavesItUnchanged) {
    // The game must start unchanged, or the final check proves nothing.
    ASSERT_FALSE(Game->IsChanged());
    TRecordingFlexCelReports reports;
    ExportGameToExcel(Game.get(), GameFile(), 0);
    ASSERT_EQ(reports.Runs.size(), 1u);
    EXPECT_FALSE(Game->IsChanged());
}

TEST_F(ExcelExport, ASingleTeamGameStillGivesTheOpponentsTables) {
    // For a single-team game, type 1 takes its template from Templates/Excel instead.
    Game->SetDoubleTeam(false);
    TRecordingFlexCelReports reports;
    ExportGameToExcel(Game.get(), GameFile(), 1);
    ASSERT_EQ(reports.Runs.size(), 1u);
    EXPECT_EQ(reports.Runs[0].TemplateFile, Root("Templates/Excel/Box.xlsx"));
    EXPECT_EQ(reports.Value("Opponents", 0, "Description"),
              TXlsxValue(Game->Opponents()->Description()));
    // The opponents' tables are still filled, with one detail record per opponent.
    EXPECT_EQ(reports.Table("OpponentsDetail")->Data.Records.size(),
              size_t(Game->Opponents()->PlayersCount()));
}

TEST_F(ExcelExport, AnOutputThatCannotBeReplacedStopsBeforeAnythingIsBound) {
    const QString output = Root("games/Box_final.xlsx");
    // A folder sits at the output's name.
    ASSERT_TRUE(QDir().mkpath(output)); // a folder at its name
    // A value the totals recomputation would overwrite, so any work done before the check would
    // show.
    Game->Team()->SetPoints(999);
    TRecordingFlexCelReports reports;
    try {
        ExportGameToExcel(Game.get(), GameFile(), 1);
        ADD_FAILURE();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(),
                  "Cannot replace file \"" + output + "\": a folder of that name is in its place");
    }
    // The check comes before any table is bound, the report runs, or the totals are touched, and
    // the folder stays.
    EXPECT_TRUE(reports.Tables.empty());
    EXPECT_TRUE(reports.Runs.empty());
    EXPECT_EQ(Game->Team()->Points(), 999); // not even the totals were touched
    EXPECT_TRUE(QFileInfo(output).isDir());
}

// A workbook the user marked read-only is kept as it is.
TEST_F(ExcelExport, AReadOnlyWorkbookStopsTheExportAndStays) {
    const QString output = Root("games/Box_final.xlsx");
    QFile old(output);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("the user's workbook");
    old.close();
    // Owner and group can only read the file, so the export must refuse to replace it.
    ASSERT_TRUE(QFile::setPermissions(output, QFile::ReadOwner | QFile::ReadGroup));
    try {
        ExportGameToExcel(Game.get(), GameFile(), 1);
        ADD_FAILURE();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Cannot replace file \"" + output + "\": it is read-only");
    }
    // The workbook's bytes are kept and it is not opened.
    EXPECT_EQ(ReadAll(output), "the user's workbook");
    EXPECT_TRUE(Opened.isEmpty());
}

TEST_F(ExcelExport, TheWorkbookReplacesTheOldOneAndIsOpened) {
    const QString output = Root("games/Box_final.xlsx");
    QFile old(output);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("an old workbook");
    old.close();
    ExportGameToExcel(Game.get(), GameFile(), 1);
    const QByteArray bytes = ReadAll(output);
    // "PK" is the signature at the start of a zip package, which an xlsx file is; the old text is
    // gone.
    EXPECT_TRUE(bytes.startsWith("PK"));
    // The new workbook is opened once.
    EXPECT_EQ(Opened, QStringList({output}));
}

// A template of one sheet whose player band is the rows given (their first
// row is row 1).
QByteArray BandTemplate(const QString& rows, int bandRows) {
    // Builds the smallest package the export reads: one sheet named Game and a defined name
    // Band_TeamDetail covering rows 1 to bandRows, e.g. 8 gives Game!$1:$8.
    const QString rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    TXlsxPackage package;
    package.Put("[Content_Types].xml",
                "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                "<Default Extension=\"rels\" ContentType=\"application/"
                "vnd.openxmlformats-package.relationships+xml\"/>"
                "<Default Extension=\"xml\" ContentType=\"application/xml\"/></Types>");
    package.Put("_rels/.rels", ("<Relationships xmlns=\"http://schemas.openxmlformats.org/package/"
                                "2006/relationships\"><Relationship Id=\"rId1\" Type=\"" +
                                rel +
                                "/officeDocument\" Target=\"xl/workbook.xml\"/>"
                                "</Relationships>")
                                   .toUtf8());
    package.Put("xl/workbook.xml",
                ("<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                 "xmlns:r=\"" +
                 rel +
                 "\"><sheets><sheet name=\"Game\" sheetId=\"1\" r:id=\"rId1\"/></sheets>"
                 "<definedNames><definedName name=\"Band_TeamDetail\">Game!$1:$" +
                 QString::number(bandRows) + "</definedName></definedNames></workbook>")
                    .toUtf8());
    package.Put("xl/_rels/workbook.xml.rels",
                ("<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/"
                 "relationships\"><Relationship Id=\"rId1\" Type=\"" +
                 rel + "/worksheet\" Target=\"worksheets/sheet1.xml\"/></Relationships>")
                    .toUtf8());
    package.Put("xl/worksheets/sheet1.xml",
                ("<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                 "<sheetData>" +
                 rows + "</sheetData></worksheet>")
                    .toUtf8());
    return WriteXlsxPackage(package);
}

// An inline-string cell in column A holding the placeholder for a player's surname.
QString SurnameCell(int row) {
    return QStringLiteral("<c r=\"A%1\" t=\"inlineStr\"><is><t>{{TeamDetail.PlayerSurname}}</t>"
                          "</is></c>")
        .arg(row);
}

// A template of some kilobytes whose player band is eight rows as wide as a
// sheet: filled for a team it would take gigabytes.
QByteArray WideBandTemplate() {
    // Eight rows, each with the surname cell and 16383 empty styled cells running to column 16384,
    // the widest a sheet allows; the band is copied for every player.
    QString rows;
    for (int r = 1; r <= 8; ++r) {
        rows += QStringLiteral("<row r=\"%1\">").arg(r) + SurnameCell(r);
        for (int c = 2; c <= 16384; ++c)
            rows += "<c s=\"0\"/>";
        rows += "</row>";
    }
    return BandTemplate(rows, 8);
}

// A template of some kilobytes whose one-row player band holds 100 cells with
// formulas of 50 KB: a few players would add tens of megabytes.
QByteArray LongFormulaTemplate() {
    // The formula repeats "&A1" until it reaches at least 50000 characters; 100 such cells are
    // about 5 MB per player, so five players pass the 16777216-byte limit.
    QString formula = "A1";
    while (formula.size() < 50000)
        formula += "&A1";
    QString row = "<row r=\"1\">" + SurnameCell(1);
    for (int c = 2; c <= 101; ++c)
        row += QStringLiteral("<c r=\"%1\"><f>%2</f></c>").arg(ColumnLetters(c) + "1", formula);
    return BandTemplate(row + "</row>", 1);
}

TEST_F(ExcelExport, AnyFailureLeavesTheOldWorkbookAndNoTemporaryFile) {
    const QString output = Root("games/Box_final.xlsx");
    const QByteArray good = ReadAll(Root("Templates/Other/Box.xlsx"));
    const struct {
        const char* Name;
        QByteArray Template;
        bool FullDisk;
        const char* Error;
        // Only the last case sets Stopped; for the others it defaults to false.
        bool Stopped = false;
    } cases[] = {
        {"truncated template", good.left(good.size() / 2), false, "Box.xlsx\" cannot be read"},
        {"missing template", QByteArray(), false, "Cannot open file"},
        {"full disk", good, true, "Cannot write file"},
        {"template too large once filled", WideBandTemplate(), false,
         "Box.xlsx\": band \"Band_TeamDetail\": its "},
        {"formulas too large once filled", LongFormulaTemplate(), false,
         "bytes of cells and formulas, more than the 16777216 the filled workbook may add"},
        // The user stopped it while the template was filled.
        {"stopped by the user", good, false, "Stopped by the user.", true},
    };
    // At least five players, so the two oversized bands really exceed the limit once filled.
    ASSERT_GE(Game->Team()->PlayersCount(), 5);
    // The templates themselves stay under 100000 bytes, so it is the filled result that trips the
    // limit.
    ASSERT_LT(cases[3].Template.size(), 100000);
    ASSERT_LT(cases[4].Template.size(), 100000);
    for (const auto& c : cases) {
        // Each case starts from its own template; a null array writes none, which gives the
        // missing-template case.
        QFile::remove(Root("Templates/Other/Box.xlsx"));
        if (!c.Template.isNull()) {
            QFile t(Root("Templates/Other/Box.xlsx"));
            ASSERT_TRUE(t.open(QIODevice::WriteOnly));
            t.write(c.Template);
        }
        // Each case starts with the same old workbook in place.
        QFile old(output);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("the old workbook");
        old.close();
        if (c.FullDisk)
            SetAtomicWriteFaultForTests([](const QString&, qint64 offered) { return offered / 2; });
        // A stop request is in scope only for the stopped case, and it ends with the iteration.
        std::optional<TStopRequestScope> stop;
        if (c.Stopped)
            stop.emplace([] { return true; });
        try {
            ExportGameToExcel(Game.get(), GameFile(), 1);
            ADD_FAILURE() << c.Name;
        } catch (const Exception& e) {
            EXPECT_TRUE(e.Message().contains(c.Error))
                << c.Name << ": " << e.Message().toStdString();
        }
        // The fault is cleared before the checks, so reading the output works.
        SetAtomicWriteFaultForTests({});
        // The old bytes survive, and only the output file is in the folder; hidden files are
        // listed too, so a leftover temporary would show.
        EXPECT_EQ(ReadAll(output), "the old workbook") << c.Name;
        EXPECT_EQ(QDir(Root("games")).entryList(QDir::Files | QDir::Hidden),
                  QStringList({"Box_final.xlsx"}))
            << c.Name;
        EXPECT_TRUE(Opened.isEmpty()) << c.Name;
    }
}

} // namespace
