#pragma once

// Reads a little-endian archive from bytes held in memory, with the framework's rules
// for counts and object-record tags. Nothing is memcpy'd into structures: every value
// is read field by field.
//
// Failure is sticky and never thrown: the first read past the end, or a count, class
// or tag that cannot be right, records a format error; from then on every read gives
// zeros and the caller checks ok() once it is done (or wherever it must stop early).

#include "ArchiveClass.h"
#include "ArchiveVersion.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <initializer_list>
#include <vector>

class ArchiveReader
{
public:
    explicit ArchiveReader(QByteArray data);

    bool ok() const { return !m_failed; }
    const QString &errorString() const { return m_error; }
    // Where the first error was found, in bytes from the start.
    qint64 errorOffset() const { return m_errorOffset; }
    // Records a format error found by the caller (a value out of range); the first
    // error is kept.
    void fail(const QString &message);

    qint64 position() const { return m_pos; }
    qint64 size() const { return m_data.size(); }
    qint64 remaining() const { return m_data.size() - m_pos; }
    bool atEnd() const { return m_pos >= m_data.size(); }

    // The version of the file being read; stored records choose their layout by it.
    ArchiveVersion fileVersion() const { return m_version; }
    void setFileVersion(ArchiveVersion version) { m_version = version; }

    std::uint8_t readU8();
    std::int8_t readI8() { return std::int8_t(readU8()); }
    std::uint16_t readU16();
    std::int16_t readI16() { return std::int16_t(readU16()); }
    std::uint32_t readU32();
    std::int32_t readI32() { return std::int32_t(readU32()); }
    // Exactly n bytes, or an empty array and a format error.
    QByteArray readBytes(qint64 n);
    bool skip(qint64 n);

    // A list count: u16, or 0xFFFF followed by a u32. Each counted item takes at least
    // minItemBytes, so a count the remaining bytes cannot hold is a format error (and
    // gives 0) rather than a loop over a damaged file.
    std::uint32_t readCount(qint64 minItemBytes = 1);

    // The header of one object record in an object list.
    struct ObjectHeader {
        enum Kind { Failed, Null, NewObject, Reference };
        Kind kind = Failed;
        int classIndex = -1;     // NewObject: which of the expected classes
        std::uint32_t index = 0; // Reference: the running index of an earlier object
    };
    // Reads an object-record tag. A class name must be one of the expected classes
    // with the same schema; anything else is a format error.
    ObjectHeader readObjectHeader(std::initializer_list<ArchiveClass> expected);

private:
    bool need(qint64 n);
    struct MapEntry {
        bool isClass = false;
        int classIndex = -1; // into m_classes
    };
    std::uint32_t nextMapIndex();

    QByteArray m_data;
    qint64 m_pos = 0;
    bool m_failed = false;
    QString m_error;
    qint64 m_errorOffset = -1;
    ArchiveVersion m_version;
    // Running index of classes and objects; entry 0 stands for the null object.
    std::vector<MapEntry> m_map{MapEntry{}};
    std::vector<ArchiveClass> m_classes;
};
