/*
 * Reads and writes the record's fields byte by byte, low byte first, so the stored layout depends
 * on neither the host's byte order nor its alignment rules.
 */
#include "DocDevMode.h"

#include <algorithm>

// The result is a copy of its own and does not follow later changes to the record.
QByteArray DocDevMode::toByteArray() const
{
    return QByteArray(reinterpret_cast<const char *>(m_bytes.data()), Size);
}

void DocDevMode::assignPrefix(const QByteArray &bytes)
{
    const qsizetype n = std::min<qsizetype>(bytes.size(), Size);
    for (qsizetype i = 0; i < n; ++i)
        m_bytes[size_t(i)] = std::uint8_t(bytes[i]);
}

std::uint16_t DocDevMode::u16(int offset) const
{
    // The whole field has to fit: the last offset accepted here is 25670.
    if (offset < 0 || offset + 2 > Size)
        return 0;
    return std::uint16_t(m_bytes[size_t(offset)] | (m_bytes[size_t(offset) + 1] << 8));
}

std::uint32_t DocDevMode::u32(int offset) const
{
    if (offset < 0 || offset + 4 > Size)
        return 0;
    std::uint32_t v = 0;
    // Starts from the highest byte: 78 56 34 12 in the record reads as 0x12345678.
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | m_bytes[size_t(offset + i)];
    return v;
}

void DocDevMode::setU16(int offset, std::uint16_t value)
{
    if (offset < 0 || offset + 2 > Size)
        return;
    m_bytes[size_t(offset)] = std::uint8_t(value & 0xFF);
    m_bytes[size_t(offset) + 1] = std::uint8_t(value >> 8);
}

void DocDevMode::setU32(int offset, std::uint32_t value)
{
    if (offset < 0 || offset + 4 > Size)
        return;
    for (int i = 0; i < 4; ++i)
        m_bytes[size_t(offset + i)] = std::uint8_t((value >> (8 * i)) & 0xFF);
}

QString DocDevMode::deviceName() const
{
    QString name;
    // The bound ends the name after 32 units even if the record holds no terminator.
    for (int i = 0; i < DeviceNameUnits; ++i) {
        const char16_t unit = u16(DeviceName + 2 * i);
        if (unit == 0)
            break;
        name.append(QChar(unit));
    }
    return name;
}

void DocDevMode::setDeviceName(const QString &name)
{
    for (int i = 0; i < DeviceNameUnits; ++i) {
        // All 32 units are written, so nothing of a longer earlier name stays behind.
        const char16_t unit = i < DeviceNameUnits - 1 && i < name.size() ? name[i].unicode() : 0;
        setU16(DeviceName + 2 * i, unit);
    }
}
