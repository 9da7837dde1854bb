#pragma once

#include "SheetModel.h"

#include <QList>
#include <QStringList>

#include <functional>
#include <vector>

// One cell a change of a block of cells sets, in grid coordinates, with its new text.
struct CellChange
{
    int col = 0;
    int row = 0;
    QString text;
};

// Why a change of a block of cells cannot land: the cell that refuses it and the
// reason; no reason when it can.
struct CellChangeRefusal
{
    int col = -1;
    int row = -1;
    QString reason;
    bool isEmpty() const { return reason.isEmpty(); }
};

// A change of a block of cells of a sheet model that lands whole or changes
// nothing, as a spreadsheet pastes or clears: a paste, or the clearing of the
// selected cells. It holds only the cells whose text changes; one of them that
// takes no edit, a text longer than a cell holds or a text the value check
// refuses stops it before any cell changes.
class CellBlockChange
{
public:
    // Most characters a workbook cell holds.
    static constexpr int MaxText = 32767;
    // Why the cell at (col, row) refuses text; empty when it takes it.
    using ValueCheck = std::function<QString(int col, int row, const QString &text)>;
    // Called after each cell checked or set, for a long change's progress.
    using Step = std::function<void()>;

    // The rows of table put into the cells from (left, top) on.
    static CellBlockChange paste(const SheetModel &model, const QList<QStringList> &table, int left, int top);
    // The cells from (left, top) to (right, bottom), within the grid and below
    // the titles row, emptied.
    static CellBlockChange clear(const SheetModel &model, int left, int top, int right, int bottom);

    const std::vector<CellChange> &changes() const { return m_changes; }
    // The first cell that refuses the change, in the order of the cells, with the
    // reason in the interface's language; empty when every cell takes its text.
    CellChangeRefusal refusal(const SheetModel &model, const ValueCheck &check, const Step &step = {}) const;
    // Sets every cell through the model, each reported as an edit.
    void apply(SheetModel &model, const Step &step = {}) const;

private:
    std::vector<CellChange> m_changes;
};
