/*
 * Builds a small xlsx package in memory from a test's sheets, shared strings and defined names,
 * and reads a filled package back to look at its cells, rows, parts and defined names. Bytes
 * numbers sheets from 1: sheet i is part sheet i.xml with relationship rId i, and the shared
 * strings and calc chain take the ids after the last sheet. TFilledWorkbook reads sheet parts in
 * that same numbering until one is missing. Its reading methods take a sheet index from 0, so
 * index 0 is sheet1.xml.
 */
#include "XlsxTestWorkbook.h"

namespace {

const char* const Main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
const char* const Rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// Escapes <, >, & and the double quote, so a sheet name can sit in an attribute and a shared
// string in element text.
QString Escape(const QString& s) {
    return QString(s).toHtmlEscaped();
}

} // namespace

// The content-types and relationship texts stay open through the sheet loop and are closed only
// after the optional calc-chain entries are added.
QByteArray TTestWorkbook::Bytes() const {
    TXlsxPackage p;
    QString types = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
        "<Default Extension=\"rels\" "
        "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
        "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
        "<Override PartName=\"/xl/workbook.xml\" "
        "ContentType=\"application/"
        "vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>");
    QString rels = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                                  "<Relationships xmlns=\"http://schemas.openxmlformats.org/"
                                  "package/2006/relationships\">");
    QString sheets;
    // With two sheets this gives sheet1.xml as rId1 and sheet2.xml as rId2, shared strings as rId3
    // and the calc chain as rId4.
    for (int i = 0; i < int(Sheets.size()); ++i) {
        const TTestSheet& s = Sheets[i];
        const QString n = QString::number(i + 1);
        types += QStringLiteral("<Override PartName=\"/xl/worksheets/sheet%1.xml\" "
                                "ContentType=\"application/"
                                "vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>")
                     .arg(n);
        // The multi-argument arg fills both %1 places with n, so the id and the target file number
        // always agree.
        rels += QStringLiteral("<Relationship Id=\"rId%1\" Type=\"%2/worksheet\" "
                               "Target=\"worksheets/sheet%1.xml\"/>")
                    .arg(n, QLatin1String(Rel));
        // sheetId and r:id both use n, which ties the workbook's sheet entry to the relationship
        // written just above.
        sheets += QStringLiteral("<sheet name=\"%1\" sheetId=\"%2\" r:id=\"rId%2\"/>")
                      .arg(Escape(s.Name), n);
        // An empty Dimension writes no element; when present it goes before Data, because
        // SpreadsheetML puts dimension ahead of sheetData.
        QString dim = s.Dimension.isEmpty()
                          ? QString()
                          : QStringLiteral("<dimension ref=\"%1\"/>").arg(s.Dimension);
        // Data is inserted unescaped as ready XML. Because arg runs in a single pass, any %N
        // inside Data is not replaced.
        p.Put(QStringLiteral("xl/worksheets/sheet%1.xml").arg(n),
              QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                             "<worksheet xmlns=\"%1\" xmlns:r=\"%2\">%3%4</worksheet>")
                  .arg(QLatin1String(Main), QLatin1String(Rel), dim, s.Data)
                  .toUtf8());
        // The sheet's relationships part is written only when Rels has content. Its .rels
        // extension is already covered by the Default content type.
        if (!s.Rels.isEmpty())
            p.Put(QStringLiteral("xl/worksheets/_rels/sheet%1.xml.rels").arg(n),
                  QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Relationships "
                                 "xmlns=\"http://schemas.openxmlformats.org/package/2006/"
                                 "relationships\">%1</Relationships>")
                      .arg(s.Rels)
                      .toUtf8());
    }
    // This is the first relationship id after the sheets, which the shared strings and the calc
    // chain share out.
    const int next = int(Sheets.size()) + 1;
    types +=
        QStringLiteral("<Override PartName=\"/xl/sharedStrings.xml\" "
                       "ContentType=\"application/"
                       "vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml\"/>");
    rels += QStringLiteral("<Relationship Id=\"rId%1\" Type=\"%2/sharedStrings\" "
                           "Target=\"sharedStrings.xml\"/>")
                .arg(QString::number(next), QLatin1String(Rel));
    if (CalcChain) {
        types +=
            QStringLiteral("<Override PartName=\"/xl/calcChain.xml\" "
                           "ContentType=\"application/"
                           "vnd.openxmlformats-officedocument.spreadsheetml.calcChain+xml\"/>");
        rels += QStringLiteral("<Relationship Id=\"rId%1\" Type=\"%2/calcChain\" "
                               "Target=\"calcChain.xml\"/>")
                    .arg(QString::number(next + 1), QLatin1String(Rel));
        // The part holds one entry, for cell A1 with i="1".
        p.Put(QStringLiteral("xl/calcChain.xml"),
              QByteArray("<?xml version=\"1.0\"?><calcChain xmlns=\"") + Main +
                  "\"><c r=\"A1\" i=\"1\"/></calcChain>");
    }
    types += QStringLiteral("</Types>");
    rels += QStringLiteral("</Relationships>");
    // count and uniqueCount are both the list's length, since each entry, duplicates included, is
    // written once in order.
    QString sst = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                                 "<sst xmlns=\"%1\" count=\"%2\" uniqueCount=\"%2\">")
                      .arg(QLatin1String(Main))
                      .arg(Strings.size());
    for (const QString& s : Strings)
        sst += QStringLiteral("<si><t>%1</t></si>").arg(Escape(s));
    sst += QStringLiteral("</sst>");

    p.Put(QStringLiteral("[Content_Types].xml"), types.toUtf8());
    p.Put(QStringLiteral("_rels/.rels"),
          QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Relationships "
                     "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                     "<Relationship Id=\"rId1\" Type=\"") +
              Rel + "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>");
    p.Put(QStringLiteral("xl/workbook.xml"),
          QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                         "<workbook xmlns=\"%1\" xmlns:r=\"%2\"><sheets>%3</sheets>%4"
                         "<calcPr calcId=\"191029\"/></workbook>")
              .arg(QLatin1String(Main), QLatin1String(Rel), sheets,
                   DefinedNames.isEmpty()
                       ? QString()
                       : QStringLiteral("<definedNames>%1</definedNames>").arg(DefinedNames))
              .toUtf8());
    p.Put(QStringLiteral("xl/_rels/workbook.xml.rels"), rels.toUtf8());
    p.Put(QStringLiteral("xl/sharedStrings.xml"), sst.toUtf8());
    // Extra parts are put after every standard part.
    for (const TXlsxPart& part : ExtraParts)
        p.Put(part.Name, part.Data);
    return WriteXlsxPackage(p);
}

// The loop condition declares the part and ends at the first missing sheet number, so FSheets[k]
// holds sheet k+1.
TFilledWorkbook::TFilledWorkbook(const QByteArray& bytes)
    : FPackage(ReadXlsxPackage(bytes, QStringLiteral("filled.xlsx"))) {
    for (int i = 1;
         const TXlsxPart* part = FPackage.Find(QStringLiteral("xl/worksheets/sheet%1.xml").arg(i));
         ++i) {
        auto doc = std::make_unique<pugi::xml_document>();
        doc->load_buffer(part->Data.constData(), size_t(part->Data.size()));
        FSheets.push_back(std::move(doc));
    }
    if (const TXlsxPart* sst = FPackage.Find(QStringLiteral("xl/sharedStrings.xml"))) {
        pugi::xml_document doc;
        doc.load_buffer(sst->Data.constData(), size_t(sst->Data.size()));
        // Only a direct <t> child is read. An <si> without one, as with rich-text runs, yields an
        // empty string, which keeps later indices in line.
        for (pugi::xml_node si : doc.document_element().children("si"))
            FStrings << QString::fromUtf8(si.child("t").text().get());
    }
}

// at() throws std::out_of_range for an index outside the sheets that were read.
pugi::xml_node TFilledWorkbook::SheetRoot(int sheet) const {
    return FSheets.at(size_t(sheet))->document_element();
}

// Scans every row for an exact match on r, such as "B2". When none matches, the cell comes back
// with Exists false and empty fields.
TTestCell TFilledWorkbook::Cell(int sheet, const QString& ref) const {
    TTestCell cell;
    for (pugi::xml_node row : SheetRoot(sheet).child("sheetData").children("row"))
        for (pugi::xml_node c : row.children("c"))
            if (QString::fromUtf8(c.attribute("r").value()) == ref) {
                cell.Exists = true;
                cell.Type = QString::fromUtf8(c.attribute("t").value());
                cell.Value = QString::fromUtf8(c.child("v").text().get());
                cell.Style = QString::fromUtf8(c.attribute("s").value());
                cell.Formula = QString::fromUtf8(c.child("f").text().get());
                // For a shared string the value is the index, so "3" gives FStrings[3]. An index
                // past the end gives an empty Text.
                if (cell.Type == QLatin1String("s"))
                    cell.Text = FStrings.value(cell.Value.toInt());
                return cell;
            }
    return cell;
}

QList<int> TFilledWorkbook::RowNumbers(int sheet) const {
    QList<int> rows;
    // A row without r gives 0 through as_int.
    for (pugi::xml_node row : SheetRoot(sheet).child("sheetData").children("row"))
        rows << row.attribute("r").as_int();
    return rows;
}

QString TFilledWorkbook::Part(const QString& name) const {
    const TXlsxPart* part = FPackage.Find(name);
    return part ? QString::fromUtf8(part->Data) : QString();
}

bool TFilledWorkbook::HasPart(const QString& name) const {
    return FPackage.Find(name) != nullptr;
}

// Re-parses xl/workbook.xml on each call. A missing part gives an empty document and so an empty
// result, and the first definedName with that name wins.
QString TFilledWorkbook::DefinedName(const QString& name) const {
    pugi::xml_document doc;
    const QByteArray wb = Part(QStringLiteral("xl/workbook.xml")).toUtf8();
    doc.load_buffer(wb.constData(), size_t(wb.size()));
    for (pugi::xml_node n : doc.document_element().child("definedNames").children("definedName"))
        if (QString::fromUtf8(n.attribute("name").value()) == name)
            return QString::fromUtf8(n.text().get());
    return {};
}
