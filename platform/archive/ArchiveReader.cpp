/*
 * Reads little-endian numbers, byte runs, counts and object headers from a byte array held in
 * memory. Each read first asks need(), so the position moves only over bytes that exist. The first
 * failure sticks: later reads return zero or empty, and a caller can read several values and check
 * once afterwards. Object headers share a running index of classes and objects, so they must be
 * read in file order, none left out.
 */
#include "ArchiveReader.h"

namespace {
// The framework refuses class names of 64 characters or more.
constexpr int MaxClassNameLength = 63;
}

ArchiveReader::ArchiveReader(QByteArray data) : m_data(std::move(data)) {}

void ArchiveReader::fail(const QString &message)
{
    // Keeps the first error, since later ones merely follow from it. The offset is taken from
    // m_pos, which is why callers move back to the start of a record before failing.
    if (m_failed)
        return;
    m_failed = true;
    m_error = message;
    m_errorOffset = m_pos;
}

bool ArchiveReader::need(qint64 n)
{
    if (m_failed)
        return false;
    // A negative length is refused too. With 3 bytes left, a request for 4 fails and the position
    // stays put.
    if (n < 0 || n > remaining()) {
        fail(QStringLiteral("The file ends early: %1 bytes needed at offset %2, %3 left.")
                 .arg(n).arg(m_pos).arg(remaining()));
        return false;
    }
    return true;
}

std::uint8_t ArchiveReader::readU8()
{
    if (!need(1))
        return 0;
    return std::uint8_t(m_data[m_pos++]);
}

std::uint16_t ArchiveReader::readU16()
{
    if (!need(2))
        return 0;
    const auto *p = reinterpret_cast<const unsigned char *>(m_data.constData() + m_pos);
    m_pos += 2;
    // The low byte comes first: 0x34 0x12 reads as 0x1234.
    return std::uint16_t(p[0] | (p[1] << 8));
}

std::uint32_t ArchiveReader::readU32()
{
    if (!need(4))
        return 0;
    const auto *p = reinterpret_cast<const unsigned char *>(m_data.constData() + m_pos);
    m_pos += 4;
    // Each byte is widened before its shift; as a plain int, a top byte of 0x80 or more would be
    // shifted into the sign bit.
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16)
           | (std::uint32_t(p[3]) << 24);
}

QByteArray ArchiveReader::readBytes(qint64 n)
{
    if (!need(n))
        return {};
    QByteArray out = m_data.mid(m_pos, n);
    m_pos += n;
    return out;
}

bool ArchiveReader::skip(qint64 n)
{
    if (!need(n))
        return false;
    m_pos += n;
    return true;
}

std::uint32_t ArchiveReader::readCount(qint64 minItemBytes)
{
    const qint64 at = m_pos;
    std::uint32_t count = readU16();
    // 0xFFFF announces a 32-bit count, so a count of 65535 itself needs the long form.
    if (count == 0xFFFF)
        count = readU32();
    if (m_failed)
        return 0;
    // Avoids a division by zero or a negative limit below.
    if (minItemBytes < 1)
        minItemBytes = 1;
    // Stops a damaged count before a caller allocates or loops by it. With 10 bytes left and items
    // of at least 4, a count of 2 passes and 3 is refused.
    if (qint64(count) > remaining() / minItemBytes) {
        m_pos = at;
        fail(QStringLiteral("A count of %1 at offset %2 is more than the %3 bytes left can hold.")
                 .arg(count).arg(at).arg(remaining()));
        return 0;
    }
    return count;
}

std::uint32_t ArchiveReader::nextMapIndex()
{
    // 0 reports failure to the callers, so m_map must already hold an entry 0 before the first
    // object is read.
    if (m_map.size() > ArchiveTag::MaxMapCount) {
        fail(QStringLiteral("Too many objects in one file."));
        return 0;
    }
    return std::uint32_t(m_map.size());
}

ArchiveReader::ObjectHeader ArchiveReader::readObjectHeader(std::initializer_list<ArchiveClass> expected)
{
    ObjectHeader header;
    const qint64 at = m_pos;
    const std::uint16_t tag = readU16();
    if (m_failed)
        return header;

    // The flag separates two uses of an index: 0x8003 is a new object of the class at index 3,
    // 0x0005 refers back to object 5. After BigIndex the same split is made on a 32-bit value.
    std::uint32_t objectTag = tag;
    bool isClassTag = (tag & ArchiveTag::ClassFlag) != 0;
    if (tag == ArchiveTag::BigIndex) {
        objectTag = readU32();
        isClassTag = (objectTag & ArchiveTag::BigClassFlag) != 0;
        objectTag &= ~ArchiveTag::BigClassFlag;
    } else if (tag != ArchiveTag::NewClass) {
        objectTag &= ~std::uint32_t(ArchiveTag::ClassFlag);
    }
    if (m_failed)
        return header;

    // A null object takes no running index.
    if (tag == ArchiveTag::Null) {
        header.kind = ObjectHeader::Null;
        return header;
    }

    // The position in the caller's expected list, not the index the file uses for the class.
    int classIndex = -1;
    if (tag == ArchiveTag::NewClass) {
        const std::uint16_t schema = readU16();
        const std::uint16_t length = readU16();
        if (m_failed)
            return header;
        if (length == 0 || length > MaxClassNameLength) {
            m_pos = at;
            fail(QStringLiteral("A class name of %1 characters at offset %2 cannot be right.").arg(length).arg(at));
            return header;
        }
        const QByteArray name = readBytes(length);
        if (m_failed)
            return header;
        int i = 0;
        for (const ArchiveClass &c : expected) {
            if (c.name == name) {
                classIndex = i;
                // Compared only where the file introduces the class; records that name it again by
                // index carry no schema.
                if (c.schema != schema) {
                    m_pos = at;
                    fail(QStringLiteral("Class %1 has schema %2 at offset %3; %4 expected.")
                             .arg(QString::fromLatin1(name)).arg(schema).arg(at).arg(c.schema));
                    return header;
                }
                break;
            }
            ++i;
        }
        if (classIndex < 0) {
            m_pos = at;
            fail(QStringLiteral("Unexpected class \"%1\" at offset %2.").arg(QString::fromLatin1(name)).arg(at));
            return header;
        }
        // The class takes an index of its own before its first object. If the map holds one entry,
        // the class becomes 1 and the object 2; a later object of that class is tagged 0x8001, and
        // a reference to the first object 0x0002.
        if (nextMapIndex() == 0)
            return header;
        m_classes.push_back(*(expected.begin() + classIndex));
        m_map.push_back(MapEntry{true, int(m_classes.size()) - 1});
    } else if (isClassTag) {
        // The range is tested before the lookup, as the index comes straight from the file.
        if (objectTag == 0 || objectTag >= m_map.size() || !m_map[objectTag].isClass) {
            m_pos = at;
            fail(QStringLiteral("Object record at offset %1 names class index %2, which is not a class.")
                     .arg(at).arg(objectTag));
            return header;
        }
        const ArchiveClass &known = m_classes[size_t(m_map[objectTag].classIndex)];
        int i = 0;
        for (const ArchiveClass &c : expected) {
            if (c.name == known.name) {
                classIndex = i;
                break;
            }
            ++i;
        }
        if (classIndex < 0) {
            m_pos = at;
            fail(QStringLiteral("Unexpected class \"%1\" at offset %2.").arg(QString::fromLatin1(known.name)).arg(at));
            return header;
        }
    } else {
        if (objectTag >= m_map.size() || m_map[objectTag].isClass) {
            m_pos = at;
            fail(QStringLiteral("Object record at offset %1 refers to index %2, which is not an object.")
                     .arg(at).arg(objectTag));
            return header;
        }
        // A reference adds nothing to the map; the caller finds the earlier object by this index.
        header.kind = ObjectHeader::Reference;
        header.index = objectTag;
        return header;
    }

    // The new object takes the next running index before its own fields are read.
    const std::uint32_t index = nextMapIndex();
    if (index == 0)
        return header;
    m_map.push_back(MapEntry{false, -1});
    header.kind = ObjectHeader::NewObject;
    header.classIndex = classIndex;
    header.index = index;
    return header;
}
