#pragma once

#include "DataFileRow.h"

#include <QList>
#include <QString>

// The rules of the project form's data-file list that need no widget: where a new
// row goes, the limits, the moves of a workbook block and of a sheet within its
// block, and the row colours. The rows of one workbook (equal full path, compared
// exactly) stand next to one another, in the project's sheet order.
class DataFileList
{
public:
    // Row colours: the first workbook block is white, and the colour toggles between
    // white and light green at each change of workbook from one row to the next.
    static constexpr quint32 White = 0xFFFFFFFF;
    static constexpr quint32 LightGreen = 0xFFDAF7D8;

    // True when the list holds the 32 entries a project can hold, so that no row can
    // be added. Each entry names one workbook, so a list within this limit also keeps
    // within the 32 distinct workbooks of a project.
    static bool isFull(const DataFileRows &rows);

    // A row built from the dialog's values: the file name part of the path in column
    // 0, the path in column 5.
    static DataFileRow makeRow(const QString &path, const QString &sheet, const QString &mainField,
        const QString &raggField, const QString &imageFields);

    // Where a new row of workbook `path` goes: just after the last row of that
    // workbook, or at the end when the workbook is not listed yet.
    static int insertionIndex(const DataFileRows &rows, const QString &path);

    // The outcome of a move. `moved` says whether rows changed places, `selection` is
    // the row to select afterwards, `reload` whether the project must be loaded again
    // (set by a move that changed the list, and by some that only tried to).
    struct Move
    {
        bool moved = false;
        int selection = -1;
        bool reload = false;
    };
    // Moves the block of the workbook of row r above (below) the block before (after)
    // it; each block keeps its inner order.
    static Move moveBlockUp(DataFileRows &rows, int r);
    static Move moveBlockDown(DataFileRows &rows, int r);
    // Exchanges row r with the row above (below) when both belong to one workbook.
    static Move moveSheetUp(DataFileRows &rows, int r);
    static Move moveSheetDown(DataFileRows &rows, int r);

    // The background colour of every row, from row 0.
    static QList<quint32> rowColors(const DataFileRows &rows);
};
