#pragma once

#include "LargePageAllocator.h"
#include "XlsxSheetParser.h"

#include <QtGlobal>

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace wb {

// A stretch of a part cut between two elements, and the bookkeeping of its scan.
// A part's own kind of piece adds what its scan finds, and a clear() that also
// calls PieceBase::clear().
struct PieceBase
{
    char *xml = nullptr; // a slot of the pieces' block, or own
    qsizetype capacity = 0;
    struct Free
    {
        void operator()(char *p) const { std::free(p); }
    };
    std::unique_ptr<char, Free> own; // a buffer grown past its slot
    qsizetype size = 0;
    bool first = false; // holds the part's start
    bool last = false;  // holds the part's end
    bool resumed = false; // starts where a stream stopped: every piece before it is stored
    bool ok = false;    // set by the scan: the piece was read apart from the others
    bool scanned = false;
    std::exception_ptr failure; // out of memory while scanning or storing

    std::string_view text() const { return std::string_view(xml, size_t(size)); }
    // Room for bytes, keeping what the piece holds. A buffer of its own that
    // holds something grows in place where it can: a large one is moved by
    // mapping its pages elsewhere, not by copying them.
    void reserve(qsizetype bytes)
    {
        if (bytes <= capacity)
            return;
        char *bigger = nullptr;
        if (own && size > 0) {
            bigger = static_cast<char *>(std::realloc(own.get(), size_t(bytes)));
            if (!bigger)
                throw std::bad_alloc();
            (void)own.release();
        } else {
            bigger = static_cast<char *>(std::malloc(size_t(bytes)));
            if (!bigger)
                throw std::bad_alloc();
            if (size > 0)
                std::memcpy(bigger, xml, size_t(size));
        }
        // What is not written yet takes huge pages where it can: a piece grown to
        // tens of megabytes (one long text) is filled with few page faults.
        LargePageAllocator<char>::advise(bigger + size, size_t(bytes - size));
        own.reset(bigger);
        xml = bigger;
        capacity = bytes;
    }
    void clear()
    {
        size = 0;
        first = last = ok = scanned = resumed = false;
        failure = nullptr;
    }
};

// Reads a part cut into pieces: the reading thread unpacks the part straight into
// the pieces and hands them on; worker threads scan them, and the first worker to
// find the oldest pieces scanned stores them, in file order, one after the other,
// while the others scan on. Pieces serve again and again, buffers and all: fresh
// memory costs a fault per page.
template<class Piece>
class PieceScan
{
public:
    // No place to cut within this: the piece's item is read as a stream (or,
    // without a tail, the part cannot be read in pieces).
    static constexpr qsizetype kLongestPiece = 8 << 20;
    // Reads on from a piece that holds a long item, as a stream, storing as it
    // goes: from a reader that gives the bytes from the piece's start on (first:
    // they start the part), up to the first start tag of the pieces' kind after
    // the piece's start, whose bytes and those read after it it leaves in *left;
    // or to the part's end (*left empty). False when the stretch cannot be read
    // apart, as a piece.
    using Tail = std::function<bool(const std::function<qint64(char *, qint64)> &, bool, std::string *)>;

    // scan: on a worker, sets the piece's ok. store: one piece at a time, in file
    // order, for the pieces scanned ok while none failed; false when the piece
    // cannot be stored apart. What either throws is thrown on by run().
    PieceScan(int threads, qsizetype pieceBytes, std::function<void(Piece &)> scan,
              std::function<bool(Piece &)> store)
        : m_threads(std::max(1, threads)), m_pieceBytes(pieceBytes), m_scan(std::move(scan)),
          m_store(std::move(store)),
          // Enough pieces for every thread and a few more to fill meanwhile; few
          // enough that the memory they take stays small.
          m_most(size_t(2 * m_threads + 2)), m_block(m_most * size_t(pieceBytes))
    {
        // A worker hands pieces back without taking memory.
        m_free.reserve(m_most);
    }
    ~PieceScan()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
            m_failed = true; // pieces still queued are dropped unscanned
        }
        m_work.notify_all();
        for (std::thread &t : m_workers)
            t.join();
    }
    PieceScan(const PieceScan &) = delete;
    PieceScan &operator=(const PieceScan &) = delete;

    // Unpacks the part from reader (partSize: its declared size, -1 unknown) into
    // pieces, each cut before the last start tag named tag it holds (the next
    // piece begins with that element), and waits until every piece is stored.
    // head, when set, sees the part's first bytes before any piece is handed on.
    // A piece that finds no place to cut within kLongestPiece (one long item)
    // is read on by tail, as a stream, once the pieces before it are stored,
    // up to the next place to cut, where pieces take over again: no byte is
    // unpacked twice, and a long item is never held whole. False when the part
    // cannot be read in pieces: a piece not scanned or stored apart, a failed
    // read, a tail that fails or is not given.
    bool run(const std::function<qint64(char *, qint64)> &reader, qint64 partSize, std::string_view tag,
             const std::function<void(std::string_view)> &head = {}, const Tail &tail = {})
    {
        Piece *piece = take();
        piece->first = true;
        qsizetype target = m_pieceBytes;
        qsizetype searched = 0; // no start tag before this, but for a name cut at the end
        bool started = false;
        bool ok = true;
        qint64 read = 0;
        while (piece) {
            piece->reserve(target);
            bool end = false;
            while (piece->size < target) {
                const qint64 n = reader(piece->xml + piece->size, target - piece->size);
                if (n <= 0) {
                    ok = n == 0;
                    end = true;
                    break;
                }
                piece->size += qsizetype(n);
                read += n;
            }
            if (!ok)
                break;
            if (!started) {
                started = true;
                if (head)
                    head(piece->text());
            }
            if (end) {
                piece->last = true;
                submit(piece);
                piece = nullptr;
                break;
            }
            // A start tag whose name was cut at the end of the stretch searched
            // before is found again; one with a longer name is missed, which only
            // makes the piece longer.
            const qsizetype from = std::max<qsizetype>(0, searched - 256);
            const qsizetype found = XlsxSheetParser::lastStartTag(piece->text().substr(size_t(from)), tag);
            const qsizetype cut = found < 0 ? -1 : from + found;
            if (cut <= 0) {
                if (piece->size >= kLongestPiece) {
                    std::string left;
                    if (!tail || !readTail(piece, reader, tail, &read, &left)) {
                        ok = false;
                        break;
                    }
                    if (left.empty()) {
                        giveBack(piece);
                        piece = nullptr;
                        break;
                    }
                    // Pieces again, from the place to cut the stream stopped at.
                    piece->clear();
                    piece->resumed = true;
                    piece->reserve(qsizetype(left.size()) + m_pieceBytes);
                    std::memcpy(piece->xml, left.data(), left.size());
                    piece->size = qsizetype(left.size());
                    target = piece->size + m_pieceBytes;
                    searched = 0;
                    continue;
                }
                searched = piece->size;
                // Grown by its own size: a piece holding an item longer than a
                // piece is copied a few times in all, not once per piece's worth
                // of the item, so the time stays in proportion to the part.
                target = std::min(kLongestPiece, std::max(piece->size + m_pieceBytes, 2 * piece->size));
                continue;
            }
            Piece *next = take();
            if (!next)
                break; // a piece could not be read apart: finish() tells
            const qsizetype rest = piece->size - cut;
            // Near the part's end pieces get smaller, so that the last one is
            // scanned soon after the unpacking ends.
            const qsizetype size = partSize > 0
                ? qsizetype(std::clamp<qint64>((partSize - read) / m_threads, std::max<qsizetype>(1, m_pieceBytes / 8),
                                               m_pieceBytes))
                : m_pieceBytes;
            target = std::max(size, rest + size / 2);
            next->reserve(target);
            std::memcpy(next->xml, piece->xml + cut, size_t(rest));
            next->size = rest;
            piece->size = cut;
            submit(piece);
            piece = next;
            searched = 0;
        }
        if (piece)
            giveBack(piece);
        return finish() && ok;
    }

private:
    // The part from piece on, read by tail on this thread once every piece
    // handed on is stored, up to where pieces can take over: what tail leaves
    // and what it did not ask for of the piece in *left. *read counts the bytes
    // read from reader.
    bool readTail(Piece *piece, const std::function<qint64(char *, qint64)> &reader, const Tail &tail, qint64 *read,
                  std::string *left)
    {
        if (!finish())
            return false;
        qsizetype at = 0;
        const auto rest = [&](char *buf, qint64 max) -> qint64 {
            if (at == piece->size) {
                const qint64 n = reader(buf, max);
                *read += std::max<qint64>(n, 0);
                return n;
            }
            const qint64 n = std::min<qint64>(max, piece->size - at);
            std::memcpy(buf, piece->xml + at, size_t(n));
            at += qsizetype(n);
            if (at == piece->size && piece->own) {
                // Handed on whole: its buffer (tens of megabytes) is not kept.
                piece->own.reset();
                piece->xml = nullptr;
                piece->capacity = 0;
                piece->size = at = 0;
            }
            return n;
        };
        if (!tail(rest, piece->first, left))
            return false;
        if (!left->empty())
            left->append(piece->xml + at, size_t(piece->size - at));
        return true;
    }

    // An empty piece to fill; waits while every piece is busy. Nullptr once the
    // part cannot be read in pieces.
    Piece *take()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_freed.wait(lock, [this] { return m_failed || !m_free.empty() || m_pieces.size() < m_most; });
        if (m_failed)
            return nullptr;
        if (m_free.empty()) {
            m_pieces.push_back(std::make_unique<Piece>());
            Piece *piece = m_pieces.back().get();
            piece->xml = m_block.data + (m_pieces.size() - 1) * size_t(m_pieceBytes);
            piece->capacity = m_pieceBytes;
            return piece;
        }
        Piece *piece = m_free.back();
        m_free.pop_back();
        return piece;
    }
    // A piece taken and not handed on.
    void giveBack(Piece *piece)
    {
        piece->clear();
        std::lock_guard<std::mutex> lock(m_mutex);
        m_free.push_back(piece);
    }
    void submit(Piece *piece)
    {
        bool wake = false;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_queue.push_back(piece);
            m_inOrder.push_back(piece);
            // Waking a thread costs a system call, slow on some virtual machines:
            // while a worker is awake, it takes the piece or wakes another.
            wake = m_awake == 0 || piece->last;
        }
        if (wake)
            m_work.notify_one();
        ++m_submitted;
        if (int(m_workers.size()) < m_threads && m_workers.size() < m_submitted) {
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                ++m_awake;
                ++m_started;
            }
            m_workers.emplace_back([this] { work(); });
        }
    }
    // Waits until every piece handed on is stored. False when the part cannot be
    // read in pieces; throws what a thread threw (out of memory).
    bool finish()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_freed.wait(lock, [this] { return m_inOrder.empty() && !m_storing; });
        if (m_failure)
            std::rethrow_exception(m_failure);
        return !m_failed;
    }

    void work()
    {
        for (;;) {
            Piece *piece = nullptr;
            bool skip = false;
            bool wake = false;
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                if (!m_stop && m_queue.empty()) {
                    --m_awake;
                    m_work.wait(lock, [this] { return m_stop || !m_queue.empty(); });
                    ++m_awake;
                }
                if (m_queue.empty())
                    return;
                piece = m_queue.front();
                m_queue.pop_front();
                skip = m_failed;
                wake = !m_queue.empty() && m_awake < m_started;
            }
            if (wake)
                m_work.notify_one();
            if (!skip) {
                try {
                    m_scan(*piece);
                } catch (...) {
                    piece->failure = std::current_exception();
                }
            }
            scanned(piece);
        }
    }

    // Marks the piece scanned; the first thread to find the oldest pieces scanned
    // stores them, one after the other, while the others scan on.
    void scanned(Piece *piece)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        piece->scanned = true;
        // Any piece that cannot be read apart decides: the reading stops.
        if (!piece->ok)
            m_failed = true;
        if (m_storing)
            return;
        m_storing = true;
        while (!m_inOrder.empty() && m_inOrder.front()->scanned) {
            Piece *head = m_inOrder.front();
            m_inOrder.pop_front();
            const bool failed = m_failed;
            lock.unlock();
            std::exception_ptr failure = head->failure;
            bool stored = false;
            if (!failure && !failed && head->ok) {
                try {
                    stored = m_store(*head);
                } catch (...) {
                    failure = std::current_exception();
                }
            }
            head->clear();
            lock.lock();
            if (!stored) {
                m_failed = true;
                if (failure && !m_failure)
                    m_failure = failure;
            }
            m_free.push_back(head);
            m_freed.notify_all();
        }
        m_storing = false;
        m_freed.notify_all();
    }

    // The reading thread's:
    const int m_threads;
    const qsizetype m_pieceBytes;
    const std::function<void(Piece &)> m_scan;
    const std::function<bool(Piece &)> m_store;
    const size_t m_most;
    size_t m_submitted = 0;
    std::vector<std::thread> m_workers;
    // The pieces' buffers, in one block: few faults where large pages are to be had.
    struct Block
    {
        explicit Block(size_t bytes) : data(LargePageAllocator<char>().allocate(bytes)), size(bytes) {}
        ~Block() { LargePageAllocator<char>().deallocate(data, size); }
        char *const data;
        const size_t size;
    } m_block;
    // Under the lock:
    std::mutex m_mutex;
    std::condition_variable m_work;  // a piece to scan, or the end
    std::condition_variable m_freed; // a piece free again, or all stored
    std::vector<std::unique_ptr<Piece>> m_pieces;
    std::vector<Piece *> m_free;
    std::deque<Piece *> m_queue;   // waiting for a thread
    std::deque<Piece *> m_inOrder; // handed on and not yet stored
    bool m_storing = false;
    int m_started = 0; // workers
    int m_awake = 0;   // workers not waiting for a piece
    bool m_failed = false;
    bool m_stop = false;
    std::exception_ptr m_failure;
};

} // namespace wb
