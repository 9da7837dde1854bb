#pragma once

#include <QByteArray>
#include <QString>

#include <utility>
#include <vector>

// Small generators of the workbooks and compound files the hostile-file tests
// open: everything is built in memory from the format's own rules.
namespace HostileFiles {

struct Part
{
    QByteArray name;
    QByteArray data;
};

// How the archive's entries are stored, beyond the plain form.
struct ZipForm
{
    enum Descriptor {
        NoDescriptor,
        SignedDescriptor,   // sizes and CRC after the data, with the descriptor's signature
        UnsignedDescriptor, // the same without the signature
        Zip64Descriptor,    // a ZIP64 extra field in the local header, 8-byte sizes after the data
    };
    Descriptor descriptor = NoDescriptor;
    QByteArray extra;   // an extra field in every local header and central record
    QByteArray comment; // the archive's comment
    bool zip64End = false; // the directory found through a ZIP64 end record, as in archives past 4 GB
    // Faults of the part named faulty (of every part when it is empty).
    QByteArray faulty;
    bool stored = false;   // kept as it is, not deflated
    quint32 crcFlip = 0;   // bits flipped in the CRC-32 its headers record
    qint64 sizeChange = 0; // added to the unpacked size its headers record
    int cut = 0;           // bytes cut from the end of its packed data
    QByteArray packed;     // when not empty, its packed data instead of its own
};

// A zip archive of the parts (deflated). Each alias adds one more central
// directory entry, named alias.first, that points at the local header of part
// alias.second.
QByteArray zip(const std::vector<Part> &parts, const std::vector<std::pair<QByteArray, int>> &aliases = {},
               const ZipForm &form = {});

// The parts of a workbook: the sheets (name, worksheet XML) in order, each in a
// part of its own unless sheetTargets names the part of each sheet (relative to
// "xl/"; a part named twice holds the first sheet's XML); styles is the styles
// part (empty: none).
std::vector<Part> workbook(const std::vector<std::pair<QByteArray, QByteArray>> &sheets,
                           const QByteArray &styles = {}, const std::vector<QByteArray> &sheetTargets = {});

// Adds a shared string table part (its XML) to the parts of a workbook, with the
// workbook's relationship to it.
void addSharedStrings(std::vector<Part> &parts, const QByteArray &table);

// Writes zip(parts) to path.
bool write(const QString &path, const std::vector<Part> &parts);

// A worksheet part around the XML of its rows.
QByteArray worksheet(const QByteArray &rows);

// A compound file whose directory holds a root and `entries` stream entries, each
// the right sibling of the one before (one chain, as deep as it is long).
QByteArray compoundChain(int entries);

} // namespace HostileFiles
