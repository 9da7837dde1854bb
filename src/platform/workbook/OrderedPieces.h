#pragma once

#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace wb {

// Pieces of a part read by a few threads at once and taken back, in the order
// they were handed over, by the thread that hands them over.
template<class Piece>
class OrderedPieces
{
public:
    // read: runs on one of at most `threads` threads, once for each piece. take:
    // runs on the handing thread, once for each read piece, in order; what read
    // threw (out of memory) is thrown there instead.
    OrderedPieces(int threads, std::function<void(Piece &)> read, std::function<void(Piece &)> take)
        : m_threads(threads), m_read(std::move(read)), m_take(std::move(take))
    {
    }
    ~OrderedPieces()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        m_changed.notify_all();
        for (std::thread &t : m_workers)
            t.join();
    }
    OrderedPieces(const OrderedPieces &) = delete;
    OrderedPieces &operator=(const OrderedPieces &) = delete;

    // Hands a piece over and takes back those read at the head; while more than
    // twice as many pieces as threads are on their way, waits (the memory they
    // take stays small).
    void submit(Piece piece)
    {
        auto entry = std::make_shared<Entry>();
        entry->piece = std::move(piece);
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_queue.push_back(entry);
            m_inOrder.push_back(entry);
            if (int(m_workers.size()) < m_threads && m_workers.size() < m_inOrder.size())
                m_workers.emplace_back([this] { work(); });
        }
        m_changed.notify_one();
        takeRead(false);
        while (m_inOrder.size() > size_t(2 * m_threads))
            takeRead(true, 1);
    }
    // Takes back every piece, waiting for those still read.
    void finish() { takeRead(true); }

private:
    struct Entry
    {
        Piece piece;
        bool done = false;
        std::exception_ptr failure;
    };

    void work()
    {
        for (;;) {
            std::shared_ptr<Entry> entry;
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                m_changed.wait(lock, [&] { return m_stop || !m_queue.empty(); });
                if (m_queue.empty())
                    return;
                entry = std::move(m_queue.front());
                m_queue.pop_front();
            }
            try {
                m_read(entry->piece);
            } catch (...) {
                entry->failure = std::current_exception();
            }
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                entry->done = true;
            }
            m_changed.notify_all();
        }
    }
    // Takes back the read pieces at the head; with wait, waits for up to `most`
    // pieces (all of them by default).
    void takeRead(bool wait, size_t most = size_t(-1))
    {
        for (;;) {
            std::shared_ptr<Entry> entry;
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                if (m_inOrder.empty())
                    return;
                if (wait && most > 0) {
                    m_changed.wait(lock, [&] { return m_inOrder.front()->done; });
                    --most;
                } else if (!m_inOrder.front()->done) {
                    return;
                }
                entry = std::move(m_inOrder.front());
                m_inOrder.pop_front();
            }
            if (entry->failure)
                std::rethrow_exception(entry->failure);
            m_take(entry->piece);
        }
    }

    const int m_threads;
    std::function<void(Piece &)> m_read;
    std::function<void(Piece &)> m_take;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::shared_ptr<Entry>> m_queue;   // waiting for a thread
    std::deque<std::shared_ptr<Entry>> m_inOrder; // every piece not yet taken back
    std::vector<std::thread> m_workers;
    bool m_stop = false;
};

} // namespace wb
