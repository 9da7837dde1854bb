#pragma once

#include <QByteArray>

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace wb {

// Deflates a stream of bytes on several threads as it is written: the bytes are
// cut into blocks, each block is compressed on its own (with the 32 KB before it
// as its dictionary) and ends on a byte boundary, so that the blocks joined make
// one raw deflate stream (what a zip entry holds). The CRC-32 of the whole is
// computed on the way. A part of a hundred megabytes is compressed in the time
// one thread takes for a tenth of it.
class ParallelDeflate
{
public:
    explicit ParallelDeflate(int level = 1);
    ~ParallelDeflate();
    ParallelDeflate(const ParallelDeflate &) = delete;
    ParallelDeflate &operator=(const ParallelDeflate &) = delete;

    void append(const char *data, qsizetype size);
    // Ends the stream; false when compressing failed (out of memory).
    bool finish();

    // After finish(): the raw deflate data, the CRC-32 and the size of the input.
    const QByteArray &compressed() const { return m_compressed; }
    quint32 crc() const { return m_crc; }
    qint64 size() const { return m_size; }

private:
    struct Block;
    void submit(bool last);
    void work();

    int m_level;
    qint64 m_size = 0;
    quint32 m_crc = 0;
    QByteArray m_compressed;
    std::shared_ptr<Block> m_open; // being filled
    QByteArray m_previousTail;     // the last 32 KB before m_open, its dictionary
    std::vector<std::shared_ptr<Block>> m_blocks;

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::shared_ptr<Block>> m_queue;
    // Input buffers whose blocks are compressed, to fill again: fresh memory is
    // slow to touch the first time.
    std::vector<QByteArray> m_spareInputs;
    bool m_stop = false;
    std::vector<std::thread> m_workers;
};

} // namespace wb
