#pragma once

// Forms and frames. A form is a top-level widget, a frame a widget placed on a
// form; both carry their designed component name as objectName.
//
// Design names: each level of a form's definition (a base form, then the form
// derived from it) names the form while its level is built, as the designed
// platform does when it reads one definition per level. A constructor calls
// AddDesignName with its level's name after the inherited constructor, so
// DesignNames() lists them base first ("fmBase", "fmMain") and objectName is
// the last one until the owner renames the instance ("fmPlayer_1").
//
// Construction: work that needs the finished object (translation, scaling)
// cannot run in a constructor, where the virtuals of the derived levels are
// not there yet. CreateForm/CreateOwned construct the form and then run
// AfterConstruction once: Loaded (virtual, where each level hangs its
// post-construction work, inherited first), then the Loaded hook of each of its
// controls (once in a control's life: a frame's controls were told by the
// frame's own step), then the OnCreate handler.

#include "platform/gui/Dialogs.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Controls.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <utility>

class QEventLoop;

// What forms and frames share: the design names and the post-construction step.
class TDesignedComponent {
public:
    virtual ~TDesignedComponent();

    // The definition levels' names, base first.
    const QStringList& DesignNames() const { return FDesignNames; }
    // The most derived level's name (empty before any level named itself).
    QString DesignName() const { return FDesignNames.isEmpty() ? QString() : FDesignNames.last(); }

    // Runs Loaded then OnCreate; a second call does nothing. The factories
    // below call it; a form shown without it runs it first.
    void AfterConstruction();
    bool IsConstructed() const { return FConstructed; }

    std::function<void(QObject* sender)> OnCreate;

protected:
    // Called by each level's constructor, after the inherited one.
    void AddDesignName(const QString& name);
    // After the most derived constructor; overrides call the inherited one first.
    virtual void Loaded() {}
    virtual QObject* Self() = 0;

private:
    QStringList FDesignNames;
    bool FConstructed = false;

    // The Loaded hook of every control of the form or frame.
    void NotifyControlsLoaded();
};

// A form: a top-level window with a caption and a modal result.
class TCustomForm : public TControlMixin<QWidget>, public TDesignedComponent {
    Q_OBJECT
    CN_CONTROL_PROPERTIES
    CN_CAPTION_PROPERTY
    Q_PROPERTY(int ModalResult READ ModalResult WRITE SetModalResult)
    Q_PROPERTY(int ClientWidth READ ClientWidth WRITE SetClientWidth)
    Q_PROPERTY(int ClientHeight READ ClientHeight WRITE SetClientHeight)
public:
    // A form with a parent widget stays a window of its own.
    explicit TCustomForm(QWidget* owner = nullptr);
    ~TCustomForm() override;

    QString Caption() const { return windowTitle(); }
    void SetCaption(const QString& value) { setWindowTitle(value); }
    int ClientWidth() const { return width(); }
    void SetClientWidth(int value) { resize(value, height()); }
    int ClientHeight() const { return height(); }
    void SetClientHeight(int value) { resize(width(), value); }

    // A result other than mrNone ends the modal run of the form.
    int ModalResult() const { return FModalResult; }
    void SetModalResult(int value);

    // Runs the form modally through the dialog service and returns its modal
    // result; the form is hidden again afterwards.
    TModalResult ShowModal();
    bool IsModal() const { return FModalLoop != nullptr; }

    // The modal loop itself, for the Qt dialog service only: shows the form
    // application-modal and waits for a modal result (closing gives mrCancel).
    TModalResult ExecModal();

    // Asks OnCloseQuery; false keeps the form open.
    virtual bool CloseQuery();

    std::function<void(TCustomForm*)> OnShow;
    std::function<bool(TCustomForm*)> OnCloseQuery;

signals:
    void ModalResultChanged(int value);

protected:
    QObject* Self() override { return this; }
    // The form's post-construction step and, being a control, its loaded hook
    // are one: overrides in derived forms call the inherited one first.
    void Loaded() override { TDesignedComponent::Loaded(); }
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    int FModalResult = mrNone;
    QEventLoop* FModalLoop = nullptr;
};

class TForm : public TCustomForm {
    Q_OBJECT
public:
    explicit TForm(QWidget* owner = nullptr);
};

// A frame: a reusable panel of controls placed on forms (often many times).
class TFrame : public TControlMixin<QWidget>, public TDesignedComponent {
    Q_OBJECT
    CN_CONTROL_PROPERTIES
public:
    explicit TFrame(QWidget* parent = nullptr);

protected:
    QObject* Self() override { return this; }
    void Loaded() override { TDesignedComponent::Loaded(); }
};

// ---------------------------------------------------------------------------
// Factories

// A form or frame without an owner: the caller holds it.
template <class F, class... A> std::unique_ptr<F> CreateForm(A&&... args) {
    auto form = std::make_unique<F>(std::forward<A>(args)...);
    form->AfterConstruction();
    return form;
}

// A form or frame owned by owner (its first constructor argument), which frees it.
template <class F, class O, class... A> F* CreateOwned(O* owner, A&&... args) {
    if (!owner)
        throw EInvalidOperation("CreateOwned: no owner");
    auto form = std::make_unique<F>(owner, std::forward<A>(args)...);
    form->AfterConstruction();
    return form.release();
}
