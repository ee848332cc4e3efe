#pragma once

// The component model on QObject: a component's Name is its objectName, its
// owner the QObject parent (which deletes it), free notification is the
// destroyed signal, and classes are registered by their class name so that
// stored forms and settings can create them by name.

#include "platform/rtl/SysUtils.h"

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QString>

#include <functional>

// ---------------------------------------------------------------------------
// Names and owners

// The designed Name: the objectName.
QString ComponentName(const QObject* component);
// Raises EComponentError when the name is not an identifier ("'%s' is not a valid
// component name") or a sibling already has it, ignoring case ("A component named %s
// already exists"). An empty name is always allowed.
void SetComponentName(QObject* component, const QString& name);
bool IsValidIdent(const QString& name);

// The owner is the QObject parent.
QObject* ComponentOwner(const QObject* component);
// The components an owner holds directly, in creation order.
QList<QObject*> OwnedComponents(const QObject* owner);

// Searches the owner's descendants by name, ignoring case, nearest first;
// nullptr when there is none (or the name is empty).
QObject* FindComponent(const QObject* owner, const QString& name);
template <class T> T* FindComponent(const QObject* owner, const QString& name) {
    return qobject_cast<T*>(FindComponent(owner, name));
}

// ---------------------------------------------------------------------------
// Free notification

// Calls notification(component) when component is destroyed, as long as the
// receiver lives. The callback runs inside the QObject destructor: it may
// compare the pointer and forget it, but must not use the object's own API.
QMetaObject::Connection FreeNotification(QObject* component, QObject* receiver,
                                         std::function<void(QObject*)> notification);
void RemoveFreeNotification(const QMetaObject::Connection& connection);

// ---------------------------------------------------------------------------
// Class registry

using TComponentFactory = std::function<QObject*(QObject* owner)>;

// Registers a class under its metaObject class name (e.g. "TLabel"); a second
// registration of the same name replaces the first.
void RegisterClass(const QMetaObject& metaObject, TComponentFactory factory);
// A class whose constructor takes its owner as a Parent pointer (QObject for
// non-visual components, QWidget for controls: RegisterClass<TLabel, QWidget>()).
// Creating it with an owner that is not a Parent raises EComponentError.
template <class T, class Parent = QObject> void RegisterClass() {
    RegisterClass(T::staticMetaObject, [](QObject* owner) -> QObject* {
        Parent* parent = qobject_cast<Parent*>(owner);
        if (owner && !parent)
            throw EComponentError(QString("%1 cannot be owned by %2")
                                      .arg(QString::fromLatin1(T::staticMetaObject.className()),
                                           QString::fromLatin1(owner->metaObject()->className())));
        return new T(parent);
    });
}
void UnRegisterClass(const QString& className);

// nullptr when no class of that name (ignoring case) is registered.
const QMetaObject* GetClass(const QString& className);
// Raises EClassNotFound ("Class %s not found").
const QMetaObject& FindClass(const QString& className);
// Creates a registered class owned by owner (without an owner the caller takes
// it over); raises EClassNotFound.
QObject* CreateComponent(const QString& className, QObject* owner);

// The designed "is" test by class name, ignoring case: the object's class or
// any of its ancestors (e.g. InheritsFrom(label, "QLabel")).
bool InheritsFrom(const QObject* object, const QString& className);
bool ClassInheritsFrom(const QMetaObject* metaObject, const QString& className);
QString ClassName(const QObject* object);
