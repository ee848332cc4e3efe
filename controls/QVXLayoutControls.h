#pragma once

// The data-entry panel: one editor per field of a data set, chosen by the
// field's kind (QVXLayoutEngine's GetEditControlClass), placed on a grid of
// character cells by a layout's lines or an automatic pattern, and coloured by
// the field's state (required, read-only, editable). The panel owns its editors
// through their parents; its list keeps them in creation order.

#include "controls/QVXLayoutBase.h"
#include "controls/QVXLayoutEngine.h"
#include "controls/QVXMenus.h"
#include "foundation/QVLayouts.h"
#include "platform/gui/Graphics.h"
#include "platform/ui/IconFont.h"

#include <QList>
#include <QPoint>
#include <QPointer>

#include <functional>
#include <memory>

// Module defaults, set at start-up (the main window sets the required colour).
struct TQVXLayoutControlsDefaults {
    TColor RequiredFieldColor = clInfoBk;
    TColor EditFieldColor = clWindow;
    TColor ReadOnlyFieldColor = clWindow;
    bool UseReferenceButtons = false;
    TNumberBoxEditorOptions NumberBoxEditorOptions = 0;
};
TQVXLayoutControlsDefaults& LayoutControlsDefaults();
// Back to the values above (start-up and tests).
void ResetLayoutControlsDefaults();

// Gives a field's editor the text colour when that reads on the editor's
// ground at 4.5:1, else the black or white that reads better.
void SetFieldTextColor(QWidget* control, TColor text, TColor ground);

using TControlFieldNotifyEvent = std::function<void(QObject* Sender, TField* Field)>;
using TControlFieldGetRefDescEvent =
    std::function<void(QObject* Sender, TField* Field, const QString& Id, QString& Description)>;
using TControlFieldEvent =
    std::function<void(QObject* Sender, QWidget* Control, TField* RelatedField)>;
using TSetFlagFieldEvent = std::function<void(QObject* Sender, TField* Field, bool& Flag)>;
using TQVCustomLayoutEvent = std::function<void(QObject* Sender, QString& Layout)>;

class TQVXDBCustomMultiEdit : public TQVXDBMultiControls {
    Q_OBJECT

public:
    explicit TQVXDBCustomMultiEdit(QWidget* parent = nullptr);
    ~TQVXDBCustomMultiEdit() override;

    // --- layout
    TQVCustomLayout& CustomLayout() { return *FCustomLayout; }
    QString CustomLayoutText() const { return FCustomLayout->Text(); }
    // The text passes OnAssignCustomLayout; a non-empty one switches to the
    // custom layout. Then the editors are built again.
    void SetCustomLayout(const QString& text);
    TQVXMultiEditLayout Layout() const { return FLayout; }
    void SetLayout(TQVXMultiEditLayout value);
    QString LayoutName;

    bool DisplayCaptions() const { return FDisplayCaptions; }
    void SetDisplayCaptions(bool value) { SetArranged(FDisplayCaptions, value); }
    int MaxEditControlWidth() const { return FMaxEditControlWidth; }
    void SetMaxEditControlWidth(int value) { SetArranged(FMaxEditControlWidth, value); }
    int MinOffsetWidth() const { return FMinOffsetWidth; }
    void SetMinOffsetWidth(int value) { SetArranged(FMinOffsetWidth, value); }
    int Margin() const { return FMargin; }
    void SetMargin(int value) { SetArranged(FMargin, value); }
    int InnerMargin() const { return FInnerMargin; }
    void SetInnerMargin(int value) { SetArranged(FInnerMargin, value); }
    int VertPixelSpacing() const { return FVertPixelSpacing; }
    void SetVertPixelSpacing(int value) { SetArranged(FVertPixelSpacing, value); }
    TNumberBoxEditorOptions NumberBoxEditorOptions() const { return FNumberBoxEditorOptions; }
    void SetNumberBoxEditorOptions(TNumberBoxEditorOptions value) {
        SetArranged(FNumberBoxEditorOptions, value);
    }
    bool UseReferenceButtons() const { return FUseReferenceButtons; }
    void SetUseReferenceButtons(bool value);

    // --- colours, as the active style shows them
    TColor RequiredFieldColor() const;
    void SetRequiredFieldColor(TColor value) { SetArranged(FRequiredFieldColor, value); }
    TColor EditFieldColor() const;
    void SetEditFieldColor(TColor value) { SetArranged(FEditFieldColor, value); }
    TColor ReadOnlyFieldColor() const;
    void SetReadOnlyFieldColor(TColor value) { SetArranged(FReadOnlyFieldColor, value); }

    bool ReadOnly() const { return FReadOnly; }
    // Applies the attributes to every editor again.
    void SetReadOnly(bool value);

    // Passed on to every blob panel; a freed list is forgotten.
    TIconFontImageList* GlyphImageList() const { return FGlyphImageList; }
    void SetGlyphImageList(TIconFontImageList* value);

    int EditAreaWidth() const { return FEditAreaWidth; }
    int EditAreaHeight() const { return FEditAreaHeight; }
    void GetEditAreaDimension(int& areaWidth, int& areaHeight) const;
    // The fields that got no editor, ";" between names.
    const QString& ExcludedFields() const { return FExcludedFields; }

    // --- building
    void CreateStandardLayout(TQVXLabelPosition labelPosition, TAlignment captionAlignment,
                              int captionWidth);
    void CreateStandardLayoutForFields(const QString& fieldList, TQVXLabelPosition labelPosition,
                                       TAlignment captionAlignment, int captionWidth,
                                       QChar delimiter);
    void RefreshLayout() { ArrangeControls(); }
    void RecreateLayout() { CreateEditControls(); }
    void UpdateLayout();
    bool LoadDictionaryLayout();
    void SaveDictionaryLayout();
    void ClearLayoutAndControls();

    void CreateEditControls() override;
    void DestroyEditControls() override;
    void ArrangeControls() override;
    void DataActiveChanged(bool active) override;
    void SetDataSource(TDataSource* value) override;

    // --- the editors
    const QList<QPointer<QWidget>>& ControlList() const { return FControlList; }
    QWidget* GetEditControl(int pos) const;
    int EditControlCount() const { return static_cast<int>(FControlList.size()); }
    QWidget* GetEditControlByField(const TField* field) const;
    QWidget* GetEditControlByFieldName(const QString& fieldName) const;
    QWidget* GetFocusedEditControl() const;
    TField* GetFocusedField() const;
    bool SetFocusEditControl(int firstControlPos, bool noTabStop);
    bool SetFocusEdit() { return SetFocusEditControl(0, false); }
    bool SetFocusByField(TField* field) override;
    bool SetFocusByFieldName(const QString& fieldName);
    void SetEditColorByField(const TField* field, TColor bgColor);
    void SetEditColorByFieldName(const QString& fieldName, TColor bgColor);
    void SetEditReadOnly(QWidget* editControl, bool isReadOnly);
    void SetEditReadOnlyByFieldName(const QString& fieldName, bool isReadOnly);
    TQVXDBCustomMultiEdit* ScrollBox() { return this; }
    TQVXDBCustomMultiEdit* InternalScrollBox() { return this; }

    // The menu with "Change fields layout"; not attached to the panel.
    TQVXPopupMenu* Fpm = nullptr;
    // Runs "Change fields layout" with the dialog opened at pos.
    void ChangeFieldsLayout(const QPoint& pos);

    // --- events
    const TControlFieldNotifyEvent& OnButtonEditClick() const { return FOnButtonEditClick; }
    // Assigning sets up the click relays of every editor again.
    void SetOnButtonEditClick(TControlFieldNotifyEvent handler);
    TControlFieldGetRefDescEvent OnGetReferenceDesc;
    TControlFieldNotifyEvent OnControlEnter;
    TControlFieldNotifyEvent OnControlExit;
    std::function<void(QObject* Sender)> OnClick;
    std::function<void(QObject* Sender)> BeforeArrangeControls;
    std::function<void(QObject* Sender)> AfterArrangeControls;
    TQVCustomLayoutEvent OnAssignCustomLayout;
    TSetFlagFieldEvent OnIsReferenceField;
    TControlFieldEvent OnAfterSetupControl;
    TControlFieldEvent OnSetControlAttributes;

    // The editor kind this panel gives the field (its choice rules and events).
    TEditControlKind EditControlKindFor(TField* field) const;
    // Read-only state, tab stop, colour, combo values and letter case of one editor.
    void SetControlAttributes(QWidget* control, TField* field, TColor fontColor);

protected:
    // A size change re-arranges the wrapping layouts; a font change every
    // layout, whose cells are measured in the font (a scaled form's panel).
    void BoundsChanged() override;
    void FontChanged() override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    template <class T> void SetArranged(T& member, T value) {
        if (member == value)
            return;
        member = value;
        ArrangeControls();
    }
    void CreateCustomEditControls(TDataSet* dataSet);
    void ExcludeField(const QString& fieldName);
    QWidget* CreateEditControl(QWidget* parent, TField* field, bool enabled);
    void SetupEditor(QWidget* control, TField* field);
    void SetupClickRelay(QWidget* control);
    QString CaptionOf(TField* field) const;
    TArrangeInput ArrangeInputOf(QWidget* control) const;
    void ApplyArrangement(QWidget* control, const TArrangeOutput& out, TColor fontColor);
    void FocusChanged(QWidget* old, QWidget* now);
    QWidget* ListedControlOf(QWidget* widget) const;
    TField* FieldOf(QWidget* control) const;
    TColor StyleFieldColor(TColor stored, TColor systemColor, TColor moduleDefault,
                           bool required) const;
    bool InitDictionaryLayout(QString& className, QString& layoutCode);

    std::unique_ptr<TQVCustomLayout> FCustomLayout;
    QList<QPointer<QWidget>> FControlList;
    TQVXMultiEditLayout FLayout = meCustomLayout;
    bool FDisplayCaptions = true;
    int FMaxEditControlWidth = 80;
    int FMinOffsetWidth = 2;
    int FMargin = 8;
    int FInnerMargin = 4;
    int FVertPixelSpacing = 1;
    TColor FRequiredFieldColor = clInfoBk;
    TColor FEditFieldColor = clWindow;
    TColor FReadOnlyFieldColor = clWindow;
    bool FReadOnly = false;
    bool FUseReferenceButtons = false;
    TNumberBoxEditorOptions FNumberBoxEditorOptions = 0;
    QPointer<TIconFontImageList> FGlyphImageList;
    int FEditAreaWidth = 0;
    int FEditAreaHeight = 0;
    QSize FArrangedSize;
    QString FExcludedFields;
    TControlFieldNotifyEvent FOnButtonEditClick;
    QPointer<QWidget> FFocusedListed;
    mutable bool FThemeWarned = false;
};

// The panel as forms place it: every property published.
class TQVXDBMultiEdit : public TQVXDBCustomMultiEdit {
    Q_OBJECT
    Q_PROPERTY(QString CustomLayout READ CustomLayoutText WRITE SetCustomLayout)
    Q_PROPERTY(int Layout READ LayoutValue WRITE SetLayoutValue)
    Q_PROPERTY(bool DisplayCaptions READ DisplayCaptions WRITE SetDisplayCaptions)
    Q_PROPERTY(int MaxEditControlWidth READ MaxEditControlWidth WRITE SetMaxEditControlWidth)
    Q_PROPERTY(int MinOffsetWidth READ MinOffsetWidth WRITE SetMinOffsetWidth)
    Q_PROPERTY(int Margin READ Margin WRITE SetMargin)
    Q_PROPERTY(int InnerMargin READ InnerMargin WRITE SetInnerMargin)
    Q_PROPERTY(int VertPixelSpacing READ VertPixelSpacing WRITE SetVertPixelSpacing)
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
    Q_PROPERTY(bool UseReferenceButtons READ UseReferenceButtons WRITE SetUseReferenceButtons)

public:
    explicit TQVXDBMultiEdit(QWidget* parent = nullptr);
    int LayoutValue() const { return Layout(); }
    void SetLayoutValue(int value) { SetLayout(static_cast<TQVXMultiEditLayout>(value)); }
};
