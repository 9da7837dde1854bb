// libFuzzer target for what the update service sends: its answer and the update
// archive. The first byte chooses which; an archive is unpacked into a fresh folder,
// which must stay empty when the archive is refused and may hold nothing but regular
// files and folders (no links) when it is accepted.
#include "UpdateArchive.h"
#include "UpdateService.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray input(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    if (data[0] % 2 == 0) {
        UpdateAnswer answer;
        QString error;
        if (UpdateService::parseAnswer(input, &answer, &error)) {
            // An accepted version makes a plain archive name.
            const QString name = UpdateService::archiveName(answer.versionText);
            if (name.contains(QLatin1Char('/')) || answer.n < 0)
                std::abort();
        }
        return 0;
    }
    QTemporaryDir dir;
    const QString archive = dir.filePath(QStringLiteral("a.zip"));
    QFile f(archive);
    if (!f.open(QIODevice::WriteOnly) || f.write(input) != input.size())
        return 0;
    f.close();
    const QString folder = dir.filePath(QStringLiteral("out"));
    QDir().mkpath(folder);
    UpdateArchive::Limits limits;
    limits.maxTotalBytes = 1 << 20;
    QString error;
    const bool ok = UpdateArchive::unpack(archive, folder, limits, &error);
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        if (!ok || info.isSymLink() || !(info.isFile() || info.isDir()))
            std::abort();
    }
    // Nothing beside the archive and the folder.
    if (QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size() != 2)
        std::abort();
    return 0;
}
