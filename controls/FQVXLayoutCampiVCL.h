#pragma once

// "Change Fields layout": the fields of a data set in a ticked list, to put in
// another order and to show or hide. OK gives every listed field its list
// position and hides the unticked ones; no field is freed, since editors, grid
// columns and the data set still refer to them.

#include "platform/db/DB.h"
#include "platform/ui/Forms.h"

#include <QPointer>

class QToolBar;
class QToolButton;
class TAction;
class TBitBtn;
class TQVXActionList;
class TQVXCheckListBox;
class TQVXPanel;

class TfmQVXLayoutCampi : public TForm {
    Q_OBJECT
public:
    explicit TfmQVXLayoutCampi(QWidget* owner = nullptr);

    TQVXPanel* paTop;
    QToolBar* tbButtons;
    QToolButton* btDowm;
    QToolButton* btUp;
    TQVXCheckListBox* clb;
    TQVXPanel* paBottom;
    TBitBtn* btPost;
    TBitBtn* btCancel;
    TQVXActionList* ActionList;
    TAction* acUp;
    TAction* acDown;
    TAction* acOK;
    TAction* acCancel;

    QPointer<TDataSet> FSourceDataSet;
    // Fields named here (whole names, ";" between them, any case) are not listed.
    QString FExcludedFields;

    // Lists the data set's fields, each ticked when visible.
    void FillList();
    // The field names in list order.
    QStringList ListedFields() const;
    // A drop on row (-1: on no item, which means the last) swaps it with the
    // selected item.
    void DropOnRow(int row);
    // Enables the moves for the selection.
    void UpdateActions();
    // OK's work: list positions become field indexes, ticks visibility.
    void ApplyLayout();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Swap(int a, int b);
};

// Whether name occurs as a whole entry of the ";"-separated list, ignoring case.
bool IsExcludedFieldName(const QString& excludedFields, const QString& name);

// Runs the dialog at (left, top), kept on the screen; true when it closed with OK.
bool ShowFieldsLayoutDialog(TDataSet* dataSet, int left, int top, const QString& excludedFields);
