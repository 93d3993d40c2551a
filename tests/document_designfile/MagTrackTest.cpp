/*
 * Checks the magnetic track records at two levels: the operations of a single MagTrackRecord
 * (building its text, grouping cells, testing characters) and the section of a design file that
 * holds all the tracks. The file tests write bytes by hand with appendRecord and appendCell, pass
 * them through readSection and compare the resulting state; writeSection covers the opposite
 * direction. The version given to the reader selects the cell layout, so it has to match the
 * layout the bytes were written in. isDefault serves to recognise a track that loading or
 * validation has reset.
 */
#include "FileBytes.h"

#include "document/CGFld.h"
#include "document/DesignState.h"
#include "document/FieldList.h"
#include "document/designfile/MagTrackRecord.h"
#include "document/designfile/MagTracks.h"

#include "platform/archive/Archive.h"

#include <gtest/gtest.h>

namespace {

// Chooses the narrow form of an older cell. With both flags off a cell takes 16 bytes, with
// byteIndex 13 and with both 12.
struct CellLayout {
    bool byteIndex = false;
    bool byteCharacter = false;
};

void appendCell(FileBytes &b, int index, int start, int length, int fieldId, int state, int ch, CellLayout layout = {})
{
    // byteIndex narrows index, group start and length together; field id and state stay 32 bits
    // wide in each layout.
    if (layout.byteIndex)
        b.u8(index).u8(start).u8(length);
    else
        b.u16(index).u16(start).u16(length);
    b.i32(fieldId).i32(state);
    if (layout.byteCharacter)
        b.u8(ch);
    else
        b.u16(ch);
}

// A record of single unbound cells holding '0' + i % 10.
void appendRecord(FileBytes &b, int enabled, int count, CellLayout layout = {}, int oldByte = -1)
{
    // The header is 13 bytes: enabled, cell count and fill flag of 4 bytes each, then the fill
    // character.
    b.i32(enabled).i32(count).i32(1).u8('0');
    // -1 leaves the byte out, as files from 1.0.16 on need; 0 is a real value and is written.
    if (oldByte >= 0)
        b.u8(oldByte);
    for (int i = 0; i < count; ++i)
        appendCell(b, i, i, 1, -1, 0, '0' + i % 10, layout);
}

// Reads one section and returns whether the reader is still free of errors. `end` receives the
// position reached, which lets a caller check that neither too few nor too many bytes were taken.
bool readSection(const QByteArray &bytes, ArchiveVersion version, DesignState &state, qint64 *end = nullptr)
{
    ArchiveReader reader(bytes);
    // Must come before the serialization, which depends on the version for the widths of the cell
    // fields.
    reader.setFileVersion(version);
    Archive ar(reader);
    MagTracks::SerializeMagTracks(ar, state);
    if (end)
        *end = reader.position();
    return reader.ok();
}

// The state is not const because the same SerializeMagTracks both reads and writes, depending on
// the archive it gets.
QByteArray writeSection(DesignState &state)
{
    ArchiveWriter writer;
    writer.setFileVersion(ProgramFileVersion);
    Archive ar(writer);
    MagTracks::SerializeMagTracks(ar, state);
    return writer.data();
}

// `enabled` is left out of the comparison on purpose: validation resets a track's contents but
// keeps that flag.
bool isDefault(const MagTrackRecord &t, int number)
{
    const MagTrackRecord fresh(number, MagTrack::DefaultCellCounts[std::size_t(number)]);
    return t.cellCount == fresh.cellCount && t.cells == fresh.cells && t.fillFlag == 1 && t.fillCharacter == '0';
}

} // namespace

TEST(MagTrackData, GroupsFieldsAndFillCharacters)
{
    struct Case {
        const char *name;
        int track;
        int fillFlag;
        QString expected; // units written, zeros included
    };
    // Stands for the unit of cell 10, which has no character set. BuildTrackData writes it as a
    // zero unit, not as a gap.
    const QString zero(1, QChar(0));
    const std::vector<Case> cases{
        {"ISO 2 filled", MagTrack::Iso2, 1, QStringLiteral("1234000000") + zero},
        {"ISO 2 unfilled pads with '0'", MagTrack::Iso2, 0, QStringLiteral("1234000000") + zero},
        {"ISO 1 unfilled pads with spaces", MagTrack::Iso1, 0, QStringLiteral("1234      ") + zero},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DesignState state;
        FieldList::add(state, createOwned<CGFld>(7, QStringLiteral("Number"), QStringLiteral("1234")));
        MagTrackRecord t(c.track, MagTrack::DefaultCellCounts[std::size_t(c.track)]);
        t.fillFlag = c.fillFlag;
        // Both ends are inclusive, so 0 to 9 makes a group of ten cells. The four digits of the
        // field fill cells 0 to 3 and six padding characters follow, which together with cell 10
        // gives the 11 units compared below.
        ASSERT_EQ(t.GroupCells(0, 9), 1);
        t.cells[0].fieldId = 7;
        const QString built = t.BuildTrackData(state);
        EXPECT_EQ(built.left(11), c.expected);
    }
}

TEST(MagTrackData, SpacesMissingFieldsAndTheCellCountLimit)
{
    DesignState state;
    MagTrackRecord t(MagTrack::Jis, 6);
    const char16_t chars[] = {u'A', u'B', u' ', u'C', u'D', u'E'};
    for (int i = 0; i < 6; ++i)
        t.cells[std::size_t(i)].character = chars[i];

    // Without the fill flag the text ends at the first space, so "AB CDE" gives "AB". With the
    // flag the space becomes the fill character and the walk goes on to the end.
    t.fillFlag = 0;
    EXPECT_EQ(t.BuildTrackData(state), QStringLiteral("AB"));
    t.fillFlag = 1;
    t.fillCharacter = '*';
    EXPECT_EQ(t.BuildTrackData(state), QStringLiteral("AB*CDE"));

    // A group bound to a field that is not in the list writes nothing and the walk
    // goes on with the next cell.
    ASSERT_EQ(t.GroupCells(0, 1), 1);
    // Only the lead cell's 'A' is lost. The walk resumes at cell 1, not behind the group, so 'B'
    // still appears.
    t.cells[0].fieldId = 42;
    EXPECT_EQ(t.BuildTrackData(state), QStringLiteral("B*CDE"));

    // A bound group longer than the track stops at the cell count.
    FieldList::add(state, createOwned<CGFld>(42, QStringLiteral("Long"), QStringLiteral("0123456789")));
    // Set directly, since the group must be longer than the track. Of the ten characters in the
    // field, the six that fit are written.
    t.cells[0].groupLength = 40;
    EXPECT_EQ(t.BuildTrackData(state), QStringLiteral("012345"));
}

TEST(MagTrackCells, GroupUngroupAndLeadCharacter)
{
    MagTrackRecord t(MagTrack::Iso2, 37);
    // A visible character in all cells shows later which ones were cleared and which were left
    // alone.
    for (auto &c : t.cells)
        c.character = u'5';
    ASSERT_EQ(t.GroupCells(3, 5), 1);
    // The length is kept in the lead cell, while every member points back to it through
    // groupStart.
    EXPECT_EQ(t.cells[3].groupLength, 3);
    for (int i : {3, 4, 5})
        EXPECT_EQ(t.cells[std::size_t(i)].groupStart, 3) << i;
    // The range overlaps the existing group, so the call returns 0 and must leave the cells as
    // they were.
    EXPECT_EQ(t.GroupCells(4, 7), 0);
    EXPECT_EQ(t.cells[4].groupStart, 3);

    // Unbound groups keep their lead character; bound ones take the text's first.
    t.SetGroupLeadChar(5, QStringLiteral("9x"));
    EXPECT_EQ(t.cells[3].character, u'5');
    // Index 5 is a member, not the lead; SetGroupLeadChar finds cell 3 through it. Once that cell
    // is bound, "9x" puts '9' there and an empty text puts 0.
    t.cells[3].fieldId = 2;
    t.SetGroupLeadChar(5, QStringLiteral("9x"));
    EXPECT_EQ(t.cells[3].character, u'9');
    t.SetGroupLeadChar(4, QString());
    EXPECT_EQ(t.cells[3].character, 0);
    EXPECT_EQ(t.GroupCells(2, 6), 0) << "a bound cell is never regrouped";

    // Naming a middle cell dissolves the whole group. Each cell becomes a group of one again,
    // unbound, and here loses its character as well; cell 6, just outside, must keep its '5'.
    t.UngroupCells(4, true);
    for (int i : {3, 4, 5}) {
        const auto &c = t.cells[std::size_t(i)];
        EXPECT_EQ(c.groupStart, i);
        EXPECT_EQ(c.groupLength, 1);
        EXPECT_EQ(c.fieldId, -1);
        EXPECT_EQ(c.character, 0);
    }
    EXPECT_EQ(t.cells[6].character, u'5');

    // A track without cells accepts the call and returns 1, though there is nothing to group.
    MagTrackRecord empty(MagTrack::Jis, 0);
    EXPECT_EQ(empty.GroupCells(0, 3), 1);
}

TEST(MagTrackCells, ValidCharactersPerTrack)
{
    struct Case {
        int track;
        char16_t c;
        bool hex;
        int expected;
    };
    // The same character can differ by track and mode: ISO 2 refuses 'A' normally but takes 'F' as
    // hex. Hex digits must be upper case, and 'G' fails even on JIS. On ISO 1 the backslash 0x5C
    // is refused while the yen sign 0xA5 is valid.
    const std::vector<Case> cases{
        {MagTrack::Iso1, u'%', false, 0},   {MagTrack::Iso1, u'?', false, 0},  {MagTrack::Iso1, u'A', false, 1},
        {MagTrack::Iso1, 0x5C, false, 0},   {MagTrack::Iso1, 0xA5, false, 1},  {MagTrack::Iso1, u'a', false, 0},
        {MagTrack::Iso2, u';', false, 0},   {MagTrack::Iso2, u'?', false, 0},  {MagTrack::Iso2, u'A', false, 0},
        {MagTrack::Iso2, u'5', false, 1},   {MagTrack::Iso3, u'=', false, 1},  {MagTrack::Jis, u'a', false, 1},
        {MagTrack::Jis, 0x7F, false, 0},    {MagTrack::Jis, 0x3042, false, 1}, {MagTrack::Iso2, u'F', true, 1},
        {MagTrack::Iso2, u'f', true, 0},    {MagTrack::Jis, u'G', true, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "track " << c.track << " char " << int(c.c) << " hex " << c.hex);
        EXPECT_EQ(IsValidTrackChar(c.track, c.c, c.hex), c.expected);
    }
}

TEST(MagTrackFile, WrittenSectionReadsBackIdentically)
{
    DesignState state;
    MagTracks::ResetMagTracks(state);
    state.MagCoercivity = 2;
    state.MagMode = 1;
    MagTrackRecord &iso2 = MagTracks::track(state, MagTrack::Iso2);
    iso2.enabled = 1;
    iso2.fillCharacter = '7';
    iso2.GroupCells(2, 8);
    iso2.cells[2].fieldId = 3;
    iso2.cells[10].character = u'=';
    MagTracks::track(state, MagTrack::Jis).cells[0].character = 0xA5;

    const QByteArray bytes = writeSection(state);
    // Options, then four records of 13 header bytes and 16 bytes a cell.
    EXPECT_EQ(bytes.size(), 2 + 4 * 13 + 16 * (69 + 76 + 37 + 104));
    // JIS is the first record, so the section opens with the two option bytes, its header and its
    // cell 0: 2 + 13 + 16 = 31 bytes, spelled out here to pin the order and width of the fields.
    FileBytes head;
    head.u8(2).u8(1).i32(0).i32(69).i32(1).u8('0');
    appendCell(head, 0, 0, 1, -1, 0, 0xA5);
    EXPECT_EQ(bytes.left(head.data.size()), head.data);

    DesignState back;
    ASSERT_TRUE(readSection(bytes, ProgramFileVersion, back));
    EXPECT_EQ(back.MagCoercivity, 2);
    EXPECT_EQ(back.MagMode, 1);
    for (int i = 0; i < MagTrack::Count; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(back.MagTracks[std::size_t(i)]->cells, state.MagTracks[std::size_t(i)]->cells);
        EXPECT_EQ(back.MagTracks[std::size_t(i)]->enabled, state.MagTracks[std::size_t(i)]->enabled);
    }
    // Writing the loaded state again also covers what the loop does not compare, such as the fill
    // character '7' of ISO 2.
    EXPECT_EQ(writeSection(back), bytes);
}

TEST(MagTrackFile, OlderCellLayouts)
{
    struct Case {
        ArchiveVersion version;
        CellLayout layout;
        bool oldByte;
    };
    // The entries sit on the limits of the layouts: 1.0.9, 1.0.13 and 1.0.15 are the last versions
    // of theirs, 1.0.16 the first of the current one. 0.9.40 counts as older than 1.0.9 in spite
    // of its higher build number.
    const std::vector<Case> cases{
        {makeVersion(1, 0, 9), {true, true}, true},
        {makeVersion(0, 9, 40), {true, true}, true},
        {makeVersion(1, 0, 13), {true, false}, true},
        {makeVersion(1, 0, 15), {false, false}, true},
        {makeVersion(1, 0, 16), {false, false}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.version.major) << "." << int(c.version.minor) << "." << c.version.build);
        FileBytes b;
        b.u8(1).u8(1);
        for (int t = 0; t < MagTrack::Count; ++t)
            appendRecord(b, 0, 3 + t, c.layout, c.oldByte ? 0 : -1);
        // Trailing bytes let a reader that takes too much run on without an error, so that the end
        // position shows it. For 1.0.9 the section is 2 + 4 * 14 + 18 * 12 = 274 bytes.
        b.ascii("END");
        DesignState state;
        qint64 end = 0;
        ASSERT_TRUE(readSection(b.data, c.version, state, &end));
        EXPECT_EQ(end, b.data.size() - 3) << "the section ends where it should";
        // The last record has 3 + 3 = 6 cells, and its final cell holds '0' + 5. Both come out
        // right only if all earlier records were read at their proper width.
        EXPECT_EQ(state.MagTracks[3]->cellCount, 6);
        EXPECT_EQ(state.MagTracks[3]->cells[5].character, u'5');
        EXPECT_EQ(state.MagTracks[3]->cells[5].groupStart, 5);
        // Option bytes count only from 1.0.16.
        EXPECT_EQ(state.MagMode, c.oldByte ? 0 : 1);
    }
}

TEST(MagTrackFile, OldCoercivityFromTheEnabledTracks)
{
    struct Case {
        const char *name;
        int jisByte, iso2Byte; // the old option byte of the two enabled tracks
        bool reset;
        int coercivity;
    };
    // A byte of 3 or 4 counts as flagged, 0 or 2 does not, and the remainder by 3 is the track's
    // own option: 4 gives 1. Two enabled tracks that agree decide the coercivity; if they
    // disagree, the tracks are reset and it becomes 0.
    const std::vector<Case> cases{
        {"both flagged", 3, 4, false, 1},
        {"neither flagged", 0, 2, false, 0},
        {"disagreeing tracks reset", 3, 0, true, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FileBytes b;
        b.u8(2).u8(1);
        appendRecord(b, 1, 5, {}, c.jisByte);
        // The disabled tracks carry 5 and 0, which contradict each other. They must have no say,
        // or no case could end without a reset.
        appendRecord(b, 0, 5, {}, 5);
        appendRecord(b, 1, 5, {}, c.iso2Byte);
        appendRecord(b, 0, 5, {}, 0);
        DesignState state;
        ASSERT_TRUE(readSection(b.data, makeVersion(1, 0, 15), state));
        EXPECT_EQ(state.MagCoercivity, c.coercivity);
        EXPECT_EQ(state.MagMode, 0);
        EXPECT_EQ(isDefault(*state.MagTracks[0], 0), c.reset);
        // A reset track no longer holds the byte from the file, so it is compared only when the
        // records were kept.
        if (!c.reset) {
            EXPECT_EQ(state.MagTracks[2]->oldTrackOption, c.iso2Byte % 3);
        }
    }
}

TEST(MagTrackFile, CellCountOutOfRangeResetsEveryTrack)
{
    struct Case {
        int count;
        bool cellsFollow;
    };
    // Nothing follows a count below 1; a count above 148 is followed by its cells.
    const std::vector<Case> cases{{0, false}, {-1, false}, {149, true}, {199, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.count);
        FileBytes b;
        b.u8(1).u8(1);
        appendRecord(b, 1, 4);
        if (c.cellsFollow)
            appendRecord(b, 1, c.count);
        else
            b.i32(1).i32(c.count).i32(1).u8('0');
        // The bad record is the second one. The two after it must still be consumed, or the
        // position would not end up just before "END".
        appendRecord(b, 1, 4);
        appendRecord(b, 1, 4);
        b.ascii("END");
        DesignState state;
        qint64 end = 0;
        ASSERT_TRUE(readSection(b.data, ProgramFileVersion, state, &end));
        EXPECT_EQ(end, b.data.size() - 3);
        // One bad count resets the intact tracks too, and the option bytes, both 1 in the file, go
        // back to 0.
        for (int t = 0; t < MagTrack::Count; ++t)
            EXPECT_TRUE(isDefault(*state.MagTracks[std::size_t(t)], t)) << t;
        EXPECT_EQ(state.MagCoercivity, 0);
        EXPECT_EQ(state.MagMode, 0);
    }

    // A count whose cells the file cannot hold is a format error, not a long loop.
    FileBytes b;
    // 100000 cells would need 1600000 bytes, but the data ends after the header.
    b.u8(0).u8(0).i32(1).i32(100000).i32(1).u8('0');
    DesignState state;
    EXPECT_FALSE(readSection(b.data, ProgramFileVersion, state));
}

TEST(MagTrackFile, CellsAreMadeConsistentOnLoad)
{
    FileBytes b;
    b.u8(0).u8(0);
    b.i32(1).i32(6).i32(1).u8('0');
    appendCell(b, 0, 0, 3, 5, 1, 'a');     // group 0..2 bound to field 5, state forced 0
    appendCell(b, 1, 0, 1, -1, 0, 'b');
    appendCell(b, 9, 0, 1, 3, 0, 'c');     // wrong index: reset, starts a group
    appendCell(b, 3, 0, 1, -1, 0, 'd');    // claims group 0, current group is 2: alone
    appendCell(b, 4, 4, 2, -7, 2, 'e');    // field id below -1 becomes -1
    appendCell(b, 5, 4, 1, -1, 0, 'f');
    // The other tracks need valid records, because the section always holds all of them.
    for (int t = 1; t < MagTrack::Count; ++t)
        appendRecord(b, 0, 2);
    DesignState state;
    ASSERT_TRUE(readSection(b.data, ProgramFileVersion, state));
    const auto &cells = state.MagTracks[0]->cells;
    ASSERT_EQ(cells.size(), 6u);
    EXPECT_EQ(cells[0].state, 0);
    EXPECT_EQ(cells[0].fieldId, 5);
    EXPECT_EQ(cells[1].groupStart, 0);
    // Cell 2 loses its field 3 and its 'c' and begins a group at its own index. That is why cell
    // 3, which still names group 0, no longer fits the current group and ends up alone, though it
    // keeps its 'd'.
    const _tagMagCellProperty reset{2, 2, 0, -1, 0, 0};
    EXPECT_EQ(static_cast<const _tagMagCellProperty &>(cells[2]), reset);
    EXPECT_EQ(cells[3].groupStart, 3);
    EXPECT_EQ(cells[3].character, u'd');
    EXPECT_EQ(cells[4].fieldId, -1);
    EXPECT_EQ(cells[4].state, 0);
    EXPECT_EQ(cells[5].groupStart, 4);
}

TEST(MagTrackFile, ValidationReplacesInconsistentEnabledRecords)
{
    DesignState state;
    MagTracks::ResetMagTracks(state);
    MagTrackRecord &iso1 = MagTracks::track(state, MagTrack::Iso1);
    iso1.enabled = 1;
    iso1.cells[20].character = u'Z';
    // The last of 76 cells has index 75, and 75 + 1 matches the count; with a length of 3 the sum
    // is 78.
    iso1.cells.back().groupLength = 3; // last index + length no longer the count
    MagTrackRecord &iso3 = MagTracks::track(state, MagTrack::Iso3);
    iso3.cells.back().groupLength = 3; // inconsistent but disabled: kept
    MagTrackRecord &jis = MagTracks::track(state, MagTrack::Jis);
    // Any nonzero value makes the track subject to validation, and the 2 must survive it. The
    // count of 250 contradicts the 69 cells the record really has.
    jis.enabled = 2;
    jis.cellCount = 250;

    // The result is the number of tracks replaced, ISO 1 and JIS here. A second run returns 0,
    // even though the disabled ISO 3 still has its odd length.
    EXPECT_EQ(MagTracks::ValidateMagTracks(state), 2);
    EXPECT_TRUE(isDefault(*state.MagTracks[MagTrack::Iso1], MagTrack::Iso1));
    EXPECT_EQ(state.MagTracks[MagTrack::Iso1]->enabled, 1);
    EXPECT_TRUE(isDefault(*state.MagTracks[MagTrack::Jis], MagTrack::Jis));
    EXPECT_EQ(state.MagTracks[MagTrack::Jis]->enabled, 2);
    EXPECT_EQ(state.MagTracks[MagTrack::Iso3]->cells.back().groupLength, 3);
    EXPECT_EQ(MagTracks::ValidateMagTracks(state), 0);
}
