// The design's magnetic settings in its printer settings record and the fixed tracks in
// the driver's block, checked byte by byte.

#include "database/CVantaDB.h"

#include "document/CGFld.h"
#include "document/DesignState.h"
#include "document/DocDevMode.h"
#include "document/FieldList.h"
#include "document/designfile/MagTrackRecord.h"
#include "document/designfile/MagTracks.h"

#include <gtest/gtest.h>

#include <QByteArray>

#include <vector>

namespace {

// A field that still reads as this value after a store was not written. None of the values the
// tests store, such as 4, 99 or 75, equals it.
constexpr std::uint32_t Marker = 0x55555555;
constexpr int MagneticUsed = 8716;
constexpr int JisOption = 25164;
constexpr int EncodingModules = 300;

// Format, density and standard of a coding slot (ISO 1, ISO 2, ISO 3, JIS).
struct CodingAt
{
    // These are byte offsets into the settings record, not the coding values themselves.
    int format, density, standard;
};
// The record keeps three runs of four 32-bit words, one run per kind of value, rather than one
// triple per track. Slot 1, ISO 2, gives 25204, 25220 and 25236.
constexpr CodingAt RecordCoding(int slot)
{
    return {25200 + 4 * slot, 25216 + 4 * slot, 25232 + 4 * slot};
}

// Only characters and the enabled flag are set; field bindings stay as they are, so a track bound
// earlier stays bound. Text longer than the track is cut at the last cell.
void setFixedText(MagTrackRecord &track, const QString &text)
{
    track.enabled = 1;
    // Cells behind the text hold blanks, not zeros. The driver block test relies on this: it
    // expects those blanks back as '0' characters.
    for (std::size_t i = 0; i < track.cells.size(); ++i)
        track.cells[i].character = i < std::size_t(text.size()) ? text.at(qsizetype(i)).unicode() : u' ';
}

// Binds cells first..last as one group to the field.
void bindGroup(MagTrackRecord &track, int first, int last, std::int32_t fieldId)
{
    // ASSERT ends only this helper, not the calling test, so after a failed grouping the field id
    // stays unset and the test runs on.
    ASSERT_EQ(track.GroupCells(first, last), 1);
    // The id goes on the first cell of the group alone, the cell that decides below whether a
    // track counts as fixed.
    track.cells[std::size_t(first)].fieldId = fieldId;
}

// Assembles the word from single bytes, lowest first, so the host's byte order and the offset's
// alignment do not matter. The bytes D2 00 00 00 give 210; four untouched 0xEE bytes give a
// negative number, which is why the checks cast 0xEEEEEEEE to int32.
std::int32_t wordAt(const std::vector<std::uint8_t> &block, int offset)
{
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v |= std::uint32_t(block[std::size_t(offset + i)]) << (8 * i);
    return std::int32_t(v);
}

// Reads 16-bit units, low byte first, up to a zero unit or the given count, whichever comes first.
// Bytes behind the terminator go unchecked, so tests that care about them look at the block
// directly.
QString textAt(const std::vector<std::uint8_t> &block, int offset, int characters)
{
    QString text;
    for (int i = 0; i < characters; ++i) {
        const char16_t unit = char16_t(block[std::size_t(offset + 2 * i)] | block[std::size_t(offset + 2 * i + 1)] << 8);
        if (unit == 0)
            break;
        text.append(QChar(unit));
    }
    return text;
}

// The size counts 16-bit characters, so 1024 covers 2048 bytes, just the distance from one ISO
// area to the next (96 to 2144 for type 4). As the tests fill their blocks with 0xEE, a true
// result means the area was really zeroed.
bool areaEmpty(const std::vector<std::uint8_t> &block, int offset, int characters)
{
    for (int i = 0; i < 2 * characters; ++i)
        if (block[std::size_t(offset + i)] != 0)
            return false;
    return true;
}

// Every test starts with reset tracks and a record whose coding values and JIS option hold Marker.
// SetUp is also called by hand inside a case loop; it does not touch m_db, so a case must set the
// device type or printer name it needs itself.
class MagneticSettingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        MagTracks::ResetMagTracks(m_design);
        for (int slot = 0; slot < 4; ++slot) {
            const CodingAt at = RecordCoding(slot);
            for (int offset : {at.format, at.density, at.standard})
                m_record.setU32(offset, Marker);
        }
        m_record.setU32(JisOption, Marker);
    }
    MagTrackRecord &track(int number) { return MagTracks::track(m_design, number); }

    // No test here opens a database; the object only carries the device type, printer name and
    // encoding flags that the conversions use.
    CVantaDB m_db;
    DesignState m_design;
    DocDevMode m_record;
};

TEST_F(MagneticSettingsTest, NoTrackEnabledSwitchesEncodingOffAndKeepsTheCodingValues)
{
    // Both this flag and the record's field start at 1, so the zeros expected below must have been
    // written by the store.
    m_db.m_magneticEncoding = 1;
    m_record.setI32(MagneticUsed, 1);
    // Old text in a track area. It has to survive here, whereas a store with an enabled track
    // empties the areas.
    m_record.setI32(8744, 0x41);
    const DocDevMode before = m_record;
    m_db.SetMagSettingsToDocDev(m_design, m_record);
    EXPECT_EQ(m_record.i32(MagneticUsed), 0);
    EXPECT_EQ(m_db.m_magneticEncoding, 0);
    // Undoes the one expected change, so that comparing the whole record with the copy reveals any
    // other.
    m_record.setI32(MagneticUsed, 1);
    EXPECT_EQ(m_record, before) << "nothing but the magnetic-used field changes";

    // Loading a record without magnetic encoding disables every track.
    track(MagTrack::Iso1).enabled = 1;
    m_design.MagCoercivity = 2;
    DocDevMode off;
    m_db.GetMagSettingsFromDocDev(m_design, off);
    EXPECT_EQ(track(MagTrack::Iso1).enabled, 0);
    EXPECT_EQ(m_design.MagCoercivity, 0);
}

// Device types 2 and 4 have no stored coding values: a store leaves Marker in place, and a load
// falls back to the defaults. The other types must bring back exactly what was stored.
TEST_F(MagneticSettingsTest, CodingValuesAreStoredAndLoadedByDeviceType)
{
    struct Case
    {
        int deviceType;
        bool stores;
        bool loadsDefaults;
    };
    const Case cases[] = {{0, true, false}, {2, false, true}, {4, false, true}, {6, true, true}, {5, true, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.deviceType);
        // The previous case left its own values in the record and the tracks; without this reset,
        // Marker could no longer show what the current store wrote.
        SetUp();
        m_db.m_documentDeviceType = c.deviceType;
        // The JIS option survives a load only for certain printers, so the check at the end of the
        // loop depends on this name.
        m_record.setDeviceName(QStringLiteral("Corvel JX400 Card Printer"));
        m_design.MagCoercivity = 1;
        m_design.MagMode = 1;
        m_design.MagJisOption = 2;
        MagTrackRecord &iso2 = track(MagTrack::Iso2);
        setFixedText(iso2, QStringLiteral("123"));
        iso2.format = 4;
        iso2.standard = 1;
        iso2.density = 99;
        setFixedText(track(MagTrack::Jis), QStringLiteral("AB"));
        m_record.setI32(8744 + 2, 0x41); // an old text in the ISO 1 area

        m_db.SetMagSettingsToDocDev(m_design, m_record);
        EXPECT_EQ(m_record.i32(MagneticUsed), 1);
        EXPECT_EQ(m_db.m_magneticEncoding, 1);
        // These two words are expected for all five device types, including those that store no
        // coding values.
        EXPECT_EQ(m_record.i32(8724), 1);
        EXPECT_EQ(m_record.i32(8728), 1);
        EXPECT_EQ(m_record.i32(8744 + 2), 0) << "the track areas are emptied";
        const CodingAt iso2At = RecordCoding(1);
        EXPECT_EQ(m_record.u32(iso2At.format), c.stores ? 4u : Marker);
        EXPECT_EQ(m_record.u32(iso2At.density), c.stores ? 99u : Marker);
        EXPECT_EQ(m_record.u32(iso2At.standard), c.stores ? 1u : Marker);
        EXPECT_EQ(m_record.u32(JisOption), c.stores ? 2u : Marker);
        EXPECT_EQ(m_record.u32(RecordCoding(0).format), Marker) << "a disabled track stores nothing";

        // A second design takes the load, so the values checked below can only come from the
        // record or the defaults, not from the tracks set above.
        DesignState reopened;
        MagTracks::ResetMagTracks(reopened);
        m_db.GetMagSettingsFromDocDev(reopened, m_record);
        const MagTrackRecord &loaded = MagTracks::track(reopened, MagTrack::Iso2);
        EXPECT_EQ(reopened.MagCoercivity, 1);
        EXPECT_EQ(reopened.MagMode, 1);
        if (c.loadsDefaults) {
            EXPECT_EQ(loaded.format, 1);
            EXPECT_EQ(loaded.standard, 0);
            EXPECT_EQ(loaded.density, 75);
            EXPECT_EQ(MagTracks::track(reopened, MagTrack::Jis).format, 3);
            // Loading also changes the record: for types 2 and 4 the store left Marker at this
            // offset, and the load replaces it with 75.
            EXPECT_EQ(m_record.i32(iso2At.density), 75) << "the record keeps the defaults";
        } else {
            EXPECT_EQ(loaded.format, 4);
            EXPECT_EQ(loaded.standard, 1);
            EXPECT_EQ(loaded.density, 99);
        }
        if (c.stores)
            EXPECT_EQ(reopened.MagJisOption, 2) << "a JX400 keeps its JIS option";
    }
}

// The load clears the option in the design and in the record alike when the device name does not
// match; an empty name counts as no match.
TEST_F(MagneticSettingsTest, TheJisOptionStaysOnlyForItsPrinters)
{
    const struct
    {
        const char *printer;
        int kept;
    } cases[] = {{"Corvel JX400 Card Printer", 3}, {"Corvel JX350", 3}, {"Corvel VANTA-31 Card Printer", 0}, {"", 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.printer);
        DocDevMode record;
        record.setDeviceName(QString::fromLatin1(c.printer));
        record.setI32(MagneticUsed, 1);
        record.setI32(JisOption, 3);
        m_db.GetMagSettingsFromDocDev(m_design, record);
        EXPECT_EQ(m_design.MagJisOption, c.kept);
        EXPECT_EQ(record.i32(JisOption), c.kept);
    }
}

TEST_F(MagneticSettingsTest, AVanta60RecordGetsTheEncodingModuleMask)
{
    m_db.m_documentPrinterName = QStringLiteral("Corvel VANTA-60 Card Printer");
    // Starts from 15, so that the expected 0 must have been written rather than left over.
    m_record.setI32(EncodingModules, 15);
    m_db.SetMagSettingsToDocDev(m_design, m_record);
    EXPECT_EQ(m_record.i32(EncodingModules), 0) << "no encoding on";

    m_db.m_rfByUserPlugin = 1;
    m_db.SetMagSettingsToDocDev(m_design, m_record);
    EXPECT_EQ(m_record.i32(EncodingModules), 15);

    // Switched off again, so the enabled track alone accounts for the 15 expected next.
    m_db.m_rfByUserPlugin = 0;
    setFixedText(track(MagTrack::Iso3), QStringLiteral("9"));
    m_db.SetMagSettingsToDocDev(m_design, m_record);
    EXPECT_EQ(m_record.i32(EncodingModules), 15) << "magnetic encoding counts";

    m_db.m_documentPrinterName = QStringLiteral("Corvel VANTA-31 Card Printer");
    // 7 is neither of the two values a VANTA-60 store writes, so any write would show, although a
    // track is still enabled here.
    m_record.setI32(EncodingModules, 7);
    m_db.SetMagSettingsToDocDev(m_design, m_record);
    EXPECT_EQ(m_record.i32(EncodingModules), 7) << "other printers keep the field";
}

// Four groups give three copies: field 9 does not exist and is skipped, while field 5 is listed
// twice because another field's cells lie between its two groups.
TEST_F(MagneticSettingsTest, TrackFieldsAreListedOncePerGroupRun)
{
    FieldList::add(m_design, createOwned<CGFld>(5, QStringLiteral("Name"), QStringLiteral("ANNA")));
    FieldList::add(m_design, createOwned<CGFld>(7, QStringLiteral("Number"), QStringLiteral("42")));
    MagTrackRecord &iso1 = track(MagTrack::Iso1);
    bindGroup(iso1, 0, 3, 5);
    bindGroup(iso1, 4, 5, 7);
    bindGroup(iso1, 6, 7, 9); // no such field
    bindGroup(iso1, 8, 9, 5);
    EXPECT_EQ(m_db.CollectTrackFields(m_design, MagTrack::Iso1), 3);
    ASSERT_EQ(iso1.fieldCopies.size(), 3u);
    EXPECT_EQ(iso1.fieldCopies[0].id, 5);
    EXPECT_EQ(iso1.fieldCopies[1].id, 7);
    EXPECT_EQ(iso1.fieldCopies[2].id, 5);
    EXPECT_EQ(iso1.fieldCopies[1].value, QStringLiteral("42"));
    EXPECT_EQ(m_db.CollectTrackFields(m_design, MagTrack::Iso1), 3) << "a second store lists them again, not twice";
    EXPECT_EQ(m_db.CollectTrackFields(m_design, MagTrack::Iso2), 0);
}

// ---- fixed tracks into the driver block ----

struct DriverLayout
{
    int deviceType;
    int flag;
    bool flagCleared; // set to 0 without a fixed track
    int optionByte0, optionByte1;
    int iso1, iso2, iso3, jis;
    int format; // -1: no coding values
    int jisOption;
};
// Where an offset is -1, the tests check no such value for that device type. The ISO areas lie
// 2048 bytes apart in every row. The format offset opens the same three runs of four words as in
// the record: densities follow at +16 and standards at +32.
const DriverLayout Layouts[] = {
    {4, 92, true, -1, -1, 96, 2144, 4192, 6240, -1, -1},
    {6, 8448, false, 8456, 8460, 8472, 10520, 12568, 14616, -1, -1},
    {5, 4404, false, 4412, -1, 4484, 6532, 8580, 10628, 4436, -1},
    {8, 4404, false, 4412, -1, 4484, 6532, 8580, 10628, 4436, 12836},
    {9, 4404, false, 4412, -1, 4484, 6532, 8580, 10628, 4436, -1},
    {10, 4404, false, 4412, -1, 4484, 6532, 8580, 10628, 4436, -1},
    {11, 4404, false, 4412, -1, 4484, 6532, 8580, 10628, 4436, -1},
};
// Larger than any offset in the table needs; the furthest area checked, the JIS text of type 6,
// ends at 14816.
constexpr int BlockSize = 24936;

TEST_F(MagneticSettingsTest, FixedTracksReachTheDriverBlockOfTheirDeviceType)
{
    FieldList::add(m_design, createOwned<CGFld>(5, QStringLiteral("Name"), QStringLiteral("ANNA")));
    m_design.MagCoercivity = 2;
    m_design.MagMode = 1;
    m_design.MagJisOption = 3;
    MagTrackRecord &iso1 = track(MagTrack::Iso1);
    setFixedText(iso1, QStringLiteral("B123"));
    iso1.format = 0;
    iso1.density = 210;
    iso1.standard = 1;
    // A bound first cell keeps the track out, whatever its other cells hold.
    MagTrackRecord &iso2 = track(MagTrack::Iso2);
    setFixedText(iso2, QStringLiteral("7777777"));
    bindGroup(iso2, 0, 1, 5);
    MagTrackRecord &jis = track(MagTrack::Jis);
    setFixedText(jis, QStringLiteral("JIS"));
    jis.format = 3;
    jis.density = 210;

    for (const DriverLayout &l : Layouts) {
        SCOPED_TRACE(l.deviceType);
        // The fill tells three outcomes apart: 0xEE means untouched, zero means cleared, anything
        // else was written.
        std::vector<std::uint8_t> block(BlockSize, 0xEE);
        m_db.SetStaticMagTracks(m_design, {l.deviceType, block});
        EXPECT_EQ(wordAt(block, l.flag), 1);
        if (l.optionByte0 >= 0)
            EXPECT_EQ(wordAt(block, l.optionByte0), 2);
        if (l.optionByte1 >= 0)
            EXPECT_EQ(wordAt(block, l.optionByte1), 1);
        // The text is padded with '0' to 76 characters, so B123 is followed by 72 zeros. The JIS
        // track below is padded to 69 instead.
        EXPECT_EQ(textAt(block, l.iso1, 1024), QStringLiteral("B123").leftJustified(76, u'0'));
        EXPECT_TRUE(areaEmpty(block, l.iso2, 1024)) << "bound track";
        EXPECT_TRUE(areaEmpty(block, l.iso3, 1024)) << "disabled track";
        EXPECT_EQ(textAt(block, l.jis, 100), QStringLiteral("JIS").leftJustified(69, u'0'));
        if (l.format >= 0) {
            EXPECT_EQ(wordAt(block, l.format), 0);          // ISO 1 format
            EXPECT_EQ(wordAt(block, l.format + 16), 210);   // ISO 1 density
            EXPECT_EQ(wordAt(block, l.format + 32), 1);     // ISO 1 standard
            EXPECT_EQ(wordAt(block, l.format + 12), 3);     // JIS format
            EXPECT_EQ(wordAt(block, l.format + 4), std::int32_t(0xEEEEEEEE)) << "bound ISO 2 keeps its values";
        }
        if (l.jisOption >= 0)
            EXPECT_EQ(wordAt(block, l.jisOption), 3);
        // Type 4 has no option words in the table. With coercivity 2 and mode 1 its four code
        // words read 3; the next test expects 0 at the first of them with the mode off.
        if (l.deviceType == 4)
            for (int code : {76, 80, 84, 88})
                EXPECT_EQ(wordAt(block, code), 3) << "mode on";
    }
}

TEST_F(MagneticSettingsTest, WithoutFixedTracksOnlyTheVanta4BlockClearsItsFlag)
{
    setFixedText(track(MagTrack::Iso1), QStringLiteral("1"));
    // A group of one cell is enough: with its first cell bound, the enabled track no longer counts
    // as fixed.
    bindGroup(track(MagTrack::Iso1), 0, 0, 5);
    for (const DriverLayout &l : Layouts) {
        SCOPED_TRACE(l.deviceType);
        std::vector<std::uint8_t> block(BlockSize, 0xEE);
        m_db.SetStaticMagTracks(m_design, {l.deviceType, block});
        EXPECT_EQ(wordAt(block, l.flag), l.flagCleared ? 0 : std::int32_t(0xEEEEEEEE));
        // The text areas are zeroed even when no track is fixed, for every layout, while the flag
        // is cleared for type 4 alone.
        EXPECT_TRUE(areaEmpty(block, l.iso1, 1024));
        if (l.deviceType == 4)
            EXPECT_EQ(wordAt(block, 76), 0) << "option byte 0 is not 1 and the mode is off";
    }
}

TEST_F(MagneticSettingsTest, OtherDeviceTypesLeaveTheDriverBlockAlone)
{
    setFixedText(track(MagTrack::Iso1), QStringLiteral("B1"));
    // None of these types appears in Layouts.
    for (int deviceType : {0, 1, 2, 3, 7, 12}) {
        SCOPED_TRACE(deviceType);
        std::vector<std::uint8_t> block(BlockSize, 0xEE);
        m_db.SetStaticMagTracks(m_design, {deviceType, block});
        EXPECT_EQ(block, std::vector<std::uint8_t>(BlockSize, 0xEE));
    }
}

TEST_F(MagneticSettingsTest, ALongJisTrackIsCutToItsAreaWithATerminator)
{
    MagTrackRecord &jis = track(MagTrack::Jis);
    // The track is rebuilt with the largest number of cells, so that its text is longer than the
    // JIS area can take.
    jis = MagTrackRecord(MagTrack::Jis, MagTrack::MaxValidCells);
    setFixedText(jis, QString(MagTrack::MaxValidCells, u'K'));
    std::vector<std::uint8_t> block(BlockSize, 0xEE);
    m_db.SetStaticMagTracks(m_design, {6, block});
    // The area holds 100 units, or 200 bytes: 99 characters and a zero unit at +198 and +199. The
    // byte at +200 must keep its fill.
    EXPECT_EQ(textAt(block, 14616, 100), QString(99, u'K'));
    EXPECT_EQ(block[14616 + 198], 0);
    EXPECT_EQ(block[14616 + 199], 0);
    EXPECT_EQ(block[14616 + 200], 0xEE) << "nothing behind the area";

    // A block too short for an area is not written past its end.
    std::vector<std::uint8_t> shortBlock(9000, 0xEE);
    // With 9000 bytes the flag at 8448 fits, but the ISO 1 area would run from 8472 to 10520 and
    // the JIS area starts beyond the end.
    m_db.SetStaticMagTracks(m_design, {6, shortBlock});
    EXPECT_EQ(wordAt(shortBlock, 8448), 1);
}

} // namespace
