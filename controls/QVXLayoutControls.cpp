/*
 * Builds and runs the data-entry panel. It makes one editor per data-set field, or one per
 * custom-layout line, where group lines open group boxes that hold the editors after them.
 * CreateEditControls destroys and rebuilds the editors. ArrangeControls measures each one through
 * ArrangeInputOf, gets positions from ArrangeEditCells, and applies them with ApplyArrangement and
 * SetControlAttributes. FControlList is the shared, ordered list of group boxes and editors, held
 * through QPointer. The updating flag stops building and arranging from re-entering each other.
 * Focus changes, button clicks and reference lookups go out through handler callbacks, and a
 * process-wide defaults store seeds each new panel.
 */
#include "QVXLayoutControls.h"

#include "controls/FQVXLayoutCampiVCL.h"
#include "controls/QVDBNumberBox.h"
#include "controls/QVDbBlob.h"
#include "controls/QVDbMultiValue.h"
#include "controls/QVDbReferenceButtons.h"
#include "controls/QVXButtonEdit.h"
#include "controls/QVXCtrls.h"
#include "controls/QVXCurrencyEdit.h"
#include "controls/QVXDBCtrls.h"
#include "controls/QVXDbImageLink.h"
#include "controls/QVXMenus.h"
#include "controls/QVXTypes.h"
#include "foundation/QVDictionary.h"
#include "foundation/QVFields.h"
#include "foundation/QVLibMessages.h"
#include "platform/gui/Themes.h"
#include "platform/rtl/Guards.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/IconFont.h"
#include "platform/ui/Layout.h"

#include <QApplication>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QScrollBar>

#include <algorithm>

namespace {

// A function-local static, so the program has one defaults object, made on first use. Every caller
// gets a reference to that same object.
TQVXLayoutControlsDefaults& DefaultsStore() {
    static TQVXLayoutControlsDefaults defaults;
    return defaults;
}

// Only properties declared in the meta-object count, and a null object gives false, so callers can
// pass a widget from the list without checking it first.
bool HasProperty(const QObject* object, const char* name) {
    return object && object->metaObject()->indexOfProperty(name) >= 0;
}

// The editor classes the panel builds, one creator per kind.
using TEditorFactory = QWidget* (*)(QWidget* parent);

// Each instantiation is a separate function that fits TEditorFactory, so the switch below can
// return plain pointers.
template <class T> QWidget* Make(QWidget* parent) {
    return new T(parent);
}

// An unknown kind gives a null creator. CreateEditControl then puts the field on the excluded list
// instead of building an editor.
TEditorFactory FactoryFor(TEditControlKind kind) {
    switch (kind) {
    case ekLookupComboBox:
        return &Make<TQVXDBLookupComboBox>;
    case ekButtonEdit:
        return &Make<TQVXDBButtonEdit>;
    case ekReferenceButtons:
        return &Make<TQVDbReferenceButtons>;
    case ekImageLink:
        return &Make<TQVXDbImageLink>;
    case ekMultiValue:
        return &Make<TQVDbMultiValue>;
    case ekBlob:
        return &Make<TQVDbBlob>;
    case ekCheckBox:
        return &Make<TQVXDBCheckBox>;
    case ekComboBox:
        return &Make<TQVXDBComboBox>;
    case ekRadioGroup:
        return &Make<TQVXDBRadioGroup>;
    case ekNumberBox:
        return &Make<TQVDBNumberBox>;
    case ekCurrencyEdit:
        return &Make<TQVXDBCurrencyEdit>;
    case ekRichEdit:
        return &Make<TQVXDBRichEdit>;
    case ekMemo:
        return &Make<TQVXDBMemo>;
    case ekImage:
        return &Make<TQVXDBImage>;
    case ekEdit:
        return &Make<TQVXDBEdit>;
    default:
        return nullptr;
    }
}

// qobject_cast also matches subclasses, so the first test that passes decides the kind. The lookup
// combo box is tested before the plain combo box, and any widget that matches nothing counts as a
// plain edit.
TEditControlKind KindOf(const QWidget* control) {
    if (qobject_cast<const TQVXDBButtonEdit*>(control))
        return ekButtonEdit;
    if (qobject_cast<const TQVDbReferenceButtons*>(control))
        return ekReferenceButtons;
    if (qobject_cast<const TQVXDbImageLink*>(control))
        return ekImageLink;
    if (qobject_cast<const TQVDbMultiValue*>(control))
        return ekMultiValue;
    if (qobject_cast<const TQVDbBlob*>(control))
        return ekBlob;
    if (qobject_cast<const TQVXDBCheckBox*>(control))
        return ekCheckBox;
    if (qobject_cast<const TQVXDBLookupComboBox*>(control))
        return ekLookupComboBox;
    if (qobject_cast<const TQVXDBComboBox*>(control))
        return ekComboBox;
    if (qobject_cast<const TQVXDBRadioGroup*>(control))
        return ekRadioGroup;
    if (qobject_cast<const TQVDBNumberBox*>(control))
        return ekNumberBox;
    if (qobject_cast<const TQVXDBCurrencyEdit*>(control))
        return ekCurrencyEdit;
    if (qobject_cast<const TQVXDBRichEdit*>(control))
        return ekRichEdit;
    if (qobject_cast<const TQVXDBMemo*>(control))
        return ekMemo;
    if (qobject_cast<const TQVXDBImage*>(control))
        return ekImage;
    return ekEdit;
}

TEditCharCase ToEditCharCase(TQVCharCase value) {
    // Every value other than upper or lower case maps to ecNormal.
    switch (value) {
    case ccUpperCase:
        return ecUpperCase;
    case ccLowerCase:
        return ecLowerCase;
    default:
        return ecNormal;
    }
}

// The button edit's kind for its field.
TButtonEditStyle ButtonEditStyleFor(const TField* field) {
    // A date field picks its style by comparing the exact mask text. A time-only mask, or any
    // TTimeField, gives besTime, and any other mask gives besDate.
    if (IsDateField(field)) {
        const QString mask = field->EditMask();
        // The designed masks, compared as written.
        if (mask == QLatin1String("!99/99/9999 99:99;1; "))
            return besDateHHMM;
        if (mask == QLatin1String("!99/99/9999 99:99:99;1; "))
            return besDateHHMMSS;
        if (mask == QLatin1String("!99:99;1; ") || qobject_cast<const TTimeField*>(field))
            return besTime;
        return besDate;
    }
    // Fields that are not dates are checked for colour, then file name, then directory.
    if (GetFieldForColor(field))
        return besColor;
    if (IsFileNameField(field))
        return besFile;
    if (IsDirectoryField(field))
        return besFolder;
    // When nothing else matches, a required field gets the find button and any other field gets
    // the ellipsis button.
    return field->Required() ? besFind : besEllipsis;
}

} // namespace

TQVXLayoutControlsDefaults& LayoutControlsDefaults() {
    return DefaultsStore();
}

void ResetLayoutControlsDefaults() {
    // Assigns a default-constructed object over the shared one, so every later reader sees the
    // reset values.
    DefaultsStore() = TQVXLayoutControlsDefaults();
}

// ---------------------------------------------------------------------------

TQVXDBCustomMultiEdit::TQVXDBCustomMultiEdit(QWidget* parent)
    : TQVXDBMultiControls(parent), FCustomLayout(std::make_unique<TQVCustomLayout>()) {
    // These defaults are read only here. A later change to the shared store does not reach panels
    // that already exist.
    FUseReferenceButtons = LayoutControlsDefaults().UseReferenceButtons;
    FNumberBoxEditorOptions = LayoutControlsDefaults().NumberBoxEditorOptions;
    // The popup menu is parented to the panel, and its item is parented to the menu, so Qt deletes
    // both along with the panel.
    Fpm = new TQVXPopupMenu(this);
    auto* item = new TMenuItem(Fpm);
    item->SetCaption(LAYOUT_CAMPI());
    item->SetShortCut(ShortCutOf(Qt::Key_Delete, Qt::ControlModifier));
    // Opens the fields-layout dialog at the menu's position on screen.
    item->OnClick = [this](TMenuItem*) { ChangeFieldsLayout(Fpm->pos()); };
    Fpm->Add(item);
    // Focus changes across the whole application arrive here. FocusChanged keeps only those that
    // move between this panel's own editors.
    connect(qApp, &QApplication::focusChanged, this, &TQVXDBCustomMultiEdit::FocusChanged);
    SetArrangesItsChildren(this);
}

TQVXDBCustomMultiEdit::~TQVXDBCustomMultiEdit() {
    if (BeforeDestroy) {
        BeforeDestroy(this);
        // Cleared once called, because the base destructor calls BeforeDestroy again whenever it
        // is still set.
        BeforeDestroy = nullptr;
    }
    // The focus signal is cut first, so removing a focused editor during teardown cannot reach
    // FocusChanged.
    disconnect(qApp, nullptr, this, nullptr);
    // Called here explicitly, because a virtual call made from the base destructor would reach
    // only the base's empty version.
    DestroyEditControls();
}

// --- layout ----------------------------------------------------------------

void TQVXDBCustomMultiEdit::SetCustomLayout(const QString& text) {
    // A copy is taken so that OnAssignCustomLayout can rewrite the text before it is applied.
    QString value = text;
    if (OnAssignCustomLayout)
        OnAssignCustomLayout(this, value);
    FCustomLayout->SetText(value);
    // Empty text leaves the layout mode unchanged, but the editors are still rebuilt.
    if (!FCustomLayout->isEmpty())
        FLayout = meCustomLayout;
    CreateEditControls();
}

void TQVXDBCustomMultiEdit::SetLayout(TQVXMultiEditLayout value) {
    if (value == FLayout)
        return;
    FLayout = value;
    // A switch to the custom layout only rearranges the editors that already exist.
    if (value == meCustomLayout) {
        ArrangeControls();
        return;
    }
    // Any other mode drops the custom text and rebuilds, one editor per field of the data set.
    FCustomLayout->Clear();
    CreateEditControls();
}

void TQVXDBCustomMultiEdit::SetUseReferenceButtons(bool value) {
    if (value == FUseReferenceButtons)
        return;
    FUseReferenceButtons = value;
    CreateEditControls();
}

void TQVXDBCustomMultiEdit::SetGlyphImageList(TIconFontImageList* value) {
    FGlyphImageList = value;
    // A freed list is forgotten by the panel (QPointer) and by its blob panels.
    for (const QPointer<QWidget>& control : FControlList)
        if (auto* blob = qobject_cast<TQVDbBlob*>(control.data()))
            blob->SetGlyphImageList(value);
}

void TQVXDBCustomMultiEdit::GetEditAreaDimension(int& areaWidth, int& areaHeight) const {
    areaWidth = FEditAreaWidth;
    areaHeight = FEditAreaHeight;
}

bool TQVXDBCustomMultiEdit::InitDictionaryLayout(QString& className, QString& layoutCode) {
    // Both outputs are cleared first, so a caller sees empty strings on every false return. It
    // fails without a default dictionary, without a data set, or when the class name cannot be
    // adjusted.
    className.clear();
    layoutCode.clear();
    TQVDictionary* dictionary = TQVDictionary::GetDefaultDictionary();
    if (!dictionary || !DataSet())
        return false;
    dictionary->Connect(true);
    className = DataSet()->property("QVClassName").toString();
    if (!dictionary->AdjustClassName(className))
        return false;
    layoutCode =
        LayoutName.isEmpty() ? TQVDictionary::GetCodiceLayoutMappaStd(className) : LayoutName;
    return true;
}

bool TQVXDBCustomMultiEdit::LoadDictionaryLayout() {
    QString className;
    QString layoutCode;
    if (!InitDictionaryLayout(className, layoutCode))
        return false;
    TStringList layout;
    // False when the dictionary holds no stored layout. The callers then generate a layout
    // themselves.
    if (!TQVDictionary::GetDefaultDictionary()->GetStandardLayout(className, layoutCode, layout))
        return false;
    FCustomLayout->SetText(layout.Text());
    return true;
}

void TQVXDBCustomMultiEdit::SaveDictionaryLayout() {
    QString className;
    QString layoutCode;
    if (!InitDictionaryLayout(className, layoutCode))
        return;
    TQVDictionary::GetDefaultDictionary()->SaveStandardLayout(className, layoutCode, *FCustomLayout,
                                                              this);
}

void TQVXDBCustomMultiEdit::CreateStandardLayout(TQVXLabelPosition labelPosition,
                                                 TAlignment captionAlignment, int captionWidth) {
    if (!DataSource())
        return;
    // A layout stored in the dictionary wins. Only without one is a layout generated from every
    // field. FLayout is left as it is.
    if (!LoadDictionaryLayout())
        FCustomLayout->CreateLayoutFromDataSet(DataSet(), labelPosition,
                                               QStringLiteral("EditCaption"), captionAlignment,
                                               captionWidth);
    CreateEditControls();
}

void TQVXDBCustomMultiEdit::CreateStandardLayoutForFields(const QString& fieldList,
                                                          TQVXLabelPosition labelPosition,
                                                          TAlignment captionAlignment,
                                                          int captionWidth, QChar delimiter) {
    if (!DataSource())
        return;
    // A layout kept in the dictionary wins over the list, as for the whole data set.
    if (!LoadDictionaryLayout())
        FCustomLayout->CreateLayoutFromFieldList(DataSet(), fieldList, delimiter, labelPosition,
                                                 QStringLiteral("EditCaption"), captionAlignment,
                                                 captionWidth);
    CreateEditControls();
}

void TQVXDBCustomMultiEdit::UpdateLayout() {
    // Rearranges unless the panel is in custom mode with an empty layout. In that case it first
    // builds a standard layout: labels at the left middle, right-justified, with caption width 25.
    if (FLayout != meCustomLayout || !FCustomLayout->isEmpty())
        ArrangeControls();
    else
        CreateStandardLayout(lpLeftMiddle, taRightJustify, 25);
}

void TQVXDBCustomMultiEdit::ClearLayoutAndControls() {
    // The editors are cleared while the layout they were built from still exists.
    ClearEditControls();
    FCustomLayout->Clear();
}

// --- building --------------------------------------------------------------

TEditControlKind TQVXDBCustomMultiEdit::EditControlKindFor(TField* field) const {
    // Collects everything the choice depends on besides the field and its layout line.
    // OnIsReferenceField may mark the field as a reference. The const_cast is there because the
    // handler takes a non-const panel.
    TEditControlChoice choice;
    if (OnIsReferenceField)
        OnIsReferenceField(const_cast<TQVXDBCustomMultiEdit*>(this), field,
                           choice.MarkedAsReference);
    choice.UseReferenceButtons = FUseReferenceButtons;
    choice.NumberBoxOptions = FNumberBoxEditorOptions;
    choice.HtmlViewerRegistered = TQVDbBlob::IsHTMLViewerRegistered();
    return GetEditControlClass(field, FCustomLayout->GetLayoutInfo(field->FieldName()), choice);
}

void TQVXDBCustomMultiEdit::CreateEditControls() {
    // Guards against re-entry while editors are being built or arranged.
    if (UpdatingControls())
        return;
    // This runs before the flag is set, because DestroyEditControls returns at once while the flag
    // is set.
    DestroyEditControls();
    // One repaint per rebuild: updates are suspended, not the panel hidden, so
    // an editor keeps the focus it may have.
    const bool updatesWereEnabled = updatesEnabled();
    setUpdatesEnabled(false);
    // Screen updates come back on every way out, including the early return for an empty data set.
    TScopeExit resumeUpdates([this, updatesWereEnabled] { setUpdatesEnabled(updatesWereEnabled); });
    {
        // The inner scope clears the flag before ArrangeControls. That method also returns at once
        // while the flag is set, so arranging must come after the scope ends.
        TValueRestorer<bool> updating(UpdatingFlag(), true);
        TDataSet* dataSet = DataSet();
        // With no data set, or no fields, the old editors are already gone and nothing is
        // arranged, so the panel stays empty.
        if (!dataSet || dataSet->FieldCount() == 0)
            return;
        // The excluded list is rebuilt from nothing on every rebuild.
        FExcludedFields.clear();
        if (FLayout == meCustomLayout)
            CreateCustomEditControls(dataSet);
        else
            for (int i = 0; i < dataSet->FieldCount(); ++i)
                CreateEditControl(Content(), dataSet->Fields()[i], isEnabled());
    }
    ArrangeControls();
}

void TQVXDBCustomMultiEdit::ExcludeField(const QString& fieldName) {
    // Names are joined with semicolons: excluding "A" and then "B" gives "A;B".
    if (!FExcludedFields.isEmpty())
        FExcludedFields += u';';
    FExcludedFields += fieldName;
}

void TQVXDBCustomMultiEdit::CreateCustomEditControls(TDataSet* dataSet) {
    QWidget* parent = Content();
    int nextGroupTop = 1;
    // Layout lines are walked in order. A line that names a field builds that field's editor
    // inside the current parent. A group line that is not a field opens a new box, and the editors
    // after it go inside that box. Any other line is skipped.
    for (int i = 0; i < FCustomLayout->ItemCount(); ++i) {
        const TQVLayoutInfo* line = FCustomLayout->GetLayoutItem(i);
        if (TField* field = dataSet->FindField(line->FieldName)) {
            CreateEditControl(parent, field, isEnabled());
            continue;
        }
        if (!line->IsGroupLine())
            continue;
        auto* box = new TQVXGroupBox(Content());
        box->SetCaption(line->FieldName);
        QFont bold = box->font();
        bold.setBold(true);
        box->setFont(bold);
        // This placement is only provisional, at tops 1, 101, 201 and so on. ApplyArrangement
        // later sets the real bounds.
        box->SetBounds(0, nextGroupTop, Content()->width(), 100);
        nextGroupTop += 100;
        // The box goes into the list before its editors. DestroyEditControls deletes from the end,
        // so the editors go first.
        FControlList.append(box);
        parent = box;
    }
    // Fields without a line get no editor: listed, so the fields-layout
    // dialog leaves them out.
    for (TField* field : dataSet->Fields())
        if (!FCustomLayout->GetLayoutInfo(field->FieldName()))
            ExcludeField(field->FieldName());
}

QWidget* TQVXDBCustomMultiEdit::CreateEditControl(QWidget* parent, TField* field, bool enabled) {
    const TQVLayoutInfo* line = FCustomLayout->GetLayoutInfo(field->FieldName());
    const TEditControlKind kind = EditControlKindFor(field);
    const TEditorFactory factory = FactoryFor(kind);
    // The field is excluded when there is no creator for its kind, or when the panel is in custom
    // mode and the field has no layout line.
    if (!factory || (FLayout == meCustomLayout && !line)) {
        ExcludeField(field->FieldName());
        return nullptr;
    }
    // A unique_ptr holds the new editor until it is listed, so a throw during setup or in the
    // handler deletes the half-built editor.
    std::unique_ptr<QWidget> control(factory(parent));
    // The editor stays hidden until ApplyArrangement shows it.
    control->hide();
    control->setToolTip(field->DisplayName());
    // FieldOf and the lookups by name read the field back from DataField.
    control->setProperty("DataField", field->FieldName());
    control->setProperty("DataSource", QVariant::fromValue(DataSource()));
    if (TControl* c = AsControl(control.get()))
        c->SetBounds(0, 0, 0, control->height());
    control->setEnabled(enabled);
    // Setup comes before the click relay, because the relay reads the button style that
    // SetupEditor sets.
    SetupEditor(control.get(), field);
    SetupClickRelay(control.get());
    if (OnAfterSetupControl)
        OnAfterSetupControl(this, control.get(), field);
    FControlList.append(control.get());
    return control.release();
}

void TQVXDBCustomMultiEdit::SetupEditor(QWidget* control, TField* field) {
    if (auto* edit = qobject_cast<TQVXDBEdit*>(control)) {
        if (IsIdField(field)) {
            edit->SetCharCase(ecUpperCase);
            edit->SetMaxLength(field->DisplayWidth());
        }
        if (IsPasswordField(field))
            edit->setEchoMode(QLineEdit::Password);
        if (field->DisplayWidth() != 0)
            edit->SetMaxLength(field->DisplayWidth());
    }
    if (auto* buttonEdit = qobject_cast<TQVXDBButtonEdit*>(control)) {
        if (IsIdField(field))
            buttonEdit->SetCharCase(ecUpperCase);
        const TButtonEditStyle style = ButtonEditStyleFor(field);
        buttonEdit->SetButtonEditStyle(style);
        // Only the find and ellipsis styles are given a length limit; date, time, colour, file and
        // folder styles are not.
        if (style == besFind || style == besEllipsis)
            buttonEdit->SetMaxLength(field->DisplayWidth());
    }
    if (auto* currency = qobject_cast<TQVXDBCurrencyEdit*>(control)) {
        if (field->DisplayWidth() != 0)
            currency->SetMaxLength(field->DisplayWidth() + 1);
        currency->SetNumberValues(nvNegative | nvPositive);
    }
    if (auto* memo = qobject_cast<TQVXDBMemo*>(control))
        memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    if (auto* multi = qobject_cast<TQVDbMultiValue*>(control))
        multi->SetContentType(GetMultiValueContentType(field));
    if (auto* blob = qobject_cast<TQVDbBlob*>(control))
        if (FGlyphImageList)
            blob->SetGlyphImageList(FGlyphImageList);
    if (auto* image = qobject_cast<TQVXDBImage*>(control)) {
        image->SetCenter(true);
        image->SetStretch(false);
    }
}

void TQVXDBCustomMultiEdit::SetupClickRelay(QWidget* control) {
    // Without a handler nothing is wired. SetOnButtonEditClick runs this again for every listed
    // editor once a handler is set.
    if (!FOnButtonEditClick)
        return;
    // The handler is checked again at click time, so clearing it later turns the existing relays
    // into no-ops.
    auto relay = [this, control] {
        if (FOnButtonEditClick)
            FOnButtonEditClick(control, FieldOf(control));
    };
    if (auto* buttonEdit = qobject_cast<TQVXDBButtonEdit*>(control)) {
        const TButtonEditStyle style = buttonEdit->ButtonEditStyle();
        // Only the find and ellipsis styles relay a click. Every other style has its click handler
        // removed.
        if (style == besEllipsis || style == besFind)
            buttonEdit->OnButtonEditClick = [relay](QObject*) { relay(); };
        else
            buttonEdit->OnButtonEditClick = nullptr;
    }
    if (auto* buttons = qobject_cast<TQVDbReferenceButtons*>(control))
        buttons->OnLookupButtonClick = [relay](TQVDbReferenceButtons*) { relay(); };
    if (auto* multi = qobject_cast<TQVDbMultiValue*>(control)) {
        multi->OnButtonClick = [relay](QObject*) { relay(); };
        multi->SetOnGetReferenceValue(
            [this, control](QObject*, const QString& id, QString& description) {
                if (OnGetReferenceDesc)
                    OnGetReferenceDesc(control, FieldOf(control), id, description);
            });
    }
    if (auto* combo = qobject_cast<QComboBox*>(control)) {
        // The old connection is removed first, so running the setup more than once does not stack
        // relays.
        disconnect(combo, &QComboBox::activated, this, nullptr);
        connect(combo, &QComboBox::activated, this, relay);
    }
}

void TQVXDBCustomMultiEdit::SetOnButtonEditClick(TControlFieldNotifyEvent handler) {
    FOnButtonEditClick = std::move(handler);
    for (const QPointer<QWidget>& control : FControlList)
        if (control)
            SetupClickRelay(control);
}

void TQVXDBCustomMultiEdit::DestroyEditControls() {
    // The flag is also set while deleting, so data events raised by the deletions cannot start a
    // rebuild or an arrangement.
    if (UpdatingControls())
        return;
    TValueRestorer<bool> updating(UpdatingFlag(), true);
    // Last first: group boxes go after the editors they hold.
    while (!FControlList.isEmpty()) {
        // Each entry is taken off the list before it is deleted, and a QPointer that is already
        // null is skipped. reset() deletes the editor at once.
        QPointer<QWidget> control = FControlList.takeLast();
        if (control)
            std::unique_ptr<QWidget>(control.data()).reset();
    }
    FFocusedListed = nullptr;
}

// --- arranging -------------------------------------------------------------

TField* TQVXDBCustomMultiEdit::FieldOf(QWidget* control) const {
    // Goes through the DataField property. Group boxes, unbound widgets and a missing data set all
    // give null.
    const QString name = GetDataField(control);
    if (name.isEmpty() || !DataSet())
        return nullptr;
    return DataSet()->FindField(name);
}

void TQVXDBCustomMultiEdit::ArrangeControls() {
    // Does nothing while building or arranging, or without a data source and data set.
    if (UpdatingControls() || !DataSource() || !DataSet())
        return;
    if (BeforeArrangeControls)
        BeforeArrangeControls(this);
    TArrangeMetrics metrics;
    GetEditMetrics(font(), true, metrics.CharW, metrics.LineH);
    metrics.PanelWidth = viewport()->width();
    metrics.PanelHeight = viewport()->height();
    metrics.Margin = FMargin;
    metrics.InnerMargin = FInnerMargin;
    metrics.VertPixelSpacing = FVertPixelSpacing;
    metrics.MinOffsetWidth = FMinOffsetWidth;
    metrics.MaxEditControlWidth = FMaxEditControlWidth;
    metrics.DisplayCaptions = FDisplayCaptions;
    metrics.Layout = FLayout;
    // The area size is reset first; it stays zero if arranging throws.
    FEditAreaWidth = 0;
    FEditAreaHeight = 0;

    // The flag stops resizes made while arranging from reaching BoundsChanged or starting a
    // rebuild.
    TValueRestorer<bool> updating(UpdatingFlag(), true);
    const bool updatesWereEnabled = updatesEnabled();
    setUpdatesEnabled(false);
    // Back at the top on every way out, an error included.
    TScopeExit restore([this, updatesWereEnabled] {
        horizontalScrollBar()->setValue(0);
        verticalScrollBar()->setValue(0);
        setUpdatesEnabled(updatesWereEnabled);
    });
    horizontalScrollBar()->setValue(0);
    verticalScrollBar()->setValue(0);

    // Under a non-Windows style the style's text colour is used. Otherwise clDefault lets
    // SetControlAttributes fall back to clWindowText.
    const TColor fontColor = IsNonWindowsStyleActive() ? StyledColor(clWindowText) : clDefault;
    std::vector<TArrangeInput> inputs;
    inputs.reserve(FControlList.size());
    // One input per list entry, in list order. Results are applied by the same index, so
    // ArrangeEditCells must return one item per input.
    for (const QPointer<QWidget>& control : FControlList)
        inputs.push_back(ArrangeInputOf(control));
    const TArrangeResult result = ArrangeEditCells(inputs, metrics);
    for (int i = 0; i < FControlList.size(); ++i)
        ApplyArrangement(FControlList[i], result.Items[i], fontColor);
    FEditAreaWidth = result.EditAreaWidth;
    FEditAreaHeight = result.EditAreaHeight;
    // The content is at least as big as the viewport and scrolls only where the editors need more
    // room. A 300 by 900 area in a 400 by 500 viewport gives content of 400 by 900, with a
    // vertical scroll only.
    Content()->resize(std::max(FEditAreaWidth, viewport()->width()),
                      std::max(FEditAreaHeight, viewport()->height()));
    // Recorded so that BoundsChanged can tell whether the panel really changed size.
    FArrangedSize = size();
    if (AfterArrangeControls)
        AfterArrangeControls(this);
}

QString TQVXDBCustomMultiEdit::CaptionOf(TField* field) const {
    const TQVLayoutInfo* line = FCustomLayout->GetLayoutInfo(field->FieldName());
    const QString text = GetFieldEditCaption(field, line, QStringLiteral("EditCaption"));
    // The layout caption is used only when the field has a layout line; otherwise the field's
    // display label is used.
    return line ? text : field->DisplayLabel();
}

TArrangeInput TQVXDBCustomMultiEdit::ArrangeInputOf(QWidget* control) const {
    TArrangeInput in;
    // A group box adds only the height of its caption.
    if (auto* box = qobject_cast<TQVXGroupBox*>(control)) {
        in.IsGroup = true;
        in.GroupCaptionHeight = QFontMetrics(box->font()).height();
        return in;
    }
    in.Kind = KindOf(control);
    TField* field = FieldOf(control);
    // An editor with no field keeps the default input, which carries only its kind.
    if (!field)
        return in;
    in.Visible = field->Visible();
    in.Line = FCustomLayout->GetLayoutInfo(field->FieldName());
    GetFieldEditSize(field, in.DefaultWidth, in.DefaultHeight);
    // Multi-line fields and reference fields wrap onto a line of their own.
    in.WrapsAlone = IsMultiLineField(field) || IsReferenceField(field);
    in.HasBoundLabel = GetBoundLabel(control) != nullptr;
    const QString caption = CaptionOf(field);
    if (TQVXBoundLabel* label = GetBoundLabel(control)) {
        // Measured in the font it will be drawn with: the styled look marks a
        // required field's caption bold (SetControlAttributes).
        QFont font = label->font();
        if (IsNonWindowsStyleActive())
            font.setBold(field->Required());
        in.LabelPixelWidth = QFontMetrics(font).horizontalAdvance(caption);
    }
    if (auto* check = qobject_cast<TQVXDBCheckBox*>(control)) {
        // The caption is set before measuring, so the size hint includes its text.
        check->SetCaption(caption);
        in.CheckBoxPixelWidth = check->sizeHint().width();
    }
    return in;
}

void TQVXDBCustomMultiEdit::ApplyArrangement(QWidget* control, const TArrangeOutput& out,
                                             TColor fontColor) {
    TControl* c = AsControl(control);
    // A group box gets only its bounds and its visibility.
    if (qobject_cast<TQVXGroupBox*>(control)) {
        if (c)
            c->SetBounds(out.Bounds.x(), out.Bounds.y(), out.Bounds.width(), out.Bounds.height());
        control->setVisible(out.Visible);
        return;
    }
    TField* field = FieldOf(control);
    // Hidden or unbound editors are only hidden; nothing else about them changes.
    if (!out.Visible || !field) {
        control->hide();
        return;
    }
    const QString caption = CaptionOf(field);
    // There are three ways to show a caption. When captions are off, the bound caption is cleared,
    // but a check box still gets its text, because that text is part of the control. A bound label
    // is set up and given the caption. Any other editor takes the caption through its own Caption
    // property.
    if (!out.CaptionShown) {
        SetComponentBoundCaption(control, QString());
        if (qobject_cast<TQVXDBCheckBox*>(control))
            SetControlCaption(control, caption);
    } else if (TQVXBoundLabel* label = GetBoundLabel(control)) {
        label->SetLabelPosition(out.LabelPosition);
        label->SetLabelSpacing(out.LabelSpacing);
        label->SetAlignment(out.LabelAlignment);
        label->SetParentColor(out.LabelParentColor);
        // A negative label width means the label sizes itself to its text.
        if (out.LabelWidth >= 0) {
            label->SetAutoSize(false);
            label->SetWidth(out.LabelWidth);
        } else {
            label->SetAutoSize(true);
        }
        SetComponentBoundCaption(control, caption);
    } else {
        SetControlCaption(control, caption);
    }
    if (auto* check = qobject_cast<TQVXDBCheckBox*>(control)) {
        if (out.CheckBoxAlignmentFromLine)
            field->SetAlignment(FCustomLayout->GetLayoutInfo(field->FieldName())->CaptionAlignment);
        check->SetAutoSize(out.AutoSize);
    }
    if (HasProperty(control, "Collapsed"))
        control->setProperty("Collapsed", out.Collapsed);
    SetControlAttributes(control, field, fontColor);
    // Bounds are set after the attributes and before the editor is shown.
    if (c)
        c->SetBounds(out.Bounds.x(), out.Bounds.y(), out.Bounds.width(), out.Bounds.height());
    control->show();
}

void TQVXDBCustomMultiEdit::SetControlAttributes(QWidget* control, TField* field,
                                                 TColor fontColor) {
    if (!control || !field)
        return;
    // Read-only when the panel is read-only or the field is not editable. TabStop is the opposite,
    // so read-only editors are left out of tabbing.
    const bool readOnly = FReadOnly || !IsFieldEditable(field);
    if (HasProperty(control, "ReadOnly"))
        control->setProperty("ReadOnly", readOnly);
    if (HasProperty(control, "TabStop"))
        control->setProperty("TabStop", !readOnly);
    const bool styled = IsNonWindowsStyleActive();
    auto* check = qobject_cast<TQVXDBCheckBox*>(control);
    if (styled && !check) {
        if (TQVXBoundLabel* label = GetBoundLabel(control)) {
            QFont labelFont = label->font();
            labelFont.setBold(field->Required());
            label->setFont(labelFont);
        }
    }
    // Read-only wins over required, and required wins over the normal colour.
    const TColor color = readOnly            ? ReadOnlyFieldColor()
                         : field->Required() ? RequiredFieldColor()
                                             : EditFieldColor();
    if (check) {
        const TAlignment alignment = field->Alignment();
        // A check box gets no background colour. A centred field alignment becomes right-justified
        // for it.
        check->SetAlignment(alignment == taCenter ? taRightJustify : alignment);
    } else if (HasProperty(control, "Color")) {
        control->setProperty("Color", int(color));
        // The text colour is the styled colour when one is given, otherwise clWindowText.
        // SetFieldTextColor may still replace it for contrast.
        SetFieldTextColor(control, styled && fontColor != clDefault ? fontColor : clWindowText,
                          color);
    }
    if (IsQVStringField(field)) {
        if (auto* combo = qobject_cast<TQVXDBComboBox*>(control)) {
            combo->SetStyle(csDropDown);
            const QStringList values = GetFieldAllowedValues(field)->ToQStringList();
            const QStringList descriptions =
                GetFieldAllowedValueDescriptions(field)->ToQStringList();
            combo->SetValues(values);
            // The descriptions become the items only when there are as many descriptions as
            // values. Three values with two descriptions show the values instead.
            combo->SetItems(!descriptions.isEmpty() && descriptions.size() == values.size()
                                ? descriptions
                                : values);
        }
        if (auto* radio = qobject_cast<TQVXDBRadioGroup*>(control)) {
            // The items show the allowed values, but the values stored are their positions as text
            // ("0", "1" and so on).
            const QStringList values = GetFieldAllowedValues(field)->ToQStringList();
            QStringList indexes;
            for (int i = 0; i < values.size(); ++i)
                indexes << QString::number(i);
            radio->SetItems(values);
            radio->SetValues(indexes);
        }
    }
    if (HasProperty(control, "CharCase")) {
        // An Id keeps the upper case its editor was made with.
        TEditCharCase charCase = ToEditCharCase(GetFieldCharCase(field));
        // A field with no case rule of its own still gets upper case when it is an Id.
        if (charCase == ecNormal && IsIdField(field))
            charCase = ecUpperCase;
        control->setProperty("CharCase", int(charCase));
    }
    if (OnSetControlAttributes)
        OnSetControlAttributes(this, control, field);
}

// --- colours ---------------------------------------------------------------

void SetFieldTextColor(QWidget* control, TColor text, TColor ground) {
    // Body text needs 4.5:1. A dark style's light text does not reach it on
    // the light read-only and required colours of its attributes.
    constexpr double MinContrast = 4.5;
    // Both colours are first passed through the active style.
    const QColor back = TColorToQColor(StyledColor(ground));
    QColor ink = TColorToQColor(StyledColor(text));
    // When the ratio falls below the minimum, the text becomes black or white, whichever contrasts
    // more with the background.
    if (ContrastRatio(ink, back) < MinContrast)
        ink = ContrastRatio(Qt::black, back) >= ContrastRatio(Qt::white, back) ? QColor(Qt::black)
                                                                               : QColor(Qt::white);
    QPalette palette = control->palette();
    palette.setColor(QPalette::Text, ink);
    control->setPalette(palette);
}

TColor TQVXDBCustomMultiEdit::StyleFieldColor(TColor stored, TColor systemColor,
                                              TColor moduleDefault, bool required) const {
    // Under a style with attributes, a colour set explicitly (neither the system colour nor the
    // module default) wins. Otherwise the theme's required or read-only colour is used.
    if (IsNonWindowsStyleActive()) {
        TQVThemeAttribute* attributes = nullptr;
        try {
            GetThemeAttributes(TThemeTable::ActiveStyleName(), attributes);
        } catch (const std::exception& e) {
            // A style without attributes must not break arranging: fall back
            // to the plain rule and say so once.
            if (!FThemeWarned)
                qWarning("Field colours: %s", e.what());
            FThemeWarned = true;
            // A style that yields no attributes also falls through to the plain rule below.
            attributes = nullptr;
        }
        if (attributes) {
            if (stored != systemColor && stored != moduleDefault)
                return stored;
            return required ? attributes->EditRequiredColor : attributes->EditReadonlyColor;
        }
    }
    // The plain rule replaces the system colour with the module default. Unstyled, a required
    // colour left at clInfoBk becomes the default RequiredFieldColor.
    return stored == systemColor ? moduleDefault : stored;
}

TColor TQVXDBCustomMultiEdit::RequiredFieldColor() const {
    return StyleFieldColor(FRequiredFieldColor, clInfoBk,
                           LayoutControlsDefaults().RequiredFieldColor, true);
}

TColor TQVXDBCustomMultiEdit::ReadOnlyFieldColor() const {
    return StyleFieldColor(FReadOnlyFieldColor, clWindow,
                           LayoutControlsDefaults().ReadOnlyFieldColor, false);
}

TColor TQVXDBCustomMultiEdit::EditFieldColor() const {
    // Under a non-Windows style the stored colour is ignored in favour of the style's window
    // colour.
    if (IsNonWindowsStyleActive())
        return StyledColor(clWindow);
    return FEditFieldColor == clWindow ? LayoutControlsDefaults().EditFieldColor : FEditFieldColor;
}

void TQVXDBCustomMultiEdit::SetReadOnly(bool value) {
    FReadOnly = value;
    // Attributes are applied again to every live editor. Group boxes have no field, so
    // SetControlAttributes returns early for them. clDefault means the plain clWindowText is the
    // text colour here.
    for (const QPointer<QWidget>& control : FControlList)
        if (control)
            SetControlAttributes(control, FieldOf(control), clDefault);
}

// --- editors and focus -----------------------------------------------------

QWidget* TQVXDBCustomMultiEdit::GetEditControl(int pos) const {
    // Positions count group boxes too. A position out of range gives null.
    return pos >= 0 && pos < FControlList.size() ? FControlList[pos].data() : nullptr;
}

QWidget* TQVXDBCustomMultiEdit::GetEditControlByField(const TField* field) const {
    return field ? GetEditControlByFieldName(field->FieldName()) : nullptr;
}

QWidget* TQVXDBCustomMultiEdit::GetEditControlByFieldName(const QString& fieldName) const {
    // The field name is compared without regard to case, and the first match wins.
    for (const QPointer<QWidget>& control : FControlList)
        if (control && GetDataField(control).compare(fieldName, Qt::CaseInsensitive) == 0)
            return control;
    return nullptr;
}

QWidget* TQVXDBCustomMultiEdit::GetFocusedEditControl() const {
    QWidget* focused = QApplication::focusWidget();
    // Focus inside a compound editor counts too, through isAncestorOf.
    for (const QPointer<QWidget>& control : FControlList)
        if (control && focused && (control == focused || control->isAncestorOf(focused)))
            return control;
    return nullptr;
}

TField* TQVXDBCustomMultiEdit::GetFocusedField() const {
    QWidget* control = GetFocusedEditControl();
    return control ? FieldOf(control) : nullptr;
}

namespace {

bool CanTakeFocus(const QWidget* control, bool noTabStop) {
    // A control must be visible and enabled and must accept focus. Unless noTabStop is set, it
    // must also accept tab focus.
    if (!control || !control->isVisible() || !control->isEnabled() ||
        control->focusPolicy() == Qt::NoFocus)
        return false;
    return noTabStop || (control->focusPolicy() & Qt::TabFocus) != 0;
}

} // namespace

bool TQVXDBCustomMultiEdit::SetFocusEditControl(int firstControlPos, bool noTabStop) {
    // A negative start is treated as zero. Group boxes are skipped.
    for (int i = std::max(0, firstControlPos); i < FControlList.size(); ++i) {
        QWidget* control = FControlList[i];
        if (qobject_cast<TQVXGroupBox*>(control) || !CanTakeFocus(control, noTabStop))
            continue;
        control->setFocus(Qt::OtherFocusReason);
        return true;
    }
    return false;
}

bool TQVXDBCustomMultiEdit::SetFocusByField(TField* field) {
    if (!field)
        return false;
    // The list, not the panel's children: editors inside group boxes count too.
    bool focused = false;
    for (const QPointer<QWidget>& control : FControlList) {
        // compare gives non-zero for names that differ. Every matching editor is focused in turn,
        // so the last one keeps the focus.
        if (!control || GetDataField(control).compare(field->FieldName(), Qt::CaseInsensitive))
            continue;
        if (!CanTakeFocus(control, true))
            continue;
        control->setFocus(Qt::OtherFocusReason);
        focused = true;
    }
    return focused;
}

bool TQVXDBCustomMultiEdit::SetFocusByFieldName(const QString& fieldName) {
    return DataSet() ? SetFocusByField(DataSet()->FindField(fieldName)) : false;
}

void TQVXDBCustomMultiEdit::SetEditColorByField(const TField* field, TColor bgColor) {
    if (field)
        SetEditColorByFieldName(field->FieldName(), bgColor);
}

void TQVXDBCustomMultiEdit::SetEditColorByFieldName(const QString& fieldName, TColor bgColor) {
    QWidget* control = GetEditControlByFieldName(fieldName);
    // A missing editor, or one without a Color property, is left unchanged.
    if (!HasProperty(control, "Color"))
        return;
    control->setProperty("Color", int(bgColor));
    SetFieldTextColor(control, clWindowText, bgColor);
}

void TQVXDBCustomMultiEdit::SetEditReadOnly(QWidget* editControl, bool isReadOnly) {
    if (HasProperty(editControl, "ReadOnly"))
        editControl->setProperty("ReadOnly", isReadOnly);
}

void TQVXDBCustomMultiEdit::SetEditReadOnlyByFieldName(const QString& fieldName, bool isReadOnly) {
    SetEditReadOnly(GetEditControlByFieldName(fieldName), isReadOnly);
}

QWidget* TQVXDBCustomMultiEdit::ListedControlOf(QWidget* widget) const {
    // Walks up from the widget to the panel and returns the listed editor that contains it. Group
    // boxes are skipped, so they never take part in enter and exit events.
    for (QWidget* w = widget; w && w != this; w = w->parentWidget())
        for (const QPointer<QWidget>& control : FControlList)
            if (control == w && !qobject_cast<TQVXGroupBox*>(w))
                return w;
    return nullptr;
}

void TQVXDBCustomMultiEdit::FocusChanged(QWidget* old, QWidget* now) {
    QWidget* left = ListedControlOf(old);
    QWidget* entered = ListedControlOf(now);
    // Moving the focus within one editor, or between widgets that are not editors, raises no
    // event.
    if (left == entered)
        return;
    // The exit event is sent before the enter event.
    if (left && OnControlExit)
        OnControlExit(left, FieldOf(left));
    if (entered && OnControlEnter)
        OnControlEnter(entered, FieldOf(entered));
}

// --- data events and other behaviour ----------------------------------------

void TQVXDBCustomMultiEdit::DataActiveChanged(bool active) {
    if (!DataSet()) {
        // With no data set the layout text is dropped as well as the editors.
        ClearLayoutAndControls();
        return;
    }
    if (!UpdatingControls()) {
        // Editors are built when the data set becomes active and there are none yet. They are
        // destroyed when it becomes inactive and has no fields.
        if (active && FControlList.isEmpty())
            CreateEditControls();
        else if (!active && DataSet()->FieldCount() == 0)
            DestroyEditControls();
    }
    // On activation the panel either arranges the editors or, in custom mode with no layout,
    // builds the standard one.
    if (active)
        UpdateLayout();
}

void TQVXDBCustomMultiEdit::SetDataSource(TDataSource* value) {
    if (value == DataSource())
        return;
    TQVXDBMultiControls::SetDataSource(value);
    // Existing editors are pointed at the new source instead of being rebuilt.
    for (const QPointer<QWidget>& control : FControlList)
        if (HasProperty(control, "DataSource"))
            control->setProperty("DataSource", QVariant::fromValue(value));
}

void TQVXDBCustomMultiEdit::BoundsChanged() {
    TQVXDBMultiControls::BoundsChanged();
    // Until the first arrangement FArrangedSize is invalid, so nothing happens.
    if (UpdatingControls() || !FArrangedSize.isValid())
        return;
    // Only the horizontal and vertical layouts depend on the panel's size, so only they are
    // rearranged after a real resize.
    if ((FLayout == meHorizontal || FLayout == meVertical) && size() != FArrangedSize) {
        ArrangeControls();
        return;
    }
    // The editors stay; the area still fills the panel, and scrolls only
    // when they need the room.
    Content()->resize(std::max(FEditAreaWidth, viewport()->width()),
                      std::max(FEditAreaHeight, viewport()->height()));
}

void TQVXDBCustomMultiEdit::FontChanged() {
    TQVXDBMultiControls::FontChanged();
    // Arranging is done again, because the character and line sizes it uses come from the font.
    if (!UpdatingControls())
        ArrangeControls();
}

void TQVXDBCustomMultiEdit::mouseReleaseEvent(QMouseEvent* event) {
    TQVXDBMultiControls::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    // A left click on the panel with no editor focused gives the focus to the first editor that
    // can take it, whether or not it is a tab stop.
    if (!GetFocusedEditControl())
        SetFocusEditControl(0, true);
    if (OnClick)
        OnClick(this);
}

void TQVXDBCustomMultiEdit::ChangeFieldsLayout(const QPoint& pos) {
    TDataSet* dataSet = DataSet();
    if (!dataSet)
        return;
    const bool wasActive = dataSet->Active();
    if (dataSet->State() == dsEdit || dataSet->State() == dsInsert)
        dataSet->Post();
    // A cancelled dialog changes nothing. The excluded fields are passed so the dialog leaves them
    // out.
    if (!ShowFieldsLayoutDialog(dataSet, pos.x(), pos.y(), FExcludedFields))
        return;
    // A data set that was open before the dialog but is closed after it is opened again.
    if (wasActive && !dataSet->Active())
        dataSet->Open();
    // The editors are rebuilt from the changed layout before AfterLayoutChanged is told.
    CreateEditControls();
    if (AfterLayoutChanged)
        AfterLayoutChanged(this);
}

// ---------------------------------------------------------------------------

TQVXDBMultiEdit::TQVXDBMultiEdit(QWidget* parent) : TQVXDBCustomMultiEdit(parent) {}
