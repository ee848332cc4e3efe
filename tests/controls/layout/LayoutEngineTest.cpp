// The data-entry panel's two pure decisions: the editor a field gets (the
// order of the rules shows in fields that match several), and the arrangement
// of cells and pixels from layout lines with fixed metrics.

#include "controls/QVXLayoutEngine.h"
#include "foundation/QVFields.h"
#include "foundation/QVLayouts.h"

#include <gtest/gtest.h>

#include <QObject>

#include <functional>
#include <memory>

namespace {

// Fields are made one per case, owned by a holder object.
struct TFieldCase {
    // Used both in the failure message and, with every non-alphanumeric character turned into '_',
    // as the generated test name, so each name must stay unique after that change.
    const char* Name;
    // Builds the field with the given owner as its QObject parent, so the field is destroyed with
    // the owner at the end of the test.
    std::function<TField*(QObject* owner)> Make;
    // When set, the case wraps it in a TQVLayoutInfo. The lines here start with "F", the name
    // Field gives by default.
    const char* Line; // a layout line for the field, or nullptr
    // The caller's options for this field. {} leaves reference buttons, number-box options, the
    // HTML viewer flag and the reference mark all off.
    TEditControlChoice Choice;
    TEditControlKind Expected;
};

// Creates a field of type T parented to owner and gives it a field name. The default "F" matches
// the name at the start of the case lines.
template <class T> T* Field(QObject* owner, const char* name = "F") {
    auto* f = new T(owner);
    f->SetFieldName(QString::fromLatin1(name));
    return f;
}

// A plain string field whose extended type picks a specialised editor, for example xftComboBox
// gives ekComboBox when nothing else matches first.
TQVStringField* StringOfKind(QObject* owner, TExtFieldType type) {
    auto* f = Field<TQVStringField>(owner);
    f->SetExtFieldType(type);
    return f;
}

// Setting key fields is what makes a string count as a reference. The same key fields on a Boolean
// still give a check box, because the Boolean rule is checked first.
TQVStringField* Reference(QObject* owner) {
    auto* f = Field<TQVStringField>(owner);
    f->SetKeyFields(QStringLiteral("TeamId"));
    return f;
}

// A memo field whose extended memo type selects among ekBlob, ekRichEdit and ekMemo, as the memo
// cases below show.
TQVMemoField* Memo(QObject* owner, TExtMemoFieldType type) {
    auto* f = Field<TQVMemoField>(owner);
    f->SetExtMemoFieldType(type);
    return f;
}

// Fills a TEditControlChoice in the order the cases need most often. Later arguments default to
// off, so With(true) asks only for reference buttons.
TEditControlChoice With(bool useReferenceButtons, TNumberBoxEditorOptions options = 0,
                        bool html = false, bool marked = false) {
    TEditControlChoice choice;
    choice.UseReferenceButtons = useReferenceButtons;
    choice.NumberBoxOptions = options;
    choice.HtmlViewerRegistered = html;
    choice.MarkedAsReference = marked;
    return choice;
}

// Listed so that each pair of neighbouring cases pins the order of two rules. For example, a
// lookup Boolean gets ekLookupComboBox, not a check box. A reference gets ekReferenceButtons only
// when its line has width 0 and reference buttons are on; with width 10 or no line it gets
// ekButtonEdit. A combo-box string marked as reference by the choice also becomes ekButtonEdit.
const TFieldCase FieldCases[] = {
    {"lookup before Boolean",
     [](QObject* o) {
         // Field kind fkLookup wins over the field's Boolean type.
         auto* f = Field<TQVBooleanField>(o);
         f->SetFieldKind(fkLookup);
         return f;
     },
     nullptr,
     {},
     ekLookupComboBox},
    {"Boolean before reference",
     [](QObject* o) {
         // A Boolean with key fields is still a check box: the Boolean rule comes before the
         // reference rule.
         auto* f = Field<TQVBooleanField>(o);
         f->SetKeyFields(QStringLiteral("TeamId"));
         return f;
     },
     nullptr,
     {},
     ekCheckBox},
    {"reference without a line", [](QObject* o) { return Reference(o); }, nullptr, With(true),
     ekButtonEdit},
    {"reference at width 0 with reference buttons", [](QObject* o) { return Reference(o); },
     "F|0|0|0|-1", With(true), ekReferenceButtons},
    {"reference at width 0 without reference buttons", [](QObject* o) { return Reference(o); },
     "F|0|0|0|-1", With(false), ekButtonEdit},
    {"reference at width 10 with reference buttons", [](QObject* o) { return Reference(o); },
     "F|10|0|0|-1", With(true), ekButtonEdit},
    {"marked as reference by the event", [](QObject* o) { return StringOfKind(o, xftComboBox); },
     nullptr, With(false, 0, false, true), ekButtonEdit},
    {"combo box", [](QObject* o) { return StringOfKind(o, xftComboBox); }, nullptr, {}, ekComboBox},
    {"radio group",
     [](QObject* o) { return StringOfKind(o, xftRadioGroup); },
     nullptr,
     {},
     ekRadioGroup},
    {"colour box",
     [](QObject* o) { return StringOfKind(o, xftColorBox); },
     nullptr,
     {},
     ekComboBox},
    {"image link",
     [](QObject* o) { return StringOfKind(o, xftImageLink); },
     nullptr,
     {},
     ekImageLink},
    {"colour integer before the number box",
     [](QObject* o) {
         // A colour integer gets ekButtonEdit even when nbInteger would give it a number box. The
         // number-box cases that follow require the option matching the type: small integers
         // accept nbSmallInt or nbInteger, integers need nbInteger, currency and BCD need
         // nbCurrency, and floats need nbFloat. The 64-bit integer stays ekCurrencyEdit even with
         // nbInteger.
         auto* f = Field<TQVIntegerField>(o);
         f->SetForColor(true);
         return f;
     },
     nullptr, With(false, nbInteger), ekButtonEdit},
    {"multi-value reference",
     [](QObject* o) {
         // A multi-value string with key fields gets ekMultiValue rather than a reference editor.
         auto* f = StringOfKind(o, xftMultiValue);
         f->SetKeyFields(QStringLiteral("PlayerId"));
         return f;
     },
     nullptr,
     {},
     ekMultiValue},
    {"small integer with nbSmallInt", [](QObject* o) { return Field<TQVSmallintField>(o); },
     nullptr, With(false, nbSmallInt), ekNumberBox},
    {"small integer with nbInteger", [](QObject* o) { return Field<TQVSmallintField>(o); }, nullptr,
     With(false, nbInteger), ekNumberBox},
    {"integer with nbSmallInt only", [](QObject* o) { return Field<TQVIntegerField>(o); }, nullptr,
     With(false, nbSmallInt), ekCurrencyEdit},
    {"integer without options",
     [](QObject* o) { return Field<TQVIntegerField>(o); },
     nullptr,
     {},
     ekCurrencyEdit},
    {"64-bit integer with nbInteger", [](QObject* o) { return Field<TQVLargeIntField>(o); },
     nullptr, With(false, nbInteger), ekCurrencyEdit},
    {"currency with nbCurrency", [](QObject* o) { return Field<TQVCurrencyField>(o); }, nullptr,
     With(false, nbCurrency), ekNumberBox},
    {"BCD with nbCurrency", [](QObject* o) { return Field<TQVBCDField>(o); }, nullptr,
     With(false, nbCurrency), ekNumberBox},
    {"BCD with nbFloat", [](QObject* o) { return Field<TQVBCDField>(o); }, nullptr,
     With(false, nbFloat), ekCurrencyEdit},
    {"float with nbFloat", [](QObject* o) { return Field<TQVFloatField>(o); }, nullptr,
     With(false, nbFloat), ekNumberBox},
    {"float with nbCurrency", [](QObject* o) { return Field<TQVFloatField>(o); }, nullptr,
     With(false, nbCurrency), ekCurrencyEdit},
    {"date", [](QObject* o) { return Field<TQVDateTimeField>(o); }, nullptr, {}, ekButtonEdit},
    {"time", [](QObject* o) { return Field<TQVTimeField>(o); }, nullptr, {}, ekButtonEdit},
    {"file name",
     [](QObject* o) { return StringOfKind(o, xftFileName); },
     nullptr,
     {},
     ekButtonEdit},
    {"folder", [](QObject* o) { return StringOfKind(o, xftDirectory); }, nullptr, {}, ekButtonEdit},
    {"HTML memo with a viewer", [](QObject* o) { return Memo(o, mftHTML); }, nullptr,
     With(false, 0, true), ekBlob},
    {"HTML memo without a viewer",
     [](QObject* o) { return Memo(o, mftHTML); },
     nullptr,
     {},
     ekMemo},
    {"rich-text memo", [](QObject* o) { return Memo(o, mftRichText); }, nullptr, {}, ekRichEdit},
    {"plain memo", [](QObject* o) { return Memo(o, mftText); }, nullptr, {}, ekMemo},
    {"the platform's memo", [](QObject* o) { return Field<TMemoField>(o); }, nullptr, {}, ekMemo},
    {"the platform's wide memo is a blob",
     [](QObject* o) { return Field<TWideMemoField>(o); },
     nullptr,
     {},
     ekBlob},
    {"the library's wide memo",
     [](QObject* o) { return Field<TQVWideMemoField>(o); },
     nullptr,
     {},
     ekMemo},
    {"string two lines high",
     [](QObject* o) { return Field<TQVStringField>(o); },
     "F|30|0|0|2",
     {},
     ekMemo},
    {"string one line high",
     [](QObject* o) { return Field<TQVStringField>(o); },
     "F|30|0|0|1",
     {},
     ekEdit},
    {"graphic", [](QObject* o) { return Field<TQVGraphicField>(o); }, nullptr, {}, ekImage},
    {"other blob", [](QObject* o) { return Field<TQVBlobField>(o); }, nullptr, {}, ekBlob},
    {"plain string", [](QObject* o) { return Field<TQVStringField>(o); }, nullptr, {}, ekEdit},
};

class EditControlClass : public ::testing::TestWithParam<TFieldCase> {};

// Each case builds its field and optional line afresh. The owner lives on the stack, so it frees
// the field when the test body ends.
TEST_P(EditControlClass, FirstMatchingRuleWins) {
    const TFieldCase& c = GetParam();
    QObject owner;
    TField* field = c.Make(&owner);
    std::unique_ptr<TQVLayoutInfo> line;
    // Without a line the engine receives nullptr. The reference and string-height rules then fall
    // back to their no-line results (ekButtonEdit and ekEdit).
    if (c.Line)
        line = std::make_unique<TQVLayoutInfo>(1, QString::fromLatin1(c.Line));
    EXPECT_EQ(GetEditControlClass(field, line.get(), c.Choice), c.Expected) << c.Name;
}

INSTANTIATE_TEST_SUITE_P(Rules, EditControlClass, ::testing::ValuesIn(FieldCases),
                         [](const ::testing::TestParamInfo<TFieldCase>& param) {
                             std::string name = param.param.Name;
                             // Test names may hold only letters, digits and underscores, so
                             // "64-bit integer with nbInteger" becomes
                             // "64_bit_integer_with_nbInteger". The cast to unsigned char keeps
                             // isalnum defined for bytes above 127.
                             for (char& ch : name)
                                 if (!isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return name;
                         });

TEST(EditControlClass, NoFieldGetsNoEditor) {
    // A null field with no line and default options yields ekNone rather than any editor.
    EXPECT_EQ(GetEditControlClass(nullptr, nullptr, {}), ekNone);
}

// ---------------------------------------------------------------------------
// Arrangement with fixed metrics: CharW 8, LineH 21, Margin 8, InnerMargin 4,
// one pixel between rows.

struct TLines {
    // Held through unique_ptr so each TQVLayoutInfo keeps its address while the vector grows,
    // since Items stores raw pointers to them.
    std::vector<std::unique_ptr<TQVLayoutInfo>> Lines;
    // Passed to ArrangeEditCells in this order. The engine reads "previous editor" and group
    // membership from that order.
    std::vector<TArrangeInput> Items;

    // Appends a line numbered from 1 and an input pointing at it. The returned reference points
    // into Items and is valid only until the next Add, AddAuto or AddGroup, which is why callers
    // set extra fields in the same statement.
    TArrangeInput& Add(const char* line, TEditControlKind kind = ekEdit, int defaultWidth = 30,
                       int defaultHeight = 1) {
        Lines.push_back(
            std::make_unique<TQVLayoutInfo>(int(Lines.size()) + 1, QString::fromUtf8(line)));
        TArrangeInput in;
        in.Kind = kind;
        in.Line = Lines.back().get();
        in.DefaultWidth = defaultWidth;
        in.DefaultHeight = defaultHeight;
        Items.push_back(in);
        return Items.back();
    }
    // An input with no layout line. Its place comes from the automatic layouts (horizontal,
    // vertical, single column) tested below.
    TArrangeInput& AddAuto(int width, int height = 1, TEditControlKind kind = ekEdit) {
        TArrangeInput in;
        in.Kind = kind;
        in.DefaultWidth = width;
        in.DefaultHeight = height;
        Items.push_back(in);
        return Items.back();
    }
    // Marks a group box. Editors after it, up to the next group, are placed inside it, as the
    // group test shows.
    TArrangeInput& AddGroup(int captionHeight) {
        TArrangeInput in;
        in.IsGroup = true;
        in.GroupCaptionHeight = captionHeight;
        Items.push_back(in);
        return Items.back();
    }
};

// Sets a 400 by 200 panel and meCustomLayout by default, so the lines' own coordinates decide
// placement.
TArrangeMetrics Fixed(TQVXMultiEditLayout layout = meCustomLayout) {
    TArrangeMetrics m;
    m.CharW = 8;
    m.LineH = 21;
    m.PanelWidth = 400;
    m.PanelHeight = 200;
    m.Layout = layout;
    return m;
}

TEST(ArrangeEditCells, GamePageLinesStackOneRowEachFromColumn15) {
    TLines game;
    // Caption width 15 puts the editor at column 15 beside a left-middle caption. Row "+0" after a
    // one-row editor gives the next row, so the six lines fall on rows 0 to 5.
    game.Add("Season|-1|+0|15|-1|\"EditCaption\"|LeftMiddle|15", ekEdit, 30);
    game.Add("Competition|-1|+0|15|-1|\"EditCaption\"|LeftMiddle|15", ekEdit, 40);
    game.Add("Place|42|+0|15|-1|\"EditCaption\"|LeftMiddle|15", ekEdit, 50);
    game.Add("Date_Time|-1|+0|15|-1|\"EditCaption\"|LeftMiddle|15", ekButtonEdit, 16);
    game.Add("Description|42|+0|15|-1|\"EditCaption\"|LeftMiddle|15", ekEdit, 100);
    game.Add("Id|-1|+0|15|-1|\"EditCaption\"|LeftMiddle|15", ekEdit, 255);
    const TArrangeResult r = ArrangeEditCells(game.Items, Fixed());

    struct {
        int Row, Width;
    } const expected[] = {{0, 32}, {1, 42}, {2, 42}, {3, 21}, {4, 42}, {5, 80}};
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        const TArrangeOutput& out = r.Items[i];
        EXPECT_EQ(out.Col, 15);
        EXPECT_EQ(out.Row, expected[i].Row);
        // default widths get the offset and the cap (80); explicit ones stay;
        // the button edit gets 3 cells for its button
        EXPECT_EQ(out.CellWidth, expected[i].Width);
        // Pixel bounds: x is 15*8 plus 12 (margin 8 plus inner margin 4), giving 132. y is row*22
        // (21-pixel line plus one pixel) plus margin 8. Width is cells*8 minus 8, and height is
        // one line of 21.
        EXPECT_EQ(out.Bounds,
                  QRect(15 * 8 + 12, expected[i].Row * 22 + 8, expected[i].Width * 8 - 8, 21));
        EXPECT_EQ(out.LabelPosition, lpLeftMiddle);
        EXPECT_EQ(out.LabelWidth, 14 * 8); // (CaptionWidth - 1) cells
        // A caption at the side is kept 8 pixels from its editor.
        EXPECT_EQ(out.LabelSpacing, 8);
    }
    // The right edge of the widest editor, Id at 80 cells (132 + 632 = 764), plus the 8-pixel
    // margin.
    EXPECT_EQ(r.EditAreaWidth, 15 * 8 + 12 + 80 * 8 - 8 + 8);
    // The bottom of row 5 (5*22 + 8 + 21) plus the margin.
    EXPECT_EQ(r.EditAreaHeight, 5 * 22 + 8 + 21 + 8);
}

TEST(ArrangeEditCells, PlayerPageRowsAndColumnsCountFromThePreviousEditor) {
    TLines player;
    player.Add("Number|4|+1|0|-1|\"EditCaption\"|TopLeft|20", ekCurrencyEdit, 10);
    player.Add("PlayerName|24|-1|+1|-1|\"EditCaption\"|TopLeft|20");
    player.Add("PlayerSurname|24|-1|+1|-1|\"EditCaption\"|TopLeft|20");
    player.Add("Position|-1|+1|0|-1|\"EditCaption\"|TopLeft|20", ekEdit, 20);
    player.Add("Height|-1|-1|+1|-1|\"EditCaption\"|TopLeft|20", ekCurrencyEdit, 10);
    // Worked placement: Number at row "+1" lands on row 1. PlayerName's column "+1" is 0 + 4 + 1 =
    // 5, and row "-1" keeps row 1. PlayerSurname is at 5 + 24 + 1 = 30. Position's row "+1" skips
    // the caption row to reach row 3 with width 20 + 2. Height is at 0 + 22 + 1 = 23 with width 10
    // + 2.
    const TArrangeResult r = ArrangeEditCells(player.Items, Fixed());
    const int cells[][4] = {// col, row, width, height
                            {0, 1, 4, 1},
                            {5, 1, 24, 1},
                            {30, 1, 24, 1},
                            {0, 3, 22, 1},
                            {23, 3, 12, 1}};
    for (size_t i = 0; i < std::size(cells); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(r.Items[i].Col, cells[i][0]);
        EXPECT_EQ(r.Items[i].Row, cells[i][1]);
        EXPECT_EQ(r.Items[i].CellWidth, cells[i][2]);
        EXPECT_EQ(r.Items[i].CellHeight, cells[i][3]);
        // a caption above: one pixel apart, the line's alignment
        EXPECT_EQ(r.Items[i].LabelPosition, lpTopLeft);
        EXPECT_EQ(r.Items[i].LabelSpacing, 1);
        // -1 here means the label keeps its own width, as the side-caption test states for a line
        // without a caption width.
        EXPECT_EQ(r.Items[i].LabelWidth, -1);
        EXPECT_EQ(r.Items[i].LabelAlignment, taRightJustify);
    }
}

// At a large font "Number" is wider than its four-cell field: the captions
// beside it move right rather than overlap it; rows below keep their columns.
TEST(ArrangeEditCells, ACaptionAboveWiderThanItsEditorPushesTheNextEditorRight) {
    TLines player;
    player.Add("Number|4|+1|0|-1|\"EditCaption\"|TopLeft|20").LabelPixelWidth = 50;
    player.Add("PlayerName|24|-1|+1|-1|\"EditCaption\"|TopLeft|20").LabelPixelWidth = 70;
    player.Add("PlayerSurname|24|-1|+1|-1|\"EditCaption\"|TopLeft|20").LabelPixelWidth = 300;
    player.Add("Nickname|10|-1|+1|-1|\"EditCaption\"|TopLeft|20");
    player.Add("Position|-1|+1|0|-1|\"EditCaption\"|TopLeft|20", ekEdit, 20);
    player.Add("Height|10|-1|+1|-1|\"EditCaption\"|LeftMiddle|5").LabelPixelWidth = 200;
    player.Add("Weight|10|-1|+1|-1|\"EditCaption\"|TopLeft|20");
    // Caption cells are the pixel width divided by 8 and rounded up: 50 gives 7, so PlayerName
    // starts at 0 + 7 + 1. 70 gives 9, which is below 24, so PlayerSurname starts at 8 + 24 + 1.
    // 300 gives 38, so Nickname starts at 33 + 38 + 1 = 72. Height's 200-pixel side caption does
    // not move Weight, which starts at 23 + 10 + 1 = 34.
    const TArrangeResult r = ArrangeEditCells(player.Items, Fixed());
    // Col, row, width. The editors keep their widths; PlayerName starts after
    // the 7 cells of "Number", PlayerSurname as its line says (its caption is
    // narrower than it), Nickname after the 38 cells of a long caption; the
    // row below starts where its line says, and a caption at the side has
    // room of its own.
    const int cells[][3] = {{0, 1, 4},  {8, 1, 24},  {33, 1, 24}, {72, 1, 10},
                            {0, 3, 22}, {23, 3, 10}, {34, 3, 10}};
    for (size_t i = 0; i < std::size(cells); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(r.Items[i].Col, cells[i][0]);
        EXPECT_EQ(r.Items[i].Row, cells[i][1]);
        EXPECT_EQ(r.Items[i].CellWidth, cells[i][2]);
    }
}

TEST(ArrangeEditCells, WidthRulesByKind) {
    TLines lines;
    lines.Add("Born|0|0|0|-1", ekButtonEdit, 10);        // explicit 0: collapsed to its button
    lines.Add("Team|0|+0|0|-1", ekReferenceButtons, 40); // always 6 cells
    lines.Add("Sex|0|+0|0|-1", ekComboBox, 1);           // explicit 0 becomes 3, not collapsed
    lines.Add("Born2|5|+0|0|-1", ekButtonEdit, 10);      // explicit width: no room added
    lines.Add("Hidden|0|+0|0|-1", ekEdit, 10);           // explicit 0 stays 0
    lines.Add("Big|-1|+0|0|-1", ekEdit, 200);            // default capped
    const TArrangeResult r = ArrangeEditCells(lines.Items, Fixed());
    EXPECT_EQ(r.Items[0].CellWidth, 3);
    EXPECT_TRUE(r.Items[0].Collapsed);
    EXPECT_EQ(r.Items[1].CellWidth, 6);
    EXPECT_EQ(r.Items[2].CellWidth, 3);
    EXPECT_FALSE(r.Items[2].Collapsed);
    EXPECT_EQ(r.Items[3].CellWidth, 5);
    EXPECT_FALSE(r.Items[3].Collapsed);
    EXPECT_EQ(r.Items[4].CellWidth, 0);
    // Zero cells still subtract the 8-pixel gap, so the hidden editor's rectangle has width -8.
    EXPECT_EQ(r.Items[4].Bounds.width(), -8);
    EXPECT_EQ(r.Items[5].CellWidth, 80);
}

TEST(ArrangeEditCells, EmptyCoordinatesAreAbsoluteZeroAndHiddenEditorsAreSkipped) {
    TLines lines;
    lines.Add("A|10|3|7|-1");
    // This editor is left out of the "previous editor" chain, so C counts from A.
    lines.Add("B|10|+0|+1|-1").Visible = false;
    lines.Add("C|10|+0|+1|-1");
    // Both coordinates are empty, and empty is read as absolute 0 rather than as an offset from C.
    lines.Add("D|10||");
    const TArrangeResult r = ArrangeEditCells(lines.Items, Fixed());
    EXPECT_EQ(r.Items[0].Col, 7);
    EXPECT_EQ(r.Items[0].Row, 3);
    EXPECT_FALSE(r.Items[1].Visible);
    // the hidden editor does not count as the previous one
    EXPECT_EQ(r.Items[2].Col, 7 + 10 + 1);
    // A's row 3 plus its height 1 plus the offset 0.
    EXPECT_EQ(r.Items[2].Row, 4);
    EXPECT_EQ(r.Items[3].Col, 0);
    EXPECT_EQ(r.Items[3].Row, 0);
}

TEST(ArrangeEditCells, SideCaptionWidthZeroGivesAZeroWideLabel) {
    TLines lines;
    // An explicit caption width of 0 gives a zero-wide label, while an omitted one gives -1 and
    // left alignment.
    lines.Add("A|10|0|0|-1|\"EditCaption\"|LeftMiddle|0");
    lines.Add("B|10|+0|0|-1|\"EditCaption\"|LeftMiddle");
    const TArrangeResult r = ArrangeEditCells(lines.Items, Fixed());
    EXPECT_EQ(r.Items[0].LabelWidth, 0);
    // no caption width: the label keeps its own width and a left alignment
    EXPECT_EQ(r.Items[1].LabelWidth, -1);
    EXPECT_EQ(r.Items[1].LabelAlignment, taLeftJustify);
}

TEST(ArrangeEditCells, CheckBoxesSizeThemselvesAndTakeTheLineAlignment) {
    TLines lines;
    // A check box with its caption from the line but no bound label. The engine sizes it from
    // CheckBoxPixelWidth rather than from a default width.
    TArrangeInput& check = lines.Add("Flag|-1|0|0|-1|\"EditCaption\"|LeftMiddle|10", ekCheckBox);
    check.CheckBoxPixelWidth = 100;
    check.HasBoundLabel = false;
    const TArrangeResult r = ArrangeEditCells(lines.Items, Fixed());
    EXPECT_TRUE(r.Items[0].AutoSize);
    EXPECT_EQ(r.Items[0].CellWidth, 13); // (100 + 2) / 8 rounded up
    EXPECT_FALSE(r.Items[0].CaptionShown);
    EXPECT_TRUE(r.Items[0].CheckBoxAlignmentFromLine);
}

TEST(ArrangeEditCells, HorizontalLayoutWrapsAtTheEdgeAndBeforeTallOrReferenceFields) {
    TLines lines;
    lines.AddAuto(10).WrapsAlone = true; // the first editor never wraps
    lines.AddAuto(20);
    // Widths are default + 2: 12, 22 and 17. The third editor would start at 13 + 22 + 1 = 36, and
    // the comment's sum gives 456 pixels, beyond the 400-pixel panel.
    lines.AddAuto(15); // (36 + 17 + 4) * 8 > 400: next row
    // Flagged to wrap by itself: it starts row 5 even though 0 + 17 + 1 + 7 cells would fit after
    // the third editor. The next editor then stays beside it at 0 + 7 + 1 = 8.
    lines.AddAuto(5, 3).WrapsAlone = true;
    lines.AddAuto(5);
    TArrangeMetrics m = Fixed(meHorizontal);
    const TArrangeResult r = ArrangeEditCells(lines.Items, m);
    // widths: default + 2; captions above, so rows start at 1 and skip one more
    EXPECT_EQ(std::make_pair(r.Items[0].Col, r.Items[0].Row), std::make_pair(0, 1));
    EXPECT_EQ(std::make_pair(r.Items[1].Col, r.Items[1].Row), std::make_pair(13, 1));
    EXPECT_EQ(std::make_pair(r.Items[2].Col, r.Items[2].Row), std::make_pair(0, 3));
    EXPECT_EQ(std::make_pair(r.Items[3].Col, r.Items[3].Row), std::make_pair(0, 5));
    EXPECT_EQ(std::make_pair(r.Items[4].Col, r.Items[4].Row), std::make_pair(8, 5));
    EXPECT_EQ(r.Items[0].LabelPosition, lpTopLeft);
    EXPECT_TRUE(r.Items[0].LabelParentColor);
}

TEST(ArrangeEditCells, VerticalLayoutStartsANewColumnAtTheBottom) {
    TLines lines;
    for (int i = 0; i < 5; ++i)
        lines.AddAuto(10);
    TArrangeMetrics m = Fixed(meVertical);
    // At rows 1, 3 and 5 the sum is at most 8*21 = 168, within 190. Row 7 would give 210, so the
    // fourth editor starts a new column at 0 + 12 + 1 = 13, back on row 1.
    m.PanelHeight = 190; // (row + 1 + 1 + 1) * 21 > 190 from row 7 on
    const TArrangeResult r = ArrangeEditCells(lines.Items, m);
    EXPECT_EQ(std::make_pair(r.Items[0].Col, r.Items[0].Row), std::make_pair(0, 1));
    EXPECT_EQ(std::make_pair(r.Items[1].Col, r.Items[1].Row), std::make_pair(0, 3));
    EXPECT_EQ(std::make_pair(r.Items[2].Col, r.Items[2].Row), std::make_pair(0, 5));
    EXPECT_EQ(std::make_pair(r.Items[3].Col, r.Items[3].Row), std::make_pair(13, 1));
}

TEST(ArrangeEditCells, AutomaticWidthGrowsToTheCaption) {
    TLines lines;
    // The default 3 would give 5 cells, but a 100-pixel caption needs 100/8 rounded up, which is
    // 13 cells, and the width grows to that.
    lines.AddAuto(3).LabelPixelWidth = 100;
    const TArrangeResult r = ArrangeEditCells(lines.Items, Fixed(meSingleColumn));
    EXPECT_EQ(r.Items[0].CellWidth, 13);
}

TEST(ArrangeEditCells, GroupBoxesHoldTheirEditorsAndStackDownwards) {
    TLines lines;
    lines.AddGroup(16);
    lines.Add("A|10|0|0|-1");
    lines.Add("B|10|+0|0|-1");
    lines.AddGroup(16);
    lines.Add("C|10|0|0|-1").Visible = false;
    lines.AddGroup(16);
    lines.Add("D|10|0|0|-1");
    const TArrangeResult r = ArrangeEditCells(lines.Items, Fixed());
    // inside a group, positions count from its corner below the caption
    EXPECT_EQ(r.Items[1].Bounds.topLeft(), QPoint(12, 8 + 16));
    EXPECT_EQ(r.Items[2].Bounds.top(), 22 + 8 + 16);
    // B's bottom inside the group (22 + 8 + 16 + 21) plus 16 more.
    const int firstHeight = 22 + 8 + 16 + 21 + 16;
    EXPECT_TRUE(r.Items[0].Visible);
    // The first group starts one pixel down and spans the full 400-pixel panel width.
    EXPECT_EQ(r.Items[0].Bounds, QRect(0, 1, 400, firstHeight));
    // a group without visible editors stays hidden and takes no room
    EXPECT_FALSE(r.Items[3].Visible);
    EXPECT_TRUE(r.Items[5].Visible);
    // The hidden middle group takes no height, so the third group follows straight after the
    // first.
    EXPECT_EQ(r.Items[5].Bounds.top(), 1 + firstHeight);
    EXPECT_EQ(r.Items[6].Bounds.top(), 8 + 16);
    // The first group's height plus the third group's inner bottom (8 + 16 + 21) and the 8-pixel
    // margin.
    EXPECT_EQ(r.EditAreaHeight, firstHeight + 8 + 16 + 21 + 8);
}

TEST(ArrangeEditCells, NoEditorsGiveJustTheMargin) {
    // With no inputs the result has no items, and both sizes are the bare 8-pixel margin.
    const TArrangeResult r = ArrangeEditCells({}, Fixed());
    EXPECT_TRUE(r.Items.empty());
    EXPECT_EQ(r.EditAreaWidth, 8);
    EXPECT_EQ(r.EditAreaHeight, 8);
}

} // namespace
