/*
 * Adds extras to the common controls: bevel settings applied to a QFrame, tree and list views, a
 * shared close-button helper for tab bars, page and tab controls built on it, and a progress bar
 * with marquee mode. TQVXTabCloseButtons paints its crosses on a transparent child overlay and
 * stores each painted rectangle in FRects. Its event filter on the bar uses those rectangles for
 * hover and for detecting a release on a cross, then calls the owner's callback with the tab
 * index. Both tab controls add trailing spaces to the tab texts so the crosses do not cover the
 * captions.
 */
#include "controls/QVXComCtrls.h"
#include "platform/rtl/Guards.h"

#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QTabBar>

TQVXSpinEdit::TQVXSpinEdit(QWidget* parent) : TQVXBoundControl(parent) {
    InitBoundControl();
}

// ---------------------------------------------------------------------------

TQVXViewBevels::TQVXViewBevels(QFrame* frame)
    : FFrame(frame), FOuter(GetFlatBevels() ? bvNone : bvRaised) {
    // Apply runs after construction and after every setter, so the frame always shows the current
    // three values.
    Apply();
}

void TQVXViewBevels::SetInner(int value) {
    FInner = FollowFlatBevels(value);
    Apply();
}

void TQVXViewBevels::SetOuter(int value) {
    FOuter = FollowFlatBevels(value);
    Apply();
}

void TQVXViewBevels::SetBorder(int value) {
    // Any value other than bsSingle is stored as bsNone.
    FBorder = value == bsSingle ? bsSingle : bsNone;
    Apply();
}

void TQVXViewBevels::Apply() {
    ApplyBevels(FFrame, FInner, FOuter, FBorder);
}

TQVXTreeView::TQVXTreeView(QWidget* parent) : TTreeView(parent), FBevels(this) {}

namespace {

// A left click where no item is.
bool IsLeftClickOnEmptySpace(const QTreeWidget* view, QMouseEvent* event) {
    // Whether the press landed on an item is decided at the press position in view coordinates.
    return event->button() == Qt::LeftButton && !view->itemAt(event->position().toPoint());
}

} // namespace

TQVXListView::TQVXListView(QWidget* parent) : TListView(parent), FBevels(this) {}

void TQVXListView::mousePressEvent(QMouseEvent* event) {
    // A left press or double-click on empty space never reaches the base list view.
    if (IsLeftClickOnEmptySpace(this, event)) {
        event->accept();
        return;
    }
    TListView::mousePressEvent(event);
}

void TQVXListView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (IsLeftClickOnEmptySpace(this, event)) {
        event->accept();
        return;
    }
    TListView::mouseDoubleClickEvent(event);
}

// ---------------------------------------------------------------------------

// Paints the close buttons over the tabs the bar has just painted; the mouse
// passes through it to the bar.
class TQVXTabCloseButtons::TOverlay : public QWidget {
public:
    TOverlay(QTabBar* bar, TQVXTabCloseButtons* owner) : QWidget(bar), FOwner(owner) {
        // The overlay ignores the mouse, so presses and moves go to the tab bar underneath and
        // reach the event filter there.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setGeometry(bar->rect());
    }

protected:
    void paintEvent(QPaintEvent*) override {
        if (!FOwner)
            return;
        QPainter p(this);
        FOwner->PaintButtons(p);
    }

private:
    // QPointer stops painting once the owner is destroyed while the overlay, a child of the bar,
    // still exists.
    QPointer<TQVXTabCloseButtons> FOwner;
};

namespace {

// Room for the close button at the end of a tab's text.
const QString CloseButtonRoom = QStringLiteral("        ");

// Our own close glyph: a cross, on a red square while the mouse is over it.
void PaintCloseGlyph(QPainter& p, const QRect& r, const QPalette& palette, bool hot, bool enabled) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    if (hot) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xE8, 0x11, 0x23));
        p.drawRoundedRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), 2, 2);
    }
    const QColor pen =
        hot ? QColor(Qt::white)
            : palette.color(enabled ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText);
    p.setPen(QPen(pen, 1.6, Qt::SolidLine, Qt::RoundCap));
    // Insetting by 4 on each side turns the 14x14 button rect into a 6x6 cross.
    const QRectF x = QRectF(r).adjusted(4, 4, -4, -4);
    p.drawLine(x.topLeft(), x.bottomRight());
    p.drawLine(x.topRight(), x.bottomLeft());
    p.restore();
}

QString WithRoom(const QString& text, bool room) {
    // The text is trimmed first, so repeated calls never stack spaces; "Tab" always becomes "Tab"
    // plus eight spaces. Leading spaces are also removed.
    return room ? text.trimmed() + CloseButtonRoom : text.trimmed();
}

} // namespace

TQVXTabCloseButtons::TQVXTabCloseButtons(QTabBar* bar, std::function<void(int)> onClose)
    : FBar(bar), FOverlay(new TOverlay(bar, this)), FOnClose(std::move(onClose)) {
    FOverlay->hide();
    // Mouse tracking makes the bar send MouseMove without a button held, which the hover highlight
    // needs; ElideNone keeps the added spaces from being cut off.
    FBar->setMouseTracking(true);
    FBar->setElideMode(Qt::ElideNone);
    FBar->installEventFilter(this);
}

TQVXTabCloseButtons::~TQVXTabCloseButtons() {
    FBar->removeEventFilter(this);
}

QRect TQVXTabCloseButtons::ButtonRect(const QRect& tabRect, bool active) {
    const int right = tabRect.x() + tabRect.width();
    const int top = tabRect.y() + (active ? 4 : 3);
    // The button is 14x14 and ends 5 pixels inside the tab's right edge, one pixel lower on the
    // current tab. Example: tab at x 100, width 80, y 0, current, gives (161, 4, 14, 14).
    return QRect(right - 19, top, 14, 14);
}

void TQVXTabCloseButtons::SetShown(bool value) {
    // Rectangles already painted stay: a tab switch on the press must not lose
    // the button that the release is about to hit.
    if (!value || !FShown)
        FRects.clear();
    FShown = value;
    // Slots exist for each tab but stay empty until the next paint fills them, so a freshly shown
    // bar hit-tests nothing.
    FRects.resize(std::size_t(value ? FBar->count() : 0));
    FHotIndex = -1;
    FOverlay->setVisible(value);
    FOverlay->raise();
    FBar->update();
    FOverlay->update();
}

int TQVXTabCloseButtons::IndexAt(const QPoint& point) const {
    // FRects can outlast tabs that were removed, so only entries for existing tabs are tested; the
    // first containing rect wins.
    const std::size_t count = std::min(FRects.size(), std::size_t(FBar->count()));
    for (std::size_t i = 0; i < count; ++i)
        if (FRects[i].contains(point))
            return int(i);
    return -1;
}

void TQVXTabCloseButtons::PaintButtons(QPainter& painter) {
    if (!FShown)
        return;
    // Rectangles are recomputed on each paint, so hit tests always use the positions last drawn.
    FRects.resize(std::size_t(FBar->count()));
    for (int i = 0; i < FBar->count(); ++i) {
        const QRect r = ButtonRect(FBar->tabRect(i), i == FBar->currentIndex());
        FRects[std::size_t(i)] = r;
        PaintCloseGlyph(painter, r, FBar->palette(), i == FHotIndex, FBar->isTabEnabled(i));
    }
}

void TQVXTabCloseButtons::SetHot(int index) {
    if (index == FHotIndex)
        return;
    FHotIndex = index;
    FOverlay->update();
}

bool TQVXTabCloseButtons::eventFilter(QObject* watched, QEvent* event) {
    // The release that is resent below passes straight through here because FForwarding is set.
    if (watched != FBar || FForwarding)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Resize:
        // The overlay must keep covering the whole bar, or crosses on newly exposed tabs would be
        // clipped.
        FOverlay->setGeometry(FBar->rect());
        break;
    case QEvent::ChildAdded:
        FOverlay->raise(); // above the bar's scroll buttons
        break;
    case QEvent::MouseMove:
        if (FShown)
            SetHot(IndexAt(static_cast<QMouseEvent*>(event)->position().toPoint()));
        break;
    case QEvent::Enter:
    case QEvent::Leave:
        SetHot(-1);
        break;
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const int index =
            FShown && mouse->button() == Qt::LeftButton ? IndexAt(mouse->position().toPoint()) : -1;
        if (index < 0)
            break;
        // The bar ends its own press first; then the tab goes.
        {
            // TValueRestorer holds FForwarding at true only for the resend, so the bar finishes
            // its own press and release before the tab is removed.
            const TValueRestorer<bool> forwarding(FForwarding, true);
            QApplication::sendEvent(FBar, event);
        }
        FOnClose(index);
        // Returning true keeps the original release from being delivered a second time.
        return true;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------

TQVXPageControl::TQVXPageControl(QWidget* parent)
    : TPageControl(parent), FCloseButtons(std::make_unique<TQVXTabCloseButtons>(
                                tabBar(), [this](int index) { CloseTab(index); })) {
    // Changing tabs moves the current tab's button down by a pixel, so the captions and overlay
    // are refreshed.
    connect(this, &QTabWidget::currentChanged, this, [this] { UpdateCloseButtons(); });
}

TQVXPageControl::~TQVXPageControl() = default;

void TQVXPageControl::SetShowCloseButton(bool value) {
    FCloseButtons->SetShown(value);
    UpdateCloseButtons();
}

void TQVXPageControl::UpdateCloseButtons() {
    const bool shown = FCloseButtons->Shown();
    for (int i = 0; i < PageCount(); ++i) {
        TTabSheet* page = Pages(i);
        const QString caption = WithRoom(page->Caption(), shown);
        // A caption is only set when its text actually changes, which avoids needless relayout of
        // the tab bar.
        if (page->Caption() != caption)
            page->SetCaption(caption);
    }
    // Calling SetShown with the unchanged state keeps the painted rectangles and schedules a
    // repaint.
    FCloseButtons->SetShown(shown);
}

void TQVXPageControl::tabInserted(int index) {
    TPageControl::tabInserted(index);
    // The null check keeps tab insertions from reaching an unset FCloseButtons.
    if (FCloseButtons && FCloseButtons->Shown())
        UpdateCloseButtons();
}

void TQVXPageControl::CloseTab(int index) {
    if (index < 0 || index >= count())
        return;
    // The page goes with its tab; the sheet takes itself out of the control.
    std::unique_ptr<QWidget> page(widget(index));
    page.reset();
    // The callback gets the index the removed page had.
    if (OnCloseButtonClick)
        OnCloseButtonClick(this, index);
}

// ---------------------------------------------------------------------------

TQVXTabControl::TQVXTabControl(QWidget* parent)
    : TTabControl(parent), FCloseButtons(std::make_unique<TQVXTabCloseButtons>(
                               TabBar(), [this](int index) { CloseTab(index); })) {}

TQVXTabControl::~TQVXTabControl() = default;

void TQVXTabControl::SetShowCloseButton(bool value) {
    FCloseButtons->SetShown(value);
    UpdateTexts();
}

void TQVXTabControl::UpdateTexts() {
    QTabBar* bar = TabBar();
    for (int i = 0; i < bar->count(); ++i)
        bar->setTabText(i, WithRoom(bar->tabText(i), FCloseButtons->Shown()));
    // Texts change width, so the overlay is repainted to move the crosses.
    FCloseButtons->SetShown(FCloseButtons->Shown());
}

void TQVXTabControl::SetTabs(const QStringList& value) {
    TTabControl::SetTabs(value);
    UpdateTexts();
}

void TQVXTabControl::AddTab(const QString& text) {
    TTabControl::AddTab(text);
    UpdateTexts();
}

void TQVXTabControl::CloseTab(int index) {
    if (index < 0 || index >= TabBar()->count())
        return;
    // The callback gets the index of the tab already deleted.
    DeleteTab(index);
    if (OnCloseButtonClick)
        OnCloseButtonClick(this, index);
}

// ---------------------------------------------------------------------------
// TQVXSplitView and TQVExProgressBar

TQVXSplitView::TQVXSplitView(QWidget* parent) : TSplitView(parent) {}

TQVExProgressBar::TQVExProgressBar(QWidget* parent) : TProgressBar(parent) {}

void TQVExProgressBar::SetMarqueeDelay(int value) {
    // Zero, negative and unchanged delays are ignored.
    if (value <= 0 || value == FMarqueeDelay)
        return;
    FMarqueeDelay = value;
}

void TQVExProgressBar::SetCanMarquee(bool value) {
    if (value == FCanMarquee)
        return;
    FCanMarquee = value;
    // Turning off marquee permission also ends a running marquee; turning on marquee below grants
    // permission first, so both flags always agree.
    if (!value)
        FMarquee = false;
    ApplyRange();
}

void TQVExProgressBar::SetMarquee(bool value) {
    if (value == FMarquee)
        return;
    if (value)
        FCanMarquee = true;
    FMarquee = value;
    ApplyRange();
}

void TQVExProgressBar::ApplyRange() {
    if (FMarquee) {
        // A QProgressBar with minimum and maximum both 0 shows a busy indicator instead of a
        // value.
        setRange(0, 0);
        return;
    }
    TProgressBar::ApplyRange();
}

void TQVExProgressBar::SetColor(TColor value) {
    QPalette p = palette();
    p.setColor(QPalette::Highlight, TColorToQColor(value));
    setPalette(p);
}

void TQVExProgressBar::SetBackgroundColor(TColor value) {
    QPalette p = palette();
    p.setColor(QPalette::Base, TColorToQColor(value));
    // Both Base and Window are set, so the background takes the colour whichever of the two the
    // style paints it from.
    p.setColor(QPalette::Window, TColorToQColor(value));
    setPalette(p);
}
