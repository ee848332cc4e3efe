/*
 * Maps designed shortcut integers to Qt key sequences, implements actions and action lists on top
 * of QAction, binds buttons to actions, and runs the idle pump that calls the actions' update
 * handlers. An action list registers with the pump singleton when it is built and leaves it when
 * destroyed. The pump's event filter marks input and timer events as pending, and the dispatcher's
 * aboutToBlock signal then runs one pass over the live lists. Actions and lists keep each other's
 * pointers in step through AddAction and RemoveAction. A button link is a child object of its
 * button, found by its object name.
 */
#include "platform/ui/ActnList.h"
#include "platform/rtl/Guards.h"

#include "platform/ui/Application.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEvent>
#include <QHash>
#include <QMenuBar>
#include <QWidget>

// ---------------------------------------------------------------------------
// Shortcuts

namespace {

struct TKeyEntry {
    int VirtualKey;
    int QtKey;
};

// The keys that have no run of codes of their own (letters, digits, the
// keypad and the function keys are computed).
constexpr TKeyEntry KeyTable[] = {
    {8, Qt::Key_Backspace},    {9, Qt::Key_Tab},
    {13, Qt::Key_Return},      {19, Qt::Key_Pause},
    {20, Qt::Key_CapsLock},    {27, Qt::Key_Escape},
    {32, Qt::Key_Space},       {33, Qt::Key_PageUp},
    {34, Qt::Key_PageDown},    {35, Qt::Key_End},
    {36, Qt::Key_Home},        {37, Qt::Key_Left},
    {38, Qt::Key_Up},          {39, Qt::Key_Right},
    {40, Qt::Key_Down},        {44, Qt::Key_Print},
    {45, Qt::Key_Insert},      {46, Qt::Key_Delete},
    {47, Qt::Key_Help},        {106, Qt::Key_Asterisk},
    {107, Qt::Key_Plus},       {109, Qt::Key_Minus},
    {110, Qt::Key_Period},     {111, Qt::Key_Slash},
    {186, Qt::Key_Semicolon},  {187, Qt::Key_Equal},
    {188, Qt::Key_Comma},      {189, Qt::Key_Minus},
    {190, Qt::Key_Period},     {191, Qt::Key_Slash},
    {192, Qt::Key_QuoteLeft},  {219, Qt::Key_BracketLeft},
    {220, Qt::Key_Backslash},  {221, Qt::Key_BracketRight},
    {222, Qt::Key_Apostrophe},
};

bool IsKeypad(int virtualKey) {
    return virtualKey >= 96 && virtualKey <= 111;
}

} // namespace

// Letter and digit codes equal their ASCII characters, so they map by offset. Codes 96 to 105 and
// 112 to 135 are ranges as well. All other codes come from a linear search of KeyTable, where two
// codes can share one Qt key.
int VirtualKeyToQtKey(int virtualKey) {
    if (virtualKey >= '0' && virtualKey <= '9')
        return Qt::Key_0 + (virtualKey - '0');
    if (virtualKey >= 'A' && virtualKey <= 'Z')
        return Qt::Key_A + (virtualKey - 'A');
    if (virtualKey >= 96 && virtualKey <= 105) // the keypad's digits
        return Qt::Key_0 + (virtualKey - 96);
    if (virtualKey >= 112 && virtualKey <= 135) // F1 .. F24
        return Qt::Key_F1 + (virtualKey - 112);
    for (const TKeyEntry& e : KeyTable)
        if (e.VirtualKey == virtualKey)
            return e.QtKey;
    return 0;
}

QKeySequence ShortCutToKeySequence(TShortCut shortCut) {
    if (shortCut == scNone || (shortCut & scCommand))
        return {};
    // Only the low byte carries the key: for scCtrl | 'S' (0x4053) the key is 0x53, giving Ctrl+S.
    const int virtualKey = shortCut & 0xFF;
    const int key = VirtualKeyToQtKey(virtualKey);
    if (key == 0)
        return {};
    Qt::KeyboardModifiers modifiers;
    if (shortCut & scShift)
        modifiers |= Qt::ShiftModifier;
    if (shortCut & scCtrl)
        modifiers |= Qt::ControlModifier;
    if (shortCut & scAlt)
        modifiers |= Qt::AltModifier;
    // Codes 96 to 111 also get the keypad modifier, so a keypad plus stays distinct from the main
    // plus.
    if (IsKeypad(virtualKey))
        modifiers |= Qt::KeypadModifier;
    return QKeySequence(QKeyCombination(modifiers, Qt::Key(key)));
}

TShortCut ShortCutOf(int virtualKey, Qt::KeyboardModifiers modifiers) {
    // Rejects anything that would not survive the low-byte encoding or that has no Qt key.
    // Modifiers other than Shift, Ctrl and Alt are dropped.
    if (virtualKey <= 0 || virtualKey > 0xFF || VirtualKeyToQtKey(virtualKey) == 0)
        return scNone;
    TShortCut result = virtualKey;
    if (modifiers & Qt::ShiftModifier)
        result |= scShift;
    if (modifiers & Qt::ControlModifier)
        result |= scCtrl;
    if (modifiers & Qt::AltModifier)
        result |= scAlt;
    return result;
}

// ---------------------------------------------------------------------------
// TBasicAction

TBasicAction::TBasicAction(QObject* owner) : QAction(owner) {}

// A list handler that sets handled hides the action's own handler. An action handler always counts
// as handled, and ExecuteDefault runs only when neither handler took the call.
bool TBasicAction::Execute() {
    bool handled = false;
    if (TActionList* list = ListOf(); list && list->OnExecute)
        list->OnExecute(this, handled);
    if (!handled && OnExecute) {
        OnExecute(this);
        handled = true;
    }
    return handled || ExecuteDefault();
}

bool TBasicAction::Update() {
    bool handled = false;
    if (TActionList* list = ListOf(); list && list->OnUpdate)
        list->OnUpdate(this, handled);
    if (!handled && OnUpdate) {
        OnUpdate(this);
        handled = true;
    }
    return handled || UpdateDefault();
}

// ---------------------------------------------------------------------------
// TAction

TAction::TAction(QObject* owner) : TBasicAction(owner) {
    // Shortcuts and menus trigger the QAction; Qt flips a checkable action
    // before it says so, which only AutoCheck allows.
    connect(this, &QAction::triggered, this, [this](bool checked) {
        // Qt has already toggled a checkable action. Without AutoCheck the toggle is undone, and
        // within a group the action stays checked. The base Execute is called directly so
        // TAction::Execute does not flip the state a second time.
        if (isCheckable()) {
            if (!FAutoCheck)
                SetChecked(!checked);
            else if (FGroupIndex != 0)
                SetChecked(true);
            else
                SetChecked(checked);
        }
        TBasicAction::Execute();
    });
}

// Keeps the list from holding a dangling pointer to this action.
TAction::~TAction() {
    if (FActionList)
        FActionList->RemoveAction(this);
}

void TAction::SetHint(const QString& value) {
    FHint = value;
    // "Open|Open a file" gives the tool tip "Open" and the status tip "Open a file". A hint
    // without a bar is used for both.
    const int bar = value.indexOf('|');
    setToolTip(bar < 0 ? value : value.left(bar));
    setStatusTip(bar < 0 ? value : value.mid(bar + 1));
}

void TAction::SetShortCut(TShortCut value) {
    FShortCut = value;
    setShortcut(ShortCutToKeySequence(value));
}

void TAction::SetAutoCheck(bool value) {
    // Turning AutoCheck off leaves the action checkable.
    FAutoCheck = value;
    if (value)
        setCheckable(true);
}

// A checked action of a group unchecks the others of its list and group.
void TAction::SetChecked(bool value) {
    if (value)
        setCheckable(true);
    setChecked(value);
    // Unchecking, group 0 and an action outside a list exclude nothing. The other members are
    // unchecked through setChecked, so the exclusion does not cascade.
    if (!value || FGroupIndex == 0 || !FActionList)
        return;
    for (TAction* other : FActionList->ActionsList())
        if (other != this && other->FGroupIndex == FGroupIndex && other->isChecked())
            other->setChecked(false);
}

void TAction::SetImageIndex(int value) {
    FImageIndex = value;
    UpdateImage();
}

void TAction::SetImageName(const QString& value) {
    FImageName = value;
    UpdateImage();
}

void TAction::UpdateImage() {
    // Without a list or without images the icon is cleared. A non-empty ImageName takes precedence
    // over ImageIndex.
    TImageList* images = FActionList ? FActionList->Images() : nullptr;
    if (!images) {
        setIcon(QIcon());
        return;
    }
    const int index = FImageName.isEmpty() ? FImageIndex : images->IndexOfName(FImageName);
    setIcon(images->GetIcon(index));
}

// A null list only takes the action out of its current list; AddAction sets FActionList itself.
void TAction::SetActionList(TActionList* list) {
    if (list == FActionList)
        return;
    if (FActionList)
        FActionList->RemoveAction(this);
    if (list)
        list->AddAction(this);
}

bool TAction::Execute() {
    // A disabled action runs no handlers and reports false.
    if (!isEnabled())
        return false;
    // In a group the action always ends up checked; outside a group the check state toggles.
    if (FAutoCheck)
        SetChecked(FGroupIndex != 0 ? true : !isChecked());
    return TBasicAction::Execute();
}

// ---------------------------------------------------------------------------
// TActionList

TActionList::TActionList(QObject* owner) : QObject(owner) {
    // Registration is what makes the pump visit this list.
    TIdlePump::Instance().FLists << this;
}

TActionList::~TActionList() {
    TIdlePump::Instance().FLists.removeOne(this);
    // The actions are not deleted, only detached from this list.
    for (TAction* action : FActions)
        action->FActionList = nullptr;
}

void TActionList::AddAction(TAction* action) {
    // A null action or one already in the list is ignored. An action from another list moves here.
    if (!action || FActions.contains(action))
        return;
    if (action->FActionList)
        action->FActionList->RemoveAction(action);
    FActions << action;
    action->FActionList = this;
    // The shortcut works while the owner's window is active.
    if (auto* widget = qobject_cast<QWidget*>(parent()))
        widget->addAction(action);
    // Called after FActionList is set so the icon comes from this list's images.
    action->UpdateImage();
}

void TActionList::RemoveAction(TAction* action) {
    // An action that is not in the list is left untouched.
    if (!FActions.removeOne(action))
        return;
    action->FActionList = nullptr;
    if (auto* widget = qobject_cast<QWidget*>(parent()))
        widget->removeAction(action);
}

void TActionList::SetImages(TImageList* images) {
    // Drops the previous image list's connection so only the current list refreshes the icons.
    QObject::disconnect(FImagesChange);
    FImages = images;
    if (images)
        FImagesChange = connect(images, &TImageList::Change, this, [this] {
            for (TAction* action : FActions)
                action->UpdateImage();
        });
    for (TAction* action : FActions)
        action->UpdateImage();
}

bool TActionList::IsLive() const {
    if (FReleased)
        return false;
    // A frame hidden inside a shown window (one let go, waiting for its
    // deletion) is not live either.
    auto* widget = qobject_cast<QWidget*>(parent());
    // isVisible is true only when the widget and all its ancestors up to the window are shown.
    return !widget || widget->isVisible();
}

void TActionList::Release() {
    // There is no way back: a released list stays skipped by the pump.
    FReleased = true;
}

TActionManager::TActionManager(QObject* owner) : TActionList(owner) {}

void TActionManager::AddActionBar(QWidget* bar) {
    // Bars are held through QPointer, so a destroyed bar reads as null and MenuBar passes over it.
    if (bar)
        FActionBars << bar;
}

QMenuBar* TActionManager::MenuBar() const {
    for (const QPointer<QWidget>& bar : FActionBars)
        if (auto* menuBar = qobject_cast<QMenuBar*>(bar.data()))
            return menuBar;
    return nullptr;
}

QObject* TActionManager::ActionBarsObject() const {
    return MenuBar();
}

// ---------------------------------------------------------------------------
// Clients

namespace {

// The object name marks a button's link child; LinkOf searches for it and a retired link loses it.
const char* const LinkName = "cn_actionlink";

class TButtonActionLink;
// The link the button is bound through; none when unbound.
TButtonActionLink* LinkOf(const QAbstractButton* button);

// Lives on the button; copies the action's state on every change.
class TButtonActionLink : public QObject {
public:
    // As the button's child the link is destroyed with the button, and it deletes itself once the
    // action is destroyed.
    TButtonActionLink(QAbstractButton* button, TAction* action)
        : QObject(button), FButton(button), FAction(action) {
        setObjectName(LinkName);
        connect(action, &QAction::changed, this, &TButtonActionLink::Copy);
        connect(action, &QObject::destroyed, this, &QObject::deleteLater);
        connect(button, &QAbstractButton::clicked, this, [this] {
            // The action may bind the button elsewhere, and a modal loop it runs
            // may free this link, before Execute returns: only the link still
            // bound paints the button.
            const QPointer<TButtonActionLink> self(this);
            if (FAction)
                FAction->Execute();
            // Stops when the link was freed or replaced while Execute ran, so a stale link never
            // repaints the button.
            if (!self || LinkOf(FButton) != this)
                return;
            // A checkable button flipped itself; the action's state is the one shown.
            Copy();
        });
        Copy();
    }
    TAction* Action() const { return FAction; }

private:
    QAbstractButton* FButton;
    QPointer<TAction> FAction;

    // The action pointer turns null when the action is destroyed, and the copy is then skipped.
    void Copy() {
        if (!FAction)
            return;
        FButton->setText(FAction->text());
        FButton->setToolTip(FAction->toolTip());
        FButton->setStatusTip(FAction->statusTip());
        FButton->setEnabled(FAction->isEnabled());
        FButton->setVisible(FAction->isVisible());
        FButton->setCheckable(FAction->isCheckable());
        FButton->setChecked(FAction->isChecked());
        FButton->setIcon(FAction->icon());
    }
};

// Returns the first child carrying the link name, so links that were renamed are not found.
TButtonActionLink* LinkOf(const QAbstractButton* button) {
    for (QObject* child : button->children())
        if (child->objectName() == QLatin1String(LinkName))
            return static_cast<TButtonActionLink*>(child);
    return nullptr;
}

} // namespace

void LinkAction(QAbstractButton* button, TAction* action) {
    if (!button)
        return;
    // Rebinding to the same action changes nothing.
    if (TButtonActionLink* old = LinkOf(button)) {
        if (old->Action() == action)
            return;
        // Cut off now; freed later, as this may run inside its own click.
        old->setObjectName(QString());
        // Cuts every signal between the old link and both the button and the action, so it neither
        // executes nor copies again before it is deleted.
        QObject::disconnect(button, nullptr, old, nullptr);
        if (old->Action())
            QObject::disconnect(old->Action(), nullptr, old, nullptr);
        old->deleteLater();
    }
    if (action)
        new TButtonActionLink(button, action);
}

// A null button, or one without a link, gives no action.
TAction* LinkedAction(const QAbstractButton* button) {
    const TButtonActionLink* link = button ? LinkOf(button) : nullptr;
    return link ? link->Action() : nullptr;
}

// ---------------------------------------------------------------------------
// The idle pump

TIdlePump& TIdlePump::Instance() {
    // A function-local static, built at first use and shared by every list.
    static TIdlePump pump;
    return pump;
}

void TIdlePump::Start() {
    // Without an application object nothing starts, and a later call can try again.
    if (FStarted || !QCoreApplication::instance())
        return;
    FStarted = true;
    QCoreApplication::instance()->installEventFilter(this);
    // Direct connection: Idle runs in the dispatcher's thread just before it blocks waiting for
    // events, which is when the queue has emptied.
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance())
        FAboutToBlock = connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this,
                                &TIdlePump::Idle, Qt::DirectConnection);
}

void TIdlePump::Reset() {
    if (FStarted && QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
    QObject::disconnect(FAboutToBlock);
    FStarted = false;
    FPending = false;
    FFirstUpdateHook = nullptr;
    FFirstUpdateDone = false;
    FPassCount = 0;
    // The lists stay registered; only the failure flags of their actions are cleared.
    for (TActionList* list : FLists)
        for (TAction* action : list->ActionsList())
            action->FUpdateFailed = false;
}

void TIdlePump::SetFirstUpdateHook(std::function<void()> hook) {
    FFirstUpdateHook = std::move(hook);
    FFirstUpdateDone = false;
    // The first update comes the first time the queue empties, as after a
    // window is shown, not with the first input or timer.
    FPending = FFirstUpdateHook != nullptr;
}

// Only marks a pass as pending and never consumes an event.
bool TIdlePump::eventFilter(QObject*, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::Shortcut:
    case QEvent::TouchBegin:
    case QEvent::TouchEnd:
    case QEvent::FocusIn:
    case QEvent::Timer:
        FPending = true;
        break;
    default:
        break;
    }
    return false;
}

void TIdlePump::Idle() {
    // A nested event loop started by a handler during a pass would otherwise start a second pass
    // inside the first.
    if (!FPending || FInPass)
        return;
    FPending = false;
    RunPass();
}

void TIdlePump::UpdateAction(TAction* action) {
    // An exception from a handler is caught here, so one failing action never stops the rest of
    // the pass.
    try {
        action->Update();
        action->FUpdateFailed = false;
    } catch (...) {
        // Reported once; the next passes stay silent until it succeeds again.
        if (action->FUpdateFailed)
            return;
        action->FUpdateFailed = true;
        // Without an application object the exception is dropped silently.
        if (TApplication* app = TApplication::Instance())
            app->HandleException(std::current_exception());
    }
}

int TIdlePump::RunPass() {
    if (FInPass)
        return 0;
    // FInPass stays set for this scope, which is what makes the check above and Idle refuse nested
    // passes.
    const TValueRestorer<bool> inPass(FInPass, true);
    if (FFirstUpdateHook && !FFirstUpdateDone) {
        FFirstUpdateDone = true;
        FFirstUpdateHook();
    }
    int updated = 0;
    // Handlers may free lists and actions: walk by index and recheck.
    for (int l = 0; l < FLists.size(); ++l) {
        TActionList* list = FLists[l];
        // Hidden and released lists are skipped, and their actions are not counted.
        if (!list->IsLive())
            continue;
        QPointer<TActionList> guard(list);
        // The guard ends the inner loop once a handler deletes the list.
        for (int a = 0; guard && a < list->ActionCount(); ++a) {
            UpdateAction(list->Actions(a));
            ++updated;
        }
    }
    // Counts every completed pass, including one that updated nothing.
    ++FPassCount;
    return updated;
}

// Needs an existing application object; before one exists Start does nothing.
void InitializeActions() {
    TIdlePump::Instance().Start();
}
