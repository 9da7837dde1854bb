#include "ReadBackTag.h"

#include "Language.h"
#include "Universal.h"

ReadBackTagParts ReadBackTagParts::fromTag(QStringView tag)
{
    const QString wrapped = u"=*Y*=" + tag + u"=*K*=";
    ReadBackTagParts parts;
    parts.sheetLabel = ExtractBetween(wrapped, u"=*Y*=", u"_1_");
    parts.p1 = ExtractBetween(wrapped, u"_1_", u"_2_");
    parts.p2 = ExtractBetween(wrapped, u"_2_", u"_3_");
    parts.p3 = ExtractBetween(wrapped, u"_3_", u"=*K*=");
    return parts;
}

QString ReadBackDisplayLine(int grid, const ReadBackTagParts &parts)
{
    return UIText[244] + u": <b>" + QString::number(grid) + u"</b> " + UIText[246] + u": <b>"
           + parts.sheetLabel.toHtmlEscaped() + u"</b> " + UIText[247] + u": <b>"
           + parts.p1.toHtmlEscaped() + u"</b> " + UIText[248] + u": <b>"
           + parts.p2.toHtmlEscaped() + u"</b> " + UIText[249] + u": <b>"
           + parts.p3.toHtmlEscaped() + u"</b>";
}
