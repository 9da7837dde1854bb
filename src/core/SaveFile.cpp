#include "SaveFile.h"

#include "ProgramText.h"
#include "SystemReason.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>

#include <cerrno>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// The owner and permissions a new file takes from the file at model: its group
// where the system allows (a failure leaves the user's group: not an error), and
// with mode, its permission bits. False with the reason when the bits cannot be set.
bool takeOwnership(int fd, const QString &model, bool mode, QString *why)
{
    struct stat st;
    if (::stat(QFile::encodeName(model).constData(), &st) != 0) {
        if (!mode)
            return true; // a new file: nothing to keep
        *why = SystemErrorText(errno);
        return false;
    }
    struct stat mine;
    const bool otherGroup = ::fstat(fd, &mine) == 0 && mine.st_gid != st.st_gid;
    // Where the owner is no member of that group, the file keeps the user's own.
    const bool grouped = !otherGroup || ::fchown(fd, uid_t(-1), st.st_gid) == 0;
    Q_UNUSED(grouped)
    if (mode && ::fchmod(fd, st.st_mode & 0777) != 0) {
        *why = SystemErrorText(errno);
        return false;
    }
    return true;
}

bool writeAtomically(const QString &path, const QByteArray &bytes, QString *reason, const QString &model,
                     bool modelMode, const std::function<bool(QString *reason)> &beforeCommit)
{
    QSaveFile file(path);
    auto fail = [&](const QString &why) {
        if (reason)
            *reason = why;
        return false;
    };
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        // QSaveFile refuses a file it may not write with a sentence of its own.
        if (QFileInfo::exists(path) && ::access(QFile::encodeName(path).constData(), W_OK) != 0)
            return fail(ProgramText(ProgramTextId::ExistingFileReadOnly, SystemErrorText(errno)));
        return fail(FileErrorText(file));
    }
    if (QString why; !takeOwnership(file.handle(), model, modelMode, &why)) {
        file.cancelWriting();
        return fail(why);
    }
    // A short write (a full disk) reports no error; the next one does, with the
    // system's reason.
    for (qint64 done = 0; done < bytes.size();) {
        const qint64 n = file.write(bytes.constData() + done, bytes.size() - done);
        if (n <= 0) {
            const QString why = file.error() != QFileDevice::NoError
                ? FileErrorText(file)
                : ProgramText(ProgramTextId::DataNotWritten);
            file.cancelWriting();
            return fail(why);
        }
        done += n;
    }
    // The data must be on the disk before the new file takes the old one's place:
    // QSaveFile flushes it but takes no notice of a failure, which a network share
    // reports only here when its disk is full.
    if (::fsync(file.handle()) != 0) {
        const QString why = SystemErrorText(errno);
        file.cancelWriting();
        return fail(why);
    }
    if (QString why; beforeCommit && !beforeCommit(&why)) {
        file.cancelWriting();
        return fail(why);
    }
    if (!file.commit())
        return fail(FileErrorText(file));
    return true;
}

} // namespace

bool saveFileAtomically(const QString &path, const QByteArray &bytes, QString *reason,
                        const std::function<bool(QString *reason)> &beforeCommit)
{
    // QSaveFile gives the new file the old one's permission bits, not its group.
    return writeAtomically(path, bytes, reason, path, false, beforeCommit);
}

bool saveCopyAtomically(const QString &path, const QByteArray &bytes, const QString &original, QString *reason)
{
    auto fail = [&](const QString &why) {
        if (reason)
            *reason = why;
        return false;
    };
    // QSaveFile writes through a link at path, into the file it names (or, when
    // it names none, a new file wherever it points). A copy made here replaces
    // the name itself: the new file is made beside it, under a name nobody
    // holds, and renamed over it; a rename replaces a link, not its target.
    const QFileInfo info(path);
    const QString folder = info.absolutePath();
    // A folder of that name is not replaced (the rename would fail all the same).
    if (struct stat st; ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISDIR(st.st_mode))
        return fail(ProgramText(ProgramTextId::NameTakenByFolder));
    QTemporaryFile file(QDir(folder).filePath(info.fileName() + QStringLiteral(".XXXXXX")));
    if (!file.open())
        return fail(ProgramText(
            ProgramTextId::FolderNotWritable, QDir::toNativeSeparators(folder), FileErrorText(file)));
    if (QString why; !takeOwnership(file.handle(), original, true, &why))
        return fail(why);
    for (qint64 done = 0; done < bytes.size();) {
        const qint64 n = ::write(file.handle(), bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return fail(n < 0 ? SystemErrorText(errno) : ProgramText(ProgramTextId::DataNotWritten));
        done += n;
    }
    if (::fsync(file.handle()) != 0)
        return fail(SystemErrorText(errno));
    if (::rename(QFile::encodeName(file.fileName()).constData(), QFile::encodeName(path).constData()) != 0)
        return fail(SystemErrorText(errno));
    // The temporary name is gone: nothing is left to remove, and a file another
    // program makes under that name later is not this one.
    file.setAutoRemove(false);
    return true;
}
