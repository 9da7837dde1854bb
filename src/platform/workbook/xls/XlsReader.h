#pragma once

#include "WorkbookData.h"
#include "WorkbookError.h"
#include "XlsLayout.h"

namespace wb::xls {

// Reads a decrypted workbook stream into the engine's cell store: the sheets
// (chart and macro sheets listed without cells; modules of code are no sheets),
// shared strings, number formats of the cell styles, the date system and the
// active tab. Reads Excel 97-2003 (BIFF8) and Excel 5.0/95 (BIFF5, BIFF7)
// workbook streams, whose texts are in the code page of the CODEPAGE record,
// and the one worksheet of an Excel 2.x-4.0 file (BIFF2-BIFF4, a bare record
// stream). Every count read from the stream is bounded by the bytes it holds.
class XlsReader
{
public:
    // layout->stream must hold the stream; the rest of *layout is filled in.
    // Without cells, only the workbook globals and the sheet list are read
    // (what the writer needs of a file it saves into).
    static bool read(XlsLayout *layout, WorkbookData &data, Error *error, bool cells = true);

    // Checks the first record of a workbook stream: the BOF of the workbook
    // globals (BIFF5, BIFF8) or of a worksheet (BIFF2-BIFF4); *version says which.
    // Refuses what is not read (an Excel 4.0 workbook, a chart file).
    static bool checkBof(const QByteArray &stream, biff::Version *version, Error *error);
    // The format of a version as messages name it ("an Excel 5.0/95 workbook").
    static Message formatName(biff::Version version);
    // The body of the FILEPASS record of the globals, or a null array.
    static QByteArray filePass(const QByteArray &stream);

    // The display text of a BIFF error code ("#N/A", ...), or empty if unknown.
    static QString errorText(quint8 code);
    // The BIFF error code of a display text, or -1.
    static int errorCode(const QString &text);
};

} // namespace wb::xls
