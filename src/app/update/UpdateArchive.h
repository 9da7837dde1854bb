#pragma once

#include <QString>

// Unpacks the update archive (a zip file) into a folder, checking it first: an entry
// that would land outside the folder (an absolute path, "..", a link, or a link
// already in the folder on its way) or content larger than the bound refuses the
// whole archive, and nothing of it is written. Widget-free.
namespace UpdateArchive {

struct Limits
{
    qint64 maxTotalBytes = qint64(1) << 30; // unpacked content, all entries together
    qint64 maxEntries = 100000;
};

// Extracts every entry of archivePath into folder (existing files of the same names are
// replaced). The entries go to a hidden folder beside them first and are moved into
// place only when all of them have been read whole. False, with the reason, when the
// archive is refused or cannot be read.
bool unpack(const QString &archivePath, const QString &folder, const Limits &limits, QString *error);

} // namespace UpdateArchive
