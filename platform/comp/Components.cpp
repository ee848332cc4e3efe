/*
 * Maps the component model onto QObject: a name is the objectName, checked for identifier form and
 * against its siblings; the owner is the parent; lookup searches descendants level by level; and
 * free notification is a connection to the destroyed signal. A single static hash keyed by
 * upper-cased class name holds each registered metaobject and factory. RegisterClass must run
 * before GetClass, FindClass or CreateComponent can find a name; otherwise the latter two throw
 * EClassNotFound.
 */
#include "platform/comp/Components.h"

#include <QHash>

#include <deque>
#include <vector>

// ---------------------------------------------------------------------------
// Names and owners

QString ComponentName(const QObject* component) {
    return component ? component->objectName() : QString();
}

// Accepts only ASCII letters and underscore first, then those or digits: "Label1" passes, "1Label"
// fails the first test and "Lab-el" fails in the loop.
bool IsValidIdent(const QString& name) {
    if (name.isEmpty())
        return false;
    auto letter = [](QChar c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
    };
    if (!letter(name[0]))
        return false;
    for (const QChar c : name)
        if (!letter(c) && !(c >= '0' && c <= '9'))
            return false;
    return true;
}

void SetComponentName(QObject* component, const QString& name) {
    // Returning when the name is unchanged keeps a component from clashing with itself; a null
    // component is ignored.
    if (!component || component->objectName() == name)
        return;
    // Empty names skip every check, so any number of siblings may be unnamed.
    if (!name.isEmpty()) {
        if (!IsValidIdent(name))
            throw EComponentError(QString("'%1' is not a valid component name").arg(name));
        // Only components under the same parent are compared, ignoring case: with a sibling
        // "Button1", renaming to "BUTTON1" throws. A component without a parent is checked only
        // for form.
        if (const QObject* owner = component->parent())
            for (const QObject* sibling : owner->children())
                if (sibling != component && SameText(sibling->objectName(), name))
                    throw EComponentError(QString("A component named %1 already exists").arg(name));
    }
    component->setObjectName(name);
}

QObject* ComponentOwner(const QObject* component) {
    return component ? component->parent() : nullptr;
}

QList<QObject*> OwnedComponents(const QObject* owner) {
    return owner ? owner->children() : QList<QObject*>();
}

QObject* FindComponent(const QObject* owner, const QString& name) {
    if (!owner || name.isEmpty())
        return nullptr;
    // Breadth first, so that a component of the owner wins over a namesake
    // further down (inside a frame).
    std::deque<const QObject*> queue{owner};
    while (!queue.empty()) {
        const QObject* current = queue.front();
        queue.pop_front();
        // The owner itself is never matched; each child is tested before it is queued, so a whole
        // level is searched before any of its children.
        for (QObject* child : current->children()) {
            if (SameText(child->objectName(), name))
                return child;
            queue.push_back(child);
        }
    }
    return nullptr;
}

// ---------------------------------------------------------------------------
// Free notification

QMetaObject::Connection FreeNotification(QObject* component, QObject* receiver,
                                         std::function<void(QObject*)> notification) {
    if (!component || !notification)
        return {};
    // The receiver, or else the component, is the connection's context; if the receiver dies
    // first, Qt drops the connection and the callback no longer runs.
    return QObject::connect(
        component, &QObject::destroyed, receiver ? receiver : component,
        [notification = std::move(notification)](QObject* gone) { notification(gone); });
}

void RemoveFreeNotification(const QMetaObject::Connection& connection) {
    QObject::disconnect(connection);
}

// ---------------------------------------------------------------------------
// Class registry

namespace {

struct TRegisteredClass {
    const QMetaObject* metaObject;
    TComponentFactory factory;
};

// Keyed by the upper-cased name: class names are looked up ignoring case.
QHash<QString, TRegisteredClass>& Registry() {
    static QHash<QString, TRegisteredClass> registry;
    return registry;
}

} // namespace

void RegisterClass(const QMetaObject& metaObject, TComponentFactory factory) {
    // Keys are upper-cased so lookups through UpperCase match whatever case the caller uses.
    Registry().insert(UpperCase(QString::fromLatin1(metaObject.className())),
                      TRegisteredClass{&metaObject, std::move(factory)});
}

void UnRegisterClass(const QString& className) {
    Registry().remove(UpperCase(className));
}

const QMetaObject* GetClass(const QString& className) {
    const auto it = Registry().constFind(UpperCase(className));
    return it == Registry().constEnd() ? nullptr : it->metaObject;
}

const QMetaObject& FindClass(const QString& className) {
    const QMetaObject* mo = GetClass(className);
    if (!mo)
        throw EClassNotFound(QString("Class %1 not found").arg(className));
    return *mo;
}

QObject* CreateComponent(const QString& className, QObject* owner) {
    const auto it = Registry().constFind(UpperCase(className));
    // An entry with an empty factory is still found by GetClass, but here it counts as not found.
    if (it == Registry().constEnd() || !it->factory)
        throw EClassNotFound(QString("Class %1 not found").arg(className));
    return it->factory(owner);
}

bool ClassInheritsFrom(const QMetaObject* metaObject, const QString& className) {
    // Walks from the object's own class up the superClass chain to the root.
    for (const QMetaObject* mo = metaObject; mo; mo = mo->superClass())
        if (SameText(QString::fromLatin1(mo->className()), className))
            return true;
    return false;
}

bool InheritsFrom(const QObject* object, const QString& className) {
    return object && ClassInheritsFrom(object->metaObject(), className);
}

QString ClassName(const QObject* object) {
    return object ? QString::fromLatin1(object->metaObject()->className()) : QString();
}
