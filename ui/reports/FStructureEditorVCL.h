#pragma once

// The structure editor: chooses which fields of a data set, of its nested data
// sets and of the objects it references go into a template that a document
// producer generates. The tree shows the structure (children loaded when a
// node is first expanded), the check list the fields of the selected node, and
// the right-hand list the chosen fields as alias paths. A library window: its
// texts come from its message section, not from a form file.
//
// SelectTemplateFields runs it modally through the dialog service; the
// office prints reach it through the producers' hook, which the start-up
// installs.

#include "platform/db/DB.h"
#include "platform/ui/Forms.h"
#include "ui/reports/StructFieldChoice.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>

class QToolBar;
class QTreeWidgetItem;
class TAction;
class TActionList;
class TCheckListBox;
class TIconFontImageList;
class TListBox;
class TMainMenu;
class TMenuItem;
class TPanel;
class TQVXBitBtn;
class TSplitter;
class TTreeView;

// X(key, Italian text, English text)
// clang-format off
#define FSTRUCTUREEDITORVCL_TABLE(X) \
    X(STRUCT_EDITOR_CAPTION, "Struttura del modello", "Template structure") \
    X(PANEL_DATA_STRUCTURE, "Struttura dati", "Data structure") \
    X(PANEL_AVAILABLE_FIELDS, "Lista Campi disponibili", "Available fields") \
    X(PANEL_PRINT_FIELDS, "Lista Campi stampa", "Fields to print") \
    X(MENU_TEMPLATE, "Modello", "Template") \
    X(MENU_AVAILABLE_FIELDS, "Campi Disponibili", "Available fields") \
    X(CREATE_TEMPLATE, "Crea modello", "Create template") \
    X(CREATE_TEMPLATE_HINT, "Crea modello documento", "Create the document template") \
    X(UPDATE_TEMPLATE, "Aggiorna modello", "Update template") \
    X(UPDATE_TEMPLATE_HINT, "Aggiorna modello documento", "Update the document template") \
    X(WINDOW_CLOSE, "Annulla/Esci", "Cancel/Exit") \
    X(WINDOW_CLOSE_HINT, "Annulla, esci dall'editor", "Cancel, leave the editor") \
    X(CHECK_ALL, "Seleziona tutti", "Select all") \
    X(CHECK_ALL_HINT, "Seleziona tutti i campi", "Select all the fields") \
    X(UNCHECK_ALL, "Deseleziona tutti", "Deselect all") \
    X(UNCHECK_ALL_HINT, "Deseleziona tutti i campi", "Deselect all the fields")
// clang-format on

namespace FStructureEditorVCLMessages {
#define CN_DECLARE_MESSAGE(Key, Italian, English) QString Key();
FSTRUCTUREEDITORVCL_TABLE(CN_DECLARE_MESSAGE)
#undef CN_DECLARE_MESSAGE
} // namespace FStructureEditorVCLMessages

// A node of the tree: what it holds, and the selector the editor made for it,
// which goes with the node.
class TStructNode;

class TfmStructEditor : public TForm {
    Q_OBJECT
public:
    explicit TfmStructEditor(QWidget* owner = nullptr);
    ~TfmStructEditor() override;

    // What to show; before the window is shown. Without UseSourceData an
    // exposer or selector is shown as an empty structure copy of its class.
    void SetUp(TDataSet* source, bool useSourceData, const QString& templateFileName,
               const QList<TDataSet*>& details, const QStringList& chosen);

    bool UseSourceData() const { return FUseSourceData; }
    // The data set at the root: the source, or the empty copy made of it.
    TDataSet* MasterDataSet() const { return FMaster; }
    const QList<QPointer<TDataSet>>& DetailDataSets() const { return FDetails; }
    const QString& TemplateFileName() const { return FTemplateFileName; }
    // The chosen fields.
    const QStringList& UserFields() const { return FChoice.Chosen(); }

    // Components
    TIconFontImageList* Images;
    TActionList* ActionList;
    TAction* acCreateTemplate;
    TAction* acUpdateTemplate;
    TAction* acWindowClose;
    TAction* acCheckAll;
    TAction* acUncheckAll;
    TMainMenu* MainMenu;
    TMenuItem* miTemplate;
    TMenuItem* miAvailableFields;
    QToolBar* ToolBar;
    TPanel* paClient;
    TPanel* paLeft;
    TTreeView* tv;
    TSplitter* Splitter1;
    TPanel* paFields;
    TCheckListBox* lbFields;
    TSplitter* Splitter2;
    TPanel* paRight;
    TListBox* lbUserFields;
    TPanel* paButtons;
    TQVXBitBtn* btCreateTemplate;
    TQVXBitBtn* btUpdateTemplate;
    TQVXBitBtn* btCancel;

    // The tree anew: the root with its children, then one node per detail
    // data set. Runs on each display.
    void BuildTree();
    // Loads a node's children (its nested data-set fields and references),
    // then expands and selects it.
    void LoadChildren(QTreeWidgetItem* node);
    // Fills the check list with the selected node's fields.
    void SelectNode(QTreeWidgetItem* node);
    // A node's alias path and a field's path under it.
    QString AliasPath(QTreeWidgetItem* node) const;
    QString FieldPath(QTreeWidgetItem* node, const QString& fieldName) const;
    // Ticks or unticks a field of the check list, as a click on its box does.
    void SetFieldChecked(int index, bool checked);
    // What a node holds (null for the placeholder of unloaded children).
    static TStructNode* Node(QTreeWidgetItem* item);
    // The data set a node shows (a nested field's nested data set).
    static TDataSet* NodeDataSet(QTreeWidgetItem* item);
    // The placeholder child's text.
    static QString PlaceholderText() { return QStringLiteral("dummy"); }

    // The actions.
    void CreateTemplate();
    void CheckAll(bool checked);
    void UpdateActions();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    bool FUseSourceData = false;
    QString FTemplateFileName;
    QPointer<TDataSet> FMaster;
    std::unique_ptr<TDataSet> FOwnMaster; // the empty copy made of the source
    QList<QPointer<TDataSet>> FDetails;
    TStructFieldChoice FChoice;
    bool FFillingFields = false;

    void FormShow();
    void PlaceOnMonitor();
    void ClearTree();
    TStructNode* AddNode(QTreeWidgetItem* parent, TStructNodeKind kind, const QString& text,
                         TDataSet* dataSet, const QString& name, bool withPlaceholder);
    void FieldBoxChanged(int index);
    void ShowUserFields();
};

// An empty structure copy of a persistent class: a selector (owned by owner)
// with every field of the class, its containers as nested data sets, and no
// record, opened; made from the class metadata, no query.
std::unique_ptr<TDataSet> CreateEmptyStructure(const QString& className,
                                               const QString& contentDescription = {});

// Shows the editor modally on source, starting from fields; true when the user
// confirmed, fields then holding the choice; otherwise fields stay as they were.
bool SelectTemplateFields(TDataSet* source, bool useSourceData, const QString& templateFileName,
                          const QList<TDataSet*>& details, QStringList& fields);
