#pragma once

#include <QString>

#include <string>
#include <string_view>

namespace wb {

// A1-style cell references.
class CellReference
{
public:
    enum Result { Ok, Malformed, OutOfRange };
    // "AB12" -> row 12, col 28. Either part may be missing when the other is allowed
    // to be (rowOptional: "AB"); the sheet limits are checked.
    static Result parse(std::string_view ref, int *row, int *col);
    static std::string toString(int row, int col);
    static QString columnName(int col);
};

} // namespace wb
