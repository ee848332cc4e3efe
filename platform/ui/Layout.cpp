#include "platform/ui/Layout.h"
#include "platform/rtl/Guards.h"

#include "platform/rtl/SysUtils.h"

#include <QFont>
#include <QSet>
#include <QWidget>

#include <algorithm>
#include <numeric>

QList<QRect> AlignRects(const QRect& client, const QList<TAlignItem>& items) {
    QList<QRect> result;
    result.reserve(items.size());
    for (const TAlignItem& item : items)
        result << item.Bounds;

    // Indexes of the visible children of one alignment, in placing order.
    auto ordered = [&](TAlign align, auto key) {
        QList<int> indexes;
        for (int i = 0; i < items.size(); ++i)
            if (items[i].Visible && items[i].Align == align)
                indexes << i;
        std::stable_sort(indexes.begin(), indexes.end(),
                         [&](int a, int b) { return key(items[a].Bounds) < key(items[b].Bounds); });
        return indexes;
    };

    QRect rest = client;
    for (int i : ordered(alTop, [](const QRect& r) { return r.top(); })) {
        const int h = items[i].Bounds.height();
        result[i] = QRect(rest.left(), rest.top(), rest.width(), h);
        rest.setTop(rest.top() + h);
    }
    for (int i : ordered(alBottom, [](const QRect& r) { return -(r.top() + r.height()); })) {
        const int h = items[i].Bounds.height();
        result[i] = QRect(rest.left(), rest.top() + rest.height() - h, rest.width(), h);
        rest.setHeight(std::max(0, rest.height() - h));
    }
    for (int i : ordered(alLeft, [](const QRect& r) { return r.left(); })) {
        const int w = items[i].Bounds.width();
        result[i] = QRect(rest.left(), rest.top(), w, rest.height());
        rest.setLeft(rest.left() + w);
    }
    for (int i : ordered(alRight, [](const QRect& r) { return -(r.left() + r.width()); })) {
        const int w = items[i].Bounds.width();
        result[i] = QRect(rest.left() + rest.width() - w, rest.top(), w, rest.height());
        rest.setWidth(std::max(0, rest.width() - w));
    }
    for (int i : ordered(alClient, [](const QRect&) { return 0; }))
        result[i] =
            QRect(rest.left(), rest.top(), std::max(0, rest.width()), std::max(0, rest.height()));
    return result;
}

namespace {

// Parents being aligned now: a child's bounds set by the alignment must not
// start another pass over the same parent.
QSet<const QWidget*>& AligningParents() {
    static QSet<const QWidget*> parents;
    return parents;
}

} // namespace

bool IsAligning(const QWidget* parent) {
    return AligningParents().contains(parent);
}

void AlignControls(QWidget* parent) {
    if (!parent || IsAligning(parent))
        return;
    QList<TControl*> controls;
    QList<TAlignItem> items;
    bool anyAligned = false;
    for (QObject* child : parent->children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        TControl* control = widget && !widget->isWindow() ? AsControl(widget) : nullptr;
        if (!control)
            continue;
        const bool visible =
            !(widget->isHidden() && widget->testAttribute(Qt::WA_WState_ExplicitShowHide));
        controls << control;
        items << TAlignItem{control->Align(), control->AlignedBounds(), visible};
        anyAligned = anyAligned || (visible && control->Align() != alNone);
    }
    if (!anyAligned)
        return;

    const TControl* parentControl = AsControl(parent);
    const QRect client = parentControl ? parentControl->AlignClientRect() : parent->contentsRect();
    const QList<QRect> rects = AlignRects(client, items);

    AligningParents().insert(parent);
    const TScopeExit done([parent] { AligningParents().remove(parent); });
    for (int i = 0; i < controls.size(); ++i)
        if (items[i].Visible && items[i].Align != alNone && rects[i] != items[i].Bounds)
            controls[i]->SetBounds(rects[i].x(), rects[i].y(), rects[i].width(), rects[i].height());
}

// ---------------------------------------------------------------------------
// Scaling

int ScaleValue(int value, int M, int D) {
    return int(Round(double(value) * double(M) / double(D)));
}

namespace {

void ScaleFont(QWidget* widget, int M, int D) {
    QFont font = widget->font();
    if (font.pixelSize() > 0)
        font.setPixelSize(std::max(1, ScaleValue(font.pixelSize(), M, D)));
    else
        font.setPointSizeF(std::max(1.0, double(Round(font.pointSizeF() * double(M) / double(D)))));
    widget->setFont(font);
}

void ScaleChildren(QWidget* parent, int M, int D) {
    QList<QWidget*> children;
    for (QObject* child : parent->children())
        if (auto* widget = qobject_cast<QWidget*>(child); widget && !widget->isWindow())
            children << widget;
    // Captions first, their font only: their control places them (scaled
    // again after that, they drifted a scale away from it) and they size
    // themselves to their text.
    for (QWidget* widget : std::as_const(children))
        if (IsPlacedByOwner(widget) && widget->testAttribute(Qt::WA_SetFont))
            ScaleFont(widget, M, D);
    for (QWidget* widget : std::as_const(children)) {
        if (IsPlacedByOwner(widget))
            continue;
        const QRect r = widget->geometry();
        const QRect scaled(ScaleValue(r.x(), M, D), ScaleValue(r.y(), M, D),
                           ScaleValue(r.width(), M, D), ScaleValue(r.height(), M, D));
        if (TControl* control = AsControl(widget))
            control->SetBounds(scaled.x(), scaled.y(), scaled.width(), scaled.height());
        else
            widget->setGeometry(scaled);
        // A font the child only inherits follows the parent's scaled one.
        if (widget->testAttribute(Qt::WA_SetFont))
            ScaleFont(widget, M, D);
        ScaleChildren(widget, M, D);
        if (TControl* control = AsControl(widget))
            control->ChangeScale(M, D, true);
    }
}

constexpr const char* PlacedByOwnerProperty = "cnPlacedByOwner";

} // namespace

void SetPlacedByOwner(QWidget* widget) {
    widget->setProperty(PlacedByOwnerProperty, true);
}

bool IsPlacedByOwner(const QWidget* widget) {
    return widget->property(PlacedByOwnerProperty).toBool();
}

void ScaleBy(QWidget* root, int M, int D) {
    if (!root || M == D)
        return;
    if (D == 0)
        throw EInvalidOperation("ScaleBy: the divisor is 0");
    ScaleFont(root, M, D);
    ScaleChildren(root, M, D);
    const int w = ScaleValue(root->width(), M, D);
    const int h = ScaleValue(root->height(), M, D);
    if (TControl* control = AsControl(root)) {
        control->SetBounds(root->x(), root->y(), w, h);
        control->ChangeScale(M, D, true);
    } else {
        root->resize(w, h);
    }
}
