#include "WorkbookMessage.h"

#include "SystemReason.h"

#include <QLocale>

#include <iterator>

namespace wb {

namespace {

using enum MessageId;

// The engine's messages, Italian then English, in the order of MessageId.
//
// A new message is one line in MessageId (with a comment naming its values) and
// one entry here, at the same place, with both texts: { Id, u"italiano", u"English" }.
// "%1".."%9" take the values in the order the caller gives them, "%L1" a number
// written with the language's digit grouping; both texts use the same ones. A value
// may be a message of its own (a reason inside a frame): give the Message, not its
// text. Texts that follow "the file" (Is...) or a colon start in lower case and end
// without a full stop; the frame around them adds what a sentence needs.
constexpr MessageEntry table[] = {
    { None, u"", u"" },

    { SystemReason, u"%1", u"%1" },
    { WithSystemReason, u"%1 (%2)", u"%1 (%2)" },
    { PlaceReason, u"%1: %2", u"%1: %2" },
    { FileNamed, u"Il file \"%1\" %2", u"The file \"%1\" %2" },
    { FileNamedSentence, u"Il file \"%1\" %2.", u"The file \"%1\" %2." },
    { FileNamedColon, u"Il file \"%1\": %2.", u"The file \"%1\": %2." },
    { FileUnnamed, u"il file %1", u"the file %1" },
    { FileNotSaved, u"Il file \"%1\" non è stato salvato: %2", u"The file \"%1\" was not saved: %2" },
    { ReasonDetail, u"%1: %2", u"%1: %2" },
    { SystemError, u"%1", u"%1" },

    { IsDamaged, u"è danneggiato: %1", u"is damaged: %1" },
    { IsTooLarge, u"è troppo grande: %1", u"is too large: %1" },
    { IsNotWorkbook, u"non è una cartella di lavoro", u"is not a workbook" },
    { IsNotWorkbookNoStream, u"non è una cartella di lavoro (manca il flusso della cartella di lavoro)",
        u"is not a workbook (no workbook stream)" },
    { IsNotWorkbookNoStart,
        u"non è una cartella di lavoro (il flusso della cartella di lavoro non ha un record iniziale)",
        u"is not a workbook (the workbook stream has no start record)" },
    { IsOfficeNotWorkbook, u"è un documento di Office ma non una cartella di lavoro",
        u"is an Office document but not a workbook" },
    { IsZipNotWorkbook, u"è un archivio zip ma non una cartella di lavoro", u"is a zip archive but not a workbook" },
    { IsXlsb,
        u"è una cartella di lavoro binaria di Excel (.xlsb), formato non supportato; salvarlo prima come .xlsx "
        u"nel foglio di calcolo",
        u"is an Excel binary workbook (.xlsb), which is not supported; save it as .xlsx in the spreadsheet "
        u"program first" },
    { IsOds,
        u"è un foglio di calcolo OpenDocument (.ods), formato non supportato; salvarlo prima come .xlsx nel "
        u"foglio di calcolo",
        u"is an OpenDocument spreadsheet (.ods), which is not supported; save it as .xlsx in the spreadsheet "
        u"program first" },
    { IsOldBiff,
        u"è una cartella di lavoro di Excel 2.x-4.x; si possono aprire solo cartelle di lavoro di Excel 97-2003 "
        u"(.xls) e successive",
        u"is an Excel 2.x-4.x workbook; only Excel 97-2003 (.xls) and later workbooks can be opened" },
    { IsExcel4Workbook,
        u"è una cartella di lavoro di Excel 4.0 (più fogli in un solo file), che questo programma non legge; "
        u"salvarlo prima come .xls o .xlsx nel foglio di calcolo",
        u"is an Excel 4.0 workbook (several sheets in one file), which this program does not read; save it as "
        u".xls or .xlsx in the spreadsheet program first" },
    { IsOldChart, u"è un grafico di %1, che non contiene celle", u"is an %1 chart, which holds no cells" },
    { IsProtectedOld,
        u"è %1 con password, una protezione che questo programma non legge; salvarlo prima senza la password o "
        u"come .xlsx nel foglio di calcolo",
        u"is %1 protected with a password, which this program does not read; save it without the password or "
        u"as .xlsx in the spreadsheet program first" },
    { CannotBeOpened, u"non può essere aperto: %1", u"cannot be opened: %1" },
    { PasswordNotCorrect, u"la password non è corretta", u"the password is not correct" },
    { PasswordNotGiven, u"la password non è stata inserita", u"the password was not given" },

    { FileNotFound, u"Il file \"%1\" non è stato trovato.", u"The file \"%1\" was not found." },
    { NotAFile, u"\"%1\" non è un file ma %2: non se ne può leggere una cartella di lavoro.",
        u"\"%1\" is not a file but %2: no workbook can be read from it." },
    { WhatFolder, u"una cartella", u"a folder" },
    { WhatPipe, u"una pipe (FIFO)", u"a pipe (FIFO)" },
    { WhatDevice, u"un dispositivo", u"a device" },
    { WhatSpecial, u"un oggetto speciale del sistema", u"a special object of the system" },
    { FileTooLargeToOpen, u"Il file \"%1\" è troppo grande per essere aperto.",
        u"The file \"%1\" is too large to open." },
    { FileCannotBeRead, u"Il file \"%1\" non può essere letto: %2", u"The file \"%1\" cannot be read: %2" },
    { ProtectedFileNoWorkbook,
        u"Il file protetto \"%1\" non contiene una cartella di lavoro che questo programma possa leggere.",
        u"The protected file \"%1\" does not hold a workbook this program reads." },
    { XlsNotInThisVersion,
        u"Il file \"%1\" è una cartella di lavoro di Excel 97-2003, che questa versione non legge.",
        u"The file \"%1\" is an Excel 97-2003 workbook, which this version cannot read." },
    { HoldsNoSheet, u"non contiene alcun foglio", u"it holds no sheet" },
    { CompoundUnreadable, u"la struttura del suo documento composto non può essere letta",
        u"its compound document structure cannot be read" },
    { NotEnoughMemory, u"Non c'è memoria sufficiente per aprire il file \"%1\".",
        u"There is not enough memory to open the file \"%1\"." },
    { WorkbookNoSheetNumber, u"La cartella di lavoro non ha un foglio %1.", u"The workbook has no sheet %1." },
    { SheetTooLargeCells, u"Il foglio \"%1\" è troppo grande per essere mostrato: %2 righe per %3 colonne.",
        u"The sheet \"%1\" is too large to show: %2 rows by %3 columns." },
    { SheetTooLargeMemory,
        u"Il foglio \"%1\" è troppo grande per essere mostrato: i suoi testi occupano più memoria di quanta "
        u"questo programma ne riservi a un foglio.",
        u"The sheet \"%1\" is too large to show: its texts take more memory than this program gives a sheet." },
    { SheetCannotHoldCells, u"Il foglio \"%1\" non può contenere celle.", u"The sheet \"%1\" cannot hold cells." },
    { SheetCannotHoldCellsLower, u"il foglio \"%1\" non può contenere celle", u"the sheet \"%1\" cannot hold cells" },
    { CellOutsideSheet, u"La cella alla riga %1, colonna %2 è fuori dal foglio.",
        u"The cell at row %1, column %2 is outside the sheet." },
    { CellInArrayFormula,
        u"La cella fa parte di una formula matrice (%1); modificarla nel foglio di calcolo",
        u"The cell is part of an array formula (%1); change it in the spreadsheet program" },
    { CellUnderMerge,
        u"La cella è coperta dalle celle unite %1; solo la prima, %2, contiene un valore",
        u"The cell is covered by the merged cells %1; only their first cell, %2, holds a value" },
    { CellInPivotTable,
        u"La cella fa parte di una tabella pivot (%1); modificarla nel foglio di calcolo",
        u"The cell is part of a pivot table (%1); change it in the spreadsheet program" },
    { CellTableColumnName,
        u"La cella contiene il nome di una colonna della tabella \"%1\" (%2); rinominare la colonna nel foglio "
        u"di calcolo",
        u"The cell holds a column name of the table \"%1\" (%2); rename the column in the spreadsheet program" },
    { CellInPivotFilter,
        u"La cella fa parte di un filtro di una tabella pivot (%1); scegliere il filtro nel foglio di calcolo",
        u"The cell is part of a pivot table's filter (%1); choose the filter in the spreadsheet program" },
    { CellInDataTable,
        u"La cella è un risultato della tabella dati %1, che il foglio di calcolo calcola da sé; modificare i "
        u"valori da cui è calcolata",
        u"The cell is a result of the data table %1, which the spreadsheet program computes itself; change the "
        u"values it is computed from" },
    { CellMakesSheetTooLarge,
        u"Un valore nella riga %1, colonna %2 renderebbe il foglio \"%3\" troppo grande da mostrare (%4 righe per "
        u"%5 colonne)",
        u"A value in row %1, column %2 would make the sheet \"%3\" too large to show (%4 rows by %5 columns)" },
    { PasteRowsDoNotFit,
        u"Il blocco incollato va oltre la riga %L2, l'ultima che un foglio di questa cartella di lavoro può avere; "
        u"righe che non entrano: %L1",
        u"The pasted block goes past row %L2, the last a sheet of this workbook can have; rows that do not fit: "
        u"%L1" },
    { PasteColumnsDoNotFit,
        u"Il blocco incollato va oltre la colonna %L2, l'ultima che un foglio di questa cartella di lavoro può "
        u"avere; colonne che non entrano: %L1",
        u"The pasted block goes past column %L2, the last a sheet of this workbook can have; columns that do not "
        u"fit: %L1" },
    { PasteRowsAndColumnsDoNotFit,
        u"Il blocco incollato va oltre la riga %L3 e la colonna %L4, le ultime che un foglio di questa cartella di "
        u"lavoro può avere; righe che non entrano: %L1, colonne: %L2",
        u"The pasted block goes past row %L3 and column %L4, the last a sheet of this workbook can have; rows that "
        u"do not fit: %L1, columns: %L2" },
    { PasteTooLargeToShow,
        u"Il blocco incollato renderebbe il foglio \"%2\" di %L3 righe per %L4 colonne, più delle %L5 celle che "
        u"una griglia mostra; righe che non entrano: %L1",
        u"The pasted block would make the sheet \"%2\" %L3 rows by %L4 columns, more than the %L5 cells a grid "
        u"shows; rows that do not fit: %L1" },
    { FormulaNotComputed,
        u"Questo programma non calcola le formule: digitare il valore, oppure iniziare con ' per tenerlo come testo",
        u"This program does not compute formulas: type the value, or start with ' to keep the text" },
    { NoFileToSaveTo, u"La cartella di lavoro non ha un file in cui essere salvata.",
        u"The workbook has no file to save to." },
    { FileRemoved,
        u"Il file \"%1\" è stato rimosso o rinominato da un altro programma dopo essere stato aperto; non è stato "
        u"salvato.",
        u"The file \"%1\" was removed or renamed by another program since it was opened; it was not saved." },
    { FileReplacedByLink,
        u"Il file \"%1\" è stato sostituito da un collegamento a un altro file dopo essere stato aperto; non è "
        u"stato salvato, perché l'altro file resti com'è.",
        u"The file \"%1\" was replaced by a link to another file since it was opened; it was not saved, so that "
        u"the other file stays as it is." },
    { FileChangedOrReplaced,
        u"Il file \"%1\" è stato modificato o sostituito da un altro programma dopo essere stato aperto; non è "
        u"stato salvato, per non perdere quella modifica.",
        u"The file \"%1\" was changed or replaced by another program since it was opened; it was not saved, to "
        u"keep that change." },
    { FileChanged,
        u"Il file \"%1\" è stato modificato da un altro programma dopo essere stato aperto; non è stato salvato, "
        u"per non perdere quella modifica.",
        u"The file \"%1\" was changed by another program since it was opened; it was not saved, to keep that "
        u"change." },
    { BackupNotMade, u"la copia di sicurezza \"%1\" non è stata fatta: %2",
        u"the backup copy \"%1\" was not made: %2" },
    { FileCannotBeWritten, u"Il file \"%1\" non può essere scritto: %2", u"The file \"%1\" cannot be written: %2" },
    { FileReadOnly,
        u"Il file \"%1\" non si può salvare: %2. Le sue celle non accettano modifiche, che andrebbero perse.",
        u"The file \"%1\" cannot be saved: %2. Its cells take no edits, which would be lost." },
    { ReadOnlyFile, u"non si ha il permesso di scriverlo (%1)", u"it may not be written (%1)" },
    { ReadOnlyFolder, u"non si può scrivere nella sua cartella \"%1\" (%2)",
        u"its folder \"%1\" cannot be written to (%2)" },
    { ReadOnlyBackup, u"la copia di sicurezza \"%1\" non si può scrivere (%2)",
        u"its backup copy \"%1\" cannot be written (%2)" },
    { SheetRowColumn, u"foglio \"%1\", riga %2, colonna %3", u"sheet \"%1\", row %2, column %3" },
    { TextTooLong, u"%1: il testo supera i 32.767 caratteri che una cella può contenere",
        u"%1: the text is longer than the 32,767 characters a cell can hold" },
    { SheetsNoLongerMatch, u"i fogli del file non corrispondono più a quelli della cartella di lavoro",
        u"the file's sheets no longer match the workbook" },
    { ProtectionChanged, u"la protezione del file è cambiata dopo la sua apertura",
        u"the file's protection changed since it was opened" },
    { SheetsChanged, u"i fogli del file sono cambiati dopo la sua apertura",
        u"the file's sheets changed since it was opened" },
    { CannotSaveInto,
        u"è %1, un formato in cui questo programma non può salvare; salvare prima la cartella di lavoro come .xls "
        u"(Excel 97-2003) o .xlsx nel foglio di calcolo, poi modificarla qui",
        u"it is %1, which this program cannot save into; save the workbook as .xls (Excel 97-2003) or .xlsx in "
        u"the spreadsheet program first, then edit it here" },

    { EncryptionNotRead, u"Il file \"%1\" è protetto con una cifratura che questo programma non legge.",
        u"The file \"%1\" is protected with an encryption this program does not read." },
    { EncryptionVersionNotRead,
        u"Il file \"%1\" è protetto con una cifratura che questo programma non legge (versione %2.%3).",
        u"The file \"%1\" is protected with an encryption this program does not read (version %2.%3)." },
    { EncryptionSpinUnreadable,
        u"i suoi dati di cifratura sono guasti (il numero di passaggi di hash della password è illeggibile)",
        u"its encryption data is broken (its password hashing count is unreadable)" },
    { EncryptionSpinTooHigh,
        u"la sua cifratura chiede più di %L1 passaggi di hash della password, che il formato non ammette",
        u"its encryption asks for more than %L1 rounds of password hashing, which the format does not allow" },
    { ContentNotDecrypted, u"il suo contenuto non può essere decifrato", u"its content cannot be decrypted" },
    { EncryptionDataBroken, u"i suoi dati di cifratura sono guasti", u"its encryption data is broken" },
    { EncryptedContentCut, u"il suo contenuto cifrato è troncato", u"its encrypted content is cut short" },
    { EncryptedPartsUnreadable, u"le sue parti cifrate non possono essere lette",
        u"its encrypted parts cannot be read" },
    { OpeningCancelledNeedsPassword, u"L'apertura di \"%1\" è stata annullata: il file richiede una password.",
        u"Opening \"%1\" was cancelled: it needs a password." },
    { CannotEncrypt, u"La cartella di lavoro non può essere cifrata: %1.", u"The workbook cannot be encrypted: %1." },
    { EncryptUnknownAlgorithms, u"algoritmi sconosciuti", u"unknown algorithms" },
    { EncryptContentFailed, u"il contenuto non può essere cifrato", u"the content cannot be encrypted" },
    { EncryptSpinOutOfRange, u"il numero di passaggi di hash della password è fuori dai limiti",
        u"the password hashing count is out of range" },
    { EncryptHashFailed, u"non è possibile calcolare l'hash della password", u"the password cannot be hashed" },
    { EncryptKeysFailed, u"le chiavi non possono essere cifrate", u"the keys cannot be encrypted" },
    { EncryptUnknownKeySize, u"lunghezza della chiave sconosciuta", u"unknown key size" },
    { ContainerNotCreated, u"il contenitore non può essere creato", u"the container cannot be created" },
    { ContainerNotWritten, u"il contenitore non può essere scritto", u"the container cannot be written" },

    { CompoundShorterThanHeader, u"il suo documento composto è più corto della sua intestazione",
        u"its compound document is shorter than its header" },
    { CompoundBadSectorSize, u"il suo documento composto ha una dimensione dei settori impossibile",
        u"its compound document has an impossible sector size" },
    { CompoundSectorTableLoop, u"la tabella dei settori del suo documento composto gira in tondo",
        u"its compound document's sector table runs in a loop" },
    { CompoundDirectoryLoop, u"l'indice del suo documento composto gira in tondo",
        u"its compound document's directory runs in a loop" },
    { CompoundTooManyEntries,
        u"l'indice del suo documento composto contiene più di %1 voci, molte più di quante ne abbia una cartella "
        u"di lavoro",
        u"its compound document's directory holds more than %1 entries, far more than a workbook has" },
    { CompoundTooDeep,
        u"l'indice del suo documento composto è annidato su più di %1 livelli, molti più di quanti ne abbia una "
        u"cartella di lavoro",
        u"its compound document's directory is nested more than %1 levels deep, far more than a workbook has" },
    { CompoundFileUnreadable, u"il file composto non può essere letto (%1)",
        u"the compound file cannot be read (%1)" },
    { OriginalNotReadAgain, u"il file originale non può essere riletto (%1)",
        u"the original file cannot be read again (%1)" },
    { OlePartUnreadable, u"impossibile leggere la parte \"%1\"", u"cannot read the part \"%1\"" },
    { OlePartUnwritable, u"impossibile scrivere la parte \"%1\"", u"cannot write the part \"%1\"" },
    { WorkbookStreamUnreadable, u"il flusso della cartella di lavoro non può essere letto",
        u"the workbook stream cannot be read" },
    { WorkbookStreamUnwritable, u"impossibile scrivere il flusso della cartella di lavoro",
        u"cannot write the workbook stream" },
    { CompoundFileNotBuilt, u"impossibile costruire il file composto: %1", u"cannot build the compound file: %1" },
    { WriteError, u"errore di scrittura", u"write error" },

    { XmlItemTooLong, u"un elemento XML supera i %1 byte", u"an XML item is longer than %1 bytes" },
    { XmlPartUnreadable, u"la parte non può essere letta", u"the part cannot be read" },
    { XmlNotUtf8, u"l'XML non è in UTF-8", u"the XML is not in UTF-8" },
    { XmlEndsInTag, u"l'XML finisce all'interno di un tag", u"the XML ends inside a tag" },
    { XmlEndsInProcessingInstruction, u"l'XML finisce all'interno di un'istruzione di elaborazione",
        u"the XML ends inside a processing instruction" },
    { XmlEndsInComment, u"l'XML finisce all'interno di un commento", u"the XML ends inside a comment" },
    { XmlEndsInCData, u"l'XML finisce all'interno di una sezione CDATA", u"the XML ends inside a CDATA section" },
    { XmlDoctype, u"l'XML contiene una dichiarazione del tipo di documento, che non è ammessa",
        u"the XML holds a document type declaration, which is not allowed" },
    { XmlTagWithoutName, u"l'XML contiene un tag senza nome", u"the XML holds a tag without a name" },
    { XmlEndsInElement, u"l'XML finisce all'interno di un elemento", u"the XML ends inside an element" },
    { XmlEndsInText, u"l'XML finisce all'interno di un testo", u"the XML ends inside a text" },
    { XmlEndsInCell, u"l'XML finisce all'interno di una cella", u"the XML ends inside a cell" },
    { XmlEndsInFormula, u"l'XML finisce all'interno di una formula", u"the XML ends inside a formula" },

    { ZipDirectoryUnreadable, u"il suo indice zip non può essere letto", u"its zip directory cannot be read" },
    { ZipEntriesOverlap, u"le sue voci zip si sovrappongono", u"its zip entries overlap" },
    { ZipStructureUnreadable, u"la sua struttura zip non può essere letta (%1)",
        u"its zip structure cannot be read (%1)" },
    { PartTwice, u"contiene due volte la parte \"%1\"", u"it holds the part \"%1\" twice" },
    { PartTwiceAlso, u"contiene due volte la parte \"%1\", anche come \"%2\"",
        u"it holds the part \"%1\" twice, also as \"%2\"" },
    { PartMissing, u"manca la parte \"%1\"", u"the part \"%1\" is missing" },
    { PartUnreadable, u"la parte \"%1\" non può essere letta", u"the part \"%1\" cannot be read" },
    { PartTooLargeUnpacked,
        u"la parte \"%1\" occuperebbe %2 MB una volta decompressa, più di quanto questo programma accetti",
        u"the part \"%1\" would take %2 MB once unpacked, more than this program accepts" },
    { PartCannotBeUnpacked, u"la parte \"%1\" non può essere decompressa (%2)",
        u"the part \"%1\" cannot be unpacked (%2)" },
    { PartUnpacksPastSize, u"la parte \"%1\" decompressa supera la dimensione dichiarata",
        u"the part \"%1\" unpacks to more than its declared size" },
    { PartTooLargeToWrite, u"la parte \"%1\" occuperebbe 4 GB o più, più di quanto questo programma scriva",
        u"the part \"%1\" would take 4 GB or more, more than this program writes" },
    { NewPackageNotStarted, u"il nuovo pacchetto non può essere iniziato (%1)",
        u"the new package cannot be started (%1)" },
    { PartCannotBeWritten, u"la parte \"%1\" non può essere scritta", u"the part \"%1\" cannot be written" },
    { PartCannotBeCopied, u"la parte \"%1\" non può essere copiata", u"the part \"%1\" cannot be copied" },
    { PackageCannotBeWritten, u"il pacchetto non può essere scritto", u"the package cannot be written" },
    { PackageNotReadBack, u"il nuovo pacchetto non può essere riletto", u"the new package cannot be read back" },
    { PartCannotBeRewritten, u"la parte \"%1\" non può essere riscritta: %2",
        u"the part \"%1\" cannot be rewritten: %2" },
    { PartCannotBeCompressed, u"la parte \"%1\" non può essere compressa", u"the part \"%1\" cannot be compressed" },
    { PartByteDamage, u"parte \"%1\", byte %2: %3", u"part \"%1\", byte %2: %3" },
    { WorkbookListsNoSheet, u"la cartella di lavoro non elenca alcun foglio", u"the workbook lists no sheet" },
    { WorkbookListsTooManySheets, u"la cartella di lavoro elenca troppi fogli",
        u"the workbook lists too many sheets" },
    { SheetsShareAPart, u"i fogli \"%1\" e \"%2\" sono memorizzati nella stessa parte \"%3\"",
        u"the sheets \"%1\" and \"%2\" are stored in the same part \"%3\"" },
    { SheetPartMissing, u"manca la parte del foglio \"%1\"", u"the part of sheet \"%1\" is missing" },
    { SharedStringTableEmpty, u"la tabella delle stringhe condivise è vuota", u"the shared string table is empty" },
    { WorkbookPartNoRoot, u"la parte della cartella di lavoro non ha un elemento radice",
        u"the workbook part has no root element" },
    { StylesNoCellFormats, u"la tabella degli stili non ha formati di cella da estendere",
        u"the style table has no cell formats to extend" },
    { StylesNotAsRead, u"la tabella degli stili contiene %1 formati di cella, mentre ne erano stati letti %2",
        u"the style table holds %1 cell formats where %2 were read" },
    { PartNotCutBetweenRows, u"la parte non può essere divisa tra una riga e l'altra",
        u"the part cannot be cut between rows" },
    { SheetNoCellTable, u"il foglio non ha una tabella di celle in cui mettere le nuove celle",
        u"the sheet has no cell table to put the new cells in" },
    { XlsxCellsOutOfOrder,
        u"le celle del foglio \"%1\" non sono memorizzate in ordine di riga e colonna (una riga o una cella "
        u"compare due volte, troppo presto o fuori dalla sua riga), quindi le modifiche non possono essere messe "
        u"al loro posto; salvare la cartella di lavoro nel foglio di calcolo, poi modificarla qui",
        u"the cells of sheet \"%1\" are not stored in row and column order (a row or cell comes twice, too early "
        u"or outside its row), so the edits cannot be put in their place; save the workbook in the spreadsheet "
        u"program, then edit it here" },

    { SheetByteDamage, u"foglio \"%1\", byte %2: %3", u"sheet \"%1\", byte %2: %3" },
    { SheetsHoldTooManyCells,
        u"con il foglio \"%1\" i suoi fogli contengono più di %L2 celle, più di quante questo programma ne tenga",
        u"with sheet \"%1\" its sheets hold more than %L2 cells, more than this program holds" },
    { SheetHoldsTooManyCells,
        u"il foglio \"%1\" contiene più di %L2 celle, più di quante questo programma ne mostri",
        u"sheet \"%1\" holds more than %L2 cells, more than this program shows" },
    { MalformedReferenceInText, u"un riferimento a carattere malformato in un testo",
        u"a malformed character reference in a text" },
    { MalformedReferenceInValue, u"un riferimento a carattere malformato in un valore",
        u"a malformed character reference in a value" },
    { FormulaMalformedReference, u"una formula contiene un riferimento a carattere malformato",
        u"a formula holds a malformed character reference" },
    { CellBadStyleIndex, u"una cella ha un indice di stile malformato", u"a cell has a malformed style index" },
    { CellRefBeyondLimits, u"un riferimento di cella va oltre i limiti del foglio",
        u"a cell reference lies beyond the sheet's limits" },
    { CellRefMalformed, u"un riferimento di cella è malformato", u"a cell reference is malformed" },
    { CellBeyondLimits, u"una cella va oltre i limiti del foglio", u"a cell lies beyond the sheet's limits" },
    { RowNumberMalformed, u"un numero di riga è malformato", u"a row number is malformed" },
    { RowBeyondLimits, u"una riga va oltre i limiti del foglio", u"a row lies beyond the sheet's limits" },
    { CellNotANumber, u"la cella %1 contiene \"%2\", che non è un numero", u"cell %1 holds \"%2\", which is not a number" },
    { CellSharedStringOutOfRange, u"la cella %1 rimanda alla stringa condivisa %2, ma la tabella ne contiene %3",
        u"cell %1 refers to shared string %2, but the table holds %3" },
    { DateCellMalformed, u"una cella di tipo data contiene una data malformata", u"a date cell holds a malformed date" },
    { CellUnknownType, u"una cella ha il tipo sconosciuto \"%1\"", u"a cell has the unknown type \"%1\"" },

    { FormatBiff2, u"un foglio di lavoro di Excel 2.x", u"an Excel 2.x worksheet" },
    { FormatBiff3, u"un foglio di lavoro di Excel 3.0", u"an Excel 3.0 worksheet" },
    { FormatBiff4, u"un foglio di lavoro di Excel 4.0", u"an Excel 4.0 worksheet" },
    { FormatBiff5, u"una cartella di lavoro di Excel 5.0/95", u"an Excel 5.0/95 workbook" },
    { FormatBiff8, u"una cartella di lavoro di Excel 97-2003", u"an Excel 97-2003 workbook" },
    { BareWorkbookStream, u"un flusso di cartella di lavoro senza il contenitore in cui Excel lo tiene",
        u"a workbook stream without the container Excel keeps it in" },
    { PlaceSheet, u"foglio \"%1\"", u"sheet \"%1\"" },
    { PlaceWorksheet, u"foglio di lavoro", u"worksheet" },
    { PlaceGlobals, u"dati generali della cartella di lavoro", u"workbook globals" },
    { PlaceSharedStringTable, u"tabella delle stringhe condivise", u"shared string table" },
    { XlsTooManyCells, u"%1: contiene più di %L2 celle, più di quante questo programma ne mostri",
        u"%1 holds more than %L2 cells, more than this program shows" },
    { XlsCellBeyondColumns, u"una cella si trova nella colonna %1, oltre le 256 colonne del formato",
        u"a cell lies in column %1, beyond the 256 columns of the format" },
    { XlsSharedStringOutOfRange,
        u"la cella alla riga %1, colonna %2 rimanda alla stringa condivisa %3, ma la tabella ne contiene %4",
        u"the cell in row %1, column %2 refers to shared string %3, but the table holds %4" },
    { XlsSharedStringsPastDamage,
        u"la stringa %1 (delle %2 che annuncia) non si può leggere, né alcuna dopo; la cella alla riga %3, "
        u"colonna %4 di %5 rimanda alla stringa %6",
        u"string %1 (of the %2 it announces) cannot be read, nor any after it; the cell in row %3, column %4 of %5 "
        u"refers to string %6" },
    { SheetNotWhereSaid, u"il foglio non inizia dove indica la cartella di lavoro",
        u"the sheet does not start where the workbook says" },
    { StreamEndsBeforeSheet, u"il flusso della cartella di lavoro finisce prima del foglio",
        u"the workbook stream ends before the sheet does" },
    { StreamNotStartWithGlobals,
        u"il flusso della cartella di lavoro non inizia con i dati generali della cartella di lavoro",
        u"the workbook stream does not start with the workbook globals" },
    { OldFileNoWorksheet, u"il file di %1 non inizia con un foglio di lavoro",
        u"the %1 file does not start with a worksheet" },
    { SheetEntryTruncated, u"una voce di foglio è troncata", u"a sheet entry is truncated" },
    { StreamEndsBeforeGlobals, u"il flusso finisce prima della fine dei dati generali della cartella di lavoro",
        u"the stream ends before the workbook globals end" },
    { SheetBeyondStream, u"si trova oltre la fine del flusso della cartella di lavoro",
        u"it lies beyond the end of the workbook stream" },
    { SheetInsideGlobals, u"risulta iniziare all'interno dei dati generali della cartella di lavoro",
        u"it is said to start inside the workbook globals" },
    { SheetSharesRecords, u"condivide i suoi record con un altro foglio", u"it shares its records with another sheet" },
    { WorkbookHasNoWorksheet, u"la cartella di lavoro non ha alcun foglio di lavoro", u"the workbook has no worksheet" },
    { WorkbookCannotBeOpened, u"la cartella di lavoro non può essere aperta: %1", u"the workbook cannot be opened: %1" },
    { WorkbookNamedCannotBeOpened, u"La cartella di lavoro \"%1\" non può essere aperta: %2.",
        u"The workbook \"%1\" cannot be opened: %2." },
    { XlsEncryptionRecordTruncated, u"il record di cifratura è troncato", u"the encryption record is truncated" },
    { XlsXorObfuscation, u"la cartella di lavoro è protetta con l'offuscamento XOR, che non è supportato",
        u"the workbook is protected with XOR obfuscation, which is not supported" },
    { XlsUnknownEncryptionType, u"la cartella di lavoro usa una cifratura sconosciuta (tipo %1)",
        u"the workbook uses an unknown encryption (type %1)" },
    { XlsUnsupportedAlgorithm, u"la cartella di lavoro usa un algoritmo di cifratura non supportato (0x%1)",
        u"the workbook uses an unsupported encryption algorithm (0x%1)" },
    { XlsUnsupportedKeySize, u"la cartella di lavoro usa una lunghezza della chiave non supportata (%1 bit)",
        u"the workbook uses an unsupported key size (%1 bits)" },
    { XlsUnexpectedVerifier, u"il record di cifratura ha un valore di verifica inatteso",
        u"the encryption record has an unexpected verifier" },
    { XlsUnknownRc4Version, u"la cartella di lavoro usa una versione sconosciuta della cifratura RC4: %1.%2",
        u"the workbook uses an unknown RC4 encryption version %1.%2" },
    { Rc4Unavailable, u"la decifratura RC4 non è disponibile (manca il provider legacy di OpenSSL)",
        u"RC4 decryption is not available (OpenSSL legacy provider missing)" },
    { Rc4Failed, u"la decifratura RC4 non è riuscita", u"RC4 decryption failed" },
    { XlsWrongPassword, u"password errata", u"wrong password" },
    { XlsCellsOutOfOrder,
        u"le celle del foglio \"%1\" non sono memorizzate in ordine di riga e colonna (una cella compare due "
        u"volte o troppo presto), quindi le modifiche non possono essere messe al loro posto; salvare la cartella "
        u"di lavoro nel foglio di calcolo, poi modificarla qui",
        u"the cells of sheet \"%1\" are not stored in row and column order (a cell comes twice or too early), so "
        u"the edits cannot be put in their place; save the workbook in the spreadsheet program, then edit it here" },
    { XlsBeyondLimits, u"%1: la cella è oltre le 65.536 righe e le 256 colonne di una cartella di lavoro .xls",
        u"%1 lies beyond the 65,536 rows and 256 columns of an .xls workbook" },
    { XlsNoFormulas,
        u"%1: in una cartella di lavoro .xls non si possono scrivere formule; inserire invece il valore",
        u"%1: formulas cannot be written into an .xls workbook; enter the value instead" },
    { XlsBadErrorValue, u"%1: \"%2\" non è un valore di errore che una cartella di lavoro .xls possa contenere",
        u"%1: \"%2\" is not an error value an .xls workbook can hold" },
    { XlsArrayFormula, u"%1: la cella contiene una formula di matrice o di tabella; modificarla nel foglio di calcolo",
        u"%1 holds an array or table formula; change it in a spreadsheet program" },
    { SheetsOverlap, u"i fogli della cartella di lavoro si sovrappongono, quindi le modifiche non possono essere "
        u"riscritte",
        u"the sheets of the workbook overlap, so the edits cannot be written back" },

    { ZipMultiDisk, u"gli archivi zip divisi su più dischi non sono supportati",
        u"multi-disk zip archives not supported" },
    { ZipRenameFailed, u"il file temporaneo non può essere rinominato", u"renaming temporary file failed" },
    { ZipCloseFailed, u"l'archivio zip non può essere chiuso", u"closing zip archive failed" },
    { ZipSeekError, u"errore di posizionamento nel file", u"seek error" },
    { ZipReadError, u"errore di lettura", u"read error" },
    { ZipWriteError, u"errore di scrittura", u"write error" },
    { ZipCrcError, u"errore di CRC: i dati non corrispondono alla loro somma di controllo", u"CRC error" },
    { ZipArchiveClosed, u"l'archivio zip che lo contiene è stato chiuso",
        u"containing zip archive was closed" },
    { ZipNoEntry, u"l'elemento non esiste", u"no such file" },
    { ZipEntryExists, u"il file esiste già", u"file already exists" },
    { ZipCannotOpen, u"il file non può essere aperto", u"can't open file" },
    { ZipTemporaryFileFailed, u"il file temporaneo non può essere creato",
        u"failure to create temporary file" },
    { ZipZlibError, u"errore di decompressione", u"zlib error" },
    { ZipOutOfMemory, u"memoria insufficiente", u"malloc failure" },
    { ZipEntryChanged, u"l'elemento è stato modificato", u"entry has been changed" },
    { ZipCompressionUnsupported, u"il metodo di compressione non è supportato",
        u"compression method not supported" },
    { ZipEarlyEnd, u"il file finisce prima del previsto", u"premature end of file" },
    { ZipInvalidArgument, u"argomento non valido", u"invalid argument" },
    { ZipNotZip, u"non è un archivio zip", u"not a zip archive" },
    { ZipInternalError, u"errore interno della libreria zip", u"internal error" },
    { ZipInconsistent, u"l'archivio zip è incoerente", u"zip archive inconsistent" },
    { ZipCannotRemove, u"il file non può essere rimosso", u"can't remove file" },
    { ZipEntryDeleted, u"l'elemento è stato eliminato", u"entry has been deleted" },
    { ZipEncryptionUnsupported, u"il metodo di cifratura non è supportato",
        u"encryption method not supported" },
    { ZipReadOnly, u"l'archivio è di sola lettura", u"read-only archive" },
    { ZipNoPassword, u"non è stata data alcuna password", u"no password provided" },
    { ZipWrongPassword, u"la password è errata", u"wrong password provided" },
    { ZipOperationUnsupported, u"operazione non supportata", u"operation not supported" },
    { ZipInUse, u"la risorsa è ancora in uso", u"resource still in use" },
    { ZipTellError, u"la posizione nel file non può essere letta", u"tell error" },
    { ZipDataInvalid, u"i dati compressi non sono validi", u"compressed data invalid" },
    { ZipCancelled, u"operazione annullata", u"operation cancelled" },
    { ZipUnknownError, u"errore sconosciuto %1 della libreria zip", u"unknown error %1" },
    { ZlibDataDamaged, u"dati compressi danneggiati", u"data error" },
    { ZlibOutOfMemory, u"memoria insufficiente", u"insufficient memory" },
    { ZlibOtherError, u"errore %1 della decompressione", u"zlib error %1" },
    { OleContainerUnreadable, u"il contenitore OLE non può essere letto",
        u"the OLE container cannot be read" },
};

constexpr bool inIdOrder()
{
    for (size_t i = 0; i < std::size(table); ++i) {
        if (size_t(table[i].id) != i)
            return false;
    }
    return std::size(table) == size_t(MessageId::Count);
}
static_assert(inIdOrder(), "one entry for every message, in the order of MessageId");

const QLocale &localeOf(ProgramTextLanguage language)
{
    static const QLocale italian(QLocale::Italian, QLocale::Italy);
    static const QLocale english(QLocale::English, QLocale::UnitedStates);
    return language == ProgramTextLanguage::Italian ? italian : english;
}

} // namespace

MessageArg::MessageArg(const Message &message) : m_value(std::make_shared<const Message>(message)) {}

MessageArg::MessageArg(MessageId id) : m_value(std::make_shared<const Message>(id)) {}

QString MessageArg::text(ProgramTextLanguage language, bool grouped) const
{
    // A name or a path of megabytes is cut, as in every message.
    if (const auto *text = std::get_if<QString>(&m_value))
        return ClipForMessage(*text, MessagePathLimit);
    if (const auto *number = std::get_if<qint64>(&m_value))
        return grouped ? localeOf(language).toString(*number) : QString::number(*number);
    const auto &message = std::get<std::shared_ptr<const Message>>(m_value);
    return message ? message->text(language) : QString();
}

std::optional<qint64> MessageArg::number() const
{
    const auto *number = std::get_if<qint64>(&m_value);
    return number ? std::optional<qint64>(*number) : std::nullopt;
}

const Message *MessageArg::message() const
{
    const auto *message = std::get_if<std::shared_ptr<const Message>>(&m_value);
    return message ? message->get() : nullptr;
}

QString Message::text(ProgramTextLanguage language) const
{
    // No message (a cell that takes edits, asked for by every painted cell) is
    // no text, and costs no allocation.
    const size_t index = size_t(m_id);
    if (m_id == MessageId::None || index >= std::size(table))
        return QString();
    // The system's reason is told by the system, in the language where it can.
    if (m_id == SystemError && !m_args.empty() && m_args.front().number())
        return SystemErrorText(int(*m_args.front().number()), language);
    const QStringView pattern(
        language == ProgramTextLanguage::Italian ? table[index].italian : table[index].english);
    // One pass over the pattern: a value that itself holds "%1" stays as it is.
    QString out;
    out.reserve(pattern.size() + 32);
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == u'%' && i + 1 < pattern.size()) {
            qsizetype at = i + 1;
            const bool grouped = pattern[at] == u'L';
            if (grouped)
                ++at;
            if (at < pattern.size() && pattern[at] >= u'1' && pattern[at] <= u'9') {
                const size_t n = size_t(pattern[at].unicode() - u'1');
                out += n < m_args.size() ? m_args[n].text(language, grouped) : QString();
                i = at;
                continue;
            }
        }
        out += pattern[i];
    }
    return out;
}

std::span<const MessageEntry> messageTable()
{
    return table;
}

Message fileDamaged(const Message &reason)
{
    return Message(FileUnnamed, { Message(IsDamaged, { reason }) });
}

Message fileTooLarge(const Message &reason)
{
    return Message(FileUnnamed, { Message(IsTooLarge, { reason }) });
}

} // namespace wb
