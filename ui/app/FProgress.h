#pragma once

// The progress window of long operations, and the three routines every such
// operation reports through: ShowProgress at the start, StepProgress at each
// step (false once the user stopped the operation with Esc, or closed the
// window), HideProgress on every way out. One window at most exists; a second
// ShowProgress reuses it.

#include "ui/app/FBase.h"

#include <functional>

class QProgressBar;
class TLabel;

class TfmProgressForm : public TfmBase {
    Q_OBJECT
public:
    explicit TfmProgressForm(QWidget* owner = nullptr);
    ~TfmProgressForm() override;

    TLabel* lbOperazione;
    QProgressBar* pb;
    TLabel* lbDescrizione;

    // Off once the user stopped the operation or closed the window.
    bool ActiveProgress = false;

    bool CanStop() const { return FCanStop; }
    // The caption says whether Esc stops the operation.
    void SetCanStop(bool Value);
    // How far one step moves the bar (0 while it runs as a marquee).
    int Step() const { return FStep; }
    void SetStep(int Value) { FStep = Value; }

    static bool DefaultProgressHandler(const QString& Operation, int Step);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    bool FCanStop = false;
    int FStep = 1;
};

// Opens (or reuses) the window: Max -1 runs the bar as a marquee, otherwise the
// bar goes from Min to Max starting at Min; CanStop lets Esc stop the operation.
void ShowProgress(const QString& Operation, int Max, bool CanStop = false, int Step = 1,
                  int Min = 0);
// Moves the bar by Delta and, when Description is given, shows it; false once
// the operation was stopped. Reads pending input only for stoppable operations.
bool StepProgress(int Delta, const QString& Description = QString());
// Frees the window.
void HideProgress();
// The window while it exists.
TfmProgressForm* ProgressForm();

// Passes a text to the progress hook when one is set (the program sets none).
using TProgressHook = std::function<void(const QString& Text)>;
void SetProgressHook(TProgressHook hook);
void NotifyProgressHook(const QString& Text);
