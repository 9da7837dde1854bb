#include "BiffContinuedReader.h"

#include <cstring>

static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "UTF-16 text is copied as stored (little-endian)");

namespace wb::xls {

BiffContinuedReader::BiffContinuedReader(BiffStream &stream)
    : m_base(stream.data())
{
    BiffStream::Record record;
    if (!stream.next(&record)) {
        m_failed = true;
        m_segments.push_back({ stream.pos(), nullptr, 0 });
        return;
    }
    takeContinues(stream, record);
}

BiffContinuedReader::BiffContinuedReader(BiffStream &stream, const BiffStream::Record &first)
    : m_base(stream.data())
{
    takeContinues(stream, first);
}

void BiffContinuedReader::takeContinues(BiffStream &stream, const BiffStream::Record &first)
{
    m_segments.push_back({ first.pos, first.body, first.length });
    BiffStream::Record record;
    while (stream.peek(&record) && record.id == biff::Continue) {
        stream.next(&record);
        m_segments.push_back({ record.pos, record.body, record.length });
    }
}

bool BiffContinuedReader::ensure()
{
    while (available() <= 0) {
        if (m_index + 1 >= m_segments.size())
            return false;
        ++m_index;
        m_offset = 0;
    }
    return true;
}

bool BiffContinuedReader::atEnd()
{
    return !ensure();
}

qint64 BiffContinuedReader::streamPos()
{
    ensure();
    const Segment &s = m_segments[m_index];
    return s.begin ? (s.begin - m_base) + m_offset : s.recordPos;
}

qint64 BiffContinuedReader::recordPos()
{
    ensure();
    return m_segments[m_index].recordPos;
}

quint8 BiffContinuedReader::u8()
{
    if (m_failed || !ensure()) {
        m_failed = true;
        return 0;
    }
    return m_segments[m_index].begin[m_offset++];
}

quint16 BiffContinuedReader::u16()
{
    const quint16 lo = u8();
    return quint16(lo | (u8() << 8));
}

quint32 BiffContinuedReader::u32()
{
    const quint32 lo = u16();
    return lo | (quint32(u16()) << 16);
}

void BiffContinuedReader::skip(qint64 bytes)
{
    while (bytes > 0 && !m_failed) {
        if (!ensure()) {
            m_failed = true;
            return;
        }
        const qint64 n = std::min(bytes, available());
        m_offset += n;
        bytes -= n;
    }
}

QString BiffContinuedReader::unicodeString(bool rich)
{
    const quint16 count = u16();
    quint8 options = u8();
    quint16 runs = 0;
    quint32 phonetic = 0;
    if (rich && (options & 0x08))
        runs = u16();
    if (rich && (options & 0x04))
        phonetic = u32();
    if (m_failed)
        return {};
    QString text;
    qint64 left = count;
    while (left > 0) {
        if (available() <= 0) {
            // The characters go on in a CONTINUE, which restarts with a fresh
            // option byte (one or two bytes per character).
            if (m_index + 1 >= m_segments.size()) {
                m_failed = true;
                return text;
            }
            ++m_index;
            m_offset = 0;
            if (available() > 0)
                options = m_segments[m_index].begin[m_offset++];
            continue;
        }
        const bool wide = options & 0x01;
        const uchar *p = m_segments[m_index].begin + m_offset;
        const qint64 fit = std::min(left, wide ? available() / 2 : available());
        if (fit <= 0) {
            // Half a character at the end of a record: never valid, skipped.
            m_offset = m_segments[m_index].length;
            continue;
        }
        if (text.isEmpty())
            text.reserve(qsizetype(std::min(left, available())));
        const qsizetype at = text.size();
        if (wide) {
            text.resize(at + fit);
            std::memcpy(text.data() + at, p, size_t(fit) * 2);
        } else {
            text.append(QLatin1String(reinterpret_cast<const char *>(p), fit));
        }
        m_offset += wide ? fit * 2 : fit;
        left -= fit;
    }
    skip(qint64(runs) * 4 + phonetic);
    return text;
}

} // namespace wb::xls
