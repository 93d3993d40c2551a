#pragma once

// Writes a little-endian archive into memory, with the framework's rules for counts
// and object-record tags, field by field.

#include "ArchiveClass.h"
#include "ArchiveVersion.h"

#include <QByteArray>
#include <QByteArrayView>

#include <cstdint>
#include <vector>

class ArchiveWriter
{
public:
    ArchiveWriter() = default;

    const QByteArray &data() const { return m_data; }
    qint64 position() const { return m_data.size(); }

    // The version written; stored records choose their layout by it.
    ArchiveVersion fileVersion() const { return m_version; }
    void setFileVersion(ArchiveVersion version) { m_version = version; }

    void writeU8(std::uint8_t v) { m_data.append(char(v)); }
    void writeI8(std::int8_t v) { writeU8(std::uint8_t(v)); }
    void writeU16(std::uint16_t v);
    void writeI16(std::int16_t v) { writeU16(std::uint16_t(v)); }
    void writeU32(std::uint32_t v);
    void writeI32(std::int32_t v) { writeU32(std::uint32_t(v)); }
    void writeBytes(QByteArrayView bytes) { m_data.append(bytes); }
    void writeZeros(qint64 n) { m_data.append(n, '\0'); }

    // A list count: u16 below 0xFFFF, else 0xFFFF followed by a u32.
    void writeCount(std::uint32_t count);

    void writeNullObject() { writeU16(ArchiveTag::Null); }
    // The tag of a new object of the class: the class name the first time the class
    // is written, its running index after that. The object's own fields follow.
    void writeObjectHeader(const ArchiveClass &cls);

private:
    QByteArray m_data;
    ArchiveVersion m_version;
    // The running index shared by classes and objects; 0 stands for the null object.
    std::uint32_t m_mapCount = 1;
    struct KnownClass {
        QByteArray name;
        std::uint32_t index;
    };
    std::vector<KnownClass> m_classes;
};
