#pragma once

// The library's data-aware editors: the data-aware controls with the bound
// caption label, an IsEmpty test and a few rules of their own (the combo box's
// stored values, the content operations of the memo and rich edit, the
// immediate update of the check box and radio group). The data-entry panel
// creates them at run time, one per field.

#include "controls/QVXCtrls.h"

#include "platform/ui/DBCtrls.h"
#include "platform/ui/IconFont.h"
#include "platform/ui/Menus.h"

#include <QFont>

#include <functional>

// ---------------------------------------------------------------------------
// File-dialog options of the content operations

namespace FileDialogOptions {
enum : unsigned {
    ofOverwritePrompt = 1u << 0,
    ofHideReadOnly = 1u << 1,
    ofPathMustExist = 1u << 2,
    ofFileMustExist = 1u << 3,
    ofEnableSizing = 1u << 4,
};
} // namespace FileDialogOptions
using TOpenDialogOptions = unsigned;

constexpr TOpenDialogOptions DefaultOpenDialogOptions =
    FileDialogOptions::ofHideReadOnly | FileDialogOptions::ofPathMustExist |
    FileDialogOptions::ofFileMustExist | FileDialogOptions::ofEnableSizing;
constexpr TOpenDialogOptions DefaultSaveDialogOptions =
    FileDialogOptions::ofOverwritePrompt | FileDialogOptions::ofHideReadOnly |
    FileDialogOptions::ofPathMustExist | FileDialogOptions::ofEnableSizing;

// ---------------------------------------------------------------------------
// The editor windows, reached through replaceable hooks

// What the memo's and rich edit's "Show content" hands to the editor window.
struct TContentEditorRequest {
    QString Caption; // the field's display label
    QFont Font;      // the memo's font
    QString Filter;  // the file dialogs' filter
    TOpenDialogOptions SaveOptions = DefaultSaveDialogOptions;
    TOpenDialogOptions OpenOptions = DefaultOpenDialogOptions;
    // The edits will not be kept: the editor may show the text read-only.
    bool ViewOnly = false;
};

// Edits a plain text modally; true (with the text changed) on OK.
using TTextContentEditor = std::function<bool(QString& text, const TContentEditorRequest&)>;
// Edits RTF modally; true (with the RTF changed) on OK.
using TRichContentEditor = std::function<bool(QByteArray& rtf, const TContentEditorRequest&)>;

// The editors the program's start-up installs; empty ones restore the state
// before start-up, where "Show content" raises.
void SetContentEditors(TTextContentEditor textEditor, TRichContentEditor richEditor);

// ---------------------------------------------------------------------------
// Content operations

// The four content commands of a memo or rich edit, each bound to its control.
class IEditorContentOperations {
public:
    virtual ~IEditorContentOperations();
    virtual std::function<void()> LoadContentFromFileOperation() = 0;
    virtual std::function<void()> SaveContentToFileOperation() = 0;
    virtual std::function<void()> EditContentOperation() = 0;
    virtual std::function<void()> ClearContentOperation() = 0;
    // Whether Load and Delete may change the content now.
    virtual bool ContentChangeable() const = 0;
};

// The pop-up menu of a memo or rich edit: Load, Save, Show and Delete content,
// with their icons. The two that change the content are disabled while the
// owner cannot change it.
class TQVXEditorPopUpMenu : public TPopupMenu {
    Q_OBJECT
public:
    explicit TQVXEditorPopUpMenu(QWidget* owner);

    TIconFontImageList* IconList() const { return FIcons; }
    // Enables the items as the owner's state allows.
    void UpdateItems();

private:
    TIconFontImageList* FIcons;
    IEditorContentOperations* FOperations = nullptr;
};

// The text of a memo file: UTF-8 with or without a byte-order mark, any line
// end, given back with "\n" breaks. Invalid UTF-8 raises an EConvertError
// naming the file.
QString DecodeMemoFile(const QByteArray& bytes, const QString& fileName);
// The memo's text as its file holds it: UTF-8 without a byte-order mark, "\n" breaks.
QByteArray EncodeMemoFile(const QString& text);

// ---------------------------------------------------------------------------
// The combo box's stored values

// The index of a field's text: first an exact, case-sensitive match in
// values, else the case-insensitive exact match in items; -1 for none.
int FindComboValueIndex(const QStringList& values, const QStringList& items, const QString& text);
// What the combo shows for a field's text: the item of its index, else the text.
QString ComboValueToDisplay(const QStringList& values, const QStringList& items,
                            const QString& fieldText);
// What the field stores for a shown text: the value of the item matching it
// (ignoring case), else the text as shown.
QString ComboDisplayToValue(const QStringList& values, const QStringList& items,
                            const QString& shownText);

// ---------------------------------------------------------------------------
// The editors

class TQVXDBEdit : public TQVXBoundControl<TDBEdit, bcRoom> {
    Q_OBJECT
    QVX_BOUND_PROPERTIES
    Q_PROPERTY(bool IsEmpty READ IsEmpty)

public:
    explicit TQVXDBEdit(QWidget* parent = nullptr);
    bool IsEmpty() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

class TQVXDBComboBox : public TQVXBoundControl<TDBComboBox, bcRoom | bcFont> {
    Q_OBJECT
    QVX_BOUND_PROPERTIES
    Q_PROPERTY(bool IsEmpty READ IsEmpty)
    Q_PROPERTY(QStringList Values READ Values WRITE SetValues)

public:
    explicit TQVXDBComboBox(QWidget* parent = nullptr);
    bool IsEmpty() const;
    QStringList Values() const { return FValues; }
    void SetValues(const QStringList& value);

protected:
    void DataChange() override;
    void UpdateData() override;
    void DoExit() override;

private:
    QStringList FValues;
};

class TQVXDBLookupComboBox : public TQVXBoundControl<TDBLookupComboBox, bcRoom | bcFont> {
    Q_OBJECT
    QVX_BOUND_PROPERTIES
    Q_PROPERTY(bool IsEmpty READ IsEmpty)
    Q_PROPERTY(int DropDownRows READ DropDownRows WRITE SetDropDownRows)

public:
    explicit TQVXDBLookupComboBox(QWidget* parent = nullptr);
    bool IsEmpty() const;
    int DropDownRows() const { return maxVisibleItems(); }
    void SetDropDownRows(int value) { setMaxVisibleItems(value); }
};

// The field hands out the extension (without or with its dot) a saved file gets.
using TGetTextFileExt = std::function<QString(TField* field)>;

// What the memo and the rich edit share: dialogs, menu and the four operations.
template <class TBase>
class TQVXDBContentControl : public TQVXBoundControl<TBase, bcRoom | bcFont>,
                             public IEditorContentOperations {
public:
    explicit TQVXDBContentControl(QWidget* parent)
        : TQVXBoundControl<TBase, bcRoom | bcFont>(parent) {}

    QString InitialDir() const;
    void SetInitialDir(const QString& value) { FInitialDir = value; }
    int OpenDialogOptions() const { return int(FOpenDialogOptions); }
    void SetOpenDialogOptions(int value) { FOpenDialogOptions = TOpenDialogOptions(value); }
    int SaveDialogOptions() const { return int(FSaveDialogOptions); }
    void SetSaveDialogOptions(int value) { FSaveDialogOptions = TOpenDialogOptions(value); }
    QString DialogFilters() const { return FDialogFilters; }
    TQVXEditorPopUpMenu* EditorPopUpMenu() const { return FEditorPopUpMenu; }
    TGetTextFileExt OnGetTextFileExt;
    // Runs on double-click in place of "Show content" when set.
    std::function<void()> OnDblClick;

    void LoadContentFromFile();
    void SaveContentToFile();
    void EditContent();
    void ClearContent();

    std::function<void()> LoadContentFromFileOperation() override {
        return [this] { LoadContentFromFile(); };
    }
    std::function<void()> SaveContentToFileOperation() override {
        return [this] { SaveContentToFile(); };
    }
    std::function<void()> EditContentOperation() override {
        return [this] { EditContent(); };
    }
    std::function<void()> ClearContentOperation() override {
        return [this] { ClearContent(); };
    }
    bool ContentChangeable() const override {
        return !this->ReadOnly() && this->DataLink().CanModify();
    }

protected:
    // Called by the most-derived constructor.
    void InitContent(const QString& filter, const QString& defaultExt);
    // The bytes a saved file gets, and the field value a loaded file gives.
    virtual QByteArray ContentFileBytes() const = 0;
    virtual void StoreFileContent(const QByteArray& bytes, const QString& fileName) = 0;
    virtual void RunEditor(bool viewOnly) = 0;

    void contextMenuEvent(QContextMenuEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    QString FInitialDir;
    TOpenDialogOptions FOpenDialogOptions = DefaultOpenDialogOptions;
    TOpenDialogOptions FSaveDialogOptions = DefaultSaveDialogOptions;
    QString FDialogFilters;
    QString FDefaultExt;
    TQVXEditorPopUpMenu* FEditorPopUpMenu = nullptr;

    void CheckContentChangeable();
};

#define QVX_CONTENT_PROPERTIES                                                                     \
    Q_PROPERTY(QString InitialDir READ InitialDir WRITE SetInitialDir)                             \
    Q_PROPERTY(int OpenDialogOptions READ OpenDialogOptions WRITE SetOpenDialogOptions)            \
    Q_PROPERTY(int SaveDialogOptions READ SaveDialogOptions WRITE SetSaveDialogOptions)

class TQVXDBMemo : public TQVXDBContentControl<TDBMemo> {
    Q_OBJECT
    QVX_BOUND_PROPERTIES
    QVX_CONTENT_PROPERTIES
    Q_PROPERTY(bool IsEmpty READ IsEmpty)

public:
    explicit TQVXDBMemo(QWidget* parent = nullptr);
    bool IsEmpty() const;

protected:
    QByteArray ContentFileBytes() const override;
    void StoreFileContent(const QByteArray& bytes, const QString& fileName) override;
    void RunEditor(bool viewOnly) override;
};

class TQVXDBRichEdit : public TQVXDBContentControl<TDBRichEdit> {
    Q_OBJECT
    QVX_BOUND_PROPERTIES
    QVX_CONTENT_PROPERTIES
    Q_PROPERTY(bool IsEmpty READ IsEmpty)

public:
    explicit TQVXDBRichEdit(QWidget* parent = nullptr);
    bool IsEmpty() const;

protected:
    QByteArray ContentFileBytes() const override;
    void StoreFileContent(const QByteArray& bytes, const QString& fileName) override;
    void RunEditor(bool viewOnly) override;
};

class TQVXDBImage : public TQVXBoundControl<TDBImage, bcRoom> {
    Q_OBJECT
    QVX_BOUND_PROPERTIES

public:
    explicit TQVXDBImage(QWidget* parent = nullptr);
};

// No bound label: the caption is its own.
class TQVXDBCheckBox : public TDBCheckBox {
    Q_OBJECT
    Q_PROPERTY(bool AutoSize READ AutoSize WRITE SetAutoSize)
    Q_PROPERTY(bool Transparent READ Transparent WRITE SetTransparent)
    Q_PROPERTY(bool ImmediateUpdate READ ImmediateUpdate WRITE SetImmediateUpdate)
    Q_PROPERTY(int Alignment READ Alignment WRITE SetAlignment)
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)

public:
    explicit TQVXDBCheckBox(QWidget* parent = nullptr);

    void SetCaption(const QString& value);
    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool value);
    bool Transparent() const { return !autoFillBackground(); }
    void SetTransparent(bool value) { setAutoFillBackground(!value); }
    bool ImmediateUpdate() const { return FImmediateUpdate; }
    void SetImmediateUpdate(bool value) { FImmediateUpdate = value; }
    // taLeftJustify: caption left of the box.
    int Alignment() const { return FAlignment; }
    void SetAlignment(int value);
    void AdjustBounds();

protected:
    void Toggled() override;
    void FontChanged() override;
    void ParentChanged() override;

private:
    bool FAutoSize = true;
    bool FImmediateUpdate = true;
    int FAlignment = taRightJustify;
    bool FAdjusting = false;
};

class TQVXDBRadioGroup : public TDBRadioGroup {
    Q_OBJECT
    Q_PROPERTY(bool ImmediateUpdate READ ImmediateUpdate WRITE SetImmediateUpdate)

public:
    explicit TQVXDBRadioGroup(QWidget* parent = nullptr);
    bool ImmediateUpdate() const { return FImmediateUpdate; }
    void SetImmediateUpdate(bool value) { FImmediateUpdate = value; }

protected:
    void Clicked() override;

private:
    bool FImmediateUpdate = true;
};
