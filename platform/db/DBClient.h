#pragma once

// The in-memory client data set: records kept in memory with field definitions,
// indexes (unique ones enforced at post), a change log, master/detail links, nested
// data sets and the XML data-packet file (LoadFromFile / SaveToFile).
//
// A nested data set (SetDataSetField) keeps its records inside the master record and
// writes them there at once; those changes are not part of the master's change log.

#include "platform/db/DB.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

enum TUpdateStatus { usUnmodified, usModified, usInserted, usDeleted };

// The forms of a data-packet file: XML (written as UTF-8 either way) and the
// binary form of the original platform, which is not supported here.
enum TDataPacketFormat { dfBinary, dfXML, dfXMLUTF8 };

// The records of one client data set, or of one nested data set inside a master
// record (a nested field's value holds its record set).
struct TClientRowSet {
    struct TRow {
        std::vector<QVariant> Values;
        std::vector<QVariant> Original;
        TUpdateStatus Status = usUnmodified;
    };
    std::unordered_map<qint64, TRow> Rows;
    std::vector<qint64> Order; // deleted rows stay here until the log is merged
    qint64 NextId = 0;
};
using TClientRowSetPtr = std::shared_ptr<TClientRowSet>;
Q_DECLARE_METATYPE(TClientRowSetPtr)

class TClientDataSet : public TDataSet {
    Q_OBJECT
    Q_PROPERTY(QString IndexFieldNames READ IndexFieldNames WRITE SetIndexFieldNames)
    Q_PROPERTY(QString IndexName READ IndexName WRITE SetIndexName)
    Q_PROPERTY(QString FileName READ FileName WRITE SetFileName)
    Q_PROPERTY(bool LogChanges READ LogChanges WRITE SetLogChanges)
    Q_PROPERTY(QString MasterFields READ MasterFields WRITE SetMasterFields)
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)

public:
    explicit TClientDataSet(QObject* owner = nullptr);
    ~TClientDataSet() override;

    // Opens an empty data set with the field definitions (made from the persistent
    // fields when there are none).
    void CreateDataSet();
    // Deletes every record (not logged as changes).
    void EmptyDataSet();

    // File. Opening with a FileName loads that file when it exists; closing saves to it
    // when the data were changed since they were loaded.
    const QString& FileName() const { return FFileName; }
    void SetFileName(const QString& value) { FFileName = value; }
    // Loading replaces the field definitions and the records and opens the data set.
    // A file that is not a valid data packet raises EDatabaseError naming the file and
    // leaves the data set closed.
    void LoadFromFile(const QString& fileName = QString());
    // Writes the data packet (UTF-8 XML) atomically; the data set must be open.
    void SaveToFile(const QString& fileName = QString());
    // dfBinary raises EDatabaseError naming the file and writes nothing.
    void SaveToFile(const QString& fileName, TDataPacketFormat format);
    void LoadFromStream(TStream& stream);
    void SaveToStream(TStream& stream);
    // The data packet as bytes.
    QByteArray XMLData();
    void SetXMLData(const QByteArray& data);

    // Indexes
    TIndexDefs& IndexDefs() { return FIndexDefs; }
    void AddIndex(const QString& name, const QString& fields, TIndexOptions options,
                  const QString& descFields = QString(), const QString& caseInsFields = QString());
    void DeleteIndex(const QString& name);
    const QString& IndexName() const { return FIndexName; }
    void SetIndexName(const QString& value);
    const QString& IndexFieldNames() const { return FIndexFieldNames; }
    void SetIndexFieldNames(const QString& value);

    // Change log
    bool LogChanges() const { return FLogChanges; }
    void SetLogChanges(bool value) { FLogChanges = value; }
    int ChangeCount() const;
    void MergeChangeLog();
    // Stores the changes. There is no provider in this program: a data set with
    // a FileName writes its records, change log merged, to that file
    // atomically and then merges its log; without a file name it raises. A
    // write that fails raises EDatabaseError naming the file and keeps the
    // change log. Returns the number of records that failed (always 0: the
    // file takes all or none), whatever maxErrors allows.
    int ApplyUpdates(int maxErrors);
    virtual void CancelUpdates();
    TUpdateStatus UpdateStatus() const;

    // Master/detail: the records whose detail index fields equal MasterFields of the
    // master's current record.
    TDataSource* MasterSource() const;
    void SetMasterSource(TDataSource* value);
    const QString& MasterFields() const { return FMasterFields; }
    void SetMasterFields(const QString& value);

    bool ReadOnly() const { return FReadOnlyFlag; }
    void SetReadOnly(bool value);
    bool CanModify() const override;

    void SetDataSetField(TDataSetField* value) override;
    void ParentChanged() override;

    // Limits of what a file may declare.
    static constexpr qint64 MaxFileSize = 256LL * 1024 * 1024;
    static constexpr int MaxFieldCount = 4096;
    static constexpr int MaxFieldWidth = 1024 * 1024;

protected:
    void InternalOpen() override;
    void InternalClose() override;
    void InternalInitFieldDefs() override;
    std::vector<qint64> InternalRecordIds() const override;
    QVariant InternalGetValue(qint64 recordId, const TField* field) const override;
    qint64 InternalPost(qint64 recordId, const TRecordBuffer& buffer, qint64 insertBefore) override;
    void InternalDelete(qint64 recordId) override;
    void InternalCheckPost(qint64 recordId, const TRecordBuffer& buffer) override;
    bool InternalRecordInRange(qint64 recordId) const override;
    void InternalInitRecord() override;
    void DataEventHook(TDataEvent event, TField* field) override;
    std::vector<TSortKey> InternalSortKeys() const override;

private:
    class TMasterLink;
    friend class TMasterLink;
    using TRow = TClientRowSet::TRow;

    void MasterChanged();
    void IndexChanged();
    std::vector<TField*> DetailFields() const;
    void CheckUnique(const TIndexDef& index, qint64 recordId, const std::vector<QVariant>& values);
    std::vector<QVariant> RowValuesFromBuffer(const TRow* row, const TRecordBuffer& buffer) const;
    QByteArray WritePacket();
    QByteArray PacketData() const;
    QByteArray PacketData(const TClientRowSet* rows) const;
    void ReadPacket(const QByteArray& data, const QString& sourceName);

    TClientRowSet* Store() const;
    TClientRowSet& WritableStore();
    struct TUniqueKeys {
        std::vector<std::pair<size_t, bool>> Columns; // column, ignoring case
        QHash<QString, int> Counts;
    };
    TUniqueKeys& UniqueKeys(const TIndexDef& index);
    static QString KeyText(const TUniqueKeys& keys, const std::vector<QVariant>& values);
    void UpdateUniqueKeys(const std::vector<QVariant>* oldValues,
                          const std::vector<QVariant>* newValues);
    std::map<QString, TUniqueKeys> FUniqueKeys; // by upper-case index name, built on demand

    TClientRowSetPtr FStore;       // own records (not nested)
    TClientRowSetPtr FNestedStore; // the master record's records (nested)
    bool FHaveData = false;
    bool FDirty = false;
    bool FLogChanges = true;
    bool FReadOnlyFlag = false;
    QString FFileName;
    QString FIndexName;
    QString FIndexFieldNames;
    QString FMasterFields;
    TIndexDefs FIndexDefs;
    std::unique_ptr<TMasterLink> FMasterLink;
};
