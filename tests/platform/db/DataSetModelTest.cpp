/*
 * Tests that TDataSetModel presents a TDataSource's data set as a Qt item model: visible fields
 * become columns and records become rows. Each test builds the Table fixture, binds a fresh model
 * through SetDataSource, and then checks the model against the data set as the data set is moved,
 * edited, filtered, reshaped and closed. Writing through setData goes the other way and puts the
 * data set into edit mode on the target record.
 */
#include "platform/db/DataSetModel.h"
#include "platform/db/DBClient.h"

#include <gtest/gtest.h>

namespace {

// Three records with one hidden field and one relabelled field; the cursor is left on the first
// record, and src wraps the data set for the model.
struct Table {
    TClientDataSet ds;
    TDataSource src;
    Table() {
        ds.FieldDefs().Add("Id", ftInteger);
        ds.FieldDefs().Add("Name", ftString, 10);
        ds.FieldDefs().Add("Hidden", ftString, 10);
        ds.CreateDataSet();
        // Hiding "Hidden" is why columnCount is 2, not 3; "Player" is what headerData returns for
        // column 1.
        ds.FieldByName("Hidden")->SetVisible(false);
        ds.FieldByName("Name")->SetDisplayLabel("Player");
        ds.AppendRecord({Variant(1), Variant("Ann")});
        ds.AppendRecord({Variant(2), Variant("Bob")});
        ds.AppendRecord({Variant(3), Variant("Cid")});
        ds.First();
        src.SetDataSet(&ds);
    }
};

QString Cell(const TDataSetModel& m, int row, int col) {
    return m.data(m.index(row, col)).toString();
}

} // namespace

TEST(DataSetModel, ShowsVisibleFieldsAndAllRecords) {
    Table t;
    TDataSetModel model;
    model.SetDataSource(&t.src);
    EXPECT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.columnCount(), 2);
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), "Player");
    EXPECT_EQ(Cell(model, 2, 1), "Cid");
    // Column 0 is the integer Id, which the test expects right aligned.
    EXPECT_EQ(model.data(model.index(0, 0), Qt::TextAlignmentRole).toInt(),
              int(Qt::AlignRight | Qt::AlignVCenter));
    // Reading other rows leaves the cursor alone.
    EXPECT_EQ(t.ds.RecNo(), 1);
    EXPECT_EQ(t.ds.FieldByName("Name")->AsString(), "Ann");
}

TEST(DataSetModel, FollowsCursorEditsInsertsAndFilters) {
    Table t;
    TDataSetModel model;
    model.SetDataSource(&t.src);
    int current = 0, changed = 0, reset = 0;
    QObject::connect(&model, &TDataSetModel::currentRowChanged, [&](int) { ++current; });
    QObject::connect(&model, &QAbstractItemModel::dataChanged, [&] { ++changed; });
    QObject::connect(&model, &QAbstractItemModel::modelReset, [&] { ++reset; });
    // Rows are zero based and RecNo is one based, so RecNo 2 maps to row 1; the move must emit
    // currentRowChanged exactly once.
    t.ds.Next();
    EXPECT_EQ(model.CurrentRow(), 1);
    ASSERT_EQ(current, 1);

    t.ds.Edit();
    t.ds.FieldByName("Name")->SetAsStringValue("Bobby");
    EXPECT_GE(changed, 1);
    EXPECT_EQ(Cell(model, 1, 1), "Bobby");
    t.ds.Cancel();
    EXPECT_EQ(Cell(model, 1, 1), "Bob");

    // The pending appended record shows as an extra last row (row 3 of 4) until Cancel removes it.
    t.ds.Append();
    EXPECT_EQ(model.rowCount(), 4);
    EXPECT_EQ(model.CurrentRow(), 3);
    t.ds.Cancel();
    EXPECT_EQ(model.rowCount(), 3);

    // Filtering out Id 1 makes Bob row 0; the model reports this through a reset.
    t.ds.SetFilter("Id >= 2");
    t.ds.SetFiltered(true);
    EXPECT_EQ(model.rowCount(), 2);
    EXPECT_EQ(Cell(model, 0, 1), "Bob");
    EXPECT_GE(reset, 1);
    // Moving Name to field index 0 makes it column 0; removing Id then leaves one visible column.
    t.ds.FieldByName("Name")->SetIndex(0);
    EXPECT_EQ(model.FieldOfColumn(0)->FieldName(), "Name");
    t.ds.Fields().Remove(t.ds.FieldByName("Id"));
    EXPECT_EQ(model.columnCount(), 1);
    t.ds.Close();
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.columnCount(), 0);
}

TEST(DataSetModel, EditsThroughTheView) {
    Table t;
    TDataSetModel model;
    model.SetDataSource(&t.src);
    EXPECT_TRUE(model.flags(model.index(0, 1)) & Qt::ItemIsEditable);
    // Writing row 2 moves the cursor to RecNo 3 and starts editing; the value stays pending until
    // Post.
    EXPECT_TRUE(model.setData(model.index(2, 1), "Cyd"));
    EXPECT_EQ(t.ds.State(), dsEdit);
    EXPECT_EQ(t.ds.RecNo(), 3);
    t.ds.Post();
    EXPECT_EQ(Cell(model, 2, 1), "Cyd");
    // A failed conversion returns false and keeps its message in LastError.
    EXPECT_FALSE(model.setData(model.index(0, 0), "abc"));
    EXPECT_EQ(model.LastError().toStdString(), "'abc' is not a valid integer value for field 'Id'");
    t.ds.Cancel();
    model.SetCurrentRow(1);
    EXPECT_EQ(t.ds.RecNo(), 2);
    // Without AutoEdit, setData cannot start editing, so it fails and the cell keeps its value.
    t.src.SetAutoEdit(false);
    EXPECT_FALSE(model.setData(model.index(1, 1), "x"));
    EXPECT_EQ(Cell(model, 1, 1), "Bob");
}
