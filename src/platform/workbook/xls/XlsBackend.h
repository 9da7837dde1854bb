#pragma once

#include "WorkbookBackend.h"
#include "XlsLayout.h"

#include <memory>

namespace wb::xls {

class XlsCipher;

// The .xls (BIFF8) format for the workbook engine: reads the OLE file, asks
// for the password of an RC4-protected workbook, and writes edits back with
// XlsWriter, re-encrypted with the same password when the file was protected.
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
    bool decrypt(const ReadContext &context, Error *error);

    XlsLayout m_layout;
    QString m_streamName;
    std::unique_ptr<XlsCipher> m_cipher;
};

} // namespace wb::xls
