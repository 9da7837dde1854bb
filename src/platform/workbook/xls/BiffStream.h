#pragma once

#include "BiffRecord.h"

#include <QByteArray>

namespace wb::xls {

// Walks the records of a BIFF8 workbook stream. A record whose declared length
// runs past the end of the stream ends the walk (truncated()).
class BiffStream
{
public:
    struct Record
    {
        quint16 id = 0;
        qint64 pos = 0; // of the header
        qint32 length = 0; // of the body
        const uchar *body = nullptr;
        qint64 end() const { return pos + 4 + length; }
    };

    explicit BiffStream(const QByteArray &data);

    bool next(Record *record);
    // Looks at the next record without moving past it.
    bool peek(Record *record) const;
    void seek(qint64 pos) { m_pos = pos; }
    qint64 pos() const { return m_pos; }
    qint64 size() const { return m_size; }
    bool truncated() const { return m_truncated; }
    const uchar *data() const { return m_data; }

private:
    const uchar *m_data;
    qint64 m_size;
    qint64 m_pos = 0;
    bool m_truncated = false;
};

} // namespace wb::xls
