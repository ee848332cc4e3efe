#pragma once

// The office producers on the LibreOffice components: the Writer producer
// generates templates of user fields and tables named after the data sets'
// fields and fills such templates; the Calc, Draw and Impress producers open,
// store and print their documents and fill nothing.

#include "reports/OOoComponents.h"
#include "reports/QVDocProducer.h"

class TOOoCustomDocProducer : public TQVCustomDocProducer {
    Q_OBJECT
public:
    ~TOOoCustomDocProducer() override;

    // The document component, made on first use and owned by the producer.
    TOOoDocument* OOoDocument();
    // By the extension of fileName (case ignored): ".pdf" exported and the
    // document disposed, ".docx" likewise, anything else stored.
    void SaveDocument(const QString& fileName, bool asTemplate);

protected:
    explicit TOOoCustomDocProducer(QObject* owner);
    virtual TOOoDocument* CreateOOoDocument() = 0;
    virtual void InsertFields(bool newDocument) = 0;
    virtual void MergeData() = 0;
    virtual void ApplyPrinterSettings();

    void CreateEmptyDocument() override;
    void DoCreateTemplate(bool overwrite) override;
    void DoCreateDocument(bool readOnly, TQVDocProducerMode mode) override;
    void ReadOnlyChanged() override;
    bool PrinterSettings(TQVDocProducerMode mode) override;

    // Field names of the table being filled, by column.
    QStringList FColumns;

private:
    TOOoDocument* FOOoDocument = nullptr;
};

class TOOoWriterDocProducer : public TOOoCustomDocProducer {
    Q_OBJECT
public:
    explicit TOOoWriterDocProducer(QObject* owner = nullptr);
    TOOoWriter* OOoWriter();
    // "#" read as "."; then "_" and "|" read as "." when nothing matched.
    TDataSet* GetDataSetByAlias(const QString& name) override;

    // The sample value a generated template shows for a field.
    static Variant SampleValue(const TField* field);
    // A cell text with its "#" tokens replaced from the data set's record.
    static QString ReplaceTokens(const QString& text, const TDataSet* dataSet);

protected:
    TOOoDocument* CreateOOoDocument() override;
    void InsertFields(bool newDocument) override;
    void MergeData() override;

private:
    void InsertDataSetFields(TDataSet* dataSet, const QString& alias, bool singleRecord,
                             bool newDocument);
    void FillTable(const QString& tableName, TDataSet* dataSet);
    // The value of a user field named "alias.rest"; false when none.
    bool UserFieldValue(const QString& name, Variant& value);
};

class TOOoCalcDocProducer : public TOOoCustomDocProducer {
    Q_OBJECT
public:
    explicit TOOoCalcDocProducer(QObject* owner = nullptr);
    TOOoCalc* OOoCalc();

protected:
    TOOoDocument* CreateOOoDocument() override;
    void InsertFields(bool) override {}
    void MergeData() override {}
};

class TOOoDrawDocProducer : public TOOoCustomDocProducer {
    Q_OBJECT
public:
    explicit TOOoDrawDocProducer(QObject* owner = nullptr);
    TOOoDraw* OOoDraw();

protected:
    TOOoDocument* CreateOOoDocument() override;
    void InsertFields(bool) override {}
    void MergeData() override {}
};

class TOOoImpressDocProducer : public TOOoCustomDocProducer {
    Q_OBJECT
public:
    explicit TOOoImpressDocProducer(QObject* owner = nullptr);
    TOOoImpress* OOoImpress();

protected:
    TOOoDocument* CreateOOoDocument() override;
    void InsertFields(bool) override {}
    void MergeData() override {}
};

// Registers the four office producers in category 1 (once; the start-up).
void RegisterOOoDocProducers();
