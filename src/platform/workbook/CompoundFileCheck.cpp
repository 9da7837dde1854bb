#include "CompoundFileCheck.h"

#include <QtEndian>

#include <algorithm>
#include <utility>
#include <vector>

namespace wb {

namespace {

constexpr quint32 kEndOfChain = 0xFFFFFFFE;
constexpr quint32 kLastRegular = 0xFFFFFFFA; // higher values mark free, FAT and DIFAT sectors
constexpr quint32 kNoEntry = 0xFFFFFFFF;
constexpr int kHeaderDifat = 109;            // FAT sector numbers held by the header itself
constexpr qint64 kEntryBytes = 128;

class Reader
{
public:
    explicit Reader(const QByteArray &file) : m_file(file) {}

    bool u32At(qint64 offset, quint32 *value) const
    {
        if (offset < 0 || offset + 4 > m_file.size())
            return false;
        *value = qFromLittleEndian<quint32>(m_file.constData() + offset);
        return true;
    }
    quint16 u16At(qint64 offset) const { return qFromLittleEndian<quint16>(m_file.constData() + offset); }
    quint8 u8At(qint64 offset) const { return quint8(m_file.at(offset)); }
    qint64 size() const { return m_file.size(); }

private:
    const QByteArray &m_file;
};

} // namespace

bool CompoundFileCheck::check(const QByteArray &file, Message *problem)
{
    auto refuse = [problem](const Message &why) {
        if (problem)
            *problem = why;
        return false;
    };
    const Reader in(file);
    if (in.size() < 512)
        return refuse(MessageId::CompoundShorterThanHeader);
    const int shift = in.u16At(0x1E);
    if (shift < 7 || shift > 16)
        return refuse(MessageId::CompoundBadSectorSize);
    const qint64 sectorBytes = qint64(1) << shift;
    const qint64 perSector = sectorBytes / 4; // FAT entries in one sector
    // Sector n starts at (n + 1) * sectorBytes; a sector past the end is not there.
    const qint64 sectors = (in.size() + sectorBytes - 1) / sectorBytes - 1;
    auto offsetOf = [sectorBytes](quint32 sector) { return (qint64(sector) + 1) * sectorBytes; };

    // The sector numbers of the FAT: 109 in the header, the rest in the DIFAT chain.
    quint32 fatCount = 0;
    quint32 difat = 0;
    in.u32At(0x2C, &fatCount);
    in.u32At(0x44, &difat);
    const qint64 wanted = std::min<qint64>(fatCount, sectors);
    std::vector<quint32> fat;
    fat.reserve(size_t(std::max<qint64>(0, wanted)));
    for (int i = 0; i < kHeaderDifat && qint64(fat.size()) < wanted; ++i) {
        quint32 s = 0;
        in.u32At(0x4C + 4 * i, &s);
        fat.push_back(s);
    }
    for (qint64 steps = 0; qint64(fat.size()) < wanted && difat <= kLastRegular; ++steps) {
        if (steps > sectors)
            return refuse(MessageId::CompoundSectorTableLoop);
        for (qint64 i = 0; i < perSector - 1 && qint64(fat.size()) < wanted; ++i) {
            quint32 s = 0;
            if (!in.u32At(offsetOf(difat) + 4 * i, &s))
                break;
            fat.push_back(s);
        }
        if (!in.u32At(offsetOf(difat) + sectorBytes - 4, &difat))
            break;
    }
    auto next = [&](quint32 sector, quint32 *following) {
        const qint64 index = qint64(sector) / perSector;
        if (index >= qint64(fat.size()) || fat[size_t(index)] > kLastRegular)
            return false;
        return in.u32At(offsetOf(fat[size_t(index)]) + 4 * (qint64(sector) % perSector), following);
    };

    // The directory's sectors, in chain order; each holds sectorBytes / 128 entries.
    quint32 sector = 0;
    in.u32At(0x30, &sector);
    std::vector<quint32> directory;
    const qint64 entriesPerSector = sectorBytes / kEntryBytes;
    while (sector <= kLastRegular && offsetOf(sector) + sectorBytes <= in.size()) {
        if (qint64(directory.size()) > sectors)
            return refuse(MessageId::CompoundDirectoryLoop);
        directory.push_back(sector);
        if (qint64(directory.size()) * entriesPerSector > kMaxEntries)
            return refuse(Message(MessageId::CompoundTooManyEntries, { kMaxEntries }));
        quint32 following = kEndOfChain;
        if (!next(sector, &following))
            break;
        sector = following;
    }
    const quint32 entries = quint32(qint64(directory.size()) * entriesPerSector);
    auto entryOffset = [&](quint32 id) {
        return offsetOf(directory[size_t(id / entriesPerSector)]) + qint64(id % entriesPerSector) * kEntryBytes;
    };

    // The entry tree from the root, walked as the library walks it: siblings and
    // children alike are links it follows one level deeper, and an entry reached a
    // second time is not walked again.
    std::vector<bool> seen(entries, false);
    std::vector<std::pair<quint32, int>> stack;
    if (entries > 0)
        stack.emplace_back(0, 1);
    while (!stack.empty()) {
        const auto [id, depth] = stack.back();
        stack.pop_back();
        if (id >= entries || seen[id])
            continue;
        seen[id] = true;
        if (depth > kMaxDepth)
            return refuse(Message(MessageId::CompoundTooDeep, { kMaxDepth }));
        const qint64 at = entryOffset(id);
        const quint8 type = in.u8At(at + 0x42);
        if (type == 0)
            continue; // an unused slot: its links mean nothing
        quint32 left = kNoEntry, right = kNoEntry, child = kNoEntry;
        in.u32At(at + 0x44, &left);
        in.u32At(at + 0x48, &right);
        in.u32At(at + 0x4C, &child);
        // Pushed so that they are walked in the library's order: left, right, child
        // (only a storage has children).
        const bool storage = type == 1 || type == 5;
        for (quint32 link : {storage ? child : kNoEntry, right, left}) {
            if (link != kNoEntry && link < entries && !seen[link])
                stack.emplace_back(link, depth + 1);
        }
    }
    return true;
}

} // namespace wb
