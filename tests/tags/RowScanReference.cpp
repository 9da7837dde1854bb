/*
 * Looks a read-back tag up with plain scans. For each sheet it selects, FindTagInGrid finds the
 * two columns named by the tag's first and second parts. It then walks down the rows until a cell
 * in the p2 column folds to the tag's third part, and reads the cell in the p1 column.
 * RowScanLookUp picks the sheets from the update method and gathers the matches, while Miss keeps
 * the message of the closest failure across all sheets tried.
 */
#include "RowScanReference.h"

#include "Language.h"
#include "LinkTag.h"
#include "SheetTexts.h"

namespace {

// How close a grid came to the tag: the message of the closest miss is kept, the
// last one among equals.
struct Miss
{
    // Starts below 0, the lowest stage a miss reports, so the first miss is always kept.
    int closeness = -1;
    QString message;
    bool set(int c, const QString &text)
    {
        if (c >= closeness) {
            closeness = c;
            message = text;
        }
        // Always false, so a failing path can return set(...) as its own no-match result.
        return false;
    }
};

// Misses grow in closeness: 0 when p2 names no column, 1 when p1 names none, and 2 when both
// columns exist but no row's p2 cell folds to p3.
bool FindTagInGrid(const SheetTexts &grid, int slot, const ReadBackTagParts &p, ReadBackMatch &match,
                   Miss &miss)
{
    const int x = RP_FNC2(p.p2, grid);
    if (x == -1)
        return miss.set(0, UIText[319] + u" [" + p.p2 + u"] " + UIText[320]);
    const int c = RP_FNC2(p.p1, grid);
    if (c == -1)
        return miss.set(1, UIText[319] + u" [" + p.p1 + u"] " + UIText[320]);
    const QString wanted = ValidChars(p.p3);
    // Slot 1 skips row 0, but other slots test it too, so there a title row can match.
    for (int r = slot == 1 ? 1 : 0; r < grid.rowCount(); ++r) {
        if (ValidChars(grid.text(r, x)) == wanted) {
            match.grid = slot;
            match.col = c;
            match.row = r;
            match.value = grid.textString(r, c);
            return true;
        }
    }
    return miss.set(2, u'[' + p.p1 + u"] " + UIText[322] + u" [" + p.p2 + u"] " + UIText[323] + u" ["
                           + p.p3 + u"] " + UIText[320]);
}

} // namespace

ReadBackResult RowScanLookUp(const QList<ReadBackSheet> &entries, int activeGrid,
                             int activeFileNo, QStringView tag, bool isShow, UpdateMethod method)
{
    ReadBackResult result;
    result.parts = ReadBackTagParts::fromTag(tag);
    // A show forces TFTF, so it searches every sheet whose fileNo is above 0, whatever method was
    // passed.
    if (isShow)
        method = UpdateMethod::TFTF;
    if (method == UpdateMethod::None)
        return result;

    // Searched when no entry has the active slot; with no columns RP_FNC2 gives -1, so the miss is
    // recorded at closeness 0.
    static const SheetTexts empty;
    ReadBackMatch match;
    Miss miss;
    if (method == UpdateMethod::FAFA) {
        const ReadBackSheet *active = nullptr;
        for (const ReadBackSheet &e : entries) {
            if (e.gridSlot == activeGrid) {
                active = &e;
                break;
            }
        }
        if (FindTagInGrid(active ? *active->texts : empty, activeGrid, result.parts, match, miss)) {
            match.fileName = active ? active->fileName : QString();
            match.sheetName = active ? active->sheetName : QString();
            result.found = true;
            result.matches.append(match);
        }
    } else {
        for (const ReadBackSheet &e : entries) {
            // TFFA keeps only the active file's sheets; every other method reaching here keeps
            // sheets whose fileNo is above 0.
            const bool selected = method == UpdateMethod::TFFA ? e.fileNo == activeFileNo
                                                               : e.fileNo > 0;
            if (!selected || !FindTagInGrid(*e.texts, e.gridSlot, result.parts, match, miss))
                continue;
            match.fileName = e.fileName;
            match.sheetName = e.sheetName;
            result.found = true;
            result.matches.append(match);
            // Outside a show the first sheet with a match ends the search; a show goes on to later
            // sheets as well.
            if (!isShow)
                break;
            // The show lists every row of the sheet that the tag names.
            const SheetTexts &grid = *e.texts;
            const int x = RP_FNC2(result.parts.p2, grid);
            // FindTagInGrid stopped at the first matching row, so the scan resumes one row below
            // it. Each extra match keeps the file, sheet and column and changes only the row and
            // value.
            for (int r = match.row + 1; r < grid.rowCount(); ++r) {
                if (ValidChars(grid.text(r, x)) == ValidChars(result.parts.p3)) {
                    ReadBackMatch more = match;
                    more.row = r;
                    more.value = grid.textString(r, match.col);
                    result.matches.append(more);
                }
            }
        }
    }
    // The closest miss is copied even when a match was found, so message can be non-empty while
    // found is true.
    result.message = miss.message;
    result.reportNotFound = !result.found;
    return result;
}
