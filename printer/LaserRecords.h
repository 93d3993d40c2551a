#pragma once

// The laser engraving module's data as the VantaComm60 library exchanges it: item
// numbers of the module's parameters and the records they hold. A record remembers
// whether it came from (or went to) the module, so that nothing never read is taken
// for calibration.

#include <QString>

#include <array>
#include <cstdint>

namespace LaserItems {

constexpr int32_t Module = 98;
constexpr int32_t Serial = 0;         // 4 ints: 16 bytes of text
constexpr int32_t Version = 99;       // 1 int; 0 written ends a set-up
constexpr int32_t Position = 100;     // 4 ints
constexpr int32_t Galvo = 70;         // 11 ints
constexpr int32_t Power = 110;        // 17 ints
constexpr int32_t PowerSlotFirst = 111; // single slots of the power table: 111..126
constexpr int32_t PowerSlotLast = 126;
// The module's defaults sit 100 items above the current values.
constexpr int32_t DefaultOffset = 100;

constexpr int SerialInts = 4;
constexpr int PositionInts = 4;
constexpr int GalvoInts = 11;
constexpr int PowerInts = 17;

} // namespace LaserItems

template<int N>
struct LaserRecord
{
    std::array<int32_t, N> values{};
    bool known = false; // read from the module or written to it

    int32_t &operator[](int i) { return values[i]; }
    int32_t operator[](int i) const { return values[i]; }
};

// Field size, offset X, offset Y, angle. Offsets in tenths; size and angle plain at
// setup version 1, tenths from version 2.
using LaserPosition = LaserRecord<LaserItems::PositionInts>;
// [0] leading value; X: negate, scale, ellipse, parallelogram, trapezoid; Y the same.
// Factors in ten-thousandths.
using LaserGalvo = LaserRecord<LaserItems::GalvoInts>;
// [0] the DPI; then eight pairs of (600 DPI, 1200 DPI) values.
using LaserPowerTable = LaserRecord<LaserItems::PowerInts>;

namespace LaserPowerSlots {
// The pairs of the power table, in order.
enum Field { Level = 0, TextPower, LinePower, ImagePower1, ImagePower2, TextSpeed, LineSpeed, ImageSpeed, Count };
// The table index of a field for DPI choice 0 (600) or 1 (1200).
constexpr int index(int field, int dpiChoice) { return 1 + 2 * field + dpiChoice; }
} // namespace LaserPowerSlots

// The serial number: four words, each stored big-endian, read as text of the ANSI
// code page up to the first zero byte.
QString laserSerialText(const std::array<int32_t, LaserItems::SerialInts> &words);
