#pragma once

#include "BiffRecord.h"
#include "WorkbookBackend.h"

#include <memory>

namespace wb::xls {

class XlsCipher;

// The .xls formats for the workbook engine. Excel 97-2003 (BIFF8): reads the
// OLE file, asks for the password of an RC4-protected workbook, and writes
// edits back with XlsWriter into the file as it is at saving time (read again,
// so that a second save builds on the first), re-encrypted with the same
// password when the file was protected. Excel 5.0/95 workbooks (BIFF5, in an
// OLE file) and Excel 2.x-4.0 worksheets (BIFF2-BIFF4, a bare record stream)
// are read; saving into them is refused with a message.
class XlsBackend : public WorkbookBackend
{
public:
    XlsBackend();
    ~XlsBackend() override;

    bool read(const QByteArray &file, const ReadContext &context, WorkbookData &data, Error *error) override;
    bool write(const QByteArray &file, const WorkbookData &data, QByteArray *out, Error *error) override;
    int maxRows() const override { return int(biff::MaxRows); }
    int maxColumns() const override { return int(biff::MaxColumns); }
    Message editRefusal(
        const WorkbookData &data, size_t sheet, int row, int col, const CellEdit *edit) const override;

    // Reads a bare workbook stream (no OLE container): for the fuzz target.
    bool readStream(const QByteArray &stream, const ReadContext &context, WorkbookData &data, Error *error);
    bool isEncrypted() const { return m_cipher != nullptr; }
    // Whether the bytes are a workbook stream without an OLE container: an Excel
    // 2.x-4.0 file (or a later stream stored bare by some program).
    static bool isBareStream(const QByteArray &file);

private:
    // Why this file takes no edit at all: a format this program cannot save into.
    Message formatRefusal() const;
    bool decrypt(const ReadContext &context, QByteArray &stream, Error *error);

    std::unique_ptr<XlsCipher> m_cipher; // with the password, for saving
    QByteArray m_filePass; // the protection record it was made from
    biff::Version m_version = biff::Version::Biff8;
    bool m_bare = false; // read from a bare stream
};

} // namespace wb::xls
