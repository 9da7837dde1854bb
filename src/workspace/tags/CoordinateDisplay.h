#pragma once

#include "LinkTag.h"

#include <QList>
#include <QString>

#include <functional>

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

// A piece of the HTML line: the program's own words in plain type, the values
// (titles, cell texts, the tag) in bold. The line's HTML escapes every piece, so
// a value shows as it is written.
struct CoordinateRun
{
    QString text;
    bool bold = false;
};
using CoordinateRuns = QList<CoordinateRun>;

struct CoordinateLines
{
    int col = 0;   // the cell shown: aCol, at least 0
    int row = 1;   // aRow, at least 1 (the title row is shown as row 1)
    QString label; // " R4/C3 (C)   Prezzo: 9,50"
    QString html;  // " R4/C3 (C)" and, for the full display, the unique code, grouping, tag
    CoordinateRuns runs; // the pieces html is made of
};

// The HTML of runs: each escaped, the bold ones in <b>...</b>.
QString CoordinateHtml(const CoordinateRuns &runs);
// The runs' texts joined: the line as the user reads it.
QString CoordinatePlainText(const CoordinateRuns &runs);

// How wide a piece of text shows, in its plain or bold type.
using RunMeasure = std::function<int(QStringView text, bool bold)>;

// The runs shortened to show within room: the longest value is cut in its middle
// ("abc…xyz", keeping the end that tells one code from the next) as little as
// needed; when even "…" does not fit, it stays so and the next longest is cut. The
// program's own words are never cut. Runs that fit come back unchanged.
CoordinateRuns FitCoordinateRuns(const CoordinateRuns &runs, int room, const RunMeasure &measure);

// text cut to keep characters around "…" in its middle (the end gets the odd one);
// a surrogate pair is never split.
QString ElideMiddle(QStringView text, qsizetype keep);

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
