#pragma once

// Counting by mouse on the live views' counters, one protocol for the player
// frame and the scoreboard:
// - a left click adds 1 when the button is released inside the box it was
//   pressed on; Qt reports the press of the second of two quick clicks as a
//   double-click, and that click counts too;
// - a press of the right button alone (no other button, no key) arms the box;
//   its release, with nothing else held, takes 1 back, but only when it
//   happens over the armed box: Qt sends the release to the pressed widget
//   wherever the mouse is, so the release is hit-tested;
// - any other press disarms.
// The scoreboard counts a double-click at once (a click +1, the double-click
// +1 more, a third click +1): that is the mode cmClickAndDouble of a box.
//
// CounterStep is the whole decision as a pure function; TCounterInput is the
// event filter that feeds it the boxes' mouse events and calls the handler.

#include <QEvent>
#include <QHash>
#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;

enum class TCounterMode {
    cmClicks,         // every click counts, the second of a quick pair too
    cmClickAndDouble, // a click counts on release, a double-click at once
};

// One mouse event of a box as the protocol sees it.
struct TCounterEvent {
    QEvent::Type Type = QEvent::None; // MouseButtonPress, MouseButtonDblClick or MouseButtonRelease
    Qt::MouseButton Button = Qt::NoButton;
    Qt::MouseButtons Buttons;        // held after the event, as Qt reports them
    Qt::KeyboardModifiers Modifiers; // keys held
    bool Inside = true;              // the event's point lies inside the box
};

// What the protocol remembers between events: the box on which the left
// button went down, and the box armed by a right press.
struct TCounterState {
    const void* LeftPressed = nullptr;
    const void* RightArmed = nullptr;
};

// The increment an event of box means (+1, -1 or 0), updating state. A
// read-only box counts nothing, but presses still arm and disarm.
int CounterStep(TCounterMode mode, TCounterState& state, const void* box,
                const TCounterEvent& event, bool readOnly);

// Watches a set of boxes and calls the handler with the box and the increment
// whenever a mouse event counts. Owned by its parent (the frame or scoreboard).
class TCounterInput : public QObject {
    Q_OBJECT
public:
    using THandler = std::function<void(QWidget* box, int increment)>;
    using TReadOnly = std::function<bool()>;

    TCounterInput(QObject* parent, THandler handler, TReadOnly readOnly = {});

    void AddBox(QWidget* box, TCounterMode mode = TCounterMode::cmClicks);
    void RemoveBox(QWidget* box);
    bool HasBox(const QObject* box) const { return FModes.contains(box); }
    // Clears what was pressed and armed.
    void Reset() { FState = {}; }
    // The box armed by a right press, or null.
    const void* Armed() const { return FState.RightArmed; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    THandler FHandler;
    TReadOnly FReadOnly;
    QHash<const QObject*, TCounterMode> FModes;
    TCounterState FState;
};
