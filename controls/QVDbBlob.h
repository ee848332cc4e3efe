#pragma once

// The blob panel: a data-aware panel for a blob or memo field that shows the
// content in one of several viewers (a picture, a text, a generic viewer with
// Load, Save, View and Delete buttons, an HTML viewer when a program registers
// one), loads a file into the field, saves the field to a file, shows the
// content with the desktop's application and clears it.
//
// The viewers are found by class name in three registries (general, text,
// HTML); the latest registered class is tried first. The module's start
// (InitializeQVDbBlob) registers the text, generic and picture viewers and
// installs the show-PDF routine.

#include "controls/QVXCtrls.h"
#include "controls/QVXDBCtrls.h"
#include "controls/QVXExtCtrls.h"

#include "foundation/QVGraphicUtils.h"
#include "platform/comp/Components.h"
#include "platform/db/DB.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/IconFont.h"
#include "platform/ui/Menus.h"

#include <QByteArray>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class TQVDbBlob;
class TMemo;
class TBitBtn;

enum TBlobFileOperation {
    boBeforeLoad,
    boAfterLoad,
    boBeforeSave,
    boAfterSave,
    boBeforeShow,
    boAfterShow,
    boBeforeDelete,
    boAfterDelete
};

// The extension a saved or shown file gets for the field's content.
using TGetBlobFileExt = std::function<QString(TField* field)>;
// Watches a file operation, or supplies the file name (boBeforeShow).
using TBlobFileOperationEvent =
    std::function<void(QObject* sender, TBlobFileOperation operation, QString& fileName)>;

// ---------------------------------------------------------------------------
// Viewers

// A viewer: one inner control that fills the panel and shows the content.
// Concrete viewers end their constructor with InitViewer().
class TQVDbBlobCustomViewer : public TControlMixin<QWidget> {
    Q_OBJECT
    CN_CONTROL_PROPERTIES
public:
    // The owner is the panel (a viewer made with any other owner shows nothing).
    explicit TQVDbBlobCustomViewer(QWidget* owner);

    TQVDbBlob* Blob() const { return FBlob; }
    QWidget* Viewer() const { return FViewer; }

    // Shows the content; true when it could.
    virtual bool LoadFromStream(TStream& stream) = 0;
    // Empties the viewer; true when the viewer still has something to offer.
    virtual bool ClearViewer() = 0;
    // The viewer's part of the panel's open-dialog filter.
    virtual void GetDialogFilter(QString& filter) = 0;
    // The extension and save filter of the content shown; the base takes the
    // panel's OnGetBlobFileExt.
    virtual void GetFileExtAndFilter(QString& ext, QString& filter);
    virtual void LayoutViewer() {}
    // Shows the content outside the panel; true when it did.
    virtual bool ShowContent(TField* field, const QString& fileName);

    // The inner control fills the viewer, laid out again at once.
    void SetBounds(int left, int top, int width, int height) override;

    // Loads the panel's field; the viewer shows exactly when the answer is true.
    bool UpdateBlobViewer();
    void HideBlobViewer();

protected:
    virtual QWidget* CreateViewerControl() = 0;
    void InitViewer();

private:
    QPointer<TQVDbBlob> FBlob;
    QPointer<QWidget> FViewer;
    void SetViewerShown(bool shown);
};

// A recognised picture, centred and scaled to fit.
class TQVDbBlobImageViewer : public TQVDbBlobCustomViewer {
    Q_OBJECT
public:
    explicit TQVDbBlobImageViewer(QWidget* owner = nullptr);

    bool LoadFromStream(TStream& stream) override;
    bool ClearViewer() override;
    void GetDialogFilter(QString& filter) override;
    void GetFileExtAndFilter(QString& ext, QString& filter) override;
    bool ShowContent(TField* field, const QString& fileName) override;
    TPictureFormat Format() const { return FFormat; }

protected:
    QWidget* CreateViewerControl() override;

private:
    TPictureFormat FFormat = pfNone;
};

// Any content, as lines of text, read-only.
class TQVDbBlobTextViewer : public TQVDbBlobCustomViewer {
    Q_OBJECT
public:
    explicit TQVDbBlobTextViewer(QWidget* owner = nullptr);

    bool LoadFromStream(TStream& stream) override;
    bool ClearViewer() override;
    void GetDialogFilter(QString& filter) override;
    void GetFileExtAndFilter(QString& ext, QString& filter) override;

protected:
    QWidget* CreateViewerControl() override;
};

// Any content, as four buttons: Load, Save, View and Delete.
class TQVDbBlobGenericViewer : public TQVDbBlobCustomViewer {
    Q_OBJECT
public:
    explicit TQVDbBlobGenericViewer(QWidget* owner = nullptr);

    bool LoadFromStream(TStream& stream) override;
    bool ClearViewer() override;
    void GetDialogFilter(QString& filter) override;
    void GetFileExtAndFilter(QString& ext, QString& filter) override;
    void LayoutViewer() override;

    TBitBtn* AddButton(const QString& caption, const QString& hint, std::function<void()> onClick,
                       const QString& resName);
    TBitBtn* LoadButton() const { return FLoad; }
    TBitBtn* SaveButton() const { return FSave; }
    TBitBtn* ViewButton() const { return FView; }
    TBitBtn* DeleteButton() const { return FDelete; }
    // Takes the glyphs again (the panel's icon list changed).
    void UpdateGlyphs();
    // The registered type the content was recognised as ("" for none).
    QString CurrentFileType() const { return FCurrentExt; }

    // The file types the generic viewer knows, as DefaultExt ("." included)
    // and description ("PDF files|*.pdf").
    static void AddFileType(const QString& defaultExt, const QString& fileDesc);
    static void RemoveFileType(const QString& defaultExt);
    static int FileTypeCount();

protected:
    QWidget* CreateViewerControl() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TBitBtn* FLoad = nullptr;
    TBitBtn* FSave = nullptr;
    TBitBtn* FView = nullptr;
    TBitBtn* FDelete = nullptr;
    QString FCurrentExt;
    QString FCurrentDesc;
    void SetGlyph(TBitBtn* button, const QString& resName);
};

// ---------------------------------------------------------------------------
// The panel

class TQVBlobDataLink;

class TQVDbBlob : public TQVXBoundControl<TPanel, bcRoom> {
    Q_OBJECT
    QVX_BOUND_PROPERTIES
    Q_PROPERTY(bool IsEmpty READ IsEmpty)
    Q_PROPERTY(TDataSource* DataSource READ DataSource WRITE SetDataSource)
    Q_PROPERTY(QString DataField READ DataField WRITE SetDataField)
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
    Q_PROPERTY(QString InitialDir READ InitialDir WRITE SetInitialDir)
    Q_PROPERTY(int OpenDialogOptions READ OpenDialogOptions WRITE SetOpenDialogOptions)
    Q_PROPERTY(int SaveDialogOptions READ SaveDialogOptions WRITE SetSaveDialogOptions)
    Q_PROPERTY(bool UseOnlyGenericViewer READ UseOnlyGenericViewer WRITE SetUseOnlyGenericViewer)

public:
    explicit TQVDbBlob(QWidget* parent = nullptr);
    ~TQVDbBlob() override;

    // Registries of viewer class names (registered with the class registry too).
    template <class T> static void RegisterViewerClass() { RegisterViewer(Register<T>(), 0); }
    template <class T> static void RegisterTextViewerClass() { RegisterViewer(Register<T>(), 1); }
    template <class T> static void RegisterHTMLViewerClass() { RegisterViewer(Register<T>(), 2); }
    static void UnregisterViewerClass(const QString& className);
    static void UnRegisterTextViewerClass(const QString& className);
    static void UnRegisterHTMLViewerClass(const QString& className);
    static bool IsHTMLViewerRegistered();
    static bool IsTextViewerRegistered();
    // The class names of a registry, tried in this order (empty when freed).
    static QStringList RegisteredViewers();
    static QStringList RegisteredTextViewers();
    static QStringList RegisteredHTMLViewers();
    // The icon list every new panel takes as its GlyphImageList.
    static void RegisterBlobViewerImageList(TIconFontImageList* imageList);

    bool IsEmpty() const;
    TField* Field() const;
    TDataSource* DataSource() const;
    void SetDataSource(TDataSource* value);
    QString DataField() const;
    void SetDataField(const QString& value);
    bool ReadOnly() const;
    void SetReadOnly(bool value);
    QString InitialDir() const;
    void SetInitialDir(const QString& value) { FInitialDir = value; }
    int OpenDialogOptions() const { return int(FOpenDialogOptions); }
    void SetOpenDialogOptions(int value) { FOpenDialogOptions = TOpenDialogOptions(value); }
    int SaveDialogOptions() const { return int(FSaveDialogOptions); }
    void SetSaveDialogOptions(int value) { FSaveDialogOptions = TOpenDialogOptions(value); }
    bool UseOnlyGenericViewer() const { return FUseOnlyGenericViewer; }
    void SetUseOnlyGenericViewer(bool value);
    TIconFontImageList* GlyphImageList() const { return FCustomImageList; }
    void SetGlyphImageList(TIconFontImageList* value);
    // Sets the cursor on the panel and on every viewer's inner control.
    void SetCursor(Qt::CursorShape shape);

    TGetBlobFileExt OnGetBlobFileExt;
    TBlobFileOperationEvent OnBlobFileOperation;

    virtual void LoadBlobFromFile();
    virtual void SaveBlobToFile();
    virtual void ClearBlobContent();
    void ShowBlobContent(QObject* sender = nullptr);

    // The viewers made for the field, in the order they are tried.
    std::vector<TQVDbBlobCustomViewer*> Viewers() const;
    TQVDbBlobCustomViewer* CurrentViewer() const { return FCurrentViewer; }
    QString OpenDialogFilters() const { return FOpenDialogFilters; }
    TPopupMenu* PopUpMenu() const { return FPopupMenu; }
    TFieldDataLink& DataLink();
    // Whether the field may be changed now (not read-only, a field that can).
    bool CanModifyField() const;

    // Shows the content again (after a load, a data event, a new field).
    void RefreshViewers();
    // The client area less the border of 4 pixels.
    QRect AlignClientRect() const override;

protected:
    virtual void DataActiveChanged(bool active);
    void DataEvent(TDataEvent event, TField* field);

    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void DoEnter() override;
    void DoExit() override;
    void ParentChanged() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class TQVBlobDataLink;
    friend class TQVDbBlobCustomViewer;

    struct TViewerEntry {
        QString ClassName;
        QPointer<TQVDbBlobCustomViewer> Viewer;
    };

    std::unique_ptr<TQVBlobDataLink> FDataLink;
    std::vector<TViewerEntry> FViewerList;
    // The class names of the registry the field takes its viewers from.
    QStringList FActiveNames;
    QPointer<TQVDbBlobCustomViewer> FCurrentViewer;
    QString FOpenDialogFilters;
    TPopupMenu* FPopupMenu = nullptr;
    QString FInitialDir;
    TOpenDialogOptions FOpenDialogOptions = 0;
    TOpenDialogOptions FSaveDialogOptions = 0;
    bool FUseOnlyGenericViewer = false;
    QPointer<TIconFontImageList> FCustomImageList;

    template <class T> static QString Register();
    static void RegisterViewer(const QString& className, int registry);
    void BuildViewers();
    void FireFileOperation(TBlobFileOperation operation, QString& fileName);
    void CheckEditing();
};

template <class T> QString TQVDbBlob::Register() {
    RegisterClass<T, QWidget>();
    return QString::fromLatin1(T::staticMetaObject.className());
}

// ---------------------------------------------------------------------------
// Showing content outside the program

// Writes the bytes to a new file of the private per-user folder of shown
// contents (made on first use, mode 0700, removed at exit): the name is the
// current date and time ("YYYYMMDDHHNNSS") plus ext, created exclusively with
// mode 0600; a name taken gets "-1", "-2", ... Raises EFCreateError naming the
// file when it cannot be written.
QString WriteBlobShowFile(const QString& ext, const QByteArray& bytes);
// The private folder, "" until first used.
QString BlobShowFolder();
// Removes the private folder and everything in it (at exit; tests).
void RemoveBlobShowFolder();
// Opens a file with the desktop's application; raises EComponentError with
// the file's name when it cannot be opened (a runnable file is never opened).
void OpenBlobShowFile(const QString& fileName);

// The module's start: the viewers and the show-PDF routine (not forced).
void InitializeQVDbBlob();
// The module's end: the three viewers unregistered.
void FinalizeQVDbBlob();
