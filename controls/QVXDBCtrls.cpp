#include "controls/QVXDBCtrls.h"

#include "platform/rtl/Guards.h"

#include "foundation/QVCommonMessages.h"
#include "foundation/QVLibMessages.h"
#include "foundation/QVWin32.h"

#include "platform/gui/Dialogs.h"
#include "platform/gui/RtfCodec.h"
#include "platform/rtl/AtomicFile.h"

#include <QContextMenuEvent>
#include <QFile>
#include <QFontInfo>
#include <QMouseEvent>
#include <QStringDecoder>
#include <QTextDocument>

// ---------------------------------------------------------------------------
// Editor hooks

namespace {

TTextContentEditor& TextEditor() {
    static TTextContentEditor editor;
    return editor;
}
TRichContentEditor& RichEditor() {
    static TRichContentEditor editor;
    return editor;
}

} // namespace

void SetContentEditors(TTextContentEditor textEditor, TRichContentEditor richEditor) {
    TextEditor() = std::move(textEditor);
    RichEditor() = std::move(richEditor);
}

IEditorContentOperations::~IEditorContentOperations() = default;

// ---------------------------------------------------------------------------
// Memo files

QString DecodeMemoFile(const QByteArray& bytes, const QString& fileName) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        throw EConvertError(Format("File \"%s\" is not UTF-8 text", {fileName}));
    // The decoder skips a byte-order mark; line ends of any system become "\n".
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

QByteArray EncodeMemoFile(const QString& text) {
    QString lines = text;
    lines.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    lines.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return lines.toUtf8();
}

// ---------------------------------------------------------------------------
// TQVXEditorPopUpMenu

namespace {

struct TEditorCommand {
    QString (*Caption)();
    const char* Icon;
    std::function<void()> (IEditorContentOperations::*Operation)();
    bool ChangesContent;
};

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
    FOperations = dynamic_cast<IEditorContentOperations*>(owner);
    if (!FOperations)
        return;
    for (const TEditorCommand& command : EditorCommands) {
        auto* item = new TMenuItem(this);
        item->SetCaption(command.Caption());
        const int image = FIcons->Add(QString::fromLatin1(command.Icon));
        item->SetImageIndex(image);
        item->setIcon(FIcons->Icon(image));
        connect(item, &QAction::triggered, this,
                [operation = (FOperations->*command.Operation)()] { operation(); });
        Add(item);
    }
    connect(this, &QMenu::aboutToShow, this, &TQVXEditorPopUpMenu::UpdateItems);
}

void TQVXEditorPopUpMenu::UpdateItems() {
    if (!FOperations)
        return;
    const bool changeable = FOperations->ContentChangeable();
    for (int i = 0; i < Count() && i < int(std::size(EditorCommands)); ++i)
        Items(i)->setEnabled(!EditorCommands[i].ChangesContent || changeable);
}

// ---------------------------------------------------------------------------
// Combo box values

int FindComboValueIndex(const QStringList& values, const QStringList& items, const QString& text) {
    const int exact = int(values.indexOf(text));
    if (exact >= 0)
        return exact;
    for (int i = 0; i < items.size(); ++i)
        if (items[i].compare(text, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QString ComboValueToDisplay(const QStringList& values, const QStringList& items,
                            const QString& fieldText) {
    const int index = FindComboValueIndex(values, items, fieldText);
    return index >= 0 && index < items.size() ? items[index] : fieldText;
}

QString ComboDisplayToValue(const QStringList& values, const QStringList& items,
                            const QString& shownText) {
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
    if (view() && view()->isVisible() && Style() != csSimple)
        return;
    TField* field = Field();
    SetComboText(field ? ComboValueToDisplay(FValues, Items(), field->Text()) : QString());
}

void TQVXDBComboBox::UpdateData() {
    if (TField* field = Field())
        field->SetEditText(ComboDisplayToValue(FValues, Items(), ComboText()));
}

void TQVXDBComboBox::DoExit() {
    // A data set that cannot edit keeps what it stores: the combo shows it
    // again instead of raising on a write that cannot happen.
    if (TField* field = Field()) {
        const bool unchanged = ComboText() == ComboValueToDisplay(FValues, Items(), field->Text());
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
    FDialogFilters = filter + QLatin1Char('|') + QVCommonMessages::ALL_FILES_FILTER();
    FDefaultExt = defaultExt;
    FEditorPopUpMenu = new TQVXEditorPopUpMenu(this);
    FEditorPopUpMenu->setObjectName(QStringLiteral("EditorPopUpMenu"));
}

template <class TBase> void TQVXDBContentControl<TBase>::CheckContentChangeable() {
    if (this->ReadOnly())
        DatabaseError(QVLibMessages::ERR_READONLY_FIELD());
    if (!this->DataLink().Edit())
        DatabaseError(QVLibMessages::ERR_NO_EDITING_DATASET());
}

template <class TBase> void TQVXDBContentControl<TBase>::LoadContentFromFile() {
    CheckContentChangeable();
    TFileDialogRequest request;
    request.Kind = TFileDialogKind::Open;
    request.Filter = FDialogFilters;
    request.InitialDir = InitialDir();
    const std::optional<QString> fileName = Dialogs().FileDialog(request);
    if (!fileName)
        return;
    QFile file(*fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EFOpenError(Format("Cannot open file \"%s\". %s", {*fileName, file.errorString()}));
    const QByteArray bytes = file.readAll();
    StoreFileContent(bytes, *fileName);
}

template <class TBase> void TQVXDBContentControl<TBase>::SaveContentToFile() {
    TFileDialogRequest request;
    request.Kind = TFileDialogKind::Save;
    request.Filter = FDialogFilters;
    request.InitialDir = InitialDir();
    request.DefaultExt = FDefaultExt;
    if (OnGetTextFileExt)
        request.DefaultExt = OnGetTextFileExt(this->Field());
    if (request.DefaultExt.startsWith(QLatin1Char('.')))
        request.DefaultExt.remove(0, 1);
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
    CheckContentChangeable();
    if (TField* field = this->Field())
        field->Clear();
}

template <class TBase>
void TQVXDBContentControl<TBase>::contextMenuEvent(QContextMenuEvent* event) {
    if (!FEditorPopUpMenu) {
        TBase::contextMenuEvent(event);
        return;
    }
    FEditorPopUpMenu->UpdateItems();
    FEditorPopUpMenu->Popup(event->globalPos().x(), event->globalPos().y());
}

template <class TBase> void TQVXDBContentControl<TBase>::mouseDoubleClickEvent(QMouseEvent* event) {
    if (OnDblClick)
        OnDblClick();
    else
        EditContent();
    event->accept();
}

template class TQVXDBContentControl<TDBMemo>;
template class TQVXDBContentControl<TDBRichEdit>;

namespace {

TContentEditorRequest EditorRequest(QWidget* control, TField* field, const QString& filter,
                                    int saveOptions, int openOptions, bool viewOnly) {
    TContentEditorRequest request;
    request.Caption = field ? field->DisplayLabel() : QString();
    request.Font = control->font();
    request.Filter = filter;
    request.SaveOptions = TOpenDialogOptions(saveOptions);
    request.OpenOptions = TOpenDialogOptions(openOptions);
    request.ViewOnly = viewOnly;
    return request;
}

[[noreturn]] void NoEditorInstalled() {
    throw Exception(QStringLiteral("Internal error: no content editor installed"));
}

} // namespace

// TQVXDBMemo

TQVXDBMemo::TQVXDBMemo(QWidget* parent) : TQVXDBContentControl<TDBMemo>(parent) {
    InitContent(QVCommonMessages::TEXT_FILTER(), QStringLiteral("txt"));
    InitBoundControl();
}

bool TQVXDBMemo::IsEmpty() const {
    return !Field() || Field()->AsString().isEmpty();
}

QByteArray TQVXDBMemo::ContentFileBytes() const {
    return EncodeMemoFile(toPlainText());
}

void TQVXDBMemo::StoreFileContent(const QByteArray& bytes, const QString& fileName) {
    const QString text = DecodeMemoFile(bytes, fileName);
    if (TField* field = Field())
        field->SetAsStringValue(text);
}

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
    return Trim(toPlainText()).isEmpty();
}

QByteArray TQVXDBRichEdit::ContentFileBytes() const {
    return ContentAsRtf();
}

void TQVXDBRichEdit::StoreFileContent(const QByteArray& bytes, const QString& fileName) {
    // The bytes must read as rich text before they reach the field.
    QTextDocument check;
    try {
        RtfToDocument(bytes, check);
    } catch (const ERtfError& e) {
        throw ERtfError(Format("File \"%s\": %s", {fileName, e.Message()}));
    }
    if (TField* field = Field())
        SetRichFieldBytes(field, bytes);
}

void TQVXDBRichEdit::RunEditor(bool viewOnly) {
    if (!RichEditor())
        NoEditorInstalled();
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
    setLayoutDirection(value == taLeftJustify ? Qt::RightToLeft : Qt::LeftToRight);
    AdjustBounds();
}

void TQVXDBCheckBox::AdjustBounds() {
    if (!FAutoSize || !parentWidget() || FAdjusting)
        return;
    FAdjusting = true;
    const QRect textRect = CalcCaptionRect(rect(), text(), font());
    // Fonts of the designed platform keep their pixel height negative.
    const int fontHeight = -QFontInfo(font()).pixelSize();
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
    DataLink().UpdateRecord();
    undo.Dismiss();
}

// ---------------------------------------------------------------------------
// TQVXDBRadioGroup

TQVXDBRadioGroup::TQVXDBRadioGroup(QWidget* parent) : TDBRadioGroup(parent) {}

void TQVXDBRadioGroup::Clicked() {
    if (!FImmediateUpdate || !Field())
        return;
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
