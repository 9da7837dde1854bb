#pragma once

#include <QString>
#include <QStringView>

// The parts of a link tag read back from the layout program. The tag is
// wrapped as "=*Y*=" + tag + "=*K*=" and each part is cut with ExtractBetween
// (Universal.h): the text after the first start marker up to the next end
// marker, empty when the end marker does not follow; when the start marker is
// missing the text is taken from just before where a start marker of that
// length would end:
//   sheetLabel  between "=*Y*=" and "_1_"  (the sheet label of CREF; unused by the look-up)
//   p1          between "_1_" and "_2_"    (the column title)
//   p2          between "_2_" and "_3_"    (the unique-code column's title)
//   p3          between "_3_" and "=*K*="  (the row's unique-code value)
// Tags of the absolute methods (CA, CAEF) hold no "_3_": p2 comes out empty.
struct ReadBackTagParts
{
    QString sheetLabel;
    QString p1;
    QString p2;
    QString p3;

    static ReadBackTagParts fromTag(QStringView tag);
};

// The same parts as views into a wrapped copy of the tag made in buffer, which
// can serve tag after tag without a new allocation; the views hold while buffer
// is left alone.
struct ReadBackTagViews
{
    QStringView sheetLabel;
    QStringView p1;
    QStringView p2;
    QStringView p3;

    static ReadBackTagViews fromTag(QStringView tag, QString &buffer);
    ReadBackTagParts toParts() const;
};

// The developer line that shows a read-back tag being looked up in grid:
// UIText 244 + ": <b>" + grid + "</b> " + UIText 246 + ": <b>" + sheet label +
// "</b> " + UIText 247 + ": <b>" + p1 + "</b> " + UIText 248 + ": <b>" + p2 +
// "</b> " + UIText 249 + ": <b>" + p3 + "</b>", the parts HTML-escaped.
QString ReadBackDisplayLine(int grid, const ReadBackTagParts &parts);
