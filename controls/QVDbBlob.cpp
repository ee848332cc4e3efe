/*
 * Shows a database blob or memo field in a panel through pluggable viewers and lets the user load,
 * save, show and clear its content. Viewer classes are registered by name in three module-wide
 * registries (general, text, HTML). BuildViewers picks a registry from the field's type and
 * creates any missing viewer by class name; RefreshViewers then offers the field to each in turn
 * until one shows it, hiding the rest. A field data link forwards data events to the panel, which
 * refreshes on those that concern its field. Showing content writes it into a temporary show
 * folder and opens that file with the shell.
 */
#include "controls/QVDbBlob.h"

#include "foundation/QSPDFUtils.h"
#include "foundation/QVCommonMessages.h"
#include "foundation/QVFields.h"
#include "foundation/QVLibMessages.h"
#include "foundation/QVStrUtils.h"
#include "foundation/QVWin32.h"
#include "platform/comp/Components.h"
#include "platform/gui/Dialogs.h"
#include "platform/os/ShellOpen.h"
#include "platform/rtl/AtomicFile.h"
#include "platform/rtl/Guards.h"
#include "platform/ui/StdCtrls.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTemporaryDir>

#include <algorithm>
#include <optional>

// ---------------------------------------------------------------------------
// Module state

namespace {

// The three registries; a registry exists only while it holds a name.
enum TRegistry { rgGeneral, rgText, rgHTML, RegistryCount };

// Each registry is a function-local static, so it exists before the first registration; an unset
// optional stands for a registry without names, which the IsXViewerRegistered checks test.
std::optional<QStringList>& Registry(int which) {
    static std::optional<QStringList> registries[RegistryCount];
    return registries[which];
}

// A QPointer, so a deleted image list reads as null instead of dangling; panels copy it when they
// are created.
QPointer<TIconFontImageList>& BlobViewerImageList() {
    static QPointer<TIconFontImageList> list;
    return list;
}

// The generic viewer's file types: DefaultExt and FileDesc, in registration order.
struct TBlobFileType {
    QString DefaultExt;
    QString FileDesc;
};
// Unset until the first AddFileType and reset when the last type goes, so an unset optional means
// no types.
std::optional<std::vector<TBlobFileType>>& FileTypes() {
    static std::optional<std::vector<TBlobFileType>> types;
    return types;
}

// Names compare without case; removing the last one resets the optional so the registry counts as
// absent again.
void RemoveName(int which, const QString& className) {
    std::optional<QStringList>& registry = Registry(which);
    if (!registry)
        return;
    registry->removeIf([&](const QString& name) { return SameText(name, className); });
    if (registry->isEmpty())
        registry.reset();
}

QStringList RegistryNames(int which) {
    return Registry(which) ? *Registry(which) : QStringList();
}

// The hourglass for the time of a scope.
class THourglass {
public:
    // The wait cursor needs a QApplication; under a plain core application nothing is set and so
    // nothing is restored.
    THourglass() {
        if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
            QApplication::setOverrideCursor(Qt::WaitCursor);
            FSet = true;
        }
    }
    // Restores only what this object set, so nested hourglasses unwind Qt's override-cursor stack
    // in order.
    ~THourglass() {
        if (FSet)
            QApplication::restoreOverrideCursor();
    }
    THourglass(const THourglass&) = delete;
    THourglass& operator=(const THourglass&) = delete;

private:
    bool FSet = false;
};

// The glyphs of the program's buttons, drawn from the icon font.
struct TGlyphResource {
    const char* ResName;
    const char* IconName;
};
// The ".PDF" entry gives the view button a PDF glyph: the generic viewer passes the upper-cased
// current extension as the resource name.
const TGlyphResource GlyphResources[] = {
    {"BTN_LOAD_FILE", "folder-open"}, {"BTN_SAVE_FILE", "content-save"}, {"BTN_VIEW", "eye"},
    {"BTN_DELETE", "delete"},         {".PDF", "file-pdf-box"},
};

// Exact, case-sensitive match; an unknown name gives an empty string, which SetGlyph replaces with
// the view glyph.
QString GlyphIconName(const QString& resName) {
    for (const TGlyphResource& glyph : GlyphResources)
        if (resName == QLatin1String(glyph.ResName))
            return QString::fromLatin1(glyph.IconName);
    return {};
}

// Example: "pdf" becomes ".pdf", while ".pdf", "" and "*.*" come back unchanged, so the
// no-extension markers stay recognisable.
QString WithDot(const QString& ext) {
    if (ext.isEmpty() || ext.startsWith(QLatin1Char('.')) || ext == QLatin1String("*.*"))
        return ext;
    return QLatin1Char('.') + ext;
}

// Both an empty extension and "*.*" mean the viewer knows no type for the content.
bool IsNoExtension(const QString& ext) {
    return ext.isEmpty() || ext == QLatin1String("*.*");
}

} // namespace

// ---------------------------------------------------------------------------
// The data link

class TQVBlobDataLink : public TFieldDataLink {
public:
    explicit TQVBlobDataLink(TQVDbBlob* blob) : FBlob(blob) {
        SetControl(blob);
        SetVisualControl(true);
    }

protected:
    // The base link handles the change first, so the panel refreshes against the link's updated
    // state.
    void ActiveChanged() override {
        TFieldDataLink::ActiveChanged();
        FBlob->DataActiveChanged(Active());
    }
    void DataEvent(TDataEvent event, TField* field, int info) override {
        TFieldDataLink::DataEvent(event, field, info);
        // Events of an inactive link are dropped; ActiveChanged already refreshes when the link
        // closes.
        if (Active())
            FBlob->DataEvent(event, field);
    }

private:
    TQVDbBlob* FBlob;
};

// ---------------------------------------------------------------------------
// TQVDbBlobCustomViewer

TQVDbBlobCustomViewer::TQVDbBlobCustomViewer(QWidget* owner)
    : TControlMixin<QWidget>(owner), FBlob(qobject_cast<TQVDbBlob*>(owner)) {
    // Viewers start hidden and fill the panel's client area; SetViewerShown reveals one once it
    // holds content.
    setVisible(false);
    SetAlign(alClient);
}

// Must be called from each subclass constructor: CreateViewerControl is virtual and would not
// reach the subclass while the base part is still being built.
void TQVDbBlobCustomViewer::InitViewer() {
    FViewer = CreateViewerControl();
    if (TControl* control = AsControl(FViewer))
        control->SetAlign(alClient);
    FViewer->setCursor(Qt::PointingHandCursor);
    // Filtering its own control lets a subclass's eventFilter see that control's events; the
    // generic viewer lays out its buttons on Resize.
    FViewer->installEventFilter(this);
    if (FBlob) {
        // The viewer's clicks belong to the panel, and so does its pop-up menu.
        FViewer->installEventFilter(FBlob);
        // A scroll area receives its mouse events on its viewport, so the viewport is filtered
        // too; with no own context menu, right clicks pass up to the panel's menu.
        if (auto* area = qobject_cast<QAbstractScrollArea*>(FViewer.data())) {
            area->viewport()->installEventFilter(FBlob);
            area->viewport()->setContextMenuPolicy(Qt::NoContextMenu);
        }
        FViewer->setContextMenuPolicy(Qt::NoContextMenu);
    }
    FViewer->setVisible(false);
}

// The base only asks OnGetBlobFileExt, when set, for the extension; the filter is left to
// subclasses.
void TQVDbBlobCustomViewer::GetFileExtAndFilter(QString& ext, QString& filter) {
    (void)filter;
    if (FBlob && FBlob->OnGetBlobFileExt)
        ext = FBlob->OnGetBlobFileExt(FBlob->Field());
}

// The base viewer cannot show content itself; false makes ShowBlobContent write the bytes to a
// file and open that.
bool TQVDbBlobCustomViewer::ShowContent(TField* field, const QString& fileName) {
    (void)field;
    (void)fileName;
    return false;
}

void TQVDbBlobCustomViewer::SetBounds(int left, int top, int width, int height) {
    TControlMixin<QWidget>::SetBounds(left, top, width, height);
    // Every bounds change lays out again, so subclasses that place inner controls follow the
    // panel's size.
    LayoutViewer();
}

void TQVDbBlobCustomViewer::SetViewerShown(bool shown) {
    if (FViewer)
        FViewer->setVisible(shown);
    setVisible(shown);
}

bool TQVDbBlobCustomViewer::UpdateBlobViewer() {
    TField* field = FBlob ? FBlob->Field() : nullptr;
    // Only a blob field of an open dataset is read; any other case clears and hides the viewer.
    if (field && field->IsBlob() && field->DataSet() && field->DataSet()->Active()) {
        THourglass hourglass;
        const std::unique_ptr<TStream> stream = field->DataSet()->CreateBlobStream(field, bmRead);
        // Empty content is never offered to LoadFromStream; ClearViewer's answer then decides
        // whether the viewer stays shown, and the generic viewer answers true so its buttons show
        // even for an empty field.
        const bool shown = stream->Size() > 0 ? LoadFromStream(*stream) : ClearViewer();
        SetViewerShown(shown);
        return shown;
    }
    const bool answer = ClearViewer();
    SetViewerShown(false);
    return answer;
}

void TQVDbBlobCustomViewer::HideBlobViewer() {
    ClearViewer();
    SetViewerShown(false);
}

// ---------------------------------------------------------------------------
// TQVDbBlobImageViewer

TQVDbBlobImageViewer::TQVDbBlobImageViewer(QWidget* owner) : TQVDbBlobCustomViewer(owner) {
    InitViewer();
}

QWidget* TQVDbBlobImageViewer::CreateViewerControl() {
    // Centred, proportional and stretched, so the picture fits the panel while keeping its aspect
    // ratio.
    auto* image = new TImage(this);
    image->setObjectName(QStringLiteral("Image"));
    image->SetCenter(true);
    image->SetProportional(true);
    image->SetStretch(true);
    image->SetTransparent(false);
    return image;
}

bool TQVDbBlobImageViewer::LoadFromStream(TStream& stream) {
    auto* image = static_cast<TImage*>(Viewer());
    TPicture picture;
    TPictureFormat format = pfNone;
    try {
        format = LoadPictureFromStream(&stream, &picture, false);
    } catch (const EInvalidGraphic&) {
        // A damaged picture is left to the other viewers.
        format = pfNone;
    }
    // Both a pfNone answer and an EInvalidGraphic end in a cleared viewer and false, so
    // RefreshViewers moves on to the next viewer.
    if (format == pfNone || picture.Empty()) {
        ClearViewer();
        return false;
    }
    // The format is kept so GetFileExtAndFilter can offer the matching extension and filter when
    // saving.
    FFormat = format;
    image->SetPicture(QPixmap::fromImage(picture.Graphic()->Image()));
    return true;
}

bool TQVDbBlobImageViewer::ClearViewer() {
    // Forgetting the format makes saving fall back to the base class's extension.
    FFormat = pfNone;
    static_cast<TImage*>(Viewer())->SetPicture(QPixmap());
    return false;
}

void TQVDbBlobImageViewer::GetDialogFilter(QString& filter) {
    filter = GetGraphicFilesFilter(true);
}

void TQVDbBlobImageViewer::GetFileExtAndFilter(QString& ext, QString& filter) {
    TQVDbBlobCustomViewer::GetFileExtAndFilter(ext, filter);
    // Only a loaded picture overrides the extension from OnGetBlobFileExt.
    if (FFormat != pfNone) {
        ext = GetGraphicFileExt(FFormat);
        filter = GetGraphicFileFilter(FFormat);
    }
}

bool TQVDbBlobImageViewer::ShowContent(TField* field, const QString& fileName) {
    if (!field || !field->IsBlob())
        return false;
    TMemoryStream stream(field->AsBytes());
    const TPictureFormat format = DetectPictureFormat(&stream);
    // A format without a graphic class cannot be shown; false lets ShowBlobContent fall back to
    // writing the raw bytes.
    if (format == pfNone || !GetGraphicClassOfFormat(format))
        return false;
    // Behind a graphic-field header the picture itself starts.
    const QByteArray picture = stream.ReadBytes(-1);
    const QString ext = GetGraphicFileExt(format);
    QString target;
    // An empty fileName sends the picture to a fresh file in the show folder; otherwise it goes
    // beside fileName, under its complete base name with the picture's own extension.
    if (fileName.isEmpty()) {
        target = WriteBlobShowFile(ext, picture);
    } else {
        const QFileInfo info(fileName);
        target = info.dir().filePath(info.completeBaseName() + ext);
        WriteFileAtomic(target, picture);
    }
    OpenBlobShowFile(target);
    return true;
}

// ---------------------------------------------------------------------------
// TQVDbBlobTextViewer

TQVDbBlobTextViewer::TQVDbBlobTextViewer(QWidget* owner) : TQVDbBlobCustomViewer(owner) {
    InitViewer();
}

QWidget* TQVDbBlobTextViewer::CreateViewerControl() {
    auto* memo = new TMemo(this);
    memo->setObjectName(QStringLiteral("Memo"));
    memo->SetReadOnly(true);
    memo->SetWordWrap(false);
    memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    return memo;
}

bool TQVDbBlobTextViewer::LoadFromStream(TStream& stream) {
    // Rewinds first, then reads the whole content as UTF-8.
    stream.SetPosition(0);
    QString text = QString::fromUtf8(stream.ReadBytes(-1));
    // Windows line ends become single newlines for the memo.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    static_cast<TMemo*>(Viewer())->SetText(text);
    // Any content counts as text, so the text viewer always claims a non-empty field.
    return true;
}

bool TQVDbBlobTextViewer::ClearViewer() {
    static_cast<TMemo*>(Viewer())->clear();
    // False, so UpdateBlobViewer hides the cleared memo.
    return false;
}

void TQVDbBlobTextViewer::GetDialogFilter(QString& filter) {
    // The pairs are joined with "|", as the panel joins all active viewers' filters into one
    // open-dialog filter.
    filter = QStringList{QVCommonMessages::TEXT_FILTER(), QVCommonMessages::INI_FILTER(),
                         QVCommonMessages::ALL_FILES_FILTER()}
                 .join(QLatin1Char('|'));
}

void TQVDbBlobTextViewer::GetFileExtAndFilter(QString& ext, QString& filter) {
    TQVDbBlobCustomViewer::GetFileExtAndFilter(ext, filter);
    // Text overrides any OnGetBlobFileExt answer: saving always proposes .txt.
    ext = QStringLiteral(".txt");
    filter = QVCommonMessages::TEXT_FILTER();
}

// ---------------------------------------------------------------------------
// TQVDbBlobGenericViewer

TQVDbBlobGenericViewer::TQVDbBlobGenericViewer(QWidget* owner) : TQVDbBlobCustomViewer(owner) {
    InitViewer();
    TQVDbBlob* blob = Blob();
    // The panel pointer is captured once; Blob() is null when the owner is not a TQVDbBlob, and
    // then every button does nothing.
    auto run = [blob](void (TQVDbBlob::*operation)()) {
        return [blob, operation] {
            if (blob)
                (blob->*operation)();
        };
    };
    FLoad = AddButton(QVCommonMessages::LOAD_CAPTION(), QVCommonMessages::LOAD_FROM_FILE(),
                      run(&TQVDbBlob::LoadBlobFromFile), QStringLiteral("BTN_LOAD_FILE"));
    FSave = AddButton(QVCommonMessages::SAVE_CAPTION(), QVCommonMessages::SAVE_TO_FILE(),
                      run(&TQVDbBlob::SaveBlobToFile), QStringLiteral("BTN_SAVE_FILE"));
    FView = AddButton(
        QVCommonMessages::SHOW_CAPTION(), QVCommonMessages::SHOW_CONTENT(),
        [blob] {
            if (blob)
                blob->ShowBlobContent(blob);
        },
        QStringLiteral("BTN_VIEW"));
    FDelete = AddButton(QVCommonMessages::DELETE_CAPTION(), QVCommonMessages::DELETE_CONTENT(),
                        run(&TQVDbBlob::ClearBlobContent), QStringLiteral("BTN_DELETE"));
    FLoad->setObjectName(QStringLiteral("btLoad"));
    FSave->setObjectName(QStringLiteral("btSave"));
    FView->setObjectName(QStringLiteral("btView"));
    FDelete->setObjectName(QStringLiteral("btDelete"));
    // The buttons are laid out once here; later sizes arrive through the Resize filter and
    // SetBounds.
    LayoutViewer();
}

QWidget* TQVDbBlobGenericViewer::CreateViewerControl() {
    auto* panel = new TQVXPanel(this);
    panel->setObjectName(QStringLiteral("ButtonsPanel"));
    panel->SetBevelOuter(bvNone);
    panel->SetBevelInner(bvNone);
    panel->SetParentBackground(true);
    return panel;
}

TBitBtn* TQVDbBlobGenericViewer::AddButton(const QString& caption, const QString& hint,
                                           std::function<void()> onClick, const QString& resName) {
    // The buttons are children of the inner panel, so LayoutViewer places them in its contents
    // rectangle.
    auto* button = new TBitBtn(Viewer());
    button->SetCaption(caption);
    button->SetHint(hint);
    button->setCursor(Qt::PointingHandCursor);
    // No focus, so a click leaves the focus on the panel, whose Delete and Insert keys act on the
    // field.
    button->setFocusPolicy(Qt::NoFocus);
    // The callback moves into the slot; with the viewer as context, Qt drops the connection when
    // the viewer is destroyed.
    connect(button, &QPushButton::clicked, this, [onClick = std::move(onClick)] { onClick(); });
    SetGlyph(button, resName);
    return button;
}

void TQVDbBlobGenericViewer::SetGlyph(TBitBtn* button, const QString& resName) {
    TQVDbBlob* blob = Blob();
    TIconFontImageList* custom = blob ? blob->GlyphImageList() : nullptr;
    // A glyph of that name in the panel's custom image list wins over the built-in icon-font
    // glyphs.
    if (custom && custom->IndexOf(resName) >= 0) {
        button->setIcon(custom->Icon(resName));
        return;
    }
    QString icon = GlyphIconName(resName);
    if (icon.isEmpty())
        icon = GlyphIconName(QStringLiteral("BTN_VIEW"));
    // The built-in list is created on first use and found again by name among direct children, so
    // each viewer keeps a single list.
    auto* own =
        findChild<TIconFontImageList*>(QStringLiteral("BuiltInGlyphs"), Qt::FindDirectChildrenOnly);
    if (!own) {
        own = new TIconFontImageList(this);
        own->setObjectName(QStringLiteral("BuiltInGlyphs"));
    }
    // Each icon is added once and then reused by index.
    int index = own->IndexOf(icon);
    if (index < 0)
        index = own->Add(icon);
    button->setIcon(own->Icon(index));
}

void TQVDbBlobGenericViewer::UpdateGlyphs() {
    SetGlyph(FLoad, QStringLiteral("BTN_LOAD_FILE"));
    SetGlyph(FSave, QStringLiteral("BTN_SAVE_FILE"));
    // The view button shows the type's glyph: ".pdf" upper-cases to ".PDF", the GlyphResources
    // key.
    SetGlyph(FView, FCurrentExt.isEmpty() ? QStringLiteral("BTN_VIEW") : FCurrentExt.toUpper());
    SetGlyph(FDelete, QStringLiteral("BTN_DELETE"));
}

// Splits the panel's contents into quarters: load and save above, view and delete below. Example:
// 101 × 51 gives w = 50, h = 25; load is 49 × 24 at the origin, save 51 × 24 at x = 50, and the
// lower row takes the remaining 26 pixels of height. The left and upper cells lose one pixel,
// leaving a gap between buttons.
void TQVDbBlobGenericViewer::LayoutViewer() {
    QWidget* panel = Viewer();
    // Also reached during construction before the buttons exist, so a missing FLoad skips the
    // layout.
    if (!panel || !FLoad)
        return;
    const QRect client = panel->contentsRect();
    const int w = client.width() / 2;
    const int h = client.height() / 2;
    const int x = client.left();
    const int y = client.top();
    FLoad->SetBounds(x, y, w - 1, h - 1);
    FSave->SetBounds(x + w, y, client.width() - w, h - 1);
    FView->SetBounds(x, y + h, w - 1, client.height() - h);
    FDelete->SetBounds(x + w, y + h, client.width() - w, client.height() - h);
}

bool TQVDbBlobGenericViewer::eventFilter(QObject* watched, QEvent* event) {
    // A resized inner panel lays out its buttons again; the event still goes on to the base
    // filter.
    if (watched == Viewer() && event->type() == QEvent::Resize)
        LayoutViewer();
    return TQVDbBlobCustomViewer::eventFilter(watched, event);
}

bool TQVDbBlobGenericViewer::ClearViewer() {
    // With nothing loaded only loading is offered, and only while the field may be edited; the
    // answer is true so the buttons stay shown.
    const bool canModify = Blob() && Blob()->CanModifyField();
    FCurrentExt.clear();
    FCurrentDesc.clear();
    SetGlyph(FView, QStringLiteral("BTN_VIEW"));
    FLoad->setEnabled(canModify);
    FSave->setEnabled(false);
    FView->setEnabled(false);
    FDelete->setEnabled(false);
    return true;
}

bool TQVDbBlobGenericViewer::LoadFromStream(TStream& stream) {
    FCurrentExt.clear();
    FCurrentDesc.clear();
    // Only PDF is recognised by content: a registered ".pdf" type is taken when IsPdfStream
    // accepts the stream, and any other content stays typeless.
    if (FileTypes()) {
        for (const TBlobFileType& type : *FileTypes())
            if (SameText(type.DefaultExt, QStringLiteral(".pdf")) && IsPdfStream(&stream)) {
                FCurrentExt = type.DefaultExt;
                FCurrentDesc = type.FileDesc;
                break;
            }
    }
    SetGlyph(FView, FCurrentExt.isEmpty() ? QStringLiteral("BTN_VIEW") : FCurrentExt.toUpper());
    const bool canModify = Blob() && Blob()->CanModifyField();
    // Loading stays off once a type is recognised; save, view and delete follow the edit rights
    // alone.
    FLoad->setEnabled(canModify && FCurrentExt.isEmpty());
    FSave->setEnabled(canModify);
    FView->setEnabled(canModify);
    FDelete->setEnabled(canModify);
    return true;
}

void TQVDbBlobGenericViewer::GetDialogFilter(QString& filter) {
    if (!FileTypes() || FileTypes()->empty()) {
        filter = QVCommonMessages::ALL_FILES_FILTER();
        return;
    }
    QStringList descs, patterns;
    for (const TBlobFileType& type : *FileTypes()) {
        descs << type.FileDesc;
        patterns << QLatin1Char('*') + type.DefaultExt;
    }
    filter = descs.join(QLatin1Char('|'));
    // Example: types ".pdf" and ".doc" give the pattern list "*.pdf;*.doc", passed twice to
    // ALL_DOCS_FILTER, and that entry goes before the joined descriptions; a single type gets no
    // combined entry.
    if (FileTypes()->size() > 1) {
        const QString all = patterns.join(QLatin1Char(';'));
        filter =
            Format(QVCommonMessages::ALL_DOCS_FILTER(), {all, all}) + QLatin1Char('|') + filter;
    }
}

// Order of choice: the recognised type, then the OnGetBlobFileExt answer, then "*.*" with the
// all-files filter, which callers read as no extension.
void TQVDbBlobGenericViewer::GetFileExtAndFilter(QString& ext, QString& filter) {
    TQVDbBlobCustomViewer::GetFileExtAndFilter(ext, filter);
    if (!FCurrentExt.isEmpty()) {
        ext = FCurrentExt;
        filter = FCurrentDesc;
    } else if (ext.isEmpty()) {
        ext = QStringLiteral("*.*");
        filter = QVCommonMessages::ALL_FILES_FILTER();
    }
}

// Extensions compare without case; a repeated extension only takes the new description and keeps
// its place.
void TQVDbBlobGenericViewer::AddFileType(const QString& defaultExt, const QString& fileDesc) {
    if (!FileTypes())
        FileTypes().emplace();
    for (TBlobFileType& type : *FileTypes())
        if (SameText(type.DefaultExt, defaultExt)) {
            type.FileDesc = fileDesc;
            return;
        }
    FileTypes()->push_back({defaultExt, fileDesc});
}

void TQVDbBlobGenericViewer::RemoveFileType(const QString& defaultExt) {
    if (!FileTypes())
        return;
    // Every case-insensitive match goes; removing the last type resets the list to unset.
    std::erase_if(*FileTypes(),
                  [&](const TBlobFileType& type) { return SameText(type.DefaultExt, defaultExt); });
    if (FileTypes()->empty())
        FileTypes().reset();
}

int TQVDbBlobGenericViewer::FileTypeCount() {
    return FileTypes() ? int(FileTypes()->size()) : 0;
}

// ---------------------------------------------------------------------------
// TQVDbBlob: registries

void TQVDbBlob::RegisterViewer(const QString& className, int registry) {
    // New names go to the front, so the latest registered class is tried first; a name already
    // present, in any case, keeps its place.
    std::optional<QStringList>& names = Registry(registry);
    if (!names)
        names.emplace();
    for (const QString& name : *names)
        if (SameText(name, className))
            return;
    names->prepend(className);
}

void TQVDbBlob::UnregisterViewerClass(const QString& className) {
    RemoveName(rgGeneral, className);
}
void TQVDbBlob::UnRegisterTextViewerClass(const QString& className) {
    RemoveName(rgText, className);
}
void TQVDbBlob::UnRegisterHTMLViewerClass(const QString& className) {
    RemoveName(rgHTML, className);
}
// Registered means at least one name, since RemoveName resets an emptied registry.
bool TQVDbBlob::IsHTMLViewerRegistered() {
    return Registry(rgHTML).has_value();
}
bool TQVDbBlob::IsTextViewerRegistered() {
    return Registry(rgText).has_value();
}
QStringList TQVDbBlob::RegisteredViewers() {
    return RegistryNames(rgGeneral);
}
QStringList TQVDbBlob::RegisteredTextViewers() {
    return RegistryNames(rgText);
}
QStringList TQVDbBlob::RegisteredHTMLViewers() {
    return RegistryNames(rgHTML);
}
void TQVDbBlob::RegisterBlobViewerImageList(TIconFontImageList* imageList) {
    // Only panels created afterwards take this list; existing panels keep theirs.
    BlobViewerImageList() = imageList;
}

// ---------------------------------------------------------------------------
// TQVDbBlob: the panel

TQVDbBlob::TQVDbBlob(QWidget* parent)
    : TQVXBoundControl<TPanel, bcRoom>(parent), FDataLink(std::make_unique<TQVBlobDataLink>(this)) {
    setCursor(Qt::PointingHandCursor);
    SetBevelOuter(bvLowered);
    SetTabStop(true);
    setFocusPolicy(Qt::StrongFocus);

    FPopupMenu = new TPopupMenu(this);
    FPopupMenu->setObjectName(QStringLiteral("BlobViewerPopUpMenu"));
    struct TCommand {
        QString (*Caption)();
        std::function<void(TQVDbBlob*)> Run;
    };
    const TCommand commands[] = {
        {&QVCommonMessages::LOAD_FROM_FILE, [](TQVDbBlob* blob) { blob->LoadBlobFromFile(); }},
        {&QVCommonMessages::SAVE_TO_FILE, [](TQVDbBlob* blob) { blob->SaveBlobToFile(); }},
        {&QVCommonMessages::SHOW_CONTENT, [](TQVDbBlob* blob) { blob->ShowBlobContent(blob); }},
        {&QVCommonMessages::DELETE_CONTENT, [](TQVDbBlob* blob) { blob->ClearBlobContent(); }},
    };
    for (const TCommand& command : commands) {
        auto* item = new TMenuItem(FPopupMenu);
        item->SetCaption(command.Caption());
        // The command is copied into the slot, so the local array may go; each runs against this
        // panel.
        connect(item, &QAction::triggered, this, [this, run = command.Run] { run(this); });
        FPopupMenu->Add(item);
    }
    // The menu offers the generic viewer's four commands and pops up at the right-click position.
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { FPopupMenu->popup(mapToGlobal(pos)); });

    // The registered list is taken only while it still exists, since the QPointer reads null once
    // it is deleted.
    if (BlobViewerImageList())
        FCustomImageList = BlobViewerImageList();
    InitBoundControl();
}

TQVDbBlob::~TQVDbBlob() {
    // The link goes first: it must not reach the panel while the panel goes.
    FDataLink.reset();
}

TFieldDataLink& TQVDbBlob::DataLink() {
    return *FDataLink;
}

TField* TQVDbBlob::Field() const {
    return FDataLink->Field();
}

TDataSource* TQVDbBlob::DataSource() const {
    return FDataLink->DataSource();
}

void TQVDbBlob::SetDataSource(TDataSource* value) {
    // Setting the same source again does nothing, sparing a rebuild.
    if (value == FDataLink->DataSource())
        return;
    FDataLink->SetDataSource(value);
    RefreshViewers();
}

QString TQVDbBlob::DataField() const {
    return FDataLink->FieldName();
}

void TQVDbBlob::SetDataField(const QString& value) {
    // Unlike SetDataSource, setting the same name still refreshes.
    FDataLink->SetFieldName(value);
    RefreshViewers();
}

bool TQVDbBlob::ReadOnly() const {
    return FDataLink->ReadOnly();
}

void TQVDbBlob::SetReadOnly(bool value) {
    FDataLink->SetReadOnly(value);
    RefreshViewers();
}

QString TQVDbBlob::InitialDir() const {
    // An empty FInitialDir falls back to the default documents folder.
    return FInitialDir.isEmpty() ? GetDefaultDocumentsDir() : FInitialDir;
}

bool TQVDbBlob::IsEmpty() const {
    TField* field = Field();
    // A missing field, or one that is not a blob, counts as empty, like a null value.
    return !field || !field->IsBlob() || field->IsNull();
}

bool TQVDbBlob::CanModifyField() const {
    return FDataLink->CanModify();
}

void TQVDbBlob::SetUseOnlyGenericViewer(bool value) {
    if (FUseOnlyGenericViewer == value)
        return;
    FUseOnlyGenericViewer = value;
    // Before the first build there are no viewers; the next refresh then uses the new value.
    if (!FViewerList.empty())
        RefreshViewers();
}

void TQVDbBlob::SetGlyphImageList(TIconFontImageList* value) {
    FCustomImageList = value;
    // Generic viewers redraw their glyphs from the new list before the refresh.
    for (TQVDbBlobCustomViewer* viewer : Viewers())
        if (auto* generic = qobject_cast<TQVDbBlobGenericViewer*>(viewer))
            generic->UpdateGlyphs();
    RefreshViewers();
}

void TQVDbBlob::SetCursor(Qt::CursorShape shape) {
    setCursor(shape);
    // BuildViewers gives any viewer it creates the new cursor; the loop then reaches those made
    // earlier.
    BuildViewers();
    for (TQVDbBlobCustomViewer* viewer : Viewers())
        if (viewer->Viewer())
            viewer->Viewer()->setCursor(shape);
}

std::vector<TQVDbBlobCustomViewer*> TQVDbBlob::Viewers() const {
    // The viewers of the field's registry, in the registry's order.
    std::vector<TQVDbBlobCustomViewer*> viewers;
    // Names drive the outer loop to keep registry order; when the HTML list is appended after
    // itself a name appears twice, and the find keeps each viewer once.
    for (const QString& name : FActiveNames)
        for (const TViewerEntry& entry : FViewerList)
            if (entry.Viewer && SameText(entry.ClassName, name) &&
                std::find(viewers.begin(), viewers.end(), entry.Viewer.data()) == viewers.end())
                viewers.push_back(entry.Viewer);
    return viewers;
}

void TQVDbBlob::BuildViewers() {
    // Without a parent nothing is built; ParentChanged refreshes once a parent arrives.
    if (!parentWidget())
        return;
    TField* field = Field();
    QStringList names;
    const bool memo = field && (field->DataType() == ftMemo || field->DataType() == ftWideMemo);
    // While an HTML viewer is registered, a memo field that IsQVMemoField accepts tries the HTML
    // viewers first if its extension type is HTML and the text viewers first otherwise; the HTML
    // viewers follow in both cases.
    if (field && IsQVMemoField(field) && memo && IsHTMLViewerRegistered()) {
        names = GetMemoFieldExtType(field) == mftHTML ? RegisteredHTMLViewers()
                                                      : RegisteredTextViewers();
        names += RegisteredHTMLViewers();
    } else if (field && memo) {
        names = RegisteredTextViewers();
    } else if (field && field->IsBlob()) {
        names = RegisteredViewers();
    }
    FActiveNames = names;
    for (const QString& name : names) {
        auto found =
            std::find_if(FViewerList.begin(), FViewerList.end(),
                         [&](const TViewerEntry& e) { return SameText(e.ClassName, name); });
        // Every name gets an entry, even one whose class cannot be made, so a failed class is
        // looked up again on each build.
        if (found == FViewerList.end()) {
            FViewerList.push_back({name, nullptr});
            found = std::prev(FViewerList.end());
        }
        if (found->Viewer)
            continue;
        const QMetaObject* meta = GetClass(name);
        // Only registered classes deriving from the custom viewer are created, with the panel as
        // owner.
        if (!meta || !ClassInheritsFrom(meta, QStringLiteral("TQVDbBlobCustomViewer")))
            continue;
        auto* viewer = qobject_cast<TQVDbBlobCustomViewer*>(CreateComponent(name, this));
        if (!viewer)
            continue;
        if (viewer->Viewer())
            viewer->Viewer()->setCursor(cursor());
        found->Viewer = viewer;
    }
    QStringList filters;
    for (TQVDbBlobCustomViewer* viewer : Viewers()) {
        QString filter;
        viewer->GetDialogFilter(filter);
        filters << filter;
    }
    // The open dialog offers every active viewer's filters, in registry order.
    FOpenDialogFilters = filters.join(QLatin1Char('|'));
}

void TQVDbBlob::RefreshViewers() {
    BuildViewers();
    const std::vector<TQVDbBlobCustomViewer*> viewers = Viewers();
    // With no viewer for the field the caption only tells whether the field holds a value.
    if (viewers.empty())
        SetCaption(IsEmpty() ? QStringLiteral("NULL") : QStringLiteral("NOT NULL"));
    else
        SetCaption(QString());
    // Viewers built for another field type stay alive but hidden.
    for (const TViewerEntry& entry : FViewerList)
        if (entry.Viewer &&
            std::find(viewers.begin(), viewers.end(), entry.Viewer.data()) == viewers.end())
            entry.Viewer->HideBlobViewer();
    TField* field = Field();
    FCurrentViewer = nullptr;
    // Without an open dataset every active viewer is hidden and none is current, so show and save
    // find no viewer.
    if (!field || !field->DataSet() || !field->DataSet()->Active()) {
        for (TQVDbBlobCustomViewer* viewer : viewers)
            viewer->HideBlobViewer();
        return;
    }
    // The first viewer whose UpdateBlobViewer answers true becomes current, and every later one is
    // hidden without being asked. Example: with [image, generic] and content the image viewer
    // cannot read, it clears and answers false, and the generic viewer, which always answers true
    // after loading, becomes current. FUseOnlyGenericViewer skips every other kind.
    for (TQVDbBlobCustomViewer* viewer : viewers) {
        if (FCurrentViewer ||
            (FUseOnlyGenericViewer && !qobject_cast<TQVDbBlobGenericViewer*>(viewer))) {
            viewer->HideBlobViewer();
            continue;
        }
        if (viewer->UpdateBlobViewer())
            FCurrentViewer = viewer;
    }
}

QRect TQVDbBlob::AlignClientRect() const {
    // Four pixels of margin inside the panel around the aligned viewers.
    return TQVXBoundControl<TPanel, bcRoom>::AlignClientRect().adjusted(4, 4, -4, -4);
}

bool TQVDbBlob::eventFilter(QObject* watched, QEvent* event) {
    // The inner controls of the viewers: a click focuses the panel, a
    // double-click loads a file.
    if (watched != this && watched->isWidgetType()) {
        // A press only focuses the panel and still reaches the inner control; a double-click is
        // consumed.
        if (event->type() == QEvent::MouseButtonPress && !hasFocus())
            setFocus(Qt::MouseFocusReason);
        else if (event->type() == QEvent::MouseButtonDblClick) {
            LoadBlobFromFile();
            return true;
        }
    }
    return TQVXBoundControl<TPanel, bcRoom>::eventFilter(watched, event);
}

void TQVDbBlob::DataActiveChanged(bool active) {
    (void)active;
    // Opened or closed, the viewers are rebuilt from the link's state.
    RefreshViewers();
}

void TQVDbBlob::DataEvent(TDataEvent event, TField* field) {
    // Only a change of this panel's field, a record move, a dataset change or a layout change
    // refreshes; edits to other fields do not.
    const bool counts = (event == deFieldChange && field && field == Field()) ||
                        event == deDataSetChange || event == deDataSetScroll ||
                        event == deLayoutChange;
    if (counts)
        RefreshViewers();
}

void TQVDbBlob::ParentChanged() {
    TQVXBoundControl<TPanel, bcRoom>::ParentChanged();
    // A new parent may make BuildViewers possible for the first time.
    RefreshViewers();
}

// fileName goes by reference: a handler may set it before a dialog opens and reads the chosen file
// afterwards.
void TQVDbBlob::FireFileOperation(TBlobFileOperation operation, QString& fileName) {
    if (OnBlobFileOperation)
        OnBlobFileOperation(this, operation, fileName);
}

void TQVDbBlob::CheckEditing() {
    // Edit() false means the dataset could not enter editing; DatabaseError then raises and stops
    // the caller.
    if (!FDataLink->Edit())
        DatabaseError(QVLibMessages::ERR_NO_EDITING_DATASET());
}

void TQVDbBlob::LoadBlobFromFile() {
    QString fileName;
    // The before-load handler runs ahead of the read-only check and may preset the dialog's file
    // name.
    FireFileOperation(boBeforeLoad, fileName);
    if (FDataLink->ReadOnly())
        DatabaseError(QVLibMessages::ERR_READONLY_FIELD());
    CheckEditing();
    TFileDialogRequest request;
    request.Kind = TFileDialogKind::Open;
    // The filter that BuildViewers collected from the active viewers.
    request.Filter = FOpenDialogFilters;
    request.InitialDir = InitialDir();
    request.FileName = fileName;
    const std::optional<QString> chosen = Dialogs().FileDialog(request);
    if (!chosen)
        return;
    fileName = *chosen;
    // Only a TBlobField takes the file; other fields are left unchanged.
    if (auto* blob = qobject_cast<TBlobField*>(Field()))
        blob->LoadFromFile(fileName);
    // The viewers show the new content before the after-load handler runs.
    RefreshViewers();
    FireFileOperation(boAfterLoad, fileName);
}

void TQVDbBlob::SaveBlobToFile() {
    QString fileName;
    FireFileOperation(boBeforeSave, fileName);
    TFileDialogRequest request;
    request.Kind = TFileDialogKind::Save;
    // Without a current viewer the dialog gets no filter and no default extension.
    if (FCurrentViewer) {
        QString ext;
        FCurrentViewer->GetFileExtAndFilter(ext, request.Filter);
        // Example: ".pdf" becomes the default extension "pdf"; "pdf" gains its dot through WithDot
        // and loses it again.
        if (!IsNoExtension(ext))
            request.DefaultExt = WithDot(ext).mid(1);
    }
    request.InitialDir = InitialDir();
    request.FileName = fileName;
    // Only the overwrite prompt is taken from FSaveDialogOptions.
    request.OverwritePrompt = (FSaveDialogOptions & FileDialogOptions::ofOverwritePrompt) != 0;
    const std::optional<QString> chosen = Dialogs().FileDialog(request);
    if (!chosen)
        return;
    fileName = *chosen;
    if (auto* blob = qobject_cast<TBlobField*>(Field()))
        blob->SaveToFile(fileName);
    FireFileOperation(boAfterSave, fileName);
}

void TQVDbBlob::ClearBlobContent() {
    // Editing is checked before the before-delete handler, whereas loading runs its handler first.
    CheckEditing();
    QString fileName;
    FireFileOperation(boBeforeDelete, fileName);
    if (TField* field = Field())
        field->Clear();
    FireFileOperation(boAfterDelete, fileName);
}

void TQVDbBlob::ShowBlobContent(QObject* sender) {
    (void)sender;
    if (!FCurrentViewer)
        return;
    QString ext, filter, fileName;
    FCurrentViewer->GetFileExtAndFilter(ext, filter);
    // With no known extension the before-show handler may supply a file name whose suffix becomes
    // the extension: "report.pdf" gives ".pdf", a name without suffix gives none.
    if (IsNoExtension(ext)) {
        FireFileOperation(boBeforeShow, fileName);
        if (!fileName.isEmpty())
            ext = QFileInfo(fileName).suffix().isEmpty()
                      ? QString()
                      : QLatin1Char('.') + QFileInfo(fileName).suffix();
    }
    // Still no extension, so the content cannot be opened by type and an error is raised.
    if (IsNoExtension(ext))
        throw EComponentError(QVCommonMessages::UNSUPPORTED_FILE());
    // A viewer that shows the content itself refreshes the panel; otherwise the raw bytes go to a
    // new show file with the extension and open in the shell.
    if (FCurrentViewer->ShowContent(Field(), fileName)) {
        RefreshViewers();
    } else {
        const QByteArray bytes = Field() ? Field()->AsBytes() : QByteArray();
        OpenBlobShowFile(WriteBlobShowFile(WithDot(ext), bytes));
    }
    FireFileOperation(boAfterShow, fileName);
}

void TQVDbBlob::keyPressEvent(QKeyEvent* event) {
    // Delete clears the field directly, without the file-operation events that ClearBlobContent
    // fires.
    if (event->modifiers() == Qt::NoModifier && event->key() == Qt::Key_Delete) {
        event->accept();
        CheckEditing();
        if (TField* field = Field())
            field->Clear();
        return;
    }
    if (event->modifiers() == Qt::NoModifier && event->key() == Qt::Key_Insert) {
        event->accept();
        // Checking here raises before the before-load handler could run.
        CheckEditing();
        LoadBlobFromFile();
        return;
    }
    TQVXBoundControl<TPanel, bcRoom>::keyPressEvent(event);
}

void TQVDbBlob::mousePressEvent(QMouseEvent* event) {
    TQVXBoundControl<TPanel, bcRoom>::mousePressEvent(event);
    // Focus follows the base handler, so the panel takes focus on any button.
    setFocus(Qt::MouseFocusReason);
}

void TQVDbBlob::mouseDoubleClickEvent(QMouseEvent* event) {
    // A double-click on the panel itself loads a file, as one on an inner control does through
    // eventFilter.
    event->accept();
    LoadBlobFromFile();
}

void TQVDbBlob::DoEnter() {
    TQVXBoundControl<TPanel, bcRoom>::DoEnter();
    // Focused, the panel takes the window colour, and its bound label is placed again.
    SetColor(StyledColor(clWindow));
    PlaceBoundLabel(BoundLabel(), this);
}

void TQVDbBlob::DoExit() {
    TQVXBoundControl<TPanel, bcRoom>::DoExit();
    // The parent's colour again.
    const QVariant parentColor = parentWidget() ? parentWidget()->property("Color") : QVariant();
    SetColor(parentColor.isValid() ? TColor(parentColor.toInt()) : clBtnFace);
    PlaceBoundLabel(BoundLabel(), this);
}

// ---------------------------------------------------------------------------
// Shown contents

namespace {

// One show folder per process, created on the first write and removed with its files when reset or
// at exit.
std::unique_ptr<QTemporaryDir>& ShowFolder() {
    static std::unique_ptr<QTemporaryDir> folder;
    return folder;
}

} // namespace

QString BlobShowFolder() {
    // Empty until the first show file is written.
    return ShowFolder() ? ShowFolder()->path() : QString();
}

void RemoveBlobShowFolder() {
    // Destroying the QTemporaryDir deletes the folder and everything in it.
    ShowFolder().reset();
}

QString WriteBlobShowFile(const QString& ext, const QByteArray& bytes) {
    std::unique_ptr<QTemporaryDir>& folder = ShowFolder();
    // A folder deleted from outside is made again, under a new random name.
    if (!folder || !folder->isValid() || !QFileInfo::exists(folder->path())) {
        // QTemporaryDir makes the folder with a random name, readable by its owner only.
        folder = std::make_unique<QTemporaryDir>(GetTempDir() +
                                                 QStringLiteral("courtnote-shown-XXXXXX"));
        if (!folder->isValid()) {
            const QString reason = folder->errorString();
            // The failed folder is dropped so the next call tries again.
            folder.reset();
            throw EFCreateError(
                Format("Cannot create a folder in \"%s\". %s", {GetTempDir(), reason}));
        }
    }
    // Files are named by the current time to the second; two files in one second become, for
    // example, stamp.pdf and stamp-1.pdf.
    const QString stamp = DateTimeToYYYYMMDDHHNNSS(Variant::FromDateTime(Now()));
    const QDir dir(folder->path());
    for (int n = 0; n < 1000; ++n) {
        const QString name =
            stamp + (n == 0 ? QString() : QStringLiteral("-%1").arg(n)) + WithDot(ext);
        const QString path = dir.filePath(name);
        QFile file(path);
        // NewOnly fails on an existing name instead of overwriting it; that case tries the next
        // suffix, and any other failure raises.
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                       QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
            if (QFileInfo::exists(path))
                continue;
            throw EFCreateError(
                Format("Cannot create file \"%s\". %s", {path, file.errorString()}));
        }
        // A short write or failed flush removes the partial file before raising.
        if (file.write(bytes) != bytes.size() || !file.flush()) {
            const QString reason = file.errorString();
            file.close();
            QFile::remove(path);
            throw EFCreateError(Format("Cannot write file \"%s\". %s", {path, reason}));
        }
        return path;
    }
    // All 1000 names for this second are taken.
    throw EFCreateError(Format("Cannot create a file in \"%s\"", {folder->path()}));
}

void OpenBlobShowFile(const QString& fileName) {
    // ShellOpenFile reports failure through its result, turned here into an error naming the file.
    if (!ShellOpenFile(fileName))
        throw EComponentError(Format(QVCommonMessages::ERR_CANNOT_OPEN_FILE(), {fileName}));
}

void InitializeQVDbBlob() {
    TQVDbBlob::RegisterTextViewerClass<TQVDbBlobTextViewer>();
    // Registration prepends, so the image viewer, registered next, is tried before the generic
    // viewer.
    TQVDbBlob::RegisterViewerClass<TQVDbBlobGenericViewer>();
    TQVDbBlob::RegisterViewerClass<TQVDbBlobImageViewer>();
    // PDF content is opened through the shell by OpenBlobShowFile.
    RegisterPdfViewer([](const QString& fileName) { OpenBlobShowFile(fileName); }, false);
}

void FinalizeQVDbBlob() {
    // Removes the three viewer classes registered at initialisation, by class name.
    TQVDbBlob::UnRegisterTextViewerClass(QStringLiteral("TQVDbBlobTextViewer"));
    TQVDbBlob::UnregisterViewerClass(QStringLiteral("TQVDbBlobGenericViewer"));
    TQVDbBlob::UnregisterViewerClass(QStringLiteral("TQVDbBlobImageViewer"));
}
