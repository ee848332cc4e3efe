// The plain-text editor through the scripted dialog service: content editing
// (Save, Exit with and without changes), asking to save, the font tool bar,
// the edit commands, printing and plain-text files.

#include "controls/FTextEditor.h"
#include "platform/rtl/AtomicFile.h"
#include "support/DialogsTesting.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QUrl>

namespace {

// Shows the form because the tests read isVisible() to learn whether a command closed it.
TfmTextEditor* Editor(QWidget* form) {
    auto* editor = qobject_cast<TfmTextEditor*>(form);
    EXPECT_NE(editor, nullptr);
    editor->show();
    return editor;
}

// The insert goes through a cursor, so the document registers an edit and becomes modified.
// Handing the cursor back leaves the caret after the new text.
void Type(TfmTextEditor* form, const QString& text) {
    QTextCursor cursor = form->Editor->textCursor();
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(text);
    form->Editor->setTextCursor(cursor);
}

// Returns an empty array when the file cannot be opened.
QByteArray Bytes(const QString& fileName) {
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Stops the test if the file cannot be created; the bytes are written as given, line ends
// included.
void WriteBytes(const QString& fileName, const QByteArray& bytes) {
    QFile file(fileName);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

TEST(TextEditorContent, ExitWithChangesAsksCancelKeepsTheWindowYesHandsTheTextBack) {
    TScriptedDialogsScope dialogs;
    // Answers are used in the order queued: Cancel for the prompt from Exit, Yes for the one from
    // Close.
    dialogs->PressButton(mbCancel);
    dialogs->PressButton(mbYes);
    bool visibleAfterCancel = false;
    int resultAfterYes = mrNone;
    bool visibleAfterYes = true;
    // The flags are captured inside the modal run and checked once EditTextInTextEditor has
    // returned.
    dialogs->RunForm("fmTextEditor", mrOk, [&](QWidget* widget) {
        TfmTextEditor* form = Editor(widget);
        EXPECT_TRUE(form->paBottom->isVisible());
        EXPECT_EQ(form->Caption(), "Notes");
        // Typing makes the text modified, and that is what makes Exit ask.
        Type(form, " and more");
        form->FileExitCmd->Execute();
        visibleAfterCancel = form->isVisible();
        EXPECT_EQ(form->ModalResult(), mrNone);
        // Close asks again; Yes hands the text back, sets mrOk and hides the form.
        form->btClose->Click();
        resultAfterYes = form->ModalResult();
        visibleAfterYes = form->isVisible();
    });
    QString text = "Rossi";
    EXPECT_TRUE(EditTextInTextEditor(text, QFont(), "Notes"));
    EXPECT_EQ(text, "Rossi and more");
    EXPECT_TRUE(visibleAfterCancel);
    EXPECT_EQ(resultAfterYes, mrOk);
    EXPECT_FALSE(visibleAfterYes);
    // One prompt for each close attempt, each offering Yes, No and Cancel.
    ASSERT_EQ(dialogs->Messages().size(), 2u);
    EXPECT_EQ(dialogs->Messages()[0].Text, "Save the changes in Untitled.txt?");
    EXPECT_EQ(dialogs->Messages()[0].Buttons, mbYesNoCancel);
    // Every queued answer was consumed.
    EXPECT_TRUE(dialogs->AllAnswered());
}

TEST(TextEditorContent, SaveClosesWithTheTextExitWithoutChangesHandsNothingBack) {
    TScriptedDialogsScope dialogs;
    int resultAfterSave = mrNone;
    dialogs->RunForm("fmTextEditor", mrOk, [&](QWidget* widget) {
        TfmTextEditor* form = Editor(widget);
        Type(form, "!");
        // The second status panel reports the modified state and is cleared once the content is
        // taken.
        EXPECT_EQ(form->StatusPanels[1]->text(), "Modified");
        // Taking the content closes with mrOk and no prompt, although the text is modified.
        form->btGetContent->Click();
        resultAfterSave = form->ModalResult();
        EXPECT_TRUE(form->StatusPanels[1]->text().isEmpty());
    });
    QString text = "Line 1\nLine 2";
    EXPECT_TRUE(EditTextInTextEditor(text, QFont(), "Notes"));
    EXPECT_EQ(text, "Line 1\nLine 2!");
    EXPECT_EQ(resultAfterSave, mrOk);

    // This run makes no change, so Exit hides the form without a prompt, the call returns false
    // and the text is untouched.
    dialogs->RunForm("fmTextEditor", mrCancel, [&](QWidget* widget) {
        TfmTextEditor* form = Editor(widget);
        form->FileExitCmd->Execute();
        EXPECT_FALSE(form->isVisible());
        EXPECT_EQ(form->ModalResult(), mrNone);
    });
    text = "kept";
    EXPECT_FALSE(EditTextInTextEditor(text, QFont(), "Notes"));
    EXPECT_EQ(text, "kept");
    EXPECT_TRUE(dialogs->Messages().empty()) << "nothing changed, nothing asked";
}

TEST(TextEditorContent, FilterAndOptionsReplaceTheDialogsOnlyWhenGiven) {
    TScriptedDialogsScope dialogs;
    dialogs->RunForm("fmTextEditor", mrCancel, [&](QWidget* widget) {
        auto* form = qobject_cast<TfmTextEditor*>(widget);
        EXPECT_EQ(form->OpenFilter, "Logs|*.log");
        EXPECT_EQ(form->SaveFilter, "Logs|*.log");
        EXPECT_EQ(form->SaveOptions, TEditorDialogOptions(edoOverwritePrompt));
        EXPECT_EQ(form->OpenOptions, TEditorDialogOptions(edoReadOnly));
        EXPECT_EQ(form->Editor->font().family(), QFont("monospace").family());
    });
    QString text;
    QFont font("monospace");
    // The single filter serves both opening and saving, and edoReadOnly replaces the open options.
    // The save options keep the overwrite prompt, and the return value is not needed here.
    EditTextInTextEditor(text, font, "Log", 0, edoReadOnly, "Logs|*.log");
}

TEST(TextEditorFont, SpinButtonNeverGoesBelowSixAndTheSizeMustBeAnInteger) {
    const auto form = CreateForm<TfmTextEditor>();
    form->FontSize->SetText("7");
    // A step of -1 from 7 reaches the floor of 6, and the editor's font follows the box at once.
    form->FontSizeStep(-1);
    EXPECT_EQ(form->FontSize->Text(), "6");
    EXPECT_EQ(form->Editor->font().pointSize(), 6);
    // At the floor the down button leaves the box at 6.
    form->FontSizeDown->click();
    EXPECT_EQ(form->FontSize->Text(), "6");
    form->FontSizeUp->click();
    EXPECT_EQ(form->Editor->font().pointSize(), 7);

    form->FontSize->SetText("1a");
    // "1a" is not read as 1: the whole text must be an integer, and on failure the editor keeps
    // size 7.
    EXPECT_THROW(form->FontSizeChange(), EConvertError);
    EXPECT_EQ(form->Editor->font().pointSize(), 7);
    form->FontSize->SetText("12");
    form->FontSizeChange();
    EXPECT_EQ(form->Editor->font().pointSize(), 12);
}

TEST(TextEditorFont, FontDialogStartsFromTheEditorsFont) {
    TScriptedDialogsScope dialogs;
    const auto form = CreateForm<TfmTextEditor>();
    QFont chosen("serif");
    chosen.setPointSize(14);
    // Queued in order: the first font dialog returns the 14-point serif font, and the second is
    // cancelled.
    dialogs->ChooseFont(chosen);
    dialogs->CancelFont();
    const QFont before = form->Editor->font();
    form->EditFontCmd->Execute();
    // The scripted service records that the dialog opened with the editor's current font.
    EXPECT_EQ(dialogs->FontDialogs()[0].Font, before);
    EXPECT_EQ(form->Editor->font().pointSize(), 14);
    // A chosen font updates both the editor and the size box.
    EXPECT_EQ(form->FontSize->Text(), "14");
    form->EditFontCmd->Execute();
    EXPECT_EQ(form->Editor->font().pointSize(), 14) << "cancelled: unchanged";
}

TEST(TextEditorCommands, CutAndCopyNeedASelection) {
    const auto form = CreateForm<TfmTextEditor>();
    form->Editor->setPlainText("Basket");
    // After this one explicit update, selectAll alone re-enables the actions, so selection changes
    // drive them.
    form->UpdateActions();
    EXPECT_FALSE(form->EditCutCmd->Enabled());
    EXPECT_FALSE(form->EditCopyCmd->Enabled());
    form->Editor->selectAll();
    EXPECT_TRUE(form->EditCutCmd->Enabled());
    EXPECT_TRUE(form->EditCopyCmd->Enabled());
    // Making the editor read-only does not refresh the actions, so UpdateActions runs again.
    form->Editor->setReadOnly(true);
    form->UpdateActions();
    EXPECT_FALSE(form->EditCutCmd->Enabled());
    EXPECT_TRUE(form->EditCopyCmd->Enabled());
    EXPECT_FALSE(form->FileSaveCmd->Enabled()) << "nothing to save from a read-only text";
}

TEST(TextEditorCommands, ActionsTakeTheirTextsAndShortcuts) {
    const auto form = CreateForm<TfmTextEditor>();
    EXPECT_EQ(form->FileNewCmd->Caption(), "New file");
    EXPECT_EQ(form->FileSaveCmd->Caption(), "Save");
    // Shortcuts compare as whole key sequences; Save As has none.
    EXPECT_EQ(form->FileExitCmd->shortcut(), QKeySequence(Qt::ALT | Qt::Key_X));
    EXPECT_EQ(form->EditPasteCmd->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_V));
    EXPECT_TRUE(form->FileSaveAsCmd->shortcut().isEmpty());
    EXPECT_FALSE(form->FileOpenCmd->icon().isNull());
    EXPECT_EQ(form->FileName(), "Untitled.txt");
    EXPECT_TRUE(form->Caption().startsWith("Untitled.txt - "));
}

TEST(TextEditorCommands, PrintsThroughThePrintDialog) {
    TScriptedDialogsScope dialogs;
    const auto form = CreateForm<TfmTextEditor>();
    form->Editor->setPlainText("Quarter 1\nQuarter 2");
    // The first print dialog is cancelled and prints nothing; the second is confirmed and yields
    // PDF bytes.
    dialogs->CancelPrint();
    dialogs->ConfirmPrint();
    form->FilePrintCmd->Execute();
    EXPECT_TRUE(dialogs->PrintedPdf().isEmpty());
    form->FilePrintCmd->Execute();
    EXPECT_TRUE(dialogs->PrintedPdf().startsWith("%PDF"));
    // The second dialog carries the untitled file name as the document title.
    EXPECT_EQ(dialogs->PrintDialogs()[1].DocumentTitle, "Untitled.txt");
}

// ---------------------------------------------------------------------------
// Files

TEST(PlainTextFiles, ReadAcceptsABomAndAnyLineEndAndRefusesOtherBytes) {
    struct TCase {
        QByteArray Bytes;
        const char* Text;
    };
    const TCase cases[] = {
        {"a\nb", "a\nb"},
        {"a\r\nb\r\n", "a\nb\n"},
        {"a\rb", "a\nb"},
        {"\xEF\xBB\xBF"
         "caf\xC3\xA9",
         "caf\xC3\xA9"},
        {"", ""},
    };
    // CRLF and a lone CR both become LF, a leading byte-order mark is dropped, and empty bytes
    // give an empty string.
    for (const TCase& c : cases)
        EXPECT_EQ(DecodePlainText(c.Bytes, "x.txt"), QString::fromUtf8(c.Text)) << c.Text;
    try {
        // Bytes that are not valid UTF-8 raise EConvertError, and the message names the path
        // passed in.
        DecodePlainText("caf\xE9", "/games/notes.txt");
        ADD_FAILURE() << "Latin-1 bytes taken as text";
    } catch (const EConvertError& e) {
        EXPECT_TRUE(e.Message().contains("/games/notes.txt"));
    }
    // Encoding also folds CRLF and a lone CR into LF, and it writes no byte-order mark.
    EXPECT_EQ(EncodePlainText(QString::fromUtf8("a\r\nb\xC3\xA9\rc")), "a\nb\xC3\xA9\nc");
}

TEST(PlainTextFiles, SaveAsOpenAndAFileThatIsNotText) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TScriptedDialogsScope dialogs;
    const auto form = CreateForm<TfmTextEditor>();
    form->InitialDir = dir.path();
    form->Editor->setPlainText(QString::fromUtf8("Città\nfine"));
    dialogs->ChooseFile("notes.txt");
    // The bare name lands in InitialDir, as the expected path shows.
    form->FileSaveCmd->Execute(); // an untitled text goes through Save As
    const QString saved = dir.filePath("notes.txt");
    // Saved as UTF-8 with LF line ends and no byte-order mark.
    EXPECT_EQ(Bytes(saved), "Citt\xC3\xA0\nfine");
    EXPECT_EQ(form->FileName(), saved);
    // A successful save clears the modified flag and renames the window after the file.
    EXPECT_FALSE(form->Modified());
    EXPECT_TRUE(form->Caption().startsWith("notes.txt - "));

    // Save As over an existing file asks first; No writes nothing.
    form->Editor->setPlainText("other");
    dialogs->ChooseFile("notes.txt");
    // The file dialog picks the existing file, then No refuses the overwrite prompt.
    dialogs->PressButton(mbNo);
    form->FileSaveAsCmd->Execute();
    EXPECT_EQ(dialogs->Messages().back().Text, "Confirm overwriting of " + saved + "?");
    EXPECT_EQ(Bytes(saved), "Citt\xC3\xA0\nfine");

    const QString bad = dir.filePath("latin.txt");
    WriteBytes(bad, "caf\xE9");
    // Clearing the modified flag keeps Open from asking to save, so no answer has to be queued for
    // it.
    form->Editor->document()->setModified(false);
    dialogs->ChooseFile(bad);
    // The decoding failure is raised by Open before the current file name changes.
    EXPECT_THROW(form->FileOpenCmd->Execute(), EConvertError);
    EXPECT_EQ(form->Editor->toPlainText(), "other") << "the editor keeps its text";
    EXPECT_EQ(form->FileName(), saved);

    const QString crlf = dir.filePath("crlf.txt");
    // A file with a byte-order mark and CRLF line ends opens as LF text and becomes the current
    // file.
    WriteBytes(crlf, "\xEF\xBB\xBFone\r\ntwo");
    dialogs->ChooseFile(crlf);
    form->FileOpenCmd->Execute();
    EXPECT_EQ(form->Editor->toPlainText(), "one\ntwo");
    EXPECT_EQ(form->FileName(), crlf);
    EXPECT_TRUE(dialogs->AllAnswered());
}

TEST(PlainTextFiles, ASaveCancelledInTheDialogKeepsTheWindowAndItsText) {
    TScriptedDialogsScope dialogs;
    const auto form = CreateForm<TfmTextEditor>();
    form->show();
    Type(form.get(), "unsaved");
    // Yes to the save prompt leads to the Save As dialog; cancelling it abandons the exit.
    dialogs->PressButton(mbYes);
    dialogs->CancelFile();
    form->FileExitCmd->Execute();
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->Editor->toPlainText(), "unsaved");

    // New asks as well, and No starts afresh.
    dialogs->PressButton(mbNo);
    // New asks again because the text is still modified, and No discards it.
    form->FileNewCmd->Execute();
    EXPECT_TRUE(form->Editor->toPlainText().isEmpty());
    EXPECT_EQ(dialogs->Messages().size(), 2u);
    form->hide();
}

TEST(PlainTextFiles, AFailedWriteKeepsTheFileAndTheModifiedText) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath("keep.txt");
    WriteBytes(file, "old");
    TScriptedDialogsScope dialogs;
    const auto form = CreateForm<TfmTextEditor>();
    form->InitialDir = dir.path();
    dialogs->ChooseFile(file);
    form->FileOpenCmd->Execute();
    Type(form.get(), " new");
    // The hook makes each atomic write report 0 bytes written, so Save must throw.
    SetAtomicWriteFaultForTests([](const QString&, qint64) { return 0; });
    EXPECT_ANY_THROW(form->FileSaveCmd->Execute());
    // The hook is cleared before the checks, so later tests write normally.
    SetAtomicWriteFaultForTests({});
    EXPECT_EQ(Bytes(file), "old");
    EXPECT_TRUE(form->Modified());
}

TEST(PlainTextFiles, ADroppedFileOpensAfterAskingToSave) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath("dropped.txt");
    WriteBytes(file, "from the desktop");
    TScriptedDialogsScope dialogs;
    const auto form = CreateForm<TfmTextEditor>();
    form->show();
    Type(form.get(), "typed");
    // No answers the prompt raised by the typed text before the dropped file replaces it.
    dialogs->PressButton(mbNo);
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(file)});
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // The drag is accepted on enter before the drop is sent; both events go to the editor's
    // viewport.
    QCoreApplication::sendEvent(form->Editor->viewport(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(form->Editor->viewport(), &drop);
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_EQ(form->Editor->toPlainText(), "from the desktop");
    EXPECT_EQ(form->FileName(), file);
    // The only message is the save question asked before opening.
    EXPECT_EQ(dialogs->Messages().size(), 1u);
    form->hide();
}
