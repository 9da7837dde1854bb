#include "ImageFields.h"

#include "SheetTexts.h"
#include "Universal.h"

namespace ImageFields {

QList<int> MatchingColumns(const SheetTexts &grid, const QString &list)
{
    QList<int> columns;
    const int count = grid.columnCount();
    for (const QStringView name : QStringView(list).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        if (NamesNoColumn(name))
            continue;
        for (int c = 0; c < count; ++c) {
            if (grid.text(0, c) == name)
                columns.append(c);
        }
    }
    return columns;
}

QString ReturnCoord(const SheetTexts &grid, const QString &list)
{
    QString joined;
    for (const int c : MatchingColumns(grid, list)) {
        if (!joined.isEmpty())
            joined += QLatin1Char(',');
        joined += QString::number(c);
    }
    return QLatin1Char(',') + joined + QLatin1Char(',');
}

bool IsImageField(const SheetTexts &grid, int col, const QString &list)
{
    if (col < 0 || col >= grid.columnCount())
        return false;
    const QStringView title = grid.text(0, col);
    for (const QStringView name : QStringView(list).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        if (title == name && !NamesNoColumn(name))
            return true;
    }
    return false;
}

std::vector<bool> ImageColumns(const SheetTexts &grid, const QString &list)
{
    std::vector<bool> flags(size_t(std::max(grid.columnCount(), 0)), false);
    for (const int c : MatchingColumns(grid, list))
        flags[size_t(c)] = true;
    return flags;
}

bool IsAbsolutePath(const QString &value)
{
    // "\\server" and "//server" begin with "\" or "/" too.
    return value.startsWith(QLatin1Char('/')) || value.startsWith(QLatin1Char('\\'))
        || (value.size() >= 2 && value.at(1) == QLatin1Char(':'));
}

QString FilePath(const QString &value, bool useFolder, const QString &folder)
{
    if (IsAbsolutePath(value) || !useFolder || folder.isEmpty())
        return value;
    return Slash(folder) + value;
}

QString FileName(const QString &path)
{
    const qsizetype slash = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return path.mid(slash + 1);
}

} // namespace ImageFields
