#pragma once

#include "WorkbookData.h"
#include "WorkbookError.h"

#include <functional>
#include <string>

namespace wb {

class XmlScanner;

// Reads the cells of one worksheet part into the store, streaming.
class XlsxSheetParser
{
public:
    // sharedStrings: how many entries the shared string table holds. where: the
    // sheet's name, for messages. The sheet's own texts (inline strings, text
    // results, errors) are appended to texts; the one appended at texts[i] takes
    // the index firstText + i in the store's strings. A sheet of more than maxCells
    // cells is refused (ErrorCode::TooLarge).
    static bool parse(XmlScanner &xml, quint32 sharedStrings, const QString &where, bool date1904,
                      std::vector<QString> &texts, quint32 firstText, qint64 maxCells, SheetData &sheet,
                      Error *error);
    // The same for a large part read from reader, cut at row boundaries into pieces
    // that several threads scan at once. False when the pieces cannot be scanned
    // apart (a fault, a row without its number, markup cut in two, the cell limit):
    // the caller then clears what was added and scans the part whole with parse(),
    // which finds and words the fault; the result is the same either way.
    // partSize: the size the part is declared to unpack to (-1 unknown), which
    // with the part's <dimension> sizes the store.
    static bool parseInPieces(const std::function<qint64(char *, qint64)> &reader, qint64 partSize,
                              quint32 sharedStrings, const QString &where, bool date1904,
                              std::vector<QString> &texts, quint32 firstText, qint64 maxCells, SheetData &sheet);
    // How many cells the <dimension> at the start of a sheet part (head: its first
    // bytes) spans, or -1 when head holds none before the cells, or a malformed one.
    static qint64 dimensionCells(std::string_view head);
    // Where the last row start tag ("<row", any prefix) of a stretch of a sheet
    // part begins, or -1: a place to cut the part into pieces of whole rows.
    static qsizetype lastRowStart(std::string_view text);
    // Where the last start tag named name (any prefix) of a stretch of XML
    // begins, or -1.
    static qsizetype lastStartTag(std::string_view text, std::string_view name);
    // Reads up to size more bytes from reader straight onto the end of pending;
    // returns what the reader returned (0 at the end, negative on a failure).
    static qint64 readOnto(std::string &pending, const std::function<qint64(char *, qint64)> &reader, qint64 size);
    // The message for a sheet past the cell limit.
    static Message tooManyCells(const QString &where, qint64 maxCells);
    // Reads the text of an <si> or <is> element (the scanner stands on its start
    // tag): plain text or rich-text runs joined, phonetic runs left out.
    static bool readRichText(XmlScanner &xml, QString *text, Message *problem);
    // A number as written in a part ("1.5", "-2E-3").
    static bool parseNumber(std::string_view raw, double *value);
    // An ISO 8601 date/time ("2024-03-15T10:30:00") as a serial.
    static bool parseIsoDate(std::string_view raw, bool date1904, double *serial);
};

} // namespace wb
