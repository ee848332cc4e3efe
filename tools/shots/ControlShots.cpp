// Screenshots of the library's own controls: bound labels in their twelve
// places, the focus colour, tabs with close buttons, panels, title bars, check
// boxes and the list and tree views.

#include "Shots.h"

#include "controls/QVXComCtrls.h"
#include "controls/QVXCtrls.h"
#include "controls/QVXExtCtrls.h"
#include "controls/QVXMask.h"
#include "foundation/QVClasses.h"

#include <QApplication>
#include <QFocusEvent>
#include <QFontMetrics>

#include <algorithm>
#include <vector>

namespace {

// Returns an empty top-level form of the given size. Auto-fill paints the palette's window colour,
// so the grab does not show whatever lies behind the form. Every control is created with
// form.get() as its parent, so it is deleted with the form.
std::unique_ptr<QWidget> Form(int width, int height) {
    auto form = std::make_unique<QWidget>();
    form->setAutoFillBackground(true);
    form->resize(width, height);
    return form;
}

// Twelve edits in a grid, each with its caption in another place.
std::unique_ptr<QWidget> LabelPlaces() {
    auto form = Form(780, 330);
    // Makes one edit per label position, laid out three to a row: the column is p % 3 steps of 240
    // from x 110, and the row is p / 3 steps of 75 from y 40. For example, p = 4 lands at (350,
    // 115).
    for (int p = 0; p < QVXLabelPositionCount; ++p) {
        auto* edit = new TQVXEdit(form.get());
        edit->SetBounds(110 + (p % 3) * 240, 40 + (p / 3) * 75, 120, 24);
        // The edit's own text names its position, so each cell of the grid labels itself.
        edit->setText(LabelPositionToStr(TQVXLabelPosition(p)));
        edit->BoundLabel()->SetLabelPosition(p);
        edit->SetBoundCaption(QStringLiteral("Caption"));
    }
    return form;
}

std::unique_ptr<QWidget> FocusedEdit() {
    auto form = Form(300, 120);
    auto* name = new TQVXEdit(form.get());
    name->SetBounds(20, 30, 250, 24);
    name->SetBoundCaption(QStringLiteral("Name (focused)"));
    name->setText(QStringLiteral("Marco Rossi"));
    auto* team = new TQVXEdit(form.get());
    team->SetBounds(20, 80, 250, 24);
    team->SetBoundCaption(QStringLiteral("Team"));
    team->setText(QStringLiteral("Velmar"));
    // On a window that is not active, setFocus only makes name the window's focus widget and no
    // FocusIn arrives. The event sent below makes the edit paint its focus colour.
    name->setFocus();
    // A grab of a window that the server never activated still shows the colour.
    QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(name, &in);
    return form;
}

std::unique_ptr<QWidget> InputMembers() {
    auto form = Form(560, 200);
    auto* combo = new TQVXComboBox(form.get());
    combo->addItems({QStringLiteral("Home"), QStringLiteral("Away")});
    combo->SetBounds(20, 30, 150, 24);
    combo->SetBoundCaption(QStringLiteral("Side"));
    auto* spin = new TQVXSpinEdit(form.get());
    spin->SetBounds(200, 30, 80, 24);
    spin->SetBoundCaption(QStringLiteral("Quarter"));
    auto* mask = new TQVXMaskEdit(form.get());
    mask->SetEditMask(QStringLiteral("!99/99/9999;1;_"));
    mask->SetBounds(310, 30, 110, 24);
    mask->SetBoundCaption(QStringLiteral("Date"));
    auto* colour = new TQVXColorBox(form.get());
    colour->SetSelected(clNavy);
    colour->SetBounds(20, 90, 150, 24);
    colour->SetBoundCaption(QStringLiteral("Jersey"));
    auto* list = new TQVXListBox(form.get());
    list->SetTextDelimited(QStringLiteral("Rossi;Bianchi;Verdi"));
    list->SetBounds(260, 90, 100, 90);
    // The list is 90 pixels high, and its caption is placed at the left, level with the list's
    // top.
    list->BoundLabel()->SetLabelPosition(lpLeftTop);
    list->SetBoundCaption(QStringLiteral("Players"));
    auto* radio = new TQVXRadioGroup(form.get());
    radio->SetItems({QStringLiteral("STD"), QStringLiteral("PRO")});
    // Index 0 checks STD, so the shot shows one button set.
    radio->SetItemIndex(0);
    radio->SetBounds(390, 90, 150, 90);
    radio->SetBoundCaption(QStringLiteral("Court type"));
    return form;
}

std::unique_ptr<QWidget> ClosableTabs() {
    auto form = Form(520, 250);
    auto* pages = new TQVXPageControl(form.get());
    pages->SetBounds(10, 10, 500, 150);
    for (const char* caption : {"Game", "Shots", "Chronology"}) {
        // The sheet is made without a parent. SetPageControl attaches it to pages as the next tab.
        auto* sheet = new TTabSheet;
        sheet->SetCaption(QString::fromLatin1(caption));
        sheet->SetPageControl(pages);
    }
    pages->SetShowCloseButton(true);
    // Indexes are zero-based, so "Shots", the second sheet, is the one shown.
    pages->SetActivePageIndex(1);
    auto* tabs = new TQVXTabControl(form.get());
    tabs->SetBounds(10, 180, 500, 40);
    tabs->SetTabs({QStringLiteral("Home"), QStringLiteral("Away"), QStringLiteral("Totals")});
    tabs->SetShowCloseButton(true);
    return form;
}

// The program's start turns flat bevels on; the bevels are shown with the
// switch off, as a user who turns it off sees them.
class TBevelsShown {
public:
    // Saves the global flat-bevels switch and turns it off. The destructor puts the saved value
    // back, so shots built after this one see the program's own setting.
    TBevelsShown() : FWas(GetFlatBevels()) { SetFlatBevels(false); }
    ~TBevelsShown() { SetFlatBevels(FWas); }
    TBevelsShown(const TBevelsShown&) = delete;
    TBevelsShown& operator=(const TBevelsShown&) = delete;

private:
    bool FWas;
};

std::unique_ptr<QWidget> Panels() {
    // The switch stays off from here until Panels returns, while the panels are built.
    const TBevelsShown bevels;
    auto form = Form(520, 190);
    struct TPanelShot {
        const char* Caption;
        TBevelCut Inner, Outer;
    };
    const TPanelShot shots[] = {{"Raised", bvNone, bvRaised},
                                {"Lowered", bvNone, bvLowered},
                                {"Raised + lowered", bvLowered, bvRaised},
                                {"Flat", bvNone, bvNone}};
    int x = 10;
    for (const TPanelShot& s : shots) {
        auto* panel = new TQVXPanel(form.get());
        // As wide as the caption needs at the form's font, the designed 115 at least.
        const int width = std::max(
            115, QFontMetrics(form->font()).horizontalAdvance(QString::fromLatin1(s.Caption)) + 16);
        panel->SetBounds(x, 10, width, 80);
        panel->SetBevelInner(s.Inner);
        panel->SetBevelOuter(s.Outer);
        panel->SetCaption(QString::fromLatin1(s.Caption));
        // Each panel starts 10 pixels after the last. With four panels at the minimum 115, x ends
        // at 10 + 4 × 125 = 510.
        x += width + 10;
    }
    // The form only grows, and only if wide captions pushed x past the designed 520.
    form->resize(std::max(form->width(), x), form->height());
    auto* title = new TQVXTitle(form.get());
    title->SetBounds(10, 110, 500, 28);
    title->SetCaption(QStringLiteral("Title bar"));
    auto* group = new TQVXGroupBox(form.get());
    group->setTitle(QStringLiteral("Group box"));
    group->SetBounds(10, 145, 500, 40);
    return form;
}

std::unique_ptr<QWidget> CheckBoxes() {
    auto form = Form(360, 130);
    auto* right = new TQVXCheckBox(form.get());
    right->SetBounds(20, 20, 100, 20);
    right->SetCaption(QStringLiteral("Double team"));
    right->setChecked(true);
    auto* left = new TQVXCheckBox(form.get());
    left->SetBounds(20, 60, 320, 20);
    left->SetAlignment(taLeftJustify);
    left->SetCaption(QStringLiteral("Text on the left, box kept at the right"));
    auto* fixed = new TQVXCheckBox(form.get());
    // Apart from its caption, this box differs from the first only in having auto-size off.
    fixed->SetAutoSize(false);
    fixed->SetBounds(20, 95, 320, 20);
    fixed->SetCaption(QStringLiteral("Not auto-sized"));
    return form;
}

std::unique_ptr<QWidget> Views() {
    auto form = Form(560, 220);
    auto* tree = new TQVXTreeView(form.get());
    tree->SetBounds(10, 10, 260, 200);
    tree->setHeaderLabels({QStringLiteral("Game")});
    auto* game = new QTreeWidgetItem(tree, {QStringLiteral("Velmar - Rivals")});
    for (const char* q : {"1st quarter", "2nd quarter", "3rd quarter", "4th quarter"})
        new QTreeWidgetItem(game, {QString::fromLatin1(q)});
    // The four quarter items are children of the game item, so they are only visible once it is
    // expanded.
    tree->expandAll();
    auto* list = new TQVXListView(form.get());
    list->SetBounds(290, 10, 260, 200);
    list->setHeaderLabels({QStringLiteral("Player"), QStringLiteral("Points")});
    for (const auto& [name, points] :
         {std::pair{"Rossi", "12"}, std::pair{"Bianchi", "8"}, std::pair{"Verdi", "21"}})
        new QTreeWidgetItem(list, {QString::fromLatin1(name), QString::fromLatin1(points)});
    // Row 1, zero-based, is Bianchi, so a middle row shows the selection highlight.
    list->setCurrentItem(list->topLevelItem(1));
    return form;
}

} // namespace

// Each entry pairs a shot's name with the function that builds a fresh form for it.
std::vector<TShot> ControlShots() {
    return {
        {QStringLiteral("controls-label-places"), LabelPlaces},
        {QStringLiteral("controls-focused-edit"), FocusedEdit},
        {QStringLiteral("controls-inputs"), InputMembers},
        {QStringLiteral("controls-closable-tabs"), ClosableTabs},
        {QStringLiteral("controls-panels-title"), Panels},
        {QStringLiteral("controls-check-boxes"), CheckBoxes},
        {QStringLiteral("controls-views"), Views},
    };
}
