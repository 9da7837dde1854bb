#include "XlsxSharedStrings.h"

#include "LargePageAllocator.h"
#include "OoxmlText.h"
#include "OrderedPieces.h"
#include "WorkbookData.h"
#include "XlsxSheetParser.h"
#include "XmlScanner.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <thread>

namespace wb {

namespace {

// No entry boundary within this: the table is read whole.
constexpr qsizetype kLongestPiece = 32 << 20;

// An entry written the common way, "<si><t>text</t></si>" (the <t> perhaps with
// xml:space="preserve"), whose text holds no reference, no CR and no more than a
// cell keeps: appended to strings as readRichText reads it (straight from the
// bytes), *at moved past it. False, and nothing done, for any other form.
bool readPlainEntry(std::string_view xml, size_t *at, std::vector<QString> &strings)
{
    static constexpr std::string_view kOpen = "<si><t>";
    static constexpr std::string_view kOpenKeepingSpaces = "<si><t xml:space=\"preserve\">";
    static constexpr std::string_view kClose = "</t></si>";
    const std::string_view rest = xml.substr(*at);
    size_t start;
    if (rest.starts_with(kOpen))
        start = kOpen.size();
    else if (rest.starts_with(kOpenKeepingSpaces))
        start = kOpenKeepingSpaces.size();
    else
        return false;
    const char *text = rest.data() + start;
    const char *end = rest.data() + rest.size();
    const void *lt = std::memchr(text, '<', size_t(end - text));
    if (!lt)
        return false;
    const size_t size = size_t(static_cast<const char *>(lt) - text);
    if (qsizetype(size) > kMaxCellTextSource || !rest.substr(start + size).starts_with(kClose)
        || std::memchr(text, '&', size) || std::memchr(text, '\r', size))
        return false;
    strings.push_back(QString::fromUtf8(text, qsizetype(size)));
    if (std::memchr(text, '_', size))
        OoxmlText::unescape(&strings.back());
    *at += start + size + kClose.size();
    return true;
}

struct Piece
{
    std::string xml;
    bool first = false;
    // Set by the reading:
    std::vector<QString> strings;
    bool ok = false;
};


// Reads the entries of one stretch of a table into strings: first, the stretch
// starts the part (its first element is the table's root); every other stretch
// starts at an entry. False when the stretch does not end between entries or
// holds a fault.
bool readPiece(std::string_view text, bool first, std::vector<QString> &strings)
{
    XmlScanner xml(text);
    QString problem;
    bool root = first;
    // The first piece holds the root, or the roles of the elements would shift.
    return XlsxSharedStrings::read(xml, text, root, -1, strings, &problem) && !root;
}

} // namespace

bool XlsxSharedStrings::read(XmlScanner &xml, std::string_view whole, bool &root, qint64 declaredSize,
                             std::vector<QString> &strings, QString *problem)
{
    QString entry;
    for (;;) {
        switch (xml.next()) {
        case XmlScanner::Start:
            if (root) {
                root = false;
                if (declaredSize >= 0)
                    reserve(strings, xml.attribute("uniqueCount"), declaredSize);
            } else if (xml.name() == "si") {
                // Entries of the common form are read straight from the bytes, as
                // many in a row as there are; the scanner goes on after them.
                const size_t at = size_t(xml.offset());
                size_t next = at;
                while (!whole.empty() && readPlainEntry(whole, &next, strings)) {
                }
                if (next > at) {
                    xml.skipTo(qint64(next));
                } else {
                    if (!XlsxSheetParser::readRichText(xml, &entry, problem))
                        return false;
                    strings.push_back(std::move(entry));
                }
            }
            break;
        case XmlScanner::Eof:
            return true;
        case XmlScanner::Error:
            *problem = xml.errorString();
            return false;
        default:
            break;
        }
    }
}

bool XlsxSharedStrings::announcedCount(std::string_view uniqueCount, qint64 declaredSize, quint32 *count)
{
    quint64 n = 0;
    bool valid = !uniqueCount.empty() && uniqueCount.size() <= 10;
    for (char c : uniqueCount) {
        valid = valid && c >= '0' && c <= '9';
        n = n * 10 + quint64(c - '0');
    }
    if (!valid || n > 0xFFFFFFFFu || n > quint64(std::max<qint64>(0, declaredSize)) / 5)
        return false;
    *count = quint32(n);
    return true;
}

void XlsxSharedStrings::reserve(std::vector<QString> &strings, std::string_view uniqueCount, qint64 declaredSize)
{
    // A count that cannot be true reserves nothing: the vector grows as read.
    quint32 count = 0;
    if (!announcedCount(uniqueCount, declaredSize, &count))
        return;
    strings.reserve(strings.size() + size_t(count));
    // Filled at once: large pages spare most of the faults of fresh memory.
    LargePageAllocator<char>::advise(strings.data() + strings.size(), size_t(count) * sizeof(QString));
}

bool XlsxSharedStrings::readInPieces(const std::function<qint64(char *, qint64)> &reader, qint64 declaredSize,
                                     std::vector<QString> &strings, qsizetype pieceBytes, qint64 readBytes)
{
    // Buffers of pieces read and taken back, for later ones (as many as pieces are
    // on their way at once): fresh memory costs a fault per page.
    std::mutex spareMutex;
    std::vector<std::string> spareXml;
    std::vector<std::vector<QString>> spareStrings;
    auto read = [&](Piece &piece) {
        {
            std::lock_guard<std::mutex> lock(spareMutex);
            if (!spareStrings.empty()) {
                piece.strings = std::move(spareStrings.back());
                spareStrings.pop_back();
            }
        }
        piece.ok = readPiece(piece.xml, piece.first, piece.strings);
        piece.xml.clear();
        std::lock_guard<std::mutex> lock(spareMutex);
        spareXml.push_back(std::move(piece.xml));
    };
    bool ok = true;
    auto take = [&](Piece &piece) {
        ok = ok && piece.ok;
        if (!ok)
            return;
        strings.insert(strings.end(), std::make_move_iterator(piece.strings.begin()),
                       std::make_move_iterator(piece.strings.end()));
        piece.strings.clear();
        std::lock_guard<std::mutex> lock(spareMutex);
        spareStrings.push_back(std::move(piece.strings));
    };
    // The sheets are read at the same time, on most of the cores.
    OrderedPieces<Piece> pieces(std::clamp(int(std::thread::hardware_concurrency()) / 2 - 1, 1, 3), read, take);
    auto submit = [&](std::string xml, bool first) {
        Piece piece;
        piece.xml = std::move(xml);
        piece.first = first;
        pieces.submit(std::move(piece));
    };
    // Room for the count the table's root announces.
    auto reserveAnnounced = [&](std::string_view head) {
        XmlScanner xml(head);
        XmlScanner::Token token;
        while ((token = xml.next()) != XmlScanner::Start && token != XmlScanner::Eof && token != XmlScanner::Error) {
        }
        if (token == XmlScanner::Start)
            reserve(strings, xml.attribute("uniqueCount"), declaredSize);
    };

    std::string pending;
    pending.reserve(size_t(pieceBytes + readBytes));
    bool first = true;
    bool reserved = false;
    for (;;) {
        const qint64 n = XlsxSheetParser::readOnto(pending, reader, readBytes);
        if (n < 0)
            ok = false;
        if (n <= 0 || !ok)
            break;
        if (!reserved) {
            reserved = true;
            reserveAnnounced(pending);
        }
        if (qsizetype(pending.size()) < pieceBytes)
            continue;
        const qsizetype cut = XlsxSheetParser::lastStartTag(pending, "si");
        if (cut <= 0) {
            if (qsizetype(pending.size()) > kLongestPiece)
                ok = false;
            continue;
        }
        std::string rest;
        {
            std::lock_guard<std::mutex> lock(spareMutex);
            if (!spareXml.empty()) {
                rest = std::move(spareXml.back());
                spareXml.pop_back();
            }
        }
        rest.reserve(size_t(pieceBytes + readBytes));
        rest.assign(pending, size_t(cut));
        pending.resize(size_t(cut));
        submit(std::move(pending), first);
        first = false;
        pending = std::move(rest);
    }
    if (ok)
        submit(std::move(pending), first);
    pieces.finish();
    return ok;
}

} // namespace wb
