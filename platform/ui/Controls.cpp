/*
 * Defines the control base's out-of-line parts: the interface destructor, the widget-to-control
 * lookup and two plain constructors.
 */
#include "platform/ui/Controls.h"

TControl::~TControl() = default;

// A cross-cast from the Qt side; it yields nullptr for an object with no TControl base.
TControl* AsControl(QObject* object) {
    return dynamic_cast<TControl*>(object);
}

const TControl* AsControl(const QObject* object) {
    return dynamic_cast<const TControl*>(object);
}

TWinControl::TWinControl(QWidget* parent) : TControlMixin<QWidget>(parent) {}

TComponent::TComponent(QObject* owner) : QObject(owner) {}
