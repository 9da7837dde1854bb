#pragma once

#include "WorkbookData.h"
#include "WorkbookError.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

namespace wb {

// How a file format plugs into the workbook engine
// ------------------------------------------------
// The engine (Workbook) reads the file into memory, recognises the container from
// its first bytes and hands the bytes to one backend:
//   - zip ("PK\3\4")                          -> XlsxBackend
//   - OLE with an "EncryptedPackage" stream   -> decrypted here (OfficeCrypto), then XlsxBackend
//   - OLE with a "Workbook" or "Book" stream  -> the .xls backend, from createXlsBackend()
//   - a bare BIFF record stream (Excel 2.x-4.0) -> the .xls backend too
//
// read(): the backend fills a WorkbookData: the sheets in tab order with their
// cells (WorkbookData.h: rows/columns 1-based, SheetData::normalize() once at the
// end), the string table (cells refer to it by index), the distinct number-format
// codes and the style -> format map (Cell::style indexes styleFormat), the date
// system and the file's active tab. The engine owns everything else: the cell
// store, the displayed texts (the same renderer for every format), typed input and
// the edits. A backend object lives as long as the opened workbook, so it may keep
// whatever it needs for writing (record offsets, part names, a password).
// Formats that encrypt inside their own stream (.xls RC4) ask for the password
// once with context.passwords; a false return means the user cancelled
// (ErrorCode::PasswordCancelled), a wrong password fails the read with
// ErrorCode::WrongPassword and "the password is not correct".
//
// write(): called by Workbook::save() with the same bytes read() got and the same
// WorkbookData, now holding the edits (SheetData::edits; the store already holds
// the new values). The backend returns the complete new file in *out and must keep
// every part of the file that holds no edited cell; the engine re-encrypts the
// result when the file was encrypted and replaces the file atomically. The
// backend never touches the file on disk.
//
// Errors: return false with fail(error, code, message); the message names what
// was wrong and where, for a user ("the file is damaged: sheet 2, row 17: ...").
// Hostile input must never crash, hang or allocate by a count read from the file
// without checking it against the bytes that are really there.
//
// The .xls backend lives in src/platform/workbook/xls (target quindro_xls, which
// links quindro_workbook_core) and defines wb::createXlsBackend().

struct ReadContext
{
    QString path; // for messages
    // Asks for a password (formats with their own encryption); false = cancelled.
    std::function<bool(QString *password)> passwords;
};

class WorkbookBackend
{
public:
    virtual ~WorkbookBackend() = default;

    virtual bool read(const QByteArray &file, const ReadContext &context, WorkbookData &data,
                      Error *error) = 0;
    virtual bool write(const QByteArray &file, const WorkbookData &data, QByteArray *out,
                       Error *error) = 0;

    // The most rows and columns a sheet of the format holds.
    virtual int maxRows() const { return kMaxRows; }
    virtual int maxColumns() const { return kMaxColumns; }
    // Why write() would refuse an edit of cell (row, col) of data.sheets[sheet]:
    // any edit there when edit is null, else this one. Empty when it writes it.
    // The engine asks before it takes a typed value, so that a save never fails
    // for one: write() must refuse nothing this lets through.
    virtual Message editRefusal(
        const WorkbookData &data, size_t sheet, int row, int col, const CellEdit *edit) const
    {
        Q_UNUSED(data);
        Q_UNUSED(sheet);
        Q_UNUSED(row);
        Q_UNUSED(col);
        Q_UNUSED(edit);
        return {};
    }
};

// Implemented by quindro_xls (null and false without it).
std::unique_ptr<WorkbookBackend> createXlsBackend();
// Whether the bytes are an .xls workbook stream without an OLE container, as
// Excel 2.x-4.0 saved their worksheets.
bool isBareXlsStream(const QByteArray &file);

} // namespace wb
