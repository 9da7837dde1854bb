#pragma once

#include <QString>
#include <QStringList>

// The lock files a spreadsheet program keeps beside a workbook while it has the
// workbook open: LibreOffice's ".~lock.NAME#" and Excel's "~$NAME". Such a program
// saves its own copy later, over whatever was saved into the workbook meanwhile, so
// a save into a workbook with a lock file beside it is made only when the user
// says so. A lock file left behind by a crash looks the same: hence a question,
// not a refusal.
namespace WorkbookLock {

// The names of the lock files for a workbook named name (no folder), in the
// order they are looked for.
QStringList lockFileNames(const QString &name);

// The path of the first lock file present beside the workbook at path; empty when
// there is none and the save can go on without asking.
QString presentLockFile(const QString &path);

} // namespace WorkbookLock
