#include "RowScanReference.h"

#include "Language.h"
#include "LinkTag.h"
#include "SheetTexts.h"

namespace {

bool FindTagInGrid(const SheetTexts &grid, int slot, const ReadBackTagParts &p, ReadBackMatch &match,
                   QString &message)
{
    const int x = RP_FNC2(p.p2, grid);
    if (x == -1) {
        message = UIText[319] + u" [" + p.p2 + u"] " + UIText[320];
        return false;
    }
    const int c = RP_FNC2(p.p1, grid);
    if (c == -1) {
        message = UIText[319] + u" [" + p.p1 + u"] " + UIText[320];
        return false;
    }
    const QString wanted = ValidChars(p.p3);
    for (int r = slot == 1 ? 1 : 0; r < grid.rowCount(); ++r) {
        if (ValidChars(grid.text(r, x)) == wanted) {
            match.grid = slot;
            match.col = c;
            match.row = r;
            match.value = grid.textString(r, c);
            return true;
        }
    }
    message = u'[' + p.p1 + u"] " + UIText[322] + u" [" + p.p2 + u"] " + UIText[323] + u" ["
              + p.p3 + u"] " + UIText[320];
    return false;
}

} // namespace

ReadBackResult RowScanLookUp(const QList<ReadBackSheet> &entries, int activeGrid,
                             int activeFileNo, QStringView tag, bool isShow, UpdateMethod method)
{
    ReadBackResult result;
    result.parts = ReadBackTagParts::fromTag(tag);
    if (isShow)
        method = UpdateMethod::TFTF;
    if (method == UpdateMethod::None)
        return result;

    static const SheetTexts empty;
    ReadBackMatch match;
    if (method == UpdateMethod::FAFA) {
        const ReadBackSheet *active = nullptr;
        for (const ReadBackSheet &e : entries) {
            if (e.gridSlot == activeGrid) {
                active = &e;
                break;
            }
        }
        if (FindTagInGrid(active ? *active->texts : empty, activeGrid, result.parts, match,
                          result.message)) {
            match.fileName = active ? active->fileName : QString();
            match.sheetName = active ? active->sheetName : QString();
            result.found = true;
            result.matches.append(match);
        }
    } else {
        for (const ReadBackSheet &e : entries) {
            const bool selected = method == UpdateMethod::TFFA ? e.fileNo == activeFileNo
                                                               : e.fileNo > 0;
            if (!selected || !FindTagInGrid(*e.texts, e.gridSlot, result.parts, match, result.message))
                continue;
            match.fileName = e.fileName;
            match.sheetName = e.sheetName;
            result.found = true;
            result.matches.append(match);
            if (!isShow)
                break;
        }
    }
    result.reportNotFound = !result.found;
    return result;
}
