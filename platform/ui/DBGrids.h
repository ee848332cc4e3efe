#pragma once

// The data-aware grid: a QTableView over a TDataSetModel, one view row per
// record of the data set and one view column per grid column. The view's
// current row and the data set's cursor follow each other both ways.
//
// Every data cell is painted through one pipeline (DrawCell), which a derived
// grid overrides: the canvas it paints on is a TCanvas over the view's
// QPainter, with the brush, pen and font state that cell-drawing handlers
// (OnDrawColumnCell) set before they call DefaultDrawColumnCell for the text.
// TextRect fills the rectangle with the brush and writes the text over it.

#include "platform/db/DB.h"
#include "platform/db/DataSetModel.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Layout.h"

#include <QFont>
#include <QHeaderView>
#include <QPainter>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTableView>

#include <functional>
#include <memory>
#include <vector>

class TDBGrid;

// ---------------------------------------------------------------------------
// Cursors

enum TCursor { crDefault, crHandPoint, crHourGlass };

Qt::CursorShape CursorShape(TCursor cursor);

// Shows the hourglass for the life of the guard, on every way out.
class THourglassCursor {
public:
    THourglassCursor();
    ~THourglassCursor();
    THourglassCursor(const THourglassCursor&) = delete;
    THourglassCursor& operator=(const THourglassCursor&) = delete;
};

// ---------------------------------------------------------------------------
// Canvas

enum TBrushStyle { bsSolid, bsClear };

// Painting state over a QPainter, in the designed form (colours as TColor).
class TCanvas {
public:
    explicit TCanvas(QPainter* painter);

    QPainter* Painter() const { return FPainter; }

    struct TBrush {
        TColor Color = clWindow;
        TBrushStyle Style = bsSolid;
    };
    struct TPen {
        TColor Color = clWindowText;
        int Width = 1;
    };
    TBrush Brush;
    TPen Pen;
    QFont Font;
    TColor FontColor = clWindowText;

    // Fills with the brush (nothing with a clear brush).
    void FillRect(const QRect& rect);
    // Fills rect with the brush, then writes text with its top-left at x, y,
    // clipped to rect.
    void TextRect(const QRect& rect, int x, int y, const QString& text);
    // Writes text inside rect with Qt's text flags (word wrap, alignment).
    void DrawText(const QRect& rect, const QString& text, int flags);
    int TextWidth(const QString& text) const;
    int TextHeight(const QString& text) const;
    // Filled with the brush, outlined with the pen.
    void Polygon(const std::vector<QPoint>& points);
    void Line(const QPoint& from, const QPoint& to);
    void DrawFocusRect(const QRect& rect);

private:
    QPainter* FPainter;
};

// ---------------------------------------------------------------------------
// Options and draw states

enum TDBGridOption : unsigned {
    dgEditing = 1u << 0,
    dgAlwaysShowEditor = 1u << 1,
    dgTitles = 1u << 2,
    dgIndicator = 1u << 3,
    dgColumnResize = 1u << 4,
    dgColLines = 1u << 5,
    dgRowLines = 1u << 6,
    dgTabs = 1u << 7,
    dgRowSelect = 1u << 8,
    dgAlwaysShowSelection = 1u << 9,
    dgConfirmDelete = 1u << 10,
    dgCancelOnExit = 1u << 11,
    dgMultiSelect = 1u << 12,
    dgTitleClick = 1u << 13,
};
using TDBGridOptions = unsigned;

constexpr TDBGridOptions DefaultDBGridOptions = dgEditing | dgTitles | dgIndicator |
                                                dgColumnResize | dgColLines | dgRowLines | dgTabs |
                                                dgConfirmDelete | dgCancelOnExit | dgTitleClick;

enum TGridDrawStateFlag : unsigned {
    gdSelected = 1u << 0, // the focused cell or a selected row
    gdFocused = 1u << 1,  // the grid holds the focus and this is its current cell
    gdFixed = 1u << 2,    // a title or indicator cell
};
using TGridDrawState = unsigned;

// ---------------------------------------------------------------------------
// Columns

class TColumn;

class TColumnTitle {
public:
    explicit TColumnTitle(TColumn* column) : FColumn(column) {}
    const QString& Caption() const { return FCaption; }
    void SetCaption(const QString& value);
    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment value);
    const QFont& Font() const { return FFont; }
    void SetFont(const QFont& value);

private:
    TColumn* FColumn;
    QString FCaption;
    TAlignment FAlignment = taLeftJustify;
    QFont FFont;
};

class TColumn {
public:
    TColumn(TDBGrid* grid, const QFont& font);
    TColumn(const TColumn&) = delete;
    TColumn& operator=(const TColumn&) = delete;

    TDBGrid* Grid() const { return FGrid; }
    int Index() const;

    const QString& FieldName() const { return FFieldName; }
    void SetFieldName(const QString& value);
    // The field of the grid's data set named FieldName; none while inactive.
    TField* Field() const;
    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment value);
    bool Visible() const { return FVisible; }
    void SetVisible(bool value);
    int Width() const { return FWidth; }
    void SetWidth(int value);
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool value) { FReadOnly = value; }
    TColor Color() const { return FColor; }
    void SetColor(TColor value);
    const QFont& Font() const { return FFont; }
    void SetFont(const QFont& value);
    TColumnTitle& Title() { return FTitle; }
    const TColumnTitle& Title() const { return FTitle; }

    void Changed();

private:
    friend class TDBGrid;
    TDBGrid* FGrid;
    QString FFieldName;
    // The field found for FieldName, until the fields or the name change.
    mutable QPointer<TField> FField;
    mutable bool FFieldFound = false;
    TAlignment FAlignment = taLeftJustify;
    bool FVisible = true;
    int FWidth = 64;
    bool FReadOnly = false;
    TColor FColor = clWindow;
    QFont FFont;
    TColumnTitle FTitle;
};

// csDefault: made by the grid from the data set's fields; csCustomized: the
// program's own.
enum TDBGridColumnsState { csDefault, csCustomized };

class TDBGridColumns {
public:
    explicit TDBGridColumns(TDBGrid* grid) : FGrid(grid) {}

    int Count() const { return static_cast<int>(FItems.size()); }
    TColumn* Items(int index) const;
    TColumn* operator[](int index) const { return Items(index); }
    TColumn* Add();
    void Clear();
    TDBGridColumnsState State() const { return FState; }
    void SetState(TDBGridColumnsState value) { FState = value; }
    int IndexOf(const TColumn* column) const;
    // Column changes inside an update reach the view once, at the end.
    void BeginUpdate();
    void EndUpdate();
    bool Updating() const { return FUpdateCount > 0; }

private:
    TDBGrid* FGrid;
    std::vector<std::unique_ptr<TColumn>> FItems;
    TDBGridColumnsState FState = csDefault;
    int FUpdateCount = 0;
};

// ---------------------------------------------------------------------------
// Grid

using TDrawColumnCellEvent = std::function<void(TDBGrid* Sender, const QRect& Rect, int DataCol,
                                                TColumn* Column, TGridDrawState State)>;
using TDBGridClickEvent = std::function<void(TColumn* Column)>;

class TDBGrid : public TControlMixin<QTableView>, public TScalable {
    Q_OBJECT
    CN_CONTROL_PROPERTIES
    Q_PROPERTY(TDataSource* DataSource READ DataSource WRITE SetDataSource)
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
    Q_PROPERTY(int Options READ OptionsValue WRITE SetOptionsValue)

public:
    explicit TDBGrid(QWidget* parent = nullptr);
    ~TDBGrid() override;

    TDataSource* DataSource() const;
    void SetDataSource(TDataSource* value);
    TDataLink& DataLink() const;
    TDataSet* DataSet() const;
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool value) { FReadOnly = value; }

    TDBGridOptions Options() const { return FOptions; }
    virtual void SetOptions(TDBGridOptions value);
    int OptionsValue() const { return int(FOptions); }
    void SetOptionsValue(int value) { SetOptions(TDBGridOptions(value)); }

    TDBGridColumns& Columns() { return FColumns; }
    const TDBGridColumns& Columns() const { return FColumns; }
    const QFont& TitleFont() const { return FTitleFont; }
    void SetTitleFont(const QFont& value);
    // Scaled with its form: the columns' widths and fonts and the title font,
    // which the form's scaling does not reach (the rows follow the fonts).
    void ChangeScale(int M, int D) override;
    TCursor Cursor() const { return FCursor; }
    void SetCursor(TCursor value);
    bool DefaultDrawing() const { return FDefaultDrawing; }
    void SetDefaultDrawing(bool value) { FDefaultDrawing = value; }

    // The selected (current) column, -1 for none; its field.
    int SelectedIndex() const;
    void SetSelectedIndex(int value);
    TField* SelectedField() const;
    // Current data row from 0 (-1 for none) and the number of data rows.
    int Row() const;
    int RowCount() const;
    int DefaultRowHeight() const { return FDefaultRowHeight; }
    int TitleRowHeight() const { return FTitleRowHeight; }
    // Lines between cells, in pixels (0 without dgRowLines / dgColLines).
    int GridLineWidth() const { return 1; }

    // The data column and row of a point in the grid's own coordinates; false
    // on the title row, outside the cells, or in the indicator.
    bool CellAt(const QPoint& point, int& column, int& row) const;
    bool IsTitleAt(const QPoint& point, int& column) const;
    // The rectangle of a data cell in the view's viewport coordinates.
    QRect CellRect(int column, int row) const;
    // Makes the record of a row current.
    void SelectRow(int row);

    // Writes the cell text of a column's field as the grid does by default.
    virtual void DefaultDrawColumnCell(const QRect& rect, int dataCol, TColumn* column,
                                       TGridDrawState state);
    // The canvas of the cell being painted (valid only while painting).
    TCanvas* Canvas() const { return FCanvas; }

    TDrawColumnCellEvent OnDrawColumnCell;
    TDBGridClickEvent OnTitleClick;
    TDBGridClickEvent OnCellClick;
    std::function<void(TDBGrid*Sender)> OnColEnter, OnColExit, OnDblClick;

    // Rebuilds the view from the columns (count, widths, visibility, titles).
    void LayoutChanged();

protected:
    // ---- Hooks of the designed grid -----------------------------------------
    // Builds the columns from the data set (default columns) before they are
    // bound to their fields.
    virtual void DefineFieldMap();
    // The whole painting of a data cell.
    virtual void DrawCell(const QRect& rect, int dataCol, TColumn* column, int row,
                          TGridDrawState state);
    // The title cell (text and, for derived grids, decorations).
    virtual void DrawTitleCell(const QRect& rect, int dataCol, TColumn* column);
    virtual void DrawColumnCell(const QRect& rect, int dataCol, TColumn* column,
                                TGridDrawState state);
    virtual void DoLayoutChanged() {}
    virtual void TitleClick(TColumn* column);
    virtual void CellClick(TColumn* column);
    virtual void ColEnter();
    virtual void ColExit();
    virtual void ColWidthsChanged();
    virtual void DblClick();
    // Whether the in-place editor may open on the selected cell, and whether
    // its field may change now (this one puts the data set into edit state).
    virtual bool CanEditShow();
    virtual bool CanEditModify();
    // Keys, VCL-like: a zeroed key or character is consumed.
    virtual void KeyDown(int& key, Qt::KeyboardModifiers shift);
    virtual void KeyPress(QChar& key);
    virtual void KeyUp(int& key, Qt::KeyboardModifiers shift);
    // Mouse in the grid's own coordinates (title row included).
    virtual void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift,
                           const QPoint& point);
    virtual void MouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers shift,
                           const QPoint& point);
    // The data set's current record changed (scroll or edit of the grid's link).
    virtual void RecordMoved() {}

    TColor DefaultColor() const override { return clWindow; }
    QPalette::ColorRole ColorRole() const override { return QPalette::Base; }

    // Qt events
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void FontChanged() override;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    // Typed letters are the derived grids' (incremental search), not Qt's item search.
    void keyboardSearch(const QString& search) override { (void)search; }

    // Sets the heights the grid's rows and title row are painted with.
    void SetRowHeights(int defaultRowHeight, int titleRowHeight);
    // Applies the cursor to the cells and titles.
    void ApplyCursor();
    // Whether a layout update (columns being rebuilt) runs.
    bool LayoutUpdating() const { return FLayoutLock > 0 || FColumns.Updating(); }
    // The point in the grid's own coordinates.
    QPoint GridPoint(const QWidget* source, const QPoint& point) const;

private:
    class TGridLink;
    class TColumnsModel;
    class TCellDelegate;
    class TTitleHeader;
    class TIndicatorHeader;
    friend class TGridLink;
    friend class TColumnsModel;
    friend class TCellDelegate;
    friend class TTitleHeader;
    friend class TIndicatorHeader;
    friend class TColumn;
    friend class TColumnTitle;
    friend class TDBGridColumns;

    // The columns look their fields up again (new fields, another data set).
    void ForgetColumnFields();
    void PaintCell(QPainter* painter, const QRect& rect, int viewColumn, int row, bool selected);
    void PaintTitle(QPainter* painter, const QRect& rect, int viewColumn);
    void LinkActiveChanged();
    void LinkLayoutChanged();
    void ModelCurrentRowChanged(int row);
    void SyncViewToColumns();
    void InsertOrAppend(bool append);
    void DeleteCurrent();

    std::unique_ptr<TGridLink> FDataLink;
    TDataSetModel* FSourceModel;
    TColumnsModel* FModel;
    TCellDelegate* FDelegate;
    TTitleHeader* FTitleHeader;
    TDBGridColumns FColumns;
    TDBGridOptions FOptions = DefaultDBGridOptions;
    QFont FTitleFont;
    TCanvas* FCanvas = nullptr;
    TCursor FCursor = crDefault;
    int FDefaultRowHeight = 18;
    int FTitleRowHeight = 19;
    int FLayoutLock = 0;
    int FLastColumn = -1;
    bool FReadOnly = false;
    bool FDefaultDrawing = true;
    bool FSyncingRow = false;
};
