#include "reports/QVDocProducer.h"

#include <utility>

namespace {

TSelectTemplateFieldsHook& SelectTemplateFieldsHook() {
    static TSelectTemplateFieldsHook hook;
    return hook;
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
    return hook ? hook(source, useSourceData, templateFileName, details, fields) : false;
}
