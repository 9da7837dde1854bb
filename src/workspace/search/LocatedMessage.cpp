/*
 * Turns a messages-list line back into the grid cell it names, giving NotLocated, BadNumber with a
 * message, or Located with grid, column and row.
 */
#include "LocatedMessage.h"

#include "PlatformInteger.h"
#include "Universal.h"

LocatedCell ReadLocatedLine(QStringView line)
{
    LocatedCell cell;
    const qsizetype at = line.lastIndexOf(u" (_g");
    if (line.isEmpty() || at < 0)
        return cell;
    // The appended ")" ensures a closing marker follows the row digits, even when the line is cut
    // right after them.
    const QString s = line.mid(at).toString() + u')';
    const QString numbers[] = {ExtractBetween(s, u"_g", u"_x"), ExtractBetween(s, u"_x", u"_y"),
                               ExtractBetween(s, u"_y", u")")};
    int values[3] = {};
    for (int i = 0; i < 3; ++i) {
        const auto value = ParsePlatformInteger(numbers[i]);
        // The first number that fails to parse ends the reading, and later numbers are not looked
        // at.
        if (!value) {
            cell.kind = LocatedCell::Kind::BadNumber;
            cell.error = u'\'' + numbers[i] + u"' is not a valid integer value";
            return cell;
        }
        values[i] = *value;
    }
    cell.kind = LocatedCell::Kind::Located;
    cell.grid = values[0];
    cell.col = values[1];
    cell.row = values[2];
    return cell;
}
