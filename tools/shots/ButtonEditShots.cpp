// Screenshots of the button edits: every kind with its glyph, the button's
// hot, pressed and disabled looks, a collapsed edit; the calendar pop-up with
// its time field and the clock pop-up, each open under its edit.

#include "Shots.h"

#include "controls/FQVCalendarView.h"
#include "controls/FQVClock.h"
#include "controls/QVXButtonEdit.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Styles.h"

#include <QMetaEnum>

#include <vector>

namespace {

// Day-month-year dates, as the texts of the shots are written, whatever the
// machine's locale.
class TShotDateFormat {
public:
    TShotDateFormat() : FSaved(FormatSettings()) {
        TFormatSettings fs = FSaved;
        fs.DateSeparator = '/';
        fs.TimeSeparator = ':';
        fs.ShortDateFormat = "dd/mm/yyyy";
        SetFormatSettings(fs);
    }
    ~TShotDateFormat() { SetFormatSettings(FSaved); }
    TShotDateFormat(const TShotDateFormat&) = delete;
    TShotDateFormat& operator=(const TShotDateFormat&) = delete;

private:
    TFormatSettings FSaved;
};

std::unique_ptr<QWidget> MakeKinds() {
    const TShotDateFormat format;
    auto form = std::make_unique<QWidget>();
    form->setAutoFillBackground(true);
    form->resize(520, 380);
    const QMetaEnum kinds = QMetaEnum::fromType<TButtonEditStyle>();
    const QString texts[] = {
        "",      "05/03/2024", "05/03/2024 14:30",    "05/03/2024 14:30:15", "07:30", "07:30:15",
        "Rossi", "12,5",       "{app}/../Templates/", "{app}/Courtnote.ini", "FF8000"};
    for (int i = 0; i < kinds.keyCount(); ++i) {
        auto* edit = new TQVXButtonEdit(form.get());
        edit->SetButtonEditStyle(TButtonEditStyle(kinds.value(i)));
        edit->BoundLabel()->SetLabelPosition(lpLeftMiddle);
        edit->BoundLabel()->SetLabelSpacing(6);
        edit->SetBoundCaption(QString::fromLatin1(kinds.key(i)));
        edit->SetBounds(120, 12 + i * 30, 180, 24);
        edit->SetText(texts[i]);
    }
    const struct {
        const char* Caption;
        int State; // 0 hot, 1 pressed, 2 disabled, 3 collapsed
    } states[] = {{"hot", 0}, {"pressed", 1}, {"disabled", 2}, {"collapsed", 3}};
    int top = 12;
    for (const auto& s : states) {
        auto* edit = new TQVXButtonEdit(form.get());
        edit->SetButtonEditStyle(s.State == 1 ? besDate : besFile);
        edit->BoundLabel()->SetLabelPosition(lpLeftMiddle);
        edit->BoundLabel()->SetLabelSpacing(6);
        edit->SetBoundCaption(QString::fromLatin1(s.Caption));
        edit->SetBounds(400, top, 100, 24);
        edit->SetText(s.State == 1 ? "05/03/2024" : "notes.txt");
        if (s.State == 0)
            edit->SetMouseOverButton(true);
        else if (s.State == 1)
            edit->ButtonMouseDown();
        else if (s.State == 2)
            edit->setEnabled(false);
        else
            edit->SetCollapsed(true);
        top += 30;
    }
    return form;
}

// The pop-up is shown as a child of the shot's window, where a real one opens
// as a window of its own under the edit.
template <class TPopup>
std::unique_ptr<QWidget> MakeOpen(TButtonEditStyle style, const QString& text) {
    const TShotDateFormat format;
    auto form = std::make_unique<QWidget>();
    form->setAutoFillBackground(true);
    auto* edit = new TQVXButtonEdit(form.get());
    edit->SetButtonEditStyle(style);
    edit->SetBounds(12, 12, 200, 24);
    edit->SetText(text);
    form->show();
    auto* popup = new TPopup(edit);
    popup->InitForm(edit, style);
    popup->setParent(form.get(), Qt::Widget);
    popup->move(12, 36);
    popup->show();
    form->resize(std::max(240, popup->width() + 24), popup->height() + 48);
    return form;
}

} // namespace

std::vector<TShot> ButtonEditShots() {
    return {
        {"button-edit-kinds", MakeKinds},
        {"button-edit-calendar",
         [] { return MakeOpen<TfrmCalViewPop>(besDateHHMM, "05/03/2024 14:30"); }},
        {"button-edit-calendar-seconds",
         [] { return MakeOpen<TfrmCalViewPop>(besDateHHMMSS, "05/03/2024 14:30:15"); }},
        {"button-edit-clock", [] { return MakeOpen<TfmQVClock>(besTimeHHMMSS, "07:30:15"); }},
        {"button-edit-clock-time", [] { return MakeOpen<TfmQVClock>(besTime, "07:30"); }},
    };
}
