/*
 * An office suite kept in memory for tests. Loading a URL gives a fake document over shared
 * TFakeDocumentData, and each object it hands out (cursor, text table, cell, field master,
 * graphic, sheet range) holds that same data and the same call log, so a change made through one
 * handle shows through the others and to the test. Most calls that change the data first append a
 * TOfficeCall with their name and arguments. Handles find their record again by name or index on
 * every access, so a table or master that has been disposed throws DisposedException when used
 * later. Storing to a URL copies the data into Documents under that URL, so the stored file can be
 * loaded again. Text calls and spreadsheet calls first check the kind of the document.
 */
#include "support/OfficeTesting.h"

#include <QFile>
#include <QRegularExpression>
#include <QUrl>

#include <algorithm>

namespace {

using TLog = std::shared_ptr<std::vector<TOfficeCall>>;
using TData = std::shared_ptr<TFakeDocumentData>;

// Column letters for text-table cells, where index 0 is A and index 26 is a; a text-table cell
// name therefore has one letter, which allows at most 52 columns.
const QString Letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

// The error each fake object raises for a property it lacks or refuses to set, with the property
// name as its message.
EOfficeError NoProperty(const QString& name) {
    return EOfficeError("com.sun.star.beans.UnknownPropertyException", name);
}

// Properties kept in a map; the named ones of an object come first.
class TFakeObject : public virtual IOfficeObject {
public:
    // Lists whatever Props() returns, so subclasses that build their properties from shared data
    // are listed in the same way; the std::map keeps the list sorted by name.
    TOfficeProperties Properties() const override {
        TOfficeProperties list;
        for (const auto& [name, value] : Props())
            list.push_back({name, value});
        return list;
    }
    // Reads through Props() on every call, so a value just changed in the shared data is seen at
    // once; an unknown name throws UnknownPropertyException.
    Variant GetProperty(const QString& name) const override {
        const auto props = Props();
        auto it = props.find(name);
        if (it == props.end())
            throw NoProperty(name);
        return it->second;
    }
    // Settable decides and Set stores: the base class accepts any name into FProps, and subclasses
    // either narrow the accepted names or write into the shared data.
    void SetProperty(const QString& name, const Variant& value) override {
        if (!Settable(name))
            throw NoProperty(name);
        Set(name, value);
    }

protected:
    virtual std::map<QString, Variant> Props() const { return FProps; }
    virtual bool Settable(const QString&) const { return true; }
    virtual void Set(const QString& name, const Variant& value) { FProps[name] = value; }
    // This object's own properties. It is used by the cursor's defaults and by cell-range
    // settings; subclasses that override both Props and Set ignore it.
    std::map<QString, Variant> FProps;
};

// A field returned by CreateUserField. It keeps only the full master name, which a cursor writes
// into the text as <master>.
class TFakeTextField : public TFakeObject, public IOfficeTextField {
public:
    TFakeTextField(TData data, QString master)
        : FData(std::move(data)), FMaster(std::move(master)) {}
    TData FData;
    QString FMaster;
};

class TFakeMaster : public TFakeObject, public IOfficeFieldMaster {
public:
    TFakeMaster(TData data, TLog log, QString name)
        : FData(std::move(data)), FLog(std::move(log)), FName(std::move(name)) {}
    // Logs the call, then removes the master from the shared data unless the test marked it
    // SurvivesDispose. After removal, any property read through a handle on it throws
    // DisposedException.
    void Dispose() override {
        FLog->push_back({"DisposeMaster", {FName}, {}});
        auto& masters = FData->Masters;
        auto it = std::find_if(masters.begin(), masters.end(),
                               [&](const TFakeFieldMaster& m) { return m.Name == FName; });
        if (it != masters.end() && !it->SurvivesDispose)
            masters.erase(it);
    }

protected:
    // Read from the shared master on each call. Name is the part after the last dot, so
    // com.sun.star.text.FieldMaster.User.Score gives Score.
    std::map<QString, Variant> Props() const override {
        TFakeFieldMaster* m = FData->Master(FName);
        if (!m)
            throw EOfficeError("com.sun.star.lang.DisposedException", FName);
        return {{"Content", m->Content}, {"Name", m->Name.section('.', -1)}};
    }
    // Only Content can be set; SetProperty with any other name throws UnknownPropertyException.
    bool Settable(const QString& name) const override { return name == "Content"; }
    // Stores the content as text in the shared master, so a table cell that shows a field of this
    // master shows the new text at once.
    void Set(const QString& name, const Variant& value) override {
        FLog->push_back({"SetContent", {FName, value.AsString()}, {}});
        FData->Master(FName)->Content = value.AsString();
        Q_UNUSED(name);
    }

private:
    TData FData;
    TLog FLog;
    QString FName;
};

// Text goes into a string: the document's, or a cell's.
class TFakeCursor : public TFakeObject, public IOfficeTextCursor {
public:
    // The target text is reached through a function returning a reference. This lets one cursor
    // type write into either the document body or a single table entry. FWhere names that target
    // in each log entry.
    TFakeCursor(TData data, TLog log, std::function<QString&()> text, QString where)
        : FData(std::move(data)), FLog(std::move(log)), FText(std::move(text)),
          FWhere(std::move(where)) {
        // Defaults that a caller may read or overwrite; changing them has no effect on the text.
        FProps = {{"CharHeight", 12.0}, {"CharFontName", QString("Liberation Serif")}};
    }
    void InsertString(const QString& text) override {
        FLog->push_back({"InsertString", {FWhere, text}, {}});
        FText() += text;
    }
    void InsertLineBreak() override {
        FLog->push_back({"InsertLineBreak", {FWhere}, {}});
        FText() += "\n";
    }
    // Accepts only fields made by this fake, because the reference cast throws std::bad_cast for
    // any other kind. The text gets a <master> marker, which a table cell's Text() later replaces
    // with the master's content.
    void InsertField(IOfficeTextField& field) override {
        const QString master = dynamic_cast<TFakeTextField&>(field).FMaster;
        FLog->push_back({"InsertField", {FWhere, master}, {}});
        FText() += "<" + master + ">";
    }
    std::unique_ptr<IOfficeTextTable> InsertTextTable(const QString& name, int rows,
                                                      int columns) override;

private:
    TData FData;
    TLog FLog;
    std::function<QString&()> FText;
    QString FWhere;
};

// A handle on one entry of a text table, found again by table name, row and column on each access.
class TFakeTextCell : public TFakeObject, public IOfficeTextCell {
public:
    TFakeTextCell(TData data, TLog log, QString table, int row, int column)
        : FData(std::move(data)), FLog(std::move(log)), FTable(std::move(table)), FRow(row),
          FColumn(column) {}
    // Column letter from Letters plus a 1-based row, so row 2 and column 1 give B3.
    QString Name() const override { return Letters.at(FColumn) + QString::number(FRow + 1); }
    // A field shows its master's content, as the office displays it.
    QString Text() const override {
        // Works on a copy, so the stored entry keeps its <master> markers. A marker whose master
        // has been removed is left as it is.
        QString text = Ref();
        for (const TFakeFieldMaster& master : FData->Masters)
            text.replace("<" + master.Name + ">", master.Content);
        return text;
    }
    // Logged as table name and cell name, such as Table1.B3.
    void ClearText() override {
        FLog->push_back({"ClearText", {FTable + "." + Name()}, {}});
        Ref().clear();
    }
    // The cursor writes straight into this entry. Its lambda captures this, so the cursor must not
    // outlive the cell handle that made it.
    std::unique_ptr<IOfficeTextCursor> CreateCursor() override {
        return std::make_unique<TFakeCursor>(
            FData, FLog, [this]() -> QString& { return Ref(); }, FTable + "." + Name());
    }

protected:
    // Built fresh each time from defaults plus the table's CellProperties whose keys start with
    // this cell's name and a slash, such as B3/BackColor; a stored value overrides the default.
    std::map<QString, Variant> Props() const override {
        std::map<QString, Variant> props = {{"BackColor", -1}, {"CellName", Name()}};
        const QString prefix = Name() + "/";
        for (const auto& [key, value] : FData->Table(FTable)->CellProperties)
            if (key.startsWith(prefix))
                props[key.mid(prefix.size())] = value;
        return props;
    }
    // CellName is derived from the position, so it is the one property that cannot be set.
    bool Settable(const QString& name) const override { return name != "CellName"; }
    // Stored in the table record under a key such as B3/BackColor, so a new handle on the same
    // cell sees it. Inserting rows later does not move these keys.
    void Set(const QString& name, const Variant& value) override {
        FLog->push_back({"SetCellProperty", {FTable + "." + Name(), name, value.AsString()}, {}});
        FData->Table(FTable)->CellProperties[Name() + "/" + name] = value;
    }

private:
    // at() throws std::out_of_range if the row or column no longer exists beneath this handle.
    QString& Ref() const { return FData->Table(FTable)->Rows.at(FRow).at(FColumn); }
    TData FData;
    TLog FLog;
    QString FTable;
    int FRow, FColumn;
};

class TFakeTable : public TFakeObject, public IOfficeTextTable {
public:
    TFakeTable(TData data, TLog log, QString name)
        : FData(std::move(data)), FLog(std::move(log)), FName(std::move(name)) {}
    QString Name() const override { return FName; }
    // Goes through Table(), so it throws DisposedException once the table has been disposed.
    int RowCount() const override { return int(Table().Rows.size()); }
    // New rows take the width of the first row, or one column when the table is empty. The index
    // is clamped, so -1 inserts at the top and a large index appends. For example, InsertRows(1,
    // 2) on 3 rows of 2 columns gives 5 rows, with empty rows at positions 1 and 2.
    void InsertRows(int index, int count) override {
        FLog->push_back(
            {"InsertTableRows", {FName, QString::number(index), QString::number(count)}, {}});
        auto& rows = Table().Rows;
        const size_t columns = rows.empty() ? 1 : rows.front().size();
        rows.insert(rows.begin() + std::clamp<int>(index, 0, int(rows.size())), count,
                    std::vector<QString>(columns));
    }
    // The end is capped at the row count, so RemoveRows(2, 5) on three rows removes only row 2.
    void RemoveRows(int index, int count) override {
        FLog->push_back(
            {"RemoveTableRows", {FName, QString::number(index), QString::number(count)}, {}});
        auto& rows = Table().Rows;
        rows.erase(rows.begin() + index,
                   rows.begin() + std::min<int>(index + count, int(rows.size())));
    }
    // Accepts one letter and a 1-based row, so B3 means column 1, row 2. A name that does not
    // match, a row outside the table, or a column beyond that row's width gives null.
    std::unique_ptr<IOfficeTextCell> CellByName(const QString& name) override {
        static const QRegularExpression cellName("^([A-Za-z])([0-9]+)$");
        const auto match = cellName.match(name);
        if (!match.hasMatch())
            return nullptr;
        const int column = int(Letters.indexOf(match.captured(1)));
        const int row = match.captured(2).toInt() - 1;
        const auto& rows = Table().Rows;
        if (row < 0 || row >= int(rows.size()) || column >= int(rows.at(row).size()))
            return nullptr;
        return std::make_unique<TFakeTextCell>(FData, FLog, FName, row, column);
    }
    // Removes every table with this name from the shared data; any handle on it then throws
    // DisposedException through Table().
    void Dispose() override {
        FLog->push_back({"DisposeTable", {FName}, {}});
        auto& tables = FData->Tables;
        tables.erase(std::remove_if(tables.begin(), tables.end(),
                                    [&](const TFakeTextTable& t) { return t.Name == FName; }),
                     tables.end());
    }

private:
    // Looked up by name on each call, so the handle still finds its record after other tables are
    // added or removed from the vector.
    TFakeTextTable& Table() const {
        TFakeTextTable* table = FData->Table(FName);
        if (!table)
            throw EOfficeError("com.sun.star.lang.DisposedException", FName);
        return *table;
    }
    TData FData;
    TLog FLog;
    QString FName;
};

// An empty name becomes Table plus one more than the current table count, such as Table3 when two
// tables exist. The table is rows by columns of empty entries with no cell properties, and the
// text at the cursor is left unchanged.
std::unique_ptr<IOfficeTextTable> TFakeCursor::InsertTextTable(const QString& name, int rows,
                                                               int columns) {
    const QString tableName =
        name.isEmpty() ? "Table" + QString::number(FData->Tables.size() + 1) : name;
    FLog->push_back({"InsertTextTable",
                     {FWhere, tableName, QString::number(rows), QString::number(columns)},
                     {}});
    FData->Tables.push_back(
        {tableName, std::vector<std::vector<QString>>(rows, std::vector<QString>(columns)), {}});
    return std::make_unique<TFakeTable>(FData, FLog, tableName);
}

// Addressed by its index in Graphics. Because Settable refuses every name, SetProperty on a
// graphic always throws UnknownPropertyException.
class TFakeGraphicObject : public TFakeObject, public IOfficeGraphic {
public:
    TFakeGraphicObject(TData data, TLog log, size_t index)
        : FData(std::move(data)), FLog(std::move(log)), FIndex(index) {}
    QString Name() const override { return Graphic().Name; }
    QString OriginURL() const override { return Graphic().URL; }
    // Logged with the graphic's name and the new URL; OriginURL returns that URL afterwards.
    void SetGraphicURL(const QString& url) override {
        FLog->push_back({"SetGraphicURL", {Graphic().Name, url}, {}});
        Graphic().URL = url;
    }

protected:
    std::map<QString, Variant> Props() const override {
        return {{"HyperLinkName", Graphic().HyperLinkName}, {"Name", Graphic().Name}};
    }
    bool Settable(const QString&) const override { return false; }

private:
    TFakeGraphic& Graphic() const { return FData->Graphics.at(FIndex); }
    TData FData;
    TLog FLog;
    size_t FIndex;
};

// Found again on each access through TFakeDocumentData::Cell by its A1-style name. That lookup
// creates an empty cell for a position never written, so even reading a blank cell adds it to the
// map.
class TFakeSheetCellObject : public TFakeObject, public IOfficeSheetCell {
public:
    TFakeSheetCellObject(TData data, TLog log, QString sheet, int column, int row)
        : FData(std::move(data)), FLog(std::move(log)), FSheet(std::move(sheet)), FColumn(column),
          FRow(row) {}
    QString Formula() const override { return Cell().Formula; }
    void SetFormula(const QString& formula) override {
        FLog->push_back({"SetFormula", {CellName(FColumn, FRow), formula}, {}});
        Cell().Formula = formula;
    }
    // Text goes into the same Formula field that SetFormula uses, so Formula() returns it
    // afterwards.
    void SetString(const QString& text) override {
        FLog->push_back({"SetString", {CellName(FColumn, FRow), text}, {}});
        Cell().Formula = text;
    }
    QString Annotation() const override { return Cell().Annotation; }

protected:
    // CellBackColor defaults to -1 unless the cell's own properties set it.
    std::map<QString, Variant> Props() const override {
        std::map<QString, Variant> props = {{"CellBackColor", -1}};
        for (const auto& [name, value] : Cell().Properties)
            props[name] = value;
        return props;
    }
    void Set(const QString& name, const Variant& value) override {
        FLog->push_back({"SetCellProperty", {CellName(FColumn, FRow), name, value.AsString()}, {}});
        Cell().Properties[name] = value;
    }

private:
    TFakeSheetCell& Cell() const { return FData->Cell(CellName(FColumn, FRow), FSheet); }
    TData FData;
    TLog FLog;
    QString FSheet;
    int FColumn, FRow;
};

class TFakeCellRange : public TFakeObject, public IOfficeCellRange {
public:
    TFakeCellRange(TData data, TLog log, QString sheet, TFakeNamedRange area)
        : FData(std::move(data)), FLog(std::move(log)), FSheet(std::move(sheet)), FArea(area) {}
    // Bounds are inclusive, so A1:B3 has Top 0 and Bottom 2, which gives 3 rows.
    int RowCount() const override { return FArea.Bottom - FArea.Top + 1; }
    int ColumnCount() const override { return FArea.Right - FArea.Left + 1; }
    // The index counts from the range's top. Every cell of the sheet at or below that row moves
    // down by count. The cells are rebuilt into a second map so that a shifted key cannot
    // overwrite a cell not yet moved. For example, with Top 4, InsertRows(1, 2) moves a cell at
    // row 5 to row 7.
    void InsertRows(int index, int count) override {
        FLog->push_back({"InsertSheetRows",
                         {FSheet, QString::number(FArea.Top + index), QString::number(count)},
                         {}});
        const int at = FArea.Top + index;
        auto& cells = FData->Cells[FSheet];
        std::map<std::pair<int, int>, TFakeSheetCell> moved;
        for (auto& [pos, cell] : cells)
            moved[{pos.first >= at ? pos.first + count : pos.first, pos.second}] = cell;
        cells = std::move(moved);
        // Ranges holding the row grow; ranges below it move down.
        for (auto& [name, range] : FData->NamedRanges) {
            if (range.Sheet != FSheet)
                continue;
            if (range.Top >= at)
                range.Top += count;
            if (range.Bottom >= at)
                range.Bottom += count;
        }
        // This handle holds its own copy of the area, so it is grown here separately. Range
        // handles made earlier keep their old bounds.
        if (FArea.Bottom >= at)
            FArea.Bottom += count;
    }
    // Positions are relative to the range and anything outside it gives null, so (0, 0) of B2:C3
    // is cell B2.
    std::unique_ptr<IOfficeSheetCell> CellByPosition(int column, int row) override {
        if (column < 0 || row < 0 || column >= ColumnCount() || row >= RowCount())
            return nullptr;
        return std::make_unique<TFakeSheetCellObject>(FData, FLog, FSheet, FArea.Left + column,
                                                      FArea.Top + row);
    }

protected:
    // Range settings stay on this handle only; they are logged but not written to any cell.
    void Set(const QString& name, const Variant& value) override {
        FLog->push_back({"SetRangeProperty", {name, value.AsString()}, {}});
        FProps[name] = value;
    }

private:
    TData FData;
    TLog FLog;
    QString FSheet;
    TFakeNamedRange FArea;
};

class TFakeSheet : public TFakeObject, public IOfficeSheet {
public:
    TFakeSheet(TData data, TLog log, QString name)
        : FData(std::move(data)), FLog(std::move(log)), FName(std::move(name)) {}
    // A cell is the top-left corner of whatever range the name gives, so both C4:D5 and a named
    // range give their first cell.
    std::unique_ptr<IOfficeSheetCell> CellByName(const QString& name) override {
        std::unique_ptr<IOfficeCellRange> range = RangeByName(name);
        return range ? range->CellByPosition(0, 0) : nullptr;
    }
    // A named range is tried first and keeps its own sheet, even when that sheet differs from this
    // one. Otherwise the name must be one or two A1-style corners on this sheet, so A1 and A1:A1
    // give the same cell; more than two corners, or a corner that does not parse, gives null.
    std::unique_ptr<IOfficeCellRange> RangeByName(const QString& name) override {
        auto named = FData->NamedRanges.find(name);
        if (named != FData->NamedRanges.end())
            return std::make_unique<TFakeCellRange>(FData, FLog, named->second.Sheet,
                                                    named->second);
        const QStringList corners = name.split(':');
        TFakeNamedRange area{FName};
        if (corners.size() > 2 || !ParseCellName(corners.front(), area.Left, area.Top))
            return nullptr;
        area.Right = area.Left;
        area.Bottom = area.Top;
        if (corners.size() == 2 && !ParseCellName(corners.back(), area.Right, area.Bottom))
            return nullptr;
        return std::make_unique<TFakeCellRange>(FData, FLog, FName, area);
    }

private:
    TData FData;
    TLog FLog;
    QString FName;
};

// Holds pointers into the suite, so changing StoreError or WriteStoredFiles after loading affects
// later stores. The suite must outlive the document.
class TFakeDocument : public IOfficeDocument {
public:
    TFakeDocument(TData data, TLog log, const std::optional<EOfficeError>* storeError,
                  const bool* writeFiles, std::map<QString, TData>* documents)
        : FData(std::move(data)), FLog(std::move(log)), FStoreError(storeError),
          FWriteFiles(writeFiles), FDocuments(documents) {}

    // Logs the call only; it writes no file.
    void Store() override { Record("Store", {}, {}); }
    void StoreAsURL(const QString& url, const TOfficeProperties& args) override {
        Record("StoreAsURL", {url}, args);
        WriteFile(url);
    }
    void StoreToURL(const QString& url, const TOfficeProperties& args) override {
        Record("StoreToURL", {url}, args);
        WriteFile(url);
    }
    // Only sets the flag for tests to inspect; loading the same data again clears it.
    void Dispose() override {
        FLog->push_back({"Dispose", {}, {}});
        FData->Disposed = true;
    }
    void SetPrinter(const TOfficeProperties& args) override {
        FLog->push_back({"SetPrinter", {}, args});
    }
    void Print(const TOfficeProperties& args) override { FLog->push_back({"Print", {}, args}); }
    QString Title() const override { return FData->Title; }
    QString Description() const override { return FData->Description; }
    void SetTitleAndDescription(const QString& title, const QString& description) override {
        FLog->push_back({"SetTitleAndDescription", {title, description}, {}});
        FData->Title = title;
        FData->Description = description;
    }

    // The lambda holds its own share of the data, so the text outlives this document handle for as
    // long as the cursor exists.
    std::unique_ptr<IOfficeTextCursor> CreateTextCursor() override {
        Writer();
        TData data = FData;
        return std::make_unique<TFakeCursor>(
            FData, FLog, [data]() -> QString& { return data->Text; }, "Text");
    }
    QStringList FieldMasterNames() const override {
        Writer();
        QStringList names;
        for (const TFakeFieldMaster& m : FData->Masters)
            names << m.Name;
        return names;
    }
    std::unique_ptr<IOfficeFieldMaster> FieldMasterByName(const QString& name) override {
        Writer();
        if (!FData->Master(name))
            return nullptr;
        return std::make_unique<TFakeMaster>(FData, FLog, name);
    }
    // Adds a master named com.sun.star.text.FieldMaster.User plus the given name, holding the
    // given content. The field is not in the text until a cursor inserts it. Calling twice with
    // one name adds two masters, and lookups find the first.
    std::unique_ptr<IOfficeTextField> CreateUserField(const QString& name,
                                                      const QString& content) override {
        Writer();
        const QString master = "com.sun.star.text.FieldMaster.User." + name;
        FLog->push_back({"CreateUserField", {name, content}, {}});
        FData->Masters.push_back({master, content});
        return std::make_unique<TFakeTextField>(FData, master);
    }
    void RefreshTextFields() override {
        Writer();
        FLog->push_back({"RefreshTextFields", {}, {}});
    }
    QStringList TextTableNames() const override {
        Writer();
        QStringList names;
        for (const TFakeTextTable& t : FData->Tables)
            names << t.Name;
        return names;
    }
    std::unique_ptr<IOfficeTextTable> TextTableByName(const QString& name) override {
        Writer();
        if (!FData->Table(name))
            return nullptr;
        return std::make_unique<TFakeTable>(FData, FLog, name);
    }
    std::vector<std::unique_ptr<IOfficeGraphic>> GraphicObjects() override {
        Writer();
        std::vector<std::unique_ptr<IOfficeGraphic>> list;
        for (size_t i = 0; i < FData->Graphics.size(); ++i)
            list.push_back(std::make_unique<TFakeGraphicObject>(FData, FLog, i));
        return list;
    }

    // An empty name picks the first sheet, which needs SheetNames to hold at least one entry.
    std::unique_ptr<IOfficeSheet> Sheet(const QString& name) override {
        Calc();
        const QString sheet = name.isEmpty() ? FData->SheetNames.front() : name;
        if (std::find(FData->SheetNames.begin(), FData->SheetNames.end(), sheet) ==
            FData->SheetNames.end())
            throw EOfficeError("com.sun.star.container.NoSuchElementException", sheet);
        return std::make_unique<TFakeSheet>(FData, FLog, sheet);
    }
    QStringList NamedRangeNames() const override {
        Calc();
        QStringList names;
        for (const auto& [name, range] : FData->NamedRanges)
            names << name;
        return names;
    }
    // Gives $Sheet.A1 for a single cell and $Sheet.A1:C4 for a larger area; at() throws
    // std::out_of_range for an unknown name.
    QString NamedRangeContent(const QString& name) const override {
        Calc();
        const TFakeNamedRange& r = FData->NamedRanges.at(name);
        QString content = "$" + r.Sheet + "." + CellName(r.Left, r.Top);
        if (r.Right != r.Left || r.Bottom != r.Top)
            content += ":" + CellName(r.Right, r.Bottom);
        return content;
    }

private:
    // A set StoreError is thrown before logging, so a failed store leaves no entry in the log.
    void Record(const QString& name, const QStringList& args, const TOfficeProperties& props) {
        if (*FStoreError)
            throw **FStoreError;
        FLog->push_back({name, args, props});
    }
    // Does nothing unless the suite is set to write files, and throws IOException when the file
    // cannot be opened. The copy captures the document as it is now, so later edits to the open
    // document do not reach what loading this URL returns.
    void WriteFile(const QString& url) const {
        if (!*FWriteFiles)
            return;
        QFile file(QUrl(url).toLocalFile());
        if (!file.open(QIODevice::WriteOnly))
            throw EOfficeError("com.sun.star.io.IOException", "cannot write " + url);
        file.write("stored by the fake office");
        // What was stored opens again as it was stored.
        auto copy = std::make_shared<TFakeDocumentData>(*FData);
        copy->Disposed = false;
        (*FDocuments)[url] = copy;
    }
    // Kind is what followed private:factory/ when loading, or what the test put in the data; text
    // calls need swriter and sheet calls need scalc.
    void Writer() const {
        if (FData->Kind != "swriter")
            throw EOfficeError("com.sun.star.uno.RuntimeException", "not a text document");
    }
    void Calc() const {
        if (FData->Kind != "scalc")
            throw EOfficeError("com.sun.star.uno.RuntimeException", "not a spreadsheet");
    }
    TData FData;
    TLog FLog;
    const std::optional<EOfficeError>* FStoreError;
    const bool* FWriteFiles;
    std::map<QString, TData>* FDocuments;
};

} // namespace

// Up to three capital letters and a 1-based row, each optionally preceded by $. The letters count
// in base 26 with A as 1, then one is subtracted, so AB gives 1*26+2=28 and column 27. Row 0 and
// lowercase letters are refused.
bool ParseCellName(const QString& name, int& column, int& row) {
    static const QRegularExpression cell("^\\$?([A-Z]{1,3})\\$?([0-9]+)$");
    const auto match = cell.match(name);
    if (!match.hasMatch() || match.captured(2).toInt() < 1)
        return false;
    column = 0;
    for (QChar c : match.captured(1))
        column = column * 26 + (c.unicode() - 'A' + 1);
    column -= 1;
    row = match.captured(2).toInt() - 1;
    return true;
}

// The inverse of ParseCellName. For column 27, c is 28, which gives B; then c is 1, which gives A;
// so the result is AB. Row 0 is written as 1.
QString CellName(int column, int row) {
    QString letters;
    for (int c = column + 1; c > 0; c = (c - 1) / 26)
        letters.prepend(QChar('A' + (c - 1) % 26));
    return letters + QString::number(row + 1);
}

// Keys are (row, column) within each sheet. operator[] creates an empty cell, and an empty sheet
// map, for positions never used; a name that does not parse throws.
TFakeSheetCell& TFakeDocumentData::Cell(const QString& name, const QString& sheet) {
    int column = 0, row = 0;
    if (!ParseCellName(name, column, row))
        throw EOfficeError("com.sun.star.uno.RuntimeException", "bad cell name " + name);
    return Cells[sheet][{row, column}];
}

// Returns the first table with this name, or null; the pointer stays valid only until Tables is
// resized.
TFakeTextTable* TFakeDocumentData::Table(const QString& name) {
    for (TFakeTextTable& t : Tables)
        if (t.Name == name)
            return &t;
    return nullptr;
}

// Returns the first master with this name, or null; with duplicate names, later ones are never
// found.
TFakeFieldMaster* TFakeDocumentData::Master(const QString& name) {
    for (TFakeFieldMaster& m : Masters)
        if (m.Name == name)
            return &m;
    return nullptr;
}

// The hook runs before the error check, so a test can set ConnectError or inspect state at connect
// time. When an error is set, the call is still logged but FConnected keeps its old value.
void TRecordingOfficeSuite::Connect() {
    Log->push_back({"Connect", {}, {}});
    if (OnConnect)
        OnConnect();
    if (ConnectError)
        throw *ConnectError;
    FConnected = true;
}

// Each call is logged first, even when it then returns null or throws. Other URLs must already be
// in Documents, and their data object is shared rather than copied, so edits made after one load
// show in the next. Loading also clears Disposed and records the data as LastDocument.
std::unique_ptr<IOfficeDocument>
TRecordingOfficeSuite::LoadComponentFromURL(const QString& url, const QString& targetFrame,
                                            int searchFlags, const TOfficeProperties& args) {
    Log->push_back(
        {"LoadComponentFromURL", {url, targetFrame, QString::number(searchFlags)}, args});
    if (ReturnNoDocument)
        return nullptr;
    TData data;
    if (url.startsWith("private:factory/")) {
        data = std::make_shared<TFakeDocumentData>();
        // 16 is the length of private:factory/, so private:factory/scalc gives the kind scalc.
        data->Kind = url.mid(16);
    } else {
        auto it = Documents.find(url);
        if (it == Documents.end())
            throw EOfficeError("com.sun.star.lang.IllegalArgumentException",
                               "Unsupported URL <" + url + ">");
        data = it->second;
    }
    data->Disposed = false;
    LastDocument = data;
    return std::make_unique<TFakeDocument>(data, Log, &StoreError, &WriteStoredFiles, &Documents);
}

QString TRecordingOfficeSuite::SubstitutePathVariable(const QString& variable) {
    return "file:///fake/" + variable.mid(2, variable.size() - 3);
}

// Names of all logged calls, in the order they were made.
QStringList TRecordingOfficeSuite::CallNames() const {
    QStringList names;
    for (const TOfficeCall& call : *Log)
        names << call.Name;
    return names;
}

// Returns the first call with this name, or null; the pointer stays valid only until Log grows.
const TOfficeCall* TRecordingOfficeSuite::FindCall(const QString& name) const {
    for (const TOfficeCall& call : *Log)
        if (call.Name == name)
            return &call;
    return nullptr;
}
