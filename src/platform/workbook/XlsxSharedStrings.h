#pragma once

#include "WorkbookMessage.h"

#include <QString>

#include <functional>
#include <string_view>
#include <vector>

namespace wb {

class XmlScanner;

// Reads a workbook's shared string table (the texts of its <si> entries, in
// order) cut between entries into pieces that several threads read at once.
class XlsxSharedStrings
{
public:
    // What a piece holds at the least.
    static constexpr qsizetype kPieceBytes = 128 * 1024;

    // Appends the table's entries, read from reader, to strings, each as
    // XlsxSheetParser::readRichText reads it. declaredSize: the unpacked size the
    // package declares for the part (it bounds the room reserved for the count the
    // table announces). An entry with no place to cut within a piece is read with
    // the rest of the table straight on, in one stretch. False when the pieces
    // cannot be read apart (a fault, markup cut in two): the caller then drops what
    // was appended and reads the table whole, which finds and words the fault.
    static bool readInPieces(const std::function<qint64(char *, qint64)> &reader, qint64 declaredSize,
                             std::vector<QString> &strings, qsizetype pieceBytes = kPieceBytes);
    // Appends the entries of a table's XML, from where the scanner stands on, to
    // strings. whole: the buffer the scanner scans when it scans one held in memory
    // (entries of the common form are then read straight from it), else empty.
    // root: whether the next element is the table's root (then room is reserved for
    // the count it announces, unless declaredSize is negative); false once it was
    // met. False with *problem on a fault (the scanner stands on it).
    static bool read(XmlScanner &xml, std::string_view whole, bool &root, qint64 declaredSize,
                     std::vector<QString> &strings, Message *problem);

    // The entry count a table's root announces (uniqueCount), when it is a number
    // that can be true: an entry takes 5 bytes at the least of the part's declared
    // unpacked size. False otherwise.
    static bool announcedCount(std::string_view uniqueCount, qint64 declaredSize, quint32 *count);

private:
    // Reserves room in strings for the entry count a table's root announces
    // (uniqueCount), as far as the part's unpacked size makes it possible.
    static void reserve(std::vector<QString> &strings, std::string_view uniqueCount, qint64 declaredSize);
};

} // namespace wb
