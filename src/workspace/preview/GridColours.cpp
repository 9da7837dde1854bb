#include "GridColours.h"

#include "ImageFields.h"
#include "SheetTexts.h"
#include "Universal.h"

#include <algorithm>

quint32 ColoreSfumato(qint32 colour)
{
    return 0x63000000u | (quint32(colour) & 0x00FFFFFFu);
}

GridColourRoles GridColourRoles::compute(const SheetTexts &grid, const QString &uniqueTitle,
                                         const QString &groupTitle, const QString &imageFields)
{
    GridColourRoles roles;
    const int columns = grid.columnCount();
    roles.imageColumns = ImageFields::ImageColumns(grid, imageFields);
    // A role the project leaves unnamed belongs to no column, not to the first
    // column whose title is empty (a pivot sheet's corner, columns a paste added).
    const bool unique = !NamesNoColumn(uniqueTitle);
    const bool group = !NamesNoColumn(groupTitle);
    for (int c = 0; c < columns; ++c) {
        const QStringView title = grid.text(0, c);
        if (unique && roles.uniqueColumn < 0 && title == uniqueTitle)
            roles.uniqueColumn = c;
        if (group && roles.groupColumn < 0 && title == groupTitle)
            roles.groupColumn = c;
    }
    if (roles.groupColumn >= 0) {
        roles.m_rows = std::max(grid.rowCount(), 0);
        roles.m_change.assign(size_t(roles.m_rows), false);
        for (int r = 0; r < roles.m_rows; ++r)
            roles.m_change[size_t(r)] = roles.changesAt(grid, r);
        roles.build(roles.m_rows);
    }
    return roles;
}

bool GridColourRoles::changesAt(const SheetTexts &grid, int row) const
{
    const QStringView value = grid.text(row, groupColumn);
    return row == 0 ? !value.isEmpty() : value != grid.text(row - 1, groupColumn);
}

void GridColourRoles::build(int capacity)
{
    size_t size = 1;
    while (size < size_t(capacity))
        size *= 2;
    m_change.resize(size, false);
    m_tree.assign(size + 1, 0);
    // Each node holds the parity of its range: built bottom up in one pass.
    for (size_t i = 1; i <= size; ++i) {
        m_tree[i] ^= quint8(m_change[i - 1]);
        const size_t parent = i + (i & (~i + 1));
        if (parent <= size)
            m_tree[parent] ^= m_tree[i];
    }
}

void GridColourRoles::setChange(int row, bool change)
{
    if (m_change[size_t(row)] == change)
        return;
    m_change[size_t(row)] = change;
    for (size_t i = size_t(row) + 1; i < m_tree.size(); i += i & (~i + 1))
        m_tree[i] ^= 1;
}

bool GridColourRoles::bandOn(int row) const
{
    if (groupColumn < 0 || row < 0 || row >= m_rows)
        return false;
    quint8 parity = 0;
    for (size_t i = size_t(row) + 1; i > 0; i -= i & (~i + 1))
        parity ^= m_tree[i];
    return parity != 0;
}

void GridColourRoles::rowsChanged(const SheetTexts &grid, int firstRow, int lastRow)
{
    if (groupColumn < 0 || groupColumn >= grid.columnCount())
        return;
    const int rows = std::max(grid.rowCount(), 0);
    if (size_t(rows) + 1 > m_tree.size()) {
        // Grown past the tree: laid out again, twice as large (so growing row by
        // row costs each row once).
        m_change.resize(size_t(m_rows));
        for (int r = m_rows; r < rows; ++r)
            m_change.push_back(changesAt(grid, r));
        m_rows = rows;
        build(2 * rows);
        firstRow = std::min(firstRow, rows);
    } else if (rows > m_rows) {
        firstRow = std::min(firstRow, m_rows);
        lastRow = std::max(lastRow, rows - 1);
    }
    m_rows = std::max(m_rows, rows);
    // A row's change depends on the row above: the row below the last changed one
    // may change too.
    const int last = std::min(lastRow + 1, m_rows - 1);
    for (int r = std::max(firstRow, 0); r <= last; ++r)
        setChange(r, r < rows && changesAt(grid, r));
}

std::pair<quint32, quint32> GridCellColours(const GridColourRoles &roles, const GridPalette &p, int col, int row)
{
    const bool grouping = roles.groupColumn >= 0;
    const bool on = grouping && roles.bandOn(row);
    const bool image = col >= 0 && size_t(col) < roles.imageColumns.size() && roles.imageColumns[size_t(col)];
    auto q = [](qint32 v) { return quint32(v); };
    if (image) {
        if (col == roles.groupColumn)
            return {on ? ColoreSfumato(p.groupBg) : q(p.groupBg), q(p.imageFg)};
        if (!grouping || on)
            return {q(p.cellBg), q(p.imageFg)};
        return {q(p.bandBg), q(p.imageFg)};
    }
    if (col == roles.uniqueColumn)
        return {on ? ColoreSfumato(p.uniqueBg) : q(p.uniqueBg), q(p.uniqueFg)};
    if (col == roles.groupColumn)
        return {on ? ColoreSfumato(p.groupBg) : q(p.groupBg), q(p.groupFg)};
    if (!grouping || on)
        return {q(p.cellBg), q(p.cellFg)};
    return {q(p.bandBg), q(p.bandFg)};
}
