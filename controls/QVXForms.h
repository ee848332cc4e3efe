#pragma once

// Form utilities of the control library: the open-file and colour dialogs
// every picker uses, asked through the dialog service; background pictures and
// the scroll box that shows one; the component that sizes a form from its
// design values.

#include "platform/gui/Dialogs.h"
#include "platform/ui/ExtCtrls.h"

#include <QList>
#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>

// Runs just before the dialog shows, to adjust what it asks; the caller's own
// data travels in the callback.
using TBeforeFileDialog = std::function<void(TFileDialogRequest& Dialog)>;
using TBeforeColorDialog = std::function<void(TColorDialogRequest& Dialog)>;

// Asks for a file to open, starting in FileName's folder with its name and
// extension proposed. Without a filter every file is offered, without a title
// the usual one is shown. Confirmed: FileName is the chosen file and the result
// true; cancelled: false, FileName unchanged.
bool OpenFileDialog(QString& FileName, const QString& Title, const QString& Filter,
                    const TBeforeFileDialog& BeforeExecute = {});

// Asks for a colour, starting on Color. CustomColors, when given, holds the
// user's own colours as "ColorA=<hex colour>" lines. Confirmed: Color is the
// chosen colour and the result true; cancelled: false.
bool SelectColorDialog(TColor& Color, const QStringList* CustomColors = nullptr,
                       const TBeforeColorDialog& BeforeExecute = {});

// ---------------------------------------------------------------------------
// Background pictures

class QPainter;

// How a background picture covers its area: stretched over it, centred, or tiled.
enum dsMode { dsAllargato, dsCentrato, dsAffiancato };

// Where the copies of a tiled picture of size tile go in an area of size area,
// relative to its top left corner: (height / tile height + 2) rows by
// (width / tile width + 2) columns, so a scrolled or odd-sized area is always
// covered. Empty for an empty tile.
QList<QPoint> BackgroundTiles(const QSize& tile, const QSize& area);

// Paints Bitmap into Area by DrawStyle, then the mask (merge-paint: inverted
// and OR-ed onto what is there) and the overlay (AND-ed) at (X, Y) relative to
// Area; X or Y -1 puts them 10 pixels inside the right or bottom edge. A null
// pixmap is left out. The raster operations need a raster paint device (a
// widget or a QImage of 32-bit colour).
void DrawBackgroundBitmap(QPainter& painter, const QPixmap& Bitmap, const QPixmap& Mask,
                          const QPixmap& Overlay, int X, int Y, dsMode DrawStyle,
                          const QRect& Area);

// ---------------------------------------------------------------------------
// TQVXScrollBox

// A scroll box that can show a picture behind its controls. The picture stays
// put while the controls scroll. A wheel turn scrolls one line.
class TQVXScrollBox : public TScrollBox {
    Q_OBJECT
    Q_PROPERTY(QString BackgroundBitmapfileName READ BackgroundBitmapfileName WRITE
                   SetBackgroundBitmapfileName)
    Q_PROPERTY(int BackgroundDrawStyle READ BackgroundDrawStyle WRITE SetBackgroundDrawStyle)
    Q_PROPERTY(int BevelInner READ BevelInner WRITE SetBevelInner)
    Q_PROPERTY(int BevelOuter READ BevelOuter WRITE SetBevelOuter)
    Q_PROPERTY(int BorderStyle READ BorderStyle WRITE SetBorderStyle)

public:
    explicit TQVXScrollBox(QWidget* parent = nullptr);

    QString BackgroundBitmapfileName() const { return FBackgroundBitmapfileName; }
    // Loads the picture (any format Qt reads) or, for an empty name, drops it.
    // A file that is not a readable picture raises EFOpenError naming it and
    // leaves the box as it was.
    void SetBackgroundBitmapfileName(const QString& value);
    int BackgroundDrawStyle() const { return FBackgroundDrawStyle; }
    void SetBackgroundDrawStyle(int value);
    // The loaded picture; null without one.
    const QPixmap& BackgroundBitmap() const { return FBackgroundBitmap; }

    // None while the program wants flat bevels.
    int BevelInner() const { return FollowFlat(FBevelInner); }
    void SetBevelInner(int value);
    int BevelOuter() const { return FollowFlat(FBevelOuter); }
    void SetBevelOuter(int value);
    int BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(int value);

    // After the properties of a form definition are set: flat bevels drop the 3-D look.
    void Loaded() override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    QString FBackgroundBitmapfileName;
    int FBackgroundDrawStyle = dsAllargato;
    QPixmap FBackgroundBitmap;
    int FBevelInner = bvNone;
    int FBevelOuter = bvRaised;
    int FBorderStyle = bsNone;
    static int FollowFlat(int value);
    void UpdateFrame();
};

// ---------------------------------------------------------------------------
// TQVXFormResize

// The scale that fits a form designed on a designScreen at designPPI to a
// screen at screenPPI: by the height ratio when it is the larger, else by the
// width ratio, the platform's own density scaling taken out (the divisor is
// the design size times screenPPI / designPPI, truncated). M == D: no scaling.
struct TResizeScale {
    int M = 1;
    int D = 1;
};
TResizeScale AutoResizeScale(const QSize& designScreen, int designPPI, const QSize& screen,
                             int screenPPI);

// Sizes its owner (a widget) from design values and, asked to, rescales it to
// the screen it is on.
class TQVXFormResize : public QObject {
    Q_OBJECT
    Q_PROPERTY(int FormTop READ FormTop WRITE SetFormTop)
    Q_PROPERTY(int FormLeft READ FormLeft WRITE SetFormLeft)
    Q_PROPERTY(int FormWidth READ FormWidth WRITE SetFormWidth)
    Q_PROPERTY(int FormHeight READ FormHeight WRITE SetFormHeight)
    Q_PROPERTY(int ScreenWidth READ ScreenWidth WRITE SetScreenWidth)
    Q_PROPERTY(int ScreenHeight READ ScreenHeight WRITE SetScreenHeight)
    Q_PROPERTY(int PixelsPerInch READ PixelsPerInch WRITE SetPixelsPerInch)

public:
    // The owner must be a widget.
    explicit TQVXFormResize(QWidget* owner);

    int FormTop() const { return FFormTop; }
    void SetFormTop(int value) { FFormTop = value; }
    int FormLeft() const { return FFormLeft; }
    void SetFormLeft(int value) { FFormLeft = value; }
    int FormWidth() const { return FFormWidth; }
    // Stores the width, recentres a screen-centred form and sizes the owner.
    void SetFormWidth(int value);
    int FormHeight() const { return FFormHeight; }
    void SetFormHeight(int value);
    int ScreenWidth() const { return FScreenWidth; }
    void SetScreenWidth(int value) { FScreenWidth = value; }
    int ScreenHeight() const { return FScreenHeight; }
    void SetScreenHeight(int value) { FScreenHeight = value; }
    int PixelsPerInch() const { return FPixelsPerInch; }
    void SetPixelsPerInch(int value) { FPixelsPerInch = value; }

    // Sets FormWidth and FormHeight again.
    void ApplyDimension();
    // Places the owner at the design position and size; with Rescale, scales
    // it to the screen it is on (Qt's logical size at 96 ppi). Nothing while
    // FormWidth or FormHeight is 0.
    void AutoResize(bool Rescale);

private:
    int FFormTop = 0;
    int FFormLeft = 0;
    int FFormWidth = 0;
    int FFormHeight = 0;
    int FScreenWidth = 1024;
    int FScreenHeight = 768;
    int FPixelsPerInch = 96;
    QWidget* Owner() const;
    void Recentre();
};
