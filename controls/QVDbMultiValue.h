#pragma once

// The multi-value control: a list of values that a data set keeps in one text
// field, separated by ";". A row of small buttons on top (add, remove, look
// up, clear) and a list box below; a pop-up menu offers the same commands.
//
// Each content type has a storage form (what the field holds, the same in
// every locale) and a display form (what the list shows, in the user's
// locale):
//   mcReference  key in upper case       key, ": " and the provider's description
//   mcDate       "YYYYMMDD"              the short date
//   mcInteger    digits                  digits
//   mcCurrency   "1234.50"               "#,##0.00" with the locale's separators
//   mcFloat      "3.5000"                the locale's default float text
//   mcString     the text                the text
// The field is the master: every command writes the whole list back, and a
// change of the field from outside loads it again.

#include "controls/QVXCtrls.h"
#include "controls/QVXExtCtrls.h"

#include "foundation/QVFields.h"
#include "platform/db/DB.h"
#include "platform/rtl/Variants.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Menus.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class TBitBtn;
class TIconFontImageList;

// A typed value of a content type: a number (integers, amounts, floats and
// dates as days), a text, or none (a part that could not be read).
struct TMultiValue {
    enum class Kind { None, Number, Text };
    Kind ValueKind = Kind::None;
    double Number = 0;
    QString Text;

    static TMultiValue FromNumber(double value) { return {Kind::Number, value, {}}; }
    static TMultiValue FromText(const QString& value) { return {Kind::Text, 0, value}; }
};

// Storage form -> typed value; nothing for an empty or unreadable part.
std::optional<TMultiValue> ParseMultiValue(TMultiValueContentType type, const QString& stored);
// Typed value -> display form, in the current format settings.
QString FormatMultiValue(TMultiValueContentType type, const TMultiValue& value);
// Typed value -> storage form.
QString MultiValueToFieldText(TMultiValueContentType type, const TMultiValue& value);
// The order of two typed values of a type: negative, 0 or positive. A value
// that could not be read comes first.
int CompareMultiValues(const TMultiValue& a, const TMultiValue& b);
// Whether a reference key is a GUID: 32 hexadecimal characters, or a GUID
// written with braces and dashes.
bool IsGuidKey(const QString& key);

// Asks the user for a value to add: true with the value on OK. The dialog
// depends on the content type (upper-case text, date, integer, amount with 2
// decimals, number with 4 decimals, text).
using TMultiValueInput = std::function<bool(TMultiValueContentType type, const QString& caption,
                                            const QString& prompt, TMultiValue& value)>;
// The input dialogs of the control library.
bool InputMultiValue(TMultiValueContentType type, const QString& caption, const QString& prompt,
                     TMultiValue& value);

// Gives the description of a reference key (left empty when there is none).
using TGetReferenceValue =
    std::function<void(QObject* sender, const QString& id, QString& description)>;

class TQVMultiDataLink;

class TQVDbMultiValue : public TQVXBoundControl<TPanel, bcRoom> {
    Q_OBJECT
    QVX_BOUND_PROPERTIES
    Q_PROPERTY(int ContentType READ ContentTypeValue WRITE SetContentTypeValue)
    Q_PROPERTY(bool Sorted READ Sorted WRITE SetSorted)
    Q_PROPERTY(int ShortCut READ ShortCut WRITE SetShortCut)
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
    Q_PROPERTY(TDataSource* DataSource READ DataSource WRITE SetDataSource)
    Q_PROPERTY(QString DataField READ DataField WRITE SetDataField)
    Q_PROPERTY(int Color READ ListColor WRITE SetListColor)

public:
    explicit TQVDbMultiValue(QWidget* parent = nullptr);
    ~TQVDbMultiValue() override;

    TMultiValueContentType ContentType() const { return FContentType; }
    void SetContentType(TMultiValueContentType value);
    int ContentTypeValue() const { return FContentType; }
    void SetContentTypeValue(int value) { SetContentType(TMultiValueContentType(value)); }
    bool Sorted() const { return FSorted; }
    void SetSorted(bool value);
    int ShortCut() const { return FShortCut; }
    void SetShortCut(int value) { FShortCut = value; }
    bool ReadOnly() const;
    void SetReadOnly(bool value);
    TDataSource* DataSource() const;
    void SetDataSource(TDataSource* value);
    QString DataField() const;
    void SetDataField(const QString& value);
    TField* Field() const;
    TColor ListColor() const;
    void SetListColor(TColor value);
    // Sets the cursor on the control and on its buttons panel.
    void SetCursor(Qt::CursorShape shape);

    // The lookup command.
    std::function<void(QObject* sender)> OnButtonClick;
    const TGetReferenceValue& OnGetReferenceValue() const { return FOnGetReferenceValue; }
    // Forgets the last loaded text and loads the values again.
    void SetOnGetReferenceValue(TGetReferenceValue value);
    // How AddValue asks for the value (the input dialogs unless replaced).
    TMultiValueInput InputValue = InputMultiValue;

    // The commands.
    void AddValue();
    void DeleteValue();
    void LookupValue();
    void DeleteAllValues();

    // The values in display form, in list order, and what the list shows.
    QStringList Values() const;
    QStringList ShownItems() const;
    TQVXListBox* ListBox() const { return FListBox; }
    TQVXPanel* ButtonsPanel() const { return FButtonsPanel; }
    TBitBtn* AddButton() const { return FAddButton; }
    TBitBtn* RemoveButton() const { return FRemoveButton; }
    TBitBtn* LookupButton() const { return FLookupButton; }
    TBitBtn* ClearButton() const { return FClearButton; }
    TPopupMenu* PopUpMenu() const { return FPopupMenu; }
    TFieldDataLink& DataLink();

    // Loads the values from the field (unless its text did not change).
    void LoadValues();
    void UpdateButtons();
    void ArrangeButtons();
    // The buttons follow the new width.
    void SetBounds(int left, int top, int width, int height) override;

protected:
    virtual TBitBtn* CreateButton(const QString& hint, const QString& resName,
                                  std::function<void()> onClick);
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void ParentChanged() override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    friend class TQVMultiDataLink;

    // One value: typed (none for a part that could not be read), shown, stored.
    struct TItem {
        std::optional<TMultiValue> Value;
        QString Display;
        QString Storage;
    };

    std::unique_ptr<TQVMultiDataLink> FDataLink;
    TQVXListBox* FListBox = nullptr;
    TQVXPanel* FButtonsPanel = nullptr;
    TBitBtn* FAddButton = nullptr;
    TBitBtn* FRemoveButton = nullptr;
    TBitBtn* FLookupButton = nullptr;
    TBitBtn* FClearButton = nullptr;
    TPopupMenu* FPopupMenu = nullptr;
    TMenuItem* FAddItem = nullptr;
    TMenuItem* FRemoveItem = nullptr;
    TMenuItem* FLookupItem = nullptr;
    TMenuItem* FClearItem = nullptr;
    TIconFontImageList* FGlyphs = nullptr;
    std::vector<TItem> FValues;
    QString FOldValue;
    bool FOldValueSet = false;
    bool FUpdatingField = false;
    TMultiValueContentType FContentType = mcReference;
    bool FSorted = true;
    int FShortCut = 114;
    TGetReferenceValue FOnGetReferenceValue;

    void EnsureEditing();
    void DataEvent(TDataEvent event, TField* field);
    // Inserts a value at its place; with checkDuplicate a value already in the
    // list raises. Returns the display text.
    QString InsertValue(TItem item, bool checkDuplicate);
    void WriteValues();
    void RefreshList();
    void ForgetOldValue();
    bool RunKeyCommand(QKeyEvent* event);
};
