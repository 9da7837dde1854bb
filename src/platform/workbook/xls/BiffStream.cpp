#include "BiffStream.h"

namespace wb::xls {

BiffStream::BiffStream(const QByteArray &data)
    : m_data(reinterpret_cast<const uchar *>(data.constData()))
    , m_size(data.size())
{ }

bool BiffStream::peek(Record *record) const
{
    if (m_pos < 0 || m_pos + 4 > m_size)
        return false;
    const quint16 length = biff::u16(m_data + m_pos + 2);
    if (m_pos + 4 + length > m_size)
        return false;
    record->id = biff::u16(m_data + m_pos);
    record->pos = m_pos;
    record->length = length;
    record->body = m_data + m_pos + 4;
    return true;
}

bool BiffStream::next(Record *record)
{
    if (!peek(record)) {
        // Trailing padding (zeros up to the stream's sector size) is normal.
        if (m_pos >= 0 && m_pos + 4 <= m_size)
            m_truncated = true;
        return false;
    }
    m_pos = record->end();
    return true;
}

} // namespace wb::xls
