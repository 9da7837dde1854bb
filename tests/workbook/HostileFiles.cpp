/*
 * Builds small workbooks (zip archives of XML parts) and compound files entirely in memory, with
 * faults that can be put in on purpose. workbook() lists the parts of a minimal workbook,
 * addSharedStrings() and worksheet() fill in more, zip() packs any parts into an archive, and
 * write() saves the default archive to disk. zip() takes a ZipForm that can change how entries are
 * written: data descriptors, ZIP64 records, extra fields, a comment, and per-part faults in the
 * CRC, the sizes or the packed bytes. compoundChain() writes a compound file directly, header, FAT
 * and directory, with no stream data. The generators share no state; every call builds its result
 * from its arguments alone.
 */
#include "HostileFiles.h"

#include <QFile>
#include <QtEndian>

#include <array>

namespace HostileFiles {

namespace {

// The table-driven, reflected CRC-32 that zip headers record. Because the table is a
// function-local static, it is built on the first call only (C++11 makes that initialisation
// thread-safe). The register starts at all ones and the result is inverted, as the algorithm
// requires.
quint32 crc32(const QByteArray &data)
{
    static const std::array<quint32, 256> table = [] {
        std::array<quint32, 256> t{};
        for (quint32 i = 0; i < 256; ++i) {
            quint32 c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    quint32 c = 0xFFFFFFFFu;
    for (char b : data)
        c = table[(c ^ quint8(b)) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

void put16(QByteArray &out, quint32 v)
{
    char b[2];
    qToLittleEndian(quint16(v), b);
    out.append(b, 2);
}

void put32(QByteArray &out, quint32 v)
{
    char b[4];
    qToLittleEndian(v, b);
    out.append(b, 4);
}

// Raw deflate data: qCompress() gives a 4-byte length, a 2-byte zlib header, the
// deflate stream and a 4-byte checksum.
QByteArray deflated(const QByteArray &data)
{
    // The result is sliced as described above. For example, a 30-byte result keeps bytes 6 to 25,
    // 20 bytes of raw deflate, which is what compression method 8 expects to find in a zip entry.
    const QByteArray z = qCompress(data, 6);
    return z.mid(6, z.size() - 10);
}

} // namespace

// Each part goes out as a local header, its name, the local extra field, its packed data and, if
// asked for, a descriptor. Its Entry, with the offset of its local header, is kept for the central
// directory. The directory follows all the data, then the optional ZIP64 end record and locator,
// then the end record. Every offset is a quint32 position in out.
QByteArray zip(const std::vector<Part> &parts, const std::vector<std::pair<QByteArray, int>> &aliases, const ZipForm &form)
{
    struct Entry
    {
        QByteArray name;
        quint32 crc, packed, size, offset;
        bool stored;
    };
    // Zip64Descriptor counts as a descriptor form too, so zip64 implies descriptor.
    const bool descriptor = form.descriptor != ZipForm::NoDescriptor;
    const bool zip64 = form.descriptor == ZipForm::Zip64Descriptor;
    QByteArray localExtra = form.extra;
    // ZIP64 extended information (header id 1, 16 data bytes) holds two 8-byte sizes left at zero.
    // localExtra goes into local headers only. Central records get form.extra alone, because they
    // carry the real 32-bit sizes.
    if (zip64) {
        put16(localExtra, 1);
        put16(localExtra, 16);
        localExtra.append(16, '\0'); // the sizes follow the data
    }
    // The fields a local header and a central-directory record share.
    auto header = [&](QByteArray &out, const Entry &e, bool central) {
        // The central form adds the "version made by" field. Flag bit 3 (value 8) tells readers
        // that a descriptor follows the data. The two fields after the method are the modification
        // time and date, fixed so the bytes never depend on the clock.
        put32(out, central ? 0x02014b50 : 0x04034b50);
        if (central)
            put16(out, 20);
        put16(out, zip64 ? 45 : 20);
        put16(out, descriptor ? 8 : 0);
        put16(out, e.stored ? 0 : 8); // stored or deflate
        put16(out, 0);
        put16(out, 0x21);
        // With a descriptor, a local header records CRC 0 and sizes 0. Under ZIP64 the sizes are
        // 0xFFFFFFFF instead, which sends readers to the extra field. Central records always carry
        // the Entry's values.
        const bool later = descriptor && !central;
        put32(out, later ? 0 : e.crc);
        put32(out, later ? (zip64 ? 0xFFFFFFFFu : 0) : e.packed);
        put32(out, later ? (zip64 ? 0xFFFFFFFFu : 0) : e.size);
        put16(out, quint32(e.name.size()));
        put16(out, quint32(central ? form.extra.size() : localExtra.size()));
    };
    QByteArray out;
    std::vector<Entry> entries;
    for (const Part &p : parts) {
        // Faults apply to the part named form.faulty, or to every part when that name is empty.
        // The CRC is always computed from the unpacked p.data, so a replaced or cut packed stream
        // no longer matches it. sizeChange goes through qint64 and wraps into quint32: a size of
        // 10 with a change of -20 records 4294967286.
        const bool faulty = form.faulty.isEmpty() || form.faulty == p.name;
        const bool stored = faulty && form.stored;
        QByteArray packed = stored ? p.data : deflated(p.data);
        quint32 crc = crc32(p.data);
        quint32 size = quint32(p.data.size());
        if (faulty) {
            if (!form.packed.isEmpty())
                packed = form.packed;
            packed.chop(form.cut);
            crc ^= form.crcFlip;
            size = quint32(qint64(size) + form.sizeChange);
        }
        // packed.size() is taken after any cut or replacement, so the headers agree with the bytes
        // actually written. offset is where this local header begins.
        Entry e{p.name, crc, quint32(packed.size()), size, quint32(out.size()), stored};
        header(out, e, false);
        out += e.name;
        out += localExtra;
        out += packed;
        // The descriptor holds the optional signature, CRC, packed size and unpacked size. Under
        // ZIP64 each size is 8 bytes, written here as a low word and a zero high word.
        if (descriptor) {
            if (form.descriptor != ZipForm::UnsignedDescriptor)
                put32(out, 0x08074b50);
            put32(out, e.crc);
            put32(out, e.packed);
            if (zip64)
                put32(out, 0);
            put32(out, e.size);
            if (zip64)
                put32(out, 0);
        }
        entries.push_back(e);
    }
    // An alias copies the target's CRC, sizes and offset under a new name, so two directory
    // records point at one local header. That header still carries the part's own name. target is
    // a 0-based index into parts and must be in range.
    for (const auto &[name, target] : aliases) {
        Entry e = entries[size_t(target)];
        e.name = name;
        entries.push_back(e);
    }
    // The central directory starts right after the last part's data (or descriptor). Its offset
    // and length go into the end records.
    const quint32 directory = quint32(out.size());
    for (const Entry &e : entries) {
        header(out, e, true);
        // Comment length, starting disk, internal attributes, then 4 bytes of external attributes,
        // all zero.
        put16(out, 0);
        put16(out, 0);
        put16(out, 0);
        put32(out, 0);
        put32(out, e.offset);
        out += e.name;
        out += form.extra;
    }
    const quint32 directoryEnd = quint32(out.size());
    // The record holds its own size (8 bytes), versions, disk numbers, then four 8-byte values. 44
    // counts the bytes after the size field: 2 + 2 + 4 + 4 + 4 × 8.
    if (form.zip64End) {
        put32(out, 0x06064b50);
        put32(out, 44); // the record's size after this field
        put32(out, 0);
        put16(out, 45);
        put16(out, 45);
        put32(out, 0);
        put32(out, 0);
        // Entries on this disk, total entries, directory size and directory offset, each as a low
        // 32-bit word followed by a zero high word.
        for (quint32 v : {quint32(entries.size()), quint32(entries.size()), directoryEnd - directory, directory}) {
            put32(out, v);
            put32(out, 0);
        }
        // The locator gives the disk of the ZIP64 record, its 8-byte offset (directoryEnd, where
        // that record was written) and a total of one disk.
        put32(out, 0x07064b50);
        put32(out, 0);
        put32(out, directoryEnd);
        put32(out, 0);
        put32(out, 1);
    }
    put32(out, 0x06054b50);
    put16(out, 0);
    put16(out, 0);
    // When the ZIP64 record is present, all-ones values here make readers take the counts and
    // offsets from it. Otherwise the counts are put16 values, so only their low 16 bits are kept.
    put16(out, form.zip64End ? 0xFFFF : quint32(entries.size()));
    put16(out, form.zip64End ? 0xFFFF : quint32(entries.size()));
    put32(out, form.zip64End ? 0xFFFFFFFFu : directoryEnd - directory);
    put32(out, form.zip64End ? 0xFFFFFFFFu : directory);
    put16(out, quint32(form.comment.size()));
    out += form.comment;
    return out;
}

// Content types are declared by extension only (rels and xml). There is one package relationship
// to xl/workbook.xml, sheets use rId1, rId2, ... in order, and styles use rIdS. Sheet names and
// targets are inserted without XML escaping. workbook.xml and its relationships come last, after
// every sheet part.
std::vector<Part> workbook(const std::vector<std::pair<QByteArray, QByteArray>> &sheets, const QByteArray &styles,
                           const std::vector<QByteArray> &sheetTargets)
{
    const QByteArray rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    QByteArray types = "<?xml version=\"1.0\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                       "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                       "<Default Extension=\"xml\" ContentType=\"application/xml\"/></Types>";
    QByteArray rels = "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    QByteArray list;
    std::vector<Part> parts;
    parts.push_back({"[Content_Types].xml", types});
    parts.push_back({"_rels/.rels",
                     "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                     "<Relationship Id=\"rId1\" Type=\"" + rel + "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>"});
    // Two sheets with no sheetTargets give rId1 → worksheets/sheet1.xml and rId2 →
    // worksheets/sheet2.xml, with sheetIds 1 and 2.
    for (size_t i = 0; i < sheets.size(); ++i) {
        const QByteArray id = "rId" + QByteArray::number(qulonglong(i + 1));
        const QByteArray target = i < sheetTargets.size() ? sheetTargets[i]
                                                          : "worksheets/sheet" + QByteArray::number(qulonglong(i + 1)) + ".xml";
        rels += "<Relationship Id=\"" + id + "\" Type=\"" + rel + "/worksheet\" Target=\"" + target + "\"/>";
        list += "<sheet name=\"" + sheets[i].first + "\" sheetId=\"" + QByteArray::number(qulonglong(i + 1))
              + "\" r:id=\"" + id + "\"/>";
        // A target already added as a part is not added again. Its sheet still gets a relationship
        // and a <sheet> entry pointing at the first sheet's part.
        bool added = false;
        for (const Part &p : parts)
            added = added || p.name == "xl/" + target;
        if (!added)
            parts.push_back({"xl/" + target, sheets[i].second});
    }
    if (!styles.isEmpty()) {
        rels += "<Relationship Id=\"rIdS\" Type=\"" + rel + "/styles\" Target=\"styles.xml\"/>";
        parts.push_back({"xl/styles.xml", styles});
    }
    rels += "</Relationships>";
    parts.push_back({"xl/_rels/workbook.xml.rels", rels});
    parts.push_back({"xl/workbook.xml",
                     "<?xml version=\"1.0\"?><workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                     "xmlns:r=\"" + rel + "\"><sheets>" + list + "</sheets></workbook>"});
    return parts;
}

// Succeeds only if the open, a complete write and the flush all succeed. The && stops at the first
// failure, and the file may then be left partly written.
bool write(const QString &path, const std::vector<Part> &parts)
{
    QFile f(path);
    const QByteArray bytes = zip(parts);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size() && f.flush();
}

// The relationship is added by a plain text replace inside xl/_rels/workbook.xml.rels. The parts
// therefore need that part, as workbook() builds it, and this has to run before zip(). Without
// that part, the table is added with no relationship to it.
void addSharedStrings(std::vector<Part> &parts, const QByteArray &table)
{
    for (Part &p : parts) {
        if (p.name == "xl/_rels/workbook.xml.rels")
            p.data.replace("</Relationships>",
                           "<Relationship Id=\"rIdT\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                           "relationships/sharedStrings\" Target=\"sharedStrings.xml\"/></Relationships>");
    }
    parts.push_back({"xl/sharedStrings.xml", table});
}

QByteArray worksheet(const QByteArray &rows)
{
    return "<?xml version=\"1.0\"?><worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
           "<sheetData>" + rows + "</sheetData></worksheet>";
}

// There are 512-byte sectors with no stream data: FAT sectors from sector 0, then the directory
// chain. Example: 1000 entries give count 1001, 251 directory sectors and, by the loop below, 2
// FAT sectors.
QByteArray compoundChain(int entries)
{
    // 512-byte sectors: the FAT first, then the directory, four entries a sector.
    const int count = entries + 1; // with the root
    // 128-byte entries, four to a sector, rounded up: 1001 entries need (1001 + 3) / 4 = 251
    // sectors.
    const int directorySectors = (count + 3) / 4;
    int fatSectors = 1;
    // Each FAT sector maps 128 sectors and must cover the FAT's own sectors plus the directory's.
    // For 251 directory sectors, 1 × 128 < 252, so a second sector is added, and 2 × 128 ≥ 253
    // stops the loop.
    while (fatSectors * 128 < fatSectors + directorySectors)
        ++fatSectors;
    // The header has 109 DIFAT slots and no DIFAT sectors are written, so the FAT must fit into
    // them.
    Q_ASSERT(fatSectors <= 109);
    QByteArray file;
    file.append("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    file.append(16, '\0');        // class id
    put16(file, 0x3E);            // minor version
    put16(file, 3);               // major version
    put16(file, 0xFFFE);          // byte order
    put16(file, 9);               // sector shift
    put16(file, 6);               // mini sector shift
    file.append(6, '\0');
    put32(file, 0);               // directory sectors (version 3: 0)
    put32(file, quint32(fatSectors));
    put32(file, quint32(fatSectors)); // first directory sector
    put32(file, 0);
    put32(file, 4096);            // mini stream cut-off
    put32(file, 0xFFFFFFFE);      // no mini FAT
    put32(file, 0);
    put32(file, 0xFFFFFFFE);      // no DIFAT sectors
    put32(file, 0);
    // The DIFAT slots list FAT sectors 0..fatSectors-1 and mark the rest free.
    for (int i = 0; i < 109; ++i)
        put32(file, i < fatSectors ? quint32(i) : 0xFFFFFFFFu);
    Q_ASSERT(file.size() == 512);
    // FAT: its own sectors, then the directory chain.
    QByteArray fat;
    // FAT sectors are marked as FAT. Each directory sector links to the next, and the last one
    // ends the chain. Free entries pad the FAT to whole sectors.
    for (int i = 0; i < fatSectors; ++i)
        put32(fat, 0xFFFFFFFD);
    for (int i = 0; i < directorySectors; ++i)
        put32(fat, i + 1 < directorySectors ? quint32(fatSectors + i + 1) : 0xFFFFFFFEu);
    while (fat.size() < fatSectors * 512)
        put32(fat, 0xFFFFFFFF);
    file += fat;
    // Directory slots fill whole sectors: slot 0 is the root, slots 1..count-1 are streams, and
    // any slots left over are unused.
    for (int i = 0; i < directorySectors * 4; ++i) {
        QByteArray entry(128, '\0');
        if (i < count) {
            const QString name = i == 0 ? QStringLiteral("Root Entry") : QStringLiteral("s%1").arg(i);
            for (int k = 0; k < name.size(); ++k)
                qToLittleEndian(quint16(name.at(k).unicode()), entry.data() + 2 * k);
            qToLittleEndian(quint16(2 * (name.size() + 1)), entry.data() + 0x40);
            entry[0x42] = char(i == 0 ? 5 : 2);
            entry[0x43] = 1; // black
            qToLittleEndian(0xFFFFFFFFu, entry.data() + 0x44);
            // Stream i names i+1 as its right sibling and the last has none. The root's child is
            // entry 1, so 3 entries give root → 1 → 2 → 3. Every entry is black and empty.
            qToLittleEndian(i > 0 && i + 1 < count ? quint32(i + 1) : 0xFFFFFFFFu, entry.data() + 0x48);
            qToLittleEndian(i == 0 && count > 1 ? 1u : 0xFFFFFFFFu, entry.data() + 0x4C);
            qToLittleEndian(0xFFFFFFFEu, entry.data() + 0x74); // start sector: none
        } else {
            qToLittleEndian(0xFFFFFFFFu, entry.data() + 0x44);
            qToLittleEndian(0xFFFFFFFFu, entry.data() + 0x48);
            qToLittleEndian(0xFFFFFFFFu, entry.data() + 0x4C);
        }
        file += entry;
    }
    return file;
}

} // namespace HostileFiles
