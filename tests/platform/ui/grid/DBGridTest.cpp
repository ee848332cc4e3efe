// The grid base: rows and cursor in step, the canvas contract of cell-drawing
// handlers, and the keys that change records only where editing is allowed.

#include "platform/db/DBClient.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/Layout.h"

#include "support/DialogsTesting.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>

#include <memory>

namespace {

// Each test gets a fresh fixture: a client dataset with a 20-character Name and an integer Points
// field, holding five records where record i is "Player i" with i*10 points. The cursor sits on
// the first record, and a 400x200 grid is bound to the table through Source.
class DBGridTest : public ::testing::Test {
protected:
    DBGridTest() {
        TestApp();
        Table.FieldDefs().Add("Name", ftString, 20);
        Table.FieldDefs().Add("Points", ftInteger);
        Table.CreateDataSet();
        for (int i = 1; i <= 5; ++i)
            Table.AppendRecord({Variant(QString("Player %1").arg(i)), Variant(i * 10)});
        Table.First();
        Source.SetDataSet(&Table);
        Grid = std::make_unique<TDBGrid>();
        Grid->resize(400, 200);
        Grid->SetDataSource(&Source);
    }
    // The grid is released in the destructor body, before Source and Table are destroyed, so it
    // never holds a data source that is already gone.
    ~DBGridTest() override { Grid.reset(); }

    // QApplication::sendEvent delivers the press synchronously, so its effect on the grid and the
    // table can be checked as soon as the call returns.
    void Press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QKeyEvent event(QEvent::KeyPress, key, modifiers);
        QApplication::sendEvent(Grid.get(), &event);
    }

    TClientDataSet Table;
    TDataSource Source;
    std::unique_ptr<TDBGrid> Grid;
};

TEST_F(DBGridTest, ShowsEveryRecordAndKeepsViewAndCursorInStep) {
    EXPECT_EQ(Grid->RowCount(), 5);
    ASSERT_EQ(Grid->Columns().Count(), 2);
    EXPECT_EQ(Grid->Columns()[0]->FieldName(), "Name");
    EXPECT_EQ(Grid->model()->data(Grid->model()->index(3, 0)).toString(), "Player 4");

    // RecNo counts from 1 while view rows count from 0, so record 3 is row 2.
    Table.SetRecNo(3);
    EXPECT_EQ(Grid->currentIndex().row(), 2);
    EXPECT_EQ(Grid->Row(), 2);

    // Moving the view works the other way too: row 4, column 1 puts the table on record 5 and
    // makes Points the selected field.
    Grid->setCurrentIndex(Grid->model()->index(4, 1));
    EXPECT_EQ(Table.RecNo(), 5);
    EXPECT_EQ(Grid->SelectedField(), Table.FieldByName("Points"));

    // A record added from elsewhere shows up, and stays current in the view.
    Table.AppendRecord({Variant("Late"), Variant(1)});
    EXPECT_EQ(Grid->RowCount(), 6);
    // The appended record becomes current as record 6, so the view's current row must be 5.
    EXPECT_EQ(Grid->currentIndex().row(), Table.RecNo() - 1);
}

TEST_F(DBGridTest, ColumnsDriveTheViewsSectionsAndTitles) {
    TColumn* points = Grid->Columns()[1];
    points->SetWidth(77);
    points->Title().SetCaption("Pts");
    EXPECT_EQ(Grid->horizontalHeader()->sectionSize(1), 77);
    EXPECT_EQ(Grid->model()->headerData(1, Qt::Horizontal).toString(), "Pts");
    points->SetVisible(false);
    EXPECT_TRUE(Grid->isColumnHidden(1));

    // The user's resize reaches the column.
    points->SetVisible(true);
    Grid->horizontalHeader()->resizeSection(1, 90);
    EXPECT_EQ(points->Width(), 90);
}

// A form scaled for a laptop screen scales the grid on it: its columns' widths
// and fonts and its title font, which live in the grid and not in a widget.
// Unscaled, the cells painted their designed font into scaled rows, cut off.
TEST_F(DBGridTest, AScaledFormScalesTheColumnsAndTheirFonts) {
    QWidget form;
    QFont font = form.font();
    font.setPixelSize(12);
    form.setFont(font);
    Grid->setParent(&form);
    Grid->setFont(QFont()); // the form's
    TColumn* name = Grid->Columns()[0];
    name->SetWidth(120);
    name->SetFont(form.font());
    name->Title().SetFont(form.font());
    Grid->SetTitleFont(form.font());

    // Scaling by 2/3 turns the 12-pixel font into 8 pixels and the 120-pixel column into 80. The
    // column's fonts and the title font are checked separately because they are held by the grid's
    // columns rather than by any widget.
    ScaleBy(&form, 2, 3);
    EXPECT_EQ(Grid->font().pixelSize(), 8);
    EXPECT_EQ(name->Width(), 80);
    EXPECT_EQ(Grid->horizontalHeader()->sectionSize(0), 80);
    EXPECT_EQ(name->Font().pixelSize(), 8);
    EXPECT_EQ(name->Title().Font().pixelSize(), 8);
    EXPECT_EQ(Grid->TitleFont().pixelSize(), 8);
    // The grid is detached before the form goes out of scope, because the fixture's unique_ptr
    // owns it and a Qt parent deletes its children.
    Grid->setParent(nullptr);
}

// TextRect fills the whole 60x20 rectangle with the brush, not only the area behind the glyphs.
// That is why (55,17), far from "ab" drawn at (2,2), comes out red. A later FillRect with a clear
// brush leaves (1,1) red as well.
TEST(DBGridCanvasTest, TextRectFillsTheWholeRectangleWithTheBrush) {
    QImage image(60, 20, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        TCanvas canvas(&painter);
        canvas.Brush.Color = clRed;
        canvas.FontColor = clBlack;
        canvas.TextRect(QRect(0, 0, 60, 20), 2, 2, "ab");
        canvas.Brush.Style = bsClear;
        canvas.FillRect(QRect(0, 0, 10, 10)); // a clear brush paints nothing
    }
    EXPECT_EQ(image.pixelColor(55, 17), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(1, 1), QColor(Qt::red));
}

// The handler runs for every cell but only recolours data column 0, then falls back to the default
// drawing. The pixel is sampled near the cell's bottom-right corner, away from the text, and
// clLime is expected to read back as pure green.
TEST_F(DBGridTest, CellDrawingHandlerSetsTheBrushAndCallsTheDefaultText) {
    int calls = 0;
    Grid->OnDrawColumnCell = [&](TDBGrid* sender, const QRect& rect, int dataCol, TColumn* column,
                                 TGridDrawState state) {
        ++calls;
        if (dataCol != 0)
            return;
        sender->Canvas()->Brush.Color = clLime;
        sender->DefaultDrawColumnCell(rect, dataCol, column, state);
    };
    Grid->show();
    const QImage shot = Grid->viewport()->grab().toImage();
    EXPECT_GT(calls, 0);
    const QRect cell = Grid->CellRect(0, 3);
    EXPECT_EQ(shot.pixelColor(cell.right() - 2, cell.bottom() - 2), QColor(Qt::green));
    EXPECT_NE(shot.pixelColor(Grid->CellRect(1, 3).center()), QColor(Qt::green));
}

// Insert, Ctrl+Del and Down past the last row change records only with dgEditing.
struct TEditKeyCase {
    const char* Name;
    int Key;
    Qt::KeyboardModifiers Modifiers;
    bool Editing;
    TDataSetState State;
    int Records;
};

class DBGridEditKeysTest : public DBGridTest, public ::testing::WithParamInterface<TEditKeyCase> {};

TEST_P(DBGridEditKeysTest, ActsOnlyWithEditing) {
    const TEditKeyCase& c = GetParam();
    TScriptedDialogsScope dialogs;
    // With editing on, dgConfirmDelete is cleared so that Ctrl+Del deletes without asking. The
    // empty Messages check below then shows that no case raised a dialog.
    Grid->SetOptions(c.Editing ? (Grid->Options() | dgEditing) & ~dgConfirmDelete
                               : Grid->Options() & ~dgEditing);
    // The cursor starts on the last record, so Down moves past the last row and inserts a record
    // only when editing is on.
    Table.Last();
    Press(c.Key, c.Modifiers);
    EXPECT_EQ(Table.State(), c.State);
    EXPECT_EQ(Table.RecordCount(), c.Records);
    EXPECT_TRUE(dialogs->Messages().empty());
}

// Each case's Name becomes the suffix of its test name.
INSTANTIATE_TEST_SUITE_P(
    Keys, DBGridEditKeysTest,
    ::testing::Values(
        TEditKeyCase{"InsertEditing", Qt::Key_Insert, Qt::NoModifier, true, dsInsert, 5},
        TEditKeyCase{"InsertBrowsing", Qt::Key_Insert, Qt::NoModifier, false, dsBrowse, 5},
        TEditKeyCase{"CtrlDelEditing", Qt::Key_Delete, Qt::ControlModifier, true, dsBrowse, 4},
        TEditKeyCase{"CtrlDelBrowsing", Qt::Key_Delete, Qt::ControlModifier, false, dsBrowse, 5},
        TEditKeyCase{"DownPastLastEditing", Qt::Key_Down, Qt::NoModifier, true, dsInsert, 5},
        TEditKeyCase{"DownPastLastBrowsing", Qt::Key_Down, Qt::NoModifier, false, dsBrowse, 5}),
    [](const ::testing::TestParamInfo<TEditKeyCase>& param) { return param.param.Name; });

TEST_F(DBGridTest, CtrlDelAsksFirstWhenConfirmationIsOn) {
    TScriptedDialogsScope dialogs;
    Grid->SetOptions(Grid->Options() | dgEditing | dgConfirmDelete);
    // The scripted answers are used in order: Cancel keeps all five records, OK removes one. Both
    // questions are recorded, and the first is checked for its text.
    dialogs->PressButton(mbCancel);
    Press(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(Table.RecordCount(), 5);
    dialogs->PressButton(mbOK);
    Press(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(Table.RecordCount(), 4);
    ASSERT_EQ(dialogs->Messages().size(), 2u);
    EXPECT_EQ(dialogs->Messages()[0].Text, "Delete record?");
}

// With editing on, Down inside the rows only moves from record 1 to record 2 and leaves the table
// browsing.
TEST_F(DBGridTest, DownInsideTheRowsMovesTheCursor) {
    Grid->SetOptions(Grid->Options() | dgEditing);
    Table.First();
    Grid->setFocus();
    Press(Qt::Key_Down);
    EXPECT_EQ(Table.RecNo(), 2);
    EXPECT_EQ(Table.State(), dsBrowse);
}

} // namespace
