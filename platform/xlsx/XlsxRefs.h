#pragma once

// Cell references of a workbook: "B7", "$B$7", ranges, whole rows and columns,
// found in formulas and in the range lists of the sheet parts, so that the
// template engine can move them when it inserts rows.

#include <QString>
#include <QStringView>

#include <functional>

inline constexpr int XlsxMaxRow = 1048576;
inline constexpr int XlsxMaxColumn = 16384;

struct TCellRef {
    int Row = 0; // 1-based; 0 in a range of whole columns
    int Col = 0; // 1-based; 0 in a range of whole rows
    bool RowAbs = false;
    bool ColAbs = false;
};

// "A1", "$B$2" (letters in either case). False for anything else, or a cell
// outside the sheet's grid.
bool ParseCellRef(QStringView text, TCellRef& ref);
QString CellRefText(const TCellRef& ref);
// "A" = 1 ... "XFD" = 16384; 0 when not a column.
int ColumnNumber(QStringView letters);
QString ColumnLetters(int column);

// A reference in a formula or range list.
struct TFormulaRef {
    enum TKind { Cell, Range, Rows, Columns };
    TKind Kind = Cell;
    QString Sheet; // as written before "!", quotes removed; empty: the formula's own sheet
    TCellRef First;
    TCellRef Last; // = First for a single cell
};

// Calls map on every reference of the formula (string literals, structured
// references and error values are left alone) and writes each back as map
// left it. A reference whose text map does not change keeps its spelling.
using TFormulaRefMap = std::function<void(TFormulaRef& ref)>;
QString MapFormulaRefs(const QString& formula, const TFormulaRefMap& map);
