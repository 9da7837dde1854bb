#pragma once

#include <QString>
#include <QStringList>

// The lock files a spreadsheet program keeps beside a workbook while it has the
// workbook open: LibreOffice's ".~lock.NAME#" and Office's owner file "~$NAME".
// Excel names its owner file so whatever the name's length; Word leaves out the
// name's first character when the name without its extension has seven
// characters, and its first two when it has eight or more ("~$talogo2027.xlsx"
// beside "Catalogo2027.xlsx"), and that short form is looked for too, only for
// such a name. Such a program saves its own copy later, over whatever was saved
// into the workbook meanwhile, so a save into a workbook with a lock file beside
// it is made only when the user says so. A lock file left behind by a crash looks
// the same: hence a question, not a refusal.
namespace WorkbookLock {

// The short form of Office's owner file for a workbook named name (no folder);
// empty when the name is too short for one.
QString shortOwnerFileName(const QString &name);

// The names of the lock files for a workbook named name (no folder), in the
// order they are looked for.
QStringList lockFileNames(const QString &name);

// The path of the first lock file present beside the workbook at path; empty when
// there is none and the save can go on without asking. A short form that is the
// owner file of another workbook in the folder (the one named by what follows
// "~$", or one whose own short form it is) is not this workbook's.
QString presentLockFile(const QString &path);

// The user a lock file names, read from its first bytes; empty when it names none
// or cannot be read. LibreOffice's lock file is one line of comma-separated fields,
// the user's name first (empty when the user gave none) and the login name second;
// an Office owner file begins with a byte giving the length of the user's name,
// then the name in the system's 8-bit code page, and, 54 bytes from the start,
// a 16-bit length and the same name in UTF-16. lockFileName tells the two apart.
QString lockOwner(const QString &lockPath);

// The same from a lock file's bytes, for the lock file named lockFileName.
QString lockOwnerFromBytes(const QString &lockFileName, const QByteArray &bytes);

} // namespace WorkbookLock
