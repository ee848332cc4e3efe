/*
 * Data-aware controls built on the bound control template, and the helpers they share. Memo and
 * rich edit fields get a context menu of load, save, show and clear commands. Its
 * TQVXEditorPopUpMenu calls back into the control through IEditorContentOperations, and the show
 * command runs an editor installed through SetContentEditors. The grid builds its columns from a
 * TQVCustomLayout, filled from the dictionary or the data set. It paints cells through DrawCell,
 * DrawColumnCell and DecideCellColor, and adds check boxes, a sort arrow in titles, marked rows
 * and an incremental search that waits on a timer. Row heights, column widths, colours and key
 * codes are worked out by free functions of plain values.
 */
#include "controls/QVXDBCtrls.h"

#include "platform/rtl/Guards.h"

#include "foundation/QVCommonMessages.h"
#include "foundation/QVDbLib.h"
#include "foundation/QVFields.h"
#include "foundation/QVGraphicUtils.h"
#include "foundation/QVLibMessages.h"
#include "foundation/QVWin32.h"
#include "platform/comp/TypInfo.h"

#include "platform/gui/Dialogs.h"
#include "platform/gui/RtfCodec.h"
#include "platform/gui/Themes.h"
#include "platform/rtl/AtomicFile.h"

#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontInfo>
#include <QMouseEvent>
#include <QStringDecoder>
#include <QStyleOptionButton>
#include <QTextDocument>

// ---------------------------------------------------------------------------
// Editor hooks

namespace {

// A function-local static, so the hook exists on first use. It holds what SetContentEditors last
// set, and RunEditor raises through NoEditorInstalled while it tests false.
TTextContentEditor& TextEditor() {
    static TTextContentEditor editor;
    return editor;
}
TRichContentEditor& RichEditor() {
    static TRichContentEditor editor;
    return editor;
}

} // namespace

// Both hooks are replaced together. A control whose editor is asked for before this runs raises
// through NoEditorInstalled.
void SetContentEditors(TTextContentEditor textEditor, TRichContentEditor richEditor) {
    TextEditor() = std::move(textEditor);
    RichEditor() = std::move(richEditor);
}

IEditorContentOperations::~IEditorContentOperations() = default;

// ---------------------------------------------------------------------------
// Memo files

QString DecodeMemoFile(const QByteArray& bytes, const QString& fileName) {
    // The whole byte array is decoded in one call. Any invalid UTF-8 sequence sets hasError, so a
    // file in an 8-bit legacy encoding is refused rather than read with replacement characters.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        throw EConvertError(Format("File \"%s\" is not UTF-8 text", {fileName}));
    // The decoder skips a byte-order mark; line ends of any system become "\n".
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    // "\r\n" is replaced first, so a CR LF line end becomes one "\n" and not two.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

// Line ends become "\n", as DecodeMemoFile reads them, and toUtf8 writes no byte-order mark.
QByteArray EncodeMemoFile(const QString& text) {
    QString lines = text;
    lines.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    lines.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return lines.toUtf8();
}

// ---------------------------------------------------------------------------
// TQVXEditorPopUpMenu

namespace {

// One row of the menu: a function giving the caption, an icon name for the icon font, the
// interface method that returns the command's action, and whether the command writes the field,
// which UpdateItems uses to disable it.
struct TEditorCommand {
    QString (*Caption)();
    const char* Icon;
    std::function<void()> (IEditorContentOperations::*Operation)();
    bool ChangesContent;
};

// Row order is menu order: UpdateItems matches item i to row i.
const TEditorCommand EditorCommands[] = {
    {&QVCommonMessages::LOAD_FROM_FILE, "folder-open",
     &IEditorContentOperations::LoadContentFromFileOperation, true},
    {&QVCommonMessages::SAVE_TO_FILE, "content-save",
     &IEditorContentOperations::SaveContentToFileOperation, false},
    {&QVCommonMessages::SHOW_CONTENT, "file-find", &IEditorContentOperations::EditContentOperation,
     false},
    {&QVCommonMessages::DELETE_CONTENT, "file-remove",
     &IEditorContentOperations::ClearContentOperation, true},
};

} // namespace

TQVXEditorPopUpMenu::TQVXEditorPopUpMenu(QWidget* owner)
    : TPopupMenu(owner), FIcons(new TIconFontImageList(this)) {
    // An owner that does not implement the interface gets an empty menu, and UpdateItems then does
    // nothing.
    FOperations = dynamic_cast<IEditorContentOperations*>(owner);
    if (!FOperations)
        return;
    for (const TEditorCommand& command : EditorCommands) {
        auto* item = new TMenuItem(this);
        item->SetCaption(command.Caption());
        const int image = FIcons->Add(QString::fromLatin1(command.Icon));
        item->SetImageIndex(image);
        item->setIcon(FIcons->Icon(image));
        // The operation is fetched once, here; the lambda keeps the returned function and runs it
        // on each trigger.
        connect(item, &QAction::triggered, this,
                [operation = (FOperations->*command.Operation)()] { operation(); });
        Add(item);
    }
    // Enabled states are refreshed each time the menu is about to show.
    connect(this, &QMenu::aboutToShow, this, &TQVXEditorPopUpMenu::UpdateItems);
}

void TQVXEditorPopUpMenu::UpdateItems() {
    if (!FOperations)
        return;
    // Saving and showing stay enabled on a control that cannot change; loading and clearing need
    // ContentChangeable.
    const bool changeable = FOperations->ContentChangeable();
    for (int i = 0; i < Count() && i < int(std::size(EditorCommands)); ++i)
        Items(i)->setEnabled(!EditorCommands[i].ChangesContent || changeable);
}

// ---------------------------------------------------------------------------
// Combo box values

int FindComboValueIndex(const QStringList& values, const QStringList& items, const QString& text) {
    // Stored values are matched exactly first, then shown items without regard to case; the result
    // is -1 when neither matches. Example: with values {"M", "F"} and items {"Male", "Female"},
    // both "F" and "female" give 1.
    const int exact = int(values.indexOf(text));
    if (exact >= 0)
        return exact;
    for (int i = 0; i < items.size(); ++i)
        if (items[i].compare(text, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// A field value with no match is shown as it is.
QString ComboValueToDisplay(const QStringList& values, const QStringList& items,
                            const QString& fieldText) {
    const int index = FindComboValueIndex(values, items, fieldText);
    return index >= 0 && index < items.size() ? items[index] : fieldText;
}

QString ComboDisplayToValue(const QStringList& values, const QStringList& items,
                            const QString& shownText) {
    // Only the shown items are searched, so "female" gives "F". A shown text with no item, or an
    // item past the end of values, is stored as typed.
    const int index = FindComboValueIndex({}, items, shownText);
    return index >= 0 && index < values.size() ? values[index] : shownText;
}

// ---------------------------------------------------------------------------
// TQVXDBEdit

TQVXDBEdit::TQVXDBEdit(QWidget* parent) : TQVXBoundControl<TDBEdit, bcRoom>(parent) {
    InitBoundControl();
}

bool TQVXDBEdit::IsEmpty() const {
    return !Field() || Field()->AsString().isEmpty();
}

void TQVXDBEdit::keyPressEvent(QKeyEvent* event) {
    // Delete starts no editing the data source does not start by itself.
    if (event->key() == Qt::Key_Delete && DataSource() && DataSource()->State() == dsBrowse &&
        !DataSource()->AutoEdit()) {
        event->accept();
        return;
    }
    TQVXBoundControl<TDBEdit, bcRoom>::keyPressEvent(event);
}

// ---------------------------------------------------------------------------
// TQVXDBComboBox

TQVXDBComboBox::TQVXDBComboBox(QWidget* parent)
    : TQVXBoundControl<TDBComboBox, bcRoom | bcFont>(parent) {
    InitBoundControl();
}

bool TQVXDBComboBox::IsEmpty() const {
    return !Field() || Field()->AsString().isEmpty();
}

void TQVXDBComboBox::SetValues(const QStringList& value) {
    FValues = value;
    DataChange();
}

void TQVXDBComboBox::DataChange() {
    // While the drop-down list is open the shown text is not refreshed, so a row being chosen is
    // not overwritten. A simple combo has no list and is always refreshed.
    if (view() && view()->isVisible() && Style() != csSimple)
        return;
    TField* field = Field();
    SetComboText(field ? ComboValueToDisplay(FValues, Items(), field->Text()) : QString());
}

void TQVXDBComboBox::UpdateData() {
    // The field gets the stored value that matches the shown item, not the shown text.
    if (TField* field = Field())
        field->SetEditText(ComboDisplayToValue(FValues, Items(), ComboText()));
}

void TQVXDBComboBox::DoExit() {
    // A data set that cannot edit keeps what it stores: the combo shows it
    // again instead of raising on a write that cannot happen.
    if (TField* field = Field()) {
        // The shown text is compared with what the field's current value would show, so only a
        // real change tries to start editing.
        const bool unchanged = ComboText() == ComboValueToDisplay(FValues, Items(), field->Text());
        // Edit() is tried only when the link is not already editing. When it fails, the stored
        // value is shown again and the bound control's exit handling runs instead of the base
        // DoExit.
        if (!unchanged && !DataLink().Editing() && !DataLink().Edit()) {
            DataLink().Reset();
            BoundControlExit(this, BoundLabel());
            return;
        }
    }
    TQVXBoundControl<TDBComboBox, bcRoom | bcFont>::DoExit();
}

// ---------------------------------------------------------------------------
// TQVXDBLookupComboBox

TQVXDBLookupComboBox::TQVXDBLookupComboBox(QWidget* parent)
    : TQVXBoundControl<TDBLookupComboBox, bcRoom | bcFont>(parent) {
    SetDropDownRows(15);
    InitBoundControl();
}

bool TQVXDBLookupComboBox::IsEmpty() const {
    return !Field() || Field()->AsString().isEmpty();
}

// ---------------------------------------------------------------------------
// Memo and rich edit

template <class TBase> QString TQVXDBContentControl<TBase>::InitialDir() const {
    return FInitialDir.isEmpty() ? GetDefaultDocumentsDir() : FInitialDir;
}

template <class TBase>
void TQVXDBContentControl<TBase>::InitContent(const QString& filter, const QString& defaultExt) {
    // The control's own filter comes first, joined with '|' to the all-files filter.
    FDialogFilters = filter + QLatin1Char('|') + QVCommonMessages::ALL_FILES_FILTER();
    FDefaultExt = defaultExt;
    // The menu's constructor looks for IEditorContentOperations on its owner, which is this
    // control.
    FEditorPopUpMenu = new TQVXEditorPopUpMenu(this);
    FEditorPopUpMenu->setObjectName(QStringLiteral("EditorPopUpMenu"));
}

template <class TBase> void TQVXDBContentControl<TBase>::CheckContentChangeable() {
    // Each failure is reported through DatabaseError. Edit() is what puts the data set into edit
    // state, and it is tried only after the read-only test.
    if (this->ReadOnly())
        DatabaseError(QVLibMessages::ERR_READONLY_FIELD());
    if (!this->DataLink().Edit())
        DatabaseError(QVLibMessages::ERR_NO_EDITING_DATASET());
}

template <class TBase> void TQVXDBContentControl<TBase>::LoadContentFromFile() {
    // Changeability is checked before the dialog opens, so no file is picked for a field that
    // cannot take it.
    CheckContentChangeable();
    TFileDialogRequest request;
    request.Kind = TFileDialogKind::Open;
    request.Filter = FDialogFilters;
    request.InitialDir = InitialDir();
    const std::optional<QString> fileName = Dialogs().FileDialog(request);
    // A cancelled dialog changes nothing.
    if (!fileName)
        return;
    QFile file(*fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EFOpenError(Format("Cannot open file \"%s\". %s", {*fileName, file.errorString()}));
    const QByteArray bytes = file.readAll();
    // Each control decides how the bytes become field data.
    StoreFileContent(bytes, *fileName);
}

// Saving only reads the content, so no changeability check runs.
template <class TBase> void TQVXDBContentControl<TBase>::SaveContentToFile() {
    TFileDialogRequest request;
    request.Kind = TFileDialogKind::Save;
    request.Filter = FDialogFilters;
    request.InitialDir = InitialDir();
    request.DefaultExt = FDefaultExt;
    // An OnGetTextFileExt handler replaces the default extension for the field. A leading dot is
    // dropped, so ".rtf" becomes "rtf".
    if (OnGetTextFileExt)
        request.DefaultExt = OnGetTextFileExt(this->Field());
    if (request.DefaultExt.startsWith(QLatin1Char('.')))
        request.DefaultExt.remove(0, 1);
    // Overwrite prompting follows the ofOverwritePrompt bit of SaveDialogOptions.
    request.OverwritePrompt = (FSaveDialogOptions & FileDialogOptions::ofOverwritePrompt) != 0;
    const std::optional<QString> fileName = Dialogs().FileDialog(request);
    if (fileName)
        WriteFileAtomic(*fileName, ContentFileBytes());
}

template <class TBase> void TQVXDBContentControl<TBase>::EditContent() {
    // Only a control that may change its field keeps the editor's result.
    RunEditor(!ContentChangeable());
}

template <class TBase> void TQVXDBContentControl<TBase>::ClearContent() {
    // The check runs first, so a refused change leaves the field untouched; with no field nothing
    // is cleared.
    CheckContentChangeable();
    if (TField* field = this->Field())
        field->Clear();
}

template <class TBase>
void TQVXDBContentControl<TBase>::contextMenuEvent(QContextMenuEvent* event) {
    // Without a menu, the control's own context menu runs.
    if (!FEditorPopUpMenu) {
        TBase::contextMenuEvent(event);
        return;
    }
    // The items are also updated here, before Popup places the menu at the click.
    FEditorPopUpMenu->UpdateItems();
    FEditorPopUpMenu->Popup(event->globalPos().x(), event->globalPos().y());
}

template <class TBase> void TQVXDBContentControl<TBase>::mouseDoubleClickEvent(QMouseEvent* event) {
    // An OnDblClick handler takes the place of the editor. Either way the event is accepted, so
    // the base control does not also act on it.
    if (OnDblClick)
        OnDblClick();
    else
        EditContent();
    event->accept();
}

// The template's members are defined in this file, so these two instantiations are the only ones
// other files can link against.
template class TQVXDBContentControl<TDBMemo>;
template class TQVXDBContentControl<TDBRichEdit>;

namespace {

// Builds the editor's request from the control: the caption from the field's display label (empty
// without a field), the control's font and filter, both dialog option sets converted, and the
// view-only flag.
TContentEditorRequest EditorRequest(QWidget* control, TField* field, const QString& filter,
                                    int saveOptions, int openOptions, bool viewOnly) {
    TContentEditorRequest request;
    request.Caption = field ? field->DisplayLabel() : QString();
    request.Font = control->font();
    request.Filter = filter;
    request.SaveOptions = EditorDialogOptions(TOpenDialogOptions(saveOptions));
    request.OpenOptions = EditorDialogOptions(TOpenDialogOptions(openOptions));
    request.ViewOnly = viewOnly;
    return request;
}

[[noreturn]] void NoEditorInstalled() {
    throw Exception(QStringLiteral("Internal error: no content editor installed"));
}

} // namespace

// TQVXDBMemo

TQVXDBMemo::TQVXDBMemo(QWidget* parent) : TQVXDBContentControl<TDBMemo>(parent) {
    // Memos load and save text files, with "txt" as the default extension.
    InitContent(QVCommonMessages::TEXT_FILTER(), QStringLiteral("txt"));
    InitBoundControl();
}

bool TQVXDBMemo::IsEmpty() const {
    return !Field() || Field()->AsString().isEmpty();
}

// Saves what the memo shows, with line ends made "\n".
QByteArray TQVXDBMemo::ContentFileBytes() const {
    return EncodeMemoFile(toPlainText());
}

// Decoding comes first, so a file that is not UTF-8 raises before the field is touched. With no
// field, the decoded text is dropped.
void TQVXDBMemo::StoreFileContent(const QByteArray& bytes, const QString& fileName) {
    const QString text = DecodeMemoFile(bytes, fileName);
    if (TField* field = Field())
        field->SetAsStringValue(text);
}

// The editor works on a copy. The field is written only when the editor returns true, the run was
// not view-only, a field exists and the data set enters editing. These are tested in that order,
// so a cancelled or view-only run never starts editing.
void TQVXDBMemo::RunEditor(bool viewOnly) {
    if (!TextEditor())
        NoEditorInstalled();
    QString text = toPlainText();
    const TContentEditorRequest request = EditorRequest(
        this, Field(), DialogFilters(), SaveDialogOptions(), OpenDialogOptions(), viewOnly);
    if (!TextEditor()(text, request) || viewOnly || !Field() || !DataLink().Edit())
        return;
    Field()->SetAsStringValue(text);
}

// TQVXDBRichEdit

TQVXDBRichEdit::TQVXDBRichEdit(QWidget* parent) : TQVXDBContentControl<TDBRichEdit>(parent) {
    InitContent(QVCommonMessages::RTF_FILTER(), QStringLiteral("rtf"));
    InitBoundControl();
}

bool TQVXDBRichEdit::IsEmpty() const {
    // Unlike the other controls, emptiness is judged on the shown plain text after trimming, so
    // rich text holding only blanks counts as empty.
    return Trim(toPlainText()).isEmpty();
}

// ContentAsRtf gives the bytes that both the save command and the editor use.
QByteArray TQVXDBRichEdit::ContentFileBytes() const {
    return ContentAsRtf();
}

void TQVXDBRichEdit::StoreFileContent(const QByteArray& fileBytes, const QString& fileName) {
    // A byte-order mark before "{\rtf" is no part of the rich text: without
    // it the 8-bit bytes are kept as they are, as for any other RTF file.
    QByteArray bytes = fileBytes;
    if (bytes.startsWith("\xEF\xBB\xBF{\\rtf"))
        bytes.remove(0, 3);
    // The bytes must read as rich text before they reach the field.
    QTextDocument check;
    // The parse fills a throwaway document and only its success matters; the bytes themselves are
    // what get stored.
    try {
        RtfToDocument(bytes, check);
    } catch (const ERtfError& e) {
        // The parser's message is kept, with the file name put in front.
        throw ERtfError(Format("File \"%s\": %s", {fileName, e.Message()}));
    }
    if (TField* field = Field())
        SetRichFieldBytes(field, bytes);
}

void TQVXDBRichEdit::RunEditor(bool viewOnly) {
    if (!RichEditor())
        NoEditorInstalled();
    // Same order of checks as the memo: the RTF is written back only for an accepted run on an
    // editable field.
    QByteArray rtf = ContentAsRtf();
    const TContentEditorRequest request = EditorRequest(
        this, Field(), DialogFilters(), SaveDialogOptions(), OpenDialogOptions(), viewOnly);
    if (!RichEditor()(rtf, request) || viewOnly || !Field() || !DataLink().Edit())
        return;
    SetRichFieldBytes(Field(), rtf);
}

// ---------------------------------------------------------------------------
// TQVXDBImage

TQVXDBImage::TQVXDBImage(QWidget* parent) : TQVXBoundControl<TDBImage, bcRoom>(parent) {
    SetStretch(true);
    InitBoundControl();
}

// ---------------------------------------------------------------------------
// TQVXDBCheckBox

TQVXDBCheckBox::TQVXDBCheckBox(QWidget* parent) : TDBCheckBox(parent) {
    SetTransparent(true);
    AdjustBounds();
}

void TQVXDBCheckBox::SetCaption(const QString& value) {
    TDBCheckBox::SetCaption(value);
    AdjustBounds();
}

void TQVXDBCheckBox::SetAutoSize(bool value) {
    FAutoSize = value;
    AdjustBounds();
}

void TQVXDBCheckBox::SetAlignment(int value) {
    FAlignment = value;
    // Left justification puts the caption left of the box by laying the widget out right to left.
    setLayoutDirection(value == taLeftJustify ? Qt::RightToLeft : Qt::LeftToRight);
    AdjustBounds();
}

void TQVXDBCheckBox::AdjustBounds() {
    // Runs only with AutoSize on, a parent set and no adjustment in progress. FAdjusting keeps a
    // call made while SetBounds runs from starting another adjustment.
    if (!FAutoSize || !parentWidget() || FAdjusting)
        return;
    FAdjusting = true;
    const QRect textRect = CalcCaptionRect(rect(), text(), font());
    // Fonts of the designed platform keep their pixel height negative.
    const int fontHeight = -QFontInfo(font()).pixelSize();
    // The right and bottom edges of the text rectangle, the font height and whether the caption is
    // on the left decide the new bounds.
    const QRect bounds = CheckBoxAutoSizeBounds(
        Left(), Top(), Width(), textRect.x() + textRect.width(), textRect.y() + textRect.height(),
        fontHeight, FAlignment == taLeftJustify);
    SetBounds(bounds.x(), bounds.y(), bounds.width(), bounds.height());
    FAdjusting = false;
}

void TQVXDBCheckBox::FontChanged() {
    TDBCheckBox::FontChanged();
    AdjustBounds();
}

void TQVXDBCheckBox::ParentChanged() {
    TDBCheckBox::ParentChanged();
    AdjustBounds();
}

void TQVXDBCheckBox::Toggled() {
    if (!FImmediateUpdate)
        return;
    // A refused write shows the stored value again.
    TScopeExit undo([this] { DataLink().Reset(); });
    // If UpdateRecord throws, the guard resets the data link while unwinding. On success, Dismiss
    // keeps the written value.
    DataLink().UpdateRecord();
    undo.Dismiss();
}

// ---------------------------------------------------------------------------
// TQVXDBRadioGroup

TQVXDBRadioGroup::TQVXDBRadioGroup(QWidget* parent) : TDBRadioGroup(parent) {}

void TQVXDBRadioGroup::Clicked() {
    if (!FImmediateUpdate || !Field())
        return;
    // The value is read before the write so the guard can put it back. The guard holds old by
    // reference, which stays valid because old is declared before the guard and outlives it.
    const Variant old = Field()->AsVariant();
    // A refused write puts the field's value back and keeps the focus here.
    TScopeExit undo([this, &old] {
        Field()->SetAsVariantValue(old);
        DataLink().Reset();
        setFocus();
    });
    DataLink().UpdateRecord();
    undo.Dismiss();
}

// ===========================================================================
// The data grid
// ===========================================================================

const char* const QVXDbGridLinesPerRowError = "TQVXDbGrid.LinesPerRow must be grather than zero!";
// Raised by SetRowMargin for a negative margin.
const char* const QVXDbGridRowMarginError = "TQVXDbGrid.RowMargin cannot be lower than zero!";

namespace {

// Set by the module's start.
TColor GridAlternateRowColor = clWindow;
// Each new grid starts with this margin; InitializeQVXDbGrid sets it back to 2.
int GridDefaultRowMargin = 2;

// Caps the default width of a column made without a width of its own.
constexpr int MaxDefaultColumnChars = 40;
// The fewest characters any column width is given, also when a layout asks for fewer.
constexpr int MinColumnChars = 3;
// Margins of the cell text.
constexpr int CellTextMarginX = 3;
constexpr int CellTextMarginY = 2;

// The memo types: wrapped over several lines in tall rows, and never sorted.
bool IsMemoType(TFieldType type) {
    return type == ftMemo || type == ftFmtMemo || type == ftWideMemo;
}

// Types the in-place editor cannot show as text.
bool IsNonTextType(TFieldType type) {
    // Fields of these types get no in-place editor unless they have an OnSetText handler (see
    // IsEditableCellAt).
    switch (type) {
    case ftBytes:
    case ftVarBytes:
    case ftBlob:
    case ftMemo:
    case ftGraphic:
    case ftFmtMemo:
    case ftParadoxOle:
    case ftDBaseOle:
    case ftTypedBinary:
    case ftCursor:
    case ftADT:
    case ftArray:
    case ftReference:
    case ftDataSet:
    case ftOraBlob:
    case ftOraClob:
    case ftWideMemo:
        return true;
    default:
        return false;
    }
}

bool IsPlainLook() {
    // The plain look picks the plain alternate row colour, leaves check cells unhighlighted and
    // gives the current row the default highlight colour.
    return !IsNonWindowsStyleActive();
}

// A key code the search takes as a character.
struct TKeyChar {
    int QtKey;
    // The character that KeyUp tests with the field's IsValidChar.
    int Code;
};
// Keys other than digits and letters, searched in order by KeyCodeAsChar; the first entry for a
// key wins.
constexpr TKeyChar KeyCodes[] = {
    {Qt::Key_Backspace, 8},     {Qt::Key_Tab, 9},         {Qt::Key_Return, 13},
    {Qt::Key_Enter, 13},        {Qt::Key_Shift, 16},      {Qt::Key_Control, 17},
    {Qt::Key_Alt, 18},          {Qt::Key_Escape, 27},     {Qt::Key_Space, 32},
    {Qt::Key_PageUp, 33},       {Qt::Key_PageDown, 34},   {Qt::Key_End, 35},
    {Qt::Key_Home, 36},         {Qt::Key_Left, 37},       {Qt::Key_Up, 38},
    {Qt::Key_Right, 39},        {Qt::Key_Down, 40},       {Qt::Key_Insert, 45},
    {Qt::Key_Delete, 46},       {Qt::Key_Semicolon, 186}, {Qt::Key_Equal, 187},
    {Qt::Key_Plus, 187},        {Qt::Key_Comma, 188},     {Qt::Key_Minus, 189},
    {Qt::Key_Period, 190},      {Qt::Key_Slash, 191},     {Qt::Key_QuoteLeft, 192},
    {Qt::Key_BracketLeft, 219}, {Qt::Key_Backslash, 220}, {Qt::Key_BracketRight, 221},
    {Qt::Key_Apostrophe, 222},
};
// Keys of the numeric keypad other than its digits.
constexpr TKeyChar KeypadCodes[] = {
    {Qt::Key_Asterisk, 106}, {Qt::Key_Plus, 107},  {Qt::Key_Minus, 109},
    {Qt::Key_Period, 110},   {Qt::Key_Comma, 110}, {Qt::Key_Slash, 111},
};

bool IsSearchChar(QChar ch) {
    // Accepted: backspace (8), space, the marks ",-./", ASCII digits and letters, the underscore,
    // and codes 128 to 255. Any other character clears the search.
    const ushort c = ch.unicode();
    return c == 8 || c == ' ' || c == ',' || c == '-' || c == '.' || c == '/' ||
           (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || c == '_' || (c >= 'a' && c <= 'z') ||
           (c >= 128 && c <= 255);
}

// What a password cell shows in place of its value.
const QString PasswordMask = QStringLiteral("********");

} // namespace

void InitializeQVXDbGrid() {
    // The alternate row colour becomes the styled form of clWindow as it is at the moment of this
    // call.
    GridAlternateRowColor = StyledColor(clWindow);
    GridDefaultRowMargin = 2;
}

TColor QVXDbGridAlternateRowColor() {
    return GridAlternateRowColor;
}

int QVXDbGridDefaultRowMargin() {
    return GridDefaultRowMargin;
}

bool IsNameInFieldList(const QString& list, const QString& name) {
    // Names in the list are separated by ';' and compared whole, without regard to case; wrapping
    // both sides in ';' lets the first and last names match. Example: "Active;Flag" holds "flag"
    // but not "Fla". An empty name is never held, even where ";;" would contain it.
    if (name.isEmpty())
        return false;
    return (';' + list.toUpper() + ';').contains(';' + name.toUpper() + ';');
}

int DbGridDefaultColumnWidth(int charWidth, int& chars, const TField* field, double scaleFactor) {
    // chars is both input and output. Zero or less takes the field's default width, capped at 40,
    // and any value below 3 is raised to 3. Example: charWidth 7 at scale 1.0 with a field default
    // of 60 gives chars 40 and a width of 280; with no field, chars becomes 3 and the width 21.
    if (chars <= 0)
        chars = std::min(field ? DefaultFieldWidth(field->DataType(), field->DisplayWidth()) : 0,
                         MaxDefaultColumnChars);
    if (chars < MinColumnChars)
        chars = MinColumnChars;
    return int(Round(double(charWidth) * chars * scaleFactor));
}

TQVXDbGridRowHeights QVXDbGridRowHeights(int textHeight, int titleTextHeight, int gridLineWidth,
                                         bool rowLines, int linesPerRow, int rowMargin) {
    // Each text line adds the grid line width when row lines are on, plus 3 pixels for a
    // single-line row or 1 per line otherwise; the margin is added above and below. Example: text
    // 13, line width 1, margin 2: one line gives 13 + 1 + 3 + 4 = 21, three lines give 3 × 15 + 4
    // = 49, and a title of height 13 gives 18.
    int lineHeight = textHeight + (rowLines ? gridLineWidth : 0);
    lineHeight += linesPerRow == 1 ? 3 : 1;
    return {linesPerRow * lineHeight + 2 * rowMargin,
            titleTextHeight + 4 + (rowLines ? gridLineWidth : 0)};
}

TColor ReadableTextColor(TColor text, TColor ground) {
    // The text colour is kept when its contrast with the background is at least 3:1. Otherwise a
    // lightened text colour is tried, and only if that still falls short is the background's
    // contrast colour used.
    constexpr double MinContrast = 3.0;
    const QColor back = TColorToQColor(ground);
    const QColor ink = TColorToQColor(text);
    if (ContrastRatio(ink, back) >= MinContrast)
        return text;
    const QColor lit = LightenToContrast(ink, back, MinContrast);
    if (ContrastRatio(lit, back) >= MinContrast)
        return QColorToTColor(lit);
    return GetContrastColor(ground, true);
}

TQVSortOrder SortOrderOfValue(const QString& orderValue, const QString& fieldName) {
    // Just the field name means ascending. The name followed by " DESC", compared exactly, means
    // descending. A list of fields or another field gives soNone. Example for "Name": "Name DESC"
    // gives soDescending and "Name, Id" gives soNone.
    if (SameText(orderValue, fieldName))
        return soAscending;
    if (orderValue == fieldName + QStringLiteral(" DESC"))
        return soDescending;
    return soNone;
}

TQVXCellColor DecideCellColor(const TQVXCellColorInput& in) {
    // The base colour is the field's own colour when given; else the alternate colour on odd RecNo
    // values when alternation is on; else the column colour.
    TColor base = in.ColumnColor;
    if (in.FieldColor)
        base = *in.FieldColor;
    else if (in.AlternateRowColor && (in.RecNo % 2) != 0)
        base = in.PlainLook ? in.PlainAlternateColor : StyledColor(clBtnFace);

    const bool selected = (in.State & gdSelected) != 0;
    const bool focused = (in.State & gdFocused) != 0;
    TQVXCellColor result;
    // On the current record, a cell is highlighted when it is selected and either focused or set
    // to always show, and every cell is highlighted under row or multi select. Other cells take
    // the design, base or current-row colour, which OnBkCellColorAssign may then change.
    if (in.DrawingCurrentRecord) {
        if ((selected && (focused || (in.Options & dgAlwaysShowSelection))) ||
            (in.Options & (dgRowSelect | dgMultiSelect))) {
            result.Kind = TQVXCellColor::ckHighlight;
            result.Color = clHighlight;
            return result;
        }
        result.Kind = TQVXCellColor::ckColor;
        result.AskHandler = true;
        if (in.Designing)
            result.Color = in.ColumnColor;
        else if (!in.HighlightCurrRow)
            result.Color = base;
        else
            result.Color = in.CurrentRowColor;
        return result;
    }
    // On other rows, a focused selected cell, and every cell under multi select, gets the result
    // as constructed, with no colour chosen here.
    if ((selected && focused) || (in.Options & dgMultiSelect))
        return result;
    result.Kind = TQVXCellColor::ckColor;
    result.Color = base;
    result.AskHandler = true;
    return result;
}

QRect CheckBoxSquare(const QRect& cell, TAlignment alignment, int lineOffset) {
    // The square's side is one less than the cell height. It sits at the left, right or horizontal
    // centre by alignment, is centred vertically, and is then shrunk by lineOffset at top and
    // bottom. Example: a centred 99 × 21 cell at the origin gives side 20, left 40 and top 1
    // before the shrink.
    const int side = cell.height() - 1;
    int left = cell.left();
    if (alignment == taRightJustify)
        left = cell.right() + 1 - side;
    else if (alignment == taCenter)
        left = cell.left() + int(Round((cell.width() + 1) / 2.0 - side / 2));
    const int top = cell.top() + int(Round((cell.height() + 1) / 2.0 - side / 2));
    QRect square(left, top, side, side);
    return square.adjusted(0, lineOffset, 0, -lineOffset);
}

QChar KeyCodeAsChar(int qtKey, Qt::KeyboardModifiers modifiers) {
    // Qt's codes for digits and capital letters are their ASCII codes, so they pass through
    // unchanged.
    if ((qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) || (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z))
        return QChar(qtKey);
    // Keypad keys are looked up in the keypad table first, then fall back to the general table.
    if (modifiers & Qt::KeypadModifier)
        for (const TKeyChar& k : KeypadCodes)
            if (k.QtKey == qtKey)
                return QChar(k.Code);
    for (const TKeyChar& k : KeyCodes)
        if (k.QtKey == qtKey)
            return QChar(k.Code);
    // Unknown keys give the null character.
    return QChar(0);
}

// ---------------------------------------------------------------------------

TQVXDbGrid::TQVXDbGrid(QWidget* parent)
    : TQVXBoundControl<TDBGrid, bcRoom>(parent), FCustomLayout(std::make_unique<TQVCustomLayout>()),
      FSearchTimer(new QTimer(this)), FRowMargin(GridDefaultRowMargin) {
    // SearchKey restarts the timer on every key and SearchTimerElapsed stops it, so one lookup
    // runs 700 ms after the last key.
    FSearchTimer->setInterval(700);
    FSearchTimer->setSingleShot(false);
    connect(FSearchTimer, &QTimer::timeout, this, [this] { SearchTimerElapsed(); });
    SetOptions(dgTitles | dgIndicator | dgColumnResize | dgColLines | dgRowLines | dgConfirmDelete);
    setFrameShape(QFrame::NoFrame);
    InitBoundControl();
}

TQVXDbGrid::~TQVXDbGrid() = default;

void TQVXDbGrid::SetCustomLayout(const TStringList& value) {
    // Under the custom layout the columns are cleared, so the next DefineFieldMap rebuilds them
    // from the new layout.
    FCustomLayout->Assign(value);
    if (FLayout == clCustomLayout)
        Columns().Clear();
}

void TQVXDbGrid::SetLayout(TQVXColumnsLayout value) {
    if (FLayout == value)
        return;
    FLayout = value;
    // Switching to the custom layout empties the columns and marks them customized, so the same
    // rebuild follows.
    if (value == clCustomLayout) {
        Columns().Clear();
        Columns().SetState(csCustomized);
    }
}

void TQVXDbGrid::SetHighlightCurrRow(bool value) {
    FHighlightCurrRow = value;
    viewport()->update();
}

void TQVXDbGrid::SetAlternateRowColor(bool value) {
    FAlternateRowColor = value;
    viewport()->update();
}

void TQVXDbGrid::SetShowSortOrder(bool value) {
    if (FShowSortOrder == value)
        return;
    FShowSortOrder = value;
    horizontalHeader()->viewport()->update();
}

void TQVXDbGrid::SetCheckBoxedFields(const QString& value) {
    if (FCheckBoxedFields != value)
        FCheckBoxedFields = value;
}

void TQVXDbGrid::SetDrawCheckBoxImages(bool value) {
    if (FDrawCheckBoxImages == value)
        return;
    FDrawCheckBoxImages = value;
    viewport()->update();
}

void TQVXDbGrid::SetLinesPerRow(int value) {
    if (value < 1)
        throw Exception(QString::fromLatin1(QVXDbGridLinesPerRowError));
    if (FLinesPerRow == value)
        return;
    FLinesPerRow = value;
    LayoutChanged();
}

void TQVXDbGrid::SetRowMargin(int value) {
    if (value < 0)
        throw Exception(QString::fromLatin1(QVXDbGridRowMarginError));
    if (FRowMargin == value)
        return;
    FRowMargin = value;
    LayoutChanged();
}

// ---------------------------------------------------------------------------
// Layouts

void TQVXDbGrid::CreateStandardLayout() {
    // A layout from the dictionary wins; otherwise one is built from the data set's fields.
    if (!DataSource())
        throw Exception(QStringLiteral("TQVXDbGrid.CreateStandardLayout: DataSource not set!"));
    if (!LoadDictionaryLayout())
        FCustomLayout->CreateLayoutFromDataSet(DataSet(), lpTopLeft, QStringLiteral("ColumnTitle"),
                                               taLeftJustify, DefaultLayoutCaptionWidth);
    // Clearing the columns lets DefineFieldMap rebuild them from the layout.
    Columns().Clear();
}

// As CreateStandardLayout, but built only from the fields in fieldList, split on delimiter.
void TQVXDbGrid::CreateStandardLayoutForFields(const QString& fieldList, QChar delimiter) {
    if (!DataSource())
        throw Exception(QStringLiteral("TQVXDbGrid.CreateStandardLayout: DataSource not set!"));
    if (!LoadDictionaryLayout())
        FCustomLayout->CreateLayoutFromFieldList(DataSet(), fieldList, delimiter, lpTopLeft,
                                                 QStringLiteral("ColumnTitle"), taLeftJustify,
                                                 DefaultLayoutCaptionWidth);
    Columns().Clear();
}

void TQVXDbGrid::RefreshLayout() {
    TDataSet* ds = DataSet();
    // Without a data source, a data set or any field, the columns are left as they are.
    if (!DataSource() || !ds || ds->FieldCount() == 0)
        return;
    const TUpdateGuard update(Columns());
    Columns().Clear();
    int charWidth = 0;
    int editHeight = 0;
    GetEditMetrics(font(), true, charWidth, editHeight);
    // With clDelphiLayout the columns stay cleared and none are added here.
    if (FLayout == clDelphiLayout)
        return;
    // An empty custom layout gives one column per field, leaving out multi-line fields.
    if (FCustomLayout->isEmpty()) {
        for (TField* field : ds->Fields())
            if (!IsMultiLineField(field))
                AddColumnForField(field, nullptr, charWidth);
        return;
    }
    // Otherwise the columns follow the layout's order, and entries naming no field of the data set
    // are skipped.
    for (int i = 0; i < FCustomLayout->ItemCount(); ++i) {
        const TQVLayoutInfo* info = FCustomLayout->GetLayoutItem(i);
        if (TField* field = ds->FindField(info->FieldName))
            AddColumnForField(field, info, charWidth);
    }
}

void TQVXDbGrid::AddColumnForField(TField* field, const TQVLayoutInfo* info, int charWidth) {
    TColumn* column = Columns().Add();
    column->SetFieldName(field->FieldName());
    switch (FieldTypeKind(field->DataType())) {
    case 1:
        column->SetAlignment(taRightJustify);
        break;
    case 2:
        column->SetAlignment(taCenter);
        break;
    default:
        column->SetAlignment(taLeftJustify);
        break;
    }
    column->SetVisible(field->Visible());
    int chars = 0;
    // A layout entry gives the width in characters and the title. Without one, the title is the
    // field's display label aligned like the column, and chars 0 takes the default width.
    if (info) {
        chars = info->Width;
        column->Title().SetCaption(GetFieldEditCaption(field, info, QStringLiteral("ColumnTitle")));
        column->Title().SetAlignment(info->CaptionAlignment);
    } else {
        column->Title().SetCaption(field->DisplayLabel());
        column->Title().SetAlignment(column->Alignment());
    }
    column->SetWidth(DbGridDefaultColumnWidth(charWidth, chars, field, ScaleFactor()));
    // The handler runs last, after alignment, title and width are set, so it can change any of
    // them.
    if (AfterCreateColumnByLayout)
        AfterCreateColumnByLayout(column);
}

bool TQVXDbGrid::InitDictionaryLayout(const QString& codiceLayoutNonStandard,
                                      TQVDictionary*& dictionary, QString& className,
                                      QString& codiceLayout) {
    // The strings are cleared first, so a false return leaves them empty; the dictionary pointer
    // may already be set.
    className.clear();
    codiceLayout.clear();
    dictionary = TQVDictionary::GetDefaultDictionary();
    if (!dictionary)
        return false;
    // Finding a dictionary also activates it.
    dictionary->SetActive(true);
    // The class name is the data set's QVClassName property; a false from AdjustClassName ends the
    // lookup.
    className = GetStrPropIfExists(DataSet(), QStringLiteral("QVClassName"));
    if (!dictionary->AdjustClassName(className))
        return false;
    // A non-standard layout code wins over the one GetCodiceLayoutElencoStd gives for the class.
    codiceLayout = codiceLayoutNonStandard.isEmpty()
                       ? TQVDictionary::GetCodiceLayoutElencoStd(className)
                       : codiceLayoutNonStandard;
    return true;
}

bool TQVXDbGrid::LoadDictionaryLayout() {
    TQVDictionary* dictionary = nullptr;
    QString className;
    QString codice;
    if (!InitDictionaryLayout(FLayoutName, dictionary, className, codice))
        return false;
    TStringList layout;
    // A missing or empty layout returns false, and the callers then build a layout from the
    // fields.
    if (!dictionary->GetStandardLayout(className, codice, layout) || layout.Count() == 0)
        return false;
    FCustomLayout->SetText(layout.Text());
    return true;
}

// Saves the current custom layout under the same class and code that LoadDictionaryLayout reads.
void TQVXDbGrid::SaveDictionaryLayout() {
    TQVDictionary* dictionary = nullptr;
    QString className;
    QString codice;
    if (InitDictionaryLayout(FLayoutName, dictionary, className, codice))
        dictionary->SaveStandardLayout(className, codice, *FCustomLayout, this);
}

void TQVXDbGrid::UpdateColumnTitles() {
    const TUpdateGuard update(Columns());
    for (int i = 0; i < Columns().Count(); ++i) {
        TColumn* column = Columns().Items(i);
        TField* field = column->Field();
        if (!field)
            continue;
        // A non-empty ColumnTitle property of the field replaces the caption; an empty one leaves
        // it.
        const QString title = GetStrPropIfExists(field, QStringLiteral("ColumnTitle"));
        if (!title.isEmpty() && title != column->Title().Caption())
            column->Title().SetCaption(title);
    }
}

void TQVXDbGrid::UpdateColumnVisibility() {
    const TUpdateGuard update(Columns());
    for (int i = 0; i < Columns().Count(); ++i) {
        TColumn* column = Columns().Items(i);
        if (TField* field = column->Field())
            column->SetVisible(field->Visible());
    }
}

void TQVXDbGrid::DefineFieldMap() {
    // A single column with no field name also counts as no columns.
    const bool noColumns = Columns().Count() == 0 ||
                           (Columns().Count() == 1 && Columns().Items(0)->FieldName().isEmpty());
    // Only the custom layout rebuilds, and only when columns are missing and the data set has
    // fields; an empty layout is first made standard.
    if (FLayout == clCustomLayout && noColumns && DataSet() && DataSet()->FieldCount() > 0) {
        if (FCustomLayout->isEmpty())
            CreateStandardLayout();
        RefreshLayout();
    }
    // Titles are refreshed after the base maps fields to columns, because they are read from each
    // column's field.
    TDBGrid::DefineFieldMap();
    UpdateColumnTitles();
}

// ---------------------------------------------------------------------------
// Columns

bool TQVXDbGrid::FindColumnByField(const TField* field, TColumn*& column) const {
    column = nullptr;
    // Returns the first column bound to the field; a null field never matches.
    for (int i = 0; i < Columns().Count(); ++i)
        if (field && Columns().Items(i)->Field() == field) {
            column = Columns().Items(i);
            return true;
        }
    return false;
}

bool TQVXDbGrid::FindColumnByFieldName(const QString& fieldName, TColumn*& column) const {
    column = nullptr;
    // Unlike ColumnIndexByFieldName, the loop runs on, so the last column with that name is
    // returned.
    for (int i = 0; i < Columns().Count(); ++i)
        if (SameText(Columns().Items(i)->FieldName(), fieldName))
            column = Columns().Items(i);
    return column != nullptr;
}

TColumn* TQVXDbGrid::ColumnByFieldName(const QString& fieldName) const {
    const int index = ColumnIndexByFieldName(fieldName);
    return index >= 0 ? Columns().Items(index) : nullptr;
}

int TQVXDbGrid::ColumnIndexByFieldName(const QString& fieldName) const {
    for (int i = 0; i < Columns().Count(); ++i)
        if (SameText(Columns().Items(i)->FieldName(), fieldName))
            return i;
    return -1;
}

bool TQVXDbGrid::ChangeColumnFieldName(const QString& oldFieldName, const QString& newFieldName) {
    TColumn* column = nullptr;
    if (!FindColumnByFieldName(oldFieldName, column))
        return false;
    column->SetFieldName(newFieldName);
    return true;
}

void TQVXDbGrid::ShowColumnByField(const TField* field, bool visible) {
    TColumn* column = nullptr;
    if (FindColumnByField(field, column))
        column->SetVisible(visible);
}

int TQVXDbGrid::GetVisibleColumnsWidth() const {
    int width = 0;
    for (int i = 0; i < Columns().Count(); ++i)
        if (Columns().Items(i)->Visible())
            width += Columns().Items(i)->Width();
    return width;
}

TField* TQVXDbGrid::GetMouseOverField(int x, int y) const {
    int column = -1;
    int row = -1;
    // No field over a title, outside the cells, or while the data link is inactive.
    if (!DataLink().Active() || IsTitleAt(QPoint(x, y), column) ||
        !CellAt(QPoint(x, y), column, row))
        return nullptr;
    TColumn* c = Columns().Items(column);
    return c ? c->Field() : nullptr;
}

// ---------------------------------------------------------------------------
// Painting

int TQVXDbGrid::OneLineOffset(int cellHeight) const {
    // The offset from the cell top to one line of text centred among LinesPerRow lines: the
    // margin, half the height of the other lines, and one pixel. Example: a 49-pixel cell with
    // margin 2 and 3 lines has h = 45 and gives 2 + 15 + 1 = 18; a single-line row gives the
    // margin plus 1.
    const double h = cellHeight - 2.0 * FRowMargin;
    return int(Round(FRowMargin) + Round((h - h / FLinesPerRow) / 2) + 1);
}

void TQVXDbGrid::DefaultDrawColumnCell(const QRect& rect, int dataCol, TColumn* column,
                                       TGridDrawState state) {
    (void)dataCol;
    (void)state;
    TCanvas& canvas = *Canvas();
    canvas.Font = column->Font();
    TField* field = column->Field();
    // Memo text is the raw string, drawn after the cell is filled. A check-box cell drawn as an
    // image gets no text.
    const bool memo = field && IsMemoType(field->DataType());
    QString text;
    if (field) {
        if (memo) {
            text = field->AsString();
            canvas.FillRect(rect);
        } else if (FDrawCheckBoxImages && CellIsCheckBox(column)) {
            text.clear();
        } else if (IsPasswordField(field)) {
            // A password is never shown, not even its length.
            text = field->IsNull() || field->AsString().isEmpty() ? QString() : PasswordMask;
        } else {
            text = field->DisplayText();
        }
    }
    TAlignment alignment = column->Alignment();
    // Under right-to-left layout, left and right justification swap; centred stays centred.
    if (layoutDirection() == Qt::RightToLeft) {
        if (alignment == taLeftJustify)
            alignment = taRightJustify;
        else if (alignment == taRightJustify)
            alignment = taLeftJustify;
    }
    // Multi-line memo rows wrap from the top, inside the margins, and skip the single-line
    // placement below.
    if (memo && FLinesPerRow > 1) {
        const int inset = FRowMargin + CellTextMarginY;
        int flags = Qt::TextWordWrap | Qt::AlignTop;
        flags |= alignment == taRightJustify ? Qt::AlignRight
                 : alignment == taCenter     ? Qt::AlignHCenter
                                             : Qt::AlignLeft;
        canvas.DrawText(rect.adjusted(CellTextMarginX, inset, -CellTextMarginX, -inset), text,
                        flags);
        return;
    }
    const int width = canvas.TextWidth(text);
    int x = rect.left() + CellTextMarginX;
    if (alignment == taRightJustify)
        x = rect.right() + 1 - width - CellTextMarginX;
    else if (alignment == taCenter)
        x = rect.left() + rect.width() / 2 - width / 2;
    // The text colour is corrected for contrast only when the brush is not clear.
    if (canvas.Brush.Style != bsClear)
        canvas.FontColor = ReadableTextColor(canvas.FontColor, canvas.Brush.Color);
    // Text starts below the row offset, so a single line sits centred in a tall row.
    canvas.TextRect(rect, x, rect.top() + CellTextMarginY + OneLineOffset(rect.height()), text);
}

void TQVXDbGrid::DefaultDrawDataCell(const QRect& rect, TField* field, TGridDrawState state) {
    (void)state;
    if (!field)
        return;
    // The same check-box rule as IsCheckBoxedColumn, but without the OnIsCheckBoxedColumn handler.
    bool checkBox =
        field->DataType() == ftBoolean || IsNameInFieldList(FCheckBoxedFields, field->FieldName());
    if (checkBox && FDrawCheckBoxImages)
        return;
    QRect r = rect;
    // Text begins one pixel below the row margin.
    r.setTop(rect.top() + FRowMargin + 1);
    Canvas()->TextRect(r, r.left() + CellTextMarginX, r.top() + CellTextMarginY,
                       field->DisplayText());
}

void TQVXDbGrid::DrawCheckImage(const QRect& rect, TColumn* column, TGridDrawState state) {
    TCanvas& canvas = *Canvas();
    canvas.Brush.Style = bsSolid;
    // A selected or focused check cell is filled with the styled highlight only outside the plain
    // look.
    if ((state & (gdSelected | gdFocused)) && !IsPlainLook())
        canvas.Brush.Color = StyledColor(clHighlight);
    canvas.FillRect(rect);
    const QRect box = CheckBoxSquare(rect, column->Alignment(), OneLineOffset(rect.height()));
    TField* field = column->Field();
    QStyleOptionButton option;
    option.initFrom(this);
    // The indicator is drawn in a centred square whose side is the box's shorter side, never
    // negative.
    const int side = std::max(0, std::min(box.width(), box.height()));
    option.rect = QRect(box.left() + (box.width() - side) / 2,
                        box.top() + (box.height() - side) / 2, side, side);
    option.state = isEnabled() ? QStyle::State_Enabled : QStyle::State_None;
    QStyle::State value = QStyle::State_NoChange;
    // A null field shows the mixed state, and so does a value AsBoolean cannot read.
    if (field && !field->IsNull()) {
        // A value that does not read as a Boolean shows as mixed.
        try {
            value = field->AsBoolean() ? QStyle::State_On : QStyle::State_Off;
        } catch (const Exception&) {
            value = QStyle::State_NoChange;
        }
    }
    option.state |= value;
    style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &option, canvas.Painter(), this);
    canvas.Brush.Style = bsClear;
}

TColor TQVXDbGrid::CurrentRowColor() {
    if (IsPlainLook())
        return GetDefaultHighlightColor();
    try {
        TQVThemeAttribute* attributes = nullptr;
        // Under a style the current row takes the theme's EditRequiredColor; with no attributes
        // found it falls back to the default highlight.
        GetThemeAttributes(TStyleManager::ActiveStyleName(), attributes);
        if (attributes)
            return attributes->EditRequiredColor;
    } catch (const Exception& e) {
        // A style without attributes must not turn every repaint into an error box.
        if (!FPaintFaultLogged) {
            // The flag is shared with DrawCell, so a grid logs only its first paint fault of
            // either kind.
            FPaintFaultLogged = true;
            qWarning("TQVXDbGrid: %s; the current row takes the default highlight colour",
                     qPrintable(e.Message()));
        }
    }
    return GetDefaultHighlightColor();
}

void TQVXDbGrid::DrawCell(const QRect& rect, int dataCol, TColumn* column, int row,
                          TGridDrawState state) {
    TDataSet* ds = DataSet();
    // These flags describe the cell being drawn, for DrawColumnCell to read.
    FDrawingCurrentRecord = DataLink().Active() && ds && row == ds->CurrentDisplayRecord();
    FPaintingCheckBox = IsCheckBoxedColumn(column);
    FPaintingColumn = column;
    // The guard clears the current-record flag and the column even if drawing throws;
    // FPaintingCheckBox is simply set again for the next cell.
    const TScopeExit notCurrent([this] {
        FDrawingCurrentRecord = false;
        FPaintingColumn = nullptr;
    });
    TCanvas& canvas = *Canvas();
    try {
        canvas.Font = column->Font();
        // Each cell starts from the column's font and colour with window text, before selection
        // colours apply.
        canvas.FontColor = clWindowText;
        canvas.Brush.Color = column->Color();
        canvas.Brush.Style = bsSolid;
        // Rows marked with Ctrl+Space are selected rows, highlighted as such.
        const bool marked = IsRowMarked(row);
        if (marked)
            state |= gdSelected;
        // Selected cells are highlighted when marked or focused, or when the options always show
        // the selection or select whole rows.
        if ((state & gdSelected) && (marked || (state & gdFocused) ||
                                     (Options() & (dgAlwaysShowSelection | dgRowSelect)))) {
            canvas.Brush.Color = clHighlight;
            canvas.FontColor = clHighlightText;
        }
        // A disabled grid greys the text, also in highlighted cells.
        if (!isEnabled())
            canvas.FontColor = clGrayText;
        DrawColumnCell(rect, dataCol, column, state);
        // No focus rectangle with row select, or over a check-box image.
        if ((state & gdFocused) && !(Options() & dgRowSelect) &&
            !(FDrawCheckBoxImages && FPaintingCheckBox))
            canvas.DrawFocusRect(rect);
    } catch (const Exception& e) {
        // Painting never throws: an error would come back with every repaint.
        if (!FPaintFaultLogged) {
            FPaintFaultLogged = true;
            qWarning("TQVXDbGrid: painting a cell failed: %s", qPrintable(e.Message()));
        }
    }
}

void TQVXDbGrid::DrawColumnCell(const QRect& rect, int dataCol, TColumn* column,
                                TGridDrawState state) {
    TCanvas& canvas = *Canvas();
    TField* field = column->Field();
    TQVXCellColorInput in;
    in.ColumnColor = column->Color();
    // A field accepted by GetFieldForColor, of type TQVIntegerField and not null, paints its cell
    // with its own integer value as the colour.
    if (field && GetFieldForColor(field) && qobject_cast<TQVIntegerField*>(field) &&
        !field->IsNull())
        in.FieldColor = TColor(field->AsInteger());
    in.AlternateRowColor = FAlternateRowColor;
    in.RecNo = DataLink().ActiveRecord() + 1;
    in.PlainLook = IsPlainLook();
    in.PlainAlternateColor = GridAlternateRowColor;
    in.DrawingCurrentRecord = FDrawingCurrentRecord;
    in.State = state;
    // A selected cell counts as focused while the grid has focus.
    if (hasFocus() && (state & gdSelected))
        in.State |= gdFocused;
    in.Options = Options();
    in.HighlightCurrRow = FHighlightCurrRow;
    // The theme is asked for the current-row colour only when that colour will be used.
    if (FDrawingCurrentRecord && FHighlightCurrRow)
        in.CurrentRowColor = CurrentRowColor();
    const TQVXCellColor decision = DecideCellColor(in);
    if (decision.Kind == TQVXCellColor::ckHighlight) {
        canvas.Brush.Color = clHighlight;
        canvas.FontColor = clHighlightText;
    } else if (decision.Kind == TQVXCellColor::ckColor) {
        TColor color = decision.Color;
        // OnBkCellColorAssign may change the chosen colour and is told whether this is the current
        // record.
        if (decision.AskHandler && OnBkCellColorAssign)
            OnBkCellColorAssign(column, FDrawingCurrentRecord, color);
        canvas.Brush.Color = color;
    }
    // In a check cell the base draws first, then DrawCheckImage paints the box over it.
    if (FDrawCheckBoxImages && CellIsCheckBox(column)) {
        TDBGrid::DrawColumnCell(rect, dataCol, column, state);
        DrawCheckImage(rect, column, state);
        return;
    }
    // Other cells draw their own text, then the base's drawing.
    DefaultDrawColumnCell(rect, dataCol, column, state);
    TDBGrid::DrawColumnCell(rect, dataCol, column, state);
}

void TQVXDbGrid::DrawTitleCell(const QRect& rect, int dataCol, TColumn* column) {
    TDBGrid::DrawTitleCell(rect, dataCol, column);
    // The arrow needs the sort-order option, titles, an active link and a data set.
    if (!FShowSortOrder || !(Options() & dgTitles) || !DataLink().Active() || !DataSet())
        return;
    TField* field = column->Field();
    // Titles narrower than they are tall have no room for the square, so they get no arrow.
    if (!field || rect.width() < rect.height())
        return;
    TQVSortOrder order = soNone;
    try {
        // A failing sort query draws no arrow instead of raising during paint.
        order = GetFieldSortState(field);
    } catch (const Exception&) {
        return;
    }
    if (order == soNone)
        return;
    TCanvas& canvas = *Canvas();
    const int side = rect.height();
    // The square goes on the side away from the title text: left for right-aligned titles, right
    // otherwise.
    const QRect square = column->Title().Alignment() == taRightJustify
                             ? QRect(rect.left(), rect.top(), side, side)
                             : QRect(rect.right() + 1 - side, rect.top(), side, side);
    canvas.Brush.Style = bsSolid;
    canvas.Brush.Color = clBtnFace;
    canvas.FillRect(square.adjusted(0, 1, -1, -1));
    // Example: a 20-pixel title gives half 10; the arrow spans the 10 rows from c.y - 5, and its
    // base runs from c.x - 5 to c.x + 5.
    const int half = side / 2;
    const QPoint c = square.center();
    const int top = c.y() - half / 2;
    const int bottom = top + half - 1;
    QPainter* painter = canvas.Painter();
    painter->save();
    const TScopeExit restore([painter] { painter->restore(); });
    // Crisp one-pixel edges, as the bevel of a title is drawn.
    painter->setRenderHint(QPainter::Antialiasing, false);
    // Ascending points up, with the apex at the top and the base at the bottom; descending is the
    // reverse.
    const QPoint apex = order == soAscending ? QPoint(c.x(), top) : QPoint(c.x(), bottom);
    const int baseY = order == soAscending ? bottom : top;
    const QPoint left(c.x() - half / 2, baseY);
    const QPoint right(c.x() + half / 2, baseY);
    painter->setBrush(Qt::NoBrush);
    // The designed colours, lightened where a dark face all but hides them.
    const QColor face = TColorToQColor(StyledColor(clBtnFace));
    // Each edge takes its styled colour, lightened to 3:1 against the face when the face's
    // lightness is below 128.
    const auto pen = [&face](TColor color) {
        const QColor designed = TColorToQColor(StyledColor(color));
        return QPen(face.lightness() < 128 ? LightenToContrast(designed, face, 3.0) : designed, 1);
    };
    // The left edge and the base are drawn in the shadow colour. The third edge is drawn in the
    // highlight colour for ascending and the button highlight colour for descending.
    painter->setPen(pen(clBtnShadow));
    painter->drawLine(left, apex);
    painter->drawLine(left, right);
    painter->setPen(pen(order == soAscending ? clHighlight : clBtnHighlight));
    painter->drawLine(apex, right);
}

void TQVXDbGrid::DoLayoutChanged() {
    const QFontMetrics metrics(font());
    const QFontMetrics titleMetrics(TitleFont());
    const TQVXDbGridRowHeights heights =
        QVXDbGridRowHeights(metrics.height(), titleMetrics.height(), GridLineWidth(),
                            (Options() & dgRowLines) != 0, FLinesPerRow, FRowMargin);
    // The buffer holds as many records as whole default rows fit in the viewport, at least one;
    // the inner max avoids dividing by zero. Example: a 210-pixel viewport with 21-pixel rows
    // buffers 10.
    DataLink().SetBufferCount(
        std::max(1, viewport()->height() / std::max(1, heights.DefaultRowHeight)));
    SetRowHeights(heights.DefaultRowHeight, heights.TitleRowHeight);
}

// ---------------------------------------------------------------------------
// Sorting

bool TQVXDbGrid::IsCheckBoxedColumn(TColumn* column) const {
    if (!column)
        return false;
    TField* field = column->Field();
    if (!field)
        return false;
    bool result =
        field->DataType() == ftBoolean || IsNameInFieldList(FCheckBoxedFields, field->FieldName());
    // OnIsCheckBoxedColumn has the last word and can also turn a Boolean column off.
    if (OnIsCheckBoxedColumn)
        OnIsCheckBoxedColumn(column, result);
    return result;
}

bool TQVXDbGrid::IsUnsortableField(const TField* field) const {
    // Blob and memo fields are never sorted, nor fields named in FUnsortableFields.
    return field->IsBlob() || IsMemoType(field->DataType()) ||
           IsNameInFieldList(FUnsortableFields, field->FieldName());
}

TQVSortOrder TQVXDbGrid::GetFieldSortState(TField* field) {
    TQVSortOrder sorted = soNone;
    // An OnSortedField handler decides alone, even when it leaves soNone.
    if (OnSortedField) {
        OnSortedField(this, field, sorted);
        return sorted;
    }
    TDataSet* ds = field->DataSet();
    if (!ds)
        return soNone;
    QString value;
    // OrderByClause wins over IndexFieldNames; a data set with neither reports no order.
    if (HasProperty(ds, QStringLiteral("OrderByClause")))
        value = GetStrPropIfExists(ds, QStringLiteral("OrderByClause"));
    else if (HasProperty(ds, QStringLiteral("IndexFieldNames")))
        value = GetStrPropIfExists(ds, QStringLiteral("IndexFieldNames"));
    else
        return soNone;
    return SortOrderOfValue(value, field->FieldName());
}

void TQVXDbGrid::TitleClick(TColumn* column) {
    // The designed grid fires an assigned handler even without dgTitleClick.
    if (OnTitleClick) {
        OnTitleClick(column);
        return;
    }
    StandardTitleClick(column);
}

void TQVXDbGrid::StandardTitleClick(TColumn* column) {
    if (!FShowSortOrder)
        return;
    const THourglassCursor hourglass;
    TField* field = column ? column->Field() : nullptr;
    if (!field || !field->DataSet() || IsUnsortableField(field))
        return;
    TDataSet* ds = field->DataSet();
    const QString name = field->FieldName();
    // OrderByClause toggles. A clause equal to the name becomes the name with " DESC", and
    // anything else, its DESC form included, becomes the plain name. Example: "Name" becomes "Name
    // DESC", which becomes "Name" again on the next click.
    if (HasProperty(ds, QStringLiteral("OrderByClause"))) {
        const QString value = GetStrPropIfExists(ds, QStringLiteral("OrderByClause"));
        SetPropValue(ds, QStringLiteral("OrderByClause"),
                     Variant(SameText(value, name) ? name + QStringLiteral(" DESC") : name));
    } else if (HasProperty(ds, QStringLiteral("IndexFieldNames"))) {
        // IndexFieldNames sorts ascending only. The data set is then located by the value the
        // current record had in this field.
        const Variant current = field->Value();
        SetPropValue(ds, QStringLiteral("IndexFieldNames"), Variant(name));
        ds->Locate(name, current, 0);
    }
    // The title is repainted to show the new arrow.
    horizontalHeader()->viewport()->update();
}

// ---------------------------------------------------------------------------
// Check boxes, keys and mouse

bool TQVXDbGrid::CanEditModify() {
    // Check-box columns get no in-place editor; their value changes through ToggleCheckBox.
    if (IsCheckBoxedColumn(Columns().Items(SelectedIndex())))
        return false;
    return TDBGrid::CanEditModify();
}

void TQVXDbGrid::ToggleCheckBox() {
    // Calls the base test directly, because this class's CanEditModify refuses check-box columns.
    if (!TDBGrid::CanEditModify())
        return;
    TField* field = SelectedField();
    if (!field)
        return;
    // A null value counts as false, so the first toggle sets true.
    const bool value = !field->IsNull() && field->AsBoolean();
    field->SetAsBooleanValue(!value);
}

bool TQVXDbGrid::IsEditableCellAt(const QPoint& point, TColumn** columnOut) const {
    int col = -1;
    int row = -1;
    // columnOut is cleared first and set only when the cell is editable.
    if (columnOut)
        *columnOut = nullptr;
    if (!CellAt(point, col, row))
        return false;
    TColumn* column = Columns().Items(col);
    if (!column)
        return false;
    if (!(Options() & dgEditing) || ReadOnly() || DataLink().ReadOnly() || !DataLink().Active())
        return false;
    TDataSet* ds = DataSet();
    const bool editingThisRow = DataLink().Editing() && ds && ds->CurrentDisplayRecord() == row;
    // A cell on a row other than the one being edited needs AutoEdit on the data source.
    if (!editingThisRow && !(DataSource() && DataSource()->AutoEdit()))
        return false;
    TField* field = column->Field();
    if (column->ReadOnly() || !field || !field->CanModify())
        return false;
    // Binary and memo types can be edited as text only with an OnSetText handler.
    if (IsNonTextType(field->DataType()) && !field->OnSetText)
        return false;
    bool canEdit = true;
    // CanEditColumn can refuse any cell that passed the checks above.
    if (CanEditColumn)
        CanEditColumn(column, canEdit);
    if (canEdit && columnOut)
        *columnOut = column;
    return canEdit;
}

bool TQVXDbGrid::InsideCheckBox(const QPoint& point, TColumn** columnOut) const {
    TColumn* column = nullptr;
    if (!IsEditableCellAt(point, &column) || !IsCheckBoxedColumn(column))
        return false;
    int col = -1;
    int row = -1;
    CellAt(point, col, row);
    const QRect cell = CellRect(col, row);
    const QRect box = CheckBoxSquare(cell, column->Alignment(), OneLineOffset(cell.height()));
    // The square built from CellRect is tested against the point mapped from the grid's
    // coordinates to the viewport's.
    if (!box.contains(viewport()->mapFrom(this, point)))
        return false;
    if (columnOut)
        *columnOut = column;
    return true;
}

bool TQVXDbGrid::IsFileNameCellAt(const QPoint& point) const {
    int col = -1;
    int row = -1;
    // An editable cell is never a link, so clicks there keep their editing meaning.
    if (!CellAt(point, col, row) || IsEditableCellAt(point))
        return false;
    TColumn* column = Columns().Items(col);
    return column && IsFileNameField(column->Field());
}

void TQVXDbGrid::KeyDown(int& key, Qt::KeyboardModifiers shift) {
    // Ctrl+Space alone, under multi select, adds the current record's bookmark to FSelectedRows or
    // removes it. The key is zeroed even with no data, so the base never sees it.
    if (key == Qt::Key_Space && shift == Qt::ControlModifier && (Options() & dgMultiSelect)) {
        if (TDataSet* ds = DataSet(); ds && DataLink().Active() && !ds->IsEmpty()) {
            const TBookmark mark = ds->GetBookmark();
            const auto found = std::find(FSelectedRows.begin(), FSelectedRows.end(), mark);
            if (found == FSelectedRows.end())
                FSelectedRows.push_back(mark);
            else
                FSelectedRows.erase(found);
            viewport()->update();
        }
        key = 0;
        return;
    }
    TDBGrid::KeyDown(key, shift);
}

bool TQVXDbGrid::IsRowMarked(int row) const {
    TDataSet* ds = DataSet();
    if (FSelectedRows.empty() || !(Options() & dgMultiSelect) || !ds || !DataLink().Active())
        return false;
    const TBookmark mark = ds->DisplayRecordBookmark(row);
    // A display row without a bookmark is never marked.
    return !mark.isEmpty() &&
           std::find(FSelectedRows.begin(), FSelectedRows.end(), mark) != FSelectedRows.end();
}

bool TQVXDbGrid::IsCurrentRowSelected() const {
    TDataSet* ds = DataSet();
    if (!ds || !DataLink().Active() || ds->IsEmpty())
        return false;
    return std::find(FSelectedRows.begin(), FSelectedRows.end(), ds->GetBookmark()) !=
           FSelectedRows.end();
}

void TQVXDbGrid::KeyPress(QChar& key) {
    TColumn* column = Columns().Items(SelectedIndex());
    // Space on a check-box column toggles the box instead of starting an edit.
    if (key == QChar(' ') && IsCheckBoxedColumn(column)) {
        ToggleCheckBox();
        key = QChar(0);
        return;
    }
    // The search takes keys only when enabled, when the cell cannot be edited in place, and while
    // the link is not editing; Enter always goes to the base.
    if (!FIncrementalSearch || ((Options() & dgEditing) && CanEditModify()) ||
        DataLink().Editing() || key == QChar('\r')) {
        TDBGrid::KeyPress(key);
        return;
    }
    SearchKey(key);
    key = QChar(0);
}

void TQVXDbGrid::SearchKey(QChar key) {
    TColumn* column = Columns().Items(SelectedIndex());
    if (IsCheckBoxedColumn(column))
        return;
    // A password is never searched: the steps would tell its letters.
    if (column && IsPasswordField(column->Field()))
        return;
    // A non-search character clears the text, backspace drops the last character so "ab" becomes
    // "a", and other characters are appended. Restarting the timer then delays the lookup.
    if (!IsSearchChar(key))
        SetSearchText(QString());
    else if (key.unicode() == 8)
        SetSearchText(FSearchText.left(std::max<qsizetype>(0, FSearchText.size() - 1)));
    else
        SetSearchText(FSearchText + key);
    FSearchTimer->stop();
    FSearchTimer->start();
}

void TQVXDbGrid::SetSearchText(const QString& value) {
    TColumn* column = Columns().Items(SelectedIndex());
    if (!column)
        return;
    FSearchText = value;
    // Any earlier "[text]-" marker is cut off at its first "]-" before a new one goes in front.
    // Example: "Name" with "ro" shows "[ro]-Name", and an empty text brings back "Name".
    QString caption = Trim(column->Title().Caption());
    const qsizetype marker = caption.indexOf(QStringLiteral("]-"));
    if (marker >= 0)
        caption = caption.mid(marker + 2);
    if (!value.isEmpty())
        caption = '[' + value + QStringLiteral("]-") + caption;
    // The title is changed and repainted only when it differs.
    if (caption != column->Title().Caption()) {
        column->Title().SetCaption(caption);
        horizontalHeader()->viewport()->update();
    }
}

void TQVXDbGrid::SearchTimerElapsed() {
    FSearchTimer->stop();
    if (FSearchText.isEmpty())
        return;
    TField* field = SelectedField();
    TDataSet* ds = DataSet();
    if (!field || !ds || IsPasswordField(field))
        return;
    const THourglassCursor hourglass;
    // Numeric fields are located by an integer value, and only when the text parses as one, so
    // "12.5" searches nothing. Date fields likewise need text that parses as a date. Other fields
    // match a partial value without regard to case.
    if (qobject_cast<TNumericField*>(field)) {
        int value = 0;
        if (TryStrToInt(FSearchText, value))
            ds->Locate(field->FieldName(), Variant(value), 0);
    } else if (qobject_cast<TDateTimeField*>(field)) {
        TDateTime value = 0;
        if (TryStrToDateTime(FSearchText, value))
            ds->Locate(field->FieldName(), Variant(value), 0);
    } else {
        ds->Locate(field->FieldName(), Variant(FSearchText), loCaseInsensitive | loPartialKey);
    }
}

void TQVXDbGrid::KeyUp(int& key, Qt::KeyboardModifiers shift) {
    // During a search, Esc, or a key whose character the selected field would not accept, clears
    // it; the key then goes on to the base.
    if (FIncrementalSearch && !FSearchText.isEmpty()) {
        TField* field = SelectedField();
        if (key == Qt::Key_Escape)
            SetSearchText(QString());
        else if (field && !field->IsValidChar(KeyCodeAsChar(key, shift)))
            SetSearchText(QString());
    }
    TDBGrid::KeyUp(key, shift);
}

void TQVXDbGrid::ColExit() {
    // Leaving a column clears the search and its marker from that column's title.
    SetSearchText(QString());
    TDBGrid::ColExit();
}

void TQVXDbGrid::ColWidthsChanged() {
    TDBGrid::ColWidthsChanged();
    // OnColWidthsChanged is not called while the layout is updating; the row layout is recomputed
    // either way.
    if (!LayoutUpdating() && OnColWidthsChanged)
        OnColWidthsChanged(this);
    LayoutChanged();
}

void TQVXDbGrid::CellClick(TColumn* column) {
    TDBGrid::CellClick(column);
}

void TQVXDbGrid::MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift,
                           const QPoint& point) {
    // FToggledByPress is cleared on every press and set only when this press toggled a box.
    FToggledByPress = false;
    TDBGrid::MouseDown(button, shift, point);
    // Only a plain left click toggles a box or opens a file; the base has already handled the
    // press.
    if (button != Qt::LeftButton ||
        (shift & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)))
        return;
    if (InsideCheckBox(point, nullptr)) {
        ToggleCheckBox();
        FToggledByPress = true;
        return;
    }
    if (IsFileNameCellAt(point))
        OpenFileNameOfField();
}

void TQVXDbGrid::DblClick() {
    // The press of a double click already toggled a box it hit: one toggle per gesture.
    if (!FToggledByPress && (Options() & dgEditing) &&
        IsCheckBoxedColumn(Columns().Items(SelectedIndex())))
        ToggleCheckBox();
    // Cleared so the next gesture starts afresh.
    FToggledByPress = false;
    TDBGrid::DblClick();
}

void TQVXDbGrid::MouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers shift,
                           const QPoint& point) {
    TDBGrid::MouseMove(buttons, shift, point);
    // The cursor changes only while the mouse moves with no button and no modifier.
    if (buttons != Qt::NoButton ||
        (shift & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)))
        return;
    bool hand = InsideCheckBox(point, nullptr) || IsFileNameCellAt(point);
    int titleColumn = -1;
    if (!hand && FShowSortOrder && IsTitleAt(point, titleColumn)) {
        TColumn* column = Columns().Items(titleColumn);
        TField* field = column ? column->Field() : nullptr;
        // Sortable titles show the hand while sort order is shown.
        hand = field && !IsUnsortableField(field);
    }
    if (hand) {
        if (Cursor() != crHandPoint) {
            // Whether the cursor was the default before the hand is remembered; leaving restores
            // the default only in that case, so any other cursor is not replaced by the default.
            FCursorWasDefault = Cursor() == crDefault;
            SetCursor(crHandPoint);
        }
    } else if (Cursor() == crHandPoint && FCursorWasDefault) {
        SetCursor(crDefault);
    }
}

QString TQVXDbGrid::ResolvedDataFolder() const {
    // An explicit DataFolder wins; else the folder of the data set's FileName property; else the
    // result is empty and no file is opened.
    if (!FDataFolder.isEmpty())
        return FDataFolder;
    const QString fileName = GetStrPropIfExists(DataSet(), QStringLiteral("FileName"));
    return fileName.isEmpty() ? QString() : QFileInfo(fileName).absolutePath();
}

void TQVXDbGrid::OpenFileNameOfField() {
    TField* field = SelectedField();
    if (!field)
        return;
    const QString name = field->AsString();
    const QString folder = ResolvedDataFolder();
    // A name read from data is opened only inside its data file's folder.
    if (name.isEmpty() || folder.isEmpty())
        return;
    OpenFileByOpeners(this, window(), name, DataSet(), folder);
}

void TQVXDbGrid::ChangeScale(int M, int D) {
    TDBGrid::ChangeScale(M, D);
    // The base scales first; the overload then adjusts the titles, passing false for isDpiChange.
    ChangeScale(M, D, false);
}

void TQVXDbGrid::ChangeScale(int M, int D, bool isDpiChange) {
    (void)isDpiChange;
    bool onFrame = false;
    // Only a grid with a TFrame among its ancestors rescales its titles, and only when M differs
    // from D.
    for (QWidget* w = parentWidget(); w && !onFrame; w = w->parentWidget())
        onFrame = w->inherits("TFrame");
    if (M == D || !onFrame)
        return;
    // The title font follows the grid's font, and each column's title keeps its own font but takes
    // the new point size.
    SetTitleFont(font());
    const TUpdateGuard update(Columns());
    for (int i = 0; i < Columns().Count(); ++i) {
        QFont titleFont = Columns().Items(i)->Title().Font();
        titleFont.setPointSizeF(TitleFont().pointSizeF());
        Columns().Items(i)->Title().SetFont(titleFont);
    }
    FCurrentPPI = M;
}
