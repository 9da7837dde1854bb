#include "WorkbookLock.h"

#include <QDir>
#include <QFileInfo>

namespace WorkbookLock {

QStringList lockFileNames(const QString &name)
{
    if (name.isEmpty())
        return {};
    return {QStringLiteral(".~lock.") + name + QLatin1Char('#'), QStringLiteral("~$") + name};
}

QString presentLockFile(const QString &path)
{
    const QFileInfo workbook(path);
    const QDir folder = workbook.absoluteDir();
    for (const QString &lock : lockFileNames(workbook.fileName())) {
        // A lock file is a file; a folder of that name locks nothing.
        const QFileInfo candidate(folder.filePath(lock));
        if (candidate.isFile())
            return candidate.filePath();
    }
    return QString();
}

} // namespace WorkbookLock
