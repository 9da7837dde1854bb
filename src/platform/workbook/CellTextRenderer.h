#pragma once

#include "DisplayConventions.h"
#include "WorkbookData.h"

#include <QString>

#include <memory>
#include <vector>

class SheetTexts;

namespace wb {

class NumberFormat;

// Turns stored cell values into the texts a spreadsheet displays, through the
// number format of each cell's style, in the conventions of the system it shows
// them for (separators, short date, names, the words of booleans and errors).
// Shared by every file format. One renderer serves one pass over a workbook (it
// caches the parsed formats); the data and conventions outlive it.
class CellTextRenderer
{
public:
    explicit CellTextRenderer(const WorkbookData &data,
                              const DisplayConventions &conventions = DisplayConventions::enUS());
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
    // for a style without one ("General"); past it, the system's short date
    // (+1) and short date and time (+2).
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

    // The text of a boolean or of an error value.
    QStringView booleanText(double value) const { return value != 0 ? m_conventions.trueWord : m_conventions.falseWord; }
    QString errorText(const QString &stored) const;

    const WorkbookData &m_data;
    const DisplayConventions &m_conventions;
    const bool m_englishErrors; // error values show as stored
    // Parsed formats by index (see formatIndexOf).
    std::vector<std::unique_ptr<NumberFormat>> m_formats;
    std::vector<quint8> m_state; // 0 not parsed yet, 1 General, 2 parsed
    std::vector<StyleFormat> m_styles; // by style, once all are parsed
};

} // namespace wb
