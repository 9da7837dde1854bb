#pragma once

#include <QStringList>

#include <vector>

class SheetTexts;

// The colour rules of a sheet grid: columns by role (unique code, grouping, image) and
// rows in bands that flip where the grouping column's value changes.
struct GridColourRoles
{
    int uniqueColumn = -1;
    int groupColumn = -1;
    std::vector<bool> imageColumns;
    // One entry per grid row: the band marker ("on") of that row.
    std::vector<bool> bandOn;

    // imageFields: the project's image columns, titles separated by "," (ImageFields).
    static GridColourRoles compute(const SheetTexts &grid, const QString &uniqueTitle, const QString &groupTitle,
                                   const QString &imageFields);
};

struct GridPalette
{
    qint32 cellBg, cellFg, uniqueBg, uniqueFg, groupBg, groupFg, imageFg, bandBg, bandFg;
};

// The background (first) and text (second) colour of cell (col, row) as ARGB.
std::pair<quint32, quint32> GridCellColours(const GridColourRoles &roles, const GridPalette &palette, int col, int row);

// A colour faded to the alpha 0x63 with its red, green and blue kept.
quint32 ColoreSfumato(qint32 colour);
