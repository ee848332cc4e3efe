/*
 * Puts the template report on the xlsx engine: TXlsxTemplateReport remembers named data sets, and
 * Run reads the template, turns each data set into a TXlsxTable with XlsxTableOfDataSet, fills the
 * template and writes the workbook with WriteFileAtomic. CreateFlexCelReport uses the installed
 * factory when one is set, and otherwise makes this report; SetFlexCelReportFactory swaps that
 * process-wide factory.
 */
#include "reports/FlexCelReport.h"

#include "platform/db/DB.h"
#include "platform/rtl/AtomicFile.h"

#include <QFile>

#include <utility>

namespace {

// Null is checked before the type, so a null field of any type gives an empty value. Integer kinds
// widen to qint64, and any type not listed is passed as text.
TXlsxValue FieldValue(const TField* field) {
    if (field->IsNull())
        return std::monostate{};
    switch (field->DataType()) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
    case ftLargeint:
        return qint64(field->AsLargeInt());
    case ftFloat:
    case ftCurrency:
    case ftBCD:
        return field->AsFloat();
    case ftBoolean:
        return field->AsBoolean();
    case ftDate:
    case ftTime:
    case ftDateTime:
        return TXlsxDateTime{field->AsDateTime()};
    default:
        return field->AsString();
    }
}

class TXlsxTemplateReport : public TFlexCelReport {
public:
    void AddTable(const QString& tableName, TDataSet* dataSet) override {
        FTables.emplace_back(tableName, dataSet);
    }

    // The data sets are read only here, in the order AddTable received them.
    void Run(const QString& templateFile, const QString& outputFile) override {
        QFile file(templateFile);
        if (!file.open(QIODevice::ReadOnly))
            throw EFOpenError(
                Format("Cannot open file \"%s\". %s", {templateFile, file.errorString()}));
        // A template is small; one larger than the engine reads is refused by it.
        const QByteArray bytes = file.read(TXlsxLimits().MaxTotalSize);
        std::vector<TXlsxTable> tables;
        for (const auto& [name, dataSet] : FTables)
            tables.push_back(XlsxTableOfDataSet(name, dataSet));
        WriteFileAtomic(outputFile, FillXlsxTemplate(bytes, templateFile, tables));
    }

private:
    std::vector<std::pair<QString, TDataSet*>> FTables;
};

// A function-local static, built on first use and shared by both functions below.
TFlexCelReportFactory& Factory() {
    static TFlexCelReportFactory factory;
    return factory;
}

} // namespace

std::unique_ptr<TFlexCelReport> CreateFlexCelReport() {
    // An empty std::function tests false, so with no factory installed this report is made.
    if (Factory())
        return Factory()();
    return std::make_unique<TXlsxTemplateReport>();
}

TFlexCelReportFactory SetFlexCelReportFactory(TFlexCelReportFactory factory) {
    return std::exchange(Factory(), std::move(factory));
}

TXlsxTable XlsxTableOfDataSet(const QString& tableName, TDataSet* dataSet) {
    TXlsxTable table;
    table.Name = tableName;
    const int count = dataSet->FieldCount();
    for (int f = 0; f < count; ++f)
        table.Fields << dataSet->Fields()[f]->FieldName();
    // Walks from the first record to Eof, keeping one value per field in field order.
    for (dataSet->First(); !dataSet->Eof(); dataSet->Next()) {
        std::vector<TXlsxValue> record;
        record.reserve(size_t(count));
        for (int f = 0; f < count; ++f)
            record.push_back(FieldValue(dataSet->Fields()[f]));
        table.Records.push_back(std::move(record));
    }
    // Moves back to the first record after the walk, as the header promises.
    dataSet->First();
    return table;
}
