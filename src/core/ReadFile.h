#pragma once

#include <QString>

class QFile;

// Every file the program reads is looked at before it is opened: opening a pipe
// (FIFO) waits for a writer that may never come, and a device or a folder holds no
// file of the program's. Only a regular file (a link is followed to it) is opened,
// and the opening itself never waits.
namespace ReadFile {

// What stands at a path.
enum class Kind { Missing, File, Folder, Pipe, Device, Other };

// Looks at path without opening it (a link is followed): never blocks.
Kind kindOf(const QString &path);

// The words for what stands there instead of a file ("una pipe (FIFO)"), in the
// interface's language; empty for Missing and File.
QString kindText(Kind kind);

// The refusal of a path that is there but is no file ("Impossibile aprire "path":
// non è un file ma una pipe (FIFO)"), found without opening it; empty when path is
// a file or nothing is there.
QString notAFileError(const QString &path);

// Opens path for reading when it is a regular file. On failure: false, file
// closed, and, when given, *kind says what stood there (Missing or File when the
// system refused the opening) and *errnum the system's reason (0 when the kind
// was refused).
bool openFile(QFile &file, const QString &path, Kind *kind, int *errnum);

// The same with the message a user reads: "Impossibile aprire "path": non è un
// file ma una pipe (FIFO)", or with the system's reason.
bool open(QFile &file, const QString &path, QString *error = nullptr);

} // namespace ReadFile
