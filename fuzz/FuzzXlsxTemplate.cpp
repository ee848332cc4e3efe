// The xlsx template engine on any bytes: it fills what it can read and
// refuses the rest with EXlsxError, never crashing, hanging or reading out of
// bounds. An input that starts with "<" is a worksheet of a fixed workbook
// (shared strings with tags, bands, a second sheet pointing at the first), so
// that the fuzzer reaches rows, cells, formulas and ranges past the zip's
// checksums; any other input is the template file itself.

#include "platform/xlsx/XlsxTemplate.h"

#include <cstddef>
#include <cstdint>

namespace {

// These are the values the template is filled with: five tables that share six fields. Partita and
// Team have one row each, TeamDetail and Quarters three, and OpponentsDetail none.
std::vector<TXlsxTable> Tables() {
    std::vector<std::vector<TXlsxValue>> players;
    for (int i = 0; i < 3; ++i)
        players.push_back({QStringLiteral("Surname %1").arg(i), qint64(i * 7), 0.25 * i, i % 2 == 0,
                           TXlsxDateTime{45000.5 + i}, std::monostate{}});
    const QStringList fields = {"PlayerSurname",  "Total_Points", "PERC_T1",
                                "UseShootingMap", "Played_Time",  "Picture"};
    return {{"Partita", fields, {players[0]}},
            {"Team", fields, {players[1]}},
            {"TeamDetail", fields, players},
            {"OpponentsDetail", fields, {}},
            {"Quarters", fields, players}};
}

// Puts fuzzed worksheet XML in place as sheet1 of a fixed package. The bytes then reach sheet
// parsing instead of stopping at the archive and its relationships.
QByteArray WorkbookAround(const QByteArray& sheet) {
    const QByteArray main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
    const QByteArray rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    TXlsxPackage p;
    p.Put("[Content_Types].xml",
          "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
          "<Override PartName=\"/xl/calcChain.xml\" ContentType=\"x\"/></Types>");
    p.Put("_rels/.rels", "<Relationships><Relationship Id=\"rId1\" Type=\"" + rel +
                             "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>");
    // Declares band names for row 3, rows 6 to 7 and row 9 of Box, plus a print area over A1:C9.
    // These bands are filled by TeamDetail (three rows), Quarters (three rows) and OpponentsDetail
    // (no rows).
    p.Put("xl/workbook.xml",
          "<workbook xmlns=\"" + main + "\" xmlns:r=\"" + rel +
              "\"><sheets><sheet name=\"Box\" sheetId=\"1\" r:id=\"rId1\"/>"
              "<sheet name=\"Other\" sheetId=\"2\" r:id=\"rId2\"/></sheets><definedNames>"
              "<definedName name=\"Band_TeamDetail\">Box!$3:$3</definedName>"
              "<definedName name=\"Band_Quarters\">Box!$6:$7</definedName>"
              "<definedName name=\"Band_OpponentsDetail\">Box!$9:$9</definedName>"
              "<definedName name=\"_xlnm.Print_Area\" localSheetId=\"0\">Box!$A$1:$C$9"
              "</definedName></definedNames></workbook>");
    p.Put("xl/_rels/workbook.xml.rels",
          "<Relationships><Relationship Id=\"rId1\" Type=\"" + rel +
              "/worksheet\" Target=\"worksheets/sheet1.xml\"/><Relationship Id=\"rId2\" Type=\"" +
              rel +
              "/worksheet\" Target=\"worksheets/sheet2.xml\"/><Relationship Id=\"rId3\" Type=\"" +
              rel +
              "/sharedStrings\" Target=\"sharedStrings.xml\"/><Relationship Id=\"rId4\" Type=\"" +
              rel + "/calcChain\" Target=\"calcChain.xml\"/></Relationships>");
    // The shared strings hold a tag of each table, two tags in one string, a tag inside a
    // rich-text run and an _x0001_ escape before an unclosed "{{". Shared-string cells of the
    // fuzzed sheet can point at these by index 0 to 4.
    p.Put("xl/sharedStrings.xml",
          "<sst xmlns=\"" + main +
              "\"><si><t>{{TeamDetail.PlayerSurname}}</t></si><si><t>{{Team.Total_Points}}</t></si>"
              "<si><t>x {{Quarters.Played_Time}} {{Partita.PERC_T1}}</t></si>"
              "<si><r><t>{{OpponentsDetail.Picture}}</t></r></si><si><t>_x0001_{{</t></si></sst>");
    p.Put("xl/calcChain.xml", "<calcChain/>");
    p.Put("xl/worksheets/sheet1.xml", sheet);
    // The second sheet holds a formula that refers to cells of Box across sheets.
    p.Put("xl/worksheets/sheet2.xml",
          "<worksheet xmlns=\"" + main +
              "\"><sheetData><row r=\"1\"><c r=\"A1\"><f>SUM(Box!B3:B3)+Box!A9</f><v>1</v></c>"
              "</row></sheetData></worksheet>");
    return WriteXlsxPackage(p);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The tables are built once for the whole run; they never change between inputs.
    static const std::vector<TXlsxTable> tables = Tables();
    TXlsxLimits limits;
    // The limits are 8 << 20 = 8388608 bytes per part and 32 << 20 = 33554432 bytes in all.
    limits.MaxPartSize = 8 << 20;
    limits.MaxTotalSize = 32 << 20;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    // A thrown Exception is an accepted outcome, and the filled result is dropped either way.
    try {
        // A leading "<" marks worksheet XML that gets wrapped in the workbook. Anything else, a
        // real zip included, goes in as the whole template.
        FillXlsxTemplate(bytes.startsWith('<') ? WorkbookAround(bytes) : bytes,
                         QStringLiteral("fuzz.xlsx"), tables, limits);
    } catch (const Exception&) {
    }
    return 0;
}
