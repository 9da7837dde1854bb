/*
 * Finds repeated unique codes in one column of a sheet, either by exact text, sorting a list of
 * views into the sheet, or by the normalised code a link tag carries, through CodeTagIndex. It
 * also builds the located messages-list line for each duplicate.
 */
#include "UniqueCodeCheck.h"

#include "CodeTagIndex.h"
#include "SheetTexts.h"

#include <algorithm>
#include <utility>

QString ZeroPad(int n)
{
    QString s = QString::number(n);
    if (s.size() < 7)
        s.prepend(QString(7 - s.size(), u'0'));
    return s;
}

UniqueCodeReport CheckUniqueCodes(const SheetTexts &texts, int codeColumn)
{
    UniqueCodeReport report;
    if (codeColumn < 0 || codeColumn >= texts.columnCount())
        return report;
    // The work list: (code, row) of every row with a code. Sorting by code, then
    // row, puts the entries of one code next to each other in row order.
    std::vector<std::pair<QStringView, int>> list;
    list.reserve(size_t(std::max(0, texts.rowCount() - 1)));
    // Row 0 holds the titles, so the scan starts at 1; the views point into texts and are used
    // only while it is alive.
    for (int r = 1; r < texts.rowCount(); ++r) {
        const QStringView code = texts.text(r, codeColumn);
        if (!code.isEmpty())
            list.emplace_back(code, r);
    }
    // Ties on the code are broken by row, so the rows of one code come out in row order.
    std::sort(list.begin(), list.end(), [](const auto &a, const auto &b) {
        const int c = a.first.compare(b.first, Qt::CaseSensitive);
        return c != 0 ? c < 0 : a.second < b.second;
    });
    report.entries = qsizetype(list.size());
    for (size_t i = 0; i < list.size();) {
        size_t end = i + 1;
        // Each run of equal codes is found by scanning forward: codes A, B, A in rows 1 to 3 sort
        // to (A,1), (A,3), (B,2), giving two duplicates for A and none for B.
        while (end < list.size() && list[end].first == list[i].first)
            ++end;
        if (end - i > 1) {
            // The code is turned into a QString once per run and reused for every row of that run.
            const QString code = list[i].first.toString();
            for (size_t k = i; k < end; ++k)
                report.duplicates.push_back({code, list[k].second});
        }
        i = end;
    }
    return report;
}

UniqueCodeReport CheckUniqueCodeTags(const SheetTexts &texts, int codeColumn)
{
    UniqueCodeReport report;
    if (codeColumn < 0 || codeColumn >= texts.columnCount())
        return report;
    // A firstRow of 1 leaves the title row out of the index, matching the exact check.
    const CodeTagIndex index(texts, codeColumn, 1);
    report.entries = index.rowsWithCode();
    for (const std::vector<int> &rows : index.sharedGroups()) {
        for (int r : rows)
            report.duplicates.push_back({texts.textString(r, codeColumn), r});
    }
    report.withoutCode = index.rowsWithoutCode();
    return report;
}

QString DuplicateCodeLine(const QString &code, int gridSlot, int col, int row)
{
    return code + QString(2000, u' ') + u"(_g" + QString::number(gridSlot) + u"_x" + QString::number(col) + u"_y"
        + ZeroPad(row) + u')';
}
