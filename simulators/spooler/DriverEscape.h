#pragma once

// The card printer drivers' private identification escape: the caller sends a 5-byte
// challenge record (marker byte, 32-bit little-endian challenge) with the escape code;
// the maker's driver sends back the marker and the challenge multiplied, in 32-bit
// wrap-around arithmetic, by its model's constant. Shared by the simulated driver and
// the program's identification.

#include <cstdint>
#include <optional>

namespace DriverEscape {

constexpr uint32_t kEscapeCode = 0x27000000;
constexpr int kRecordSize = 5;
constexpr uint8_t kMarker = 0xC7;

struct ModelConstant
{
    int deviceType;
    uint32_t factor;
};

// The models whose drivers answer, in the order the answer is compared.
constexpr ModelConstant kModelConstants[] = {
    {4, 0x2F6B4A31u},
    {5, 0x5D1E93C7u},
    {6, 0x7A3C1E55u},
    {8, 0x4B92D0E3u},
    {10, 0x6C58A7B9u},
};

constexpr uint32_t answerFor(uint32_t factor, uint32_t challenge)
{
    return factor * challenge;
}

// The factor of a device type whose driver answers; nullopt for the others.
constexpr std::optional<uint32_t> factorOf(int deviceType)
{
    for (const ModelConstant &model : kModelConstants) {
        if (model.deviceType == deviceType)
            return model.factor;
    }
    return std::nullopt;
}

} // namespace DriverEscape
