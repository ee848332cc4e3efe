/*
 * Places and draws shot symbols on a court picture, and maps clicks on it to picture pixels.
 * TCoordsInfo fits a picture into a container, keeping its aspect ratio and centring it in the
 * spare room. It also shifts a container point into the fitted picture's coordinates. TTiroImage
 * is one shot's symbol: it picks an SVG file from the shot and the settings, and sizes and centres
 * itself on the shot's position. TShotMapView owns the picture and the symbols and repaints them.
 * It caches decoded court pictures, the scaled picture, symbol file lookups and rendered SVG
 * pixmaps, and places the symbols again whenever its size or picture changes.
 */
#include "ui/court/ShotMap.h"

#include "model/CNConfig.h"
#include "model/CNScoringLib.h"
#include "platform/rtl/SysUtils.h"

#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <QHelpEvent>
#include <QImageReader>
#include <QPainter>
#include <QSvgRenderer>
#include <QToolTip>

#include <algorithm>

// ---------------------------------------------------------------------------
// TCoordsInfo

TCoordsInfo::TCoordsInfo(const QWidget* container, const QImage* picture)
    : TCoordsInfo(container, picture, QPoint(-1, -1)) {}

// The two-argument constructor passes (-1, -1) as the click point.
TCoordsInfo::TCoordsInfo(const QWidget* container, const QImage* picture, QPoint clickPoint)
    : FContainer(container), FImage(picture) {
    SetClickPoint(clickPoint);
}

// Recompute shifts the stored point by half the side margin, so after this call the point is
// relative to the fitted picture.
void TCoordsInfo::SetClickPoint(QPoint value) {
    FClickPoint = value;
    Recompute();
}

// Take a 300x100 container and a 200x100 picture: a = 1.5 and b = 1.0, so dx = 100 and the click
// moves 50 left. MappaRect is then 201x100, the offsets are (50, 0) and PictureRect is (50, 0,
// 200, 100). Equal ratios leave no margin and MappaRect equals the container.
void TCoordsInfo::Recompute() {
    FMappaRect = QRect();
    FPictureRect = QRect();
    FMappaRectOffsetX = 0;
    FMappaRectOffsetY = 0;
    if (!IsClickPointSet() || !FContainer || !FImage)
        return;
    const int pw = FImage->width();
    const int ph = FImage->height();
    // without a picture there is nothing to fit (and nothing to divide by)
    if (pw <= 0 || ph <= 0)
        return;
    int cw = FContainer->width();
    int ch = FContainer->height();
    const double a = double(cw) / pw;
    const double b = double(ch) / ph;
    int dx = 0;
    int dy = 0;
    // the picture's own size on the fitted side, without MappaRect's extra pixel
    int fittedW = cw;
    int fittedH = ch;
    if (a > b) {
        // the container is relatively wider: room on the left and the right
        dx = static_cast<int>(cw - pw * b);
        FClickPoint.rx() -= dx / 2;
        fittedW = cw - dx;
        cw = cw - dx + 1;
    } else if (a < b) {
        dy = static_cast<int>(ch - ph * a);
        FClickPoint.ry() -= dy / 2;
        fittedH = ch - dy;
        ch = ch - dy + 1;
    }
    FMappaRect = QRect(0, 0, cw, ch);
    FMappaRectOffsetX = dx / 2;
    FMappaRectOffsetY = dy / 2;
    FPictureRect = QRect(FMappaRectOffsetX, FMappaRectOffsetY, fittedW, fittedH);
}

// In the 300x100 example, a click at container x = 150 is stored as 100 and maps to pixel 100 *
// 200 / 200 = 100. The 64-bit product keeps large coordinates times large widths from overflowing.
QPoint TCoordsInfo::PicturePixel() const {
    const QPoint none(-1, -1);
    if (!IsClickPointSet() || FPictureRect.isEmpty())
        return none;
    // the room beside or below the picture lies past its size: no pixel there
    const int x = FClickPoint.x();
    const int y = FClickPoint.y();
    if (x >= FPictureRect.width() || y >= FPictureRect.height())
        return none;
    const qint64 px = qint64(x) * FImage->width() / FPictureRect.width();
    const qint64 py = qint64(y) * FImage->height() / FPictureRect.height();
    return QPoint(static_cast<int>(px), static_cast<int>(py));
}

// Rejects the picture's two configured colours, the no-score one and the off-court one; any other
// pixel in the picture is a valid shot point.
bool TCoordsInfo::IsValidShotPoint() const {
    const QPoint pixel = PicturePixel();
    if (pixel.x() < 0)
        return false;
    const QRgb rgb = FImage->pixel(pixel);
    // a colour value as the settings store them: red in the low byte
    const int value = qRed(rgb) | qGreen(rgb) << 8 | qBlue(rgb) << 16;
    return value != NoScoreColorValue && value != OffCourtColorValue;
}

// ---------------------------------------------------------------------------
// TTiroImage

namespace {

const QString LineBreak = QStringLiteral("\n");

// The file of the images folder, or empty when it does not exist.
QString ExistingImageFile(const QString& name) {
    const QString file = GetImagesPath() + name;
    return QFileInfo::exists(file) ? file : QString();
}

} // namespace

TTiroImage::TTiroImage(ICNShotMapOwner* owner) : FOwner(owner) {}

// The "_ro" suffix depends on this flag, so the file name is rebuilt.
void TTiroImage::SetReadOnly(bool value) {
    if (FReadOnly == value)
        return;
    FReadOnly = value;
    UpdateFileName();
    Repaint();
}

// Both the file name and the bounds depend on the shot, so both are recomputed.
void TTiroImage::SetTiro(TCNShoot* value) {
    FTiro = TInstantRef<TCNShoot>::Share(value);
    UpdateFileName();
    RecomputeCoords();
}

void TTiroImage::SetVisible(bool value) {
    if (FVisible == value)
        return;
    FVisible = value;
    Repaint();
}

// A missing file leaves the name empty, and paintEvent skips symbols without a file. A view caches
// the lookup; without a view, the disk is checked on each call.
void TTiroImage::UpdateFileName() {
    FFileName.clear();
    if (!FTiro)
        return;
    const QString name =
        SymbolFileName(*FTiro, FReadOnly, GetCNRegistry()->MappaTiro_ColoriDiversi());
    if (TShotMapView* view = FOwner ? FOwner->ShotMapView() : nullptr)
        FFileName = view->SymbolFile(name);
    else
        FFileName = ExistingImageFile(name);
}

// With different colours, a made read-only shot of quarter "2T" gives "2T/ok_ro.svg". Without
// colours a missed shot gives "ko.svg". An empty folder adds no slash.
QString TTiroImage::SymbolFileName(const TCNShoot& shot, bool readOnly, bool differentColors) {
    QString folder;
    if (differentColors) {
        if (const TCNEvent* event = shot.Evento())
            folder = QuarterFolder(event->TempoDiGioco());
        if (!folder.isEmpty())
            folder += QLatin1Char('/');
    }
    return folder + (shot.Made() ? QStringLiteral("ok") : QStringLiteral("ko")) +
           (readOnly ? QStringLiteral("_ro") : QString()) + QStringLiteral(".svg");
}

// A null quarter, an Id containing "S", or an Id whose first character reads as a number above 4
// all get "S". A first character that is not a digit reads as 0. An empty Id returns an empty
// folder.
QString TTiroImage::QuarterFolder(const TCNQuarter* quarter) {
    const QString extraTime = QStringLiteral("S");
    if (!quarter)
        return extraTime;
    const QString id = quarter->Id();
    // "5T" and on: quarters the colours do not go to
    if (id.contains(extraTime) || StrToIntDef(id.left(1), 0) > 4)
        return extraTime;
    // The Id comes from the game file: only a plain name is a folder of the
    // images folder; anything else ("..", a path) gets the uncoloured symbol.
    for (const QChar c : id)
        if (c.unicode() > 0x7F || !c.isLetterOrNumber())
            return QString();
    return id;
}

// Size setting 0 halves the side, 2 doubles it, and any other value keeps it. With 5 percent,
// length 400 and setting 2 the side is 40. A negative result becomes 0.
int TTiroImage::SymbolSide(int percent, int length, int simbolSize) {
    double factor = 1;
    if (simbolSize == 0)
        factor = 0.5;
    else if (simbolSize == 2)
        factor = 2;
    return std::max(0, static_cast<int>(factor * (percent * length) / 100));
}

// Each " - " in the description becomes a line break. The player's description, when the shot's
// map has a player, goes on a last line.
QString TTiroImage::ShotHint(const TCNShoot& shot) {
    QString hint = shot.Description();
    hint.replace(QStringLiteral(" - "), LineBreak);
    if (const TCNShootingMap* map = shot.ShootingMap())
        if (const TCNPlayer* player = map->Player())
            hint += LineBreak + player->Description();
    return hint;
}

void TTiroImage::RecomputeCoords() {
    TShotMapView* view = FOwner ? FOwner->ShotMapView() : nullptr;
    // Empty bounds leave the symbol unpainted and never found by SymbolAt.
    if (!view || !FTiro) {
        FBounds = QRect();
        return;
    }
    const TCoordsInfo coords(view, &view->Picture(), QPoint(0, 0));
    const QPoint at = TCNShoot::NormalizedToRect(FTiro->Coords(), coords.MappaRect());
    const QSize owner = FOwner->ShotOwnerSize();
    // The length is the owner's smaller side after removing the picture margins on both sides.
    const int length = std::min(owner.width() - 2 * coords.MappaRectOffsetX(),
                                owner.height() - 2 * coords.MappaRectOffsetY());
    const int side =
        SymbolSide(FOwner->ShotSizePercent(), length, GetCNRegistry()->MappaTiro_SimbolSize());
    // The symbol is centred on the shot's point, shifted by the picture margin.
    FBounds = QRect(coords.MappaRectOffsetX() + at.x() - side / 2,
                    coords.MappaRectOffsetY() + at.y() - side / 2, side, side);
    view->update();
}

void TTiroImage::Repaint() const {
    if (TShotMapView* view = FOwner ? FOwner->ShotMapView() : nullptr)
        view->update();
}

// ---------------------------------------------------------------------------
// TShotMapView

TShotMapView::TShotMapView(QWidget* parent) : QWidget(parent) {
    // The Mid background fills the margins beside or below the fitted picture.
    setBackgroundRole(QPalette::Mid);
    setAutoFillBackground(true);
}

TShotMapView::~TShotMapView() = default;

namespace {

// Every player frame shows one of a few court pictures: each file is decoded
// once, and again only when it changes on disk.
QImage ReadCourtPicture(const QString& fileName) {
    struct TDecoded {
        QDateTime Modified;
        qint64 Size;
        QImage Picture;
    };
    // Entries are keyed by absolute path and reused only while the file still exists with the same
    // modification time and size.
    static QHash<QString, TDecoded> decoded;
    const QFileInfo info(fileName);
    const QString key = info.absoluteFilePath();
    const auto found = decoded.constFind(key);
    if (found != decoded.constEnd() && info.exists() && found->Modified == info.lastModified() &&
        found->Size == info.size())
        return found->Picture;
    QImageReader reader(fileName);
    QImage picture = reader.read();
    // A file that fails to decode is not cached, and the error propagates to the caller.
    if (picture.isNull())
        throw EFOpenError(
            QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, reader.errorString()));
    // At 16 entries the whole cache is emptied, not just the oldest entry.
    if (decoded.size() >= 16)
        decoded.clear();
    decoded.insert(key, TDecoded{info.lastModified(), info.size(), picture});
    return picture;
}

} // namespace

void TShotMapView::LoadPicture(const QString& fileName) {
    // When reading fails, the exception leaves the current picture in place.
    SetPicture(ReadCourtPicture(fileName));
}

void TShotMapView::SetPicture(const QImage& picture) {
    FPicture = picture;
    // The scaled copy is dropped so that paintEvent scales the new picture. Symbols are placed
    // again because MappaRect depends on the picture's shape.
    FScaled = QPixmap();
    RecomputeSymbols();
    update();
}

TCoordsInfo TShotMapView::Coords() const {
    // The (0, 0) click point only makes Recompute compute the geometry; it returns early while no
    // point is set.
    return TCoordsInfo(this, &FPicture, QPoint(0, 0));
}

// The view owns each symbol; the returned pointer stays usable until the symbol is cleared or
// taken.
TTiroImage* TShotMapView::AddSymbol(std::unique_ptr<TTiroImage> symbol) {
    FSymbols.push_back(std::move(symbol));
    update();
    return FSymbols.back().get();
}

TTiroImage* TShotMapView::AddShotSymbol(ICNShotMapOwner* owner, TCNShoot* shot, bool readOnly) {
    auto symbol = std::make_unique<TTiroImage>(owner);
    // Read-only is set before the shot, so SetTiro builds the file name with the final flag.
    symbol->SetReadOnly(readOnly);
    symbol->SetTiro(shot);
    symbol->SetVisible(true);
    return AddSymbol(std::move(symbol));
}

// Removes every symbol except keep; a null keep removes them all.
void TShotMapView::ClearSymbols(const TTiroImage* keep) {
    std::erase_if(FSymbols,
                  [keep](const std::unique_ptr<TTiroImage>& s) { return s.get() != keep; });
    update();
}

// Hands ownership back to the caller; a symbol the view does not hold gives null.
std::unique_ptr<TTiroImage> TShotMapView::TakeSymbol(const TTiroImage* symbol) {
    const auto found = std::find_if(FSymbols.begin(), FSymbols.end(),
                                    [symbol](const auto& s) { return s.get() == symbol; });
    if (found == FSymbols.end())
        return nullptr;
    std::unique_ptr<TTiroImage> taken = std::move(*found);
    FSymbols.erase(found);
    update();
    return taken;
}

// Searches from the end because later symbols are painted on top.
TTiroImage* TShotMapView::SymbolAt(QPoint point) const {
    for (auto it = FSymbols.rbegin(); it != FSymbols.rend(); ++it)
        if ((*it)->Visible() && (*it)->BoundsRect().contains(point))
            return it->get();
    return nullptr;
}

void TShotMapView::RecomputeSymbols() {
    // The recorded size lets paintEvent notice a size it never got a resize event for.
    FPlacedSize = size();
    for (const auto& symbol : FSymbols)
        symbol->RecomputeCoords();
    update();
}

bool TShotMapView::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        if (const TTiroImage* symbol = SymbolAt(help->pos())) {
            // The tip is bound to the symbol's bounds, so it hides when the cursor leaves the
            // symbol.
            QToolTip::showText(help->globalPos(), symbol->Hint(), this, symbol->BoundsRect());
            return true;
        }
        // With no symbol under the cursor and no tooltip of its own, the view hides any visible
        // tip.
        if (toolTip().isEmpty()) {
            QToolTip::hideText();
            event->ignore();
            return true;
        }
    }
    return QWidget::event(event);
}

void TShotMapView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    RecomputeSymbols();
}

void TShotMapView::paintEvent(QPaintEvent*) {
    // a hidden view gets no resize events (an export renders a view never shown)
    if (size() != FPlacedSize)
        RecomputeSymbols();
    QPainter painter(this);
    const QRect target = Coords().PictureRect();
    if (!target.isEmpty()) {
        const qreal ratio = devicePixelRatioF();
        const QSize device = (QSizeF(target.size()) * ratio).toSize();
        // The scaled picture is rebuilt only when the target's size in device pixels changes. The
        // image is stretched freely because PictureRect already has the picture's shape.
        if (FScaled.size() != device) {
            FScaled = QPixmap::fromImage(
                FPicture.scaled(device, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
            FScaled.setDevicePixelRatio(ratio);
        }
        painter.drawPixmap(target.topLeft(), FScaled);
    }
    // Symbols are drawn in list order, so later ones cover earlier ones.
    for (const auto& symbol : FSymbols) {
        const QRect bounds = symbol->BoundsRect();
        if (!symbol->Visible() || bounds.isEmpty() || symbol->FileName().isEmpty())
            continue;
        const QPixmap& pixmap = Rendered(symbol->FileName(), bounds.width());
        if (!pixmap.isNull())
            painter.drawPixmap(bounds.topLeft(), pixmap);
    }
}

QString TShotMapView::SymbolFile(const QString& name) {
    const auto found = FSymbolFiles.constFind(name);
    if (found != FSymbolFiles.cend())
        return found.value();
    // Missing files are cached as empty names too, so each name hits the disk only once per view.
    return *FSymbolFiles.insert(name, ExistingImageFile(name));
}

const QPixmap& TShotMapView::Rendered(const QString& fileName, int side) {
    // Pixmaps are cached by file and side. One renderer per file is shared by all sides.
    const QString key = fileName + QLatin1Char('|') + QString::number(side);
    const auto found = FRendered.constFind(key);
    if (found != FRendered.cend())
        return found.value();
    std::shared_ptr<QSvgRenderer>& renderer = FRenderers[fileName];
    if (!renderer)
        renderer = std::make_shared<QSvgRenderer>(fileName);
    QPixmap pixmap;
    // An invalid SVG yields a null pixmap; that is cached as well, and paintEvent skips it.
    if (renderer->isValid()) {
        const qreal ratio = devicePixelRatioF();
        const int device = qRound(side * ratio);
        pixmap = QPixmap(device, device);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        renderer->render(&painter, QRectF(0, 0, device, device));
        painter.end();
        pixmap.setDevicePixelRatio(ratio);
    }
    ++FRenderCount;
    return *FRendered.insert(key, pixmap);
}

// ---------------------------------------------------------------------------
// TShotMapPanel

TShotMapPanel::TShotMapPanel(QWidget* parent) : TControlMixin<TShotMapView>(parent) {}
