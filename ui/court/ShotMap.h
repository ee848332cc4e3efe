#pragma once

// What the shot-map dialog and the player frame's mini map share: the geometry
// that fits a court picture into its container and converts mouse points
// (TCoordsInfo), the symbol of one shot (TTiroImage), and the view that paints
// the court picture with the symbols on it (TShotMapView).
//
// Shot positions are kept in the model in a 0..10000 square, independent of
// any picture size (TCNShoot::RectToNormalized / NormalizedToRect); the
// numbers go into game files, so the geometry here is kept exactly: integer
// truncation, division toward zero and the one extra pixel of MappaRect.

#include <QHash>
#include <QImage>
#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QWidget>

#include "model/MScoring.h"
#include "platform/ui/Controls.h"

#include <memory>
#include <vector>

class QSvgRenderer;
class TShotMapView;

// Fits a picture into its container, keeping its proportions and centring it
// along the longer side, and corrects a mouse point of the container by the
// picture's offset. The geometry is worked out whenever the click point is
// written, from the sizes the container and the picture have then.
class TCoordsInfo {
public:
    // The click point is (-1, -1): none.
    TCoordsInfo(const QWidget* container, const QImage* picture);
    TCoordsInfo(const QWidget* container, const QImage* picture, QPoint clickPoint);

    // The point written, less the picture's offset.
    QPoint ClickPoint() const { return FClickPoint; }
    void SetClickPoint(QPoint value);
    bool IsClickPointSet() const { return FClickPoint.x() >= 0 && FClickPoint.y() >= 0; }
    void ResetClickPoint() { SetClickPoint(QPoint(-1, -1)); }

    // The fitted picture's rectangle from (0, 0), one pixel longer than the
    // picture along the side that was fitted; empty without a click point.
    QRect MappaRect() const { return FMappaRect; }
    int MappaRectOffsetX() const { return FMappaRectOffsetX; }
    int MappaRectOffsetY() const { return FMappaRectOffsetY; }
    // Where the fitted picture lies in the container.
    QRect PictureRect() const { return FPictureRect; }

    // The picture's pixel under the click point; (-1, -1) when the point is not
    // on the fitted picture (no point, or in the room beside or below it).
    QPoint PicturePixel() const;
    // Whether a shot may be placed at the click point: on the picture, and on a
    // pixel of neither reserved colour (the yellow where the shot's value cannot
    // be scored, the grey off the court).
    bool IsValidShotPoint() const;

private:
    const QWidget* FContainer;
    const QImage* FImage;
    QPoint FClickPoint;
    QRect FMappaRect;
    QRect FPictureRect;
    int FMappaRectOffsetX = 0;
    int FMappaRectOffsetY = 0;
    void Recompute();
};

// The reserved colours of the recording pictures, as colour values (red in the
// low byte): yellow 255/255/0, grey 132/132/132.
inline constexpr int NoScoreColorValue = 65535;
inline constexpr int OffCourtColorValue = 8684676;

// What decides where an owner's symbols lie and how large they are: the
// dialog gives its map, its symbol size and its size; the player frame its mini
// map, the setting "PlayerShootPictureSize" and its size.
class ICNShotMapOwner {
public:
    virtual ~ICNShotMapOwner() = default;
    // The view the symbols lie on: their container, holding the court picture.
    virtual TShotMapView* ShotMapView() const = 0;
    // The symbols' size, in percent of the owner's shorter side less the picture's offsets.
    virtual int ShotSizePercent() const = 0;
    virtual QSize ShotOwnerSize() const = 0;
};

// The symbol of one shot on a shot map. It is painted by the view it lies on
// and owned by it; it is not a widget of its own, so a map of many shots stays
// one widget.
class TTiroImage {
public:
    // Created hidden; the owner may be null (the symbol then stays unplaced).
    explicit TTiroImage(ICNShotMapOwner* owner);
    TTiroImage(const TTiroImage&) = delete;
    TTiroImage& operator=(const TTiroImage&) = delete;

    ICNShotMapOwner* Owner() const { return FOwner; }
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool value);
    TCNShoot* Tiro() const { return FTiro.get(); }
    // Chooses the symbol file and the hint, and places the symbol.
    void SetTiro(TCNShoot* value);

    // The symbol file; empty when it does not exist (the symbol shows nothing).
    QString FileName() const { return FFileName; }
    // Worked out when asked (a tool tip): naming the shot looks its event up.
    QString Hint() const { return FTiro ? ShotHint(*FTiro) : QString(); }
    bool Visible() const { return FVisible; }
    void SetVisible(bool value);
    // Where the symbol lies in the owner's view; empty while unplaced.
    QRect BoundsRect() const { return FBounds; }

    // Places the symbol on the owner's view by its shot's position and the
    // owner's symbol size.
    void RecomputeCoords();

    // The symbol file of a shot under the images folder: "ok" or "ko", in the
    // folder of the shot's quarter with different colours, "_ro" when read only.
    static QString SymbolFileName(const TCNShoot& shot, bool readOnly, bool differentColors);
    // The folder of a quarter's colour: its Id, but "S" for extra time, for a
    // quarter past the fourth and for a shot without a quarter; none (the
    // uncoloured symbol) for an Id that is not a plain name of letters and digits.
    static QString QuarterFolder(const TCNQuarter* quarter);
    // The symbol's side for a size percentage of a length, scaled by the
    // user's symbol size (0 small, 1 normal, 2 large, anything else normal).
    static int SymbolSide(int percent, int length, int simbolSize);
    static QString ShotHint(const TCNShoot& shot);

private:
    ICNShotMapOwner* FOwner;
    bool FReadOnly = false;
    TInstantRef<TCNShoot> FTiro;
    QString FFileName;
    bool FVisible = false;
    QRect FBounds;
    void UpdateFileName();
    void Repaint() const;
};

// A court picture fitted into the view, as TCoordsInfo fits it, with the shot
// symbols on it. Each symbol file is rendered once per size; hovering a symbol
// shows its hint (the view's own hint elsewhere).
class TShotMapView : public QWidget {
    Q_OBJECT
public:
    explicit TShotMapView(QWidget* parent = nullptr);
    ~TShotMapView() override;

    // Loads the court picture; raises EFOpenError naming the file when it is
    // missing or unreadable, and keeps the picture it had.
    void LoadPicture(const QString& fileName);
    void SetPicture(const QImage& picture);
    const QImage& Picture() const { return FPicture; }
    // The geometry of the picture in the view as the view is now.
    TCoordsInfo Coords() const;

    // Takes the symbol over; later symbols are painted over earlier ones.
    TTiroImage* AddSymbol(std::unique_ptr<TTiroImage> symbol);
    // A shot's symbol, placed and shown.
    TTiroImage* AddShotSymbol(ICNShotMapOwner* owner, TCNShoot* shot, bool readOnly);
    // Frees every symbol but keep (the shot being recorded).
    void ClearSymbols(const TTiroImage* keep = nullptr);
    // Hands a symbol back to the caller (null when the view does not hold it),
    // so that it can be added again on top of the others.
    std::unique_ptr<TTiroImage> TakeSymbol(const TTiroImage* symbol);
    int SymbolCount() const { return static_cast<int>(FSymbols.size()); }
    TTiroImage* Symbol(int index) const { return FSymbols.at(static_cast<size_t>(index)).get(); }
    // The uppermost shown symbol under the point; null when none.
    TTiroImage* SymbolAt(QPoint point) const;
    // Places every symbol again (after a resize or a change of the symbol size).
    void RecomputeSymbols();

    // How often symbol files were rendered (each file once per size).
    int RenderCount() const { return FRenderCount; }
    // The symbol file of that name in the images folder, or empty when there
    // is none; each name is looked up once in the view's life, as its file is
    // rendered once.
    QString SymbolFile(const QString& name);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QImage FPicture;
    QPixmap FScaled; // the picture at the size it was last painted
    std::vector<std::unique_ptr<TTiroImage>> FSymbols;
    QHash<QString, std::shared_ptr<QSvgRenderer>> FRenderers;
    QHash<QString, QPixmap> FRendered;    // by file and side
    QHash<QString, QString> FSymbolFiles; // by name in the images folder
    int FRenderCount = 0;
    QSize FPlacedSize; // the view's size when the symbols were last placed
    const QPixmap& Rendered(const QString& fileName, int side);
};

// The map view as a control of a form: aligned among its siblings as the
// designed panels are (the dialog's map fills its border panel).
class TShotMapPanel : public TControlMixin<TShotMapView> {
    Q_OBJECT
    CN_CONTROL_PROPERTIES
public:
    explicit TShotMapPanel(QWidget* parent = nullptr);
};
