#include "UpdateDownload.h"

#include "ProgramText.h"
#include "SystemReason.h"
#include "SaveFile.h"
#include "UpdateHttp.h"

#include <QDir>
#include <QFile>
#include <QTemporaryFile>

#include <filesystem>
#include <system_error>

#include <sys/file.h>

namespace UpdateDownload {

bool fetchAndUnpack(UpdateHttp &http, const QUrl &url, const QString &folder, const QString &archiveName,
    const UpdateArchive::Limits &limits, QString *error)
{
    auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    const QString base = QDir::cleanPath(folder);
    if (QString why; !makeFolder(base, &why))
        return fail(ProgramText(ProgramTextId::UpdateDownloadsFolderNotMade, base, why));
    // The partial download of an earlier run that was killed goes; this one is
    // locked while it is written, as a save's temporary file is.
    removeStrandedSaveFiles(base, archiveName);
    QTemporaryFile part(base + QLatin1Char('/') + temporaryFileTemplate(archiveName));
    if (!part.open())
        return fail(ProgramText(ProgramTextId::UpdateNotSaved, FileErrorText(part)));
    ::flock(part.handle(), LOCK_EX | LOCK_NB);
    if (!http.download(url, &part, limits.maxTotalBytes, error))
        return false;
    if (!part.flush())
        return fail(ProgramText(ProgramTextId::UpdateNotSaved, FileErrorText(part)));
    if (!UpdateArchive::unpack(part.fileName(), base, limits, error))
        return false;
    std::error_code ec;
    std::filesystem::rename(QFile::encodeName(part.fileName()).toStdString(),
        QFile::encodeName(base + QLatin1Char('/') + archiveName).toStdString(), ec);
    if (ec)
        return fail(
            ProgramText(ProgramTextId::UpdateArchiveNotSaved, archiveName, SystemErrorText(ec.value())));
    part.setAutoRemove(false);
    return true;
}

} // namespace UpdateDownload
