#pragma once

#include "LinkTag.h"

#include <QString>

class SheetTexts;

// The texts of the coordinate displays of the main window for a selected cell:
// the plain line above the grids and the HTML line of the status bar. Cell
// texts and titles are HTML-escaped in the HTML line, so a product name such as
// "Vite <M6>" shows as written.

// What the full display shows besides the cell itself.
struct CoordinateContext
{
    QString uniqueCodeLabel; // the unique-code title as the window shows it (bold in the line)
    int uniqueCodeX = -1;    // the unique-code column, -1 when the sheet has none
    QString groupingCode;    // the grouping column's title; "" leaves the grouping part out
    int groupingX = -1;
    bool showTag = false;    // the preference that adds the link tag
    // For the link tag (ReturnItemTag):
    QString sheet;
    QString uniqueCode;
    TagMethod method = TagMethod::None;
};

struct CoordinateLines
{
    int col = 0;   // the cell shown: aCol, at least 0
    int row = 1;   // aRow, at least 1 (the title row is shown as row 1)
    QString label; // " R4/C3 (C)   Prezzo: 9,50"
    QString html;  // " R4/C3 (C)" and, for the full display, the unique code, grouping, tag
};

// The short display (no unique-code data), for a row without a unique code:
// label " " + UIText 238 + row + "/" + UIText 239 + (col + 1) + " (" + letters
// + ")   " + title + ": " + cell text; html the same up to the ")".
CoordinateLines CoordVoidLines(const SheetTexts &grid, int aCol, int aRow);

// The full display: the short html line, then "   " + UIText 240 + ": <b>" +
// unique-code label + "</b> " + "   " + UIText 241 + ": <b>" + unique-code
// value + "</b>", then the grouping value (UIText 242) when groupingCode is
// set, then the link tag (UIText 243) when showTag is set.
CoordinateLines CoordLines(const SheetTexts &grid, int aCol, int aRow,
                           const CoordinateContext &context);
