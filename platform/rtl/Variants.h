#pragma once

// Variant with the designed Empty (unassigned) and Null (no value) states
// besides the values a QVariant holds.

#include "platform/rtl/SysUtils.h"

#include <QVariant>

class Variant {
public:
    enum class State { Empty, Null, Value };

    Variant() = default; // Empty
    Variant(const QVariant& value);
    Variant(int v) : FState(State::Value), FValue(v) {}
    Variant(qint64 v) : FState(State::Value), FValue(v) {}
    Variant(double v) : FState(State::Value), FValue(v) {}
    Variant(bool v) : FState(State::Value), FValue(v) {}
    Variant(const QString& v) : FState(State::Value), FValue(v) {}
    Variant(const char* v) : FState(State::Value), FValue(QString::fromUtf8(v)) {}
    static Variant Null();
    static Variant Empty() { return Variant(); }
    static Variant FromDateTime(TDateTime v); // kept as a date, not a plain double

    bool IsEmpty() const { return FState == State::Empty; }
    bool IsNull() const { return FState == State::Null; }
    bool IsEmptyOrNull() const { return FState != State::Value; }
    bool IsDateTime() const { return FIsDate; }
    const QVariant& Value() const { return FValue; }
    QMetaType::Type Type() const;

    // Conversions raise EVariantError ("Could not convert variant of type (%s) into type (%s)")
    // when the value has no such meaning; Null and Empty convert to 0/""/false except where noted.
    QString AsString() const;
    qint64 AsInt64() const;
    int AsInteger() const;
    double AsFloat() const;
    bool AsBoolean() const;
    TDateTime AsDateTime() const;

    bool operator==(const Variant& other) const;
    bool operator!=(const Variant& other) const { return !(*this == other); }

private:
    State FState = State::Empty;
    QVariant FValue;
    bool FIsDate = false;
};

// VarToStr: Null and Empty give "".
QString VarToStr(const Variant& v);
bool VarIsNull(const Variant& v);
bool VarIsEmpty(const Variant& v);
bool VarIsClear(const Variant& v);
