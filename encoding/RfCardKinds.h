#pragma once

// The contactless card kinds, with the indexes of the encoding field dialog's card type
// list: their block or page counts, default end, block size and first data block.

#include <cstdint>

struct RfCardKind
{
    int32_t kind;
    const char16_t *name;
    int32_t blockCount;
    int32_t defaultEnd; // exclusive
    int32_t bytesPerBlock;
    int32_t firstDataBlock;
};

namespace RfCardKinds {

constexpr int32_t MifareClassic1K = 1;
constexpr int32_t MifareMini = 3;
constexpr int32_t Ntag213 = 11;

constexpr RfCardKind Table[] = {
    {1, u"MIFARE_CLASSIC_1K", 64, 64, 16, 1},
    {2, u"MIFARE_CLASSIC_4K", 256, 256, 16, 1},
    {3, u"MIFARE_MINI", 20, 20, 16, 1},
    {4, u"MIFARE_ULTRALIGHT", 16, 16, 4, 4},
    {5, u"MIFARE_ULTRALIGHT_C", 48, 40, 4, 4},
    {6, u"MIFARE_ULTRALIGHT_EV1_S", 20, 16, 4, 4},
    {7, u"MIFARE_ULTRALIGHT_EV1_L", 41, 36, 4, 4},
    {8, u"MIFARE_DESFIRE_2K", 128, 128, 16, 1},
    {9, u"MIFARE_DESFIRE_4K", 256, 256, 16, 1},
    {10, u"MIFARE_DESFIRE_8K", 512, 512, 16, 1},
    {11, u"NTAG213", 45, 40, 4, 4},
    {12, u"NTAG215", 135, 130, 4, 4},
    {13, u"NTAG216", 231, 226, 4, 4},
};

// The row of a kind 1-13; nullptr for any other.
constexpr const RfCardKind *find(int32_t kind)
{
    return kind >= 1 && kind <= 13 ? &Table[kind - 1] : nullptr;
}

} // namespace RfCardKinds
