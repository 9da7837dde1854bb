#pragma once

#include "BiffRecord.h"

#include <QByteArray>
#include <QString>

#include <vector>

namespace wb::xls {

// What the reader learned about a workbook stream that the writer needs to
// find its way back into it.
struct XlsLayout
{
    QByteArray stream; // the workbook stream, decrypted
    biff::Version version = biff::Version::Biff8;
    // Per sheet of the list: position of its BOF record; -1 for a sheet that holds
    // no cells (a chart or macro sheet).
    std::vector<qint64> sheetBof;
    std::vector<bool> xfIsStyle; // per XF: a style XF (cells must not use it)
    std::vector<qint64> xfPos; // per XF: position of its record
    quint32 sstCount = 0; // strings read from the shared string table
    bool sstDamaged = false; // the table ends in a string that cannot be read
    quint32 sstAnnounced = 0; // the count of strings the table's header gives
    qint64 sstPos = -1; // position of the SST record, -1 without one
    qint64 globalsEofPos = -1; // position of the EOF record of the globals

    // The cell style a cell takes when its own names none a cell may use: XF 15,
    // where the file has it as a cell style, else the first cell style.
    quint16 defaultCellXf() const
    {
        if (xfIsStyle.size() > 15 && !xfIsStyle[15])
            return 15;
        for (size_t i = 0; i < xfIsStyle.size(); ++i) {
            if (!xfIsStyle[i])
                return quint16(i);
        }
        return 0;
    }
};

} // namespace wb::xls
