/*
 * The program's single progress window and its hook live in one function-local state: ShowProgress
 * creates the window on its first call and reuses it later, StepProgress advances it, and
 * HideProgress deletes it through the owning pointer. ActiveProgress is the flag they share:
 * ShowProgress sets it, while Esc on a stoppable operation or an accepted close clears it. Once
 * that happens, every StepProgress returns false. Pending events are processed only inside
 * StepProgress, and only for stoppable operations.
 */
#include "ui/app/FProgress.h"

#include "model/CNConsts.h"
#include "platform/ui/StdCtrls.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QProgressBar>
#include <QScreen>

#include <memory>

namespace {

// The unique_ptr owns the window, so resetting it deletes the window and leaves ProgressForm()
// returning null.
struct TProgressState {
    std::unique_ptr<TfmProgressForm> Form;
    TProgressHook Hook;
};

// A function-local static, built on the first call and shared by every routine below.
TProgressState& State() {
    static TProgressState state;
    return state;
}

// The screen of the program's active window (its main window), else the primary one.
QScreen* MainFormScreen() {
    // activeWindow() is null while no window of the program is active; the primary screen is then
    // used.
    if (QWidget* active = QApplication::activeWindow())
        if (QScreen* screen = active->screen())
            return screen;
    return QGuiApplication::primaryScreen();
}

} // namespace

TfmProgressForm::TfmProgressForm(QWidget* owner) : TfmBase(owner) {
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowStaysOnTopHint);
    setFont(QApplication::font("QMenu"));
    // The design text; ShowProgress puts the message of the current language.
    SetCaption(QStringLiteral("Operation in progress..."));
    SetClientWidth(694);
    SetClientHeight(105);

    lbOperazione = new TLabel(this);
    lbOperazione->setObjectName(QStringLiteral("lbOperazione"));
    lbOperazione->SetAutoSize(false);
    lbOperazione->SetBounds(0, 0, 694, 23);
    lbOperazione->SetAlign(alTop);
    lbOperazione->setAlignment(Qt::AlignCenter);
    QFont bold = lbOperazione->font();
    bold.setBold(true);
    lbOperazione->setFont(bold);

    pb = new QProgressBar(this);
    pb->setObjectName(QStringLiteral("pb"));
    pb->setGeometry(8, 31, 678, 18);
    pb->setTextVisible(false);

    lbDescrizione = new TLabel(this);
    lbDescrizione->setObjectName(QStringLiteral("lbDescrizione"));
    lbDescrizione->SetAutoSize(false);
    lbDescrizione->SetBounds(8, 57, 678, 40);
    lbDescrizione->SetWordWrap(true);
    lbDescrizione->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    setFocusPolicy(Qt::StrongFocus);
    ReadState(QStringLiteral("fmProgressForm"));
}

TfmProgressForm::~TfmProgressForm() = default;

void TfmProgressForm::SetCanStop(bool Value) {
    FCanStop = Value;
    // The caption is rebuilt from the current language's texts on every call, so passing false
    // removes the Esc hint again.
    QString caption = OPERATION_IN_PROGRESS();
    if (Value)
        caption += QStringLiteral(" - ") + ESC_TO_BREAK();
    SetCaption(caption);
}

// The operation text becomes the description and Step the delta, so the result is StepProgress's:
// false once stopped or with no window.
bool TfmProgressForm::DefaultProgressHandler(const QString& Operation, int Step) {
    return StepProgress(Step, Operation);
}

void TfmProgressForm::keyPressEvent(QKeyEvent* event) {
    // Esc stops a stoppable operation; no other key does anything here.
    if (event->key() == Qt::Key_Escape && FCanStop)
        ActiveProgress = false;
    // Every key is accepted, including ones that do nothing, so none of them travels on to a
    // parent widget.
    event->accept();
}

void TfmProgressForm::closeEvent(QCloseEvent* event) {
    // The base class decides whether the close is accepted; a refused close leaves the operation
    // running.
    TfmBase::closeEvent(event);
    if (event->isAccepted())
        ActiveProgress = false;
}

void ShowProgress(const QString& Operation, int Max, bool CanStop, int Step, int Min) {
    TProgressState& state = State();
    if (!state.Form)
        state.Form = CreateForm<TfmProgressForm>();
    TfmProgressForm* form = state.Form.get();
    form->lbOperazione->SetCaption(Operation);
    form->lbOperazione->repaint();
    // A 0..0 range makes QProgressBar show a busy indicator, and StepProgress then never moves it.
    if (Max == -1) {
        form->pb->setRange(0, 0); // a running marquee
        Step = 0;
    } else {
        // qMax keeps the maximum at or above Min: Max 5 with Min 10 gives the range 10..10, and
        // the bar never moves.
        form->pb->setMaximum(qMax(Max, Min));
        form->pb->setMinimum(Min);
        form->pb->setValue(Min);
    }
    form->SetStep(Step);
    form->SetCanStop(CanStop);
    // The window is centred only when it appears; a window already visible and reused keeps its
    // position.
    if (!form->isVisible()) {
        if (QScreen* screen = MainFormScreen())
            form->move(screen->availableGeometry().center() - form->rect().center());
        form->show();
    }
    // Set on every call, so a stop from an earlier operation does not carry over to this one.
    form->ActiveProgress = true;
    form->lbDescrizione->SetCaption(QString());
}

bool StepProgress(int Delta, const QString& Description) {
    // With no window, meaning before ShowProgress or after HideProgress, every step reports false.
    TfmProgressForm* form = State().Form.get();
    if (!form || !form->ActiveProgress)
        return false;
    if (!form->isActiveWindow()) {
        form->activateWindow();
        form->setFocus();
    }
    // Only a stoppable operation reads input: the others cannot be re-entered.
    if (form->CanStop())
        QCoreApplication::processEvents();
    // A handler run just now may have freed the window; an Esc read now
    // ends the operation at its next step.
    form = State().Form.get();
    // The state is read again because the window may have been deleted while events were
    // processed.
    if (!form)
        return false;
    if (!Description.isEmpty()) {
        form->lbOperazione->repaint();
        form->lbDescrizione->SetCaption(Description);
        form->lbDescrizione->repaint();
    }
    // Skipped for the 0..0 marquee. Otherwise the value is clamped: with range 0..10, value 9 and
    // Delta 5, the bar goes to 10.
    if (form->pb->maximum() != form->pb->minimum())
        form->pb->setValue(
            qBound(form->pb->minimum(), form->pb->value() + Delta, form->pb->maximum()));
    return true;
}

void HideProgress() {
    // Does nothing when no window exists.
    State().Form.reset();
}

TfmProgressForm* ProgressForm() {
    return State().Form.get();
}

void SetProgressHook(TProgressHook hook) {
    // An empty function clears the hook, and NotifyProgressHook then does nothing.
    State().Hook = std::move(hook);
}

void NotifyProgressHook(const QString& Text) {
    if (State().Hook)
        State().Hook(Text);
}
