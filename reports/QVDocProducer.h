#pragma once

// Document producers: turn a master data set and its detail data sets into an
// office document in two steps, a template whose user fields and tables name
// their fields, and a document filled from such a template. This unit holds
// the abstract producer, its detail-data-set collection and the registry of
// producer classes; QVOOoDocProducer holds the office producers.

#include "foundation/QVMultiLanguage.h"
#include "platform/db/DB.h"

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

// The field chooser of generated templates lives among the windows, which this
// library cannot see: the start-up installs it here. It shows the chooser on
// source (or on an empty copy of its structure unless useSourceData), starting
// from fields; true when the user confirmed, fields then holding the choice.
using TSelectTemplateFieldsHook =
    std::function<bool(TDataSet* source, bool useSourceData, const QString& templateFileName,
                       const QList<TDataSet*>& details, QStringList& fields)>;
void SetSelectTemplateFieldsHook(TSelectTemplateFieldsHook hook);
TSelectTemplateFieldsHook GetSelectTemplateFieldsHook();
// Runs the installed chooser (the windows' SelectTemplateFields); without one
// the choice counts as cancelled (false).
bool RunSelectTemplateFieldsHook(TDataSet* source, bool useSourceData,
                                 const QString& templateFileName, const QList<TDataSet*>& details,
                                 QStringList& fields);

enum TQVDocProducerMode { dpmPreview, dpmPrint, dpmGenerate };
enum TDocPaperOrientation { poDocPortrait, poDocLandscape };

class TQVCustomDocProducer;
using TQVDocProducerEvent = std::function<void(TQVCustomDocProducer* producer)>;
// masterField: the alias path of sender; include starts true.
using TQVDbIncludeFieldEvent =
    std::function<void(TDataSet* sender, const QString& masterField, TField* field, bool& include)>;

class TQVDocProducerDetailDataSets;

// One detail data set of a producer with the alias its fields go by.
class TQVDocProducerDetailDataSet {
public:
    explicit TQVDocProducerDetailDataSet(TQVDocProducerDetailDataSets* collection);
    ~TQVDocProducerDetailDataSet();
    TQVDocProducerDetailDataSet(const TQVDocProducerDetailDataSet&) = delete;
    TQVDocProducerDetailDataSet& operator=(const TQVDocProducerDetailDataSet&) = delete;

    TDataSet* DetailDataSet() const { return FDetailDataSet; }
    // Also sets the alias to the data set's class name.
    void SetDetailDataSet(TDataSet* value);
    const QString& DetailAliasName() const { return FDetailAliasName; }
    // An empty alias becomes the data set's class name.
    void SetDetailAliasName(const QString& value);
    int Rows() const { return FRows; }
    void SetRows(int value) { FRows = value; }
    // "alias = (name) Rows: n".
    QString DisplayName() const;

private:
    TQVDocProducerDetailDataSets* FCollection;
    TDataSet* FDetailDataSet = nullptr;
    QMetaObject::Connection FFreeNotification;
    QString FDetailAliasName;
    int FRows = -1;
};

class TQVDocProducerDetailDataSets {
public:
    explicit TQVDocProducerDetailDataSets(TQVCustomDocProducer* producer) : FProducer(producer) {}
    TQVCustomDocProducer* Producer() const { return FProducer; }
    int Count() const { return int(FItems.size()); }
    TQVDocProducerDetailDataSet* Items(int index) const { return FItems.at(index).get(); }
    TQVDocProducerDetailDataSet* Add();
    void Clear() { FItems.clear(); }

private:
    TQVCustomDocProducer* FProducer;
    std::vector<std::unique_ptr<TQVDocProducerDetailDataSet>> FItems;
};

class TQVCustomDocProducer : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString TemplateFileName MEMBER TemplateFileName)
    Q_PROPERTY(QString OutputFileName MEMBER OutputFileName)
    Q_PROPERTY(QString TemplateExtension MEMBER TemplateExtension)
    Q_PROPERTY(QString DocExtension MEMBER DocExtension)
    Q_PROPERTY(QString MasterAliasName READ MasterAliasName WRITE SetMasterAliasName)
    Q_PROPERTY(bool SingleMasterRecord MEMBER SingleMasterRecord)
    Q_PROPERTY(bool ReadOnlyDocument READ ReadOnlyDocument WRITE SetReadOnlyDocument)
    Q_PROPERTY(QString DocTitle MEMBER DocTitle)
    Q_PROPERTY(QString DocSubTitle MEMBER DocSubTitle)
    Q_PROPERTY(QString ExternalImageLinkPath MEMBER ExternalImageLinkPath)
    Q_PROPERTY(QString PaperFormat MEMBER PaperFormat)
    Q_PROPERTY(QString PrinterName MEMBER PrinterName)
    Q_PROPERTY(int Copies MEMBER Copies)
    Q_PROPERTY(bool Collate MEMBER Collate)

public:
    explicit TQVCustomDocProducer(QObject* owner = nullptr);
    ~TQVCustomDocProducer() override;

    QString TemplateFileName, OutputFileName, TemplateExtension, DocExtension;
    bool SingleMasterRecord = false;
    QString DocTitle, DocSubTitle, ExternalImageLinkPath;
    QString PaperFormat = QStringLiteral("A4");
    TDocPaperOrientation PaperOrientation = poDocPortrait;
    QString PrinterName;
    int Copies = 1;
    bool Collate = true;

    TQVDbIncludeFieldEvent OnIncludeField;
    TQVDocProducerEvent OnSetMasterDataSet, BeforeCreateTemplate, AfterCreateTemplate,
        BeforeCreateDocument, AfterCreateDocument, OnPrinterSettings;

    // Set by a BeforeCreateDocument handler to stop the run.
    bool AbortProcess = false;
    TQVDocProducerMode ActualMode = dpmPreview;

    TDataSet* MasterDataSet() const { return FMasterDataSet; }
    // Sets the alias to the data set's class name and empties the details.
    void SetMasterDataSet(TDataSet* value);
    const QString& MasterAliasName() const { return FMasterAliasName; }
    void SetMasterAliasName(const QString& value);
    TQVDocProducerDetailDataSets& DetailDataSets() { return FDetailDataSets; }
    bool ReadOnlyDocument() const { return FReadOnlyDocument; }
    void SetReadOnlyDocument(bool value);
    bool ShowCancelDialog() const { return GetShowCancelDialog(); }
    void SetShowCancelDialogValue(bool value) { SetShowCancelDialog(value); }
    TAppLanguage DocLanguage() const { return GetDocLanguage(); }
    void SetDocLanguageValue(TAppLanguage value) { SetDocLanguage(value); }

    void AutoCreateTemplate(bool overwrite);
    void AutoCreateDocument(bool readOnly, TQVDocProducerMode mode, bool showCancelDialog);

    // The data set a table or field name stands for; null when none.
    virtual TDataSet* GetDataSetByAlias(const QString& name);

protected:
    virtual TAppLanguage GetDocLanguage() const { return FDocLanguage; }
    virtual void SetDocLanguage(TAppLanguage value) { FDocLanguage = value; }
    virtual void CreateEmptyDocument() = 0;
    virtual void DoCreateTemplate(bool overwrite) = 0;
    virtual void DoCreateDocument(bool readOnly, TQVDocProducerMode mode) = 0;
    virtual void ReadOnlyChanged() {}
    virtual void CheckOutputFileName();
    virtual void CheckTemplateFileName();
    virtual void DoBeforeCreateTemplate();
    virtual void DoAfterCreateTemplate();
    virtual void DoBeforeCreateDocument();
    virtual void DoAfterCreateDocument();
    virtual void OpenMasterDataSet();
    virtual bool GetShowCancelDialog() const { return false; }
    virtual void SetShowCancelDialog(bool) {}
    virtual bool PrinterSettings(TQVDocProducerMode) { return false; }

    // The data set name matches by alias: itself, or one of its nested data sets.
    static TDataSet* MatchAlias(TDataSet* dataSet, const QString& alias, const QString& name);

private:
    void CheckMasterDataSet() const;

    QPointer<TDataSet> FMasterDataSet;
    QString FMasterAliasName;
    TQVDocProducerDetailDataSets FDetailDataSets;
    bool FReadOnlyDocument = false;
    TAppLanguage FDocLanguage = mlEnglish;
};

// Producer classes by category (0 to 5), in registration order.
constexpr int DocProducerCategoryCount = 6;
// Registers the class with the class registry and appends it to the category
// unless it is there; a category out of range raises.
void RegisterDocProducerClass(int category, const QMetaObject& producerClass,
                              std::function<QObject*(QObject* owner)> factory);
template <class T> void RegisterDocProducerClass(int category) {
    RegisterDocProducerClass(category, T::staticMetaObject,
                             [](QObject* owner) -> QObject* { return new T(owner); });
}
QList<const QMetaObject*> DocProducerClasses(int category);
