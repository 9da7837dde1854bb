#include "SheetTexts.h"

#include "TaskThreads.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

SheetTexts::SheetTexts(int rows, int columns)
{
    resize(rows, columns);
}

void SheetTexts::resize(int rows, int columns)
{
    rows = std::max(0, rows);
    columns = std::max(0, columns);
    if (rows == m_rows && columns == m_columns)
        return;
    if (columns == m_columns) {
        // Rows are added or dropped at the end, in place: a grid that grows a few
        // rows at a time copies its cells only as often as the vectors double.
        const size_t cells = size_t(rows) * size_t(columns);
        m_start.resize(cells, 0);
        m_length.resize(cells, 0);
        m_rows = rows;
        return;
    }
    decltype(m_start) start(size_t(rows) * size_t(columns), 0);
    decltype(m_length) length(start.size(), 0);
    const int keepRows = std::min(rows, m_rows);
    const int keepColumns = std::min(columns, m_columns);
    for (int r = 0; r < keepRows; ++r) {
        for (int c = 0; c < keepColumns; ++c) {
            start[size_t(r) * size_t(columns) + size_t(c)] = m_start[size_t(index(r, c))];
            length[size_t(r) * size_t(columns) + size_t(c)] = m_length[size_t(index(r, c))];
        }
    }
    m_rows = rows;
    m_columns = columns;
    m_start = std::move(start);
    m_length = std::move(length);
}

void SheetTexts::clear()
{
    m_full = false;
    m_shown = 0;
    m_rows = 0;
    m_columns = 0;
    m_chars.clear();
    m_start.clear();
    m_length.clear();
}

namespace {
// Gives the whole pages of [begin, end) back to the system; they read as zeros after.
void releasePages(QChar *begin, QChar *end)
{
#if defined(__linux__)
    const std::uintptr_t page = std::uintptr_t(sysconf(_SC_PAGESIZE));
    const std::uintptr_t from = (reinterpret_cast<std::uintptr_t>(begin) + page - 1) / page * page;
    const std::uintptr_t to = reinterpret_cast<std::uintptr_t>(end) / page * page;
    if (to > from)
        madvise(reinterpret_cast<void *>(from), to - from, MADV_DONTNEED);
#else
    Q_UNUSED(begin);
    Q_UNUSED(end);
#endif
}

// A large character buffer is filled in 2 MB pages: far fewer first touches.
void reserveLarge(QString &chars, qsizetype count)
{
    chars.reserve(count);
    LargePageAllocator<QChar>::advise(chars.data(), size_t(chars.capacity()) * sizeof(QChar));
}
} // namespace

void SheetTexts::reserveCharacters(qsizetype count)
{
    reserveLarge(m_chars, count);
}

SheetTexts::Span SheetTexts::span(int row, int column) const
{
    if (row < 0 || column < 0 || row >= m_rows || column >= m_columns)
        return {};
    const qsizetype i = index(row, column);
    return {m_start[size_t(i)], m_length[size_t(i)]};
}

void SheetTexts::setText(int row, int column, QStringView text)
{
    if (row < 0 || column < 0 || row >= m_rows || column >= m_columns)
        return;
    const qsizetype i = index(row, column);
    if (text.isEmpty() || m_chars.size() + text.size() > kMaxCharacters
        || m_shown + text.size() > kMaxShownCharacters) {
        m_full = m_full || !text.isEmpty();
        m_start[size_t(i)] = 0;
        m_length[size_t(i)] = 0;
        return;
    }
    m_shown += text.size();
    m_start[size_t(i)] = quint32(m_chars.size());
    m_length[size_t(i)] = quint32(std::min<qsizetype>(text.size(), 0xFFFFFFFF));
    m_chars.append(text);
}

bool SheetTexts::copyText(int row, int column, int fromRow, int fromColumn)
{
    if (row < 0 || column < 0 || row >= m_rows || column >= m_columns || fromRow < 0 || fromColumn < 0
        || fromRow >= m_rows || fromColumn >= m_columns)
        return false;
    const size_t i = size_t(index(row, column));
    const size_t from = size_t(index(fromRow, fromColumn));
    if (m_shown + m_length[from] > kMaxShownCharacters) {
        m_full = true;
        m_start[i] = 0;
        m_length[i] = 0;
        return true;
    }
    m_shown += m_length[from];
    m_start[i] = m_start[from];
    m_length[i] = m_length[from];
    return true;
}

namespace {
// Characters a part counts before adding them to the shared count.
constexpr qsizetype kCountBatch = qsizetype(1) << 20;
} // namespace

bool SheetTexts::Part::take(qsizetype count, bool store)
{
    if (m_full)
        return false;
    m_shown += count;
    m_pendingShown += count;
    if (store) {
        m_stored += count;
        m_pendingStored += count;
    }
    if (m_pendingShown >= kCountBatch && m_budget) {
        const qsizetype shown = m_budget->shown.fetch_add(m_pendingShown) + m_pendingShown;
        const qsizetype stored = m_budget->stored.fetch_add(m_pendingStored) + m_pendingStored;
        m_pendingShown = 0;
        m_pendingStored = 0;
        if (shown > kMaxShownCharacters || stored > kMaxCharacters)
            m_full = true;
    }
    if (m_shown > kMaxShownCharacters || m_stored > kMaxCharacters)
        m_full = true;
    return !m_full;
}

void SheetTexts::Part::clearOwned(qsizetype end)
{
    SheetTexts &t = *m_texts;
    std::fill(t.m_start.begin() + m_next, t.m_start.begin() + end, 0);
    std::fill(t.m_length.begin() + m_next, t.m_length.begin() + end, 0);
}

void SheetTexts::Part::setText(int row, int column, QStringView text)
{
    SheetTexts &t = *m_texts;
    if (row < 0 || column < 0 || row >= t.m_rows || column >= t.m_columns)
        return;
    const qsizetype i = t.index(row, column);
    claim(i);
    if (text.isEmpty() || !take(text.size(), true)) {
        t.m_start[size_t(i)] = 0;
        t.m_length[size_t(i)] = 0;
        return;
    }
    if (m_region && m_spillFirst < 0) {
        if (m_regionUsed + text.size() <= m_regionSize) {
            std::copy(text.begin(), text.end(), m_region + m_regionUsed);
            t.m_start[size_t(i)] = quint32(m_regionStart + m_regionUsed);
            t.m_length[size_t(i)] = quint32(text.size());
            m_regionUsed += text.size();
            if (m_first < 0 || i < m_first)
                m_first = i;
            m_last = std::max(m_last, i);
            return;
        }
        m_spillFirst = i; // the region is full: this text and the next ones go aside
    }
    // The start is inside this part's characters until join() moves them.
    t.m_start[size_t(i)] = quint32(m_chars.size());
    t.m_length[size_t(i)] = quint32(std::min<qsizetype>(text.size(), 0xFFFFFFFF));
    m_chars.append(text);
    if (m_first < 0 || i < m_first)
        m_first = i;
    m_last = std::max(m_last, i);
}

bool SheetTexts::Part::copyText(int row, int column, int fromRow, int fromColumn)
{
    SheetTexts &t = *m_texts;
    if (row < 0 || column < 0 || row >= t.m_rows || column >= t.m_columns || fromRow < 0 || fromColumn < 0
        || fromRow >= t.m_rows || fromColumn >= t.m_columns)
        return false;
    const qsizetype i = t.index(row, column);
    const qsizetype from = t.index(fromRow, fromColumn);
    // Only inside this part's run, and on the same side of a spill: join() moves
    // the region's texts and the spilled ones by different amounts.
    if (m_first < 0 || from < m_first || from > m_last || i <= from)
        return false;
    if (m_spillFirst >= 0 && from < m_spillFirst)
        return false;
    claim(i);
    if (!take(qsizetype(t.m_length[size_t(from)]), false)) {
        t.m_start[size_t(i)] = 0;
        t.m_length[size_t(i)] = 0;
        return true;
    }
    t.m_start[size_t(i)] = t.m_start[size_t(from)];
    t.m_length[size_t(i)] = t.m_length[size_t(from)];
    m_last = std::max(m_last, i);
    return true;
}

std::vector<SheetTexts::Part> SheetTexts::regionParts(const std::vector<qsizetype> &sizes)
{
    qsizetype asked = 0;
    for (qsizetype s : sizes)
        asked += s;
    // Never more room than the budget: texts past it are refused anyway, and the
    // ones a guess left out go aside (join() appends them).
    const double scale = asked > kMaxCharacters ? double(kMaxCharacters) / double(asked) : 1.0;
    std::vector<qsizetype> room;
    room.reserve(sizes.size());
    qsizetype total = m_chars.size();
    for (qsizetype s : sizes) {
        room.push_back(qsizetype(double(s) * scale));
        total += room.back();
    }
    reserveLarge(m_chars, total);
    qsizetype at = m_chars.size();
    auto budget = std::make_shared<Part::Budget>();
    budget->stored = at;
    budget->shown = m_shown;
    m_chars.resize(total); // left as it is: what no text fills is never touched
    QChar *chars = m_chars.data();
    std::vector<Part> parts;
    parts.reserve(sizes.size());
    for (qsizetype s : room) {
        Part p(*this);
        p.m_budget = budget;
        p.m_region = chars + at;
        p.m_regionStart = at;
        p.m_regionSize = s;
        parts.push_back(std::move(p));
        at += s;
    }
    return parts;
}

std::vector<SheetTexts::Part> SheetTexts::fillParts(int rows, int columns, const std::vector<qsizetype> &firsts,
                                                    const std::vector<qsizetype> &sizes)
{
    clear();
    m_rows = std::max(0, rows);
    m_columns = std::max(0, columns);
    const qsizetype cells = qsizetype(m_rows) * m_columns;
    m_start.resize(size_t(cells));
    m_length.resize(size_t(cells));
    std::vector<Part> parts = regionParts(sizes);
    // A part past the firsts given owns no cell.
    auto first = [&](size_t k) {
        return k == 0 ? 0 : k < firsts.size() ? std::clamp<qsizetype>(firsts[k], 0, cells) : cells;
    };
    for (size_t k = 0; k < parts.size(); ++k) {
        parts[k].m_next = first(k);
        parts[k].m_ownedEnd = k + 1 < parts.size() ? std::max(first(k + 1), parts[k].m_next) : cells;
    }
    if (parts.empty()) {
        std::fill(m_start.begin(), m_start.end(), 0);
        std::fill(m_length.begin(), m_length.end(), 0);
    }
    return parts;
}

namespace {
// Runs task(k) for k in [0, count), on threads of their own when parallel. A
// task must not throw.
template<class Task>
void runTasks(size_t count, bool parallel, const Task &task)
{
    if (parallel) {
        runOnThreads(count, task);
        return;
    }
    for (size_t k = 0; k < count; ++k)
        task(k);
}

// Characters (or cells) from which the regions' texts are moved on several threads.
constexpr qsizetype kParallelJoin = qsizetype(1) << 19;
} // namespace

void SheetTexts::join(std::vector<Part> &parts)
{
    // A part's own characters go to the end of the buffer; the starts of its cells
    // from `from` on (the ones in those characters) move with them.
    auto append = [this](Part &p, qsizetype from) {
        const qsizetype base = m_chars.size();
        m_chars.append(p.m_chars);
        p.m_chars = QString();
        for (qsizetype i = from; i <= p.m_last; ++i) {
            if (m_length[size_t(i)] != 0)
                m_start[size_t(i)] += quint32(base);
        }
    };
    if (!parts.empty() && parts.front().m_region) {
        qsizetype used = 0;
        qsizetype spilled = 0;
        for (const Part &p : parts) {
            used += p.m_regionUsed;
            spilled += p.m_chars.size();
            m_shown += p.m_shown;
            m_full = m_full || p.m_full;
        }
        if (m_full || parts.front().m_regionStart + used + spilled > kMaxCharacters || m_shown > kMaxShownCharacters) {
            fillFailed(parts);
            return;
        }
        joinRegions(parts);
        // Texts that did not fit their region follow.
        for (Part &p : parts) {
            if (p.m_spillFirst >= 0)
                append(p, p.m_spillFirst);
        }
        // The room no text took is given back.
        if (m_chars.capacity() - m_chars.size() > m_chars.size() / 8)
            m_chars.squeeze();
        return;
    }
    qsizetype total = m_chars.size();
    for (const Part &p : parts) {
        total += p.m_chars.size();
        m_shown += p.m_shown;
        m_full = m_full || p.m_full;
    }
    if (m_full || total > kMaxCharacters || m_shown > kMaxShownCharacters) {
        fillFailed(parts);
        return;
    }
    reserveLarge(m_chars, total);
    for (Part &p : parts) {
        if (p.m_first >= 0)
            append(p, p.m_first);
    }
}

void SheetTexts::joinRegions(std::vector<Part> &parts)
{
    // Each region's texts move down to follow the previous region's, all regions
    // at once. A region's texts land on its own place and on the ends of earlier
    // regions (the part of them past where their texts will end): those ends are
    // put aside first, so that no move overwrites texts another has yet to read.
    const size_t n = parts.size();
    std::vector<qsizetype> to(n);
    std::vector<qsizetype> tail(n);
    std::vector<qsizetype> asideAt(n);
    qsizetype at = parts.front().m_regionStart;
    qsizetype aside = 0;
    for (size_t k = 0; k < n; ++k) {
        const Part &p = parts[k];
        to[k] = at;
        tail[k] = std::min(p.m_regionUsed, p.m_regionStart - at);
        asideAt[k] = aside;
        aside += tail[k];
        at += p.m_regionUsed;
    }
    const qsizetype end = at;
    QChar *chars = m_chars.data();
    // Left unwritten: its pages are first written by the copies, on their threads.
    std::vector<char16_t, CellArrayAllocator<char16_t>> kept(static_cast<size_t>(aside));
    // Also the cells a part left are cleared on its thread: a sheet of many cells
    // that show nothing has as much memory to write.
    const bool parallel = end - parts.front().m_regionStart >= kParallelJoin || qsizetype(m_start.size()) >= kParallelJoin;
    runTasks(n, parallel && aside >= kParallelJoin, [&](size_t k) {
        const Part &p = parts[k];
        const QChar *from = chars + p.m_regionStart + p.m_regionUsed - tail[k];
        std::memcpy(kept.data() + asideAt[k], from, size_t(tail[k]) * sizeof(QChar));
    });
    runTasks(n, parallel, [&](size_t k) {
        Part &p = parts[k];
        const qsizetype shift = p.m_regionStart - to[k];
        if (shift > 0 && p.m_regionUsed > 0) {
            const qsizetype head = p.m_regionUsed - tail[k];
            std::memmove(static_cast<void *>(chars + to[k]), chars + p.m_regionStart, size_t(head) * sizeof(QChar));
            std::memcpy(static_cast<void *>(chars + to[k] + head), kept.data() + asideAt[k], size_t(tail[k]) * sizeof(QChar));
            const qsizetype last = p.m_spillFirst >= 0 ? p.m_spillFirst - 1 : p.m_last;
            for (qsizetype i = p.m_first; i >= 0 && i <= last; ++i) {
                if (m_length[size_t(i)] != 0)
                    m_start[size_t(i)] -= quint32(shift);
            }
        }
        // The cells of its run it set no text for are empty.
        p.claim(p.m_ownedEnd);
    });
    // The pages past the texts' end are given back at once.
    releasePages(chars + end, chars + m_chars.size());
    m_chars.resize(end);
}

void SheetTexts::fillFailed(std::vector<Part> &parts)
{
    // The texts would pass the budget: none is kept (the cells' starts may point
    // into parts' characters that never joined).
    for (Part &p : parts)
        p.m_chars = QString();
    clear();
    m_full = true;
}

void SheetTexts::compact()
{
    // Cells that share characters keep sharing them: the texts are copied in the
    // order of their starts, each distinct span once.
    std::vector<size_t> order;
    order.reserve(m_start.size());
    for (size_t i = 0; i < m_start.size(); ++i) {
        if (m_length[i] != 0)
            order.push_back(i);
    }
    std::sort(order.begin(), order.end(), [this](size_t a, size_t b) {
        return m_start[a] != m_start[b] ? m_start[a] < m_start[b] : m_length[a] < m_length[b];
    });
    QString chars;
    qsizetype used = 0;
    for (size_t k = 0; k < order.size(); ++k) {
        const size_t i = order[k];
        if (k == 0 || m_start[i] != m_start[order[k - 1]] || m_length[i] != m_length[order[k - 1]])
            used += m_length[i];
    }
    chars.reserve(used);
    qsizetype lastFrom = -1;
    quint32 lastLength = 0;
    qsizetype lastTo = 0;
    for (size_t i : order) {
        const qsizetype from = m_start[i];
        if (from != lastFrom || m_length[i] != lastLength) {
            lastFrom = from;
            lastLength = m_length[i];
            lastTo = chars.size();
            chars.append(QStringView(m_chars).mid(from, m_length[i]));
        }
        m_start[i] = quint32(lastTo);
    }
    for (size_t i = 0; i < m_start.size(); ++i) {
        if (m_length[i] == 0)
            m_start[i] = 0;
    }
    m_chars = std::move(chars);
}

qsizetype SheetTexts::memoryBytes() const
{
    return m_chars.capacity() * qsizetype(sizeof(QChar)) + qsizetype(m_start.capacity() * sizeof(quint32))
        + qsizetype(m_length.capacity() * sizeof(quint32));
}
