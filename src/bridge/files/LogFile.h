#pragma once

#include <QString>
#include <QStringList>

// The tag script's progress log "log.txt": a first line, then one line per item
// done.

// The number of items done: the first line is not counted; from the second line
// on each line contributes its part from the first "info" to the end (the whole
// line when it holds no "info"), and counts when that part differs from the part
// last counted (the first part is compared with the empty text).
int CountLogItems(const QStringList &lines);

// Reads "log.txt" and counts its items; -1 when the file is missing or unreadable.
int CountLogItemsInFile(const QString &path);
