/*
 * Wraps standard Qt widgets in the property-style interface of TControlMixin, turning each setter
 * into Qt calls. Labels resize after every change that affects their text size. The labeled edit
 * moves its label into its own parent and keeps it 3 pixels above itself. The list box pads its
 * bottom margin so the viewport holds whole rows only. Buttons publish their modal result to their
 * window's ModalResult property. Speed buttons with a group index act as one group with their
 * direct siblings of the same index.
 */
#include "platform/ui/StdCtrls.h"

#include "platform/ui/Layout.h"

#include <QApplication>
#include <QButtonGroup>
#include <QVariant>

// ---------------------------------------------------------------------------
// TLabel

TLabel::TLabel(QWidget* parent) : TControlMixin<QLabel>(parent) {
    // Plain text, so data in a caption is never read as markup.
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

void TLabel::SetCaption(const QString& value) {
    setText(value);
    ApplyAutoSize();
}

void TLabel::SetAutoSize(bool value) {
    FAutoSize = value;
    ApplyAutoSize();
}

void TLabel::SetWordWrap(bool value) {
    setWordWrap(value);
    ApplyAutoSize();
}

void TLabel::FontChanged() {
    TControlMixin<QLabel>::FontChanged();
    ApplyAutoSize();
}

// An auto-sized label takes its text's size; a word-wrapped one keeps its width.
void TLabel::ApplyAutoSize() {
    if (!FAutoSize)
        return;
    // A word-wrapped label keeps its width and takes the height its text needs at that width;
    // otherwise both sides come from sizeHint().
    if (wordWrap())
        SetBounds(Left(), Top(), Width(), heightForWidth(Width()));
    else {
        const QSize hint = sizeHint();
        SetBounds(Left(), Top(), hint.width(), hint.height());
    }
}

// ---------------------------------------------------------------------------
// TEdit and TLabeledEdit

TEdit::TEdit(QWidget* parent) : TControlMixin<QLineEdit>(parent) {}

void TEdit::SetMaxLength(int value) {
    // Negative lengths become 0. 0 means no limit and is passed to Qt as 32767, QLineEdit's own
    // default.
    FMaxLength = std::max(0, value);
    setMaxLength(FMaxLength > 0 ? FMaxLength : 32767);
}

// The label starts as a child of the edit.
TLabeledEdit::TLabeledEdit(QWidget* parent) : TEdit(parent), FEditLabel(new TLabel(this)) {
    FEditLabel->setObjectName("SubLabel");
    FEditLabel->setBuddy(this);
    SetPlacedByOwner(FEditLabel);
    // Until the edit has a parent the label waits, hidden, inside it.
    FEditLabel->hide();
    // A parent given at construction is handled like a later one: the label moves to it.
    if (parent)
        ParentChanged();
}

void TLabeledEdit::PlaceLabel() {
    // The label is placed only once it shares the edit's parent, since coordinates inside the edit
    // would put it in the wrong spot.
    if (FEditLabel->parentWidget() != parentWidget())
        return;
    // Left edges are aligned and there is a 3-pixel gap: an edit at top 40 with a 15-pixel label
    // puts the label at top 22.
    FEditLabel->SetBounds(Left(), Top() - FEditLabel->Height() - 3, FEditLabel->Width(),
                          FEditLabel->Height());
}

// Placed at once: a widget not shown yet hears of its move only when shown.
void TLabeledEdit::SetBounds(int left, int top, int width, int height) {
    TEdit::SetBounds(left, top, width, height);
    PlaceLabel();
}

void TLabeledEdit::BoundsChanged() {
    TEdit::BoundsChanged();
    PlaceLabel();
}

void TLabeledEdit::VisibleChanging(bool visible) {
    TEdit::VisibleChanging(visible);
    // The label follows the edit's visibility only once it has moved out of the edit.
    if (FEditLabel->parentWidget() == parentWidget())
        FEditLabel->setVisible(visible);
}

void TLabeledEdit::ParentChanged() {
    TEdit::ParentChanged();
    if (QWidget* parent = parentWidget()) {
        FEditLabel->setParent(parent);
        FEditLabel->setVisible(Visible());
        PlaceLabel();
    }
}

// ---------------------------------------------------------------------------
// TMemo

TMemo::TMemo(QWidget* parent) : TControlMixin<QPlainTextEdit>(parent) {}

QStringList TMemo::Lines() const {
    const QString text = toPlainText();
    // An empty memo has no lines rather than one empty line; "a\n" gives "a" and "".
    return text.isEmpty() ? QStringList() : text.split('\n');
}

void TMemo::SetWordWrap(bool value) {
    setLineWrapMode(value ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
}

// ---------------------------------------------------------------------------
// TComboBox

TComboBox::TComboBox(QWidget* parent) : TControlMixin<QComboBox>(parent) {
    setEditable(true);
}

// Editable boxes take any text. A list-only box selects the first item matching
// case-insensitively; with no match the index is -1 and the box shows nothing.
void TComboBox::SetText(const QString& value) {
    if (isEditable()) {
        setEditText(value);
        return;
    }
    // A list-only combo box shows the text by choosing its item.
    setCurrentIndex(findText(value, Qt::MatchFixedString));
}

QStringList TComboBox::Items() const {
    QStringList items;
    for (int i = 0; i < count(); ++i)
        items << itemText(i);
    return items;
}

void TComboBox::SetItems(const QStringList& value) {
    // The text is saved before clear(), which would empty it.
    const QString text = Text();
    clear();
    addItems(value);
    if (isEditable())
        setEditText(text);
    else
        setCurrentIndex(-1);
}

void TComboBox::SetStyle(int value) {
    if (IsColorSet()) {
        // The colour moves to the other face: the one it leaves takes the
        // inherited colour back.
        QPalette own = palette();
        // ColorRole() is read while FStyle still has its old value, so it names the face being
        // left.
        own.setBrush(ColorRole(), QApplication::palette(this).brush(ColorRole()));
        setPalette(own);
    }
    FStyle = value;
    setEditable(value != csDropDownList);
    // Applied after the style change, so the colour lands on the new face.
    ApplyColor();
}

// ---------------------------------------------------------------------------
// TListBox and TCheckListBox

TListBox::TListBox(QWidget* parent) : TControlMixin<QListWidget>(parent) {}

void TListBox::updateGeometries() {
    TControlMixin<QListWidget>::updateGeometries();
    // The row height is taken from the first row plus the spacing on both sides; an empty list
    // gets no padding.
    const int row = count() > 0 ? sizeHintForRow(0) + 2 * spacing() : 0;
    const int bottom = viewportMargins().bottom();
    const int room = viewport()->height() + bottom;
    // The margin is added back, giving the full height; its remainder becomes the new margin. For
    // example, room 100 and row 18 give a margin of 10 and a viewport of 90, which holds 5 rows.
    // Only top-to-bottom list mode with room for at least one row is padded.
    const int rest =
        row > 0 && viewMode() == ListMode && flow() == TopToBottom && room >= row ? room % row : 0;
    // Changing the margins lays the viewport out again, which comes back here.
    if (rest != bottom)
        setViewportMargins(0, 0, 0, rest);
}

QStringList TListBox::Items() const {
    QStringList items;
    for (int i = 0; i < count(); ++i)
        items << item(i)->text();
    return items;
}

void TListBox::SetItems(const QStringList& value) {
    clear();
    addItems(value);
}

void TListBox::SetSorted(bool value) {
    setSortingEnabled(value);
    // Sorting is turned on and the present items are sorted at once, ascending by default.
    if (value)
        sortItems();
}

TCheckListBox::TCheckListBox(QWidget* parent) : TListBox(parent) {}

bool TCheckListBox::Checked(int index) const {
    // An index out of range gives no item, so Checked() returns false and SetChecked() does
    // nothing.
    const QListWidgetItem* i = item(index);
    return i && i->checkState() == Qt::Checked;
}

void TCheckListBox::SetChecked(int index, bool value) {
    if (QListWidgetItem* i = item(index))
        i->setCheckState(value ? Qt::Checked : Qt::Unchecked);
}

void TCheckListBox::AddItem(const QString& text) {
    auto* i = new QListWidgetItem(text, this);
    // Each added item is made checkable and starts unchecked; items added by SetItems are not made
    // checkable.
    i->setFlags(i->flags() | Qt::ItemIsUserCheckable);
    i->setCheckState(Qt::Unchecked);
}

// ---------------------------------------------------------------------------
// Check boxes, radio buttons, group boxes

TCheckBox::TCheckBox(QWidget* parent) : TControlMixin<QCheckBox>(parent) {}

int TCheckBox::State() const {
    switch (checkState()) {
    case Qt::Checked:
        return cbChecked;
    case Qt::PartiallyChecked:
        return cbGrayed;
    default:
        return cbUnchecked;
    }
}

void TCheckBox::SetState(int value) {
    // Setting grayed turns tristate on; no setter turns it off again.
    if (value == cbGrayed)
        setTristate(true);
    setCheckState(value == cbChecked  ? Qt::Checked
                  : value == cbGrayed ? Qt::PartiallyChecked
                                      : Qt::Unchecked);
}

TRadioButton::TRadioButton(QWidget* parent) : TControlMixin<QRadioButton>(parent) {}

TGroupBox::TGroupBox(QWidget* parent) : TControlMixin<QGroupBox>(parent) {}

// ---------------------------------------------------------------------------
// Buttons

TButton::TButton(QWidget* parent) : TControlMixin<QPushButton>(parent) {
    // Off, so Enter in a dialog does not press this button unless it is set as default.
    setAutoDefault(false);
    connect(this, &QPushButton::clicked, this, [this] {
        // A modal result of 0 publishes nothing.
        if (FModalResult == 0)
            return;
        // The form that shows the button publishes its modal result.
        QWidget* form = window();
        // Only windows with a ModalResult property receive the value; the property is set by name
        // through the meta-object.
        if (form->metaObject()->indexOfProperty("ModalResult") >= 0)
            form->setProperty("ModalResult", FModalResult);
    });
}

void TButton::Click() {
    // click() emits clicked, so the modal result is published just as for a user click.
    click();
}

TBitBtn::TBitBtn(QWidget* parent) : TButton(parent) {}

TSpeedButton::TSpeedButton(QWidget* parent) : TControlMixin<QToolButton>(parent) {
    setAutoRaise(true);
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
}

void TSpeedButton::SetGroupIndex(int value) {
    FGroupIndex = value;
    // Group 0 makes the button a plain, non-checkable button.
    setCheckable(value != 0);
}

// Pressing a button of a group puts its siblings of the same group up.
void TSpeedButton::SetDown(bool value) {
    if (FGroupIndex == 0)
        return;
    setChecked(value);
    if (!value || !parentWidget())
        return;
    // Only direct children of the same parent are searched, so buttons in different containers
    // never release each other, even with the same group index.
    for (auto* sibling : parentWidget()->findChildren<TSpeedButton*>(Qt::FindDirectChildrenOnly))
        if (sibling != this && sibling->FGroupIndex == FGroupIndex)
            sibling->setChecked(false);
}

// Qt calls this when a checkable button is clicked, instead of toggling it.
void TSpeedButton::nextCheckState() {
    if (FGroupIndex == 0)
        return;
    // A down button of a group stays down unless the group allows all up.
    if (isChecked() && !FAllowAllUp)
        return;
    // Pressing an up button puts it down and releases the rest of its group; pressing a down
    // button puts it up only when the group allows all up.
    SetDown(!isChecked());
}

// ---------------------------------------------------------------------------
// TStaticText

TStaticText::TStaticText(QWidget* parent) : TLabel(parent) {
    setTextFormat(Qt::PlainText);
    // Unlike a TLabel, static text keeps the size it is given, shows centred text and is opaque.
    SetAutoSize(false);
    setAlignment(Qt::AlignCenter);
    SetTransparent(false);
}
