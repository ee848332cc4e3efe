#pragma once

// Texts shared by the whole library: command captions, file-dialog filters,
// text-editor commands and common errors.
//
// One routine per key, named after the key: it returns the text in the current
// language (GetTranslatedMessage with this module's name as the section), with
// its placeholders left for the caller to fill.

#include <QString>

// X(key, Italian text, English text)
// clang-format off
#define QVCOMMONMESSAGES_TABLE(X) \
    X(STR_YES, "Sì", "Yes") \
    X(STR_NO, "No", "No") \
    X(STR_OK, "OK", "OK") \
    X(STR_CANCEL, "Annulla", "Cancel") \
    X(STR_HELP, "Aiuto", "Help") \
    X(STR_APPLY, "Applica", "Apply") \
    X(STR_CLOSE, "Chiudi", "Close") \
    X(STR_EXIT, "Esci", "Exit") \
    X(ERRORE_DEFINIZIONE_CAMPO, "Errore nella definizione dell'aspetto dei campi", "Error in layouts field definition") \
    X(ERRORE_UNASSIGNED_PROP, "Proprietà \"%s\" del componente \"%s\" non assegnata", "Property \"%s\" of component \"%s\" not assigned") \
    X(STRINGA_X_NON_NEL_FORMATO_Y, "La stringa \"%s\" non è nel formato \"%s\"", "The string \"%s\" is not in the format \"%s\"") \
    X(VALORE_CAMPO_ERRATO, "Valore \"%s\" del campo \"%s\" errato!", "Value \"%s\" of field \"%s\" is wrong!") \
    X(ERR_COPY_FILE, "Impossibile copiare il file \"%s\" in \"%s\"", "Cannot copy file \"%s\" as \"%s\"") \
    X(ERR_DEFAULT_DICT_NOT_FOUND, "Dizionario Dati di default non assegnato", "Default Data Dictionary not assigned") \
    X(SLibXML2NotIncluded, "Il supporto a LIBXML2 non è stato incluso nell'applicazione.", "IBXML2 support is not included into the application") \
    X(UNSUPPORTED_FILE, "Formato file non supportato", "Unsupported file format") \
    X(ERR_VALUE_ALREADY_EXISTS, "Il valore \"%s\" esiste già nella lista", "Value \"%s\" already exists into list") \
    X(TEXT_FILTER, "File di testo (*.txt)|*.txt", "Text files (*.txt)|*.txt") \
    X(RTF_FILTER, "File RTF (*.rtf)|*.rtf", "RTF files (*.rtf)|*.rtf") \
    X(INI_FILTER, "File di configurazione (*.ini)|*.ini", "Configuration files (*.ini)|*.ini") \
    X(EXT_FILES_FILTER, "File di tipo %s|*.%s", "%s file types|*.%s") \
    X(ALL_FILES_FILTER, "Tutti i file|*.*", "All files|*.*") \
    X(ALL_IMAGES_FILTER, "Tutte le immagini (%s)|%s", "All images files (%s)|%s") \
    X(ALL_DOCS_FILTER, "Tutti i documenti (%s)|%s", "All documents (%s)|%s") \
    X(DEFAULT_DIALOG_TITLE, "Seleziona il file da aprire", "Select the file to open") \
    X(FILE_NEW, "Nuovo file", "New file") \
    X(FILE_OPEN, "Apri file...", "Open file...") \
    X(FILE_SAVE_AS, "Salva il file con nome...", "Save file as...") \
    X(FILE_PRINT, "Stampa il file...", "Print file...") \
    X(EDITOR_CUT, "Taglia", "Cut") \
    X(EDITOR_COPY, "Copia", "Copy") \
    X(EDITOR_PASTE, "Incolla", "Paste") \
    X(EDITOR_UNDO, "Ripristina", "Undo") \
    X(EDITOR_CHANGE_FONT, "Cambia font...", "Change font...") \
    X(LOAD_CAPTION, "Carica", "Load") \
    X(SAVE_CAPTION, "Salva", "Save") \
    X(SHOW_CAPTION, "Mostra", "View") \
    X(DELETE_CAPTION, "Elimina", "Delete") \
    X(LOAD_FROM_FILE, "Carica da un file...", "Load from file...") \
    X(SAVE_TO_FILE, "Salva in un file...", "Save to file...") \
    X(SHOW_CONTENT, "Mostra contenuto", "Show content") \
    X(DELETE_CONTENT, "Cancella il contenuto", "Delete content") \
    X(LOOKUP_CAPTION, "Ispeziona riferimento", "Lookup reference") \
    X(CLEAR_CAPTION, "Svuota riferimento", "Clear reference") \
    X(INPUT_VALUE_CAPTION, "Inserimento valore da aggiungere", "Input value to be added") \
    X(ADD_ELEMENT, "Aggiungi un valore", "Add a value") \
    X(REMOVE_ELEMENT, "Rimuovi il valore selezionato", "Remove selected value") \
    X(DELETE_ALL, "Svuota la lista di valori", "Clear the list of values") \
    X(OPEN_SELECTION, "Apri finestra di selezione", "Open selection form") \
    X(ERR_CANNOT_OPEN_FILE, "Impossibile aprire il file \"%s\"", "Cannot open file \"%s\"") \
    X(ERR_VALUE_HAS_SEPARATOR, "Il valore \"%s\" non può contenere \"%s\"", "Value \"%s\" cannot contain \"%s\"")
// clang-format on

namespace QVCommonMessages {
#define CN_DECLARE_MESSAGE(Key, Italian, English) QString Key();
QVCOMMONMESSAGES_TABLE(CN_DECLARE_MESSAGE)
#undef CN_DECLARE_MESSAGE
} // namespace QVCommonMessages

// Keys are called unqualified; one that two message modules share is ambiguous
// and must be called with its module's name.
using namespace QVCommonMessages;
