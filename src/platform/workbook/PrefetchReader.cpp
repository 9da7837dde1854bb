#include "PrefetchReader.h"

#include <algorithm>
#include <cstring>

namespace wb {

namespace {
constexpr qint64 kChunk = 1 << 20;
constexpr size_t kAhead = 4; // chunks read in advance at most
} // namespace

XmlScanner::Reader PrefetchReader::wrap(XmlScanner::Reader source)
{
    auto prefetch = std::make_shared<PrefetchReader>(std::move(source));
    return [prefetch](char *buf, qint64 max) { return prefetch->read(buf, max); };
}

PrefetchReader::PrefetchReader(XmlScanner::Reader source) : m_source(std::move(source))
{
    m_thread = std::thread([this] {
        try {
            run();
        } catch (...) { // out of memory: the reader's thread throws it on
            std::lock_guard<std::mutex> lock(m_mutex);
            m_done = true;
            m_failed = true;
            m_error = std::current_exception();
            m_changed.notify_all();
        }
    });
}

PrefetchReader::~PrefetchReader()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

void PrefetchReader::run()
{
    for (;;) {
        Chunk chunk;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_changed.wait(lock, [this] { return m_stop || m_full.size() < kAhead; });
            if (m_stop)
                return;
            if (!m_spare.empty()) {
                chunk = std::move(m_spare.back());
                m_spare.pop_back();
            }
        }
        if (!chunk.data)
            chunk.data = std::make_unique<char[]>(size_t(kChunk));
        const qint64 n = m_source(chunk.data.get(), kChunk);
        std::lock_guard<std::mutex> lock(m_mutex);
        if (n <= 0) {
            m_done = true;
            m_failed = n < 0;
            m_changed.notify_all();
            return;
        }
        chunk.size = n;
        m_full.push_back(std::move(chunk));
        m_changed.notify_all();
    }
}

qint64 PrefetchReader::read(char *buf, qint64 max)
{
    if (m_at == m_current.size) {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (m_current.data) {
            m_spare.push_back(std::move(m_current));
            m_current = Chunk();
            m_at = 0;
        }
        m_changed.wait(lock, [this] { return !m_full.empty() || m_done; });
        if (m_full.empty()) {
            if (m_error)
                std::rethrow_exception(m_error);
            return m_failed ? -1 : 0;
        }
        m_current = std::move(m_full.front());
        m_full.pop_front();
        m_at = 0;
        m_changed.notify_all();
    }
    const qint64 n = std::min(max, m_current.size - m_at);
    std::memcpy(buf, m_current.data.get() + m_at, size_t(n));
    m_at += n;
    return n;
}

} // namespace wb
