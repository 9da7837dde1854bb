#pragma once

#include <QString>
#include <QStringView>

// One line of the preferences and colour-scheme files: the key before the first
// ":", the value after it (further colons belong to the value). A line without ":"
// is all key, with an empty value.
struct KeyValueLine
{
    QStringView key;
    QStringView value;
    bool hasColon = false;

    explicit KeyValueLine(const QString &line);
};

// "Line N of "PATH": " for the messages of the readers.
QString LineLocation(const QString &path, qsizetype lineIndex);
// A value as a message quotes it: at most 40 characters, longer ones cut with "...".
QString QuotedValue(QStringView value);
