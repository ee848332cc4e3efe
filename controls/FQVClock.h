#pragma once

// The clock pop-up of the time button edits: the analog clock with hour,
// minute and (for besTimeHHMMSS) second spin edits, borderless under the edit.
// A click on the clock or Enter writes the time into the edit; Esc or a click
// elsewhere closes it without writing.

#include "controls/FQVCalendarView.h"
#include "controls/QVClock.h"
#include "controls/QVXComCtrls.h"

#include <QPointer>

class TfmQVClock : public TfmCalPopBase {
    Q_OBJECT
public:
    explicit TfmQVClock(QWidget* owner);

    // Builds the pop-up for the edit and its kind, and places it; raises for
    // an owner that is not a button edit.
    void InitForm(QWidget* owner, TButtonEditStyle style);

    void Accept();
    void Cancel();

    TDateTime CurrentTime() const { return FCurrentTime; }
    // Also sets the clock (and through it the spin edits).
    void SetCurrentTime(TDateTime value);
    bool InputSeconds() const { return FInputSeconds; }
    void SetInputSeconds(bool value);

    QWidget* EditOwner() const { return FEditOwner; }
    TButtonEditStyle EditStyle() const { return FEditStyle; }
    int FormResult() const { return FFormResult; }
    TQVClock* Clock() const { return FClock; }
    TQVXSpinEdit* seHours() const { return FHours; }
    TQVXSpinEdit* seMinutes() const { return FMinutes; }
    TQVXSpinEdit* seSeconds() const { return FSeconds; }

    // The text written for a time: hours and minutes for besTime, with the
    // seconds otherwise.
    static QString ValueText(TButtonEditStyle style, TDateTime value);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void ClockTimeChanged();
    void SpinChanged();

    QPointer<QWidget> FEditOwner;
    TButtonEditStyle FEditStyle = besTime;
    bool FInputSeconds = true;
    bool FUpdating = false;
    bool FWritten = false;
    int FFormResult = 2;
    TColor Clock_Color = clWindow;
    TDateTime FCurrentTime = 0;
    TQVClock* FClock;
    TQVXSpinEdit* FHours;
    TQVXSpinEdit* FMinutes;
    TQVXSpinEdit* FSeconds;
};

// Drops down the clock under a button edit that can take the focus and is
// visible; returns the pop-up (owned by the edit, freed when it closes).
TfmQVClock* ShowClockPopup(QWidget* edit, TButtonEditStyle style);
