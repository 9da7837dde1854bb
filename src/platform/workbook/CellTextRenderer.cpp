#include "CellTextRenderer.h"

#include "SheetTexts.h"

namespace wb {

class NumberFormat
{
};

CellTextRenderer::CellTextRenderer(const WorkbookData &data) : m_data(data) {}

CellTextRenderer::~CellTextRenderer() = default;

QString CellTextRenderer::text(const SheetData &, const Cell &cell)
{
    switch (cell.kind) {
    case CellKind::Blank:
        return {};
    case CellKind::Number:
        return QString::number(cell.number, 'g', 15);
    case CellKind::Boolean:
        return cell.number != 0 ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case CellKind::String:
    case CellKind::Error:
        return cell.string < m_data.strings.size() ? m_data.strings[cell.string] : QString();
    }
    return {};
}

void CellTextRenderer::fill(const SheetData &sheet, SheetTexts &out)
{
    out.clear();
    out.resize(sheet.lastRow(), sheet.lastColumn());
    for (const Cell &c : sheet.cells)
        out.setText(int(c.row) - 1, int(c.col) - 1, text(sheet, c));
}

} // namespace wb
