#include "ProgramText.h"

#include <iterator>

namespace {

using enum ProgramTextId;

constexpr ProgramTextEntry table[] = {
    { CannotOpenFile, u"Impossibile aprire \"%1\": %2", u"Cannot open \"%1\": %2" },
    { CannotReadFile, u"Impossibile leggere \"%1\": %2", u"Cannot read \"%1\": %2" },
    { CannotReadFileLower, u"impossibile leggere \"%1\": %2", u"cannot read \"%1\": %2" },
    { CannotWriteFile, u"Impossibile scrivere \"%1\": %2", u"Cannot write \"%1\": %2" },
    { FileTooLarge, u"\"%1\" è troppo grande (più di %2 byte): non è stato letto",
        u"\"%1\" is too large (more than %2 bytes): it was not read" },
    { NotAFileReason, u"non è un file ma %1", u"it is not a file but %1" },
    { LineHoldsLineBreak, u"la riga %1 contiene un a capo", u"line %1 holds a line break" },
    { DefaultsInstead, u"Al suo posto valgono i valori predefiniti.", u"The default values apply instead." },
    { DataNotWritten, u"non è stato possibile scrivere i dati", u"the data could not be written" },
    { FolderNotWritable, u"non è possibile scrivere nella cartella \"%1\" (%2)",
        u"the folder \"%1\" cannot be written to (%2)" },
    { NameTakenByFolder, u"quel nome è di una cartella", u"a folder has that name" },
    { LineOfFile, u"Riga %1 di \"%2\"", u"Line %1 of \"%2\"" },
    { LineOfFileLead, u"Riga %1 di \"%2\": ", u"Line %1 of \"%2\": " },
    { ExistingFileReadOnly, u"il file esistente non è scrivibile (%1)",
        u"the existing file is not writable (%1)" },
    { FileBeingReplaced, u"il file è bloccato da un altro programma", u"the file is locked by another program" },
    { DeviceReadError, u"errore di lettura", u"read error" },
    { DeviceWriteError, u"errore di scrittura", u"write error" },
    { DeviceResourceError, u"risorse del sistema esaurite", u"the system ran out of resources" },
    { DevicePermissionsError, u"permessi insufficienti", u"insufficient permissions" },
    { DeviceAbortError, u"operazione interrotta", u"the operation was aborted" },
    { DeviceOpenError, u"il file non può essere aperto", u"the file cannot be opened" },
    { DeviceOtherError, u"errore del file", u"file error" },

    { ProjectTooManySheets, u"il progetto elenca %1 fogli, se ne possono salvare al massimo %2",
        u"the project lists %1 sheets, at most %2 can be saved" },
    { ProjectTooManyDocuments,
        u"il progetto elenca %1 documenti InDesign, se ne possono salvare al massimo %2",
        u"the project lists %1 InDesign documents, at most %2 can be saved" },
    { ProjectValueLineBreak, u"il valore di %1 contiene un a capo", u"the value of %1 holds a line break" },
    { ProjectNotWholeNumber, u"%1: %2 non è un numero intero: \"%3\"",
        u"%1: %2 is not a whole number: \"%3\"" },
    { ProjectCountOf, u"il numero di %1", u"the count of %1" },
    { ProjectCountOutOfRange, u"%1: il numero di %2 è fuori dai limiti (da 0 a %3): \"%4\"",
        u"%1: the count of %2 is out of range (0 to %3): \"%4\"" },
    { ProjectIndexOf, u"l'indice di %1", u"the index of %1" },
    { ProjectNotProjectFile, u"\"%1\" non è un file di progetto", u"\"%1\" is not a project file" },
    { ProjectIncomplete, u"\"%1\" è incompleto: %2", u"\"%1\" is incomplete: %2" },
    { ProjectNamesNoWorkbook, u"non indica alcuna cartella di lavoro", u"it names no workbook" },
    { ProjectEntryNoWorkbook, u"la voce database %1 di %2 non indica alcuna cartella di lavoro",
        u"database entry %1 of %2 names no workbook" },
    { ProjectEntryNoSheet, u"la voce database %1 di %2 non indica alcun foglio",
        u"database entry %1 of %2 names no sheet" },
    { ProjectNoInDesignVersion, u"nessuna versione di InDesign è selezionata",
        u"no InDesign version is selected" },
    { ProjectRelinkedSave,
        u"Nel progetto <b>%1</b> un file dati è stato ricollegato a un nuovo file.<br><br>Desideri salvare il "
        u"progetto prima di chiuderlo, così che mantenga il nuovo collegamento?",
        u"In the project <b>%1</b> a data file was reconnected to a new file.<br><br>Would you like to save the "
        u"project before closing it, so that it keeps the new link?" },

    { PreferencesNotAColour, u"%1%2 non è un colore; la riga è stata ignorata.",
        u"%1%2 is not a colour; the line is passed over." },
    { PreferencesMoreLines, u"Altre %1 righe di \"%2\" sono state ignorate.",
        u"%1 more lines of \"%2\" were passed over." },
    { PreferencesNotALanguage,
        u"%1%2 non è una lingua dell'interfaccia; la riga è stata ignorata e vale la lingua del sistema.",
        u"%1%2 is not an interface language; the line is passed over and the system's language applies." },
    { SchemeNotAColour, u"%1%2 non è un colore; lo schema colori non è stato caricato.",
        u"%1%2 is not a colour; the colour scheme was not loaded." },
    { SchemeHoldsNoColour,
        u"\"%1\" non contiene uno schema colori: nessuna delle sue righe indica un colore; non è stato "
        u"cambiato nulla.",
        u"\"%1\" holds no colour scheme: none of its lines names a colour; nothing was changed." },

    { WorkbookNotAFile, u"</b> non è un file ma %1: non se ne può leggere una cartella di lavoro.<br>Si desidera "
        u"ricollegarlo?",
        u"</b> is not a file but %1: no workbook can be read from it.<br>Do you want to reconnect it?" },
    { WorkbookIsFolder, u"una cartella", u"a folder" },
    { WorkbookIsPipe, u"una pipe (FIFO)", u"a pipe (FIFO)" },
    { WorkbookIsDevice, u"un dispositivo", u"a device" },
    { WorkbookIsOther, u"un oggetto speciale del sistema", u"a special object of the system" },
    { WorkbookLockedSave,
        u"Il file <b>%1</b> sembra aperto nel foglio di calcolo (accanto c'è il suo file di blocco <b>%2</b>): il "
        u"foglio di calcolo potrebbe in seguito salvare la sua copia sopra queste modifiche.<br><br>Salvare "
        u"comunque?",
        u"The file <b>%1</b> seems to be open in the spreadsheet (its lock file <b>%2</b> is beside it): the "
        u"spreadsheet may later save its own copy over these changes.<br><br>Save anyway?" },
    { WorkbookLockedSaveBy,
        u"Il file <b>%1</b> sembra aperto nel foglio di calcolo da <b>%3</b> (accanto c'è il suo file di blocco "
        u"<b>%2</b>): il foglio di calcolo potrebbe in seguito salvare la sua copia sopra queste modifiche.<br><br>"
        u"Salvare comunque?",
        u"The file <b>%1</b> seems to be open in the spreadsheet by <b>%3</b> (its lock file <b>%2</b> is beside "
        u"it): the spreadsheet may later save its own copy over these changes.<br><br>Save anyway?" },
    { UnsavedEditsRemain, u"Restano modifiche non salvate in: %1", u"Unsaved edits remain in: %1" },
    { WorkbookOneTextCut,
        u"%1: un testo supera i 32.767 caratteri che una cella contiene ed è mostrato troncato a quella lunghezza.",
        u"%1: one text is longer than the 32,767 characters a cell holds and is shown cut to that length." },
    { WorkbookTextsCut,
        u"%1: %2 testi superano i 32.767 caratteri che una cella contiene e sono mostrati troncati a quella "
        u"lunghezza.",
        u"%1: %2 texts are longer than the 32,767 characters a cell holds and are shown cut to that length." },
    { CellTextLimit,
        u"Non è stato inserito niente: il testo della cella sarebbe diventato troppo lungo (una cella contiene al "
        u"massimo 32.767 caratteri).",
        u"Nothing was inserted: the cell's text would have grown too long (a cell holds at most 32,767 "
        u"characters)." },
    { CellTextTooLong,
        u"Il testo ha %1 caratteri, ma una cella ne contiene al massimo 32.767: accorciarlo per confermarlo, o "
        u"premere Esc per lasciare la cella com'era.",
        u"The text has %1 characters, but a cell holds at most 32,767: shorten it to confirm it, or press Esc to "
        u"leave the cell as it was." },
    { CellTextTooLongToPaste, u"Un testo ha %1 caratteri, più dei 32.767 che una cella può contenere.",
        u"A text has %1 characters, more than the 32,767 a cell can hold." },
    { NothingToSave,
        u"%1: nessuna modifica dall'ultimo salvataggio, non c'era nulla da salvare. Il file e la sua copia .old "
        u"sono rimasti come erano.",
        u"%1: no changes since the last save, there was nothing to save. The file and its .old copy were left as "
        u"they were." },
    { GridEditingOff,
        u"La modifica delle celle è disattivata: il testo digitato non è stato inserito. Per attivarla scegliere "
        u"\"%1\" nel menu Database o premere il tasto del lucchetto.",
        u"Cell editing is off: the typed text was not entered. To turn it on, choose \"%1\" in the Database menu "
        u"or press the padlock key." },
    { GridEditingOffErased,
        u"La modifica delle celle è disattivata: la cella non è stata svuotata. Per attivarla scegliere \"%1\" nel "
        u"menu Database o premere il tasto del lucchetto.",
        u"Cell editing is off: the cell was not cleared. To turn it on, choose \"%1\" in the Database menu or press "
        u"the padlock key." },
    { GridEditingOffOpened,
        u"La modifica delle celle è disattivata: la cella non è stata aperta per la modifica. Per attivarla "
        u"scegliere \"%1\" nel menu Database o premere il tasto del lucchetto.",
        u"Cell editing is off: the cell was not opened for editing. To turn it on, choose \"%1\" in the Database "
        u"menu or press the padlock key." },
    { GridEditingOffPasted,
        u"La modifica delle celle è disattivata: non è stato incollato niente. Per attivarla scegliere \"%1\" nel "
        u"menu Database o premere il tasto del lucchetto.",
        u"Cell editing is off: nothing was pasted. To turn it on, choose \"%1\" in the Database menu or press the "
        u"padlock key." },
    { GridEditingOn,
        u"Modifica celle attiva",
        u"Cell editing on" },
    { WorkbooksReadOnly,
        u"La modifica delle celle è attiva, ma non per questi file, che un salvataggio non potrebbe scrivere:",
        u"Cell editing is on, but not for these files, which a save could not write:" },
    { CellEditDone, u"Cella %1 modificata.", u"Cell %1 changed." },
    { PasteDone, u"Incollato in %1.", u"Pasted into %1." },
    { PasteDoneGrew, u"Incollato in %1; il foglio ora arriva fino a %2 per accoglierlo.",
        u"Pasted into %1; the sheet now reaches %2 to take it." },
    { PasteRefused, u"Non è stato incollato niente. %1", u"Nothing was pasted. %1" },

    { HandOverNoProgramForType, u"Nessun programma di questo computer apre i file %1: il file non è stato aperto.",
        u"No program on this computer opens %1 files: the file was not opened." },
    { HandOverNoProgramForFile,
        u"Nessun programma di questo computer apre questo tipo di file: il file non è stato aperto.",
        u"No program on this computer opens this kind of file: the file was not opened." },
    { HandOverNoFileManager,
        u"Su questo computer non c'è un gestore di file che mostri la cartella: il file non è stato mostrato.",
        u"There is no file manager on this computer to show the folder: the file was not shown." },
    { HandOverNoBrowser, u"Nessun programma di questo computer apre gli indirizzi web: la pagina non è stata aperta.",
        u"No program on this computer opens web addresses: the page was not opened." },
    { HandOverOpenerFailed, u"Non è riuscito: %1 è terminato con il codice di uscita %2.",
        u"It did not succeed: %1 ended with exit code %2." },
    { HandOverFileMissing, u"Il file non esiste: %1", u"The file does not exist: %1" },
    { HandOverFileAt, u"Il file si trova in: %1", u"The file is at: %1" },
    { HandOverAddressIs, u"L'indirizzo è: %1", u"The address is: %1" },
    { ClearDone, u"Contenuto di %1 cancellato.", u"Contents of %1 cleared." },
    { ClearRefused, u"Non è stata svuotata nessuna cella. %1", u"No cell was cleared. %1" },

    { CommandUnderWay,
        u"È in corso un comando al programma di impaginazione: attendere che finisca, oppure premere Stop, "
        u"poi chiudere il programma.",
        u"A command to the layout program is under way: wait for it to end, or press Stop, then close the "
        u"program." },
    { ScriptNotStarted, u"osascript non è partito o non è terminato normalmente.",
        u"osascript could not be started or did not end normally." },
    { ScriptExitCode, u"osascript è terminato con il codice di uscita %1.",
        u"osascript ended with exit code %1." },
    { ScriptDidNotRun, u"Il programma di impaginazione non ha eseguito il comando",
        u"The layout program did not run the command" },
    { TagListMissing,
        u"Il programma di impaginazione è terminato senza scrivere l'elenco dei tag di collegamento",
        u"The layout program ended without writing the list of link tags" },
    { TagNotOurs,
        u"Un tag di %1 caratteri (\"%2…\") è più lungo di ogni tag di collegamento che questo programma crea: "
        u"non è suo ed è stato saltato",
        u"A tag of %1 characters (\"%2…\") is longer than any link tag this program makes: it is not one of its "
        u"own and was skipped" },
    { CommandAwaitingTags, u"Attesa dei tag da InDesign...", u"Waiting for the tags from InDesign..." },
    { CommandStopped, u"Interrotto: %1/%2 elementi elaborati da InDesign fino all'interruzione.",
        u"Stopped: %1/%2 items processed by InDesign by then." },
    { CommandStoppedReading, u"Interrotto durante la lettura dei tag da InDesign: il documento non è stato modificato.",
        u"Stopped while the tags were read from InDesign: the document was not changed." },

    { CodeCheckNoCode, u"(nessun codice)", u"(no code)" },
    { CodeCheckRowsWithoutCode, u"righe senza codice: %1", u"rows without a code: %1" },
    { ItemCell, u"[%1] cella %2", u"[%1] cell %2" },
    { ItemRowWithoutCode,
        u"%1: la riga non ha un codice univoco, quindi il suo tag di collegamento non la distingue dalle altre "
        u"righe senza codice",
        u"%1: the row has no unique code, so its link tag does not tell it from the other rows without one" },
    { ItemRowSharesTag,
        u"%1: il codice \"%2\" dà lo stesso tag di collegamento della riga %3 (\"%4\"): nel tag maiuscole, "
        u"minuscole e spazi non contano",
        u"%1: the code \"%2\" makes the same link tag as row %3 (\"%4\"): letter case and blanks do not count "
        u"in a tag" },
    { ItemNoPicture, u"%1: la cella non indica un file immagine", u"%1: the cell names no picture file" },
    { ItemPictureNotFound, u"%1: file immagine non trovato: %2", u"%1: picture file not found: %2" },
    { ItemPictureNotReadable, u"%1: il file immagine non si può leggere: %2",
        u"%1: the picture file cannot be read: %2" },
    { ItemsRefusedAsk,
        u"%1 delle %2 celle selezionate non si possono inviare al programma di impaginazione: sono elencate con "
        u"il motivo nel pannello dei messaggi (un clic seleziona la cella).<br><br>Inviare le altre %3?",
        u"%1 of the %2 selected cells cannot be sent to the layout program: they are listed with the reason in "
        u"the messages panel (a click selects the cell).<br><br>Send the other %3?" },
    { ItemsRefusedAll,
        u"Nessuna delle %1 celle selezionate si può inviare al programma di impaginazione: sono elencate con il "
        u"motivo nel pannello dei messaggi (un clic seleziona la cella). Non è stato inviato niente.",
        u"None of the %1 selected cells can be sent to the layout program: they are listed with the reason in "
        u"the messages panel (a click selects the cell). Nothing was sent." },
    { ItemsRefusedStatus, u"Non inviate: %1 celle su %2, elencate qui; le altre sono state inviate",
        u"Not sent: %1 of %2 cells, listed here; the others were sent" },
    { ItemsNothingSent, u"Non è stato inviato niente: %1 celle su %2 non si possono inviare, elencate qui",
        u"Nothing was sent: %1 of %2 cells cannot be sent, listed here" },
    { ReadBackSharedTag,
        u"%1 nel foglio %2: il tag di collegamento corrisponde alle righe %3 e non dice quale sia la sua: "
        u"l'elemento non è stato aggiornato",
        u"%1 in the sheet %2: the link tag matches rows %3 and does not say which is its own: the element was "
        u"not updated" },
    { ReadBackTagWithoutCode,
        u"%1 nel foglio %2: il tag di collegamento non porta un codice univoco e non distingue la sua riga dalle "
        u"altre senza codice: l'elemento non è stato aggiornato",
        u"%1 in the sheet %2: the link tag carries no unique code and does not tell its row from the others "
        u"without one: the element was not updated" },
    { ReadBackRefusedStatus, u"non aggiornati: %1", u"not updated: %1" },

    { UpdateCheckFailed, u"Ricerca aggiornamenti non riuscita", u"Update check failed" },
    { UpdateDownloadFailed, u"Scaricamento dell'aggiornamento non riuscito", u"Update download failed" },
    { UpdateSwitchedOff, u"La ricerca aggiornamenti è disattivata (QUINDRO_UPDATE_SERVICE vale \"off\").",
        u"The update check is switched off (QUINDRO_UPDATE_SERVICE is \"off\")." },
    { UpdateServiceAddress,
        u"L'indirizzo del servizio aggiornamenti \"%1\" (QUINDRO_UPDATE_SERVICE) non è un indirizzo http o "
        u"https.",
        u"The update service address \"%1\" (QUINDRO_UPDATE_SERVICE) is not an http or https address." },
    { UpdateAnswerNotUnderstood, u"La risposta del servizio aggiornamenti non è comprensibile: %1.",
        u"The update service's answer is not understood: %1." },
    { UpdateAnswerTooLong, u"è più lunga di %1 byte", u"it is longer than %1 bytes" },
    { UpdateAnswerNotText, u"non è testo", u"it is not text" },
    { UpdateAnswerNoMarker, u"non inizia con \"%1\"", u"it does not begin with \"%1\"" },
    { UpdateAnswerEmpty, u"è vuota", u"it is empty" },
    { UpdateAnswerNoVersion, u"non indica alcuna versione", u"it names no version" },
    { UpdateAnswerBadVersion, u"la versione \"%1\" non è formata da tre numeri uniti da \".\"",
        u"the version \"%1\" is not three numbers joined by \".\"" },
    { UpdateAnnouncedTooMuch, u"Il servizio aggiornamenti ha annunciato %1 byte, più dei %2 accettati.",
        u"The update service announced %1 bytes, more than the %2 accepted." },
    { UpdateSentTooMuch, u"Il servizio aggiornamenti ha inviato più dei %1 byte accettati.",
        u"The update service sent more than the %1 bytes accepted." },
    { UpdateDataNotWritten, u"Non è stato possibile scrivere i dati scaricati: %1.",
        u"The downloaded data could not be written: %1." },
    { UpdateHttpError, u"Il servizio aggiornamenti ha risposto con un errore (HTTP %1%2).",
        u"The update service answered with an error (HTTP %1%2)." },
    { UpdateEndedEarly, u"Il trasferimento si è interrotto: sono arrivati %1 byte su %2.",
        u"The transfer ended early: %1 of %2 bytes arrived." },
    { UpdateTimedOut, u"Il servizio aggiornamenti non ha risposto in tempo.",
        u"The update service did not answer in time." },
    { UpdateUnreachable, u"Il servizio aggiornamenti non è raggiungibile (%1).",
        u"The update service could not be reached (%1)." },
    { UpdateTransferFailed, u"Il trasferimento dal servizio aggiornamenti non è riuscito (%1).",
        u"The transfer from the update service failed (%1)." },
    { UpdateNoHttpAnswer, u"Il servizio aggiornamenti non ha dato alcuna risposta HTTP.",
        u"The update service gave no HTTP answer." },
    { UpdateDownloadsFolderNotMade, u"Non è stato possibile creare la cartella dei download \"%1\": %2.",
        u"The downloads folder \"%1\" could not be made: %2." },
    { UpdateNotSaved, u"Non è stato possibile salvare l'aggiornamento nella cartella dei download: %1.",
        u"The update could not be saved in the downloads folder: %1." },
    { UpdateArchiveNotSaved, u"Non è stato possibile salvare l'archivio dell'aggiornamento come \"%1\" (%2).",
        u"The update archive could not be saved as \"%1\" (%2)." },
    { UpdateArchiveRefused,
        u"L'archivio dell'aggiornamento è stato rifiutato: %1; non ne è stato scritto nulla.",
        u"The update archive was refused: %1; nothing of it was written." },
    { UpdateTooManyEntries, u"contiene più di %1 elementi", u"it holds more than %1 entries" },
    { UpdateEntryUnreadable, u"l'elemento %1 non si può leggere", u"entry %1 cannot be read" },
    { UpdateEntryOutside, u"l'elemento \"%1\" verrebbe scritto fuori dalla cartella dei download",
        u"the entry \"%1\" would be written outside the downloads folder" },
    { UpdateEntryLink, u"l'elemento \"%1\" è un collegamento", u"the entry \"%1\" is a link" },
    { UpdateEntryNotFile, u"l'elemento \"%1\" non è né un file né una cartella",
        u"the entry \"%1\" is not a file or a folder" },
    { UpdateEntryEncrypted, u"l'elemento \"%1\" è cifrato", u"the entry \"%1\" is encrypted" },
    { UpdateEntrySizeUnknown, u"la dimensione dell'elemento \"%1\" non è nota",
        u"the size of the entry \"%1\" is unknown" },
    { UpdateContentTooLarge, u"il suo contenuto supera i %1 byte", u"its content is larger than %1 bytes" },
    { UpdateEntryTwice, u"l'elemento \"%1\" compare due volte", u"the entry \"%1\" appears twice" },
    { UpdateFolderNotMade, u"la cartella \"%1\" non si può creare", u"the folder \"%1\" cannot be made" },
    { UpdateParentNotMade, u"la cartella di \"%1\" non si può creare",
        u"the folder of \"%1\" cannot be made" },
    { UpdateEntryNotRead, u"l'elemento \"%1\" non si può leggere (%2)",
        u"the entry \"%1\" cannot be read (%2)" },
    { UpdateEntryCollides, u"l'elemento \"%1\" si sovrappone a un altro",
        u"the entry \"%1\" collides with another one" },
    { UpdateEntryNameTooLong,
        u"l'elemento \"%1\" ha nel suo percorso un nome più lungo dei %2 byte che un nome di file può avere",
        u"the entry \"%1\" has a name in its path longer than the %2 bytes a file name can have" },
    { UpdateEntryNotWritten, u"l'elemento \"%1\" non si può scrivere (%2)", u"the entry \"%1\" cannot be written (%2)" },
    { UpdateEntryNameTwice, u"l'archivio elenca due elementi con lo stesso nome",
        u"the archive lists two entries of the same name" },
    { UpdateEntryDamaged, u"l'elemento \"%1\" è danneggiato (%2)", u"the entry \"%1\" is damaged (%2)" },
    { UpdateEntryLonger, u"l'elemento \"%1\" è più grande di quanto dichiara",
        u"the entry \"%1\" is larger than it says" },
    { UpdateEntryShorter, u"l'elemento \"%1\" è più piccolo di quanto dichiara",
        u"the entry \"%1\" is shorter than it says" },
    { UpdateNotUnpacked, u"Non è stato possibile estrarre l'aggiornamento: %1.",
        u"The update could not be unpacked: %1." },
    { UpdateFileInTheWay, u"il file \"%1\" nella cartella dei download è d'intralcio",
        u"the file \"%1\" in the downloads folder is in the way" },
    { UpdateFolderInTheWay, u"la cartella \"%1\" nella cartella dei download è d'intralcio",
        u"the folder \"%1\" in the downloads folder is in the way" },
    { UpdateNotZip, u"Il file scaricato non è un archivio zip; non è stato estratto nulla.",
        u"The downloaded file is not a zip archive; nothing was unpacked." },
    { UpdateArchiveNotOpened, u"L'archivio scaricato non si può aprire (%1); non è stato estratto nulla.",
        u"The downloaded archive cannot be opened (%1); nothing was unpacked." },
    { UpdateFolderNotPlaced, u"Non è stato possibile creare la cartella \"%1\" nella cartella dei download.",
        u"The folder \"%1\" could not be made in the downloads folder." },
    { UpdateParentNotPlaced,
        u"Non è stato possibile creare la cartella di \"%1\" nella cartella dei download.",
        u"The folder of \"%1\" could not be made in the downloads folder." },
    { UpdateFileNotPlaced, u"Non è stato possibile mettere il file \"%1\" nella cartella dei download (%2).",
        u"The file \"%1\" could not be put in the downloads folder (%2)." },
    { UpdateNoAnswerWithin, u"Il servizio aggiornamenti non ha risposto entro %1 s.",
        u"The update service did not answer within %1 s." },
    { UpdateTooSlow,
        u"Lo scaricamento è troppo lento: negli ultimi %2 s sono arrivati %1 byte, meno di %3 byte al "
        u"secondo; è stato abbandonato.",
        u"The download is too slow: %1 bytes arrived in the last %2 s, less than %3 bytes a second; it "
        u"was given up." },
    { UpdateStoppedByUser, u"Lo scaricamento dell'aggiornamento è stato interrotto; non ne è stato tenuto nulla.",
        u"The download of the update was stopped; nothing of it was kept." },
    { UpdateDownloadStopped, u"Scaricamento dell'aggiornamento interrotto", u"Update download stopped" },
    { NetworkConnectionRefused, u"connessione rifiutata", u"connection refused" },
    { NetworkConnectionClosed, u"il server ha chiuso la connessione", u"the server closed the connection" },
    { NetworkHostNotFound, u"server non trovato", u"server not found" },
    { NetworkTimedOut, u"tempo scaduto per la connessione", u"the connection timed out" },
    { NetworkUnavailable, u"la rete non è disponibile", u"the network is not available" },
    { NetworkProxyFailed, u"il proxy non è raggiungibile o ha rifiutato la connessione",
        u"the proxy could not be reached or refused the connection" },
    { NetworkSecureConnectionFailed, u"la connessione sicura (TLS) non è riuscita",
        u"the secure connection (TLS) failed" },
    { NetworkOtherError, u"errore di rete %1", u"network error %1" },

    { ProgramAlreadyRunning,
        u"Quindro è già aperto e la sua finestra è stata portata in primo piano: può esserne aperta una copia "
        u"sola, perché tutte lavorano nella stessa cartella e si toglierebbero a vicenda i comandi inviati a "
        u"InDesign.",
        u"Quindro is already running and its window has been brought to the front: only one copy of it can "
        u"run, as every copy works in the same folder and they would overwrite each other's commands to "
        u"InDesign." },
    { ProgramRunningNoAnswer,
        u"Quindro è già aperto (%1) ma non risponde: può esserne aperta una copia sola, perché tutte lavorano "
        u"nella stessa cartella. Riprovare quando il programma aperto ha finito il lavoro in corso.",
        u"Quindro is already running (%1) but does not answer: only one copy of it can run, as every copy "
        u"works in the same folder. Try again once the running program has finished its work." },
    { ProgramCopyHolder, u"processo %1 su %2", u"process %1 on %2" },

    { SplashNotice, u"Cataloghi dalle cartelle di lavoro, aggiornati.",
        u"Catalogues from workbooks, kept up to date." },
};

constexpr bool InIdOrder()
{
    for (size_t i = 0; i < std::size(table); ++i) {
        if (size_t(table[i].id) != i)
            return false;
    }
    return std::size(table) == size_t(ProgramTextId::Count);
}
static_assert(InIdOrder(), "one entry for every message, in the order of ProgramTextId");

// Starts with the English texts; the Italian loader, which runs at program start,
// switches to Italian.
constinit ProgramTextLanguage currentLanguage = ProgramTextLanguage::English;

} // namespace

QString ProgramText(ProgramTextId id)
{
    const size_t index = size_t(id);
    if (index >= std::size(table))
        return QString();
    const ProgramTextEntry &entry = table[index];
    return QString::fromUtf16(
        currentLanguage == ProgramTextLanguage::Italian ? entry.italian : entry.english);
}

void SetProgramTextLanguage(ProgramTextLanguage language)
{
    currentLanguage = language;
}

ProgramTextLanguage CurrentProgramTextLanguage()
{
    return currentLanguage;
}

std::span<const ProgramTextEntry> ProgramTextTable()
{
    return table;
}
