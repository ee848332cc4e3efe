// The blob panel: which viewer shows which content, the registries, the file
// operations through the scripted dialogs, and showing content outside the
// program through a private folder and the shell opener.

#include "../dbctrls/DbTestSupport.h"

#include "controls/QVDbBlob.h"
#include "foundation/QSPDFUtils.h"
#include "foundation/QVCommonMessages.h"
#include "foundation/QVGraphicUtils.h"
#include "foundation/QVLibMessages.h"
#include "platform/os/ShellOpen.h"
#include "platform/ui/StdCtrls.h"

#include "support/DialogsTesting.h"
#include "ui/main/CNStartup.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QUrl>

#include <vector>

namespace {

// An 8x6 red PNG encoded in memory. The tests compare bytes from separate calls, so they rely on
// the encoding repeating exactly.
QByteArray PngBytes() {
    QImage image(8, 6, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Content that no registered viewer or file type recognises, so only the generic viewer takes it.
const QByteArray UnknownBytes("\x01\x02\x03 no picture here");
// Content that the ".pdf" file type recognises once it is registered with the generic viewer.
const QByteArray PdfBytes("%PDF-1.4\n%\xe2\xe3\xcf\xd3\n1 0 obj\n<<>>\nendobj\n");

// Every group and other permission bit, used to check that none of them is set.
QFile::Permissions Others() {
    return QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther |
           QFile::WriteOther | QFile::ExeOther;
}

// Fails the test when the file cannot be opened. It still returns, and readAll then gives empty
// bytes.
QByteArray ReadBytes(const QString& fileName) {
    QFile file(fileName);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << fileName.toStdString();
    return file.readAll();
}

// A table with a blob and a memo, a panel on a window, scripted dialogs and a
// shell opener that records what it was given.
class BlobPanel : public ::testing::Test {
protected:
    // The table has one record with both fields null. The panel sits on Data, and its initial
    // folder is the temporary directory, which the file dialog checks expect. The shell opener is
    // swapped for one that records local paths and answers OpenerAnswer. The previous opener is
    // kept for the destructor.
    BlobPanel() {
        TestApp();
        Table.FieldDefs().Add("Data", ftBlob);
        Table.FieldDefs().Add("Notes", ftMemo);
        Table.CreateDataSet();
        Table.AppendRecord({Variant(), Variant()});
        Source.SetDataSet(&Table);
        Blob = new TQVDbBlob(&Window);
        Blob->SetBounds(0, 0, 200, 120);
        Blob->SetDataSource(&Source);
        Blob->SetDataField("Data");
        Blob->SetInitialDir(Dir.path());
        FPreviousOpener = SetShellOpener([this](const QUrl& url) {
            Opened << url.toLocalFile();
            return OpenerAnswer;
        });
    }
    // Restores the opener and deletes the folder used for shown content, so neither outlives the
    // test.
    ~BlobPanel() override {
        SetShellOpener(FPreviousOpener);
        RemoveBlobShowFolder();
    }

    // Edit and Post make the panel see a changed record and choose its viewer again.
    void SetContent(const QByteArray& bytes) {
        Table.Edit();
        Table.FieldByName("Data")->SetAsBytesValue(bytes);
        Table.Post();
    }
    // Class name of the viewer now in use, or empty when there is none.
    QString CurrentClass() const {
        return Blob->CurrentViewer()
                   ? QString::fromLatin1(Blob->CurrentViewer()->metaObject()->className())
                   : QString();
    }
    // Looks the viewer up by type among the panel's viewers, returning nullptr when none matches.
    // Picture() does the same for the image viewer.
    TQVDbBlobGenericViewer* Generic() const {
        for (TQVDbBlobCustomViewer* viewer : Blob->Viewers())
            if (auto* generic = qobject_cast<TQVDbBlobGenericViewer*>(viewer))
                return generic;
        return nullptr;
    }
    TQVDbBlobImageViewer* Picture() const {
        for (TQVDbBlobCustomViewer* viewer : Blob->Viewers())
            if (auto* picture = qobject_cast<TQVDbBlobImageViewer*>(viewer))
                return picture;
        return nullptr;
    }

    QTemporaryDir Dir;
    TClientDataSet Table;
    TDataSource Source;
    QWidget Window;
    // Owned by Window, which deletes it. Window is declared after Dir, Table and Source, so it and
    // the panel are destroyed before them.
    TQVDbBlob* Blob = nullptr;
    TScriptedDialogsScope Dialogs;
    QStringList Opened;
    bool OpenerAnswer = true;

private:
    TShellOpener FPreviousOpener;
};

} // namespace

// Which viewer shows a content: the first of the registry (picture, then
// generic) that can, with UseOnlyGenericViewer skipping all but the generic.
TEST_F(BlobPanel, ViewerChoiceByContent) {
    struct TCase {
        const char* Name;
        QByteArray Bytes;
        bool OnlyGeneric;
        const char* Current;
    };
    const TCase cases[] = {
        {"null", QByteArray(), false, "TQVDbBlobGenericViewer"},
        {"png", PngBytes(), false, "TQVDbBlobImageViewer"},
        {"unknown bytes", UnknownBytes, false, "TQVDbBlobGenericViewer"},
        {"png, generic only", PngBytes(), true, "TQVDbBlobGenericViewer"},
        {"damaged png", PngBytes().left(30), false, "TQVDbBlobGenericViewer"},
    };
    // The panel builds one viewer per registered class, and two are registered by default.
    ASSERT_EQ(Blob->Viewers().size(), 2u);
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Set before the content changes, so the viewer choice made in SetContent honours it.
        Blob->SetUseOnlyGenericViewer(c.OnlyGeneric);
        SetContent(c.Bytes);
        EXPECT_EQ(CurrentClass(), QString::fromLatin1(c.Current));
        // Viewers exist, so the panel shows no caption of its own.
        EXPECT_EQ(Blob->Caption(), QString());
        // Exactly one of the two viewers is visible: the one chosen for the content.
        const bool picture = QLatin1String(c.Current) == QLatin1String("TQVDbBlobImageViewer");
        EXPECT_EQ(Picture()->isHidden(), !picture);
        EXPECT_EQ(Generic()->isHidden(), picture);
    }
}

// With nothing stored, only Load makes sense. Once the panel is read-only, even Load is disabled.
TEST_F(BlobPanel, NullBlobOffersOnlyLoadWhileTheFieldCanChange) {
    SetContent(QByteArray());
    EXPECT_TRUE(Blob->IsEmpty());
    TQVDbBlobGenericViewer* generic = Generic();
    EXPECT_TRUE(generic->LoadButton()->isEnabled());
    EXPECT_FALSE(generic->SaveButton()->isEnabled());
    EXPECT_FALSE(generic->ViewButton()->isEnabled());
    EXPECT_FALSE(generic->DeleteButton()->isEnabled());

    Blob->SetReadOnly(true);
    EXPECT_FALSE(generic->LoadButton()->isEnabled());
}

TEST_F(BlobPanel, ButtonsCaptionsAndGrid) {
    TQVDbBlobGenericViewer* generic = Generic();
    SetContent(UnknownBytes);
    EXPECT_EQ(generic->LoadButton()->Caption(), "Load");
    EXPECT_EQ(generic->SaveButton()->Caption(), "Save");
    EXPECT_EQ(generic->ViewButton()->Caption(), "View");
    EXPECT_EQ(generic->DeleteButton()->Caption(), "Delete");
    EXPECT_EQ(generic->ViewButton()->Hint(), "Show content");
    // Two by two, 1 pixel apart: Load top left, Delete bottom right.
    const QRect load = generic->LoadButton()->geometry();
    const QRect del = generic->DeleteButton()->geometry();
    EXPECT_EQ(load.topLeft(), QPoint(0, 0));
    EXPECT_EQ(del.left(), load.right() + 2);
    EXPECT_EQ(del.top(), load.bottom() + 2);
    EXPECT_EQ(del.bottom(), generic->Viewer()->height() - 1);
}

// The table is rebuilt with only Data, and both default viewers are unregistered before a new
// panel is made. That panel has no viewers and shows "NULL" or "NOT NULL" as its caption.
// InitializeQVDbBlob restores the defaults for later tests.
TEST_F(BlobPanel, WithoutViewersTheCaptionTellsNull) {
    Table.Close();
    Table.FieldDefs().Clear();
    Table.FieldDefs().Add("Data", ftBlob);
    Table.CreateDataSet();
    Table.AppendRecord({Variant()});
    TQVDbBlob::UnregisterViewerClass("TQVDbBlobImageViewer");
    TQVDbBlob::UnregisterViewerClass("TQVDbBlobGenericViewer");
    TQVDbBlob orphan(&Window);
    orphan.SetDataSource(&Source);
    orphan.SetDataField("Data");
    EXPECT_EQ(orphan.Caption(), "NULL");
    SetContent(UnknownBytes);
    EXPECT_EQ(orphan.Caption(), "NOT NULL");
    InitializeQVDbBlob();
}

// A memo field gets the text viewer: a read-only TMemo holding the text, saved as ".txt".
TEST_F(BlobPanel, MemoFieldGetsTheTextViewer) {
    Table.Edit();
    Table.FieldByName("Notes")->SetAsStringValue("one\ntwo");
    Table.Post();
    Blob->SetDataField("Notes");
    EXPECT_EQ(CurrentClass(), "TQVDbBlobTextViewer");
    auto* memo = qobject_cast<TMemo*>(Blob->CurrentViewer()->Viewer());
    ASSERT_NE(memo, nullptr);
    EXPECT_EQ(memo->Text(), "one\ntwo");
    EXPECT_TRUE(memo->ReadOnly());
    QString ext, filter;
    Blob->CurrentViewer()->GetFileExtAndFilter(ext, filter);
    EXPECT_EQ(ext, ".txt");
    EXPECT_EQ(filter, "Text files (*.txt)|*.txt");
}

// Registering a class again keeps one entry in its place. Unregistering matches the name without
// case, as the lower-case call shows. Registering again after removal puts the class first.
// Finalize empties every registry, and Initialize brings back the default order.
TEST_F(BlobPanel, RegistriesKeepOneEntryLatestFirst) {
    EXPECT_EQ(TQVDbBlob::RegisteredViewers(),
              QStringList({"TQVDbBlobImageViewer", "TQVDbBlobGenericViewer"}));
    TQVDbBlob::RegisterViewerClass<TQVDbBlobGenericViewer>();
    EXPECT_EQ(TQVDbBlob::RegisteredViewers().count("TQVDbBlobGenericViewer"), 1);
    EXPECT_EQ(TQVDbBlob::RegisteredViewers().first(), "TQVDbBlobImageViewer");

    // Removed and registered again: now tried first.
    TQVDbBlob::UnregisterViewerClass("tqvdbblobgenericviewer");
    TQVDbBlob::RegisterViewerClass<TQVDbBlobGenericViewer>();
    EXPECT_EQ(TQVDbBlob::RegisteredViewers(),
              QStringList({"TQVDbBlobGenericViewer", "TQVDbBlobImageViewer"}));

    // An emptied registry is gone.
    EXPECT_TRUE(TQVDbBlob::IsTextViewerRegistered());
    TQVDbBlob::UnRegisterTextViewerClass("TQVDbBlobTextViewer");
    EXPECT_FALSE(TQVDbBlob::IsTextViewerRegistered());
    EXPECT_FALSE(TQVDbBlob::IsHTMLViewerRegistered());
    TQVDbBlob::RegisterHTMLViewerClass<TQVDbBlobTextViewer>();
    EXPECT_TRUE(TQVDbBlob::IsHTMLViewerRegistered());
    TQVDbBlob::UnRegisterHTMLViewerClass("TQVDbBlobTextViewer");
    EXPECT_FALSE(TQVDbBlob::IsHTMLViewerRegistered());

    FinalizeQVDbBlob();
    EXPECT_TRUE(TQVDbBlob::RegisteredViewers().isEmpty());
    InitializeQVDbBlob();
    EXPECT_EQ(TQVDbBlob::RegisteredViewers(),
              QStringList({"TQVDbBlobImageViewer", "TQVDbBlobGenericViewer"}));
}

// The generic viewer's part of the open filter and its save extension by the
// number of registered file types.
TEST_F(BlobPanel, GenericFilterByFileTypes) {
    // With no types the filter is "All files". One type gives just its own filter. Two or more
    // types give an "All documents" entry joining every pattern, followed by each type's own
    // entry.
    struct TCase {
        std::vector<std::pair<QString, QString>> Types;
        QString Filter;
    };
    const TCase cases[] = {
        {{}, "All files|*.*"},
        {{{".pdf", "PDF files|*.pdf"}}, "PDF files|*.pdf"},
        {{{".pdf", "PDF files|*.pdf"}, {".doc", "Word files|*.doc"}},
         "All documents (*.pdf;*.doc)|*.pdf;*.doc|PDF files|*.pdf|Word files|*.doc"},
    };
    for (const TCase& c : cases) {
        // Types are registered process-wide, so each case adds and removes its own and leaves the
        // count at zero.
        for (const auto& [ext, desc] : c.Types)
            TQVDbBlobGenericViewer::AddFileType(ext, desc);
        QString filter;
        Generic()->GetDialogFilter(filter);
        EXPECT_EQ(filter, c.Filter);
        for (const auto& [ext, desc] : c.Types)
            TQVDbBlobGenericViewer::RemoveFileType(ext);
        EXPECT_EQ(TQVDbBlobGenericViewer::FileTypeCount(), 0);
    }
    TQVDbBlobGenericViewer::RemoveFileType(".never"); // nothing happens
}

// Registered types are process-wide, so ".pdf" is removed at the end. For unrecognised content the
// generic viewer offers "*.*" as the extension.
TEST_F(BlobPanel, RegisteredPdfTypeIsRecognised) {
    TQVDbBlobGenericViewer::AddFileType(".pdf", "PDF files|*.pdf");
    SetContent(PdfBytes);
    TQVDbBlobGenericViewer* generic = Generic();
    EXPECT_EQ(Blob->CurrentViewer(), generic);
    EXPECT_EQ(generic->CurrentFileType(), ".pdf");
    // A recognised type is replaced only after Delete.
    EXPECT_FALSE(generic->LoadButton()->isEnabled());
    EXPECT_TRUE(generic->ViewButton()->isEnabled());
    QString ext, filter;
    generic->GetFileExtAndFilter(ext, filter);
    EXPECT_EQ(ext, ".pdf");
    EXPECT_EQ(filter, "PDF files|*.pdf");

    SetContent(UnknownBytes);
    EXPECT_EQ(generic->CurrentFileType(), "");
    ext.clear();
    filter.clear();
    generic->GetFileExtAndFilter(ext, filter);
    EXPECT_EQ(ext, "*.*");
    TQVDbBlobGenericViewer::RemoveFileType(".pdf");
}

// ChooseFile scripts the answer of the next file dialog. The load puts the file's bytes in the
// field and switches to the picture viewer. It reports boBeforeLoad with no name yet, then
// boAfterLoad with the chosen path.
TEST_F(BlobPanel, LoadFromFileFillsTheFieldAndTellsTheOperations) {
    const QString file = Dir.filePath("picture.png");
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(PngBytes());
    }
    std::vector<std::pair<TBlobFileOperation, QString>> operations;
    Blob->OnBlobFileOperation = [&](QObject*, TBlobFileOperation op, QString& name) {
        operations.emplace_back(op, name);
    };
    Dialogs->ChooseFile(file);
    Blob->LoadBlobFromFile();

    EXPECT_EQ(Table.FieldByName("Data")->AsBytes(), PngBytes());
    EXPECT_EQ(CurrentClass(), "TQVDbBlobImageViewer");
    ASSERT_EQ(Dialogs->FileDialogs().size(), 1u);
    EXPECT_EQ(Dialogs->FileDialogs()[0].InitialDir, Dir.path());
    EXPECT_EQ(Dialogs->FileDialogs()[0].Filter, Blob->OpenDialogFilters());
    EXPECT_TRUE(Blob->OpenDialogFilters().startsWith(GetGraphicFilesFilter(true)));
    ASSERT_EQ(operations.size(), 2u);
    EXPECT_EQ(operations[0], std::make_pair(boBeforeLoad, QString()));
    EXPECT_EQ(operations[1], std::make_pair(boAfterLoad, file));
}

// The chosen name has no extension. The picture viewer's default extension "png" is added, so the
// file lands at saved.png.
TEST_F(BlobPanel, SaveProposesThePictureFormat) {
    SetContent(PngBytes());
    Dialogs->ChooseFile(Dir.filePath("saved"));
    Blob->SaveBlobToFile();
    ASSERT_EQ(Dialogs->FileDialogs().size(), 1u);
    EXPECT_EQ(Dialogs->FileDialogs()[0].DefaultExt, "png");
    EXPECT_EQ(Dialogs->FileDialogs()[0].Filter, GetGraphicFileFilter(pfPNG));
    EXPECT_EQ(ReadBytes(Dir.filePath("saved.png")), PngBytes());
}

// Changing the content needs edit state: Delete, Insert and the commands on a
// data set that cannot be edited raise and change nothing.
TEST_F(BlobPanel, NoEditingRaisesAndChangesNothing) {
    SetContent(UnknownBytes);
    Source.SetAutoEdit(false);
    const QString noEditing = "Cannot edit field if you aren't in edit state";
    {
        TCaughtErrors errors;
        PressKey(Blob, Qt::Key_Delete);
        PressKey(Blob, Qt::Key_Insert);
        EXPECT_EQ(errors.Messages, QStringList({noEditing, noEditing}));
    }
    EXPECT_THROW(Blob->ClearBlobContent(), EDatabaseError);
    EXPECT_THROW(Blob->LoadBlobFromFile(), EDatabaseError);
    EXPECT_TRUE(Dialogs->FileDialogs().empty());
    EXPECT_EQ(Table.FieldByName("Data")->AsBytes(), UnknownBytes);

    Source.SetAutoEdit(true);
    Blob->SetReadOnly(true);
    try {
        Blob->LoadBlobFromFile();
        ADD_FAILURE() << "a read-only panel loaded a file";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), "Cannot edit a read-only field");
    }
}

// The Delete key clears the field without reporting file operations. After Cancel restores the
// record, ClearBlobContent clears it again and reports boBeforeDelete and boAfterDelete.
TEST_F(BlobPanel, DeleteKeyClearsTheField) {
    SetContent(UnknownBytes);
    std::vector<TBlobFileOperation> operations;
    Blob->OnBlobFileOperation = [&](QObject*, TBlobFileOperation op, QString&) {
        operations.push_back(op);
    };
    PressKey(Blob, Qt::Key_Delete);
    EXPECT_TRUE(Table.FieldByName("Data")->IsNull());
    EXPECT_TRUE(operations.empty()); // the key fires no file operation
    Table.Cancel();
    Blob->ClearBlobContent();
    EXPECT_TRUE(Table.FieldByName("Data")->IsNull());
    EXPECT_EQ(operations, std::vector<TBlobFileOperation>({boBeforeDelete, boAfterDelete}));
}

// Content without a known type has no extension, so showing it raises and the opener is never
// called. A handler that sets a name on boBeforeShow gives the temporary file that name's
// extension.
TEST_F(BlobPanel, ShowWithoutExtensionIsUnsupportedUnlessANameIsGiven) {
    SetContent(UnknownBytes);
    try {
        Blob->ShowBlobContent();
        ADD_FAILURE() << "no extension, yet shown";
    } catch (const EComponentError& e) {
        EXPECT_EQ(e.Message(), "Unsupported file format");
    }
    EXPECT_TRUE(Opened.isEmpty());

    std::vector<TBlobFileOperation> operations;
    Blob->OnBlobFileOperation = [&](QObject*, TBlobFileOperation op, QString& name) {
        operations.push_back(op);
        if (op == boBeforeShow)
            name = "report.dat";
    };
    Blob->ShowBlobContent();
    ASSERT_EQ(Opened.size(), 1);
    EXPECT_TRUE(Opened[0].endsWith(".dat"));
    EXPECT_EQ(ReadBytes(Opened[0]), UnknownBytes);
    EXPECT_EQ(operations, std::vector<TBlobFileOperation>({boBeforeShow, boAfterShow}));
}

// Shown content goes to new files of a private folder, readable by the user
// only, never over another file, and the folder goes at the end.
TEST_F(BlobPanel, ShownContentGoesToPrivateExclusiveFiles) {
    // A fixed clock makes the file names begin with its time in digits. The two shows in the same
    // instant must still produce two distinct files.
    SetClock([] { return EncodeDateTime(2024, 3, 5, 10, 20, 30, 0); });
    SetContent(PngBytes());
    Blob->ShowBlobContent();
    Blob->ShowBlobContent();
    SetClock({});
    ASSERT_EQ(Opened.size(), 2);
    EXPECT_NE(Opened[0], Opened[1]);
    const QString folder = BlobShowFolder();
    for (const QString& file : Opened) {
        const QFileInfo info(file);
        EXPECT_EQ(info.absolutePath(), QFileInfo(folder).absoluteFilePath());
        EXPECT_TRUE(info.fileName().startsWith("20240305102030"));
        EXPECT_EQ(info.suffix(), "png");
        const QFile::Permissions owner = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
        // Of the owner bits, only read and write are set, and no group or other bits are set.
        EXPECT_EQ(info.permissions() & (owner | Others()), QFile::ReadOwner | QFile::WriteOwner);
        EXPECT_EQ(ReadBytes(file), PngBytes());
    }
    EXPECT_EQ(QFileInfo(folder).permissions() & Others(), QFile::Permissions());
    // The folder itself is not a directory named by the clock directly under the temp path.
    EXPECT_FALSE(folder.startsWith(QDir::tempPath() + "/2024"));

    RemoveBlobShowFolder();
    EXPECT_FALSE(QFileInfo::exists(folder));
}

// When the opener answers false, showing raises "Cannot open file". A name from the handler ending
// in ".sh" is refused before the opener is called.
TEST_F(BlobPanel, AFailedOpenIsReported) {
    SetContent(PngBytes());
    OpenerAnswer = false;
    try {
        Blob->ShowBlobContent();
        ADD_FAILURE() << "a failed open passed in silence";
    } catch (const EComponentError& e) {
        EXPECT_TRUE(e.Message().startsWith("Cannot open file \"")) << e.Message().toStdString();
    }

    // A runnable name is never handed to the opener.
    OpenerAnswer = true;
    Opened.clear();
    SetContent(UnknownBytes);
    Blob->OnBlobFileOperation = [](QObject*, TBlobFileOperation op, QString& name) {
        if (op == boBeforeShow)
            name = "run.sh";
    };
    EXPECT_THROW(Blob->ShowBlobContent(), EComponentError);
    EXPECT_TRUE(Opened.isEmpty());
}

// The PDF routine hands the file path to the shell opener, which records it. The reset call
// afterwards clears the viewer registration made here.
TEST_F(BlobPanel, ShowPdfRoutineOpensThroughTheShell) {
    const QString file = Dir.filePath("doc.pdf");
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(PdfBytes);
    }
    RegisterPdfViewer({}, true);
    InitializeQVDbBlob();
    ShowPdfFile(file);
    EXPECT_EQ(Opened, QStringList({file}));
    ResetCourtnoteForTests();
}

// The viewer's inner control belongs to the panel: a double-click loads a
// file, and the pop-up menu offers the four commands.
TEST_F(BlobPanel, InnerControlDoubleClickLoadsAndMenuOffersTheCommands) {
    // CancelFile scripts the dialog opened by the double-click to be cancelled. The file dialog is
    // shown once, yet the content is unchanged.
    SetContent(PngBytes());
    QWidget* image = Picture()->Viewer();
    Dialogs->CancelFile();
    QMouseEvent click(QEvent::MouseButtonDblClick, QPointF(5, 5), image->mapToGlobal(QPointF(5, 5)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(image, &click);
    EXPECT_EQ(Dialogs->FileDialogs().size(), 1u);
    EXPECT_EQ(Table.FieldByName("Data")->AsBytes(), PngBytes());

    QStringList captions;
    for (int i = 0; i < Blob->PopUpMenu()->Count(); ++i)
        captions << Blob->PopUpMenu()->Items(i)->Caption();
    EXPECT_EQ(captions, QStringList({"Load from file...", "Save to file...", "Show content",
                                     "Delete content"}));
    // The fourth menu item deletes the content. The field becomes null, and the panel falls back
    // to the generic viewer.
    Blob->PopUpMenu()->Items(3)->trigger();
    EXPECT_TRUE(Table.FieldByName("Data")->IsNull());
    EXPECT_EQ(CurrentClass(), "TQVDbBlobGenericViewer");
}
