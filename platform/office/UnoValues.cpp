/*
 * Converts text between QString and UNO's OUString, and values between Variant and UNO's Any.
 * UnoAnyToVariant switches on the Any's type class and reads its payload through getValue(), while
 * VariantToUnoAny switches on the QVariant's type id. Both are free functions with no shared
 * state.
 */
#include "platform/office/UnoValues.h"

#include <com/sun/star/uno/Reference.hxx>
#include <com/sun/star/uno/XInterface.hpp>

namespace css = com::sun::star;
using css::uno::Any;
using css::uno::Reference;

// Both strings hold UTF-16 code units, so the units and their count are copied as they are, with
// no re-encoding; surrogate pairs pass through unchanged.
rtl::OUString ToOUString(const QString& s) {
    return rtl::OUString(reinterpret_cast<const sal_Unicode*>(s.utf16()), s.size());
}

QString FromOUString(const rtl::OUString& s) {
    return QString(reinterpret_cast<const QChar*>(s.getStr()), s.getLength());
}

namespace {

QString TypeLabel(const Any& value) {
    return FromOUString(value.getValueTypeName());
}

} // namespace

Variant UnoAnyToVariant(const Any& value) {
    switch (value.getValueTypeClass()) {
    case css::uno::TypeClass_VOID:
        return Variant::Empty();
    case css::uno::TypeClass_BOOLEAN:
        // sal_Bool is one byte, and any nonzero value reads as true.
        return Variant(*static_cast<const sal_Bool*>(value.getValue()) != 0);
    case css::uno::TypeClass_BYTE:
        return Variant(int(*static_cast<const sal_Int8*>(value.getValue())));
    case css::uno::TypeClass_SHORT:
        return Variant(int(*static_cast<const sal_Int16*>(value.getValue())));
    case css::uno::TypeClass_UNSIGNED_SHORT:
        return Variant(int(*static_cast<const sal_uInt16*>(value.getValue())));
    case css::uno::TypeClass_LONG:
        return Variant(int(*static_cast<const sal_Int32*>(value.getValue())));
    // An unsigned 32-bit value can exceed int, such as 4000000000, so it is widened to qint64.
    case css::uno::TypeClass_UNSIGNED_LONG:
        return Variant(qint64(*static_cast<const sal_uInt32*>(value.getValue())));
    case css::uno::TypeClass_HYPER:
        return Variant(qint64(*static_cast<const sal_Int64*>(value.getValue())));
    case css::uno::TypeClass_FLOAT:
        return Variant(double(*static_cast<const float*>(value.getValue())));
    case css::uno::TypeClass_DOUBLE:
        return Variant(*static_cast<const double*>(value.getValue()));
    case css::uno::TypeClass_CHAR:
        return Variant(QString(QChar(*static_cast<const sal_Unicode*>(value.getValue()))));
    case css::uno::TypeClass_STRING:
        return Variant(FromOUString(*static_cast<const rtl::OUString*>(value.getValue())));
    // The enum is read as a 32-bit number, giving its numeric value rather than its name.
    case css::uno::TypeClass_ENUM:
        return Variant(int(*static_cast<const sal_Int32*>(value.getValue())));
    case css::uno::TypeClass_INTERFACE:
        // An interface holding no object becomes Null. An object falls through and becomes
        // TOfficeOtherValue carrying its type name.
        if (!*static_cast<void* const*>(value.getValue()))
            return Variant::Null();
        [[fallthrough]];
    default:
        return Variant(QVariant::fromValue(TOfficeOtherValue{TypeLabel(value)}));
    }
}

Any VariantToUnoAny(const Variant& value) {
    if (value.IsEmpty())
        return Any();
    if (value.IsNull())
        return Any(Reference<css::uno::XInterface>());
    const QVariant& v = value.Value();
    // Checked before the type switch, so a date-time is sent as its double value whatever its
    // QVariant type.
    if (value.IsDateTime())
        return Any(v.toDouble());
    switch (v.typeId()) {
    case QMetaType::Bool:
        return Any(v.toBool());
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::UShort:
        return Any(sal_Int32(v.toInt()));
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong: {
        qint64 n = v.toLongLong();
        // The narrowest UNO integer that fits is chosen. For example, 5 goes as sal_Int32, while
        // 3000000000 exceeds SAL_MAX_INT32 (2147483647) and goes as sal_Int64.
        if (n >= SAL_MIN_INT32 && n <= SAL_MAX_INT32)
            return Any(sal_Int32(n));
        return Any(sal_Int64(n));
    }
    case QMetaType::Float:
    case QMetaType::Double:
        return Any(v.toDouble());
    default:
        // Any other type is sent as its text, taken from AsString.
        return Any(ToOUString(value.AsString()));
    }
}
