#include "controls/QVXComCtrls.h"

#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionTab>

#include <memory>

TQVXSpinEdit::TQVXSpinEdit(QWidget* parent) : TQVXBoundControl(parent) {
    SetOriginalColor(Color());
    InitBoundControl();
}

// ---------------------------------------------------------------------------

namespace {

TBevelCut ToBevel(int value) {
    return value >= bvNone && value <= bvSpace ? TBevelCut(value) : bvNone;
}

// A left click where no item is.
bool IsLeftClickOnEmptySpace(const QTreeWidget* view, QMouseEvent* event) {
    return event->button() == Qt::LeftButton && !view->itemAt(event->position().toPoint());
}

} // namespace

TQVXTreeView::TQVXTreeView(QWidget* parent) : QTreeWidget(parent) {
    FBevelOuter = GetFlatBevels() ? bvNone : bvRaised;
    ApplyBevels(this, FBevelInner, FBevelOuter, FBorderStyle);
}

void TQVXTreeView::SetBevelInner(int value) {
    FBevelInner = FollowFlatBevels(ToBevel(value));
    ApplyBevels(this, FBevelInner, FBevelOuter, FBorderStyle);
}

void TQVXTreeView::SetBevelOuter(int value) {
    FBevelOuter = FollowFlatBevels(ToBevel(value));
    ApplyBevels(this, FBevelInner, FBevelOuter, FBorderStyle);
}

void TQVXTreeView::SetBorderStyle(int value) {
    FBorderStyle = value == bsSingle ? bsSingle : bsNone;
    ApplyBevels(this, FBevelInner, FBevelOuter, FBorderStyle);
}

TQVXListView::TQVXListView(QWidget* parent) : QTreeWidget(parent) {
    setRootIsDecorated(false);
    FBevelOuter = GetFlatBevels() ? bvNone : bvRaised;
    ApplyBevels(this, FBevelInner, FBevelOuter, FBorderStyle);
}

void TQVXListView::SetBevelInner(int value) {
    FBevelInner = FollowFlatBevels(ToBevel(value));
    ApplyBevels(this, FBevelInner, FBevelOuter, FBorderStyle);
}

void TQVXListView::SetBevelOuter(int value) {
    FBevelOuter = FollowFlatBevels(ToBevel(value));
    ApplyBevels(this, FBevelInner, FBevelOuter, FBorderStyle);
}

void TQVXListView::SetBorderStyle(int value) {
    FBorderStyle = value == bsSingle ? bsSingle : bsNone;
    ApplyBevels(this, FBevelInner, FBevelOuter, FBorderStyle);
}

void TQVXListView::mousePressEvent(QMouseEvent* event) {
    if (IsLeftClickOnEmptySpace(this, event)) {
        event->accept();
        return;
    }
    QTreeWidget::mousePressEvent(event);
}

void TQVXListView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (IsLeftClickOnEmptySpace(this, event)) {
        event->accept();
        return;
    }
    QTreeWidget::mouseDoubleClickEvent(event);
}

// ---------------------------------------------------------------------------

namespace {

// Room for the close button at the end of a tab's text.
const QString CloseButtonRoom = QStringLiteral("        ");

void PaintCloseGlyph(QPainter& p, const QRect& r, const QPalette& palette, bool hot, bool enabled) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    if (hot) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xE8, 0x11, 0x23));
        p.drawRoundedRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), 2, 2);
    }
    QColor pen =
        hot ? QColor(Qt::white)
            : palette.color(enabled ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText);
    p.setPen(QPen(pen, 1.6, Qt::SolidLine, Qt::RoundCap));
    const QRectF x = QRectF(r).adjusted(4, 4, -4, -4);
    p.drawLine(x.topLeft(), x.bottomRight());
    p.drawLine(x.topRight(), x.bottomLeft());
    p.restore();
}

} // namespace

TQVXCloseTabBar::TQVXCloseTabBar(QWidget* parent) : QTabBar(parent) {
    setMouseTracking(true);
    setElideMode(Qt::ElideNone);
    // Tabs as wide as their texts, as the page control draws them.
    setExpanding(false);
}

QRect TQVXCloseTabBar::CloseButtonRect(const QRect& tabRect, bool active) {
    const int right = tabRect.x() + tabRect.width();
    const int top = tabRect.y() + (active ? 4 : 3);
    return QRect(right - 19, top, 14, 14);
}

void TQVXCloseTabBar::SetShowCloseButton(bool value) {
    // Rectangles already painted stay: a tab switch on the press must not lose
    // the button that the release is about to hit.
    if (!value || !FShowCloseButton)
        FCloseRects.clear();
    FShowCloseButton = value;
    FCloseRects.resize(std::size_t(value ? count() : 0));
    FHotIndex = -1;
    UpdateTexts();
    update();
}

void TQVXCloseTabBar::UpdateTexts() {
    for (int i = 0; i < count(); ++i) {
        const QString text = tabText(i).trimmed();
        const QString wanted = FShowCloseButton ? text + CloseButtonRoom : text;
        if (tabText(i) != wanted)
            setTabText(i, wanted);
    }
}

int TQVXCloseTabBar::CloseButtonAt(const QPoint& point) const {
    for (std::size_t i = 0; i < FCloseRects.size(); ++i)
        if (FCloseRects[i].contains(point))
            return int(i);
    return -1;
}

void TQVXCloseTabBar::CloseTab(int index) {
    if (OnCloseRequest)
        OnCloseRequest(index);
}

void TQVXCloseTabBar::paintEvent(QPaintEvent* event) {
    QTabBar::paintEvent(event);
    if (!FShowCloseButton)
        return;
    FCloseRects.resize(std::size_t(count()));
    QPainter p(this);
    for (int i = 0; i < count(); ++i) {
        const QRect r = CloseButtonRect(tabRect(i), i == currentIndex());
        FCloseRects[std::size_t(i)] = r;
        PaintCloseGlyph(p, r, palette(), i == FHotIndex, isTabEnabled(i));
    }
}

void TQVXCloseTabBar::mouseReleaseEvent(QMouseEvent* event) {
    QTabBar::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton || !FShowCloseButton)
        return;
    const int index = CloseButtonAt(event->position().toPoint());
    if (index >= 0)
        CloseTab(index);
}

void TQVXCloseTabBar::mouseMoveEvent(QMouseEvent* event) {
    QTabBar::mouseMoveEvent(event);
    const int hot = FShowCloseButton ? CloseButtonAt(event->position().toPoint()) : -1;
    if (hot != FHotIndex) {
        FHotIndex = hot;
        update();
    }
}

void TQVXCloseTabBar::leaveEvent(QEvent* event) {
    QTabBar::leaveEvent(event);
    if (FHotIndex >= 0) {
        FHotIndex = -1;
        update();
    }
}

void TQVXCloseTabBar::enterEvent(QEnterEvent* event) {
    QTabBar::enterEvent(event);
    FHotIndex = -1;
}

void TQVXCloseTabBar::tabInserted(int index) {
    QTabBar::tabInserted(index);
    if (!FShowCloseButton)
        return;
    FCloseRects.insert(FCloseRects.begin() +
                           std::min<std::size_t>(std::size_t(index), FCloseRects.size()),
                       QRect());
    UpdateTexts();
}

void TQVXCloseTabBar::tabRemoved(int index) {
    QTabBar::tabRemoved(index);
    if (index >= 0 && std::size_t(index) < FCloseRects.size())
        FCloseRects.erase(FCloseRects.begin() + index);
    FHotIndex = -1;
}

// ---------------------------------------------------------------------------

TQVXTabControl::TQVXTabControl(QWidget* parent) : TQVXCloseTabBar(parent) {}

QStringList TQVXTabControl::Tabs() const {
    QStringList tabs;
    for (int i = 0; i < count(); ++i)
        tabs << tabText(i).trimmed();
    return tabs;
}

void TQVXTabControl::SetTabs(const QStringList& value) {
    while (count() > 0)
        removeTab(count() - 1);
    for (const QString& tab : value)
        addTab(tab);
}

void TQVXTabControl::CloseTab(int index) {
    if (index < 0 || index >= count())
        return;
    removeTab(index);
    if (OnCloseButtonClick)
        OnCloseButtonClick(this, index);
}

// ---------------------------------------------------------------------------

TQVXPageControl::TQVXPageControl(QWidget* parent)
    : QTabWidget(parent), FTabBar(new TQVXCloseTabBar(this)) {
    setTabBar(FTabBar);
    FTabBar->OnCloseRequest = [this](int index) { CloseTab(index); };
    connect(this, &QTabWidget::currentChanged, this, [this] { UpdateCloseButtons(); });
}

void TQVXPageControl::SetShowCloseButton(bool value) {
    FTabBar->SetShowCloseButton(value);
}

void TQVXPageControl::UpdateCloseButtons() {
    FTabBar->SetShowCloseButton(FTabBar->ShowCloseButton());
}

void TQVXPageControl::CloseTab(int index) {
    if (index < 0 || index >= count())
        return;
    // The page goes with its tab.
    std::unique_ptr<QWidget> page(widget(index));
    removeTab(index);
    page.reset();
    if (OnCloseButtonClick)
        OnCloseButtonClick(this, index);
}
