#pragma once

// The base of the data-entry panel: a scroll box bound to a data source, whose
// link forwards every data event to an overridable step. The panel itself
// (QVXLayoutControls) builds the editors; this base only knows when to.

#include "controls/QVXForms.h"
#include "platform/db/DB.h"

#include <functional>
#include <memory>

class TQVXBoundLabel;
class TQVXDBMultiControls;

// Forwards the data source's events to the panel.
class TQVXMultiDataLink : public TFieldDataLink {
public:
    explicit TQVXMultiDataLink(TQVXDBMultiControls* panel);

protected:
    void ActiveChanged() override;
    void DataSetChanged() override;
    void EditingChanged() override;
    void FocusControl(TField** field) override;
    void LayoutChanged() override;
    void RecordChanged(TField* field) override;
    void UpdateData() override;

private:
    TQVXDBMultiControls* FPanel;
};

class TQVXDBMultiControls : public TQVXScrollBox {
    Q_OBJECT
    Q_PROPERTY(TDataSource* DataSource READ DataSource WRITE SetDataSource)
    Q_PROPERTY(int ClientBorderWidth READ ClientBorderWidth WRITE SetClientBorderWidth)

public:
    explicit TQVXDBMultiControls(QWidget* parent = nullptr);
    ~TQVXDBMultiControls() override;

    TDataSource* DataSource() const { return FDataLink->DataSource(); }
    // Ignored when unchanged.
    virtual void SetDataSource(TDataSource* value);
    TDataSet* DataSet() const { return FDataLink->DataSet(); }
    TQVXMultiDataLink* DataLink() const { return FDataLink.get(); }

    TField* SelectedField() const { return FSelectedField; }
    // Set only when focusing its editor succeeds.
    void SetSelectedField(TField* value);

    int ClientBorderWidth() const { return FClientBorderWidth; }
    void SetClientBorderWidth(int value) { FClientBorderWidth = value; }
    // True while editors are being built or arranged: stops re-entry.
    bool UpdatingControls() const { return FUpdatingControls; }

    // The steps the data link drives; empty here.
    virtual void CreateEditControls();
    virtual void DestroyEditControls() {}
    virtual void ArrangeControls() {}
    virtual void DataLayoutChanged() { ArrangeControls(); }
    virtual void DataRecordChanged() {}
    virtual void DataSetChanged() {}
    virtual void DataActiveChanged(bool active) { (void)active; }
    virtual void DataUpdateData() {}
    virtual void DataEditingChanged() {}
    virtual bool SetFocusByField(TField* field);
    virtual void ClearEditControls();

    std::function<void(QObject* Sender)> AfterLayoutChanged;
    std::function<void(QObject* Sender)> BeforeDestroy;
    std::function<void(QObject* Sender)> OnFontChange;

protected:
    // The flag for a TValueRestorer while building or arranging.
    bool& UpdatingFlag() { return FUpdatingControls; }

    void changeEvent(QEvent* event) override;

private:
    std::unique_ptr<TQVXMultiDataLink> FDataLink;
    QPointer<TField> FSelectedField;
    int FClientBorderWidth = 8;
    bool FUpdatingControls = false;
};

// Operations by published property name, for any component.

// Sets "BoundCaption" when the component has it.
void SetComponentBoundCaption(QObject* component, const QString& text);
// Sets "Caption" when the component has it.
void SetControlCaption(QObject* component, const QString& text);
// The bound label in "BoundLabel", or none.
TQVXBoundLabel* GetBoundLabel(QObject* control);
// The text in "DataField", or empty.
QString GetDataField(QObject* component);
