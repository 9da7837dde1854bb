#pragma once

#include <QString>
#include <QStringView>

// The cell a located line of the messages list points at: a line that contains
// " (_g" + grid slot + "_x" + column + "_y" + row + ")", column and row 0-based
// grid indices (the unique-code check writes such lines).
struct LocatedCell
{
    enum class Kind {
        NotLocated, // the line holds no " (_g": a click does nothing
        Located,    // grid, col and row hold the cell
        BadNumber   // a number between the markers is not an integer: error says which
    };
    Kind kind = Kind::NotLocated;
    int grid = 0;
    int col = 0;
    int row = 0;
    QString error;
};

// Reads the cell of a messages line. The numbers are cut with ExtractBetween:
// grid between "_g" and "_x", column between "_x" and "_y", row between "_y" and
// ")" (a ")" is appended to the line first), each read as an integer. They are
// read from the last " (_g" of the line on, so a code that itself holds one of
// the markers does not hide the cell.
LocatedCell ReadLocatedLine(QStringView line);
