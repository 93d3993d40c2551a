/*
 * Opens a compound file held in memory and hands out the streams of its root storage. fromBytes
 * reads the header, builds the allocation table, and follows it to the directory and then to the
 * mini stream. Later calls work on those tables: stream finds an entry through rootChildren and
 * collects its sectors with chain, from the file for large streams or from the mini stream for
 * small ones. The order in fromBytes matters, because chain needs the sector size and the
 * allocation table before it can follow anything.
 */
#include "platform/workbook/CompoundFile.h"

#include <QtEndian>

namespace {

constexpr quint32 endOfChain = 0xFFFFFFFE;
constexpr quint32 noStream = 0xFFFFFFFF;
constexpr int miniSectorSize = 64;
constexpr quint64 miniStreamCutoff = 4096;
const unsigned char signature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};

quint16 u16(const char *p) { return qFromLittleEndian<quint16>(p); }
quint32 u32(const char *p) { return qFromLittleEndian<quint32>(p); }
quint64 u64(const char *p) { return qFromLittleEndian<quint64>(p); }

Status damaged(const char *what)
{
    return Status::failure(QStringLiteral("The file is not a valid compound file: %1.").arg(QString::fromLatin1(what)));
}

} // namespace

Result<CompoundFile> CompoundFile::fromBytes(const QByteArray &bytes)
{
    if (bytes.size() < 512 || std::memcmp(bytes.constData(), signature, 8) != 0)
        return Status::failure(QStringLiteral("The file is not an Excel 97-2003 workbook (no compound file signature)."));
    const char *header = bytes.constData();
    CompoundFile file;
    file.m_bytes = bytes;
    // The sector size is stored as a power of two: 9 means 512 bytes and 12 means 4,096.
    const quint16 shift = u16(header + 0x1E);
    if (shift != 9 && shift != 12)
        return damaged("unsupported sector size");
    if (u16(header + 0x20) != 6)
        return damaged("unsupported mini sector size");
    file.m_sectorSize = 1 << shift;
    // The first sector-sized block holds the header and is not counted. A partial last sector
    // counts as one here, so the reads below still compare their end with the file size.
    const qint64 sectorCount = (bytes.size() - file.m_sectorSize) / file.m_sectorSize
                             + ((bytes.size() - file.m_sectorSize) % file.m_sectorSize ? 1 : 0);
    const quint32 entriesPerSector = quint32(file.m_sectorSize / 4);
    const quint32 fatSectors = u32(header + 0x2C);
    if (qint64(fatSectors) > sectorCount)
        return damaged("more allocation sectors than the file holds");

    // Allocation table sectors: 109 in the header, the rest in the DIFAT chain.
    std::vector<quint32> fatSectorList;
    for (int i = 0; i < 109 && fatSectorList.size() < fatSectors; ++i)
        fatSectorList.push_back(u32(header + 0x4C + 4 * i));
    quint32 difat = u32(header + 0x44);
    quint32 difatCount = u32(header + 0x48);
    for (quint32 visited = 0; fatSectorList.size() < fatSectors; ++visited) {
        // Counting visits against the number in the header ends a chain that loops.
        if (visited >= difatCount || difat >= quint32(sectorCount))
            return damaged("a broken DIFAT chain");
        // Sector n starts at (n + 1) * sector size, since the header fills the first block: with
        // 512-byte sectors, sector 0 is at 512 and sector 3 at 2,048.
        const char *sector = header + (qint64(difat) + 1) * file.m_sectorSize;
        if ((qint64(difat) + 2) * file.m_sectorSize > bytes.size())
            return damaged("a DIFAT sector past the end");
        // The last entry of a DIFAT sector links to the next one, so a 512-byte sector lists 127
        // table sectors and not 128.
        for (quint32 i = 0; i + 1 < entriesPerSector && fatSectorList.size() < fatSectors; ++i)
            fatSectorList.push_back(u32(sector + 4 * i));
        difat = u32(sector + 4 * (entriesPerSector - 1));
    }
    file.m_fat.reserve(size_t(fatSectors) * entriesPerSector);
    for (quint32 sectorNumber : fatSectorList) {
        if (sectorNumber >= quint32(sectorCount) || (qint64(sectorNumber) + 2) * file.m_sectorSize > bytes.size())
            return damaged("an allocation sector past the end");
        const char *sector = header + (qint64(sectorNumber) + 1) * file.m_sectorSize;
        for (quint32 i = 0; i < entriesPerSector; ++i)
            file.m_fat.push_back(u32(sector + 4 * i));
    }

    // Directory.
    Result<std::vector<quint32>> directory = file.chain(u32(header + 0x30), file.m_fat, quint64(sectorCount));
    if (!directory)
        return directory.status();
    // chain has already refused sectors that do not lie wholly in the file, so the 128-byte
    // entries need no bounds check of their own.
    for (quint32 sectorNumber : *directory) {
        const char *sector = header + (qint64(sectorNumber) + 1) * file.m_sectorSize;
        for (int offset = 0; offset < file.m_sectorSize; offset += 128) {
            const char *raw = sector + offset;
            Entry entry;
            // The stored length is in bytes and includes the terminating null: 10 bytes give 4
            // characters. The cap at 64 keeps the name inside its field, and the lower bound turns
            // a length of 0 into an empty name.
            const int nameBytes = std::min<int>(u16(raw + 0x40), 64);
            const int nameLength = std::max(0, nameBytes / 2 - 1);
            entry.name = QString::fromUtf16(reinterpret_cast<const char16_t *>(raw), nameLength);
            if (QSysInfo::ByteOrder == QSysInfo::BigEndian) {
                for (QChar &c : entry.name)
                    c = QChar(qFromLittleEndian<quint16>(&c));
            }
            entry.type = quint8(raw[0x42]);
            entry.left = u32(raw + 0x44);
            entry.right = u32(raw + 0x48);
            entry.child = u32(raw + 0x4C);
            entry.start = u32(raw + 0x74);
            // Version 3 files use only the low 32 bits of the size.
            entry.size = shift == 9 ? u32(raw + 0x78) : u64(raw + 0x78);
            file.m_entries.push_back(entry);
        }
    }
    // rootChildren reads entry 0 without a check and relies on this test.
    if (file.m_entries.empty() || file.m_entries[0].type != 5)
        return damaged("no root entry");

    // Mini allocation table and mini stream (the root entry's data).
    const quint32 miniFatSectors = u32(header + 0x40);
    if (miniFatSectors > 0) {
        Result<std::vector<quint32>> miniFat = file.chain(u32(header + 0x3C), file.m_fat, miniFatSectors);
        if (!miniFat)
            return miniFat.status();
        for (quint32 sectorNumber : *miniFat) {
            const char *sector = header + (qint64(sectorNumber) + 1) * file.m_sectorSize;
            for (quint32 i = 0; i < entriesPerSector; ++i)
                file.m_miniFat.push_back(u32(sector + 4 * i));
        }
        const Entry &root = file.m_entries[0];
        // The mini stream lies in normal sectors itself and is found through the root entry's
        // start and size.
        Result<QByteArray> mini = file.readChain(root.start, root.size);
        if (!mini)
            return mini.status();
        file.m_miniStream = mini.takeValue();
    }
    return file;
}

// Follows table from start to endOfChain and returns the sector numbers in order. A chain of
// exactly limit sectors passes, a longer one fails. A start of endOfChain gives an empty list.
Result<std::vector<quint32>> CompoundFile::chain(quint32 start, const std::vector<quint32> &table, quint64 limit) const
{
    std::vector<quint32> sectors;
    std::vector<bool> seen(table.size(), false);
    const qint64 fileSectors = (m_bytes.size() - m_sectorSize) / m_sectorSize;
    for (quint32 sector = start; sector != endOfChain;) {
        if (sector >= table.size() || seen[sector])
            return damaged(sector < table.size() ? "a sector chain that loops" : "a sector number out of range");
        // The address tells which table is followed: a number from m_fat is a file sector and must
        // lie wholly in the file, while stream checks mini sectors against the mini stream.
        if (&table == &m_fat && qint64(sector) >= fileSectors)
            return damaged("a sector past the end of the file");
        if (sectors.size() >= limit)
            return damaged("a sector chain longer than its stream");
        seen[sector] = true;
        sectors.push_back(sector);
        sector = table[sector];
    }
    return sectors;
}

Result<QByteArray> CompoundFile::readChain(quint32 start, quint64 size) const
{
    if (size == 0)
        return QByteArray();
    // Rounds up: 1,000 bytes in 512-byte sectors need 2. The chain must have exactly that many, as
    // chain refuses a longer one and the check below a shorter one.
    const quint64 sectorsNeeded = (size + quint64(m_sectorSize) - 1) / quint64(m_sectorSize);
    Result<std::vector<quint32>> sectors = chain(start, m_fat, sectorsNeeded);
    if (!sectors)
        return sectors.status();
    if (sectors->size() < sectorsNeeded)
        return damaged("a stream shorter than its size");
    QByteArray data;
    data.reserve(qsizetype(size));
    for (quint32 sector : *sectors)
        data.append(m_bytes.constData() + (qint64(sector) + 1) * m_sectorSize, m_sectorSize);
    data.truncate(qsizetype(size));
    return data;
}

std::vector<int> CompoundFile::rootChildren() const
{
    // Walks the root storage's tree of siblings; each entry at most once.
    std::vector<int> found;
    std::vector<bool> seen(m_entries.size(), false);
    // An explicit stack replaces recursion, so a deep, unbalanced tree cannot use up the call
    // stack. The right link is popped first, so the result is not in name order. Child links of
    // the entries found are not followed, which leaves out the contents of nested storages.
    std::vector<quint32> pending{m_entries[0].child};
    while (!pending.empty()) {
        const quint32 index = pending.back();
        pending.pop_back();
        if (index == noStream || index >= m_entries.size() || seen[index])
            continue;
        seen[index] = true;
        found.push_back(int(index));
        pending.push_back(m_entries[index].left);
        pending.push_back(m_entries[index].right);
    }
    return found;
}

QStringList CompoundFile::streamNames() const
{
    QStringList names;
    for (int index : rootChildren())
        if (m_entries[size_t(index)].type == 2)
            names.append(m_entries[size_t(index)].name);
    return names;
}

Result<QByteArray> CompoundFile::stream(const QString &name) const
{
    for (int index : rootChildren()) {
        const Entry &entry = m_entries[size_t(index)];
        if (entry.type != 2 || entry.name.compare(name, Qt::CaseInsensitive) != 0)
            continue;
        if (entry.size >= miniStreamCutoff)
            return readChain(entry.start, entry.size);
        // A stream of 100 bytes needs 2 mini sectors; their 128 bytes are cut back to 100 below.
        const quint64 sectorsNeeded = (entry.size + miniSectorSize - 1) / miniSectorSize;
        Result<std::vector<quint32>> sectors = chain(entry.start, m_miniFat, sectorsNeeded);
        if (!sectors)
            return sectors.status();
        if (sectors->size() < sectorsNeeded)
            return damaged("a small stream shorter than its size");
        QByteArray data;
        for (quint32 sector : *sectors) {
            if ((qint64(sector) + 1) * miniSectorSize > m_miniStream.size())
                return damaged("a mini sector past the mini stream");
            data.append(m_miniStream.constData() + qint64(sector) * miniSectorSize, miniSectorSize);
        }
        data.truncate(qsizetype(entry.size));
        return data;
    }
    return Status::failure(QStringLiteral("The compound file has no stream %1.").arg(name));
}
