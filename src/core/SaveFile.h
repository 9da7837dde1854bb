#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

// Replaces the file at path with bytes through a temporary file in the same
// folder and a rename (a link at path is followed: the file it names is
// replaced). A reader sees the old file or the whole new one; a failed write
// leaves the old file as it was and no temporary file behind. False with the
// system's reason in *reason ("No space left on device") on failure; a file the
// user may not write is not replaced.
//
// The temporary file is named after the file it replaces: NAME.quindro-tmp-
// followed by six letters or digits, a name no other program gives its files. A
// save killed before its rename leaves it behind: the next save of NAME removes
// every file of that pattern beside it (the user's own files only: never a link,
// another user's file, nor one that another save of NAME is writing at that
// moment).
//
// Every byte is written unbuffered, so a short write made by a full disk is caught
// (a buffered device reports it as success, and a truncated file would replace the
// old one); so is a flush to the disk whose failure is not overlooked (a network
// share may report a full disk only then).
//
// beforeCommit, when given, runs once the new bytes are written, right before
// they replace the old file: false (with its reason in *reason) leaves the old
// file as it is. It lets a caller check that nobody replaced the file meanwhile:
// the check and the replacement are one step for every save of this program, in
// this process or another, that checks so (the old file is locked from before the
// check until it has been replaced), so of two such saves of one file that each
// expect the file they read, the second finds it replaced.
//
// A file that is replaced keeps its permission bits and, where the system
// allows (the owner belongs to that group), its group.
bool saveFileAtomically(const QString &path, const QByteArray &bytes, QString *reason,
    const std::function<bool(QString *reason)> &beforeCommit = {});

// The same for a copy of the file at original (a backup), except that no link is
// followed: the name path itself, in its folder, is replaced (a link there is
// replaced by the copy; the file it pointed to stays as it was). The new file
// takes original's permission bits and, where the system allows, its group,
// whatever the file it replaces had; a private file's copy is as private as the
// file. They are set before a byte is written. A folder that cannot be written
// is named in the reason.
bool saveCopyAtomically(
    const QString &path, const QByteArray &bytes, const QString &original, QString *reason);

// What keeps a save from writing, as far as this user's rights tell before
// anything is written: the system's error a save would meet (0: nothing does) and
// the file or folder it is about.
struct WriteObstacle
{
    int error = 0;
    QString path;
    bool folder = false; // path is the folder the new file is made in
};
// For saveFileAtomically(path): the file it replaces (a link followed, as the save
// follows it) and the folder the new file is made in. A folder with the sticky bit
// (a shared folder) lets nobody but the owners replace a file of another user.
WriteObstacle replaceObstacle(const QString &path);
// For saveCopyAtomically(path): the folder the copy is made in (no link followed),
// and the same rule for a file of that name already there.
WriteObstacle copyObstacle(const QString &path);
// How the rights are asked (access(2)): the system's error for path and mode, or 0.
// Tests set their own answers (a test run as root may write every file); an
// empty function restores the system's.
using AccessCheck = std::function<int(const QString &path, int mode)>;
void setAccessCheck(AccessCheck check);

// For a file written elsewhere and renamed into place as NAME (a download): the
// template of the temporary name to give it (QTemporaryFile's XXXXXX stand for
// the six letters), and the removal of those a killed program left in folder.
QString temporaryFileTemplate(const QString &name);
void removeStrandedSaveFiles(const QString &folder, const QString &name);
// The same for the leftovers of the user whose id is owner: a test stands in for
// another user so, whatever rights it has itself.
void removeStrandedSaveFilesOf(const QString &folder, const QString &name, uint owner);

// Makes the folder at path and every missing folder above it. False with the
// system's reason ("Not a directory") on failure, naming the folder that could not
// be made when it is not path itself.
bool makeFolder(const QString &path, QString *reason);

// Copies the regular file at from (read as ReadFile reads) into a file at to,
// replaced as saveFileAtomically replaces it. False with the message a user reads:
// the file that could not be read or written and the system's reason.
bool copyFileAtomically(const QString &from, const QString &to, QString *error);
