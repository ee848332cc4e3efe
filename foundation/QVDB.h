#pragma once

// A data source that edits only when asked, and the naming rule of data sets.

#include "platform/db/DB.h"

#include <QObject>
#include <QString>

// AutoEdit is false by default: typing into a control does not start editing.
class TQVDataSource : public TDataSource {
    Q_OBJECT
public:
    explicit TQVDataSource(QObject* owner = nullptr);
};

// The data set's "ObjectClassName" text property when it has a non-empty one,
// else its "TableName" likewise, else its component name; empty for none.
QString GetDataSetClassName(const TDataSet* dataSet);
