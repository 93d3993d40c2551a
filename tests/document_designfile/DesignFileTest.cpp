/*
 * Pins down the design file format byte by byte and checks that designs survive writing and
 * reading. The layout tests assemble files by hand with FileBytes and the helpers below, once to
 * compare with what DesignFile::write produces and once to feed DesignFile::read. The others write
 * a design, read it into a second one and compare values or bytes. Visibility and window placement
 * belong to the host and not to the design: writing takes them from there, reading returns them in
 * the load, and only DesignFile::apply passes them on.
 */
#include "DesignFixture.h"

#include "document/CGFld.h"
#include "document/FieldList.h"
#include "document/designfile/DesignFile.h"
#include "document/designfile/MagTrackRecord.h"
#include "document/designfile/MagTracks.h"

#include <gtest/gtest.h>

namespace {

constexpr int RecordSize = DocDevMode::Size;
constexpr qint64 HeadSize = 29 + RecordSize;

// Gives the values that are stored something other than a plain start wherever a loss should show:
// colours differ by side, and the overlay and fluorescent flags are 1 and 0 where an empty design
// has 0 and 1.
void fillDesign(DesignState &s)
{
    MagTracks::ResetMagTracks(s);
    int n = 0;
    for (int side = 0; side < CardSide::Count; ++side) {
        for (int layer = 0; layer < CardLayer::Count; ++layer) {
            // n is read before the layer's objects are made. A side holds 3 layers of 7 objects,
            // so layer 0 starts at 0, 21, 42 and 63, and its panel alternates 1, 2, 1, 2 from side
            // to side.
            const int panel = layer == 1 ? Panel::Overlay : layer == 2 ? Panel::Fluorescent : 1 + n % 2;
            for (int type = 0; type < ObjectType::Count; ++type)
                s.LayerObjectLists[std::size_t(side)][std::size_t(layer)].push_back(
                    Fixture::makeObject(type, side, panel, n++));
        }
        SideBackground &bg = s.BackgroundObjectLists[std::size_t(side)];
        bg.objects.push_back(Fixture::makeBackground(side));
        // Points into the list that owns the object; the reader has to set up the same link again.
        bg.current = bg.objects.front().get();
        bg.color = 0x00AABB00u + std::uint32_t(side);
    }
    FieldList::add(s, createOwned<CGFld>(1, QStringLiteral("Number"), QStringLiteral("12345")));
    FieldList::add(s, createOwned<CGFld>(2, QStringLiteral("Name"), QStringLiteral("Kim Minji")));
    FieldList::add(s, createOwned<CGFld>(3, QStringLiteral("Photo")));
    MagTrackRecord &iso2 = MagTracks::track(s, MagTrack::Iso2);
    iso2.enabled = 1;
    // Six cells from cell 1 on show field 1. With the ';' in cell 0 and the value 12345, the
    // track's data starts ";123450": five digits and a '0' in the sixth cell.
    iso2.GroupCells(1, 6);
    iso2.cells[1].fieldId = 1;
    iso2.cells[0].character = u';';
    MagTracks::track(s, MagTrack::Jis).cells[3].character = 0xA5;
    s.MagCoercivity = 1;
    s.OverlayPanelFlag = 1;
    s.FluorescentPanelFlag = 0;
    s.LaserDesignFlag = 1;
    s.FontSizeUnit = 72;
    s.DrawTextOption = 1;
    s.FlipOption = 1;
    s.DocDevModeRecord.setDeviceName(QStringLiteral("Corvel VANTA-31 Card Printer  [Connection:(USB 0001)]"));
    s.DocDevModeRecord.setI32(DocDevMode::PC1Use, 1);
    s.DocDevModeRecord.setI32(DocDevMode::PC1Side, 2);
    s.DocDevModeRecord.setI32(DocDevMode::PC1Ribbon, 8);
    // The last word but one of the record, a mark far from the named settings. The very last word
    // is no use for this, since writing puts the magnetic settings there.
    s.DocDevModeRecord.setU32(DocDevMode::Size - 8, 0xDEADBEEFu);
}

DesignFileLoad readInto(const QByteArray &bytes, DesignState &state, FakeDesignFileHost &host, bool acceptNewer = true)
{
    // Done before each read, as for a design that is about to be written, so the track records
    // exist with their default cells.
    MagTracks::ResetMagTracks(state);
    return DesignFile::read(bytes, state, host, [acceptNewer](ArchiveVersion) { return acceptNewer; });
}

int objectCount(const DesignState &s)
{
    int n = 0;
    for (const auto &side : s.LayerObjectLists)
        for (const CardObjectList &list : side)
            n += int(list.size());
    return n;
}

// The header of a frame.
void frame(FileBytes &b, const char *tag, int length)
{
    // For the signature and version frames the length is 12 more than the data that follows: 13
    // for one byte, 16 for four.
    b.ascii(tag).u8(0).i32(length);
}

// A base element record (everything zero but the frame, side and panel), newest layout.
void baseRecord(FileBytes &b, int kindTag, int side, int panel, RECT r)
{
    // The rectangle is stored as left, top, width and height, so {10, 20, 110, 70} becomes 10, 20,
    // 100, 50. This line takes 22 bytes; with the rotation, the line style block and the three
    // flags, the laser values start at byte 45.
    b.i32(kindTag).u8(side).u8(panel).i32(r.left).i32(r.top).i32(r.right - r.left).i32(r.bottom - r.top);
    b.i32(0);                                 // rotation
    b.u16(0).u16(1).i32(0).i32(1).i32(0xFFFFFF); // line style, width, colour, fill, fill colour
    b.u8(0).u8(0).u8(0);                       // transparency, flips
    b.zeros(4 * 4 + 3 * 4 + 13 * 4);           // laser, reserved
    b.i32(0).i32(0).zeros(98 * 4);             // fixed, group, extension
}

// Default magnetic tracks in the newest layout.
void defaultTracks(FileBytes &b, int coercivity = 0, int mode = 0)
{
    b.u8(coercivity).u8(mode);
    for (int t = 0; t < MagTrack::Count; ++t) {
        // A track has 13 bytes ahead of its cells and 16 for each cell, so one with 76 cells takes
        // 1229 bytes.
        const int count = MagTrack::DefaultCellCounts[std::size_t(t)];
        b.i32(0).i32(count).i32(1).u8('0');
        for (int i = 0; i < count; ++i)
            b.u16(i).u16(i).u16(1).i32(-1).i32(0).u16(0);
    }
}

} // namespace

TEST(DesignFileLayout, EmptyDesignFieldByField)
{
    DesignState s;
    MagTracks::ResetMagTracks(s);
    s.BackgroundObjectLists[1].color = 0x00123456;
    s.LaserDesignFlag = 1;
    s.FontSizeUnit = 72;
    s.DrawTextOption = 1;
    s.DocDevModeRecord.setDeviceName(QStringLiteral("P"));
    FakeDesignFileHost host;
    // Visibility is stored in turn with the colour of the same side, so 1, 0, 1, 0 appears below
    // as every other value, with the one changed colour in fourth place.
    host.visible = {1, 0, 1, 0};
    host.placement = FrameWindowPlacement{RECT{10, 20, 810, 620}, 3};

    const QByteArray bytes = DesignFile::write(s, host);

    FileBytes b;
    frame(b, "VDZ", 13);
    b.u8(0);
    frame(b, "VER", 16);
    b.u8(1).u8(0).u16(31);
    frame(b, "PRN", 25684);
    b.fixed(QStringLiteral("P"), 32).zeros(RecordSize - 64);
    b.i32(1).i32(0xFFFFFF).i32(0).i32(0x00123456).i32(1).i32(0xFFFFFF).i32(0).i32(0xFFFFFF);
    b.zeros(8);        // four empty background lists
    b.i32(0).i32(1);   // overlay and fluorescent flags
    // Four sides with three layers each, and two bytes for an empty list.
    b.zeros(24);       // twelve empty object lists
    b.zeros(2);        // no fields
    defaultTracks(b);
    b.i32(1).i32(1);   // laser design flag, font unit 72
    // The closing block is always 100 values of four bytes: two options, 92 zeros, the -1 that
    // marks a stored placement, then left, top, width, height and the last placement value. The
    // right edge 810 and the bottom edge 620 become 800 and 600.
    b.i32(1).i32(0).zeros(92 * 4).i32(-1).i32(10).i32(20).i32(800).i32(600).i32(3);
    // Checked first because a wrong size stops the test here with two numbers instead of two long
    // dumps.
    ASSERT_EQ(bytes.size(), b.data.size());
    EXPECT_EQ(bytes, b.data);
    EXPECT_EQ(bytes.left(29).toHex(' '),
              QByteArray("56 44 5a 00 0d 00 00 00 00 56 45 52 00 10 00 00 00 01 00 1f 00 50 52 4e 00 54 64 00 00"));
}

TEST(DesignFileLayout, MinimalHandBuiltFileOpens)
{
    FileBytes b;
    frame(b, "VDZ", 13);
    b.u8(0);
    frame(b, "VER", 16);
    b.u8(1).u8(0).u16(31);
    frame(b, "PRN", 25684);
    // The 1 and 2 at byte 360 of the record are the only printer settings in this file, and they
    // fit the expected sides in use, {1, 1, 0, 0}: page 1 used, on both sides.
    b.fixed(QStringLiteral("Corvel VANTA-31"), 32).zeros(360 - 64).i32(1).i32(2).i32(0).zeros(RecordSize - 372);
    b.i32(1).i32(0x00FF0000).i32(0).i32(0xFFFFFF).i32(0).i32(0xFFFFFF).i32(0).i32(0xFFFFFF);
    b.zeros(8);
    b.i32(0).i32(1);
    // Side 0 layer 0: one rectangle, the file's first card object (class index 1,
    // object index 2).
    b.u16(1).u16(0xFFFF).u16(0).u16(5).ascii("CWObj").i32(ObjectType::Rectangle);
    // The record says side 3 although it stands in a list of side 0; the reader must go by the
    // list.
    baseRecord(b, KindTag::Rectangle, 3, 1, RECT{10, 20, 110, 70});
    b.zeros(2).zeros(2);
    // Side 1 layer 0 empty, layer 1: a later rectangle with black panel (class index 1).
    b.zeros(2).u16(1).u16(0x8001).i32(ObjectType::Oval);
    // Panel 2 does not belong in layer 1, and the reader must change it to the overlay panel. No
    // class name precedes this object: the high bit in 0x8001 marks a class already met, here the
    // one with index 1.
    baseRecord(b, KindTag::Oval, 1, 2, RECT{5, 5, 50, 50});
    b.zeros(2);
    // The remaining six lists belong to sides 2 and 3. With three for side 0 and three for side 1
    // that makes twelve.
    b.zeros(6 * 2);
    // One field: a new class, so the name follows.
    b.u16(1).u16(0xFFFF).u16(0).u16(5).ascii("CGFld").i32(4).fixed(QStringLiteral("Name"), 32).i32(3);
    // The value fills 1024 two-byte characters whatever its real length, so a field takes 4 + 64 +
    // 4 + 2048 = 2120 bytes after its class name.
    b.fixed(QStringLiteral("Kim"), 1024);
    defaultTracks(b, 1, 1);
    b.i32(0).i32(0);
    // The same 400 bytes as in the empty design but without the -1 mark, so the load must report
    // no window placement. The zero before them stands for a font unit of 96, not 72.
    b.zeros(400);

    DesignState s;
    FakeDesignFileHost host;
    const DesignFileLoad load = readInto(b.data, s, host);
    ASSERT_TRUE(load.ok()) << load.message.toStdString();
    ASSERT_EQ(objectCount(s), 2);
    const CGBase &rect = *s.LayerObjectLists[0][0][0]->element();
    EXPECT_EQ(s.LayerObjectLists[0][0][0]->objectType(), ObjectType::Rectangle);
    EXPECT_EQ(rect.rect(), (RECT{10, 20, 110, 70}));
    EXPECT_EQ(rect.side, 0) << "the list's side wins";
    EXPECT_EQ(rect.panel, 1);
    const CGBase &oval = *s.LayerObjectLists[1][1][0]->element();
    EXPECT_EQ(s.LayerObjectLists[1][1][0]->objectType(), ObjectType::Oval);
    EXPECT_EQ(oval.panel, Panel::Overlay) << "a black object read into the overlay layer";
    ASSERT_EQ(s.FieldList.size(), 1u);
    EXPECT_EQ(s.FieldList[0]->name, QStringLiteral("Name"));
    EXPECT_EQ(s.FieldList[0]->value, QStringLiteral("Kim"));
    EXPECT_EQ(s.MaxFieldId, 4);
    EXPECT_EQ(s.MagCoercivity, 1);
    EXPECT_EQ(s.MagMode, 1);
    EXPECT_EQ(s.BackgroundObjectLists[0].color, 0x00FF0000u);
    EXPECT_EQ(load.backgroundVisible, (std::array<int, 4>{1, 0, 0, 0}));
    EXPECT_EQ(s.SideInUse, (std::array<int, 4>{1, 1, 0, 0}));
    EXPECT_EQ(s.FontSizeUnit, 96);
    EXPECT_FALSE(load.windowPlacement.has_value());
    EXPECT_TRUE(host.calls.isEmpty()) << "nothing outside the design changes while reading";
}

TEST(DesignFileRoundTrip, EveryElementTypeOnEverySideAndLayer)
{
    DesignState s;
    fillDesign(s);
    FakeDesignFileHost host;
    host.visible = {1, 1, 0, 1};
    host.placement = FrameWindowPlacement{RECT{-5, 0, 1915, 1040}, 1};
    const QByteArray first = DesignFile::write(s, host);

    DesignState back;
    FakeDesignFileHost readHost;
    const DesignFileLoad load = readInto(first, back, readHost);
    ASSERT_TRUE(load.ok()) << load.message.toStdString();
    // Four sides, three layers and seven types; background pictures are not counted.
    EXPECT_EQ(objectCount(back), 84);
    for (int side = 0; side < CardSide::Count; ++side) {
        SCOPED_TRACE(side);
        const SideBackground &bg = back.BackgroundObjectLists[std::size_t(side)];
        ASSERT_EQ(bg.objects.size(), 1u);
        EXPECT_EQ(bg.current, bg.objects.front().get());
        EXPECT_EQ(bg.color, 0x00AABB00u + std::uint32_t(side));
        EXPECT_EQ(static_cast<const CGImg *>(bg.objects[0]->element())->raw, Fixture::pngBytes());
        for (int layer = 0; layer < CardLayer::Count; ++layer) {
            const CardObjectList &a = s.LayerObjectLists[std::size_t(side)][std::size_t(layer)];
            const CardObjectList &c = back.LayerObjectLists[std::size_t(side)][std::size_t(layer)];
            ASSERT_EQ(a.size(), c.size());
            // Compared place by place, so the order within a list is checked along with the
            // contents.
            for (std::size_t i = 0; i < a.size(); ++i) {
                EXPECT_EQ(c[i]->objectType(), a[i]->objectType());
                EXPECT_EQ(c[i]->element()->laserPower, a[i]->element()->laserPower);
                EXPECT_EQ(c[i]->boundFieldId(), a[i]->boundFieldId());
            }
        }
    }
    EXPECT_EQ(back.FieldList.size(), 3u);
    EXPECT_EQ(back.MaxFieldId, 3);
    EXPECT_EQ(back.FontSizeUnit, 72);
    EXPECT_EQ(back.OverlayPanelFlag, 1);
    EXPECT_EQ(back.FluorescentPanelFlag, 0);
    EXPECT_EQ(back.DrawTextOption, 1);
    EXPECT_EQ(back.FlipOption, 1);
    EXPECT_EQ(MagTracks::track(back, MagTrack::Iso2).BuildTrackData(back).left(7), QStringLiteral(";123450"));
    EXPECT_EQ(load.backgroundVisible, host.visible);
    ASSERT_TRUE(load.windowPlacement.has_value());
    EXPECT_EQ(*load.windowPlacement, host.placement);

    // Written with the first host, because readHost was never given the visibility and placement
    // of the load. With equal settings from the host, a difference must come from the design that
    // was read.
    const QByteArray second = DesignFile::write(back, host);
    EXPECT_EQ(second.size(), first.size());
    EXPECT_TRUE(second == first) << "a reopened design saves to identical bytes";
}

TEST(DesignFileRoundTrip, ImageLaserPowerIsStoredOnTheByteScale)
{
    DesignState s;
    MagTracks::ResetMagTracks(s);
    auto &list = s.LayerObjectLists[0][0];
    list.push_back(Fixture::makeObject(ObjectType::Image, 0, 1, 0));
    list.push_back(Fixture::makeObject(ObjectType::Rectangle, 0, 1, 0));
    list[0]->element()->laserPower = 50;
    list[1]->element()->laserPower = 50;
    FakeDesignFileHost host;
    const QByteArray bytes = DesignFile::write(s, host);
    // Scaling for the file must not leak into the design, or each further save would scale the
    // value again.
    EXPECT_EQ(list[0]->element()->laserPower, 50) << "the design keeps its own value";

    // Type, then the base fields up to the laser power.
    const qsizetype firstPower = bytes.indexOf("CWObj") + 5 + 4 + 45;
    // The name takes 5 bytes, the type 4, and the fields from the kind tag to the flips 45. A
    // power of 50 out of 100 is stored as 128, half of the byte range.
    EXPECT_EQ(quint8(bytes[firstPower]), 128);
    DesignState back;
    ASSERT_TRUE(readInto(bytes, back, host).ok());
    EXPECT_EQ(back.LayerObjectLists[0][0][0]->element()->laserPower, 50);
    EXPECT_EQ(back.LayerObjectLists[0][0][1]->element()->laserPower, 50);

    // Both conversions give whole numbers, so rounding could shift single values by one. Each of
    // the 101 powers is therefore sent through a file.
    for (int power = 0; power <= 100; ++power) {
        list[0]->element()->laserPower = power;
        list[1]->element()->laserPower = power;
        DesignState again;
        ASSERT_TRUE(readInto(DesignFile::write(s, host), again, host).ok());
        EXPECT_EQ(again.LayerObjectLists[0][0][0]->element()->laserPower, power);
    }
}

TEST(DesignFileWrite, ClassNamesOnceThenIndexes)
{
    DesignState s;
    MagTracks::ResetMagTracks(s);
    s.LayerObjectLists[0][0].push_back(Fixture::makeObject(ObjectType::Rectangle, 0, 1, 1));
    s.LayerObjectLists[2][1].push_back(Fixture::makeObject(ObjectType::Oval, 2, 4, 2));
    s.LayerObjectLists[3][2].push_back(Fixture::makeObject(ObjectType::Line, 3, 8, 3));
    FieldList::add(s, createOwned<CGFld>(1, QStringLiteral("A")));
    FieldList::add(s, createOwned<CGFld>(2, QStringLiteral("B")));
    FakeDesignFileHost host;
    const QByteArray bytes = DesignFile::write(s, host);

    // The marker for a new class, schema 0 and the length 5, all little-endian, followed by the
    // name.
    const QByteArray cwobj = QByteArray::fromHex("ffff00000500") + "CWObj";
    const QByteArray cgfld = QByteArray::fromHex("ffff00000500") + "CGFld";
    EXPECT_EQ(bytes.count(cwobj), 1);
    EXPECT_EQ(bytes.count(cgfld), 1);
    // CWObj took index 1 and its objects 2, 3 and 4; CGFld took 5.
    const qsizetype fields = bytes.indexOf(cgfld);
    // Skips the 11 bytes of marker and name and then the first field's record, which leads to the
    // tag of the second field. There 05 80 is 0x8005: the high bit for a known class and index 5.
    const qsizetype secondField = fields + cgfld.size() + CGFld::StoredSize;
    EXPECT_EQ(bytes.mid(secondField, 2).toHex(), QByteArray("0580"));
    EXPECT_EQ(bytes.mid(bytes.indexOf(cwobj) - 2, 2).toHex(), QByteArray("0100")) << "the list count before it";
}

// Deleted objects never reach the file. Those an undo step still refers to stay in
// their list where they stood (they used to be handed over with their index in the
// already-shortened list, and came back out of order); the others are destroyed.
TEST(DesignFileWrite, DeletedObjectsLeaveTheFileAndOnlyKeptOnesStay)
{
    DesignState s;
    MagTracks::ResetMagTracks(s);
    auto &list = s.LayerObjectLists[1][0];
    for (int i = 0; i < 5; ++i)
        list.push_back(Fixture::makeObject(ObjectType::Rectangle, 1, 1, i));
    CWObj *first = list[0].get();
    CWObj *gone = list[1].get();
    CWObj *kept1 = list[2].get();
    CWObj *kept2 = list[3].get();
    CWObj *last = list[4].get();
    for (CWObj *o : {gone, kept1, kept2})
        o->setDeleted(true);
    // One of the two selected objects is deleted but kept, so the test can tell being kept apart
    // from staying selected.
    s.SelectionList = {kept1, last};
    FakeDesignFileHost host;
    RecordingKeeper keeper;
    keeper.keep = {kept1, kept2};
    const QByteArray bytes = DesignFile::write(s, host, &keeper);

    // The keeper is asked about deleted objects only, in list order. By now the object behind gone
    // has been destroyed; its address is compared but must not be followed.
    EXPECT_EQ(keeper.asked, (std::vector<const CWObj *>{gone, kept1, kept2}));
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0].get(), first);
    EXPECT_EQ(list[1].get(), kept1);
    EXPECT_EQ(list[2].get(), kept2);
    EXPECT_EQ(list[3].get(), last);
    EXPECT_TRUE(kept1->isDeleted());
    EXPECT_EQ(s.SelectionList, std::vector<CWObj *>{last}) << "a deleted object is not selected";

    DesignState back;
    ASSERT_TRUE(readInto(bytes, back, host).ok());
    // Five objects less the three deleted ones, whether the keeper held on to them or not.
    EXPECT_EQ(back.LayerObjectLists[1][0].size(), 2u);
    // Writing again writes the same: the kept objects are still left out.
    EXPECT_TRUE(DesignFile::write(s, host, &keeper) == bytes);
}

TEST(DesignFileWrite, MagneticSettingsGoIntoThePrinterBlockFirst)
{
    DesignState s;
    MagTracks::ResetMagTracks(s);
    MagTrackRecord &iso1 = MagTracks::track(s, MagTrack::Iso1);
    iso1.enabled = 1;
    iso1.cells.pop_back(); // no longer consistent
    FakeDesignFileHost host;
    host.magSettingsWord = 0x4D414721;
    const QByteArray bytes = DesignFile::write(s, host);
    // The host's word fills the last four bytes of the printer record in little-endian order:
    // 0x4D414721 becomes 21 47 41 4d.
    EXPECT_EQ(bytes.mid(29 + RecordSize - 4, 4), QByteArray::fromHex("2147414d"));
    EXPECT_EQ(MagTracks::track(s, MagTrack::Iso1).cells.size(), 76u) << "repaired before writing";
    // The host must put its settings into the record before the record is written, so this has to
    // be the very first call.
    EXPECT_EQ(host.calls.indexOf(QStringLiteral("setMagSettingsToDocDev")), 0);
    EXPECT_EQ(host.calls.last(), QStringLiteral("updateTabForId"));
}

TEST(DesignFileRead, ApplyHandsTheLoadToTheProgramInOrder)
{
    DesignState s;
    fillDesign(s);
    FakeDesignFileHost host;
    host.visible = {0, 1, 1, 0};
    host.placement = FrameWindowPlacement{RECT{100, 50, 900, 650}, 2};
    const QByteArray bytes = DesignFile::write(s, host);

    DesignState back;
    // A second host without the stored settings, so whatever it holds at the end was brought by
    // apply.
    FakeDesignFileHost other;
    const DesignFileLoad load = readInto(bytes, back, other);
    ASSERT_TRUE(load.ok());
    DesignFile::apply(load, back, other);
    // The printer record has to reach the host before the magnetic settings are read out of it;
    // the other way round they would come from the old record. The checks below confirm this with
    // the record's last word.
    EXPECT_EQ(other.calls, (QStringList{QStringLiteral("setDocDev"), QStringLiteral("getMagSettingsFromDocDev"),
                                        QStringLiteral("applySdkConfig42 1"), QStringLiteral("setFrameWindowPlacement"),
                                        QStringLiteral("updateTabForId")}));
    EXPECT_EQ(other.docDev, back.DocDevModeRecord);
    EXPECT_EQ(other.visible, host.visible);
    EXPECT_EQ(other.placement, host.placement);
    EXPECT_EQ(other.magSettingsRead, s.DocDevModeRecord.u32(DocDevMode::Size - 4));
}
