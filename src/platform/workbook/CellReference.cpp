#include "CellReference.h"

#include "WorkbookData.h"

namespace wb {

CellReference::Result CellReference::parse(std::string_view ref, int *row, int *col)
{
    size_t i = 0;
    qint64 c = 0;
    while (i < ref.size()) {
        char ch = ref[i];
        if (ch >= 'a' && ch <= 'z')
            ch = char(ch - 'a' + 'A');
        if (ch < 'A' || ch > 'Z')
            break;
        c = c * 26 + (ch - 'A' + 1);
        if (c > kMaxColumns)
            return OutOfRange;
        ++i;
    }
    if (i == 0 || i == ref.size())
        return Malformed;
    qint64 r = 0;
    for (; i < ref.size(); ++i) {
        const char ch = ref[i];
        if (ch < '0' || ch > '9')
            return Malformed;
        r = r * 10 + (ch - '0');
        if (r > kMaxRows)
            return OutOfRange;
    }
    if (r == 0)
        return Malformed;
    *row = int(r);
    *col = int(c);
    return Ok;
}

std::string CellReference::toString(int row, int col)
{
    return columnName(col).toStdString() + std::to_string(row);
}

QString CellReference::columnName(int col)
{
    QString name;
    while (col > 0) {
        const int rem = (col - 1) % 26;
        name.prepend(QChar(u'A' + rem));
        col = (col - 1) / 26;
    }
    return name;
}

} // namespace wb
