/*
 * Appends values to one buffer as little-endian bytes, and numbers classes and objects in one
 * shared sequence so that a class name is stored once and referred to by index afterwards.
 */
#include "ArchiveWriter.h"

void ArchiveWriter::writeU16(std::uint16_t v)
{
    m_data.append(char(v & 0xFF));
    m_data.append(char(v >> 8));
}

void ArchiveWriter::writeU32(std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        m_data.append(char((v >> (8 * i)) & 0xFF));
}

void ArchiveWriter::writeCount(std::uint32_t count)
{
    if (count < 0xFFFF) {
        writeU16(std::uint16_t(count));
        return;
    }
    writeU16(0xFFFF);
    writeU32(count);
}

void ArchiveWriter::writeObjectHeader(const ArchiveClass &cls)
{
    const KnownClass *known = nullptr;
    for (const KnownClass &k : m_classes) {
        if (k.name == cls.name)
            known = &k;
    }
    if (known) {
        if (known->index < ArchiveTag::BigIndex) {
            writeU16(std::uint16_t(ArchiveTag::ClassFlag | known->index));
        } else {
            writeU16(ArchiveTag::BigIndex);
            writeU32(ArchiveTag::BigClassFlag | known->index);
        }
    } else {
        writeU16(ArchiveTag::NewClass);
        writeU16(cls.schema);
        writeU16(std::uint16_t(cls.name.size()));
        writeBytes(cls.name);
        // The class takes an index before its object does: in a fresh writer the class gets 1 and
        // its first object 2, so the next object of that class is tagged with 1.
        m_classes.push_back(KnownClass{cls.name, m_mapCount++});
    }
    // The object itself takes the next index.
    ++m_mapCount;
}
