#pragma once

// Little-endian fields and UTF-16LE texts of the byte records the print queue
// exchanges: a writer into a fixed block that grows a text area behind it, and a
// reader that checks every offset, count and length against the bytes it was given.

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <cstdint>

class ByteRecordWriter
{
public:
    explicit ByteRecordWriter(int blockSize) : m_bytes(blockSize, '\0'), m_blockSize(blockSize) {}

    void putI32(int offset, int32_t value) { putU32(offset, uint32_t(value)); }
    void putU32(int offset, uint32_t value)
    {
        for (int i = 0; i < 4; ++i)
            m_bytes[offset + i] = char((value >> (8 * i)) & 0xFF);
    }
    void putU16(int offset, uint16_t value)
    {
        m_bytes[offset] = char(value & 0xFF);
        m_bytes[offset + 1] = char(value >> 8);
    }
    void putU8(int offset, uint8_t value) { m_bytes[offset] = char(value); }

    // Appends bytes to the text area; returns their offset in the area.
    int appendArea(int size)
    {
        const int at = int(m_bytes.size()) - m_blockSize;
        m_bytes.append(QByteArray(size, '\0'));
        return at;
    }
    // Absolute offset of an area offset, for the put calls.
    int areaStart() const { return m_blockSize; }
    // Appends the text and a terminating zero unit to the area; returns its area offset.
    int appendText(QStringView text)
    {
        const int at = appendArea(int(text.size() + 1) * 2);
        for (qsizetype i = 0; i < text.size(); ++i)
            putU16(m_blockSize + at + int(i) * 2, text[i].unicode());
        return at;
    }
    // Stores a text in the area and its area offset in the slot at offset.
    void putTextSlot(int offset, QStringView text) { putU32(offset, uint32_t(appendText(text))); }

    const QByteArray &bytes() const { return m_bytes; }

private:
    QByteArray m_bytes;
    int m_blockSize;
};

class ByteRecordReader
{
public:
    // The block is the first blockSize bytes; the text area is the rest.
    ByteRecordReader(const QByteArray &bytes, int blockSize) : m_bytes(bytes), m_blockSize(blockSize)
    {
        m_ok = bytes.size() >= blockSize;
    }

    bool ok() const { return m_ok; }
    void fail() { m_ok = false; }
    int areaSize() const { return m_ok ? int(m_bytes.size()) - m_blockSize : 0; }

    uint32_t u32(int offset)
    {
        if (!inRange(offset, 4))
            return 0;
        uint32_t value = 0;
        for (int i = 0; i < 4; ++i)
            value |= uint32_t(uint8_t(m_bytes[offset + i])) << (8 * i);
        return value;
    }
    int32_t i32(int offset) { return int32_t(u32(offset)); }
    uint16_t u16(int offset)
    {
        if (!inRange(offset, 2))
            return 0;
        return uint16_t(uint8_t(m_bytes[offset]) | (uint8_t(m_bytes[offset + 1]) << 8));
    }
    uint8_t u8(int offset) { return inRange(offset, 1) ? uint8_t(m_bytes[offset]) : 0; }

    // An int that must lie in [low, high]; the reader fails otherwise.
    int32_t i32In(int offset, int32_t low, int32_t high)
    {
        const int32_t value = i32(offset);
        if (value < low || value > high)
            m_ok = false;
        return value;
    }

    // The text an area offset points at: even, inside the area, terminated inside it.
    QString areaText(uint32_t areaOffset)
    {
        if (!m_ok || areaOffset % 2 != 0 || areaOffset >= uint32_t(areaSize())) {
            m_ok = false;
            return {};
        }
        QString text;
        for (int at = m_blockSize + int(areaOffset); at + 1 < m_bytes.size(); at += 2) {
            const uint16_t unit = u16(at);
            if (unit == 0)
                return text;
            text.append(QChar(unit));
        }
        m_ok = false;
        return {};
    }
    QString textSlot(int offset) { return areaText(u32(offset)); }

    // Whether count items of itemSize bytes fit at an area offset; fails the reader if not.
    bool areaFits(uint32_t areaOffset, uint32_t count, uint32_t itemSize)
    {
        const uint64_t end = uint64_t(areaOffset) + uint64_t(count) * itemSize;
        if (!m_ok || end > uint64_t(areaSize()))
            m_ok = false;
        return m_ok;
    }

private:
    bool inRange(int offset, int size)
    {
        if (!m_ok || offset < 0 || offset + size > m_bytes.size()) {
            m_ok = false;
            return false;
        }
        return true;
    }

    const QByteArray &m_bytes;
    int m_blockSize;
    bool m_ok = false;
};
