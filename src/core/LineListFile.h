#pragma once

#include <QString>
#include <QStringList>

// The program's line-list text files: written as UTF-8 beginning with the byte-order
// mark EF BB BF, a single LF after every line (the last one included), replacing the
// file atomically; read as UTF-8 with a leading byte-order mark skipped.
namespace LineListFile {

// What a line may hold. A file of records (settings, lists, column widths) keeps
// one value a line: a line feed or carriage return inside a line would cut its
// value in two, and the file is not written. A file of another format that only
// ends its lines so (XML, whose text may hold line feeds) takes them as they are.
enum class LineBreaks { Refused, Kept };

// Writes lines to path through a temporary file and a rename. On failure the old
// file is left as it was, false is returned and *error says why (naming the file).
bool save(const QString &path, const QStringList &lines, QString *error = nullptr,
    LineBreaks breaks = LineBreaks::Refused);

// The first line (counted from 1) that holds a line feed or carriage return; 0 when
// none does.
qsizetype lineWithBreak(const QStringList &lines);
// Whether a value would cut its line in two.
bool holdsLineBreak(QStringView value);

// What the settings and project files (preferences, window, column widths, projects)
// may weigh: they hold a few kilobytes; a larger file is not read at all.
constexpr qint64 SettingsFileLimit = 2 * 1024 * 1024;

// Reads path into lines (CR LF and lone CR line ends are accepted too). A missing or
// unreadable file, one that is no regular file (a pipe, a device, a folder: not
// opened at all), or one larger than maxBytes (when maxBytes is not negative),
// returns false with *error set (naming the file) and leaves lines empty.
bool load(const QString &path, QStringList &lines, QString *error = nullptr, qint64 maxBytes = -1);

// The text of a whole file, decoded as UTF-8 with a leading byte-order mark skipped.
QString decode(const QByteArray &bytes);
// Splits decoded text into lines as load() does.
QStringList splitLines(const QString &text);

} // namespace LineListFile
