#pragma once

// The layout of the printer settings record's private part (the 25,452 bytes behind
// the 220-byte public DEVMODE part) as a field table: each field's offset and size,
// whether it is a text, and where each driver family's settings block keeps it (an
// offset in the block, nothing, a 0, or a rule of the conversion). The table is checked
// at compile time: ordered, no overlaps, inside the private part, every block offset
// inside its family's block, and in step with the offsets DocDevMode names.

#include "document/DocDevMode.h"

#include <cstdint>
#include <span>

namespace DocDevModePrivate {

constexpr int kSize = DocDevMode::PrivateSize;
// A private offset plus this is the offset in the whole record.
constexpr int kRecordOffset = DocDevMode::PublicSize;

// The driver families' settings blocks; the VANTA31 block also serves VANTA71 and VANTA32.
enum class Family { Vanta, Vanta60, Vanta31 };
constexpr int kVantaBlockSize = 12432;
constexpr int kVanta60BlockSize = 24936;
constexpr int kVanta31BlockSize = 12976;
constexpr int blockSize(Family family)
{
    return family == Family::Vanta ? kVantaBlockSize : family == Family::Vanta60 ? kVanta60BlockSize : kVanta31BlockSize;
}
// The driver's own private data before the block in a whole driver DEVMODE image.
constexpr int kDriverHeaderSize = 564;
constexpr int kImageBlockOffset = kRecordOffset + kDriverHeaderSize; // 784

enum class Kind : std::uint8_t { Bytes, Text };
enum class SourceKind : std::uint8_t { None, Zero, Rule, At };

struct Source
{
    SourceKind kind;
    int offset;
};
constexpr Source none{SourceKind::None, 0};
constexpr Source zero{SourceKind::Zero, 0};
constexpr Source rule{SourceKind::Rule, 0};
constexpr Source at(int offset)
{
    return {SourceKind::At, offset};
}

struct Field
{
    int offset;
    int size; // bytes; a text of n characters has 2n
    Kind kind;
    Source vanta;
    Source vanta60;
    Source vanta31;

    constexpr Source source(Family family) const
    {
        return family == Family::Vanta ? vanta : family == Family::Vanta60 ? vanta60 : vanta31;
    }
};

// A field that one member of the VANTA31 family fills from its block besides the table.
struct ExtraField
{
    int offset;
    int size;
    int blockOffset;
};

// Offsets of the private part that the conversions and the defaults name.
namespace Offset {
constexpr int PC1Use = 140;
constexpr int PC1Side = 144;
constexpr int PC1Ribbon = 148;
constexpr int PC1Flag = 152;
constexpr int PC1Mode = 156;
constexpr int PC1Word160 = 160;
constexpr int PC1Word164 = 164;
constexpr int PC1Text1 = 176;
constexpr int PC1Text2 = 2224;
constexpr int PC1Word4276 = 4276;
constexpr int PC1Word4280 = 4280;
constexpr int PC1Flag4288 = 4288;
constexpr int PC2Use = 4292;
constexpr int PC2Side = 4296;
constexpr int PC2Ribbon = 4300;
constexpr int PC2Flag = 4304;
constexpr int PC2Mode = 4308;
constexpr int PC2Text1 = 4328;
constexpr int PC2Text2 = 6376;
constexpr int MagOn = 8444;
constexpr int MagWord8448 = 8448;
constexpr int MagTracksWritten = 8496;
constexpr int MagMode = 8504;
constexpr int MagWord8508 = 8508;
constexpr int Track1 = 8524;
constexpr int Track2 = 10572;
constexpr int Track3 = 12620;
constexpr int Track4 = 14668;
constexpr int Prefixes = 16552;
constexpr int Card2Track1 = 16736;
constexpr int Card2Track4 = 22880;
constexpr int Card2Prefixes = 24752;
// Two setting words the VANTA31 family reads from one block word; the first goes back.
constexpr int SharedBlockWord = 24916;
constexpr int SharedBlockWordCopy = 24920;
constexpr int ASResolution = 24936;
// Four setting words only the VANTA31 family keeps.
constexpr int Vanta31Words = 24948;
// The words the VANTA31 family's members keep apart: the VANTA-71's three (its blocks'
// 120, 128 and 4320), the VANTA31's and VANTA32's block word 4320, and the VANTA32's
// block word 116 (the VANTA32 also fills the second of the VANTA-71's words).
constexpr int Vanta71Words = 25040;
constexpr int Vanta31Word = 25052;
constexpr int Vanta32Word = 25056;
constexpr int TextUnits = 1024;
constexpr int FourthTrackUnits = 100;
constexpr int PrefixUnits = 10;
constexpr int PrefixCount = 8;
} // namespace Offset

using enum Kind;

// clang-format off
constexpr Field kFields[] = {
    //  offset size  kind   VANTA       VANTA60      VANTA31
    {12,    24,   Bytes, at(12),     at(12),      at(12)},
    {36,    12,   Bytes, none,       at(24872),   at(36)},
    {48,    16,   Bytes, at(44),     at(36),      at(48)},
    {64,    4,    Bytes, at(8300),   at(52),      at(64)},
    {68,    4,    Bytes, at(68),     at(56),      at(72)},
    {72,    8,    Bytes, at(60),     none,        zero},
    {80,    8,    Bytes, at(8288),   at(108),     at(152)},
    {88,    4,    Bytes, none,       at(116),     zero},
    {92,    16,   Bytes, none,       at(60),      at(80)},
    {108,   28,   Bytes, none,       at(76),      zero},
    {136,   4,    Bytes, none,       none,        zero},
    {140,   4,    Bytes, rule,       at(120),     at(160)},
    {144,   4,    Bytes, rule,       at(124),     at(164)},
    {148,   4,    Bytes, at(8296),   at(4240),    at(4288)},
    {152,   4,    Bytes, rule,       at(4244),    at(4296)},
    {156,   4,    Bytes, rule,       at(4248),    at(4292)},
    {160,   4,    Bytes, at(8308),   at(128),     at(168)},
    {164,   4,    Bytes, rule,       at(132),     at(172)},
    {168,   8,    Bytes, at(8320),   at(136),     at(184)},
    {176,   2048, Text,  at(8336),   at(144),     at(192)},
    {2224,  2048, Text,  at(10384),  at(2192),    at(2240)},
    {4272,  4,    Bytes, at(72),     at(4252),    at(4304)},
    {4276,  4,    Bytes, at(40),     at(4256),    at(176)},
    {4280,  4,    Bytes, at(40),     at(4260),    at(180)},
    {4284,  4,    Bytes, at(8312),   at(4264),    at(4300)},
    {4288,  4,    Bytes, rule,       at(4268),    at(4308)},
    {4292,  4,    Bytes, none,       at(4272),    zero},
    {4296,  4,    Bytes, none,       at(4276),    zero},
    {4300,  4,    Bytes, none,       at(8392),    zero},
    {4304,  4,    Bytes, none,       at(8396),    zero},
    {4308,  4,    Bytes, none,       at(8400),    zero},
    {4312,  16,   Bytes, none,       at(4280),    zero},
    {4328,  2048, Text,  none,       at(4296),    zero},
    {6376,  2048, Text,  none,       at(6344),    zero},
    {8424,  16,   Bytes, none,       at(8404),    zero},
    {8440,  4,    Bytes, none,       none,        zero},
    {8444,  4,    Bytes, rule,       at(8424),    at(4352)},
    {8448,  4,    Bytes, rule,       at(8428),    at(4356)},
    {8452,  4,    Bytes, at(8332),   at(8432),    at(4360)},
    {8456,  12,   Bytes, none,       at(8436),    zero},
    {8468,  28,   Bytes, none,       none,        none},
    {8496,  4,    Bytes, rule,       at(8448),    at(4404)},
    {8500,  4,    Bytes, none,       at(8452),    zero},
    {8504,  4,    Bytes, rule,       at(8456),    at(4412)},
    {8508,  4,    Bytes, rule,       at(8460),    zero},
    {8512,  8,    Bytes, none,       at(8464),    zero},
    {8520,  4,    Bytes, none,       at(24884),   at(4416)},
    {8524,  2048, Text,  at(96),     at(8472),    at(4484)},
    {10572, 2048, Text,  at(2144),   at(10520),   at(6532)},
    {12620, 2048, Text,  at(4192),   at(12568),   at(8580)},
    {14668, 200,  Text,  at(6240),   at(14616),   at(10628)},
    {14868, 1684, Bytes, none,       none,        zero},
    {16552, 20,   Text,  none,       none,        at(12676)},
    {16572, 20,   Text,  none,       none,        at(12696)},
    {16592, 20,   Text,  none,       none,        at(12716)},
    {16612, 20,   Text,  none,       none,        at(12736)},
    {16632, 20,   Text,  none,       none,        at(12756)},
    {16652, 20,   Text,  none,       none,        at(12776)},
    {16672, 20,   Text,  none,       none,        at(12796)},
    {16692, 20,   Text,  none,       none,        at(12816)},
    {16712, 4,    Bytes, none,       none,        zero},
    {16716, 16,   Bytes, none,       at(16664),   zero},
    {16732, 4,    Bytes, none,       at(24888),   zero},
    {16736, 2048, Text,  none,       at(16680),   zero},
    {18784, 2048, Text,  none,       at(18728),   zero},
    {20832, 2048, Text,  none,       at(20776),   zero},
    {22880, 200,  Text,  none,       at(22824),   zero},
    {23080, 1672, Bytes, none,       none,        zero},
    {24752, 160,  Bytes, none,       none,        zero},
    {24912, 4,    Bytes, none,       none,        at(68)},
    {24916, 8,    Bytes, none,       none,        rule},
    {24924, 4,    Bytes, none,       none,        zero},
    {24928, 4,    Bytes, none,       at(24892),   zero},
    {24932, 4,    Bytes, none,       at(24896),   at(76)},
    {24936, 4,    Bytes, none,       none,        at(112)},
    {24940, 4,    Bytes, none,       none,        at(4312)},
    {24944, 4,    Bytes, none,       none,        none},
    {24948, 16,   Bytes, none,       none,        at(96)},
    {24964, 64,   Bytes, none,       none,        at(4420)},
    {25028, 4,    Bytes, none,       none,        at(4316)},
    {25032, 8,    Bytes, none,       none,        none},
    {25040, 16,   Bytes, none,       none,        none},
    {25056, 4,    Bytes, none,       none,        none},
    {25060, 392,  Bytes, none,       none,        none},
};

constexpr ExtraField kVanta71Extras[] = {
    {8468, 4, 4388}, {8472, 4, 4384}, {8476, 12, 4392},
    {Offset::Vanta71Words, 4, 120}, {Offset::Vanta71Words + 4, 4, 128}, {Offset::Vanta71Words + 8, 4, 4320},
};
constexpr ExtraField kVanta31Extras[] = {{Offset::Vanta31Word, 4, 4320}};
constexpr ExtraField kVanta32Extras[] = {{Offset::Vanta71Words + 4, 4, 120}, {Offset::Vanta31Word, 4, 4320},
                                         {Offset::Vanta32Word, 4, 116}};
// clang-format on

namespace detail {

constexpr bool ordered()
{
    int end = 0;
    for (const Field &field : kFields) {
        if (field.offset < end || field.size <= 0)
            return false;
        end = field.offset + field.size;
    }
    return end <= kSize;
}

constexpr bool sourceFits(const Field &field, Family family)
{
    const Source source = field.source(family);
    return source.kind != SourceKind::At ||
           (source.offset >= 0 && source.offset + field.size <= blockSize(family));
}

constexpr bool sourcesFit()
{
    for (const Field &field : kFields) {
        if (!sourceFits(field, Family::Vanta) || !sourceFits(field, Family::Vanta60) ||
            !sourceFits(field, Family::Vanta31))
            return false;
    }
    return true;
}

constexpr bool extrasFit(std::span<const ExtraField> extras)
{
    for (const ExtraField &extra : extras) {
        if (extra.offset < 0 || extra.offset + extra.size > kSize || extra.blockOffset < 0 ||
            extra.blockOffset + extra.size > kVanta31BlockSize)
            return false;
    }
    return true;
}

constexpr bool isFieldStart(int recordOffset)
{
    for (const Field &field : kFields) {
        if (field.offset + kRecordOffset == recordOffset)
            return true;
    }
    return false;
}

constexpr bool isInsideField(int recordOffset)
{
    for (const Field &field : kFields) {
        const int offset = recordOffset - kRecordOffset;
        if (offset >= field.offset && offset < field.offset + field.size)
            return true;
    }
    return false;
}

} // namespace detail

static_assert(detail::ordered(), "fields must ascend without overlap inside the private part");
static_assert(detail::sourcesFit(), "every block offset must lie inside its family's block");
static_assert(detail::extrasFit(kVanta71Extras) && detail::extrasFit(kVanta31Extras) &&
              detail::extrasFit(kVanta32Extras));
static_assert(kVantaBlockSize + kImageBlockOffset == 13216 && kVanta31BlockSize + kImageBlockOffset == 13760 &&
              kVanta60BlockSize + kImageBlockOffset == 25720);
// The offsets the document names are fields of this table.
static_assert(detail::isFieldStart(DocDevMode::PC1Use) && detail::isFieldStart(DocDevMode::PC1Side) &&
              detail::isFieldStart(DocDevMode::PC1Ribbon) && detail::isFieldStart(DocDevMode::PC1Value376) &&
              detail::isFieldStart(DocDevMode::PC1Value384) && detail::isFieldStart(DocDevMode::DitherMethod) &&
              detail::isFieldStart(DocDevMode::PC1Value4508) && detail::isFieldStart(DocDevMode::PC2Use) &&
              detail::isFieldStart(DocDevMode::PC2Side) && detail::isFieldStart(DocDevMode::PC2Ribbon) &&
              detail::isFieldStart(DocDevMode::PC2Value4528) && detail::isFieldStart(DocDevMode::PC2Value8660) &&
              detail::isFieldStart(DocDevMode::Vanta31Words));
static_assert(detail::isInsideField(DocDevMode::BlackThreshold) && detail::isInsideField(DocDevMode::NoiseAmount));
static_assert(DocDevMode::PC1Use == kRecordOffset + Offset::PC1Use &&
              DocDevMode::PC1Value376 == kRecordOffset + Offset::PC1Mode &&
              DocDevMode::PC2Value4528 == kRecordOffset + Offset::PC2Mode &&
              DocDevMode::Vanta31Words == kRecordOffset + Offset::Vanta31Words);

std::span<const Field> fields();

} // namespace DocDevModePrivate
