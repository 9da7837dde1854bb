#include "SaveFile.h"

#include "ProgramText.h"

#include <QFile>
#include <QSaveFile>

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
        *why = qt_error_string(errno);
        return false;
    }
    struct stat mine;
    const bool otherGroup = ::fstat(fd, &mine) == 0 && mine.st_gid != st.st_gid;
    // Where the owner is no member of that group, the file keeps the user's own.
    const bool grouped = !otherGroup || ::fchown(fd, uid_t(-1), st.st_gid) == 0;
    Q_UNUSED(grouped)
    if (mode && ::fchmod(fd, st.st_mode & 0777) != 0) {
        *why = qt_error_string(errno);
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
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return fail(file.errorString());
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
                ? file.errorString()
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
        const QString why = qt_error_string(errno);
        file.cancelWriting();
        return fail(why);
    }
    if (QString why; beforeCommit && !beforeCommit(&why)) {
        file.cancelWriting();
        return fail(why);
    }
    if (!file.commit())
        return fail(file.errorString());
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
    return writeAtomically(path, bytes, reason, original, true, {});
}
