#pragma once

#include "MessageValue.h"

#include <QString>

#include <concepts>
#include <span>

// The messages the program adds to the interface texts: file refusals, unreadable
// preferences, the update check's and the layout program's failures. Each has an
// Italian and an English text; the Italian interface shows the Italian one, every
// other interface language the English one. "%1", "%2", ... stand for the values a
// caller fills in with QString::arg.
enum class ProgramTextId {
    // reading and writing files
    CannotOpenFile, // %1 path, %2 reason
    CannotReadFile, // %1 path, %2 reason
    CannotReadFileLower, // %1 path, %2 reason (inside a longer message)
    CannotWriteFile, // %1 path, %2 reason
    FileTooLarge, // %1 path, %2 bytes
    NotAFileReason, // %1 what stands there (WorkbookIsFolder, ...)
    LineHoldsLineBreak, // %1 line
    DefaultsInstead, // follows the reason a settings file was not read, and ". "
    DataNotWritten,
    FolderNotWritable, // %1 folder, %2 reason
    NameTakenByFolder,
    LineOfFile, // %1 line, %2 path
    LineOfFileLead, // %1 line, %2 path
    ExistingFileReadOnly, // %1 the system's reason
    FileBeingReplaced,
    DeviceReadError,
    DeviceWriteError,
    DeviceResourceError,
    DevicePermissionsError,
    DeviceAbortError,
    DeviceOpenError,
    DeviceOtherError,
    // project files
    ProjectTooManySheets, // %1 count, %2 limit
    ProjectTooManyDocuments, // %1 count, %2 limit
    ProjectValueLineBreak, // %1 key
    ProjectNotWholeNumber, // %1 where, %2 what, %3 value
    ProjectCountOf, // %1 key
    ProjectCountOutOfRange, // %1 where, %2 key, %3 limit, %4 value
    ProjectIndexOf, // %1 key
    ProjectNotProjectFile, // %1 path
    ProjectIncomplete, // %1 path, %2 what is missing
    ProjectNamesNoWorkbook,
    ProjectEntryNoWorkbook, // %1 entry, %2 entries
    ProjectEntryNoSheet, // %1 entry, %2 entries
    ProjectNoInDesignVersion,
    ProjectRelinkedSave, // %1 project
    // preferences, colour schemes, history
    PreferencesNotAColour, // %1 where, %2 value
    PreferencesMoreLines, // %1 count, %2 path
    PreferencesNotALanguage, // %1 where, %2 value
    SchemeNotAColour, // %1 where, %2 value
    SchemeHoldsNoColour, // %1 path
    // workbooks
    WorkbookNotAFile, // %1 what stands there (WorkbookIsFolder, ...); follows UIText 372 and the name
    WorkbookIsFolder,
    WorkbookIsPipe,
    WorkbookIsDevice,
    WorkbookIsOther,
    WorkbookLockedSave, // %1 workbook, %2 its lock file
    WorkbookLockedSaveBy, // %1 workbook, %2 its lock file, %3 the user it names
    UnsavedEditsRemain, // %1 the workbooks' names
    WorkbookOneTextCut, // %1 workbook
    WorkbookTextsCut, // %1 workbook, %2 count
    CellTextLimit,
    CellTextTooLong, // %1 the text's length
    CellTextTooLongToPaste, // %1 the text's length
    NothingToSave, // %1 workbook
    GridEditingOff, // %1 the menu item that turns editing on
    GridEditingOffErased, // %1 the same
    GridEditingOffOpened, // %1 the same
    GridEditingOffPasted, // %1 the same
    GridEditingOn,
    WorkbooksReadOnly,
    CellEditDone, // %1 the cell ("B3")
    PasteDone, // %1 the cells ("B12:D14")
    PasteDoneGrew, // %1 the cells, %2 the sheet's last cell now ("D14")
    PasteRefused, // %1 the reason
    // files and addresses handed to the desktop
    HandOverNoProgramForType, // %1 the file's extension (".pdf")
    HandOverNoProgramForFile,
    HandOverNoFileManager,
    HandOverNoBrowser,
    HandOverOpenerFailed, // %1 the opener, %2 its exit code
    HandOverFileMissing, // %1 path
    HandOverFileAt, // %1 path
    HandOverAddressIs, // %1 address
    ClearDone, // %1 the cells ("B12:D14")
    ClearRefused, // %1 the reason
    // the layout program
    CommandUnderWay,
    ScriptNotStarted,
    ScriptExitCode, // %1 exit code
    ScriptDidNotRun,
    TagListMissing,
    TagNotOurs, // %1 length, %2 its first characters
    CommandAwaitingTags,
    CommandStopped, // %1 items done, %2 items sent
    CommandStoppedReading,
    // the unique-code check and the cells a command cannot send
    CodeCheckNoCode,
    CodeCheckRowsWithoutCode, // %1 count
    ItemCell, // %1 column title, %2 the workbook cell ("E5")
    ItemRowWithoutCode, // %1 the cell (ItemCell)
    ItemRowSharesTag, // %1 the cell, %2 its code, %3 the other row (workbook row number), %4 its code
    ItemNoPicture, // %1 the cell
    ItemPictureNotFound, // %1 the cell, %2 the file
    ItemPictureNotReadable, // %1 the cell, %2 the file
    ItemsRefusedAsk, // %1 refused, %2 selected, %3 the others
    ItemsRefusedAll, // %1 selected
    ItemsRefusedStatus, // %1 refused, %2 selected
    ItemsNothingSent, // %1 refused, %2 selected
    ReadBackSharedTag, // %1 the cell found first, %2 the sheet, %3 the rows (workbook row numbers)
    ReadBackTagWithoutCode, // %1 the cell found first, %2 the sheet
    ReadBackRefusedStatus, // %1 count
    // the update check and download
    UpdateCheckFailed,
    UpdateDownloadFailed,
    UpdateSwitchedOff,
    UpdateServiceAddress, // %1 address
    UpdateAnswerNotUnderstood, // %1 reason
    UpdateAnswerTooLong, // %1 bytes
    UpdateAnswerNotText,
    UpdateAnswerNoMarker, // %1 marker
    UpdateAnswerEmpty,
    UpdateAnswerNoVersion,
    UpdateAnswerBadVersion, // %1 version
    UpdateAnnouncedTooMuch, // %1 announced, %2 accepted
    UpdateSentTooMuch, // %1 accepted
    UpdateDataNotWritten, // %1 reason
    UpdateHttpError, // %1 status, %2 " reason" or nothing
    UpdateEndedEarly, // %1 received, %2 announced
    UpdateTimedOut,
    UpdateUnreachable, // %1 reason
    UpdateTransferFailed, // %1 reason
    UpdateNoHttpAnswer,
    UpdateDownloadsFolderNotMade, // %1 folder, %2 reason
    UpdateNotSaved, // %1 reason
    UpdateArchiveNotSaved, // %1 name, %2 reason
    UpdateArchiveRefused, // %1 reason
    UpdateTooManyEntries, // %1 limit
    UpdateEntryUnreadable, // %1 entry number
    UpdateEntryOutside, // %1 entry
    UpdateEntryLink, // %1 entry
    UpdateEntryNotFile, // %1 entry
    UpdateEntryEncrypted, // %1 entry
    UpdateEntrySizeUnknown, // %1 entry
    UpdateContentTooLarge, // %1 bytes
    UpdateEntryTwice, // %1 entry
    UpdateFolderNotMade, // %1 entry
    UpdateParentNotMade, // %1 entry
    UpdateEntryNotRead, // %1 entry, %2 reason
    UpdateEntryCollides, // %1 entry
    UpdateEntryNameTooLong, // %1 entry, %2 bytes
    UpdateEntryNotWritten, // %1 entry, %2 reason
    UpdateEntryNameTwice,
    UpdateEntryDamaged, // %1 entry, %2 reason
    UpdateEntryLonger, // %1 entry
    UpdateEntryShorter, // %1 entry
    UpdateNotUnpacked, // %1 reason
    UpdateFileInTheWay, // %1 path
    UpdateFolderInTheWay, // %1 path
    UpdateNotZip,
    UpdateArchiveNotOpened, // %1 reason
    UpdateFolderNotPlaced, // %1 path
    UpdateParentNotPlaced, // %1 path
    UpdateFileNotPlaced, // %1 path, %2 reason
    UpdateNoAnswerWithin, // %1 seconds
    UpdateTooSlow, // %1 bytes, %2 seconds, %3 bytes a second
    UpdateStoppedByUser,
    UpdateDownloadStopped,
    NetworkConnectionRefused,
    NetworkConnectionClosed,
    NetworkHostNotFound,
    NetworkTimedOut,
    NetworkUnavailable,
    NetworkProxyFailed,
    NetworkSecureConnectionFailed,
    NetworkOtherError, // %1 Qt's code
    // a second start of the program
    ProgramAlreadyRunning,
    ProgramRunningNoAnswer, // %1 the copy that runs (ProgramCopyHolder, or its lock file)
    ProgramCopyHolder, // %1 process id, %2 machine
    // the splash and About window
    SplashNotice,
    Count
};

// The text of id in the language the interface shows.
QString ProgramText(ProgramTextId id);

namespace programtext_detail {
template <std::integral T> QString value(T number)
{
    return QString::number(number);
}
// A text value longer than any message can show is cut.
template <typename T>
requires(!std::integral<T>) QString value(const T &text)
{
    return ClipMessageValue(QString(text));
}
} // namespace programtext_detail

// The text of id with its values put in at "%1", "%2", ... in one pass: a value
// that holds "%1" or "%2" (a file named "big %1 %2.zuz") is shown as it is, a
// text longer than MessagePathLimit cut.
template <typename... Values>
requires(sizeof...(Values) > 0) QString ProgramText(ProgramTextId id, const Values &...values)
{
    return ProgramText(id).arg(programtext_detail::value(values)...);
}

// Which texts ProgramText gives: the interface's language loaders set it.
enum class ProgramTextLanguage { Italian, English };
void SetProgramTextLanguage(ProgramTextLanguage language);
ProgramTextLanguage CurrentProgramTextLanguage();

// One message in both languages.
struct ProgramTextEntry
{
    ProgramTextId id;
    const char16_t *italian;
    const char16_t *english;
};

// Every message, in the order of ProgramTextId.
std::span<const ProgramTextEntry> ProgramTextTable();
