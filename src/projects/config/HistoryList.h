#pragma once

#include <QString>
#include <QStringList>

#include <array>

// The recent-project list: ten places, most recent first, each a project path and
// whether its menu item is shown. "History.cfg" holds the shown paths one per line, at
// most ten, written as a line-list file (UTF-8 with byte-order mark, LF after every
// line, replaced atomically); an empty file is an empty list.
class HistoryList
{
public:
    static constexpr int MaxItems = 10;

    struct Item
    {
        QString path;
        bool shown = false;
        friend bool operator==(const Item &, const Item &) = default;
    };

    // Place k is items[k - 1].
    std::array<Item, MaxItems> items {};

    // The first ten lines, each shown as it stands (an empty line too); later lines are
    // passed over.
    static HistoryList fromLines(const QStringList &lines);
    // The paths of the shown places, in order.
    QStringList lines() const;

    // False when the file cannot be read (*error says why; *list is untouched).
    static bool read(const QString &path, HistoryList *list, QString *error = nullptr);
    bool write(const QString &path, QString *error = nullptr) const;

    // Puts `path` at the top. The first place whose path equals it exactly decides:
    // place 1 changes nothing; place k moves places 1 to k-1 one down; none moves every
    // place one down (the tenth is lost) and then shows exactly the places that hold a
    // path. An empty path (an opening that failed) changes nothing, nor does one that
    // holds a line feed or carriage return (a line of the file cannot hold it). True
    // when the list changed and must be written.
    bool manage(const QString &path);
    // Empties and hides every place.
    void clear();
    // Whether the separator before "Clear history list" is due: place 1 is shown.
    bool separatorShown() const { return items[0].shown; }

    friend bool operator==(const HistoryList &, const HistoryList &) = default;
};
