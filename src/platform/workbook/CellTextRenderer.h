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

    QString text(const Cell &cell);
    // All texts of a sheet, sized lastRow x lastColumn; a large sheet is rendered
    // by several threads. Cells showing the same long text share its characters.
    // When the texts would pass SheetTexts::kMaxCharacters, out is left empty and
    // full(). An allocation that fails throws std::bad_alloc, out left empty.
    void fill(const SheetData &sheet, SheetTexts &out);

    // The code of a built-in number format id; empty when there is none.
    static QString builtinFormatCode(int id);

private:
    // The format of a style, or nullptr for "General".
    const NumberFormat *formatOf(quint32 style);
    // The index of a style's format in WorkbookData::formatCodes; formatCodes.size()
    // for a style without one ("General").
    quint32 formatIndexOf(quint32 style) const;
    // A style's format and its index, as formatOf and formatIndexOf give them;
    // read from m_styles once every style's format is parsed.
    struct StyleFormat
    {
        const NumberFormat *format = nullptr;
        quint32 index = 0;
    };
    StyleFormat styleFormat(quint32 style)
    {
        return style < m_styles.size() ? m_styles[style] : StyleFormat{formatOf(style), formatIndexOf(style)};
    }
    // The texts of the cells [begin, end) into out (SheetTexts or one of its parts).
    template<class Sink>
    void render(const Cell *begin, const Cell *end, Sink &out);
    // Characters set aside for the texts of the cells [begin, end) of cells.
    qsizetype roomFor(const Cell *cells, const Cell *begin, const Cell *end);

    const WorkbookData &m_data;
    // Parsed formats by index into WorkbookData::formatCodes.
    std::vector<std::unique_ptr<NumberFormat>> m_formats;
    std::vector<quint8> m_state; // 0 not parsed yet, 1 General, 2 parsed
    std::vector<StyleFormat> m_styles; // by style, once all are parsed
};

} // namespace wb
