#pragma once

// Panels, title bars, splitters, the colour box, the radio group, the image
// and the image list of the library.

#include "controls/QVXCtrls.h"

#include "foundation/QVGraphicUtils.h"

#include <QFrame>
#include <QImage>
#include <QSplitter>

#include <memory>
#include <vector>

class QRadioButton;
class QGridLayout;

// ---------------------------------------------------------------------------
// Bevels

enum TBevelCut { bvNone, bvLowered, bvRaised, bvSpace };
enum TBorderStyle { bsNone, bsSingle };

// The frame a bevel pair draws on a Qt frame: the outer cut, or the inner one
// when there is no outer; none leaves the frame flat.
void ApplyBevels(QFrame* frame, TBevelCut inner, TBevelCut outer, TBorderStyle border);
// The bevel a setter stores: none while the flat-bevel switch is on.
TBevelCut FollowFlatBevels(TBevelCut value);

// ---------------------------------------------------------------------------

class TQVXPanel : public QFrame {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(int Color READ Color WRITE SetColor)
    Q_PROPERTY(int BevelInner READ BevelInner WRITE SetBevelInner)
    Q_PROPERTY(int BevelOuter READ BevelOuter WRITE SetBevelOuter)
    Q_PROPERTY(int BorderStyle READ BorderStyle WRITE SetBorderStyle)
    Q_PROPERTY(bool ParentBackground READ ParentBackground WRITE SetParentBackground)

public:
    explicit TQVXPanel(QWidget* parent = nullptr);

    QString Caption() const { return FCaption; }
    void SetCaption(const QString& value);
    TColor Color() const { return FColor; }
    void SetColor(TColor value);
    int BevelInner() const { return FBevelInner; }
    void SetBevelInner(int value);
    int BevelOuter() const { return FBevelOuter; }
    void SetBevelOuter(int value);
    int BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(int value);
    bool ParentBackground() const { return FParentBackground; }
    void SetParentBackground(bool value);

protected:
    void paintEvent(QPaintEvent* event) override;
    // The caption's colour.
    virtual QColor TextColor() const;

private:
    QString FCaption;
    TColor FColor = clBtnFace;
    TBevelCut FBevelInner = bvNone;
    TBevelCut FBevelOuter = bvRaised;
    TBorderStyle FBorderStyle = bsNone;
    bool FParentBackground = false;

    void UpdateFrame();
};

// A title bar: highlight background, bold caption in the highlight text
// colour, both taken again whenever the program's theme changes.
class TQVXTitle : public TQVXPanel {
    Q_OBJECT

public:
    explicit TQVXTitle(QWidget* parent = nullptr);

    // Takes the theme's colours again (also run after loading from a form).
    void Loaded();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    QColor TextColor() const override;

private:
    TColor FFontColor = clHighlightText;
    QPointer<QWidget> FWatchedParent;

    // The parent's font, in bold.
    void TakeParentFont();
    void WatchParent();
};

class TQVXSplitter : public QSplitter {
    Q_OBJECT
    Q_PROPERTY(int MinSize READ MinSize WRITE SetMinSize)
    Q_PROPERTY(bool AutoSnap READ AutoSnap WRITE SetAutoSnap)

public:
    explicit TQVXSplitter(Qt::Orientation orientation, QWidget* parent = nullptr);

    int MinSize() const { return FMinSize; }
    void SetMinSize(int value) { FMinSize = value; }
    bool AutoSnap() const { return childrenCollapsible(); }
    void SetAutoSnap(bool value) { setChildrenCollapsible(value); }

    // A pane may take the new size only when it is larger than MinSize.
    virtual bool CanResize(int newSize) const { return newSize >= FMinSize + 1; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    int FMinSize = 30;
    QList<int> FAcceptedSizes;

    void Moved(int index);
};

// ---------------------------------------------------------------------------
// Bound-label members

class TQVXColorBox : public TQVXBoundControl<QComboBox, bcRoom | bcFont> {
    Q_OBJECT
    QVX_BOUND_PROPERTIES
    Q_PROPERTY(int Selected READ Selected WRITE SetSelected)
    Q_PROPERTY(int ItemHeight READ ItemHeight)

public:
    explicit TQVXColorBox(QWidget* parent = nullptr);

    // The colour of the current item (clBlack when none).
    TColor Selected() const;
    // Selects the item of the colour, adding it as a custom colour when missing.
    void SetSelected(TColor value);
    TColor Colors(int index) const;
    int ItemHeight() const { return FItemHeight; }

protected:
    QPalette::ColorRole BackgroundRole() const override { return QPalette::Button; }
    bool event(QEvent* event) override;

private:
    int FItemHeight = 0;
    void UpdateItemHeight();
};

class TQVXRadioGroup : public TQVXBoundControl<QGroupBox, bcRoom | bcFont> {
    Q_OBJECT
    QVX_BOUND_PROPERTIES
    Q_PROPERTY(QString Caption READ title WRITE setTitle)
    Q_PROPERTY(QStringList Items READ Items WRITE SetItems)
    Q_PROPERTY(int ItemIndex READ ItemIndex WRITE SetItemIndex)
    Q_PROPERTY(int Columns READ Columns WRITE SetColumns)
    Q_PROPERTY(bool ParentColor READ ParentColor WRITE SetParentColor)
    Q_PROPERTY(bool TabStop READ TabStop WRITE SetTabStop)

public:
    explicit TQVXRadioGroup(QWidget* parent = nullptr);
    ~TQVXRadioGroup() override;

    QStringList Items() const { return FItems; }
    void SetItems(const QStringList& value);
    int ItemIndex() const;
    void SetItemIndex(int value);
    int Columns() const { return FColumns; }
    void SetColumns(int value);
    bool ParentColor() const { return FParentColor; }
    void SetParentColor(bool value);
    bool TabStop() const { return focusPolicy() != Qt::NoFocus; }
    void SetTabStop(bool value) { setFocusPolicy(value ? Qt::StrongFocus : Qt::NoFocus); }

    std::function<void(TQVXRadioGroup*)> OnClick;

protected:
    QPalette::ColorRole BackgroundRole() const override { return QPalette::Window; }

private:
    QStringList FItems;
    std::vector<QRadioButton*> FButtons;
    QGridLayout* FLayout;
    int FColumns = 1;
    bool FParentColor = false;

    void Rebuild();
};

class TQVXImage : public TQVXBoundControl<QWidget, bcRoom> {
    Q_OBJECT
    QVX_BOUND_PROPERTIES
    Q_PROPERTY(bool IsEmpty READ IsEmpty)
    Q_PROPERTY(QFont Font READ font WRITE setFont)
    Q_PROPERTY(bool Stretch READ Stretch WRITE SetStretch)

public:
    explicit TQVXImage(QWidget* parent = nullptr);
    ~TQVXImage() override;

    TPicture* Picture() const { return FPicture.get(); }
    // Shows a copy of the graphic (none clears the image).
    void SetGraphic(const TGraphic* graphic);
    // An image is never empty for the controls that ask.
    bool IsEmpty() const { return false; }
    bool Stretch() const { return FStretch; }
    void SetStretch(bool value);

protected:
    QPalette::ColorRole BackgroundRole() const override { return QPalette::Window; }
    void paintEvent(QPaintEvent* event) override;

private:
    std::unique_ptr<TPicture> FPicture;
    bool FStretch = false;
};

// ---------------------------------------------------------------------------
// Image list

// A list of equally sized pictures, each kept with the colour that shows
// through (transparent pixels).
class TQVXImageList : public QObject {
    Q_OBJECT
    Q_PROPERTY(int Width READ Width WRITE SetWidth)
    Q_PROPERTY(int Height READ Height WRITE SetHeight)

public:
    explicit TQVXImageList(QObject* owner = nullptr);

    int Width() const { return FWidth; }
    void SetWidth(int value);
    int Height() const { return FHeight; }
    void SetHeight(int value);
    int Count() const { return int(FImages.size()); }
    void Clear();

    // Adds a copy of the image in the list's size with the pixels of
    // maskColor made transparent; returns its index.
    int AddMasked(const QImage& image, const QColor& maskColor);
    // The image of index, transparent where its mask colour was.
    QImage Image(int index) const;
    QColor MaskColor(int index) const;

    // Loads a bitmap file and cuts it into tiles of the list's size, added row
    // by row, each masked with its bottom-left pixel. Any other picture raises
    // EInvalidGraphic and adds nothing.
    void LoadImages(const QString& fileName);

private:
    struct TEntry {
        QImage Image;
        QColor Mask;
    };
    int FWidth = 16;
    int FHeight = 16;
    std::vector<TEntry> FImages;
};

// How many tiles of tile size a picture side holds: the quotient when the
// picture is larger and the division leaves nothing over, else 1.
int ImageListTileCount(int pictureSize, int tileSize);
