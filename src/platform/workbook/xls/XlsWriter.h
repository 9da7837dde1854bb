#pragma once

#include "WorkbookData.h"
#include "WorkbookError.h"
#include "XlsLayout.h"

namespace wb::xls {

// Writes the edits of a workbook back into its BIFF8 stream without touching
// anything else: the records of changed cells are replaced (numbers as NUMBER,
// texts as LABELSST with new entries appended to the shared string table,
// TRUE/FALSE and errors as BOOLERR, cleared cells as BLANK keeping their
// style), cells that did not exist are inserted in row order, and every stream
// position that moves is fixed: sheet positions, INDEX, DBCELL, the string
// table index. Formulas typed by the user cannot be compiled into this format
// and are refused.
class XlsWriter
{
public:
    static bool write(const XlsLayout &layout, const WorkbookData &data, QByteArray *stream, Error *error);
    // Why write() refuses an edit of cell (row, col) of sheet: any edit there when
    // edit is null, else this one; empty when it writes it.
    static Message editRefusal(const SheetData &sheet, int row, int col, const CellEdit *edit);
};

} // namespace wb::xls
