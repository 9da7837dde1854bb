#include "HistoryList.h"

#include "LineListFile.h"

HistoryList HistoryList::fromLines(const QStringList &lines)
{
    HistoryList list;
    for (qsizetype i = 0; i < lines.size() && i < MaxItems; ++i)
        list.items[size_t(i)] = { lines[i], true };
    return list;
}

QStringList HistoryList::lines() const
{
    QStringList out;
    for (const Item &item : items) {
        if (item.shown)
            out << item.path;
    }
    return out;
}

bool HistoryList::read(const QString &path, HistoryList *list, QString *error)
{
    QStringList fileLines;
    if (!LineListFile::load(path, fileLines, error, LineListFile::SettingsFileLimit))
        return false;
    *list = fromLines(fileLines);
    return true;
}

bool HistoryList::write(const QString &path, QString *error) const
{
    return LineListFile::save(path, lines(), error);
}

bool HistoryList::manage(const QString &path)
{
    // A path holding a line break would stand in the file as two entries that name
    // nothing: it is left out of the list, as the project file refuses it.
    if (path.isEmpty() || LineListFile::holdsLineBreak(path))
        return false;
    int found = -1;
    for (int k = 0; k < MaxItems; ++k) {
        if (items[size_t(k)].path == path) {
            found = k;
            break;
        }
    }
    if (found == 0)
        return false;
    // Texts move down; shown states move only when the path is new.
    const int last = found > 0 ? found : MaxItems - 1;
    for (int k = last; k > 0; --k)
        items[size_t(k)].path = items[size_t(k - 1)].path;
    items[0].path = path;
    if (found < 0) {
        for (Item &item : items)
            item.shown = !item.path.isEmpty();
    }
    return true;
}

void HistoryList::clear()
{
    items = {};
}
