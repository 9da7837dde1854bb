#pragma once

// Builds zip archives for the update tests with libzip.

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <QTemporaryDir>

#include <zip.h>

#include <cstdlib>
#include <cstring>

struct ZipEntry
{
    QString name;
    QByteArray data;
    quint32 mode = 0100644; // Unix mode: type and permissions
};

// The bytes of a zip archive holding entries (a name ending in "/" is a folder).
inline QByteArray makeZip(const QList<ZipEntry> &entries)
{
    QTemporaryDir dir;
    const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("made.zip")));
    int code = 0;
    zip_t *zip = zip_open(path.constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!zip)
        return {};
    for (const ZipEntry &e : entries) {
        const QByteArray name = e.name.toUtf8();
        zip_int64_t index = -1;
        if (e.name.endsWith(QLatin1Char('/'))) {
            index = zip_dir_add(zip, name.constData(), ZIP_FL_ENC_UTF_8);
        } else {
            void *copy = malloc(size_t(qMax<qsizetype>(1, e.data.size())));
            memcpy(copy, e.data.constData(), size_t(e.data.size()));
            zip_source_t *source = zip_source_buffer(zip, copy, zip_uint64_t(e.data.size()), 1);
            index = zip_file_add(zip, name.constData(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
        }
        if (index >= 0)
            zip_file_set_external_attributes(
                zip, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX, zip_uint32_t(e.mode) << 16);
    }
    if (zip_close(zip) != 0)
        return {};
    QFile f(dir.filePath(QStringLiteral("made.zip")));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// An update archive as the service would serve it: the application bundle with an
// executable and a text file.
inline QByteArray makeUpdateZip()
{
    return makeZip({ { QStringLiteral("Quindro.app/"), {}, 0040755 },
        { QStringLiteral("Quindro.app/Contents/MacOS/Quindro"), QByteArray(30000, 'x'), 0100755 },
        { QStringLiteral("Quindro.app/Contents/Info.plist"), "new version", 0100644 } });
}
