/*
 * Checks the layout reader through what it returns. ParseLayout turns indented "Name: Value" text
 * into a TLayoutNode tree, or throws ELayoutFileError with a message that names the file and the
 * line. Dump flattens a parsed tree into one string, so each table row can compare a whole tree at
 * once. Separate tests cover case-insensitive Find, the MaxLayoutDepth nesting cap, the error for
 * a missing file, and date macros expanded under a fixed clock and a regional date format.
 */
#include "reports/LayoutTree.h"

#include "support/DateFormatGuard.h"

#include <gtest/gtest.h>

#include <QStringDecoder>

namespace {

// A tree as one line: name=value, children in brackets.
QString Dump(const TLayoutNode& node) {
    QStringList parts;
    // Only the children of the node passed in are written, so the root's own name and value never
    // appear. A childless child gets no brackets, which is why an empty entry shows as "Image="
    // with nothing after it.
    for (const TLayoutNode& child : node.Children) {
        QString s = child.Name + QLatin1Char('=') + child.Value;
        if (!child.Children.empty())
            s += QLatin1Char('[') + Dump(child) + QLatin1Char(']');
        parts << s;
    }
    // Siblings are joined with ';' and deeper levels recurse inside brackets. A root with no
    // children gives an empty string, which is what the empty-file row expects.
    return parts.join(QLatin1Char(';'));
}

// One table row: when Tree is non-null the text must parse to exactly that dump; when it is null,
// parsing must throw and ErrorLine is checked.
struct ParseCase {
    const char* Name;
    const char* Text;
    const char* Tree; // the tree, when the text is a layout
    int ErrorLine;    // else the line the error names
};

// Error lines are 1-based. In the indentation row, "  C: 2" at two spaces sits between the open
// levels at zero and four spaces, so the third line is named. In the last row, three spaces under
// a two-space entry is deeper, so it parses as a child.
const ParseCase ParseCases[] = {
    {"value and children", "DefaultFont: Helvetica\n  Size: 9\n  Color: claRed\n",
     "DefaultFont=Helvetica[Size=9;Color=claRed]", 0},
    {"repeated names keep file order",
     "Items:\n  Text:\n    Expression: a\n  Image:\n  Text:\n    Expression: b\n",
     "Items=[Text=[Expression=a];Image=;Text=[Expression=b]]", 0},
    {"back out of several levels", "A:\n  B:\n    C:\n      D: 1\nE: 2\n", "A=[B=[C=[D=1]]];E=2",
     0},
    {"blank, comment and CRLF lines skipped", "# head\r\n\r\nA: 1\r\n   \r\n  # note\r\n  B: 2\r\n",
     "A=1[B=2]", 0},
    {"byte order mark", "\xEF\xBB\xBFTitle: x\n", "Title=x", 0},
    {"only the first byte order mark is dropped",
     "\xEF\xBB\xBF\xEF\xBB\xBF"
     "A: x\n",
     "\xEF\xBB\xBF"
     "A=x",
     0},
    {"outer quotes removed, inner kept, colon in value",
     "A: \"quoted: yes\"\nB: 'single'\nC: it's \"x\"\nD: \"\n",
     "A=quoted: yes;B=single;C=it's \"x\";D=\"", 0},
    {"UTF-8 text", "Expression: Dončić – Łukasz\n", "Expression=Dončić – Łukasz", 0},
    {"empty file", "", "", 0},
    {"tab in the indentation", "A:\n\tB: 1\n", nullptr, 2},
    {"line without colon", "A: 1\nB\n", nullptr, 2},
    {"line without name", "A: 1\n  : 2\n", nullptr, 2},
    {"indentation between two open levels", "A:\n    B: 1\n  C: 2\n", nullptr, 3},
    {"top-level lines out of line", " A: 1\nB: 2\n", nullptr, 2},
    {"deeper line is a child, not an error", "A:\n  B: 1\n   C: 2\n", "A=[B=1[C=2]]", 0},
};

class LayoutParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(LayoutParse, GivesTheTreeOrNamesTheLine) {
    const ParseCase& c = GetParam();
    if (c.Tree) {
        // ConvertInitialBom keeps a leading byte order mark as a U+FEFF character instead of
        // skipping it, so the double-mark row expects that character in front of "A=x".
        EXPECT_EQ(Dump(ParseLayout(QByteArray(c.Text), QStringLiteral("g.layout"))),
                  QStringDecoder(QStringDecoder::Utf8,
                                 QStringDecoder::Flag::ConvertInitialBom)(QByteArrayView(c.Tree)));
        return;
    }
    try {
        // A different file name is used here so that the message must quote exactly the path it
        // was given.
        ParseLayout(QByteArray(c.Text), QStringLiteral("/x/g.layout"));
        FAIL() << "no error";
    } catch (const ELayoutFileError& e) {
        EXPECT_TRUE(e.Message().startsWith(
            QStringLiteral("Layout file \"/x/g.layout\", line %1: ").arg(c.ErrorLine)))
            << e.Message().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, LayoutParse, ::testing::ValuesIn(ParseCases),
                         [](const auto& param) {
                             // Test names may hold only letters, digits and underscores, so every
                             // other character in Name, such as spaces and commas, becomes '_'.
                             std::string n = param.param.Name;
                             for (char& ch : n)
                                 if (!isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return n;
                         });

TEST(LayoutTree, FindIgnoresCaseAndGivesTheFirstOfRepeatedNames) {
    // "Items" finds "items" and "Text" finds "TEXT" with value 1, not the later "text" with 2. A
    // name that is absent gives nullptr.
    const TLayoutNode root = ParseLayout("items:\n  TEXT: 1\n  text: 2\n", QStringLiteral("g"));
    const TLayoutNode* items = root.Find(QStringLiteral("Items"));
    ASSERT_NE(items, nullptr);
    ASSERT_NE(items->Find(QStringLiteral("Text")), nullptr);
    EXPECT_EQ(items->Find(QStringLiteral("Text"))->Value, "1");
    EXPECT_EQ(items->Find(QStringLiteral("Image")), nullptr);
}

TEST(LayoutTree, NestingIsCappedAndTheCapItselfIsAccepted) {
    // Line i is indented by i spaces, so each "N:" nests under the one before it; for example, 3
    // gives "N:", " N:", "  N:".
    const auto nested = [](int levels) {
        QByteArray text;
        for (int i = 0; i < levels; ++i)
            text += QByteArray(i, ' ') + "N:\n";
        return text;
    };
    // Exactly MaxLayoutDepth levels are accepted, and one level more must throw.
    EXPECT_NO_THROW(ParseLayout(nested(MaxLayoutDepth), QStringLiteral("g")));
    EXPECT_THROW(ParseLayout(nested(MaxLayoutDepth + 1), QStringLiteral("g")), ELayoutFileError);
}

TEST(LayoutTree, AMissingFileRaisesNamingIt) {
    try {
        LoadLayoutFile(QStringLiteral("/no/such/g.layout"));
        FAIL();
    } catch (const EFOpenError& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("/no/such/g.layout")));
    }
}

TEST(LayoutTree, DateMacrosUseTheRegionalFormatAndReadBack) {
    TDateFormatGuard italian;
    // With the clock fixed at 1 March 2024 14:05:09, the expected "01/03/2024" shows day before
    // month under this guard's format.
    SetClock([] { return EncodeDateTime(2024, 3, 1, 14, 5, 9, 0); });
    // Macro names match regardless of case: %DATE%, %time% and %DateTime% all expand.
    EXPECT_EQ(ExpandLayoutMacros(QStringLiteral("%DATE% %time% %DateTime%")),
              "01/03/2024 14:05:09 01/03/2024 14:05:09");
    TDateTime back = 0;
    // Expanded text must parse back to the same instant, so the written format and the read format
    // agree.
    EXPECT_TRUE(TryStrToDateTime(ExpandLayoutMacros(QStringLiteral("%DATETIME%")), back));
    EXPECT_DOUBLE_EQ(back, EncodeDateTime(2024, 3, 1, 14, 5, 9, 0));
    // A '%' that starts no known macro is left as it is.
    EXPECT_EQ(ExpandLayoutMacros(QStringLiteral("100% sure")), "100% sure");
    SetClock({});
}

} // namespace
