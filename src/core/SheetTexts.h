#pragma once

#include "LargePageAllocator.h"

#include <QString>
#include <QStringView>

#include <algorithm>
#include <atomic>
#include <memory>
#include <new>
#include <utility>
#include <vector>

// The displayed texts of one sheet, held compactly: all characters in one buffer,
// one start offset and one length per cell, no object per cell. Cells that show
// the same text may point at the same characters (copyText). Rows and columns
// are 0-based. A text that is replaced leaves its old characters in the buffer
// until compact() runs; edits are few next to a sheet's cells.
class SheetTexts
{
public:
    // Most characters the buffer takes (512 MB), and most the cells show all
    // together, a text shared by several cells counted for each of them (what a
    // reader of every cell goes through). A text that would pass either is not
    // stored and full() turns true: the sheet is too large to show.
    static constexpr qsizetype kMaxCharacters = qsizetype(256) << 20;
    static constexpr qsizetype kMaxShownCharacters = qsizetype(1) << 30;

    SheetTexts() = default;
    SheetTexts(int rows, int columns);

    int rowCount() const { return m_rows; }
    int columnCount() const { return m_columns; }

    // Resizes to rows x columns, keeping the texts of the cells that remain.
    void resize(int rows, int columns);
    void clear();
    // Capacity hint for the character buffer.
    void reserveCharacters(qsizetype count);

    // The text of a cell; empty outside the sheet.
    QStringView text(int row, int column) const
    {
        if (row < 0 || column < 0 || row >= m_rows || column >= m_columns)
            return {};
        const size_t i = size_t(index(row, column));
        return QStringView(m_chars.constData() + m_start[i], qsizetype(m_length[i]));
    }
    QString textString(int row, int column) const { return text(row, column).toString(); }
    // Where the text of a cell lies in characters(); empty outside the sheet.
    struct Span
    {
        qsizetype start = 0;
        qsizetype length = 0;
    };
    Span span(int row, int column) const;
    // The buffer holding the characters of every cell. It is implicitly shared: a
    // copy is cheap and keeps the texts that spans taken now point at, whatever
    // the sheet does afterwards (the sheet's next change then copies the buffer).
    const QString &characters() const { return m_chars; }
    // Sets the text of a cell inside the sheet; ignored outside it.
    void setText(int row, int column, QStringView text);
    // Makes a cell show the characters of another cell, with no copy of them;
    // false (nothing done) when either cell lies outside the sheet.
    bool copyText(int row, int column, int fromRow, int fromColumn);
    // Whether a text was refused because it would have passed kMaxCharacters or
    // kMaxShownCharacters.
    bool full() const { return m_full; }

    // Filling from several threads at once: each thread sets texts through its own
    // Part, then join() gathers the parts' characters into the sheet's buffer.
    // The cells of one part must lie, in row-major order, in one run that holds no
    // cell of another part and no text set otherwise; nothing else may change the
    // texts until join() returns.
    class Part
    {
    public:
        explicit Part(SheetTexts &texts) : m_texts(&texts) {}
        // As SheetTexts::setText.
        void setText(int row, int column, QStringView text);
        // As SheetTexts::copyText, from a cell set earlier through this part; false
        // (nothing done) when it cannot share that cell's characters: set the text.
        bool copyText(int row, int column, int fromRow, int fromColumn);
        // As SheetTexts::full, for the texts set through this part and the others
        // of the same regionParts() (counted a few million characters at a time).
        bool full() const { return m_full; }

    private:
        friend class SheetTexts;
        // Counts characters shown (and stored, with store); false (and full) past
        // the sheet's budget.
        bool take(qsizetype count, bool store);
        SheetTexts *m_texts;
        QString m_chars;
        // Characters of all the parts of one regionParts(), and this part's not
        // yet added to them.
        struct Budget
        {
            std::atomic<qsizetype> stored{0};
            std::atomic<qsizetype> shown{0};
        };
        std::shared_ptr<Budget> m_budget;
        qsizetype m_pendingStored = 0;
        qsizetype m_pendingShown = 0;
        qsizetype m_stored = 0;
        qsizetype m_shown = 0;
        bool m_full = false;
        qsizetype m_first = -1; // run of cells set through this part
        qsizetype m_last = -1;
        // A part of regionParts(): its texts go into the sheet's buffer at
        // [m_regionStart, m_regionStart + m_regionSize) until it is full; the cells
        // from m_spillFirst on have theirs in m_chars.
        QChar *m_region = nullptr;
        qsizetype m_regionStart = 0;
        qsizetype m_regionSize = 0;
        qsizetype m_regionUsed = 0;
        qsizetype m_spillFirst = -1;
        // A part of fillParts(): it owns the cells [m_next, m_ownedEnd) not yet
        // written, and writes them first (zeros for the ones it skips).
        qsizetype m_next = 0;
        qsizetype m_ownedEnd = 0;
        void claim(qsizetype cell)
        {
            if (cell < m_next)
                return;
            if (cell > m_next && m_next < m_ownedEnd)
                clearOwned(std::min(cell, m_ownedEnd));
            m_next = cell + 1;
        }
        void clearOwned(qsizetype end);
    };
    // Parts that write straight into the sheet's buffer, part k into a region of
    // sizes[k] characters set aside for it (the room that is not used costs no
    // memory): join() then closes the gaps in place, with no second buffer.
    std::vector<Part> regionParts(const std::vector<qsizetype> &sizes);
    // Empties the sheet and sizes it rows x columns for regionParts(sizes) that
    // own runs of cells: part k the cells from firsts[k] (row-major indexes in
    // ascending order, one per size; the first part from the first cell) up to
    // the next part's first. Nothing is
    // written here: each part writes its cells, the ones it sets no text for as
    // empty, so that the pages of a large sheet are first touched by the threads
    // that fill it.
    std::vector<Part> fillParts(int rows, int columns, const std::vector<qsizetype> &firsts,
                                const std::vector<qsizetype> &sizes);
    // Gathers the parts' texts; region parts are moved to follow each other on
    // several threads when they are large.
    void join(std::vector<Part> &parts);

    // Drops the characters that no cell refers to any more.
    void compact();
    // Bytes held by the buffers, for memory figures.
    qsizetype memoryBytes() const;

private:
    void fillFailed(std::vector<Part> &parts);
    void joinRegions(std::vector<Part> &parts);

    // Leaves the elements a resize adds unwritten (resize() and the constructor
    // still write zeros): a fill writes every cell once, from the thread that
    // fills it.
    template<class T>
    struct CellArrayAllocator : LargePageAllocator<T>
    {
        CellArrayAllocator() = default;
        template<class U>
        CellArrayAllocator(const CellArrayAllocator<U> &) noexcept
        {
        }
        template<class U>
        void construct(U *p) noexcept
        {
            ::new (static_cast<void *>(p)) U;
        }
        template<class U, class... A>
        void construct(U *p, A &&...args)
        {
            ::new (static_cast<void *>(p)) U(std::forward<A>(args)...);
        }
    };
    qsizetype index(int row, int column) const { return qsizetype(row) * m_columns + column; }

    int m_rows = 0;
    int m_columns = 0;
    bool m_full = false;
    qsizetype m_shown = 0; // characters the cells show, shared ones counted each time
    QString m_chars;
    // Starts fit 32 bits: the buffer never passes twice kMaxCharacters.
    std::vector<quint32, CellArrayAllocator<quint32>> m_start;
    std::vector<quint32, CellArrayAllocator<quint32>> m_length;
};
