#pragma once

#include "WorkbookData.h"
#include "WorkbookError.h"

namespace wb {

class XmlScanner;

// Reads the cells of one worksheet part into the store, streaming.
class XlsxSheetParser
{
public:
    // sharedStrings: how many entries of data.strings belong to the shared string
    // table. where: the sheet's name, for messages.
    static bool parse(XmlScanner &xml, quint32 sharedStrings, const QString &where, WorkbookData &data,
                      SheetData &sheet, Error *error);
    // Reads the text of an <si> or <is> element (the scanner stands on its start
    // tag): plain text or rich-text runs joined, phonetic runs left out.
    static bool readRichText(XmlScanner &xml, QString *text, QString *problem);
    // A number as written in a part ("1.5", "-2E-3").
    static bool parseNumber(std::string_view raw, double *value);
    // An ISO 8601 date/time ("2024-03-15T10:30:00") as a serial.
    static bool parseIsoDate(std::string_view raw, bool date1904, double *serial);
};

} // namespace wb
