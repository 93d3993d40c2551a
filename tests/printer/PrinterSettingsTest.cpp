// The printer settings record against the driver families' blocks: round trips, the
// conversions' exceptions, the default images and settings, and old files' blocks.

#include "printer/settings/DocDevModePrivate.h"
#include "printer/settings/PrinterSettingsConvert.h"
#include "printer/settings/PrinterSettingsDefaults.h"
#include "printer/settings/PrinterSetupBuilds.h"
#include "printer/settings/SettingsBytes.h"


#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace DocDevModePrivate;

namespace {

using ByteVec = std::vector<std::uint8_t>;

// A zeroed block of the family's own size, so words that a test does not set read 0.
ByteVec block(Family family)
{
    return ByteVec(size_t(blockSize(family)), 0);
}

uint32_t word(const ByteVec &bytes, int offset)
{
    return ConstSettingsBytes(std::span<const std::uint8_t>(bytes)).u32(offset);
}

void setWord(ByteVec &bytes, int offset, uint32_t value)
{
    SettingsBytes(std::span<std::uint8_t>(bytes)).setU32(offset, value);
}

// The length counts UTF-16 units, not bytes, which is why callers pass half of a field's size.
QString text(const ByteVec &bytes, int offset, int units)
{
    return ConstSettingsBytes(std::span<const std::uint8_t>(bytes)).text(offset, units);
}

// A block whose every mapped place holds a value of its own: words a number from the
// offset, texts a short text naming the offset.
ByteVec patterned(Family family)
{
    ByteVec bytes = block(family);
    SettingsBytes out{std::span<std::uint8_t>(bytes)};
    for (const Field &field : kFields) {
        // Fields without a place in this family's block are passed over, here and in the
        // comparison of the round trip, so both walk the same places.
        const Source source = field.source(family);
        if (source.kind != SourceKind::At)
            continue;
        // Text fields get "T" and their offset; other fields are filled four bytes at a time. The
        // word at offset 36 holds 0x10024, so no pattern word is 0 and a word copied from the
        // wrong place shows where it came from.
        if (field.kind == Kind::Text)
            out.setText(source.offset, field.size / 2, QStringLiteral("T%1").arg(source.offset));
        else
            for (int i = 0; i < field.size; i += 4)
                out.setU32(source.offset + i, 0x10000u + uint32_t(source.offset + i));
    }
    return bytes;
}

// The private record alone, so offsets start at 0. Tests that use a whole DocDevMode add
// kRecordOffset to reach the same fields.
ByteVec doc()
{
    return ByteVec(size_t(kSize), 0);
}

} // namespace

// Sends a patterned block through the record and back, then compares it place by place using the
// field table. Words that the families' exceptions rewrite are skipped here; the tests below check
// many of them by value.
TEST(PrinterSettingsTest, DriverToRecordToDriverKeepsEveryMappedPlace)
{
    using ToDoc = void (*)(DocDevModePrivateBytes, ConstDriverBlockBytes);
    using ToDriver = void (*)(DriverBlockBytes, ConstDocDevModePrivateBytes);
    struct Case
    {
        const char *family;
        Family layout;
        ToDoc toDoc;
        ToDriver toDriver;
        std::vector<int> ruleOffsets; // block places the exceptions write
    };
    // The last three rows share one block layout. VANTA71 has two more exception places, 120 and
    // 128, and VANTA32 has a reader of its own but goes back through the VANTA31 writer.
    const Case cases[] = {
        {"VANTA", Family::Vanta, CopyDriverToDoc_VANTA, CopyDocToDriver_VANTA, {36, 40, 76, 80, 84, 88, 92, 8304, 8316, 8328}},
        {"VANTA60", Family::Vanta60, CopyDriverToDoc_VANTA60, CopyDocToDriver_VANTA60, {104, 4248, 8400, 24900}},
        {"VANTA31", Family::Vanta31, CopyDriverToDoc_VANTA31, CopyDocToDriver_VANTA31, {4320, 4408}},
        {"VANTA71", Family::Vanta31, CopyDriverToDoc_VANTA71, CopyDocToDriver_VANTA71, {120, 128, 4320, 4408}},
        {"VANTA32", Family::Vanta31, CopyDriverToDoc_VANTA32, CopyDocToDriver_VANTA31, {4320, 4408}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.family);
        const ByteVec original = patterned(c.layout);
        ByteVec record = doc();
        c.toDoc(record, original);
        // Starts as zeros, so a place that the way back forgets reads 0 and differs from its
        // pattern.
        ByteVec back = block(c.layout);
        c.toDriver(back, record);
        int compared = 0;
        for (const Field &field : kFields) {
            const Source source = field.source(c.layout);
            if (source.kind != SourceKind::At)
                continue;
            SCOPED_TRACE(field.offset);
            // Texts are compared whole and without a look at ruleOffsets, so an exception that
            // wrote into a text would need handling here.
            if (field.kind == Kind::Text) {
                EXPECT_EQ(text(back, source.offset, field.size / 2), QStringLiteral("T%1").arg(source.offset));
                ++compared;
                continue;
            }
            for (int i = 0; i < field.size; i += 4) {
                const int at = source.offset + i;
                // Skips the single word, not the field, so the other words of a longer field are
                // still compared.
                if (std::find(c.ruleOffsets.begin(), c.ruleOffsets.end(), at) != c.ruleOffsets.end())
                    continue;
                EXPECT_EQ(word(back, at), word(original, at)) << "block " << at;
                ++compared;
            }
        }
        // Guards against a table or an offset list that leaves nothing to compare, in which case
        // the loop would pass without testing anything.
        EXPECT_GT(compared, 20);
    }
}

// Checks the VANTA exceptions by value: block to record, record to block, and the folding of block
// word 76 in both directions.
TEST(PrinterSettingsTest, VantaRulesBothWays)
{
    struct Case
    {
        const char *name;
        // Words that are not listed stay 0, and the conversion sees them as 0 too.
        std::vector<std::pair<int, uint32_t>> blockWords;
        std::vector<std::pair<int, uint32_t>> docWords;
    };
    // Driver block words in, record words expected.
    const Case toDoc[] = {
        {"one copy, mode 0", {{92, 0}, {8304, 0}, {8296, 11}}, {{140, 1}, {152, 0}, {156, 1}, {164, 1}, {8496, 0}}},
        {"two copies, mode 5", {{92, 2}, {8304, 5}, {8308, 7}}, {{140, 0}, {152, 1}, {156, 2}, {164, 7}, {8496, 1}}},
        {"mode 4: no flag, mode 2", {{8304, 4}, {8316, 3}, {36, 1}}, {{152, 0}, {156, 2}, {144, 2}, {4288, 1}}},
        {"mode 2: flag, mode 1", {{8304, 2}, {8296, 5}}, {{152, 1}, {156, 1}, {164, 0}}},
        {"magnetic 3 tracks, mode 4", {{8328, 3}, {76, 4}}, {{8444, 1}, {8448, 2}, {8504, 1}, {8508, 1}}},
        {"no magnetic", {{8328, 0}, {76, 2}}, {{8444, 0}, {8448, 0xFFFFFFFFu}, {8504, 0}, {8508, 2}}},
    };
    for (const Case &c : toDoc) {
        SCOPED_TRACE(c.name);
        ByteVec driver = block(Family::Vanta);
        for (const auto &[offset, value] : c.blockWords)
            setWord(driver, offset, value);
        ByteVec record = doc();
        // The remainder keeps the offset inside the record. The 99 would survive a conversion that
        // wrote only the fields it maps, so its loss shows that the record is cleared.
        setWord(record, 30000 % kSize, 99); // zeroed first by the VANTA conversion
        CopyDriverToDoc_VANTA(record, driver);
        for (const auto &[offset, value] : c.docWords)
            EXPECT_EQ(word(record, offset), value) << "field " << offset;
        EXPECT_EQ(word(record, 30000 % kSize), 0u);
    }

    // Record words in, driver words expected.
    const Case toDriver[] = {
        {"8304: flag and mode 2 → 5", {}, {{152, 1}, {156, 2}}},
        {"8304: flag → 2", {}, {{152, 1}, {156, 1}}},
        {"8304: mode 2 → 4", {}, {{152, 0}, {156, 2}}},
        {"8304: neither → 0", {}, {{152, 0}, {156, 1}}},
    };
    // Belongs to toDriver by position, so a new case there needs its value at the same index here.
    // Each value joins 152 and 156 again, the reverse of the splitting above.
    const uint32_t expected8304[] = {5, 2, 4, 0};
    for (size_t i = 0; i < std::size(toDriver); ++i) {
        SCOPED_TRACE(toDriver[i].name);
        ByteVec record = doc();
        for (const auto &[offset, value] : toDriver[i].docWords)
            setWord(record, offset, value);
        ByteVec driver = block(Family::Vanta);
        CopyDocToDriver_VANTA(driver, record);
        EXPECT_EQ(word(driver, 8304), expected8304[i]);
    }

    // One record serves several independent rules, each with its own words, so the expectations
    // below do not influence one another.
    ByteVec record = doc();
    setWord(record, 140, 0);
    setWord(record, 144, 2);
    setWord(record, 8444, 1);
    setWord(record, 8448, 2);
    setWord(record, 4288, 1);
    setWord(record, 4276, 6);
    // Differs from the 6 at 4276, so a write to block word 40 from the wrong field would be seen.
    setWord(record, 4280, 9);
    ByteVec driver = block(Family::Vanta);
    CopyDocToDriver_VANTA(driver, record);
    EXPECT_EQ(word(driver, 92), 2u) << "not printed: two copies";
    EXPECT_EQ(word(driver, 8316), 1u);
    // The stored 2 has its one added again, because 8444 says that tracks are present.
    EXPECT_EQ(word(driver, 8328), 3u);
    EXPECT_EQ(word(driver, 36), 1u);
    EXPECT_EQ(word(driver, 40), 6u) << "from 4276; 4280 is not written back";

    // A driver mode of 3 or more survives the round trip through the record.
    for (uint32_t mode : {0u, 1u, 2u, 3u, 4u, 5u}) {
        SCOPED_TRACE(mode);
        ByteVec original = block(Family::Vanta);
        // Only word 76 is set, and the way back writes the value to 80, 84 and 88 as well. For
        // mode 4 the record holds the flag 1 and the rest 1, and 1 + 3 gives 4 again; modes below
        // 3 pass with the flag at 0.
        setWord(original, 76, mode);
        ByteVec through = doc();
        CopyDriverToDoc_VANTA(through, original);
        ByteVec back = block(Family::Vanta);
        CopyDocToDriver_VANTA(back, through);
        for (int offset : {76, 80, 84, 88})
            EXPECT_EQ(word(back, offset), mode);
    }
}

// Covers the exceptions on the way to the driver, where the block does not receive the record's
// value as it stands or receives it from a field that depends on the family.
TEST(PrinterSettingsTest, Vanta60AndVanta31FamilyExceptionsTowardsTheDriver)
{
    ByteVec record = doc();
    // The ribbon is set for both sides, 148 and 4300, since each has its own place in the block
    // and the step from 13 to 12 must happen in both.
    setWord(record, 148, 13);
    setWord(record, 4300, 13);
    // One side holds 0 and the other 2: the 0 is raised to 1 in the block, while the 2 passes
    // unchanged.
    setWord(record, 156, 0);
    setWord(record, 4308, 2);
    setWord(record, 24936, 600);
    ByteVec driver = block(Family::Vanta60);
    CopyDocToDriver_VANTA60(driver, record);
    EXPECT_EQ(word(driver, 4240), 12u) << "ribbon 13 reads back as 12";
    EXPECT_EQ(word(driver, 8392), 12u);
    EXPECT_EQ(word(driver, 4248), 1u);
    EXPECT_EQ(word(driver, 8400), 2u);
    EXPECT_EQ(word(driver, 24900), 2u);
    EXPECT_EQ(word(driver, 104), 600u);

    struct Case
    {
        const char *family;
        void (*toDriver)(DriverBlockBytes, ConstDocDevModePrivateBytes);
        std::vector<std::pair<int, uint32_t>> expected;
    };
    // Each field holds a different number, so the value found in the block names the field it was
    // taken from.
    ByteVec family = doc();
    setWord(family, 24916, 41);
    setWord(family, 24920, 42);
    setWord(family, 25040, 51);
    setWord(family, 25044, 52);
    setWord(family, 25048, 53);
    setWord(family, 25052, 54);
    // Both take 4408 from 24916, not from the neighbouring 24920. They part at 4320, which VANTA31
    // fills from 25052 and VANTA71 from 25048. Only VANTA71 writes 120 and 128, from 25040 and
    // 25044; for VANTA31 they stay 0.
    const Case cases[] = {
        {"VANTA31", CopyDocToDriver_VANTA31, {{4408, 41}, {4320, 54}, {120, 0}, {128, 0}}},
        {"VANTA71", CopyDocToDriver_VANTA71, {{4408, 41}, {4320, 53}, {120, 51}, {128, 52}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.family);
        ByteVec out = block(Family::Vanta31);
        c.toDriver(out, family);
        for (const auto &[offset, value] : c.expected)
            EXPECT_EQ(word(out, offset), value) << "block " << offset;
    }
}

TEST(PrinterSettingsTest, DefaultImagesAndSettings)
{
    const QByteArray v30 = InitDefaultDevModeVanta30();
    const QByteArray v31 = InitDefaultDevModeVanta31();
    const QByteArray v60 = InitDefaultDevModeVanta60();
    ASSERT_EQ(v30.size(), 13216);
    ASSERT_EQ(v31.size(), 13760);
    ASSERT_EQ(v60.size(), 25720);
    // An image begins with the public part, and the driver block follows at kImageBlockOffset, so
    // the checks can use the same block offsets as the conversions.
    const auto at = [](const QByteArray &image, int blockOffset) {
        return ConstSettingsBytes(image).u32(kImageBlockOffset + blockOffset);
    };
    const auto textAt = [](const QByteArray &image, int blockOffset) {
        return ConstSettingsBytes(image).text(kImageBlockOffset + blockOffset, 10);
    };
    EXPECT_EQ(ConstSettingsBytes(v30).text(0, 32), QStringLiteral("Corvel VANTA-30 Card Printer"));
    EXPECT_EQ(at(v30, 56), 100u);
    EXPECT_EQ(at(v30, 60), 20u);
    EXPECT_EQ(at(v30, 68), 40u);
    EXPECT_EQ(at(v30, 8312), 2u);
    EXPECT_EQ(ConstSettingsBytes(v31).text(0, 32), QStringLiteral("Corvel VANTA-31 Card Printer"));
    EXPECT_EQ(at(v31, 72), 50u);
    EXPECT_EQ(at(v31, 4432), 300u);
    EXPECT_EQ(at(v31, 4456), 75u) << "the second track density";
    EXPECT_EQ(textAt(v31, 12676 + 60), QStringLiteral("|J"));
    EXPECT_EQ(at(v60, 56), 50u);
    EXPECT_EQ(at(v60, 24900), 2u);
    EXPECT_EQ(textAt(v60, 24696 + 20), QStringLiteral("|2"));
    EXPECT_EQ(ConstSettingsBytes(v60).u16(68), 220) << "a DEVMODE the size checks accept";

    DocDevMode record;
    // The orientation, the name and a track word are planted so that the resets show what they
    // keep and what they clear. The orientation has to survive both resets, the name only the
    // first.
    record.setU16(DocDevMode::Orientation, 1);
    record.setDeviceName(QStringLiteral("Kept Printer"));
    record.setU32(kRecordOffset + Offset::Track1, 0x41);
    ResetDocDevModeVanta60(record);
    EXPECT_EQ(record.deviceName(), QStringLiteral("Kept Printer")) << "the VANTA-60 reset keeps the public part";
    EXPECT_EQ(record.pc1Use(), 1);
    EXPECT_EQ(record.pc1Side(), 2);
    EXPECT_EQ(record.pc2Use(), 1);
    EXPECT_EQ(record.u32(kRecordOffset + 8520), 1u);
    EXPECT_EQ(record.u32(kRecordOffset + 25036), 1u);
    EXPECT_EQ(record.u32(kRecordOffset + 24940), 2u);
    EXPECT_EQ(record.u32(kRecordOffset + Offset::Track1), 0u);
    EXPECT_EQ(record.u32(kRecordOffset + Offset::Prefixes), 0u) << "no prefix texts";

    // Works on the record that the VANTA-60 reset left behind, so its values must be overwritten:
    // pc2Use goes from 1 to 0, and the kept name gives way to the image's.
    ResetDocDevModeVanta31(record);
    EXPECT_EQ(record.deviceName(), QStringLiteral("Corvel VANTA-31 Card Printer"));
    EXPECT_EQ(record.orientation(), 1) << "the orientation is kept";
    EXPECT_EQ(record.pc2Use(), 0);
    EXPECT_EQ(record.pc2Ribbon(), 4);
    EXPECT_EQ(record.u32(kRecordOffset + 25040), 1u);
    EXPECT_EQ(record.u32(kRecordOffset + 8508), 1u);
    EXPECT_EQ(record.u32(kRecordOffset + 16720), 1u);
    EXPECT_EQ(record.u32(kRecordOffset + 24996), 0u) << "densities end as 0";
    EXPECT_EQ(ConstSettingsBytes(std::span(record.data(), DocDevMode::Size)).text(kRecordOffset + Offset::Prefixes, 10),
              QStringLiteral("|1"))
        << "the prefix texts stay as the image set them";
}

// For each converter, marks one word in the old data and follows it to its new place, then checks
// one place that must be left alone and, where there is one, a place that is zeroed or set.
TEST(PrinterSettingsTest, OldBlocksMoveToTheirNewPlaces)
{
    struct Case
    {
        const char *name;
        PrinterSetupConverter which;
        int oldOffset;      // a marked word in the old data
        int newOffset;      // where it lands
        int keptOffset;     // a place no step names: keeps the record's value
        int zeroedOffset;   // a place the conversion sets to 0 (-1: none)
        std::pair<int, uint32_t> set; // a word the conversion sets (offset -1: none)
    };
    // Old and new offsets belong to different buffers. In the last case the old word at 25052
    // moves to 25060, while the record's own 25052 is set to 0.
    const Case cases[] = {
        {"build 15", PrinterSetupConverter::Build15, 56, 4272, 36, -1, {-1, 0}},
        {"build 16", PrinterSetupConverter::Build16, 4280, 4284, 8468, -1, {-1, 0}},
        {"build 17", PrinterSetupConverter::Build17, 36, 48, 8468, -1, {-1, 0}},
        {"build 18", PrinterSetupConverter::Build18, 8492, 8524, 8468, -1, {-1, 0}},
        {"build 19", PrinterSetupConverter::Build19, 16708, 16736, 8468, 24928, {-1, 0}},
        {"build 20", PrinterSetupConverter::Build20, 8468, 8496, 24940, 24936, {-1, 0}},
        {"build 20 ext", PrinterSetupConverter::Build20Ext, 24904, 24932, 24936, -1, {-1, 0}},
        {"build 24", PrinterSetupConverter::Build24, 24920, 24948, 25040, 25028, {24940, 2}},
        {"build 26", PrinterSetupConverter::Build26, 16524, 16552, 25036, 14868, {25040, 1}},
        {"build 27", PrinterSetupConverter::Build27, 25000, 25028, 25040, 14900, {24940, 2}},
        {"build 28", PrinterSetupConverter::Build28, 25008, 25040, 25056, 14868, {24940, 2}},
        {"build 29", PrinterSetupConverter::Build29, 25024, 25060, 25052, 8468, {8476, 7}},
        {"build 30", PrinterSetupConverter::Build30, 25052, 25060, 25056, 25052, {24940, 2}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Long enough for the highest old offset in the cases, 25052, and the four bytes of its
        // word.
        QByteArray old(25500, '\0');
        // The marker carries its own offset, so 36 is stored as 0xABCD0024, and a word moved from
        // elsewhere would not match.
        SettingsBytes(std::span(reinterpret_cast<std::uint8_t *>(old.data()), size_t(old.size())))
            .setU32(c.oldOffset, 0xABCD0000u + uint32_t(c.oldOffset));
        DocDevMode record;
        // Both places start at 77, so a kept value and a written 0 can be told from whatever a new
        // record holds.
        for (int offset : {c.keptOffset, c.zeroedOffset})
            if (offset >= 0)
                record.setU32(kRecordOffset + offset, 77);
        ConvertPrinterSetup(c.which, old, record);
        EXPECT_EQ(record.u32(kRecordOffset + c.newOffset), 0xABCD0000u + uint32_t(c.oldOffset));
        EXPECT_EQ(record.u32(kRecordOffset + c.keptOffset), 77u) << "an unnamed place keeps its value";
        if (c.zeroedOffset >= 0)
            EXPECT_EQ(record.u32(kRecordOffset + c.zeroedOffset), 0u);
        if (c.set.first >= 0)
            EXPECT_EQ(record.u32(kRecordOffset + c.set.first), c.set.second);

        // Data cut short reads 0.
        DocDevMode shortRecord;
        shortRecord.setU32(kRecordOffset + c.newOffset, 55);
        // The data ends directly before the marked word. The planted 55 must turn into 0, so a
        // word beyond the end overwrites the field and does not leave the old value standing.
        ConvertPrinterSetup(c.which, old.left(c.oldOffset), shortRecord);
        EXPECT_EQ(shortRecord.u32(kRecordOffset + c.newOffset), 0u);
    }

    // Build 16 folds two old flags into one word.
    QByteArray old(9000, '\0');
    SettingsBytes flags(std::span(reinterpret_cast<std::uint8_t *>(old.data()), size_t(old.size())));
    // The old words are 5 and 1, but the record receives 2 and 1, so the 5 is not carried over as
    // a number.
    flags.setU32(4272, 5);
    flags.setU32(4268, 1);
    DocDevMode record;
    ConvertPrinterSetup(PrinterSetupConverter::Build16, old, record);
    EXPECT_EQ(record.u32(kRecordOffset + 4276), 2u);
    EXPECT_EQ(record.u32(kRecordOffset + 4280), 1u);
}
