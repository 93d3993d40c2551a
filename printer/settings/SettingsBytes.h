#pragma once

// Little-endian access to a block of settings bytes. Reads outside the block give 0
// (old data shorter than a conversion reads counts as 0); writes outside it are dropped.

#include <QString>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <span>

class ConstSettingsBytes
{
public:
    ConstSettingsBytes(std::span<const std::uint8_t> bytes) : m_bytes(bytes) {}
    ConstSettingsBytes(const QByteArray &bytes)
        : m_bytes(reinterpret_cast<const std::uint8_t *>(bytes.constData()), size_t(bytes.size()))
    {
    }

    int size() const { return int(m_bytes.size()); }
    std::uint8_t byte(int offset) const
    {
        return offset >= 0 && offset < size() ? m_bytes[size_t(offset)] : 0;
    }
    std::uint32_t u32(int offset) const
    {
        return std::uint32_t(byte(offset)) | std::uint32_t(byte(offset + 1)) << 8 |
               std::uint32_t(byte(offset + 2)) << 16 | std::uint32_t(byte(offset + 3)) << 24;
    }
    std::int32_t i32(int offset) const { return std::int32_t(u32(offset)); }
    std::uint16_t u16(int offset) const { return std::uint16_t(byte(offset) | byte(offset + 1) << 8); }
    // A zero-terminated wide text of at most maxUnits units.
    QString text(int offset, int maxUnits) const
    {
        QString result;
        for (int i = 0; i < maxUnits; ++i) {
            const char16_t unit = u16(offset + 2 * i);
            if (!unit)
                break;
            result.append(QChar(unit));
        }
        return result;
    }

private:
    std::span<const std::uint8_t> m_bytes;
};

class SettingsBytes : public ConstSettingsBytes
{
public:
    SettingsBytes(std::span<std::uint8_t> bytes) : ConstSettingsBytes(bytes), m_bytes(bytes) {}

    void setByte(int offset, std::uint8_t value)
    {
        if (offset >= 0 && offset < size())
            m_bytes[size_t(offset)] = value;
    }
    void setU32(int offset, std::uint32_t value)
    {
        for (int i = 0; i < 4; ++i)
            setByte(offset + i, std::uint8_t(value >> (8 * i)));
    }
    void setI32(int offset, std::int32_t value) { setU32(offset, std::uint32_t(value)); }
    void setU16(int offset, std::uint16_t value)
    {
        setByte(offset, std::uint8_t(value));
        setByte(offset + 1, std::uint8_t(value >> 8));
    }
    void zero(int offset, int length)
    {
        for (int i = 0; i < length; ++i)
            setByte(offset + i, 0);
    }
    // Copies length bytes from the source; source bytes beyond its end read 0.
    void copy(int offset, ConstSettingsBytes source, int sourceOffset, int length)
    {
        for (int i = 0; i < length; ++i)
            setByte(offset + i, source.byte(sourceOffset + i));
    }
    // Writes a text into a field of maxUnits units: cut so that it ends in a zero, the
    // rest of the field zero-filled.
    void setText(int offset, int maxUnits, const QString &text)
    {
        const int units = std::min<int>(int(text.size()), maxUnits - 1);
        for (int i = 0; i < maxUnits; ++i)
            setU16(offset + 2 * i, i < units ? text[i].unicode() : 0);
    }
    void copyText(int offset, ConstSettingsBytes source, int sourceOffset, int maxUnits)
    {
        setText(offset, maxUnits, source.text(sourceOffset, maxUnits));
    }

private:
    std::span<std::uint8_t> m_bytes;
};
