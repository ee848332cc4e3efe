#pragma once

// Our xlsx template engine: a workbook template filled from named tables of
// records.
//
// Tags: a cell holding "{{Table.Field}}" (the table name ends at the first
// dot, so "{{Partita.Team.Description}}" is field "Team.Description" of table
// "Partita"). A cell that is exactly one tag takes the typed value and keeps
// its style and number format; tags inside a text give text. Names are
// matched without regard to case.
//
// Bands: a defined name "Band_<Table>" over whole rows of one sheet is
// repeated once per record of the table, the rows below moving down. Outside
// its band a tag takes the table's first record; a band of a table without
// records is left once with its tags emptied.
//
// Moving rows keeps the workbook whole: cell and row numbers, formulas on
// every sheet (each rewritten once for all the bands; a range that spans a
// band grows to all its records), shared formulas (unshared where the move
// would break them), merged cells (those within a band come with each of its
// copies), defined names (print area and titles), conditional-format and
// validation ranges, hyperlinks, page breaks, the dimension, and the ranges
// that charts on other sheets read. Cached formula values and the calculation
// chain go, and the workbook asks to be fully recalculated when opened. Parts
// the engine has no reason to touch are copied byte for byte.

#include "platform/xlsx/XlsxPackage.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <variant>
#include <vector>

// A date-time as days since 1899-12-30, the fraction the time of day.
struct TXlsxDateTime {
    double Value = 0;
    bool operator==(const TXlsxDateTime&) const = default;
};

// Null, integer, float, Boolean, date-time or text.
using TXlsxValue = std::variant<std::monostate, qint64, double, bool, TXlsxDateTime, QString>;

// A named table: every record holds one value per field, in field order.
struct TXlsxTable {
    QString Name;
    QStringList Fields;
    std::vector<std::vector<TXlsxValue>> Records;
};

// Fills the template (the bytes of an .xlsx file) from the tables and returns
// the bytes of the new workbook. Raises EXlsxError naming the template
// (templateName) and the part or cell concerned: a damaged or oversized
// template, an unknown table or field in a tag or band, a table given two
// bands, a band that is not whole rows of one sheet, bands that overlap, a
// band on a sheet holding a table, pivot table or chart, a band that would
// run past the last row, two sheets on one worksheet part, a filled workbook
// that would grow past the limits (cells and bytes the bands add, shared
// formulas written out in each of their cells, bytes the bands walk to move
// their rows, texts the tags make), checked before it is made. Asks
// OperationStopped between rows: once the user stopped it, raises
// EXlsxError with OperationStoppedText and makes nothing.
QByteArray FillXlsxTemplate(const QByteArray& templateBytes, const QString& templateName,
                            const std::vector<TXlsxTable>& tables, const TXlsxLimits& limits = {});

// A value as a tag inside a text shows it: numbers locale-free at full
// precision, "TRUE"/"FALSE", dates "yyyy-mm-dd" (with " hh:nn:ss" when they
// hold a time), null as nothing.
QString XlsxValueText(const TXlsxValue& value);
