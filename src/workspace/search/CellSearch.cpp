#include "CellSearch.h"

#include "SheetTexts.h"

#include <algorithm>

namespace {

inline char16_t FoldAscii(char16_t c)
{
    return c >= u'a' && c <= u'z' ? char16_t(c - 32) : c;
}

} // namespace

CellMatcher::CellMatcher(const QString &text, SearchOptions options)
    : m_text(text)
    , m_options(options)
{
    if (!m_options.caseSensitive) {
        for (QChar &c : m_text)
            c = QChar(FoldAscii(c.unicode()));
    }
}

namespace {

// Whether t (already folded when Fold) occurs in s, comparing s's characters
// through FoldAscii when Fold.
template<bool Fold>
bool Contains(QStringView cell, QStringView text)
{
    const qsizetype n = cell.size();
    const qsizetype m = text.size();
    if (m > n)
        return false;
    const char16_t *s = cell.utf16();
    const char16_t *t = text.utf16();
    const char16_t first = t[0];
    // The first character of the text, in either case when it is a letter.
    const char16_t firstOther = Fold && first >= u'A' && first <= u'Z' ? char16_t(first + 32) : first;
    for (qsizetype i = 0; i + m <= n; ++i) {
        const char16_t c = s[i];
        if (c != first && c != firstOther)
            continue;
        qsizetype k = 1;
        while (k < m && (Fold ? FoldAscii(s[i + k]) : s[i + k]) == t[k])
            ++k;
        if (k == m)
            return true;
    }
    return false;
}

} // namespace

bool CellMatcher::matches(QStringView cell) const
{
    if (m_text.isEmpty())
        return false;
    if (m_options.exact) {
        if (cell.size() != m_text.size())
            return false;
        if (m_options.caseSensitive)
            return cell == m_text;
        const char16_t *a = cell.utf16();
        const char16_t *b = QStringView(m_text).utf16();
        for (qsizetype i = 0; i < cell.size(); ++i) {
            if (FoldAscii(a[i]) != b[i])
                return false;
        }
        return true;
    }
    return m_options.caseSensitive ? Contains<false>(cell, m_text) : Contains<true>(cell, m_text);
}

qint64 ScanSheet(const SheetTexts &texts, const CellMatcher &matcher, int fromRow, int toRow,
                 std::vector<SearchHit> &hits)
{
    fromRow = std::max(fromRow, 0);
    toRow = std::min(toRow, texts.rowCount());
    const int columns = texts.columnCount();
    if (matcher.isEmpty() || fromRow >= toRow || columns == 0)
        return 0;
    for (int r = fromRow; r < toRow; ++r) {
        for (int c = 0; c < columns; ++c) {
            if (matcher.matches(texts.text(r, c)))
                hits.push_back({c, r});
        }
    }
    return qint64(toRow - fromRow) * columns;
}

std::vector<int> ScopeGrids(SearchScope scope, const std::vector<SearchSlot> &table, int activeGrid,
                            int activeFileNo)
{
    std::vector<int> grids;
    switch (scope) {
    case SearchScope::ActiveSheet:
        grids.push_back(activeGrid);
        break;
    case SearchScope::ActiveWorkbook:
        for (const SearchSlot &e : table) {
            if (e.fileNo != 0 && e.fileNo == activeFileNo && e.gridSlot > 0)
                grids.push_back(e.gridSlot);
        }
        break;
    case SearchScope::AllWorkbooks: {
        grids.push_back(1);
        const auto own = std::find_if(table.begin(), table.end(), [](const SearchSlot &e) { return e.gridSlot == 1; });
        if (own == table.end())
            break;
        for (auto it = own + 1; it != table.end() && it->gridSlot > 0; ++it) {
            if (std::find(grids.begin(), grids.end(), it->gridSlot) != grids.end())
                break;
            grids.push_back(it->gridSlot);
        }
        break;
    }
    }
    return grids;
}
