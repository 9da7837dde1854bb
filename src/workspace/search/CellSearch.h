#pragma once

#include <QString>
#include <QStringView>

#include <vector>

class SheetTexts;

// How the text searched for is compared with a cell's text.
struct SearchOptions
{
    bool caseSensitive = false;
    bool exact = false;
};

// Decides whether a cell's text C is a hit for the text T, taken as typed (not
// trimmed):
//   case sensitive and exact:   T equals C;
//   case sensitive alone:       T occurs in C;
//   exact alone:                T equals C once the letter case of both is folded;
//   neither:                    case-folded T occurs in case-folded C.
// Folding is Unicode's simple case folding of every letter ("È" and "è",
// Cyrillic, Greek, ... each compare as one), one character for one, so a letter
// whose fold takes two ("ß" and "SS") is compared as it stands. An empty T is
// a hit nowhere.
class CellMatcher
{
public:
    CellMatcher(const QString &text, SearchOptions options);

    bool matches(QStringView cell) const;
    bool isEmpty() const { return m_text.isEmpty(); }

private:
    QString m_text; // case-folded unless the search is case sensitive
    SearchOptions m_options;
    const char16_t *m_fold = nullptr; // the fold table when the case is ignored
};

// One hit: 0-based grid column and row.
struct SearchHit
{
    int col = 0;
    int row = 0;
    friend bool operator==(const SearchHit &, const SearchHit &) = default;
};

// Appends the hits of rows fromRow (inclusive) to toRow (exclusive) of texts,
// row by row from the top and left to right within a row. Row 0 holds the
// column titles and is searched like any other row. Rows outside the sheet are
// skipped. Returns the number of cells examined.
qint64 ScanSheet(const SheetTexts &texts, const CellMatcher &matcher, int fromRow, int toRow,
                 std::vector<SearchHit> &hits);

// Where a search looks.
enum class SearchScope {
    ActiveSheet,    // the active grid alone
    ActiveWorkbook, // every grid of the active workbook, in slot-table order
    AllWorkbooks    // every grid of the project: grid slot 1, then the grids of the entries after it
};

// One entry of the grid-slot table as the scope needs it.
struct SearchSlot
{
    int gridSlot = 0; // 0 for a free entry
    int fileNo = 0;   // database file number; 0 for a free entry
};

// The grid slots a search of scope visits, in order. table holds the slot-table
// entries from entry 1 on. The whole-project scope starts with grid slot 1 and
// goes on with the entries after slot 1's own while they are in use; no slot is
// visited twice.
std::vector<int> ScopeGrids(SearchScope scope, const std::vector<SearchSlot> &table, int activeGrid,
                            int activeFileNo);
