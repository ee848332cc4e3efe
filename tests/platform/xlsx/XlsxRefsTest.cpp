/*
 * Checks that formula rewriting finds cell, row and column references and nothing else, and that
 * cell references parse only inside the grid. Shift moves every row below 5 down by 10 on sheet
 * Box or on the formula's own sheet.
 */
#include "platform/xlsx/XlsxRefs.h"

#include <gtest/gtest.h>

#include <ostream>

// Lets gtest print QString values in failure messages.
static void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace {

// Moves every row below 5 of sheet "Box" (or of the formula's own sheet) down by 10.
QString Shift(const QString& formula) {
    return MapFormulaRefs(formula, [](TFormulaRef& ref) {
        // Sheet holds the name with doubled quotes undone, so 'My ''Box''' is compared as My
        // 'Box'.
        if (!ref.Sheet.isEmpty() && ref.Sheet != "Box" && ref.Sheet != "My 'Box'")
            return;
        // Whole-column ranges carry no rows; otherwise each end moves only if it lies below row 5,
        // so A3:A7 becomes A3:A17.
        for (TCellRef* p : {&ref.First, &ref.Last})
            if (ref.Kind != TFormulaRef::Columns && p->Row > 5)
                p->Row += 10;
    });
}

TEST(XlsxRefs, FormulaReferencesAreFoundAndOnlyThey) {
    const struct {
        const char* Formula;
        const char* Shifted;
    } cases[] = {
        {"A1+B7", "A1+B17"},
        {"SUM($A$6:C$9)", "SUM($A$16:C$19)"},
        {"SUM(A3:A7)*2", "SUM(A3:A17)*2"},
        {"\"B7\"&B7", "\"B7\"&B17"}, // not inside a text
        {"\"say \"\"B7\"\"\"&B7", "\"say \"\"B7\"\"\"&B17"},
        {"Box!C8+Other!C8", "Box!C18+Other!C8"},
        {"'My ''Box'''!C8", "'My ''Box'''!C18"},
        {"LOG10(A9)+ATAN2(1,2)", "LOG10(A19)+ATAN2(1,2)"}, // functions are not cells
        {"1.5E7+E7", "1.5E7+E17"},                         // nor exponents
        {"ROWS($6:$8)+ROWS(Box!2:9)", "ROWS($16:$18)+ROWS(Box!2:19)"},
        {"SUM(A:C)", "SUM(A:C)"},
        {"#REF!+A6", "#REF!+A16"},
        {"Table1[Col6]+A6", "Table1[Col6]+A16"},
        {"Band_A6+A6", "Band_A6+A16"}, // a name
        {"XFE7+A6", "XFE7+A16"},       // beyond the last column
        {"a6+1", "A16+1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Shift(c.Formula), c.Shifted) << c.Formula;
}

TEST(XlsxRefs, CellReferencesParseWithinTheGrid) {
    TCellRef r;
    ASSERT_TRUE(ParseCellRef(u"$XFD$1048576", r));
    EXPECT_EQ(r.Col, 16384);
    EXPECT_EQ(r.Row, 1048576);
    EXPECT_TRUE(r.ColAbs && r.RowAbs);
    EXPECT_EQ(CellRefText(r), "$XFD$1048576");
    for (const char* bad : {"XFE1", "A0", "A1048577", "1A", "A", "AAAA1", "A1B", ""})
        EXPECT_FALSE(ParseCellRef(QString::fromLatin1(bad), r)) << bad;
    // Columns count from A as 1: Z is 26, AA is 27 and AB is 28.
    EXPECT_EQ(ColumnLetters(28), "AB");
    EXPECT_EQ(ColumnNumber(u"AB"), 28);
}

} // namespace
