#pragma once

// Actions and action lists over QAction, with the designed properties, and the
// idle pump that runs their update handlers.
//
// Shortcuts keep the designed integer form: the key's virtual-key code in the
// low byte (VK_F1 = 112, 'A' = 65, ...) with scShift, scCtrl and scAlt added;
// the command-key flag (scCommand) marks a shortcut of another platform, which
// stays unbound here.
//
// An action's OnUpdate runs in the idle pump's passes: after input (keys,
// mouse buttons, wheel, shortcuts) or timer events, once the event queue is
// empty, for every action of every live action list (a list owned by a
// widget that is not shown, or that was released, is not live). Nothing
// polls: with no events the pump does nothing.

#include "platform/ui/ImgList.h"

#include <QAbstractButton>
#include <QAction>
#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QMenuBar;

// ---------------------------------------------------------------------------
// Shortcuts

using TShortCut = int;

constexpr TShortCut scCommand = 0x1000;
constexpr TShortCut scShift = 0x2000;
constexpr TShortCut scCtrl = 0x4000;
constexpr TShortCut scAlt = 0x8000;
constexpr TShortCut scNone = 0;

// The Qt key of a virtual-key code; 0 for a code without one.
int VirtualKeyToQtKey(int virtualKey);
// The key sequence of a designed shortcut; empty for none, for the command-key
// flag and for an unknown key.
QKeySequence ShortCutToKeySequence(TShortCut shortCut);
// The designed shortcut of a key and modifiers (0 when the key has no code).
TShortCut ShortCutOf(int virtualKey, Qt::KeyboardModifiers modifiers);

// ---------------------------------------------------------------------------
// Actions

class TActionList;

// The base action: execute and update through handlers.
class TBasicAction : public QAction {
    Q_OBJECT
public:
    explicit TBasicAction(QObject* owner = nullptr);

    // Runs the execute handlers (the list's, then the action's); true when one handled it.
    virtual bool Execute();
    // Runs the update handlers (the list's, then the action's); true when one handled it.
    virtual bool Update();

    std::function<void(TBasicAction* sender)> OnExecute;
    std::function<void(TBasicAction* sender)> OnUpdate;

protected:
    virtual TActionList* ListOf() const { return nullptr; }
    // What the action does itself when no handler took the execute or the
    // update (actions that act on a target, such as the data-set actions).
    virtual bool ExecuteDefault() { return false; }
    virtual bool UpdateDefault() { return false; }
};

class TAction : public TBasicAction {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(QString Hint READ Hint WRITE SetHint)
    Q_PROPERTY(int ShortCut READ ShortCut WRITE SetShortCut)
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_PROPERTY(bool Checked READ Checked WRITE SetChecked)
    Q_PROPERTY(bool AutoCheck READ AutoCheck WRITE SetAutoCheck)
    Q_PROPERTY(int GroupIndex READ GroupIndex WRITE SetGroupIndex)
    Q_PROPERTY(int ImageIndex READ ImageIndex WRITE SetImageIndex)
    Q_PROPERTY(QString ImageName READ ImageName WRITE SetImageName)
    Q_PROPERTY(QString Category READ Category WRITE SetCategory)
    Q_PROPERTY(int HelpContext READ HelpContext WRITE SetHelpContext)
    Q_PROPERTY(int Tag READ Tag WRITE SetTag)
public:
    explicit TAction(QObject* owner = nullptr);
    ~TAction() override;

    QString Caption() const { return text(); }
    void SetCaption(const QString& value) { setText(value); }
    // "short|long": the tool tip shows the short part, the status bar the long one.
    QString Hint() const { return FHint; }
    void SetHint(const QString& value);
    TShortCut ShortCut() const { return FShortCut; }
    void SetShortCut(TShortCut value);
    bool Enabled() const { return isEnabled(); }
    void SetEnabled(bool value) { setEnabled(value); }
    bool Visible() const { return isVisible(); }
    void SetVisible(bool value) { setVisible(value); }
    bool Checked() const { return isChecked(); }
    void SetChecked(bool value);
    // Executing flips Checked (within a group: checks this one).
    bool AutoCheck() const { return FAutoCheck; }
    void SetAutoCheck(bool value);
    // Checked actions of one group other than 0 exclude each other.
    int GroupIndex() const { return FGroupIndex; }
    void SetGroupIndex(int value) { FGroupIndex = value; }
    // The picture in the list's Images; -1 for none.
    int ImageIndex() const { return FImageIndex; }
    void SetImageIndex(int value);
    // The picture by name, for image lists that know names; set, it wins over ImageIndex.
    QString ImageName() const { return FImageName; }
    void SetImageName(const QString& value);
    QString Category() const { return FCategory; }
    void SetCategory(const QString& value) { FCategory = value; }
    int HelpContext() const { return FHelpContext; }
    void SetHelpContext(int value) { FHelpContext = value; }
    int Tag() const { return FTag; }
    void SetTag(int value) { FTag = value; }

    // The list holding the action (it becomes the list's when added).
    TActionList* ActionList() const { return FActionList; }
    void SetActionList(TActionList* list);

    bool Execute() override;

    // The picture again from the list (after the list or its images changed).
    void UpdateImage();

protected:
    TActionList* ListOf() const override { return FActionList; }

private:
    friend class TIdlePump;
    friend class TActionList;
    QString FHint;
    TShortCut FShortCut = scNone;
    bool FAutoCheck = false;
    int FGroupIndex = 0;
    int FImageIndex = -1;
    QString FImageName;
    QString FCategory;
    int FHelpContext = 0;
    int FTag = 0;
    QPointer<TActionList> FActionList;
    bool FUpdateFailed = false; // the last update raised; reported once
};

// A list of actions sharing images and, optionally, execute and update handlers.
class TActionList : public QObject {
    Q_OBJECT
public:
    explicit TActionList(QObject* owner = nullptr);
    ~TActionList() override;

    int ActionCount() const { return FActions.size(); }
    TAction* Actions(int index) const { return FActions.value(index); }
    const QList<TAction*>& ActionsList() const { return FActions; }
    // An action owned by the list's owner (or the list) that joins the list.
    void AddAction(TAction* action);
    void RemoveAction(TAction* action);

    TImageList* Images() const { return FImages; }
    void SetImages(TImageList* images);

    // Whether the pump updates the list now: it was not released, and its
    // owner is not a widget or is shown (with every parent up to its window).
    bool IsLive() const;
    // The owner is being let go (it waits for deletion, its model may already
    // be gone): the pump never updates the list again.
    void Release();
    bool Released() const { return FReleased; }

    // Shared handlers, run before the action's own; set handled to stop there.
    std::function<void(TBasicAction* action, bool& handled)> OnExecute;
    std::function<void(TBasicAction* action, bool& handled)> OnUpdate;

private:
    QList<TAction*> FActions;
    QPointer<TImageList> FImages;
    QMetaObject::Connection FImagesChange;
    bool FReleased = false;
};

// The designed class of the program's action managers: a list by another name,
// with the bars (menu and tool bars) that show its actions. Its "ActionBars"
// are what the form translator reaches: the first bar that is a menu bar.
class TActionManager : public TActionList {
    Q_OBJECT
    Q_PROPERTY(QObject* ActionBars READ ActionBarsObject)
public:
    explicit TActionManager(QObject* owner = nullptr);

    // A bar showing the manager's actions, after the others; not owned.
    void AddActionBar(QWidget* bar);
    // The first bar that is a menu bar; none without one.
    QMenuBar* MenuBar() const;
    QObject* ActionBarsObject() const;

private:
    QList<QPointer<QWidget>> FActionBars;
};

// ---------------------------------------------------------------------------
// Clients

// Binds a button (push, tool or check) to an action: clicking executes the
// action, and the button follows its caption, hint, enabled, visible, checked
// and picture. The binding goes with either. Null unbinds.
void LinkAction(QAbstractButton* button, TAction* action);
TAction* LinkedAction(const QAbstractButton* button);

// ---------------------------------------------------------------------------
// The idle pump

class TIdlePump : public QObject {
    Q_OBJECT
public:
    static TIdlePump& Instance();

    // Starts listening to the application's events; idempotent. Part of the
    // program's start-up (it needs the application object).
    void Start();
    // Stops listening and forgets the first-update hook and the reported
    // failures (tests).
    void Reset();
    bool IsStarted() const { return FStarted; }

    // Runs once, before the first update pass.
    void SetFirstUpdateHook(std::function<void()> hook);
    // Asks for a pass at the next idle moment (after a change the program made itself).
    void Request() { FPending = true; }

    // One pass over the live lists now; returns the number of actions updated.
    int RunPass();
    int PassCount() const { return FPassCount; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TIdlePump() = default;
    friend class TActionList;
    QList<TActionList*> FLists;
    std::function<void()> FFirstUpdateHook;
    bool FFirstUpdateDone = false;
    bool FStarted = false;
    bool FPending = false;
    bool FInPass = false;
    int FPassCount = 0;
    QMetaObject::Connection FAboutToBlock;
    void Idle();
    void UpdateAction(TAction* action);
};

// The start-up call: the idle pump listens from now on.
void InitializeActions();
