/*
 * Implements the split view. Open and Close set FOpened, fire OnOpening or OnClosing, and pass a
 * width to MoveTo, which either sets PaneWidth at once or animates that property. Finished then
 * fires OnOpened or OnClosed according to FOpened. SetPaneWidth does all the resizing and keeps
 * the edge the pane stands on still. An event filter on the parent keeps an open overlaid pane
 * above controls added later, and the width and mode setters realign the parent.
 */
#include "platform/ui/WinXCtrls.h"

#include <QEvent>

#include <cmath>

// The animation drives the PaneWidth property, so every frame of a slide passes through
// SetPaneWidth.
TSplitView::TSplitView(QWidget* parent)
    : TControlMixin<QWidget>(parent), FAnimation(new QPropertyAnimation(this, "PaneWidth", this)) {
    // An overlaid pane hides what is under it.
    setAutoFillBackground(true);
    resize(FPaneWidth, height());
    connect(FAnimation, &QPropertyAnimation::finished, this, &TSplitView::Finished);
    WatchParent();
}

void TSplitView::WatchParent() {
    if (QWidget* parent = parentWidget())
        parent->installEventFilter(this);
}

void TSplitView::ParentChanged() {
    TControlMixin<QWidget>::ParentChanged();
    WatchParent();
}

// A child added to the parent can stack above the pane, so an open overlaid pane raises itself
// again.
bool TSplitView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::ChildAdded)
        KeepOnTop();
    return TControlMixin<QWidget>::eventFilter(watched, event);
}

void TSplitView::KeepOnTop() {
    if (FDisplayMode == svmOverlay && FPaneWidth > ClosedWidth())
        raise();
}

bool TSplitView::IsAnimating() const {
    return FAnimation->state() == QAbstractAnimation::Running;
}

void TSplitView::Open() {
    if (FOpened)
        return;
    if (OnOpening)
        OnOpening(this);
    FOpened = true;
    MoveTo(FOpenedWidth, FUseAnimation);
}

void TSplitView::Close() {
    if (!FOpened)
        return;
    if (OnClosing)
        OnClosing(this);
    FOpened = false;
    MoveTo(ClosedWidth(), FUseAnimation);
}

void TSplitView::MoveTo(int width, bool animate) {
    // Stopping first lets a reversal start from the width reached so far, and a stopped animation
    // does not emit finished.
    FAnimation->stop();
    const int distance = std::abs(width - FPaneWidth);
    // Without animation or distance, OnOpened or OnClosed fire at once, inside Open or Close.
    if (!animate || distance == 0) {
        SetPaneWidth(width);
        Finished();
        return;
    }
    // Steps round up. For example, 190 pixels at 20 per step give 10 steps, and at 15 ms each the
    // slide lasts 150 ms.
    const int steps = (distance + FAnimationStep - 1) / FAnimationStep;
    FAnimation->setStartValue(FPaneWidth);
    FAnimation->setEndValue(width);
    FAnimation->setDuration(steps * FAnimationDelay);
    FAnimation->start();
}

void TSplitView::Finished() {
    // Reports the state now held, so a pane reversed in mid-slide fires only the event of its last
    // direction.
    if (FOpened ? OnOpened : OnClosed)
        (FOpened ? OnOpened : OnClosed)(this);
}

// A change of a width that shows now applies at once, without events.
void TSplitView::SetOpenedWidth(int value) {
    FOpenedWidth = std::max(0, value);
    // While a slide runs, that slide is left to finish at its own end value.
    if (FOpened && !IsAnimating())
        SetPaneWidth(FOpenedWidth);
}

void TSplitView::SetCompactWidth(int value) {
    FCompactWidth = std::max(0, value);
    if (!FOpened && !IsAnimating())
        SetPaneWidth(ClosedWidth());
    RealignParent();
}

void TSplitView::SetDisplayMode(int value) {
    FDisplayMode = value;
    // Reapplied so the geometry follows the new mode's way of placing the pane.
    SetPaneWidth(FPaneWidth);
    RealignParent();
}

void TSplitView::SetCloseStyle(int value) {
    FCloseStyle = value;
    if (!FOpened && !IsAnimating())
        SetPaneWidth(ClosedWidth());
    RealignParent();
}

void TSplitView::SetPlacement(int value) {
    FPlacement = value;
    RealignParent();
}

void TSplitView::SetPaneWidth(int value) {
    FPaneWidth = std::max(0, value);
    const QRect r = geometry();
    // The edge the pane stands on stays where it is.
    const int left = FPlacement == svpLeft ? r.left() : r.left() + r.width() - FPaneWidth;
    if (FDisplayMode == svmOverlay) {
        setGeometry(left, r.top(), FPaneWidth, r.height());
        KeepOnTop();
    } else {
        TControlMixin<QWidget>::SetBounds(left, r.top(), FPaneWidth, r.height());
    }
}

void TSplitView::SetBounds(int left, int top, int width, int height) {
    if (FDisplayMode != svmOverlay) {
        // During a slide the animation owns the width, so layout passes do not overwrite it.
        if (!IsAnimating())
            FPaneWidth = std::max(0, width);
        TControlMixin<QWidget>::SetBounds(left, top, width, height);
        return;
    }
    // Overlaid: the bounds asked for are the room the pane keeps; it shows at
    // its own width from the edge it stands on.
    const int x = FPlacement == svpLeft ? left : left + width - FPaneWidth;
    TControlMixin<QWidget>::SetBounds(x, top, FPaneWidth, height);
    KeepOnTop();
}

QRect TSplitView::AlignedBounds() {
    const QRect r = geometry();
    if (FDisplayMode != svmOverlay)
        return r;
    // Overlaid, the layout reserves only the closed width: the compact width, or 0 when the pane
    // collapses.
    const int room = ClosedWidth();
    const int left = FPlacement == svpLeft ? r.left() : r.left() + r.width() - room;
    return QRect(left, r.top(), room, r.height());
}
