#pragma once

#include "WorkbookData.h"
#include "WorkbookError.h"
#include "XlsLayout.h"

namespace wb::xls {

// Reads a decrypted BIFF8 workbook stream into the engine's cell store: the
// worksheets (chart, macro and module sheets are not grid sheets), shared
// strings, number formats of the cell styles, the date system and the active
// tab. Every count read from the stream is bounded by the bytes it holds.
class XlsReader
{
public:
    // layout->stream must hold the stream; the rest of *layout is filled in.
    // Without cells, only the workbook globals and the sheet list are read
    // (what the writer needs of a file it saves into).
    static bool read(XlsLayout *layout, WorkbookData &data, Error *error, bool cells = true);

    // Checks the first record of a workbook stream: a BIFF8 BOF of the globals.
    static bool checkBof(const QByteArray &stream, Error *error);
    // The body of the FILEPASS record of the globals, or a null array.
    static QByteArray filePass(const QByteArray &stream);

    // The display text of a BIFF error code ("#N/A", ...), or empty if unknown.
    static QString errorText(quint8 code);
    // The BIFF error code of a display text, or -1.
    static int errorCode(const QString &text);
};

} // namespace wb::xls
