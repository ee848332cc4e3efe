#pragma once

// Texts of the persistence layer: captions of the Id and Description, the
// validation errors of the persistent objects and the XML transfer texts.
//
// One routine per key, named after the key: it returns the text in the current
// language (GetTranslatedMessage with this module's name as the section), with
// its placeholders left for the caller to fill.

#include <QString>

// X(key, Italian text, English text)
// clang-format off
#define QVINSTANTMESSAGES_TABLE(X) \
    X(STR_ID_DESC, "Codice", "Id") \
    X(STR_DX_DESC, "Descrizione", "Description") \
    X(ERR_CLASSE_RIF, "Errato riferimento alla classe %s per la proprietà %s di tipo %s. Correggere la definizione!", "Wrong reference to class %s for the property %s of type %s. Correct definition!") \
    X(FILTER_XML, "Oggetti o Dati in formato XML (*.xml)|*.xml", "Objects or data in XML format (*.xml)|*.xml") \
    X(IMPORT_TITLE, "Importazione Dati in formato XML", "Import data in XML format") \
    X(EXPORT_TITLE, "Esportazione Dati in formato XML", "Export data in XML format") \
    X(ERR_ID_NOT_FOUND, "Non esiste %s avente codice \"%s\"", "A %s with \"%s\" id doesn't exists") \
    X(ERR_ID_ALREADY_EXIST, "Esiste già %s pari a \"%s\"", "Already exists %s as \"%s\"") \
    X(ERR_FIELD_REQUIRED, "Il campo \"%s\" è obbligatorio!", "Field \"%s\" is required!") \
    X(ERR_DATE_MIN_MAX, "Il campo \"%s\" eccede i limiti! Data minima: %s; Data massima: %s", "Field \"%s\" exceed limits! Min date: %s; Max date: %s") \
    X(ERR_FIELDS_EQUAL, "I campi \"%s\" e \"%s\" devono essere diversi fra di loro!", "Fields \"%s\" and \"%s\" must have different values!") \
    X(ERR_FIELD_GREATHER_ANOTHER, "Il valore del campo \"%s\" non può essere maggiore del valore del campo \"%s\"!", "Value of field \"%s\" cannot be grather than value of field \"%s\"!") \
    X(ERR_FIELD_ZERO, "Il campo \"%s\" deve essere maggiore di zero!", "Field \"%s\" must be grather tan zero!") \
    X(ERR_UNIDIR_DATASET, "Operazione non disponibile su un selector unidirezionale", "Operation not allowed on an unidirectional selector")
// clang-format on

namespace QVInstantMessages {
#define CN_DECLARE_MESSAGE(Key, Italian, English) QString Key();
QVINSTANTMESSAGES_TABLE(CN_DECLARE_MESSAGE)
#undef CN_DECLARE_MESSAGE
} // namespace QVInstantMessages

// Keys are called unqualified; one that two message modules share is ambiguous
// and must be called with its module's name.
using namespace QVInstantMessages;
