#pragma once

// The court and bench boxes: a scroll box whose visible player frames (or
// bench rows) stand one below the other in jersey-number order. A frame that
// becomes visible goes after the visible frames whose number is not greater
// than its own, so frames of equal numbers keep the order in which they were
// shown. Frames overlap by one pixel (their borders meet); the scroll ranges
// follow the visible frames.

#include "controls/QVXForms.h"

#include <QList>
#include <QPointer>

#include <vector>

// What the box asks of a frame it stacks.
class ICNStackedFrame {
public:
    virtual ~ICNStackedFrame() = default;
    // The jersey number that orders the frame.
    virtual int StackNumber() const = 0;
};

// Where a frame of number goes among the visible ones (their numbers, in
// stacking order): after each one whose number is not greater, up to the
// first greater one.
int StackInsertPosition(const std::vector<int>& visibleNumbers, int number);

enum class TStackRange {
    srOverlapped, // court frames: vertical range = sum of (height - 1)
    srHeights,    // bench rows: vertical range = sum of heights
};

class TFrameStackBox : public TQVXScrollBox {
    Q_OBJECT
public:
    explicit TFrameStackBox(QWidget* parent = nullptr,
                            TStackRange range = TStackRange::srOverlapped);

    // Where the frames go: created with this as their parent.
    QWidget* Content() const { return FContent; }
    // The visible frames, top to bottom.
    QList<QWidget*> VisibleFrames() const;
    // The scroll ranges: the last visible frame's width, and the stacked height.
    QSize Ranges() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* FContent;
    TStackRange FRange;
    std::vector<QPointer<QWidget>> FOrder; // the visible frames, top to bottom
    void Showing(QWidget* frame);
    void Hidden(QWidget* frame);
    void Relayout();
};
