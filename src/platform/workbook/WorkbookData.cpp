#include "WorkbookData.h"

#include "CellReference.h"
#include "NumberFormat.h"

#include <algorithm>
#include <numeric>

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
    forEachCell([&](const Cell &c) {
        if (c.kind == CellKind::Blank)
            return;
        lastRow = int(c.row); // cells come by row
        lastCol = std::max(lastCol, int(c.col));
    });
    m_lastRow = lastRow;
    m_lastColumn = lastCol;
    m_columnValues.clear();
}

void SheetData::measureLastRow() const
{
    // The last value lies after every blank cell that follows it: only those are
    // looked at, on both sides of the store.
    int row = 0;
    for (auto it = cells.rbegin(); it != cells.rend(); ++it) {
        if (it->kind != CellKind::Blank) {
            row = int(it->row);
            break;
        }
    }
    for (auto it = m_added.rbegin(); it != m_added.rend() && int(it->second.row) > row; ++it) {
        if (it->second.kind != CellKind::Blank) {
            row = int(it->second.row);
            break;
        }
    }
    m_lastRow = row;
}

void SheetData::measureLastColumn() const
{
    if (m_columnValues.empty()) {
        // Counted once; every later change keeps the counts.
        m_columnValues.assign(size_t(kMaxColumns) + 1, 0);
        forEachCell([&](const Cell &c) {
            if (c.kind != CellKind::Blank)
                ++m_columnValues[size_t(c.col)];
        });
    }
    int col = std::min(m_lastColumn < 0 ? kMaxColumns : m_lastColumn, kMaxColumns);
    while (col > 0 && m_columnValues[size_t(col)] == 0)
        --col;
    m_lastColumn = col;
}

int SheetData::lastRow() const
{
    if (m_lastRow < 0 && m_lastColumn < 0)
        measure();
    else if (m_lastRow < 0)
        measureLastRow();
    return m_lastRow;
}

int SheetData::lastColumn() const
{
    if (m_lastColumn < 0)
        measure();
    return m_lastColumn;
}

void SheetData::valueChanged(int row, int col, bool had, bool has)
{
    if (had == has)
        return;
    if (!m_columnValues.empty() && col >= 0 && col <= kMaxColumns) {
        quint32 &n = m_columnValues[size_t(col)];
        n = has ? n + 1 : (n > 0 ? n - 1 : 0);
    }
    if (m_lastColumn < 0)
        return; // measured whole when next asked
    if (has) {
        if (m_lastRow >= 0)
            m_lastRow = std::max(m_lastRow, row);
        m_lastColumn = std::max(m_lastColumn, col);
        return;
    }
    // A value cleared on the edge of the used range: the edge is found again.
    if (row >= m_lastRow)
        m_lastRow = -1;
    if (col >= m_lastColumn)
        measureLastColumn();
}

const Cell *SheetData::find(int row, int col) const
{
    if (row <= 0 || col <= 0)
        return nullptr;
    Cell probe;
    probe.row = quint32(row);
    probe.col = quint16(col);
    auto it = std::lower_bound(cells.begin(), cells.end(), probe, lessPos);
    if (it != cells.end() && it->row == probe.row && it->col == probe.col)
        return it->flags & CellRemoved ? nullptr : &*it;
    if (m_added.empty())
        return nullptr;
    const auto added = m_added.find(key(quint32(row), quint32(col)));
    return added == m_added.end() ? nullptr : &added->second;
}

quint32 SheetData::newCellStyle(int row, int col) const
{
    if (const auto it = rowStyles.find(row); it != rowStyles.end())
        return it->second;
    if (columnStyles.empty())
        return 0;
    if (m_columnRunsFor != columnStyles.size()) {
        // Where ranges overlap, the last listed wins, as it does when the file is
        // read: the ranges are laid from the last one back, each on the columns
        // no later one took, every column taken once.
        std::vector<quint32> styleOf(size_t(kMaxColumns) + 2, 0);
        std::vector<int> nextFree(size_t(kMaxColumns) + 2);
        std::iota(nextFree.begin(), nextFree.end(), 0);
        auto freeFrom = [&](int c) {
            int root = c;
            while (nextFree[size_t(root)] != root)
                root = nextFree[size_t(root)];
            while (nextFree[size_t(c)] != root) {
                const int next = nextFree[size_t(c)];
                nextFree[size_t(c)] = root;
                c = next;
            }
            return root;
        };
        std::vector<bool> taken(size_t(kMaxColumns) + 2, false);
        for (auto it = columnStyles.rbegin(); it != columnStyles.rend(); ++it) {
            const int first = std::max(it->first, 1);
            const int last = std::min(it->last, kMaxColumns);
            if (first > last)
                continue;
            for (int c = freeFrom(first); c <= last; c = freeFrom(c)) {
                styleOf[size_t(c)] = it->style;
                taken[size_t(c)] = true;
                nextFree[size_t(c)] = c + 1;
            }
        }
        m_columnRuns.clear();
        for (int c = 1; c <= kMaxColumns; ++c) {
            if (!taken[size_t(c)] || styleOf[size_t(c)] == 0)
                continue;
            if (!m_columnRuns.empty() && m_columnRuns.back().last + 1 == c
                && m_columnRuns.back().style == styleOf[size_t(c)])
                m_columnRuns.back().last = c;
            else
                m_columnRuns.push_back({c, c, styleOf[size_t(c)]});
        }
        m_columnRuns.shrink_to_fit();
        m_columnRunsFor = columnStyles.size();
    }
    const auto after = std::upper_bound(m_columnRuns.begin(), m_columnRuns.end(), col,
                                        [](int c, const ColumnStyle &run) { return c < run.first; });
    return after != m_columnRuns.begin() && after[-1].last >= col ? after[-1].style : 0;
}

Cell &SheetData::insert(int row, int col)
{
    // The caller changes the cell: measure again when next asked.
    m_lastRow = m_lastColumn = -1;
    return place(row, col);
}

Cell &SheetData::place(int row, int col)
{
    Cell probe;
    probe.row = quint32(row);
    probe.col = quint16(col);
    auto it = std::lower_bound(cells.begin(), cells.end(), probe, lessPos);
    if (it != cells.end() && it->row == probe.row && it->col == probe.col) {
        if (it->flags & CellRemoved) {
            *it = probe; // made again where one was removed
            --m_removed;
        }
        return *it;
    }
    const quint64 k = key(quint32(row), quint32(col));
    if (const auto added = m_added.find(k); added != m_added.end())
        return added->second;
    // The cells made apart are joined to the sorted ones once they are a good part
    // of them: each join moves the sheet's cells once for as many new cells as a
    // share of them, so that a cell made costs the same, whatever the sheet's size.
    if (m_added.size() >= 4096 && m_added.size() >= cells.size() / 4)
        settle();
    return m_added.emplace(k, probe).first->second;
}

void SheetData::remove(int row, int col)
{
    Cell probe;
    probe.row = quint32(row);
    probe.col = quint16(col);
    auto it = std::lower_bound(cells.begin(), cells.end(), probe, lessPos);
    if (it != cells.end() && it->row == probe.row && it->col == probe.col) {
        if (it->flags & CellRemoved)
            return;
        // Marked, not erased: erasing would move every cell after it.
        const bool had = it->kind != CellKind::Blank;
        *it = probe;
        it->flags = CellRemoved;
        ++m_removed;
        valueChanged(row, col, had, false);
        return;
    }
    const auto added = m_added.find(key(quint32(row), quint32(col)));
    if (added != m_added.end()) {
        const bool had = added->second.kind != CellKind::Blank;
        m_added.erase(added);
        valueChanged(row, col, had, false);
    }
}

void SheetData::settle()
{
    if (m_removed > 0) {
        cells.erase(std::remove_if(cells.begin(), cells.end(), [](const Cell &c) { return c.flags & CellRemoved; }),
                    cells.end());
        m_removed = 0;
    }
    if (m_added.empty())
        return;
    const size_t old = cells.size();
    cells.resize(old + m_added.size());
    // Merged from the back, in place: each cell moves once.
    auto out = cells.end();
    auto in = cells.begin() + qsizetype(old);
    auto added = m_added.rbegin();
    while (added != m_added.rend()) {
        if (in != cells.begin() && lessPos(added->second, in[-1]))
            *--out = *--in;
        else
            *--out = (added++)->second;
    }
    m_added.clear();
}

void SheetData::normalize()
{
    settle();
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
    if (quint64(style) >= quint64(fileStyleCount) + addedStyles.size()
        || (style < stylesCellsMayNotUse.size() && stylesCellsMayNotUse[style]))
        return defaultStyle;
    return std::min(style, kMaxStyle);
}

void WorkbookData::clear()
{
    *this = WorkbookData();
}

} // namespace wb
