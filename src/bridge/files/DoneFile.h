#pragma once

#include <QString>

// The completion file "QVTag.done" that the tag script writes last.
class DoneFile
{
public:
    enum class State {
        Running,   // missing, unreadable, or an empty first line
        Succeeded, // "OK" or "DONE" in any letter case
        Failed,    // any other text: a status code or the script's own message
    };

    // The first line of the file trimmed of characters up to U+0020 (UTF-8, a
    // leading byte-order mark skipped); empty when the file is missing, unreadable
    // or empty.
    static QString readLine(const QString &path);
    // The state a trimmed first line stands for.
    static State classify(const QString &trimmedLine);
    // readLine() and classify() in one; *line gets the trimmed line.
    static State read(const QString &path, QString *line = nullptr);

    // Writes status ("OK" or a code) and a line feed atomically, so a reader never
    // sees half a line.
    static bool write(const QString &path, const QString &status, QString *error = nullptr);
};
