#pragma once

#include <QString>

namespace wb {

// Moves the relative references of an A1-style formula by a number of rows and
// columns, as copying the formula to another cell does ("A1+$B$2" moved one row
// down becomes "A2+$B$2"). References pushed off the sheet become #REF!.
class FormulaShifter
{
public:
    static QString shift(const QString &formula, int rows, int cols);
};

} // namespace wb
