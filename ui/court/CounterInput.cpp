/*
 * CounterStep converts one mouse event on a box into +1 for a left click, -1 for a right click
 * made with nothing else held, or 0. Between calls, TCounterState remembers which box the left
 * press or the right arm belongs to, so a press on one box released on another counts nothing.
 * TCounterInput filters the mouse events of the boxes it registered, builds a TCounterEvent from
 * each, and runs CounterStep against one shared state. It passes each non-zero result to its
 * handler. Read-only mode suppresses only the count; the state still advances.
 */
#include "ui/court/CounterInput.h"

#include <QMouseEvent>
#include <QWidget>

namespace {

// Meta is included, so holding it also keeps a right click from counting.
constexpr Qt::KeyboardModifiers HeldKeys =
    Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;

bool NoKeyHeld(const TCounterEvent& event) {
    return (event.Modifiers & HeldKeys) == 0;
}

} // namespace

int CounterStep(TCounterMode mode, TCounterState& state, const void* box,
                const TCounterEvent& event, bool readOnly) {
    switch (event.Type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        // Only a right press with nothing else held arms; every other press disarms.
        const bool rightAlone = event.Button == Qt::RightButton &&
                                event.Buttons == Qt::MouseButtons(Qt::RightButton) &&
                                NoKeyHeld(event);
        // Any press, of any button, re-arms or disarms the right button, so a left press cancels a
        // pending right click.
        state.RightArmed = rightAlone ? box : nullptr;
        if (event.Button != Qt::LeftButton) {
            state.LeftPressed = nullptr;
            return 0;
        }
        // Some platforms send a press before the double-click of the same
        // press: either way the pair counts once per click.
        if (event.Type == QEvent::MouseButtonDblClick && mode == TCounterMode::cmClickAndDouble) {
            state.LeftPressed = nullptr;
            // In this mode, the LeftPressed reset makes the release that follows count nothing. In
            // the other mode, a double-click acts as a plain press and counts on its release.
            return readOnly ? 0 : 1;
        }
        state.LeftPressed = box;
        return 0;
    }
    case QEvent::MouseButtonRelease:
        if (event.Button == Qt::LeftButton) {
            // A release outside the box cancels the click.
            const bool counts = state.LeftPressed == box && event.Inside;
            state.LeftPressed = nullptr;
            return counts && !readOnly ? 1 : 0;
        }
        if (event.Button == Qt::RightButton) {
            // Counts only on the box that was armed, once every button is up and no key is held.
            const bool counts = state.RightArmed == box && event.Inside &&
                                event.Buttons == Qt::NoButton && NoKeyHeld(event);
            return counts && !readOnly ? -1 : 0;
        }
        return 0;
    default:
        return 0;
    }
}

TCounterInput::TCounterInput(QObject* parent, THandler handler, TReadOnly readOnly)
    : QObject(parent), FHandler(std::move(handler)), FReadOnly(std::move(readOnly)) {}

void TCounterInput::AddBox(QWidget* box, TCounterMode mode) {
    if (!box)
        return;
    // The filter and the destroyed connection are installed once per box; adding a box again only
    // changes its mode.
    if (!FModes.contains(box)) {
        box->installEventFilter(this);
        // When a box is deleted, its entry goes too, so the map never keeps a deleted widget as a
        // key.
        connect(box, &QObject::destroyed, this, [this](QObject* gone) { FModes.remove(gone); });
    }
    FModes.insert(box, mode);
}

void TCounterInput::RemoveBox(QWidget* box) {
    if (!box || !FModes.contains(box))
        return;
    box->removeEventFilter(this);
    FModes.remove(box);
}

bool TCounterInput::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease:
        break;
    default:
        return false;
    }
    const auto mode = FModes.constFind(watched);
    auto* box = qobject_cast<QWidget*>(watched);
    if (mode == FModes.constEnd() || !box)
        return false;
    const auto* mouse = static_cast<QMouseEvent*>(event);
    TCounterEvent input;
    input.Type = event->type();
    input.Button = mouse->button();
    input.Buttons = mouse->buttons();
    input.Modifiers = mouse->modifiers();
    input.Inside = box->rect().contains(mouse->position().toPoint());
    // The predicate is asked on every event; without one, the boxes are never read-only.
    const bool readOnly = FReadOnly && FReadOnly();
    // The position is taken in the box's own coordinates, which is why rect() serves for the
    // inside test.
    const int increment = CounterStep(*mode, FState, box, input, readOnly);
    if (increment != 0 && FHandler)
        FHandler(box, increment);
    // The box still sees the event (hover, cursor, the frame's own handlers).
    return false;
}
