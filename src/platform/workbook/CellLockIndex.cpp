#include "CellLockIndex.h"

#include "WorkbookData.h"

#include <algorithm>
#include <bit>
#include <numeric>
#include <queue>

namespace wb {

namespace {

// A rectangle a lock owns: the whole lock, or for a merge one of the two parts
// without its first cell.
struct Piece
{
    int firstRow;
    int lastRow;
    int firstColumn;
    int lastColumn;
    quint32 rank;
};

struct Columns
{
    quint16 first;
    quint16 last;
    quint32 rank;
};

} // namespace

void CellLockIndex::build(const std::vector<CellLock> &locks)
{
    *this = CellLockIndex();
    m_lockCount = locks.size();
    // Rank: by first row, then by place in the list; the higher rank wins. Files
    // list their merges from the top down: then the rank is the place itself, and
    // nothing is sorted or kept for it.
    const auto byFirstRow = [](const CellLock &a, const CellLock &b) { return a.area.firstRow < b.area.firstRow; };
    if (!std::is_sorted(locks.begin(), locks.end(), byFirstRow)) {
        m_lockOfRank.resize(locks.size());
        std::iota(m_lockOfRank.begin(), m_lockOfRank.end(), 0u);
        std::stable_sort(m_lockOfRank.begin(), m_lockOfRank.end(),
            [&](quint32 a, quint32 b) { return locks[a].area.firstRow < locks[b].area.firstRow; });
    }
    std::vector<Piece> pieces;
    pieces.reserve(locks.size() + locks.size() / 8);
    for (quint32 rank = 0; rank < quint32(locks.size()); ++rank) {
        const CellLock &lock = locks[m_lockOfRank.empty() ? rank : m_lockOfRank[rank]];
        CellArea a = lock.area;
        a.firstColumn = std::max(a.firstColumn, 1);
        a.lastColumn = std::min(a.lastColumn, kMaxColumns);
        if (a.firstRow > a.lastRow || a.firstColumn > a.lastColumn)
            continue;
        if (lock.kind != CellLockKind::MergedCells) {
            pieces.push_back({ a.firstRow, a.lastRow, a.firstColumn, a.lastColumn, rank });
            continue;
        }
        if (a.firstColumn < a.lastColumn)
            pieces.push_back({ a.firstRow, a.firstRow, a.firstColumn + 1, a.lastColumn, rank });
        if (a.firstRow < a.lastRow)
            pieces.push_back({ a.firstRow + 1, a.lastRow, a.firstColumn, a.lastColumn, rank });
    }
    if (pieces.empty())
        return;

    for (const Piece &p : pieces) {
        m_bounds.push_back(p.firstRow);
        m_bounds.push_back(p.lastRow + 1);
    }
    std::sort(m_bounds.begin(), m_bounds.end());
    m_bounds.erase(std::unique(m_bounds.begin(), m_bounds.end()), m_bounds.end());
    m_leaves = std::bit_ceil(m_bounds.size() - 1);
    const size_t nodes = 2 * m_leaves;
    // The nodes whose bands together make a piece's bands, at most two a level.
    auto eachNode = [&](const Piece &p, auto visit) {
        const auto band = [&](int row) {
            return size_t(std::lower_bound(m_bounds.begin(), m_bounds.end(), row) - m_bounds.begin());
        };
        size_t low = band(p.firstRow) + m_leaves;
        size_t high = band(p.lastRow + 1) + m_leaves; // one past the last band
        for (; low < high; low >>= 1, high >>= 1) {
            if (low & 1)
                visit(low++);
            if (high & 1)
                visit(--high);
        }
    };
    // The pieces of each node, together, in two passes: counted, then placed.
    std::vector<quint32> start(nodes + 1, 0);
    for (const Piece &p : pieces)
        eachNode(p, [&](size_t node) { ++start[node + 1]; });
    std::partial_sum(start.begin(), start.end(), start.begin());
    std::vector<Columns> placed(start.back());
    {
        std::vector<quint32> next(start.begin(), start.end() - 1);
        for (const Piece &p : pieces)
            eachNode(p, [&](size_t node) {
                placed[next[node]++] = { quint16(p.firstColumn), quint16(p.lastColumn), p.rank };
            });
    }
    pieces = {};

    // Each node's pieces as runs of columns, each with the highest rank that
    // covers it: a sweep over the columns where pieces start and end.
    m_nodeRuns.assign(nodes + 1, 0);
    std::vector<int> cuts;
    using Open = std::pair<quint32, quint16>; // rank, last column
    std::priority_queue<Open> open;
    for (size_t node = 0; node < nodes; ++node) {
        m_nodeRuns[node] = quint32(m_runs.size());
        const auto begin = placed.begin() + start[node];
        const auto end = placed.begin() + start[node + 1];
        if (end - begin == 1) {
            m_runs.push_back({ begin->first, begin->last, begin->rank });
            continue;
        }
        if (begin == end)
            continue;
        std::sort(begin, end, [](const Columns &a, const Columns &b) { return a.first < b.first; });
        cuts.clear();
        for (auto it = begin; it != end; ++it) {
            cuts.push_back(it->first);
            cuts.push_back(it->last + 1);
        }
        std::sort(cuts.begin(), cuts.end());
        cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
        open = {};
        auto entering = begin;
        const size_t nodeStart = m_runs.size();
        for (size_t i = 0; i + 1 < cuts.size(); ++i) {
            const int column = cuts[i];
            for (; entering != end && entering->first <= column; ++entering)
                open.push({ entering->rank, entering->last });
            while (!open.empty() && open.top().second < column)
                open.pop();
            if (open.empty())
                continue;
            const quint32 rank = open.top().first;
            const int last = cuts[i + 1] - 1;
            if (m_runs.size() > nodeStart && m_runs.back().rank == rank && m_runs.back().last + 1 == column)
                m_runs.back().last = quint16(last);
            else
                m_runs.push_back({ quint16(column), quint16(last), rank });
        }
    }
    m_nodeRuns[nodes] = quint32(m_runs.size());
    m_runs.shrink_to_fit();
}

size_t CellLockIndex::memoryBytes() const
{
    return m_bounds.capacity() * sizeof(int) + m_nodeRuns.capacity() * sizeof(quint32)
        + m_runs.capacity() * sizeof(Run) + m_lockOfRank.capacity() * sizeof(quint32);
}

qint64 CellLockIndex::find(int row, int col) const
{
    if (m_bounds.size() < 2 || row < m_bounds.front() || row >= m_bounds.back() || col < 1
        || col > kMaxColumns)
        return -1;
    const size_t band
        = size_t(std::upper_bound(m_bounds.begin(), m_bounds.end(), row) - m_bounds.begin()) - 1;
    qint64 best = -1;
    for (size_t node = band + m_leaves; node >= 1; node >>= 1) {
        const Run *first = m_runs.data() + m_nodeRuns[node];
        const Run *last = m_runs.data() + m_nodeRuns[node + 1];
        if (first == last)
            continue;
        const Run *after
            = std::upper_bound(first, last, col, [](int c, const Run &run) { return c < run.first; });
        if (after != first && after[-1].last >= col)
            best = std::max(best, qint64(after[-1].rank));
    }
    return best < 0 || m_lockOfRank.empty() ? best : qint64(m_lockOfRank[size_t(best)]);
}

} // namespace wb
