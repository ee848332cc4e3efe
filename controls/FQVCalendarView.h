#pragma once

// The calendar pop-up of the date button edits: a borderless pop-up under the
// edit with the month view and, for the date-time kinds, an hours-minutes
// field. It writes the chosen value into the edit (or its field) when the user
// accepts, and goes as soon as it closes. Also the placement and font rules
// that the clock pop-up shares.

#include "controls/QVCalendarView.h"
#include "controls/QVXButtonEdit.h"
#include "controls/QVXMask.h"

#include "platform/rtl/SysUtils.h"
#include "platform/ui/ExtCtrls.h"

#include <QPoint>
#include <QPointer>

#include <QRect>
#include <QWidget>
#include <functional>

// Where a pop-up popupHeight high opens for an owner whose client area starts
// at ownerTopLeft (screen coordinates) and is ownerHeight high, inside
// workArea: right under the owner when it fits there; above the owner when its
// bottom would pass the work area's; at the work area's top when the owner
// starts above it. The left is the owner's.
QPoint PopupPosition(const QRect& workArea, const QPoint& ownerTopLeft, int ownerHeight,
                     int popupHeight);

// The font a pop-up takes from its owner, a button edit; any other owner
// raises EComponentError with message.
QFont PopupOwnerFont(QWidget* owner, const QString& message);
// Sizes the pop-up at least as wide as its owner and moves it to its place on
// the owner's screen.
void PlacePopup(QWidget* popup, QWidget* owner);

// Whether the owner's value may change: a DB button edit's CanChangeData,
// else whether the owner is enabled.
bool PopupOwnerCanChange(QWidget* owner);
// Writes text into the owner and gives it the focus with its text selected. A
// DB owner that can no longer change its data gets nothing; a date-time field
// takes value itself.
void WritePopupValue(QWidget* owner, const QString& text, TDateTime value);

// The borderless pop-up base: white, caption " ", closing when it loses the
// activation (an outside click), freed when closed.
class QKeyEvent;

class TfmCalPopBase : public QWidget {
    Q_OBJECT
public:
    explicit TfmCalPopBase(QWidget* owner);

protected:
    // Enter runs accept and Esc cancel, without modifiers (the keypad's
    // aside); true when the key was one of them.
    static bool AcceptOrCancelKey(const QKeyEvent* key, const std::function<void()>& accept,
                                  const std::function<void()>& cancel);
};

class TfrmCalViewPop : public TfmCalPopBase {
    Q_OBJECT
public:
    explicit TfrmCalViewPop(QWidget* owner);

    // Builds the pop-up for the edit and its kind, and places it; raises for
    // an owner that is not a button edit.
    void InitForm(QWidget* owner, TButtonEditStyle style);

    // Accept: the chosen value; with the time field, a time that cannot be
    // read raises and the pop-up stays open.
    void Accept();
    void Cancel();

    QWidget* EditOwner() const { return FEditOwner; }
    TButtonEditStyle EditStyle() const { return FEditStyle; }
    bool isGestioneOra() const { return FGestioneOra; }
    int FormResult() const { return FFormResult; }
    TQVCalendarView* Calendar() const { return FCalendar; }
    TQVXMaskEdit* TimeField() const { return FTimeField; }
    TDateTime CurrentDateSelected() const { return m_CurrentDateSelected; }

    // The text written for a value of a kind: the date, with hours and minutes,
    // or with the seconds too.
    static QString ValueText(TButtonEditStyle style, TDateTime value);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QPointer<QWidget> FEditOwner;
    TButtonEditStyle FEditStyle = besDate;
    bool FGestioneOra = false;
    int FFormResult = 2;
    TDateTime m_CurrentDateSelected = 0;
    TColor FWindowColor = clWindow;
    bool FDropped = false;
    bool FWritten = false;
    TQVCalendarView* FCalendar = nullptr;
    TPanel* FTimePanel = nullptr;
    TQVXMaskEdit* FTimeField = nullptr;
};

// Drops down the calendar under a button edit that can take the focus and is
// visible; returns the pop-up (owned by the edit, freed when it closes).
TfrmCalViewPop* ShowCalendarPopup(QWidget* edit, TButtonEditStyle style);
