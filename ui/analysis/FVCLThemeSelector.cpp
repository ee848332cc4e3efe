/*
 * Builds a modal dialog with a live preview cell for each installed style, light styles (and
 * styles without attributes) in one column and dark ones in the other, and returns the one the
 * user picks. Loaded sets the font and calls BuildPreviews, which adds a button and a preview to
 * each cell. SizeToCells then fits the form to the monitor through ThemeSelectorSizing, and
 * ArrangeColumns lays the cells out; resizeEvent repeats that layout. FPreviousStyleName holds the
 * active style and FStyleName the clicked one, and Apply is enabled only while the two differ. A
 * wheel filter on both viewports scrolls the two columns together.
 */
#include "ui/analysis/FVCLThemeSelector.h"

#include "controls/DQVXActionResourcesVCL.h"
#include "controls/QVXButtons.h"
#include "controls/QVXCtrls.h"
#include "controls/QVXTypes.h"
#include "foundation/QVCommonMessages.h"
#include "foundation/QVLibMessages.h"
#include "platform/gui/Hourglass.h"
#include "platform/gui/Themes.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/IconFont.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/Styles.h"
#include "ui/analysis/QVVCLStylePreview.h"
#include "ui/analysis/QVVCLStylePreviewForm.h"
#include "ui/app/CNFormActions.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

// Offset of each cell inside its slot in the flow, which ArrangeFlow steps by ThemeCellWidth and
// ThemeCellHeight.
constexpr int CellMargin = 4;
// Size each cell panel is given at creation; ArrangeFlow only moves cells and never resizes them.
constexpr int CellPanelWidth = 300;
constexpr int CellPanelHeight = 190;
constexpr int StyleButtonHeight = 30;
// Kept free on every side of the monitor.
constexpr int MonitorReserve = 100;

// Each row gives the member to receive the action, its object name, caption and hint; the
// constructor replaces the captions with the running language's texts.
const TFormActionRow<TVCLThemeSelectorForm> ActionRows[] = {
    {&TVCLThemeSelectorForm::acApplyStyle, "acApplyStyle", "Apply", "Apply selected Theme",
     nullptr},
    {&TVCLThemeSelectorForm::acCancel, "acCancel", "Cancel", "Cancel selection", nullptr},
};

// Borderless panel docked to the given side of its parent.
TPanel* MakePanel(QWidget* parent, const char* name, TAlign align) {
    auto* panel = new TPanel(parent);
    panel->setObjectName(QLatin1String(name));
    panel->SetBevelOuter(bvNone);
    panel->SetAlign(align);
    return panel;
}

// Column of cells: horizontal scrolling is off, and the scroll box's content widget, named
// flowName, is the flow panel that parents the cells.
TScrollBox* MakeColumn(QWidget* parent, const char* name, const char* flowName) {
    auto* box = new TScrollBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setFrameShape(QFrame::NoFrame);
    box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    box->Content()->setObjectName(QLatin1String(flowName));
    return box;
}

// The icon is set on the action, from the shared action image collection, before the button is
// bound to that action.
TQVXBitBtn* MakeButton(QWidget* parent, const char* name, TAction* action, const char* icon) {
    action->setIcon(
        TDmActionResources::GetSingletonActionImageCollection()->Icon(QLatin1String(icon)));
    auto* button = new TQVXBitBtn(parent);
    button->setObjectName(QLatin1String(name));
    button->setIconSize(QSize(24, 24));
    button->SetAction(action);
    return button;
}

// The cells of a flow panel, in their order.
QList<TQVXButton*> ButtonsOf(QWidget* flowPanel) {
    // Recursive because the style buttons sit inside the cell panels, not directly on the flow
    // panel.
    return flowPanel->findChildren<TQVXButton*>(Qt::FindChildrenRecursively);
}

void SetBold(QWidget* widget, bool bold) {
    QFont font = widget->font();
    font.setBold(bold);
    widget->setFont(font);
}

// Lays the cells of a flow panel left to right, wrapping at its width.
int ArrangeFlow(QWidget* flowPanel, int width) {
    // Direct children only, so just the cell panels are placed, not their buttons and previews.
    const QList<QWidget*> cells =
        flowPanel->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    // At least one cell per row, so a column narrower than one cell still stacks its cells.
    const int perRow = std::max(1, width / ThemeCellWidth);
    int index = 0;
    for (QWidget* cell : cells) {
        cell->move((index % perRow) * ThemeCellWidth + CellMargin,
                   (index / perRow) * ThemeCellHeight + CellMargin);
        ++index;
    }
    // Rounds up: 7 cells at 3 per row give 3 rows. No cells give a height of 0.
    const int rows = (index + perRow - 1) / perRow;
    return rows * ThemeCellHeight;
}

} // namespace

// Picks the form size for count styles. With count 10 and maxColumns 4 there are 3 rows; if that
// fits, the height covers 3 rows and the form is 4 cells wide. Otherwise scroll bars are used, the
// height is capped by the monitor, and columns are dropped until the width fits.
TThemeSelectorSizing ThemeSelectorSizing(int count, int maxColumns, int maxRows, QSize monitor,
                                         int scrollBarWidth) {
    // Clamped to 1 so the divisions below can never divide by zero.
    maxColumns = std::max(1, maxColumns);
    maxRows = std::max(1, maxRows);
    const int rows = (count + maxColumns - 1) / maxColumns;
    const int freeHeight = monitor.height() - MonitorReserve;
    const int freeWidth = monitor.width() - MonitorReserve;
    const int needed =
        std::min(maxRows, rows) * ThemeCellHeight + ThemeButtonPanelHeight + ThemeTopPanelHeight;
    TThemeSelectorSizing sizing;
    // The compact size needs every row within maxRows, plus height and full maxColumns width
    // inside the monitor less its reserve.
    if (needed <= freeHeight && rows <= maxRows && maxColumns * ThemeCellWidth <= freeWidth) {
        sizing.Height = needed;
        // Fewer styles than columns narrows the form: 2 styles with maxColumns 4 give 2 columns.
        sizing.Columns = std::min(count, maxColumns);
        sizing.Width = sizing.Columns * ThemeCellWidth;
        return sizing;
    }
    sizing.ScrollBars = true;
    // Room for maxRows rows, but never taller than the free height.
    sizing.Height = std::min(
        ThemeTopPanelHeight + maxRows * ThemeCellHeight + ThemeButtonPanelHeight, freeHeight);
    const auto width = [&](int columns) {
        // Each of the two columns gets room for its own scroll bar, plus 6 pixels.
        return ThemeCellWidth * columns + 2 * scrollBarWidth + 6;
    };
    int columns = maxColumns;
    // One column at least, however narrow the monitor.
    while (columns > 1 && width(columns) > freeWidth)
        --columns;
    sizing.Columns = columns;
    sizing.Width = width(columns);
    return sizing;
}

// Width of the column that is not alClient. With an even count it takes half: 4 columns on 1000
// pixels give 500. With 3 columns the other column keeps two cells and a scroll bar, and this one
// takes the rest, but at least a third of the form.
int ThemeFixedColumnWidth(int formWidth, int columns, int scrollBarWidth) {
    // Halves hold whole cells for an even count of columns. An odd count (3 on
    // a laptop's 1366 pixels) would leave each half one cell beside a wide
    // empty band.
    if (columns <= 1 || columns % 2 == 0)
        return formWidth / 2;
    const int filling = (columns + 1) / 2 * ThemeCellWidth + scrollBarWidth + 3;
    return std::max(formWidth / columns, formWidth - filling);
}

// The design size set here is replaced by SizeToCells once the previews exist.
TVCLThemeSelectorForm::TVCLThemeSelectorForm(QWidget* owner, int maxColumns, int maxRows,
                                             bool excludeWindows)
    : TForm(owner), FExcludeWindows(excludeWindows), FMaxRows(maxRows), FMaxColumns(maxColumns) {
    AddDesignName(QStringLiteral("VCLThemeSelectorForm"));
    setObjectName(QStringLiteral("VCLThemeSelectorForm"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    SetCaption(QStringLiteral("Select Light or Dark theme"));
    setToolTip(QStringLiteral("Select theme by clicking on the name"));
    SetClientWidth(1057);
    SetClientHeight(500);

    ActionList = new TActionList(this);
    ActionList->setObjectName(QStringLiteral("ActionList"));
    CreateFormActions(this, ActionList, ActionRows);
    // Apply closes the modal run with mrOk, and Cancel with mrCancel.
    acApplyStyle->OnExecute = [this](TBasicAction*) { SetModalResult(mrOk); };
    acApplyStyle->OnUpdate = [this](TBasicAction*) {
        acApplyStyle->SetEnabled(FStyleName != FPreviousStyleName);
    };
    acCancel->OnExecute = [this](TBasicAction*) { SetModalResult(mrCancel); };

    TopPanel = MakePanel(this, "TopPanel", alTop);
    TopPanel->SetHeight(ThemeTopPanelHeight);
    // The light title sits on the left over the left column, and ArrangeColumns matches its width
    // to that column.
    LightPanel = MakePanel(TopPanel, "LightPanel", alLeft);
    DarkPanel = MakePanel(TopPanel, "DarkPanel", alClient);

    paButtons = MakePanel(this, "paButtons", alBottom);
    paButtons->SetHeight(ThemeButtonPanelHeight);
    auto* row = new QHBoxLayout(paButtons);
    row->setContentsMargins(8, 4, 8, 4);
    StyleLabel = new TLabel(paButtons);
    StyleLabel->setObjectName(QStringLiteral("StyleLabel"));
    StyleLabel->setVisible(false);
    row->addWidget(StyleLabel);
    row->addStretch(1);
    btApply = MakeButton(paButtons, "btApply", acApplyStyle, "check");
    btApply->SetDefault(true);
    btCancel = MakeButton(paButtons, "btCancel", acCancel, "close");
    btCancel->SetCancel(true);
    for (TQVXBitBtn* button : {btApply, btCancel}) {
        button->setMinimumWidth(120);
        row->addWidget(button);
    }

    // Left column fixed, right one filling the rest; BuildPreviews swaps them when light styles
    // outnumber dark ones.
    LeftScrollBox = MakeColumn(this, "LeftScrollBox", "LeftFlowPanel");
    LeftScrollBox->SetAlign(alLeft);
    RightScrollBox = MakeColumn(this, "RightScrollBox", "RightFlowPanel");
    RightScrollBox->SetAlign(alClient);
    LeftFlowPanel = LeftScrollBox->Content();
    RightFlowPanel = RightScrollBox->Content();
    // Filtering on the viewports lets eventFilter take wheel events before either box scrolls on
    // its own.
    for (TScrollBox* box : {LeftScrollBox, RightScrollBox})
        box->viewport()->installEventFilter(this);

    // The texts of the running language.
    SetCaption(SELECT_THEME());
    acApplyStyle->SetCaption(STR_APPLY());
    acCancel->SetCaption(STR_CANCEL());
    LightPanel->SetCaption(LIGHT_THEMES());
    DarkPanel->SetCaption(DARK_THEMES());
    // Both style names are still equal here, so the label is hidden and Apply is disabled.
    UpdateStyleLabel();
}

TVCLThemeSelectorForm::~TVCLThemeSelectorForm() = default;

// Returns an owned form built through CreateForm.
std::unique_ptr<TVCLThemeSelectorForm> TVCLThemeSelectorForm::CreatePreview(QWidget* owner,
                                                                            int maxColumns,
                                                                            int maxRows,
                                                                            bool excludeWindows) {
    return CreateForm<TVCLThemeSelectorForm>(owner, maxColumns, maxRows, excludeWindows);
}

void TVCLThemeSelectorForm::Loaded() {
    TForm::Loaded();
    // The desktop's font at the design's density.
    QFont font = QApplication::font();
    // Converts a point size at 96 dots per inch: 9 points become 12 pixels. A fixed pixel size
    // keeps the design's text size.
    if (font.pixelSize() <= 0 && font.pointSizeF() > 0)
        font.setPixelSize(int(std::lround(font.pointSizeF() * 96.0 / 72.0)));
    setFont(font);
    // Previews are built after the font is set, so the cells take it on.
    BuildPreviews();
}

void TVCLThemeSelectorForm::BuildPreviews() {
    // The active style decides which button starts bold and becomes FPreviousStyleName.
    const QString active = TStyleManager::ActiveStyleName();
    QStringList names = TStyleManager::StyleNames();
    names.sort(Qt::CaseInsensitive);
    int light = 0;
    int dark = 0;
    for (const QString& name : names) {
        TQVThemeAttribute* attributes = nullptr;
        GetThemeAttributes(name, attributes);
        // A style without attributes counts as light.
        const bool isLight = !attributes || attributes->ThemeType == ttLight;
        ++(isLight ? light : dark);
        // Counts every style, the skipped Windows style included, and sizing uses this count.
        ++FStyleCount;
        if (FExcludeWindows && name == TStyleManager::WindowsStyleName())
            continue;
        AddCell(isLight ? LeftFlowPanel : RightFlowPanel, name, attributes, active);
    }
    // The more crowded light column becomes the filling one, and the dark column is fixed on the
    // right.
    if (light > dark) {
        RightScrollBox->SetAlign(alRight);
        LeftScrollBox->SetAlign(alClient);
    }
    // Sized only after all cells exist, so FStyleCount is complete.
    SizeToCells();
    UpdateStyleLabel();
}

void TVCLThemeSelectorForm::AddCell(QWidget* flowPanel, const QString& name,
                                    const TQVThemeAttribute* attributes,
                                    const QString& activeStyle) {

    // Spaces are stripped from the style name in the cell's object name.
    auto* cell = new TPanel(flowPanel);
    cell->setObjectName(QStringLiteral("Cell") + QString(name).remove(QLatin1Char(' ')));
    cell->SetBevelOuter(bvNone);
    cell->SetBounds(CellMargin, CellMargin, CellPanelWidth, CellPanelHeight);

    // Every name button is created with the same style arguments, whatever style its cell
    // previews.
    TQVXButton* button = TQVXButton::CreateStyled(
        cell, QStringLiteral("Classic"), QStringLiteral("Windows"), QStringLiteral("Normal"));
    button->setObjectName(QStringLiteral("StyleButton"));
    button->SetCaption(name);
    button->setCursor(Qt::PointingHandCursor);
    button->SetAlign(alTop);
    button->SetHeight(StyleButtonHeight);
    // The clicked button is handed over, and its caption is the style name.
    connect(button, &QPushButton::clicked, this, [this, button] { SelectionClick(button); });

    // Without attributes both edit colours fall back to clDefault.
    const TColor required = attributes ? attributes->EditRequiredColor : clDefault;
    const TColor readonly = attributes ? attributes->EditReadonlyColor : clDefault;
    // Under the Windows style a styles preview draws the sample. Otherwise a preview form is
    // embedded, with its edit colours converted through the named style's table, set only when
    // attributes exist, and shown explicitly.
    if (activeStyle == TStyleManager::WindowsStyleName()) {
        auto* preview = new TQVVclStylesPreview(cell);
        preview->setObjectName(QStringLiteral("Preview"));
        preview->SetAlign(alClient);
        preview->SetCaption(STR_PREVIEW());
        preview->SetEditColors(required, readonly);
        preview->SetCaptions(THEME_PREVIEW_VALUES());
        preview->SetCustomStyle(name);
    } else {
        auto* preview = new TQVVCLPreviewForm(cell);
        preview->setObjectName(QStringLiteral("Preview"));
        preview->SetCaption(STR_PREVIEW());
        preview->SetCaptions(THEME_PREVIEW_VALUES());
        preview->SetCustomStyle(name);
        if (attributes)
            preview->SetEditColors(TThemeTable::StyleColorToRGB(name, required),
                                   TThemeTable::StyleColorToRGB(name, readonly),
                                   TThemeTable::StyleColorToRGB(name, clWindowText));
        preview->SetAlign(alClient);
        preview->FormShow();
    }
    // The button above its preview, whose style would otherwise reach it.
    button->raise();

    // A case-insensitive match marks the active style and sets both names, so Apply stays disabled
    // until another style is clicked.
    if (SameText(name, activeStyle)) {
        FPreviousStyleName = FStyleName = name;
        SetBold(button, true);
    }
}

// Left column's buttons first, then the right one's.
QList<TQVXButton*> TVCLThemeSelectorForm::StyleButtons() const {
    return ButtonsOf(LeftFlowPanel) + ButtonsOf(RightFlowPanel);
}

void TVCLThemeSelectorForm::SizeToCells() {
    // Falls back to the primary screen, and to 1920 by 1080 if there is no screen at all.
    const QScreen* monitor = screen() ? screen() : QGuiApplication::primaryScreen();
    const QSize area = monitor ? monitor->availableGeometry().size() : QSize(1920, 1080);
    const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    FSizing = ThemeSelectorSizing(FStyleCount, FMaxColumns, FMaxRows, area, scrollBar);
    if (monitor)
        setMaximumHeight(monitor->geometry().height());
    // Scroll bars are always on when sizing chose them, so the viewport widths stay steady.
    const Qt::ScrollBarPolicy policy =
        FSizing.ScrollBars ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff;
    for (TScrollBox* box : {LeftScrollBox, RightScrollBox})
        box->setVerticalScrollBarPolicy(policy);
    // The computed size is also the minimum, so the form cannot shrink below its cells.
    setMinimumSize(FSizing.Width, FSizing.Height);
    resize(FSizing.Width, FSizing.Height);
    ArrangeColumns();
}

void TVCLThemeSelectorForm::ArrangeColumns() {
    const int scrollBar =
        FSizing.ScrollBars ? style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this) : 0;
    // The fixed column is whichever one is not alClient.
    TScrollBox* fixed = LeftScrollBox->Align() == alClient ? RightScrollBox : LeftScrollBox;
    fixed->SetWidth(ThemeFixedColumnWidth(width(), FSizing.Columns, scrollBar));
    // Docking is redone here, so the widths read below already reflect the new fixed width.
    AlignControls(this);
    // Each column title stands over its column.
    LightPanel->SetWidth(LeftScrollBox->width());
    // Both columns scroll over the same range. The viewports follow their
    // boxes only at the next layout pass: their widths come from the boxes.
    const int leftWidth = std::max(0, LeftScrollBox->width() - scrollBar);
    const int rightWidth = std::max(0, RightScrollBox->width() - scrollBar);
    // Both flows get the taller height, which gives both columns the same scroll range.
    const int height =
        std::max(ArrangeFlow(LeftFlowPanel, leftWidth), ArrangeFlow(RightFlowPanel, rightWidth));
    LeftFlowPanel->resize(leftWidth, height);
    RightFlowPanel->resize(rightWidth, height);
}

void TVCLThemeSelectorForm::resizeEvent(QResizeEvent* event) {
    TForm::resizeEvent(event);
    // Guards resize events that arrive during construction, before the columns exist.
    if (LeftScrollBox)
        ArrangeColumns();
}

void TVCLThemeSelectorForm::SelectionClick(TQVXButton* button) {
    // The button's caption is its style name. Only the clicked button is made bold.
    FStyleName = button->Caption();
    for (TQVXButton* other : StyleButtons())
        SetBold(other, other == button);
    UpdateStyleLabel();
    // Reruns OnUpdate so Apply is enabled before the focus check below.
    acApplyStyle->Update();
    if (btApply->isEnabled() && btApply->isVisible())
        btApply->setFocus();
}

// Shows the chosen name only while it differs from the active style, and enables Apply under the
// same condition as its OnUpdate.
void TVCLThemeSelectorForm::UpdateStyleLabel() {
    const bool changed = FStyleName != FPreviousStyleName;
    if (changed)
        StyleLabel->SetCaption(Format(THEME_SELECTED(), {FStyleName}));
    StyleLabel->setVisible(changed);
    acApplyStyle->SetEnabled(changed);
}

bool TVCLThemeSelectorForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Wheel &&
        (watched == LeftScrollBox->viewport() || watched == RightScrollBox->viewport())) {
        // Both columns move together.
        const auto* wheel = static_cast<QWheelEvent*>(event);
        // Shift makes the wheel act on the horizontal bars.
        const bool horizontal = wheel->modifiers() & Qt::ShiftModifier;
        const QPoint delta = wheel->angleDelta();
        // The vertical delta is used when present, otherwise the horizontal one.
        const int amount = delta.y() != 0 ? delta.y() : delta.x();
        if (amount == 0)
            return true;
        // Each notch moves a fixed amount whatever the delta's size: with 3 wheel lines that is 12
        // single steps. A positive delta scrolls back.
        const int steps = 4 * QApplication::wheelScrollLines();
        for (TScrollBox* box : {LeftScrollBox, RightScrollBox}) {
            QScrollBar* bar = horizontal ? box->horizontalScrollBar() : box->verticalScrollBar();
            bar->setValue(bar->value() + (amount > 0 ? -1 : 1) * steps * bar->singleStep());
        }
        // Consumed, so neither box scrolls a second time by itself.
        return true;
    }
    return TForm::eventFilter(watched, event);
}

// The hourglass lasts only while the form and its previews are built. On cancel this returns false
// and styleName is left unchanged.
bool ShowThemeSelector(QString& styleName, bool excludeWindows, int maxColumns, int maxRows) {
    std::unique_ptr<TVCLThemeSelectorForm> form;
    {
        THourglass hourglass;
        form = TVCLThemeSelectorForm::CreatePreview(nullptr, maxColumns, maxRows, excludeWindows);
    }
    if (form->ShowModal() != mrOk)
        return false;
    // styleName is written only when Apply closed the dialog.
    styleName = form->StyleName();
    return true;
}
