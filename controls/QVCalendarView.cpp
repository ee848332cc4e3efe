/*
 * Builds the date pickers' month view and colours its weekday headers. CalendarDayColor picks a
 * colour for a day, ApplyDayColors writes it into each day's text format under the active style,
 * and UpdateCursor asks CanChangeDate for the cursor shape.
 */
#include "controls/QVCalendarView.h"

#include "platform/gui/Themes.h"

#include <QTableView>
#include <QTextCharFormat>

TColor CalendarDayColor(Qt::DayOfWeek day, bool customStyle, TColor windowColor) {
    const bool weekend = day == Qt::Saturday || day == Qt::Sunday;
    if (customStyle)
        return StyledColor(weekend ? clHighlight : clWindowText);
    if (!weekend)
        return StyledColor(clWindowText);
    const TColor color = day == Qt::Sunday ? clRed : clBlue;
    // When the window itself has the weekend colour, red or blue text would vanish against it, so
    // the grey text colour takes its place.
    return color == windowColor ? StyledColor(clGrayText) : color;
}

TQVCalendarView::TQVCalendarView(QWidget* parent) : QCalendarWidget(parent) {
    setObjectName(QStringLiteral("CalendarView"));
    setFirstDayOfWeek(Qt::Monday);
    setGridVisible(false);
    setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
}

void TQVCalendarView::ApplyDayColors(TColor windowColor) {
    const bool custom = IsNonWindowsStyleActive();
    for (int day = Qt::Monday; day <= Qt::Sunday; ++day) {
        QTextCharFormat format = weekdayTextFormat(Qt::DayOfWeek(day));
        format.setForeground(
            TColorToQColor(CalendarDayColor(Qt::DayOfWeek(day), custom, windowColor)));
        setWeekdayTextFormat(Qt::DayOfWeek(day), format);
    }
}

void TQVCalendarView::UpdateCursor() {
    const Qt::CursorShape shape = CanChangeDate() ? Qt::PointingHandCursor : Qt::ArrowCursor;
    setCursor(shape);
    // The day cells are drawn in the inner table view's viewport, which keeps its own cursor, so
    // it gets the shape too.
    if (auto* view = findChild<QTableView*>())
        view->viewport()->setCursor(shape);
}
