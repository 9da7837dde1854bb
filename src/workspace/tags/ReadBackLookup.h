#pragma once

#include "ReadBackTag.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringView>

#include <array>
#include <map>
#include <memory>
#include <optional>

class SheetTexts;

// The project's update method: where a link tag read back from the layout
// program is looked for.
enum class UpdateMethod {
    None, // any other key: nothing is searched and nothing is reported
    FAFA, // the active grid only
    TFFA, // every sheet of the active workbook, in slot-table order
    TFTF  // every sheet of every workbook, in slot-table order
};

// "FAFA", "TFFA" or "TFTF" exactly; anything else is None.
UpdateMethod UpdateMethodFromKey(QStringView key);

// One entry of the slot table as the look-up needs it.
struct ReadBackSheet
{
    int gridSlot = 0; // the grid slot (1 is the design-time grid: its title row is never matched)
    int fileNo = 0;   // database file number of the workbook; 0 marks a free entry
    QString fileName; // the workbook's path
    QString sheetName;
    const SheetTexts *texts = nullptr; // the grid's displayed texts, row 0 = titles; not owned
};

// One place where a read-back tag was found.
struct ReadBackMatch
{
    int grid = 0;     // grid slot
    int col = 0;      // 0-based grid column of the tag's column part
    int row = 0;      // 0-based grid row whose unique-code cell matched
    int codeCol = 0;  // 0-based grid column of the unique code the tag names
    QString value;    // the text of cell (col, row)
    QString fileName; // of the slot-table entry searched ("" for a grid with no entry)
    QString sheetName;
};

struct ReadBackResult
{
    ReadBackTagParts parts; // for the developer line and the not-found box
    bool found = false;
    // With isShow every match: the sheets in slot-table order, in each every row
    // the tag names, in row order. Otherwise at most the first.
    QList<ReadBackMatch> matches;
    // Why the grids searched held no match, for the messages list when nothing was
    // found; of several grids, the one that came closest tells (the code missing
    // where both columns are, before a column missing, before the unique-code
    // column missing; the last grid among equals):
    //   "[" + p1 + "] " + UIText 322 + " [" + p2 + "] " + UIText 323 + " [" + p3 + "] " + UIText 320
    //   UIText 319 + " [" + part + "] " + UIText 320     a column part names no column
    // Empty when no grid was searched.
    QString message;
    // Nothing found by one of the three methods: the caller shows the not-found
    // box (when the user has not silenced it for this run).
    bool reportNotFound = false;
};

// Looks link tags read back from the layout program up in the sheet grids.
//
// The results are those of a plain search: for each grid searched, the tag's
// unique-code part (p2) and column part (p1) are resolved to columns as RP_FNC2
// does (a number is taken as a column index; otherwise the first column whose
// folded, normalised title equals the folded, normalised part); then the first
// row whose unique-code cell, through ValidChars, equals ValidChars(p3) is the
// match. Grid slot 1 skips its title row; every other slot searches from row 0,
// title row included.
//
// Instead of scanning rows per tag, each grid keeps an index of normalised
// column titles and, per column looked up (normally just the unique-code
// column), its rows in a hash table by a hash of their normalised text
// (ValidCharsHash), so a tag costs one table probe and one text comparison per
// candidate. Both are built when a tag first needs them (one pass over the
// column, about 1.3 MB for 100,000 rows) and kept until invalidate() drops them;
// the room of a dropped table is kept for the next build. The column a tag's unique-code
// part names decides which column is indexed, exactly as the plain search does.
//
// Wiring: register every slot-table entry with setSheet() when a sheet is
// loaded (and the grid of the active slot even if it has no entry), call
// invalidate(slot) whenever any cell of that grid changes (an edit, a reload,
// a resize), removeSheet()/clear() when slots are freed. The SheetTexts must
// outlive its registration.
class ReadBackLookup
{
public:
    ReadBackLookup();
    ~ReadBackLookup();
    ReadBackLookup(const ReadBackLookup &) = delete;
    ReadBackLookup &operator=(const ReadBackLookup &) = delete;

    // Registers the slot-table entry (1..1024); replaces what it held.
    void setSheet(int entry, const ReadBackSheet &sheet);
    void removeSheet(int entry);
    void clear();

    // A cell of the grid in gridSlot changed: its indexes are dropped and
    // rebuilt at the next look-up that needs them.
    void invalidate(int gridSlot);
    void invalidateAll();

    // Looks tag up. activeGrid is the active grid slot (searched alone by
    // FAFA), activeFileNo the active workbook's file number (TFFA). isShow
    // searches every sheet of every workbook and lists every match, whatever
    // method says. A tag longer than any this program makes
    // (IsLongerThanAnyLinkTag) is not cut into parts nor looked up: it is not
    // found, its message is NotOurTagMessage, and no not-found box is asked for.
    ReadBackResult LookUpReadBackTag(int activeGrid, int activeFileNo, QStringView tag,
                                     bool isShow, UpdateMethod method);
    // The same into result, whose room is reused from tag to tag.
    void LookUpReadBackTag(int activeGrid, int activeFileNo, QStringView tag, bool isShow,
                           UpdateMethod method, ReadBackResult &result);

    // What the messages list says of a tag longer than any this program makes:
    // its length and its first characters, never the whole tag.
    static QString NotOurTagMessage(QStringView tag);

private:
    class IndexMemory;
    class GridIndex;
    struct PreparedTag;

    // A column part of a tag, resolved as far as it can be without a grid.
    struct ColumnKey
    {
        std::optional<int> number; // the trimmed part reads as an integer: that index
        bool empty = false;        // the trimmed part is empty: no column
        QString title;             // otherwise the part's normalised title
    };
    ColumnKey columnKey(QStringView part);

    // Why a tag was not found, the closest miss so far.
    struct Miss
    {
        enum Reason { None, NoCodeColumn, NoColumn, NoCode } reason = None;
        QString message;
    };
    bool FindTagInGrid(int gridSlot, const ReadBackSheet *entry, const PreparedTag &tag,
                       ReadBackMatch &match, Miss &miss);
    GridIndex &indexFor(int gridSlot);
    const SheetTexts *textsFor(int gridSlot) const;

    std::unique_ptr<IndexMemory> m_memory;                   // outlives the indexes below
    std::map<int, ReadBackSheet> m_entries;                  // by slot-table entry
    std::map<int, std::unique_ptr<GridIndex>> m_indexes;     // by grid slot
    QHash<QString, ColumnKey> m_columnKeys;                  // by column part
    // The parts met last, looked at before m_columnKeys (a document's tags name
    // a few columns over and over): no copy of the part is made for them.
    struct RecentKey
    {
        QString part;
        ColumnKey key;
    };
    std::array<RecentKey, 8> m_recentKeys;
    size_t m_nextRecent = 0;
    // Reused from tag to tag: the tag as its parts are cut from it, and the
    // normalised unique-code value.
    QString m_tagBuffer;
    QString m_valueBuffer;
};
