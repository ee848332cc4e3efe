#pragma once

// Mouse input as the platform delivers it to one widget: a press and its
// release (a click), a right click, a quick pair (Qt reports the second press
// as a double click), a move. Without a point they land in the widget's middle.

#include <QApplication>
#include <QMouseEvent>
#include <QPointF>
#include <QWidget>

inline QPointF MiddleOf(const QWidget* widget) {
    return QPointF(widget->width() / 2.0, widget->height() / 2.0);
}

inline void SendMouse(QWidget* widget, QEvent::Type type, Qt::MouseButton button,
                      Qt::MouseButtons held, QPointF at,
                      Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QMouseEvent event(type, at, widget->mapToGlobal(at), button, held, modifiers);
    QApplication::sendEvent(widget, &event);
}
inline void SendMouse(QWidget* widget, QEvent::Type type, Qt::MouseButton button,
                      Qt::MouseButtons held) {
    SendMouse(widget, type, button, held, MiddleOf(widget));
}

inline void Click(QWidget* widget, QPointF at, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    SendMouse(widget, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, at, modifiers);
    SendMouse(widget, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, at, modifiers);
}
inline void Click(QWidget* widget, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    Click(widget, MiddleOf(widget), modifiers);
}

// The release may land elsewhere than the press (Qt still gives it to the
// widget pressed).
inline void RightClick(QWidget* widget, QPointF at, QPointF releaseAt,
                       Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    SendMouse(widget, QEvent::MouseButtonPress, Qt::RightButton, Qt::RightButton, at, modifiers);
    SendMouse(widget, QEvent::MouseButtonRelease, Qt::RightButton, Qt::NoButton, releaseAt,
              modifiers);
}
inline void RightClick(QWidget* widget, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    RightClick(widget, MiddleOf(widget), MiddleOf(widget), modifiers);
}

inline void DoubleClick(QWidget* widget, QPointF at) {
    Click(widget, at);
    SendMouse(widget, QEvent::MouseButtonDblClick, Qt::LeftButton, Qt::LeftButton, at);
    SendMouse(widget, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, at);
}
inline void DoubleClick(QWidget* widget) {
    DoubleClick(widget, MiddleOf(widget));
}

inline void MouseMove(QWidget* widget, QPointF at = QPointF(4, 4)) {
    SendMouse(widget, QEvent::MouseMove, Qt::NoButton, Qt::NoButton, at);
}
