/*
 * Groups the rows of a code column by their code after ValidChars, in one pass. A hash table maps
 * each hash to a head group, groups with equal hashes but different codes are chained through
 * nextSameHash, and each group's rows are linked in row order through m_next. classify, otherRow
 * and rowsLike read only these arrays, while sharedGroups also reads the sheet through the kept
 * pointer, so texts must still be alive then.
 */
#include "CodeTagIndex.h"

#include "LinkTag.h"
#include "SheetTexts.h"

#include <algorithm>

CodeTagIndex::CodeTagIndex(const SheetTexts &texts, int codeColumn, int firstRow)
    : m_texts(&texts)
    , m_column(codeColumn)
    , m_firstRow(std::max(0, firstRow))
{
    // Indexed row r sits at position r - m_firstRow in the per-row arrays; a firstRow past the
    // last row leaves them empty.
    const int count = std::max(0, texts.rowCount() - m_firstRow);
    m_groupOf.assign(size_t(count), -1);
    m_next.assign(size_t(count), -1);
    // The arrays are sized before this check, so rowCount and the per-row look-ups stay valid for
    // a column outside the sheet.
    if (codeColumn < 0 || codeColumn >= texts.columnCount())
        return;
    // The head group of each hash; groups of equal hashes but different codes
    // are chained behind it.
    QHash<quint64, int> byHash;
    byHash.reserve(count);
    const quint64 emptyHash = ValidCharsHashOfNormalised(QStringView());
    QString normalised;
    for (int i = 0; i < count; ++i) {
        const QStringView code = texts.text(m_firstRow + i, codeColumn);
        const quint64 hash = ValidCharsHash(code);
        // The hash comparison is a quick filter; ValidCharsEquals decides whether the code really
        // normalises to nothing.
        if (hash == emptyHash && ValidCharsEquals(code, QStringView()))
            continue;
        ++m_withCode;
        auto head = byHash.find(hash);
        int group = -1;
        if (head != byHash.end()) {
            // Groups store rows, not codes, so each group of this hash is compared by normalising
            // its first row's code into the reused buffer.
            for (int g = *head; g >= 0; g = m_groups[size_t(g)].nextSameHash) {
                normalised.resize(0);
                AppendValidChars(normalised, texts.text(m_groups[size_t(g)].first, codeColumn));
                if (ValidCharsEquals(code, normalised)) {
                    group = g;
                    break;
                }
            }
        }
        if (group < 0) {
            group = int(m_groups.size());
            Group fresh;
            fresh.first = fresh.last = m_firstRow + i;
            // A new group with a known hash is linked second in the chain, right behind the head,
            // so the table entry never changes.
            if (head != byHash.end()) {
                fresh.nextSameHash = m_groups[size_t(*head)].nextSameHash;
                m_groups[size_t(*head)].nextSameHash = group;
            } else {
                byHash.insert(hash, group);
            }
            m_groups.push_back(fresh);
        } else {
            Group &g = m_groups[size_t(group)];
            // Adding to a group links its old last row to this one; rows are visited upward, so
            // m_next stays in row order.
            m_next[size_t(g.last - m_firstRow)] = m_firstRow + i;
            g.last = m_firstRow + i;
        }
        ++m_groups[size_t(group)].count;
        m_groupOf[size_t(i)] = group;
    }
}

CodeTagIndex::RowTag CodeTagIndex::classify(int row) const
{
    const int i = row - m_firstRow;
    if (i < 0 || i >= rowCount())
        return RowTag::Unique;
    const int group = m_groupOf[size_t(i)];
    if (group < 0)
        return RowTag::NoCode;
    return m_groups[size_t(group)].count > 1 ? RowTag::Shared : RowTag::Unique;
}

int CodeTagIndex::otherRow(int row) const
{
    const int i = row - m_firstRow;
    if (i < 0 || i >= rowCount() || m_groupOf[size_t(i)] < 0)
        return -1;
    const Group &g = m_groups[size_t(m_groupOf[size_t(i)])];
    if (g.count < 2)
        return -1;
    // Any row but the first answers with the first row, and the first row answers with its
    // successor: for rows 3, 7, 9, otherRow(7) is 3 and otherRow(3) is 7.
    if (g.first != row)
        return g.first;
    return m_next[size_t(i)];
}

std::vector<int> CodeTagIndex::rowsLike(int row) const
{
    std::vector<int> rows;
    const int i = row - m_firstRow;
    if (i < 0 || i >= rowCount() || m_groupOf[size_t(i)] < 0)
        return rows;
    // The last row of a group has m_next -1, which ends the walk.
    for (int r = m_groups[size_t(m_groupOf[size_t(i)])].first; r >= 0; r = m_next[size_t(r - m_firstRow)])
        rows.push_back(r);
    return rows;
}

std::vector<std::vector<int>> CodeTagIndex::sharedGroups() const
{
    std::vector<std::pair<QString, int>> order; // normalised code, group
    for (size_t g = 0; g < m_groups.size(); ++g) {
        // Each shared group is ordered by the normalised text of its first row, computed here once
        // per group.
        if (m_groups[g].count > 1)
            order.emplace_back(ValidChars(m_texts->text(m_groups[g].first, m_column)), int(g));
    }
    std::sort(order.begin(), order.end(), [](const auto &a, const auto &b) {
        const int c = QStringView(a.first).compare(QStringView(b.first), Qt::CaseSensitive);
        // Ties fall back to the group index, which is the order in which groups were first seen.
        return c != 0 ? c < 0 : a.second < b.second;
    });
    std::vector<std::vector<int>> groups;
    groups.reserve(order.size());
    for (const auto &[code, g] : order) {
        groups.push_back(rowsLike(m_groups[size_t(g)].first));
    }
    return groups;
}

std::vector<int> CodeTagIndex::rowsWithoutCode() const
{
    std::vector<int> rows;
    // Group -1 marks the rows the constructor skipped as empty, or every row when the column was
    // outside the sheet.
    for (size_t i = 0; i < m_groupOf.size(); ++i) {
        if (m_groupOf[i] < 0)
            rows.push_back(m_firstRow + int(i));
    }
    return rows;
}
