#pragma once

// Pictures named by file: the two routines that choose and load a picture
// file, and the image link, a panel showing the picture whose file name a
// string field holds. The file names stored in records are bare names inside
// the images folder, so the link keeps its pictures in that folder and copies
// a picture chosen elsewhere into it.

#include "controls/QVXCtrls.h"

#include "platform/db/DB.h"
#include "platform/ui/ExtCtrls.h"

#include <QPointer>

class QKeyEvent;
class QMouseEvent;

// Loads the picture file into picture. When the file's name is empty, or the
// file cannot be loaded, the fallback is loaded instead; when that fails too
// the picture is left empty. Never raises. Names stored with "\" are accepted.
void LoadImageFile(const QString& fileName, TImage* picture, const QString& fallbackFileName);

// Where a chosen picture may come from, against the folder of the name it
// replaces (the starting folder).
enum TImageFolderMode {
    ifmAnyFolder = 0,    // any folder: the chosen file's full name is taken
    ifmSameFolder = 1,   // another folder is refused (EInOutError ERR_NO_CHANGE_DIR)
    ifmCopyToFolder = 2, // a file of another folder is copied into the starting folder
};

// Asks for a picture file (through the dialog service), starting on fileName's
// folder and name. Cancel changes nothing and gives false. On a choice
// fileName becomes the chosen file (or its copy), the picture is loaded
// (LoadImageFile with the fallback) and the result is true. Copying never
// replaces a different file: CopyTargetIn names the copy.
bool SelectImageFile(QString& fileName, TImage* picture, const QString& fallbackFileName,
                     int helpContext, TImageFolderMode folderMode);

// Where a copy of source goes in folder: its own name when that is free or
// holds the same content (then nothing needs copying), otherwise the first
// free "name (n).ext" from n = 2.
QString CopyTargetIn(const QString& folder, const QString& source);

// Whether two folder names are the same folder (symbolic links and "..",
// "." resolved; a folder that does not exist is compared by its clean
// absolute name).
bool SameFolder(const QString& folder1, const QString& folder2);

// ---------------------------------------------------------------------------
// The image link

enum TDbImageLinkEmptyCaptionStyle { csDisplayLabel, csSize, csNone };

class TQVXDbImageLink;

// The image link's field link: every change of the data set, the record or
// its own field shows the picture again.
class TQVXImageDataLink : public TFieldDataLink {
public:
    explicit TQVXImageDataLink(TQVXDbImageLink* owner) : FOwner(owner) {}

protected:
    void ActiveChanged() override;
    void DataSetChanged() override;
    void RecordChanged(TField* field) override;
    void LayoutChanged() override;
    void EditingChanged() override;
    void DataSetScrolled(int distance) override;

private:
    TQVXDbImageLink* FOwner;
};

class TQVXDbImageLink : public TQVXBoundControl<TPanel, 0> {
    Q_OBJECT
    QVX_BOUND_PROPERTIES
    Q_PROPERTY(TDataSource* DataSource READ DataSource WRITE SetDataSource)
    Q_PROPERTY(QString DataField READ DataField WRITE SetDataField)
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
    Q_PROPERTY(QString ImagesPath READ ImagesPath WRITE SetImagesPath)
    Q_PROPERTY(int EmptyCaptionStyle READ EmptyCaptionStyleValue WRITE SetEmptyCaptionStyleValue)
    Q_PROPERTY(int BorderWidth READ BorderWidth WRITE SetBorderWidth)

public:
    explicit TQVXDbImageLink(QWidget* parent = nullptr);
    ~TQVXDbImageLink() override;

    TField* Field() const { return FDataLink->Field(); }
    TDataSource* DataSource() const { return FDataLink->DataSource(); }
    void SetDataSource(TDataSource* value);
    QString DataField() const { return FDataLink->FieldName(); }
    void SetDataField(const QString& value);
    bool ReadOnly() const { return FDataLink->ReadOnly(); }
    void SetReadOnly(bool value) { FDataLink->SetReadOnly(value); }
    TQVXImageDataLink& DataLink() const { return *FDataLink; }

    // The folder of the pictures: the one set, else the library's default
    // images folder. Stored with "/" and a trailing "/".
    QString ImagesPath() const;
    void SetImagesPath(const QString& value);
    TDbImageLinkEmptyCaptionStyle EmptyCaptionStyle() const { return FEmptyCaptionStyle; }
    void SetEmptyCaptionStyle(TDbImageLinkEmptyCaptionStyle value);
    int EmptyCaptionStyleValue() const { return FEmptyCaptionStyle; }
    void SetEmptyCaptionStyleValue(int value) {
        SetEmptyCaptionStyle(static_cast<TDbImageLinkEmptyCaptionStyle>(value));
    }
    // Room between the bevel and the picture.
    int BorderWidth() const { return FBorderWidth; }
    void SetBorderWidth(int value);
    Qt::CursorShape Cursor() const { return cursor().shape(); }
    // Also the inner picture's cursor.
    void SetCursor(Qt::CursorShape value);

    TImage* Image() const { return FImage; }
    // The file the field names: empty for an empty field; the field's text
    // when that is an existing file, else the images path + the text.
    QString ImageFileName() const;
    // What the panel shows without a file name, by EmptyCaptionStyle.
    QString EmptyCaption() const;
    // What the panel shows for a file that is not there, fitted to its width.
    QString NotFoundCaption(const QString& fileName) const;

    // Lets the user choose a picture for the field (copied into the images
    // folder when it comes from elsewhere).
    void LoadImageFromFile();
    // Shows the field's picture again.
    void LoadPicture();

    QRect AlignClientRect() const override;
    void SetBounds(int left, int top, int width, int height) override;

protected:
    void changeEvent(QEvent* event) override;
    // Factory of the inner picture.
    virtual TImage* CreateImage();
    // Hooks of the field link (the picture is shown again before each).
    virtual void DataSetChanged() {}
    virtual void RecordChanged() {}
    virtual void LayoutChanged() {}
    virtual void ActiveChanged();
    virtual void EditingChanged() {}

    void BoundsChanged() override;
    void ParentChanged() override;
    void DoEnter() override;
    void DoExit() override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class TQVXImageDataLink;

    std::unique_ptr<TQVXImageDataLink> FDataLink;
    TImage* FImage = nullptr;
    QString FImagesPath;
    TDbImageLinkEmptyCaptionStyle FEmptyCaptionStyle = csDisplayLabel;
    int FBorderWidth = 4;
    bool FHasPalette = false;
    QPalette FPalette;

    // Points the field at a chosen file (which must lie in the images folder).
    void SetFieldFileName(const QString& fileName);
    void UpdateHint();
    // The empty caption follows size, parent and style while nothing is linked.
    void RefreshEmptyCaption();
};
