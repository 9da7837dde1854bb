#include "ParallelDeflate.h"

#include "LargePageAllocator.h"

#include <zlib.h>

#include <algorithm>

namespace wb {

namespace {
constexpr qsizetype kBlock = 1 << 20;
constexpr qsizetype kWindow = 32 * 1024;
constexpr size_t kQueuedPerThread = 4;
} // namespace

struct ParallelDeflate::Block
{
    QByteArray input; // dropped once compressed
    qsizetype inputSize = 0;
    QByteArray dictionary;
    bool last = false;
    // Set by the worker:
    QByteArray output;
    quint32 crc = 0;
    bool done = false;
    bool ok = false;
};

ParallelDeflate::ParallelDeflate(int level) : m_level(level)
{
    m_open = std::make_shared<Block>();
    m_open->input.reserve(kBlock);
}

ParallelDeflate::~ParallelDeflate()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_changed.notify_all();
    for (std::thread &t : m_workers)
        t.join();
}

void ParallelDeflate::append(const char *data, qsizetype size)
{
    while (size > 0) {
        const qsizetype n = std::min(size, kBlock - m_open->input.size());
        m_open->input.append(data, n);
        data += n;
        size -= n;
        if (m_open->input.size() == kBlock)
            submit(false);
    }
}

void ParallelDeflate::submit(bool last)
{
    std::shared_ptr<Block> block = std::move(m_open);
    block->last = last;
    block->dictionary = m_previousTail;
    m_previousTail = block->input.right(kWindow);
    m_size += block->input.size();
    m_blocks.push_back(block);
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        // Threads are started as the blocks come, up to the cores there are.
        const size_t most = std::clamp<size_t>(std::thread::hardware_concurrency(), 1, 8);
        // Blocks wait for a thread a few per thread at most: when the threads fall
        // behind (a busy machine), the writer waits instead of filling memory.
        m_changed.wait(lock, [&] { return m_queue.size() < kQueuedPerThread * most; });
        m_queue.push_back(block);
        if (m_workers.size() < most && m_workers.size() < m_blocks.size())
            m_workers.emplace_back(&ParallelDeflate::work, this);
    }
    m_changed.notify_one();
    if (!last) {
        m_open = std::make_shared<Block>();
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (!m_spareInputs.empty()) {
                m_open->input = std::move(m_spareInputs.back());
                m_spareInputs.pop_back();
            }
        }
        m_open->input.reserve(kBlock);
    }
}

void ParallelDeflate::work()
{
    // One compressor per thread, reset for each block: its tables are set up once.
    z_stream z{};
    bool ready = deflateInit2(&z, m_level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) == Z_OK;
    struct End
    {
        z_stream &z;
        bool &ready;
        ~End()
        {
            if (ready)
                deflateEnd(&z);
        }
    } end{z, ready};
    for (;;) {
        std::shared_ptr<Block> block;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_changed.wait(lock, [this] { return m_stop || !m_queue.empty(); });
            if (m_queue.empty())
                return;
            block = std::move(m_queue.front());
            m_queue.pop_front();
        }
        const QByteArray &in = block->input;
        block->crc = quint32(crc32_z(0, reinterpret_cast<const Bytef *>(in.constData()), z_size_t(in.size())));
        bool ok = ready && deflateReset(&z) == Z_OK;
        if (ok && !block->dictionary.isEmpty())
            ok = deflateSetDictionary(&z, reinterpret_cast<const Bytef *>(block->dictionary.constData()),
                                      uInt(block->dictionary.size())) == Z_OK;
        if (ok) {
            block->output.resize(qsizetype(deflateBound(&z, uLong(in.size()))) + 16);
            z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(in.constData()));
            z.avail_in = uInt(in.size());
            z.next_out = reinterpret_cast<Bytef *>(block->output.data());
            z.avail_out = uInt(block->output.size());
            // A block that is not the last ends on a byte boundary without ending
            // the stream, so that the next block's data can follow it.
            const int r = deflate(&z, block->last ? Z_FINISH : Z_SYNC_FLUSH);
            ok = block->last ? r == Z_STREAM_END : (r == Z_OK && z.avail_in == 0);
            block->output.truncate(qsizetype(z.total_out));
        }
        block->inputSize = in.size();
        QByteArray spare = std::move(block->input);
        spare.truncate(0); // keeps its memory
        block->dictionary = QByteArray();
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_spareInputs.push_back(std::move(spare));
            block->ok = ok;
            block->done = true;
        }
        m_changed.notify_all();
    }
}

bool ParallelDeflate::finish()
{
    submit(true);
    std::unique_lock<std::mutex> lock(m_mutex);
    m_changed.wait(lock, [this] {
        return std::all_of(m_blocks.begin(), m_blocks.end(), [](const auto &b) { return b->done; });
    });
    lock.unlock();
    qsizetype total = 0;
    bool ok = true;
    for (const auto &b : m_blocks) {
        total += b->output.size();
        ok = ok && b->ok;
    }
    if (!ok)
        return false;
    m_compressed.clear();
    m_compressed.reserve(total);
    LargePageAllocator<char>::advise(m_compressed.data(), size_t(total));
    quint32 crc = 0;
    for (auto &b : m_blocks) {
        m_compressed.append(b->output);
        crc = quint32(crc32_combine(crc, b->crc, z_off_t(b->inputSize)));
        b.reset();
    }
    m_crc = crc;
    m_blocks.clear();
    return true;
}

} // namespace wb
