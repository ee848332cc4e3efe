/*
 * Turns key presses into edits of a formatted amount, for one plain edit and one data-aware edit.
 * Each key runs through RunCurrencyKey. StateOf copies the text and selection into a
 * TCurrencyEditState. CurrencyKeyDown handles Delete, selections and the first digit after
 * entering, CurrencyKeyPress handles the key's character, and ShowState writes the result back.
 * Every step ends by passing the new text through the edit's formatter and placing the caret a
 * counted distance from the end. DeleteBuffer is the one flag carried between keys: DoEnter sets
 * it, and the digit it lets replace the value clears it, as do other keys except a Delete handled
 * at the caret.
 */
#include "controls/QVXCurrencyEdit.h"

#include "foundation/QVLibMessages.h"
#include "foundation/QVStrUtils.h"

#include <QKeyEvent>

#include <algorithm>

// ---------------------------------------------------------------------------
// The engine

TCurrencyEditSettings TCurrencyEditSettings::FromFormatSettings() {
    // Only the two separators come from the program-wide format settings; the other members keep
    // the defaults of the struct: two decimals, fifteen characters, positive only and "#,##0.00".
    TCurrencyEditSettings settings;
    settings.DecimalSeparator = FormatSettings().DecimalSeparator;
    settings.ThousandSeparator = FormatSettings().ThousandSeparator;
    return settings;
}

// Example: 2 gives "#,##0.00" and 0 gives "#,##0"; a negative count is treated as 0.
QString CurrencyFormatString(int decimals) {
    QString format = QStringLiteral("#,##0");
    if (decimals > 0)
        format += QLatin1Char('.') + QString(decimals, QLatin1Char('0'));
    return format;
}

// The decimals and the separator are counted back from the end, so the text must end in exactly
// Decimals digits. Example: "1.234,56" with two decimals gives 8 - 2 - 1 = 5, the place before the
// comma; a text shorter than that gives 0.
int CurrencyIntegerEnd(const QString& text, const TCurrencyEditSettings& settings) {
    return std::max(0, int(text.size()) - settings.Decimals - settings.DecimalOffset());
}

namespace {

// The program's format settings with this edit's two separators, so FormatFloat groups and splits
// the number the way the edit reads it.
TFormatSettings NumberFormat(const TCurrencyEditSettings& settings) {
    TFormatSettings fs = FormatSettings();
    fs.DecimalSeparator = settings.DecimalSeparator;
    fs.ThousandSeparator = settings.ThousandSeparator;
    return fs;
}

// The number of a text without grouping and sign, read with the decimal
// separator of the settings.
double ReadNumber(const QString& text, const TCurrencyEditSettings& settings) {
    // Grouping is stripped before the decimal separator becomes a point, so "1.234,56" with '.'
    // grouping and ',' decimals reads as "1234.56". A leading separator, as in ",5", gets a 0 in
    // front.
    QString plain = text;
    plain.remove(settings.ThousandSeparator);
    plain.replace(settings.DecimalSeparator, QLatin1Char('.'));
    if (plain.startsWith(QLatin1Char('.')))
        plain.prepend(QLatin1Char('0'));
    bool ok = false;
    const double value = plain.toDouble(&ok);
    if (!ok)
        throw EConvertError(Format("'%s' is not a valid floating point value", {text}));
    return value;
}

void Clamp(TCurrencyEditState& state) {
    // The caret is held inside the text and any selection is dropped, because every engine step
    // ends with a bare caret.
    state.SelStart = std::clamp(state.SelStart, 0, int(state.Text.size()));
    state.SelLength = 0;
}

// Sets the text through the formatter, with the caret r characters from the end.
void SetFormatted(TCurrencyEditState& state, const QString& text, int r,
                  const TCurrencyFormatter& format) {
    // Counting r from the end keeps the caret beside the same digits when the formatter adds or
    // drops thousand separators further left.
    state.Text = format(text);
    state.SelStart = int(state.Text.size()) - r;
    Clamp(state);
}

} // namespace

// When only negatives are allowed the minus is forced, so even an empty text comes back as a minus
// before the formatted zero.
QString FormatCurrencyText(const QString& text, const TCurrencyEditSettings& settings) {
    QString s = text;
    const bool negative = s.contains(QLatin1Char('-')) || !(settings.NumberValues & nvPositive);
    if (negative)
        s.remove(QLatin1Char('-'));
    if (s.isEmpty())
        s = QStringLiteral("0");
    // With an empty FormatString the digits stay as typed and only the sign rule applies.
    if (!settings.FormatString.isEmpty())
        s = FormatFloat(settings.FormatString, ReadNumber(s, settings), NumberFormat(settings));
    // FormatFloat gets the unsigned number, so the minus is put back here, once.
    if (negative && !s.startsWith(QLatin1Char('-')))
        s.prepend(QLatin1Char('-'));
    return s;
}

// A minus anywhere in the text is read as the sign. A text of only blanks and minus signs is worth
// 0.
double CurrencyTextValue(const QString& text, const TCurrencyEditSettings& settings) {
    QString s = text;
    const bool negative = s.contains(QLatin1Char('-'));
    s.remove(QLatin1Char('-'));
    if (Trim(s).isEmpty())
        return 0;
    const double value = ReadNumber(Trim(s), settings);
    return negative ? -value : value;
}

// Returns true only when Delete was handled at the caret or removed a selection. Every other path
// returns false, so CurrencyKeyPress sees the key's character next.
bool CurrencyKeyDown(TCurrencyEditState& state, const TCurrencyEditSettings& settings, int key,
                     bool digitKey, bool shiftState, const TCurrencyFormatter& format) {
    const int D = settings.Decimals;
    const int O = settings.DecimalOffset();
    const int n = int(state.Text.size());
    const int S = state.SelStart;
    const int L = state.SelLength;

    // The first digit after entering replaces the value.
    if (state.DeleteBuffer && digitKey &&
        (state.Text.isEmpty() || (L == 0 && S == CurrencyIntegerEnd(state.Text, settings)))) {
        // The value is emptied to the formatter's zero, and returning false lets the same digit go
        // on to CurrencyKeyPress, which pushes it in at the integer end. Example: "1.234,56" and
        // then 7 gives "0,00" and then "7,00".
        state.DeleteBuffer = false;
        state.Text = format(QString());
        state.SelStart = CurrencyIntegerEnd(state.Text, settings);
        state.SelLength = 0;
        return false;
    }

    // Reached with no selection, with Shift, Ctrl or Alt held, or for a key that is neither a
    // digit nor Delete. Of these cases only Delete is edited here, at the caret.
    if (L == 0 || shiftState || !(digitKey || key == Qt::Key_Delete)) {
        if (key != Qt::Key_Delete) {
            state.DeleteBuffer = false;
            return false;
        }
        QString text = state.Text;
        // r counts from the end of the text to the character right after the caret.
        int r = n - S - L;
        // r - D - O is the 1-based place of the character after the caret, counted from the right
        // of the integer part; every fourth place is a separator. Example: "1.234,56" with the
        // caret after the 1 has r = 7 and place 4, so the 2 behind the '.' is removed, giving
        // "134,56" with the caret still after the 1.
        if (r > D + O) {
            // In the integer part: a thousand separator is stepped over.
            if ((r - D - O) % 4 == 0)
                --r;
            text.remove(n - r, 1);
            --r;
        } else {
            if (r == D + O)
                --r; // over the decimal separator
            // Example: "1,23" with the caret before the 3 (r = 1) removes the 3 and appends a 0,
            // giving "1,20" with the caret at the end.
            if (r > 0) {
                // A decimal digit becomes 0 and the caret passes it.
                text.remove(n + O - r - 1, 1);
                text.insert(int(text.size()) + O - r, QLatin1Char('0'));
                --r;
            }
        }
        // With no decimals and the caret at the end, r drops to -1; the max keeps the caret at the
        // end.
        SetFormatted(state, text, std::max(0, r), format);
        return true;
    }

    // A selection replaced by a digit, or deleted.
    const QString text = state.Text.left(S) + state.Text.mid(S + L);
    state.DeleteBuffer = false;
    state.Text = format(text);
    // When the cut leaves a zero value the caret goes to the integer end, so the digit that
    // follows starts the number. Example: selecting all of "1.234,56" and typing 7 gives "0,00"
    // and then "7,00".
    state.SelStart =
        CurrencyTextValue(state.Text, settings) != 0 ? S : CurrencyIntegerEnd(state.Text, settings);
    Clamp(state);
    // A deleted selection is finished here; a digit still has its character stage to run.
    return key == Qt::Key_Delete;
}

// Only the text, S and L are read from the state. Each branch changes the text and r, and the
// caret is placed afresh r characters from the end.
void CurrencyKeyPress(TCurrencyEditState& state, const TCurrencyEditSettings& settings, QChar key,
                      const TCurrencyFormatter& format) {
    const int D = settings.Decimals;
    const int O = settings.DecimalOffset();
    // Both '.' and ',' act as the decimal key, whichever separator the settings use.
    if (key == QLatin1Char('.') || key == QLatin1Char(','))
        key = settings.DecimalSeparator;
    QString text = state.Text;
    const int n = int(text.size());
    const int S = state.SelStart;
    const int L = state.SelLength;
    // Counted after the selection, so a selection's own characters are not part of r.
    int r = n - S - L;

    if (key == QLatin1Char('\b')) {
        // k is the 1-based place of the character before the caret, counted from the right of the
        // integer part; with no decimals the added 1 takes the place of the missing separator.
        // Example: "1.234,56" with the caret after the '.' has r = 6 and k = 4, so the 1 goes and
        // "234,56" keeps the caret before the 2.
        if (r > D) {
            const int k = D == 0 ? r - D + 1 : r - D;
            int at = n - r - 1;
            if (k % 4 == 0)
                --at; // a thousand separator: the digit before it goes
            if (at >= 0)
                text.remove(at, 1);
        } else if (r == D && D > 0) {
            const int at = n - r - 2; // the last integer digit
            if (at >= 0)
                text.remove(at, 1);
        } else if (S > 0) {
            // In the decimals, Backspace turns the digit before the caret into 0 and moves the
            // caret left past it. Example: "1,23" with the caret at the end gives "1,20" with the
            // caret before the 0. With no decimals the character is simply removed.
            text.remove(S - 1, 1);
            if (D > 0) {
                text.insert(S - 1, QLatin1Char('0'));
                r = int(text.size()) - (S - 1);
            }
        }
    } else if (key == QLatin1Char('\x1b')) {
        // Esc keeps the text and puts the caret before the decimal separator.
        r = D + O;
    } else if (key == QLatin1Char('+')) {
        // Plus drops the minus only when positive values are allowed.
        if ((settings.NumberValues & nvPositive) && text.contains(QLatin1Char('-')))
            text.remove(QLatin1Char('-'));
    } else if (key == settings.DecimalSeparator) {
        // The decimal key only moves the caret to just after the separator.
        r = D;
    } else if (key == QLatin1Char('-')) {
        // MaxLength counts the whole formatted text, sign and separators included.
        if ((settings.NumberValues & nvNegative) && !text.contains(QLatin1Char('-')) &&
            n < settings.MaxLength)
            text.prepend(QLatin1Char('-'));
    } else if (key.isDigit() && key.unicode() < 128) {
        // Inside the decimals a digit overwrites the one after the caret, and the caret moves past
        // it. At the very end of the text the digit is dropped.
        if (r < D + O) {
            if (r >= 1) {
                text[n - r] = key;
                --r;
            }
        } else if (n < settings.MaxLength) {
            // In the integer part the digit is pushed in at the caret, or at the start of the
            // selection, and the digits to its right keep their distance from the end. Example:
            // "1.234,56" with the caret before the comma and 7 typed gives "12.347,56".
            text.insert(n - r - L, key);
        }
    }
    // Every key ends with the text re-formatted, also a key matched by no branch above.
    SetFormatted(state, text, r, format);
}

// ---------------------------------------------------------------------------
// Keys of the two edits

namespace {

// An edit's own rules with the separators of the program's format settings.
TCurrencyEditSettings WithProgramSeparators(const TCurrencyEditSettings& own) {
    // Decimals, MaxLength, NumberValues and FormatString come from the edit. Both separators are
    // read fresh from the program's settings on each call, so a change to those settings shows at
    // the next key.
    TCurrencyEditSettings settings = TCurrencyEditSettings::FromFormatSettings();
    settings.Decimals = own.Decimals;
    settings.MaxLength = own.MaxLength;
    settings.NumberValues = own.NumberValues;
    settings.FormatString = own.FormatString;
    return settings;
}

} // namespace

namespace {

// Qt reports keypad digits with these same key codes, so keypad digits count too.
bool IsDigitKey(const QKeyEvent& event) {
    return event.key() >= Qt::Key_0 && event.key() <= Qt::Key_9;
}

bool HasShiftState(const QKeyEvent& event) {
    return (event.modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) != 0;
}

// The character the key press stage sees; a null one for keys it leaves alone.
QChar PressedChar(const QKeyEvent& event) {
    switch (event.key()) {
    case Qt::Key_Backspace:
        return QLatin1Char('\b');
    case Qt::Key_Escape:
        return QLatin1Char('\x1b');
    default:
        break;
    }
    // With Ctrl or Alt held no character reaches the engine, so Ctrl or Alt with a letter goes to
    // the edit's own handling.
    if (event.modifiers() & (Qt::ControlModifier | Qt::AltModifier))
        return QChar();
    const QString text = event.text();
    // Control characters, empty text and multi-character input give a null character.
    return text.size() == 1 && text.at(0) >= QChar(' ') ? text.at(0) : QChar();
}

bool IsEngineKey(const QKeyEvent& event) {
    return event.key() == Qt::Key_Delete || !PressedChar(event).isNull();
}

template <class TEditBase> TCurrencyEditState StateOf(const TEditBase& edit, bool deleteBuffer) {
    TCurrencyEditState state;
    state.Text = edit.text();
    // With a selection, the state starts at its left end and takes its length from the selected
    // text.
    state.SelStart = edit.hasSelectedText() ? edit.selectionStart() : edit.cursorPosition();
    state.SelLength = edit.hasSelectedText() ? int(edit.selectedText().size()) : 0;
    state.DeleteBuffer = deleteBuffer;
    return state;
}

template <class TEditBase> void ShowState(TEditBase& edit, const TCurrencyEditState& state) {
    // A QLineEdit's setText clears its undo history and selection, so it runs only on a real
    // change; the caret is placed either way.
    if (edit.text() != state.Text)
        edit.setText(state.Text);
    edit.setCursorPosition(state.SelStart);
}

// Runs both stages of one key on an edit; true when the key was the engine's.
template <class TEditBase>
bool RunCurrencyKey(TEditBase& edit, QKeyEvent& event, const TCurrencyEditSettings& settings,
                    bool& deleteBuffer, const TCurrencyFormatter& format) {
    // Other keys, such as arrows or Home, end the replace-on-first-digit mode and go back to the
    // caller.
    if (!IsEngineKey(event) && !IsDigitKey(event)) {
        deleteBuffer = false;
        return false;
    }
    TCurrencyEditState state = StateOf(edit, deleteBuffer);
    // For Delete, usedUp is true and the character stage is skipped. A digit under Ctrl or Alt has
    // no character and stops after the key-down stage.
    const bool usedUp = CurrencyKeyDown(state, settings, event.key(), IsDigitKey(event),
                                        HasShiftState(event), format);
    if (!usedUp) {
        const QChar ch = PressedChar(event);
        if (!ch.isNull())
            CurrencyKeyPress(state, settings, ch, format);
    }
    // The flag goes back into the edit's member so the next key sees it.
    deleteBuffer = state.DeleteBuffer;
    ShowState(edit, state);
    // Accepting the event keeps the base edit from also inserting the key.
    event.accept();
    return true;
}

} // namespace

// ---------------------------------------------------------------------------
// TQVXCurrencyEdit

TQVXCurrencyEdit::TQVXCurrencyEdit(QWidget* parent) : TQVXEdit(parent) {
    SetAlignment(taRightJustify);
    // The first text uses the program's decimal separator followed by two zeros, matching the
    // default of two decimals.
    SetText(QLatin1Char('0') + Settings().DecimalSeparator + QStringLiteral("00"));
}

TCurrencyEditSettings TQVXCurrencyEdit::Settings() const {
    return WithProgramSeparators(FSettings);
}

// Any value other than right or centre justification aligns left.
void TQVXCurrencyEdit::SetAlignment(int value) {
    FAlignment = value;
    setAlignment(value == taRightJustify ? Qt::AlignRight | Qt::AlignVCenter
                 : value == taCenter     ? Qt::AlignCenter
                                         : Qt::AlignLeft | Qt::AlignVCenter);
}

void TQVXCurrencyEdit::SetMaxLength(int value) {
    if (value < 1)
        throw EComponentError(QVLibMessages::ERR_MAX_LENGTH());
    FSettings.MaxLength = value;
}

// Values outside 0 to MaxLength - 2 are ignored. The format is still rebuilt and the text
// re-formatted with the count that was kept.
void TQVXCurrencyEdit::SetDecimals(int value) {
    if (value >= 0 && value <= FSettings.MaxLength - 2)
        FSettings.Decimals = value;
    FSettings.FormatString = CurrencyFormatString(FSettings.Decimals);
    FormatText();
}

void TQVXCurrencyEdit::SetNumberValues(int value) {
    // At least one of nvNegative and nvPositive must be set; any other bits are dropped.
    if ((value & (nvNegative | nvPositive)) == 0)
        throw EComponentError(QVLibMessages::ERR_NUM_VALUES());
    FSettings.NumberValues = TNumberValues(value) & (nvNegative | nvPositive);
}

void TQVXCurrencyEdit::AddSigla() {
    // The sigla goes in front, followed by one space. A text that already contains it is left as
    // it is.
    if (!FSigla.isEmpty() && !Text().contains(FSigla))
        SetText(FSigla + QLatin1Char(' ') + Text());
}

void TQVXCurrencyEdit::RemoveSigla() {
    if (FSigla.isEmpty())
        return;
    QString text = Text();
    // Only the first occurrence of the sigla with its following space is removed.
    const int at = int(text.indexOf(FSigla + QLatin1Char(' ')));
    if (at >= 0) {
        text.remove(at, FSigla.size() + 1);
        SetText(text);
    }
}

void TQVXCurrencyEdit::SetSigla(const QString& value) {
    if (value == FSigla)
        return;
    RemoveSigla();
    FSigla = value;
    // While the edit has focus the sigla stays off; DoExit adds it back.
    if (!hasFocus())
        AddSigla();
}

// The sigla is removed wherever it stands before the number is read.
double TQVXCurrencyEdit::TextAsFloat() const {
    QString text = Text();
    if (!FSigla.isEmpty())
        text.remove(FSigla);
    return StrToFloat(InsertDecimalSeparator(Trim(text), FSettings.Decimals));
}

void TQVXCurrencyEdit::SetTextAsFloat(double value) {
    SetText(FormatFloat(FSettings.FormatString, value));
    if (!hasFocus())
        AddSigla();
}

bool TQVXCurrencyEdit::GetIsEmpty() const {
    // An empty text, or one worth zero, counts as empty.
    return Text().isEmpty() || TextAsFloat() == 0;
}

QString TQVXCurrencyEdit::Formatted(const QString& text) const {
    return FormatCurrencyText(text, Settings());
}

void TQVXCurrencyEdit::FormatText() {
    QString text = Text();
    // The sigla is taken off before formatting, because ReadNumber would reject it, and put back
    // afterwards.
    const bool hadSigla = !FSigla.isEmpty() && text.contains(FSigla);
    if (hadSigla)
        text = Trim(text.remove(FSigla));
    SetText(Formatted(text));
    if (hadSigla)
        AddSigla();
}

void TQVXCurrencyEdit::keyPressEvent(QKeyEvent* event) {
    if (isReadOnly()) {
        TQVXEdit::keyPressEvent(event);
        return;
    }
    // The text changes only through the key rules, so no paste, undo or redo can bring in
    // unformatted text.
    if (event->matches(QKeySequence::Paste) || event->matches(QKeySequence::Undo) ||
        event->matches(QKeySequence::Redo)) {
        event->accept(); // only keys make the number
        return;
    }
    // Cut runs in the base edit and leaves unformatted text, which the formatter then repairs.
    if (event->matches(QKeySequence::Cut)) {
        FDeleteBuffer = false;
        TQVXEdit::keyPressEvent(event);
        FormatText();
        return;
    }
    // Keys the engine does not take, such as arrows, go to the base edit.
    if (!RunCurrencyKey(*this, *event, Settings(), FDeleteBuffer,
                        [this](const QString& text) { return Formatted(text); }))
        TQVXEdit::keyPressEvent(event);
}

void TQVXCurrencyEdit::DoEnter() {
    // The sigla comes off on entering, so the text is the bare number the key rules expect.
    RemoveSigla();
    TQVXEdit::DoEnter();
    deselect();
    // The caret lands before the decimal separator and DeleteBuffer is set, so a first digit typed
    // there replaces the whole value. With AutoSelect, the selection does the same through
    // CurrencyKeyDown's selection path.
    setCursorPosition(CurrencyIntegerEnd(Text(), FSettings));
    if (FAutoSelect)
        selectAll();
    FDeleteBuffer = true;
}

void TQVXCurrencyEdit::DoExit() {
    AddSigla();
    TQVXEdit::DoExit();
}

// ---------------------------------------------------------------------------
// TQVXDBCurrencyEdit

TQVXDBCurrencyEdit::TQVXDBCurrencyEdit(QWidget* parent) : TQVXDBEdit(parent) {
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

TCurrencyEditSettings TQVXDBCurrencyEdit::Settings() const {
    return WithProgramSeparators(FSettings);
}

void TQVXDBCurrencyEdit::SetMaxLength(int value) {
    if (value < 1)
        throw EComponentError(QVLibMessages::ERR_MAX_LENGTH());
    FSettings.MaxLength = value;
}

// Unlike the plain edit, the format is not rebuilt here; ReadFieldFormat sets both the format and
// Decimals from the field.
void TQVXDBCurrencyEdit::SetDecimals(int value) {
    if (value >= 0 && value <= FSettings.MaxLength - 2)
        FSettings.Decimals = value;
}

void TQVXDBCurrencyEdit::SetNumberValues(int value) {
    if ((value & (nvNegative | nvPositive)) == 0)
        throw EComponentError(QVLibMessages::ERR_NUM_VALUES());
    FSettings.NumberValues = TNumberValues(value) & (nvNegative | nvPositive);
}

double TQVXDBCurrencyEdit::TextAsFloat() const {
    return StrToFloat(InsertDecimalSeparator(Trim(text()), FSettings.Decimals));
}

void TQVXDBCurrencyEdit::ReadFieldFormat() {
    TField* field = Field();
    if (!field)
        return;
    // Sources in order: the edit mask without its last four characters, when it is longer than
    // four; then a numeric field's edit format, or else its display format; then, only while the
    // data set edits, inserts or sets a key, a default chosen by the field's kind.
    QString source;
    if (field->EditMask().size() > 4)
        source = field->EditMask().left(field->EditMask().size() - 4);
    else if (auto* numeric = qobject_cast<TNumericField*>(field))
        source =
            !numeric->EditFormat().isEmpty() ? numeric->EditFormat() : numeric->DisplayFormat();
    if (source.isEmpty() && DataSource() &&
        (DataSource()->State() == dsEdit || DataSource()->State() == dsInsert ||
         DataSource()->State() == dsSetKey))
        source = qobject_cast<TIntegerField*>(field) ? QStringLiteral("###0")
                                                     : QStringLiteral("#,##0.00");
    // Only digits and "#+,-." are kept. An empty result leaves FormatString empty, so
    // FieldFormatted keeps the digits as typed apart from the sign.
    QString format;
    for (QChar ch : source)
        if (ch.isDigit() || QStringLiteral("#+,-.").contains(ch))
            format += ch;
    FSettings.FormatString = format;
    const int point = int(format.indexOf(QLatin1Char('.')));
    // Decimals are the characters after the first point. Example: "#,##0.00" gives 8 - 5 - 1 = 2,
    // and "###0" gives 0.
    FSettings.Decimals = point >= 0 ? int(format.size()) - point - 1 : 0;
    FormatFieldText();
}

QString TQVXDBCurrencyEdit::FieldFormatted(const QString& value) const {
    const TCurrencyEditSettings settings = Settings();
    QString s = value;
    // Same sign rule as FormatCurrencyText: a minus in the text, or positives not allowed, makes
    // the value negative.
    const bool negative = s.contains(QLatin1Char('-')) || !(settings.NumberValues & nvPositive);
    if (negative)
        s.remove(QLatin1Char('-'));
    if (s.isEmpty())
        s = QStringLiteral("0");
    // Grouping, the program's currency string in any letter case and spaces are stripped, so a
    // display text that carries the currency string reads as a bare number.
    s.remove(settings.ThousandSeparator);
    if (!FormatSettings().CurrencyString.isEmpty())
        s.remove(FormatSettings().CurrencyString, Qt::CaseInsensitive);
    s.remove(QLatin1Char(' '));
    if (s.isEmpty())
        s = QStringLiteral("0");
    if (!settings.FormatString.isEmpty()) {
        // The sign is settled here, so the inner call gets positive-only settings and cannot force
        // a second minus.
        TCurrencyEditSettings plain = settings;
        plain.NumberValues = nvPositive;
        s = FormatCurrencyText(s, plain);
    }
    if (negative && !s.startsWith(QLatin1Char('-')))
        s.prepend(QLatin1Char('-'));
    return s;
}

void TQVXDBCurrencyEdit::FormatFieldText() {
    // A field that cannot be changed keeps its text as the data set shows it.
    if (!DataLink().CanModify())
        return;
    const QString formatted = FieldFormatted(text());
    if (formatted != text())
        setText(formatted);
}

void TQVXDBCurrencyEdit::PrepareFieldText() {
    ReadFieldFormat();
    // An edit still empty after the format is read gets the formatted zero, with the caret before
    // the decimal separator.
    if (text().isEmpty()) {
        FormatFieldText();
        setCursorPosition(CurrencyIntegerEnd(text(), FSettings));
    }
}

// For a missing or null field, formatting and caret placement are skipped, so an empty field stays
// empty until a key arrives; DeleteBuffer is set either way.
void TQVXDBCurrencyEdit::DoEnter() {
    TQVXDBEdit::DoEnter();
    if (Field() && !Field()->IsNull()) {
        PrepareFieldText();
        deselect();
        setCursorPosition(CurrencyIntegerEnd(text(), FSettings));
        if (FAutoSelect)
            selectAll();
    }
    FDeleteBuffer = true;
}

// Grouping is removed using the program's separator; the decimal separator goes on to the field as
// shown.
QString TQVXDBCurrencyEdit::TextForField() const {
    QString value = text();
    value.remove(FormatSettings().ThousandSeparator);
    return value;
}

void TQVXDBCurrencyEdit::keyPressEvent(QKeyEvent* event) {
    const bool engineKey = IsEngineKey(*event) || IsDigitKey(*event);
    const bool escape = event->key() == Qt::Key_Escape;
    if (!engineKey || !Field() || (escape && DataLink().Modified())) {
        // Esc on a changed value resets it first; the caret then goes to the
        // integer end of the field's value.
        TQVXDBEdit::keyPressEvent(event);
        if (escape && Field()) {
            PrepareFieldText();
            setCursorPosition(CurrencyIntegerEnd(text(), FSettings));
        }
        return;
    }
    // When EditGate returns false the key is accepted and dropped, so neither the engine nor the
    // base edit changes the text.
    if (!EditGate()) {
        event->accept();
        return;
    }
    const QString shown = text();
    PrepareFieldText();
    // Text re-formatted to the field's format: the caret starts at its integer end.
    if (text() != shown)
        setCursorPosition(CurrencyIntegerEnd(text(), FSettings));
    // DataLink().Modify() runs only when the key changed the text, so a key that changes nothing
    // leaves the record unmodified.
    const QString before = text();
    RunCurrencyKey(*this, *event, Settings(), FDeleteBuffer,
                   [this](const QString& value) { return FieldFormatted(value); });
    if (text() != before)
        DataLink().Modify();
}
