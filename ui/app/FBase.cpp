#include "ui/app/FBase.h"

#include "model/CNConsts.h"
#include "model/CNScoringLib.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/Layout.h"
#include "ui/app/CNFormUtils.h"

#include <QKeyEvent>
#include <QScreen>
#include <QShowEvent>
#include <QWindow>

namespace {

constexpr TShortCut HelpShortCut = 0x70; // F1

TMonitorScaleSource& CurrentScaleSource() {
    static TMonitorScaleSource source;
    return source;
}

} // namespace

TMonitorScaleSource SetMonitorScaleSource(TMonitorScaleSource source) {
    TMonitorScaleSource previous = std::move(CurrentScaleSource());
    CurrentScaleSource() = std::move(source);
    return previous;
}

void MonitorScale(QWidget* form, double& dpiFactor, double& widthFactor, double& ratio) {
    if (CurrentScaleSource())
        CurrentScaleSource()(form, dpiFactor, widthFactor, ratio);
    else
        GetMonitorScale(form, dpiFactor, widthFactor, ratio);
}

int MonitorScaledPPI(int newPPI, double monitorDensity) {
    return int(Round(newPPI * monitorDensity));
}

TfmBase::TfmBase(QWidget* owner) : TForm(owner) {
    SetClientWidth(365);
    SetClientHeight(231);
    OnCreate = [this](QObject* sender) { FormCreate(sender); };
    OnShow = [this](TCustomForm* sender) { FormShow(sender); };
    ReadState(QStringLiteral("fmBase"));
}

TfmBase::~TfmBase() = default;

TFormTranslatorVCL* TfmBase::FormTranslator() {
    if (!FFormTranslator)
        FFormTranslator = new TFormTranslatorVCL(this);
    return FFormTranslator;
}

void TfmBase::ReadState(const QString& levelName) {
    AddDesignName(levelName);
    FormTranslator()->AddForm(this, RemoveNumericSuffix(objectName()));
}

void TfmBase::Loaded() {
    TForm::Loaded();
    // Qt already works in logical pixels: the designed 96 is the scaling asked for.
    ScaleForPPI(96);
    if (!NoTranslateForm)
        FormTranslator()->DoFormTranslation();
    // After the translation, which would give the design hint back.
    if (!FHelpActions.isEmpty() && !HelpInstalled())
        for (TAction* action : std::as_const(FHelpActions)) {
            action->SetEnabled(false);
            action->SetHint(CNConsts::HELP_NOT_INSTALLED());
        }
}

void TfmBase::AddHelpAction(TAction* action) {
    FHelpActions << action;
}

int TfmBase::FocusedHelpContext() const {
    // The form's focused control, kept while another window is active.
    for (const QWidget* w = focusWidget(); w && w != this; w = w->parentWidget()) {
        const int context = w->property("HelpContext").toInt();
        if (context != 0)
            return context;
    }
    return FHelpContext;
}

void TfmBase::keyPressEvent(QKeyEvent* event) {
    // Key events come here once the focused control left them: an action with
    // F1 for short cut took it already, or is disabled and keeps it.
    if (event->key() != Qt::Key_F1 || event->modifiers() != Qt::NoModifier) {
        TForm::keyPressEvent(event);
        return;
    }
    for (const TAction* action : findChildren<TAction*>())
        if (action->ShortCut() == HelpShortCut)
            return;
    if (const int context = FocusedHelpContext(); context != 0)
        ShowHelpContext(context);
}

void TfmBase::ScaleForPPI(int newPPI) {
    MonitorScale(this, FDPIScale, FWidthScale, FMonitorDensity);
    const int target = MonitorScaledPPI(newPPI, FMonitorDensity);
    if (target <= 0 || target == FCurrentPPI)
        return;
    ScaleBy(this, target, FCurrentPPI);
    FCurrentPPI = target;
}

void TfmBase::showEvent(QShowEvent* event) {
    TForm::showEvent(event);
    // Moving to a monitor of another width or density scales the form again.
    if (!FScreenChange && windowHandle())
        FScreenChange = connect(windowHandle(), &QWindow::screenChanged, this,
                                [this](QScreen*) { ScaleForPPI(96); });
}

void TfmBase::FormCreate(QObject* sender) {
    (void)sender;
}

void TfmBase::FormShow(QObject* sender) {
    (void)sender;
}
