/*
 * Cuts a read-back link tag into its four parts by wrapping it in markers and slicing between
 * them, either as owned strings or as views into a reusable buffer, and builds the HTML developer
 * line that shows those parts for a grid.
 */
#include "ReadBackTag.h"

#include "Language.h"
#include "Universal.h"
#include "ShownText.h"

ReadBackTagParts ReadBackTagParts::fromTag(QStringView tag)
{
    QString buffer;
    // toParts copies the views before this local buffer goes out of scope.
    return ReadBackTagViews::fromTag(tag, buffer).toParts();
}

ReadBackTagViews ReadBackTagViews::fromTag(QStringView tag, QString &buffer)
{
    // resize(0) empties the buffer but keeps its room, so reusing it costs no allocation; views
    // returned by an earlier call go stale here.
    buffer.resize(0);
    buffer.append(u"=*Y*=");
    buffer.append(tag);
    buffer.append(u"=*K*=");
    const QStringView wrapped = buffer;
    ReadBackTagViews views;
    views.sheetLabel = ExtractBetweenView(wrapped, u"=*Y*=", u"_1_");
    views.p1 = ExtractBetweenView(wrapped, u"_1_", u"_2_");
    views.p2 = ExtractBetweenView(wrapped, u"_2_", u"_3_");
    views.p3 = ExtractBetweenView(wrapped, u"_3_", u"=*K*=");
    return views;
}

ReadBackTagParts ReadBackTagViews::toParts() const
{
    return {sheetLabel.toString(), p1.toString(), p2.toString(), p3.toString()};
}

QString ReadBackDisplayLine(int grid, const ReadBackTagParts &parts)
{
    return UIText[244] + u": <b>" + QString::number(grid) + u"</b> " + UIText[246] + u": <b>"
           + ShownText::Html(parts.sheetLabel) + u"</b> " + UIText[247] + u": <b>"
           + ShownText::Html(parts.p1) + u"</b> " + UIText[248] + u": <b>"
           + ShownText::Html(parts.p2) + u"</b> " + UIText[249] + u": <b>"
           + ShownText::Html(parts.p3) + u"</b>";
}
