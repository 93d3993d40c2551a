/*
 * Checks which bytes of a driver's data block the magnetic settings land in for each device type,
 * and that the texts read back equal the ones written. Blocks start filled with 0xAA, so a byte
 * left alone can be told from a written zero. sample() supplies the settings and write() places
 * them. The bytes are then examined twice: through readTexts(), and by raw offset with read32()
 * and readText(), which do not share its reading code.
 */
#include "simulators/spooler/MagneticDriverFields.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// What the block held before: fields of switched-off tracks keep it.
constexpr int32_t Untouched = int32_t(0xAAAAAAAAu);

// Builds the number low byte first whatever the host's byte order: D2 00 00 00 gives 210. The
// caller must keep offset + 3 inside the block, as the index is unchecked.
int32_t read32(const std::vector<uint8_t> &block, int offset)
{
    return int32_t(uint32_t(block[size_t(offset)]) | uint32_t(block[size_t(offset + 1)]) << 8
                   | uint32_t(block[size_t(offset + 2)]) << 16 | uint32_t(block[size_t(offset + 3)]) << 24);
}

QString readText(const std::vector<uint8_t> &block, int offset)
{
    QString text;
    for (int i = 0; i < MagneticDriverFields::TextAreaBytes / 2; ++i) {
        const char16_t unit = char16_t(block[size_t(offset + 2 * i)] | block[size_t(offset + 2 * i + 1)] << 8);
        if (!unit)
            break;
        text += QChar(unit);
    }
    return text;
}

// ISO 1 and JIS on, ISO 2 and 3 off, coercivity High.
MagneticDriverSettings sample()
{
    MagneticDriverSettings settings;
    settings.coercivity = 1;
    settings.tracks[0] = {true, 0, 210, 1, QStringLiteral("%B1234^SMITH?")};
    // The text is filled in although the track is off, so a writer that ignored the switch would
    // be caught.
    settings.tracks[1] = {false, 1, 75, 0, QStringLiteral("not written")};
    settings.tracks[3] = {true, 3, 210, 0, QStringLiteral("JIS DATA")};
    return settings;
}

} // namespace

TEST(MagneticDriverFieldsTest, EachFamilyTakesItsOwnBytes)
{
    const struct
    {
        const char *name;
        int deviceType;
        bool written;
        // In the type 5 row the per-track fields lie 4 bytes apart: 4436 is track 0, and 4440,
        // track 1, stays untouched. The text areas lie 2048 bytes apart, so 4484 leads to 6532 for
        // track 1 and 10628 for track 3.
        std::vector<std::pair<int, int32_t>> numbers; // offset, value
        int iso1Text;
        int iso2Text;
        int jisText;
    } cases[] = {
        {"type 1 writes nothing", 1, false, {}, -1, -1, -1},
        {"type 4: core flags 3 for High", 4, true, {{76, 3}, {80, 3}, {88, 3}, {92, 2}}, 96, 2144, 6240},
        {"type 5: coding values of enabled tracks only",
         5,
         true,
         {{160, 0}, {4404, 1}, {4412, 1}, {4436, 0}, {4452, 210}, {4468, 1}, {4448, 3}, {4440, Untouched},
          {4456, Untouched}},
         4484,
         6532,
         10628},
        {"type 10 as type 5", 10, true, {{4404, 1}, {4412, 1}}, 4484, 6532, 10628},
        {"type 6: coercivity and bit mode", 6, true, {{120, 0}, {8448, 1}, {8456, 1}, {8460, 0}}, 8472, 10520, 14616},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> block(24936, 0xAA);
        EXPECT_EQ(MagneticDriverFields::write(block, c.deviceType, sample()), c.written);
        const auto texts = MagneticDriverFields::readTexts(block, c.deviceType);
        if (!c.written) {
            EXPECT_EQ(block, std::vector<uint8_t>(24936, 0xAA));
            EXPECT_FALSE(texts.has_value());
            continue;
        }
        // The driver reads back what was written, switched-off tracks empty.
        ASSERT_TRUE(texts.has_value());
        EXPECT_EQ(*texts, (std::array<QString, 4>{QStringLiteral("%B1234^SMITH?"), {}, {}, QStringLiteral("JIS DATA")}));
        for (const auto &[offset, value] : c.numbers)
            EXPECT_EQ(read32(block, offset), value) << "offset " << offset;
        EXPECT_EQ(readText(block, c.iso1Text), QStringLiteral("%B1234^SMITH?"));
        EXPECT_EQ(readText(block, c.iso2Text), QString()); // a switched-off track's area is zeroed
        // readText() stops at the first zero, so a byte further in shows that the area was cleared
        // and not merely ended.
        EXPECT_EQ(block[size_t(c.iso2Text + 100)], 0);
        EXPECT_EQ(readText(block, c.jisText), QStringLiteral("JIS DATA"));
    }
}

TEST(MagneticDriverFieldsTest, ABlockTooSmallIsLeftAlone)
{
    std::vector<uint8_t> block(4000, 0xAA);
    // Type 5 has a field at 160, inside 4000 bytes, and others from 4404 on, outside. The size
    // must be checked before the first byte is written.
    EXPECT_FALSE(MagneticDriverFields::write(block, 5, sample()));
    EXPECT_EQ(block, std::vector<uint8_t>(4000, 0xAA));
    EXPECT_FALSE(MagneticDriverFields::readTexts(block, 5).has_value());
}
