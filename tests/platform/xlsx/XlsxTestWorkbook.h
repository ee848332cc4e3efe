#pragma once

// Small workbooks written by the tests: sheets given as the XML of their
// sheetData (and what follows it), shared strings, defined names; and the
// reading of a filled workbook's cells.

#include "platform/xlsx/XlsxPackage.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <pugixml.hpp>

#include <memory>
#include <vector>

struct TTestSheet {
    QString Name;
    QString Data;      // the children of <worksheet> from <sheetData> on
    QString Rels;      // relationships of the sheet part, if any
    QString Dimension; // "A1:D6"
};

struct TTestWorkbook {
    std::vector<TTestSheet> Sheets;
    QStringList Strings;   // shared strings, index = position
    QString DefinedNames;  // <definedName> elements
    bool CalcChain = true; // with a calcChain part
    std::vector<TXlsxPart> ExtraParts;

    QByteArray Bytes() const;
};

// The cell of a filled workbook.
struct TTestCell {
    bool Exists = false;
    QString Type;    // "t"
    QString Value;   // <v>
    QString Style;   // "s"
    QString Formula; // <f>
    QString Text;    // the shared string when Type is "s"
};

class TFilledWorkbook {
public:
    explicit TFilledWorkbook(const QByteArray& bytes);
    TTestCell Cell(int sheet, const QString& ref) const;
    // The "r" of every row of a sheet, in document order.
    QList<int> RowNumbers(int sheet) const;
    pugi::xml_node SheetRoot(int sheet) const;
    QString Part(const QString& name) const;
    bool HasPart(const QString& name) const;
    QString DefinedName(const QString& name) const;

private:
    TXlsxPackage FPackage;
    std::vector<std::unique_ptr<pugi::xml_document>> FSheets;
    QStringList FStrings;
};
