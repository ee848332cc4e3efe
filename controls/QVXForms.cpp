/*
 * Dialog helpers, background painting and form sizing, plus the scroll box that uses them.
 * OpenFileDialog and SelectColorDialog fill a request, let the caller adjust it, hand it to the
 * Dialogs service and write back only on a confirmed choice. TQVXScrollBox keeps its bevel fields
 * and a decoded pixmap, paints the viewport with DrawBackgroundBitmap and turns its bevels into a
 * frame through ApplyBevels. TQVXFormResize keeps design geometry and screen values; AutoResize
 * applies them to its widget parent, may scale it with AutoResizeScale, then records the current
 * screen and takes the widget's size back.
 */
#include "controls/QVXForms.h"

#include "platform/rtl/SysUtils.h"

#include "controls/QVXExtCtrls.h"
#include "foundation/QVCommonMessages.h"
#include "platform/comp/TypInfo.h"
#include "platform/gui/Themes.h"
#include "platform/ui/Layout.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QWheelEvent>

bool OpenFileDialog(QString& FileName, const QString& Title, const QString& Filter,
                    const TBeforeFileDialog& BeforeExecute) {
    TFileDialogRequest request;
    request.Kind = TFileDialogKind::Open;
    request.Filter = Filter.isEmpty() ? ALL_FILES_FILTER() : Filter;
    request.Title = Title.isEmpty() ? DEFAULT_DIALOG_TITLE() : Title;
    // E.g. "docs/report.txt" proposes "report.txt" with extension "txt", starting in docs resolved
    // against the current directory; an empty name leaves all three unset.
    if (!FileName.isEmpty()) {
        const QFileInfo file(FileName);
        request.FileName = file.fileName();
        request.InitialDir = QDir(file.absolutePath()).absolutePath();
        request.DefaultExt = file.suffix();
    }
    // The callback runs after the defaults, so it can override any of them.
    if (BeforeExecute)
        BeforeExecute(request);
    const std::optional<QString> chosen = Dialogs().FileDialog(request);
    // On cancel FileName is left as it was.
    if (!chosen)
        return false;
    FileName = *chosen;
    return true;
}

bool SelectColorDialog(TColor& Color, const QStringList* CustomColors,
                       const TBeforeColorDialog& BeforeExecute) {
    TColorDialogRequest request;
    request.Color = Color;
    if (CustomColors) {
        for (const QString& line : *CustomColors) {
            bool valid = false;
            // Text after the first '=' is read as hex: "ColorA=FF8000" gives 0xFF8000, while a
            // line without '=' yields an empty section and fails.
            const uint value = line.section(QLatin1Char('='), 1).trimmed().toUInt(&valid, 16);
            if (valid) // lines that hold no colour are left out
                request.CustomColors.push_back(static_cast<TColor>(value));
        }
    }
    if (BeforeExecute)
        BeforeExecute(request);
    const std::optional<TColor> chosen = Dialogs().ColorDialog(request);
    if (!chosen)
        return false;
    Color = *chosen;
    return true;
}

// ---------------------------------------------------------------------------
// Background pictures

QList<QPoint> BackgroundTiles(const QSize& tile, const QSize& area) {
    QList<QPoint> tiles;
    // isEmpty is true for a zero or negative side, so the divisions below never divide by zero.
    if (tile.isEmpty())
        return tiles;
    // Two extra rows and columns: a 100x50 area with a 32x32 tile gives 3+2 columns and 1+2 rows,
    // 15 positions.
    const int rows = area.height() / tile.height() + 2;
    const int columns = area.width() / tile.width() + 2;
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column)
            tiles << QPoint(column * tile.width(), row * tile.height());
    return tiles;
}

void DrawBackgroundBitmap(QPainter& painter, const QPixmap& Bitmap, const QPixmap& Mask,
                          const QPixmap& Overlay, int X, int Y, dsMode DrawStyle,
                          const QRect& Area) {
    painter.save();
    // The guard restores the painter on every exit, so the composition modes set below do not
    // reach the caller.
    const struct TRestore {
        QPainter& Painter;
        ~TRestore() { Painter.restore(); }
    } restore{painter};
    const QPoint origin = Area.topLeft();
    if (!Bitmap.isNull()) {
        switch (DrawStyle) {
        case dsAllargato:
            painter.drawPixmap(Area, Bitmap);
            break;
        case dsCentrato:
            // A bitmap larger than the area gets a negative offset and overhangs equally on both
            // sides.
            painter.drawPixmap(origin + QPoint((Area.width() - Bitmap.width()) / 2,
                                               (Area.height() - Bitmap.height()) / 2),
                               Bitmap);
            break;
        case dsAffiancato:
            for (const QPoint& tile : BackgroundTiles(Bitmap.size(), Area.size()))
                painter.drawPixmap(origin + tile, Bitmap);
            break;
        }
    }
    const auto place = [&](const QPixmap& picture) {
        // -1 places the picture 10 pixels in from the edge: an area 400 wide with a 64-wide
        // picture gives x 326.
        return origin + QPoint(X == -1 ? Area.width() - picture.width() - 10 : X,
                               Y == -1 ? Area.height() - picture.height() - 10 : Y);
    };
    if (!Mask.isNull()) {
        // The mask is drawn with its source inverted and OR-ed onto the destination.
        painter.setCompositionMode(QPainter::RasterOp_NotSourceOrDestination);
        painter.drawPixmap(place(Mask), Mask);
    }
    if (!Overlay.isNull()) {
        painter.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
        // The overlay lands where the mask did; without a mask its own size decides.
        painter.drawPixmap(place(Mask.isNull() ? Overlay : Mask), Overlay);
    }
}

// ---------------------------------------------------------------------------
// TQVXScrollBox

TQVXScrollBox::TQVXScrollBox(QWidget* parent) : TScrollBox(parent) {
    // The picture shows through the controls' own container.
    widget()->setAutoFillBackground(false);
    // Applies the default bevels (inner none, outer raised), or none with flat bevels on.
    UpdateFrame();
}

int TQVXScrollBox::FollowFlat(int value) {
    return FollowFlatBevels(value);
}

void TQVXScrollBox::SetBackgroundBitmapfileName(const QString& value) {
    // An unchanged name returns at once, so the same file is not read again.
    if (value == FBackgroundBitmapfileName)
        return;
    QPixmap bitmap;
    if (!value.isEmpty()) {
        QImageReader reader(value);
        const QImage image = reader.read();
        // Name and pixmap are stored only after a successful read, so a failure leaves both as
        // they were.
        if (image.isNull())
            throw EFOpenError(QStringLiteral("Cannot load the background picture \"%1\": %2")
                                  .arg(value, reader.errorString()));
        bitmap = QPixmap::fromImage(image);
    }
    FBackgroundBitmapfileName = value;
    FBackgroundBitmap = bitmap;
    viewport()->update();
}

void TQVXScrollBox::SetBackgroundDrawStyle(int value) {
    // Values outside the three modes are ignored, as is the current mode.
    if (value < dsAllargato || value > dsAffiancato || value == FBackgroundDrawStyle)
        return;
    FBackgroundDrawStyle = value;
    viewport()->update();
}

void TQVXScrollBox::SetBevelInner(int value) {
    // The stored value is already bvNone while flat bevels are on.
    FBevelInner = FollowFlat(value);
    UpdateFrame();
}

void TQVXScrollBox::SetBevelOuter(int value) {
    FBevelOuter = FollowFlat(value);
    UpdateFrame();
}

void TQVXScrollBox::SetBorderStyle(int value) {
    FBorderStyle = value;
    UpdateFrame();
}

void TQVXScrollBox::Loaded() {
    // Clearing the stored fields keeps the bevels none even if the switch is turned off later.
    if (GetFlatBevels()) {
        FBevelInner = bvNone;
        FBevelOuter = bvNone;
    }
    UpdateFrame();
}

void TQVXScrollBox::UpdateFrame() {
    // The getters apply the flat switch again before the frame is built.
    ApplyBevels(this, BevelInner(), BevelOuter(), FBorderStyle);
}

void TQVXScrollBox::paintEvent(QPaintEvent* event) {
    // Without a picture the base class paints as usual.
    if (FBackgroundBitmap.isNull()) {
        TScrollBox::paintEvent(event);
        return;
    }
    QPainter painter(viewport());
    // No mask or overlay, so the position arguments have no effect.
    DrawBackgroundBitmap(painter, FBackgroundBitmap, QPixmap(), QPixmap(), 0, 0,
                         dsMode(FBackgroundDrawStyle), viewport()->rect());
}

void TQVXScrollBox::scrollContentsBy(int dx, int dy) {
    TScrollBox::scrollContentsBy(dx, dy);
    // The picture does not move with the controls: paint it all again.
    if (!FBackgroundBitmap.isNull())
        viewport()->update();
}

void TQVXScrollBox::wheelEvent(QWheelEvent* event) {
    const int delta = event->angleDelta().y();
    // A purely horizontal turn goes to the base class.
    if (delta == 0) {
        TScrollBox::wheelEvent(event);
        return;
    }
    // One single step per event, however large the delta; a positive delta scrolls up.
    verticalScrollBar()->triggerAction(delta > 0 ? QAbstractSlider::SliderSingleStepSub
                                                 : QAbstractSlider::SliderSingleStepAdd);
    event->accept();
}

// ---------------------------------------------------------------------------
// TQVXFormResize

TResizeScale AutoResizeScale(const QSize& designScreen, int designPPI, const QSize& screen,
                             int screenPPI) {
    // A missing or non-positive value, or the same screen at the same density, gives the default
    // 1/1.
    if (designScreen.isEmpty() || screen.isEmpty() || designPPI <= 0 || screenPPI <= 0 ||
        (designScreen == screen && designPPI == screenPPI))
        return {};
    // E.g. design 1024x768 at 96, screen 1920x1080 at 96: the width ratio 1.875 beats the height
    // ratio 1.406, giving M 1920, D 1024; at 120 ppi D becomes 1280.
    const double density = double(screenPPI) / double(designPPI);
    const double heightRatio = double(screen.height()) / double(designScreen.height());
    const double widthRatio = double(screen.width()) / double(designScreen.width());
    TResizeScale scale;
    if (heightRatio > widthRatio) {
        scale.M = screen.height();
        scale.D = int(double(designScreen.height()) * density);
    } else {
        scale.M = screen.width();
        scale.D = int(double(designScreen.width()) * density);
    }
    // A tiny density can truncate the divisor to 0; no scaling then.
    if (scale.D <= 0)
        return {};
    return scale;
}

namespace {

// The designed "placed at the screen centre" value of a form's Position.
constexpr int poScreenCenter = 4;

} // namespace

TQVXFormResize::TQVXFormResize(QWidget* owner) : QObject(owner) {}

QWidget* TQVXFormResize::Owner() const {
    // Null when the parent is not a widget.
    return qobject_cast<QWidget*>(parent());
}

void TQVXFormResize::Recentre() {
    QWidget* owner = Owner();
    // Only a window whose Position property equals poScreenCenter is recentred, and only the
    // stored left and top change: e.g. screen 1024 wide and form 800 gives left 112.
    if (!owner || !owner->isWindow() || !HasProperty(owner, QStringLiteral("Position")) ||
        owner->property("Position").toInt() != poScreenCenter)
        return;
    FFormLeft = (FScreenWidth - FFormWidth) / 2;
    FFormTop = (FScreenHeight - FFormHeight) / 2;
}

void TQVXFormResize::SetFormWidth(int value) {
    FFormWidth = value;
    Recentre();
    if (QWidget* owner = Owner()) {
        // SetBounds keeps the current position and changes only the width.
        if (TControl* control = AsControl(owner))
            control->SetBounds(owner->x(), owner->y(), value, owner->height());
        else
            owner->resize(value, owner->height());
    }
}

void TQVXFormResize::SetFormHeight(int value) {
    FFormHeight = value;
    Recentre();
    if (QWidget* owner = Owner()) {
        if (TControl* control = AsControl(owner))
            control->SetBounds(owner->x(), owner->y(), owner->width(), value);
        else
            owner->resize(owner->width(), value);
    }
}

void TQVXFormResize::ApplyDimension() {
    SetFormWidth(FFormWidth);
    SetFormHeight(FFormHeight);
}

void TQVXFormResize::AutoResize(bool Rescale) {
    QWidget* owner = Owner();
    // A zero width or height means no design size has been set.
    if (!owner || FFormWidth == 0 || FFormHeight == 0)
        return;
    if (TControl* control = AsControl(owner))
        control->SetBounds(FFormLeft, FFormTop, FFormWidth, FFormHeight);
    else
        owner->setGeometry(FFormLeft, FFormTop, FFormWidth, FFormHeight);
    // Qt works in logical pixels: the screen's size already has its density taken out.
    const QScreen* screen = owner->screen();
    // Without a screen the stored design screen is used, which gives 1/1 when the stored density
    // is also 96.
    const QSize screenSize = screen ? screen->size() : QSize(FScreenWidth, FScreenHeight);
    constexpr int LogicalPPI = 96;
    if (Rescale) {
        // The design screen and density are compared with the current logical screen.
        const TResizeScale scale = AutoResizeScale(QSize(FScreenWidth, FScreenHeight),
                                                   FPixelsPerInch, screenSize, LogicalPPI);
        ScaleBy(owner, scale.M, scale.D);
    }
    // Recorded after scaling, so they describe the screen the form now fits.
    FScreenWidth = screenSize.width();
    FScreenHeight = screenSize.height();
    // Size is read back from the widget after scaling, and a screen-centred form is recentred on
    // the new screen.
    SetFormWidth(owner->width());
    SetFormHeight(owner->height());
}
