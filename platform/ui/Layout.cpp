#include "platform/ui/Layout.h"
#include "platform/rtl/Guards.h"

#include "platform/rtl/SysUtils.h"

#include <QFont>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <numeric>
#include <utility>
#include <vector>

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

QFont ScaledFont(QFont font, int M, int D) {
    if (font.pixelSize() > 0)
        font.setPixelSize(std::max(1, ScaleValue(font.pixelSize(), M, D)));
    else
        font.setPointSizeF(std::max(1.0, double(Round(font.pointSizeF() * double(M) / double(D)))));
    return font;
}

namespace {

// Every font set in the subtree, read before any is changed: a font set on a
// widget reaches the widgets that inherit it at once, and a control hands its
// font to its caption, so a font read after its parent's was scaled would be
// scaled twice. Captions last, so that each keeps its own (a bold caption).
std::vector<std::pair<QPointer<QWidget>, QFont>> ScaledSetFonts(QWidget* root, int M, int D) {
    std::vector<std::pair<QPointer<QWidget>, QFont>> fonts, captions;
    fonts.emplace_back(root, ScaledFont(root->font(), M, D)); // the root's always
    const std::function<void(QWidget*)> walk = [&](QWidget* parent) {
        for (QObject* child : parent->children()) {
            auto* widget = qobject_cast<QWidget*>(child);
            if (!widget || widget->isWindow())
                continue;
            if (widget->testAttribute(Qt::WA_SetFont))
                (IsPlacedByOwner(widget) ? captions : fonts)
                    .emplace_back(widget, ScaledFont(widget->font(), M, D));
            walk(widget);
        }
    };
    walk(root);
    fonts.insert(fonts.end(), captions.begin(), captions.end());
    return fonts;
}

// A size limit set on a widget (a fixed size among them) scales with it, or it
// would keep the widget at its designed size; Qt's own parts keep theirs.
void ScaleConstraints(QWidget* widget, int M, int D) {
    if (widget->objectName().startsWith(QLatin1String("qt_")))
        return;
    const auto scaled = [M, D](int value, int unset) {
        return value == unset ? unset : ScaleValue(value, M, D);
    };
    const QSize min = widget->minimumSize(), max = widget->maximumSize();
    widget->setMinimumSize(scaled(min.width(), 0), scaled(min.height(), 0));
    widget->setMaximumSize(scaled(max.width(), QWIDGETSIZE_MAX),
                           scaled(max.height(), QWIDGETSIZE_MAX));
}

void ScaleChildren(QWidget* parent, int M, int D) {
    for (QObject* child : parent->children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        // Captions are placed by their control (scaled again after that, they
        // drifted a scale away from it) and size themselves to their text.
        if (!widget || widget->isWindow() || IsPlacedByOwner(widget))
            continue;
        const QRect r = widget->geometry();
        const QRect scaled(ScaleValue(r.x(), M, D), ScaleValue(r.y(), M, D),
                           ScaleValue(r.width(), M, D), ScaleValue(r.height(), M, D));
        ScaleConstraints(widget, M, D);
        if (TControl* control = AsControl(widget))
            control->SetBounds(scaled.x(), scaled.y(), scaled.width(), scaled.height());
        else
            widget->setGeometry(scaled);
        if (!ArrangesItsChildren(widget))
            ScaleChildren(widget, M, D);
    }
}

constexpr const char* PlacedByOwnerProperty = "cnPlacedByOwner";
constexpr const char* ArrangesItsChildrenProperty = "cnArrangesItsChildren";

} // namespace

void SetPlacedByOwner(QWidget* widget) {
    widget->setProperty(PlacedByOwnerProperty, true);
}

bool IsPlacedByOwner(const QWidget* widget) {
    return widget->property(PlacedByOwnerProperty).toBool();
}

void SetArrangesItsChildren(QWidget* widget) {
    widget->setProperty(ArrangesItsChildrenProperty, true);
}

bool ArrangesItsChildren(const QWidget* widget) {
    return widget->property(ArrangesItsChildrenProperty).toBool();
}

void ScaleBy(QWidget* root, int M, int D) {
    if (!root || M == D)
        return;
    if (D == 0)
        throw EInvalidOperation("ScaleBy: the divisor is 0");
    // Fonts first, parents before children: a font only inherited follows its
    // parent's scaled one; captions then measure themselves in their new font.
    for (const auto& [widget, font] : ScaledSetFonts(root, M, D))
        if (widget)
            widget->setFont(font);
    if (!ArrangesItsChildren(root))
        ScaleChildren(root, M, D);
    ScaleConstraints(root, M, D);
    const int w = ScaleValue(root->width(), M, D);
    const int h = ScaleValue(root->height(), M, D);
    if (TControl* control = AsControl(root))
        control->SetBounds(root->x(), root->y(), w, h);
    else
        root->resize(w, h);
    // Collected first: a control's own scaling may make or drop widgets.
    std::vector<QPointer<QWidget>> scalables{root};
    const std::function<void(QWidget*)> collect = [&](QWidget* parent) {
        for (QObject* child : parent->children())
            if (auto* widget = qobject_cast<QWidget*>(child); widget && !widget->isWindow()) {
                scalables.emplace_back(widget);
                collect(widget);
            }
    };
    collect(root);
    for (const QPointer<QWidget>& widget : scalables)
        if (auto* scalable = dynamic_cast<TScalable*>(widget.data()))
            scalable->ChangeScale(M, D);
}
