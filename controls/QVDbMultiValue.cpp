/*
 * Edits one string field that holds several values joined by ";", as a list with add, remove,
 * lookup and clear commands shown both as buttons and as a popup menu. Each stored part is parsed
 * by the content type into a TMultiValue, then turned into a display text for the list and a
 * storage text in invariant form. The data link passes data set events to the control, which
 * rebuilds FValues from the field. Every command first puts the data set in edit, changes FValues,
 * refreshes the list box and writes the joined storage texts back. FOldValue caches the last
 * loaded text so that a repeated load of the same text is skipped.
 */
#include "controls/QVDbMultiValue.h"

#include "controls/FQVInputValue.h"
#include "foundation/QVCommonMessages.h"
#include "foundation/QVLibMessages.h"
#include "foundation/QVStrUtils.h"
#include "platform/rtl/Guards.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/IconFont.h"
#include "platform/ui/StdCtrls.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <numeric>

// ---------------------------------------------------------------------------
// Values

namespace {

// Sits between a reference key and its description in an item's Display; RefreshList searches for
// it to hide GUID keys.
const QLatin1String DescriptionSeparator(": ");

// Uses the invariant settings, the same form MultiValueToFieldText writes, so stored numbers read
// the same in any locale; unreadable text gives no value rather than 0.
std::optional<double> ReadInvariantNumber(const QString& text) {
    double value = 0;
    if (!TryStrToFloat(text, value, TFormatSettings::Invariant()))
        return std::nullopt;
    return value;
}

// Amounts keep the currency's four decimals.
double ToCurrencyPrecision(double value) {
    return CurrToDouble(DoubleToCurr(value));
}

} // namespace

// Turns one stored part into a value, or nothing when the part is empty or unreadable. For example
// "3.5" gives 3.5 as mcFloat but nothing as mcInteger, because TryStrToInt64 refuses it.
// References are upper-cased and never fail.
std::optional<TMultiValue> ParseMultiValue(TMultiValueContentType type, const QString& stored) {
    if (stored.isEmpty())
        return std::nullopt;
    switch (type) {
    case mcReference:
        return TMultiValue::FromText(UpperCase(stored));
    case mcDate:
        try {
            const Variant date = YYYYMMDDToDate(stored);
            // The length is checked after the conversion, so a part of any other length is refused
            // even when it converts, and an empty result is refused too.
            if (date.IsEmptyOrNull() || stored.size() != 8)
                return std::nullopt;
            return TMultiValue::FromNumber(date.AsDateTime());
        } catch (const Exception&) {
            return std::nullopt;
        }
    case mcInteger: {
        qint64 value = 0;
        if (!TryStrToInt64(stored, value))
            return std::nullopt;
        return TMultiValue::FromNumber(double(value));
    }
    case mcCurrency:
        if (const std::optional<double> value = ReadInvariantNumber(stored))
            return TMultiValue::FromNumber(ToCurrencyPrecision(*value));
        return std::nullopt;
    case mcFloat:
        if (const std::optional<double> value = ReadInvariantNumber(stored))
            return TMultiValue::FromNumber(*value);
        return std::nullopt;
    case mcString:
        return TMultiValue::FromText(stored);
    }
    // Reached only for a content type outside the enum.
    return std::nullopt;
}

// The list's text, in the user's format settings. Text values come back unchanged (references
// upper-cased), a None value comes back empty, and a number under a text type falls through to
// FloatToStr.
QString FormatMultiValue(TMultiValueContentType type, const TMultiValue& value) {
    if (value.ValueKind == TMultiValue::Kind::Text)
        return type == mcReference ? UpperCase(value.Text) : value.Text;
    if (value.ValueKind == TMultiValue::Kind::None)
        return {};
    switch (type) {
    case mcDate:
        return DateToStr(value.Number);
    case mcInteger:
        return QString::number(qint64(value.Number));
    case mcCurrency:
        return FormatFloat(QStringLiteral("#,##0.00"), value.Number);
    case mcFloat:
        return FloatToStr(value.Number);
    case mcReference:
    case mcString:
        break;
    }
    return FloatToStr(value.Number);
}

// The storage form: invariant settings, read back by ParseMultiValue. For example mcFloat 3.5 is
// stored as "3.5000" and mcCurrency 1.5 as "1.50"; dates become the eight-character YYYYMMDD text.
QString MultiValueToFieldText(TMultiValueContentType type, const TMultiValue& value) {
    if (value.ValueKind == TMultiValue::Kind::Text)
        return type == mcReference ? UpperCase(value.Text) : value.Text;
    if (value.ValueKind == TMultiValue::Kind::None)
        return {};
    const TFormatSettings invariant = TFormatSettings::Invariant();
    switch (type) {
    case mcDate:
        return DateToYYYYMMDD(Variant::FromDateTime(value.Number));
    case mcInteger:
        return QString::number(qint64(value.Number));
    case mcCurrency:
        return FormatFloat(QStringLiteral("0.00"), value.Number, invariant);
    case mcFloat:
        return FormatFloat(QStringLiteral("0.0000"), value.Number, invariant);
    case mcReference:
    case mcString:
        break;
    }
    return FloatToStr(value.Number, invariant);
}

// Orders values by their kind first, following the numeric order of the Kind enum, then numbers
// numerically and texts by QString::compare, which is case-sensitive. Returns a negative, zero or
// positive result.
int CompareMultiValues(const TMultiValue& a, const TMultiValue& b) {
    if (a.ValueKind != b.ValueKind)
        return int(a.ValueKind) - int(b.ValueKind);
    switch (a.ValueKind) {
    case TMultiValue::Kind::Number:
        return a.Number < b.Number ? -1 : a.Number > b.Number ? 1 : 0;
    case TMultiValue::Kind::Text:
        return a.Text.compare(b.Text);
    case TMultiValue::Kind::None:
        break;
    }
    return 0;
}

// Accepts 32 hex digits, or the braced 8-4-4-4-12 form; the patterns are built once, on the first
// call.
bool IsGuidKey(const QString& key) {
    static const QRegularExpression plain(QStringLiteral("^[0-9A-Fa-f]{32}$"));
    static const QRegularExpression braced(
        QStringLiteral("^\\{[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-"
                       "[0-9A-Fa-f]{12}\\}$"));
    return plain.match(key).hasMatch() || braced.match(key).hasMatch();
}

// Asks the user for one value of the type through the matching input dialog; returns false and
// leaves value as it is when the dialog returns false. Dates start at today, and currency and
// float input allow 2 and 4 decimals.
bool InputMultiValue(TMultiValueContentType type, const QString& caption, const QString& prompt,
                     TMultiValue& value) {
    switch (type) {
    case mcReference:
    case mcString: {
        QString text;
        if (!InputTextValue(caption, prompt, text, type == mcReference, QString()))
            return false;
        value = TMultiValue::FromText(text);
        return true;
    }
    case mcDate: {
        TDateTime date = Date();
        if (!InputDateValue(caption, prompt, date))
            return false;
        value = TMultiValue::FromNumber(date);
        return true;
    }
    case mcInteger: {
        int number = 0;
        if (!InputIntegerValue(caption, prompt, number))
            return false;
        value = TMultiValue::FromNumber(number);
        return true;
    }
    case mcCurrency:
    case mcFloat: {
        double number = 0;
        if (!InputFloatValue(caption, prompt, number, type == mcCurrency ? 2 : 4))
            return false;
        value = TMultiValue::FromNumber(number);
        return true;
    }
    }
    return false;
}

// ---------------------------------------------------------------------------
// The data link

class TQVMultiDataLink : public TFieldDataLink {
public:
    explicit TQVMultiDataLink(TQVDbMultiValue* control) : FControl(control) {
        SetControl(control);
        SetVisualControl(true);
    }

protected:
    // Opening or closing the data set reloads the list and re-enables the commands.
    void ActiveChanged() override {
        TFieldDataLink::ActiveChanged();
        FControl->LoadValues();
        FControl->UpdateButtons();
    }
    void EditingChanged() override {
        TFieldDataLink::EditingChanged();
        FControl->UpdateButtons();
    }
    // The base link handles the event first; the control sees it only while the link is active.
    void DataEvent(TDataEvent event, TField* field, int info) override {
        TFieldDataLink::DataEvent(event, field, info);
        if (Active())
            FControl->DataEvent(event, field);
    }

private:
    TQVDbMultiValue* FControl;
};

// ---------------------------------------------------------------------------
// The control

namespace {

// Side of a button at 96 DPI; ArrangeButtons scales it to the parent's DPI.
constexpr int ButtonSize = 22;

// The glyphs of the four commands, drawn from the icon font.
struct TGlyphResource {
    const char* ResName;
    const char* IconName;
};
// Maps the buttons' resource names to icon-font names; GlyphIconName returns an empty name for an
// unknown resource.
const TGlyphResource GlyphResources[] = {
    {"BTN_PLUS", "plus"},
    {"BTN_MINUS", "minus"},
    {"BTN_ELLIPSIS", "dots-horizontal"},
    {"BTN_CLEAN", "broom"},
};

QString GlyphIconName(const QString& resName) {
    for (const TGlyphResource& glyph : GlyphResources)
        if (resName == QLatin1String(glyph.ResName))
            return QString::fromLatin1(glyph.IconName);
    return {};
}

// Only the key is checked, not the modifiers, so the keypad's plus and minus work too.
bool IsPlusKey(const QKeyEvent& event) {
    return event.key() == Qt::Key_Plus;
}
bool IsMinusKey(const QKeyEvent& event) {
    return event.key() == Qt::Key_Minus;
}

} // namespace

// Lays out the button row on top and the list below it, with a popup menu whose items mirror the
// buttons. Event filters on the panel and the list send resizes and key presses through this
// control. The buttons start hidden until ArrangeButtons shows three of them.
TQVDbMultiValue::TQVDbMultiValue(QWidget* parent)
    : TQVXBoundControl<TPanel, bcRoom>(parent),
      FDataLink(std::make_unique<TQVMultiDataLink>(this)) {
    SetBevelOuter(bvNone);
    SetBevelInner(bvNone);
    SetTabStop(true);
    setFocusPolicy(Qt::StrongFocus);

    FGlyphs = new TIconFontImageList(this);
    FButtonsPanel = new TQVXPanel(this);
    FButtonsPanel->setObjectName(QStringLiteral("ButtonsPanel"));
    FButtonsPanel->SetBevelOuter(bvNone);
    FButtonsPanel->SetBevelInner(bvNone);
    FButtonsPanel->SetParentBackground(true);
    FButtonsPanel->SetHeight(ButtonSize);
    FButtonsPanel->SetAlign(alTop);
    FButtonsPanel->installEventFilter(this);

    FListBox = new TQVXListBox(this);
    FListBox->setObjectName(QStringLiteral("ListBox"));
    FListBox->SetAlign(alClient);
    FListBox->setFrameShape(QFrame::NoFrame);
    FListBox->installEventFilter(this);
    // The selection decides whether remove is enabled.
    connect(FListBox, &QListWidget::currentRowChanged, this, [this] { UpdateButtons(); });

    FAddButton = CreateButton(QVCommonMessages::ADD_ELEMENT(), QStringLiteral("BTN_PLUS"),
                              [this] { AddValue(); });
    FRemoveButton = CreateButton(QVCommonMessages::REMOVE_ELEMENT(), QStringLiteral("BTN_MINUS"),
                                 [this] { DeleteValue(); });
    FLookupButton = CreateButton(QVCommonMessages::OPEN_SELECTION(), QStringLiteral("BTN_ELLIPSIS"),
                                 [this] { LookupValue(); });
    FClearButton = CreateButton(QVCommonMessages::DELETE_ALL(), QStringLiteral("BTN_CLEAN"),
                                [this] { DeleteAllValues(); });
    FAddButton->setObjectName(QStringLiteral("btAdd"));
    FRemoveButton->setObjectName(QStringLiteral("btRemove"));
    FLookupButton->setObjectName(QStringLiteral("btLookup"));
    FClearButton->setObjectName(QStringLiteral("btClear"));

    FPopupMenu = new TPopupMenu(this);
    FPopupMenu->setObjectName(QStringLiteral("MultiValueViewerPopUpMenu"));
    auto addItem = [this](const QString& caption, std::function<void()> onClick) {
        auto* item = new TMenuItem(FPopupMenu);
        item->SetCaption(caption);
        connect(item, &QAction::triggered, this, [onClick = std::move(onClick)] { onClick(); });
        FPopupMenu->Add(item);
        return item;
    };
    FAddItem = addItem(QVCommonMessages::ADD_ELEMENT(), [this] { AddValue(); });
    FRemoveItem = addItem(QVCommonMessages::REMOVE_ELEMENT(), [this] { DeleteValue(); });
    FLookupItem = addItem(QVCommonMessages::OPEN_SELECTION(), [this] { LookupValue(); });
    FClearItem = addItem(QVCommonMessages::DELETE_ALL(), [this] { DeleteAllValues(); });
    setContextMenuPolicy(Qt::CustomContextMenu);
    // UpdateButtons runs before the popup opens so the items match the current selection and
    // state.
    connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        UpdateButtons();
        FPopupMenu->popup(mapToGlobal(pos));
    });
    // With no menu of its own, the list defers right-clicks to this control, so the one menu
    // serves both.
    FListBox->setContextMenuPolicy(Qt::NoContextMenu);

    BoundLabel()->TopOffSet = ButtonSize;
    InitBoundControl();
    ArrangeButtons();
    UpdateButtons();
}

TQVDbMultiValue::~TQVDbMultiValue() {
    // The link goes first: it must not reach the control while the control goes.
    FDataLink.reset();
}

// Each button appends its glyph to FGlyphs and takes the icon at that index. NoFocus keeps the
// keyboard focus on the control, where the key commands are handled.
TBitBtn* TQVDbMultiValue::CreateButton(const QString& hint, const QString& resName,
                                       std::function<void()> onClick) {
    auto* button = new TBitBtn(FButtonsPanel);
    button->SetHint(hint);
    const int index = FGlyphs->Add(GlyphIconName(resName));
    button->setIcon(FGlyphs->Icon(index));
    button->setFocusPolicy(Qt::NoFocus);
    button->SetBounds(0, 0, ButtonSize, ButtonSize);
    button->setVisible(false);
    connect(button, &QPushButton::clicked, this, [onClick = std::move(onClick)] { onClick(); });
    return button;
}

TFieldDataLink& TQVDbMultiValue::DataLink() {
    return *FDataLink;
}

TField* TQVDbMultiValue::Field() const {
    return FDataLink->Field();
}

TDataSource* TQVDbMultiValue::DataSource() const {
    return FDataLink->DataSource();
}

// The cache is forgotten so that LoadValues reads the new source even when its text equals the old
// one.
void TQVDbMultiValue::SetDataSource(TDataSource* value) {
    if (value == FDataLink->DataSource())
        return;
    FDataLink->SetDataSource(value);
    ForgetOldValue();
    LoadValues();
    UpdateButtons();
}

QString TQVDbMultiValue::DataField() const {
    return FDataLink->FieldName();
}

void TQVDbMultiValue::SetDataField(const QString& value) {
    FDataLink->SetFieldName(value);
    ForgetOldValue();
    LoadValues();
}

bool TQVDbMultiValue::ReadOnly() const {
    return FDataLink->ReadOnly();
}

void TQVDbMultiValue::SetReadOnly(bool value) {
    FDataLink->SetReadOnly(value);
    UpdateButtons();
}

TColor TQVDbMultiValue::ListColor() const {
    return FListBox->Color();
}

void TQVDbMultiValue::SetListColor(TColor value) {
    FListBox->SetColor(value);
}

void TQVDbMultiValue::SetCursor(Qt::CursorShape shape) {
    setCursor(shape);
    FButtonsPanel->setCursor(shape);
}

// A new type parses every part differently, so the list is reloaded. Buttons are re-placed because
// references swap the add button for lookup.
void TQVDbMultiValue::SetContentType(TMultiValueContentType value) {
    if (FContentType == value)
        return;
    FContentType = value;
    ForgetOldValue();
    LoadValues();
    ArrangeButtons();
    UpdateButtons();
}

// Sorts the current items by Display, case-insensitively; turning sorting off keeps the current
// order. Items loaded or added later are placed by InsertValue, which compares values rather than
// display texts.
void TQVDbMultiValue::SetSorted(bool value) {
    if (FSorted == value)
        return;
    FSorted = value;
    if (FSorted) {
        // Sorting positions, then moving each item once: gcc's optimiser
        // misreads the optional value moved about inside a stable sort.
        std::vector<size_t> order(FValues.size());
        std::iota(order.begin(), order.end(), size_t(0));
        std::stable_sort(order.begin(), order.end(), [this](size_t a, size_t b) {
            return FValues[a].Display.compare(FValues[b].Display, Qt::CaseInsensitive) < 0;
        });
        std::vector<TItem> sorted;
        sorted.reserve(FValues.size());
        for (size_t i : order)
            sorted.push_back(std::move(FValues[i]));
        FValues = std::move(sorted);
        RefreshList();
    }
}

// Descriptions are fetched when items are inserted, so a new handler needs a full reload.
void TQVDbMultiValue::SetOnGetReferenceValue(TGetReferenceValue value) {
    FOnGetReferenceValue = std::move(value);
    ForgetOldValue();
    LoadValues();
}

// After this, the next LoadValues always rebuilds the list.
void TQVDbMultiValue::ForgetOldValue() {
    FOldValue.clear();
    FOldValueSet = false;
}

// Display texts, descriptions included; ShownItems gives the list's rows, where GUID keys are
// hidden.
QStringList TQVDbMultiValue::Values() const {
    QStringList values;
    for (const TItem& item : FValues)
        values << item.Display;
    return values;
}

QStringList TQVDbMultiValue::ShownItems() const {
    return FListBox->Items();
}

// ---------------------------------------------------------------------------
// Loading and writing

void TQVDbMultiValue::DataEvent(TDataEvent event, TField* field) {
    const bool ownField = field && field == Field();
    const bool reloads = (event == deFieldChange && ownField) ||
                         (event == deRecordChange && ownField) || event == deDataSetChange ||
                         event == deDataSetScroll;
    if (reloads)
        LoadValues();
}

// Reads the field (an empty text when there is no field or the data set is closed) and rebuilds
// FValues from its ";"-separated parts. For example "A;;B" gives three items, the middle one
// empty, since an empty part cannot be parsed. The load is skipped when the text equals the last
// one loaded, except that an empty field always clears a list that still holds items.
void TQVDbMultiValue::LoadValues() {
    TField* field = Field();
    const QString text =
        field && field->DataSet() && field->DataSet()->Active() ? field->AsString() : QString();
    if (FOldValueSet && text == FOldValue && !(text.isEmpty() && !FValues.empty()))
        return;
    FValues.clear();
    // Loading takes the field as it is: no part is refused, none is dropped.
    if (!text.isEmpty()) {
        for (const QString& part : text.split(QLatin1Char(';'))) {
            TItem item;
            item.Value = ParseMultiValue(FContentType, part);
            if (item.Value) {
                item.Display = FormatMultiValue(FContentType, *item.Value);
                item.Storage = MultiValueToFieldText(FContentType, *item.Value);
            } else {
                // A part that cannot be read stays as it is stored.
                item.Display = part;
                item.Storage = part;
            }
            // Inserted without the duplicate check, so duplicates already stored in the field are
            // kept.
            if (FSorted)
                InsertValue(std::move(item), false);
            else
                FValues.push_back(std::move(item));
        }
    }
    RefreshList();
    UpdateButtons();
    // The cache is set only once the list has been rebuilt.
    FOldValue = text;
    FOldValueSet = true;
}

// Unsorted, a new item goes first. Sorted, a parsed value goes before the first parsed value that
// is greater; for example 4 goes into 1, 3, 5 just before 5, and after any equal values. Returns
// the final Display text.
QString TQVDbMultiValue::InsertValue(TItem item, bool checkDuplicate) {
    auto position = FValues.begin();
    if (FSorted && item.Value) {
        position = std::find_if(FValues.begin(), FValues.end(), [&](const TItem& other) {
            return other.Value && CompareMultiValues(*other.Value, *item.Value) > 0;
        });
    } else if (FSorted) {
        // A part that cannot be read goes after the others of its kind.
        position = std::find_if(FValues.begin(), FValues.end(),
                                [](const TItem& other) { return other.Value.has_value(); });
    }
    // A reference with a non-empty description is displayed as "KEY: description"; its Storage
    // stays the bare key.
    if (FContentType == mcReference && FOnGetReferenceValue && item.Value) {
        QString description;
        FOnGetReferenceValue(this, item.Value->Text, description);
        if (!description.isEmpty())
            item.Display = item.Value->Text + DescriptionSeparator + description;
    }
    // The duplicate check compares the final Display case-insensitively and throws before anything
    // is inserted, so the list is unchanged on failure.
    if (checkDuplicate)
        for (const TItem& other : FValues)
            if (other.Display.compare(item.Display, Qt::CaseInsensitive) == 0)
                throw EComponentError(
                    Format(QVCommonMessages::ERR_VALUE_ALREADY_EXISTS(), {item.Display}));
    // Copied before the move so the caller can find the new row.
    const QString display = item.Display;
    FValues.insert(position, std::move(item));
    return display;
}

// Joins every item's Storage with ";", so items "A" and "B" store "A;B" and an empty list stores
// an empty text. A call made while a write is under way returns at once; TValueRestorer puts the
// flag back when the scope ends.
void TQVDbMultiValue::WriteValues() {
    if (FUpdatingField)
        return;
    TValueRestorer updating(FUpdatingField, true);
    TField* field = Field();
    if (!field || !field->DataSet() || !field->DataSet()->Active())
        return;
    QString text;
    for (const TItem& item : FValues) {
        if (!text.isEmpty())
            text += QLatin1Char(';');
        text += item.Storage;
    }
    field->SetAsStringValue(text);
}

// A reference row of the form "GUID: name" shows only the name; any other key keeps its "KEY: "
// prefix.
void TQVDbMultiValue::RefreshList() {
    QStringList shown;
    for (const TItem& item : FValues) {
        QString text = item.Display;
        if (FContentType == mcReference) {
            const qsizetype separator = text.indexOf(DescriptionSeparator);
            if (separator >= 0 && IsGuidKey(text.left(separator)))
                text = text.mid(separator + DescriptionSeparator.size());
        }
        shown << text;
    }
    // Blocking signals keeps SetItems from firing currentRowChanged; every caller updates the
    // buttons itself.
    const QSignalBlocker blocker(FListBox);
    FListBox->SetItems(shown);
}

// ---------------------------------------------------------------------------
// Commands

void TQVDbMultiValue::EnsureEditing() {
    if (!FDataLink->Edit())
        DatabaseError(QVLibMessages::ERR_NO_EDITING_DATASET());
}

void TQVDbMultiValue::AddValue() {
    EnsureEditing();
    TField* field = Field();
    QString prompt;
    // Only these string field classes supply a prompt, from their EditCaption property.
    if (field && (field->inherits("TQVStringField") || field->inherits("TQVWideStringField")))
        prompt = field->property("EditCaption").toString();
    TMultiValue value;
    // With no InputValue handler, or when it returns false, nothing is added.
    if (!InputValue ||
        !InputValue(FContentType, QVCommonMessages::INPUT_VALUE_CAPTION(), prompt, value))
        return;
    if (value.ValueKind == TMultiValue::Kind::Text) {
        if (value.Text.isEmpty())
            return;
        // The field separates its values by ";": a value holding one would split.
        if (value.Text.contains(QLatin1Char(';')))
            throw EComponentError(Format(QVCommonMessages::ERR_VALUE_HAS_SEPARATOR(),
                                         {value.Text, QStringLiteral(";")}));
    }
    // Amounts are rounded as ParseMultiValue rounds them, so a typed amount matches one read back
    // from the field.
    if (FContentType == mcCurrency && value.ValueKind == TMultiValue::Kind::Number)
        value.Number = ToCurrencyPrecision(value.Number);
    if (FContentType == mcReference)
        value.Text = UpperCase(value.Text);
    TItem item;
    item.Value = value;
    item.Display = FormatMultiValue(FContentType, value);
    item.Storage = MultiValueToFieldText(FContentType, value);
    const QString display = InsertValue(std::move(item), true);
    RefreshList();
    WriteValues();
    // Rows follow FValues one to one, so the index of the Display text is the new row.
    const int index = int(Values().indexOf(display));
    if (index >= 0)
        FListBox->SetItemIndex(index);
    FListBox->setFocus();
    UpdateButtons();
}

// After removing an item, the same row stays selected, or the last row when the removed one was
// last.
void TQVDbMultiValue::DeleteValue() {
    EnsureEditing();
    const int index = FListBox->ItemIndex();
    // Nothing selected: nothing to remove.
    if (index < 0 || index >= int(FValues.size()))
        return;
    FValues.erase(FValues.begin() + index);
    RefreshList();
    WriteValues();
    if (FListBox->Count() > 0)
        FListBox->SetItemIndex(std::min(index, FListBox->Count() - 1));
    FListBox->setFocus();
    UpdateButtons();
}

void TQVDbMultiValue::DeleteAllValues() {
    EnsureEditing();
    FValues.clear();
    RefreshList();
    WriteValues();
    UpdateButtons();
}

// Runs the OnButtonClick handler only when the control is enabled and the field is writable.
void TQVDbMultiValue::LookupValue() {
    if (isEnabled() && !ReadOnly() && OnButtonClick)
        OnButtonClick(this);
}

// ---------------------------------------------------------------------------
// Buttons

void TQVDbMultiValue::UpdateButtons() {
    // Returns until the constructor has created the last button and menu item.
    if (!FAddButton || !FClearItem)
        return;
    const bool m = FDataLink->CanModify();
    const bool reference = FContentType == mcReference;
    // All commands need a modifiable field. Add is offered only for non-references and lookup only
    // for references; remove needs a selected row and clear needs at least one value. Index i
    // matches in states, buttons and items.
    const bool states[] = {
        m && !reference,
        m && FListBox->ItemIndex() >= 0,
        m && reference,
        m && !FValues.empty(),
    };
    TBitBtn* const buttons[] = {FAddButton, FRemoveButton, FLookupButton, FClearButton};
    TMenuItem* const items[] = {FAddItem, FRemoveItem, FLookupItem, FClearItem};
    for (int i = 0; i < 4; ++i) {
        buttons[i]->setEnabled(states[i]);
        items[i]->setEnabled(states[i]);
    }
}

// The button row is re-placed for the new width.
void TQVDbMultiValue::SetBounds(int left, int top, int width, int height) {
    TQVXBoundControl<TPanel, bcRoom>::SetBounds(left, top, width, height);
    ArrangeButtons();
}

// Scales the buttons to the parent's DPI: 144 DPI gives lround(1.5) = 2, so h = 44. Three buttons
// sit right-aligned in slots 3, 2, 1; at width 200 and h 22 they start at x 135, 157 and 179.
// References show lookup in the first slot and hide add; the menu items follow the buttons.
void TQVDbMultiValue::ArrangeButtons() {
    if (!FAddButton || !FClearItem)
        return;
    int scale = 1;
    if (QWidget* parent = parentWidget())
        scale = std::max(1, int(std::lround(parent->logicalDpiX() / 96.0)));
    const int h = ButtonSize * scale;
    if (FButtonsPanel->Height() != h)
        FButtonsPanel->SetHeight(h);
    const bool reference = FContentType == mcReference;
    TBitBtn* const first = reference ? FLookupButton : FAddButton;
    TBitBtn* const hidden = reference ? FAddButton : FLookupButton;
    const int width = FButtonsPanel->Width();
    const std::pair<TBitBtn*, int> places[] = {{first, 3}, {FRemoveButton, 2}, {FClearButton, 1}};
    for (const auto& [button, slot] : places) {
        button->SetBounds(width - slot * h + 1, 0, h, h);
        button->setVisible(true);
    }
    hidden->SetBounds(0, 0, 0, 0);
    hidden->setVisible(false);
    // isHidden is used rather than isVisible, which would be false while the control itself is not
    // yet shown.
    FAddItem->setVisible(!FAddButton->isHidden());
    FLookupItem->setVisible(!FLookupButton->isHidden());
    FRemoveItem->setVisible(true);
    FClearItem->setVisible(true);
}

// ---------------------------------------------------------------------------
// Keys and mouse

bool TQVDbMultiValue::RunKeyCommand(QKeyEvent* event) {
    if (IsPlusKey(*event)) {
        EnsureEditing();
        AddValue();
        return true;
    }
    if (IsMinusKey(*event)) {
        EnsureEditing();
        DeleteValue();
        return true;
    }
    const QKeySequence shortCut = ShortCutToKeySequence(FShortCut);
    if (!shortCut.isEmpty() &&
        QKeySequence(event->keyCombination().key() | (event->modifiers() & ~Qt::KeypadModifier)) ==
            shortCut) {
        EnsureEditing();
        LookupValue();
        return true;
    }
    return false;
}

void TQVDbMultiValue::keyPressEvent(QKeyEvent* event) {
    if (RunKeyCommand(event)) {
        event->accept();
        return;
    }
    TQVXBoundControl<TPanel, bcRoom>::keyPressEvent(event);
}

bool TQVDbMultiValue::eventFilter(QObject* watched, QEvent* event) {
    if (watched == FButtonsPanel && event->type() == QEvent::Resize)
        ArrangeButtons();
    // Key presses in the list run through the key commands first; a handled key never reaches the
    // list.
    if (watched == FListBox && event->type() == QEvent::KeyPress &&
        RunKeyCommand(static_cast<QKeyEvent*>(event)))
        return true;
    return TQVXBoundControl<TPanel, bcRoom>::eventFilter(watched, event);
}

// A new parent may have another DPI, so the buttons are resized.
void TQVDbMultiValue::ParentChanged() {
    TQVXBoundControl<TPanel, bcRoom>::ParentChanged();
    ArrangeButtons();
}

void TQVDbMultiValue::mouseReleaseEvent(QMouseEvent* event) {
    TQVXBoundControl<TPanel, bcRoom>::mouseReleaseEvent(event);
    // Reloads after a click; when the field text is unchanged the cached text makes the reload a
    // no-op.
    LoadValues();
}
