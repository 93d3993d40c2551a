/*
 * Lays out a whole compound file in memory. addStream collects the streams, and finish turns them
 * into bytes: it packs small streams into the mini stream, counts the sectors needed, finds how
 * large the allocation table must be, assigns consecutive sector numbers, and then fills a zeroed
 * buffer. Sizes must be settled before numbers, and numbers before writing, as the header and
 * directory point at the other parts. finish leaves the collected streams unchanged.
 */
#include "platform/workbook/CompoundFileWriter.h"

#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

namespace {

constexpr int miniSectorSize = 64;
constexpr int miniStreamCutoff = 4096;
constexpr quint32 freeSector = 0xFFFFFFFF;
constexpr quint32 endOfChain = 0xFFFFFFFE;
constexpr quint32 fatSector = 0xFFFFFFFD;
constexpr quint32 difatSector = 0xFFFFFFFC;
constexpr quint32 noStream = 0xFFFFFFFF;

void put16(QByteArray &out, qsizetype at, quint16 value) { qToLittleEndian(value, out.data() + at); }
void put32(QByteArray &out, qsizetype at, quint32 value) { qToLittleEndian(value, out.data() + at); }

int sectorsFor(qint64 bytes, int size) { return int((bytes + size - 1) / size); }

// Sibling order of the directory: shorter names first, then by upper-cased name.
bool entryLess(const QString &a, const QString &b)
{
    if (a.size() != b.size())
        return a.size() < b.size();
    return a.toUpper() < b.toUpper();
}

} // namespace

Status CompoundFileWriter::addStream(const QString &name, const QByteArray &data)
{
    // The name field of a directory entry has 64 bytes, which is 31 UTF-16 units and a terminating
    // null.
    if (name.isEmpty() || name.size() > 31)
        return Status::failure(QStringLiteral("A stream name must have 1 to 31 characters."));
    m_streams.append({name, data});
    return Status::success();
}

QByteArray CompoundFileWriter::finish() const
{
    const int sectorSize = m_sectorSize;
    // Sorted streams: directory entry i + 1 is stream i.
    QList<Stream> streams = m_streams;
    std::sort(streams.begin(), streams.end(), [](const Stream &a, const Stream &b) { return entryLess(a.name, b.name); });

    // Small streams share the mini stream, in 64-byte mini sectors.
    std::vector<quint32> miniFat;
    QByteArray miniStream;
    // Empty streams have no sectors and keep endOfChain as their start.
    std::vector<quint32> starts(size_t(streams.size()), endOfChain);
    for (qsizetype i = 0; i < streams.size(); ++i) {
        const QByteArray &data = streams[i].data;
        if (data.size() >= miniStreamCutoff || data.isEmpty())
            continue;
        const int count = sectorsFor(data.size(), miniSectorSize);
        const quint32 first = quint32(miniFat.size());
        // Links each mini sector to the next one of the same stream: a first stream of 100 bytes
        // takes 2 mini sectors, giving miniFat {1, endOfChain} and a start of 0.
        for (int s = 0; s < count; ++s)
            miniFat.push_back(s + 1 < count ? first + quint32(s) + 1 : endOfChain);
        starts[size_t(i)] = first;
        miniStream += data;
        // The padding keeps miniStream in step with miniFat, so that mini sector n begins at byte
        // 64 * n.
        miniStream += QByteArray(count * miniSectorSize - data.size(), '\0');
    }

    const int entriesPerSector = sectorSize / 128;
    const int directorySectors = sectorsFor(qint64(streams.size() + 1) * 128, sectorSize);
    const int miniFatSectors = sectorsFor(qint64(miniFat.size()) * 4, sectorSize);
    const int miniStreamSectors = sectorsFor(miniStream.size(), sectorSize);
    int bigSectors = 0;
    for (const Stream &stream : streams)
        if (stream.data.size() >= miniStreamCutoff)
            bigSectors += sectorsFor(stream.data.size(), sectorSize);
    const int contentSectors = directorySectors + miniFatSectors + miniStreamSectors + bigSectors;
    // The allocation table covers itself and its extension sectors as well.
    int fatSectors = 1;
    int difatSectors = 0;
    // Adding table sectors can make the table itself larger, so the counts are worked out again
    // until they stop changing. With 512-byte sectors and 200 content sectors, 1 table sector
    // gives 201 * 4 = 804 bytes, which need 2; then 202 * 4 = 808 still need 2 and the loop ends.
    // DIFAT sectors are added once the 109 places in the header are used up.
    for (;;) {
        const int needed = sectorsFor(qint64(contentSectors + fatSectors + difatSectors) * 4, sectorSize);
        const int difatNeeded = needed > 109 ? sectorsFor(needed - 109, sectorSize / 4 - 1) : 0;
        if (needed == fatSectors && difatNeeded == difatSectors)
            break;
        fatSectors = needed;
        difatSectors = difatNeeded;
    }

    // Layout: FAT, DIFAT, directory, mini FAT, mini stream, big streams.
    std::vector<quint32> fat(size_t(fatSectors) * (sectorSize / 4), freeSector);
    quint32 next = 0;
    // Reserves count consecutive sectors, links them in fat and returns the first. With next at 5
    // and a count of 3, entries 5, 6 and 7 become 6, 7 and endOfChain. A count of 0 takes no
    // sector. The order of the calls below is the order in the file.
    auto chain = [&](int count) {
        const quint32 first = next;
        for (int s = 0; s < count; ++s, ++next)
            fat[next] = s + 1 < count ? next + 1 : endOfChain;
        return count > 0 ? first : endOfChain;
    };
    const quint32 firstFat = next;
    // Table and DIFAT sectors are marked as used but not chained in fat; a reader finds them
    // through the header and the DIFAT links.
    for (int s = 0; s < fatSectors; ++s)
        fat[next++] = fatSector;
    const quint32 firstDifat = next;
    for (int s = 0; s < difatSectors; ++s)
        fat[next++] = difatSector;
    const quint32 directoryStart = chain(directorySectors);
    const quint32 miniFatStart = chain(miniFatSectors);
    const quint32 miniStreamStart = chain(miniStreamSectors);
    for (qsizetype i = 0; i < streams.size(); ++i)
        if (streams[i].data.size() >= miniStreamCutoff)
            starts[size_t(i)] = chain(sectorsFor(streams[i].data.size(), sectorSize));

    // next is now the number of sectors, and one more block holds the header. The zero fill also
    // pads the ends of streams and covers fields not set below.
    QByteArray out(sectorSize * (1 + qsizetype(next)), '\0');
    auto sector = [&](quint32 n) { return qsizetype(sectorSize) * (qsizetype(n) + 1); };

    // Header.
    static const unsigned char signature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    std::memcpy(out.data(), signature, 8);
    put16(out, 0x18, 0x003E);
    put16(out, 0x1A, sectorSize == 512 ? 0x0003 : 0x0004);
    put16(out, 0x1C, 0xFFFE);
    put16(out, 0x1E, sectorSize == 512 ? 9 : 12);
    if (sectorSize != 512)
        put32(out, 0x28, quint32(directorySectors));
    put16(out, 0x20, 6);
    put32(out, 0x2C, quint32(fatSectors));
    put32(out, 0x30, directoryStart);
    put32(out, 0x38, miniStreamCutoff);
    put32(out, 0x3C, miniFatSectors ? miniFatStart : endOfChain);
    put32(out, 0x40, quint32(miniFatSectors));
    put32(out, 0x44, difatSectors ? firstDifat : endOfChain);
    put32(out, 0x48, quint32(difatSectors));
    for (int i = 0; i < 109; ++i)
        put32(out, 0x4C + 4 * i, i < fatSectors ? firstFat + quint32(i) : freeSector);
    // DIFAT sectors: FAT sector numbers beyond the first 109, then the next DIFAT sector.
    for (int d = 0; d < difatSectors; ++d) {
        const qsizetype at = sector(firstDifat + quint32(d));
        const int perSector = sectorSize / 4 - 1;
        for (int i = 0; i < perSector; ++i) {
            // The header covers indexes 0 to 108, so the first DIFAT sector starts at 109 and,
            // with 127 numbers in a 512-byte sector, the second at 236.
            const int index = 109 + d * perSector + i;
            put32(out, at + 4 * i, index < fatSectors ? firstFat + quint32(index) : freeSector);
        }
        put32(out, at + 4 * perSector, d + 1 < difatSectors ? firstDifat + quint32(d) + 1 : endOfChain);
    }
    for (size_t i = 0; i < fat.size(); ++i)
        put32(out, sector(firstFat) + qsizetype(4 * i), fat[i]);

    // Directory: the root, then the streams as a balanced tree of siblings.
    std::vector<quint32> left(size_t(streams.size()), noStream), right(size_t(streams.size()), noStream);
    // Takes the middle stream as the parent and builds the two halves below it, which keeps the
    // sorted order that a search by name depends on. The result is a directory index, one more
    // than the stream's: for three streams the middle is 1, so the root's child is entry 2, with
    // entries 1 and 3 as its left and right.
    std::function<quint32(int, int)> build = [&](int low, int high) -> quint32 {
        if (low > high)
            return noStream;
        const int middle = (low + high) / 2;
        left[size_t(middle)] = build(low, middle - 1);
        right[size_t(middle)] = build(middle + 1, high);
        return quint32(middle + 1);
    };
    const quint32 rootChild = build(0, int(streams.size()) - 1);
    auto writeEntry = [&](int index, const QString &name, quint8 type, quint32 leftEntry, quint32 rightEntry,
                          quint32 child, quint32 start, quint32 size) {
        const qsizetype at = sector(directoryStart) + index * 128;
        for (qsizetype c = 0; c < name.size(); ++c)
            put16(out, at + 2 * c, name[c].unicode());
        // The length is in bytes and counts the terminating null: a name of 4 characters gives 10.
        put16(out, at + 0x40, quint16((name.size() + 1) * 2));
        out[at + 0x42] = char(type);
        out[at + 0x43] = 1; // black
        put32(out, at + 0x44, leftEntry);
        put32(out, at + 0x48, rightEntry);
        put32(out, at + 0x4C, child);
        put32(out, at + 0x74, start);
        put32(out, at + 0x78, size);
    };
    // The start and size of the root entry describe the mini stream.
    writeEntry(0, QStringLiteral("Root Entry"), 5, noStream, noStream, rootChild,
               miniStreamSectors ? miniStreamStart : endOfChain, quint32(miniStream.size()));
    for (qsizetype i = 0; i < streams.size(); ++i)
        writeEntry(int(i) + 1, streams[i].name, 2, left[size_t(i)], right[size_t(i)], noStream,
                   starts[size_t(i)], quint32(streams[i].data.size()));
    // Unused entries of the last directory sector.
    for (int index = int(streams.size()) + 1; index < directorySectors * entriesPerSector; ++index) {
        const qsizetype at = sector(directoryStart) + index * 128;
        // Zero would be a link to entry 0, the root, so unused entries need an explicit noStream.
        put32(out, at + 0x44, noStream);
        put32(out, at + 0x48, noStream);
        put32(out, at + 0x4C, noStream);
    }

    for (size_t i = 0; i < miniFat.size(); ++i)
        put32(out, sector(miniFatStart) + qsizetype(4 * i), miniFat[i]);
    // Marks the rest of the last mini table sector as free, since the zeros of the buffer would
    // read as links to mini sector 0. Without small streams the loop does not run.
    for (int s = miniFatSectors ? int(miniFat.size()) : 0; s < miniFatSectors * sectorSize / 4; ++s)
        put32(out, sector(miniFatStart) + 4 * s, freeSector);
    if (miniStreamSectors)
        std::memcpy(out.data() + sector(miniStreamStart), miniStream.constData(), size_t(miniStream.size()));
    for (qsizetype i = 0; i < streams.size(); ++i)
        if (streams[i].data.size() >= miniStreamCutoff)
            std::memcpy(out.data() + sector(starts[size_t(i)]), streams[i].data.constData(), size_t(streams[i].data.size()));
    return out;
}
