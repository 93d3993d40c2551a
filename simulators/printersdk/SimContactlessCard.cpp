/*
 * Emulates a memory card behind two reader command sets that share one flat byte array. On the
 * PC/SC path a key is loaded first, then authentication compares it with a sector trailer and
 * remembers that single sector, which opens it to reads and writes. The vendor path makes the
 * comparison inside each block command, with the same loaded key, and then runs through the same
 * read and write checks. Kinds with 4-byte pages need no authentication.
 */
#include "SimContactlessCard.h"

#include <array>

namespace {

using Kind = SimContactlessCard::Kind;

// One row per kind. The block count and size fix the memory size, and 16 bytes per block is also
// what marks a kind as keyed.
struct KindInfo
{
    Kind kind;
    const char *name;
    int blocks;
    int bytesPerBlock;
    uint8_t standardName;  // PC/SC card name (ATR bytes 13-14)
    char vendorDetail;     // vendor reader ATR, last byte but one
};

constexpr KindInfo kKinds[] = {
    {Kind::Classic1K, "MIFARE_CLASSIC_1K", 64, 16, 0x01, '0'},
    {Kind::Classic4K, "MIFARE_CLASSIC_4K", 256, 16, 0x02, '2'},
    {Kind::Mini, "MIFARE_MINI", 20, 16, 0x26, '3'},
    {Kind::Ultralight, "MIFARE_ULTRALIGHT", 16, 4, 0x03, '1'},
    {Kind::Ntag213, "NTAG213", 45, 4, 0x03, '1'},
    {Kind::Ntag215, "NTAG215", 135, 4, 0x03, '1'},
    {Kind::Ntag216, "NTAG216", 231, 4, 0x03, '1'},
};

// Every Kind has a row, so the first row after the loop is only a formal fallback.
const KindInfo &infoOf(Kind kind)
{
    for (const KindInfo &info : kKinds) {
        if (info.kind == kind)
            return info;
    }
    return kKinds[0];
}

const QByteArray kOk = QByteArray::fromHex("9000");
const QByteArray kFailed = QByteArray::fromHex("6300");          // also a failed authentication
const QByteArray kNotAllowed = QByteArray::fromHex("6982");      // security status not satisfied
const QByteArray kReadOnly = QByteArray::fromHex("6986");
const QByteArray kOutOfRange = QByteArray::fromHex("6A82");
const QByteArray kWrongLength = QByteArray::fromHex("6700");
const QByteArray kUnknown = QByteArray::fromHex("6D00");
const QByteArray kTransportAccess = QByteArray::fromHex("FF078069");
// Key B reads back under the transport access bits, so it is never the card's key A.
const QByteArray kTransportKeyB = QByteArray::fromHex("FFFFFFFFFFFF");

// An index past the end reads as 0, so a short command can be taken apart before its length is
// checked.
uint8_t byteAt(const QByteArray &bytes, int index)
{
    return index < bytes.size() ? uint8_t(bytes[index]) : 0;
}

} // namespace

SimContactlessCard::SimContactlessCard(Kind kind, QByteArray uid, QByteArray keyA)
    : m_kind(kind)
    , m_uid(std::move(uid))
{
    m_memory = QByteArray(blockCount() * bytesPerBlock(), '\0');
    if (isKeyed()) {
        // The key must be exactly 6 bytes: 6 + 4 + 6 fills the 16-byte trailer. Any other length
        // would make replace() resize the memory and shift the blocks behind it.
        keyA = keyA.leftJustified(6, '\0', true);
        for (int b = 0; b < blockCount(); ++b) {
            if (trailerOf(b) == b)
                m_memory.replace(b * 16, 16, keyA + kTransportAccess + kTransportKeyB);
        }
        // Both lengths are capped alike, so the memory keeps its size; a 4-byte UID fills bytes
        // 0-3 and leaves the rest of block 0 zero.
        m_memory.replace(0, qMin<int>(int(m_uid.size()), 16), m_uid.left(16)); // manufacturer block
    } else {
        // Pages 0-2 hold the 7-byte UID with its check bytes, page 2 the lock bytes.
        const QByteArray u = m_uid.leftJustified(7, '\0', true);
        // The first check byte also covers the cascade tag 0x88: a UID starting 04 11 22 gives 88
        // ^ 04 ^ 11 ^ 22 = BF.
        const char bcc0 = char(0x88 ^ byteAt(u, 0) ^ byteAt(u, 1) ^ byteAt(u, 2));
        const char bcc1 = char(byteAt(u, 3) ^ byteAt(u, 4) ^ byteAt(u, 5) ^ byteAt(u, 6));
        // 3 + 1 + 4 + 1 + 3 bytes make exactly the 12 bytes of pages 0-2.
        m_memory.replace(0, 12, u.left(3) + bcc0 + u.mid(3, 4) + bcc1 + QByteArray(3, '\0'));
    }
}

std::optional<SimContactlessCard::Kind> SimContactlessCard::kindNamed(const QString &name)
{
    for (const KindInfo &info : kKinds) {
        if (name.compare(QLatin1String(info.name), Qt::CaseInsensitive) == 0)
            return info.kind;
    }
    return std::nullopt;
}

SimContactlessCard::Reader SimContactlessCard::readerNamed(const QString &readerName)
{
    const QString lower = readerName.toLower();
    return lower.contains(QLatin1String("duali")) || lower.contains(QLatin1String("de-abcm")) ? Reader::Vendor
                                                                                              : Reader::Standard;
}

int SimContactlessCard::blockCount() const
{
    return infoOf(m_kind).blocks;
}

int SimContactlessCard::bytesPerBlock() const
{
    return infoOf(m_kind).bytesPerBlock;
}

bool SimContactlessCard::isKeyed() const
{
    return bytesPerBlock() == 16;
}

int SimContactlessCard::sectorOf(int block) const
{
    // 4K: 32 sectors of 4 blocks, then 8 sectors of 16.
    return block < 128 ? block / 4 : 32 + (block - 128) / 16;
}

int SimContactlessCard::trailerOf(int block) const
{
    if (!isKeyed() || block < 0 || block >= blockCount())
        return -1;
    // Integer division finds the sector's first block, and the added 3 or 15 its last: block 5
    // gives 4 + 3 = 7, block 130 gives 128 + 15 = 143.
    return block < 128 ? block / 4 * 4 + 3 : 128 + (block - 128) / 16 * 16 + 15;
}

QByteArray SimContactlessCard::answerToReset(Reader reader) const
{
    const KindInfo &info = infoOf(m_kind);
    if (reader == Reader::Vendor) {
        // Card type in byte 4, detail in the last byte but one.
        QByteArray atr = QByteArray::fromHex("3B8780") + char(0x01) + char(0x01) + QByteArray("DUAL") + info.vendorDetail;
        atr.append(char(0x00));
        return atr;
    }
    // PC/SC storage card: standard in byte 12 (3: ISO 14443 A part 3), name in 13-14.
    QByteArray atr = QByteArray::fromHex("3B8F8001804F0CA0000003060300") + char(info.standardName)
                     + QByteArray::fromHex("00000000");
    // The check byte is the XOR of everything after the initial 3B; for a Classic 1K it comes to
    // 6A.
    uint8_t check = 0;
    for (int i = 1; i < atr.size(); ++i)
        check ^= uint8_t(atr[i]);
    return atr + char(check);
}

QByteArray SimContactlessCard::transmit(const QByteArray &command, Reader reader)
{
    const uint8_t cla = byteAt(command, 0);
    const uint8_t ins = byteAt(command, 1);
    if (cla == 0xFF) {
        switch (ins) {
        case 0x82:
            return loadKey(command);
        case 0x86:
            return authenticate(command);
        case 0xB0:
            // Only the low address byte is used as block number, which is enough for the largest
            // kind with its 256 blocks.
            return command.size() == 5 ? read(byteAt(command, 3), byteAt(command, 4)) : kWrongLength;
        case 0xD6:
            if (command.size() != 5 + byteAt(command, 4))
                return kWrongLength;
            return write(byteAt(command, 3), command.mid(5));
        case 0xCA:
            return m_uid + kOk;
        }
        return kUnknown;
    }
    if (reader != Reader::Vendor)
        return kUnknown;
    // The vendor reader authenticates with the loaded key itself and answers a
    // refused block with 05 90 00.
    const QByteArray vendorRefused = QByteArray(1, char(0x05)) + kOk;
    if (command.startsWith(QByteArray::fromHex("FD35000001")) && command.size() == 6) {
        const int blockNumber = byteAt(command, 5);
        // The outcome replaces the remembered sector either way, so a wrong key closes a sector
        // opened before, also for later PC/SC commands. A block out of range leaves it alone and
        // is refused by read().
        if (isKeyed() && blockNumber < blockCount())
            m_authenticatedSector = m_loadedKey == block(trailerOf(blockNumber)).left(6) ? sectorOf(blockNumber) : -1;
        const QByteArray answer = read(blockNumber, bytesPerBlock());
        // Success is told by the trailing 90 00; the error answers of read() are bare status
        // words, none of which ends that way.
        if (!answer.endsWith(kOk))
            return vendorRefused;
        return QByteArray(1, '\0') + answer;
    }
    if (command.startsWith(QByteArray::fromHex("FD37000011")) && command.size() == 22) {
        const int blockNumber = byteAt(command, 5);
        if (isKeyed() && blockNumber < blockCount())
            m_authenticatedSector = m_loadedKey == block(trailerOf(blockNumber)).left(6) ? sectorOf(blockNumber) : -1;
        // The command carries 16 data bytes for every kind (6 + 16 = 22); a card with 4-byte pages
        // takes just the first four.
        const QByteArray answer = write(blockNumber, command.mid(6, bytesPerBlock()));
        return answer == kOk ? QByteArray(1, '\0') + kOk : vendorRefused;
    }
    if (command == QByteArray::fromHex("FE4DFEFE"))
        return QByteArray(1, '\0') + m_uid + kOk;
    return kUnknown;
}

// Out-of-range numbers, including the -1 that trailerOf() returns for cards without keys, give an
// empty array.
QByteArray SimContactlessCard::block(int number) const
{
    if (number < 0 || number >= blockCount())
        return {};
    return m_memory.mid(number * bytesPerBlock(), bytesPerBlock());
}

QByteArray SimContactlessCard::loadKey(const QByteArray &command)
{
    const int length = byteAt(command, 4);
    if (command.size() != 5 + length || length == 0)
        return kWrongLength;
    m_loadedKey = command.mid(5);
    // A sector opened with the previous key does not stay open under the new one. Keys of other
    // lengths than 6 are accepted here and refused by authenticate().
    m_authenticatedSector = -1;
    return kOk;
}

QByteArray SimContactlessCard::authenticate(const QByteArray &command)
{
    if (command.size() != 10 || byteAt(command, 4) != 5)
        return kWrongLength;
    if (!isKeyed())
        return kFailed;
    const int blockNumber = byteAt(command, 7);
    // Cleared before the key is compared, so a failed attempt leaves no sector open.
    m_authenticatedSector = -1;
    if (blockNumber >= blockCount() || m_loadedKey.size() != 6)
        return kFailed;
    const QByteArray trailer = block(trailerOf(blockNumber));
    // 0x61 selects key B, in trailer bytes 10-15; any other value selects key A, in bytes 0-5.
    const bool keyB = byteAt(command, 8) == 0x61;
    if (m_loadedKey != (keyB ? trailer.mid(10, 6) : trailer.left(6)))
        return kFailed;
    m_authenticatedSector = sectorOf(blockNumber);
    return kOk;
}

bool SimContactlessCard::authenticatedFor(int block) const
{
    return !isKeyed() || m_authenticatedSector == sectorOf(block);
}

QByteArray SimContactlessCard::read(int blockNumber, int length)
{
    if (blockNumber >= blockCount())
        return kOutOfRange;
    if (length <= 0 || length > 16)
        return kWrongLength;
    if (!authenticatedFor(blockNumber))
        return kNotAllowed;
    QByteArray data;
    if (isKeyed()) {
        data = block(blockNumber);
        // The key is blanked in the copy only; the stored trailer keeps it for later
        // authentication.
        if (trailerOf(blockNumber) == blockNumber)
            data.replace(0, 6, QByteArray(6, '\0')); // key A never reads back
    } else {
        // Pages wrap round at the card's end, as the tags do.
        for (int i = 0; data.size() < length; ++i)
            data += block((blockNumber + i) % blockCount());
    }
    return data.left(length) + kOk;
}

QByteArray SimContactlessCard::write(int blockNumber, const QByteArray &data)
{
    if (blockNumber >= blockCount())
        return kOutOfRange;
    if (data.size() != bytesPerBlock())
        return kWrongLength;
    if (!authenticatedFor(blockNumber))
        return kNotAllowed;
    // The manufacturer block, and the UID and lock pages of a tag, are read-only.
    if ((isKeyed() && blockNumber == 0) || (!isKeyed() && blockNumber < 3))
        return kReadOnly;
    // The length check above keeps the memory size constant. Writing a trailer changes the
    // sector's keys at once, but the remembered sector stays open until the next key load or
    // authentication.
    m_memory.replace(blockNumber * bytesPerBlock(), bytesPerBlock(), data);
    return kOk;
}
