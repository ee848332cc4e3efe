/*
 * Keeps every message of the module in one X-macro table, CNCONSTS_TABLE, whose rows each hold a
 * key, its Italian text and its English text, so one list feeds whatever macro is passed in as X,
 * once per row and in table order. Inside the CNConsts namespace the table is expanded with a
 * macro that keeps only the key and turns each row into a declaration of a parameterless function
 * returning QString. That macro is undefined at once, leaving the name free for other expansions
 * of the table. The texts keep printf-style placeholders such as %s and %d, and some embed \r\n
 * line breaks.
 */
#pragma once

// Texts of the program's own modules that are not part of a form: questions,
// errors, dialog titles and filters, and the texts the model stores into
// objects (status, quarter and event names).
//
// One routine per key, named after the key: it returns the text in the current
// language (GetTranslatedMessage with this module's name as the section), with
// its placeholders left for the caller to fill.

#include <QString>

// X(key, Italian text, English text)
// clang-format off
#define CNCONSTS_TABLE(X) \
    X(RESOLUTION_TOO_SMALL, "Impossibile avviare Courtnote con una risoluzione video inferiore a 1024x768!", "Cannot run application with a video resolution less than 1024x768!") \
    X(FONT_NOT_FOUND, "File del Font \"%s\" non trovato!", "Font file \"%s\" not found!") \
    X(FINE_PARTITA, "Fine Partita", "End of match") \
    X(TEMPO_SUCC, "Tempo successivo", "Next quarter") \
    X(PROPRIA_SQUADRA, "Squadra", "Team") \
    X(SQUADRA_AVVERSARIA, "Avversari", "Opponent") \
    X(STR_TIMEOUT, "Time-out", "Time-Out") \
    X(STR_FALLO_TECNICO, "Fallo tec.", "Tecnic Foul") \
    X(STR_RIMB_SQUADRA, "Rimb.Squadra", "Team Reb.") \
    X(STR_TEMPO_EXTRA, "Tempo extra", "Extratime") \
    X(STR_DURATA_TEMPO, "Durata Tempo (in minuti)", "Quarter duration (minutes)") \
    X(CONFERMA_CANCELLAZIONE_TIMEOUT, "Confermi cancellazione del time-out selezionato (%s)?", "Do you confirm deletion of the selected time-out (%s)?") \
    X(CONFERMA_CANCELLAZIONE_FALLO_TECNICO, "Confermi cancellazione del fallo tecnico selezionato (%s)?", "Do you confirm deletion of the selected tecnical foul (%s)?") \
    X(CONFERMA_CANCELLAZIONE_RIMB_SQUADRA, "Confermi cancellazione del rimbalzo di squadra selezionato (%s)?", "Do you confirm deletion of the selected team rebound (%s)?") \
    X(CONFERMA_SOSPENSIONE_PARTITA, "Attenzione: confermi sospensione partita?", "Warning: do you confirm match suspension?") \
    X(CONFERMA_RIATTIVAZIONE_PARTITA, "Attenzione: confermi riattivazione di una partita sospesa o terminata?", "Warning: do you confirm the re-activation of an ended or suspended game?") \
    X(CONFERMA_TEMPO_EXTRA, "Attenzione: confermi creazione di un nuovo tempo extra, anche se la partita è terminata?", "Warning: do you really want to create an extra-time?") \
    X(CONFERMA_TERMINE_PARTITA, "Attenzione: l'ultimo tempo è terminato con una squadra in vantaggio: confermi termine partita?", "Warning: the last quarter is finished with a leading team: do you confirm the end of the game?") \
    X(CONFERMA_ESPULSIONE, "Attenzione: confermi espulsione giocatore \"%s\"?", "Warning: do you confirm the player expulsion \"%s\"?") \
    X(CONFERMA_INFORTUNIO, "Attenzione: confermi infortunio giocatore \"%s\"?", "Warning: do you confirm the injury \"%s\"?") \
    X(CONFERMA_SALVATAGGIO, "Attenzione: la partita non è stata salvata: Vuoi salvarla?", "Warning: the game is not saved yet: Do you want to save it?") \
    X(CONFERMA_AZZERAMENTO, "Attenzione: la partita verrà azzerata! Vuoi procedere?", "Warning: this operation will reset the game, confirm?") \
    X(CONFIRM_RESET_COLORS, "Attenzione: confermi il ripristino dei colori degli elementi dell'applicazione?", "Warning: do you confirm reset of the color of the application elements?") \
    X(NUOVA_PARTITA, "Nome del file della nuova partita", "New game filename") \
    X(GIOCATORI_IN_CAMPO, "%s: in campo", "%s: on court") \
    X(GIOCATORI_IN_PANCHINA, "%s: Panchina", "%s Substitutes") \
    X(SQUADRA_DIALOG_FILTER, "Squadre Courtnote (*.cnteam)|*.cnteam", "Courtnote Teams (*.cnteam)|*.cnteam") \
    X(SCORE_DIALOG_FILTER, "Regole di Valutazione (*.cnscore)|*.cnscore", "Evaluation rules (*.cnscore)|*.cnscore") \
    X(CONFERMA_ANNULLA_IMG, "Confermi \"scollegamento\" dell'immagine?", "Confirm \"Unlink\" of the image?") \
    X(ERR_TROPPI_GIOCATORI, "Impossibile aggiungere giocatori: è già stato raggiunto il numero massimo di %d", "Impossible add players: you reached the maximum number of players (%d)") \
    X(ELENCO_GIOCATORI, "Elenco giocatori della squadra %s - N. convocati: %d", "Roster %s - N. players: %d ") \
    X(DIALOG_FILTER, "Partita Courtnote (*.cngame)|*.cngame", "Courtnote game (*.cngame)|*.cngame") \
    X(STR_PARTITA, "Partita", "game") \
    X(STR_GIOCATORI, "Giocatori", "Players") \
    X(STR_GIOCATORIAVV, "Gioc.Avv.", "Opp.Players") \
    X(STR_AVVERSARIO, "Avversario", "Opponent") \
    X(STR_SCORING, "Regole", "Rules") \
    X(STR_da_svolgere, "Partita da svolgere", "game not played yet") \
    X(STR_in_corso, "Partita in corso", "game in progress") \
    X(STR_Intervallo, "Intervallo", "Break") \
    X(STR_terminata, "Partita terminata", "Ended game") \
    X(STR_sospesa, "Partita sospesa", "Suspended game") \
    X(STR_panchina, "In panchina", "Substitutes") \
    X(STR_campo, "In campo", "On court") \
    X(STR_Fuori, "Fuori per falli", "Sent off by fouls") \
    X(STR_Espulso, "Espulso", "Sent off") \
    X(STR_Infortunato, "Infortunato", "Injuried") \
    X(TEMPO, "Tempo", "Quarter") \
    X(TSUPPL, "T.Suppl.", "Extra-time") \
    X(ERR_DATI_PARTITA, "Errore nei dati partita:\r\n%s", "Error in game data:\r\n%s") \
    X(ERR_DATI_SQUADRA, "Errore nei dati della propria squadra:\r\n%s", "Error in own team data:\r\n%s") \
    X(ERR_DATI_GIOCATORI, "Errore nei dati dei giocatori:\r\n%s", "Error in players data:\r\n%s") \
    X(CONFERMA_PROSECUZIONE, "Proseguire ugualmente?", "Go on?") \
    X(ERR_NUM_INF_DISP, "Numero giocatori imputati (%d) per la squadra \"%s\" minore dal numero richiesto (%d)", "The number of the players (%d) of the team \"%s\" does not reach the minimum requested (%d)") \
    X(ERR_NUM_PLUS_DISP, "Numero giocatori imputati (%d) per la squadra \"%s\" maggiore dal numero richiesto (%d)", "The number of the players (%d) of the team \"%s\" exceeds the maximum requested (%d)") \
    X(ERR_DATI_AVVERSARIO, "Errore nei dati della squadra avversaria incompleti:\r\n%s", "Error: incomplete opponent team data:\r\n%s") \
    X(COLORI_MAGLIE_INCOMPATIBILI, "Il colore delle maglie delle due squadre deve essere diverso!", "The colors of the jerseys of the two teams must be different!") \
    X(SIGLE_INCOMPATIBILI, "Le sigle delle due squadre devono essere diverse!", "The labels of the two teams must be different!") \
    X(NOMI_INCOMPATIBILI, "I Nomi delle due squadre devono essere diversi!", "The names of the two teams must be different!") \
    X(ERR_DATI_SQUADRE, "Errore nei dati delle squadre non compatibili\r\n%s", "Error in game data non compatibiles\r\n%s") \
    X(ERR_STESSO_NOME, "I giocatori di codice \"%s\" e \"%s\" hanno lo stesso nome", "Players with code \"%s\" and \"%s\" have the same name") \
    X(ERR_STESSO_CODICE, "\"%s\" e \"%s\" hanno lo stesso codice", "\"%s\" and \"%s\" have the same code") \
    X(ERR_STESSA_MAGLIA, "I giocatori di codice \"%s\" e \"%s\" hanno la stessa maglia", "Players with the code \"%s\" and \"%s\" have the same number") \
    X(TITOLO_OPZIONI_DOC_OPENOFFICE, "Scelta modello di documento LibreOffice/OpenOffice", "Choose LibreOffice/OpenOffice document template") \
    X(TITOLO_OPZIONI_DOC_EXCEL, "Scelta modello di documento excel", "Choose excel document template") \
    X(TITOLO_OPZIONI_HTML, "Scelta modello pagina HTML", "Choose HTML page template") \
    X(TITOLO_OPZIONI_FO, "Scelta modello di documento PDF", "Choose PDF document template") \
    X(TITOLO_OPZIONI_PDF, "Scelta modello di documento PDF", "Choose PDF document template") \
    X(TITOLO_COUNTRY_SELECT, "Seleziona il paese", "Select country") \
    X(TITOLO_SCELTA_SQUADRA, "Scelta della squadra", "Team selection") \
    X(TITOLO_APRI_DA_FILE, "Apri da file", "Open from file") \
    X(TITOLO_SALVA_CON_NOME, "Salva con nome", "Save as") \
    X(OPERATION_IN_PROGRESS, "Operazione in corso...", "Operation in progress...") \
    X(ESC_TO_BREAK, "premere [Esc] per interrompere l'operazione", "press [Esc] to stop the operation") \
    X(OPERATION_ABORTED, "Oprazione interrotta dall'utente", "Operation stopped by user") \
    X(GENERAZIONE_MAPPE_SQUADRA, "Generazione mappe di tiro della squadra %s", "Generating the %s shooting-map") \
    X(GENERAZIONE_MAPPA_GIOCATORE, "Generazione mappa di tiro di %s", "Generating %s shooting-map") \
    X(GENERAZIONE_MAPPE_PARTITA, "Generazione mappe di tiro della partita %s", "Generating the %s game shooting-map") \
    X(RECUPERO_PARTITA_SALVATA_AUTO, "Attenzione: vuoi recuperare la partita salvata automaticamente?", "Warning: do you want to rescue the auto-saved game?") \
    X(PARTITA_APERTA_ALTROVE, "%s è aperta in un altro Courtnote in esecuzione: chiudila lì, poi aprila qui.", "%s is open in another running Courtnote: close it there, then open it here.") \
    X(FILE_NON_PARTITA, "%s non è un file di partita di Courtnote.", "%s is not a Courtnote game file.") \
    X(PARTITA_SENZA_TEMPI, "%s non contiene i tempi della partita: la partita non si può registrare.", "%s holds no quarters of the game: the game cannot be scored.") \
    X(CARTELLA_NON_SCRIVIBILE, "Nella cartella di %s non si può scrivere: lì la partita non si può salvare, né a mano né automaticamente, e nulla impedisce di aprirla in un altro Courtnote. Usa Salva con nome per tenerla in un'altra cartella.", "The folder of %s cannot be written: the game can be neither saved nor auto-saved there, and nothing keeps another running Courtnote from opening it. Use Save as to keep it in another folder.") \
    X(BLOCCO_CARTELLA, "%s non si può aprire: al posto del suo file di blocco, %s, c'è una cartella. Toglila o rinominala, poi apri di nuovo la partita.", "%s cannot be opened: in the place of its lock file, %s, there is a folder. Remove or rename it, then open the game again.") \
    X(BLOCCO_NON_FILE, "%s non si può aprire: al posto del suo file di blocco, %s, c'è un collegamento o un file speciale. Toglilo o rinominalo, poi apri di nuovo la partita.", "%s cannot be opened: in the place of its lock file, %s, there is a link or a special file. Remove or rename it, then open the game again.") \
    X(PARTITA_SOLA_LETTURA, "%s è di sola lettura: Salva non la sostituisce. Usa Salva con nome per tenere le modifiche in un altro file.", "%s is read-only: Save will not replace it. Use Save as to keep your changes in another file.") \
    X(SALVA_SOLA_LETTURA, "%s è di sola lettura e non viene sostituita. Usa Salva con nome per salvare la partita in un altro file.", "%s is read-only and is not replaced. Use Save as to save the game in another file.") \
    X(OK_T1_DESC, "Canestro dalla lunetta", "Free throw") \
    X(KO_T1_DESC, "Errore dalla lunetta", "Missed free throw") \
    X(OK_T2_DESC, "Canestro da 2", "Field goal") \
    X(KO_T2_DESC, "Errore da 2", "Missed 2 points throw") \
    X(OK_T3_DESC, "Canestro da 3", "3 points throw") \
    X(KO_T3_DESC, "Errore da 3", "Missed 3 points throw") \
    X(OK_OFF_DESC, "Rimbalzo offensivo", "Offensive rebound") \
    X(OK_DEF_DESC, "Rimbalzo difensivo", "Defenive rebound") \
    X(OK_ST_DESC, "Palla recuperata", "Steal") \
    X(OK_BS_DESC, "Stoppata data", "Block") \
    X(KO_PF_DESC, "Fallo commesso", "Personal foul") \
    X(KO_TF_DESC, "Fallo tecnico", "Tecnic foul") \
    X(KO_TO_DESC, "Palla persa", "Tunover") \
    X(KO_BA_DESC, "Stoppata subìta", "Block against") \
    X(OK_FA_DESC, "Fallo subìto", "Foul against") \
    X(OK_AST_DESC, "Assist", "Assist") \
    X(STATUS_GIOCATORE_DESC, "Cambio stato giocatore", "Change player status") \
    X(STATUS_PARTITA_DESC, "Cambio stato partita", "Change game status") \
    X(TIMER_PARTITA_DESC, "Avvio/arresto timer", "Start/stop the timer") \
    X(UNASSIGNED_GIOCATORE, "Giocatore non indicato.", "Player not selected") \
    X(UNASSIGNED_SQUADRA, "Squadra non indicata.", "Player not selected") \
    X(RESTART_APPLICATION, "Attenzione: Per applicare la lingua selezionata il programma verrà riavviato automaticamente!", "Warning: to apply selected language the program will be restart automatically!") \
    X(CONFIRM_CHANGE_LANGUAGE, "Conferma la variazione della lingua?\n\rAttenzione: Per applicare la lingua selezionata il programma verrà riavviato automaticamente!", "Do you confirm the change of language?\n\rWarning: to apply selected language the program will be restart automatically!") \
    X(TIRO, "Tiro", "Shoot") \
    X(NO_TIMER_REFINE, "Impossibile correggere il tempo senza che tutti i giocatori siano schierati in campo", "You cannot change timer if not all of players are on court") \
    X(STR_STAGIONE, "Stagione", "Season") \
    X(STR_CAMPIONATO, "Campionato", "Competition") \
    X(STR_GIORNATA, "Giornata", "Turn/Day") \
    X(STR_LUOGO, "Luogo", "Location") \
    X(STR_DATA_ORA, "Data ora", "Date-Time") \
    X(STR_NUM_QUARTI_REG, "Numero tempi regolari", "N° of regular quarters") \
    X(STR_NUM_GIOC, "N° convocati", "N° of substitues") \
    X(STR_NUM_GIOC_DISP, "N° giocatori in campo", "N° of players on court") \
    X(STR_DUR_TEMPO_REG, "Durata tempo regolare", "Duration of Regular quarter") \
    X(STR_DUR_TEMPO_SUPPL, "Durata tempo suppl.", "Extra time duration") \
    X(STR_CODICE, "Codice", "Id") \
    X(STR_NUM_MAGLIA, "Numero maglia", "Jersey Number") \
    X(STR_COGNOME_GIOC, "Cognome del giocatore", "Player surname") \
    X(STR_NOME_GIOC, "Nome del giocatorie", "Player name") \
    X(STR_NOME_SQUADRA, "Nome squadra", "Team name") \
    X(STR_SIGLA, "Sigla squadra", "Team label") \
    X(STR_COLORE_MAGLIA, "Colore maglia", "Jersey color") \
    X(STR_VISIT_WEBSITE, "Clicca qui per visitare %s", "Click here to visit %s") \
    X(STR_RECENT_GAMES, "Partite recenti...", "Recent Games...") \
    X(HINT_RECENT_GAMES, "Apri una partita salvata di recente...", "Opens a recent saved game...") \
    X(ERR_ACCES_VIOL_DESC, "Si è verificato un errore inatteso nel programma.\r\nSi consiglia di uscire dal programma e riavviarlo (i dati già registrati non andranno perduti)\r\nSe l'errore dovesse persistere contattare il supporto", "Unexpected error.\r\nIt is reccomended to exit and reexecute the program.\r\nIf this error persists, please contact our technical support.") \
    X(STR_ALLTEMPI, "Tutti", "All") \
    X(SESSO_MASCHILE, "Maschile", "Male") \
    X(SESSO_FEMMINILE, "Femminile", "Female") \
    X(SESSO_MISTA, "Mista", "Mixed") \
    X(TITOLO_OPZIONI_PARTITA, "Scelta tipo partita", "Choose game type") \
    X(OPZIONI_PARTITA, "Singola squadra\r\nDoppia squadra", "Single team\r\nDouble team") \
    X(HELP_NOT_INSTALLED, "La guida non è installata", "The help is not installed") \
    X(APRI_PARTITA, "Apri", "Open")
// clang-format on

namespace CNConsts {
// Drops the Italian and English arguments and keeps only the key as a function name: the row
// X(TEMPO, "Tempo", "Quarter") becomes the declaration QString TEMPO(); so this expansion carries
// none of the texts into the code that includes the header.
#define CN_DECLARE_MESSAGE(Key, Italian, English) QString Key();
// Expands every row here, so adding a message takes only a new row in the table and its
// declaration comes with it; the key is spelled directly as the function's name, so it must be a
// valid C++ identifier, and keys such as STR_da_svolgere keep their mixed case.
CNCONSTS_TABLE(CN_DECLARE_MESSAGE)
#undef CN_DECLARE_MESSAGE
} // namespace CNConsts

// Keys are called unqualified; one that two message modules share is ambiguous
// and must be called with its module's name.
using namespace CNConsts;
