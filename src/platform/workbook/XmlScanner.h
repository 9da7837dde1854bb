#pragma once

#include "WorkbookMessage.h"

#include <QString>

#include <functional>
#include <string_view>
#include <vector>

namespace wb {

// A small pull scanner for the XML of workbook parts, fed in chunks so that a
// sheet of any size never sits in memory whole. It reports start tags, end tags
// and text; it skips the XML declaration, processing instructions and comments,
// and refuses document type declarations (so no entity is ever expanded).
// Names are reported without their namespace prefix. Views returned stay valid
// until the next call of next().
class XmlScanner
{
public:
    // Fills buf with up to max bytes; returns the count, 0 at the end, -1 on error.
    using Reader = std::function<qint64(char *buf, qint64 max)>;
    enum Token { Start, End, Text, Eof, Error };

    explicit XmlScanner(Reader reader, qint64 maxItemBytes = 64 * 1024 * 1024);
    // Scans a buffer held in memory.
    explicit XmlScanner(std::string_view whole);

    // Scanners of a reader: character data longer than kTextPiece then comes in
    // several Text items, each cut where no character reference and no CR LF is
    // cut in two, so that a long text never sits in memory whole (its readers
    // append the items; CDATA still comes whole).
    static constexpr size_t kTextPiece = 1 << 20;
    void splitLongTexts() { m_splitTexts = true; }

    Token next();
    // Scanners of a buffer held in memory: goes on at offset (the start of a tag
    // after the current item); the items between are not reported.
    void skipTo(qint64 offset);

    // Start and End: the element's local name; Text: empty.
    std::string_view name() const { return m_name; }
    // Start: whether the tag closes itself (an End follows at once, with
    // selfClosing() true as well and rawTag() still the start tag).
    bool selfClosing() const { return m_selfClosing; }
    // Start: the raw (undecoded) value of the attribute with this local name.
    std::string_view attribute(std::string_view localName, bool *found = nullptr) const;
    // Start: calls f(localName, rawValue) for each attribute, in order.
    template<class F>
    void forEachAttribute(F f) const
    {
        const char *p = m_attrs.data();
        const char *end = p + m_attrs.size();
        while (p < end) {
            while (p < end && (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r'))
                ++p;
            const char *nameStart = p;
            while (p < end && *p != '=' && *p != ' ' && *p != '\t' && *p != '\n' && *p != '\r')
                ++p;
            std::string_view attrName(nameStart, size_t(p - nameStart));
            while (p < end && *p != '"' && *p != '\'')
                ++p;
            if (p >= end)
                return;
            const char quote = *p++;
            const char *valueStart = p;
            while (p < end && *p != quote)
                ++p;
            if (p >= end)
                return;
            const size_t colon = attrName.rfind(':');
            if (colon != std::string_view::npos)
                attrName.remove_prefix(colon + 1);
            f(attrName, std::string_view(valueStart, size_t(p - valueStart)));
            ++p;
        }
    }
    // Text: raw characters (entities not yet decoded unless isCData()).
    std::string_view text() const { return m_text; }
    bool isCData() const { return m_cdata; }
    // Byte offset of the current item in the part, for messages.
    qint64 offset() const { return m_base + qint64(m_itemStart); }
    // Why the scan stopped at Error.
    const Message &error() const { return m_error; }

    // Scanners of a reader: the bytes read from the current item's start on (a
    // Start: its tag first), for a reader that hands the rest on to another.
    std::string_view unscanned() const { return std::string_view(m_buf + m_itemStart, m_end - m_itemStart); }

    // The raw text of a Start tag ("<c r=... >" whole), for writers that copy it.
    std::string_view rawTag() const { return m_rawTag; }

    // Decodes entity and character references of raw text into UTF-16.
    // Returns false for an unknown or malformed reference.
    static bool decode(std::string_view raw, QString *out);
    // Appends decoded UTF-8 bytes (same rules) to out, with the line ends of the
    // raw text read as XML reads them (appendText).
    static bool decodeUtf8(std::string_view raw, std::string *out);
    // Appends raw character data (no references: a run between them, or CDATA)
    // to out: CR LF and a lone CR become LF, as XML reads line ends. A CR written
    // as "&#13;" is a character of the text and stays.
    static void appendText(std::string_view raw, std::string *out);

private:
    bool fill();
    // Finds needle from m_pos + from; refills as needed. Returns the index or npos.
    size_t find(std::string_view needle, size_t from);
    size_t findTagEnd(size_t from);
    // Where the character data that starts the current item ends (its '<', or
    // the end of the part), or where a long one is cut; refills as needed.
    size_t textEnd();
    Token fail(MessageId message);

    Reader m_reader;
    std::vector<char> m_own;
    const char *m_buf = nullptr;
    size_t m_pos = 0;
    size_t m_end = 0;
    size_t m_itemStart = 0;
    qint64 m_base = 0; // offset in the part of m_buf[0]
    qint64 m_maxItem = 0;
    bool m_eof = false;
    bool m_pendingEnd = false;
    bool m_selfClosing = false;
    bool m_cdata = false;
    bool m_started = false;
    bool m_splitTexts = false;
    std::string_view m_name;
    std::string_view m_text;
    std::string_view m_rawTag;
    std::string_view m_attrs;
    Message m_error;
};

} // namespace wb
