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

class ICNCourtFrameView {
public:
    virtual ~ICNCourtFrameView() = default;
    virtual void AssignPlayer(TCNPlayer* player, TRefreshModes modes) = 0;
    virtual void SetFrameVisible(bool visible) = 0;
};

class ICNBenchRowView {
public:
    virtual ~ICNBenchRowView() = default;
    virtual void Assign(TCNPlayer* player) = 0;
    virtual void SetFrameVisible(bool visible) = 0;
};

class ICNScoreboardView {
public:
    virtual ~ICNScoreboardView() = default;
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
    // Lets the view go when it is still there: deleted by the event loop, or
    // at once where no event loop runs (a program without windows).
    void Free() {
        QObject* doomed = FObject.data();
        FObject = nullptr;
        FView = nullptr;
        if (!doomed)
            return;
        if (QCoreApplication::instance())
            doomed->deleteLater();
        else
            std::unique_ptr<QObject>{doomed}.reset();
    }

private:
    QPointer<QObject> FObject;
    I* FView = nullptr;
};
