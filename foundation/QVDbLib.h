#pragma once

// Widths and kinds by data type, published text properties by name, and the
// message of a failed search.

#include "platform/db/DB.h"

#include <QObject>
#include <QString>

// The width when above 0; otherwise the default editor width of the data type
// (0 for types without one; the text and blob types keep the given width).
int DefaultFieldWidth(TFieldType dataType, int width);
// 1 for numbers, 2 for Booleans, dates and times, 0 for the rest.
int FieldTypeKind(TFieldType dataType);
// The component's published text property of that name; empty when it has none.
QString GetStrPropIfExists(const QObject* component, const QString& propertyName);
// Sets the property only when the component has it (as a text property).
void SetStrPropIfExists(QObject* component, const QString& propertyName, const QString& value);

// "Pattern not found!" in the current language.
QString ERR_RICERCA_FALLITA();
