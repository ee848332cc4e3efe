/*
 * Keeps no number field of its own: the line edit's text is the value, read back by Value() and
 * written by SetValue() through FormatValue() and SetText(). Each format setter reads the value
 * under the old settings, changes its field, then writes the value again so the text follows the
 * new format. Typed text is filtered character by character through validate() and IsValidChar(),
 * and each user edit recolours the text and calls ValueChanged(). Keys, spin buttons and the wheel
 * go through stepBy(), which steps, limits, rewrites and reports. Leaving the box formats whatever
 * was typed.
 */
#include "platform/ui/NumberBox.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QWheelEvent>

#include <cmath>

TCustomNumberBox::TCustomNumberBox(QWidget* parent) : TControlMixin<QAbstractSpinBox>(parent) {
    // The currency string is copied once here; later changes to the format settings don't reach an
    // existing box.
    FCurrencyString = FormatSettings().CurrencyString;
    setKeyboardTracking(true);
    setAccelerated(false);
    // FMode still has its default here, so the first text is the integer form of 0.
    SetText(FormatValue(0));
    // textEdited fires only for user edits, not for setText(), so SetValue() never calls
    // ValueChanged(); stepBy() calls it itself.
    connect(lineEdit(), &QLineEdit::textEdited, this, [this] {
        ApplyNegativeColor();
        ValueChanged();
    });
}

// Value() must be read before FMode changes, because it strips the currency string only in
// currency mode.
void TCustomNumberBox::SetMode(int value) {
    const double v = Value();
    FMode = value;
    SetValue(v);
}

void TCustomNumberBox::SetDecimal(int value) {
    const double v = Value();
    // Out-of-range counts are pulled in, e.g. 20 becomes 15 and -1 becomes 0. Because the text is
    // the only store, fewer decimals round the value for good: 3.14159 written back with 2
    // decimals keeps only 3.14.
    FDecimal = std::clamp(value, 0, 15);
    SetValue(v);
}

void TCustomNumberBox::SetCurrencyString(const QString& value) {
    const double v = Value();
    FCurrencyString = value;
    SetValue(v);
}

void TCustomNumberBox::SetCurrencyFormat(int value) {
    const double v = Value();
    FCurrencyFormat = value;
    SetValue(v);
}

void TCustomNumberBox::SetNegativeValueColor(TColor value) {
    FNegativeValueColor = value;
    ApplyNegativeColor();
}

void TCustomNumberBox::SetSpinButtonPlacement(int value) {
    FSpinButtonPlacement = value;
    // Compact and inline placement both show the same up/down arrows; only none hides them.
    setButtonSymbols(value == nbspNone ? QAbstractSpinBox::NoButtons
                                       : QAbstractSpinBox::UpDownArrows);
}

void TCustomNumberBox::SetAlignment(int value) {
    FAlignment = value;
    // Any value other than right or centre, known or not, gives left alignment.
    setAlignment(value == taRightJustify ? Qt::AlignRight | Qt::AlignVCenter
                 : value == taCenter     ? Qt::AlignCenter
                                         : Qt::AlignLeft | Qt::AlignVCenter);
}

QString TCustomNumberBox::FormatValue(double value) const {
    switch (FMode) {
    case nbmInteger:
        // llround rounds halves away from zero: 2.5 shows "3" and -2.5 shows "-3".
        return QString::number(qint64(std::llround(value)));
    case nbmFloat:
        // With Decimal 2 the pattern is "0.00"; with 0 it is "0", so no separator is shown. Float
        // mode asks for no thousands grouping.
        return FormatFloat(FDecimal > 0 ? QStringLiteral("0.") + QString(FDecimal, '0')
                                        : QStringLiteral("0"),
                           value);
    default: {
        const QString number =
            FormatFloat(FDecimal > 0 ? QStringLiteral("#,##0.") + QString(FDecimal, '0')
                                     : QStringLiteral("#,##0"),
                        value);
        switch (FCurrencyFormat) {
        case nbcfPrefix:
            return FCurrencyString + number;
        case nbcfPostfix:
            return number + FCurrencyString;
        case nbcfPrefixSpace:
            return FCurrencyString + QLatin1Char(' ') + number;
        default:
            // nbcfPostfixSpace and any unknown format value both put a space, then the currency
            // string, after the number.
            return number + QLatin1Char(' ') + FCurrencyString;
        }
    }
    }
}

double TCustomNumberBox::Value() const {
    QString text = lineEdit()->text();
    if (FMode == nbmCurrency && !FCurrencyString.isEmpty())
        text.remove(FCurrencyString);
    // Thousand separators are dropped in every mode, not only in currency mode.
    text.remove(FormatSettings().ThousandSeparator);
    text = Trim(text);
    double value = 0;
    // An empty or unparsable text, such as a lone "-" typed so far, reads as 0.
    if (text.isEmpty() || !TryStrToFloat(text, value))
        return 0;
    return value;
}

void TCustomNumberBox::SetValue(double value) {
    SetText(FormatValue(value));
}

int TCustomNumberBox::ValueInt() const {
    return int(std::llround(Value()));
}

// Scales by 10000 and rounds: 12.345 gives 123450. SetValueCurrency divides by 10000 again, so the
// two match at four decimals.
Currency TCustomNumberBox::ValueCurrency() const {
    return Currency(std::llround(Value() * 10000.0));
}

void TCustomNumberBox::SetValueCurrency(Currency value) {
    SetValue(double(value) / 10000.0);
}

QString TCustomNumberBox::Text() const {
    return lineEdit()->text();
}

void TCustomNumberBox::SetText(const QString& value) {
    // Skipping an unchanged text avoids setText(), which would move the cursor and clear the undo
    // history.
    if (lineEdit()->text() != value)
        lineEdit()->setText(value);
    // The colour is applied even when the text was unchanged.
    ApplyNegativeColor();
}

bool TCustomNumberBox::IsValidChar(QChar ch) const {
    // Signs are allowed anywhere in the text; their position is never checked.
    if (ch.isDigit() || ch == QLatin1Char('-') || ch == QLatin1Char('+'))
        return true;
    if (FMode == nbmInteger)
        return false;
    // Float mode adds the decimal separator. Currency mode also adds the thousand separator and
    // every character of the currency string.
    return ch == FormatSettings().DecimalSeparator ||
           (FMode == nbmCurrency &&
            (ch == FormatSettings().ThousandSeparator || FCurrencyString.contains(ch)));
}

QValidator::State TCustomNumberBox::validate(QString& input, int& pos) const {
    (void)pos;
    // Only the characters are checked, never their order, so the result is Acceptable or Invalid
    // and never Intermediate. Spaces are allowed for the space-separated currency formats.
    for (QChar ch : input)
        if (!IsValidChar(ch) && ch != QLatin1Char(' '))
            return QValidator::Invalid;
    return QValidator::Acceptable;
}

double TCustomNumberBox::Limited(double value) const {
    // Both limits at 0 mean no limit at all.
    if (FMinValue == 0 && FMaxValue == 0)
        return value;
    // Wrapping jumps to the other end only once a limit is passed. With 0..10, 11 gives 0 when
    // wrapping and 10 otherwise; exactly 10 stays 10.
    if (value > FMaxValue)
        return FWrap ? FMinValue : FMaxValue;
    if (value < FMinValue)
        return FWrap ? FMaxValue : FMinValue;
    return value;
}

void TCustomNumberBox::stepBy(int steps) {
    // Only the size and sign of steps count. The page keys send ±10 and get LargeStep; a wheel
    // event of 3 gives a single SmallStep. For example, 5 with SmallStep 1 and steps -1 gives 4.
    const double step = std::abs(steps) >= 10 ? FLargeStep : FSmallStep;
    SetValue(Limited(Value() + (steps > 0 ? step : -step)));
    // Selecting the whole text lets the next keystroke replace the stepped value.
    lineEdit()->selectAll();
    // SetValue() emits no textEdited, so the change is reported here.
    ValueChanged();
}

QAbstractSpinBox::StepEnabled TCustomNumberBox::stepEnabled() const {
    if (isReadOnly())
        return StepNone;
    // With wrap on or no limits, both directions stay enabled, whatever the value.
    if (FWrap || (FMinValue == 0 && FMaxValue == 0))
        return StepUpEnabled | StepDownEnabled;
    StepEnabled enabled = StepNone;
    // At the maximum the up direction turns off. With 0..10 and value 10, only down is enabled.
    if (Value() < FMaxValue)
        enabled |= StepUpEnabled;
    if (Value() > FMinValue)
        enabled |= StepDownEnabled;
    return enabled;
}

void TCustomNumberBox::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        if (!FUseUpDownKeys) {
            // An ignored key event goes on to the parent widget.
            event->ignore();
            return;
        }
        // Read-only or disabled directions still accept the key, so the base class does not step
        // on its own.
        if (!isReadOnly()) {
            const int sign = event->key() == Qt::Key_Up || event->key() == Qt::Key_PageUp ? 1 : -1;
            const bool large = event->key() == Qt::Key_PageUp || event->key() == Qt::Key_PageDown;
            if (stepEnabled() & (sign > 0 ? StepUpEnabled : StepDownEnabled))
                stepBy(sign * (large ? 10 : 1));
        }
        event->accept();
        return;
    default:
        break;
    }
    TControlMixin<QAbstractSpinBox>::keyPressEvent(event);
}

void TCustomNumberBox::wheelEvent(QWheelEvent* event) {
    if (!FUseMouseWheel) {
        // An ignored wheel event goes on to the parent, such as a scroll area. The wheel is off by
        // default.
        event->ignore();
        return;
    }
    TControlMixin<QAbstractSpinBox>::wheelEvent(event);
}

// A typed "1234.5" in currency mode is rewritten in full currency form. An unparsable text becomes
// the formatted 0.
void TCustomNumberBox::DoExit() {
    TControlMixin<QAbstractSpinBox>::DoExit();
    // The number as the mode shows it.
    if (!isReadOnly())
        SetValue(Value());
}

void TCustomNumberBox::ApplyNegativeColor() {
    // With clNone the palette is left untouched.
    if (FNegativeValueColor == clNone)
        return;
    // Only the line edit's palette is changed; the box's own palette supplies the colour for
    // non-negative values.
    QPalette p = lineEdit()->palette();
    p.setColor(QPalette::Text,
               Value() < 0 ? TColorToQColor(FNegativeValueColor) : palette().color(QPalette::Text));
    lineEdit()->setPalette(p);
}
