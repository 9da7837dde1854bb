#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

namespace wb::xls {

// What the reader learned about a workbook stream that the writer needs to
// find its way back into it.
struct XlsLayout
{
    QByteArray stream; // the workbook stream, decrypted
    std::vector<qint64> sheetBof; // per grid sheet: position of its BOF record
    std::vector<bool> xfIsStyle; // per XF: a style XF (cells must not use it)
    std::vector<qint64> xfPos; // per XF: position of its record
    quint32 sstCount = 0; // strings read from the shared string table
    qint64 sstPos = -1; // position of the SST record, -1 without one
    qint64 globalsEofPos = -1; // position of the EOF record of the globals
};

} // namespace wb::xls
