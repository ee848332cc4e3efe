/*
 * Implements the data-aware controls: each control's DataChange copies the field into the widget,
 * and its UpdateData copies the widget back into the field when the link asks. User changes mark
 * the link modified through DataLink().Modify() or ContentChanged. Showing a field value is
 * wrapped in Display, a signal blocker or a flag, so refreshing never counts as a user change.
 * Free helpers classify editing keys, apply letter case, rewire standard context menus through a
 * gate, and convert rich-text fields to and from bytes.
 */
#include "platform/ui/DBCtrls.h"

#include "platform/rtl/Guards.h"

#include "platform/gui/Dialogs.h"
#include "platform/gui/RtfCodec.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QImage>
#include <QKeySequence>
#include <QLineEdit>
#include <QMimeData>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTextDocument>
#include <QWheelEvent>

#include <algorithm>

// ---------------------------------------------------------------------------
// Helpers

bool IsEditingKey(const QKeyEvent& event, bool multiLine) {
    // Standard shortcuts are matched first, so platform-specific bindings of these commands count;
    // the key switch below catches the plain keys.
    static const QKeySequence::StandardKey changing[] = {
        QKeySequence::Paste,
        QKeySequence::Cut,
        QKeySequence::Undo,
        QKeySequence::Redo,
        QKeySequence::Delete,
        QKeySequence::Backspace,
        QKeySequence::DeleteEndOfWord,
        QKeySequence::DeleteStartOfWord,
        QKeySequence::DeleteEndOfLine,
        QKeySequence::DeleteCompleteLine,
    };
    for (QKeySequence::StandardKey key : changing)
        if (event.matches(key))
            return true;
    switch (event.key()) {
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        return true;
    case Qt::Key_Insert:
        // Plain Insert is not treated as a change; only Shift+Insert is.
        return (event.modifiers() & Qt::ShiftModifier) != 0;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Tab:
        // Ctrl+Enter and Ctrl+Tab are left out even in a multi-line editor, and a single-line edit
        // never treats these keys as changes.
        return multiLine && !(event.modifiers() & Qt::ControlModifier);
    default:
        break;
    }
    const QString text = event.text();
    // Any other key counts only when it types a character. Control characters below space and DEL
    // are excluded, and keys with empty text, such as arrows, return false.
    return !text.isEmpty() && text.at(0) >= QChar(' ') && text.at(0) != QChar(0x7f);
}

QString ApplyCharCase(const QString& text, TEditCharCase charCase) {
    switch (charCase) {
    case ecUpperCase:
        return text.toUpper();
    case ecLowerCase:
        return text.toLower();
    default:
        return text;
    }
}

void GateContextMenu(QMenu* menu, const std::function<bool()>& gate,
                     const std::function<void(const QString& action)>& operation) {
    static const char* const changing[] = {"edit-undo", "edit-redo", "edit-cut", "edit-paste",
                                           "edit-delete"};
    // A line edit's menu comes without action names: its commands stand in a
    // fixed order.
    static const char* const lineEditOrder[] = {"edit-undo", "edit-redo",  "edit-cut",
                                                "edit-copy", "edit-paste", "edit-delete",
                                                "select-all"};
    // The first loop names unnamed actions by position. It stops at the first action that already
    // has a name, so a menu whose actions are named keeps those names, and separators and submenus
    // take no slot. Example: in a plain line-edit menu the first action becomes edit-undo and the
    // fourth becomes edit-copy.
    int next = 0;
    for (QAction* action : menu->actions()) {
        if (!action->objectName().isEmpty())
            break;
        if (action->isSeparator() || action->menu())
            continue;
        if (next < int(std::size(lineEditOrder)))
            action->setObjectName(QString::fromLatin1(lineEditOrder[next++]));
    }
    // Only the five changing names are rewired; copy and select-all keep their own connections
    // because they cannot alter the field.
    for (QAction* action : menu->actions()) {
        const QString name = action->objectName();
        if (std::find(std::begin(changing), std::end(changing), name) == std::end(changing))
            continue;
        // The existing triggered connections are cut first; otherwise the widget would still
        // perform the operation when the gate refuses.
        QObject::disconnect(action, &QAction::triggered, nullptr, nullptr);
        // The name is captured by value because the lambda outlives this loop. The menu is the
        // context object, so the connection ends with the menu.
        QObject::connect(action, &QAction::triggered, menu, [gate, operation, name] {
            if (gate())
                operation(name);
        });
    }
}

namespace {

bool IsLatin1(const QString& text) {
    // A character above 0xFF cannot become one byte through toLatin1, so such text falls back to
    // UTF-8 in RichFieldBytes.
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() <= 0xFF; });
}

} // namespace

// A text field holds RTF as an ANSI string, one character per byte, so the
// 8-bit bytes of other writers come back exactly as they went in. A text that
// is no RTF (typed elsewhere) goes to the reader as UTF-8, its own encoding.
QByteArray RichFieldBytes(const TField* field) {
    if (!field || field->IsNull())
        return {};
    // Binary fields pass their bytes through untouched.
    if (field->DataType() == ftBlob || field->DataType() == ftGraphic)
        return field->AsBytes();
    const QString text = field->AsString();
    // Only text that starts like RTF and fits Latin-1 is returned byte for byte; anything else is
    // encoded as UTF-8.
    if (text.startsWith(QLatin1String("{\\rtf")) && IsLatin1(text))
        return text.toLatin1();
    return text.toUtf8();
}

void SetRichFieldBytes(TField* field, const QByteArray& bytes) {
    // Mirrors RichFieldBytes: bytes beginning with the RTF header are stored as Latin-1 text, one
    // character per byte, and other bytes are decoded as UTF-8.
    if (field->DataType() == ftBlob || field->DataType() == ftGraphic)
        field->SetAsBytesValue(bytes);
    else if (bytes.startsWith("{\\rtf"))
        field->SetAsStringValue(QString::fromLatin1(bytes));
    else
        field->SetAsStringValue(QString::fromUtf8(bytes));
}

// ---------------------------------------------------------------------------
// TDBEdit

TDBEdit::TDBEdit(QWidget* parent) : TDBTextControl<TEdit>(parent) {
    // Starts read-only; EditingChange lifts this once the link is editing.
    setReadOnly(true);
    // textEdited is emitted only for user edits, not for setText, so the case conversion's own
    // setText does not re-enter this handler.
    connect(this, &QLineEdit::textEdited, this, [this](const QString& value) {
        if (CharCase() != ecNormal) {
            const QString cased = ApplyCharCase(value, TEditCharCase(CharCase()));
            if (cased != value) {
                // setText moves the caret, so the position is saved and put back after the
                // converted text is shown.
                const int pos = cursorPosition();
                Display([&] { setText(cased); });
                setCursorPosition(pos);
            }
        }
        ContentChanged();
    });
}

void TDBEdit::DataChange() {
    TField* field = Field();
    Display([&] {
        if (!field) {
            setText(QString());
            return;
        }
        setAlignment(field->Alignment() == taRightJustify ? Qt::AlignRight | Qt::AlignVCenter
                     : field->Alignment() == taCenter     ? Qt::AlignCenter
                                                          : Qt::AlignLeft | Qt::AlignVCenter);
        // Setting the limit sets the text again: only when it changes.
        const int limit =
            field->DataType() == ftString || field->DataType() == ftWideString ? field->Size() : 0;
        if (MaxLength() != limit)
            SetMaxLength(limit);
        // The edit text while the user works on it; the display text otherwise.
        // The same text keeps the caret where it is.
        const QString value =
            FFocused && DataLink().CanModify() ? field->Text() : field->DisplayText();
        if (text() != value)
            setText(value);
    });
}

void TDBEdit::UpdateData() {
    if (TField* field = Field())
        field->SetEditText(TextForField());
}

void TDBEdit::RunMenuOperation(const QString& action) {
    if (action == QLatin1String("edit-delete"))
        del();
    else
        TDBTextControl<TEdit>::RunMenuOperation(action);
    // A menu operation does not emit textEdited, so the change is reported here when the line edit
    // marks itself modified.
    if (isModified())
        ContentChanged();
}

void TDBEdit::DoEnter() {
    // FFocused is set before the base DoEnter, so the DataChange below shows the edit text rather
    // than the display text.
    FFocused = true;
    TDBTextControl<TEdit>::DoEnter();
    // An unsaved user change is kept; the field is shown again only when nothing is pending.
    if (!DataLink().Modified())
        DataChange();
}

void TDBEdit::DoExit() {
    TDBTextControl<TEdit>::DoExit();
    // FFocused clears only after the base DoExit has written the record; if that write raises, the
    // exception leaves before this line and the flag stays set.
    FFocused = false;
    if (!DataLink().Modified())
        DataChange();
}

// ---------------------------------------------------------------------------
// TDBMemo

TDBMemo::TDBMemo(QWidget* parent) : TDBTextControl<TMemo>(parent) {
    setReadOnly(true);
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        // textChanged also fires for setPlainText, so changes made inside Display are ignored
        // here.
        if (Displaying())
            return;
        if (CharCase() != ecNormal) {
            const QString text = toPlainText();
            const QString cased = ApplyCharCase(text, TEditCharCase(CharCase()));
            if (cased != text) {
                const int pos = textCursor().position();
                Display([&] { setPlainText(cased); });
                QTextCursor cursor = textCursor();
                // The saved position is clamped to the new length, because the converted text may
                // be shorter.
                cursor.setPosition(std::min(pos, int(cased.size())));
                setTextCursor(cursor);
            }
        }
        ContentChanged();
    });
}

void TDBMemo::DataChange() {
    TField* field = Field();
    Display([&] {
        // A blob field shows its raw text; other fields show their formatted display text.
        const QString value = !field            ? QString()
                              : field->IsBlob() ? field->AsString()
                                                : field->DisplayText();
        if (toPlainText() != value)
            setPlainText(value);
    });
}

void TDBMemo::UpdateData() {
    if (TField* field = Field())
        field->SetAsStringValue(toPlainText());
}

// ---------------------------------------------------------------------------
// TDBRichEdit

TDBRichEdit::TDBRichEdit(QWidget* parent) : TDBTextControl<TRichEdit>(parent) {
    setReadOnly(true);
    setAcceptRichText(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Every textChanged is passed on, and ContentChanged ignores the ones raised while ShowRtf is
    // displaying.
    connect(this, &QTextEdit::textChanged, this, [this] { ContentChanged(); });
}

QByteArray TDBRichEdit::ContentAsRtf() const {
    return DocumentToRtf(*document());
}

void TDBRichEdit::ShowRtf(const QByteArray& rtf) {
    Display([&] {
        if (rtf.isEmpty())
            clear();
        else
            RtfToDocument(rtf, *document());
    });
}

void TDBRichEdit::DataChange() {
    TField* field = Field();
    if (!field) {
        // With no field the editor is cleared through the empty-RTF path.
        ShowRtf({});
        return;
    }
    try {
        // Only ERtfError falls back to the plain-text display; other exceptions propagate.
        ShowRtf(RichFieldBytes(field));
    } catch (const ERtfError&) {
        // A field that does not hold readable RTF is shown as its text.
        Display([&] { setPlainText(field->AsString()); });
    }
}

void TDBRichEdit::UpdateData() {
    if (TField* field = Field())
        SetRichFieldBytes(field, toPlainText().isEmpty() ? QByteArray() : ContentAsRtf());
}

// ---------------------------------------------------------------------------
// TDBComboBox

TDBComboBox::TDBComboBox(QWidget* parent) : TDBControl<TComboBox>(parent) {
    // activated comes from a user choice. editTextChanged also fires on programmatic changes, so
    // only a modified line edit counts as user typing.
    connect(this, &QComboBox::activated, this, [this] { DataLink().Modify(); });
    connect(this, &QComboBox::editTextChanged, this, [this] {
        if (lineEdit() && lineEdit()->isModified())
            DataLink().Modify();
    });
    // Applies the initial read-only state to the line edit when the combo is already editable.
    EditingChange();
}

void TDBComboBox::showPopup() {
    // Opening the list counts as starting a change, so it must pass the gate first.
    if (!EditGate())
        return;
    TDBControl<TComboBox>::showPopup();
}

void TDBComboBox::wheelEvent(QWheelEvent* event) {
    if (!EditGate()) {
        // A refused wheel event is accepted, so it does not travel on to the parent.
        event->accept();
        return;
    }
    TDBControl<TComboBox>::wheelEvent(event);
}

void TDBComboBox::EditingChange() {
    if (lineEdit())
        lineEdit()->setReadOnly(!DataLink().Editing());
}

bool TDBComboBox::IsEditingKeyEvent(const QKeyEvent& event) const {
    switch (event.key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_F4:
        // In an editable combo, PageUp, PageDown, Home and End move the caret in the text, so only
        // Up, Down and F4 count there; in a list-only combo all seven keys count.
        return !isEditable() || event.key() == Qt::Key_Up || event.key() == Qt::Key_Down ||
               event.key() == Qt::Key_F4;
    default:
        return IsEditingKey(event, false);
    }
}

void TDBComboBox::DataChange() {
    TField* field = Field();
    // Not while the user looks at the open list.
    if (view() && view()->isVisible() && Style() != csSimple)
        return;
    SetComboText(field ? field->Text() : QString());
}

void TDBComboBox::UpdateData() {
    if (TField* field = Field())
        field->SetEditText(ComboText());
}

void TDBComboBox::SetComboText(const QString& value) {
    // The blocker keeps the programmatic change from emitting editTextChanged into the handler
    // that calls Modify.
    const QSignalBlocker block(this);
    // Unchanged text is skipped, except in a non-editable combo with no current item and a
    // non-empty value, which still needs the lookup below.
    if (value == Text() && (isEditable() || currentIndex() >= 0 || value.isEmpty()))
        return;
    if (Style() == csDropDown && isEditable()) {
        setEditText(value);
        return;
    }
    // MatchFixedString compares without regard to case, so a field value "abc" selects an item
    // "ABC". No match gives -1 and clears the selection.
    const int index = findText(value, Qt::MatchFixedString);
    setCurrentIndex(index);
    // An editable simple-style combo keeps a value that is not in the list as free text.
    if (index < 0 && Style() == csSimple && isEditable())
        setEditText(value);
}

QString TDBComboBox::ComboText() const {
    // A list-only combo with nothing chosen gives empty text.
    if (!isEditable())
        return currentIndex() >= 0 ? itemText(currentIndex()) : QString();
    return currentText();
}

// ---------------------------------------------------------------------------
// TDBLookupComboBox

TDBLookupComboBox::TDBLookupComboBox(QWidget* parent) : TDBControl<TComboBox>(parent) {
    // The lookup combo only picks from its list and never takes free text.
    SetStyle(csDropDownList);
    connect(this, &QComboBox::activated, this, [this] { DataLink().Modify(); });
}

void TDBLookupComboBox::SetListSource(TDataSource* value) {
    FListSource = value;
    RefreshList();
}

void TDBLookupComboBox::SetKeyField(const QString& value) {
    FKeyField = value;
    RefreshList();
}

void TDBLookupComboBox::SetListField(const QString& value) {
    FListField = value;
    RefreshList();
}

// The field written: the key fields of a lookup field, else the field itself.
TField* TDBLookupComboBox::TargetField() const {
    TField* field = Field();
    // For a lookup field the stored value is the key in the main data set, found by the field's
    // KeyFields name.
    if (field && field->Lookup() && field->DataSet())
        return field->DataSet()->FindField(field->KeyFields());
    return field;
}

void TDBLookupComboBox::RefreshList() {
    TDataSet* list = FListSource ? FListSource->DataSet() : nullptr;
    QString keyName = FKeyField, listName = FListField;
    // A lookup field's own definition overrides ListSource, KeyField and ListField.
    if (TField* field = Field(); field && field->Lookup()) {
        list = field->LookupDataSet();
        keyName = field->LookupKeyFields();
        listName = field->LookupResultField();
    }
    {
        // While FDisplaying is set, any DataChange call during the rebuild returns at once; the
        // single call at the end then selects the current key.
        const TValueRestorer<bool> displaying(FDisplaying, true);
        const QSignalBlocker block(this);
        clear();
        if (list && list->Active()) {
            TField* key = list->FindField(keyName);
            // An empty ListField shows the keys themselves.
            TField* shown = list->FindField(listName.isEmpty() ? keyName : listName);
            if (key && shown) {
                // Guards are destroyed in reverse order, so the bookmark is restored while the
                // list's controls are still disabled, even if reading a field raises.
                const TDisableControlsGuard<TDataSet> quiet(*list);
                const TBookmark mark = list->Bookmark();
                const TScopeExit back([list, &mark] { list->SetBookmark(mark); });
                for (list->First(); !list->Eof(); list->Next())
                    addItem(shown->DisplayText(), key->AsString());
            }
        }
    }
    DataChange();
}

void TDBLookupComboBox::showPopup() {
    if (!EditGate())
        return;
    TDBControl<TComboBox>::showPopup();
}

void TDBLookupComboBox::wheelEvent(QWheelEvent* event) {
    if (!EditGate()) {
        event->accept();
        return;
    }
    TDBControl<TComboBox>::wheelEvent(event);
}

bool TDBLookupComboBox::IsEditingKeyEvent(const QKeyEvent& event) const {
    switch (event.key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_F4:
        // In a list-only combo every one of these navigation keys changes the chosen item.
        return true;
    default:
        return IsEditingKey(event, false);
    }
}

void TDBLookupComboBox::DataChange() {
    if (FDisplaying)
        return;
    TField* target = TargetField();
    const QSignalBlocker block(this);
    // Keys are matched as strings against the item data stored by RefreshList; a null or unknown
    // key shows no selection.
    setCurrentIndex(target && !target->IsNull() ? findData(target->AsString()) : -1);
}

void TDBLookupComboBox::UpdateData() {
    TField* target = TargetField();
    if (!target)
        return;
    if (currentIndex() < 0)
        target->Clear();
    else
        target->SetAsStringValue(currentData().toString());
}

// ---------------------------------------------------------------------------
// TDBImage

TDBImage::TDBImage(QWidget* parent) : TDBControl<TImage>(parent) {
    // StrongFocus lets the image take keyboard focus, which the Delete, copy and paste keys below
    // need.
    setFocusPolicy(Qt::StrongFocus);
    // A sunken field, also while it holds no picture.
    setFrameShape(QFrame::StyledPanel);
    setFrameShadow(QFrame::Sunken);
    SetColor(clWindow);
}

void TDBImage::DataChange() {
    TField* field = Field();
    // Only a blob holds a picture.
    FBytes = field && field->IsBlob() && !field->IsNull() ? field->AsBytes() : QByteArray();
    QPixmap picture;
    // Bytes Qt cannot decode leave an empty picture, but FBytes still holds them.
    if (!FBytes.isEmpty())
        picture.loadFromData(FBytes);
    SetPicture(picture);
}

void TDBImage::UpdateData() {
    if (TField* field = Field(); field && field->IsBlob()) {
        if (FBytes.isEmpty())
            field->Clear();
        else
            field->SetAsBytesValue(FBytes);
    }
}

void TDBImage::keyPressEvent(QKeyEvent* event) {
    const bool clear = event->key() == Qt::Key_Delete || event->matches(QKeySequence::Cut);
    const bool paste = event->matches(QKeySequence::Paste);
    // Esc with an unsaved change reloads the field.
    if (event->key() == Qt::Key_Escape && DataLink().Modified()) {
        ResetContent();
        return;
    }
    // Copying does not change the field, so it skips the gate.
    if (event->matches(QKeySequence::Copy) && !Picture().isNull()) {
        QApplication::clipboard()->setPixmap(Picture());
        return;
    }
    if (!clear && !paste) {
        TDBControl<TImage>::keyPressEvent(event);
        return;
    }
    // Only Delete, Cut and Paste reach the gate; a refusal drops them after EditGate's beep.
    if (!EditGate())
        return;
    if (clear) {
        if (event->matches(QKeySequence::Cut) && !Picture().isNull())
            QApplication::clipboard()->setPixmap(Picture());
        FBytes.clear();
        SetPicture(QPixmap());
    } else {
        const QImage image = QApplication::clipboard()->image();
        // A clipboard without an image leaves the field untouched and unmarked.
        if (image.isNull())
            return;
        QBuffer buffer(&FBytes);
        FBytes.clear();
        buffer.open(QIODevice::WriteOnly);
        // A pasted picture is stored as PNG, whatever format it had on the clipboard.
        image.save(&buffer, "PNG");
        SetPicture(QPixmap::fromImage(image));
    }
    // Both the clear and the paste end here, marking the link so that UpdateData writes FBytes.
    DataLink().Modify();
}

// ---------------------------------------------------------------------------
// TDBCheckBox

TDBCheckBox::TDBCheckBox(QWidget* parent) : TDBControl<TCheckBox>(parent) {}

void TDBCheckBox::SetValueChecked(const QString& value) {
    FValueChecked = value;
    // Changing these texts re-reads the field at once, so the box reflects the new meaning.
    DataChange();
}

void TDBCheckBox::SetValueUnchecked(const QString& value) {
    FValueUnchecked = value;
    DataChange();
}

namespace {
bool TextInValues(const QString& text, const QString& values) {
    // Matching ignores case: with ValueChecked "Yes;Y", a field text "y" checks the box.
    for (const QString& v : values.split(';'))
        if (text.compare(v, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}
} // namespace

void TDBCheckBox::DataChange() {
    TField* field = Field();
    Qt::CheckState state = Qt::Unchecked;
    // A null field is grayed only with AllowGrayed, but a non-Boolean text that matches neither
    // list is grayed regardless.
    if (field && field->IsNull())
        state = AllowGrayed() ? Qt::PartiallyChecked : Qt::Unchecked;
    else if (field && field->DataType() == ftBoolean)
        state = field->AsBoolean() ? Qt::Checked : Qt::Unchecked;
    else if (field) {
        const QString text = field->Text();
        state = TextInValues(text, FValueChecked)     ? Qt::Checked
                : TextInValues(text, FValueUnchecked) ? Qt::Unchecked
                                                      : Qt::PartiallyChecked;
    }
    const QSignalBlocker block(this);
    setCheckState(state);
}

void TDBCheckBox::UpdateData() {
    TField* field = Field();
    if (!field)
        return;
    // A grayed box writes null.
    if (checkState() == Qt::PartiallyChecked)
        field->Clear();
    else if (field->DataType() == ftBoolean)
        field->SetAsBooleanValue(checkState() == Qt::Checked);
    else
        field->SetEditText(
            (checkState() == Qt::Checked ? FValueChecked : FValueUnchecked).section(';', 0, 0));
}

void TDBCheckBox::nextCheckState() {
    // A refusal returns before the base toggle, so the check state stays unchanged.
    if (!EditGate())
        return;
    TDBControl<TCheckBox>::nextCheckState();
    DataLink().Modify();
    Toggled();
}

// ---------------------------------------------------------------------------
// TDBRadioGroup

TDBRadioGroup::TDBRadioGroup(QWidget* parent) : TDBControl<TRadioGroup>(parent) {
    // FShownIndex is the button that matches the field; a refused click puts the group back on it.
    OnClick = [this](TRadioGroup*) {
        const int chosen = ItemIndex();
        if (chosen == FShownIndex)
            return;
        if (!EditGate()) {
            SetItemIndex(FShownIndex);
            return;
        }
        // Entering edit state showed the field again.
        FShownIndex = chosen;
        // The choice is set again because entering the edit state ran DataChange, which reset the
        // buttons to the field's value.
        SetItemIndex(chosen);
        DataLink().Modify();
        Clicked();
    };
}

void TDBRadioGroup::SetValues(const QStringList& value) {
    FValues = value;
    DataChange();
}

QString TDBRadioGroup::Value() const {
    const int index = ItemIndex();
    if (index < 0)
        return QString();
    // When Values has no entry for the index, the item's own text is the value.
    return index < FValues.size() ? FValues[index] : Items().value(index);
}

void TDBRadioGroup::ClickItem(int index) {
    if (QRadioButton* button = Button(index))
        button->click();
}

void TDBRadioGroup::DataChange() {
    TField* field = Field();
    int index = -1;
    if (field && !field->IsNull()) {
        const QString text = field->Text();
        const QStringList& values = FValues.isEmpty() ? Items() : FValues;
        // An exact match is tried first, and a case-insensitive one only when none is found; for
        // example, a field text "b" selects the value "B".
        index = int(values.indexOf(text));
        if (index < 0)
            for (int i = 0; i < values.size() && index < 0; ++i)
                if (values[i].compare(text, Qt::CaseInsensitive) == 0)
                    index = i;
    }
    // FShownIndex records what the field holds, so the click handler can tell a real change from a
    // repeat.
    FShownIndex = index;
    SetItemIndex(index);
}

void TDBRadioGroup::UpdateData() {
    if (TField* field = Field())
        field->SetEditText(Value());
}
