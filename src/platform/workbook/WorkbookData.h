#pragma once

#include "CellLockIndex.h"
#include "LargePageAllocator.h"

#include <QString>

#include <map>
#include <string_view>
#include <vector>

namespace wb {

// Sheet limits of the formats the engine reads (the .xlsx ones; .xls is smaller).
constexpr int kMaxRows = 1048576;
constexpr int kMaxColumns = 16384;
// Most cells one sheet may store: the largest grid the program shows. A sheet
// past it is refused while it is read, before its cells fill the memory.
constexpr qint64 kMaxSheetCells = qint64(16) * 1024 * 1024;
// Most cells a workbook may store, all its sheets together.
constexpr qint64 kMaxWorkbookCells = 2 * kMaxSheetCells;
// Most characters a spreadsheet program keeps in one cell.
constexpr int kMaxCellText = 32767;
// Most bytes of a text's source a reader keeps: room for kMaxCellText characters
// however they are written (UTF-8, character references, "_xHHHH_" escapes), and
// still more than kMaxCellText once decoded, so that the cut shows.
constexpr qsizetype kMaxCellTextSource = qsizetype(8) * kMaxCellText;

enum class CellKind : quint8 {
    Blank,   // a cell that holds only a style
    Number,  // number or date serial in Cell::number
    String,  // text: WorkbookData::strings[Cell::string]
    Boolean, // Cell::number is 0 or 1
    Error,   // error text ("#N/A", ...): WorkbookData::strings[Cell::string]
};

// Cell flags.
enum CellFlag : quint8 {
    CellHasFormula = 1, // the value is the cached result of a formula
    CellRemoved = 2,    // a read cell an edit removed: kept in place until the store settles
};

// Most cell styles a cell can name; a larger index read from a file is taken as
// this one (no workbook has a million styles: Excel allows 64,000).
constexpr quint32 kMaxStyle = (1u << 20) - 1;

// One cell of the shared store. 16 bytes; a sheet keeps its cells in one vector
// sorted by row, then column. Row and column are 1-based.
struct Cell
{
    quint64 row : 21 = 0;   // up to kMaxRows
    quint64 col : 15 = 0;   // up to kMaxColumns
    CellKind kind : 4 = CellKind::Blank;
    quint64 flags : 4 = 0;
    quint64 style : 20 = 0; // index into WorkbookData::styleFormat, up to kMaxStyle
    union {
        double number;
        quint32 string;
    };
    Cell() : number(0) {}
};
static_assert(sizeof(Cell) == 16);

// A cell the user set since the workbook was opened, as the writer needs it.
struct CellEdit
{
    CellKind kind = CellKind::Blank; // Blank: the user cleared the cell
    double number = 0;                // Number, Boolean
    QString text;                     // String, Error: the value; with formula: "=..." typed
    bool formula = false;             // text holds the formula without its leading "="
    // Built-in number format the typed form implies (14 date, 22 date and time,
    // 20/21 time, 9 percent), 0 for none; used when the cell's format does not fit.
    int impliedFormat = 0;
};

// A cell style the engine added for typed input: style base with number format
// id numFmtId. Its index is the file's style count plus its place in the list;
// a writer appends these styles (xlsx: to cellXfs) when it saves.
struct AddedStyle
{
    quint32 base = 0;
    int numFmtId = 0;
};

// What a reader learns of a run of cells it stored in file order: whether each
// cell lies after the one before (no position twice) and the last row and column
// holding a value. Runs measured apart (on several threads) and joined in file
// order give the figures of all their cells, so that a sorted store needs no
// further pass.
struct CellRun
{
    bool ordered = true;
    qsizetype count = 0;
    quint64 firstKey = 0; // position of the first and the last cell (SheetData::key)
    quint64 lastKey = 0;
    int lastRow = 0; // of the cells that hold a value (not a style alone)
    int lastColumn = 0;

    static CellRun of(const Cell *begin, const Cell *end);
    // The run of this one's cells followed by next's.
    void append(const CellRun &next);
};

// A rectangle of cells, 1-based, first not after last.
struct CellArea
{
    int firstRow = 0;
    int firstColumn = 0;
    int lastRow = 0;
    int lastColumn = 0;

    bool contains(int row, int col) const
    {
        return row >= firstRow && row <= lastRow && col >= firstColumn && col <= lastColumn;
    }
    bool single() const { return firstRow == lastRow && firstColumn == lastColumn; }
    // "B1:B5", or "B1" for one cell.
    QString text() const;
    // The area a reference names ("B1:B5", "$B$1", "B5:B1" in any order); false
    // when it names none within the sheet's limits.
    static bool parse(std::string_view ref, CellArea *area);
};

// What owns a part of a sheet, so that an edit must not land there: the
// spreadsheet program keeps those cells itself.
enum class CellLockKind : quint8 {
    ArrayFormula, // the cells of an array formula take no change one by one
    MergedCells,  // the cells a merge covers (its first cell holds the value)
    PivotTable,   // a pivot table's output, rebuilt from its cache
    TableHeader,  // the column names of a table, which its definition repeats
    PivotFilter,  // a report filter of a pivot table: its field's name and the item chosen
    DataTable,    // the results of a what-if data table, computed by the spreadsheet program
};

struct CellLock
{
    CellLockKind kind = CellLockKind::ArrayFormula;
    CellArea area;
    QString name; // a table's name; empty for the others
};

// A cell style the file gives the columns first..last (1-based): the style of a
// cell made there, unless its row has one.
struct ColumnStyle
{
    int first = 0;
    int last = 0;
    quint32 style = 0;
};

struct SheetData
{
    QString name;
    // The cells as read, sorted by (row, col), one per position. Cells an edit
    // makes afterwards are kept apart (see place) until settle() joins them:
    // count, find and forEachCell see both.
    std::vector<Cell, LargePageAllocator<Cell>> cells;
    // Edits since opening, keyed by (row << 16 | col); the store above already holds them.
    std::map<quint64, CellEdit> edits;
    // Whether the file holds the cells in row and column order, each position once
    // and each cell inside its row: what a writer that puts edits in their place
    // between the file's own cells needs. Readers clear it (normalize() does when
    // it sorts or drops a repeated position).
    bool inFileOrder = true;
    // False for a sheet that cannot hold cells (a chart, macro or dialog sheet):
    // it is listed, shows nothing and takes no edit.
    bool holdsCells = true;
    // The areas whose cells the workbook's structure owns, as the file has them.
    std::vector<CellLock> locks;
    // Styles the file gives whole columns, in file order, and whole rows (only the
    // rows it formats, by number): what a cell made by an edit takes.
    std::vector<ColumnStyle> columnStyles;
    std::map<int, quint32> rowStyles;

    static quint64 key(quint32 row, quint32 col) { return (quint64(row) << 16) | col; }
    // Last row and last column holding a value (0 when the sheet has none); cells
    // that hold only a style do not count, as they show nothing.
    int lastRow() const;
    int lastColumn() const;
    // How many cells the sheet stores, those made by edits included.
    size_t cellCount() const { return cells.size() - m_removed + m_added.size(); }
    // Whether cells holds every cell and nothing else (no edit made or removed one).
    bool settled() const { return m_added.empty() && m_removed == 0; }
    // The cell at (row, col), or nullptr.
    const Cell *find(int row, int col) const;
    // Calls visit(const Cell &) for every cell in (row, col) order.
    template<class Visit>
    void forEachCell(Visit visit) const;
    // The style a cell made at (row, col) takes, as the spreadsheet program gives
    // it: its row's when the row is formatted, else its column's, else 0. Its
    // time grows with the logarithm of the formatted columns' count.
    quint32 newCellStyle(int row, int col) const;
    // The cell at (row, col), inserted (blank, style 0) when missing; the used
    // range is measured again when next asked.
    Cell &insert(int row, int col);
    // The same for an edit that then tells what it did through valueChanged, so
    // that the used range follows without a pass over the sheet. A new cell costs
    // the logarithm of the sheet's size: nothing is moved.
    Cell &place(int row, int col);
    // The cell at (row, col), placed before, held a value (had) and holds one now
    // (has), or not.
    void valueChanged(int row, int col, bool had, bool has);
    // The structure that owns the cell at (row, col), or nullptr when an edit may
    // land there. The first cell of a merge is free; every other cell of a lock
    // is not. Where locks overlap, the one starting on the lowest row (the inner
    // one) answers, of those on the same row the last listed. Its time does not
    // depend on how the locks overlap (see CellLockIndex).
    const CellLock *lockAt(int row, int col) const;
    // Bytes the index of locks holds (0 before the first question).
    size_t lockIndexBytes() const { return m_lockIndex.memoryBytes(); }
    // Removes the cell at (row, col) if present, keeping the used range.
    void remove(int row, int col);
    // Joins the cells edits made to the sorted cells (a pass over the sheet).
    void settle();
    // Sorts the cells and drops duplicates (the last one of a position wins);
    // readers call it once after filling cells in file order. Clears inFileOrder
    // when the cells were not in order or a position came twice.
    void normalize();
    // The same for cells measured as they were stored (run covers them all, in
    // order): a run in order is taken as it is, without a pass over the cells.
    void normalize(const CellRun &run);

private:
    void measure() const;
    void measureLastRow() const;
    void measureLastColumn() const;
    void trim();
    // Cells made by edits since the last settle, by key(row, col). Joined to the
    // sorted cells when they grow past a part of them, which keeps a paste's cost
    // per cell the same whatever the sheet's size.
    std::map<quint64, Cell> m_added;
    // Read cells removed by edits (marked CellRemoved), dropped at the next settle.
    size_t m_removed = 0;
    // The index of locks, built at the first look for as many locks as it covers.
    mutable CellLockIndex m_lockIndex;
    // The columns' styles as disjoint runs in column order (first, last, style),
    // built at the first look for as many ranges as columnStyles holds.
    mutable std::vector<ColumnStyle> m_columnRuns;
    mutable size_t m_columnRunsFor = 0;
    mutable int m_lastRow = -1; // cached; -1 when unknown
    mutable int m_lastColumn = -1;
    // Cells holding a value in each column, counted once a column may have to be
    // found again after its last value was cleared (empty until then).
    mutable std::vector<quint32> m_columnValues;
};

template<class Visit>
void SheetData::forEachCell(Visit visit) const
{
    auto added = m_added.begin();
    for (const Cell &c : cells) {
        const quint64 k = key(quint32(c.row), quint32(c.col));
        for (; added != m_added.end() && added->first < k; ++added)
            visit(added->second);
        if (!(c.flags & CellRemoved))
            visit(c);
    }
    for (; added != m_added.end(); ++added)
        visit(added->second);
}

// Adds to locks the report filters of a pivot table whose body (its output without the
// filters) is body: fields filters, each a pair of cells (the field's name, the
// item chosen) laid out as the file says, rows tall by columns wide, three
// columns apart, filled down then over or over then down, ending one blank row
// above the body; and the cells the same filters take when they stand one below
// the other, as a spreadsheet program that knows no other layout (LibreOffice)
// puts them back on reading; and the blank row above the body, over the width of
// the body and the filters, which that program clears. A layout that cannot hold
// the filters counts as one column. Cells above the sheet are left out.
void addPivotFilterLocks(
    std::vector<CellLock> &locks, const CellArea &body, int fields, int rows, int columns, bool overThenDown);

// Everything a format reader hands to the engine, shared by all formats.
struct WorkbookData
{
    std::vector<SheetData> sheets;
    // Texts of String and Error cells. Readers put a file's shared string table
    // first (index = its index in the file); other texts are appended.
    std::vector<QString> strings;
    // Distinct number-format codes; index 0 is "General".
    std::vector<QString> formatCodes{QStringLiteral("General")};
    // For each entry of formatCodes, the built-in id (14 or 22, see
    // NumberFormat::systemBuiltin) when the entry stands for a built-in format
    // that shows as the system shows it (the short date), else 0. Such an entry
    // holds the en-US code and is never shared with a custom code that reads the
    // same, which shows as written. Missing entries (past its end) are 0.
    std::vector<quint8> formatSystemIds;
    // Cell style index -> index into formatCodes. Styles past the end use "General".
    std::vector<quint32> styleFormat;
    bool date1904 = false;
    int fileActiveSheet = 1; // 1-based
    // Styles added since the last save; the first has index fileStyleCount.
    std::vector<AddedStyle> addedStyles;
    quint32 fileStyleCount = 0;
    // The style a cell takes when the one it would take is past the file's table or
    // one a cell may not use (an .xls style XF, flagged here): 0, in an .xls the
    // default cell XF.
    quint32 defaultStyle = 0;
    std::vector<bool> stylesCellsMayNotUse;
    // Most cell styles the format's file holds, its own and those added: past it
    // a typed value keeps its cell's style, as the save writes it.
    quint64 styleCapacity = quint64(kMaxStyle) + 1;

    // Texts that were longer than a cell holds and were cut to kMaxCellText.
    qint64 cutTexts = 0;

    quint32 addString(const QString &text);
    // Cuts every text longer than kMaxCellText to that length, as a spreadsheet
    // program holds it, and counts them in cutTexts; run once a file is read.
    void clipTexts();
    // The text cut to kMaxCellText characters (never inside a surrogate pair);
    // true when it was cut.
    static bool clipText(QString &text);
    // Index of code in formatCodes, added when new.
    quint32 addFormatCode(const QString &code);
    // Index of a built-in format id in formatCodes, added when new: an entry of
    // its own, marked in formatSystemIds, for an id whose code is the system's.
    quint32 addBuiltinFormat(int id);
    const QString &formatCodeOfStyle(quint32 style) const;
    // The style a cell written now takes for style: style itself when the file's
    // style table, with the styles added since, holds it as a style a cell may use;
    // else defaultStyle. An index the file cannot resolve is never written back.
    quint32 knownStyle(quint32 style) const;
    // The built-in id (14 or 22) whose system code a style shows, 0 when its
    // format shows as written. A style added for typed input counts by its id.
    int systemFormatOfStyle(quint32 style) const;
    void clear();
};

} // namespace wb
