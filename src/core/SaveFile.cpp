#include "SaveFile.h"

#include "ProgramText.h"

#include <QSaveFile>

#include <cerrno>

#include <unistd.h>

bool saveFileAtomically(const QString &path, const QByteArray &bytes, QString *reason,
                        const std::function<bool(QString *reason)> &beforeCommit)
{
    QSaveFile file(path);
    auto fail = [&](const QString &why) {
        if (reason)
            *reason = why;
        return false;
    };
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return fail(file.errorString());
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
