#pragma once

// The magnetic part of a printer family's driver settings block, written for an
// immediate stripe encoding: the coercivity and mode, and per track (ISO 1, ISO 2,
// ISO 3, JIS) its coding values and its text in a 1,024-byte wide-text area. Which
// bytes a family takes is one row of a table; families without a magnetic part get
// nothing. The simulated driver reads the texts back when a job starts.

#include <QString>

#include <optional>

#include <array>
#include <cstdint>
#include <span>

struct MagneticTrackSetting
{
    bool enabled = false;
    int32_t format = 0;
    int32_t density = 0;
    int32_t standard = 0;
    QString text; // may hold 0 units; the area ends at the first of them
};

struct MagneticDriverSettings
{
    int32_t coercivity = 0;
    int32_t bitMode = 0;
    std::array<MagneticTrackSetting, 4> tracks; // ISO 1, ISO 2, ISO 3, JIS
};

namespace MagneticDriverFields {

constexpr int TextAreaBytes = 1024;

// Writes the fields of the device type's family into the block; false when the family
// has no magnetic part or the block is too small for it (nothing is written then).
bool write(std::span<std::uint8_t> block, int deviceType, const MagneticDriverSettings &settings);

// The track texts (ISO 1, ISO 2, ISO 3, JIS) the block carries, empty where a track
// has none; nothing when the family has no magnetic part or the block is too small.
std::optional<std::array<QString, 4>> readTexts(std::span<const std::uint8_t> block, int deviceType);

} // namespace MagneticDriverFields
