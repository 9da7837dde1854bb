#include "WorkbookData.h"

#include "CellReference.h"
#include "NumberFormat.h"

#include <algorithm>

namespace wb {

namespace {
bool lessPos(const Cell &a, const Cell &b)
{
    return a.row != b.row ? a.row < b.row : a.col < b.col;
}
} // namespace

CellRun CellRun::of(const Cell *begin, const Cell *end)
{
    CellRun run;
    run.count = end - begin;
    if (begin == end)
        return run;
    run.firstKey = SheetData::key(quint32(begin->row), quint32(begin->col));
    quint64 previous = 0;
    bool ordered = true;
    quint32 lastRow = 0;
    quint32 lastCol = 0;
    for (const Cell *c = begin; c != end; ++c) {
        const quint64 k = SheetData::key(quint32(c->row), quint32(c->col));
        ordered = ordered && (c == begin || k > previous);
        previous = k;
        if (c->kind != CellKind::Blank) {
            lastRow = std::max(lastRow, quint32(c->row));
            lastCol = std::max(lastCol, quint32(c->col));
        }
    }
    run.ordered = ordered;
    run.lastKey = previous;
    run.lastRow = int(lastRow);
    run.lastColumn = int(lastCol);
    return run;
}

void CellRun::append(const CellRun &next)
{
    if (next.count == 0)
        return;
    if (count == 0) {
        *this = next;
        return;
    }
    ordered = ordered && next.ordered && next.firstKey > lastKey;
    count += next.count;
    lastKey = next.lastKey;
    lastRow = std::max(lastRow, next.lastRow);
    lastColumn = std::max(lastColumn, next.lastColumn);
}

QString CellArea::text() const
{
    const QString first = QString::fromStdString(CellReference::toString(firstRow, firstColumn));
    if (single())
        return first;
    return first + u':' + QString::fromStdString(CellReference::toString(lastRow, lastColumn));
}

bool CellArea::parse(std::string_view ref, CellArea *area)
{
    // Absolute markers ("$B$1") say nothing about where the cells are.
    std::string plain;
    plain.reserve(ref.size());
    for (const char c : ref) {
        if (c != '$' && c != ' ')
            plain.push_back(c);
    }
    const size_t colon = plain.find(':');
    int r1 = 0, c1 = 0, r2 = 0, c2 = 0;
    const std::string_view view(plain);
    if (CellReference::parse(view.substr(0, colon), &r1, &c1) != CellReference::Ok)
        return false;
    if (colon == std::string::npos) {
        r2 = r1;
        c2 = c1;
    } else if (CellReference::parse(view.substr(colon + 1), &r2, &c2) != CellReference::Ok) {
        return false;
    }
    *area = {std::min(r1, r2), std::min(c1, c2), std::max(r1, r2), std::max(c1, c2)};
    return true;
}

void addPivotFilterLocks(
    std::vector<CellLock> &locks, const CellArea &body, int fields, int rows, int columns, bool overThenDown)
{
    if (fields <= 0)
        return;
    if (rows <= 0 || columns <= 0 || qint64(rows) * columns < fields) {
        rows = fields;
        columns = 1;
    }
    auto add = [&](qint64 row, qint64 group) {
        const qint64 col = body.firstColumn + 3 * group;
        if (row < 1 || col + 1 > kMaxColumns)
            return;
        const CellArea area{int(row), int(col), int(row), int(col + 1)};
        locks.push_back(CellLock{CellLockKind::PivotFilter, area, {}});
    };
    // The first column of the file's layout holds its rows from top down: the
    // filters one below the other that fall on them are there already.
    const qint64 top = qint64(body.firstRow) - 1 - rows;
    const qint64 firstColumnRows
        = overThenDown ? (qint64(fields) + columns - 1) / columns : std::min(rows, fields);
    for (int i = 0; i < fields; ++i) {
        add(top + (overThenDown ? i / columns : i % rows), overThenDown ? i % columns : i / rows);
        const qint64 alone = qint64(body.firstRow) - 1 - fields + i;
        if (alone < top || alone >= top + firstColumnRows)
            add(alone, 0);
    }
    // The blank row between the filters and the body belongs to the report as
    // well: LibreOffice clears it when it lays the report out again, so a value
    // typed there would show in some programs and not in others.
    const qint64 gap = qint64(body.firstRow) - 1;
    const qint64 lastColumn = std::min<qint64>(
        kMaxColumns, std::max<qint64>(body.lastColumn, body.firstColumn + 3 * qint64(columns - 1) + 1));
    if (gap >= 1)
        locks.push_back(
            CellLock{CellLockKind::PivotTable, CellArea{int(gap), body.firstColumn, int(gap), int(lastColumn)}, {}});
}

const CellLock *SheetData::lockAt(int row, int col) const
{
    if (locks.empty())
        return nullptr;
    if (m_lockIndex.lockCount() != locks.size())
        m_lockIndex.build(locks);
    const qint64 found = m_lockIndex.find(row, col);
    return found < 0 ? nullptr : &locks[size_t(found)];
}

void SheetData::measure() const
{
    int lastRow = 0;
    int lastCol = 0;
    for (const Cell &c : cells) {
        if (c.kind == CellKind::Blank)
            continue;
        lastRow = int(c.row); // cells are sorted by row
        lastCol = std::max(lastCol, int(c.col));
    }
    m_lastRow = lastRow;
    m_lastColumn = lastCol;
}

int SheetData::lastRow() const
{
    if (m_lastRow < 0)
        measure();
    return m_lastRow;
}

int SheetData::lastColumn() const
{
    if (m_lastColumn < 0)
        measure();
    return m_lastColumn;
}

const Cell *SheetData::find(int row, int col) const
{
    if (row <= 0 || col <= 0)
        return nullptr;
    Cell probe;
    probe.row = quint32(row);
    probe.col = quint16(col);
    auto it = std::lower_bound(cells.begin(), cells.end(), probe, lessPos);
    if (it == cells.end() || it->row != probe.row || it->col != probe.col)
        return nullptr;
    return &*it;
}

quint32 SheetData::newCellStyle(int row, int col) const
{
    if (const auto it = rowStyles.find(row); it != rowStyles.end())
        return it->second;
    // Few ranges (one per formatted column at most); where they overlap, the last
    // listed wins, as it does when the file is read.
    for (auto it = columnStyles.rbegin(); it != columnStyles.rend(); ++it) {
        if (it->first <= col && col <= it->last)
            return it->style;
    }
    return 0;
}

Cell &SheetData::insert(int row, int col)
{
    Cell probe;
    probe.row = quint32(row);
    probe.col = quint16(col);
    auto it = std::lower_bound(cells.begin(), cells.end(), probe, lessPos);
    // The caller changes the cell: measure again when next asked.
    m_lastRow = m_lastColumn = -1;
    if (it != cells.end() && it->row == probe.row && it->col == probe.col)
        return *it;
    return *cells.insert(it, probe);
}

void SheetData::remove(int row, int col)
{
    Cell probe;
    probe.row = quint32(row);
    probe.col = quint16(col);
    auto it = std::lower_bound(cells.begin(), cells.end(), probe, lessPos);
    if (it != cells.end() && it->row == probe.row && it->col == probe.col) {
        cells.erase(it);
        m_lastRow = m_lastColumn = -1;
    }
}

void SheetData::normalize()
{
    m_lastRow = m_lastColumn = -1;
    if (!std::is_sorted(cells.begin(), cells.end(), lessPos)) {
        std::stable_sort(cells.begin(), cells.end(), lessPos);
        inFileOrder = false;
    }
    // Keep the last cell of each position; files seldom repeat one, so nothing is
    // moved before the first repetition.
    auto samePos = [](const Cell &a, const Cell &b) { return a.row == b.row && a.col == b.col; };
    auto first = std::adjacent_find(cells.begin(), cells.end(), samePos);
    if (first != cells.end()) {
        inFileOrder = false;
        auto out = first;
        for (auto it = first; it != cells.end(); ++it) {
            auto next = it + 1;
            if (next != cells.end() && samePos(*next, *it))
                continue;
            *out++ = *it;
        }
        cells.erase(out, cells.end());
    }
    trim();
    measure();
}

void SheetData::normalize(const CellRun &run)
{
    if (!run.ordered || run.count != qsizetype(cells.size())) {
        normalize();
        return;
    }
    trim();
    // In order, the last row holding a value is the largest one.
    m_lastRow = run.lastRow;
    m_lastColumn = run.lastColumn;
}

void SheetData::trim()
{
    // A large block's unused tail was never touched and holds no memory: copying the
    // cells into a tight block would only cost time. Small blocks are trimmed.
    const size_t bytes = cells.capacity() * sizeof(Cell);
    if (bytes < LargePageAllocator<Cell>::kLarge && cells.capacity() > cells.size() + cells.size() / 4)
        cells.shrink_to_fit();
}

quint32 WorkbookData::addString(const QString &text)
{
    strings.push_back(text);
    return quint32(strings.size() - 1);
}

bool WorkbookData::clipText(QString &text)
{
    if (text.size() <= kMaxCellText)
        return false;
    qsizetype keep = kMaxCellText;
    if (text.at(keep - 1).isHighSurrogate())
        --keep;
    text.truncate(keep);
    text.squeeze();
    return true;
}

void WorkbookData::clipTexts()
{
    for (QString &s : strings) {
        if (clipText(s))
            ++cutTexts;
    }
}

quint32 WorkbookData::addFormatCode(const QString &code)
{
    for (size_t i = 0; i < formatCodes.size(); ++i) {
        if (formatCodes[i] == code && (i >= formatSystemIds.size() || formatSystemIds[i] == 0))
            return quint32(i);
    }
    formatCodes.push_back(code);
    return quint32(formatCodes.size() - 1);
}

quint32 WorkbookData::addBuiltinFormat(int id)
{
    const int system = NumberFormat::systemBuiltin(id);
    if (system == 0) {
        const QString code = NumberFormat::builtinCode(id);
        return addFormatCode(code.isEmpty() ? QStringLiteral("General") : code);
    }
    for (size_t i = 0; i < formatSystemIds.size() && i < formatCodes.size(); ++i) {
        if (formatSystemIds[i] == system)
            return quint32(i);
    }
    formatSystemIds.resize(formatCodes.size(), 0);
    formatCodes.push_back(NumberFormat::builtinCode(system));
    formatSystemIds.push_back(quint8(system));
    return quint32(formatCodes.size() - 1);
}

int WorkbookData::systemFormatOfStyle(quint32 style) const
{
    if (style >= fileStyleCount && style - fileStyleCount < addedStyles.size())
        return NumberFormat::systemBuiltin(addedStyles[style - fileStyleCount].numFmtId);
    if (style < styleFormat.size() && styleFormat[style] < formatSystemIds.size())
        return formatSystemIds[styleFormat[style]];
    return 0;
}

const QString &WorkbookData::formatCodeOfStyle(quint32 style) const
{
    if (style < styleFormat.size() && styleFormat[style] < formatCodes.size())
        return formatCodes[styleFormat[style]];
    return formatCodes.front();
}

quint32 WorkbookData::knownStyle(quint32 style) const
{
    return quint64(style) < quint64(fileStyleCount) + addedStyles.size() ? std::min(style, kMaxStyle) : 0;
}

void WorkbookData::clear()
{
    *this = WorkbookData();
}

} // namespace wb
