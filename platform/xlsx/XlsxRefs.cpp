/*
 * Rewrites the cell references inside a formula's text, and converts between column letters, row
 * numbers and reference text. MapFormulaRefs runs one TScanner over the formula. Its cursor i
 * walks the source left to right and copies string literals, bracketed structured references and
 * error values as they stand. It reads a sheet prefix where one comes before a reference, and
 * tells numbers, functions and names apart from cell, range, whole-row and whole-column
 * references. Each reference it finds goes through the caller's map in Emit, which writes the
 * source spelling back when the map left the reference unchanged and RefText's spelling otherwise.
 */
#include "platform/xlsx/XlsxRefs.h"

namespace {

// Only ASCII letters make column letters. IsWordChar takes any Unicode letter, so "ÄB1" reads as
// one word but ParseCellRef refuses it as a cell.
bool IsAsciiLetter(QChar c) {
    return (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
           (c >= QLatin1Char('a') && c <= QLatin1Char('z'));
}
bool IsDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}
// Characters of names, functions and unquoted sheet names.
bool IsWordChar(QChar c) {
    // '$' keeps "$B$7" in one word, and '.' and '\\' keep names such as "My.Name" in one; ReadWord
    // then decides what the word is.
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('.') ||
           c == QLatin1Char('\\') || c == QLatin1Char('$');
}

// "$12" or "12" as a row; false otherwise.
bool ParseRow(QStringView text, int& row, bool& absolute) {
    // A leading "$" marks an absolute row. Seven digits is the width of XlsxMaxRow, so a longer
    // run is out of range anyway and toInt is never given one that could overflow. Zero is
    // refused, as rows start at 1. "$0012" gives row 12, absolute.
    absolute = text.startsWith(QLatin1Char('$'));
    if (absolute)
        text = text.mid(1);
    if (text.isEmpty() || text.size() > 7)
        return false;
    for (QChar c : text)
        if (!IsDigit(c))
            return false;
    row = text.toInt();
    return row >= 1 && row <= XlsxMaxRow;
}

// ColumnNumber checks the letters and returns 0 for anything that is not a column. absolute is set
// from the "$" even when the parse fails.
bool ParseColumn(QStringView text, int& col, bool& absolute) {
    absolute = text.startsWith(QLatin1Char('$'));
    if (absolute)
        text = text.mid(1);
    col = ColumnNumber(text);
    return col > 0;
}

QString RowText(int row, bool absolute) {
    return (absolute ? QStringLiteral("$") : QString()) + QString::number(row);
}
QString ColumnText(int col, bool absolute) {
    return (absolute ? QStringLiteral("$") : QString()) + ColumnLetters(col);
}

// Builds the text of a reference the map changed, without its sheet, because the prefix is already
// in the output. Rows and Columns use only the row or the column part of each end, and a Cell
// prints First alone.
QString RefText(const TFormulaRef& ref) {
    switch (ref.Kind) {
    case TFormulaRef::Cell:
        return CellRefText(ref.First);
    case TFormulaRef::Range:
        return CellRefText(ref.First) + QLatin1Char(':') + CellRefText(ref.Last);
    case TFormulaRef::Rows:
        return RowText(ref.First.Row, ref.First.RowAbs) + QLatin1Char(':') +
               RowText(ref.Last.Row, ref.Last.RowAbs);
    case TFormulaRef::Columns:
        return ColumnText(ref.First.Col, ref.First.ColAbs) + QLatin1Char(':') +
               ColumnText(ref.Last.Col, ref.Last.ColAbs);
    }
    return {};
}

// Compares kind, sheet and both ends with their "$" flags. A reference the map did not touch keeps
// its source spelling, such as a lower-case "b7" that RefText would write "B7".
bool SameRef(const TFormulaRef& a, const TFormulaRef& b) {
    auto same = [](const TCellRef& x, const TCellRef& y) {
        return x.Row == y.Row && x.Col == y.Col && x.RowAbs == y.RowAbs && x.ColAbs == y.ColAbs;
    };
    return a.Kind == b.Kind && a.Sheet == b.Sheet && same(a.First, b.First) && same(a.Last, b.Last);
}

// The scanner over one formula.
class TScanner {
public:
    // Holds references to the text and to the map, so a scanner lives no longer than the
    // MapFormulaRefs call that makes it.
    TScanner(const QString& text, const TFormulaRefMap& map) : s(text), Map(map) {}

    // Literals, brackets and error values are tested first, so text inside them is not taken for
    // references. A digit, or a "$" before a digit, starts a number or a row range; any other word
    // character starts a word.
    QString Run() {
        while (i < s.size()) {
            const QChar c = s.at(i);
            if (c == QLatin1Char('"'))
                CopyQuoted(QLatin1Char('"'));
            else if (c == QLatin1Char('['))
                CopyBrackets();
            else if (c == QLatin1Char('#'))
                CopyError();
            else if (c == QLatin1Char('\'')) {
                // A quoted run followed by "!" is a sheet prefix. The name lies between the
                // quotes: i is just past the closing one, hence the length minus two. Doubled
                // quotes are undoubled, so "'Q ''1'''!A1" gives the sheet "Q '1'". The prefix is
                // copied as written, and the reference after it is read with that sheet.
                const qsizetype start = i;
                CopyQuoted(QLatin1Char('\''), false);
                if (i < s.size() && s.at(i) == QLatin1Char('!')) {
                    QString sheet = s.mid(start + 1, i - start - 2);
                    sheet.replace(QLatin1String("''"), QLatin1String("'"));
                    ++i;
                    out += s.mid(start, i - start);
                    ReadRefAfterSheet(sheet);
                } else {
                    out += s.mid(start, i - start);
                }
            } else if (IsDigit(c) ||
                       (c == QLatin1Char('$') && i + 1 < s.size() && IsDigit(s.at(i + 1)))) {
                ReadNumberOrRows({});
            } else if (IsWordChar(c)) {
                ReadWord({});
            } else {
                // Operators, separators, spaces and parentheses pass through one character at a
                // time.
                out += c;
                ++i;
            }
        }
        return out;
    }

private:
    const QString& s;
    const TFormulaRefMap& Map;
    qsizetype i = 0;
    QString out;

    // Copies a quoted text; with keep false only moves past it.
    void CopyQuoted(QChar quote, bool keep = true) {
        const qsizetype start = i++;
        while (i < s.size()) {
            if (s.at(i) == quote) {
                if (i + 1 < s.size() && s.at(i + 1) == quote) {
                    i += 2;
                    continue;
                }
                ++i;
                break;
            }
            ++i;
        }
        if (keep)
            out += s.mid(start, i - start);
    }
    // Counts nesting, so a structured reference such as "T[[#This Row],[Qty]]" is copied whole,
    // "#This Row" included. An unclosed bracket runs to the end.
    void CopyBrackets() {
        const qsizetype start = i;
        int depth = 0;
        while (i < s.size()) {
            if (s.at(i) == QLatin1Char('['))
                ++depth;
            else if (s.at(i) == QLatin1Char(']') && --depth == 0) {
                ++i;
                break;
            }
            ++i;
        }
        out += s.mid(start, i - start);
    }
    // Takes "#" with its letters, digits and "/" and a closing "!" or "?", as in "#REF!", "#N/A"
    // or "#DIV/0!", so the letters are not read as a name or as a sheet prefix.
    void CopyError() {
        const qsizetype start = i++;
        while (i < s.size() && (s.at(i).isLetterOrNumber() || s.at(i) == QLatin1Char('/')))
            ++i;
        if (i < s.size() && (s.at(i) == QLatin1Char('!') || s.at(i) == QLatin1Char('?')))
            ++i;
        out += s.mid(start, i - start);
    }
    qsizetype WordEnd(qsizetype from) const {
        while (from < s.size() && IsWordChar(s.at(from)))
            ++from;
        return from;
    }

    // i is already past the reference, and start is where it began after any sheet prefix. The map
    // works on a copy, and only a changed reference is written anew.
    void Emit(TFormulaRef ref, qsizetype start) {
        const TFormulaRef before = ref;
        Map(ref);
        if (SameRef(before, ref))
            out += s.mid(start, i - start);
        else
            out += RefText(ref);
    }

    // A number, or a range of whole rows ("3:5", "$3:$5").
    void ReadNumberOrRows(const QString& sheet) {
        const qsizetype start = i;
        qsizetype j = i;
        if (s.at(j) == QLatin1Char('$'))
            ++j;
        while (j < s.size() && IsDigit(s.at(j)))
            ++j;
        const QStringView first = QStringView(s).mid(start, j - start);
        if (j < s.size() && s.at(j) == QLatin1Char(':')) {
            qsizetype k = j + 1;
            if (k < s.size() && s.at(k) == QLatin1Char('$'))
                ++k;
            const qsizetype digits = k;
            while (k < s.size() && IsDigit(s.at(k)))
                ++k;
            TFormulaRef ref;
            ref.Kind = TFormulaRef::Rows;
            ref.Sheet = sheet;
            if (k > digits && (k == s.size() || !IsWordChar(s.at(k))) &&
                ParseRow(first, ref.First.Row, ref.First.RowAbs) &&
                ParseRow(QStringView(s).mid(j + 1, k - j - 1), ref.Last.Row, ref.Last.RowAbs)) {
                i = k;
                Emit(ref, start);
                return;
            }
        }
        // A plain number, with its fraction and exponent.
        i = j;
        while (i < s.size() && (IsDigit(s.at(i)) || s.at(i) == QLatin1Char('.')))
            ++i;
        if (i < s.size() && (s.at(i) == QLatin1Char('E') || s.at(i) == QLatin1Char('e'))) {
            qsizetype k = i + 1;
            if (k < s.size() && (s.at(k) == QLatin1Char('+') || s.at(k) == QLatin1Char('-')))
                ++k;
            if (k < s.size() && IsDigit(s.at(k))) {
                i = k;
                while (i < s.size() && IsDigit(s.at(i)))
                    ++i;
            }
        }
        out += s.mid(start, i - start);
    }

    // The order of the tests decides what a word is. A word followed by "!" is a sheet prefix, but
    // only while none has been read. A word followed by "(" is a function, so "LOG10(" stays a
    // function though LOG10 is also a cell. Next come a cell or cell range, then a column range;
    // whatever is left is copied.
    void ReadWord(const QString& sheet) {
        const qsizetype start = i;
        const qsizetype end = WordEnd(i);
        const QStringView word = QStringView(s).mid(start, end - start);
        if (sheet.isEmpty() && end < s.size() && s.at(end) == QLatin1Char('!')) {
            i = end + 1;
            out += s.mid(start, i - start);
            ReadRefAfterSheet(word.toString());
            return;
        }
        if (end < s.size() && s.at(end) == QLatin1Char('(')) {
            i = end; // a function
            out += word;
            return;
        }
        TFormulaRef ref;
        ref.Sheet = sheet;
        if (ParseCellRef(word, ref.First)) {
            ref.Last = ref.First;
            i = end;
            if (i < s.size() && s.at(i) == QLatin1Char(':')) {
                const qsizetype end2 = WordEnd(i + 1);
                // When the text after ":" is not a cell, the reference is the first cell alone and
                // ":" is left for Run, so "A1:B" maps A1 and copies ":B".
                if (ParseCellRef(QStringView(s).mid(i + 1, end2 - i - 1), ref.Last)) {
                    ref.Kind = TFormulaRef::Range;
                    i = end2;
                } else {
                    ref.Last = ref.First;
                }
            }
            Emit(ref, start);
            return;
        }
        // Whole columns ("A:C").
        if (end < s.size() && s.at(end) == QLatin1Char(':') &&
            ParseColumn(word, ref.First.Col, ref.First.ColAbs)) {
            const qsizetype end2 = WordEnd(end + 1);
            if (ParseColumn(QStringView(s).mid(end + 1, end2 - end - 1), ref.Last.Col,
                            ref.Last.ColAbs)) {
                ref.Kind = TFormulaRef::Columns;
                i = end2;
                Emit(ref, start);
                return;
            }
        }
        // This includes TRUE and FALSE, defined names, and the first sheet of "Sheet1:Sheet3!A1",
        // whose last sheet then becomes the prefix of A1.
        i = end; // a name, a Boolean, a sheet range's first sheet
        out += word;
    }

    // Reads the single reference a sheet prefix belongs to. When neither a digit nor a word
    // character follows, as in "Sheet1!#REF!", it returns and Run copies the rest.
    void ReadRefAfterSheet(const QString& sheet) {
        if (i >= s.size())
            return;
        const QChar c = s.at(i);
        if (IsDigit(c) || (c == QLatin1Char('$') && i + 1 < s.size() && IsDigit(s.at(i + 1))))
            ReadNumberOrRows(sheet);
        else if (IsWordChar(c))
            ReadWord(sheet);
    }
};

} // namespace

// Letters count in base 26 with no zero digit, in either case: "A" is 1, "Z" 26, "AA" 27, and
// "XFD" is 24·676 + 6·26 + 4 = 16384. More than three letters, or a value past XlsxMaxColumn such
// as "XFE", gives 0.
int ColumnNumber(QStringView letters) {
    if (letters.isEmpty() || letters.size() > 3)
        return 0;
    int col = 0;
    for (QChar c : letters) {
        if (!IsAsciiLetter(c))
            return 0;
        col = col * 26 + (c.toUpper().unicode() - 'A' + 1);
    }
    return col <= XlsxMaxColumn ? col : 0;
}

// The inverse of ColumnNumber. One is taken off before each division because no letter stands for
// zero. For 28, 27 % 26 gives "B" and 27 / 26 leaves 1, which gives "A": "AB". A column below 1
// gives an empty text.
QString ColumnLetters(int column) {
    QString letters;
    while (column > 0) {
        const int rest = (column - 1) % 26;
        letters.prepend(QChar('A' + rest));
        column = (column - 1) / 26;
    }
    return letters;
}

// Reads an optional "$" and the letters, then leaves all the rest to ParseRow, so "A1B" and
// "A1:B2" fail while "A$1" succeeds. ref is written only on success.
bool ParseCellRef(QStringView text, TCellRef& ref) {
    TCellRef r;
    qsizetype i = 0;
    if (i < text.size() && text.at(i) == QLatin1Char('$')) {
        r.ColAbs = true;
        ++i;
    }
    const qsizetype letters = i;
    while (i < text.size() && IsAsciiLetter(text.at(i)))
        ++i;
    r.Col = ColumnNumber(text.mid(letters, i - letters));
    if (r.Col == 0 || !ParseRow(text.mid(i), r.Row, r.RowAbs))
        return false;
    ref = r;
    return true;
}

QString CellRefText(const TCellRef& ref) {
    return ColumnText(ref.Col, ref.ColAbs) + RowText(ref.Row, ref.RowAbs);
}

QString MapFormulaRefs(const QString& formula, const TFormulaRefMap& map) {
    return TScanner(formula, map).Run();
}
