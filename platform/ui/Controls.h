#pragma once

// The control base every named control stands on. A control is a Qt widget
// with the designed class name (metaObject()->className() is "TLabel",
// "TEdit", ...), so that translation and binding find it by name, plus the
// designed control API: SetBounds, Left/Top/Width/Height, Align, Visible,
// Parent, Color, Hint, TabStop, Enabled and Tag.
//
// Q_OBJECT cannot sit in a template, so the API lives in TControlMixin<QtBase>
// (a template over the Qt class) and each concrete class declares Q_OBJECT
// and the published properties with CN_CONTROL_PROPERTIES:
//
//     class TEdit : public TControlMixin<QLineEdit> {
//         Q_OBJECT
//         CN_CONTROL_PROPERTIES
//     public:
//         explicit TEdit(QWidget* parent = nullptr);
//     };
//
// A derived control changes behaviour through the virtual hooks: SetBounds
// (every bounds change the program asks for), BoundsChanged (any move or
// resize, also by a Qt layout), VisibleChanging, ParentChanged, FontChanged,
// DoEnter and DoExit; and Loaded, once, after the form holding the control
// has been built.

#include "platform/gui/Graphics.h"
#include "platform/ui/Styles.h"

#include <QEvent>
#include <QFocusEvent>
#include <QMoveEvent>
#include <QObject>
#include <QPalette>
#include <QRect>
#include <QResizeEvent>
#include <QString>
#include <QWidget>

#include <algorithm>

// ---------------------------------------------------------------------------
// Alignment

namespace ControlTypes {
Q_NAMESPACE
// Numbered as designed: alClient is 5.
enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };
Q_ENUM_NS(TAlign)
} // namespace ControlTypes

using ControlTypes::TAlign;
using enum ControlTypes::TAlign;

// ---------------------------------------------------------------------------
// The control interface

// What the helpers (alignment, scaling, forms) need of any named control,
// whatever Qt class it stands on. Reached from a widget by AsControl.
class TControl {
public:
    virtual ~TControl();

    virtual QWidget* ControlWidget() = 0;
    virtual void SetBounds(int left, int top, int width, int height) = 0;
    virtual TAlign Align() const = 0;
    virtual void SetAlign(TAlign value) = 0;
    // The area the aligned children share (the client rectangle).
    virtual QRect AlignClientRect() const = 0;
    // The room the control takes among its aligned siblings: its bounds,
    // unless it shows over its neighbours (an overlaid pane).
    virtual QRect AlignedBounds() { return ControlWidget()->geometry(); }

    // Tells the control that the form (or frame) holding it has been built:
    // runs Loaded, once in the control's life.
    void NotifyLoaded() {
        if (FLoaded)
            return;
        FLoaded = true;
        Loaded();
    }
    bool IsLoaded() const { return FLoaded; }

protected:
    // After the form holding the control finished loading (the form's
    // post-construction step): work that needs the form's finished controls.
    // Overrides call the inherited one first.
    virtual void Loaded() {}

private:
    bool FLoaded = false;
    // A form or frame is told by its own post-construction step.
    friend class TDesignedComponent;
};

// The control interface of a widget; nullptr for a widget that is not a named control.
TControl* AsControl(QObject* object);
const TControl* AsControl(const QObject* object);

// Places the aligned children of parent (Layout.cpp).
void AlignControls(QWidget* parent);
// True while AlignControls works on parent: bounds set then come from the alignment.
bool IsAligning(const QWidget* parent);

// ---------------------------------------------------------------------------
// The mix-in

template <class QtBase> class TControlMixin : public QtBase, public TControl {
public:
    using QtBase::QtBase;

    QWidget* ControlWidget() override { return this; }

    // Bounds
    int Left() const { return this->x(); }
    int Top() const { return this->y(); }
    int Width() const { return this->width(); }
    int Height() const { return this->height(); }
    void SetLeft(int value) { SetBounds(value, Top(), Width(), Height()); }
    void SetTop(int value) { SetBounds(Left(), value, Width(), Height()); }
    void SetWidth(int value) { SetBounds(Left(), Top(), value, Height()); }
    void SetHeight(int value) { SetBounds(Left(), Top(), Width(), value); }

    // Every bounds change the program asks for comes here; a derived control
    // adjusts the values and calls the inherited one. An aligned control then
    // has its parent re-place the aligned children.
    void SetBounds(int left, int top, int width, int height) override {
        const QSize oldSize = this->size();
        this->setGeometry(left, top, std::max(0, width), std::max(0, height));
        // A widget not shown yet gets its resize event only when shown; the
        // aligned children follow the new size now.
        if (this->size() != oldSize)
            AlignControls(this);
        RealignParent();
    }

    TAlign Align() const override { return FAlign; }
    void SetAlign(TAlign value) override {
        if (FAlign == value)
            return;
        FAlign = value;
        RealignParent();
    }
    QRect AlignClientRect() const override { return this->contentsRect(); }

    // The designed Visible: not hidden on purpose (a control on a form not yet
    // shown is Visible).
    bool Visible() const {
        return !(this->isHidden() && this->testAttribute(Qt::WA_WState_ExplicitShowHide));
    }
    void SetVisible(bool value) { this->setVisible(value); }

    void setVisible(bool visible) override {
        const bool changing = Visible() != visible;
        if (changing)
            VisibleChanging(visible);
        QtBase::setVisible(visible);
        if (changing)
            RealignParent();
    }

    bool Enabled() const { return !this->testAttribute(Qt::WA_ForceDisabled); }
    void SetEnabled(bool value) { this->setEnabled(value); }

    // Parent: a control keeps its designed visibility when it moves to another
    // parent (Qt would hide it).
    QWidget* Parent() const { return this->parentWidget(); }
    void SetParent(QWidget* value) {
        if (value == this->parentWidget())
            return;
        QWidget* const oldParent = this->parentWidget();
        const bool visible = Visible();
        this->setParent(value);
        if (value && visible && !this->isWindow())
            this->show();
        if (oldParent && FAlign != alNone)
            AlignControls(oldParent);
        RealignParent();
    }

    QString Hint() const { return this->toolTip(); }
    void SetHint(const QString& value) { this->setToolTip(value); }

    bool TabStop() const { return (this->focusPolicy() & Qt::TabFocus) != 0; }
    void SetTabStop(bool value) {
        int policy = this->focusPolicy();
        policy = value ? (policy | Qt::TabFocus | Qt::ClickFocus) : (policy & ~Qt::TabFocus);
        this->setFocusPolicy(Qt::FocusPolicy(policy));
    }

    int Tag() const { return FTag; }
    void SetTag(int value) { FTag = value; }

    // Color in the designed form; the class's default until set. A system
    // colour is resolved under the active style each time it is applied.
    TColor Color() const { return FColorSet ? FColor : DefaultColor(); }
    void SetColor(TColor value) {
        FColor = value;
        FColorSet = true;
        // A system colour is worked out again under each new style.
        if ((value & clSystemColor) != 0 && !FStyleFollow)
            FStyleFollow =
                QObject::connect(&TStyleNotifier::Instance(), &TStyleNotifier::StyleChanged, this,
                                 [this] { ApplyColor(); });
        // A preview gives its subtree the preview's palette: a control of the
        // subtree keeps its own colour, seen under the previewed style.
        if (!FPreviewFollow)
            FPreviewFollow =
                QObject::connect(&TStyleNotifier::Instance(), &TStyleNotifier::SubtreeStyled, this,
                                 [this](const QString& name, QWidget* root) {
                                     if (root && (root == this || root->isAncestorOf(this)))
                                         ApplyColor(TStyleManager::StyleColorToRGB(name, FColor));
                                 });
        ApplyColor();
    }
    bool IsColorSet() const { return FColorSet; }
    // Applies Color again (after a change of style, for a system colour).
    void ApplyColor() {
        if (FColorSet)
            ApplyColor(FColor);
    }

protected:
    // Hooks. Each derived override calls the inherited one first.

    // Any move or resize, whoever made it (SetBounds, an alignment or a Qt layout).
    virtual void BoundsChanged() {}
    // Before the designed visibility changes to visible.
    virtual void VisibleChanging(bool visible) { (void)visible; }
    // After the control moved to another parent (not for the parent given to
    // the constructor: the constructor sees that one itself).
    virtual void ParentChanged() {}
    // After the control's font changed (set, or taken from its parent).
    virtual void FontChanged() {}
    // After the control got, and after it lost, the keyboard focus.
    virtual void DoEnter() {}
    virtual void DoExit() {}

    // Default colour and the palette role Color paints.
    virtual TColor DefaultColor() const { return clBtnFace; }
    virtual QPalette::ColorRole ColorRole() const { return QPalette::Window; }

    void moveEvent(QMoveEvent* event) override {
        QtBase::moveEvent(event);
        BoundsChanged();
    }
    void resizeEvent(QResizeEvent* event) override {
        QtBase::resizeEvent(event);
        BoundsChanged();
        AlignControls(this);
    }
    void focusInEvent(QFocusEvent* event) override {
        QtBase::focusInEvent(event);
        DoEnter();
    }
    void focusOutEvent(QFocusEvent* event) override {
        QtBase::focusOutEvent(event);
        DoExit();
    }
    void changeEvent(QEvent* event) override {
        QtBase::changeEvent(event);
        switch (event->type()) {
        case QEvent::FontChange:
            FontChanged();
            break;
        case QEvent::ParentChange:
            ParentChanged();
            break;
        default:
            break;
        }
    }

    // Paints the background in color (Color itself stays).
    void ApplyColor(TColor color) {
        QPalette palette = this->palette();
        palette.setColor(ColorRole(), TColorToQColor(color));
        this->setPalette(palette);
        if (ColorRole() == QPalette::Window)
            this->setAutoFillBackground(color != clNone);
    }

    void RealignParent() {
        QWidget* parent = this->parentWidget();
        if (FAlign != alNone && parent && !IsAligning(parent))
            AlignControls(parent);
    }

private:
    TAlign FAlign = alNone;
    int FTag = 0;
    TColor FColor = clBtnFace;
    bool FColorSet = false;
    QMetaObject::Connection FStyleFollow;
    QMetaObject::Connection FPreviewFollow;
};

// The published properties of every named control, for the class's own
// Q_OBJECT declaration.
#define CN_CONTROL_PROPERTIES                                                                      \
    Q_PROPERTY(int Left READ Left WRITE SetLeft)                                                   \
    Q_PROPERTY(int Top READ Top WRITE SetTop)                                                      \
    Q_PROPERTY(int Width READ Width WRITE SetWidth)                                                \
    Q_PROPERTY(int Height READ Height WRITE SetHeight)                                             \
    Q_PROPERTY(ControlTypes::TAlign Align READ Align WRITE SetAlign)                               \
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)                                         \
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)                                         \
    Q_PROPERTY(QWidget* Parent READ Parent WRITE SetParent)                                        \
    Q_PROPERTY(QString Hint READ Hint WRITE SetHint)                                               \
    Q_PROPERTY(bool TabStop READ TabStop WRITE SetTabStop)                                         \
    Q_PROPERTY(int Tag READ Tag WRITE SetTag)                                                      \
    Q_PROPERTY(int Color READ Color WRITE SetColor)

// Caption, for the classes that show one (the class defines Caption/SetCaption).
#define CN_CAPTION_PROPERTY Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)

// A plain container control (the base of panels, tab sheets and frames' content).
class TWinControl : public TControlMixin<QWidget> {
    Q_OBJECT
    CN_CONTROL_PROPERTIES
public:
    explicit TWinControl(QWidget* parent = nullptr);
};

// The non-visual component base, registered by name for the form translator.
class TComponent : public QObject {
    Q_OBJECT
public:
    explicit TComponent(QObject* owner = nullptr);
};
