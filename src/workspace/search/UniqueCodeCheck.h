#pragma once

#include <QString>
#include <QStringView>

#include <vector>

class SheetTexts;

// The decimal text of n with "0" put in front until it is seven characters long;
// a longer number is left as it is (12 gives "0000012").
QString ZeroPad(int n);

// One grid row whose unique code occurs more than once.
struct DuplicateCode
{
    QString code;
    int row = 0; // 0-based grid row (data rows start at 1)
};

struct UniqueCodeReport
{
    // Every row whose code occurs in more than one row: the codes in character-code
    // order (letter case counts), the rows of one code together and in row order.
    std::vector<DuplicateCode> duplicates;
    // The rows with a non-empty code: the entries of the work list.
    qsizetype entries = 0;
    // The rows without a code, in row order (CheckUniqueCodeTags only).
    std::vector<int> withoutCode;
};

// Checks that the codes of column codeColumn are unique over the data rows (row
// 0, the titles, is skipped). Rows whose code is empty are neither counted nor
// reported; codes are compared exactly.
UniqueCodeReport CheckUniqueCodes(const SheetTexts &texts, int codeColumn);

// The same check as the link tags of the "CR" and "CREF" methods see the codes:
// codes that are equal after ValidChars ("A1", "a1", "A 1") make the same tag
// and are reported together, each row with its own code; the groups in the order
// of their tag, the rows of a group in row order. A row whose code is empty
// after ValidChars (an empty cell, blanks only) shares its tags with every other
// such row: it is listed in withoutCode, and not counted in entries. The cost is
// one pass over the column and a hash table.
UniqueCodeReport CheckUniqueCodeTags(const SheetTexts &texts, int codeColumn);

// The located message line of one duplicate: the code, 2000 blanks (they push the
// rest out of view), then "(_g" + grid slot + "_x" + column + "_y" + ZeroPad(row)
// + ")", column and row 0-based grid indices.
QString DuplicateCodeLine(const QString &code, int gridSlot, int col, int row);
