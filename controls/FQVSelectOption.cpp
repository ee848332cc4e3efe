/*
 * Builds and runs the select-option dialog. SelectOption splits the option text into lines,
 * CreateSelectOptionDialog measures them with the edit font's metrics and SelectOptionSize, and
 * the constructor lays the form out at design size, scales it by the screen's pixels per inch and
 * fills the radio group. The Help button's click calls the handler kept in one function-local
 * static, which SetSelectOptionHelpHandler swaps. SelectOption returns the group's item index only
 * on mrOk and -1 otherwise; the form is freed when its unique_ptr leaves scope.
 */
#include "controls/FQVSelectOption.h"

#include "controls/QVXTypes.h"
#include "foundation/QVCommonMessages.h"
#include "foundation/QVLibMessages.h"

#include <QApplication>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScreen>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// Pixels per inch the sizes here are designed for; also used when no screen is found, so the scale
// factor stays 1.
constexpr int DesignPPI = 96;

// One handler for the whole program, created on first use; an empty function means no help page is
// opened.
THelpContextHandler& HelpHandler() {
    static THelpContextHandler handler;
    return handler;
}

// Rounds to the nearest pixel: at 120 ppi (factor 1.25) the 41-pixel bottom panel becomes 51.25,
// so 51.
int Scaled(double value, float factor) {
    return int(std::lround(value * factor));
}

} // namespace

// Splits on \r\n, \r and \n alike; "A\r\nB\n" gives A and B, as the empty piece after the final
// break is dropped. Only one such piece goes, so "A\n\n" gives A and an empty option.
QStringList SplitOptionLines(const QString& options) {
    QStringList lines = options.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// Worked: 20 options give trunc(19/20 + 1) = 1 column, 21 give 2, 41 give 3; zero options give
// trunc(0.95) = 0, raised to 1.
int SelectOptionColumns(int count) {
    // An empty list still has one column: the height divides by it.
    return std::max(1, int(std::trunc((count - 1) / 20.0 + 1)));
}

TSelectOptionSize SelectOptionSize(const QStringList& options, const QString& title, int charWidth,
                                   int lineHeight) {
    TSelectOptionSize size;
    const int count = int(options.size());
    size.Columns = SelectOptionColumns(count);
    // Options per column times line height, truncated: 25 options in 2 columns at 16 pixels give
    // trunc(12.5 * 16) = 200.
    size.Height = int(std::trunc(double(count) / size.Columns * lineHeight));
    // The title counts as well, so a short list under a long title still gets room for the title.
    qsizetype longest = title.size();
    for (const QString& option : options)
        longest = std::max(longest, option.size());
    // The longest text's width, repeated once per column.
    size.Width = int(longest) * charWidth * size.Columns;
    return size;
}

THelpContextHandler SetSelectOptionHelpHandler(THelpContextHandler handler) {
    // std::exchange installs the new handler and hands back the previous one, so a caller can put
    // it back later.
    return std::exchange(HelpHandler(), std::move(handler));
}

TfmSelectOption::TfmSelectOption(QWidget* owner, const QFont* font, bool resize,
                                 const QStringList& options, const QString& title, int width,
                                 int height, int helpContext, int selectedIndex)
    : TForm(owner) {
    AddDesignName(QStringLiteral("fmSelectOption"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    SetCaption(QStringLiteral("Select option"));
    setFont(font ? *font : QApplication::font());

    pnBottom = new TPanel(this);
    pnBottom->setObjectName(QStringLiteral("pnBottom"));
    pnBottom->SetBevelOuter(bvNone);
    pnBottom->SetAlign(alBottom);
    pnButtons = new TPanel(pnBottom);
    pnButtons->setObjectName(QStringLiteral("pnButtons"));
    pnButtons->SetBevelOuter(bvNone);
    pnButtons->SetAlign(alRight);
    pnHelp = new TPanel(pnBottom);
    pnHelp->setObjectName(QStringLiteral("pnHelp"));
    pnHelp->SetBevelOuter(bvNone);
    pnHelp->SetAlign(alLeft);
    pnHelp->setVisible(false);

    bbOK = new TButton(pnButtons);
    bbOK->setObjectName(QStringLiteral("bbOK"));
    bbOK->SetCaption(STR_SELECT());
    bbOK->SetDefault(true);
    bbOK->SetModalResult(mrOk);
    bbCancel = new TButton(pnButtons);
    bbCancel->setObjectName(QStringLiteral("bbCancel"));
    bbCancel->SetCaption(STR_EXIT());
    bbCancel->SetCancel(true);
    // Exit and Help return their own modal results rather than mrOk, so SelectOption reports -1
    // for either.
    bbCancel->SetModalResult(mrSelectOptionExit);
    btHelp = new TButton(pnHelp);
    btHelp->setObjectName(QStringLiteral("btHelp"));
    btHelp->SetCaption(STR_HELP());
    btHelp->SetModalResult(mrSelectOptionHelp);
    // The page opens first; the button's modal result then closes the dialog.
    connect(btHelp, &QPushButton::clicked, this, [this] {
        // The handler is looked up on each click, so one installed after the dialog was built
        // still applies.
        if (HelpHandler())
            HelpHandler()(FHelpContext);
    });

    gb = new TRadioGroup(this);
    gb->setObjectName(QStringLiteral("gb"));
    gb->SetCaption(STR_OPTIONS());
    gb->SetAlign(alClient);

    // The owner's screen when there is an owner, else the primary screen; with neither, DesignPPI
    // keeps the factor at 1.
    const QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
    ScaleForPPI(screen ? int(std::lround(screen->logicalDotsPerInch())) : DesignPPI);

    // CreateSelectOption
    const float f = FScaleFactor;
    // width and height are design sizes, scaled by the factor ScaleForPPI has just set, so that
    // call must come first.
    int clientWidth = Scaled(width, f);
    int clientHeight = Scaled(height, f);
    // With resize, twice the bottom row's height is added and the width grows to hold the Help
    // panel plus 10 and the buttons panel: at factor 1, at least 95 + 170 = 265.
    if (resize) {
        clientHeight += Scaled(2.0 * BottomPanelHeight, f);
        clientWidth =
            std::max(clientWidth, Scaled(HelpPanelWidth + 10.0, f) + Scaled(ButtonsPanelWidth, f));
    }
    SetBounds(x(), y(), clientWidth, clientHeight);
    gb->SetItems(options);
    gb->SetColumns(SelectOptionColumns(int(options.size())));
    gb->SetItemIndex(selectedIndex);
    SetCaption(title);
    FHelpContext = helpContext;
    pnHelp->setVisible(helpContext != 0);

    // Focus goes to the selected radio button, to the first when none is selected, and to the
    // group itself when it has no buttons.
    OnShow = [this](TCustomForm*) {
        const int index = gb->ItemIndex();
        if (QRadioButton* button = gb->Button(index >= 0 ? index : 0))
            button->setFocus();
        else
            gb->setFocus();
    };
    // Centres the dialog in the screen's available area, after its size is set.
    if (screen)
        move(screen->availableGeometry().center() - rect().center());
}

// Sets the factor to newPPI / 96 and resizes the bottom row: OK at 8, Cancel 4 pixels to its
// right, Help at 8 in its own panel, each 75 x 25 at design size.
void TfmSelectOption::ScaleForPPI(int newPPI) {
    FScaleFactor = float(newPPI) / float(DesignPPI);
    const float f = FScaleFactor;
    pnBottom->SetHeight(Scaled(BottomPanelHeight, f));
    pnButtons->SetWidth(Scaled(ButtonsPanelWidth, f));
    pnHelp->SetWidth(Scaled(HelpPanelWidth, f));
    const int buttonWidth = Scaled(75, f);
    const int buttonHeight = Scaled(25, f);
    const int top = Scaled(8, f);
    bbOK->SetBounds(Scaled(8, f), top, buttonWidth, buttonHeight);
    bbCancel->SetBounds(Scaled(8, f) + buttonWidth + Scaled(4, f), top, buttonWidth, buttonHeight);
    btHelp->SetBounds(Scaled(8, f), top, buttonWidth, buttonHeight);
}

std::unique_ptr<TfmSelectOption> CreateSelectOptionDialog(const QString& options, const QFont* font,
                                                          const QString& title, int helpContext,
                                                          int selectedIndex) {
    const QStringList lines = SplitOptionLines(options);
    const QFont used = font ? *font : QApplication::font();
    int charWidth = 0;
    int lineHeight = 0;
    GetEditMetrics(used, true, charWidth, lineHeight);
    // Measures with the same font the form will use, adding 4 pixels to each character's width.
    const TSelectOptionSize size = SelectOptionSize(lines, title, charWidth + 4, lineHeight);
    return CreateForm<TfmSelectOption>(nullptr, &used, true, lines, title, size.Width, size.Height,
                                       helpContext, selectedIndex);
}

int SelectOption(const QString& options, const QFont* font, const QString& title, int helpContext,
                 int selectedIndex) {
    auto form = CreateSelectOptionDialog(options, font, title, helpContext, selectedIndex);
    // Exit, Help, Esc and the close box all give -1; the form is freed either way when form leaves
    // scope.
    if (form->ShowModal() != mrOk)
        return -1;
    return form->gb->ItemIndex();
}
