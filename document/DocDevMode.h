#pragma once

// The design's printer settings record: a 220-byte public DEVMODE part followed by the
// driver's private block, stored whole in the design file. Kept as bytes; the fields
// the document reads have typed accessors by byte offset.

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>

class DocDevMode
{
public:
    static constexpr int Size = 25672;
    static constexpr int PublicSize = 220;
    static constexpr int PrivateSize = Size - PublicSize;
    static constexpr int DeviceNameUnits = 32;

    // Byte offsets of the fields the program touches.
    enum Offset : int {
        DeviceName = 0,       // 32 UTF-16 units
        DmSize = 68,          // u16
        Orientation = 76,     // i16: 1 portrait, 2 landscape
        PrintQuality = 90,    // u16: horizontal dots per inch
        YResolution = 96,     // u16: vertical dots per inch
        BlackThreshold = 276, // percent of 255
        NoiseAmount = 280,
        PC1Use = 360,
        PC1Side = 364,
        PC1Ribbon = 368,
        PC1Value376 = 376,    // normalised to 1 or 2 for one printer family
        PC1Value384 = 384,    // tested for 0 by the panel rules
        PC1FrontMaskKind = 388,
        PC1BackMaskKind = 392,
        PC1FrontMaskPath = 396, // 1024 UTF-16 units
        PC1BackMaskPath = 2444, // 1024 UTF-16 units
        DitherMethod = 4504,
        PC1Value4508 = 4508,  // tested for 1 by the panel rules
        PC2Use = 4512,
        PC2Side = 4516,
        PC2Ribbon = 4520,
        PC2Value4528 = 4528,
        PC2FrontMaskKind = 4540,
        PC2BackMaskKind = 4544,
        PC2FrontMaskPath = 4548, // 1024 UTF-16 units
        PC2BackMaskPath = 6596,  // 1024 UTF-16 units
        PC2Value8660 = 8660,
        Vanta31Words = 25168, // four setting words only the VANTA31 family keeps
    };

    DocDevMode() { clear(); }

    void clear() { m_bytes.fill(0); }
    const std::uint8_t *data() const { return m_bytes.data(); }
    std::uint8_t *data() { return m_bytes.data(); }
    QByteArray toByteArray() const;
    // Copies up to Size bytes from the start of bytes; the rest stays as it was.
    void assignPrefix(const QByteArray &bytes);

    // Offsets outside the record read as 0 and are not written.
    std::uint16_t u16(int offset) const;
    std::uint32_t u32(int offset) const;
    std::int32_t i32(int offset) const { return std::int32_t(u32(offset)); }
    void setU16(int offset, std::uint16_t value);
    void setU32(int offset, std::uint32_t value);
    void setI32(int offset, std::int32_t value) { setU32(offset, std::uint32_t(value)); }

    // The printer's name, up to its terminator.
    QString deviceName() const;
    // Cut at 31 units and zero-filled behind.
    void setDeviceName(const QString &name);

    std::int32_t pc1Use() const { return i32(PC1Use); }
    std::int32_t pc1Side() const { return i32(PC1Side); }
    std::int32_t pc1Ribbon() const { return i32(PC1Ribbon); }
    std::int32_t pc2Use() const { return i32(PC2Use); }
    std::int32_t pc2Side() const { return i32(PC2Side); }
    std::int32_t pc2Ribbon() const { return i32(PC2Ribbon); }
    int orientation() const { return std::int16_t(u16(Orientation)); }
    // The black panel's dither settings.
    std::int32_t ditherMethod() const { return i32(DitherMethod); }
    std::int32_t blackThreshold() const { return i32(BlackThreshold); }
    std::int32_t noiseAmount() const { return i32(NoiseAmount); }

    friend bool operator==(const DocDevMode &, const DocDevMode &) = default;

private:
    std::array<std::uint8_t, Size> m_bytes;
};
