/*
 * Implements several widgets on Qt base classes through TControlMixin: a bevelled panel, a picture
 * view, a drag splitter, a radio-button group, a colour combo box, a scroll box, a masked line
 * edit, a spin edit with an optional range, and a timer object. Most setters store their field and
 * then either schedule a repaint or rebuild the Qt state from all fields together (UpdateFrame,
 * ApplyRange, Update, ArrangeButtons), so properties can be set in any order. The splitter's
 * press, move and release handlers share the press position and the neighbour's starting size.
 */
#include "platform/ui/ExtCtrls.h"

#include "platform/db/DB.h"
#include "platform/ui/PlainText.h"

#include <QMouseEvent>
#include <QPainter>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionFrame>
#include <qdrawutil.h>

#include <limits>

// ---------------------------------------------------------------------------
// TPanel

TPanel::TPanel(QWidget* parent) : TControlMixin<QFrame>(parent) {
    // The panel fills its own background until ParentBackground turns this off. UpdateFrame then
    // gives the default raised outer bevel its frame and margins.
    setAutoFillBackground(true);
    UpdateFrame();
}

void TPanel::SetCaption(const QString& value) {
    // An unchanged caption returns here, so no repaint is scheduled.
    if (FCaption == value)
        return;
    FCaption = value;
    update();
}

void TPanel::SetBevelInner(int value) {
    FBevelInner = value;
    UpdateFrame();
}

void TPanel::SetBevelOuter(int value) {
    FBevelOuter = value;
    UpdateFrame();
}

void TPanel::SetBevelWidth(int value) {
    // A width below 1 is raised to 1 (0 or -3 become 1), so a bevel never takes less than one
    // pixel.
    FBevelWidth = std::max(1, value);
    UpdateFrame();
}

void TPanel::SetBorderStyle(int value) {
    FBorderStyle = value;
    UpdateFrame();
}

int TPanel::BorderWidth() const {
    // This sums the layers: 1 for a single border, plus BevelWidth for each bevel that is not
    // bvNone, bvSpace included. For example, bsSingle with both bevels raised at width 2 gives 1 +
    // 2 + 2 = 5.
    int width = FBorderStyle == bsSingle ? 1 : 0;
    if (FBevelOuter != bvNone)
        width += FBevelWidth;
    if (FBevelInner != bvNone)
        width += FBevelWidth;
    return width;
}

// The frame's shape and shadow tell the outer bevel (or the border); the panel
// paints its border and bevels itself, as the designed platform does: the
// border at the edge, the outer bevel inside it, then the inner bevel. QFrame
// keeps its frame width in the contents margins, so the margins are set last.
void TPanel::UpdateFrame() {
    // The result is NoFrame only when there is neither an outer bevel nor a border; any other
    // combination is a Panel.
    setFrameShape(FBevelOuter == bvNone && FBorderStyle == bsNone ? QFrame::NoFrame
                                                                  : QFrame::Panel);
    setFrameShadow(FBevelOuter == bvLowered  ? QFrame::Sunken
                   : FBevelOuter == bvRaised ? QFrame::Raised
                                             : QFrame::Plain);
    setLineWidth(FBevelOuter != bvNone ? FBevelWidth : 1);
    // For example, bsSingle with a raised outer bevel of width 2 and no inner bevel gives margins
    // of 3 on every side.
    const int margin = BorderWidth();
    setContentsMargins(margin, margin, margin, margin);
    // This runs after the margins are set, so the new border width is already in place for the
    // child layout.
    AlignControls(this);
    update();
}

QRect TPanel::AlignClientRect() const {
    const int b = BorderWidth();
    // For example, a 100x50 panel with border width 5 gives a 90x40 rectangle starting at (5,5).
    return rect().adjusted(b, b, -b, -b);
}

void TPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QRect r = rect();
    // Layers are painted from the outside in. Each one shrinks r by its own width, so the next
    // layer sits inside it.
    if (FBorderStyle == bsSingle) {
        qDrawPlainRect(&painter, r, palette().color(QPalette::WindowText), 1);
        r.adjust(1, 1, -1, -1);
    }
    for (const int bevel : {FBevelOuter, FBevelInner}) {
        if (bevel != bvRaised && bevel != bvLowered)
            continue;
        // The bool argument draws a lowered bevel sunken and a raised one raised.
        qDrawShadePanel(&painter, r, palette(), bevel == bvLowered, FBevelWidth);
        r.adjust(FBevelWidth, FBevelWidth, -FBevelWidth, -FBevelWidth);
    }
    if (FCaption.isEmpty())
        return;
    painter.setFont(font());
    painter.setPen(palette().color(QPalette::WindowText));
    // The caption is centred inside the border and bevels, not in the whole widget.
    painter.drawText(AlignClientRect(), Qt::AlignCenter, FCaption);
}

// ---------------------------------------------------------------------------
// TImage

TImage::TImage(QWidget* parent) : TControlMixin<QLabel>(parent) {}

void TImage::SetPicture(const QPixmap& value) {
    FPicture = value;
    update();
}

void TImage::SetStretch(bool value) {
    FStretch = value;
    update();
}

void TImage::SetCenter(bool value) {
    FCenter = value;
    update();
}

void TImage::SetProportional(bool value) {
    FProportional = value;
    update();
}

void TImage::paintEvent(QPaintEvent*) {
    // With no picture nothing is painted, and only the autofilled background shows.
    if (FPicture.isNull())
        return;
    QPainter painter(this);
    // The size starts as the picture's own size. Stretch fills the widget, keeping the aspect
    // ratio when Proportional is set. Without Stretch, Proportional only shrinks a picture that
    // overflows and never enlarges one. For example, in a 100x100 widget a 200x100 picture becomes
    // 100x50, while a 50x25 picture stays 50x25.
    QSize size = FPicture.size();
    if (FStretch)
        size = FProportional ? size.scaled(this->size(), Qt::KeepAspectRatio) : this->size();
    else if (FProportional && (size.width() > width() || size.height() > height()))
        size = size.scaled(this->size(), Qt::KeepAspectRatio);
    QRect target(QPoint(0, 0), size);
    // Without Center the picture stays at the top left.
    if (FCenter)
        target.moveCenter(rect().center());
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(target, FPicture);
}

// ---------------------------------------------------------------------------
// TSplitter

TSplitter::TSplitter(QWidget* parent) : TControlMixin<QFrame>(parent) {
    SetAlign(alLeft);
    // The splitter keeps its current position but becomes 3 pixels wide and 100 high.
    SetBounds(Left(), Top(), 3, 100);
    UpdateCursor();
}

void TSplitter::UpdateCursor() {
    // Top and bottom splitters drag vertically; all other alignments drag horizontally.
    setCursor(Align() == alTop || Align() == alBottom ? Qt::SplitVCursor : Qt::SplitHCursor);
}

void TSplitter::BoundsChanged() {
    TControlMixin<QFrame>::BoundsChanged();
    // The cursor is refreshed on every bounds change so it follows the current alignment.
    UpdateCursor();
}

QWidget* TSplitter::ResizeControl() const {
    QWidget* parent = parentWidget();
    // Unaligned and client-aligned splitters have no neighbour to resize.
    if (!parent || Align() == alNone || Align() == alClient)
        return nullptr;
    QWidget* best = nullptr;
    int bestDistance = 0;
    // Only direct children of the parent are scanned. A candidate must be a TControl with the same
    // alignment that is not hidden.
    for (QObject* child : parent->children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        const TControl* control = widget && widget != this ? AsControl(widget) : nullptr;
        if (!control || control->Align() != Align() || widget->isHidden())
            continue;
        const QRect r = widget->geometry();
        // The neighbour's edge facing the splitter, and how far it is.
        int distance = -1;
        switch (Align()) {
        case alLeft:
            distance = Left() - (r.x() + r.width());
            break;
        case alRight:
            distance = r.x() - (Left() + Width());
            break;
        case alTop:
            distance = Top() - (r.y() + r.height());
            break;
        case alBottom:
            distance = r.y() - (Top() + Height());
            break;
        default:
            break;
        }
        // A negative gap means the control lies past the splitter, so it is skipped. Among the
        // rest, the smallest gap wins, and the first one found wins a tie. For example, a
        // left-aligned splitter at x=150 with neighbours ending at 150 and at 80 has gaps 0 and
        // 70, so the first neighbour is chosen.
        if (distance >= 0 && (!best || distance < bestDistance)) {
            best = widget;
            bestDistance = distance;
        }
    }
    return best;
}

int TSplitter::ControlSize(QWidget* control) const {
    // This is the dimension a drag changes: height for top and bottom splitters, width for the
    // rest.
    return Align() == alTop || Align() == alBottom ? control->height() : control->width();
}

bool TSplitter::CanResize(int& newSize) {
    // newSize is in-out, and a size equal to MinSize is accepted. For example, with MinSize 30 a
    // request of 20 becomes 0 and is accepted under AutoSnap; without AutoSnap it is refused and
    // the control keeps its last size.
    if (newSize >= FMinSize)
        return true;
    if (FAutoSnap) {
        newSize = 0;
        return true;
    }
    return false;
}

void TSplitter::ResizeTo(int newSize) {
    // The neighbour is looked up again on every call. Only its size along the splitter's axis
    // changes, its position stays, and OnMoved fires only after a size was applied.
    QWidget* target = ResizeControl();
    if (!target || !CanResize(newSize))
        return;
    TControl* control = AsControl(target);
    const QRect r = target->geometry();
    if (Align() == alTop || Align() == alBottom)
        control->SetBounds(r.x(), r.y(), r.width(), newSize);
    else
        control->SetBounds(r.x(), r.y(), newSize, r.height());
    if (OnMoved)
        OnMoved(this);
}

void TSplitter::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return TControlMixin<QFrame>::mousePressEvent(event);
    QWidget* target = ResizeControl();
    // The global position does not shift when the splitter itself moves during the drag.
    FDownPos = event->globalPosition().toPoint();
    // -1 means no drag. Moves are ignored until a press has found a neighbour.
    FDownSize = target ? ControlSize(target) : -1;
}

void TSplitter::mouseMoveEvent(QMouseEvent* event) {
    if (FDownSize < 0 || !(event->buttons() & Qt::LeftButton))
        return TControlMixin<QFrame>::mouseMoveEvent(event);
    // The total offset since the press is applied to the size at press time, so refused steps do
    // not add up. Right and bottom splitters sit before their neighbour, so the sign flips. For
    // example, right-aligned with a start width of 120, moving the mouse 30 pixels left gives
    // change 30 and a new size of 150.
    const QPoint delta = event->globalPosition().toPoint() - FDownPos;
    int change = 0;
    switch (Align()) {
    case alLeft:
        change = delta.x();
        break;
    case alRight:
        change = -delta.x();
        break;
    case alTop:
        change = delta.y();
        break;
    case alBottom:
        change = -delta.y();
        break;
    default:
        break;
    }
    ResizeTo(FDownSize + change);
}

void TSplitter::mouseReleaseEvent(QMouseEvent* event) {
    // Clearing the start size ends the drag, and later moves pass through to the base class.
    FDownSize = -1;
    TControlMixin<QFrame>::mouseReleaseEvent(event);
}

// ---------------------------------------------------------------------------
// TRadioGroup

TRadioGroup::TRadioGroup(QWidget* parent) : TControlMixin<QGroupBox>(parent) {}

void TRadioGroup::SetItems(const QStringList& value) {
    // deleteLater defers destruction to the event loop, so a button whose click handler led here
    // is not destroyed while the handler runs.
    for (QRadioButton* b : FButtons) {
        b->hide();
        b->deleteLater();
    }
    FButtons.clear();
    FItems = value;
    for (int i = 0; i < FItems.size(); ++i) {
        // Items are texts, names of the data among them: an & is shown, not a mnemonic.
        auto* button = new QRadioButton(PlainCaption(FItems[i]), this);
        button->setAutoExclusive(true);
        // Each lambda captures its own index. A click therefore selects that button's position and
        // then raises OnClick.
        connect(button, &QRadioButton::clicked, this, [this, i] {
            SetItemIndex(i);
            if (OnClick)
                OnClick(this);
        });
        button->show();
        FButtons << button;
    }
    // The chosen index survives a new item list only while it is still in range.
    if (FItemIndex >= FItems.size())
        FItemIndex = -1;
    SetItemIndex(FItemIndex);
    ArrangeButtons();
}

void TRadioGroup::SetItemIndex(int value) {
    // Any value out of range, such as -2 or the item count, means none is chosen.
    FItemIndex = value >= 0 && value < FButtons.size() ? value : -1;
    for (int i = 0; i < FButtons.size(); ++i) {
        // An auto-exclusive radio button cannot be unchecked, so exclusivity is switched off
        // around setChecked. This lets -1 clear every button.
        FButtons[i]->setAutoExclusive(false);
        FButtons[i]->setChecked(i == FItemIndex);
        FButtons[i]->setAutoExclusive(true);
    }
}

void TRadioGroup::SetColumns(int value) {
    // Columns are kept within 1..16 (0 becomes 1, 20 becomes 16), so the divisions in
    // ArrangeButtons never divide by zero.
    FColumns = std::clamp(value, 1, 16);
    ArrangeButtons();
}

QRadioButton* TRadioGroup::Button(int index) const {
    return index >= 0 && index < FButtons.size() ? FButtons[index] : nullptr;
}

void TRadioGroup::BoundsChanged() {
    TControlMixin<QGroupBox>::BoundsChanged();
    ArrangeButtons();
}

// Buttons fill the columns top-down, each column as wide as the others, rows
// of equal height, as designed.
void TRadioGroup::ArrangeButtons() {
    if (FButtons.isEmpty())
        return;
    // Insets inside contentsRect: 8 pixels on the left, 4 on the right and bottom, none at the
    // top.
    const QRect area = contentsRect().adjusted(8, 0, -4, -4);
    // Rows is the item count divided by the column count, rounded up. Button i goes to column i /
    // rows and row i % rows. For example, 5 items in 2 columns give 3 rows: buttons 0-2 fill
    // column 0 and buttons 3-4 fill column 1.
    const int rows = (int(FButtons.size()) + FColumns - 1) / FColumns;
    const int columnWidth = area.width() / FColumns;
    const int rowHeight = rows > 0 ? area.height() / rows : 0;
    for (int i = 0; i < FButtons.size(); ++i) {
        const int column = i / rows;
        const int row = i % rows;
        FButtons[i]->setGeometry(area.x() + column * columnWidth, area.y() + row * rowHeight,
                                 columnWidth, std::max(rowHeight, 1));
    }
}

// ---------------------------------------------------------------------------
// TColorBox

TColorBox::TColorBox(QWidget* parent) : TControlMixin<QComboBox>(parent) {}

void TColorBox::AddColor(TColor color, const QString& name) {
    QPixmap swatch(16, 12);
    swatch.fill(TColorToQColor(color));
    // The colour is stored as int item data, which findData and ColorAt read back; the icon is a
    // 16x12 swatch of the colour.
    addItem(QIcon(swatch), name, int(color));
}

TColor TColorBox::ColorAt(int index) const {
    // Any index out of range, including -1 when nothing is selected, gives clBlack.
    return index >= 0 && index < count() ? TColor(itemData(index).toInt()) : clBlack;
}

TColor TColorBox::Selected() const {
    return ColorAt(currentIndex());
}

void TColorBox::SetSelected(TColor value) {
    // findData returns the first matching item. A missing colour is appended under its #RRGGBB
    // name in capitals and then selected.
    int index = findData(int(value));
    if (index < 0) {
        AddColor(value, TColorToQColor(value).name().toUpper());
        index = count() - 1;
    }
    setCurrentIndex(index);
}

// ---------------------------------------------------------------------------
// TScrollBox

TScrollBox::TScrollBox(QWidget* parent) : TControlMixin<QScrollArea>(parent) {
    // The scroll area owns the content widget. Because widgetResizable is false, the content keeps
    // its own size, and the scroll bars show when it is larger than the view.
    setWidget(new QWidget);
    widget()->setObjectName("ScrollBoxContent");
    setWidgetResizable(false);
}

// ---------------------------------------------------------------------------
// TMaskEdit

TMaskEdit::TMaskEdit(QWidget* parent) : TControlMixin<QLineEdit>(parent) {}

void TMaskEdit::SetEditMask(const QString& value) {
    // The value is read under the old mask and written back through the new one, so typed
    // characters carry over.
    const QString text = Text();
    FEditMask = value;
    setInputMask(EditMaskToQtInputMask(value));
    SetText(text);
}

// Qt's text() leaves the blanks out, so its positions no longer match the
// mask's: the value is read from the shown text, where every position of the
// mask holds its character or the mask's blank.
QString TMaskEdit::Text() const {
    if (FEditMask.isEmpty() || MaskSavesLiterals(FEditMask))
        return text();
    return MaskedInputCharacters(inputMask(), displayText());
}

// The mask and the display text are walked together. Modifiers take no display position, and every
// other mask character, an escape included, consumes one. For example, mask "99-99;_" with display
// "1_-34" yields "134": the '_' matches the blank and the '-' is a literal.
QString MaskedInputCharacters(const QString& qtInputMask, const QString& displayText) {
    static const QString inputChars = QStringLiteral("AaNnXx90Dd#HhBb");
    static const QString modifiers = QStringLiteral("<>!");
    // Qt gives its mask as "mask;blank" and reads it up to the first ';'.
    const qsizetype delimiter = qtInputMask.indexOf(QLatin1Char(';'));
    const QString mask = delimiter >= 0 ? qtInputMask.left(delimiter) : qtInputMask;
    const QChar blank = delimiter >= 0 && delimiter + 1 < qtInputMask.size()
                            ? qtInputMask.at(delimiter + 1)
                            : QLatin1Char(' ');
    QString result;
    qsizetype pos = 0;
    // The walk stops at whichever runs out first, so a short display text yields only the
    // characters it covers.
    for (qsizetype i = 0; i < mask.size() && pos < displayText.size(); ++i) {
        const QChar c = mask.at(i);
        if (modifiers.contains(c))
            continue;
        bool input = inputChars.contains(c);
        if (c == QLatin1Char('\\')) {
            ++i; // an escaped character is a literal
            input = false;
        }
        const QChar shown = displayText.at(pos++);
        // A typed character equal to the blank is dropped as well, since it cannot be told from an
        // empty position.
        if (input && shown != blank)
            result += shown;
    }
    return result;
}

void TMaskEdit::SetText(const QString& value) {
    setText(value);
}

// ---------------------------------------------------------------------------
// TSpinEdit

TSpinEdit::TSpinEdit(QWidget* parent) : TControlMixin<QSpinBox>(parent) {
    // The default 0/0 limits are applied at construction, which sets the full int range.
    ApplyRange();
}

void TSpinEdit::SetMinValue(int v) {
    FMinValue = v;
    ApplyRange();
}

void TSpinEdit::SetMaxValue(int v) {
    FMaxValue = v;
    ApplyRange();
}

// Both limits 0 mean no limit, as designed.
void TSpinEdit::ApplyRange() {
    // For example, Min 0 and Max 10 give 0..10, and Min 5 with Max 0 gives 5..5 because the upper
    // limit is raised to Min.
    if (FMinValue == 0 && FMaxValue == 0)
        setRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    else
        setRange(FMinValue, std::max(FMinValue, FMaxValue));
}

// ---------------------------------------------------------------------------
// TTimer

TTimer::TTimer(QObject* owner) : QObject(owner) {
    // FOnTimer is read on each tick, so a handler set later takes effect without reconnecting.
    connect(&FTimer, &QTimer::timeout, this, [this] {
        if (FOnTimer)
            FOnTimer(this);
    });
}

void TTimer::SetEnabled(bool value) {
    FEnabled = value;
    Update();
}

void TTimer::SetInterval(int value) {
    // A negative interval becomes 0, and Update leaves a timer with interval 0 stopped.
    FInterval = std::max(0, value);
    Update();
}

void TTimer::SetOnTimer(std::function<void(TTimer*)> handler) {
    FOnTimer = std::move(handler);
    // Setting or clearing the handler can start or stop the timer by itself.
    Update();
}

void TTimer::Update() {
    // Stopping and starting again restarts the countdown from a full interval on every property
    // change, even when the timer keeps running.
    FTimer.stop();
    if (FEnabled && FInterval > 0 && FOnTimer)
        FTimer.start(FInterval);
}
