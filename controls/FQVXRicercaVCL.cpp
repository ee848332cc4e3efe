/*
 * Runs the search dialog's form. The constructor lays out the value edit, the field combo, the two
 * option boxes and the Search and Close buttons, and takes their texts from the message functions.
 * Each time the form is shown, FormShow rebuilds the field list from DataSet and preloads the
 * value, field and options from the QVDataSetSearch object. Search reads the controls into
 * SearchField, SearchValue and SearchOptions and, through Ricerca, writes them back to that
 * object. Both boxes are the negation of a locate flag: a ticked Case sensitive clears
 * loCaseInsensitive, and a ticked Exact match clears loPartialKey.
 */
#include "controls/FQVXRicercaVCL.h"

#include "controls/QVXActnList.h"
#include "foundation/QVCommonMessages.h"
#include "foundation/QVLibMessages.h"

TfmRicerca::TfmRicerca(QWidget* owner) : TForm(owner) {
    AddDesignName(QStringLiteral("fmRicerca"));
    SetClientWidth(347);
    SetClientHeight(233);

    paButtons = new TQVXPanel(this);
    paButtons->setObjectName(QStringLiteral("paButtons"));
    paButtons->SetHeight(44);
    paButtons->SetAlign(alBottom);
    paElencoTop = new TQVXPanel(this);
    paElencoTop->setObjectName(QStringLiteral("paElencoTop"));
    paElencoTop->SetAlign(alClient);

    edRicercaMaster = new TQVXEdit(paElencoTop);
    edRicercaMaster->setObjectName(QStringLiteral("edRicercaMaster"));
    edRicercaMaster->SetBounds(12, 28, 323, 24);
    cbFieldsMaster = new TQVXComboBox(paElencoTop);
    cbFieldsMaster->setObjectName(QStringLiteral("cbFieldsMaster"));
    cbFieldsMaster->SetStyle(csDropDownList);
    cbFieldsMaster->SetBounds(12, 80, 323, 24);
    gbOpzioni = new TQVXGroupBox(paElencoTop);
    gbOpzioni->setObjectName(QStringLiteral("gbOpzioni"));
    gbOpzioni->SetBounds(12, 114, 323, 70);
    cbCaseSensitive = new TQVXCheckBox(gbOpzioni);
    cbCaseSensitive->setObjectName(QStringLiteral("cbCaseSensitive"));
    cbCaseSensitive->SetBounds(12, 22, 300, 20);
    cbExactKey = new TQVXCheckBox(gbOpzioni);
    cbExactKey->setObjectName(QStringLiteral("cbExactKey"));
    cbExactKey->SetBounds(12, 44, 300, 20);

    bbRicerca = new TBitBtn(paButtons);
    bbRicerca->setObjectName(QStringLiteral("bbRicerca"));
    bbRicerca->SetBounds(152, 9, 90, 27);
    bbRicerca->SetDefault(true);
    // Enter presses Search, which closes the form with mrOk.
    bbRicerca->SetModalResult(mrOk);
    bbChiudi = new TBitBtn(paButtons);
    bbChiudi->setObjectName(QStringLiteral("bbChiudi"));
    bbChiudi->SetBounds(248, 9, 90, 27);
    bbChiudi->SetCancel(true);
    // Escape presses Close, which closes with mrCancel without setting SearchField, SearchValue or
    // SearchOptions.
    bbChiudi->SetModalResult(mrCancel);

    SetCaption(STR_SEARCH_VALUE());
    edRicercaMaster->SetHint(STR_SEARCH_VALUE());
    edRicercaMaster->SetBoundCaption(STR_SEARCH_VALUE());
    cbFieldsMaster->SetHint(STR_SEARCH_KEYS());
    cbFieldsMaster->SetBoundCaption(STR_SEARCH_KEYS());
    gbOpzioni->SetCaption(STR_SEARCH_OPTIONS());
    cbCaseSensitive->SetCaption(STR_CASE_SENSITIVE());
    cbExactKey->SetCaption(STR_EXACT_MATCH());
    bbChiudi->SetCaption(QVCommonMessages::STR_CLOSE());
    bbRicerca->SetCaption(STR_SEARCH());

    // The button's click has set the modal result already; the choice is
    // read before the run returns.
    connect(bbRicerca, &QPushButton::clicked, this, [this] { SearchClick(); });
    OnShow = [this](TCustomForm*) { FormShow(); };
}

TField* TfmRicerca::FieldOfEntry(const TComboBox* comboBox, int index) {
    // Index -1, or an entry without data, gives null.
    return qobject_cast<TField*>(comboBox->itemData(index).value<QObject*>());
}

void TfmRicerca::SetSearchFields(TDataSet* table, TComboBox* comboBox) {
    comboBox->clear();
    if (!table)
        return;
    for (TField* field : table->Fields()) {
        const TFieldKind kind = field->FieldKind();
        // Lookup fields, calculated fields and blobs are left out of the list.
        if ((kind == fkData || kind == fkInternalCalc) && !field->IsBlob())
            comboBox->addItem(field->DisplayName(), QVariant::fromValue<QObject*>(field));
    }
    if (table->FieldCount() > 0 && comboBox->count() > 0)
        comboBox->setCurrentIndex(0);
}

void TfmRicerca::FormShow() {
    SetSearchFields(DataSet, cbFieldsMaster);
    if (QVDataSetSearch) {
        const Variant keyValues = QVDataSetSearch->KeyValues();
        if (!keyValues.IsEmpty() && !keyValues.AsString().isEmpty())
            edRicercaMaster->SetText(keyValues.AsString());
        int selected = -1;
        // KeyFields is looked up as one field name. A name that is not found, or a field the list
        // leaves out, falls back to the first entry.
        if (!QVDataSetSearch->KeyFields().isEmpty() && DataSet) {
            if (TField* field = DataSet->FindField(QVDataSetSearch->KeyFields()))
                selected = cbFieldsMaster->findText(field->DisplayName());
        }
        if (selected < 0 && cbFieldsMaster->count() > 0)
            selected = 0;
        cbFieldsMaster->setCurrentIndex(selected);
        const TLocateOptions options = QVDataSetSearch->Options();
        cbCaseSensitive->SetChecked((options & loCaseInsensitive) == 0);
        cbExactKey->SetChecked((options & loPartialKey) == 0);
    }
    // The preloaded value is selected, so typing replaces it.
    edRicercaMaster->setFocus();
    edRicercaMaster->selectAll();
}

void TfmRicerca::SearchClick() {
    // With no entry selected, the field name is empty.
    const TField* field = FieldOfEntry(cbFieldsMaster, cbFieldsMaster->currentIndex());
    SearchField = field ? field->FieldName() : QString();
    SearchValue = edRicercaMaster->Text();
    SearchOptions = 0;
    if (!cbCaseSensitive->Checked())
        SearchOptions |= loCaseInsensitive;
    if (!cbExactKey->Checked())
        SearchOptions |= loPartialKey;
    // Ricerca ignores its arguments and reads the members just set.
    Ricerca(DataSet, SearchField, Variant(SearchValue));
}

void TfmRicerca::Ricerca(TDataSet* /*table*/, const QString& /*fields*/,
                         const Variant& /*chiavi*/) {
    // Without a search object, the choice stays only in the three members.
    if (!QVDataSetSearch)
        return;
    QVDataSetSearch->SetKeyFields(SearchField);
    QVDataSetSearch->SetKeyValues(Variant(SearchValue));
    QVDataSetSearch->SetOptions(SearchOptions);
}
