// Screenshots of the theme selector: under the reference theme (live
// miniature forms) and under the plain "Windows" look (painted thumbnails).

#include "Shots.h"

#include "controls/QVXCtrls.h"
#include "platform/ui/Styles.h"
#include "ui/analysis/FVCLThemeSelector.h"

namespace {

// A style made active for the life of a shot; the reference theme comes
// back when the shot goes.
class TStyleSwitch {
public:
    explicit TStyleSwitch(const QString& style) : FPrevious(TStyleManager::ActiveStyleName()) {
        TStyleManager::SetStyle(style);
    }
    ~TStyleSwitch() { TStyleManager::SetStyle(FPrevious); }
    TStyleSwitch(const TStyleSwitch&) = delete;
    TStyleSwitch& operator=(const TStyleSwitch&) = delete;

private:
    QString FPrevious;
};

// The selector built and photographed while another style is active: the
// switch comes first, so the whole form is made under that style.
class TSelectorUnder : private TStyleSwitch, public TVCLThemeSelectorForm {
public:
    explicit TSelectorUnder(const QString& style)
        : TStyleSwitch(style), TVCLThemeSelectorForm(nullptr, 4, 3, true) {}
};

std::unique_ptr<QWidget> Selector(const QString& style, const QString& chosen) {
    auto form = std::make_unique<TSelectorUnder>(style.isEmpty() ? TStyleManager::ActiveStyleName()
                                                                 : style);
    form->AfterConstruction();
    for (TQVXButton* button : form->StyleButtons())
        if (button->text() == chosen)
            form->SelectionClick(button);
    return form;
}

} // namespace

std::vector<TShot> ThemeSelectorShots() {
    return {
        {QStringLiteral("theme-selector"), [] { return Selector({}, QString()); }},
        {QStringLiteral("theme-selector-windows"),
         [] { return Selector(QStringLiteral("Windows"), QStringLiteral("Carbon")); }},
    };
}
