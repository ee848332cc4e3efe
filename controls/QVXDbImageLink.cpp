/*
 * Shows, in a bevelled panel, the picture whose file name a string field holds, and lets the user
 * pick a new picture file for that field. TQVXImageDataLink passes each data-set, record, layout
 * and scroll notice on to the panel. The panel resolves the field's text to a file with
 * ImageFileName, loads it through ReadPictureFile, and otherwise shows a caption. Double-click and
 * Insert start LoadImageFromFile, which runs SelectImageFile in copy mode and then writes the
 * chosen name back with SetFieldFileName. The free routines also serve callers outside the panel.
 */
#include "controls/QVXDbImageLink.h"

#include "foundation/QVCommonMessages.h"
#include "foundation/QVGraphicUtils.h"
#include "foundation/QVLibMessages.h"
#include "foundation/QVStrUtils.h"
#include "foundation/QVUMd5.h"
#include "foundation/QVWin32.h"
#include "foundation/QVXMessage.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Themes.h"
#include "platform/rtl/Guards.h"

#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMouseEvent>

namespace {

// Stored names may come from the designed program with "\" separators.
QString PortableName(const QString& fileName) {
    QString result = fileName;
    result.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return result;
}

// The folder part with its final "/" (empty for a bare name).
QString FolderOf(const QString& fileName) {
    const qsizetype slash = fileName.lastIndexOf(QLatin1Char('/'));
    // "pics/a/cat.png" gives "pics/a/"; a name with no "/" gives the empty string, which callers
    // take as "no starting folder".
    return slash < 0 ? QString() : fileName.left(slash + 1);
}

QString NameOf(const QString& fileName) {
    // With no "/", lastIndexOf gives -1, so the whole text is kept; a name ending in "/" gives an
    // empty name.
    return fileName.mid(fileName.lastIndexOf(QLatin1Char('/')) + 1);
}

QString CanonicalFolder(const QString& folder) {
    const QFileInfo info(folder);
    // The canonical path is empty for a path that does not exist, so the cleaned absolute path is
    // compared instead.
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

// Raises for a file that cannot be read or holds no picture we can decode.
QPixmap ReadPictureFile(const QString& fileName) {
    TFileStream stream(fileName, fmOpenRead);
    TPicture picture;
    LoadPictureFromStream(&stream, &picture, true);
    // A stream that loads without error but yields no graphic is still turned into an exception,
    // so callers catch only one kind of failure.
    if (picture.Empty())
        throw EInvalidGraphic(QStringLiteral("No picture in \"%1\"").arg(fileName));
    return QPixmap::fromImage(picture.Graphic()->Image());
}

bool SameContent(const QString& fileName1, const QString& fileName2) {
    // Compares by MD5 digest, so both files are read in full on each call.
    return GetFileMD5(fileName1) == GetFileMD5(fileName2);
}

} // namespace

QString CopyTargetIn(const QString& folder, const QString& source) {
    // A "/" is added only when missing, so "img" and "img/" give the same candidates.
    const QString dir = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    const QString name = NameOf(PortableName(source));
    const QFileInfo info(name);
    const QString base = info.completeBaseName();
    // For "cat.tar.png", completeBaseName is "cat.tar" and the suffix is ".png"; a name without an
    // extension gets no trailing dot.
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    // A different file of the same name is never overwritten: the copy takes
    // the first free name, and a file with the same content is reused.
    for (int n = 1;; ++n) {
        // For "cat.png", with a different "cat.png" already in the folder, the loop tries
        // "cat.png" and then "cat (2).png", and so on until a name is free or holds equal content.
        const QString candidate =
            dir + (n == 1 ? name : QStringLiteral("%1 (%2)%3").arg(base).arg(n).arg(suffix));
        if (!QFileInfo::exists(candidate) || SameContent(PortableName(source), candidate))
            return candidate;
    }
}

void LoadImageFile(const QString& fileName, TImage* picture, const QString& fallbackFileName) {
    if (!picture)
        return;
    const QString name = PortableName(fileName);
    // A folder name such as an images path ending in "/" has no file part, so it goes straight to
    // the fallback instead of trying to open a folder.
    if (!NameOf(name).isEmpty()) {
        try {
            picture->SetPicture(ReadPictureFile(name));
            return;
        } catch (const Exception&) {
            // the fallback stands in for a missing or broken picture
        }
    }
    // Reached after a failed or skipped first load; any Exception from the fallback, including one
    // for an empty fallback name, leaves the picture empty.
    try {
        picture->SetPicture(ReadPictureFile(PortableName(fallbackFileName)));
    } catch (const Exception&) {
        // nothing to show: an empty picture rather than the previous one
        picture->SetPicture(QPixmap());
    }
}

bool SameFolder(const QString& folder1, const QString& folder2) {
    return CanonicalFolder(PortableName(folder1)) == CanonicalFolder(PortableName(folder2));
}

bool SelectImageFile(QString& fileName, TImage* picture, const QString& fallbackFileName,
                     int helpContext, TImageFolderMode folderMode) {
    const QString start = PortableName(fileName);
    // When fileName has no folder part, startFolder is empty and the folder check below is
    // skipped, whatever the mode.
    const QString startFolder = FolderOf(start);

    TFileDialogRequest request;
    request.Kind = TFileDialogKind::Open;
    request.Filter = GetGraphicFilesFilter(true);
    request.InitialDir = startFolder;
    request.FileName = NameOf(start);
    const std::optional<QString> chosen = Dialogs().FileDialog(request);
    if (!chosen)
        return false;

    const QString chosenName = PortableName(*chosen);
    QString result = chosenName;
    // ifmSameFolder raises before anything is copied; ifmCopyToFolder redirects the result into
    // the starting folder.
    if (folderMode != ifmAnyFolder && !startFolder.isEmpty() &&
        !SameFolder(FolderOf(chosenName), startFolder)) {
        if (folderMode == ifmSameFolder)
            throw EInOutError(ERR_NO_CHANGE_DIR(), helpContext);
        result = CopyTargetIn(startFolder, chosenName);
        // CopyTargetIn may return an existing file with the same content; that file is reused and
        // no copy is made.
        if (!QFileInfo::exists(result))
            CopyFileIfChanged(chosenName, result, true);
    }
    // fileName is written only after any copy has been made, so a raised error leaves the caller's
    // name unchanged.
    fileName = result;
    LoadImageFile(fileName, picture, fallbackFileName);
    return true;
}

// ---------------------------------------------------------------------------
// TQVXImageDataLink

void TQVXImageDataLink::ActiveChanged() {
    // The base class updates its own state first, so the owner sees the new Active value.
    TFieldDataLink::ActiveChanged();
    FOwner->ActiveChanged();
}

void TQVXImageDataLink::DataSetChanged() {
    FOwner->LoadPicture();
    FOwner->DataSetChanged();
}

void TQVXImageDataLink::RecordChanged(TField* field) {
    TFieldDataLink::RecordChanged(field);
    // A null field means the whole record changed; a change to another field of the record does
    // not reload the picture.
    if (!field || field == Field()) {
        FOwner->LoadPicture();
        FOwner->RecordChanged();
    }
}

void TQVXImageDataLink::LayoutChanged() {
    TFieldDataLink::LayoutChanged();
    FOwner->LoadPicture();
    FOwner->LayoutChanged();
}

void TQVXImageDataLink::EditingChanged() {
    TFieldDataLink::EditingChanged();
    FOwner->EditingChanged();
}

void TQVXImageDataLink::DataSetScrolled(int distance) {
    (void)distance;
    // Moving to another record always reloads; the distance is not needed.
    FOwner->LoadPicture();
}

// ---------------------------------------------------------------------------
// TQVXDbImageLink

TQVXDbImageLink::TQVXDbImageLink(QWidget* parent)
    : TQVXBoundControl<TPanel, 0>(parent), FDataLink(std::make_unique<TQVXImageDataLink>(this)) {
    // The link is created in the initialiser list, before FImage exists, so any early callback
    // must cope with a null FImage.
    FDataLink->SetControl(this);
    FDataLink->SetVisualControl(true);
    FImage = CreateImage();
    // The filter lets clicks on the inner picture reach eventFilter below, because the picture
    // covers the panel's client area.
    FImage->installEventFilter(this);
    SetBevelOuter(bvLowered);
    SetParentBackground(false);
    SetTabStop(true);
    setFocusPolicy(Qt::StrongFocus);
    SetCursor(Qt::PointingHandCursor);
    AlignControls(this);
    InitBoundControl();
    // No field is linked yet, so this sets the caption that EmptyCaptionStyle chooses.
    RefreshEmptyCaption();
}

TQVXDbImageLink::~TQVXDbImageLink() {
    // The link may still be told of its data source's end: it must reach no
    // part of a control being destroyed.
    FDataLink->SetDataSource(nullptr);
}

TImage* TQVXDbImageLink::CreateImage() {
    auto* image = new TImage(this);
    image->setObjectName(QStringLiteral("Image"));
    image->SetAlign(alClient);
    image->SetCenter(true);
    image->SetProportional(true);
    image->SetStretch(true);
    return image;
}

void TQVXDbImageLink::SetDataSource(TDataSource* value) {
    // Re-assigning the same source is skipped, so the link does not go through a needless detach
    // and re-attach.
    if (value != FDataLink->DataSource())
        FDataLink->SetDataSource(value);
}

void TQVXDbImageLink::SetDataField(const QString& value) {
    FDataLink->SetFieldName(value);
    LoadPicture();
}

QString TQVXDbImageLink::ImagesPath() const {
    // An empty stored path falls back to the library's default folder each time it is read, so a
    // changed default is picked up.
    return FImagesPath.isEmpty() ? NormalizeDirPath(GetDefaultImagesDir()) : FImagesPath;
}

void TQVXDbImageLink::SetImagesPath(const QString& value) {
    const QString normalized = NormalizeDirPath(value);
    // Comparison is on the normalised form, so equal paths in different spellings do not reload
    // the picture.
    if (normalized != FImagesPath) {
        FImagesPath = normalized;
        LoadPicture();
    }
}

void TQVXDbImageLink::SetEmptyCaptionStyle(TDbImageLinkEmptyCaptionStyle value) {
    if (value == FEmptyCaptionStyle)
        return;
    FEmptyCaptionStyle = value;
    RefreshEmptyCaption();
}

void TQVXDbImageLink::SetBorderWidth(int value) {
    // Negative widths are clamped to 0; realignment reapplies the inset from AlignClientRect to
    // the picture.
    FBorderWidth = std::max(0, value);
    AlignControls(this);
    RefreshEmptyCaption();
}

void TQVXDbImageLink::SetCursor(Qt::CursorShape value) {
    setCursor(value);
    FImage->setCursor(value);
}

QRect TQVXDbImageLink::AlignClientRect() const {
    // Insets every side by FBorderWidth: a 100x80 panel with width 4 gives the picture a 92x72
    // area, less the panel's own bevel.
    return TPanel::AlignClientRect().adjusted(FBorderWidth, FBorderWidth, -FBorderWidth,
                                              -FBorderWidth);
}

QString TQVXDbImageLink::ImageFileName() const {
    TField* field = Field();
    if (!field || field->IsNull())
        return {};
    const QString text = PortableName(field->Text());
    if (text.isEmpty())
        return {};
    // isFile resolves relative names against the working directory, so a full path stored in the
    // field is used as it stands.
    if (QFileInfo(text).isFile())
        return text;
    const QString path = ImagesPath();
    // The text is appended with no separator added, so the path must already end in "/".
    return path.isEmpty() ? text : path + text;
}

QString TQVXDbImageLink::EmptyCaption() const {
    switch (FEmptyCaptionStyle) {
    case csDisplayLabel:
        return Field() ? Field()->DisplayLabel() : QString();
    case csSize:
        // For a 100x80 panel with border 4 this gives "92x72".
        return QStringLiteral("%1x%2")
            .arg(width() - 2 * FBorderWidth)
            .arg(height() - 2 * FBorderWidth);
    case csNone:
        break;
    }
    return {};
}

void TQVXDbImageLink::LoadPicture() {
    const QString fileName = ImageFileName();
    if (fileName.isEmpty()) {
        FImage->SetPicture(QPixmap());
        SetCaption(EmptyCaption());
    } else {
        bool loaded = false;
        // Reading is tried only for an existing regular file; a folder or a missing file goes
        // straight to the not-found caption.
        if (QFileInfo(fileName).isFile()) {
            try {
                FImage->SetPicture(ReadPictureFile(fileName));
                loaded = true;
            } catch (const Exception&) {
                // shown as not found below
            }
        }
        if (loaded) {
            SetCaption(QString());
        } else {
            FImage->SetPicture(QPixmap());
            SetCaption(NotFoundCaption(fileName));
        }
    }
    // Runs on every path, so the hint always follows the field's current name.
    UpdateHint();
}

void TQVXDbImageLink::UpdateHint() {
    // With a file name, the hint is the empty caption, a line break and the full name; with none,
    // it is the field's display label.
    const QString fileName = ImageFileName();
    QString hint;
    if (!fileName.isEmpty())
        hint = EmptyCaption() + QLatin1Char('\n') + fileName;
    else if (Field())
        hint = Field()->DisplayLabel();
    SetHint(hint);
    FImage->SetHint(hint);
}

QString TQVXDbImageLink::NotFoundCaption(const QString& fileName) const {
    // A long name loses its middle rather than its ends to the panel's edges;
    // the hint names the whole file.
    return fontMetrics().elidedText(Format(IMAGE_NOT_FOUND(), {NameOf(fileName)}), Qt::ElideMiddle,
                                    AlignClientRect().width());
}

void TQVXDbImageLink::RefreshEmptyCaption() {
    // FImage is checked because the base class may call SetBounds or ParentChanged before
    // CreateImage has run; a loaded picture needs no caption.
    if (!FImage || !FImage->Picture().isNull())
        return;
    const QString fileName = ImageFileName();
    SetCaption(fileName.isEmpty() ? EmptyCaption() : NotFoundCaption(fileName));
}

void TQVXDbImageLink::ActiveChanged() {
    // An inactive link clears the picture rather than loading, because the field has no value to
    // read.
    if (FDataLink->Active())
        LoadPicture();
    else {
        FImage->SetPicture(QPixmap());
        RefreshEmptyCaption();
        UpdateHint();
    }
}

void TQVXDbImageLink::LoadImageFromFile() {
    // Edit raises through RaiseDatabaseError when the data set refuses edit mode, before any
    // dialog opens.
    if (!FDataLink->Edit())
        RaiseDatabaseError(ERR_NO_EDITING_DATASET());
    QString fileName = ImageFileName();
    // With an empty field, the dialog opens in the images folder with no name, and LoadImageFile
    // then skips to its empty fallback.
    if (fileName.isEmpty())
        fileName = ImagesPath();
    // The shown picture is kept because SelectImageFile loads the new one before SetFieldFileName
    // can still refuse it.
    const QPixmap kept = FImage->Picture();
    // A refused link puts the picture the field still names back.
    TScopeExit restore([this, kept] { FImage->SetPicture(kept); });
    // Copy mode puts a file from another folder into the folder of the current name, which is the
    // images folder whenever the field's text resolved there.
    if (SelectImageFile(fileName, FImage, QString(), 0, ifmCopyToFolder)) {
        SetFieldFileName(fileName);
        UpdateHint();
    }
    // Reached only without an exception; a cancelled dialog changed nothing, so there is nothing
    // to restore.
    restore.Dismiss();
}

void TQVXDbImageLink::SetFieldFileName(const QString& fileName) {
    // With an images path set, only a file inside that folder is accepted, and the field stores
    // its bare name; with no path, it stores the full name.
    const QString path = ImagesPath();
    const QString name = PortableName(fileName);
    if (!path.isEmpty() && !name.isEmpty() && !SameFolder(FolderOf(name), path))
        throw EInOutError(ERR_NO_CHANGE_DIR(), 2000);
    // The folder is checked before Edit, so a refused file leaves the data set out of edit mode.
    if (!FDataLink->Edit())
        RaiseDatabaseError(ERR_NO_EDITING_DATASET());
    if (TField* field = Field())
        field->SetAsStringValue(path.isEmpty() ? name : NameOf(name));
    // Modify marks the record changed, so the data set posts the new name.
    FDataLink->Modify();
}

void TQVXDbImageLink::changeEvent(QEvent* event) {
    TQVXBoundControl<TPanel, 0>::changeEvent(event);
    // The caption is fitted in the panel's font.
    if (event->type() == QEvent::FontChange)
        RefreshEmptyCaption();
}

// Also before the panel is shown, when Qt sends no resize event.
void TQVXDbImageLink::SetBounds(int left, int top, int width, int height) {
    TQVXBoundControl<TPanel, 0>::SetBounds(left, top, width, height);
    // Keeps a csSize caption or a fitted not-found caption in step with the new size.
    RefreshEmptyCaption();
}

void TQVXDbImageLink::BoundsChanged() {
    TQVXBoundControl<TPanel, 0>::BoundsChanged();
    RefreshEmptyCaption();
}

void TQVXDbImageLink::ParentChanged() {
    TQVXBoundControl<TPanel, 0>::ParentChanged();
    RefreshEmptyCaption();
}

void TQVXDbImageLink::DoEnter() {
    TQVXBoundControl<TPanel, 0>::DoEnter();
    // The focus shows as the window colour; the own palette comes back on exit.
    FHasPalette = testAttribute(Qt::WA_SetPalette);
    FPalette = palette();
    QPalette focused = palette();
    focused.setColor(QPalette::Window, TColorToQColor(StyledColor(clWindow)));
    setPalette(focused);
}

void TQVXDbImageLink::DoExit() {
    TQVXBoundControl<TPanel, 0>::DoExit();
    // Without an explicit palette before focus, an empty QPalette is set, which the control treats
    // as its default.
    setPalette(FHasPalette ? FPalette : QPalette());
}

void TQVXDbImageLink::keyPressEvent(QKeyEvent* event) {
    if (event->modifiers() == Qt::NoModifier) {
        // Only an unmodified Delete clears the field; a read-only or refused data set beeps
        // instead.
        if (event->key() == Qt::Key_Delete) {
            // Unlinks the picture; the file stays where it is.
            if (FDataLink->Edit()) {
                if (TField* field = Field())
                    field->Clear();
                FDataLink->Modify();
            } else {
                Beep();
            }
            event->accept();
            return;
        }
        // Edit is checked first, so a refused data set makes Insert do nothing rather than raise
        // from LoadImageFromFile.
        if (event->key() == Qt::Key_Insert) {
            if (FDataLink->Edit())
                LoadImageFromFile();
            event->accept();
            return;
        }
    }
    TQVXBoundControl<TPanel, 0>::keyPressEvent(event);
}

void TQVXDbImageLink::mouseDoubleClickEvent(QMouseEvent* event) {
    event->accept();
    // Unlike Insert, a double-click on a data set that cannot be edited raises through
    // LoadImageFromFile.
    LoadImageFromFile();
}

bool TQVXDbImageLink::eventFilter(QObject* watched, QEvent* event) {
    if (watched == FImage) {
        if (event->type() == QEvent::MouseButtonPress) {
            // A press on the inner picture gives the panel the focus, which is then shown by
            // DoEnter's window colour.
            setFocus(Qt::MouseFocusReason);
        } else if (event->type() == QEvent::MouseButtonDblClick) {
            LoadImageFromFile();
            // The double-click is consumed here, so the inner picture does not handle it as well.
            return true;
        }
    }
    return TQVXBoundControl<TPanel, 0>::eventFilter(watched, event);
}
