#include "WorkbookLock.h"

#include "ReadFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace WorkbookLock {

namespace {

// Both programs write a few hundred bytes at most; more is not read.
constexpr qint64 kMostRead = 4096;
// A longer text is no user name (Office keeps at most 54 characters).
constexpr qsizetype kLongestName = 256;

// A name shown in a question: one line of printable characters.
QString cleanName(const QString &text)
{
    const QString name = text.trimmed();
    if (name.isEmpty() || name.size() > kLongestName)
        return QString();
    for (const QChar c : name) {
        if (!c.isPrint())
            return QString();
    }
    return name;
}

// LibreOffice: "name,login,host,time,profile;" with "\" before a comma,
// semicolon or backslash that belongs to a field.
QString libreOfficeOwner(const QByteArray &bytes)
{
    QString text = QString::fromUtf8(bytes);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    QStringList fields { QString() };
    for (qsizetype i = 0; i < text.size() && fields.size() <= 2; ++i) {
        const QChar c = text.at(i);
        if (c == u'\\' && i + 1 < text.size()) {
            fields.last().append(text.at(++i));
        } else if (c == u',') {
            fields.append(QString());
        } else if (c == u';' || c == u'\n' || c == u'\r') {
            break;
        } else {
            fields.last().append(c);
        }
    }
    // The name the user gave LibreOffice; without one, the login name.
    if (!fields.at(0).trimmed().isEmpty() || fields.size() < 2)
        return cleanName(fields.at(0));
    return cleanName(fields.at(1));
}

// Office: the name's length in the first byte, the name in 8-bit characters,
// and from byte 54 its length again and the name in UTF-16.
QString officeOwner(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return QString();
    const int length = quint8(bytes.at(0));
    if (length == 0 || length > 53 || 1 + length > bytes.size())
        return QString();
    constexpr qsizetype wideAt = 54;
    if (bytes.size() >= wideAt + 2) {
        const int wide = quint8(bytes.at(wideAt)) | quint8(bytes.at(wideAt + 1)) << 8;
        if (wide == length && bytes.size() >= wideAt + 2 + 2 * wide) {
            QString name(wide, Qt::Uninitialized);
            for (int i = 0; i < wide; ++i) {
                const qsizetype at = wideAt + 2 + 2 * i;
                name[i] = QChar(char16_t(quint8(bytes.at(at)) | quint8(bytes.at(at + 1)) << 8));
            }
            if (const QString clean = cleanName(name); !clean.isEmpty())
                return clean;
        }
    }
    return cleanName(QString::fromLatin1(bytes.constData() + 1, length));
}

} // namespace

QString shortOwnerFileName(const QString &name)
{
    // The length of the name without its extension, the part after its last dot.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const qsizetype stem = dot < 0 ? name.size() : dot;
    const qsizetype cut = stem >= 8 ? 2 : stem == 7 ? 1 : 0;
    if (cut == 0)
        return QString();
    return QStringLiteral("~$") + name.mid(cut);
}

QStringList lockFileNames(const QString &name)
{
    if (name.isEmpty())
        return {};
    QStringList names { QStringLiteral(".~lock.") + name + QLatin1Char('#'), QStringLiteral("~$") + name };
    if (const QString shortName = shortOwnerFileName(name); !shortName.isEmpty())
        names.append(shortName);
    return names;
}

namespace {

// Whether the owner file named lock (a short form) belongs to a workbook in
// folder other than the one named name: to the workbook whose whole name follows
// "~$", or to another whose own short form it is.
bool ownerFileOfAnother(const QDir &folder, const QString &lock, const QString &name)
{
    const QString rest = lock.mid(2);
    const QStringList entries
        = folder.entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort);
    for (const QString &entry : entries) {
        // An owner file is no workbook (the lock file itself ends so).
        if (entry == name || !entry.endsWith(rest) || entry.startsWith(QStringLiteral("~$")))
            continue;
        if (entry == rest || shortOwnerFileName(entry) == lock)
            return true;
    }
    return false;
}

} // namespace

QString presentLockFile(const QString &path)
{
    const QFileInfo workbook(path);
    const QDir folder = workbook.absoluteDir();
    const QString name = workbook.fileName();
    const QString shortName = shortOwnerFileName(name);
    for (const QString &lock : lockFileNames(name)) {
        // A lock file is a file; a folder of that name locks nothing.
        const QFileInfo candidate(folder.filePath(lock));
        if (!candidate.isFile())
            continue;
        if (lock == shortName && ownerFileOfAnother(folder, lock, name))
            continue;
        return candidate.filePath();
    }
    return QString();
}

QString lockOwnerFromBytes(const QString &lockFileName, const QByteArray &bytes)
{
    if (lockFileName.startsWith(QStringLiteral(".~lock.")))
        return libreOfficeOwner(bytes);
    if (lockFileName.startsWith(QStringLiteral("~$")))
        return officeOwner(bytes);
    return QString();
}

QString lockOwner(const QString &lockPath)
{
    // Only a file is read: a pipe or a device put there would hold the read.
    QFile file;
    if (!ReadFile::openFile(file, lockPath, nullptr, nullptr))
        return QString();
    const QByteArray bytes = file.read(kMostRead);
    return lockOwnerFromBytes(QFileInfo(lockPath).fileName(), bytes);
}

} // namespace WorkbookLock
