#pragma once

// Shows a data set to Qt's item views: one row per record in the data set's present
// order (a record being inserted included), one column per visible field in field
// order. The model follows the data set through a data link: scrolling moves
// CurrentRow, changes of a record update its row, and other changes reset the model.

#include "platform/db/DB.h"

#include <QAbstractTableModel>
#include <QPointer>

#include <memory>
#include <vector>

class TDataSetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TDataSetModel(QObject* parent = nullptr);
    ~TDataSetModel() override;

    TDataSource* DataSource() const;
    void SetDataSource(TDataSource* value);
    TField* FieldOfColumn(int column) const;
    int ColumnOfField(const TField* field) const;
    // Row of the data set's current record, -1 when there is none.
    int CurrentRow() const { return FCurrentRow; }
    // Makes the record of a row current (posting a pending edit first).
    void SetCurrentRow(int row);
    // Message of the last edit a view could not store.
    const QString& LastError() const { return FLastError; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

signals:
    void currentRowChanged(int row);

private:
    class TLink;
    friend class TLink;
    void ResetFromDataSet();
    void RecordChanged(TField* field);
    void DataSetChanged();
    void UpdateCurrentRow();

    std::unique_ptr<TLink> FLink;
    std::vector<QPointer<TField>> FColumns;
    int FRowCount = 0;
    int FCurrentRow = -1;
    QString FLastError;
};
