#pragma once

// The template report the Excel export hands its tables to: named data sets
// filling an .xlsx template into a workbook. The program's report stands on
// our xlsx engine (platform/xlsx); tests put a recording one in its place.

#include "platform/xlsx/XlsxTemplate.h"

#include <QString>

#include <functional>
#include <memory>

class TDataSet;

class TFlexCelReport {
public:
    virtual ~TFlexCelReport() = default;
    // The data set is read when the report runs, by its fields (the hidden
    // ones too) and records from the first.
    virtual void AddTable(const QString& tableName, TDataSet* dataSet) = 0;
    // Fills the template from the tables and writes the workbook. The old
    // output stays as it was on any failure.
    virtual void Run(const QString& templateFile, const QString& outputFile) = 0;
};

// A new report of the kind installed (our engine unless a test put another).
std::unique_ptr<TFlexCelReport> CreateFlexCelReport();
using TFlexCelReportFactory = std::function<std::unique_ptr<TFlexCelReport>()>;
// Installs a factory and returns the previous one; an empty one restores ours.
TFlexCelReportFactory SetFlexCelReportFactory(TFlexCelReportFactory factory);

// The records of a data set as a table of the engine: every field, visible or
// not, in field order; integers, floats, Booleans, date-times and texts typed,
// null as null. The data set is left on its first record.
TXlsxTable XlsxTableOfDataSet(const QString& tableName, TDataSet* dataSet);
