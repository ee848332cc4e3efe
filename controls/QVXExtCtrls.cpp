/*
 * Qt versions of the library's extended controls. Bevel settings become QFrame shapes, and each
 * bevel setter passes its value through the flat-bevel switch first. The title bar keeps its
 * palette and bold font in step with the theme and its parent: an event filter on the parent moves
 * whenever the parent changes, and the style notifier's signals drive theme changes and previews.
 * The colour box and radio group do their own setup before calling InitBoundControl. The image
 * list cuts a bitmap file into tiles of its own size.
 */
#include "controls/QVXExtCtrls.h"

#include "foundation/QVGraphicUtils.h"
#include "foundation/QVLibMessages.h"
#include "platform/rtl/SysUtils.h"

#include <QEvent>

#include <utility>
#include <vector>

// ---------------------------------------------------------------------------

void ApplyBevels(QFrame* frame, int inner, int outer, int border) {
    if (!frame)
        return;
    // The outer bevel decides the shadow; the inner one counts only when there is no outer. E.g.
    // inner bvLowered with outer bvNone gives a sunken one-pixel panel, and both set gives a
    // two-pixel line.
    const int cut = outer != bvNone ? outer : inner;
    if (cut == bvRaised || cut == bvLowered) {
        frame->setFrameShape(QFrame::Panel);
        frame->setFrameShadow(cut == bvRaised ? QFrame::Raised : QFrame::Sunken);
        frame->setLineWidth(outer != bvNone && inner != bvNone ? 2 : 1);
    } else if (border == bsSingle) {
        // A single border shows only when the chosen bevel is neither raised nor lowered.
        frame->setFrameShape(QFrame::Box);
        frame->setFrameShadow(QFrame::Plain);
        frame->setLineWidth(1);
    } else {
        // Every other combination leaves the frame without any line.
        frame->setFrameShape(QFrame::NoFrame);
    }
}

int FollowFlatBevels(int value) {
    // While GetFlatBevels is on, every stored bevel becomes bvNone, whatever value was asked for.
    return GetFlatBevels() ? int(bvNone) : value;
}

// ---------------------------------------------------------------------------

TQVXPanel::TQVXPanel(QWidget* parent) : TPanel(parent) {
    SetParentBackground(false);
    // The defaults go through the overridden setters, so with flat bevels on the panel starts
    // without any.
    SetBevelInner(bvNone);
    SetBevelOuter(bvRaised);
}

void TQVXPanel::SetBevelInner(int value) {
    TPanel::SetBevelInner(FollowFlatBevels(value));
}

void TQVXPanel::SetBevelOuter(int value) {
    TPanel::SetBevelOuter(FollowFlatBevels(value));
}

// ---------------------------------------------------------------------------

TQVXTitle::TQVXTitle(QWidget* parent) : TQVXPanel(parent) {
    // The parent's filter goes in first so its later font changes are caught; Loaded then takes
    // the theme colours and the bold font once.
    WatchParent();
    Loaded();
    // Each theme change reruns Loaded to take the new highlight colours.
    connect(&TStyleNotifier::Instance(), &TStyleNotifier::StyleChanged, this, [this] { Loaded(); });
    // Every subtree preview reaches this bar; Preview itself discards those whose root does not
    // contain it.
    connect(&TStyleNotifier::Instance(), &TStyleNotifier::SubtreeStyled, this, &TQVXTitle::Preview);
}

void TQVXTitle::Loaded() {
    // The base class's Loaded runs before the colours and font are set here.
    TQVXPanel::Loaded();
    SetColor(StyledColor(clHighlight));
    SetTextColor(StyledColor(clHighlightText));
    TakeParentFont();
    update();
}

void TQVXTitle::SetTextColor(TColor color) {
    // Only WindowText changes; the rest of the current palette is kept.
    QPalette p = palette();
    p.setColor(QPalette::WindowText, TColorToQColor(color));
    setPalette(p);
}

// Inside a previewed subtree the bar shows the previewed style's highlight;
// its Color stays the program's.
void TQVXTitle::Preview(const QString& styleName, QWidget* root) {
    // A null root, or a root that is neither this bar nor one of its ancestors, leaves the bar
    // unchanged.
    if (!root || (root != this && !root->isAncestorOf(this)))
        return;
    QPalette p = palette();
    p.setColor(QPalette::Window,
               TColorToQColor(TStyleManager::StyleColorToRGB(styleName, clHighlight)));
    p.setColor(QPalette::WindowText,
               TColorToQColor(TStyleManager::StyleColorToRGB(styleName, clHighlightText)));
    setPalette(p);
    update();
}

void TQVXTitle::TakeParentFont() {
    // Without a parent, the bar's own font is made bold.
    QFont f = parentWidget() ? parentWidget()->font() : font();
    f.setBold(true);
    // The font is set only when it differs, so an unchanged font triggers no font change.
    if (f != font())
        setFont(f);
}

void TQVXTitle::WatchParent() {
    // QPointer turns null if the old parent was destroyed, so removal is skipped then.
    if (FWatchedParent)
        FWatchedParent->removeEventFilter(this);
    FWatchedParent = parentWidget();
    if (FWatchedParent)
        FWatchedParent->installEventFilter(this);
}

// After reparenting, the filter moves to the new parent and its font is taken.
void TQVXTitle::ParentChanged() {
    TQVXPanel::ParentChanged();
    WatchParent();
    TakeParentFont();
}

bool TQVXTitle::eventFilter(QObject* watched, QEvent* event) {
    // Only the watched parent's font changes matter; every event still goes on to the base filter,
    // whose result decides whether it is consumed.
    if (watched == FWatchedParent && event->type() == QEvent::FontChange)
        TakeParentFont();
    return TQVXPanel::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------

TQVXSplitter::TQVXSplitter(QWidget* parent) : TSplitter(parent) {
    SetAutoSnap(false);
}

bool TQVXSplitter::CanResize(int& newSize) {
    // MinSize itself is refused too: with MinSize 30, a size of 30 fails and 31 goes on to the
    // base check.
    if (newSize < MinSize() + 1)
        return false;
    return TSplitter::CanResize(newSize);
}

// ---------------------------------------------------------------------------

namespace {

struct TNamedColor {
    TColor Color;
    const char* Name;
};

// The colours of the box: the standard ones, the extended ones, then the system
// colours, each with the name the list shows.
const std::vector<TNamedColor>& BoxColors() {
    // A static local, built on the first call and shared by every box.
    static const std::vector<TNamedColor> colors{
        {clBlack, "Black"},
        {clMaroon, "Maroon"},
        {clGreen, "Green"},
        {clOlive, "Olive"},
        {clNavy, "Navy"},
        {clPurple, "Purple"},
        {clTeal, "Teal"},
        {clGray, "Gray"},
        {clSilver, "Silver"},
        {clRed, "Red"},
        {clLime, "Lime"},
        {clYellow, "Yellow"},
        {clBlue, "Blue"},
        {clFuchsia, "Fuchsia"},
        {clAqua, "Aqua"},
        {clWhite, "White"},
        {clMoneyGreen, "Money Green"},
        {clSkyBlue, "Sky Blue"},
        {clCream, "Cream"},
        {clMedGray, "Medium Gray"},
        {clActiveBorder, "Active Border"},
        {clActiveCaption, "Active Caption"},
        {clAppWorkSpace, "Application Workspace"},
        {clBackground, "Background"},
        {clBtnFace, "Button Face"},
        {clBtnHighlight, "Button Highlight"},
        {clBtnShadow, "Button Shadow"},
        {clBtnText, "Button Text"},
        {clCaptionText, "Caption Text"},
        {clDefault, "Default"},
        {clGradientActiveCaption, "Gradient Active Caption"},
        {clGradientInactiveCaption, "Gradient Inactive Caption"},
        {clGrayText, "Gray Text"},
        {clHighlight, "Highlight Background"},
        {clHighlightText, "Highlight Text"},
        {clHotLight, "Hot Light"},
        {clInactiveBorder, "Inactive Border"},
        {clInactiveCaption, "Inactive Caption"},
        {clInactiveCaptionText, "Inactive Caption Text"},
        {clInfoBk, "Info Background"},
        {clInfoText, "Info Text"},
        {clMenu, "Menu Background"},
        {clMenuBar, "Menu Bar"},
        {clMenuHighlight, "Menu Highlight"},
        {clMenuText, "Menu Text"},
        {clNone, "None"},
        {clScrollBar, "Scroll Bar"},
        {cl3DDkShadow, "3D Dark Shadow"},
        {cl3DLight, "3D Light"},
        {clWindow, "Window Background"},
        {clWindowFrame, "Window Frame"},
        {clWindowText, "Window Text"},
    };
    return colors;
}

} // namespace

TQVXColorBox::TQVXColorBox(QWidget* parent) : TQVXBoundControl(parent) {
    // Entries are added in list order, each under its Latin-1 name.
    for (const TNamedColor& c : BoxColors())
        AddColor(c.Color, QString::fromLatin1(c.Name));
    // Runs after all items exist, so every item gets the size hint.
    UpdateItemHeight();
    InitBoundControl();
}

void TQVXColorBox::UpdateItemHeight() {
    int charWidth = 0, editHeight = 0;
    GetEditMetrics(font(), true, charWidth, editHeight);
    // E.g. an edit height of 22 gives items 16 pixels high.
    FItemHeight = editHeight - 6;
    for (int i = 0; i < count(); ++i)
        setItemData(i, QSize(0, FItemHeight), Qt::SizeHintRole);
}

void TQVXColorBox::FontChanged() {
    // The item height follows the font before the bounds are applied again.
    UpdateItemHeight();
    TQVXBoundControl::FontChanged();
}

// ---------------------------------------------------------------------------

TQVXRadioGroup::TQVXRadioGroup(QWidget* parent) : TQVXBoundControl(parent) {
    // SetParentColor(false) also turns on auto-fill, so the group paints its own background.
    SetParentColor(false);
    SetTabStop(true);
    InitBoundControl();
}

void TQVXRadioGroup::SetParentColor(bool value) {
    FParentColor = value;
    // With the parent's colour the group paints no background of its own.
    setAutoFillBackground(!value);
    update();
}

// ---------------------------------------------------------------------------

TQVXImage::TQVXImage(QWidget* parent) : TQVXBoundControl(parent) {
    setFocusPolicy(Qt::NoFocus);
    InitBoundControl();
}

// ---------------------------------------------------------------------------

int ImageListTileCount(int pictureSize, int tileSize) {
    // E.g. 64 with tile 16 gives 4; 50 with 16 gives 1 (a remainder), and so do 16 with 16 and any
    // tile of 0 or less.
    if (tileSize > 0 && pictureSize > tileSize && pictureSize % tileSize == 0)
        return pictureSize / tileSize;
    return 1;
}

TQVXImageList::TQVXImageList(QObject* owner) : TImageList(owner) {}

void TQVXImageList::LoadImages(const QString& fileName) {
    TFileStream stream(fileName, fmOpenRead | fmShareDenyNone);
    // Only a bitmap passes; any other detected format raises before anything is decoded or added.
    if (DetectPictureFormat(&stream) != pfBitmap)
        throw EInvalidGraphic(Format(IMMAGINI_NON_COMPATIBILI(), {fileName}));
    TBitmap bitmap;
    bitmap.LoadFromStream(stream);
    const QImage& picture = bitmap.Image();
    // A side that is not an exact multiple counts as one tile, taken from the top-left corner at
    // the list's size.
    const int columns = ImageListTileCount(picture.width(), Width());
    const int rows = ImageListTileCount(picture.height(), Height());
    // Every tile is cut first, so that a failure adds nothing.
    std::vector<std::pair<QImage, QColor>> tiles;
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column) {
            // A new bitmap of the list's size (a short last tile is padded with black).
            const QImage tile = picture.copy(column * Width(), row * Height(), Width(), Height())
                                    .convertToFormat(QImage::Format_RGB32);
            // The mask colour is the tile's bottom-left pixel.
            tiles.emplace_back(tile, tile.pixelColor(0, tile.height() - 1));
        }
    for (const auto& [tile, mask] : tiles)
        AddMasked(tile, mask);
}
