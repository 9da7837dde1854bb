/*
 * Writes and reads the blank-separated selection strings. Grid indices become 1-based numbers when
 * written. Reading splits the text into tokens, decodes each into a prefix and an integer, matches
 * the prefixes against the forms, and HighlightFor maps the decoded kind back to 0-based targets
 * for the grid. Index arithmetic goes through 64-bit values so the largest or smallest int does
 * not overflow.
 */
#include "SelectionString.h"

#include "PlatformInteger.h"

#include <QList>

#include <array>

namespace {

struct Token
{
    QStringView prefix;
    int number = 0;
};

// Splits at every blank, keeping empty pieces; an empty text gives no token.
QList<QStringView> SplitAtBlanks(QStringView s)
{
    QList<QStringView> tokens;
    if (s.isEmpty())
        return tokens;
    qsizetype start = 0;
    for (;;) {
        const qsizetype at = s.indexOf(u' ', start);
        if (at < 0)
            break;
        tokens.append(s.mid(start, at - start));
        start = at + 1;
    }
    // A trailing blank leaves start equal to s.size(), so this gives an empty last token: "c_3 "
    // splits into "c_3" and "", two tokens.
    tokens.append(s.mid(start));
    return tokens;
}

bool DecodeToken(QStringView token, Token &out, QString &error)
{
    const qsizetype underscore = token.indexOf(u'_');
    // Without an underscore the whole token is the number and the prefix is a null view, which
    // equals none of the prefixes compared, so "5" matches no form.
    const QStringView numberText = underscore < 0 ? token : token.mid(underscore + 1);
    out.prefix = underscore < 0 ? QStringView() : token.left(underscore);
    const auto number = ParsePlatformInteger(numberText);
    if (!number) {
        error = u'\'' + numberText.toString() + u"' is not a valid integer value in the selection "
                u"token '" + token.toString() + u'\'';
        return false;
    }
    out.number = *number;
    return true;
}

// The 0-based index of a 1-based number; wraps like 32-bit arithmetic instead
// of overflowing on the smallest integer.
int MinusOne(int n)
{
    return int(qint64(n) - 1);
}

} // namespace

QString CellSelectionString(int col, int row)
{
    // qint64 keeps col + 1 from overflowing when col is the largest int.
    return u"c_" + QString::number(qint64(col) + 1) + u" r_" + QString::number(qint64(row) + 1);
}

SelectionTexts SelectionFromRange(int startCol, int startRow, int endCol, int endRow)
{
    SelectionTexts t;
    t.initCol = QString::number(qint64(startCol) + 1);
    t.endCol = QString::number(qint64(endCol) + 1);
    t.initRow = QString::number(qint64(startRow) + 1);
    t.endRow = QString::number(qint64(endRow) + 1);
    // Comparing the texts compares the numbers, since QString::number gives one spelling for each
    // value.
    if (t.initCol != t.endCol || t.initRow != t.endRow) {
        t.selItem = u"ci_" + t.initCol + u" cf_" + t.endCol + u" ri_" + t.initRow + u" rf_"
                    + t.endRow;
    } else {
        t.selItem = u"c_" + t.initCol + u" r_" + t.initRow;
    }
    return t;
}

DecodedSelection DecodeCoord(QStringView s, int gridRows, int gridColumns)
{
    DecodedSelection d;
    const QList<QStringView> pieces = SplitAtBlanks(s);
    const qsizetype count = pieces.size();
    // Any other count, three included, returns None with no error, before any token is read.
    if (count != 1 && count != 2 && count != 4)
        return d;

    std::array<Token, 4> t;
    for (qsizetype i = 0; i < count; ++i) {
        // The first token that does not read stops the decode with error set and kind still None;
        // the tokens after it are not read.
        if (!DecodeToken(pieces[i], t[size_t(i)], d.error))
            return d;
    }

    if (count == 1) {
        if (t[0].prefix == u"c") {
            d = {SelectionKind::Column, t[0].number, t[0].number, 1, gridRows, {}};
        } else if (t[0].prefix == u"r") {
            d = {SelectionKind::Row, 1, gridColumns, t[0].number, t[0].number, {}};
        }
    } else if (count == 2) {
        if (t[0].prefix == u"c" && t[1].prefix == u"r") {
            d = {SelectionKind::Cell, t[0].number, t[0].number, t[1].number, t[1].number, {}};
        } else if (t[0].prefix == u"ci" && t[1].prefix == u"cf") {
            // The other axis stays 0: "ci_2 cf_4" gives c1 = 2, c2 = 4, r1 = r2 = 0.
            d = {SelectionKind::ColumnRange, t[0].number, t[1].number, 0, 0, {}};
        } else if (t[0].prefix == u"ri" && t[1].prefix == u"rf") {
            d = {SelectionKind::RowRange, 0, 0, t[0].number, t[1].number, {}};
        }
    } else if (t[0].prefix == u"ci" && t[1].prefix == u"cf" && t[2].prefix == u"ri"
               && t[3].prefix == u"rf") {
        d = {SelectionKind::Rectangle, t[0].number, t[1].number, t[2].number, t[3].number, {}};
    }
    return d;
}

SelectionTarget HighlightFor(const DecodedSelection &d)
{
    SelectionTarget t;
    switch (d.kind) {
    case SelectionKind::None:
        break;
    case SelectionKind::Cell:
        t = {SelectionTarget::Cell, MinusOne(d.c1), MinusOne(d.r1), MinusOne(d.c1), MinusOne(d.r1)};
        break;
    case SelectionKind::Column:
    case SelectionKind::ColumnRange:
        // A range highlights only its first column: "ci_2 cf_4" becomes Column with col 1, and c2
        // is dropped; rows are handled the same way below.
        t = {SelectionTarget::Column, MinusOne(d.c1), 0, MinusOne(d.c1), 0};
        break;
    case SelectionKind::Row:
    case SelectionKind::RowRange:
        t = {SelectionTarget::Row, 0, MinusOne(d.r1), 0, MinusOne(d.r1)};
        break;
    case SelectionKind::Rectangle:
        t = {SelectionTarget::Range, MinusOne(d.c1), MinusOne(d.r1), MinusOne(d.c2), MinusOne(d.r2)};
        break;
    }
    return t;
}
