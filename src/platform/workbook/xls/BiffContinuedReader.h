#pragma once

#include "BiffStream.h"

#include <QString>

#include <vector>

namespace wb::xls {

// Reads a record together with the CONTINUE records that follow it, as one
// body. Character data split over a CONTINUE boundary restarts with an option
// byte that says whether the rest is stored as one or two bytes per character.
// Every read is bounded by the bytes present; a short read sets failed().
class BiffContinuedReader
{
public:
    // Takes the record at stream.pos() and the CONTINUE records after it;
    // leaves the stream after the last of them.
    explicit BiffContinuedReader(BiffStream &stream);
    // Takes first, the record next() just returned, and the CONTINUE records after it.
    BiffContinuedReader(BiffStream &stream, const BiffStream::Record &first);

    quint8 u8();
    quint16 u16();
    quint32 u32();
    void skip(qint64 bytes);
    // An XLUnicodeRichExtendedString (SST entry) or an XLUnicodeString
    // (rich = false): count, options, optional run and phonetic sizes, text.
    QString unicodeString(bool rich);

    bool atEnd();
    bool failed() const { return m_failed; }

    // Position of the next byte in the stream, and of the record holding it.
    qint64 streamPos();
    qint64 recordPos();
    qint64 firstRecordPos() const { return m_segments.empty() ? 0 : m_segments.front().recordPos; }

private:
    struct Segment
    {
        qint64 recordPos;
        const uchar *begin;
        qint64 length;
    };
    void takeContinues(BiffStream &stream, const BiffStream::Record &first);
    bool ensure();
    qint64 available() const { return m_segments[m_index].length - m_offset; }

    const uchar *m_base;
    std::vector<Segment> m_segments;
    size_t m_index = 0;
    qint64 m_offset = 0;
    bool m_failed = false;
};

} // namespace wb::xls
