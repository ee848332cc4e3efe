/*
 * Connects a scroll-box panel to a data source. The panel owns a TQVXMultiDataLink, and the link
 * passes each data-source event on to one virtual step of TQVXDBMultiControls. In this base those
 * steps do nothing. The free helpers at the end read or write a published property by name, and do
 * nothing when the component does not declare that property.
 */
#include "QVXLayoutBase.h"

#include "controls/QVXTypes.h"

#include <QEvent>
#include <QVariant>

TQVXMultiDataLink::TQVXMultiDataLink(TQVXDBMultiControls* panel) : FPanel(panel) {
    SetVisualControl(true);
}

void TQVXMultiDataLink::ActiveChanged() {
    // The panel is told whether the link is now active, so one step covers both opening and
    // closing.
    FPanel->DataActiveChanged(Active());
}

void TQVXMultiDataLink::DataSetChanged() {
    FPanel->DataSetChanged();
}

void TQVXMultiDataLink::EditingChanged() {
    FPanel->DataEditingChanged();
}

// Only a non-null field reaches the panel. SetSelectedField then keeps it only if some editor
// takes the focus.
void TQVXMultiDataLink::FocusControl(TField** field) {
    if (field && *field)
        FPanel->SetSelectedField(*field);
}

void TQVXMultiDataLink::LayoutChanged() {
    FPanel->DataLayoutChanged();
}

void TQVXMultiDataLink::RecordChanged(TField* field) {
    // Only the call with no field reaches the panel, as DataRecordChanged. Calls that name a field
    // stop here.
    if (!field)
        FPanel->DataRecordChanged();
}

void TQVXMultiDataLink::UpdateData() {
    FPanel->DataUpdateData();
}

// ---------------------------------------------------------------------------

TQVXDBMultiControls::TQVXDBMultiControls(QWidget* parent)
    : TQVXScrollBox(parent), FDataLink(std::make_unique<TQVXMultiDataLink>(this)) {
    // Keeps the current position and gives the panel a starting size of 200 by 200.
    SetBounds(Left(), Top(), 200, 200);
    SetBorderStyle(bsSingle);
    // Sunken like an input area, unless the program wants everything flat.
    SetBevelOuter(bvLowered);
}

TQVXDBMultiControls::~TQVXDBMultiControls() {
    // Runs while the link is still attached, so the handler can still see the data source.
    if (BeforeDestroy)
        BeforeDestroy(this);
    // The link goes first: no data event may reach a half-destroyed panel.
    FDataLink->SetDataSource(nullptr);
}

void TQVXDBMultiControls::SetDataSource(TDataSource* value) {
    if (value == FDataLink->DataSource())
        return;
    FDataLink->SetDataSource(value);
}

void TQVXDBMultiControls::SetSelectedField(TField* value) {
    // In this base SetFocusByField always returns false, so the selection changes only when a
    // subclass focuses an editor.
    if (SetFocusByField(value))
        FSelectedField = value;
}

void TQVXDBMultiControls::CreateEditControls() {
    if (!FUpdatingControls)
        DestroyEditControls();
}

bool TQVXDBMultiControls::SetFocusByField(TField* field) {
    (void)field;
    return false;
}

void TQVXDBMultiControls::ClearEditControls() {
    if (!FUpdatingControls)
        DestroyEditControls();
}

void TQVXDBMultiControls::changeEvent(QEvent* event) {
    TQVXScrollBox::changeEvent(event);
    if (event->type() == QEvent::FontChange && OnFontChange)
        OnFontChange(this);
}

// ---------------------------------------------------------------------------

namespace {

bool HasProperty(const QObject* component, const char* name) {
    // Only properties declared in the meta-object count; a dynamic property set at run time is not
    // found. A null component gives false.
    return component && component->metaObject()->indexOfProperty(name) >= 0;
}

} // namespace

void SetComponentBoundCaption(QObject* component, const QString& text) {
    if (HasProperty(component, "BoundCaption"))
        component->setProperty("BoundCaption", text);
}

void SetControlCaption(QObject* component, const QString& text) {
    if (HasProperty(component, "Caption"))
        component->setProperty("Caption", text);
}

TQVXBoundLabel* GetBoundLabel(QObject* control) {
    if (!HasProperty(control, "BoundLabel"))
        return nullptr;
    // The stored value is converted to a label pointer, and a null pointer is returned when the
    // property is absent.
    return control->property("BoundLabel").value<TQVXBoundLabel*>();
}

QString GetDataField(QObject* component) {
    if (!HasProperty(component, "DataField"))
        return {};
    return component->property("DataField").toString();
}
