/*
 * Creates a data source with automatic editing turned off, and picks a data set's class name from
 * the first non-empty of three sources.
 */
#include "foundation/QVDB.h"

#include "foundation/QVDbLib.h"

TQVDataSource::TQVDataSource(QObject* owner) : TDataSource(owner) {
    SetAutoEdit(false);
}

QString GetDataSetClassName(const TDataSet* dataSet) {
    if (!dataSet)
        return QString();
    // GetStrPropIfExists yields empty for an absent or non-text property, so each fallback also
    // covers data sets that lack the property.
    QString name = GetStrPropIfExists(dataSet, QStringLiteral("ObjectClassName"));
    if (name.isEmpty())
        name = GetStrPropIfExists(dataSet, QStringLiteral("TableName"));
    if (name.isEmpty())
        name = dataSet->objectName();
    return name;
}
