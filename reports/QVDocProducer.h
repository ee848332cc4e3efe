#pragma once

// Document producers: turn a master data set and its detail data sets into an
// office document in two steps, a template whose user fields and tables name
// their fields, and a document filled from such a template.

#include "platform/db/DB.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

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
