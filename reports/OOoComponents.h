#pragma once

// LibreOffice automation: the connection to the office suite, the unit
// routines, and the document components that create, load, fill, save,
// export and print office documents. TOOoWriter fills Writer user fields,
// text tables and pictures; TOOoCalc fills Calc cells and named ranges with
// their column titles taken from cell comments. Every call goes through the
// suite interface of platform/office; tests install a recording fake with
// SetOOoSuite. Errors of the suite raise EOpenOfficeException. Main thread only.

#include "platform/gui/Graphics.h"
#include "platform/office/OfficeSuite.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Variants.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

COURTNOTE_EXCEPTION(EOpenOfficeException, Exception)

enum TooDocumentType { dtWriter, dtCalc, dtDraw, dtImpress };
enum TooTargetFrame { tfDefault, tfBlank, tfSelf, tfTop, tfParent };
enum TooPaperFormat { pfA3, pfA4, pfA5, pfB4, pfB5, pfLETTER, pfLEGAL, pfTABLOID, pfUSER };
enum TooPDFQuality { pqScreenQuality, pqPrintQuality, pqPressQuality };
enum TooPrinterOrientation { poPortrait, poLandscape };

struct TooAWTSize {
    qint32 Width = 0;
    qint32 Height = 0;
};

// Fixed texts by the enumerations.
QString OOoNewDocumentURL(TooDocumentType type);
QString OOoPDFFilter(TooDocumentType type);
QString OOoTargetFrameName(TooTargetFrame frame);
QString OOoPaperName(TooPaperFormat format);
extern const QStringList OOoPathVariables;

// ---------------------------------------------------------------------------
// Unit routines

// The suite of the run: the UNO backend, made on first use, unless one was
// installed. SetOOoSuite installs another (tests: a fake) and returns the
// one it replaces; null goes back to the backend made on first use.
IOfficeSuite& OOoSuite();
std::unique_ptr<IOfficeSuite> SetOOoSuite(std::unique_ptr<IOfficeSuite> suite);
// Ends the suite of the run (the program's exit): its office is asked to end.
void OOoDisconnect();

// Called with true before connecting and with false after, on every path.
using TOOoBusyHook = std::function<void(bool busy)>;
void SetOOoBusyHook(TOOoBusyHook hook);

void ConnectOpenOffice();
bool OOoIsConnected();

// The separators used when values are written into documents.
QChar OOoDecimalSeparator();
QChar OOoDateSeparator();

TOfficeProperty OOoPropertyValue(const QString& name, const Variant& value);
void OOoAddProperty(TOfficeProperties& args, const QString& name, const Variant& value);

// A file name as the suite's URL: local names percent-encoded ("file:///home/a%20b.ott"),
// Windows-shaped names kept as "file:///C:/a/b.ott".
QString OOoFileNameToURL(const QString& fileName);
// The local file of a "file:" URL, decoded; empty for any other text.
QString OOoURLToFileName(const QString& url);
// The text a value is written as into a field or cell.
QString OOoVariantToString(const Variant& value);
// The suite's RGB integer of a colour (red and blue swapped).
TColor OOoColorToRGB(TColor color);
// One line per property: prefix ": " name " = " value.
void OOoDumpProperties(const IOfficeObject& object, const QString& prefix, TStringList& list);

// ---------------------------------------------------------------------------
// Argument sub-components

class TOOoMediaDescriptor : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString Author MEMBER Author)
    Q_PROPERTY(QString Comment MEMBER Comment)
    Q_PROPERTY(QString FilterName MEMBER FilterName)
    Q_PROPERTY(QString FilterOptions MEMBER FilterOptions)
    Q_PROPERTY(QString JumpMark MEMBER JumpMark)
    Q_PROPERTY(QString Password MEMBER Password)
    Q_PROPERTY(QString FileName MEMBER FileName)
    Q_PROPERTY(bool AsTemplate MEMBER AsTemplate)
    Q_PROPERTY(bool Hidden MEMBER Hidden)
    Q_PROPERTY(bool OverWrite MEMBER OverWrite)
    Q_PROPERTY(bool Preview MEMBER Preview)
    Q_PROPERTY(bool ReadOnly MEMBER ReadOnly)

public:
    explicit TOOoMediaDescriptor(QObject* owner);
    TOfficeProperties GetArgs() const;

    QString Author, Comment, FilterName, FilterOptions, JumpMark, Password, FileName;
    bool AsTemplate = false, Hidden = false, OverWrite = false, Preview = false, ReadOnly = false;
};

class TOOoPrinterDescriptor : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString PrinterName MEMBER PrinterName)
    Q_PROPERTY(QString DocumentTitle MEMBER DocumentTitle)

public:
    explicit TOOoPrinterDescriptor(QObject* owner);
    TOfficeProperties GetArgs() const;
    // A paper name of the table, without regard to case; another name changes nothing.
    void SetPaperFormat(const QString& paperName);

    QString PrinterName, DocumentTitle;
    TooPrinterOrientation PaperOrientation = poPortrait;
    TooPaperFormat PaperFormat = pfA4;
    TooAWTSize PaperSize; // not passed to the suite
    bool IsBusy() const { return false; }
    bool CanSetPaperOrientation() const { return false; }
    bool CanSetPaperFormat() const { return false; }
    bool CanSetPaperSize() const { return false; }
};

class TOOoPrintOptions : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString FileName MEMBER FileName)
    Q_PROPERTY(QString Pages MEMBER Pages)
    Q_PROPERTY(bool Collate MEMBER Collate)
    Q_PROPERTY(bool Sort MEMBER Sort)

public:
    explicit TOOoPrintOptions(QObject* owner);
    TOfficeProperties GetArgs() const;

    qint8 Copycount = 1;
    QString FileName, Pages;
    bool Collate = false, Sort = false;
};

// ---------------------------------------------------------------------------
// Documents

class TOOoDocument : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString FileName READ FileName WRITE SetFileName)
    Q_PROPERTY(QString DefaultTemplate MEMBER FDefaultTemplate)
    Q_PROPERTY(QString Title READ Title WRITE SetTitle)
    Q_PROPERTY(QString Description READ Description WRITE SetDescription)
    Q_PROPERTY(bool Active READ Active WRITE SetActive)

public:
    explicit TOOoDocument(QObject* owner = nullptr);
    ~TOOoDocument() override;

    TooDocumentType DocumentType() const { return FDocumentType; }
    // Ignored by the components whose type is fixed.
    void SetDocumentType(TooDocumentType type);
    TooTargetFrame TargetFrame() const { return FTargetFrame; }
    void SetTargetFrame(TooTargetFrame frame) { FTargetFrame = frame; }
    QString FileName() const;
    // Closes an open document first.
    virtual void SetFileName(const QString& fileName);
    QString Title() const { return FTitle; }
    void SetTitle(const QString& title);
    QString Description() const { return FDescription; }
    void SetDescription(const QString& description);
    bool Active() const { return FDocument != nullptr; }
    void SetActive(bool active);

    TOOoMediaDescriptor* MediaDescriptor() const { return FMediaDescriptor; }
    TOOoPrinterDescriptor* PrinterDescriptor() const { return FPrinterDescriptor; }
    TOOoPrintOptions* PrintOptions() const { return FPrintOptions; }
    // The open document; null when none is open.
    IOfficeDocument* Document() const { return FDocument.get(); }

    void Connect();
    virtual void CheckDocumentLoaded();
    virtual void CreateNewDocument();
    virtual void LoadDocument();
    virtual void SaveDocument();
    void SaveAsDocument(const QString& asFileName, bool overWrite, bool asTemplate);
    virtual void CloseDocument();
    virtual void DisposeDocument();
    void PrintDocument();
    void ExportToPDF(const QString& fileName, TooPDFQuality quality);
    void ExportToMSOffice(const QString& fileName);
    QString QueryPredefinedPaths();

protected:
    TOOoDocument(QObject* owner, TooDocumentType fixedType);
    virtual void AfterOpen() {}
    virtual void WriteDocumentInfo();
    virtual void ReadDocumentInfo();
    // The open document; raises the "no document was loaded" error when none is.
    IOfficeDocument& Doc();

private:
    void KeepDocument(std::unique_ptr<IOfficeDocument> document);

    TooDocumentType FDocumentType = dtWriter;
    bool FTypeFixed = false;
    TooTargetFrame FTargetFrame = tfDefault;
    QString FDefaultTemplate, FTitle, FDescription;
    TOOoMediaDescriptor* FMediaDescriptor;
    TOOoPrinterDescriptor* FPrinterDescriptor;
    TOOoPrintOptions* FPrintOptions;
    std::unique_ptr<IOfficeDocument> FDocument;
};

// Drawings and presentations: only their type is their own.
class TOOoDraw : public TOOoDocument {
    Q_OBJECT
public:
    explicit TOOoDraw(QObject* owner = nullptr);
    void SetFileName(const QString& fileName) override;
};

class TOOoImpress : public TOOoDocument {
    Q_OBJECT
public:
    explicit TOOoImpress(QObject* owner = nullptr);
    void SetFileName(const QString& fileName) override;
};

using TUserFieldEvent =
    std::function<void(IOfficeFieldMaster& textField, const QString& name, Variant& value)>;
using TTableCellTextEvent = std::function<void(IOfficeTextCell& cell, const QString& tableName,
                                               int rowIndex, int colIndex, QString& text)>;
using TGraphicObjectEvent = std::function<void(IOfficeGraphic& graphicObject,
                                               const QString& hyperLinkName, QString& fileName)>;

class TOOoWriter : public TOOoDocument {
    Q_OBJECT
public:
    explicit TOOoWriter(QObject* owner = nullptr);

    // Passes the name on only when it differs from the present one.
    void SetFileName(const QString& fileName) override;

    TUserFieldEvent OnGetUserFields, OnSetUserFields;
    TTableCellTextEvent OnSetCellText, OnGetCellText;
    TGraphicObjectEvent OnGetGraphicObjects, OnSetGraphicObjects;

    void InsertText(const QString& text);
    void InsertMultiLineText(const QStringList& lines);
    void InsertLineBreak();
    std::unique_ptr<IOfficeTextTable> InsertTextTable(const QString& tableName, int rows,
                                                      int columns);
    void InsertField(IOfficeTextField& userField);
    // The new field, not yet in the text; null when the master existed (its content is set).
    std::unique_ptr<IOfficeTextField> InsertUserField(const QString& fieldName,
                                                      const Variant& defaultValue);
    bool FindUserFieldMaster(const QString& fieldName,
                             std::unique_ptr<IOfficeFieldMaster>& fieldMaster);
    bool GetUserFieldValue(const QString& userFieldName, Variant& userFieldValue);
    bool SetUserFieldValue(const QString& userFieldName, const Variant& value);
    void ClearUserFields();
    void RefreshTextFields();

    virtual void GetUserFieldsValues();
    virtual void SetUserFieldsValues();
    virtual void GetGraphicObjectsValues();
    virtual void SetGraphicObjectsValues();
    virtual void GetTableContent(const QString& tableName, int startingRow, int rowCount);
    virtual void SetTableContent(const QString& tableName, int startingRow, int rowCount);

    void GetTextTables(TStringList& list);
    int GetTableCount();
    QString GetTableNameByIndex(int index);
    void SetTableRows(const QString& tableName, int startingRow, int rowCount);
    void RemoveTableRows(const QString& tableName, int startingRow, int rowCount);
    // The cell of column col (from 1, "A" to "Z" then "a" to "z") and row; null when missing.
    std::unique_ptr<IOfficeTextCell> GetCellByRowCol(IOfficeTextTable& table, int row, int col);
    void WriteTextToCell(IOfficeTextCell& cell, const QString& text);
    void WriteFieldToCell(IOfficeTextCell& cell, IOfficeTextField& userField);
    void CopyCellContent(IOfficeTextCell& sourceCell, IOfficeTextCell& destCell);
    void CopyCellAttributes(IOfficeTextCell& sourceCell, IOfficeTextCell& destCell);
    void CopyRowContent(IOfficeTextTable& table, int sourceIndex, int destIndex);
    void GetCellAttributes(IOfficeTextCell& sourceCell, TStringList& list);
    void GetCellTextAttributes(IOfficeTextCell& sourceCell, TStringList& list);
    void SetCellBkColor(IOfficeTextCell& cell, TColor color);

    void PerformTextFieldsAction(const TUserFieldEvent& action, const QString& fieldTypeFilter);
    void PerformGraphicObjectsAction(const TGraphicObjectEvent& action);
    void PerformTableCellAction(const TTableCellTextEvent& action, const QString& tableName,
                                int startingRow, int rowCount);

protected:
    void AfterOpen() override;

private:
    IOfficeTextCursor& Cursor();
    std::unique_ptr<IOfficeTextCursor> FCursor;
};

enum TCellRangeType { crSingleCell, crTableRange };

using TSheetCellValueEvent = std::function<void(IOfficeSheetCell& cell, const QString& columnTitle,
                                                int rowIndex, int colIndex, Variant& value)>;

class TOOoCalc : public TOOoDocument {
    Q_OBJECT
public:
    explicit TOOoCalc(QObject* owner = nullptr);

    void SetFileName(const QString& fileName) override;

    // The cell's old formula; Empty (and nothing written) for a cell the sheet lacks.
    Variant GetSetCellContent(const QString& cellName, const Variant& value,
                              const QString& sheetName = {});
    void SetCellBkColor(const QString& cellName, TColor color, const QString& sheetName = {});
    void SetCellRangeBkColor(IOfficeObject& cellRange, TColor color);
    void SetTableRows(const QString& cellRangeName, int startingRow, int rowCount,
                      const QString& sheetName = {});
    void PerformTableCellAction(const TSheetCellValueEvent& action, const QString& tableName,
                                int startingRow, int rowCount, const QString& sheetName = {});
    void GetCellAttributes(IOfficeObject& sourceCell, TStringList& list);
    int GetNamedCellsCount();
    QString GetNamedCellByIndex(int index);
    TCellRangeType GetCellTypeByIndex(int index);
};

// Writes a value into a Calc cell: Null an empty formula, a text as the
// formula, a double in its shortest form with "." whatever the settings.
void OOoWriteCalcValue(IOfficeSheetCell& cell, const Variant& value);
