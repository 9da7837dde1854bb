#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace wb {
class Workbook;
}

// The texts LibreOffice showed for the sheets of a workbook, as its tab-separated
// "as shown" export wrote them (one file "<book>-<sheet>.csv" per sheet), and the
// comparison of a workbook with them.
class ExpectedTexts
{
public:
    // Rows of cells from one exported file.
    static std::vector<QStringList> readCsv(const QString &path);
    // Compares every sheet of book with the files in folder named after base;
    // returns one line per differing cell ("Sheet!B3: got "x", expected "y"").
    // Sheets without a file are skipped; *compared counts the sheets compared.
    // Where Excel, the reference, shows another text than LibreOffice, the file
    // "<folder>-excel.tsv" names the cell and Excel's text (book, sheet, A1
    // reference, text, why; "#" starts a comment line), and that text is expected.
    static QStringList compare(const wb::Workbook &book, const QString &folder, const QString &base,
                               int *compared);
};
