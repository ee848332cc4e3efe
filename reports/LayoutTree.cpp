/*
 * Parses the indented "Name: value" layout text into a tree of TLayoutNode. The bytes are decoded
 * as UTF-8, then each line is read once, and a stack of open levels decides by indentation under
 * which node the new one goes. Any malformed line ends the parse with ELayoutFileError naming the
 * file and the line. LoadLayoutFile only adds the reading of the file, and ExpandLayoutMacros is a
 * separate pass over a value's text.
 */
#include "reports/LayoutTree.h"

#include <QFile>
#include <QStringDecoder>

namespace {

// Never returns: every refusal of the parser leaves through this throw, so the checks below need
// no else branch.
[[noreturn]] void Refuse(const QString& fileName, int line, const QString& why) {
    throw ELayoutFileError(
        Format(QStringLiteral("Layout file \"%s\", line %d: %s"), {fileName, line, why}));
}

// Strips one pair of matching outer quotes only: "'a b'" gives "a b", while "'x\"" and a lone
// quote character stay as written.
QString Unquote(const QString& value) {
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') &&
        value.back() == value.front())
        return value.mid(1, value.size() - 2);
    return value;
}

} // namespace

// Linear search in file order, so when names repeat the first child written wins.
const TLayoutNode* TLayoutNode::Find(const QString& name) const {
    for (const TLayoutNode& child : Children)
        if (child.Name.compare(name, Qt::CaseInsensitive) == 0)
            return &child;
    return nullptr;
}

TLayoutNode ParseLayout(const QByteArray& bytes, const QString& fileName) {
    // One byte order mark is dropped; the decoder must not drop a second one.
    const QByteArrayView data =
        bytes.startsWith("\xEF\xBB\xBF") ? QByteArrayView(bytes).sliced(3) : QByteArrayView(bytes);
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    const QString text = decoder(data);
    TLayoutNode root;
    // The open levels, the root first: their indentation, their node and the
    // indentation of their children (-1 until the first child). A node is only
    // added to the innermost level, so the pointers of the levels stay valid.
    struct TLevel {
        qsizetype Indent;
        TLayoutNode* Node;
        qsizetype ChildIndent;
    };
    std::vector<TLevel> open{{-1, &root, -1}};
    int lineNo = 0;
    // Splitting on LF and chopping a trailing CR reads LF and CRLF files alike, and lineNo still
    // counts every line, including the blank and "#" lines skipped below.
    for (QStringView line : QStringView(text).split(u'\n')) {
        ++lineNo;
        if (line.endsWith(u'\r'))
            line.chop(1);
        const QStringView trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(u'#'))
            continue;
        // Indentation is counted in spaces only; any other whitespace before the name, not just a
        // tab, is refused.
        qsizetype indent = 0;
        while (indent < line.size() && line[indent].isSpace()) {
            if (line[indent] != u' ')
                Refuse(fileName, lineNo, QStringLiteral("a tab in the indentation"));
            ++indent;
        }
        // The first colon splits the line, so a value may hold more colons: "Time: 12:30" gives
        // the name "Time" and the value "12:30".
        const qsizetype colon = trimmed.indexOf(u':');
        if (colon < 0)
            Refuse(fileName, lineNo, QStringLiteral("\":\" expected after the name"));
        const QString name = trimmed.left(colon).trimmed().toString();
        if (name.isEmpty())
            Refuse(fileName, lineNo, QStringLiteral("a name expected before \":\""));
        // Closes every level indented as deep or deeper than this line; the root's -1 is never
        // popped, since indent is never negative.
        while (indent <= open.back().Indent)
            open.pop_back();
        TLevel& parent = open.back();
        // Siblings must share one indentation: after "A:" at 0 and "B:" at 4, a line at 2 closes
        // B's level, and because the root's children sit at 0, the 2 is refused.
        if (parent.ChildIndent >= 0 && indent != parent.ChildIndent)
            Refuse(fileName, lineNo, QStringLiteral("the indentation matches no open level"));
        // open holds the root plus every ancestor, so a top-level node sees a size of 1, and the
        // 33rd level of nesting is the first one refused.
        if (int(open.size()) > MaxLayoutDepth)
            Refuse(fileName, lineNo, QStringLiteral("nested too deeply"));
        parent.ChildIndent = indent;
        parent.Node->Children.push_back(
            {name, Unquote(trimmed.mid(colon + 1).trimmed().toString()), {}, lineNo});
        TLayoutNode* added = &parent.Node->Children.back();
        open.push_back({indent, added, -1});
    }
    return root;
}

TLayoutNode LoadLayoutFile(const QString& fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EFOpenError(
            Format(QStringLiteral("Cannot open file \"%s\". %s"), {fileName, file.errorString()}));
    return ParseLayout(file.readAll(), fileName);
}

// Without a "%" the text is returned as it is and the clock is not read; otherwise one Now()
// serves all three macros, so date and time agree.
QString ExpandLayoutMacros(const QString& text) {
    if (!text.contains(u'%'))
        return text;
    const TDateTime now = Now();
    QString result = text;
    // The longest first, so %DATETIME% is not taken for %DATE% and "TIME%".
    result.replace(QStringLiteral("%DATETIME%"), DateTimeToStr(now), Qt::CaseInsensitive);
    result.replace(QStringLiteral("%DATE%"), DateToStr(now), Qt::CaseInsensitive);
    result.replace(QStringLiteral("%TIME%"), TimeToStr(now), Qt::CaseInsensitive);
    return result;
}
