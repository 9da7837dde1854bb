#include "LogFile.h"

#include "LineListFile.h"

int CountLogItems(const QStringList &lines)
{
    int count = 0;
    QStringView last;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QString &line = lines.at(i);
        const qsizetype at = line.indexOf(QLatin1String("info"));
        const QStringView part = at < 0 ? QStringView(line) : QStringView(line).sliced(at);
        if (part != last) {
            ++count;
            last = part;
        }
    }
    return count;
}

int CountLogItemsInFile(const QString &path)
{
    QStringList lines;
    if (!LineListFile::load(path, lines))
        return -1;
    return CountLogItems(lines);
}
