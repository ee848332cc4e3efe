// Pictures named by file: loading with a fallback, choosing a picture in the
// three folder modes, the image link's captions, hints and linking, and the
// reference buttons.

#include "../dbctrls/DbTestSupport.h"

#include "controls/QVDbReferenceButtons.h"
#include "controls/QVXDbImageLink.h"
#include "foundation/QVCommonMessages.h"
#include "foundation/QVLibMessages.h"
#include "platform/gui/Themes.h"
#include "support/DialogsTesting.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QToolButton>

namespace {

// A folder with pictures told apart by their sizes.
class TPictureFolders {
public:
    // Builds a fresh temporary root holding an Images and an Elsewhere folder. A root that cannot
    // be created is recorded as a failure, but the test still runs on.
    TPictureFolders() {
        EXPECT_TRUE(FRoot.isValid());
        QDir(FRoot.path()).mkpath(QStringLiteral("Images"));
        QDir(FRoot.path()).mkpath(QStringLiteral("Elsewhere"));
    }
    // Both paths end with a slash, so callers append a bare file name. Tests also compare them
    // directly with a dialog's InitialDir, which carries that slash.
    QString Images() const { return FRoot.path() + QStringLiteral("/Images/"); }
    QString Elsewhere() const { return FRoot.path() + QStringLiteral("/Elsewhere/"); }

    // A PNG of width x height; returns its full name.
    static QString WritePicture(const QString& fileName, int width, int height,
                                Qt::GlobalColor color = Qt::red) {
        // Pictures are told apart by width and height. The colour only matters where two files of
        // the same size must still differ byte for byte.
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(color);
        EXPECT_TRUE(image.save(fileName, "PNG")) << fileName.toStdString();
        return fileName;
    }
    // An unreadable or missing file yields an empty array instead of failing.
    static QByteArray Bytes(const QString& fileName) {
        QFile file(fileName);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private:
    // QTemporaryDir removes its folder when destroyed, so every TPictureFolders, including the one
    // made per loop case, starts with empty folders.
    QTemporaryDir FRoot;
};

// A null picture reports 0x0, which is how the case where no picture loads is checked.
QSize PictureSize(const TImage& image) {
    return image.Picture().size();
}

// ---------------------------------------------------------------------------
// LoadImageFile

TEST(LoadImageFile, FallsBackWhenTheFileIsMissingEmptyOrNoPicture) {
    TestApp();
    TPictureFolders folders;
    const QString picture = TPictureFolders::WritePicture(folders.Images() + "photo.png", 3, 2);
    const QString fallback = TPictureFolders::WritePicture(folders.Images() + "nophoto.png", 5, 4);
    // The file exists but holds text, so loading must fail on the content rather than on the name.
    QFile broken(folders.Images() + "broken.png");
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not a picture at all");
    broken.close();
    // The same path with backslash separators; it is expected to load the same 3x2 picture.
    QString windowsName = picture;
    windowsName.replace('/', '\\');

    struct TCase {
        const char* Name;
        QString FileName;
        QString Fallback;
        QSize Expected;
    } cases[] = {
        {"the file itself", picture, fallback, QSize(3, 2)},
        {"stored with backslashes", windowsName, fallback, QSize(3, 2)},
        {"no name", QString(), fallback, QSize(5, 4)},
        {"a folder without a name", folders.Images(), fallback, QSize(5, 4)},
        {"missing file", folders.Images() + "gone.png", fallback, QSize(5, 4)},
        {"not a picture", broken.fileName(), fallback, QSize(5, 4)},
        {"fallback missing too", folders.Images() + "gone.png", folders.Images() + "none.png",
         QSize(0, 0)},
    };
    // Each case starts from a 9x9 picture, so an expected 5x4 or 0x0 proves the old picture was
    // replaced and not left over.
    for (const TCase& c : cases) {
        TImage image;
        image.SetPicture(QPixmap(9, 9)); // a previous record's picture must not stay
        // Missing, empty, folder-only and broken names must not throw; they fall back, and to
        // nothing when the fallback is missing too.
        EXPECT_NO_THROW(LoadImageFile(c.FileName, &image, c.Fallback)) << c.Name;
        EXPECT_EQ(PictureSize(image), c.Expected) << c.Name;
    }
}

// ---------------------------------------------------------------------------
// SelectImageFile

TEST(SelectImageFile, CancelChangesNothing) {
    TestApp();
    TPictureFolders folders;
    const QString start = TPictureFolders::WritePicture(folders.Images() + "photo.png", 3, 2);
    TScriptedDialogsScope dialogs;
    dialogs->CancelFile();
    TImage image;
    image.SetPicture(QPixmap(9, 9));
    QString name = start;
    // A cancelled dialog returns false and touches neither the name nor the picture, even in copy
    // mode.
    EXPECT_FALSE(SelectImageFile(name, &image, QString(), 0, ifmCopyToFolder));
    EXPECT_EQ(name, start);
    EXPECT_EQ(PictureSize(image), QSize(9, 9));
    // The dialog starts on the name's folder and name.
    ASSERT_EQ(dialogs->FileDialogs().size(), 1u);
    // The dialog's folder and file name are split from the incoming name, folder with its trailing
    // slash.
    EXPECT_EQ(dialogs->FileDialogs()[0].InitialDir, folders.Images());
    EXPECT_EQ(dialogs->FileDialogs()[0].FileName, "photo.png");
    EXPECT_EQ(dialogs->FileDialogs()[0].Kind, TFileDialogKind::Open);
}

// FromElsewhere picks the folder of the chosen file. Refused expects an EInOutError. Copied
// expects the file to land in the starting folder under its own name.
TEST(SelectImageFile, FolderModes) {
    TestApp();
    struct TCase {
        const char* Name;
        TImageFolderMode Mode;
        bool FromElsewhere;
        bool Refused;
        bool Copied;
    } cases[] = {
        {"any folder takes the full name", ifmAnyFolder, true, false, false},
        {"same folder required: refused", ifmSameFolder, true, true, false},
        {"same folder required: same folder", ifmSameFolder, false, false, false},
        {"copy: copied into the starting folder", ifmCopyToFolder, true, false, true},
        {"copy: same folder is not copied", ifmCopyToFolder, false, false, false},
    };
    for (const TCase& c : cases) {
        TPictureFolders folders;
        const QString chosenFolder = c.FromElsewhere ? folders.Elsewhere() : folders.Images();
        const QString chosen = TPictureFolders::WritePicture(chosenFolder + "new.png", 6, 6);
        // old.png is never written, so the starting folder comes from the name alone, whether or
        // not that file exists.
        const QString start = folders.Images() + "old.png";
        TScriptedDialogsScope dialogs;
        dialogs->ChooseFile(chosen);
        TImage image;
        QString name = start;
        if (c.Refused) {
            try {
                // The help context 77 passed here must come back on the exception.
                SelectImageFile(name, &image, QString(), 77, c.Mode);
                ADD_FAILURE() << c.Name << ": not refused";
            } catch (const EInOutError& e) {
                EXPECT_EQ(e.Message(), ERR_NO_CHANGE_DIR()) << c.Name;
                EXPECT_EQ(e.HelpContext(), 77) << c.Name;
            }
            EXPECT_EQ(name, start) << c.Name;
            // A refusal leaves no copy behind in the starting folder.
            EXPECT_FALSE(QFileInfo::exists(folders.Images() + "new.png")) << c.Name;
            continue;
        }
        ASSERT_TRUE(SelectImageFile(name, &image, QString(), 0, c.Mode)) << c.Name;
        EXPECT_EQ(PictureSize(image), QSize(6, 6)) << c.Name;
        if (c.Copied) {
            EXPECT_EQ(name, folders.Images() + "new.png") << c.Name;
            EXPECT_EQ(TPictureFolders::Bytes(name), TPictureFolders::Bytes(chosen)) << c.Name;
        } else {
            // Without a copy the name becomes the chosen file's full path, including in the
            // same-folder cases.
            EXPECT_EQ(name, chosen) << c.Name;
        }
    }
}

// Copying must reuse an identical file already in the target folder, and must pick a new name
// rather than overwrite a different one.
TEST(SelectImageFile, CopyReusesAnEqualFileAndNeverOverwritesADifferentOne) {
    TestApp();
    TPictureFolders folders;
    const QString chosen = TPictureFolders::WritePicture(folders.Elsewhere() + "logo.png", 4, 4);
    const QString start = folders.Images() + "old.png";

    // The same picture is already there: nothing is written.
    const QString same = folders.Images() + "logo.png";
    QFile::copy(chosen, same);
    QFile(same).setPermissions(QFileDevice::ReadOwner); // a write would fail
    {
        TScriptedDialogsScope dialogs;
        dialogs->ChooseFile(chosen);
        QString name = start;
        TImage image;
        // This passes only if the existing identical logo.png is taken as it is, since the
        // read-only file blocks any write.
        EXPECT_TRUE(SelectImageFile(name, &image, QString(), 0, ifmCopyToFolder));
        EXPECT_EQ(name, same);
    }
    // Write permission is restored so the next step can overwrite the file and the temporary
    // folder can be removed.
    QFile(same).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    // Another picture of the same name stays as it is: the copy takes the
    // first free name, and a second choice of the same file reuses that copy.
    TPictureFolders::WritePicture(same, 8, 8, Qt::blue);
    const QByteArray before = TPictureFolders::Bytes(same);
    // Traced: logo.png now holds an 8x8 blue picture and logo (2).png a 6x6 green one, both
    // different from the chosen 4x4. The copy therefore goes to logo (3).png.
    TPictureFolders::WritePicture(folders.Images() + "logo (2).png", 6, 6, Qt::green);
    // In round two, logo (3).png already equals the chosen file and is reused, so the expected
    // name is the same in both rounds.
    for (int round = 0; round < 2; ++round) {
        TScriptedDialogsScope dialogs;
        dialogs->ChooseFile(chosen);
        QString name = start;
        TImage image;
        EXPECT_TRUE(SelectImageFile(name, &image, QString(), 0, ifmCopyToFolder));
        EXPECT_EQ(name, folders.Images() + "logo (3).png");
        EXPECT_EQ(TPictureFolders::Bytes(name), TPictureFolders::Bytes(chosen));
    }
    EXPECT_EQ(TPictureFolders::Bytes(same), before);
    // The reuse in round two is what keeps a fourth name from being taken.
    EXPECT_FALSE(QFileInfo::exists(folders.Images() + "logo (4).png"));
}

TEST(SelectImageFile, FoldersAreComparedByTheirRealPath) {
    TestApp();
    TPictureFolders folders;
    // A ".." step is resolved before comparing.
    EXPECT_TRUE(SameFolder(folders.Images(), folders.Images() + "../Images"));
    // A missing trailing slash does not make folders differ.
    EXPECT_TRUE(SameFolder(folders.Images(), folders.Images().chopped(1)));
    // A link pointing at Images, reached through Elsewhere, must count as the same folder.
    ASSERT_TRUE(QFile::link(folders.Images(), folders.Elsewhere() + "link"));
    EXPECT_TRUE(SameFolder(folders.Images(), folders.Elsewhere() + "link/"));
    EXPECT_FALSE(SameFolder(folders.Images(), folders.Elsewhere()));
    // Letter case tells folders apart here.
    QDir(folders.Elsewhere()).mkdir("images");
    EXPECT_FALSE(SameFolder(folders.Elsewhere() + "images", folders.Elsewhere() + "IMAGES"));
}

// ---------------------------------------------------------------------------
// The image link

class TImageLinkTest : public ::testing::Test {
protected:
    // Three records cover a present file, a missing file and a null field. The display label feeds
    // the link's caption and hint.
    void SetUp() override {
        TestApp();
        Table.FieldDefs().Add("Photo", ftString, 100);
        Table.CreateDataSet();
        Table.AppendRecord({Variant("photo.png")});
        Table.AppendRecord({Variant("gone.png")});
        Table.AppendRecord({Variant()});
        Table.First();
        Table.FieldByName("Photo")->SetDisplayLabel("Player photo");
        Source.SetDataSet(&Table);
        TPictureFolders::WritePicture(Folders.Images() + "photo.png", 3, 2);
        Link = std::make_unique<TQVXDbImageLink>(&Window);
        // Bounds of 148x148 give the "140x140" size caption checked later: the caption's size is 8
        // less in each direction.
        Link->SetBounds(10, 10, 148, 148);
        Link->SetImagesPath(Folders.Images());
        Link->SetDataSource(&Source);
        Link->SetDataField("Photo");
    }

    TPictureFolders Folders;
    TClientDataSet Table;
    TDataSource Source;
    // Members are destroyed in reverse order, so Link is deleted before its parent Window. Qt
    // removes a deleted child from its parent, so nothing is freed twice.
    QWidget Window;
    std::unique_ptr<TQVXDbImageLink> Link;
};

TEST_F(TImageLinkTest, CaptionAndHintFollowTheRecord) {
    // A bare name is found in the images folder.
    EXPECT_EQ(PictureSize(*Link->Image()), QSize(3, 2));
    // A loaded picture shows no caption.
    EXPECT_EQ(Link->Caption(), "");
    // The hint is the field's display label, a line break, then the full path the bare name
    // resolved to.
    EXPECT_EQ(Link->Hint(), "Player photo\n" + Folders.Images() + "photo.png");
    EXPECT_EQ(Link->Image()->Hint(), Link->Hint());

    // A missing picture names its file.
    Table.Next();
    // A missing file leaves no picture, and the caption names the stored file between question
    // marks and quotes.
    EXPECT_TRUE(Link->Image()->Picture().isNull());
    EXPECT_EQ(Link->Caption(), "?\"gone.png\"?");

    // An empty field shows the empty caption.
    Table.Next();
    // With the default empty caption style, a null field shows the display label as caption, and
    // the hint is the label alone.
    EXPECT_EQ(Link->Caption(), "Player photo");
    EXPECT_EQ(Link->Hint(), "Player photo");

    // The data set closed: nothing shown.
    Table.First();
    // Closing the data set clears the picture shown from the first record.
    Table.Close();
    EXPECT_TRUE(Link->Image()->Picture().isNull());
}

// Last moves to the null record, where the empty caption style decides the caption.
TEST_F(TImageLinkTest, EmptyCaptionStyles) {
    Table.Last();
    struct TCase {
        TDbImageLinkEmptyCaptionStyle Style;
        const char* Caption;
    } cases[] = {{csSize, "140x140"}, {csNone, ""}, {csDisplayLabel, "Player photo"}};
    for (const TCase& c : cases) {
        Link->SetEmptyCaptionStyle(c.Style);
        EXPECT_EQ(Link->Caption(), c.Caption) << c.Style;
    }
    // The size follows the panel, but only while nothing is linked.
    Link->SetEmptyCaptionStyle(csSize);
    // Traced: bounds 108x58 minus 8 in each direction give "100x50".
    Link->SetBounds(10, 10, 108, 58);
    EXPECT_EQ(Link->Caption(), "100x50");
    // Prior moves to the gone.png record. From here resizing no longer changes the caption,
    // because a file name is linked.
    Table.Prior();
    EXPECT_EQ(Link->Caption(), "?\"gone.png\"?");
    Link->SetBounds(10, 10, 148, 148);
    EXPECT_EQ(Link->Caption(), "?\"gone.png\"?");
}

// The field holds photo.png from the images folder, and a picture chosen elsewhere is copied into
// that folder.
TEST_F(TImageLinkTest, APictureFromElsewhereIsCopiedAndStoredByName) {
    const QString chosen = TPictureFolders::WritePicture(Folders.Elsewhere() + "new.png", 7, 7);
    TScriptedDialogsScope dialogs;
    dialogs->ChooseFile(chosen);
    Link->LoadImageFromFile();
    EXPECT_EQ(Table.State(), dsEdit);
    // Because the copy sits in the images folder, the field stores only the bare name. The record
    // is left in edit state, not posted.
    EXPECT_EQ(Table.FieldByName("Photo")->AsString(), "new.png");
    EXPECT_TRUE(QFileInfo::exists(Folders.Images() + "new.png"));
    EXPECT_EQ(PictureSize(*Link->Image()), QSize(7, 7));
    // The dialog opens on the images folder and the field's current name.
    EXPECT_EQ(dialogs->FileDialogs()[0].InitialDir, Folders.Images());
    EXPECT_EQ(dialogs->FileDialogs()[0].FileName, "photo.png");
}

// Once the field holds a full path outside the images folder, that file's own folder becomes the
// target. Choosing a file there is then checked against it, as in the same-folder mode.
TEST_F(TImageLinkTest, LinkingOutsideTheImagesFolderIsRefused) {
    // The field names a picture outside the images folder; a picture chosen
    // beside it is not copied, and so cannot be linked.
    const QString outside = TPictureFolders::WritePicture(Folders.Elsewhere() + "out.png", 2, 2);
    const QString beside = TPictureFolders::WritePicture(Folders.Elsewhere() + "other.png", 6, 6);
    Table.Edit();
    Table.FieldByName("Photo")->SetAsStringValue(outside);
    // A full path in the field is loaded as it stands, without the images folder in front.
    ASSERT_EQ(PictureSize(*Link->Image()), QSize(2, 2));
    TScriptedDialogsScope dialogs;
    dialogs->ChooseFile(beside);
    try {
        Link->LoadImageFromFile();
        ADD_FAILURE() << "not refused";
    } catch (const EInOutError& e) {
        EXPECT_EQ(e.Message(), ERR_NO_CHANGE_DIR());
        EXPECT_EQ(e.HelpContext(), 2000);
    }
    // After the refusal the record is still in edit from the earlier Edit call, but the field and
    // picture keep the outside file.
    EXPECT_EQ(Table.FieldByName("Photo")->AsString(), outside);
    EXPECT_EQ(PictureSize(*Link->Image()), QSize(2, 2));
}

// With the link read-only, the edit check fails before any dialog is shown, and the data set never
// leaves browse state.
TEST_F(TImageLinkTest, NothingIsAskedWhenTheRecordCannotBeEdited) {
    Link->SetReadOnly(true);
    TScriptedDialogsScope dialogs;
    try {
        Link->LoadImageFromFile();
        ADD_FAILURE() << "no error";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), ERR_NO_EDITING_DATASET());
    }
    EXPECT_TRUE(dialogs->FileDialogs().empty());
    EXPECT_EQ(Table.State(), dsBrowse);
}

// Delete sets the field to null but leaves the file on disk. The caption then falls back to the
// display label.
TEST_F(TImageLinkTest, DeleteUnlinksAndKeepsTheFile) {
    PressKey(Link.get(), Qt::Key_Delete);
    EXPECT_TRUE(Table.FieldByName("Photo")->IsNull());
    EXPECT_TRUE(QFileInfo::exists(Folders.Images() + "photo.png"));
    EXPECT_EQ(Link->Caption(), "Player photo");
}

// Each CancelFile scripts one dialog answer, so one is queued before each trigger. The dialog
// count proves both the double-click and Insert opened it.
TEST_F(TImageLinkTest, DoubleClickAndInsertChooseAPicture) {
    TScriptedDialogsScope dialogs;
    dialogs->CancelFile();
    QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
    // The double-click is sent to the inner image widget, not to the link itself.
    QApplication::sendEvent(Link->Image(), &dbl);
    EXPECT_EQ(dialogs->FileDialogs().size(), 1u);
    dialogs->CancelFile();
    PressKey(Link.get(), Qt::Key_Insert);
    EXPECT_EQ(dialogs->FileDialogs().size(), 2u);
    // Cancelled: the field and the picture stay.
    EXPECT_EQ(Table.FieldByName("Photo")->AsString(), "photo.png");
    EXPECT_EQ(PictureSize(*Link->Image()), QSize(3, 2));
}

// Focus switches the panel's window colour to the themed clWindow colour, and losing focus puts
// back the colour it had before.
TEST_F(TImageLinkTest, FocusShowsTheWindowColour) {
    const QColor before = Link->palette().color(QPalette::Window);
    SendFocus(Link.get(), QEvent::FocusIn);
    EXPECT_EQ(Link->palette().color(QPalette::Window), TColorToQColor(StyledColor(clWindow)));
    SendFocus(Link.get(), QEvent::FocusOut);
    EXPECT_EQ(Link->palette().color(QPalette::Window), before);
}

// ---------------------------------------------------------------------------
// The reference buttons

class TReferenceButtonsTest : public ::testing::Test {
protected:
    // Record one holds T1 and record two is null, for cases that need a value and cases that need
    // none.
    void SetUp() override {
        TestApp();
        Table.FieldDefs().Add("TeamId", ftString, 20);
        Table.CreateDataSet();
        Table.AppendRecord({Variant("T1")});
        Table.AppendRecord({Variant()});
        Table.First();
        Source.SetDataSet(&Table);
        Buttons = std::make_unique<TQVDbReferenceButtons>(&Window);
        Buttons->SetDataSource(&Source);
        Buttons->SetDataField("TeamId");
    }

    TClientDataSet Table;
    TDataSource Source;
    QWidget Window;
    std::unique_ptr<TQVDbReferenceButtons> Buttons;
};

TEST_F(TReferenceButtonsTest, LayoutHintsAndMenu) {
    // By default the two buttons sit side by side as 21x21 squares, giving 42x21.
    EXPECT_EQ(Buttons->width(), 42);
    EXPECT_EQ(Buttons->height(), 21);
    EXPECT_EQ(Buttons->LookupButton()->geometry(), QRect(0, 0, 21, 21));
    EXPECT_EQ(Buttons->ClearButton()->geometry(), QRect(21, 0, 21, 21));
    // Traced: a width of 51 splits into 25 for lookup and the remaining 26 for clear, and both
    // take the full height of 30.
    Buttons->SetBounds(0, 0, 51, 30);
    EXPECT_EQ(Buttons->LookupButton()->geometry(), QRect(0, 0, 25, 30));
    EXPECT_EQ(Buttons->ClearButton()->geometry(), QRect(25, 0, 26, 30));
    EXPECT_EQ(Buttons->LookupButton()->toolTip(), LOOKUP_CAPTION());
    EXPECT_EQ(Buttons->ClearButton()->toolTip(), CLEAR_CAPTION());
    EXPECT_EQ(Buttons->PopUpMenu()->LookupItem()->Caption(), LOOKUP_CAPTION());
    EXPECT_EQ(Buttons->PopUpMenu()->ClearItem()->Caption(), CLEAR_CAPTION());
    // The clear button is left out of the Tab order.
    EXPECT_FALSE(Buttons->ClearButton()->focusPolicy() & Qt::TabFocus);
    EXPECT_EQ(Buttons->LookupButton()->cursor().shape(), Qt::PointingHandCursor);
}

// Required fields show the find glyph and optional ones the ellipsis. Clear needs an open,
// editable record with a value. Lookup needs an open, editable record, with or without a value.
TEST_F(TReferenceButtonsTest, GlyphAndEnablingFollowTheField) {
    struct TCase {
        const char* Name;
        bool Required;
        bool ReadOnly;
        bool NullValue;
        bool Open;
        const QString& Glyph;
        bool LookupEnabled;
        bool ClearEnabled;
    } cases[] = {
        {"optional with a value", false, false, false, true, RbEllipsisGlyph, true, true},
        {"required with a value", true, false, false, true, RbFindGlyph, true, true},
        {"required and null", true, false, true, true, RbFindGlyph, true, false},
        {"read-only", false, true, false, true, RbEllipsisGlyph, false, false},
        {"data set closed", false, false, false, false, RbEllipsisGlyph, false, false},
    };
    for (const TCase& c : cases) {
        // Reopened because the previous case may have closed the data set.
        if (!Table.Active())
            Table.Open();
        Table.FieldByName("TeamId")->SetRequired(c.Required);
        Buttons->SetReadOnly(c.ReadOnly);
        // Each case picks its record afresh, the T1 record or the null one after Next.
        Table.First();
        if (c.NullValue)
            Table.Next();
        if (!c.Open)
            Table.Close();
        // A disabled lookup keeps the glyph it had.
        if (c.LookupEnabled) {
            EXPECT_EQ(Buttons->LookupGlyph(), c.Glyph) << c.Name;
        }
        EXPECT_EQ(Buttons->LookupButton()->isEnabled(), c.LookupEnabled) << c.Name;
        EXPECT_EQ(Buttons->ClearButton()->isEnabled(), c.ClearEnabled) << c.Name;
        // The lookup button's GlyphResource property tracks LookupGlyph in every case.
        EXPECT_EQ(Buttons->LookupButton()->property("GlyphResource").toString(),
                  Buttons->LookupGlyph())
            << c.Name;
    }
    EXPECT_EQ(Buttons->ClearButton()->property("GlyphResource").toString(), RbClearGlyph);
}

TEST_F(TReferenceButtonsTest, LookupKeyWithoutAHandlerOnlyEdits) {
    // With no handler, the lookup key only puts the record into edit state and leaves the value
    // alone.
    PressKey(Buttons->LookupButton(), Qt::Key_F3);
    EXPECT_EQ(Table.State(), dsEdit);
    EXPECT_EQ(Table.FieldByName("TeamId")->AsString(), "T1");

    Table.Cancel();
    int lookups = 0;
    // The handler is reached both by clicking the button and by the popup menu item.
    Buttons->OnLookupButtonClick = [&](TQVDbReferenceButtons*) { ++lookups; };
    Buttons->LookupButton()->click();
    Buttons->PopUpMenu()->LookupItem()->Click();
    EXPECT_EQ(lookups, 2);
    // Another shortcut takes the place of F3.
    Buttons->SetLookupShortCut(ShortCutOf(0x71, Qt::ControlModifier)); // Ctrl+F2
    PressKey(Buttons->LookupButton(), Qt::Key_F3);
    EXPECT_EQ(lookups, 2);
    PressKey(Buttons->LookupButton(), Qt::Key_F2, {}, Qt::ControlModifier);
    EXPECT_EQ(lookups, 3);
}

TEST_F(TReferenceButtonsTest, ClearEmptiesTheFieldOrCallsTheHandler) {
    // With no handler, clearing puts the record into edit, sets the field to null and then
    // disables the clear button, since the value is gone.
    Buttons->ClearButton()->click();
    EXPECT_EQ(Table.State(), dsEdit);
    EXPECT_TRUE(Table.FieldByName("TeamId")->IsNull());
    EXPECT_FALSE(Buttons->ClearButton()->isEnabled());
    Table.Cancel();
    EXPECT_EQ(Table.FieldByName("TeamId")->AsString(), "T1");

    int clears = 0;
    Buttons->OnClearButtonClick = [&](TQVDbReferenceButtons*) { ++clears; };
    // Delete on the lookup button runs the clear handler, which replaces the default emptying, so
    // T1 stays.
    PressKey(Buttons->LookupButton(), Qt::Key_Delete);
    EXPECT_EQ(clears, 1);
    EXPECT_EQ(Table.FieldByName("TeamId")->AsString(), "T1");
}

TEST_F(TReferenceButtonsTest, NothingHappensWhenTheRecordCannotBeEdited) {
    // With AutoEdit off, the record cannot be put into edit from the controls.
    Source.SetAutoEdit(false);
    int calls = 0;
    Buttons->OnLookupButtonClick = [&](TQVDbReferenceButtons*) { ++calls; };
    // Lookup and Clear return quietly in this state, without calling the handler or changing the
    // field.
    Buttons->Lookup();
    Buttons->Clear();
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(Table.FieldByName("TeamId")->AsString(), "T1");
    try {
        // ClearFieldContent, unlike Clear, reports the same state as a database error.
        Buttons->ClearFieldContent();
        ADD_FAILURE() << "no error";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), ERR_NO_EDITING_DATASET());
    }
    EXPECT_EQ(Table.FieldByName("TeamId")->AsString(), "T1");
}

} // namespace
