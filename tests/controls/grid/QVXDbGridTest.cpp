// The library grid: widths, row heights, layouts, sorting, incremental search,
// cell colours and check boxes, and the faults it must not have (file names
// opened only inside the data file's folder, painting that never throws,
// passwords neither shown nor searched).

#include "GridTestSupport.h"

#include "controls/QVXLayoutControls.h"
#include "controls/QVXTypes.h"
#include "foundation/QVWin32.h"
#include "platform/os/ShellOpen.h"
#include "platform/rtl/Guards.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Layout.h"
#include "platform/ui/Styles.h"

#include "support/StyleGuard.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QTemporaryDir>

#include <exception>
#include <memory>

namespace {

class QVXDbGridTest : public ::testing::Test {
protected:
    // Roster is declared before Grid, so the table and data source exist before the grid binds to
    // them.
    QVXDbGridTest() {
        Grid = std::make_unique<TQVXDbGrid>();
        Grid->resize(1100, 260); // every column in view, in the UI font
        Grid->SetDataSource(&Roster.Source);
    }
    // The grid is destroyed in the body, before any member's destructor runs, so it goes while the
    // roster's data source and table still exist.
    ~QVXDbGridTest() override { Grid.reset(); }

    // Shows the grid and grabs only the viewport, so pixel coordinates match CellRect's viewport
    // coordinates.
    QImage Shot() {
        Grid->show();
        return Grid->viewport()->grab().toImage();
    }
    // CellRect is in viewport coordinates; this maps its centre into the grid's own coordinates,
    // as the mouse helpers expect.
    QPoint CellCenter(int column, int row) const {
        return Grid->viewport()->mapTo(Grid.get(), Grid->CellRect(column, row).center());
    }
    int Col(const char* name) const { return Grid->ColumnIndexByFieldName(name); }

    TRosterTable Roster;
    std::unique_ptr<TQVXDbGrid> Grid;
};

// ---------------------------------------------------------------------------
// Widths and heights

struct TWidthCase {
    // One column-width case, computed at 7 pixels per character.
    const char* Name;
    TFieldType Type;
    int DisplayWidth; // 0: the field's own
    int Chars;        // the layout's width
    double Scale;
    int ExpectedChars;
    int ExpectedWidth; // with 7 pixels per character
};

class ColumnWidthTest : public ::testing::TestWithParam<TWidthCase> {};

TEST_P(ColumnWidthTest, CharactersByTypeCappedAndScaled) {
    const TWidthCase& c = GetParam();
    std::unique_ptr<TField> field(CreateDefaultField(c.Type, nullptr));
    if (c.DisplayWidth > 0)
        field->SetDisplayWidth(c.DisplayWidth);
    // The character count is passed by reference and comes back adjusted, and both the width and
    // the count are checked.
    int chars = c.Chars;
    EXPECT_EQ(DbGridDefaultColumnWidth(7, chars, field.get(), c.Scale), c.ExpectedWidth);
    EXPECT_EQ(chars, c.ExpectedChars);
}

INSTANTIATE_TEST_SUITE_P(
    Types, ColumnWidthTest,
    ::testing::Values(TWidthCase{"WideStringCappedAt40", ftString, 100, 0, 1.0, 40, 280},
                      TWidthCase{"LayoutWidthOneBecomesThree", ftString, 100, 1, 1.0, 3, 21},
                      TWidthCase{"LayoutWidthKept", ftString, 100, 12, 1.0, 12, 84},
                      TWidthCase{"IntegerByType", ftInteger, 0, 0, 1.0, 11, 77},
                      TWidthCase{"DateByType", ftDate, 0, 0, 1.0, 10, 70},
                      TWidthCase{"NegativeMeansDefault", ftSmallint, 0, -1, 1.0, 6, 42},
                      TWidthCase{"ScaledAndRounded", ftString, 0, 5, 1.25, 5, 44}),
    [](const ::testing::TestParamInfo<TWidthCase>& param) { return param.param.Name; });

struct THeightCase {
    // Several lines add 1 pixel each, a single line adds 3, and RowLines adds 1 per line;
    // RowMargin counts twice. For example, 3 x (14 + 1 + 1) + 2 x 2 = 52.
    int TextHeight, LinesPerRow, RowMargin;
    bool RowLines;
    int Expected;
};

TEST(QVXDbGridRowHeightTest, LinesTimesLineHeightPlusTwoMargins) {
    // Text height 14 + 1 of grid line: "Wg" plus the line is 15.
    const THeightCase cases[] = {
        {14, 3, 2, true, 3 * 16 + 4},
        {14, 1, 2, true, 18 + 4},
        {15, 1, 0, false, 18},
        {15, 2, 5, false, 2 * 16 + 10},
    };
    for (const THeightCase& c : cases) {
        const TQVXDbGridRowHeights h =
            QVXDbGridRowHeights(c.TextHeight, 13, 1, c.RowLines, c.LinesPerRow, c.RowMargin);
        EXPECT_EQ(h.DefaultRowHeight, c.Expected) << c.TextHeight << "/" << c.LinesPerRow;
        // The title row is the title text height (13) plus 4, plus 1 when RowLines is on. Its
        // height does not depend on LinesPerRow or RowMargin.
        EXPECT_EQ(h.TitleRowHeight, 13 + 4 + (c.RowLines ? 1 : 0));
    }
}

TEST_F(QVXDbGridTest, RowHeightsFollowLinesAndMarginAndRefuseBadValues) {
    const int text = QFontMetrics(Grid->font()).height();
    // The defaults are one line, row lines on and a margin of 2: text + 1 + 3 + 2 x 2.
    EXPECT_EQ(Grid->GetDefaultRowHeight(), text + 1 + 3 + 4);
    Grid->SetLinesPerRow(3);
    Grid->SetRowMargin(1);
    EXPECT_EQ(Grid->GetDefaultRowHeight(), 3 * (text + 1 + 1) + 2);
    // A new default row height is pushed to the vertical header's section size.
    EXPECT_EQ(Grid->verticalHeader()->defaultSectionSize(), Grid->GetDefaultRowHeight());

    // LinesPerRow of zero or less and RowMargin below zero are refused with an Exception. The last
    // accepted values, 3 and 1, remain in place afterwards.
    try {
        Grid->SetLinesPerRow(0);
        ADD_FAILURE() << "LinesPerRow 0 accepted";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "TQVXDbGrid.LinesPerRow must be grather than zero!");
    }
    try {
        Grid->SetRowMargin(-1);
        ADD_FAILURE() << "RowMargin -1 accepted";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "TQVXDbGrid.RowMargin cannot be lower than zero!");
    }
    EXPECT_EQ(Grid->LinesPerRow(), 3);
    EXPECT_EQ(Grid->RowMargin(), 1);
}

// ---------------------------------------------------------------------------
// Layouts

TEST_F(QVXDbGridTest, WithoutDictionaryTheStandardLayoutComesFromTheDataSet) {
    // This assertion depends on the dictionary tests having cleared the default dictionary when
    // they finish.
    ASSERT_EQ(TQVDictionary::GetDefaultDictionary(), nullptr);
    EXPECT_EQ(Grid->CustomLayout().ItemCount(), Roster.Table.FieldCount());
    ASSERT_EQ(Grid->Columns().Count(), Roster.Table.FieldCount());
    // Columns built from the data set align by type: integer to the right, Boolean and date
    // centred, string to the left.
    EXPECT_EQ(Grid->Columns()[Col("Id")]->Alignment(), taRightJustify);
    EXPECT_EQ(Grid->Columns()[Col("Active")]->Alignment(), taCenter);
    EXPECT_EQ(Grid->Columns()[Col("Name")]->Alignment(), taLeftJustify);
    EXPECT_EQ(Grid->Columns()[Col("Born")]->Alignment(), taCenter);
}

TEST_F(QVXDbGridTest, ACustomLayoutGivesItsColumnsInOrderWidthsInCharacters) {
    int afterCreate = 0;
    Grid->AfterCreateColumnByLayout = [&](TColumn*) { ++afterCreate; };
    TStringList layout;
    // Each layout line is "Field|width in characters". A field the data set lacks is skipped.
    // Width 0 takes the field's own width, capped at 40 for Name's size of 100, and width 1
    // becomes 3.
    layout.Add("Name|0");
    layout.Add("Missing|10");
    layout.Add("Id|1");
    Grid->SetCustomLayout(layout);
    Grid->RefreshLayout();
    ASSERT_EQ(Grid->Columns().Count(), 2);
    EXPECT_EQ(Grid->Columns()[0]->FieldName(), "Name");
    EXPECT_EQ(Grid->Columns()[1]->FieldName(), "Id");
    int charWidth = 0, editHeight = 0;
    GetEditMetrics(Grid->font(), true, charWidth, editHeight);
    EXPECT_EQ(Grid->Columns()[0]->Width(), charWidth * 40);
    EXPECT_EQ(Grid->Columns()[1]->Width(), charWidth * 3);
    // AfterCreateColumnByLayout runs once per column actually created, so the missing field adds
    // no call.
    EXPECT_EQ(afterCreate, 2);
}

TEST_F(QVXDbGridTest, ColumnTitlesFollowTheFieldsColumnTitle) {
    static_cast<TQVStringField*>(Roster.Name)->SetColumnTitle("Surname");
    // A field's ColumnTitle replaces the column caption when titles are updated. Fields without
    // one keep their field name.
    Grid->UpdateColumnTitles();
    EXPECT_EQ(Grid->ColumnByFieldName("Name")->Title().Caption(), "Surname");
    EXPECT_EQ(Grid->ColumnByFieldName("Id")->Title().Caption(), "Id");
}

TEST_F(QVXDbGridTest, AnAssignedTitleClickHandlerRunsOnceWithOrWithoutTheOption) {
    int clicks = 0;
    Grid->OnTitleClick = [&](TColumn*) { ++clicks; };
    Grid->SetShowSortOrder(true);
    Grid->show();
    QHeaderView* header = Grid->horizontalHeader();
    // The point is 8 pixels into the Name title, in header viewport coordinates.
    const QPoint point(header->sectionViewportPosition(Col("Name")) + 8, header->height() / 2);
    // The same click is sent once with dgTitleClick off and once with it on. An assigned handler
    // is called both times.
    for (TDBGridOptions options :
         {Grid->Options() & ~dgTitleClick, Grid->Options() | dgTitleClick}) {
        Grid->SetOptions(options);
        SendMouse(header->viewport(), QEvent::MouseButtonPress, point);
        SendMouse(header->viewport(), QEvent::MouseButtonRelease, point, Qt::LeftButton,
                  Qt::NoButton);
    }
    EXPECT_EQ(clicks, 2);
    // The handler replaces the standard sort.
    EXPECT_EQ(Roster.Table.IndexFieldNames(), "");
}

TEST_F(QVXDbGridTest, TheDelphiLayoutKeepsTheColumnsItIsGiven) {
    // Under the Delphi layout, columns added by hand survive detaching and re-attaching the data
    // source, instead of being rebuilt from the fields.
    Grid->SetLayout(clDelphiLayout);
    Grid->Columns().Clear();
    TColumn* only = Grid->Columns().Add();
    only->SetFieldName("Name");
    Grid->SetDataSource(nullptr);
    Grid->SetDataSource(&Roster.Source);
    ASSERT_EQ(Grid->Columns().Count(), 1);
    EXPECT_EQ(Grid->Columns()[0]->FieldName(), "Name");
}

class TLayoutResolver : public TQVDictionaryResolver {
public:
    // This resolver answers only the layout calls. It records the class and code it was asked for
    // and the text it was asked to save. AdjustClassName always reports "TROSTER", so every key
    // starts with that name.
    TLayoutResolver() { InitializeResolver(); }
    ~TLayoutResolver() override { FinalizeResolver(); }
    bool Connect(const QString&, bool) override { return true; }
    bool Disconnect() override { return true; }
    void InitializeResolver() override {}
    void FinalizeResolver() override {}
    bool GetAttributeProperties(TAttributeAndFieldProperties&, const QString&, const QString&, int,
                                int, int, int) override {
        return false;
    }
    bool GetStandardLayout(const QString& className, const QString& layoutCode,
                           TStringList& layout) override {
        Asked = className + "/" + layoutCode;
        for (const QString& line : Lines)
            layout.Add(line);
        return true;
    }
    void SaveStandardLayout(const QString& className, const QString& layoutCode,
                            const TStringList& layout, QObject*) override {
        Saved = className + "/" + layoutCode + "=" + layout.CommaText();
    }
    int GetHelpContext(const QString&, const QString&) override { return 0; }
    bool AdjustClassName(QString& className) override {
        className = "TROSTER";
        return true;
    }
    void CheckPath() override {}
    QObject* GetConnectionObject() override { return nullptr; }
    void ComputeDictClasses() override {}
    void GetDictClasses(TStringList&) override {}

    // Lines is the layout this resolver returns, in order.
    QStringList Lines = {"Photo|20", "Name|15"};
    QString Asked, Saved;
};

TEST_F(QVXDbGridTest, ARegisteredDictionaryLayoutIsUsedAndSaved) {
    TLayoutResolver resolver;
    TQVDictionary dictionary;
    dictionary.SetDictionaryResolver(&resolver);
    dictionary.SetIsDefault(true);
    Grid->CustomLayout().Clear();
    Grid->Columns().Clear();
    // With a default dictionary registered, the standard layout for grids is asked under the class
    // name plus "_E". Its lines replace the data set's fields, so Photo comes first.
    Grid->CreateStandardLayout();
    Grid->RefreshLayout();
    EXPECT_EQ(resolver.Asked, "TROSTER/TROSTER_E");
    ASSERT_EQ(Grid->Columns().Count(), 2);
    EXPECT_EQ(Grid->Columns()[0]->FieldName(), "Photo");

    Grid->SetLayoutName("SHORT");
    // The layout is saved under LayoutName, as the class, a slash, the name, "=" and the layout's
    // comma text.
    Grid->SaveDictionaryLayout();
    EXPECT_EQ(resolver.Saved, "TROSTER/SHORT=Photo|20,Name|15");
    // Clearing the default keeps later tests, such as the one that asserts no default dictionary,
    // free of this one.
    dictionary.SetIsDefault(false);
}

// The data-entry panel asks the same dictionary, under its own standard code,
// before it builds from the data set or from a list of fields, and saves its
// layout there.
TEST_F(QVXDbGridTest, APanelTakesItsLayoutFromTheDictionaryBeforeAFieldList) {
    // Lines in the panel's layout format for Name and Born only. When the dictionary is used, the
    // editors come out as "Name Born".
    TLayoutResolver resolver;
    resolver.Lines = {"Name|-1|+0|15|-1|\"EditCaption\"|LeftMiddle|15",
                      "Born|-1|+1|10|-1|\"EditCaption\"|LeftMiddle|15"};
    TQVDictionary dictionary;
    dictionary.SetDictionaryResolver(&resolver);
    QWidget window;
    auto* panel = new TQVXDBMultiEdit(&window);
    panel->SetBounds(0, 0, 600, 300);
    panel->SetDataSource(&Roster.Source);
    // Lists which of four fields have an editor on the panel, space-separated, so that the source
    // of each layout shows in one string.
    const auto Editors = [panel] {
        QStringList names;
        for (const char* name : {"Id", "Name", "Born", "Notes"})
            if (panel->GetEditControlByFieldName(name))
                names << name;
        return names.join(' ').toStdString();
    };

    // While no dictionary is the default, the field list decides: editors for Id and Notes.
    panel->CreateStandardLayoutForFields("Id;Notes", lpLeftMiddle, taRightJustify, 25, ';');
    EXPECT_EQ(Editors(), "Id Notes");

    dictionary.SetIsDefault(true);
    // Clears the default on every way out of the test, including an early return from a failed
    // assertion.
    const TScopeExit notDefault([&] { dictionary.SetIsDefault(false); });
    // Once the dictionary is the default, the panel asks it under "_M". Its layout wins over the
    // field list, and CreateStandardLayout uses it too.
    panel->CreateStandardLayoutForFields("Id;Notes", lpLeftMiddle, taRightJustify, 25, ';');
    EXPECT_EQ(resolver.Asked, "TROSTER/TROSTER_M");
    EXPECT_EQ(Editors(), "Name Born");
    panel->ClearLayoutAndControls();
    panel->CreateStandardLayout(lpLeftMiddle, taRightJustify, 25);
    EXPECT_EQ(Editors(), "Name Born");

    panel->LayoutName = "SHORT";
    panel->SaveDictionaryLayout();
    // The saved text equals the panel's current layout in comma form.
    EXPECT_EQ(resolver.Saved.toStdString(),
              "TROSTER/SHORT=" + panel->CustomLayout().CommaText().toStdString());
    EXPECT_TRUE(resolver.Saved.contains("Name|") && resolver.Saved.contains("Born|"));
}

// ---------------------------------------------------------------------------
// Sorting

// A data set ordered by an order clause, as the program's selectors are.
class TOrderedTable : public TClientDataSet {
    Q_OBJECT
    Q_PROPERTY(QString OrderByClause READ OrderByClause WRITE SetOrderByClause)
public:
    // The grid reaches the order clause through this Qt property on the data set. A data set
    // without the property is sorted through IndexFieldNames instead.
    QString OrderByClause() const { return FOrder; }
    void SetOrderByClause(const QString& value) {
        // FailWrites makes the next clause change throw, to exercise the grid's failure path.
        if (FailWrites)
            throw Exception("order refused");
        FOrder = value;
    }
    bool FailWrites = false;

private:
    QString FOrder;
};

struct TOrderCase {
    const char* Name;
    const char* Before;
    const char* Clicked;
    // The sort arrow the grid reports for the clicked column before the click.
    TQVSortOrder ArrowBefore; // of the clicked column
    const char* After;
};

class QVXDbGridOrderTest : public ::testing::TestWithParam<TOrderCase> {};

TEST_P(QVXDbGridOrderTest, TitleClicksSetTheOrderClause) {
    const TOrderCase& c = GetParam();
    TestApp();
    TOrderedTable table;
    table.FieldDefs().Add("Name", ftString, 20);
    table.FieldDefs().Add("Points", ftInteger);
    table.FieldDefs().Add("Notes", ftMemo);
    table.FieldDefs().Add("Picture", ftBlob);
    table.CreateDataSet();
    table.AppendRecord({Variant("A"), Variant(1), Variant("n"), Variant()});
    TDataSource source;
    source.SetDataSet(&table);
    TQVXDbGrid grid;
    grid.SetDataSource(&source);
    grid.SetShowSortOrder(true);
    // The unsortable list holds "POINTS2", not "Points", because names in the list match only
    // whole names.
    grid.SetUnsortableFields("x;POINTS2;y");
    table.SetOrderByClause(c.Before);
    TColumn* column = grid.ColumnByFieldName(c.Clicked);
    ASSERT_NE(column, nullptr);
    EXPECT_EQ(grid.GetFieldSortState(column->Field()), c.ArrowBefore);
    grid.StandardTitleClick(column);
    EXPECT_EQ(table.OrderByClause(), c.After);
}

INSTANTIATE_TEST_SUITE_P(
    Clicks, QVXDbGridOrderTest,
    ::testing::Values(
        TOrderCase{"AscendingBecomesDescending", "Name", "Name", soAscending, "Name DESC"},
        TOrderCase{"AscendingIgnoringCase", "NAME", "Name", soAscending, "Name DESC"},
        TOrderCase{"DescendingBecomesAscending", "Name DESC", "Name", soDescending, "Name"},
        TOrderCase{"DescendingInOtherCaseShowsNoArrow", "Name desc", "Name", soNone, "Name"},
        TOrderCase{"AnotherColumnTakesOver", "Name", "Points", soNone, "Points"},
        TOrderCase{"MemoNeverSorts", "Name", "Notes", soNone, "Name"}),
    [](const ::testing::TestParamInfo<TOrderCase>& param) { return param.param.Name; });

TEST_F(QVXDbGridTest, ClicksSortNothingWhileSortOrderIsHiddenOrTheFieldIsListed) {
    // While ShowSortOrder is off, a title click sorts nothing. When it is on, a field in the
    // unsortable list, matched ignoring case ("NAME"), sorts nothing either.
    Roster.Table.SetIndexFieldNames("Id");
    Grid->StandardTitleClick(Grid->ColumnByFieldName("Name"));
    EXPECT_EQ(Roster.Table.IndexFieldNames(), "Id");
    Grid->SetShowSortOrder(true);
    Grid->SetUnsortableFields("Born;NAME");
    Grid->StandardTitleClick(Grid->ColumnByFieldName("Name"));
    EXPECT_EQ(Roster.Table.IndexFieldNames(), "Id");
}

TEST_F(QVXDbGridTest, IndexFieldNamesSortKeepsTheCurrentRecord) {
    Grid->SetShowSortOrder(true);
    // Bianchi is made current first, so the test can see that the same record stays current after
    // sorting.
    Roster.Table.Locate("Name", Variant("Bianchi"));
    Grid->StandardTitleClick(Grid->ColumnByFieldName("Name"));
    EXPECT_EQ(Roster.Table.IndexFieldNames(), "Name");
    EXPECT_EQ(Roster.Name->AsString(), "Bianchi");
    EXPECT_EQ(Grid->GetFieldSortState(Roster.Name), soAscending);
    // The view's current row follows the record's new position: row = RecNo - 1.
    EXPECT_EQ(Grid->currentIndex().row(), Roster.Table.RecNo() - 1);
    // The view shows the new order.
    EXPECT_EQ(Grid->model()->data(Grid->model()->index(0, Col("Name"))).toString(), "abate");
}

TEST(QVXDbGridOrderFaultTest, ARefusedOrderRestoresTheCursorAndReportsTheError) {
    TestApp();
    TOrderedTable table;
    table.FieldDefs().Add("Name", ftString, 20);
    table.CreateDataSet();
    TDataSource source;
    source.SetDataSet(&table);
    TQVXDbGrid grid;
    grid.SetDataSource(&source);
    grid.SetShowSortOrder(true);
    table.FailWrites = true;
    // The refusal propagates to the caller as an Exception. The override cursor set during the
    // sort is removed on that path too, so none is left.
    EXPECT_THROW(grid.StandardTitleClick(grid.ColumnByFieldName("Name")), Exception);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(QVXDbGridTest, HandCursorOverSortableTitlesOnly) {
    Grid->SetShowSortOrder(true);
    Grid->show();
    QHeaderView* header = Grid->horizontalHeader();
    // Sends a plain move, with no button, 8 pixels into a field's title.
    auto moveOverTitle = [&](const char* field) {
        const int section = Col(field);
        const QPoint point(header->sectionViewportPosition(section) + 8, header->height() / 2);
        QMouseEvent event(QEvent::MouseMove, QPointF(point), header->mapToGlobal(QPointF(point)),
                          Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(header->viewport(), &event);
    };
    // The memo title shows the default cursor and the sortable Name title shows the hand. Moving
    // back to the memo returns to the default.
    moveOverTitle("Notes");
    EXPECT_EQ(Grid->Cursor(), crDefault);
    moveOverTitle("Name");
    EXPECT_EQ(Grid->Cursor(), crHandPoint);
    moveOverTitle("Notes");
    EXPECT_EQ(Grid->Cursor(), crDefault);
}

TEST(QVXDbGridNamesTest, NameListsMatchWholeNamesIgnoringCase) {
    struct {
        const char* List;
        const char* Name;
        bool Expected;
    } const cases[] = {
        {"PlayerId;Name", "Id", false},
        {"PlayerId;Name", "ID", false},
        {"id;Name", "ID", true},
        {"Name;PlayerId", "playerid", true},
        {"", "Name", false},
        {"Name", "", false},
    };
    // A name must equal a whole list entry, ignoring case: "Id" is not found inside "PlayerId". An
    // empty list or an empty name never matches.
    for (const auto& c : cases)
        EXPECT_EQ(IsNameInFieldList(c.List, c.Name), c.Expected) << c.List << " / " << c.Name;
}

// ---------------------------------------------------------------------------
// Incremental search

class QVXDbGridSearchTest : public QVXDbGridTest {
protected:
    QVXDbGridSearchTest() {
        // Incremental search is on and the Id column is selected for every search test.
        Grid->SetIncrementalSearch(true);
        Grid->SetSelectedIndex(Col("Id"));
    }
    QString Title(const char* field) const {
        return Grid->ColumnByFieldName(field)->Title().Caption();
    }
};

TEST_F(QVXDbGridSearchTest, TypedDigitsShowInTheTitleAndLocateAfterTheDelay) {
    // The typed text shows at once in the column title as "[text]-Title". The record moves only
    // when the 700 ms timer fires, which the tests trigger directly.
    EXPECT_EQ(Grid->SearchTimer()->interval(), 700);
    TypeChars(Grid.get(), "12");
    EXPECT_EQ(Title("Id"), "[12]-Id");
    EXPECT_TRUE(Grid->SearchTimer()->isActive());
    EXPECT_EQ(Roster.Id->AsInteger(), 3); // nothing located before the delay
    Grid->SearchTimerElapsed();
    EXPECT_EQ(Roster.Id->AsInteger(), 12);
    EXPECT_FALSE(Grid->SearchTimer()->isActive());
    // After locating, the text stays, so the next key extends it. The release of Escape clears
    // both the text and the title.
    EXPECT_EQ(Grid->SearchText(), "12"); // the next key extends it

    SendKey(Grid.get(), QEvent::KeyRelease, Qt::Key_Escape);
    EXPECT_EQ(Title("Id"), "Id");
    EXPECT_EQ(Grid->SearchText(), "");
}

TEST_F(QVXDbGridSearchTest, LettersFindThePrefixInAnyCaseAndBackspaceShortens) {
    Grid->SetSelectedIndex(Col("Name"));
    // Both "abate" and "Abbiati" start with "ab" ignoring case. "abate" is found because it is the
    // earlier record.
    TypeChars(Grid.get(), "ab");
    Grid->SearchTimerElapsed();
    EXPECT_EQ(Roster.Name->AsString(), "abate");
    // Backspace removes the last character: "ab" becomes "a".
    TypeKey(Grid.get(), Qt::Key_Backspace, QString(QChar(8)));
    EXPECT_EQ(Title("Name"), "[a]-Name");
}

TEST_F(QVXDbGridSearchTest, AKeyThatIsNoCharacterOfTheFieldClearsTheSearch) {
    // "." cannot be part of an integer, so it clears "3" and the search restarts with "5", which
    // locates Bianchi. In "1*" the "*" likewise clears at once.
    TypeChars(Grid.get(), "3.5");
    EXPECT_EQ(Grid->SearchText(), "5");
    EXPECT_EQ(Title("Id"), "[5]-Id");
    Grid->SearchTimerElapsed();
    EXPECT_EQ(Roster.Id->AsInteger(), 5);

    // A character the search does not take clears it at once.
    TypeChars(Grid.get(), "1*");
    EXPECT_EQ(Grid->SearchText(), "");
}

TEST_F(QVXDbGridSearchTest, LeavingTheColumnClearsTheSearchOfThatColumn) {
    TypeChars(Grid.get(), "7");
    EXPECT_EQ(Title("Id"), "[7]-Id");
    // Moving to another column clears the search and restores the left column's title.
    Grid->SetSelectedIndex(Col("Name"));
    EXPECT_EQ(Title("Id"), "Id");
    EXPECT_EQ(Title("Name"), "Name");
    EXPECT_EQ(Grid->SearchText(), "");
}

TEST_F(QVXDbGridSearchTest, AnUnreadableNumberLocatesNothing) {
    // "0" starts a search so that the timer path runs. The text is then set to "1-2", which does
    // not read as a number, and the record stays on Id 3.
    TypeChars(Grid.get(), "0");
    Grid->SetSearchText("1-2");
    Grid->SearchTimerElapsed();
    EXPECT_EQ(Roster.Id->AsInteger(), 3);
}

TEST_F(QVXDbGridSearchTest, KeysGoToEditingWhenTheGridEdits) {
    // With editing allowed and AutoEdit on, a typed key starts editing the record instead of a
    // search. Cancel ends the edit before teardown.
    Grid->SetOptions(Grid->Options() | dgEditing);
    Roster.Source.SetAutoEdit(true);
    TypeChars(Grid.get(), "9");
    EXPECT_EQ(Grid->SearchText(), "");
    EXPECT_EQ(Roster.Table.State(), dsEdit);
    Roster.Table.Cancel();
}

TEST_F(QVXDbGridSearchTest, PasswordsAreNeverSearched) {
    // On the password column nothing is searched, the title keeps its caption and the current
    // record stays Rossi.
    Grid->SetSelectedIndex(Col("Password"));
    TypeChars(Grid.get(), "hid");
    Grid->SearchTimerElapsed();
    EXPECT_EQ(Grid->SearchText(), "");
    EXPECT_EQ(Title("Password"), "Password");
    EXPECT_EQ(Roster.Name->AsString(), "Rossi");
}

// ---------------------------------------------------------------------------
// Cell colours

struct TColorCase {
    // The expected decision for one input. Color is checked only when the kind is not ckKeep.
    const char* Name;
    TQVXCellColorInput Input;
    TQVXCellColor::TKind Kind;
    TColor Color;
    bool AskHandler;
};

// The base input is an even record (RecNo 2) with white column, silver alternate and
// info-background current-row colours. The cases that switch them off show that AlternateRowColor
// and HighlightCurrRow start true. Each case changes only what it names.
TQVXCellColorInput ColorInput(std::function<void(TQVXCellColorInput&)> change) {
    TQVXCellColorInput in;
    in.ColumnColor = clWhite;
    in.PlainAlternateColor = clSilver;
    in.CurrentRowColor = clInfoBk;
    in.RecNo = 2;
    change(in);
    return in;
}

class CellColorTest : public ::testing::TestWithParam<TColorCase> {};

TEST_P(CellColorTest, DecidesTheBackground) {
    const TColorCase& c = GetParam();
    const TQVXCellColor result = DecideCellColor(c.Input);
    EXPECT_EQ(result.Kind, c.Kind);
    if (c.Kind != TQVXCellColor::ckKeep) {
        EXPECT_EQ(result.Color, c.Color);
    }
    EXPECT_EQ(result.AskHandler, c.AskHandler);
}

INSTANTIATE_TEST_SUITE_P(
    Decisions, CellColorTest,
    ::testing::Values(TColorCase{"EvenRecordTakesTheColumnColour", ColorInput([](auto&) {}),
                                 TQVXCellColor::ckColor, clWhite, true},
                      TColorCase{"OddRecordPlainLook", ColorInput([](auto& in) { in.RecNo = 3; }),
                                 TQVXCellColor::ckColor, clSilver, true},
                      TColorCase{"OddRecordWithoutAlternation", ColorInput([](auto& in) {
                                     in.RecNo = 3;
                                     in.AlternateRowColor = false;
                                 }),
                                 TQVXCellColor::ckColor, clWhite, true},
                      TColorCase{"ColourFieldWinsOverAlternation", ColorInput([](auto& in) {
                                     in.RecNo = 3;
                                     in.FieldColor = clRed;
                                 }),
                                 TQVXCellColor::ckColor, clRed, true},
                      TColorCase{"CurrentRecordHighlighted",
                                 ColorInput([](auto& in) { in.DrawingCurrentRecord = true; }),
                                 TQVXCellColor::ckColor, clInfoBk, true},
                      TColorCase{"CurrentRecordWithoutHighlightKeepsTheBase",
                                 ColorInput([](auto& in) {
                                     in.DrawingCurrentRecord = true;
                                     in.HighlightCurrRow = false;
                                     in.FieldColor = clLime;
                                 }),
                                 TQVXCellColor::ckColor, clLime, true},
                      TColorCase{"CurrentRecordWhileDesigning", ColorInput([](auto& in) {
                                     in.DrawingCurrentRecord = true;
                                     in.Designing = true;
                                 }),
                                 TQVXCellColor::ckColor, clWhite, true},
                      TColorCase{"FocusedCurrentCellIsHighlight", ColorInput([](auto& in) {
                                     in.DrawingCurrentRecord = true;
                                     in.State = gdSelected | gdFocused;
                                 }),
                                 TQVXCellColor::ckHighlight, clHighlight, false},
                      TColorCase{"SelectedUnfocusedCellNeedsAlwaysShowSelection",
                                 ColorInput([](auto& in) {
                                     in.DrawingCurrentRecord = true;
                                     in.State = gdSelected;
                                 }),
                                 TQVXCellColor::ckColor, clInfoBk, true},
                      TColorCase{"AlwaysShowSelection", ColorInput([](auto& in) {
                                     in.DrawingCurrentRecord = true;
                                     in.State = gdSelected;
                                     in.Options = dgAlwaysShowSelection;
                                 }),
                                 TQVXCellColor::ckHighlight, clHighlight, false},
                      TColorCase{"RowSelectHighlightsTheCurrentRow", ColorInput([](auto& in) {
                                     in.DrawingCurrentRecord = true;
                                     in.Options = dgRowSelect;
                                 }),
                                 TQVXCellColor::ckHighlight, clHighlight, false},
                      TColorCase{"MultiSelectLeavesOtherRowsAlone",
                                 ColorInput([](auto& in) { in.Options = dgMultiSelect; }),
                                 TQVXCellColor::ckKeep, clNone, false}),
    [](const ::testing::TestParamInfo<TColorCase>& param) { return param.param.Name; });

// A handler's text colour stays while it reads on its cell: a category's red on
// a dark theme's red current row read as nothing.
TEST(CellTextColour, StaysReadableOnItsCell) {
    // ReadableTextColor keeps the text colour when it reads on the ground and otherwise adjusts
    // it. Either way the result keeps a contrast ratio of at least 3.0 with the ground.
    const TColor darkRed = RGB(0xB0, 0x20, 0x20), darkGrey = RGB(0x2B, 0x2B, 0x2B);
    const struct {
        TColor Text, Ground;
        bool Kept;
    } cases[] = {
        {clBlack, clWhite, true},                // the plain look untouched
        {clRed, darkGrey, true},                 // red on a dark row still reads
        {RGB(0x2E, 0x9D, 0x3A), darkGrey, true}, // so does green
        {clRed, darkRed, false},                 // red on the red current row
        {RGB(0x2E, 0x9D, 0x3A), darkRed, false}, // green on it too
        {RGB(0xF0, 0xF0, 0xF0), clWhite, false}, // near-white on white: black
    };
    for (const auto& c : cases) {
        const TColor result = ReadableTextColor(c.Text, c.Ground);
        EXPECT_EQ(result == c.Text, c.Kept) << std::hex << c.Text << " on " << c.Ground;
        EXPECT_GE(ContrastRatio(TColorToQColor(result), TColorToQColor(c.Ground)), 3.0)
            << std::hex << c.Text << " on " << c.Ground;
    }
    // Lightened, the hue stays: the red row's green stays green.
    const QColor lit = TColorToQColor(ReadableTextColor(RGB(0x2E, 0x9D, 0x3A), darkRed));
    EXPECT_NEAR(lit.hslHue(), QColor(0x2E, 0x9D, 0x3A).hslHue(), 3);
}

TEST_F(QVXDbGridTest, PaintedCellsShowTheCurrentRowAndColourFields) {
    TColor asked = clNone;
    // The handler runs for the current row's Born cell. It receives the highlight colour as the
    // proposed background and replaces it with fuchsia.
    Grid->OnBkCellColorAssign = [&](TColumn* column, bool current, TColor& color) {
        if (current && column->FieldName() == "Born") {
            asked = color;
            color = clFuchsia;
        }
    };
    // RecNo 2 is view row 1, which is the current row painted in the highlight colour.
    Roster.Table.SetRecNo(2);
    // Every column in view, whatever the width of the desktop's font.
    Grid->resize(Grid->CellRect(Col("Color"), 1).right() + 100, Grid->height());
    const QImage shot = Shot();
    const auto pixel = [&](const char* field, int row) {
        const QRect cell = Grid->CellRect(Col(field), row);
        return shot.pixelColor(cell.right() - 2, cell.top() + 2);
    };
    EXPECT_EQ(pixel("Name", 1), TColorToQColor(GetDefaultHighlightColor()));
    EXPECT_EQ(asked, GetDefaultHighlightColor());
    EXPECT_EQ(pixel("Born", 1), QColor(Qt::magenta));
    // Row 3 is Bianchi, whose Color field holds yellow. That column's cell takes the field's
    // colour, while its Name cell keeps the window colour.
    EXPECT_EQ(pixel("Color", 3), TColorToQColor(clYellow));
    EXPECT_EQ(pixel("Name", 3), TColorToQColor(clWindow));
    EXPECT_TRUE(!Grid->DrawingCurrentRecord()); // only while painting
}

// ---------------------------------------------------------------------------
// Check boxes

class QVXDbGridCheckBoxTest : public QVXDbGridTest {
protected:
    QVXDbGridCheckBoxTest() {
        // Editing with AutoEdit, a shown grid and the Active column selected are what toggling a
        // check box needs.
        Grid->SetOptions(Grid->Options() | dgEditing);
        Roster.Source.SetAutoEdit(true);
        Grid->show();
        Grid->SetSelectedIndex(Col("Active"));
    }
    // The box's centre, in grid coordinates, for a row of the Active column. It uses the same
    // square the grid paints.
    QPoint BoxCenter(int row) const {
        const QRect cell = Grid->CellRect(Col("Active"), row);
        const QRect box = CheckBoxSquare(cell, taCenter, Grid->OneLineOffset(cell.height()));
        return Grid->viewport()->mapTo(Grid.get(), box.center());
    }
    // Sends press and release. For a double click it adds a double-click event and a second
    // release, the order Qt delivers them in.
    void Click(const QPoint& gridPoint, bool doubleClick = false) {
        QWidget* vp = Grid->viewport();
        const QPoint p = vp->mapFrom(Grid.get(), gridPoint);
        SendMouse(vp, QEvent::MouseButtonPress, p);
        SendMouse(vp, QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton);
        if (!doubleClick)
            return;
        SendMouse(vp, QEvent::MouseButtonDblClick, p);
        SendMouse(vp, QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton);
    }
};

TEST_F(QVXDbGridCheckBoxTest, BooleanAndListedFieldsAreCheckBoxColumns) {
    // Boolean fields are check boxes. SetCheckBoxedFields adds others, matched ignoring case. An
    // OnIsCheckBoxedColumn handler has the final say, even for a Boolean.
    EXPECT_TRUE(Grid->IsCheckBoxedColumn(Grid->ColumnByFieldName("Active")));
    EXPECT_FALSE(Grid->IsCheckBoxedColumn(Grid->ColumnByFieldName("Name")));
    Grid->SetCheckBoxedFields("Photo;NAME");
    EXPECT_TRUE(Grid->IsCheckBoxedColumn(Grid->ColumnByFieldName("Name")));
    Grid->OnIsCheckBoxedColumn = [](TColumn*, bool& result) { result = false; };
    EXPECT_FALSE(Grid->IsCheckBoxedColumn(Grid->ColumnByFieldName("Active")));
}

TEST_F(QVXDbGridCheckBoxTest, SpaceAndAClickInTheBoxToggleOnce) {
    // Rossi starts as true. Space, a click in the box and a double click in the box each flip the
    // value exactly once.
    ASSERT_TRUE(Roster.Active->AsBoolean());
    TypeKey(Grid.get(), Qt::Key_Space, " ");
    EXPECT_FALSE(Roster.Active->AsBoolean());
    Click(BoxCenter(0));
    EXPECT_TRUE(Roster.Active->AsBoolean());
    // The press of a double click toggles; the double click adds no second toggle.
    Click(BoxCenter(0), true);
    EXPECT_FALSE(Roster.Active->AsBoolean());
    // A double click beside the box toggles once as well.
    Roster.Table.Post();
    // Posting first returns the data set to browsing. A double click at the cell's left edge,
    // outside the box, then flips the value once.
    const QRect cell = Grid->CellRect(Col("Active"), 0);
    Click(Grid->viewport()->mapTo(Grid.get(), QPoint(cell.left() + 1, cell.center().y())), true);
    EXPECT_TRUE(Roster.Active->AsBoolean());
}

TEST_F(QVXDbGridCheckBoxTest, NoToggleWithoutEditing) {
    // Without AutoEdit neither a click nor Space flips the value or leaves browse state, and the
    // in-place line editor is never created.
    Roster.Source.SetAutoEdit(false);
    ASSERT_EQ(Roster.Table.State(), dsBrowse);
    Click(BoxCenter(0));
    ASSERT_EQ(Roster.Table.State(), dsBrowse);
    TypeKey(Grid.get(), Qt::Key_Space, " ");
    EXPECT_TRUE(Roster.Active->AsBoolean());
    EXPECT_EQ(Roster.Table.State(), dsBrowse);
    // The in-place editor never opens on a check box.
    static_cast<QAbstractItemView*>(Grid.get())->edit(Grid->currentIndex());
    EXPECT_EQ(Grid->viewport()->findChild<QLineEdit*>(), nullptr);
}

TEST_F(QVXDbGridCheckBoxTest, ANullBooleanShowsTheMixedBox) {
    // With alternation and current-row highlight off, and the cursor on row 4, rows 0 to 3 differ
    // only in their boxes. Row 0 is true, row 1 false, row 2 null (Abbiati) and row 3 true
    // (Bianchi).
    Grid->SetAlternateRowColor(false);
    Grid->SetHighlightCurrRow(false);
    Roster.Table.SetRecNo(5);
    const QImage shot = Grid->viewport()->grab().toImage();
    const auto box = [&](int row) {
        const QRect cell = Grid->CellRect(Col("Active"), row);
        return shot.copy(CheckBoxSquare(cell, taCenter, Grid->OneLineOffset(cell.height())));
    };
    const QImage on = box(0), off = box(1), null = box(2);
    EXPECT_NE(on, off);
    EXPECT_NE(null, on);
    EXPECT_NE(null, off);
    EXPECT_EQ(box(3), on); // another true looks the same
}

// Ctrl+Space marks the current row of a multi-select grid and unmarks it
// again; a marked row is painted selected wherever the cursor is.
TEST_F(QVXDbGridTest, RowsMarkedWithCtrlSpaceArePaintedSelected) {
    // With the cursor on RecNo 5 (row 4), row 1 gives the plain background and row 4 the
    // current-row one. The assertion checks that they differ.
    Grid->SetOptions(Grid->Options() | dgMultiSelect);
    Grid->SetAlternateRowColor(false);
    Grid->SetHighlightCurrRow(false);
    const auto background = [&](int row) {
        const QRect cell = Grid->CellRect(Col("Name"), row);
        return Shot().pixelColor(cell.right() - 2, cell.top() + 2);
    };
    const auto toggle = [&](int recNo) {
        Roster.Table.SetRecNo(recNo);
        TypeKey(Grid.get(), Qt::Key_Space, " ", Qt::ControlModifier);
    };
    Roster.Table.SetRecNo(5);
    const QColor plain = background(1);
    const QColor current = background(4);
    ASSERT_NE(plain, current);

    // Ctrl+Space on RecNo 2 and 4 marks view rows 1 and 3. The cursor is moved back to RecNo 5
    // before painting, so each row's colour comes from its mark alone. A second Ctrl+Space on
    // RecNo 2 unmarks row 1.
    toggle(2);
    toggle(4);
    Roster.Table.SetRecNo(5);
    EXPECT_TRUE(Grid->IsRowMarked(1));
    EXPECT_EQ(background(1), current);
    EXPECT_EQ(background(3), current);
    EXPECT_EQ(background(2), plain);
    toggle(2);
    Roster.Table.SetRecNo(5);
    EXPECT_EQ(background(1), plain);
    EXPECT_EQ(background(3), current);
}

// ---------------------------------------------------------------------------
// Faults

TEST_F(QVXDbGridTest, FileNameCellsOpenOnlyInsideTheDataFolder) {
    // The data folder holds rossi.png, and outside.png sits one level above it, where row 2's
    // "../outside.png" leads.
    QTemporaryDir root;
    ASSERT_TRUE(QDir(root.path()).mkdir("game"));
    const QString folder = root.path() + "/game";
    for (const QString& name : {folder + "/rossi.png", root.path() + "/outside.png"}) {
        QFile file(name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("png");
    }
    QStringList opened;
    const TShellOpener previous =
        SetShellOpener([&](const QUrl& url) { return opened << url.toLocalFile(), true; });
    const TScopeExit restore([&] { SetShellOpener(previous); });
    // A very wide grid keeps the Photo column, the last one, on screen.
    Grid->resize(2400, 260);
    Grid->show();
    const auto clickPhoto = [&](int row) {
        const QPoint p = Grid->viewport()->mapFrom(Grid.get(), CellCenter(Col("Photo"), row));
        SendMouse(Grid->viewport(), QEvent::MouseButtonPress, p);
        SendMouse(Grid->viewport(), QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton);
    };

    clickPhoto(0); // no data folder known: nothing is opened
    EXPECT_TRUE(opened.isEmpty());

    Grid->SetDataFolder(folder);
    clickPhoto(0);
    clickPhoto(2); // "../outside.png" leads out of the folder
    ASSERT_EQ(opened.size(), 1);
    // Canonical paths are compared so that symbolic links in the temporary folder's path do not
    // matter.
    EXPECT_EQ(QFileInfo(opened[0]).canonicalFilePath(),
              QFileInfo(folder + "/rossi.png").canonicalFilePath());

    // The cursor shows where a click opens something.
    const QPoint over = CellCenter(Col("Photo"), 1);
    // The hand cursor shows over row 1's file name inside the folder, although no abate.png was
    // created there.
    QMouseEvent move(QEvent::MouseMove, QPointF(Grid->viewport()->mapFrom(Grid.get(), over)),
                     QPointF(), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(Grid->viewport(), &move);
    EXPECT_EQ(Grid->Cursor(), crHandPoint);
}

TEST_F(QVXDbGridTest, PaintingUnderAStyleWithoutThemeAttributesNeverThrows) {
    QStringList errors;
    // Errors raised while painting reach the application's exception handler. Collecting them lets
    // the test see a throw that Qt's paint event would otherwise swallow.
    TestApp().SetExceptionHandler([&](std::exception_ptr) { errors << "error"; });
    // The table is built again once the style guard has put the look back.
    const TScopeExit restore([] {
        TestApp().SetExceptionHandler({});
        InitializeQVXTypes();
    });
    // Locals are destroyed in reverse order, so this guard restores the style before the scope
    // exit rebuilds the theme table.
    const TStyleGuard style;
    // A theme table built while styles were off knows no style.
    TStyleManager::SetEnabled(false);
    InitializeQVXTypes();
    TStyleManager::SetEnabled(true);
    TStyleManager::SetStyle("Windows10 BlackPearl");
    Roster.Table.SetRecNo(2);
    QImage shot;
    // Three grabs and a pass through the event queue give deferred painting a chance to throw.
    for (int i = 0; i < 3; ++i)
        shot = Shot();
    QApplication::processEvents();
    EXPECT_TRUE(errors.isEmpty());
    const QRect cell = Grid->CellRect(Col("Name"), 1);
    // The current row (RecNo 2, view row 1) still gets the highlight colour under the new style.
    EXPECT_EQ(shot.pixelColor(cell.right() - 2, cell.top() + 2),
              TColorToQColor(GetDefaultHighlightColor()));
}

TEST(QVXDbGridPasswordTest, PasswordsAreDrawnMasked) {
    // Builds a two-row grid with the cursor on the second row, so row 0 is painted without the
    // current-row colour, and returns the image of the given field's row-0 cell.
    const auto passwordCell = [](const char* password, const char* name, const char* field) {
        TRosterTable roster({{1, name, Variant(true), password, clWhite, ""},
                             {2, "Other", Variant(true), "", clWhite, ""}});
        TQVXDbGrid grid;
        grid.resize(900, 120);
        grid.SetDataSource(&roster.Source);
        roster.Table.SetRecNo(2);
        grid.show();
        const QImage shot = grid.viewport()->grab().toImage();
        return shot.copy(grid.CellRect(grid.ColumnIndexByFieldName(field), 0));
    };
    // Passwords of different lengths paint identical cells. The check that names produce different
    // images shows the comparison would catch text that is drawn.
    EXPECT_EQ(passwordCell("short", "Same", "Password"),
              passwordCell("a much longer one", "Same", "Password"));
    EXPECT_NE(passwordCell("pw", "Rossi", "Name"), passwordCell("pw", "Verdi", "Name"));
}

TEST_F(QVXDbGridTest, MouseOverFieldIsNoneOverTitlesAndOutsideCells) {
    Grid->show();
    // The coordinates are in grid coordinates. y = 2 falls on the title row and (5, height - 2)
    // falls outside any cell, so both give nullptr.
    EXPECT_EQ(
        Grid->GetMouseOverField(CellCenter(Col("Name"), 1).x(), CellCenter(Col("Name"), 1).y()),
        Roster.Name);
    EXPECT_EQ(Grid->GetMouseOverField(CellCenter(Col("Name"), 1).x(), 2), nullptr);
    EXPECT_EQ(Grid->GetMouseOverField(5, Grid->height() - 2), nullptr);
    EXPECT_FALSE(Grid->IsEmpty());
    // Closing the data set makes the grid report empty.
    Roster.Table.Close();
    EXPECT_TRUE(Grid->IsEmpty());
}

// The form scaling reaches the grid: on a frame, its column titles follow its
// scaled font; on a form they are scaled as their own (9 * 1.5, half to even).
TEST_F(QVXDbGridTest, AGridOnAFrameScaledWithItsFormTakesTheScaledTitleFont) {
    // Scaling by 144 / 96 = 1.5 takes the grid font from 10 to 15 points. On a frame the title
    // follows that font and becomes 15. On a form the title's own 9 points become 13.5, which
    // rounds to the even 14.
    for (bool onFrame : {true, false}) {
        SCOPED_TRACE(onFrame ? "on a frame" : "on a form");
        QWidget form;
        QWidget* holder = &form;
        if (onFrame)
            holder = new TFrame(&form);
        auto* grid = new TQVXDbGrid(holder);
        grid->SetDataSource(&Roster.Source);
        QFont font = grid->font();
        font.setPointSize(10);
        grid->setFont(font);
        ASSERT_GT(grid->Columns().Count(), 0);
        QFont title = grid->Columns()[0]->Title().Font();
        title.setPointSize(9);
        grid->Columns()[0]->Title().SetFont(title);

        ScaleBy(&form, 144, 96);
        EXPECT_EQ(grid->font().pointSize(), 15);
        EXPECT_EQ(grid->Columns()[0]->Title().Font().pointSize(), onFrame ? 15 : 14);
    }
}

} // namespace

#include "QVXDbGridTest.moc"
