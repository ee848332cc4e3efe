/*
 * For the recorder's lifetime the report factory is replaced, so every report the export creates
 * is a TRecordingReport appending to that recorder's Tables and Runs. The destructor restores the
 * previous factory. Tests read values back by table name, record index and field name.
 */
#include "support/RecordingFlexCelReport.h"

namespace {

class TRecordingReport : public TFlexCelReport {
public:
    // Holds a reference, so a report must not outlive the recorder that made it.
    explicit TRecordingReport(TRecordingFlexCelReports& log) : FLog(log) {}
    void AddTable(const QString& tableName, TDataSet* dataSet) override {
        FLog.Tables.push_back({tableName, dataSet, XlsxTableOfDataSet(tableName, dataSet)});
    }
    void Run(const QString& templateFile, const QString& outputFile) override {
        FLog.Runs.push_back({templateFile, outputFile});
    }

private:
    TRecordingFlexCelReports& FLog;
};

} // namespace

TRecordingFlexCelReports::TRecordingFlexCelReports() {
    FPrevious =
        SetFlexCelReportFactory([this] { return std::make_unique<TRecordingReport>(*this); });
}

TRecordingFlexCelReports::~TRecordingFlexCelReports() {
    SetFlexCelReportFactory(FPrevious);
}

// When a name was added more than once, the first table of that name is returned.
const TRecordingFlexCelReports::TTable* TRecordingFlexCelReports::Table(const QString& name) const {
    for (const TTable& table : Tables)
        if (table.Name == name)
            return &table;
    return nullptr;
}

TXlsxValue TRecordingFlexCelReports::Value(const QString& table, int record,
                                           const QString& field) const {
    const TTable* t = Table(table);
    // An unknown table or field, or a record out of range, e.g. record 3 of a three-record table,
    // gives a default TXlsxValue.
    if (!t || record < 0 || record >= int(t->Data.Records.size()))
        return {};
    const qsizetype f = t->Data.Fields.indexOf(field);
    return f < 0 ? TXlsxValue{} : t->Data.Records[size_t(record)][size_t(f)];
}
