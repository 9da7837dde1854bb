#pragma once

#include "WorkbookBackend.h"

#include <memory>

namespace wb::xls {

class XlsCipher;

// The .xls (BIFF8) format for the workbook engine: reads the OLE file, asks
// for the password of an RC4-protected workbook, and writes edits back with
// XlsWriter into the file as it is at saving time (read again, so that a
// second save builds on the first), re-encrypted with the same password when
// the file was protected.
class XlsBackend : public WorkbookBackend
{
public:
    XlsBackend();
    ~XlsBackend() override;

    bool read(const QByteArray &file, const ReadContext &context, WorkbookData &data, Error *error) override;
    bool write(const QByteArray &file, const WorkbookData &data, QByteArray *out, Error *error) override;

    // Reads a bare workbook stream (no OLE container): for the fuzz target.
    bool readStream(const QByteArray &stream, const ReadContext &context, WorkbookData &data, Error *error);
    bool isEncrypted() const { return m_cipher != nullptr; }

private:
    bool decrypt(const ReadContext &context, QByteArray &stream, Error *error);

    std::unique_ptr<XlsCipher> m_cipher; // with the password, for saving
    QByteArray m_filePass; // the protection record it was made from
};

} // namespace wb::xls
