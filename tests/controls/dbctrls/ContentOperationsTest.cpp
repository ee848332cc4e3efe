// Load, save, show and delete content of the data-aware memo and rich edit,
// with the scripted dialog service and a fake editor window.

#include "DbTestSupport.h"

#include "controls/QVXDBCtrls.h"
#include "foundation/QVCommonMessages.h"
#include "foundation/QVLibMessages.h"
#include "platform/gui/RtfCodec.h"

#include "support/DialogsTesting.h"

#include "ui/main/CNStartup.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace {

QByteArray ReadBytes(const QString& fileName) {
    QFile file(fileName);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

void WriteBytes(const QString& fileName, const QByteArray& bytes) {
    QFile file(fileName);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// What the fake editor window saw, and what it answers.
struct TFakeEditor {
    int Runs = 0;
    TContentEditorRequest Request;
    QString TextSeen;
    bool Ok = true;
    QString NewText = "edited";
};

class ContentOperations : public ::testing::Test {
protected:
    ContentOperations() {
        memo = new TQVXDBMemo(&window);
        memo->SetDataSource(&db.Source);
        memo->SetDataField("Notes");
        memo->SetInitialDir(dir.path());
        rich = new TQVXDBRichEdit(&window);
        rich->SetDataSource(&db.Source);
        rich->SetDataField("Rich");
        rich->SetInitialDir(dir.path());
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
                editor.TextSeen = QString::fromLatin1(rtf);
                QTextDocument doc;
                doc.setPlainText(editor.NewText);
                rtf = DocumentToRtf(doc);
                return editor.Ok;
            });
    }
    ~ContentOperations() override { SetContentEditors({}, {}); }
    QString File(const char* name) const { return dir.filePath(name); }

    TDbTestTable db;
    QTemporaryDir dir;
    TScriptedDialogsScope dialogs;
    QWidget window;
    TQVXDBMemo* memo;
    TQVXDBRichEdit* rich;
    TFakeEditor editor;
};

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
        db.Table.Cancel();
    }
    const TFileDialogRequest& asked = dialogs->FileDialogs().front();
    EXPECT_EQ(asked.Kind, TFileDialogKind::Open);
    EXPECT_EQ(asked.Filter, "Text files (*.txt)|*.txt|All files|*.*");
    EXPECT_EQ(asked.InitialDir, dir.path());
    EXPECT_TRUE(asked.FileName.isEmpty());
}

TEST_F(ContentOperations, InvalidUtf8NamesTheFileAndLeavesTheField) {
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
    db.Table.Edit();
    db.Field("Notes")->SetAsStringValue(QString::fromUtf8("uno\r\ndue \xc3\xa8"));
    dialogs->ChooseFile("notes");
    memo->SaveContentToFile();
    EXPECT_EQ(ReadBytes(File("notes.txt")), QByteArray("uno\ndue \xc3\xa8"));
    EXPECT_TRUE(dialogs->FileDialogs().back().OverwritePrompt);

    memo->OnGetTextFileExt = [](TField*) { return QStringLiteral(".csv"); };
    dialogs->ChooseFile("notes");
    memo->SaveContentToFile();
    EXPECT_EQ(dialogs->FileDialogs().back().DefaultExt, "csv");
    EXPECT_TRUE(QFile::exists(File("notes.csv")));
}

TEST_F(ContentOperations, CancelledDialogsChangeNothing) {
    dialogs->CancelFile();
    memo->LoadContentFromFile();
    dialogs->CancelFile();
    memo->SaveContentToFile();
    EXPECT_EQ(db.Field("Notes")->AsString(), "first line");
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

TEST_F(ContentOperations, RichTextSurvivesSaveAndLoad) {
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
    at.setPosition(2);
    EXPECT_EQ(at.charFormat().fontWeight(), QFont::Bold);
    at.setPosition(8);
    EXPECT_TRUE(at.charFormat().fontItalic());
    EXPECT_FALSE(rich->IsEmpty());
}

TEST_F(ContentOperations, ShowContentWritesBackOnlyWhenTheControlMayEdit) {
    memo->EditContent();
    EXPECT_EQ(editor.TextSeen, "first line");
    EXPECT_FALSE(editor.Request.ViewOnly);
    EXPECT_EQ(editor.Request.Filter, "Text files (*.txt)|*.txt|All files|*.*");
    EXPECT_EQ(db.Field("Notes")->AsString(), "edited");
    db.Table.Cancel();

    // A read-only memo, and a data set that cannot be changed: the editor
    // only shows the text.
    memo->SetReadOnly(true);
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
    memo->EditContent();
    EXPECT_EQ(db.Field("Notes")->AsString(), "first line");
}

TEST_F(ContentOperations, DeleteContentTakesTheGuardsAndClearsTheField) {
    memo->SetReadOnly(true);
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
    TDbTestTable db;
    TQVXDBMemo memo;
    memo.SetDataSource(&db.Source);
    memo.SetDataField("Notes");
    // The text editor runs through the dialog service; closing it unchanged
    // writes nothing back.
    auto scripted = std::make_unique<TScriptedDialogs>();
    TScriptedDialogs& dialogs = *scripted;
    dialogs.RunForm(QString(), mrCancel);
    auto previous = SetDialogService(std::move(scripted));
    EXPECT_NO_THROW(memo.EditContent());
    EXPECT_EQ(dialogs.FormsRun().size(), 1u);
    EXPECT_EQ(db.Field("Notes")->AsString(), "first line");
    SetDialogService(std::move(previous));
}

} // namespace
