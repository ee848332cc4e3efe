#pragma once

// The model's side of its contract with the live views. The model names no
// view class: the court frame, the bench row and the scoreboard implement these
// interfaces and are registered on the model objects; the shot-map dialog is
// reached through a locator made by a factory the user interface installs.
//
// A registered view is a QObject owned by its form. The model holds it weakly
// (it may be freed first, and the model then sees it gone) and lets it go when
// the model object that holds it is freed: the view is deleted later, by the
// event loop, so a frame whose own click handler frees its player never runs
// on freed memory. Deleting a QObject removes it from its owner.

#include "model/CNTypes.h"

#include <QCoreApplication>
#include <QObject>
#include <QPointer>

#include <memory>

class TCNPlayer;
class TCNGame;
class TCNShoot;

// What every registered view does when the model lets it go: it drops its
// model object, leaves the screen and stops reacting (no action updates, no
// input), all at once, since the model object may be freed right after while
// the view itself waits for the event loop to delete it.
class ICNView {
public:
    virtual ~ICNView() = default;
    virtual void Unhook() {}
};

class ICNCourtFrameView : public ICNView {
public:
    virtual void AssignPlayer(TCNPlayer* player, TRefreshModes modes) = 0;
    virtual void SetFrameVisible(bool visible) = 0;
};

class ICNBenchRowView : public ICNView {
public:
    virtual void Assign(TCNPlayer* player) = 0;
    virtual void SetFrameVisible(bool visible) = 0;
};

class ICNScoreboardView : public ICNView {
public:
    virtual void Assign(TCNGame* game) = 0;
};

// The shot-map question: asks the user where the prepared shot (type, made,
// points already set) was taken. True only when a position was confirmed; the
// shot's Coords then hold it in the 0..10000 square.
class ICNShotLocator {
public:
    virtual ~ICNShotLocator() = default;
    virtual void SetPlayer(TCNPlayer* player) = 0;
    virtual bool RilevaTiro(TCNShoot* shot) = 0;
};

// Lets a view go: unhooked at once (when it is one), then deleted by the
// event loop, or at once where no event loop runs. The caller may run inside
// one of the view's own handlers.
inline void ReleaseView(QObject* object, ICNView* view) {
    if (!object)
        return;
    if (view)
        view->Unhook();
    if (QCoreApplication::instance())
        object->deleteLater();
    else
        std::unique_ptr<QObject>{object}.reset();
}
inline void ReleaseView(QObject* object) {
    ReleaseView(object, dynamic_cast<ICNView*>(object));
}

// A weak reference to a view object implementing interface I.
template <class I> class TCNViewRef {
public:
    // The object must implement I (or be null).
    void Set(QObject* view) {
        FObject = view;
        FView = view ? dynamic_cast<I*>(view) : nullptr;
        if (view && !FView)
            FObject = nullptr;
    }
    // The view, or null once it has gone.
    I* Get() const { return FObject ? FView : nullptr; }
    QObject* Object() const { return FObject.data(); }
    bool Assigned() const { return !FObject.isNull(); }
    // Lets the view go when it is still there: unhooked at once, deleted by
    // the event loop, or at once where no event loop runs (a program without
    // windows).
    void Free() {
        QObject* doomed = FObject.data();
        I* view = FView;
        FObject = nullptr;
        FView = nullptr;
        if (!doomed)
            return;
        ReleaseView(doomed, view);
    }

private:
    QPointer<QObject> FObject;
    I* FView = nullptr;
};
