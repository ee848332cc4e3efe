/*
 * Fills a spreadsheet template with records. Cells whose shared or inline string holds
 * "{{Table.Field}}" tags take the values. Each band, a defined name "Band_<table>" over whole
 * rows, is repeated once per record of its table, and every reference to the rows below moves with
 * them. TEngine::Run fixes the order: parse the package structure, find and check the bands, fill
 * the cells outside bands, write out the shared formulas that rows will move under, bound the
 * work, expand the bands from the bottom of each sheet up, then move every cell formula through
 * the recorded shifts. The steps share the parsed parts, FStrings, FShifts, FBandFormulas and
 * running totals held against TXlsxLimits, and Fail and a stop request throw EXlsxError before any
 * bytes are made.
 */
#include "platform/xlsx/XlsxTemplate.h"

#include "platform/rtl/StopRequest.h"
#include "platform/xlsx/XlsxRefs.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <pugixml.hpp>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <unordered_map>

namespace {

const char* const RelOfficeDocument =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument";
// TypeIs compares a relationship's Type with this base followed by a short name such as
// "worksheet".
const char* const RelTypeBase =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
const char* const SharedStringsType =
    "application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml";
const char* const ChartType = "application/vnd.openxmlformats-officedocument.drawingml.chart+xml";
const char* const MainNamespace = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";

QString Str(const pugi::char_t* text) {
    return QString::fromUtf8(text);
}
QByteArray Utf8(const QString& text) {
    return text.toUtf8();
}

// Matches the local name after the last colon, so "x:row" and "row" both match; the namespace
// itself is not checked.
bool IsNamed(const pugi::xml_node& node, const char* local) {
    const char* name = node.name();
    const char* colon = std::strrchr(name, ':');
    return std::strcmp(colon ? colon + 1 : name, local) == 0;
}
// Returns the first element child of that local name, or an empty node. pugixml answers calls on
// an empty node with empty results, so chains such as Child(root, "autoFilter").attribute("ref")
// need no checks.
pugi::xml_node Child(const pugi::xml_node& parent, const char* local) {
    for (pugi::xml_node n = parent.first_child(); n; n = n.next_sibling())
        if (n.type() == pugi::node_element && IsNamed(n, local))
            return n;
    return {};
}
// The next sibling is taken before f runs, so f may remove the node it is given, as SetValue and
// DropCalcChain do. A node that f inserts right after the current one is not visited.
template <class F> void ForChildren(const pugi::xml_node& parent, const char* local, F f) {
    for (pugi::xml_node n = parent.first_child(); n;) {
        pugi::xml_node next = n.next_sibling();
        if (n.type() == pugi::node_element && IsNamed(n, local))
            f(n);
        n = next;
    }
}
// The bytes of a node written out as it stands.
qint64 XmlSize(const pugi::xml_node& node) {
    struct TCounter : pugi::xml_writer {
        qint64 Bytes = 0;
        void write(const void*, size_t size) override { Bytes += qint64(size); }
    } counter;
    node.print(counter, "", pugi::format_raw);
    return counter.Bytes;
}

// The name of a new child element in the parent's prefix ("x:v" under "x:c").
std::string SameSpaceName(const pugi::xml_node& parent, const char* local) {
    const char* name = parent.name();
    const char* colon = std::strrchr(name, ':');
    if (!colon)
        return local;
    return std::string(name, colon + 1) + local;
}
// The attribute of that local name, in any prefix ("r:id").
pugi::xml_attribute Attr(const pugi::xml_node& node, const char* local) {
    // Names starting with "xmlns" are namespace declarations, not attributes, and are passed over.
    for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute()) {
        const char* name = a.name();
        const char* colon = std::strrchr(name, ':');
        if (std::strcmp(colon ? colon + 1 : name, local) == 0 &&
            std::strncmp(name, "xmlns", 5) != 0)
            return a;
    }
    return {};
}

struct TStringWriter : pugi::xml_writer {
    QByteArray Out;
    void write(const void* data, size_t size) override {
        Out.append(static_cast<const char*>(data), qsizetype(size));
    }
};

// An XML part parsed, and whether the engine changed it.
struct TXmlPart {
    QString Name;
    pugi::xml_document Doc;
    // Store writes a part back only when this is set; an unchanged part keeps its bytes exactly.
    bool Changed = false;
};

// ---------------------------------------------------------------------------
// Texts in and out of the shared strings: characters XML cannot hold are
// written "_xHHHH_", and a "_x" that would read as such is escaped itself.

bool IsHex4(const QString& s, qsizetype at) {
    if (at + 7 > s.size() || s.at(at) != QLatin1Char('_') || s.at(at + 1) != QLatin1Char('x') ||
        s.at(at + 6) != QLatin1Char('_'))
        return false;
    for (qsizetype k = at + 2; k < at + 6; ++k)
        if (!std::isxdigit(s.at(k).unicode() < 128 ? int(s.at(k).unicode()) : 'g'))
            return false;
    return true;
}

// Each "_xHHHH_" becomes the UTF-16 unit it names, so "_x0009_" becomes a tab; everything else is
// copied. A text without "_x" is returned as it is.
QString DecodeEscapes(const QString& s) {
    if (!s.contains(QLatin1String("_x")))
        return s;
    QString out;
    for (qsizetype i = 0; i < s.size();) {
        if (IsHex4(s, i)) {
            out += QChar(char16_t(s.mid(i + 2, 4).toUShort(nullptr, 16)));
            i += 7;
        } else {
            out += s.at(i++);
        }
    }
    return out;
}

// Escapes control characters other than tab, line feed and carriage return, U+FFFE and U+FFFF, and
// a surrogate without its partner; a whole surrogate pair is copied. A literal "_xHHHH_" has its
// "_" escaped, so "_x0041_" is written "_x005F_x0041_" and DecodeEscapes gives back "_x0041_".
QString EncodeEscapes(const QString& s) {
    QString out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s.at(i);
        const char16_t u = c.unicode();
        bool escape =
            (u < 0x20 && u != '\t' && u != '\n' && u != '\r') || u == 0xFFFE || u == 0xFFFF;
        if (c.isHighSurrogate()) {
            if (i + 1 < s.size() && s.at(i + 1).isLowSurrogate()) {
                out += c;
                out += s.at(++i);
                continue;
            }
            escape = true;
        } else if (c.isLowSurrogate()) {
            escape = true;
        }
        if (escape || IsHex4(s, i))
            out += QStringLiteral("_x") +
                   QString::number(u, 16).toUpper().rightJustified(4, QLatin1Char('0')) +
                   QLatin1Char('_');
        else
            out += c;
    }
    return out;
}

// std::to_chars gives the shortest text that reads back as the same double and ignores the locale,
// so 0.1 is "0.1" under any locale setting; 64 characters hold any double.
QString NumberText(double v) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, v);
    return QString::fromLatin1(buffer, result.ptr - buffer);
}

// ---------------------------------------------------------------------------

struct TBand {
    QString Table;
    int TableIndex = -1;
    int Sheet = -1; // index into the sheets
    int First = 0;
    int Last = 0;
};

// How a reference on the band's sheet moves while a band of Delta rows more is made.
struct TShift {
    int Sheet = -1;
    int First = 0;
    int Last = 0;
    int Delta = 0;
    QString Table;
};

enum class TRefMode {
    Formula, // cells below the band move, ranges spanning it grow
    Area,    // as Formula, and an area inside the band grows to cover every copy
    Copy,    // a formula of copy n of the band: references inside it follow the copy
};

// One engine makes one workbook. It keeps a reference to the caller's tables, which outlive it in
// FillXlsxTemplate.
class TEngine {
public:
    // Tables and fields are looked up case-folded, so "Band_orders" and "{{ORDERS.total}}" find
    // "Orders" and its "Total". Of two names that fold alike, the later one wins.
    TEngine(const QString& name, const std::vector<TXlsxTable>& tables)
        : FName(name), FTables(tables) {
        for (int t = 0; t < int(tables.size()); ++t) {
            FTableIndex.insert(tables[t].Name.toCaseFolded(), t);
            QHash<QString, int> fields;
            for (int f = 0; f < tables[t].Fields.size(); ++f)
                fields.insert(tables[t].Fields[f].toCaseFolded(), f);
            FFieldIndex.push_back(fields);
        }
    }

    QByteArray Run(const QByteArray& bytes, const TXlsxLimits& limits) {
        // The order of steps matters. FillOutsideBands numbers every row and cell ("r"), which the
        // later steps read. UnshareFormulas runs before CheckBandWork, which counts the bytes it
        // added. Cached values and the calculation chain go after all moves. The workbook, its
        // relationships and its content types are stored last, because DropCalcChain and
        // WriteSharedStrings change them.
        FLimits = limits;
        FPackage = ReadXlsxPackage(bytes, FName, limits);
        LoadStructure();
        FindBands();
        for (int s = 0; s < int(FSheets.size()); ++s)
            FillOutsideBands(s);
        UnshareFormulas();
        // Bands from the bottom of each sheet up: rows above a band keep their numbers.
        std::vector<TBand> order = FBands;
        // Sheets go in order, and on one sheet the band with the larger First goes first. With
        // bands at rows 10 and 3, the band at 10 is made first, so the band at 3 still sits at row
        // 3 when its turn comes.
        std::sort(order.begin(), order.end(), [](const TBand& a, const TBand& b) {
            return a.Sheet != b.Sheet ? a.Sheet < b.Sheet : a.First > b.First;
        });
        CheckBandWork(order);
        for (const TBand& band : order)
            ExpandBand(band);
        // Cells of rows that several bands moved are renumbered only once, here.
        NumberCellsByRows();
        MoveCellFormulas();
        StopIfAsked();
        for (auto& sheet : FSheets)
            DropCachedValues(*sheet);
        DropCalcChain();
        WriteSharedStrings();
        for (auto& sheet : FSheets)
            Store(*sheet);
        for (auto& chart : FCharts)
            Store(*chart);
        Store(*FWorkbook);
        Store(*FWorkbookRels);
        Store(*FContentTypes);
        StopIfAsked();
        // Only here does the package become bytes, so a throw in any earlier step leaves nothing
        // behind.
        return WriteXlsxPackage(FPackage);
    }

private:
    QString FName;
    const std::vector<TXlsxTable>& FTables;
    QHash<QString, int> FTableIndex;
    std::vector<QHash<QString, int>> FFieldIndex;
    TXlsxPackage FPackage;
    TXlsxLimits FLimits;
    // Running totals of the cells, tag text and bytes the fill adds, each checked against FLimits
    // as it is counted.
    qint64 FAddedCells = 0;
    qint64 FAddedText = 0;
    qint64 FAddedBytes = 0;

    std::unique_ptr<TXmlPart> FContentTypes;
    std::unique_ptr<TXmlPart> FWorkbook;
    std::unique_ptr<TXmlPart> FWorkbookRels;
    std::unique_ptr<TXmlPart> FSharedStrings;
    QString FWorkbookDir; // "xl/"
    // Read from workbookPr's date1904; SetValue then writes dates as 1904-based serials.
    bool FDate1904 = false;

    struct TSheet : TXmlPart {
        QString SheetName;
        QString RelsName;
    };
    std::vector<std::unique_ptr<TSheet>> FSheets;
    std::vector<std::unique_ptr<TXmlPart>> FCharts;
    std::vector<TBand> FBands;
    // The moves of the bands in the order they were made, and the band copy
    // each formula of a band's rows belongs to (index into FShifts, row offset).
    std::vector<TShift> FShifts;
    // Keyed by pugixml's internal node pointer, which stays the same while the node lives, so
    // MoveCellFormulas can recognise a formula of a copy. The pair holds the index of the band's
    // shift in FShifts and the copy's row offset (copy × height).
    std::unordered_map<pugi::xml_node_struct*, std::pair<int, int>> FBandFormulas;

    QStringList FStrings;       // the shared strings, decoded
    // The shared-string indexes in the template's cells must lie below this count; the texts
    // AddString appends follow it.
    int FTemplateStrings = 0;   // how many of them the template brought
    // Only the added texts are deduplicated: a value equal to a template string still gets an
    // index of its own.
    QHash<QString, int> FAdded; // texts added, by index
    QStringList FAddedInOrder;

    // ----- errors

    [[noreturn]] void Fail(const QString& where, const QString& reason) const {
        throw EXlsxError(Format("Template \"%s\": %s: %s", {FName, where, reason}));
    }
    // The user stopped the export: nothing is made.
    static void StopIfAsked() {
        if (OperationStopped())
            throw EXlsxError(OperationStoppedText());
    }
    QString CellPlace(const TSheet& sheet, const QString& cell) const {
        return Format("sheet \"%s\" cell %s", {sheet.SheetName, cell});
    }

    // ----- parts

    std::unique_ptr<TXmlPart> Parse(const QString& name, bool required) {
        const TXlsxPart* part = FPackage.Find(name);
        if (!part) {
            if (required)
                Fail(Format("part \"%s\"", {name}), QStringLiteral("missing"));
            return nullptr;
        }
        auto xml = std::make_unique<TXmlPart>();
        xml->Name = name;
        ParseInto(*xml, *part);
        return xml;
    }
    void ParseInto(TXmlPart& xml, const TXlsxPart& part) {
        xml.Name = part.Name;
        // parse_ws_pcdata keeps text made only of blanks, such as a cell text of " ", which
        // pugixml drops by default. parse_declaration keeps the declaration, so Store writes it
        // back as it was read.
        const pugi::xml_parse_result result = xml.Doc.load_buffer(
            part.Data.constData(), size_t(part.Data.size()),
            pugi::parse_default | pugi::parse_declaration | pugi::parse_ws_pcdata,
            pugi::encoding_auto);
        if (!result)
            Fail(Format("part \"%s\"", {part.Name}),
                 Format("not well-formed XML at byte %d (%s)",
                        {qint64(result.offset), QString::fromUtf8(result.description())}));
        if (!xml.Doc.document_element())
            Fail(Format("part \"%s\"", {part.Name}), QStringLiteral("no root element"));
    }
    void Store(TXmlPart& xml) {
        if (!xml.Changed)
            return;
        TStringWriter writer;
        // format_no_declaration stops pugixml from adding a declaration of its own; a parsed
        // declaration is a node of the document and is written as it stands.
        xml.Doc.save(writer, "", pugi::format_raw | pugi::format_no_declaration,
                     pugi::encoding_utf8);
        FPackage.Put(xml.Name, writer.Out);
    }

    // "xl/workbook.xml" gives "xl/_rels/workbook.xml.rels"; a name without "/" gives
    // "_rels/<name>.rels".
    static QString RelsNameOf(const QString& part) {
        const qsizetype slash = part.lastIndexOf(QLatin1Char('/'));
        return part.left(slash + 1) + QStringLiteral("_rels/") + part.mid(slash + 1) +
               QStringLiteral(".rels");
    }
    // A relationship's target as a part name.
    static QString ResolveTarget(const QString& fromPart, const QString& target) {
        QString path = target;
        if (path.startsWith(QLatin1Char('/')))
            path = path.mid(1);
        else
            path = fromPart.left(fromPart.lastIndexOf(QLatin1Char('/')) + 1) + path;
        QStringList out;
        for (const QString& piece : path.split(QLatin1Char('/'))) {
            if (piece == QLatin1String(".."))
                out.isEmpty() ? void() : out.removeLast();
            else if (!piece.isEmpty() && piece != QLatin1String("."))
                out << piece;
        }
        return out.join(QLatin1Char('/'));
    }
    static bool TypeIs(const pugi::xml_node& rel, const char* type) {
        return Str(rel.attribute("Type").value()) == QLatin1String(RelTypeBase) + type;
    }

    // ----- structure

    void LoadStructure() {
        // The root relationships name the workbook; if several do, the last officeDocument
        // relationship wins.
        FContentTypes = Parse(QStringLiteral("[Content_Types].xml"), true);
        auto rootRels = Parse(QStringLiteral("_rels/.rels"), true);
        QString workbookName;
        ForChildren(rootRels->Doc.document_element(), "Relationship", [&](pugi::xml_node rel) {
            if (Str(rel.attribute("Type").value()) == QLatin1String(RelOfficeDocument))
                workbookName = ResolveTarget(QString(), Str(rel.attribute("Target").value()));
        });
        if (workbookName.isEmpty())
            Fail(QStringLiteral("part \"_rels/.rels\""), QStringLiteral("names no workbook"));
        FWorkbook = Parse(workbookName, true);
        FWorkbookRels = Parse(RelsNameOf(workbookName), true);
        FWorkbookDir = workbookName.left(workbookName.lastIndexOf(QLatin1Char('/')) + 1);

        const pugi::xml_node wb = FWorkbook->Doc.document_element();
        const pugi::xml_node pr = Child(wb, "workbookPr");
        const QString d1904 = Str(Attr(pr, "date1904").value());
        // date1904 is a boolean attribute, written as "1" or "true".
        FDate1904 = d1904 == QLatin1String("1") || d1904 == QLatin1String("true");

        QHash<QString, QString> targets; // relationship Id -> part
        QString sharedStrings;
        ForChildren(FWorkbookRels->Doc.document_element(), "Relationship", [&](pugi::xml_node rel) {
            // External targets are not parts of the package and are passed over.
            if (Str(rel.attribute("TargetMode").value()) == QLatin1String("External"))
                return;
            const QString part = ResolveTarget(workbookName, Str(rel.attribute("Target").value()));
            if (TypeIs(rel, "worksheet"))
                targets.insert(Str(rel.attribute("Id").value()), part);
            else if (TypeIs(rel, "sharedStrings"))
                sharedStrings = part;
        });

        // Each sheet is filled on its own copy of its part: two sheets on one
        // part would overwrite each other's rows.
        QHash<QString, QString> sheetOfPart;
        // FSheets keeps the order of <sheets>, which is the order localSheetId counts in, so
        // ShiftDefinedNames can use that attribute as an index. A sheet whose part is missing
        // stays with an empty document, and every filling step passes it over.
        ForChildren(Child(wb, "sheets"), "sheet", [&](pugi::xml_node node) {
            auto sheet = std::make_unique<TSheet>();
            sheet->SheetName = Str(node.attribute("name").value());
            const QString part = targets.value(Str(Attr(node, "id").value()));
            if (!part.isEmpty()) {
                if (sheetOfPart.contains(part))
                    Fail(Format("sheets \"%s\" and \"%s\"",
                                {sheetOfPart.value(part), sheet->SheetName}),
                         Format("share the worksheet part \"%s\"", {part}));
                sheetOfPart.insert(part, sheet->SheetName);
            }
            if (!part.isEmpty() && FPackage.Find(part)) {
                ParseInto(*sheet, *FPackage.Find(part));
                sheet->RelsName = RelsNameOf(part);
            }
            FSheets.push_back(std::move(sheet)); // a chart sheet stays without a part
        });

        // Charts read their series from ranges that may cross a band.
        ForChildren(FContentTypes->Doc.document_element(), "Override", [&](pugi::xml_node o) {
            if (Str(o.attribute("ContentType").value()) != QLatin1String(ChartType))
                return;
            const QString part = ResolveTarget(QString(), Str(o.attribute("PartName").value()));
            if (FPackage.Find(part))
                FCharts.push_back(Parse(part, true));
        });

        if (!sharedStrings.isEmpty())
            FSharedStrings = Parse(sharedStrings, true);
        // Template strings are kept decoded, at the indexes that the cells' "s" values name.
        if (FSharedStrings)
            ForChildren(FSharedStrings->Doc.document_element(), "si",
                        [&](pugi::xml_node si) { FStrings << DecodeEscapes(ItemText(si)); });
        FTemplateStrings = int(FStrings.size());
    }

    // The text of a string item or inline string: its runs, without phonetic hints.
    static QString ItemText(const pugi::xml_node& item) {
        QString text;
        for (pugi::xml_node n = item.first_child(); n; n = n.next_sibling()) {
            if (IsNamed(n, "t"))
                text += Str(n.text().get());
            else if (IsNamed(n, "r"))
                text += Str(Child(n, "t").text().get());
        }
        return text;
    }

    // Compares case-insensitively and returns the first match, or -1 when no sheet matches.
    int SheetByName(const QString& name) const {
        for (int s = 0; s < int(FSheets.size()); ++s)
            if (FSheets[s]->SheetName.compare(name, Qt::CaseInsensitive) == 0)
                return s;
        return -1;
    }

    // A defined name "Band_<table>", with the prefix in any case, makes a band of that table. Its
    // text must hold exactly one reference, on a named sheet that has a part, to whole rows:
    // either "Sheet1!$3:$4" or a range from column A to column XFD such as "Sheet1!$A$3:$XFD$4".
    // The ends are put in order, so "$4:$3" is the band 3..4.
    void FindBands() {
        const pugi::xml_node names = Child(FWorkbook->Doc.document_element(), "definedNames");
        ForChildren(names, "definedName", [&](pugi::xml_node node) {
            const QString name = Str(node.attribute("name").value());
            if (!name.startsWith(QLatin1String("Band_"), Qt::CaseInsensitive))
                return;
            const QString where = Format("band \"%s\"", {name});
            TBand band;
            band.Table = name.mid(5);
            band.TableIndex = FTableIndex.value(band.Table.toCaseFolded(), -1);
            if (band.TableIndex < 0)
                Fail(where, Format("unknown table \"%s\"", {band.Table}));
            int refs = 0;
            bool whole = false;
            // MapFormulaRefs is used here only to read: the map counts the references and leaves
            // them as they are, and the returned text is dropped.
            MapFormulaRefs(Str(node.text().get()), [&](TFormulaRef& ref) {
                ++refs;
                band.Sheet = SheetByName(ref.Sheet);
                if (ref.Kind == TFormulaRef::Rows ||
                    (ref.Kind == TFormulaRef::Range && ref.First.Col == 1 &&
                     ref.Last.Col == XlsxMaxColumn)) {
                    whole = true;
                    band.First = std::min(ref.First.Row, ref.Last.Row);
                    band.Last = std::max(ref.First.Row, ref.Last.Row);
                }
            });
            if (refs != 1 || !whole || band.Sheet < 0 || FSheets[band.Sheet]->Doc.empty())
                Fail(where, QStringLiteral("must cover whole rows of one worksheet"));
            // One band per table: each of its records is one copy of one band.
            for (const TBand& other : FBands)
                if (other.TableIndex == band.TableIndex)
                    Fail(where, Format("the table \"%s\" has a band already (\"Band_%s\"); a "
                                       "table has one band",
                                       {FTables[band.TableIndex].Name, other.Table}));
            // Two bands on one sheet may not share a row, so each row belongs to at most one band,
            // as InBand assumes.
            for (const TBand& other : FBands)
                if (other.Sheet == band.Sheet && other.First <= band.Last &&
                    band.First <= other.Last)
                    Fail(where, Format("overlaps band \"Band_%s\" (nested bands are not "
                                       "supported)",
                                       {other.Table}));
            FBands.push_back(band);
        });
        for (const TBand& band : FBands)
            CheckBandedSheet(*FSheets[band.Sheet]);
    }

    // Tables, pivot tables and charts keep ranges of their own that the engine
    // does not move.
    void CheckBandedSheet(const TSheet& sheet) {
        // The sheet's relationships are read afresh; a sheet without them holds none of these.
        // Targets resolve against the sheet part, and a drawing's charts are found through the
        // drawing's own relationships.
        auto rels = Parse(sheet.RelsName, false);
        if (!rels)
            return;
        ForChildren(rels->Doc.document_element(), "Relationship", [&](pugi::xml_node rel) {
            const QString part = ResolveTarget(sheet.Name, Str(rel.attribute("Target").value()));
            const QString where = Format("sheet \"%s\"", {sheet.SheetName});
            if (TypeIs(rel, "table"))
                Fail(where, Format("holds a band and the table \"%s\"", {part}));
            if (TypeIs(rel, "pivotTable"))
                Fail(where, Format("holds a band and the pivot table \"%s\"", {part}));
            if (TypeIs(rel, "drawing")) {
                auto drawingRels = Parse(RelsNameOf(part), false);
                if (!drawingRels)
                    return;
                ForChildren(
                    drawingRels->Doc.document_element(), "Relationship", [&](pugi::xml_node dr) {
                        if (TypeIs(dr, "chart"))
                            Fail(
                                where,
                                Format("holds a band and the chart \"%s\"",
                                       {ResolveTarget(part, Str(dr.attribute("Target").value()))}));
                    });
            }
        });
    }

    // ----- cells

    pugi::xml_node SheetData(TSheet& sheet) const {
        return Child(sheet.Doc.document_element(), "sheetData");
    }

    // Gives every row and cell its number ("r"), as the engine moves them by it.
    void NumberRowsAndCells(TSheet& sheet) {
        int rowNo = 0;
        ForChildren(SheetData(sheet), "row", [&](pugi::xml_node row) {
            pugi::xml_attribute r = row.attribute("r");
            if (r) {
                bool ok = false;
                const int n = Str(r.value()).toInt(&ok);
                if (!ok || n < 1 || n > XlsxMaxRow || n <= rowNo)
                    Fail(Format("sheet \"%s\"", {sheet.SheetName}),
                         Format("bad row number \"%s\"", {Str(r.value())}));
                rowNo = n;
            } else {
                ++rowNo;
                if (rowNo > XlsxMaxRow)
                    Fail(Format("sheet \"%s\"", {sheet.SheetName}),
                         QStringLiteral("too many rows"));
                row.append_attribute("r").set_value(rowNo);
                sheet.Changed = true;
            }
            int col = 0;
            ForChildren(row, "c", [&](pugi::xml_node c) {
                pugi::xml_attribute cr = c.attribute("r");
                TCellRef ref;
                if (cr) {
                    if (!ParseCellRef(Str(cr.value()), ref) || ref.Row != rowNo || ref.RowAbs ||
                        ref.ColAbs || ref.Col <= col)
                        Fail(CellPlace(sheet, Str(cr.value())),
                             Format("not a cell of row %d", {rowNo}));
                    col = ref.Col;
                } else {
                    if (++col > XlsxMaxColumn)
                        Fail(Format("sheet \"%s\" row %d", {sheet.SheetName, rowNo}),
                             QStringLiteral("too many cells"));
                    c.append_attribute("r").set_value(
                        Utf8(CellRefText({rowNo, col, false, false})).constData());
                    sheet.Changed = true;
                }
            });
        });
    }

    // Gives 0 for a row without "r"; after NumberRowsAndCells every row has one.
    static int RowOf(const pugi::xml_node& row) { return row.attribute("r").as_int(); }

    // The text a cell shows when it is a string of the template; null otherwise.
    std::optional<QString> TemplateText(TSheet& sheet, const pugi::xml_node& c) {
        const QString type = Str(c.attribute("t").value());
        if (Child(c, "f"))
            return std::nullopt;
        if (type == QLatin1String("s")) {
            bool ok = false;
            const int index = Str(Child(c, "v").text().get()).trimmed().toInt(&ok);
            if (!ok || index < 0 || index >= FTemplateStrings)
                Fail(CellPlace(sheet, Str(c.attribute("r").value())),
                     QStringLiteral("names a shared string the workbook lacks"));
            return FStrings[index];
        }
        if (type == QLatin1String("inlineStr"))
            return DecodeEscapes(ItemText(Child(c, "is")));
        return std::nullopt;
    }

    // Start and Length span the whole "{{...}}" in the cell's text; Table and Field index FTables
    // and that table's Fields.
    struct TTag {
        qsizetype Start, Length;
        int Table, Field;
    };

    // Finds every "{{...}}" that holds no braces, trims it and splits it at the first ".". "{{
    // Orders . Total }}" is table "Orders" and field "Total", so a field name may hold dots but a
    // table name may not. A tag not of that form, or one naming an unknown table or field, fails
    // the whole fill.
    std::vector<TTag> FindTags(const QString& text, const QString& where) const {
        static const QRegularExpression tag(QStringLiteral("\\{\\{([^{}]*)\\}\\}"));
        std::vector<TTag> tags;
        for (auto it = tag.globalMatch(text); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            const QString inner = m.captured(1).trimmed();
            const qsizetype dot = inner.indexOf(QLatin1Char('.'));
            if (dot <= 0 || dot == inner.size() - 1)
                Fail(where, Format("tag \"%s\" is not {{Table.Field}}", {m.captured(0)}));
            const QString table = inner.left(dot).trimmed();
            const QString field = inner.mid(dot + 1).trimmed();
            const int t = FTableIndex.value(table.toCaseFolded(), -1);
            if (t < 0)
                Fail(where, Format("unknown table \"%s\" in tag \"%s\"", {table, m.captured(0)}));
            const int f = FFieldIndex[t].value(field.toCaseFolded(), -1);
            if (f < 0)
                Fail(where, Format("table \"%s\" has no field \"%s\" (tag \"%s\")",
                                   {FTables[t].Name, field, m.captured(0)}));
            tags.push_back({m.capturedStart(), m.capturedLength(), t, f});
        }
        return tags;
    }

    // The record a tag of table t takes: the band's current one for the band's
    // table, the first otherwise; null beyond the records.
    TXlsxValue ValueOf(const TTag& tag, int bandTable, int record) const {
        // bandTable is -1 outside bands, so there every tag takes record 0. A field past the
        // record's values gives a default TXlsxValue.
        const TXlsxTable& table = FTables[tag.Table];
        const int r = tag.Table == bandTable ? record : 0;
        if (r < 0 || r >= int(table.Records.size()))
            return std::monostate{};
        const std::vector<TXlsxValue>& values = table.Records[r];
        return tag.Field < int(values.size()) ? values[tag.Field] : TXlsxValue{};
    }

    // Replaces the tags of a cell; false when it holds none.
    bool FillCell(TSheet& sheet, pugi::xml_node c, int bandTable, int record) {
        // A cell that is a single tag, with blanks around it allowed, takes the value with its
        // type, so a number stays a number and a date a date serial. Otherwise each tag's text is
        // put in its place and the cell becomes a string: "Total: {{Orders.Sum}}" with 12.5 gives
        // "Total: 12.5". A text that comes out empty leaves the cell without a value.
        const std::optional<QString> text = TemplateText(sheet, c);
        if (!text || !text->contains(QLatin1String("{{")))
            return false;
        const std::vector<TTag> tags =
            FindTags(*text, CellPlace(sheet, Str(c.attribute("r").value())));
        if (tags.empty())
            return false;
        if (tags.size() == 1 && text->trimmed().size() == tags[0].Length &&
            text->trimmed() == text->mid(tags[0].Start, tags[0].Length)) {
            SetValue(c, ValueOf(tags[0], bandTable, record));
        } else {
            QString out;
            qsizetype at = 0;
            for (const TTag& tag : tags) {
                out += text->mid(at, tag.Start - at);
                out += XlsxValueText(ValueOf(tag, bandTable, record));
                at = tag.Start + tag.Length;
            }
            out += text->mid(at);
            SetValue(c, out.isEmpty() ? TXlsxValue{} : TXlsxValue{out});
        }
        sheet.Changed = true;
        return true;
    }

    // Drops the old value and type first, then writes the new value as the first child of the
    // cell. A non-finite number or date, and a null, leave the cell with no value. Booleans are
    // written "1" or "0" with type "b", and texts as an index into the shared strings with type
    // "s". The 1904 date system counts serials from a day 1462 days later, hence the subtraction.
    void SetValue(pugi::xml_node c, const TXlsxValue& value) {
        for (const char* drop : {"v", "is"})
            ForChildren(c, drop, [&](pugi::xml_node n) { c.remove_child(n); });
        c.remove_attribute("t");
        auto put = [&](const QString& text, const char* type) {
            if (type)
                c.append_attribute("t").set_value(type);
            pugi::xml_node v = c.prepend_child(SameSpaceName(c, "v").c_str());
            v.text().set(Utf8(text).constData());
        };
        std::visit(
            [&](const auto& v) {
                using T = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<T, qint64>)
                    put(QString::number(v), nullptr);
                else if constexpr (std::is_same_v<T, double>) {
                    if (std::isfinite(v))
                        put(NumberText(v), nullptr);
                } else if constexpr (std::is_same_v<T, bool>)
                    put(v ? QStringLiteral("1") : QStringLiteral("0"), "b");
                else if constexpr (std::is_same_v<T, TXlsxDateTime>) {
                    if (std::isfinite(v.Value))
                        put(NumberText(FDate1904 ? v.Value - 1462 : v.Value), nullptr);
                } else if constexpr (std::is_same_v<T, QString>)
                    put(QString::number(AddString(v)), "s");
            },
            value);
    }

    // A text added before returns its earlier index. A new one counts its characters against
    // MaxAddedText and takes the next index after all strings so far; WriteSharedStrings
    // reproduces these indexes by appending FAddedInOrder in order.
    int AddString(const QString& text) {
        auto it = FAdded.constFind(text);
        if (it != FAdded.constEnd())
            return *it;
        FAddedText += text.size();
        if (FAddedText > FLimits.MaxAddedText)
            Fail(QStringLiteral("tags"),
                 Format("their texts would exceed %d characters", {FLimits.MaxAddedText}));
        const int index = int(FStrings.size());
        FStrings << text;
        FAddedInOrder << text;
        FAdded.insert(text, index);
        return index;
    }

    // Compares with the template's rows; it is used before any band has moved a row.
    bool InBand(int sheet, int row) const {
        for (const TBand& band : FBands)
            if (band.Sheet == sheet && row >= band.First && row <= band.Last)
                return true;
        return false;
    }

    void FillOutsideBands(int s) {
        // Numbers the rows and cells of every sheet that has a part, banded or not, since the
        // later steps find rows and cells by "r". Band rows are left for CopyBandRows, which fills
        // each copy with its own record.
        TSheet& sheet = *FSheets[s];
        if (sheet.Doc.empty())
            return;
        NumberRowsAndCells(sheet);
        ForChildren(SheetData(sheet), "row", [&](pugi::xml_node row) {
            StopIfAsked();
            if (InBand(s, RowOf(row)))
                return;
            ForChildren(row, "c", [&](pugi::xml_node c) { FillCell(sheet, c, -1, 0); });
        });
    }

    // ----- references

    bool RefOnSheet(const TFormulaRef& ref, int ownSheet, int sheet) const {
        // An unqualified reference is on the formula's own sheet. With ownSheet -1, for a chart or
        // a name of the whole workbook, only references that name a sheet can match.
        return ref.Sheet.isEmpty() ? ownSheet == sheet : SheetByName(ref.Sheet) == sheet;
    }

    void Move(int& row, int by, const TShift& shift) const {
        // Fails when the band's records push a reference above row 1 or past the last row.
        row += by;
        if (row > XlsxMaxRow || row < 1)
            Fail(Format("band \"Band_%s\"", {shift.Table}),
                 QStringLiteral("its records run past the last row of the sheet"));
    }

    void ShiftRef(TFormulaRef& ref, int ownSheet, const TShift& shift, TRefMode mode,
                  int copyOffset) const {
        // Moves one reference for one band's shift. Whole columns never move, and a reference on
        // another sheet is left alone. lo and hi are the upper and lower ends, whichever is
        // written first. In Formula and Area modes the "$" flags play no part. With a band of rows
        // 3..4 and 5 records (Delta 8), "B5" becomes "B13", "B2:B6" becomes "B2:B14" and "B4"
        // stays.
        if (ref.Kind == TFormulaRef::Columns || !RefOnSheet(ref, ownSheet, shift.Sheet))
            return;
        const int top = std::min(ref.First.Row, ref.Last.Row);
        const int bottom = std::max(ref.First.Row, ref.Last.Row);
        TCellRef& lo = ref.First.Row <= ref.Last.Row ? ref.First : ref.Last;
        TCellRef& hi = ref.First.Row <= ref.Last.Row ? ref.Last : ref.First;
        const bool inside = top >= shift.First && bottom <= shift.Last;
        // In the formula of copy n, a reference inside the band follows the copy: relative rows
        // move by copyOffset, while "$" rows stay on the first copy; copy 0 changes nothing.
        // References outside the band go on as in Formula mode.
        if (mode == TRefMode::Copy && inside) {
            if (copyOffset == 0)
                return;
            if (!ref.First.RowAbs)
                Move(ref.First.Row, copyOffset, shift);
            if (ref.Kind != TFormulaRef::Cell && !ref.Last.RowAbs)
                Move(ref.Last.Row, copyOffset, shift);
            else if (ref.Kind == TFormulaRef::Cell)
                ref.Last = ref.First;
            return;
        }
        if (shift.Delta == 0)
            return;
        const bool single = ref.Kind == TFormulaRef::Cell;
        // "B3" over the band 3..4 with Delta 8 becomes "B3:B11": the B cells of the first rows of
        // all five copies (3, 5, 7, 9, 11) and the rows between. A range inside the band grows at
        // its lower end.
        if (mode == TRefMode::Area && inside) {
            // Covers the same cells in every copy, and what lies between.
            if (single) {
                ref.Kind = TFormulaRef::Range;
                ref.Last = ref.First;
                Move(ref.Last.Row, shift.Delta, shift);
            } else {
                Move(hi.Row, shift.Delta, shift);
            }
            return;
        }
        // A range that ends on the band's last row and starts at or above its first grows to cover
        // every copy, so "B3:B4" becomes "B3:B12". "B4:B4" stays, as it does not reach the band's
        // first row.
        if (top > shift.Last)
            Move(lo.Row, shift.Delta, shift);
        if (bottom > shift.Last)
            Move(hi.Row, shift.Delta, shift);
        else if (!single && bottom == shift.Last && top <= shift.First)
            Move(hi.Row, shift.Delta, shift);
        // Both ends of a single cell moved together; Last is set equal to First again.
        if (single)
            ref.Last = ref.First;
    }

    QString ShiftText(const QString& text, int ownSheet, const TShift& shift, TRefMode mode,
                      int copyOffset = 0) const {
        return MapFormulaRefs(
            text, [&](TFormulaRef& ref) { ShiftRef(ref, ownSheet, shift, mode, copyOffset); });
    }

    // Rewrites an attribute holding references; marks the part changed when it changes.
    void ShiftAttribute(TXmlPart& part, pugi::xml_attribute attr, int ownSheet, const TShift& shift,
                        TRefMode mode, int copyOffset = 0) const {
        // The new text is compared with the old. MapFormulaRefs keeps the spelling of untouched
        // references, so only a real move marks the part changed.
        if (!attr)
            return;
        const QString before = Str(attr.value());
        const QString after = ShiftText(before, ownSheet, shift, mode, copyOffset);
        if (after != before) {
            attr.set_value(Utf8(after).constData());
            part.Changed = true;
        }
    }
    void ShiftElementText(TXmlPart& part, pugi::xml_node node, int ownSheet, const TShift& shift,
                          TRefMode mode, int copyOffset = 0) const {
        const QString before = Str(node.text().get());
        // An empty element holds no references to move.
        if (before.isEmpty())
            return;
        const QString after = ShiftText(before, ownSheet, shift, mode, copyOffset);
        if (after != before) {
            node.text().set(Utf8(after).constData());
            part.Changed = true;
        }
    }

    // ----- shared formulas

    // A shared formula is written once and derived for the other cells of its
    // range. Where rows move under it, each cell gets its own formula instead:
    // a long formula given to a whole column is a small template and a huge
    // sheet, so the texts are counted against the bytes a filled workbook may
    // add before any is made, and the user may stop the making between rows.
    void UnshareFormulas() {
        if (FBands.empty())
            return;
        // A group on a sheet without a band is written out only when its formula names a banded
        // sheet; on a banded sheet every group is.
        QStringList bandedNames;
        for (const TBand& band : FBands)
            bandedNames << FSheets[band.Sheet]->SheetName;
        for (int s = 0; s < int(FSheets.size()); ++s) {
            TSheet& sheet = *FSheets[s];
            if (sheet.Doc.empty())
                continue;
            const bool banded = std::any_of(FBands.begin(), FBands.end(),
                                            [&](const TBand& b) { return b.Sheet == s; });
            struct TMaster {
                TCellRef At;
                QString Text;
                QString Range;    // the group's cells, as the template gives them
                qint64 Bytes = 0; // of the text, once written
                qint64 Cells = 0; // the group's cells but the first, that get the text
                qint64 Added = 0; // the bytes its texts add, as counted so far
                bool Unshare = false;
            };
            std::map<QString, TMaster> masters;
            ForCells(sheet, [&](pugi::xml_node c, pugi::xml_node f) {
                // The master of a group carries "ref" and the text, while the other cells carry
                // only "si". Groups are keyed by "si" within one sheet.
                if (Str(f.attribute("t").value()) != QLatin1String("shared") || !f.attribute("ref"))
                    return;
                TMaster m;
                ParseCellRef(Str(c.attribute("r").value()), m.At);
                m.Text = Str(f.text().get());
                m.Range = Str(f.attribute("ref").value());
                m.Bytes = Utf8(m.Text).size();
                m.Unshare = banded;
                if (!m.Unshare)
                    MapFormulaRefs(m.Text, [&](TFormulaRef& ref) {
                        if (!ref.Sheet.isEmpty() &&
                            bandedNames.contains(ref.Sheet, Qt::CaseInsensitive))
                            m.Unshare = true;
                    });
                masters[Str(f.attribute("si").value())] = m;
            });
            // The group of each cell, or null where it is left shared.
            const auto groupOf = [&](pugi::xml_node c, pugi::xml_node f, TCellRef& at) {
                TMaster* none = nullptr;
                if (Str(f.attribute("t").value()) != QLatin1String("shared"))
                    return none;
                auto it = masters.find(Str(f.attribute("si").value()));
                if (it == masters.end()) {
                    if (!banded)
                        return none; // a group without its master: left as it is
                    // On a banded sheet every group must be written out, and that needs the
                    // master's text.
                    Fail(CellPlace(sheet, Str(c.attribute("r").value())),
                         QStringLiteral("shared formula without its first cell"));
                }
                ParseCellRef(Str(c.attribute("r").value()), at);
                return it->second.Unshare ? &it->second : none;
            };
            ForCells(sheet, [&](pugi::xml_node c, pugi::xml_node f) {
                TCellRef at;
                // Cells counts the members other than the master; the count before writing charges
                // each of them the master's bytes.
                if (TMaster* m = groupOf(c, f, at); m && !IsAt(at, m->At))
                    ++m->Cells;
            });
            // Each text at least as long as its first cell's: references move
            // down and right from there, gaining digits, not losing them.
            for (auto& [si, m] : masters)
                CountUnsharedBytes(sheet, m.Range, m.Cells, m.Cells * m.Bytes, m.Added);
            ForChildren(SheetData(sheet), "row", [&](pugi::xml_node row) {
                StopIfAsked();
                ForChildren(row, "c", [&](pugi::xml_node c) {
                    pugi::xml_node f = Child(c, "f");
                    TCellRef at;
                    TMaster* m = f ? groupOf(c, f, at) : nullptr;
                    if (!m)
                        return;
                    // Each cell's text is the master's, with relative rows and columns moved by
                    // the cell's distance from the master and kept on the grid. Master B2
                    // "A2*$C$1" gives "A5*$C$1" in cell B5. The master itself moves by (0, 0) and
                    // only loses its attributes.
                    const int dr = at.Row - m->At.Row;
                    const int dc = at.Col - m->At.Col;
                    const QByteArray text = Utf8(MapFormulaRefs(m->Text, [&](TFormulaRef& ref) {
                        for (TCellRef* p : {&ref.First, &ref.Last}) {
                            if (ref.Kind != TFormulaRef::Columns && !p->RowAbs)
                                p->Row = std::clamp(p->Row + dr, 1, XlsxMaxRow);
                            if (ref.Kind != TFormulaRef::Rows && !p->ColAbs)
                                p->Col = std::clamp(p->Col + dc, 1, XlsxMaxColumn);
                        }
                    }));
                    // What the moved references add beyond the count made above.
                    if (!IsAt(at, m->At))
                        CountUnsharedBytes(sheet, m->Range, m->Cells, text.size() - m->Bytes,
                                           m->Added);
                    // Without "t", "si" and "ref" the cell holds an ordinary formula, which
                    // MoveCellFormulas then moves like any other.
                    f.remove_attribute("t");
                    f.remove_attribute("si");
                    f.remove_attribute("ref");
                    f.text().set(text.constData());
                    sheet.Changed = true;
                });
            });
        }
    }

    // Compares position only, not the "$" flags.
    static bool IsAt(const TCellRef& a, const TCellRef& b) {
        return a.Row == b.Row && a.Col == b.Col;
    }

    // The bytes a shared formula written out in its cells adds (rangeAdded,
    // the range's own), against the bytes a filled workbook may add (the band
    // copies count there too).
    void CountUnsharedBytes(const TSheet& sheet, const QString& range, qint64 cells, qint64 bytes,
                            qint64& rangeAdded) {
        rangeAdded += bytes;
        FAddedBytes += bytes;
        if (FAddedBytes > FLimits.MaxAddedBytes)
            FailAdded(Format("sheet \"%s\" cells %s", {sheet.SheetName, range}),
                      Format("their shared formula written out in each of %d cells", {cells}),
                      rangeAdded, "bytes of formulas", FAddedBytes, "bytes", FLimits.MaxAddedBytes);
    }

    // Refuses a part of the template (a range, a band) whose filling takes
    // what the workbook adds past its bound: what the part adds and what the
    // workbook would add in all, so that the others' share is not given as
    // the part's own. A part that adds all of it is said once.
    [[noreturn]] void FailAdded(const QString& where, const QString& part, qint64 adds,
                                const char* unit, qint64 total, const char* totalUnit,
                                qint64 limit) const {
        if (adds == total)
            Fail(where, Format("%s would add %d %s, more than the %d the filled workbook may add",
                               {part, adds, unit, limit}));
        Fail(where, Format("%s would add %d %s; with them the filled workbook would add %d %s, "
                           "more than the %d it may add",
                           {part, adds, unit, total, totalUnit, limit}));
    }

    // Calls f for each cell that has a formula, with the cell and its f element.
    template <class F> void ForCells(TSheet& sheet, F f) {
        ForChildren(SheetData(sheet), "row", [&](pugi::xml_node row) {
            ForChildren(row, "c", [&](pugi::xml_node c) {
                if (pugi::xml_node formula = Child(c, "f"))
                    f(c, formula);
            });
        });
    }

    // ----- bands

    void ExpandBand(const TBand& band) {
        TSheet& sheet = *FSheets[band.Sheet];
        const TXlsxTable& table = FTables[band.TableIndex];
        // A table without records still keeps one copy, filled with nothing. The count is capped
        // at XlsxMaxRow before the product is taken in 64 bits. With rows 3..4 and 3 records,
        // height is 2 and Delta is 4.
        const int height = band.Last - band.First + 1;
        const int copies =
            std::max<int>(1, int(std::min<size_t>(table.Records.size(), XlsxMaxRow)));
        TShift shift{band.Sheet, band.First, band.Last, 0, table.Name};
        if (qint64(copies - 1) * height > XlsxMaxRow)
            Fail(Format("band \"Band_%s\"", {table.Name}),
                 QStringLiteral("its records run past the last row of the sheet"));
        shift.Delta = (copies - 1) * height;
        // The shift is recorded before the copies are made, so CopyBandRows registers the copies'
        // formulas under the index FShifts.size() - 1.
        FShifts.push_back(shift);

        // The cells' formulas move once all bands are made (MoveCellFormulas);
        // the sheets' ranges, the charts and the names move now.
        for (int s = 0; shift.Delta != 0 && s < int(FSheets.size()); ++s) {
            StopIfAsked();
            if (!FSheets[s]->Doc.empty())
                ShiftSheetRanges(*FSheets[s], s, shift);
        }
        if (shift.Delta != 0) {
            ShiftCharts(shift);
            ShiftDefinedNames(shift);
            // Rows below move before the copies are inserted; a copy sits below the band's last
            // row and would otherwise be moved again. The same holds for the merged ranges
            // CopyBandRows appends, which ShiftSheetRanges has already passed.
            MoveRowsBelow(sheet, shift);
        }
        CopyBandRows(sheet, band, copies);
    }

    // Every band walks the whole workbook once to move what lies below it,
    // whatever it adds: bounded like the bytes the bands add, counted before
    // anything is made.
    void CheckBandWork(const std::vector<TBand>& order) {
        // Counts as walked the workbook as it stands: every sheet with a part, every chart, the
        // workbook part, and the bytes UnshareFormulas added. Each band with more than one record
        // adds its copies' bytes and then walks all of it, so work is the sum of what each band
        // sees. With 1,000,000 bytes, band rows of 1,000 bytes and 1,001 records, walked and work
        // are both 2,000,000; a second such band makes walked 3,000,000 and work 5,000,000.
        qint64 walked = 0;
        for (auto& sheet : FSheets)
            if (const TXlsxPart* part = FPackage.Find(sheet->Name); part && !sheet->Doc.empty())
                walked += part->Data.size();
        for (auto& chart : FCharts)
            walked += FPackage.Find(chart->Name)->Data.size();
        walked += FPackage.Find(FWorkbook->Name)->Data.size();
        // The sheets have grown by the shared formulas written out already.
        walked += FAddedBytes;
        qint64 work = 0;
        for (const TBand& band : order) {
            const TXlsxTable& table = FTables[band.TableIndex];
            const qint64 copies = qint64(std::min<size_t>(table.Records.size(), XlsxMaxRow));
            if (copies <= 1)
                continue; // moves nothing
            qint64 bandBytes = 0;
            ForChildren(SheetData(*FSheets[band.Sheet]), "row", [&](pugi::xml_node row) {
                if (RowOf(row) >= band.First && RowOf(row) <= band.Last)
                    bandBytes += XmlSize(row);
            });
            walked += bandBytes * (copies - 1);
            work += walked;
            if (work > FLimits.MaxBandWork)
                Fail(Format("band \"Band_%s\"", {table.Name}),
                     Format("its %d records would have the bands walk %d bytes of the workbook "
                            "to move its rows, more than the %d a filled workbook may take",
                            {qint64(table.Records.size()), work, FLimits.MaxBandWork}));
        }
    }

    // The formulas of every cell, moved once for all bands: each of their
    // references goes through the bands' moves in the order they were made,
    // as the formula of a band's copy for its own band.
    void MoveCellFormulas() {
        if (FShifts.empty())
            return;
        for (int s = 0; s < int(FSheets.size()); ++s) {
            TSheet& sheet = *FSheets[s];
            if (sheet.Doc.empty())
                continue;
            ForChildren(SheetData(sheet), "row", [&](pugi::xml_node row) {
                StopIfAsked();
                ForChildren(row, "c", [&](pugi::xml_node c) {
                    pugi::xml_node f = Child(c, "f");
                    if (!f)
                        return;
                    // A formula of a band copy is found by its node. Any other formula has band -1
                    // and offset 0, so it goes through every shift in Formula or Area mode.
                    const auto own = FBandFormulas.find(f.internal_object());
                    const int band = own == FBandFormulas.end() ? -1 : own->second.first;
                    const int offset = own == FBandFormulas.end() ? 0 : own->second.second;
                    const auto moveAll = [&](TRefMode elsewhere) {
                        return [&, elsewhere](TFormulaRef& ref) {
                            // Shifts apply in the order they were made, each to the rows the
                            // earlier ones left. Take bands at row 10 (Delta 4, made first) and at
                            // row 3 (Delta 2). "A20" becomes "A24", then "A26". In copy 2 of the
                            // one-row band at 3, "A3" is left alone by the first shift and becomes
                            // "A5" through its own.
                            for (int b = 0; b < int(FShifts.size()); ++b)
                                ShiftRef(ref, s, FShifts[b], b == band ? TRefMode::Copy : elsewhere,
                                         b == band ? offset : 0);
                        };
                    };
                    const QString text = Str(f.text().get());
                    if (!text.isEmpty()) {
                        const QString moved = MapFormulaRefs(text, moveAll(TRefMode::Formula));
                        if (moved != text) {
                            f.text().set(Utf8(moved).constData());
                            sheet.Changed = true;
                        }
                    }
                    // A "ref" on a formula is a range of cells, for an array formula or a group
                    // left shared; it grows with the band like other areas.
                    if (pugi::xml_attribute range = f.attribute("ref")) {
                        const QString before = Str(range.value());
                        const QString after = MapFormulaRefs(before, moveAll(TRefMode::Area));
                        if (after != before) {
                            range.set_value(Utf8(after).constData());
                            sheet.Changed = true;
                        }
                    }
                });
            });
        }
    }

    // Merged cells, conditional formats, validations, hyperlinks, dimension,
    // selections, filters and breaks of one sheet.
    void ShiftSheetRanges(TSheet& sheet, int s, const TShift& shift) {
        if (shift.Delta == 0 && s != shift.Sheet)
            return;
        const pugi::xml_node root = sheet.Doc.document_element();
        // own is the band's sheet, whose dimension, selections, filter, links, breaks and merges
        // move. Conditional formats and validations are visited on every sheet, for formulas that
        // name the band's sheet.
        const bool own = s == shift.Sheet;
        if (own) {
            // In Area mode a dimension or filter over the band grows to hold every copy.
            ShiftAttribute(sheet, Attr(Child(root, "dimension"), "ref"), s, shift, TRefMode::Area);
            ForChildren(Child(root, "sheetViews"), "sheetView", [&](pugi::xml_node view) {
                ForChildren(view, "selection", [&](pugi::xml_node sel) {
                    ShiftAttribute(sheet, sel.attribute("activeCell"), s, shift, TRefMode::Formula);
                    ShiftAttribute(sheet, sel.attribute("sqref"), s, shift, TRefMode::Formula);
                });
            });
            ShiftAttribute(sheet, Child(root, "autoFilter").attribute("ref"), s, shift,
                           TRefMode::Area);
            ForChildren(Child(root, "hyperlinks"), "hyperlink", [&](pugi::xml_node link) {
                ShiftAttribute(sheet, link.attribute("ref"), s, shift, TRefMode::Formula);
            });
            // A break below the band's last row moves down by Delta; one inside the band or above
            // it stays.
            ForChildren(Child(root, "rowBreaks"), "brk", [&](pugi::xml_node brk) {
                const int id = brk.attribute("id").as_int();
                if (id > shift.Last && shift.Delta) {
                    brk.attribute("id").set_value(id + shift.Delta);
                    sheet.Changed = true;
                }
            });
            // Merged cells inside the band are repeated with it (CopyBandRows);
            // only those below it or around it move or grow.
            ForChildren(Child(root, "mergeCells"), "mergeCell", [&](pugi::xml_node merge) {
                if (!MergeInsideBand(merge, shift.First, shift.Last))
                    ShiftAttribute(sheet, merge.attribute("ref"), s, shift, TRefMode::Formula);
            });
        }
        // Ranges of conditional formats and validations; their formulas may
        // point at the band's sheet from anywhere.
        ForChildren(root, "conditionalFormatting", [&](pugi::xml_node cf) {
            // The range of a format or validation is on its own sheet, so only the band's sheet's
            // ranges move, in Area mode: a format over a band cell then covers that cell in every
            // copy.
            if (own)
                ShiftAttribute(sheet, cf.attribute("sqref"), s, shift, TRefMode::Area);
            ForChildren(cf, "cfRule", [&](pugi::xml_node rule) {
                ForChildren(rule, "formula", [&](pugi::xml_node f) {
                    ShiftElementText(sheet, f, s, shift, TRefMode::Formula);
                });
            });
        });
        ForChildren(Child(root, "dataValidations"), "dataValidation", [&](pugi::xml_node dv) {
            if (own)
                ShiftAttribute(sheet, dv.attribute("sqref"), s, shift, TRefMode::Area);
            for (const char* name : {"formula1", "formula2"})
                if (pugi::xml_node f = Child(dv, name))
                    ShiftElementText(sheet, f, s, shift, TRefMode::Formula);
        });
    }

    // A series' values and categories grow with the band; its name stays where
    // it is. The values a chart keeps of its ranges go with a changed range.
    void ShiftCharts(const TShift& shift) {
        // The f elements are gathered first, and nothing inside them is searched. A reference with
        // cat, val, xVal, yVal or bubbleSize above it grows in Area mode; any other, such as a
        // series name, moves in Formula mode. ownSheet is -1, so only references that name a sheet
        // move.
        for (auto& chart : FCharts) {
            std::vector<pugi::xml_node> refs;
            std::function<void(pugi::xml_node)> collect = [&](pugi::xml_node node) {
                for (pugi::xml_node n = node.first_child(); n; n = n.next_sibling())
                    if (n.type() == pugi::node_element) {
                        if (IsNamed(n, "f"))
                            refs.push_back(n);
                        else
                            collect(n);
                    }
            };
            collect(chart->Doc.document_element());
            for (pugi::xml_node f : refs) {
                const QString before = Str(f.text().get());
                bool series = false;
                for (pugi::xml_node up = f.parent(); up && !series; up = up.parent())
                    for (const char* local : {"cat", "val", "xVal", "yVal", "bubbleSize"})
                        series = series || IsNamed(up, local);
                ShiftElementText(*chart, f, -1, shift, series ? TRefMode::Area : TRefMode::Formula);
                if (Str(f.text().get()) == before)
                    continue;
                // The cached values next to a changed reference are dropped, so no values of the
                // old range are kept with the new one.
                for (const char* cache : {"numCache", "strCache", "multiLvlStrCache"})
                    ForChildren(f.parent(), cache,
                                [&](pugi::xml_node c) { f.parent().remove_child(c); });
            }
        }
    }

    // A merged range within the rows first..last, whatever their order in its text.
    static bool MergeInsideBand(const pugi::xml_node& merge, int first, int last) {
        // A merged range inside the rows is repeated by CopyBandRows instead of being moved; a
        // single-cell "ref" is not counted as inside. The text holds one range; if it held more,
        // the last would decide.
        bool inside = false;
        MapFormulaRefs(Str(merge.attribute("ref").value()), [&](TFormulaRef& ref) {
            inside = ref.Kind == TFormulaRef::Range &&
                     std::min(ref.First.Row, ref.Last.Row) >= first &&
                     std::max(ref.First.Row, ref.Last.Row) <= last;
        });
        return inside;
    }

    void ShiftDefinedNames(const TShift& shift) {
        // localSheetId indexes the sheets in the order of FSheets, and a name without it belongs
        // to the workbook. The band names move too: "Sheet1!$3:$4", with Delta 4, grows to
        // "Sheet1!$3:$8" and covers its copies.
        ForChildren(Child(FWorkbook->Doc.document_element(), "definedNames"), "definedName",
                    [&](pugi::xml_node node) {
                        const pugi::xml_attribute local = node.attribute("localSheetId");
                        const int own = local ? local.as_int(-1) : -1;
                        ShiftElementText(*FWorkbook, node, own, shift, TRefMode::Formula);
                    });
    }

    void MoveRowsBelow(TSheet& sheet, const TShift& shift) {
        // Only the rows' "r" changes here; their cells are renumbered once, after all bands. Rows
        // of the band and above keep their numbers.
        ForChildren(SheetData(sheet), "row", [&](pugi::xml_node row) {
            const int r = RowOf(row);
            if (r <= shift.Last)
                return;
            int moved = r;
            Move(moved, shift.Delta, shift);
            row.attribute("r").set_value(moved);
        });
        sheet.Changed = true;
    }

    // The cells of the moved rows take their rows' numbers, once all bands are made.
    void NumberCellsByRows() {
        // Only sheets where a band added rows are visited. A cell keeps its column and takes its
        // row's number: "C5" in a row now numbered 9 becomes "C9".
        std::set<int> moved;
        for (const TShift& shift : FShifts)
            if (shift.Delta != 0)
                moved.insert(shift.Sheet);
        for (int s : moved)
            ForChildren(SheetData(*FSheets[s]), "row", [&](pugi::xml_node row) {
                const int r = RowOf(row);
                ForChildren(row, "c", [&](pugi::xml_node c) {
                    TCellRef at;
                    ParseCellRef(Str(c.attribute("r").value()), at);
                    if (at.Row != r) {
                        at.Row = r;
                        c.attribute("r").set_value(Utf8(CellRefText(at)).constData());
                    }
                });
            });
    }

    void CopyBandRows(TSheet& sheet, const TBand& band, int copies) {
        // The limits are checked before anything is copied. Per copy, the band's rows, their cells
        // and its inside merges count as cells, and its rows' printed bytes count as bytes.
        pugi::xml_node data = SheetData(sheet);
        std::vector<pugi::xml_node> rows;
        qint64 perCopy = 0;
        qint64 bytesPerCopy = 0;
        ForChildren(data, "row", [&](pugi::xml_node row) {
            if (RowOf(row) >= band.First && RowOf(row) <= band.Last) {
                rows.push_back(row);
                ForChildren(row, "c", [&](pugi::xml_node) { ++perCopy; });
                ++perCopy;
                bytesPerCopy += XmlSize(row);
            }
        });
        ForChildren(Child(sheet.Doc.document_element(), "mergeCells"), "mergeCell",
                    [&](pugi::xml_node merge) {
                        perCopy += MergeInsideBand(merge, band.First, band.Last) ? 1 : 0;
                    });
        // Counted before anything is copied: a workbook too large to make is
        // refused at no cost.
        const QString place = Format("band \"Band_%s\"", {FTables[band.TableIndex].Name});
        const QString records =
            Format("its %d records", {qint64(FTables[band.TableIndex].Records.size())});
        FAddedCells += perCopy * (copies - 1);
        if (FAddedCells > FLimits.MaxAddedCells)
            FailAdded(place, records, perCopy * (copies - 1), "cells", FAddedCells, "cells",
                      FLimits.MaxAddedCells);
        FAddedBytes += bytesPerCopy * (copies - 1);
        if (FAddedBytes > FLimits.MaxAddedBytes)
            FailAdded(place, records, bytesPerCopy * (copies - 1), "bytes of cells and formulas",
                      FAddedBytes, "bytes", FLimits.MaxAddedBytes);
        const int height = band.Last - band.First + 1;
        const bool empty = FTables[band.TableIndex].Records.empty();
        // Every copy is taken from the template's rows before any is filled.
        std::vector<std::pair<pugi::xml_node, int>> made;
        // The template rows are copy 0 and are filled with the first record, as each copy is with
        // its own.
        for (pugi::xml_node row : rows)
            made.emplace_back(row, 0);
        pugi::xml_node after = rows.empty() ? pugi::xml_node() : rows.back();
        // Each copy's rows are inserted after the last row inserted, so copies follow the band in
        // order. Rows 3..4 with 3 copies give 3, 4, then 5, 6, 7, 8. Every copy is taken from the
        // unfilled template rows, so no copy carries another record's values.
        for (int copy = 1; copy < copies; ++copy) {
            StopIfAsked();
            for (pugi::xml_node original : rows) {
                after = data.insert_copy_after(original, after);
                made.emplace_back(after, copy);
            }
        }
        for (const auto& item : made) {
            StopIfAsked();
            pugi::xml_node row = item.first;
            const int copy = item.second;
            // Row and cell numbers move by copy × height; copy 0 keeps its own.
            const int offset = copy * height;
            if (copy > 0)
                row.attribute("r").set_value(RowOf(row) + offset);
            ForChildren(row, "c", [&](pugi::xml_node c) {
                if (copy > 0) {
                    TCellRef at;
                    ParseCellRef(Str(c.attribute("r").value()), at);
                    at.Row += offset;
                    c.attribute("r").set_value(Utf8(CellRefText(at)).constData());
                }
                // An empty table passes record -1, so the tags of the band's table in its single
                // copy come out empty. Each formula is registered with its copy's offset for
                // MoveCellFormulas.
                FillCell(sheet, c, band.TableIndex, empty ? -1 : copy);
                if (pugi::xml_node f = Child(c, "f"))
                    FBandFormulas[f.internal_object()] = {int(FShifts.size()) - 1, offset};
            });
        }
        // Merged cells inside the band come with every copy.
        pugi::xml_node merges = Child(sheet.Doc.document_element(), "mergeCells");
        // Merges inside the band are repeated for every copy at the end of mergeCells, written
        // with CellRefText whatever their source spelling. When "count" is present it is set to
        // the new number of merges.
        std::vector<TFormulaRef> inside;
        ForChildren(merges, "mergeCell", [&](pugi::xml_node merge) {
            if (MergeInsideBand(merge, band.First, band.Last))
                MapFormulaRefs(Str(merge.attribute("ref").value()),
                               [&](TFormulaRef& ref) { inside.push_back(ref); });
        });
        for (int copy = 1; copy < copies; ++copy)
            for (TFormulaRef ref : inside) {
                ref.First.Row += copy * height;
                ref.Last.Row += copy * height;
                pugi::xml_node merge =
                    merges.append_child(SameSpaceName(merges, "mergeCell").c_str());
                merge.append_attribute("ref").set_value(
                    Utf8(CellRefText(ref.First) + QLatin1Char(':') + CellRefText(ref.Last))
                        .constData());
            }
        if (merges && copies > 1) {
            int count = 0;
            ForChildren(merges, "mergeCell", [&](pugi::xml_node) { ++count; });
            if (pugi::xml_attribute c = merges.attribute("count"))
                c.set_value(count);
        }
        sheet.Changed = true;
    }

    // ----- the end

    void DropCachedValues(TSheet& sheet) {
        // Formula cells lose their cached result and its type, so no result from the template's
        // rows is shown before the recalculation that DropCalcChain asks for.
        if (sheet.Doc.empty())
            return;
        ForCells(sheet, [&](pugi::xml_node c, pugi::xml_node) {
            if (pugi::xml_node v = Child(c, "v")) {
                c.remove_child(v);
                c.remove_attribute("t");
                sheet.Changed = true;
            }
        });
    }

    // The calculation chain lists formula cells by their place, which the bands may have moved, so
    // the part goes together with its relationship and its content type. A missing calcPr is
    // inserted before the first element that must follow it, or appended when there is none.
    void DropCalcChain() {
        QString chain;
        ForChildren(FWorkbookRels->Doc.document_element(), "Relationship", [&](pugi::xml_node rel) {
            if (TypeIs(rel, "calcChain")) {
                chain = ResolveTarget(FWorkbook->Name, Str(rel.attribute("Target").value()));
                rel.parent().remove_child(rel);
                FWorkbookRels->Changed = true;
            }
        });
        if (!chain.isEmpty()) {
            FPackage.Remove(chain);
            ForChildren(FContentTypes->Doc.document_element(), "Override", [&](pugi::xml_node o) {
                if (Str(o.attribute("PartName").value()) == QLatin1Char('/') + chain) {
                    o.parent().remove_child(o);
                    FContentTypes->Changed = true;
                }
            });
        }
        // Every formula is worked out again when the workbook opens.
        pugi::xml_node wb = FWorkbook->Doc.document_element();
        pugi::xml_node calc = Child(wb, "calcPr");
        if (!calc) {
            // calcPr follows definedNames (or what comes before it) in the workbook.
            pugi::xml_node before;
            for (const char* next :
                 {"oleSize", "customWorkbookViews", "pivotCaches", "smartTagPr", "smartTagTypes",
                  "webPublishing", "fileRecoveryPr", "webPublishObjects", "extLst"})
                if ((before = Child(wb, next)))
                    break;
            const std::string name = SameSpaceName(wb, "calcPr");
            calc = before ? wb.insert_child_before(name.c_str(), before)
                          : wb.append_child(name.c_str());
        }
        pugi::xml_attribute full = calc.attribute("fullCalcOnLoad");
        if (!full)
            full = calc.append_attribute("fullCalcOnLoad");
        full.set_value("1");
        FWorkbook->Changed = true;
    }

    void WriteSharedStrings() {
        // Nothing is written when no text was added. Without a shared strings part, one is made,
        // with its content type and a relationship under the first unused "rId<n>" Id.
        if (FAddedInOrder.isEmpty())
            return;
        if (!FSharedStrings) {
            const QString name = FWorkbookDir + QStringLiteral("sharedStrings.xml");
            FSharedStrings = std::make_unique<TXmlPart>();
            FSharedStrings->Name = name;
            pugi::xml_node decl = FSharedStrings->Doc.append_child(pugi::node_declaration);
            decl.append_attribute("version") = "1.0";
            decl.append_attribute("encoding") = "UTF-8";
            decl.append_attribute("standalone") = "yes";
            FSharedStrings->Doc.append_child("sst").append_attribute("xmlns") = MainNamespace;
            pugi::xml_node types = FContentTypes->Doc.document_element();
            pugi::xml_node o = types.append_child(SameSpaceName(types, "Override").c_str());
            o.append_attribute("PartName") = Utf8(QLatin1Char('/') + name).constData();
            o.append_attribute("ContentType") = SharedStringsType;
            FContentTypes->Changed = true;
            pugi::xml_node rels = FWorkbookRels->Doc.document_element();
            QSet<QString> ids;
            ForChildren(rels, "Relationship",
                        [&](pugi::xml_node r) { ids.insert(Str(r.attribute("Id").value())); });
            // With rId1 to rId3 taken, n becomes 4.
            int n = 1;
            while (ids.contains(QStringLiteral("rId%1").arg(n)))
                ++n;
            pugi::xml_node rel = rels.append_child(SameSpaceName(rels, "Relationship").c_str());
            rel.append_attribute("Id") = Utf8(QStringLiteral("rId%1").arg(n)).constData();
            rel.append_attribute("Type") = (std::string(RelTypeBase) + "sharedStrings").c_str();
            rel.append_attribute("Target") = "sharedStrings.xml";
            FWorkbookRels->Changed = true;
        }
        pugi::xml_node sst = FSharedStrings->Doc.document_element();
        const std::string si = SameSpaceName(sst, "si");
        const std::string t = SameSpaceName(sst, "t");
        // Texts are appended in index order after the template's items, so each index AddString
        // gave names its text. A text with blanks at either end, or with a line feed, keeps them
        // through xml:space="preserve".
        for (const QString& text : FAddedInOrder) {
            pugi::xml_node tn = sst.append_child(si.c_str()).append_child(t.c_str());
            const QString encoded = EncodeEscapes(text);
            if (encoded != encoded.trimmed() || encoded.contains(QLatin1Char('\n')))
                tn.append_attribute("xml:space") = "preserve";
            tn.text().set(Utf8(encoded).constData());
        }
        // "count", the number of references to the strings, is dropped instead of being recounted;
        // uniqueCount is set to the number of items.
        sst.remove_attribute("count");
        pugi::xml_attribute unique = sst.attribute("uniqueCount");
        if (!unique)
            unique = sst.append_attribute("uniqueCount");
        unique.set_value(qint64(FStrings.size()));
        FSharedStrings->Changed = true;
        Store(*FSharedStrings);
    }
};

} // namespace

// Gives the text of a value placed inside a string cell. Null gives an empty text, booleans give
// TRUE or FALSE, and non-finite numbers give an empty text. A date outside
// MinDateTime..MaxDateTime gives an empty text; otherwise it is "yyyy-mm-dd", with " hh:mm:ss"
// when the value has a time part, and milliseconds are dropped.
QString XlsxValueText(const TXlsxValue& value) {
    return std::visit(
        [](const auto& v) -> QString {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::monostate>)
                return {};
            else if constexpr (std::is_same_v<T, qint64>)
                return QString::number(v);
            else if constexpr (std::is_same_v<T, double>)
                return std::isfinite(v) ? NumberText(v) : QString();
            else if constexpr (std::is_same_v<T, bool>)
                return v ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
            else if constexpr (std::is_same_v<T, TXlsxDateTime>) {
                if (!std::isfinite(v.Value) || v.Value < MinDateTime || v.Value > MaxDateTime)
                    return {};
                // Written out by hand: the format settings' separators play no part.
                int year, month, day, hour, min, sec, msec;
                DecodeDateTime(v.Value, year, month, day, hour, min, sec, msec);
                QString text = QStringLiteral("%1-%2-%3")
                                   .arg(year, 4, 10, QLatin1Char('0'))
                                   .arg(month, 2, 10, QLatin1Char('0'))
                                   .arg(day, 2, 10, QLatin1Char('0'));
                if (v.Value != std::floor(v.Value))
                    text += QStringLiteral(" %1:%2:%3")
                                .arg(hour, 2, 10, QLatin1Char('0'))
                                .arg(min, 2, 10, QLatin1Char('0'))
                                .arg(sec, 2, 10, QLatin1Char('0'));
                return text;
            } else
                return v;
        },
        value);
}

QByteArray FillXlsxTemplate(const QByteArray& templateBytes, const QString& templateName,
                            const std::vector<TXlsxTable>& tables, const TXlsxLimits& limits) {
    // The engine lives for this call only, so the tables need to outlive just the call.
    return TEngine(templateName, tables).Run(templateBytes, limits);
}
