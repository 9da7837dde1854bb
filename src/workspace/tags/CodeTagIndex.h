#pragma once

#include <QHash>
#include <QString>

#include <vector>

class SheetTexts;

// Which rows of a sheet the "CR" and "CREF" link tags tell apart.
//
// Such a tag is the same for every row of a column up to the row's unique code,
// which it carries through ValidChars. Two rows whose codes are equal after
// ValidChars ("A1", "a1", "A 1") therefore share every tag, and a row whose code
// is empty after ValidChars (an empty cell, blanks only) shares its tags with
// every other such row: an element placed from one of them cannot be traced back
// to its row. The tags of "CA" and "CAEF" hold the cell's place instead and are
// never shared.
//
// The index is built in one pass over the code column: a hash table by the
// normalised code, each row linked to the next of its group, so asking about a
// row costs a look-up, not a walk of the sheet.
class CodeTagIndex
{
public:
    enum class RowTag {
        Unique, // no other indexed row gives the same tag
        NoCode, // the code is empty after ValidChars
        Shared  // another indexed row gives the same tag
    };

    CodeTagIndex() = default;
    // Indexes the rows firstRow .. rowCount - 1 of texts by the text of column
    // codeColumn (a column outside the sheet reads as empty: every row NoCode).
    CodeTagIndex(const SheetTexts &texts, int codeColumn, int firstRow);

    int firstRow() const { return m_firstRow; }
    int rowCount() const { return int(m_groupOf.size()); }

    // A row outside the indexed rows is Unique.
    RowTag classify(int row) const;
    // The first row before or after row, in row order, whose code gives the same
    // tag; -1 when none (or row is not indexed, or has no code).
    int otherRow(int row) const;

    // The rows whose code gives the same tag as row's, row included, in row
    // order; empty when row is not indexed or has no code.
    std::vector<int> rowsLike(int row) const;

    // Every group of more than one row, each in row order; the groups in the
    // order of their normalised code (code-unit order).
    std::vector<std::vector<int>> sharedGroups() const;
    // The rows without a code, in row order.
    std::vector<int> rowsWithoutCode() const;
    // The number of indexed rows with a code.
    qsizetype rowsWithCode() const { return m_withCode; }

private:
    struct Group
    {
        int first = 0;          // its first row
        int last = 0;           // its last row so far
        int count = 0;
        int nextSameHash = -1;  // another group whose code hashes alike
    };
    const SheetTexts *m_texts = nullptr;
    int m_column = -1;
    int m_firstRow = 0;
    std::vector<int> m_groupOf; // per indexed row: its group, -1 without a code
    std::vector<int> m_next;    // per indexed row: the next row of its group, -1 at the end
    std::vector<Group> m_groups;
    qsizetype m_withCode = 0;
};
