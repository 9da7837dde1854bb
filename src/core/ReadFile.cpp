/*
 * Finds out what stands at a path with stat and opens only regular files. openFile looks before
 * opening, opens without blocking, then looks again at the open descriptor, because a pipe may
 * have taken the file's place in between. Only then does it clear the non-blocking flag and hand
 * the descriptor to the QFile. open turns a refusal into the user's message, built from either the
 * system's errno or the words kindText gives for the kind found.
 */
#include "ReadFile.h"

#include "MessageValue.h"
#include "ProgramText.h"
#include "SystemReason.h"

#include <QFile>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ReadFile {

namespace {

// A socket, or any type not tested here, comes out as Other.
Kind kindOfMode(mode_t mode)
{
    if (S_ISREG(mode))
        return Kind::File;
    if (S_ISDIR(mode))
        return Kind::Folder;
    if (S_ISFIFO(mode))
        return Kind::Pipe;
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return Kind::Device;
    return Kind::Other;
}

} // namespace

Kind kindOf(const QString &path)
{
    struct stat st;
    // An empty path and every stat failure, a denied permission included, count as Missing.
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0)
        return Kind::Missing;
    return kindOfMode(st.st_mode);
}

QString kindText(Kind kind)
{
    switch (kind) {
    case Kind::Folder: return ProgramText(ProgramTextId::WorkbookIsFolder);
    case Kind::Pipe: return ProgramText(ProgramTextId::WorkbookIsPipe);
    case Kind::Device: return ProgramText(ProgramTextId::WorkbookIsDevice);
    case Kind::Other: return ProgramText(ProgramTextId::WorkbookIsOther);
    case Kind::Missing:
    // No words for these two: the empty result is what makes notAFileError return empty.
    case Kind::File: break;
    }
    return QString();
}

namespace {

QString refusal(const QString &path, const QString &why)
{
    return ProgramText(ProgramTextId::CannotOpenFile, ClipForMessage(path, MessagePathLimit), why);
}

} // namespace

QString notAFileError(const QString &path)
{
    const QString what = kindText(kindOf(path));
    return what.isEmpty() ? QString() : refusal(path, ProgramText(ProgramTextId::NotAFileReason, what));
}

bool openFile(QFile &file, const QString &path, Kind *kind, int *errnum)
{
    auto refuse = [&](Kind found, int e) {
        if (kind)
            *kind = found;
        if (errnum)
            *errnum = e;
        return false;
    };
    // Closed first, so that on every refusal below the file is left closed.
    file.close();
    const QByteArray native = QFile::encodeName(path);
    if (path.isEmpty())
        return refuse(Kind::Missing, ENOENT);
    struct stat st;
    // A failed stat is not refused here: the open below then fails and reports the system's own
    // errno.
    if (::stat(native.constData(), &st) == 0 && !S_ISREG(st.st_mode))
        return refuse(kindOfMode(st.st_mode), 0);
    // Opened without waiting, and looked at again once open: a pipe may have taken
    // the file's place since the look above.
    int fd;
    do
        fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    while (fd < 0 && errno == EINTR);
    // ENOENT means nothing is there; every other error keeps Kind::File and passes the errno on.
    if (fd < 0)
        return refuse(errno == ENOENT ? Kind::Missing : Kind::File, errno);
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const Kind found = kindOfMode(st.st_mode);
        ::close(fd);
        return refuse(found, 0);
    }
    // A regular file is read as any other: the flag only kept the opening from waiting.
    if (const int flags = ::fcntl(fd, F_GETFL); flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    // AutoCloseHandle takes the descriptor only once the open succeeds, so a failure closes it
    // here. The errno is read back from Qt's message, and EIO is used when none is found.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        const int e = ErrnoOfQtReason(file.errorString());
        ::close(fd);
        return refuse(Kind::File, e ? e : EIO);
    }
    if (kind)
        *kind = Kind::File;
    if (errnum)
        *errnum = 0;
    return true;
}

bool open(QFile &file, const QString &path, QString *error)
{
    Kind kind = Kind::File;
    int errnum = 0;
    if (openFile(file, path, &kind, &errnum))
        return true;
    if (error) {
        // An errnum of 0 means the kind was refused, so the reason names what stood there.
        const QString why = errnum != 0 ? SystemErrorText(errnum)
                                        : ProgramText(ProgramTextId::NotAFileReason, kindText(kind));
        *error = refusal(path, why);
    }
    return false;
}

} // namespace ReadFile
