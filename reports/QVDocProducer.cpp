/*
 * Keeps the document producers' shared state and behaviour: an installable field-chooser hook, a
 * registry of producer classes by category, and the abstract producer with its detail data sets. A
 * producer holds a master data set and a list of detail items, each with an alias.
 * AutoCreateTemplate and AutoCreateDocument run checks, open the master and fire the before and
 * after handlers around the subclass's DoCreateTemplate or DoCreateDocument. GetDataSetByAlias
 * resolves names in template fields to these data sets.
 */
#include "reports/QVDocProducer.h"

#include "foundation/QVCommonMessages.h"
#include "foundation/QVDB.h"
#include "platform/comp/Components.h"

#include <array>
#include <utility>

namespace {

// One hook for the whole program, made empty on first use; SetSelectTemplateFieldsHook replaces
// it.
TSelectTemplateFieldsHook& SelectTemplateFieldsHook() {
    static TSelectTemplateFieldsHook hook;
    return hook;
}

// One list per category, indexed 0 to DocProducerCategoryCount - 1, each kept free of duplicates
// by RegisterDocProducerClass.
std::array<QList<const QMetaObject*>, DocProducerCategoryCount>& ProducerClasses() {
    static std::array<QList<const QMetaObject*>, DocProducerCategoryCount> classes;
    return classes;
}

QString UnassignedProperty(const QString& property, const QObject* component) {
    return Format(ERRORE_UNASSIGNED_PROP(), {property, component->objectName()});
}

} // namespace

void SetSelectTemplateFieldsHook(TSelectTemplateFieldsHook hook) {
    SelectTemplateFieldsHook() = std::move(hook);
}

TSelectTemplateFieldsHook GetSelectTemplateFieldsHook() {
    return SelectTemplateFieldsHook();
}

bool RunSelectTemplateFieldsHook(TDataSet* source, bool useSourceData,
                                 const QString& templateFileName, const QList<TDataSet*>& details,
                                 QStringList& fields) {
    const TSelectTemplateFieldsHook& hook = SelectTemplateFieldsHook();
    // An empty hook counts as a cancelled choice, so callers never need to test for one.
    return hook ? hook(source, useSourceData, templateFileName, details, fields) : false;
}

// ---------------------------------------------------------------------------
// Detail data sets

TQVDocProducerDetailDataSet::TQVDocProducerDetailDataSet(TQVDocProducerDetailDataSets* collection)
    : FCollection(collection) {}

TQVDocProducerDetailDataSet::~TQVDocProducerDetailDataSet() {
    // Without this, the free notification could still fire into a destroyed item.
    RemoveFreeNotification(FFreeNotification);
}

void TQVDocProducerDetailDataSet::SetDetailDataSet(TDataSet* value) {
    // The old data set's notification goes first, so freeing a data set no longer assigned cannot
    // clear the new one.
    RemoveFreeNotification(FFreeNotification);
    FFreeNotification = {};
    FDetailDataSet = value;
    // A data set freed elsewhere leaves the item without one.
    if (value)
        FFreeNotification = FreeNotification(value, FCollection->Producer(), [this](QObject*) {
            FDetailDataSet = nullptr;
            FFreeNotification = {};
        });
    // The alias is reset even when value is null, so any custom alias is lost on every assignment.
    FDetailAliasName = GetDataSetClassName(value);
}

void TQVDocProducerDetailDataSet::SetDetailAliasName(const QString& value) {
    FDetailAliasName = value.isEmpty() ? GetDataSetClassName(FDetailDataSet) : value;
}

QString TQVDocProducerDetailDataSet::DisplayName() const {
    // With no data set the parentheses go too: alias "Lines", Rows -1 gives "Lines =  Rows: -1".
    const QString name = FDetailDataSet ? "(" + FDetailDataSet->objectName() + ")" : QString();
    return FDetailAliasName + " = " + name + " Rows: " + QString::number(FRows);
}

TQVDocProducerDetailDataSet* TQVDocProducerDetailDataSets::Add() {
    // Items are owned here; a returned pointer stays valid until Clear.
    FItems.push_back(std::make_unique<TQVDocProducerDetailDataSet>(this));
    return FItems.back().get();
}

// ---------------------------------------------------------------------------
// TQVCustomDocProducer

TQVCustomDocProducer::TQVCustomDocProducer(QObject* owner)
    : QObject(owner), FDetailDataSets(this) {}

// The details go first: their free notifications name this producer.
TQVCustomDocProducer::~TQVCustomDocProducer() {
    FDetailDataSets.Clear();
}

void TQVCustomDocProducer::SetMasterDataSet(TDataSet* value) {
    // Reassigning the same data set keeps the alias and details, but OnSetMasterDataSet still
    // fires.
    if (value != FMasterDataSet) {
        FMasterDataSet = value;
        FMasterAliasName = GetDataSetClassName(value);
        FDetailDataSets.Clear();
    }
    if (OnSetMasterDataSet)
        OnSetMasterDataSet(this);
}

void TQVCustomDocProducer::SetMasterAliasName(const QString& value) {
    FMasterAliasName = value.isEmpty() ? GetDataSetClassName(FMasterDataSet) : value;
}

void TQVCustomDocProducer::SetReadOnlyDocument(bool value) {
    // ReadOnlyChanged runs even when the value does not change.
    FReadOnlyDocument = value;
    ReadOnlyChanged();
}

void TQVCustomDocProducer::CheckMasterDataSet() const {
    if (!FMasterDataSet)
        DatabaseError(UnassignedProperty(QStringLiteral("MasterDataSet"), this));
}

void TQVCustomDocProducer::CheckOutputFileName() {
    if (OutputFileName.isEmpty())
        throw EComponentError(UnassignedProperty(QStringLiteral("OutputFileName"), this));
}

void TQVCustomDocProducer::CheckTemplateFileName() {
    if (TemplateFileName.isEmpty())
        throw EComponentError(UnassignedProperty(QStringLiteral("TemplateFileName"), this));
}

void TQVCustomDocProducer::DoBeforeCreateTemplate() {
    if (BeforeCreateTemplate)
        BeforeCreateTemplate(this);
}

void TQVCustomDocProducer::DoAfterCreateTemplate() {
    if (AfterCreateTemplate)
        AfterCreateTemplate(this);
}

void TQVCustomDocProducer::DoBeforeCreateDocument() {
    if (BeforeCreateDocument)
        BeforeCreateDocument(this);
}

void TQVCustomDocProducer::DoAfterCreateDocument() {
    if (AfterCreateDocument)
        AfterCreateDocument(this);
}

void TQVCustomDocProducer::OpenMasterDataSet() {
    FMasterDataSet->Open();
}

void TQVCustomDocProducer::AutoCreateTemplate(bool overwrite) {
    // The before handler runs ahead of the checks, so it can still assign the master data set or
    // the file names.
    DoBeforeCreateTemplate();
    CheckMasterDataSet();
    // A template is written to OutputFileName; TemplateFileName is not needed here.
    CheckOutputFileName();
    OpenMasterDataSet();
    DoCreateTemplate(overwrite);
    DoAfterCreateTemplate();
}

void TQVCustomDocProducer::AutoCreateDocument(bool readOnly, TQVDocProducerMode mode,
                                              bool showCancelDialog) {
    SetReadOnlyDocument(readOnly);
    SetShowCancelDialog(showCancelDialog);
    // Cleared on every run, so an abort from an earlier run does not carry over.
    AbortProcess = false;
    ActualMode = mode;
    CheckMasterDataSet();
    CheckTemplateFileName();
    OpenMasterDataSet();
    // The handler fires only when the subclass's PrinterSettings says the mode needs it.
    if (PrinterSettings(mode) && OnPrinterSettings)
        OnPrinterSettings(this);
    DoBeforeCreateDocument();
    // An abort skips both DoCreateDocument and the after handler.
    if (AbortProcess)
        return;
    DoCreateDocument(readOnly, mode);
    DoAfterCreateDocument();
}

TDataSet* TQVCustomDocProducer::MatchAlias(TDataSet* dataSet, const QString& alias,
                                           const QString& name) {
    if (!dataSet)
        return nullptr;
    // With alias "Master", name "Master" gives the master itself; "Master.Lines" is taken apart
    // below.
    if (SameText(name, alias))
        return dataSet;
    const QString prefix = alias + ".";
    if (!name.startsWith(prefix, Qt::CaseInsensitive))
        return nullptr;
    const QString rest = name.mid(prefix.size());
    // Only one level is searched: "Master.Lines" matches a nested-data-set field named "Lines";
    // "Master.Lines.Notes" does not match.
    for (TField* field : dataSet->Fields()) {
        auto* nested = qobject_cast<TDataSetField*>(field);
        if (nested && SameText(nested->FieldName(), rest))
            return nested->NestedDataSet();
    }
    return nullptr;
}

TDataSet* TQVCustomDocProducer::GetDataSetByAlias(const QString& name) {
    // The master is tried first, then each detail in list order, and the first match wins, so a
    // shared alias resolves to the earliest.
    if (TDataSet* found = MatchAlias(FMasterDataSet, FMasterAliasName, name))
        return found;
    for (int i = 0; i < FDetailDataSets.Count(); ++i) {
        const TQVDocProducerDetailDataSet* item = FDetailDataSets.Items(i);
        if (TDataSet* found = MatchAlias(item->DetailDataSet(), item->DetailAliasName(), name))
            return found;
    }
    return nullptr;
}

// ---------------------------------------------------------------------------
// Registry

void RegisterDocProducerClass(int category, const QMetaObject& producerClass,
                              std::function<QObject*(QObject* owner)> factory) {
    if (category < 0 || category >= DocProducerCategoryCount)
        throw EComponentError(
            QStringLiteral("Document producer category %1 out of range").arg(category));
    // RegisterClass runs on every call, even when the class is already listed under this category.
    RegisterClass(producerClass, std::move(factory));
    QList<const QMetaObject*>& list = ProducerClasses().at(std::size_t(category));
    if (!list.contains(&producerClass))
        list.append(&producerClass);
}

QList<const QMetaObject*> DocProducerClasses(int category) {
    if (category < 0 || category >= DocProducerCategoryCount)
        return {};
    // A copy is returned, so later registrations do not change it.
    return ProducerClasses().at(std::size_t(category));
}

// The meta-objects live in this object file, with the code that needs them.
#include "moc_QVDocProducer.cpp"
