#include "ZipPackage.h"

#include "LargePageAllocator.h"
#include "ParallelDeflate.h"
#include "ZipReason.h"

#include <zip.h>

#ifdef QUINDRO_HAVE_ISAL
#include <isa-l/crc.h>
#include <isa-l/igzip_lib.h>
#include <zlib.h>
#endif

#include <QSet>
#include <QtEndian>
#include <QStringList>

#include <algorithm>
#include <cstring>
#include <functional>
#include <new>
#include <set>
#include <utility>
#include <vector>

namespace wb {

namespace {

// The library's reason, in the engine's words.
Message zipMessage(zip_error_t *e)
{
    return zipReason(zip_error_code_zip(e), zip_error_system_type(e), zip_error_code_system(e));
}

quint64 le(const char *p, int bytes)
{
    quint64 v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | quint8(p[i]);
    return v;
}

// One entry of a zip's central directory, as the rewrite needs it.
struct CentralEntry
{
    quint64 offset = 0; // of its local header
    quint64 packed = 0;
    quint64 central = 0; // where its central-directory record starts
    quint64 centralLength = 0;
    bool zip64 = false;  // a size or the offset needed the ZIP64 extra field
};

struct CentralDirectory
{
    std::vector<CentralEntry> entries;
    quint64 end = 0; // the end record
    bool zip64 = false;
};

// Reads the central directory (ZIP64 too); false when it cannot be read.
bool readCentralDirectory(const QByteArray &file, CentralDirectory *dir)
{
    const char *d = file.constData();
    const qint64 size = file.size();
    auto in = [size](quint64 at, quint64 bytes) { return at <= quint64(size) && bytes <= quint64(size) - at; };
    // The end record: the last one whose directory lies before it.
    qint64 end = -1;
    quint64 count = 0, dirSize = 0, dirAt = 0;
    for (qint64 at = size - 22; at >= 0 && at >= size - 22 - 65535; --at) {
        if (std::memcmp(d + at, "PK\5\6", 4) != 0)
            continue;
        count = le(d + at + 10, 2);
        dirSize = le(d + at + 12, 4);
        dirAt = le(d + at + 16, 4);
        dir->zip64 = false;
        if (count == 0xFFFF || dirSize == 0xFFFFFFFF || dirAt == 0xFFFFFFFF) {
            // ZIP64: the locator just before the end record names the ZIP64 end record.
            if (at < 20 || std::memcmp(d + at - 20, "PK\6\7", 4) != 0)
                continue;
            const quint64 at64 = le(d + at - 20 + 8, 8);
            if (!in(at64, 56) || std::memcmp(d + at64, "PK\6\6", 4) != 0)
                continue;
            count = le(d + at64 + 32, 8);
            dirSize = le(d + at64 + 40, 8);
            dirAt = le(d + at64 + 48, 8);
            dir->zip64 = true;
        }
        if (in(dirAt, dirSize)) {
            end = at;
            break;
        }
    }
    if (end < 0 || count > dirSize / 46)
        return false;
    dir->end = quint64(end);
    dir->entries.clear();
    dir->entries.reserve(size_t(count));
    quint64 at = dirAt;
    for (quint64 i = 0; i < count; ++i) {
        if (!in(at, 46) || std::memcmp(d + at, "PK\1\2", 4) != 0)
            return false;
        CentralEntry e;
        e.central = at;
        e.packed = le(d + at + 20, 4);
        quint64 unpacked = le(d + at + 24, 4);
        const quint64 nameLength = le(d + at + 28, 2);
        const quint64 extraLength = le(d + at + 30, 2);
        const quint64 commentLength = le(d + at + 32, 2);
        e.offset = le(d + at + 42, 4);
        e.centralLength = 46 + nameLength + extraLength + commentLength;
        if (!in(at, e.centralLength))
            return false;
        e.zip64 = e.packed == 0xFFFFFFFF || unpacked == 0xFFFFFFFF || e.offset == 0xFFFFFFFF;
        // ZIP64 sizes and offset, each present only when its field above is full.
        const quint64 extraEnd = at + 46 + nameLength + extraLength;
        for (quint64 x = at + 46 + nameLength; x + 4 <= extraEnd;) {
            const quint64 id = le(d + x, 2);
            const quint64 length = le(d + x + 2, 2);
            quint64 f = x + 4;
            const quint64 stop = std::min(f + length, extraEnd);
            if (id == 0x0001) {
                for (quint64 *field : {&unpacked, &e.packed, &e.offset}) {
                    if (*field != 0xFFFFFFFF)
                        continue;
                    if (f + 8 > stop)
                        break;
                    *field = le(d + f, 8);
                    f += 8;
                }
            }
            x += 4 + length;
        }
        dir->entries.push_back(e);
        at += e.centralLength;
    }
    return true;
}

// Entries of one archive never share bytes: entries that point at one local
// header, or into another's data, make a small file unpack to many times its size.
bool entriesApart(const QByteArray &file, Message *problem)
{
    CentralDirectory dir;
    if (!readCentralDirectory(file, &dir)) {
        *problem = Message(MessageId::ZipDirectoryUnreadable);
        return false;
    }
    std::vector<std::pair<quint64, quint64>> spans; // local header offset, compressed size
    spans.reserve(dir.entries.size());
    for (const CentralEntry &e : dir.entries)
        spans.emplace_back(e.offset, e.packed);
    std::sort(spans.begin(), spans.end());
    for (size_t i = 1; i < spans.size(); ++i) {
        // A local header takes 30 bytes before its name and data.
        const auto &[offset, packed] = spans[i - 1];
        if (spans[i].first < offset + 30 || spans[i].first - offset - 30 < packed) {
            *problem = Message(MessageId::ZipEntriesOverlap);
            return false;
        }
    }
    return true;
}
} // namespace

namespace {
// Memory the zip library could not get is the same fault as memory the engine
// could not get: it ends the open with the program's out-of-memory message.
void throwIfOutOfMemory(zip_error_t *error)
{
    if (zip_error_code_zip(error) == ZIP_ER_MEMORY)
        throw std::bad_alloc();
}
} // namespace

namespace {
#ifdef QUINDRO_HAVE_ISAL
// A deflated entry read raw through libzip and inflated here (ISA-L, about twice
// as fast as zlib), its CRC-32 checked at the end of the data as libzip checks
// it: a faulty entry fails with the text libzip gives for the same fault.
class RawInflate
{
public:
    // packed: the size of the entry's raw data; crc: what its data must give.
    RawInflate(zip_uint64_t packed, quint32 crc)
        : m_state(std::make_unique_for_overwrite<inflate_state>()),
          m_inputBytes(std::clamp<zip_uint64_t>(packed, 1, kInputBytes)),
          m_input(std::make_unique_for_overwrite<char[]>(m_inputBytes)), m_expected(crc)
    {
        isal_inflate_init(m_state.get());
        m_state->crc_flag = ISAL_DEFLATE;
    }

    // Fills buf with up to max unpacked bytes: their count, 0 at the end, or -1
    // with the fault in *error (libzip's code; a read fault also its zip_file's).
    qint64 read(zip_file *file, char *buf, qint64 max, zip_error_t *error)
    {
        if (m_finished || max <= 0)
            return 0;
        inflate_state &z = *m_state;
        z.next_out = reinterpret_cast<uint8_t *>(buf);
        z.avail_out = uint32_t(std::min<qint64>(max, qint64(1) << 30));
        const uint32_t room = z.avail_out;
        while (z.avail_out > 0) {
            if (z.avail_in == 0 && !m_inputEnd) {
                const zip_int64_t n = zip_fread(file, m_input.get(), m_inputBytes);
                if (n < 0) {
                    zip_error_set(error, zip_error_code_zip(zip_file_get_error(file)),
                                  zip_error_code_system(zip_file_get_error(file)));
                    return -1;
                }
                m_inputEnd = n == 0;
                z.next_in = reinterpret_cast<uint8_t *>(m_input.get());
                z.avail_in = uint32_t(n);
            }
            const uint32_t inBefore = z.avail_in;
            const uint32_t outBefore = z.avail_out;
            if (isal_inflate(&z) < 0) {
                zip_error_set(error, ZIP_ER_ZLIB, Z_DATA_ERROR);
                return -1;
            }
            if (z.block_state == ISAL_BLOCK_FINISH) {
                m_finished = true;
                break;
            }
            if (z.avail_in == inBefore && z.avail_out == outBefore) {
                if (!m_inputEnd || z.avail_in > 0) {
                    zip_error_set(error, ZIP_ER_ZLIB, Z_DATA_ERROR);
                    return -1;
                }
                // The data ends before the stream's last block: what came out is
                // all there is, and the CRC says whether it is whole.
                m_finished = true;
                break;
            }
        }
        const uint32_t n = room - z.avail_out;
        m_crc = crc32_gzip_refl(m_crc, reinterpret_cast<const unsigned char *>(buf), n);
        if (m_finished && m_crc != m_expected) {
            zip_error_set(error, ZIP_ER_CRC, 0);
            return -1;
        }
        return qint64(n);
    }

private:
    static constexpr zip_uint64_t kInputBytes = 64 * 1024;
    std::unique_ptr<inflate_state> m_state;
    zip_uint64_t m_inputBytes;
    std::unique_ptr<char[]> m_input;
    quint32 m_expected;
    quint32 m_crc = 0;
    bool m_inputEnd = false;
    bool m_finished = false;
};
#else
// Without ISA-L every entry is unpacked by libzip.
class RawInflate
{
public:
    qint64 read(zip_file *, char *, qint64, zip_error_t *) { return -1; }
};
#endif
} // namespace

// One reader's stream, owned by the reader (and its copies); the package knows
// it while both live, and closes it when the package goes first.
struct ZipPackage::Stream
{
    explicit Stream(ZipPackage *owner) : package(owner) { package->m_open.insert(this); }
    Stream(const Stream &) = delete;
    Stream &operator=(const Stream &) = delete;
    ~Stream()
    {
        close();
        if (package)
            package->m_open.erase(this);
    }

    ZipPackage *package;
    zip_file *file = nullptr;
    // Set when the entry is read raw and inflated here.
    std::unique_ptr<RawInflate> inflate;
    qint64 declared = 0;
    qint64 done = 0;
    bool failed = false;
    QString name;
    void close()
    {
        if (file)
            zip_fclose(file);
        file = nullptr;
        inflate.reset();
    }
};

ZipPackage::ZipPackage() = default;

ZipPackage::~ZipPackage()
{
    // A reader that outlives the package reads nothing more.
    for (Stream *s : m_open) {
        s->close();
        s->failed = true;
        s->package = nullptr;
    }
    m_open.clear();
    if (m_zip)
        zip_discard(m_zip);
}

bool ZipPackage::open(const QByteArray &file, Error *error)
{
    zip_error_t ze;
    zip_error_init(&ze);
    zip_source_t *src = zip_source_buffer_create(file.constData(), zip_uint64_t(file.size()), 0, &ze);
    if (!src) {
        const Message m = zipMessage(&ze);
        if (zip_error_code_zip(&ze) == ZIP_ER_MEMORY) {
            zip_error_fini(&ze);
            throw std::bad_alloc();
        }
        zip_error_fini(&ze);
        return fail(error, ErrorCode::Damaged, fileDamaged(Message(MessageId::ZipStructureUnreadable, { m })));
    }
    m_zip = zip_open_from_source(src, ZIP_RDONLY, &ze);
    if (!m_zip) {
        const Message m = zipMessage(&ze);
        zip_source_free(src);
        if (zip_error_code_zip(&ze) == ZIP_ER_MEMORY) {
            zip_error_fini(&ze);
            throw std::bad_alloc();
        }
        zip_error_fini(&ze);
        return fail(error, ErrorCode::Damaged, fileDamaged(Message(MessageId::ZipStructureUnreadable, { m })));
    }
    zip_error_fini(&ze);
    Message problem;
    if (!entriesApart(file, &problem))
        return fail(error, ErrorCode::Damaged, fileDamaged(problem));
    const zip_int64_t n = zip_get_num_entries(m_zip, 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        const char *name = zip_get_name(m_zip, zip_uint64_t(i), ZIP_FL_ENC_GUESS);
        if (!name)
            continue;
        // Part names are told apart without letter case: a package holding one
        // twice is read by other programs from the other copy, and an edit saved
        // into the first would not show there.
        const QString part = QString::fromUtf8(name);
        const auto [at, added] = m_names.emplace(normalized(part), i);
        if (!added) {
            const char *first = zip_get_name(m_zip, zip_uint64_t(at->second), ZIP_FL_ENC_GUESS);
            const QString firstName = first ? QString::fromUtf8(first) : part;
            return fail(error, ErrorCode::Damaged,
                        fileDamaged(firstName == part ? Message(MessageId::PartTwice, { part })
                                                      : Message(MessageId::PartTwiceAlso, { firstName, part })));
        }
    }
    return true;
}

QString ZipPackage::normalized(const QString &name)
{
    QString p = name.toLower();
    p.replace(u'\\', u'/');
    while (p.startsWith(u'/'))
        p.remove(0, 1);
    return p;
}

qint64 ZipPackage::locate(zip *archive, const QString &part)
{
    const QString wanted = normalized(part);
    const zip_int64_t n = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        const char *name = zip_get_name(archive, zip_uint64_t(i), ZIP_FL_ENC_GUESS);
        if (name && normalized(QString::fromUtf8(name)) == wanted)
            return i;
    }
    return -1;
}

qint64 ZipPackage::index(const QString &part) const
{
    auto it = m_names.find(normalized(part));
    return it == m_names.end() ? -1 : it->second;
}

qint64 ZipPackage::declaredSize(const QString &part) const
{
    const qint64 i = index(part);
    zip_stat_t st;
    zip_stat_init(&st);
    if (i < 0 || zip_stat_index(m_zip, zip_uint64_t(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
        return -1;
    return qint64(st.size);
}

bool ZipPackage::has(const QString &part) const
{
    return index(part) >= 0;
}

QStringList ZipPackage::partNames() const
{
    QStringList names;
    if (!m_zip)
        return names;
    const zip_int64_t n = zip_get_num_entries(m_zip, 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        const char *name = zip_get_name(m_zip, zip_uint64_t(i), ZIP_FL_ENC_GUESS);
        if (name)
            names << QString::fromUtf8(name);
    }
    return names;
}

XmlScanner::Reader ZipPackage::reader(const QString &part, Error *error)
{
    const qint64 i = index(part);
    if (i < 0) {
        fail(error, ErrorCode::Damaged, fileDamaged(Message(MessageId::PartMissing, { part })));
        return {};
    }
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(m_zip, zip_uint64_t(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)) {
        fail(error, ErrorCode::Damaged, fileDamaged(Message(MessageId::PartUnreadable, { part })));
        return {};
    }
    if (st.size > zip_uint64_t(kMaxPartBytes) || qint64(st.size) > m_budget) {
        fail(error, ErrorCode::TooLarge,
             fileTooLarge(Message(MessageId::PartTooLargeUnpacked, { part, st.size / (1024 * 1024) })));
        return {};
    }
    m_budget -= qint64(st.size);
    auto stream = std::make_shared<Stream>(this);
#ifdef QUINDRO_HAVE_ISAL
    // A deflated entry that is not encrypted is inflated here from its raw data.
    // One without any data is libzip's: it reads as empty whatever its CRC says.
    const bool raw = (st.valid & ZIP_STAT_COMP_METHOD) && st.comp_method == ZIP_CM_DEFLATE &&
                     (st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method == ZIP_EM_NONE &&
                     (st.valid & ZIP_STAT_CRC) && (st.valid & ZIP_STAT_COMP_SIZE) && st.comp_size > 0;
    if (raw)
        stream->inflate = std::make_unique<RawInflate>(st.comp_size, st.crc);
#else
    const bool raw = false;
#endif
    stream->file = zip_fopen_index(m_zip, zip_uint64_t(i), raw ? ZIP_FL_COMPRESSED : 0);
    if (!stream->file) {
        throwIfOutOfMemory(zip_get_error(m_zip));
        fail(error, ErrorCode::Damaged,
            fileDamaged(
                Message(MessageId::PartCannotBeUnpacked, { part, zipMessage(zip_get_error(m_zip)) })));
        return {};
    }
    stream->declared = qint64(st.size);
    stream->name = part;
    return [this, s = std::move(stream)](char *buf, qint64 max) -> qint64 {
        // One byte more than declared is asked for, to catch a part that inflates
        // past its declared size.
        const qint64 room = s->declared - s->done + 1;
        if (!s->file)
            return s->failed ? -1 : 0; // read to its end (or its fault): the stream is gone
        zip_error_t fault;
        zip_error_init(&fault);
        const zip_int64_t n = s->inflate ? s->inflate->read(s->file, buf, std::min(max, room), &fault)
                                         : zip_fread(s->file, buf, zip_uint64_t(std::min(max, room)));
        if (n < 0) {
            zip_error_t *e = s->inflate ? &fault : zip_file_get_error(s->file);
            const Message why = zipMessage(e);
            const bool outOfMemory = zip_error_code_zip(e) == ZIP_ER_MEMORY;
            zip_error_fini(&fault);
            if (outOfMemory)
                throw std::bad_alloc();
            m_readError = Message(MessageId::PartCannotBeUnpacked, { s->name, why });
            s->failed = true;
            s->close();
            return -1;
        }
        zip_error_fini(&fault);
        s->done += n;
        if (s->done > s->declared) {
            m_readError = Message(MessageId::PartUnpacksPastSize, { s->name });
            s->failed = true;
            s->close();
            return -1;
        }
        // The inflate state and its window (some 48 KB) go as soon as the part is
        // read, not when the package closes: a workbook may hold thousands of parts.
        if (n == 0 && max > 0)
            s->close();
        return n;
    };
}

bool ZipPackage::read(const QString &part, QByteArray *out, Error *error)
{
    XmlScanner::Reader r = reader(part, error);
    if (!r)
        return false;
    // Unpacked straight into the result, with room for one byte more than
    // declared, which the reader refuses.
    out->clear();
    out->resize(qsizetype(declaredSize(part)) + 1);
    LargePageAllocator<char>::advise(out->data(), size_t(out->capacity()));
    qint64 have = 0;
    for (;;) {
        const qint64 n = r(out->data() + have, qint64(out->size()) - have);
        if (n < 0) {
            out->clear();
            return fail(error, ErrorCode::Damaged, m_readError);
        }
        if (n == 0)
            break;
        have += n;
    }
    out->resize(qsizetype(have));
    return true;
}

namespace {

void put16(QByteArray &out, quint32 v)
{
    out.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF));
}

void put32(QByteArray &out, quint32 v)
{
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

// A local header (central false) or central-directory record (true) for a part
// compressed beforehand, with its name; a central record takes what the part's
// old record (old, when there is one) says of versions, attributes and comment.
void putEntry(QByteArray &to, bool central, const QByteArray &name, const ZipPackage::Deflated &part, quint32 flags,
              quint32 time, quint32 date, quint64 offset, const char *old)
{
    put32(to, central ? 0x02014b50 : 0x04034b50);
    if (central)
        put16(to, old ? quint32(le(old + 4, 2)) : 20); // made by
    put16(to, 20);                                     // needed
    put16(to, flags);
    put16(to, 8); // deflate
    put16(to, time);
    put16(to, date);
    put32(to, part.crc);
    put32(to, quint32(part.data.size()));
    put32(to, quint32(part.size));
    put16(to, quint32(name.size()));
    put16(to, 0);
    if (!central) {
        to += name;
        return;
    }
    const quint32 commentLength = old ? quint32(le(old + 32, 2)) : 0;
    put16(to, commentLength);
    put16(to, 0);
    put16(to, old ? quint32(le(old + 36, 2)) : 0);
    put32(to, old ? quint32(le(old + 38, 4)) : 0);
    put32(to, quint32(offset));
    to += name;
    if (old)
        to.append(old + 46 + le(old + 28, 2) + le(old + 30, 2), qsizetype(commentLength));
}

// The end record of an archive whose central directory of `entries` records
// takes directorySize bytes from directoryAt.
void putEnd(QByteArray &to, quint64 entries, quint64 directorySize, quint64 directoryAt, const char *comment,
            qsizetype commentLength)
{
    put32(to, 0x06054b50);
    put16(to, 0);
    put16(to, 0);
    put16(to, quint32(entries));
    put16(to, quint32(entries));
    put32(to, quint32(directorySize));
    put32(to, quint32(directoryAt));
    put16(to, quint32(commentLength));
    to.append(comment, commentLength);
}

// A zip archive of deflated parts as they are, named by their keys: the source
// that libzip copies compressed data from without compressing it again.
QByteArray archiveOf(const std::map<QString, ZipPackage::Deflated> &parts)
{
    QByteArray out;
    QByteArray directory;
    for (const auto &entry : parts) {
        const QByteArray name = entry.first.toUtf8();
        putEntry(directory, true, name, entry.second, 0x800, 0x21, 0x21, quint64(out.size()), nullptr);
        putEntry(out, false, name, entry.second, 0x800, 0x21, 0x21, 0, nullptr);
        out += entry.second.data;
    }
    const quint64 at = quint64(out.size());
    out += directory;
    putEnd(out, parts.size(), quint64(directory.size()), at, nullptr, 0);
    return out;
}

// The new archive built straight from the old one's bytes: every kept entry's
// local header and data copied as they are, the new parts (keyed by normalized
// name) written in their place, the central directory copied with the new
// offsets. False, with *out untouched, for what it does not handle (ZIP64,
// encrypted entries): libzip rewrites those.
bool rewriteDirect(const QByteArray &file, const std::map<QString, ZipPackage::Deflated> &parts,
                   const QSet<QString> &dropped, QByteArray *out,
                   const std::function<QString(const QString &)> &normalized)
{
    CentralDirectory dir;
    if (!readCentralDirectory(file, &dir) || dir.zip64 || dir.entries.size() >= 0xFFFF)
        return false;
    const char *d = file.constData();
    const quint64 size = quint64(file.size());
    qint64 total = file.size();
    for (const auto &[key, part] : parts)
        total += part.data.size() + 2 * key.size() + 100;
    QByteArray result;
    result.reserve(total);
    LargePageAllocator<char>::advise(result.data(), size_t(total));
    QByteArray central;
    quint64 entries = 0;
    std::set<QString> left;
    for (const auto &[key, part] : parts)
        left.insert(key);
    auto writeNew = [&](const QByteArray &name, const ZipPackage::Deflated &part, quint32 flags, quint32 time,
                        quint32 date, const char *old) {
        const quint64 offset = quint64(result.size());
        if (offset > 0xFFFFFFF0u || quint64(part.data.size()) > 0xFFFFFFF0u || quint64(part.size) > 0xFFFFFFF0u)
            return false;
        putEntry(result, false, name, part, flags, time, date, 0, old);
        result += part.data;
        putEntry(central, true, name, part, flags, time, date, offset, old);
        ++entries;
        return true;
    };
    for (const CentralEntry &e : dir.entries) {
        const char *c = d + e.central;
        if (e.zip64)
            return false;
        const QByteArray name(c + 46, qsizetype(le(c + 28, 2)));
        const QString key = normalized(QString::fromUtf8(name));
        if (dropped.contains(key))
            continue;
        // The entry's local header, data and data descriptor.
        if (e.offset + 30 > size || std::memcmp(d + e.offset, "PK\3\4", 4) != 0)
            return false;
        const char *l = d + e.offset;
        const quint32 flags = quint32(le(l + 6, 2));
        if (flags & 1)
            return false; // encrypted entry
        auto fresh = parts.find(key);
        if (fresh != parts.end() && left.count(key)) {
            if (!writeNew(name, fresh->second, flags & 0x800, quint32(le(c + 12, 2)), quint32(le(c + 14, 2)), c))
                return false;
            left.erase(key);
            continue;
        }
        quint64 end = e.offset + 30 + le(l + 26, 2) + le(l + 28, 2) + e.packed;
        if (flags & 8) {
            // The descriptor's sizes take 8 bytes each when the local header has a
            // ZIP64 field, whatever the sizes are.
            bool zip64 = false;
            const quint64 extraEnd = std::min(size, e.offset + 30 + le(l + 26, 2) + le(l + 28, 2));
            for (quint64 x = e.offset + 30 + le(l + 26, 2); x + 4 <= extraEnd; x += 4 + le(d + x + 2, 2))
                zip64 = zip64 || le(d + x, 2) == 0x0001;
            const bool signature = end + 4 <= size && std::memcmp(d + end, "PK\7\10", 4) == 0;
            end += (signature ? 4 : 0) + (zip64 ? 20 : 12);
        }
        const quint64 offset = quint64(result.size());
        if (end > size || offset > 0xFFFFFFF0u)
            return false;
        result.append(l, qsizetype(end - e.offset));
        const qsizetype at = central.size();
        central.append(c, qsizetype(e.centralLength));
        qToLittleEndian(quint32(offset), central.data() + at + 42);
        ++entries;
    }
    for (const QString &key : left) {
        if (!writeNew(key.toUtf8(), parts.at(key), 0x800, 0x21, 0x21, nullptr))
            return false;
    }
    const quint64 directory = quint64(result.size());
    if (directory + quint64(central.size()) > 0xFFFFFFF0u)
        return false;
    result += central;
    const quint64 commentLength = std::min<quint64>(le(d + dir.end + 20, 2), size - dir.end - 22);
    putEnd(result, entries, quint64(central.size()), directory, d + dir.end + 22, qsizetype(commentLength));
    *out = std::move(result);
    return true;
}
} // namespace

bool ZipPackage::rewrite(const QByteArray &file, const std::map<QString, QByteArray> &replaced,
                         const QStringList &removed, QByteArray *out, Error *error)
{
    return rewrite(file, replaced, {}, removed, out, error);
}

bool ZipPackage::rewrite(const QByteArray &file, const std::map<QString, QByteArray> &replaced,
                         const std::map<QString, Deflated> &deflated, const QStringList &removed, QByteArray *out,
                         Error *error)
{
    QSet<QString> dropped;
    for (const QString &part : removed)
        dropped.insert(normalized(part));
    {
        // Most packages: every part compressed here, the rest copied byte for byte.
        std::map<QString, Deflated> parts;
        for (const auto &[part, content] : deflated)
            parts[normalized(part)] = content;
        for (const auto &[part, content] : replaced) {
            ParallelDeflate deflater;
            deflater.append(content.constData(), content.size());
            if (!deflater.finish())
                return fail(error, ErrorCode::WriteFailed, MessageId::PartCannotBeCompressed, { part });
            parts[normalized(part)] = Deflated{deflater.compressed(), deflater.crc(), deflater.size()};
        }
        // New parts are written with 4-byte sizes, in both ways below.
        for (const auto &[key, part] : parts) {
            if (quint64(part.size) >= 0xFFFFFFFFu || quint64(part.data.size()) >= 0xFFFFFFFFu)
                return fail(error, ErrorCode::WriteFailed, MessageId::PartTooLargeToWrite, { key });
        }
        if (rewriteDirect(file, parts, dropped, out, &ZipPackage::normalized))
            return true;
    }
    // The original is read through a read-only source; the new package is built in a
    // fresh buffer, entry by entry in the original order. Unchanged entries are
    // copied as they are, still compressed.
    ZipPackage original;
    if (!original.open(file, error)) {
        if (error)
            error->code = ErrorCode::WriteFailed;
        return false;
    }
    std::map<QString, const QByteArray *> pending;
    for (const auto &[part, content] : replaced)
        pending[normalized(part)] = &content;
    // The parts compressed beforehand, in an archive of their own to copy from.
    std::map<QString, Deflated> readyParts;
    for (const auto &[part, content] : deflated) {
        readyParts[normalized(part)] = content;
        pending.erase(normalized(part));
    }
    const QByteArray readyBytes = archiveOf(readyParts);
    ZipPackage ready;
    if (!readyParts.empty() && !ready.open(readyBytes, error)) {
        if (error)
            error->code = ErrorCode::WriteFailed;
        return false;
    }
    std::set<QString> readyLeft;
    for (const auto &[key, part] : readyParts)
        readyLeft.insert(key);

    zip_error_t ze;
    zip_error_init(&ze);
    zip_source_t *dst = zip_source_buffer_create(nullptr, 0, 0, &ze);
    zip_t *za = dst ? zip_open_from_source(dst, ZIP_TRUNCATE, &ze) : nullptr;
    if (!za) {
        const Message m = zipMessage(&ze);
        if (dst)
            zip_source_free(dst);
        zip_error_fini(&ze);
        return fail(error, ErrorCode::WriteFailed, MessageId::NewPackageNotStarted, { m });
    }
    zip_source_keep(dst);
    auto abandon = [&](const Message &what) {
        const Message m = zipMessage(zip_get_error(za));
        zip_discard(za);
        zip_source_free(dst);
        zip_error_fini(&ze);
        return fail(error, ErrorCode::WriteFailed, MessageId::WithSystemReason, { what, m });
    };
    auto addContent = [&](const QByteArray &name, const QByteArray &content, time_t mtime) {
        zip_source_t *data = zip_source_buffer(za, content.constData(), zip_uint64_t(content.size()), 0);
        if (!data)
            return false;
        const zip_int64_t added = zip_file_add(za, name.constData(), data, ZIP_FL_ENC_UTF_8);
        if (added < 0) {
            zip_source_free(data);
            return false;
        }
        if (mtime)
            zip_file_set_mtime(za, zip_uint64_t(added), mtime, 0);
        return zip_set_file_compression(za, zip_uint64_t(added), ZIP_CM_DEFLATE, 1) == 0;
    };
    auto addReady = [&](const QByteArray &name, const QString &key) {
        zip_source_t *copy = zip_source_zip(za, ready.m_zip, zip_uint64_t(ready.index(key)), 0, 0, -1);
        if (!copy)
            return false;
        if (zip_file_add(za, name.constData(), copy, ZIP_FL_ENC_UTF_8) < 0) {
            zip_source_free(copy);
            return false;
        }
        readyLeft.erase(key);
        return true;
    };
    const zip_int64_t count = zip_get_num_entries(original.m_zip, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const char *raw = zip_get_name(original.m_zip, zip_uint64_t(i), ZIP_FL_ENC_RAW);
        if (!raw)
            continue;
        const QByteArray name(raw);
        const QString key = normalized(QString::fromUtf8(name));
        if (dropped.contains(key))
            continue;
        zip_stat_t st;
        zip_stat_init(&st);
        zip_stat_index(original.m_zip, zip_uint64_t(i), 0, &st);
        const time_t mtime = (st.valid & ZIP_STAT_MTIME) ? st.mtime : 0;
        if (readyLeft.count(key)) {
            if (!addReady(name, key))
                return abandon(Message(MessageId::PartCannotBeWritten, { QString::fromUtf8(name) }));
            continue;
        }
        auto fresh = pending.find(key);
        if (fresh != pending.end()) {
            if (!addContent(name, *fresh->second, 0))
                return abandon(Message(MessageId::PartCannotBeWritten, { QString::fromUtf8(name) }));
            pending.erase(fresh);
            continue;
        }
        zip_source_t *copy = zip_source_zip(za, original.m_zip, zip_uint64_t(i), 0, 0, -1);
        if (!copy)
            return abandon(Message(MessageId::PartCannotBeCopied, { QString::fromUtf8(name) }));
        const zip_int64_t added = zip_file_add(za, name.constData(), copy, 0);
        if (added < 0) {
            zip_source_free(copy);
            return abandon(Message(MessageId::PartCannotBeCopied, { QString::fromUtf8(name) }));
        }
        if (mtime)
            zip_file_set_mtime(za, zip_uint64_t(added), mtime, 0);
    }
    for (const auto &[key, content] : pending) {
        if (!addContent(key.toUtf8(), *content, 0))
            return abandon(Message(MessageId::PartCannotBeWritten, { key }));
    }
    for (const QString &key : std::set<QString>(readyLeft)) {
        if (!addReady(key.toUtf8(), key))
            return abandon(Message(MessageId::PartCannotBeWritten, { key }));
    }
    if (zip_close(za) != 0)
        return abandon(MessageId::PackageCannotBeWritten);
    // The buffer source now holds the new archive.
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_source_stat(dst, &st) != 0 || zip_source_open(dst) != 0) {
        zip_source_free(dst);
        zip_error_fini(&ze);
        return fail(error, ErrorCode::WriteFailed, MessageId::PackageNotReadBack);
    }
    out->clear();
    out->reserve(qsizetype(st.size));
    LargePageAllocator<char>::advise(out->data(), size_t(out->capacity()));
    out->resize(qsizetype(st.size));
    const zip_int64_t n = zip_source_read(dst, out->data(), st.size);
    zip_source_close(dst);
    zip_source_free(dst);
    zip_error_fini(&ze);
    if (n != zip_int64_t(st.size))
        return fail(error, ErrorCode::WriteFailed, MessageId::PackageNotReadBack);
    return true;
}

} // namespace wb
