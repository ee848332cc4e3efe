/*
 * Turns a filter text into a tree and evaluates it against one record at a time. Tokenize splits
 * the text into tokens that always end with an End token. Parser then descends by precedence: OR
 * is lowest, then AND, then NOT, then a comparison or a parenthesised group. Every field name is
 * resolved against the data set while parsing, so an unknown field fails at Parse, not at
 * Evaluate. EvalNode walks the tree, reads field values through the caller's valueOf callback and
 * converts each literal to the compared field's type at evaluation time.
 */
#include "platform/db/DBFilter.h"

#include <QDate>

namespace {

// Keywords are recognised in any case by the word branch of Tokenize, so a field whose name is a
// keyword must be written in brackets, which always yield a Name token.
enum class TokKind {
    End,
    Name,
    Text,
    Number,
    LParen,
    RParen,
    Op,
    And,
    Or,
    Not,
    Is,
    Null,
    True,
    False
};

struct Token {
    TokKind Kind = TokKind::End;
    QString Text;
};

// Every parse error passes through here, so the message always quotes the whole filter text. It
// never returns.
[[noreturn]] void FilterError(const QString& text, const QString& detail) {
    throw EDatabaseError(QStringLiteral("Invalid filter expression \"%1\": %2").arg(text, detail));
}

std::vector<Token> Tokenize(const QString& s) {
    std::vector<Token> out;
    int i = 0;
    const int n = s.size();
    while (i < n) {
        const QChar c = s[i];
        if (c.isSpace()) {
            ++i;
            continue;
        }
        if (c == '(' || c == ')') {
            out.push_back({c == '(' ? TokKind::LParen : TokKind::RParen, QString(c)});
            ++i;
            continue;
        }
        // Either quote character opens a text literal that only the same character closes. A
        // doubled quote inside stands for one, so 'it''s' gives it's.
        if (c == '\'' || c == '"') {
            const QChar quote = c;
            QString text;
            ++i;
            bool closed = false;
            while (i < n) {
                if (s[i] == quote) {
                    if (i + 1 < n && s[i + 1] == quote) {
                        text += quote;
                        i += 2;
                        continue;
                    }
                    ++i;
                    closed = true;
                    break;
                }
                text += s[i++];
            }
            if (!closed)
                FilterError(s, QStringLiteral("unterminated text"));
            out.push_back({TokKind::Text, text});
            continue;
        }
        // A bracketed name is taken verbatim up to the first ], so it may hold spaces or operator
        // characters but never a ]. For example, [Order Date] gives the name Order Date.
        if (c == '[') {
            const int close = s.indexOf(']', i + 1);
            if (close < 0)
                FilterError(s, QStringLiteral("missing ]"));
            out.push_back({TokKind::Name, s.mid(i + 1, close - i - 1)});
            i = close + 1;
            continue;
        }
        // A second character is taken only for = after any of the three, or > after <, so <=, >=
        // and <> are single tokens. The text => becomes = followed by >.
        if (c == '=' || c == '<' || c == '>') {
            QString op(c);
            if (i + 1 < n && (s[i + 1] == '=' || (c == '<' && s[i + 1] == '>'))) {
                op += s[i + 1];
                ++i;
            }
            ++i;
            out.push_back({TokKind::Op, op});
            continue;
        }
        if (c.isDigit() || ((c == '-' || c == '+' || c == '.') && i + 1 < n &&
                            (s[i + 1].isDigit() || s[i + 1] == '.'))) {
            int j = i + 1;
            while (j < n &&
                   (s[j].isDigit() || s[j] == '.' || s[j] == 'e' || s[j] == 'E' ||
                    ((s[j] == '-' || s[j] == '+') && (s[j - 1] == 'e' || s[j - 1] == 'E'))))
                ++j;
            out.push_back({TokKind::Number, s.mid(i, j - i)});
            i = j;
            continue;
        }
        // Words may contain dots, so Customer.Name stays one Name token. Only a whole word equal
        // to a keyword becomes a keyword token.
        if (c.isLetter() || c == '_') {
            int j = i + 1;
            while (j < n && (s[j].isLetterOrNumber() || s[j] == '_' || s[j] == '.'))
                ++j;
            const QString word = s.mid(i, j - i);
            const QString up = word.toUpper();
            TokKind kind = TokKind::Name;
            if (up == "AND")
                kind = TokKind::And;
            else if (up == "OR")
                kind = TokKind::Or;
            else if (up == "NOT")
                kind = TokKind::Not;
            else if (up == "IS")
                kind = TokKind::Is;
            else if (up == "NULL")
                kind = TokKind::Null;
            else if (up == "TRUE")
                kind = TokKind::True;
            else if (up == "FALSE")
                kind = TokKind::False;
            out.push_back({kind, word});
            i = j;
            continue;
        }
        FilterError(s, QStringLiteral("unexpected character '%1'").arg(c));
    }
    // The trailing End token lets Peek look one past the last real token without a bounds check.
    out.push_back({TokKind::End, QString()});
    return out;
}

} // namespace

// One node type serves every kind. And and Or use left and right, Not uses only left, IsNull uses
// field and negate, and Compare uses field, op and either otherField or literal.
struct TFilterExpression::Node {
    enum Kind { And, Or, Not, Compare, IsNull } kind = Compare;
    std::unique_ptr<Node> left, right;
    // Compare: a field against a literal or a field.
    const TField* field = nullptr;
    const TField* otherField = nullptr;
    QVariant literal; // QString, double or bool
    // Set only for quoted literals. It decides whether ConvertLiteral may read the literal as a
    // date or with a comma decimal, and whether prefix matching can apply.
    bool literalIsText = false;
    QString op;
    bool negate = false; // IS NOT NULL
};

namespace {

// Recursive descent over the token list with one token of lookahead; FPos only moves forward.
class Parser {
public:
    Parser(const QString& text, const TDataSet& ds)
        : FText(text), FDataSet(ds), FToks(Tokenize(text)) {}

    std::unique_ptr<TFilterExpression::Node> ParseAll() {
        auto node = ParseOr();
        if (Peek().Kind != TokKind::End)
            FilterError(FText, QStringLiteral("unexpected \"%1\"").arg(Peek().Text));
        return node;
    }

private:
    using NodePtr = std::unique_ptr<TFilterExpression::Node>;
    const Token& Peek() const { return FToks[FPos]; }
    // Take consumes the End token only on paths that then throw, so Peek never reads past the
    // list.
    Token Take() { return FToks[FPos++]; }

    // OR binds loosest and chains to the left, so a OR b OR c becomes Or(Or(a, b), c).
    NodePtr ParseOr() {
        auto left = ParseAnd();
        while (Peek().Kind == TokKind::Or) {
            Take();
            auto node = std::make_unique<TFilterExpression::Node>();
            node->kind = TFilterExpression::Node::Or;
            node->left = std::move(left);
            node->right = ParseAnd();
            left = std::move(node);
        }
        return left;
    }
    // AND binds tighter than OR, so A OR B AND C parses as A OR (B AND C).
    NodePtr ParseAnd() {
        auto left = ParseNot();
        while (Peek().Kind == TokKind::And) {
            Take();
            auto node = std::make_unique<TFilterExpression::Node>();
            node->kind = TFilterExpression::Node::And;
            node->left = std::move(left);
            node->right = ParseNot();
            left = std::move(node);
        }
        return left;
    }
    // NOT recurses into itself, so NOT NOT x parses. It applies to one comparison or parenthesised
    // group, binding tighter than AND.
    NodePtr ParseNot() {
        if (Peek().Kind == TokKind::Not) {
            Take();
            auto node = std::make_unique<TFilterExpression::Node>();
            node->kind = TFilterExpression::Node::Not;
            node->left = ParseNot();
            return node;
        }
        return ParsePrimary();
    }
    // Names are resolved once, here. The node keeps the TField pointer for every later evaluation,
    // and a missing field raises through DatabaseError.
    const TField* FieldOf(const QString& name) {
        const TField* f = FDataSet.FindField(name);
        if (!f)
            DatabaseError(QStringLiteral("Field '%1' not found").arg(name), &FDataSet);
        return f;
    }
    bool IsOperand(TokKind k) const {
        return k == TokKind::Name || k == TokKind::Text || k == TokKind::Number ||
               k == TokKind::True || k == TokKind::False;
    }
    // A primary is a parenthesised OR expression, name IS [NOT] NULL, or two operands joined by
    // one operator. Comparisons do not chain: in a = 1 = 2 the second = reaches ParseAll as
    // unexpected.
    NodePtr ParsePrimary() {
        if (Peek().Kind == TokKind::LParen) {
            Take();
            auto node = ParseOr();
            if (Take().Kind != TokKind::RParen)
                FilterError(FText, QStringLiteral("missing )"));
            return node;
        }
        if (!IsOperand(Peek().Kind))
            FilterError(FText, QStringLiteral("operand expected"));
        Token a = Take();
        if (Peek().Kind == TokKind::Is) {
            Take();
            auto node = std::make_unique<TFilterExpression::Node>();
            node->kind = TFilterExpression::Node::IsNull;
            if (Peek().Kind == TokKind::Not) {
                Take();
                node->negate = true;
            }
            // Only a field name may stand before IS. A literal there, or IS not followed by NULL,
            // gives the same error.
            if (Take().Kind != TokKind::Null || a.Kind != TokKind::Name)
                FilterError(FText, QStringLiteral("IS NULL expected"));
            node->field = FieldOf(a.Text);
            return node;
        }
        if (Peek().Kind != TokKind::Op)
            FilterError(FText, QStringLiteral("comparison expected"));
        QString op = Take().Text;
        if (!IsOperand(Peek().Kind))
            FilterError(FText, QStringLiteral("operand expected"));
        Token b = Take();
        // Two literals are rejected. A literal on the left is moved to the right, so node->field
        // is always a field and EvalNode can convert the literal against it. The operators = and
        // <> need no mirroring.
        if (a.Kind != TokKind::Name) {
            if (b.Kind != TokKind::Name)
                FilterError(FText, QStringLiteral("a field name is needed"));
            std::swap(a, b);
            // Mirror the operator: 'x' < F is F > 'x'.
            if (op == "<")
                op = ">";
            else if (op == ">")
                op = "<";
            else if (op == "<=")
                op = ">=";
            else if (op == ">=")
                op = "<=";
        }
        auto node = std::make_unique<TFilterExpression::Node>();
        node->kind = TFilterExpression::Node::Compare;
        node->op = op;
        node->field = FieldOf(a.Text);
        switch (b.Kind) {
        case TokKind::Name:
            node->otherField = FieldOf(b.Text);
            break;
        case TokKind::Text:
            node->literal = b.Text;
            node->literalIsText = true;
            break;
        // Numbers are checked here, so a token that Tokenize accepted, such as 1.2.3 or 1e, fails
        // at parse time.
        case TokKind::Number: {
            bool ok = false;
            const double d = b.Text.toDouble(&ok);
            if (!ok)
                FilterError(FText, QStringLiteral("bad number %1").arg(b.Text));
            node->literal = d;
            break;
        }
        // Only True and False can reach here, since IsOperand admits nothing else and the other
        // operand kinds are handled above.
        default:
            node->literal = (b.Kind == TokKind::True);
            break;
        }
        return node;
    }

    QString FText;
    const TDataSet& FDataSet;
    std::vector<Token> FToks;
    size_t FPos = 0;
};

bool IsDateType(TFieldType t) {
    return t == ftDate || t == ftTime || t == ftDateTime || t == ftTimeStamp;
}

// A literal compared with a field: converted to the field's representation.
bool ConvertLiteral(const TField* field, const QVariant& literal, bool isText, QVariant& out) {
    // The conversion follows the field's type, not the literal's. A text field takes any literal
    // in its string form, so Name = 5 compares against "5".
    const TFieldType t = field->DataType();
    if (IsTextFieldType(t)) {
        out = literal.toString();
        return true;
    }
    // Boolean fields take the True and False tokens directly, or text and numbers reading TRUE,
    // FALSE, 1 or 0 in any case. Anything else makes the comparison false rather than raising.
    if (t == ftBoolean) {
        if (literal.typeId() == QMetaType::Bool) {
            out = literal;
            return true;
        }
        const QString s = literal.toString().trimmed().toUpper();
        if (s == "TRUE" || s == "1") {
            out = true;
            return true;
        }
        if (s == "FALSE" || s == "0") {
            out = false;
            return true;
        }
        return false;
    }
    // Only quoted literals are read as dates, trying a date-time, then a date, then a time. A bare
    // number compared with a date field goes on to the numeric path below.
    if (IsDateType(t) && isText) {
        TDateTime d = 0;
        const QString s = literal.toString();
        if (TryStrToDateTime(s, d) || TryStrToDate(s, d) || TryStrToTime(s, d)) {
            out = d;
            return true;
        }
        return false;
    }
    // Quoted text is trimmed and a comma becomes the decimal point, so '3,5' equals 3.5. A literal
    // that does not read as a number makes the comparison false.
    bool ok = false;
    const double d = isText ? literal.toString().trimmed().replace(',', '.').toDouble(&ok)
                            : literal.toDouble(&ok);
    if (!ok)
        return false;
    out = d;
    return true;
}

// Maps the -1/0/1 result of CompareNative to the operator's truth; the final line serves >=.
bool ApplyOp(const QString& op, int c) {
    if (op == "=")
        return c == 0;
    if (op == "<>")
        return c != 0;
    if (op == "<")
        return c < 0;
    if (op == ">")
        return c > 0;
    if (op == "<=")
        return c <= 0;
    return c >= 0;
}

// Texts are ordered ignoring case first. Only when two texts are equal ignoring case and ci is off
// does a case-sensitive compare break the tie, so 'abc' and 'ABC' are unequal yet sort next to
// each other.
int CompareText(const QString& a, const QString& b, bool ci) {
    const int c = QString::compare(a, b, Qt::CaseInsensitive);
    if (c != 0 || ci)
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    const int d = QString::compare(a, b, Qt::CaseSensitive);
    return d < 0 ? -1 : (d > 0 ? 1 : 0);
}

// If either side is a string, both compare as text; otherwise both compare as doubles, so a bool
// counts as 0 or 1.
int CompareNative(const QVariant& a, const QVariant& b, bool ci) {
    if (a.typeId() == QMetaType::QString || b.typeId() == QMetaType::QString)
        return CompareText(a.toString(), b.toString(), ci);
    const double x = a.toDouble();
    const double y = b.toDouble();
    return x < y ? -1 : (x > y ? 1 : 0);
}

// And and Or short-circuit, so valueOf is not called for the right side's fields when the left
// side decides the result.
bool EvalNode(const TFilterExpression::Node& n,
              const std::function<QVariant(const TField*)>& valueOf, TFilterOptions options) {
    using N = TFilterExpression::Node;
    switch (n.kind) {
    case N::And:
        return EvalNode(*n.left, valueOf, options) && EvalNode(*n.right, valueOf, options);
    case N::Or:
        return EvalNode(*n.left, valueOf, options) || EvalNode(*n.right, valueOf, options);
    case N::Not:
        return !EvalNode(*n.left, valueOf, options);
    case N::IsNull: {
        // A null field is one for which valueOf gives an invalid QVariant.
        const bool isNull = !valueOf(n.field).isValid();
        return n.negate ? !isNull : isNull;
    }
    case N::Compare:
        break;
    }
    const QVariant value = valueOf(n.field);
    const bool ci = (options & foCaseInsensitive) != 0;
    QVariant other;
    if (n.otherField) {
        other = valueOf(n.otherField);
    } else if (!ConvertLiteral(n.field, n.literal, n.literalIsText, other)) {
        return false;
    }
    if (!value.isValid() || !other.isValid())
        return false; // a null compares as nothing, as in SQL
    // Prefix matching needs all of these: a quoted literal, a text field, the operator = or <>,
    // and foNoPartialCompare off. Name = 'Sm*' matches Smith, and also smith when
    // foCaseInsensitive is set.
    if (!n.otherField && n.literalIsText && IsTextFieldType(n.field->DataType()) &&
        !(options & foNoPartialCompare) && (n.op == "=" || n.op == "<>")) {
        const QString pattern = other.toString();
        // "X*" compares a prefix; a lone "*" is the character itself (a status).
        if (pattern.size() > 1 && pattern.endsWith('*')) {
            const bool match = value.toString().startsWith(
                pattern.left(pattern.size() - 1), ci ? Qt::CaseInsensitive : Qt::CaseSensitive);
            return n.op == "=" ? match : !match;
        }
    }
    return ApplyOp(n.op, CompareNative(value, other, ci));
}

} // namespace

TFilterExpression::~TFilterExpression() = default;

std::unique_ptr<TFilterExpression> TFilterExpression::Parse(const QString& text,
                                                            const TDataSet& dataSet) {
    std::unique_ptr<TFilterExpression> result(new TFilterExpression);
    if (!text.trimmed().isEmpty()) {
        Parser parser(text, dataSet);
        result->FRoot = parser.ParseAll();
    }
    return result;
}

bool TFilterExpression::Evaluate(const std::function<QVariant(const TField*)>& valueOf,
                                 TFilterOptions options) const {
    return !FRoot || EvalNode(*FRoot, valueOf, options);
}
