/*
 * A data-aware table built on QTableView. A data link forwards the data set's activity, layout,
 * scroll and edit notifications to the grid. Columns are either built from the data set's visible
 * fields (default state) or added by hand (customized state). An inner model shows one view column
 * per grid column over the rows of a data set model. A delegate and two header views send all
 * cell, title and indicator painting through the grid's canvas-based draw methods. The current row
 * is kept in step between the data set model and the view's current index, with a flag that stops
 * each side from echoing the other. Every column change ends in LayoutChanged, which does nothing
 * while a column update is open.
 */
#include "platform/ui/DBGrids.h"

#include "platform/gui/Dialogs.h"
#include "platform/rtl/Guards.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyleOptionFocusRect>

// ---------------------------------------------------------------------------
// Cursors

Qt::CursorShape CursorShape(TCursor cursor) {
    // Only crHandPoint and crHourGlass have their own shape; every other cursor value falls back
    // to the arrow.
    switch (cursor) {
    case crHandPoint:
        return Qt::PointingHandCursor;
    case crHourGlass:
        return Qt::WaitCursor;
    default:
        return Qt::ArrowCursor;
    }
}

THourglassCursor::THourglassCursor() {
    // Qt override cursors form a stack, so nested hourglass scopes each pop their own entry in
    // reverse order.
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

THourglassCursor::~THourglassCursor() {
    QGuiApplication::restoreOverrideCursor();
}

// ---------------------------------------------------------------------------
// Canvas

TCanvas::TCanvas(QPainter* painter) : FPainter(painter) {
    // Font starts as the painter's current font, so text drawn before any Font assignment matches
    // the painter.
    Font = painter->font();
}

void TCanvas::FillRect(const QRect& rect) {
    // A clear brush leaves the area untouched, so TextRect draws its text over whatever was
    // painted there before.
    if (Brush.Style == bsClear)
        return;
    FPainter->fillRect(rect, TColorToQColor(Brush.Color));
}

// Fills rect with the brush and then draws text whose top-left corner is at (x, y). The ascent is
// added because QPainter's point overload takes the baseline. Text is clipped to rect, so a
// caption wider than its cell is cut off. Empty text only fills.
void TCanvas::TextRect(const QRect& rect, int x, int y, const QString& text) {
    FillRect(rect);
    if (text.isEmpty())
        return;
    FPainter->save();
    // The scope exit restores the painter even if drawing throws, so the clip, font and pen never
    // carry over to the next cell.
    const TScopeExit restore([this] { FPainter->restore(); });
    // IntersectClip keeps any clip the view has already set, such as the viewport bounds.
    FPainter->setClipRect(rect, Qt::IntersectClip);
    FPainter->setFont(Font);
    FPainter->setPen(TColorToQColor(FontColor));
    const QFontMetrics metrics(Font);
    FPainter->drawText(QPoint(x, y + metrics.ascent()), text);
}

// Unlike TextRect, this paints no background and lets Qt place the text inside rect using the
// alignment flags.
void TCanvas::DrawText(const QRect& rect, const QString& text, int flags) {
    FPainter->save();
    const TScopeExit restore([this] { FPainter->restore(); });
    FPainter->setClipRect(rect, Qt::IntersectClip);
    FPainter->setFont(Font);
    FPainter->setPen(TColorToQColor(FontColor));
    FPainter->drawText(rect, flags, text);
}

int TCanvas::TextWidth(const QString& text) const {
    return QFontMetrics(Font).horizontalAdvance(text);
}

int TCanvas::TextHeight(const QString& text) const {
    (void)text;
    // The text is ignored: every string gets the font's line height.
    return QFontMetrics(Font).height();
}

void TCanvas::Polygon(const std::vector<QPoint>& points) {
    FPainter->save();
    const TScopeExit restore([this] { FPainter->restore(); });
    FPainter->setPen(QPen(TColorToQColor(Pen.Color), Pen.Width));
    if (Brush.Style == bsClear)
        FPainter->setBrush(Qt::NoBrush);
    else
        FPainter->setBrush(TColorToQColor(Brush.Color));
    // The pen outlines the polygon; the brush fills it unless its style is bsClear.
    FPainter->drawPolygon(points.data(), static_cast<int>(points.size()));
}

void TCanvas::Line(const QPoint& from, const QPoint& to) {
    FPainter->save();
    const TScopeExit restore([this] { FPainter->restore(); });
    FPainter->setPen(QPen(TColorToQColor(Pen.Color), Pen.Width));
    FPainter->drawLine(from, to);
}

void TCanvas::DrawFocusRect(const QRect& rect) {
    FPainter->save();
    const TScopeExit restore([this] { FPainter->restore(); });
    QPen pen(TColorToQColor(FontColor));
    pen.setStyle(Qt::DotLine);
    FPainter->setPen(pen);
    FPainter->setBrush(Qt::NoBrush);
    // With a 1-pixel pen, drawRect covers one pixel past the right and bottom edges. Shrinking the
    // rect by 1 keeps the dotted outline inside rect.
    FPainter->drawRect(rect.adjusted(0, 0, -1, -1));
}

// ---------------------------------------------------------------------------
// Columns

void TColumnTitle::SetCaption(const QString& value) {
    // Only the caption skips an unchanged value; the alignment and font setters always notify the
    // column.
    if (FCaption == value)
        return;
    FCaption = value;
    FColumn->Changed();
}

void TColumnTitle::SetAlignment(TAlignment value) {
    FAlignment = value;
    FColumn->Changed();
}

void TColumnTitle::SetFont(const QFont& value) {
    FFont = value;
    FColumn->Changed();
}

// The title's SetFont calls Changed, which does nothing here because the column is not yet in the
// grid's list and IndexOf returns -1.
TColumn::TColumn(TDBGrid* grid, const QFont& font) : FGrid(grid), FFont(font), FTitle(this) {
    FTitle.SetFont(grid->TitleFont());
}

int TColumn::Index() const {
    // Linear search through the grid's column list; gives -1 once the column has been removed.
    return FGrid->Columns().IndexOf(this);
}

void TColumn::SetFieldName(const QString& value) {
    FFieldName = value;
    // Clearing the found flag makes the next Field() call look the new name up instead of
    // returning the old field.
    FFieldFound = false;
    Changed();
}

TField* TColumn::Field() const {
    TDataSet* ds = FGrid->DataSet();
    // Gives null without a data set, with an empty name, or while the link is inactive, so
    // customized columns show nothing while the data set is closed.
    if (!ds || FFieldName.isEmpty() || !FGrid->DataLink().Active())
        return nullptr;
    // Painting asks for every cell: the name is looked up once.
    if (!FFieldFound || !FField || FField->DataSet() != ds) {
        // The lookup is redone when the cache is marked stale, when it holds null, or when the
        // cached field belongs to another data set, for example after the grid's data source was
        // switched. A name with no match is therefore looked up again on every call.
        FField = ds->FindField(FFieldName);
        FFieldFound = true;
    }
    return FField;
}

void TColumn::SetAlignment(TAlignment value) {
    FAlignment = value;
    Changed();
}

void TColumn::SetVisible(bool value) {
    // Visible and Width skip unchanged values; Alignment, Color and Font always trigger a
    // relayout.
    if (FVisible == value)
        return;
    FVisible = value;
    Changed();
}

void TColumn::SetWidth(int value) {
    if (FWidth == value)
        return;
    FWidth = value;
    Changed();
}

void TColumn::SetColor(TColor value) {
    FColor = value;
    Changed();
}

void TColumn::SetFont(const QFont& value) {
    FFont = value;
    Changed();
}

void TColumn::Changed() {
    // Columns no longer in the list, and changes made between BeginUpdate and EndUpdate, cause no
    // layout here. A batch is laid out once by the final EndUpdate.
    if (!FGrid->Columns().Updating() && FGrid->Columns().IndexOf(this) >= 0)
        FGrid->LayoutChanged();
}

TColumn* TDBGridColumns::Items(int index) const {
    // Out-of-range indexes give null, so callers can pass SelectedIndex() directly even when it is
    // -1.
    if (index < 0 || index >= Count())
        return nullptr;
    return FItems[static_cast<size_t>(index)].get();
}

TColumn* TDBGridColumns::Add() {
    // A new column takes the grid's current font. Marking the list customized stops
    // LinkActiveChanged from clearing it and DefineFieldMap from rebuilding it; DefineFieldMap
    // puts the state back itself.
    FItems.push_back(std::make_unique<TColumn>(FGrid, FGrid->font()));
    FState = csCustomized;
    if (!Updating())
        FGrid->LayoutChanged();
    return FItems.back().get();
}

void TDBGridColumns::Clear() {
    // Without columns the grid is back to making its own from the fields.
    FState = csDefault;
    if (FItems.empty())
        return;
    FItems.clear();
    if (!Updating())
        FGrid->LayoutChanged();
}

int TDBGridColumns::IndexOf(const TColumn* column) const {
    for (size_t i = 0; i < FItems.size(); ++i)
        if (FItems[i].get() == column)
            return static_cast<int>(i);
    return -1;
}

void TDBGridColumns::BeginUpdate() {
    // Updates nest through a counter. Each BeginUpdate needs a matching EndUpdate, and only the
    // outermost one lays out.
    ++FUpdateCount;
}

void TDBGridColumns::EndUpdate() {
    // The counter reaches zero before LayoutChanged runs, so LayoutChanged's own Updating check
    // lets this call through.
    if (--FUpdateCount == 0)
        FGrid->LayoutChanged();
}

// ---------------------------------------------------------------------------
// The grid's own link: columns follow the fields, painting reads any record.

class TDBGrid::TGridLink : public TDataLink {
public:
    // Forwards each notification to the grid. Activity and layout changes rebuild the columns,
    // data and record changes repaint, scrolling moves the current row, and a change of editing
    // state repaints the indicator.
    explicit TGridLink(TDBGrid* grid) : FGrid(grid) { SetVisualControl(true); }

protected:
    void ActiveChanged() override { FGrid->LinkActiveChanged(); }
    void LayoutChanged() override { FGrid->LinkLayoutChanged(); }
    void DataSetChanged() override { FGrid->viewport()->update(); }
    void RecordChanged(TField*) override { FGrid->viewport()->update(); }
    void DataSetScrolled(int) override {
        FGrid->RecordMoved();
        FGrid->viewport()->update();
    }
    void EditingChanged() override {
        // Only the indicator is repainted, because its mark switches between an arrow and a bar
        // with the editing state.
        if (QHeaderView* indicator = FGrid->verticalHeader())
            indicator->viewport()->update();
    }

private:
    TDBGrid* FGrid;
};

// One view column per grid column, the rows of the data set model.
class TDBGrid::TColumnsModel : public QAbstractTableModel {
public:
    // Mirrors the source model's resets and data changes. The grid's columns are not the source's
    // columns, so a change is widened to span every grid column for the changed rows. After a
    // reset the source's current row is applied again, because a model reset clears the view's
    // current index.
    TColumnsModel(TDBGrid* grid, TDataSetModel* source)
        : QAbstractTableModel(grid), FGrid(grid), FSource(source) {
        connect(source, &QAbstractItemModel::modelAboutToBeReset, this,
                [this] { beginResetModel(); });
        connect(source, &QAbstractItemModel::modelReset, this, [this] {
            endResetModel();
            FGrid->ModelCurrentRowChanged(FSource->CurrentRow());
        });
        connect(source, &QAbstractItemModel::dataChanged, this,
                [this](const QModelIndex& topLeft, const QModelIndex& bottomRight) {
                    // With no columns, index(row, -1) would be invalid, so no signal is sent.
                    if (FColumnCount > 0)
                        emit dataChanged(index(topLeft.row(), 0),
                                         index(bottomRight.row(), FColumnCount - 1));
                });
    }

    // The column count is only changed inside a model reset, because views cache the column count.
    // The reset loses section sizes and the current index, which SyncViewToColumns restores right
    // after calling this.
    void SetColumnCount(int count) {
        if (count == FColumnCount)
            return;
        beginResetModel();
        FColumnCount = count;
        endResetModel();
    }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override {
        // A flat table: rows come straight from the source model, and no index has children.
        return parent.isValid() ? 0 : FSource->rowCount();
    }
    int columnCount(const QModelIndex& parent = QModelIndex()) const override {
        return parent.isValid() ? 0 : FColumnCount;
    }
    QVariant data(const QModelIndex& index, int role) const override {
        // Only display and edit requests are answered. The column index selects a grid column's
        // field; the row selects the record buffer the field reads from.
        if (role != Qt::DisplayRole && role != Qt::EditRole)
            return QVariant();
        TColumn* column = FGrid->Columns().Items(index.column());
        TField* field = column ? column->Field() : nullptr;
        if (!field)
            return QVariant();
        // Views ask while painting: no exception may leave here.
        try {
            TDataLink& link = FGrid->DataLink();
            // The scope exit is declared before the record is switched, so the active record
            // returns to -1 even when reading the text throws.
            const TScopeExit back([&link] { link.SetActiveRecord(-1); });
            link.SetActiveRecord(index.row());
            // Display text is the field's formatted form; edit text is its Text, the form the
            // in-place editor starts from.
            return role == Qt::DisplayRole ? field->DisplayText() : field->Text();
        } catch (const Exception&) {
            return QVariant();
        }
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (role != Qt::DisplayRole)
            return QVariant();
        if (orientation == Qt::Vertical)
            return section + 1;
        TColumn* column = FGrid->Columns().Items(section);
        return column ? QVariant(column->Title().Caption()) : QVariant();
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override {
        // Every cell is editable at model level; whether an editor really opens is decided in
        // TDBGrid::edit.
        return QAbstractTableModel::flags(index) | Qt::ItemIsEditable;
    }
    // The in-place editor's text goes to the current record's field.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override {
        TColumn* column = FGrid->Columns().Items(index.column());
        TField* field = column ? column->Field() : nullptr;
        if (role != Qt::EditRole || !field)
            return false;
        // The data set is put into edit state on the first edited value; if that fails, nothing is
        // written and the view keeps the editor's text out of the model.
        if (!FGrid->DataLink().Editing() && !FGrid->DataLink().Edit())
            return false;
        // The row in index is not used: the text goes through the field to whichever record it
        // currently reads.
        field->SetEditText(value.toString());
        return true;
    }

private:
    TDBGrid* FGrid;
    TDataSetModel* FSource;
    // Kept apart from the column list's count so that each change can be wrapped in a model reset.
    int FColumnCount = 0;
};

// Every data cell goes through the grid's paint pipeline.
class TDBGrid::TCellDelegate : public QStyledItemDelegate {
public:
    explicit TCellDelegate(TDBGrid* grid) : QStyledItemDelegate(grid), FGrid(grid) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        // The view's selection flag is passed on, but PaintCell computes its own selected and
        // focused state from the current index.
        FGrid->PaintCell(painter, option.rect, index.column(), index.row(),
                         (option.state & QStyle::State_Selected) != 0);
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        // A line editor starts with the field's edit text. Text-type fields with a positive size
        // also cap its length, so a field of size 20 accepts at most 20 characters.
        if (auto* line = qobject_cast<QLineEdit*>(editor)) {
            TColumn* column = FGrid->Columns().Items(index.column());
            TField* field = column ? column->Field() : nullptr;
            line->setText(field ? field->Text() : QString());
            if (field && field->Size() > 0 && IsTextFieldType(field->DataType()))
                line->setMaxLength(field->Size());
            return;
        }
        QStyledItemDelegate::setEditorData(editor, index);
    }

private:
    TDBGrid* FGrid;
};

// The title row: its cells are painted by the grid; a click is a title click.
class TDBGrid::TTitleHeader : public QHeaderView {
public:
    explicit TTitleHeader(TDBGrid* grid) : QHeaderView(Qt::Horizontal, grid), FGrid(grid) {
        // Clickable sections let presses reach the handlers below. Mouse tracking lets MouseMove
        // see moves even with no button held.
        setSectionsClickable(true);
        setHighlightSections(false);
        setMouseTracking(true);
    }

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override {
        FGrid->PaintTitle(painter, rect, logicalIndex);
    }
    void mousePressEvent(QMouseEvent* event) override {
        // A press over a resize handle shows the split cursor and is not recorded, so dragging a
        // column edge never counts as a title click.
        FPressed = event->button() == Qt::LeftButton && cursor().shape() != Qt::SplitHCursor
                       ? logicalIndexAt(event->position().toPoint())
                       : -1;
        QHeaderView::mousePressEvent(event);
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        QHeaderView::mouseReleaseEvent(event);
        const int section = logicalIndexAt(event->position().toPoint());
        // A title click needs a left-button release over the same section that was pressed;
        // releasing elsewhere sends nothing.
        if (event->button() == Qt::LeftButton && FPressed >= 0 && section == FPressed) {
            FPressed = -1;
            if (TColumn* column = FGrid->Columns().Items(section))
                FGrid->TitleClick(column);
        }
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        QHeaderView::mouseMoveEvent(event);
        // The position is mapped into grid coordinates, so the MouseMove hook sees one coordinate
        // system for the header and the cells.
        FGrid->MouseMove(event->buttons(), event->modifiers(),
                         FGrid->GridPoint(this, event->position().toPoint()));
    }

private:
    TDBGrid* FGrid;
    int FPressed = -1;
};

// The indicator column: an arrow at the current record.
class TDBGrid::TIndicatorHeader : public QHeaderView {
public:
    explicit TIndicatorHeader(TDBGrid* grid) : QHeaderView(Qt::Vertical, grid), FGrid(grid) {
        // Fixed section sizes keep the indicator rows in line with the data rows, whose heights
        // are also fixed.
        setSectionResizeMode(QHeaderView::Fixed);
        setFixedWidth(12);
    }

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override {
        painter->fillRect(rect, TColorToQColor(clBtnFace));
        painter->setPen(TColorToQColor(clBtnShadow));
        painter->drawLine(rect.topRight(), rect.bottomRight());
        painter->drawLine(rect.bottomLeft(), rect.bottomRight());
        // Row() is -1 while the link is inactive, so no row gets a mark then.
        if (logicalIndex != FGrid->Row())
            return;
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setBrush(TColorToQColor(clWindowText));
        painter->setPen(Qt::NoPen);
        const QPoint c = rect.center();
        if (FGrid->DataLink().Editing()) {
            // While editing, the mark is a 2 by 9 pixel bar centred in the section.
            painter->drawRect(QRect(c.x() - 1, c.y() - 4, 2, 9));
            return;
        }
        // Otherwise it is a right-pointing triangle, 4 pixels wide and 8 tall, around the section
        // centre.
        const QPoint points[3] = {QPoint(c.x() - 2, c.y() - 4), QPoint(c.x() + 2, c.y()),
                                  QPoint(c.x() - 2, c.y() + 4)};
        painter->drawPolygon(points, 3);
    }
    // The preferred height is the grid's default row height, matching the fixed data rows.
    QSize sizeHint() const override { return QSize(12, FGrid->DefaultRowHeight()); }

private:
    TDBGrid* FGrid;
};

// ---------------------------------------------------------------------------
// Grid

TDBGrid::TDBGrid(QWidget* parent)
    : TControlMixin<QTableView>(parent), FDataLink(std::make_unique<TGridLink>(this)),
      FSourceModel(new TDataSetModel(this)), FModel(new TColumnsModel(this, FSourceModel)),
      FDelegate(new TCellDelegate(this)), FTitleHeader(new TTitleHeader(this)), FColumns(this),
      FTitleFont(font()) {
    // Both headers are replaced with the grid's own, so title painting, title clicks and the
    // indicator all go through grid code.
    setHorizontalHeader(FTitleHeader);
    setVerticalHeader(new TIndicatorHeader(this));
    setModel(FModel);
    setItemDelegate(FDelegate);
    // Qt selection is switched off; PaintCell highlights cells from the current index instead.
    setSelectionMode(QAbstractItemView::NoSelection);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    setMouseTracking(true);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // A current-row change on the data set side moves the view's current index.
    connect(FSourceModel, &TDataSetModel::currentRowChanged, this,
            [this](int row) { ModelCurrentRowChanged(row); });
    // A user resize writes straight into the column's width, skipping SetWidth so that no relayout
    // follows. FLayoutLock is above zero while SyncViewToColumns resizes sections itself, and
    // those resizes are ignored here.
    connect(horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int section, int, int newSize) {
                if (FLayoutLock > 0)
                    return;
                TColumn* column = FColumns.Items(section);
                if (!column || column->FWidth == newSize)
                    return;
                column->FWidth = newSize;
                ColWidthsChanged();
            });
    // Applies the initial options to the headers, grid lines and edit triggers, then lays out.
    SetOptions(FOptions);
    LayoutChanged();
}

TDBGrid::~TDBGrid() {
    // Both the model and the link are detached from the data source before the grid's members are
    // destroyed.
    FSourceModel->SetDataSource(nullptr);
    FDataLink->SetDataSource(nullptr);
}

TDataSource* TDBGrid::DataSource() const {
    return FDataLink->DataSource();
}

void TDBGrid::SetDataSource(TDataSource* value) {
    if (value == FDataLink->DataSource())
        return;
    // The link and the model always share one data source. LinkActiveChanged is called directly so
    // the columns match the new source at once.
    FDataLink->SetDataSource(value);
    FSourceModel->SetDataSource(value);
    LinkActiveChanged();
}

TDataLink& TDBGrid::DataLink() const {
    return *FDataLink;
}

TDataSet* TDBGrid::DataSet() const {
    return FDataLink->DataSet();
}

void TDBGrid::SetOptions(TDBGridOptions value) {
    FOptions = value;
    horizontalHeader()->setVisible((value & dgTitles) != 0);
    verticalHeader()->setVisible((value & dgIndicator) != 0);
    // Qt has a single grid-line switch, so either line option turns on both row and column lines.
    setShowGrid((value & (dgRowLines | dgColLines)) != 0);
    horizontalHeader()->setSectionResizeMode((value & dgColumnResize) ? QHeaderView::Interactive
                                                                      : QHeaderView::Fixed);
    // With dgEditing, an editor opens on double-click, the platform edit key or any typed key;
    // edit() still checks further conditions.
    setEditTriggers((value & dgEditing)
                        ? (QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                           QAbstractItemView::AnyKeyPressed)
                        : QAbstractItemView::NoEditTriggers);
    setTabKeyNavigation((value & dgTabs) != 0);
    LayoutChanged();
}

void TDBGrid::SetTitleFont(const QFont& value) {
    FTitleFont = value;
    LayoutChanged();
}

void TDBGrid::ChangeScale(int M, int D) {
    // A ratio of 1:1 changes nothing, and a zero divisor is refused.
    if (M == D || D == 0)
        return;
    const TUpdateGuard update(FColumns);
    // The grid's title font only seeds new columns, so each existing column's title font is scaled
    // on its own in the loop.
    FTitleFont = ScaledFont(FTitleFont, M, D);
    for (int i = 0; i < FColumns.Count(); ++i) {
        TColumn* column = FColumns.Items(i);
        column->SetWidth(ScaleValue(column->Width(), M, D));
        column->SetFont(ScaledFont(column->Font(), M, D));
        column->Title().SetFont(ScaledFont(column->Title().Font(), M, D));
    }
}

void TDBGrid::SetCursor(TCursor value) {
    FCursor = value;
    ApplyCursor();
}

void TDBGrid::ApplyCursor() {
    const QCursor shape(CursorShape(FCursor));
    // The cursor is set on the viewport and the title header; the indicator header keeps its own.
    viewport()->setCursor(shape);
    horizontalHeader()->setCursor(shape);
}

int TDBGrid::SelectedIndex() const {
    // Gives -1 when the remembered column is out of range, for example after the column list
    // shrank.
    return FLastColumn >= 0 && FLastColumn < FColumns.Count() ? FLastColumn : -1;
}

void TDBGrid::SetSelectedIndex(int value) {
    if (value < 0 || value >= FColumns.Count())
        return;
    // With no current row (-1), row 0 is used so the column can still be selected.
    const int row = std::max(0, Row());
    // This can run currentChanged, which already updates FLastColumn and fires the column events.
    // The check below then finds equal values and does not fire them a second time.
    setCurrentIndex(FModel->index(row, value));
    if (FLastColumn != value) {
        ColExit();
        FLastColumn = value;
        ColEnter();
    }
}

TField* TDBGrid::SelectedField() const {
    TColumn* column = FColumns.Items(SelectedIndex());
    return column ? column->Field() : nullptr;
}

int TDBGrid::Row() const {
    // -1 whenever the link is inactive, whatever row the model reports.
    return FDataLink->Active() ? FSourceModel->CurrentRow() : -1;
}

int TDBGrid::RowCount() const {
    return FModel->rowCount();
}

// The point is in grid coordinates. Points outside the viewport, such as over a header, give false
// with both outputs at -1.
bool TDBGrid::CellAt(const QPoint& point, int& column, int& row) const {
    column = -1;
    row = -1;
    const QPoint vp = viewport()->mapFrom(this, point);
    if (!viewport()->rect().contains(vp))
        return false;
    const QModelIndex index = indexAt(vp);
    if (!index.isValid())
        return false;
    column = index.column();
    row = index.row();
    return true;
}

bool TDBGrid::IsTitleAt(const QPoint& point, int& column) const {
    column = -1;
    const QHeaderView* header = horizontalHeader();
    // A hidden title row never counts as hit.
    if (!header->isVisible())
        return false;
    const QPoint hp = header->mapFrom(this, point);
    if (!header->rect().contains(hp))
        return false;
    column = header->logicalIndexAt(hp);
    return column >= 0;
}

QRect TDBGrid::CellRect(int column, int row) const {
    // The rectangle is in viewport coordinates, not grid coordinates.
    return visualRect(FModel->index(row, column));
}

QPoint TDBGrid::GridPoint(const QWidget* source, const QPoint& point) const {
    // Maps a point from a child widget (viewport or header) into grid coordinates, the form CellAt
    // and IsTitleAt expect.
    return source->mapTo(this, point);
}

void TDBGrid::SelectRow(int row) {
    FSourceModel->SetCurrentRow(row);
}

void TDBGrid::SetRowHeights(int defaultRowHeight, int titleRowHeight) {
    // Both heights are clamped to at least 1. The minimum section size is lowered to 1 so that
    // small row heights are not raised by the header's own minimum.
    FDefaultRowHeight = std::max(1, defaultRowHeight);
    FTitleRowHeight = std::max(1, titleRowHeight);
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setDefaultSectionSize(FDefaultRowHeight);
    horizontalHeader()->setFixedHeight(FTitleRowHeight);
}

void TDBGrid::ForgetColumnFields() {
    // Each column looks its field up again on its next Field() call.
    for (int i = 0; i < FColumns.Count(); ++i)
        FColumns.Items(i)->FFieldFound = false;
}

void TDBGrid::LinkActiveChanged() {
    ForgetColumnFields();
    // An active link rebuilds default columns from the fields. An inactive link drops default
    // columns but keeps customized ones, whose Field() then returns null.
    if (FDataLink->Active())
        DefineFieldMap();
    else if (FColumns.State() == csDefault)
        FColumns.Clear();
    LayoutChanged();
}

void TDBGrid::LinkLayoutChanged() {
    ForgetColumnFields();
    // A new field layout means fresh lookups and, for default columns, a rebuild; columns are
    // never cleared here.
    if (FDataLink->Active())
        DefineFieldMap();
    LayoutChanged();
}

void TDBGrid::DefineFieldMap() {
    // Customized columns are never replaced by field columns.
    if (FColumns.State() != csDefault)
        return;
    TDataSet* ds = DataSet();
    FColumns.BeginUpdate();
    // Add() marks the list customized, so the scope exit puts the state back to default before
    // EndUpdate runs the single relayout for the whole rebuild.
    const TScopeExit end([this] {
        FColumns.SetState(csDefault);
        FColumns.EndUpdate();
    });
    FColumns.Clear();
    if (!ds)
        return;
    const QFontMetrics metrics(font());
    for (TField* field : ds->Fields()) {
        // Fields that are not visible get no column.
        if (!field->Visible())
            continue;
        TColumn* column = FColumns.Add();
        column->SetFieldName(field->FieldName());
        column->SetAlignment(field->Alignment());
        column->Title().SetCaption(field->DisplayLabel());
        // Width is the larger of the label width and the field's display width in average
        // characters, plus 4. A 30-pixel label, display width 10 and 7-pixel characters give
        // max(30, 70) + 4 = 74.
        column->SetWidth(std::max(metrics.horizontalAdvance(field->DisplayLabel()),
                                  field->DisplayWidth() * metrics.averageCharWidth()) +
                         4);
    }
}

void TDBGrid::LayoutChanged() {
    // Calls made during a column update are dropped; EndUpdate calls again once the update ends.
    if (FColumns.Updating())
        return;
    SyncViewToColumns();
    DoLayoutChanged();
    viewport()->update();
    horizontalHeader()->viewport()->update();
}

void TDBGrid::SyncViewToColumns() {
    // Raised for the duration of this call, so the sectionResized handler ignores the resizes made
    // here.
    const TValueRestorer<int> lock(FLayoutLock, FLayoutLock + 1);
    FModel->SetColumnCount(FColumns.Count());
    for (int i = 0; i < FColumns.Count(); ++i) {
        TColumn* column = FColumns.Items(i);
        setColumnHidden(i, !column->Visible());
        // Hidden columns keep their section size. A visible section is resized only when its size
        // differs, which avoids needless header work.
        if (horizontalHeader()->sectionSize(i) != column->Width() && column->Visible())
            horizontalHeader()->resizeSection(i, column->Width());
    }
    // An out-of-range remembered column falls back to the first visible one. With columns 0 to 2
    // and column 0 hidden, it becomes 1; with none visible it stays -1.
    if (FLastColumn >= FColumns.Count())
        FLastColumn = -1;
    if (FLastColumn < 0) {
        for (int i = 0; i < FColumns.Count(); ++i)
            if (FColumns.Items(i)->Visible()) {
                FLastColumn = i;
                break;
            }
    }
    // Reapplies the current row, since the model reset above cleared the view's current index.
    ModelCurrentRowChanged(FSourceModel->CurrentRow());
}

void TDBGrid::ModelCurrentRowChanged(int row) {
    // The guard stops re-entry. setCurrentIndex below runs currentChanged, which sees the flag and
    // neither pushes the row back to the model nor fires column events.
    if (FSyncingRow)
        return;
    const TValueRestorer<bool> syncing(FSyncingRow, true);
    const int column = SelectedIndex();
    if (row < 0 || column < 0) {
        // NoUpdate moves only the current index; the selection stays empty because painting uses
        // the current index.
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    } else {
        const QModelIndex index = FModel->index(row, column);
        if (currentIndex() != index)
            selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
        scrollTo(index);
    }
    verticalHeader()->viewport()->update();
    viewport()->update();
}

// Handles moves made in the view, by mouse or keys. A column change fires ColExit, records the
// column, then fires ColEnter. A row change is pushed to the data set model under the guard, so
// the model's reply does not come back through ModelCurrentRowChanged.
void TDBGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableView::currentChanged(current, previous);
    if (FSyncingRow || !current.isValid())
        return;
    if (current.column() != FLastColumn) {
        ColExit();
        FLastColumn = current.column();
        ColEnter();
    }
    if (current.row() != FSourceModel->CurrentRow()) {
        const TValueRestorer<bool> syncing(FSyncingRow, true);
        FSourceModel->SetCurrentRow(current.row());
    }
    // A move the data set refused (a record that does not post) puts the view back.
    if (current.row() != FSourceModel->CurrentRow())
        ModelCurrentRowChanged(FSourceModel->CurrentRow());
    verticalHeader()->viewport()->update();
    viewport()->update();
}

// Paints one cell through a canvas that FCanvas points to only for this call. A cell is selected
// when it is current, or when it is in the current row under dgRowSelect. It is focused only when
// it is the current cell and the grid has focus. For example, with the current cell at row 4,
// column 2 and dgRowSelect set, cell (4, 0) is selected but not focused.
void TDBGrid::PaintCell(QPainter* painter, const QRect& rect, int viewColumn, int row, bool) {
    TColumn* column = FColumns.Items(viewColumn);
    if (!column)
        return;
    TCanvas canvas(painter);
    const TValueRestorer<TCanvas*> canvasScope(FCanvas, &canvas);
    TGridDrawState state = 0;
    const QModelIndex current = currentIndex();
    if (current.isValid() && row == current.row()) {
        if (viewColumn == current.column() || (FOptions & dgRowSelect))
            state |= gdSelected;
        if (viewColumn == current.column() && hasFocus())
            state |= gdFocused;
    }
    TDataLink& link = *FDataLink;
    const TScopeExit back([&link] { link.SetActiveRecord(-1); });
    // Fields read the record at this row while drawing. The scope exit declared above puts the
    // active record back to -1 even if drawing throws.
    if (link.Active())
        link.SetActiveRecord(row);
    painter->save();
    const TScopeExit restore([painter] { painter->restore(); });
    DrawCell(rect, viewColumn, column, row, state);
}

void TDBGrid::PaintTitle(QPainter* painter, const QRect& rect, int viewColumn) {
    TColumn* column = FColumns.Items(viewColumn);
    if (!column)
        return;
    TCanvas canvas(painter);
    const TValueRestorer<TCanvas*> canvasScope(FCanvas, &canvas);
    painter->save();
    const TScopeExit restore([painter] { painter->restore(); });
    DrawTitleCell(rect, viewColumn, column);
}

void TDBGrid::DrawCell(const QRect& rect, int dataCol, TColumn* column, int row,
                       TGridDrawState state) {
    (void)row;
    // FCanvas is only valid during PaintCell or PaintTitle, which set it just before calling here.
    TCanvas& canvas = *FCanvas;
    canvas.Font = column->Font();
    canvas.FontColor = clWindowText;
    canvas.Brush.Color = column->Color();
    // The highlight needs the selected state and either focus or dgAlwaysShowSelection or
    // dgRowSelect. Without these, an unfocused grid shows its current cell in the column colour.
    if ((state & gdSelected) &&
        ((state & gdFocused) || (FOptions & (dgAlwaysShowSelection | dgRowSelect)))) {
        canvas.Brush.Color = clHighlight;
        canvas.FontColor = clHighlightText;
    }
    // A disabled grid uses grey text even on highlighted cells.
    if (!isEnabled())
        canvas.FontColor = clGrayText;
    if (FDefaultDrawing)
        DefaultDrawColumnCell(rect, dataCol, column, state);
    // The hook always runs, after the default drawing when that is on, so it can paint over the
    // default text.
    DrawColumnCell(rect, dataCol, column, state);
    // Under dgRowSelect the whole row is highlighted, and no focus rectangle marks a single cell.
    if ((state & gdFocused) && !(FOptions & dgRowSelect))
        canvas.DrawFocusRect(rect);
}

void TDBGrid::DrawTitleCell(const QRect& rect, int dataCol, TColumn* column) {
    (void)dataCol;
    TCanvas& canvas = *FCanvas;
    canvas.Brush.Color = clBtnFace;
    canvas.Font = column->Title().Font();
    canvas.FontColor = clBtnText;
    const QString text = column->Title().Caption();
    const int width = canvas.TextWidth(text);
    // Left text starts 2 pixels in. Right text ends 2 pixels before rect.right(): in a rect
    // spanning 0 to 99 with 40-pixel text, x = 99 - 40 - 2 = 57. Centred text in a 100-pixel rect
    // gives x = 30.
    int x = rect.left() + 2;
    if (column->Title().Alignment() == taRightJustify)
        x = rect.right() - width - 2;
    else if (column->Title().Alignment() == taCenter)
        x = rect.left() + (rect.width() - width) / 2;
    // Centred vertically by font height: a 20-pixel title with a 14-pixel font starts 3 pixels
    // down.
    canvas.TextRect(rect, x, rect.top() + (rect.height() - canvas.TextHeight(text)) / 2, text);
    canvas.Pen.Color = clBtnShadow;
    // Shadow lines on the bottom and right edges separate the title cells.
    canvas.Line(rect.bottomLeft(), rect.bottomRight());
    canvas.Line(rect.topRight(), rect.bottomRight());
}

void TDBGrid::DefaultDrawColumnCell(const QRect& rect, int dataCol, TColumn* column,
                                    TGridDrawState state) {
    (void)dataCol;
    (void)state;
    // The field reads the record PaintCell made active; a column without a field only gets its
    // background filled.
    TField* field = column->Field();
    const QString text = field ? field->DisplayText() : QString();
    const int width = FCanvas->TextWidth(text);
    int x = rect.left() + 2;
    if (column->Alignment() == taRightJustify)
        x = rect.right() - width - 2;
    else if (column->Alignment() == taCenter)
        x = rect.left() + (rect.width() - width) / 2;
    // The text keeps a fixed 2-pixel top margin rather than being centred like titles.
    FCanvas->TextRect(rect, x, rect.top() + 2, text);
}

void TDBGrid::DrawColumnCell(const QRect& rect, int dataCol, TColumn* column,
                             TGridDrawState state) {
    if (OnDrawColumnCell)
        OnDrawColumnCell(this, rect, dataCol, column, state);
}

void TDBGrid::TitleClick(TColumn* column) {
    // Title clicks reach the handler only with dgTitleClick set.
    if ((FOptions & dgTitleClick) && OnTitleClick)
        OnTitleClick(column);
}

void TDBGrid::CellClick(TColumn* column) {
    if (OnCellClick)
        OnCellClick(column);
}

void TDBGrid::ColEnter() {
    if (OnColEnter)
        OnColEnter(this);
}

void TDBGrid::ColExit() {
    if (OnColExit)
        OnColExit(this);
}

// Does nothing here; runs after a user resize has written a new column width.
void TDBGrid::ColWidthsChanged() {}

void TDBGrid::DblClick() {
    if (OnDblClick)
        OnDblClick(this);
}

bool TDBGrid::CanEditShow() {
    // The editor may show only with editing on, whole-row selection off, a writable grid, an
    // active link, a selected column, and no layout update in progress.
    return (FOptions & dgEditing) && !(FOptions & dgRowSelect) && !FReadOnly &&
           FDataLink->Active() && SelectedIndex() >= 0 && !LayoutUpdating();
}

bool TDBGrid::CanEditModify() {
    // Returns true only once the data set is in edit state. The Edit() call below is a side effect
    // of asking.
    if (FReadOnly || !FDataLink->Active() || FDataLink->ReadOnly())
        return false;
    TColumn* column = FColumns.Items(SelectedIndex());
    TField* field = column ? column->Field() : nullptr;
    if (!column || column->ReadOnly() || !field || !field->CanModify())
        return false;
    // Blob fields are editable only when the field has a text-setting handler.
    if (field->IsBlob() && !field->OnSetText)
        return false;
    FDataLink->Edit();
    return FDataLink->Editing();
}

bool TDBGrid::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
    if (state() == EditingState)
        return QTableView::edit(index, trigger, event);
    // Qt offers every current change and click here; only the grid's own triggers
    // may start the editor (and put the data set into edit state).
    if (trigger != AllEditTriggers && !(editTriggers() & trigger))
        return false;
    // CanEditModify is checked last because it puts the data set into edit state. Short-circuiting
    // means that only happens once every other check has passed.
    if (!(FOptions & dgEditing) || !CanEditShow() || !CanEditModify())
        return false;
    return QTableView::edit(index, trigger, event);
}

void TDBGrid::InsertOrAppend(bool append) {
    TDataSet* ds = DataSet();
    // Nothing happens without a data set, on a read-only grid, or when the data set cannot be
    // modified.
    if (!ds || FReadOnly || !ds->CanModify())
        return;
    if (append)
        ds->Append();
    else
        ds->Insert();
}

void TDBGrid::DeleteCurrent() {
    TDataSet* ds = DataSet();
    if (!ds || FReadOnly || !ds->CanModify() || ds->IsEmpty())
        return;
    // The confirmation defaults to Cancel; any answer but OK keeps the record.
    if (FOptions & dgConfirmDelete) {
        TMessageDialogRequest request;
        request.Text = QStringLiteral("Delete record?");
        request.DlgType = mtConfirmation;
        request.Buttons = TMsgDlgButtons{mbOK, mbCancel};
        request.DefaultButton = mbCancel;
        if (Dialogs().MessageDialog(request) != mrOk)
            return;
    }
    ds->Delete();
}

// Setting key to 0 marks the key as handled, and keyPressEvent then stops. Insert alone inserts a
// record and Ctrl+Delete deletes one, but only with dgEditing.
void TDBGrid::KeyDown(int& key, Qt::KeyboardModifiers shift) {
    TDataSet* ds = DataSet();
    if (!ds || !FDataLink->Active())
        return;
    const bool editing = (FOptions & dgEditing) != 0;
    switch (key) {
    case Qt::Key_Insert:
        if (editing && shift == Qt::NoModifier) {
            InsertOrAppend(false);
            key = 0;
        }
        break;
    case Qt::Key_Delete:
        if (editing && shift == Qt::ControlModifier) {
            DeleteCurrent();
            key = 0;
        }
        break;
    case Qt::Key_Down:
        // Down past the last record appends one, only where editing is on.
        if (shift == Qt::NoModifier && Row() == RowCount() - 1) {
            if (editing && ds->State() != dsInsert)
                InsertOrAppend(true);
            key = 0;
        }
        break;
    case Qt::Key_Escape:
        // With an editor open, Escape goes to Qt first to close it; only without one does it
        // cancel the data set's edit.
        if (FDataLink->Editing() && state() != EditingState) {
            ds->Cancel();
            key = 0;
        }
        break;
    default:
        break;
    }
}

// Receives the typed character; setting it to null stops default handling.
void TDBGrid::KeyPress(QChar& key) {
    (void)key;
}

void TDBGrid::KeyUp(int& key, Qt::KeyboardModifiers shift) {
    (void)key;
    (void)shift;
}

// KeyDown runs first, and a zeroed key ends the event. A KeyDown that rewrites key to another
// non-zero value does not change what QTableView receives, since the event is passed on as it
// came.
void TDBGrid::keyPressEvent(QKeyEvent* event) {
    int key = event->key();
    KeyDown(key, event->modifiers());
    if (key == 0) {
        event->accept();
        return;
    }
    const QString text = event->text();
    // Only printable text without Ctrl or Alt reaches KeyPress, and Return and Enter arrive as
    // '\r'.
    if (!text.isEmpty() && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        QChar ch = text.at(0);
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            ch = QChar('\r');
        KeyPress(ch);
        if (ch.isNull()) {
            event->accept();
            return;
        }
    }
    QTableView::keyPressEvent(event);
}

void TDBGrid::keyReleaseEvent(QKeyEvent* event) {
    int key = event->key();
    KeyUp(key, event->modifiers());
    if (key == 0) {
        event->accept();
        return;
    }
    QTableView::keyReleaseEvent(event);
}

void TDBGrid::MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, const QPoint& point) {
    (void)shift;
    int column = -1;
    int row = -1;
    // Only left clicks on a data cell count as a cell click; headers and empty space below the
    // rows do not.
    if (button == Qt::LeftButton && CellAt(point, column, row))
        CellClick(FColumns.Items(column));
}

void TDBGrid::MouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers shift,
                        const QPoint& point) {
    (void)buttons;
    (void)shift;
    (void)point;
}

void TDBGrid::mousePressEvent(QMouseEvent* event) {
    // Qt handles the press first, so the current cell has already moved to the clicked cell when
    // MouseDown runs.
    QTableView::mousePressEvent(event);
    MouseDown(event->button(), event->modifiers(),
              GridPoint(viewport(), event->position().toPoint()));
}

void TDBGrid::mouseMoveEvent(QMouseEvent* event) {
    QTableView::mouseMoveEvent(event);
    MouseMove(event->buttons(), event->modifiers(),
              GridPoint(viewport(), event->position().toPoint()));
}

void TDBGrid::mouseDoubleClickEvent(QMouseEvent* event) {
    QTableView::mouseDoubleClickEvent(event);
    // Runs after Qt's own handling, which may already have opened the editor through the
    // double-click trigger.
    DblClick();
}

void TDBGrid::FontChanged() {
    TControlMixin<QTableView>::FontChanged();
    // Only the layout is redone: existing columns keep their fonts, while columns built later
    // measure and draw with the new grid font.
    LayoutChanged();
}
