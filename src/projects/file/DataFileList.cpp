#include "DataFileList.h"

#include "ProjectRecord.h"
#include "ProjectRoutines.h"


namespace {

const QString &pathOf(const DataFileRows &rows, int r)
{
    return rows.at(r)[dfcFullPath];
}

// Moves row k by `by` places (negative: up) through exchanges with its neighbour.
void shiftRow(DataFileRows &rows, int k, int by)
{
    const int step = by < 0 ? -1 : 1;
    for (int i = 0; i != by; i += step) {
        rows.swapItemsAt(k, k + step);
        k += step;
    }
}

} // namespace

bool DataFileList::isFull(const DataFileRows &rows)
{
    return rows.size() >= MaxDB;
}

DataFileRow DataFileList::makeRow(const QString &path, const QString &sheet, const QString &mainField,
    const QString &raggField, const QString &imageFields)
{
    DataFileRow row;
    row[dfcFullPath] = path;
    row[dfcFileName] = ProjectRoutines::FileNameOf(path);
    row[dfcSheet] = sheet;
    row[dfcMainField] = mainField;
    row[dfcRaggField] = raggField;
    row[dfcImageFields] = imageFields;
    return row;
}

int DataFileList::insertionIndex(const DataFileRows &rows, const QString &path)
{
    for (int r = int(rows.size()) - 1; r >= 0; --r) {
        if (pathOf(rows, r) == path)
            return r + 1;
    }
    return int(rows.size());
}

DataFileList::Move DataFileList::moveBlockUp(DataFileRows &rows, int r)
{
    Move m;
    m.selection = r;
    if (r <= 0 || r >= rows.size() || pathOf(rows, r).isEmpty()) {
        m.reload = true;
        return m;
    }
    const QString w = pathOf(rows, r);
    int first = -1;
    int last = -1;
    for (int k = 0; k < rows.size(); ++k) {
        if (pathOf(rows, k) == w) {
            if (first < 0)
                first = k;
            last = k;
        }
    }
    if (first == 0)
        return m;
    const QString p = pathOf(rows, first - 1);
    int n = 0;
    for (int k = 0; k < first; ++k)
        n += pathOf(rows, k) == p ? 1 : 0;
    for (int k = first; k <= last; ++k)
        shiftRow(rows, k, -n);
    m.moved = n > 0;
    m.selection = r - n;
    m.reload = true;
    return m;
}

DataFileList::Move DataFileList::moveBlockDown(DataFileRows &rows, int r)
{
    Move m;
    m.selection = r;
    const int count = int(rows.size());
    if (r < 0 || r >= count - 1 || pathOf(rows, r).isEmpty()) {
        m.reload = true;
        return m;
    }
    const QString w = pathOf(rows, r);
    int first = -1;
    int last = -1;
    for (int k = 0; k < count; ++k) {
        if (pathOf(rows, k) == w) {
            if (first < 0)
                first = k;
            last = k;
        }
    }
    if (last == count - 1)
        return m;
    const QString p = pathOf(rows, last + 1);
    int n = 0;
    for (int k = last + 1; k < count; ++k)
        n += pathOf(rows, k) == p ? 1 : 0;
    for (int k = last; k >= first; --k)
        shiftRow(rows, k, n);
    m.moved = n > 0;
    m.selection = r + n;
    m.reload = true;
    return m;
}

DataFileList::Move DataFileList::moveSheetUp(DataFileRows &rows, int r)
{
    Move m;
    m.selection = r;
    m.reload = true;
    if (r > 0 && r < rows.size() && !pathOf(rows, r).isEmpty() && pathOf(rows, r) == pathOf(rows, r - 1)) {
        rows.swapItemsAt(r, r - 1);
        m.moved = true;
        m.selection = r - 1;
    }
    return m;
}

DataFileList::Move DataFileList::moveSheetDown(DataFileRows &rows, int r)
{
    Move m;
    m.selection = r;
    m.reload = true;
    if (r >= 0 && r < rows.size() - 1 && !pathOf(rows, r).isEmpty() && pathOf(rows, r) == pathOf(rows, r + 1)) {
        rows.swapItemsAt(r, r + 1);
        m.moved = true;
        m.selection = r + 1;
    }
    return m;
}

QList<quint32> DataFileList::rowColors(const DataFileRows &rows)
{
    QList<quint32> colors;
    colors.reserve(rows.size());
    for (int r = 0; r < rows.size(); ++r) {
        if (r == 0)
            colors.append(White);
        else if (pathOf(rows, r) == pathOf(rows, r - 1))
            colors.append(colors.last());
        else
            colors.append(colors.last() == White ? LightGreen : White);
    }
    return colors;
}
