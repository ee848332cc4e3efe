#include "platform/ui/Forms.h"
#include "platform/rtl/Guards.h"

#include "platform/ui/StdCtrls.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QPointer>

// ---------------------------------------------------------------------------
// TDesignedComponent

TDesignedComponent::~TDesignedComponent() = default;

void TDesignedComponent::AddDesignName(const QString& name) {
    FDesignNames << name;
    Self()->setObjectName(name);
}

void TDesignedComponent::AfterConstruction() {
    if (FConstructed)
        return;
    FConstructed = true;
    // The step is the form's (or frame's) own loaded hook: not run again as a control's.
    if (TControl* control = AsControl(Self()))
        control->FLoaded = true;
    Loaded();
    NotifyControlsLoaded();
    if (OnCreate)
        OnCreate(Self());
}

// Parents before children, in creation order. A frame placed on the form runs
// its own step (its controls are told there, once); a window of its own (a form
// owned by this one) is not part of this one.
void TDesignedComponent::NotifyControlsLoaded() {
    auto* self = qobject_cast<QWidget*>(Self());
    if (!self)
        return;
    const QWidget* window = self->window();
    for (QWidget* child : self->findChildren<QWidget*>()) {
        if (child->window() != window)
            continue;
        if (auto* designed = dynamic_cast<TDesignedComponent*>(child))
            designed->AfterConstruction();
        else if (TControl* control = AsControl(child))
            control->NotifyLoaded();
    }
}

// ---------------------------------------------------------------------------
// TCustomForm

TCustomForm::TCustomForm(QWidget* owner) : TControlMixin<QWidget>(owner, Qt::Window) {}

TCustomForm::~TCustomForm() {
    if (FModalLoop)
        FModalLoop->quit();
}

void TCustomForm::SetModalResult(int value) {
    FModalResult = value;
    emit ModalResultChanged(value);
    if (value != mrNone && FModalLoop)
        FModalLoop->quit();
}

TModalResult TCustomForm::ShowModal() {
    FModalResult = mrNone;
    const TModalResult result = Dialogs().RunForm(TRunFormRequest{this, objectName()});
    FModalResult = result;
    return result;
}

TModalResult TCustomForm::ExecModal() {
    if (isVisible())
        throw EInvalidOperation("Cannot make a visible window modal");
    if (FModalLoop)
        throw EInvalidOperation("The form is already modal");
    FModalResult = mrNone;
    QEventLoop loop;
    FModalLoop = &loop;
    QPointer<TCustomForm> alive(this);
    // The loop ends with a modal result, or when the form goes.
    QObject::connect(this, &QObject::destroyed, &loop, &QEventLoop::quit);
    const TScopeExit endModal([&alive] {
        if (alive) {
            alive->FModalLoop = nullptr;
            alive->hide();
            alive->setWindowModality(Qt::NonModal);
        }
    });
    setWindowModality(Qt::ApplicationModal);
    show();
    if (FModalResult == mrNone)
        loop.exec(QEventLoop::DialogExec);
    return alive ? FModalResult : mrCancel;
}

bool TCustomForm::CloseQuery() {
    return !OnCloseQuery || OnCloseQuery(this);
}

void TCustomForm::showEvent(QShowEvent* event) {
    AfterConstruction();
    TControlMixin<QWidget>::showEvent(event);
    if (OnShow && !event->spontaneous())
        OnShow(this);
}

void TCustomForm::closeEvent(QCloseEvent* event) {
    if (!CloseQuery()) {
        event->ignore();
        return;
    }
    if (FModalLoop) {
        // Closing a modal form cancels it, unless its close query chose a
        // result (a "save the changes?" answered Yes); the modal run hides it.
        event->ignore();
        if (FModalResult == mrNone)
            SetModalResult(mrCancel);
        return;
    }
    TControlMixin<QWidget>::closeEvent(event);
}

// Enter presses the default button, Esc the cancel button, as in a dialog.
void TCustomForm::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    if (event->modifiers() & ~(Qt::KeypadModifier)) {
        TControlMixin<QWidget>::keyPressEvent(event);
        return;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) {
        for (TButton* button : findChildren<TButton*>()) {
            if (button->window() != this || !button->isVisible() || !button->isEnabled())
                continue;
            const bool match = key == Qt::Key_Escape ? button->Cancel() : button->Default();
            if (match) {
                button->Click();
                return;
            }
        }
    }
    TControlMixin<QWidget>::keyPressEvent(event);
}

TForm::TForm(QWidget* owner) : TCustomForm(owner) {}

// ---------------------------------------------------------------------------
// TFrame

TFrame::TFrame(QWidget* parent) : TControlMixin<QWidget>(parent) {}
