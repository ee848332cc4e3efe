/*
 * Places, fills and closes the date pop-up of the button edits. ShowCalendarPopup creates a
 * TfrmCalViewPop owned by the edit, and InitForm reads the edit's text into the month view (and
 * into the time field for the two date-time kinds) before placing it with PlacePopup. Enter or a
 * click on a day runs Accept, which builds the value and records whether the owner may still
 * change; Esc runs Cancel. Both close the pop-up, and closeEvent writes the value back through
 * WritePopupValue, once and only after an accept. The placement, font and writing helpers are free
 * functions that the clock pop-up calls too.
 */
#include "controls/FQVCalendarView.h"

#include "foundation/QVFields.h"
#include "foundation/QVLibMessages.h"
#include "foundation/QVStrUtils.h"
#include "platform/gui/Themes.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QTextCharFormat>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

// ---------------------------------------------------------------------------
// Placement, font and value of the pop-ups

QPoint PopupPosition(const QRect& workArea, const QPoint& ownerTopLeft, int ownerHeight,
                     int popupHeight) {
    // Example: a work area 768 high from y 0, an owner at y 700 and 20 high, and a pop-up 300
    // high. below is 720, and 720 + 300 passes 768, so the top is 700 - 300 = 400, right above the
    // owner.
    const int below = ownerTopLeft.y() + ownerHeight;
    int top;
    // Its real bottom, under the owner, decides: otherwise the lower part
    // (the time field included) could fall off the screen.
    if (below + popupHeight > workArea.y() + workArea.height())
        top = ownerTopLeft.y() - popupHeight;
    else if (ownerTopLeft.y() < workArea.top())
        top = workArea.top();
    else
        top = below;
    // Only the top is chosen here; the left is always the owner's own left.
    return {ownerTopLeft.x(), top};
}

// Both pop-ups call this first in InitForm, so an owner of any other kind raises before any member
// of the pop-up is set.
QFont PopupOwnerFont(QWidget* owner, const QString& message) {
    if (!qobject_cast<TQVXButtonEdit*>(owner) && !qobject_cast<TQVXDBButtonEdit*>(owner))
        throw EComponentError(message);
    return owner->font();
}

void PlacePopup(QWidget* popup, QWidget* owner) {
    // The minimum width is set before adjustSize, so the size that adjustSize picks is never
    // narrower than the owner.
    popup->setMinimumWidth(owner->width());
    popup->adjustSize();
    // An owner not yet on a screen falls back to the primary screen, and with no screen at all a
    // fixed 1024 by 768 area is used.
    const QScreen* screen = owner->screen() ? owner->screen() : QGuiApplication::primaryScreen();
    const QRect workArea = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    // The client area goes there, whatever frame the window system adds.
    popup->setGeometry(QRect(
        PopupPosition(workArea, owner->mapToGlobal(QPoint(0, 0)), owner->height(), popup->height()),
        popup->size()));
}

bool PopupOwnerCanChange(QWidget* owner) {
    // The owner is held by a QPointer, so an edit destroyed while the pop-up is open arrives here
    // as null and counts as unable to change.
    if (!owner)
        return false;
    if (auto* db = qobject_cast<TQVXDBButtonEdit*>(owner))
        return db->CanChangeData();
    return owner->isEnabled();
}

void WritePopupValue(QWidget* owner, const QString& text, TDateTime value) {
    // A DB edit asks CanChangeData again at write time, because the state may have changed while
    // the pop-up was open. A plain button edit takes the text, and any other owner gets nothing.
    if (auto* db = qobject_cast<TQVXDBButtonEdit*>(owner)) {
        if (!db->CanChangeData())
            return;
        TField* field = db->Field();
        if (field && IsDateField(field)) {
            // The value itself: no round trip through a display format.
            TDataSet* dataSet = db->DataSource()->DataSet();
            // A dataset that is neither editing nor inserting is put into edit first, so the field
            // can take the value.
            if (dataSet->State() != dsEdit && dataSet->State() != dsInsert)
                dataSet->Edit();
            field->SetAsDateTimeValue(value);
        } else {
            db->SetFieldValue(Variant(text));
        }
        db->selectAll();
        db->setFocus(Qt::PopupFocusReason);
    } else if (auto* plain = qobject_cast<TQVXButtonEdit*>(owner)) {
        plain->SetText(text);
        plain->selectAll();
        plain->setFocus(Qt::PopupFocusReason);
    }
}

namespace {

// Owners of other kinds yield an empty string, which cannot be read as a date, so the pop-up
// starts from now or today.
QString OwnerText(QWidget* owner) {
    if (auto* plain = qobject_cast<TQVXButtonEdit*>(owner))
        return plain->Text();
    if (auto* db = qobject_cast<TQVXDBButtonEdit*>(owner))
        return db->text();
    return {};
}

bool NoModifiers(const QKeyEvent* key) {
    // The keypad flag is masked out, so the keypad's Enter counts as Enter without modifiers.
    return (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

QString TwoDigits(int value) {
    // Example: 7 gives "07" and 12 gives "12".
    return QString::number(value).rightJustified(2, QLatin1Char('0'));
}

} // namespace

// ---------------------------------------------------------------------------
// TfmCalPopBase

TfmCalPopBase::TfmCalPopBase(QWidget* owner) : QWidget(owner, Qt::Popup) {
    // With this attribute, the close() in Accept and Cancel also frees the pop-up.
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setWindowTitle(QStringLiteral(" "));
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, TColorToQColor(StyledColor(clWindow)));
    setPalette(palette);
}

bool TfmCalPopBase::AcceptOrCancelKey(const QKeyEvent* key, const std::function<void()>& accept,
                                      const std::function<void()>& cancel) {
    // A key with any modifier returns false and passes on to the child that has the focus.
    if (!NoModifiers(key))
        return false;
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        accept();
        return true;
    }
    if (key->key() == Qt::Key_Escape) {
        cancel();
        return true;
    }
    return false;
}

// ---------------------------------------------------------------------------
// TfrmCalViewPop

TfrmCalViewPop::TfrmCalViewPop(QWidget* owner) : TfmCalPopBase(owner) {
    setObjectName(QStringLiteral("frmCalViewPop"));
}

QString TfrmCalViewPop::ValueText(TButtonEditStyle style, TDateTime value) {
    switch (style) {
    case besDateHHMM:
        return FormatDateTime(GetDateTimeFormatHM(), value);
    case besDateHHMMSS:
        return FormatDateTime(GetDateTimeFormatHMS(), value);
    default:
        // Any style other than the two date-time kinds is written as a short date.
        return FormatDateTime(GetShortDateFormatString(), value);
    }
}

void TfrmCalViewPop::InitForm(QWidget* owner, TButtonEditStyle style) {
    // FDropped stays false until the build is done, so the clicked handler below accepts only
    // after that.
    FDropped = false;
    const QFont font = PopupOwnerFont(
        owner, QString::fromUtf8("la Funzione TfrmCalPop.GetEditFont non è in grado di "
                                 "restituire un valore valido"));
    FEditStyle = style;
    FEditOwner = owner;
    FGestioneOra = style == besDateHHMM || style == besDateHHMMSS;
    FWindowColor = StyledColor(clWindow);
    setFont(font);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    FCalendar = new TQVCalendarView(this);
    FCalendar->setFont(font);
    QFont header = font;
    header.setBold(true);
    // A pixel-sized font stays in pixels: 12 pixels gives 17 (16.8 rounded). A point-sized font is
    // scaled in points.
    if (header.pixelSize() > 0)
        header.setPixelSize(int(std::lround(header.pixelSize() * 1.4)));
    else
        header.setPointSizeF(header.pointSizeF() * 1.4);
    // These tool buttons make up the calendar's navigation bar, so only that bar gets the larger
    // bold font.
    for (auto* button : FCalendar->findChildren<QToolButton*>())
        button->setFont(header);
    QTextCharFormat days;
    days.setFont(font);
    FCalendar->setHeaderTextFormat(days);
    FCalendar->setMinimumSize(240, 260);
    // The owner is asked again on every attempt, not once when the pop-up is built.
    FCalendar->OnCanChangeDate = [this] { return PopupOwnerCanChange(FEditOwner); };
    FCalendar->ApplyDayColors(FWindowColor);
    FCalendar->UpdateCursor();
    connect(FCalendar, &QCalendarWidget::clicked, this, [this] {
        if (FDropped)
            Accept();
    });
    layout->addWidget(FCalendar);

    if (FGestioneOra) {
        FTimePanel = new TPanel(this);
        FTimePanel->setObjectName(QStringLiteral("pnlTime"));
        FTimePanel->SetBevelOuter(bvNone);
        FTimeField = new TQVXMaskEdit(FTimePanel);
        FTimeField->setObjectName(QStringLiteral("edTime"));
        FTimeField->setFont(font);
        // The mask, the length and the width follow the kind: hh:mm:ss is 8 characters in a field
        // 90 pixels wide, and hh:mm is 5 characters in 70.
        const bool seconds = style == besDateHHMMSS;
        FTimeField->SetEditMask(seconds ? QStringLiteral("!99:99:99;1; ")
                                        : QStringLiteral("!99:99;1; "));
        FTimeField->setMaxLength(seconds ? 8 : 5);
        FTimeField->BoundLabel()->SetLabelPosition(lpLeftMiddle);
        FTimeField->BoundLabel()->SetLabelSpacing(3);
        FTimeField->BoundLabel()->SetAlignment(taRightJustify);
        FTimeField->SetBoundCaption(TIME_LABEL());
        const int editHeight = FTimeField->sizeHint().height();
        FTimeField->SetBounds(80, 7, 70 + (seconds ? 20 : 0), editHeight);
        // The panel leaves 7 pixels above and 7 below the field.
        FTimePanel->setFixedHeight(editHeight + 14);
        layout->addWidget(FTimePanel);
    }

    // Read the owner's value; what cannot be read starts from now or today.
    TDateTime value = 0;
    if (!TryStrToDateTime(OwnerText(owner), value))
        value = FGestioneOra ? Now() : Date();
    int year, month, day, hour, minute, second, msec;
    DecodeDateTime(value, year, month, day, hour, minute, second, msec);
    FCalendar->setSelectedDate(QDate(year, month, day));
    if (FGestioneOra) {
        // The separator comes from the format settings. Example: hour 9 and minute 5 give "09",
        // the separator, then "05".
        const QChar sep = FormatSettings().TimeSeparator;
        QString time = TwoDigits(hour) + sep + TwoDigits(minute);
        if (style == besDateHHMMSS)
            time += sep + TwoDigits(second);
        FTimeField->SetText(time);
    }

    // Enter and Esc reach the pop-up first, whichever child has the focus.
    installEventFilter(this);
    // Only the children that exist at this point get the filter.
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);
    // Placing comes after every child is added, so adjustSize in PlacePopup sees the full height,
    // time panel included.
    PlacePopup(this, owner);
    if (FTimeField)
        setFocusProxy(FTimeField);
    else
        setFocusProxy(FCalendar);
    FDropped = true;
}

void TfrmCalViewPop::Accept() {
    const QDate date = FCalendar->selectedDate();
    // The date and the time are added as day and day fraction. For besDateHHMM the seconds are
    // dropped and written as 0.
    TDateTime value = EncodeDate(date.year(), date.month(), date.day());
    if (FGestioneOra) {
        const TDateTime time = StrToTime(FTimeField->Text());
        int hour, minute, second, msec;
        DecodeTime(time, hour, minute, second, msec);
        value += EncodeTime(hour, minute, FEditStyle == besDateHHMMSS ? second : 0, 0);
    }
    m_CurrentDateSelected = value;
    // A result of 2 makes closeEvent skip the write, just as after Cancel.
    FFormResult = PopupOwnerCanChange(FEditOwner) ? 1 : 2;
    close();
}

void TfrmCalViewPop::Cancel() {
    FFormResult = 2;
    close();
}

bool TfrmCalViewPop::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return TfmCalPopBase::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    // Arrow keys pressed in the time field are swallowed here and never reach it.
    if (watched == FTimeField && (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down ||
                                  key->key() == Qt::Key_Left || key->key() == Qt::Key_Right))
        return true;
    return AcceptOrCancelKey(
        key, [this] { Accept(); }, [this] { Cancel(); });
}

void TfrmCalViewPop::closeEvent(QCloseEvent* event) {
    TfmCalPopBase::closeEvent(event);
    // One value per pop-up, and only on accept.
    if (FFormResult != 1 || FWritten)
        return;
    // The flag is set before the write, so a second close of the same pop-up writes nothing.
    FWritten = true;
    WritePopupValue(FEditOwner, ValueText(FEditStyle, m_CurrentDateSelected),
                    m_CurrentDateSelected);
}

TfrmCalViewPop* ShowCalendarPopup(QWidget* edit, TButtonEditStyle style) {
    // A null, hidden or disabled edit, or one that cannot take the focus, gets no pop-up and a
    // nullptr.
    if (!edit || !edit->isVisible() || !edit->isEnabled() || edit->focusPolicy() == Qt::NoFocus)
        return nullptr;
    // The unique_ptr frees the pop-up if InitForm raises for an owner that is not a button edit.
    // Once it is shown, the pointer is released.
    auto popup = std::make_unique<TfrmCalViewPop>(edit);
    popup->InitForm(edit, style);
    popup->show();
    return popup.release(); // the edit owns it; it frees itself when closed
}
