#include "ReadBackTag.h"

#include "Language.h"

namespace {

// The text of s after the first start marker, up to the first end marker
// after it; empty when no end marker follows. A missing start marker makes
// the text begin at index startMarker.size() - 1.
QString Between(QStringView s, QStringView startMarker, QStringView endMarker)
{
    const qsizetype at = s.indexOf(startMarker);
    const qsizetype from = at < 0 ? startMarker.size() - 1 : at + startMarker.size();
    const QStringView rest = s.mid(qMin(from, s.size()));
    const qsizetype end = rest.indexOf(endMarker);
    return end < 0 ? QString() : rest.left(end).toString();
}

} // namespace

ReadBackTagParts ReadBackTagParts::fromTag(QStringView tag)
{
    const QString wrapped = u"=*Y*=" + tag + u"=*K*=";
    ReadBackTagParts parts;
    parts.sheetLabel = Between(wrapped, u"=*Y*=", u"_1_");
    parts.p1 = Between(wrapped, u"_1_", u"_2_");
    parts.p2 = Between(wrapped, u"_2_", u"_3_");
    parts.p3 = Between(wrapped, u"_3_", u"=*K*=");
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
