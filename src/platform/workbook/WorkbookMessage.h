#pragma once

#include "ProgramText.h"

#include <QString>

#include <concepts>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <variant>
#include <vector>

namespace wb {

// Every message the workbook engine gives, each with an Italian and an English
// text in WorkbookMessage.cpp. The comment names the values "%1", "%2", ... take;
// "reason" is a message of its own, told inside this one. Reasons that end a
// sentence ("is damaged: %1") come without a capital or a full stop.
enum class MessageId {
    None,
    // frames around values and other messages
    SystemReason, // %1 a reason as the system or a library gives it
    WithSystemReason, // %1 reason, %2 the system's reason
    PlaceReason, // %1 where (a Place... message), %2 reason
    FileNamed, // %1 file name, %2 what the file is or does (an Is... or CannotBeOpened message)
    FileNamedSentence, // %1 file name, %2 the same
    FileNamedColon, // %1 file name, %2 reason
    FileUnnamed, // %1 what the file is or does; named by the engine once it knows the file
    FileNotSaved, // %1 file name, %2 reason
    ReasonDetail, // %1 reason, %2 what lies behind it
    SystemError, // %1 an errno value, told as the system tells it in the language
    // what a file is or does, after "the file"
    IsDamaged, // %1 reason
    IsTooLarge, // %1 reason
    IsNotWorkbook,
    IsNotWorkbookNoStream,
    IsNotWorkbookNoStart,
    IsOfficeNotWorkbook,
    IsZipNotWorkbook,
    IsXlsb,
    IsOds,
    IsOldBiff,
    IsExcel4Workbook,
    IsOldChart, // %1 program and version ("Excel 4.0")
    IsProtectedOld, // %1 format (a Format... message)
    CannotBeOpened, // %1 reason
    PasswordNotCorrect,
    PasswordNotGiven,
    // opening and saving
    FileNotFound, // %1 path
    NotAFile, // %1 path, %2 what stands there (a What... message)
    WhatFolder,
    WhatPipe,
    WhatDevice,
    WhatSpecial,
    FileTooLargeToOpen, // %1 file name
    FileCannotBeRead, // %1 path, %2 the system's reason
    ProtectedFileNoWorkbook, // %1 file name
    XlsNotInThisVersion, // %1 file name
    HoldsNoSheet,
    CompoundUnreadable,
    NotEnoughMemory, // %1 file name
    WorkbookNoSheetNumber, // %1 sheet number
    SheetTooLargeCells, // %1 sheet, %2 rows, %3 columns
    SheetTooLargeMemory, // %1 sheet
    SheetCannotHoldCells, // %1 sheet
    SheetCannotHoldCellsLower, // %1 sheet
    CellOutsideSheet, // %1 row, %2 column
    CellInArrayFormula, // %1 the formula's cells
    CellUnderMerge, // %1 the merged cells, %2 their first cell
    CellInPivotTable, // %1 the pivot table's cells
    CellTableColumnName, // %1 the table's name, %2 its cells
    CellInPivotFilter, // %1 the filter's cells
    CellInDataTable, // %1 the data table's results
    CellMakesSheetTooLarge, // %1 row, %2 column, %3 sheet, %4 rows, %5 columns
    PasteRowsDoNotFit, // %1 rows that do not fit, %2 most rows
    PasteColumnsDoNotFit, // %1 columns that do not fit, %2 most columns
    PasteRowsAndColumnsDoNotFit, // %1 rows and %2 columns that do not fit, %3 most rows, %4 most columns
    PasteTooLargeToShow, // %1 rows that do not fit, %2 sheet, %3 rows, %4 columns, %5 most cells
    FormulaNotComputed,
    NoFileToSaveTo,
    FileRemoved, // %1 file name
    FileReplacedByLink, // %1 file name
    FileChangedOrReplaced, // %1 file name
    FileChanged, // %1 file name
    BackupNotMade, // %1 backup path, %2 the system's reason
    FileCannotBeWritten, // %1 path, %2 the system's reason
    FileReadOnly, // %1 file name, %2 why (a ReadOnly... message)
    ReadOnlyFile, // %1 the system's reason
    ReadOnlyFolder, // %1 folder, %2 the system's reason
    ReadOnlyBackup, // %1 backup path, %2 the system's reason
    SheetRowColumn, // %1 sheet, %2 row, %3 column
    TextTooLong, // %1 where (SheetRowColumn)
    SheetsNoLongerMatch,
    ProtectionChanged,
    SheetsChanged,
    CannotSaveInto, // %1 format (a Format... message)
    // encryption
    EncryptionNotRead, // %1 file name
    EncryptionVersionNotRead, // %1 file name, %2 major version, %3 minor version
    EncryptionSpinUnreadable,
    EncryptionSpinTooHigh, // %1 most rounds
    ContentNotDecrypted,
    EncryptionDataBroken,
    EncryptedContentCut,
    EncryptedPartsUnreadable,
    OpeningCancelledNeedsPassword, // %1 file name
    CannotEncrypt, // %1 reason
    EncryptUnknownAlgorithms,
    EncryptContentFailed,
    EncryptSpinOutOfRange,
    EncryptHashFailed,
    EncryptKeysFailed,
    EncryptUnknownKeySize,
    ContainerNotCreated,
    ContainerNotWritten,
    // compound documents (OLE)
    CompoundShorterThanHeader,
    CompoundBadSectorSize,
    CompoundSectorTableLoop,
    CompoundDirectoryLoop,
    CompoundTooManyEntries, // %1 most entries
    CompoundTooDeep, // %1 most levels
    CompoundFileUnreadable, // %1 reason
    OriginalNotReadAgain, // %1 reason
    OlePartUnreadable, // %1 part
    OlePartUnwritable, // %1 part
    WorkbookStreamUnreadable,
    WorkbookStreamUnwritable,
    CompoundFileNotBuilt, // %1 reason
    WriteError,
    // XML
    XmlItemTooLong, // %1 bytes
    XmlPartUnreadable,
    XmlNotUtf8,
    XmlEndsInTag,
    XmlEndsInProcessingInstruction,
    XmlEndsInComment,
    XmlEndsInCData,
    XmlDoctype,
    XmlTagWithoutName,
    XmlEndsInElement,
    XmlEndsInText,
    XmlEndsInCell,
    XmlEndsInFormula,
    // .xlsx packages and parts
    ZipDirectoryUnreadable,
    ZipEntriesOverlap,
    ZipStructureUnreadable, // %1 the library's reason
    PartTwice, // %1 part
    PartTwiceAlso, // %1 part, %2 its other name
    PartMissing, // %1 part
    PartUnreadable, // %1 part
    PartTooLargeUnpacked, // %1 part, %2 megabytes
    PartCannotBeUnpacked, // %1 part, %2 the library's reason
    PartUnpacksPastSize, // %1 part
    PartTooLargeToWrite, // %1 part
    NewPackageNotStarted, // %1 the library's reason
    PartCannotBeWritten, // %1 part
    PartCannotBeCopied, // %1 part
    PackageCannotBeWritten,
    PackageNotReadBack,
    PartCannotBeRewritten, // %1 part, %2 reason
    PartCannotBeCompressed, // %1 part
    PartByteDamage, // %1 part, %2 byte, %3 reason
    WorkbookListsNoSheet,
    WorkbookListsTooManySheets,
    SheetsShareAPart, // %1 sheet, %2 sheet, %3 part
    SheetPartMissing, // %1 sheet
    SharedStringTableEmpty,
    WorkbookPartNoRoot,
    StylesNoCellFormats,
    StylesNotAsRead, // %1 cell formats found, %2 read
    PartNotCutBetweenRows,
    SheetNoCellTable,
    XlsxCellsOutOfOrder, // %1 sheet
    // .xlsx sheets
    SheetByteDamage, // %1 sheet, %2 byte, %3 reason
    SheetsHoldTooManyCells, // %1 sheet, %2 most cells of a workbook
    SheetHoldsTooManyCells, // %1 sheet, %2 most cells of a sheet
    MalformedReferenceInText,
    MalformedReferenceInValue,
    FormulaMalformedReference,
    CellBadStyleIndex,
    CellRefBeyondLimits,
    CellRefMalformed,
    CellBeyondLimits,
    RowNumberMalformed,
    RowBeyondLimits,
    CellNotANumber, // %1 cell, %2 its content
    CellSharedStringOutOfRange, // %1 cell, %2 index, %3 count
    DateCellMalformed,
    CellUnknownType, // %1 type
    // .xls workbooks
    FormatBiff2,
    FormatBiff3,
    FormatBiff4,
    FormatBiff5,
    FormatBiff8,
    BareWorkbookStream,
    PlaceSheet, // %1 sheet
    PlaceWorksheet,
    PlaceGlobals,
    PlaceSharedStringTable,
    XlsTooManyCells, // %1 where (a Place... message), %2 most cells
    XlsCellBeyondColumns, // %1 column
    XlsSharedStringOutOfRange, // %1 row, %2 column, %3 index, %4 count
    XlsSharedStringsPastDamage, // %1 first unread string, %2 strings announced, %3 row, %4 column, %5 where
                                // (a Place... message), %6 index
    SheetNotWhereSaid,
    StreamEndsBeforeSheet,
    StreamNotStartWithGlobals,
    OldFileNoWorksheet, // %1 program and version ("Excel 4.0")
    SheetEntryTruncated,
    StreamEndsBeforeGlobals,
    SheetBeyondStream,
    SheetInsideGlobals,
    SheetSharesRecords,
    WorkbookHasNoWorksheet,
    WorkbookCannotBeOpened, // %1 reason
    WorkbookNamedCannotBeOpened, // %1 file name, %2 reason
    XlsEncryptionRecordTruncated,
    XlsXorObfuscation,
    XlsUnknownEncryptionType, // %1 type
    XlsUnsupportedAlgorithm, // %1 algorithm, hexadecimal
    XlsUnsupportedKeySize, // %1 bits
    XlsUnexpectedVerifier,
    XlsUnknownRc4Version, // %1 major version, %2 minor version
    Rc4Unavailable,
    Rc4Failed,
    XlsWrongPassword,
    XlsCellsOutOfOrder, // %1 sheet
    XlsBeyondLimits, // %1 where (SheetRowColumn)
    XlsNoFormulas, // %1 where (SheetRowColumn)
    XlsBadErrorValue, // %1 where (SheetRowColumn), %2 the value
    XlsArrayFormula, // %1 where (SheetRowColumn)
    SheetsOverlap,
    // the zip library's reasons (its ZIP_ER_... codes)
    ZipMultiDisk,
    ZipRenameFailed,
    ZipCloseFailed,
    ZipSeekError,
    ZipReadError,
    ZipWriteError,
    ZipCrcError,
    ZipArchiveClosed,
    ZipNoEntry,
    ZipEntryExists,
    ZipCannotOpen,
    ZipTemporaryFileFailed,
    ZipZlibError,
    ZipOutOfMemory,
    ZipEntryChanged,
    ZipCompressionUnsupported,
    ZipEarlyEnd,
    ZipInvalidArgument,
    ZipNotZip,
    ZipInternalError,
    ZipInconsistent,
    ZipCannotRemove,
    ZipEntryDeleted,
    ZipEncryptionUnsupported,
    ZipReadOnly,
    ZipNoPassword,
    ZipWrongPassword,
    ZipOperationUnsupported,
    ZipInUse,
    ZipTellError,
    ZipDataInvalid,
    ZipCancelled,
    ZipUnknownError, // %1 the library's code
    ZlibDataDamaged,
    ZlibOutOfMemory,
    ZlibOtherError, // %1 zlib's code
    OleContainerUnreadable,
    Count
};

class Message;

// One value of a message: a text (a name, a path, a reason the system gave), a
// number (written with the language's digit grouping where the text says "%L1"),
// or a message told inside the other one, in the same language.
class MessageArg
{
public:
    MessageArg(const QString &text)
        : m_value(text)
    { }
    MessageArg(const char16_t *text)
        : m_value(QString::fromUtf16(text))
    { }
    template <std::integral T>
    MessageArg(T number)
        : m_value(qint64(number))
    { }
    MessageArg(const Message &message);
    MessageArg(MessageId id);

    QString text(ProgramTextLanguage language, bool grouped) const;
    const Message *message() const;
    std::optional<qint64> number() const;

private:
    std::variant<QString, qint64, std::shared_ptr<const Message>> m_value;
};

// A message with its values, told in either language when it is shown.
class Message
{
public:
    Message() = default;
    Message(MessageId id, std::initializer_list<MessageArg> args = {})
        : m_id(id)
        , m_args(args)
    { }

    MessageId id() const { return m_id; }
    bool isEmpty() const { return m_id == MessageId::None; }
    const std::vector<MessageArg> &args() const { return m_args; }
    // The value at index (0 for "%1"), or nullptr.
    const MessageArg *arg(size_t index) const { return index < m_args.size() ? &m_args[index] : nullptr; }

    QString text(ProgramTextLanguage language) const;
    QString english() const { return text(ProgramTextLanguage::English); }

private:
    MessageId m_id = MessageId::None;
    std::vector<MessageArg> m_args;
};

// The texts of one message in both languages.
struct MessageEntry
{
    MessageId id;
    const char16_t *italian;
    const char16_t *english;
};

// Every message, in the order of MessageId (None first, with empty texts).
std::span<const MessageEntry> messageTable();

// "the file is damaged: reason", "the file is too large: reason": the forms the
// format readers use, named by the engine (Workbook) once it knows the file.
Message fileDamaged(const Message &reason);
Message fileTooLarge(const Message &reason);

} // namespace wb
