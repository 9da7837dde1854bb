#pragma once

#include "UpdateArchive.h"

#include <QString>
#include <QUrl>

class UpdateHttp;

namespace UpdateDownload {

// Downloads the update archive from url into folder and unpacks it there. The archive
// streams into a hidden temporary file of folder; only when it has arrived whole (the
// announced length, where one was announced) and unpacked is it given archiveName,
// replacing a file of that name. On any failure nothing is left in folder; error says why.
bool fetchAndUnpack(UpdateHttp &http, const QUrl &url, const QString &folder, const QString &archiveName,
    const UpdateArchive::Limits &limits, QString *error);

} // namespace UpdateDownload
