#pragma once

// What the program asks of the office suite (LibreOffice), as a small
// interface of our own: start and connect, load or create a document, store
// and export it, fill Writer user fields, text tables and pictures, and Calc
// cells and named ranges. The UNO backend (UnoOffice) stands behind it in the
// program; tests put a recording fake in its place.
//
// Objects of a document (a field master, a table, a cell, a picture) are
// handed out as owned handles; a handle outlives nothing: it is used while
// its document is open. Errors of the suite raise EOfficeError with the
// suite's type name ("com.sun.star.io.IOException") and its message.
// Main thread only.

#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Variants.h"

#include <QMetaType>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class EOfficeError : public Exception {
public:
    EOfficeError(const QString& typeName, const QString& message);
    const char* ClassName() const override { return "EOfficeError"; }
    // The suite's exception type, "com.sun.star.uno.RuntimeException" and the like.
    const QString& TypeName() const { return FTypeName; }

private:
    QString FTypeName;
};

// The suite did not answer within its time limit (starting, connecting or a
// call): it is not missing, it is slow or hung.
class EOfficeTimeout : public EOfficeError {
public:
    using EOfficeError::EOfficeError;
    const char* ClassName() const override { return "EOfficeTimeout"; }
};

// The user stopped the operation while the suite was being reached.
class EOfficeStopped : public EOfficeError {
public:
    using EOfficeError::EOfficeError;
    const char* ClassName() const override { return "EOfficeStopped"; }
};

// A named value handed to the suite (load and store arguments, printer and
// print settings) or read from it (an object's properties).
struct TOfficeProperty {
    QString Name;
    Variant Value;
    bool operator==(const TOfficeProperty&) const = default;
};
using TOfficeProperties = std::vector<TOfficeProperty>;

// A value read from the suite that no Variant holds (a structure, an object,
// a list): only the name of its type comes across.
struct TOfficeOtherValue {
    QString TypeName;
    bool operator==(const TOfficeOtherValue&) const = default;
};
Q_DECLARE_METATYPE(TOfficeOtherValue)

// Anything of a document with properties.
class IOfficeObject {
public:
    virtual ~IOfficeObject();
    // Every property with its value, in the suite's order.
    virtual TOfficeProperties Properties() const = 0;
    // Raises EOfficeError for a property the object lacks or a value it refuses.
    virtual Variant GetProperty(const QString& name) const = 0;
    virtual void SetProperty(const QString& name, const Variant& value) = 0;
};

// A user field made by the program, to be put into a text or a cell.
class IOfficeTextField : public virtual IOfficeObject {};

class IOfficeFieldMaster : public virtual IOfficeObject {
public:
    virtual void Dispose() = 0;
};

class IOfficeTextTable;

// A place in a text: the document's text or a cell's. Writes go in at the
// cursor and move it on.
class IOfficeTextCursor : public virtual IOfficeObject {
public:
    virtual void InsertString(const QString& text) = 0;
    // A line break inside the paragraph (the control character 1).
    virtual void InsertLineBreak() = 0;
    virtual void InsertField(IOfficeTextField& field) = 0;
    // A table named name (when not empty) of rows x columns, inserted here.
    virtual std::unique_ptr<IOfficeTextTable> InsertTextTable(const QString& name, int rows,
                                                              int columns) = 0;
};

class IOfficeTextCell : public virtual IOfficeObject {
public:
    virtual QString Name() const = 0;
    virtual QString Text() const = 0;
    virtual void ClearText() = 0;
    // A new cursor at the end of the cell's text.
    virtual std::unique_ptr<IOfficeTextCursor> CreateCursor() = 0;
};

class IOfficeTextTable : public virtual IOfficeObject {
public:
    virtual QString Name() const = 0;
    virtual int RowCount() const = 0;
    // count rows before the row at index (0-based); index == RowCount appends.
    virtual void InsertRows(int index, int count) = 0;
    virtual void RemoveRows(int index, int count) = 0;
    // Null when the table has no cell of that name ("A1", "b12").
    virtual std::unique_ptr<IOfficeTextCell> CellByName(const QString& name) = 0;
    virtual void Dispose() = 0;
};

class IOfficeGraphic : public virtual IOfficeObject {
public:
    virtual QString Name() const = 0;
    // Where the picture was loaded from; empty for an embedded picture of unknown origin.
    virtual QString OriginURL() const = 0;
    // Loads the picture at url in place of the present one.
    virtual void SetGraphicURL(const QString& url) = 0;
};

class IOfficeSheetCell : public virtual IOfficeObject {
public:
    virtual QString Formula() const = 0;
    virtual void SetFormula(const QString& formula) = 0;
    // The text as the cell's text: never read as a number, a date or a formula.
    virtual void SetString(const QString& text) = 0;
    // The text of the cell's comment; empty when it has none.
    virtual QString Annotation() const = 0;
};

class IOfficeCellRange : public virtual IOfficeObject {
public:
    virtual int RowCount() const = 0;
    virtual int ColumnCount() const = 0;
    // Whole sheet rows before the range's row at index (0-based).
    virtual void InsertRows(int index, int count) = 0;
    // Null outside the range.
    virtual std::unique_ptr<IOfficeSheetCell> CellByPosition(int column, int row) = 0;
};

class IOfficeSheet : public virtual IOfficeObject {
public:
    // Null when the sheet knows no such cell ("B3") or range ("A1:C3", a named range).
    virtual std::unique_ptr<IOfficeSheetCell> CellByName(const QString& name) = 0;
    virtual std::unique_ptr<IOfficeCellRange> RangeByName(const QString& name) = 0;
};

// An open document. The Writer and Calc parts raise EOfficeError on a
// document of another kind.
class IOfficeDocument {
public:
    virtual ~IOfficeDocument();

    virtual void Store() = 0;
    virtual void StoreAsURL(const QString& url, const TOfficeProperties& args) = 0;
    virtual void StoreToURL(const QString& url, const TOfficeProperties& args) = 0;
    virtual void Dispose() = 0;
    virtual void SetPrinter(const TOfficeProperties& args) = 0;
    virtual void Print(const TOfficeProperties& args) = 0;
    virtual QString Title() const = 0;
    virtual QString Description() const = 0;
    virtual void SetTitleAndDescription(const QString& title, const QString& description) = 0;

    // Writer
    virtual std::unique_ptr<IOfficeTextCursor> CreateTextCursor() = 0;
    virtual QStringList FieldMasterNames() const = 0;
    // Null when the document has no master of that full name.
    virtual std::unique_ptr<IOfficeFieldMaster> FieldMasterByName(const QString& name) = 0;
    // A user field with a new master named name holding content, not yet in the text.
    virtual std::unique_ptr<IOfficeTextField> CreateUserField(const QString& name,
                                                              const QString& content) = 0;
    virtual void RefreshTextFields() = 0;
    virtual QStringList TextTableNames() const = 0;
    // Null when the document has no table of that name.
    virtual std::unique_ptr<IOfficeTextTable> TextTableByName(const QString& name) = 0;
    virtual std::vector<std::unique_ptr<IOfficeGraphic>> GraphicObjects() = 0;

    // Calc
    // The sheet of that name, or the first one for an empty name.
    virtual std::unique_ptr<IOfficeSheet> Sheet(const QString& name) = 0;
    virtual QStringList NamedRangeNames() const = 0;
    // What the named range stands for ("$Sheet1.$A$1:$C$3").
    virtual QString NamedRangeContent(const QString& name) const = 0;
};

// The suite: one connection for the run.
class IOfficeSuite {
public:
    virtual ~IOfficeSuite();
    // Starts the suite and connects to it; raises EOfficeError when it cannot.
    virtual void Connect() = 0;
    virtual bool IsConnected() const = 0;
    // Null when the suite gives no document.
    virtual std::unique_ptr<IOfficeDocument>
    LoadComponentFromURL(const QString& url, const QString& targetFrame, int searchFlags,
                         const TOfficeProperties& args) = 0;
    // The value of a path variable ("$(home)") of the suite.
    virtual QString SubstitutePathVariable(const QString& variable) = 0;
};
