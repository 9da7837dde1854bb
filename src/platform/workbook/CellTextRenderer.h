#pragma once

#include "WorkbookData.h"

#include <QString>

#include <memory>
#include <vector>

class SheetTexts;

namespace wb {

class NumberFormat;

// Turns stored cell values into the texts a spreadsheet displays, through the
// number format of each cell's style. Shared by every file format. One renderer
// serves one pass over a workbook (it caches the parsed formats).
class CellTextRenderer
{
public:
    explicit CellTextRenderer(const WorkbookData &data);
    ~CellTextRenderer();

    QString text(const SheetData &sheet, const Cell &cell);
    // All texts of a sheet, sized lastRow x lastColumn.
    void fill(const SheetData &sheet, SheetTexts &out);

private:
    const NumberFormat &formatOf(quint32 style);

    const WorkbookData &m_data;
    // Parsed formats by index into WorkbookData::formatCodes (null until used).
    std::vector<std::unique_ptr<NumberFormat>> m_formats;
    std::vector<quint8> m_isGeneral; // 0 unknown, 1 General, 2 other
};

} // namespace wb
