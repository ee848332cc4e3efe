// Load, save, show and delete content of the data-aware memo and rich edit,
// with the scripted dialog service and a fake editor window.

#include "DbTestSupport.h"

#include "controls/FRichEditor.h"
#include "controls/FTextEditor.h"
#include "controls/QVXDBCtrls.h"
#include "foundation/QVCommonMessages.h"
#include "foundation/QVLibMessages.h"
#include "platform/gui/RtfCodec.h"

#include "support/DialogsTesting.h"

#include "ui/main/CNStartup.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace {

// Returns the whole file; a failed open is logged as a non-fatal failure and gives empty bytes, so
// the comparison that follows fails too.
QByteArray ReadBytes(const QString& fileName) {
    QFile file(fileName);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

// An ASSERT in a void helper returns only from the helper, not from the test; the file closes when
// QFile leaves scope, before anything reads it back.
void WriteBytes(const QString& fileName, const QByteArray& bytes) {
    QFile file(fileName);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// What the fake editor window saw, and what it answers.
struct TFakeEditor {
    // Counts editor windows opened across both controls.
    int Runs = 0;
    // Only the last request is kept; each run overwrites it.
    TContentEditorRequest Request;
    QString TextSeen;
    // Returned as the editor's result; false acts as cancel.
    bool Ok = true;
    // Text handed back, as plain text to the memo and as RTF to the rich edit.
    QString NewText = "edited";
};

class ContentOperations : public ::testing::Test {
protected:
    // Both controls bind to the same test table on fields Notes and Rich, and start their file
    // dialogs in the temporary directory.
    ContentOperations() {
        memo = new TQVXDBMemo(&window);
        memo->SetDataSource(&db.Source);
        memo->SetDataField("Notes");
        memo->SetInitialDir(dir.path());
        rich = new TQVXDBRichEdit(&window);
        rich->SetDataSource(&db.Source);
        rich->SetDataField("Rich");
        rich->SetInitialDir(dir.path());
        // Installs two fake editors, one taking the memo's plain text by reference and one the
        // rich edit's RTF bytes; each records what it saw, replaces the content with NewText and
        // returns Ok.
        SetContentEditors(
            [this](QString& text, const TContentEditorRequest& request) {
                ++editor.Runs;
                editor.Request = request;
                editor.TextSeen = text;
                text = editor.NewText;
                return editor.Ok;
            },
            [this](QByteArray& rtf, const TContentEditorRequest& request) {
                ++editor.Runs;
                editor.Request = request;
                // Latin-1 maps each RTF byte to one character.
                editor.TextSeen = QString::fromLatin1(rtf);
                QTextDocument doc;
                doc.setPlainText(editor.NewText);
                // NewText goes back as RTF built from a plain document.
                rtf = DocumentToRtf(doc);
                return editor.Ok;
            });
    }
    ~ContentOperations() override { ResetCourtnoteForTests(); } // the start's editor windows
    QString File(const char* name) const { return dir.filePath(name); }

    // Members are built in declaration order and destroyed in reverse, so the window, which owns
    // both controls, goes before the dialogs scope and the table.
    TDbTestTable db;
    QTemporaryDir dir;
    // Scripted dialog answers for the test; tests queue file choices with ChooseFile or CancelFile
    // and read the recorded requests afterwards.
    TScriptedDialogsScope dialogs;
    QWidget window;
    TQVXDBMemo* memo;
    TQVXDBRichEdit* rich;
    TFakeEditor editor;
};

// Both guards, a read-only control and a source that may not enter edit mode, must throw before
// any file dialog opens; the last check finds no dialog request.
TEST_F(ContentOperations, ReadOnlyRaisesBeforeAnyDialog) {
    memo->SetReadOnly(true);
    try {
        memo->LoadContentFromFile();
        FAIL() << "no error";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), QVLibMessages::ERR_READONLY_FIELD());
    }
    memo->SetReadOnly(false);
    db.Source.SetAutoEdit(false);
    try {
        memo->LoadContentFromFile();
        FAIL() << "no error";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), QVLibMessages::ERR_NO_EDITING_DATASET());
    }
    EXPECT_TRUE(dialogs->FileDialogs().empty());
}

TEST_F(ContentOperations, LoadsUtf8WithOrWithoutMarkAndAnyLineEnd) {
    const struct {
        const char* Name;
        QByteArray Bytes;
    } files[] = {
        {"plain.txt", "caf\xc3\xa9\nline 2"},
        {"bom.txt", "\xef\xbb\xbf"
                    "caf\xc3\xa9\r\nline 2"},
        {"old-mac.txt", "caf\xc3\xa9\rline 2"},
    };
    for (const auto& f : files) {
        WriteBytes(File(f.Name), f.Bytes);
        dialogs->ChooseFile(File(f.Name));
        memo->LoadContentFromFile();
        EXPECT_EQ(db.Field("Notes")->AsString(), QString::fromUtf8("caf\xc3\xa9\nline 2"))
            << f.Name;
        // Cancel leaves edit mode and drops the loaded text, so each file loads into the unchanged
        // record.
        db.Table.Cancel();
    }
    // The first request shows the open dialog's settings: a text filter, the temporary directory
    // and no preset name.
    const TFileDialogRequest& asked = dialogs->FileDialogs().front();
    EXPECT_EQ(asked.Kind, TFileDialogKind::Open);
    EXPECT_EQ(asked.Filter, "Text files (*.txt)|*.txt|All files|*.*");
    EXPECT_EQ(asked.InitialDir, dir.path());
    EXPECT_TRUE(asked.FileName.isEmpty());
}

TEST_F(ContentOperations, InvalidUtf8NamesTheFileAndLeavesTheField) {
    // Bytes that are not valid UTF-8 must raise EConvertError naming the file, and the field keeps
    // its starting value.
    WriteBytes(File("latin1.txt"), "caf\xe9");
    dialogs->ChooseFile(File("latin1.txt"));
    try {
        memo->LoadContentFromFile();
        FAIL() << "no error";
    } catch (const EConvertError& e) {
        EXPECT_TRUE(e.Message().contains("latin1.txt")) << e.Message().toStdString();
    }
    EXPECT_EQ(db.Field("Notes")->AsString(), "first line");
}

TEST_F(ContentOperations, SavesTheMemoAsUtf8WithoutMarkAndNewlines) {
    // CRLF in the field is written as LF with no mark; the bare name notes gets the default .txt
    // extension.
    db.Table.Edit();
    db.Field("Notes")->SetAsStringValue(QString::fromUtf8("uno\r\ndue \xc3\xa8"));
    dialogs->ChooseFile("notes");
    memo->SaveContentToFile();
    EXPECT_EQ(ReadBytes(File("notes.txt")), QByteArray("uno\ndue \xc3\xa8"));
    EXPECT_TRUE(dialogs->FileDialogs().back().OverwritePrompt);

    // OnGetTextFileExt sets the extension: the dialog gets csv without the dot, and the file is
    // written as notes.csv.
    memo->OnGetTextFileExt = [](TField*) { return QStringLiteral(".csv"); };
    dialogs->ChooseFile("notes");
    memo->SaveContentToFile();
    EXPECT_EQ(dialogs->FileDialogs().back().DefaultExt, "csv");
    EXPECT_TRUE(QFile::exists(File("notes.csv")));
}

TEST_F(ContentOperations, CancelledDialogsChangeNothing) {
    // A cancelled dialog in each direction leaves both the field and the directory untouched.
    dialogs->CancelFile();
    memo->LoadContentFromFile();
    dialogs->CancelFile();
    memo->SaveContentToFile();
    EXPECT_EQ(db.Field("Notes")->AsString(), "first line");
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

TEST_F(ContentOperations, RichTextSurvivesSaveAndLoad) {
    // A centred paragraph with a bold and then an italic run, stored through Latin-1 so each RTF
    // byte becomes one character of the field.
    QTextDocument doc;
    QTextCursor cursor(&doc);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    QTextCharFormat italic;
    italic.setFontItalic(true);
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    cursor.setBlockFormat(centred);
    cursor.insertText("bold", bold);
    cursor.insertText(" italic", italic);
    db.Table.Edit();
    db.Field("Rich")->SetAsStringValue(QString::fromLatin1(DocumentToRtf(doc)));
    db.Table.Post();
    // The RTF the control produces from what it shows; the saved file and the reloaded content
    // must both equal it byte for byte.
    const QByteArray shown = rich->ContentAsRtf();

    dialogs->ChooseFile("doc");
    rich->SaveContentToFile();
    EXPECT_EQ(dialogs->FileDialogs().back().DefaultExt, "rtf");
    EXPECT_EQ(ReadBytes(File("doc.rtf")), shown);

    db.Table.Edit();
    db.Field("Rich")->Clear();
    dialogs->ChooseFile(File("doc.rtf"));
    rich->LoadContentFromFile();
    EXPECT_EQ(rich->ContentAsRtf(), shown);
    const QTextBlock block = rich->document()->firstBlock();
    EXPECT_EQ(block.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    QTextCursor at(rich->document());
    // Position 2 lies in the bold run (0 to 4), position 8 in the italic one, which starts at 4.
    at.setPosition(2);
    EXPECT_EQ(at.charFormat().fontWeight(), QFont::Bold);
    at.setPosition(8);
    EXPECT_TRUE(at.charFormat().fontItalic());
    EXPECT_FALSE(rich->IsEmpty());
}

// Other writers' RTF carries 8-bit text in the file's code page: a text field
// keeps those bytes as they are, so the text reads the same ever after. A
// byte-order mark before the rich text is dropped.
TEST_F(ContentOperations, AnRtfFileKeepsItsBytesInATextField) {
    // An ansicpg1252 header with raw 8-bit bytes, loaded once as it is and once behind a UTF-8
    // mark; both must store exactly these bytes.
    const QByteArray rtf = "{\\rtf1\\ansi\\ansicpg1252 S\xEC \x80 \\'e9\\par}";
    for (const QByteArray& file : {rtf, "\xEF\xBB\xBF" + rtf}) {
        // Each case is traced by its first six bytes in hex.
        SCOPED_TRACE(file.left(6).toHex().toStdString());
        WriteBytes(File("other.rtf"), file);
        dialogs->ChooseFile(File("other.rtf"));
        rich->LoadContentFromFile();
        EXPECT_EQ(RichFieldBytes(db.Field("Rich")), rtf);
        EXPECT_EQ(rich->toPlainText(), QString::fromUtf8("Sì € é"));
        // Posting must not re-encode the stored bytes, so the text reads the same after Post.
        db.Table.Post();
        EXPECT_EQ(rich->toPlainText(), QString::fromUtf8("Sì € é"));
    }
}

TEST_F(ContentOperations, ShowContentWritesBackOnlyWhenTheControlMayEdit) {
    // With Ok and an editable control the fake's text is written into the field; Cancel then
    // discards it.
    memo->EditContent();
    EXPECT_EQ(editor.TextSeen, "first line");
    EXPECT_FALSE(editor.Request.ViewOnly);
    EXPECT_EQ(editor.Request.Filter, "Text files (*.txt)|*.txt|All files|*.*");
    EXPECT_EQ(db.Field("Notes")->AsString(), "edited");
    db.Table.Cancel();

    // A read-only memo, and a data set that cannot be changed: the editor
    // only shows the text.
    memo->SetReadOnly(true);
    // In both read-only cases the editor still opens, so Runs reaches 3, but with ViewOnly set and
    // nothing written back; the rich field stays null.
    memo->EditContent();
    EXPECT_TRUE(editor.Request.ViewOnly);
    EXPECT_EQ(db.Field("Notes")->AsString(), "first line");
    memo->SetReadOnly(false);
    db.Table.SetReadOnly(true);
    rich->EditContent();
    EXPECT_TRUE(editor.Request.ViewOnly);
    EXPECT_TRUE(db.Field("Rich")->IsNull());
    EXPECT_EQ(editor.Runs, 3);

    db.Table.SetReadOnly(false);
    editor.Ok = false; // cancelled
    // A false result writes nothing, even from an editable control.
    memo->EditContent();
    EXPECT_EQ(db.Field("Notes")->AsString(), "first line");
}

TEST_F(ContentOperations, DeleteContentTakesTheGuardsAndClearsTheField) {
    memo->SetReadOnly(true);
    // ClearContent takes the same two guards as loading and keeps the shown text when either
    // fails; with AutoEdit on, the table enters edit mode and the field becomes null.
    EXPECT_THROW(memo->ClearContent(), EDatabaseError);
    EXPECT_EQ(memo->toPlainText(), "first line");
    memo->SetReadOnly(false);
    db.Source.SetAutoEdit(false);
    EXPECT_THROW(memo->ClearContent(), EDatabaseError);
    EXPECT_EQ(memo->toPlainText(), "first line");

    db.Source.SetAutoEdit(true);
    memo->ClearContent();
    EXPECT_EQ(db.Table.State(), dsEdit);
    EXPECT_TRUE(db.Field("Notes")->IsNull());
    EXPECT_TRUE(memo->toPlainText().isEmpty());
    EXPECT_TRUE(memo->IsEmpty());
}

TEST_F(ContentOperations, TheMenuOffersTheFourCommandsWithIcons) {
    // Four commands, load, save, show and delete, each with an icon; the delete icon is looked up
    // by name in the menu's icon list.
    TQVXEditorPopUpMenu* menu = memo->EditorPopUpMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->Count(), 4);
    const QString captions[] = {QVCommonMessages::LOAD_FROM_FILE(),
                                QVCommonMessages::SAVE_TO_FILE(), QVCommonMessages::SHOW_CONTENT(),
                                QVCommonMessages::DELETE_CONTENT()};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(menu->Items(i)->Caption(), captions[i]);
        EXPECT_FALSE(menu->Items(i)->icon().isNull());
    }
    EXPECT_EQ(menu->IconList()->Name(menu->Items(3)->ImageIndex()), "file-remove");
    memo->SetReadOnly(true);
    // On a read-only memo UpdateItems disables load and delete, the two that change the field, and
    // keeps save and show.
    menu->UpdateItems();
    EXPECT_FALSE(menu->Items(0)->isEnabled());
    EXPECT_TRUE(menu->Items(1)->isEnabled());
    EXPECT_TRUE(menu->Items(2)->isEnabled());
    EXPECT_FALSE(menu->Items(3)->isEnabled());

    memo->SetReadOnly(false);
    menu->Items(2)->trigger(); // "Show content" runs on the memo
    EXPECT_EQ(editor.Runs, 1);
}

TEST(ContentEditors, WithoutAnEditorShowContentRaises) {
    // Empty callbacks stand for a start that has not run: EditContent must throw and leave the
    // field; the reset at the end restores the state later tests expect.
    SetContentEditors({}, {}); // as before the start installs the editor windows
    TDbTestTable db;
    TQVXDBMemo memo;
    memo.SetDataSource(&db.Source);
    memo.SetDataField("Notes");
    EXPECT_THROW(memo.EditContent(), Exception);
    EXPECT_EQ(db.Field("Notes")->AsString(), "first line");
    ResetCourtnoteForTests();
}

TEST(ContentEditors, TheStartInstallsTheEditorWindows) {
    // No editor callbacks are set here; EditContent must open a form through the dialog service.
    TDbTestTable db;
    TQVXDBMemo memo;
    memo.SetDataSource(&db.Source);
    memo.SetDataField("Notes");
    // The text editor runs through the dialog service; closing it unchanged
    // writes nothing back.
    auto scripted = std::make_unique<TScriptedDialogs>();
    TScriptedDialogs& dialogs = *scripted;
    // One form answer queued, with an empty form name and mrCancel.
    dialogs.RunForm(QString(), mrCancel);
    // SetDialogService returns the service it replaces, which is put back at the end.
    auto previous = SetDialogService(std::move(scripted));
    EXPECT_NO_THROW(memo.EditContent());
    EXPECT_EQ(dialogs.FormsRun().size(), 1u);
    EXPECT_EQ(db.Field("Notes")->AsString(), "first line");
    SetDialogService(std::move(previous));
}

namespace {

// Types a character into whatever has the keyboard in the editor window.
void Type(QWidget* editor, QChar c) {
    // A key press with code 0 carrying only the character as text; no release follows.
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
    QApplication::sendEvent(editor, &press);
}

// Sets no fake editors, so EditContent opens the real editor forms, whose runs the scripted
// dialogs answer.
class InstalledEditors : public ::testing::Test {
protected:
    InstalledEditors() {
        memo.SetDataSource(&db.Source);
        memo.SetDataField("Notes");
        rich.SetDataSource(&db.Source);
        rich.SetDataField("Rich");
    }
    TDbTestTable db;
    TScriptedDialogsScope dialogs;
    TQVXDBMemo memo;
    TQVXDBRichEdit rich;
};

} // namespace

// A field the control may not change opens its editor window for reading: no
// typing, no Save, and nothing comes back even when the window ends with OK.
TEST_F(InstalledEditors, AFieldThatCannotChangeOpensForReadingOnly) {
    // A short RTF is posted so both fields hold committed values before the read-only checks.
    db.Table.Edit();
    db.Field("Rich")->SetAsStringValue("{\\rtf1\\ansi Rules\\par}");
    db.Table.Post();
    const struct {
        const char* Form;
        std::function<void()> Show;
        std::function<QString()> Stored;
    } cases[] = {
        {"fmTextEditor", [this] { memo.EditContent(); },
         [this] { return db.Field("Notes")->AsString(); }},
        {"fmRichEditor", [this] { rich.EditContent(); },
         [this] { return db.Field("Rich")->AsString(); }},
    };
    memo.SetReadOnly(true);
    rich.SetReadOnly(true);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Form);
        const QString before = c.Stored();
        // The script runs on the form when the service shows it, probes it and ends with hide().
        dialogs->RunForm(c.Form, mrOk, [](QWidget* widget) {
            auto* form = qobject_cast<TfmCustomTextEditor*>(widget);
            ASSERT_NE(form, nullptr);
            form->show();
            const QString shown = form->EditorDocument()->toPlainText();
            // Typing into the read-only editor must leave its text unchanged.
            Type(form->EditorControl(), QLatin1Char('x'));
            EXPECT_EQ(form->EditorDocument()->toPlainText(), shown);
            form->UpdateActions();
            EXPECT_FALSE(form->FileSaveCmd->isEnabled());
            EXPECT_FALSE(form->btGetContent->isEnabled());
            EXPECT_FALSE(form->FileOpenCmd->isEnabled());
            // Running Save anyway must not close the form with mrOk.
            form->FileSaveCmd->Execute();
            EXPECT_NE(form->ModalResult(), mrOk);
            if (auto* richForm = qobject_cast<TfmRichEditor*>(widget)) {
                EXPECT_FALSE(richForm->BoldButton->isEnabled());
            }
            form->hide();
        });
        c.Show();
        EXPECT_EQ(c.Stored(), before);
    }
    // Every queued answer must be used up, proving each editor form opened.
    EXPECT_TRUE(dialogs->AllAnswered());
}

// File > Open in an editable memo's window opens the file editable (the memo
// only hides the dialog's read-only box): Save, the window's "Get content",
// hands the file's text to the field.
TEST_F(InstalledEditors, AFileOpenedInAMemosWindowReachesTheField) {
    QTemporaryDir dir;
    const QString file = dir.filePath("notes.txt");
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("from the file");
    }
    // The file choice is queued first so the form's File > Open uses it.
    dialogs->ChooseFile(file);
    dialogs->RunForm("fmTextEditor", mrOk, [](QWidget* widget) {
        auto* form = qobject_cast<TfmCustomTextEditor*>(widget);
        ASSERT_NE(form, nullptr);
        form->show();
        form->FileOpenCmd->Execute();
        EXPECT_EQ(form->EditorDocument()->toPlainText(), "from the file");
        form->UpdateActions();
        EXPECT_TRUE(form->FileSaveCmd->isEnabled());
        EXPECT_TRUE(form->btGetContent->isEnabled());
        // Get content ends the form with mrOk, and the opened file's text then reaches Notes.
        form->btGetContent->Click();
        EXPECT_EQ(form->ModalResult(), mrOk);
        form->hide();
    });
    memo.EditContent();
    EXPECT_EQ(db.Field("Notes")->AsString(), "from the file");
    EXPECT_TRUE(dialogs->AllAnswered());
}

// "Sì", "€" and an 8-bit byte of another writer's RTF read the same after the
// rich-text editor hands the text back.
TEST_F(InstalledEditors, RichTextKeepsItsCharactersThroughTheEditor) {
    db.Table.Edit();
    db.Field("Rich")->SetAsStringValue(
        QString::fromLatin1("{\\rtf1\\ansi\\ansicpg1252 caf\xE9 \\u8364? \x80\\par}"));
    db.Table.Post();
    dialogs->RunForm("fmRichEditor", mrOk, [](QWidget* widget) {
        auto* form = qobject_cast<TfmRichEditor*>(widget);
        form->show();
        EXPECT_EQ(form->Editor->toPlainText(), QString::fromUtf8("café € €"));
        form->Editor->moveCursor(QTextCursor::End);
        form->Editor->insertPlainText(QString::fromUtf8(" Sì"));
        // Save hands the edited text back to the field.
        form->FileSaveCmd->Execute();
        form->hide();
    });
    rich.EditContent();
    QTextDocument stored;
    // RichFieldBytes gives the raw stored bytes, parsed apart from the control to check the field,
    // then the control's own text is checked.
    RtfToDocument(RichFieldBytes(db.Field("Rich")), stored);
    EXPECT_EQ(stored.toPlainText(), QString::fromUtf8("café € € Sì"));
    EXPECT_EQ(rich.toPlainText(), QString::fromUtf8("café € € Sì"));
}

} // namespace
