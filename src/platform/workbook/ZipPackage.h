#pragma once

#include "WorkbookError.h"
#include "XmlScanner.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <set>

struct zip;
struct zip_file;

namespace wb {

// Read access to the parts of a zip package held in memory (libzip; deflated parts
// are inflated with ISA-L where the build has it), with bounds on what a part may
// inflate to; and the rewrite of a package that replaces some parts and copies
// every other entry unchanged.
class ZipPackage
{
public:
    // Parts may not inflate beyond these (zip bombs are refused before reading).
    static constexpr qint64 kMaxPartBytes = qint64(1) << 30;
    static constexpr qint64 kMaxTotalBytes = qint64(4) << 30;

    ZipPackage();
    ~ZipPackage();

    // file must outlive this object.
    bool open(const QByteArray &file, Error *error);
    // Part names are case-insensitive; a leading '/' is ignored.
    bool has(const QString &part) const;
    // The entry that holds a part (one per part, whatever the name's letter case), or -1.
    qint64 entry(const QString &part) const { return index(part); }
    // Reads a whole part (for the small ones).
    bool read(const QString &part, QByteArray *out, Error *error);
    // A streaming reader over a part, for XmlScanner; nullptr with *error set when
    // the part is missing or too large. Usable while this object lives; the part's
    // stream and inflate state go with the last copy of the reader (or at the
    // part's end), so a part looked into and left costs nothing afterwards.
    XmlScanner::Reader reader(const QString &part, Error *error);
    // How many readers' streams are open now.
    qsizetype openReaders() const { return qsizetype(m_open.size()); }
    // The message of a reader that returned -1.
    const Message &readError() const { return m_readError; }
    QStringList partNames() const;
    // The unpacked size the package declares for a part (checked while reading), or -1.
    qint64 declaredSize(const QString &part) const;

    // A part's content compressed beforehand: raw deflate data, with the CRC-32 and
    // the size of what it unpacks to.
    struct Deflated
    {
        QByteArray data;
        quint32 crc = 0;
        qint64 size = 0;
    };
    // A new package: every entry of file, with the parts in replaced (and in
    // deflated, stored as they are) put in their place; the parts in removed left out.
    static bool rewrite(const QByteArray &file, const std::map<QString, QByteArray> &replaced,
                        const QStringList &removed, QByteArray *out, Error *error);
    static bool rewrite(const QByteArray &file, const std::map<QString, QByteArray> &replaced,
                        const std::map<QString, Deflated> &deflated, const QStringList &removed, QByteArray *out,
                        Error *error);

    // The name a part is known by ("xl/workbook.xml": lower case, '/' separators,
    // no leading '/'): two names with one key name one part.
    static QString normalized(const QString &name);

private:
    struct Stream;
    qint64 index(const QString &part) const;

    static qint64 locate(zip *archive, const QString &part);

    zip *m_zip = nullptr;
    // Normalised part name -> entry.
    std::map<QString, qint64> m_names;
    // The streams of the readers alive, closed with the package.
    std::set<Stream *> m_open;
    qint64 m_budget = kMaxTotalBytes;
    Message m_readError;
};

} // namespace wb
