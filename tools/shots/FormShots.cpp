// Screenshots of the form utilities: the recent-files menu and the category
// buttons of the main window's menu pane in an overlaid split view, open and
// compact.

#include "Shots.h"

#include "controls/QVXButtons.h"
#include "controls/QVXComCtrls.h"
#include "controls/QVXExtCtrls.h"
#include "controls/QVXMenus.h"
#include "platform/ui/IconFont.h"

#include <vector>

namespace {

// Attaches a 16-pixel icon list to the menu and fills it with four recent game paths of different
// lengths. The OnMenuItemCreate handler gives each item it is called for the basketball icon.
std::unique_ptr<QWidget> RecentFilesMenu() {
    auto menu = std::make_unique<TQVXPopupMenu>();
    auto* icons = new TIconFontImageList(menu.get(), 16);
    // The handler keeps only a raw pointer, which is enough because the icon list is a child of
    // the menu and lives as long as it does.
    menu->OnMenuItemCreate = [icons](TQVXPopupMenu*, TMenuItem* item) {
        item->setIcon(icons->Icon(icons->Add(QStringLiteral("basketball"))));
    };
    menu->SetHistoryfiles({
        QStringLiteral("/home/coach/Games/2026-11-08 Velmar - Rivals.cngame"),
        QStringLiteral("/home/coach/Games/Smith & Jones Cup final.cngame"),
        QStringLiteral("/home/coach/Documents/Basketball/Season 2026-2027/Under 18 regional "
                       "championship/Second phase/Day 14 Velmar - Pallacanestro Riva.cngame"),
        QStringLiteral("/home/coach/Games/Friendly match.cngame"),
    });
    return menu;
}

// The main window's menu pane: a split view at the left over the court.
std::unique_ptr<QWidget> MenuPane(bool opened) {
    // Builds a 560 x 580 form with a split pane aligned left and a court panel filling the client
    // area. The pane holds category buttons for File, Game and Help.
    auto form = std::make_unique<TWinControl>();
    form->setAutoFillBackground(true);
    form->SetBounds(0, 0, 560, 580);
    auto* icons = new TIconFontImageList(form.get(), 24);

    auto* pane = new TQVXSplitView(form.get());
    pane->SetUseAnimation(false);
    // Overlay display, compact close style, 45 wide when compact and 200 wide when open.
    pane->SetDisplayMode(svmOverlay);
    pane->SetCloseStyle(svcCompact);
    pane->SetCompactWidth(45);
    pane->SetOpenedWidth(200);
    pane->SetAlign(alLeft);

    auto* court = new TQVXPanel(form.get());
    court->SetAlign(alClient);
    court->SetCaption(QStringLiteral("Court"));
    // The court's own colour, so that the pane shows where it lies over it.
    court->SetColor(TColor(0x3C7A4A));

    // The category buttons are children of the pane, not the form, so they lie inside it.
    auto* buttons = new TQVCategoryButtons(pane);
    buttons->SetAlign(alClient);
    const struct {
        const char* Category;
        std::vector<std::pair<const char*, const char*>> Entries;
    } menu[] = {
        {"File",
         {{"New...", "file-plus"},
          {"Open...", "folder-open"},
          {"Save", "content-save"},
          {"Save as...", "content-save-edit"},
          {"Recent Games...", "history"},
          {"Close", "close"}}},
        {"Game",
         {{"Edit...", "pencil"},
          {"Reset", "restore"},
          {"Events history", "timeline-clock"},
          {"Game analysis", "chart-bar"}}},
        {"Help",
         {{"Contents", "help-circle"}, {"About...", "information"}, {"Quit", "exit-to-app"}}},
    };
    // For each category, AddCategory is called and every entry becomes an action, parented to the
    // form, with its caption and its icon added to the 24-pixel list.
    for (const auto& category : menu) {
        TButtonCategory* c = buttons->AddCategory(QString::fromLatin1(category.Category));
        for (const auto& [caption, icon] : category.Entries) {
            auto* action = new TAction(form.get());
            action->SetCaption(QString::fromLatin1(caption));
            action->setIcon(icons->Icon(icons->Add(QString::fromLatin1(icon))));
            // "Reset" is the only disabled action, so the shot shows one item in its disabled
            // state.
            action->SetEnabled(QLatin1String(caption) != QLatin1String("Reset"));
            c->AddItem(action);
        }
    }
    // In the compact shot the pane is closed and only the boShowCaptions bit is cleared, which
    // keeps the other button options.
    if (!opened) {
        pane->Close();
        buttons->SetButtonOptions(buttons->ButtonOptions() & ~boShowCaptions);
    }
    return form;
}

// The bit button with its glyph on each side and centred.
std::unique_ptr<QWidget> BitButtons() {
    // Five 100 x 80 buttons placed at x 10, 118, 226, 334 and 442. The last one ends at 542,
    // inside the 560-wide form. The fifth button has an empty caption and centred alignment.
    auto form = std::make_unique<TWinControl>();
    form->setAutoFillBackground(true);
    form->SetBounds(0, 0, 560, 110);
    auto* icons = new TIconFontImageList(form.get(), 24);
    const struct {
        const char* Caption;
        TImageAlignment Alignment;
    } buttons[] = {
        {"Left", iaLeft}, {"Right", iaRight}, {"Top", iaTop}, {"Bottom", iaBottom}, {"", iaCenter}};
    int x = 10;
    for (const auto& b : buttons) {
        auto* button =
            TQVXBitBtn::CreateStyled(form.get(), QStringLiteral("Classic"),
                                     QStringLiteral("Windows"), QStringLiteral("Normal"));
        button->SetCaption(QString::fromLatin1(b.Caption));
        button->setIconSize(QSize(24, 24));
        button->setIcon(icons->Icon(icons->Add(QStringLiteral("basketball"))));
        button->SetImageAlignment(b.Alignment);
        button->SetBounds(x, 15, 100, 80);
        x += 108;
    }
    return form;
}

} // namespace

// The two menu-pane shots share MenuPane and differ only in the opened flag.
std::vector<TShot> FormShots() {
    return {
        {QStringLiteral("forms-recent-files-menu"), RecentFilesMenu},
        {QStringLiteral("forms-menu-pane-open"), [] { return MenuPane(true); }},
        {QStringLiteral("forms-menu-pane-compact"), [] { return MenuPane(false); }},
        {QStringLiteral("forms-bit-buttons"), BitButtons},
    };
}
