/*
 * Adds a read-only mode to the bound check list box. When read-only, it swallows every keyboard
 * and mouse event that would toggle a mark (space or select keys, presses, releases and
 * double-clicks on an enabled item's check box), while the item body still receives them and can
 * be selected. The press handler records in FPressIgnored that it swallowed a press, so the
 * matching release is swallowed too.
 */
#include "controls/QVXCheckLst.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionViewItem>

TQVXCheckListBox::TQVXCheckListBox(QWidget* parent)
    : TQVXBoundControl<TCheckListBox, bcRoom | bcFont>(parent) {
    InitBoundControl();
}

void TQVXCheckListBox::SetAllChecked(bool value) {
    // Marks are set one by one in item order, so each per-item change follows from SetChecked.
    for (int i = 0; i < count(); ++i)
        SetChecked(i, value);
}

void TQVXCheckListBox::CheckAll() {
    SetAllChecked(true);
}

void TQVXCheckListBox::UncheckAll() {
    SetAllChecked(false);
}

bool TQVXCheckListBox::IsOnCheckBox(const QPoint& point) const {
    const QListWidgetItem* hit = itemAt(point);
    // Disabled items and empty space never count as a check box.
    if (!hit || !(hit->flags() & Qt::ItemIsEnabled))
        return false;
    // The check box's area as the style draws it.
    QStyleOptionViewItem option;
    // The option is filled as the view itself would fill it, with the check indicator forced on,
    // so the style returns the same box it paints.
    const_cast<TQVXCheckListBox*>(this)->initViewItemOption(&option);
    option.rect = visualItemRect(hit);
    option.features |= QStyleOptionViewItem::HasCheckIndicator;
    const QRect box = style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, this);
    // Right to left, the box sits at the item's right end, so the hit area runs from just inside
    // the box's left edge to the item's right edge.
    if (isRightToLeft())
        return point.x() > box.left() && point.x() < option.rect.right();
    // Left to right this reduces to point.x() <= box.right(): with the item at x 0 and the box's
    // right edge at 15, any x from 0 to 15 counts as the box.
    return point.x() - option.rect.left() < box.right() - option.rect.left() + 1;
}

void TQVXCheckListBox::keyPressEvent(QKeyEvent* event) {
    if (FReadOnly && (event->key() == Qt::Key_Space || event->key() == Qt::Key_Select)) {
        event->accept();
        return;
    }
    TQVXBoundControl<TCheckListBox, bcRoom | bcFont>::keyPressEvent(event);
}

void TQVXCheckListBox::mousePressEvent(QMouseEvent* event) {
    // The flag is reset on every press, so a stale value from an earlier press never swallows a
    // later release.
    FPressIgnored =
        FReadOnly && event->button() == Qt::LeftButton && IsOnCheckBox(event->position().toPoint());
    if (FPressIgnored) {
        event->accept();
        return;
    }
    TQVXBoundControl<TCheckListBox, bcRoom | bcFont>::mousePressEvent(event);
}

// The mark changes on release (and on a double-click): both follow the press.
void TQVXCheckListBox::mouseReleaseEvent(QMouseEvent* event) {
    // A release is swallowed if its press was swallowed, even when the mouse has left the box, or
    // if it lands on a box itself.
    if (FPressIgnored || (FReadOnly && IsOnCheckBox(event->position().toPoint()))) {
        FPressIgnored = false;
        event->accept();
        return;
    }
    TQVXBoundControl<TCheckListBox, bcRoom | bcFont>::mouseReleaseEvent(event);
}

void TQVXCheckListBox::mouseDoubleClickEvent(QMouseEvent* event) {
    if (FReadOnly && IsOnCheckBox(event->position().toPoint())) {
        event->accept();
        return;
    }
    TQVXBoundControl<TCheckListBox, bcRoom | bcFont>::mouseDoubleClickEvent(event);
}
