#pragma once

#include <QtGlobal>

#include <vector>

namespace wb {

struct CellLock;

// Finds the lock that owns a cell in time that grows with the logarithm of the
// number of locks, however they overlap: a tall lock beside many short ones, or
// locks nested in others, cost the question no more than locks side by side.
//
// The rows where locks start and end cut the sheet into bands; a segment tree
// over the bands keeps, in each node, the locks that cover all of the node's
// bands and not all of its parent's, as runs of columns, each run with the lock
// that wins there. A question looks at the nodes from its band's leaf up to the
// root, one binary search in each.
//
// Where locks overlap, the one that starts on the lowest row wins (the one
// inside the other), and of those starting on the same row the one listed last.
// A merge does not own its first cell.
class CellLockIndex
{
public:
    // Indexes locks (replacing what was indexed before).
    void build(const std::vector<CellLock> &locks);
    // How many locks the index was built for.
    size_t lockCount() const { return m_lockCount; }
    // The index in the built list of the lock that owns the cell at (row, col),
    // or -1 when none does. Columns past the sheet's (kMaxColumns) hold no lock.
    qint64 find(int row, int col) const;
    // Bytes the index holds.
    size_t memoryBytes() const;

private:
    // Eight bytes: a layout of locks nested in many rows and spread over many
    // columns can give each lock a run in every level of the tree.
    struct Run
    {
        quint16 first = 0; // columns
        quint16 last = 0;
        quint32 rank = 0; // of the lock that wins the run: higher wins
    };

    std::vector<int> m_bounds; // rows where a band starts, ascending; the last one ends the last band
    size_t m_leaves = 0; // leaves of the tree, a power of two; node 1 is the root
    std::vector<quint32> m_nodeRuns; // the runs of node i are m_runs[m_nodeRuns[i], m_nodeRuns[i + 1])
    std::vector<Run> m_runs;
    std::vector<quint32> m_lockOfRank; // empty when the rank is the place in the list
    size_t m_lockCount = 0;
};

} // namespace wb
