#include "XmlScanner.h"

#include "Utf8Text.h"

#include <cstring>

namespace wb {

namespace {
constexpr size_t kChunk = 1 << 20;
// A part starts with a small buffer that grows to kChunk once the part proves
// larger: a workbook of thousands of tiny parts does not clear a megabyte for each.
constexpr size_t kFirstChunk = 16 << 10;

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

std::string_view localPart(std::string_view qname)
{
    const size_t colon = qname.rfind(':');
    return colon == std::string_view::npos ? qname : qname.substr(colon + 1);
}

void appendUtf8(std::string *out, char32_t cp)
{
    if (cp < 0x80) {
        out->push_back(char(cp));
    } else if (cp < 0x800) {
        out->push_back(char(0xC0 | (cp >> 6)));
        out->push_back(char(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out->push_back(char(0xE0 | (cp >> 12)));
        out->push_back(char(0x80 | ((cp >> 6) & 0x3F)));
        out->push_back(char(0x80 | (cp & 0x3F)));
    } else {
        out->push_back(char(0xF0 | (cp >> 18)));
        out->push_back(char(0x80 | ((cp >> 12) & 0x3F)));
        out->push_back(char(0x80 | ((cp >> 6) & 0x3F)));
        out->push_back(char(0x80 | (cp & 0x3F)));
    }
}
} // namespace

XmlScanner::XmlScanner(Reader reader, qint64 maxItemBytes)
    : m_reader(std::move(reader)), m_maxItem(maxItemBytes)
{
    m_own.resize(kFirstChunk);
    m_buf = m_own.data();
}

XmlScanner::XmlScanner(std::string_view whole)
    : m_buf(whole.data()), m_end(whole.size()), m_eof(true)
{
    m_maxItem = qint64(whole.size()) + 1;
}

bool XmlScanner::fill()
{
    if (m_eof || !m_reader)
        return false;
    // Keep the item being scanned, drop what lies before it.
    if (m_itemStart > 0) {
        const size_t keep = m_end - m_itemStart;
        std::memmove(m_own.data(), m_own.data() + m_itemStart, keep);
        m_base += qint64(m_itemStart);
        m_pos -= m_itemStart;
        m_end = keep;
        m_itemStart = 0;
    }
    if (m_end == m_own.size()) {
        if (qint64(m_own.size()) >= m_maxItem) {
            m_error = Message(MessageId::XmlItemTooLong, { m_maxItem });
            return false;
        }
        m_own.resize(std::min<size_t>(m_own.size() * 2, size_t(m_maxItem)));
    } else if (m_own.size() < kChunk && m_base > 0) {
        m_own.resize(m_own.size() * 2);
    }
    m_buf = m_own.data();
    const qint64 n = m_reader(m_own.data() + m_end, qint64(m_own.size() - m_end));
    if (n < 0) {
        m_error = Message(MessageId::XmlPartUnreadable);
        m_eof = true;
        return false;
    }
    if (n == 0) {
        m_eof = true;
        return false;
    }
    m_end += size_t(n);
    return true;
}

size_t XmlScanner::find(std::string_view needle, size_t from)
{
    for (;;) {
        const size_t start = m_itemStart + from;
        if (start + needle.size() <= m_end) {
            const char *first = m_buf + start;
            const char *last = m_buf + m_end;
            while (first + needle.size() <= last) {
                const void *hit = std::memchr(first, needle[0], size_t(last - first) - needle.size() + 1);
                if (!hit)
                    break;
                const char *h = static_cast<const char *>(hit);
                if (std::memcmp(h, needle.data(), needle.size()) == 0)
                    return size_t(h - m_buf);
                first = h + 1;
            }
        }
        // Search again from where this pass could not finish.
        const size_t scanned = m_end > m_itemStart + needle.size() ? m_end - m_itemStart - needle.size() + 1 : 0;
        from = std::max(from, scanned);
        if (!fill())
            return std::string_view::npos;
    }
}

size_t XmlScanner::findTagEnd(size_t from)
{
    size_t i = m_itemStart + from;
    for (;;) {
        while (i < m_end) {
            const char c = m_buf[i];
            if (c == '>')
                return i;
            if (c == '"' || c == '\'') {
                const void *q = std::memchr(m_buf + i + 1, c, m_end - i - 1);
                if (!q)
                    break;
                i = size_t(static_cast<const char *>(q) - m_buf) + 1;
                continue;
            }
            ++i;
        }
        const size_t rel = i - m_itemStart;
        if (!fill())
            return std::string_view::npos;
        i = m_itemStart + rel;
    }
}

size_t XmlScanner::textEnd()
{
    size_t from = 0; // from the item's start
    for (;;) {
        const size_t start = m_itemStart + from;
        if (start < m_end) {
            if (const void *lt = std::memchr(m_buf + start, '<', m_end - start))
                return size_t(static_cast<const char *>(lt) - m_buf);
        }
        from = m_end - m_itemStart;
        if (m_splitTexts && from >= kTextPiece) {
            // Not inside a character reference ("&#x10FFFF;" takes 10 bytes), nor
            // between the CR and LF of a line end.
            size_t cut = m_end;
            for (size_t i = m_end; i > m_end - 12; --i) {
                if (m_buf[i - 1] == ';')
                    break;
                if (m_buf[i - 1] == '&') {
                    cut = i - 1;
                    break;
                }
            }
            if (m_buf[cut - 1] == '\r')
                --cut;
            return cut;
        }
        if (!fill())
            return m_end;
    }
}

void XmlScanner::skipTo(qint64 offset)
{
    Q_ASSERT(!m_reader && !m_pendingEnd);
    if (offset > qint64(m_pos) && offset <= qint64(m_end))
        m_pos = size_t(offset);
}

XmlScanner::Token XmlScanner::fail(MessageId message)
{
    if (m_error.isEmpty())
        m_error = Message(message);
    return Error;
}

XmlScanner::Token XmlScanner::next()
{
    if (!m_error.isEmpty())
        return Error;
    if (m_pendingEnd) {
        m_pendingEnd = false;
        m_selfClosing = true; // the End of a self-closing tag
        return End;
    }
    m_cdata = false;
    m_selfClosing = false;
    for (;;) {
        m_itemStart = m_pos;
        if (m_pos >= m_end && !fill()) {
            if (!m_error.isEmpty())
                return Error;
            return Eof;
        }
        if (!m_started) {
            m_started = true;
            if (m_end - m_pos >= 2 && ((uchar(m_buf[0]) == 0xFF && uchar(m_buf[1]) == 0xFE)
                                       || (uchar(m_buf[0]) == 0xFE && uchar(m_buf[1]) == 0xFF)))
                return fail(MessageId::XmlNotUtf8);
            if (m_end - m_pos >= 3 && std::memcmp(m_buf + m_pos, "\xEF\xBB\xBF", 3) == 0) {
                m_pos += 3;
                continue;
            }
        }
        if (m_buf[m_pos] != '<') {
            const size_t stop = textEnd();
            if (!m_error.isEmpty())
                return Error;
            m_text = std::string_view(m_buf + m_itemStart, stop - m_itemStart);
            m_name = {};
            m_pos = stop;
            return Text;
        }
        // Need at least a few bytes to tell the kind of markup.
        while (m_end - m_itemStart < 9 && fill()) {
        }
        if (!m_error.isEmpty())
            return Error;
        const std::string_view head(m_buf + m_itemStart, std::min<size_t>(9, m_end - m_itemStart));
        if (head.size() < 2)
            return fail(MessageId::XmlEndsInTag);
        if (head[1] == '?') {
            const size_t e = find("?>", 2);
            if (e == std::string_view::npos)
                return fail(MessageId::XmlEndsInProcessingInstruction);
            m_pos = e + 2;
            continue;
        }
        if (head[1] == '!') {
            if (head.substr(0, 4) == "<!--") {
                const size_t e = find("-->", 4);
                if (e == std::string_view::npos)
                    return fail(MessageId::XmlEndsInComment);
                m_pos = e + 3;
                continue;
            }
            if (head.substr(0, 9) == "<![CDATA[") {
                const size_t e = find("]]>", 9);
                if (e == std::string_view::npos)
                    return fail(MessageId::XmlEndsInCData);
                m_text = std::string_view(m_buf + m_itemStart + 9, e - m_itemStart - 9);
                m_cdata = true;
                m_name = {};
                m_pos = e + 3;
                return Text;
            }
            return fail(MessageId::XmlDoctype);
        }
        const size_t gt = findTagEnd(1);
        if (gt == std::string_view::npos) {
            if (!m_error.isEmpty())
                return Error;
            return fail(MessageId::XmlEndsInTag);
        }
        const char *tag = m_buf + m_itemStart;
        const size_t len = gt - m_itemStart + 1; // whole "<...>"
        m_rawTag = std::string_view(tag, len);
        m_pos = gt + 1;
        if (tag[1] == '/') {
            size_t n = 2;
            while (n < len - 1 && !isSpace(tag[n]))
                ++n;
            m_name = localPart(std::string_view(tag + 2, n - 2));
            return End;
        }
        size_t inner = len - 1; // index of '>'
        if (inner > 1 && tag[inner - 1] == '/') {
            m_selfClosing = true;
            m_pendingEnd = true;
            --inner;
        }
        size_t n = 1;
        while (n < inner && !isSpace(tag[n]))
            ++n;
        if (n == 1)
            return fail(MessageId::XmlTagWithoutName);
        m_name = localPart(std::string_view(tag + 1, n - 1));
        m_attrs = std::string_view(tag + n, inner - n);
        return Start;
    }
}

std::string_view XmlScanner::attribute(std::string_view localName, bool *found) const
{
    const char *p = m_attrs.data();
    const char *end = p + m_attrs.size();
    while (p < end) {
        while (p < end && isSpace(*p))
            ++p;
        const char *nameStart = p;
        while (p < end && *p != '=' && !isSpace(*p))
            ++p;
        const std::string_view attrName(nameStart, size_t(p - nameStart));
        while (p < end && isSpace(*p))
            ++p;
        if (p >= end || *p != '=')
            break;
        ++p;
        while (p < end && isSpace(*p))
            ++p;
        if (p >= end || (*p != '"' && *p != '\''))
            break;
        const char quote = *p++;
        const char *valueStart = p;
        while (p < end && *p != quote)
            ++p;
        if (p >= end)
            break;
        const std::string_view value(valueStart, size_t(p - valueStart));
        ++p;
        if (localPart(attrName) == localName) {
            if (found)
                *found = true;
            return value;
        }
    }
    if (found)
        *found = false;
    return {};
}

void XmlScanner::appendText(std::string_view raw, std::string *out)
{
    for (size_t cr = raw.find('\r'); cr != std::string_view::npos; cr = raw.find('\r')) {
        out->append(raw.substr(0, cr));
        out->push_back('\n');
        raw.remove_prefix(cr + (cr + 1 < raw.size() && raw[cr + 1] == '\n' ? 2 : 1));
    }
    out->append(raw);
}

bool XmlScanner::decodeUtf8(std::string_view raw, std::string *out)
{
    size_t i = 0;
    while (i < raw.size()) {
        const size_t amp = raw.find('&', i);
        if (amp == std::string_view::npos) {
            appendText(raw.substr(i), out);
            return true;
        }
        appendText(raw.substr(i, amp - i), out);
        const size_t semi = raw.find(';', amp);
        if (semi == std::string_view::npos || semi - amp > 12)
            return false;
        const std::string_view ent = raw.substr(amp + 1, semi - amp - 1);
        if (ent == "lt") {
            out->push_back('<');
        } else if (ent == "gt") {
            out->push_back('>');
        } else if (ent == "amp") {
            out->push_back('&');
        } else if (ent == "quot") {
            out->push_back('"');
        } else if (ent == "apos") {
            out->push_back('\'');
        } else if (ent.size() >= 2 && ent[0] == '#') {
            const bool hex = ent[1] == 'x' || ent[1] == 'X';
            const std::string_view digits = ent.substr(hex ? 2 : 1);
            if (digits.empty())
                return false;
            char32_t cp = 0;
            for (char c : digits) {
                int d;
                if (c >= '0' && c <= '9')
                    d = c - '0';
                else if (hex && c >= 'a' && c <= 'f')
                    d = c - 'a' + 10;
                else if (hex && c >= 'A' && c <= 'F')
                    d = c - 'A' + 10;
                else
                    return false;
                cp = cp * (hex ? 16 : 10) + char32_t(d);
                if (cp > 0x10FFFF)
                    return false;
            }
            if (cp == 0 || (cp >= 0xD800 && cp <= 0xDFFF))
                return false;
            appendUtf8(out, cp);
        } else {
            return false;
        }
        i = semi + 1;
    }
    return true;
}

bool XmlScanner::decode(std::string_view raw, QString *out)
{
    if (raw.find('&') == std::string_view::npos) {
        *out = Utf8Text(raw);
        return true;
    }
    std::string bytes;
    bytes.reserve(raw.size());
    if (!decodeUtf8(raw, &bytes))
        return false;
    *out = Utf8Text(bytes);
    return true;
}

} // namespace wb
