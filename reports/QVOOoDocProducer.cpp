/*
 * Drives office documents through one document component per producer, made on first use by the
 * subclass's CreateOOoDocument. A template is built by loading the existing output or the template
 * file, or by making an empty document, then inserting fields for the data sets and storing it. A
 * document is built by loading the template, setting title and description, merging data and
 * storing it, and then it is previewed as PDF, left alone, or printed and closed. Only the Writer
 * producer inserts and merges anything. It names user fields "alias.field" and tables after the
 * alias with "." written as "#", and merging reads those names back to find data sets and fields.
 */
#include "reports/QVOOoDocProducer.h"

#include "foundation/QSPDFUtils.h"
#include "foundation/QVCommonMessages.h"
#include "foundation/QVLibMessages.h"
#include "foundation/QVWin32.h"
#include "platform/gui/Printers.h"

#include <QFileInfo>

namespace {

// Service name given to PerformTextFieldsAction, so merging visits only user field masters.
const QString UserFieldMaster = QStringLiteral("com.sun.star.text.FieldMaster.User");
// Line break put in for a "#CRLF#" token and between the two sample memo lines.
const QString CRLF = QStringLiteral("\r\n");

// The caller passes the dot, so "Report.PDF" matches ".pdf" but "notepdf" does not.
bool HasExtension(const QString& fileName, const char* extension) {
    return fileName.endsWith(QLatin1String(extension), Qt::CaseInsensitive);
}

// Exported, not stored: the document is disposed afterwards.
bool IsExport(const QString& fileName) {
    return HasExtension(fileName, ".pdf") || HasExtension(fileName, ".docx");
}

// The extension must carry its own dot: "t/invoice.ott" with ".odt" gives "t/invoice.odt", and
// "invoice" with no suffix gives "invoice.odt". Only the part after the last dot of the file name
// is replaced.
QString ChangeExtension(const QString& fileName, const QString& extension) {
    const QFileInfo info(fileName);
    const QString suffix = info.suffix();
    if (suffix.isEmpty())
        return fileName + extension;
    return fileName.left(fileName.size() - suffix.size() - 1) + extension;
}

// Fields that hold a nested data set are walked into; they are never counted as columns or read as
// values.
bool IsDataSetField(const TField* field) {
    return qobject_cast<const TDataSetField*>(field) != nullptr;
}

} // namespace

// ---------------------------------------------------------------------------
// TOOoCustomDocProducer

TOOoCustomDocProducer::TOOoCustomDocProducer(QObject* owner) : TQVCustomDocProducer(owner) {}

// Closes only a component that was actually made. The component itself is a child of the producer,
// so Qt deletes it.
TOOoCustomDocProducer::~TOOoCustomDocProducer() {
    if (FOOoDocument)
        FOOoDocument->CloseDocument();
}

// The read-only setting is copied once, at creation; later changes reach the component through
// ReadOnlyChanged.
TOOoDocument* TOOoCustomDocProducer::OOoDocument() {
    if (!FOOoDocument) {
        FOOoDocument = CreateOOoDocument();
        FOOoDocument->setParent(this);
        FOOoDocument->MediaDescriptor()->ReadOnly = ReadOnlyDocument();
    }
    return FOOoDocument;
}

// After an export the document is disposed. DoCreateDocument therefore neither prints nor closes
// for ".pdf" and ".docx" outputs.
void TOOoCustomDocProducer::SaveDocument(const QString& fileName, bool asTemplate) {
    TOOoDocument* document = OOoDocument();
    if (HasExtension(fileName, ".pdf")) {
        document->ExportToPDF(fileName, pqPrintQuality);
        document->DisposeDocument();
    } else if (HasExtension(fileName, ".docx")) {
        document->ExportToMSOffice(fileName);
        document->DisposeDocument();
    } else {
        document->SaveAsDocument(fileName, true, asTemplate);
    }
}

void TOOoCustomDocProducer::CreateEmptyDocument() {
    OOoDocument()->CreateNewDocument();
}

// Source order: an existing output is extended when not overwriting; otherwise the template file
// is used if it exists; otherwise an empty document is made. Each loaded file is opened as a
// template.
void TOOoCustomDocProducer::DoCreateTemplate(bool overwrite) {
    TOOoDocument* document = OOoDocument();
    // An output being overwritten is built anew and replaced only when the
    // new one is stored: a failure on the way keeps the old file.
    if (overwrite && QFileInfo::exists(OutputFileName))
        CheckReplaceableFile(OutputFileName);
    // True only when the output exists and overwrite is off.
    const bool extend = !overwrite && QFileInfo::exists(OutputFileName);
    if (extend) {
        document->SetFileName(OutputFileName);
        document->MediaDescriptor()->AsTemplate = true;
        document->LoadDocument();
    } else if (!TemplateFileName.isEmpty() && QFileInfo::exists(TemplateFileName)) {
        document->SetFileName(TemplateFileName);
        document->MediaDescriptor()->AsTemplate = true;
        document->LoadDocument();
    } else {
        // Clears the file name so the empty document is not tied to a file from an earlier run.
        document->SetFileName(QString());
        CreateEmptyDocument();
    }
    // When an existing output is extended, newDocument is false, so only user fields are
    // registered: no labels, line breaks or tables are added to its layout.
    InsertFields(!extend);
    // With no output name, the template stays only in the open component.
    if (!OutputFileName.isEmpty())
        SaveDocument(OutputFileName, true);
}

// In generate mode with no output name, the output is the template with DocExtension, so
// "invoice.ott" gives "invoice.odt". The steps are: load, set title, merge, store, then preview or
// print.
void TOOoCustomDocProducer::DoCreateDocument(bool readOnly, TQVDocProducerMode mode) {
    QString output = OutputFileName;
    if (output.isEmpty() && mode == dpmGenerate)
        output = ChangeExtension(TemplateFileName, DocExtension);
    TOOoDocument* document = OOoDocument();
    document->SetFileName(ExpandPathMacros(nullptr, TemplateFileName));
    TOOoMediaDescriptor* media = document->MediaDescriptor();
    media->ReadOnly = readOnly;
    media->AsTemplate = false;
    // Only a preview to a non-exported output is shown. A preview with an empty output stays
    // visible; a preview to ".pdf" is hidden and shown in the PDF viewer instead.
    media->Hidden = IsExport(output) || mode != dpmPreview;
    document->LoadDocument();
    document->SetTitle(DocTitle);
    document->SetDescription(DocSubTitle);
    // Merging comes before storing, so the stored or exported file holds the data.
    MergeData();
    if (!output.isEmpty())
        SaveDocument(output, false);
    // An empty output matches neither extension, so a preview with no output falls through and is
    // neither printed nor closed.
    if (HasExtension(output, ".pdf")) {
        if (mode == dpmPreview)
            ShowPdfFile(output);
    } else if (HasExtension(output, ".docx")) {
        // The preview of a Word document has no viewer in this program.
    } else if (mode == dpmPrint) {
        // The result is ignored: with no current printer the settings are not applied, yet the
        // document is still printed.
        PrinterSettings(dpmPrint);
        document->PrintDocument();
        document->CloseDocument();
    }
}

// Before first use there is nothing to update, since OOoDocument copies the setting when it makes
// the component.
void TOOoCustomDocProducer::ReadOnlyChanged() {
    if (FOOoDocument)
        FOOoDocument->MediaDescriptor()->ReadOnly = ReadOnlyDocument();
}

// Prints in print mode, or in generate mode when the output is not an export. A PrinterName
// already set is kept. Copies and Collate are always taken from the current printer. Returns false
// and applies nothing when there is no current printer.
bool TOOoCustomDocProducer::PrinterSettings(TQVDocProducerMode mode) {
    const bool prints = mode == dpmPrint || (mode == dpmGenerate && !IsExport(OutputFileName));
    if (!prints)
        return false;
    const std::optional<TPrinterInfo> printer = CurrentPrinter();
    if (!printer)
        return false;
    if (PrinterName.isEmpty())
        PrinterName = printer->Name;
    Copies = printer->Copies;
    Collate = printer->CanCollate;
    ApplyPrinterSettings();
    return true;
}

// Does nothing before the component exists. Copies are clamped into qint8's 1 to 127, so 0 becomes
// 1 and 500 becomes 127.
void TOOoCustomDocProducer::ApplyPrinterSettings() {
    if (!FOOoDocument)
        return;
    TOOoPrinterDescriptor* printer = FOOoDocument->PrinterDescriptor();
    printer->PrinterName = PrinterName;
    printer->DocumentTitle = DocTitle;
    // Any orientation other than poDocPortrait becomes landscape.
    printer->PaperOrientation = PaperOrientation == poDocPortrait ? poPortrait : poLandscape;
    printer->SetPaperFormat(PaperFormat);
    TOOoPrintOptions* options = FOOoDocument->PrintOptions();
    options->Copycount = qint8(std::clamp(Copies, 1, 127));
    options->Collate = Collate;
}

// ---------------------------------------------------------------------------
// TOOoWriterDocProducer

TOOoWriterDocProducer::TOOoWriterDocProducer(QObject* owner) : TOOoCustomDocProducer(owner) {
    // DocExtension is the suffix DoCreateDocument gives a derived output name.
    TemplateExtension = QStringLiteral(".ott");
    DocExtension = QStringLiteral(".odt");
}

TOOoWriter* TOOoWriterDocProducer::OOoWriter() {
    // The static_cast holds because this class's CreateOOoDocument always makes a TOOoWriter.
    return static_cast<TOOoWriter*>(OOoDocument());
}

TOOoDocument* TOOoWriterDocProducer::CreateOOoDocument() {
    auto* writer = new TOOoWriter(this);
    writer->setObjectName(QStringLiteral("OOoWriter"));
    return writer;
}

// Table names carry "#" where the alias has "." (see InsertDataSetFields). The candidates are
// tried in order and the first hit wins: "Orders_Lines" tries "Orders_Lines" first, then
// "Orders.Lines". All candidates start from the "#"-converted name.
TDataSet* TOOoWriterDocProducer::GetDataSetByAlias(const QString& name) {
    const QString dotted = QString(name).replace('#', '.');
    for (const QString& candidate :
         {dotted, QString(dotted).replace('_', '.'), QString(dotted).replace('|', '.')}) {
        if (TDataSet* found = TQVCustomDocProducer::GetDataSetByAlias(candidate))
            return found;
    }
    return nullptr;
}

// Strings give "a", then DisplayWidth minus 2 "x", then "z": a width of 6 gives "axxxxz", and
// widths 0 to 2 give "az". Numbers give nines, dates and times give the current moment, and
// unlisted types give an empty string.
Variant TOOoWriterDocProducer::SampleValue(const TField* field) {
    switch (field->DataType()) {
    case ftString:
    case ftFixedChar:
    case ftWideString:
    case ftFixedWideChar:
        return "a" + QString(std::max(field->DisplayWidth() - 2, 0), 'x') + "z";
    case ftSmallint:
    case ftWord:
    case ftShortint:
    case ftByte:
        return 999;
    case ftInteger:
    case ftAutoInc:
    case ftLargeint:
    case ftLongWord:
        return 999999999;
    case ftBoolean:
        return STR_YES();
    case ftFloat:
    case ftExtended:
    case ftSingle:
        return 99999999.0;
    case ftCurrency:
    case ftBCD:
    case ftFMTBcd:
        return 9.99999999E10;
    case ftDate:
        return Variant::FromDateTime(Date());
    case ftTime:
        return Variant::FromDateTime(Time());
    case ftDateTime:
    case ftTimeStamp:
        return Variant::FromDateTime(Now());
    case ftMemo:
    case ftFmtMemo:
    case ftWideMemo: {
        // 101 characters per line, so the sample shows how a long memo wraps.
        const QString line = QString(100, 'x') + ".";
        return line + CRLF + line;
    }
    default:
        return QString();
    }
}

// Each pair of "#" marks one token, handled left to right by recursion. "#CRLF#" becomes a line
// break and a field name becomes the record's value, so "Qty #Amount# pcs" with Amount 3 gives
// "Qty 3 pcs". An unknown token, or any token with a null dataSet, is dropped. A lone "#" with no
// partner stays as text.
QString TOOoWriterDocProducer::ReplaceTokens(const QString& text, const TDataSet* dataSet) {
    const qsizetype open = text.indexOf('#');
    const qsizetype close = open < 0 ? -1 : text.indexOf('#', open + 1);
    if (close < 0)
        return text;
    const QString token = text.mid(open + 1, close - open - 1);
    QString value;
    if (token == QLatin1String("CRLF"))
        value = CRLF;
    else if (const TField* field = dataSet ? dataSet->FindField(token) : nullptr)
        value = OOoVariantToString(field->Value());
    return text.left(open) + value + ReplaceTokens(text.mid(close + 1), dataSet);
}

// The master honours SingleMasterRecord. Each detail is always laid out as a table, and items
// without a data set are skipped.
void TOOoWriterDocProducer::InsertFields(bool newDocument) {
    InsertDataSetFields(MasterDataSet(), MasterAliasName(), SingleMasterRecord, newDocument);
    for (int i = 0; i < DetailDataSets().Count(); ++i) {
        const TQVDocProducerDetailDataSet* item = DetailDataSets().Items(i);
        if (item->DetailDataSet())
            InsertDataSetFields(item->DetailDataSet(), item->DetailAliasName(), false, newDocument);
    }
}

// A single record gives one "label: field" line per field. Otherwise it gives one two-row table,
// with labels in row 1 and user fields in row 2; each user field starts with the field name as its
// value. Nested data sets recurse with the path "alias.field". OnIncludeField is asked in both
// loops, so it must give the same answer each time.
void TOOoWriterDocProducer::InsertDataSetFields(TDataSet* dataSet, const QString& alias,
                                                bool singleRecord, bool newDocument) {
    const auto included = [&](TField* field) {
        bool include = true;
        if (OnIncludeField)
            OnIncludeField(dataSet, alias, field, include);
        return include;
    };
    // The count of included plain fields is the table's width; column advances only for those
    // fields.
    int columns = 0;
    for (TField* field : dataSet->Fields())
        if (!IsDataSetField(field) && included(field))
            ++columns;
    TOOoWriter* writer = OOoWriter();
    std::unique_ptr<IOfficeTextTable> table;
    int column = 0;
    for (TField* field : dataSet->Fields()) {
        if (!included(field))
            continue;
        const QString fieldPath = alias + "." + field->FieldName();
        if (auto* nested = qobject_cast<TDataSetField*>(field)) {
            if (TDataSet* nestedDataSet = nested->NestedDataSet())
                InsertDataSetFields(nestedDataSet, fieldPath, false, newDocument);
            continue;
        }
        if (singleRecord) {
            if (newDocument)
                writer->InsertText(field->DisplayLabel() + ": ");
            std::unique_ptr<IOfficeTextField> userField =
                writer->InsertUserField(fieldPath, SampleValue(field));
            if (newDocument && userField) {
                writer->InsertField(*userField);
                writer->InsertLineBreak();
            }
            continue;
        }
        ++column;
        // The table is made at the first plain field and only in a new document. When extending,
        // table stays null and only the user fields are registered.
        if (newDocument && !table)
            table = writer->InsertTextTable(QString(alias).replace('.', '#'), 2, columns);
        if (table)
            if (std::unique_ptr<IOfficeTextCell> title = writer->GetCellByRowCol(*table, 1, column))
                writer->WriteTextToCell(*title, field->DisplayLabel());
        std::unique_ptr<IOfficeTextField> userField =
            writer->InsertUserField(fieldPath, field->FieldName());
        if (newDocument && table && userField)
            if (std::unique_ptr<IOfficeTextCell> cell = writer->GetCellByRowCol(*table, 2, column))
                writer->WriteFieldToCell(*cell, *userField);
    }
}

// Opens only the master; FillTable and UserFieldValue open other data sets themselves. Tables
// whose names resolve to no data set are left as they are.
void TOOoWriterDocProducer::MergeData() {
    OpenMasterDataSet();
    TOOoWriter* writer = OOoWriter();
    TStringList tables;
    writer->GetTextTables(tables);
    for (int i = 0; i < tables.Count(); ++i)
        if (TDataSet* dataSet = GetDataSetByAlias(tables.Strings(i)))
            FillTable(tables.Strings(i), dataSet);
    writer->PerformTextFieldsAction(
        [this, writer](IOfficeFieldMaster& master, const QString& name, Variant& value) {
            // The result is ignored: an unresolved name leaves the value as the template holds it,
            // and the hook may still change it.
            UserFieldValue(name, value);
            if (writer->OnSetUserFields)
                writer->OnSetUserFields(master, name, value);
        },
        UserFieldMaster);
    writer->PerformGraphicObjectsAction(
        [this, writer](IOfficeGraphic& graphic, const QString& link, QString& fileName) {
            Variant value;
            // A link naming a user field that has a value, such as "p1.jpg", makes the file
            // ExternalImageLinkPath + "p1.jpg". This is plain concatenation, so the path needs its
            // own trailing separator.
            if (!link.isEmpty() && writer->GetUserFieldValue(link, value) &&
                !value.AsString().isEmpty())
                fileName = ExternalImageLinkPath + value.AsString();
            if (writer->OnSetGraphicObjects)
                writer->OnSetGraphicObjects(graphic, link, fileName);
        });
}

void TOOoWriterDocProducer::FillTable(const QString& tableName, TDataSet* dataSet) {
    dataSet->Open();
    dataSet->Last();
    dataSet->First();
    // Cleared per table, so one table's column names never reach the next.
    FColumns.clear();
    const int records = dataSet->RecordCount();
    OOoWriter()->PerformTableCellAction(
        [this, dataSet, records](IOfficeTextCell&, const QString&, int row, int col,
                                 QString& text) {
            // Rows past the record count are emptied.
            if (row > records) {
                text.clear();
                return;
            }
            if (dataSet->RecNo() != row)
                dataSet->SetRecNo(row);
            // The first text seen in each column is remembered, and later empty cells in that
            // column reuse it. Columns must first arrive in order 1, 2, 3, since each new one is
            // appended at the end.
            if (FColumns.size() < col)
                FColumns.append(text);
            else if (text.isEmpty())
                text = FColumns.at(col - 1);
            // A trimmed text that names a field becomes the record's value; anything else goes
            // through ReplaceTokens.
            if (const TField* field = dataSet->FindField(Trim(text)))
                text = OOoVariantToString(field->Value());
            else
                text = ReplaceTokens(text, dataSet);
        },
        tableName, 2, records);
}

// The alias is the text before the first dot. For "Orders.Customer.Name", "Customer.Name" is tried
// whole first; then "Customer" must be a nested data set field, and "Name" is read from it. Every
// failing path returns false and leaves value untouched.
bool TOOoWriterDocProducer::UserFieldValue(const QString& name, Variant& value) {
    const qsizetype dot = name.indexOf('.');
    if (dot < 0)
        return false;
    TDataSet* dataSet = GetDataSetByAlias(name.left(dot));
    if (!dataSet)
        return false;
    // Details are not opened by MergeData, so the data set is opened here before reading.
    dataSet->Open();
    QString rest = name.mid(dot + 1);
    // A field of the data set whose name holds "." ("Team.Description") first,
    // then nested data sets down to the field.
    while (dataSet) {
        if (const TField* field = dataSet->FindField(rest)) {
            // A path ending at a nested data set has no single value.
            if (IsDataSetField(field))
                return false;
            value = field->Value();
            return true;
        }
        const qsizetype next = rest.indexOf('.');
        if (next < 0)
            return false;
        auto* nested = qobject_cast<TDataSetField*>(dataSet->FindField(rest.left(next)));
        // A middle step that is not a nested data set field ends the loop with false.
        dataSet = nested ? nested->NestedDataSet() : nullptr;
        rest = rest.mid(next + 1);
    }
    return false;
}

// ---------------------------------------------------------------------------
// Calc, Draw, Impress

TOOoCalcDocProducer::TOOoCalcDocProducer(QObject* owner) : TOOoCustomDocProducer(owner) {
    // Calc extensions; the Draw and Impress constructors below set theirs the same way.
    TemplateExtension = QStringLiteral(".ots");
    DocExtension = QStringLiteral(".ods");
}

TOOoCalc* TOOoCalcDocProducer::OOoCalc() {
    // The cast holds because CreateOOoDocument below makes a TOOoCalc; the Draw and Impress
    // accessors rely on the same pairing.
    return static_cast<TOOoCalc*>(OOoDocument());
}

TOOoDocument* TOOoCalcDocProducer::CreateOOoDocument() {
    auto* calc = new TOOoCalc(this);
    calc->setObjectName(QStringLiteral("OOoCalc"));
    return calc;
}

TOOoDrawDocProducer::TOOoDrawDocProducer(QObject* owner) : TOOoCustomDocProducer(owner) {
    TemplateExtension = QStringLiteral(".otg");
    DocExtension = QStringLiteral(".odg");
}

TOOoDraw* TOOoDrawDocProducer::OOoDraw() {
    return static_cast<TOOoDraw*>(OOoDocument());
}

TOOoDocument* TOOoDrawDocProducer::CreateOOoDocument() {
    auto* draw = new TOOoDraw(this);
    draw->setObjectName(QStringLiteral("OOoDraw"));
    return draw;
}

TOOoImpressDocProducer::TOOoImpressDocProducer(QObject* owner) : TOOoCustomDocProducer(owner) {
    TemplateExtension = QStringLiteral(".otp");
    DocExtension = QStringLiteral(".odp");
}

TOOoImpress* TOOoImpressDocProducer::OOoImpress() {
    return static_cast<TOOoImpress*>(OOoDocument());
}

TOOoDocument* TOOoImpressDocProducer::CreateOOoDocument() {
    auto* impress = new TOOoImpress(this);
    impress->setObjectName(QStringLiteral("OOoImpress"));
    return impress;
}

void RegisterOOoDocProducers() {
    RegisterDocProducerClass<TOOoWriterDocProducer>(1);
    RegisterDocProducerClass<TOOoCalcDocProducer>(1);
    RegisterDocProducerClass<TOOoImpressDocProducer>(1);
    RegisterDocProducerClass<TOOoDrawDocProducer>(1);
}

// The meta-objects live in this object file, with the code that needs them.
#include "moc_QVOOoDocProducer.cpp"
