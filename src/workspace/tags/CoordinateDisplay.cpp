/*
 * Builds the coordinate texts for a selected cell: a plain label and a list of runs, plain words
 * and bold values, that CoordinateHtml turns into escaped HTML. ShortLines makes the cell-place
 * part that both displays share, and CoordLines appends the unique code, grouping and tag runs to
 * it. FitCoordinateRuns shortens bold runs with ElideMiddle, measuring through the caller's
 * RunMeasure, until the runs fit a given width.
 */
#include "CoordinateDisplay.h"

#include "Language.h"
#include "SheetTexts.h"
#include "ShownText.h"

namespace {

CoordinateLines ShortLines(const SheetTexts &grid, int aCol, int aRow)
{
    CoordinateLines lines;
    // A negative column becomes 0 and a row at or below 0 becomes 1, so selecting the title row
    // shows the first data row's text.
    lines.col = aCol < 0 ? 0 : aCol;
    lines.row = aRow <= 0 ? 1 : aRow;
    const QString place = u' ' + UIText[238] + QString::number(lines.row) + u'/' + UIText[239]
                          + QString::number(qint64(lines.col) + 1) + u" ("
                          + ColumnIndexToColumnLetter(lines.col + 1) + u')';
    lines.label = place + u"   " + grid.text(0, lines.col) + u": " + grid.text(lines.row, lines.col);
    // Only the place goes into runs, so the title and cell text appear in label alone; CoordLines
    // appends its runs after this one.
    lines.runs.append({place, false});
    lines.html = CoordinateHtml(lines.runs);
    return lines;
}

int RunsWidth(const CoordinateRuns &runs, const RunMeasure &measure)
{
    int width = 0;
    for (const CoordinateRun &run : runs)
        width += measure(run.text, run.bold);
    return width;
}

} // namespace

QString CoordinateHtml(const CoordinateRuns &runs)
{
    QString html;
    for (const CoordinateRun &run : runs) {
        if (run.bold)
            html += u"<b>" + ShownText::Html(run.text) + u"</b>";
        else
            html += ShownText::Html(run.text);
    }
    return html;
}

QString CoordinatePlainText(const CoordinateRuns &runs)
{
    QString text;
    for (const CoordinateRun &run : runs)
        text += run.text;
    return text;
}

QString ElideMiddle(QStringView text, qsizetype keep)
{
    if (keep >= text.size())
        return text.toString();
    keep = std::max<qsizetype>(keep, 0);
    // For example, keep 5 of "abcdefgh" gives head 2 and tail 3, so the result is "ab…fgh".
    qsizetype head = keep / 2;
    qsizetype tail = keep - head;
    // A head ending on a high surrogate drops it, and a tail starting on a low surrogate skips it,
    // so the result can keep one or two characters fewer than keep.
    if (head > 0 && text.at(head - 1).isHighSurrogate())
        --head;
    qsizetype tailStart = text.size() - tail;
    if (tail > 0 && text.at(tailStart).isLowSurrogate())
        ++tailStart;
    return text.left(head).toString() + QChar(0x2026) + text.mid(tailStart).toString();
}

CoordinateRuns FitCoordinateRuns(const CoordinateRuns &runs, int room, const RunMeasure &measure)
{
    CoordinateRuns fitted = runs;
    if (RunsWidth(fitted, measure) <= room)
        return fitted;
    std::vector<bool> cut(size_t(runs.size()), false);
    for (;;) {
        // The longest value not yet cut to "…".
        qsizetype pick = -1;
        // Only bold runs longer than one character are candidates, and among equal lengths the
        // earliest run wins.
        for (qsizetype i = 0; i < runs.size(); ++i) {
            if (runs[i].bold && !cut[size_t(i)] && runs[i].text.size() > 1
                && (pick < 0 || runs[i].text.size() > runs[pick].text.size()))
                pick = i;
        }
        // When no bold run is left to cut, the shortest line reached is returned, even if it is
        // still wider than room.
        if (pick < 0)
            return fitted;
        const QString &whole = runs[pick].text;
        // The most characters kept with which the line fits.
        qsizetype low = -1;
        // A low of -1 stands for "not even … fits"; high starts one below the full size because
        // the whole text was already too wide.
        qsizetype high = whole.size() - 1;
        while (low < high) {
            // The midpoint rounds up, so setting low = mid always moves the search forward.
            const qsizetype mid = low + (high - low + 1) / 2;
            fitted[pick].text = ElideMiddle(whole, mid);
            if (RunsWidth(fitted, measure) <= room)
                low = mid;
            else
                high = mid - 1;
        }
        // When nothing fits, keep 0 leaves just "…", the run is marked cut, and the next longest
        // bold run is tried.
        fitted[pick].text = ElideMiddle(whole, std::max<qsizetype>(low, 0));
        if (low >= 0)
            return fitted;
        cut[size_t(pick)] = true;
    }
}

CoordinateLines CoordVoidLines(const SheetTexts &grid, int aCol, int aRow)
{
    return ShortLines(grid, aCol, aRow);
}

CoordinateLines CoordLines(const SheetTexts &grid, int aCol, int aRow,
                           const CoordinateContext &context)
{
    CoordinateLines lines = ShortLines(grid, aCol, aRow);
    CoordinateRuns &runs = lines.runs;
    runs.append({u"   " + UIText[240] + u": ", false});
    runs.append({context.uniqueCodeLabel, true});
    runs.append({QStringLiteral("    ") + UIText[241] + u": ", false});
    // Values are read in the clamped row, so the title row shows the first data row's code.
    runs.append({grid.text(lines.row, context.uniqueCodeX).toString(), true});
    if (!context.groupingCode.isEmpty()) {
        runs.append({u"   " + UIText[242] + u": ", false});
        runs.append({grid.text(lines.row, context.groupingX).toString(), true});
    }
    if (context.showTag) {
        const QString tag = ReturnItemTag(grid, lines.col, lines.row, context.sheet,
                                          context.uniqueCode, context.uniqueCodeX, context.method);
        runs.append({u"   " + UIText[243] + u": ", false});
        runs.append({tag, true});
    }
    // html is rebuilt from all runs and replaces the short one set by ShortLines, while label
    // keeps the short form.
    lines.html = CoordinateHtml(runs);
    return lines;
}
