#pragma once

// Published properties by name over Q_PROPERTY. A property the object does
// not declare is skipped, never created (QObject::setProperty would add a
// dynamic one). Names are matched exactly first, then ignoring case.

#include "platform/rtl/Variants.h"

#include <QMetaProperty>
#include <QObject>
#include <QString>
#include <QStringList>

// True when the class declares the property (dynamic properties do not count).
bool HasProperty(const QObject* object, const QString& name);
// The declared property, or an invalid QMetaProperty.
QMetaProperty FindProperty(const QObject* object, const QString& name);
// Names of the declared properties, in declaration order (base classes first).
QStringList GetPropNames(const QObject* object);

// The value; Empty when the property does not exist. Enumerations come as
// their key names when preferStrings is set, as numbers otherwise.
Variant GetPropValue(const QObject* object, const QString& name, bool preferStrings = true);

// Sets the value and returns true; returns false (and changes nothing) when
// the property does not exist. Empty and Null set the type's empty value.
// Raises EPropertyError for a read-only property ("Property %s is read-only")
// or a value the property cannot take ("Invalid property value").
bool SetPropValue(QObject* object, const QString& name, const Variant& value);
