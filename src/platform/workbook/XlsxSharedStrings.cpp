#include "XlsxSharedStrings.h"

#include "LargePageAllocator.h"
#include "OoxmlText.h"
#include "PieceScan.h"
#include "Utf8Text.h"
#include "WorkbookData.h"
#include "XlsxSheetParser.h"
#include "XmlScanner.h"

#include <algorithm>
#include <cstring>
#include <thread>

namespace wb {

namespace {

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
    strings.push_back(Utf8Text(text, qsizetype(size)));
    if (std::memchr(text, '_', size))
        OoxmlText::unescape(&strings.back());
    *at += start + size + kClose.size();
    return true;
}

// A stretch of whole entries of a table, and the entries read from it.
struct TablePiece : PieceBase
{
    std::vector<QString> strings;

    void clear()
    {
        PieceBase::clear();
        strings.clear();
    }
};


// Reads the entries of one stretch of a table into strings: first, the stretch
// starts the part (its first element is the table's root); every other stretch
// starts at an entry. False when the stretch does not end between entries or
// holds a fault.
bool readPiece(std::string_view text, bool first, std::vector<QString> &strings)
{
    XmlScanner xml(text);
    Message problem;
    bool root = first;
    // The first piece holds the root, or the roles of the elements would shift.
    return XlsxSharedStrings::read(xml, text, root, -1, strings, &problem) && !root;
}

} // namespace

bool XlsxSharedStrings::read(XmlScanner &xml, std::string_view whole, bool &root, qint64 declaredSize,
                             std::vector<QString> &strings, Message *problem)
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
            *problem = xml.error();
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
                                     std::vector<QString> &strings, qsizetype pieceBytes)
{
    // The sheets are read at the same time, on most of the cores.
    PieceScan<TablePiece> pieces(
        std::clamp(int(std::thread::hardware_concurrency()) / 2 - 1, 1, 3), pieceBytes,
        [](TablePiece &piece) { piece.ok = readPiece(piece.text(), piece.first, piece.strings); },
        [&strings](TablePiece &piece) {
            strings.insert(strings.end(), std::make_move_iterator(piece.strings.begin()),
                           std::make_move_iterator(piece.strings.end()));
            return true;
        });
    // Room for the count the table's root announces, before any entry is stored.
    const auto reserveAnnounced = [&](std::string_view head) {
        XmlScanner xml(head);
        XmlScanner::Token token;
        while ((token = xml.next()) != XmlScanner::Start && token != XmlScanner::Eof && token != XmlScanner::Error) {
        }
        if (token == XmlScanner::Start)
            reserve(strings, xml.attribute("uniqueCount"), declaredSize);
    };
    // An entry with no place to cut within a piece is read as a stream, up to the
    // next entry.
    const auto readOn = [&strings](const std::function<qint64(char *, qint64)> &rest, bool first, std::string *left) {
        XmlScanner xml(rest);
        xml.splitLongTexts();
        bool root = first;
        QString entry;
        Message problem;
        for (;;) {
            switch (xml.next()) {
            case XmlScanner::Start:
                if (root) {
                    root = false;
                } else if (xml.name() == "si") {
                    if (xml.offset() > 0) {
                        left->assign(xml.unscanned());
                        return true;
                    }
                    if (!XlsxSheetParser::readRichText(xml, &entry, &problem))
                        return false;
                    strings.push_back(std::move(entry));
                }
                break;
            case XmlScanner::Eof:
                return !root;
            case XmlScanner::Error:
                return false;
            default:
                break;
            }
        }
    };
    return pieces.run(reader, declaredSize, "si", reserveAnnounced, readOn);
}

} // namespace wb
