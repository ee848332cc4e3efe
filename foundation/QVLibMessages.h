/*
 * Keeps every text of the control library in one X-macro table of key, Italian text and English
 * text. The table is expanded here into a declared routine per key and in the source into the
 * definitions, so a message is added or changed by editing its table line alone. STR_VERSION, for
 * example, takes four integers, and FOLDER_REFUSES_CHANGES takes three texts. The
 * THEME_PREVIEW_VALUES texts hold one caption per line, each line ended by CR LF, fifteen in each
 * language.
 */
#pragma once

// Texts of the control library: navigator and update actions, the search
// dialog, editors, pickers and theme selection.
//
// One routine per key, named after the key: it returns the text in the current
// language (GetTranslatedMessage with this module's name as the section), with
// its placeholders left for the caller to fill.

#include <QString>

// X(key, Italian text, English text)
// clang-format off
#define QVLIBMESSAGES_TABLE(X) \
    X(NAVIGATOR_FIRST, "Primo", "First") \
    X(NAVIGATOR_PREV, "Precedente", "Prior") \
    X(NAVIGATOR_SUCC, "Successivo", "Next") \
    X(NAVIGATOR_LAST, "Ultimo", "Last") \
    X(NAVIGATOR_NEW, "Nuovo", "New") \
    X(NAVIGATOR_DELETE, "Cancella", "Delete") \
    X(NAVIGATOR_EDIT, "Modifica", "Edit") \
    X(NAVIGATOR_POST, "Conferma", "Confirm") \
    X(NAVIGATOR_CANCEL, "Abbandona", "Cancel") \
    X(NAVIGATOR_REFRESH, "Aggiorna dati", "Refresh data") \
    X(NAVIGATOR_FIRST_HINT, "Vai al primo record", "Go to first record") \
    X(NAVIGATOR_PREV_HINT, "Vai al record precedente", "Go to prior record") \
    X(NAVIGATOR_SUCC_HINT, "Vai al record successivo", "Go to next record") \
    X(NAVIGATOR_LAST_HINT, "Vai all'ultimo record", "Go to last record") \
    X(NAVIGATOR_NEW_HINT, "Nuovo record", "New record") \
    X(NAVIGATOR_DELETE_HINT, "Cancella il record corrente", "Delete current record") \
    X(NAVIGATOR_EDIT_HINT, "Modifica il record corrente", "Edit current record") \
    X(NAVIGATOR_POST_HINT, "Conferma le modifiche effettuate", "Confirm edits") \
    X(NAVIGATOR_CANCEL_HINT, "Abbandona le modifiche effettuate", "Cancel edits") \
    X(NAVIGATOR_REFRESH_HINT, "Aggiorna i dati", "Refresh data") \
    X(APPLY_UPDATES, "Memorizza", "Store") \
    X(APPLY_UPDATES_HINT, "memorizza i dati", "Store data") \
    X(CANCEL_UPDATES, "Ripristina", "Undo") \
    X(CANCEL_UPDATES_HINT, "Ripristina i dati", "Undo changes") \
    X(SAVE_TO_FILE, "Salva...", "Save...") \
    X(SAVE_TO_FILE_HINT, "Salva su file...", "Save to file...") \
    X(ERR_SAVETOFILE_CDS, "Impossibile salvare i dati su file. Nome del file mancante", "Cannot save data to file. File name not specified") \
    X(WARNING_CANCEL_UPDATES, "Confermi ripristino dati?", "Confirm rollback changes?") \
    X(STR_SEARCH, "Ricerca", "Search") \
    X(STR_SEARCH_HINT, "Ricerca in tabella", "Search in table") \
    X(STR_SEARCH_VALUE, "Valore da ricercare", "Search value") \
    X(STR_SEARCH_KEYS, "Chiavi di ricerca", "Search keys") \
    X(STR_SEARCH_OPTIONS, "Opzioni di ricerca", "Search options") \
    X(STR_CASE_SENSITIVE, "Controlla maiuscole/minuscole", "Case sensitive") \
    X(STR_EXACT_MATCH, "Valore esatto", "Exact match") \
    X(IMMAGINI_NON_COMPATIBILI, "Errore in fase di caricamento del file %s: non è compatibile!", "Error loading file %s: incompatible format!") \
    X(FILE_NOT_FOUND, "File \"%s\" non trovato", "File \"%s\" not found") \
    X(ERR_MAX_LENGTH, "La Proprietà MaxLength accetta solo valori positivi", "MaxLength property accepts only positive values") \
    X(ERR_NUM_VALUES, "Impossibile impostare NumberValues senza elementi", "Cannot set NumberValues without elements") \
    X(TIME_LABEL, "Ora:", "Time:") \
    X(STR_ORE, "Ore", "Hour") \
    X(STR_MINUTI, "Minuti", "Minutes") \
    X(STR_SECONDI, "Secondi", "Seconds") \
    X(LAYOUT_CAMPI, "Modifica layout campi", "Change fields layout") \
    X(LAYOUT_CAMPI_TITLE, "Modifica layout campi", "Change Fields layout") \
    X(LAYOUT_MOVE_DOWN, "Sposta giù", "Move down") \
    X(LAYOUT_MOVE_UP, "Sposta su", "Move up") \
    X(LAYOUT_CONFIRM, "Conferma layout campi", "Confirm fields layout") \
    X(IMAGE_NOT_FOUND, "?\"%s\"?", "?\"%s\"?") \
    X(ERR_NO_CHANGE_DIR, "Attenzione: Non è possibile salvare i dati in una cartella differente", "Warning: is not possible to save data in a different folder") \
    X(ERR_READONLY_FIELD, "Impossibile modificare un campo di sola lettura", "Cannot edit a read-only field") \
    X(ERR_NO_EDITING_DATASET, "Impossibile editare il campo se non si è in fase di inserimento/modifica", "Cannot edit field if you aren't in edit state") \
    X(CONFERMA_CANCELLAZIONE, "Confermi Cancellazione?", "Confirm deletion?") \
    X(CONFERMA_ABBANDONO, "Abbandoni modifiche effettuate?", "Cancel changes?") \
    X(CONFIRM_OVERWRITE, "Confermi la sovrascrittura del file \"%s\"?", "confirm overwrite of file \"%s\"?") \
    X(CANNOT_DELETE_FILE, "Impossibile cancellare il file \"%s\". Probabilmente è già aperto o utilizzato da un'altra applicazione.", "Cannot delete file \"%s\". Probably it is opened and used by another application") \
    X(FILE_READ_ONLY, "Impossibile sostituire il file \"%s\": è di sola lettura.", "Cannot replace file \"%s\": it is read-only") \
    X(FOLDER_AT_FILE_NAME, "Impossibile sostituire il file \"%s\": al suo posto c'è una cartella con lo stesso nome.", "Cannot replace file \"%s\": a folder of that name is in its place") \
    X(FOLDER_REFUSES_CHANGES, "Impossibile sostituire il file \"%s\": la cartella \"%s\" non accetta modifiche. %s", "Cannot replace file \"%s\": the folder \"%s\" refuses changes. %s") \
    X(FOLDER_READ_ONLY, "Impossibile scrivere \"%s\": la cartella \"%s\" è di sola lettura o non esiste. La stampa Office non è stata creata.", "Cannot write \"%s\": the folder \"%s\" is read-only or missing. The office print was not made.") \
    X(STR_OPTIONS, "Opzioni", "Options") \
    X(STR_SELECT, "Seleziona", "Select") \
    X(STR_ABOUT, "Informazioni", "About") \
    X(STR_VERSION, "Versione %d.%d (Build %d.%d)", "Version %d.%d (Build %d.%d)") \
    X(STR_MEMORY_AVAIL, "Memoria disponibile:", "Memory available:") \
    X(STR_LICENSE, "Licenza", "License") \
    X(STR_CAPTION_TEXT_EDITOR, "Editor di testo", "Text Editor") \
    X(STR_CAPTION_RTF_EDITOR, "Editor di documento", "Document Editor") \
    X(OPERATION_IN_PROGRESS, "Operazione in corso...", "Operation in progress") \
    X(FONT_SIZE, "Dimensione Font: %d", "Font Size: %d") \
    X(SELECT_THEME, "Seleziona il tema (chiaro o scuro)", "Select theme (light or dark)") \
    X(THEME_SELECTED, "Nuovo tema selezionato: %s", "New selected theme: %s") \
    X(THEME_PREVIEW_VALUES, "File\r\nModifica\r\nVisualizza\r\nAiuto\r\nEditor testo\r\nNormale\r\nSelezionato\r\nPremuto\r\nDisabilitato\r\nObbligatorio\r\nSola lettura\r\nSpunta\r\nPag. 1\r\nPag. 2\r\nPag. 3\r\n", "File\r\nEdit\r\nView\r\nHelp\r\nText editor\r\nNormal\r\nHot\r\nPressed\r\nDisabled\r\nRequired\r\nReadonly\r\nCheck\r\nPage 1\r\nPage 2\r\nPage 3\r\n") \
    X(LIGHT_THEMES, "Temi chiari", "Light themes") \
    X(DARK_THEMES, "Temi scuri", "Dark Themes") \
    X(STR_PREVIEW, "Anteprima", "Preview")
// clang-format on

namespace QVLibMessages {
// Declares each key as a routine that takes nothing and returns QString. The key's spelling is
// also the message ID stored in the translation file, so renaming a key makes translations stored
// under the old name unreachable, and a maintenance run can add a fresh entry under the new name.
// The first text of each entry is handed on as the Italian one and the second as the English one,
// so swapping them shows the wrong language.
#define CN_DECLARE_MESSAGE(Key, Italian, English) QString Key();
// What a routine returns depends on the selected language. In Italian or English it is the table's
// own text, and the repository is read only in update mode or when that text is empty; if that
// lookup finds nothing, the other table text is used. In any other language it is the repository's
// translation of the original language's text, or that text itself when none is found, provided
// the original language is Italian or English.
QVLIBMESSAGES_TABLE(CN_DECLARE_MESSAGE)
#undef CN_DECLARE_MESSAGE
} // namespace QVLibMessages

// Keys are called unqualified; one that two message modules share is ambiguous
// and must be called with its module's name.
using namespace QVLibMessages;
