#include "CoordinateDisplay.h"

#include "Language.h"
#include "SheetTexts.h"

namespace {

QString Html(QStringView text)
{
    return text.toString().toHtmlEscaped();
}

CoordinateLines ShortLines(const SheetTexts &grid, int aCol, int aRow)
{
    CoordinateLines lines;
    lines.col = aCol < 0 ? 0 : aCol;
    lines.row = aRow <= 0 ? 1 : aRow;
    const QString place = u' ' + UIText[238] + QString::number(lines.row) + u'/' + UIText[239]
                          + QString::number(qint64(lines.col) + 1) + u" ("
                          + ColumnIndexToColumnLetter(lines.col + 1) + u')';
    lines.label = place + u"   " + grid.text(0, lines.col) + u": " + grid.text(lines.row, lines.col);
    lines.html = place;
    return lines;
}

} // namespace

CoordinateLines CoordVoidLines(const SheetTexts &grid, int aCol, int aRow)
{
    return ShortLines(grid, aCol, aRow);
}

CoordinateLines CoordLines(const SheetTexts &grid, int aCol, int aRow,
                           const CoordinateContext &context)
{
    CoordinateLines lines = ShortLines(grid, aCol, aRow);
    lines.html += u"   " + UIText[240] + u": <b>" + Html(context.uniqueCodeLabel) + u"</b> "
                  + u"   " + UIText[241] + u": <b>" + Html(grid.text(lines.row, context.uniqueCodeX))
                  + u"</b>";
    if (!context.groupingCode.isEmpty()) {
        lines.html += u"   " + UIText[242] + u": <b>"
                      + Html(grid.text(lines.row, context.groupingX)) + u"</b>";
    }
    if (context.showTag) {
        const QString tag = ReturnItemTag(grid, lines.col, lines.row, context.sheet,
                                          context.uniqueCode, context.uniqueCodeX, context.method);
        lines.html += u"   " + UIText[243] + u": <b>" + Html(tag) + u"</b>";
    }
    return lines;
}
