// The calendar and clock pop-ups: where they open, what they write on accept
// (and that Esc, an outside click or an owner that cannot change writes
// nothing), an invalid time keeping the calendar open, the weekend colours,
// the clock's hands and its besTime look.

#include "../dbctrls/DbTestSupport.h"

#include "controls/FQVCalendarView.h"
#include "controls/FQVClock.h"
#include "controls/QVXButtonEdit.h"

#include "support/DateFormatGuard.h"
#include "support/StyleGuard.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <QTableView>

#include <cmath>
#include <numbers>

namespace {

// ---------------------------------------------------------------------------
// Placement

struct TPlaceCase {
    // Name labels the case; the owner's top and height and the pop-up's height are inputs, and
    // ExpectedTop is the expected y.
    const char* Name;
    int OwnerY;
    int OwnerHeight;
    int PopupHeight;
    int ExpectedTop;
};

// Work area 0,0 .. 1000 x 700 (bottom edge at 700).
const TPlaceCase PlaceCases[] = {
    {"room below: right under the edit", 100, 24, 300, 124},
    {"exactly fits below", 376, 24, 300, 400},
    {"top fits but the bottom under the edit does not: above", 390, 24, 300, 90},
    {"near the bottom: above", 650, 24, 300, 350},
    {"owner starting above the work area", -10, 24, 300, 0},
};

// Checked against a work area ending at 700: 100+24+300 = 424 fits, so the pop-up goes at 124;
// 376+24+300 = 700 still fits, giving 400; 390+24+300 = 714 does not, so it goes above at 390-300
// = 90.
TEST(PopupPlacement, UnderTheOwnerOrAboveWhenItsBottomWouldNotFit) {
    const QRect workArea(0, 0, 1000, 700);
    for (const TPlaceCase& c : PlaceCases) {
        const QPoint at =
            PopupPosition(workArea, QPoint(40, c.OwnerY), c.OwnerHeight, c.PopupHeight);
        EXPECT_EQ(at, QPoint(40, c.ExpectedTop)) << c.Name;
    }
    // A work area that does not start at 0 (a panel above it).
    EXPECT_EQ(PopupPosition(QRect(0, 30, 1000, 670), QPoint(5, 20), 24, 100), QPoint(5, 30));
}

// ---------------------------------------------------------------------------
// A window with a button edit, shown and active

struct TPickerWindow {
    // The window is shown and made active, and the edit is focused, before any pop-up opens.
    explicit TPickerWindow(TButtonEditStyle style) {
        TestApp();
        window.resize(300, 80);
        edit = new TQVXButtonEdit(&window);
        edit->SetBounds(10, 10, 200, 24);
        edit->SetButtonEditStyle(style);
        window.show();
        QApplication::setActiveWindow(&window);
        edit->setFocus();
    }
    ~TPickerWindow() {
        // A pop-up still open goes with its edit.
        QApplication::processEvents();
    }
    QWidget window;
    TQVXButtonEdit* edit;
};

// Deferred deletes are flushed first, so pop-ups that delete themselves on close are destroyed,
// and then the remaining events run.
void Settle() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
}

// ---------------------------------------------------------------------------
// Calendar

TEST(CalendarPopup, AcceptingANewDayKeepsTheTime) {
    TDateFormatGuard format;
    TPickerWindow w(besDateHHMM);
    w.edit->SetText("05/03/2024 14:30");
    w.edit->ButtonClick();
    // A QPointer lets the test see the pop-up's deletion through isNull().
    QPointer<TfrmCalViewPop> popup = w.edit->findChild<TfrmCalViewPop*>();
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->isVisible());
    // besDateHHMM makes isGestioneOra true and adds a time field seeded with the edit's "14:30".
    EXPECT_TRUE(popup->isGestioneOra());
    EXPECT_EQ(popup->Calendar()->selectedDate(), QDate(2024, 3, 5));
    EXPECT_EQ(popup->Calendar()->firstDayOfWeek(), Qt::Monday);
    EXPECT_EQ(popup->TimeField()->Text(), "14:30");
    EXPECT_GE(popup->width(), w.edit->width());

    popup->Calendar()->setSelectedDate(QDate(2024, 3, 12));
    // Setting the date and emitting clicked stands in for a user click; it writes the new day with
    // the time kept, and FormResult 1 marks acceptance.
    emit popup->Calendar()->clicked(QDate(2024, 3, 12));
    EXPECT_EQ(w.edit->Text(), "12/03/2024 14:30");
    EXPECT_EQ(popup->FormResult(), 1);
    Settle();
    EXPECT_TRUE(popup.isNull()); // freed once closed
}

TEST(CalendarPopup, ClickingADayWritesTheDateAtOnce) {
    TDateFormatGuard format;
    TPickerWindow w(besDate);
    w.edit->SetText("");
    w.edit->ButtonClick();
    auto* popup = w.edit->findChild<TfrmCalViewPop*>();
    ASSERT_NE(popup, nullptr);
    // besDate has no time field, and the empty text cannot be read, so the calendar starts at
    // today.
    EXPECT_EQ(popup->TimeField(), nullptr);
    EXPECT_EQ(popup->Calendar()->selectedDate(), QDate::currentDate()); // unreadable: today
    popup->Calendar()->setSelectedDate(QDate(2023, 12, 31));
    emit popup->Calendar()->clicked(QDate(2023, 12, 31));
    EXPECT_EQ(w.edit->Text(), "31/12/2023");
    Settle();
}

TEST(CalendarPopup, EscAndAnOutsideCloseWriteNothing) {
    TDateFormatGuard format;
    TPickerWindow w(besDate);
    w.edit->SetText("05/03/2024");
    w.edit->ButtonClick();
    QPointer<TfrmCalViewPop> popup = w.edit->findChild<TfrmCalViewPop*>();
    ASSERT_NE(popup, nullptr);
    popup->Calendar()->setSelectedDate(QDate(2024, 3, 20));
    // Esc gives FormResult 2 and hides the pop-up, and the changed selection is not written to the
    // edit.
    PressKey(popup->Calendar(), Qt::Key_Escape, "\x1b");
    EXPECT_EQ(popup->FormResult(), 2);
    EXPECT_FALSE(popup->isVisible());
    EXPECT_EQ(w.edit->Text(), "05/03/2024");
    Settle();

    // Closing it any other way (an outside click) is a cancel too.
    w.edit->ButtonClick();
    popup = w.edit->findChild<TfrmCalViewPop*>();
    ASSERT_NE(popup, nullptr);
    popup->Calendar()->setSelectedDate(QDate(2024, 3, 21));
    // Closing without accepting writes nothing, like Esc.
    popup->close();
    EXPECT_EQ(w.edit->Text(), "05/03/2024");
    Settle();
}

TEST(CalendarPopup, EnterAcceptsAndAnInvalidTimeKeepsItOpen) {
    TDateFormatGuard format;
    TPickerWindow w(besDateHHMMSS);
    w.edit->SetText("05/03/2024 14:30:15");
    w.edit->ButtonClick();
    QPointer<TfrmCalViewPop> popup = w.edit->findChild<TfrmCalViewPop*>();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->TimeField()->Text(), "14:30:15");

    TCaughtErrors errors;
    // The invalid time raises exactly one error, and the pop-up stays open with the edit
    // unchanged.
    popup->TimeField()->SetText("25:99:00");
    PressKey(popup->TimeField(), Qt::Key_Return, "\r");
    EXPECT_EQ(errors.Messages.size(), 1);
    EXPECT_TRUE(popup->isVisible());
    EXPECT_EQ(w.edit->Text(), "05/03/2024 14:30:15");

    // The arrow keys do not reach the time field.
    popup->TimeField()->SetText("08:05:09");
    // The Right arrow leaves the cursor at 0 in the time field.
    popup->TimeField()->setCursorPosition(0);
    PressKey(popup->TimeField(), Qt::Key_Right);
    EXPECT_EQ(popup->TimeField()->cursorPosition(), 0);

    // Keypad Enter accepts like Return and writes the new time with the date kept.
    PressKey(popup->TimeField(), Qt::Key_Enter, "\r", Qt::KeypadModifier);
    EXPECT_EQ(w.edit->Text(), "05/03/2024 08:05:09");
    EXPECT_FALSE(popup->isVisible());
    Settle();
}

TEST(CalendarPopup, ReadOnlyDbOwnerGetsNothing) {
    TDateFormatGuard format;
    TPickerWindow w(besDate);
    struct {
        TClientDataSet Table;
        TDataSource Source;
    } data;
    // Auto-edit is off and the data set is browsing, so the owner cannot change its field.
    data.Table.FieldDefs().Add("Born", ftDateTime);
    data.Table.CreateDataSet();
    data.Table.AppendRecord({Variant()});
    data.Source.SetDataSet(&data.Table);
    data.Source.SetAutoEdit(false);
    auto* edit = new TQVXDBButtonEdit(&w.window);
    edit->SetBounds(10, 40, 200, 24);
    edit->show();
    edit->SetDataSource(&data.Source);
    edit->SetDataField("Born");
    edit->ButtonClick();
    auto* popup = edit->findChild<TfrmCalViewPop*>();
    ASSERT_NE(popup, nullptr);
    // The arrow cursor marks a calendar that cannot write; a click then gives FormResult 2, the
    // field stays null and the state stays browse.
    EXPECT_EQ(popup->Calendar()->cursor().shape(), Qt::ArrowCursor);
    popup->Calendar()->setSelectedDate(QDate(2024, 3, 12));
    emit popup->Calendar()->clicked(QDate(2024, 3, 12));
    EXPECT_EQ(popup->FormResult(), 2);
    EXPECT_TRUE(data.Table.FieldByName("Born")->IsNull());
    EXPECT_EQ(data.Table.State(), dsBrowse);
    Settle();

    // With auto-edit the value goes into the field.
    data.Source.SetAutoEdit(true);
    edit->ButtonClick();
    popup = edit->findChild<TfrmCalViewPop*>();
    ASSERT_NE(popup, nullptr);
    // With auto-edit on, the cursor is a pointing hand, and the click puts the data set into edit
    // and writes the date.
    EXPECT_EQ(popup->Calendar()->cursor().shape(), Qt::PointingHandCursor);
    popup->Calendar()->setSelectedDate(QDate(2024, 3, 12));
    emit popup->Calendar()->clicked(QDate(2024, 3, 12));
    EXPECT_EQ(data.Table.State(), dsEdit);
    EXPECT_DOUBLE_EQ(data.Table.FieldByName("Born")->AsDateTime(), EncodeDate(2024, 3, 12));
    Settle();
}

TEST(CalendarPopup, OpensAboveAnEditNearTheBottom) {
    TDateFormatGuard format;
    TPickerWindow w(besDateHHMM);
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // Places the window 70 px above the bottom of the available area, so the pop-up must open
    // above, its bottom on the edit's top and its left on the edit's left.
    w.window.move(area.left() + 10, area.bottom() - 70);
    QApplication::processEvents();
    w.edit->ButtonClick();
    auto* popup = w.edit->findChild<TfrmCalViewPop*>();
    ASSERT_NE(popup, nullptr);
    const QPoint editTop = w.edit->mapToGlobal(QPoint(0, 0));
    EXPECT_EQ(popup->y() + popup->height(), editTop.y());
    EXPECT_EQ(popup->x(), editTop.x());
    popup->Cancel();
    Settle();
}

TEST(CalendarPopup, OnlyButtonEditsOwnIt) {
    TestApp();
    QLineEdit plain;
    TfrmCalViewPop calendar(&plain);
    // Both pop-ups live on the stack here, so delete-on-close is switched off; InitForm on a plain
    // QLineEdit throws EComponentError.
    calendar.setAttribute(Qt::WA_DeleteOnClose, false);
    try {
        calendar.InitForm(&plain, besDate);
        FAIL() << "a plain edit was accepted";
    } catch (const EComponentError& e) {
        EXPECT_EQ(e.Message(), QString::fromUtf8("la Funzione TfrmCalPop.GetEditFont non è in "
                                                 "grado di restituire un valore valido"));
    }
    TfmQVClock clock(&plain);
    clock.setAttribute(Qt::WA_DeleteOnClose, false);
    EXPECT_THROW(clock.InitForm(&plain, besTime), EComponentError);
}

TEST(CalendarDays, WeekendColoursFollowTheStyle) {
    TestApp();
    TStyleGuard style;
    TStyleManager::SetStyle("Windows");
    // Windows style: Sunday is red, Saturday blue and other days the styled window text; a red
    // window turns Sunday into gray text but leaves Saturday blue.
    EXPECT_EQ(CalendarDayColor(Qt::Sunday, false, clWindow), clRed);
    EXPECT_EQ(CalendarDayColor(Qt::Saturday, false, clWindow), clBlue);
    EXPECT_EQ(CalendarDayColor(Qt::Wednesday, false, clWindow), StyledColor(clWindowText));
    // A weekend colour equal to the window's turns grey.
    EXPECT_EQ(CalendarDayColor(Qt::Sunday, false, clRed), StyledColor(clGrayText));
    EXPECT_EQ(CalendarDayColor(Qt::Saturday, false, clRed), clBlue);

    // Under a non-Windows style, weekend days with the second argument true take the highlight
    // colour, and weekdays the window text.
    TStyleManager::SetStyle("Windows10 BlackPearl");
    ASSERT_TRUE(IsNonWindowsStyleActive());
    for (Qt::DayOfWeek day : {Qt::Saturday, Qt::Sunday})
        EXPECT_EQ(CalendarDayColor(day, true, StyledColor(clWindow)), StyledColor(clHighlight));
    EXPECT_EQ(CalendarDayColor(Qt::Monday, true, StyledColor(clWindow)), StyledColor(clWindowText));

    TQVCalendarView view;
    // ApplyDayColors stores the result in the view's weekday text formats.
    view.ApplyDayColors(StyledColor(clWindow));
    EXPECT_EQ(view.weekdayTextFormat(Qt::Sunday).foreground().color(),
              TColorToQColor(StyledColor(clHighlight)));
}

// ---------------------------------------------------------------------------
// Clock

TEST(ClockHands, EndPoints) {
    // Angle 0 is 12 o'clock and grows clockwise with y pointing down; the tip lies 40 px along the
    // angle and the tail 10 px opposite, so at pi/2 the tip is (90,50) and the tail (40,50).
    const QPoint centre(50, 50);
    const struct {
        const char* Name;
        double Angle;
        QPoint Tail, Tip;
    } cases[] = {
        {"12 o'clock", 0, {50, 60}, {50, 10}},
        {"3 o'clock", std::numbers::pi / 2, {40, 50}, {90, 50}},
        {"6 o'clock", std::numbers::pi, {50, 40}, {50, 90}},
        {"9 o'clock", 3 * std::numbers::pi / 2, {60, 50}, {10, 50}},
    };
    for (const auto& c : cases) {
        const TClockHandPoints points = ClockHandPoints(centre, c.Angle, 10, 40);
        EXPECT_EQ(points.Tail, c.Tail) << c.Name;
        EXPECT_EQ(points.Tip, c.Tip) << c.Name;
    }
    // 3:30 is 3.5 of 12 hours; 15 minutes and 45 seconds are a quarter and three quarters of a
    // turn.
    EXPECT_DOUBLE_EQ(HoursHandAngle(3, 30), 3.5 * 2 * std::numbers::pi / 12);
    EXPECT_DOUBLE_EQ(MinutesHandAngle(15), std::numbers::pi / 2);
    EXPECT_DOUBLE_EQ(SecondsHandAngle(45), 3 * std::numbers::pi / 2);
}

TEST(ClockControl, KeepsItsSizeAndItsTime) {
    TestApp();
    TQVClock clock;
    clock.resize(300, 200);
    // A 300x200 request is ignored: the clock stays 100x100 with its centre at (50,50).
    EXPECT_EQ(clock.size(), QSize(100, 100));
    EXPECT_EQ(clock.Centre(), QPoint(50, 50));
    int changes = 0;
    clock.OnTimeChanged = [&](TQVClock*) { ++changes; };
    // UpdateClock and SetMinutes each fire OnTimeChanged once, and seconds keep the 30 set by
    // UpdateClock.
    clock.UpdateClock(EncodeTime(7, 45, 30, 0));
    clock.SetMinutes(10);
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(clock.Hour(), 7);
    EXPECT_EQ(clock.Minutes(), 10);
    EXPECT_EQ(clock.Seconds(), 30);
    // An hour of 24 throws EConvertError and the previous hour is kept.
    EXPECT_THROW(clock.SetHour(24), EConvertError);
    EXPECT_EQ(clock.Hour(), 7);

    // The face's transparent colour shows the background; a face with an
    // alpha channel is no bitmap and switches Transparent off.
    EXPECT_TRUE(clock.Transparent());
    // With Transparent on, the face's corner shows the background colour, green here.
    clock.SetBackgroundColor(TColor(0x00FF00));
    EXPECT_EQ(clock.Render().toImage().pixelColor(0, 0), QColor(0, 255, 0));
    QPixmap alpha(100, 100);
    alpha.fill(Qt::transparent);
    // A face with an alpha channel turns Transparent off, and SetTransparent(true) does not turn
    // it back on.
    clock.SetPicture(alpha);
    EXPECT_FALSE(clock.Transparent());
    clock.SetTransparent(true);
    EXPECT_FALSE(clock.Transparent());
}

TEST(ClockPopup, TimeKindHidesSecondsAndWritesHoursAndMinutes) {
    TDateFormatGuard format;
    TPickerWindow w(besTime);
    w.edit->SetText("07:30");
    w.edit->ButtonClick();
    QPointer<TfmQVClock> popup = w.edit->findChild<TfmQVClock*>();
    ASSERT_NE(popup, nullptr);
    EXPECT_FALSE(popup->InputSeconds());
    EXPECT_FALSE(popup->Clock()->SecondsIndicator().Visible());
    EXPECT_TRUE(popup->seSeconds()->isHidden());
    // besTime hides the seconds and shifts the hours and minutes 24 px right of their usual 8 and
    // 66.
    EXPECT_EQ(popup->seHours()->Left(), 8 + 24);
    EXPECT_EQ(popup->seMinutes()->Left(), 66 + 24);
    EXPECT_EQ(popup->seHours()->Value(), 7);
    EXPECT_EQ(popup->seMinutes()->Value(), 30);
    EXPECT_EQ(popup->seHours()->BoundCaption(), "Hour");

    popup->seMinutes()->SetValue(45);
    EXPECT_EQ(popup->Clock()->Minutes(), 45);
    popup->seSeconds()->SetValue(20); // hidden, but part of the time
    // A left-button release at the clock's centre accepts; the edit gets hours and minutes only,
    // though seconds were set to 20.
    QMouseEvent click(QEvent::MouseButtonRelease, QPointF(50, 50),
                      popup->Clock()->mapToGlobal(QPointF(50, 50)), Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
    QApplication::sendEvent(popup->Clock(), &click);
    EXPECT_EQ(w.edit->Text(), "07:45");
    Settle();
    EXPECT_TRUE(popup.isNull());
}

TEST(ClockPopup, SecondsKindWritesTheSecondsAndEscWritesNothing) {
    TDateFormatGuard format;
    TPickerWindow w(besTimeHHMMSS);
    // Text that is not a time still opens the pop-up; besTimeHHMMSS shows the seconds field and
    // indicator.
    w.edit->SetText("not a time");
    w.edit->ButtonClick();
    auto* popup = w.edit->findChild<TfmQVClock*>();
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->InputSeconds());
    EXPECT_TRUE(popup->Clock()->SecondsIndicator().Visible());
    popup->SetCurrentTime(EncodeTime(18, 5, 9, 0));
    EXPECT_EQ(popup->seSeconds()->Value(), 9);
    // Esc leaves the unreadable text in place; reopening and pressing Return writes all three
    // parts as "18:05:09".
    PressKey(popup->seHours(), Qt::Key_Escape, "\x1b");
    EXPECT_EQ(w.edit->Text(), "not a time");
    Settle();

    w.edit->ButtonClick();
    popup = w.edit->findChild<TfmQVClock*>();
    ASSERT_NE(popup, nullptr);
    popup->SetCurrentTime(EncodeTime(18, 5, 9, 0));
    PressKey(popup->seHours(), Qt::Key_Return, "\r");
    EXPECT_EQ(w.edit->Text(), "18:05:09");
    Settle();
}

} // namespace
