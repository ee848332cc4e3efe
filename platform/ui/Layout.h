#pragma once

// Geometry helpers for layouts the design gives in pixels: the designed
// alignment of a parent's children (Align) and the scaling of a subtree by a
// density factor (ScaleBy).
//
// Alignment order, as the designed platform places aligned controls: first
// the alTop children, ordered by their current top (creation order on equal
// tops) and stacked from the top down; then alBottom, ordered by their bottom
// (lowest first), stacked from the bottom up; then alLeft by their left, from
// the left; then alRight by their right (rightmost first), from the right;
// each alClient child fills what is left. A top or bottom child keeps its
// height, a left or right child its width. Hidden children take no room.
// Ordering by position lets a program insert a top-aligned control between
// two others by giving it a top just below the first.

#include "platform/ui/Controls.h"

#include <QFont>
#include <QList>
#include <QRect>

class QWidget;

struct TAlignItem {
    TAlign Align = alNone;
    QRect Bounds;
    bool Visible = true;
};

// The pure geometry: the bounds each item gets inside client, in the items'
// order (creation order). Items not aligned, or not visible, keep theirs.
QList<QRect> AlignRects(const QRect& client, const QList<TAlignItem>& items);

// A control whose scale holds more than its bounds and font (a grid's columns
// and title font): ScaleBy calls it once the subtree's fonts and bounds are
// scaled.
class TScalable {
public:
    virtual void ChangeScale(int M, int D) = 0;

protected:
    ~TScalable() = default;
};

// Scales a subtree by M/D: the root's width and height, every descendant's
// left, top, width, height and size limits, and every font set on the way (the root's
// always), each rounded half to even and each once, whatever the widgets hand
// on to each other when a font changes. D must not be 0; M = D changes nothing.
// A widget placed by its owner (a caption beside its control) has only its
// font scaled; its place and size are its owner's and its own to set.
void ScaleBy(QWidget* root, int M, int D);
// Marks a widget whose place another control sets from its own bounds.
void SetPlacedByOwner(QWidget* widget);
bool IsPlacedByOwner(const QWidget* widget);
// Marks a widget that places its children itself from its font and size (a
// data-entry panel): scaling sets its font and bounds and leaves the places
// of its children to it (scaled as well, they would be scaled twice).
void SetArrangesItsChildren(QWidget* widget);
bool ArrangesItsChildren(const QWidget* widget);
// The value scaled and rounded half to even.
int ScaleValue(int value, int M, int D);
// The font's pixel or point size scaled so, 1 at least.
QFont ScaledFont(QFont font, int M, int D);
