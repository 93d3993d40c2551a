/*
 * Checks the stored form of the shapes byte by byte, in both directions. The expected records are
 * put together by hand, so an error shared by writing and reading cannot hide itself. The same
 * Serialize call stores or loads, depending on whether the Archive was built over a writer or a
 * reader, and the file version set beforehand decides which fields a record has. The values set by
 * fillFields and the bytes listed by baseBytes describe the same shape and must be changed
 * together.
 */
#include "document/CGLine.h"
#include "document/CGOval.h"
#include "document/CGRRect.h"
#include "document/CGRect.h"
#include "document/DesignState.h"

#include "platform/archive/Archive.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Stored fields written out by hand, little-endian.
struct Bytes {
    QByteArray data;
    // Keeps the low eight bits of the value and returns the object, so that a record can be
    // written as one chain in file order.
    Bytes &u8(int v)
    {
        data.append(char(v));
        return *this;
    }
    Bytes &u16(int v) { return u8(v & 0xFF).u8((v >> 8) & 0xFF); }
    // Splits the value into two halves, low half first. Negative numbers come out in two's
    // complement: -25 gives 0xFFE7 and 0xFFFF, stored as E7 FF FF FF.
    Bytes &i32(std::int64_t v) { return u16(int(v & 0xFFFF)).u16(int((v >> 16) & 0xFFFF)); }
    Bytes &zeros(int n)
    {
        data.append(n, '\0');
        return *this;
    }
};

// Tells which optional parts a record has. The defaults describe the newest layout, and an older
// one switches parts off: rotation is 4 bytes, the laser part 80 and the extension 400.
struct Layout {
    bool rotation = true;
    bool laser = true;
    bool extension = true;
};

// A shape with a distinct value in every stored field.
void fillFields(CGBase &e)
{
    e.side = 1;
    e.panel = 2;
    e.SetBounds(10, 20, 310, 170, true);
    e.rotation = 90;
    e.lineStyle = 3;
    e.lineWidth = 4;
    e.lineColor = 0x00112233;
    e.fill = 1;
    e.fillColor = 0x00445566;
    e.fillTransparency = 40;
    e.flipX = 1;
    e.flipY = 0;
    e.laserPower = 50;
    e.laserSpeed = 7;
    e.reserved1 = 0;
    // A negative value shows that the sign survives storing and loading.
    e.laserAngle = -25;
    // One non-zero word inside the block pins down its position; a block shifted by a word would
    // no longer match.
    e.reservedBlock[3] = 9;
    e.fixed = 1;
    e.group = 5;
}

// The bytes of fillFields' shape with the given kind tag, in the layout of a version.
Bytes baseBytes(std::int32_t kindTag, Layout layout = {})
{
    Bytes b;
    // The rectangle is stored as left, top, width and height, not as four edges: 310 - 10 = 300
    // and 170 - 20 = 150.
    b.i32(kindTag).u8(1).u8(2).i32(10).i32(20).i32(300).i32(150);
    if (layout.rotation)
        b.i32(90);
    // The widths differ by field: line style and line width take 16 bits, the fill switch and the
    // colours 32, and transparency and the two flips one byte each.
    b.u16(3).u16(4).i32(0x00112233).i32(1).i32(0x00445566).u8(40).u8(1).u8(0);
    if (layout.laser) {
        b.i32(50).i32(7).i32(0).i32(-25).zeros(12); // power, speed, reserved, angle, 3 reserved
        b.zeros(12).i32(9).zeros(36);               // reserved block of 13, the 4th set
    }
    if (layout.extension)
        b.i32(1).i32(5).zeros(98 * 4); // fixed, group, 98 zero words
    return b;
}

QByteArray store(CGBase &e, DesignState &state)
{
    ArchiveWriter w;
    w.setFileVersion(ProgramFileVersion);
    Archive ar(w);
    e.Serialize(ar, state);
    return w.data();
}

// True only if reading succeeded and used up the whole record. A field that was wrongly skipped
// leaves bytes over and fails here as well, not just one read too many.
bool load(CGBase &e, DesignState &state, const QByteArray &bytes, ArchiveVersion version)
{
    ArchiveReader r(bytes);
    r.setFileVersion(version);
    Archive ar(r);
    e.Serialize(ar, state);
    return r.ok() && r.atEnd();
}

} // namespace

TEST(ShapeSerialize, EachShapeWritesTheNewestLayoutAndReadsItBack)
{
    struct Case {
        const char *name;
        // A function rather than an object, because each case needs a second, fresh shape to read
        // into.
        std::function<std::unique_ptr<CGBase>()> make;
        QByteArray expected;
    };
    const std::vector<Case> cases = {
        {"rectangle", [] { return std::make_unique<CGRect>(); }, baseBytes(KindTag::Rectangle).data},
        {"oval", [] { return std::make_unique<CGOval>(); }, baseBytes(KindTag::Oval).data},
        {"line", [] { return std::make_unique<CGLine>(); }, baseBytes(KindTag::Line).data},
        {"rounded rectangle, radius after the base",
         [] {
             auto r = std::make_unique<CGRRect>();
             r->radius = 35;
             return r;
         },
         baseBytes(KindTag::RoundRect).i32(35).data},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DesignState state;
        auto shape = c.make();
        fillFields(*shape);
        const QByteArray written = store(*shape, state);
        // Hex text with spaces makes a mismatch readable in the failure message.
        EXPECT_EQ(written.toHex(' '), c.expected.toHex(' '));
        EXPECT_EQ(state.MaxGroupNumber, 5);

        // A new state, so the group number 5 found in it later must come from reading.
        DesignState readState;
        auto back = c.make();
        ASSERT_TRUE(load(*back, readState, written, ProgramFileVersion));
        EXPECT_EQ(back->rect(), shape->rect());
        EXPECT_EQ(back->kindTag, shape->kindTag);
        EXPECT_EQ(back->laserAngle, -25);
        EXPECT_EQ(back->reservedBlock[3], 9);
        EXPECT_EQ(back->fixed, 1);
        EXPECT_EQ(back->group, 5);
        EXPECT_EQ(readState.MaxGroupNumber, 5);
        // Storing the loaded shape again covers the fields that are not compared one by one above.
        EXPECT_EQ(store(*back, readState), written);
    }
}

TEST(ShapeSerialize, OlderFilesLackTheFieldsTheirVersionDidNotHave)
{
    struct Case {
        const char *name;
        ArchiveVersion version;
        Layout layout;
    };
    // The rows sit on both sides of a change where they can: rotation appears from 1.0.3 to 1.0.4,
    // the laser words from 1.0.24 to 1.0.25. Versions compare by their first number first, so
    // 0.9.40 is old in spite of its 40.
    const Case cases[] = {
        {"1.0.3: no rotation, laser or extension", makeVersion(1, 0, 3), {false, false, false}},
        {"1.0.4: rotation", makeVersion(1, 0, 4), {true, false, false}},
        {"1.0.24: no laser words", makeVersion(1, 0, 24), {true, false, false}},
        {"1.0.25: laser words", makeVersion(1, 0, 25), {true, true, false}},
        {"1.0.30: no extension block", makeVersion(1, 0, 30), {true, true, false}},
        {"0.9.40 is older than every 1.x", makeVersion(0, 9, 40), {false, false, false}},
        {"1.1.0 reads as the newest", makeVersion(1, 1, 0), {true, true, true}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DesignState state;
        // A fresh shape for each version, so a field missing from the record shows its initial
        // value, which the checks below expect to be 0.
        CGRect r;
        ASSERT_TRUE(load(r, state, baseBytes(KindTag::Rectangle, c.layout).data, c.version));
        EXPECT_EQ(r.rect(), (RECT{10, 20, 310, 170}));
        EXPECT_EQ(r.fillTransparency, 40);
        EXPECT_EQ(r.flipX, 1);
        EXPECT_EQ(r.rotation, c.layout.rotation ? 90 : 0);
        EXPECT_EQ(r.laserPower, c.layout.laser ? 50 : 0);
        EXPECT_EQ(r.group, c.layout.extension ? 5 : 0);
        EXPECT_EQ(r.fixed, c.layout.extension ? 1 : 0);
    }
}

TEST(ShapeSerialize, NoOutlineIsReadWithLineWidthZero)
{
    Bytes b = baseBytes(KindTag::Rectangle);
    // The offset skips the kind tag, side, panel, rectangle and rotation, 26 bytes in all, and
    // hits the low byte of the line style. The stored width stays 4, so the 0 expected below comes
    // from loading.
    b.data[4 + 1 + 1 + 16 + 4] = char(0xFF); // line style 255
    DesignState state;
    CGRect r;
    ASSERT_TRUE(load(r, state, b.data, ProgramFileVersion));
    EXPECT_EQ(r.lineStyle, 255);
    EXPECT_EQ(r.lineWidth, 0);
}

TEST(ShapeSerialize, RadiusOfOldFilesIsInCardUnits)
{
    struct Case {
        const char *name;
        ArchiveVersion version;
        std::int32_t stored, expected;
    };
    // 200 x 100: half the shorter side is 50.
    const Case cases[] = {
        {"1.0.12, below half the side", makeVersion(1, 0, 12), 25, 40},
        {"1.0.12, at or above half the side", makeVersion(1, 0, 12), 60, 80},
        {"1.0.12, zero", makeVersion(1, 0, 12), 0, 0},
        {"1.0.13 already holds percent", makeVersion(1, 0, 13), 25, 25},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Bytes b;
        // Both versions have rotation, the last zero here, but neither laser words nor extension,
        // so the radius follows directly after the flips.
        b.i32(KindTag::RoundRect).u8(0).u8(1).i32(0).i32(0).i32(200).i32(100).i32(0);
        b.u16(0).u16(1).i32(0).i32(1).i32(0xFFFFFF).u8(0).u8(0).u8(0);
        b.i32(c.stored);
        DesignState state;
        CGRRect r;
        ASSERT_TRUE(load(r, state, b.data, c.version));
        EXPECT_EQ(r.radius, c.expected);
    }
}

TEST(ShapeSerialize, ShortRecordIsAFormatError)
{
    const QByteArray full = baseBytes(KindTag::Oval).data;
    // The full record has 525 bytes. The cuts leave nothing, part of the kind tag, a clean end
    // between line width and line colour, part of the laser words, and all but the last byte.
    for (int cut : {0, 3, 30, 100, int(full.size()) - 1}) {
        SCOPED_TRACE(cut);
        DesignState state;
        CGOval o;
        // The reader is set up here instead of through load, whose false could also mean bytes
        // left over; this test is about the reader's own error state.
        ArchiveReader r(full.left(cut));
        r.setFileVersion(ProgramFileVersion);
        Archive ar(r);
        o.Serialize(ar, state);
        EXPECT_FALSE(r.ok());
    }
}
