/*
 * Declares the number box, whose value lives only in the text of its line edit, together with the
 * enums for its mode, currency layout and button placement. Every setting is a Qt property read
 * and written by name, with the enums passed as int. Format setters rewrite the text at once. The
 * limit, step, key, wheel and wrap setters only store their value, which is used at the next step.
 */
#pragma once

// The number box: an edit of one number with spin buttons, in one of three
// modes (integer, floating point, currency). Up/Down step by SmallStep,
// Page Up/Page Down by LargeStep, inside MinValue..MaxValue (both 0: no
// limit), wrapping when asked. Expressions typed into the box are not
// evaluated: the box takes numbers only.

#include "platform/rtl/Classes.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Controls.h"

#include <QAbstractSpinBox>

// Modes are stored as int; FormatValue() treats any value other than integer and float as
// currency.
enum TNumberBoxMode { nbmInteger, nbmFloat, nbmCurrency };
// The number and the currency string, in either order, with or without a space between them.
enum TNumberBoxCurrencyFormat { nbcfPrefix, nbcfPostfix, nbcfPrefixSpace, nbcfPostfixSpace };
// Only nbspNone changes anything: compact and inline show the same arrows.
enum TNumberBoxSpinButtonPlacement { nbspNone, nbspCompact, nbspInline };

class TCustomNumberBox : public TControlMixin<QAbstractSpinBox> {
    Q_OBJECT
    CN_CONTROL_PROPERTIES
    Q_PROPERTY(int Mode READ Mode WRITE SetMode)
    Q_PROPERTY(int Decimal READ Decimal WRITE SetDecimal)
    Q_PROPERTY(QString CurrencyString READ CurrencyString WRITE SetCurrencyString)
    Q_PROPERTY(int CurrencyFormat READ CurrencyFormat WRITE SetCurrencyFormat)
    Q_PROPERTY(double MinValue READ MinValue WRITE SetMinValue)
    Q_PROPERTY(double MaxValue READ MaxValue WRITE SetMaxValue)
    Q_PROPERTY(double SmallStep READ SmallStep WRITE SetSmallStep)
    Q_PROPERTY(double LargeStep READ LargeStep WRITE SetLargeStep)
    Q_PROPERTY(bool UseUpDownKeys READ UseUpDownKeys WRITE SetUseUpDownKeys)
    Q_PROPERTY(bool UseMouseWheel READ UseMouseWheel WRITE SetUseMouseWheel)
    Q_PROPERTY(bool Wrap READ Wrap WRITE SetWrap)
    Q_PROPERTY(int NegativeValueColor READ NegativeValueColor WRITE SetNegativeValueColor)
    Q_PROPERTY(int SpinButtonPlacement READ SpinButtonPlacement WRITE SetSpinButtonPlacement)
    Q_PROPERTY(int Alignment READ Alignment WRITE SetAlignment)
    Q_PROPERTY(double Value READ Value WRITE SetValue)
    Q_PROPERTY(QString Text READ Text WRITE SetText)

public:
    explicit TCustomNumberBox(QWidget* parent = nullptr);

    int Mode() const { return FMode; }
    void SetMode(int value);
    int Decimal() const { return FDecimal; }
    void SetDecimal(int value);
    QString CurrencyString() const { return FCurrencyString; }
    void SetCurrencyString(const QString& value);
    int CurrencyFormat() const { return FCurrencyFormat; }
    void SetCurrencyFormat(int value);
    double MinValue() const { return FMinValue; }
    // The limits are not applied to the value already shown; they act only when stepping.
    void SetMinValue(double value) { FMinValue = value; }
    double MaxValue() const { return FMaxValue; }
    void SetMaxValue(double value) { FMaxValue = value; }
    double SmallStep() const { return FSmallStep; }
    // Steps may be fractional, e.g. 0.25; in integer mode the result is rounded when it is shown.
    void SetSmallStep(double value) { FSmallStep = value; }
    double LargeStep() const { return FLargeStep; }
    void SetLargeStep(double value) { FLargeStep = value; }
    bool UseUpDownKeys() const { return FUseUpDownKeys; }
    void SetUseUpDownKeys(bool value) { FUseUpDownKeys = value; }
    bool UseMouseWheel() const { return FUseMouseWheel; }
    void SetUseMouseWheel(bool value) { FUseMouseWheel = value; }
    bool Wrap() const { return FWrap; }
    void SetWrap(bool value) { FWrap = value; }
    TColor NegativeValueColor() const { return FNegativeValueColor; }
    void SetNegativeValueColor(TColor value);
    int SpinButtonPlacement() const { return FSpinButtonPlacement; }
    void SetSpinButtonPlacement(int value);
    int Alignment() const { return FAlignment; }
    void SetAlignment(int value);

    // The number the text holds (0 for a text that is no number).
    double Value() const;
    // Neither clamps to MinValue/MaxValue nor calls ValueChanged().
    void SetValue(double value);
    int ValueInt() const;
    // The int becomes a double; in integer mode the text shows it unchanged.
    void SetValueInt(int value) { SetValue(value); }
    double ValueFloat() const { return Value(); }
    void SetValueFloat(double value) { SetValue(value); }
    // The value scaled by 10000 and rounded.
    Currency ValueCurrency() const;
    void SetValueCurrency(Currency value);
    QString Text() const;
    void SetText(const QString& value);

    // The text shown for a value in the present mode.
    QString FormatValue(double value) const;
    // Whether a character may be typed in the present mode.
    bool IsValidChar(QChar ch) const;

    // A step count of 10 or more in size takes LargeStep, otherwise SmallStep.
    void stepBy(int steps) override;
    QValidator::State validate(QString& input, int& pos) const override;

protected:
    // StepNone when read-only, so neither buttons nor keys step.
    StepEnabled stepEnabled() const override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void DoExit() override;
    // For the mixin: the box's colour is its Base palette role, with clWindow as the default.
    TColor DefaultColor() const override { return clWindow; }
    QPalette::ColorRole ColorRole() const override { return QPalette::Base; }
    // The value changed (typed or stepped).
    virtual void ValueChanged() {}

private:
    // Integer until set, so the constructor shows "0".
    int FMode = nbmInteger;
    // Kept in 0..15 by SetDecimal.
    int FDecimal = 2;
    // Taken from the format settings in the constructor.
    QString FCurrencyString;
    int FCurrencyFormat = nbcfPostfixSpace;
    // Both at 0 means no limit, so a range of exactly 0..0 cannot be set.
    double FMinValue = 0;
    double FMaxValue = 0;
    double FSmallStep = 1;
    double FLargeStep = 10;
    bool FUseUpDownKeys = true;
    bool FUseMouseWheel = false;
    bool FWrap = false;
    // clNone leaves the text colour alone.
    TColor FNegativeValueColor = clNone;
    int FSpinButtonPlacement = nbspCompact;
    int FAlignment = taLeftJustify;

    double Limited(double value) const;
    void ApplyNegativeColor();
};
