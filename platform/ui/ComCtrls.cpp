/*
 * Holds the page, tab, view, status, rich edit, toggle switch and progress controls. TPageControl
 * keeps all its TTabSheets in FPages in page order, while the underlying QTabWidget holds only
 * those whose tab is visible; TabOf converts between the two numberings. A sheet's FPageControl is
 * set and cleared only by InsertPage, RemovePage and the control's destructor. TTabControl places
 * a separate QTabBar over its top edge. TToggleSwitch paints its own track and knob, and
 * TProgressBar keeps its range and position in fields that are pushed to Qt after every change.
 */
#include "platform/ui/ComCtrls.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QTabBar>

#include <algorithm>

// ---------------------------------------------------------------------------
// TTabSheet

TTabSheet::TTabSheet(QWidget* parent) : TControlMixin<QWidget>(parent) {}

// Takes the sheet out of FPages and out of the tab widget so neither keeps a freed page.
TTabSheet::~TTabSheet() {
    if (FPageControl)
        FPageControl->RemovePage(this);
}

void TTabSheet::SetCaption(const QString& value) {
    FCaption = value;
    if (FPageControl)
        FPageControl->UpdateTab(this);
}

// InsertPage sets FPageControl; a new sheet is appended as the last page.
void TTabSheet::SetPageControl(TPageControl* value) {
    if (value == FPageControl)
        return;
    if (FPageControl)
        FPageControl->RemovePage(this);
    if (value)
        value->InsertPage(this, value->PageCount());
}

void TTabSheet::SetTabVisible(bool value) {
    if (FTabVisible == value)
        return;
    FTabVisible = value;
    if (FPageControl)
        FPageControl->UpdateTab(this);
}

int TTabSheet::PageIndex() const {
    return FPageControl ? FPageControl->IndexOfPage(this) : -1;
}

// The sheet is removed and reinserted, clamping to the count left after removal: with 3 pages, 9
// becomes 2, the last place. Removing the tab can change the current page, so an active sheet is
// made active again.
void TTabSheet::SetPageIndex(int value) {
    if (!FPageControl)
        return;
    TPageControl* control = FPageControl;
    const bool active = control->ActivePage() == this;
    control->RemovePage(this);
    control->InsertPage(this, std::clamp(value, 0, control->PageCount()));
    if (active)
        control->SetActivePage(this);
}

// ---------------------------------------------------------------------------
// TPageControl

TPageControl::TPageControl(QWidget* parent) : TControlMixin<QTabWidget>(parent) {
    // Fires on every change of the current tab, including ones caused by inserting or removing
    // tabs.
    connect(this, &QTabWidget::currentChanged, this, [this] {
        if (OnChange)
            OnChange(this);
    });
}

TPageControl::~TPageControl() {
    // The sheets go with the tab widget; they must not call back into it.
    for (TTabSheet* page : FPages)
        page->FPageControl = nullptr;
}

TTabSheet* TPageControl::Pages(int index) const {
    // Out-of-range indexes give null.
    return index >= 0 && index < FPages.size() ? FPages[index] : nullptr;
}

int TPageControl::IndexOfPage(const TTabSheet* page) const {
    return int(FPages.indexOf(const_cast<TTabSheet*>(page)));
}

// Counts the visible pages before the sheet. For pages A (visible), B (hidden) and C (visible), C
// gives 1 and B gives -1.
int TPageControl::TabOf(const TTabSheet* page) const {
    int tab = 0;
    for (const TTabSheet* p : FPages) {
        if (p == page)
            return p->FTabVisible ? tab : -1;
        if (p->FTabVisible)
            ++tab;
    }
    return -1;
}

void TPageControl::InsertPage(TTabSheet* page, int index) {
    // The sheet must be in FPages before TabOf can place it. The index is expected to lie within 0
    // to PageCount().
    FPages.insert(index, page);
    page->FPageControl = this;
    if (page->FTabVisible)
        insertTab(TabOf(page), page, page->FCaption);
    else
        page->setParent(this), page->hide();
}

void TPageControl::RemovePage(TTabSheet* page) {
    // The tab index is computed while the sheet is still in FPages.
    const int tab = TabOf(page);
    if (tab >= 0)
        removeTab(tab);
    FPages.removeOne(page);
    page->FPageControl = nullptr;
}

void TPageControl::UpdateTab(TTabSheet* page) {
    // Three cases: a tab that should show but is absent is inserted, one that should not show is
    // removed and its sheet hidden, and otherwise the caption is refreshed.
    const int tab = TabOf(page);
    const int shown = indexOf(page);
    if (tab >= 0 && shown < 0)
        insertTab(tab, page, page->FCaption);
    else if (tab < 0 && shown >= 0) {
        removeTab(shown);
        page->hide();
    } else if (tab >= 0)
        setTabText(tab, page->FCaption);
}

TTabSheet* TPageControl::ActivePage() const {
    return qobject_cast<TTabSheet*>(currentWidget());
}

void TPageControl::SetActivePage(TTabSheet* page) {
    // Sheets of another control or with a hidden tab are ignored.
    if (page && page->FPageControl == this && TabOf(page) >= 0)
        setCurrentWidget(page);
}

int TPageControl::ActivePageIndex() const {
    // The index counts hidden pages too; with no current sheet it gives -1.
    return IndexOfPage(ActivePage());
}

void TPageControl::SetActivePageIndex(int value) {
    SetActivePage(Pages(value));
}

// ---------------------------------------------------------------------------
// TTabControl

TTabControl::TTabControl(QWidget* parent)
    : TControlMixin<QWidget>(parent), FTabBar(new QTabBar(this)) {
    FTabBar->setObjectName("TabBar");
    // The bar is a child laid over the top edge; BoundsChanged keeps it as wide as the control.
    FTabBar->setDrawBase(true);
    FTabBar->setExpanding(false);
    connect(FTabBar, &QTabBar::currentChanged, this, [this] {
        if (OnChange)
            OnChange(this);
    });
}

QStringList TTabControl::Tabs() const {
    QStringList tabs;
    for (int i = 0; i < FTabBar->count(); ++i)
        tabs << FTabBar->tabText(i);
    return tabs;
}

void TTabControl::SetTabs(const QStringList& value) {
    // Tabs are removed from the last one.
    while (FTabBar->count() > 0)
        FTabBar->removeTab(FTabBar->count() - 1);
    for (const QString& tab : value)
        FTabBar->addTab(tab);
    BoundsChanged();
}

void TTabControl::AddTab(const QString& text) {
    FTabBar->addTab(text);
    BoundsChanged();
}

void TTabControl::DeleteTab(int index) {
    // Out-of-range indexes are ignored.
    if (index >= 0 && index < FTabBar->count())
        FTabBar->removeTab(index);
}

int TTabControl::TabIndex() const {
    return FTabBar->currentIndex();
}

void TTabControl::SetTabIndex(int value) {
    // -1 is passed on; other out-of-range values are ignored.
    if (value >= -1 && value < FTabBar->count())
        FTabBar->setCurrentIndex(value);
}

QRect TTabControl::AlignClientRect() const {
    // Aligned children get the area below the tab bar's height.
    return rect().adjusted(0, FTabBar->sizeHint().height(), 0, 0);
}

void TTabControl::BoundsChanged() {
    TControlMixin<QWidget>::BoundsChanged();
    FTabBar->setGeometry(0, 0, width(), FTabBar->sizeHint().height());
}

// ---------------------------------------------------------------------------
// Views

TTreeView::TTreeView(QWidget* parent) : TControlMixin<QTreeWidget>(parent) {
    setHeaderHidden(true);
}

TListView::TListView(QWidget* parent) : TControlMixin<QTreeWidget>(parent) {
    setRootIsDecorated(false);
    setSelectionBehavior(QAbstractItemView::SelectItems);
}

void TListView::SetRowSelect(bool value) {
    FRowSelect = value;
    setSelectionBehavior(value ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
}

int TListView::ItemIndex() const {
    QTreeWidgetItem* item = currentItem();
    // Only top-level items count; a child item gives -1.
    return item ? indexOfTopLevelItem(item) : -1;
}

void TListView::SetItemIndex(int value) {
    setCurrentItem(topLevelItem(value));
}

QTreeWidgetItem* TListView::AddItem(const QString& caption, const QStringList& subItems) {
    // The caption fills the first column and the sub-items the following ones.
    QStringList texts{caption};
    texts << subItems;
    return new QTreeWidgetItem(this, texts);
}

TStatusBar::TStatusBar(QWidget* parent) : TControlMixin<QStatusBar>(parent) {}

void TStatusBar::SetSimpleText(const QString& value) {
    FSimpleText = value;
    // Shown with no timeout, so it stays until replaced.
    showMessage(value);
}

TRichEdit::TRichEdit(QWidget* parent) : TControlMixin<QTextEdit>(parent) {}

TToggleSwitchStateCaptions::TToggleSwitchStateCaptions(QObject* owner) : QObject(owner) {}

void TToggleSwitchStateCaptions::SetCaptionOn(const QString& value) {
    FCaptionOn = value;
    emit Changed();
}

void TToggleSwitchStateCaptions::SetCaptionOff(const QString& value) {
    FCaptionOff = value;
    emit Changed();
}

TToggleSwitch::TToggleSwitch(QWidget* parent)
    : TControlMixin<QCheckBox>(parent), FStateCaptions(new TToggleSwitchStateCaptions(this)) {
    connect(FStateCaptions, &TToggleSwitchStateCaptions::Changed, this, [this] { ShowCaption(); });
    connect(this, &QCheckBox::toggled, this, [this] { ShowCaption(); });
    ShowCaption();
}

void TToggleSwitch::SetCaption(const QString& value) {
    FCaption = value;
    ShowCaption();
}

void TToggleSwitch::ShowCaption() {
    // A fixed caption wins; without one, the caption follows the checked state.
    if (!FCaption.isEmpty())
        setText(FCaption);
    else
        setText(isChecked() ? FStateCaptions->CaptionOn() : FStateCaptions->CaptionOff());
}

namespace {

// The track's size follows the font: as tall as a line, twice as wide.
QSize TrackSize(const QFontMetrics& metrics) {
    // At least 16 pixels tall: a line height of 14 gives a track of 32 by 16, and 20 gives 40 by
    // 20.
    const int height = std::max(16, metrics.height());
    return {2 * height, height};
}

} // namespace

QRect TToggleSwitch::TrackRect() const {
    const QSize track = TrackSize(fontMetrics());
    // One pixel from the left, centred vertically.
    return QRect(QPoint(1, (height() - track.height()) / 2), track);
}

QSize TToggleSwitch::sizeHint() const {
    const QSize track = TrackSize(fontMetrics());
    const int gap = fontMetrics().averageCharWidth();
    // For a track of 32, a gap of 6 and a text of 50, the width is 32 + 2 + 6 + 50 + 2 = 92.
    return {track.width() + 2 + gap + fontMetrics().horizontalAdvance(text()) + 2,
            std::max(track.height() + 2, fontMetrics().height() + 4)};
}

void TToggleSwitch::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette& p = palette();
    const QPalette::ColorGroup group = isEnabled() ? QPalette::Active : QPalette::Disabled;
    // The half-pixel inset puts the antialiased 1-pixel outline on whole pixels.
    const QRectF track = QRectF(TrackRect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal radius = track.height() / 2;
    // On: filled with the highlight, the knob at the right; off: an outline
    // on the window's base colour, the knob at the left.
    if (isChecked()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(p.color(group, QPalette::Highlight));
    } else {
        painter.setPen(QPen(p.color(group, QPalette::WindowText), 1));
        painter.setBrush(p.color(group, QPalette::Base));
    }
    painter.drawRoundedRect(track, radius, radius);
    // The knob is inset 3 pixels on each side: a 16-pixel track becomes 15 high after the inset,
    // giving a knob of 9.
    const qreal knob = track.height() - 6;
    const qreal knobLeft = isChecked() ? track.right() - 3 - knob : track.left() + 3;
    painter.setPen(Qt::NoPen);
    painter.setBrush(isChecked() ? p.color(group, QPalette::HighlightedText)
                                 : p.color(group, QPalette::WindowText));
    painter.drawEllipse(QRectF(knobLeft, track.top() + 3, knob, knob));
    // A dotted ring one pixel outside the track marks focus.
    if (hasFocus()) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(p.color(group, QPalette::Highlight), 1, Qt::DotLine));
        painter.drawRoundedRect(track.adjusted(-1, -1, 1, 1), radius + 1, radius + 1);
    }
    const int gap = fontMetrics().averageCharWidth();
    // The text starts one gap past the track and is elided to the remaining width.
    const QRect textRect = rect().adjusted(TrackRect().right() + 1 + gap, 0, 0, 0);
    painter.setPen(p.color(group, QPalette::WindowText));
    painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
                     fontMetrics().elidedText(text(), Qt::ElideRight, textRect.width()));
}

// ---------------------------------------------------------------------------
// TProgressBar

TProgressBar::TProgressBar(QWidget* parent) : TControlMixin<QProgressBar>(parent) {
    setTextVisible(false);
    ApplyRange();
}

void TProgressBar::SetMin(int value) {
    FMin = value;
    // Raising the minimum above the maximum pushes the maximum up. From 0 to 100 at 50, SetMin(80)
    // gives 80 to 100 at 80.
    FMax = std::max(FMax, value);
    FPosition = std::clamp(FPosition, FMin, FMax);
    ApplyRange();
}

void TProgressBar::SetMax(int value) {
    FMax = value;
    // Likewise, SetMax(20) on 0 to 100 at 50 gives 0 to 20 at 20.
    FMin = std::min(FMin, value);
    FPosition = std::clamp(FPosition, FMin, FMax);
    ApplyRange();
}

void TProgressBar::SetPosition(int value) {
    FPosition = std::clamp(value, FMin, FMax);
    ApplyRange();
}

void TProgressBar::ApplyRange() {
    // The fields are the source of truth; the range is set before the value so the value is not
    // clamped to an old range.
    setRange(FMin, FMax);
    setValue(FPosition);
}
