#pragma once

// The library's data-aware editors: the data-aware controls with the bound
// caption label, an IsEmpty test and a few rules of their own (the combo box's
// stored values, the content operations of the memo and rich edit, the
// immediate update of the check box and radio group). The data-entry panel
// creates them at run time, one per field.

#include "controls/FTextEditor.h"
#include "controls/QVXCtrls.h"

#include "foundation/QVDictionary.h"
#include "foundation/QVLayouts.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/IconFont.h"
#include "platform/ui/Menus.h"

#include <QFont>
#include <QTimer>

#include <functional>
#include <optional>

// ---------------------------------------------------------------------------
// File-dialog options of the content operations

namespace FileDialogOptions {
enum : unsigned {
    ofOverwritePrompt = 1u << 0,
    ofHideReadOnly = 1u << 1,
    ofPathMustExist = 1u << 2,
    ofFileMustExist = 1u << 3,
    ofEnableSizing = 1u << 4,
};
} // namespace FileDialogOptions
using TOpenDialogOptions = unsigned;

constexpr TOpenDialogOptions DefaultOpenDialogOptions =
    FileDialogOptions::ofHideReadOnly | FileDialogOptions::ofPathMustExist |
    FileDialogOptions::ofFileMustExist | FileDialogOptions::ofEnableSizing;
constexpr TOpenDialogOptions DefaultSaveDialogOptions =
    FileDialogOptions::ofOverwritePrompt | FileDialogOptions::ofHideReadOnly |
    FileDialogOptions::ofPathMustExist | FileDialogOptions::ofEnableSizing;

// ---------------------------------------------------------------------------
// The editor windows, reached through replaceable hooks

// The editor window's options for a memo's or rich edit's file-dialog
// options: the overwrite question carries over; "hide read-only" hides the
// dialog's read-only box and so opens nothing read-only.
constexpr TEditorDialogOptions EditorDialogOptions(TOpenDialogOptions options) {
    return (options & FileDialogOptions::ofOverwritePrompt) != 0
               ? TEditorDialogOptions(edoOverwritePrompt)
               : 0u;
}

// What the memo's and rich edit's "Show content" hands to the editor window.
struct TContentEditorRequest {
    QString Caption; // the field's display label
    QFont Font;      // the memo's font
    QString Filter;  // the file dialogs' filter
    // The window's own options, from the control's file-dialog options.
    TEditorDialogOptions SaveOptions = EditorDialogOptions(DefaultSaveDialogOptions);
    TEditorDialogOptions OpenOptions = EditorDialogOptions(DefaultOpenDialogOptions);
    // The edits will not be kept: the editor may show the text read-only.
    bool ViewOnly = false;
};

// Edits a plain text modally; true (with the text changed) on OK.
using TTextContentEditor = std::function<bool(QString& text, const TContentEditorRequest&)>;
// Edits RTF modally; true (with the RTF changed) on OK.
using TRichContentEditor = std::function<bool(QByteArray& rtf, const TContentEditorRequest&)>;

// The editors the program's start-up installs; empty ones restore the state
// before start-up, where "Show content" raises.
void SetContentEditors(TTextContentEditor textEditor, TRichContentEditor richEditor);

// ---------------------------------------------------------------------------
// Content operations

// The four content commands of a memo or rich edit, each bound to its control.
class IEditorContentOperations {
public:
    virtual ~IEditorContentOperations();
    virtual std::function<void()> LoadContentFromFileOperation() = 0;
    virtual std::function<void()> SaveContentToFileOperation() = 0;
    virtual std::function<void()> EditContentOperation() = 0;
    virtual std::function<void()> ClearContentOperation() = 0;
    // Whether Load and Delete may change the content now.
    virtual bool ContentChangeable() const = 0;
};

// The pop-up menu of a memo or rich edit: Load, Save, Show and Delete content,
// with their icons. The two that change the content are disabled while the
// owner cannot change it.
class TQVXEditorPopUpMenu : public TPopupMenu {
    Q_OBJECT
public:
    explicit TQVXEditorPopUpMenu(QWidget* owner);

    TIconFontImageList* IconList() const { return FIcons; }
    // Enables the items as the owner's state allows.
    void UpdateItems();

private:
    TIconFontImageList* FIcons;
    IEditorContentOperations* FOperations = nullptr;
};

// The text of a memo file: UTF-8 with or without a byte-order mark, any line
// end, given back with "\n" breaks. Invalid UTF-8 raises an EConvertError
// naming the file.
QString DecodeMemoFile(const QByteArray& bytes, const QString& fileName);
// The memo's text as its file holds it: UTF-8 without a byte-order mark, "\n" breaks.
QByteArray EncodeMemoFile(const QString& text);

// ---------------------------------------------------------------------------
// The combo box's stored values

// The index of a field's text: first an exact, case-sensitive match in
// values, else the case-insensitive exact match in items; -1 for none.
int FindComboValueIndex(const QStringList& values, const QStringList& items, const QString& text);
// What the combo shows for a field's text: the item of its index, else the text.
QString ComboValueToDisplay(const QStringList& values, const QStringList& items,
                            const QString& fieldText);
// What the field stores for a shown text: the value of the item matching it
// (ignoring case), else the text as shown.
QString ComboDisplayToValue(const QStringList& values, const QStringList& items,
                            const QString& shownText);

// ---------------------------------------------------------------------------
// The editors

class TQVXDBEdit : public TQVXBoundControl<TDBEdit, bcRoom> {
    Q_OBJECT
    QVX_BOUND_PROPERTIES
    Q_PROPERTY(bool IsEmpty READ IsEmpty)

public:
    explicit TQVXDBEdit(QWidget* parent = nullptr);
    bool IsEmpty() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

class TQVXDBComboBox : public TQVXBoundControl<TDBComboBox, bcRoom | bcFont> {
    Q_OBJECT
    QVX_BOUND_PROPERTIES
    Q_PROPERTY(bool IsEmpty READ IsEmpty)
    Q_PROPERTY(QStringList Values READ Values WRITE SetValues)

public:
    explicit TQVXDBComboBox(QWidget* parent = nullptr);
    bool IsEmpty() const;
    QStringList Values() const { return FValues; }
    void SetValues(const QStringList& value);

protected:
    void DataChange() override;
    void UpdateData() override;
    void DoExit() override;

private:
    QStringList FValues;
};

class TQVXDBLookupComboBox : public TQVXBoundControl<TDBLookupComboBox, bcRoom | bcFont> {
    Q_OBJECT
    QVX_BOUND_PROPERTIES
    Q_PROPERTY(bool IsEmpty READ IsEmpty)
    Q_PROPERTY(int DropDownRows READ DropDownRows WRITE SetDropDownRows)

public:
    explicit TQVXDBLookupComboBox(QWidget* parent = nullptr);
    bool IsEmpty() const;
    int DropDownRows() const { return maxVisibleItems(); }
    void SetDropDownRows(int value) { setMaxVisibleItems(value); }
};

// The field hands out the extension (without or with its dot) a saved file gets.
using TGetTextFileExt = std::function<QString(TField* field)>;

// What the memo and the rich edit share: dialogs, menu and the four operations.
template <class TBase>
class TQVXDBContentControl : public TQVXBoundControl<TBase, bcRoom | bcFont>,
                             public IEditorContentOperations {
public:
    explicit TQVXDBContentControl(QWidget* parent)
        : TQVXBoundControl<TBase, bcRoom | bcFont>(parent) {}

    QString InitialDir() const;
    void SetInitialDir(const QString& value) { FInitialDir = value; }
    int OpenDialogOptions() const { return int(FOpenDialogOptions); }
    void SetOpenDialogOptions(int value) { FOpenDialogOptions = TOpenDialogOptions(value); }
    int SaveDialogOptions() const { return int(FSaveDialogOptions); }
    void SetSaveDialogOptions(int value) { FSaveDialogOptions = TOpenDialogOptions(value); }
    QString DialogFilters() const { return FDialogFilters; }
    TQVXEditorPopUpMenu* EditorPopUpMenu() const { return FEditorPopUpMenu; }
    TGetTextFileExt OnGetTextFileExt;
    // Runs on double-click in place of "Show content" when set.
    std::function<void()> OnDblClick;

    void LoadContentFromFile();
    void SaveContentToFile();
    void EditContent();
    void ClearContent();

    std::function<void()> LoadContentFromFileOperation() override {
        return [this] { LoadContentFromFile(); };
    }
    std::function<void()> SaveContentToFileOperation() override {
        return [this] { SaveContentToFile(); };
    }
    std::function<void()> EditContentOperation() override {
        return [this] { EditContent(); };
    }
    std::function<void()> ClearContentOperation() override {
        return [this] { ClearContent(); };
    }
    bool ContentChangeable() const override {
        return !this->ReadOnly() && this->DataLink().CanModify();
    }

protected:
    // Called by the most-derived constructor.
    void InitContent(const QString& filter, const QString& defaultExt);
    // The bytes a saved file gets, and the field value a loaded file gives.
    virtual QByteArray ContentFileBytes() const = 0;
    virtual void StoreFileContent(const QByteArray& bytes, const QString& fileName) = 0;
    virtual void RunEditor(bool viewOnly) = 0;

    void contextMenuEvent(QContextMenuEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    QString FInitialDir;
    TOpenDialogOptions FOpenDialogOptions = DefaultOpenDialogOptions;
    TOpenDialogOptions FSaveDialogOptions = DefaultSaveDialogOptions;
    QString FDialogFilters;
    QString FDefaultExt;
    TQVXEditorPopUpMenu* FEditorPopUpMenu = nullptr;

    void CheckContentChangeable();
};

#define QVX_CONTENT_PROPERTIES                                                                     \
    Q_PROPERTY(QString InitialDir READ InitialDir WRITE SetInitialDir)                             \
    Q_PROPERTY(int OpenDialogOptions READ OpenDialogOptions WRITE SetOpenDialogOptions)            \
    Q_PROPERTY(int SaveDialogOptions READ SaveDialogOptions WRITE SetSaveDialogOptions)

class TQVXDBMemo : public TQVXDBContentControl<TDBMemo> {
    Q_OBJECT
    QVX_BOUND_PROPERTIES
    QVX_CONTENT_PROPERTIES
    Q_PROPERTY(bool IsEmpty READ IsEmpty)

public:
    explicit TQVXDBMemo(QWidget* parent = nullptr);
    bool IsEmpty() const;

protected:
    QByteArray ContentFileBytes() const override;
    void StoreFileContent(const QByteArray& bytes, const QString& fileName) override;
    void RunEditor(bool viewOnly) override;
};

class TQVXDBRichEdit : public TQVXDBContentControl<TDBRichEdit> {
    Q_OBJECT
    QVX_BOUND_PROPERTIES
    QVX_CONTENT_PROPERTIES
    Q_PROPERTY(bool IsEmpty READ IsEmpty)

public:
    explicit TQVXDBRichEdit(QWidget* parent = nullptr);
    bool IsEmpty() const;

protected:
    QByteArray ContentFileBytes() const override;
    void StoreFileContent(const QByteArray& bytes, const QString& fileName) override;
    void RunEditor(bool viewOnly) override;
};

class TQVXDBImage : public TQVXBoundControl<TDBImage, bcRoom> {
    Q_OBJECT
    QVX_BOUND_PROPERTIES

public:
    explicit TQVXDBImage(QWidget* parent = nullptr);
};

// No bound label: the caption is its own.
class TQVXDBCheckBox : public TDBCheckBox {
    Q_OBJECT
    Q_PROPERTY(bool AutoSize READ AutoSize WRITE SetAutoSize)
    Q_PROPERTY(bool Transparent READ Transparent WRITE SetTransparent)
    Q_PROPERTY(bool ImmediateUpdate READ ImmediateUpdate WRITE SetImmediateUpdate)
    Q_PROPERTY(int Alignment READ Alignment WRITE SetAlignment)
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)

public:
    explicit TQVXDBCheckBox(QWidget* parent = nullptr);

    void SetCaption(const QString& value);
    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool value);
    bool Transparent() const { return !autoFillBackground(); }
    void SetTransparent(bool value) { setAutoFillBackground(!value); }
    bool ImmediateUpdate() const { return FImmediateUpdate; }
    void SetImmediateUpdate(bool value) { FImmediateUpdate = value; }
    // taLeftJustify: caption left of the box.
    int Alignment() const { return FAlignment; }
    void SetAlignment(int value);
    void AdjustBounds();

protected:
    void Toggled() override;
    void FontChanged() override;
    void ParentChanged() override;

private:
    bool FAutoSize = true;
    bool FImmediateUpdate = true;
    int FAlignment = taRightJustify;
    bool FAdjusting = false;
};

class TQVXDBRadioGroup : public TDBRadioGroup {
    Q_OBJECT
    Q_PROPERTY(bool ImmediateUpdate READ ImmediateUpdate WRITE SetImmediateUpdate)

public:
    explicit TQVXDBRadioGroup(QWidget* parent = nullptr);
    bool ImmediateUpdate() const { return FImmediateUpdate; }
    void SetImmediateUpdate(bool value) { FImmediateUpdate = value; }

protected:
    void Clicked() override;

private:
    bool FImmediateUpdate = true;
};

// ===========================================================================
// The data grid
// ===========================================================================

enum TQVSortOrder { soNone, soDescending, soAscending };
enum TQVXColumnsLayout { clCustomLayout, clDelphiLayout };

class TQVXDbGrid;

using TQVSortedFieldEvent =
    std::function<void(TQVXDbGrid* Sender, TField* Field, TQVSortOrder& Sorted)>;
using TQVCheckBoxedColumnEvent = std::function<void(TColumn* Column, bool& IsCheckBoxedColumn)>;
using TQVBkCellColorAssign =
    std::function<void(TColumn* Column, bool DrawingCurrentRecord, TColor& CellColor)>;
using TQVCanEditColumn = std::function<void(TColumn* Column, bool& CanEdit)>;
using TColumnNotifyEvent = std::function<void(TColumn* Column)>;

// The messages of the grid's two property checks.
extern const char* const QVXDbGridLinesPerRowError;
extern const char* const QVXDbGridRowMarginError;

// Whether name is one of the ";"-separated names of list (ignoring case).
bool IsNameInFieldList(const QString& list, const QString& name);

// A column's width in pixels for a width in characters (chars <= 0: the field's
// default width by type, at most 40; at least 3).
int DbGridDefaultColumnWidth(int charWidth, int& chars, const TField* field, double scaleFactor);

// The default row height and the title row's height, from the text height of
// "Wg" in the grid's and the title's font.
struct TQVXDbGridRowHeights {
    int DefaultRowHeight;
    int TitleRowHeight;
};
TQVXDbGridRowHeights QVXDbGridRowHeights(int textHeight, int titleTextHeight, int gridLineWidth,
                                         bool rowLines, int linesPerRow, int rowMargin);

// The sort order a data set's order value gives a field: ascending for the
// name (ignoring case), descending for exactly the name + " DESC".
TQVSortOrder SortOrderOfValue(const QString& orderValue, const QString& fieldName);

// What decides a data cell's background.
struct TQVXCellColorInput {
    TColor ColumnColor = clWindow;
    std::optional<TColor> FieldColor; // a colour field's own value
    bool AlternateRowColor = true;
    int RecNo = 1;
    bool PlainLook = true;
    TColor PlainAlternateColor = clWindow;
    bool DrawingCurrentRecord = false;
    TGridDrawState State = 0;
    TDBGridOptions Options = 0;
    bool Designing = false;
    bool HighlightCurrRow = true;
    // The current row's colour of the look: the default highlight colour under
    // the plain look, else the style's required-field colour.
    TColor CurrentRowColor = clInfoBk;
};
struct TQVXCellColor {
    enum TKind { ckKeep, ckHighlight, ckColor } Kind = ckKeep;
    TColor Color = clNone;
    // OnBkCellColorAssign may change Color.
    bool AskHandler = false;
};
TQVXCellColor DecideCellColor(const TQVXCellColorInput& input);

// The colour a cell's text is drawn in on its ground: its own while it stands
// out at 3:1, else lightened, hue kept, until it does (a handler's red on a
// dark theme's red current row), else the black or white that reads.
TColor ReadableTextColor(TColor text, TColor ground);

// The box of a check-box cell: a square of the cell's height - 1 placed by the
// column's alignment, shrunk at top and bottom by the one-line offset.
QRect CheckBoxSquare(const QRect& cell, TAlignment alignment, int lineOffset);

// The character a released key stands for, as the incremental search checks
// it against the field: digits and letters as themselves (keypad digits too),
// other keys as their virtual-key code; 0 for a key without one.
QChar KeyCodeAsChar(int qtKey, Qt::KeyboardModifiers modifiers);

class TQVXDbGrid : public TQVXBoundControl<TDBGrid, bcRoom> {
    Q_OBJECT
    QVX_BOUND_PROPERTIES
    Q_PROPERTY(bool IsEmpty READ IsEmpty)
    Q_PROPERTY(int Layout READ LayoutValue WRITE SetLayoutValue)
    Q_PROPERTY(QString LayoutName READ LayoutName WRITE SetLayoutName)
    Q_PROPERTY(bool HighlightCurrRow READ HighlightCurrRow WRITE SetHighlightCurrRow)
    Q_PROPERTY(bool AlternateRowColor READ AlternateRowColor WRITE SetAlternateRowColor)
    Q_PROPERTY(bool ShowSortOrder READ ShowSortOrder WRITE SetShowSortOrder)
    Q_PROPERTY(QString UnsortableFields READ UnsortableFields WRITE SetUnsortableFields)
    Q_PROPERTY(QString CheckBoxedFields READ CheckBoxedFields WRITE SetCheckBoxedFields)
    Q_PROPERTY(bool DrawCheckBoxImages READ DrawCheckBoxImages WRITE SetDrawCheckBoxImages)
    Q_PROPERTY(bool IncrementalSearch READ IncrementalSearch WRITE SetIncrementalSearch)
    Q_PROPERTY(
        int IncrementalSearchDelay READ IncrementalSearchDelay WRITE SetIncrementalSearchDelay)
    Q_PROPERTY(int LinesPerRow READ LinesPerRow WRITE SetLinesPerRow)
    Q_PROPERTY(int RowMargin READ RowMargin WRITE SetRowMargin)
    Q_PROPERTY(QString DataFolder READ DataFolder WRITE SetDataFolder)

public:
    explicit TQVXDbGrid(QWidget* parent = nullptr);
    ~TQVXDbGrid() override;

    bool IsEmpty() const { return RowCount() == 0; }

    TQVCustomLayout& CustomLayout() { return *FCustomLayout; }
    // Copies the lines; with the custom layout the columns are built again.
    void SetCustomLayout(const TStringList& value);
    TQVXColumnsLayout Layout() const { return FLayout; }
    void SetLayout(TQVXColumnsLayout value);
    int LayoutValue() const { return int(FLayout); }
    void SetLayoutValue(int value) { SetLayout(TQVXColumnsLayout(value)); }
    const QString& LayoutName() const { return FLayoutName; }
    void SetLayoutName(const QString& value) { FLayoutName = value; }
    bool HighlightCurrRow() const { return FHighlightCurrRow; }
    void SetHighlightCurrRow(bool value);
    bool AlternateRowColor() const { return FAlternateRowColor; }
    void SetAlternateRowColor(bool value);
    bool ShowSortOrder() const { return FShowSortOrder; }
    void SetShowSortOrder(bool value);
    const QString& UnsortableFields() const { return FUnsortableFields; }
    void SetUnsortableFields(const QString& value) { FUnsortableFields = value; }
    const QString& CheckBoxedFields() const { return FCheckBoxedFields; }
    void SetCheckBoxedFields(const QString& value);
    bool DrawCheckBoxImages() const { return FDrawCheckBoxImages; }
    void SetDrawCheckBoxImages(bool value);
    bool IncrementalSearch() const { return FIncrementalSearch; }
    void SetIncrementalSearch(bool value) { FIncrementalSearch = value; }
    int IncrementalSearchDelay() const { return FSearchTimer->interval(); }
    void SetIncrementalSearchDelay(int value) { FSearchTimer->setInterval(value); }
    int LinesPerRow() const { return FLinesPerRow; }
    void SetLinesPerRow(int value);
    int RowMargin() const { return FRowMargin; }
    void SetRowMargin(int value);
    // The folder of the data file whose names the file-name cells hold; empty:
    // the folder of the data set's "FileName", if it has one.
    const QString& DataFolder() const { return FDataFolder; }
    void SetDataFolder(const QString& value) { FDataFolder = value; }

    bool DrawingCurrentRecord() const { return FDrawingCurrentRecord; }
    // The text of the incremental search under way (empty when none).
    const QString& SearchText() const { return FSearchText; }
    QTimer* SearchTimer() const { return FSearchTimer; }

    TQVSortedFieldEvent OnSortedField;
    TQVCheckBoxedColumnEvent OnIsCheckBoxedColumn;
    TQVBkCellColorAssign OnBkCellColorAssign;
    TQVCanEditColumn CanEditColumn;
    std::function<void(TQVXDbGrid* Sender)> OnColWidthsChanged;
    TColumnNotifyEvent AfterCreateColumnByLayout;

    // Layouts
    void CreateStandardLayout();
    void CreateStandardLayoutForFields(const QString& fieldList, QChar delimiter);
    void RefreshLayout();
    bool InitDictionaryLayout(const QString& codiceLayoutNonStandard, TQVDictionary*& dictionary,
                              QString& className, QString& codiceLayout);
    bool LoadDictionaryLayout();
    void SaveDictionaryLayout();
    void UpdateColumnTitles();
    void UpdateColumnVisibility();

    // Columns
    bool FindColumnByField(const TField* field, TColumn*& column) const;
    bool FindColumnByFieldName(const QString& fieldName, TColumn*& column) const;
    TColumn* ColumnByFieldName(const QString& fieldName) const;
    int ColumnIndexByFieldName(const QString& fieldName) const;
    bool ChangeColumnFieldName(const QString& oldFieldName, const QString& newFieldName);
    void ShowColumnByField(const TField* field, bool visible);
    int GetVisibleColumnsWidth() const;
    // The field under a point of the grid; none over the titles, outside the
    // cells or while the link is inactive.
    TField* GetMouseOverField(int x, int y) const;
    int GetDefaultRowHeight() const { return DefaultRowHeight(); }

    // Painting
    void DefaultDrawColumnCell(const QRect& rect, int dataCol, TColumn* column,
                               TGridDrawState state) override;
    void DefaultDrawDataCell(const QRect& rect, TField* field, TGridDrawState state);
    void DrawCheckImage(const QRect& rect, TColumn* column, TGridDrawState state);
    // The offset that centres one text line in a row of the given height.
    int OneLineOffset(int cellHeight) const;

    // Sorting, check boxes, search, files
    bool IsCheckBoxedColumn(TColumn* column) const;
    bool IsUnsortableField(const TField* field) const;
    TQVSortOrder GetFieldSortState(TField* field);
    void StandardTitleClick(TColumn* column);
    void OpenFileNameOfField();
    // The search timer's work: locates the search text in the selected field.
    void SearchTimerElapsed();
    void SetSearchText(const QString& value);
    // Whether the cell under a point (grid coordinates) may be edited now.
    bool IsEditableCellAt(const QPoint& point, TColumn** column = nullptr) const;
    void CellClick(TColumn* column) override;
    // Inverts the current row's mark (Ctrl+Space with dgMultiSelect).
    bool IsCurrentRowSelected() const;
    // Whether the record shown in a data row is marked.
    bool IsRowMarked(int row) const;
    // After the platform scaled the grid by M/D: on a frame, the titles follow the font.
    void ChangeScale(int M, int D, bool isDpiChange);
    void ChangeScale(int M, int D) override;

protected:
    void DefineFieldMap() override;
    void DrawCell(const QRect& rect, int dataCol, TColumn* column, int row,
                  TGridDrawState state) override;
    void DrawTitleCell(const QRect& rect, int dataCol, TColumn* column) override;
    void DrawColumnCell(const QRect& rect, int dataCol, TColumn* column,
                        TGridDrawState state) override;
    void DoLayoutChanged() override;
    void TitleClick(TColumn* column) override;
    void ColExit() override;
    void ColWidthsChanged() override;
    bool CanEditModify() override;
    void KeyDown(int& key, Qt::KeyboardModifiers shift) override;
    void KeyPress(QChar& key) override;
    void KeyUp(int& key, Qt::KeyboardModifiers shift) override;
    void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift,
                   const QPoint& point) override;
    void MouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers shift,
                   const QPoint& point) override;
    void DblClick() override;

private:
    void AddColumnForField(TField* field, const TQVLayoutInfo* info, int charWidth);
    void SearchKey(QChar key);
    void ToggleCheckBox();
    bool InsideCheckBox(const QPoint& point, TColumn** column) const;
    bool IsFileNameCellAt(const QPoint& point) const;
    TColor CurrentRowColor();
    double ScaleFactor() const { return FCurrentPPI / 96.0; }
    QString ResolvedDataFolder() const;
    // IsCheckBoxedColumn, asked once for the cell being painted.
    bool CellIsCheckBox(TColumn* column) const {
        return column == FPaintingColumn ? FPaintingCheckBox : IsCheckBoxedColumn(column);
    }

    std::unique_ptr<TQVCustomLayout> FCustomLayout;
    TColumn* FPaintingColumn = nullptr;
    bool FPaintingCheckBox = false;
    QTimer* FSearchTimer;
    TQVXColumnsLayout FLayout = clCustomLayout;
    QString FLayoutName;
    QString FUnsortableFields;
    QString FCheckBoxedFields;
    QString FSearchText;
    QString FDataFolder;
    std::vector<TBookmark> FSelectedRows;
    int FLinesPerRow = 1;
    int FRowMargin = 2;
    int FCurrentPPI = 96;
    bool FHighlightCurrRow = true;
    bool FAlternateRowColor = true;
    bool FShowSortOrder = false;
    bool FDrawCheckBoxImages = true;
    bool FIncrementalSearch = false;
    bool FDrawingCurrentRecord = false;
    bool FCursorWasDefault = false;
    bool FToggledByPress = false;
    bool FPaintFaultLogged = false;
};

// The module's start: the plain look's alternate-row colour (the window
// colour of the look at the call) and the default row margin, 2.
void InitializeQVXDbGrid();
// The values the module's start set.
TColor QVXDbGridAlternateRowColor();
int QVXDbGridDefaultRowMargin();
