#pragma once

// The Excel export's report replaced by one that records: for its lifetime
// every report the export creates notes the tables it is given (with a copy of
// their records, read when added) and the runs asked of it, and writes nothing.

#include "reports/FlexCelReport.h"

#include <QString>

#include <functional>
#include <vector>

class TRecordingFlexCelReports {
public:
    struct TTable {
        QString Name;
        TDataSet* DataSet;
        TXlsxTable Data;
    };
    struct TRun {
        QString TemplateFile;
        QString OutputFile;
    };

    TRecordingFlexCelReports();
    ~TRecordingFlexCelReports();
    TRecordingFlexCelReports(const TRecordingFlexCelReports&) = delete;
    TRecordingFlexCelReports& operator=(const TRecordingFlexCelReports&) = delete;

    std::vector<TTable> Tables;
    std::vector<TRun> Runs;
    // The records of a table by name; null when the export gave none of that name.
    const TTable* Table(const QString& name) const;
    // A field's value in a record as the engine would get it.
    TXlsxValue Value(const QString& table, int record, const QString& field) const;

private:
    TFlexCelReportFactory FPrevious;
};
