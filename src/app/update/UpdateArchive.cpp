#include "UpdateArchive.h"

#include "ProgramText.h"
#include "SystemReason.h"
#include "ZipReason.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStringList>
#include <QTemporaryDir>

#include <zip.h>

#include <filesystem>
#include <memory>
#include <system_error>

namespace UpdateArchive {

namespace {

// The zip library's reason, in the program's words and the interface's language.
QString zipText(zip_error_t *e)
{
    return wb::zipReason(zip_error_code_zip(e), zip_error_system_type(e), zip_error_code_system(e))
        .text(CurrentProgramTextLanguage());
}

constexpr quint32 kTypeMask = 0170000;
constexpr quint32 kTypeFile = 0100000;
constexpr quint32 kTypeFolder = 0040000;
constexpr quint32 kTypeLink = 0120000;
constexpr qsizetype kLongestNamePart = 255;

struct Entry
{
    zip_uint64_t index = 0;
    QString name; // as stored
    QStringList parts; // the relative path, checked
    bool folder = false;
    bool executable = false;
    qint64 size = 0;
};

struct ZipCloser
{
    void operator()(zip_t *z) const { zip_discard(z); }
};
struct ZipFileCloser
{
    void operator()(zip_file_t *f) const { zip_fclose(f); }
};

bool fail(QString *error, const QString &why)
{
    if (error)
        *error = why;
    return false;
}

QString refused(const QString &why)
{
    return ProgramText(ProgramTextId::UpdateArchiveRefused, why);
}

// The entry's path as parts, or an empty list when it leaves the folder.
QStringList relativeParts(const QString &name, bool *outside)
{
    *outside = true;
    if (name.startsWith(QLatin1Char('/')) || name.contains(QLatin1Char('\\'))
        || (name.size() >= 2 && name.at(1) == QLatin1Char(':')))
        return {};
    QStringList parts;
    for (const QString &part : name.split(QLatin1Char('/'))) {
        if (part.isEmpty() || part == QLatin1String("."))
            continue;
        if (part == QLatin1String(".."))
            return {};
        parts << part;
    }
    *outside = false;
    return parts;
}

bool readEntries(zip_t *zip, const Limits &limits, QList<Entry> *entries, QString *error)
{
    const zip_int64_t count = zip_get_num_entries(zip, 0);
    if (count < 0 || count > limits.maxEntries)
        return fail(error, refused(ProgramText(ProgramTextId::UpdateTooManyEntries, limits.maxEntries)));
    QSet<QString> seen;
    qint64 total = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(zip, zip_uint64_t(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME))
            return fail(error, refused(ProgramText(ProgramTextId::UpdateEntryUnreadable, i + 1)));
        Entry e;
        e.index = zip_uint64_t(i);
        e.name = QString::fromUtf8(st.name);
        e.folder = e.name.endsWith(QLatin1Char('/'));
        bool outside = false;
        e.parts = relativeParts(e.name, &outside);
        if (outside)
            return fail(error, refused(ProgramText(ProgramTextId::UpdateEntryOutside, e.name)));
        if (e.parts.isEmpty())
            continue;
        // A file name holds at most 255 bytes on the systems the program runs on.
        for (const QString &part : std::as_const(e.parts)) {
            if (QFile::encodeName(part).size() > kLongestNamePart)
                return fail(error,
                    refused(ProgramText(ProgramTextId::UpdateEntryNameTooLong, e.name, kLongestNamePart)));
        }
        zip_uint8_t system = 0;
        zip_uint32_t attributes = 0;
        if (zip_file_get_external_attributes(zip, e.index, 0, &system, &attributes) == 0
            && system == ZIP_OPSYS_UNIX) {
            const quint32 mode = attributes >> 16;
            const quint32 type = mode & kTypeMask;
            if (type == kTypeLink)
                return fail(error, refused(ProgramText(ProgramTextId::UpdateEntryLink, e.name)));
            if (type != 0 && type != kTypeFile && type != kTypeFolder)
                return fail(error, refused(ProgramText(ProgramTextId::UpdateEntryNotFile, e.name)));
            if (type == kTypeFolder)
                e.folder = true;
            e.executable = (mode & 0111) != 0;
        }
        if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE)
            return fail(error, refused(ProgramText(ProgramTextId::UpdateEntryEncrypted, e.name)));
        if (!(st.valid & ZIP_STAT_SIZE))
            return fail(error, refused(ProgramText(ProgramTextId::UpdateEntrySizeUnknown, e.name)));
        e.size = e.folder ? 0 : qint64(st.size);
        if (e.size < 0 || e.size > limits.maxTotalBytes - total)
            return fail(
                error, refused(ProgramText(ProgramTextId::UpdateContentTooLarge, limits.maxTotalBytes)));
        total += e.size;
        const QString key = e.parts.join(QLatin1Char('/'));
        if (seen.contains(key))
            return fail(error, refused(ProgramText(ProgramTextId::UpdateEntryTwice, key)));
        seen.insert(key);
        entries->append(e);
    }
    return true;
}

// Reads one entry whole into path; the bytes read may not pass its stated size.
bool extract(zip_t *zip, const Entry &e, const QString &path, QString *error)
{
    if (e.folder) {
        if (!QDir().mkpath(path))
            return fail(error, refused(ProgramText(ProgramTextId::UpdateFolderNotMade, e.name)));
        return true;
    }
    if (!QDir().mkpath(QFileInfo(path).path()))
        return fail(error, refused(ProgramText(ProgramTextId::UpdateParentNotMade, e.name)));
    const std::unique_ptr<zip_file_t, ZipFileCloser> in(zip_fopen_index(zip, e.index, 0));
    if (!in)
        return fail(error,
            refused(ProgramText(ProgramTextId::UpdateEntryNotRead, e.name, zipText(zip_get_error(zip)))));
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        // Only a file already there is another entry's; anything else is the system's reason.
        if (QFileInfo::exists(path))
            return fail(error, refused(ProgramText(ProgramTextId::UpdateEntryCollides, e.name)));
        return fail(
            error, refused(ProgramText(ProgramTextId::UpdateEntryNotWritten, e.name, FileErrorText(out))));
    }
    char buffer[64 * 1024];
    qint64 done = 0;
    for (;;) {
        const zip_int64_t n = zip_fread(in.get(), buffer, sizeof buffer);
        if (n < 0)
            return fail(error,
                refused(ProgramText(
                    ProgramTextId::UpdateEntryDamaged, e.name, zipText(zip_file_get_error(in.get())))));
        if (n == 0)
            break;
        done += n;
        if (done > e.size)
            return fail(error, refused(ProgramText(ProgramTextId::UpdateEntryLonger, e.name)));
        if (out.write(buffer, n) != n)
            return fail(error, ProgramText(ProgramTextId::UpdateNotUnpacked, FileErrorText(out)));
    }
    if (done != e.size)
        return fail(error, refused(ProgramText(ProgramTextId::UpdateEntryShorter, e.name)));
    const QFileDevice::Permissions readable
        = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    const QFileDevice::Permissions runnable
        = QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther;
    out.setPermissions(e.executable ? readable | runnable : readable);
    out.close();
    if (out.error() != QFileDevice::NoError)
        return fail(error, ProgramText(ProgramTextId::UpdateNotUnpacked, FileErrorText(out)));
    return true;
}

// Whether every entry can be put at its place in folder: nothing on the way is a
// link, and no file stands where a folder is needed or the other way round.
bool placesAreFree(const QList<Entry> &entries, const QString &folder, QString *error)
{
    for (const Entry &e : entries) {
        QString path = folder;
        for (qsizetype k = 0; k < e.parts.size(); ++k) {
            path += QLatin1Char('/') + e.parts[k];
            const QFileInfo info(path);
            const bool last = k == e.parts.size() - 1;
            if (info.isSymLink())
                return fail(error,
                    refused(QStringLiteral("\"%1\" in the downloads folder is a link")
                                .arg(e.parts.mid(0, k + 1).join(QLatin1Char('/')))));
            if (!info.exists())
                break;
            if ((!last || e.folder) && !info.isDir())
                return fail(error,
                    refused(ProgramText(
                        ProgramTextId::UpdateFileInTheWay, e.parts.mid(0, k + 1).join(QLatin1Char('/')))));
            if (last && !e.folder && info.isDir())
                return fail(error,
                    refused(
                        ProgramText(ProgramTextId::UpdateFolderInTheWay, e.parts.join(QLatin1Char('/')))));
        }
    }
    return true;
}

} // namespace

bool unpack(const QString &archivePath, const QString &folder, const Limits &limits, QString *error)
{
    int code = 0;
    const std::unique_ptr<zip_t, ZipCloser> zip(
        zip_open(QFile::encodeName(archivePath).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code));
    if (!zip) {
        if (code == ZIP_ER_NOZIP || code == ZIP_ER_INCONS)
            return fail(error, ProgramText(ProgramTextId::UpdateNotZip));
        // The archive's list names one entry twice (libzip reports the name as taken).
        if (code == ZIP_ER_EXISTS)
            return fail(error, refused(ProgramText(ProgramTextId::UpdateEntryNameTwice)));
        const QString why = wb::zipReason(code).text(CurrentProgramTextLanguage());
        return fail(error, ProgramText(ProgramTextId::UpdateArchiveNotOpened, why));
    }
    QList<Entry> entries;
    if (!readEntries(zip.get(), limits, &entries, error))
        return false;

    const QString base = QDir::cleanPath(folder);
    QTemporaryDir staging(base + QStringLiteral("/.SetupQuindro-XXXXXX"));
    if (!staging.isValid())
        return fail(
            error, ProgramText(ProgramTextId::UpdateNotUnpacked, DeviceErrorText(staging.errorString())));
    for (const Entry &e : std::as_const(entries)) {
        if (!extract(zip.get(), e, staging.path() + QLatin1Char('/') + e.parts.join(QLatin1Char('/')), error))
            return false;
    }
    if (!placesAreFree(entries, base, error))
        return false;

    for (const Entry &e : std::as_const(entries)) {
        const QString relative = e.parts.join(QLatin1Char('/'));
        const QString target = base + QLatin1Char('/') + relative;
        if (e.folder) {
            if (!QDir().mkpath(target))
                return fail(error, ProgramText(ProgramTextId::UpdateFolderNotPlaced, relative));
            continue;
        }
        if (!QDir().mkpath(QFileInfo(target).path()))
            return fail(error, ProgramText(ProgramTextId::UpdateParentNotPlaced, relative));
        std::error_code ec;
        std::filesystem::rename(QFile::encodeName(staging.path() + QLatin1Char('/') + relative).toStdString(),
            QFile::encodeName(target).toStdString(), ec);
        if (ec)
            return fail(error,
                ProgramText(ProgramTextId::UpdateFileNotPlaced, relative, SystemErrorText(ec.value())));
    }
    return true;
}

} // namespace UpdateArchive
