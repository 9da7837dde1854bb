#pragma once

#include <QStringList>

#include <vector>

class SheetTexts;

// The colour rules of a sheet grid: columns by role (unique code, grouping, image) and
// rows in bands that flip where the grouping column's value changes.
//
// The bands are kept as the rows where the grouping value changes, in a binary
// indexed tree of their parity: the band of a row, and the change of one cell,
// cost the logarithm of the grid's rows, so an edit recolours without a pass over
// the grid.
class GridColourRoles
{
public:
    int uniqueColumn = -1;
    int groupColumn = -1;
    std::vector<bool> imageColumns;

    // imageFields: the project's image columns, titles separated by "," (ImageFields).
    static GridColourRoles compute(const SheetTexts &grid, const QString &uniqueTitle, const QString &groupTitle,
                                   const QString &imageFields);
    // The band marker ("on") of grid row row.
    bool bandOn(int row) const;
    // The cells of grid rows firstRow..lastRow (row 0 excluded: the titles give the
    // roles) of grid changed, or the grid grew to them: the bands follow.
    void rowsChanged(const SheetTexts &grid, int firstRow, int lastRow);

private:
    bool changesAt(const SheetTexts &grid, int row) const;
    void setChange(int row, bool change);
    void build(int capacity);

    int m_rows = 0;
    // Whether the grouping value of each row differs from the row's above (for
    // row 0, from the empty text), and the tree of their parity over m_tree's
    // size (a power of two, 1-based).
    std::vector<bool> m_change;
    std::vector<quint8> m_tree;
};

struct GridPalette
{
    qint32 cellBg, cellFg, uniqueBg, uniqueFg, groupBg, groupFg, imageFg, bandBg, bandFg;
};

// The background (first) and text (second) colour of cell (col, row) as ARGB.
std::pair<quint32, quint32> GridCellColours(const GridColourRoles &roles, const GridPalette &palette, int col, int row);

// A colour faded to the alpha 0x63 with its red, green and blue kept.
quint32 ColoreSfumato(qint32 colour);
