#pragma once

// The base of the program's own forms: each translates itself from the
// translation repository when it is created (one file per level of its
// definition, base level first) and scales itself to the monitor's density, so
// that a form designed for a 1920-pixel-wide screen keeps its proportions on a
// narrower one.
//
// A descendant builds its controls in its constructor and ends it with
// ReadState(<its level's design name>), as each level of a designed form is
// read in turn. Scaling and translation run once, after the most derived
// constructor (Loaded). A descendant that must stay untranslated sets
// NoTranslateForm in its constructor.

#include "controls/QVMultiLanguageVCL.h"
#include "platform/ui/Forms.h"

#include <QMetaObject>

#include <functional>

class QScreen;

// The monitor's scale for a widget: pixels per inch / 96, width / 1920 and
// their ratio (GetMonitorScale). Tests put a fixed monitor in.
using TMonitorScaleSource =
    std::function<void(QWidget* form, double& dpiFactor, double& widthFactor, double& ratio)>;
// Installs a source and returns the previous one; an empty one restores the real monitor's.
TMonitorScaleSource SetMonitorScaleSource(TMonitorScaleSource source);
// The monitor's scale through the installed source.
void MonitorScale(QWidget* form, double& dpiFactor, double& widthFactor, double& ratio);

// The pixels per inch a scaling to newPPI becomes on a monitor of that density.
int MonitorScaledPPI(int newPPI, double monitorDensity);

class TAction;

class TfmBase : public TForm {
    Q_OBJECT
    Q_PROPERTY(int HelpContext READ HelpContext WRITE SetHelpContext)
public:
    explicit TfmBase(QWidget* owner = nullptr);
    ~TfmBase() override;

    // The form's translator, created on first use with the form as owner.
    TFormTranslatorVCL* FormTranslator();
    bool HasFormTranslator() const { return FFormTranslator != nullptr; }

    // Set by a descendant's constructor: the form keeps its design texts.
    bool NoTranslateForm = false;

    double DPIScale() const { return FDPIScale; }
    double WidthScale() const { return FWidthScale; }
    double MonitorDensity() const { return FMonitorDensity; }
    // The pixels per inch the form's geometry is scaled to (DesignPPI: as designed).
    static constexpr int DesignPPI = 96;
    int CurrentPPI() const { return FCurrentPPI; }

    // Rescales the form from its current scale to newPPI times the density
    // of the monitor that holds it.
    virtual void ScaleForPPI(int newPPI);

    // The help page F1 opens (0: none). F1 belongs to an action of the form
    // that has it for short cut; otherwise it opens the help context of the
    // focused control or of its nearest parent that has one, the form's last.
    int HelpContext() const { return FHelpContext; }
    void SetHelpContext(int value) { FHelpContext = value; }
    // The help context F1 opens now (0: none).
    int FocusedHelpContext() const;

protected:
    // One level of the definition is complete: the form takes the level's
    // name and the level gets its translation file.
    void ReadState(const QString& levelName);
    void Loaded() override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

    // An action that opens help: with no help installed it is disabled and
    // its hint says so (set once the form is translated).
    void AddHelpAction(TAction* action);

    // The designed handlers of OnCreate and OnShow, empty here; overrides call
    // the inherited one first.
    virtual void FormCreate(QObject* sender);
    virtual void FormShow(QObject* sender);

private:
    TFormTranslatorVCL* FFormTranslator = nullptr; // owned by the form
    double FDPIScale = 1.0;
    double FWidthScale = 1.0;
    double FMonitorDensity = 1.0;
    int FCurrentPPI = DesignPPI;
    int FHelpContext = 0;
    QList<TAction*> FHelpActions; // owned by the form's action lists
    QMetaObject::Connection FScreenChange;
};
