/*
 * Checks the cell texts of a workbook against expected sheet exports on disk. Each sheet that has
 * a <base>-<sheet>.csv file in the folder is compared cell by cell with the texts the book fills
 * in. An override file can replace the expected text of single cells. A number the export wrote in
 * full is accepted when the book shows it in General format. Each mismatch becomes one line.
 */
#include "ExpectedTexts.h"

#include "CellReference.h"
#include "NumberFormat.h"
#include "SheetTexts.h"
#include "Workbook.h"

#include <QFile>
#include <QHash>

namespace {

// Excel's texts for the cells of one book where LibreOffice shows another,
// keyed by sheet and A1 reference.
QHash<QString, QString> excelTexts(const QString &folder, const QString &base)
{
    // Reads <folder>-excel.tsv, which sits beside the folder. It holds tab-separated lines of
    // book, sheet, A1 reference and text, and empty lines and lines starting with # are skipped. A
    // missing file means no overrides. Lines for other books or with fewer than four fields are
    // ignored. A trailing CR stays in the text until compare strips it.
    QHash<QString, QString> texts;
    QFile file(folder + QStringLiteral("-excel.tsv"));
    if (!file.open(QIODevice::ReadOnly))
        return texts;
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const QStringList f = QString::fromUtf8(line).split(u'\t');
        if (f.size() >= 4 && f[0] == base)
            texts.insert(f[1] + u'!' + f[2], f[3]);
    }
    return texts;
}

} // namespace

// Splits tab-separated rows on LF. A quote opens quoting only at the start of a field, a doubled
// quote inside quotes is a literal quote, and tabs and line ends inside quotes stay in the field,
// so a\t"b""c"\n gives the row a, b"c. CRs outside quotes are dropped. A last row without a line
// end is still kept, and a missing file gives no rows.
std::vector<QStringList> ExpectedTexts::readCsv(const QString &path)
{
    std::vector<QStringList> rows;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return rows;
    const QString text = QString::fromUtf8(file.readAll());
    QStringList row;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == u'"') {
                if (i + 1 < text.size() && text[i + 1] == u'"') {
                    field += u'"';
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                field += c;
            }
        } else if (c == u'"' && field.isEmpty()) {
            quoted = true;
        } else if (c == u'\t') {
            row << field;
            field.clear();
        } else if (c == u'\n') {
            row << field;
            field.clear();
            rows.push_back(row);
            row.clear();
        } else if (c != u'\r') {
            field += c;
        }
    }
    if (!field.isEmpty() || !row.isEmpty()) {
        row << field;
        rows.push_back(row);
    }
    return rows;
}

QStringList ExpectedTexts::compare(const wb::Workbook &book, const QString &folder, const QString &base,
                                   int *compared)
{
    QStringList differences;
    *compared = 0;
    const QHash<QString, QString> excel = excelTexts(folder, base);
    for (int s = 1; s <= book.sheetCount(); ++s) {
        const QString path = folder + u'/' + base + u'-' + book.sheetName(s) + QStringLiteral(".csv");
        if (!QFile::exists(path))
            continue;
        // Only sheets that have an export are counted, and compared must not be null.
        ++*compared;
        const std::vector<QStringList> expected = readCsv(path);
        SheetTexts texts;
        book.fillTexts(s, texts);
        // The area is the larger of both sizes in each direction, so a cell present on one side
        // only is compared with an empty string.
        int rows = std::max<int>(texts.rowCount(), int(expected.size()));
        int cols = texts.columnCount();
        for (const QStringList &r : expected)
            cols = std::max<int>(cols, int(r.size()));
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < cols; ++c) {
                QString want = r < int(expected.size()) && c < expected[size_t(r)].size() ? expected[size_t(r)][c]
                                                                                          : QString();
                // CellReference takes the 1-based row and column.
                const auto fromExcel = excel.constFind(
                    book.sheetName(s) + u'!' + QString::fromStdString(wb::CellReference::toString(r + 1, c + 1)));
                if (fromExcel != excel.constEnd())
                    want = *fromExcel;
                QString got = texts.textString(r, c);
                // The export writes line ends as LF only.
                got.remove(u'\r');
                want.remove(u'\r');
                // The export writes numbers shown as "General" with every digit, where a
                // cell of normal width shows eleven characters.
                bool isNumber = false;
                const double value = want.toDouble(&isNumber);
                if (got != want && isNumber && got == wb::formatGeneral(value))
                    continue;
                if (got != want)
                    differences << QStringLiteral("%1!R%2C%3: got \"%4\", expected \"%5\"")
                                       .arg(book.sheetName(s))
                                       .arg(r + 1)
                                       .arg(c + 1)
                                       .arg(got, want);
            }
        }
    }
    return differences;
}
