/*
 * Builds the list of cells a paste or a clear would change, checks it cell by cell before anything
 * is written, and then writes it. A caller calls paste or clear, then refusal, and apply only when
 * the refusal is empty; the step callback reports progress in both passes.
 */
#include "CellBlockChange.h"

#include "ProgramText.h"

#include <QLocale>

#include <algorithm>

CellBlockChange CellBlockChange::paste(const SheetModel &model, const QList<QStringList> &table, int left, int top)
{
    CellBlockChange block;
    for (qsizetype i = 0; i < table.size(); ++i) {
        // Sums are taken in 64 bits; cells past the grid compare as empty, so only their nonempty
        // texts are kept.
        const qint64 row = top + i;
        const QStringList &line = table.at(i);
        for (qsizetype j = 0; j < line.size(); ++j) {
            const qint64 col = left + j;
            const bool inside = row < model.gridRowCount() && col < model.gridColumnCount();
            const QStringView now = inside ? model.cellView(int(col), int(row)) : QStringView();
            if (now != line.at(j))
                block.m_changes.push_back({ int(col), int(row), line.at(j) });
        }
    }
    return block;
}

CellBlockChange CellBlockChange::clear(const SheetModel &model, int left, int top, int right, int bottom)
{
    CellBlockChange block;
    // Row 0 is the titles row and is never cleared; the bounds are clipped to the grid, so a
    // selection wholly outside gives no changes.
    const int firstRow = std::max(1, top);
    const int lastRow = std::min(bottom, model.gridRowCount() - 1);
    const int firstCol = std::max(0, left);
    const int lastCol = std::min(right, model.gridColumnCount() - 1);
    for (int row = firstRow; row <= lastRow; ++row) {
        for (int col = firstCol; col <= lastCol; ++col) {
            if (!model.cellView(col, row).isEmpty())
                block.m_changes.push_back({ col, row, QString() });
        }
    }
    return block;
}

CellChangeRefusal CellBlockChange::refusal(const SheetModel &model, const ValueCheck &check, const Step &step) const
{
    for (const CellChange &c : m_changes) {
        if (c.text.size() > MaxText) {
            // The length is formatted in the interface language, for example 40000 as "40,000" in
            // English and "40.000" in Italian.
            const QLocale locale(CurrentProgramTextLanguage() == ProgramTextLanguage::Italian ? QLocale::Italian
                                                                                             : QLocale::English);
            return { c.col, c.row, ProgramText(ProgramTextId::CellTextTooLongToPaste, locale.toString(c.text.size())) };
        }
        // A lock reason wins; the value check is asked only for cells that take edits.
        QString why = model.lockReason(c.col, c.row);
        if (why.isEmpty() && check)
            why = check(c.col, c.row, c.text);
        if (!why.isEmpty())
            return { c.col, c.row, why };
        if (step)
            step();
    }
    return {};
}

void CellBlockChange::apply(SheetModel &model, const Step &step) const
{
    for (const CellChange &c : m_changes) {
        model.setData(model.cellIndex(c.col, c.row), c.text);
        if (step)
            step();
    }
}
