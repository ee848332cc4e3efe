#pragma once

// The search dialog of the search action: a value, the field to look in and
// two options. Run through the dialog service; on Search it closes with OK
// holding the field's name, the value and the locate options.

#include "controls/QVXCtrls.h"
#include "controls/QVXExtCtrls.h"
#include "platform/db/DB.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"

#include <QPointer>

class TQVDataSetSearch;

class TfmRicerca : public TForm {
    Q_OBJECT
public:
    explicit TfmRicerca(QWidget* owner = nullptr);

    TQVXPanel* paElencoTop;
    TQVXEdit* edRicercaMaster;
    TQVXComboBox* cbFieldsMaster;
    TQVXGroupBox* gbOpzioni;
    TQVXCheckBox* cbCaseSensitive;
    TQVXCheckBox* cbExactKey;
    TQVXPanel* paButtons;
    TBitBtn* bbRicerca;
    TBitBtn* bbChiudi;

    // Set by the caller before showing.
    QPointer<TQVDataSetSearch> QVDataSetSearch;
    QPointer<TDataSet> DataSet;
    // Filled by the Search button.
    QString SearchField;
    QString SearchValue;
    TLocateOptions SearchOptions = 0;

    // Lists the display names of the table's data and internal calculated
    // fields that are not blobs, in field order, each entry carrying its
    // field; selects the first when there is any.
    void SetSearchFields(TDataSet* table, TComboBox* comboBox);
    // Hands the dialog's choice to the calling action (the arguments are not used).
    void Ricerca(TDataSet* table, const QString& fields, const Variant& chiavi);

    // The field an entry of the combo box carries.
    static TField* FieldOfEntry(const TComboBox* comboBox, int index);

private:
    void FormShow();
    void SearchClick();
};
