/*
 * Presents an active data set as a flat Qt table: one column per visible field and one row per
 * display record. A TLink data link receives the data set's notifications and turns them into
 * model resets, dataChanged signals or currentRowChanged. The columns and row count are cached in
 * FColumns and FRowCount, and only ResetFromDataSet rebuilds them. Cells are read by briefly
 * pointing the link's active record at the requested row. Edits and row changes go through the
 * data set's own navigation and editing, and their exceptions are kept in FLastError instead of
 * reaching the view.
 */
#include "platform/db/DataSetModel.h"

#include "platform/rtl/Guards.h"

// Activation and layout changes rebuild the whole model, since fields may appear or vanish.
// Scrolling only updates the current row.
class TDataSetModel::TLink : public TDataLink {
public:
    explicit TLink(TDataSetModel* model) : FModel(model) {}

protected:
    void ActiveChanged() override { FModel->ResetFromDataSet(); }
    void DataSetChanged() override { FModel->DataSetChanged(); }
    void DataSetScrolled(int distance) override {
        (void)distance;
        FModel->UpdateCurrentRow();
    }
    void LayoutChanged() override { FModel->ResetFromDataSet(); }
    void RecordChanged(TField* field) override { FModel->RecordChanged(field); }

private:
    TDataSetModel* FModel;
};

TDataSetModel::TDataSetModel(QObject* parent)
    : QAbstractTableModel(parent), FLink(std::make_unique<TLink>(this)) {}

TDataSetModel::~TDataSetModel() {
    // Detaching the source first stops notifications from reaching a model that is being
    // destroyed.
    FLink->SetDataSource(nullptr);
}

TDataSource* TDataSetModel::DataSource() const {
    return FLink->DataSource();
}

void TDataSetModel::SetDataSource(TDataSource* value) {
    FLink->SetDataSource(value);
    ResetFromDataSet();
}

TField* TDataSetModel::FieldOfColumn(int column) const {
    if (column < 0 || column >= static_cast<int>(FColumns.size()))
        return nullptr;
    return FColumns[static_cast<size_t>(column)];
}

int TDataSetModel::ColumnOfField(const TField* field) const {
    for (size_t i = 0; i < FColumns.size(); ++i)
        if (FColumns[i] == field)
            return static_cast<int>(i);
    return -1;
}

// The cached columns and row count change only between beginResetModel and endResetModel. When the
// link is inactive or has no data set, the model is left empty.
void TDataSetModel::ResetFromDataSet() {
    beginResetModel();
    FColumns.clear();
    FRowCount = 0;
    TDataSet* ds = FLink->DataSet();
    if (FLink->Active() && ds) {
        for (TField* f : ds->Fields())
            if (f->Visible())
                FColumns.emplace_back(f);
        FRowCount = ds->DisplayRecordCount();
    }
    endResetModel();
    UpdateCurrentRow();
}

void TDataSetModel::DataSetChanged() {
    TDataSet* ds = FLink->DataSet();
    // A change in record count cannot be signalled with dataChanged, so it falls back to a full
    // reset. Otherwise every cell is marked as changed.
    if (!ds || ds->DisplayRecordCount() != FRowCount) {
        ResetFromDataSet();
        return;
    }
    if (FRowCount > 0 && !FColumns.empty())
        emit dataChanged(index(0, 0), index(FRowCount - 1, static_cast<int>(FColumns.size()) - 1));
    UpdateCurrentRow();
}

void TDataSetModel::RecordChanged(TField* field) {
    TDataSet* ds = FLink->DataSet();
    if (!ds)
        return;
    if (ds->DisplayRecordCount() != FRowCount) {
        ResetFromDataSet();
        return;
    }
    const int row = ds->CurrentDisplayRecord();
    if (row < 0 || FColumns.empty())
        return;
    // Calculated fields may follow any change: the whole row is refreshed.
    (void)field;
    emit dataChanged(index(row, 0), index(row, static_cast<int>(FColumns.size()) - 1));
}

void TDataSetModel::UpdateCurrentRow() {
    TDataSet* ds = FLink->DataSet();
    const int row = (FLink->Active() && ds) ? ds->CurrentDisplayRecord() : -1;
    if (row != FCurrentRow) {
        FCurrentRow = row;
        emit currentRowChanged(row);
    }
}

void TDataSetModel::SetCurrentRow(int row) {
    TDataSet* ds = FLink->DataSet();
    // Rows out of range, or already current, are ignored. SetRecNo counts from 1, hence row + 1.
    if (!ds || !FLink->Active() || row == FCurrentRow || row < 0 || row >= FRowCount)
        return;
    try {
        ds->CheckBrowseMode();
        ds->SetRecNo(row + 1);
    } catch (const Exception& e) {
        FLastError = e.Message();
    }
}

int TDataSetModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : FRowCount;
}

int TDataSetModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(FColumns.size());
}

QVariant TDataSetModel::data(const QModelIndex& index, int role) const {
    TField* field = FieldOfColumn(index.column());
    if (!index.isValid() || !field || !field->DataSet() || index.row() >= FRowCount)
        return QVariant();
    if (role == Qt::TextAlignmentRole) {
        switch (field->Alignment()) {
        case taRightJustify:
            return int(Qt::AlignRight | Qt::AlignVCenter);
        case taCenter:
            return int(Qt::AlignHCenter | Qt::AlignVCenter);
        default:
            return int(Qt::AlignLeft | Qt::AlignVCenter);
        }
    }
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return QVariant();
    // Views ask while painting: no exception may leave here.
    try {
        // The scope guard sets the active record back to -1 on every exit, so reading a cell never
        // leaves the link pointed at the painted row, even when DisplayText throws.
        const TScopeExit backToCurrent([this] { FLink->SetActiveRecord(-1); });
        FLink->SetActiveRecord(index.row());
        return role == Qt::DisplayRole ? field->DisplayText() : field->Text();
    } catch (const Exception&) {
        return QVariant();
    }
}

QVariant TDataSetModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole)
        return QVariant();
    if (orientation == Qt::Vertical)
        return section + 1;
    TField* field = FieldOfColumn(section);
    return field ? QVariant(field->DisplayLabel()) : QVariant();
}

Qt::ItemFlags TDataSetModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags result = QAbstractTableModel::flags(index);
    TField* field = FieldOfColumn(index.column());
    // A cell is editable only when its field allows changes, a source is attached and the link is
    // not read-only.
    if (field && field->CanModify() && DataSource() && !FLink->ReadOnly())
        result |= Qt::ItemIsEditable;
    return result;
}

bool TDataSetModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    TField* field = FieldOfColumn(index.column());
    TDataSet* ds = FLink->DataSet();
    if (role != Qt::EditRole || !field || !ds || !index.isValid())
        return false;
    try {
        // Moving to another row first ends any pending edit through CheckBrowseMode. Edit
        // returning false means the data set could not enter edit mode, so nothing is written.
        if (index.row() != ds->CurrentDisplayRecord()) {
            ds->CheckBrowseMode();
            ds->SetRecNo(index.row() + 1);
        }
        if (!FLink->Edit())
            return false;
        field->SetEditText(value.toString());
        FLastError.clear();
        return true;
    } catch (const Exception& e) {
        FLastError = e.Message();
        return false;
    }
}
