/*
 * Builds and runs the time pop-up: an analog clock above three spin edits for hours, minutes and
 * seconds. Clock and spins feed each other. A clock change copies its hour, minutes and seconds
 * into the spins that lack the focus, with FUpdating set, and a spin change re-encodes the time
 * and sets the clock, which is skipped while FUpdating is set. InitForm reads the owner's time and
 * places the pop-up. A click on the clock or Enter accepts, Esc cancels, and closeEvent writes the
 * time back once after an accept, through the helpers shared with the calendar pop-up.
 */
#include "controls/FQVClock.h"

#include "foundation/QVLibMessages.h"
#include "foundation/QVStrUtils.h"
#include "platform/gui/Themes.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QSignalBlocker>

#include <cmath>
#include <memory>

namespace {

// Room for the three spin edits 10 pixels apart, so that their captions fit.
constexpr int ClientWidth = 180;

TQVXSpinEdit* MakeSpin(QWidget* form, const char* name, int left, int maxValue) {
    auto* spin = new TQVXSpinEdit(form);
    spin->setObjectName(QString::fromLatin1(name));
    spin->SetMinValue(0);
    spin->SetMaxValue(maxValue);
    // All three spins sit at top 127 and are 48 wide. Their lefts of 8, 66 and 124 leave 10 pixels
    // between them (8 + 48 = 56, then 66).
    spin->SetBounds(left, 127, 48, spin->sizeHint().height());
    // Centred over its edit: the three captions stay apart in every language.
    spin->BoundLabel()->SetLabelPosition(lpTopCenter);
    return spin;
}

} // namespace

TfmQVClock::TfmQVClock(QWidget* owner) : TfmCalPopBase(owner) {
    setObjectName(QStringLiteral("fmQVClock"));
    setAttribute(Qt::WA_AlwaysShowToolTips);
    FClock = new TQVClock(this);
    // This centres the clock horizontally in the 180-pixel client width.
    FClock->move((ClientWidth - TQVClock::ClockSize) / 2, 8);
    FClock->setToolTip(QString::fromUtf8("Clicca per confermare l'orario impostato"));
    FClock->setCursor(Qt::PointingHandCursor);
    FClock->HoursIndicator().SetRadius(28);
    FClock->HoursIndicator().SetBackOffset(0);
    FClock->MinutesIndicator().SetRadius(36);
    FClock->MinutesIndicator().SetBackOffset(0);
    FClock->SecondsIndicator().SetRadius(40);
    FClock->SecondsIndicator().SetWidth(2);
    FHours = MakeSpin(this, "seHours", 8, 23);
    FMinutes = MakeSpin(this, "seMinutes", 66, 59);
    FSeconds = MakeSpin(this, "seSeconds", 124, 59);
    // The height is the larger of 152 and the spins' bottom plus 4. Example: spins 23 high give
    // 127 + 23 + 4 = 154.
    const int clientHeight = std::max(152, 127 + FHours->height() + 4);
    setFixedHeight(clientHeight);
    resize(ClientWidth, clientHeight);
    FClock->OnTimeChanged = [this](TQVClock*) { ClockTimeChanged(); };
    FClock->OnClick = [this](TQVClock*) { Accept(); };
    for (TQVXSpinEdit* spin : {FHours, FMinutes, FSeconds})
        connect(spin, &QSpinBox::valueChanged, this, [this] { SpinChanged(); });
}

QString TfmQVClock::ValueText(TButtonEditStyle style, TDateTime value) {
    // besTime gets the short time format; every other style gets the long one.
    return FormatDateTime(style == besTime ? GetShortTimeFormatString() : GetLongTimeFormatString(),
                          value);
}

void TfmQVClock::SetCurrentTime(TDateTime value) {
    FCurrentTime = value;
    FClock->UpdateClock(value);
}

void TfmQVClock::SetInputSeconds(bool value) {
    FInputSeconds = value;
    FSeconds->setEnabled(value);
}

void TfmQVClock::InitForm(QWidget* owner, TButtonEditStyle style) {
    const QFont font = PopupOwnerFont(
        owner, QString::fromUtf8("la Funzione TfmQVClock.GetEditFont non è in grado di "
                                 "restituire un valore valido"));
    FEditStyle = style;
    FEditOwner = owner;
    // Seconds can be entered for every style except besTime.
    SetInputSeconds(style != besTime);
    Clock_Color = StyledColor(clWindow);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, TColorToQColor(Clock_Color));
    setPalette(palette);
    FClock->SetBackgroundColor(Clock_Color);

    FHours->SetBoundCaption(STR_ORE());
    FMinutes->SetBoundCaption(STR_MINUTI());
    FSeconds->SetBoundCaption(STR_SECONDI());

    TDateTime value = 0;
    // PopupOwnerFont has already raised for any other owner, so the second branch is reached only
    // by a TQVXDBButtonEdit.
    const QString text = qobject_cast<TQVXButtonEdit*>(owner)
                             ? static_cast<TQVXButtonEdit*>(owner)->Text()
                             : static_cast<QLineEdit*>(owner)->text();
    if (!TryStrToTime(text, value))
        value = Time();
    // Only the fraction of the day is kept, so any date part is dropped. Example: 2.5 becomes 0.5,
    // noon.
    SetCurrentTime(value - std::floor(value));

    if (style == besTime) {
        FClock->SecondsIndicator().SetVisible(false);
        FSeconds->hide();
        // With the seconds hidden, hours and minutes each move right by half their width: 8
        // becomes 32 and 66 becomes 90.
        FHours->SetLeft(FHours->Left() + FHours->Width() / 2);
        FMinutes->SetLeft(FMinutes->Left() + FMinutes->Width() / 2);
    }

    setFont(font);
    installEventFilter(this);
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);
    PlacePopup(this, owner);
    setFocusProxy(FHours);
}

void TfmQVClock::ClockTimeChanged() {
    FUpdating = true;
    const struct {
        TQVXSpinEdit* Spin;
        int Value;
    } parts[] = {
        {FHours, FClock->Hour()}, {FMinutes, FClock->Minutes()}, {FSeconds, FClock->Seconds()}};
    // A spin that has the focus is not overwritten, so the user's typing there is not replaced.
    for (const auto& [spin, value] : parts)
        if (!spin->hasFocus())
            spin->SetValue(value);
    FUpdating = false;
}

void TfmQVClock::SpinChanged() {
    // This breaks the loop: spins set by ClockTimeChanged would otherwise set the clock again.
    if (FUpdating)
        return;
    TDateTime time = 0;
    // A combination that TryEncodeTime rejects leaves the current time as it was.
    if (TryEncodeTime(FHours->Value(), FMinutes->Value(), FSeconds->Value(), 0, time))
        SetCurrentTime(time);
}

void TfmQVClock::Accept() {
    // Unlike the calendar, the clock does not check the owner here; WritePopupValue still skips a
    // DB edit that can no longer change its data.
    FFormResult = 1;
    close();
}

void TfmQVClock::Cancel() {
    FFormResult = 2;
    close();
}

bool TfmQVClock::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return TfmCalPopBase::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    return AcceptOrCancelKey(
        key, [this] { Accept(); }, [this] { Cancel(); });
}

void TfmQVClock::closeEvent(QCloseEvent* event) {
    TfmCalPopBase::closeEvent(event);
    if (FFormResult != 1 || FWritten)
        return;
    FWritten = true;
    WritePopupValue(FEditOwner, ValueText(FEditStyle, FCurrentTime), FCurrentTime);
}

void TfmQVClock::paintEvent(QPaintEvent* event) {
    TfmCalPopBase::paintEvent(event);
    QPainter painter(this);
    painter.setPen(TColorToQColor(StyledColor(clWindowFrame)));
    // The rectangle is shrunk by one pixel so the right and bottom lines of the frame fall inside
    // the widget.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

TfmQVClock* ShowClockPopup(QWidget* edit, TButtonEditStyle style) {
    if (!edit || !edit->isVisible() || !edit->isEnabled() || edit->focusPolicy() == Qt::NoFocus)
        return nullptr;
    // The unique_ptr frees the pop-up if InitForm raises; it is released only after show.
    auto popup = std::make_unique<TfmQVClock>(edit);
    popup->InitForm(edit, style);
    popup->show();
    return popup.release(); // the edit owns it; it frees itself when closed
}
