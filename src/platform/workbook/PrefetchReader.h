#pragma once

#include "XmlScanner.h"

#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace wb {

// Runs a reader (an inflating one) ahead of its consumer on a thread of its own,
// a few chunks in advance, so that unpacking a part and scanning it overlap.
// The source is called from that thread only; its result -1 or 0 reaches the
// consumer after the chunks read before it.
class PrefetchReader
{
public:
    // A reader over source through a PrefetchReader that lives as long as the reader.
    static XmlScanner::Reader wrap(XmlScanner::Reader source);

    explicit PrefetchReader(XmlScanner::Reader source);
    ~PrefetchReader();
    PrefetchReader(const PrefetchReader &) = delete;
    PrefetchReader &operator=(const PrefetchReader &) = delete;

    qint64 read(char *buf, qint64 max);

private:
    struct Chunk
    {
        std::unique_ptr<char[]> data;
        qint64 size = 0;
    };
    void run();

    XmlScanner::Reader m_source;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Chunk> m_full;   // read, waiting for the consumer
    std::vector<Chunk> m_spare; // used up, for the source to fill again
    bool m_done = false;        // the source returned 0 or -1
    bool m_failed = false;      // ... and it was -1
    std::exception_ptr m_error; // what stopped the reading thread (out of memory), thrown by read()
    bool m_stop = false;        // the consumer is gone
    Chunk m_current;            // the consumer's, outside the lock
    qint64 m_at = 0;
    std::thread m_thread;
};

} // namespace wb
