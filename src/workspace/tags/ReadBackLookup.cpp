#include "ReadBackLookup.h"

#include "Language.h"
#include "LargePageAllocator.h"
#include "LinkTag.h"
#include "PlatformInteger.h"
#include "ProgramText.h"
#include "SheetTexts.h"

#include <QLocale>

#include <algorithm>
#include <climits>
#include <optional>
#include <utility>
#include <vector>

#include <cstdlib>
#include <new>

namespace {

const SheetTexts &EmptySheet()
{
    static const SheetTexts empty;
    return empty;
}

QString FieldNotFound(const QString &part)
{
    return UIText[319] + u" [" + part + u"] " + UIText[320];
}

} // namespace

// Room for the row tables of the indexes. A table is rebuilt after every edit of
// its grid: its room is given back here and taken again, so a rebuild writes over
// memory already touched instead of faulting in fresh pages. A new block of a
// megabyte or more is put in 2 MB pages where the system allows it.
class ReadBackLookup::IndexMemory
{
public:
    struct Block
    {
        quint32 *words = nullptr;
        size_t capacity = 0; // in words
    };

    ~IndexMemory()
    {
        for (const Block &b : m_spare)
            release(b);
    }

    // A block of at least words words, its content unspecified.
    Block take(size_t words)
    {
        auto best = m_spare.end();
        for (auto it = m_spare.begin(); it != m_spare.end(); ++it) {
            if (it->capacity >= words && (best == m_spare.end() || it->capacity < best->capacity))
                best = it;
        }
        if (best != m_spare.end()) {
            const Block b = *best;
            m_spare.erase(best);
            return b;
        }
        return allocate(words);
    }

    // Keeps b for a later take(); the largest few are kept.
    void give(Block b)
    {
        if (!b.words)
            return;
        m_spare.push_back(b);
        if (m_spare.size() > kSpare) {
            auto smallest = std::min_element(m_spare.begin(), m_spare.end(),
                                             [](const Block &x, const Block &y) { return x.capacity < y.capacity; });
            release(*smallest);
            m_spare.erase(smallest);
        }
    }

private:
    static constexpr size_t kSpare = 4;
    static constexpr size_t kLargeFrom = size_t(1) << 20; // bytes

    static Block allocate(size_t words)
    {
        size_t bytes = std::max<size_t>(words, 1) * sizeof(quint32);
        void *p = bytes >= kLargeFrom ? allocateLargePages(&bytes) : std::malloc(bytes);
        if (!p)
            throw std::bad_alloc();
        return {static_cast<quint32 *>(p), bytes / sizeof(quint32)};
    }
    static void release(const Block &b) { std::free(b.words); } // as ColumnRows does

    std::vector<Block> m_spare;
};

// The indexes of one grid: normalised titles to their first column, and per
// column looked up, the rows searched chained by the hash of their normalised
// cell text (row order kept within a chain).
class ReadBackLookup::GridIndex
{
public:
    GridIndex(const SheetTexts &texts, int firstRow, IndexMemory &memory)
        : m_texts(texts), m_firstRow(firstRow), m_memory(memory)
    {
    }
    ~GridIndex()
    {
        for (auto &[x, rows] : m_rows)
            m_memory.give(rows.release());
    }
    GridIndex(const GridIndex &) = delete;
    GridIndex &operator=(const GridIndex &) = delete;

    const SheetTexts &texts() const { return m_texts; }

    int column(const ColumnKey &key)
    {
        if (key.number)
            return *key.number;
        if (key.empty)
            return -1;
        if (!m_titlesBuilt) {
            for (int c = 0; c < m_texts.columnCount(); ++c) {
                const QString title = NormalisedTitle(m_texts.text(0, c));
                if (!m_titles.contains(title))
                    m_titles.insert(title, c);
            }
            m_titlesBuilt = true;
        }
        return m_titles.value(key.title, -1);
    }

    // The first row searched whose cell in column x normalises to value
    // (whose ValidCharsHash is valueHash), or -1.
    int row(int x, QStringView value, quint64 valueHash)
    {
        if (m_firstRow >= m_texts.rowCount())
            return -1;
        if (x < 0 || x >= m_texts.columnCount()) // every cell outside the sheet reads as ""
            return value.isEmpty() ? m_firstRow : -1;
        auto it = m_rows.find(x);
        if (it == m_rows.end())
            it = m_rows.emplace(x, ColumnRows(m_texts, x, m_firstRow, m_memory.take(ColumnRows::words(m_texts, m_firstRow)))).first;
        const ColumnRows &rows = it->second;
        for (int r = rows.first(valueHash); r >= 0; r = rows.next(r)) {
            if (rows.mayMatch(r, valueHash) && ValidCharsEquals(m_texts.text(r, x), value))
                return r;
        }
        return -1;
    }

    // The next row after row searched whose cell in column x normalises to
    // value, or -1; row is one that row() or nextRow() gave.
    int nextRow(int x, int row, QStringView value, quint64 valueHash) const
    {
        if (x < 0 || x >= m_texts.columnCount()) // every cell outside the sheet reads as ""
            return value.isEmpty() && row + 1 < m_texts.rowCount() ? row + 1 : -1;
        const auto it = m_rows.find(x);
        if (it == m_rows.end())
            return -1;
        const ColumnRows &rows = it->second;
        for (int r = rows.next(row); r >= 0; r = rows.next(r)) {
            if (rows.mayMatch(r, valueHash) && ValidCharsEquals(m_texts.text(r, x), value))
                return r;
        }
        return -1;
    }

private:
    // The rows searched of one column, by the hash of their normalised text: a
    // table of chains, each in row order, so the first row that really matches
    // is found first. Each row keeps the low half of its hash next to its link,
    // and the table has about one head per row: the whole index of 100,000 rows
    // is about 1.3 MB in one block, and one probe touches two places.
    class ColumnRows
    {
    public:
        static size_t buckets(int count)
        {
            size_t n = 16;
            while (n < size_t(count))
                n *= 2;
            return n;
        }
        static int rowsOf(const SheetTexts &texts, int firstRow) { return std::max(0, texts.rowCount() - firstRow); }
        static size_t words(const SheetTexts &texts, int firstRow)
        {
            const int count = rowsOf(texts, firstRow);
            return buckets(count) + 2 * size_t(count);
        }

        ColumnRows(const SheetTexts &texts, int x, int firstRow, IndexMemory::Block block)
            : m_firstRow(firstRow)
            , m_block(block)
        {
            const int count = rowsOf(texts, firstRow);
            const size_t n = buckets(count);
            m_mask = n - 1;
            m_heads = reinterpret_cast<qint32 *>(block.words);
            m_rows = reinterpret_cast<Row *>(block.words + n);
            // The texts in sheet order, then the chains linked backwards, each row
            // put at the front of its chain: the chains run forwards.
            for (int i = 0; i < count; ++i)
                m_rows[i].hash = quint32(ValidCharsHash(texts.text(firstRow + i, x)));
            std::fill_n(m_heads, n, -1);
            for (int i = count - 1; i >= 0; --i) {
                Row &row = m_rows[i];
                qint32 &head = m_heads[row.hash & m_mask];
                row.next = head;
                head = i;
            }
        }
        ColumnRows(ColumnRows &&other) noexcept
            : m_firstRow(other.m_firstRow)
            , m_mask(other.m_mask)
            , m_block(std::exchange(other.m_block, {}))
            , m_heads(other.m_heads)
            , m_rows(other.m_rows)
        {
        }
        ~ColumnRows() { std::free(m_block.words); } // a block not handed back
        ColumnRows(const ColumnRows &) = delete;
        ColumnRows &operator=(const ColumnRows &) = delete;
        ColumnRows &operator=(ColumnRows &&) = delete;

        // Hands the block back (the rows can no longer be searched).
        IndexMemory::Block release() { return std::exchange(m_block, {}); }

        int first(quint64 hash) const { return toRow(m_heads[quint32(hash) & m_mask]); }
        int next(int row) const { return toRow(m_rows[row - m_firstRow].next); }
        // Whether row's text may normalise to the text of this hash.
        bool mayMatch(int row, quint64 hash) const { return m_rows[row - m_firstRow].hash == quint32(hash); }

    private:
        struct Row
        {
            quint32 hash; // the low half of the row's ValidCharsHash
            qint32 next;  // the next row of its chain, -1 at the end
        };
        static_assert(sizeof(Row) == 2 * sizeof(quint32));
        int toRow(int i) const { return i < 0 ? -1 : i + m_firstRow; }
        int m_firstRow;
        quint32 m_mask = 0;
        IndexMemory::Block m_block;
        qint32 *m_heads = nullptr;
        Row *m_rows = nullptr;
    };

private:
    const SheetTexts &m_texts;
    const int m_firstRow;
    IndexMemory &m_memory;
    bool m_titlesBuilt = false;
    QHash<QString, int> m_titles;
    std::map<int, ColumnRows> m_rows;
};

// What a tag needs for every grid, worked out once per look-up.
struct ReadBackLookup::PreparedTag
{
    ReadBackTagParts parts;
    ColumnKey uniqueCode; // from p2
    ColumnKey column;     // from p1
    QStringView value;     // ValidChars(p3)
    quint64 valueHash = 0; // ValidCharsHash(p3)
};

UpdateMethod UpdateMethodFromKey(QStringView key)
{
    if (key == u"FAFA")
        return UpdateMethod::FAFA;
    if (key == u"TFFA")
        return UpdateMethod::TFFA;
    if (key == u"TFTF")
        return UpdateMethod::TFTF;
    return UpdateMethod::None;
}

ReadBackLookup::ReadBackLookup()
    : m_memory(std::make_unique<IndexMemory>())
{
}

ReadBackLookup::~ReadBackLookup() = default;

void ReadBackLookup::setSheet(int entry, const ReadBackSheet &sheet)
{
    const auto old = m_entries.find(entry);
    if (old != m_entries.end())
        invalidate(old->second.gridSlot);
    m_entries[entry] = sheet;
    invalidate(sheet.gridSlot);
}

void ReadBackLookup::removeSheet(int entry)
{
    const auto old = m_entries.find(entry);
    if (old == m_entries.end())
        return;
    invalidate(old->second.gridSlot);
    m_entries.erase(old);
}

void ReadBackLookup::clear()
{
    m_entries.clear();
    m_indexes.clear();
}

void ReadBackLookup::invalidate(int gridSlot)
{
    m_indexes.erase(gridSlot);
}

void ReadBackLookup::invalidateAll()
{
    m_indexes.clear();
}

const SheetTexts *ReadBackLookup::textsFor(int gridSlot) const
{
    for (const auto &[entry, sheet] : m_entries) {
        if (sheet.gridSlot == gridSlot && sheet.texts)
            return sheet.texts;
    }
    return nullptr;
}

ReadBackLookup::ColumnKey ReadBackLookup::columnKey(QStringView part)
{
    for (const RecentKey &recent : m_recentKeys) {
        if (recent.part.size() == part.size() && !recent.part.isNull() && recent.part == part)
            return recent.key;
    }
    // The column parts of a document's tags repeat (a few titles), so their
    // keys are kept; the cache is emptied now and then against odd input.
    const QString text = part.toString();
    auto it = m_columnKeys.constFind(text);
    if (it == m_columnKeys.constEnd()) {
        if (m_columnKeys.size() >= 4096)
            m_columnKeys.clear();
        ColumnKey key;
        const QString trimmed = TrimControls(part);
        key.number = ParsePlatformInteger(trimmed);
        if (!key.number) {
            key.empty = trimmed.isEmpty();
            if (!key.empty)
                key.title = NormalisedTitle(text);
        }
        it = m_columnKeys.insert(text, key);
    }
    RecentKey &recent = m_recentKeys[m_nextRecent];
    m_nextRecent = (m_nextRecent + 1) % m_recentKeys.size();
    recent.part = text.isNull() ? QStringLiteral("") : text;
    recent.key = *it;
    return *it;
}

ReadBackLookup::GridIndex &ReadBackLookup::indexFor(int gridSlot)
{
    auto it = m_indexes.find(gridSlot);
    if (it == m_indexes.end()) {
        const SheetTexts *texts = textsFor(gridSlot);
        auto index = std::make_unique<GridIndex>(texts ? *texts : EmptySheet(),
                                                 gridSlot == 1 ? 1 : 0, *m_memory);
        it = m_indexes.emplace(gridSlot, std::move(index)).first;
    }
    return *it->second;
}

bool ReadBackLookup::FindTagInGrid(int gridSlot, const ReadBackSheet *entry,
                                   const PreparedTag &tag, ReadBackMatch &match, Miss &miss)
{
    // Of the grids searched in vain, the one that came closest tells why: a grid
    // that has both columns but not the code says that the code is missing, which
    // a later sheet without those columns must not turn into a missing field.
    const auto missed = [&miss](Miss::Reason reason, const QString &text) {
        if (reason >= miss.reason) {
            miss.reason = reason;
            miss.message = text;
        }
        return false;
    };
    GridIndex &index = indexFor(gridSlot);
    const int x = index.column(tag.uniqueCode);
    if (x == -1)
        return missed(Miss::NoCodeColumn, FieldNotFound(tag.parts.p2));
    const int c = index.column(tag.column);
    if (c == -1)
        return missed(Miss::NoColumn, FieldNotFound(tag.parts.p1));
    const int r = index.row(x, tag.value, tag.valueHash);
    if (r < 0) {
        return missed(Miss::NoCode, u'[' + tag.parts.p1 + u"] " + UIText[322] + u" [" + tag.parts.p2 + u"] "
                                        + UIText[323] + u" [" + tag.parts.p3 + u"] " + UIText[320]);
    }
    match.grid = gridSlot;
    match.col = c;
    match.row = r;
    match.codeCol = x;
    match.value = index.texts().textString(r, c);
    match.fileName = entry ? entry->fileName : QString();
    match.sheetName = entry ? entry->sheetName : QString();
    return true;
}

ReadBackResult ReadBackLookup::LookUpReadBackTag(int activeGrid, int activeFileNo,
                                                 QStringView tag, bool isShow,
                                                 UpdateMethod method)
{
    ReadBackResult result;
    LookUpReadBackTag(activeGrid, activeFileNo, tag, isShow, method, result);
    return result;
}

QString ReadBackLookup::NotOurTagMessage(QStringView tag)
{
    // The start of the tag, so that the user can find it in the document, in one
    // line whatever the tag holds.
    qsizetype length = std::min<qsizetype>(tag.size(), 40);
    if (length > 0 && tag[length - 1].isHighSurrogate())
        --length;
    QString start = tag.first(length).toString();
    for (QChar &c : start) {
        if (c.category() == QChar::Other_Control || c.category() == QChar::Separator_Line
            || c.category() == QChar::Separator_Paragraph)
            c = QLatin1Char(' ');
    }
    return ProgramText(ProgramTextId::TagNotOurs, QLocale().toString(tag.size()), start);
}

void ReadBackLookup::LookUpReadBackTag(int activeGrid, int activeFileNo, QStringView tag, bool isShow,
                                       UpdateMethod method, ReadBackResult &result)
{
    if (IsLongerThanAnyLinkTag(tag)) {
        result.parts = ReadBackTagParts();
        result.found = false;
        result.matches.clear();
        result.message = NotOurTagMessage(tag);
        result.reportNotFound = false;
        return;
    }
    PreparedTag prepared;
    const ReadBackTagViews views = ReadBackTagViews::fromTag(tag, m_tagBuffer);
    prepared.parts = views.toParts();
    prepared.uniqueCode = columnKey(views.p2);
    prepared.column = columnKey(views.p1);
    m_valueBuffer.resize(0);
    AppendValidChars(m_valueBuffer, views.p3);
    prepared.value = m_valueBuffer;
    prepared.valueHash = ValidCharsHashOfNormalised(m_valueBuffer);

    result.parts = prepared.parts;
    result.found = false;
    result.matches.clear(); // its room is kept for the next tag
    result.message.clear();
    result.reportNotFound = false;
    if (isShow)
        method = UpdateMethod::TFTF;

    ReadBackMatch match;
    Miss miss;
    switch (method) {
    case UpdateMethod::None:
        return;
    case UpdateMethod::FAFA: {
        const ReadBackSheet *entry = nullptr;
        for (const auto &[n, sheet] : m_entries) {
            if (sheet.gridSlot == activeGrid) {
                entry = &sheet;
                break;
            }
        }
        if (FindTagInGrid(activeGrid, entry, prepared, match, miss)) {
            result.found = true;
            result.matches.append(std::move(match));
        }
        break;
    }
    case UpdateMethod::TFFA:
    case UpdateMethod::TFTF:
        for (const auto &[n, sheet] : m_entries) {
            const bool selected = method == UpdateMethod::TFFA ? sheet.fileNo == activeFileNo
                                                               : sheet.fileNo > 0;
            if (!selected || !FindTagInGrid(sheet.gridSlot, &sheet, prepared, match, miss))
                continue;
            result.found = true;
            result.matches.append(match);
            if (!isShow)
                break;
            // The show lists every row the tag names: more than one in a sheet
            // tells the user that the tag does not tell them apart.
            GridIndex &index = indexFor(sheet.gridSlot);
            for (int r = index.nextRow(match.codeCol, match.row, prepared.value, prepared.valueHash); r >= 0;
                 r = index.nextRow(match.codeCol, r, prepared.value, prepared.valueHash)) {
                ReadBackMatch more = match;
                more.row = r;
                more.value = index.texts().textString(r, match.col);
                result.matches.append(std::move(more));
            }
        }
        break;
    }
    result.message = miss.message;
    result.reportNotFound = !result.found;
}
