#pragma once

// The calendar of the date pickers: the platform's month view with Monday as
// the first day of the week, the weekend colours of the library, and a
// question whether the shown value may change.

#include "platform/gui/Graphics.h"

#include <QCalendarWidget>

#include <functional>

// The colour of a day of the week (Qt's numbering: Monday 1 ... Sunday 7).
// Under a custom style the weekend takes the highlight colour; otherwise
// Sundays are red and Saturdays blue, unless that equals windowColor (then the
// grey text colour). Weekdays take the window text colour.
TColor CalendarDayColor(Qt::DayOfWeek day, bool customStyle, TColor windowColor);

class TQVCalendarView : public QCalendarWidget {
    Q_OBJECT
public:
    explicit TQVCalendarView(QWidget* parent = nullptr);

    // Whether the value may change; none: it may.
    std::function<bool()> OnCanChangeDate;
    bool CanChangeDate() const { return !OnCanChangeDate || OnCanChangeDate(); }

    // Colours the days by CalendarDayColor under the active style, the window
    // colour given.
    void ApplyDayColors(TColor windowColor);
    // The hand cursor while the value may change, the arrow otherwise.
    void UpdateCursor();
};
