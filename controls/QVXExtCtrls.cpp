#include "controls/QVXExtCtrls.h"

#include "foundation/QVLibMessages.h"
#include "platform/rtl/SysUtils.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QPainter>
#include <QRadioButton>
#include <QResizeEvent>

// ---------------------------------------------------------------------------

void ApplyBevels(QFrame* frame, TBevelCut inner, TBevelCut outer, TBorderStyle border) {
    if (!frame)
        return;
    const TBevelCut cut = outer != bvNone ? outer : inner;
    if (cut == bvRaised || cut == bvLowered) {
        frame->setFrameShape(QFrame::Panel);
        frame->setFrameShadow(cut == bvRaised ? QFrame::Raised : QFrame::Sunken);
        frame->setLineWidth(outer != bvNone && inner != bvNone ? 2 : 1);
    } else if (border == bsSingle) {
        frame->setFrameShape(QFrame::Box);
        frame->setFrameShadow(QFrame::Plain);
        frame->setLineWidth(1);
    } else {
        frame->setFrameShape(QFrame::NoFrame);
    }
}

TBevelCut FollowFlatBevels(TBevelCut value) {
    return GetFlatBevels() ? bvNone : value;
}

namespace {

TBevelCut ToBevel(int value) {
    return value >= bvNone && value <= bvSpace ? TBevelCut(value) : bvNone;
}

} // namespace

// ---------------------------------------------------------------------------

TQVXPanel::TQVXPanel(QWidget* parent) : QFrame(parent) {
    FBevelOuter = GetFlatBevels() ? bvNone : bvRaised;
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);
    UpdateFrame();
}

void TQVXPanel::SetCaption(const QString& value) {
    FCaption = value;
    update();
}

void TQVXPanel::SetColor(TColor value) {
    FColor = value;
    update();
}

void TQVXPanel::SetBevelInner(int value) {
    FBevelInner = FollowFlatBevels(ToBevel(value));
    UpdateFrame();
}

void TQVXPanel::SetBevelOuter(int value) {
    FBevelOuter = FollowFlatBevels(ToBevel(value));
    UpdateFrame();
}

void TQVXPanel::SetBorderStyle(int value) {
    FBorderStyle = value == bsSingle ? bsSingle : bsNone;
    UpdateFrame();
}

void TQVXPanel::SetParentBackground(bool value) {
    FParentBackground = value;
    setAutoFillBackground(!value);
    update();
}

void TQVXPanel::UpdateFrame() {
    ApplyBevels(this, FBevelInner, FBevelOuter, FBorderStyle);
    update();
}

QColor TQVXPanel::TextColor() const {
    return palette().color(QPalette::WindowText);
}

void TQVXPanel::paintEvent(QPaintEvent* event) {
    if (!FParentBackground) {
        // The colour is resolved at painting, so a system colour follows the theme.
        QPainter p(this);
        p.fillRect(rect(), TColorToQColor(FColor));
    }
    QFrame::paintEvent(event);
    if (!FCaption.isEmpty()) {
        QPainter p(this);
        p.setPen(TextColor());
        p.drawText(contentsRect(), Qt::AlignCenter, FCaption);
    }
}

// ---------------------------------------------------------------------------

TQVXTitle::TQVXTitle(QWidget* parent) : TQVXPanel(parent) {
    SetParentBackground(false);
    WatchParent();
    Loaded();
}

void TQVXTitle::Loaded() {
    SetColor(StyledColor(clHighlight));
    FFontColor = StyledColor(clHighlightText);
    TakeParentFont();
    update();
}

void TQVXTitle::TakeParentFont() {
    QFont f = parentWidget() ? parentWidget()->font() : font();
    f.setBold(true);
    if (f != font() || !font().bold())
        setFont(f);
}

void TQVXTitle::WatchParent() {
    if (FWatchedParent)
        FWatchedParent->removeEventFilter(this);
    FWatchedParent = parentWidget();
    if (FWatchedParent)
        FWatchedParent->installEventFilter(this);
}

bool TQVXTitle::event(QEvent* event) {
    const bool result = TQVXPanel::event(event);
    switch (event->type()) {
    case QEvent::ApplicationPaletteChange:
    case QEvent::StyleChange:
        Loaded();
        break;
    case QEvent::ParentChange:
        WatchParent();
        TakeParentFont();
        break;
    default:
        break;
    }
    return result;
}

bool TQVXTitle::eventFilter(QObject* watched, QEvent* event) {
    if (watched == FWatchedParent && event->type() == QEvent::FontChange)
        TakeParentFont();
    return TQVXPanel::eventFilter(watched, event);
}

QColor TQVXTitle::TextColor() const {
    return TColorToQColor(FFontColor);
}

// ---------------------------------------------------------------------------

TQVXSplitter::TQVXSplitter(Qt::Orientation orientation, QWidget* parent)
    : QSplitter(orientation, parent) {
    setChildrenCollapsible(false);
    connect(this, &QSplitter::splitterMoved, this, [this](int, int index) { Moved(index); });
}

void TQVXSplitter::resizeEvent(QResizeEvent* event) {
    QSplitter::resizeEvent(event);
    FAcceptedSizes = sizes();
}

void TQVXSplitter::Moved(int index) {
    const QList<int> now = sizes();
    const bool refused = index >= 1 && index < now.size() &&
                         (!CanResize(now.at(index - 1)) || !CanResize(now.at(index)));
    if (refused && FAcceptedSizes.size() == now.size())
        setSizes(FAcceptedSizes);
    else
        FAcceptedSizes = now;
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

QIcon ColorSwatch(TColor color, int size) {
    QPixmap pm(size, size);
    pm.fill(TColorToQColor(color));
    QPainter p(&pm);
    p.setPen(Qt::black);
    p.drawRect(0, 0, size - 1, size - 1);
    return QIcon(pm);
}

} // namespace

TQVXColorBox::TQVXColorBox(QWidget* parent) : TQVXBoundControl(parent) {
    for (const TNamedColor& c : BoxColors())
        addItem(ColorSwatch(c.Color, 12), QString::fromLatin1(c.Name), QVariant(int(c.Color)));
    UpdateItemHeight();
    InitBoundControl();
}

TColor TQVXColorBox::Selected() const {
    return currentIndex() >= 0 ? Colors(currentIndex()) : clBlack;
}

TColor TQVXColorBox::Colors(int index) const {
    return TColor(itemData(index).toInt());
}

void TQVXColorBox::SetSelected(TColor value) {
    const int index = findData(QVariant(int(value)));
    if (index >= 0) {
        setCurrentIndex(index);
        return;
    }
    addItem(ColorSwatch(value, 12), QStringLiteral("$") + ColorToHex(value), QVariant(int(value)));
    setCurrentIndex(count() - 1);
    UpdateItemHeight();
}

void TQVXColorBox::UpdateItemHeight() {
    int charWidth = 0, editHeight = 0;
    GetEditMetrics(font(), true, charWidth, editHeight);
    FItemHeight = editHeight - 6;
    for (int i = 0; i < count(); ++i)
        setItemData(i, QSize(0, FItemHeight), Qt::SizeHintRole);
}

bool TQVXColorBox::event(QEvent* event) {
    // The item height follows the font before the bounds are applied again.
    if (event->type() == QEvent::FontChange)
        UpdateItemHeight();
    return TQVXBoundControl::event(event);
}

// ---------------------------------------------------------------------------

TQVXRadioGroup::TQVXRadioGroup(QWidget* parent)
    : TQVXBoundControl(parent), FLayout(new QGridLayout(this)) {
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(true);
    InitBoundControl();
}

TQVXRadioGroup::~TQVXRadioGroup() = default;

void TQVXRadioGroup::SetItems(const QStringList& value) {
    FItems = value;
    Rebuild();
}

int TQVXRadioGroup::ItemIndex() const {
    for (std::size_t i = 0; i < FButtons.size(); ++i)
        if (FButtons[i]->isChecked())
            return int(i);
    return -1;
}

void TQVXRadioGroup::SetItemIndex(int value) {
    for (std::size_t i = 0; i < FButtons.size(); ++i) {
        // Exclusive buttons cannot all be unchecked one by one.
        FButtons[i]->setAutoExclusive(false);
        FButtons[i]->setChecked(int(i) == value);
        FButtons[i]->setAutoExclusive(true);
    }
}

void TQVXRadioGroup::SetColumns(int value) {
    FColumns = value < 1 ? 1 : value;
    Rebuild();
}

void TQVXRadioGroup::SetParentColor(bool value) {
    FParentColor = value;
    setAutoFillBackground(!value);
}

void TQVXRadioGroup::Rebuild() {
    const int index = ItemIndex();
    for (QRadioButton* b : FButtons)
        b->deleteLater();
    FButtons.clear();
    const int rows = (int(FItems.size()) + FColumns - 1) / FColumns;
    for (int i = 0; i < FItems.size(); ++i) {
        auto* b = new QRadioButton(FItems.at(i), this);
        b->setFocusPolicy(Qt::NoFocus);
        connect(b, &QRadioButton::clicked, this, [this] {
            if (OnClick)
                OnClick(this);
        });
        FLayout->addWidget(b, rows ? i % rows : 0, rows ? i / rows : 0);
        FButtons.push_back(b);
    }
    SetItemIndex(index < int(FButtons.size()) ? index : -1);
}

// ---------------------------------------------------------------------------

TQVXImage::TQVXImage(QWidget* parent)
    : TQVXBoundControl(parent), FPicture(std::make_unique<TPicture>()) {
    setFocusPolicy(Qt::NoFocus);
    InitBoundControl();
}

TQVXImage::~TQVXImage() = default;

void TQVXImage::SetGraphic(const TGraphic* graphic) {
    FPicture->Assign(graphic);
    update();
}

void TQVXImage::SetStretch(bool value) {
    FStretch = value;
    update();
}

void TQVXImage::paintEvent(QPaintEvent*) {
    if (FPicture->Empty())
        return;
    QPainter p(this);
    const QImage& image = FPicture->Graphic()->Image();
    if (FStretch)
        p.drawImage(rect(), image);
    else
        p.drawImage(QPoint(0, 0), image);
}

// ---------------------------------------------------------------------------

int ImageListTileCount(int pictureSize, int tileSize) {
    if (tileSize > 0 && pictureSize > tileSize && pictureSize % tileSize == 0)
        return pictureSize / tileSize;
    return 1;
}

TQVXImageList::TQVXImageList(QObject* owner) : QObject(owner) {}

void TQVXImageList::SetWidth(int value) {
    if (value == FWidth)
        return;
    // Pictures of another size no longer fit: the list starts again.
    FWidth = value;
    Clear();
}

void TQVXImageList::SetHeight(int value) {
    if (value == FHeight)
        return;
    FHeight = value;
    Clear();
}

void TQVXImageList::Clear() {
    FImages.clear();
}

int TQVXImageList::AddMasked(const QImage& image, const QColor& maskColor) {
    QImage tile(FWidth, FHeight, QImage::Format_ARGB32);
    tile.fill(Qt::transparent);
    {
        QPainter p(&tile);
        p.drawImage(QPoint(0, 0), image.convertToFormat(QImage::Format_ARGB32));
    }
    const QRgb mask = maskColor.rgb();
    for (int y = 0; y < tile.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(tile.scanLine(y));
        for (int x = 0; x < tile.width(); ++x)
            if ((line[x] & 0xFFFFFF) == (mask & 0xFFFFFF) && qAlpha(line[x]) == 255)
                line[x] = qRgba(0, 0, 0, 0);
    }
    FImages.push_back({tile, maskColor});
    return Count() - 1;
}

QImage TQVXImageList::Image(int index) const {
    if (index < 0 || index >= Count())
        return QImage();
    return FImages[std::size_t(index)].Image;
}

QColor TQVXImageList::MaskColor(int index) const {
    if (index < 0 || index >= Count())
        return QColor();
    return FImages[std::size_t(index)].Mask;
}

void TQVXImageList::LoadImages(const QString& fileName) {
    TFileStream stream(fileName, fmOpenRead | fmShareDenyNone);
    if (DetectPictureFormat(&stream) != pfBitmap)
        throw EInvalidGraphic(Format(IMMAGINI_NON_COMPATIBILI(), {fileName}));
    TBitmap bitmap;
    bitmap.LoadFromStream(stream);
    const QImage& picture = bitmap.Image();
    const int columns = ImageListTileCount(picture.width(), FWidth);
    const int rows = ImageListTileCount(picture.height(), FHeight);
    // Cut every tile first, so that a failure adds nothing.
    std::vector<std::pair<QImage, QColor>> tiles;
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column) {
            const QImage tile = picture.copy(column * FWidth, row * FHeight, FWidth, FHeight);
            tiles.emplace_back(tile, tile.pixelColor(0, tile.height() - 1));
        }
    for (const auto& [tile, mask] : tiles)
        AddMasked(tile, mask);
}
