/*
 * Builds the editor window shared by the plain-text and rich-text editors, and the plain-text
 * editor on a memo. The base constructor makes the actions from a table, binds each to its command
 * and lays out menu, tool bar and status bar; a subclass creates its control, then calls
 * BuildLayout, which hooks drops and the document's signals. File text goes through
 * DecodePlainText on load and EncodePlainText on save. FViewOnly and FContentEditing gate the
 * commands, and FUpdating stops the font tool bar from reapplying what the code itself shows
 * there. Loaded and FormShow reset the modified flag after setup and after any file opened at
 * start.
 */
#include "controls/FTextEditor.h"

#include "controls/DQVXActionResourcesVCL.h"
#include "foundation/QVCommonMessages.h"
#include "foundation/QVLibMessages.h"
#include "foundation/QVMultiLanguage.h"
#include "foundation/QVXMessage.h"
#include "platform/rtl/AtomicFile.h"

#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QScopedValueRollback>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QTextDocument>
#include <QVBoxLayout>

#include <algorithm>

namespace FTextEditorMessages {
// Each table row becomes a function that passes the section name, the key spelled as text and both
// texts to GetTranslatedMessage.
#define CN_DEFINE_MESSAGE(Key, Italian, English)                                                   \
    QString Key() {                                                                                \
        return GetTranslatedMessage(QStringLiteral("FTextEditor"), QStringLiteral(#Key),           \
                                    QStringLiteral(Italian), QStringLiteral(English));             \
    }
// Expands the header's table, so every key declared there gets its body here.
FTEXTEDITOR_TABLE(CN_DEFINE_MESSAGE)
#undef CN_DEFINE_MESSAGE
} // namespace FTextEditorMessages

// ---------------------------------------------------------------------------
// Files and fonts

QString DecodePlainText(const QByteArray& bytes, const QString& fileName) {
    // A view lets the byte-order mark be dropped without copying the bytes.
    QByteArrayView view(bytes);
    // Drops only the three-byte UTF-8 mark at the very start, so a mark later in the file stays in
    // the text.
    if (view.startsWith("\xEF\xBB\xBF"))
        view = view.sliced(3);
    // Stateless decoding of the whole view in one call; hasError then reports any invalid
    // sequence, including a cut-off one at the end.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder(view);
    // Throws before returning anything, so a caller that sets the editor's text from the result
    // keeps its old text.
    if (decoder.hasError())
        throw EConvertError(QStringLiteral("File \"%1\" is not UTF-8 text").arg(fileName));
    // "\r\n" goes first, or each pair would become two line ends: "a\r\nb\rc" becomes "a\nb\rc",
    // then "a\nb\nc".
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

// Same line-end rule as reading, so a file written and read back keeps its text; toUtf8 adds no
// byte-order mark.
QByteArray EncodePlainText(const QString& text) {
    QString normal = text;
    normal.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    normal.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return normal.toUtf8();
}

// An installed name wins, even one in the substitute table.
QString EditorFontFamily(const QString& designedName) {
    if (QFontDatabase::hasFamily(designedName))
        return designedName;
    struct TSubstitute {
        const char* Designed;
        QFont::StyleHint Kind;
        const char* Generic;
    };
    // Only these three designed names have a substitute; the generic name is a fontconfig alias
    // and the hint steers matching where that alias is unknown.
    static constexpr TSubstitute Substitutes[] = {
        {"Consolas", QFont::Monospace, "monospace"},
        {"Segoe UI", QFont::SansSerif, "sans-serif"},
        {"Arial", QFont::SansSerif, "sans-serif"},
    };
    // Case-insensitive, so "arial" matches the "Arial" row.
    for (const TSubstitute& s : Substitutes)
        if (designedName.compare(QLatin1String(s.Designed), Qt::CaseInsensitive) == 0) {
            QFont font(QString::fromLatin1(s.Generic));
            font.setStyleHint(s.Kind);
            // QFontInfo reports the family the font system actually matched, e.g. a real monospace
            // family for "monospace", not the alias.
            return QFontInfo(font).family();
        }
    // A name that is neither installed nor in the table comes back unchanged, leaving Qt's own
    // matching to pick a font.
    return designedName;
}

// ---------------------------------------------------------------------------
// TfmCustomTextEditor

namespace {

// The status panels' widths at the program's font: position, modified, mode.
constexpr int StatusPanelWidths[3] = {120, 60, 50};

// One row per action; Member is a pointer to the field the created action is stored in, so the
// loop can fill every named field.
struct TActionRow {
    TAction* TfmCustomTextEditor::*Member;
    const char* Name;
    QString (*Text)();
    TShortCut ShortCut;
    const char* Icon;
};

// Eleven rows, one for each action field; the constructor uses all eleven right after the loop, so
// a field left out of this table would be an unset pointer there.
const TActionRow ActionRows[] = {
    {&TfmCustomTextEditor::FileNewCmd, "FileNewCmd", &FILE_NEW, scCtrl | 'N', "file"},
    {&TfmCustomTextEditor::FileOpenCmd, "FileOpenCmd", &FILE_OPEN, scCtrl | 'O', "folder-open"},
    {&TfmCustomTextEditor::FileSaveCmd, "FileSaveCmd", &SAVE_CAPTION, scCtrl | 'S', "content-save"},
    {&TfmCustomTextEditor::FileSaveAsCmd, "FileSaveAsCmd", &FILE_SAVE_AS, scNone,
     "content-save-all"},
    {&TfmCustomTextEditor::FilePrintCmd, "FilePrintCmd", &FILE_PRINT, scCtrl | 'P', "printer"},
    {&TfmCustomTextEditor::FileExitCmd, "FileExitCmd", &STR_EXIT, scAlt | 'X', "exit-to-app"},
    {&TfmCustomTextEditor::EditUndoCmd, "EditUndoCmd", &EDITOR_UNDO, scCtrl | 'Z', "undo"},
    {&TfmCustomTextEditor::EditCutCmd, "EditCutCmd", &EDITOR_CUT, scCtrl | 'X', "content-cut"},
    {&TfmCustomTextEditor::EditCopyCmd, "EditCopyCmd", &EDITOR_COPY, scCtrl | 'C', "content-copy"},
    {&TfmCustomTextEditor::EditPasteCmd, "EditPasteCmd", &EDITOR_PASTE, scCtrl | 'V',
     "content-paste"},
    {&TfmCustomTextEditor::EditFontCmd, "EditFontCmd", &EDITOR_CHANGE_FONT, scNone, "format-font"},
};

// Returns the first local file among the dragged URLs; non-local URLs are skipped and null data,
// no URLs or no local file give an empty string.
QString FirstLocalFile(const QMimeData* data) {
    if (!data || !data->hasUrls())
        return {};
    for (const QUrl& url : data->urls())
        if (url.isLocalFile())
            return url.toLocalFile();
    return {};
}

} // namespace

// index must be 0 to 2. Example: widest text 70 pixels, margins 4, so needed is 76 and panel 1
// (designed 60) becomes 76; at 40 pixels needed is 46 and the panel stays 60.
void TfmCustomTextEditor::FitStatusPanel(int index, const QString& widest) {
    QLabel* panel = StatusPanels[index];
    const int margins =
        panel->contentsMargins().left() + panel->contentsMargins().right() + 2 * panel->margin();
    // A pixel each side for the glyphs' overhang.
    const int needed = panel->fontMetrics().horizontalAdvance(widest) + margins + 2;
    panel->setFixedWidth(std::max(StatusPanelWidths[index], needed));
}

TfmCustomTextEditor::TfmCustomTextEditor(QWidget* owner, const TEditorTexts& texts)
    : TForm(owner), FTexts(texts) {
    resize(640, 480);
    // The icon name is both stored on the action and looked up in the shared image collection.
    TIconFontImageList* images = TDmActionResources::GetSingletonActionImageCollection();
    ActionList = new TActionList(this);
    ActionList->setObjectName(QStringLiteral("ActionList"));
    for (const TActionRow& row : ActionRows) {
        auto* action = new TAction(this);
        action->setObjectName(QString::fromLatin1(row.Name));
        ActionList->AddAction(action);
        action->SetCaption(row.Text());
        action->SetHint(row.Text());
        action->SetShortCut(row.ShortCut);
        action->SetImageName(QString::fromLatin1(row.Icon));
        action->setIcon(images->Icon(QString::fromLatin1(row.Icon)));
        // Assigns through the pointer to member, e.g. FileSaveCmd for the third row.
        this->*row.Member = action;
    }
    FileNewCmd->OnExecute = [this](TBasicAction*) { FileNew(); };
    FileOpenCmd->OnExecute = [this](TBasicAction*) { FileOpen(); };
    FileSaveCmd->OnExecute = [this](TBasicAction*) { FileSave(); };
    FileSaveAsCmd->OnExecute = [this](TBasicAction*) { FileSaveAs(); };
    FilePrintCmd->OnExecute = [this](TBasicAction*) { FilePrint(); };
    FileExitCmd->OnExecute = [this](TBasicAction*) { FileExit(); };
    EditUndoCmd->OnExecute = [this](TBasicAction*) { EditorUndo(); };
    EditCutCmd->OnExecute = [this](TBasicAction*) { EditorCut(); };
    EditCopyCmd->OnExecute = [this](TBasicAction*) { EditorCopy(); };
    EditPasteCmd->OnExecute = [this](TBasicAction*) { EditorPaste(); };
    EditFontCmd->OnExecute = [this](TBasicAction*) { EditFont(); };
    // Recomputes every action's enabled state in one pass and marks the update handled.
    ActionList->OnUpdate = [this](TBasicAction*, bool& handled) {
        UpdateActions();
        handled = true;
    };

    MainMenu = new TMainMenu(this);
    MainMenu->setObjectName(QStringLiteral("MainMenu"));
    QMenu* file = MainMenu->addMenu(QStringLiteral("&File"));
    file->addActions({FileNewCmd, FileOpenCmd, FileSaveCmd, FileSaveAsCmd, FilePrintCmd});
    file->addSeparator();
    file->addAction(FileExitCmd);
    QMenu* edit = MainMenu->addMenu(QStringLiteral("&Edit"));
    edit->addActions({EditUndoCmd, EditCutCmd, EditCopyCmd, EditPasteCmd});
    edit->addSeparator();
    edit->addAction(EditFontCmd);

    paTop = new TPanel(this);
    paTop->setObjectName(QStringLiteral("paTop"));
    paTop->SetBevelOuter(bvNone);
    tbFile = new QToolBar(paTop);
    tbFile->setObjectName(QStringLiteral("tbFile"));
    tbFile->setIconSize(QSize(20, 20));
    tbFile->addActions({FileNewCmd, FileOpenCmd, FileSaveCmd, FilePrintCmd, FileExitCmd});
    tbFile->addSeparator();
    tbFile->addActions({EditCutCmd, EditCopyCmd, EditPasteCmd, EditUndoCmd});

    paFont = new TPanel(paTop);
    paFont->setObjectName(QStringLiteral("paFont"));
    paFont->SetBevelOuter(bvNone);
    FontName = new TComboBox(paFont);
    FontName->setObjectName(QStringLiteral("FontName"));
    FontName->SetStyle(csDropDownList);
    FontName->SetHint(QStringLiteral("Font name|Select font name and type"));
    // Sorted case-insensitively; the drop-down list style lets the user pick only installed
    // families.
    QStringList families = QFontDatabase::families();
    families.sort(Qt::CaseInsensitive);
    FontName->SetItems(families);
    FontName->setMinimumWidth(180);
    FontSize = new TEdit(paFont);
    FontSize->setObjectName(QStringLiteral("FontSize"));
    // Only a starting value: ApplyFont in the subclass rewrites it through ShowFontInToolBar.
    FontSize->SetText(QStringLiteral("10"));
    FontSize->SetHint(QStringLiteral("Font size|Select font size"));
    FontSize->setFixedWidth(40);
    FontSizeUp = new QToolButton(paFont);
    FontSizeUp->setObjectName(QStringLiteral("FontSizeUp"));
    FontSizeUp->setArrowType(Qt::UpArrow);
    FontSizeDown = new QToolButton(paFont);
    FontSizeDown->setObjectName(QStringLiteral("FontSizeDown"));
    FontSizeDown->setArrowType(Qt::DownArrow);
    for (QToolButton* b : {FontSizeUp, FontSizeDown})
        b->setFixedSize(16, 11);
    auto* spin = new QVBoxLayout();
    spin->setSpacing(0);
    spin->addWidget(FontSizeUp);
    spin->addWidget(FontSizeDown);
    auto* fontRow = new QHBoxLayout(paFont);
    fontRow->setContentsMargins(4, 2, 4, 2);
    fontRow->setSpacing(2);
    fontRow->addWidget(FontName);
    fontRow->addWidget(FontSize);
    fontRow->addLayout(spin);
    auto* topRow = new QHBoxLayout(paTop);
    topRow->setContentsMargins(0, 0, 0, 0);
    topRow->addWidget(tbFile);
    topRow->addWidget(paFont);
    topRow->addStretch(1);
    // ShowFontInToolBar sets FUpdating while it selects a family, so this change is not sent back
    // to the editor.
    connect(FontName, &QComboBox::currentTextChanged, this, [this] {
        if (!FUpdating)
            FontNameChange();
    });
    // Fires on Return or when the box loses focus, not on each keystroke.
    connect(FontSize, &QLineEdit::editingFinished, this, [this] {
        if (!FUpdating)
            FontSizeChange();
    });
    connect(FontSizeUp, &QToolButton::clicked, this, [this] { FontSizeStep(1); });
    connect(FontSizeDown, &QToolButton::clicked, this, [this] { FontSizeStep(-1); });

    paBottom = new TPanel(this);
    paBottom->setObjectName(QStringLiteral("paBottom"));
    paBottom->SetBevelOuter(bvNone);
    btGetContent = new TButton(paBottom);
    btGetContent->setObjectName(QStringLiteral("btGetContent"));
    // The bottom buttons reuse the Save and Exit actions; in content editing Save ends the dialog
    // with mrOk instead of writing a file.
    btGetContent->SetAction(FileSaveCmd);
    btClose = new TButton(paBottom);
    btClose->setObjectName(QStringLiteral("btClose"));
    btClose->SetAction(FileExitCmd);
    auto* bottomRow = new QHBoxLayout(paBottom);
    bottomRow->setContentsMargins(8, 6, 8, 6);
    bottomRow->addStretch(1);
    bottomRow->addWidget(btGetContent);
    bottomRow->addWidget(btClose);
    // Stays hidden until SetContentEditing(true).
    paBottom->hide();

    StatusBar = new TStatusBar(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    for (int i = 0; i < 3; ++i) {
        StatusPanels[i] = new QLabel(StatusBar);
        StatusPanels[i]->setFixedWidth(StatusPanelWidths[i]);
        StatusBar->addWidget(StatusPanels[i]);
    }
    // Panel 1 is made wide enough for the translated "Modified" text, whatever its length.
    FitStatusPanel(1, FTexts.Modified());
    StatusPanels[1]->setAlignment(Qt::AlignCenter);

    InitialDir = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    OnShow = [this](TCustomForm*) { FormShow(); };
    // Closing runs CheckSave, so Cancel in the save question keeps the window open.
    OnCloseQuery = [this](TCustomForm*) { return CheckSave(); };
    setAcceptDrops(true);
}

TfmCustomTextEditor::~TfmCustomTextEditor() = default;

// Needs the subclass's control to exist, since EditorControl and EditorDocument are used; it sets
// the window's layout, so it is meant to run once.
void TfmCustomTextEditor::BuildLayout(const QList<QWidget*>& rowsBelowTop) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setMenuBar(MainMenu);
    layout->addWidget(paTop);
    for (QWidget* row : rowsBelowTop)
        layout->addWidget(row);
    // Stretch 1: the editor takes all spare height.
    layout->addWidget(EditorControl(), 1);
    layout->addWidget(paBottom);
    layout->addWidget(StatusBar);
    // Dropped files open, whichever part of the editor takes the drop.
    EditorControl()->installEventFilter(this);
    // Drops on a scroll area reach its viewport, not the area itself, so the viewport needs drops
    // enabled and the filter too.
    if (auto* area = qobject_cast<QAbstractScrollArea*>(EditorControl())) {
        area->viewport()->setAcceptDrops(true);
        area->viewport()->installEventFilter(this);
    }
    // Arial at 13 pixels, or its sans-serif substitute; TfmTextEditor replaces it with its own
    // font.
    EditorControl()->setFont([] {
        QFont font(EditorFontFamily(QStringLiteral("Arial")));
        font.setPixelSize(13);
        return font;
    }());
    QTextDocument* document = EditorDocument();
    // The text keeps 6 pixels off the editor's sides.
    document->setDocumentMargin(6);
    // Keeps panel 1 in step whenever the document's modified flag flips, including by undo back to
    // the saved state.
    connect(document, &QTextDocument::modificationChanged, this, [this] { RefreshModified(); });
    connect(document, &QTextDocument::undoAvailable, this, [this] { UpdateActions(); });
    connect(document, &QTextDocument::contentsChanged, this, [this] { UpdateActions(); });
}

void TfmCustomTextEditor::Loaded() {
    TForm::Loaded();
    SetFileName(FTexts.DefaultFileName());
    // Setting up the editor (margins, fonts) is no change of the text.
    SetModified(false);
    UpdateActions();
}

// The caption shows only the file part: "docs/notes.txt" gives "notes.txt - " followed by the
// application's display name.
void TfmCustomTextEditor::SetFileName(const QString& value) {
    FFileName = value;
    SetCaption(QFileInfo(value).fileName() + QStringLiteral(" - ") +
               QGuiApplication::applicationDisplayName());
}

void TfmCustomTextEditor::SetContentEditing(bool value) {
    FContentEditing = value;
    paBottom->setVisible(value);
}

// The document's own flag is the only modified state, so there is no field to keep in step.
bool TfmCustomTextEditor::Modified() const {
    return EditorDocument()->isModified();
}

void TfmCustomTextEditor::SetModified(bool value) {
    EditorDocument()->setModified(value);
    RefreshModified();
}

void TfmCustomTextEditor::RefreshModified() {
    StatusPanels[1]->setText(Modified() ? FTexts.Modified() : QString());
}

// View-only also locks the editor and the font panel, besides the commands UpdateActions disables.
void TfmCustomTextEditor::SetViewOnly(bool value) {
    FViewOnly = value;
    SetEditorReadOnly(value);
    paFont->setEnabled(!value);
    UpdateActions();
}

// Print and Exit are never disabled here.
void TfmCustomTextEditor::UpdateActions() {
    const bool selection = HasSelection();
    EditCutCmd->SetEnabled(selection && !EditorReadOnly());
    EditCopyCmd->SetEnabled(selection);
    EditUndoCmd->SetEnabled(EditorDocument()->isUndoAvailable() && !EditorReadOnly());
    EditPasteCmd->SetEnabled(CanPaste());
    // Save needs a writable editor, so a file opened with edoReadOnly cannot be saved back.
    FileSaveCmd->SetEnabled(!EditorReadOnly() && !FViewOnly);
    FileSaveAsCmd->SetEnabled(!EditorReadOnly() && !FViewOnly);
    FileNewCmd->SetEnabled(!FViewOnly);
    FileOpenCmd->SetEnabled(!FViewOnly);
    EditFontCmd->SetEnabled(!FViewOnly);
}

bool TfmCustomTextEditor::CheckSave() {
    if (!Modified())
        return true;
    // The message's %s receives the file name, e.g. "Save the changes in Untitled.txt?".
    switch (
        ShowMessageDlg(Format(FTexts.SaveChanges(), {FFileName}), mtConfirmation, mbYesNoCancel)) {
    case mrYes:
        FileSave();
        // A save the user cancelled in the save dialog keeps the text here.
        return !Modified();
    case mrNo:
        return true;
    // Cancel, or closing the question, keeps the text and stops the caller.
    default:
        return false;
    }
}

void TfmCustomTextEditor::FileNew() {
    if (FViewOnly)
        return;
    // Asked first, like open: a new text must not throw away unsaved changes.
    if (!CheckSave())
        return;
    SetFileName(FTexts.DefaultFileName());
    ClearText();
    SetModified(false);
}

// A failing load throws out of here after SetFileName is skipped, so name, modified flag and
// read-only state stay as before.
void TfmCustomTextEditor::FileOpen() {
    if (FViewOnly)
        return;
    if (!CheckSave())
        return;
    TFileDialogRequest request;
    request.Kind = TFileDialogKind::Open;
    request.Filter = OpenFilter;
    request.InitialDir = InitialDir;
    const std::optional<QString> chosen = Dialogs().FileDialog(request);
    if (!chosen)
        return;
    LoadFromFile(*chosen);
    SetFileName(*chosen);
    if (EditorControl()->isVisible())
        EditorControl()->setFocus();
    SetModified(false);
    // Each open sets read-only afresh from OpenOptions, so a writable file after a read-only one
    // is editable again.
    SetEditorReadOnly((OpenOptions & edoReadOnly) != 0);
    UpdateActions();
}

// Unlike FileOpen, a drop changes neither focus nor the read-only state.
void TfmCustomTextEditor::DropFile(const QString& fileName) {
    if (FViewOnly)
        return;
    if (!CheckSave())
        return;
    LoadFromFile(fileName);
    SetFileName(fileName);
    SetModified(false);
}

void TfmCustomTextEditor::FileSave() {
    if (FViewOnly)
        return;
    // In content editing nothing is written: the flag is cleared so closing does not ask to save,
    // and the modal dialog ends with mrOk.
    if (FContentEditing) {
        SetModified(false);
        StatusPanels[1]->clear();
        SetModalResult(mrOk);
        return;
    }
    // The default name marks a text never saved, which needs a name from Save As.
    if (FFileName != FTexts.DefaultFileName()) {
        SaveToFile(FFileName);
        SetModified(false);
    } else {
        FileSaveAs();
    }
}

void TfmCustomTextEditor::FileSaveAs() {
    if (FViewOnly)
        return;
    TFileDialogRequest request;
    request.Kind = TFileDialogKind::Save;
    request.Filter = SaveFilter;
    request.InitialDir = InitialDir;
    request.FileName = QFileInfo(FFileName).fileName();
    // Only edoOverwritePrompt reaches the dialog; other bits are ignored here.
    request.OverwritePrompt = (SaveOptions & edoOverwritePrompt) != 0;
    const std::optional<QString> chosen = Dialogs().FileDialog(request);
    if (!chosen)
        return;
    // An existing file is confirmed again by this message; any answer but Yes leaves the text
    // unsaved and unnamed.
    if (QFileInfo::exists(*chosen) && ShowMessageDlg(Format(FTexts.ConfirmOverwrite(), {*chosen}),
                                                     mtConfirmation, mbYesNoCancel) != mrYes)
        return;
    SaveAndName(*chosen);
}

// Writing first means a failed write throws before the name or the modified flag change.
void TfmCustomTextEditor::SaveAndName(const QString& fileName) {
    SaveToFile(fileName);
    SetFileName(fileName);
    SetModified(false);
}

// Not gated by view-only: a shown text can still be printed.
void TfmCustomTextEditor::FilePrint() {
    TPrintDialogRequest request;
    request.DocumentTitle = FFileName;
    request.Print = [this](QPagedPaintDevice& printer) { PrintTo(printer); };
    Dialogs().PrintDialog(request);
}

void TfmCustomTextEditor::FileExit() {
    // close() runs OnCloseQuery, so unsaved changes are asked about first.
    close();
}

// Focus returns to the editor even when the font dialog is cancelled.
void TfmCustomTextEditor::EditFont() {
    if (FViewOnly)
        return;
    TFontDialogRequest request;
    request.Font = SelectionFont();
    if (const std::optional<QFont> font = Dialogs().FontDialog(request))
        ApplyFont(*font);
    EditorControl()->setFocus();
}

void TfmCustomTextEditor::FontNameChange() {
    if (FUpdating)
        return;
    ApplyFontName(FontName->Text());
}

void TfmCustomTextEditor::FontSizeChange() {
    if (FUpdating)
        return;
    // A size that is not an integer, such as "1x", raises EConvertError from StrToInt.
    ApplyFontSize(StrToInt(FontSize->Text()));
}

void TfmCustomTextEditor::FontSizeStep(int delta) {
    // Example: "10" with +1 gives 11; "6" with -1 gives max(6, 5) = 6. A non-integer text raises
    // before anything changes.
    const int size = std::max(6, StrToInt(FontSize->Text()) + delta);
    {
        // The rollback restores FUpdating at the block's end, so ApplyFontSize below runs
        // unguarded.
        const QScopedValueRollback<bool> updating(FUpdating, true);
        FontSize->SetText(QString::number(size));
    }
    ApplyFontSize(size);
}

void TfmCustomTextEditor::ShowFontInToolBar(const QFont& font) {
    const QScopedValueRollback<bool> updating(FUpdating, true);
    const QString family = QFontInfo(font).family();
    // MatchFixedString compares case-insensitively; a family missing from the list leaves the
    // combo box on its old item.
    const int index = FontName->findText(family, Qt::MatchFixedString);
    if (index >= 0)
        FontName->setCurrentIndex(index);
    // A font sized in pixels has pointSize -1, so the resolved point size is shown instead.
    const int points = font.pointSize() > 0 ? font.pointSize() : QFontInfo(font).pointSize();
    FontSize->SetText(QString::number(points));
}

void TfmCustomTextEditor::FormShow() {
    SetModified(false);
    setAcceptDrops(true);
    EditorControl()->setFocus();
    if (!FContentEditing) {
        // value(1) is the first argument after the program, or empty when there is none.
        const QString first = QCoreApplication::arguments().value(1);
        // Only existing regular files load; a directory or missing path is ignored.
        if (!first.isEmpty() && QFileInfo(first).isFile()) {
            LoadFromFile(first);
            SetFileName(first);
            SetModified(false);
        }
    }
    UpdateActions();
}

bool TfmCustomTextEditor::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both event types.
        auto* drag = static_cast<QDragMoveEvent*>(event);
        if (!FirstLocalFile(drag->mimeData()).isEmpty()) {
            drag->acceptProposedAction();
            // Consumed only when a local file is present; other drags go on to the base filter.
            return true;
        }
        break;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        const QString file = FirstLocalFile(drop->mimeData());
        if (!file.isEmpty()) {
            drop->acceptProposedAction();
            DropFile(file);
            return true;
        }
        break;
    }
    default:
        break;
    }
    return TForm::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------
// TfmTextEditor

namespace {

// Order must follow TEditorTexts: default name, save question, overwrite question, modified text.
const TEditorTexts TextEditorTexts = {
    &FTextEditorMessages::DEFAULTFILENAME,
    &FTextEditorMessages::SALVARE_MODIFICHE,
    &FTextEditorMessages::CONFERMA_SOVRASCRIVERE,
    &FTextEditorMessages::MODIFICATO,
};

} // namespace

TfmTextEditor::TfmTextEditor(QWidget* owner) : TfmCustomTextEditor(owner, TextEditorTexts) {
    AddDesignName(QStringLiteral("fmTextEditor"));
    // The memo must exist before BuildLayout, which reaches it through EditorControl.
    Editor = new TMemo(this);
    Editor->setObjectName(QStringLiteral("Editor"));
    Editor->SetWordWrap(false);
    Editor->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Editor->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    BuildLayout({});
    SetCaption(STR_CAPTION_TEXT_EDITOR());
    // Filters use the "description|pattern" form, here for .txt files only.
    OpenFilter = SaveFilter = QStringLiteral("Text Files (*.txt)|*.txt");
    connect(Editor, &QPlainTextEdit::copyAvailable, this, [this] { UpdateActions(); });
    // Any text change checks whether the tool bar's family differs from the memo's resolved one.
    connect(Editor, &QPlainTextEdit::textChanged, this, [this] {
        // The tool bar follows the editor's font when they differ.
        if (FontName->Text() != QFontInfo(Editor->font()).family())
            ShowFontInToolBar(Editor->font());
    });
    // Going through ApplyFont puts Consolas 10 on the memo and in the tool bar, replacing
    // BuildLayout's Arial.
    QFont font(EditorFontFamily(QStringLiteral("Consolas")));
    font.setPointSize(10);
    ApplyFont(font);
}

QTextDocument* TfmTextEditor::EditorDocument() const {
    return Editor->document();
}

bool TfmTextEditor::HasSelection() const {
    return Editor->textCursor().hasSelection();
}
bool TfmTextEditor::CanPaste() const {
    return Editor->canPaste();
}
bool TfmTextEditor::EditorReadOnly() const {
    return Editor->isReadOnly();
}
void TfmTextEditor::SetEditorReadOnly(bool value) {
    Editor->setReadOnly(value);
}
void TfmTextEditor::EditorUndo() {
    Editor->undo();
}
void TfmTextEditor::EditorCut() {
    Editor->cut();
}
void TfmTextEditor::EditorCopy() {
    Editor->copy();
}
void TfmTextEditor::EditorPaste() {
    Editor->paste();
}
void TfmTextEditor::ClearText() {
    Editor->clear();
}

// Reading and decoding both happen before setPlainText, so an open or encoding error leaves the
// memo's text untouched.
void TfmTextEditor::LoadFromFile(const QString& fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EFOpenError(
            QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, file.errorString()));
    const QString text = DecodePlainText(file.readAll(), fileName);
    // setPlainText also clears the memo's undo history, so Undo cannot return to the previous
    // file.
    Editor->setPlainText(text);
}

void TfmTextEditor::SaveToFile(const QString& fileName) {
    WriteFileAtomic(fileName, EncodePlainText(Editor->toPlainText()));
}

// A separate document prints the plain text in the editor's font, without the on-screen document
// margin.
void TfmTextEditor::PrintTo(QPagedPaintDevice& printer) {
    QTextDocument document;
    document.setDefaultFont(Editor->font());
    document.setPlainText(Editor->toPlainText());
    document.print(&printer);
}

QFont TfmTextEditor::SelectionFont() const {
    return Editor->font();
}

// Only this path refreshes the tool bar; ApplyFontName and ApplyFontSize come from the tool bar
// itself.
void TfmTextEditor::ApplyFont(const QFont& font) {
    Editor->setFont(font);
    ShowFontInToolBar(font);
}

void TfmTextEditor::ApplyFontName(const QString& name) {
    QFont font = Editor->font();
    font.setFamily(name);
    Editor->setFont(font);
}

void TfmTextEditor::ApplyFontSize(int points) {
    QFont font = Editor->font();
    font.setPointSize(points);
    Editor->setFont(font);
}

// ---------------------------------------------------------------------------

bool EditTextInTextEditor(QString& text, const QFont& font, const QString& caption,
                          TEditorDialogOptions saveOptions, TEditorDialogOptions openOptions,
                          const QString& filter, bool viewOnly) {
    const auto form = CreateForm<TfmTextEditor>();
    form->SetCaption(caption);
    // Content editing shows the bottom buttons and turns Save into OK.
    form->SetContentEditing(true);
    form->Editor->setFont(font);
    form->Editor->setPlainText(text);
    // Set after the text, so the read-only state covers it.
    form->SetViewOnly(viewOnly);
    form->setWindowState(Qt::WindowNoState);
    // An empty filter or zero options keep the window's defaults, so passing 0 cannot turn off
    // SaveOptions' overwrite prompt.
    if (!filter.isEmpty())
        form->OpenFilter = form->SaveFilter = filter;
    if (openOptions != 0)
        form->OpenOptions = openOptions;
    if (saveOptions != 0)
        form->SaveOptions = saveOptions;
    // A view-only window returns false even on OK; FileSave returns early there, so Save cannot
    // end it with mrOk anyway.
    if (form->ShowModal() != mrOk || viewOnly)
        return false;
    text = form->Editor->toPlainText();
    return true;
}
