#pragma once

// The plain-text editor window, and what it shares with the rich-text editor
// (FRichEditor): file commands (new, open, save, save as, print, exit), edit
// commands (undo, cut, copy, paste, font), a font tool bar, a status bar, and
// the content-editing mode in which the window is a modal dialog that edits
// one text and hands it back (EditTextInTextEditor).
//
// Plain-text files are UTF-8 without a byte-order mark with "\n" line ends,
// written atomically; reading accepts a byte-order mark and any line end, and
// refuses text that is not UTF-8 with an error naming the file.

#include "platform/rtl/SysUtils.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"

#include <QByteArray>
#include <QFont>
#include <QLabel>
#include <QString>
#include <QToolBar>
#include <QToolButton>

class QPagedPaintDevice;
class QTextDocument;
class QVBoxLayout;

// X(key, Italian text, English text)
// clang-format off
#define FTEXTEDITOR_TABLE(X) \
    X(DEFAULTFILENAME, "Senza titolo.txt", "Untitled.txt") \
    X(SALVARE_MODIFICHE, "Salvare le modifiche a %s?", "Save the changes in %s?") \
    X(CONFERMA_SOVRASCRIVERE, "Confermi sovrascrittura di %s", "Confirm overwriting of %s?") \
    X(MODIFICATO, "Modificato", "Modified")
// clang-format on

namespace FTextEditorMessages {
#define CN_DECLARE_MESSAGE(Key, Italian, English) QString Key();
FTEXTEDITOR_TABLE(CN_DECLARE_MESSAGE)
#undef CN_DECLARE_MESSAGE
} // namespace FTextEditorMessages

// The options of the editors' file dialogs that have an effect here.
enum TEditorDialogOption : unsigned {
    edoOverwritePrompt = 1, // save: ask before replacing a file (the dialog's own question)
    edoReadOnly = 2,        // open: the file opens read-only
};
using TEditorDialogOptions = unsigned;

// Plain-text files: the text of the bytes (a UTF-8 byte-order mark dropped,
// "\r\n" and "\r" made "\n"); bytes that are not UTF-8 raise EConvertError
// naming the file.
QString DecodePlainText(const QByteArray& bytes, const QString& fileName);
// The bytes of a text: UTF-8, no byte-order mark, "\n" line ends.
QByteArray EncodePlainText(const QString& text);

// The installed family for a font name of the design: the name itself when
// installed, else the fontconfig substitute of its kind ("Consolas" a
// monospace font, "Segoe UI" and "Arial" a sans-serif one).
QString EditorFontFamily(const QString& designedName);

// The texts a window takes from its message section.
struct TEditorTexts {
    QString (*DefaultFileName)();
    QString (*SaveChanges)();
    QString (*ConfirmOverwrite)();
    QString (*Modified)();
};

// What both editor windows share; the editor control and the file format are
// the window's own.
class TfmCustomTextEditor : public TForm {
    Q_OBJECT
public:
    explicit TfmCustomTextEditor(QWidget* owner, const TEditorTexts& texts);
    ~TfmCustomTextEditor() override;

    // Components
    TActionList* ActionList;
    TAction* FileNewCmd;
    TAction* FileOpenCmd;
    TAction* FileSaveCmd;
    TAction* FileSaveAsCmd;
    TAction* FilePrintCmd;
    TAction* FileExitCmd;
    TAction* EditUndoCmd;
    TAction* EditCutCmd;
    TAction* EditCopyCmd;
    TAction* EditPasteCmd;
    TAction* EditFontCmd;
    TMainMenu* MainMenu;
    TPanel* paTop;
    QToolBar* tbFile;
    TPanel* paFont;
    TComboBox* FontName;
    TEdit* FontSize;
    QToolButton* FontSizeUp;
    QToolButton* FontSizeDown;
    TPanel* paBottom;
    TButton* btGetContent;
    TButton* btClose;
    TStatusBar* StatusBar;
    QLabel* StatusPanels[3];
    // Widens a status panel past its designed width when the widest text it
    // will show needs more room in the panel's font.
    void FitStatusPanel(int index, const QString& widest);

    // File dialogs' filter and options (TEditorDialogOption).
    QString OpenFilter;
    QString SaveFilter;
    TEditorDialogOptions OpenOptions = 0;
    TEditorDialogOptions SaveOptions = edoOverwritePrompt;
    // Where the file dialogs start: the documents folder.
    QString InitialDir;

    const QString& FileName() const { return FFileName; }
    // Takes the name and shows it in the caption.
    void SetFileName(const QString& value);
    bool ContentEditing() const { return FContentEditing; }
    // Shows the bottom buttons in content editing.
    void SetContentEditing(bool value);
    bool Modified() const;
    void SetModified(bool value);
    // A text shown for reading only: no typing, no formatting, no New, Open or
    // Save, so nothing the user does can look kept when it is not.
    bool ViewOnly() const { return FViewOnly; }
    virtual void SetViewOnly(bool value);

    // The commands.
    void FileNew();
    void FileOpen();
    void FileSave();
    void FileSaveAs();
    void FilePrint();
    void FileExit();
    void EditFont();
    // Opens a file dropped on the window, after asking to save.
    void DropFile(const QString& fileName);
    // Applies the tool bar's font name or size (as an integer: raises
    // EConvertError otherwise) unless the window is updating.
    void FontNameChange();
    void FontSizeChange();
    // The spin button: the size by delta, never below 6.
    void FontSizeStep(int delta);
    // Asks to save a modified text: false when the user cancelled.
    bool CheckSave();
    // The actions' enabled state from the editor's.
    void UpdateActions();

    // The editor's control.
    virtual QWidget* EditorControl() const = 0;
    virtual QTextDocument* EditorDocument() const = 0;

protected:
    // The editor control's own operations.
    virtual bool HasSelection() const = 0;
    virtual bool CanPaste() const = 0;
    virtual bool EditorReadOnly() const = 0;
    virtual void SetEditorReadOnly(bool value) = 0;
    virtual void EditorUndo() = 0;
    virtual void EditorCut() = 0;
    virtual void EditorCopy() = 0;
    virtual void EditorPaste() = 0;
    virtual void ClearText() = 0;
    // Raise the platform's file errors; the editor keeps its state on failure.
    virtual void LoadFromFile(const QString& fileName) = 0;
    virtual void SaveToFile(const QString& fileName) = 0;
    virtual void PrintTo(QPagedPaintDevice& printer) = 0;
    // The font the font dialog starts from and where its choice goes.
    virtual QFont SelectionFont() const = 0;
    virtual void ApplyFont(const QFont& font) = 0;
    virtual void ApplyFontName(const QString& name) = 0;
    virtual void ApplyFontSize(int points) = 0;
    // The tool bar shows the font of the text at the caret.
    void ShowFontInToolBar(const QFont& font);

    // Puts the window's parts in order: menu, top panel, rows given, editor,
    // bottom panel, status bar.
    void BuildLayout(const QList<QWidget*>& rowsBelowTop);
    void Loaded() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    bool FUpdating = false;
    TEditorTexts FTexts;

private:
    QString FFileName;
    bool FContentEditing = false;
    bool FViewOnly = false;
    void FormShow();
    void RefreshModified();
    void SaveAndName(const QString& fileName);
};

// The plain-text editor on a memo.
class TfmTextEditor : public TfmCustomTextEditor {
    Q_OBJECT
public:
    explicit TfmTextEditor(QWidget* owner = nullptr);

    TMemo* Editor;

    QWidget* EditorControl() const override { return Editor; }
    QTextDocument* EditorDocument() const override;

protected:
    bool HasSelection() const override;
    bool CanPaste() const override;
    bool EditorReadOnly() const override;
    void SetEditorReadOnly(bool value) override;
    void EditorUndo() override;
    void EditorCut() override;
    void EditorCopy() override;
    void EditorPaste() override;
    void ClearText() override;
    void LoadFromFile(const QString& fileName) override;
    void SaveToFile(const QString& fileName) override;
    void PrintTo(QPagedPaintDevice& printer) override;
    QFont SelectionFont() const override;
    void ApplyFont(const QFont& font) override;
    void ApplyFontName(const QString& name) override;
    void ApplyFontSize(int points) override;
};

// Edits text in the text editor as a modal dialog with the font and caption
// given; a filter, when given, and options, when not empty, replace those of
// both file dialogs. On OK the text becomes the editor's and the result is
// true; otherwise the text is unchanged. A view-only window shows the text
// and hands nothing back.
bool EditTextInTextEditor(QString& text, const QFont& font, const QString& caption,
                          TEditorDialogOptions saveOptions = 0,
                          TEditorDialogOptions openOptions = 0, const QString& filter = {},
                          bool viewOnly = false);
