#include "XlsxTestWorkbook.h"

#include "platform/rtl/StopRequest.h"
#include "platform/xlsx/XlsxTemplate.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QThread>

#include <ostream>

static void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace {

const QString Name = QStringLiteral("Box.xlsx");

// A string cell of shared string n.
QString S(const char* ref, int n, int style = 0) {
    return QStringLiteral("<c r=\"%1\" t=\"s\"%2><v>%3</v></c>")
        .arg(QLatin1String(ref), style ? QStringLiteral(" s=\"%1\"").arg(style) : QString())
        .arg(n);
}
QString F(const char* ref, const char* formula, const char* cached = "0") {
    return QStringLiteral("<c r=\"%1\"><f>%2</f><v>%3</v></c>")
        .arg(QLatin1String(ref), QLatin1String(formula), QLatin1String(cached));
}

TXlsxTable Table(const QString& name, QStringList fields,
                 std::vector<std::vector<TXlsxValue>> records) {
    return {name, std::move(fields), std::move(records)};
}

std::vector<TXlsxTable> BoxTables(int players) {
    std::vector<std::vector<TXlsxValue>> rows;
    for (int i = 1; i <= players; ++i)
        rows.push_back({QStringLiteral("P%1").arg(i), qint64(i)});
    return {
        Table("Partita", {"Season", "Team.Description"}, {{QString("2025-26"), QString("Lions")}}),
        Table("Team", {"Points"}, {{qint64(42)}}),
        Table("TeamDetail", {"PlayerSurname", "Total_Points"}, rows)};
}

// A box score: a header, a band of players with a formula of its own, a
// totals row summing the band, a merged note, a print area, a conditional
// format on the band and a second sheet pointing at the totals.
TTestWorkbook BoxTemplate() {
    TTestWorkbook wb;
    wb.Strings = {"{{Partita.Season}}",
                  "{{TeamDetail.PlayerSurname}}",
                  "{{TeamDetail.Total_Points}}",
                  "Total",
                  "Pts: {{Team.Points}}",
                  "{{Partita.Team.Description}}",
                  "Note"};
    TTestSheet box;
    box.Name = "Box";
    box.Dimension = "A1:C6";
    box.Data = "<sheetData>"
               "<row r=\"1\">" +
               S("A1", 0, 1) + S("B1", 5) +
               "</row>"
               "<row r=\"2\">" +
               S("A2", 4) +
               "</row>"
               "<row r=\"3\" ht=\"20\" customHeight=\"1\">" +
               S("A3", 1, 2) + S("B3", 2, 3) + F("C3", "B3*2") +
               "</row>"
               "<row r=\"4\">" +
               S("A4", 3) + F("B4", "SUM(B3:B3)") +
               "</row>"
               "<row r=\"6\">" +
               S("A6", 6) +
               "</row>"
               "</sheetData>"
               "<mergeCells count=\"1\"><mergeCell ref=\"A6:C6\"/></mergeCells>"
               "<conditionalFormatting sqref=\"B3\"><cfRule type=\"cellIs\" dxfId=\"0\" "
               "priority=\"1\" operator=\"greaterThan\"><formula>$B$4</formula></cfRule>"
               "</conditionalFormatting>";
    TTestSheet other;
    other.Name = "Other";
    other.Data = "<sheetData><row r=\"1\">" + F("A1", "Box!B4") + F("B1", "SUM(Box!B3:B3)") +
                 F("C1", "Box!A1") + "</row></sheetData>";
    wb.Sheets = {box, other};
    wb.DefinedNames = "<definedName name=\"Band_TeamDetail\">Box!$3:$3</definedName>"
                      "<definedName name=\"_xlnm.Print_Area\" localSheetId=\"0\">"
                      "Box!$A$1:$C$6</definedName>";
    return wb;
}

TEST(XlsxTemplate, HeaderTagsTakeTheFirstRecordTypedOrAsText) {
    TFilledWorkbook out(FillXlsxTemplate(BoxTemplate().Bytes(), Name, BoxTables(2)));
    const TTestCell season = out.Cell(0, "A1");
    EXPECT_EQ(season.Type, "s");
    EXPECT_EQ(season.Text, "2025-26");
    EXPECT_EQ(season.Style, "1");
    EXPECT_EQ(out.Cell(0, "B1").Text, "Lions"); // the table ends at the first dot
    EXPECT_EQ(out.Cell(0, "A2").Text, "Pts: 42");
}

TEST(XlsxTemplate, ABandOfTwelveRecordsMovesEverythingBelowIt) {
    TFilledWorkbook out(FillXlsxTemplate(BoxTemplate().Bytes(), Name, BoxTables(12)));
    QList<int> rows = {1, 2};
    for (int r = 3; r <= 14; ++r)
        rows << r;
    rows << 15 << 17;
    EXPECT_EQ(out.RowNumbers(0), rows);
    for (int i = 1; i <= 12; ++i) {
        const QString r = QString::number(i + 2);
        const TTestCell name = out.Cell(0, "A" + r);
        EXPECT_EQ(name.Text, QStringLiteral("P%1").arg(i));
        EXPECT_EQ(name.Style, "2");
        const TTestCell points = out.Cell(0, "B" + r);
        EXPECT_EQ(points.Type, "");
        EXPECT_EQ(points.Value, QString::number(i));
        EXPECT_EQ(points.Style, "3");
        EXPECT_EQ(out.Cell(0, "C" + r).Formula, "B" + r + "*2"); // follows its copy
    }
    // Band rows keep their height.
    for (pugi::xml_node row : out.SheetRoot(0).child("sheetData").children("row"))
        if (row.attribute("r").as_int() >= 3 && row.attribute("r").as_int() <= 14) {
            EXPECT_STREQ(row.attribute("ht").value(), "20");
        }
    const TTestCell total = out.Cell(0, "B15");
    EXPECT_EQ(total.Formula, "SUM(B3:B14)");
    EXPECT_EQ(total.Value, ""); // no cached value: the workbook recalculates
    EXPECT_EQ(out.Cell(0, "A17").Text, "Note");
    EXPECT_STREQ(out.SheetRoot(0).child("mergeCells").child("mergeCell").attribute("ref").value(),
                 "A17:C17");
    EXPECT_STREQ(out.SheetRoot(0).child("dimension").attribute("ref").value(), "A1:C17");
    const pugi::xml_node cf = out.SheetRoot(0).child("conditionalFormatting");
    EXPECT_STREQ(cf.attribute("sqref").value(), "B3:B14");
    EXPECT_STREQ(cf.child("cfRule").child("formula").text().get(), "$B$15");
    EXPECT_EQ(out.DefinedName("_xlnm.Print_Area"), "Box!$A$1:$C$17");
    EXPECT_EQ(out.DefinedName("Band_TeamDetail"), "Box!$3:$14");
    // The other sheet follows.
    EXPECT_EQ(out.Cell(1, "A1").Formula, "Box!B15");
    EXPECT_EQ(out.Cell(1, "B1").Formula, "SUM(Box!B3:B14)");
    EXPECT_EQ(out.Cell(1, "C1").Formula, "Box!A1");
    // The calculation chain goes, with its type and relationship; a full
    // recalculation is asked for.
    EXPECT_FALSE(out.HasPart("xl/calcChain.xml"));
    EXPECT_FALSE(out.Part("[Content_Types].xml").contains("calcChain"));
    EXPECT_FALSE(out.Part("xl/_rels/workbook.xml.rels").contains("calcChain"));
    EXPECT_TRUE(out.Part("xl/workbook.xml").contains("fullCalcOnLoad=\"1\""));
    // Touched parts keep their declaration and namespaces.
    EXPECT_TRUE(out.Part("xl/worksheets/sheet1.xml").startsWith("<?xml version=\"1.0\""));
    EXPECT_TRUE(out.Part("xl/worksheets/sheet1.xml").contains("xmlns:r="));
}

TEST(XlsxTemplate, ABandWithoutRecordsStaysOnceEmptied) {
    TFilledWorkbook out(FillXlsxTemplate(BoxTemplate().Bytes(), Name, BoxTables(0)));
    EXPECT_EQ(out.RowNumbers(0), QList<int>({1, 2, 3, 4, 6}));
    const TTestCell name = out.Cell(0, "A3");
    EXPECT_TRUE(name.Exists);
    EXPECT_EQ(name.Type, "");
    EXPECT_EQ(name.Value, "");
    EXPECT_EQ(name.Style, "2");
    EXPECT_EQ(out.Cell(0, "B4").Formula, "SUM(B3:B3)");
    EXPECT_EQ(out.DefinedName("_xlnm.Print_Area"), "Box!$A$1:$C$6");
    EXPECT_EQ(out.Cell(1, "A1").Formula, "Box!B4");
}

TEST(XlsxTemplate, ValuesAreTypedAndTextsSafe) {
    struct TCase {
        const char* Field;
        TXlsxValue Value;
        const char* Type;
        const char* Shown; // <v>, or the shared string for texts
    } cases[] = {
        {"Int", qint64(-42), "", "-42"},
        {"Float", 0.1, "", "0.1"},
        {"Tiny", 1e-7, "", "1e-07"},
        {"Precise", 1.0 / 3, "", "0.3333333333333333"},
        {"Yes", true, "b", "1"},
        {"No", false, "b", "0"},
        {"Date", TXlsxDateTime{45352}, "", "45352"}, // 2024-03-01
        {"When", TXlsxDateTime{45352.75}, "", "45352.75"},
        {"Markup", QString("<&>\"'"), "s", "<&>\"'"},
        {"Control",
         QString("a\x01"
                 "b\tc"),
         "s", "a_x0001_b\tc"},
        {"Formula", QString("=1+1"), "s", "=1+1"},
        {"Escape", QString("_x0041_"), "s", "_x005F_x0041_"},
        {"Null", std::monostate{}, "", ""},
    };
    TTestWorkbook wb;
    QString row;
    TXlsxTable values{"Values", {}, {{}}};
    int col = 0;
    for (const TCase& c : cases) {
        wb.Strings << QStringLiteral("{{Values.%1}}").arg(c.Field);
        const QByteArray ref = QString(QChar('A' + col) + QStringLiteral("1")).toLatin1();
        row += S(ref.constData(), col, 7);
        values.Fields << c.Field;
        values.Records[0].push_back(c.Value);
        ++col;
    }
    wb.Strings << "{{Values.Int}} / {{Values.Yes}} / {{Values.When}} / {{Values.Null}}.";
    wb.Sheets.push_back({});
    wb.Sheets[0].Name = "Values";
    wb.Sheets[0].Data = "<sheetData><row r=\"1\">" + row + "</row><row r=\"2\">" + S("A2", col) +
                        "</row></sheetData>";
    TFilledWorkbook out(FillXlsxTemplate(wb.Bytes(), Name, {values}));
    col = 0;
    for (const TCase& c : cases) {
        const TTestCell cell = out.Cell(0, QString(QChar('A' + col++)) + "1");
        EXPECT_EQ(cell.Type, c.Type) << c.Field;
        EXPECT_EQ(cell.Type == "s" ? cell.Text : cell.Value, c.Shown) << c.Field;
        EXPECT_EQ(cell.Formula, "") << c.Field;
        EXPECT_EQ(cell.Style, "7") << c.Field; // the template's format stays
    }
    EXPECT_EQ(out.Cell(0, "A2").Text, "-42 / TRUE / 2024-03-01 18:00:00 / .");
}

TEST(XlsxTemplate, BadTagsAndBandsAreRefusedNamingThem) {
    struct TCase {
        QString Tag;
        QString DefinedNames;
        QString Rels;
        QString Expected;
    } cases[] = {
        {"{{Nope.X}}", "", "", "sheet \"Box\" cell A1: unknown table \"Nope\""},
        {"{{Team.Nope}}", "", "", "table \"Team\" has no field \"Nope\""},
        {"{{TeamPoints}}", "", "", "tag \"{{TeamPoints}}\" is not {{Table.Field}}"},
        {"x", "<definedName name=\"Band_Nope\">Box!$2:$2</definedName>", "",
         "band \"Band_Nope\": unknown table \"Nope\""},
        {"x", "<definedName name=\"Band_Team\">Box!$A$2:$C$2</definedName>", "",
         "must cover whole rows of one worksheet"},
        {"x",
         "<definedName name=\"Band_Team\">Box!$2:$3</definedName>"
         "<definedName name=\"Band_TeamDetail\">Box!$3:$3</definedName>",
         "", "overlaps band \"Band_Team\""},
        {"x", "<definedName name=\"Band_Team\">Box!$2:$2</definedName>",
         "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/"
         "2006/relationships/table\" Target=\"../tables/table1.xml\"/>",
         "holds a band and the table \"xl/tables/table1.xml\""},
    };
    for (const TCase& c : cases) {
        TTestWorkbook wb;
        wb.Strings = {c.Tag};
        wb.Sheets.push_back({});
        wb.Sheets[0].Name = "Box";
        wb.Sheets[0].Data = "<sheetData><row r=\"1\">" + S("A1", 0) + "</row></sheetData>";
        wb.Sheets[0].Rels = c.Rels;
        wb.DefinedNames = c.DefinedNames;
        try {
            FillXlsxTemplate(wb.Bytes(), Name, BoxTables(1));
            ADD_FAILURE() << c.Expected.toStdString();
        } catch (const EXlsxError& e) {
            EXPECT_TRUE(e.Message().startsWith("Template \"Box.xlsx\": "))
                << e.Message().toStdString();
            EXPECT_TRUE(e.Message().contains(c.Expected)) << e.Message().toStdString();
        }
    }
}

TEST(XlsxTemplate, SharedFormulasAcrossABandBecomeFormulasOfTheirOwn) {
    TTestWorkbook wb;
    wb.Strings = {"{{TeamDetail.Total_Points}}"};
    wb.Sheets.push_back({});
    wb.Sheets[0].Name = "Box";
    wb.Sheets[0].Data = "<sheetData>"
                        "<row r=\"1\"><c r=\"C1\"><f t=\"shared\" ref=\"C1:C3\" si=\"0\">A1*2</f>"
                        "<v>0</v></c></row>"
                        "<row r=\"2\">" +
                        S("A2", 0) +
                        "<c r=\"C2\"><f t=\"shared\" si=\"0\"/><v>0</v></c></row>"
                        "<row r=\"3\"><c r=\"C3\"><f t=\"shared\" si=\"0\"/><v>0</v></c></row>"
                        "</sheetData>";
    wb.DefinedNames = "<definedName name=\"Band_TeamDetail\">Box!$2:$2</definedName>";
    TFilledWorkbook out(FillXlsxTemplate(wb.Bytes(), Name, BoxTables(3)));
    EXPECT_EQ(out.Cell(0, "C1").Formula, "A1*2");
    EXPECT_EQ(out.Cell(0, "C2").Formula, "A2*2");
    EXPECT_EQ(out.Cell(0, "C3").Formula, "A3*2");
    EXPECT_EQ(out.Cell(0, "C4").Formula, "A4*2");
    EXPECT_EQ(out.Cell(0, "C5").Formula, "A5*2");
    EXPECT_EQ(out.Cell(0, "A4").Value, "3");
    EXPECT_FALSE(out.Part("xl/worksheets/sheet1.xml").contains("shared"));
}

TEST(XlsxTemplate, UntouchedPartsAreCopiedByteForByte) {
    TTestWorkbook wb = BoxTemplate();
    const QByteArray styles = "<?xml version=\"1.0\"?>\r\n<styleSheet>  <x/>\t</styleSheet>";
    wb.ExtraParts.push_back({"xl/styles.xml", styles});
    wb.Strings << " "; // a text of one blank, in a part the engine rewrites
    const QByteArray filled = FillXlsxTemplate(wb.Bytes(), Name, BoxTables(3));
    const TXlsxPackage out = ReadXlsxPackage(filled, Name);
    EXPECT_EQ(out.Find("xl/styles.xml")->Data, styles);
    const QByteArray strings = out.Find("xl/sharedStrings.xml")->Data;
    EXPECT_TRUE(
        strings.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"));
    EXPECT_TRUE(strings.contains("<si><t> </t></si>"));
    EXPECT_TRUE(strings.contains("<si><t>P3</t></si>"));
}

TEST(XlsxTemplate, ADamagedTemplateIsRefusedNamingIt) {
    const QByteArray bytes = BoxTemplate().Bytes();
    for (const QByteArray& damaged :
         {bytes.left(bytes.size() / 2), QByteArray("not a workbook"), QByteArray()}) {
        try {
            FillXlsxTemplate(damaged, Name, BoxTables(1));
            ADD_FAILURE();
        } catch (const EXlsxError& e) {
            EXPECT_TRUE(e.Message().contains("\"Box.xlsx\"")) << e.Message().toStdString();
        }
    }
}

} // namespace

namespace {

QStringList MergedRanges(const TFilledWorkbook& out, int sheet) {
    QStringList refs;
    for (pugi::xml_node m : out.SheetRoot(sheet).child("mergeCells").children("mergeCell"))
        refs << QString::fromUtf8(m.attribute("ref").value());
    return refs;
}

// The box template with the player's name merged over two columns in the
// band (A3:B3) and a merge from above the band to below it (D2:D4).
TTestWorkbook MergedBoxTemplate() {
    TTestWorkbook wb = BoxTemplate();
    wb.Sheets[0].Data.replace("<mergeCells count=\"1\"><mergeCell ref=\"A6:C6\"/></mergeCells>",
                              "<mergeCells count=\"3\"><mergeCell ref=\"A6:C6\"/>"
                              "<mergeCell ref=\"A3:B3\"/><mergeCell ref=\"D2:D4\"/></mergeCells>");
    return wb;
}

} // namespace

TEST(XlsxTemplate, MergedCellsOfABandAreRepeatedPerRecord) {
    TFilledWorkbook out(FillXlsxTemplate(MergedBoxTemplate().Bytes(), Name, BoxTables(3)));
    // One merge per player row, none over the whole band; what lies below
    // moves and what spans the band grows.
    EXPECT_EQ(MergedRanges(out, 0), QStringList({"A8:C8", "A3:B3", "D2:D6", "A4:B4", "A5:B5"}));
    EXPECT_EQ(out.SheetRoot(0).child("mergeCells").attribute("count").as_int(), 5);
    for (int i = 1; i <= 3; ++i)
        EXPECT_EQ(out.Cell(0, QStringLiteral("A%1").arg(i + 2)).Text, QStringLiteral("P%1").arg(i));
}

TEST(XlsxTemplate, TwoSheetsOnOneWorksheetPartAreRefused) {
    TTestWorkbook wb = BoxTemplate();
    // The second sheet names the first one's part.
    const QByteArray bytes = wb.Bytes();
    TXlsxPackage package = ReadXlsxPackage(bytes, Name);
    TXlsxPart* rels = package.Find("xl/_rels/workbook.xml.rels");
    ASSERT_NE(rels, nullptr);
    rels->Data.replace("worksheets/sheet2.xml", "worksheets/sheet1.xml");
    try {
        FillXlsxTemplate(WriteXlsxPackage(package), Name, BoxTables(2));
        ADD_FAILURE() << "a workbook with one player per team was reported written";
    } catch (const EXlsxError& e) {
        EXPECT_EQ(e.Message(), "Template \"Box.xlsx\": sheets \"Box\" and \"Other\": share the "
                               "worksheet part \"xl/worksheets/sheet1.xml\"");
    }
}

TEST(XlsxTemplate, AChartOnAnotherSheetReadsEveryRecord) {
    TTestWorkbook wb = BoxTemplate();
    const char* const chart =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<c:chartSpace xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\">"
        "<c:chart><c:plotArea><c:barChart><c:ser>"
        "<c:tx><c:strRef><c:f>Box!$B$3</c:f><c:strCache><c:ptCount val=\"1\"/></c:strCache>"
        "</c:strRef></c:tx>"
        "<c:cat><c:strRef><c:f>Box!$A$3:$A$3</c:f><c:strCache><c:ptCount val=\"1\"/>"
        "</c:strCache></c:strRef></c:cat>"
        "<c:val><c:numRef><c:f>'Box'!$B$3</c:f><c:numCache><c:ptCount val=\"1\"/></c:numCache>"
        "</c:numRef></c:val>"
        "<c:val><c:numRef><c:f>Box!$B$4</c:f></c:numRef></c:val>"
        "</c:ser></c:barChart></c:plotArea></c:chart></c:chartSpace>";
    wb.ExtraParts.push_back({"xl/charts/chart1.xml", chart});
    TXlsxPackage package = ReadXlsxPackage(wb.Bytes(), Name);
    TXlsxPart* types = package.Find("[Content_Types].xml");
    types->Data.replace("</Types>",
                        "<Override PartName=\"/xl/charts/chart1.xml\" ContentType=\"application/"
                        "vnd.openxmlformats-officedocument.drawingml.chart+xml\"/></Types>");
    TFilledWorkbook out(FillXlsxTemplate(WriteXlsxPackage(package), Name, BoxTables(4)));
    const QString filled = out.Part("xl/charts/chart1.xml");
    // Categories and values cover the four records; the series name and a
    // cell below the band keep pointing where they did.
    EXPECT_TRUE(filled.contains("<c:f>Box!$A$3:$A$6</c:f>")) << filled.toStdString();
    EXPECT_TRUE(filled.contains(QRegularExpression("<c:f>'?Box'?!\\$B\\$3:\\$B\\$6</c:f>")))
        << filled.toStdString();
    EXPECT_TRUE(filled.contains("<c:f>Box!$B$3</c:f><c:strCache>")) << filled.toStdString();
    EXPECT_TRUE(filled.contains("<c:f>Box!$B$7</c:f>")) << filled.toStdString();
    // The values kept of a changed range go with it.
    EXPECT_FALSE(filled.contains("numCache")) << filled.toStdString();
    EXPECT_EQ(filled.count("strCache>"), 2) << filled.toStdString();
}

TEST(XlsxTemplate, WhatABandWouldMakeIsBoundedBeforeItIsMade) {
    // A band four rows high and as wide as a sheet: twelve records would make
    // more than 700,000 cells of a template of a few hundred kilobytes.
    TTestWorkbook wb;
    wb.Strings = {"{{TeamDetail.PlayerSurname}}"};
    QString rows = "<sheetData>";
    for (int r = 1; r <= 4; ++r) {
        rows += QStringLiteral("<row r=\"%1\">").arg(r) +
                S(qPrintable(QStringLiteral("A%1").arg(r)), 0);
        for (int c = 2; c <= 16384; ++c)
            rows += QStringLiteral("<c s=\"1\"/>");
        rows += "</row>";
    }
    wb.Sheets.push_back({"Box", rows + "</sheetData>", {}, {}});
    wb.DefinedNames = "<definedName name=\"Band_TeamDetail\">Box!$1:$4</definedName>";
    const QByteArray bytes = wb.Bytes();
    EXPECT_LT(bytes.size(), 1 << 20);
    try {
        FillXlsxTemplate(bytes, Name, BoxTables(12));
        ADD_FAILURE() << "no error";
    } catch (const EXlsxError& e) {
        EXPECT_EQ(e.Message(), "Template \"Box.xlsx\": band \"Band_TeamDetail\": its 12 records "
                               "would add 720940 cells, more than the 500000 the filled workbook "
                               "may add");
    }
    // The same band with two records is made.
    TFilledWorkbook out(FillXlsxTemplate(bytes, Name, BoxTables(2)));
    EXPECT_EQ(out.Cell(0, "A5").Text, "P2");

    // Tags that make long texts are bounded too.
    TXlsxLimits small;
    small.MaxAddedText = 1000;
    std::vector<TXlsxTable> tables = BoxTables(12);
    for (auto& record : tables[2].Records)
        record[0] =
            QString(100, QLatin1Char('x')) + QString::number(&record - &tables[2].Records[0]);
    try {
        FillXlsxTemplate(BoxTemplate().Bytes(), Name, tables, small);
        ADD_FAILURE() << "no error";
    } catch (const EXlsxError& e) {
        EXPECT_EQ(e.Message(),
                  "Template \"Box.xlsx\": tags: their texts would exceed 1000 characters");
    }
}

// A band of few cells with long formulas: far under the cell bound, its bytes
// are what would make the workbook too large.
TTestWorkbook LongFormulaBand(int cells, int formulaTerms) {
    TTestWorkbook wb;
    wb.Strings = {"{{TeamDetail.PlayerSurname}}"};
    QString formula = "B3";
    for (int t = 1; t < formulaTerms; ++t)
        formula += "+B3";
    QString band = "<row r=\"3\">" + S("A3", 0);
    // Cells C3, D3, ... (at most 24 of them).
    for (int c = 0; c < cells; ++c)
        band +=
            QStringLiteral("<c r=\"%1%2\"><f>%3</f></c>").arg(QChar('C' + c)).arg(3).arg(formula);
    wb.Sheets.push_back({"Box", "<sheetData>" + band + "</row></sheetData>", {}, {}});
    wb.DefinedNames = "<definedName name=\"Band_TeamDetail\">Box!$3:$3</definedName>";
    return wb;
}

TEST(XlsxTemplate, TheBytesABandWouldAddAreBoundedToo) {
    // Ten cells, each a formula of some 3 KB: 11 copies add 110 cells and
    // about 330 KB.
    const QByteArray bytes = LongFormulaBand(10, 1000).Bytes();
    TXlsxLimits small;
    small.MaxAddedBytes = 256 << 10;
    try {
        FillXlsxTemplate(bytes, Name, BoxTables(12), small);
        ADD_FAILURE() << "no error";
    } catch (const EXlsxError& e) {
        EXPECT_TRUE(e.Message().startsWith("Template \"Box.xlsx\": band \"Band_TeamDetail\": "
                                           "its 12 records would add "))
            << e.Message().toStdString();
        EXPECT_TRUE(e.Message().endsWith(" bytes of cells and formulas, more than the 262144 the "
                                         "filled workbook may add"))
            << e.Message().toStdString();
    }
    // Fewer records fit, and every copy keeps its formula, following its row.
    TFilledWorkbook out(FillXlsxTemplate(bytes, Name, BoxTables(5), small));
    EXPECT_EQ(out.Cell(0, "A7").Text, "P5");
    EXPECT_TRUE(out.Cell(0, "L7").Formula.startsWith("B7+B7+"))
        << out.Cell(0, "L7").Formula.toStdString();
    EXPECT_EQ(out.Cell(0, "L7").Formula.size(), 3 * 1000 - 1);
}

TEST(XlsxTemplate, AStoppedFillMakesNothing) {
    // Asked once, the question says the user stopped it.
    int asked = 0;
    {
        const TStopRequestScope scope([&asked] { return ++asked > 0; });
        try {
            FillXlsxTemplate(BoxTemplate().Bytes(), Name, BoxTables(12));
            ADD_FAILURE() << "no error";
        } catch (const EXlsxError& e) {
            EXPECT_EQ(e.Message(), OperationStoppedText());
        }
        EXPECT_TRUE(scope.Stopped());
    }
    EXPECT_EQ(asked, 1);
    // Without a question nothing stops it.
    TFilledWorkbook out(FillXlsxTemplate(BoxTemplate().Bytes(), Name, BoxTables(12)));
    EXPECT_EQ(out.Cell(0, "A14").Text, "P12");
}

// Four bands on two sheets, one of them without records, and formulas that
// point into, across, around and below them from both sheets, an array
// formula and names: every band moves what lies under it.
TTestWorkbook FourBands() {
    TTestWorkbook wb;
    wb.Strings = {"{{A.N}}", "{{B.N}}", "{{C.N}}", "{{D.N}}"};
    const QString box = "<sheetData>"
                        "<row r=\"1\">" +
                        F("A1", "SUM(B3:B9)") + F("B1", "$B$3+B9+Other!A2") +
                        "</row>"
                        "<row r=\"3\">" +
                        S("A3", 0) + F("B3", "A3*2+B$3+C9") + F("C3", "SUM(A3:A3)") +
                        "</row>"
                        "<row r=\"4\">" +
                        F("B4", "SUM(B3:B3)") + F("C4", "SUM(A3:A9)") +
                        "</row>"
                        "<row r=\"5\">" +
                        S("A5", 1) + F("B5", "A5+A3+A9+Other!B2") +
                        "</row>"
                        "<row r=\"6\">" +
                        F("B6", "SUM(B5:B5)") +
                        "<c r=\"C6\"><f t=\"array\" ref=\"C6\">SUM(B5:B5*2)</f><v>0</v></c>"
                        "</row>"
                        "<row r=\"7\">" +
                        S("A7", 2) + F("B7", "B5+B8") +
                        "</row>"
                        "<row r=\"8\">" +
                        F("B8", "SUM(B3:B7)") + F("C8", "B9") +
                        "</row>"
                        "<row r=\"9\">" +
                        F("B9", "A1+B8") + "</row></sheetData>";
    const QString other = "<sheetData>"
                          "<row r=\"1\">" +
                          F("A1", "SUM(Box!B3:B3)+Box!B9") +
                          "</row>"
                          "<row r=\"2\">" +
                          S("A2", 3) + F("B2", "Box!B5+A2+A4") +
                          "</row>"
                          "<row r=\"3\">" +
                          F("B3", "SUM(B2:B2)") +
                          "</row>"
                          "<row r=\"4\">" +
                          F("A4", "A1") + "</row></sheetData>";
    wb.Sheets = {{"Box", box, {}, {}}, {"Other", other, {}, {}}};
    wb.DefinedNames = "<definedName name=\"Band_A\">Box!$3:$3</definedName>"
                      "<definedName name=\"Band_B\">Box!$5:$5</definedName>"
                      "<definedName name=\"Band_C\">Box!$7:$7</definedName>"
                      "<definedName name=\"Band_D\">Other!$2:$2</definedName>"
                      "<definedName name=\"Totals\">Box!$B$8</definedName>"
                      "<definedName name=\"_xlnm.Print_Area\" localSheetId=\"0\">"
                      "Box!$A$1:$C$9</definedName>";
    return wb;
}

std::vector<TXlsxTable> FourBandTables() {
    const auto records = [](int n) {
        std::vector<std::vector<TXlsxValue>> rows;
        for (int i = 1; i <= n; ++i)
            rows.push_back({qint64(i)});
        return rows;
    };
    return {Table("A", {"N"}, records(3)), Table("B", {"N"}, records(4)),
            Table("C", {"N"}, records(0)), Table("D", {"N"}, records(2))};
}

// Every formula of a filled workbook, as "Sheet!Cell=formula [ref]".
QStringList Formulas(const TFilledWorkbook& out, int sheets) {
    QStringList all;
    for (int s = 0; s < sheets; ++s)
        for (pugi::xml_node row : out.SheetRoot(s).child("sheetData").children("row"))
            for (pugi::xml_node c : row.children("c"))
                if (pugi::xml_node f = c.child("f"))
                    all << QStringLiteral("%1!%2=%3%4")
                               .arg(s)
                               .arg(QString::fromUtf8(c.attribute("r").value()),
                                    QString::fromUtf8(f.text().get()),
                                    f.attribute("ref")
                                        ? QStringLiteral(" [%1]").arg(f.attribute("ref").value())
                                        : QString());
    return all;
}

TEST(XlsxTemplate, ManyBandsMoveEveryFormulaOnce) {
    const QByteArray filled = FillXlsxTemplate(FourBands().Bytes(), Name, FourBandTables());
    TFilledWorkbook out(filled);
    const QStringList expected = {
        "0!A1=SUM(B3:B14)",
        "0!B1=$B$3+B14+Other!A2",
        "0!B3=A3*2+B$3+C14",
        "0!C3=SUM(A3:A3)",
        "0!B4=A4*2+B$3+C14",
        "0!C4=SUM(A4:A4)",
        "0!B5=A5*2+B$3+C14",
        "0!C5=SUM(A5:A5)",
        "0!B6=SUM(B3:B5)",
        "0!C6=SUM(A3:A14)",
        "0!B7=A7+A3+A14+Other!B2",
        "0!B8=A8+A3+A14+Other!B2",
        "0!B9=A9+A3+A14+Other!B2",
        "0!B10=A10+A3+A14+Other!B2",
        "0!B11=SUM(B7:B10)",
        "0!C11=SUM(B7:B10*2) [C11]",
        "0!B12=B7+B13",
        "0!B13=SUM(B3:B12)",
        "0!C13=B14",
        "0!B14=A1+B13",
        "1!A1=SUM(Box!B3:B5)+Box!B14",
        "1!B2=Box!B7+A2+A5",
        "1!B3=Box!B7+A3+A5",
        "1!B4=SUM(B2:B3)",
        "1!A5=A1",
    };
    EXPECT_EQ(Formulas(out, 2), expected);
    EXPECT_EQ(out.DefinedName("Totals"), "Box!$B$13");
    EXPECT_EQ(out.DefinedName("_xlnm.Print_Area"), "Box!$A$1:$C$14");
    EXPECT_EQ(out.DefinedName("Band_A"), "Box!$3:$5");
    EXPECT_EQ(out.DefinedName("Band_D"), "Other!$2:$3");
    // The parts as the engine has always made them, to the byte.
    const TXlsxPackage parts = ReadXlsxPackage(filled, Name);
    const std::pair<const char*, const char*> digests[] = {
        {"xl/worksheets/sheet1.xml", "20fa15d4c6103643c7ec3e246a586fb7aa6b658f"},
        {"xl/worksheets/sheet2.xml", "1228b6739ebe568ffefcc40bccc20b9501b7858e"},
        {"xl/workbook.xml", "2b2a3d9e75367b03ffe63e0065c853be06f6f840"},
    };
    for (const auto& [part, digest] : digests)
        EXPECT_EQ(QCryptographicHash::hash(parts.Find(QLatin1String(part))->Data,
                                           QCryptographicHash::Sha1)
                      .toHex(),
                  QByteArray(digest))
            << part;
}

TEST(XlsxTemplate, ATableGivenTwoBandsIsRefusedNamingTheTemplateAndTheName) {
    // The same name twice, and the same table under another spelling.
    for (const char* second : {"Band_TeamDetail", "BAND_teamdetail"}) {
        TTestWorkbook wb = BoxTemplate();
        wb.DefinedNames +=
            QStringLiteral("<definedName name=\"%1\">Box!$6:$6</definedName>").arg(second);
        try {
            FillXlsxTemplate(wb.Bytes(), Name, BoxTables(3));
            ADD_FAILURE() << second;
        } catch (const EXlsxError& e) {
            EXPECT_EQ(e.Message(),
                      QStringLiteral("Template \"Box.xlsx\": band \"%1\": the table "
                                     "\"TeamDetail\" has a band already (\"Band_TeamDetail\"); a "
                                     "table has one band")
                          .arg(second));
        }
    }
}

TEST(XlsxTemplate, TheWorkOfManyBandsIsBounded) {
    // Each band that adds rows walks the whole workbook: four bands over the
    // same sheets cost four walks, more than a bound that one walk fits.
    const QByteArray bytes = FourBands().Bytes();
    const TXlsxPackage parts = ReadXlsxPackage(bytes, Name);
    qint64 workbook = 0;
    for (const char* part :
         {"xl/worksheets/sheet1.xml", "xl/worksheets/sheet2.xml", "xl/workbook.xml"})
        workbook += parts.Find(QLatin1String(part))->Data.size();
    TXlsxLimits small;
    small.MaxBandWork = 2 * workbook;
    try {
        FillXlsxTemplate(bytes, Name, FourBandTables(), small);
        ADD_FAILURE() << "no error";
    } catch (const EXlsxError& e) {
        EXPECT_TRUE(e.Message().startsWith("Template \"Box.xlsx\": band \"Band_"))
            << e.Message().toStdString();
        EXPECT_TRUE(e.Message().endsWith(
            QStringLiteral(" bytes of the workbook to move its rows, more than the %1 a filled "
                           "workbook may take")
                .arg(2 * workbook)))
            << e.Message().toStdString();
    }
    // With room for them the same bands are made.
    small.MaxBandWork = 8 * workbook;
    TFilledWorkbook out(FillXlsxTemplate(bytes, Name, FourBandTables(), small));
    EXPECT_EQ(out.Cell(0, "B14").Formula, "A1+B13");
}

namespace {

// "A3+A3+...": a formula of that many terms, 3 bytes each but the first.
QString Terms(int count) {
    return QStringLiteral("A3") + QStringLiteral("+A3").repeated(count - 1);
}

// One formula shared by a column of cells (C3 down) under a band of one row:
// a template of some kilobytes, whose sheet holds a copy of the formula per
// cell once the band moves rows under it. More columns (D, E, ...) share the
// same formula, each as a group of its own.
TTestWorkbook SharedColumn(int cells, const QString& formula, int columns = 1) {
    TTestWorkbook wb;
    wb.Strings = {"{{TeamDetail.PlayerSurname}}"};
    QString data = "<sheetData><row r=\"2\">" + S("A2", 0) + "</row><row r=\"3\">";
    for (int c = 0; c < columns; ++c)
        data +=
            QStringLiteral("<c r=\"%1%2\"><f t=\"shared\" ref=\"%1%2:%1%3\" si=\"%4\">%5</f></c>")
                .arg(QChar('C' + c))
                .arg(3)
                .arg(2 + cells)
                .arg(c)
                .arg(formula);
    data += "</row>";
    for (int r = 4; r < 3 + cells; ++r) {
        data += QStringLiteral("<row r=\"%1\">").arg(r);
        for (int c = 0; c < columns; ++c)
            data += QStringLiteral("<c r=\"%1%2\"><f t=\"shared\" si=\"%3\"/></c>")
                        .arg(QChar('C' + c))
                        .arg(r)
                        .arg(c);
        data += "</row>";
    }
    wb.Sheets.push_back({"Box", data + "</sheetData>", {}, {}});
    wb.DefinedNames = "<definedName name=\"Band_TeamDetail\">Box!$2:$2</definedName>";
    return wb;
}

QString FillError(const QByteArray& bytes, const TXlsxLimits& limits) {
    try {
        FillXlsxTemplate(bytes, Name, BoxTables(3), limits);
        return QStringLiteral("no error");
    } catch (const EXlsxError& e) {
        return e.Message();
    }
}

} // namespace

TEST(XlsxTemplate, SharedFormulasWrittenOutInEachCellAreBoundedBeforeTheyAreMade) {
    // A formula of 8,000 bytes given to 2,100 cells: 16.8 MB of formulas
    // from a template of some kilobytes, past the 16 MB a filled workbook may
    // add. Refused at once, naming the cells.
    const QByteArray hostile = SharedColumn(2100, Terms(2667)).Bytes();
    EXPECT_LT(hostile.size(), 64 << 10);
    EXPECT_EQ(
        FillError(hostile, {}),
        "Template \"Box.xlsx\": sheet \"Box\" cells C3:C2102: their shared formula "
        "written out in each of 2099 cells would add 16792000 bytes of formulas, more than the "
        "16777216 the filled workbook may add");

    // The references grow as they move down: 199 cells of a formula of 29
    // bytes take 8,731 bytes written out (29, 39 and 49 bytes from rows 4, 10
    // and 100 on), more than the 5,771 the first cell's text would make. With
    // two columns of it, the range refused gives what it adds itself, and
    // what the workbook would add with the other column's share.
    const QByteArray column = SharedColumn(200, Terms(10)).Bytes();
    const QByteArray twoColumns = SharedColumn(200, Terms(10), 2).Bytes();
    const struct {
        const QByteArray& Template;
        qint64 MaxAddedBytes;
        const char* Says; // after "...: sheet "Box" cells "
    } cases[] = {
        {column, 5000,
         "C3:C202: their shared formula written out in each of 199 cells would add 5771 bytes of "
         "formulas, more than the 5000 the filled workbook may add"},
        {column, 8730,
         "C3:C202: their shared formula written out in each of 199 cells would add 8731 bytes of "
         "formulas, more than the 8730 the filled workbook may add"},
        // Counted before any text is made: 5,771 bytes for each column.
        {twoColumns, 10000,
         "D3:D202: their shared formula written out in each of 199 cells would add 5771 bytes of "
         "formulas; with them the filled workbook would add 11542 bytes, more than the 10000 it "
         "may add"},
        // Counted while the texts are made, the last cell of D passing the bound.
        {twoColumns, 17461,
         "D3:D202: their shared formula written out in each of 199 cells would add 8731 bytes of "
         "formulas; with them the filled workbook would add 17462 bytes, more than the 17461 it "
         "may add"},
    };
    for (const auto& c : cases) {
        TXlsxLimits limits;
        limits.MaxAddedBytes = c.MaxAddedBytes;
        EXPECT_EQ(FillError(c.Template, limits),
                  "Template \"Box.xlsx\": sheet \"Box\" cells " + QLatin1String(c.Says));
    }
    // Within the bound each cell has the formula of its own row, moved with
    // the rows below the band.
    TXlsxLimits fits;
    fits.MaxAddedBytes = 9000;
    TFilledWorkbook out(FillXlsxTemplate(column, Name, BoxTables(3), fits));
    EXPECT_EQ(out.Cell(0, "A4").Text, "P3");
    EXPECT_EQ(out.Cell(0, "C5").Formula, Terms(10).replace("A3", "A5"));
    EXPECT_EQ(out.Cell(0, "C204").Formula, Terms(10).replace("A3", "A204"));

    // The bands walk the sheet as it has grown: the formulas written out
    // count in their work too.
    const QByteArray wide = SharedColumn(200, Terms(100)).Bytes();
    const TXlsxPackage parts = ReadXlsxPackage(wide, Name);
    TXlsxLimits walk;
    walk.MaxBandWork = 3 * (parts.Find("xl/worksheets/sheet1.xml")->Data.size() +
                            parts.Find("xl/workbook.xml")->Data.size());
    const QString error = FillError(wide, walk);
    EXPECT_TRUE(error.startsWith("Template \"Box.xlsx\": band \"Band_TeamDetail\": its 3 "
                                 "records would have the bands walk "))
        << error.toStdString();
}

TEST(XlsxTemplate, AStopIsHonouredWhileSharedFormulasAreWrittenOut) {
    // The query takes longer than the time between two asks, so every step
    // asks it: the four rows filled outside the band ask four times, and the
    // fifth ask comes from writing out the shared formula. A bound on the
    // bands' work refuses the fill right after that: only a stop asked while
    // the formulas are written out comes first.
    TXlsxLimits limits;
    limits.MaxBandWork = 1;
    const QByteArray bytes = SharedColumn(3, QStringLiteral("A3*2")).Bytes();
    EXPECT_TRUE(FillError(bytes, limits).contains("would have the bands walk"));
    int asked = 0;
    {
        const TStopRequestScope scope([&asked] {
            QThread::msleep(30);
            return ++asked > 4;
        });
        EXPECT_EQ(FillError(bytes, limits), OperationStoppedText());
    }
    EXPECT_EQ(asked, 5);
}
