#pragma once

// Panels, title bars, splitters, the colour box, the radio group, the image
// and the image list of the library.

#include "controls/QVXCtrls.h"

#include "platform/ui/ExtCtrls.h"
#include "platform/ui/ImgList.h"

#include <QPointer>

// ---------------------------------------------------------------------------
// Bevels

// The frame a bevel pair draws on a Qt frame: the outer cut, or the inner one
// when there is no outer; none leaves the frame flat (a single border aside).
void ApplyBevels(QFrame* frame, int inner, int outer, int border);
// The bevel a setter stores: none while the flat-bevel switch is on.
int FollowFlatBevels(int value);

// ---------------------------------------------------------------------------

// A panel without bevels when the program wants flat bevels; no caption of its
// own and its own background.
class TQVXPanel : public TPanel {
    Q_OBJECT

public:
    explicit TQVXPanel(QWidget* parent = nullptr);

    void SetBevelInner(int value) override;
    void SetBevelOuter(int value) override;
};

// A title bar: highlight background, bold caption in the highlight text
// colour, both taken again whenever the program's theme changes (and shown in
// a preview's colours inside a previewed subtree); the rest of the font comes
// from the parent.
class TQVXTitle : public TQVXPanel {
    Q_OBJECT

public:
    explicit TQVXTitle(QWidget* parent = nullptr);

    // Takes the theme's colours and the bold font again (run after loading
    // from a form and on every change of theme).
    void Loaded() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void ParentChanged() override;

private:
    QPointer<QWidget> FWatchedParent;

    // The parent's font, in bold.
    void TakeParentFont();
    void WatchParent();
    void SetTextColor(TColor color);
    void Preview(const QString& styleName, QWidget* root);
};

// A splitter that never leaves a pane at MinSize or below, and does not snap
// a pane closed unless asked to (AutoSnap false).
class TQVXSplitter : public TSplitter {
    Q_OBJECT

public:
    explicit TQVXSplitter(QWidget* parent = nullptr);

    bool CanResize(int& newSize) override;
};

// ---------------------------------------------------------------------------
// Bound-label members

class TQVXColorBox : public TQVXBoundControl<TColorBox, bcRoom | bcFont> {
    Q_OBJECT
    QVX_BOUND_PROPERTIES
    Q_PROPERTY(int ItemHeight READ ItemHeight)

public:
    // Filled with the standard, extended and system colours.
    explicit TQVXColorBox(QWidget* parent = nullptr);

    // Edit height of the font less 6; follows the font, never stored.
    int ItemHeight() const { return FItemHeight; }

protected:
    void FontChanged() override;

private:
    int FItemHeight = 0;
    void UpdateItemHeight();
};

class TQVXRadioGroup : public TQVXBoundControl<TRadioGroup, bcRoom | bcFont> {
    Q_OBJECT
    QVX_BOUND_PROPERTIES
    Q_PROPERTY(bool ParentColor READ ParentColor WRITE SetParentColor)

public:
    explicit TQVXRadioGroup(QWidget* parent = nullptr);

    // Off by default: the group paints its own background.
    bool ParentColor() const { return FParentColor; }
    void SetParentColor(bool value);

private:
    bool FParentColor = false;
};

class TQVXImage : public TQVXBoundControl<TImage, bcRoom> {
    Q_OBJECT
    QVX_BOUND_PROPERTIES
    Q_PROPERTY(bool IsEmpty READ IsEmpty)
    Q_PROPERTY(QFont Font READ font WRITE setFont)

public:
    explicit TQVXImage(QWidget* parent = nullptr);

    // An image never counts as empty.
    bool IsEmpty() const { return false; }
};

// ---------------------------------------------------------------------------
// Image list

class TQVXImageList : public TImageList {
    Q_OBJECT

public:
    explicit TQVXImageList(QObject* owner = nullptr);

    // Loads a bitmap file and cuts it into tiles of the list's size, added row
    // by row, each masked with its bottom-left pixel. Any other picture raises
    // EInvalidGraphic and adds nothing.
    void LoadImages(const QString& fileName);
};

// How many tiles of tile size a picture side holds: the quotient when the
// picture is larger and the division leaves nothing over, else 1.
int ImageListTileCount(int pictureSize, int tileSize);
