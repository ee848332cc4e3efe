/*
 * Reads and writes the Qt properties a class declares, looking them up by name through the
 * meta-object system. FindProperty is the shared lookup: it tries an exact match first, then a
 * case-insensitive scan. GetPropValue reads a property and can turn an enumeration value into its
 * key names. SetPropValue converts a Variant to the property's meta type, with separate branches
 * for empty values, dates, enum key text and boolean text, before it writes.
 */
#include "platform/comp/TypInfo.h"

#include <QDateTime>
#include <QMetaEnum>

// A null object or an empty name gives an invalid QMetaProperty, so callers test isValid() instead
// of catching an error.
QMetaProperty FindProperty(const QObject* object, const QString& name) {
    if (!object || name.isEmpty())
        return QMetaProperty();
    const QMetaObject* mo = object->metaObject();
    const int index = mo->indexOfProperty(name.toLatin1().constData());
    if (index >= 0)
        return mo->property(index);
    // The exact lookup failed, so every property is scanned with SameText; "caption" finds a
    // property declared as "Caption". The first match in declaration order wins.
    for (int i = 0; i < mo->propertyCount(); ++i)
        if (SameText(QString::fromLatin1(mo->property(i).name()), name))
            return mo->property(i);
    return QMetaProperty();
}

bool HasProperty(const QObject* object, const QString& name) {
    return FindProperty(object, name).isValid();
}

QStringList GetPropNames(const QObject* object) {
    QStringList names;
    if (!object)
        return names;
    const QMetaObject* mo = object->metaObject();
    for (int i = 0; i < mo->propertyCount(); ++i)
        names << QString::fromLatin1(mo->property(i).name());
    return names;
}

Variant GetPropValue(const QObject* object, const QString& name, bool preferStrings) {
    const QMetaProperty prop = FindProperty(object, name);
    if (!prop.isValid() || !prop.isReadable())
        return Variant();
    const QVariant value = prop.read(object);
    if (prop.isEnumType()) {
        const QMetaEnum e = prop.enumerator();
        const int number = value.toInt();
        if (!preferStrings)
            return Variant(number);
        // A flag property joins the names of all its set keys, while a plain enum gives a single
        // key. A plain enum value with no key, such as 7 when only 0..2 are declared, falls back
        // to the number. A flag value always comes back as key text.
        const QByteArray keys =
            e.isFlag() ? e.valueToKeys(number) : QByteArray(e.valueToKey(number));
        return keys.isEmpty() && !e.isFlag() ? Variant(number) : Variant(QString::fromLatin1(keys));
    }
    return Variant(value);
}

namespace {

// Splits a TDateTime into its parts with DecodeDateTime and builds a QDate, QTime or QDateTime to
// match the target meta type id. Any other id gets a QDateTime.
QVariant DateTimeValue(TDateTime value, int type) {
    int y, m, d, h, n, s, z;
    DecodeDateTime(value, y, m, d, h, n, s, z);
    const QDate date(y, m, d);
    const QTime time(h, n, s, z);
    if (type == QMetaType::QDate)
        return date;
    if (type == QMetaType::QTime)
        return time;
    return QDateTime(date, time);
}

bool IsDateTimeType(int type) {
    return type == QMetaType::QDateTime || type == QMetaType::QDate || type == QMetaType::QTime;
}

} // namespace

bool SetPropValue(QObject* object, const QString& name, const Variant& value) {
    const QMetaProperty prop = FindProperty(object, name);
    if (!prop.isValid())
        return false;
    if (!prop.isWritable())
        throw EPropertyError(
            QString("Property %1 is read-only").arg(QString::fromLatin1(prop.name())));
    const QMetaType type = prop.metaType();
    QVariant v;
    // The branches are tried in order: empty or null, date-time, enum key text, boolean text, then
    // generic QVariant conversion. Any branch that fails raises EPropertyError before anything is
    // written.
    if (value.IsEmptyOrNull()) {
        v = QVariant(type); // the type's empty value
    } else if (IsDateTimeType(type.id()) &&
               (value.IsDateTime() || !value.Value().canConvert(type))) {
        // Date-time Variants, and values Qt cannot convert to the date type itself, are decoded
        // through TDateTime instead.
        v = DateTimeValue(value.AsDateTime(), type.id());
    } else if (prop.isEnumType() && value.Value().typeId() == QMetaType::QString) {
        const QMetaEnum e = prop.enumerator();
        bool ok = false;
        const QByteArray key = value.AsString().toLatin1();
        // A flag property takes a list of keys combined with keysToValue, and a plain enum needs
        // exactly one key. An unknown key leaves ok false.
        const int number =
            e.isFlag() ? e.keysToValue(key.constData(), &ok) : e.keyToValue(key.constData(), &ok);
        if (!ok)
            throw EPropertyError("Invalid property value");
        v = number;
    } else if (type.id() == QMetaType::Bool && value.Value().typeId() == QMetaType::QString) {
        bool b;
        if (!TryStrToBool(value.AsString(), b))
            throw EPropertyError("Invalid property value");
        v = b;
    } else {
        v = value.Value();
        // Enum properties skip conversion, so an integer reaches write() unchanged.
        if (v.metaType() != type && !prop.isEnumType()) {
            if (!v.canConvert(type) || !v.convert(type))
                throw EPropertyError("Invalid property value");
        }
    }
    // write() can still refuse a value after conversion succeeded, and that is reported the same
    // way as a conversion failure.
    if (!prop.write(object, v))
        throw EPropertyError("Invalid property value");
    return true;
}
