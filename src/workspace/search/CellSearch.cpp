#include "CellSearch.h"

#include "SheetTexts.h"

#include <algorithm>
#include <memory>

namespace {

// Simple Unicode case folding of every UTF-16 code unit outside ASCII, built once.
// Surrogates map to themselves: letters outside the Basic Multilingual Plane are
// folded as whole code points by FoldAt.
const char16_t *FoldTable()
{
    static const std::unique_ptr<char16_t[]> table = [] {
        auto t = std::make_unique<char16_t[]>(0x10000);
        for (char32_t c = 0; c < 0x10000; ++c) {
            const char32_t f = QChar::isSurrogate(c) ? c : QChar::toCaseFolded(c);
            t[c] = f < 0x10000 ? char16_t(f) : char16_t(c);
        }
        return t;
    }();
    return table.get();
}

// The folded code unit at s[i] of a text of n units. ASCII takes the short road;
// a surrogate is folded with its partner as one code point (simple folding keeps
// a supplementary letter supplementary, so the unit count never changes).
inline char16_t FoldAt(const char16_t *s, qsizetype i, qsizetype n, const char16_t *table)
{
    const char16_t c = s[i];
    if (c < 0x80)
        return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c;
    if (!QChar::isSurrogate(c))
        return table[c];
    char32_t code = 0;
    if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(s[i + 1]))
        code = QChar::surrogateToUcs4(c, s[i + 1]);
    else if (QChar::isLowSurrogate(c) && i > 0 && QChar::isHighSurrogate(s[i - 1]))
        code = QChar::surrogateToUcs4(s[i - 1], c);
    else
        return c;
    const char32_t folded = QChar::toCaseFolded(code);
    if (!QChar::requiresSurrogates(folded))
        return c;
    return QChar::isHighSurrogate(c) ? QChar::highSurrogate(folded) : QChar::lowSurrogate(folded);
}

} // namespace

CellMatcher::CellMatcher(const QString &text, SearchOptions options)
    : m_text(text)
    , m_options(options)
    , m_fold(options.caseSensitive ? nullptr : FoldTable())
{
    if (m_fold) {
        const char16_t *s = QStringView(text).utf16();
        for (qsizetype i = 0; i < text.size(); ++i)
            m_text[i] = QChar(FoldAt(s, i, text.size(), m_fold));
    }
}

namespace {

// Whether t (already folded when Fold) occurs in s, comparing s's characters
// folded when Fold.
template <bool Fold> bool Contains(QStringView cell, QStringView text, const char16_t *table)
{
    const qsizetype n = cell.size();
    const qsizetype m = text.size();
    if (m > n)
        return false;
    const char16_t *s = cell.utf16();
    const char16_t *t = text.utf16();
    const char16_t first = t[0];
    // A cell character can only start a hit when it folds to the text's first one:
    // ASCII letters are checked in both cases at once, other characters are folded.
    const char16_t firstOther = Fold && first >= u'a' && first <= u'z' ? char16_t(first - 32) : first;
    for (qsizetype i = 0; i + m <= n; ++i) {
        const char16_t c = s[i];
        if (c != first && c != firstOther && (!Fold || c < 0x80 || FoldAt(s, i, n, table) != first))
            continue;
        qsizetype k = 1;
        while (k < m && (Fold ? FoldAt(s, i + k, n, table) : s[i + k]) == t[k])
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
            if (FoldAt(a, i, cell.size(), m_fold) != b[i])
                return false;
        }
        return true;
    }
    return m_options.caseSensitive ? Contains<false>(cell, m_text, nullptr)
                                   : Contains<true>(cell, m_text, m_fold);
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
