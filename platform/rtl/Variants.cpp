/*
 * Converts between Variant and Qt values and implements Variant's typed conversions and
 * comparison. A QVariant holding a QDateTime, QDate or QTime is stored as a TDateTime double
 * flagged by FIsDate, so the numeric conversions read it as a double and AsString formats it as a
 * date. Each As* method returns a neutral value for Empty and Null, takes numbers and dates
 * directly, parses strings with the TryStr* helpers, and otherwise throws EVariantError through
 * CastError, whose message names the source type through TypeName.
 */
#include "platform/rtl/Variants.h"

#include <QDateTime>

#include <cmath>
#include <limits>

namespace {

// An invalid date part counts as 0, and so does a date TryEncodeDate rejects. An invalid time part
// adds nothing.
TDateTime DateTimeFromQt(const QDate& d, const QTime& t) {
    TDateTime date = 0;
    if (d.isValid() && !TryEncodeDate(d.year(), d.month(), d.day(), date))
        date = 0;
    const TDateTime time = t.isValid() ? EncodeTime(t.hour(), t.minute(), t.second(), t.msec()) : 0;
    // For a negative date part the time is subtracted, so the fraction moves away from zero: date
    // -1 with time 0.25 gives -1.25, and date 5 gives 5.25.
    return date >= 0 ? date + time : date - time;
}

bool IsNumberType(int type) {
    switch (type) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Bool:
        return true;
    default:
        return false;
    }
}

} // namespace

// A QVariant without a value becomes Empty, one holding nullptr becomes Null, date and time types
// become flagged TDateTime doubles, and anything else is kept as given.
Variant::Variant(const QVariant& value) {
    if (!value.isValid())
        return; // Empty
    const int type = value.typeId();
    if (type == QMetaType::Nullptr) {
        FState = State::Null;
        return;
    }
    FState = State::Value;
    if (type == QMetaType::QDateTime) {
        const QDateTime dt = value.toDateTime();
        FValue = DateTimeFromQt(dt.date(), dt.time());
        FIsDate = true;
    } else if (type == QMetaType::QDate) {
        FValue = DateTimeFromQt(value.toDate(), QTime());
        FIsDate = true;
    } else if (type == QMetaType::QTime) {
        FValue = DateTimeFromQt(QDate(), value.toTime());
        FIsDate = true;
    } else {
        FValue = value;
    }
}

Variant Variant::Null() {
    Variant v;
    v.FState = State::Null;
    return v;
}

// Built through the double constructor, so Type() reports Double; only FIsDate marks it as a date.
Variant Variant::FromDateTime(TDateTime v) {
    Variant result(v);
    result.FIsDate = true;
    return result;
}

QMetaType::Type Variant::Type() const {
    if (FState == State::Empty)
        return QMetaType::UnknownType;
    if (FState == State::Null)
        return QMetaType::Nullptr;
    // A date value reports Double here, because it is stored as a double.
    return static_cast<QMetaType::Type>(FValue.typeId());
}

namespace {

// Builds the source name for the EVariantError text. The date check comes before the switch
// because a date is stored as a Double.
QString TypeName(const Variant& v) {
    if (v.IsEmpty())
        return "Empty";
    if (v.IsNull())
        return "Null";
    if (v.IsDateTime())
        return "Date";
    switch (v.Value().typeId()) {
    case QMetaType::QString:
        return "UnicodeString";
    case QMetaType::Int:
        return "Integer";
    case QMetaType::LongLong:
        return "Int64";
    case QMetaType::Double:
        return "Double";
    case QMetaType::Bool:
        return "Boolean";
    default:
        return QString::fromLatin1(v.Value().typeName());
    }
}

[[noreturn]] void CastError(const Variant& v, const char* target) {
    throw EVariantError(QString("Could not convert variant of type (%1) into type (%2)")
                            .arg(TypeName(v), QString::fromLatin1(target)));
}

} // namespace

// Empty and Null give an empty string. A type QVariant cannot turn into a string throws.
QString Variant::AsString() const {
    if (FState != State::Value)
        return QString();
    if (FIsDate)
        return DateTimeToStr(FValue.toDouble());
    switch (FValue.typeId()) {
    case QMetaType::Bool:
        // Booleans spell out "True" and "False" rather than using QVariant's lowercase text.
        return FValue.toBool() ? "True" : "False";
    case QMetaType::Double:
    case QMetaType::Float:
        return FloatToStr(FValue.toDouble());
    default:
        if (FValue.canConvert<QString>())
            return FValue.toString();
        CastError(*this, "UnicodeString");
    }
}

double Variant::AsFloat() const {
    if (FState != State::Value)
        return 0;
    // Booleans give 0 or 1, and dates give their day count with the time fraction.
    if (IsNumberType(FValue.typeId()) || FIsDate)
        return FValue.toDouble();
    if (FValue.typeId() == QMetaType::QString) {
        double d;
        if (TryStrToFloat(FValue.toString(), d))
            return d;
    }
    CastError(*this, "Double");
}

qint64 Variant::AsInt64() const {
    if (FState != State::Value)
        return 0;
    const int type = FValue.typeId();
    // Floating values and dates are range-checked before Round. The negated comparison also
    // rejects NaN, since any comparison with NaN is false.
    if (type == QMetaType::Double || type == QMetaType::Float || FIsDate) {
        const double d = FValue.toDouble();
        if (!(std::fabs(d) < 9.2e18))
            CastError(*this, "Int64");
        return Round(d);
    }
    if (IsNumberType(type))
        return FValue.toLongLong();
    if (type == QMetaType::QString) {
        const QString s = FValue.toString();
        qint64 i;
        // An integer string is tried first so large integers keep their exact digits. A string
        // such as "2.5" then falls back to the float parse and to Round.
        if (TryStrToInt64(s, i))
            return i;
        double d;
        if (TryStrToFloat(s, d) && std::fabs(d) < 9.2e18)
            return Round(d);
    }
    CastError(*this, "Int64");
}

int Variant::AsInteger() const {
    // Empty and Null give 0 from AsInt64 and so pass the range check. 3000000000 is outside int's
    // range and throws with "Integer" as the target type.
    const qint64 v = AsInt64();
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        CastError(*this, "Integer");
    return int(v);
}

bool Variant::AsBoolean() const {
    if (FState != State::Value)
        return false;
    const int type = FValue.typeId();
    if (IsNumberType(type))
        return type == QMetaType::Bool ? FValue.toBool() : FValue.toDouble() != 0;
    if (type == QMetaType::QString) {
        bool b;
        if (TryStrToBool(FValue.toString(), b))
            return b;
    }
    CastError(*this, "Boolean");
}

TDateTime Variant::AsDateTime() const {
    if (FState != State::Value)
        return 0;
    // A plain number is taken as a day count, the same as a stored date.
    if (FIsDate || IsNumberType(FValue.typeId()))
        return FValue.toDouble();
    if (FValue.typeId() == QMetaType::QString) {
        TDateTime d;
        if (TryStrToDateTime(FValue.toString(), d))
            return d;
    }
    CastError(*this, "Date");
}

// Two Empty values are equal and so are two Null values, but Empty never equals Null.
bool Variant::operator==(const Variant& other) const {
    if (FState != other.FState)
        return false;
    if (FState != State::Value)
        return true;
    const int a = FValue.typeId();
    const int b = other.FValue.typeId();
    // Numbers, booleans and dates compare by their double value: Variant(1), Variant(1.0) and
    // Variant(true) are all equal.
    if ((IsNumberType(a) || FIsDate) && (IsNumberType(b) || other.FIsDate))
        return FValue.toDouble() == other.FValue.toDouble();
    if (a == QMetaType::QString && b == QMetaType::QString)
        return FValue.toString() == other.FValue.toString();
    // Other type pairs fall back to QVariant's own comparison.
    return FValue == other.FValue;
}

QString VarToStr(const Variant& v) {
    return v.AsString();
}

bool VarIsNull(const Variant& v) {
    return v.IsNull();
}

bool VarIsEmpty(const Variant& v) {
    return v.IsEmpty();
}

// Same test as VarIsEmpty: a Null variant is not clear.
bool VarIsClear(const Variant& v) {
    return v.IsEmpty();
}
