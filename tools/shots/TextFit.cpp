#include "TextFit.h"

#include "controls/QVXButtons.h"
#include "controls/QVXTypes.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"

#include <QAbstractItemModel>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTextDocument>
#include <QToolButton>

#include <algorithm>

// The text as shown: "&&" is one "&", a single "&" marks the mnemonic.
QString ShownText(const QString& text) {
    QString shown;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&') && i + 1 < text.size())
            ++i;
        shown += text[i];
    }
    return shown;
}

namespace {

// How far a caption may sit from the control it names: beside it, the designed
// spacing; above or below it, a few pixels (a row away it names the next one).
constexpr int CaptionReachAcross = 16;
constexpr int CaptionReachDown = 8;

QString NameOf(const QWidget* w) {
    const QString name = w->objectName();
    return QString::fromLatin1(w->metaObject()->className()) +
           (name.isEmpty() ? QString() : QStringLiteral(" ") + name);
}

// A rectangle of w in top's coordinates, cut by every parent on the way.
QRect InTop(const QWidget* w, QRect r, const QWidget* top) {
    for (const QWidget* p = w; p && p != top; p = p->parentWidget()) {
        r = r.translated(p->pos()).intersected(p->parentWidget() ? p->parentWidget()->rect()
                                                                 : QRect(p->pos(), p->size()));
        if (r.isEmpty())
            return {};
    }
    return r;
}

// Where a single line of text puts ink inside box under the alignment, as the
// widgets draw it (the advance aligned, the ink from the glyphs).
QRect InkRect(const QFontMetrics& fm, const QString& text, const QRect& box, Qt::Alignment align) {
    // the width the painter aligns: the advance, with a last glyph's overhang
    const int advance =
        fm.boundingRect(QRect(0, 0, 0x7fff, 0x7fff), Qt::AlignLeft | Qt::AlignTop, text).width();
    int x = box.left();
    if (align & Qt::AlignRight)
        x = box.right() + 1 - advance;
    else if (align & Qt::AlignHCenter)
        x = box.left() + (box.width() - advance) / 2;
    int y = box.top();
    if (align & Qt::AlignBottom)
        y = box.bottom() + 1 - fm.height();
    else if (align & Qt::AlignVCenter)
        y = box.top() + (box.height() - fm.height()) / 2;
    const QRect ink = fm.tightBoundingRect(text);
    return ink.translated(x, y + fm.ascent());
}

struct TCaption {
    QWidget* Widget;
    QString Text;
    QRect Ink;   // in the widget
    QRect Box;   // where the text may go without being cut, in the widget
    QRect Extra; // what else it draws beside the text (a check box's box)
};

void CheckInk(const TCaption& c, std::vector<TTextFault>& faults) {
    if (c.Text.trimmed().isEmpty() || c.Box.isEmpty())
        return;
    const QRect ink = c.Ink;
    // Antialiased ink a pixel past the edge reads the same: a pixel of grace.
    const QRect box = c.Box.adjusted(-1, -1, 1, 1);
    if (ink.left() < box.left() || ink.right() > box.right())
        faults.push_back({NameOf(c.Widget), c.Text,
                          QStringLiteral("text %1 px wide in a box of %2 px")
                              .arg(ink.width())
                              .arg(c.Box.width())});
    else if (ink.top() < box.top() || ink.bottom() > box.bottom())
        faults.push_back({NameOf(c.Widget), c.Text,
                          QStringLiteral("text %1 px high at %2 in a box of %3 px")
                              .arg(ink.height())
                              .arg(ink.top() - c.Box.top())
                              .arg(c.Box.height())});
}

// The caption of a label: plain single- or multi-line text in its contents.
bool LabelCaption(QLabel* label, TCaption& c) {
    if (label->text().isEmpty() || label->textFormat() == Qt::RichText ||
        (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text())))
        return false;
    const int m = label->margin();
    c.Widget = label;
    c.Text = label->buddy() ? ShownText(label->text()) : label->text();
    const QRect contents = label->contentsRect().adjusted(m, m, -m, -m);
    c.Box = label->rect(); // the ink is cut at the widget's edges
    const QFontMetrics fm = label->fontMetrics();
    if (label->wordWrap()) {
        c.Ink = fm.boundingRect(contents, int(label->alignment()) | Qt::TextWordWrap, c.Text);
        return true;
    }
    if (!c.Text.contains(QLatin1Char('\n'))) {
        c.Ink = InkRect(fm, c.Text, contents, label->alignment());
        return true;
    }
    c.Ink = fm.boundingRect(contents, int(label->alignment()), c.Text);
    return true;
}

// The caption of a check box or radio button: the text beside the indicator.
bool CheckCaption(QAbstractButton* button, bool radio, TCaption& c) {
    if (button->text().isEmpty() || button->inherits("TToggleSwitch"))
        return false;
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    option.icon = button->icon();
    option.iconSize = button->iconSize();
    const QRect contents = button->style()->subElementRect(
        radio ? QStyle::SE_RadioButtonContents : QStyle::SE_CheckBoxContents, &option, button);
    QRect box = contents;
    if (!button->icon().isNull())
        box.setLeft(box.left() + button->iconSize().width() + 4);
    c.Widget = button;
    c.Text = ShownText(button->text());
    c.Box = button->rect();
    c.Ink = InkRect(button->fontMetrics(), c.Text, box, Qt::AlignLeft | Qt::AlignVCenter);
    c.Extra = button->style()->subElementRect(
        radio ? QStyle::SE_RadioButtonIndicator : QStyle::SE_CheckBoxIndicator, &option, button);
    return true;
}

// The caption of a push button: glyph and text centred together in the contents.
bool PushCaption(QPushButton* button, TCaption& c) {
    if (button->text().isEmpty())
        return false;
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    const QRect area =
        button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
    const QString text = ShownText(button->text());
    const QFontMetrics fm = button->fontMetrics();
    const int alignment = button->property("ImageAlignment").isValid()
                              ? button->property("ImageAlignment").toInt()
                              : iaLeft;
    const bool glyph = !button->icon().isNull();
    const bool beside = glyph && (alignment == iaLeft || alignment == iaRight);
    const int glyphWidth = beside ? button->iconSize().width() + 4 : 0;
    // the text's own share of the contents: what the glyph leaves
    const int advance = fm.horizontalAdvance(text);
    const int total = glyphWidth + advance;
    QRect box = area;
    const int left = area.left() + (area.width() - total) / 2 + glyphWidth;
    c.Widget = button;
    c.Text = text;
    c.Box = box.adjusted(glyphWidth, 0, 0, 0).intersected(button->rect());
    QRect ink = fm.tightBoundingRect(text);
    const int y = area.top() + (area.height() - fm.height()) / 2 + fm.ascent();
    c.Ink = ink.translated(left, y);
    if (glyph && !beside) { // the text under or over the glyph: only its width counts
        c.Box = area;
        c.Ink.moveTop(area.top() + 1);
        c.Ink.setHeight(std::min(c.Ink.height(), area.height() - 2));
    }
    return true;
}

// The caption of a tool button with a text (beside, under or without the icon).
bool ToolCaption(QToolButton* button, TCaption& c) {
    if (button->text().isEmpty() || button->toolButtonStyle() == Qt::ToolButtonIconOnly)
        return false;
    const QString text = ShownText(button->text());
    const QFontMetrics fm = button->fontMetrics();
    const QRect area = button->rect().adjusted(2, 2, -2, -2);
    const bool glyph =
        !button->icon().isNull() && button->toolButtonStyle() != Qt::ToolButtonTextOnly;
    const bool beside = glyph && button->toolButtonStyle() == Qt::ToolButtonTextBesideIcon;
    const int glyphWidth = beside ? button->iconSize().width() + 4 : 0;
    const int advance = fm.horizontalAdvance(text);
    const int left = area.left() + (area.width() - glyphWidth - advance) / 2 + glyphWidth;
    c.Widget = button;
    c.Text = text;
    c.Box = area;
    QRect ink = fm.tightBoundingRect(text).translated(left, 0);
    ink.moveTop(area.top() + std::max(0, area.height() - ink.height()) / 2);
    if (glyph && !beside)
        ink.setHeight(std::min(ink.height(), area.height()));
    c.Ink = ink;
    return true;
}

bool PanelCaption(TPanel* panel, TCaption& c) {
    if (panel->Caption().isEmpty())
        return false;
    c.Widget = panel;
    c.Text = panel->Caption();
    c.Box = panel->AlignClientRect();
    c.Ink = InkRect(QFontMetrics(panel->font()), c.Text, c.Box, Qt::AlignCenter);
    return true;
}

bool CaptionOf(QWidget* w, TCaption& c) {
    if (auto* label = qobject_cast<QLabel*>(w))
        return !label->pixmap().isNull() ? false : LabelCaption(label, c);
    if (auto* box = qobject_cast<QCheckBox*>(w))
        return CheckCaption(box, false, c);
    if (auto* radio = qobject_cast<QRadioButton*>(w))
        return CheckCaption(radio, true, c);
    if (auto* push = qobject_cast<QPushButton*>(w))
        return PushCaption(push, c);
    if (auto* tool = qobject_cast<QToolButton*>(w))
        return ToolCaption(tool, c);
    if (auto* panel = qobject_cast<TPanel*>(w))
        return PanelCaption(panel, c);
    return false;
}

void CheckHeader(QHeaderView* header, std::vector<TTextFault>& faults) {
    const QAbstractItemModel* model = header->model();
    if (!model)
        return;
    const QFontMetrics fm(header->font());
    const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    const int mark = header->style()->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, header);
    const int count = header->count();
    for (int logical = 0; logical < count; ++logical) {
        if (header->isSectionHidden(logical) || header->sectionSize(logical) <= 0)
            continue;
        const QString text = model->headerData(logical, header->orientation()).toString();
        if (text.isEmpty() || header->orientation() != Qt::Horizontal)
            continue;
        const bool sorted =
            header->isSortIndicatorShown() && header->sortIndicatorSection() == logical;
        const int room = header->sectionSize(logical) - 2 * margin - (sorted ? mark + margin : 0);
        const int advance = fm.horizontalAdvance(text);
        if (advance > room)
            faults.push_back({NameOf(header) + QStringLiteral(" section %1").arg(logical), text,
                              QStringLiteral("title %1 px wide in a section with %2 px room")
                                  .arg(advance)
                                  .arg(room)});
    }
}

// The rows a list shows: a row lower than its font's line clips its text, and
// the last row shown must not be cut by the list's bottom edge. Rows past the
// bottom are scrolled to, not shown: the walk stops at the first of them.
void CheckListRows(QListView* list, std::vector<TTextFault>& faults) {
    const QAbstractItemModel* model = list->model();
    if (!model || list->viewMode() != QListView::ListMode || list->flow() != QListView::TopToBottom)
        return;
    const QRect viewport = list->viewport()->rect();
    for (int row = 0; row < model->rowCount(list->rootIndex()); ++row) {
        const QModelIndex index = model->index(row, list->modelColumn(), list->rootIndex());
        if (list->isRowHidden(row))
            continue;
        const QRect r = list->visualRect(index);
        if (r.top() >= viewport.bottom())
            break;
        if (r.bottom() < viewport.top())
            continue;
        const QString text = index.data().toString();
        const QFont font = index.data(Qt::FontRole).canConvert<QFont>()
                               ? qvariant_cast<QFont>(index.data(Qt::FontRole))
                               : list->font();
        const int line = QFontMetrics(font).height();
        const QString where = NameOf(list) + QStringLiteral(" row %1").arg(row);
        if (r.height() < line)
            faults.push_back(
                {where, text,
                 QStringLiteral("text %1 px tall in a row of %2 px").arg(line).arg(r.height())});
        else if (r.bottom() > viewport.bottom())
            faults.push_back({where, text,
                              QStringLiteral("row cut by the list's bottom edge: %1 of %2 px shown")
                                  .arg(viewport.bottom() - r.top() + 1)
                                  .arg(r.height())});
    }
}

// A widget that shows something of its own where it is: the leaves, and the
// composed editors whose parts are their own business.
bool IsControl(const QWidget* w) {
    if (auto* panel = qobject_cast<const TPanel*>(w); panel && panel->Caption().isEmpty())
        return false; // a background
    if (auto* label = qobject_cast<const QLabel*>(w);
        label && label->text().isEmpty() && label->pixmap().isNull())
        return false; // shows nothing
    if (qobject_cast<const QAbstractScrollArea*>(w) || qobject_cast<const QComboBox*>(w) ||
        qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QLineEdit*>(w) ||
        qobject_cast<const QAbstractButton*>(w))
        return true;
    for (const QObject* child : w->children())
        if (child->isWidgetType() && static_cast<const QWidget*>(child)->isVisible())
            return false;
    return true;
}

bool IsInside(const QWidget* w, const QWidget* ancestor) {
    for (; w; w = w->parentWidget())
        if (w == ancestor)
            return true;
    return false;
}

// The control a caption names, when it names one.
QWidget* NamedControl(QWidget* caption) {
    if (auto* bound = qobject_cast<TQVXBoundLabel*>(caption))
        return bound->Control();
    if (auto* label = qobject_cast<QLabel*>(caption))
        return label->buddy();
    return nullptr;
}

// Whether the caption lies on an opaque layer painted over the other widget
// (a pane over the court): then it covers the other, as designed.
bool OnLayerAbove(const QWidget* caption, const QWidget* other) {
    for (const QWidget* a = caption; a->parentWidget(); a = a->parentWidget()) {
        const QWidget* parent = a->parentWidget();
        if (!IsInside(other, parent))
            continue;
        const QWidget* b = other;
        while (b->parentWidget() != parent)
            b = b->parentWidget();
        const QObjectList& children = parent->children();
        return a != caption && a->autoFillBackground() && children.indexOf(a) > children.indexOf(b);
    }
    return false;
}

int Gap(int aStart, int aEnd, int bStart, int bEnd) {
    return std::max({0, bStart - aEnd - 1, aStart - bEnd - 1});
}

} // namespace

std::vector<TTextFault> CheckTextsFit(QWidget* top) {
    std::vector<TTextFault> faults;
    QList<QWidget*> all = top->findChildren<QWidget*>();
    all.prepend(top);
    QList<QWidget*> shown;
    for (QWidget* w : all)
        if ((w == top || !w->isWindow()) && w->isVisibleTo(top) && !w->size().isEmpty() &&
            !InTop(w, w->rect(), top).isEmpty())
            shown << w;

    // Bound captions of labelled edits name their edit.
    QHash<QWidget*, QWidget*> named;
    for (QWidget* w : shown)
        if (auto* edit = qobject_cast<TLabeledEdit*>(w))
            named.insert(edit->EditLabel(), edit);

    for (QWidget* w : shown) {
        if (auto* header = qobject_cast<QHeaderView*>(w)) {
            CheckHeader(header, faults);
            continue;
        }
        if (auto* list = qobject_cast<QListView*>(w))
            CheckListRows(list, faults);
        TCaption c{};
        if (!CaptionOf(w, c))
            continue;
        const size_t before = faults.size();
        CheckInk(c, faults);
        if (faults.size() != before)
            continue;
        QWidget* own = named.value(w, NamedControl(w));
        const QRect ink = InTop(w, c.Ink.intersected(c.Box).united(c.Extra), top);
        const QRect whole = InTop(w, w->rect(), top);
        if (ink.isEmpty())
            continue;
        // Over another control.
        for (QWidget* other : shown) {
            if (other == w || IsInside(w, other) || IsInside(other, w) ||
                (own && IsInside(other, own)) || !IsControl(other))
                continue;
            const QRect r = InTop(other, other->rect(), top);
            // What the caption sits on, or a pane painted over it (where it is hidden).
            if (r.contains(whole) || OnLayerAbove(w, other) || OnLayerAbove(other, w))
                continue;
            const QRect common = r.intersected(ink);
            if (common.width() >= 2 && common.height() >= 2) {
                faults.push_back({NameOf(w), c.Text,
                                  QStringLiteral("text over %1 by %2 x %3 px")
                                      .arg(NameOf(other))
                                      .arg(common.width())
                                      .arg(common.height())});
                break;
            }
        }
        // Away from its own control.
        if (own && own->isVisibleTo(top)) {
            const QRect r = InTop(own, own->rect(), top);
            if (r.isEmpty())
                continue;
            const int dx = Gap(whole.left(), whole.right(), r.left(), r.right());
            const int dy = Gap(whole.top(), whole.bottom(), r.top(), r.bottom());
            if (dx > CaptionReachAcross || dy > CaptionReachDown || (dx > 0 && dy > 0))
                faults.push_back({NameOf(w), c.Text,
                                  QStringLiteral("caption %1 px across and %2 px down from %3")
                                      .arg(dx)
                                      .arg(dy)
                                      .arg(NameOf(own))});
        }
    }
    return faults;
}

QString DescribeTextFault(const QString& shot, const TTextFault& fault) {
    return QStringLiteral("%1: %2 \"%3\": %4").arg(shot, fault.Widget, fault.Text, fault.What);
}
