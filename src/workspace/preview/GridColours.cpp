#include "GridColours.h"

#include "ImageFields.h"
#include "SheetTexts.h"
#include "Universal.h"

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
    roles.bandOn.assign(size_t(std::max(grid.rowCount(), 0)), false);
    if (roles.groupColumn >= 0) {
        bool marker = false;
        QString previous;
        for (int r = 0; r < grid.rowCount(); ++r) {
            const QStringView value = grid.text(r, roles.groupColumn);
            if (value != previous) {
                previous = value.toString();
                marker = !marker;
            }
            roles.bandOn[size_t(r)] = marker;
        }
    }
    return roles;
}

std::pair<quint32, quint32> GridCellColours(const GridColourRoles &roles, const GridPalette &p, int col, int row)
{
    const bool grouping = roles.groupColumn >= 0;
    const bool on = grouping && row >= 0 && size_t(row) < roles.bandOn.size() && roles.bandOn[size_t(row)];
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
