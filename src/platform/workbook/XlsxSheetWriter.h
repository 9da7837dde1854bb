#pragma once

#include "WorkbookData.h"
#include "WorkbookError.h"

#include <QByteArray>

#include <functional>
#include <string>
#include <vector>

namespace wb {

// Rewrites one worksheet part with the edited cells put in, copying every other
// byte of the part as it was (other cells keep their formulas, styles and types).
class XlsxSheetWriter
{
public:
    struct Result
    {
        // Cells that held a formula before the user overwrote them (for the calc chain).
        std::vector<std::pair<int, int>> overwrittenFormulas;
    };
    // Where the new part goes, piece by piece (a buffer, a compressor).
    using Sink = std::function<void(const char *data, qsizetype size)>;
    // stringIndex gives the shared string index of a text, or -1 to write it inline.
    static bool rewrite(const QByteArray &part, const SheetData &sheet,
                        const std::function<qint64(const QString &)> &stringIndex, QByteArray *out,
                        Result *result, Message *problem);
    // The same, the new part written to sink (which sees only part of it on failure).
    static bool rewrite(const QByteArray &part, const SheetData &sheet,
                        const std::function<qint64(const QString &)> &stringIndex, const Sink &sink,
                        Result *result, Message *problem);
    // The same over a part read as a stream (reader: fills a buffer, returns the
    // count, 0 at the end, -1 on a fault), taken in pieces of whole rows, so that
    // the part never sits in memory whole (a row longer than a piece is held
    // whole). False on any fault, and where the part cannot be cut between rows
    // (markup that hides a row start): sink has then
    // seen part of the result, and the caller rewrites the part whole with the
    // form above, which finds and words the fault; the result is the same either way.
    static bool rewriteStream(const std::function<qint64(char *, qint64)> &reader, const SheetData &sheet,
                              const std::function<qint64(const QString &)> &stringIndex, const Sink &sink,
                              Result *result);
    // A start tag with attribute name set to value (replaced or added).
    static std::string setAttribute(std::string_view tag, std::string_view name, std::string_view value);
    static std::string removeAttribute(std::string_view tag, std::string_view name);
    // "x:" for "<x:row ...>", "" without a prefix.
    static std::string prefixOf(std::string_view tag);
};

} // namespace wb
