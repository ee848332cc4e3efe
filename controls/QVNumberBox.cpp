/*
 * Binds a number box to one field of a data set. DataChange copies the field into the box and
 * UpdateData copies the box back, each choosing a typed accessor by the field's type. The focus
 * flag decides what DataChange shows: while focused on a modifiable link, the bare number;
 * otherwise the field's display text, with mode and decimals taken from the field. FShowing is
 * raised while DataChange writes, so ValueChanged does not report those writes to the link. Keys,
 * spin clicks and the wheel that would change the value are swallowed when EditGate refuses.
 */
#include "controls/QVNumberBox.h"

#include "platform/rtl/Guards.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QWheelEvent>

// Counts the unbroken run of "0" right after the first ".": "#,##0.00" gives 2, "0.0#" gives 1,
// and "0." or "#,##0" gives 0.
int DecimalsFromDisplayFormat(const QString& displayFormat) {
    const int point = int(displayFormat.indexOf(QLatin1Char('.')));
    if (point < 0)
        return 0;
    int count = 0;
    while (point + 1 + count < displayFormat.size() &&
           displayFormat.at(point + 1 + count) == QLatin1Char('0'))
        ++count;
    return count;
}

namespace {

enum class TNumberKind { Integer, Float, Currency, Extended, Other };

// BCD and FMTBcd fields share the currency accessors; any type not listed falls to Other, which
// DataChange and UpdateData handle as text.
TNumberKind KindOf(TFieldType type) {
    switch (type) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftLargeint:
    case ftLongWord:
    case ftShortint:
    case ftByte:
        return TNumberKind::Integer;
    case ftFloat:
        return TNumberKind::Float;
    case ftCurrency:
    case ftBCD:
    case ftFMTBcd:
        return TNumberKind::Currency;
    case ftExtended:
        return TNumberKind::Extended;
    default:
        return TNumberKind::Other;
    }
}

} // namespace

TCustomDbNumberBox::TCustomDbNumberBox(QWidget* parent) : TDBControl<TCustomNumberBox>(parent) {
    // The box starts read-only; only EditingChange and DoEnter make it writable.
    setReadOnly(true);
}

QString TCustomDbNumberBox::DisplayText() const {
    return Field() ? Field()->DisplayText() : Text();
}

// Refreshing only on a real change lets focus flip the display between the bare number and the
// field's display text.
void TCustomDbNumberBox::SetFocused(bool value) {
    if (FFocused == value)
        return;
    FFocused = value;
    DataChange();
}

void TCustomDbNumberBox::DataChange() {
    TField* field = Field();
    // The guard's destructor clears FShowing on every exit, the early return and any exception
    // included.
    FShowing = true;
    struct TShowing {
        bool& flag;
        ~TShowing() { flag = false; }
    } showing{FShowing};
    if (!field) {
        SetAlignment(taLeftJustify);
        SetText(QString());
        return;
    }
    if (Alignment() != field->Alignment()) {
        SetValue(0);
        SetAlignment(field->Alignment());
    }
    const TNumberKind kind = KindOf(field->DataType());
    // This branch sets only the value; mode and decimals stay as the last unfocused DataChange
    // left them.
    if (FFocused && DataLink().CanModify()) {
        switch (kind) {
        case TNumberKind::Integer:
            SetValueInt(field->AsInteger());
            break;
        case TNumberKind::Float:
            SetValueFloat(field->AsFloat());
            break;
        case TNumberKind::Currency:
            SetValueCurrency(field->AsCurrency());
            break;
        case TNumberKind::Extended:
            SetValue(field->AsFloat());
            break;
        default:
            SetValue(0);
            break;
        }
        return;
    }
    const auto* numeric = qobject_cast<const TNumericField*>(field);
    // A decimals count of 0, from a non-numeric field or a format without "0" decimals, leaves the
    // current decimals of float and currency modes unchanged.
    const int formatDecimals = numeric ? DecimalsFromDisplayFormat(numeric->DisplayFormat()) : 0;
    switch (kind) {
    case TNumberKind::Integer:
        SetMode(nbmInteger);
        SetDecimal(0);
        break;
    case TNumberKind::Float:
    case TNumberKind::Extended:
        SetMode(nbmFloat);
        if (formatDecimals > 0)
            SetDecimal(formatDecimals);
        break;
    case TNumberKind::Currency:
        SetMode(nbmCurrency);
        if (formatDecimals > 0)
            SetDecimal(formatDecimals);
        break;
    default:
        break;
    }
    SetText(field->DisplayText());
    if (DataLink().Editing())
        DataLink().Modify();
}

void TCustomDbNumberBox::UpdateData() {
    TField* field = Field();
    if (!field)
        return;
    // Other types go back through SetEditText with the box's text rather than a typed setter.
    switch (KindOf(field->DataType())) {
    case TNumberKind::Integer:
        field->SetAsIntegerValue(ValueInt());
        break;
    case TNumberKind::Float:
    case TNumberKind::Extended:
        field->SetAsFloatValue(ValueFloat());
        break;
    case TNumberKind::Currency:
        field->SetAsCurrencyValue(ValueCurrency());
        break;
    default:
        field->SetEditText(Text());
        break;
    }
}

void TCustomDbNumberBox::EditingChange() {
    // Writable while the link edits, or while the box has focus and the link may modify.
    setReadOnly(!(DataLink().Editing() || (FFocused && DataLink().CanModify())));
}

void TCustomDbNumberBox::ValueChanged() {
    // Writes made by DataChange itself must not mark the record modified.
    if (!FShowing)
        DataLink().Modify();
}

void TCustomDbNumberBox::DoEnter() {
    // Focus is set first, so the box already shows the bare number when the base enter handling
    // runs.
    SetFocused(true);
    TDBControl<TCustomNumberBox>::DoEnter();
    if (DataLink().CanModify())
        setReadOnly(false);
}

void TCustomDbNumberBox::DoExit() {
    TCustomNumberBox::DoExit();
    // UpdateRecord writes the box into the field through UpdateData; the guard clears FFocused
    // only when that call throws.
    TScopeExit undo([this] { FFocused = false; });
    DataLink().UpdateRecord();
    undo.Dismiss();
}

void TCustomDbNumberBox::keyPressEvent(QKeyEvent* event) {
    // Escape restores the field's value through the link and selects the text again.
    if (event->key() == Qt::Key_Escape) {
        DataLink().Reset();
        lineEdit()->selectAll();
        event->accept();
        return;
    }
    if (event->matches(QKeySequence::SelectAll)) {
        lineEdit()->selectAll();
        event->accept();
        return;
    }
    const QString text = event->text();
    // Printable characters that either the field or the box rejects are refused with a beep;
    // control characters (below a space) pass through.
    if (!text.isEmpty() && text.at(0) >= QChar(' ') && Field() &&
        !(Field()->IsValidChar(text.at(0)) && IsValidChar(text.at(0)))) {
        Beep();
        event->accept();
        return;
    }
    const bool stepping = event->key() == Qt::Key_Up || event->key() == Qt::Key_Down ||
                          event->key() == Qt::Key_PageUp || event->key() == Qt::Key_PageDown;
    // Stepping keys and editing keys reach the base only when EditGate allows the edit.
    if ((stepping || IsEditingKey(*event, false)) && !EditGate()) {
        event->accept();
        return;
    }
    TDBControl<TCustomNumberBox>::keyPressEvent(event);
}

// A spin button steps only when the link edits.
void TCustomDbNumberBox::mousePressEvent(QMouseEvent* event) {
    // A left click outside the line edit is taken as a spin-button press.
    if (event->button() == Qt::LeftButton &&
        !lineEdit()->geometry().contains(event->position().toPoint()) && !EditGate()) {
        event->accept();
        return;
    }
    TDBControl<TCustomNumberBox>::mousePressEvent(event);
}

void TCustomDbNumberBox::wheelEvent(QWheelEvent* event) {
    // With the wheel enabled, a turn changes the value, so it is gated in the same way.
    if (UseMouseWheel() && !EditGate()) {
        event->accept();
        return;
    }
    TDBControl<TCustomNumberBox>::wheelEvent(event);
}
