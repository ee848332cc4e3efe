/*
 * Keeps the stack box's visible stacked frames in jersey-number order and lays them out. FOrder
 * holds guarded pointers to those frames, top to bottom. The event filter watches the content
 * widget's children being added or removed, and each child's show, hide and resize. It routes
 * these to Showing and Hidden, which insert or remove a frame and then call Relayout. Relayout
 * moves every frame and sizes the content to Ranges. TFrameBorder paints a grey two-pixel outline
 * that lets mouse events pass through.
 */
#include "ui/court/FrameStack.h"

#include <QChildEvent>
#include <QEvent>
#include <QPainter>

#include <algorithm>

// Returns how many leading numbers are not greater than number. With {4, 7, 7, 9} and 7 the answer
// is 3: after both 7s and before the 9. An empty list gives 0.
int StackInsertPosition(const std::vector<int>& visibleNumbers, int number) {
    int position = 0;
    for (const int other : visibleNumbers) {
        if (other > number)
            break;
        ++position;
    }
    return position;
}

// The content starts at 0x0 and the scroll area never resizes it, so its size comes only from
// Relayout. The filter on the content reports children as they are added and removed.
TFrameStackBox::TFrameStackBox(QWidget* parent, TStackRange range)
    : TQVXScrollBox(parent), FContent(new QWidget), FRange(range) {
    FContent->setObjectName(QStringLiteral("StackContent"));
    FContent->resize(0, 0);
    setWidget(FContent);
    setWidgetResizable(false);
    FContent->installEventFilter(this);
}

// Frames deleted since the last pruning of FOrder are null guarded pointers and are skipped.
QList<QWidget*> TFrameStackBox::VisibleFrames() const {
    QList<QWidget*> frames;
    for (const QPointer<QWidget>& frame : FOrder)
        if (frame)
            frames << frame.data();
    return frames;
}

// Three frames 50 high give 147 when overlapped and 150 as heights. The width is taken from the
// last frame only, and an empty stack gives 0x0.
QSize TFrameStackBox::Ranges() const {
    const QList<QWidget*> frames = VisibleFrames();
    int height = 0;
    for (const QWidget* frame : frames)
        height += FRange == TStackRange::srOverlapped ? frame->height() - 1 : frame->height();
    return {frames.isEmpty() ? 0 : frames.last()->width(), height};
}

bool TFrameStackBox::eventFilter(QObject* watched, QEvent* event) {
    if (watched == FContent) {
        if (event->type() == QEvent::ChildAdded) {
            QObject* child = static_cast<QChildEvent*>(event)->child();
            if (child->isWidgetType()) {
                child->installEventFilter(this);
                // A frame placed here already visible is stacked as it shows.
                auto* frame = static_cast<QWidget*>(child);
                // A child counts as shown when it is not hidden, or when it was never explicitly
                // shown or hidden.
                if (!frame->isHidden() || !frame->testAttribute(Qt::WA_WState_ExplicitShowHide))
                    if (dynamic_cast<ICNStackedFrame*>(frame))
                        Showing(frame);
            }
        } else if (event->type() == QEvent::ChildRemoved) {
            // The filter is removed for every child, but only widgets are dropped from the order.
            QObject* child = static_cast<QChildEvent*>(event)->child();
            child->removeEventFilter(this);
            if (child->isWidgetType())
                Hidden(static_cast<QWidget*>(child));
        }
        // The scroll area follows the content's resizes here: its ranges
        // must cover every frame stacked, a sixth on court too.
        return TQVXScrollBox::eventFilter(watched, event);
    }
    // Events of the frames themselves. A resize matters only for a stacked frame, whose new height
    // moves every frame below it.
    if (auto* frame = qobject_cast<QWidget*>(watched); frame && frame->parentWidget() == FContent) {
        if (event->type() == QEvent::ShowToParent)
            Showing(frame);
        else if (event->type() == QEvent::HideToParent)
            Hidden(frame);
        else if (event->type() == QEvent::Resize &&
                 std::find(FOrder.begin(), FOrder.end(), frame) != FOrder.end())
            Relayout();
    }
    return TQVXScrollBox::eventFilter(watched, event);
}

void TFrameStackBox::Showing(QWidget* frame) {
    const auto* stacked = dynamic_cast<ICNStackedFrame*>(frame);
    if (!stacked)
        return;
    // A frame that is already stacked stays where it is, so repeated show events never duplicate
    // it.
    for (const QPointer<QWidget>& shown : FOrder)
        if (shown == frame)
            return;
    // Deleted entries are pruned first, so the dynamic_cast below never sees a null pointer.
    std::erase_if(FOrder, [](const QPointer<QWidget>& f) { return f.isNull(); });
    std::vector<int> numbers;
    for (const QPointer<QWidget>& shown : FOrder)
        numbers.push_back(dynamic_cast<ICNStackedFrame*>(shown.data())->StackNumber());
    const int position = StackInsertPosition(numbers, stacked->StackNumber());
    FOrder.insert(FOrder.begin() + position, frame);
    Relayout();
}

// Also prunes deleted frames, and lays out again only when something was actually removed.
void TFrameStackBox::Hidden(QWidget* frame) {
    const auto before = FOrder.size();
    std::erase_if(FOrder, [frame](const QPointer<QWidget>& f) { return f.isNull() || f == frame; });
    if (FOrder.size() != before)
        Relayout();
}

void TFrameStackBox::Relayout() {
    // The first frame's border lies just outside the box; each next one
    // shares the border of the one above.
    int top = -1;
    for (QWidget* frame : VisibleFrames()) {
        // With two frames 40 high, the first goes at y = -1 and the second at 38.
        frame->move(0, top);
        top += frame->height() - 1;
    }
    FContent->resize(Ranges());
}

// Mouse events pass through to the frames under the outline.
TFrameBorder::TFrameBorder(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TFrameBorder::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QPen pen(QColor(128, 128, 128));
    pen.setWidth(2);
    painter.setPen(pen);
    // The two-pixel pen is centred on a rectangle inset by one, so the whole stroke lies inside
    // the widget.
    painter.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
}
