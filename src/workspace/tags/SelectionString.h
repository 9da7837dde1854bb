#pragma once

#include <QString>
#include <QStringView>

// Selection strings: blank-separated tokens naming the selected cells of a sheet
// grid. Their numbers are 1-based (grid index + 1), so they equal the
// workbook's own column and row numbers (the title row is row 1).
//   "c_3 r_5"                one cell (written for a one-cell selection)
//   "c_3"                    a whole column
//   "r_5"                    a whole row
//   "ci_2 cf_4"              a range of whole columns
//   "ri_2 rf_9"              a range of whole rows
//   "ci_2 cf_4 ri_3 rf_9"    a rectangle (written for any larger selection)

// The texts the selection handlers put into the selection fields.
struct SelectionTexts
{
    QString initCol; // first selected column, 1-based
    QString endCol;  // last selected column, 1-based
    QString initRow; // first selected row, 1-based
    QString endRow;  // last selected row, 1-based
    QString selItem; // the selection string
};

// The selection string of one cell at 0-based grid indices: "c_" col+1 " r_" row+1.
QString CellSelectionString(int col, int row);

// The selection fields for the grid selection (startCol, startRow)-(endCol,
// endRow), 0-based as the grid reports it: the one-cell form when the first and
// last column agree and the first and last row agree, else the rectangle form
// (so one column over several rows, or one row over several columns, is a
// rectangle too).
SelectionTexts SelectionFromRange(int startCol, int startRow, int endCol, int endRow);

// The kind a selection string decodes to.
enum class SelectionKind {
    None = 0,        // no form matched: the caller keeps what it had
    Cell = 1,        // "c_" "r_"
    Column = 2,      // "c_"
    Row = 3,         // "r_"
    ColumnRange = 4, // "ci_" "cf_"
    RowRange = 5,    // "ri_" "rf_"
    Rectangle = 6    // "ci_" "cf_" "ri_" "rf_"
};

// The result of DecodeCoord. Bounds are 1-based and taken as written: not
// ordered, not checked against the grid.
//   Cell:        c1 = c2 = column, r1 = r2 = row
//   Column:      c1 = c2 = column, r1 = 1, r2 = the grid's row count
//   Row:         c1 = 1, c2 = the grid's column count, r1 = r2 = row
//   ColumnRange: c1, c2 the columns, r1 = r2 = 0
//   RowRange:    c1 = c2 = 0, r1, r2 the rows
//   Rectangle:   c1, c2, r1, r2 as written
// With None the bounds are 0 and mean nothing: the caller leaves its own kind
// and bounds exactly as they were.
struct DecodedSelection
{
    SelectionKind kind = SelectionKind::None;
    int c1 = 0;
    int c2 = 0;
    int r1 = 0;
    int r2 = 0;
    // Set when a token that the form needs has a number part that is not an
    // integer ("c_x r_5"): a conversion error for the caller to raise or show.
    // kind is None then.
    QString error;

    bool failed() const { return !error.isEmpty(); }
};

// Decodes a selection string. The text is split at every blank (two blanks in a
// row or a blank at either end give an empty token). With one, two or four
// tokens every token is read: its prefix is the text before the first "_" (the
// empty prefix when there is none), its number the text after it, read by
// ParsePlatformInteger; a number that does not read sets error. Prefixes compare
// exactly (lower case, in the order of the table above). gridRows and
// gridColumns are the active grid's row and column counts (titles included),
// used by the lone "c_" and "r_" forms.
DecodedSelection DecodeCoord(QStringView s, int gridRows, int gridColumns);

// What a decoded selection asks the active grid to highlight, with 0-based
// indices (the decoded numbers minus one), as the commands that send a
// selection use it.
struct SelectionTarget
{
    enum What {
        Nothing, // SelectionKind::None
        Cell,    // SelectTheCell(col, row)
        Range,   // SelectTheRange(col, row, endCol, endRow)
        Column,  // SelectTheColumn(col)
        Row      // SelectTheRow(row)
    };
    What what = Nothing;
    int col = 0;
    int row = 0;
    int endCol = 0;
    int endRow = 0;
};

// Cell -> Cell (c1-1, r1-1); Column and ColumnRange -> Column (c1-1); Row and
// RowRange -> Row (r1-1); Rectangle -> Range (c1-1, r1-1, c2-1, r2-1);
// None -> Nothing.
SelectionTarget HighlightFor(const DecodedSelection &d);
