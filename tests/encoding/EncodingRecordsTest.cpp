/*
 * Tests the packing of encoder settings and magnetic-stripe settings into flat byte records, and
 * the reading of them back. A record is a fixed block, read here as 32-bit little-endian integers,
 * followed by a variable area; text slots in the block hold offsets counted from the block's end.
 * The helpers decode the bytes on their own, so a mistake made alike by packer and reader still
 * shows. The refusal test takes packed records and spoils one thing at a time.
 */
#include "encoding/EncodingRecords.h"

#include "document/DesignState.h"
#include "document/designfile/MagTracks.h"

#include <gtest/gtest.h>

using namespace EncodingRecords;

namespace {

// Assembles four bytes, lowest first. The uint8_t cast matters: a byte such as 0xFF in a signed
// char would otherwise widen to all ones and spoil the higher bytes.
int32_t intAt(const QByteArray &bytes, int offset)
{
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v |= uint32_t(uint8_t(bytes[offset + i])) << (8 * i);
    return int32_t(v);
}

// The slot counts from the end of the fixed block: with a 692-byte block and a slot holding 10,
// the text starts at byte 702. It is read as UTF-16, low byte first, up to a zero unit; the i + 1
// bound keeps both bytes of a unit inside the record.
QString textAt(const QByteArray &bytes, int blockSize, int slotOffset)
{
    const int at = blockSize + intAt(bytes, slotOffset);
    QString text;
    for (int i = at; i + 1 < bytes.size(); i += 2) {
        const char16_t unit = char16_t(uint8_t(bytes[i]) | (uint8_t(bytes[i + 1]) << 8));
        if (!unit)
            break;
        text.append(QChar(unit));
    }
    return text;
}

// Picks values that strain the layout: a non-ASCII name, a 1024-character value, an end block of
// -1, and empty strings between filled ones.
EncInfo sampleEncInfo()
{
    EncInfo info;
    info.kind = EncInfo::KindContactless;
    info.cardType = 11;
    info.format = 1;
    info.encoderName = QStringLiteral("ACS ACR1281 PICC \u65e5");
    info.inputCount = 2;
    info.inputs[0] = {QStringLiteral("NAME"), QStringLiteral("Ada"), QStringLiteral("3B9A61C2E7D4"), 1, -1, 1, 0};
    info.inputs[1] = {QStringLiteral("URL"), QString(1024, QLatin1Char('u')), QString(), 4, 20, 3, 0};
    info.inputUse = {1, 1};
    info.outputCount = 1;
    info.outputs[0] = {QStringLiteral("UID"), QString(), QString(), 0, 0, 1, 1};
    info.outputUse = {1};
    return info;
}

} // namespace

TEST(EncodingRecordsTest, DefaultEncInfoHasItsInitialValuesAtTheirOffsets)
{
    const QByteArray bytes = packEncInfo(EncInfo());
    ASSERT_GE(bytes.size(), EncInfoSize);
    struct Case {
        const char *field;
        int offset;
        int32_t value;
    };
    // The offsets fit ten items a list: input uses at 328 take 10 x 4 bytes and end at 368, the
    // output count. After it, 4 bytes, 10 x 28 bytes of outputs and nine uses lead to 688, the
    // tenth use.
    const Case cases[] = {
        {"kind", 0, 1},          {"card type", 4, 0},    {"start block", 8, 1},   {"end block", 12, -1},
        {"isUser", 16, 0},       {"IC power skip", 20, 0}, {"RF power skip", 24, 0}, {"URL mode", 28, 0},
        {"format", 32, 0},       {"format bar", 36, 1},  {"input count", 44, 0},  {"output count", 368, 0},
        {"first input use", 328, 0}, {"last output use", 688, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.field);
        EXPECT_EQ(intAt(bytes, c.offset), c.value);
    }
    EXPECT_EQ(textAt(bytes, EncInfoSize, EncOffset::EncoderName), QString());
}

TEST(EncodingRecordsTest, EncInfoItemsSitInTheirSlotsAndReadBack)
{
    const EncInfo info = sampleEncInfo();
    const QByteArray bytes = packEncInfo(info);
    // An item takes 28 bytes, seven 4-byte slots: name at 0, value at 4, type at 20 and size at
    // 24, so Inputs + 28 + 4 is the second input's value.
    EXPECT_EQ(textAt(bytes, EncInfoSize, EncOffset::Inputs + 0), QStringLiteral("NAME"));
    EXPECT_EQ(textAt(bytes, EncInfoSize, EncOffset::Inputs + 28 + 4).size(), 1024);
    EXPECT_EQ(intAt(bytes, EncOffset::Inputs + 28 + 20), 3); // second input's type
    EXPECT_EQ(intAt(bytes, EncOffset::Outputs + 24), 1);     // first output's size
    EXPECT_EQ(intAt(bytes, EncOffset::OutputUse), 1);

    auto back = readEncInfo(bytes);
    ASSERT_TRUE(back.ok()) << back.message().toStdString();
    EXPECT_EQ(*back, info);
}

TEST(EncodingRecordsTest, MsInfoKeepsTheTrackOrderAndTheTracksCells)
{
    MsInfo info;
    info.bitMode = 1;
    info.coercivity = 2;
    MagTrackRecord &iso2 = info.tracks[1];
    iso2.enabled = 1;
    iso2.fillCharacter = '7';
    iso2.cells[0].character = u'5';
    iso2.GroupCells(2, 5);
    iso2.cells[2].fieldId = 3;
    iso2.fieldCopies.push_back(CGFld(3, QStringLiteral("CARDNO"), QStringLiteral("1234")));

    const QByteArray bytes = packMsInfo(info);
    EXPECT_EQ(intAt(bytes, MsOffset::BitMode), 1);
    EXPECT_EQ(intAt(bytes, MsOffset::Coercivity), 2);
    // Track numbers in the MS_INFO order: ISO 1, ISO 2, ISO 3, JIS.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(intAt(bytes, MsOffset::Tracks + i * TrackSize + 4), MsInfo::TrackOrder[std::size_t(i)]);
    EXPECT_EQ(intAt(bytes, MsOffset::Tracks + TrackSize * 3), 69); // the JIS track's cells

    auto back = readMsInfo(bytes);
    ASSERT_TRUE(back.ok()) << back.message().toStdString();
    EXPECT_EQ(back->bitMode, 1);
    const MagTrackRecord &read = back->tracks[1];
    EXPECT_EQ(read.enabled, 1);
    EXPECT_EQ(read.fillCharacter, '7');
    EXPECT_EQ(read.cells, iso2.cells);
    ASSERT_EQ(read.fieldCopies.size(), 1u);
    EXPECT_EQ(read.fieldCopies[0].name, QStringLiteral("CARDNO"));
    EXPECT_EQ(read.fieldCopies[0].value, QStringLiteral("1234"));
    // Packing again and comparing bytes covers what the checks above leave out, such as the other
    // three tracks.
    EXPECT_EQ(packMsInfo(*back), bytes);
}

TEST(EncodingRecordsTest, ShortOrInconsistentSetUpsAreRefused)
{
    const QByteArray enc = packEncInfo(sampleEncInfo());
    const QByteArray ms = packMsInfo(MsInfo());
    // Takes the record by value, so a case spoils its own copy and the next starts from the
    // original bytes. The cast to unsigned stores -1 as four FF bytes.
    auto withInt = [](QByteArray bytes, int offset, int32_t value) {
        for (int i = 0; i < 4; ++i)
            bytes[offset + i] = char((uint32_t(value) >> (8 * i)) & 0xFF);
        return bytes;
    };
    struct Case {
        const char *name;
        bool refused;
    };
    // The reads run while this table is built; the loop only reports. A slot of enc.size() is out
    // of range because it counts from the block's end, and cutting two bytes removes the last
    // text's zero unit.
    const Case cases[] = {
        {"ENC_INFO of 691 bytes", !readEncInfo(enc.left(691)).ok()},
        {"ENC_INFO without its text area", !readEncInfo(enc.left(EncInfoSize)).ok()},
        {"ENC_INFO with 11 inputs", !readEncInfo(withInt(enc, EncOffset::InputCount, 11)).ok()},
        {"ENC_INFO with -1 outputs", !readEncInfo(withInt(enc, EncOffset::OutputCount, -1)).ok()},
        {"ENC_INFO of kind 3", !readEncInfo(withInt(enc, EncOffset::Kind, 3)).ok()},
        {"ENC_INFO name slot past the area", !readEncInfo(withInt(enc, EncOffset::EncoderName, enc.size())).ok()},
        {"ENC_INFO name slot at an odd offset", !readEncInfo(withInt(enc, EncOffset::EncoderName, 1)).ok()},
        {"ENC_INFO text without terminator", !readEncInfo(enc.left(enc.size() - 2)).ok()},
        {"MS_INFO of 295 bytes", !readMsInfo(ms.left(295)).ok()},
        {"MS_INFO tracks swapped", !readMsInfo(withInt(ms, MsOffset::Tracks + 4, 0)).ok()},
        {"MS_INFO cell count 200", !readMsInfo(withInt(ms, MsOffset::Tracks + 36, 200)).ok()},
        {"MS_INFO cells past the area", !readMsInfo(withInt(ms, MsOffset::Tracks + 32, ms.size())).ok()},
        {"MS_INFO cells cut short", !readMsInfo(ms.left(ms.size() - 1)).ok()},
        {"MS_INFO more fields than cells", !readMsInfo(withInt(ms, MsOffset::Tracks + 44, 77)).ok()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(c.refused);
    }
}

TEST(EncodingRecordsTest, MsInfoCopiesTheDesignsTracksInItsOwnOrder)
{
    DesignState design;
    design.MagMode = 1;
    design.MagCoercivity = 3;
    MagTracks::track(design, MagTrack::Jis).fillCharacter = 'J';
    MagTracks::track(design, MagTrack::Iso2).enabled = 1;
    MsInfo info = MsInfo::fromDesign(design);
    EXPECT_EQ(info.bitMode, 1);
    EXPECT_EQ(info.coercivity, 3);
    // The design's tracks are looked up by track id, MsInfo's by position: ISO 2 sits at index 1
    // and JIS at index 3.
    EXPECT_EQ(info.tracks[1].enabled, 1);
    EXPECT_EQ(info.tracks[3].fillCharacter, 'J');
    EXPECT_EQ(info.tracks[3].trackNumber, MagTrack::Jis);
    info.tracks[1].cells[0].character = u'9';
    EXPECT_EQ(MagTracks::track(design, MagTrack::Iso2).cells[0].character, 0) << "a copy, not the design's record";
}
