#include "FormulaShifter.h"

#include "WorkbookData.h"

namespace wb {

namespace {

bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'.' || c == u'$' || c == u'\\';
}

int letterValue(QChar c)
{
    const ushort u = c.toUpper().unicode();
    return (u >= 'A' && u <= 'Z') ? u - 'A' + 1 : 0;
}

QString columnName(int col)
{
    QString name;
    while (col > 0) {
        name.prepend(QChar(u'A' + (col - 1) % 26));
        col = (col - 1) / 26;
    }
    return name;
}

// One part of a reference: "$A$1", "B7", "$C" or "12" (whole columns / rows).
struct Part
{
    bool colAbs = false;
    int col = 0; // 0: none
    bool rowAbs = false;
    int row = 0; // 0: none
};

bool parsePart(const QString &token, Part *p)
{
    qsizetype i = 0;
    if (i < token.size() && token[i] == u'$') {
        p->colAbs = true;
        ++i;
    }
    int col = 0;
    const qsizetype letters = i;
    while (i < token.size() && letterValue(token[i])) {
        col = col * 26 + letterValue(token[i]);
        if (col > kMaxColumns)
            return false;
        ++i;
    }
    if (i - letters > 3)
        return false;
    if (i == letters) {
        // No letters: a row number only; a '$' read above belongs to the row.
        p->rowAbs = p->colAbs;
        p->colAbs = false;
    }
    p->col = col;
    if (i < token.size() && token[i] == u'$') {
        if (p->rowAbs)
            return false;
        p->rowAbs = true;
        ++i;
    }
    int row = 0;
    const qsizetype digits = i;
    while (i < token.size() && token[i].isDigit()) {
        row = row * 10 + token[i].digitValue();
        if (row > kMaxRows)
            return false;
        ++i;
    }
    if (i != token.size() || (digits == i && col == 0))
        return false;
    if (digits == i && p->rowAbs)
        return false;
    p->row = row;
    return col != 0 || row != 0;
}

// The shifted text of a part, or empty when it leaves the sheet.
QString shiftPart(const Part &p, int rows, int cols)
{
    QString out;
    if (p.col) {
        const int c = p.colAbs ? p.col : p.col + cols;
        if (c < 1 || c > kMaxColumns)
            return {};
        out += (p.colAbs ? QStringLiteral("$") : QString()) + columnName(c);
    }
    if (p.row) {
        const int r = p.rowAbs ? p.row : p.row + rows;
        if (r < 1 || r > kMaxRows)
            return {};
        out += (p.rowAbs ? QStringLiteral("$") : QString()) + QString::number(r);
    }
    return out;
}

} // namespace

QString FormulaShifter::shift(const QString &formula, int rows, int cols)
{
    QString out;
    out.reserve(formula.size() + 8);
    qsizetype i = 0;
    const qsizetype n = formula.size();
    while (i < n) {
        const QChar c = formula[i];
        if (c == u'"' || c == u'\'') {
            // String literal or quoted sheet name, copied as it is ("" / '' escape the quote).
            qsizetype j = i + 1;
            while (j < n) {
                if (formula[j] == c) {
                    if (j + 1 < n && formula[j + 1] == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            out += formula.mid(i, j + 1 - i);
            i = j + 1;
            continue;
        }
        if (c == u'[') {
            // Structured reference or external book index, copied as it is.
            int depth = 0;
            qsizetype j = i;
            for (; j < n; ++j) {
                if (formula[j] == u'[')
                    ++depth;
                else if (formula[j] == u']' && --depth == 0)
                    break;
            }
            out += formula.mid(i, j + 1 - i);
            i = j + 1;
            continue;
        }
        if (!isNameChar(c)) {
            out += c;
            ++i;
            continue;
        }
        qsizetype j = i;
        while (j < n && isNameChar(formula[j]))
            ++j;
        const QString token = formula.mid(i, j - i);
        // A function name, a sheet name or a defined name is left alone.
        const bool call = j < n && formula[j] == u'(';
        const bool sheet = j < n && formula[j] == u'!';
        const bool rangeEnd = i > 0 && formula[i - 1] == u':';
        const bool rangeStart = j < n && formula[j] == u':';
        Part p;
        bool isRef = !call && !sheet && parsePart(token, &p);
        // "A" or "12" alone is a name or a number; only in "A:C" or "1:3" is it a reference.
        if (isRef && (p.col == 0 || p.row == 0) && !rangeEnd && !rangeStart)
            isRef = false;
        if (isRef && p.col == 0 && p.row != 0 && !rangeStart && !rangeEnd)
            isRef = false;
        // A number like "1E5" or a part of a decimal is not a reference.
        if (isRef && i > 0 && (formula[i - 1].isDigit() || formula[i - 1] == u'.'))
            isRef = false;
        if (!isRef) {
            out += token;
            i = j;
            continue;
        }
        const QString shifted = shiftPart(p, rows, cols);
        out += shifted.isEmpty() ? QStringLiteral("#REF!") : shifted;
        i = j;
    }
    return out;
}

} // namespace wb
